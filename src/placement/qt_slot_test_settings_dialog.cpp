/*
 * Builds and runs the dialog that edits a word of slot tests and, in modes 2 and 3, pool settings.
 * `ShowPlacementTestSettings` creates the form on the stack and runs it modally;
 * `EditTestsOrPoolOptions` picks the words and the mode from the program state. The table
 * `kTestBoxes` drives the test page: the same rows create the boxes, tick them from the word and
 * gather the bits again. The two words go back to the caller in `okBtnClick`, while several pool
 * page controls write their settings at once, so the constructor fills the controls before it
 * connects them.
 */
#include "placement/qt_slot_test_settings_dialog.h"

#include "placement/pool_settings.h"
#include "placement/qt_window_hooks.h"

#include "plandata/plain_message.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

namespace korva {

namespace {

// The limit takes whole numbers from -6 to 0; other input is refused with the message the
// other number fields give, instead of being swallowed without a word.
class RatingLimitSpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;
    // With the range -6 to 0 the base class calls "5" or "-7" Invalid, because further typing
    // cannot bring them into range. A lone "-" or an empty field is Intermediate and passes
    // without a message.
    QValidator::State validate(QString& text, int& pos) const override
    {
        const QValidator::State state = QSpinBox::validate(text, pos);
        if (state == QValidator::Invalid && !m_telling) {
            // One entry can be validated several times in a row. The flag lets the first refusal
            // queue a message and keeps the later ones quiet; it is mutable because `validate` is
            // const.
            m_telling = true;
            // The delay of 0 lets the running validation return to the event loop before a message
            // opens. With `this` as context, Qt drops the pending call if the spin box is
            // destroyed first.
            QTimer::singleShot(0, this, [this] {
                ShowPlainMessage("Ung\xFCltige Eingabe!\rDie Grenze f\xFCr die Einheitenbewertung ist eine ganze Zahl von " +
                                 std::to_string(minimum()) + " bis " + std::to_string(maximum()) + ".");
                // Cleared after the message call returns, so refusals that arrive during the call
                // do not queue a second message.
                m_telling = false;
            });
        }
        return state;
    }

private:
    mutable bool m_telling = false;
};

} // namespace


namespace {

// Captions in this file are Windows-1252 bytes. Handed straight to QString they would be read as
// UTF-8 and the umlauts would be lost.
QString settingsQ(const char* cp1252) { return platform::toQString(cp1252); }

// Says which of the four group boxes on the test page takes a row's check box; `buildTestPage`
// does the mapping.
enum class TestGroup { Availability, Rules, Multiple, Conditions };

// The boxes of the test page. Boxes without a bit are not part of the test word.
struct TestBoxRow {
    // A pointer to member lets the constant table name a box before a form exists.
    // `this->*row.box` stays null until `buildTestPage` has stored the created box there.
    QCheckBox* TsetzparaForm::*box;
    const char* name;
    const char* caption;
    // A row with 0 here is skipped when the word is loaded, when it is gathered and by
    // `tickAllTests`; its box needs handling of its own.
    std::uint32_t bit;
    TestGroup group;
    bool lockedWithPool; // disabled outside placing by hand
    // Hides the box but leaves its bit in use: it is ticked from the word and gathered again, so a
    // test the user cannot see keeps its value through the dialog.
    bool hidden;
};

// Rows appear within their group in table order. Some literals are split after an escape because a
// hex escape swallows the hex digits that follow: "\xFCberschreiten" would take the "be" into the
// character code. Keep the split when a caption changes.
constexpr TestBoxRow kTestBoxes[] = {
    {&TsetzparaForm::kVerfuegbarCB, "kVerfuegbarCB", "Klassen  -  Verf\xFC" "gbarkeit", 0x1, TestGroup::Availability, true, false},
    {&TsetzparaForm::LVerfuegbarCB, "LVerfuegbarCB", "Lehrer  -  Verf\xFC" "gbarkeit ", 0x2, TestGroup::Availability, true, false},
    {&TsetzparaForm::GesamtCB, "GesamtCB", "Gesamtstundenzahl nicht \xFC" "berschreiten", 0x4000, TestGroup::Availability, true, false},
    {&TsetzparaForm::ProTagCB, "ProTagCB", "Anzahl der Stunden pro Tag", 0x10, TestGroup::Availability, true, false},
    {&TsetzparaForm::excludeCB, "excludeCB", "Sich ausschlie\xDF" "ende F\xE4" "cher beachten", 0x2000, TestGroup::Rules, false, false},
    {&TsetzparaForm::RichtigeZeitCB, "RichtigeZeitCB", "Richtige Zeit", 0x8, TestGroup::Rules, false, false},
    {&TsetzparaForm::RaumtestCB, "RaumtestCB", "Raumtests", 0x4, TestGroup::Rules, true, false},
    {&TsetzparaForm::FreiertagCB, "FreiertagCB", "Freie Tage der Lehrer \xFC" "berpr\xFC" "fen", 0x10000, TestGroup::Rules, false, false},
    {&TsetzparaForm::folgetageCb, "folgetageCb", "Aufeinanderfolgende Tage testen und verbieten", 0x800000, TestGroup::Rules, false, false},
    {&TsetzparaForm::LFixraumCB, "LFixraumCB", "Fester Lehrerraum ", 0, TestGroup::Rules, false, false},
    {&TsetzparaForm::DoppelStundenCB, "DoppelStundenCB", "Doppelstundeneinheiten testen", 0x20, TestGroup::Multiple, false, true},
    {&TsetzparaForm::getrenntCB, "getrenntCB", "getrennte Doppelstunden testen", 0x100, TestGroup::Multiple, false, false},
    {&TsetzparaForm::Doppel56CB, "Doppel56CB", "Doppelstunde 5. + 6. Stunde unterbinden", 0x800, TestGroup::Multiple, false, false},
    {&TsetzparaForm::ZuvieleDopCB, "ZuvieleDopCB", "Zu viele Doppelstunden", 0x1000, TestGroup::Multiple, false, false},
    {&TsetzparaForm::ZuwenigDopCB, "ZuwenigDopCB", "Zu wenig Doppelstunden", 0x20000, TestGroup::Multiple, false, false},
    {&TsetzparaForm::PausenCB, "PausenCB", "Test auf Pausen zw. Doppelstunden", 0x400, TestGroup::Multiple, false, false},
    {&TsetzparaForm::BlockCB, "BlockCB", "Blockeigenschaften testen", 0x200, TestGroup::Multiple, false, true},
    {&TsetzparaForm::vbedingcb, "vbedingcb", "Bedingungen zwischen Einheiten beachten", 0x200000, TestGroup::Conditions, false, false},
    {&TsetzparaForm::schuelkollcb, "schuelkollcb", "Sch\xFC" "lerkollisionen testen", 0, TestGroup::Conditions, false, false},
};

// What `ZweiTage` holds for each button of `RadioGroup1`, by button id. `showFolgetage` goes back
// from value to id by dividing by 5, so a change here has to fit that division.
constexpr std::uint8_t kFolgetageValues[] = {0, 5, 10};
constexpr int kFolgetageForbidden = 2;

// The group must already have a layout, as `makeGroup` gives it; the new box is appended below
// what is there. The group owns the box as its Qt parent.
QCheckBox* addBox(QGroupBox* group, const char* name, const char* caption)
{
    auto* box = new QCheckBox(settingsQ(caption), group);
    box->setObjectName(QString::fromLatin1(name));
    group->layout()->addWidget(box);
    return box;
}

QGroupBox* makeGroup(QWidget* parent, const char* name, const char* caption)
{
    auto* group = new QGroupBox(settingsQ(caption), parent);
    group->setObjectName(QString::fromLatin1(name));
    // Constructed with the group as parent, the layout installs itself there, which is what later
    // `group->layout()` calls rely on.
    new QVBoxLayout(group);
    return group;
}

// A radio group: a titled box of exclusive buttons numbered 0.. in their order.
QGroupBox* makeRadioGroup(QWidget* parent, const char* name, const char* caption,
                          std::initializer_list<const char*> items, QButtonGroup*& buttons)
{
    QGroupBox* group = makeGroup(parent, name, caption);
    buttons = new QButtonGroup(group);
    int id = 0;
    for (const char* item : items) {
        auto* button = new QRadioButton(settingsQ(item), group);
        button->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(id));
        // The ids are given explicitly because Qt would otherwise hand out negative ones, and the
        // click handlers use the id as an index.
        buttons->addButton(button, id++);
        group->layout()->addWidget(button);
    }
    return group;
}

// An id without a button changes nothing. A stored stage of 0, for instance, arrives here as -1
// and leaves the group without a new tick.
void checkItem(QButtonGroup* buttons, int id)
{
    if (QAbstractButton* button = buttons->button(id))
        button->setChecked(true);
}

} // namespace

// `options` and `tests` are kept as references, so the caller's variables must outlive the form.
// They are read here to fill the boxes and written again in `okBtnClick` alone.
TsetzparaForm::TsetzparaForm(QWidget* owner, int mode, std::uint16_t& options, std::uint32_t& tests)
    : QDialog(owner), m_mode(mode), m_options(options), m_tests(tests)
{
    setObjectName(QStringLiteral("TsetzparaForm"));
    setWindowTitle(settingsQ("Testkriterien einstellen"));

    // The tab widget has to exist first, since both build functions parent their page to it and
    // add the tab themselves.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    buildTestPage();
    buildPoolPage();

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    OKBtn = new QPushButton(settingsQ("\xDC" "bernehmen"), Panel1);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(settingsQ("Abbrechen"), Panel1);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    HelpBtn = new QPushButton(settingsQ("Hilfe"), Panel1);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->setEnabled(static_cast<bool>(placementWindowHooks().showManual));
    connect(HelpBtn, &QPushButton::clicked, this, [] {
        if (placementWindowHooks().showManual)
            placementWindowHooks().showManual(kSlotTestSettingsManualPage);
    });
    auto* buttons = new QHBoxLayout(Panel1);
    buttons->setContentsMargins(8, 6, 8, 6);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(Panel1);

    connect(OKBtn, &QPushButton::clicked, this, &TsetzparaForm::okBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(AlleBtn, &QPushButton::clicked, this, [this] { tickAllTests(true); });
    connect(KeineBtn, &QPushButton::clicked, this, [this] { tickAllTests(false); });

    // In mode 1 the pool page is out of reach. In mode 3 it shows without the unit choice of
    // `GroupBox1`, whose hidden boxes still carry the two option bits back to the caller.
    const int poolPage = PageControl1->indexOf(AutoParaPage);
    PageControl1->setTabEnabled(poolPage, m_mode > 1);
    PageControl1->setTabVisible(poolPage, m_mode > 1);
    GroupBox1->setVisible(m_mode == 2);

    showFolgetage();

    // Runs before the signals are connected. Outside mode 1 the locked rows are disabled, not
    // cleared, so their bits are still gathered as they came in.
    for (const TestBoxRow& row : kTestBoxes) {
        if (row.bit != 0)
            (this->*row.box)->setChecked((m_tests & row.bit) != 0);
        if (m_mode != 1 && row.lockedWithPool)
            (this->*row.box)->setEnabled(false);
    }
    LFixraumCB->setEnabled(false);
    schuelkollcb->setChecked(programState().Settings.Schuelerkoll);
    stammraumCB->setChecked(programState().Settings.auchklzpruefen);
    mittagcb->setChecked(programState().Settings.Mittagstest);
    VBewertcb->setChecked(programState().Settings.mitvbew);
    LBewertCB->setChecked(programState().Settings.mitlbew);
    Ue_EinflussCB->setChecked((m_options & kPoolOptionDependentUnits) != 0);
    Kl_einflussCB->setChecked((m_options & kPoolOptionDependentClasses) != 0);
    // The box shows the limit in force, so that leaving it alone keeps it.
    vbewspin->setValue(placementServices().PoolBewertungsgrenze);
    // `setChecked` also works on disabled boxes, so in modes 2 and 3 this button would clear the
    // locked tests.
    KeineBtn->setEnabled(m_mode == 1);

    // The pool page's controls take effect at once, also when the dialog is cancelled.
    connect(RadioGroup1Items, &QButtonGroup::idClicked, this, &TsetzparaForm::RadioGroup1Click);
    // `idClicked` reports clicks by the user and not `setChecked`, so `showFolgetage` can tick
    // buttons from within a click handler without calling it again.
    connect(RadioGroup2Items, &QButtonGroup::idClicked, this, &TsetzparaForm::RadioGroup2Click);
    connect(VBewertcb, &QCheckBox::toggled, this, [](bool on) { programState().Settings.mitvbew = on; });
    connect(LBewertCB, &QCheckBox::toggled, this, [](bool on) { programState().Settings.mitlbew = on; });
    connect(mittagcb, &QCheckBox::toggled, this, [](bool on) { programState().Settings.Mittagstest = on; });
    connect(vbewspin, &QSpinBox::valueChanged, this, [](int value) { placementServices().PoolBewertungsgrenze = value; });

    PageControl1->setCurrentWidget(m_mode == 2 ? AutoParaPage : SetzTestsPage);
    if (m_mode == 2 && stammraumCB->isChecked())
        ShowPlainMessage("Bei der Poolverplanung sollte die Verplanung der Klassenzimmer\rdeaktiviert werden!");
}

// Two columns of groups under the two selection buttons: availability and rules on the
// left, double periods and conditions on the right.
void TsetzparaForm::buildTestPage()
{
    SetzTestsPage = new QWidget(PageControl1);
    SetzTestsPage->setObjectName(QStringLiteral("SetzTests"));
    PageControl1->addTab(SetzTestsPage, settingsQ("Welche Verplanungstests werden durchgef\xFC" "hrt?"));

    TestsLabel = new QLabel(settingsQ("Relevante Tests f\xFC" "r die Anzeige der Verplanungsm\xF6glichkeiten"), SetzTestsPage);
    TestsLabel->setObjectName(QStringLiteral("TestsLabel"));
    AlleBtn = new QPushButton(settingsQ("Alle Tests ausw\xE4hlen"), SetzTestsPage);
    AlleBtn->setObjectName(QStringLiteral("AlleBtn"));
    KeineBtn = new QPushButton(settingsQ("Keine Tests ausw\xE4hlen"), SetzTestsPage);
    KeineBtn->setObjectName(QStringLiteral("KeineBtn"));

    GroupBox3 = makeGroup(SetzTestsPage, "GroupBox3", "");
    GroupBox4 = makeGroup(SetzTestsPage, "GroupBox4", "");
    GroupBox5 = makeGroup(SetzTestsPage, "GroupBox5", "Mehrfachverplanung");
    GroupBox8 = makeGroup(SetzTestsPage, "GroupBox8", "");
    // The four groups must exist before this loop, which creates the boxes and stores each in the
    // member its row names. The constructor relies on those members being set.
    for (const TestBoxRow& row : kTestBoxes) {
        QGroupBox* group = row.group == TestGroup::Availability ? GroupBox3
                           : row.group == TestGroup::Rules      ? GroupBox4
                           : row.group == TestGroup::Multiple   ? GroupBox5
                                                                : GroupBox8;
        QCheckBox* box = addBox(group, row.name, row.caption);
        box->setHidden(row.hidden);
        this->*row.box = box;
    }
    static_cast<QVBoxLayout*>(GroupBox5->layout())->addStretch(1);

    auto* selection = new QHBoxLayout;
    selection->addWidget(AlleBtn, 2);
    selection->addWidget(KeineBtn, 2);
    selection->addStretch(1);

    // The left column stacks two groups, `GroupBox5` spans both of their rows on the right, and
    // `GroupBox8` lies across the full width below.
    auto* groups = new QGridLayout;
    groups->addWidget(GroupBox3, 0, 0);
    groups->addWidget(GroupBox4, 1, 0);
    groups->addWidget(GroupBox5, 0, 1, 2, 1);
    groups->addWidget(GroupBox8, 2, 0, 1, 2);
    groups->setColumnStretch(0, 1);
    groups->setColumnStretch(1, 1);

    auto* page = new QVBoxLayout(SetzTestsPage);
    page->addWidget(TestsLabel);
    page->addLayout(selection);
    page->addLayout(groups, 1);
}

// The unit choice and the radio groups take three fifths of the width, the ratings the rest;
// the class-room check and the lunch break run across the page.
void TsetzparaForm::buildPoolPage()
{
    AutoParaPage = new QWidget(PageControl1);
    AutoParaPage->setObjectName(QStringLiteral("AutoPara"));
    PageControl1->addTab(AutoParaPage, settingsQ("Einstellungen f\xFC" "r die Pool-Verplanung"));

    GroupBox1 = makeGroup(AutoParaPage, "GroupBox1", "Auszuw\xE4hlende Einheiten");
    Ue_EinflussCB = addBox(GroupBox1, "Ue_EinflussCB", "Auch abh\xE4ngige Unterrichtseinheiten anlegen und testen");
    Kl_einflussCB = addBox(GroupBox1, "Kl_einflussCB", "Abh\xE4ngige Klassen komplett anlegen und testen");

    GroupBox2 = makeGroup(AutoParaPage, "GroupBox2", "");
    stammraumCB = addBox(GroupBox2, "stammraumCB", "Beim Verplanen auch Klassenr\xE4ume \xFC" "berpr\xFC" "fen");
    StammraumLabel = new QLabel(settingsQ("( Bei Poolverplanungen m\xF6glichst deaktivieren !)"), GroupBox2);
    StammraumLabel->setObjectName(QStringLiteral("StammraumLabel"));
    GroupBox2->layout()->addWidget(StammraumLabel);

    RadioGroup1 = makeRadioGroup(AutoParaPage, "RadioGroup1", "Aufeinanderfolgende Tage",
                                 {"weniger wichtig", "wichtig", "verbieten"}, RadioGroup1Items);
    RadioGroup2 = makeRadioGroup(AutoParaPage, "RadioGroup2", "verbieten ab Fachbewertungsstufe", {"1", "2", "3"},
                                 RadioGroup2Items);

    GroupBox6 = makeGroup(AutoParaPage, "GroupBox6", "Bewertungen der Vorschl\xE4ge");
    VBewertcb = addBox(GroupBox6, "VBewertcb", "Stundenverteilung  bewerten");
    LBewertCB = addBox(GroupBox6, "LBewertCB", "Lehrerpl\xE4ne bewerten");
    GrenzeLabel = new QLabel(settingsQ("Grenze f\xFC" "r Einheitenbewertung:"), GroupBox6);
    GrenzeLabel->setObjectName(QStringLiteral("GrenzeLabel"));
    GroupBox6->layout()->addWidget(GrenzeLabel);
    vbewspin = new RatingLimitSpinBox(GroupBox6);
    vbewspin->setObjectName(QStringLiteral("vbewspin"));
    // Must come before the constructor's `setValue`: with a spin box's default range of 0 to 99, a
    // limit of -3 would be clamped to 0.
    vbewspin->setRange(-6, 0);
    GroupBox6->layout()->addWidget(vbewspin);
    static_cast<QVBoxLayout*>(GroupBox6->layout())->addStretch(1);

    GroupBox9 = makeGroup(AutoParaPage, "GroupBox9", "Mittagspause");
    mittagcb = addBox(GroupBox9, "mittagcb",
                      "\xDC" "berpr\xFC" "fung der Mittagspause in der automatischen Poolverplanung aktivieren");

    auto* left = new QVBoxLayout;
    left->addWidget(GroupBox1);
    left->addWidget(RadioGroup1);
    left->addWidget(RadioGroup2);
    left->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 3);
    columns->addWidget(GroupBox6, 2);

    auto* page = new QVBoxLayout(AutoParaPage);
    page->addLayout(columns, 1);
    page->addWidget(GroupBox9);
    page->addWidget(GroupBox2);
}

// Starts from zero, so the result holds just the bits that have a row in the table. Hidden and
// disabled boxes count like the others.
std::uint32_t TsetzparaForm::testsFromBoxes() const
{
    std::uint32_t tests = 0;
    for (const TestBoxRow& row : kTestBoxes)
        if (row.bit != 0 && (this->*row.box)->isChecked())
            tests |= row.bit;
    return tests;
}

std::uint16_t TsetzparaForm::optionsFromBoxes() const
{
    std::uint16_t options = 0;
    if (Ue_EinflussCB->isChecked())
        options |= kPoolOptionDependentUnits;
    if (Kl_einflussCB->isChecked())
        options |= kPoolOptionDependentClasses;
    return options;
}

// The words and the settings that wait for OK are written here, then the dialog closes as
// accepted. On Cancel the caller's words stay as they were, but settings the pool page wrote at
// once are not taken back.
void TsetzparaForm::okBtnClick()
{
    const std::uint32_t tests = testsFromBoxes();
    const std::uint16_t options = optionsFromBoxes();
    programState().Settings.auchklzpruefen = stammraumCB->isChecked();
    programState().Settings.Schuelerkoll = schuelkollcb->isChecked();
    // `checkedId` is -1 when no button is ticked, which gives 0 and is raised to stage 1. The
    // buttons 0 to 2 give the stages 1 to 3.
    programState().Settings.ZweiTagestufe = static_cast<std::uint8_t>(std::max(1, RadioGroup2Items->checkedId() + 1));
    m_tests = tests;
    m_options = options;
    accept();
}

void TsetzparaForm::tickAllTests(bool ticked)
{
    for (const TestBoxRow& row : kTestBoxes)
        if (row.bit != 0)
            (this->*row.box)->setChecked(ticked);
}

// Sets both radio groups from the settings. `ZweiTage` 0, 5 and 10 give the buttons 0, 1 and 2; an
// in-between 7 gives 1, and larger values stop at 2. The stage group is visible just for button 2,
// since it refines the forbidding.
void TsetzparaForm::showFolgetage()
{
    const int item = std::min(static_cast<int>(programState().Settings.ZweiTage) / 5, kFolgetageForbidden);
    checkItem(RadioGroup1Items, item);
    checkItem(RadioGroup2Items, programState().Settings.ZweiTagestufe - 1);
    RadioGroup2->setVisible(item == kFolgetageForbidden);
}

// Stores the value first, because `showFolgetage` reads it back from the settings to decide
// whether the stage group appears.
void TsetzparaForm::RadioGroup1Click(int item)
{
    if (item < 0 || item > kFolgetageForbidden)
        return;
    programState().Settings.ZweiTage = kFolgetageValues[item];
    showFolgetage();
}

void TsetzparaForm::RadioGroup2Click(int item)
{
    programState().Settings.ZweiTagestufe = static_cast<std::uint8_t>(std::max(1, item + 1));
}

bool ShowPlacementTestSettings(QWidget* owner, std::uint32_t& tests, std::uint16_t& options, int mode)
{
    // The constructor takes the options before the tests, the reverse of this function. The form
    // lives on the stack and the lambda refers to it, so the lambda must not be kept beyond the
    // `modal` call.
    TsetzparaForm form(owner, mode, options, tests);
    const int result = platform::dialogs().modal({kSetzparaFormName, &form, [&form] { return form.exec(); }});
    return result == QDialog::Accepted;
}

bool EditTestsOrPoolOptions(QWidget* owner)
{
    if (!programState().PoolAktiv) {
        // Without an open pool the dialog still needs an option word to write to. This local takes
        // it and is thrown away; just the test word matters here.
        std::uint16_t options = 0;
        return ShowPlacementTestSettings(owner, programState().SetzTests, options, 1);
    }
    return ShowPlacementTestSettings(owner, programState().PoolSetzTests, placementServices().PoolOptionen, 3);
}

} // namespace korva
