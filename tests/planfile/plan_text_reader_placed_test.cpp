/*
 * Checks the lines that come after the base data: placed lessons (PL), special hours of teachers,
 * classes and rooms (PLS, PKS, PRS), and pupils (D) with their lists. The fixture's read puts the
 * same small school in front of the lines of a test, reads the whole text and returns the messages
 * that matter. Tests then look at the same lesson from several sides, since a placement shows up
 * in the plans of the teacher, the class and the room. A line that cannot be placed mostly gives a
 * message and leaves the slot as it was.
 */
#include "plan_builder.h"
#include "planfile_test_support.h"

#include "plandata/plan_entries.h"
#include "plandata/scrambler.h"
#include "plandata/tdaten2.h"

#include <memory>

namespace planfile_tests {
namespace {

using namespace korva;

// The numbers used in the tests follow from the order of the lines in read: teachers Ab 1, Cd 2,
// Ef 3; subjects M 1, D 2; classes 5a 1, 5b 2, AG 3; rooms R1 to R5 as 1 to 5. New base lines
// belong after those of their kind, or the expected numbers shift.
class PlanFilePlacedLines : public PlanFileTest {
protected:
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    // The header goes in front of the base data, for settings such as WP that have to be known
    // before later lines are read. The lines of the test follow the base data, because a placement
    // ends the phase in which such data is accepted.
    ReadResult read(std::vector<std::string> lines, std::string header = "")
    {
        std::string text = PlanFileText({header, "\"L1\",\"Ab\",,,,,,,,,,,,\"P\"", "\"L2\",\"Cd\",,,,,,,,,,,,\"P\"", "\"L3\",\"Ef\"",
                                         "\"R1\",\"R1\"", "\"R2\",\"R2\"", "\"R3\",\"R3\"", "\"R4\",\"R4\"", "\"R5\",\"R5\"",
                                         "\"F1\",\"M\"", "\"F2\",\"D\"", "\"K1\",\"5a\"", "\"K2\",\"5b\"",
                                         "\"K3\",\"AG\",,,,,,,,,,\"P\""});
        for (const std::string& l : lines)
            text += l + "\r\n";
        ReadResult r;
        r.ok = ReadPlanText(*plan, text, &r.messages);
        // The files here have no week lines: the default week and its notice.
        std::erase_if(r.messages, [](const std::string& m) { return m.find("Standardwerte") != std::string::npos; });
        DropEndOfFileNotice(r.messages);
        return r;
    }
    // A positive value is the number of a teaching unit, 0 is free, and a negative value is a
    // special hour. Days and slots count from 1, so slot 1 is Mo 1.
    std::int16_t teacherAt(std::size_t t, std::size_t s) const { return plan->Lehrer[t]->Plan[s]; }
    std::int16_t classAt(std::size_t k, std::size_t s) const { return plan->Klassen[k]->Plan[s]; }
};

TEST_F(PlanFilePlacedLines, ALessonIsPlacedWithItsWholeCoupling)
{
    // The shared p couples both units, so the one PL line for Ab also places Cd with 5b. The later
    // line for Cd names the same hour and only adds room R3 for that teacher.
    auto r = read({"\"U1\",\"Ab\",\"M\",\"5a\",\"p\"", "\"U2\",\"Cd\",\"M\",\"5b\",\"p\"",
                   "\"PL\",\"Mo 1\",\"Ab\",\"5a\",\"M\",\"R1| |R2|R1|Zz|R3|R4|R5\",\"fix\"", "\"PL\",\"Mo 1\",\"Cd\",\"5b\",\"M\",\"R3\"",
                   "\"PL\",\"Mo 2\",\"Ab\",\"5b\",\"D\",\"R2\""});
    // The writer places only the units it writes: a placement of another was lost with its unit.
    ASSERT_EQ(r.messages.size(), 1u) << r.joined();
    EXPECT_NE(r.messages[0].find("Die Plandatei ist unvollst\xE4ndig: Zeile "), std::string::npos) << r.joined();
    EXPECT_NE(r.messages[0].find("(PL Ab Mo 2) verplant die Unterrichtseinheit Ab 5b D, die in der Datei fehlt."),
              std::string::npos) << r.joined();
    EXPECT_EQ(teacherAt(1, 1), 1);
    EXPECT_EQ(teacherAt(2, 1), 2);
    EXPECT_EQ(classAt(1, 1), 1);
    EXPECT_EQ(classAt(2, 1), 2);
    EXPECT_TRUE(IsTeacherLessonFixed(*plan, 2, 1)) << "fixing marks the whole ring";
    // Counted once, although two PL lines name this hour of the coupling.
    EXPECT_EQ(plan->Einheiten[1]->Verplant, 1);
    const TRaumliste& rooms = plan->Lehrer[1]->Raeume[1];
    // From R1| |R2|R1|Zz|R3|R4|R5 the blank, the repeated R1 and the unknown Zz are skipped
    // without using a place. R5 would be the fifth room and is left out.
    ASSERT_EQ(rooms.Anzahl, 4) << "four distinct known rooms";
    EXPECT_EQ(rooms.Raum[1], 1);
    EXPECT_EQ(rooms.Raum[2], 2);
    EXPECT_EQ(rooms.Raum[3], 3);
    EXPECT_EQ(rooms.Raum[4], 4);
    EXPECT_EQ(plan->Raeume[3]->Belegung[1].Anzahl, 2) << "R3 is used by both teachers";
    EXPECT_EQ(plan->Raeume[3]->Belegung[1].Lehrer, 1);
    EXPECT_EQ(teacherAt(1, 2), 0) << "no unit Ab/5b/D";
    EXPECT_EQ(plan->Lehrer[1]->Raeume[2].Anzahl, 0);
}

TEST_F(PlanFilePlacedLines, PlacingProblemsAreReported)
{
    // The two units share 5a but are not coupled, so after Ab is placed on Mo 1 the class has no
    // room for Cd there. Ab's lesson also blocks the special hour on the same slot.
    auto r = read({"\"U1\",\"Ab\",\"M\",\"5a\"", "\"U2\",\"Cd\",\"M\",\"5a\"",
                   "\"PL\",\"Mo 1\",\"Ab\",\"5a\",\"M\"", "\"PL\",\"Mo 1\",\"Cd\",\"5a\",\"M\"",
                   "\"PL\",\"Mo 7\",\"Cd\",\"5a\",\"M\"", "\"PL\",\"Xy 1\",\"Cd\",\"5a\",\"M\"", "\"PL\",\"Mo 1\",\"Zz\"",
                   "\"PLS\",\"Mo 1\",\"Ab\",\"Spr.st\"", "\"PKS\",\"Zz\"", "\"PRS\",\"Zz\""});
    for (const char* m : {"PL Cd Mo 1 Unterrichtseinheit Cd 5a M konnte nicht verplant werden",
                          "PL Ung\xFCltiges TagStundenk\xFCrzel Xy 1", "PL Ung\xFCltiges Lehrerk\xFCrzel Zz",
                          "PLS Ab Mo 1 Sonderstunde Spr.st konnte nicht verplant werden",
                          "Falsches Klassenk\xFCrzel Zz", "Falsches Raumk\xFCrzel Zz"})
        EXPECT_TRUE(HasMessage(r.messages, m)) << m << "\n" << r.joined();
    EXPECT_EQ(teacherAt(2, plan->slotAt(1, 7)), 2) << "the afternoon of a class read from a file is free";
}

TEST_F(PlanFilePlacedLines, ARealLessonReplacesAPseudoLessonInTheClassPlan)
{
    // The P makes U1 a pseudo lesson. The three placements all aim at Mo 1 of 5a, and their order
    // matters: pseudo, then real, then a second real one.
    auto r = read({"\"U1\",\"Ab\",\"M\",\"5a\",,,,,,,\"P\"", "\"U2\",\"Cd\",\"M\",\"5a\"", "\"U3\",\"Ef\",\"M\",\"5a\"",
                   "\"PL\",\"Mo 1\",\"Ab\",\"5a\",\"M\"", "\"PL\",\"Mo 1\",\"Cd\",\"5a\",\"M\"", "\"PL\",\"Mo 1\",\"Ef\",\"5a\",\"M\""});
    EXPECT_EQ(classAt(1, 1), 2);
    EXPECT_EQ(plan->Klassen[1]->Slotflags[1] & 0x40, 0x40);
    // Only the class plan changes hands; Ab keeps the pseudo lesson in the teacher plan.
    EXPECT_EQ(teacherAt(1, 1), 1);
    EXPECT_EQ(teacherAt(3, 1), 0) << "the class holds a real lesson already";
    EXPECT_TRUE(HasMessage(r.messages, "PL Ef Mo 1 Unterrichtseinheit Ef 5a M konnte nicht verplant werden"));
}

TEST_F(PlanFilePlacedLines, StaffCouncilHoursGoToEveryMember)
{
    // Ab and Cd have a P in field 14 of their teacher lines and Ef does not. Both name the same
    // hour, and the second line must not be reported as a clash. An unknown name such as nichts is
    // dropped without a message.
    auto r = read({"\"PLS\",\"Mo 3\",\"Ab\",\" P.Rat\"", "\"PLS\",\"Mo 3\",\"Cd\",\" P.Rat\"", "\"PLS\",\"Mo 3\",\"Ef\",\" frei \"",
                   "\"PLS\",\"Mo 4\",\"Ef\",\"nichts\""});
    EXPECT_TRUE(r.messages.empty()) << r.joined();
    const std::size_t s = plan->slotAt(1, 3);
    EXPECT_EQ(teacherAt(1, s), -6);
    EXPECT_EQ(teacherAt(2, s), -6);
    EXPECT_EQ(teacherAt(3, s), -8);
    EXPECT_EQ(teacherAt(3, plan->slotAt(1, 4)), 0);
}

TEST_F(PlanFilePlacedLines, ClassAndRoomSpecialHours)
{
    // Each field after the name is one day, and item n between the bars is lesson n. In |Mittag|||
    // ----|Mittag|Mittag the empty items leave lessons 1, 3 and 4 alone, Mittag goes to 2, 6 and
    // 7, and the dashes to 5.
    auto r = read({"\"U1\",\"Ab\",\"M\",\"5a\"", "\"U2\",\"Cd\",\"M\",\"5b\"", "\"PL\",\"Mo 1\",\"Ab\",\"5a\",\"M\",\"R1\"",
                   "\"PL\",\"Mo 1\",\"Cd\",\"5b\",\"M\",\"R1\"", "\"PKS\",\"5a\",\"|Mittag||| ----|Mittag|Mittag\",\" ----|?|x\"",
                   "\"PKS\",\"5b\",\"Mittag\"", "\"PRS\",\"R1\",\"Cd|Mittag\"", "\"PRS\",\"R2\",\" ----\"", "\"PRS\",\"R1\",\"Ef\""});
    EXPECT_EQ(classAt(1, plan->slotAt(1, 2)), -13);
    EXPECT_EQ(classAt(1, plan->slotAt(1, 5)), -1);
    EXPECT_EQ(classAt(1, plan->slotAt(1, 7)), -13) << "an afternoon";
    EXPECT_EQ(classAt(1, plan->slotAt(1, 8)), 0);
    EXPECT_EQ(classAt(1, plan->slotAt(2, 1)), -1);
    // 5b already has Cd's lesson in this slot.
    EXPECT_TRUE(HasMessage(r.messages, "Mo 1 5b Sonderstunde Mittag konnte nicht verplant werden")) << r.joined();
    // Both teachers use R1 on Mo 1, and the PRS line picks Cd as the one shown. The later line for
    // Ef changes nothing, since Ef has no lesson there.
    EXPECT_EQ(plan->Raeume[1]->Belegung[1].Lehrer, 2) << "the second user is the recorded occupant";
    EXPECT_EQ(plan->Raeume[1]->Belegung[plan->slotAt(1, 2)].Lehrer, -13);
    EXPECT_EQ(plan->Raeume[2]->Belegung[1].Lehrer, -1);
}

TEST_F(PlanFilePlacedLines, PupilsAreReadAndTheirListsFollowThem)
{
    const std::string name = ScrambleText(0, 1, "M\xFCller");
    // The list VS1 comes before the pupils and uses their file numbers. The D5 line with a blank
    // name is refused but does not use up the number, so the next D5 line is accepted, while a
    // second D2 is a duplicate.
    auto r = read({"\"VS1\",\"2|5|\"", "\"U1\",\"Ab\",\"M\",\"5a\",,,,,,,,,,,,,,,,,,,,,,\"1\"",
                   "\"D0\",\"x\"", "\"D2\",\"" + name + "\",\"" + ScrambleText(0, 1, "Lea") + "\",\"5a-lang\",\"5\",\"w\",\"ev\",\"Ethik\",\"E| |F\",\"P1\",,\"M|D|\"",
                   "\"D2\",\"x\"", "\"D5\",\"   \"", "\"D5\",\"b\",,,,\"m\"", "\"D2048\",\"x\""},
                  "\"WP\",\"0\",\"1\"");
    for (const char* m : {"D0 Ung\xFCltige  Sch\xFClernummer ", "D2 Doppelter  Sch\xFCler ",
                          "D5 Ung\xFCltiger  Sch\xFClername ", "D2048 Ung\xFCltige  Sch\xFClernummer "})
        EXPECT_TRUE(HasMessage(r.messages, m)) << m;
    ASSERT_EQ(plan->SchuelerZahl, 2);
    const TSchueler& p = *plan->Schueler[1];
    EXPECT_EQ(p.Name, "M\xFCller");
    EXPECT_EQ(p.Vorname, "Lea");
    EXPECT_EQ(p.Klasse, "5a-la");
    EXPECT_EQ(p.Geschlecht, 2);
    // The w is kept as a course entry as well as being turned into Geschlecht 2.
    EXPECT_EQ(p.Kurse[2], "w");
    EXPECT_EQ(p.Kurse[5], "E");
    // Unlike in a room list, a blank item keeps its place here: E, blank, F fill courses 5, 6 and
    // 7. P1 from the next field goes to 9, so a short list does not move what follows.
    EXPECT_EQ(p.Kurse[6], "") << "a blank item leaves the course empty";
    EXPECT_EQ(p.Kurse[7], "F");
    EXPECT_EQ(p.Kurse[9], "P1");
    EXPECT_TRUE(IsSetMember(1, p.Faecher) && IsSetMember(2, p.Faecher));
    EXPECT_EQ(plan->Schueler[2]->Geschlecht, 1);
    // Pupils 2 and 5 of the file are numbered 1 and 2; the list follows.
    const TAuswahlMenge& list = plan->Personenlisten[1]->Menge;
    EXPECT_TRUE(IsSetMember(1, list));
    EXPECT_TRUE(IsSetMember(2, list));
    EXPECT_FALSE(IsSetMember(5, list));
}

TEST_F(PlanFilePlacedLines, UnusedOrEmptyPupilListsAreDeleted)
{
    // List 2 is used by U1 but names only pupil 7, who does not exist. List 3 is used by U2 and
    // holds pupil 1, so it alone stays.
    auto r = read({"\"VS1\",\"1|\"", "\"VS2\",\"7|\"", "\"VS3\",\"1|\"", "\"VL4\",\"Ab|\"",
                   "\"U1\",\"Ab\",\"M\",\"5a\",,,,,,,,,,,,,,,,,,,,,,\"2\"", "\"U2\",\"Cd\",\"M\",\"5a\",,,,,,,,,,,,,,,,,,,,,,\"3\"",
                   "\"D1\",\"Eins\""});
    ASSERT_EQ(plan->PersonenlistenZahl, 1) << "list 1 is unused, list 2 holds no pupil, list 4 no subject's";
    EXPECT_EQ(plan->Einheiten[1]->Schuelerliste, 0);
    // Old list 3 has moved up to number 1, and the unit's reference has to move with it. U1 above
    // lost its list and goes back to 0.
    EXPECT_EQ(plan->Einheiten[2]->Schuelerliste, 1);
    EXPECT_EQ(plan->Personenlisten[1]->Art, 1);
}

} // namespace
} // namespace planfile_tests
