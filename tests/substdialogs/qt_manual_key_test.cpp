// F1 in every window of the substitution planner opens its page of the manual, from whichever
// control has the focus, and the same page its "Hilfe" opens.

#include "substdialogs/qt_changed_rooms_window.h"
#include "substdialogs/qt_diagnosis_window.h"
#include "substdialogs/qt_extra_plan_window.h"
#include "substdialogs/qt_freed_teachers_window.h"
#include "substdialogs/qt_instead_lesson_dialog.h"
#include "substdialogs/qt_relocation_chain_window.h"
#include "substdialogs/qt_substitute_room_choice.h"
#include "substdialogs/qt_substitute_teacher_choice.h"
#include "substdialogs/qt_supervision_choice.h"

#include "../substui/session_fixture.h"

#include "plandata/ini_file.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_manual_window.h"
#include "printing/page_metrics.h"
#include "printing/print_layout.h"
#include "printing/printing_services.h"
#include "printing/qt_print_menu_editor.h"
#include "substdata/statistics.h"
#include "substpublish/qt_day_mail.h"
#include "substpublish/qt_html_export.h"
#include "substui/qt_absence_statistics_window.h"
#include "substui/qt_backup_import.h"
#include "substui/qt_exam_planner.h"
#include "substui/qt_extra_work_statistics_window.h"
#include "substui/qt_options_dialog.h"
#include "substui/qt_plan_organisation.h"
#include "substui/qt_statistics_deletion_dialog.h"
#include "substui/qt_subst_layout_assistant.h"
#include "substui/qt_substitution_main_window.h"
#include "substui/qt_teacher_month_editor.h"
#include "substui/qt_teacher_statistics_export.h"
#include "substui/qt_timetable_change.h"
#include "substui/qt_wish_list.h"
#include "substui/substitution_settings.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace korva;
using namespace subst_ui_tests;

namespace {

// The main window on Monday 14.12.26 of the example school; the manual's pages are recorded
// instead of going to a browser.
class ManualKey : public ::testing::Test {
protected:
    ManualKey()
    {
        // The page metrics and the browser setting are shared by the whole process. Both are saved
        // before the main window is built and restored in the destructor.
        savedMetrics = printingServices().PageMetrics;
        savedIntern = programState().Settings.BrowserIntern;
        CopyExampleData(folder.path());
        form = std::make_unique<TDremola2Haupt>(folder.path(), EnvironmentFor(folder.path(), Date(2026, 12, 14), &clock));
        form->RunStartStep();
        QApplication::processEvents();
        statistics = tnewinifile::CreateEmpty(folder.path() / "mehr.vt");
        // With the setting off, the manual's pages go to the launcher installed on the next line.
        // It is changed after the start step, so that nothing done there can set it back.
        programState().Settings.BrowserIntern = false;
        // Only the address is kept; the second argument is ignored. The call returns the launcher
        // it replaces, which the destructor needs.
        previous = SetManualBrowserLauncher([this](const std::string& address, std::function<void()>) { opened.push_back(address); });
    }
    ~ManualKey() override
    {
        // The recording launcher holds a pointer to this fixture, so it has to be taken out before
        // the fixture's members are gone.
        SetManualBrowserLauncher(previous);
        programState().Settings.BrowserIntern = savedIntern;
        form->close();
        printingServices().PageMetrics = savedMetrics;
    }
    // Needs a day opened by the start step; there is no check for a missing one.
    TTagesplan& day() { return *form->session().openDay(); }
    SubstContext& ctx() { return form->session().context(); }
    tnewinifile& ini() { return form->session().settingsFile(); }
    std::size_t lesson()
    {
        // Entries count from 1 to EintragZahl inclusive. The first lesson with a teacher and a
        // slot is taken, and 0 means there is none.
        for (std::size_t i = 1; i <= day().EintragZahl; ++i)
            if (!day().Eintraege[i].isAbsence() && day().Eintraege[i].Lehrer && day().Eintraege[i].Slot)
                return i;
        return 0;
    }

    testing_support::TempDir folder;
    // The main window is given this clock's address. Being declared before the window, it is
    // destroyed after it.
    LockTime clock{46000, 30000};
    std::unique_ptr<TDremola2Haupt> form;
    PageMetricsRecord savedMetrics;
    bool savedIntern = false;
    std::unique_ptr<tnewinifile> statistics;
    TMehrarbeitsstatistik stat;
    ManualBrowserLauncher previous;
    // The addresses in the order they were opened. The tests empty it before each key press, so
    // its size tells how many pages that press opened.
    std::vector<std::string> opened;
};

// F1 as the planner presses it: at the control that has the focus, from where it rises to the
// window unless the control takes it.
void PressF1In(QWidget& window)
{
    // Null as long as no child has had the focus. Then the first child that takes focus and would
    // be visible with the window stands in for it, which leaves out controls on a hidden page;
    // failing that, the window gets the key itself.
    QWidget* target = window.focusWidget();
    if (!target)
        for (QWidget* child : window.findChildren<QWidget*>())
            if (child->focusPolicy() != Qt::NoFocus && child->isVisibleTo(&window)) {
                target = child;
                break;
            }
    // sendEvent handles the key before it returns, so the caller can look at the recorded
    // addresses without processing events. Qt passes a key press that a widget does not accept on
    // to its parent.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(target ? target : &window, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(target ? target : &window, &release);
}

// The window's "Hilfe": a button or a command of its menu bar ("?" where the menu has no room).
std::function<void()> HelpOf(QWidget& window)
{
    // Buttons are searched before commands, so a window with both is tested through its button.
    // The mnemonic sign is removed first, which makes \"&Hilfe\" and \"Hilfe\" the same text.
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>())
        if (b->text().remove(QLatin1Char('&')) == QStringLiteral("Hilfe"))
            return [b] { b->click(); };
    // An action that carries a submenu is skipped even if its text fits, since it stands for the
    // menu and not for a command.
    for (QAction* a : window.findChildren<QAction*>()) {
        const QString text = a->text().remove(QLatin1Char('&'));
        if (!a->menu() && (text == QStringLiteral("Hilfe") || text == QStringLiteral("?")))
            return [a] { a->trigger(); };
    }
    // The empty function counts as false, which is how the tests recognise a window without a help
    // control. A function returned above holds a plain pointer into the window and may be called
    // only while the window lives.
    return {};
}

} // namespace

TEST_F(ManualKey, F1InEveryWindowOpensItsPageOfTheManual)
{
    const std::size_t entry = lesson();
    ASSERT_NE(entry, 0u);
    SubstitutionSettings& settings = form->session().settings();
    tdruckformat2 layout;
    ASSERT_TRUE(NewPrintLayout(layout));
    // A result with default values is enough, as the import dialog is shown but no import is run
    // from it.
    const BackupImportResult imported;
    testing_support::ScriptedDialogs dialogs;
    // A question from one of the windows is answered as if it were closed, and a further modal
    // dialog is rejected, so none of them can hold up the loop.
    dialogs.otherwise([](const platform::Message& m) { return platform::closeAnswer(m.buttons); },
                      [](const platform::ModalRequest&) { return int(QDialog::Rejected); });

    struct Case {
        const char* what;
        // Builds the window when its case is reached, so windows of earlier cases are gone by then
        // and can't hold the focus or catch the key.
        std::function<std::unique_ptr<QWidget>()> open;
        // Looked for as a part of the opened address. An entry may be a whole page, a page with
        // its anchor such as \"v_vertretungslehrkraft.html#statt\", or just a beginning:
        // \"v_statistik_\" also accepts v_statistik_mehrarbeit.html.
        const char* page;
        bool hasHelp; // a "Hilfe" of its own, which shows the same page
    } const cases[] = {
        {"Vertretungslehrkraft", [&] { return std::make_unique<Tvertleh>(nullptr, ctx(), day(), entry, false, settings, &ini()); },
         "v_vertretungslehrkraft.html", true},
        {"Vertretungsraum", [&] { return std::make_unique<Tvtraum>(nullptr, ctx(), day(), entry, settings); }, "v_vertretungsraum.html", true},
        {"Statt-Stunde", [&] { return std::make_unique<TStattstunde>(nullptr, ctx(), day(), entry, settings); },
         "v_vertretungslehrkraft.html#statt", true},
        {"Aufsicht", [&] { return std::make_unique<Tvaufsicht>(nullptr, ctx(), day(), entry, settings); },
         "v_aufsichtvertretung.html#zusatz", true},
        {"Verlegungsketten", [&] { return std::make_unique<Tkettenfenster>(nullptr, ctx(), day(), entry, &ini()); },
         "v_vertretungskette.html", true},
        {"Tauschkette", [&] { return std::make_unique<TStdTausch>(nullptr, ctx(), day(), 0, &ini()); }, "v_stundentausch.html", true},
        {"Diagnose", [&] { return std::make_unique<TDiagnose>(nullptr, ctx(), day(), &ini()); }, "v_diagnose.html", true},
        {"Letzte Raumbelegung", [&] { return std::make_unique<Tletzterir>(nullptr, ctx(), day(), &ini()); },
         "v_letzte_raumbelegung.html", true},
        {"Freie Lehrkr\u00E4fte", [&] { return std::make_unique<Tvertanst>(nullptr, &ini()); }, "v_mehrarbeit.html", false},
        {"Stundenplan", [&] { return std::make_unique<Tplan_v>(nullptr, ctx(), day(), 1, 1, entry, 1, QPoint(0, 0), settings); },
         "v_plaene.html", false},
        {"Einstellungen", [&] { return std::make_unique<TOptionen>(form.get(), form->session(), false); }, "v_einstellungen_", true},
        {"Wunschliste", [&] { return std::make_unique<TWunschForm>(nullptr, form->session(), 0); }, "v_vertretungswunsch.html", true},
        {"Mailversand", [&] { return std::make_unique<TEPost2>(nullptr, ctx(), day(), ini()); }, "v_mailversand.html", true},
        {"HTML-Export",
         [&] {
             return std::make_unique<Tftpclient>(nullptr, ctx(), *day().Plan, ini(), HtmlFrame{}, &form->session().statisticsFile());
         },
         "v_html_export.html", true},
        {"Pr\u00FCfungsaufsichten", [&] { return std::make_unique<TPrauf>(nullptr, ctx(), settings, ini(), day()); }, "v_pruefungsaufsicht_",
         true},
        {"Pr\u00FCfungsstunden", [&] { return std::make_unique<Tprpausen>(nullptr, *day().Plan, 3, 1 << 2, 0, 0); },
         "v_pruefungsaufsicht_tag.html#stunden", true},
        {"Fehltagestatistik", [&] { return std::make_unique<TFehltagestatistik>(nullptr, ctx(), ini(), Date(2026, 12, 14)); },
         "v_fehltage.html", true},
        {"Stundenplanwechsel", [&] { return std::make_unique<TStpwechsel>(nullptr, form->session()); }, "v_planwechsel.html", true},
        {"Stundenplanorganisation",
         [&] { return std::make_unique<TStpOrg>(nullptr, form->session(), OrganisationMode::Organisation); }, "v_", true},
        {"Sicherung importieren",
         [&] { return std::make_unique<TImportdialog>(nullptr, form->session(), imported, false, QStringLiteral("x.zip")); },
         "v_sicherung.html", false},
        {"Mehrarbeitsstatistik", [&] { return std::make_unique<Tmehr_edit>(nullptr, ctx(), stat, *statistics, ini(), day()); },
         "v_statistik_", true},
        {"Mehrarbeit bearbeiten", [&] { return std::make_unique<TMehredit>(nullptr, stat, 0, day().Plan, ini()); },
         "v_statistik_mehrarbeit.html#bearbeiten", true},
        {"Statistik l\u00F6schen", [&] { return std::make_unique<TMehrloesch>(nullptr, ctx(), stat, *statistics, 0, ini()); },
         "v_statistik_mehrarbeit.html#loeschen", true},
        {"Export der Lehrerstatistik",
         [&] { return std::make_unique<TFormLStatExport>(nullptr, ctx(), *statistics, ini(), Date(2026, 12, 14)); },
         "v_statistik_mehrarbeit.html#lehrerstatistik", true},
        {"Druckformatassistent",
         [&] { return std::make_unique<Tv_dassi>(nullptr, layout, *day().Plan, &form->session(), &ini()); },
         "v_druckformatassistent.html", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QWidget> window = c.open();
        window->show();
        // Makes the window active so that one of its controls can receive the focus, which
        // PressF1In asks for first.
        QApplication::setActiveWindow(window.get());
        QApplication::processEvents();
        // Emptied after the window is open, so an address recorded while it was being built does
        // not count as opened by F1.
        opened.clear();
        PressF1In(*window);
        EXPECT_EQ(opened.size(), 1u) << "F1 opened nothing";
        if (opened.size() == 1) {
            EXPECT_NE(opened[0].find(c.page), std::string::npos) << opened[0];
        }
        // Brings the list to exactly one address whatever F1 did: an empty string is added if
        // nothing was opened, and extra addresses are cut off. The page of the help control is
        // then at index 1, and a failure of F1 does not upset the count after it.
        opened.resize(1);
        const std::function<void()> help = HelpOf(*window);
        // Checked both ways: a window that lost its help control fails, and so does one that has
        // gained one while the table says it has none.
        EXPECT_EQ(static_cast<bool>(help), c.hasHelp);
        if (help) {
            help();
            // Stops the test before index 1 is read if the help control opened nothing.
            ASSERT_EQ(opened.size(), 2u);
            // Compares the whole addresses, anchor included, which is stricter than the part
            // looked for above.
            EXPECT_EQ(opened[1], opened[0]) << "F1 and \"Hilfe\" show different pages";
        }
        // Hidden and dropped rather than closed: closing asks about unsaved data.
        window->hide();
    }
}

// "Drucken › Druckmenü-Anpassung" of the main window: F1 in the editor opens the page its
// "Hilfe" opens.
TEST_F(ManualKey, F1InThePrintMenuEditorOpensItsPage)
{
    testing_support::ScriptedDialogs dialogs;
    // Declared outside the handler because the editor exists only while the handler runs; the
    // comparison is made after the command has returned.
    std::vector<std::string> byKey, byHelp;
    // Must be registered before the command is triggered. It works on the editor while that is
    // open and then rejects it, so the print menu is not accepted with changes.
    dialogs.answerModal(kPrintMenuEditorFormName, [&](void* d) {
        auto& editor = *static_cast<Tdmenu*>(d);
        editor.show();
        QApplication::setActiveWindow(&editor);
        QApplication::processEvents();
        opened.clear();
        PressF1In(editor);
        // Copied before the list is emptied for the help control, so that each way of opening the
        // page has its own record.
        byKey = opened;
        opened.clear();
        // If no help control is found, byHelp stays empty and the comparison at the end fails.
        if (const std::function<void()> help = HelpOf(editor))
            help();
        byHelp = opened;
        return int(QDialog::Rejected);
    });
    QAction* command = nullptr;
    // The command is found by its exact text, mnemonic sign included, among all actions below the
    // main window. If several had this text, the last would be used.
    for (QAction* a : form->findChildren<QAction*>())
        if (a->text() == QString::fromUtf8("&Druckmenü-Anpassung"))
            command = a;
    ASSERT_NE(command, nullptr);
    command->trigger();
    // Also catches a command that opens no editor: the handler would not have run and the list
    // would still be empty.
    ASSERT_EQ(byKey.size(), 1u) << "F1 opened nothing";
    EXPECT_NE(byKey[0].find("v_druckmenue.html"), std::string::npos) << byKey[0];
    EXPECT_EQ(byHelp, byKey);
}
