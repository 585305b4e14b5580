// The SPM folder: token lines, the readers, the import run and the placing of its timetable
// with the clashes that are resolved or listed.

#include "exchange_timetable/spm_import.h"

#include "exchange_admin/exchange_encoding.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace korva;
using namespace korva::exchange;

namespace {

// One input line with the parts the tokenizer must give back. terminated is true when a period
// closed the token list; comment1 and comment2 are the texts after the first and the second "//".
struct TokenCase {
    std::string line;
    std::vector<std::string> tokens;
    bool terminated;
    std::string comment1, comment2;
};

TEST(SpmLines, Tokens)
{
    // A period ends the token list, whether it stands alone or hangs on a token: in "a b. c // x"
    // the c is dropped, yet the comment behind it is still read. Quotes keep a blank inside one
    // token. In a comment they also mark its end, so "Mathe" stays and Rest is lost. "//" needs no
    // blank before it, as "a//eins" shows.
    const std::vector<TokenCase> cases = {
        {"// nur Kommentar", {}, false, "nur Kommentar", ""},
        {"a b. c // x", {"a", "b"}, true, "x", ""},
        {"a . c // x", {"a"}, true, "x", ""},
        {"\"zwei Worte\" x", {"zwei Worte", "x"}, false, "", ""},
        {"a//eins // zwei", {"a"}, false, "eins", "zwei"},
        {"r1 // \"Mathe\" Rest", {"r1"}, false, "Mathe", ""},
        {"\t a \t", {"a"}, false, "", ""},
        {"", {}, false, "", ""},
    };
    for (const TokenCase& c : cases) {
        const TSpmLine l = TokenizeSpmLine(c.line);
        EXPECT_EQ(l.tokens, c.tokens) << c.line;
        EXPECT_EQ(l.terminated, c.terminated) << c.line;
        EXPECT_EQ(l.comment1, c.comment1) << c.line;
        EXPECT_EQ(l.comment2, c.comment2) << c.line;
    }
    std::string many;
    for (int i = 0; i < 90; ++i)
        many += "t" + std::to_string(i) + " ";
    // A line holds at most 80 tokens; of the 90 given here the last ten are dropped without an
    // error.
    EXPECT_EQ(TokenizeSpmLine(many).count(), 80u);
    // A token is cut to 40 characters, so the 50 x lose ten. token() counts from 1, unlike the
    // tokens vector.
    EXPECT_EQ(TokenizeSpmLine(std::string(50, 'x')).token(1).size(), 40u);
}

TEST(SpmLines, BarsAreSplitOff)
{
    // The tokenizer splits at blanks and leaves a bar attached to its neighbour. SplitBarTokens
    // then cuts a bar off the end ("5a|") or the start ("|5aM") of a token, but one in the middle,
    // as in "a|b", belongs to the name and stays.
    TSpmLine l = TokenizeSpmLine("5a| 5aK 5aE |5aM 5aW | a|b");
    SplitBarTokens(l);
    EXPECT_EQ(l.tokens, (std::vector<std::string>{"5a", "|", "5aK", "5aE", "|", "5aM", "5aW", "|", "a|b"}));
}

using Files = std::map<std::string, std::string>;

// The teachers' weight file counts whatever the case of its name: folders copied from a Windows
// share bring it as HOHL01.SPM.
TEST(SpmFolder, TheWeightFileIsFoundWhateverTheCaseOfItsName)
{
    for (const char* name : {"Hohl01.spm", "HOHL01.SPM", "hohl01.Spm"}) {
        testing_support::TempDir dir;
        testing_support::writeFile(dir / "Lehrer.spm", "AB // Abel\nCD\n");
        testing_support::writeFile(dir / name, "AB x 1\n");
        tdaten2 plan;
        SpmImport im(plan);
        im.folder = dir.path();
        std::vector<std::string> memo;
        im.run(memo);
        const std::uint16_t t = FindEntityByShortName(plan, EntityKind::Teachers, "AB");
        ASSERT_NE(t, 0) << name;
        // The line "AB x 1" must arrive as 4: the number in the file is not taken over as it
        // stands, so do not expect the raw 1 in the plan.
        EXPECT_EQ(plan.teacher(t)->Lueckengewicht, 4) << name;
    }
}

// The base folder of most tests below. Its order fixes the numbers they use: rooms R1 and Ph are 1
// and 2, teachers AB, CD, EF and GH are 1 to 4. A new line in the middle would shift them. D
// stands twice on purpose, 5a has the parts 5aK and 5aE, and there is neither a time frame nor a
// lesson file, so tests add those themselves.
const Files kSchool = {
    {"Fach.spm", "D // Deutsch\nM // Mathe\nMu // Musik\nE // Englisch\nD // doppelt\n"},
    {"Raum.spm", "// Klassenr\xE4ume\nR1 // // Raum eins\n// Fachr\xE4ume\nPh // x // Physik\n"},
    {"Klasse.spm", "5a | 5aK 5aE // Raum R1\n5b\n5c\n"},
    {"Lehrer.spm", "AB 5a -w -n Abel // Abel\nCD\nEF\nGH -m\n"},
};

// A plan and its importer, fed from memory. plan has to stay declared before im, because members
// are initialised in that order and im is built on plan. The lookups return 0 for an unknown name,
// since entity numbers start at 1.
struct Spm {
    tdaten2 plan;
    SpmImport im{plan};
    std::vector<std::string> memo;

    explicit Spm(Files files)
    {
        // From here on the importer reads these texts, keyed by file name, instead of a folder.
        // Tests that add a file later through memoryFiles-> depend on this assignment having given
        // it a value.
        im.memoryFiles = std::move(files);
    }
    // Drops the result of the import; a test that cares whether the run was refused calls im.run
    // itself.
    void run() { im.run(memo); }
    std::uint16_t klass(std::string_view name) const { return FindEntityByShortName(plan, EntityKind::Classes, name); }
    std::uint16_t teacher(std::string_view name) const { return FindEntityByShortName(plan, EntityKind::Teachers, name); }
    std::uint16_t subject(std::string_view name) const { return FindEntityByShortName(plan, EntityKind::Subjects, name); }
    // Day and period count from 1, Monday first: "Mo 1" in a placement line is slot(1, 1) and "Di
    // 2" is slot(2, 2).
    std::size_t slot(int day, int period) const { return plan.SlotNummer[day][period]; }
};

// Works on its own copy, so kSchool stays as it is for the next test. A file that already exists
// is replaced as a whole, not extended; nested calls add several files.
Files with(Files files, const std::string& name, const std::string& text)
{
    files[name] = text;
    return files;
}

TEST(SpmReaders, BaseDataOfTheFolder)
{
    Spm s(kSchool);
    s.run();
    const tdaten2& p = s.plan;
    // The literal is split after \xE4 because a hex escape swallows every hex digit that follows,
    // and the c of "cher" is one. The expected texts are Windows-1252 bytes.
    EXPECT_EQ(s.memo.front(), "4 SPM-F\xE4" "cher gelesen"); // the second D is dropped
    EXPECT_EQ(p.RaeumeZahl, 2);
    EXPECT_EQ(p.room(2)->Verwendung, 4);
    // The long name comes from the second comment of "Ph // x // Physik"; the x in the first one
    // is not used for it.
    EXPECT_EQ(p.room(2)->Langname.view(), "Physik");
    EXPECT_EQ(s.im.classNames.size(), 5u); // 5a with its parts, 5b, 5c
    // The parts 5aK and 5aE are known as names and as the two entries of one split, but they are
    // not yet classes of the plan. They become that when a clash in the timetable forces the
    // split, see PartsOfOneClassAtOneTimeSplitTheClass.
    ASSERT_EQ(s.im.classSplits.size(), 1u);
    EXPECT_EQ(s.im.classSplits[0].entries.size(), 2u);
    const tkla2& a = *p.schoolClass(1);
    // The room comes out of the comment "Raum R1" on the class line, which is therefore data and
    // not mere remark. The class teacher checked below comes from the other side, the 5a in AB's
    // line of the teacher file.
    EXPECT_EQ(a.Klassenraum, 1);
    EXPECT_EQ(a.Jahrgangsstufe, 5);
    EXPECT_EQ(a.Klassenleiter, 1);
    const TLehrer& ab = *p.teacher(1);
    EXPECT_EQ(ab.Name.view(), "Abel");
    // The -w counts because more tokens follow it in AB's line. GH has its -m as the last token,
    // which is why the salutation there stays 0.
    EXPECT_EQ(ab.Anrede, 1);
    EXPECT_EQ(p.teacher(4)->Anrede, 0); // an option in the last place is not looked at
}

TEST(SpmReaders, TimeFrameAddsASixthDayAndAfternoons)
{
    // Seven period lines, one per period of the day; the lone period appended below closes the
    // list.
    std::string periods;
    for (int i = 1; i <= 7; ++i)
        periods += "x // " + std::to_string(i) + ". Stunde\n";
    Spm s(with(kSchool, "Zeit.spm", "Zeit = 1\n// Mo Di Mi Do Fr Sa\n" + periods + ".\n"));
    s.run();
    EXPECT_EQ(s.plan.TageZahl, 6);
    EXPECT_EQ(s.plan.Tage[6].Kuerzel.view(), "Sa");
    EXPECT_EQ(s.plan.StundenProTag, 7);
    // The border between morning and afternoon lies after the sixth period, also on the added
    // Saturday: period 6 is morning, period 7 afternoon.
    EXPECT_EQ(s.plan.Stundenart[6][6], kStundenartVormittag);
    EXPECT_EQ(s.plan.Stundenart[6][7], kStundenartNachmittag);

    // A day line that is too short, or that spells a day in another case, makes the reader leave
    // the whole time frame aside. The single period listed under it is ignored too, so the default
    // of ten periods remains instead of one.
    for (const char* days : {"// Mo Di Mi Do", "// MO Di Mi Do Fr"}) {
        Spm t(with(kSchool, "Zeit.spm", std::string("Zeit = 1\n") + days + "\nx // 1\n.\n"));
        t.run();
        EXPECT_EQ(t.plan.TageZahl, 5) << days; // the default week stays
        EXPECT_EQ(t.plan.StundenProTag, 10) << days;
    }
}

TEST(SpmReaders, DuplicateClassNamesGiveTwoClasses)
{
    // Classes differ from subjects here: a second subject of the same name is dropped, whereas a
    // second class is kept and gets a digit appended, so "5a" twice gives 5a and 5a0.
    Spm s(with(kSchool, "Klasse.spm", "5a\n5a\n"));
    s.run();
    ASSERT_EQ(s.plan.KlassenZahl, 2);
    EXPECT_EQ(s.plan.schoolClass(2)->Kuerzel.view(), "5a0");
}

// One lesson line and the unit it must give. When kept is false the remaining fields are not
// looked at, and specialNumber is compared just for special units.
struct UnitCase {
    std::string line;
    bool kept;
    int length;
    bool special;
    int specialNumber;
};

TEST(SpmReaders, PlanningUnits)
{
    // The tokens after the id may come in any order, as the first two lines show, because they are
    // recognised by what they name. A teacher alone gives no unit; with a time such as Mo1 it
    // becomes a special unit without class or subject, whose negative number depends on how the id
    // starts.
    const std::vector<UnitCase> cases = {
        {"U1 2 AB 5a Mu", true, 2, false, 0},
        {"U1 Mu 5a AB 2", true, 2, false, 0},
        {"U1 AB 5a Mu", true, 1, false, 0}, // a lesson without length has one period
        {"U1 2 AB Mo1", true, 2, true, -1},
        {"U1 2 AB", false, 0, false, 0},
        {"Spre1 1 AB Mo1", true, 1, true, -4},
        {"Spr1 1 AB Mo1", true, 1, true, -1}, // in an id only "Spre" names a consultation hour
        {"Dir1 1 AB Mo1", true, 1, true, -7},
    };
    for (const UnitCase& c : cases) {
        Spm s(with(kSchool, "Unter.spm", c.line + "\n"));
        // The readers are called one by one so that the units can be inspected before run() turns
        // them into plan units. readLessons goes last: it tells teachers, classes and subjects
        // apart by the names read before it.
        s.im.readTimeFrame();
        s.im.readSubjects();
        s.im.readRooms();
        s.im.readClasses();
        s.im.readTeachers();
        s.im.readLessons();
        // This has to be an ASSERT, as units[0] is read below and would be out of range if the
        // line gave no unit.
        ASSERT_EQ(s.im.units.size(), c.kept ? 1u : 0u) << c.line;
        if (!c.kept)
            continue;
        const TSpmUnit& u = s.im.units[0];
        EXPECT_EQ(u.length, c.length) << c.line;
        EXPECT_EQ((u.flags & kSpmSpecial) != 0, c.special) << c.line;
        if (c.special) {
            EXPECT_EQ(u.specialOrUnit, c.specialNumber) << c.line;
        }
    }
    // "*3" makes three units of one line and counts the id up: U12, U13 and U14, followed by V12
    // to V14, six in all. In Gleich.spm it counts both ids of the line along, which pairs U12 with
    // V12, U13 with V13 and U14 with V14 as groups 1, 2 and 3. Hence units 2 and 5 share group 3.
    Spm s(with(with(kSchool, "Unter.spm", "U12 1 AB 5a D *3\nV12 1 CD 5b M\nV13 1 CD 5b M\nV14 1 CD 5b M\n"),
               "Gleich.spm", "*3 U12 V12\n"));
    s.im.readTimeFrame();
    s.im.readSubjects();
    s.im.readRooms();
    s.im.readClasses();
    s.im.readTeachers();
    s.im.readLessons();
    ASSERT_EQ(s.im.units.size(), 6u);
    EXPECT_EQ(s.im.units[2].id, "U14");
    EXPECT_EQ(s.im.units[0].group, s.im.units[3].group);
    EXPECT_EQ(s.im.units[2].group, s.im.units[5].group);
    EXPECT_EQ(s.im.units[2].group, 3);

    // A teacher-only line of a whole day is a free day, fixed when it names its time.
    Spm f(with(kSchool, "Unter.spm", "F1 10 AB Di1\n"));
    // The folder has no time frame, so a day has the default ten periods and the length 10 covers
    // it completely. This needs the full run, since the free day is read from the plan's teacher.
    f.run();
    EXPECT_EQ(f.plan.teacher(1)->FreieTage, 1);
    EXPECT_EQ(f.plan.teacher(1)->FesteFreieTage, 2);
}

TEST(SpmRun, LikeUnitsMergeAndGroupsCouple)
{
    // U1 and U2 share teacher, class and subject and are to merge. U3 names the class group G5,
    // which stands for three classes. U4 and U5 have two and three hours, so they cannot run in
    // parallel throughout.
    Spm s(with(with(kSchool, "Klassenb.spm", "G5 = 5a 5b 5c\n"),
               "Unter.spm", "U1 2 AB 5b D\nU2 1 AB 5b D\nU3 2 CD G5 Mu\nU4 2 EF 5c E\nU5 3 GH 5c M\n"));
    // emplace does not overwrite: it works here because the folder has no Gleich.spm yet. To
    // change an existing file use with().
    s.im.memoryFiles->emplace("Gleich.spm", "U4 U5\n");
    s.run();
    const tdaten2& p = s.plan;
    const std::uint16_t german = FindNextLessonUnit(p, s.teacher("AB"), s.klass("5b"), s.subject("D"), 1);
    ASSERT_NE(german, 0);
    // Two hours of U1 and one of U2 make three a week. The two-period length of U1 survives as
    // exactly one double period, which is why both the minimum and the maximum are 1.
    EXPECT_EQ(p.unit(german)->Wochenstunden, 3);
    EXPECT_EQ(p.unit(german)->Blockgroesse, 1);
    EXPECT_EQ(p.unit(german)->MinDoppelstunden, 1);
    EXPECT_EQ(p.unit(german)->MaxDoppelstunden, 1);
    EXPECT_EQ(p.unit(german)->Schuelerzahl, 30);
    // The class group's lesson: three units of one coupling.
    std::vector<std::uint16_t> music;
    // The units are collected by subject because the group's lesson is the sole one in music; one
    // unit for each of 5a, 5b and 5c must turn up.
    for (std::uint16_t u = 1; u <= p.EinheitenZahl; ++u)
        if (p.unit(u)->Fach == s.subject("Mu"))
            music.push_back(u);
    ASSERT_EQ(music.size(), 3u);
    EXPECT_NE(p.unit(music[0])->Kopplung, 0);
    EXPECT_TRUE(AreInSameCoupling(p, music[0], music[1]));
    EXPECT_TRUE(AreInSameCoupling(p, music[0], music[2]));
    EXPECT_EQ(GetCouplingName(p, p.unit(music[0])->Kopplung), "K2"); // group 1 came from Gleich.spm
    // Units of differing hours listed together end uncoupled.
    EXPECT_EQ(p.unit(FindNextLessonUnit(p, s.teacher("EF"), 0, 0, 1))->Kopplung, 0);
    // A 0 for class or subject in FindNextLessonUnit matches any, so the teacher alone finds the
    // unit here. The last argument is the unit number at which the search starts.
    EXPECT_EQ(p.unit(FindNextLessonUnit(p, s.teacher("GH"), 0, 0, 1))->Kopplung, 0);
    // Afternoons of normal classes are blocked.
    EXPECT_EQ(slots::classEntryValue(p, s.klass("5c"), s.slot(3, 8)), kEintragBlockiert);
    // The memo counts units as read from the file, not those of the plan: by then U1 and U2 have
    // become one and U3 has become three.
    EXPECT_EQ(s.memo[4], "5 SPM-Verplanungseinheiten gelesen");
}

TEST(SpmRun, SecondUnitOfOneTeacherClassAndSubjectGetsAVariantSubject)
{
    // Taught at the same time as different lessons, the three are not merged.
    Spm s(with(kSchool, "Unter.spm", "U1 1 AB 5b M\nU2 1 AB 5b M\nU3 1 AB 5b M\nV9 1 CD 5c E\nV8 1 GH 5c D\n"));
    s.im.memoryFiles->emplace("Gleich.spm", "U2 V9\nU3 V8\n");
    s.run();
    const tdaten2& p = s.plan;
    ASSERT_EQ(p.EinheitenZahl, 5);
    // A plan tells units apart by teacher, class and subject, so two of the three take a variant
    // of M. The variants M0 and M1 keep M as their subject group, and the memo counts the two
    // units changed, not the three involved.
    EXPECT_NE(s.subject("M0"), 0);
    EXPECT_NE(s.subject("M1"), 0);
    EXPECT_EQ(p.subject(s.subject("M0"))->Fachgruppe, s.subject("M"));
    EXPECT_TRUE(std::find(s.memo.begin(), s.memo.end(), "2 Mehrfachunterrichtseinheiten aufgel\xF6st") != s.memo.end());
}

TEST(SpmPlacement, TimetablePlacedAndTeacherClashListed)
{
    // U2b gives AB's mathematics in 5c a second hour that is free of clashes, so that unit is not
    // lost entirely when U2 finds no place.
    Files files = with(kSchool, "Unter.spm",
                       "U1 2 AB 5b D\n"
                       "U2 1 AB 5c M\n" // AB is busy then: a clash that stays
                       "U2b 1 AB 5c M\n"
                       "U3 2 CD 5c E\n"
                       "B1 1 EF Mo1\n");
    // Each line gives unit, day and first period, and a room if there is one. U3 is two periods
    // long and starts on Monday in period 10, the last of the day, so its second period has
    // nowhere to go.
    files["Zuord999.spm"] = "U1 Mo 1 R1\nU2 Mo 1\nU2b Mi 1\nU3 Mo 10\nU3 Di 2\nB1 Di 1 Ph\n";
    Spm s(files);
    s.run();
    const tdaten2& p = s.plan;
    const std::uint16_t ab = s.teacher("AB"), b = s.klass("5b"), c = s.klass("5c");
    const std::uint16_t u1 = FindNextLessonUnit(p, ab, b, 0, 1);
    ASSERT_NE(u1, 0);
    EXPECT_EQ(slots::classEntryValue(p, b, s.slot(1, 1)), u1);
    EXPECT_EQ(slots::classEntryValue(p, b, s.slot(1, 2)), u1);
    EXPECT_EQ(slots::teacherEntryValue(p, ab, s.slot(1, 1)), u1);
    // Room 1 is R1, the first room of the folder.
    EXPECT_TRUE(IsRoomOfTeacherAtSlot(p, ab, s.slot(1, 1), 1));
    // Two periods from the day's last one: one is placed.
    const std::uint16_t u3 = FindNextLessonUnit(p, s.teacher("CD"), c, 0, 1);
    EXPECT_EQ(slots::classEntryValue(p, c, s.slot(1, 10)), u3);
    EXPECT_EQ(slots::classEntryValue(p, c, s.slot(2, 2)), u3);
    EXPECT_EQ(slots::classEntryValue(p, c, s.slot(2, 3)), u3);
    // A plain block with a room becomes the special hour "- - -", which holds the room.
    const std::int16_t block = slots::teacherEntryValue(p, s.teacher("EF"), s.slot(2, 1));
    // Special hours stand in the plan as negative entries whose absolute value is the index into
    // Sonderstunden. The general block is -1, so a block that has to hold a room gets an entry of
    // its own, below -1. It lies on Tuesday: the placement line decides, not the Mo1 in the lesson
    // file.
    ASSERT_LT(block, -1);
    EXPECT_EQ(p.Sonderstunden[static_cast<std::size_t>(-block)].Kuerzel.view(), "- - -");
    EXPECT_TRUE(IsRoomOfTeacherAtSlot(p, s.teacher("EF"), s.slot(2, 1), 2));

    const std::vector<std::string> report = s.im.reportProblems();
    // One clash gives two lines: the first names time, unit, class, teacher, subject and kind of
    // conflict, the second what the plan has for the class at that time.
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[0], FormatSlotLabel(p, s.slot(1, 1)) + "  U2  5c  AB  M  Lehrerkonflikt. Die Stunde ist nicht gesetzt; sie "
                         "nach dem Einlesen im Plan setzen oder die Doppelbelegung der Lehrkraft in den SPM-Daten aufl\xF6sen.");
    EXPECT_EQ(report[1], "      5c  " + FormatUnitFixedWidth(p, slots::classEntryValue(p, c, s.slot(1, 1))));
    // The first count is of clashes found, the second of those left after the attempts to resolve
    // them. Here both are 1 because nothing could be done about AB being needed twice.
    EXPECT_TRUE(std::find(s.memo.begin(), s.memo.end(), "1 Verplanungsprobleme") != s.memo.end());
    EXPECT_TRUE(std::find(s.memo.begin(), s.memo.end(), "1 ungel\xF6ste Probleme") != s.memo.end());
    // The sum is of periods actually set: U1 two, U2 none, U2b one, U3 one on Monday and two on
    // Tuesday, B1 one.
    EXPECT_TRUE(std::find(s.memo.begin(), s.memo.end(), "7 Stunden verplant") != s.memo.end());
}

TEST(SpmPlacement, ClashesAtEveryLessonAreCoupled)
{
    Files files = with(kSchool, "Unter.spm", "U1 1 AB 5b D\nU2 1 CD 5b E\nU3 1 AB 5b D\nU4 1 CD 5b E\n");
    // Merged into one unit of two hours each, both clashing at both of their lessons.
    files["Zuord999.spm"] = "U1 Mo 1\nU2 Mo 1\nU3 Di 1\nU4 Di 1\n";
    // Both units belong to 5b but have different teachers, and neither has an hour without the
    // other. That is what allows coupling them; a single hour apart would lead to pseudo units,
    // see ClassClashOtherwiseBecomesPseudoUnits.
    Spm s(files);
    s.run();
    const tdaten2& p = s.plan;
    const std::uint16_t d = FindNextLessonUnit(p, s.teacher("AB"), 0, 0, 1);
    const std::uint16_t e = FindNextLessonUnit(p, s.teacher("CD"), 0, 0, 1);
    ASSERT_TRUE(AreInSameCoupling(p, d, e));
    for (const std::size_t slot : {s.slot(1, 1), s.slot(2, 1)}) {
        EXPECT_EQ(slots::teacherEntryValue(p, s.teacher("CD"), slot), e);
        // The class can show just one of the coupled units in a slot, and which one is left open;
        // the test therefore asks for the coupling and not for a certain unit.
        EXPECT_TRUE(AreInSameCoupling(p, slots::classEntryValue(p, s.klass("5b"), slot), e));
    }
    EXPECT_TRUE(s.im.reportProblems().empty());
    // Resolved clashes stay in problems, one for Monday and one for Tuesday, while reportProblems
    // lists the unresolved ones. An empty report does not mean that nothing clashed.
    EXPECT_EQ(s.im.problems.size(), 2u);
}

TEST(SpmPlacement, PartsOfOneClassAtOneTimeSplitTheClass)
{
    // 5aE meets 5aK three times, in two different units; 5aK's unit has a lesson of its own.
    Files files = with(kSchool, "Unter.spm",
                       "K1 1 AB 5aK Mu\nK2 1 AB 5aK Mu\nK3 1 AB 5aK Mu\nK4 1 AB 5aK Mu\n"
                       "E1 1 CD 5aE E\nE2 1 GH 5aE M\nE3 1 CD 5aE E\nW1 1 EF 5a D\n");
    files["Zuord999.spm"] = "K1 Mo 1\nE1 Mo 1\nK2 Di 1\nE2 Di 1\nK3 Mi 1\nE3 Mi 1\nK4 Fr 1\nW1 Do 1\n";
    Spm s(files);
    s.run();
    const tdaten2& p = s.plan;
    // Prints the unresolved clashes with a failing check, which shows at once whether the split
    // was not made or went wrong.
    SCOPED_TRACE(testing::PrintToString(s.im.reportProblems()));
    const std::uint16_t k = s.klass("5aK"), e = s.klass("5aE");
    ASSERT_NE(k, 0);
    ASSERT_NE(e, 0);
    EXPECT_EQ(s.klass("5a"), 0); // the class took its first part's name
    // Monday to Wednesday both parts are taught at the same time. Each must have its own entry,
    // and the two must differ, otherwise the lessons were laid on one class as before.
    for (int day = 1; day <= 3; ++day) {
        EXPECT_GT(slots::classEntryValue(p, k, s.slot(day, 1)), 0) << day;
        EXPECT_GT(slots::classEntryValue(p, e, s.slot(day, 1)), 0) << day;
        EXPECT_NE(slots::classEntryValue(p, k, s.slot(day, 1)), slots::classEntryValue(p, e, s.slot(day, 1)));
    }
    // The lesson of the whole class reaches both parts, as one coupling.
    const std::int16_t whole = slots::classEntryValue(p, k, s.slot(4, 1));
    ASSERT_GT(whole, 0);
    EXPECT_TRUE(AreInSameCoupling(p, whole, slots::classEntryValue(p, e, s.slot(4, 1))));
    EXPECT_TRUE(s.im.reportProblems().empty());
}

TEST(SpmPlacement, ClassClashOtherwiseBecomesPseudoUnits)
{
    // U2 and U3 merge into a unit with hours on Monday and Tuesday, but U1 meets it on Monday
    // alone. So not every hour clashes, and 5b has no parts to split into; neither of the other
    // two solutions fits.
    Files files = with(kSchool, "Unter.spm", "U1 1 AB 5b D\nU2 1 CD 5b E\nU3 1 CD 5b E\n");
    files["Zuord999.spm"] = "U1 Mo 1\nU2 Mo 1\nU3 Di 1\n";
    Spm s(files);
    s.run();
    const tdaten2& p = s.plan;
    const std::uint16_t e = FindNextLessonUnit(p, s.teacher("CD"), 0, 0, 1);
    // Bit 0x80 marks a pseudo unit. The teacher still has the lesson at its time, as the next
    // check shows, and the clash counts as resolved.
    EXPECT_NE(p.unit(e)->Flags & 0x80, 0);
    EXPECT_EQ(slots::teacherEntryValue(p, s.teacher("CD"), s.slot(1, 1)), e);
    EXPECT_TRUE(s.im.reportProblems().empty());
}

TEST(SpmFolder, FilesAreReadFromTheFolder)
{
    testing_support::TempDir dir;
    for (const auto& [name, text] : kSchool)
        testing_support::writeFile(dir / name, text);
    tdaten2 plan;
    SpmImport im(plan);
    im.folder = dir.path();
    EXPECT_TRUE(im.fileExists("Lehrer.spm"));
    // Unter.spm is missing in this folder, and the run still reads the base data: a folder without
    // lessons is no failure.
    EXPECT_FALSE(im.fileExists("Unter.spm"));
    std::vector<std::string> memo;
    im.run(memo);
    EXPECT_EQ(plan.LehrerZahl, 4);
}

TEST(SpmFolder, FilesInAnotherCaseAreFound)
{
    testing_support::TempDir dir;
    for (const auto& [name, text] : kSchool) {
        std::string lower = name;
        // The lambda takes an unsigned char because std::tolower is undefined for negative values,
        // which a plain char may hold.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        testing_support::writeFile(dir / lower, text);
    }
    tdaten2 plan;
    SpmImport im(plan);
    im.folder = dir.path();
    // The file on disk is lehrer.spm, the question uses the usual spelling; on a file system that
    // tells case apart this works just by comparing names without regard to case.
    EXPECT_TRUE(im.fileExists("Lehrer.spm"));
    std::vector<std::string> memo;
    im.run(memo);
    EXPECT_EQ(plan.LehrerZahl, 4);
    EXPECT_EQ(plan.KlassenZahl, 3);
}

TEST(SpmReaders, LostLinesAndRefusedNamesAreInTheMemo)
{
    // The text replaces the named file of kSchool, and memoLine must match a memo line completely.
    // teachers is the count after the run, which tells a line that was left out from one that was
    // read in spite of the warning.
    struct Case {
        const char* what;
        std::string file, text;
        bool utf8;
        std::string memoLine;
        std::uint16_t teachers;
    };
    // Lines that are invalid UTF-8 or hold a control character in the name are left out: three
    // teacher lines give two teachers. A file in the wrong encoding or a cut last line is reported
    // but still read, hence 3 and 2. Where another file is replaced, the four teachers of kSchool
    // remain. Positions in a name count from 1, and the control character is shown as "?".
    const Case cases[] = {
        {"Windows-1252 read as UTF-8", "Lehrer.spm", "AB // Abel\nM\xFC // M\xFCller\nCD\n", true,
         "Zeile 2 von Lehrer.spm ist kein g\xFCltiges UTF-8 und wurde nicht gelesen. Die Datei ist vermutlich in "
         "Windows-1252 (ANSI) geschrieben. Lesen Sie die SPM-Dateien ohne die Option UTF-8 ein.",
         2},
        {"a control character in a quoted teacher", "Lehrer.spm", "AB\n\"C\x02" "D\" // Cedel\nEF\n", false,
         "Lehrer.spm, Zeile 2: Lehrkraft \"C?D\" enth\xE4lt an Stelle 2 ein Steuerzeichen (Code 2) und wird nicht "
         "\xFC" "bernommen. Den Namen in den SPM-Daten berichtigen und neu einlesen.",
         2},
        {"a DEL in a subject", "Fach.spm", "D // Deutsch\nM\x7F // Mathe\n", false,
         "Fach.spm, Zeile 2: Fach \"M?\" enth\xE4lt an Stelle 2 ein Steuerzeichen (Code 127) und wird nicht "
         "\xFC" "bernommen. Den Namen in den SPM-Daten berichtigen und neu einlesen.",
         4},
        {"UTF-8 read as Windows-1252", "Lehrer.spm", "AB // Abel\nM\xC3\xBC // M\xC3\xBCller\nCD\n", false,
         "Die Datei Lehrer.spm ist UTF-8-codiert, die Option \"SPM-Daten UTF8-codiert\" ist aber aus: Umlaute kommen als "
         "zwei Zeichen an (aus \"\xFC\" wird \"\xC3\xBC\"). Setzen Sie das H\xE4kchen bei \"SPM-Daten UTF8-codiert\" und "
         "lesen Sie die SPM-Daten neu ein.",
         3},
        {"a teacher line cut in the middle", "Lehrer.spm", "AB // Abel\nCD // Ced", false,
         "Lehrer.spm, Zeile 2: die Zeile \"CD // Ced\" endet ohne Zeilenende; die Datei ist vermutlich mitten in dieser "
         "Zeile abgeschnitten. Die Zeile wird gelesen, wie sie steht. Die SPM-Daten vollst\xE4ndig neu exportieren.",
         2},
        {"a lesson line cut in the middle", "Unter.spm", "U1 1 AB 5a D\nU2 1 C", false,
         "Unter.spm, Zeile 2: die Zeile \"U2 1 C\" endet ohne Zeilenende; die Datei ist vermutlich mitten in dieser "
         "Zeile abgeschnitten. Die Zeile wird gelesen, wie sie steht. Die SPM-Daten vollst\xE4ndig neu exportieren.",
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Spm s(with(kSchool, c.file, c.text));
        // Has to be set before the run, as it decides how the bytes of the files are read.
        s.im.utf8 = c.utf8;
        s.run();
        // The lambda runs just when the check fails and then prints the whole memo, so that the
        // line which differs can be seen.
        EXPECT_NE(std::find(s.memo.begin(), s.memo.end(), c.memoLine), s.memo.end()) << [&] {
            std::string all;
            for (const std::string& m : s.memo)
                all += m + "\n";
            return all;
        }();
        EXPECT_EQ(s.plan.LehrerZahl, c.teachers);
        // The warning alone is not enough: no short name with a control character may have reached
        // the plan.
        for (std::size_t t = 1; t <= s.plan.LehrerZahl; ++t)
            EXPECT_EQ(FindControlCharacter(s.plan.teacher(t)->Kuerzel.view()), std::string_view::npos);
        for (std::size_t f = 1; f <= s.plan.FaecherZahl; ++f)
            EXPECT_EQ(FindControlCharacter(s.plan.subject(f)->Kuerzel.view()), std::string_view::npos);
    }
}

// A table that is full is named once, with the file and line of the first entry left out, the
// limit and what to change; the entries before it are kept.
TEST(SpmReaders, AFullTableIsNamedOnceWithTheFirstEntryLeftOut)
{
    struct Case {
        const char* file;
        std::size_t max;
        std::string entry;  // a line of the file for entry n
        std::string prefix; // how the short name of entry n starts
        std::string memoLine;
        std::function<std::size_t(const SpmImport&)> count; // entries read
    };
    // Builds the part of the message that follows file and line number; the loop below puts those
    // in front. entry carries article and name of the first entry left out, plural the kind of
    // table.
    const auto line = [](std::size_t max, const std::string& entry, const char* plural) {
        return ": Kein Platz f\xFCr " + entry + ": es gibt h\xF6" "chstens " + std::to_string(max) + " " + plural
             + "; dieser Eintrag und alle weiteren " + plural + " der Datei werden nicht \xFC" "bernommen, und was auf sie "
               "verweist, fehlt im Plan. In den SPM-Daten nicht benutzte " + plural + " l\xF6schen und neu einlesen.";
    };
    const Case cases[] = {
        {"Fach.spm", kMaxFaecher, "F", "F", line(kMaxFaecher, "das Fach F" + std::to_string(kMaxFaecher + 1), "F\xE4" "cher"),
         [](const SpmImport& im) { return im.subjectNames.size(); }},
        {"Raum.spm", kMaxRaeume, "R", "R", line(kMaxRaeume, "den Raum R" + std::to_string(kMaxRaeume + 1), "R\xE4ume"),
         [](const SpmImport& im) { return im.roomNames.size(); }},
        {"Klasse.spm", kMaxKlassen, "K", "K", line(kMaxKlassen, "die Klasse K" + std::to_string(kMaxKlassen + 1), "Klassen"),
         [](const SpmImport& im) { return im.classNames.size(); }},
        {"Lehrer.spm", kMaxLehrer, "L", "L",
         line(kMaxLehrer, "die Lehrkraft L" + std::to_string(kMaxLehrer + 1), "Lehrkr\xE4" "fte"),
         [](const SpmImport& im) { return im.teacherNames.size(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string text;
        // Three entries more than the table holds. With one surplus entry the test could not tell
        // a single message from one message per entry.
        for (std::size_t n = 1; n <= c.max + 3; ++n)
            text += c.entry + std::to_string(n) + "\n";
        Files files = with(kSchool, c.file, text);
        Spm s(files);
        s.run();
        EXPECT_EQ(c.count(s.im), c.max);
        // The file has one entry per line and no heading, so the first entry without a place,
        // number max + 1, stands in line max + 1.
        const std::string expected = std::string(c.file) + ", Zeile " + std::to_string(c.max + 1) + c.memoLine;
        EXPECT_EQ(std::count(s.memo.begin(), s.memo.end(), expected), 1) << [&] {
            std::string all;
            for (const std::string& m : s.memo)
                all += m + "\n";
            return all;
        }();
        // Looks for the bare phrase as well, because a second message naming a later entry would
        // differ from the expected text and escape the exact count above.
        EXPECT_EQ(std::count_if(s.memo.begin(), s.memo.end(),
                                [](const std::string& m) { return m.find("Kein Platz") != std::string::npos; }),
                  1);
    }
}

} // namespace

// A web page or a picture saved under an SPM name is no SPM data: read as such it gave hundreds
// of classes named "<!DOC" and "<html". The run stops at it, names file and kind, and its plan
// stays empty.
TEST(SpmFolder, AWebPageOrAPictureAmongTheFilesIsRefusedByName)
{
    // The page contains 5a 5b 5c, and the picture below ends in 5a 5b, so that both hold text
    // which a reader of tokens would accept as names.
    const std::string html = "<!DOCTYPE html>\n<html lang=\"de\">\n<head><title>SPM</title></head>\n"
                             "<body><p>5a 5b 5c</p></body>\n</html>\n";
    static const char kPng[] = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x02\0\0\0 5a 5b";
    // Starts with a proper lesson line, so looking at the beginning of the file does not reveal
    // it; the zero bytes after it do.
    static const char kBinary[] = "U1 1 AB 5a D\n\0\0\x01\x02\x03\x04\x05\x06";
    // The length is passed explicitly because the data contains zero bytes, at which a string
    // built from the pointer alone would end. The 1 taken off is the terminating zero of the
    // literal.
    const std::string png(kPng, sizeof kPng - 1);
    struct Case {
        const char* file;
        std::string bytes;
        const char* kind;
    };
    const Case cases[] = {
        {"Klasse.spm", html, "eine HTML-Seite"},
        {"Fach.spm", png, "ein PNG-Bild"},
        {"Zuord999.spm", "<html>\n<body>U1 Mo 1</body>\n</html>\n", "eine HTML-Seite"},
        {"Unter.spm", std::string(kBinary, sizeof kBinary - 1), "eine Bin\xE4rdatei, keine Textdatei"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Spm s(with(kSchool, c.file, c.bytes));
        EXPECT_FALSE(s.im.run(s.memo));
        ASSERT_FALSE(s.memo.empty());
        EXPECT_EQ(s.memo.back(), std::string("Die Datei ") + c.file + " ist keine SPM-Datei, sondern " + c.kind +
                                     ". Das Einlesen wird abgebrochen; der ge\xF6" "ffnete Plan bleibt unver\xE4ndert. "
                                     "W\xE4hlen Sie den Ordner, in den SPM seine Daten exportiert hat.");
        EXPECT_EQ(s.im.refusal(), s.memo.back());
        // The plan has to be empty whichever file is the bad one. A page in Zuord999.spm, which
        // holds just the placements, must therefore keep the subjects and classes of the other,
        // proper files out as well.
        EXPECT_EQ(s.plan.KlassenZahl, 0);
        EXPECT_EQ(s.plan.FaecherZahl, 0);
        EXPECT_EQ(s.plan.EinheitenZahl, 0);
    }
    // A folder of SPM files is read as before.
    Spm s(kSchool);
    EXPECT_TRUE(s.im.run(s.memo));
    EXPECT_TRUE(s.im.refusal().empty());
}

// Names are looked up through an index: the last entry of a name still wins, also after a
// class split renumbered the entries' plan classes.
TEST(SpmReaders, NameLookupsFindTheLastEntryOfAName)
{
    // The entries get 1, 2 and 3, so the expected results show which of the two 5a was found. The
    // result 0 means not found, which also holds for an empty name.
    SpmNameTable table;
    table.push_back({"5a", 1});
    table.push_back({"5b", 2});
    table.push_back({"5a", 3});
    EXPECT_EQ(table.find("5a"), 3);
    EXPECT_EQ(table.find("5b"), 2);
    EXPECT_EQ(table.find("5A"), 0) << "SPM names compare byte for byte";
    EXPECT_EQ(table.find(""), 0);
    // Changing the plan number of an entry must leave the name index intact: 5a is still found as
    // 3 afterwards.
    table.setPlan(2, 7);
    EXPECT_EQ(table[2].plan, 7);
    EXPECT_EQ(table.find("5a"), 3);
    table.clear();
    // clear() has to empty the index along with the entries, or the old name would still be found
    // here.
    EXPECT_EQ(table.find("5a"), 0);
}
