// The substitution planner's print commands on the example day as the planner meets them: the
// records of an entry's selection letter asked for, the layout's free text asked for and kept,
// a teacher's week plan printed with the day's substitutions, "Weitere .." and the file a
// layout is written to.
#include "print_menu_output.h"

#include "plandata/auswahlmenge.h"
#include "plandata/plan_entries.h"
#include "plandata/tdaten2.h"
#include "platform/files.h"
#include "platform/qt_text.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_selection_window.h"
#include "planviews/view_services.h"
#include "printing/layout_file.h"
#include "printing/print_layout.h"
#include "printing/qt_free_text_prompt.h"
#include "printing/qt_print_preview.h"
#include "printing/qt_print.h"
#include "printing/qt_print_menu_editor.h"
#include "plandata/ini_file.h"
#include "printing/selection_types.h"
#include "printing/text_expansion.h"
#include "substdata/day_numbers.h"
#include "substdata/day_records.h"
#include "substdata/selection_statistics.h"
#include "substui/dremola2_session.h"
#include "substui/exam_planner_model.h"
#include "substui/qt_day_print.h"
#include "substui/qt_exam_planner.h"
#include "substui/qt_substitution_main_window.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>

using namespace korva;
using namespace print_menu_tests;
namespace fs = std::filesystem;

namespace {

constexpr const char* kWeekPlans = "Lehrerpl\xE4ne";
constexpr const char* kHeaded = "Mit \xDC" "berschrift";
constexpr const char* kByDays = "Nach Tagen";

std::size_t Occurrences(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// The example school on Monday, 14.12.2026, with the standard layouts beside the program, the
// timetable planner's teacher plan among them, and a print menu whose teacher plans ask for the
// teachers.
class PrintCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path examples = fs::path(testing_support::examplesDir());
        fs::copy(examples / "vertretung", folder.path(), fs::copy_options::recursive);
        fs::copy_file(examples / "Lindenpark.BAL", folder / "Lindenpark.BAL");
        for (const fs::directory_entry& e : fs::directory_iterator(folder / "daten"))
            if (e.path().extension() == ".ft")
                fs::remove(e.path());
        const fs::path programs = fs::path(testing_support::dremola2Program()).parent_path();
        for (const fs::directory_entry& e : fs::directory_iterator(programs))
            if (e.path().extension() == ".ft")
                fs::copy_file(e.path(), folder / e.path().filename());
        fs::copy_file(examples / "Lehrerplan.ft", folder / "Lplan.ft");
        {
            std::ofstream ini(folder / "vertret0.ini", std::ios::app | std::ios::binary);
            ini << "[Druckmenu]\r\nNach Stunden sortiert=vert_st.ft\r\n" << kWeekPlans << "=Lplan.ft~l\r\n"
                << kHeaded << "=ueber.ft\r\n" << kByDays << "=vert_st.ft~V\r\n";
        }
        startForm();
    }
    // The main window on the example data, started as the planner starts it.
    void startForm()
    {
        SessionEnvironment env;
        env.programFolder = folder.path();
        const std::int32_t monday = *EncodeDayNumber(2026, 12, 14);
        env.today = [monday] { return monday; };
        env.lockClock = [this] { return clock; };
        env.session = 1;
        form = std::make_unique<TDremola2Haupt>(folder.path(), std::move(env));
        form->RunStartStep();
        form->show();
        QApplication::processEvents();
        ASSERT_NE(form->session().openDay(), nullptr);
        plan = form->session().openDay()->Plan;
        ASSERT_NE(plan, nullptr);
    }
    void TearDown() override
    {
        form->close();
        form.reset();
        ProgramPrinter().setOutputFileName({});
    }
    // Opens the output's submenu as a click would and runs the entry.
    void run(int output, const std::string& caption)
    {
        if (!print_menu_tests::RunDayPrintEntry(form.get(), output, caption))
            ADD_FAILURE() << "no entry " << caption;
    }
    // The printer writes into a PDF file of that name.
    fs::path printToPdf(const std::string& caption, const std::string& name)
    {
        const fs::path pdf = folder / (name + ".pdf");
        dialogs.answerModal(kPdfPrintFileDialogName, [pdf](void* w) {
            static_cast<QFileDialog*>(w)->selectFile(QString::fromStdString(pdf.string()));
            return int(QDialog::Accepted);
        });
        dialogs.answerModal(kPrintJobFormName, [](void* w) { return static_cast<Tprint*>(w)->exec(); });
        run(2, caption);
        return pdf;
    }
    // Answers "Druckausgabe in Datei" with the file in the test folder; the name it proposed.
    std::string writeToFile(const std::string& caption, const fs::path& file)
    {
        std::string proposed;
        dialogs.answerModal("DruckinDateiDialog", [&](void* w) {
            auto& dialog = *static_cast<QFileDialog*>(w);
            proposed = fs::path(dialog.selectedFiles().value(0).toStdString()).filename().string();
            dialog.selectFile(QString::fromStdString(file.string()));
            return int(QDialog::Accepted);
        });
        run(3, caption);
        return proposed;
    }
    // The selection window keeps only the teacher.
    void chooseTeacher(std::uint16_t teacher)
    {
        dialogs.answerModal("TKLR_ein", [teacher](void* w) {
            auto& window = *static_cast<TKLR_ein*>(w);
            EXPECT_EQ(window.Kind(), EntityKind::Teachers);
            window.KeineBtnClick();
            const TAuswahl& grid = *window.FirstGrid();
            for (int p = 1; p <= grid.MemberCount(); ++p)
                if (grid.Member(p) == teacher)
                    window.DragPositions(p, p);
            window.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
            return window.result();
        });
    }
    // The example layout by periods with a free text in its first text field.
    void writeHeadedLayout(const std::string& prompt)
    {
        tdruckformat2 layout;
        ASSERT_TRUE(LoadPrintLayout(*plan, layout, folder / "vert_st.ft"));
        for (int i = 1; i <= layout.Count; ++i)
            if (layout.element(i)->Art == kArtTextfeld) {
                layout.element(i)->Inhalt = "{yE" + prompt + "}" + layout.element(i)->Inhalt;
                break;
            }
        ASSERT_TRUE(SavePrintLayout(*plan, layout, folder / "ueber.ft"));
        FreePrintLayout(layout);
    }
    // The first entry of the day that is a lesson of `absent` without substitute, and a teacher
    // free in its period who then substitutes it.
    std::uint16_t substituteFirstLessonOf(const std::string& absent, std::string& klasse)
    {
        TTagesplan& day = *form->session().openDay();
        for (std::size_t n = 1; n <= day.EintragZahl; ++n) {
            TVertretungseintrag& e = day.Eintraege[n];
            if (e.isAbsence() || e.Slot == 0 || e.Klasse == 0 || !plan->teacher(e.Lehrer) ||
                plan->teacher(e.Lehrer)->Kuerzel.str() != absent)
                continue;
            for (std::uint16_t t = 1; t <= plan->LehrerZahl; ++t) {
                const std::string shortName = plan->teacher(t)->Kuerzel.str();
                if (shortName == "Bau" || shortName == "Web" || GetTeacherUnitAt(*plan, t, e.Slot) != 0)
                    continue;
                e.Vertreter = t;
                klasse = plan->schoolClass(e.Klasse)->Kuerzel.str();
                return t;
            }
        }
        return 0;
    }

    testing_support::TempDir folder;
    LockTime clock{46000, 30000};
    std::unique_ptr<TDremola2Haupt> form;
    tdaten2* plan = nullptr;
    testing_support::ScriptedDialogs dialogs;
};

TEST_F(PrintCommands, ATeachersWeekPlanShowsTheLessonHeSubstitutesOnTheDay)
{
    std::string klasse;
    const std::uint16_t substitute = substituteFirstLessonOf("Bau", klasse);
    ASSERT_NE(substitute, 0);
    const std::string name = plan->teacher(substitute)->Kuerzel.str();

    chooseTeacher(substitute);
    const PdfFacts facts = ReadPdf(printToPdf(kWeekPlans, "dremola2-lehrerplan-vertretung"));
    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.transcript();
    EXPECT_TRUE(SaveFirstPagePicture(folder / "dremola2-lehrerplan-vertretung.pdf", "dremola2-lehrerplan-vertretung"));
    // Only the chosen teacher's page.
    ASSERT_EQ(facts.pages, 1) << facts.text;
    EXPECT_NE(facts.text.find(name), std::string::npos) << facts.text;

    // The day list names the substitute beside the lesson.
    const PdfFacts list = ReadPdf(printToPdf("Nach Stunden sortiert", "dremola2-tagesliste-vertretung"));
    EXPECT_TRUE(SaveFirstPagePicture(folder / "dremola2-tagesliste-vertretung.pdf", "dremola2-tagesliste-vertretung"));
    bool named = false;
    for (std::size_t at = list.text.find(klasse); at != std::string::npos && !named; at = list.text.find(klasse, at + 1)) {
        const std::string line = list.text.substr(at, list.text.find('\n', at) - at);
        const std::size_t absent = line.find(" Bau ");
        named = absent != std::string::npos && line.find(" " + name, absent + 4) != std::string::npos;
    }
    EXPECT_TRUE(named) << list.text;

    // Without the substitution the same plan shows the class once less.
    TTagesplan& day = *form->session().openDay();
    for (std::size_t n = 1; n <= day.EintragZahl; ++n)
        if (day.Eintraege[n].Vertreter == substitute)
            day.Eintraege[n].Vertreter = 0;
    chooseTeacher(substitute);
    const PdfFacts plain = ReadPdf(printToPdf(kWeekPlans, "dremola2-lehrerplan-ohne"));
    ASSERT_EQ(plain.pages, 1);
    EXPECT_EQ(Occurrences(facts.text, klasse), Occurrences(plain.text, klasse) + 1)
        << "with the substitution:\n" << facts.text << "\nwithout:\n" << plain.text;
}

TEST_F(PrintCommands, TheSelectionIsAskedInEveryOutputAndCancellingItPrintsNothing)
{
    const std::uint16_t first = 1;
    chooseTeacher(first);
    bool previewed = false;
    dialogs.answerModal("Tdvor", [&](void* w) {
        auto& preview = *static_cast<Tdvor*>(w);
        preview.RenderPending();
        previewed = !preview.pageImage().isNull();
        return 0;
    });
    run(1, kWeekPlans);
    EXPECT_TRUE(previewed);

    // Cancelled, the command stops: no file question follows (an unscripted one would fail).
    dialogs.answerModal("TKLR_ein", [](void* w) { return static_cast<TKLR_ein*>(w)->result(); });
    run(3, kWeekPlans);

    chooseTeacher(first);
    const fs::path file = folder / "lehrer.txt";
    EXPECT_EQ(writeToFile(kWeekPlans, file), "Lplan_261214.html");
    const std::optional<std::string> text = platform::readWholeFile(file, 1 << 24);
    ASSERT_TRUE(text);
    // The text form has no markup, and only the chosen teacher's plan.
    EXPECT_EQ(text->find("<"), std::string::npos) << *text;
    EXPECT_NE(text->find(plan->teacher(first)->Kuerzel.str()), std::string::npos) << *text;
    EXPECT_EQ(text->find(plan->teacher(2)->Name.str()), std::string::npos) << *text;
}

// The days of the school year are offered as "d.m."; only the chosen days' records print.
TEST_F(PrintCommands, AnEntryByDaysPrintsTheChosenDaysOnly)
{
    const std::int32_t monday = form->session().openDay()->Datum;
    struct Case {
        int offset; // the day chosen, from the open Monday
        const char* name;
        bool shown;
    } cases[] = {{0, "14.12.", true}, {1, "15.12.", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string offered;
        dialogs.answerModal("TKLR_ein", [&](void* w) {
            auto& window = *static_cast<TKLR_ein*>(w);
            const SubstitutionSelectionData* days = CurrentSubstitutionSelectionData();
            EXPECT_NE(days, nullptr);
            const int wanted = days ? monday + c.offset - days->FirstDayOfDateRange() + 1 : 0;
            offered = SelectionEntryName(*plan, 'V', wanted);
            window.KeineBtnClick();
            const TAuswahl& grid = *window.FirstGrid();
            for (int p = 1; p <= grid.MemberCount(); ++p)
                if (grid.Member(p) == wanted)
                    window.DragPositions(p, p);
            window.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
            return window.result();
        });
        const fs::path file = folder / (std::string("tage") + std::to_string(c.offset) + ".html");
        writeToFile(kByDays, file);
        EXPECT_EQ(offered, c.name);
        const std::optional<std::string> page = platform::readWholeFile(file, 1 << 24);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->find("7d") != std::string::npos, c.shown) << *page;
        // Q12's course by its lesson's class designation, as the plan by period names classes.
        EXPECT_EQ(page->find("2D4") != std::string::npos, c.shown) << *page;
    }
}

TEST_F(PrintCommands, TheFreeTextIsAskedBeforeOutputAndKeptInTheLayout)
{
    writeHeadedLayout("Vertretungsplan");
    std::vector<std::string> offered;
    const auto answer = [&](const char* text) {
        dialogs.answerModal(kFreeTextFormName, [&offered, text](void* w) {
            auto& prompt = *static_cast<Teingtext*>(w);
            offered.push_back(platform::fromQString(prompt.Edit1->text()));
            prompt.Edit1->setText(platform::toQString(text));
            prompt.BitBtn1Click();
            return prompt.result();
        });
    };
    answer("Heute {neu}");
    const fs::path file = folder / "ueber.html";
    EXPECT_EQ(writeToFile(kHeaded, file), "ueber_261214.html");
    const std::optional<std::string> page = platform::readWholeFile(file, 1 << 24);
    ASSERT_TRUE(page);
    // Braces would open a field: they print as blanks.
    EXPECT_NE(page->find("Heute&nbsp; neu "), std::string::npos) << *page;

    // The answer went back into the layout file, so the preview offers it next.
    tdruckformat2 stored;
    ASSERT_TRUE(LoadPrintLayout(*plan, stored, folder / "ueber.ft"));
    std::string prompt;
    EXPECT_TRUE(GetFreeTextPrompt(stored, prompt));
    EXPECT_EQ(prompt, "Heute  neu ");
    FreePrintLayout(stored);
    answer("Morgen");
    dialogs.answerModal("Tdvor", [](void* w) {
        static_cast<Tdvor*>(w)->RenderPending();
        return 0;
    });
    run(1, kHeaded);
    EXPECT_EQ(offered, (std::vector<std::string>{"Vertretungsplan", "Heute  neu "}));

    // "Abbruch" prints nothing: the print job is never asked for.
    dialogs.answerModal(kFreeTextFormName, [](void* w) {
        auto& prompt = *static_cast<Teingtext*>(w);
        prompt.BitBtn2->click();
        return prompt.result();
    });
    run(2, kHeaded);
    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.transcript();
}

TEST_F(PrintCommands, MoreLayoutsPreviewsThroughTheBrowserAndAsksForTheFileOtherwise)
{
    // In the preview the browser chooses the layout; no file question comes first.
    bool browsed = false;
    dialogs.answerModal("Tdvor", [&](void* w) -> int {
        auto& preview = *static_cast<Tdvor*>(w);
        EXPECT_TRUE(preview.pageImage().isNull());
        EXPECT_NE(preview.fileList(), nullptr);
        browsed = preview.OpenLayoutFile(folder / "vert_kl.ft");
        preview.RenderPending();
        EXPECT_FALSE(preview.pageImage().isNull());
        return 0;
    });
    run(1, "Weitere ..");
    EXPECT_TRUE(browsed);

    // To a file the layout is asked for, and names the file.
    dialogs.answerModal("OpenDialogLayout", [this](void* w) {
        static_cast<QFileDialog*>(w)->selectFile(QString::fromStdString((folder / "vert_kl.ft").string()));
        return int(QDialog::Accepted);
    });
    const fs::path file = folder / "klassen.html";
    EXPECT_EQ(writeToFile("Weitere ..", file), "vert_kl_261214.html");
    const std::optional<std::string> page = platform::readWholeFile(file, 1 << 24);
    ASSERT_TRUE(page);
    EXPECT_NE(page->find("7d"), std::string::npos);
}

TEST_F(PrintCommands, TheAbsenceDayStatisticsPrintTheirCounts)
{
    const fs::path pdf = folder / "fehltage.pdf";
    bool pressed = false;
    dialogs.answerModal("TFehltagestatistik", [&](void* w) {
        auto* print = static_cast<QWidget*>(w)->findChild<QPushButton*>(QStringLiteral("Drucken"));
        EXPECT_NE(print, nullptr);
        if (print && print->isEnabled()) {
            // The printer of a machine without one writes a PDF file.
            dialogs.answerModal(kPdfPrintFileDialogName, [pdf](void* dialog) {
                static_cast<QFileDialog*>(dialog)->selectFile(QString::fromStdString(pdf.string()));
                return int(QDialog::Accepted);
            });
            print->click();
            pressed = true;
        }
        return int(QDialog::Accepted);
    });
    form->openAbsenceStatistics();
    ASSERT_TRUE(pressed);
    const PdfFacts facts = ReadPdf(pdf);
    ASSERT_GE(facts.pages, 1);
    for (const char* text : {"Fehltagestatistik", "Personalstand", "Protokoll"})
        EXPECT_NE(facts.text.find(text), std::string::npos) << text << " missing:\n" << facts.text;
}

// The exam planner's print proposes the layout beside the program; on a fresh installation it
// is there and prints each exam day's supervisors by period and exam room.
TEST_F(PrintCommands, TheExamPlannersPrintFindsItsLayoutAndNamesTheSupervisors)
{
    SubstContext& ctx = form->session().context();
    const std::int32_t wednesday = *EncodeDayNumber(2026, 12, 16);
    std::string supervisor, room;
    {
        ExamPlannerModel model(ctx, plan, [](std::size_t) { return std::size_t{0}; });
        std::vector<std::string> messages, refusals;
        model.SetFrom(*EncodeDayNumber(2026, 12, 14), messages);
        model.SetTo(*EncodeDayNumber(2026, 12, 18), messages);
        model.ChooseExamDays({wednesday}, refusals, messages);
        ASSERT_EQ(model.plan().Tage.size(), 1u);
        model.SelectDay(1);
        model.SetPeriods(1 << 2, 0, 0, messages);
        model.SetPositionsPerRoom(1);
        TAuswahlMenge rooms;
        IncludeSetMember(1, rooms);
        model.SetExamRooms(rooms, messages);
        model.SelectExam(0);
        const std::vector<ExamGridColumn> columns = model.GridColumns();
        ASSERT_EQ(columns.size(), 1u);
        const tdaten2* t = model.timetableOfDay(1);
        ASSERT_NE(t, nullptr);
        // A teacher free in period 2 on that Wednesday supervises.
        struct Decline final : SubstituteAsk {
            int chooseConflictSolution(const TeacherConflict&) override { return 0; }
        } ask;
        for (std::size_t teacher = 1; teacher <= t->LehrerZahl && supervisor.empty(); ++teacher) {
            model.CommitCell(columns[0], 2, t->teacher(teacher)->Kuerzel.str(), ask);
            if (model.Cell(columns[0], 2).text == t->teacher(teacher)->Kuerzel.str())
                supervisor = model.Cell(columns[0], 2).text;
        }
        ASSERT_FALSE(supervisor.empty());
        room = t->room(1)->Kuerzel.str();
        std::string error;
        ASSERT_TRUE(model.Save(error)) << error;
    }
    QAction* command = nullptr;
    for (QAction* menu : form->fullMenu()->actions())
        if (menu->menu())
            for (QAction* a : menu->menu()->actions())
                if (a->text() == QString::fromUtf8("&Pr\xC3\xBC" "fungsaufsichten"))
                    command = a;
    ASSERT_NE(command, nullptr);
    const fs::path pdf = folder / "dremola2-pruefungsaufsichten.pdf";
    std::string proposed;
    dialogs.answerModal("TPrauf", [&](void* w) {
        auto* window = static_cast<QWidget*>(w);
        QAction* print = window->findChild<QAction*>(QStringLiteral("Drucken1"));
        EXPECT_NE(print, nullptr);
        if (!print)
            return int(QDialog::Rejected);
        dialogs.answerModal("Druckformatdatei", [&](void* d) {
            auto& dialog = *static_cast<QFileDialog*>(d);
            proposed = fs::path(dialog.selectedFiles().value(0).toStdString()).filename().string();
            return int(QDialog::Accepted);
        });
        dialogs.answerModal(kPdfPrintFileDialogName, [pdf](void* d) {
            static_cast<QFileDialog*>(d)->selectFile(QString::fromStdString(pdf.string()));
            return int(QDialog::Accepted);
        });
        dialogs.answerModal(kPrintJobFormName, [](void* d) { return static_cast<Tprint*>(d)->exec(); });
        print->trigger();
        return int(QDialog::Accepted);
    });
    command->trigger();
    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.transcript();
    EXPECT_EQ(proposed, "_prauf.ft");
    const PdfFacts facts = ReadPdf(pdf);
    EXPECT_TRUE(SaveFirstPagePicture(pdf, "dremola2-pruefungsaufsichten"));
    ASSERT_EQ(facts.pages, 1) << facts.text;
    for (const std::string& text : {std::string("Pr\xC3\xBC" "fungsaufsichten am Mittwoch, 16.12.2026"), room, supervisor})
        EXPECT_NE(facts.text.find(text), std::string::npos) << text << " missing:\n" << facts.text;
}

TEST_F(PrintCommands, ThePrintMenuEditorsHelpShowsItsManualPage)
{
    const fs::path program = fs::path(testing_support::dremola2Program()).parent_path();
    viewServices().HandbuchAdresse =
        QUrl::fromLocalFile(QString::fromStdString(program.string())).toString(QUrl::FullyEncoded).toStdString();
    std::vector<std::string> shown;
    const ManualBrowserLauncher previous =
        SetManualBrowserLauncher([&](const std::string& address, std::function<void()>) { shown.push_back(address); });
    dialogs.answerModal("Tdmenu", [](void* w) {
        auto* help = static_cast<QWidget*>(w)->findChild<QAction*>(QStringLiteral("Hilfe1"));
        EXPECT_NE(help, nullptr);
        if (help) {
            EXPECT_TRUE(help->isEnabled());
            help->trigger();
        }
        return int(QDialog::Rejected);
    });
    for (QAction* a : form->findChildren<QAction*>())
        if (a->text() == QString::fromUtf8("&Druckmenü-Anpassung")) {
            a->trigger();
            break;
        }
    SetManualBrowserLauncher(previous);
    viewServices().HandbuchAdresse.clear();
    ASSERT_EQ(shown.size(), 1u);
    // The manual's frame page shows the topic named after the "?".
    const QUrl address(QString::fromStdString(shown[0]));
    EXPECT_EQ(address.query(), QStringLiteral("v_druckmenue.html")) << shown[0];
    const fs::path page = fs::path(address.toLocalFile().toStdString()).parent_path() / "v_druckmenue.html";
    EXPECT_TRUE(fs::is_regular_file(page)) << page;
}

// "Druckmenü-Anpassung" over an empty [Druckmenu]: the editor shows the three standard entries
// the menu shows, and an entry appended and saved joins them; D2 V2 D3 V3 stay.
TEST_F(PrintCommands, AnEntryAppendedToAnEmptyPrintMenuKeepsTheStandardEntriesAndTheirButtons)
{
    tnewinifile& ini = form->session().settingsFile();
    ini.EraseSection("Druckmenu");
    std::vector<std::string> shown;
    dialogs.answer(platform::Button::Ok, "Druckformatdatei nicht vorhanden!");
    dialogs.answerModal("Tdmenu", [&shown](void* w) {
        auto& editor = *static_cast<Tdmenu*>(w);
        for (int r = 0; r < editor.dmenugrid->rowCount(); ++r)
            shown.push_back(platform::fromQString(editor.dmenugrid->item(r, 1)->text()));
        editor.Anhngen1Click();
        const int row = editor.dmenugrid->rowCount() - 1;
        editor.dmenugrid->item(row, 1)->setText(QStringLiteral("Lehrerwochenplan"));
        editor.dmenugrid->item(row, 2)->setText(QStringLiteral("../../layouts/Lehrerplan.ft"));
        editor.Button1->click();
        return int(QDialog::Accepted);
    });
    for (QAction* a : form->findChildren<QAction*>())
        if (a->text() == QString::fromUtf8("&Druckmenü-Anpassung")) {
            a->trigger();
            break;
        }
    const std::vector<std::string> standard{"Nach Stunden sortiert", "Nach Klassen sortiert",
                                            "Nach Lehrkr\xE4" "ften sortiert"};
    EXPECT_EQ(shown, standard);
    std::vector<std::string> keys;
    ini.ReadSection("Druckmenu", keys);
    std::vector<std::string> expected = standard;
    expected.push_back("Lehrerwochenplan");
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(ini.ReadString("Druckmenu", "Lehrerwochenplan", ""), "../../layouts/Lehrerplan.ft~-");
    for (const char* name : {"Druckbutton2", "Vorschaubutton2", "Druckbutton3", "Vorschaubutton3"}) {
        const QAction* button = form->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->isVisible()) << name;
        EXPECT_TRUE(button->isEnabled()) << name;
    }
}

TEST(DayOutputFileName, IsTheLayoutsNameAndTheDay)
{
    const std::int32_t day = *EncodeDayNumber(2027, 3, 5);
    EXPECT_EQ(DayOutputFileName("vert_st.ft", day), "vert_st_270305");
    EXPECT_EQ(DayOutputFileName("/schule/formate/Lplan.ft", day), "Lplan_270305");
}

} // namespace

// A standing absence of the permanent plan ("Dauervertretungen") is printed with every day it
// covers, before anyone has shown that day's "Abwesende" page: Sch's Tuesday lessons need a
// substitute on 12.01.2027.
TEST_F(PrintCommands, TheDayPrintHoldsTheStandingAbsenceOfThePermanentPlan)
{
    form->close();
    form.reset();
    {
        std::ofstream permanent(folder / "daten" / "yv0000000.vt", std::ios::binary);
        permanent << "-Vertretungen-\r\n128|11.01.27|29.01.27||Sch||||||||\r\n";
    }
    startForm();
    // The substitutions are in front: the absences of the day opened next are never shown.
    form->pages()->setCurrentIndex(MainPage::Substitutions);
    ASSERT_TRUE(form->session().GoToDay(DayStep::Given, *EncodeDayNumber(2027, 1, 12)));
    const fs::path file = folder / "dauer.html";
    writeToFile("Nach Stunden sortiert", file);
    const std::optional<std::string> page = platform::readWholeFile(file, 1 << 24);
    ASSERT_TRUE(page);
    // Schneider among the absent teachers, and his three lessons without him.
    EXPECT_NE(page->find("Schneider"), std::string::npos) << *page;
    EXPECT_EQ(Occurrences(*page, "Sch</td>"), 3u) << *page;
}

// A layout sorted by absence reason or by kind of substitution counts the class losses of the
// days chosen for it before it prints, even where the sorting is its last element and another
// period was collected before (the ministry statistics' window leaves its own): the counts
// printed are the chosen day's.
TEST_F(PrintCommands, ALayoutSortedByReasonOrKindPrintsTheClassLossesOfTheChosenDays)
{
    SubstContext& ctx = form->session().context();
    const TTagesplan& open = *form->session().openDay();
    const std::int32_t monday = open.Datum;
    const std::size_t timetable = open.PlanIndex;
    for (const char sort : {'A', 'E', 'e'}) {
        SCOPED_TRACE(std::string(1, sort));
        tdruckformat2 layout;
        ASSERT_TRUE(LoadPrintLayout(*plan, layout, folder / "vert_st.ft"));
        for (int i = 1; i <= layout.Count; ++i)
            if (layout.element(i)->Art == kArtTextfeld) {
                layout.element(i)->Inhalt = "KM {yMvx} bis {yMbx}: {yMz} Stunden " + layout.element(i)->Inhalt;
                break;
            }
        const int last = layout.Count + 1;
        ASSERT_TRUE(NewFormatElement(layout, last, kArtSortierung));
        layout.Count = last;
        layout.element(last)->Sort = sort;
        layout.element(last)->Mutter = 0;
        ASSERT_TRUE(SavePrintLayout(*plan, layout, folder / "fehl.ft"));
        FreePrintLayout(layout);

        // The week before, as another window collected it.
        ASSERT_TRUE(CollectClassLossStatistics(ctx, form->session().statisticsFile(), timetable, monday - 7, monday - 3,
                                               nullptr, nullptr, nullptr)
                    || GetClassLossStatistics(ctx, false));
        GetClassLossStatistics(ctx, false)->Tage[0].Stunden = 9999;
        dialogs.answerModal("TKLR_ein", [&](void* w) {
            auto& window = *static_cast<TKLR_ein*>(w);
            const SubstitutionSelectionData* days = CurrentSubstitutionSelectionData();
            EXPECT_NE(days, nullptr);
            const int wanted = days ? monday - days->FirstDayOfDateRange() + 1 : 0;
            window.KeineBtnClick();
            const TAuswahl& grid = *window.FirstGrid();
            for (int p = 1; p <= grid.MemberCount(); ++p)
                if (grid.Member(p) == wanted)
                    window.DragPositions(p, p);
            window.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
            return window.result();
        });
        const fs::path file = folder / (std::string("fehl_") + sort + ".txt");
        dialogs.answerModal("DruckinDateiDialog", [&](void* w) {
            static_cast<QFileDialog*>(w)->selectFile(QString::fromStdString(file.string()));
            return int(QDialog::Accepted);
        });
        std::string lastLayout;
        PrintByLayout(form.get(), form->session(), DayOutput::File, "fehl.ft~V", {}, lastLayout);
        const std::optional<std::string> page = platform::readWholeFile(file, 1 << 24);
        ASSERT_TRUE(page) << dialogs.transcript();

        // The chosen day's own counts, collected for that day alone.
        ASSERT_TRUE(CollectClassLossStatistics(ctx, form->session().statisticsFile(), timetable, monday, monday, nullptr,
                                               nullptr, nullptr)
                    || GetClassLossStatistics(ctx, false));
        const int hours = GetClassLossStatistics(ctx, false)->Tage[0].Stunden;
        EXPECT_NE(hours, 9999);
        const std::string expected = "KM 14.12.2026 bis 14.12.2026: " + std::to_string(hours) + " Stunden";
        EXPECT_NE(page->find(expected), std::string::npos) << expected << "\n" << *page;
    }
}
