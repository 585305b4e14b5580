/*
 * Builds and runs the collective plan window, which shows the timetables of chosen classes,
 * teachers and rooms in one grid, with a list of open units beside it. The controls write each
 * choice into CollectivePlanModel, and Refresh() then has the model rebuild the grid before the
 * list and the marks are redrawn. A click on the grid ends in TabelleClick(), which remembers the
 * cell and fills the unit list for it. While m_ready is false, setting a control from code causes
 * no rebuild; the constructor and putSettingsIntoControls() rely on this.
 */
#include "plannerui/qt_collective_plan.h"

#include "plannerui/help_topics.h"

#include "distribution/teacher_wishes.h"

#include "planviews/qt_grid_export.h"

#include "placement/qt_slot_test_settings_dialog.h"

#include "planviews/qt_colour_grid.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_time_overlap_marks.h"

#include "plandata/auswahlmenge.h"
#include "plandata/entity_kinds.h"
#include "plandata/form_messages.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/plain_message.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include "platform/qt_text.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace korva {

using namespace collective;

namespace {

QString collectiveQ(const std::string& text) { return platform::toQString(text); }

// Hints keep the line breaks of their texts; the plain code ends lines with CR or CR LF.
QString hintText(const std::string& text)
{
    QString s = collectiveQ(text);
    // CR LF must go first: replacing single CRs first would leave CR LF as two line breaks.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

// The grid of the collective plan paints the overlap marks of teacher and room cells with each
// cell, so that they survive every repaint.
class CollectiveGrid : public TFarbGrid_dyn {
public:
    CollectiveGrid(QWidget* parent, const tdaten2& plan) : TFarbGrid_dyn(parent), m_plan(plan) {}
    CollectivePlanModel* model = nullptr;

    // The base class paints the cell first and the marks go on top; the other way round the cell's
    // background would cover them. Without a model, before it is linked or after the window let go
    // of it, only the plain cell is painted.
    void DrawCell(QPainter& painter, int col, int row, const GridRect& rect) override
    {
        TFarbGrid_dyn::DrawCell(painter, col, row, rect);
        if (!model || IsFixedCell(col, row))
            return;
        const TCellRef ref = model->GetCellRef(col, row);
        // Kind 2 is a teacher and kind 3 a room; class cells (kind 1) get no marks. Slot and
        // entity count from 1, so a 0 means that the cell stands for no slot or nobody.
        if ((ref.kind == 2 || ref.kind == 3) && ref.slot >= 1 && ref.entity >= 1)
            DrawTimeOverlapMarks(m_plan, painter, rect, ref.slot, ref.kind, ref.entity,
                                 model->ausrichtung == 1 ? 12 : 3);
    }

private:
    const tdaten2& m_plan;
};

// Fills the box with one radio button per text and gives each its index as id. The handlers store
// that id in the model as it is, and checkGroupButton() goes the way back, so the order of the
// texts is part of the stored settings and must not change.
QButtonGroup* radioGroup(QGroupBox* box, const std::vector<const char*>& items, int columns)
{
    auto* group = new QButtonGroup(box);
    auto* layout = new QGridLayout(box);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(1);
    // Rounds up, and the buttons run down a column before the next one starts: 5 texts in 2
    // columns give (5 + 1) / 2 = 3 rows, and text 4 lands in row 1, column 1.
    const int perColumn = (static_cast<int>(items.size()) + columns - 1) / columns;
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(collectiveQ(items[i]), box);
        b->setFocusPolicy(Qt::ClickFocus);
        group->addButton(b, static_cast<int>(i));
        layout->addWidget(b, static_cast<int>(i) % perColumn, static_cast<int>(i) / perColumn);
    }
    return group;
}

// An id without a button leaves the group as it is. setChecked() sends no idClicked, so the
// group's handler does not run, and callers must bring dependent controls and the model into line
// themselves.
void checkGroupButton(QButtonGroup* group, int id)
{
    if (QAbstractButton* b = group->button(id))
        b->setChecked(true);
}

} // namespace

// The order matters: the grids come first because the model needs Tabelle, then the controls,
// whose handlers use the model, then the message handlers, and only then the stored settings. The
// window and its grid keep the address of `plan`, so the plan object must outlive them.
TSammelplan::TSammelplan(QWidget* owner, tdaten2& plan) : TKNForm(owner), m_plan(&plan)
{
    setObjectName("TSammelplan");
    setWindowFlag(Qt::Window, true);
    // Qt deletes the window after it closes, so it has to be created with new, and a pointer to it
    // is dead once close() has gone through.
    setAttribute(Qt::WA_DeleteOnClose, true);
    setWindowTitle(QStringLiteral("Sammelplan"));

    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The bar scrolls sideways in a narrow window instead of forcing the window wide.
    m_barScroll = new QScrollArea(central);
    m_barScroll->setFrameShape(QFrame::NoFrame);
    m_barScroll->setWidgetResizable(true);
    m_barScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_barScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Einstellungsleiste = new QWidget(m_barScroll);
    Einstellungsleiste->setObjectName("Einstellungsleiste");
    m_barScroll->setWidget(Einstellungsleiste);
    column->addWidget(m_barScroll);

    m_outer = new QSplitter(Qt::Vertical, central);
    column->addWidget(m_outer, 1);
    m_topPanel = new QWidget(m_outer);
    auto* topColumn = new QVBoxLayout(m_topPanel);
    topColumn->setContentsMargins(0, 0, 0, 0);
    topColumn->setSpacing(0);
    UnitListCaption = new QLabel(m_topPanel);
    topColumn->addWidget(UnitListCaption);
    UnitListTop = new TFarbGrid_dyn(m_topPanel);
    UnitListTop->setObjectName("UnitListTop");
    topColumn->addWidget(UnitListTop, 1);
    m_inner = new QSplitter(Qt::Horizontal, m_outer);
    m_leftPanel = new QWidget(m_inner);
    auto* leftColumn = new QVBoxLayout(m_leftPanel);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    UnitListLeft = new TFarbGrid_dyn(m_leftPanel);
    UnitListLeft->setObjectName("UnitListLeft");
    leftColumn->addWidget(UnitListLeft);
    // `grid` and Tabelle are the same object; the local pointer keeps the derived type, which is
    // needed to set the model further down.
    auto* grid = new CollectiveGrid(m_inner, plan);
    Tabelle = grid;
    Tabelle->setObjectName("Tabelle");
    Tabelle->SetOptions(TFarbGrid_dyn::ColSizing | TFarbGrid_dyn::RowSizing);
    m_outer->setStretchFactor(1, 1);
    m_inner->setStretchFactor(1, 1);
    // Both lists have no fixed rows or columns and start with one empty cell. The filter sits on
    // the viewport, which gets mouse and tooltip events, and on the grid itself, which gets the
    // keys.
    for (TFarbGrid_dyn* list : {UnitListTop, UnitListLeft}) {
        list->SetFixedArea(0, 0, syscolor::BtnFace);
        list->ResizeAndClear(1, 1, true);
        list->viewport()->installEventFilter(this);
        list->installEventFilter(this);
    }
    Tabelle->viewport()->installEventFilter(this);
    Tabelle->installEventFilter(this);

    // Model and grid need each other: the model is built with the finished grid, and the grid gets
    // its link back afterwards. Until then its DrawCell() paints without marks.
    m_model = std::make_unique<CollectivePlanModel>(plan, Tabelle);
    grid->model = m_model.get();
    statusBar()->setSizeGripEnabled(true);

    buildSettingsBar();
    layoutSettingsBar();
    buildToolStrip();
    buildMenus();

    connect(Tabelle, &TFarbGrid_dyn::clicked, this, [this] { TabelleClick(); });

    // Sent when plan data changed elsewhere. The grid is rebuilt before the unit list, which reads
    // the current cell through the model, and an open Planeditor is set anew on that cell last,
    // when the column widths and row heights are final.
    onFormMessage(MsgPlaeneRefresh, [this](FormMessage& m) {
        m_model->BuildGrid();
        m_model->AdjustSizes();
        RefreshUnitList();
        m_editing.redrawMarks();
        m_editing.refreshUndo();
        Tabelle->Repaint();
        if (Planeditor)
            PositionPlanEditor(Tabelle->Col(), Tabelle->Row(), static_cast<int>(m.wparam));
    });
    onFormMessage(MsgPoolZustand, [this](FormMessage& m) {
        // Reacts only when the two low bits of wparam are exactly 1; a value of 3 is ignored. Then
        // lparam 1 turns the editing off and every other value turns it on.
        if ((m.wparam & 3) == 1)
            m_editing.enable(m.lparam != 1);
    });
    onFormMessage(MsgSammelplanSchliessen, [this](FormMessage&) { close(); });
    onFormMessage(MsgPlaneditorSetzen, [this](FormMessage& m) {
        // Only the low 16 bits of wparam are handed on. The grid gets the focus back even when no
        // Planeditor is open.
        if (Planeditor)
            PositionPlanEditor(Tabelle->Col(), Tabelle->Row(), m.wparam & 0xFFFF);
        Tabelle->setFocus();
        m_editing.refreshUndo();
    });
    onFormMessage(MsgPlaneditorSchliessen, [this](FormMessage&) { ClosePlanEditor(); });

    // Defaults, then the stored settings and placement.
    resize(770, 400);
    move(10, 10);
    CollectivePlanSettings settings;
    if (programState().MainIniFile)
        settings = ReadCollectivePlanSettings(*programState().MainIniFile);
    // Without a settings file the defaults of CollectivePlanSettings are applied, so that the
    // model has defined values before the controls are filled from it.
    m_model->ApplySettings(settings);
    // The first opening shows every class; a stored choice, an empty one too, stays.
    if (!programState().MainIniFile || !HoldsCollectivePlanChoice(*programState().MainIniFile))
        FillSet(m_model->selection(1));
    putSettingsIntoControls();
    if (programState().MainIniFile)
        RestoreFormPlacement(*programState().MainIniFile, *this, kPlacementSection);
    // From here on the handlers redraw. It must stay behind putSettingsIntoControls() and before
    // the window is shown, as resizeEvent() lays out the settings bar only when it is set.
    m_ready = true;
    InitForPlan();
    show();
    // The bar is laid out once more because its width is settled only when the window is shown,
    // and the division into rows depends on that width.
    layoutSettingsBar();
}

TSammelplan::~TSammelplan()
{
    // The grid outlives the model by a moment; it must not call back into it.
    if (auto* grid = dynamic_cast<CollectiveGrid*>(Tabelle))
        grid->model = nullptr;
}

// Creates the groups and connects their handlers, but does not place the groups: that is the work
// of layoutSettingsBar(), which must run afterwards. The pattern of a handler is to write the
// model first, then adjust dependent controls, then refresh if m_ready is set.
void TSammelplan::buildSettingsBar()
{
    // One row of groups where they fit side by side, more rows where they do not.
    auto* rows = new QVBoxLayout(Einstellungsleiste);
    rows->setContentsMargins(2, 2, 2, 2);
    rows->setSpacing(2);
    // The index is the group's place in the bar, from left to right and then in the second row.
    // layoutSettingsBar() goes through all entries of m_groups without a null test, so each index
    // needs its box.
    auto box = [&](int index, const char* title) {
        auto* b = new QGroupBox(collectiveQ(title), Einstellungsleiste);
        m_groups[index] = b;
        return b;
    };

    AuswahlartGroup = radioGroup(box(0, "Auswahlart"), {"K/L/R", "Kl+Lk", "?-LK, unvollst. Deputat"}, 1);
    connect(AuswahlartGroup, &QButtonGroup::idClicked, this, [this](int id) {
        m_model->auswahlart = id;
        KlassenLehrerButton->setEnabled(id == KlassenUndLehrer);
        // This mode replaces the chosen teachers by computed ones, so the present selection is
        // saved first; the "<<" button can then bring it back.
        if (id == UnvollstaendigesDeputat) {
            m_model->SaveSelection();
            m_model->SelectIncompleteTeachers();
        }
        if (m_ready)
            Refresh();
    });

    QGroupBox* farbe = box(1, "Farbmodus");
    auto* farbRow = new QHBoxLayout(farbe);
    farbRow->setContentsMargins(2, 0, 2, 0);
    auto* modeBox = new QGroupBox(farbe);
    FarbmodusGroup = radioGroup(modeBox, {"Keine", "Text", "Hintergrund"}, 1);
    VariantBox = new QGroupBox(farbe);
    VariantGroup = radioGroup(VariantBox, {"F\xE4" "cherfarbe", "Klassenleiterunt."}, 1);
    farbRow->addWidget(modeBox, 5);
    farbRow->addWidget(VariantBox, 7);
    connect(FarbmodusGroup, &QButtonGroup::idClicked, this, [this](int id) {
        m_model->farbmodus = id;
        // checkedId() is -1 while no variant is chosen; the model gets 0, the first variant,
        // instead.
        m_model->faerbungsvariante = std::max(0, VariantGroup->checkedId());
        VariantBox->setEnabled(id != 0);
        if (m_ready)
            Refresh();
    });
    connect(VariantGroup, &QButtonGroup::idClicked, this, [this](int id) {
        m_model->faerbungsvariante = id;
        if (m_ready)
            Refresh();
    });

    QGroupBox* hervor = box(2, "Hervorhebungen (Klick)");
    auto* hervorColumn = new QVBoxLayout(hervor);
    hervorColumn->setContentsMargins(4, 0, 4, 0);
    hervorColumn->setSpacing(0);
    const char* hervorItems[4] = {"Einheit (Text)", "Einheit (Hintergr.)", "Zeile bzw. Spalte", "Zeile und Spalte"};
    for (int i = 0; i < 4; ++i) {
        Hervorhebung[i] = new QCheckBox(collectiveQ(hervorItems[i]), hervor);
        hervorColumn->addWidget(Hervorhebung[i]);
        connect(Hervorhebung[i], &QCheckBox::toggled, this, [this, i](bool on) {
            // While stored settings are loaded the boxes are ticked one after the other; returning
            // here keeps a half-set combination out of the model.
            if (!m_ready)
                return;
            // Row and column together take in the line of the slot; both would paint twice.
            if (i == 3 && on && Hervorhebung[2]->isChecked()) {
                // Blocked so that unticking box 2 does not start this handler a second time; the
                // bits below are read after the change and hold both steps.
                const QSignalBlocker block(Hervorhebung[2]);
                Hervorhebung[2]->setChecked(false);
            }
            // Box k stands for bit k: "Einheit (Text)" and "Zeile und Spalte" together give 1 + 8
            // = 9. putSettingsIntoControls() takes the number apart in the same way.
            int bits = 0;
            for (int k = 0; k < 4; ++k)
                if (Hervorhebung[k]->isChecked())
                    bits |= 1 << k;
            m_model->hervorhebungen = bits;
            Refresh();
        });
    }

    QGroupBox* felder = box(3, "Anzeigefelder");
    felder->setToolTip(collectiveQ("Wie viele Informationen werden angezeigt?"));
    AnzeigefelderGroup = radioGroup(felder, {"Symb.", "1", "2", "3"}, 1);
    connect(AnzeigefelderGroup, &QButtonGroup::idClicked, this, [this](int id) {
        m_model->anzeigefelder = id;
        // The choice "Symb." has id 0, but the grid is still given one text part per cell.
        Tabelle->SetTextParts(std::max(1, id));
        if (m_ready)
            Refresh();
    });

    QGroupBox* zeit = box(4, "Zeit");
    auto* zeitColumn = new QVBoxLayout(zeit);
    zeitColumn->setContentsMargins(2, 0, 2, 0);
    zeitColumn->setSpacing(0);
    auto* zeitModes = new QWidget(zeit);
    ZeitGroup = new QButtonGroup(zeit);
    auto* zeitGrid = new QGridLayout(zeitModes);
    zeitGrid->setContentsMargins(0, 0, 0, 0);
    zeitGrid->setSpacing(1);
    const char* zeitItems[4] = {"Tag", "Vormittag", "Nachmittag", "Stunden"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(collectiveQ(zeitItems[i]), zeitModes);
        b->setFocusPolicy(Qt::ClickFocus);
        ZeitGroup->addButton(b, i);
        // Fills column by column: "Tag" and "Vormittag" stand in the left column, "Nachmittag" and
        // "Stunden" in the right one.
        zeitGrid->addWidget(b, i % 2, i / 2);
    }
    zeitColumn->addWidget(zeitModes);
    StundenStrip = new QWidget(zeit);
    auto* stundenRow = new QHBoxLayout(StundenStrip);
    stundenRow->setContentsMargins(0, 0, 0, 0);
    stundenRow->addWidget(new QLabel(collectiveQ("Angezeigte Stunden "), StundenStrip));
    StundenEdit = new QSpinBox(StundenStrip);
    StundenEdit->setRange(2, 24);
    stundenRow->addWidget(StundenEdit);
    zeitColumn->addWidget(StundenStrip);
    connect(ZeitGroup, &QButtonGroup::idClicked, this, [this](int id) {
        m_model->zeitmodus = id;
        StundenStrip->setVisible(id == 3);
        if (m_ready)
            Refresh();
    });

    // Spin edits follow arrows and the wheel at once, typing only when the field is left.
    auto onSpin = [this](QSpinBox* edit, auto apply) {
        // `edit` and `apply` are captured by value because the parameters of onSpin are gone when
        // the signal comes.
        connect(edit, &QSpinBox::valueChanged, this, [this, edit, apply](int v) {
            apply(v);
            // The model already has the new value; only the redraw waits while the field has the
            // focus, so that typing 120 does not redraw for 1 and 12. editingFinished makes up for
            // it.
            if (m_ready && !edit->hasFocus())
                Refresh();
        });
        connect(edit, &QSpinBox::editingFinished, this, [this] {
            if (m_ready)
                Refresh();
        });
    };
    onSpin(StundenEdit, [this](int v) {
        // The number counts only in the "Stunden" mode. In the other modes a change of the field,
        // such as a lowered maximum, leaves the model's number alone.
        if (m_model->zeitmodus == 3)
            m_model->stundenzahl = v;
    });

    QGroupBox* format = box(5, "Format");
    auto* formatRow = new QHBoxLayout(format);
    formatRow->setContentsMargins(2, 0, 2, 0);
    auto* schrift = new QGroupBox(collectiveQ("Schriftgr."), format);
    auto* schriftColumn = new QVBoxLayout(schrift);
    schriftColumn->setContentsMargins(2, 0, 2, 0);
    SchriftEdit = new QSpinBox(schrift);
    SchriftEdit->setRange(5, 16);
    auto* ok = new QPushButton(QStringLiteral("OK"), schrift);
    ok->setToolTip(collectiveQ("\xDC" "bernehmen der neuen Schriftgr\xF6\xDF" "e"));
    schriftColumn->addWidget(SchriftEdit);
    schriftColumn->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, [this] {
        m_model->schriftgr = SchriftEdit->value();
        Refresh();
    });
    // There is no valueChanged handler for the font size: stepping through sizes changes nothing
    // until OK is pressed or the field is finished with Enter or by leaving it.
    connect(SchriftEdit, &QSpinBox::editingFinished, this, [this] {
        m_model->schriftgr = SchriftEdit->value();
        if (m_ready)
            Refresh();
    });

    auto* spalten = new QGroupBox(collectiveQ("Spaltenbreite"), format);
    auto* spaltenGrid = new QGridLayout(spalten);
    spaltenGrid->setContentsMargins(2, 0, 2, 0);
    AutoBreite = new QCheckBox(collectiveQ("Autom."), spalten);
    GleicheBreite = new QCheckBox(collectiveQ("="), spalten);
    SpaltenEdit = new QSpinBox(spalten);
    SpaltenEdit->setRange(20, 200);
    spaltenGrid->addWidget(AutoBreite, 0, 0);
    spaltenGrid->addWidget(GleicheBreite, 0, 1);
    spaltenGrid->addWidget(SpaltenEdit, 1, 0, 1, 2);
    // The two controls take turns: a fixed width is asked for only without the automatic width,
    // and equal widths only with it. putSettingsIntoControls() sets the same visibility by hand,
    // because toggled is not sent when the value stays the same.
    connect(AutoBreite, &QCheckBox::toggled, this, [this](bool on) {
        m_model->autoBreite = on;
        SpaltenEdit->setVisible(!on);
        GleicheBreite->setVisible(on);
        if (m_ready)
            Refresh();
    });
    connect(GleicheBreite, &QCheckBox::toggled, this, [this](bool on) {
        m_model->gleicheBreite = on;
        // Only the widths change, not the contents, so sizing and repainting are enough and the
        // grid is not rebuilt.
        if (m_ready) {
            m_model->AdjustSizes();
            Tabelle->Repaint();
        }
    });
    onSpin(SpaltenEdit, [this](int v) { m_model->spaltenbreite = v; });

    auto* zeilen = new QGroupBox(collectiveQ("Zeilenh\xF6he"), format);
    auto* zeilenColumn = new QVBoxLayout(zeilen);
    zeilenColumn->setContentsMargins(2, 0, 2, 0);
    AutoHoehe = new QCheckBox(collectiveQ("Autom."), zeilen);
    ZeilenEdit = new QSpinBox(zeilen);
    ZeilenEdit->setRange(10, 50);
    zeilenColumn->addWidget(AutoHoehe);
    zeilenColumn->addWidget(ZeilenEdit);
    connect(AutoHoehe, &QCheckBox::toggled, this, [this](bool on) {
        m_model->autoHoehe = on;
        ZeilenEdit->setVisible(!on);
        if (m_ready)
            Refresh();
    });
    onSpin(ZeilenEdit, [this](int v) { m_model->zeilenhoehe = v; });

    auto* linien = new QGroupBox(collectiveQ("Linien"), format);
    auto* linienColumn = new QVBoxLayout(linien);
    linienColumn->setContentsMargins(2, 0, 2, 0);
    linienColumn->setSpacing(0);
    const char* linienItems[3] = {"Pausen", "Mittag", "Vormittag"};
    for (int i = 0; i < 3; ++i) {
        Linie[i] = new QCheckBox(collectiveQ(linienItems[i]), linien);
        linienColumn->addWidget(Linie[i]);
        // One handler serves all three boxes and reads them all again, so it does not matter which
        // one changed.
        connect(Linie[i], &QCheckBox::toggled, this, [this] {
            m_model->pausenlinien = Linie[0]->isChecked();
            m_model->mittagslinien = Linie[1]->isChecked();
            m_model->vormittagslinien = Linie[2]->isChecked();
            if (m_ready) {
                // The grid is not rebuilt here, so DrawPeriodLines() gets true; the callers that
                // have just run BuildGrid() pass false.
                m_model->DrawPeriodLines(true);
                Tabelle->Repaint();
            }
        });
    }
    for (QWidget* w : std::initializer_list<QWidget*>{schrift, spalten, zeilen, linien})
        formatRow->addWidget(w, 1);

    QGroupBox* verplanen = box(6, "Verplanen");
    auto* verplanenColumn = new QVBoxLayout(verplanen);
    verplanenColumn->setContentsMargins(4, 0, 4, 0);
    verplanenColumn->setSpacing(0);
    Unterrichte = new QCheckBox(collectiveQ("Unterrichte"), verplanen);
    Unterrichte->setToolTip(collectiveQ("Offene Unterrichtseinheiten in einer gesonderten Liste anzeigen"));
    Verlegungsmgl = new QCheckBox(collectiveQ("Verlegungsmgl."), verplanen);
    Verlegungsmgl->setToolTip(collectiveQ("Setzm\xF6glichkeiten beim Anklicken anzeigen"));
    LWuensche = new QCheckBox(collectiveQ("L.w\xFCnsche pr\xFC" "fen"), verplanen);
    LWuensche->setObjectName(QStringLiteral("LWuensche"));
    LWuensche->installEventFilter(this);
    // Only the user's click loads and switches; opening the window shows the stored choice.
    connect(LWuensche, &QCheckBox::clicked, this, [this](bool on) { CheckTeacherWishes(on); });
    for (QCheckBox* c : {Unterrichte, Verlegungsmgl, LWuensche})
        verplanenColumn->addWidget(c);
    connect(Unterrichte, &QCheckBox::toggled, this, [this](bool on) {
        m_model->ueListe = on;
        // The menu entry and the box switch each other. This ends by itself, since setChecked()
        // with the present value sends no toggled. The entry is tested because the menus are built
        // after this bar.
        if (UnitsShown)
            UnitsShown->setChecked(on);
        setUnitListVisible();
        if (m_ready)
            RefreshUnitList();
        // The grid moved: the panel goes with its cell.
        if (Planeditor)
            OpenPlanEditor();
    });
    connect(Verlegungsmgl, &QCheckBox::toggled, this, [this](bool on) {
        if (PossibilitiesShown)
            PossibilitiesShown->setChecked(on);
        // Unticking takes away marks that are on show; ticking draws nothing yet, the marks come
        // with the next click on a unit.
        if (!on && m_model->PossibilityUnit() > 0) {
            m_model->ClearPossibilities();
            Tabelle->Repaint();
        }
    });
}

// Spreads the groups over one or two rows according to the width of the scroll area. It runs after
// each resize, so it compares the new division with the last one and rebuilds the rows only when
// they differ. The height is set in each run.
void TSammelplan::layoutSettingsBar()
{
    auto* rows = static_cast<QVBoxLayout*>(Einstellungsleiste->layout());
    const int spacing = 2, margins = 4;
    // The bar has no frame and no vertical scroll bar: its width is the room for the groups.
    const int width = std::max(1, m_barScroll->width());
    // One row where the groups fit side by side; else two rows split where the wider row is
    // narrowest, which scroll sideways only where even they do not fit.
    int widths[kSettingsGroups];
    for (int i = 0; i < kSettingsGroups; ++i)
        widths[i] = m_groups[i]->sizeHint().width();
    // Starts one spacing short because the loop adds a spacing before every group, the first one
    // too: three groups of 100 give 4 - 2 + 3 * 102 = 308, which is the groups, two gaps and the
    // margins.
    const auto rowWidth = [&](int from, int to) {
        int w = margins - spacing;
        for (int i = from; i < to; ++i)
            w += spacing + widths[i];
        return w;
    };
    // A split equal to the number of groups means one row, so k = 1 is taken without comparison.
    // Later ones must be truly narrower: groups of 100, 200 and 100 give a wider row of 306 for k
    // = 1 and also for k = 2, and the split stays at 1.
    int split = kSettingsGroups;
    if (rowWidth(0, kSettingsGroups) > width)
        for (int k = 1; k < kSettingsGroups; ++k)
            if (split == kSettingsGroups ||
                std::max(rowWidth(0, k), rowWidth(k, kSettingsGroups)) <
                    std::max(rowWidth(0, split), rowWidth(split, kSettingsGroups)))
                split = k;
    std::vector<int> rowOf(kSettingsGroups, 0);
    for (int i = split; i < kSettingsGroups; ++i)
        rowOf[static_cast<std::size_t>(i)] = 1;
    if (rowOf != m_barRows) {
        m_barRows = rowOf;
        // Deleting the items removes only the old row layouts. The group boxes belong to
        // Einstellungsleiste, stay alive and are put into the new rows below.
        while (QLayoutItem* item = rows->takeAt(0))
            delete item;
        // Within a row the groups share the width in fixed parts; the format panel takes most.
        const int parts[kSettingsGroups] = {15, 20, 12, 10, 20, 32, 11};
        QHBoxLayout* line = nullptr;
        for (int i = 0; i < kSettingsGroups; ++i) {
            // `!line` has to be tested first: for i = 0 there is no entry before it to compare
            // with.
            if (!line || rowOf[static_cast<std::size_t>(i)] != rowOf[static_cast<std::size_t>(i - 1)]) {
                line = new QHBoxLayout;
                line->setSpacing(spacing);
                rows->addLayout(line);
            }
            line->addWidget(m_groups[i], parts[i]);
        }
    }
    // Comes after the rows are rebuilt, as both sizes depend on them. The vertical scroll bar is
    // switched off, so the height must hold all rows, plus the horizontal scroll bar when the
    // groups cannot shrink to the width.
    const bool scrolls = Einstellungsleiste->minimumSizeHint().width() > width;
    m_barScroll->setFixedHeight(Einstellungsleiste->sizeHint().height() + 2 +
                                (scrolls ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0));
}

// Builds the bar with the selection buttons and the status text. The numbers handed to the
// handlers are the entity kinds: 1 classes, 2 teachers, 3 rooms.
void TSammelplan::buildToolStrip()
{
    Symbolleiste = addToolBar(QStringLiteral("Symbolleiste"));
    Symbolleiste->setObjectName("Symbolleiste");
    Symbolleiste->setMovable(false);
    // With this action disabled the window's own context menu cannot hide the bar; the "Ansicht"
    // menu has a separate entry for it.
    Symbolleiste->toggleViewAction()->setEnabled(false);

    auto button = [&](const char* caption, const char* hint) {
        auto* b = new QToolButton(Symbolleiste);
        b->setText(collectiveQ(caption));
        if (hint)
            b->setToolTip(collectiveQ(hint));
        Symbolleiste->addWidget(b);
        return b;
    };
    QToolButton* back = button("<<", "Letzte Planauswahl zur\xFC" "ckholen");
    connect(back, &QToolButton::clicked, this, [this] { SwapSelection(); });

    // Gives a button the entries "Alle" and "Keine" and returns the menu, so that callers can add
    // their own entries below. A click on the button itself still runs its own handler; only the
    // arrow beside it opens the menu.
    auto withMenu = [&](QToolButton* b, int kind) {
        auto* menu = new QMenu(b);
        menu->addAction(collectiveQ("Alle"), this, [this, kind] { SelectAll(kind, true); });
        menu->addAction(collectiveQ("Keine"), this, [this, kind] { SelectAll(kind, false); });
        b->setMenu(menu);
        b->setPopupMode(QToolButton::MenuButtonPopup);
        return menu;
    };
    QToolButton* klassen = button("Klassenauswahl", nullptr);
    connect(klassen, &QToolButton::clicked, this, [this] { ChooseSet(1); });
    withMenu(klassen, 1)->addAction(collectiveQ("Angelegte Klassengruppe"), this, [this] { ChooseGroups(1); });
    QToolButton* lehrer = button("Lehrerauswahl", nullptr);
    connect(lehrer, &QToolButton::clicked, this, [this] { ChooseSet(2); });
    QMenu* lm = withMenu(lehrer, 2);
    lm->addAction(collectiveQ("Alle Lehrer eines Fachs"), this, [this] { ChooseTeachersOfSubject(); });
    lm->addAction(collectiveQ("Angelegte Lehrergruppen"), this, [this] { ChooseGroups(2); });
    QToolButton* raeume = button("Raumauswahl", nullptr);
    connect(raeume, &QToolButton::clicked, this, [this] { ChooseSet(3); });
    QMenu* rm = withMenu(raeume, 3);
    rm->addAction(collectiveQ("Fachr\xE4ume eines Faches"), this, [this] { ChooseRoomsOfSubject(); });
    rm->addAction(collectiveQ("Angelegte Raumgruppen"), this, [this] { ChooseGroups(3); });
    QToolButton* kopplung = button("Kopplung", "Kopplung ausw\xE4hlen");
    connect(kopplung, &QToolButton::clicked, this, [this] { ChooseCouplings(); });
    // Kept as a member because it is enabled only in the mode KlassenUndLehrer; every place that
    // changes the mode has to update it. Its menu is filled per plan by rebuildClassMenu().
    KlassenLehrerButton = button("Klassen und zugeh\xF6rige Lehrkr\xE4" "fte", nullptr);
    KlassenMenu = new QMenu(KlassenLehrerButton);
    KlassenLehrerButton->setMenu(KlassenMenu);
    KlassenLehrerButton->setPopupMode(QToolButton::MenuButtonPopup);
    connect(KlassenLehrerButton, &QToolButton::clicked, this, [this] { ChooseClassesWithTeachers(); });

    Symbolleiste->addSeparator();
    StatusPanel = new QLabel(QStringLiteral("-----"), Symbolleiste);
    StatusPanel->setObjectName("StatusPanel");
    QFont bold = StatusPanel->font();
    bold.setBold(true);
    StatusPanel->setFont(bold);
    StatusPanel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Symbolleiste->addWidget(StatusPanel);
}

void TSammelplan::buildMenus()
{
    QMenuBar* bar = menuBar();
    QMenu* datei = bar->addMenu(collectiveQ("Datei"));
    datei->addAction(collectiveQ("Nach Excel exportieren"), this,
                     [this] { ExportGridToExcel(this, *Tabelle, "Sammelplan", "Sammelplan.xlsx"); });
    datei->addAction(collectiveQ("Schlie\xDF" "en"), this, [this] { close(); });

    QMenu* ansicht = bar->addMenu(collectiveQ("Ansicht"));
    QMenu* ausrichtung = ansicht->addMenu(collectiveQ("Ausrichtung"));
    // The group makes the two entries exclusive. SetOrientation() may check them itself, because
    // that sends no triggered and so does not call it again.
    auto* orientations = new QActionGroup(this);
    Vertikal = ausrichtung->addAction(collectiveQ("vertikal"), this, [this] { SetOrientation(0); });
    Horizontal = ausrichtung->addAction(collectiveQ("horizontal"), this, [this] { SetOrientation(1); });
    for (QAction* a : {Vertikal, Horizontal}) {
        a->setCheckable(true);
        orientations->addAction(a);
    }
    QAction* leiste = ansicht->addAction(collectiveQ("Einstellungsleiste"));
    leiste->setCheckable(true);
    leiste->setChecked(true);
    connect(leiste, &QAction::toggled, m_barScroll, &QWidget::setVisible);
    QAction* symbole = ansicht->addAction(collectiveQ("Symbolleiste"));
    symbole->setCheckable(true);
    symbole->setChecked(true);
    connect(symbole, &QAction::toggled, Symbolleiste, &QWidget::setVisible);

    QMenu* auswahl = bar->addMenu(collectiveQ("Planauswahl"));
    auswahl->addAction(collectiveQ("Klassen/Lehrk\xE4" "fte/R\xE4ume"), this, [this] {
        // Only the mode changes; the chosen sets stay. The quiet setter does not refresh, so the
        // call below is needed.
        SetAuswahlartQuiet(KLR, false);
        Refresh();
    });
    auswahl->addAction(collectiveQ("Klasse(n) und Lehrk\xE4" "fte der Klasse(n)"), this, [this] { ChooseClassesWithTeachers(); });
    auswahl->addAction(collectiveQ("Fiktive Lehrkr\xE4" "fte (?-LK)/Lehrkr\xE4" "fte mit unvollst\xE4ndigem Deputat"), this,
                       [this] { ChooseIncompleteTeachers(); });
    auswahl->addSeparator();
    auswahl->addAction(collectiveQ("Letzte Planauswahl zur\xFC" "ckholen"), this, [this] { SwapSelection(); });

    QMenu* verplanen = bar->addMenu(collectiveQ("Verplanen"));
    UnitsShown = verplanen->addAction(collectiveQ("Unterrichtseinheiten anzeigen"));
    UnitsShown->setCheckable(true);
    // The other direction is in the handler of the box, so menu and bar always show the same
    // state, whichever was used.
    connect(UnitsShown, &QAction::toggled, Unterrichte, &QCheckBox::setChecked);
    PossibilitiesShown = verplanen->addAction(collectiveQ("Setzm\xF6glichkeiten hervorheben"));
    PossibilitiesShown->setCheckable(true);
    connect(PossibilitiesShown, &QAction::toggled, Verlegungsmgl, &QCheckBox::setChecked);
    verplanen->addAction(collectiveQ("Testkriterien bearbeiten"), this, [this] { EditTestCriteria(); });

    QMenu* hilfe = bar->addMenu(collectiveQ("Hilfe"));
    QAction* page = hilfe->addAction(collectiveQ("zum Sammelplan"), this, [] { ShowManualTopic("k_sammelplan0.html"); });
    page->setShortcut(Qt::Key_F1);
    hilfe->addAction(collectiveQ("zum Bearbeiten im Sammelplan"), this,
                     [] { ShowManualTopic(HelpTopicOfWindow(TSammelplanPopup::staticMetaObject.className())); });
    hilfe->addAction(collectiveQ("zum Planeditor"), this, [] { ShowManualTopic("k_planeditor.html"); });
    hilfe->addAction(collectiveQ("Wichtige Tastenkombinationen"), this, [this] { ShowKeyCombinations(); });
}

// Copies the model's settings into the controls without a redraw. Radio groups send nothing when
// checked from code, so what depends on them is enabled or shown here by hand; boxes and spin
// fields do run their handlers.
void TSammelplan::putSettingsIntoControls()
{
    // Restores the earlier value at the end instead of setting true, so that a call from the
    // constructor leaves the redraw switched off.
    const bool wasReady = m_ready;
    m_ready = false;
    // A copy: the controls' handlers write into the model while they are set.
    const CollectivePlanSettings stored = m_model->CurrentSettings();
    struct {
        int auswahlart, farbmodus, faerbungsvariante, anzeigefelder, zeitmodus, hervorhebungen, stundenzahl,
            schriftgr, spaltenbreite, zeilenhoehe;
        bool pausenlinien, mittagslinien, vormittagslinien, autoBreite, gleicheBreite, autoHoehe, ueListe;
    } m{stored.Auswahlart, stored.Farbmodus, stored.faerbungsvariante, stored.Symbole, stored.Zeitmodus,
        stored.Hervorhebungen, stored.Stundenzahl, stored.Schriftgr, stored.Spaltenbreite, stored.Zeilenhoehe,
        stored.Pausenlinien, stored.Mittagslinien, stored.Vormittagslinien, stored.Auto_Breite,
        stored.Gleiche_Breite, stored.Auto_Hoehe, stored.UeListe};
    checkGroupButton(AuswahlartGroup, m.auswahlart);
    checkGroupButton(FarbmodusGroup, m.farbmodus);
    checkGroupButton(VariantGroup, m.faerbungsvariante);
    VariantBox->setEnabled(m.farbmodus != 0);
    checkGroupButton(AnzeigefelderGroup, m.anzeigefelder);
    checkGroupButton(ZeitGroup, m.zeitmodus);
    for (int i = 0; i < 4; ++i)
        Hervorhebung[i]->setChecked((m.hervorhebungen >> i) & 1);
    Linie[0]->setChecked(m.pausenlinien);
    Linie[1]->setChecked(m.mittagslinien);
    Linie[2]->setChecked(m.vormittagslinien);
    // The maximum is the plan's number of hours per day, but not below the minimum of 2: a plan
    // with 10 hours allows 2 to 10. It is set before the value, so that the value is limited to
    // it.
    StundenEdit->setMaximum(std::max(2, static_cast<int>(m_plan->StundenProTag)));
    StundenEdit->setValue(m.stundenzahl);
    StundenStrip->setVisible(m.zeitmodus == 3);
    SchriftEdit->setValue(m.schriftgr);
    SpaltenEdit->setValue(m.spaltenbreite);
    ZeilenEdit->setValue(m.zeilenhoehe);
    AutoBreite->setChecked(m.autoBreite);
    SpaltenEdit->setVisible(!m.autoBreite);
    GleicheBreite->setChecked(m.gleicheBreite);
    GleicheBreite->setVisible(m.autoBreite);
    AutoHoehe->setChecked(m.autoHoehe);
    ZeilenEdit->setVisible(!m.autoHoehe);
    Unterrichte->setChecked(m.ueListe);
    UnitsShown->setChecked(m.ueListe);
    // The stored values win over what the toggles above wrote back on the way.
    m_model->ApplySettings(stored);
    m_ready = wasReady;
}

// Brings the window into line with the plan: test flags, teacher wishes, class menu, orientation
// and mode. It ends in a full Refresh(), so the controls and the model must hold their settings
// before it is called.
void TSammelplan::InitForPlan()
{
    m_model->TakeTestFlags();
    // The flag is one bit of a shared setting. setChecked() sends no clicked, so
    // CheckTeacherWishes() does not run here, and loading is left to the next line.
    LWuensche->setChecked(programState().Settings.LWuenschePruefen0 & kWishCheckCollectivePlan);
    LoadTeacherWishFileIfNeeded(*m_plan);
    rebuildClassMenu();
    (m_model->ausrichtung == 1 ? Horizontal : Vertikal)->setChecked(true);
    KlassenLehrerButton->setEnabled(m_model->auswahlart == KlassenUndLehrer);
    // The remembered cell is dropped, since its numbers may belong to nothing in the new contents.
    m_clicked = {};
    setUnitListVisible();
    Refresh();
}

// Clears and refills the menu, one entry per class with its short name. A number without a class
// is skipped, and the others keep their own number, which each entry carries by value.
void TSammelplan::rebuildClassMenu()
{
    KlassenMenu->clear();
    for (int k = 1; k <= m_plan->KlassenZahl; ++k)
        if (const tkla2* c = m_plan->schoolClass(k))
            KlassenMenu->addAction(collectiveQ(c->Kuerzel.str()), this, [this, k] { ChooseOneClass(k); });
}

void TSammelplan::applyFonts()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(m_model->schriftgr);
    Tabelle->setFont(font);
    Tabelle->SetExtraFont(1, nullptr);
    Tabelle->SetExtraFont(2, nullptr);
}

// The full redraw after any change of selection or settings. The order counts: BuildGrid() fills
// the cells, AdjustSizes() fits them, RefreshUnitList() asks the model about the current cell, and
// the lines and marks are put on the rebuilt grid before the one repaint at the end.
void TSammelplan::Refresh()
{
    applyFonts();
    m_model->BuildGrid();
    m_model->AdjustSizes();
    RefreshUnitList();
    m_model->DrawPeriodLines(false);
    m_editing.redrawMarks();
    Tabelle->Repaint();
}

// At most one of the two lists is shown: the upper one in the vertical layout, the left one in the
// horizontal layout. FillUnitList() fills only the one that belongs to the orientation.
void TSammelplan::setUnitListVisible()
{
    const bool on = m_model->ueListe;
    const bool horizontal = m_model->ausrichtung == 1;
    m_topPanel->setVisible(on && !horizontal);
    m_leftPanel->setVisible(on && horizontal);
}

void TSammelplan::SetOrientation(int ausrichtung)
{
    m_model->ausrichtung = ausrichtung;
    (ausrichtung == 1 ? Horizontal : Vertikal)->setChecked(true);
    setUnitListVisible();
    Refresh();
}

// Fills the unit list for the current cell of the grid, and does nothing while the list is
// switched off. If the current cell stands for nobody, the first data cell becomes the current
// one.
void TSammelplan::RefreshUnitList()
{
    if (!m_model->ueListe)
        return;
    TFarbGrid_dyn& g = *Tabelle;
    TCellRef ref = m_model->GetCellRef(g.Col(), g.Row());
    if (ref.kind == 0) {
        // Fewer than two columns or rows means that there are only headings and no cell to choose.
        // The list is then reduced to one empty cell.
        if (g.GetColCount() < 2 || g.GetRowCount() < 2) {
            TFarbGrid_dyn* list = m_model->ausrichtung == 1 ? UnitListLeft : UnitListTop;
            list->ResizeAndClear(1, 1, true);
            list->Repaint();
            UnitListCaption->clear();
            // The upper list has a fixed height, which would otherwise stay at that of its last
            // contents; it shrinks to one text line and its panel with it.
            if (list == UnitListTop) {
                const int height = QFontMetrics(list->font()).height() + 8;
                list->setFixedHeight(height);
                m_topPanel->setFixedHeight(height + UnitListCaption->sizeHint().height());
            }
            // showHint() reads the kind to explain list cells; 0 marks the list as empty.
            m_listKind = 0;
            return;
        }
        // Moving the current cell can set off TabelleClick(), which would rebuild the grid and
        // fill the list from within this call; the guard makes it return at once.
        m_selectGuard = true;
        g.SetCurrentCell(1, 1);
        m_selectGuard = false;
        ref = m_model->GetCellRef(1, 1);
    }
    FillUnitList(ref.kind, ref.entity, ref.slot);
}

// Shows the open units of one class, teacher or room, with its special entries set apart. In the
// horizontal layout all stand in one column; in the vertical layout they are packed into as few
// rows as the width allows.
void TSammelplan::FillUnitList(int kind, int entity, int slot)
{
    if (kind == 0)
        return;
    m_listKind = kind;
    const tdaten2& p = *m_plan;
    const bool horizontal = m_model->ausrichtung == 1;
    setUnitListVisible();
    // For a room with a slot the heading names the slot instead of the room, because the list then
    // shows teachers who have a lesson.
    const std::string header = kind == 3 && slot >= 1 ? FormatSlotShortLabel(p, slot) : m_model->HeaderText(kind, entity);
    if (!horizontal)
        UnitListCaption->setText(kind == 3 ? collectiveQ("Lehrer mit Unterricht " + header) : collectiveQ("Offene Einheiten: " + header));
    else
        UnitListCaption->clear();

    const std::vector<OpenUnitItem> all = m_model->OpenUnits(kind, entity, slot);
    std::vector<OpenUnitItem> items, specials;
    // Entries with a value above 0 are units, the others special entries. Both keep the order in
    // which the model gave them.
    for (const OpenUnitItem& it : all)
        (it.value > 0 ? items : specials).push_back(it);
    const QFontMetrics fm(UnitListTop->font());
    // The width of the longest text plus `extra`; an empty list gives 0 and so asks for no room.
    auto width = [&](const std::vector<OpenUnitItem>& list, int extra) {
        int w = 0;
        for (const OpenUnitItem& it : list)
            w = std::max(w, fm.horizontalAdvance(collectiveQ(it.text)) + extra);
        return w;
    };
    const int wU = width(items, 5);
    const int wH = width(specials, 2);
    const int rowHeight = fm.height() + 3;
    // Writes text, value and colours of one list cell. The value is what showHint() later hands to
    // UnitListHint(), so it must be set together with the text.
    auto put = [](TFarbGrid_dyn& list, int c, int r, const OpenUnitItem& it) {
        list.SetCells(c, r, it.text);
        list.SetCellValue(c, r, it.value);
        // The present colours are read first, so that the frame stays and KeepColor can leave the
        // background as it is.
        const TZellFarben look = list.GetCellColors(c, r);
        list.SetCellColors(c, r, look.frameWidth, look.frameColor,
                           it.background == KeepColor ? look.background : it.background, it.textColor);
    };

    if (horizontal) {
        TFarbGrid_dyn& list = *UnitListLeft;
        const int rows = static_cast<int>(items.size() + specials.size());
        list.ResizeAndClear(1, std::max(1, rows), true);
        list.SetFixedArea(0, 0, syscolor::BtnFace);
        list.SetDefaultRowHeight(rowHeight);
        const int colWidth = std::max({wU, wH + 2, 40});
        list.SetColWidth(0, colWidth);
        int r = 0;
        for (const OpenUnitItem& it : items)
            put(list, 0, r++, it);
        for (const OpenUnitItem& it : specials)
            put(list, 0, r++, it);
        // Draws a dividing line below the last unit, but only when there is something on both
        // sides of it.
        if (!items.empty() && !specials.empty())
            list.SetRowLine(static_cast<int>(items.size()), 2, 0);
        // Estimates the height of the list, with one pixel of line per row. If it is taller than
        // the view, the panel gets extra width, so that the vertical scroll bar does not cover the
        // texts.
        const bool scrolls = rows * (rowHeight + 1) > list.ClientHeight();
        m_leftPanel->setMinimumWidth(colWidth + 5 + (scrolls ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0));
        list.Repaint();
        return;
    }

    // The upper list: as few rows as let unit columns and special-hour columns fit the width.
    TFarbGrid_dyn& list = *UnitListTop;
    const int U = static_cast<int>(items.size()), H = static_cast<int>(specials.size());
    const int line = list.GridLineWidth();
    const int client = std::max(50, list.ClientWidth());
    // Tries g rows until f unit columns and e special columns fit, rounding down. With 10 units of
    // 60, 3 specials of 30, lines of 1 and a width of 300: g = 2 needs 31 + 5 * 61 + 2 = 338, g =
    // 3 needs 31 + 3 * 61 + 2 = 216 and ends the search. U + H rows are the limit, so the loop
    // ends even when a single column is too wide.
    int g = 1, f = U, e = H;
    for (;; ++g) {
        f = U / g;
        e = H / g;
        if (e * (wH + line) + f * (wU + line) + 2 <= client || g >= std::max(1, U + H))
            break;
    }
    int rows = g;
    // Rounding down leaves a rest: 10 units in 3 rows need 4 columns, not 3. If the wider form
    // fits too (31 + 4 * 61 + 2 = 277 within 300), it is used; with a width of 250 it does not,
    // and one more row takes the rest.
    const int fUp = f + (U % g > 0 ? 1 : 0), eUp = e + (H % g > 0 ? 1 : 0);
    if (eUp * (wH + line) + fUp * (wU + line) + 2 <= client) {
        f = fUp;
        e = eUp;
    } else {
        rows = g + 1;
    }
    // More rows than entries round the column count down to 0. At least one column is needed for a
    // list that is not empty, also because the loops below divide by f and e.
    if (U > 0)
        f = std::max(f, 1);
    if (H > 0)
        e = std::max(e, 1);
    // Makes sure that every entry has a cell: 10 units in 3 columns need (10 + 2) / 3 = 4 rows,
    // whatever the search found.
    rows = std::max({rows, f > 0 ? (U + f - 1) / f : 1, e > 0 ? (H + e - 1) / e : 1, 1});
    list.ResizeAndClear(std::max(1, f + e), rows, true);
    list.SetFixedArea(0, 0, syscolor::BtnFace);
    list.SetDefaultRowHeight(rowHeight);
    for (int c = 0; c < f; ++c)
        list.SetColWidth(c, std::max(wU, 20));
    for (int c = f; c < f + e; ++c)
        list.SetColWidth(c, std::max(wH, 20));
    // Units run row by row through the first f columns: with f = 4, unit 9 lands in column 1, row
    // 2. The special entries do the same in the e columns to the right.
    for (int k = 0; k < U; ++k) {
        OpenUnitItem it = items[static_cast<std::size_t>(k)];
        put(list, k % f, k / f, it);
    }
    for (int k = 0; k < H; ++k)
        put(list, f + k % e, k / e, specials[static_cast<std::size_t>(k)]);
    if (f > 0 && e > 0)
        list.SetColLine(f, 2, 0);
    // The list gets exactly the height of its rows and lines with a small rest, and the panel adds
    // the caption, so that the grid below keeps all other room.
    const int listHeight = (rowHeight + line) * rows + line + 4;
    list.setFixedHeight(listHeight);
    m_topPanel->setFixedHeight(listHeight + UnitListCaption->sizeHint().height());
    list.Repaint();
}

// Makes a cell current and handles it like a click, for callers that have no mouse event.
void TSammelplan::ClickCell(int col, int row)
{
    Tabelle->SetCurrentCell(col, row);
    TabelleClick();
}

// Handles a new current cell, whether it was reached by mouse, by key or through ClickCell(). It
// steps off a separator, remembers the cell, rebuilds the grid for the highlights, and updates
// status, unit list, placement marks and Planeditor.
void TSammelplan::TabelleClick()
{
    // The guard is set wherever this class moves the current cell itself; without it such a move
    // would start this method again.
    if (m_selectGuard)
        return;
    TFarbGrid_dyn& g = *Tabelle;
    if (g.Col() < 1 || g.Row() < 1)
        return;
    const bool horizontal = m_model->ausrichtung == 1;
    // `line` is the place on the time axis: the column in the horizontal layout, the row in the
    // vertical one. LineSlot() gives 0 for a line without a slot.
    const int line = horizontal ? g.Col() : g.Row();
    // An arrow along the time axis steps over the separators between days.
    if (m_model->LineSlot(line) == 0 && line >= 1) {
        const bool back = horizontal ? m_lastArrowKey == Qt::Key_Left : m_lastArrowKey == Qt::Key_Up;
        const bool forward = horizontal ? m_lastArrowKey == Qt::Key_Right : m_lastArrowKey == Qt::Key_Down;
        const int lines = horizontal ? g.GetColCount() : g.GetRowCount();
        int target = line;
        if (forward)
            while (target + 1 < lines && m_model->LineSlot(target) == 0)
                ++target;
        else if (back)
            while (target > 1 && m_model->LineSlot(target) == 0)
                --target;
        // The search can also end at the edge of the grid on a line without a slot; then the
        // current cell stays where it is.
        if (target != line && m_model->LineSlot(target) != 0) {
            m_selectGuard = true;
            if (horizontal)
                g.SetCurrentCell(target, g.Row());
            else
                g.SetCurrentCell(g.Col(), target);
            m_selectGuard = false;
        }
    }
    const TCellRef ref = m_model->GetCellRef(g.Col(), g.Row());
    // Headings and separators are no cells of the plan. Returning before m_clicked is set keeps
    // the last real cell remembered.
    if (ref.slot == 0 || ref.kind == 0)
        return;
    m_clicked = ref;
    // Placement marks need the box ticked and a cell with an entry, in the row or column of a
    // class or teacher; room cells show none.
    const bool showPossibilities = Verlegungsmgl->isChecked() && ref.entry > 0 && (ref.kind == 1 || ref.kind == 2);
    // The marks of the last clicked unit go before the rebuild, so that it need not draw them.
    m_model->ClearPossibilities();
    m_model->BuildGrid();
    m_model->AdjustSizes();
    const std::string status = m_model->StatusText(ref);
    if (!status.empty())
        StatusPanel->setText(collectiveQ(status));
    if (m_model->ueListe)
        FillUnitList(ref.kind, ref.entity, ref.slot);
    // The marks are set after BuildGrid(), so that they go onto the cells just built.
    if (showPossibilities)
        m_model->ShowPlacementPossibilities(ref.entry, 1);
    m_model->DrawPeriodLines(false);
    m_editing.redrawMarks();
    g.Repaint();
    // The rebuild may have changed the sizes and the click the cell, so an open Planeditor is
    // opened again at its new place.
    if (Planeditor)
        OpenPlanEditor();
}

// Sets the mode in the model, the radio buttons and the class button without a redraw; callers
// refresh when all their changes are made. m_ready has the value `ready` only during the call. A
// mode outside 0 to 2 is moved to the nearest valid one.
void TSammelplan::SetAuswahlartQuiet(int mode, bool ready)
{
    const bool was = m_ready;
    m_ready = ready;
    mode = std::clamp(mode, 0, 2);
    m_model->auswahlart = mode;
    checkGroupButton(AuswahlartGroup, mode);
    KlassenLehrerButton->setEnabled(mode == KlassenUndLehrer);
    m_ready = was;
}

// Exchanges the present selection with the saved one, so a second call brings the first state
// back. The controls follow the mode that came with it, and in the mode for incomplete teachers
// the teachers are worked out anew from the plan.
void TSammelplan::SwapSelection()
{
    m_model->SwapWithSavedSelection();
    SetAuswahlartQuiet(m_model->auswahlart, false);
    if (m_model->auswahlart == UnvollstaendigesDeputat)
        m_model->SelectIncompleteTeachers();
    Refresh();
}

// The dialog works on a copy, so that SaveSelection() can still store the old set before the new
// one replaces it.
void TSammelplan::ChooseSet(int kind)
{
    TAuswahlMenge set = m_model->selection(kind);
    SelectEntitySet(*m_plan, static_cast<TKLRArt>(kind), set);
    m_model->SaveSelection();
    m_model->selection(kind) = set;
    // In this mode the teachers follow from the classes: they are worked out after the new classes
    // are in the model, and the rooms are emptied.
    if (kind == 1 && m_model->auswahlart == KlassenUndLehrer) {
        m_model->SelectTeachersOfSelectedClasses();
        m_model->selection(3) = TAuswahlMenge{};
    }
    Refresh();
}

// Replaces the set of one kind by the full or the empty set; the sets of the other kinds stay as
// they are.
void TSammelplan::SelectAll(int kind, bool all)
{
    m_model->SaveSelection();
    TAuswahlMenge set{};
    if (all)
        FillSet(set);
    m_model->selection(kind) = set;
    Refresh();
}

// Lets the user choose stored groups and selects their members. Leaving the dialog without a
// choice returns before SaveSelection(), so the saved selection is not overwritten for nothing.
void TSammelplan::ChooseGroups(int kind)
{
    TAuswahlMenge groups{};
    // Each member kind has its own group kind: classes 19, teachers 29, rooms 39. `groups`
    // therefore holds group numbers, and SelectGroupMembers() turns them into members.
    const TKLRArt groupKind = kind == 1 ? 19 : kind == 2 ? 29 : 39;
    if (!SelectEntitySet(*m_plan, groupKind, groups))
        return;
    m_model->SaveSelection();
    if (!m_model->SelectGroupMembers(kind, groups)) {
        if (kind == 2)
            ShowPlainMessage("Keine passende Lehrergruppe gefunden");
        else if (kind == 3)
            ShowPlainMessage("Keine passende Raumgruppe gefunden");
    }
    Refresh();
}

void TSammelplan::ChooseTeachersOfSubject()
{
    std::uint16_t subject = 0;
    // Kind 4 asks for a subject. A cancelled dialog and subject number 0 both leave everything
    // unchanged.
    if (!SelectOneEntity(*m_plan, 4, subject) || subject == 0)
        return;
    m_model->SaveSelection();
    m_model->SelectTeachersOfSubject(subject);
    Refresh();
}

void TSammelplan::ChooseRoomsOfSubject()
{
    std::uint16_t subject = 0;
    if (!SelectOneEntity(*m_plan, 4, subject) || subject == 0)
        return;
    m_model->SaveSelection();
    if (!m_model->SelectRoomsOfSubject(subject)) {
        const TFach* f = m_plan->subject(subject);
        // The subject may be missing from the plan, so its short name is read only after the null
        // test; the message then starts without a name.
        ShowPlainMessage((f ? f->Kuerzel.str() : std::string()) + " geh\xF6rt keiner Fachraumgruppe an!");
    }
    Refresh();
}

void TSammelplan::ChooseCouplings()
{
    m_model->SaveSelection();
    std::uint16_t number = 0;
    TKLRArt chosen = 0;
    TAuswahlMenge set{};
    if (SelectEntities(*m_plan, EntityKind::Couplings, 0, true, number, chosen, set))
        m_model->SelectCouplings(set);
    SetAuswahlartQuiet(KLR, false);
    Refresh();
}

void TSammelplan::ChooseClassesWithTeachers()
{
    TAuswahlMenge set = m_model->selection(1);
    SelectEntitySet(*m_plan, 1, set);
    m_model->SaveSelection();
    m_model->selection(1) = set;
    if (m_model->auswahlart == KlassenUndLehrer)
        m_model->SelectTeachersOfSelectedClasses();
    m_model->selection(3) = TAuswahlMenge{};
    SetAuswahlartQuiet(KlassenUndLehrer, false);
    Refresh();
}

// Called from the class menu: shows one class together with its teachers, after the old selection
// was saved for the "<<" button.
void TSammelplan::ChooseOneClass(int klasse)
{
    m_model->SaveSelection();
    m_model->SelectClassWithTeachers(klasse);
    Refresh();
}

void TSammelplan::ChooseIncompleteTeachers()
{
    m_model->selection(2) = TAuswahlMenge{};
    m_model->SaveSelection();
    SetAuswahlartQuiet(UnvollstaendigesDeputat, false);
    m_model->SelectIncompleteTeachers();
    Refresh();
}

// The dialog changes a copy of the test flags, and the model takes it over only when the dialog is
// confirmed. `options` is needed for the call, but its result is not used here.
void TSammelplan::EditTestCriteria()
{
    std::uint32_t tests = m_model->testFlags;
    std::uint16_t options = 0;
    if (ShowPlacementTestSettings(this, tests, options, 1))
        m_model->testFlags = tests;
}

void TSammelplan::ShowKeyCombinations()
{
    const char* lines[] = {
        "Wichtige Tastenkombinationen:",
        "Sonderstunde f\xFCr alle setzen: Verplanen mit Drag&Drop mit gedr\xFC" "ckter F5-Taste",
        "Lehrkraft in der Unterrichtseinheit ersetzen: Ziehen Sie die Unterrichtseinheit bei gedr\xFC" "ckter "
        "Strg-Taste zu einer anderen Lehrkraft",
        "Einheit an eine andere ankoppeln: Drag&Drop mit gedr\xFC" "ckter Alt-Taste",
        "Lehrer abkoppeln: Drag&Drop mit gedr\xFC" "ckter Alt-Taste aus einem Lehrerplan heraus in die Einheitenliste",
        "Direkter Tausch von Stunden: Drag&Drop mit gedr\xFC" "ckter AltGr-Taste",
        "Verschiebungsvorschlag: Drag&Drop mit gedr\xFC" "ckter Shift-Taste",
        "Planeditor aktivieren: Strg+y",
        "Markieren von Stunden: F7",
    };
    std::string text;
    // Joins the lines with two CRs, which leaves an empty line between them, but none before the
    // first or after the last.
    for (const char* l : lines) {
        if (!text.empty())
            text += "\r\r";
        text += l;
    }
    ShowPlainMessage(text);
}

// Shows the tooltip for the cell under the mouse: the plan's text for a grid cell, or the unit's
// text for a list cell. Outside the cells, or without a text, a tooltip still on show is taken
// away.
void TSammelplan::showHint(QObject* watched, QEvent* event)
{
    auto* help = static_cast<QHelpEvent*>(event);
    // The last case needs no test of its own, because eventFilter() calls this only for the three
    // viewports.
    TFarbGrid_dyn* grid = watched == Tabelle->viewport()      ? Tabelle
                          : watched == UnitListTop->viewport() ? UnitListTop
                                                              : UnitListLeft;
    int col = 0, row = 0;
    if (!grid->MouseToCell(help->pos().x(), help->pos().y(), col, row)) {
        QToolTip::hideText();
        return;
    }
    std::string text;
    if (grid == Tabelle)
        text = m_model->CellHint(m_model->GetCellRef(col, row));
    else
        text = m_model->UnitListHint(m_listKind, grid->GetCellValue(col, row));
    const GridRect r = grid->CellRect(col, row);
    if (text.empty()) {
        QToolTip::hideText();
        return;
    }
    // The text appears just below the cell. The cell's rectangle goes along, so Qt hides the
    // tooltip as soon as the mouse leaves the cell.
    const QPoint at = grid->viewport()->mapToGlobal(QPoint(help->pos().x() + 10, r.bottom + 1));
    QToolTip::showText(at, hintText(text), grid->viewport(), QRect(r.left, r.top, r.width(), r.height()));
}

// Switches the check of teacher wishes for this window. Switching it on loads the wish file only
// when no wishes are there yet; if that fails, the box is unticked again and the check is stored
// as off.
void TSammelplan::CheckTeacherWishes(bool on)
{
    if (on && WunschZahl() == 0 && !LoadTeacherWishFile(*m_plan, programState().Settings.Wunschdatei, true, false)) {
        const QSignalBlocker quiet(LWuensche);
        LWuensche->setChecked(false);
        on = false;
    }
    // The teacher replacement of the drop asks the wishes through these checks.
    InstallTeacherWishChecks();
    // Runs in every case, also after a failed load, so that the stored flag and the box agree.
    SetWishCheckEnabled(kWishCheckCollectivePlan, on);
}

QString TSammelplan::WishHint() const
{
    return collectiveQ(std::to_string(WunschZahl()) + " W\xFCnsche bzw. Verbote sind geladen");
}

// Watches the grid, both lists and the wish box. Returning true ends the event here; anything not
// handled goes to the base class.
bool TSammelplan::eventFilter(QObject* watched, QEvent* event)
{
    // The editing comes first: an event it takes must not also show a tooltip or count as an arrow
    // key.
    if (m_editing.filterEvent(watched, event))
        return true;
    if (watched == LWuensche && event->type() == QEvent::ToolTip) {
        QToolTip::showText(LWuensche->mapToGlobal(QPoint(5, LWuensche->height() + 5)), WishHint(), LWuensche);
        return true;
    }
    if (event->type() == QEvent::ToolTip &&
        (watched == Tabelle->viewport() || watched == UnitListTop->viewport() || watched == UnitListLeft->viewport())) {
        showHint(watched, event);
        return true;
    }
    // Only remembers the key and lets it go on. The grid then moves its current cell, and
    // TabelleClick() reads the key to know in which direction to skip a separator.
    if (watched == Tabelle && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)
            m_lastArrowKey = key;
    }
    return TKNForm::eventFilter(watched, event);
}

// A new width can change the division of the settings bar into rows. The base class goes first,
// and nothing is laid out while the constructor is still at work.
void TSammelplan::resizeEvent(QResizeEvent* event)
{
    TKNForm::resizeEvent(event);
    if (m_ready)
        layoutSettingsBar();
}

void TSammelplan::keyPressEvent(QKeyEvent* event)
{
    // Only the plain key closes the window; Escape with a modifier is passed on.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    TKNForm::keyPressEvent(event);
}

// Settings and placement are written while the window and its model still exist, as Qt deletes
// both after the close. Without a settings file nothing is stored.
void TSammelplan::closeEvent(QCloseEvent* event)
{
    Tabelle->StopBlinking(1);
    if (programState().MainIniFile) {
        // "Klasse1" comes with the settings: the lowest class shown with its teachers, else 1.
        const CollectivePlanSettings s = m_model->CurrentSettings();
        WriteCollectivePlanSettings(*programState().MainIniFile, s);
        SaveFormPlacement(*programState().MainIniFile, *this, kPlacementSection);
    }
    // Cleared after the settings are written and before the base class closes the window, while
    // the grid can still be used.
    m_model->ClearPossibilities();
    TKNForm::closeEvent(event);
}

} // namespace korva
