// The timetable change and backup commands of the substitution planner's main window, with the
// dialogs answered by the scripted dialog service.

#include "substui/qt_backup_import.h"
#include "substui/qt_substitution_main_window.h"
#include "substui/qt_plan_organisation.h"
#include "substui/qt_timetable_change.h"

#include "session_fixture.h"

#include "plandata/auswahlmenge.h"
#include "planviews/qt_selection_window.h"
#include "substdata/export_backup.h"
#include "substdata/timetable_settings.h"
#include "substdata/timetables.h"
#include "substdata/day_files.h"
#include "substui/multi_user_lock.h"
#include "substui/substitution_settings.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QPushButton>

using namespace korva;
using namespace subst_ui_tests;
namespace fs = std::filesystem;

namespace {

// Runs the timetable change, the backup commands, the sandbox and the school year organisation
// from the main window, and checks the files they leave in the data folder and the state of the
// session. The fixture starts the window on a copy of the example data with 14.12.2026 as today.
// Answers are queued before the step that asks: handlers by window name, buttons by message text.
// They are used while that step runs, and the results are read afterwards. Some tests build the
// organisation dialog themselves to reach its controls, and one builds its own main window because
// it needs another date at the start.
class OrganisationCommands : public ::testing::Test {
protected:
    OrganisationCommands()
    {
        CopyExampleData(folder.path());
        // A second plan file with the same content, which the timetable change can name as the new
        // plan.
        fs::copy_file(folder / "Lindenpark.BAL", folder / "Lindenpark2.BAL");
        form = std::make_unique<TDremola2Haupt>(folder.path(),
                                                EnvironmentFor(folder.path(), Date(2026, 12, 14), &clock, 4711));
        form->RunStartStep();
    }
    ~OrganisationCommands() override
    {
        // Takes the questions that closing may ask. The window is closed here, while the folder
        // and the clock it was given still exist.
        testing_support::ScriptedDialogs dialogs;
        form->close();
    }
    fs::path data() const { return folder / "daten"; }
    // A file dialog answered with a file.
    static std::function<int(void*)> choose(const fs::path& file)
    {
        // The path is captured by value: the handler runs long after this call, when a path built
        // in the caller's argument is gone.
        return [file](void* window) {
            auto* dialog = static_cast<QFileDialog*>(window);
            dialog->selectFile(QString::fromStdString(file.string()));
            return static_cast<int>(QDialog::Accepted);
        };
    }

    // The window is declared last so that it is destroyed first, before the clock it points to and
    // the folder it works in.
    testing_support::TempDir folder;
    LockTime clock{46000, 30000};
    std::unique_ptr<TDremola2Haupt> form;
};

} // namespace

TEST_F(OrganisationCommands, TimetableChangeOffersOkOnlyForADateInsideTheOldValidity)
{
    testing_support::ScriptedDialogs dialogs;
    dialogs.answerModal("TStpwechsel", [](void* window) {
        auto* dialog = static_cast<TStpwechsel*>(window);
        EXPECT_TRUE(dialog->oldFileEdit()->text().endsWith(QStringLiteral("Lindenpark.BAL")));
        EXPECT_TRUE(dialog->oldFileEdit()->isReadOnly());
        // The plan has a start but no end, so the end label stays empty.
        EXPECT_EQ(dialog->validityLabel()->text(), QString::fromUtf8("gültig von 01.08.2026 "));
        EXPECT_EQ(dialog->endLabel()->text(), QString());
        // The backup before a change is ticked and locked; the user can see it but cannot leave it
        // out.
        EXPECT_TRUE(dialog->backupBox()->isChecked());
        EXPECT_FALSE(dialog->backupBox()->isEnabled());
        EXPECT_TRUE(dialog->backupBox()->text().endsWith(QStringLiteral("VorPlanwechsel_261214.txt")));
        EXPECT_FALSE(dialog->okButton()->isEnabled());
        // setText() does not send editingFinished, so the handler for a finished date is called by
        // hand after each entry.
        dialog->dateEdit()->setText(QStringLiteral("15.12.2026"));
        dialog->takeDate();
        EXPECT_EQ(dialog->dateEdit()->text(), QStringLiteral("15.12.2026"));
        EXPECT_FALSE(dialog->okButton()->isEnabled()) << "no new plan named yet";
        // A file name counts as soon as the text changes, unlike the date. With a valid date and a
        // name both present, OK becomes available.
        dialog->newFileEdit()->setText(QStringLiteral("Lindenpark2.BAL"));
        EXPECT_TRUE(dialog->okButton()->isEnabled());
        // Text that is no date is cleared, and OK goes off again although the new plan is still
        // named: both conditions have to hold at the same time.
        dialog->dateEdit()->setText(QStringLiteral("kein Datum"));
        dialog->takeDate();
        EXPECT_TRUE(dialog->dateEdit()->text().isEmpty());
        EXPECT_FALSE(dialog->okButton()->isEnabled());
        dialog->dateEdit()->setText(QStringLiteral("15.12.2026"));
        dialog->takeDate();
        dialog->confirm();
        return dialog->result();
    });
    form->timetableChangeAction()->trigger();
    // The name is made of the plan's number and the day: "yv", 1, 151226 is plan 1 on 15.12.26,
    // the date of the change.
    EXPECT_TRUE(fs::exists(data() / "yv1151226.vt"));
    // The backup carries the current day, 14.12., with the year in front (261214), and not the
    // date of the change.
    EXPECT_TRUE(fs::exists(data() / "VorPlanwechsel_261214.txt"));
    EXPECT_TRUE(form->windowTitle().contains(QStringLiteral("14.12.26"))) << "the working day is shown again";
}

TEST_F(OrganisationCommands, TheBackupExportSaysWhichFileItWroteWithWhat)
{
    const fs::path backup = folder / "export.txt";
    testing_support::ScriptedDialogs dialogs;
    dialogs.answerModal("Exportdatei", choose(backup));
    // The message is matched with the full path and its line breaks, so a wrong file name would
    // leave this answer pending.
    dialogs.answer(platform::Button::Ok, "Die Sicherung wurde in die Datei\r\n" + backup.string() + "\r\ngeschrieben.");
    form->backupExportAction()->trigger();
    EXPECT_EQ(dialogs.pending(), 0u) << dialogs.transcript();
    ASSERT_EQ(dialogs.messages().size(), 1u) << dialogs.transcript();
    // The messages hold one byte per letter, so the umlaut is written as the single byte E4.
    EXPECT_NE(dialogs.messages()[0].text.find("Tagespl\xE4ne"), std::string::npos) << dialogs.messages()[0].text;
    EXPECT_NE(testing_support::readFile(backup).find("---Tagesplan"), std::string::npos);
}

TEST_F(OrganisationCommands, TheSandboxIsOpenedAndClosedFromTheMenu)
{
    const fs::path backup = folder / "sicherung.txt";
    // The backup is made by a direct call, which leaves no export dialog to be scripted in this
    // test.
    ASSERT_TRUE(ExportDataBackup(form->session().context(), backup, nullptr, false));
    {
        // This service lives just for the import; closing the sandbox below gets a fresh one with
        // no answers queued.
        testing_support::ScriptedDialogs dialogs;
        dialogs.answerModal("Importdatei", choose(backup));
        dialogs.answerModal("TImportdialog", [](void* window) {
            auto* dialog = static_cast<TImportdialog*>(window);
            EXPECT_GE(dialog->importedList()->count(), 3);
            // "Plan 0 " is exactly seven characters, blank included, so an entry for a plan 01 or
            // 10 would not pass.
            EXPECT_EQ(dialog->importedList()->item(0)->text().left(7), QStringLiteral("Plan 0 "));
            EXPECT_FALSE(dialog->deleteOrphansBox()->isEnabled()) << "nothing is deleted from a sandbox";
            EXPECT_FALSE(dialog->deleteOrphansBox()->isChecked());
            return static_cast<int>(QDialog::Accepted);
        });
        form->sandboxImportAction()->trigger();
    }
    EXPECT_TRUE(form->session().sandboxOpen());
    EXPECT_TRUE(form->closeSandboxAction()->isEnabled());
    EXPECT_FALSE(form->sandboxImportAction()->isEnabled());
    // An open sandbox has a lock file of its own in its subfolder.
    EXPECT_TRUE(fs::exists(data() / "Sand1" / kLockFileName));

    {
        testing_support::ScriptedDialogs dialogs;
        form->closeSandboxAction()->trigger();
    }
    EXPECT_FALSE(form->session().sandboxOpen());
    // The sandbox folder goes as a whole, its lock included, while the data folder is left with a
    // lock of its own.
    EXPECT_FALSE(fs::exists(data() / "Sand1"));
    EXPECT_TRUE(fs::exists(data() / kLockFileName));
    EXPECT_FALSE(form->closeSandboxAction()->isEnabled());
    EXPECT_TRUE(form->sandboxImportAction()->isEnabled());
}

TEST_F(OrganisationCommands, AnImportIntoTheDataFolderDeletesTheOrphansWhenTicked)
{
    const fs::path backup = folder / "sicherung.txt";
    ASSERT_TRUE(ExportDataBackup(form->session().context(), backup, nullptr, false));
    // A day file of a timetable that is not active any more.
    testing_support::writeFile(data() / "yv5010926.vt", "-Vertretungen-\r\n");
    // The orphan is written before the import starts, as the dialog lists it from the files it
    // finds. Its name, plan 5 and 010926, is what the list shows as "Plan 5 Tagesplan 01.09.26".
    testing_support::ScriptedDialogs dialogs;
    dialogs.answerModal("Importdatei", choose(backup));
    dialogs.answerModal("TImportdialog", [](void* window) {
        auto* dialog = static_cast<TImportdialog*>(window);
        EXPECT_EQ(dialog->orphanList()->count(), 1);
        EXPECT_EQ(dialog->orphanList()->item(0)->text(), QStringLiteral("Plan 5 Tagesplan 01.09.26"));
        // The two deletions start out differently: orphans are ticked, missing days are not. The
        // test leaves both as they are.
        EXPECT_TRUE(dialog->deleteOrphansBox()->isChecked());
        EXPECT_FALSE(dialog->deleteMissingBox()->isChecked());
        dialog->accept();
        return static_cast<int>(QDialog::Accepted);
    });
    form->backupImportAction()->trigger();
    EXPECT_FALSE(fs::exists(data() / "yv5010926.vt"));
    // The day file of plan 0 is the counterpart: the deletion must not reach days of a plan still
    // in use.
    EXPECT_TRUE(fs::exists(data() / "yv0151226.vt"));
}

TEST_F(OrganisationCommands, TheOrganisationDialogWarnsOnItsTimetablePageAndOffersTheBackup)
{
    testing_support::ScriptedDialogs dialogs;
    // The handler captures the service itself, because it queues further answers while the dialog
    // is open.
    dialogs.answerModal("TStpOrg", [&dialogs](void* window) {
        auto* dialog = static_cast<TStpOrg*>(window);
        EXPECT_EQ(dialog->mode(), OrganisationMode::Organisation);
        EXPECT_TRUE(dialog->planGrid()->item(0, 1)->text().endsWith(QStringLiteral("Lindenpark.BAL")));
        EXPECT_EQ(dialog->planGrid()->item(0, 4)->text(), QStringLiteral("A"));
        // The warning comes up during the page change, so its answer has to be queued before that
        // line.
        dialogs.answer(platform::Button::Ok, "Stundenplanwechsel");
        dialog->pages()->setCurrentIndex(1);
        // Answered with Yes, so confirm() writes the backup before it returns; the file is looked
        // for after the dialog.
        dialogs.answer(platform::Button::Yes, "Sicherung_vor_Neuorganisation_261214.txt");
        EXPECT_TRUE(dialog->confirm());
        return static_cast<int>(QDialog::Accepted);
    });
    QAction* command = nullptr;
    // The command is found by its text, one level below the menu bar entries; entries without a
    // submenu are skipped. Had the text changed, the ASSERT below would stop the test before a
    // null pointer is used.
    for (QAction* menu : form->fullMenu()->actions())
        if (menu->menu())
            for (QAction* a : menu->menu()->actions())
                if (a->text() == QStringLiteral("Schuljahr/Stundenplanorganisation"))
                    command = a;
    ASSERT_NE(command, nullptr);
    command->trigger();
    EXPECT_TRUE(fs::exists(data() / "Sicherung_vor_Neuorganisation_261214.txt"));
    EXPECT_TRUE(form->windowTitle().contains(QStringLiteral("14.12.26")));
}

// Holidays that cover a day with entries are found once the dialog closes with OK: "Nein"
// keeps the day's entries, "Ja" empties the day.
TEST_F(OrganisationCommands, HolidayDaysWithEntriesAreOfferedForDeletionAfterTheDialog)
{
    const fs::path dayFile = data() / "yv0161226.vt";
    // One substitution and one extra-work entry, so that the day has something to lose; a file
    // with empty sections would not show that.
    testing_support::writeFile(dayFile, "-Vertretungen-\r\n0|Mi 2|Mei|5a||Sch|||||||||\r\n-Mehrarbeit-\r\n16|Sch|5a|Mi 2\r\n");
    // Written with single bytes for the umlauts, as the program's messages are. The date line in
    // the middle is the one day this test makes a holiday.
    const std::string question =
        "An folgenden Ferientagen gibt es Vertretungsplaneintr\xE4ge, die sich auf die Summenstatistik auswirken\r\n"
        "16.12.26\r\nFalls die Ferientermine korrekt sind, dann sollten die Eintr\xE4ge gel\xF6scht werden, andernfalls "
        "nicht.\r\nSollen die genannten Vertretungspl\xE4ne gel\xF6scht werden?";
    // No comes first because it keeps the entries; after a Yes the second round would find nothing
    // left to ask about.
    for (const platform::Button answer : {platform::Button::No, platform::Button::Yes}) {
        testing_support::ScriptedDialogs dialogs;
        dialogs.answerModal("TStpOrg", [this](void*) {
            // The handler changes the session's own school year, not the dialog's fields. A
            // holiday with equal ends covers one day, here 16.12.2026, and the set of holidays has
            // to be built anew from the dates before the check can see it.
            TSchuljahr& year = form->session().context().Schuljahr;
            year.Fvon[31] = Date(2026, 12, 16);
            year.Fbis[31] = Date(2026, 12, 16);
            BuildHolidaySet(year);
            return static_cast<int>(QDialog::Accepted);
        });
        dialogs.answer(answer, question);
        for (QAction* menu : form->fullMenu()->actions())
            if (menu->menu())
                for (QAction* a : menu->menu()->actions())
                    if (a->text() == QStringLiteral("Schuljahr/Stundenplanorganisation"))
                        a->trigger();
        EXPECT_EQ(dialogs.pending(), 0u);
        bool asked = false;
        // Compares the complete message, line breaks and list of days included.
        for (const platform::Message& m : dialogs.messages())
            asked = asked || m.text == question;
        EXPECT_TRUE(asked) << dialogs.transcript();
        // The Yes round is judged after the loop by asking for holidays that still have data, so
        // it does not matter here whether the emptied day keeps a file.
        if (answer == platform::Button::No) {
            EXPECT_TRUE(fs::exists(dayFile));
        }
    }
    std::string left;
    EXPECT_FALSE(ListHolidayDaysWithData(form->session().context(), left)) << left;
}

TEST_F(OrganisationCommands, APhasesDaysAreChosenInTheSelectionWindow)
{
    TStpOrg dialog(form.get(), form->session(), OrganisationMode::Organisation);
    dialog.phaseBox()->setCurrentIndex(1); // phase B
    testing_support::ScriptedDialogs dialogs;
    dialogs.answerModal("TKLR_ein", [](void* w) {
        auto& window = *static_cast<TKLR_ein*>(w);
        // Clears the days phase B already has; otherwise they would be mixed with the two added
        // below.
        window.findChild<QPushButton*>(QStringLiteral("KeineBtn"))->click();
        // A school year of days marks a dragged range, which "Hinzu" takes into the set.
        window.DragPositions(3, 4);
        window.HinzuBtnClick(true);
        window.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        return window.result();
    });
    dialog.editPhaseDays();
    EXPECT_TRUE(dialogs.modals().size() == 1);
    TAuswahlMenge days{};
    // The dialog keeps the days of a phase as text, so the text is parsed back into a set before
    // it is compared.
    ParsePhaseDaysText(dialog.year(), dialog.phaseText(1), days);
    std::vector<int> members;
    // Members are day positions counted from 1. Dragging over positions 3 and 4 has to give
    // exactly {3, 4}; the scan up to 399 would also find strays elsewhere in the year.
    for (int m = 1; m < 400; ++m)
        if (IsSetMember(static_cast<std::size_t>(m), days))
            members.push_back(m);
    EXPECT_EQ(members, (std::vector<int>{3, 4})) << dialog.phaseText(1);
    // Phase A is compared with a text freshly made from its stored days, so the test needs no
    // fixed wording.
    EXPECT_EQ(dialog.phaseText(0), FormatPhaseDaysText(nullptr, dialog.year(), dialog.year().Phasentage[0]))
        << "the other phases stay";

    // Cancelled, the phase keeps its days.
    const std::string before = dialog.phaseText(1);
    dialogs.answerModal("TKLR_ein", [](void* w) {
        auto& window = *static_cast<TKLR_ein*>(w);
        window.findChild<QPushButton*>(QStringLiteral("KeineBtn"))->click();
        // The selection is emptied first and then cancelled, so a dialog that took over the set
        // regardless of the result would be caught.
        window.reject();
        return window.result();
    });
    dialog.editPhaseDays();
    EXPECT_EQ(dialog.phaseText(1), before);
}

TEST_F(OrganisationCommands, DeleteEmptiesADateCellAndTheColumnSharesAreKept)
{
    SubstitutionSettings& settings = form->session().settings();
    // The shares add up to 110, not to 100, so they are weights and not percentages.
    settings.widths("PlanOrg", "Spalten") = {10, 60, 15, 15, 10};
    {
        TStpOrg dialog(form.get(), form->session(), OrganisationMode::Organisation);
        dialog.resize(660, 520);
        testing_support::ScriptedDialogs dialogs;
        dialogs.answer(platform::Button::Ok, "Stundenplanwechsel");
        dialog.show();
        dialog.pages()->setCurrentIndex(1);
        QTableWidget* plans = dialog.planGrid();
        const int total = plans->columnWidth(0) + plans->columnWidth(1) + plans->columnWidth(2) +
                          plans->columnWidth(3) + plans->columnWidth(4);
        // A share of 60 out of 110 is about 54.5 percent of the width: 300 pixels if the columns
        // measure 550 together. The tolerance of 1.5 leaves room for whole pixels.
        EXPECT_NEAR(plans->columnWidth(1) * 110.0 / total, 60.0, 1.5) << "the widths follow the shares";

        // Delete on the first timetable's "Bis" leaves it open; on "Von" it starts at 0.
        dialog.rows()[0].bis = Date(2027, 7, 31);
        // Brings the end date just set into the grid, so that Delete meets a filled cell.
        dialog.rebuild();
        plans->setCurrentCell(0, 3);
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        // The key goes straight to the grid, so the test does not depend on which widget has the
        // focus. The same event object is sent again for the later cells.
        QApplication::sendEvent(plans, &del);
        EXPECT_EQ(dialog.rows()[0].bis, kOpenEnd);
        plans->setCurrentCell(0, 1);
        QApplication::sendEvent(plans, &del);
        EXPECT_TRUE(plans->item(0, 1)->text().endsWith(QStringLiteral("Lindenpark.BAL"))) << "not a date cell";

        dialog.pages()->setCurrentIndex(0);
        QTableWidget* holidays = dialog.holidayGrid();
        // Holidays count from 1 and grid rows from 0, so row 0 is entry 1. The ASSERT makes sure
        // that there is a date to delete, as 0 stands for none.
        const std::int32_t from = dialog.year().Fvon[1];
        ASSERT_GT(from, 0);
        holidays->setCurrentCell(0, 0);
        QApplication::sendEvent(holidays, &del);
        EXPECT_EQ(dialog.year().Fvon[1], 0);

        // The user widens the file column; closing keeps that as its share.
        dialogs.answer(platform::Button::Ok, "Stundenplanwechsel");
        dialog.pages()->setCurrentIndex(1);
        plans->setColumnWidth(1, plans->columnWidth(1) + 100);
        QApplication::processEvents();
    }
    // Read after the block, when the dialog has been destroyed and has stored its widths. Shares
    // are relative: the wider file column rises above 60, and the first column falls below 10
    // though nobody touched it.
    EXPECT_GT(settings.widths("PlanOrg", "Spalten")[1], 60);
    EXPECT_LT(settings.widths("PlanOrg", "Spalten")[0], 10);
}

TEST(OrganisationAtStart, ADateOutsideTheSchoolYearOffersTheOrganisationOrOpensTheNearestDay)
{
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        testing_support::TempDir folder;
        CopyExampleData(folder.path());
        LockTime clock{46000, 30000};
        // The fixture is no use here, as its constructor has already run the start step with a
        // date inside the school year. This window starts on 30.9.2027, after the year's last day.
        TDremola2Haupt form(folder.path(), EnvironmentFor(folder.path(), Date(2027, 9, 30), &clock, 4711));
        testing_support::ScriptedDialogs dialogs;
        // The literal is split after \xDF because the following "e" is a hex digit and would be
        // read as part of the escape.
        dialogs.answer(yes ? platform::Button::Yes : platform::Button::No,
                       "Das aktuelle Datum liegt au\xDF" "erhalb des festgelegten Schuljahres.");
        // -1 means that the organisation dialog did not open, which is what the No round expects.
        int mode = -1;
        if (yes)
            dialogs.answerModal("TStpOrg", [&mode](void* window) {
                mode = static_cast<TStpOrg*>(window)->mode();
                return static_cast<int>(QDialog::Rejected);
            });
        form.RunStartStep();
        EXPECT_EQ(mode, yes ? OrganisationMode::AtStart : -1);
        ASSERT_NE(form.session().openDay(), nullptr) << "a day is open either way";
        // The date lies after the school year, so the nearest day is its last one. This holds in
        // the Yes round too, since the dialog is rejected there and changes nothing.
        EXPECT_EQ(form.session().context().Arbeitsdatum, form.session().context().Schuljahr.bis);
        form.close();
    }
}

TEST_F(OrganisationCommands, ANewSchoolYearShowsItsPanelAndHidesTheTimetablePage)
{
    TStpOrg dialog(form.get(), form->session(), OrganisationMode::Organisation);
    EXPECT_TRUE(dialog.pages()->isTabVisible(1));
    EXPECT_TRUE(dialog.newPlanEdit()->isReadOnly());
    EXPECT_TRUE(dialog.newPlanEdit()->toolTip().isEmpty());
    // The dialog is not shown in this test, so visibility is asked relative to it.
    EXPECT_FALSE(dialog.deleteAllBox()->isVisibleTo(&dialog));

    dialog.switchToNewYear();
    EXPECT_EQ(dialog.mode(), OrganisationMode::NewSchoolYear);
    EXPECT_FALSE(dialog.pages()->isTabVisible(1));
    EXPECT_FALSE(dialog.newPlanEdit()->isReadOnly());
    EXPECT_FALSE(dialog.newPlanEdit()->toolTip().isEmpty());
    EXPECT_TRUE(dialog.deleteAllBox()->isVisibleTo(&dialog));
    // Today is 14.12.2026, so the school year that contains it starts on 1.9.2026.
    EXPECT_EQ(dialog.year().von, Date(2026, 9, 1)) << "a default year from today";
    EXPECT_EQ(dialog.firstDay()->date(), QDate(2026, 9, 1));
    EXPECT_TRUE(dialog.deleteOldBox()->isEnabled());

    // Leaving the last-day picker before the first day pulls the first day back to it.
    dialog.lastDay()->setDate(QDate(2026, 8, 20));
    // setDate() does not send editingFinished; leaving the field has to be imitated for the dialog
    // to take the date.
    emit dialog.lastDay()->editingFinished();
    // The first day was 1.9. and the last day is now 20.8., so both become 20.8.2026 and the year
    // shrinks to one day but is not reversed.
    EXPECT_EQ(dialog.year().von, Date(2026, 8, 20));
    EXPECT_EQ(dialog.year().bis, Date(2026, 8, 20));
}

TEST_F(OrganisationCommands, AMonthCalendarOverADateCellPutsItsDateIn)
{
    TStpOrg dialog(form.get(), form->session(), OrganisationMode::Organisation);
    dialog.show();
    QTableWidget* holidays = dialog.holidayGrid();
    const std::int32_t from = dialog.year().Fvon[1];
    ASSERT_GT(from, 0);
    // Column 0 of the holiday grid is the start and column 1 the end; the double click on column 1
    // opens the calendar for the end of entry 1.
    emit holidays->cellDoubleClicked(0, 1);
    ASSERT_TRUE(dialog.calendar()->isVisible());
    EXPECT_EQ(dialog.calendar()->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
    // A "Bis" before "Von": the other end follows the date just set.
    const QDate earlier = dialog.firstDay()->date().addDays(3);
    // The third day after the start of the school year lies before the first holiday. As its end
    // this would reverse the range, so the start moves too and a holiday of one day is left.
    emit dialog.calendar()->activated(earlier);
    EXPECT_FALSE(dialog.calendar()->isVisible());
    EXPECT_EQ(dialog.year().Fbis[1], Date(earlier.year(), earlier.month(), earlier.day()));
    EXPECT_EQ(dialog.year().Fvon[1], dialog.year().Fbis[1]);

    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Stundenplanwechsel");
    dialog.pages()->setCurrentIndex(1);
    // A press explains the column in the status line; the calendar needs the double click sent
    // after it.
    emit dialog.planGrid()->cellPressed(0, 3);
    EXPECT_EQ(dialog.statusLine()->currentMessage(), QStringLiteral("Datum, bis zu dem der Stundenplan verwendet wird"));
    emit dialog.planGrid()->cellDoubleClicked(0, 3);
    ASSERT_TRUE(dialog.calendar()->isVisible());
    EXPECT_EQ(dialog.calendar()->selectedDate(), QDate(2026, 12, 14)) << "an open end shows today";
    emit dialog.calendar()->activated(QDate(2027, 7, 31));
    EXPECT_EQ(dialog.rows()[0].bis, Date(2027, 7, 31));
    EXPECT_EQ(dialog.planGrid()->item(0, 3)->text().isEmpty(), false);
}

TEST_F(OrganisationCommands, TheOrganisationIsTakenOverFromItsMenuWhileTheDialogStaysOpen)
{
    const std::int32_t before = form->session().context().Schuljahr.bis;
    testing_support::ScriptedDialogs dialogs;
    std::int32_t applied = 0;
    dialogs.answerModal("TStpOrg", [&](void* window) {
        auto* dialog = static_cast<TStpOrg*>(window);
        QDate last = dialog->lastDay()->date().addDays(-7);
        dialog->lastDay()->setDate(last);
        // The date counts once editing is finished, and the setDate() before does not report that
        // by itself.
        dialog->lastDay()->editingFinished();
        // Computed here from the same date for comparison with the context; the result can be
        // dereferenced because the picker holds a real calendar date.
        applied = *EncodeDayNumber(last.year(), last.month(), last.day());
        dialogs.answer(platform::Button::No, "Wollen Sie jetzt die Sicherungsdatei erstellen?");
        // Applies the changes from inside the open dialog, so the context is checked in the
        // handler, before the dialog ends.
        dialog->applyAction()->trigger();
        EXPECT_EQ(form->session().context().Schuljahr.bis, applied) << "taken over at once";
        // 0 is the result of a dialog that has not been accepted.
        EXPECT_EQ(dialog->result(), 0) << "the dialog stays open";
        dialog->cancelAction()->trigger();
        return dialog->result();
    });
    QAction* command = nullptr;
    for (QAction* menu : form->fullMenu()->actions())
        if (menu->menu())
            for (QAction* a : menu->menu()->actions())
                if (a->text() == QStringLiteral("Schuljahr/Stundenplanorganisation"))
                    command = a;
    ASSERT_NE(command, nullptr);
    command->trigger();
    EXPECT_EQ(dialogs.messages().size(), 1u) << dialogs.transcript();
    // Without this, an unchanged last day would let the comparison with the context pass for
    // nothing.
    EXPECT_NE(applied, before);
    EXPECT_EQ(form->session().context().Schuljahr.bis, applied) << "the cancel after it keeps what was taken over";
}

// A backup made on another computer names a data folder and a plan file that do not exist
// here: the planner is asked for both, and the import goes into the folder chosen with the
// plan file chosen. Cancelling the folder choice stops the import and changes nothing.
TEST_F(OrganisationCommands, ABackupFromAnotherComputerAsksForItsDataFolderAndItsPlanFile)
{
    const fs::path backup = folder / "sicherung.txt";
    ASSERT_TRUE(ExportDataBackup(form->session().context(), backup, nullptr, false));
    std::string text = testing_support::readFile(backup);
    // Both entries are turned into paths that this machine does not have: the folder of the
    // substitution data and the plan file.
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"Vertretungspfad=daten", "Vertretungspfad=/schule/vertretung"},
                                   {"Plan0=Lindenpark.BAL", "Plan0=/schule/plaene/Lindenpark.BAL"}}) {
        const std::size_t at = text.find(from);
        // Should the backup write these lines differently, the test stops here and does not go on
        // with an unchanged file.
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }
    testing_support::writeFile(backup, text);
    fs::create_directory(folder / "neu");
    // The import saves what is open first; the data folder as that leaves it.
    ASSERT_TRUE(form->session().SaveAll());
    std::map<std::string, std::string> before;
    // Keeps the content of the files by name, so that changed, added and removed files all show in
    // one comparison. The lock file is left out, as it belongs to the running session and not to
    // the data.
    for (const auto& f : fs::directory_iterator(data()))
        if (f.is_regular_file() && f.path().filename() != kLockFileName)
            before[f.path().filename().string()] = testing_support::readFile(f.path());

    // Cancelling comes first, while the session still works in its old folder; the round that
    // chooses moves it to "neu" and would spoil the comparison.
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "chosen" : "cancelled");
        testing_support::ScriptedDialogs dialogs;
        dialogs.answerModal("Importdatei", choose(backup));
        // The planner first agrees to the folder named in the backup and is then told that it does
        // not exist, which leads to the folder choice.
        dialogs.answer(platform::Button::Yes, "Die Sicherungsdatei nennt als Ordner der Vertretungsdaten");
        dialogs.answer(platform::Button::Ok, "Der angegebene Ordner zum Speichern der Vertretungsdaten existiert nicht.");
        if (chosen) {
            // The same helper answers the folder choice: it selects a path, whether that is a file
            // or a folder.
            dialogs.answerModal("Ordnerauswahl", choose(folder / "neu"));
            dialogs.answer(platform::Button::Ok, "/schule/plaene/Lindenpark.BAL\r\n wurde nicht gefunden.");
            dialogs.answerModal("Stundenplanwahl", choose(folder / "Lindenpark.BAL"));
            dialogs.answerModal("TImportdialog", [](void* window) {
                static_cast<TImportdialog*>(window)->accept();
                return static_cast<int>(QDialog::Accepted);
            });
        } else {
            dialogs.answerModal("Ordnerauswahl", [](void*) { return static_cast<int>(QDialog::Rejected); });
            // The import dialog opens after a cancelled choice too, but to report the stop: an
            // error text and an empty list of imported items.
            dialogs.answerModal("TImportdialog", [](void* window) {
                auto* dialog = static_cast<TImportdialog*>(window);
                EXPECT_TRUE(dialog->errorLabel()->text().contains(QStringLiteral("Import abgebrochen.")))
                    << dialog->errorLabel()->text().toStdString();
                EXPECT_EQ(dialog->importedList()->count(), 0);
                return static_cast<int>(QDialog::Rejected);
            });
        }
        form->backupImportAction()->trigger();
        EXPECT_EQ(dialogs.pending(), 0u) << dialogs.transcript();
        const SubstContext& ctx = form->session().context();
        if (chosen) {
            // The empty last part gives the path a trailing separator, which the stored folder has
            // as well.
            EXPECT_EQ(ctx.Optionen.vtpfad, folder / "neu" / "");
            // Plan 0 on 14.12.26, the current day, now lies in the chosen folder.
            EXPECT_TRUE(fs::exists(folder / "neu" / "yv0141226.vt"));
            EXPECT_EQ(ctx.Stundenplaene[0].Dateiname, (folder / "Lindenpark.BAL").string());
            ASSERT_NE(form->session().openDay(), nullptr);
            // A day can be open without its timetable, so the plan is checked separately: the file
            // chosen by hand was really loaded.
            EXPECT_NE(form->session().openDay()->Plan, nullptr);
        } else {
            EXPECT_EQ(ctx.Optionen.vtpfad, data() / "");
            EXPECT_TRUE(fs::is_empty(folder / "neu"));
            EXPECT_EQ(ctx.Stundenplaene[0].Dateiname, (folder / "Lindenpark.BAL").string());
        }
        std::map<std::string, std::string> after;
        for (const auto& f : fs::directory_iterator(data()))
            if (f.is_regular_file() && f.path().filename() != kLockFileName)
                after[f.path().filename().string()] = testing_support::readFile(f.path());
        if (!chosen) {
            EXPECT_EQ(after, before) << "the data folder is as it was";
        }
    }
}
