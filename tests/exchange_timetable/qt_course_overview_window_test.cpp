// The course overview window, offscreen: the reports evaluated, units made and coupled on the
// working copy, and the copy taken over.

#include "exchange_timetable/qt_course_overview_window.h"

#include "exchange_timetable/course_overview.h"
#include "plandata/coupling_rings.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "platform/qt_text.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_selection_grid.h"
#include "plandata/auswahlmenge.h"
#include "plandata/selection_sets.h"
#include "printing/qt_print.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QPrinter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace korva;
using namespace korva::exchange;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;

namespace {

struct CourseWindow : ::testing::Test {
    ScriptedDialogs dialogs;
    tdaten2 open;

    void SetUp() override
    {
        InitPlanData(open);
        SetDefaultWeek(open);
        for (const auto& [name, year] : {std::pair{"Q11", 11}, std::pair{"Q12", 12}}) {
            ASSERT_TRUE(AddClass(open, name));
            open.schoolClass(open.KlassenZahl)->Jahrgangsstufe = static_cast<std::uint16_t>(year);
        }
        ASSERT_TRUE(AddTeacher(open, "Abc"));
        ASSERT_TRUE(AddSubject(open, "M"));
    }

    // The reports evaluated with every course type given the class of its year.
    static void evaluate(TKDKursForm& w, const char* courses)
    {
        for (int r = 0; r < w.Klassengrid->rowCount(); ++r)
            w.Klassengrid->setItem(r, 0, new QTableWidgetItem(r < w.Klassengrid->rowCount() / 2 ? "Q11" : "Q12"));
        w.Kursliste->setPlainText(platform::toQString(courses));
        w.auswertbtnClick();
    }

    // The selection window answers with what `act` does to it, then OK.
    void answerSelection(std::function<void(TKLR_ein&)> act)
    {
        dialogs.answerModal("TKLR_ein", [act](void* p) {
            auto& window = *static_cast<TKLR_ein*>(p);
            act(window);
            window.findChild<QPushButton*>("OKBtn")->click();
            return window.result();
        });
    }
};

TEST_F(CourseWindow, EvaluateCreateAndTakeOver)
{
    TKDKursForm w(open, kCourseModeG8);
    EXPECT_FALSE(w.PageControl->isTabVisible(1));
    // Every row needs a class: the W and P rows get the year's class.
    for (int r = 0; r < w.Klassengrid->rowCount(); ++r)
        w.Klassengrid->setItem(r, 0, new QTableWidgetItem(r < 3 ? "Q11" : "Q12"));
    w.Kursliste->setPlainText(platform::toQString("1|1M1|K11|x|Abc|M||14\n2|1M2|K11|x|Neu|M||9\n"));
    w.auswertbtnClick();
    ASSERT_TRUE(w.PageControl->isTabVisible(1));
    EXPECT_EQ(w.Kursgrid->rowCount(), 2);
    EXPECT_EQ(w.Kursgrid->item(0, 8)->text(), QStringLiteral("4"));

    dialogs.answer(platform::Button::Yes, "Sollen folgende Lehrkr\xE4" "fte neu angelegt werden?\r Neu");
    w.neuanlegenbtnClick();
    EXPECT_EQ(platform::fromQString(w.Kursgrid->item(1, 6)->text()), "Neu");
    w.einheitenbtnClick();
    EXPECT_EQ(w.workingCopy().EinheitenZahl, 2);
    EXPECT_EQ(open.EinheitenZahl, 0); // the open plan waits for the take-over
    EXPECT_TRUE(w.Kursgrid->item(0, 10)->text().startsWith("NEU "));

    dialogs.answer(platform::Button::Ok, "wurden \xFC" "bernommen");
    w.uebernehmenbtnClick();
    EXPECT_TRUE(w.adopted());
    EXPECT_EQ(open.EinheitenZahl, 2);
    EXPECT_EQ(open.LehrerZahl, 2);
}

TEST_F(CourseWindow, TypingATeacherIntoTheTableChangesTheCourse)
{
    ASSERT_TRUE(AddTeacher(open, "Xy"));
    TKDKursForm w(open, kCourseModeG8);
    for (int r = 0; r < w.Klassengrid->rowCount(); ++r)
        w.Klassengrid->setItem(r, 0, new QTableWidgetItem(r < 3 ? "Q11" : "Q12"));
    w.Kursliste->setPlainText(QStringLiteral("1|1M1|K11|x|Nobody|M||14\n"));
    w.auswertbtnClick();
    EXPECT_TRUE(w.Kursgrid->item(0, 6)->text().isEmpty());
    EXPECT_FALSE(w.Kursgrid->item(0, 1)->flags() & Qt::ItemIsEditable);
    w.Kursgrid->item(0, 6)->setText(QStringLiteral("Xy"));
    EXPECT_EQ(w.Kursgrid->item(0, 6)->text(), QStringLiteral("Xy"));
    EXPECT_EQ(w.overview().course(1).teacher, 2);
}

TEST_F(CourseWindow, ComparisonFillsTheProtocol)
{
    TKDKursForm w(open, kCourseModeG8);
    for (int r = 0; r < w.Klassengrid->rowCount(); ++r)
        w.Klassengrid->setItem(r, 0, new QTableWidgetItem(r < 3 ? "Q11" : "Q12"));
    w.Kursliste->setPlainText(QStringLiteral("1|1M1|K11|x|Abc|M||14\n"));
    w.auswertbtnClick();
    w.vergleichbtnClick();
    EXPECT_EQ(w.PageControl->currentIndex(), 2);
    std::vector<std::string> lines;
    for (int i = 0; i < w.Protokoll->count(); ++i)
        lines.push_back(platform::fromQString(w.Protokoll->item(i)->text()));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "1M1 (K11/Abc/M)<-->fehlt"), lines.end());
}

TEST_F(CourseWindow, FirstPageLeadsFromTheHintsThroughTheSteps)
{
    TKDKursForm w(open, kCourseModeG8);
    EXPECT_EQ(platform::fromQString(w.Kursbox->title()), "Hinweise");
    EXPECT_TRUE(w.Hinweise->text().startsWith("Dieser Programmteil bietet Ihnen die M"));
    EXPECT_FALSE(w.Kursliste->isVisibleTo(&w));
    EXPECT_FALSE(w.Schritt2->isVisibleTo(&w));
    EXPECT_FALSE(w.Schritte->isVisibleTo(&w));
    w.weiterbtn->click();
    EXPECT_EQ(platform::fromQString(w.Kursbox->title()), "Kursdatei");
    EXPECT_FALSE(w.Hinweise->isVisibleTo(&w));
    EXPECT_TRUE(w.Kursliste->isVisibleTo(&w));
    // Pasting a course report counts as loading it; then the further files may be skipped.
    w.Kursliste->setPlainText(QStringLiteral("1|1M1|K11|x|Abc|M||14\n"));
    EXPECT_TRUE(w.Schritt2->isVisibleTo(&w));
    EXPECT_FALSE(w.Schritte->isVisibleTo(&w));
    w.keineDateibtn->click();
    EXPECT_TRUE(w.Schritte->isVisibleTo(&w));
    // The spin sets how many classes a course type may have.
    w.Klassenzahl->setValue(3);
    EXPECT_EQ(w.Klassengrid->columnCount(), 3);
}

TEST_F(CourseWindow, DoubleClicksChooseFromTheLists)
{
    ASSERT_TRUE(AddTeacher(open, "Xy"));
    TKDKursForm w(open, kCourseModeG8);
    evaluate(w, "1|1M1|K11|x|Nobody|M||14\n");
    ASSERT_EQ(w.Kursgrid->rowCount(), 1);
    answerSelection([](TKLR_ein& s) { s.ClickPosition(1, 2); });
    w.KursgridDblClick(0, 6);
    EXPECT_EQ(w.Kursgrid->item(0, 6)->text(), QStringLiteral("Xy"));
    EXPECT_EQ(w.overview().course(1).teacher, 2);
    // Columns without a list open nothing (an unanswered selection window would fail the test).
    w.KursgridDblClick(0, 8);

    // The slot column starts the choice from the course's slots and stores the new ones.
    const tdaten2& copy = w.workingCopy();
    TAuswahlMenge start{};
    answerSelection([&](TKLR_ein& s) {
        start = s.FirstGrid()->ChosenSet();
        TAuswahlMenge chosen{};
        IncludeSetMember(3, chosen);
        s.SetWorkingSet(chosen);
    });
    w.KursgridDblClick(0, 13);
    EXPECT_TRUE(IsSetEmpty(start));
    TSlotSet expected{};
    TAuswahlMenge three{};
    IncludeSetMember(3, three);
    ConvertSlotSet(copy, expected, three, 1);
    EXPECT_EQ(platform::fromQString(w.Kursgrid->item(0, 13)->text()), FormatSlotSet(copy, expected));

    // A double click in the class assignment puts the chosen class into the cell.
    answerSelection([](TKLR_ein& s) { s.ClickPosition(1, 2); });
    w.KlassengridDblClick(1, 2);
    ASSERT_NE(w.Klassengrid->item(1, 2), nullptr);
    EXPECT_EQ(w.Klassengrid->item(1, 2)->text(), QStringLiteral("Q12"));
}

TEST_F(CourseWindow, ComparisonFileFillsTheSubjectMemoOrIsRefused)
{
    TempDir dir;
    TKDKursForm w(open, kCourseModeG9);
    w.Faechermemo->setPlainText(QStringLiteral("Alt=M\n"));
    const auto choose = [&](const std::filesystem::path& file) {
        dialogs.answerModal("KursVergleichsdatei", [file](void* d) {
            static_cast<QFileDialog*>(d)->selectFile(QString::fromStdString(file.string()));
            return int(QDialog::Accepted);
        });
    };
    testing_support::writeFile(dir / "kaputt.ini", "[F\xE4" "cher]\r\nMa=M\r\n\x01\x02\x03\r\n");
    choose(dir / "kaputt.ini");
    dialogs.answer(platform::Button::Ok, "ist besch\xE4" "digt");
    w.vergleichsdateibtnClick();
    EXPECT_EQ(w.Faechermemo->toPlainText(), QStringLiteral("Alt=M\n"));

    testing_support::writeFile(dir / "vergleich.ini", "[F\xE4" "cher]\r\nMa=M\r\nm=\r\n");
    choose(dir / "vergleich.ini");
    w.vergleichsdateibtnClick();
    EXPECT_EQ(w.Faechermemo->toPlainText(), QStringLiteral("Ma=M\nm=M\n"));
}

TEST_F(CourseWindow, EvaluationShowsStatisticsControlsAndBlocks)
{
    TKDKursForm w(open, kCourseModeG9);
    w.Blockliste->setPlainText(QStringLiteral("Bl\u00F6cke\n------\n1A      M1            X9\n"));
    dialogs.answer(platform::Button::Ok, "Folgende Kursbezeichner wurden nicht gefunden:\r\r  X9\r\rDie Blockdatei nennt sie, "
                                         "die Kursdatei nicht;");
    evaluate(w, "1|M1|GK12|x|Abc|M||14\n2|M2|GK12|x|Abc|M||9\n");
    ASSERT_EQ(w.Kursgrid->rowCount(), 2);
    EXPECT_TRUE(w.Statistik->toPlainText().startsWith(QStringLiteral("Kursanzahl: 2\nWochenstd.: 6\n")));
    std::vector<std::string> controls;
    for (int i = 0; i < w.Kontrollen->count(); ++i)
        controls.push_back(platform::fromQString(w.Kontrollen->item(i)->text()));
    EXPECT_EQ(controls, (std::vector<std::string>{"Bl\xF6" "cke der Blockdatei: 1", "  1A", "Nicht gefundene Kursbezeichner:", "  X9"}));

    dialogs.answer(platform::Button::Yes, "Dennoch fortfahren?");
    w.bloeckebtnClick();
    ASSERT_EQ(w.Blockgrid->rowCount(), 1);
    EXPECT_EQ(w.Blockgrid->item(0, 0)->text(), QStringLiteral("1A"));
    EXPECT_EQ(w.Blockgrid->item(0, 1)->text(), QStringLiteral("M1"));
}

TEST_F(CourseWindow, TheBlockButtonAndTheGroupListSayWhatTheyDo)
{
    TKDKursForm w(open, kCourseModeG9);
    EXPECT_EQ(w.bloeckebtn->text(), QString::fromUtf8("Bl\u00F6cke in Kopplungen umwandeln"));
    EXPECT_EQ(w.Gruppenliste->toolTip(), QString::fromUtf8("KD-Bl\u00F6cke in Kopplungen umwandeln"));
}

TEST_F(CourseWindow, TablePrintsIntoAPdf)
{
    TempDir dir;
    TKDKursForm w(open, kCourseModeG8);
    evaluate(w, "1|1M1|K11|x|Abc|M||14\n");
    const auto pdf = dir / "kurse.pdf";
    ProgramPrinter().setOutputFormat(QPrinter::PdfFormat);
    ProgramPrinter().setOutputFileName(QString::fromStdString(pdf.string()));
    w.tabelleDrucken->click();
    ProgramPrinter().setOutputFileName(QString());
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_GT(std::filesystem::file_size(pdf), 0u);
}

} // namespace
