/*
 * Shows how the units of a class, of the pool or of a filter are placed: a table of units on the
 * left, a class list and a small week plan on the right. SetSelection is the centre: the class
 * list, the menus and the message about a changed main plan lead to it, and it rebuilds the unit
 * list, the table and the plan. Choosing a table row sets m_selectedUnit, which ShowSelectedUnit
 * draws and from which the coupling button steps on; 0 means no unit is chosen. The extra colours
 * are a setting of the whole program and are laid over the plan after it is refreshed.
 */
#include "planviews/qt_placement_overview.h"

#include "planviews/qt_colour_grid.h"
#include "planviews/qt_entity_list_box.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_plan_fonts.h"
#include "planviews/plan_grid_pool.h"
#include "planviews/view_services.h"
#include "planviews/qt_week_plan_grid.h"
#include "planviews/window_sections.h"

#include "plandata/display_colors.h"
#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/ini_file.h"
#include "plandata/plan_entries.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"

#include "platform/qt_text.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

namespace korva {

namespace {

constexpr const char* Section = "Klinfofenster";
constexpr Color SlotFrameRed = 0x0000FF;

QString q(const std::string& text)
{
    return platform::toQString(text);
}

} // namespace

TKlasseninfoform::TKlasseninfoform(QWidget* owner, tdaten2& plan) : FormWindow<QMainWindow>(owner), m_model(plan)
{
    setObjectName("TKlasseninfoform");
    setWindowFlag(Qt::Window, true);
    setAttribute(Qt::WA_DeleteOnClose, true);
    // The literals are split because a hex escape takes in all hex digits that follow: unsplit,
    // the b and e of the next letters would become part of the character code.
    setWindowTitle(q("\xDC" "berblick \xFC" "ber die Verplanung der Einheiten"));
    buildControls();
    buildMenus();
    onFormMessage(MsgHauptplanGewechselt, [this](FormMessage& m) {
        // The message counts only while following is on, with 4 in the low 16 bits of wparam and a
        // class number of this plan in lparam. It then also replaces a pool or filter selection by
        // that class.
        const int klasse = m.lparam;
        if (m_follow && (m.wparam & 0xFFFF) == 4 && klasse >= 1 && klasse <= m_model.plan().KlassenZahl)
            SetSelection(klasse, 1);
    });
}

TKlasseninfoform* TKlasseninfoform::CreateForPlan(QWidget* owner, tdaten2& plan, int klasse, int mode)
{
    // A plan without classes gets no window, so callers have to expect nullptr.
    if (plan.KlassenZahl == 0)
        return nullptr;
    auto* window = new TKlasseninfoform(owner, plan);
    window->restoreGeometry();
    // A valid class is set beforehand, because SetSelection takes over a class only in mode 1 and
    // only when it is not 0.
    window->m_model.SetShownClass(1);
    window->refreshExtraColourControls();
    // The list box lists the open plan's classes; a window on another plan gets its names.
    if (&plan == programState().AktuellerPlan)
        window->Klassenbox->ShowList(0, 0, 0, 0, 1, false);
    else
        for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
            window->Klassenbox->addItem(q(plan.schoolClass(k) ? std::string(plan.schoolClass(k)->Kuerzel) : std::string()));
    // Comes after restoreGeometry, because it fits the cells of the small plan to the space it
    // has.
    window->SetSelection(klasse, mode);
    return window;
}

void TKlasseninfoform::buildControls()
{
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    m_splitter = new QSplitter(Qt::Horizontal, central);
    layout->addWidget(m_splitter);

    Vgrid = new TFarbGrid_dyn(m_splitter);
    Vgrid->setObjectName("Vgrid");
    Vgrid->setToolTip(q("Anklicken=> Information in Statuszeile"));
    // Mouse presses in a scrolling widget arrive at its viewport, so the filter is installed there
    // and not on the grid.
    Vgrid->viewport()->installEventFilter(this);
    m_splitter->addWidget(Vgrid);

    auto* right = new QWidget(m_splitter);
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    Klassenbox = new TALLListBox(right);
    Klassenbox->setObjectName("Klassenbox");
    // The classes run down in columns of 50 pixels, as many as the list is wide.
    Klassenbox->setFlow(QListView::TopToBottom);
    Klassenbox->setWrapping(true);
    Klassenbox->setResizeMode(QListView::Adjust);
    Klassenbox->setGridSize(QSize(50, 16));
    column->addWidget(Klassenbox);
    pl0 = new teinfachplan3(right);
    pl0->setObjectName("pl0");
    // Lets eventFilter refit the cells when the small plan changes its size.
    pl0->installEventFilter(this);
    column->addWidget(pl0, 1);
    m_planGroup = new QGroupBox(q("Plananzeige"), right);
    m_planGroup->setFixedHeight(55);
    auto* row = new QHBoxLayout(m_planGroup);
    row->setContentsMargins(2, 2, 2, 2);
    KlasseRadio = new QRadioButton(q("Klasse"), m_planGroup);
    LehrerRadio = new QRadioButton(q("Lehrer"), m_planGroup);
    Button1 = new QPushButton(q("Einheit durchschalten"), m_planGroup);
    Button1->setObjectName("Button1");
    ZusatzfarbenLabel = new QLabel(q("Zusatzfarben:"), m_planGroup);
    Button2 = new QPushButton(m_planGroup);
    Button2->setObjectName("Button2");
    for (QWidget* w : std::initializer_list<QWidget*>{KlasseRadio, LehrerRadio, Button1, ZusatzfarbenLabel, Button2})
        row->addWidget(w);
    column->addWidget(m_planGroup);
    m_splitter->addWidget(right);

    const std::array<int, 3> widths{90, 400, 150};
    for (std::size_t i = 0; i < StatusPanels.size(); ++i) {
        StatusPanels[i] = new QLabel(this);
        StatusPanels[i]->setMinimumWidth(widths[i]);
        statusBar()->addWidget(StatusPanels[i], i == 1 ? 1 : 0);
    }
    // The first panel holds the longer of its two words; the middle one takes what is left
    // and cuts a long cell text instead of widening the window, so nothing jumps on a click.
    const QFontMetrics metrics = StatusPanels[0]->fontMetrics();
    StatusPanels[0]->setMinimumWidth(std::max(widths[0], metrics.horizontalAdvance(q("Nicht anpassen")) + 8));
    StatusPanels[1]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StatusPanels[1]->setMinimumWidth(0);
    StatusPanels[2]->setText(q("Felder anklicken"));
    StatusPanels[0]->installEventFilter(this);

    // A change makes both buttons of the pair report; with only the one switched on acting,
    // PlanKindChosen runs once.
    connect(KlasseRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            PlanKindChosen();
    });
    connect(LehrerRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            PlanKindChosen();
    });
    connect(Button1, &QPushButton::clicked, this, [this] { StepThroughCoupling(); });
    connect(Button2, &QPushButton::clicked, this, [this] { CycleExtraColourMode(); });
    connect(Klassenbox, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // Row 0 is class 1. The list must therefore hold an entry for each class number, and
        // CreateForPlan adds an empty one where a class is missing.
        const int klasse = Klassenbox->row(item) + 1;
        if (klasse >= 1 && klasse <= m_model.plan().KlassenZahl) {
            m_model.SetShownClass(klasse);
            SetSelection(klasse, 1);
        }
        Klassenbox->setFocus();
    });
    connect(Vgrid, &TFarbGrid_dyn::currentCellChanged, this, [this](int col, int row) {
        ShowCellStatus(col, row);
        SelectRow(row);
    });
}

void TKlasseninfoform::buildMenus()
{
    QMenuBar* bar = menuBar();
    QAction* close = bar->addAction(q("Schlie\xDF" "en"));
    close->setShortcut(Qt::Key_Escape);
    connect(close, &QAction::triggered, this, &QWidget::close);

    QMenu* choose = bar->addMenu(q("Neue Auswahl der Einheiten"));
    Klasseninfo1 = choose->addAction(q("Klasseninfo"));
    // Starts again with class 1, not with the class shown last.
    connect(Klasseninfo1, &QAction::triggered, this, [this] { SetSelection(1, 1); });
    Pooleinheiten1 = choose->addAction(q("Pooleinheiten"));
    // Follows the pool as it is when the window opens.
    Pooleinheiten1->setEnabled(programState().PoolAktiv && viewServices().pool);
    connect(Pooleinheiten1, &QAction::triggered, this, [this] { SetSelection(0, 2); });
    // The unit filter dialog sits above the plan views and is reached through their services.
    Filterauswahl1 = choose->addAction(q("Einheiten \xFC" "ber Filter ausw\xE4hlen"));
    Filterauswahl1->setEnabled(static_cast<bool>(viewServices().chooseUnits));
    connect(Filterauswahl1, &QAction::triggered, this, [this] {
        // The dialog call fills four sets, of which this window uses only the units. If it returns
        // false, the earlier filter and the table stay as they are.
        TAuswahlMenge units{}, classes{}, teachers{}, subjects{};
        if (!viewServices().chooseUnits || !viewServices().chooseUnits(m_model.plan(), units, classes, teachers, subjects))
            return;
        // The set has to be in the model before SetSelection rebuilds the unit list.
        m_model.FilterSet() = units;
        SetSelection(0, 3);
    });

    QMenu* colours = bar->addMenu(q("Zus\xE4tzliche Farbmarkierungen"));
    Merkmal1 = colours->addAction(q("Fachfolgen (Merkmal) anzeigen"));
    Bewertung1 = colours->addAction(q("Fachbewertung (0..3) anzeigen"));
    KeineFarben1 = colours->addAction(q("Keine zus\xE4tzlichen Planfarben"));
    // A click flips the mark of its own entry only; refreshExtraColourControls then sets all
    // three, so that one is marked even after a click on the entry already marked.
    for (QAction* a : {Merkmal1, Bewertung1, KeineFarben1})
        a->setCheckable(true);
    connect(Merkmal1, &QAction::triggered, this, [this] { SetExtraColourMode(1); });
    connect(Bewertung1, &QAction::triggered, this, [this] { SetExtraColourMode(2); });
    connect(KeineFarben1, &QAction::triggered, this, [this] { SetExtraColourMode(0); });

    Drucken1 = bar->addAction(q("Drucken"));
    Drucken1->setEnabled(static_cast<bool>(viewServices().printProtocol));
    connect(Drucken1, &QAction::triggered, this, [this] {
        if (viewServices().printProtocol)
            viewServices().printProtocol(m_model.PrintLines(*Vgrid));
    });
    QAction* help = bar->addAction(q("Hilfe"));
    help->setShortcut(Qt::Key_F1);
    connect(help, &QAction::triggered, this, [] { ShowManualTopic("k_verplanungsinfo.html"); });
}

void TKlasseninfoform::restoreGeometry()
{
    int gridWidth = 350;
    int listHeight = 115;
    if (programState().MainIniFile && programState().MainIniFile->SectionExists(Section)) {
        RestoreWindowPlacement(*this, Section);
        gridWidth = programState().MainIniFile->ReadInteger(Section, "KiF_links", 350);
        listHeight = programState().MainIniFile->ReadInteger(Section, "KiF_Klassen", 115);
    } else {
        // The first time the table shows its columns whole beside a mini plan whose cells can
        // be read, below the strip.
        gridWidth = 420;
        const platform::WindowPlacement p =
            platform::DefaultPlacement(960, 640, 0, platform::desktopAreaOf(*this), platform::frameOf(*this));
        move(p.left, p.top);
        resize(p.width, p.height);
    }
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        // Limits a placement stored on a larger screen to the present one. On a free area 800
        // pixels high the window becomes at most 770 high.
        resize(std::min(width(), area.width()), std::min(height(), area.height() - 30));
    }
    // Has to follow the resizing, as it divides the final width: at 960 with 420 for the table,
    // 540 remain for the right side. The minimum of 20 keeps both parts from getting a zero or
    // negative size.
    m_splitter->setSizes({std::max(20, gridWidth), std::max(20, width() - gridWidth)});
    Klassenbox->setFixedHeight(std::max(20, listHeight));
}

void TKlasseninfoform::saveGeometry()
{
    if (!programState().MainIniFile)
        return;
    SaveWindowPlacement(*this, Section);
    programState().MainIniFile->WriteInteger(Section, "KiF_links", Vgrid->width());
    programState().MainIniFile->WriteInteger(Section, "KiF_Klassen", Klassenbox->height());
}

void TKlasseninfoform::closeEvent(QCloseEvent* event)
{
    saveGeometry();
    FormWindow<QMainWindow>::closeEvent(event);
}

// --- choosing the units ---

void TKlasseninfoform::SetSelection(int klasse, int mode)
{
    // Mode 1 lists the units of a class, 2 those of the pool, 3 those of the filter; class 0 keeps
    // the class shown last. The order matters: the model needs mode and class before it builds its
    // list, the table is filled from that list, and in modes 2 and 3 the plan takes its teacher
    // from the first row.
    tdaten2& plan = m_model.plan();
    m_model.SetMode(mode);
    if (mode == 1) {
        if (klasse != 0)
            m_model.SetShownClass(klasse);
        // Choosing a class switches following on again, even if it was switched off in the status
        // line.
        m_follow = true;
        StatusPanels[0]->setText(q("Anpassen"));
        Klassenbox->show();
        const tkla2* k = plan.schoolClass(static_cast<std::size_t>(m_model.ShownClass()));
        // The fixed words take 36 characters, so the cut at 41 leaves five for the name of the
        // class.
        setWindowTitle(q(("Verplanung der Einheiten der Klasse " + std::string(k ? std::string(k->Kuerzel) : std::string()))
                             .substr(0, 41)));
    } else {
        Klassenbox->hide();
    }
    m_model.BuildUnitList(viewServices().pool);
    m_model.FillGrid(*Vgrid);
    // The unit chosen before may be missing from the new list.
    m_selectedUnit = 0;
    // The stepping button names the chosen unit; it is kept as wide as the longest of its
    // captions for these units, so that choosing another unit never moves the layout.
    {
        const QFontMetrics metrics = Button1->fontMetrics();
        int widest = metrics.horizontalAdvance(Button1->text());
        // UnitOfRow gives 0 after the last unit, which ends the loop.
        for (int row = 0; const int unit = m_model.UnitOfRow(row); ++row)
            widest = std::max(widest, metrics.horizontalAdvance(q(FormatUnitText(plan, unit) + " durchbl\xE4ttern")));
        const int margins = Button1->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, Button1)
                            + 2 * Button1->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, Button1);
        Button1->setMinimumWidth(widest + margins + 2);
    }

    // An empty font name in the settings leaves the plan its own font.
    const QFont normal = programState().Fonts.mplF.name.empty() ? pl0->font() : PlanDisplayFont(programState().Fonts.mplF);
    const QFont small = programState().Fonts.aufF.name.empty() ? pl0->SmallFont() : PlanDisplayFont(programState().Fonts.aufF);
    if (mode == 1) {
        pl0->AttachPlanData(&plan, 1, &small, &normal, 1, m_model.ShownClass());
    } else {
        // The plan starts with the teacher of the first listed unit, or with teacher 1 when the
        // list is empty.
        const int first = m_model.UnitOfRow(0);
        const int teacher = first ? plan.unit(static_cast<std::size_t>(first))->Lehrer : 1;
        pl0->AttachPlanData(&plan, 2, &small, &normal, 1, teacher);
    }
    pl0->SetModus(1);
    // One row more than the periods of a day is counted. At a height of 300 and nine periods this
    // gives 300 / 10 - 2 = 28 pixels; below 12 it does not go.
    pl0->SetDefaultRowHeight(std::max(12, pl0->ClientHeight() / (plan.StundenProTag + 1) - 2));
    pl0->FitColumnsToWidth();
    pl0->FitRowsToHeight();
    if (programState().Settings.Zusatzfarben != 0)
        applyExtraColours();
    pl0->Repaint();

    // As no unit is chosen at this point, PlanKindChosen merely enables or disables the colour
    // controls and leaves the plan as attached above.
    QRadioButton* wanted = mode == 1 ? KlasseRadio : LehrerRadio;
    if (!wanted->isChecked())
        wanted->setChecked(true); // acts as a click through its toggled signal
    Vgrid->Repaint();
}

void TKlasseninfoform::SelectRow(int row)
{
    const int unit = m_model.UnitOfRow(row);
    // A row without a unit leaves the present choice as it is.
    if (unit == 0)
        return;
    m_selectedUnit = unit;
    ShowSelectedUnit();
}

void TKlasseninfoform::ShowSelectedUnit()
{
    tdaten2& plan = m_model.plan();
    const TEinheit* unit = plan.unit(static_cast<std::size_t>(m_selectedUnit));
    if (!unit)
        return;
    // The kind of plan stays as it is: a teacher plan moves to the unit's teacher, any other to
    // its class.
    if (pl0->art() == 2)
        pl0->SetKLR(unit->Lehrer);
    else
        pl0->SetKLR(unit->Klasse);
    // The refresh comes first and the marks are laid on its result. A unit placed in three slots
    // gets three frames; an unplaced one gets none.
    pl0->UpdateView(refresh::AllButFonts);
    for (int s = 1; s <= plan.SlotZahl; ++s)
        if (IsUnitPlacedAt(plan, static_cast<std::size_t>(m_selectedUnit), static_cast<std::size_t>(s)))
            pl0->SetSlotFrame(s, SlotFrameRed, 1);
    if (programState().Settings.Zusatzfarben != 0)
        applyExtraColours();
    pl0->Repaint();
    Button1->setText(q(FormatUnitText(plan, m_selectedUnit) + " durchbl\xE4ttern"));
}

void TKlasseninfoform::PlanKindChosen()
{
    const bool classes = KlasseRadio->isChecked();
    // The extra colours are offered for the class plan only, so their button, label and menu
    // entries follow the choice.
    for (QWidget* w : std::initializer_list<QWidget*>{ZusatzfarbenLabel, Button2})
        w->setEnabled(classes);
    Merkmal1->setEnabled(classes);
    Bewertung1->setEnabled(classes);
    KeineFarben1->setEnabled(classes);
    if (m_selectedUnit == 0)
        return;
    const TEinheit* unit = m_model.plan().unit(static_cast<std::size_t>(m_selectedUnit));
    if (!unit)
        return;
    // Kind and number change together, because the number counts classes in one kind and teachers
    // in the other: class 7 kept in a teacher plan would show teacher 7.
    if (classes && pl0->art() != 1) {
        pl0->Setart(1);
        pl0->SetKLR(unit->Klasse);
    } else if (!classes && pl0->art() != 2) {
        pl0->Setart(2);
        pl0->SetKLR(unit->Lehrer);
    }
    ShowSelectedUnit();
}

// Follows the ring of coupled units to the next one with another class, or with another teacher in
// a teacher plan; a unit with the same one would show the same plan again. In a class plan with
// the ring 5 (class 1), 8 (class 1), 9 (class 2), a click at 5 passes over 8 and chooses 9, and
// the next click returns to 5.
void TKlasseninfoform::StepThroughCoupling()
{
    tdaten2& plan = m_model.plan();
    const TEinheit* current = plan.unit(static_cast<std::size_t>(m_selectedUnit));
    if (!current)
        return;
    const bool classes = pl0->art() == 1;
    std::size_t next = current->Ringnachfolger;
    // The walk ends at a unit without successor, back at the start, or at a missing unit. The step
    // limit ends it where the links run in a circle that leaves out the start, as in 5, 8, 9, 8.
    for (std::size_t steps = 0; next != 0 && next != static_cast<std::size_t>(m_selectedUnit) && plan.unit(next) &&
                                steps < plan.EinheitenZahl;
         ++steps) {
        const TEinheit& candidate = *plan.unit(next);
        if (classes ? candidate.Klasse != current->Klasse : candidate.Lehrer != current->Lehrer) {
            m_selectedUnit = static_cast<int>(next);
            break;
        }
        next = candidate.Ringnachfolger;
    }
    // If no other class or teacher was found, the same unit is drawn again.
    ShowSelectedUnit();
}

// --- extra colours ---

void TKlasseninfoform::refreshExtraColourControls()
{
    // The menu shows the present mode, while the button names the one its next click brings:
    // Merkmal after 0, Bewert. after 1, Aus after 2. Setting the marks from code does not emit
    // triggered, so this cannot call SetExtraColourMode again.
    const int mode = programState().Settings.Zusatzfarben;
    Merkmal1->setChecked(mode & 1);
    Bewertung1->setChecked(mode & 2);
    KeineFarben1->setChecked(mode == 0);
    Button2->setText(q(mode == 0 ? "->Merkmal" : mode == 1 ? "->Bewert." : "-> Aus"));
}

void TKlasseninfoform::applyExtraColours()
{
    m_model.ApplyExtraColors(*pl0, programState().Settings.Zusatzfarben);
}

void TKlasseninfoform::SetExtraColourMode(int mode)
{
    programState().Settings.Zusatzfarben = static_cast<std::uint8_t>(std::clamp(mode, 0, 2));
    refreshExtraColourControls();
    // The plan is recoloured at once only if it shows a class in mode 1; otherwise the setting is
    // stored and takes effect with a later refresh.
    if (m_model.Mode() == 1 && pl0->art() == 1 && pl0->KLR() != 0) {
        // Colours already laid on the plan go away by building it anew. This also clears the
        // chosen unit and its frames, whereas modes 1 and 2 colour the plan as it stands.
        if (mode == 0)
            SetSelection(m_model.ShownClass(), 1);
        else
            applyExtraColours();
    }
    pl0->Repaint();
}

void TKlasseninfoform::CycleExtraColourMode()
{
    // Runs 0, 1, 2 and back to 0.
    programState().Settings.Zusatzfarben = static_cast<std::uint8_t>((programState().Settings.Zusatzfarben + 1) % 3);
    refreshExtraColourControls();
    // A refresh of the plan is enough here, so unlike the menu entry the button keeps the chosen
    // unit. The kind of plan is not tested, because PlanKindChosen disables the button for teacher
    // plans.
    if (programState().Settings.Zusatzfarben == 0)
        pl0->UpdateView(0x08);
    else
        applyExtraColours();
    pl0->Repaint();
    if (Klassenbox->isVisible())
        Klassenbox->setFocus();
}

// --- status line ---

void TKlasseninfoform::ToggleFollow()
{
    // Affects later messages about the main plan; the class on view stays.
    m_follow = !m_follow;
    StatusPanels[0]->setText(q(m_follow ? "Anpassen" : "Nicht anpassen"));
}

void TKlasseninfoform::ShowCellStatus(int col, int row)
{
    StatusPanels[1]->setText(q(m_model.StatusText(*Vgrid, col, row)));
}

// Watches the small plan for its size, and the table and the first status panel for mouse presses.
// It consumes none of these events: all go on to the base class, so the table still handles its
// own clicks.
bool TKlasseninfoform::eventFilter(QObject* watched, QEvent* event)
{
    // The mini plan shares out whatever room the window gives it, so that its cells stay
    // readable at every size.
    if (watched == pl0 && event->type() == QEvent::Resize && pl0->GetPlanData()) {
        pl0->FitColumnsToWidth();
        pl0->FitRowsToHeight();
        pl0->Repaint();
    }
    if (event->type() == QEvent::MouseButtonPress && Vgrid && StatusPanels[0]) {
        auto* press = static_cast<QMouseEvent*>(event);
        const QPoint pos = press->position().toPoint();
        if (watched == Vgrid->viewport()) {
            int col = 0, row = 0;
            if (Vgrid->MouseToCell(pos.x(), pos.y(), col, row)) {
                ShowCellStatus(col, row);
                // A press on the cell that is already current changes no current cell and so gives
                // no signal. In the first column it selects the unit all the same, for instance to
                // draw it again.
                if (col == 0)
                    SelectRow(row);
            }
        } else if (watched == StatusPanels[0] && pos.x() >= 2 && pos.x() <= StatusPanels[0]->width()) {
            // A label has no click signal of its own, so the filter takes its place.
            ToggleFollow();
        }
    }
    return FormWindow<QMainWindow>::eventFilter(watched, event);
}

// The window deletes itself when it is closed, so the returned pointer must not be kept beyond
// that. It is nullptr for a plan without classes.
TKlasseninfoform* ShowPlacementOverview(QWidget* owner, tdaten2& plan, int klasse, int mode)
{
    TKlasseninfoform* window = TKlasseninfoform::CreateForPlan(owner, plan, klasse, mode);
    if (window)
        window->show();
    return window;
}

} // namespace korva
