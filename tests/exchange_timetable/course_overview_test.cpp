// Course overviews on a small upper-school plan: the reports read, units and couplings made,
// lessons placed, pupil numbers, deletion and the comparison with the plan.

#include "exchange_timetable/course_overview.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/basic_helpers.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace korva;
using namespace korva::exchange;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;

namespace {

// Text at 1-based columns: the fields written over a line of blanks.
std::string columns(std::size_t width, const std::map<std::size_t, std::string>& at)
{
    // Column 1 is index 0. As many characters are replaced as are written, so the line keeps its
    // width as long as a field ends inside it; a column beyond width + 1 would make replace throw.
    std::string line(width, ' ');
    for (const auto& [col, text] : at)
        line.replace(col - 1, text.size(), text);
    return line;
}

// GoogleTest builds this fixture anew for each test, so units, classes or scripted answers of one
// test never reach another. Within one test the plan and the dialogs are shared by every
// CourseOverview made there, which several tests use on purpose.
struct Courses : ::testing::Test {
    tdaten2 plan;
    ScriptedDialogs dialogs;

    void SetUp() override
    {
        // The plan is initialised and given its week first; classes, teachers and subjects are
        // then added to that plan.
        InitPlanData(plan);
        SetDefaultWeek(plan);
        // AddClass appends, so directly after it KlassenZahl is the number of the class just made,
        // and the year goes to K12 as 12 and to K13 as 13.
        for (const auto& [name, year] : {std::pair{"K12", 12}, std::pair{"K13", 13}}) {
            ASSERT_TRUE(AddClass(plan, name));
            plan.schoolClass(plan.KlassenZahl)->Jahrgangsstufe = static_cast<std::uint16_t>(year);
        }
        // The umlaut is the single byte FC, as in the report lines below; a UTF-8 spelling here
        // would no longer match the teacher read from them.
        for (const char* t : {"M\xFCl", "Abc"})
            ASSERT_TRUE(AddTeacher(plan, t));
        // The order counts: D is added second, and the comparison test refers to a subject by its
        // number 2.
        for (const char* s : {"M", "D", "E"})
            ASSERT_TRUE(AddSubject(plan, s));
    }

    // Tests ask for numbers by short name, so they do not depend on the order in which SetUp adds
    // the entities. 0 means that nothing was found.
    std::uint16_t klass(std::string_view n) const { return FindEntityByShortName(plan, EntityKind::Classes, n); }
    std::uint16_t teacher(std::string_view n) const { return FindEntityByShortName(plan, EntityKind::Teachers, n); }

    // Common start of most tests: assigns classes, sets the three reports, scripts the one
    // expected message and evaluates. The message about X9 therefore already stands in the dialogs
    // afterwards, and tests that look at their own message take the last one. No units exist in
    // the plan yet; that takes createUnits.
    CourseOverview evaluated()
    {
        CourseOverview o(plan, kCourseModeG9);
        o.fillClassAssignment();
        // Four lines that give four courses, though not one each. D1 has a type without a year and
        // two pupil numbers, so it becomes courses 2 and 3. E1 has x in the first subject field
        // and E in the second, and E is taken. The second M1 adds nothing: course 1 keeps the
        // teacher, subject and pupils of its first line.
        o.courseLines = {"Nr|Kurs|Art|x|Lehrer|Fach|Fach|SZ|SZ",
                         " 1 | M1 | GK12 | x | M\xFCl | M |  | 3",
                         " 2 | D1 | LK | x | Abc | D |  | 12 | 10",
                         " 3 | E1 | GK13 | x | Abc | x | E | x | 7",
                         " 4 | M1 | GK12 | x | Abc | D |  | 9"};
        // Block 1A holds M1 and E1, block 2B only X9, which the course lines do not know. The
        // literal is split after F6 because the c that follows is a hex digit and would be drawn
        // into the escape.
        o.blockLines = {"Bl\xF6" "cke", "------", columns(40, {{1, "1A"}, {9, "M1"}, {23, "E1"}}),
                        columns(40, {{1, "2B"}, {9, "X9"}})};
        o.timetableLines1 = {"", "Stundenplan", "   Mo         Di", "-------------",
                             columns(30, {{1, " 1"}, {5, "1A"}}), columns(30, {{1, " 3"}, {16, "1A"}}), "Ende"};
        // The answer has to be scripted before evaluate runs, because the message appears during
        // that call.
        dialogs.answer(platform::Button::Ok, "Folgende Kursbezeichner wurden nicht gefunden:\r\r  X9\r\rDie Blockdatei nennt "
                                             "sie, die Kursdatei nicht; sie fehlen in ihren Bl\xF6" "cken. Kurs- und Blockdatei "
                                             "aus demselben Stand erstellen oder die Bezeichner angleichen.");
        // EXPECT rather than ASSERT: the ASSERT macros return without a value and do not compile
        // in a function that returns an object.
        EXPECT_TRUE(o.evaluate());
        return o;
    }
};

TEST_F(Courses, ReportsGiveCoursesBlocksAndSlots)
{
    CourseOverview o = evaluated();
    // The count guards the accesses below; courses are numbered from 1.
    ASSERT_EQ(o.courseCount(), 4);
    const TKdKurs& m1 = o.course(1);
    EXPECT_EQ(m1.name, "M1");
    EXPECT_EQ(m1.yearCode, 2);
    EXPECT_EQ(m1.teacherText, "M\xFCl");
    EXPECT_EQ(m1.subjectText, "M");
    // The 3 pupils are the last field of the M1 line. The 3 hours only happen to be equal: they
    // follow from type and subject, as the test of weekly hours shows.
    EXPECT_EQ(m1.pupils, 3);
    EXPECT_EQ(m1.hours, 3);
    EXPECT_EQ(m1.klasse, klass("K12"));
    // A course of both years: two halves of five hours, partners of each other.
    const TKdKurs& d12 = o.course(2);
    const TKdKurs& d13 = o.course(3);
    // The file says only LK; the year is appended when the course is split, which tells the two
    // halves apart although both are named D1.
    EXPECT_EQ(d12.typeText, "LK12");
    EXPECT_EQ(d13.typeText, "LK13");
    EXPECT_EQ(d12.hours, 5);
    EXPECT_EQ(d12.pupils, 12);
    EXPECT_EQ(d13.pupils, 10);
    // Partners refer to each other by course number, so both directions have to be right.
    EXPECT_EQ(d12.partner, 3);
    EXPECT_EQ(d13.partner, 2);
    EXPECT_EQ(d13.klasse, klass("K13"));
    // E1 is the third line but course 4, because D1 takes two numbers.
    EXPECT_EQ(o.course(4).subjectText, "E");
    EXPECT_EQ(o.course(4).pupils, 7);
    ASSERT_EQ(o.blocks.size(), 2u);
    // A block lists course numbers, not names: M1 is 1 and E1 is 4. Block 2B still counts as a
    // block although its only name went to unknownCourseNames.
    EXPECT_EQ(o.blocks[0].courses, (std::vector<int>{1, 4}));
    EXPECT_EQ(o.unknownCourseNames, (std::vector<std::string>{"X9"}));
    // A course takes over the slots of its block. Tuesday 1 must stay out: day and lesson belong
    // together as pairs, and the two must not be mixed into four slots.
    EXPECT_TRUE(IsSetMember(plan.SlotNummer[1][1], m1.slotSet));
    EXPECT_TRUE(IsSetMember(plan.SlotNummer[2][3], o.course(4).slotSet));
    EXPECT_FALSE(IsSetMember(plan.SlotNummer[2][1], m1.slotSet));
}

// One course line with the hours expected for it under the given school mode.
struct HoursCase {
    int mode;
    std::string line;
    int hours;
};

TEST_F(Courses, WeeklyHoursByTypeAndSubject)
{
    // The subject is told apart by upper and lower case: Sp gives 3 hours and SP gives 2 for the
    // same course name and type. A lookup that ignores case would break these rows. The type
    // counts too: an LK has 5 hours where these GK have 2 or 3.
    const std::vector<HoursCase> cases = {
        {kCourseModeG9, "1|S1|GK12|x|Abc|Sp||3", 3},
        {kCourseModeG9, "1|S1|GK12|x|Abc|SP||3", 2},
        {kCourseModeG9, "1|S1|LK12|x|Abc|Ku||3", 5},
        {kCourseModeG8, "1|1W1|K11|x|Abc|M||3", 2},
        {kCourseModeG8, "1|1M1|K11|x|Abc|m||3", 4},
        {kCourseModeG8, "1|1B1|K11|x|Abc|inf||3", 3},
    };
    for (const HoursCase& c : cases) {
        // A new overview for each case, so the course under test is always number 1.
        CourseOverview o(plan, c.mode);
        // The plan has no class of year 11, and evaluate refuses while a course type has no class.
        // Giving every row class 1 gets past that check; which class it is does not matter for the
        // hours.
        for (CourseClassRow& r : o.classRows)
            r.classes = {1};
        // There is no header line here, and the single line is still read as a course.
        o.courseLines = {c.line};
        ASSERT_TRUE(o.evaluate());
        ASSERT_EQ(o.courseCount(), 1) << c.line;
        EXPECT_EQ(o.course(1).hours, c.hours) << c.line;
    }
}

TEST_F(Courses, EmptyClassRowStopsTheEvaluation)
{
    // SetUp makes classes of years 12 and 13 only, so fillClassAssignment leaves the row of type
    // K11 empty.
    CourseOverview o(plan, kCourseModeG8); // no class of year 11
    o.fillClassAssignment();
    // The scripted text is only the beginning of the message. The whole text, with the type that
    // lacks a class, is compared below.
    dialogs.answer(platform::Button::Ok, "Es muss zuerst jeder Kursart eine g\xFCltige\rKlasse des Stundenplans zugeordnet werden!");
    EXPECT_FALSE(o.evaluate());
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, "Es muss zuerst jeder Kursart eine g\xFCltige\rKlasse des Stundenplans zugeordnet "
                                          "werden!\r\rDer Kursart K11 ist keine Klasse zugeordnet. In der Klassentabelle jeder "
                                          "Kursart per Doppelklick eine Klasse zuordnen.");
}

// What the evaluation cannot take over is said with the course, type or block it is about and
// what to change in the files or the class table.
TEST_F(Courses, EveryFindingOfTheEvaluationNamesItsEntryAndWhatToChange)
{
    // Two heading lines, then two blocks more than the table holds. The message must name the
    // first block left out, number kCourseBlocksMax + 1, and the one after it stands for the
    // further ones.
    std::vector<std::string> manyBlocks = {"Bl\xF6" "cke", "------"};
    for (std::size_t b = 1; b <= kCourseBlocksMax + 2; ++b)
        manyBlocks.push_back(columns(20, {{1, "1B" + std::to_string(b)}, {9, "M1"}}));
    struct Case {
        const char* what;
        std::vector<std::string> courseLines, blockLines;
        std::string message;
    };
    {
        // The comparison looks for the unit of a course whose type has no row of the class table.
        CourseOverview o(plan, kCourseModeG9);
        o.fillClassAssignment();
        // ZZ has no year and no row in the class table. evaluate still succeeds, since it demands
        // a class for the rows of the table and not for every type in the file; the finding comes
        // only with the comparison.
        o.courseLines = {"Nr|Kurs|Art|x|Lehrer|Fach", " 1 | Z1 | ZZ | x | Abc | M"};
        ASSERT_TRUE(o.evaluate());
        // A type without 11, 12 or 13 stands for both years: two courses of that name.
        std::vector<std::string> messages;
        // Both messages are scripted before compare is called, year 12 before year 13, the order
        // in which the courses were made.
        for (const char* type : {"ZZ12", "ZZ13"}) {
            messages.push_back("r=0\r\rDie Kursart " + std::string(type) + " des Kurses Z1 hat keine Zeile in der Klassentabelle; "
                               "der Kurs erh\xE4lt keine Einheit. Die Kursart in der Kursdatei pr\xFC" "fen oder ihr in der "
                               "Klassentabelle eine Klasse des Stundenplans zuordnen.");
            dialogs.answer(platform::Button::Ok, messages.back());
        }
        o.compare(false);
        std::vector<std::string> shown;
        for (const platform::Message& m : dialogs.messages())
            shown.push_back(m.text);
        // The full list is compared, so a message shown already by evaluate or a third one from
        // compare would fail here.
        EXPECT_EQ(shown, messages);
    }
    // Findings that appear during evaluate itself, each with its own report lines. A further case
    // needs only another row here.
    const Case cases[] = {
        {"more blocks than the table holds", {"Nr|Kurs|Art|x|Lehrer|Fach", " 1 | M1 | GK12 | x | Abc | M"}, manyBlocks,
         "Die Blockdatei hat mehr als " + std::to_string(kCourseBlocksMax) + " Bl\xF6" "cke; der Block 1B"
             + std::to_string(kCourseBlocksMax + 1) + " und alle weiteren werden nicht gelesen. Die Bl\xF6" "cke in der "
             "Blockdatei zusammenfassen oder die weiteren von Hand koppeln."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CourseOverview o(plan, kCourseModeG9);
        o.fillClassAssignment();
        o.courseLines = c.courseLines;
        o.blockLines = c.blockLines;
        dialogs.answer(platform::Button::Ok, c.message);
        EXPECT_TRUE(o.evaluate());
        // back() on an empty list is undefined, hence the ASSERT. The last message is taken
        // because those of the part above are still in the list.
        ASSERT_FALSE(dialogs.messages().empty());
        EXPECT_EQ(dialogs.messages().back().text, c.message) << dialogs.transcript();
    }
}

TEST_F(Courses, UnitsCouplingsAndPlacedLessons)
{
    // The ring must exist and be cleared before the work starts; otherwise the check of
    // UndoPosition at the end would say nothing about what this test did.
    ASSERT_TRUE(CreateUndoRing());
    ClearUndoRing();
    CourseOverview o = evaluated();
    ASSERT_TRUE(o.createUnits());
    EXPECT_EQ(plan.EinheitenZahl, 4);
    // One protocol line for each of the four units made.
    EXPECT_EQ(o.protocol.size(), 4u);
    EXPECT_TRUE(o.protocol[0].starts_with("Neue Einheit:  "));
    const TKdKurs& d12 = o.course(2);
    const TKdKurs& d13 = o.course(3);
    ASSERT_NE(d12.unit, 0);
    EXPECT_NE(d12.unit, d13.unit);
    // The two halves of D1 are separate units, one for K12 and one for K13. createUnits couples
    // them itself, before any block is looked at.
    EXPECT_TRUE(AreInSameCoupling(plan, d12.unit, d13.unit));
    // Each half carries only its own pupils: 12 for K12, not the 22 of both years.
    EXPECT_EQ(plan.unit(d12.unit)->Schuelerzahl, 12);
    EXPECT_EQ(plan.unit(o.course(1).unit)->Wochenstunden, 3);

    const auto groups = o.formBlockGroups();
    // Two blocks give one group: 2B has no known course, so there is nothing in it to couple.
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0], (std::vector<int>{1, 4}));
    // The check marks count from 1 and the groups from 0: checked[1] belongs to groups[0], and
    // checked[0] is not used.
    std::vector<bool> checked = {false, true};
    // coupleGroups works on the groups that formBlockGroups left in the overview, so that call has
    // to come first.
    EXPECT_EQ(o.coupleGroups(checked), "gekoppelt:  M1 E1\r");
    EXPECT_TRUE(AreInSameCoupling(plan, o.course(1).unit, o.course(4).unit));

    o.placeUnits();
    // The first index is the day, the second the lesson: Monday 1 and Tuesday 3, the two places of
    // block 1A.
    const std::size_t mo1 = plan.SlotNummer[1][1], di3 = plan.SlotNummer[2][3];
    // At both slots K12 must hold the unit of M1 and K13 that of E1, since the coupled units run
    // at the same time.
    for (const std::size_t s : {mo1, di3}) {
        EXPECT_EQ(slots::classEntryValue(plan, klass("K12"), s), o.course(1).unit) << s;
        EXPECT_EQ(slots::classEntryValue(plan, klass("K13"), s), o.course(4).unit) << s;
    }
    // Nothing of the work on the copy is in the undo ring.
    EXPECT_EQ(programState().UndoPosition, 1000);
    FreeUndoRing();
}

TEST_F(Courses, ComparisonListsExactlyWhatDiffers)
{
    CourseOverview o = evaluated();
    ASSERT_TRUE(o.createUnits());
    // A unit no course knows, and a course whose unit went.
    ASSERT_TRUE(AppendLessonUnit(plan) != 0);
    // The reference is taken after the append, when EinheitenZahl is the number of the new unit.
    TEinheit& extra = *plan.unit(plan.EinheitenZahl);
    // Teacher, class and subject together match no course: the only other unit of this teacher is
    // M1, in K12 with subject M.
    extra.Lehrer = teacher("M\xFCl");
    extra.Klasse = klass("K13");
    extra.Fach = 2;
    extra.Wochenstunden = 2;
    // The text is formatted by the plan itself, so the expected line follows any change of that
    // format.
    const std::string extraText = FormatUnitText(plan, plan.EinheitenZahl);
    // Only the number is cleared. The label in the expected line still shows the teacher, because
    // it uses the text read from the file.
    o.course(1).teacher = 0;
    o.compare(true);
    // The protocol may hold lines from before, such as those of createUnits, so the comparison
    // starts at the heading.
    const auto at = std::find(o.protocol.begin(), o.protocol.end(), "------- Planeinheiten testen -----------");
    ASSERT_NE(at, o.protocol.end());
    const std::vector<std::string> rest(at, o.protocol.end());
    const std::vector<std::string> expected = {"------- Planeinheiten testen -----------",
                                               "",
                                               PadToWidth(extraText, -18) + "<-->FEHLT",
                                               "",
                                               "------- Kurse tsten ---------",
                                               "",
                                               "M1 (GK12/M\xFCl/M)<-->Unvollst\xE4ndig"};
    EXPECT_EQ(rest, expected);
    // With false the matching entries are listed as well. Units: M1, the coupled D1 halves as one,
    // E1 and the extra unit make 4; courses: 4. The total of 8 also shows that the two result
    // lines of the first comparison are gone from the protocol.
    o.compare(false);
    EXPECT_EQ(std::count_if(o.protocol.begin(), o.protocol.end(),
                            [](const std::string& l) { return l.find("<-->") != std::string::npos; }),
              4 + 4); // every teacher's share of a coupling once, and every course
}

// Before units are made, courses without a valid teacher or subject and courses that would give
// the same unit twice are named with what to do; answering no makes nothing.
TEST_F(Courses, CoursesThatCannotBecomeUnitsAreNamedWithWhatToDo)
{
    // spoil changes the evaluated overview just before createUnits, so each case differs from a
    // good run in one point.
    struct Case {
        const char* what;
        std::function<void(CourseOverview&)> spoil;
        std::string question;
    };
    // The counts in the questions are units that cannot be made. Two courses marked as duplicates
    // therefore give 1, not 2: one of the pair could still have its unit.
    const Case cases[] = {
        {"a course without a teacher of the plan", [](CourseOverview& o) { o.course(1).teacher = 0; },
         "1 Unterrichtseinheiten f\xFCr Kurse k\xF6nnen nicht angelegt werden,\r weil keine g\xFCltigen "
         "Stundenplaneintr\xE4ge f\xFCr Lehrer oder F\xE4" "cher existieren!\rMit \"Fehlende Lehrer/F\xE4" "cher neu "
         "anlegen\" anlegen oder in der Kursliste per Doppelklick w\xE4hlen.\r\r\r\rDennoch weitermachen?"},
        {"two courses of one unit",
         [](CourseOverview& o) { o.course(1).duplicate = o.course(2).duplicate = true; },
         "1 Kurs(e) k\xF6nnen nicht angelegt werden,da die Einheiten doppelt vorkommen! Zwei Kurse haben dieselbe Klasse, "
         "Lehrkraft und dasselbe Fach; einem von ihnen in der Kursliste ein anderes Fach geben.\r\rDennoch weitermachen?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CourseOverview o = evaluated();
        // Answering no must leave the plan as it was, which is also why the second case can start
        // from the same plan.
        const std::uint16_t units = plan.EinheitenZahl;
        c.spoil(o);
        dialogs.answer(platform::Button::No, c.question);
        EXPECT_FALSE(o.createUnits());
        ASSERT_FALSE(dialogs.messages().empty());
        EXPECT_EQ(dialogs.messages().back().text, c.question);
        EXPECT_EQ(plan.EinheitenZahl, units);
    }
}

TEST_F(Courses, PupilNumbersOfACourseWithoutUnitAreNotTransferredAndSaySo)
{
    // The protocol is emptied after the evaluation, so its first line comes from
    // transferPupilNumbers and concerns course 1. The finding goes to the protocol and no dialog
    // is scripted for it.
    CourseOverview o = evaluated(); // no units made yet
    o.protocol.clear();
    o.transferPupilNumbers();
    EXPECT_EQ(o.protocol.front(), "Nicht gefunden: M1 (GK12/M\xFCl/M): Der Plan hat keine Einheit dieses Kurses; seine "
                                  "Sch\xFClerzahl wird nicht \xFC" "bertragen. Erst \"Unterrichtseinheiten erzeugen\" oder "
                                  "Klasse, Lehrkraft und Fach des Kurses berichtigen.");
}

TEST_F(Courses, PupilNumbersAreClampedToTheUnitsByte)
{
    CourseOverview o = evaluated();
    ASSERT_TRUE(o.createUnits());
    o.protocol.clear();
    // The unit stores its pupils in one byte. 300 must become 255, where a plain conversion would
    // leave 44; 17 fits and passes unchanged.
    o.course(1).pupils = 300;
    o.course(4).pupils = 17;
    o.transferPupilNumbers();
    EXPECT_EQ(plan.unit(o.course(1).unit)->Schuelerzahl, 255);
    EXPECT_EQ(plan.unit(o.course(4).unit)->Schuelerzahl, 17);
    // One line for each course, also for the halves of D1 whose number stays the same. The old
    // value 3 in the first line was put into the unit by createUnits.
    ASSERT_EQ(o.protocol.size(), 4u);
    EXPECT_EQ(o.protocol[0], "Neue Sch\xFClerzahl  " + PadToWidth("M1 (GK12/M\xFCl/M)", -20) + "  : alt=3 -> neu=255");
}

TEST_F(Courses, DeletingYearThirteenKeepsTheOtherYearsCoupling)
{
    CourseOverview o = evaluated();
    ASSERT_TRUE(o.createUnits());
    // Coupling the block first gives two couplings across the years, D1 with its other half and M1
    // with E1. The deletion has to take the year 13 member out of both and leave the K12 units
    // standing.
    o.formBlockGroups();
    std::vector<bool> checked = {false, true};
    o.coupleGroups(checked);
    dialogs.answer(platform::Button::Yes, "Wirklich die 2 Unterrichtseinheiten der 13. Jgst. l\xF6schen?");
    // Deleted are the year 13 half of D1 and E1. M1 and the year 12 half of D1 remain.
    EXPECT_EQ(o.deleteUpperGradeUnits(0), 2);
    ASSERT_EQ(plan.EinheitenZahl, 2);
    // The loop relies on units being numbered without gaps from 1, so the remaining ones must have
    // moved up after the deletion.
    for (std::uint16_t u = 1; u <= plan.EinheitenZahl; ++u)
        EXPECT_EQ(plan.unit(u)->Klasse, klass("K12"));

    // The same argument 0 means year 13 in the nine-year mode, while in the eight-year mode it
    // leads to a request to choose a year first. Nothing is deleted then.
    CourseOverview g8(plan, kCourseModeG8);
    dialogs.answer(platform::Button::Ok, "W\xE4hlen Sie zuerst die Jahrgangstufe aus");
    EXPECT_EQ(g8.deleteUpperGradeUnits(0), 0);
    EXPECT_EQ(plan.EinheitenZahl, 2);
}

TEST_F(Courses, TypedCellsChangeTheCourseOnlyWithValidValues)
{
    CourseOverview o = evaluated();
    ASSERT_TRUE(o.createUnits());
    const std::uint16_t before = o.course(1).unit;
    // The second argument is the column of the course list: 6 is the teacher, 8 the hours, 9 the
    // pupils. An unknown short name or a text that is no number leaves the old value.
    o.editCourse(1, 6, "Nobody"); // unknown: nothing changes
    EXPECT_EQ(o.course(1).teacher, teacher("M\xFCl"));
    o.editCourse(1, 8, "x");
    EXPECT_EQ(o.course(1).hours, 3);
    o.editCourse(1, 9, " 21 ");
    // Blanks around the number are accepted.
    EXPECT_EQ(o.course(1).pupils, 21);
    // Another teacher: the course no longer has the unit made for it.
    o.editCourse(1, 6, "Abc");
    EXPECT_EQ(o.course(1).teacher, teacher("Abc"));
    EXPECT_NE(o.course(1).unit, before);
    EXPECT_FALSE(o.course(1).unitExisted);
}

TEST_F(Courses, SingleEntitiesAreCreatedOnce)
{
    struct Case {
        int kind;
        std::string text, message;
    };
    // The order matters. Class names are cut to five characters, so Q13abc is created as Q13ab,
    // and the second case finds exactly that one. A text of blanks only is refused before anything
    // is created.
    const std::vector<Case> cases = {
        {EntityKind::Classes, "Q13abc", "       Q13ab\rwurde neu angelegt!"},
        {EntityKind::Classes, "Q13ab", "Q13ab\rexistiert bereits"},
        {EntityKind::Subjects, "   ", "Ung\xFCltiges K\xFCrzel!"},
        {EntityKind::Teachers, "Neu", "       Neu\rwurde neu angelegt!"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CreateCourseEntity(plan, c.kind, c.text), c.message) << c.text;
    EXPECT_NE(teacher("Neu"), 0);
}

// content is written byte for byte, so line ends and control characters are part of the case.
struct TranslationFileCase {
    const char* what;
    std::string content; // empty: no file at all
    std::string error;   // a part of the refusal, empty when the file is taken
};

TEST_F(Courses, TranslationFileReplacesTheLinesOrIsRefused)
{
    // The first file shows what is left out: the other section and the comment. The last one gives
    // its length as 15, ten bytes for the section line and five for the damaged pair, so the
    // closing line end is cut off.
    const std::vector<TranslationFileCase> cases = {
        {"good", "[Allgemein]\r\nx=1\r\n[F\xE4" "cher]\r\n; Kommentar\r\nMa=M\r\nd=\r\nBio=\r\n", ""},
        {"missing", "", "wurde nicht gefunden"},
        {"no section", "[Klassen]\r\n12a=K12\r\n", "keinen Abschnitt [F\xE4" "cher]"},
        {"no pairs", "[F\xE4" "cher]\r\nMa=M\r\nnur Text\r\n", "ist besch\xE4" "digt"},
        {"binary", std::string("[F\xE4" "cher]\r\nM\x01\x02=\x7F\r\n", 15), "ist besch\xE4" "digt"},
    };
    for (const TranslationFileCase& c : cases) {
        // A new directory for each case, so that the missing file is not found as a leftover of
        // the one before.
        TempDir dir;
        const auto file = dir / "vergleich.ini";
        if (!c.content.empty())
            testing_support::writeFile(file, c.content);
        CourseOverview o(plan, kCourseModeG9);
        // A line set beforehand shows the difference: a good file replaces it, a refused file must
        // leave it alone.
        o.translationLines = {"Alt=M"};
        const std::string error = o.loadTranslationFile(file);
        if (c.error.empty()) {
            EXPECT_EQ(error, "") << c.what;
            // An empty right side takes the plan subject of the same short name, if there is one.
            EXPECT_EQ(o.translationLines, (std::vector<std::string>{"Ma=M", "d=D", "Bio="})) << c.what;
            // MA finds the pair Ma=M, so the search ignores case.
            EXPECT_EQ(o.findCourseSubject("MA"), FindEntityByShortName(plan, EntityKind::Subjects, "M")) << c.what;
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
            EXPECT_EQ(o.translationLines, (std::vector<std::string>{"Alt=M"})) << c.what;
        }
    }
}

TEST_F(Courses, ChoosingFromTheListSetsTheCourseAndFindsItsUnit)
{
    CourseOverview o = evaluated();
    ASSERT_TRUE(o.createUnits());
    const std::uint16_t unit = o.course(1).unit;
    // Course 4 (E1, year 13) with teacher, class and subject of course 1 finds course 1's unit.
    o.chooseCourseEntity(4, 5, klass("K12"));
    o.chooseCourseEntity(4, 6, teacher("M\xFCl"));
    o.chooseCourseEntity(4, 7, FindEntityByShortName(plan, EntityKind::Subjects, "M"));
    EXPECT_EQ(o.course(4).unit, unit);
    EXPECT_TRUE(o.course(4).unitExisted);
    // The mark has to be set on both courses, including course 1, which was not touched.
    EXPECT_TRUE(o.course(1).duplicate && o.course(4).duplicate);
    // Numbers the plan does not hold and columns without a list change nothing.
    o.chooseCourseEntity(4, 6, 99);
    o.chooseCourseEntity(4, 6, 0);
    o.chooseCourseEntity(4, 8, 1);
    // There are only four courses; number 9 must be ignored and not reach past the list.
    o.chooseCourseEntity(9, 6, 1);
    EXPECT_EQ(o.course(4).teacher, teacher("M\xFCl"));
    EXPECT_EQ(o.course(4).hours, 3);
}

TEST_F(Courses, StatisticsCountCoursesAndThePlansUpperGradeHours)
{
    CourseOverview o = evaluated();
    ASSERT_TRUE(o.createUnits());
    // M1 (K12, 3 h), D1 over both years (5 h, its year-13 half not counted again), E1 (K13, 3 h);
    // in the plan the coupled D1 halves of one teacher count once, and only across the years.
    EXPECT_EQ(o.statistics(), (std::vector<std::string>{"Kursanzahl: 3", "Wochenstd.: 11", "", "K12   : WS:3    Kurse:1",
                                                        "K13   : WS:3    Kurse:1", "K 1213: WS:5    Kurse:1", "",
                                                        "Stundenplan", "WS (gesamt):11(11)", "WS   in K12:3 (3)",
                                                        "WS   in K13:3 (3)", "WS  K12+K13:5 (5)"}));
    // The eight-year mode has no statistics and gives an empty list.
    EXPECT_TRUE(CourseOverview(plan, kCourseModeG8).statistics().empty());
}

TEST_F(Courses, BlockTableNamesTheCoursesOfEachBlock)
{
    const CourseOverview o = evaluated();
    // A row starts with the block name. 2B has no further cell, as the unknown X9 is not shown.
    EXPECT_EQ(o.blockTable(), (std::vector<std::vector<std::string>>{{"1A", "M1", "E1"}, {"2B"}}));
}

TEST_F(Courses, HintsCountTheUpperGradeUnitsAlreadyThere)
{
    // Taken before any unit exists, so the sentence about units already there must be missing from
    // the text.
    CourseOverview empty(plan, kCourseModeG9);
    CourseImportHints h = empty.importHints();
    EXPECT_EQ(h.units, 0);
    EXPECT_TRUE(h.text.starts_with("Dieser Programmteil bietet Ihnen die M\xF6glichkeit"));
    EXPECT_NE(h.text.find("EXTRAS/EINSTELLUNGEN/SCHNITTSTELLEN"), std::string::npos);
    EXPECT_EQ(h.text.find("Die Datei enth\xE4lt bereits"), std::string::npos);

    CourseOverview o = evaluated();
    ASSERT_TRUE(o.createUnits());
    // Without placing, no hours would be in the plan and the sentence about placed hours could not
    // be tested.
    o.placeUnits();
    h = o.importHints();
    EXPECT_EQ(h.units, 4);
    EXPECT_GT(h.placedHours, 0);
    EXPECT_NE(h.text.find("Die Datei enth\xE4lt bereits 4 Unterrichtseinheiten der 12. oder 13. Jgst."), std::string::npos);
    EXPECT_NE(h.text.find("Es sind bereits " + std::to_string(h.placedHours) + " Stunden verplant!"), std::string::npos);
    EXPECT_EQ(h.text.find(" usw."), std::string::npos);
    // The eight-year school counts only pseudo classes of years 11 and 12.
    EXPECT_EQ(CourseOverview(plan, kCourseModeG8).importHints().units, 0);
}

TEST_F(Courses, AFullPlanMarksTheCoursesWhoseUnitCouldNotBeMade)
{
    CourseOverview o = evaluated();
    // The plan is filled only after the evaluation, so the courses are complete and the lack of
    // room is the one reason for failing.
    while (plan.EinheitenZahl < kMaxEinheiten) {
        const std::uint16_t n = AppendLessonUnit(plan);
        ASSERT_NE(n, 0);
        plan.unit(n)->Lehrer = teacher("Abc");
    }
    // createUnits still returns true. The failure is recorded on each course by unitFailed with
    // unit 0, and the protocol names no new unit.
    ASSERT_TRUE(o.createUnits());
    for (int i = 1; i <= o.courseCount(); ++i) {
        EXPECT_TRUE(o.course(i).unitFailed) << i;
        EXPECT_EQ(o.course(i).unit, 0) << i;
    }
    EXPECT_TRUE(o.protocol.empty());
}

} // namespace
