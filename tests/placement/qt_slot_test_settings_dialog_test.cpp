/*
 * Drives the form TsetzparaForm by clicking its widgets in code and checks where the result lands.
 * The form is built on two words it borrows from the caller, tests and options, and on the global
 * program and placement settings; it fills its boxes from them in the constructor and writes the
 * words back on OK. A mode of 1, 2 or 3 decides which page opens and which boxes are locked. The
 * last two cases go through the modal entry points, where a scripted answer receives the window,
 * clicks in it and returns its result. Since the settings are global, the fixture resets them
 * around each case.
 */
#include "placement/pool_settings.h"
#include "placement/qt_slot_test_settings_dialog.h"
#include "placement/qt_window_hooks.h"

#include "plandata/form_messages.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"

#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace korva;
using testing_support::ScriptedDialogs;

namespace {

// Every bit a box of the test page sets; the other bits of a word do not survive OK.
constexpr std::uint32_t kBitsWithBoxes = 0x00A37F3F;
const std::string kStammraumHint = "Klassenzimmer\rdeaktiviert werden!";

// A form reads the words below when it is constructed and writes them when OK is clicked, so a
// case sets them before the constructor and checks them after the click.
class SetzparaDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the line below overwrites it; TearDown puts this copy back for the tests
        // that follow.
        savedSettings = programState().Settings;
        programState().Settings = ProgramSettings{};
        ResetProgramState();
        ResetPlacementServices();
    }
    void TearDown() override
    {
        programState().Settings = savedSettings;
        ResetProgramState();
        ResetPlacementServices();
    }

    // Finds a box by object name so that a table row can name it as text. The callers use the
    // result at once, so each name in a table has to match an object name of the form.
    QCheckBox* box(TsetzparaForm& form, const char* name)
    {
        auto* found = form.findChild<QCheckBox*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static bool poolPageShown(const TsetzparaForm& form)
    {
        // Asks for the tab's own flag. The page widget would not do, because a page that is not
        // the current one counts as hidden even if its tab is there.
        return form.PageControl1->isTabVisible(form.PageControl1->indexOf(form.AutoParaPage));
    }

    ProgramSettings savedSettings;
    // The words lent to the form: OK replaces their contents, Cancel leaves them alone.
    std::uint32_t tests = 0;
    std::uint16_t options = 0;
};

// Collects the form messages broadcast while it lives.
struct MessageLog : platform::Form {
    // Keeps a copy of the message, so the log can still be read when the broadcast is over.
    void formMessage(platform::FormMessage& message) override { received.push_back(message); }
    std::vector<platform::FormMessage> received;
};

} // namespace

TEST_F(SetzparaDialogTest, EachTestBoxShowsAndSetsItsBit)
{
    // One row for each box with a bit. The first six bits add up to 0x3F, the next seven to 0x7F00
    // and the last four to 0xA30000, together kBitsWithBoxes; a new box needs a row here and its
    // bit in that constant.
    const struct {
        const char* name;
        std::uint32_t bit;
    } rows[] = {
        {"kVerfuegbarCB", 0x1},     {"LVerfuegbarCB", 0x2},     {"RaumtestCB", 0x4},       {"RichtigeZeitCB", 0x8},
        {"ProTagCB", 0x10},         {"DoppelStundenCB", 0x20},  {"getrenntCB", 0x100},     {"BlockCB", 0x200},
        {"PausenCB", 0x400},        {"Doppel56CB", 0x800},      {"ZuvieleDopCB", 0x1000},  {"excludeCB", 0x2000},
        {"GesamtCB", 0x4000},       {"FreiertagCB", 0x10000},   {"ZuwenigDopCB", 0x20000}, {"vbedingcb", 0x200000},
        {"folgetageCb", 0x800000},
    };
    for (const auto& row : rows) {
        tests = row.bit;
        TsetzparaForm form(nullptr, 1, options, tests);
        // Collects the names of the ticked boxes on the whole page instead of asking the one box,
        // so a bit that also ticks a second box fails the case.
        std::vector<std::string> ticked;
        for (QCheckBox* b : form.SetzTestsPage->findChildren<QCheckBox*>())
            if (b->isChecked())
                ticked.push_back(b->objectName().toStdString());
        EXPECT_EQ(ticked, std::vector<std::string>{row.name});

        // The step through 0 shows that testsFromBoxes reads the present state of the boxes and
        // not the word the form was built on.
        box(form, row.name)->setChecked(false);
        EXPECT_EQ(form.testsFromBoxes(), 0u) << row.name;
        box(form, row.name)->setChecked(true);
        form.OKBtn->click();
        EXPECT_EQ(tests, row.bit) << row.name;
    }
}

TEST_F(SetzparaDialogTest, OkKeepsOnlyTheBitsOfTheBoxes)
{
    // OK rebuilds the word from the boxes, which amounts to an AND with kBitsWithBoxes: 0x0F7BFFFE
    // & 0x00A37F3F is 0x00237F3E. In mode 3 the options shrink likewise, 0xFFFF to its two lowest
    // bits, while 0x2 stays 0x2.
    const struct {
        int mode;
        std::uint32_t tests;
        std::uint16_t options;
        std::uint32_t expectedTests;
        std::uint16_t expectedOptions;
    } cases[] = {
        {1, 0x0F7BFFFE, 0, 0x00237F3E, 0}, // the start tests of placing by hand lose 0x40000 and 0x4000000
        {1, 0xFFFFFFFF, 0, kBitsWithBoxes, 0},
        {1, 0x00000000, 0, 0, 0},
        {3, 0x00237F3F | 0x40000, 0xFFFF, 0x00237F3F, 0x3},
        {3, 0x00000000, 0x0002, 0, 0x2},
    };
    for (const auto& c : cases) {
        tests = c.tests;
        options = c.options;
        TsetzparaForm form(nullptr, c.mode, options, tests);
        form.OKBtn->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(tests, c.expectedTests) << std::hex << c.tests;
        EXPECT_EQ(options, c.expectedOptions) << std::hex << c.options;
    }
}

TEST_F(SetzparaDialogTest, AllAndNoneReachHiddenAndDisabledBoxes)
{
    for (int mode : {1, 2, 3}) {
        tests = 0;
        TsetzparaForm form(nullptr, mode, options, tests);
        EXPECT_TRUE(form.DoppelStundenCB->isHidden());
        EXPECT_TRUE(form.BlockCB->isHidden());
        // The button has to reach boxes the user cannot: two are hidden in each mode, and in modes
        // 2 and 3 the basic tests are disabled. The result is still the full set of bits.
        form.AlleBtn->click();
        EXPECT_EQ(form.testsFromBoxes(), kBitsWithBoxes) << "mode " << mode;
        EXPECT_FALSE(form.LFixraumCB->isChecked()) << "no test behind it";
        EXPECT_EQ(form.KeineBtn->isEnabled(), mode == 1);
        // Called directly because KeineBtn is enabled in mode 1 only, and click() on a disabled
        // button does nothing.
        form.tickAllTests(false);
        EXPECT_EQ(form.testsFromBoxes(), 0u) << "mode " << mode;
    }

    // Starts from a word with all 32 bits set, so the 0 at the end shows that bits without a box
    // are dropped too.
    tests = 0xFFFFFFFF;
    TsetzparaForm form(nullptr, 1, options, tests);
    form.KeineBtn->click();
    form.OKBtn->click();
    EXPECT_EQ(tests, 0u);
}

TEST_F(SetzparaDialogTest, EachModeShowsItsPageAndLocksTheBasicTestsWithAPool)
{
    // Mode 2 opens on the pool page and offers the unit choice there; mode 3 has the page but
    // opens elsewhere, without that choice. Both lock the basic tests, which mode 1 leaves free.
    const struct {
        int mode;
        bool poolPage;
        bool opensOnPoolPage;
        bool unitChoice;
        bool basicTestsEnabled;
    } cases[] = {
        {1, false, false, false, true},
        {2, true, true, true, false},
        {3, true, false, false, false},
    };
    for (const auto& c : cases) {
        TsetzparaForm form(nullptr, c.mode, options, tests);
        EXPECT_EQ(poolPageShown(form), c.poolPage) << "mode " << c.mode;
        EXPECT_EQ(form.PageControl1->currentWidget() == form.AutoParaPage, c.opensOnPoolPage) << "mode " << c.mode;
        // isVisibleTo asks whether the group would be seen if the page were, so it gives an answer
        // for a form that is not on screen and for a page that is not the current one.
        EXPECT_EQ(form.GroupBox1->isVisibleTo(form.AutoParaPage), c.unitChoice) << "mode " << c.mode;
        for (QCheckBox* b : {form.kVerfuegbarCB, form.LVerfuegbarCB, form.RaumtestCB, form.ProTagCB, form.GesamtCB})
            EXPECT_EQ(b->isEnabled(), c.basicTestsEnabled) << b->objectName().toStdString() << " mode " << c.mode;
        EXPECT_TRUE(form.RichtigeZeitCB->isEnabled());
        EXPECT_FALSE(form.LFixraumCB->isEnabled());
    }
}

TEST_F(SetzparaDialogTest, HelpOpensTheDialogsPage)
{
    std::vector<std::string> opened;
    // The hook is global and the lambda below refers to a local vector, so the former function
    // must be back in place before this case returns.
    const auto saved = placementWindowHooks().showManual;
    placementWindowHooks().showManual = [&](const std::string& page) { opened.push_back(page); };
    {
        TsetzparaForm form(nullptr, 3, options, tests);
        ASSERT_TRUE(form.HelpBtn->isEnabled());
        form.HelpBtn->click();
    }
    placementWindowHooks().showManual = saved;
    EXPECT_EQ(opened, std::vector<std::string>{"k_testdialog.html"});
}

TEST_F(SetzparaDialogTest, TheRatingLimitRefusesWhatIsNoNumberInItsRangeWithAMessage)
{
    testing_support::ScriptedDialogs dialogs;
    TsetzparaForm form(nullptr, 3, options, tests);
    // Types as a user would, one key press per character. The selection made first lets the text
    // replace the old value instead of adding to it, and the events are processed at the end so
    // that anything the form has queued runs before the answers are counted.
    const auto type = [&](const QString& text) {
        form.vbewspin->selectAll();
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(form.vbewspin, &press);
        }
        QApplication::processEvents();
    };
    struct Case {
        const char* input;
        bool refused;
    };
    // No number at all and a number above 0 are refused; -3 lies between -6 and 0 and must pass
    // without a message, so no answer is queued for it.
    for (const Case c : {Case{"abc", true}, Case{"99999", true}, Case{"-3", false}}) {
        SCOPED_TRACE(c.input);
        if (c.refused)
            dialogs.answer(platform::Button::Ok, "Ung\xFCltige Eingabe!\rDie Grenze f\xFCr die Einheitenbewertung ist eine "
                                                 "ganze Zahl von -6 bis 0.");
        type(QString::fromLatin1(c.input));
        // Checked in each round, so the message is tied to the input that caused it and cannot
        // come late, during the next one.
        EXPECT_EQ(dialogs.pending(), 0u);
    }
    EXPECT_EQ(form.vbewspin->value(), -3);
    // One refused word gives one message, not one per key.
    EXPECT_EQ(dialogs.messages().size(), 2u);
}

TEST_F(SetzparaDialogTest, TheClassRoomHintComesOnlyBeforeAPoolIsBuilt)
{
    // Of the four combinations only mode 2 with class rooms checked brings the hint; switching
    // either of the two off is enough to suppress it.
    const struct {
        int mode;
        bool classRooms;
        bool hint;
    } cases[] = {
        {1, true, false}, {2, true, true}, {2, false, false}, {3, true, false},
    };
    for (const auto& c : cases) {
        programState().Settings.auchklzpruefen = c.classRooms;
        ScriptedDialogs dialogs; // an unexpected hint fails the test
        // Queued before the form exists, because the hint already appears while the constructor
        // runs.
        if (c.hint)
            dialogs.answer(platform::Button::Ok, kStammraumHint);
        TsetzparaForm form(nullptr, c.mode, options, tests);
        EXPECT_EQ(dialogs.messages().size(), c.hint ? 1u : 0u) << "mode " << c.mode;
        EXPECT_EQ(form.stammraumCB->isChecked(), c.classRooms);
    }
}

// The form writes in two ways. The radio groups, the two rating boxes, the noon box and the limit
// store their value at the click, so Cancel comes too late for them. The words and the class room
// and pupil checks wait for OK.
TEST_F(SetzparaDialogTest, CancelKeepsTheWordsButNotThePoolPageSettings)
{
    tests = 0x00237F3F;
    options = 0x1;
    programState().Settings.ZweiTage = 5;
    TsetzparaForm form(nullptr, 2, options, tests);
    EXPECT_EQ(form.vbewspin->value(), -3);

    // Item 2 stores 10 in place of the 5 set above, and item 0 of the second group stores level 1;
    // both values are still there after Cancel.
    form.RadioGroup1Items->button(2)->click();
    form.RadioGroup2Items->button(0)->click();
    form.VBewertcb->click();
    form.LBewertCB->click();
    form.mittagcb->click();
    form.vbewspin->setValue(-5);
    form.stammraumCB->click();
    form.schuelkollcb->click();
    form.Ue_EinflussCB->click();
    form.Kl_einflussCB->click();
    form.tickAllTests(false);
    form.CancelBtn->click();

    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(tests, 0x00237F3Fu);
    EXPECT_EQ(options, 0x1u);
    EXPECT_EQ(programState().Settings.ZweiTage, 10);
    EXPECT_EQ(programState().Settings.ZweiTagestufe, 1);
    EXPECT_FALSE(programState().Settings.mitvbew);
    EXPECT_FALSE(programState().Settings.mitlbew);
    EXPECT_FALSE(programState().Settings.Mittagstest);
    EXPECT_EQ(placementServices().PoolBewertungsgrenze, -5);
    EXPECT_FALSE(programState().Settings.auchklzpruefen) << "taken on OK only";
    EXPECT_FALSE(programState().Settings.Schuelerkoll) << "taken on OK only";
}

TEST_F(SetzparaDialogTest, OkTakesTheClassRoomAndPupilChecks)
{
    // Both checks are off in fresh settings, so one click each followed by OK has to switch them
    // on.
    TsetzparaForm form(nullptr, 3, options, tests);
    form.stammraumCB->click();
    form.schuelkollcb->click();
    form.OKBtn->click();
    EXPECT_TRUE(programState().Settings.auchklzpruefen);
    EXPECT_TRUE(programState().Settings.Schuelerkoll);
}

TEST_F(SetzparaDialogTest, TheSubjectLevelIsOfferedOnlyWhenConsecutiveDaysAreForbidden)
{
    // Three items stand for a stored number: 0 shows item 0, 10 shows item 2, and both 5 and 9
    // show item 1. Only 10 brings up the level group.
    const struct {
        std::uint8_t folgetage;
        int shownItem;
        bool levelShown;
    } start[] = {{0, 0, false}, {5, 1, false}, {10, 2, true}, {9, 1, false}};
    for (const auto& c : start) {
        programState().Settings.ZweiTage = c.folgetage;
        TsetzparaForm form(nullptr, 2, options, tests);
        EXPECT_EQ(form.RadioGroup1Items->checkedId(), c.shownItem) << int(c.folgetage);
        EXPECT_EQ(form.RadioGroup2->isVisibleTo(form.AutoParaPage), c.levelShown) << int(c.folgetage);
        // Level n sits on item n - 1, so item 2 is level 3.
        EXPECT_EQ(form.RadioGroup2Items->checkedId(), 2) << "level 3 at start";
    }

    // The clicks run on one form, so the rows depend on their order: the level group appears, goes
    // away, stays away and has to come back with the last row.
    const struct {
        int item;
        std::uint8_t folgetage;
        bool levelShown;
    } clicks[] = {{2, 10, true}, {0, 0, false}, {1, 5, false}, {2, 10, true}};
    TsetzparaForm form(nullptr, 2, options, tests);
    for (const auto& c : clicks) {
        form.RadioGroup1Items->button(c.item)->click();
        EXPECT_EQ(programState().Settings.ZweiTage, c.folgetage) << c.item;
        EXPECT_EQ(form.RadioGroup2->isVisibleTo(form.AutoParaPage), c.levelShown) << c.item;
    }
    form.RadioGroup2Items->button(1)->click();
    EXPECT_EQ(programState().Settings.ZweiTagestufe, 2);
}

TEST_F(SetzparaDialogTest, AnUnknownSubjectLevelBecomesOneOnOk)
{
    programState().Settings.ZweiTagestufe = 0;
    TsetzparaForm form(nullptr, 1, options, tests);
    // Level 0 has no item, and checkedId() gives -1 when no button is checked. Adding 1 to that
    // would store 0 again, yet OK must leave a valid level, 1.
    EXPECT_EQ(form.RadioGroup2Items->checkedId(), -1);
    form.OKBtn->click();
    EXPECT_EQ(programState().Settings.ZweiTagestufe, 1);
}

TEST_F(SetzparaDialogTest, TheModalDialogReportsHowItWasClosed)
{
    for (bool ok : {true, false}) {
        tests = 0x0F7BFFFE;
        ScriptedDialogs dialogs;
        int shownMode = 0;
        // The script runs while the dialog call is waiting and gets the window as void*, so the
        // cast must name the class that this form name stands for.
        dialogs.answerModal(kSetzparaFormName, [&](void* window) {
            auto* form = static_cast<TsetzparaForm*>(window);
            shownMode = form->mode();
            // This box holds 0x800000, which 0x0F7BFFFE lacks. OK therefore gives 0x00237F3E plus
            // that bit, 0x00A37F3E; Cancel keeps the word with its bits that have no box.
            form->folgetageCb->click();
            (ok ? form->OKBtn : form->CancelBtn)->click();
            return form->result();
        });
        EXPECT_EQ(ShowPlacementTestSettings(nullptr, tests, options, 1), ok);
        EXPECT_EQ(shownMode, 1);
        EXPECT_EQ(tests, ok ? 0x00A37F3Eu : 0x0F7BFFFEu) << "the consecutive-days test ticked";
    }
}

TEST_F(SetzparaDialogTest, TheTestsInUseAreThoseOfThePoolWhileOneIsOpen)
{
    const struct {
        bool pool;
        bool ok;
        int mode;
    } cases[] = {
        {false, true, 1},
        {true, true, 3},
        {true, false, 3},
    };
    for (const auto& c : cases) {
        // Each row starts from the words the reset leaves, 0x0F7BFFFE for placing by hand and
        // 0x00237F3F for the pool, which are the values expected below wherever nothing may
        // change.
        ResetProgramState();
        ResetPlacementServices();
        programState().PoolAktiv = c.pool;
        placementServices().PoolOptionen = 0x1;
        // Alive before the call, so that it would catch a message sent from inside it.
        MessageLog log;
        ScriptedDialogs dialogs;
        int shownMode = 0;
        dialogs.answerModal(kSetzparaFormName, [&](void* window) {
            auto* form = static_cast<TsetzparaForm*>(window);
            shownMode = form->mode();
            form->tickAllTests(false);
            // Adds option bit 0x2 to the 0x1 set above, which makes 0x3 if the pool's dialog is
            // accepted.
            form->Kl_einflussCB->click();
            (c.ok ? form->OKBtn : form->CancelBtn)->click();
            return form->result();
        });
        EXPECT_EQ(EditTestsOrPoolOptions(nullptr), c.ok);

        EXPECT_EQ(shownMode, c.mode);
        // Just one of the two sets of words may change, and only on OK: an open pool shields the
        // words for placing by hand, and without a pool the pool's words stay as they are.
        const bool manualChanged = !c.pool && c.ok;
        const bool poolChanged = c.pool && c.ok;
        EXPECT_EQ(programState().SetzTests, manualChanged ? 0u : 0x0F7BFFFEu);
        EXPECT_EQ(programState().PoolSetzTests, poolChanged ? 0u : 0x00237F3Fu);
        EXPECT_EQ(placementServices().PoolOptionen, poolChanged ? 0x3u : 0x1u);
        // Bringing an open pool and the views up to date is the caller's part.
        EXPECT_TRUE(log.received.empty());
    }
}
