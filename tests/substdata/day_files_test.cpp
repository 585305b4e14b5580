/*
 * Checks the way a day record becomes the text of a day file and comes back, and what becomes of
 * files that are cut, recoded, unreadable, outdated or left over on holidays. A test typically
 * puts a file in place through SaveDayPlan or writeFile, makes a record with newDay or
 * newPermanentPlan, and compares its counts, fields or rebuilt text with what was written. The
 * order matters, since the record takes in the file as it is made. fillRichDay supplies the sample
 * shared by several tests, and ScriptedDialogs answers the messages that a load or save may show.
 */
#include "entry_fields.h"
#include "subst_fixture.h"

#include "plandata/program_state.h"
#include "plandata/plan_lifecycle.h"
#include "planfile/plan_loading.h"
#include "platform/cp1252.h"
#include "substdata/day_files.h"
#include "substdata/day_numbers.h"
#include "substdata/day_records.h"
#include "substdata/statistics.h"
#include "substdata/timetables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace korva;
using namespace subst_tests;
using platform::Button;
using testing_support::readFile;
using testing_support::ScriptedDialogs;
using testing_support::writeFile;

namespace fs = std::filesystem;

namespace {

// Sets bit p for period p, so bit 0 stays clear for periods counted from 1. Periods 1, 2, 3 and 5
// give 2 + 4 + 8 + 32 = 46.
std::uint32_t PeriodMask(std::initializer_list<int> periods)
{
    std::uint32_t m = 0;
    for (int p : periods)
        m |= 1u << p;
    return m;
}

// Extends the common fixture with the plan entries that the sample day refers to by number or
// code. The day files are written and read in the fixture's data folder.
class DayFiles : public SubstTest {
protected:
    DayFiles()
    {
        // The special-hour entry of fillRichDay stores number 21 and is saved under this short
        // name, so the slot has to be filled and SonderstundenMax has to reach it before a day is
        // written or read.
        plan().Sonderstunden[21].Kuerzel = "Konf";
        plan().SonderstundenMax = 21;
        tfeingruende& fine = ctx.Listen.Feingruende;
        // The fine reason that entry 3 of the sample day carries as text. Zahl has to count it
        // along with the array element.
        fine.Eintraege[1].Code = "KR";
        fine.Zahl = 1;
    }

    // A Monday with one entry of every kind the file distinguishes, extra work and free texts.
    void fillRichDay(TTagesplan& d)
    {
        // Flags stay zero here, yet the line is saved with 128: an absence gets its flag on the
        // way through AddAbsenceEntry and the save, not from the caller.
        TVertretungseintrag e;
        e.Lehrer = 1;
        e.Stundenmaske = PeriodMask({1, 2, 3, 5});
        e.Fehlgrund = 1;
        // A failed ASSERT leaves only this helper, not the test that called it, and it needs a
        // function returning void.
        ASSERT_TRUE(AddAbsenceEntry(ctx, d, e, false));

        e = TVertretungseintrag{};
        e.Klasse = 2;
        // In a class absence the high byte of Vertreter holds the mode, here 1, which
        // classAbsenceMode() returns after reading. With no period mask set, the absence covers
        // the whole day.
        e.Vertreter = 1 << 8; // mode "g"
        ASSERT_TRUE(AddAbsenceEntry(ctx, d, e, false));

        // The lessons of Mei (away) and of Sch (moved away) may be dropped: reading finds that again.
        e = TVertretungseintrag{};
        e.Flags = EntryFlag::TeacherAbsent | EntryFlag::ExtraWork | EntryFlag::NoClassAbsence | 11;
        e.Lehrer = 1;
        e.Slot = 1;
        e.Klasse = 1;
        e.Fach = 1;
        e.Vertreter = 3;
        e.Vertretungsraum = 2;
        e.Fehlgrund = 1;
        e.Kategorie = 2;
        e.Art = 1;
        // Texts in the record are Windows-1252 bytes, so the umlaut is the single byte E4. The
        // UTF-8 test relies on this comment coming back unchanged.
        e.Kommentar = "Raum\xE4nderung";
        e.Kommentar2 = "zweiter Kommentar";
        e.Feingrund = "KR";
        ASSERT_TRUE(AddSubstitutionEntry(ctx, d, e));

        e = TVertretungseintrag{};
        e.Flags = kindBits(EntryKind::VerlegtAuf) | EntryFlag::NoClassAbsence;
        e.Lehrer = 2;
        e.Slot = 2;
        e.Klasse = 2;
        e.Fach = 2;
        // The high byte is a signed count of school days, 253 - 256 = -3, and the low byte is the
        // slot. With six morning periods a day, slot 28 is 4 * 6 + 4, the fourth period of the
        // fifth day.
        e.VerlegtNach = static_cast<std::uint16_t>(253 << 8 | 28); // Friday period 4, 3 school days back
        e.Kommentar = "verlegt auf ";
        ASSERT_TRUE(AddSubstitutionEntry(ctx, d, e));

        e = TVertretungseintrag{};
        e.Flags = EntryFlag::Supervision;
        // In a supervision Klasse holds the number of the duty, not a class. The file names the
        // duty by its place, and reading has to find the number again.
        e.Klasse = 1; // duty 1 before period 3
        e.Lehrer = 2;
        e.Slot = 3;
        e.Vertreter = 3; // Mei is away then
        ASSERT_TRUE(AddSubstitutionEntry(ctx, d, e));

        e = TVertretungseintrag{};
        e.Flags = EntryFlag::SpecialHour;
        // Here Klasse is the number of the special hour set up in the constructor, which the file
        // shows as "Konf".
        e.Klasse = 21;
        e.Lehrer = 3;
        e.Slot = 4;
        ASSERT_TRUE(AddSubstitutionEntry(ctx, d, e));

        e = TVertretungseintrag{};
        e.Flags = EntryFlag::Exam | EntryFlag::NotPrinted;
        e.Slot = 5;
        e.Vertreter = 2;
        e.Vertretungsraum = 1;
        // Unlike in an absence, this mask belongs to an exam entry; the round trip expects the
        // same 7 back.
        e.Stundenmaske = 7;
        ASSERT_TRUE(AddSubstitutionEntry(ctx, d, e));

        // Appending only makes room for one more record, which is then filled by its index,
        // counted from 1. The values are teacher, class, slot and flags: {3, 1, 1, 0x10} is saved
        // as "16|Kra|5a|Mo 1".
        ASSERT_TRUE(AppendExtraWorkRecord(ctx, d));
        d.Mehrarbeit[1] = {3, 1, 1, 0x10};
        ASSERT_TRUE(AppendExtraWorkRecord(ctx, d));
        d.Mehrarbeit[2] = {1, 0, 2, 0x20};
        // What the entries give: Kra's plus hour for Mei, Sch's minus hour for the lesson moved away.
        ASSERT_TRUE(AppendExtraWorkRecord(ctx, d));
        // Records 3 and 4 are also derived from the entries when the file is read. Having them in
        // the sample shows that reading does not count them twice, as the total has to stay at 4.
        d.Mehrarbeit[3] = {3, 1, 1, 0x50};
        ASSERT_TRUE(AppendExtraWorkRecord(ctx, d));
        d.Mehrarbeit[4] = {2, 2, 2, 0xA0};
        // The second line starts and ends with a dash like a section line, and the third is empty.
        // Both have to survive as plain text inside the free-text section.
        d.Freitext = std::vector<std::string>{"Elternabend 19 Uhr", "-nicht vergessen-", ""};
        d.Freitext2 = std::vector<std::string>{"Zweiter Text"};
    }

    // The name the fixture's Monday, 11 March 2024, gets in timetable 0.
    std::string mondayFile() const { return "yv0110324.vt"; }
};

} // namespace

TEST_F(DayFiles, NamesForTimetablesOnDatesAndPermanentPlans)
{
    // Argument 1 makes a context of the timetable planner, while the fixture's ctx is that of the
    // substitution planner. The two differ in which small numbers they take for a timetable
    // instead of a date.
    SubstContext planner(1);
    struct Case {
        const SubstContext* context;
        std::size_t timetable;
        std::int32_t date;
        const char* name;
    };
    // After "v" comes the timetable as one character that goes on with letters after 9, so 11 is
    // "b" and 31 is "v". Then follow day, month and two-digit year, or six zeros when the date is
    // really a timetable number. Read as dates, 35 and 41 are six days apart, 3 and 9 February.
    const Case cases[] = {
        {&ctx, 0, Date(2024, 3, 14), "v0140324.vt"},
        {&ctx, 11, 11, "vb000000.vt"},
        {&ctx, 31, Date(2025, 1, 2), "vv020125.vt"},
        {&ctx, 3, 0, "v3000000.vt"},
        {&ctx, 0, 35, "v0030200.vt"}, // the substitution planner reads 35 as a date
        {&planner, 0, 35, "v0000000.vt"}, // the timetable planner as timetable 35
        {&planner, 0, 41, "v0090200.vt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildDayFileName(*c.context, c.timetable, c.date), c.name) << c.name;
    // The name of a stored day has a "y" in front of what BuildDayFileName gives.
    auto d = newDay(Date(2024, 3, 14));
    EXPECT_EQ(DayFileName(ctx, *d), "yv0140324.vt");
}

TEST_F(DayFiles, ADayRoundTripsByteIdentically)
{
    // The first save fixes the expected bytes, a fresh record reads them, and a second save has to
    // produce them again. The field checks in between show which part of the reading failed if the
    // bytes differ.
    auto d = newDay();
    fillRichDay(*d);
    ASSERT_EQ(SaveDayPlan(ctx, *d), 0);
    const std::string first = readFile(dataFile(mondayFile()));

    // Neighbouring periods are joined into a range and others listed after it, so the mask 46
    // becomes "1.-3. 5.". Leading line breaks in the search text tie the match to the start of a
    // line.
    EXPECT_NE(first.find("\r\n128|1.-3. 5.|Mei|"), std::string::npos) << "periods 1-3 and 5";
    EXPECT_NE(first.find("\r\n128|1.-10. ||5b|||||g|||\r\n"), std::string::npos)
        << "a whole day as all periods, mode g after the reason";
    EXPECT_NE(first.find("|253|Fr 4|"), std::string::npos) << "three school days back";
    EXPECT_NE(first.find("|Hof|"), std::string::npos);
    EXPECT_NE(first.find("|Konf|"), std::string::npos);
    // The flags are written in decimal: 0x10, 0x20, 0x50 and 0xA0 become 16, 32, 80 and 160. A
    // record without a class leaves its field empty but keeps the bar.
    EXPECT_NE(first.find("-Mehrarbeit-\r\n16|Kra|5a|Mo 1\r\n32|Mei||Mo 2\r\n80|Kra|5a|Mo 1\r\n160|Sch|5b|Mo 2\r\n"),
              std::string::npos);
    EXPECT_TRUE(first.starts_with("-Vertretungen-\r\n"));
    EXPECT_TRUE(first.ends_with(
        "-Freitext-\r\nElternabend 19 Uhr\r\n-nicht vergessen-\r\n\r\n-Freitext2-\r\nZweiter Text\r\n"));

    auto back = newDay();
    EXPECT_EQ(back->EintragZahl, d->EintragZahl);
    EXPECT_EQ(back->MehrarbeitZahl, 4);
    EXPECT_EQ(back->entry(1).Stundenmaske, PeriodMask({1, 2, 3, 5}));
    EXPECT_EQ(back->entry(2).classAbsenceMode(), 1);
    EXPECT_EQ(back->entry(3).Einheit, 1) << "the lesson unit is found again";
    EXPECT_EQ(back->entry(3).Feingrund, "KR");
    EXPECT_TRUE(back->entry(4).has(EntryFlag::Relocated));
    EXPECT_EQ(back->entry(4).VerlegtNach, d->entry(4).VerlegtNach);
    EXPECT_EQ(back->entry(5).Klasse, 1) << "the supervision is found by place, position, slot and teacher";
    EXPECT_EQ(back->entry(7).Stundenmaske, 7u);
    EXPECT_EQ(back->Zustand & DayState::NoExtraWorkSection, 0);

    // Without removing the first file, a second save that writes nothing would still pass the
    // comparison below.
    fs::remove(dataFile(mondayFile()));
    ASSERT_EQ(SaveDayPlan(ctx, *back), 0);
    EXPECT_EQ(readFile(dataFile(mondayFile())), first);
}

// A file cut at a line end, anywhere in a day holding every kind of record: where the cut file
// is not one this program writes (its "-Mehrarbeit-" line is missing, a free-text section line
// has no text after it), it is named and copied aside before the day is saved; elsewhere it
// reads as a whole file. Either way, saving writes back every line the cut file held.
TEST_F(DayFiles, AFileCutAtEachLineEndIsNamedOrReadWhole)
{
    auto d = newDay();
    fillRichDay(*d);
    ASSERT_EQ(SaveDayPlan(ctx, *d), 0);
    const std::string whole = readFile(dataFile(mondayFile()));
    std::vector<std::string> lines;
    // Cuts the text at each CR LF and drops the line ends. Anything after the last line end would
    // be lost, but a saved file ends with one.
    for (std::size_t at = 0, end; (end = whole.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(whole.substr(at, end - at));
    // If the section line is missing, the index equals the number of lines and the next assertion
    // stops the test. In the sample it is 8: one section line and seven entries come before it.
    const std::size_t extraWork = std::find(lines.begin(), lines.end(), "-Mehrarbeit-") - lines.begin();
    ASSERT_LT(extraWork, lines.size());
    // One entries section line, seven entries, the extra-work line with four records, "-Freitext-"
    // with three lines and "-Freitext2-" with one: 1 + 7 + 5 + 4 + 2 = 19.
    ASSERT_EQ(lines.size(), 19u) << whole;

    const fs::path copies = folder.path() / "mehrsic";
    std::size_t named = 0;
    // Runs from the empty file to the whole one, so twenty cuts are tried for nineteen lines.
    for (std::size_t kept = 0; kept <= lines.size(); ++kept) {
        std::string cut;
        for (std::size_t i = 0; i < kept; ++i)
            cut += lines[i] + "\r\n";
        // kept counts lines while extraWork is an index from 0, so with kept equal to extraWork
        // the section line is still the first one left out. That covers kept 0 to 8, nine cuts.
        const bool cutBeforeExtraWork = kept <= extraWork;
        const bool cutAfterFreeTextLine =
            kept > 0 && (lines[kept - 1] == "-Freitext-" || lines[kept - 1] == "-Freitext2-");
        const bool toBeNamed = cutBeforeExtraWork || cutAfterFreeTextLine;
        SCOPED_TRACE("the first " + std::to_string(kept) + " lines");
        // Copies from an earlier cut would spoil the count of exactly one or none below.
        fs::remove_all(copies);
        writeFile(dataFile(mondayFile()), cut);

        ScriptedDialogs dialogs;
        auto back = newDay();
        EXPECT_EQ(back->readDamaged(), toBeNamed);
        // Reading derives the records of the substitutes and of lessons moved away again.
        const std::string read = BuildDayFileText(ctx, *back);
        for (std::size_t i = 0; i < kept; ++i) {
            // The exception is a free-text section line at the very end of the cut: with no text
            // after it, nothing in the record stands for it.
            if (!(i + 1 == kept && cutAfterFreeTextLine)) {
                EXPECT_NE(read.find(lines[i] + "\r\n"), std::string::npos) << "not read: " << lines[i];
            }
        }
        if (!toBeNamed) {
            // Only the beginning is compared, because reading may add derived extra-work records
            // after the point of the cut.
            EXPECT_EQ(read.substr(0, cut.size()), cut) << "read whole";
        } else {
            const std::string told = DamagedDayFileText(ctx, *back);
            EXPECT_NE(told.find(mondayFile()), std::string::npos) << told;
            EXPECT_NE(told.find("\"mehrsic\""), std::string::npos) << told;
            ++named;
            // Saving over a damaged file shows one message that names it. In the other cuts no
            // answer is prepared, and the list of messages has to stay empty.
            dialogs.answer(Button::Ok, "Die Tagesdatei " + mondayFile());
        }
        // The planner adds a line; the day is saved over the cut file.
        back->Freitext2 = back->Freitext2.value_or(std::vector<std::string>{});
        // The line goes into the second free text, whether or not the cut file had one, so the
        // record differs from its file and the save really writes.
        back->Freitext2->push_back("Nachtrag");
        back->Geaendert = 1;
        ASSERT_EQ(SaveDayPlan(ctx, *back), 0);
        const std::string written = readFile(dataFile(mondayFile()));
        // Every line of the cut file is written back, but a free-text section line without text.
        for (std::size_t i = 0; i < kept; ++i) {
            if (!(i + 1 == kept && cutAfterFreeTextLine)) {
                EXPECT_NE(written.find(lines[i] + "\r\n"), std::string::npos) << "lost: " << lines[i];
            }
        }
        std::error_code ec;
        std::vector<fs::path> kept_copies;
        // The error code keeps a missing folder from throwing. When nothing was copied the loop
        // ends at once and the list stays empty.
        for (fs::directory_iterator it(copies, ec), end; !ec && it != end; it.increment(ec))
            kept_copies.push_back(it->path());
        ASSERT_EQ(kept_copies.size(), toBeNamed ? 1u : 0u);
        if (toBeNamed) {
            // The copy has to hold the bytes as they were before the save, and the message has to
            // tell the user where it lies.
            EXPECT_EQ(readFile(kept_copies[0]), cut);
            ASSERT_EQ(dialogs.messages().size(), 1u);
            EXPECT_NE(dialogs.messages()[0].text.find(kept_copies[0].string()), std::string::npos);
        } else {
            EXPECT_TRUE(dialogs.messages().empty());
        }
    }
    // The empty file, the seven entries without "-Mehrarbeit-", and both free-text lines alone.
    EXPECT_EQ(named, 1u + 8u + 2u);
}

TEST_F(DayFiles, APermanentPlanHasNoExtraWorkSectionToMiss)
{
    // This record is made while no file exists yet. The two below each follow a writeFile, so each
    // reads another content.
    auto p = newPermanentPlan(0);
    ASSERT_TRUE(p);
    writeFile(dataFile("yv0000000.vt"), "-Vertretungen-\r\n");
    auto back = newPermanentPlan(0);
    // On a dated day the same single line would count as damaged, because the extra-work section
    // is missing. A permanent plan never writes that section, so its absence says nothing.
    EXPECT_FALSE(back->readDamaged());
    writeFile(dataFile("yv0000000.vt"), "-Freitext-\r\n");
    auto cut = newPermanentPlan(0);
    EXPECT_TRUE(cut->readDamaged()) << "no entries section";
}

// Day files are Windows-1252; one an editor saved as UTF-8, with or without the mark, reads the
// same, and is kept as it is while the day is only looked at.
TEST_F(DayFiles, ADayFileSavedAsUtf8ReadsAsItsText)
{
    auto d = newDay();
    fillRichDay(*d);
    d->Freitext2 = std::vector<std::string>{"Zweiter Text f\xFCr \xC4rzte"};
    ASSERT_EQ(SaveDayPlan(ctx, *d), 0);
    const std::string ansi = readFile(dataFile(mondayFile()));
    const std::string utf8 = platform::cp1252::toUtf8(ansi);
    // Guards the cases below: if the sample held only ASCII, both encodings would be the same
    // bytes and nothing would be tested.
    ASSERT_NE(utf8, ansi);
    std::string foreign = utf8;
    // Replaces the "Z" by the two bytes of one UTF-8 letter. It has no Windows-1252 counterpart,
    // so it reads as "?" and the day counts as damaged, while the rest of the text still converts.
    foreign.replace(foreign.find("Zweiter Text"), 1, "\xC5\x81"); // a letter Windows-1252 lacks

    struct Case {
        const char* what;
        std::string bytes;
        bool damaged;
    };
    const Case cases[] = {
        {"Windows-1252", ansi, false},
        {"UTF-8 with its byte order mark", std::string(platform::cp1252::kUtf8Bom) + utf8, false},
        {"UTF-8 without the mark", utf8, false},
        {"UTF-8 with a letter Windows-1252 lacks", foreign, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(dataFile(mondayFile()), c.bytes);
        ScriptedDialogs dialogs;
        auto back = newDay();
        EXPECT_EQ(back->EintragZahl, d->EintragZahl);
        EXPECT_EQ(back->MehrarbeitZahl, d->MehrarbeitZahl);
        EXPECT_EQ(back->entry(3).Kommentar, "Raum\xE4nderung");
        ASSERT_TRUE(back->Freitext2.has_value());
        EXPECT_EQ(back->readDamaged(), c.damaged);
        if (c.damaged) {
            EXPECT_EQ(back->Freitext2->at(0), "?weiter Text f\xFCr \xC4rzte");
            EXPECT_NE(DamagedDayFileText(ctx, *back).find("UTF-8"), std::string::npos);
        } else {
            EXPECT_EQ(*back->Freitext2, *d->Freitext2);
        }
        // The flag is raised although no content has changed. The save must still leave the file
        // alone, otherwise a UTF-8 file would be rewritten as Windows-1252, or the replaced letter
        // would be lost for good.
        back->Geaendert = 1;
        ASSERT_EQ(SaveDayPlan(ctx, *back), 0);
        EXPECT_EQ(readFile(dataFile(mondayFile())), c.bytes) << "a day only looked at keeps its file";
    }
}

// Entries the planner makes that name no absent teacher or no moved-to slot: an additional
// supervision ("Aufsicht einsetzen" on an entry without teacher) with or without its substitute,
// and "verlegt auf " typed without a moved-to slot. Each is read back as it was saved, from the
// line this program writes and from that line as files in use hold it.
TEST_F(DayFiles, EntriesWithoutTeacherOrTargetReadBackAsSaved)
{
    // A substitute of 0 means none. The teacher stays 0 in both cases, as no absent person is
    // replaced.
    auto supervision = [](std::uint16_t substitute) {
        TVertretungseintrag e;
        e.Flags = EntryFlag::Supervision | EntryFlag::Nachtrag;
        e.Klasse = 1; // duty 1: Hof before period 3
        e.Slot = 3;
        e.Vertreter = substitute;
        return e;
    };
    TVertretungseintrag movedNowhere;
    // These flags add up to the 1124 in the expected line: 1024 for Nachtrag, 32 for 0x20 and 68
    // for the other two. VerlegtNach stays 0, which is saved as "0|?".
    movedNowhere.Flags = EntryFlag::TeacherAbsent | EntryFlag::Nachtrag | kindBits(EntryKind::VerlegtAuf) | 0x20;
    movedNowhere.Lehrer = 2;
    movedNowhere.Klasse = 2;
    movedNowhere.Slot = 2;
    movedNowhere.Fach = 2;
    movedNowhere.Einheit = 2;
    movedNowhere.Kommentar = "verlegt auf ";
    // The moved lesson is Sch's, who is away in period 2.
    TVertretungseintrag away;
    away.Lehrer = 2;
    away.Stundenmaske = PeriodMask({2});
    struct Case {
        const char* what;
        TVertretungseintrag entry;
        bool teacherAway;
        const char* lines;
    };
    const Case cases[] = {
        {"an additional supervision", supervision(0), false, "3072|Mo 3||Hof|||||0||||||\r\n"},
        {"an additional supervision with its substitute", supervision(1), false, "3072|Mo 3||Hof||Mei|||0||||||\r\n"},
        {"verlegt auf without a moved-to slot", movedNowhere, true,
         "128|2.|Sch||||||||\r\n1124|Mo 2|Sch|5b||||verlegt auf |0|?|0|?|D||||||\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // newDay would otherwise read the file of the case before, and its entries would come on
        // top of this one.
        fs::remove(dataFile(mondayFile()));
        auto d = newDay();
        if (c.teacherAway) {
            ASSERT_TRUE(AddAbsenceEntry(ctx, *d, away, false));
        }
        ASSERT_TRUE(AddSubstitutionEntry(ctx, *d, c.entry));
        ASSERT_EQ(SaveDayPlan(ctx, *d), 0);
        EXPECT_EQ(readFile(dataFile(mondayFile())), "-Vertretungen-\r\n" + std::string(c.lines) + "-Mehrarbeit-\r\n");
        // The first pass reads the file just saved. The second reads the same entry lines without
        // a "-Mehrarbeit-" line after them, and the entry has to come out the same.
        for (int fromLine = 0; fromLine < 2; ++fromLine) {
            if (fromLine)
                writeFile(dataFile(mondayFile()), "-Vertretungen-\r\n" + std::string(c.lines));
            auto back = newDay();
            EXPECT_EQ(back->droppedLines, 0u);
            // The absence added first takes position 1, so the entry under test moves to 2.
            const std::size_t at = c.teacherAway ? 2 : 1;
            EXPECT_EQ(back->EintragZahl, at);
            // EXPECT does not stop the test, so this keeps the comparison from reaching an entry
            // that was not read.
            if (back->EintragZahl == at) {
                EXPECT_EQ(EntryDifferences(c.entry, back->entry(at), false, plan().StundenProTag), "");
            }
        }
    }
}

// The bar separates the fields of an entry line: a bar the planner typed into a comment comes
// back as the broken bar, and the line and every field after it read as written.
TEST_F(DayFiles, ABarTypedIntoACommentKeepsTheLineWhole)
{
    auto d = newDay();
    TVertretungseintrag e;
    e.Lehrer = 1;
    e.Slot = 1;
    e.Klasse = 1;
    e.Fach = 1;
    e.Vertreter = 3;
    e.Kommentar = "Buch S. 12|13";
    e.Kommentar2 = "|";
    // The fields after the comments are the telling ones: a bar left in a comment would push them
    // one place on.
    e.Feingrund = "KR";
    ASSERT_TRUE(AddSubstitutionEntry(ctx, *d, e));
    ASSERT_EQ(SaveDayPlan(ctx, *d), 0);
    // The literal is split because the digits after it would otherwise be taken as part of the
    // hexadecimal escape. The broken bar is the byte A6.
    EXPECT_NE(readFile(dataFile(mondayFile())).find("|Buch S. 12\xA6" "13|"), std::string::npos);

    ScriptedDialogs dialogs;
    auto back = newDay();
    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.transcript();
    EXPECT_FALSE(back->readDamaged());
    ASSERT_EQ(back->EintragZahl, 1);
    EXPECT_EQ(back->entry(1).Kommentar, "Buch S. 12\xA6" "13");
    EXPECT_EQ(back->entry(1).Kommentar2, "\xA6");
    EXPECT_EQ(back->entry(1).Fach, 1);
    EXPECT_EQ(back->entry(1).Feingrund, "KR");
}

TEST_F(DayFiles, APermanentPlanCarriesDatesAndNoExtraWork)
{
    ctx.Stundenplaene[3].Plan = MakeSchoolPlan();
    // Without linked statistics the save would return 0 and write no file.
    ctx.Stundenplaene[3].StatistikVerknuepft = 1;
    auto p = newPermanentPlan(3);
    TVertretungseintrag e;
    e.Lehrer = 1;
    e.Slot = 8; // any weekday
    // With six slots to a day, slot 8 is the second period of the second day, saved as "Di 2".
    e.Vertreter = 2;
    e.VonDatum = Date(2024, 3, 4);
    e.BisDatum = Date(2024, 6, 28);
    ASSERT_TRUE(AddSubstitutionEntry(ctx, *p, e));
    ASSERT_EQ(SaveDayPlan(ctx, *p), 0);
    const std::string text = readFile(dataFile("yv3000000.vt"));
    // A permanent plan puts two date fields, first and last day, between the flags and the slot,
    // and has no extra-work section. The class was not set, so its field is empty and reading
    // fills it in from the lesson.
    EXPECT_EQ(text, "-Vertretungen-\r\n0|04.03.24|28.06.24|Di 2|Mei|||Sch|||||||||\r\n");
    auto back = newPermanentPlan(3);
    ASSERT_EQ(back->EintragZahl, 1);
    EXPECT_EQ(back->entry(1).BisDatum, Date(2024, 6, 28));
    EXPECT_EQ(back->entry(1).Klasse, 1) << "the class of the teacher's lesson in that slot";
}

TEST_F(DayFiles, BadLinesAreDroppedAndTheRestIsRead)
{
    writeFile(dataFile(mondayFile()), "0|Mo 1|Mei|5a||Kra||\r\n" // before the section: ignored
                                      "-Vertretungen-\r\n"
                                      "x|Mo 1|Mei|5a||Kra||\r\n" // flags not a number
                                      "0|Di 1|Mei|5a||Kra||\r\n" // another weekday
                                      "0|Mo 9x|Mei|5a||Kra||\r\n" // no such slot
                                      "128|1-x|Mei|\r\n" // periods do not parse
                                      "0|Mo 1||||||\r\n" // holds nothing
                                      "\r\n"
                                      "0|Mo 2|Sch|5b||Kra||\r\n"
                                      "0|Mo 2|Sch|5b||Mei||\r\n" // duplicates the line before
                                      "2048|Mo 3|Sch|Irgendwo||Mei||||1|\r\n" // no such supervision
                                      "-Mehrarbeit-\r\n"
                                      "80|Kra|5b|Mo 2\r\n" // Kra's plus hour for the line kept
                                      "16|Unbekannt|5a|Mo 1\r\n"
                                      "16|Kra|5a|\r\n");
    auto d = newDay();
    // Of the two lines for Sch in slot 2 the first one wins, so the substitute is Kra and not Mei.
    // A dropped line does not shift or stop what follows.
    ASSERT_EQ(d->EintragZahl, 1);
    EXPECT_EQ(d->entry(1).Lehrer, 2);
    EXPECT_EQ(d->entry(1).Vertreter, 3);
    // Only Kra's plus hour remains. The other two lines name an unknown teacher and no slot, and
    // the record derived from the kept entry is not added a second time.
    EXPECT_EQ(d->MehrarbeitZahl, 1);
    EXPECT_EQ(d->Zustand & DayState::Loaded, DayState::Loaded);

    // Entry lines count only after their section line, so this valid line is skipped. The missing
    // extra-work section is noted in Zustand.
    writeFile(dataFile(mondayFile()), "0|Mo 2|Sch|5b||Kra||\r\n");
    auto none = newDay();
    EXPECT_EQ(none->EintragZahl, 0) << "a file without the section line gives an empty day";
    EXPECT_EQ(none->Zustand & DayState::NoExtraWorkSection, DayState::NoExtraWorkSection);
}

TEST_F(DayFiles, ALineBeginningWithADashThatIsNoSectionDoesNotEndTheReading)
{
    auto d = newDay();
    fillRichDay(*d);
    ASSERT_EQ(SaveDayPlan(ctx, *d), 0);
    const std::string whole = readFile(dataFile(mondayFile()));
    // The nested searches step over the section line and the two absences, so the offset is the
    // start of the fourth line. Everything from there on would be lost if the inserted line ended
    // the reading.
    const std::size_t relocated = whole.find("\r\n", whole.find("\r\n", whole.find("\r\n") + 2) + 2) + 2;
    const std::size_t extraWork = whole.find("-Mehrarbeit-\r\n");
    ASSERT_NE(whole.find("|253|Fr 4|", relocated), std::string::npos) << "the relocation comes after the cut";
    // The line is inserted at the offset at. A repeated section line is taken as such and not
    // counted as dropped, while a line of mere dashes counts as one.
    struct Case {
        const char* what;
        std::size_t at;
        const char* line;
        std::size_t dropped;
    };
    const Case cases[] = {
        {"the entries header once more", relocated, "-Vertretungen-", 0},
        {"the entries header after the extra work", extraWork, "-Vertretungen-", 0},
        {"the extra-work header once more", extraWork + 14, "-Mehrarbeit-", 0},
        {"a line of dashes among the entries", relocated, "----------", 1},
        {"a line of dashes among the extra work", extraWork + 14, "--", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = whole;
        text.insert(c.at, std::string(c.line) + "\r\n");
        writeFile(dataFile(mondayFile()), text);
        auto back = newDay();
        EXPECT_EQ(back->EintragZahl, d->EintragZahl);
        EXPECT_EQ(back->MehrarbeitZahl, 4);
        EXPECT_EQ(back->droppedLines, c.dropped);
        ASSERT_TRUE(back->Freitext2.has_value());
        // Every entry is back, the relocation's counterpart included, and the text is the whole one.
        EXPECT_EQ(back->entry(4).VerlegtNach, d->entry(4).VerlegtNach);
        // The inserted line leaves no trace: the text built from the record is the one without it.
        EXPECT_EQ(BuildDayFileText(ctx, *back), whole);
    }
}

TEST_F(DayFiles, AFullRecordWarnsOncePerSurplusLine)
{
    std::string text = "-Vertretungen-\r\n";
    // 802 lines against room for 800 entries leave two over, hence two prepared answers. The
    // running number, counted from 0, shows which line landed where: entry 800 carries "799".
    for (int i = 0; i < 802; ++i)
        text += "128|1.||5a||" + std::to_string(i) + "||||||\r\n"; // class absences: they make no entries
    writeFile(dataFile(mondayFile()), text);
    ScriptedDialogs dialogs;
    dialogs.answer(Button::Ok, "Maximalzahl").answer(Button::Ok, "Maximalzahl");
    auto d = newDay();
    EXPECT_EQ(d->EintragZahl, 800);
    EXPECT_EQ(d->entry(800).Kommentar, "799");
}

TEST_F(DayFiles, EmptyDaysAreWrittenOnSchoolDaysAndDeletedOtherwise)
{
    auto monday = newDay();
    // An empty record on a school day still gets a file holding just the two section lines.
    ASSERT_EQ(SaveDayPlan(ctx, *monday), 0);
    EXPECT_EQ(readFile(dataFile(mondayFile())), "-Vertretungen-\r\n-Mehrarbeit-\r\n");

    // 16 March has a file beforehand, so the test shows that saving an empty Saturday deletes it
    // and does not merely skip writing.
    const std::int32_t saturday = kMonday + 5;
    writeFile(dataFile("yv0160324.vt"), "-Vertretungen-\r\n-Mehrarbeit-\r\n");
    auto sat = newDay(saturday);
    ASSERT_EQ(SaveDayPlan(ctx, *sat), 0);
    EXPECT_FALSE(fs::exists(dataFile("yv0160324.vt")));

    // A holiday on a weekday.
    ctx.Schuljahr.von = Date(2023, 8, 1);
    ctx.Schuljahr.bis = Date(2024, 7, 31);
    ctx.Schuljahr.Fvon[1] = kMonday;
    ctx.Schuljahr.Fbis[1] = kMonday + 4;
    // The holiday set is worked out from the ranges, so it has to be built after they are entered;
    // the save below relies on it.
    BuildHolidaySet(ctx.Schuljahr);
    // The same empty Monday that got its file above now loses it, since it has become a holiday.
    ASSERT_EQ(SaveDayPlan(ctx, *monday), 0);
    EXPECT_FALSE(fs::exists(dataFile(mondayFile())));
    monday->Freitext = std::vector<std::string>{"Projekttage"};
    ASSERT_EQ(SaveDayPlan(ctx, *monday), 0);
    EXPECT_TRUE(fs::exists(dataFile(mondayFile()))) << "a holiday with content is kept";
}

TEST_F(DayFiles, OnlyTheWorkstationWithTheWriteRightWrites)
{
    auto d = newDay();
    fillRichDay(*d);
    // The refusal is reported as an error and not as success, so a caller does not take the day
    // for saved.
    ctx.Schreibrecht = false;
    EXPECT_EQ(SaveDayPlan(ctx, *d), DaySaveError::DataFolder) << "a day not written is not saved";
    EXPECT_FALSE(fs::exists(dataFile(mondayFile())));
    // The right is given back first, so that the missing link to the statistics is the only thing
    // that can hold back the file.
    ctx.Schreibrecht = true;
    ctx.Stundenplaene[0].StatistikVerknuepft = 0;
    // A return of 0 does not prove that a file exists: before the statistics are linked, the save
    // writes nothing and reports no error.
    EXPECT_EQ(SaveDayPlan(ctx, *d), 0);
    EXPECT_FALSE(fs::exists(dataFile(mondayFile()))) << "not before the statistics are linked";
}

TEST_F(DayFiles, BackupCopiesAndTheirFailures)
{
    testing_support::TempDir backup;
    ctx.Optionen.vtpfadsic = backup.path();
    ctx.Optionen.Mitsicherung = true;
    auto d = newDay();
    fillRichDay(*d);
    ASSERT_EQ(SaveDayPlan(ctx, *d), 0);
    EXPECT_EQ(readFile(backup / mondayFile()), readFile(dataFile(mondayFile())));

    // Each save below has something new to write: a record still as its file holds it is not written.
    auto change = [&](const char* text) { d->Freitext = std::vector<std::string>{text}; };
    // The data folder is still good here, so only the copy can fail, and the result names the
    // backup folder.
    ctx.Optionen.vtpfadsic = backup.path() / "fehlt";
    change("eins");
    EXPECT_EQ(SaveDayPlan(ctx, *d), DaySaveError::BackupFolder);
    // The backup folder is still missing. That the result is now 0 shows that sandbox mode leaves
    // out the copy instead of ignoring its failure.
    ctx.Sandkastenmodus = true;
    change("zwei");
    EXPECT_EQ(SaveDayPlan(ctx, *d), 0) << "no backup copies in sandbox mode";
    // Sandbox mode is still on, so this error can come only from the data folder.
    ctx.Optionen.vtpfad = folder.path() / "fehlt";
    change("drei");
    EXPECT_EQ(SaveDayPlan(ctx, *d), DaySaveError::DataFolder);
}

TEST_F(DayFiles, AnUnreadableDayFileIsNeverOverwritten)
{
    // Too large to be a day file: it cannot be read, and an empty day must not replace it.
    const std::string big(kMaxDayFileBytes + 1, 'x');
    writeFile(dataFile(mondayFile()), big);
    auto d = newDay();
    // Loading explicitly, besides through newDay, shows the return value. Unreadable is set and
    // Loaded stays clear, so the empty record is not mistaken for the content of the file.
    EXPECT_FALSE(LoadDayPlan(ctx, *d, 0));
    EXPECT_EQ(d->Zustand & DayState::Unreadable, DayState::Unreadable);
    EXPECT_EQ(d->Zustand & DayState::Loaded, 0);
    TVertretungseintrag e;
    e.Lehrer = 1;
    e.Slot = 1;
    ASSERT_TRUE(AddSubstitutionEntry(ctx, *d, e));
    d->Geaendert = 1;

    ScriptedDialogs dialogs;
    dialogs.answer(Button::Ok, "nicht \xFC" "berschrieben");
    EXPECT_EQ(SaveDayPlan(ctx, *d), DaySaveError::UnreadableFile);
    EXPECT_EQ(fs::file_size(dataFile(mondayFile())), big.size());
    // Geaendert must survive the refused save, so that a later attempt still knows there is
    // something to write.
    EXPECT_EQ(d->Geaendert, 1) << "the change is not lost either";

    // A folder in the file's place is just as unreadable.
    fs::remove(dataFile(mondayFile()));
    // A folder cannot be opened as a file, which gives a read failure that does not depend on
    // size.
    fs::create_directory(dataFile(mondayFile()));
    auto other = newDay();
    EXPECT_EQ(other->Zustand & DayState::Unreadable, DayState::Unreadable);
    // Nothing was entered, so no message may appear and no answer is prepared for one. Only with
    // the entry added next does the save have something to lose.
    EXPECT_EQ(SaveDayPlan(ctx, *other), 0) << "only looked at: nothing to write, nothing to say";
    ASSERT_TRUE(AddSubstitutionEntry(ctx, *other, e));
    dialogs.answer(Button::Ok, "nicht \xFC" "berschrieben");
    EXPECT_EQ(SaveDayPlan(ctx, *other), DaySaveError::UnreadableFile);
    EXPECT_TRUE(fs::is_directory(dataFile(mondayFile())));

    // Once the file reads again, the day is saved as usual.
    fs::remove(dataFile(mondayFile()));
    writeFile(dataFile(mondayFile()), "-Vertretungen-\r\n-Mehrarbeit-\r\n");
    // Loading into the same record again lifts the refusal, and the next save returns 0.
    EXPECT_TRUE(LoadDayPlan(ctx, *other, 0));
    EXPECT_EQ(SaveDayPlan(ctx, *other), 0);
}

TEST_F(DayFiles, TheTimetablePlannerLoadsATimetableIntoARecordOfItsOwn)
{
    // The plan file of timetable 0 and a day file with an entry and extra work.
    const fs::path planFile = folder / "schule.BAL";
    ASSERT_TRUE(SavePlanFile(plan(), planFile));
    writeFile(dataFile(mondayFile()),
              "-Vertretungen-\r\n0|Mo 2|Sch|5b||Kra|||D||||||\r\n-Mehrarbeit-\r\n16|Kra|5a|Mo 1\r\n");

    // A context of its own, given the same clock, data folder and plan file, with timetable 0
    // named but not yet loaded.
    SubstContext planner(1);
    planner.clock = [this] { return today; };
    planner.Arbeitsdatum = today;
    planner.Optionen.vtpfad = folder.path();
    planner.Stundenplaene[0].Dateiname = planFile.string();
    planner.Stundenplaene[0].Aktiv = 1;

    tdaten2 open;
    AddTeacher(open, "Offen");
    tdaten2* const before = programState().AktuellerPlan;
    // Makes another plan the program's current one during the load, so that a loader writing into
    // the current plan would show up as a changed teacher in it.
    programState().AktuellerPlan = &open;
    DayHandle day = GetDayPlan(planner, kMonday);
    // Restored before the first assertion: a failing ASSERT returns at once and would leave the
    // program state pointing at a local variable.
    programState().AktuellerPlan = before;

    ASSERT_TRUE(day);
    ASSERT_NE(day->Plan, nullptr);
    EXPECT_NE(day->Plan, &open);
    // The day only points at the plan, which belongs to the timetable's entry in the context.
    EXPECT_EQ(day->Plan, planner.Stundenplaene[0].Plan.get());
    EXPECT_EQ(open.LehrerZahl, 1) << "the planner's open plan stays as it was";
    EXPECT_EQ(open.Lehrer[1]->Kuerzel, "Offen");
    EXPECT_EQ(day->Plan->LehrerZahl, 3);
    EXPECT_EQ(day->EintragZahl, 1);
    EXPECT_EQ(day->MehrarbeitZahl, 0) << "the timetable planner keeps no extra work";
    EXPECT_EQ(SaveDayPlan(planner, *day), 0);
}

TEST_F(DayFiles, ATimetableThatCannotBeLoadedGivesAnEmptyDay)
{
    // The plan has to go first. With it still in memory the wrong file name might never be used.
    ctx.Stundenplaene[0].Plan.reset();
    ctx.Stundenplaene[0].Dateiname = (folder / "fehlt.BAL").string();
    // Allocates a bare record, so the date has to be set by hand before LoadDayPlan looks for the
    // day.
    auto d = AllocDayPlan(ctx, nullptr, false);
    d->Datum = kMonday;
    EXPECT_FALSE(LoadDayPlan(ctx, *d, 0));
    EXPECT_EQ(d->Plan, nullptr);
    EXPECT_EQ(d->EintragZahl, 0);
}

TEST_F(DayFiles, OldDayFilesGoWithAutoDelete)
{
    // The limit is today - 15, itself included: 26 February goes and 27 February stays. The name
    // with zeros belongs to the permanent plan and has no age.
    const char* names[] = {"yv0010224.vt", "yv0260224.vt", "yv0000000.vt",
                           "yv0xx0324.vt", "yv0250224.vt", "yv0270224.vt"};
    for (const char* n : names)
        writeFile(dataFile(n), "-Vertretungen-\r\n");
    // The first call runs without the option and has to leave even the oldest file alone.
    DeleteOldDayFiles(ctx);
    EXPECT_TRUE(fs::exists(dataFile("yv0010224.vt"))) << "only with auto-delete";
    ctx.Optionen.Autoloesch = true;
    DeleteOldDayFiles(ctx);
    EXPECT_FALSE(fs::exists(dataFile("yv0010224.vt")));
    EXPECT_FALSE(fs::exists(dataFile("yv0260224.vt"))) << "15 days before today";
    EXPECT_TRUE(fs::exists(dataFile("yv0270224.vt")));
    EXPECT_TRUE(fs::exists(dataFile("yv0000000.vt")));
    EXPECT_TRUE(fs::exists(dataFile("yv0xx0324.vt"))) << "a name without a date is the user's";
    EXPECT_EQ(ctx.Aeltester, today - 15);
}

TEST_F(DayFiles, DeletingTheFilesOfATimetable)
{
    // The character after "yv" is the timetable. Timetable 0 loses its dated file and its
    // permanent plan, while the file of timetable 1 and one named differently stay.
    for (const char* n : {"yv0110324.vt", "yv0000000.vt", "yv1110324.vt", "planinfo.vt"})
        writeFile(dataFile(n), "x");
    DeletePlanDayFiles(ctx, 0);
    EXPECT_FALSE(fs::exists(dataFile("yv0110324.vt")));
    EXPECT_FALSE(fs::exists(dataFile("yv0000000.vt")));
    EXPECT_TRUE(fs::exists(dataFile("yv1110324.vt")));
    EXPECT_TRUE(fs::exists(dataFile("planinfo.vt")));
}

TEST_F(DayFiles, HolidayDaysWithData)
{
    ctx.Schuljahr.von = Date(2023, 8, 1);
    ctx.Schuljahr.bis = Date(2024, 7, 31);
    ctx.Schuljahr.Fvon[1] = kMonday;
    // The holiday runs from Monday to Wednesday, so the Tuesday file written below lies inside it.
    ctx.Schuljahr.Fbis[1] = kMonday + 2;
    BuildHolidaySet(ctx.Schuljahr);
    testing_support::writeFile(dataFile("yv0120324.vt"),
                               "-Vertretungen-\r\n0|Di 2|Mei|5a||Sch|||||||||\r\n-Mehrarbeit-\r\n16|Sch|5a|Di 2\r\n");
    std::string text;
    EXPECT_TRUE(ListHolidayDaysWithData(ctx, text));
    EXPECT_EQ(text, "12.3.24\r\n");
    // Clearing empties the record in memory and marks it as changed. The file goes only with the
    // save that follows, because an empty holiday is not kept.
    ClearHolidayDayPlans(ctx);
    TTagesplan* day = PeekDayPlan(ctx, kMonday + 1);
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->EintragZahl, 0);
    EXPECT_EQ(day->MehrarbeitZahl, 0);
    EXPECT_EQ(day->Geaendert, 1);
    ASSERT_EQ(SaveDayPlan(ctx, *day), 0);
    EXPECT_FALSE(fs::exists(dataFile("yv0120324.vt"))) << "an emptied holiday loses its file";
    text.clear();
    EXPECT_FALSE(ListHolidayDaysWithData(ctx, text));
}

// The statistics range runs from its first day up to the day before its end mark: a day read
// on its last day stays inside, the days just outside either end widen it to themselves.
TEST_F(DayFiles, ADayReadOnTheStatisticsRangesLastDayIsInsideIt)
{
    // The widening below is checked for the substitution planner, so the test first makes sure of
    // the context it runs in.
    ASSERT_TRUE(ctx.isSubstitutionPlanner());
    TMehrarbeitsstatistik stat;
    ctx.Statistik = &stat;
    // With the first day on 4 March and the last on 11 March, the end mark is 12 March. Reading 12
    // March moves the mark to 13 March, and reading 3 March moves the start there.
    const std::int32_t first = kMonday - 7;
    const std::int32_t last = kMonday;
    struct Case {
        const char* what;
        std::int32_t date;
        std::int32_t from, to; // the range after reading, to one past its last day
    };
    const Case cases[] = {
        {"the range's last day", last, first, last + 1},
        {"its first day", first, first, last + 1},
        {"the day after its last", last + 1, first, last + 2},
        {"the day before its first", first - 1, first - 1, last + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew for each case, as a day outside the range widens it and would change the start
        // of the next case.
        stat.VonDatum = first;
        stat.BisDatum = last + 1;
        auto day = newDay(c.date);
        EXPECT_EQ(stat.VonDatum, c.from);
        EXPECT_EQ(stat.BisDatum, c.to);
        EXPECT_LT(day->Datum, stat.BisDatum) << "the day read is inside the range";
        EXPECT_GE(day->Datum, stat.VonDatum);
    }
    // The context only points at stat, a local variable, and so must let go of it before the test
    // ends.
    ctx.Statistik = nullptr;
}
