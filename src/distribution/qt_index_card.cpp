/*
 * Shows one lesson unit, or a subject's time setting, as a tabbed card over an IndexCardLogic
 * object that holds the values. A user's change usually runs through change(): the logic's setter
 * is called, then refill() writes the logic's whole view back into the fields, so a refused or
 * adjusted value is corrected on screen at once. m_filling is the shared state that stops the
 * fields refilled this way from calling the setters again. The list at the right loads another
 * unit into the same card; OK hands over to the logic's accept(), Cancel just closes.
 * ShowLessonUnitCard() runs the card modally, and InstallLessonUnitWindows() registers it and its
 * sister dialogs as hooks for other windows.
 */
#include "distribution/qt_index_card.h"
#include "distribution/qt_oversized_couplings_dialog.h"
#include "distribution/qt_teacher_exchange_window.h"
#include "distribution/teacher_wishes.h"
#include "distribution/qt_analysis_window.h"
#include "distribution/qt_coupling_assistant.h"

#include "basedata/alert_beep.h"
#include "basedata/unit_dialog_hooks.h"

#include "checks/qt_time_wish_editor.h"
#include "checks/qt_time_filter_editor.h"

#include "distribution/qt_bulk_changes_dialog.h"
#include "distribution/qt_unit_split_dialog.h"
#include "distribution/qt_combine_units_dialog.h"
#include "distribution/qt_obligation_dialog.h"
#include "distribution/qt_teacher_remarks_dialog.h"

#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"
#include "planviews/view_services.h"

#include "plandata/entity_kinds.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/program_settings.h"
#include "plandata/plain_message.h"
#include "plandata/predicates.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korva {

namespace {

// The ini section for the window placement, the page width and the list height. The constructor
// reads and done() writes the same keys, so both must go on using this one name.
constexpr const char* kSection = "Karteikarte";
constexpr const char* kManualPage = "k_uvt_karteikarte.html";

QString indexCardQ(const std::string& text) { return platform::toQString(text); }
std::string s(const QString& text) { return platform::fromQString(text); }

// Hands the widget back with its own type, so that creating, naming and assigning fit into one
// expression.
template <class W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Callers connect valueChanged only after this returns. That matters for ranges starting above 0:
// a new box holds 0, so setRange(1, 24) moves it to 1 and emits a change that must not reach the
// logic. Later setValue() calls are clamped to the range as well, so the field can differ from a
// stored value that lies outside it.
QSpinBox* spin(QWidget* parent, const char* name, int low, int high)
{
    auto* box = named(new QSpinBox(parent), name);
    box->setRange(low, high);
    // Typed values count when the field is left, the arrows at once.
    box->setKeyboardTracking(false);
    return box;
}

// The boxes made here are connected through clicked, not toggled: clicked comes from the user
// only, so setChecked() in refill() raises no handler.
QCheckBox* check(QWidget* parent, const char* name, const char* caption)
{
    return named(new QCheckBox(indexCardQ(caption), parent), name);
}

} // namespace

// The pages, the coupling panel and the buttons must all exist before rebuildList() and refill()
// run at the end, because these two write into the fields without testing the pointers.
TVParameter::TVParameter(QWidget* owner, tdaten2& plan, std::size_t number, int mode, bool subject)
    : FormWindow(owner), m_logic(plan, number, mode, subject)
{
    setObjectName(QString::fromLatin1(kIndexCardName));
    setWindowTitle(QStringLiteral("Unterrichtseinheit"));
    auto* layout = new QVBoxLayout(this);
    auto* split = new QSplitter(Qt::Horizontal, this);
    Pages = named(new QTabWidget(split), "PageControl1");
    // The order of the tabs is part of the logic: refill() and the mode 2 branch below address the
    // block page as index 1 and the time page as index 3. A page inserted before them needs those
    // numbers changed too.
    Pages->addTab(buildUnitPage(), QStringLiteral("Einheit definieren"));
    Pages->addTab(buildBlockPage(), QStringLiteral("Blockverplanung"));
    Pages->addTab(buildRoomPage(), QStringLiteral("Raumvorgaben"));
    Pages->addTab(buildTimePage(), QStringLiteral("Zeitvorgaben"));
    Pages->addTab(buildPrintPage(), QStringLiteral("Druckerausgaben"));
    Pages->addTab(buildOtherPage(), QStringLiteral("Sonstiges"));

    CouplingPanel = named(new QWidget(split), "KoppelPanel");
    auto* side = new QVBoxLayout(CouplingPanel);
    side->setContentsMargins(0, 0, 0, 0);
    CouplingList = named(new QListWidget(CouplingPanel), "KoppListe");
    // The TypeWriter hint makes Qt look for another typewriter font when Courier New is not
    // installed.
    QFont fixed(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::TypeWriter);
    CouplingList->setFont(fixed);
    Memo = named(new QPlainTextEdit(CouplingPanel), "Memo1");
    Memo->setReadOnly(true);
    side->addWidget(CouplingList, 1);
    side->addWidget(Memo, 1);
    layout->addWidget(split, 1);
    // itemClicked answers mouse clicks only, so the setCurrentRow() in rebuildList() does not load
    // a unit while the card is being built.
    connect(CouplingList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { showListedUnit(CouplingList->row(item)); });

    auto* buttons = new QHBoxLayout;
    // The literal is split after \xFC because a hex escape takes in every hex digit that follows.
    // Unsplit, the b and e of the next word would join the escape and make it too large for a
    // char. The other split texts in this file have the same reason.
    OkButton = named(new QPushButton(indexCardQ("OK, \xC4nderungen \xFC" "bernehmen"), this), "OKButton");
    CancelButton = named(new QPushButton(indexCardQ("Abbrechen ohne \xDC" "bernahme der \xC4nderungen"), this), "AbbrechenButton");
    HelpButton = named(new QPushButton(QStringLiteral("&Hilfe"), this), "HilfeButton");
    // The steps of the original layout: OK 3, cancel 4, help 1.
    for (QPushButton* b : {OkButton, CancelButton, HelpButton})
        b->setAutoDefault(false);
    buttons->addWidget(OkButton, 3);
    buttons->addWidget(CancelButton, 4);
    buttons->addWidget(HelpButton, 1);
    layout->addLayout(buttons);
    // The logic decides how the card ends: when its accept() returns false the dialog is closed as
    // rejected, and ShowLessonUnitCard() then reports false although OK was pressed.
    connect(OkButton, &QPushButton::clicked, this, [this] {
        if (m_logic.accept())
            accept();
        else
            reject();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QPushButton::clicked, this, [] { ShowManualTopic(kManualPage); });
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [] { ShowManualTopic(kManualPage); });

    // These defaults hold both without a main ini file and for keys missing in it.
    int pageWidth = 600, listHeight = 160;
    if (programState().MainIniFile) {
        RestoreFormPlacement(*programState().MainIniFile, *this, kSection);
        pageWidth = programState().MainIniFile->ReadInteger(kSection, "KaK_links", 600);
        listHeight = programState().MainIniFile->ReadInteger(kSection, "KaK_Liste", 160);
    }
    split->setSizes({std::max(pageWidth, 100), 220});
    // Half the saved height becomes the minimum, so the user can still make the list smaller than
    // last time. A saved 160 gives 80; a saved 10 is raised to 40 and gives 20; 5000 is cut to
    // 2000 and gives 1000.
    CouplingList->setMinimumHeight(std::clamp(listHeight, 40, 2000) / 2);

    // Mode 2 is the card reduced to the time settings: the coupling panel and every tab but index
    // 3 disappear. refill() tests the mode again so that it does not bring the block tab back.
    if (m_logic.mode() == 2) {
        CouplingPanel->hide();
        for (int i = Pages->count() - 1; i >= 0; --i)
            Pages->setTabVisible(i, i == 3);
        Pages->setCurrentIndex(3);
    } else {
        Pages->setCurrentIndex(0);
    }
    // m_listUnits is filled here together with the rows. Loading another unit from the list calls
    // refill() only, so rows and unit numbers go on matching.
    rebuildList();
    refill();
}

QWidget* TVParameter::buildUnitPage()
{
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    auto* ident = named(new QGroupBox(QStringLiteral("Identifizierung"), page), "Identifizierung");
    auto* identForm = new QFormLayout(ident);
    ClassEdit = named(new QLineEdit(ident), "KlasseEdit");
    TeacherEdit = named(new QLineEdit(ident), "LehrerEdit");
    SubjectEdit = named(new QLineEdit(ident), "FachEdit");
    for (QLineEdit* e : {ClassEdit, TeacherEdit, SubjectEdit})
        e->setReadOnly(true);
    identForm->addRow(QStringLiteral("Klasse"), ClassEdit);
    identForm->addRow(QStringLiteral("Lehrkraft"), TeacherEdit);
    identForm->addRow(QStringLiteral("Fach"), SubjectEdit);
    v->addWidget(ident);
    auto* coupling = named(new QGroupBox(QStringLiteral("Kopplung"), page), "Kopplung");
    auto* cl = new QVBoxLayout(coupling);
    CoupledBox = check(coupling, "GekoppeltBox", "gekoppelte Einheit");
    CouplingLabel = named(new QLabel(coupling), "KopplungLabel");
    SupervisionLabel = named(new QLabel(coupling), "BetreuungLabel");
    cl->addWidget(CoupledBox);
    cl->addWidget(CouplingLabel);
    cl->addWidget(SupervisionLabel);
    v->addWidget(coupling);
    // Disabling a group box disables its children too, so both groups only show values. None of
    // their fields is connected to a setter.
    ident->setEnabled(false);
    coupling->setEnabled(false);

    auto* grid = new QGridLayout;
    // The hours appear twice, here and as HoursSpin2 on the block page. Both call setHours(), and
    // refill() sets both from the same value, so neither needs to know of the other.
    HoursSpin = spin(page, "StundenSpin", 0, 100);
    PlacedLabel = named(new QLabel(page), "VerplantLabel");
    TeacherLoadSpin = spin(page, "LehrerDeputatSpin", 0, 255);
    ClassLoadSpin = spin(page, "KlassenDeputatSpin", 0, 255);
    OneBlockBox = check(page, "EinBlockBox", "Alle in einem Block verplanen");
    PupilSpin = spin(page, "SchuelerSpin", 0, 254);
    PupilSumLabel = named(new QLabel(page), "GesamtschuelerLabel");
    PseudoBox = check(page, "PseudoBox", "Pseudoeinheit");
    PseudoBox->setEnabled(false);
    grid->addWidget(new QLabel(QStringLiteral("Gesamtstundenzahl"), page), 0, 0);
    grid->addWidget(HoursSpin, 0, 1);
    grid->addWidget(PlacedLabel, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Stunden im Lehrerdeputat"), page), 1, 0);
    grid->addWidget(TeacherLoadSpin, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Stunden im Klassendeputat"), page), 2, 0);
    grid->addWidget(ClassLoadSpin, 2, 1);
    grid->addWidget(OneBlockBox, 3, 0, 1, 3);
    grid->addWidget(new QLabel(indexCardQ("Sch\xFClerzahl"), page), 4, 0);
    grid->addWidget(PupilSpin, 4, 1);
    grid->addWidget(PupilSumLabel, 4, 2);
    grid->addWidget(PseudoBox, 5, 0, 1, 3);
    v->addLayout(grid);
    v->addStretch(1);

    // A refused number of hours beeps in the setter itself.
    connect(HoursSpin, &QSpinBox::valueChanged, this, [this](int h) { change([&] { m_logic.setHours(h); }); });
    connect(TeacherLoadSpin, &QSpinBox::valueChanged, this, [this](int h) { change([&] { m_logic.setTeacherLoad(h); }); });
    connect(ClassLoadSpin, &QSpinBox::valueChanged, this, [this](int h) { change([&] { m_logic.setClassLoad(h); }); });
    // The setter answers with a text, which is shown if it is not empty. The refill afterwards
    // sets the tick to what the logic really holds, so a refused click does not stay visible.
    connect(OneBlockBox, &QCheckBox::clicked, this, [this](bool on) { change([&] { showMessage(m_logic.setAllInOneBlock(on)); }); });
    // The total pupil number follows at once, also while the card fills its fields.
    connect(PupilSpin, &QSpinBox::valueChanged, this, [this](int n) {
        // refill() writes the total itself, so the handler has nothing to do while the fields are
        // being filled.
        if (m_filling)
            return;
        // This handler goes round change() and renews only the total, the one label it updates,
        // instead of refilling the whole card.
        m_logic.setPupils(n);
        PupilSumLabel->setText(indexCardQ("Gesamtsch\xFClerzahl: " + std::to_string(m_logic.view().pupilSum)));
    });
    return page;
}

QWidget* TVParameter::buildBlockPage()
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    HoursSpin2 = spin(page, "StundenSpin2", 0, 100);
    MinDoubleSpin = spin(page, "MinDoppelSpin", 0, 50);
    MaxDoubleSpin = spin(page, "MaxDoppelSpin", 0, 50);
    MaxPerDaySpin = spin(page, "MaxProTagSpin", 1, 24);
    ProtectBox = check(page, "SchutzBox", "Vor dem \xDC" "berschreiben mit Defaultwerten sch\xFCtzen");
    BlockSizeSpin = spin(page, "BlockgroesseSpin", 1, 24);
    OneBlockBox2 = check(page, "EinBlockBox2", "Alle in einem Block verplanen");
    OnlyBlocksBox = check(page, "NurBloeckeBox", "Nur in Bl\xF6" "cken verplanen");
    SeparatedBox = check(page, "GetrenntBox", "Getrennte Mehrfachstunden erlaubt");
    NoBreaksBox = check(page, "PausenBox", "Nicht \xFC" "ber Pausen hinweg");
    int row = 0;
    // The caption and its field share a row because the counter moves on only with the second
    // addWidget(). The five lines take rows 0 to 4, the five boxes below go on with 5 to 9, and
    // the stretch falls on the free row 10.
    const auto line = [&](const char* caption, QWidget* w) {
        grid->addWidget(new QLabel(indexCardQ(caption), page), row, 0);
        grid->addWidget(w, row++, 1);
    };
    line("Gesamtstundenzahl", HoursSpin2);
    line("Minimale Anzahl an Mehrfachverplanungen", MinDoubleSpin);
    line("Maximale Anzahl an Mehrfachverplanungen", MaxDoubleSpin);
    line("Maximale Stundenzahl pro Tag", MaxPerDaySpin);
    line("Blockgr\xF6\xDF" "e", BlockSizeSpin);
    for (QCheckBox* b : {ProtectBox, OneBlockBox2, OnlyBlocksBox, SeparatedBox, NoBreaksBox})
        grid->addWidget(b, row++, 0, 1, 2);
    grid->setRowStretch(row, 1);

    connect(HoursSpin2, &QSpinBox::valueChanged, this, [this](int h) { change([&] { m_logic.setHours(h); }); });
    // Connects a box to a setter that returns false for a value it does not take. The beep is the
    // only message; the refill in change() then puts the logic's value back into the box. The
    // member pointer is captured by value because the connection outlives this function.
    const auto refusing = [this](QSpinBox* box, bool (IndexCardLogic::*set)(int)) {
        connect(box, &QSpinBox::valueChanged, this, [this, set](int v) {
            change([&] {
                if (!(m_logic.*set)(v))
                    Beep();
            });
        });
    };
    refusing(MinDoubleSpin, &IndexCardLogic::setMinDouble);
    refusing(MaxDoubleSpin, &IndexCardLogic::setMaxDouble);
    refusing(MaxPerDaySpin, &IndexCardLogic::setMaxPerDay);
    refusing(BlockSizeSpin, &IndexCardLogic::setBlockSize);
    connect(OneBlockBox2, &QCheckBox::clicked, this, [this](bool on) { change([&] { showMessage(m_logic.setAllInOneBlock(on)); }); });
    connect(OnlyBlocksBox, &QCheckBox::clicked, this, [this](bool on) { change([&] { showMessage(m_logic.setOnlyBlocks(on)); }); });
    // Each box carries its own bit, captured by value, so one handler serves all three: a click on
    // SeparatedBox passes 0x08 together with the new state of the tick.
    for (const auto& [box, flag] : {std::pair{SeparatedBox, std::uint8_t{0x08}}, std::pair{ProtectBox, std::uint8_t{0x01}},
                                    std::pair{NoBreaksBox, std::uint8_t{0x02}}})
        connect(box, &QCheckBox::clicked, this, [this, flag](bool on) { change([&] { m_logic.setBlockFlag(flag, on); }); });
    return page;
}

QWidget* TVParameter::buildRoomPage()
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    FixedRoomBox = check(page, "FixerRaumBox", "fixer Raum");
    FixedRoomLabel = named(new QLabel(page), "FixerRaumLabel");
    FixedRoomLabel->setToolTip(QStringLiteral("Mit Doppelklick einen anderen Raum w\u00E4hlen"));
    // A QLabel has no signal for a double click, so eventFilter() of the card watches for it.
    FixedRoomLabel->installEventFilter(this);
    RoomGroupBox = check(page, "FachraumgruppeBox", "Fachraumgruppe");
    RoomGroupLabel = named(new QLabel(page), "FachraumgruppeLabel");
    RoomGroupProtectBox = check(page, "FachraumSchutzBox", "Vor \xC4nderungen durch Defaultwerte sch\xFCtzen");
    RoomGroupList = named(new QListWidget(page), "FachraumListe");
    NoRoomBox = check(page, "KeinRaumBox", "Keine Raumbelegung n\xF6tig");
    grid->addWidget(FixedRoomBox, 0, 0);
    grid->addWidget(FixedRoomLabel, 0, 1);
    grid->addWidget(RoomGroupBox, 1, 0);
    grid->addWidget(RoomGroupLabel, 1, 1);
    grid->addWidget(RoomGroupProtectBox, 2, 0, 1, 2);
    grid->addWidget(RoomGroupList, 3, 0, 1, 2);
    grid->addWidget(NoRoomBox, 4, 0, 1, 2);
    grid->setRowStretch(3, 1);

    // Unticking removes the room. Ticking asks for one only if none is set; if that selection is
    // cancelled, the room stays 0 and the refill takes the tick off again.
    connect(FixedRoomBox, &QCheckBox::clicked, this, [this](bool on) {
        change([&] {
            if (!on)
                m_logic.setFixedRoom(0);
            else if (!m_logic.view().fixedRoom)
                chooseFixedRoom(true);
        });
    });
    // Ticking alone stores nothing: the group is still 0, so the refill clears the tick. A group
    // is chosen by a click in the list, and unticking resets it to 0.
    connect(RoomGroupBox, &QCheckBox::clicked, this, [this](bool on) {
        change([&] {
            if (!on)
                m_logic.setRoomGroup(0);
        });
    });
    // The row is the group number, since refill() puts the entry for no room group at row 0 and
    // the names after it. The row must be read before the refill, which deletes all items, the
    // clicked one included.
    connect(RoomGroupList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { change([&] { m_logic.setRoomGroup(RoomGroupList->row(item)); }); });
    connect(RoomGroupProtectBox, &QCheckBox::clicked, this, [this](bool on) { change([&] { m_logic.setRoomGroupProtected(on); }); });
    connect(NoRoomBox, &QCheckBox::clicked, this, [this](bool on) { change([&] { m_logic.setNoRoom(on); }); });
    return page;
}

QWidget* TVParameter::buildTimePage()
{
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    auto* allowed = new QGroupBox(QStringLiteral("Einheit ist verplanbar"), page);
    auto* al = new QVBoxLayout(allowed);
    MorningBox = check(allowed, "VormittagsBox", "vormittags");
    LunchBox = check(allowed, "MittagspauseBox", "in der Mittagspause");
    AfternoonBox = check(allowed, "NachmittagsBox", "nachmittags");
    for (QCheckBox* b : {MorningBox, LunchBox, AfternoonBox})
        al->addWidget(b);
    v->addWidget(allowed);
    auto* exclusive = new QGroupBox(indexCardQ("Sich ausschlie\xDF" "ende Einstellungen"), page);
    auto* el = new QVBoxLayout(exclusive);
    EdgeRadio = named(new QRadioButton(QStringLiteral("Randstunde"), exclusive), "RandRadio");
    EdgeNoonRadio = named(new QRadioButton(QStringLiteral("Randstunde (mittags)"), exclusive), "RandMittagRadio");
    DaysRadio = named(new QRadioButton(QStringLiteral("Nur bestimmte Tage"), exclusive), "TageRadio");
    PeriodsRadio = named(new QRadioButton(QStringLiteral("Nur bestimmte Stunden"), exclusive), "StundenRadio");
    FilterRadio = named(new QRadioButton(QStringLiteral("Filter verwenden"), exclusive), "FilterRadio");
    DetailLabel = named(new QLabel(exclusive), "DetailLabel");
    DetailLabel->setWordWrap(true);
    for (QWidget* w : std::initializer_list<QWidget*>{EdgeRadio, EdgeNoonRadio, DaysRadio, PeriodsRadio, FilterRadio, DetailLabel})
        el->addWidget(w);
    v->addWidget(exclusive);
    NoTimeBox = check(page, "KeineVorgabeBox", "Keine Zeitvorgabe");
    SameDayBox = check(page, "GleicherTagBox", "Alle Stunden am gleichen Tag");
    v->addWidget(NoTimeBox);
    v->addWidget(SameDayBox);
    v->addWidget(new QLabel(indexCardQ("(nur f\xFCr WS>1 und Blockgr\xF6\xDF" "e=1)"), page));
    TimeWishButton = named(new QPushButton(QStringLiteral("Zeitwunschdialog"), page), "ZeitwunschButton");
    TimeWishButton->setAutoDefault(false);
    v->addWidget(TimeWishButton);
    TimeTextLabel = named(new QLabel(page), "ZeitvorgabeText");
    TimeTextLabel->setWordWrap(true);
    v->addWidget(TimeTextLabel);
    v->addStretch(1);

    // These three settings can be combined: each click computes a new setting from the current one
    // with just its own bit switched, in contrast to the radio buttons below.
    for (const auto& [box, bit] : {std::pair{MorningBox, kZeitMorgens}, std::pair{LunchBox, kZeitMittags},
                                   std::pair{AfternoonBox, kZeitNachmittags}})
        connect(box, &QCheckBox::clicked, this, [this, bit](bool on) {
            change([&] { m_logic.setTimeSetting(TickTimeSettingBit(m_logic.timeSetting(), bit, on)); });
        });
    connect(SameDayBox, &QCheckBox::clicked, this, [this](bool on) { change([&] { showMessage(m_logic.tickSameDay(on)); }); });
    connect(EdgeRadio, &QRadioButton::clicked, this, [this] { change([&] { m_logic.setTimeSetting(ChooseEdgePeriod(false)); }); });
    connect(EdgeNoonRadio, &QRadioButton::clicked, this, [this] { change([&] { m_logic.setTimeSetting(ChooseEdgePeriod(true)); }); });
    // This choice and the next two open a selection first. If the user cancels it the setting
    // stays as it was, and the refill moves the radio mark back to the earlier choice.
    connect(DaysRadio, &QRadioButton::clicked, this, [this] { change([&] { chooseDays(); }); });
    connect(PeriodsRadio, &QRadioButton::clicked, this, [this] { change([&] { choosePeriods(); }); });
    connect(FilterRadio, &QRadioButton::clicked, this, [this] { change([&] { chooseFilter(); }); });
    // The wishes of the unit (or subject) in the card's copy, so that Cancel drops them too.
    connect(TimeWishButton, &QPushButton::clicked, this, [this] {
        change([&] {
            // The kind passed on must fit the number: 4 goes with a subject number and 5 with a
            // unit number, and shown() delivers whichever the card was opened for.
            if (tdaten2* copy = m_logic.copy())
                ShowTimeWishes(this, *copy, m_logic.isSubject() ? 4 : 5, static_cast<int>(m_logic.shown()));
        });
    });
    // Ticking resets the setting to its default value. Unticking stores nothing, so the tick comes
    // back with the refill as long as the view still reports no setting.
    connect(NoTimeBox, &QCheckBox::clicked, this, [this](bool on) {
        change([&] {
            if (on)
                m_logic.setTimeSetting({});
        });
    });
    return page;
}

QWidget* TVParameter::buildPrintPage()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    PrintClassEdit = named(new QLineEdit(page), "DruckKlasseEdit");
    PrintTeacherEdit = named(new QLineEdit(page), "DruckLehrerEdit");
    PrintSubjectEdit = named(new QLineEdit(page), "DruckFachEdit");
    form->addRow(QStringLiteral("Klasse"), PrintClassEdit);
    form->addRow(QStringLiteral("Lehrkraft"), PrintTeacherEdit);
    form->addRow(QStringLiteral("Fach"), PrintSubjectEdit);
    for (const auto& [edit, set] : {std::pair{PrintClassEdit, &IndexCardLogic::setPrintClass},
                                    std::pair{PrintTeacherEdit, &IndexCardLogic::setPrintTeacher},
                                    std::pair{PrintSubjectEdit, &IndexCardLogic::setPrintSubject}}) {
        edit->setMaxLength(7);
        // editingFinished is used instead of textChanged, because a refill at each key would
        // rewrite the field while the user is typing. setText() in refill() does not raise it
        // either.
        connect(edit, &QLineEdit::editingFinished, this,
                [this, edit, set] { change([&] { (m_logic.*set)(s(edit->text())); }); });
    }
    return page;
}

QWidget* TVParameter::buildOtherPage()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    PoolBox = check(page, "PoolBox", "Einheit bei Poolverplanungen ignorieren");
    RatingBox = check(page, "BewertungBox", "Einheit bei der Lehrerplanbewertung ignorieren");
    WeeksEdit = named(new QLineEdit(page), "WochenEdit");
    AsvKindEdit = named(new QLineEdit(page), "UntartEdit");
    AsvKindEdit->setMaxLength(1);
    AsvAreaEdit = named(new QLineEdit(page), "BereichEdit");
    AsvAreaEdit->setMaxLength(2);
    FollowingSpin = spin(page, "FolgetageSpin", 0, 3);
    form->addRow(PoolBox);
    form->addRow(RatingBox);
    form->addRow(QStringLiteral("Wochentypen"), WeeksEdit);
    form->addRow(QStringLiteral("Untart"), AsvKindEdit);
    form->addRow(QStringLiteral("Bereich"), AsvAreaEdit);
    form->addRow(new QLabel(indexCardQ("Nur bei 2-3-st\xFCndigen Einheiten:\nBeachtung von Folgetagen\n"
                              "(0:keine Beachtung .. 3:starke Beachtung)"),
                            page),
                 FollowingSpin);
    connect(PoolBox, &QCheckBox::clicked, this, [this](bool on) { change([&] { m_logic.setPoolIgnored(on); }); });
    connect(RatingBox, &QCheckBox::clicked, this, [this](bool on) { change([&] { m_logic.setRatingIgnored(on); }); });
    // As on the print page, the text goes to the logic only when editing is finished, and the
    // field then shows what the view returns for it.
    connect(WeeksEdit, &QLineEdit::editingFinished, this, [this] { change([&] { m_logic.setWeeks(s(WeeksEdit->text())); }); });
    connect(AsvKindEdit, &QLineEdit::editingFinished, this, [this] { change([&] { m_logic.setAsvKind(s(AsvKindEdit->text())); }); });
    connect(AsvAreaEdit, &QLineEdit::editingFinished, this, [this] { change([&] { m_logic.setAsvArea(s(AsvAreaEdit->text())); }); });
    connect(FollowingSpin, &QSpinBox::valueChanged, this, [this](int w) { change([&] { m_logic.setFollowingDays(w); }); });
    return page;
}

// The way by which nearly every field changes the logic. With m_filling set the call came from
// refill() and is dropped. Example: the user sets HoursSpin to 4, setHours(4) runs, refill() sets
// HoursSpin2 to 4, and its valueChanged ends here at once. Without the test that second signal
// would call the setter and refill again from within the refill.
template <class F>
void TVParameter::change(F&& f)
{
    if (m_filling)
        return;
    f();
    refill();
}

// The logic's functions return an empty text when there is nothing to tell, so their results can
// be passed here untested.
void TVParameter::showMessage(const std::string& text)
{
    if (!text.empty())
        ShowPlainMessage(text);
}

void TVParameter::rebuildList()
{
    const IndexCardCouplingList list = m_logic.couplingList();
    // Row i of the list stands for m_listUnits[i]; showListedUnit() relies on that, so lines and
    // units must be taken from the same result. A negative selected leaves no row marked.
    m_listUnits = list.units;
    CouplingList->clear();
    for (const std::string& line : list.lines)
        CouplingList->addItem(indexCardQ(line));
    if (list.selected >= 0)
        CouplingList->setCurrentRow(list.selected);
    Memo->setPlainText(indexCardQ(list.memo));
}

void TVParameter::showListedUnit(int row)
{
    // The negative test must come first: cast to size_t, -1 would become a huge number. Rows
    // without a unit behind them are ignored.
    if (row < 0 || static_cast<std::size_t>(row) >= m_listUnits.size())
        return;
    m_logic.loadUnit(m_listUnits[static_cast<std::size_t>(row)]);
    refill();
}

// Writes the whole view into all pages, also the hidden ones. It may run after any change, since
// it only reads from the logic; a new field needs its line here, or it keeps its old content when
// another unit is loaded.
void TVParameter::refill()
{
    // Must be set before the first setValue() and cleared after the last one, because spin boxes
    // emit valueChanged for values set by the program too.
    m_filling = true;
    const IndexCardView v = m_logic.view();
    setWindowTitle(v.caption.empty() ? QStringLiteral("Unterrichtseinheit") : indexCardQ(v.caption));
    // With a subject, or without a working copy, there is no unit to edit, so every page except
    // the time page is disabled.
    const bool unitShown = m_logic.hasCopy() && !m_logic.isSubject();
    for (int i = 0; i < Pages->count(); ++i)
        if (i != 3)
            Pages->widget(i)->setEnabled(unitShown);
    if (m_logic.mode() != 2 && unitShown)
        Pages->setTabVisible(1, v.blockPageShown);

    ClassEdit->setText(indexCardQ(v.klasse));
    TeacherEdit->setText(indexCardQ(v.teacher));
    SubjectEdit->setText(indexCardQ(v.subject));
    CoupledBox->setChecked(v.coupled);
    CouplingLabel->setText(indexCardQ(v.couplingName));
    CouplingLabel->setEnabled(v.coupled);
    SupervisionLabel->setText(indexCardQ(v.supervision));
    for (QSpinBox* h : {HoursSpin, HoursSpin2})
        h->setValue(v.hours);
    PlacedLabel->setText(indexCardQ("davon verplant : " + std::to_string(v.placed)));
    TeacherLoadSpin->setValue(v.teacherLoad);
    ClassLoadSpin->setValue(v.classLoad);
    PupilSpin->setValue(v.pupils);
    PupilSumLabel->setText(indexCardQ("Gesamtsch\xFClerzahl: " + std::to_string(v.pupilSum)));
    PseudoBox->setChecked(v.pseudo);

    MinDoubleSpin->setValue(v.minDouble);
    MaxDoubleSpin->setValue(v.maxDouble);
    // The box starts at 1, so a stored 0 is shown as 1. The logic keeps its 0 until the user
    // changes the field, because nothing is written back during the refill.
    MaxPerDaySpin->setValue(std::max(1, v.maxPerDay));
    BlockSizeSpin->setValue(v.blockSize);
    // The block size can be edited only while the unit is planned in blocks only.
    BlockSizeSpin->setEnabled(v.onlyBlocks);
    ProtectBox->setChecked(v.protectDouble);
    // Blocks need at least two hours: with 1 hour these boxes and the two further below are
    // disabled, with 2 they can be used.
    for (QCheckBox* b : {OneBlockBox, OneBlockBox2}) {
        b->setChecked(v.allInOneBlock);
        b->setEnabled(v.hours > 1);
    }
    OnlyBlocksBox->setChecked(v.onlyBlocks);
    OnlyBlocksBox->setEnabled(v.hours > 1);
    SeparatedBox->setChecked(v.separatedAllowed);
    SeparatedBox->setEnabled(v.hours > 1);
    NoBreaksBox->setChecked(v.notAcrossBreaks);

    FixedRoomBox->setChecked(v.fixedRoom);
    FixedRoomLabel->setText(indexCardQ(v.fixedRoomName));
    RoomGroupBox->setChecked(v.roomGroup != 0);
    RoomGroupLabel->setText(indexCardQ(v.roomGroupText));
    RoomGroupProtectBox->setChecked(v.roomGroupProtected);
    // The list is built anew each time and begins with the entry for no group, so that the row
    // equals the group number and setCurrentRow() can take it directly.
    RoomGroupList->clear();
    RoomGroupList->addItem(QStringLiteral("kein Fachraum"));
    for (const std::string& name : m_logic.roomGroupNames())
        RoomGroupList->addItem(indexCardQ(name));
    RoomGroupList->setCurrentRow(v.roomGroup);
    NoRoomBox->setChecked(v.noRoom);
    // NoRoomBox is left out of this list on purpose, as it must stay usable to lift the lock
    // again.
    for (QWidget* w : std::initializer_list<QWidget*>{FixedRoomBox, FixedRoomLabel, RoomGroupBox, RoomGroupLabel,
                                                      RoomGroupProtectBox, RoomGroupList})
        w->setEnabled(!v.noRoom);

    const TimeSettingView& t = v.time;
    MorningBox->setChecked(t.morning);
    LunchBox->setChecked(t.lunchBreak);
    AfternoonBox->setChecked(t.afternoon);
    SameDayBox->setChecked(t.sameDay);
    // A tick that is already set keeps the box enabled even where it is no longer allowed, so that
    // the user can remove it.
    SameDayBox->setEnabled(m_logic.isSubject() || v.sameDayAllowed || t.sameDay);
    NoTimeBox->setChecked(t.none);
    // An auto-exclusive group does not let its checked button be unchecked by setChecked(false).
    // Switched off for the moment, all five can be cleared, which is needed when the unit has none
    // of these settings.
    for (QRadioButton* r : {EdgeRadio, EdgeNoonRadio, DaysRadio, PeriodsRadio, FilterRadio})
        r->setAutoExclusive(false);
    EdgeRadio->setChecked(t.exclusive == kZeitRandstunde);
    EdgeNoonRadio->setChecked(t.exclusive == kZeitRandstundeMittags);
    DaysRadio->setChecked(t.exclusive == kZeitTage);
    PeriodsRadio->setChecked(t.exclusive == kZeitStunden);
    FilterRadio->setChecked(t.exclusive == kZeitFilter);
    for (QRadioButton* r : {EdgeRadio, EdgeNoonRadio, DaysRadio, PeriodsRadio, FilterRadio})
        r->setAutoExclusive(true);
    DetailLabel->setText(indexCardQ(t.detail));
    TimeTextLabel->setText(indexCardQ(t.text));

    PrintClassEdit->setText(indexCardQ(v.printClass));
    PrintTeacherEdit->setText(indexCardQ(v.printTeacher));
    PrintSubjectEdit->setText(indexCardQ(v.printSubject));
    PoolBox->setChecked(v.poolIgnored);
    RatingBox->setChecked(v.ratingIgnored);
    WeeksEdit->setText(indexCardQ(v.weeks));
    AsvKindEdit->setText(indexCardQ(v.asvKind));
    AsvAreaEdit->setText(indexCardQ(v.asvArea));
    FollowingSpin->setValue(v.followingDays);
    // From here on the fields act for the user again. An early return added above would leave the
    // flag set and make change() ignore all input.
    m_filling = false;
}

// The parameter decides what a cancelled selection means. After ticking the box (true) the room is
// set to 0, so the tick disappears; after a double click on the label (false) the present room
// stays.
void TVParameter::chooseFixedRoom(bool ask)
{
    tdaten2* copy = m_logic.copy();
    if (!copy)
        return;
    std::uint16_t room = 0;
    if (SelectOneEntity(*copy, EntityKind::Rooms, room) && room != 0)
        m_logic.setFixedRoom(room);
    else if (ask)
        m_logic.setFixedRoom(0);
}

void TVParameter::chooseDays()
{
    tdaten2* copy = m_logic.copy();
    TAuswahlMenge days;
    // Without a copy, or after a cancelled selection, the setting is left untouched.
    if (!copy || !SelectEntitySetOwned(this, *copy, days, EntityKind::Days))
        return;
    // Day d becomes bit d - 1, so days 1 and 3 give 1 + 4 = 5. Sixteen days fill the 16-bit value
    // exactly.
    std::uint16_t bits = 0;
    for (std::size_t d = 1; d <= 16; ++d)
        if (IsSetMember(d, days))
            bits = static_cast<std::uint16_t>(bits | (1u << (d - 1)));
    m_logic.setTimeSetting(ChooseCertainDays(m_logic.timeSetting(), bits));
}

void TVParameter::choosePeriods()
{
    tdaten2* copy = m_logic.copy();
    TAuswahlMenge periods;
    if (!copy || !SelectEntitySetOwned(this, *copy, periods, EntityKind::Periods))
        return;
    // Built like the days: periods 2 and 5 give 2 + 16 = 18. A selected period above 16 has no bit
    // and is not carried over.
    std::uint16_t bits = 0;
    for (std::size_t p = 1; p <= 16; ++p)
        if (IsSetMember(p, periods))
            bits = static_cast<std::uint16_t>(bits | (1u << (p - 1)));
    // ChooseCertainPeriods() can fill in a message; it is shown after the setting has been stored
    // and does not stop it.
    std::string message;
    m_logic.setTimeSetting(ChooseCertainPeriods(*copy, bits, message));
    showMessage(message);
}

void TVParameter::chooseFilter()
{
    tdaten2* copy = m_logic.copy();
    if (!copy)
        return;
    // The filter selection below takes a unit number, but for a subject shown() is a subject
    // number, so the function ends here with a message.
    if (m_logic.isSubject()) {
        showMessage("Diese Funktion ist f\xFCr F\xE4" "cher noch nicht implementiert");
        return;
    }
    std::size_t filter = 0;
    // Filter number 0 counts as no choice, just like a cancelled dialog, and keeps the setting as
    // it was.
    if (ChooseTimeFilterForUnit(this, *copy, m_logic.shown(), filter) && filter > 0)
        m_logic.setTimeSetting(ChooseTimeFilter(m_logic.timeSetting(), static_cast<std::uint16_t>(filter)));
}

bool TVParameter::eventFilter(QObject* watched, QEvent* event)
{
    // The double click counts only while the box is ticked; otherwise the event goes on to the
    // base class. Returning true ends its handling here.
    if (watched == FixedRoomLabel && event->type() == QEvent::MouseButtonDblClick && FixedRoomBox->isChecked()) {
        change([&] { chooseFixedRoom(false); });
        return true;
    }
    return FormWindow::eventFilter(watched, event);
}

// The three bottom buttons have autoDefault off, so Enter does not press them even when they have
// the focus; the key comes here and moves on instead.
void TVParameter::keyPressEvent(QKeyEvent* event)
{
    // Enter moves on to the next field; only the buttons close the card.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    FormWindow::keyPressEvent(event);
}

// accept() and reject() both end in done(), so the layout is saved after Cancel too. m_saved keeps
// a second call from writing again, and the sizes are taken before the base class closes the
// window.
void TVParameter::done(int result)
{
    if (!m_saved) {
        m_saved = true;
        if (programState().MainIniFile) {
            SaveFormPlacement(*programState().MainIniFile, *this, kSection);
            programState().MainIniFile->WriteInteger(kSection, "KaK_links", Pages->width());
            programState().MainIniFile->WriteInteger(kSection, "KaK_Liste", CouplingList->height());
        }
    }
    FormWindow::done(result);
}

// The card lives on this stack frame, and the request holds only a pointer and a reference to it,
// so modal() has to finish before the return. The answer comes from the card itself: true only if
// it ended as accepted.
bool ShowLessonUnitCard(QWidget* owner, tdaten2& plan, std::size_t number, int mode, bool subject)
{
    TVParameter card(owner, plan, number, mode, subject);
    platform::ModalRequest request;
    request.name = kIndexCardName;
    request.window = &card;
    request.run = [&card] { return card.exec(); };
    platform::dialogs().modal(request);
    return card.result() == QDialog::Accepted;
}

} // namespace korva

namespace korva {

// Gives other windows access to these dialogs through function hooks, so they need not include
// them. The active window is asked for inside each hook, at the moment of the call, and so becomes
// the owner of the dialog opened then.
void InstallLessonUnitWindows()
{
    UnitDialogHooks hooks;
    hooks.openUnitCard = [](tdaten2& plan, std::size_t unit, int mode) {
        return ShowLessonUnitCard(QApplication::activeWindow(), plan, unit, mode, false);
    };
    // Mode 2 with the subject flag set: the card shows the time page alone, and the number is read
    // as a subject.
    hooks.openSubjectTimeSetting = [](tdaten2& plan, std::size_t subject) {
        return ShowLessonUnitCard(QApplication::activeWindow(), plan, subject, 2, true);
    };
    hooks.splitUnits = [](tdaten2& plan) { return ShowSplitUnitsDialog(QApplication::activeWindow(), plan); };
    hooks.bulkChanges = [](tdaten2& plan) { return ShowBulkUnitChanges(QApplication::activeWindow(), plan); };
    hooks.combineUnits = [](tdaten2& plan, std::size_t klasse, std::size_t teacher) {
        return ShowCombineTeacherUnits(QApplication::activeWindow(), plan, klasse, teacher);
    };
    hooks.couplingAssistant = [](tdaten2& plan, int mode, std::size_t unit) {
        // A take-over through the menu also ends with 7, so every opened assistant refreshes.
        return ShowCouplingAssistant(QApplication::activeWindow(), plan, mode, unit) != 0;
    };
    hooks.reducePupilTotals = [](tdaten2& plan) { return ShowPupilReduction(QApplication::activeWindow(), plan); };
    hooks.loadWishesIfNeeded = [](const tdaten2& plan) { return LoadTeacherWishFileIfNeeded(plan); };
    hooks.loadWishFile = [](const tdaten2& plan, const char* file) {
        // An empty name stands for the wish file from the program settings. The pointer is
        // dereferenced at once, so callers must pass a string and not null.
        return LoadTeacherWishFile(plan, *file ? std::string(file) : programState().Settings.Wunschdatei, true, false);
    };
    hooks.wishCount = [] { return WunschZahl(); };
    hooks.clearWishes = [] { ClearWishList(); };
    hooks.checkWishes = [](bool on) {
        // The unit sheet's teacher replacements ask the wishes through these checks.
        InstallTeacherWishChecks();
        // Switches only the base data check on or off; the checks are installed first on each
        // call, also when the switch is off.
        SetWishCheckEnabled(kWishCheckBaseData, on);
    };
    hooks.teacherExchange = [](tdaten2& plan, std::size_t start, int mode) {
        ShowTeacherExchange(QApplication::activeWindow(), plan, start, mode);
    };
    hooks.teachingAnalysis = [](tdaten2& plan, int page) { ShowTeachingAnalysis(QApplication::activeWindow(), plan, page); };
    hooks.obligationForm = [](tdaten2& plan, std::size_t teacher) {
        ShowObligationForm(QApplication::activeWindow(), plan, teacher);
    };
    hooks.teacherRemarks = [](tdaten2& plan, std::size_t teacher) {
        ShowTeacherRemarks(QApplication::activeWindow(), plan, teacher);
    };
    SetUnitDialogHooks(hooks);
    // The view windows pass their own owner instead of the active window. They too get mode 2, for
    // units as well as for subjects.
    viewServices().timeSetting = [](QWidget* owner, tdaten2& plan, std::size_t number, bool subject) {
        return ShowLessonUnitCard(owner, plan, number, 2, subject);
    };
}

} // namespace korva
