/*
 * Runs the dialog that searches for swap chains in class or teacher plans, lists them and carries
 * one out. `SetupSearch` must come first, as it stores the plan, the mode and the selection the
 * other methods depend on. A start button leads through `SimpleStartClick` to one of two searches,
 * then `evaluateAndList` and `FillChainList` show the result, and a chosen row goes through
 * `ShowChain` to `ShowChainStep`, which broadcasts it to other windows. Chains, switches and abort
 * flags live in the shared `swapChainSearch()`. `m_searching` guards against handlers that run
 * while a search is under way.
 */
#include "placement/qt_swap_dialog.h"

#include "placement/undo_dialog_logic.h"
#include "placement/qt_window_hooks.h"
#include "placement/swap_chain_eval.h"
#include "placement/swap_chain_search.h"
#include "placement/swap_chain_texts.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/form_messages.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/plain_message.h"
#include "plandata/plan_entries.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include "platform/dialog_service.h"
#include "platform/qt_colors.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace korva {

namespace {

constexpr const char* kSwapLayoutSection = "Tauschfenster";
// Data the cells of `DetailGrid` carry so that a click or a hover can find its step again without
// parsing the text. The hint is set on cells of column 0 alone, and just where a note is marked.
constexpr int kRoleUnit = Qt::UserRole;
constexpr int kRoleStep = Qt::UserRole + 1;
constexpr int kRoleEntry = Qt::UserRole + 2;
constexpr int kRoleHint = Qt::UserRole + 3;

QString q(const std::string& cp1252) { return platform::toQString(cp1252); }

QSpinBox* spin(QWidget* parent, const char* name, int low, int high)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(low, high);
    return box;
}

QCheckBox* check(QWidget* parent, const char* name, const char* caption)
{
    auto* box = new QCheckBox(q(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(q(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QPlainTextEdit* memo(QWidget* parent, const char* name)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setReadOnly(true);
    return m;
}

// An installed hook takes precedence over the built-in description, so both memos change their
// wording together when one is set.
std::string describe(const tdaten2& plan, TKLRArt kind, const TAuswahlMenge& set)
{
    if (placementWindowHooks().describeSet)
        return placementWindowHooks().describeSet(plan, kind, set);
    return DescribeSelectionSet(plan, kind, set);
}

// The step stores its unit as a signed 16-bit number. A negative one becomes 0 here; cast
// directly, -1 would turn into a huge index. Callers treat 0 as a step without a unit.
std::size_t stepUnit(const TTauscheintrag& chain, std::size_t k)
{
    return static_cast<std::size_t>(std::max<std::int16_t>(chain.step[k].unit, 0));
}

// Without an open ini file the value is dropped here, and the setting lasts only as long as the
// program state holds it.
void writeIniValue(const char* key, int value)
{
    if (programState().MainIniFile)
        programState().MainIniFile->WriteInteger("Vertauschungen", key, value);
}

} // namespace

// Builds the controls without a plan. Until `SetupSearch` has set `m_plan`, the search, execute,
// undo and edit handlers return at once.
TSimpleTauschform2::TSimpleTauschform2(QWidget* owner) : FormWindow<QDialog>(owner)
{
    setObjectName(QStringLiteral("SimpleTauschform2"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    AuswahlPage = buildSelectionPage();
    ParameterPage = buildParameterPage();
    TauschPage = buildChainPage();
    PageControl1->addTab(AuswahlPage, q("Klassenauswahl"));
    PageControl1->addTab(ParameterPage, q("Parametereinstellungen"));
    PageControl1->addTab(TauschPage, q("Tauschm\xF6glichkeiten"));
    layout->addWidget(PageControl1, 1);

    auto* bottom = new QHBoxLayout;
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    // Sits outside the tab widget on purpose of use: `beginSearch` disables the tabs as a whole,
    // and this button has to stay reachable then. It is enabled just for the length of a search.
    AbbrechenBtn = button(this, "AbbrechenBtn", "Abbrechen");
    AbbrechenBtn->setEnabled(false);
    HilfeBtn = button(this, "HilfeBtn", "Hilfe");
    SchliessenBtn = button(this, "SchliessenBtn", "Schlie\xDF" "en");
    bottom->addWidget(StatusLabel, 1);
    bottom->addWidget(AbbrechenBtn);
    bottom->addWidget(HilfeBtn);
    bottom->addWidget(SchliessenBtn);
    layout->addLayout(bottom);

    connect(AbbrechenBtn, &QPushButton::clicked, this, [this] { AbortClick(); });
    // Goes through `close()` so that `closeEvent` runs, which saves the layout and switches the
    // main plan's mode back.
    connect(SchliessenBtn, &QPushButton::clicked, this, [this] { close(); });
    connect(HilfeBtn, &QPushButton::clicked, this, [this] {
        if (placementWindowHooks().showManual)
            placementWindowHooks().showManual(m_helpPage);
    });
    HilfeBtn->setEnabled(static_cast<bool>(placementWindowHooks().showManual));
}

TSimpleTauschform2::~TSimpleTauschform2() = default;

QWidget* TSimpleTauschform2::buildSelectionPage()
{
    // Created without a parent; `addTab` in the constructor hands the page to the tab widget,
    // which then owns it.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Auswahl"));
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(page);
    group->setObjectName(QStringLiteral("KlassenGroup"));
    auto* g = new QVBoxLayout(group);
    AuswahlLabel = new QLabel(group);
    KlassenMemo = memo(group, "KlassenMemo");
    g->addWidget(AuswahlLabel);
    g->addWidget(KlassenMemo);
    auto* starts = new QGroupBox(q("Startstunden"), page);
    auto* s = new QVBoxLayout(starts);
    StartMemo = memo(starts, "StartMemo");
    s->addWidget(StartMemo);
    HinweisLabel = new QLabel(page);
    HinweisLabel->setWordWrap(true);
    auto* start = button(page, "StartBtn1", "Suche starten");
    layout->addWidget(group, 1);
    layout->addWidget(starts, 1);
    layout->addWidget(HinweisLabel);
    layout->addWidget(start, 0, Qt::AlignLeft);
    // A text edit is a scroll area, and its mouse events arrive at the viewport. A filter on the
    // memo itself would miss the double clicks that `eventFilter` waits for.
    KlassenMemo->viewport()->installEventFilter(this);
    StartMemo->viewport()->installEventFilter(this);
    connect(start, &QPushButton::clicked, this, [this] { SimpleStartClick(); });
    return page;
}

QWidget* TSimpleTauschform2::buildParameterPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Parameter"));
    auto* layout = new QVBoxLayout(page);
    auto* params = new QGroupBox(q("Parameter f\xFCr die Suche"), page);
    auto* form = new QFormLayout(params);
    StufenSpinEdit = spin(params, "StufenSpinEdit", 2, 8);
    // Shown as a negative grade but stored as a positive amount in `vbmax`; `ShowParameters` and
    // `TakeParameters` both flip the sign.
    VBewSpinEdit = spin(params, "VBewSpinEdit", -4, 0);
    LBewSpinEdit = spin(params, "LBewSpinEdit", -80, 80);
    LueckSpinedit = spin(params, "LueckSpinedit", 0, 10);
    Lbgrenzespinedit = spin(params, "Lbgrenzespinedit", 0, 200);
    StufenLabel = new QLabel(q("Maximale Zahl der Tauschstufen  (max 6)"), params);
    LueckLabel = new QLabel(q("Maximale Erh\xF6hung der L\xFC" "ckenzahl pro Lehrer"), params);
    form->addRow(StufenLabel, StufenSpinEdit);
    form->addRow(new QLabel(q("Schlechteste erlaubte Stundenbewertung (z.B. -3)"), params), VBewSpinEdit);
    form->addRow(new QLabel(q("Maximale Ver\xE4nderung eines Lehrerplans (z.B. - 5) "), params), LBewSpinEdit);
    form->addRow(LueckLabel, LueckSpinedit);
    form->addRow(new QLabel(q("Verschlechterungen erst ab einer Planbewertung  von ... beachten (z.B.30)"), params),
                 Lbgrenzespinedit);
    auto* tests = new QGroupBox(q("Testkriterien"), page);
    auto* t = new QVBoxLayout(tests);
    ZeitCB = check(tests, "ZeitCB", "Zeitvorgabe beachten");
    FRaumcb = check(tests, "FRaumcb", "Fachr\xE4ume beachten");
    FixLRaumCB = check(tests, "FixLRaumCB", "Feste vorgegebene Lehrerr\xE4ume beachten");
    FixUERaumCB = check(tests, "FixUERaumCB", "Fixr\xE4ume der Unterrichtseinheiten beachten");
    lueckenbox = check(tests, "lueckenbox", "L\xFC" "cken erlaubt");
    for (QCheckBox* b : {ZeitCB, FRaumcb, FixLRaumCB, FixUERaumCB, lueckenbox})
        t->addWidget(b);
    auto* start = button(page, "StartBtn2", "Suche starten");
    layout->addWidget(params);
    layout->addWidget(tests);
    layout->addStretch();
    layout->addWidget(start, 0, Qt::AlignLeft);
    connect(start, &QPushButton::clicked, this, [this] { SimpleStartClick(); });
    return page;
}

QWidget* TSimpleTauschform2::buildChainPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Tausch"));
    auto* layout = new QVBoxLayout(page);
    auto* split = new QSplitter(Qt::Horizontal, page);
    KettenListe = new QListWidget(split);
    KettenListe->setObjectName(QStringLiteral("KettenListe"));
    // A fixed-width font keeps the columns of the chain lines under each other.
    KettenListe->setFont(QFont(QStringLiteral("Monospace")));
    auto* right = new QWidget(split);
    auto* r = new QVBoxLayout(right);
    r->setContentsMargins(0, 0, 0, 0);
    RaumPanel = new QLabel(right);
    RaumPanel->setObjectName(QStringLiteral("RaumPanel"));
    RaumPanel->setAutoFillBackground(true);
    RaumPanel->hide();
    DetailGrid = new QTableWidget(0, 5, right);
    DetailGrid->setObjectName(QStringLiteral("DetailGrid"));
    DetailGrid->setHorizontalHeaderLabels({q("Bem."), q("Schritt"), q("Lehrkr."), q("U.bew"), q("L.bew")});
    DetailGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DetailGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // `cellEntered` is emitted without a pressed button only when mouse tracking is on, so the
    // hints below depend on this line.
    DetailGrid->setMouseTracking(true);
    DetailGrid->verticalHeader()->hide();
    // A width of 0 means the column gets none: column 2 is set to stretch and takes the space the
    // fixed ones leave.
    const int widths[] = {55, 65, 0, 50, 60};
    for (int c = 0; c < 5; ++c)
        if (widths[c])
            DetailGrid->setColumnWidth(c, widths[c]);
    DetailGrid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    HinweiseLabel = new QLabel(q("Hinweise:"), right);
    ProblemListe = new QListWidget(right);
    ProblemListe->setObjectName(QStringLiteral("ProblemListe"));
    HinweiseLabel->hide();
    ProblemListe->hide();
    r->addWidget(RaumPanel);
    r->addWidget(DetailGrid, 2);
    r->addWidget(HinweiseLabel);
    r->addWidget(ProblemListe, 1);
    layout->addWidget(split, 1);

    auto* row = new QHBoxLayout;
    auto* start = button(page, "StartBtn3", "Suche starten");
    AusfuehrenBtn = button(page, "AusfuehrenBtn", "Ausf\xFChren");
    UndoBtn = button(page, "UndoBtn", "Undo");
    DruckenBtn = button(page, "DruckenBtn", "Vertauschungsliste drucken");
    sort_combobox = new QComboBox(page);
    sort_combobox->setObjectName(QStringLiteral("sort_combobox"));
    sort_combobox->addItems({q("Nach Stunden sortiert"), q("Nach Bewertung sortiert")});
    PfeileCB = check(page, "PfeileCB", "Pfeile einzeichnen");
    for (QWidget* w : std::initializer_list<QWidget*>{start, AusfuehrenBtn, UndoBtn, DruckenBtn, sort_combobox, PfeileCB})
        row->addWidget(w);
    row->addStretch();
    layout->addLayout(row);

    connect(start, &QPushButton::clicked, this, [this] { SimpleStartClick(); });
    connect(AusfuehrenBtn, &QPushButton::clicked, this, [this] { ExecuteClick(); });
    connect(UndoBtn, &QPushButton::clicked, this, [this] { UndoClick(); });
    connect(DruckenBtn, &QPushButton::clicked, this, [this] {
        if (m_plan && placementWindowHooks().printLines)
            placementWindowHooks().printLines(ChainListLines(*m_plan));
    });
    // Rows count from 0 and chains from 1, so row 0 shows chain 1. Clearing the list reports row
    // -1, which is ignored, as are changes during a search. The owner is broadcast as a teacher or
    // a class by the mode of the search that found the chain.
    connect(KettenListe, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0 || !m_plan || m_searching)
            return;
        m_current = row + 1;
        const TTauscheintrag& chain = swapChainSearch().Tauschketten[static_cast<std::size_t>(m_current)];
        if (swapChainSearch().TauschModus == kSwapTeacherMode)
            BroadcastFormMessage(MsgKLZeigen, 0x200, chain.owner);
        else
            BroadcastFormMessage(MsgKLZeigen, 0x100, chain.owner);
        ShowChain(m_current);
    });
    // A click in whichever column reads the data from column 0 of that row. A step whose unit is
    // not found is shown with teacher 0.
    connect(DetailGrid, &QTableWidget::cellClicked, this, [this](int row, int) {
        QTableWidgetItem* item = DetailGrid->item(row, 0);
        if (!item || !m_plan || m_current < 1)
            return;
        const auto unit = item->data(kRoleUnit).toULongLong();
        const TEinheit* e = m_plan->unit(unit);
        ShowChainStep(m_current, item->data(kRoleStep).toULongLong(), e ? e->Lehrer : 0);
    });
    connect(DetailGrid, &QTableWidget::cellEntered, this, [this](int row, int column) {
        QTableWidgetItem* item = column == 0 ? DetailGrid->item(row, 0) : nullptr;
        const QString hint = item ? item->data(kRoleHint).toString() : QString();
        if (!hint.isEmpty())
            QToolTip::showText(QCursor::pos() + QPoint(5, 5), hint, DetailGrid);
    });
    // `activated` comes from the user and not from `setCurrentIndex`, so loading the stored order
    // writes nothing. The new order is saved at once, but the list is rebuilt only if there are
    // chains from a class search. Rebuilding selects the first chain again.
    connect(sort_combobox, &QComboBox::activated, this, [this](int index) {
        programState().Settings.sortierung = static_cast<std::uint8_t>(index);
        writeIniValue("sortierung", index);
        if (!m_plan || swapChainSearch().TauschModus == kSwapTeacherMode || swapChainSearch().TauschkettenZahl == 0)
            return;
        SortSwapChains(programState().Settings.sortierung);
        FillChainList();
    });
    connect(PfeileCB, &QCheckBox::clicked, this, [](bool on) {
        programState().Settings.Pfeile = on;
        if (programState().MainIniFile)
            programState().MainIniFile->WriteBool("Vertauschungen", "Pfeile", on);
    });
    return page;
}

// Prepares the form for one plan and mode; the plan is kept as a pointer and must outlive the
// form. The order matters: `PrepareSwapSearch` gets the selection before `showMemos` prints it,
// and the chain commands stay off until a search has filled the list.
void TSimpleTauschform2::SetupSearch(tdaten2& plan, int mode, std::size_t slot, std::size_t entity)
{
    m_plan = &plan;
    // A mode outside 1 to 3 is pulled to the nearest end, so 0 is handled as 1 and 7 as 3.
    m_mode = std::clamp(mode, 1, 3);
    m_entity = entity;
    PrepareSwapSearch(plan, m_mode, slot, entity, m_selection);
    // Both other modes work on classes. The flag switches captions and the manual page, and it
    // hides the controls that have no part in the chosen kind of search.
    const bool classes = m_mode != kSwapDialogTeachers;
    PageControl1->setTabText(0, q(classes ? "Klassenauswahl" : "Lehrerauswahl"));
    if (auto* group = AuswahlPage->findChild<QGroupBox*>(QStringLiteral("KlassenGroup")))
        group->setTitle(q(classes ? "Ausgew\xE4hlte Klassen" : "Ausgew\xE4hlte Lehrer"));
    HinweisLabel->setText(q(classes ? "Die Klassenauswahl durch Doppelklick in das Auswahlfenster bearbeiten."
                                    : "Die Lehrerauswahl durch Doppelklick in das Auswahlfenster bearbeiten."));
    LueckLabel->setVisible(!classes);
    LueckSpinedit->setVisible(!classes);
    StufenLabel->setVisible(classes);
    StufenSpinEdit->setVisible(classes);
    lueckenbox->setVisible(classes);
    sort_combobox->setVisible(classes);
    PfeileCB->setVisible(classes);
    m_helpPage = classes ? "k_permutation_klasse.html" : "k_permutation_lehrer.html";
    setWindowTitle(q(classes ? "Suche nach einfachen Vertauschungen in einzelnen Klassenpl\xE4nen"
                             : "Suche nach Vertauschungen zweier Stunden"));
    RaumPanel->hide();
    HinweiseLabel->hide();
    ProblemListe->hide();
    // Announces the swap mode to the other windows; `closeEvent` sends the matching 0.
    BroadcastFormMessage(MsgHauptplanModus, 1, 0);
    LoadLayout();
    showMemos();
    ShowParameters();
    PageControl1->setCurrentIndex(0);
    ComputeSwapBeforeValues(plan);
    DetailGrid->setRowCount(0);
    // For a pool the chain is handed over instead of carried out in the plan, so the button is
    // renamed and there is no step to undo here.
    if (m_mode == kSwapDialogPool) {
        AusfuehrenBtn->setText(q("Tausch \xFC" "bertragen"));
        UndoBtn->setEnabled(false);
    }
    KettenListe->clear();
    setChainCommandsEnabled(false);
    DruckenBtn->setEnabled(false);
}

// Rewrites both memos from the current sets and has to be called after either changes. The start
// slots are copied member by member into the set type that `describe` takes; slots count from 1 to
// `SlotZahl`.
void TSimpleTauschform2::showMemos()
{
    if (!m_plan)
        return;
    const TKLRArt kind = m_mode == kSwapDialogTeachers ? EntityKind::Teachers : EntityKind::Classes;
    KlassenMemo->setPlainText(q(describe(*m_plan, kind, m_selection)));
    TAuswahlMenge starts{};
    for (std::size_t s = 1; s <= m_plan->SlotZahl; ++s)
        if (IsSetMember(s, swapChainSearch().TauschStartslots))
            IncludeSetMember(s, starts);
    StartMemo->setPlainText(q(describe(*m_plan, EntityKind::Slots, starts)));
}

// Fills the controls from the settings and the shared search switches; `TakeParameters` is the way
// back. The spin boxes clamp what they get: a stored `vbmax` of 7 becomes -7, shows as -4 and is
// later stored as 4.
void TSimpleTauschform2::ShowParameters()
{
    StufenSpinEdit->setValue(programState().Settings.Schritte);
    VBewSpinEdit->setValue(-static_cast<int>(programState().Settings.vbmax));
    LBewSpinEdit->setValue(programState().Settings.LBmax);
    LueckSpinedit->setValue(programState().Settings.lueckaend);
    Lbgrenzespinedit->setValue(programState().Settings.lbgrenze);
    ZeitCB->setChecked(swapChainSearch().TauschTestFlags & kSwapTimeSetting);
    FRaumcb->setChecked(swapChainSearch().TauschFachraeume);
    FixLRaumCB->setChecked(swapChainSearch().TauschLehrerraeume);
    FixUERaumCB->setChecked(swapChainSearch().TauschFixraeume);
    lueckenbox->setChecked(swapChainSearch().TauschLueckenErlaubt);
    PfeileCB->setChecked(programState().Settings.Pfeile);
    // Keeps a stored order within the entries: with two of them, a stored 5 selects index 1.
    sort_combobox->setCurrentIndex(std::min<int>(programState().Settings.sortierung, sort_combobox->count() - 1));
}

void TSimpleTauschform2::TakeParameters()
{
    programState().Settings.Schritte = static_cast<std::uint8_t>(StufenSpinEdit->value());
    // The control runs from -4 to 0, so the negated value is 0 to 4 and fits the unsigned byte.
    programState().Settings.vbmax = static_cast<std::uint8_t>(-VBewSpinEdit->value());
    programState().Settings.LBmax = LBewSpinEdit->value();
    programState().Settings.lueckaend = static_cast<std::uint8_t>(LueckSpinedit->value());
    programState().Settings.lbgrenze = Lbgrenzespinedit->value();
    swapChainSearch().TauschFachraeume = FRaumcb->isChecked();
    swapChainSearch().TauschLehrerraeume = FixLRaumCB->isChecked();
    swapChainSearch().TauschFixraeume = FixUERaumCB->isChecked();
    // Rebuilt from zero at each start: the time flag comes from its box, and the room flag is
    // added once if one or more of the three room switches are on. The switches must be stored
    // before this line and before `ApplySwapRoomSwitches`.
    swapChainSearch().TauschTestFlags = (ZeitCB->isChecked() ? kSwapTimeSetting : 0) +
                      (swapChainSearch().TauschFachraeume || swapChainSearch().TauschLehrerraeume || swapChainSearch().TauschFixraeume ? kSwapRoomTests : 0);
    ApplySwapRoomSwitches();
    // These two boxes are hidden in the teacher mode, so their settings are left untouched there.
    if (m_mode != kSwapDialogTeachers) {
        programState().Settings.Pfeile = PfeileCB->isChecked();
        swapChainSearch().TauschLueckenErlaubt = lueckenbox->isChecked();
    }
}

// The common entry of the three start buttons, the restart question and `ShowSwapSearchDialog`.
// The parameters are taken first because the search works from the shared values and not from the
// controls. The warning about room tests informs the user but does not hold the search back.
void TSimpleTauschform2::SimpleStartClick()
{
    if (!m_plan || m_searching)
        return;
    TakeParameters();
    const std::string warning = DisabledRoomTestsText(*m_plan, m_selection);
    if (!warning.empty())
        ShowPlainMessage(warning);
    KettenListe->clear();
    if (m_mode == kSwapDialogTeachers)
        SearchTeacherSwaps();
    else
        SearchClassSwaps();
}

// Opens the bracket that `endSearch` closes. `m_searching` is set before anything else so that
// handlers running during the search refuse to start another. The override cursor is stacked by
// Qt, so a call without its `endSearch` would leave the wait cursor standing.
void TSimpleTauschform2::beginSearch()
{
    m_searching = true;
    BeginSwapSearchRun();
    ComputeSwapBeforeValues(*m_plan);
    PageControl1->setEnabled(false);
    SchliessenBtn->setEnabled(false);
    AbbrechenBtn->setEnabled(true);
    StatusLabel->setText(q("Suche l\xE4uft ..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

// The status text depends on `TauschSucheAbgebrochen`, which tells that a search was broken off.
// `AbortClick` sets a different flag, `TauschSucheAbbrechen`, which merely asks for it.
void TSimpleTauschform2::endSearch()
{
    QApplication::restoreOverrideCursor();
    m_searching = false;
    PageControl1->setEnabled(true);
    SchliessenBtn->setEnabled(true);
    AbbrechenBtn->setEnabled(false);
    StatusLabel->setText(swapChainSearch().TauschSucheAbgebrochen ? q("Suche abgebrochen") : QString());
}

void TSimpleTauschform2::SearchClassSwaps()
{
    if (!m_plan || m_searching)
        return;
    beginSearch();
    SearchClassSwapChains(*m_plan, m_selection);
    endSearch();
    evaluateAndList();
}

// Teachers are searched one after another, and the chains add up in the shared list. The loop ends
// early when the list has reached `kSwapChainMax` or the search was broken off; what was found
// until then is still listed.
void TSimpleTauschform2::SearchTeacherSwaps()
{
    if (!m_plan || m_searching)
        return;
    beginSearch();
    for (std::size_t t = 1; t <= m_plan->LehrerZahl && swapChainSearch().TauschkettenZahl < kSwapChainMax && !swapChainSearch().TauschSucheAbgebrochen; ++t)
        if (IsSetMember(t, m_selection))
            SearchTeacherSwapChains(*m_plan, t);
    // Runs once after the loop, when the chains of the selected teachers are together.
    BuildSwapChainDetails(*m_plan);
    endSearch();
    evaluateAndList();
}

// Shared end of both searches. Class chains are rated one by one before sorting, because one of
// the two orders goes by rating. Chains of the teacher mode skip both steps and keep the order in
// which they were found.
void TSimpleTauschform2::evaluateAndList()
{
    if (m_closed)
        return;
    PageControl1->setCurrentWidget(TauschPage);
    EvaluateSwapChains(*m_plan);
    if (swapChainSearch().TauschModus != kSwapTeacherMode) {
        for (std::size_t c = 1; c <= swapChainSearch().TauschkettenZahl; ++c)
            RateSwapChain(*m_plan, swapChainSearch().Tauschketten[c]);
        // A combo box without a current entry reports -1, which is taken as order 0.
        SortSwapChains(static_cast<std::uint8_t>(std::max(sort_combobox->currentIndex(), 0)));
    }
    FillChainList();
}

// Lists the chains and shows the first. An empty result locks the commands, warns and goes back to
// the selection page, where the search can be changed.
void TSimpleTauschform2::FillChainList()
{
    KettenListe->clear();
    DetailGrid->setRowCount(0);
    // Clearing the list does not reset this, since the row handler ignores -1. `ExecuteClick`
    // treats 0 as no chain chosen.
    m_current = 0;
    if (swapChainSearch().TauschkettenZahl == 0) {
        setChainCommandsEnabled(false);
        DruckenBtn->setEnabled(false);
        ShowWarning(NoChainFoundText());
        PageControl1->setCurrentIndex(0);
        return;
    }
    {
        // Holds back row signals while the list fills, so no chain is shown halfway; the block
        // ends with these braces, before the first row is selected.
        const QSignalBlocker block(KettenListe);
        for (const std::string& line : ChainListLines(*m_plan))
            KettenListe->addItem(q(line));
    }
    setChainCommandsEnabled(true);
    // Needs both printing hooks, and the second must report that printing is possible at this
    // moment.
    DruckenBtn->setEnabled(placementWindowHooks().printLines && placementWindowHooks().canPrint &&
                           placementWindowHooks().canPrint());
    KettenListe->setCurrentRow(0);
    // `setCurrentRow` normally reaches the row handler, which sets `m_current`. If row 0 was
    // current already, no signal comes, and the first chain is shown from here.
    if (m_current == 0) {
        m_current = 1;
        ShowChain(1);
    }
}

void TSimpleTauschform2::setChainCommandsEnabled(bool on)
{
    KettenListe->setEnabled(on);
    AusfuehrenBtn->setEnabled(on);
    UndoBtn->setEnabled(on && m_mode != kSwapDialogPool);
}

// Fills the right half of the page for chain `n`, counted from 1; a number outside the list is
// ignored. It ends by showing step 1, so choosing a chain also moves the marks in the other
// windows.
void TSimpleTauschform2::ShowChain(int n)
{
    if (!m_plan || n < 1 || n > swapChainSearch().TauschkettenZahl)
        return;
    const TTauscheintrag& chain = swapChainSearch().Tauschketten[static_cast<std::size_t>(n)];
    std::uint32_t colour = 0;
    // Returns the text and sets `colour` by reference, so the call has to come before the palette
    // is built. An empty text hides the panel.
    const std::string roomHint = RoomHintText(colour);
    RaumPanel->setVisible(!roomHint.empty());
    if (!roomHint.empty()) {
        RaumPanel->setText(q(roomHint));
        QPalette p = RaumPanel->palette();
        p.setColor(QPalette::Window, platform::toQColor(colour));
        RaumPanel->setPalette(p);
    }
    const std::vector<SwapDetailRow> rows = BuildSwapDetailRows(*m_plan, chain);
    DetailGrid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const SwapDetailRow& row = rows[static_cast<std::size_t>(r)];
        const std::string cells[] = {row.note, row.stepText, row.teacherText, row.gradeText, row.teacherChange};
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(q(cells[c]));
            // Stored on each of the five cells of the row, though the click handler reads column 0
            // alone.
            item->setData(kRoleUnit, static_cast<qulonglong>(row.unit));
            item->setData(kRoleStep, static_cast<qulonglong>(row.step));
            item->setData(kRoleEntry, static_cast<qulonglong>(row.entry));
            DetailGrid->setItem(r, c, item);
        }
        // `entry` is an index into `chain.units`, and 0 stands for a row without one, so the note
        // is looked up only after this test.
        if (row.entry != 0 && row.noteFrame != 0) {
            DetailGrid->item(r, 0)->setForeground(platform::toQColor(row.noteFrame));
            DetailGrid->item(r, 0)->setData(kRoleHint, q(DescribeSwapNote(*m_plan, chain.units[row.entry]).hint));
        }
        if (!row.gradeText.empty() && row.gradeColour != kSwapWindowColour)
            DetailGrid->item(r, 3)->setBackground(platform::toQColor(row.gradeColour));
        // The window colour stands for "no colour": such cells keep the normal background and with
        // it the look of a selected row.
        if (row.teacherColour != kSwapWindowColour)
            DetailGrid->item(r, 4)->setBackground(platform::toQColor(row.teacherColour));
    }
    const std::vector<std::string> problems = DescribeNewChainProblems(*m_plan, chain);
    ProblemListe->clear();
    for (const std::string& line : problems) {
        auto* item = new QListWidgetItem(q(line));
        item->setBackground(platform::toQColor(0x7AA0FF));
        ProblemListe->addItem(item);
    }
    ProblemListe->setVisible(!problems.empty());
    HinweiseLabel->setVisible(!problems.empty());
    if (chain.steps >= 1)
        if (const TEinheit* e = m_plan->unit(stepUnit(chain, 1)))
            ShowChainStep(n, 1, e->Lehrer);
}

// Shows one step of chain `n` for one teacher by sending messages to the other windows; it changes
// nothing in the plan. Steps count from 1 to `chain.steps`, and others are ignored. First comes
// the lesson at the source slot, then a mark for the steps that involve this teacher, and last the
// arrows if they are switched on.
void TSimpleTauschform2::ShowChainStep(int n, std::size_t step, std::size_t teacher)
{
    if (!m_plan || n < 1 || n > swapChainSearch().TauschkettenZahl)
        return;
    const TTauscheintrag& chain = swapChainSearch().Tauschketten[static_cast<std::size_t>(n)];
    if (step < 1 || step > chain.steps)
        return;
    const TTauschSchritt& st = chain.step[step];
    const bool teacherMode = swapChainSearch().TauschModus == kSwapTeacherMode;
    const TEinheit* own = m_plan->unit(stepUnit(chain, step));
    // `owner` is a class only for chains of a class search. In the teacher mode it is a teacher,
    // so the class comes from the step's own unit, or is 0 if there is none.
    const std::size_t klasse = teacherMode ? (own ? own->Klasse : 0) : static_cast<std::size_t>(std::max<std::int16_t>(chain.owner, 0));
    // The lesson shown is the class's at the source, or its unit with this teacher in the coupling.
    int unit = GetEntityEntryAtSlot(*m_plan, st.source, 1, klasse);
    const tkla2* k = m_plan->schoolClass(klasse);
    // For a pseudo class the entry at the slot is looked up through the teacher instead, and the
    // ring is not searched.
    if (k && (k->Klassenflags & ClassFlag::Pseudo)) {
        unit = GetEntityEntryAtSlot(*m_plan, st.source, 2, teacher);
    } else if (unit > 0) {
        // The slot's entry may be a different member of the coupling. The ring is searched for the
        // unit with both this teacher and this class, and the entry stays as it was if none
        // matches.
        ForEachRingUnit(*m_plan, static_cast<std::size_t>(unit), [&](std::size_t u) {
            const TEinheit* e = m_plan->unit(u);
            if (e->Lehrer == teacher && e->Klasse == klasse) {
                unit = static_cast<int>(u);
                return false;
            }
            return true;
        });
    }
    BroadcastFormMessage(MsgEinheitZeigen, st.source, unit);
    // Marks the steps whose ring contains the teacher, whether or not arrows are on. Slot and
    // offset share one number: target 7 and source 3 are sent as 0x607 and 0x203.
    for (std::size_t s = 1; s <= chain.steps; ++s) {
        const std::size_t u = stepUnit(chain, s);
        if (u != 0 && DoesRingContainTeacher(*m_plan, teacher, u))
            BroadcastFormMessage(MsgKettenMarken, static_cast<std::uint16_t>(chain.step[s].target + 0x600),
                                 chain.step[s].source + 0x200);
    }
    if (!programState().Settings.Pfeile)
        return;
    // With arrows on, each step sends a message at offset 0x500, and a step of this teacher sends
    // one at 0x600 before it. For target 7 and source 3 in a class search, the teacher's own step
    // sends 0x607 with 3, then 0x507 with 0x103; a step without the teacher sends 0x507 with 3.
    for (std::size_t s = 1; s <= chain.steps; ++s) {
        const std::size_t u = stepUnit(chain, s);
        const bool ownTeacher = u != 0 && DoesRingContainTeacher(*m_plan, teacher, u);
        if (ownTeacher)
            BroadcastFormMessage(MsgKettenMarken, static_cast<std::uint16_t>(chain.step[s].target + 0x600), chain.step[s].source);
        BroadcastFormMessage(MsgKettenMarken, static_cast<std::uint16_t>(chain.step[s].target + 0x500),
                             chain.step[s].source + (!teacherMode && ownTeacher ? 0x100 : 0));
    }
}

// Acts on the chain in `m_current`. The range is checked again because a new search can change the
// number of chains.
void TSimpleTauschform2::ExecuteClick()
{
    if (!m_plan || m_current < 1 || m_current > swapChainSearch().TauschkettenZahl || m_searching)
        return;
    if (m_mode == kSwapDialogPool) {
        if (!ConfirmYesNo("Die Kette wirklich in den Pool \xFC" "bernehmen ?"))
            return;
        // The pool branch leaves the plan alone. The chain is put where the receiver of the
        // message can fetch it, so it must be stored before the broadcast.
        swapChainSearch().TauschUebergabe = swapChainSearch().Tauschketten[static_cast<std::size_t>(m_current)];
        BroadcastFormMessage(MsgTauschAusgefuehrt, 0, 0);
        close();
        return;
    }
    if (!ConfirmYesNo("Den Tausch wirklich ausf\xFChren ?"))
        return;
    // Taken before the chain is carried out, so it marks the undo position from before the swap;
    // afterwards the position could have moved on.
    swapChainSearch().TauschUndoStart = programState().UndoPosition;
    CarryOutSwapChain(*m_plan, swapChainSearch().Tauschketten[static_cast<std::size_t>(m_current)], false, false);
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    askForRestart();
}

void TSimpleTauschform2::UndoClick()
{
    if (!m_plan || m_mode == kSwapDialogPool || m_searching)
        return;
    if (!ConfirmUndoLastStep(*m_plan))
        return;
    UndoLastStep(*m_plan, -1);
    // The undo has moved the position, so the remembered start is brought level with it.
    swapChainSearch().TauschUndoStart = programState().UndoPosition;
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    askForRestart();
}

// The listed chains were worked out on the plan before the swap or the undo. If the user declines
// a new search, the list and its commands are locked, so that no outdated chain is carried out.
// `FillChainList` unlocks them when a later search finds something.
void TSimpleTauschform2::askForRestart()
{
    if (ConfirmYesNo("Soll die Suche neu gestartet werden?")) {
        SimpleStartClick();
        return;
    }
    KettenListe->setEnabled(false);
    DruckenBtn->setEnabled(false);
    AusfuehrenBtn->setEnabled(false);
    UndoBtn->setEnabled(false);
}

// Merely leaves a request in the shared state; the window stays in its searching state until the
// search returns and `endSearch` runs. Outside a search nothing is set.
void TSimpleTauschform2::AbortClick()
{
    if (m_searching)
        swapChainSearch().TauschSucheAbbrechen = true;
}

// The chooser works on a copy, and `m_selection` changes only if it was confirmed. Without the
// hook the double click has no effect. Chains already listed stay until the next search.
void TSimpleTauschform2::EditSelection()
{
    if (!m_plan || m_searching || !placementWindowHooks().chooseSet)
        return;
    const TKLRArt kind = m_mode == kSwapDialogTeachers ? EntityKind::Teachers : EntityKind::Classes;
    TAuswahlMenge set = m_selection;
    if (placementWindowHooks().chooseSet(this, *m_plan, kind, set)) {
        m_selection = set;
        showMemos();
    }
}

// Goes through `kMaxSlots` and not the plan's `SlotZahl`, so members beyond the plan's last slot
// are carried along to the chooser too. The shared set is cleared and refilled only after the
// choice was confirmed.
void TSimpleTauschform2::EditStartSlots()
{
    if (!m_plan || m_searching || !placementWindowHooks().chooseSet)
        return;
    TAuswahlMenge set{};
    for (std::size_t s = 1; s <= kMaxSlots; ++s)
        if (IsSetMember(s, swapChainSearch().TauschStartslots))
            IncludeSetMember(s, set);
    if (placementWindowHooks().chooseSet(this, *m_plan, EntityKind::Slots, set)) {
        ClearSet(swapChainSearch().TauschStartslots);
        for (std::size_t s = 1; s <= kMaxSlots; ++s)
            if (IsSetMember(s, set))
                IncludeSetMember(s, swapChainSearch().TauschStartslots);
        showMemos();
    }
}

// Returning true swallows the double click, so the memo does not select a word underneath. Other
// events go on to the base class.
bool TSimpleTauschform2::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == KlassenMemo->viewport()) {
            EditSelection();
            return true;
        }
        if (watched == StartMemo->viewport()) {
            EditStartSlots();
            return true;
        }
    }
    return FormWindow<QDialog>::eventFilter(watched, event);
}

// F1 without a manual hook falls through to the base class like other keys.
void TSimpleTauschform2::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && placementWindowHooks().showManual) {
        placementWindowHooks().showManual(m_helpPage);
        return;
    }
    // Escape during a search stops the search instead of closing the window under it.
    if (event->key() == Qt::Key_Escape && m_searching) {
        AbortClick();
        return;
    }
    FormWindow<QDialog>::keyPressEvent(event);
}

void TSimpleTauschform2::closeEvent(QCloseEvent* event)
{
    if (m_searching) {
        // The search runs inside this window's handler; it stops first, then the window may go.
        AbortClick();
        event->ignore();
        return;
    }
    // The window can be closed more than once, as `ShowSwapSearchDialog` may do after the modal
    // run. The flag makes sure that the layout is saved and the messages are sent a single time.
    if (!m_closed) {
        m_closed = true;
        SaveLayout();
        BroadcastFormMessage(MsgHauptplanModus, 0, 0);
        BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    }
    FormWindow<QDialog>::closeEvent(event);
}

// The fixed size comes first and stands if there is no ini file. A restored window is cut to the
// screen height less 50, so on 1080 pixels it is at most 1030 high.
void TSimpleTauschform2::LoadLayout()
{
    resize(900, 560);
    if (!programState().MainIniFile)
        return;
    RestoreFormPlacement(*programState().MainIniFile, *this, kSwapLayoutSection);
    if (const QScreen* screen = this->screen())
        if (height() > screen->geometry().height() - 50)
            resize(width(), screen->geometry().height() - 50);
    if (auto* split = TauschPage->findChild<QSplitter*>()) {
        const int list = programState().MainIniFile->ReadInteger(kSwapLayoutSection, "TF_kette", 560);
        // The list gets its stored width and the details the rest, but at least 100: a width of
        // 900 with a list of 560 leaves 340, while a list of 850 would leave 50 and gets 100.
        split->setSizes({list, std::max(width() - list, 100)});
    }
}

void TSimpleTauschform2::SaveLayout()
{
    if (!programState().MainIniFile)
        return;
    SaveFormPlacement(*programState().MainIniFile, *this, kSwapLayoutSection);
    // `front()` on an empty list is undefined, hence the test. The first size is the width of the
    // chain list, the same value `LoadLayout` reads back.
    if (auto* split = TauschPage->findChild<QSplitter*>(); split && !split->sizes().isEmpty())
        programState().MainIniFile->WriteInteger(kSwapLayoutSection, "TF_kette", split->sizes().front());
    programState().MainIniFile->WriteInteger(kSwapLayoutSection, "TF_klauswahl", KlassenMemo->width());
}

// Creates a new form for each call and returns when the window is done. The plan is held by
// pointer for that time.
void ShowSwapSearchDialog(QWidget* owner, tdaten2& plan, int mode, std::size_t slot, std::size_t entity,
                          bool startAtOnce)
{
    TSimpleTauschform2 form(owner);
    form.SetupSearch(plan, mode, slot, entity);
    // Runs the whole search before the window is opened modally, so the form comes up with its
    // result already listed.
    if (startAtOnce)
        form.SimpleStartClick();
    platform::dialogs().modal({kSwapDialogName, &form, [&form] { return form.exec(); }});
    // If the modal run ends with the form still showing, it is closed here so that `closeEvent`
    // saves the layout and ends the swap mode.
    if (!form.isHidden())
        form.close();
}

} // namespace korva
