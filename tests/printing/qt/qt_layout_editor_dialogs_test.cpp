// The layout editor's commands and small dialogs, offscreen: the field dialog with a nested
// condition, the line-style box and border samples, the line dialog, refused pastes, the
// questions on closing, saving a new layout, and selecting and dragging in the diagram.
#include "plandata/tdaten2.h"
#include "printing/element_tree.h"
#include "printing/layout_diagram_logic.h"
#include "printing/layout_file.h"
#include "printing/page_metrics.h"
#include "printing/printing_services.h"
#include "printing/qt_layout_editor.h"
#include "printing/qt_field_dialog.h"
#include "printing/qt_new_element_dialog.h"
#include "printing/qt_line_style_box.h"
#include "printing/qt_line_dialog.h"
#include "printing/standard_layouts.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include "planviews/qt_real_spin_edit.h"
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

using namespace korva;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// sendEvent() delivers at once, so the widget has handled the event when this returns. A move with
// NoButton is a hover, one with LeftButton a drag; on a release the set of held buttons is empty.
void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

// Counts the dark pixels down the middle column. The first and last rows are skipped because the
// sample's frame runs there.
int LineThickness(const QImage& image)
{
    int dark = 0;
    const int x = image.width() / 2;
    for (int y = 1; y < image.height() - 1; ++y)
        dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return dark;
}

class EditorDialogs : public ::testing::Test {
protected:
    // The metrics are saved before the defaults replace them, otherwise TearDown() would put back
    // the defaults and not what an earlier test or the program had set.
    void SetUp() override
    {
        saved = printingServices().PageMetrics;
        SetDefaultPageMetrics();
        savedName = printingServices().CurrentLayoutFileName;
    }
    void TearDown() override
    {
        printingServices().PageMetrics = saved;
        printingServices().CurrentLayoutFileName = savedName;
    }
    tdaten2 plan;
    PageMetricsRecord saved;
    std::string savedName;
    // An answer has to be queued before the action that opens its dialog, because that action
    // returns only after the dialog has been answered.
    ScriptedDialogs dialogs;
    TempDir dir;
};

} // namespace

TEST_F(EditorDialogs, ConditionWithANestedOperandThroughTheSmallButtons)
{
    std::string result;
    // The dialog keeps a reference to the result string, which therefore has to outlive it; the
    // finished text is read from it at the end.
    Tdfeldein d(nullptr, "=<>*+yk", 2 | 4, result);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Eingabe einer Bedingung"));
    EXPECT_EQ(d.Label0->text(), QStringLiteral("Bedingung:"));
    d.show();
    EXPECT_FALSE(d.Panel1->isVisible());
    ASSERT_TRUE(d.chooseWord("Und:"));
    EXPECT_TRUE(d.Panel1->isVisible());
    EXPECT_EQ(d.Label1->text(), QStringLiteral("1. Ausdruck:"));
    // The first operand: a comparison in a nested dialog, as a sub-condition.
    dialogs.answerModal(kFieldDialogFormName, [](void* w) {
        auto& nested = *static_cast<Tdfeldein*>(w);
        // The nested dialog gets the outer mode with 128 added, which marks it as a sub-condition.
        // In that mode a single BitBtn1Click() finishes it without asking for results.
        EXPECT_EQ(nested.logic().mode(), 2 | 4 | 128);
        EXPECT_TRUE(nested.chooseWord("Kleiner:"));
        nested.Edit1->setText(QStringLiteral("a"));
        nested.Edit2->setText(QStringLiteral("b"));
        nested.BitBtn1Click();
        return nested.result();
    });
    // The click runs the nested dialog to its end, so its text is already in Edit1 on the next
    // line. The condition closes with {Bed.Ende}{Ende} and nothing between them, since a
    // sub-condition has no results of its own.
    d.SpeedButton2->click();
    EXPECT_EQ(d.Edit1->text(), QStringLiteral("{Wenn:Kleiner:}a{2.Term}b{Bed.Ende}{Ende}"));
    // The second operand: a plain field.
    dialogs.answerModal(kFieldDialogFormName, [](void* w) {
        auto& nested = *static_cast<Tdfeldein*>(w);
        // The second operand's button asks for a field instead of a condition, hence the other
        // mode. Here a group is chosen first and then a word within it.
        EXPECT_EQ(nested.logic().mode(), 1 | 4);
        EXPECT_TRUE(nested.chooseWord("System:"));
        EXPECT_TRUE(nested.chooseWord("Schulname"));
        nested.BitBtn1Click();
        return nested.result();
    });
    d.SpeedButton3->click();
    // The same button serves two steps: the first press keeps both operands and reuses the edits
    // for the results, a later one accepts the dialog. Without a result for the fulfilled case it
    // refuses to close.
    d.BitBtn1Click(); // on to the results
    EXPECT_EQ(d.Label1->text(), QString::fromUtf8("Falls Bedingung erf\u00fcllt:"));
    EXPECT_TRUE(d.Edit1->text().isEmpty());
    d.BitBtn1Click(); // no result yet: stays open
    EXPECT_TRUE(d.isVisible());
    d.Edit1->setText(QStringLiteral("ja"));
    d.BitBtn1Click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The parts in order are the "Und" head, the first operand, {2.Term}, the second operand,
    // {Bed.Ende}, the result "ja" and {Sonst}. The other result was left blank, so {Ende} follows
    // {Sonst} directly.
    EXPECT_EQ(result, "{Wenn:Und:}{Wenn:Kleiner:}a{2.Term}b{Bed.Ende}{Ende}{2.Term}{System:Schulname}{Bed.Ende}ja{Sonst}{Ende}");
}

TEST_F(EditorDialogs, LineStyleBoxAndBorderSamples)
{
    TLTypComboBox box;
    EXPECT_EQ(box.count(), 7);
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.PictureWidth(), 40);
    box.SetSelectedLTyp(6);
    EXPECT_EQ(box.currentText(), QStringLiteral("Rechteck"));
    // The seven items stand for styles 0 to 6, so 9 matches none and the selection is cleared
    // rather than left on the previous item.
    box.SetSelectedLTyp(9);
    EXPECT_EQ(box.currentIndex(), -1);
    // A width below the minimum is raised to 20, not refused.
    box.SetPictureWidth(-5);
    EXPECT_EQ(box.PictureWidth(), 20);
    // The owner renames an item and gives it another style.
    box.OnGetLTyp = [](int index, int& style, std::string& name) {
        if (index == 0) {
            style = 4;
            name = "Eigene";
        }
    };
    box.SetSelectedLTyp(4);
    EXPECT_EQ(box.currentIndex(), 4); // searched from the last item down
    box.setCurrentIndex(0);
    box.Click();
    EXPECT_EQ(box.SelectedLTyp(), 4);

    const struct {
        std::int16_t width;
        int pixels;
    } cases[] = {{0, 0}, {1, 1}, {10, 4}};
    for (const auto& c : cases) {
        QImage image(60, 21, QImage::Format_RGB32);
        DrawBorderSample(image, Rahmenlinie{0, c.width, 0}, 96);
        EXPECT_EQ(LineThickness(image), c.pixels) << c.width;
        EXPECT_EQ(qGray(image.pixel(0, 10)), 0); // the frame
    }
}

TEST_F(EditorDialogs, LineDialogWritesOnlyOnOk)
{
    Rahmenlinie border{0x00FF00, 4, 1};
    const Rahmenlinie before = border;
    {
        Tpenedit d(nullptr, border);
        // The field shows centimetres and the record holds tenths of a millimetre, so 4 appears as
        // 0.04 and 0.1 is stored as 10.
        EXPECT_DOUBLE_EQ(d.SpinrEdit1->Value(), 0.04);
        EXPECT_EQ(d.LTypComboBox1->currentIndex(), 1);
        d.SpinrEdit1->SetValue(0.1);
        d.LTypComboBox1->setCurrentIndex(3);
        // Setting the index from code is followed by Click(), the call that stands for the user's
        // choice and carries the style into the working copy.
        d.LTypComboBox1->Click();
        EXPECT_EQ(d.working().Width, 10);
        EXPECT_EQ(d.working().Style, 3);
        d.reject();
    }
    EXPECT_EQ(border, before);
    // A new dialog starts from the untouched border, so the style 3 chosen in the cancelled one is
    // gone and style 1 survives this OK.
    Tpenedit d(nullptr, border);
    d.SpinrEdit1->SetValue(0.1);
    d.BitBtn1Click();
    EXPECT_EQ(border.Width, 10);
    EXPECT_EQ(border.Style, 1);
}

// A typed width counts as typed, beyond the buttons' range too, and never wraps round.
TEST_F(EditorDialogs, ATypedLineWidthIsTakenAsTypedWithoutWrapping)
{
    Rahmenlinie border{0, 4, 0};
    Tpenedit d(nullptr, border);
    struct Case {
        const char* typed;
        int width;
    } const cases[] = {{"2", 200}, {"0,5", 50}, {"1E1", 1000}, {"9999", 32767}, {"-3", 0}};
    for (const Case& c : cases) {
        d.SpinrEdit1->SetText(c.typed);
        EXPECT_EQ(d.working().Width, c.width) << c.typed;
    }
    d.SpinrEdit1->SetText("0,04");
    // One step is 0.01 cm, the smallest width the record can hold, so 4 becomes 5.
    d.SpinrEdit1->stepBy(1);
    EXPECT_EQ(d.SpinrEdit1->Text(), "0,05");
    EXPECT_EQ(d.working().Width, 5);
}

TEST_F(EditorDialogs, RefusedPasteWarnsAndMenuStatesFollowTheClipboard)
{
    Tdedit w(nullptr, plan, false);
    ASSERT_TRUE(MakeStandardPlanLayout('k', w.logic().layout()));
    // The layout was filled directly, past the window's own commands, so the element has to be
    // shown for the menu states to be worked out again. Element 0 is the root: it can take
    // children but cannot be cut.
    w.ShowElement(0);
    EXPECT_FALSE(w.PasteDaughter1->isEnabled());
    EXPECT_FALSE(w.Ausschneiden1->isEnabled());
    EXPECT_TRUE(w.NewDaughter1->isEnabled());
    EXPECT_FALSE(w.Eigenschaften1->isVisibleTo(&w));
    const int table = FindChildElement(w.logic().layout(), 3, 3, kArtTabelle);
    const int head = FindChildElement(w.logic().layout(), table, table, kArtSpaltenkopf);
    ASSERT_GT(head, 0);
    w.SelectElement(head);
    // The argument chooses copying over cutting, so the layout stays unmodified, which the check
    // after the refused paste relies on.
    w.CutOrCopy(false); // a table's head copies its table
    EXPECT_EQ(w.logic().clipboard().element(1)->Art, kArtTabelle);
    EXPECT_TRUE(w.PasteAfter1->isEnabled());
    w.SelectElement(head);
    // The expected message is matched in its single-byte encoding, hence the escapes. Each is
    // followed by a "g", which is no hex digit, so the literal need not be split.
    dialogs.answer(platform::Button::Ok, "Einf\xFCgen nicht m\xF6glich");
    w.PasteDaughter(); // a table does not go under a column head
    EXPECT_FALSE(w.logic().modified());
    // The root has no siblings, so pasting after it is off, while the copied table may go below
    // it. The states depend on both the clipboard and the selected element.
    w.SelectElement(0);
    EXPECT_FALSE(w.PasteAfter1->isEnabled());
    EXPECT_TRUE(w.PasteDaughter1->isEnabled());
}

TEST_F(EditorDialogs, ClosingAsksOnceOnlyWhenChangedAndNoDiscards)
{
    {
        Tdedit w(nullptr, plan, false);
        w.show();
        w.reject();
        EXPECT_TRUE(dialogs.messages().empty());
    }
    Tdedit w(nullptr, plan, false);
    w.show();
    dialogs.answerModal(kNewElementFormName, [](void* d) {
        auto& dialog = *static_cast<Tdfneu*>(d);
        EXPECT_TRUE(dialog.chooseKind("Seite"));
        dialog.BitBtn1Click();
        return dialog.result();
    });
    // This opens the kind dialog answered above. The element it adds is what marks the layout as
    // modified and makes closing ask.
    w.NewElement(NewElementPlace::Daughter);
    ASSERT_TRUE(w.logic().modified());
    dialogs.answer(platform::Button::No, "Soll es vorher gespeichert werden?");
    w.reject();
    // The message list covers the whole test, so a count of 1 also confirms that the unchanged
    // window closed silently.
    EXPECT_EQ(dialogs.messages().size(), 1u);
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_F(EditorDialogs, SavingANewLayoutAsksForItsName)
{
    Tdedit w(nullptr, plan, false);
    // The remembered name belongs to another layout. A new layout has no file name of its own, so
    // saving must ask for one and must not write to this file.
    printingServices().CurrentLayoutFileName = (dir / "fremd.ft").string();
    dialogs.answerModal("SaveDialog1", [this](void* d) {
        auto& dialog = *static_cast<QFileDialog*>(d);
        EXPECT_EQ(dialog.nameFilters(), QStringList{QStringLiteral("Druckformate (*.ft)")});
        dialog.selectFile(QString::fromStdString((dir / "neu.ft").string()));
        return int(QDialog::Accepted);
    });
    w.Speichern1->trigger();
    EXPECT_TRUE(fs::exists(dir / "neu.ft"));
    EXPECT_FALSE(fs::exists(dir / "fremd.ft"));
    EXPECT_EQ(w.logic().fileName(), dir / "neu.ft");
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral("neu.ft")));
    // Cancelling the open dialog keeps everything.
    dialogs.answerModal("OpenDialog1", [](void*) { return int(QDialog::Rejected); });
    // A rejected file dialog must leave the layout's file name as the save set it.
    w.Oeffnen1->trigger();
    EXPECT_EQ(w.logic().fileName(), dir / "neu.ft");
}

TEST_F(EditorDialogs, DiagramClicksSelectAndDragsResize)
{
    Tdedit w(nullptr, plan, false);
    ASSERT_TRUE(MakeStandardPlanLayout('k', w.logic().layout()));
    w.show();
    w.ShowElement(0);
    const int titleIndex = w.logic().layout().Count; // the heading, the layout's last element
    // This is a reference into the live layout, so the checks below see the values the drag
    // writes. The Bild members hold the box in diagram pixels and are filled when the diagram is
    // drawn.
    const tvformatelement2& title = *w.logic().layout().element(titleIndex);
    ASSERT_EQ(title.Art, kArtTextfeld);
    const QPoint inside(title.BildX + title.BildBreite / 2, title.BildY + title.BildHoehe / 2);
    Mouse(w.Image1, QEvent::MouseMove, inside, Qt::NoButton);
    Mouse(w.Image1, QEvent::MouseButtonPress, inside);
    Mouse(w.Image1, QEvent::MouseButtonRelease, inside);
    ASSERT_EQ(w.logic().current(), titleIndex);
    EXPECT_TRUE(w.Eigenschaften1->isVisibleTo(&w));
    // The bottom edge dragged 5 pixels down: the box's new height in tenths of a millimetre.
    const int boxHeight = title.BildHoehe;
    const QPoint bottom(title.BildX + title.BildBreite / 3, title.BildY + title.BildHoehe);
    // The hover decides what a press will do: over the bottom edge the mode becomes
    // kDiagramBottom, and the press then starts a resize instead of a selection.
    Mouse(w.Image1, QEvent::MouseMove, bottom, Qt::NoButton);
    ASSERT_EQ(w.Image1->mouseMode(), kDiagramBottom);
    Mouse(w.Image1, QEvent::MouseButtonPress, bottom);
    Mouse(w.Image1, QEvent::MouseMove, bottom + QPoint(0, 5), Qt::LeftButton);
    Mouse(w.Image1, QEvent::MouseButtonRelease, bottom + QPoint(0, 5));
    // At a zoom of 0.1 one pixel stands for ten units, so a box 20 pixels high dragged down by 5
    // ends at 250, or 25 mm.
    EXPECT_EQ(title.YSizeMax, (boxHeight + 5) * 10);
    EXPECT_TRUE(w.logic().modified());
    // Zoom in and out again.
    for (int i = 0; i < 3; ++i)
        w.SpeedButtons[4]->click();
    for (int i = 0; i < 3; ++i)
        w.SpeedButtons[5]->click();
    // Three steps in and three out must cancel; the small tolerance allows for rounding in the
    // floating-point steps.
    EXPECT_NEAR(printingServices().DiagramZoom, 0.1, 1e-9);
    // Right button in an edge zone starts no drag.
    Mouse(w.Image1, QEvent::MouseMove, bottom, Qt::NoButton);
    Mouse(w.Image1, QEvent::MouseButtonPress, bottom, Qt::RightButton);
    // The mode is a set of bits: the edge found by the hover may remain, only the dragging bit
    // must be absent.
    EXPECT_FALSE(w.Image1->mouseMode() & kDiagramDragging);
}

// Looking at an element changes nothing, even a text whose field no word table knows.
TEST_F(EditorDialogs, SelectingAnElementLeavesItsTextAsStored)
{
    Tdedit w(nullptr, plan, false);
    ASSERT_TRUE(MakeStandardPlanLayout('k', w.logic().layout()));
    const int title = w.logic().layout().Count;
    // Written straight into the element, so the modified flag stays clear and any later change of
    // it comes from the editor.
    w.logic().layout().element(title)->Inhalt = "Plan {q\x01}";
    w.SelectElement(title);
    // Changing the tab, selecting another element and committing pending edits are the moments
    // when shown text could be written back. If the stored text were rebuilt from its displayed
    // form there, an unknown field could be altered or lost.
    w.Eigenschaften1->setCurrentIndex(1);
    w.SelectElement(1);
    w.CommitPendingEdits();
    EXPECT_EQ(w.logic().layout().element(title)->Inhalt, "Plan {q\x01}");
    EXPECT_FALSE(w.logic().modified());
}
