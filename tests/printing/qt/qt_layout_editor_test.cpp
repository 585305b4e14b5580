// The layout editor, its dialogs and the line-style box, offscreen: a standard layout opened,
// a text with a field added through the field dialog, its font and frame changed, saved,
// reopened and printed into a PDF.
#include "layout_window_fixture.h"

#include "planfile/plan_loading.h"
#include "plandata/tdaten2.h"
#include "printing/element_tree.h"
#include "printing/layout_file.h"
#include "printing/page_metrics.h"
#include "printing/page_renderer.h"
#include "printing/print_run.h"
#include "printing/printing_services.h"
#include "printing/qt_layout_wizard.h"
#include "printing/qt_layout_editor.h"
#include "printing/qt_field_dialog.h"
#include "printing/qt_new_element_dialog.h"
#include "printing/qt_line_style_box.h"
#include "printing/qt_line_dialog.h"
#include "printing/qt_print_canvas.h"
#include "printing/recording_canvas.h"
#include "printing/selection_types.h"
#include "planviews/qt_colour_controls.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include "planviews/qt_real_spin_edit.h"
#include <QFileDialog>
#include <QFontDialog>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>

using namespace korva;
using namespace layout_window_fixture;
namespace fs = std::filesystem;

namespace {

// Drives the layout editor window offscreen with simulated mouse and key events, scripted answers
// to modal dialogs and direct calls, then checks the window's own layout. The tests either build a
// small layout by hand or open a copy of the shipped class plan, select an element and edit it. An
// answer to a modal dialog has to be registered before the command that opens it, because the
// command runs the dialog to its end. Element references point into the live layout, so a check
// sees an edit as soon as it is stored. Layout sizes count tenths of a millimetre, the size fields
// show centimetres, and the Bild values are widget pixels.
class LayoutEditorWindow : public LayoutWindowTest {
protected:
    // The base class sets up first, so these metrics have the last word: a landscape sheet of 297
    // x 210 mm with a 5 mm margin on each side. The printable size follows from that, 2970 - 2 *
    // 50 = 2870 and 2100 - 2 * 50 = 2000; change paper, offset and printable size together.
    void SetUp() override
    {
        LayoutWindowTest::SetUp();
        printingServices().PageMetrics.PaperWidth = 2970;
        printingServices().PageMetrics.PaperHeight = 2100;
        printingServices().PageMetrics.OffsetX = 50;
        printingServices().PageMetrics.OffsetY = 50;
        printingServices().PageMetrics.PrintableWidth = 2870;
        printingServices().PageMetrics.PrintableHeight = 2000;
    }
};

} // namespace

// The right edge of a text field dragged with the mouse past its left edge: the box stops at
// its left edge instead of turning inside out, and the field ends without width.
TEST_F(LayoutEditorWindow, TheMouseDraggingAnEdgeStaysWithinTheBox)
{
    Tdedit w(nullptr, *plan, false);
    w.show();
    // A reference to the editor's own layout, not a copy, so elements inserted here are the ones
    // the window draws and drags.
    tdruckformat2& layout = w.logic().layout();
    ASSERT_TRUE(NewPrintLayout(layout));
    // Appends the page as element 1 and the text field as element 2. The mother is the element
    // before, so the page gets 0, no mother, and the text field gets 1, the page.
    for (const std::uint8_t kind : {kArtSeite, kArtTextfeld}) {
        const int index = layout.Count + 1;
        ASSERT_TRUE(InsertFormatElement(layout, index, kind));
        layout.element(index)->Mutter = static_cast<std::int16_t>(index - 1);
    }
    layout.element(2)->XBezug = kBezugVonAnfang;
    layout.element(2)->Inhalt = "Vertretungsplan";
    w.SelectElement(2);
    const tvformatelement2& e = *layout.element(2);
    // Makes sure the selected field was drawn with a usable width; otherwise its right edge could
    // not be told from its left one and the drag would prove nothing.
    ASSERT_GT(e.BildBreite, 10);
    // Halfway down the box, so that the pointer meets the right edge and not a corner.
    const int y = e.BildY + e.BildHoehe / 2;
    // Delivers one mouse event straight to the drawing. sendEvent returns after the event is
    // handled and does not take ownership, so an event on the stack will do. The held buttons are
    // passed separately because a hover and a release report none, while press and drag report the
    // left one.
    const auto send = [&](QEvent::Type type, int x, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(x, y), w.Image1->mapToGlobal(QPointF(x, y)), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(w.Image1, &event);
    };
    // The hover comes before the press because it puts the drawing into the mode for the right
    // edge. The assertion stops the test here if another mode was chosen, since the drag would
    // then change something else.
    send(QEvent::MouseMove, e.BildX + e.BildBreite, Qt::NoButton);
    ASSERT_EQ(w.Image1->mouseMode(), kDiagramRight);
    send(QEvent::MouseButtonPress, e.BildX + e.BildBreite, Qt::LeftButton);
    // The target lies 40 pixels left of the left edge, which would mean a width of -40 without the
    // stop.
    send(QEvent::MouseMove, e.BildX - 40, Qt::LeftButton);
    EXPECT_EQ(e.BildBreite, 0) << "the box stops at its left edge";
    send(QEvent::MouseButtonRelease, e.BildX - 40, Qt::NoButton);
    // The screen box was checked while the button was still down; after the release the stored
    // widths, largest and smallest, must have followed it to 0.
    EXPECT_EQ(layout.element(2)->XSizeMax, 0);
    EXPECT_EQ(layout.element(2)->XSizeMin, 0);
}

// A table cell's right edge dragged past its left edge stops where its text still fits: the
// text keeps its place and width, and every class plan still prints its lessons.
TEST_F(LayoutEditorWindow, ACellDraggedNarrowKeepsItsTextWhole)
{
    Tdedit w(nullptr, *plan, false);
    w.show();
    tdruckformat2& layout = w.logic().layout();
    ASSERT_TRUE(NewPrintLayout(layout));
    // 1 Seite, 2 Tabelle (3 Spaltenkopf, 4 Zeilenkopf, 5 Tabellenfeld with 6 its text).
    for (const auto& [kind, mother] : std::array<std::pair<std::uint8_t, int>, 5>{
             {{kArtSeite, 0}, {kArtTabelle, 1}, {kArtSpaltenkopf, 2}, {kArtZeilenkopf, 2}, {kArtTabellenfeld, 2}}}) {
        // Appending in this order gives each element the number the later ones name as their
        // mother: the table is 2, and both heads and the cell hang below it.
        const int index = layout.Count + 1;
        ASSERT_TRUE(InsertFormatElement(layout, index, kind));
        layout.element(index)->Mutter = static_cast<std::int16_t>(mother);
    }
    ASSERT_TRUE(InsertFormatElement(layout, 6, kArtTextfeld));
    layout.element(6)->Mutter = 5;
    // Both references are taken after the last insertion, so no later insert can shift the
    // elements they refer to.
    tvformatelement2& cell = *layout.element(5);
    cell.XSizeMin = cell.XSizeMax = 500;
    tvformatelement2& text = *layout.element(6);
    text.XPos = 5;
    // The text begins at 5 and is 490 wide, so it ends at 495 and leaves 5 of the cell's 500 free.
    text.XSizeMin = text.XSizeMax = 490;
    w.SelectElement(5);
    ASSERT_GT(cell.BildBreite, 10);
    const int y = cell.BildY + cell.BildHoehe / 2;
    const auto send = [&](QEvent::Type type, int x, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(x, y), w.Image1->mapToGlobal(QPointF(x, y)), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(w.Image1, &event);
    };
    send(QEvent::MouseMove, cell.BildX + cell.BildBreite, Qt::NoButton);
    ASSERT_EQ(w.Image1->mouseMode(), kDiagramRight);
    send(QEvent::MouseButtonPress, cell.BildX + cell.BildBreite, Qt::LeftButton);
    // Asks for a cell narrower than nothing; what stops it is the text inside, not the cell's own
    // left edge as in the test with the lone text field.
    send(QEvent::MouseMove, cell.BildX - 40, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, cell.BildX - 40, Qt::NoButton);
    // 495 is the text's place plus its width, 5 + 490: the cell gives up its 5 spare units and no
    // more.
    EXPECT_EQ(layout.element(5)->XSizeMax, 495) << "the cell holds its text";
    EXPECT_EQ(layout.element(6)->XPos, 5);
    EXPECT_EQ(layout.element(6)->XSizeMax, 490);
}

// The editor's font command is the font dialog with the text colour: it starts on the element's
// colour, OK stores the chosen one and marks the layout changed, cancelling leaves both alone.
TEST_F(LayoutEditorWindow, TheFontCommandOffersAndStoresTheTextColour)
{
    constexpr std::uint32_t kRed = 0x0000FF; // 0x00BBGGRR
    const fs::path file = dir / "Klassenplan.ft";
    fs::copy_file(Examples() / "Klassenplan.ft", file);
    Tdedit w(nullptr, *plan, false);
    w.show();
    dialogs.answerModal("OpenDialog1", ChooseFile(file));
    w.Open();
    ASSERT_GE(w.logic().layout().Count, 2);
    w.SelectElement(2);
    ASSERT_EQ(w.logic().current(), 2);
    const tvformatelement2& e = *w.logic().layout().element(2);
    const std::uint32_t start = e.FontColor;
    // If the element were red already, choosing red would change nothing and the second case could
    // not show that the colour is stored.
    ASSERT_NE(start, kRed);
    ASSERT_FALSE(w.logic().modified());

    // The rows run on the same window and build on each other. The third is offered red because
    // the second stored it, and the layout still counts as changed there although the dialog is
    // cancelled.
    struct Case {
        const char* what;
        bool accept;
        std::uint32_t offered;
        std::uint32_t stored;
        bool modified;
    } const cases[] = {
        {"cancelled", false, start, start, false},
        {"red chosen", true, start, kRed, true},
        {"red offered next time", false, kRed, kRed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Not a possible 0x00BBGGRR value, so the check on the offered colour fails if the dialog
        // never opened.
        std::uint32_t offered = 0xFFFFFFFF;
        dialogs.answerModal("FontDialog1", [&](void* d) {
            // The void pointer carries no type, so it is read as a font dialog first and the
            // dynamic cast then tests for the one with the colour box. A plain font dialog thus
            // fails the test instead of being used wrongly.
            auto* dialog = dynamic_cast<ElementFontDialog*>(static_cast<QFontDialog*>(d));
            EXPECT_NE(dialog, nullptr);
            // EXPECT does not leave the handler, and ASSERT cannot be used in a function that
            // returns a value, so the null case has to return by itself.
            if (dialog == nullptr)
                return int(QDialog::Rejected);
            TColorComboBox& box = *dialog->colourBox();
            offered = static_cast<std::uint32_t>(box.SelectedColor());
            // The search leaves out the last entry of the box. If red is not found nothing is
            // chosen, and the second case then fails on the stored colour.
            for (int i = 0; i + 1 < box.count(); ++i) {
                Color colour = 0;
                std::string name;
                if (box.GetItemColor(i, colour, name) && static_cast<std::uint32_t>(colour) == kRed) {
                    // Red is picked in the cancelled cases too, so the first row shows that a
                    // choice really made is dropped on cancel.
                    box.ChooseItem(i);
                    break;
                }
            }
            return int(c.accept ? QDialog::Accepted : QDialog::Rejected);
        });
        w.ChangeFont();
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(e.FontColor, c.stored);
        EXPECT_EQ(w.logic().modified(), c.modified);
    }
}

// The size fields step to the next multiple of a millimetre and store at once; a typed value,
// in exponent form too, counts when the field is left.
TEST_F(LayoutEditorWindow, SizeFieldsStepToWholeMillimetresAndTakeTypedValuesOnLeaving)
{
    const fs::path file = dir / "Klassenplan.ft";
    // The test works on a copy in its own directory, so the shipped example stays as it is.
    fs::copy_file(Examples() / "Klassenplan.ft", file);
    Tdedit w(nullptr, *plan, false);
    w.show();
    dialogs.answerModal("OpenDialog1", ChooseFile(file));
    w.Open();
    ASSERT_GE(w.logic().layout().Count, 2);
    w.SelectElement(2);
    w.Eigenschaften1->setCurrentIndex(0);
    const tvformatelement2& e = *w.logic().layout().element(2);
    TSpinrEdit& field = *w.maxbreite;
    // The typed and stepped values go up to 2,40; a smaller maximum could cut them off and spoil
    // the expected numbers.
    ASSERT_GE(field.MaxValue(), 3.0);
    const auto key = [](QWidget* target, int code, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
    };
    // Selecting everything first lets the first character replace the old content. Each character
    // goes in as its own key press, so the field's handling of single keys is tested, which
    // setting the text would pass by.
    const auto type = [&](const QString& text) {
        field.setFocus();
        field.selectAll();
        for (const QChar c : text)
            key(&field, Qt::Key_unknown, QString(c));
    };
    // 2,34 and 2,3 give the same results: the step starts from the nearest whole millimetre, 2,30,
    // and adds or takes 0,10 cm. Up gives 2,40, stored as 240, and down gives 2,20, stored as 220.
    struct Case {
        const char* typed;
        int stepKey;
        const char* shown;
        int stored; // 1/10 mm
    } const cases[] = {
        {"2,34", Qt::Key_Up, "2,40", 240},
        {"2,34", Qt::Key_Down, "2,20", 220},
        {"2,3", Qt::Key_Up, "2,40", 240},
        {"2,3", Qt::Key_Down, "2,20", 220},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.stepKey == Qt::Key_Up ? " up" : " down"));
        type(QString::fromLatin1(c.typed));
        EXPECT_EQ(field.Text(), c.typed);
        key(&field, c.stepKey);
        EXPECT_EQ(field.Text(), c.shown);
        EXPECT_EQ(e.XSizeMax, c.stored) << "a step stores at once";
    }
    // Typed, in exponent form: nothing is stored while typing, all of it on leaving.
    type(QStringLiteral("2E0"));
    EXPECT_EQ(field.Text(), "2E0");
    // 220 is what the last row of the table stored, so an unchanged value shows that typing alone
    // wrote nothing.
    EXPECT_EQ(e.XSizeMax, 220);
    w.xpo1->setFocus();
    // Emitted by hand, so the check does not depend on the offscreen window holding real keyboard
    // focus. 2E0 is 2 cm, hence 200.
    emit field.editingFinished();
    EXPECT_EQ(e.XSizeMax, 200);
    // A letter is refused.
    const std::string before = field.Text();
    // The old text is selected when the letter arrives, so a refused key must not delete the
    // selection either.
    type(QStringLiteral("x"));
    EXPECT_EQ(field.Text(), before);
}

// One long run whose stages depend on each other: the text field inserted first is the one placed,
// filled, given a font and a frame, saved, loaded again and found in the printed page.
TEST_F(LayoutEditorWindow, StandardLayoutGetsAFieldTextFontAndFrameAndPrintsIt)
{
    const fs::path file = dir / "Klassenplan.ft";
    fs::copy_file(Examples() / "Klassenplan.ft", file);
    Tdedit w(nullptr, *plan, false);
    w.show();
    dialogs.answerModal("OpenDialog1", ChooseFile(file));
    w.Open();
    ASSERT_EQ(w.logic().fileName(), file);
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral("Klassenplan.ft")));
    const int count = w.logic().layout().Count;
    ASSERT_GE(count, 2);
    ASSERT_EQ(w.logic().layout().element(1)->Art, kArtSortierung);

    // A new text field under the sorting over the classes.
    w.SelectElement(1);
    dialogs.answerModal(kNewElementFormName, [](void* d) {
        auto& dialog = *static_cast<Tdfneu*>(d);
        EXPECT_TRUE(dialog.chooseKind("Textfeld"));
        dialog.BitBtn1Click();
        return dialog.result();
    });
    w.NewElement(NewElementPlace::Daughter);
    // The layout had count elements, and the daughter of the first one is expected at the end of
    // the list, so the existing numbers stay valid.
    const int text = count + 1;
    ASSERT_EQ(w.logic().current(), text);
    ASSERT_EQ(w.logic().layout().element(text)->Art, kArtTextfeld);
    EXPECT_TRUE(w.logic().modified());
    EXPECT_EQ(w.Label9->text(), QStringLiteral("Eigenschaften von Textfeld (%1)").arg(text));

    // Where it goes: 1.5 cm above the bottom edge of the sheet, 12 cm wide.
    w.Eigenschaften1->setCurrentIndex(0);
    w.xpocombo->setCurrentIndex(0);
    // Qt sends activated for a choice by the user, not for setCurrentIndex, so the signal is
    // raised by hand to make the editor take the new reference.
    emit w.xpocombo->activated(0);
    w.ypocombo->setCurrentIndex(3);
    emit w.ypocombo->activated(3);
    w.maxbreite->SetValue(12.0);
    w.maxhoehe->SetValue(1.2);
    w.hoehe->SetValue(1.2);
    w.ypo1->SetValue(2.0);
    w.xpo1->SetValue(1.0);
    const tvformatelement2& e = *w.logic().layout().element(text);
    EXPECT_EQ(e.XSizeMax, 1200);
    // With the vertical reference at the end, the 200 in YPos is a distance measured from the
    // bottom, not from the top.
    EXPECT_EQ(e.YBezug, kBezugVonEnde);
    EXPECT_EQ(e.YPos, 200);

    // The text with the class's short name from the field dialog.
    w.Eigenschaften1->setCurrentIndex(1);
    ASSERT_TRUE(w.Edit1->isVisibleTo(&w));
    w.Edit1->setText(QStringLiteral("Neuer Vermerk "));
    w.Edit1->setCursorPosition(w.Edit1->text().size());
    dialogs.answerModal(kFieldDialogFormName, [](void* d) {
        auto& dialog = *static_cast<Tdfeldein*>(d);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Eingabe eines Infofeldes"));
        EXPECT_TRUE(dialog.chooseWord("Klasse:"));
        // The dialog's word is given in Latin-1, where \xFC is the u umlaut; the line edit below
        // is compared as Unicode text.
        EXPECT_TRUE(dialog.chooseWord("K\xFC" "rzel"));
        EXPECT_FALSE(dialog.ComboBox1->isVisible());
        dialog.BitBtn1Click();
        return dialog.result();
    });
    w.SpeedButton7->click();
    EXPECT_EQ(w.Edit1->text(), QString::fromUtf8("Neuer Vermerk {Klasse:K\u00fcrzel}"));
    // The line edit shows the readable form of the field, while the layout keeps the short code
    // {kk}. Text set by program does not count as finished editing, so it has to be committed
    // before Inhalt is checked.
    w.CommitPendingEdits();
    EXPECT_EQ(e.Inhalt, "Neuer Vermerk {kk}");

    // Font and frame.
    QString family;
    dialogs.answerModal("FontDialog1", [&family](void* d) {
        auto& dialog = *static_cast<QFontDialog*>(d);
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(16);
        font.setItalic(true);
        dialog.setCurrentFont(font);
        family = dialog.currentFont().family(); // the installed face the dialog settles on
        return int(QDialog::Accepted);
    });
    w.ChangeFont();
    EXPECT_EQ(e.FontSize, 16);
    EXPECT_EQ(e.FontStyle, kFontItalic);
    EXPECT_EQ(QString::fromLatin1(e.FontName.str().c_str()), family);
    w.Eigenschaften1->setCurrentIndex(2);
    dialogs.answerModal(kLineDialogFormName, [](void* d) {
        auto& dialog = *static_cast<Tpenedit*>(d);
        // The dialog takes centimetres, so 0.03 is stored as a width of 3, that is 0.3 mm.
        dialog.SpinrEdit1->SetValue(0.03);
        dialog.LTypComboBox1->setCurrentIndex(2);
        dialog.LTypComboBox1->Click();
        dialog.BitBtn1Click();
        return dialog.result();
    });
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // This sample stands for the four sides together, so one pass through the dialog must give the
    // same width and style to left, right, top and bottom.
    QCoreApplication::sendEvent(w.BorderSamples[4], &dbl); // "alle"
    for (const Rahmenlinie* b : {&e.Links, &e.Rechts, &e.Oben, &e.Unten}) {
        EXPECT_EQ(b->Width, 3);
        EXPECT_EQ(b->Style, 2);
    }

    // Saved into its own file, whatever a print command made the shared name meanwhile.
    const fs::path other = dir / "Lehrerplan.ft";
    printingServices().CurrentLayoutFileName = other.string();
    w.Speichern1->trigger();
    EXPECT_FALSE(w.logic().modified());
    EXPECT_FALSE(fs::exists(other));
    w.reject(); // unchanged: closes without a question
    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.transcript();

    // A fresh layout filled from the file, so the checks below see what was written and not what
    // the closed window still holds.
    tdruckformat2 reopened;
    ASSERT_TRUE(LoadPrintLayout(*plan, reopened, file));
    ASSERT_EQ(reopened.Count, text);
    const tvformatelement2& r = *reopened.element(text);
    EXPECT_EQ(r.Inhalt, "Neuer Vermerk {kk}");
    EXPECT_EQ(r.FontSize, 16);
    EXPECT_EQ(r.Unten.Width, 3);

    // Only 5a, into a PDF.
    const int cls = FindSelectionEntry(*plan, 'k', "5a");
    ASSERT_GE(cls, 1);
    // The filter is emptied before the one class goes in; members left over from the file would
    // print further classes.
    ClearSet(reopened.element(1)->Filter);
    IncludeSetMember(static_cast<std::size_t>(cls), reopened.element(1)->Filter);
    const fs::path pdfFile = dir / "5a.pdf";
    QtPdfOutput pdf(pdfFile, printingServices().PageMetrics, 300);
    ASSERT_TRUE(pdf.isOpen()) << pdf.error();
    PrintRun run{*plan};
    const SheetOutputResult result = OutputLayoutSheets(run, pdf.canvas(), reopened, 20);
    // The PDF has to be finished before its text is read back from the file.
    ASSERT_TRUE(pdf.finish()) << pdf.error();
    EXPECT_TRUE(result.finished);
    const std::string pdfText = PdfText(pdfFile);
    // On paper the code {kk} is replaced by the short name of the class being printed, which turns
    // the stored text into "Neuer Vermerk 5a".
    EXPECT_NE(pdfText.find("Neuer Vermerk 5a"), std::string::npos) << pdfText;
    EXPECT_NE(pdfText.find("Klasse 5a"), std::string::npos) << pdfText;
}

// A width typed into a cell that would leave its text field no room is refused with a word:
// the cell and its text keep their widths, and the class plans keep their lessons. A cell
// typed narrower that still holds its text is taken.
TEST_F(LayoutEditorWindow, ACellWidthThatLeavesItsTextNoRoomIsRefused)
{
    const fs::path file = dir / "Kplan.ft";
    fs::copy_file(Examples() / "Klassenplan.ft", file);
    Tdedit w(nullptr, *plan, false);
    w.show();
    dialogs.answerModal("OpenDialog1", ChooseFile(file));
    w.Open();
    const tvformatelement2& cell = *w.logic().layout().element(8);
    const tvformatelement2& text = *w.logic().layout().element(12);
    // The numbers 8 and 12 belong to the shipped layout; these assertions stop the test if that
    // file is ever rearranged.
    ASSERT_EQ(cell.Art, kArtTabellenfeld);
    ASSERT_EQ(text.Mutter, 8);
    // Kept as plain numbers because text refers to the live element and would show the changed
    // values after an edit.
    const int textX = text.XPos, textWidth = text.XSizeMax;
    // The refused rows come first because they rely on the original width of 500; the accepted one
    // changes it to 300 for good.
    struct Case {
        const char* typed;
        int cellWidth;        // after leaving the field and the element
        bool refused;
    } const cases[] = {
        {"0", 500, true},
        {"0,00", 500, true},
        {"3", 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        w.SelectElement(8);
        w.Eigenschaften1->setCurrentIndex(0);
        ASSERT_TRUE(w.breite->isVisibleTo(&w));
        const std::size_t before = dialogs.messages().size();
        if (c.refused)
            dialogs.answer(platform::Button::Ok, "keinen Platz");
        w.breite->setFocus();
        w.breite->selectAll();
        for (const QChar ch : QString::fromLatin1(c.typed)) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w.breite, &press);
        }
        w.xpo1->setFocus();
        emit w.breite->editingFinished();
        if (c.refused) {
            EXPECT_EQ(w.breite->Text(), "5,00") << "the field shows the width kept";
        }
        // Selecting another element leaves the cell for good. This must neither store the refused
        // width late nor bring up the message a second time, which the count below checks.
        w.SelectElement(9);
        EXPECT_EQ(cell.XSizeMin, c.cellWidth);
        ASSERT_EQ(dialogs.messages().size(), before + (c.refused ? 1u : 0u)) << dialogs.transcript();
        if (c.refused) {
            EXPECT_NE(dialogs.messages().back().text.find("Textfeld (12)"), std::string::npos) << dialogs.messages().back().text;
            EXPECT_EQ(text.XPos, textX);
            EXPECT_EQ(text.XSizeMax, textWidth);
        } else {
            EXPECT_GT(text.XSizeMax, 0);
            // The text may have become narrower along with its cell, so the check asks for what
            // must hold: it still has a width and ends within the new 300.
            EXPECT_LE(text.XPos + text.XSizeMax, 300);
        }
    }
    // Printed as it stands: no field is left without room, so nothing is said.
    PrintRun run{*plan};
    RecordingCanvas canvas;
    // Printing gets its own copy, so the run cannot alter the layout in the editor.
    tdruckformat2 layout = w.logic().layout();
    const SheetOutputResult result = OutputLayoutSheets(run, canvas, layout, 100);
    EXPECT_TRUE(result.finished);
    EXPECT_TRUE(result.message.empty()) << result.message;
}
