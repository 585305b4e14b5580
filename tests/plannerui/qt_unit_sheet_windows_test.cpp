// The windows the teaching-distribution page opens, as the program installs them: the coupling
// assistant on the unit of the list popup and the teacher-exchange window for a unit or, for the
// trainee supervision, for its teacher; the wish list that teacher changes there are checked against.

#include "basedata/qt_base_data_grid.h"
#include "basedata/qt_base_data_editor.h"
#include "basedata/qt_unit_sheet_page.h"
#include "basedata/replace_units.h"
#include "basedata/unit_dialog_hooks.h"
#include "basedata/unit_selection.h"
#include "basedata/unit_sheet_model.h"

#include "distribution/distribution_services.h"
#include "distribution/qt_teacher_exchange_window.h"
#include "distribution/qt_coupling_assistant.h"
#include "distribution/qt_index_card.h"
#include "distribution/teacher_wishes.h"

#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "planviews/view_services.h"
#include "platform/files.h"
#include "platform/qt_text.h"

#include "coupled_plan_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QDialog>
#include <QMenu>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace korva;

namespace {

// A null menu is treated as one without entries, so the caller gets null both for a missing menu
// and for a missing caption. The caption is converted from the program's 8-bit text first,
// otherwise one with an umlaut would not match.
QAction* popupItem(QMenu* menu, const char* caption)
{
    for (QAction* a : menu ? menu->actions() : QList<QAction*>{})
        if (a->text() == platform::toQString(caption))
            return a;
    return nullptr;
}

// Opens the base-data editor on its units page with the program's own dialog windows installed as
// hooks. The plan holds two maths units, Mei in 5a and Sch in 5b, joined in one coupling. The
// hooks are global, so the previous ones are kept and put back at the end.
class UnitSheetWindowsTest : public ::testing::Test {
protected:
    UnitSheetWindowsTest()
    {
        ResetProgramState();
        ResetViewServices();
        ResetUnitFilterSets();
        programState().Settings = ProgramSettings{};
        CreateUndoRing();
        // Setting empty hooks hands back the ones in force. This has to come before the
        // installation below, or the saved hooks would already be the installed ones.
        m_before = SetUnitDialogHooks({});
        InstallLessonUnitWindows();
        mei = cp.teacher("Mei");
        sch = cp.teacher("Sch");
        k5a = cp.klasse("5a", 5);
        k5b = cp.klasse("5b", 5);
        ma = cp.subject("Ma");
        maMei = cp.unit(mei, k5a, ma, 3);
        maSch = cp.unit(sch, k5b, ma, 3);
        cp.couple({maMei, maSch});
        programState().AktuellerPlan = &cp.plan();
        editor = std::make_unique<TGrundform>(cp.plan(), kGrundStartPage, 0);
        editor->show();
        editor->showPage(EditorPage::Units);
        QApplication::processEvents();
        // The page belongs to the editor and is only borrowed here; it ends with that editor.
        page = editor->unitPage();
    }
    ~UnitSheetWindowsTest() override
    {
        // The editor goes first, while the hooks, the undo ring and the plan it works on are still
        // there.
        editor.reset();
        SetUnitDialogHooks(m_before);
        FreeUndoRing();
        programState().AktuellerPlan = nullptr;
        ResetUnitFilterSets();
    }
    // Asks the page for the menu of the unit's teacher cell. The row is looked up on each call,
    // because a unit's number is not its row.
    QMenu* popup(std::size_t unit)
    {
        BaseDataSheet& sheet = page->grid()->sheet();
        return page->prepareListPopup(sheet.rowOfEntry(unit), sheet.columnOfKey('l'));
    }

    // Only the wish test uses the directory, for its wish file and for the path of a file that
    // does not exist.
    testing_support::TempDir dir;
    testing_support::CoupledPlan cp;
    testing_support::ScriptedDialogs dialogs;
    std::size_t mei = 0, sch = 0, k5a = 0, k5b = 0, ma = 0, maMei = 0, maSch = 0;
    std::unique_ptr<TGrundform> editor;
    UnitSheetPage* page = nullptr;
    UnitDialogHooks m_before;
};

} // namespace

// Two entries of the same popup lead to the same assistant and differ only in the mode it starts
// in: 2 for editing the coupling, 1 for splitting the unit.
TEST_F(UnitSheetWindowsTest, ThePopupOpensTheCouplingAssistantInItsEditAndSplitModes)
{
    ASSERT_EQ(editor->currentPage(), EditorPage::Units);
    for (const auto& [caption, mode] : {std::pair{"Kopplungszusammensetzung bearbeiten", AssistantMode(2)},
                                        std::pair{"Einheit aufteilen", AssistantMode(1)}}) {
        QAction* item = popupItem(popup(maSch), caption);
        ASSERT_TRUE(item && item->isEnabled()) << caption;
        bool opened = false;
        // Queued before the trigger because the window opens inside it. The callback gets the
        // window as a void pointer and must cast it to the type belonging to that name.
        dialogs.answerModal(kCouplingAssistantName, [&, expected = mode](void* w) {
            auto& assistant = *static_cast<TVSplitForm*>(w);
            opened = true;
            EXPECT_EQ(assistant.logic().mode(), expected) << caption;
            // The assistant is dismissed without a change, so the second round meets the same
            // coupling as the first.
            assistant.reject();
            return int(QDialog::Rejected);
        });
        item->trigger();
        // The callback has run by the time trigger() returns; without this flag a window that
        // never opened would pass unnoticed.
        EXPECT_TRUE(opened) << caption;
    }
    EXPECT_EQ(dialogs.pending(), 0u);
}

// Both entries open the same window but hand over different things: the popup gives mode 0 and the
// unit itself, the trainee action mode 2 and the teacher.
TEST_F(UnitSheetWindowsTest, TheExchangeWindowOpensForTheUnitAndForTheTraineesTeacher)
{
    QAction* search = popupItem(popup(maSch), "Lehrer f\xFCr Austausch suchen");
    ASSERT_TRUE(search && search->isEnabled());
    dialogs.answerModal(kTeacherExchangeWindowName, [&](void* w) {
        auto& exchange = *static_cast<TErsatzForm*>(w);
        EXPECT_EQ(exchange.logic().mode(), 0);
        EXPECT_EQ(exchange.logic().startUnit(), maSch);
        exchange.reject();
        return int(QDialog::Rejected);
    });
    search->trigger();

    BaseDataGrid& grid = *page->grid();
    // The trainee action belongs to the editor, not to a popup, so the unit is chosen through the
    // current cell. The row is turned from the sheet's count into the grid's, and Mei is expected
    // below because she teaches this unit.
    grid.setCurrentCell(grid.sheet().rowOfEntry(maMei) - 1, 1);
    auto* trainee = editor->findChild<QAction*>(QStringLiteral("Referendarbetreuung1"));
    ASSERT_TRUE(trainee && trainee->isEnabled());
    dialogs.answerModal(kTeacherExchangeWindowName, [&](void* w) {
        auto& exchange = *static_cast<TErsatzForm*>(w);
        EXPECT_EQ(exchange.logic().mode(), 2);
        EXPECT_EQ(exchange.logic().teacher(), mei);
        exchange.reject();
        return int(QDialog::Rejected);
    });
    trainee->trigger();
    EXPECT_EQ(dialogs.pending(), 0u);
    // The list has its empty unit to type into again.
    EXPECT_FALSE(IsUnitComplete(cp.plan(), grid.sheet().entryOfRow(grid.rowCount())));
}

TEST_F(UnitSheetWindowsTest, TheTeacherWishBoxLoadsTheWishFileAndSwitchesTheCheckOfTheTeachingDistribution)
{
    // A single wish line goes into the file; the "1 geladen" in the caption and the counts below
    // come from it.
    const std::filesystem::path file = dir.path() / "wuensche.txt";
    ASSERT_TRUE(platform::writeFileAtomically(file, "#K,-3,Sch,Ma,5a\r\n").ok);
    // The wish list is global and would otherwise carry entries of an earlier test into the count.
    ClearWishList();
    programState().Settings.Wunschdatei = file.string();
    // 255 sets all eight low bits, so the bit for the base data is among them. Both settings have
    // to stand before the editor is built, since it loads the wishes while opening.
    programState().Settings.LWuenscheLaden0 = 255;
    programState().Settings.LWuenschePruefen0 = 255;
    // The editor opened with automatic loading on ticks the box and checks the wishes.
    editor = std::make_unique<TGrundform>(cp.plan(), kGrundStartPage, 0);
    // The fixture's page pointer belonged to the editor just replaced, so everything from here on
    // is found through the new one.
    auto* box = editor->findChild<QCheckBox*>(QStringLiteral("LehrerwunschBox"));
    ASSERT_TRUE(box && box->isEnabled());
    EXPECT_TRUE(box->isChecked());
    // The literal is split after \xFC because the f that follows is a hex digit and would be read
    // as part of the escape.
    EXPECT_EQ(platform::fromQString(box->text()), "Lehrerw\xFCnsche pr\xFC" "fen (1 geladen)");
    EXPECT_NE(platform::fromQString(box->toolTip()).find("1 Lehrerw\xFCnsche wurden aus der Datei"), std::string::npos);
    EXPECT_TRUE(IsWishCheckingActive()) << "teacher changes of the sheet ask the wishes";

    // "Lehrerwunschliste aus dem Speicher entfernen" empties the list and switches the check off.
    auto* menu = box->findChild<QMenu*>(QStringLiteral("LehrerwunschMenue"));
    ASSERT_NE(menu, nullptr);
    // The entry is taken by position; checking for three entries first keeps index 2 valid.
    ASSERT_EQ(menu->actions().size(), 3);
    menu->actions().at(2)->trigger();
    EXPECT_EQ(WunschZahl(), 0u);
    EXPECT_FALSE(box->isChecked());
    // Only the base-data bit is tested; the bits of the other places that check wishes are left
    // open.
    EXPECT_FALSE(programState().Settings.LWuenschePruefen0 & kWishCheckBaseData);
    EXPECT_FALSE(IsWishCheckingActive());

    // Ticking loads the file again; a missing one leaves the box off.
    box->click();
    EXPECT_TRUE(box->isChecked());
    // The list was empty before the click, so loading gives exactly one wish again.
    EXPECT_EQ(WunschZahl(), 1u);
    EXPECT_TRUE(programState().Settings.LWuenschePruefen0 & kWishCheckBaseData);
    // The list is emptied once more before the path changes, so the next click has to load and
    // cannot fall back on wishes in memory.
    menu->actions().at(2)->trigger();
    programState().Settings.Wunschdatei = (dir.path() / "fehlt.txt").string();
    dialogs.answer(platform::Button::Ok, "wurde nicht gefunden!");
    box->click();
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(dialogs.pending(), 0u);
    // The fixture's destructor touches neither the wish list nor these two services, so the test
    // puts them back itself.
    ClearWishList();
    distributionServices().WunschpruefungAktiv = false;
    basedataServices().TeacherWishes = {};
}
