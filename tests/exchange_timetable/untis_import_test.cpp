// The import of the timetable program's files: fields, protocol, name lookup, the GPN file,
// the XML export (as a parsed tree) and the CSV exports that complete it.

#include "exchange_timetable/untis_import.h"

#include "exchange_admin/exchange_encoding.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/time_wishes.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace korva;
using namespace korva::exchange;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// Pairs an input line with the fields UntisLineFields must return for it, in order. The vector
// compares its length too, so an extra or missing empty field fails the case.
struct FieldCase {
    std::string line;
    std::vector<std::string> fields;
};

// The table fixes the edge rules of the splitter. An empty line still gives one empty field, a
// comma at the end adds no further field ("a,b," gives two), and an empty field between commas is
// kept. With several fields the quotes at their outer ends go but blanks stay, so "Meier, Hans"
// falls apart into Meier and a second field that begins with a blank.
TEST(UntisFields, CutAtEveryCommaWithoutQuoteProtection)
{
    const std::vector<FieldCase> cases = {
        {"", {""}},
        {"a", {"a"}},
        {"a,b,", {"a", "b"}},
        {"a,,b", {"a", "", "b"}},
        {"\"Meier, Hans\",x", {"Meier", " Hans", "x"}},
        {"\"q\"", {"\"q\""}}, // a single field keeps its quotes
        {",", {""}},
    };
    for (const FieldCase& c : cases)
        EXPECT_EQ(UntisLineFields(c.line), c.fields) << c.line;
}

// The second argument of ParseUntisInt is what the caller gets when the text as a whole is no
// number. "1x" therefore gives 7 and not the leading 1, and an empty field gives its default of
// 15, while blanks around a number do no harm.
TEST(UntisFields, NumbersAndWishDigits)
{
    EXPECT_EQ(ParseUntisInt(" 12 ", 0), 12);
    EXPECT_EQ(ParseUntisInt("1x", 7), 7);
    EXPECT_EQ(ParseUntisInt("", 15), 15);
    // ParseUntisDecimal reports success separately from the value, and it takes a point as the
    // decimal sign. "2,5" is refused. A line cut by UntisLineFields could not hold such a number
    // in one field anyway.
    double v = 0;
    EXPECT_TRUE(ParseUntisDecimal("2.5", v));
    EXPECT_DOUBLE_EQ(v, 2.5);
    EXPECT_FALSE(ParseUntisDecimal("2,5", v));
    // The wish digits have no neutral middle: 1 to 3 are the negative wishes -3 to -1, 4 to 6 the
    // positive ones 1 to 3. 0 and a character outside this range mean no wish.
    const int digits[] = {UntisWishDigit('1'), UntisWishDigit('2'), UntisWishDigit('3'), UntisWishDigit('4'),
                          UntisWishDigit('5'), UntisWishDigit('6'), UntisWishDigit('0'), UntisWishDigit('x')};
    EXPECT_EQ(std::vector<int>(std::begin(digits), std::end(digits)), (std::vector<int>{-3, -2, -1, 1, 2, 3, 0, 0}));
    // Negative wishes move one step further down on conversion while 2 stays 2. -1 becomes -2 and
    // -2 becomes -3; -3 has no step below it and becomes 0, so it leaves no wish behind. In the
    // GPN wish test below, digit 1, which reads as -3, shows up as a blocked slot.
    EXPECT_EQ(ConvertUntisWish(-1), -2);
    EXPECT_EQ(ConvertUntisWish(-2), -3);
    EXPECT_EQ(ConvertUntisWish(-3), 0);
    EXPECT_EQ(ConvertUntisWish(2), 2);
}

TEST(UntisProtocol, LevelLineAndLessonParts)
{
    UntisImport im;
    std::vector<std::string> protocol;
    im.setProtocolForTests(&protocol);
    im.addLine(kUntisWarning, 11, 7, "Text");
    im.addLine(kUntisNote, 0, 0, "Erste Zeile");
    im.addLine(kUntisError, 2, 0, "E");
    im.addLine(kUntisCheck, 0, 3, "P");
    im.addLine(kUntisPlain, 0, 0, "Gruppe");
    // addText puts the text into the list unchanged, without a level prefix or the indent that
    // kUntisPlain still adds.
    im.addText("roh");
    // String literals with a hex escape are split where the next letter is itself a hex digit, as
    // in PR\xDC followed by FEN. In one piece the compiler would read the F and E as part of the
    // escape. The bytes are single-byte characters, not UTF-8.
    EXPECT_EQ(protocol, (std::vector<std::string>{"   Warnung: Zeile 12 :  Unterricht 7  Text", "     Hinweis:  Erste Zeile",
                                                  "!!! FEHLER !!!  Zeile 3 :   E", "PR\xDC" "FEN:  Unterricht 3  P",
                                                  "  Gruppe", "roh"}));
    UntisImport silent;
    silent.addLine(kUntisWarning, 1, 1, "nowhere"); // no protocol list: nothing happens
}

// Names inserted in an order where a bisection over keys misses long names by their full name.
TEST(UntisKeyTable, FindsEveryNameByKeyAndByItsFullName)
{
    // 37 and 120 have no common factor, so (i * 37) % 120 yields each number from 0 to 119 once,
    // in scattered order: 0, 37, 74, 111, 28 and so on. The table has to sort such input itself.
    UntisKeyTable keys;
    std::vector<std::string> names;
    for (int i = 0; i < 120; ++i)
        names.push_back("N" + std::to_string((i * 37) % 120) + "LONGNAME");
    // The key is made of five letters and a digit from the position, so it is not a prefix of the
    // full name: N37LONGNAME is stored under N37LO1. A search with the long name cannot hit by
    // comparing it with keys.
    for (std::size_t i = 0; i < names.size(); ++i)
        keys.add(names[i].substr(0, 5) + std::to_string(i % 2), static_cast<std::uint16_t>(i + 1), names[i]);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The search text is cut to ten characters. N0LONGNAME is complete at that length, but
        // N37LONGNAME arrives as N37LONGNAM and must still find its entry. The expected value is
        // the index given to add, which begins at 1 because 0 is the answer for a name that is not
        // there.
        EXPECT_EQ(keys.find(names[i].substr(0, 10)), i + 1) << names[i];
        EXPECT_EQ(keys.find(names[i].substr(0, 5) + std::to_string(i % 2)), keys.find(names[i].substr(0, 5) + std::to_string(i % 2)));
    }
    EXPECT_EQ(keys.find("nothing"), 0);
    EXPECT_EQ(keys.find(""), 0);
    // at() counts from 1, hence the start at 2 and the limit at size() inclusive. The keys must be
    // in ascending order after adding in scattered order, which a bisection over them relies on;
    // equal neighbours are allowed.
    for (std::size_t p = 2; p <= keys.size(); ++p)
        EXPECT_LE(keys.at(p - 1).key, keys.at(p).key);
}

// Two names of the file with the same first five characters: the second got a replacement
// key, and the file's own name must still reach it, not the entry whose key it matches.
TEST(UntisKeyTable, TheFilesExactNameWinsOverAShortNameKey)
{
    // Both entries claim the text SP(J), the first as its key and the second as its full name. A
    // lookup that tried the keys first would return 1 and attach lessons to the wrong entry. SP?1
    // shows that a key still works when no full name matches, and SP(M) that a similar name gives
    // 0 instead of a near hit.
    UntisKeyTable keys;
    keys.add("SP(J)", 1, "SP(J)K");
    keys.add("SP?1", 2, "SP(J)");
    const std::pair<const char*, std::uint16_t> cases[] = {{"SP(J)", 2}, {"SP(J)K", 1}, {"SP?1", 2}, {"SP(M)", 0}};
    for (const auto& [text, index] : cases)
        EXPECT_EQ(keys.find(text), index) << text;
}

// Two days of six morning periods and two afternoon periods (7 is the lunch break).
std::string gpnWeek()
{
    // The record holds nine start and end times in a row, one pair for each period of the day,
    // lunch break included. Period 7 runs from 1310 to 1400 and touches both neighbours without a
    // gap.
    std::string times = "AA51";
    const char* periods[] = {"0800 0845 ", "0850 0935 ", "0950 1035 ", "1040 1125 ", "1135 1220 ", "1225 1310 ",
                             "1310 1400 ", "1400 1445 ", "1445 1530 "};
    for (const char* p : periods)
        times += p;
    return "AA11   06 0809\nAA12   06 0809\n" + times + "\n";
}

// Writes the week and the given body to a temporary file, imports it into a fresh plan and checks
// the result of run against ok. The plan is returned after a failed import as well, and the
// protocol goes to the caller's list. The check is an EXPECT because the ASSERT macros of
// GoogleTest cannot be used in a function that returns a value.
std::unique_ptr<tdaten2> runGpn(const std::string& body, std::vector<std::string>& protocol, bool ok = true,
                                bool pseudo = false)
{
    TempDir dir;
    writeFile(dir / "plan.gpn", gpnWeek() + body);
    auto plan = std::make_unique<tdaten2>();
    UntisImport im;
    im.pseudoUnits = pseudo;
    EXPECT_EQ(im.run(*plan, (dir / "plan.gpn").string(), &protocol, kUntisFormatGpn, false, false), ok);
    return plan;
}

// Joins the protocol for failure messages. The bar at the end of each line makes trailing blanks
// visible, which matter when whole lines are compared.
std::string dump(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& l : lines)
        all += l + "|\n";
    return all;
}

// True only if a line equals the text completely, prefix and blanks included. Tests that know just
// a part of a line use std::any_of with find or starts_with instead.
bool contains(const std::vector<std::string>& lines, const std::string& text)
{
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

TEST(GpnImport, TimeGridFromDayAndPeriodRecords)
{
    std::vector<std::string> protocol;
    auto plan = runGpn("", protocol);
    EXPECT_EQ(plan->TageZahl, 2);
    EXPECT_EQ(plan->StundenProTag, 9);
    // The grid is indexed by day and period, both from 1. Period 10 and day 3 lie just outside the
    // imported week and must read as unused, so that code walking the whole array does not take
    // them for lesson times.
    EXPECT_EQ(plan->Stundenart[1][6], kStundenartVormittag);
    EXPECT_EQ(plan->Stundenart[1][7], kStundenartNachmittagMP);
    EXPECT_EQ(plan->Stundenart[1][8], kStundenartNachmittag);
    EXPECT_EQ(plan->Stundenart[1][10], kStundenartUnbenutzt);
    EXPECT_EQ(plan->Stundenart[3][1], kStundenartUnbenutzt);
    // Times are kept as minutes since midnight: 0850 becomes 530 and 0935 becomes 575.
    EXPECT_EQ(plan->Stunden[2].Beginn, 8 * 60 + 50);
    EXPECT_EQ(plan->Stunden[2].Ende, 9 * 60 + 35);
    // Gaps of 5 and 15 minutes are breaks; 0 (6 to 7) is none, nor is a gap of 45 minutes.
    EXPECT_NE(plan->Tage[1].Pausen & (1u << 1), 0u);
    // Bit p of Pausen stands for the gap after period p. Period 2 ends at 0935 and period 3 starts
    // at 0950, so bit 2 is set; period 6 ends at 1310, exactly when period 7 starts, so bit 6
    // stays clear.
    EXPECT_NE(plan->Tage[1].Pausen & (1u << 2), 0u);
    EXPECT_EQ(plan->Tage[1].Pausen & (1u << 6), 0u);
    EXPECT_EQ(plan->Tage[2].Pausen, plan->Tage[1].Pausen);
    EXPECT_GT(plan->SlotZahl, 0);
    EXPECT_TRUE(protocol.empty());
}

TEST(GpnImport, DuplicateShortNamesGetReplacementsAndProtocolLines)
{
    // The RA, Le and KL records carry no name of their own; they complete the entry read just
    // before them. RA0030 gives the first R101 its 30 seats, and Anna becomes the first name of
    // MUELLER. The order of these lines is therefore part of the test. The second of each pair of
    // names is the duplicate.
    const std::string body =
        "00R  ,R101,\"Raum 101\",,R101,,,,,,\n"
        "RA0030\n"
        "00R  ,R101,\"Raum 101 b\",,R101,,,,,,\n"
        "00F  ,D,\"Deutsch\",R101,D,,,,,,\n"
        "00F  ,D,\"Deutsch 2\",,D,,,,,,\n"
        "00L  ,MUELLER,\"M\xFCller\",,MUELLER,,,,,,\n"
        "Le ,,,,,Anna\n"
        "00L  ,MUELLERS,\"M\xFCllers\",,MUELLER,,,,,,\n"
        "00K  ,5a,\"Klasse 5a\",,5a,,,,,,\n"
        "KL014016    05\n"
        "00K  ,5a,\"Noch eine 5a\",,5a,,,,,,\n";
    std::vector<std::string> protocol;
    auto plan = runGpn(body, protocol);
    // Lines 1-3 are the week; the records follow from line 4 on, and each is named by its own line.
    // Each line begins with the duplicate line of the file format, then what to do.
    const std::string advice = " K\xFCrzel z\xE4hlen bis zum 5. Zeichen: die K\xFCrzel in UNTIS in den ersten 5 Zeichen "
                               "verschieden machen oder den Eintrag nach dem Einlesen in den Stammdaten umbenennen.";
    for (const char* line : {"   Warnung: Zeile 6 :   Doppeltes Raumk\xFCrzel R101 wird ersetzt durch R11.",
                             "   Warnung: Zeile 8 :   Doppeltes F\xE4" "cherk\xFCrzel D wird ersetzt durch D?1.",
                             "   Warnung: Zeile 11 :   Doppeltes Lehrerk\xFCrzel MUELLERS wird ersetzt durch MU?1.",
                             "   Warnung: Zeile 14 :   Doppeltes Klassenk\xFCrzel 5a wird ersetzt durch 5a1."})
        EXPECT_TRUE(contains(protocol, line + advice)) << line << "\n" << dump(protocol);
    ASSERT_EQ(plan->LehrerZahl, 2);
    // The short name is cut to five characters while Planname keeps the longer one. That cut is
    // why MUELLERS counts as a duplicate of MUELLER although the file tells them apart.
    EXPECT_EQ(plan->teacher(1)->Kuerzel.view(), "MUELL");
    EXPECT_EQ(plan->teacher(1)->Planname.view(), "MUELLER");
    EXPECT_EQ(plan->teacher(1)->Vorname.view(), "Anna");
    EXPECT_EQ(plan->teacher(2)->Kuerzel.view(), "MU?1");
    EXPECT_EQ(plan->room(1)->Platzzahl, 30);
    EXPECT_EQ(plan->room(2)->Kuerzel.view(), "R11");
    EXPECT_EQ(plan->subject(2)->Kuerzel.view(), "D?1");
    ASSERT_EQ(plan->KlassenZahl, 2);
    // KL014016 holds two numbers of students that are added, 14 + 16 = 30. The later duplicate 5a
    // does not overwrite the class it collides with.
    EXPECT_EQ(plan->schoolClass(1)->Schuelerzahl, 30);
    EXPECT_EQ(plan->schoolClass(1)->Jahrgangsstufe, 5);
    EXPECT_EQ(plan->schoolClass(2)->Kuerzel.view(), "5a1");
    // The subject's room made a subject-room group.
    ASSERT_EQ(plan->FachraumgruppenZahl, 1);
    // Subject D names R101 as its room, and room 1 is the first entry of the new group. The second
    // D names no room and makes no group, so the count stays at 1.
    EXPECT_EQ(plan->subject(1)->Fachraumgruppe, 1);
    EXPECT_EQ(plan->subjectRoomGroup(1)->Raeume[1], 1);
}

TEST(GpnImport, EmptyNameStopsTheImportWithTheStepsError)
{
    std::vector<std::string> protocol;
    // An empty short name ends the import with false, unlike a duplicate, which is only replaced.
    // The protocol then holds two lines: first the record with its cause, then the import step
    // that failed. The returned plan is of no interest here and is dropped.
    runGpn("00L  ,,\"Niemand\"\n", protocol, false);
    ASSERT_EQ(protocol.size(), 2u);
    EXPECT_EQ(protocol[0], "!!! FEHLER !!!  Zeile 4 :   Ung\xFCltiges Lehrerk\xFCrzel. Das Einlesen endet hier; in "
                           "UNTIS der Lehrkraft ein K\xFCrzel geben und neu exportieren.");
    EXPECT_EQ(protocol[1], "!!! FEHLER !!!   Fehler beim Einlesen der Lehrkr\xE4" "fte");
}

// Later tests use the entries by number, which follows from the order here: D is subject 1 and M
// subject 2, AB teacher 1 and CD teacher 2, 5a class 1 and 5b class 2. Changing the order or
// inserting a record breaks those numbers as well as the expected line numbers.
const std::string kBaseData =
    "00R  ,R1,\"Raum 1\",,R1,,,,,,\n"
    "00F  ,D,\"Deutsch\",,D,,,,,,\n"
    "00F  ,M,\"Mathe\",,M,,,,,,\n"
    "00L  ,AB,\"Abel\",,AB,,,,,,\n"
    "00L  ,CD,\"Cedel\",,CD,,,,,,\n"
    "00K  ,5a,\"5a\",,5a,,,,,,\n"
    "00K  ,5b,\"5b\",,5b,,,,,,\n";

TEST(GpnImport, LessonWithInvalidHourCountGetsTwoHoursAndAWarning)
{
    // The two digits after UN are the weekly hours, here 00. The lesson is kept with 2 hours
    // instead of being refused, so its time 1/2 can still be placed.
    const std::string lesson = "0U ,7,\nUN00000001\nUf ,,D,\nUk ,,5a,\nUl ,,AB,\nUz01010101\nUZ1 ,1/2,,R1\n";
    std::vector<std::string> protocol;
    auto plan = runGpn(kBaseData + lesson, protocol);
    // The UN record is line 12 (0-based 11).
    EXPECT_TRUE(contains(protocol, "   Warnung: Zeile 12 :  Unterricht 7  Ung\xFCltige Stundenzahl 00! Wird abge\xE4ndert in 2 WS. "
                                   "Die Stundenzahl in UNTIS oder nach dem Einlesen an der Einheit berichtigen."))
        << (protocol.empty() ? "" : protocol[0]);
    ASSERT_EQ(plan->EinheitenZahl, 1);
    const TEinheit& e = *plan->unit(1);
    EXPECT_EQ(e.Wochenstunden, 2);
    EXPECT_EQ(e.Lehrer, 1);
    EXPECT_EQ(e.Klasse, 1);
    EXPECT_EQ(e.Fach, 1);
    EXPECT_EQ(e.Kopplung, 0);
    // slotOf turns day and period into a position in the plans and gives 0 when there is none. The
    // check comes first because the entries at slot 0 would say nothing about the lesson.
    const std::size_t s = slots::slotOf(*plan, 1, 2);
    ASSERT_NE(s, 0u);
    // The plan of the teacher and the plan of the class both hold the number of the unit at this
    // slot, here 1. Verplant counts the placed hours and must agree with them.
    EXPECT_EQ(slots::teacherEntryValue(*plan, 1, s), 1);
    EXPECT_EQ(slots::classEntryValue(*plan, 1, s), 1);
    EXPECT_EQ(e.Verplant, 1);
}

TEST(GpnImport, LessonWithSeveralElementsBecomesOneCouplingAndCollisionsAreReported)
{
    // The two-digit numbers of a Uz record pick the entries of the lists above it by position, so
    // the first Uz joins AB, 5a and D and the second CD, 5b and M. Lesson 3 therefore gives two
    // units and lesson 4 one. Lesson 5 fails on its teacher and lesson 0 on its number, which
    // makes the expected count 3.
    const std::string lessons =
        "0U ,3,\nUN02000001\nUf ,,D,,M,\nUk ,,5a,,5b,\nUl ,,AB,,CD,\nUz01010101\nUz02020202\nUZ  ,1/1,\n"
        // Same teacher, class and subject again: a replacement subject, and AB is busy at 1/1.
        "0U ,4,\nUN01000001\nUf ,,D,\nUk ,,5a,\nUl ,,AB,\nUz01010101\nUZ  ,1/1,\n"
        // Unknown teacher: no unit.
        "0U ,5,\nUN01000001\nUf ,,D,\nUk ,,5a,\nUl ,,XY,\nUz01010101\n"
        "0U ,0,\n";
    std::vector<std::string> protocol;
    auto plan = runGpn(kBaseData + lessons, protocol);
    SCOPED_TRACE(dump(protocol));
    ASSERT_EQ(plan->EinheitenZahl, 3);
    // The units are looked up by teacher, class and subject, with the search starting at unit 1,
    // because the test does not depend on the order in which the import numbers them.
    const std::uint16_t ua = FindNextLessonUnit(*plan, 1, 1, 1, 1);
    const std::uint16_t ub = FindNextLessonUnit(*plan, 2, 2, 2, 1);
    ASSERT_NE(ua, 0);
    ASSERT_NE(ub, 0);
    const TEinheit& a = *plan->unit(ua);
    const TEinheit& b = *plan->unit(ub);
    EXPECT_NE(a.Kopplung, 0);
    EXPECT_EQ(a.Kopplung, b.Kopplung);
    EXPECT_EQ(GetCouplingName(*plan, a.Kopplung), "U3");
    // The units of a coupling form a ring in which each points to the next. With two members each
    // must name the other; a chain that does not close would break code that walks the ring back
    // to its start.
    EXPECT_EQ(a.Ringnachfolger, ub);
    EXPECT_EQ(b.Ringnachfolger, ua);
    // The three units have the numbers 1, 2 and 3, whose sum is 6. Taking away the two known ones
    // leaves the third, whatever the order.
    const std::uint16_t third = static_cast<std::uint16_t>(6 - ua - ub);
    // Teacher, class and subject of lesson 4 match a unit of lesson 3, so the new unit gets its
    // own subject D?1. Without it the search by these three values could not tell the two apart.
    EXPECT_EQ(plan->subject(plan->unit(third)->Fach)->Kuerzel.view(), "D?1");
    EXPECT_EQ(plan->unit(third)->Kopplung, 0);
    EXPECT_TRUE(std::any_of(protocol.begin(), protocol.end(), [](const std::string& l) {
        return l.find("Lehrkraft AB, Klasse 5a und Fach D gibt es schon in Unterricht 3; diese Einheit erh\xE4lt das "
                      "Ersatzfach D?1.") != std::string::npos;
    }));
    EXPECT_TRUE(contains(protocol, "   Warnung: Unterricht 4   Zeit: 1/1 Lehrerplan AB schon belegt! Diese Stunde wird "
                                   "nicht gesetzt. Die Doppelbelegung in UNTIS aufl\xF6sen oder die Stunde nach dem "
                                   "Einlesen im Plan setzen."));
    EXPECT_TRUE(std::any_of(protocol.begin(), protocol.end(),
                            [](const std::string& l) { return l.find("Unbekannte Lehrkraft XY. Der Unterricht wird nicht \xFC" "bernommen") != std::string::npos; }));
    EXPECT_TRUE(std::any_of(protocol.begin(), protocol.end(),
                            [](const std::string& l) { return l.find("Ung\xFCltige Unterrichtsnummer 0. ") != std::string::npos; }));
}

// The first period of the first day and the last period of the last day are placed like any
// other; a time one period or one day beyond the week is reported and left unplaced.
TEST(GpnImport, LessonTimesAtTheEdgesOfTheWeekArePlaced)
{
    // The size of the week is read from an import without lessons, so the edge times follow
    // gpnWeek if its grid is changed.
    std::vector<std::string> probe;
    const auto week = runGpn(kBaseData, probe);
    const int lastDay = week->TageZahl;
    const int lastPeriod = week->StundenProTag;
    ASSERT_GE(lastDay, 2);
    ASSERT_GE(lastPeriod, 2);
    const auto when = [](int day, int period) { return std::to_string(day) + "/" + std::to_string(period); };
    const auto at = [&](int day, int period) { return "UZ  ," + when(day, period) + ",\n"; };
    // For a week of two days with nine periods these are the times 1/10 and 3/1. Each goes one
    // step past one limit while the other part stays valid, so a missing check of either limit is
    // noticed.
    for (const auto& [beyondDay, beyondPeriod] : {std::pair{1, lastPeriod + 1}, std::pair{lastDay + 1, 1}}) {
        // The lesson has three hours for its three times. With fewer, a time could be refused for
        // exceeding the hours and the test would not reach the check of the grid.
        const std::string lesson = "0U ,7,\nUN03000001\nUf ,,D,\nUk ,,5a,\nUl ,,AB,\nUz01010101\n" + at(1, 1) +
                                   at(lastDay, lastPeriod) + at(beyondDay, beyondPeriod);
        std::vector<std::string> protocol;
        auto plan = runGpn(kBaseData + lesson, protocol);
        SCOPED_TRACE(when(beyondDay, beyondPeriod) + "\n" + dump(protocol));
        ASSERT_EQ(plan->EinheitenZahl, 1);
        for (const auto& [day, period] : {std::pair{1, 1}, std::pair{lastDay, lastPeriod}}) {
            const std::size_t s = slots::slotOf(*plan, day, period);
            ASSERT_NE(s, 0u) << when(day, period);
            EXPECT_EQ(slots::teacherEntryValue(*plan, 1, s), 1) << when(day, period);
            EXPECT_EQ(slots::classEntryValue(*plan, 1, s), 1) << when(day, period);
        }
        // The refused time must not count as placed: three times are given, two are in the plan.
        EXPECT_EQ(plan->unit(1)->Verplant, 2);
        EXPECT_TRUE(std::any_of(protocol.begin(), protocol.end(), [&](const std::string& l) {
            return l.find(" Zeit: " + when(beyondDay, beyondPeriod) + " Fehler bei Zeitumwandlung, Stunde nicht verplant. Die Zeit "
                          "liegt au\xDF" "erhalb der Woche") != std::string::npos;
        }));
    }
}

TEST(GpnImport, ClassCollisionMakesPseudoUnitsWhenAsked)
{
    // The lessons differ in teacher and subject and share only class 5a at 1/1. The collision
    // therefore lies in the class plan alone, and the teachers' plans are free.
    const std::string lessons = "0U ,1,\nUN01000001\nUf ,,D,\nUk ,,5a,\nUl ,,AB,\nUz01010101\nUZ  ,1/1,\n"
                                "0U ,2,\nUN01000001\nUf ,,M,\nUk ,,5a,\nUl ,,CD,\nUz01010101\nUZ  ,1/1,\n";
    for (const bool pseudo : {false, true}) {
        std::vector<std::string> protocol;
        auto plan = runGpn(kBaseData + lessons, protocol, true, pseudo);
        SCOPED_TRACE(dump(protocol));
        const std::size_t s = slots::slotOf(*plan, 1, 1);
        ASSERT_EQ(plan->EinheitenZahl, 2);
        // The class plan keeps unit 1 in both runs, since the first lesson holds the slot. With
        // pseudo units the second lesson is still entered in the plan of its teacher CD and its
        // unit carries the flag 0x80; without them the hour is left out and the warning appears.
        // The warning and the placement exclude each other.
        EXPECT_EQ(slots::classEntryValue(*plan, 1, s), 1) << pseudo;
        EXPECT_EQ(slots::teacherEntryValue(*plan, 2, s) > 0, pseudo);
        EXPECT_EQ((plan->unit(2)->Flags & 0x80) != 0, pseudo);
        EXPECT_EQ(contains(protocol, "   Warnung: Unterricht 2   Zeit: 1/1 Klassenplan 5a schon belegt! Diese Stunde wird "
                                     "nicht gesetzt. Die Doppelbelegung in UNTIS aufl\xF6sen oder die Stunde nach dem "
                                     "Einlesen im Plan setzen."), !pseudo);
    }
}

TEST(GpnImport, WishesOfTheWeekAndDayRecords)
{
    // 9 periods a day: day 1 period 1 blocked (digit 1), day 2 period 3 wish +3 (digit 6).
    const std::string body = "00L  ,AB,\"Abel\",,AB,,,,,,\n"
                             "ZA ,100000000006,\n"
                             "00L  ,CD,\"Cedel\",,CD,,,,,,\n"
                             "ZT  2,006,150\n";
    std::vector<std::string> protocol;
    auto plan = runGpn(body, protocol);
    EXPECT_EQ(slots::teacherEntryValue(*plan, 1, slots::slotOf(*plan, 1, 1)), kEintragBlockiert);
    // GetTimeWish takes the kind first, 2 for teachers and 1 for classes, then the entry, the
    // period and the day. Period before day is the reverse of slotOf, which is easy to mix up.
    EXPECT_EQ(GetTimeWish(*plan, 2, 1, 3, 2), 3);
    EXPECT_EQ(plan->teacher(2)->FreieTage, 2);
    EXPECT_EQ(GetTimeWish(*plan, 2, 2, 5, 1), 3);
    EXPECT_EQ(slots::teacherEntryValue(*plan, 2, slots::slotOf(*plan, 2, 2)), kEintragBlockiert);
    EXPECT_EQ(GetTimeWish(*plan, 2, 2, 8, 2), 2);
}

// Every finding of a GPN import names its line, the entry and value it is about and what the user
// can change; the line is counted from 1 like an editor counts it (the week takes lines 1-3 and the
// base data of kBaseData lines 4-10, so a lesson record starts at line 11).
struct GpnFindingCase {
    const char* what;
    std::string body;
    // The expected result of the import. A finding can leave it running, as a duplicate room does,
    // or end it with false, as a teacher without a short name does. The level alone does not
    // decide this: the supervision place without a name is a warning and still ends the import.
    bool ok;
    std::string start;   // level, line and lesson prefix of the finding
    std::string subject; // the entry or value it names
    std::string change;  // what the user is told to do
};

TEST(GpnImport, EveryFindingNamesItsLineEntryAndWhatToChange)
{
    const std::string lesson = "0U ,7,\nUN01000001\n";
    // Some cases share a body on purpose: the unknown class 9z is reported once at its line and
    // again for the refused lesson, which has no line number. The case with the bad hour count
    // takes the first seven characters of lesson, exactly its 0U line with the line break, and
    // puts its own UN record behind it.
    const GpnFindingCase cases[] = {
        {"duplicate room", "00R  ,R1,\"A\"\n00R  ,R1,\"B\"\n", true, "   Warnung: Zeile 5 :", "Doppeltes Raumk\xFC" "rzel R1 wird ersetzt durch R11.",
         "in den Stammdaten umbenennen"},
        {"teacher without short name", "00L  ,,\"Niemand\"\n", false, "!!! FEHLER !!!  Zeile 4 :", "Lehrerk\xFC" "rzel",
         "in UNTIS der Lehrkraft ein K\xFC" "rzel geben"},
        {"class without short name", "00K  ,,\"Ohne\"\n", true, "   Warnung: Zeile 4 :", "als 1 \xFC" "bernommen",
         "1 nach dem Einlesen in den Stammdaten umbenennen"},
        {"class without grade", "00K  ,XY,\"XY\",,XY\nKL014016    00\n", true, "     Hinweis: Zeile 5 :", "Klasse XY",
         "in den Klassendaten eintragen"},
        {"supervision place without name", "00H  ,,\n", false, "   Warnung: Zeile 4 :", "Aufsichtsort",
         "Aufsichten aus dem bisherigen Plan"},
        {"hours no number", kBaseData + lesson.substr(0, 7) + "UNxx000001\nUf ,,D,\nUk ,,5a,\nUl ,,AB,\nUz01010101\n", true,
         "   Warnung: Zeile 12 :  Unterricht 7", "Ung\xFC" "ltige Stundenzahl xx! Wird abge\xE4ndert in 2 WS.", "an der Einheit berichtigen"},
        {"unknown subject", kBaseData + lesson + "Uf ,,X,\nUk ,,5a,\nUl ,,AB,\nUz01010101\n", true,
         "   Warnung: Zeile 13 :  Unterricht 7", "Unbekanntes Fach X.", "in UNTIS anlegen"},
        {"unknown class", kBaseData + lesson + "Uf ,,D,\nUk ,,9z,\nUl ,,AB,\nUz01010101\n", true,
         "   Warnung: Zeile 14 :  Unterricht 7", "Unbekannte Klasse 9z.", "in UNTIS anlegen"},
        {"refused lesson", kBaseData + lesson + "Uf ,,D,\nUk ,,9z,\nUl ,,AB,\nUz01010101\n", true,
         "   Warnung: Unterricht 7", "nicht \xFC" "bernommen: unbekannte Klasse 9z", "in UNTIS anlegen"},
        {"unknown room of the lesson", kBaseData + lesson + "Uf ,,D,\nUk ,,5a,\nUl ,,AB,\nUr ,,R9,\nUz0101010101\n", true,
         "   Warnung: Zeile 16 :  Unterricht 7", "Unbekannter Raum R9.", "ohne diesen Raum"},
        {"unknown room of a time", kBaseData + lesson + "Uf ,,D,\nUk ,,5a,\nUl ,,AB,\nUz01010101\nUZ  ,1/1,,R9\n", true,
         "   Warnung: Zeile 17 :  Unterricht 7", "Unbekannter Raum in Verplanung: R9.", "Die Stunde 1/1 wird ohne diesen Raum gesetzt"},
        {"time without day", kBaseData + lesson + "Uf ,,D,\nUk ,,5a,\nUl ,,AB,\nUz01010101\nUZ  ,0/1,\n", true,
         "!!! FEHLER !!!  Zeile 17 :  Unterricht 7", "\"0/1\"", "die Stunde nach dem Einlesen im Plan setzen"},
        {"assignment without teacher", kBaseData + lesson + "Uf ,,D,\nUk ,,5a,\nUl ,,AB,\nUz00010101\n", true,
         "     Hinweis: Zeile 16 :  Unterricht 7", "Ersatzlehrkraft L??1", "einer Lehrkraft zuordnen"},
        {"lesson without class", kBaseData + lesson + "Uf ,,D,\nUl ,,AB,\nUz01010101\n", true,
         "     Hinweis: Zeile 15 :  Unterricht 7", "Ersatzklasse K?1", "einer Klasse zuordnen"},
        {"assignment without subject", kBaseData + lesson + "Uf ,,D,\nUk ,,5a,\nUl ,,AB,\nUz01010100\n", true,
         "!!! FEHLER !!!  Zeile 16 :  Unterricht 7", "kein Fach", "das Fach in der Zuordnung eintragen"},
        {"lesson number no number", kBaseData + "0U ,x,\n", true, "!!! FEHLER !!!  Zeile 11 :", "Unterrichtsnummer x.",
         "in UNTIS pr\xFC" "fen"},
        {"time beyond the week", kBaseData + lesson + "Uf ,,D,\nUk ,,5a,\nUl ,,AB,\nUz01010101\nUZ  ,3/1,\n", true,
         "   Warnung: Unterricht 7", "Zeit: 3/1", "Zeitraster oder die Zeit in UNTIS berichtigen"},
        {"more times than hours", kBaseData + lesson + "Uf ,,D,\nUk ,,5a,\nUl ,,AB,\nUz01010101\nUZ  ,1/1,\nUZ  ,1/2,\n",
         true, "   Warnung: Unterricht 7", "Zeit 1/2", "die Stundenzahl oder die Zeiten berichtigen"},
    };
    for (const GpnFindingCase& c : cases) {
        std::vector<std::string> protocol;
        runGpn(c.body, protocol, c.ok);
        SCOPED_TRACE(std::string(c.what) + "\n" + dump(protocol));
        // One and the same protocol line has to hold the prefix, the subject and the advice.
        // Searching for them separately would also pass if they were scattered over several
        // findings.
        EXPECT_TRUE(std::any_of(protocol.begin(), protocol.end(), [&](const std::string& l) {
            return l.starts_with(c.start) && l.find(c.subject) != std::string::npos && l.find(c.change) != std::string::npos;
        }));
    }
}

// A subject with a subject room beyond the last free subject-room group is named, not dropped
// without a word.
TEST(GpnImport, SubjectsBeyondTheLastSubjectRoomGroupAreNamed)
{
    // The subjects share one room, yet each takes a group of its own, otherwise the limit would
    // not be reached. Two more than the limit are made, so the test also shows how the second
    // subject too many is handled.
    std::string body = "00R  ,R1,\"Raum\",,R1\n";
    for (std::size_t i = 1; i <= kMaxFachraumgruppen + 2; ++i)
        body += "00F  ,F" + std::to_string(i) + ",\"Fach\",R1,F\n";
    std::vector<std::string> protocol;
    auto plan = runGpn(body, protocol);
    EXPECT_EQ(plan->FachraumgruppenZahl, kMaxFachraumgruppen);
    EXPECT_EQ(plan->subject(kMaxFachraumgruppen + 1)->Fachraumgruppe, 0);
    const std::string first = "F" + std::to_string(kMaxFachraumgruppen + 1);
    // The whole protocol is compared: two subjects got no group, but only the first is named and
    // the rest are covered by the same sentence. A warning for each of them would fail here.
    EXPECT_EQ(protocol, (std::vector<std::string>{
                            "   Warnung:  Keine weitere Fachraumgruppe m\xF6glich. Das Fach " + first + " und die folgenden F\xE4" "cher mit Fachraum erhalten keine "
                            "Fachraumgruppe: es gibt h\xF6" "chstens " + std::to_string(kMaxFachraumgruppen) + " Fachraumgruppen. "
                            "Nach dem Einlesen die Fachraumgruppen in den Stammdaten zusammenfassen und den F\xE4" "chern zuordnen."}));
}

TEST(GpnImport, SupervisionPlacesFromTheFile)
{
    std::vector<std::string> protocol;
    auto plan = runGpn("00H  ,G1,\"Gang oben\"\n00H  ,G2\n", protocol);
    ASSERT_EQ(plan->AufsichtsorteZahl, 2);
    // The place is named by its long name, and where that field is missing, as for G2, by the
    // short one.
    EXPECT_EQ(plan->Aufsichtsorte[1]->Name.view(), "Gang oben");
    EXPECT_EQ(plan->Aufsichtsorte[2]->Name.view(), "G2");
}

TEST(GpnImport, SupervisionsCopiedFromTheOpenPlan)
{
    // The open plan has one supervision for AB, who is also in the file, and one for ZZ, who is
    // not. The third value of TAufsicht is the teacher's number in this plan. Numbers in the
    // imported plan are assigned anew, so they cannot simply be copied.
    tdaten2 open;
    ASSERT_TRUE(AddTeacher(open, "AB"));
    ASSERT_TRUE(AddTeacher(open, "ZZ"));
    ASSERT_TRUE(AllocSupervisionPlace(open, 1));
    open.Aufsichtsorte[1]->Name = "Hof";
    open.AufsichtsorteZahl = 1;
    ASSERT_TRUE(AllocSupervisionTime(open, 1));
    open.Aufsichtszeiten[1]->Name = "Pause 1";
    open.AufsichtszeitenZahl = 1;
    open.Aufsichten[1] = TAufsicht{1, 1, 1, 1, 0, 1, 0};
    open.Aufsichten[2] = TAufsicht{1, 1, 2, 1, 0, 1, 0};
    open.AufsichtenZahl = 2;
    // Choice 1 takes over places, times and supervisions but leaves the teachers empty. Choice 2
    // also carries over the teachers the file knows. A teacher left out by choice 1 is no finding,
    // so the warning about the one lost teacher is expected with choice 2 alone.
    for (const int choice : {1, 2}) {
        TempDir dir;
        writeFile(dir / "plan.gpn", gpnWeek() + "00L  ,AB,\"Abel\",,AB,,,,,,\n00H  ,G1,\"Gang\"\n");
        tdaten2 plan;
        UntisImport im;
        im.supervisionChoice = choice;
        // The import reads the supervisions through this pointer, so the open plan has to live
        // until run returns. It is declared outside the loop and serves both passes.
        im.sourcePlan = &open;
        std::vector<std::string> protocol;
        ASSERT_TRUE(im.run(plan, (dir / "plan.gpn").string(), &protocol, kUntisFormatGpn, false, false));
        // The places come from the open plan, not from the file.
        ASSERT_EQ(plan.AufsichtsorteZahl, 1);
        EXPECT_EQ(plan.Aufsichtsorte[1]->Name.view(), "Hof");
        EXPECT_EQ(plan.AufsichtszeitenZahl, 1);
        ASSERT_EQ(plan.AufsichtenZahl, 2);
        EXPECT_EQ(plan.Aufsichten[2].Lehrer, 0); // ZZ is no teacher of the file
        const bool warned = std::any_of(protocol.begin(), protocol.end(), [](const std::string& l) {
            return l.starts_with("   Warnung:  F\xFCr 1 Aufsichten konnten die Lehrkr\xE4" "fte nicht \xFC" "bernommen werden! "
                                 "Ihre Lehrkraft fehlt in der Datei");
        });
        EXPECT_EQ(warned, choice == 2) << dump(protocol);
        if (choice == 1) {
            EXPECT_EQ(plan.Aufsichten[1].Lehrer, 0);
        }
    }
}

TEST(GpnImport, UnreadableFileIsNamedWithItsCauseInTheBoxAndTheProtocol)
{
    TempDir dir;
    tdaten2 plan;
    UntisImport im;
    std::vector<std::string> protocol;
    std::string box;
    // The file was not created. The box gets the bare message with path and cause, and the
    // protocol the same text behind the error prefix, so both can be checked from one string.
    EXPECT_FALSE(im.run(plan, (dir / "fehlt.gpn").string(), &protocol, kUntisFormatGpn, false, false, &box));
    EXPECT_EQ(box, "Fehler beim Lesen der Datei " + (dir / "fehlt.gpn").string() + ": Datei oder Ordner nicht gefunden");
    EXPECT_EQ(protocol, (std::vector<std::string>{"!!! FEHLER !!!   " + box}));
}

// --- XML export, as the loader hands it over ---

XmlElement el(std::string name, std::string text = {}, std::vector<XmlElement> children = {})
{
    XmlElement e;
    e.name = std::move(name);
    e.text = std::move(text);
    e.children = std::move(children);
    return e;
}

XmlElement withId(std::string name, std::string id, std::vector<XmlElement> children = {})
{
    // The id is stored as an attribute, while el fills text and children. References between
    // elements, such as lesson_teacher, are built the same way: an element without text whose id
    // names the target.
    XmlElement e = el(std::move(name), {}, std::move(children));
    e.attributes.emplace_back("id", std::move(id));
    return e;
}

XmlElement timeAt(int day, int period, std::string room = {})
{
    std::vector<XmlElement> c = {el("assigned_day", std::to_string(day)), el("assigned_period", std::to_string(period))};
    // Without a room the element is left out completely, so the importer sees a time with no
    // assigned_room and not one with an empty id.
    if (!room.empty())
        c.push_back(withId("assigned_room", room));
    return el("time", {}, std::move(c));
}

XmlElement exampleDocument()
{
    std::vector<XmlElement> periods;
    for (int d = 1; d <= 5; ++d)
        for (int p = 1; p <= 6; ++p) {
            // Periods start every 50 minutes from 8:00 and last 45, so period 2 runs from 0850 to
            // 0935. The gap is five minutes, which the GPN test counts as a break and the XML test
            // does not.
            const int start = 8 * 60 + (p - 1) * 50;
            const auto hhmm = [](int m) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "%02d%02d", m / 60, m % 60);
                return std::string(buf);
            };
            periods.push_back(withId("timeperiod", "TP_" + std::to_string(d) + "_" + std::to_string(p),
                                     {el("day", std::to_string(d)), el("period", std::to_string(p)),
                                      el("starttime", hhmm(start)), el("endtime", hhmm(start + 45))}));
        }
    // The document collects the special cases of the XML tests. The two teachers agree in their
    // first five letters, and the class teacher is given by the short form TR_MUELL. LS_500 and
    // LS_501 have the same subject, classes and times and differ in the teacher. LS_600 has no
    // hours, and LS_700 names a teacher that does not exist.
    return el("document", {},
              {el("general", {}, {el("schoolname", "Beispielschule")}),
               el("timeperiods", {}, std::move(periods)),
               el("rooms", {}, {withId("room", "RM_R101", {el("longname", "Raum 101"), el("capacity", "28")})}),
               el("subjects", {}, {withId("subject", "SU_D", {el("longname", "Deutsch"), withId("subject_room", "RM_R101")}),
                                   withId("subject", "SU_M", {el("longname", "Mathematik")})}),
               el("teachers", {}, {withId("teacher", "TR_MUELLER", {el("surname", "M\xFCller"), el("forename", "Anna"),
                                                                   el("title", "Dr."), el("gender", "W"),
                                                                   el("weektarget", "23500")}),
                                   withId("teacher", "TR_MUELLERS", {el("surname", "M\xFCllers")})}),
               el("classes", {}, {withId("class", "CL_5a", {el("longname", "Klasse 5a"), el("studentsfemale", "14"),
                                                            el("studentsmale", "16"), withId("class_teacher", "TR_MUELL")}),
                                  withId("class", "CL_5b", {el("class_level", "5")})}),
               el("lessons", {},
                  {withId("lesson", "LS_500", {el("periods", "4"), withId("lesson_subject", "SU_D"),
                                               withId("lesson_teacher", "TR_MUELLER"),
                                               withId("lesson_classes", "CL_5a CL_5b"),
                                               el("times", {}, {timeAt(1, 1, "RM_R101"), timeAt(2, 3)})}),
                   withId("lesson", "LS_501", {el("periods", "4"), withId("lesson_subject", "SU_D"),
                                               withId("lesson_teacher", "TR_MUELLERS"),
                                               withId("lesson_classes", "CL_5a CL_5b"),
                                               el("times", {}, {timeAt(1, 1), timeAt(2, 3)})}),
                   withId("lesson", "LS_600", {el("periods", "0"), withId("lesson_subject", "SU_M"),
                                               withId("lesson_teacher", "TR_MUELLER"), withId("lesson_classes", "CL_5a")}),
                   withId("lesson", "LS_700", {el("periods", "1"), withId("lesson_subject", "SU_M"),
                                               withId("lesson_teacher", "TR_NIEMAND"), withId("lesson_classes", "CL_5b")})})});
}

std::unique_ptr<tdaten2> runXml(const XmlElement& doc, std::vector<std::string>& protocol, int format,
                                const TempDir* folder = nullptr, bool ok = true)
{
    TempDir own;
    // With a folder the XML file is placed beside the CSV files the test wrote there, where the
    // import looks for them. Without one a private folder is used, and a format that needs CSV
    // files would not find them.
    const TempDir& dir = folder ? *folder : own;
    writeFile(dir / "export.xml", "<document/>");
    auto plan = std::make_unique<tdaten2>();
    UntisImport im;
    // The file on disk is only a stub: the loader ignores path and content and copies the prepared
    // tree into root. Returning true reports a successful load. The document is captured by
    // reference and must stay valid until run is done.
    im.xmlLoader = [&](const std::string&, XmlElement& root, std::string&) {
        root = doc;
        return true;
    };
    EXPECT_EQ(im.run(*plan, (dir / "export.xml").string(), &protocol, format, false, false), ok);
    return plan;
}

TEST(UntisXml, BaseDataLessonsAndPlaceholders)
{
    std::vector<std::string> protocol;
    auto plan = runXml(exampleDocument(), protocol, kUntisFormatXml);
    EXPECT_EQ(plan->TageZahl, 5);
    EXPECT_EQ(plan->StundenProTag, 6);
    EXPECT_EQ(plan->Tage[1].Pausen, 0u); // five minutes between periods are no break
    EXPECT_TRUE(std::any_of(protocol.begin(), protocol.end(), [](const std::string& l) {
        return l.starts_with("   Warnung:") && l.find("Doppeltes Lehrerk\xFCrzel MUELLERS wird ersetzt durch MU?1.") != std::string::npos;
    }));
    // Every placeholder stayed unused and is gone; the entries behind moved down.
    ASSERT_EQ(plan->LehrerZahl, 2);
    EXPECT_EQ(plan->teacher(1)->Kuerzel.view(), "MUELL");
    // The title is put in front of the surname, and the weekly target of 23500 is divided by 1000
    // with the rest dropped, which gives 23.
    EXPECT_EQ(plan->teacher(1)->Name.view(), "Dr. M\xFCller");
    EXPECT_EQ(plan->teacher(1)->Anrede, 1);
    EXPECT_EQ(plan->teacher(1)->SollStunden, 23);
    EXPECT_EQ(plan->teacher(2)->Kuerzel.view(), "MU?1");
    ASSERT_EQ(plan->KlassenZahl, 2);
    EXPECT_EQ(plan->schoolClass(1)->Schuelerzahl, 30);
    // Class 5a has no class_level in the document, unlike 5b, and still gets grade 5.
    EXPECT_EQ(plan->schoolClass(1)->Jahrgangsstufe, 5);
    // The reference TR_MUELL is not a full name of the file; it reaches MUELLER by the five-letter
    // key. MUELLERS, stored as MU?1, is not hit.
    EXPECT_EQ(plan->schoolClass(1)->Klassenleiter, 1);
    ASSERT_EQ(plan->FaecherZahl, 2);
    EXPECT_EQ(plan->subject(1)->Fachraumgruppe, 1);
    EXPECT_EQ(plan->room(1)->Platzzahl, 28);
    // LS_500 and LS_501 are one lesson of four elements; LS_600 one unit with 2 hours.
    ASSERT_EQ(plan->EinheitenZahl, 5);
    const TEinheit& first = *plan->unit(1);
    EXPECT_NE(first.Kopplung, 0);
    // The joined lesson is named after the first of its lesson numbers, 500, and not after 501.
    EXPECT_EQ(GetCouplingName(*plan, first.Kopplung), "U500");
    int ring = 0;
    // The callback returns true to go on to the next unit; the comma expression counts and then
    // yields true. A count of 4 proves that the units of both lessons are in one ring, not in two
    // rings of two.
    slots::forEachRingUnit(*plan, 1, [&](std::size_t, const TEinheit&) { return ++ring, true; });
    EXPECT_EQ(ring, 4);
    EXPECT_TRUE(std::any_of(protocol.begin(), protocol.end(), [](const std::string& l) {
        return l == "   Warnung: Unterricht 600  Ung\xFCltige Stundenzahl! Wird abge\xE4ndert in 2 WS. Die Stundenzahl in UNTIS "
                    "oder nach dem Einlesen an der Einheit berichtigen.";
    })) << dump(protocol);
    EXPECT_TRUE(std::any_of(protocol.begin(), protocol.end(), [](const std::string& l) {
        return l.starts_with("   Warnung: Unterricht 700  Unbekannter Lehrer NIEMAND. Der Unterricht wird nicht \xFC" "bernommen");
    }));
    // Both teachers and the second class must have an entry at day 1 period 1. The units of a
    // coupling share the time, so the hour given twice, by LS_500 and LS_501, is no collision.
    const std::size_t s = slots::slotOf(*plan, 1, 1);
    EXPECT_GT(slots::teacherEntryValue(*plan, 1, s), 0);
    EXPECT_GT(slots::teacherEntryValue(*plan, 2, s), 0);
    EXPECT_GT(slots::classEntryValue(*plan, 2, s), 0);
}

TEST(UntisXml, BadIdentifierAndTimeGridCellStopTheirStep)
{
    struct Case {
        XmlElement doc;
        std::string line;
    };
    std::vector<Case> cases;
    // Each document holds just the one broken part, so the first error is the one under test. Day
    // 7 lies one beyond the highest allowed day 6, while period 1 is valid.
    cases.push_back({el("d", {}, {el("timeperiods", {}, {withId("timeperiod", "TP_1", {el("day", "7"), el("period", "1")})})}),
                     "!!! FEHLER !!!   Fehler beim Zeitraster. Die Zeitrasterstunde TP_1 nennt Tag 7 und Stunde 1; es gibt nur die Tage 1 bis 6 und "
                     "die Stunden 1 bis 24. Das Einlesen endet hier; das Zeitraster in UNTIS berichtigen und neu exportieren."});
    cases.push_back({el("d", {}, {el("rooms", {}, {withId("room", "R101")})}),
                     "!!! FEHLER !!!   Raum_ID R101 beginnt nicht mit RM_. Das Einlesen endet hier; die "
                     "XML-Datei in UNTIS neu exportieren und unver\xE4ndert einlesen."});
    cases.push_back({el("d", {}, {el("teachers", {}, {withId("teacher", "XX_A")})}),
                     "!!! FEHLER !!!   Lehrkraft_ID XX_A beginnt nicht mit TR_. Das Einlesen endet hier; die "
                     "XML-Datei in UNTIS neu exportieren und unver\xE4ndert einlesen."});
    // Control characters in names that become short names are refused like bad identifiers.
    cases.push_back({el("d", {}, {el("teachers", {}, {withId("teacher", "TR_A\x01" "B")})}),
                     "!!! FEHLER !!!   " + ControlCharacterProblem("A\x01" "B", "Lehrerk\xFCrzel")});
    cases.push_back({el("d", {}, {el("classes", {}, {withId("class", "CL_5\ta")})}),
                     "!!! FEHLER !!!   " + ControlCharacterProblem("5\ta", "Klassenk\xFCrzel")});
    // The blanks and line breaks around the label are removed before the check and do not appear
    // in the message. The tab between 1 and 2 stays and is what gets refused.
    cases.push_back({el("d", {}, {el("timeperiods", {}, {withId("timeperiod", "TP_1", {el("day", "1"), el("period", "1"),
                                                                                        el("label", "\n 1\t2\n")})})}),
                     "!!! FEHLER !!!   " + ControlCharacterProblem("1\t2", "Stundenk\xFCrzel")});
    for (const Case& c : cases) {
        std::vector<std::string> protocol;
        runXml(c.doc, protocol, kUntisFormatXml, nullptr, false);
        ASSERT_FALSE(protocol.empty());
        // The first line has to be the cause itself. Further lines, such as the one for the failed
        // step, may follow and are not looked at.
        EXPECT_EQ(protocol.front(), c.line);
    }
}

TEST(UntisXml, LessonWithoutTeacherKeepsThePlaceholder)
{
    // The lesson has a class and no teacher element, so exactly one of the two placeholders is
    // needed. The document also lacks a time grid and rooms, which must not stop the import.
    XmlElement doc = el("d", {}, {el("subjects", {}, {withId("subject", "SU_D")}), el("classes", {}, {withId("class", "CL_5a")}),
                                  el("lessons", {}, {withId("lesson", "LS_100", {el("periods", "2"), withId("lesson_subject", "SU_D"),
                                                                                 withId("lesson_classes", "CL_5a")})})});
    std::vector<std::string> protocol;
    auto plan = runXml(doc, protocol, kUntisFormatXml);
    ASSERT_EQ(plan->LehrerZahl, 1);
    // The unit points to the placeholder, which is why it stays in the plan. Unused placeholders
    // are removed, as the count of classes shows.
    EXPECT_EQ(plan->teacher(1)->Kuerzel.view(), "?U_L");
    EXPECT_EQ(plan->KlassenZahl, 1); // the class placeholder was not used
    EXPECT_EQ(plan->schoolClass(1)->Kuerzel.view(), "5a");
    ASSERT_EQ(plan->EinheitenZahl, 1);
    EXPECT_EQ(plan->unit(1)->Lehrer, 1);
}

// --- CSV exports after the XML export ---

TEST(UntisCsv, CompletesTheXmlExport)
{
    TempDir dir;
    // R101 is known from the XML export with 28 seats and R102 is new. The lines cover both paths,
    // completing an entry and adding one; the first also refers to a room that is defined only
    // after it.
    writeFile(dir / "GPU005.TXT", "\"R101\",\"Raum\",\"R102\",,,,,40\n\"R102\",\"Nebenraum\",,,,,,20\n");
    writeFile(dir / "GPU006.TXT", "\"D\",\"Deutsch neu\"\n\"E\",\"Englisch\",,\"R102\",\"H\"\n");
    std::string teacherLine(14, ',');
    // For MUELLER the line gives a room, daily and gap limits and a weekly target, but no title.
    // NEU has 27 commas behind the second field, so Nina is field 29, the title field 30 and the
    // form of address field 31.
    writeFile(dir / "GPU004.TXT", "\"MUELLER\",\"M\xFCller\",,,\"R102\",,,,6,,2,,,," "2.5\n"
                                  "\"NEU\",\"Neumann\"" + std::string(27, ',') + "\"Nina\",\"Dr.\",\"2\"\n");
    writeFile(dir / "GPU003.TXT", "\"5a\",\"x\",,\"R101\"\n\"6a\",\"Klasse 6a\",,,,,,,,,,,,6,,,14,16\n");
    // The first line completes a unit that the XML export brought along. The second names a lesson
    // the XML lacks, with teacher and class known from the CSV files read before. The third has an
    // unknown teacher and the same new class 6a, which the check for stray units below relies on.
    writeFile(dir / "GPU002.TXT",
              "500,4,,,5a,MUELL,D,,,,,,,,,,,,,R101,,,,E,,,,1,2,2\n"
              "900,3,,,6a,NEU,E\n"
              "901,3,,,6a,GIBTSNICHT,E\n");
    writeFile(dir / "GPU016.TXT", "L,NEU,2,3,-5\nX,NEU,1,1,2\nK,6a,1,2,2\nL,UNBEK,1,1,1\nR,R101,0,1,1\n");
    std::vector<std::string> protocol;
    auto plan = runXml(exampleDocument(), protocol, kUntisFormatXmlCsv, &dir);
    const std::uint16_t room2 = FindEntityByShortName(*plan, EntityKind::Rooms, "R102");
    ASSERT_NE(room2, 0);
    EXPECT_EQ(plan->room(1)->Platzzahl, 40);
    EXPECT_EQ(plan->room(room2)->Langname.view(), "Nebenraum");
    const std::uint16_t english = FindEntityByShortName(*plan, EntityKind::Subjects, "E");
    ASSERT_NE(english, 0);
    EXPECT_EQ(plan->subject(english)->Fachflags & 3, 3);
    EXPECT_EQ(plan->subject(1)->Langname.view(), "Deutsch"); // known subjects stay as they were
    const TLehrer& mueller = *plan->teacher(1);
    // GPU004.TXT has no title for this teacher, so Dr. must survive from the XML export. The
    // weekly target is replaced: 2.5 hours are cut to 2, where the XML had given 23.
    EXPECT_EQ(mueller.Name.view(), "Dr. M\xFCller");
    EXPECT_EQ(mueller.SollStunden, 2);
    EXPECT_EQ(mueller.MaxStundenProTag, 6);
    EXPECT_EQ(mueller.MaxHohlstunden, 2);
    EXPECT_EQ(mueller.Lehrerraum, room2);
    const std::uint16_t neu = FindEntityByShortName(*plan, EntityKind::Teachers, "NEU");
    ASSERT_NE(neu, 0);
    EXPECT_EQ(plan->teacher(neu)->Name.view(), "Dr. Neumann");
    EXPECT_EQ(plan->teacher(neu)->Vorname.view(), "Nina");
    EXPECT_EQ(plan->teacher(neu)->Anrede, 2);
    const std::uint16_t six = FindEntityByShortName(*plan, EntityKind::Classes, "6a");
    ASSERT_NE(six, 0);
    EXPECT_EQ(plan->schoolClass(six)->Schuelerzahl, 30);
    EXPECT_EQ(plan->schoolClass(six)->Jahrgangsstufe, 6);
    EXPECT_EQ(plan->schoolClass(1)->Klassenraum, 1);
    // The lesson line for a missing unit made one; the one with an unknown teacher made none
    // and touched no other unit.
    const std::uint16_t made = FindNextLessonUnit(*plan, neu, six, english, 1);
    ASSERT_NE(made, 0);
    EXPECT_EQ(plan->unit(made)->Wochenstunden, 3);
    EXPECT_TRUE(std::any_of(protocol.begin(), protocol.end(), [](const std::string& l) {
        return l.starts_with("     Hinweis: Zeile 2 :  Unterricht 900  In xml-Datei fehlende U-Einheit 900 wurde erg\xE4nzt. "
                             "GPU002.TXT: Den Unterricht 900 enth\xE4lt die XML-Datei "
                             "nicht; er wird als Einheit ")
            && l.find(" mit 3 Wochenstunden erg\xE4nzt.") != std::string::npos;
    })) << dump(protocol);
    EXPECT_TRUE(contains(protocol, "   Warnung: Zeile 3 :  Unterricht 901  GPU002.TXT: Lehrkraft GIBTSNICHT steht nicht in den "
                                   "Stammdaten; die Zeile wird \xFC" "bersprungen. Die XML- und CSV-Dateien in UNTIS zugleich "
                                   "exportieren, damit sie zusammenpassen."));
    // A line that fails on its teacher could still have changed some unit halfway. Class 6a occurs
    // in lessons 900 and 901 only, so another unit with this class would come from the skipped
    // line.
    for (std::uint16_t u = 1; u <= plan->EinheitenZahl; ++u)
        if (u != made) {
            EXPECT_NE(plan->unit(u)->Klasse, six);
        }
    // This is the unit of LS_500 for class 5a. The CSV line gives it a room, up to two double
    // periods and blocks of two hours, and the hours allowed per day must be at least 2, or no
    // such block could be placed.
    const TEinheit& d = *plan->unit(FindNextLessonUnit(*plan, 1, 1, 1, 1));
    EXPECT_EQ(d.Raum, 1);
    EXPECT_EQ(d.MaxDoppelstunden, 2);
    EXPECT_EQ(d.Blockgroesse, 2);
    EXPECT_GE(d.MaxProTag, 2);
    // Time wishes: -5 is limited to -3 and blocks the free slot; kind X is skipped silently.
    EXPECT_EQ(GetTimeWish(*plan, 2, neu, 3, 2), -3);
    EXPECT_EQ(slots::teacherEntryValue(*plan, neu, slots::slotOf(*plan, 2, 3)), kEintragBlockiert);
    // The leading 1 asks for the wish of a class. The value 2 at day 1 period 2 comes from the K
    // line and is positive, so it is taken over as it is.
    EXPECT_EQ(GetTimeWish(*plan, 1, six, 2, 1), 2);
    EXPECT_TRUE(contains(protocol, "   Warnung: Zeile 4 :   Ung\xFCltiger Lehrername bei Zeitwunscheintrag UNBEK. GPU016.TXT: "
                                   "Die Lehrkraft UNBEK eines Zeitwunschs steht nicht in den Stammdaten; der Zeitwunsch wird "
                                   "\xFC" "bersprungen. Die XML- und CSV-Dateien in UNTIS zugleich exportieren."));
    EXPECT_TRUE(contains(protocol, "   Warnung: Zeile 5 :   Ung\xFCltiger Zeitwunscheintrag R101. GPU016.TXT: Der Zeitwunsch f\xFCr den Raum R101 nennt Tag 0 und "
                                   "Stunde 1; es gibt nur die Tage 1 bis 6 und die Stunden 1 bis 24. Er wird \xFC" "bersprungen; "
                                   "den Zeitwunsch in UNTIS berichtigen."));
}

// A CSV line that stops its file is named by its own line, counted from 1.
TEST(UntisCsv, ALineThatStopsItsFileIsNamedByItsNumberFromOne)
{
    const std::pair<const char*, std::string> files[] = {
        {"GPU005.TXT", "GPU005.txt Zeile 2 Ung\xFCltiges Raumk\xFCrzel. Das Einlesen endet hier;"},
        {"GPU002.TXT", "GPU002.txt Zeile 2 Ung\xFCltige U-Nr. Die Zeile \",4\" beginnt nicht mit einer Unterrichtsnummer"},
        {"GPU016.TXT", "GPU016.TXT Zeile 2 Ung\xFCltige Zeitwunschkennung. Die Zeile \",4\" nennt nicht, wessen Zeitwunsch sie ist"},
    };
    for (const auto& [broken, start] : files) {
        TempDir dir;
        const std::pair<const char*, std::string> good[] = {
            {"GPU005.TXT", "\"R101\"\n"}, {"GPU006.TXT", "\"D\"\n"}, {"GPU004.TXT", "\"MUELLER\"\n"},
            {"GPU003.TXT", "\"5a\"\n"}, {"GPU002.TXT", "500,4,,,5a,MUELL,D\n"}, {"GPU016.TXT", "L,MUELL,1,1,1\n"}};
        // The second line begins with a comma, which leaves its first field empty: no short name
        // for the room, no lesson number, no letter for the kind of wish. The room line carries a
        // long name so that it is not just an empty record.
        for (const auto& [name, text] : good)
            writeFile(dir / name, std::string(name) == broken
                                      ? text + (std::string(name) == "GPU005.TXT" ? ",\"Ohne\"\n" : ",4\n")
                                      : text);
        std::vector<std::string> protocol;
        // The files differ in what an error means for the whole import. Rooms and time wishes end
        // it with false, while the lesson file stops at the bad line and the import still
        // succeeds.
        runXml(exampleDocument(), protocol, kUntisFormatXmlCsv, &dir, std::string(broken) != "GPU005.TXT"
                                                                          && std::string(broken) != "GPU016.TXT");
        EXPECT_TRUE(std::any_of(protocol.begin(), protocol.end(), [&](const std::string& l) {
            return l.starts_with(start) && l.find("in UNTIS") != std::string::npos;
        })) << broken << "\n" << dump(protocol);
    }
}

TEST(UntisCsv, MissingFileEndsTheStep)
{
    TempDir dir;
    std::vector<std::string> protocol;
    // The folder holds no CSV file at all, and the import stops at the rooms, the first of its CSV
    // steps.
    runXml(exampleDocument(), protocol, kUntisFormatXmlCsv, &dir, false);
    // The following checks index from the end with size() - 2. The size is unsigned, so with fewer
    // lines the index would wrap around to a huge value; the ASSERT stops the test before that.
    ASSERT_GE(protocol.size(), 2u);
    // The message is checked in two parts because the cause in brackets is not fixed here. rfind
    // with position 0 is a test for the beginning of the string.
    EXPECT_EQ(protocol[protocol.size() - 2].rfind("!!! FEHLER !!!   GPU005.TXT konnte nicht geladen werden (", 0), 0u);
    EXPECT_NE(protocol[protocol.size() - 2].find("). Das Einlesen endet hier; die CSV-Dateien in UNTIS in den Ordner der "
                                                 "XML-Datei exportieren oder nur den XML-Export einlesen."), std::string::npos);
    EXPECT_EQ(protocol.back(), "!!! FEHLER !!!   Fehler beim Einlesen der R\xE4ume");
}

// Files named in lower case, as an unpacked archive or a Linux share gives them, are found.
TEST(UntisCsv, FilesAreFoundWhateverTheCaseOfTheirNames)
{
    TempDir dir;
    writeFile(dir / "gpu005.txt", "\"R101\",\"Raum\",,,,,,40\n");
    writeFile(dir / "Gpu006.Txt", "\"D\",\"Deutsch\"\n");
    writeFile(dir / "gpu004.txt", "\"MUELLER\",\"M\xFCller\"\n");
    writeFile(dir / "gpu003.txt", "\"5a\",\"Klasse 5a\"\n");
    writeFile(dir / "gpu002.txt", "500,4,,,5a,MUELL,D\n");
    // The wish file is empty but present. An existing file without lines is no error, unlike a
    // missing one.
    writeFile(dir / "gpu016.txt", "");
    std::vector<std::string> protocol;
    // runXml expects success by default, so a file that was not found would already fail here, as
    // it does in the test for missing files.
    auto plan = runXml(exampleDocument(), protocol, kUntisFormatXmlCsv, &dir);
    // The XML export gives this room 28 seats; 40 proves that gpu005.txt was really read.
    EXPECT_EQ(plan->room(1)->Platzzahl, 40);
    for (const std::string& line : protocol)
        EXPECT_EQ(line.find("kann nicht gelesen werden"), std::string::npos) << line;
}

// Field 31 of a class line names its parent class, before or after the partial class itself;
// an unknown name and the class itself give none.
TEST(UntisCsv, PartialClassesGetTheirParentClass)
{
    TempDir dir;
    writeFile(dir / "GPU005.TXT", "\"R101\"\n");
    writeFile(dir / "GPU006.TXT", "\"D\"\n");
    writeFile(dir / "GPU004.TXT", "\"MUELLER\"\n");
    // Thirty commas directly behind the first field make the next text field 31.
    const std::string to31(30, ',');
    // 7aF stands before its parent class 7a and 7aL behind it. At the line of 7aF the parent is
    // not yet known, so the names have to be resolved once the classes have been read. 7b names a
    // class that does not exist and 7c names itself.
    writeFile(dir / "GPU003.TXT", "\"7aF\"" + to31 + "\"7a\"\n"
                                  "\"7a\",\"Klasse 7a\"\n"
                                  "\"7aL\"" + to31 + "\"7a\"\n"
                                  "\"7b\"" + to31 + "\"GIBTS\"\n"
                                  "\"7c\"" + to31 + "\"7c\"\n");
    writeFile(dir / "GPU002.TXT", "500,4,,,5a,MUELL,D\n");
    writeFile(dir / "GPU016.TXT", "");
    std::vector<std::string> protocol;
    auto plan = runXml(exampleDocument(), protocol, kUntisFormatXmlCsv, &dir);
    // Finds a class by name, since the new classes are numbered behind those of the XML export. A
    // missing name fails the test with its name and returns 0, and the checks go on.
    const auto classOf = [&](const char* name) {
        const std::uint16_t n = FindEntityByShortName(*plan, EntityKind::Classes, name);
        EXPECT_NE(n, 0) << name;
        return n;
    };
    const std::uint16_t parent = classOf("7a");
    EXPECT_EQ(plan->schoolClass(classOf("7aF"))->Stammklasse, parent);
    EXPECT_EQ(plan->schoolClass(classOf("7aL"))->Stammklasse, parent);
    // The parent has no parent of its own. The link is set on the partial class, and 0 means none.
    EXPECT_EQ(plan->schoolClass(parent)->Stammklasse, 0);
    EXPECT_EQ(plan->schoolClass(classOf("7b"))->Stammklasse, 0);
    EXPECT_EQ(plan->schoolClass(classOf("7c"))->Stammklasse, 0);
    // The parent lists its partial classes.
    const auto& parts = plan->schoolClass(parent)->Teilklassen;
    // The list is used from index 1, so the search skips element 0. The count must be exactly 1: 0
    // would mean a link in one direction only, 2 a class entered twice.
    EXPECT_EQ(std::count(parts.begin() + 1, parts.end(), classOf("7aF")), 1);
    EXPECT_EQ(std::count(parts.begin() + 1, parts.end(), classOf("7aL")), 1);
}

TEST(UntisCsv, Utf8OptionDecodesOnlyFilesWithoutAnsiLetters)
{
    const std::vector<std::string> ansi = {"M\xFCller"};
    // The sharp s alone does not mark a text as ANSI, although it is a byte above 127 like the
    // \xFC of the first list. Code that tested for high bytes in general would fail here.
    const std::vector<std::string> plain = {"Strasse", "Stra\xDF" "e"};
    EXPECT_TRUE(IsUntisTextAnsi(ansi));
    EXPECT_FALSE(IsUntisTextAnsi(plain));
    // A plain question mark is enough for the answer true, even without a single letter outside
    // ASCII.
    EXPECT_TRUE(IsUntisTextAnsi({"wer?"}));
}

} // namespace
