// The print-menu editor offscreen: renaming, inserting, appending and deleting entries, a layout
// file chosen in the file dialog, the selection-type list, and what saving and cancelling leave
// in the section "Druckmenu".
#include "plandata/ini_file.h"
#include "platform/qt_text.h"
#include "printing/print_menu.h"
#include "printing/qt_print_menu_editor.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>

using namespace korva;
using platform::Button;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// Drives the real editor window Tdmenu over an ini file in a temporary folder and compares the
// grid with the lines the section holds afterwards. The fixture starts each test with its own
// layout files and two entries. The tests change the grid through cell texts, actions, slots or
// key and mouse events, and saving turns the rows back into lines of the form caption=file~letter.
// Message boxes and modal dialogs take their answers from the queue in dialogs, so an answer has
// to be queued before the step that opens the box.
class PrintMenuEditorWindow : public ::testing::Test {
protected:
    PrintMenuEditorWindow()
    {
        testing_support::writeFile(dir / "Kplan.ft", "x");
        testing_support::writeFile(dir / "Lplan.ft", "x");
        fs::create_directories(dir / "eigene");
        testing_support::writeFile(dir / "eigene" / "Liste.ft", "x");
        ini = tnewinifile::CreateEmpty(dir / "korva0.ini");
        // kStart and ini are declared further down, but members are initialised before the
        // constructor's body runs, so both can be used here.
        ini->ReplaceSection(kPrintMenuSection, kStart);
    }
    // Reads the lines from the ini object and not from the grid, so a test sees what the editor
    // has written and not what it merely shows.
    std::vector<std::string> section() const
    {
        std::vector<std::string> lines;
        ini->ReadSectionValues(kPrintMenuSection, lines);
        return lines;
    }
    static std::string cell(const Tdmenu& w, int row, int column)
    {
        const QTableWidgetItem* item = w.dmenugrid->item(row, column);
        return item ? platform::fromQString(item->text()) : std::string("<none>");
    }
    // Setting the item's text makes the table report a changed item, as a finished edit does, so
    // the editor's checks run inside this call. The cell must already have an item.
    static void type(Tdmenu& w, int row, int column, const std::string& text)
    {
        w.dmenugrid->item(row, column)->setText(platform::toQString(text));
    }
    // Looks the action up by its object name. An unknown name gives null and the callers trigger
    // the result directly, so the odd spellings must match the window's names exactly.
    static QAction* action(Tdmenu& w, const char* name) { return w.findChild<QAction*>(QString::fromLatin1(name)); }
    static std::vector<std::string> listNames(const Tdmenu& w)
    {
        std::vector<std::string> names;
        for (int i = 0; i < w.sortlistbox->count(); ++i)
            names.push_back(platform::fromQString(w.sortlistbox->item(i)->text()));
        return names;
    }

    // The first entry carries the letter k, shown as "Klasse". The second has no letter: the grid
    // shows "(-----)" for it and a save writes it as "~-".
    const std::vector<std::string> kStart{"Klassenpl\xE4ne=Kplan.ft~k", "Lehrerpl\xE4ne=Lplan.ft"};
    // Declared before ini, so it is destroyed after it and the folder outlives the ini object.
    TempDir dir;
    std::unique_ptr<tnewinifile> ini;
    ScriptedDialogs dialogs;
};

bool has(const std::vector<std::string>& list, const std::string& s)
{
    return std::find(list.begin(), list.end(), s) != list.end();
}

TEST_F(PrintMenuEditorWindow, GridShowsTheEntriesAndOnlyCaptionAndFileAreEditable)
{
    Tdmenu w(nullptr, *ini, 0, dir.path());
    ASSERT_EQ(w.dmenugrid->rowCount(), 2);
    EXPECT_EQ(cell(w, 0, 0), "1");
    EXPECT_EQ(cell(w, 0, 1), "Klassenpl\xE4ne");
    EXPECT_EQ(cell(w, 0, 2), "Kplan.ft");
    EXPECT_EQ(cell(w, 0, 3), "Klasse");
    EXPECT_EQ(cell(w, 1, 3), "(-----)");
    // Column 0 is the running number and column 3 gets its value from the selection-type list, so
    // neither may open for typing.
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(bool(w.dmenugrid->item(0, column)->flags() & Qt::ItemIsEditable), column == 1 || column == 2)
            << column;
    // The literal is split because a hex escape takes in every hex digit that follows: without the
    // break, the b of "bernehmen" and the e of "en" would become part of the character code.
    EXPECT_EQ(platform::fromQString(w.Button1->text()), "\xC4nderungen \xFC" "bernehmen und schlie\xDF" "en");
}

// Renaming: a caption another entry has, in any letter case, is refused and springs back.
TEST_F(PrintMenuEditorWindow, RenameRefusesACaptionThatExistsInAnyCase)
{
    // An empty warning marks a caption that is accepted. The second case also changes \xE4 to
    // \xC4, so the comparison has to fold umlauts and not just the ASCII letters.
    struct Case {
        const char* typed;
        const char* warning;
        const char* shown;
    } cases[] = {
        {"Lehrerpl\xE4ne", kCaptionExists, "Klassenpl\xE4ne"},
        {"LEHRERPL\xC4NE", kCaptionExists, "Klassenpl\xE4ne"},
        {"Klassen", "", "Klassen"},
    };
    for (const Case& c : cases) {
        Tdmenu w(nullptr, *ini, 0, dir.path());
        if (*c.warning)
            dialogs.answer(Button::Ok, c.warning);
        // The message box opens inside this call, which is why its answer is queued just before.
        type(w, 0, 1, c.typed);
        EXPECT_EQ(cell(w, 0, 1), c.shown) << c.typed;
        // An answer still pending would mean that the expected warning never came.
        EXPECT_EQ(dialogs.pending(), 0u) << c.typed;
        w.Button1->click();
        // Saving after a refusal writes the old caption. The accepted case gives
        // "Klassen=Kplan.ft~k", so file and letter stay with the renamed entry.
        EXPECT_EQ(section().front(), std::string(c.shown) + "=Kplan.ft~k") << c.typed;
        // The save has changed the section, and the next round's window reads its entries from
        // there.
        ini->ReplaceSection(kPrintMenuSection, kStart);
    }
}

TEST_F(PrintMenuEditorWindow, InsertAppendAndDeleteChangeTheSavedSection)
{
    Tdmenu w(nullptr, *ini, 0, dir.path());
    // Inserting works at the current row: the new entry takes row 1, "Lehrerpl\xE4ne" moves to row
    // 2 and gets the number 3, and the current cell goes to the new caption.
    w.dmenugrid->setCurrentCell(1, 2);
    action(w, "Einfgen1")->trigger();
    EXPECT_EQ(w.dmenugrid->rowCount(), 3);
    EXPECT_EQ(w.dmenugrid->currentRow(), 1);
    EXPECT_EQ(w.dmenugrid->currentColumn(), 1);
    EXPECT_EQ(cell(w, 1, 1), "Neuer Men\xFCpunkt");
    EXPECT_EQ(cell(w, 2, 0), "3") << "the numbers follow";
    action(w, "Anhngen1")->trigger();
    EXPECT_EQ(w.dmenugrid->currentRow(), 3);
    EXPECT_EQ(cell(w, 3, 1), "Neuer Men\xFCpunkt 2") << "a second new entry must not merge with the first";
    w.dmenugrid->setCurrentCell(0, 1);
    // Deletes the row of the current cell, here "Klassenpl\xE4ne" in row 0. The inserted entry,
    // "Lehrerpl\xE4ne" and the appended one remain, in that order.
    action(w, "Lschen1")->trigger();
    w.nderungenbernehmen1Click();
    EXPECT_TRUE(w.saved());
    // New entries that were not edited are saved with the pattern "*.ft" as their file and "-" as
    // their type.
    EXPECT_EQ(section(), (std::vector<std::string>{"Neuer Men\xFCpunkt=*.ft~-", "Lehrerpl\xE4ne=Lplan.ft~-",
                                                   "Neuer Men\xFCpunkt 2=*.ft~-"}));
}

// The file dialog's choice: a bare name in the program folder, the path below it otherwise; a
// typed name of a missing file is kept with a warning.
TEST_F(PrintMenuEditorWindow, LayoutFileFromTheDialogOrTyped)
{
    Tdmenu w(nullptr, *ini, 0, dir.path());
    // Queues the answer for the next file dialog. The inner lambda copies the path because it runs
    // only when the double click opens the dialog, after the temporary passed to choose is gone.
    const auto choose = [&](const fs::path& file) {
        dialogs.answerModal(kPrintMenuEditorFileDialogName, [file](void* d) {
            auto& dialog = *static_cast<QFileDialog*>(d);
            EXPECT_EQ(dialog.nameFilters(), QStringList{QStringLiteral("Druckformate (*.ft)")});
            dialog.selectFile(QString::fromStdString(file.string()));
            return int(QDialog::Accepted);
        });
    };
    choose(dir / "Lplan.ft");
    w.dmenugridDblClick(0, 2);
    EXPECT_EQ(cell(w, 0, 2), "Lplan.ft");
    choose(dir / "eigene" / "Liste.ft");
    w.dmenugridDblClick(1, 2);
    EXPECT_EQ(cell(w, 1, 2), "eigene/Liste.ft");
    // A rejected dialog must leave the name chosen before, so the cell is compared with the same
    // text again.
    dialogs.answerModal(kPrintMenuEditorFileDialogName, [](void*) { return int(QDialog::Rejected); });
    w.dmenugridDblClick(1, 2);
    EXPECT_EQ(cell(w, 1, 2), "eigene/Liste.ft");

    // The append adds row 2, the row typed into next. Its caption and type keep their defaults,
    // which the last saved line shows.
    w.Anhngen1Click();
    dialogs.answer(Button::Ok, kLayoutFileMissing);
    type(w, 2, 2, "fehlt.ft");
    EXPECT_EQ(cell(w, 2, 2), "fehlt.ft");
    w.Button1->click();
    EXPECT_EQ(section(), (std::vector<std::string>{"Klassenpl\xE4ne=Lplan.ft~k", "Lehrerpl\xE4ne=eigene/Liste.ft~-",
                                                   "Neuer Men\xFCpunkt=fehlt.ft~-"}));
}

// Each program offers its own selection types; Enter takes the chosen one, Escape none.
TEST_F(PrintMenuEditorWindow, SelectionTypeListOffersTheProgramsTypes)
{
    {
        // Mode 1 is checked in a block of its own, so this window is gone before the one for mode
        // 0 is built.
        Tdmenu w(nullptr, *ini, 1, dir.path());
        const std::vector<std::string> names = listNames(w);
        EXPECT_TRUE(has(names, "Abw. Klasse"));
        EXPECT_TRUE(has(names, "Vertretungstag"));
        EXPECT_FALSE(has(names, "Fach"));
    }
    Tdmenu w(nullptr, *ini, 0, dir.path());
    const std::vector<std::string> names = listNames(w);
    EXPECT_EQ(names.front(), "(-----)");
    EXPECT_TRUE(has(names, "Fach"));
    EXPECT_FALSE(has(names, "Abw. Klasse"));

    // A child widget counts as visible only while its window is shown; without this the isVisible
    // checks on the list could not succeed.
    w.show();
    // Opening the list selects the entry's present type, here "(-----)" because the starting line
    // has no letter.
    w.dmenugridDblClick(1, 3);
    EXPECT_TRUE(w.sortlistbox->isVisible());
    EXPECT_EQ(platform::fromQString(w.sortlistbox->currentItem()->text()), "(-----)");
    // The found item is used again after the list has been closed and reopened, so the list has to
    // keep its items in between.
    const auto fach = w.sortlistbox->findItems(QStringLiteral("Fach"), Qt::MatchExactly);
    ASSERT_FALSE(fach.isEmpty());
    w.sortlistbox->setCurrentItem(fach.first());
    // The key goes straight to the list, so the result does not depend on which widget has the
    // focus.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w.sortlistbox, &escape);
    EXPECT_FALSE(w.sortlistbox->isVisible());
    EXPECT_EQ(cell(w, 1, 3), "(-----)");

    w.dmenugridDblClick(1, 3);
    w.sortlistbox->setCurrentItem(fach.first());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w.sortlistbox, &enter);
    EXPECT_FALSE(w.sortlistbox->isVisible());
    EXPECT_EQ(cell(w, 1, 3), "Fach");
    w.nderungenbernehmen1Click();
    // The chosen name is saved as its letter: "Fach" becomes "~f".
    EXPECT_EQ(section().back(), "Lehrerpl\xE4ne=Lplan.ft~f");
}

// Cancelling, by button or menu, leaves the section as it was; the placement is kept either way.
TEST_F(PrintMenuEditorWindow, CancelLeavesTheSectionUnchanged)
{
    for (const char* how : {"Button2", "Abbrechen1"}) {
        // EditPrintMenu creates the window itself, so the test reaches it only through this
        // lambda, which gets it as an untyped pointer and stands in for the user.
        dialogs.answerModal(kPrintMenuEditorFormName, [how](void* d) {
            auto& w = *static_cast<Tdmenu*>(d);
            w.dmenugrid->item(0, 1)->setText(QStringLiteral("Anders"));
            // Together with the new caption this makes two unsaved changes, and neither may show
            // up in the section.
            w.Lschen1Click();
            // "Button2" is a push button and "Abbrechen1" a menu action. The search for a button
            // returns null for the action's name, which leads to the other branch.
            if (auto* button = w.findChild<QPushButton*>(QString::fromLatin1(how)))
                button->click();
            else
                w.findChild<QAction*>(QString::fromLatin1(how))->trigger();
            return w.result();
        });
        EXPECT_FALSE(EditPrintMenu(nullptr, *ini, 0, dir.path())) << how;
        EXPECT_EQ(section(), (std::vector<std::string>{"Klassenpl\xE4ne=Kplan.ft~k", "Lehrerpl\xE4ne=Lplan.ft"})) << how;
        // The placement goes into a section of its own, so writing it does not touch the entries
        // compared above.
        EXPECT_NE(ini->ReadString(kPrintMenuEditorPlacementSection, "Width", ""), "") << how;
    }
    EXPECT_FALSE(EditPrintMenu(nullptr, *ini, 2, dir.path())) << "no program has mode 2";
}

// An empty section: the editor shows the entries the program's print menu shows, and saving
// after an append keeps them before the new one.
TEST_F(PrintMenuEditorWindow, AnEmptySectionShowsTheStandardEntriesAndKeepsThemAfterAnAppend)
{
    // The standard entries for each mode, written as saved lines, so one list serves both for the
    // comparison with Lines() and for the section after saving.
    const struct {
        int mode;
        std::vector<std::string> standard;
    } cases[] = {
        {1, {"Nach Stunden sortiert=vert_st.ft~-", "Nach Klassen sortiert=vert_kl.ft~-",
             "Nach Lehrkr\xE4" "ften sortiert=vert_le.ft~-"}},
        {0, {"Klassenpl\xE4ne=Kplan.ft~k", "Lehrerpl\xE4ne=Lplan.ft~l", "Raumpl\xE4ne=Rplan.ft~r",
             "Oberstufenpl\xE4ne=Koplan.ft~u", "Lehrersammelplan=lsammel.ft~l", "Klassensammelplan=ksammel.ft~k",
             "Raumsammelplan=rsammel.ft~r", "Aufsichten=aufsicht.ft~-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // The round before has saved its entries, and the standard ones appear only while the
        // section is empty.
        ini->EraseSection(kPrintMenuSection);
        Tdmenu w(nullptr, *ini, c.mode, dir.path());
        ASSERT_EQ(w.dmenugrid->rowCount(), static_cast<int>(c.standard.size()));
        EXPECT_EQ(w.logic().Lines(), c.standard);
        EXPECT_TRUE(section().empty()) << "nothing is written before saving";
        action(w, "Anhngen1")->trigger();
        // The append adds the last row: after the three standard entries of mode 1 this is row 3.
        const int row = w.dmenugrid->rowCount() - 1;
        type(w, row, 1, "Lehrerwochenplan");
        dialogs.answer(Button::Ok, kLayoutFileMissing);
        // A path that leads out of the program folder is kept as typed, with the missing-file
        // message as its only consequence.
        type(w, row, 2, "../../layouts/Lehrerplan.ft");
        w.Button1->click();
        std::vector<std::string> expected = c.standard;
        expected.push_back("Lehrerwochenplan=../../layouts/Lehrerplan.ft~-");
        EXPECT_EQ(section(), expected);
    }
}

// "=" ends the caption in the settings file: a caption with one is refused with a message and
// the entry keeps its caption and file.
TEST_F(PrintMenuEditorWindow, ACaptionWithAnEqualsSignIsRefused)
{
    // Covers a sign inside the caption, a caption of nothing but the sign, and an empty caption,
    // which brings a message of its own.
    for (const char* typed : {"B=Kplan", "=", ""}) {
        SCOPED_TRACE(typed);
        Tdmenu w(nullptr, *ini, 0, dir.path());
        // The text is the part expected in the message. *typed is zero only for the empty caption,
        // which selects "leer".
        dialogs.answer(Button::Ok, *typed ? "\"=\"" : "leer");
        type(w, 0, 1, typed);
        EXPECT_EQ(dialogs.pending(), 0u);
        EXPECT_EQ(cell(w, 0, 1), "Klassenpl\xE4ne");
        w.Button1->click();
        EXPECT_EQ(section().front(), "Klassenpl\xE4ne=Kplan.ft~k");
        ini->ReplaceSection(kPrintMenuSection, kStart);
    }
}

// A caption cell takes typing without a double click first: the first one as the window opens,
// one clicked into, and the new entry's after an append.
TEST_F(PrintMenuEditorWindow, TheCaptionCellTakesTypingAtOnceAfterAClickOrAnAppend)
{
    Tdmenu w(nullptr, *ini, 0, dir.path());
    w.show();
    // The keys are sent to the widget that has the focus, so the window must be active and its
    // pending events handled before typing starts.
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
    // Looks for the focus widget anew for each character: the first key can open a cell editor
    // that takes the focus, and the remaining ones must go there. Without a focus widget the grid
    // gets the key.
    const auto typeKeys = [&w](const QString& text) {
        for (QChar ch : text) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w.dmenugrid;
            // The key code is Key_A for all characters; what is entered comes from the text in the
            // event.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(target, &press);
        }
        // Return ends the edit, and only then does the cell hold the text that the test compares.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w.dmenugrid;
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QApplication::processEvents();
    };
    // Typed without a click, so the first caption must already be the current cell. The result is
    // just "Klassen": typing replaces the old caption and does not extend it.
    typeKeys(QStringLiteral("Klassen"));
    EXPECT_EQ(cell(w, 0, 1), "Klassen");
    const QRect first = w.dmenugrid->visualItemRect(w.dmenugrid->item(1, 1));
    // A table takes its mouse events through its viewport, and visualItemRect gives viewport
    // coordinates, so both events are sent there.
    QMouseEvent press(QEvent::MouseButtonPress, first.center(), w.dmenugrid->viewport()->mapToGlobal(first.center()),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.dmenugrid->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, first.center(),
                        w.dmenugrid->viewport()->mapToGlobal(first.center()), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w.dmenugrid->viewport(), &release);
    typeKeys(QStringLiteral("Lehrer"));
    EXPECT_EQ(cell(w, 1, 1), "Lehrer");
    // No cell is clicked after the append, so the action itself must have made the new caption, in
    // row 2, the current cell.
    action(w, "Anhngen1")->trigger();
    typeKeys(QStringLiteral("Aufsicht"));
    EXPECT_EQ(cell(w, 2, 1), "Aufsicht");
}

} // namespace
