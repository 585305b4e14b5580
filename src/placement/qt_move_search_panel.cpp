/*
 * Builds and runs the panel that searches for a chain of lesson moves from a start slot to an
 * optional target slot. ShowMoveProposalDialog creates or reuses the single panel, Vorbereiten
 * fills it for one entity, and SucheStarten or SucheAusfuehren hands start, target and time limit
 * to StartMoveChainSearch. The choice of start and target lives in m_st, while the rules, bans and
 * fixed levels live in moveChainSearch(), so the controls must be copied there before a search
 * reads them. Other windows are reached by form messages in both directions. Leaving goes through
 * closeEvent and Verlassen, which store the settings and undo the mode switched on at opening.
 */
#include "placement/qt_move_search_panel.h"
#include "placement/qt_slot_edit.h"

#include "placement/move_chain_driver.h"
#include "placement/move_chain_search.h"
#include "placement/plan_commands.h"
#include "placement/placement_services.h"
#include "placement/qt_window_hooks.h"

#include "plandata/display_colors.h"
#include "plandata/entity_kinds.h"
#include "plandata/form_placement.h"
#include "plandata/form_messages.h"
#include "plandata/ini_file.h"
#include "plandata/plain_message.h"
#include "plandata/plan_entries.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include "platform/dialog_service.h"
#include "platform/qt_colors.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korva {

namespace {

// Section of the main ini file that holds the two splitter widths.
constexpr const char* kSection = "Verschieben";
constexpr const char* kHelpStart = "k_verlegungsketten.html";
constexpr const char* kHelpSettings = "k_verlegungsketten_parameter.html#einstellungen";
constexpr const char* kHelpBans = "k_verlegungsketten_steuerung.html#verbote";
// Vorbereiten uses this both to keep the panel on the screen and as the height it gives the panel.
constexpr int kMinimumHeight = 332;

// The one open panel, or null. Set in the constructor and cleared as early as Verlassen, because
// with WA_DeleteOnClose the object itself is destroyed only later.
TVerschForm2* g_dialog = nullptr;

// The captions are cp1252 bytes and must be converted before Qt shows them. Literals such as
// "L\xFC" "cken" are split because a hex escape takes every hex digit that follows, so "\xFCc"
// would be read as one character.
QString chainQ(const char* cp1252) { return platform::toQString(cp1252); }

// Packs the state into one number: 4 as base, 2 while the panel takes input, 1 while the pool is
// active. An open panel with the pool active gives 7, a closed one without it 4.
std::uint16_t commandState(bool inputActive)
{
    return static_cast<std::uint16_t>(4 + (inputActive ? 2 : 0) + (programState().PoolAktiv ? 1 : 0));
}

// The parent owns the box, the layout only arranges it, so callers keep a plain pointer or drop
// it.
QCheckBox* box(QWidget* parent, QLayout* layout, const char* name, const char* caption)
{
    auto* b = new QCheckBox(chainQ(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    layout->addWidget(b);
    return b;
}

// The range also limits what the program itself sets: with 6 to 30 a stored 40 is shown as 30, and
// 30 is what EinstellungenUebernehmen then takes back.
QSpinBox* chainSpin(QWidget* parent, QFormLayout* form, const char* name, const char* caption, int lo, int hi)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(lo, hi);
    form->addRow(chainQ(caption), s);
    return s;
}

QPushButton* chainButton(QWidget* parent, QLayout* layout, const char* name, const char* caption)
{
    auto* b = new QPushButton(chainQ(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    layout->addWidget(b);
    return b;
}

// A QLabel has no clicked signal. The label reacts only because build installs the panel as its
// event filter.
QLabel* clickLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(true);
    l->setFrameShape(QFrame::StyledPanel);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

// Any answer other than Yes counts as No, including a dialog closed without a choice.
bool chainAskYesNo(const std::string& text)
{
    platform::Message m;
    m.text = text;
    m.icon = platform::MessageIcon::Question;
    m.buttons = {platform::Button::Yes, platform::Button::No};
    return platform::dialogs().message(m) == platform::Button::Yes;
}

} // namespace

// Null when no panel is open, so callers have to test the result.
TVerschForm2* MoveSearchDialog()
{
    return g_dialog;
}

// The order matters: build creates the controls that connectControls and the splitter widths use,
// and the connections come after it so that filling the tabs does not already run pageChanged.
TVerschForm2::TVerschForm2(tdaten2& plan) : FormWindow<QDialog>(nullptr), m_plan(plan)
{
    setObjectName(QStringLiteral("VerschForm2"));
    setWindowTitle(chainQ("Verschiebungsvorschlag suchen"));
    // No border icons: the panel is left through "Schließen", which ends the search mode.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The panel has no parent and nobody deletes it by hand, so closing must do it. Hiding it, as
    // MsgVerschiebesucheStop does, keeps it alive.
    setAttribute(Qt::WA_DeleteOnClose);
    g_dialog = this;
    LoadMoveSearchSets(m_plan);
    m_helpPage = kHelpStart;
    build();
    connectControls();
    connectFormMessages();
    // Without an ini file the splitter keeps Qt's own division. A stored width below 50, such as 0
    // for a part pushed shut, is raised to 50 so that the part can be seen again.
    if (programState().MainIniFile) {
        const int left = programState().MainIniFile->ReadInteger(kSection, "Split1", 305);
        const int middle = programState().MainIniFile->ReadInteger(kSection, "Split2", 165);
        Splitter->setSizes({std::max(left, 50), std::max(middle, 50), 400});
    }
    // Counterpart of the same message with false in Verlassen.
    BroadcastFormMessage(MsgBefehlszustand, commandState(true), 0);
}

// The comparison matters when a new panel was opened before this one was finally destroyed:
// g_dialog then names the new one and must stay.
TVerschForm2::~TVerschForm2()
{
    if (g_dialog == this)
        g_dialog = nullptr;
}

// Creates all controls without reading any setting; EinstellungenLesen fills them. The order of
// the addTab calls fixes the page numbers used elsewhere: 0 start and target, 1 settings, 2 bans,
// 3 the log.
void TVerschForm2::build()
{
    auto* outer = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    outer->addWidget(PageControl1, 1);

    // Page 1: start and target, the kind of search, the rules of the search.
    StartPage = new QWidget;
    auto* startLayout = new QVBoxLayout(StartPage);
    Splitter = new QSplitter(Qt::Horizontal, StartPage);
    startLayout->addWidget(Splitter, 1);

    auto* left = new QWidget;
    auto* leftLayout = new QVBoxLayout(left);
    auto* grid = new QGridLayout;
    // Radio buttons with the same parent exclude each other. StartBtn and ZielBtn share `left`, so
    // checking one clears the other without touching the pair for the kind of search.
    StartBtn = new QRadioButton(chainQ("Startstunde"), left);
    StartBtn->setObjectName(QStringLiteral("StartBtn"));
    ZielBtn = new QRadioButton(chainQ("Zielstunde"), left);
    ZielBtn->setObjectName(QStringLiteral("ZielBtn"));
    StartEdit = new TStundenedit(left);
    StartEdit->setObjectName(QStringLiteral("StartEdit"));
    Zieledit = new TStundenedit(left);
    Zieledit->setObjectName(QStringLiteral("Zieledit"));
    StartLabel = new QLabel(left);
    StartLabel->setObjectName(QStringLiteral("StartLabel"));
    ZielLabel = new QLabel(left);
    ZielLabel->setObjectName(QStringLiteral("ZielLabel"));
    grid->addWidget(StartBtn, 0, 0);
    grid->addWidget(StartEdit, 0, 1);
    grid->addWidget(StartLabel, 1, 0, 1, 2);
    grid->addWidget(ZielBtn, 2, 0);
    grid->addWidget(Zieledit, 2, 1);
    grid->addWidget(ZielLabel, 3, 0, 1, 2);
    leftLayout->addLayout(grid);
    SuchLabel = new QLabel(chainQ("Korva sucht nach einer passenden Verlegung"), left);
    SuchLabel->setObjectName(QStringLiteral("SuchLabel"));
    SuchLabel->setWordWrap(true);
    SuchLabel->hide();
    leftLayout->addWidget(SuchLabel);
    leftLayout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    SuchBtn = chainButton(left, buttons, "SuchBtn", "Suche Starten");
    CloseBtn = chainButton(left, buttons, "CloseBtn", "&Schlie\xDF" "en");
    HilfeBtn = chainButton(left, buttons, "HilfeBtn", "Hilfe");
    leftLayout->addLayout(buttons);
    Splitter->addWidget(left);

    auto* middle = new QWidget;
    auto* middleLayout = new QVBoxLayout(middle);
    // A second exclusive pair, kept apart from the first by its own parent `middle`.
    InteraktivBtn = new QRadioButton(chainQ("Interaktive Suche"), middle);
    InteraktivBtn->setObjectName(QStringLiteral("InteraktivBtn"));
    InteraktivBtn->setChecked(true);
    middleLayout->addWidget(InteraktivBtn);
    auto* best = new QHBoxLayout;
    BestBtn = new QRadioButton(chainQ("Best-Suche"), middle);
    BestBtn->setObjectName(QStringLiteral("BestBtn"));
    ed_suchzeit = new QSpinBox(middle);
    ed_suchzeit->setObjectName(QStringLiteral("ed_suchzeit"));
    // In whole seconds; SucheAusfuehren turns the value into milliseconds and uses it only when
    // BestBtn is checked.
    ed_suchzeit->setRange(1, 30);
    ed_suchzeit->setSuffix(QStringLiteral(" s"));
    best->addWidget(BestBtn);
    best->addWidget(ed_suchzeit);
    middleLayout->addLayout(best);
    auto* stages = new QFormLayout;
    maxstufenEdit = chainSpin(middle, stages, "maxstufenEdit", "Maximale Stufenzahl", 6, 30);
    middleLayout->addLayout(stages);
    doppelCB = box(middle, middleLayout, "doppelCB", "Auch Doppelstunden");
    vormittagCB = box(middle, middleLayout, "vormittagCB", "Nur Vormittagsstunden");
    middleLayout->addStretch(1);
    auto* clearAll = new QHBoxLayout;
    connect(chainButton(middle, clearAll, "AlleVerboteBtn", "Alle Verbote entfernen"), &QPushButton::clicked, this,
            [this] { AlleVerboteEntfernen(); });
    middleLayout->addLayout(clearAll);
    Splitter->addWidget(middle);

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    LueckBox = box(right, rightLayout, "LueckBox", "Innere L\xFC" "cken in Klassenpl\xE4nen erlauben");
    KStartBox = box(right, rightLayout, "KStartBox", "Klassenstartstunde freihalten");
    LStartBox = box(right, rightLayout, "LStartBox", "Lehrerstartstunde freihalten");
    DoppelBox = box(right, rightLayout, "DoppelBox", "Getrennte Doppelstunden erlauben");
    ZweiTageBox = box(right, rightLayout, "ZweiTageBox", "Aufeinanderfolgende Tage \xFC" "berpr\xFC" "fen");
    Doppel2Box = box(right, rightLayout, "Doppel2Box", "Zahl der Doppelstunden beachten");
    FRProblemBox = box(right, rightLayout, "FRProblemBox", "Auch Vorschl\xE4ge mit Fachraumproblemen");
    vraumfehlerCB = box(right, rightLayout, "vraumfehlerCB",
                        "Auch Vorschl\xE4ge mit Verst\xF6\xDF" "en gegen feste R\xE4ume von Unt.einheiten");
    LehrerraumfehlerCB = box(right, rightLayout, "LehrerraumfehlerCB", "Auch Vorschl\xE4ge mit Lehrerraumproblemen");
    FachRBox = box(right, rightLayout, "FachRBox", "Nur Fachr\xE4ume verplanen");
    VBeding_cb = box(right, rightLayout, "VBeding_cb", "Verst\xF6\xDF" "e gegen Bedingungen erlauben");
    weg_cb = box(right, rightLayout, "weg_cb", "Wegl\xE4ngen nicht \xFC" "berpr\xFC" "fen");
    rightLayout->addStretch(1);
    Splitter->addWidget(right);
    PageControl1->addTab(StartPage, chainQ("Start-/Zielstunde festlegen"));

    // Page 2: limits and weights, and the other settings.
    EinstPage = new QWidget;
    auto* einst = new QHBoxLayout(EinstPage);
    auto* limits = new QFormLayout;
    LPlanAend = chainSpin(EinstPage, limits, "LPlanAend", "Max. Verschlecht . d. Lehrer-Planbewertung", -100, 100);
    LPlanGrenze = chainSpin(EinstPage, limits, "LPlanGrenze", "Grenze der Lehrerplanbewertung", 0, 255);
    VBewMin = chainSpin(EinstPage, limits, "VBewMin", "Schlechteste erlaubte Stundenbewertung", -4, 0);
    LPlanGewicht = chainSpin(EinstPage, limits, "LPlanGewicht", "Gewicht der Lehrerplan-Bewertung", 0, 20);
    VBewGewicht = chainSpin(EinstPage, limits, "VBewGewicht", "Gewicht der Stundenbewertung", 0, 20);
    KurzGewicht = chainSpin(EinstPage, limits, "KurzGewicht", "Gewichtung K\xFCrze des Vorschlags", 0, 20);
    SchnellGewicht = chainSpin(EinstPage, limits, "SchnellGewicht", "Gewichtung Schnelligkeit", 0, 20);
    einst->addLayout(limits, 1);
    auto* other = new QGroupBox(chainQ("Sonstiges"), EinstPage);
    auto* otherLayout = new QVBoxLayout(other);
    otherLayout->addWidget(new QLabel(chainQ("L\xF6schbare Sonderstunden (Klick auf das Feld)"), other));
    Solabel = clickLabel(other, "Solabel");
    otherLayout->addWidget(Solabel);
    otherLayout->addWidget(new QLabel(chainQ("F\xFCr Verschiebungen zun\xE4" "chst erlaubte Klassen"), other));
    klLabel = clickLabel(other, "klLabel");
    otherLayout->addWidget(klLabel);
    qualiCB = box(other, otherLayout, "qualiCB", "Warnungen als Hintergrundfarbe anzeigen");
    immerfarbigCB = box(other, otherLayout, "immerfarbigCB",
                        "Farbmarkierungen nur bei Verschlechterung der Stundenverteilung");
    PfeilCb = box(other, otherLayout, "PfeilCb", "Verschiebepfeile anzeigen");
    StartSperrenCB = box(other, otherLayout, "StartSperrenCB", "Nachmittagsstartstunden wieder sperren");
    NachmittagsverbotCB = box(other, otherLayout, "NachmittagsverbotCB", "Unterricht nach Nachmittagsunterricht verbieten");
    auto* colours = new QLabel(chainQ("\xC4nderungen der Farbeinstellungen erfolgen \xFC" "ber das Hauptmen\xFC   "
                                      "Extras/Einstellungen/Farben"),
                               other);
    colours->setWordWrap(true);
    otherLayout->addWidget(colours);
    einst->addWidget(other, 1);
    PageControl1->addTab(EinstPage, chainQ("Einstellungen"));

    // Page 3: the temporary bans.
    VerbotPage = new QWidget;
    auto* verbote = new QHBoxLayout(VerbotPage);
    auto* sets = new QGroupBox(chainQ("Tempor\xE4r verbotene Lehrkr\xE4" "fte und Klassen "), VerbotPage);
    auto* setsLayout = new QVBoxLayout(sets);
    setsLayout->addWidget(new QLabel(chainQ("Lehrkr\xE4" "fte (Doppelklick)"), sets));
    Label15 = clickLabel(sets, "Label15");
    setsLayout->addWidget(Label15);
    setsLayout->addWidget(new QLabel(chainQ("Klassen (Doppelklick)"), sets));
    Label16 = clickLabel(sets, "Label16");
    setsLayout->addWidget(Label16);
    setsLayout->addStretch(1);
    connect(chainButton(sets, setsLayout, "FreigabeLKBtn", "Verbotene Lehrkr\xE4" "fte und Klassen wieder freigeben"),
            &QPushButton::clicked, this, [this] { LehrerKlassenFreigeben(); });
    verbote->addWidget(sets, 1);
    auto* moves = new QGroupBox(chainQ("Gesperrte Verlegungen"), VerbotPage);
    auto* movesLayout = new QVBoxLayout(moves);
    verbotlistbox = new QListWidget(moves);
    verbotlistbox->setObjectName(QStringLiteral("verbotlistbox"));
    movesLayout->addWidget(verbotlistbox, 1);
    connect(chainButton(moves, movesLayout, "FreigabeVBtn", "Verlegungen wieder freigeben"), &QPushButton::clicked, this,
            [this] { VerlegungenFreigeben(); });
    verbote->addWidget(moves, 1);
    auto* fixed = new QGroupBox(chainQ("Pflichtverlegungen"), VerbotPage);
    auto* fixedLayout = new QVBoxLayout(fixed);
    Pflichtlistbox = new QListWidget(fixed);
    Pflichtlistbox->setObjectName(QStringLiteral("Pflichtlistbox"));
    fixedLayout->addWidget(Pflichtlistbox, 1);
    auto* fixedButtons = new QHBoxLayout;
    connect(chainButton(fixed, fixedButtons, "PflichtSchreibenBtn", "schreiben"), &QPushButton::clicked, this,
            [this] { PflichtstufenSchreiben(); });
    // Setting the count to 0 is enough to remove the fixed levels, as PflichtstufenSchreiben lists
    // entries 1 up to this count.
    connect(chainButton(fixed, fixedButtons, "PflichtLoeschenBtn", "l\xF6schen"), &QPushButton::clicked, this, [this] {
        moveChainSearch().PflichtstufenZahl = 0;
        PflichtstufenSchreiben();
    });
    fixedLayout->addLayout(fixedButtons);
    verbote->addWidget(fixed, 1);
    PageControl1->addTab(VerbotPage, chainQ("Verbote"));

    // The check after each search writes its findings here; the page itself is never shown.
    ProtPage = new QWidget;
    auto* prot = new QVBoxLayout(ProtPage);
    // Fehlerpruefung asks this box after each search from SucheStarten. As its page stays hidden,
    // it keeps the check mark set here.
    errCB = box(ProtPage, prot, "errCB", "Fehlerpr\xFC" "fung ausf\xFChren");
    errCB->setChecked(true);
    errLB = new QListWidget(ProtPage);
    errLB->setObjectName(QStringLiteral("errLB"));
    prot->addWidget(errLB);
    PageControl1->addTab(ProtPage, chainQ("Protokoll/ Fehleranzeige"));
    PageControl1->setTabVisible(3, false);

    // These four labels open the set editors; eventFilter decides by label whether a single or a
    // double click does so.
    for (QLabel* l : {Label15, Label16, Solabel, klLabel})
        l->installEventFilter(this);
    // The hook is looked at once here, so it has to be set before the panel is built for the
    // button to be usable. F1 looks at it anew on each key press.
    HilfeBtn->setEnabled(static_cast<bool>(placementWindowHooks().showManual));
}

// Check boxes and radio buttons use clicked, which Qt sends for user actions but not for
// setChecked. setStartMode can therefore check StartBtn without being called again by it.
void TVerschForm2::connectControls()
{
    connect(SuchBtn, &QPushButton::clicked, this, [this] { SucheStarten(); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { close(); });
    connect(HilfeBtn, &QPushButton::clicked, this, [this] {
        if (placementWindowHooks().showManual)
            placementWindowHooks().showManual(m_helpPage);
    });
    // Unlike clicked, currentChanged is also sent when the program changes the page, so
    // setCurrentIndex(0) in Vorbereiten runs pageChanged too if another page was showing.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) { pageChanged(index); });
    connect(StartBtn, &QRadioButton::clicked, this, [this] { setStartMode(true); });
    connect(ZielBtn, &QRadioButton::clicked, this, [this] { setStartMode(false); });
    // editingFinished comes on Return and when the field loses the focus, so a typed slot counts
    // without a separate confirmation.
    connect(StartEdit, &QLineEdit::editingFinished, this, [this] { typedStart(); });
    connect(Zieledit, &QLineEdit::editingFinished, this, [this] { typedTarget(); });
    StartEdit->installEventFilter(this);
    Zieledit->installEventFilter(this);
    // The rules of the search count from the next search on; they are taken at every click.
    for (QCheckBox* b : {LueckBox, KStartBox, LStartBox, DoppelBox, ZweiTageBox, Doppel2Box, FRProblemBox,
                         vraumfehlerCB, LehrerraumfehlerCB, FachRBox, VBeding_cb, weg_cb, vormittagCB, doppelCB})
        connect(b, &QCheckBox::clicked, this, [this] {
            // EinstellungenLesen sets m_loading while it fills the controls one after another.
            // Taking them over halfway would mix new values with old ones.
            if (!m_loading)
                EinstellungenUebernehmen();
        });
    connect(qualiCB, &QCheckBox::clicked, this, [](bool on) { programState().Settings.QualDarst = on; });
    // The box says the opposite of the setting: checked stores Qualifarbig as false.
    // EinstellungenLesen turns it round in the same way.
    connect(immerfarbigCB, &QCheckBox::clicked, this, [](bool on) { programState().Settings.Qualifarbig = !on; });
    connect(PfeilCb, &QCheckBox::clicked, this, [](bool on) { programState().Settings.VerschPfeile = on; });
    // The value is kept in two places, for the search and in the program settings; both are
    // changed together so that they agree.
    connect(StartSperrenCB, &QCheckBox::clicked, this, [](bool on) {
        moveChainSearch().Verschiebeparameter.StartSperren = on;
        programState().Settings.Startsperren = on;
    });
    connect(NachmittagsverbotCB, &QCheckBox::clicked, this, [](bool on) { moveChainSearch().Verschiebeparameter.NachmittagVerbot = on; });
}

// Other windows steer the panel through these messages. Stop only hides it: no close event comes,
// so Verlassen does not run and MsgVerschiebesucheNeu can show the same panel again with its
// state.
void TVerschForm2::connectFormMessages()
{
    onFormMessage(MsgVerschiebesucheStop, [this](platform::FormMessage&) {
        MarkenLoeschen();
        hide();
    });
    // Bit 1 of wparam shows the search notice, bit 2 hides it. With 3 the first wins, with 0 the
    // notice stays as it was.
    onFormMessage(MsgVerschiebesucheNeu, [this](platform::FormMessage& m) {
        PageControl1->setCurrentIndex(0);
        VerboteSchreiben();
        PflichtstufenSchreiben();
        // The box is set from the parameter again, as the next EinstellungenUebernehmen writes the
        // box back and would otherwise restore an older state.
        KStartBox->setChecked(moveChainSearch().Verschiebeparameter.KStartFrei != 0);
        if (m.wparam & 1)
            SuchLabel->show();
        else if (m.wparam & 2)
            SuchLabel->hide();
        BroadcastFormMessage(MsgHauptplanModus, 2, 0);
        show();
        raise();
        activateWindow();
    });
    // A click that ApplyStartTargetClick does not accept ends here and leaves fields, labels and
    // marks alone.
    onFormMessage(MsgStartZiel, [this](platform::FormMessage& m) {
        const MoveSearchStartTarget before = m_st;
        if (!ApplyStartTargetClick(m_st, m.wparam, static_cast<std::uint32_t>(m.lparam)))
            return;
        // Example: a start is clicked in start mode and the logic sets startMode to false. advance
        // becomes true, startMode goes back to true, and StartZielAnzeigen(true) then finds its
        // condition met, switches the radio button and marks, and puts the focus into Zieledit.
        const bool advance = m_st.startMode != before.startMode;
        // The logic switched to the target itself; StartZielAnzeigen does it with the controls.
        if (advance)
            m_st.startMode = true;
        StartEdit->SetStunde(m_st.startSlot);
        Zieledit->SetStunde(m_st.targetSlot);
        StartZielAnzeigen(advance);
    });
}

// Prepares a new or reused panel for one entity and slot: position, settings, start, then empty
// bans. It does not show the panel; ShowMoveProposalDialog does that afterwards.
void TVerschForm2::Vorbereiten(std::uint8_t kind, std::size_t entity, std::size_t slot)
{
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Keeps the whole height on the screen. With an area from 0 to 1079 and m_top 900, 900 +
        // 332 is past the bottom, so top becomes 1079 - 332 = 747. On a screen lower than the
        // panel the upper edge wins.
        int top = std::max(m_top, area.top());
        if (top + kMinimumHeight > area.bottom())
            top = std::max(area.top(), area.bottom() - kMinimumHeight);
        move(std::max(programState().MainWindowLeft, area.left()), top);
        // At least 900 wide, but never wider than the screen: a main window of 700 gives 900, and
        // only 800 on a screen 800 wide.
        resize(std::min(std::max(programState().MainWindowWidth, 900), area.width()), kMinimumHeight);
    }
    moveChainSearch().NachrichtenTakt = 20;
    SuchLabel->hide();
    moveChainSearch().PflichtstufenZahl = 0;
    // Must come before the question about inner gaps, because it sets LueckBox from the settings
    // and the answer to the question has to have the last word.
    EinstellungenLesen();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, platform::toQColor(programState().Colors.vcForm));
    pal.setColor(QPalette::WindowText, platform::toQColor(programState().Colors.vcFormText));
    setPalette(pal);

    m_st.kind = kind;
    m_st.entity = static_cast<std::uint16_t>(entity);
    // Class 0 means that there is no lesson to start from, and the lower branch empties the start.
    const std::size_t klasse = MoveSearchStartClass(m_plan, kind, entity, slot);
    if (klasse != 0) {
        // The answer goes into the parameter first and from there into the box. If only the
        // parameter changed, the next EinstellungenUebernehmen would overwrite the answer with the
        // old check mark.
        if (ShouldSuggestInnerGaps(m_plan, klasse, moveChainSearch().Verschiebeparameter.LueckenErlaubt != 0))
            moveChainSearch().Verschiebeparameter.LueckenErlaubt = chainAskYesNo(InnerGapsQuestion(m_plan, klasse));
        LueckBox->setChecked(moveChainSearch().Verschiebeparameter.LueckenErlaubt != 0);
        setWindowTitle(platform::toQString(MoveSearchCaption(m_plan, kind, entity)));
        // Slot 0 stands for "none" in start and target alike. An invalid slot becomes 0 here
        // instead of being cut down to eight bits.
        m_st.startSlot = m_plan.isValidSlot(slot) ? static_cast<std::uint8_t>(slot) : 0;
        m_st.targetSlot = 0;
        setStartMode(true);
        StartEdit->SetStunde(m_st.startSlot);
        Zieledit->SetStunde(0);
        // false keeps the panel in start mode, so the first click in a plan can still choose
        // another start.
        StartZielAnzeigen(false);
        MarkenSetzen();
        BroadcastFormMessage(MsgToolbarAus, 0, 0);
    } else {
        // No lesson to start from: the panel opens without a start.
        m_st.startSlot = 0;
        m_st.targetSlot = 0;
        // With no start entry SucheAusfuehren stops with its warning until a start is clicked or
        // typed.
        m_startEntry = 0;
        StartEdit->SetStunde(0);
        Zieledit->SetStunde(0);
        StartLabel->clear();
        ZielLabel->clear();
    }
    // Bans are temporary and do not outlast a new call of the panel. The banned units are cleared
    // along with the teachers and classes they are rebuilt for.
    ClearSet(moveChainSearch().VerboteneLehrer);
    ClearSet(moveChainSearch().VerboteneKlassen);
    ClearSet(moveChainSearch().VerboteneEinheiten);
    ClearChainBans();
    VerboteSchreiben();
    // If a reused panel stood on another page, StartZielAnzeigen above returned without doing
    // anything. This change of page makes up for it through pageChanged, which also brings
    // m_startEntry up to date.
    PageControl1->setCurrentIndex(0);
    showBannedSets();
}

// Fills the controls from the stored settings. It is the mirror of EinstellungenUebernehmen: a
// setting added to one needs its line in the other, or the control and the search drift apart.
void TVerschForm2::EinstellungenLesen()
{
    // The old value is put back at the end instead of false, so a call made while another one is
    // loading does not lift the guard too early.
    const bool loading = m_loading;
    m_loading = true;
    const MoveSearchDialogValues v = ReadMoveSearchSettings(moveChainSearch().Verschiebeparameter);
    LueckBox->setChecked(v.lueckenErlaubt);
    KStartBox->setChecked(v.kStartFrei);
    LStartBox->setChecked(v.lStartFrei);
    DoppelBox->setChecked(v.doppelGetrennt);
    ZweiTageBox->setChecked(v.zweiTage);
    Doppel2Box->setChecked(v.doppelZahl);
    NachmittagsverbotCB->setChecked(v.nachmittagVerbot);
    FRProblemBox->setChecked(v.fachraumFehlerErlaubt);
    vraumfehlerCB->setChecked(v.fixraumFehlerErlaubt);
    LehrerraumfehlerCB->setChecked(v.lehrerraumFehlerErlaubt);
    FachRBox->setChecked(v.nurFachraeume);
    VBeding_cb->setChecked(v.verstoesseErlaubt);
    weg_cb->setChecked(v.wegeNichtPruefen);
    vormittagCB->setChecked(v.nurVormittag);
    doppelCB->setChecked(v.auchDoppel);
    StartSperrenCB->setChecked(v.startSperren);
    maxstufenEdit->setValue(v.maxStufen);
    LPlanAend->setValue(v.lPlanAend);
    LPlanGrenze->setValue(v.lPlanGrenze);
    VBewMin->setValue(v.vBewMin);
    LPlanGewicht->setValue(v.lPlanGewicht);
    VBewGewicht->setValue(v.vBewGewicht);
    KurzGewicht->setValue(v.kurzGewicht);
    SchnellGewicht->setValue(v.schnellGewicht);
    ed_suchzeit->setValue(v.suchzeitSekunden);
    // These three belong to the program's display, not to the search. EinstellungenUebernehmen
    // leaves them out, and only their own click handlers write them.
    qualiCB->setChecked(programState().Settings.QualDarst);
    immerfarbigCB->setChecked(!programState().Settings.Qualifarbig);
    PfeilCb->setChecked(programState().Settings.VerschPfeile);
    m_loading = loading;
    BroadcastFormMessage(MsgHauptplanModus, 2, 0);
    showSettingSets();
}

// Copies every search control into the search parameters at once. The spin boxes have no handler
// of their own, so a number typed into them counts only from the next call: a click on a rule,
// leaving the settings page, the start of a search or closing.
void TVerschForm2::EinstellungenUebernehmen()
{
    MoveSearchDialogValues v;
    v.lueckenErlaubt = LueckBox->isChecked();
    v.kStartFrei = KStartBox->isChecked();
    v.lStartFrei = LStartBox->isChecked();
    v.doppelGetrennt = DoppelBox->isChecked();
    v.zweiTage = ZweiTageBox->isChecked();
    v.doppelZahl = Doppel2Box->isChecked();
    v.nachmittagVerbot = NachmittagsverbotCB->isChecked();
    v.fachraumFehlerErlaubt = FRProblemBox->isChecked();
    v.fixraumFehlerErlaubt = vraumfehlerCB->isChecked();
    v.lehrerraumFehlerErlaubt = LehrerraumfehlerCB->isChecked();
    v.nurFachraeume = FachRBox->isChecked();
    v.verstoesseErlaubt = VBeding_cb->isChecked();
    v.wegeNichtPruefen = weg_cb->isChecked();
    v.nurVormittag = vormittagCB->isChecked();
    v.auchDoppel = doppelCB->isChecked();
    v.startSperren = StartSperrenCB->isChecked();
    v.maxStufen = maxstufenEdit->value();
    v.lPlanAend = LPlanAend->value();
    v.lPlanGrenze = LPlanGrenze->value();
    v.vBewMin = VBewMin->value();
    v.lPlanGewicht = LPlanGewicht->value();
    v.vBewGewicht = VBewGewicht->value();
    v.kurzGewicht = KurzGewicht->value();
    v.schnellGewicht = SchnellGewicht->value();
    v.suchzeitSekunden = ed_suchzeit->value();
    TakeMoveSearchSettings(v, moveChainSearch().Verschiebeparameter);
}

// Brings title, labels, marks and m_startEntry in line with m_st. Every change of start, kind or
// entity has to pass through here, since SucheAusfuehren searches from m_startEntry and not from
// the slot alone.
void TVerschForm2::StartZielAnzeigen(bool advance)
{
    // On the other pages the marks in the plans are switched off, so nothing is shown or sent;
    // pageChanged calls this again on the way back to page 0.
    if (PageControl1->currentIndex() != 0)
        return;
    setWindowTitle(platform::toQString(MoveSearchCaption(m_plan, m_st.kind, m_st.entity)));
    QPalette start = StartLabel->palette();
    start.setColor(QPalette::WindowText, platform::toQColor(programState().Colors.vcStart));
    StartLabel->setPalette(start);
    QPalette target = ZielLabel->palette();
    target.setColor(QPalette::WindowText, platform::toQColor(programState().Colors.vcZiel));
    ZielLabel->setPalette(target);
    // Looked up anew each time, because the lesson at the same slot can be another one after a
    // move.
    m_startEntry = m_st.startSlot ? GetEntityEntryAtSlot(m_plan, m_st.startSlot, m_st.kind, m_st.entity) : 0;
    StartLabel->setText(platform::toQString(m_st.startSlot ? MoveSearchEntryText(m_plan, m_startEntry) : std::string()));
    ZielLabel->setText(platform::toQString(
        m_st.targetSlot ? MoveSearchEntryText(m_plan, GetEntityEntryAtSlot(m_plan, m_st.targetSlot, m_st.kind, m_st.entity))
                        : std::string()));
    // Tells the plans which slots to mark. This is the message the panel itself receives for
    // clicks, here with the lparam set aside for marks.
    BroadcastFormMessage(MsgStartZiel, static_cast<std::uint16_t>(StartTargetMarkWparam(m_st)), kStartTargetMarkLparam);
    // Moves on to the target once the start is set. The mode changes before the focus does, so
    // eventFilter finds it already right and does not send the marks a second time.
    if (advance && m_st.startMode) {
        setStartMode(false);
        Zieledit->setFocus();
    }
}

// Keeps m_st, the radio buttons and the marks in step. Code that wants the change to be visible
// uses this instead of writing startMode directly.
void TVerschForm2::setStartMode(bool start)
{
    m_st.startMode = start;
    (start ? StartBtn : ZielBtn)->setChecked(true);
    MarkenSetzen();
}

// The second message carries the mode: 3 while the next click sets the start, 4 while it sets the
// target. It therefore has to be sent again after each change of mode.
void TVerschForm2::MarkenSetzen()
{
    BroadcastFormMessage(MsgVerschiebeMarke, 1, 5);
    BroadcastFormMessage(MsgVerschiebeMarke, 2, m_st.startMode ? 3 : 4);
    // Re-setting the mouse position makes the grids show the new cursor at once.
    QCursor::setPos(QCursor::pos());
}

// Takes back both messages of MarkenSetzen. Needed wherever page 0 goes out of use: on another
// page, when the panel is hidden and when it is left.
void TVerschForm2::MarkenLoeschen()
{
    BroadcastFormMessage(MsgVerschiebeMarke, 1, -12);
    BroadcastFormMessage(MsgVerschiebeMarke, 2, 0);
}

// The text must be parsed first, as Stunde gives the result of the field. true then leads on to
// the target, as after a click on a start.
void TVerschForm2::typedStart()
{
    StartEdit->ParseText();
    m_st.startSlot = StartEdit->Stunde();
    StartZielAnzeigen(true);
}

// Example: with start 7 a typed 7 is set back to 0, so the search runs without a target and
// ZielLabel stays empty. false keeps the mode, since nothing follows the target.
void TVerschForm2::typedTarget()
{
    Zieledit->ParseText();
    // The target is another slot than the start, as with a click in the plans.
    if (Zieledit->Stunde() == m_st.startSlot)
        Zieledit->SetStunde(0);
    m_st.targetSlot = Zieledit->Stunde();
    StartZielAnzeigen(false);
}

// Start by button: resets what an earlier search left behind, takes over the controls, searches,
// checks the plan and closes the panel if a proposal was carried out.
void TVerschForm2::SucheStarten()
{
    if (m_searching)
        return;
    moveChainSearch().KnotenNummer = 0;
    moveChainSearch().PflichtstufenZahl = 0;
    // Only a proposal carried out by this search closes the panel, not one of an earlier search.
    moveChainSearch().VorschlagAusgefuehrt = false;
    EinstellungenUebernehmen();
    // The cast loses nothing, as the spin box only allows 6 to 30.
    moveChainSearch().Verschiebeparameter.MaxStufen = static_cast<std::uint8_t>(maxstufenEdit->value());
    moveChainSearch().Verschiebeparameter.AuchDoppel = doppelCB->isChecked();
    // Begins with every slot from 1 to SlotZahl, so no limit of an earlier search remains.
    // BuildTargetSlotSet comes afterwards, in SucheAusfuehren, with the choice for morning hours.
    ClearSet(moveChainSearch().Zielslots);
    for (std::size_t s = 1; s <= m_plan.SlotZahl; ++s)
        IncludeSetMember(s, moveChainSearch().Zielslots);
    SucheAusfuehren();
    Fehlerpruefung();
    // Possible only here, after SucheAusfuehren has cleared m_searching; before that closeEvent
    // would refuse.
    if (moveChainSearch().VorschlagAusgefuehrt)
        close();
}

// Runs the plan check if the program has supplied one. Findings are added below those of earlier
// searches, but the user is told only when the check returns false, not for findings alone.
void TVerschForm2::Fehlerpruefung()
{
    const auto& check = placementWindowHooks().checkPlanData;
    if (!errCB->isChecked() || !check)
        return;
    std::vector<std::string> findings;
    const bool sound = check(m_plan, findings);
    for (const std::string& line : findings)
        errLB->addItem(platform::toQString(line));
    if (!sound)
        ShowPlainMessage(MoveDamageMessage());
}

// Runs one search with the current start and target and returns when it is over. The settings must
// already be in the search parameters; apart from the target slots and the time limit, nothing is
// read from the controls here.
void TVerschForm2::SucheAusfuehren()
{
    BuildTargetSlotSet(m_plan, vormittagCB->isChecked());
    // Returns before m_searching, the buttons and the cursor are changed, so there is nothing to
    // undo. The check also makes the later cast of m_startEntry to an unsigned number valid.
    if (m_startEntry <= 0 || m_st.startSlot == 0) {
        platform::Message warning;
        warning.text = "Die Startwerte sind fehlerhaft";
        warning.icon = platform::MessageIcon::Warning;
        warning.buttons = {platform::Button::Ok};
        platform::dialogs().message(warning);
        return;
    }
    // From here until the search returns, SucheStarten, the four set editors and closeEvent turn
    // calls away. Without this the bans could change, or the panel be closed, in the middle of a
    // search.
    m_searching = true;
    SuchBtn->setEnabled(false);
    CloseBtn->setEnabled(false);
    // Override cursors form a stack, so this call needs exactly one restoreOverrideCursor. A
    // return added in between would leave the busy cursor on for the whole program.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    SuchLabel->show();
    // 0 stands for the interactive search without a time limit. For the best search 5 seconds
    // become 5000 milliseconds.
    const std::int64_t timeLimit = BestBtn->isChecked() ? std::int64_t{ed_suchzeit->value()} * 1000 : 0;
    // Copies of unit and start slot, so that relocking after the search concerns the lesson and
    // slot it began with, even if m_st or m_startEntry has changed by then.
    const std::size_t unit = static_cast<std::size_t>(m_startEntry);
    const std::size_t startSlot = m_st.startSlot;
    StartMoveChainSearch(m_plan, unit, startSlot, timeLimit, m_st.targetSlot);
    if (moveChainSearch().SuchErgebnis == 1)
        ShowPlainMessage("Es wurde keine passende Verlegung gefunden!");
    // Only for starts after the morning slots: with MorgenSlotZahl 30, slot 30 is left alone and
    // slot 31 is locked again.
    if (moveChainSearch().Verschiebeparameter.StartSperren && startSlot > m_plan.MorgenSlotZahl)
        RelockStartSlotOfCoupling(m_plan, unit, startSlot);
    SuchLabel->hide();
    // Kind in the high byte, slot in the low byte: kind 2 and slot 17 give 2 * 256 + 17 = 529. The
    // slot has to stay below 256 for this.
    BroadcastFormMessage(MsgKLZeigen, static_cast<std::uint16_t>((m_st.kind << 8) + m_st.startSlot), m_st.entity);
    // A move may have put another lesson, or none, at the start slot, so the labels and
    // m_startEntry are read again before the next search.
    StartZielAnzeigen(false);
    m_searching = false;
    SuchBtn->setEnabled(true);
    CloseBtn->setEnabled(true);
    QApplication::restoreOverrideCursor();
    update();
}

// The program's own description takes precedence; DescribeSelectionSet is used when no hook is
// set.
std::string TVerschForm2::describe(std::uint8_t kind, const TAuswahlMenge& set) const
{
    if (placementWindowHooks().describeSet)
        return placementWindowHooks().describeSet(m_plan, kind, set);
    return DescribeSelectionSet(m_plan, kind, set);
}

// An empty description is shown as "Keine", which also leaves the label some text to double-click
// on.
void TVerschForm2::showBannedSets()
{
    std::string teachers = describe(EntityKind::Teachers, moveChainSearch().VerboteneLehrer);
    std::string classes = describe(EntityKind::Classes, moveChainSearch().VerboteneKlassen);
    Label15->setText(platform::toQString(teachers.empty() ? std::string("Keine") : teachers));
    Label16->setText(platform::toQString(classes.empty() ? std::string("Keine") : classes));
}

void TVerschForm2::showSettingSets()
{
    Solabel->setText(platform::toQString(describe(EntityKind::SpecialHours, moveChainSearch().Verschiebeparameter.VerschiebbareSonderstunden)));
    klLabel->setText(platform::toQString(describe(EntityKind::Classes, moveChainSearch().Verschiebeparameter.ErlaubteKlassen)));
}

// Rebuilds the list from the search state: first the banned moves, then teachers, then classes.
// All three are numbered from 1. Has to be called after every change to one of them, as the list
// does not follow by itself.
void TVerschForm2::VerboteSchreiben()
{
    verbotlistbox->clear();
    for (std::size_t i = 1; i <= moveChainSearch().KettenverboteZahl; ++i)
        verbotlistbox->addItem(platform::toQString(FormatChainBan(m_plan, i)));
    for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t)
        if (IsSetMember(t, moveChainSearch().VerboteneLehrer))
            verbotlistbox->addItem(platform::toQString(GetEntityShortName(m_plan, EntityKind::Teachers, t)));
    for (std::size_t k = 1; k <= m_plan.KlassenZahl; ++k)
        if (IsSetMember(k, moveChainSearch().VerboteneKlassen))
            verbotlistbox->addItem(platform::toQString(GetEntityShortName(m_plan, EntityKind::Classes, k)));
}

// Shows the fixed levels 1 to PflichtstufenZahl; a count of 0 leaves the list empty.
void TVerschForm2::PflichtstufenSchreiben()
{
    Pflichtlistbox->clear();
    for (std::size_t i = 1; i <= moveChainSearch().PflichtstufenZahl; ++i)
        Pflichtlistbox->addItem(platform::toQString(FormatFixedLevel(m_plan, i)));
}

void TVerschForm2::AlleVerboteEntfernen()
{
    VerlegungenFreigeben();
    LehrerKlassenFreigeben();
}

// Lifts only the bans on moves. Banned teachers and classes stay in force and appear in the
// rewritten list.
void TVerschForm2::VerlegungenFreigeben()
{
    ClearChainBans();
    VerboteSchreiben();
}

// The set of units goes with the other two. If it stayed, units would remain banned although no
// teacher or class is listed any more.
void TVerschForm2::LehrerKlassenFreigeben()
{
    ClearSet(moveChainSearch().VerboteneLehrer);
    ClearSet(moveChainSearch().VerboteneKlassen);
    ClearSet(moveChainSearch().VerboteneEinheiten);
    showBannedSets();
    VerboteSchreiben();
}

// Returns true only when a hook reports a choice, and the callers change nothing on false. With no
// hook set the result is false, so a click has no effect. The caption is used only by the
// captioned hook.
bool TVerschForm2::chooseSet(std::uint8_t kind, TAuswahlMenge& set, const char* caption)
{
    const PlacementWindowHooks& hooks = placementWindowHooks();
    if (hooks.chooseSetCaptioned)
        return hooks.chooseSetCaptioned(this, m_plan, kind, set, caption);
    return hooks.chooseSet && hooks.chooseSet(this, m_plan, kind, set);
}

// m_searching is tested first, so no selection opens during a search. After a choice the banned
// units are rebuilt before the display, since the search parameters would otherwise hold the units
// of the old selection.
void TVerschForm2::EditBannedTeachers()
{
    if (m_searching || !chooseSet(EntityKind::Teachers, moveChainSearch().VerboteneLehrer, "Tempor\xE4r ausgeschlossene Lehrkr\xE4" "fte"))
        return;
    BuildBannedUnitSet(m_plan);
    showBannedSets();
    VerboteSchreiben();
}

// Same course as for the teachers; BuildBannedUnitSet is called without a set and so serves both
// kinds of ban.
void TVerschForm2::EditBannedClasses()
{
    if (m_searching || !chooseSet(EntityKind::Classes, moveChainSearch().VerboteneKlassen, "Tempor\xE4r ausgeschlossene Klassen"))
        return;
    BuildBannedUnitSet(m_plan);
    showBannedSets();
    VerboteSchreiben();
}

// Unlike the bans this set is a lasting setting, so it is saved at once and not only when the
// panel is left.
void TVerschForm2::EditDeletableSpecialHours()
{
    if (m_searching ||
        !chooseSet(EntityKind::SpecialHours, moveChainSearch().Verschiebeparameter.VerschiebbareSonderstunden, "L\xF6schbare Sonderstunden"))
        return;
    showSettingSets();
    SaveMoveSearchSets(m_plan);
}

// Saved at once as well, like the deletable special hours.
void TVerschForm2::EditAllowedClasses()
{
    if (m_searching || !chooseSet(EntityKind::Classes, moveChainSearch().Verschiebeparameter.ErlaubteKlassen,
                                  "Klassen, in denen Verschiebungen zusl\xE4ssig sind"))
        return;
    showSettingSets();
    SaveMoveSearchSets(m_plan);
}

// m_page still holds the page being left, so the steps for leaving come first and m_page changes
// after them.
void TVerschForm2::pageChanged(int index)
{
    if (m_page == 0 && index != 0)
        MarkenLoeschen();
    // The limits and weights on this page have no click handlers; without this they would reach
    // the search parameters only later.
    if (m_page == 1 && index != 1)
        EinstellungenUebernehmen();
    m_page = index;
    m_helpPage = index == 1 ? kHelpSettings : index == 2 ? kHelpBans : kHelpStart;
    if (index == 0) {
        // Makes up for changes that StartZielAnzeigen skipped while another page was showing, then
        // switches on the marks that were removed on leaving page 0.
        StartZielAnzeigen(false);
        MarkenSetzen();
    }
    if (index == 2)
        showBannedSets();
}

// The ban labels react to a double click, the setting labels to the release of a single click, as
// their captions tell the user. Returning true ends the event there.
bool TVerschForm2::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Label15) {
            EditBannedTeachers();
            return true;
        }
        if (watched == Label16) {
            EditBannedClasses();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Solabel) {
            EditDeletableSpecialHours();
            return true;
        }
        if (watched == klLabel) {
            EditAllowedClasses();
            return true;
        }
    }
    // Entering an edit field chooses what the next click in a plan sets.
    if (event->type() == QEvent::FocusIn && (watched == StartEdit || watched == Zieledit)) {
        // Acts only when the mode really changes, as setStartMode sends messages to all plans. The
        // event is not held back, because the field itself needs it to take the focus.
        if (m_st.startMode != (watched == StartEdit))
            setStartMode(watched == StartEdit);
    }
    return FormWindow<QDialog>::eventFilter(watched, event);
}

void TVerschForm2::keyPressEvent(QKeyEvent* event)
{
    // Without a manual F1 is not consumed and goes on to the dialog's normal key handling.
    if (event->key() == Qt::Key_F1 && placementWindowHooks().showManual) {
        placementWindowHooks().showManual(m_helpPage);
        event->accept();
        return;
    }
    // Escape would close the panel past "Schließen"'s questions; it leaves through them too.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    FormWindow<QDialog>::keyPressEvent(event);
}

// Refused during a search: SucheAusfuehren still uses the controls and members after the search
// returns, and closing would have the panel deleted.
void TVerschForm2::closeEvent(QCloseEvent* event)
{
    if (m_searching) {
        event->ignore();
        return;
    }
    Verlassen();
    FormWindow<QDialog>::closeEvent(event);
}

// Ends the search mode: stores settings and widths, then takes back what the constructor,
// Vorbereiten and ShowMoveProposalDialog switched on in the other windows. m_left makes it run
// once.
void TVerschForm2::Verlassen()
{
    if (m_left)
        return;
    // Set before the question below, since a dialog handles events and a second close could arrive
    // while it is open.
    m_left = true;
    MarkenLoeschen();
    // Has to come before the question. Run afterwards, it would take the check mark from LueckBox
    // again and undo a No.
    EinstellungenUebernehmen();
    if (moveChainSearch().Verschiebeparameter.LueckenErlaubt && !chainAskYesNo("Sollen innere L\xFC" "cken weiterhin erlaubt sein?"))
        moveChainSearch().Verschiebeparameter.LueckenErlaubt = 0;
    if (programState().MainIniFile) {
        const QList<int> sizes = Splitter->sizes();
        // Only the first two widths are stored; the constructor gives the third part a fixed size
        // of 400.
        if (sizes.size() >= 2) {
            programState().MainIniFile->WriteInteger(kSection, "Split1", sizes[0]);
            programState().MainIniFile->WriteInteger(kSection, "Split2", sizes[1]);
        }
    }
    SaveMoveSearchSets(m_plan);
    // From now on ShowMoveProposalDialog creates a new panel, even if this one has not been
    // destroyed yet.
    programState().MoveSearchActive = false;
    BroadcastFormMessage(MsgHauptplanModus, 0, 0);
    BroadcastFormMessage(MsgToolbarAn, 0, 0);
    BroadcastFormMessage(MsgBefehlszustand, commandState(false), 0);
    BroadcastFormMessage(MsgVerschiebeMarke, 0, 0);
    BroadcastFormMessage(MsgPlaeneRefresh, 32, 0);
    // Allows autosave again, which ShowMoveProposalDialog forbade. Any other way of leaving the
    // search mode would have to send this too.
    BroadcastFormMessage(MsgAutosaveErlaubt, 1, 0);
    if (g_dialog == this)
        g_dialog = nullptr;
}

// Entry point for the rest of the program. Opens the panel for one entity and slot, and starts the
// search at once if startNow is set.
void ShowMoveProposalDialog(tdaten2& plan, std::uint8_t kind, std::size_t entity, std::size_t slot, bool startNow,
                            int top)
{
    // Without a proposal window no search could show anything.
    if (!placementServices().moveProposalWindow)
        return;
    // Sent only after the check above, because autosave is allowed again only when a panel is
    // left.
    BroadcastFormMessage(MsgAutosaveErlaubt, 0, 0);
    TVerschForm2* dialog = g_dialog;
    // An open panel is reused and filled anew; a second one would compete for g_dialog and the
    // marks in the plans.
    if (!programState().MoveSearchActive || !dialog)
        dialog = new TVerschForm2(plan);
    programState().MoveSearchActive = true;
    // Has to precede Vorbereiten, which works out the position of the panel.
    dialog->setTop(top);
    dialog->Vorbereiten(kind, entity, slot);
    dialog->show();
    dialog->raise();
    // Goes past SucheStarten: the search uses the settings that Vorbereiten has just read, and the
    // panel stays open afterwards.
    if (startNow)
        dialog->SucheAusfuehren();
}

} // namespace korva
