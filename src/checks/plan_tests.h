#pragma once
// The read-only plan tests of the plan tests window for teachers, classes, subjects and rooms:
// each lists one line per finding into a test result and never changes the plan (the
// completeness test of all units recounts the placed hours first).

#include "checks/test_report.h"
#include "plandata/auswahlmenge.h"

#include <string>

namespace korva {

struct tdaten2;

enum class PlanTest {
    TeacherRules,          // "Verletzung von Vorgaben (&Freie Tage ...)" (teacher selection)
    GapStatistics,         // "&Lückenstatistik" (teacher selection; a grid)
    TeacherPlanComplete,   // "Lehrerplan &vollständig" (teacher selection)
    AllUnitsComplete,      // "Alle &Unt.einheiten vollständig"
    TeacherSeveralRooms,   // "Mehrfache Raumbelegung"
    LongTeachingDays,      // "Lange Unterrichtstage"
    ClassGaps,             // "&Lücken im Plan" (class selection)
    TimeSettings,          // "&Zeitvorgaben"
    ClassPlanComplete,     // "Klassenplan &vollständig" (class selection)
    CourseLevelComplete,   // "K&ursstufe vollständig"
    ClassWithoutRoom,      // "Klasse ohne Raum" (class selection)
    FirstClassLeader,      // "1. Klassenleiter"
    SecondClassLeader,     // "2. Klassenleiter"
    DoublePeriodCount,     // "&Doppelstundenzahl"
    SubjectComplete,       // "Fach &vollständig" (subject selection)
    FixedRoom,             // "&Vorgesehener Raum" (teacher selection)
    SubjectRoom,           // "&Fachraum" (subject-room group selection)
    NoRoom,                // "&Keine Raumbelegung" / "Sonderstunden nicht testen" (teacher selection)
    NoRoomWithSpecialHours, // "&Keine Raumbelegung" / "Sonderstunden auch testen" (teachers, special hours)
    RoomTooSmall,          // "Raum zu kle&in" (room selection)
    MixedRooms,            // "&Uneinheitlicher Raum" (teacher selection)
    WrongYearLevel,        // "Belegung mit falscher Jahrgangsstufe" (room selection)
    RoomSharedAtSlot,      // "Mehrfach belegte Räume"
    BlockSettings,         // "Blocktest"
    FarWays,               // "Zu lange Wege (mehrere Gebäude)"
    SubjectGroup,          // "&Fachgruppe"
    ConsecutiveDays,       // "&Aufeinanderfolgende Tage" / "Alle"
    DayAfterAfternoon,     // "&Aufeinanderfolgende Tage" / "Nur nach Nachmittagsunterircht"
    LessonQuality,         // "Stunden&qualität"
    NeighbourRooms,        // "&Nachbarstunden in versch. Räumen" (teacher selection)
};

// The selection a test works on (kind of `SelectEntitySet`): 0 none, 1 classes, 2 teachers,
// 3 rooms, 4 subjects, 210 subject-room groups.
int PlanTestSelectionKind(PlanTest test);

// Runs the test on the selected entities (ignored by tests without a selection). The special
// hours (member n = special hour n - 1) are those chosen for NoRoomWithSpecialHours.
void RunPlanTest(tdaten2& plan, PlanTest test, const TAuswahlMenge& selected, TestResult& result,
                 const TAuswahlMenge* specialHours = nullptr);
// The gaps of one teacher's week: pass 1 counts mornings and afternoons apart, pass 2 each
// whole day as one run.
struct TeacherGapCount {
    int gapHours1 = 0;
    int gapHours2 = 0;
    int single = 0, twoPeriods = 0, big = 0; // taken from pass 2 for a teacher with the N flag
    int days = 0;
    int mornings = 0;
    int afternoons = 0;
};
TeacherGapCount CountTeacherGaps(const tdaten2& plan, std::size_t teacher);

// The special hours preselected for NoRoomWithSpecialHours: those that may hold a room and are
// placed with one.
TAuswahlMenge DefaultSpecialHoursWithRoom(const tdaten2& plan);

} // namespace korva
