/*
 * Drives the school-types page of the base data editor through its widgets and compares the
 * curriculum table, the type list and the dialogs with the plan data behind them. The fixture
 * builds a school, opens the editor on this page and keeps a pointer to the page. A test queues
 * its dialog answers first and then clicks, because a modal dialog opens and closes inside the
 * click. Afterwards it reads the cells and the plan, and where queued answers matter, a pending
 * count of zero proves that they were used up.
 */
#include "school_fixture.h"

#include "basedata/qt_base_data_editor.h"
#include "basedata/qt_school_types_page.h"

#include "planviews/qt_selection_window.h"
#include "planviews/qt_text_input_dialog.h"

#include "plandata/tdaten2.h"

#include "platform/files.h"
#include "platform/qt_text.h"
#include "printing/qt_print.h"

#include "support/temp_dir.h"

#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QPrinter>
#include <QTableWidget>

#include <cstdio>

#include <gtest/gtest.h>

using namespace korva;
using platform::Button;

namespace {

// The fixture owns the editor, and `page` is borrowed from it, so the pointer is valid just
// between SetUp and the reset in TearDown.
class SchoolTypesPageTest : public basedata_testing::SchoolTest {
protected:
    void SetUp() override
    {
        // The school has to be there before the editor is constructed, since the editor is handed
        // this plan.
        buildSchool();
        editor = std::make_unique<TGrundform>(plan(), kGrundStartPage, 0);
        editor->show();
        editor->showPage(EditorPage::SchoolTypes);
        // Runs the events queued by showing the window and switching the page, so that a test
        // starts from a settled page.
        QApplication::processEvents();
        page = editor->schoolTypesPage();
    }
    void TearDown() override { editor.reset(); }

    // The name must be the object name of an existing button, because the result of the search is
    // used without a check. The call returns after the command has finished, including any modal
    // dialog it opened.
    void click(const char* name) { page->findChild<QPushButton*>(QString::fromLatin1(name))->click(); }
    // Opens nothing itself: it queues the answer for the next file dialog of that name. The path
    // is captured by value because the handler runs later, inside the click.
    void chooseFile(const char* dialog, const std::filesystem::path& file)
    {
        dialogs.answerModal(dialog, [file](void* w) {
            static_cast<QFileDialog*>(w)->selectFile(QString::fromStdString(file.string()));
            return int(QDialog::Accepted);
        });
    }
    // The table cell of a subject (row) and grade (column), found by their headers.
    QTableWidgetItem* cell(const char* subject, const char* grade)
    {
        // Row 0 and column 0 hold the headings as ordinary table items, so both searches start at
        // 1 and -1 can stand for "not found".
        QTableWidget& t = *page->table();
        int row = -1, column = -1;
        for (int r = 1; r < t.rowCount(); ++r)
            if (t.item(r, 0)->text() == QString::fromLatin1(subject))
                row = r;
        for (int c = 1; c < t.columnCount(); ++c)
            if (t.item(0, c)->text() == QString::fromLatin1(grade))
                column = c;
        // A missing heading gives null, which a test can assert on before it reads the text of the
        // cell.
        return row > 0 && column > 0 ? t.item(row, column) : nullptr;
    }

    testing_support::TempDir dir;
    std::unique_ptr<TGrundform> editor;
    SchoolTypesPage* page = nullptr;
};

// Runs the command through the shell and collects its standard output. If the pipe can't be opened
// the result is empty, and the exit status is dropped, so a failed command shows up in the caller
// as missing text.
std::string commandOutput(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        // The count is passed on to append because a chunk can be shorter than 4096 bytes and has
        // no terminating zero.
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

} // namespace

TEST_F(SchoolTypesPageTest, TheTableIsPrintedAsShown)
{
    // The program's printer writes a PDF file here.
    const std::filesystem::path pdf = dir.path() / "tafel.pdf";
    ProgramPrinter().setOutputFormat(QPrinter::PdfFormat);
    ProgramPrinter().setOutputFileName(QString::fromStdString(pdf.string()));
    click("Button10");
    // The printer is shared by the program, so the path into this test's temporary directory is
    // taken off it again.
    ProgramPrinter().setOutputFileName(QString());
    ASSERT_TRUE(std::filesystem::exists(pdf));
    // The quotes keep a path with spaces as one shell argument, and the final "-" sends the text
    // to standard output, where commandOutput reads it.
    const std::string text = commandOutput("pdftotext -layout '" + pdf.string() + "' -");
    for (const char* part : {"GYM", "M", "Sp", "5", "4"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

TEST_F(SchoolTypesPageTest, TheTableOfTheChosenTypeIsShownAndEditedInPlace)
{
    ASSERT_EQ(page->typeList()->count(), 1);
    // The number is padded to two places, hence the leading blank before 1.
    EXPECT_EQ(page->typeList()->item(0)->text(), QStringLiteral(" 1=GYM"));
    EXPECT_EQ(page->currentType(), 1u);
    ASSERT_NE(cell("M", "5"), nullptr);
    EXPECT_EQ(cell("M", "5")->text(), QStringLiteral("4"));
    EXPECT_EQ(cell("Sp", "5")->text(), QString());

    // Setting the text of an item raises the table's change signal, just as typing does. The blank
    // inside "1 2" is dropped, so 12 is stored and the cell is rewritten to match.
    cell("Sp", "6")->setText(QStringLiteral("1 2"));
    EXPECT_EQ(plan().schoolType(1)->Stunden[fSp][6], 12);
    EXPECT_EQ(cell("Sp", "6")->text(), QStringLiteral("12"));
    // The literal is split after \xF6 because the following "c" is a hex digit and would otherwise
    // be read as part of the escape.
    dialogs.answer(Button::Ok, "h\xF6" "chstens 255");
    // 300 exceeds the limit of 255 named in the message, so the plan keeps 12 and the cell returns
    // to it.
    cell("Sp", "6")->setText(QStringLiteral("300"));
    EXPECT_EQ(plan().schoolType(1)->Stunden[fSp][6], 12);
    EXPECT_EQ(cell("Sp", "6")->text(), QStringLiteral("12"));

    dialogs.answerModal("TEingabeform", [](void* w) {
        auto& form = *static_cast<TEingabeform*>(w);
        form.Edit1()->setText(QStringLiteral("real"));
        form.OkButton()->click();
        return form.result();
    });
    click("NeuerTyp_btn");
    ASSERT_EQ(page->typeList()->count(), 2);
    // The new type becomes the current one and starts with an empty table, so M in grade 5 is
    // blank here although GYM has 4 there.
    EXPECT_EQ(page->currentType(), 2u);
    EXPECT_EQ(cell("M", "5")->text(), QString());
}

// The three commands that ask for a school type ask the one question: a cancel leaves the
// page without a word, an empty or unknown answer is named, a name is taken in upper case.
TEST_F(SchoolTypesPageTest, TheCommandsThatAskForASchoolTypeAskTheOneQuestion)
{
    struct Case {
        const char* command;
        const char* answer; // nullptr: "Abbrechen"
        const char* message; // nullptr: none
        // The length of the type list after the case. The cases share one school, so this counts
        // what earlier cases have added too.
        int types;
    };
    // The order matters: "real" must still be unknown when Tafelspeichern2btn is asked for it, so
    // the case that creates this type comes last.
    const Case cases[] = {
        {"NeuerTyp_btn", nullptr, nullptr, 1},
        {"NeuerTyp_btn", "   ", "Der Schultypbezeichner darf nicht leer sein", 1},
        {"NeuerTyp_btn", "gym", "Der Schultyp GYM exitistiert bereits", 1},
        {"popup", nullptr, nullptr, 1},
        {"popup", " ", "Ung\xFCltige Eingabe f\xFCr den Schultyp", 1},
        {"Tafelspeichern2btn", nullptr, nullptr, 1},
        {"Tafelspeichern2btn", "", "Ung\xFCltiger Schultyp", 1},
        {"Tafelspeichern2btn", "real", "Ung\xFCltiger Schultyp", 1},
        {"Tafelspeichern2btn", "gym", nullptr, 1},
        {"NeuerTyp_btn", "real", nullptr, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " / " + (c.answer ? c.answer : "Abbrechen"));
        std::string prompt;
        dialogs.answerModal("TEingabeform", [&c, &prompt](void* w) {
            auto& form = *static_cast<TEingabeform*>(w);
            prompt = platform::fromQString(form.Label1()->text());
            // A cancelled case types "gym" as well, so the button alone decides. If NeuerTyp_btn
            // took the text despite the cancel, the message about an existing type would raise the
            // count.
            form.Edit1()->setText(QString::fromLatin1(c.answer ? c.answer : "gym"));
            (c.answer ? form.OkButton() : form.CancelButton())->click();
            return form.result();
        });
        if (c.message)
            dialogs.answer(Button::Ok, c.message);
        // The message list grows from case to case, so the check below works with the difference
        // from this count.
        const std::size_t shown = dialogs.messages().size();
        if (std::string(c.command) == "popup")
            page->prepareListPopup(0)->actions().value(0)->trigger();
        else
            click(c.command);
        EXPECT_EQ(prompt, "Geben Sie den gew\xFCnschten Schultyp ein:");
        EXPECT_EQ(dialogs.messages().size(), shown + (c.message ? 1u : 0u)) << dialogs.transcript();
        EXPECT_EQ(page->typeList()->count(), c.types);
        EXPECT_EQ(dialogs.pending(), 0u);
    }
    EXPECT_EQ(plan().schoolType(2)->Name.str(), "REAL");
}

TEST_F(SchoolTypesPageTest, ExportAndImportGoThroughTheCurriculumFile)
{
    const auto file = dir / "tafel.txt";
    chooseFile("DateiSpeichern", file);
    click("Button7");
    const auto text = platform::readWholeFile(file, 1 << 20);
    ASSERT_TRUE(text);
    // The first record is 12 characters long: 4 for "CT" with its quotes, 1 for the comma, 5 for
    // "GYM" with its quotes and 2 for the line end.
    EXPECT_EQ(text->substr(0, 12), "\"CT\",\"GYM\"\r\n");

    const auto other = dir / "plan.txt";
    // A file that starts with another record kind must be refused by a message and must leave the
    // number of types at 1.
    ASSERT_TRUE(platform::writeFileAtomically(other, "\"W\",\"Ein Plan\"\r\n"));
    chooseFile("DateiOeffnen", other);
    dialogs.answer(Button::Ok, "Die ausgew\xE4hlte Datei ist keine g\xFCltige Stundentafeldatei");
    click("Button6");
    EXPECT_EQ(plan().SchultypenZahl, 1);

    // Clears the value behind the page's back, so that the 4 found in the plan afterwards can only
    // have come from the file.
    plan().schoolType(1)->Stunden[fM][5] = 0;
    chooseFile("DateiOeffnen", file);
    dialogs.answer(Button::Yes, "Das Nachladen fortsetzen?");
    click("Button6");
    EXPECT_EQ(plan().schoolType(1)->Stunden[fM][5], 4);
    EXPECT_EQ(cell("M", "5")->text(), QStringLiteral("4"));
}

TEST_F(SchoolTypesPageTest, TheShownSubjectsAndGradesAreChosenAndStoredInTheSettings)
{
    const std::size_t subjects = page->shownSubjects().size();
    ASSERT_EQ(subjects, plan().FaecherZahl) << "all subjects by default";
    EXPECT_EQ(page->shownGrades(), (std::vector<std::size_t>{5, 6, 7, 8, 9, 10, 11, 12, 13}));

    // Only the subjects with an entry in GYM's table: M, D, E and Re.
    page->entriesOnlyBox()->setChecked(true);
    EXPECT_EQ(page->shownSubjects(), (std::vector<std::size_t>{fM, fD, fE, fRe}));
    // Four subjects and the heading row make five rows.
    EXPECT_EQ(page->table()->rowCount(), 5);
    EXPECT_NE(editor->settings().curriculumSubjects, "@") << "the choice goes to the settings";
    page->entriesOnlyBox()->setChecked(false);
    EXPECT_EQ(page->shownSubjects().size(), 4u) << "unticking keeps the subjects";

    // A cancelled choice changes nothing; choosing all shows every subject again.
    dialogs.answerModal("TKLR_ein", [](void*) { return int(QDialog::Rejected); });
    page->subjectsLabel()->click();
    EXPECT_EQ(page->shownSubjects().size(), 4u);
    dialogs.answerModal("TKLR_ein", [](void* w) {
        auto& selection = *static_cast<TKLR_ein*>(w);
        selection.AlleBtnClick();
        selection.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        return selection.result();
    });
    page->subjectsLabel()->click();
    EXPECT_EQ(page->shownSubjects().size(), subjects);

    // All grades: 1..15 are shown, never grade 0.
    dialogs.answerModal("TKLR_ein", [](void* w) {
        auto& selection = *static_cast<TKLR_ein*>(w);
        selection.AlleBtnClick();
        selection.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        return selection.result();
    });
    page->gradesLabel()->click();
    ASSERT_EQ(page->shownGrades().size(), 15u);
    EXPECT_EQ(page->shownGrades().front(), 1u);
    // Fifteen grades and the heading column make sixteen columns.
    EXPECT_EQ(page->table()->columnCount(), 16);
    EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(SchoolTypesPageTest, TheListPopupInsertsBeforeTheRowAndDeletesItsType)
{
    // Ties class 5a to GYM, type 1, so that the test can see whether the reference follows when
    // types are inserted or deleted.
    plan().schoolClass(k5a)->Schultyp = 1;
    // Queues the answer to the next name question. Capturing the bare pointer is enough because
    // the callers pass string literals, which outlive the handler.
    auto name = [this](const char* text) {
        dialogs.answerModal("TEingabeform", [text](void* w) {
            auto& form = *static_cast<TEingabeform*>(w);
            form.Edit1()->setText(QString::fromLatin1(text));
            form.OkButton()->click();
            return form.result();
        });
    };
    name("real");
    page->prepareListPopup(0)->actions().value(0)->trigger(); // "Schultyp einfügen" before GYM
    ASSERT_EQ(page->typeList()->count(), 2);
    // REAL takes number 1 and GYM moves up to 2, so the class reference has to change from 1 to 2
    // to mean the same type.
    EXPECT_EQ(page->typeList()->item(0)->text(), QStringLiteral(" 1=REAL"));
    EXPECT_EQ(page->currentType(), 1u);
    EXPECT_EQ(plan().schoolClass(k5a)->Schultyp, 2) << "the class follows its type";

    name("gym");
    dialogs.answer(Button::Ok, "Der Schultyp GYM existiert bereits");
    page->prepareListPopup(1)->actions().value(0)->trigger();
    EXPECT_EQ(page->typeList()->count(), 2);

    EXPECT_FALSE(page->prepareListPopup(-1)->actions().value(1)->isEnabled()) << "no row, nothing to delete";
    dialogs.answer(Button::No, "Die Stundentafel GYM wirklich l\xF6schen?");
    page->prepareListPopup(1)->actions().value(1)->trigger();
    EXPECT_EQ(page->typeList()->count(), 2);
    dialogs.answer(Button::Yes, "Die Stundentafel GYM wirklich l\xF6schen?");
    page->prepareListPopup(1)->actions().value(1)->trigger();
    ASSERT_EQ(page->typeList()->count(), 1);
    // The class pointed at the deleted type 2, so its reference falls back to 0, no type, instead
    // of naming a number that is gone.
    EXPECT_EQ(plan().schoolClass(k5a)->Schultyp, 0);
    EXPECT_EQ(page->currentType(), 1u);
    EXPECT_EQ(dialogs.pending(), 0u);
}
