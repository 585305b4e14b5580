/*
 * Feeds single base-data lines (teachers, classes, rooms, subjects, groups, school types) through
 * the plan text reader and checks what lands in the plan tables and which messages come back. A
 * test builds quoted, comma-separated lines, reads them into its own plan with ReadLines or
 * ReadPlanText, then looks at counts, fields and messages. Table entries count from 1, and a
 * reference of 0 means that nothing was found. Several lines name things defined further down, so
 * the reader can settle such references only once the later lines are known.
 */
#include "plan_builder.h"
#include "planfile_test_support.h"

#include "plandata/scrambler.h"
#include "plandata/tdaten2.h"
#include "plandata/time_wishes.h"

#include <memory>

namespace planfile_tests {
namespace {

using namespace korva;

// Googletest builds a new fixture object for each test, so a plan holds no entries left by another
// test.
class PlanFileBaseLines : public PlanFileTest {
protected:
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
};

// An L line with the given fields 2.. (field n at position n - 2).
std::string teacherLine(std::vector<std::string> fields)
{
    std::string line = "\"L1\"";
    // An empty string becomes a bare comma, so later fields keep their numbers: "Ab", "", "x"
    // gives "L1","Ab",,"x".
    for (const std::string& f : fields)
        line += f.empty() ? "," : ",\"" + f + "\"";
    return line;
}

TEST_F(PlanFileBaseLines, TeacherFieldsAreCheckedAndClamped)
{
    // The 36 elements are fields 2 to 37. Those not set below still go out as bare commas, so the
    // reader sees them as present but empty.
    std::vector<std::string> f(36);
    f[0] = "Ab";       // 2
    f[4] = "herr";     // 6
    // Comma and dot both work as the decimal sign. 26,5 ends as 26, 2,000 as 2 and 1.5 as 1, while
    // 12,25 in field 36 keeps its fraction.
    f[5] = "26,5";     // 7 UPZ
    f[6] = "2,000";    // 8
    f[7] = "1.5";      // 9
    f[10] = "999";     // 12 SollStunden, at most the slots
    f[11] = "T5";      // 13
    f[12] = "dp";      // 14
    f[13] = "30";      // 15 -> 20
    f[14] = "5";       // 16
    f[15] = "3";       // 17: subtracted from 16
    f[20] = "99";      // 22 -> 50
    f[22] = "";        // 24: no N
    f[23] = "Di,Fr,";  // 25
    f[24] = "1";       // 26, raised to the two fixed free days
    // The colour is written as a signed 32-bit number: -16777211 is -0x1000000 + 5, which has the
    // bit pattern 0xFF000005.
    f[25] = "-16777211"; // 27
    f[33] = "R1";      // 35
    f[34] = "12,25";   // 36
    auto r = ReadLines(*plan, {teacherLine(f)});
    ASSERT_EQ(plan->LehrerZahl, 1);
    const TLehrer& t = *plan->Lehrer[1];
    EXPECT_EQ(t.Anrede, 2);
    EXPECT_EQ(t.UPZ, 26) << "whole hours once the file is read";
    EXPECT_EQ(t.Ermaessigungen, 2);
    EXPECT_EQ(t.Anrechnungen, 1);
    EXPECT_EQ(t.AbzugSumme, 3) << "a line with 36 fields: reductions and credits";
    EXPECT_EQ(t.SollStunden, plan->SlotZahl);
    EXPECT_EQ(t.Flags, 4 | 8) << "N is not set when field 24 is empty";
    EXPECT_EQ(t.Funktion, 1 | 2);
    EXPECT_EQ(t.Lueckengewicht, 20);
    // 5 from field 16 less 3 from field 17.
    EXPECT_EQ(t.Doppellueckengewicht, 2);
    EXPECT_EQ(t.Zusatzgewicht, 0);
    EXPECT_EQ(t.MaxHohlstunden, 50);
    // Monday is bit 0, so Di gives 0x2 and Fr gives 0x10. Two days are set, which is why FreieTage
    // below is 2 and not the 1 of field 26.
    EXPECT_EQ(t.FesteFreieTage, 0x2 | 0x10);
    EXPECT_EQ(t.FreieTage, 2);
    EXPECT_EQ(t.Farbe, 0xFF000005u);
    EXPECT_EQ(t.MaxStundenProTag, 6) << "an empty field gives the default";
    EXPECT_EQ(t.MaxNachmittage, 3);
    EXPECT_FLOAT_EQ(t.SollUsNeu, 12.25f);
    EXPECT_EQ(t.Planname, "") << "field 3 is present and empty";
    EXPECT_EQ(t.Name, "");
    EXPECT_EQ(t.Lehrerraum, 0) << "no room R1 in the file";
}

TEST_F(PlanFileBaseLines, ShortNamesMustBeNewAndTagNumbersAreIgnored)
{
    // Entries are numbered in reading order: the teacher tagged L9 becomes number 1, and the line
    // tagged L1 fails because Ab is taken. Names are cut before they are compared, so abcdeX
    // becomes abcde and collides with the cut abcdefg. A missing or empty name is refused too.
    auto r = ReadLines(*plan, {"\"L9\",\"Ab\"", "\"L1\",\"Ab\"", "\"L2\",\"abcdefg\"", "\"L3\",\"abcdeX\"", "\"L4\"",
                               "\"R1\",\"R1\"", "\"R2\",\"R1\"", "\"F1\",\"M\"", "\"F2\",\"M\"", "\"F3\",",
                               "\"K1\",\"5a\"", "\"K2\",\"5a\""});
    EXPECT_EQ(plan->LehrerZahl, 2);
    EXPECT_EQ(plan->Lehrer[1]->Kuerzel, "Ab");
    EXPECT_EQ(plan->Lehrer[2]->Kuerzel, "abcde") << "cut to five characters";
    // Messages quote the tag and the uncut name from the file, so an empty name leaves a trailing
    // blank. The umlauts are single bytes. A hex escape runs on over following hex digits, so
    // check the next letter when changing these texts.
    for (const char* m : {"L1 Ung\xFCltiges Lehrerk\xFCrzel Ab", "L3 Ung\xFCltiges Lehrerk\xFCrzel abcdeX",
                          "L4 Ung\xFCltiges Lehrerk\xFCrzel ", "R2 Ung\xFCltiges Raumk\xFCrzel R1",
                          "F2 Ung\xFCltiges Fachk\xFCrzel M", "F3 Ung\xFCltiges Fachk\xFCrzel ",
                          "K2 Ung\xFCltiges Klassenk\xFCrzel 5a"})
        EXPECT_TRUE(HasMessage(r.messages, m)) << m << "\n" << r.joined();
}

TEST_F(PlanFileBaseLines, FullTablesAreReported)
{
    std::string text = PlanFileText({});
    for (int i = 1; i <= 251; ++i)
        text += "\"L" + std::to_string(i) + "\",\"T" + std::to_string(i) + "\"\r\n";
    for (int i = 1; i <= 401; ++i)
        text += "\"K" + std::to_string(i) + "\",\"K" + std::to_string(i) + "\"\r\n";
    std::vector<std::string> messages;
    ASSERT_TRUE(ReadPlanText(*plan, text, &messages));
    EXPECT_EQ(plan->LehrerZahl, 250);
    EXPECT_EQ(plan->KlassenZahl, 400);
    EXPECT_TRUE(HasMessage(messages, "L251 Keine weitere Lehrkraft m\xF6glich"));
    EXPECT_TRUE(HasMessage(messages, "K401 Keine weitere Klasse m\xF6glich"));
}

TEST_F(PlanFileBaseLines, RemarksAreUnscrambledWhenTheFileSaysSo)
{
    // The remark is scrambled here and must come back as plain text. The WP line has 1 and then 0
    // for this; the pupil names in the placed-lines tests are unscrambled with 0 and then 1.
    const std::string remark = ScrambleText(0, 1, "geheim");
    auto r = ReadLines(*plan, {"\"WP\",\"1\",\"0\"", "\"L1\",\"Ab\"", "\"K1\",\"5a\"", "\"LB1\",\"Ab\",\"" + remark + "\"",
                               "\"KB1\",\"5a\",\"" + remark + "\",\"" + remark + "\"", "\"LB1\",\"Xy\",\"x\"",
                               "\"LC1\",\"Ab\",\"Stufe|12\",\"ohne\",\"|x\""});
    EXPECT_EQ(plan->Lehrer[1]->Bemerkung, "geheim");
    EXPECT_EQ(plan->Lehrer[1]->Zusatzinfo, "");
    EXPECT_EQ(plan->Klassen[1]->Zusatzinfo, "geheim");
    const TLehrer& t = *plan->Lehrer[1];
    EXPECT_EQ(t.Infos[1].Schluessel, "Stufe");
    EXPECT_EQ(t.Infos[1].Wert, 12);
    EXPECT_EQ(t.Infos[2].Schluessel, "ohne");
    // -100001 marks an entry without a number, so it can be told apart from a real 0.
    EXPECT_EQ(t.Infos[2].Wert, -100001);
    EXPECT_EQ(t.Infos[3].Wert, -100001) << "no number after the bar";
    EXPECT_EQ(t.Infos[4].Wert, -100001) << "field missing";
}

TEST_F(PlanFileBaseLines, TimeWishesAndLessonFormsGoToSlotsOnly)
{
    // A wish is its digit less 3: 0 gives -3, 9 gives 6, and the 6 at the end of the second string
    // gives 3. The x counts like a 0. Each string is one day and each character one lesson.
    auto r = ReadLines(*plan, {"\"L1\",\"Ab\"", "\"K1\",\"5a\"", "\"LQ1\",\"Ab\",\"0x9\",\"3336\"",
                               "\"KD1\",\"5a\",\"eDdEz\",,,,,\"DDD\""});
    EXPECT_EQ(GetTimeWish(*plan, 2, 1, 1, 1), -3);
    EXPECT_EQ(GetTimeWish(*plan, 2, 1, 2, 1), -3) << "a non-digit";
    EXPECT_EQ(GetTimeWish(*plan, 2, 1, 3, 1), 6);
    EXPECT_EQ(GetTimeWish(*plan, 2, 1, 4, 2), 3);
    const tkla2& k = *plan->Klassen[1];
    // Case matters in the form letters: e is 1, d is 2, E is 4 and D is 8. The z sets nothing. The
    // five commas put DDD into the sixth string, which is Saturday.
    EXPECT_EQ(k.Stundenformen[1][1], 1u);
    EXPECT_EQ(k.Stundenformen[1][2], 8u);
    EXPECT_EQ(k.Stundenformen[1][3], 2u);
    EXPECT_EQ(k.Stundenformen[1][4], 4u);
    EXPECT_EQ(k.Stundenformen[1][5], 0u);
    EXPECT_EQ(k.Stundenformen[6][1], 0u) << "Saturday has no slots";
}

TEST_F(PlanFileBaseLines, GroupsTakeKnownMembersOnly)
{
    // Unlike teacher tags, the number in a group tag is the group's place in the table, so LG2
    // alone creates groups 1 and 2. Members start at field 6, after the name and three settings.
    std::vector<std::string> lines = {"\"L1\",\"Ab\"", "\"L2\",\"Cd\"", "\"R1\",\"R1\"",
                                      "\"LG2\",\"Mathe\",\"9\",\"xs\",\"7\",\"Cd\",\"Zz\",\"Ab\",,\"Cd\"",
                                      "\"LG0\",\"x\"", "\"RG101\",\"x\"", "\"KG0\",\"x\"", "\"RG1\",\"Sport\",,,,\"R1\""};
    std::string text = PlanFileText({});
    for (const std::string& l : lines)
        text += l + "\r\n";
    std::vector<std::string> messages;
    ASSERT_TRUE(ReadPlanText(*plan, text, &messages));
    ASSERT_EQ(plan->LehrergruppenZahl, 2);
    ASSERT_NE(plan->Lehrergruppen[1], nullptr) << "a group skipped by the file exists empty";
    const TKLRGruppe& g = *plan->Lehrergruppen[2];
    EXPECT_EQ(g.Name, "Mathe");
    // The 9 in the file ends as 2 here, and the 7 for Wert ends as 0.
    EXPECT_EQ(g.Art, 2);
    EXPECT_EQ(g.Flags, 2);
    EXPECT_EQ(g.Wert, 0);
    EXPECT_EQ(g.Anzahl, 2);
    // Index 0 is a filler, so members start at 1. They stand in ascending teacher number, although
    // the file names Cd (2) before Ab (1), and the second Cd is dropped.
    EXPECT_EQ(g.Mitglieder, (std::vector<std::uint16_t>{0, 1, 2}));
    EXPECT_TRUE(HasMessage(messages, "LG2 Ung\xFCltiges Lehrerk\xFCrzel Zz"));
    EXPECT_TRUE(HasMessage(messages, "LG0 Ung\xFCltige Lehrergruppennummer"));
    EXPECT_TRUE(HasMessage(messages, "RG101 Ung\xFCltige Raumgruppennummer"));
    // A class group numbered 0 passes without this message, unlike the teacher group LG0.
    EXPECT_FALSE(HasMessage(messages, "KG0"));
    EXPECT_EQ(plan->Raumgruppen[1]->Anzahl, 1);
}

TEST_F(PlanFileBaseLines, RoomsSubjectsAndSubjectRoomGroups)
{
    // G2 is written before G1 and has more rooms than a group can hold, while G1 has one unknown
    // and one repeated room.
    std::string g = "\"G2\"";
    for (int i = 1; i <= 20; ++i)
        g += ",\"R" + std::to_string(i) + "\"";
    std::vector<std::string> lines;
    for (int i = 1; i <= 20; ++i)
        lines.push_back("\"R" + std::to_string(i) + "\",\"R" + std::to_string(i) + "\"");
    // Out-of-range numbers go to the nearest limit: 70000 to 65535, -3 to 0 and 300 to 255.
    lines.push_back("\"R21\",\"Tu\",,,\"70000\",\"-3\",\"300\",\"1\",\"fks\",,\"Halle\"");
    lines.push_back(g);
    lines.push_back("\"G1\",\"Tu\",\"Zz\",\"Tu\"");
    lines.push_back("\"G40\",\"Tu\"");
    lines.push_back("\"F1\",\"M\",\"Ma\",,\"300\",\"di\",\"7\",\"w\",\"Ph\",\"40\",\"255\",\"5000\",\"S\",\"S|2|3|\",\"Ph|\"");
    lines.push_back("\"F2\",\"Ph\",,,,,,\"W\"");
    lines.push_back("\"F3\",\"D\",,,,,,,,,,,\"T\"");
    std::string text = PlanFileText({});
    for (const std::string& l : lines)
        text += l + "\r\n";
    std::vector<std::string> messages;
    ASSERT_TRUE(ReadPlanText(*plan, text, &messages));
    const TRaum& tu = *plan->Raeume[21];
    EXPECT_EQ(tu.Platzzahl, 65535);
    EXPECT_EQ(tu.VonJahrgang, 0);
    EXPECT_EQ(tu.BisJahrgang, 255);
    EXPECT_EQ(tu.Verwendung, 8 | 2 | 4) << "letters in any case";
    EXPECT_EQ(tu.Info, "Halle");
    EXPECT_EQ(tu.Planname, "") << "present and empty";
    ASSERT_EQ(plan->FachraumgruppenZahl, 2);
    // Groups are compacted: unknown and repeated rooms leave, empty groups go.
    const TFachraumgruppe& first = *plan->Fachraumgruppen[1];
    EXPECT_EQ(first.Anzahl, 1);
    // G1 is in first place though it was read after G2, so the tag number decides the order. Tu is
    // the 21st room line.
    EXPECT_EQ(first.Raeume[1], 21);
    EXPECT_TRUE(HasMessage(messages, "G40 Ung\xFCltige Raumgruppennummer"));
    const TFach& m = *plan->Faecher[1];
    EXPECT_EQ(m.Merkmal, 255);
    EXPECT_EQ(m.Fachflags, 0x40 | 3);
    EXPECT_EQ(m.Ignorieren, 1);
    EXPECT_EQ(m.Wissenschaftlich, 0) << "only an upper-case W";
    EXPECT_EQ(m.Fachgruppe, 2) << "named further down";
    EXPECT_EQ(m.Fachraumgruppe, 0) << "31 at most, and no group 31 exists";
    EXPECT_EQ(m.Fakultas, 0) << "no such teacher list";
    EXPECT_EQ(m.Zeitvorgabe, 0x80);
    // Each number n in S|2|3| sets bit n - 1, so 2 gives 0x2 and 3 gives 0x4.
    EXPECT_EQ(m.ZeitvorgabeWert, 0x6);
    EXPECT_TRUE(IsSetMember(2, m.Kollisionsfaecher)) << "a subject further down";
    EXPECT_EQ(plan->Faecher[3]->Zeitvorgabe, 0) << "T without details";
    EXPECT_EQ(plan->Faecher[2]->Wissenschaftlich, 1);
}

TEST_F(PlanFileBaseLines, TwentyRoomsOfASubjectRoomGroupKeepTheFirstSixteen)
{
    std::string text = PlanFileText({});
    std::string g = "\"G1\"";
    for (int i = 1; i <= 20; ++i) {
        text += "\"R" + std::to_string(i) + "\",\"R" + std::to_string(i) + "\"\r\n";
        g += ",\"R" + std::to_string(i) + "\"";
    }
    text += g + "\r\n";
    // The message list may be null; the plan is read all the same.
    ASSERT_TRUE(ReadPlanText(*plan, text, nullptr));
    ASSERT_EQ(plan->FachraumgruppenZahl, 1);
    EXPECT_EQ(plan->Fachraumgruppen[1]->Anzahl, 16);
    // Raeume counts from 1, so index 16 is the last room kept and R17 to R20 are left out.
    EXPECT_EQ(plan->Fachraumgruppen[1]->Raeume[16], 16);
}

TEST_F(PlanFileBaseLines, SchoolTypesAndCurriculumHours)
{
    // The second gym and the empty field take no number, so the types are GYM 1, RS 2 and
    // HAUPTSCHUL 3. Names are trimmed, put in upper case and cut to ten characters, and the
    // lookups in the C and K lines ignore case.
    auto r = ReadLines(*plan, {"\"F1\",\"M\"", "\"CT\",\" gym \",\"RS\",\"gym\",,\"HauptschuleXY\"",
                               "\"C\",\"Gym\",\"M\",\"2|2|3|\"", "\"C\",\"GS\",\"M\",\"1|\"", "\"C\",\"RS\",\"X\"",
                               "\"K1\",\"5a\",,,,,,,,,,,\"rs\""});
    ASSERT_EQ(plan->SchultypenZahl, 3);
    EXPECT_EQ(plan->Schultypen[1]->Name, "GYM");
    EXPECT_EQ(plan->Schultypen[3]->Name, "HAUPTSCHUL");
    EXPECT_TRUE(HasMessage(r.messages, "CT Fehler in Schultypen"));
    // The first index is the school type and the second the subject, both from 1, while the hours
    // inside count from 0. Places after the last item stay 0.
    const auto& hours = plan->Schultypen[1]->Stunden[1];
    EXPECT_EQ(hours[0], 2);
    EXPECT_EQ(hours[1], 2);
    EXPECT_EQ(hours[2], 3);
    EXPECT_EQ(hours[3], 0);
    EXPECT_TRUE(HasMessage(r.messages, "C Ung\xFCltiger Schultyp in Stundentafel GS"));
    EXPECT_TRUE(HasMessage(r.messages, "C Ung\xFCltiges Fachk\xFCrzel X in Stundentafel RS"));
    EXPECT_EQ(plan->Klassen[1]->Schultyp, 2);
}

TEST_F(PlanFileBaseLines, ClassFieldsReferForwardAndClamp)
{
    // The reader opens this dialog for the time grid of 5b, so the answer has to be queued before
    // the lines are read.
    dialogs.answer(platform::Button::Ok, "Zeitraster in Klasse 5b wurde auf Null gesetzt.");
    auto r = ReadLines(*plan, {"\"K1\",\"5a\",,,\"R1\",\"Ab\",\"Zz\",\"300\",\"10\",\"12\",,\"l\",,,\"5\"",
                               "\"K2\",\"5b\",,,,,,,,,,,,,\"5a\",,,,,,,,,\"9\"", "\"K3\",\"k12\"", "\"L1\",\"Ab\"",
                               "\"R1\",\"R1\""});
    const tkla2& k = *plan->Klassen[1];
    EXPECT_EQ(k.Klassenraum, 1) << "a room of a later line";
    EXPECT_EQ(k.Klassenleiter, 1);
    EXPECT_EQ(k.Klassenleiter2, 0) << "no such teacher anywhere";
    EXPECT_EQ(k.Zieldeputat, 255);
    EXPECT_EQ(k.Schuelerzahl, 10);
    // The file says 12 girls among 10 pupils. The girls are limited to the total, which leaves 0
    // boys.
    EXPECT_EQ(k.SchuelerzahlWeiblich, 10);
    EXPECT_EQ(k.SchuelerzahlMaennlich, 0);
    EXPECT_EQ(k.Jahrgangsstufe, 5) << "from the name when the field is empty";
    EXPECT_EQ(k.Klassenflags, 0x200 | 0x400);
    EXPECT_EQ(k.Stammklasse, 0) << "a class named 5 does not exist";
    EXPECT_EQ(k.MittagspauseMin, 1);
    EXPECT_EQ(k.ASVName, "5a");
    EXPECT_EQ(plan->Klassen[2]->Stammklasse, 1);
    // The link is kept on both sides: 5b names 5a as its Stammklasse, and 5a lists class 2 as a
    // part. Code that changes one side has to change the other.
    EXPECT_EQ(k.Teilklassen[1], 2);
    EXPECT_EQ(plan->Klassen[2]->Zeitraster, 0) << "clamped to 5, then no such grid";
    EXPECT_EQ(plan->Klassen[3]->Jahrgangsstufe, 12);
    // A new class is free at every slot until its special hours are read.
    for (std::size_t s = 1; s <= plan->SlotZahl; ++s)
        EXPECT_EQ(plan->Klassen[3]->Plan[s], 0) << s;
}

TEST_F(PlanFileBaseLines, ASeventhPartialClassIsRefused)
{
    std::vector<std::string> lines = {"\"K1\",\"5\""};
    // The tags have no number, and the names run from 5b (i = 1) to 5h (i = 7), so they become
    // classes 2 to 8.
    for (int i = 1; i <= 7; ++i)
        lines.push_back("\"K\",\"5" + std::string(1, char('a' + i)) + "\",,,,,,,,,,,,,\"5\"");
    std::string text = PlanFileText({});
    for (const std::string& l : lines)
        text += l + "\r\n";
    std::vector<std::string> messages;
    ASSERT_TRUE(ReadPlanText(*plan, text, &messages));
    EXPECT_TRUE(HasMessage(messages, "5h Stammklasse 5 hat bereits zu viele Teilklassen"));
    // 5h stays in the plan as class 8 and loses only its link. The six places of class 5 hold
    // classes 2 to 7.
    EXPECT_EQ(plan->Klassen[8]->Stammklasse, 0);
    EXPECT_EQ(plan->Klassen[1]->Teilklassen[6], 7);
}

} // namespace
} // namespace planfile_tests
