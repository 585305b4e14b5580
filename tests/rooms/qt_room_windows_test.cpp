/*
 * Drives the manual and the automatic room window against a small timetable and checks which rooms
 * the teachers hold afterwards. The fixture fills the plan and gives two lesson units their hours.
 * A test queues a script for a window and then calls its Show function; the script works the real
 * widgets while the window is open, and it queues further scripts or message answers just before
 * the click that needs them. Some tests replace services or settings in the global program state
 * and put them back through a local Restore object. A final pending() of 0 shows that the queued
 * answers were used.
 */
#include "rooms/qt_manual_room_window.h"
#include "rooms/qt_automatic_room_window.h"
#include "rooms/qt_room_conflict_dialog.h"

#include "placement/placement_services.h"
#include "planviews/view_services.h"
#include "plandata/program_state.h"
#include "plandata/ini_file.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <QButtonGroup>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QApplication>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace korva;

namespace {

// MUE teaches 5a (home room R1) at Mon 1-2; SCH teaches 5b (home room R2) at Mon 1 in R1.
class RoomWindows : public ::testing::Test {
protected:
    // Numbers in the plan start at 1 and follow the order of adding, so MUE is teacher 1, SCH
    // teacher 2, and R1 to R3 are rooms 1 to 3. The tests below use these numbers directly.
    void SetUp() override
    {
        ResetProgramState();
        ResetPlacementServices();
        programState().Settings = ProgramSettings{};
        for (const char* t : {"MUE", "SCH"})
            ASSERT_TRUE(AddTeacher(p, t));
        for (const char* k : {"5a", "5b"})
            ASSERT_TRUE(AddClass(p, k));
        for (const char* r : {"R1", "R2", "R3"})
            ASSERT_TRUE(AddRoom(p, r));
        ASSERT_TRUE(AddSubject(p, "M"));
        for (std::size_t r = 1; r <= 3; ++r) {
            // 30 seats against 25 pupils and an upper year of 255 against year 5, so neither size
            // nor year keeps a class out of a room.
            p.Raeume[r]->Platzzahl = 30;
            p.Raeume[r]->BisJahrgang = 255;
        }
        for (std::size_t k = 1; k <= 2; ++k) {
            // Class k gets room k: 5a has R1 and 5b has R2, which leaves R3 as nobody's home room.
            p.Klassen[k]->Klassenraum = static_cast<std::uint16_t>(k);
            p.Klassen[k]->Jahrgangsstufe = 5;
            p.Klassen[k]->Schuelerzahl = 25;
        }
        ASSERT_TRUE(CreateUndoRing());
        a = unit(1, 1);
        b = unit(2, 2);
        // Unit a gets two hours without a room. Unit b gets one hour in R1, the home room of the
        // other class, and that is the clash the tests work on.
        place(a, 1);
        place(a, 2);
        place(b, 1, 1);
    }
    void TearDown() override
    {
        FreeUndoRing();
        ResetPlacementServices();
        ResetProgramState();
    }
    // Appends a unit of 25 pupils in subject 1 and returns its number, which place() then writes
    // into the plans.
    std::uint16_t unit(std::uint16_t teacher, std::uint16_t klasse)
    {
        const std::uint16_t n = AppendLessonUnit(p);
        TEinheit& e = *p.Einheiten[n];
        e.Lehrer = teacher;
        e.Klasse = klasse;
        e.Fach = 1;
        e.Schuelerzahl = 25;
        // A unit that is its own successor forms a ring of one, so it is coupled to no other unit.
        e.Ringnachfolger = n;
        return n;
    }
    // Enters unit u at slot s. Teacher and class must both carry the number, and Verplant must
    // count the hour, or the plan would contradict itself. With room 0 the hour stays without a
    // room.
    void place(std::uint16_t u, std::size_t s, std::size_t room = 0)
    {
        TEinheit& e = *p.Einheiten[u];
        p.Lehrer[e.Lehrer]->Plan[s] = static_cast<std::int16_t>(u);
        p.Klassen[e.Klasse]->Plan[s] = static_cast<std::int16_t>(u);
        ++e.Verplant;
        if (room)
            AssignRoomAtSlot(p, room, e.Lehrer, s, 0, 0);
    }
    // Gives the room number, or 0 when the teacher has no room in that slot.
    int roomOf(std::size_t teacher, std::size_t s) const { return GetTeacherRoom(p, teacher, s, 1); }

    testing_support::ScriptedDialogs dialogs;
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    tdaten2& p = *plan;
    std::uint16_t a = 0, b = 0;
};

} // namespace

TEST_F(RoomWindows, ManualWindowBooksTheHomeRoomAfterTheConflictQuestion)
{
    dialogs.answerModal(kManualRoomWindowName, [this](void* w) {
        auto& window = *static_cast<Traum1form*>(w);
        // The hour's text ends in dashes because place(a, 1) booked no room for it.
        EXPECT_EQ(window.HourGrid->item(0, 0)->text().right(3), QStringLiteral("---"));
        EXPECT_EQ(window.RoomGrid->item(0, 0)->text(), QStringLiteral("R1"));
        EXPECT_TRUE(window.BookButton->isEnabled());
        EXPECT_TRUE(window.BookButton->text().contains(QStringLiteral("R1 belegen")));
        // SCH holds R1 at Mon 1: the conflict dialog asks; keeping the occupant books R1 twice.
        dialogs.answerModal(kRoomConflictDialogName, [](void* d) {
            auto& dialog = *static_cast<Traumdlgform*>(d);
            dialog.RoomKeep->setChecked(true);
            dialog.BitBtn1->click();
            return dialog.result();
        });
        // One click books both hours of unit a. Only slot 1 is occupied, so a single scripted
        // answer is enough, and slot 2 goes through without a question.
        window.BookButton->click();
        EXPECT_EQ(roomOf(1, 1), 1);
        EXPECT_EQ(roomOf(1, 2), 1);
        // SCH stays in R1 beside MUE because the script chose to keep the occupants.
        EXPECT_EQ(roomOf(2, 1), 1);
        EXPECT_TRUE(window.UndoButton->isEnabled());
        window.CancelButton->click();
        return 0;
    });
    ShowManualRoomWindow(nullptr, p, a, 0, 1, {}, false);
    // The booking seen inside the window is gone again: MUE is back to 0, while SCH's room, set
    // before the window opened, remains.
    EXPECT_EQ(roomOf(1, 1), 0) << "Abbrechen takes every change back";
    EXPECT_EQ(roomOf(2, 1), 1);
    EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(RoomWindows, AutomaticWindowRunsAStageAndListsTheRest)
{
    // Moves the position first, so that the check in the script can see opening the window set it
    // to kUndoRingSize.
    programState().UndoPosition = 5;
    dialogs.answerModal(kAutomaticRoomWindowName, [this](void* w) {
        auto& window = *static_cast<TRaumAuto*>(w);
        EXPECT_EQ(programState().UndoPosition, kUndoRingSize) << "opening empties the undo ring";
        // The excluded rooms are shown again, with their own words, on the subject-room page.
        EXPECT_EQ(window.SubjectExcludedRooms->count(), window.ExcludedRooms->count());
        // Runs to the shorter count: EXPECT_EQ above does not stop the test, and item(i) past the
        // end would be null.
        for (int i = 0; i < std::min(window.ExcludedRooms->count(), window.SubjectExcludedRooms->count()); ++i)
            EXPECT_EQ(window.SubjectExcludedRooms->item(i)->text(), window.ExcludedRooms->item(i)->text());
        const auto labels = window.SubjectExcludedRooms->parentWidget()->findChildren<QLabel*>();
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* l) {
            return l->text() == QStringLiteral("Aus diesen R\u00E4umen keine Einheiten in den Fachraum verlagern:");
        }));
        // Unit a wants R1, where unit b sits, and b's own home room R2 is free. The stage has to
        // move b from room 1 to room 2 before a can have R1 to itself.
        window.StageButtons[0]->click();
        EXPECT_EQ(roomOf(1, 1), 1) << "5b leaves 5a's home room";
        EXPECT_EQ(roomOf(2, 1), 2);
        EXPECT_GE(window.ResultList->count(), 1);
        EXPECT_EQ(window.ResultCaption->text(), QStringLiteral("Verplanungen"));
        window.Pages->setCurrentIndex(4);
        EXPECT_EQ(window.ProblemList->count(), 1) << "only the head line: every hour has a room";
        EXPECT_TRUE(window.Pages->isTabEnabled(5));
        EXPECT_TRUE(window.Pages->isTabEnabled(6));

        // With no class chosen the next stage finds nothing to work on and must say so in a
        // message.
        ClearSet(window.choices().classes);
        // Queued before RunStage, which waits for the message to be answered. The text is Latin-1,
        // hence the byte \xE4.
        dialogs.answer(platform::Button::Ok, "Keine passenden R\xE4ume oder Unterrichtseinheiten gefunden");
        window.RunStage(1);
        window.CloseButton->click();
        return 0;
    });
    ShowAutomaticRoomWindow(nullptr, p);
    EXPECT_EQ(dialogs.pending(), 0u);
}

// "Einheiten durch Filter auswählen" takes its units from the lesson-unit filter; a cancelled
// filter opens nothing.
TEST_F(RoomWindows, TheManualPageChoosesItsUnitsThroughTheUnitFilter)
{
    // Puts the previous chooser back however the test ends. Otherwise viewServices() would keep a
    // lambda that refers to local variables of a finished test.
    struct Restore {
        LessonUnitChooser saved = viewServices().chooseUnits;
        ~Restore() { viewServices().chooseUnits = saved; }
    } restore;
    int asked = 0;
    bool ok = false;
    viewServices().chooseUnits = [&](tdaten2&, TAuswahlMenge& units, TAuswahlMenge&, TAuswahlMenge&, TAuswahlMenge&) {
        ++asked;
        // The unit is entered even when the call returns false, so the first click proves that the
        // return value decides and not the contents of the set.
        IncludeSetMember(b, units);
        return ok;
    };
    dialogs.answerModal(kAutomaticRoomWindowName, [&](void* w) {
        auto& window = *static_cast<TRaumAuto*>(w);
        window.ManualKind->button(4)->setChecked(true);
        // No script for the manual window is queued yet, because a cancelled filter must not open
        // it.
        window.OpenManualButton->click(); // cancelled
        // The chooser holds ok by reference, so the next click gets true from the same lambda.
        ok = true;
        dialogs.answerModal(kManualRoomWindowName, [this](void* mw) {
            auto& manual = *static_cast<Traum1form*>(mw);
            // Unit b can only come from the filter.
            EXPECT_EQ(manual.session().unit(), b);
            manual.CancelButton->click();
            return 0;
        });
        window.OpenManualButton->click();
        window.CloseButton->click();
        return 0;
    });
    ShowAutomaticRoomWindow(nullptr, p);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(dialogs.pending(), 0u);
}

// "Andere Einheiten ausw." asks the unit filter with every class, no teacher and every subject;
// the units it gives become the window's, a cancel keeps those shown.
TEST_F(RoomWindows, OtherUnitsComeFromTheUnitFilterWithEveryClassAndSubject)
{
    struct Restore {
        LessonUnitChooser saved = viewServices().chooseUnits;
        ~Restore() { viewServices().chooseUnits = saved; }
    } restore;
    std::vector<bool> presetsRight;
    bool ok = false;
    viewServices().chooseUnits = [&](tdaten2&, TAuswahlMenge& units, TAuswahlMenge& classes, TAuswahlMenge& teachers,
                                     TAuswahlMenge& subjects) {
        // Must run before b is added below, as the unit set is expected to arrive empty. The
        // results are collected here and compared after the window has closed.
        presetsRight.push_back(IsSetFull(classes) && IsSetEmpty(teachers) && IsSetFull(subjects) && IsSetEmpty(units));
        IncludeSetMember(b, units);
        return ok;
    };
    dialogs.answerModal(kManualRoomWindowName, [&](void* w) {
        auto& window = *static_cast<Traum1form*>(w);
        window.OtherUnitsButton->click(); // cancelled
        // The cancelled filter had put b into its set, yet the window still shows a.
        EXPECT_EQ(window.session().unit(), a);
        ok = true;
        window.OtherUnitsButton->click();
        EXPECT_EQ(window.session().unit(), b);
        window.CancelButton->click();
        return 0;
    });
    ShowManualRoomWindow(nullptr, p, a, 0, 1, {}, false);
    // Two entries, one for each click. The second true also shows that the b entered during the
    // cancelled call was not carried over.
    EXPECT_EQ(presetsRight, (std::vector<bool>{true, true}));
    EXPECT_EQ(dialogs.pending(), 0u);
}

// A filter that ends with OK but holds no unit is named by both buttons that ask it.
TEST_F(RoomWindows, AUnitFilterWithoutUnitsIsNamed)
{
    struct Restore {
        LessonUnitChooser saved = viewServices().chooseUnits;
        ~Restore() { viewServices().chooseUnits = saved; }
    } restore;
    // Returns true and leaves the unit set untouched: the case of OK without a unit.
    viewServices().chooseUnits = [](tdaten2&, TAuswahlMenge&, TAuswahlMenge&, TAuswahlMenge&, TAuswahlMenge&) {
        return true;
    };
    dialogs.answerModal(kManualRoomWindowName, [&](void* w) {
        auto& window = *static_cast<Traum1form*>(w);
        // The manual window uses kNoUnitsChosenText, the automatic one below kNoUnitsInChoiceText.
        dialogs.answer(platform::Button::Ok, kNoUnitsChosenText);
        window.OtherUnitsButton->click();
        EXPECT_EQ(window.session().unit(), a) << "the units shown stay";
        window.CancelButton->click();
        return 0;
    });
    ShowManualRoomWindow(nullptr, p, a, 0, 1, {}, false);
    dialogs.answerModal(kAutomaticRoomWindowName, [&](void* w) {
        auto& window = *static_cast<TRaumAuto*>(w);
        window.ManualKind->button(4)->setChecked(true);
        dialogs.answer(platform::Button::Ok, kNoUnitsInChoiceText);
        window.OpenManualButton->click();
        window.CloseButton->click();
        return 0;
    });
    ShowAutomaticRoomWindow(nullptr, p);
    EXPECT_EQ(dialogs.pending(), 0u);
    // Just these two windows opened: a manual window started from the automatic one would stand
    // here as a third entry.
    EXPECT_EQ(dialogs.modals(), (std::vector<std::string>{kManualRoomWindowName, kAutomaticRoomWindowName}));
}

TEST_F(RoomWindows, AutomaticWindowGivesConsultationAndTeacherRooms)
{
    // Gives MUE a special hour in slot 3, where she has no lesson and no room.
    p.Lehrer[1]->Plan[3] = -4;
    // R3 becomes SCH's fixed room, while her lesson at slot 1 is still booked in R1.
    p.Lehrer[2]->Lehrerraum = 3;
    dialogs.answerModal(kAutomaticRoomWindowName, [this](void* w) {
        auto& window = *static_cast<TRaumAuto*>(w);
        window.Pages->setCurrentIndex(5);
        EXPECT_GE(window.SpecialHourList->count(), 3);
        EXPECT_EQ(window.SpecialHourList->currentRow(), 0) << "special hour 4 comes first";
        IncludeSetMember(1, window.consultationTeachers());
        // A teacher is chosen but no room, so this first click must book nothing.
        window.AssignConsultationButton->click();
        EXPECT_EQ(window.ResultList->count(), 0) << "no room chosen yet";
        // With R3 set, the same button books exactly one hour: MUE's special hour in slot 3.
        window.SetConsultationRoom(3);
        window.AssignConsultationButton->click();
        EXPECT_EQ(window.ResultCaption->text(), QStringLiteral("Belegungen"));
        EXPECT_EQ(window.ResultList->count(), 1);
        EXPECT_EQ(roomOf(1, 3), 3);
        // Takes back what the assign button booked, so slot 3 returns to room 0.
        window.RemoveConsultationButton->click();
        EXPECT_EQ(window.ResultCaption->text(), QStringLiteral("Löschungen"));
        EXPECT_EQ(roomOf(1, 3), 0);

        window.Pages->setCurrentIndex(6);
        window.FixedTeacherRoomsButton->click();
        EXPECT_EQ(roomOf(2, 1), 3) << "SCH moves from R1 into her teacher room";
        EXPECT_EQ(window.ResultCaption->text(), QStringLiteral("Verplanungen"));
        EXPECT_EQ(window.TeacherRoomProblems->count(), 0);
        // A second run has nothing left to do and says so, as does a run without teacher rooms.
        const auto onlyLine = [&] {
            EXPECT_EQ(window.ResultList->count(), 1);
            // Checks the count again because EXPECT_EQ lets the lambda run on, and item(0) of an
            // empty list is null.
            return window.ResultList->count() == 1 ? window.ResultList->item(0)->text() : QString();
        };
        window.FixedTeacherRoomsButton->click();
        EXPECT_TRUE(onlyLine().contains(QStringLiteral("schon in ihren festen")));
        // Removes the room set at the top of the test, so the next run meets the other message.
        p.Lehrer[2]->Lehrerraum = 0;
        window.FixedTeacherRoomsButton->click();
        EXPECT_TRUE(onlyLine().contains(QStringLiteral("hat einen festen Lehrerraum")));
        return 0;
    });
    ShowAutomaticRoomWindow(nullptr, p);
}

TEST_F(RoomWindows, AutomaticWindowReportsClassesWithoutHomeRoomFirst)
{
    p.Klassen[2]->Klassenraum = 0;
    // The report on home rooms comes up before the window itself, so its answer is queued first.
    dialogs.answerModal("TInfoForm", [](void*) { return 0; });
    dialogs.answerModal(kAutomaticRoomWindowName, [](void*) { return 0; });
    ShowAutomaticRoomWindow(nullptr, p);
    // 5a has R1 and is not listed; only 5b, whose room was set to 0, appears.
    EXPECT_EQ(CheckHomeRooms(p), std::vector<std::string>{"5b  Kein Stammraum"});
}

// Both room windows keep the user's part sizes in the settings; the manual one opens with the
// stored height of its upper part.
TEST_F(RoomWindows, BothWindowsKeepTheSizesOfTheirParts)
{
    testing_support::TempDir dir;
    std::unique_ptr<tnewinifile> ini = tnewinifile::CreateEmpty(dir / "korva0.ini");
    programState().MainIniFile = ini.get();
    // Declared after ini and therefore destroyed before it, so the program state never points to a
    // deleted settings file.
    struct Restore {
        ~Restore() { programState().MainIniFile = nullptr; }
    } restore;
    struct Stored {
        const char* section;
        // Keys with their values. The key order matches the order of the splitters read below,
        // which is what lets index k compare the two.
        std::vector<std::pair<const char*, int>> small, large;
    };
    const Stored manual{"Raumfenster",
                        {{"RF_o_h", 450}, {"RF_ol_w", 1000}, {"RF_uli_w", 1000}},
                        {{"RF_o_h", 650}, {"RF_ol_w", 1400}, {"RF_uli_w", 1400}}};
    const Stored automatic{"RaumAuto1", {{"Register", 1000}, {"Pa12_w", 800}}, {}};
    // Writes the window size along with the part sizes, so both runs start from the same 1900 by
    // 1100.
    auto store = [&](const Stored& s, const std::vector<std::pair<const char*, int>>& values) {
        ini->WriteInteger(s.section, "Width", 1900);
        ini->WriteInteger(s.section, "Height", 1100);
        for (const auto& [key, value] : values)
            ini->WriteInteger(s.section, key, value);
    };
    // Takes the first part of each splitter; value(0) gives 0 instead of failing when a splitter
    // has no parts.
    auto firstSizes = [](std::initializer_list<QSplitter*> splitters) {
        std::vector<int> sizes;
        for (QSplitter* s : splitters)
            sizes.push_back(s->sizes().value(0));
        return sizes;
    };

    // The manual window: opened with a small and with a large upper part, closed with the user's sizes.
    std::vector<int> opened[2];
    std::vector<int> set;
    // The first pass stores 450 for the upper part and the second 650, so the two opening heights
    // can be compared.
    for (int i = 0; i < 2; ++i) {
        store(manual, i == 0 ? manual.small : manual.large);
        dialogs.answerModal(kManualRoomWindowName, [&, i](void* w) {
            auto& window = *static_cast<Traum1form*>(w);
            window.show();
            // The layout has to run before the splitters report real sizes.
            QApplication::processEvents();
            opened[i] = firstSizes({window.PartSplitter, window.UpperSplitter, window.LowerSplitter});
            window.PartSplitter->setSizes({550, 500});
            window.UpperSplitter->setSizes({1200, 600});
            window.LowerSplitter->setSizes({1200, 600});
            // Read back rather than taken from the numbers above: QSplitter fits the requested
            // sizes to the space it has, so 550 and 500 may come out differently.
            set = firstSizes({window.PartSplitter, window.UpperSplitter, window.LowerSplitter});
            // Leaving by cancel undoes bookings, but the part sizes are still expected in the
            // settings.
            window.CancelButton->click();
            return 0;
        });
        ShowManualRoomWindow(nullptr, p, a, 0, 1, {}, false);
        EXPECT_EQ(dialogs.pending(), 0u);
    }
    // The small test screen holds the window at its least width, where the side-by-side parts
    // have no room to differ; the height leaves the upper part room.
    EXPECT_LT(opened[0][0], opened[1][0]) << "RF_o_h";
    // Compares with the sizes of the second pass, the last ones written to the settings.
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_EQ(ini->ReadInteger(manual.section, manual.small[k].first, -1), set[k]) << manual.small[k].first;

    // The automatic window: the pages and the result panel beside them.
    {
        store(automatic, automatic.small);
        dialogs.answerModal(kAutomaticRoomWindowName, [&](void* w) {
            auto& window = *static_cast<TRaumAuto*>(w);
            window.show();
            QApplication::processEvents();
            // Reads both parts here, since the automatic window stores the pages and the panel
            // under separate keys.
            auto sizes = [&window] {
                const QList<int> s = window.PanelSplitter->sizes();
                return std::vector<int>(s.begin(), s.end());
            };
            window.PanelSplitter->setSizes({1200, 600});
            set = sizes();
            return 0;
        });
        ShowAutomaticRoomWindow(nullptr, p);
        EXPECT_EQ(dialogs.pending(), 0u);
    }
    // The first splitter part belongs to Register and the second to Pa12_w.
    EXPECT_EQ(ini->ReadInteger(automatic.section, "Register", -1), set[0]);
    EXPECT_EQ(ini->ReadInteger(automatic.section, "Pa12_w", -1), set[1]);
}
