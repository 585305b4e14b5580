// The main window's print menus: their entries from the settings, and an entry run to the
// printer (a PDF file), to a text or HTML file and to the preview, with the questions it asks.
#include "plannerui/qt_korva_main.h"
#include "plannerui/qt_print_commands.h"
#include "plandata/ini_file.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_selection_grid.h"
#include "platform/files.h"
#include "platform/qt_text.h"
#include "printing/layout_file.h"
#include "printing/page_metrics.h"
#include "printing/print_menu.h"
#include "printing/qt_print_menu_editor.h"
#include "printing/qt_print_preview.h"
#include "printing/qt_free_text_prompt.h"
#include "printing/qt_print.h"
#include "printing/print_layout.h"
#include "printing/printing_services.h"
#include "printing/selection_types.h"
#include "printing/text_expansion.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using namespace korva;
using platform::Button;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// Each test here runs in a temporary program folder holding a sample plan and layout, builds the
// main window with start() and triggers menu items by path and caption. Modal windows are answered
// by handlers queued in dialogs, so an answer has to be queued before the command that opens its
// window; dialogs.modals() then shows which windows came, and in what order. Results are read back
// from written files, the settings or the visible preview. Page metrics, layout name and current
// directory outlive a test, so the fixture saves and restores them.
const fs::path kPrintMenuExamples = fs::path(testing_support::fixturesDir()) / ".." / ".." / "examples";

// Lets pdftotext write to standard output ("-") and collects it through a pipe; the quotes keep a
// path with blanks in one argument. If the pipe can't be opened the result is empty, so a check
// that some text is absent needs a partner that finds text.
std::string PdfText(const fs::path& pdf)
{
    const std::string command = "pdftotext -layout -enc UTF-8 '" + pdf.string() + "' -";
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        std::size_t n;
        // Only the n bytes just read are appended, since the buffer has no terminating zero and
        // the last block is usually short: 5000 bytes arrive as 4096 and then 904.
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            text.append(buffer.data(), n);
        ::pclose(pipe);
    }
    return text;
}

// Binary mode keeps "\r\n" as written, which the search for "/>\r\n<tr>" relies on. A file that
// doesn't exist gives an empty string, not an error.
std::string ReadText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Captions come in menu order with their "&" accelerators still in them, as the expected lists and
// run() spell them.
std::vector<std::string> Captions(const QMenu& menu)
{
    std::vector<std::string> list;
    for (const QAction* a : menu.actions())
        list.push_back(platform::fromQString(a->text()));
    return list;
}

class PrintMenuTest : public ::testing::Test {
protected:
    // The current directory is saved before anything else can change it. The class layout is
    // copied as Kplan.ft, the name the tests' settings entries refer to.
    void SetUp() override
    {
        m_folder = fs::current_path();
        platform::setProgramFolderForTests(dir.path());
        fs::copy_file(kPrintMenuExamples / "Klassenplan.ft", dir / "Kplan.ft");
        fs::copy_file(kPrintMenuExamples / "Lindenpark.BAL", dir / "Lindenpark.BAL");
        m_savedMetrics = printingServices().PageMetrics;
        m_savedLayoutName = printingServices().CurrentLayoutFileName;
    }
    void TearDown() override
    {
        // The window goes first, while its program folder is still set and the scripted dialogs
        // still exist. The temporary folder itself is removed later, with the fixture's members,
        // when the process is back in its old directory.
        form.reset();
        platform::setProgramFolderForTests({});
        fs::current_path(m_folder);
        printingServices().PageMetrics = m_savedMetrics;
        printingServices().CurrentLayoutFileName = m_savedLayoutName;
    }
    // Replaces the whole settings file; the temporary stream closes at the end of the statement,
    // so the text is on disk on return. Call it before start(), which builds the menus from these
    // entries.
    void writeSettings(const std::string& section)
    {
        std::ofstream(dir / "korva0.ini", std::ios::binary) << section;
    }
    // Calls the start timer's handler directly, so the start-up work is done on return without
    // waiting for an event loop.
    TForm1& start()
    {
        form = std::make_unique<TForm1>((dir / "Lindenpark.BAL").string());
        form->starttimerTimer();
        return *form;
    }
    // The path is UTF-8, with captions joined by slashes. It must name an existing command that
    // has a submenu, because both pointers are dereferenced unchecked.
    QMenu& menu(const char* path) { return *form->command(QString::fromUtf8(path))->menu(); }
    // Runs the item of a print menu by its caption.
    void run(const char* path, const std::string& caption)
    {
        for (QAction* a : menu(path).actions())
            if (platform::fromQString(a->text()) == caption) {
                // Returning straight after the trigger means the list of actions isn't walked
                // further once the command has run and possibly changed the menu.
                a->trigger();
                return;
            }
        // This failure doesn't stop the test, so a wrong caption also shows up in the expectations
        // that follow.
        ADD_FAILURE() << "no item " << caption << " in " << path;
    }
    // The selection window chooses one class by its name.
    static std::function<int(void*)> chooseClass(const tdaten2& plan, const char* name)
    {
        // The entry is looked up now and only its number is captured, so the handler keeps no
        // reference to the plan.
        const int wanted = FindSelectionEntry(plan, 'k', name);
        return [wanted](void* w) {
            auto& window = *static_cast<TKLR_ein*>(w);
            // Clicked first so that classes marked when the window opens don't join the choice.
            window.findChild<QPushButton*>(QStringLiteral("KeineBtn"))->click();
            TAuswahl& grid = *window.FirstGrid();
            for (int p = 1; p <= grid.MemberCount(); ++p)
                if (grid.Member(p) == wanted)
                    window.DragPositions(p, p);
            window.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
            return window.result();
        };
    }
    // The handler answers for the dialog without running it: it sets the file name and reports
    // acceptance. The path is captured by value because callers pass a temporary that is gone when
    // the dialog opens.
    static std::function<int(void*)> saveAs(const fs::path& file)
    {
        return [file](void* w) {
            auto& dialog = *static_cast<QFileDialog*>(w);
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Drucken in Datei"));
            dialog.selectFile(QString::fromStdString(file.string()));
            return static_cast<int>(QDialog::Accepted);
        };
    }

    // Declared first and therefore destroyed last, after the window and the dialogs that may still
    // use files in it.
    TempDir dir;
    std::unique_ptr<TForm1> form;
    ScriptedDialogs dialogs;
    fs::path m_folder;
    PageMetricsRecord m_savedMetrics;
    std::string m_savedLayoutName;
};

TEST_F(PrintMenuTest, MenusHoldTheDefaultEntriesAndMoreLayouts)
{
    start();
    // No settings file is written in this test, so these are the built-in entries. The strings
    // hold "ä" as the single byte E4, the form in which Captions() returns it.
    const std::vector<std::string> expected = {
        "Klassenpl\xE4ne", "Lehrerpl\xE4ne", "Raumpl\xE4ne", "Oberstufenpl\xE4ne", "Lehrersammelplan",
        "Klassensammelplan", "Raumsammelplan", "Aufsichten", "Weitere .."};
    for (const char* path : {"Datei/Drucken", "Datei/Druckvorschau", "Datei/Schnittstelle Text / Importe/Drucken in Datei"}) {
        EXPECT_TRUE(form->command(QString::fromUtf8(path))->isEnabled()) << path;
        EXPECT_EQ(Captions(menu(path)), expected) << path;
    }
    // The defaults reach the settings when the program saves them at its end.
    EXPECT_EQ(programState().MainIniFile->ReadString(kPrintMenuSection, "Aufsichten", ""), "");
    ASSERT_TRUE(form->FormClose());
    EXPECT_EQ(programState().MainIniFile->ReadString(kPrintMenuSection, "Aufsichten", ""), "aufsicht.ft~-");
}

TEST_F(PrintMenuTest, PrinterSetupAsksThePrinterAndReadsItsPageAgain)
{
    start();
    printingServices().PageMetrics.PaperWidth = 1234; // a page no printer reports
    dialogs.answerModal("PrinterSetupDialog1", [](void* w) {
        EXPECT_EQ(static_cast<QWidget*>(w)->windowTitle(), QStringLiteral("Drucker einrichten"));
        return static_cast<int>(QDialog::Rejected);
    });
    form->command(QStringLiteral("Datei/Drucker einrichten"))->trigger();
    EXPECT_EQ(dialogs.modals(), (std::vector<std::string>{"PrinterSetupDialog1"}));
    // The dialog was rejected, so this also shows that the page is read again after a cancelled
    // setup.
    EXPECT_NE(printingServices().PageMetrics.PaperWidth, 1234);
}

TEST_F(PrintMenuTest, UserEntriesStayAndTheMenuIsRebuilt)
{
    writeSettings("[Druckmenu]\r\n&Klassen=Kplan.ft~k\r\nAlle Klassen=Kplan.ft\r\n");
    start();
    EXPECT_EQ(Captions(menu("Datei/Drucken")), (std::vector<std::string>{"&Klassen", "Alle Klassen", "Weitere .."}));
    form->RebuildPrintMenus();
    // Two entries plus "Weitere ..". A rebuild that appended instead of replacing would give six.
    EXPECT_EQ(menu("Datei/Drucken").actions().size(), 3);
}

// The class plan of 5a to the printer (a PDF file): the entry's letter asks for the classes.
TEST_F(PrintMenuTest, EntryPrintsTheChosenClassToThePrinter)
{
    writeSettings("[Druckmenu]\r\n&Klassen=Kplan.ft~k\r\nAlle Klassen=Kplan.ft\r\n");
    start();
    // This printer doesn't belong to the fixture, so the output file name set here is cleared
    // again at the end of the test.
    QPrinter& printer = ProgramPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((dir / "5a.pdf").string()));
    dialogs.answerModal("TKLR_ein", chooseClass(form->plan(), "5a"));
    // Runs the real job window instead of just returning a result, because the PDF must be written
    // by the time the menu command returns.
    dialogs.answerModal(kPrintJobFormName, [](void* w) { return static_cast<Tprint*>(w)->exec(); });
    run("Datei/Drucken", "&Klassen");
    EXPECT_EQ(dialogs.modals(), (std::vector<std::string>{"TKLR_ein", kPrintJobFormName}));
    EXPECT_EQ(printingServices().CurrentLayoutFileName, "Kplan.ft");
    const std::string text = PdfText(dir / "5a.pdf");
    EXPECT_NE(text.find("5a"), std::string::npos) << text;
    // Means something only together with the check above, which proves that the PDF yielded text
    // at all.
    EXPECT_EQ(text.find("5b"), std::string::npos) << "only the chosen class";
    printer.setOutputFileName({});
}

TEST_F(PrintMenuTest, CancelledSelectionPrintsNothing)
{
    writeSettings("[Druckmenu]\r\nKlassen=Kplan.ft~k\r\nAlle Klassen=Kplan.ft\r\n");
    start();
    dialogs.answerModal("TKLR_ein", [](void*) { return static_cast<int>(QDialog::Rejected); });
    // A caption with its accelerator finds the key without it.
    PrintByFormat(form.get(), form->plan(), PrintMenuItems(*programState().MainIniFile, kPrintMenuPlanner), QStringLiteral("&Klassen"),
                  PrintMode::File);
    // Output to a file would ask for its name next; that no second window came shows the command
    // ended at the cancelled selection.
    EXPECT_EQ(dialogs.modals(), (std::vector<std::string>{"TKLR_ein"}));
}

// To a file: HTML for ".html", semicolon-separated text otherwise; no selection without a letter.
TEST_F(PrintMenuTest, EntryWritesTheLayoutIntoAnHtmlOrTextFile)
{
    writeSettings("[Druckmenu]\r\n&Klassen=Kplan.ft~k\r\nAlle Klassen=Kplan.ft\r\n");
    start();
    dialogs.answerModal("DruckinDateiDialog", saveAs(dir / "klassen.html"));
    run("Datei/Schnittstelle Text / Importe/Drucken in Datei", "Alle Klassen");
    const std::string html = ReadText(dir / "klassen.html");
    EXPECT_NE(html.find("<html"), std::string::npos);
    EXPECT_NE(html.find("charset"), std::string::npos);
    EXPECT_NE(html.find("5a"), std::string::npos);
    // The entry has no letter, so no class was chosen and the file holds classes of more than one
    // year.
    EXPECT_NE(html.find("6a"), std::string::npos);
    // Every file the page links lies beside it: the stylesheet is written with it.
    EXPECT_NE(html.find("href=\"korva.css\""), std::string::npos);
    EXPECT_NE(ReadText(dir / "korva.css").find("table"), std::string::npos);
    EXPECT_EQ(html.find("/>\r\n<tr>"), std::string::npos) << "no table closed before its rows";
    // A stylesheet of the school's own is kept.
    {
        // The inner block closes the stream, so the replaced stylesheet is on disk before the next
        // export looks at the folder.
        std::ofstream own(dir / "korva.css", std::ios::binary | std::ios::trunc);
        own << "body { color: navy; }";
    }
    dialogs.answerModal("DruckinDateiDialog", saveAs(dir / "klassen2.html"));
    run("Datei/Schnittstelle Text / Importe/Drucken in Datei", "Alle Klassen");
    EXPECT_EQ(ReadText(dir / "korva.css"), "body { color: navy; }");

    dialogs.answerModal("DruckinDateiDialog", saveAs(dir / "klassen.txt"));
    run("Datei/Schnittstelle Text / Importe/Drucken in Datei", "Alle Klassen");
    const std::string text = ReadText(dir / "klassen.txt");
    EXPECT_EQ(text.find("<html"), std::string::npos);
    EXPECT_NE(text.find("5a"), std::string::npos);
    // Three file dialogs and no selection window among them.
    EXPECT_EQ(dialogs.modals(), (std::vector<std::string>{"DruckinDateiDialog", "DruckinDateiDialog", "DruckinDateiDialog"}));
}

TEST_F(PrintMenuTest, MissingLayoutIsReportedAndNothingIsOutput)
{
    writeSettings("[Druckmenu]\r\nFehlt=fehlt.ft~k\r\nAlle Klassen=Kplan.ft\r\n");
    start();
    // The message names the file and the folder it was looked for in.
    dialogs.answer(Button::Cancel, "fehlt.ft").answer(Button::Ok, std::string(kLayoutNotFound) + ": fehlt.ft\rgesucht im Ordner ");
    run("Datei/Drucken", "Fehlt");
    // The entry carries the letter "k", yet the class selection never opened: the missing layout
    // stops the command before that question.
    EXPECT_TRUE(dialogs.modals().empty());
}

// The free text is asked before output and kept in the layout for the next time, braces as blanks.
TEST_F(PrintMenuTest, FreeTextIsAskedAndSavedIntoTheLayout)
{
    writeSettings("[Druckmenu]\r\nFrei=frei.ft\r\nAlle Klassen=Kplan.ft\r\n");
    start();
    tdruckformat2 layout;
    ASSERT_TRUE(LoadPrintLayout(form->plan(), layout, dir / "Kplan.ft"));
    int heading = 0;
    // Elements count from 1 to Count; the loop ends at the first text field, and 0 means none was
    // found.
    for (int i = 1; i <= layout.Count && heading == 0; ++i)
        if (layout.element(i)->Art == kArtTextfeld)
            heading = i;
    ASSERT_GT(heading, 0);
    // The part after "{yE" up to the closing brace is the text the prompt offers, here "Halbjahr".
    layout.element(heading)->Inhalt += " {yEHalbjahr}";
    ASSERT_TRUE(SavePrintLayout(form->plan(), layout, dir / "frei.ft"));

    dialogs.answerModal(kFreeTextFormName, [](void* w) {
        auto& prompt = *static_cast<Teingtext*>(w);
        EXPECT_EQ(prompt.Edit1->text(), QStringLiteral("Halbjahr"));
        prompt.Edit1->setText(QStringLiteral("2. {Halbjahr}"));
        prompt.BitBtn1->click();
        return prompt.result();
    });
    // Rejecting the file name shows that the entered text is saved even when no output follows.
    dialogs.answerModal("DruckinDateiDialog", [](void*) { return static_cast<int>(QDialog::Rejected); });
    run("Datei/Schnittstelle Text / Importe/Drucken in Datei", "Frei");
    tdruckformat2 saved;
    ASSERT_TRUE(LoadPrintLayout(form->plan(), saved, dir / "frei.ft"));
    std::string prompt;
    ASSERT_TRUE(GetFreeTextPrompt(saved, prompt));
    // Each brace of "2. {Halbjahr}" became one blank, which gives two blanks before the word and
    // one after it.
    EXPECT_EQ(prompt, "2.  Halbjahr ");

    // "Abbruch" ends the command before anything else is asked.
    dialogs.answerModal(kFreeTextFormName, [](void* w) {
        static_cast<Teingtext*>(w)->BitBtn2->click();
        return static_cast<Teingtext*>(w)->result();
    });
    run("Datei/Schnittstelle Text / Importe/Drucken in Datei", "Frei");
    // Prompt, file dialog, prompt: a fourth window would mean that the cancelled prompt had let
    // the command go on.
    EXPECT_EQ(dialogs.modals().size(), 3u);
}

TEST_F(PrintMenuTest, MoreLayoutsInThePreviewOpensItsBrowserAndElsewhereAsksForAFile)
{
    start();
    run("Datei/Druckvorschau", "Weitere ..");
    // Only a visible window counts, so a preview that was closed but not yet deleted isn't picked
    // up.
    Tdvor* preview = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<Tdvor*>(w); p && p->isVisible())
            preview = p;
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(preview->rendering());
    preview->close();
    QApplication::processEvents();

    dialogs.answerModal("dfopendialog", [](void*) { return static_cast<int>(QDialog::Rejected); });
    run("Datei/Drucken", "Weitere ..");
    EXPECT_EQ(dialogs.modals(), (std::vector<std::string>{"dfopendialog"}));
}

// The preview frees itself and the layout it was given, however the planner closes it.
TEST_F(PrintMenuTest, APreviewClosedByEscBeendenOrItsCloseButtonIsGone)
{
    writeSettings("[Druckmenu]\r\nAlle Klassen=Kplan.ft\r\n");
    start();
    const std::pair<const char*, std::function<void(Tdvor&)>> closings[] = {
        {"Esc", [](Tdvor& w) {
             // Sent to the widget with the focus, as a real key press would be; a widget that
             // ignores it passes it on to its parent.
             QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(w.focusWidget() ? w.focusWidget() : &w, &press);
         }},
        {"Beenden", [](Tdvor& w) {
             for (QAction* a : w.findChild<QMenuBar*>()->actions())
                 if (a->text() == QStringLiteral("&Beenden"))
                     a->trigger();
         }},
        {"close button", [](Tdvor& w) { w.close(); }},
    };
    for (const auto& [how, close] : closings) {
        SCOPED_TRACE(how);
        run("Datei/Druckvorschau", "Alle Klassen");
        // Becomes null when the window is deleted, so the deletion can be tested without touching
        // freed memory.
        QPointer<Tdvor> preview;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<Tdvor*>(w); p && p->isVisible())
                preview = p;
        ASSERT_FALSE(preview.isNull());
        preview->RenderPending();
        close(*preview);
        // A deletion requested with deleteLater() waits for the event loop, which this test
        // doesn't run; sending these events explicitly carries it out now.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(preview.isNull());
    }
}

TEST_F(PrintMenuTest, PreviewOfAnEntryRendersTheLayout)
{
    writeSettings("[Druckmenu]\r\n&Klassen=Kplan.ft~k\r\nAlle Klassen=Kplan.ft\r\n");
    start();
    run("Datei/Druckvorschau", "Alle Klassen");
    Tdvor* preview = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<Tdvor*>(w); p && p->isVisible())
            preview = p;
    ASSERT_NE(preview, nullptr);
    // Does the outstanding rendering at once, so the page image and the state of the next-page
    // action can be checked without waiting.
    preview->RenderPending();
    EXPECT_FALSE(preview->pageImage().isNull());
    EXPECT_TRUE(preview->nextAction()->isEnabled()); // one sheet per class
    preview->close();
    QApplication::processEvents();
}

} // namespace

namespace {

// An entry appended in the print-menu editor is in the three print menus once it closes;
// cancelling the editor leaves the menus as they were.
TEST_F(PrintMenuTest, EntryAddedInTheEditorAppearsInThePrintMenus)
{
    writeSettings("[Druckmenu]\r\n&Klassen=Kplan.ft~k\r\nAlle Klassen=Kplan.ft\r\n");
    start();
    dialogs.answerModal(kPrintMenuEditorFormName, [](void* w) {
        auto& editor = *static_cast<Tdmenu*>(w);
        editor.Anhngen1Click();
        // Rows count from 0, so row 2 is the one just appended after the two entries from the
        // settings. Column 1 takes the caption and column 2 the layout file.
        editor.dmenugrid->item(2, 1)->setText(QStringLiteral("Klassenliste"));
        editor.dmenugrid->item(2, 2)->setText(QStringLiteral("Kplan.ft"));
        editor.Button1->click();
        return editor.result();
    });
    form->command(QString::fromUtf8("Extras/Druckmen\u00FC bearbeiten"))->trigger();
    for (const char* path : {"Datei/Drucken", "Datei/Druckvorschau", "Datei/Schnittstelle Text / Importe/Drucken in Datei"})
        EXPECT_EQ(Captions(menu(path)), (std::vector<std::string>{"&Klassen", "Alle Klassen", "Klassenliste", "Weitere .."}))
            << path;
    // No letter was entered for the new item, and it is stored with a dash in that place.
    EXPECT_EQ(programState().MainIniFile->ReadString(kPrintMenuSection, "Klassenliste", ""), "Kplan.ft~-");

    dialogs.answerModal(kPrintMenuEditorFormName, [](void* w) {
        auto& editor = *static_cast<Tdmenu*>(w);
        editor.Anhngen1Click();
        editor.Button2->click();
        return editor.result();
    });
    form->command(QString::fromUtf8("Extras/Druckmen\u00FC bearbeiten"))->trigger();
    // Still three entries plus "Weitere ..": the row appended before cancelling was dropped.
    EXPECT_EQ(menu("Datei/Drucken").actions().size(), 4);
}

} // namespace
