// The parts of the main plan window that do not change the plan: how it divides its width and
// sizes the command box, the remark fields, the hints over the plans, the colour and cell
// display modes, and the overlays of the searches' display modes.

#include "plannerui/qt_main_plan_window.h"

#include "plannerui/main_plan_logic.h"

#include "planviews/qt_coloured_list_boxes.h"
#include "planviews/qt_entity_list_box.h"
#include "planviews/view_services.h"
#include "planviews/qt_interactive_plan_grid.h"

#include "plandata/display_colors.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/settings_helpers.h"
#include "plandata/tdaten2.h"

#include "platform/qt_colors.h"
#include "platform/qt_form_window.h"
#include "platform/qt_text.h"

#include <QAction>
#include <QAbstractButton>
#include <QCheckBox>
#include <QStyle>
#include <QComboBox>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QTabBar>

#include <algorithm>

namespace korva {

namespace {

// Divides the main plan window between two plan panels and the navigation column, and keeps its
// smaller displays in step with the settings. A resize runs LayoutPanels, which stores NavBreite
// before LayoutButtons sizes the command box from it; FillModeBox ends in LayoutButtons as well.
// The remark fields read and write the records of the shown class and teacher, and m_classRemark
// and m_teacherRemark choose which of two texts is meant. SetDisplayMode covers or frees the
// navigation column for the search views.
QString layoutQ(const std::string& text)
{
    return platform::toQString(text);
}

void setLabelColour(QLabel* label, Color colour)
{
    // Starting from the label's own palette keeps its other colour roles unchanged.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, platform::toQColor(colour));
    label->setPalette(palette);
}

// The width a button needs to show the text whole: the text, the style's margin and its frame
// on both sides; a check box also has its indicator and the gap after it.
int neededButtonWidth(const QAbstractButton& b, const QString& text)
{
    const QStyle* style = b.style();
    // With TextShowMnemonic the ampersand that marks an access key is not measured as a character.
    const int textWidth = b.fontMetrics().size(Qt::TextShowMnemonic, text).width();
    if (b.inherits("QCheckBox"))
        return textWidth + style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &b)
               + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &b) + 2;
    return textWidth + style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &b)
           + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &b);
}

} // namespace

// --- layout ---

void THauptplan::LayoutPanels()
{
    // A resize event that arrives before the panels exist ends here.
    QWidget* central = centralWidget();
    if (!central || !klplanpanel)
        return;
    const mainplan::PanelWidths widths = mainplan::LayoutPanelWidths(width(), viewServices().AnalyseModus);
    NavBreite = widths.navBreite;
    PlanBreite = widths.planBreite;
    const int h = central->height();
    // The panels stand side by side with gaps of 2 pixels: a PlanBreite of 400 and a NavBreite of
    // 200 put them at x 2, 404 and 606.
    klplanpanel->setGeometry(2, 0, PlanBreite, h);
    nav_panel->setGeometry(2 + PlanBreite + 2, 0, NavBreite, h);
    lepanel->setGeometry(2 + PlanBreite + 2 + NavBreite + 2, 0, PlanBreite, h);
    // A grid without plan data has no rows or columns worth fitting yet and is skipped.
    for (tstundenplan* grid : {kplan1, lplan1})
        if (grid->GetPlanData()) {
            grid->FitColumnsToWidth();
            grid->FitRowsToHeight();
        }
    // Must follow the assignment to NavBreite, from which the command box takes its width.
    LayoutButtons();
    const int unitList = std::max(20, widths.unitListWidth);
    Splitter1->setSizes({unitList, std::max(20, NavBreite - unitList)});
    const int listHeight = std::max(1, vboxpanel->height());
    // The second part gets two fifths, rounded down, and the first part the rest, so no pixel is
    // lost: 301 is split into 181 and 120.
    Splitter2->setSizes({listHeight - listHeight * 2 / 5, listHeight * 2 / 5});
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the first row
    // below the window: top 100 and height 50 store 150.
    viewServices().mainPlanWindowBottom = frameGeometry().bottom() + 1;
}

// Asks for the box layout twice: first with the whole navigation column, to get the outer width of
// the box, then with the space left inside the box, to get the widths of its controls. Has to run
// again when the active plan changes, because the side of the box and the test caption follow
// KlassenplanAktiv.
void THauptplan::LayoutButtons()
{
    if (!GroupBox1)
        return;
    const mainplan::CommandBoxLayout outer = mainplan::LayoutCommandBox(std::max(1, NavBreite));
    // The box is at the left edge while the class plan is active and at the right edge otherwise:
    // in a column of 300 a box of 260 then starts at 40.
    GroupBox1->setGeometry(KlassenplanAktiv ? 0 : std::max(0, NavBreite - outer.boxWidth), 0, outer.boxWidth,
                           Panel2->height());
    // The rows share what the box's frame, margins and the gaps between the controls leave
    // (the longest row has six controls); shared from the outer width they would overlap.
    const QMargins margins = GroupBox1->layout()->contentsMargins();
    const int frame = GroupBox1->width() - GroupBox1->contentsRect().width();
    const int gaps = 5 * GroupBox1->layout()->spacing();
    // With a box of 260, a frame of 2, margins of 4 on each side and a spacing of 2, the rows get
    // 260 - 2 - 8 - 10 = 240.
    const int inner = outer.boxWidth - frame - margins.left() - margins.right() - gaps;
    // Even if frame, margins and gaps use up the whole box, the width asked for stays at 2 or
    // more.
    const mainplan::CommandBoxLayout box = mainplan::LayoutCommandBox(std::max(1, inner) + 1);
    for (QWidget* letter : std::initializer_list<QWidget*>{SpeedButton4, SpeedButton5, BitBtn8, BitBtn5, BitBtn6,
                                                           BitBtn7, SpeedButton3, SpeedButton2, SpeedButton1, BitBtn4,
                                                           BitBtn3})
        letter->setFixedWidth(box.letter);
    auto fit = [](QWidget* w, int width) { w->setFixedWidth(std::max(1, width)); };
    fit(cb_modus, box.modeBox);
    fit(MoeglBtn, box.testButton);
    fit(StapelBtn, box.stackButton);
    fit(AnalyseBtn, box.analyse);
    fit(Button2, box.roomButton);
    fit(TauschMoeglBtn, box.swapButton);
    fit(PlaneditorBtn, box.plannerButton);
    fit(kltestcb, box.testCheck);
    fit(DragKontrolleCB, box.problemsCheck);
    // Captions are cut to what the font shows in the width, not to a fixed count of pixels a
    // character.
    auto caption = [](QAbstractButton* b, const char* text, int width) {
        QString shown = layoutQ(text);
        // Takes one character at a time off the end until the caption fits, but stops at the last
        // one, so a very narrow button still shows a letter.
        while (shown.size() > 1 && neededButtonWidth(*b, shown) > width)
            shown.chop(1);
        b->setText(shown);
    };
    caption(AnalyseBtn, "Analyse", box.analyse);
    caption(Button2, "F.raum", box.roomButton);
    caption(MoeglBtn, "Tests", box.testButton);
    caption(TauschMoeglBtn, "Tauschmgl.", box.swapButton);
    caption(kltestcb, KlassenplanAktiv ? "Kla.test" : "Leh.test", box.testCheck);
    caption(DragKontrolleCB, "Probleme", box.problemsCheck);
}

// Sets the height of the remark strip and makes the window taller when the teacher plan's rows
// together with the strip ask for more client height than there is.
void THauptplan::LayoutRemarkPanels()
{
    if (!LBemerk_panel)
        return;
    const int tab = TabControl1->sizeHint().height();
    const int strip = mainplan::RemarkStripHeight(tab);
    LBemerk_panel->setFixedHeight(strip);
    // With HatTeilklassen the panel gives up the height of the tab bar: a strip of 50 and tabs of
    // 24 leave 26, and it never gets less than 20.
    Panel6->setFixedHeight(HatTeilklassen ? std::max(20, strip - tab) : strip);
    if (!LBemerk_panel->isVisible() || !lplan1->GetPlanData())
        return;
    QWidget* central = centralWidget();
    const int needed = mainplan::MinimumClientHeight(central->height(), lplan1->GetRowCount(),
                                                     lplan1->DefaultRowHeight(), lplan1->GridLineWidth(), strip, 1);
    // A maximized or full-screen window keeps the size the screen gives it.
    if (needed > central->height() && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        // Taller, but never past the bottom of the screen.
        platform::WindowPlacement p = platform::placementOf(*this);
        p.height += needed - central->height();
        p = platform::KeepOnAvailableArea(p, platform::desktopAreaOf(*this), platform::frameOf(*this));
        move(p.left, p.top);
        resize(p.width, p.height);
    }
}

// The panels are placed by explicit geometry, so a new window size reaches them only through this
// call.
void THauptplan::resizeEvent(QResizeEvent* event)
{
    TKNForm::resizeEvent(event);
    LayoutPanels();
}

// --- remark fields ---

void THauptplan::RefreshRemarks(int bits)
{
    // Fills one field: the number of the shown text on the label, cyan behind text 2 and white
    // otherwise, then the text. A null first pointer means that no class or teacher is shown and
    // empties the field; second is read only when first is set.
    auto show = [](QLineEdit* edit, QLabel* label, int shown, const std::string* first, const std::string* second) {
        label->setText(QString::number(shown));
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, shown == 2 ? QColor(Qt::cyan) : QColor(Qt::white));
        edit->setPalette(palette);
        edit->setText(first ? layoutQ(shown == 1 ? *first : *second) : QString());
    };
    // Bit 1 stands for the class field and bit 2 for the teacher field, so 3 refreshes both.
    if (bits & 1) {
        const tkla2* k = shownClass() ? plan().schoolClass(static_cast<std::size_t>(shownClass())) : nullptr;
        const std::string r1 = k ? std::string(k->Bemerkung) : std::string();
        const std::string r2 = k ? std::string(k->Zusatzinfo) : std::string();
        show(kbemerk_edit, Label2, m_classRemark, k ? &r1 : nullptr, &r2);
    }
    if (bits & 2) {
        const TLehrer* t = shownTeacher() ? plan().teacher(static_cast<std::size_t>(shownTeacher())) : nullptr;
        const std::string r1 = t ? std::string(t->Bemerkung) : std::string();
        const std::string r2 = t ? std::string(t->Zusatzinfo) : std::string();
        show(LBemerk_edit, Label1, m_teacherRemark, t ? &r1 : nullptr, &r2);
    }
}

// Writes the field into the text it currently shows, Bemerkung for 1 and Zusatzinfo otherwise,
// after passing it through CutRemark. Without a shown class or teacher nothing is stored. The
// closing refresh reads the record back, so the field then shows exactly what was stored.
void THauptplan::StoreRemark(bool teacher)
{
    const int shown = teacher ? m_teacherRemark : m_classRemark;
    const std::string text =
        mainplan::CutRemark(platform::fromQString((teacher ? LBemerk_edit : kbemerk_edit)->text()), shown);
    if (teacher) {
        if (TLehrer* t = shownTeacher() ? plan().teacher(static_cast<std::size_t>(shownTeacher())) : nullptr) {
            if (shown == 1)
                t->Bemerkung = text;
            else
                t->Zusatzinfo = text;
        }
    } else if (tkla2* k = shownClass() ? plan().schoolClass(static_cast<std::size_t>(shownClass())) : nullptr) {
        if (shown == 1)
            k->Bemerkung = text;
        else
            k->Zusatzinfo = text;
    }
    RefreshRemarks(teacher ? 2 : 1);
}

// The field is reloaded from the record after the switch, so typed text is kept only if
// StoreRemark has run before.
void THauptplan::ToggleRemark(bool teacher)
{
    int& shown = teacher ? m_teacherRemark : m_classRemark;
    shown = shown == 1 ? 2 : 1;
    RefreshRemarks(teacher ? 2 : 1);
}

// Combines both texts of the record, the number of the shown one and the field's own tooltip. An
// empty result makes the event filter hide the hint.
std::string THauptplan::RemarkHint(bool teacher) const
{
    if (teacher) {
        const TLehrer* t = shownTeacher() ? plan().teacher(static_cast<std::size_t>(shownTeacher())) : nullptr;
        if (!t)
            return {};
        return mainplan::RemarkFieldHint(mainplan::RemarkOwner::Teacher, m_teacherRemark, std::string(t->Bemerkung),
                                         std::string(t->Zusatzinfo), platform::fromQString(LBemerk_edit->toolTip()));
    }
    const tkla2* k = shownClass() ? plan().schoolClass(static_cast<std::size_t>(shownClass())) : nullptr;
    if (!k)
        return {};
    return mainplan::RemarkFieldHint(mainplan::RemarkOwner::Class, m_classRemark, std::string(k->Bemerkung),
                                     std::string(k->Zusatzinfo), platform::fromQString(kbemerk_edit->toolTip()));
}

void THauptplan::remarkFocusChanged(bool inField)
{
    // Del, Ins and Ctrl+U belong to the text while the planner types a remark.
    for (QAction* a : m_remarkShortcutItems) {
        if (inField) {
            // An action whose shortcut is already cleared is not saved again, so a second focus-in
            // cannot replace the saved keys with an empty sequence.
            if (!a->shortcut().isEmpty())
                a->setProperty("savedShortcut", a->shortcut());
            a->setShortcut(QKeySequence());
        } else if (const QVariant saved = a->property("savedShortcut"); saved.isValid()) {
            // Actions that had no shortcut carry no saved property and stay without one.
            a->setShortcut(saved.value<QKeySequence>());
        }
    }
}

// --- hints over the plans ---

std::string THauptplan::PlanCellHint(const tstundenplan* grid, QPoint at) const
{
    int col = 0, row = 0;
    if (!grid->MouseToCell(at.x(), at.y(), col, row) || col < 1 || row < 1)
        return {};
    const int slot = grid->SlotOfCell(col, row);
    // Slot 0 means that the cell stands for no hour, and KLR 0 that no class or teacher is chosen.
    if (slot == 0 || grid->KLR() == 0)
        return {};
    // The setting switches the class plan's hints only; the teacher plan shows its hints
    // regardless.
    if (grid == kplan1)
        return programState().Settings.Doppelklassenhinweis ? mainplan::ClassCellHint(plan(), grid->KLR(), slot) : std::string();
    return mainplan::TeacherCellHint(plan(), grid->KLR(), slot);
}

// --- colour and display modes ---

void THauptplan::applyColourMode(bool classPlan, int value)
{
    // A reference, so that the toggled value lands directly in the settings of the plan concerned.
    std::int32_t& mode = classPlan ? programState().Settings.kFarbmodus : programState().Settings.LFarbmodus;
    mode = mainplan::ToggleColourMode(mode, value);
    UpdateColourChecks();
    (classPlan ? kplan1 : lplan1)->UpdateView(refresh::AllButFonts);
}

void THauptplan::UpdateColourChecks()
{
    if (ColourItems.size() < 4)
        return;
    // The order of the items is fixed: class plan modes 1 and 2, then teacher plan modes 1 and 3.
    ColourItems[0]->setChecked(programState().Settings.kFarbmodus == 1);
    ColourItems[1]->setChecked(programState().Settings.kFarbmodus == 2);
    ColourItems[2]->setChecked(programState().Settings.LFarbmodus == 1);
    ColourItems[3]->setChecked(programState().Settings.LFarbmodus == 3);
}

void THauptplan::FillModeBox(int kind)
{
    const tstundenplan* grid = kind == 1 ? kplan1 : lplan1;
    {
        // Clearing and refilling would otherwise signal index changes as if the planner had chosen
        // a mode.
        const QSignalBlocker block(cb_modus);
        cb_modus->clear();
        for (int mode = 1; mode <= 7; ++mode)
            cb_modus->addItem(layoutQ(GetPlanModeShortText(static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(mode))));
        // Modes count from 1 and box entries from 0, so mode 3 selects index 2; values outside the
        // seven modes are held to the first or last entry.
        cb_modus->setCurrentIndex(std::clamp(grid->Modus() - 1, 0, 6));
    }
    cb_modus->setToolTip(layoutQ("Planmodus: " + GetPlanModeText(static_cast<std::uint8_t>(kind), grid->Modus())));
    // The tick only mirrors a bit of SetzTests, 1 for the class test and 2 for the teacher test,
    // so setting it here must not signal a change.
    const QSignalBlocker block(kltestcb);
    if (kind == 1) {
        kltestcb->setToolTip(layoutQ("Klassenverf\xFC" "gbarkeit bei der Anzeige der Setzm\xF6glichkeiten testen"));
        kltestcb->setChecked((programState().SetzTests & 1u) != 0);
    } else {
        kltestcb->setToolTip(layoutQ("Lehkraftverf\xFC" "gbarkeit bei der Anzeige der Setzm\xF6glichkeiten testen"));
        kltestcb->setChecked((programState().SetzTests & 2u) != 0);
    }
    LayoutButtons();
}

// Modes 1 and 3 are chain views: command box and lists disappear and both plans stop taking input.
// Mode 2 keeps them and lays panel1 over the unit list. Mode 0 and modes above 3 need no panel and
// leave after the normal view is restored.
void THauptplan::SetDisplayMode(int mode)
{
    DisplayMode = mode;
    const bool chainView = mode == 1 || mode == 3;
    Kettenansicht = chainView;
    GroupBox1->setVisible(!chainView);
    vbox1->setVisible(!chainView);
    vinfolistbox->setVisible(!chainView);
    for (tstundenplan* grid : {kplan1, lplan1})
        grid->SetInteraction(!chainView);
    if (mode == 0 || mode > 3) {
        panel1->hide();
        return;
    }
    setLabelColour(Label3, programState().Colors.vcStart);
    setLabelColour(Label4, programState().Colors.vcZiel);
    Label3->setVisible(mode != 3);
    Label4->setVisible(mode != 3);
    GroupBox2->setVisible(mode == 3);
    GroupBox3->setVisible(mode == 3);
    if (mode == 2) {
        Label5->setText(QStringLiteral("Start und Ziel festlegen"));
        // The list has its own parent, so its corner is converted to the central widget's
        // coordinates before the panel is laid over it.
        const QPoint at = vbox1->mapTo(centralWidget(), QPoint(0, 0));
        panel1->setGeometry(at.x(), at.y(), vbox1->width(), vboxpanel->height());
    } else {
        Label5->setText(mode == 1 ? layoutQ("Verlegungskette genau pr\xFC" "fen!") : QString());
        // In the chain views the panel takes the whole navigation column, whose contents were
        // hidden above.
        panel1->setGeometry(nav_panel->x(), 0, nav_panel->width(), std::max(1, klplanpanel->height() - 2));
    }
    if (mode == 3) {
        const std::array<Color, 4> levels{programState().Colors.wc1, programState().Colors.wc2, programState().Colors.wc3, programState().Colors.wc4};
        const std::array<const char*, 4> names{"Stufe-1", "Stufe-2", "Stufe-3", "Stufe-4"};
        // Colour and label belong together by index, and a label that is not found is passed over.
        for (std::size_t i = 0; i < 4; ++i)
            if (auto* label = GroupBox2->findChild<QLabel*>(QString::fromLatin1(names[i])))
                setLabelColour(label, levels[i]);
        if (auto* label = GroupBox3->findChild<QLabel*>(QStringLiteral("RahmenT")))
            setLabelColour(label, programState().Colors.wc5);
        if (auto* label = GroupBox3->findChild<QLabel*>(QStringLiteral("RahmenD")))
            setLabelColour(label, programState().Colors.vcDoppel);
    }
    panel1->show();
    // Brings the panel in front of the widgets whose area it shares.
    panel1->raise();
}

} // namespace korva
