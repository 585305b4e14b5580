/*
 * Builds and runs a modal dialog that applies one kind of change to many lesson units at once. The
 * user picks units, which the logic object turns into tickable lines, then picks a kind from 1 to
 * 5; that number selects the settings page, the caption of the apply button and the branch that
 * passes the page's values on. Applying works through the logic object and redraws the list from
 * its lines. The edits stay with the logic and its copy of the plan until the take-over button
 * calls its accept step; cancelling closes the window without that step.
 */
#include "distribution/qt_bulk_changes_dialog.h"

#include "checks/qt_unit_filter_dialog.h"

#include "distribution/qt_index_card.h"

#include "planviews/qt_manual_window.h"

#include "plandata/entity_kinds.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/plain_message.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace korva {

namespace {

// One ini section holds the window placement and the two widths "Auswahlb" and "Doppelstb".
constexpr const char* kBulkChangesSection = "Sammelaenderung";
constexpr const char* kBulkChangesManualPage = "k_uvt_sammelaenderung.html";

QString bulkChangesQ(const std::string& text) { return platform::toQString(text); }

// Indexed by the kind, so entry 0 stands for no kind chosen and must stay. The literals are split
// after \xFC because a hex escape takes in each hex digit that follows; the "b" of "bertragen"
// would otherwise become part of the character code.
const char* const kApplyCaptions[] = {"", "Doppelstundeneigenschaften \xFC" "bertragen", "Zeiteinstellungen \xFC" "bertragen",
                                      "Raumvorgaben \xFC" "bertragen", "Gewichtung der Folgetage \xFC" "bertragen",
                                      "Feste Sch\xFClerzahl \xFC" "bertragen"};

// The range has to be set before the value: a new QSpinBox covers 0 to 99 and clamps what it is
// given, so a larger start value would be cut down.
QSpinBox* bulkChangesSpin(QWidget* parent, int low, int high, int value)
{
    auto* s = new QSpinBox(parent);
    s->setRange(low, high);
    s->setValue(value);
    return s;
}

// The order of entries is a contract with applyCommand(): index 0 is blank and means leave
// unchanged, 1 is yes and 2 is no.
QComboBox* yesNo(QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->addItems({QString(), QStringLiteral("JA"), QStringLiteral("NEIN")});
    return c;
}

} // namespace

Tuesammelform::Tuesammelform(QWidget* owner, tdaten2& plan) : FormWindow(owner), m_logic(plan)
{
    setObjectName(QString::fromLatin1(kBulkChangesWindowName));
    setWindowTitle(bulkChangesQ("Sammel\xE4nderungen"));
    auto* layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    auto* unitsBox = new QGroupBox(bulkChangesQ("Einheiten ausw\xE4hlen"), this);
    // Kept as a member because the constructor restores the width of this box and done() stores
    // it.
    m_unitsBox = unitsBox;
    auto* ul = new QVBoxLayout(unitsBox);
    ChooseButton = new QPushButton(bulkChangesQ("Einheiten ausw\xE4hlen"), unitsBox);
    UnitList = new QListWidget(unitsBox);
    UnitList->setObjectName(QStringLiteral("UnitList"));
    ul->addWidget(ChooseButton);
    ul->addWidget(UnitList, 1);
    columns->addWidget(unitsBox, 1);

    auto* right = new QVBoxLayout;
    auto* kindBox = new QGroupBox(QStringLiteral("Was soll ge\u00E4ndert werden?"), this);
    auto* kl = new QVBoxLayout(kindBox);
    Kinds = new QButtonGroup(this);
    int id = 0;
    // The ids run from 1 to 5 in caption order. They double as page index and as case number in
    // applyCommand(), so a new kind must be added at the same position in all of these places.
    for (const char* caption : {"Doppelstundeneigenschaften", "Zeitvorgaben", "Feste Raumvorgaben", "Gewicht von Folgetagen",
                                "Sch\xFClerzahlen"}) {
        auto* r = new QRadioButton(bulkChangesQ(caption), kindBox);
        Kinds->addButton(r, ++id);
        kl->addWidget(r);
    }
    right->addWidget(kindBox);
    Pages = new QStackedWidget(this);
    // This empty page takes index 0, which lets each kind's page sit at the index equal to its id.
    // The pages below must therefore be added in the order of the captions above.
    Pages->addWidget(new QWidget(Pages)); // no kind chosen

    auto* doubles = new QWidget(Pages);
    auto* dl = new QHBoxLayout(doubles);
    DoubleOptions = new QListWidget(doubles);
    DoubleOptions->setObjectName(QStringLiteral("DoppelOptionen"));
    // The row order matters: applyCommand() asks for rows 0 to 4 by number to decide which of the
    // fields beside the list count.
    for (const char* caption : {"Blockgr\xF6\xDF" "e", "Minimale/maximale Doppelstundenzahl", "Maximale Stundenzahl pro Tag",
                                "Getrennte Doppelstunden", "Pause zwischen Doppelstunden"}) {
        auto* item = new QListWidgetItem(bulkChangesQ(caption), DoubleOptions);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Setting a state is what makes the check box appear; the flag alone gives an item without
        // one.
        item->setCheckState(Qt::Unchecked);
    }
    dl->addWidget(DoubleOptions);
    auto* fields = new QFormLayout;
    BlockSizeSpin = bulkChangesSpin(doubles, 1, 16, 1);
    MinDoubleSpin = bulkChangesSpin(doubles, 0, 50, 0);
    MaxDoubleSpin = bulkChangesSpin(doubles, 0, 50, 0);
    MaxPerDaySpin = bulkChangesSpin(doubles, 1, 24, 2);
    SeparatedChoice = yesNo(doubles);
    BreakChoice = yesNo(doubles);
    fields->addRow(bulkChangesQ("Blockgr\xF6\xDF" "e"), BlockSizeSpin);
    fields->addRow(QStringLiteral("Mindestzahl an Doppelstunden"), MinDoubleSpin);
    fields->addRow(QStringLiteral("Maximale Zahl an Doppelstunden"), MaxDoubleSpin);
    fields->addRow(QStringLiteral("Maximale Stundenzahl pro Tag"), MaxPerDaySpin);
    fields->addRow(QStringLiteral("Getrennte Doppelstunden erlauben"), SeparatedChoice);
    fields->addRow(QStringLiteral("Pause zwischen Doppelstunde erlauben"), BreakChoice);
    dl->addLayout(fields);
    Pages->addWidget(doubles);

    auto* time = new QWidget(Pages);
    auto* tl = new QVBoxLayout(time);
    TimeButton = new QPushButton(QStringLiteral("Zeitvorgabe festlegen"), time);
    TimeLabel1 = new QLabel(time);
    TimeLabel2 = new QLabel(time);
    TimeLabel2->setWordWrap(true);
    tl->addWidget(TimeButton);
    tl->addWidget(TimeLabel1);
    tl->addWidget(TimeLabel2);
    tl->addStretch(1);
    Pages->addWidget(time);

    auto* rooms = new QWidget(Pages);
    auto* rl = new QVBoxLayout(rooms);
    RoomChoice = new QComboBox(rooms);
    RoomChoice->setObjectName(QStringLiteral("RaumAuswahl"));
    rl->addWidget(RoomChoice);
    rl->addStretch(1);
    Pages->addWidget(rooms);

    auto* weights = new QWidget(Pages);
    auto* wl = new QVBoxLayout(weights);
    WeightChoice = new QComboBox(weights);
    WeightChoice->setObjectName(QStringLiteral("GewichtAuswahl"));
    // The index of an entry is itself the weight handed on, 0 to 3, so these must not be
    // reordered.
    WeightChoice->addItems({QStringLiteral("0 = Wird nicht beachtet"), QStringLiteral("1 = Nicht allzu wichtig"),
                            QStringLiteral("2 = Wichtig"), QStringLiteral("3 = Folgetage sind verboten")});
    wl->addWidget(WeightChoice);
    wl->addStretch(1);
    Pages->addWidget(weights);

    auto* pupils = new QWidget(Pages);
    auto* pl = new QFormLayout(pupils);
    PupilSpin = bulkChangesSpin(pupils, 1, 255, 30);
    pl->addRow(bulkChangesQ("Neue Sch\xFClerzahl"), PupilSpin);
    PupilsFromEntriesButton = new QPushButton(bulkChangesQ("Sch\xFClerzahlen aus Sch\xFClereintr\xE4gen bestimmen"), pupils);
    pl->addRow(PupilsFromEntriesButton);
    Pages->addWidget(pupils);
    right->addWidget(Pages, 1);
    ApplyButton = new QPushButton(this);
    ApplyButton->setObjectName(QStringLiteral("UebertragenButton"));
    // Stays hidden until a kind is chosen, since kind 0 has nothing to apply.
    ApplyButton->hide();
    right->addWidget(ApplyButton);
    columns->addLayout(right, 1);
    layout->addLayout(columns, 1);

    auto* bottom = new QHBoxLayout;
    TakeOverButton = new QPushButton(bulkChangesQ("\xC4nderungen \xFC" "bernehmen"), this);
    CancelButton = new QPushButton(bulkChangesQ("Abbrechen ohne \xDC" "bernahme"), this);
    HelpButton = new QPushButton(QStringLiteral("&Hilfe"), this);
    bottom->addStretch(1);
    for (QPushButton* b : {TakeOverButton, CancelButton, HelpButton}) {
        bottom->addWidget(b);
        // Push buttons in a QDialog are auto-default, so pressing Enter in a spin box could
        // otherwise trigger one of them.
        b->setAutoDefault(false);
    }
    for (QPushButton* b : {ChooseButton, ApplyButton, TimeButton, PupilsFromEntriesButton})
        b->setAutoDefault(false);
    layout->addLayout(bottom);

    connect(ChooseButton, &QPushButton::clicked, this, [this] { chooseUnits(); });
    // idClicked comes from user clicks and not from checking a button in code, so the window opens
    // with kind 0 and the empty page.
    connect(Kinds, &QButtonGroup::idClicked, this, [this](int kind) { chooseKind(kind); });
    connect(ApplyButton, &QPushButton::clicked, this, [this] { applyCommand(); });
    connect(TimeButton, &QPushButton::clicked, this, [this] { chooseTimeSetting(); });
    connect(PupilsFromEntriesButton, &QPushButton::clicked, this, [this] { m_logic.updatePupilsFromEntries(); });
    // itemChanged also fires when code sets a check state or a colour. The m_filling test lets
    // just the user's ticks through to the logic. The list row serves as line index, which holds
    // because rebuildList() adds one item per line in order.
    connect(UnitList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!m_filling)
            m_logic.setTicked(static_cast<std::size_t>(UnitList->row(item)), item->checkState() == Qt::Checked);
    });
    // The dialog closes as accepted only if the logic reports success; otherwise it stays open
    // with its state intact.
    connect(TakeOverButton, &QPushButton::clicked, this, [this] {
        if (m_logic.accept())
            accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QPushButton::clicked, this, [] { ShowManualTopic(kBulkChangesManualPage); });
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [] { ShowManualTopic(kBulkChangesManualPage); });
    resize(760, 460);
    // The default size is set first, so a stored placement can replace it. Without a main ini file
    // the defaults remain.
    if (programState().MainIniFile) {
        RestoreFormPlacement(*programState().MainIniFile, *this, kBulkChangesSection);
        // Stored widths are clamped so that an unusable ini value cannot spoil the layout: 5000
        // becomes 1200 and 0 becomes 120. The box may still grow beyond this minimum, whereas the
        // option list below gets a fixed width.
        m_unitsBox->setMinimumWidth(std::clamp(programState().MainIniFile->ReadInteger(kBulkChangesSection, "Auswahlb", 240), 120, 1200));
        DoubleOptions->setFixedWidth(std::clamp(programState().MainIniFile->ReadInteger(kBulkChangesSection, "Doppelstb", 180), 80, 800));
    }
    // Without a copy of the plan there is nothing to edit, so choosing units, choosing a kind and
    // taking over are disabled. Cancel and help stay usable.
    if (!m_logic.hasCopy())
        for (QWidget* w : std::initializer_list<QWidget*>{ChooseButton, kindBox, TakeOverButton})
            w->setEnabled(false);
}

// Offers the units of the working copy for selection. If the selection returns false, the present
// list stays as it is.
void Tuesammelform::chooseUnits()
{
    if (!m_logic.copy())
        return;
    TAuswahlMenge units{};
    if (SelectLessonUnitsOfEverySubject(*m_logic.copy(), units))
        addUnits(units);
}

// The logic builds the lines for the given set and is told whether fixed rooms (kind 3) is the
// current kind. The widget is then redrawn from those lines.
void Tuesammelform::addUnits(const TAuswahlMenge& units)
{
    m_logic.listUnits(units, m_kind == 3);
    rebuildList();
}

// Recreates the list widget from the logic's lines, which hold the true state of the ticks. An
// item belongs to the list from its construction, so setting its state and colour emits
// itemChanged; m_filling is raised for the whole refill to keep those signals from being written
// back.
void Tuesammelform::rebuildList()
{
    m_filling = true;
    UnitList->clear();
    for (const BulkLine& line : m_logic.lines()) {
        auto* item = new QListWidgetItem(bulkChangesQ(line.text), UnitList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(line.ticked ? Qt::Checked : Qt::Unchecked);
        // Colour 1 is shown green and 2 red; other values keep the normal background.
        if (line.colour == 1)
            item->setBackground(QColor(0, 255, 0));
        else if (line.colour == 2)
            item->setBackground(QColor(255, 0, 0));
    }
    m_filling = false;
}

// Switches page, caption and apply button to the given kind and resets the choices of kinds 2, 3
// and 4. An empty unit list brings a message but does not stop the switch.
void Tuesammelform::chooseKind(int kind)
{
    if (m_logic.lines().empty())
        ShowPlainMessage("Es sind noch keine Unterrichtseinheiten ausgew\xE4hlt!");
    // The result indexes both the pages and the caption array, so it must stay within 0 to 5.
    m_kind = std::clamp(kind, 0, 5);
    Pages->setCurrentIndex(m_kind);
    ApplyButton->setText(bulkChangesQ(kApplyCaptions[m_kind]));
    ApplyButton->setVisible(m_kind != 0);
    if (m_kind == 2) {
        // Choosing this kind again drops a time setting picked earlier, and the labels are reset
        // to match.
        m_time = {};
        TimeLabel1->setText(QStringLiteral("KEINE ZEITVORGABE"));
        TimeLabel2->clear();
    } else if (m_kind == 3 && m_logic.copy()) {
        RoomChoice->clear();
        // Item data carries the room number rather than the list position: 0 is the entry that
        // deletes the room setting, and real rooms count from 1 to RaeumeZahl.
        RoomChoice->addItem(bulkChangesQ("Raumvorgabe l\xF6schen"), 0);
        for (std::size_t r = 1; r <= m_logic.copy()->RaeumeZahl; ++r)
            RoomChoice->addItem(bulkChangesQ(GetEntityShortName(*m_logic.copy(), EntityKind::Rooms, r)), static_cast<qulonglong>(r));
        // Adding the first item to an empty combo box selects it, which here would preselect
        // deletion. Index -1 means no choice yet and also lets the placeholder text show.
        RoomChoice->setCurrentIndex(-1);
        RoomChoice->setPlaceholderText(bulkChangesQ("Raum oder Aktion ausw\xE4hlen"));
    } else if (m_kind == 4) {
        WeightChoice->setCurrentIndex(-1);
    }
}

// Uses the card of the first ticked unit as the editor for a time setting. The setting is read
// back from that unit into m_time, the unit's own values are restored, and applyCommand() later
// hands m_time to the logic. With no copy or no ticked unit it does nothing.
void Tuesammelform::chooseTimeSetting()
{
    tdaten2* c = m_logic.copy();
    const std::size_t u = m_logic.firstTickedUnit();
    if (!c || u == 0)
        return;
    TEinheit& e = *c->unit(u);
    // Copied by value before the card opens, because e refers to the very unit the card edits.
    const TimeSetting kept{e.Zeitvorgabe, e.ZeitvorgabeWert};
    ShowLessonUnitCard(this, *c, u, 2, false);
    // The card wrote into the window's copy; the unit gets its own setting back until applied.
    TEinheit& after = *c->unit(u);
    m_time = {after.Zeitvorgabe, after.ZeitvorgabeWert};
    after.Zeitvorgabe = kept.flags;
    after.ZeitvorgabeWert = kept.value;
    const auto [first, second] = BulkChangesLogic::DescribeTimeSetting(*c, m_time);
    TimeLabel1->setText(bulkChangesQ(first));
    TimeLabel2->setText(bulkChangesQ(second));
}

// Collects the values of the current page and passes them to the logic method for that kind.
// Choices left open are passed on as unset, so the logic can tell them from a real value such as
// weight 0 or room 0.
void Tuesammelform::applyCommand()
{
    std::string message;
    switch (m_kind) {
    case 1: {
        BulkDoubleOptions o;
        const auto ticked = [this](int row) { return DoubleOptions->item(row)->checkState() == Qt::Checked; };
        // A field counts only if its row is ticked. With just row 0 ticked and the spin box at 2,
        // blockSize becomes 2 and the other options keep their initial state.
        if (ticked(0))
            o.blockSize = BlockSizeSpin->value();
        if (ticked(1)) {
            o.minDouble = MinDoubleSpin->value();
            o.maxDouble = MaxDoubleSpin->value();
        }
        if (ticked(2))
            o.maxPerDay = MaxPerDaySpin->value();
        // A ticked row with the blank entry still sets nothing. Index 1 gives true and index 2
        // gives false.
        if (ticked(3) && SeparatedChoice->currentIndex() > 0)
            o.separatedAllowed = SeparatedChoice->currentIndex() == 1;
        if (ticked(4) && BreakChoice->currentIndex() > 0)
            o.breakAllowed = BreakChoice->currentIndex() == 1;
        message = m_logic.applyDoubles(o);
        break;
    }
    case 2: message = m_logic.applyTimeSetting(m_time); break;
    case 3: {
        std::optional<std::size_t> room;
        if (RoomChoice->currentIndex() >= 0)
            room = static_cast<std::size_t>(RoomChoice->currentData().toULongLong());
        message = m_logic.applyFixedRoom(room);
        break;
    }
    case 4: {
        std::optional<int> weight;
        if (WeightChoice->currentIndex() >= 0)
            weight = WeightChoice->currentIndex();
        message = m_logic.applyFollowingDays(weight);
        break;
    }
    case 5: message = m_logic.applyPupils(PupilSpin->value()); break;
    // Kind 0 leaves here, without a redraw or a message.
    default: return;
    }
    // Redrawn before the message appears, so the list behind it already shows the state after
    // applying.
    rebuildList();
    if (!message.empty())
        ShowPlainMessage(message);
}

// QDialog's accept() and reject() both end here, which makes it the one place to store the layout
// for either outcome. m_saved limits the writing to the first call. The widths are read before the
// base class hides the window.
void Tuesammelform::done(int result)
{
    if (!m_saved) {
        m_saved = true;
        if (programState().MainIniFile) {
            SaveFormPlacement(*programState().MainIniFile, *this, kBulkChangesSection);
            programState().MainIniFile->WriteInteger(kBulkChangesSection, "Auswahlb", m_unitsBox->width());
            programState().MainIniFile->WriteInteger(kBulkChangesSection, "Doppelstb", DoubleOptions->width());
        }
    }
    FormWindow::done(result);
}

// Runs the dialog through the dialog service and returns true if it was accepted. The window lives
// on the stack, so the request's pointer and lambda are valid only during this call. The answer
// comes from the window itself; its result starts as rejected, so a request that never executes
// the window yields false.
bool ShowBulkUnitChanges(QWidget* owner, tdaten2& plan)
{
    Tuesammelform window(owner, plan);
    platform::ModalRequest request;
    request.name = kBulkChangesWindowName;
    request.window = &window;
    request.run = [&window] { return window.exec(); };
    platform::dialogs().modal(request);
    return window.result() == QDialog::Accepted;
}

} // namespace korva
