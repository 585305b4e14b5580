/*
 * Builds the window for editing a print layout: a diagram of nested boxes on the left and tabbed
 * property pages on the right. Slots of the widgets pass changes to the logic object, which holds
 * the elements and the current index; pages and diagram are then filled again from the elements.
 * While pages are filled, m_filling keeps the slots from writing values back. Typed text waits in
 * Edit1, marked by m_textEdited, until the field is left or CommitPendingEdits fetches it, which
 * is why commands such as save, paste, preview and print call that first. ShowElement is the
 * common refresh after a change of element, and RedrawDiagram must compute the boxes before they
 * are painted or measured.
 */
#include "printing/qt_layout_editor.h"

#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_colour_controls.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_real_spin_edit.h"
#include "printing/element_tree.h"
#include "printing/field_codes.h"
#include "printing/layout_diagram_logic.h"
#include "printing/layout_file.h"
#include "printing/page_metrics.h"
#include "printing/printing_services.h"
#include "printing/qt_layout_wizard.h"
#include "printing/qt_field_dialog.h"
#include "printing/qt_new_element_dialog.h"
#include "printing/qt_print_preview.h"
#include "printing/qt_line_style_box.h"
#include "printing/qt_line_dialog.h"
#include "printing/qt_print.h"
#include "printing/qt_page_setup_dialog.h"
#include "printing/selection_types.h"
#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korva {

namespace {

// Turns the program's single-byte text into Qt's Unicode. Literals with umlaut escapes such as
// "\xE4" have to pass through here; plain ASCII ones may use QStringLiteral.
QString editorQ(const std::string& text) { return platform::toQString(text); }

// The position in this list is the BackStyle value itself: hinterart writes its index into the
// element and shows BackStyle as an index. Reordering the names would change the meaning of
// existing elements.
const char* const kBackStyleNames[] = {"Einfarbig", "kein Hintergrund", "Waagerecht", "Senkrecht",
                                       "Diagonal1", "Diagonal2", "Kreuz", "Diagonalkreuz"};

// Red lies in the lowest byte, so 0x00FF8000 gives red 0, green 128 and blue 255. The top byte is
// ignored.
QColor ColourOf(std::uint32_t c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// Font for the sample label only: the element itself keeps its empty name or odd size.
QFont EditorFontOf(const tvformatelement2& e)
{
    QFont font(e.FontName.empty() ? QStringLiteral("Arial") : editorQ(e.FontName.str()));
    // Qt refuses point sizes of zero or less, so these are shown as 1 point.
    font.setPointSize(std::max<int>(1, e.FontSize));
    font.setBold(e.FontStyle & kFontBold);
    font.setItalic(e.FontStyle & kFontItalic);
    font.setUnderline(e.FontStyle & kFontUnderline);
    font.setStrikeOut(e.FontStyle & kFontStrikeOut);
    return font;
}

// A null element belongs to no kind, so callers may pass the current element unchecked.
bool Kind(const tvformatelement2* e, std::initializer_list<int> kinds)
{
    return e != nullptr && std::find(kinds.begin(), kinds.end(), int(e->Art)) != kinds.end();
}

} // namespace

// ---------------------------------------------------------------- diagram

LayoutDiagramView::LayoutDiagramView(Tdedit& editor) : QWidget(nullptr), m_editor(editor)
{
    setObjectName(QStringLiteral("Image1"));
    // Without tracking, Qt sends move events only while a button is held. The hover mode would
    // then never be found, and mousePressEvent could not start a drag.
    setMouseTracking(true);
}

// Paints the tree from element 0 and then the current element once more, since later sisters may
// have covered it.
void LayoutDiagramView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(192, 192, 192));
    QFont small(QStringLiteral("Small Fonts"));
    // Eight pixels fit the line step of 10 pixels that drawElement uses for its labels.
    small.setPixelSize(8);
    p.setFont(small);
    if (m_editor.m_logic.layout().element(0) == nullptr)
        return;
    drawElement(p, 0);
    // The current element lies on top with its subtree.
    if (m_editor.m_logic.current() > 0)
        drawElement(p, m_editor.m_logic.current());
}

// Draws one box with its labels and reference arrows, then its daughters on top by recursion. The
// Bild values are only read here; they come from ComputeDiagramBoxes, or from a drag in progress.
// The recursion ends because it only ever goes to higher indices.
void LayoutDiagramView::drawElement(QPainter& p, int index)
{
    const tdruckformat2& layout = m_editor.m_logic.layout();
    const tvformatelement2* e = layout.element(index);
    if (e == nullptr)
        return;
    const bool current = index == m_editor.m_logic.current();
    const QRect box(e->BildX, e->BildY, e->BildBreite, e->BildHoehe);
    p.setPen(QPen(current ? Qt::red : Qt::black, 1));
    p.setBrush(current ? QColor(128, 128, 128) : QColor(Qt::white));
    p.drawRect(box);
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    // The inner lines are offsets from the box's own corner, and 0 means there is no such line.
    // With BildX 20 and BildInnenX 15 the dotted line stands at x = 35.
    if (e->BildInnenX != 0)
        p.drawLine(e->BildX + e->BildInnenX, e->BildY, e->BildX + e->BildInnenX, e->BildY + e->BildHoehe);
    if (e->BildInnenY != 0)
        p.drawLine(e->BildX, e->BildY + e->BildInnenY, e->BildX + e->BildBreite, e->BildY + e->BildInnenY);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    const QRect inner = box.adjusted(1, 1, -1, -1);
    // Long names and contents are cut off at the box edge. The state is saved because the clip
    // must go again before the arrows are drawn.
    p.save();
    p.setClipRect(inner);
    p.drawText(inner, Qt::AlignLeft | Qt::AlignTop, editorQ(ElementKindName(e->Art)));
    if (e->Art >= kArtListe && e->Art <= kArtTextfeld)
        p.drawText(inner.adjusted(0, 10, 0, 0), Qt::AlignLeft | Qt::AlignTop, editorQ(e->Inhalt));
    // The selection type of a list's or table's heads in its corners.
    if (e->Art == kArtListe || e->Art == kArtTabelle) {
        // Element 0 is the root and cannot be a head, so only an index above 0 counts as found.
        // The row head's type goes to the lower left corner.
        const int row = FindChildElement(layout, index, index, kArtZeilenkopf);
        if (row > 0)
            p.drawText(QRect(e->BildX + 1, e->BildY + e->BildHoehe - 10, std::max(1, int(e->BildInnenX)), 10),
                       Qt::AlignLeft, editorQ(SelectionTypeName(SelectionTypeTable(), layout.element(row)->Sort)));
        // A list is not searched for a column head: the -1 skips the label in the upper right
        // corner.
        const int column = e->Art == kArtTabelle ? FindChildElement(layout, index, index, kArtSpaltenkopf) : -1;
        if (column > 0)
            p.drawText(QRect(e->BildX + e->BildBreite - 30, e->BildY + 1, 30, std::max(1, e->BildInnenY - 1)),
                       Qt::AlignLeft, editorQ(SelectionTypeName(SelectionTypeTable(), layout.element(column)->Sort)));
    }
    // The arrows start at the box edge and run outside it, so the clip has to be lifted first.
    p.restore();
    // Blue arrows from where the position is measured.
    if (Kind(e, {1, 2, 3, 4, 8, 9, 10}) && index > 0) {
        const tvformatelement2* m = layout.element(e->Mutter);
        if (m != nullptr) {
            // Walks back from the element to the nearest earlier sister that is not itself
            // measured from the far end in this direction. Descendants of earlier sisters lie
            // between them in the array and are passed over by the test of Mutter. Returns null
            // for a first daughter.
            const auto sister = [&](bool vertical) -> const tvformatelement2* {
                for (int j = index - 1; j > e->Mutter; --j)
                    if (const tvformatelement2* s = layout.element(j);
                        s && s->Mutter == e->Mutter && (vertical ? s->YBezug : s->XBezug) != kBezugVonEnde)
                        return s;
                return nullptr;
            };
            p.setPen(QPen(Qt::blue, 1));
            const tvformatelement2* sx = sister(false);
            // The x from which the position counts: the right edge of the predecessor, the right
            // edge of the mother, or the mother's left edge. A reference to a predecessor that
            // does not exist also falls back to the mother's left edge.
            const int rx = e->XBezug == kBezugVorgaenger && sx ? sx->BildX + sx->BildBreite
                           : e->XBezug == kBezugVonEnde        ? m->BildX + m->BildBreite
                                                               : m->BildX;
            // Four points make a line with slanted ends. For BildX 50, BildY 20 and rx 10 they are
            // (50,26), (47,23), (13,23) and (10,26).
            const QPoint hx[] = {{e->BildX, e->BildY + 6}, {e->BildX - 3, e->BildY + 3}, {rx + 3, e->BildY + 3}, {rx, e->BildY + 6}};
            p.drawPolyline(hx, 4);
            const tvformatelement2* sy = sister(true);
            // The same choice as for rx, downwards: lower edge of the predecessor, lower edge of
            // the mother, or the mother's top.
            const int ry = e->YBezug == kBezugVorgaenger && sy ? sy->BildY + sy->BildHoehe
                           : e->YBezug == kBezugVonEnde        ? m->BildY + m->BildHoehe
                                                               : m->BildY;
            const QPoint vy[] = {{e->BildX + 6, e->BildY}, {e->BildX + 3, e->BildY - 3}, {e->BildX + 3, ry + 3}, {e->BildX + 6, ry}};
            p.drawPolyline(vy, 4);
        }
    }
    // Daughters stand behind their mother in the array, so the search can start at the next index.
    // Count is itself a valid index, hence the <=.
    for (int j = index + 1; j <= layout.Count; ++j)
        if (const tvformatelement2* d = layout.element(j); d && d->Mutter == index)
            drawElement(p, j);
}

// Does two jobs: during a drag it moves the edge or box, otherwise it finds out what a press at
// this place would take hold of and shows that by the cursor.
void LayoutDiagramView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (m_mode & kDiagramDragging) {
        int x = at.x(), y = at.y();
        // Confined before use, so the box cannot be pulled beyond the bounds worked out when the
        // drag began.
        m_bounds.confine(x, y);
        DiagramDragTo(m_editor.m_logic.layout(), m_editor.m_logic.current(), m_mode, x, y);
        // Only a repaint: RedrawDiagram would compute the boxes afresh from the elements in the
        // middle of the drag.
        update();
        return;
    }
    // The result is kept, because mousePressEvent does not test the position again but relies on
    // the mode of the last move.
    m_mode = DiagramHoverMode(m_editor.m_logic.layout(), m_editor.m_logic.current(), at.x(), at.y());
    switch (m_mode) {
    case kDiagramLeft:
    case kDiagramRight:
    case kDiagramMinWidth: setCursor(Qt::SizeHorCursor); break;
    case kDiagramTop:
    case kDiagramBottom:
    case kDiagramMinHeight: setCursor(Qt::SizeVerCursor); break;
    case kDiagramWhole: setCursor(Qt::SizeAllCursor); break;
    default: unsetCursor(); break;
    }
}

void LayoutDiagramView::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // A drag needs a mode from hovering and an element other than the root. The mode bits stay set
    // beside the dragging bit, so later moves know which edge is held.
    if (event->button() == Qt::LeftButton && m_mode != 0 && m_editor.m_logic.current() > 0) {
        m_mode |= kDiagramDragging;
        // Worked out once, from the state before the drag has changed anything.
        m_bounds = DiagramDragBounds(m_editor.m_logic.layout(), m_editor.m_logic.current(), m_mode);
        return;
    }
    // Away from the current element's handles a press of any button selects. SelectElement ignores
    // an index outside the layout, so a click beside the boxes needs no test here.
    if (m_mode == 0)
        m_editor.SelectElement(DiagramElementAt(m_editor.m_logic.layout(), at.x(), at.y()));
}

void LayoutDiagramView::mouseReleaseEvent(QMouseEvent* event)
{
    // A release that ends no left-button drag of an element clears the dragging bit only; the
    // hover mode stays for the next press.
    if (event->button() != Qt::LeftButton || !(m_mode & kDiagramDragging) || m_editor.m_logic.current() <= 0) {
        m_mode &= ~kDiagramDragging;
        return;
    }
    int x = event->position().toPoint().x(), y = event->position().toPoint().y();
    m_bounds.confine(x, y);
    // DiagramRelease still needs the mode, while the member is reset first; the next move finds a
    // new hover mode.
    const int mode = m_mode;
    m_mode = 0;
    unsetCursor();
    // The exact comparison is met only by a move of the whole box, without any edge bits.
    if (mode == (kDiagramDragging | kDiagramWhole))
        m_editor.CommitPendingEdits();
    DiagramRelease(m_editor.m_logic, mode, x, y);
    // Fills the size fields with the new measures and computes the boxes anew, which replaces the
    // provisional ones of the drag.
    m_editor.ShowElement(m_editor.m_logic.current());
}

// ---------------------------------------------------------------- window

Tdedit::Tdedit(QWidget* owner, tdaten2& plan, bool dayData)
    : FormWindow<QDialog>(owner), m_logic(plan, dayData), m_plan(plan)
{
    setObjectName(QString::fromLatin1(kLayoutEditorFormName));
    // The zoom lives in the shared printing services and not in the window, so it is set here for
    // each editor that opens.
    printingServices().DiagramZoom = 0.1;
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(2, 2, 2, 2);
    buildMenus(box);

    auto* left = new QWidget(this);
    auto* leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(0, 0, 0, 0);
    auto* tools = new QHBoxLayout;
    // The order counts twice: it numbers the object names SpeedButton1 to SpeedButton6 and gives
    // the indices used by the connections below. Two tooltips are split after an escape because a
    // following hex digit would be read as part of it, as in "\xE4c".
    const std::pair<const char*, const char*> buttons[] = {{"<<", "Tiefere Ebene"}, {"<", "Vorheriges Element"},
                                                           {">", "N\xE4" "chstes Element"}, {">>", "H\xF6here Ebene"},
                                                           {"+", "Vergr\xF6\xDF" "ern"}, {"-", "Verkleinern"}};
    for (int i = 0; i < 6; ++i) {
        auto* b = new QToolButton(left);
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
        b->setText(editorQ(buttons[i].first));
        b->setToolTip(editorQ(buttons[i].second));
        b->setAutoRaise(true);
        tools->addWidget(b);
        SpeedButtons[static_cast<std::size_t>(i)] = b;
    }
    tools->addStretch(1);
    connect(SpeedButtons[0], &QToolButton::clicked, this, [this] { Step(EditorStep::LowerLevel); });
    connect(SpeedButtons[1], &QToolButton::clicked, this, [this] { Step(EditorStep::Previous); });
    connect(SpeedButtons[2], &QToolButton::clicked, this, [this] { Step(EditorStep::Next); });
    connect(SpeedButtons[3], &QToolButton::clicked, this, [this] { Step(EditorStep::HigherLevel); });
    connect(SpeedButtons[4], &QToolButton::clicked, this, [this] { Zoom(true); });
    connect(SpeedButtons[5], &QToolButton::clicked, this, [this] { Zoom(false); });
    leftBox->addLayout(tools);
    m_scroll = new QScrollArea(left);
    // Created without a parent; setWidget hands it to the scroll area, which then owns it. The
    // scroll area does not resize it, so RedrawDiagram sets its size.
    Image1 = new LayoutDiagramView(*this);
    m_scroll->setWidget(Image1);
    leftBox->addWidget(m_scroll, 1);

    auto* right = new QWidget(this);
    auto* rightBox = new QVBoxLayout(right);
    rightBox->setContentsMargins(0, 0, 0, 0);
    Label9 = new QLabel(right);
    Label9->setObjectName(QStringLiteral("Label9"));
    QFont bold = Label9->font();
    bold.setBold(true);
    Label9->setFont(bold);
    Eigenschaften1 = new QTabWidget(right);
    Eigenschaften1->setObjectName(QStringLiteral("Eigenschaften1"));
    // The order of the tabs matters: InsertField takes index 1 for the text page.
    Eigenschaften1->addTab(buildSizePage(), editorQ("Ma\xDF" "e und Position"));
    Eigenschaften1->addTab(buildTextPage(), QStringLiteral("Text/Filter"));
    Eigenschaften1->addTab(buildBorderPage(), QStringLiteral("Rahmen"));
    Eigenschaften1->addTab(buildParameterPage(), QStringLiteral("Parameter"));
    // Connected only after the tabs are in, since adding the first tab already emits
    // currentChanged and ShowElement would then reach for widgets not yet built.
    connect(Eigenschaften1, &QTabWidget::currentChanged, this, [this](int) {
        if (!m_filling)
            ShowElement(m_logic.current());
    });
    rightBox->addWidget(Label9);
    rightBox->addWidget(Eigenschaften1, 1);

    m_splitter = new QSplitter(this);
    m_splitter->addWidget(left);
    m_splitter->addWidget(right);
    box->addWidget(m_splitter, 1);

    // Default size for a first start; a stored placement replaces it before the splitter is
    // divided by the window's width.
    resize(900, 620);
    int split = 200;
    if (programState().MainIniFile) {
        RestoreFormPlacement(*programState().MainIniFile, *this, kLayoutEditorSection);
        split = programState().MainIniFile->ReadInteger(kLayoutEditorSection, "Split1", 200);
    }
    // Keeps at least 200 for the property pages. In a window 900 wide a split of 200 gives 200 and
    // 700, while a stored 800 gives 800 and 200, which the splitter scales to its real width.
    m_splitter->setSizes({split, std::max(200, width() - split)});
    // Computes the boxes itself, so it may run before the first RedrawDiagram inside ShowElement.
    fitDiagramPanel();
    updateTitle();
    // Starts on the root, where the property pages are hidden and no element commands are offered
    // except pasting or creating a daughter.
    ShowElement(0);
}

Tdedit::~Tdedit() = default;

// Connects each menu entry to its method. The entries that ShowElement switches on and off with
// the current element and the clipboard are kept in members.
void Tdedit::buildMenus(QVBoxLayout* box)
{
    auto* bar = new QMenuBar(this);
    // Keeps the bar inside the dialog on platforms that would otherwise move it to the screen's
    // own menu bar.
    bar->setNativeMenuBar(false);
    const auto add = [this](QMenu* menu, const char* caption, auto slot) {
        QAction* a = menu->addAction(editorQ(caption));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu* file = bar->addMenu(QStringLiteral("Format&datei"));
    Oeffnen1 = add(file, "\xD6&ffnen", [this] { Open(); });
    Speichern1 = add(file, "&Speichern", [this] { Save(); });
    SpeichernUnter1 = add(file, "Speichern &unter", [this] { SaveUnder(); });
    add(file, "&Drucker einrichten", [this] { PrinterSetup(); });
    add(file, "Sei&te einrichten", [this] { PageSetup(); });
    // Leaves through reject like the Escape key, so placement, pending input and the question
    // about saving are handled in one place.
    add(file, "&Beenden", [this] { reject(); });
    QMenu* element = bar->addMenu(QStringLiteral("Element"));
    Ausschneiden1 = add(element, "Ausschneiden", [this] { CutOrCopy(true); });
    Kopieren1 = add(element, "Kopieren", [this] { CutOrCopy(false); });
    PasteBefore1 = add(element, "Davor einf\xFCgen", [this] { PasteSister(false); });
    PasteDaughter1 = add(element, "Einf\xFCgen", [this] { PasteDaughter(); });
    PasteAfter1 = add(element, "Danach einf\xFCgen", [this] { PasteSister(true); });
    QMenu* fresh = element->addMenu(QStringLiteral("Neues Element"));
    NewBefore1 = add(fresh, "Davor einf\xFCgen", [this] { NewElement(NewElementPlace::Before); });
    NewDaughter1 = add(fresh, "Als Tochter", [this] { NewElement(NewElementPlace::Daughter); });
    NewAfter1 = add(fresh, "Danach einf\xFCgen", [this] { NewElement(NewElementPlace::After); });
    QMenu* change = bar->addMenu(editorQ("\xC4ndern"));
    add(change, "Schrift", [this] { ChangeFont(); });
    QMenu* output = bar->addMenu(QStringLiteral("Ausgabe"));
    add(output, "Vorschau", [this] { Preview(); });
    add(output, "Drucker", [this] { Print(); });
    // Sits directly in the bar and not in a menu. It is hidden, not just disabled, for elements
    // that have no text.
    Feldeinfgen1 = bar->addAction(editorQ("Feld einf\xFCgen"));
    connect(Feldeinfgen1, &QAction::triggered, this, [this] { InsertField(false); });
    box->setMenuBar(bar);
}

// Builds the page of measures and references. The widgets get their values and limits later, in
// fillSizeFields.
QWidget* Tdedit::buildSizePage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    // Creates one framed number field and stores it through the reference in the member named by
    // the caller.
    const auto field = [&](TSpinrEdit*& spin, const char* name, const char* caption, int row, int column) {
        auto* panel = new QGroupBox(editorQ(caption), page);
        panel->setAlignment(Qt::AlignHCenter);
        auto* l = new QVBoxLayout(panel);
        spin = new TSpinrEdit(panel);
        spin->setObjectName(QString::fromLatin1(name));
        spin->SetDezimalen(2);
        spin->SetIncrement(0.1);
        spin->SetMaxLength(5);
        l->addWidget(spin);
        grid->addWidget(panel, row, column);
        // The pair lets fillSizeFields hide a field together with its frame, and
        // CommitPendingEdits look for the field that has the focus.
        m_sizePanels.emplace_back(spin, panel);
        // Steps count at once, typed values when the field is left.
        TSpinrEdit* s = spin;
        // Modified tells typing from stepping here. Signals that arrive while fields are being
        // filled are dropped by sizeChanged.
        connect(spin, &TSpinrEdit::changed, this, [this, s] {
            if (!s->Modified())
                sizeChanged(s);
        });
        connect(spin, &QAbstractSpinBox::editingFinished, this, [this, s] {
            if (s->Modified())
                sizeChanged(s);
        });
    };
    // Row 1 is left free by these calls for the two reference boxes, which belong to the positions
    // above them.
    field(xpo1, "xpo1", "x-Position(cm)", 0, 0);
    field(ypo1, "ypo1", "y-Position(cm)", 0, 1);
    field(breite, "breite", "Minimalbreite(cm)", 2, 0);
    field(hoehe, "hoehe", "Minimalh\xF6he(cm)", 2, 1);
    field(maxbreite, "maxbreite", "Maximalbreite(cm)", 3, 0);
    field(maxhoehe, "maxhoehe", "Maximalh\xF6he(cm)", 3, 1);
    field(xnach1, "xnach1", "Abstand rechts(cm)", 4, 0);
    field(ynach1, "ynach1", "Abstand unten(cm)", 4, 1);
    m_referencePanel = new QWidget(page);
    auto* refs = new QHBoxLayout(m_referencePanel);
    refs->setContentsMargins(0, 0, 0, 0);
    xpocombo = new QComboBox(m_referencePanel);
    xpocombo->setObjectName(QStringLiteral("xpocombo"));
    ypocombo = new QComboBox(m_referencePanel);
    ypocombo->setObjectName(QStringLiteral("ypocombo"));
    refs->addWidget(xpocombo);
    refs->addWidget(ypocombo);
    grid->addWidget(m_referencePanel, 1, 0, 1, 2);
    m_alignmentPanel = new QWidget(page);
    auto* align = new QFormLayout(m_alignmentPanel);
    xauscombo = new QComboBox(m_alignmentPanel);
    xauscombo->setObjectName(QStringLiteral("xauscombo"));
    // The index is the stored alignment: 0 left, 1 right, 2 centred. fillSizeFields reads it back
    // from two bits of PosBezug, and the vertical box works alike.
    xauscombo->addItems({editorQ("linksb\xFCndig"), editorQ("rechtsb\xFCndig"), QStringLiteral("zentriert")});
    yauscombo = new QComboBox(m_alignmentPanel);
    yauscombo->setObjectName(QStringLiteral("yauscombo"));
    yauscombo->addItems({editorQ("obenb\xFCndig"), editorQ("untenb\xFCndig"), QStringLiteral("zentriert")});
    align->addRow(QStringLiteral("x-Ausrichtung"), xauscombo);
    align->addRow(QStringLiteral("y-Ausrichtung"), yauscombo);
    grid->addWidget(m_alignmentPanel, 5, 0, 1, 2);
    grid->setRowStretch(6, 1);
    const auto combo = [this](QComboBox* c, auto apply) {
        // The signal activated comes from a choice by the user, not from setCurrentIndex, so
        // filling the box does not by itself call the logic.
        connect(c, QOverload<int>::of(&QComboBox::activated), this, [this, apply](int index) {
            if (m_filling)
                return;
            apply(index);
            afterChange();
        });
    };
    combo(xpocombo, [this](int i) { m_logic.setReference(false, i); });
    combo(ypocombo, [this](int i) { m_logic.setReference(true, i); });
    combo(xauscombo, [this](int i) { m_logic.setAlignment(false, i); });
    combo(yauscombo, [this](int i) { m_logic.setAlignment(true, i); });
    return page;
}

// Builds the page for text, sorting and filters. Which parts are seen depends on the kind of
// element and is decided in fillTextPage and showSpecialFilters.
QWidget* Tdedit::buildTextPage()
{
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    Schriftart = new QLabel(QStringLiteral("Schriftart"), page);
    Schriftart->setObjectName(QStringLiteral("Schriftart"));
    // A label has no signal for a double click, so eventFilter catches it and opens the font
    // dialog.
    Schriftart->installEventFilter(this);
    box->addWidget(Schriftart);
    auto* text = new QHBoxLayout;
    Edit1 = new QLineEdit(page);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setToolTip(QStringLiteral("Inhalt"));
    SpeedButton7 = new QToolButton(page);
    SpeedButton7->setObjectName(QStringLiteral("SpeedButton7"));
    SpeedButton7->setText(QStringLiteral("F"));
    SpeedButton7->setToolTip(editorQ("Feld einf\xFCgen"));
    SpeedButton8 = new QToolButton(page);
    SpeedButton8->setObjectName(QStringLiteral("SpeedButton8"));
    SpeedButton8->setText(QStringLiteral("B"));
    SpeedButton8->setToolTip(editorQ("Bedingung einf\xFCgen"));
    text->addWidget(Edit1, 1);
    text->addWidget(SpeedButton7);
    text->addWidget(SpeedButton8);
    box->addLayout(text);
    // textEdited is not emitted by setText, so showing another element does not mark the text as
    // changed.
    connect(Edit1, &QLineEdit::textEdited, this, [this] { m_textEdited = true; });
    connect(Edit1, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the field is left without a change. Without the flag,
        // merely passing through would write the text back.
        if (m_filling || m_logic.current() <= 0 || !m_textEdited)
            return;
        m_logic.setText(platform::fromQString(Edit1->text()));
        m_textEdited = false;
        RedrawDiagram();
    });
    connect(SpeedButton7, &QToolButton::clicked, this, [this] { InsertField(false); });
    connect(SpeedButton8, &QToolButton::clicked, this, [this] { InsertField(true); });

    m_sortPanel = new QWidget(page);
    auto* sort = new QHBoxLayout(m_sortPanel);
    sort->setContentsMargins(0, 0, 0, 0);
    SorteLabel = new QLabel(QStringLiteral("sortiert nach"), m_sortPanel);
    Sorte = new QComboBox(m_sortPanel);
    Sorte->setObjectName(QStringLiteral("Sorte"));
    // The offer depends on whether the layout is for day data, so an index in this box is not a
    // position in the full table. The slot below therefore searches by name.
    for (const std::string& name : OfferedSelectionTypes(m_logic.dayData()))
        Sorte->addItem(editorQ(name));
    cbaufsteigend = new QCheckBox(QStringLiteral("aufsteigend sortiert"), m_sortPanel);
    cbaufsteigend->setObjectName(QStringLiteral("cbaufsteigend"));
    sort->addWidget(SorteLabel);
    sort->addWidget(Sorte, 1);
    sort->addWidget(cbaufsteigend);
    box->addWidget(m_sortPanel);
    connect(Sorte, QOverload<int>::of(&QComboBox::activated), this, [this](int) {
        if (m_filling)
            return;
        const int position = FindSelectionTypeByName(SelectionTypeTable(), platform::fromQString(Sorte->currentText()));
        // Positions count from 1 and the table from 0: position 1 is entry [0]. A result of 0 or
        // less leaves the letter as it is.
        if (position > 0)
            m_logic.setSortLetter(SelectionTypeTable()[position - 1].letter);
        // The diagram shows the type's name in the corners of lists and tables, so it has to be
        // drawn again.
        afterChange();
    });
    connect(cbaufsteigend, &QCheckBox::clicked, this, [this](bool on) {
        if (!m_filling)
            m_logic.setAscending(on);
    });

    m_filterPanel = new QWidget(page);
    auto* filter = new QFormLayout(m_filterPanel);
    Edit2 = new QLineEdit(m_filterPanel);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    // Shows only a description of the filter. Editing goes by double click through eventFilter,
    // which opens the selection.
    Edit2->setReadOnly(true);
    Edit2->setToolTip(QStringLiteral("Doppelklick zur Bearbeitung"));
    Edit2->installEventFilter(this);
    filter->addRow(QStringLiteral("Filter"), Edit2);
    box->addWidget(m_filterPanel);

    Spezialfilter = new QGroupBox(QStringLiteral("Spezialfilter"), page);
    auto* special = new QVBoxLayout(Spezialfilter);
    const char* const specials[] = {"Filter: Klassenstufe", "Filter: Pause", "Filter: Mittagspause", "Filter: Tageswechsel"};
    for (int i = 0; i < 4; ++i) {
        auto* c = new QCheckBox(editorQ(specials[i]), Spezialfilter);
        special->addWidget(c);
        SpecialFilterBoxes[static_cast<std::size_t>(i)] = c;
        // The boxes stand for the values 1, 2, 4 and 8 in YNach, in the order of the captions. The
        // loops in showSpecialFilters count on the same order.
        const std::int16_t bit = static_cast<std::int16_t>(1 << i);
        connect(c, &QCheckBox::clicked, this, [this, bit](bool on) {
            if (m_filling || !m_logic.currentElement())
                return;
            // The other bits are kept: with 5 stored, switching off the box for 4 leaves 1, and
            // switching on the box for 2 gives 7.
            const std::int16_t old = m_logic.currentElement()->YNach;
            m_logic.SetYNach(on ? (old | bit) : (old & ~bit));
            // The ordinary filter line disappears once a special filter is set and returns when
            // the last one is cleared.
            showSpecialFilters();
        });
    }
    box->addWidget(Spezialfilter);
    ffarbecb = new QCheckBox(QStringLiteral("Schriftfarbe=Fachfarbe"), page);
    ffarbecb->setObjectName(QStringLiteral("ffarbecb"));
    connect(ffarbecb, &QCheckBox::clicked, this, [this](bool on) {
        if (!m_filling)
            m_logic.setFlag(kWartSchriftfarbeFachfarbe, on);
    });
    box->addWidget(ffarbecb);
    box->addStretch(1);
    return page;
}

// Builds the page for the four edge lines and the background. The samples are pictures, painted by
// fillBorderPage.
QWidget* Tdedit::buildBorderPage()
{
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    auto* lines = new QGroupBox(QStringLiteral("Randlinien"), page);
    auto* form = new QFormLayout(lines);
    // The order must agree with BorderSide, since eventFilter casts the index of the sample
    // clicked to that type. The same order holds for the array in fillBorderPage.
    const char* const names[] = {"links", "rechts", "oben", "unten", "alle"};
    for (int i = 0; i < 5; ++i) {
        auto* sample = new QLabel(lines);
        // Names run from Image2 to Image6, because Image1 is the diagram.
        sample->setObjectName(QStringLiteral("Image%1").arg(i + 2));
        sample->setFixedSize(120, 16);
        sample->setToolTip(QStringLiteral("Doppelklick zur Bearbeitung"));
        sample->installEventFilter(this);
        form->addRow(QString::fromLatin1(names[i]), sample);
        BorderSamples[static_cast<std::size_t>(i)] = sample;
    }
    box->addWidget(lines);
    Hintergrund = new QGroupBox(QStringLiteral("Hintergrund"), page);
    auto* back = new QFormLayout(Hintergrund);
    hinterfarbe = new TColorComboBox(Hintergrund);
    hinterfarbe->setObjectName(QStringLiteral("hinterfarbe"));
    hinterfarbe->SetMitFachFarbe(true);
    hinterart = new QComboBox(Hintergrund);
    hinterart->setObjectName(QStringLiteral("hinterart"));
    for (const char* name : kBackStyleNames)
        hinterart->addItem(editorQ(name));
    back->addRow(QStringLiteral("Farbe"), hinterfarbe);
    back->addRow(QStringLiteral("Muster"), hinterart);
    connect(hinterfarbe, &TCustomColorComboBox::clicked, this, [this] {
        if (m_filling || !m_logic.currentElement())
            return;
        // Colour and pattern are set by one call, so each of the two slots passes the stored value
        // of the other.
        m_logic.setBackground(static_cast<std::uint32_t>(hinterfarbe->SelectedColor()), m_logic.currentElement()->BackStyle);
    });
    connect(hinterart, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        if (m_filling || !m_logic.currentElement())
            return;
        m_logic.setBackground(m_logic.currentElement()->BackColor, static_cast<std::uint8_t>(index));
    });
    box->addWidget(Hintergrund);
    box->addStretch(1);
    return page;
}

// Makes one check box for each flag of the table. All are created at once and fillParameterPage
// shows those that suit the current element.
QWidget* Tdedit::buildParameterPage()
{
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    // The namespace is needed: inside the class the plain name means the member list that is
    // filled here.
    for (const FlagBox& flag : korva::FlagBoxes()) {
        auto* c = new QCheckBox(editorQ(flag.caption), page);
        c->setObjectName(QString::fromLatin1(flag.name));
        // The bit travels with the widget, so fillParameterPage can test the flag without going
        // back to the table.
        c->setProperty("bit", int(flag.bit));
        box->addWidget(c);
        FlagBoxes.push_back(c);
        const std::uint16_t bit = flag.bit;
        connect(c, &QCheckBox::clicked, this, [this, bit](bool on) {
            if (m_filling)
                return;
            m_logic.setFlag(bit, on);
            // This flag alone has all pages and the diagram filled again; the others change just
            // their bit.
            if (bit == kWartBegrenzungMissachten)
                ShowElement(m_logic.current());
        });
    }
    box->addStretch(1);
    return page;
}

void Tdedit::updateTitle() { setWindowTitle(editorQ(m_logic.title())); }

// Reads the element back after a change, so the fields show what the logic has stored and not what
// was typed.
void Tdedit::afterChange()
{
    fillSizeFields();
    RedrawDiagram();
}

// A layout opened or begun shows its whole page in the diagram: the panel widens to it, frame
// and bar included, as far as the property pages keep their own width.
void Tdedit::fitDiagramPanel()
{
    // The image width is taken from the computed boxes, and a newly opened layout may have none
    // yet.
    ComputeDiagramBoxes(m_logic.layout());
    // Room for the picture, both frames, a vertical scroll bar and 4 spare pixels: a picture of
    // 600 with a frame of 1 and a bar of 16 needs 622.
    const int need = DiagramImageWidth(m_logic.layout()) + 2 * m_scroll->frameWidth() +
                     m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    const QList<int> sizes = m_splitter->sizes();
    // The panel is only ever widened here, so a wide division chosen by the user stays.
    if (need <= sizes.value(0))
        return;
    int total = sizes.value(0) + sizes.value(1);
    const int right = std::max(sizes.value(1), m_splitter->widget(1)->minimumSizeHint().width());
    // The window grows first, as far as the screen has room, then the pages give way.
    if (const QScreen* s = screen(); s && need + right > total) {
        // Limited by what the screen has left beside the window frame. The result is zero or
        // negative when the window already fills it.
        const int grow = std::min(need + right - total, s->availableGeometry().width() - frameGeometry().width());
        if (grow > 0) {
            resize(width() + grow, height());
            // The sizes were read before the window grew, so the sum is carried on by hand.
            total += grow;
        }
    }
    // With sizes 200 and 700, a need of 622, a growth of 100 and pages at least 250 wide, the
    // limit is 1000 - 250 = 750, so the diagram gets 622 and the pages 378. If the need were 800,
    // it would get 750.
    const int left = std::max(sizes.value(0), std::min(need, total - std::max(200, m_splitter->widget(1)->minimumSizeHint().width())));
    m_splitter->setSizes({left, total - left});
}

// Computing comes first, as both image measures depend on it. The explicit update is needed
// because resizing to the same size paints nothing.
void Tdedit::RedrawDiagram()
{
    ComputeDiagramBoxes(m_logic.layout());
    Image1->resize(DiagramImageWidth(m_logic.layout()), DiagramImageHeight(m_logic.layout()));
    Image1->update();
}

// Brings input that is still in the widgets into the current element. Must run while that element
// is still current, otherwise the text would go to another one. The root has no such fields and is
// left out.
void Tdedit::CommitPendingEdits()
{
    if (m_logic.current() <= 0)
        return;
    // A menu entry or tool button need not take the focus, so editingFinished may still be
    // outstanding for the field being typed in.
    for (auto& [spin, panel] : m_sizePanels)
        if (spin->hasFocus())
            spin->interpretText();
    // Only a text the user changed goes back: a stored text need not survive the round trip
    // through the word form unchanged.
    if (m_textEdited)
        m_logic.setText(platform::fromQString(Edit1->text()));
    m_textEdited = false;
    // Last, so that the constraints see the values just taken over.
    m_logic.applyConstraints();
}

// Changes the current element on behalf of the user. Pending input is committed before the index
// is tested, so a click on the current box commits as well.
void Tdedit::SelectElement(int index)
{
    if (m_logic.current() > 0)
        CommitPendingEdits();
    // Nothing to do for the same element, and indices outside 0 to Count, such as a miss in the
    // diagram, are ignored.
    if (index == m_logic.current() || index < 0 || index > m_logic.layout().Count)
        return;
    // Takes the focus from the edit field while the old element is still current. Its
    // editingFinished then reaches that element and not the new one.
    if (m_logic.current() > 0)
        Eigenschaften1->setFocus();
    m_logic.select(index);
    ShowElement(index);
}

// Makes an element current and brings header, commands, pages and diagram into line with it.
// Calling it for the element already current is the usual way to refresh after a change; input not
// yet committed is overwritten by that.
void Tdedit::ShowElement(int index)
{
    m_logic.select(index);
    Label9->setText(editorQ(m_logic.header()));
    // The root is the page itself: it can have daughters but no sisters, and cannot be cut or
    // copied.
    const bool root = m_logic.current() == 0;
    const bool clip = m_logic.clipboard().Count > 0;
    PasteDaughter1->setEnabled(clip);
    PasteBefore1->setEnabled(clip && !root);
    PasteAfter1->setEnabled(clip && !root);
    Ausschneiden1->setEnabled(!root);
    Kopieren1->setEnabled(!root);
    NewBefore1->setEnabled(!root);
    NewAfter1->setEnabled(!root);
    NewDaughter1->setEnabled(true);
    Eigenschaften1->setVisible(!root);
    if (root) {
        // fillTextPage, which otherwise decides about this entry, does not run for the root.
        Feldeinfgen1->setVisible(false);
        Feldeinfgen1->setEnabled(false);
    } else {
        // Without this, setting the widgets could run their slots and write half-filled pages back
        // into the element.
        m_filling = true;
        fillSizeFields();
        fillTextPage();
        fillBorderPage();
        fillParameterPage();
        m_filling = false;
    }
    RedrawDiagram();
}

// Shows the measures with their limits and hides the fields the element does not use. Called from
// ShowElement and also alone after a change.
void Tdedit::fillSizeFields()
{
    const tvformatelement2* e = m_logic.currentElement();
    if (e == nullptr || m_logic.current() == 0)
        return;
    // The former value is restored at the end, since ShowElement has more pages to fill after this
    // one with the flag still set.
    const bool was = m_filling;
    m_filling = true;
    const SizeFieldsShown shown = SizeFieldsOf(m_logic.layout(), m_logic.current());
    const EditLimits l = ComputeEditLimits(m_logic.layout(), m_logic.current());
    // The element stores hundredths of a centimetre: 250 is shown as 2.50. The range is widened to
    // take in the stored value, so with a limit of 5 and 620 stored the maximum becomes 6.2;
    // otherwise merely showing the element could alter its value.
    const auto set = [](TSpinrEdit* s, double lo, double hi, int value) {
        s->SetMinValue(std::min(lo, value / 100.0));
        s->SetMaxValue(std::max(hi, value / 100.0));
        s->SetValue(value / 100.0);
    };
    set(xpo1, l.xMin, l.xMax, e->XPos);
    set(ypo1, l.yMin, l.yMax, e->YPos);
    set(breite, l.widthMin, l.widthMax, e->XSizeMin);
    set(maxbreite, l.widthMin, l.widthMax, e->XSizeMax);
    set(hoehe, l.heightMin, l.heightMax, e->YSizeMin);
    set(maxhoehe, l.heightMin, l.heightMax, e->YSizeMax);
    set(xnach1, 0, l.distanceRightMax, e->XNach);
    set(ynach1, 0, l.distanceBottomMax, e->YNach);
    const std::pair<TSpinrEdit*, bool> visible[] = {{xpo1, shown.position},   {ypo1, shown.position},
                                                        {breite, shown.minWidth}, {hoehe, shown.minHeight},
                                                        {maxbreite, shown.maxWidth}, {maxhoehe, shown.maxHeight},
                                                        {xnach1, shown.distances}, {ynach1, shown.distances}};
    for (const auto& [spin, on] : visible)
        for (auto& [s, panel] : m_sizePanels)
            if (s == spin)
                panel->setVisible(on);
    m_referencePanel->setVisible(shown.references);
    // Filled anew each time because the fourth entry, measuring from the far side, exists only for
    // some kinds of element.
    xpocombo->clear();
    ypocombo->clear();
    xpocombo->addItems({QStringLiteral("von links"), editorQ("vom Vorg\xE4nger"), QStringLiteral("Gesamtbreite")});
    ypocombo->addItems({QStringLiteral("von oben"), editorQ("vom Vorg\xE4nger"), editorQ("Gesamth\xF6he")});
    if (Kind(e, {1, 2, 8})) {
        xpocombo->addItem(QStringLiteral("von rechts"));
        ypocombo->addItem(QStringLiteral("von unten"));
    }
    // The index is the stored reference. A 3 with only three entries has no match and shows an
    // empty box, while the element keeps its value.
    xpocombo->setCurrentIndex(e->XBezug < xpocombo->count() ? e->XBezug : -1);
    ypocombo->setCurrentIndex(e->YBezug < ypocombo->count() ? e->YBezug : -1);
    m_alignmentPanel->setVisible(shown.alignment);
    // PosBezug packs two alignments: bits 0 and 1 horizontal, bits 2 and 3 vertical. The value 6
    // gives 2, centred, and 1, at the bottom. A 3 is no entry and shows nothing.
    xauscombo->setCurrentIndex((e->PosBezug & 3) < 3 ? (e->PosBezug & 3) : -1);
    yauscombo->setCurrentIndex(((e->PosBezug >> 2) & 3) < 3 ? ((e->PosBezug >> 2) & 3) : -1);
    m_filling = was;
}

// Passes the value of one field to the matching setter of the logic. The field is known by its
// pointer, so one slot serves all eight.
void Tdedit::sizeChanged(TSpinrEdit* field)
{
    if (m_filling || m_logic.current() <= 0)
        return;
    // Converts back from the centimetres shown to the whole-number unit of the element.
    const int v = TenthsFromCm(field->Value());
    if (field == xpo1) m_logic.SetXPos(v);
    else if (field == ypo1) m_logic.SetYPos(v);
    else if (field == breite) m_logic.SetMinWidth(v);
    else if (field == hoehe) m_logic.SetMinHeight(v);
    else if (field == maxbreite) m_logic.SetMaxWidth(v);
    else if (field == maxhoehe) m_logic.SetMaxHeight(v);
    else if (field == xnach1) m_logic.SetXNach(v);
    else if (field == ynach1) m_logic.SetYNach(v);
    afterChange();
}

// Fills the second page and decides which of its parts the kind of element uses.
void Tdedit::fillTextPage()
{
    const tvformatelement2* e = m_logic.currentElement();
    const bool text = Kind(e, {3, 4, 5, 6, 7, 8});
    Schriftart->setVisible(text);
    Edit1->setVisible(text);
    SpeedButton7->setVisible(text);
    SpeedButton8->setVisible(text);
    ffarbecb->setVisible(text);
    Feldeinfgen1->setVisible(text);
    Feldeinfgen1->setEnabled(text);
    if (text) {
        Schriftart->setFont(EditorFontOf(*e));
        QPalette palette = Schriftart->palette();
        palette.setColor(QPalette::WindowText, ColourOf(e->FontColor));
        Schriftart->setPalette(palette);
        Edit1->setText(editorQ(m_logic.textWords()));
        // The field now shows the stored text, so there is nothing to take back.
        m_textEdited = false;
        ffarbecb->setChecked(e->W_art & kWartSchriftfarbeFachfarbe);
    }
    const bool filter = Kind(e, {2, 9, 10});
    m_filterPanel->setVisible(filter);
    if (filter)
        Edit2->setText(editorQ(DescribeSelection(m_plan, e->Filter, e->Sort)));
    // A column head can be sorted only inside a table; in other mothers the panel stays hidden
    // unless the kind is listed.
    const bool inTable = e != nullptr && e->Art == kArtSpaltenkopf && m_logic.layout().element(e->Mutter)->Art == kArtTabelle;
    m_sortPanel->setVisible(Kind(e, {2, 6, 7, 9, 10}) || inTable);
    if (e != nullptr) {
        // findText gives -1 for a type that is not on offer, and the box is then empty instead of
        // showing a wrong type.
        Sorte->setCurrentIndex(Sorte->findText(editorQ(SelectionTypeName(SelectionTypeTable(), e->Sort)), Qt::MatchExactly));
        // The same box serves two purposes: for row and column filters it chooses what is
        // filtered, not the order.
        SorteLabel->setText(Kind(e, {9, 10}) ? QStringLiteral("Filterart") : QStringLiteral("sortiert nach"));
        Sorte->setEnabled(e->Art != kArtZeilenSpaltenfilter);
        cbaufsteigend->setVisible(Kind(e, {5, 6, 7}));
        cbaufsteigend->setChecked(e->Aufsteigend);
    }
    // Has to come last, because it may hide the filter line that was made visible above.
    showSpecialFilters();
}

// Brings the special filter boxes into line with the element. It also tidies bits in the element
// directly, past the setters of the logic, so merely showing an element does not mark the layout
// as changed.
void Tdedit::showSpecialFilters()
{
    tvformatelement2* e = m_logic.currentElement();
    if (e == nullptr)
        return;
    const bool was = m_filling;
    m_filling = true;
    if (e->Art != kArtZeilenSpaltenfilter) {
        e->W_art &= static_cast<std::uint16_t>(~512); // no special filter outside a row or column filter
        Spezialfilter->setVisible(false);
    } else {
        // The offer separates boxes to show from bits that may stay. With 7 in YNach and 5 in
        // kept, 5 remains; bits above the lowest four are not touched.
        const SpecialFilterOffer offer = SpecialFiltersFor(e->Sort);
        // Bits the head's type does not offer are dropped without counting as a change.
        e->YNach = static_cast<std::int16_t>((e->YNach & ~15) | (e->YNach & offer.kept));
        Spezialfilter->setVisible(offer.shown != 0);
        for (int i = 0; i < 4; ++i) {
            SpecialFilterBoxes[static_cast<std::size_t>(i)]->setVisible(offer.shown & (1 << i));
            SpecialFilterBoxes[static_cast<std::size_t>(i)]->setChecked(e->YNach & (1 << i));
        }
        // An ordinary filter is offered only while none of the four special ones is set.
        m_filterPanel->setVisible((e->YNach & 15) == 0);
    }
    m_filling = was;
}

// Paints the samples of the edge lines and shows the background. Also called alone after a line
// was edited.
void Tdedit::fillBorderPage()
{
    const tvformatelement2* e = m_logic.currentElement();
    if (e == nullptr)
        return;
    // The samples are drawn for the screen's resolution; 96 stands in if none is reported.
    const int ppi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    const Rahmenlinie* lines[] = {&e->Links, &e->Rechts, &e->Oben, &e->Unten};
    for (int i = 0; i < 4; ++i) {
        QImage image(BorderSamples[static_cast<std::size_t>(i)]->size(), QImage::Format_RGB32);
        DrawBorderSample(image, *lines[i], ppi);
        BorderSamples[static_cast<std::size_t>(i)]->setPixmap(QPixmap::fromImage(image));
    }
    QImage all(BorderSamples[4]->size(), QImage::Format_RGB32);
    // The fifth sample shows a line only when all four edges are equal. Otherwise it is a plain
    // grey field with a frame, meaning there is no common line.
    const bool same = e->Links == e->Rechts && e->Links == e->Oben && e->Links == e->Unten;
    if (same) {
        DrawBorderSample(all, e->Links, ppi);
    } else {
        // A new QImage has undefined contents, so it is filled before anything is drawn.
        all.fill(QColor(192, 192, 192));
        // The painter ends with this block, before the image is turned into a pixmap below.
        QPainter p(&all);
        p.drawRect(0, 0, all.width() - 1, all.height() - 1);
    }
    BorderSamples[4]->setPixmap(QPixmap::fromImage(all));
    Hintergrund->setVisible(Kind(e, {1, 2, 3, 4, 5, 6, 7, 8, 10}));
    hinterfarbe->SetSelectedColor(e->BackColor);
    // A pattern outside the eight names leaves the box empty.
    hinterart->setCurrentIndex(e->BackStyle < 8 ? e->BackStyle : -1);
}

// Hidden boxes are set as well, so none keeps the state of the element shown before.
void Tdedit::fillParameterPage()
{
    const tvformatelement2* e = m_logic.currentElement();
    if (e == nullptr)
        return;
    for (QCheckBox* c : FlagBoxes) {
        const auto bit = static_cast<std::uint16_t>(c->property("bit").toInt());
        c->setVisible(FlagBoxShown(m_logic.layout(), m_logic.current(), bit));
        c->setChecked(e->W_art & bit);
    }
}

// A negative target means there is no element in that direction, and the selection stays.
void Tdedit::Step(EditorStep step)
{
    const int target = m_logic.stepTarget(step);
    if (target >= 0)
        SelectElement(target);
}

// Steps by a factor of 1.4 each way, so 0.1 becomes 0.14 and then 0.1 again. This concerns the
// diagram only; the layout does not count as modified.
void Tdedit::Zoom(bool larger)
{
    printingServices().DiagramZoom = larger ? printingServices().DiagramZoom * 1.4 : printingServices().DiagramZoom / 1.4;
    RedrawDiagram();
}

void Tdedit::CutOrCopy(bool cut)
{
    if (m_logic.current() <= 0)
        return;
    // Typed values must be in the element before it is copied, or the clipboard would get the old
    // ones.
    CommitPendingEdits();
    m_logic.cutOrCopy(cut);
    // After a cut the logic names the new current element. The refresh also enables the paste
    // commands, which depend on the clipboard.
    ShowElement(m_logic.current());
}

// Pastes the clipboard before or behind the current element. If the logic refuses, the user is
// told and the display stays as it is.
void Tdedit::PasteSister(bool after)
{
    CommitPendingEdits();
    if (!m_logic.pasteSister(after)) {
        ShowWarning("Einf\xFCgen nicht m\xF6glich");
        return;
    }
    ShowElement(m_logic.current());
}

// Pastes the clipboard inside the current element, which may be the root.
void Tdedit::PasteDaughter()
{
    CommitPendingEdits();
    if (!m_logic.pasteDaughter()) {
        ShowWarning("Einf\xFCgen nicht m\xF6glich");
        return;
    }
    ShowElement(m_logic.current());
}

void Tdedit::NewElement(NewElementPlace place)
{
    CommitPendingEdits();
    // The logic decides whether there is a place at all; without one no dialog is opened.
    const auto where = m_logic.newElementPlace(place);
    if (!where)
        return;
    // The dialog gets the layout itself to insert into. The logic hears of the new element only
    // when the dialog reports success, and needs the place for it.
    if (AskNewElement(this, where->first, where->second, m_logic.layout()))
        m_logic.newElementInserted(where->first);
    ShowElement(m_logic.current());
}

// Offers to save a changed layout. There is no way to cancel: the result is true for either
// answer, and the callers go on without testing it.
bool Tdedit::askToSave()
{
    if (!m_logic.modified())
        return true;
    if (ConfirmYesNo("Das gegenw\xE4rtige Druckformat wurde ge\xE4ndert.\rSoll es vorher gespeichert werden?"))
        Save();
    return true;
}

// Replaces the layout by one from a file. Pending input is committed first so that it counts when
// the question about saving is decided.
void Tdedit::Open()
{
    CommitPendingEdits();
    askToSave();
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Druckformate (*.ft)"));
    dialog.setDefaultSuffix(QStringLiteral("ft"));
    if (!printingServices().CurrentLayoutFileName.empty())
        dialog.selectFile(editorQ(printingServices().CurrentLayoutFileName));
    // Runs through the dialog service under the same name as the object. A cancelled dialog leaves
    // the layout and the selection alone.
    if (platform::dialogs().modal({"OpenDialog1", &dialog, [&dialog] { return dialog.exec(); }}) != QDialog::Accepted
        || dialog.selectedFiles().isEmpty())
        return;
    // The current index belongs to the old layout and may not exist in the new one, so the root is
    // selected before loading.
    m_logic.select(0);
    if (!m_logic.open(PathFromSettingsText(platform::fromQString(dialog.selectedFiles().first()))))
        ShowWarning("Das Druckformat wurde nicht gefunden");
    updateTitle();
    ShowElement(m_logic.current());
    // The new page may be wider than the last, so the panel is fitted again once the window shows
    // it.
    fitDiagramPanel();
}

void Tdedit::Save()
{
    // A layout without a file of its own is saved under a name to be chosen; SaveUnder commits the
    // pending input itself.
    if (m_logic.needsFileName()) {
        SaveUnder();
        return;
    }
    CommitPendingEdits();
    m_logic.save();
}

void Tdedit::SaveUnder()
{
    CommitPendingEdits();
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Druckformate (*.ft)"));
    dialog.setDefaultSuffix(QStringLiteral("ft"));
    // Suggests the layout's own file, or the program's current layout if this one has no name yet.
    // Nothing is preselected if both are empty.
    const std::string start = m_logic.fileName().empty() ? printingServices().CurrentLayoutFileName : SettingsTextFromPath(m_logic.fileName());
    if (!start.empty())
        dialog.selectFile(editorQ(start));
    if (platform::dialogs().modal({"SaveDialog1", &dialog, [&dialog] { return dialog.exec(); }}) != QDialog::Accepted
        || dialog.selectedFiles().isEmpty())
        return;
    m_logic.saveAs(PathFromSettingsText(platform::fromQString(dialog.selectedFiles().first())));
    // The title is taken from the logic, so it is fetched again after the name was chosen.
    updateTitle();
}

void Tdedit::PrinterSetup()
{
    SetUpProgramPrinter(this);
    // Another printer can have other margins and resolution, so the metrics are read again.
    ReadPrinterMetrics();
}

void Tdedit::PageSetup()
{
    // The dialog works on the root in place, so the logic has to be told that the layout has
    // changed.
    if (tvformatelement2* root = m_logic.layout().element(0); root != nullptr && EditPageSetup(this, *root))
        m_logic.setModified();
    // A different page size changes every box, as the root is the outermost one.
    RedrawDiagram();
}

void Tdedit::Preview()
{
    CommitPendingEdits();
    // show returns at once, so the preview cannot live on the stack; it deletes itself when
    // closed. Being modal for the application, it keeps the user from editing the layout it was
    // given.
    auto* preview = new Tdvor(this, m_logic.layout(), m_plan);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setWindowModality(Qt::ApplicationModal);
    preview->show();
}

void Tdedit::Print()
{
    CommitPendingEdits();
    // The name handed over follows the same rule as the suggestion in SaveUnder.
    PrintLayoutWithDialog(this, m_logic.layout(), m_logic.fileName().empty() ? printingServices().CurrentLayoutFileName : SettingsTextFromPath(m_logic.fileName()), m_plan);
}

// Opens the font dialog for the current element; reached by the menu and by a double click on the
// sample label.
void Tdedit::ChangeFont()
{
    tvformatelement2* e = m_logic.currentElement();
    if (e == nullptr || m_logic.current() == 0)
        return;
    // ShowElement below fills Edit1 from the element, so text typed but not yet stored would be
    // lost without this.
    if (m_textEdited) {
        m_logic.setText(platform::fromQString(Edit1->text()));
        m_textEdited = false;
    }
    // The shared element font dialog offers the text colour as well; it works on a copy so the
    // change reaches the element through the logic, which marks the layout modified.
    tvformatelement2 chosen = *e;
    if (!ChooseElementFont(this, chosen))
        return;
    m_logic.setFont(chosen.FontName.str(), chosen.FontSize, chosen.FontStyle, chosen.FontColor);
    ShowElement(m_logic.current());
}

// Inserts a field, or a condition, at the cursor of the text line. It does nothing for the root or
// while Edit1 is hidden in this window.
void Tdedit::InsertField(bool condition)
{
    if (m_logic.current() <= 0 || !Edit1->isVisibleTo(this))
        return;
    // Which fields may be chosen depends on where the element stands in the tree and on the kind
    // of data.
    const std::string letters = GetAllowedFieldLetters(m_logic.layout(), m_logic.current(), m_logic.dayData());
    std::string text;
    if (AskFieldText(this, letters, FieldDialogMode(condition, m_logic.dayData()), text)) {
        InsertAtCursor(*Edit1, text);
        // So far the text stands only in Edit1. The flag makes the next commit, or leaving the
        // field, hand it to the element.
        m_textEdited = true;
        m_logic.setModified();
    }
    // With the focus in Edit1 the user can type on, and leaving it later triggers the transfer to
    // the element.
    if (m_logic.current() > 0 && Eigenschaften1->currentIndex() == 1)
        Edit1->setFocus();
}

void Tdedit::EditBorder(BorderSide side)
{
    tvformatelement2* e = m_logic.currentElement();
    if (e == nullptr || m_logic.current() == 0)
        return;
    // The sample for all edges falls into the last case and starts from the left line.
    Rahmenlinie* line = side == BorderSide::Right ? &e->Rechts
                        : side == BorderSide::Top ? &e->Oben
                        : side == BorderSide::Bottom ? &e->Unten
                                                     : &e->Links;
    // The dialog edits a copy. Only when it is confirmed does the logic get the line, together
    // with the side or sides it is meant for.
    Rahmenlinie edited = *line;
    if (EditBorderLine(this, edited))
        m_logic.setBorder(side, edited);
    fillBorderPage();
}

// Handles double clicks on the widgets that open an editor: border samples, font label and filter
// line. Returning true ends the processing of the event there.
bool Tdedit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int i = 0; i < 5; ++i)
            if (watched == BorderSamples[static_cast<std::size_t>(i)]) {
                EditBorder(static_cast<BorderSide>(i));
                return true;
            }
        if (watched == Schriftart) {
            ChangeFont();
            return true;
        }
        if (watched == Edit2) {
            tvformatelement2* e = m_logic.currentElement();
            // A sort letter of '-' opens no selection. The filter is handed over directly and not
            // as a copy, so the change is reported to the logic by hand.
            if (Kind(e, {2, 9, 10}) && e->Sort != '-' && SelectByLetterCode(this, m_plan, e->Filter, e->Sort))
                m_logic.setModified();
            // Refreshes in either case, so the description of the filter matches the element.
            ShowElement(m_logic.current());
            return true;
        }
    }
    return FormWindow<QDialog>::eventFilter(watched, event);
}

// Catches F1 before the dialog handles the key and shows the manual page for this window.
bool Tdedit::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        ShowManualTopic("k_druckformatdetails_fenster.html");
        return true;
    }
    return FormWindow<QDialog>::event(event);
}

// The way out for closing, Escape and the menu entry. The window closes whatever the answer about
// saving is.
void Tdedit::reject()
{
    // reject can be called again while the window is closing; placement and question are dealt
    // with only the first time.
    if (!m_finished) {
        m_finished = true;
        if (programState().MainIniFile) {
            SaveFormPlacement(*programState().MainIniFile, *this, kLayoutEditorSection);
            programState().MainIniFile->WriteInteger(kLayoutEditorSection, "Split1", m_splitter->sizes().value(0, 200));
        }
        // Must precede the question, which would otherwise miss a change that is only typed so
        // far.
        CommitPendingEdits();
        askToSave();
    }
    FormWindow<QDialog>::reject();
}

// Opens the editor and returns when it is closed. The window lives on the stack, so the dialog
// service must have finished with it by then.
void ShowLayoutEditor(QWidget* owner, tdaten2& plan, bool dayData)
{
    Tdedit editor(owner, plan, dayData);
    platform::dialogs().modal({kLayoutEditorFormName, &editor, [&editor] { return editor.exec(); }});
}

} // namespace korva
