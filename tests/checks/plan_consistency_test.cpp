/*
 * Damages a small school plan on purpose and checks that the consistency checks name the fault in
 * its established German words and mend the plan they were given. A test writes bad values
 * straight into the plan, runs a check with report(), then compares the collected lines and the
 * entries left behind. Plan entries follow one scheme: a positive number is a unit, 0 is a free
 * slot and a negative number is a special hour. The check before saving differs, as it warns and
 * leaves the plan alone. A table at the end runs one kind of damage per row through a
 * parameterised test.
 */
#include "checks/plan_consistency.h"

#include "checks_fixture.h"

#include "plandata/entity_texts.h"
#include "plandata/program_state.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/supervision_duties.h"
#include "plandata/unit_counts.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/week_grid.h"

#include <gmock/gmock.h>

namespace checks_testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class PlanConsistencyTest : public ChecksTest {
protected:
    // Both collect over all checks of a test. A second check adds to them, so tests clear the
    // lines in between and expect the counter to go on from its last value.
    std::vector<std::string> lines;
    std::uint16_t findings = 0;
    CheckReport report() { return CheckReport{lines, findings, CheckMode::Interactive}; }

    // Enters the unit with its teacher and its class, so that the two plans agree at this slot.
    // Ring partners are not entered; a test that needs a whole coupling places each member.
    void place(std::size_t u, std::size_t slot)
    {
        plan().teacher(unit(u).Lehrer)->Plan[slot] = static_cast<std::int16_t>(u);
        plan().schoolClass(unit(u).Klasse)->Plan[slot] = static_cast<std::int16_t>(u);
    }
    std::string label(int day, int period) { return FormatSlotLabel(plan(), f.slot(day, period)); }
    // Appends a duty and links it from the teacher's own list, since both sides have to agree.
    // With teacher 0 there is no list to link. Tests use this to get an unlisted duty: they pass 0
    // and set Lehrer afterwards.
    std::size_t addDuty(std::uint16_t teacher, std::uint8_t slot, std::uint8_t position = 0)
    {
        const std::size_t n = ++plan().AufsichtenZahl;
        TAufsicht& a = plan().Aufsichten[n];
        a = TAufsicht{};
        a.Lehrer = teacher;
        a.Slot = slot;
        a.Lage = position;
        if (teacher != 0) {
            auto& list = plan().teacher(teacher)->Aufsichten;
            // Positions count from 1 to 10 and the first free one is taken. If all ten are in use,
            // the duty still exists but the teacher does not list it.
            for (std::size_t pos = 1; pos <= 10; ++pos)
                if (list[pos] == 0) {
                    list[pos] = static_cast<std::uint16_t>(n);
                    break;
                }
        }
        return n;
    }
    // Takes the room numbers as given, without checking them, so that a test can put in 0 or a
    // number no room has. The result is the new group's number, which equals the count after the
    // append.
    std::size_t addRoomGroup(std::initializer_list<std::size_t> rooms)
    {
        TFachraumgruppe* g = plan().Fachraumgruppen.append(plan().FachraumgruppenZahl);
        for (std::size_t r : rooms)
            g->Raeume[++g->Anzahl] = static_cast<std::uint16_t>(r);
        return plan().FachraumgruppenZahl;
    }
};

// The three kinds of damage a school plan file typically carries after a crash of an older
// version: each gives exactly its line and is mended in the plan that was checked.
TEST_F(PlanConsistencyTest, DamagedPlanGivesItsLinesAndIsRepaired)
{
    const std::size_t r1 = f.room("R1");
    const std::size_t r2 = f.room("R2");
    // Two real rooms enclose two numbers that belong to no room, so the repair has to close a gap
    // in the middle of the list and not just shorten it.
    const std::size_t group = addRoomGroup({r1, 0, 7, r2});
    // Slots count from 1, so 0 is invalid. The check moves the duty to slot 1 and leaves it to the
    // user to enter the right time.
    const std::size_t duty = addDuty(static_cast<std::uint16_t>(tB), 0);
    const std::size_t last = plan().EinheitenZahl;
    unit(2).Klasse = 0;

    ASSERT_FALSE(CheckPlanData(plan(), report()));

    // Each line starts with the finding in its established words; the advice follows it.
    const std::string groupLine = "Ung\xFCltige Raumnummer in Fachraumgruppe " + std::to_string(group) + ". Die Raumnummer ";
    const std::string groupEnd = " wurde entfernt; die R\xE4ume der Fachraumgruppe in den Grunddaten pr\xFC" "fen.";
    EXPECT_THAT(lines, ElementsAre("Ung\xFCltige Einheit Nr. 2  Klasse=0 Lehrer=B Fach=D   gel\xF6scht. Die Einheit bei Bedarf "
                                   "in der Unterrichtsverteilung neu anlegen.",
                                   "Aufsicht Nr. " + std::to_string(duty) + ": Ung\xFCltige(r) Tag/Stunde wurde auf "
                                       + FormatSlotShortLabel(plan(), 1) + " korrigiert. Tag und Stunde im Fenster "
                                       "\"Aufsichten u. Verf\xFCgungsstunden\" richtigstellen.",
                                   groupLine + "0" + groupEnd, groupLine + "7" + groupEnd));
    // One finding for the unit, one for the duty and one for each of the two bad room numbers.
    EXPECT_EQ(findings, 4);
    EXPECT_EQ(plan().EinheitenZahl, last - 1);
    EXPECT_EQ(plan().Aufsichten[duty].Slot, 1);
    const TFachraumgruppe& g = *plan().subjectRoomGroup(group);
    EXPECT_EQ(g.Anzahl, 2);
    EXPECT_EQ(g.Raeume[1], r1);
    // R2 has moved from position 4 to position 2, as the valid rooms close up in their old order.
    EXPECT_EQ(g.Raeume[2], r2);

    // What was reported as mended stays mended: a second run finds nothing.
    lines.clear();
    EXPECT_TRUE(CheckPlanData(plan(), report()));
    EXPECT_THAT(lines, ElementsAre());
    EXPECT_EQ(findings, 4); // the counter is the caller's and is never reset
}

TEST_F(PlanConsistencyTest, InvalidUnitsAmongTheLastAreAllRemoved)
{
    const std::size_t n = plan().EinheitenZahl;
    // Deleting unit n-1 brings the old unit n into its place. A loop that went straight on to the
    // next number would pass over it, and the second line would be missing.
    unit(n - 1).Klasse = 0;
    unit(n).Fach = 0; // moves into number n-1 and is tested there in the same run
    EXPECT_FALSE(CheckLessonUnits(plan(), report()));
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[1], HasSubstr("Nr. " + std::to_string(n - 1) + " "));
    EXPECT_THAT(lines[1], HasSubstr(" Fach=0   gel\xF6scht"));
    EXPECT_EQ(plan().EinheitenZahl, n - 2);
}

TEST_F(PlanConsistencyTest, RingsAndCouplingNumbers)
{
    // Units 1 and 2 are uncoupled; the coupling is the last two units.
    const std::size_t x = plan().EinheitenZahl - 1, y = plan().EinheitenZahl;
    // A coupling number is valid only in a unit that belongs to a ring. Unit 1 belongs to none, so
    // the number is cleared and no coupling is made from it.
    unit(1).Kopplung = unit(x).Kopplung;
    EXPECT_FALSE(CheckCouplingChains(plan(), report()));
    EXPECT_THAT(lines, ElementsAre("Kopplungsbezeichner in ungekoppelter Einheit: (A 7a M). Der Bezeichner wurde entfernt; "
                                   "die Einheit bei Bedarf in der Unterrichtsverteilung wieder koppeln."));
    EXPECT_EQ(unit(1).Kopplung, 0);

    lines.clear();
    // Here the ring is intact and only the numbers differ. The ring decides what is coupled, so y
    // gets x's number back and is not separated.
    unit(y).Kopplung = 0;
    EXPECT_FALSE(CheckCouplingChains(plan(), report()));
    EXPECT_THAT(lines, ElementsAre("Verschiedene Kopplungsbezeichner in gekoppelten Einheiten: (C 7b Sp) (A 7a Sp). C 7b Sp "
                                   "bekam den Bezeichner von A 7a Sp; ihn bei Bedarf in der Unterrichtsverteilung \xE4ndern."));
    EXPECT_EQ(unit(y).Kopplung, unit(x).Kopplung);
}

TEST_F(PlanConsistencyTest, TailIntoACycleIsCutOffUnitByUnit)
{
    // Unit 1 leads into the coupling ring but nothing leads back to it.
    const std::size_t x = plan().EinheitenZahl - 1;
    place(1, f.slot(1, 1));
    // The links now run from 1 to x, from x to y and back to x. A walk that waits to return to its
    // start, unit 1, would never end.
    unit(1).Ringnachfolger = static_cast<std::uint16_t>(x);
    // With the same number in all three units, the wrong link is the only fault left to find.
    unit(1).Kopplung = unit(x).Kopplung;
    EXPECT_FALSE(CheckCouplingChains(plan(), report()));
    ASSERT_FALSE(lines.empty());
    // Only the last line is compared, so other lines may come before it.
    EXPECT_EQ(lines.back(), "!!! A 7a M enth\xE4lt fehlerhafte Verkettung; wird getrennt. Die Einheit wurde aus dem Plan "
                            "genommen; sie in der Unterrichtsverteilung neu koppeln und wieder setzen.");
    // An uncoupled unit is its own successor, so separating unit 1 means pointing it at itself and
    // clearing its coupling number.
    EXPECT_EQ(unit(1).Ringnachfolger, 1);
    EXPECT_EQ(unit(1).Kopplung, 0);
    EXPECT_EQ(plan().teacher(tA)->Plan[f.slot(1, 1)], 0);
    EXPECT_EQ(plan().schoolClass(k7a)->Plan[f.slot(1, 1)], 0);
    // The cycle itself stays coupled.
    EXPECT_TRUE(AreInSameCoupling(plan(), x, x + 1));
}

TEST_F(PlanConsistencyTest, TeacherEntriesAgainstUnits)
{
    const std::size_t s = f.slot(2, 3);
    const std::size_t x = plan().EinheitenZahl - 1, y = plan().EinheitenZahl; // A/7a/Sp, C/7b/Sp
    // An entry for another teacher's unit of the same ring: corrected to A's own unit.
    plan().teacher(tA)->Plan[s] = static_cast<std::int16_t>(y);
    // C needs its own entry for the coupling. Without it the coupling would count as missing at a
    // member teacher and be taken out, as the next test shows.
    plan().teacher(tC)->Plan[s] = static_cast<std::int16_t>(y);
    // Out-of-range entries.
    plan().teacher(tB)->Plan[s] = static_cast<std::int16_t>(-(plan().SonderstundenMax + 1));
    // The lowest valid value. Special hours reach down to -SonderstundenMax, so this entry has to
    // survive while the one below it is deleted.
    plan().teacher(tB)->Plan[s + 1] = static_cast<std::int16_t>(-plan().SonderstundenMax);
    EXPECT_FALSE(CheckCouplingChains(plan(), report()));
    // The entry is replaced by A's own unit, and the line says so.
    EXPECT_THAT(lines, ElementsAre(label(2, 3) + ": A hat " + FormatUnitText(plan(), static_cast<int>(y))
                                       + " im Plan eingetragen; wird ersetzt durch " + FormatUnitText(plan(), static_cast<int>(x))
                                       + ". Die Stunde im Plan pr\xFC" "fen.",
                                   label(2, 3) + ": B ung\xFCltiger Planeintrag " + std::to_string(-(plan().SonderstundenMax + 1))
                                       + ". Der Eintrag wurde gel\xF6scht. Die Stunde bei Bedarf neu setzen."));
    EXPECT_EQ(plan().teacher(tA)->Plan[s], static_cast<std::int16_t>(x));
    EXPECT_EQ(plan().teacher(tB)->Plan[s], 0);
    EXPECT_EQ(plan().teacher(tB)->Plan[s + 1], -plan().SonderstundenMax);
}

TEST_F(PlanConsistencyTest, CouplingMissingAtAMemberTeacherIsTakenOut)
{
    const std::size_t s = f.slot(1, 2);
    const std::size_t x = plan().EinheitenZahl - 1;
    place(x, s); // C lacks the coupling at this slot
    EXPECT_FALSE(CheckCouplingChains(plan(), report()));
    ASSERT_EQ(lines.size(), 1u);
    // Unit 0 appears in the text because that is what C's plan holds at this slot: the line names
    // the partner that was expected and then the entry found in its place.
    EXPECT_EQ(lines[0], FormatSlotLabel(plan(), s) + ": " + FormatUnitText(plan(), static_cast<int>(x + 1)) + " ist nicht an "
                            + FormatUnitText(plan(), 0) + " gekoppelt und wird gel\xF6scht. Die Kopplung wurde aus dem Plan "
                            "genommen. Die Stunde bei Bedarf neu setzen.");
    // The coupling is removed from A and from 7a and is not filled in at C. A coupling stands in
    // the plan with all its teachers or not at all.
    EXPECT_EQ(plan().teacher(tA)->Plan[s], 0);
    EXPECT_EQ(plan().schoolClass(k7a)->Plan[s], 0);
}

TEST_F(PlanConsistencyTest, TeacherAndClassPlans)
{
    static constexpr const char* kAdded = " : korrigiert. Der Klassenplan wurde erg\xE4nzt; die Stunde im Plan pr\xFC" "fen.";
    static constexpr const char* kTakenOut =
        " : gel\xF6scht. Die Stunde wurde aus dem Plan der Lehrkraft genommen. Die Stunde bei Bedarf neu setzen.";
    // Teacher A always teaches unit 1 at the slot and only the class side varies. A free class
    // slot is filled from the teacher's plan. An occupied one wins, and the teacher loses the
    // entry. A pseudo class may hold another lesson without a finding.
    struct Case {
        const char* name;
        int classEntry;       // class 7a's entry where A teaches unit 1 (-100: unit 2)
        bool pseudoClass;
        const char* ending;   // "" = no finding
        int classAfter;
        int teacherAfter;
    };
    const Case cases[] = {
        {"free class slot", 0, false, kAdded, 1, 1},
        {"other lesson in the class", -100, false, kTakenOut, -100, 0},
        {"special hour in the class", -3, false, kTakenOut, -3, 0},
        {"pseudo class with another lesson", -100, true, "", -100, 1},
        {"pseudo class left free", 0, true, kAdded, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        const std::size_t s = f.slot(3, 4);
        const int other = 2; // B/7a/D
        // -100 stands for unit 2 in the table and never reaches the plan; other values, such as -3
        // for a special hour, are used as they are.
        const auto resolve = [&](int v) { return v == -100 ? other : v; };
        // Bit 0x80 marks the pseudo class. The whole field is set on each pass, so the mark does
        // not carry over into the next case.
        plan().schoolClass(k7a)->Klassenflags = c.pseudoClass ? 0x80 : 0;
        plan().teacher(tA)->Plan[s] = 1;
        plan().schoolClass(k7a)->Plan[s] = static_cast<std::int16_t>(resolve(c.classEntry));
        // When the class holds unit 2, its teacher B has to hold it too. Otherwise the class entry
        // would disagree with B's plan and bring a finding of its own.
        plan().teacher(tB)->Plan[s] = c.classEntry == -100 ? static_cast<std::int16_t>(other) : 0;
        const bool ok = CheckTeacherClassPlans(plan(), report());
        if (*c.ending == 0) {
            EXPECT_TRUE(ok);
            EXPECT_THAT(lines, ElementsAre());
        } else {
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines[0], label(3, 4) + ": Lehrkraft A stimmt nicht mit Klasse 7a \xFC" "berein" + std::string(c.ending));
        }
        EXPECT_EQ(plan().schoolClass(k7a)->Plan[s], resolve(c.classAfter));
        EXPECT_EQ(plan().teacher(tA)->Plan[s], c.teacherAfter);
        // The cases share one plan and one slot, so the entries are cleared for the next case.
        plan().teacher(tA)->Plan[s] = 0;
        plan().teacher(tB)->Plan[s] = 0;
        plan().schoolClass(k7a)->Plan[s] = 0;
    }
}

TEST_F(PlanConsistencyTest, ClassEntriesOfOtherClassesOrWithoutTeacher)
{
    const std::size_t s = f.slot(4, 1);
    const std::size_t x = plan().EinheitenZahl - 1, y = plan().EinheitenZahl;
    // Both ring members are placed in full first, so that the wrong entry in 7a below is the only
    // fault at this slot.
    place(x, s);
    place(y, s);
    plan().schoolClass(k7a)->Plan[s] = static_cast<std::int16_t>(y); // 7b's ring member: corrected
    plan().schoolClass(k7b)->Plan[s + 1] = 1;                        // 7a's unit, no ring: deleted
    // A class entry whose teacher is free is deleted, while a teacher entry whose class is free is
    // added to the class. The teacher's plan therefore decides whether the lesson takes place.
    plan().schoolClass(k7b)->Plan[s + 2] = 3;                        // A/7b/M, A free there
    EXPECT_FALSE(CheckTeacherClassPlans(plan(), report()));
    EXPECT_THAT(lines, ElementsAre(label(4, 1) + ": Klasse 7a : fehlerhafter Eintrag korrigiert. Die Einheit einer anderen "
                                   "Klasse wurde durch " + FormatUnitText(plan(), static_cast<int>(x))
                                   + " aus derselben Kopplung ersetzt; die Stunde im Plan pr\xFC" "fen.",
                                   FormatSlotLabel(plan(), s + 1) + ": Klasse 7b : fehlerhafter Eintrag gel\xF6scht. Dort stand "
                                   "eine Einheit einer anderen Klasse. Die Stunde bei Bedarf neu setzen.",
                                   FormatSlotLabel(plan(), s + 2) + ": Klasse 7b weicht ab von Lehrkraft A : Eintr\xE4ge "
                                   "gel\xF6scht. Die Stunde wurde aus beiden Pl\xE4nen genommen. Die Stunde bei Bedarf neu "
                                   "setzen."));
    EXPECT_EQ(plan().schoolClass(k7a)->Plan[s], static_cast<std::int16_t>(x));
    EXPECT_EQ(plan().schoolClass(k7b)->Plan[s + 1], 0);
    EXPECT_EQ(plan().schoolClass(k7b)->Plan[s + 2], 0);
}

TEST_F(PlanConsistencyTest, RoomListOfATeacher)
{
    const std::size_t r1 = f.room("R1");
    const std::size_t s = f.slot(1, 5);
    // With a lesson in the slot, A may hold a room there. Without it R1 would be given up as well,
    // and the test could not tell the two faults apart.
    place(1, s);
    TRaumliste& list = plan().teacher(tA)->Raeume[s];
    list.Anzahl = 2;
    list.Raum[1] = 9; // beyond the room count
    list.Raum[2] = static_cast<std::uint16_t>(r1);
    // R1 names A in return, so the valid half of the list agrees on both sides and has to stay.
    plan().room(r1)->Belegung[s] = TRaumbelegung{1, static_cast<std::int16_t>(tA)};
    // The answer is set up before the call because the message box appears while the check is
    // running.
    dialogs.answer(platform::Button::Ok, "Raum-Lehrer_0"); // the two room views disagree
    EXPECT_FALSE(CheckRoomOccupancy(plan(), report()));
    EXPECT_THAT(lines, ElementsAre(label(1, 5) + ": " + GetTeacherFullName(plan(), tA) + " belegt Raum ( Nr:9); wird "
                                   "gel\xF6scht. Diesen Raum gibt es nicht; bei Bedarf im Raumvergabefenster einen Raum "
                                   "zuweisen."));
    EXPECT_EQ(list.Anzahl, 1);
    // R1 has moved up from position 2 to position 1, since the entries in use must be the first
    // Anzahl positions.
    EXPECT_EQ(list.Raum[1], r1);
    EXPECT_EQ(dialogs.messages().size(), 1u); // no box about the test routine
}

TEST_F(PlanConsistencyTest, RoomsWithoutLessonAndOccupantsWithoutRoom)
{
    const std::size_t r1 = f.room("R1");
    const std::size_t r2 = f.room("R2");
    const std::size_t s = f.slot(2, 1);
    // B holds R1 without a lesson.
    TRaumliste& list = plan().teacher(tB)->Raeume[s];
    list.Anzahl = 1;
    list.Raum[1] = static_cast<std::uint16_t>(r1);
    // Room and teacher agree here, which leaves the missing lesson as the only fault. The line
    // shows the plan entry it found as "Wert=0".
    plan().room(r1)->Belegung[s] = TRaumbelegung{1, static_cast<std::int16_t>(tB)};
    // R2 names teacher C, who does not list it, and teacher 99 at the next slot.
    place(4, s);
    // C has a lesson here, so the room's entry is believed and R2 is added to C's list. For
    // teacher 99 there is no list to add to, and the room's entry is cleared instead.
    plan().room(r2)->Belegung[s] = TRaumbelegung{1, static_cast<std::int16_t>(tC)};
    plan().room(r2)->Belegung[s + 1] = TRaumbelegung{1, 99};
    dialogs.answer(platform::Button::Ok, "Raum-Lehrer_0");
    CheckRoomOccupancy(plan(), report());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], label(2, 1) + ": " + GetTeacherFullName(plan(), tB) + " belegt Raum Nr " + std::to_string(r1)
                        + "=R1 ohne Unterrichtseinheit (Wert=0) ; wird gel\xF6scht. Bei Bedarf im Raumvergabefenster neu "
                        "zuweisen.");
    EXPECT_EQ(lines[1], label(2, 1) + ": R2 f\xE4lschlich belegt durch Lehrkraft C;durch Setzen korrigiert. Die Belegung im "
                        "Raumplan pr\xFC" "fen.");
    EXPECT_EQ(lines[2], FormatSlotLabel(plan(), s + 1) + ": R2 belegt durch Lehrkraft (Nr 99); wird gel\xF6scht. Diese "
                        "Lehrkraft gibt es nicht; bei Bedarf im Raumvergabefenster neu zuweisen.");
    EXPECT_EQ(plan().teacher(tB)->Raeume[s].Anzahl, 0);
    EXPECT_TRUE(IsRoomOfTeacherAtSlot(plan(), tC, s, r2));
    EXPECT_EQ(plan().room(r2)->Belegung[s + 1].Lehrer, 0);
}

TEST_F(PlanConsistencyTest, SupervisionDuties)
{
    const std::size_t s = f.slot(1, 3);
    // Invalid place, time and teacher; a duty its teacher does not list.
    const std::size_t bad = addDuty(0, 2);
    plan().Aufsichten[bad].Ort = 5;
    plan().Aufsichten[bad].Zeit = 5;
    // Lehrer is set after addDuty because there is no teacher 77 whose list could take the duty.
    // This one duty gives three lines, for place, time and teacher.
    plan().Aufsichten[bad].Lehrer = 77;
    const std::size_t unlisted = addDuty(0, 2);
    plan().Aufsichten[unlisted].Lehrer = static_cast<std::uint16_t>(tC);
    // A's in-period duty at a slot where A teaches; B's at special hours 5 (fine) and 3.
    place(1, s);
    const std::size_t busy = addDuty(static_cast<std::uint16_t>(tA), static_cast<std::uint8_t>(s), kAufsichtIn);
    // Special hour 5 goes together with a duty and gives no line. Special hour 3 in the next slot
    // does not, and is reported by its name.
    plan().teacher(tB)->Plan[s] = -5;
    addDuty(static_cast<std::uint16_t>(tB), static_cast<std::uint8_t>(s), kAufsichtIn);
    plan().teacher(tB)->Plan[s + 1] = -3;
    const std::size_t both = addDuty(static_cast<std::uint16_t>(tB), static_cast<std::uint8_t>(s + 1), kAufsichtIn);
    // C lists a duty number beyond the table.
    plan().teacher(tC)->Aufsichten[1] = 300;
    // The texts are taken before the check, because it removes the teacher from some of these
    // duties and the lines describe them as they were.
    const std::string busyText = FormatSupervisionText(plan(), busy);
    const std::string bothText = FormatSupervisionText(plan(), both);
    const std::string unlistedText = FormatSupervisionText(plan(), unlisted);

    EXPECT_FALSE(CheckSupervisions(plan(), report()));
    const std::string b = "Aufsicht Nr. " + std::to_string(bad);
    const std::string window = " im Fenster \"Aufsichten u. Verf\xFCgungsstunden\" ";
    EXPECT_THAT(lines,
                ElementsAre(b + ": Ung\xFCltiger Ort wurde gel\xF6scht. Einen Ort" + window + "eintragen.",
                            b + ": Ung\xFCltige Zeitbez. wurde gel\xF6scht. Eine Zeit" + window + "eintragen.",
                            b + ": Ung\xFCltige Lehrkraft wurde gel\xF6scht. Eine Lehrkraft" + window + "einteilen.",
                            "Aufsicht " + unlistedText + ": Ung\xFCltige Lehrkraft wurde gel\xF6scht. C f\xFChrt die Aufsicht "
                                "nicht in ihrer Liste; die Lehrkraft" + window + "neu einteilen.",
                            GetTeacherFullName(plan(), tA) + ": wurde aus Aufsicht " + busyText + " entfernt; hat Unterricht! "
                                "Eine andere Lehrkraft" + window + "einteilen oder den Unterricht verlegen.",
                            GetTeacherFullName(plan(), tB) + ": in Aufsicht " + bothText + " hat zugleich "
                                + plan().Sonderstunden[3].Name.str() + ". Die Aufsicht" + window + "einer anderen Lehrkraft "
                                "geben oder die Sonderstunde verlegen.",
                            GetTeacherFullName(plan(), tC) + ": ung\xFCltige Aufsichtnr 300 wurde gel\xF6scht. Die Aufsichten "
                                "der Lehrkraft" + window + "pr\xFC" "fen."));
    EXPECT_EQ(plan().Aufsichten[busy].Lehrer, 0);
    // A lesson and a duty in the same period cannot both stand. The lesson stays, and the duty is
    // cleared on both sides, in its own entry and in A's list.
    EXPECT_EQ(plan().teacher(tA)->Aufsichten[1], 0);
    EXPECT_EQ(plan().Aufsichten[both].Lehrer, tB); // reported only
    EXPECT_EQ(plan().teacher(tC)->Aufsichten[1], 0);
}

TEST_F(PlanConsistencyTest, TwoDutiesInOnePeriodKeepTheFirst)
{
    const std::size_t s = f.slot(2, 2);
    // A has no lesson at this slot, so the clash is between the two duties alone. The third duty
    // lies three slots later and must not be touched.
    addDuty(static_cast<std::uint16_t>(tA), static_cast<std::uint8_t>(s), kAufsichtIn);
    const std::size_t second = addDuty(static_cast<std::uint16_t>(tA), static_cast<std::uint8_t>(s), kAufsichtIn);
    const std::size_t third = addDuty(static_cast<std::uint16_t>(tA), static_cast<std::uint8_t>(s + 3), kAufsichtIn);
    const std::string text = FormatSupervisionText(plan(), second);
    EXPECT_FALSE(CheckSupervisions(plan(), report()));
    EXPECT_THAT(lines, ElementsAre(GetTeacherFullName(plan(), tA) + ": wurde aus Aufsicht " + text + " entfernt; hat andere "
                                   "Aufsicht! Eine andere Lehrkraft im Fenster \"Aufsichten u. Verf\xFCgungsstunden\" "
                                   "einteilen."));
    const auto& list = plan().teacher(tA)->Aufsichten;
    // The list held 1, 2, 3 and becomes 1, 3, 0. The first duty stays, and the third moves up
    // because entries are kept without gaps.
    EXPECT_EQ(list[1], 1);
    EXPECT_EQ(list[2], third); // packed
    EXPECT_EQ(list[3], 0);
}

TEST_F(PlanConsistencyTest, DuplicateCouplingIdentifierGetsANewCoupling)
{
    // A second ring (B/7a/D + B/7b/M) carries the first coupling's number.
    const std::size_t x = plan().EinheitenZahl - 1;
    const std::uint16_t k = unit(x).Kopplung;
    SetCouplingName(plan(), k, "S1");
    // Both links are needed: 2 leads to 5 and 5 back to 2, which closes a ring of its own. The
    // ring is sound, so the shared number is the only fault.
    unit(2).Ringnachfolger = 5;
    unit(5).Ringnachfolger = 2;
    unit(2).Kopplung = k;
    unit(5).Kopplung = k;
    dialogs.answer(platform::Button::Ok, "Kopplungsbezeichner S1 kommt erneut bei");
    // The result is true even though a line is written and a finding counted. A caller cannot take
    // true to mean that nothing was changed.
    EXPECT_TRUE(CheckDuplicateCouplingNames(plan(), report()));
    ASSERT_EQ(lines.size(), 1u);
    // Unit 2 comes first and keeps the number; the sports ring moves to a new coupling.
    EXPECT_EQ(lines[0], "Kopplungsbezeichner S1 kommt erneut bei " + FormatUnitText(plan(), static_cast<int>(x))
                            + " vor korrigiert durch " + GetCouplingName(plan(), unit(x).Kopplung)
                            + ". Den Bezeichner bei Bedarf in der Unterrichtsverteilung \xE4ndern.");
    EXPECT_EQ(unit(2).Kopplung, k);
    EXPECT_EQ(unit(5).Kopplung, k);
    EXPECT_NE(unit(x).Kopplung, k);
    // The new number has to reach the whole ring; units of one ring with different numbers would
    // be a finding for CheckCouplingChains.
    EXPECT_EQ(unit(x + 1).Kopplung, unit(x).Kopplung);
    EXPECT_FALSE(GetCouplingName(plan(), unit(x).Kopplung).empty());
    EXPECT_EQ(findings, 1);
}

TEST_F(PlanConsistencyTest, SaveCheckWarnsQuietlyAndLeavesThePlanAlone)
{
    unit(1).Klasse = 0;
    const std::size_t units = plan().EinheitenZahl;
    dialogs.answer(platform::Button::Ok, "KORVA hat Fehler in der Datenstruktur erkannt.");
    // The result is false and one error box appears, but the broken unit stays in the plan, where
    // CheckLessonUnits would have deleted it.
    EXPECT_FALSE(CheckPlanDataBeforeSave(plan()));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].caption, "Wichtig!");
    EXPECT_EQ(dialogs.messages()[0].icon, platform::MessageIcon::Error);
    EXPECT_EQ(plan().EinheitenZahl, units);
    EXPECT_EQ(unit(1).Klasse, 0);
}

TEST_F(PlanConsistencyTest, SaveCheckOfASoundPlanOrOnlyADuplicateIdentifierSaysNothing)
{
    EXPECT_TRUE(CheckPlanDataBeforeSave(plan()));
    // Builds the same double use of a number as the test before last, but without a queued answer,
    // as no box is expected.
    const std::uint16_t k = unit(plan().EinheitenZahl).Kopplung;
    unit(2).Ringnachfolger = 5;
    unit(5).Ringnachfolger = 2;
    unit(2).Kopplung = k;
    unit(5).Kopplung = k;
    // No box about the duplicate: its repair would be thrown away with the copy.
    EXPECT_TRUE(CheckPlanDataBeforeSave(plan()));
    // Covers both calls, the one on the sound plan and the one with the duplicate.
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(unit(2).Kopplung, k);
}

// One kind of damage per check; every repair line names what was damaged, what became of it and
// where the user looks after it.
class RepairLineTest : public PlanConsistencyTest {
public:
    using PlanConsistencyTest::addDuty;
    using PlanConsistencyTest::addRoomGroup;
    using PlanConsistencyTest::f;
    using PlanConsistencyTest::place;
    using PlanConsistencyTest::plan;
    using PlanConsistencyTest::tB;
    using PlanConsistencyTest::unit;
};

struct RepairCase {
    const char* name;
    // A plain function pointer, so the lambda captures nothing and gets the test object passed in.
    // As it is not a member of the fixture, it reaches only what RepairLineTest makes public.
    void (*damage)(RepairLineTest&);
    // The checks in the table share this signature, so one test body can run them all.
    bool (*check)(tdaten2&, const CheckReport&);
    std::string finding; // how the line starts: the finding in its established words
    std::string advice;  // what to do about it, after the finding
};

const RepairCase kRepairCases[] = {
    {"UnitWithoutClass", [](RepairLineTest& t) { t.unit(2).Klasse = 0; }, CheckLessonUnits,
     "Ung\xFCltige Einheit Nr. 2  Klasse=0 Lehrer=B Fach=D   gel\xF6scht. ", "in der Unterrichtsverteilung neu anlegen"},
    {"CouplingNameOfAnUncoupledUnit", [](RepairLineTest& t) { t.unit(1).Kopplung = t.unit(t.plan().EinheitenZahl).Kopplung; },
     CheckCouplingChains, "Kopplungsbezeichner in ungekoppelter Einheit: (A 7a M). ",
     "in der Unterrichtsverteilung wieder koppeln"},
    {"SupervisionLinkOutsideTheCoupling",
     [](RepairLineTest& t) {
         // Unit 1 names unit 2 as its partner although the two are not coupled. The flag belongs
         // to the damage, as it marks the first of these links as set.
         t.unit(1).Betreut[1] = 2;
         t.unit(1).Flags |= UnitFlag::SupervisedFirst;
     },
     CheckCouplingChains, "Falscher Bezug bei Betreuung bei (A 7a M). ", "neu eintragen"},
    {"TeacherEntryOutOfRange",
     [](RepairLineTest& t) { t.plan().teacher(t.tB)->Plan[t.f.slot(1, 1)] = static_cast<std::int16_t>(t.plan().EinheitenZahl + 1); },
     CheckCouplingChains, "Mo 1: B ung\xFCltiger Planeintrag ", "Die Stunde bei Bedarf neu setzen."},
    {"ClassEntryOfAnotherClass", [](RepairLineTest& t) { t.plan().schoolClass(2)->Plan[t.f.slot(1, 1)] = 1; },
     CheckTeacherClassPlans, "Mo 1: Klasse 7b : fehlerhafter Eintrag gel\xF6scht. ", "Die Stunde bei Bedarf neu setzen."},
    {"RoomBeyondTheRooms",
     [](RepairLineTest& t) {
         // The lesson comes first, so that the unknown room is the only fault and not a room held
         // without a lesson.
         t.place(1, t.f.slot(1, 1));
         TRaumliste& list = t.plan().teacher(t.unit(1).Lehrer)->Raeume[t.f.slot(1, 1)];
         list.Anzahl = 1;
         list.Raum[1] = 9;
     },
     CheckRoomOccupancy, "Mo 1: A belegt Raum ( Nr:9); wird gel\xF6scht. ", "im Raumvergabefenster einen Raum zuweisen"},
    {"DutyAtAPlaceThatIsGone",
     [](RepairLineTest& t) { t.plan().Aufsichten[t.addDuty(0, 1)].Ort = 99; }, CheckSupervisions,
     "Aufsicht Nr. 1: Ung\xFCltiger Ort wurde gel\xF6scht. ", "im Fenster \"Aufsichten u. Verf\xFCgungsstunden\""},
    {"RoomGroupWithAnUnknownRoom", [](RepairLineTest& t) { t.addRoomGroup({42}); }, CheckSubjectRoomGroups,
     "Ung\xFCltige Raumnummer in Fachraumgruppe 1. ", "in den Grunddaten pr\xFC" "fen"},
};

// Joins the fixture with the table row, so every row runs as a test of its own on a fresh plan.
class RepairLines : public RepairLineTest, public ::testing::WithParamInterface<RepairCase> {};

TEST_P(RepairLines, KeepTheFindingsWordsAndAddWhereToLook)
{
    const RepairCase& c = GetParam();
    c.damage(*this);
    // Of the checks in the table, this one is given an answer for a message box. Comparing the
    // function pointers picks out its row without another field in the table.
    if (c.check == CheckRoomOccupancy)
        dialogs.answer(platform::Button::Ok, "Raum-Lehrer_0"); // the two room views disagree
    EXPECT_FALSE(c.check(plan(), report()));
    ASSERT_FALSE(lines.empty());
    // Every line has to begin with the finding of this row, so damage that set off a second kind
    // of finding would fail here.
    for (const std::string& line : lines) {
        EXPECT_EQ(line.rfind(c.finding, 0), 0u) << line;
        EXPECT_GT(line.find(c.advice), c.finding.size() - 1) << line;
    }
}

// The third argument takes the test name from the row. Names have to be unique and made of
// letters, digits or underscores, which is why they are written without spaces.
INSTANTIATE_TEST_SUITE_P(EveryCheck, RepairLines, ::testing::ValuesIn(kRepairCases),
                         [](const ::testing::TestParamInfo<RepairCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace checks_testing
