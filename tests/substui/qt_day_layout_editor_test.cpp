// "Druckformatdetails" from the substitution planner's main window on the example data: the
// layout editor opens on the open day's timetable, and what it prints while open carries the
// day's own data.
#include "substui/qt_substitution_main_window.h"

#include "session_fixture.h"

#include "printing/day_data_source.h"
#include "printing/field_codes.h"
#include "printing/element_tree.h"
#include "printing/layout_fitting.h"
#include "printing/page_metrics.h"
#include "printing/page_renderer.h"
#include "printing/print_layout.h"
#include "printing/print_run.h"
#include "printing/printing_services.h"
#include "printing/qt_layout_editor.h"
#include "printing/qt_new_element_dialog.h"
#include "printing/qt_print_canvas.h"
#include "platform/qt_text.h"
#include "substdata/day_records.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include "planviews/qt_real_spin_edit.h"
#include <QTabWidget>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include <array>
#include <cstdio>
#include <cstdlib>

using namespace korva;
using namespace subst_ui_tests;
namespace fs = std::filesystem;

namespace {

// Runs pdftotext through a shell pipe and collects what it writes; the trailing "-" sends the text
// to standard output instead of a file beside the PDF. The quotes keep a path with spaces in one
// argument. A pipe that does not open gives an empty string.
std::string PdfText(const fs::path& pdf)
{
    const std::string command = "pdftotext -layout -enc UTF-8 '" + pdf.string() + "' -";
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        std::size_t n;
        // Appends by the returned count, not by the buffer size, because the last block is usually
        // short: 5000 bytes arrive as 4096 and then 904.
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            text.append(buffer.data(), n);
        ::pclose(pipe);
    }
    return text;
}

// Looks one level deep, at the entries directly under each top menu, so a command in a submenu is
// not found. The text has to match exactly. Gives null when nothing matches, which the test
// asserts against before using the result.
QAction* FindCommand(QMenuBar* bar, const QString& text)
{
    for (QAction* menu : bar->actions())
        if (menu->menu())
            for (QAction* action : menu->menu()->actions())
                if (action->text() == text)
                    return action;
    return nullptr;
}

// Prints the layout into a PDF on A4 landscape and gives its text; empty when nothing came out.
std::string PrintToPdf(tdaten2& plan, tdruckformat2& layout, const fs::path& file)
{
    // The sheet size comes from the shared page metrics, which the fixture has set.
    QtPdfOutput pdf(file, printingServices().PageMetrics, 300);
    EXPECT_TRUE(pdf.isOpen()) << pdf.error();
    PrintRun run{plan};
    ResetElementRunState(layout, 0);
    const SheetOutputResult result = OutputLayoutSheets(run, pdf.canvas(), layout, 5);
    // The PDF has to be finished before PdfText reads it, since pdftotext opens the file as a
    // separate process.
    EXPECT_TRUE(pdf.finish()) << pdf.error();
    EXPECT_TRUE(result.finished) << result.message;
    return PdfText(file);
}

// Gives the tests a copy of the example data and a fixed paper size that does not depend on an
// installed printer. The metrics count tenths of a millimetre: 2970 by 2100 is A4 landscape, and a
// margin of 50 on each side leaves 2970 - 2 * 50 = 2870 by 2100 - 2 * 50 = 2000.
class DayLayoutEditor : public ::testing::Test {
protected:
    DayLayoutEditor()
    {
        CopyExampleData(folder.path());
        saved = printingServices().PageMetrics;
        printingServices().PageMetrics.PaperWidth = 2970;
        printingServices().PageMetrics.PaperHeight = 2100;
        printingServices().PageMetrics.OffsetX = printingServices().PageMetrics.OffsetY = 50;
        printingServices().PageMetrics.PrintableWidth = 2870;
        printingServices().PageMetrics.PrintableHeight = 2000;
    }
    // The metrics belong to the shared printing services and outlive the fixture, so the old
    // values go back for the tests that follow.
    ~DayLayoutEditor() override { printingServices().PageMetrics = saved; }

    testing_support::TempDir folder;
    testing_support::TempDir out;
    // Handed to the environment by address, so it has to outlive the form that the test body
    // creates.
    LockTime clock{46000, 30000};
    testing_support::ScriptedDialogs dialogs;
    PageMetricsRecord saved;
};

} // namespace

TEST_F(DayLayoutEditor, OpensOnTheDayAndPrintsTheDaysDate)
{
    TDremola2Haupt form(folder.path(), EnvironmentFor(folder.path(), Date(2026, 12, 14), &clock, 1));
    form.RunStartStep();
    form.show();
    QApplication::processEvents();
    ASSERT_NE(form.session().openDay(), nullptr);
    tdaten2* plan = form.session().openDay()->Plan;
    ASSERT_NE(plan, nullptr);
    QAction* command = FindCommand(form.fullMenu(), QStringLiteral("Druckformatdetails"));
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->isEnabled());

    // The source before the command is the reference for two checks: it must differ while the
    // editor is open and be back once the editor has closed.
    DayDataSource* before = CurrentDayDataSource();
    tdruckformat2 edited;
    std::string printed;
    int opened = 0;
    // Registered before the command is triggered, because the callback runs inside trigger(). Its
    // results leave through the captured locals.
    dialogs.answerModal(kLayoutEditorFormName, [&](void* d) {
        ++opened;
        auto& editor = *static_cast<Tdedit*>(d);
        EXPECT_TRUE(editor.logic().dayData());
        EXPECT_NE(CurrentDayDataSource(), nullptr);
        EXPECT_NE(CurrentDayDataSource(), before);
        // A text with the day's date at the top of the page.
        editor.SelectElement(0);
        // The answer for the nested dialog has to be in place before NewElement opens it.
        dialogs.answerModal(kNewElementFormName, [](void* n) {
            auto& dialog = *static_cast<Tdfneu*>(n);
            EXPECT_TRUE(dialog.chooseKind("Textfeld"));
            dialog.BitBtn1Click();
            return dialog.result();
        });
        editor.NewElement(NewElementPlace::Daughter);
        // The new element is a daughter of element 0, so its own index is at least 1.
        const int text = editor.logic().current();
        EXPECT_GE(text, 1);
        editor.maxbreite->SetValue(15.0);
        editor.maxhoehe->SetValue(1.2);
        editor.hoehe->SetValue(1.2);
        editor.Eigenschaften1->setCurrentIndex(1);
        // Typed in the word form the editor shows.
        const QString words = platform::toQString(TranslateFieldCodes("Vertretungsplan vom {yZx}", true));
        editor.Edit1->setText(words);
        // QLineEdit sends textEdited for typing but not for setText, so the signal is sent by
        // hand.
        emit editor.Edit1->textEdited(words);
        editor.CommitPendingEdits();
        // The field shows words, yet the layout has to hold the field code again after the commit.
        EXPECT_EQ(editor.logic().layout().element(text)->Inhalt, "Vertretungsplan vom {yZx}");
        // Kept for the second printout, when the editor and its layout can no longer be reached.
        edited = editor.logic().layout();
        printed = PrintToPdf(*plan, editor.logic().layout(), out / "tag.pdf");
        return int(QDialog::Rejected);
    });
    command->trigger();
    // Without this count, a command that opened nothing would leave the checks in the callback
    // unrun.
    EXPECT_EQ(opened, 1);
    EXPECT_NE(printed.find("Vertretungsplan vom 14.12.2026"), std::string::npos) << printed;
    // Once the editor is closed the day is no longer the engine's: the same layout prints no date.
    EXPECT_EQ(CurrentDayDataSource(), before);
    const std::string after = PrintToPdf(*plan, edited, out / "danach.pdf");
    EXPECT_EQ(after.find("14.12.2026"), std::string::npos) << after;
    form.close();
}
