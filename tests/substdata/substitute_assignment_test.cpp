/*
 * Checks what happens to a day record when a substitute, an instead lesson or a chain of moved
 * lessons is chosen for an open lesson. A typical test fetches the day from the cache, adds Mei's
 * absence and her open lesson with meiAbsent, lets the search or a hand-made candidate supply the
 * choice, and carries it out. It then reads the changed line, the lines added behind it and the
 * warnings, and often takes the whole choice back with one undo. Entries, candidates, chains and
 * steps are counted from 1.
 */
#include "subst_fixture.h"

#include "plandata/ini_file.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"
#include "substdata/day_records.h"
#include "substdata/extra_work.h"
#include "substdata/relocation_chains.h"
#include "substdata/statistics.h"
#include "substdata/statistics_file.h"
#include "substdata/substitute_assignment.h"
#include "substdata/substitute_candidates.h"
#include "substdata/undo_journal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace korva;
using namespace subst_tests;

namespace {

namespace F = CandidateFlag;

// Adds extra-work hooks, statistics and an undo journal to the school context, so that choosing a
// substitute also books his hours and can be undone. A booking passes from the day entry through
// the hooks into stat, and the journal holds what is needed to go back.
class Assignment : public SubstTest {
public:
    Assignment()
    {
        // Kept so that the destructor can put back the hooks that the context had before.
        previous = ctx.Hooks;
        ctx.Hooks = &hooks;
        ctx.Statistik = &stat;
        CreateUndoJournal(ctx, journal);
        // Lehrerzeilen leads from a teacher's number in the timetable to his row in the
        // statistics. The two need not be equal, which is why plus() goes through this table
        // instead of using the teacher number as the row.
        for (std::size_t t = 1; t <= plan().LehrerZahl; ++t)
            ctx.Stundenplaene[0].Lehrerzeilen[t] =
                static_cast<std::uint16_t>(FindOrAddStatisticsTeacher(stat, plan().teacher(t)->Kuerzel.view()));
        PlaceUnit(plan(), 2, 7); // Sch teaches 5b in Tuesday's first period too
    }
    ~Assignment() override
    {
        // ctx belongs to the base class and outlives hooks and journal, which are destroyed first,
        // so it must not keep pointing at them.
        ctx.Hooks = previous;
        ctx.Journal = nullptr;
    }
    // Mei is away on Tuesday; her lesson in period 2 (slot 8) needs a substitute.
    std::size_t meiAbsent(TTagesplan& d)
    {
        TVertretungseintrag a;
        ResetDayEntry(ctx, a);
        a.Flags = EntryFlag::Absence;
        a.Lehrer = 1;
        // The absence goes in before the lesson. On an empty day it therefore becomes entry 1,
        // which the swap test relies on when it narrows the hours of the absence, and the lesson
        // becomes entry 2. The lesson is the last line at that moment, so the count returned is
        // also its index.
        AddAbsenceEntry(ctx, d, a, false);
        TVertretungseintrag e;
        ResetDayEntry(ctx, e);
        // The fields repeat unit 1 as the fixture built it: Mei, 5a, subject M, placed in slot 8.
        e.Slot = 8;
        e.Lehrer = 1;
        e.Klasse = 1;
        e.Einheit = 1;
        e.Fach = 1;
        AddSubstitutionEntry(ctx, d, e);
        return d.EintragZahl;
    }
    std::int16_t plus(std::size_t teacher)
    {
        // The lookup must not create the month. Without a column it yields 0, and column 0 holds
        // the sums, so that case is answered with 0 hours instead of being read from the table.
        const std::size_t c = GetStatisticsMonthColumn(stat, today, false);
        return c ? stat.Lehrer[ctx.Stundenplaene[0].Lehrerzeilen[teacher]].Plus[c] : 0;
    }

    ExtraWorkHooks hooks;
    SubstDataHooks* previous = nullptr;
    TMehrarbeitsstatistik stat;
    std::unique_ptr<TUndoJournal> journal;
};

TEST_F(Assignment, TheChosenCandidateIsBookedWrittenAndTakenBackByUndo)
{
    // today is 12.3.2024, a Tuesday, so the slots of this day start at 7 and slot 8 is period 2.
    DayHandle day = GetDayPlan(ctx, today);
    ASSERT_TRUE(day);
    std::size_t index = meiAbsent(*day);
    // A copy and not a reference: the entry itself is changed by the assignment, and the undo is
    // compared with this state.
    const TVertretungseintrag before = day->entry(index);

    CandidateList list;
    std::size_t count = 0;
    CollectEntryCandidates(ctx, *day, index, list, count, true, [](std::size_t) { return std::size_t{1}; });
    ASSERT_GE(count, 1u);
    ASSERT_EQ(list[1].Lehrer, 2) << "Sch is next to the lesson";

    SubstitutionWarnings warnings;
    // One call has to change three places: the entry gets the substitute, the extra-work flag and
    // the type 'm', the day gets an extra-work record, and Sch's row in the statistics gets one
    // plus hour. The undo at the end has to reverse the same three.
    ASSERT_TRUE(AssignSubstituteTeacher(ctx, *day, index, list[1], warnings));
    const TVertretungseintrag& e = day->entry(index);
    EXPECT_EQ(e.Vertreter, 2);
    EXPECT_TRUE(e.has(EntryFlag::ExtraWork));
    EXPECT_EQ(e.Art, CodeIndexOfLetter(Vertretungsarten.data(), Vertretungsarten.size(), 'm'));
    ASSERT_EQ(day->MehrarbeitZahl, 1);
    EXPECT_EQ(day->Mehrarbeit[1].Lehrer, 2);
    EXPECT_EQ(plus(2), 1);
    EXPECT_TRUE(warnings.NoLessonBefore.empty()) << "Sch teaches in period 1";

    const auto path = dataFile("mehr.vt");
    {
        auto file = tnewinifile::CreateEmpty(path);
        // The statistics are written to a file of their own and read back by a second ini object,
        // so the check covers the text on disk. The section name is "Mon" with the day number of
        // 1.3.2024, the key is "L" with the abbreviation, and the first of the three numbers is
        // the plus hour.
        SaveStatistics(stat, *file);
        ASSERT_TRUE(file->Save().ok);
    }
    tnewinifile written(path);
    EXPECT_EQ(written.ReadString("Mon" + std::to_string(GetFirstOfMonth(today)), "LSch", ""), "1 0 0");

    ASSERT_TRUE(CanUndo(journal.get()));
    UndoLastGroup(journal.get());
    EXPECT_EQ(day->entry(index), before);
    EXPECT_EQ(day->MehrarbeitZahl, 0);
    EXPECT_EQ(plus(2), 0);
}

TEST_F(Assignment, ACandidateWithoutLessonBeforeIsNamedInTheWarnings)
{
    DayHandle day = GetDayPlan(ctx, today);
    std::size_t index = meiAbsent(*day);
    SubstitutionWarnings warnings;
    // The candidate is made by hand, without a search: first the teacher, then the slot an instead
    // lesson comes from, then the flags. Kra's only lessons are on Monday in slot 3, so on Tuesday
    // he has none before period 2 and his name must appear as a line of its own.
    TVertretungskandidat kra{3, 0, 0, 0};
    ASSERT_TRUE(AssignSubstituteTeacher(ctx, *day, index, kra, warnings));
    EXPECT_NE(warnings.NoLessonBefore.find("\r\n"), std::string::npos);
}

TEST_F(Assignment, ARelocationChainIsFoundCarriedOutAndUndoneAsOneAction)
{
    // Sch also teaches 5a in Tuesday's period 3 (slot 9), the last lesson of 5a that day: he
    // can hold it in Mei's period 2 instead, and period 3 falls away.
    tdaten2& p = plan();
    const std::uint16_t u = AppendLessonUnit(p);
    p.Einheiten[u]->Lehrer = 2;
    p.Einheiten[u]->Klasse = 1;
    p.Einheiten[u]->Fach = 2;
    PlaceUnit(p, u, 9);
    DayHandle day = GetDayPlan(ctx, today);
    std::size_t index = meiAbsent(*day);
    const std::uint16_t entries = day->EintragZahl;

    TKettenliste chains;
    int polls = 0;
    // The callback is asked whether to go on. The first poll already gives 1 < 1, which is false,
    // so the search ends at once, reports false and leaves no chains behind.
    EXPECT_FALSE(SearchRelocationChains(ctx, *day, index, 3, chains, [&] { return ++polls < 1; }))
        << "Abbrechen stops the search";
    EXPECT_EQ(chains.Zahl, 0u);

    ASSERT_TRUE(SearchRelocationChains(ctx, *day, index, 3, chains, [] { return true; }));
    ASSERT_GE(chains.Zahl, 1u);
    ASSERT_EQ(chains.Ketten[1].Schritte, 1);
    EXPECT_EQ(chains.Ketten[1].Schritt[1].Lehrer, 2);
    EXPECT_EQ(chains.Ketten[1].Schritt[1].Slot, 9);
    EXPECT_EQ(day->EintragZahl, entries) << "the search changes nothing";

    // A chain that is not there, or a one-step chain taken as a swap, is refused and changes nothing.
    for (const std::size_t chain : {std::size_t{0}, chains.Zahl + 1}) {
        std::size_t at = index;
        SubstitutionWarnings none;
        EXPECT_FALSE(ExecuteRelocationChain(ctx, *day, at, chains, chain, none)) << "chain " << chain;
    }
    std::size_t at = index;
    SubstitutionWarnings none;
    // The chain exists but has one step. A swap needs a further step in which the absent teacher
    // takes over the freed lesson, so this one is turned down.
    EXPECT_FALSE(ExecuteSwapChain(ctx, *day, at, chains, 1, none));
    EXPECT_EQ(day->EintragZahl, entries);
    EXPECT_EQ(day->entry(index).Vertreter, 0);

    ASSERT_TRUE(ExecuteRelocationChain(ctx, *day, index, chains, 1, none));
    // The gap and the added line point at each other: the gap holds slot 9 in VerlegtVon, the
    // moved lesson holds slot 8 in VerlegtNach. Within one day both are plain slot numbers without
    // a day part.
    const TVertretungseintrag& gap = day->entry(index);
    EXPECT_EQ(gap.Vertreter, 2);
    EXPECT_EQ(gap.kind(), EntryKind::Statt);
    EXPECT_EQ(gap.Kommentar.view(), "statt ");
    EXPECT_EQ(gap.VerlegtVon, 9);
    ASSERT_EQ(day->EintragZahl, entries + 1);
    const TVertretungseintrag& moved = day->entry(day->EintragZahl);
    EXPECT_EQ(moved.Slot, 9);
    EXPECT_EQ(moved.Lehrer, 2);
    EXPECT_EQ(moved.kind(), EntryKind::VerlegtAuf);
    EXPECT_EQ(moved.VerlegtNach, 8) << "the moved-away entry points back at the gap";

    // While the gap is reconsidered, the lesson moved away for it is no absence of Sch's.
    const std::size_t movedIndex = day->EintragZahl;
    // The last argument works the opposite way to the name: false sets the Excluded mark on the
    // moved lesson and true removes it. The Visited mark used on the way must not stay on the gap.
    SetRelocationChainExcluded(ctx, *day, index, false);
    EXPECT_TRUE(day->entry(movedIndex).has(EntryFlag::Excluded));
    EXPECT_FALSE(day->entry(index).has(EntryFlag::Visited));
    SetRelocationChainExcluded(ctx, *day, index, true);
    EXPECT_FALSE(day->entry(movedIndex).has(EntryFlag::Excluded));
    CandidateList again;
    std::size_t n = 0;
    // Rating the gap again has to leave the marks as they were; if Excluded stayed set, later
    // checks would overlook the moved lesson.
    CollectEntryCandidates(ctx, *day, index, again, n, true, [](std::size_t) { return std::size_t{1}; });
    EXPECT_FALSE(day->entry(movedIndex).has(EntryFlag::Excluded)) << "the rating puts it back";

    // The chain changed one line and added another, yet a single undo step takes back both.
    UndoLastGroup(journal.get());
    EXPECT_EQ(day->EintragZahl, entries);
    EXPECT_EQ(day->entry(index).Vertreter, 0);
}

TEST_F(Assignment, ChainsReachLessonsOfOtherDaysOfTheWeek)
{
    // Sch's 5a lesson is on Wednesday period 6 (the edge of 5a's Wednesday) and on Monday
    // period 6; Mei's Tuesday lesson in period 2 is the gap.
    tdaten2& p = plan();
    const std::uint16_t u = AppendLessonUnit(p);
    p.Einheiten[u]->Lehrer = 2;
    p.Einheiten[u]->Klasse = 1;
    p.Einheiten[u]->Fach = 2;
    // By the fixture's week Wednesday period 6 is slot 18 and Monday period 6 is slot 6.
    const std::uint16_t wednesday = p.slotAt(3, 6), monday = p.slotAt(1, 6);
    PlaceUnit(p, u, wednesday);
    PlaceUnit(p, u, monday);
    DayHandle day = GetDayPlan(ctx, today);
    std::size_t index = meiAbsent(*day);
    TKettenliste chains;
    struct Case {
        const char* what;
        // The first number of the window is how many days back the search may go, the second how
        // many days forward.
        ChainWindow window;
        std::vector<std::uint16_t> sources; // the one-step chains of Sch found
    };
    // A source on another day carries the day offset in its high byte as a signed number and the
    // slot in its low byte. Wednesday seen from Tuesday is 0x0100 | 18 = 0x0112, and Monday is
    // 0xFF00 | 6 = 0xFF06, where 0xFF means -1. Five days back from Tuesday still reach only
    // Monday, because the window ends with the week.
    const Case cases[] = {
        {"the entry's day only", {0, 0, true, true}, {}},
        {"one day forward", {0, 1, true, true}, {static_cast<std::uint16_t>(0x0100 | wednesday)}},
        {"one day back as well", {1, 1, false, true},
         {static_cast<std::uint16_t>(0xFF00 | monday), static_cast<std::uint16_t>(0x0100 | wednesday)}},
        {"back is cut at the week's start", {5, 0, false, true}, {static_cast<std::uint16_t>(0xFF00 | monday)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(SearchRelocationChains(ctx, *day, index, c.window, 1, chains));
        std::vector<std::uint16_t> found;
        // Only the chains of Sch are compared, so a chain that starts with another teacher does
        // not disturb the case.
        for (std::size_t i = 1; i <= chains.Zahl; ++i)
            if (chains.Ketten[i].Schritt[1].Lehrer == 2)
                found.push_back(chains.Ketten[i].Schritt[1].Slot);
        // Sorted by day offset, so the comparison does not depend on the order in which the search
        // ranks its chains. The cast to a signed byte matters: unsigned, 0xFF would be 255 and
        // Monday would come after Wednesday.
        std::sort(found.begin(), found.end(), [](std::uint16_t a, std::uint16_t b) {
            return static_cast<std::int8_t>(a >> 8) < static_cast<std::int8_t>(b >> 8);
        });
        EXPECT_EQ(found, c.sources);
    }

    // Carried out, the lesson moves in from Wednesday; Wednesday's record says where it went.
    ASSERT_TRUE(SearchRelocationChains(ctx, *day, index, ChainWindow{0, 1, true, true}, 1, chains));
    ASSERT_EQ(chains.Zahl, 1u);
    EXPECT_EQ(chains.Ketten[1].Bewertung, 2 + 4 - 1) << "G_RAND (Sch teaches period 1), G_STATT06 for another day, one step";
    SubstitutionWarnings none;
    ASSERT_TRUE(ExecuteRelocationChain(ctx, *day, index, chains, 1, none));
    EXPECT_EQ(day->entry(index).VerlegtVon, 0x0100 | wednesday);
    EXPECT_EQ(day->entry(index).Vertreter, 2);
    // The lesson is taken out of Wednesday, so the entry that says so belongs in the next day's
    // record and not in today's. Its position there is not fixed, hence the search through the
    // entries.
    DayHandle next = GetDayPlan(ctx, today + 1);
    ASSERT_TRUE(next);
    bool movedAway = false;
    for (std::size_t i = 1; i <= next->EintragZahl; ++i) {
        const TVertretungseintrag& x = next->entry(i);
        if (x.Slot == wednesday && x.Lehrer == 2 && x.kind() == EntryKind::VerlegtAuf) {
            movedAway = true;
            EXPECT_EQ(x.VerlegtNach, 0xFF08) << "one day back, slot 8";
        }
    }
    EXPECT_TRUE(movedAway);
}

TEST_F(Assignment, ACandidateStartingAChainCarriesItOutWhenChosen)
{
    // As above: Sch can bring his last 5a lesson of the day (period 3) forward into period 2.
    tdaten2& p = plan();
    const std::uint16_t u = AppendLessonUnit(p);
    p.Einheiten[u]->Lehrer = 2;
    p.Einheiten[u]->Klasse = 1;
    p.Einheiten[u]->Fach = 2;
    PlaceUnit(p, u, 9);
    // The weight must be above 0 for the candidate search to look for chains at all; the end of
    // the test sets it to 0 and finds none.
    ctx.Gewichte["G_KETTE"] = 6;
    // No instead lessons at all, so the chain is what he offers.
    for (const char* key : {"G_STATT11", "G_STATT16", "G_STATT01", "G_STATT06"})
        ctx.Gewichte[key] = 0;
    DayHandle day = GetDayPlan(ctx, today);
    std::size_t index = meiAbsent(*day);
    TKettenliste chains;
    CandidateList list;
    std::size_t count = 0;
    // Passing a chain list asks the search to fill it along with the candidates. A candidate with
    // the Chain flag depends on that list, so the same list has to be given to
    // AssignSubstituteTeacher below.
    CollectEntryCandidates(ctx, *day, index, list, count, true, [](std::size_t) { return std::size_t{1}; }, &chains);
    ASSERT_GE(chains.Zahl, 1u);
    // Points into list, so it may be used only until the next search fills list again. The
    // assignment therefore comes before the second search.
    const TVertretungskandidat* sch = nullptr;
    for (std::size_t i = 1; i <= count; ++i)
        if (list[i].Lehrer == 2)
            sch = &list[i];
    ASSERT_NE(sch, nullptr);
    ASSERT_TRUE(sch->Merkmale & CandidateFlag::Chain) << FormatCandidateAnnotations(sch->Merkmale, "");
    const std::uint16_t entries = day->EintragZahl;
    SubstitutionWarnings warnings;
    ASSERT_TRUE(AssignSubstituteTeacher(ctx, *day, index, *sch, warnings, false, &chains));
    EXPECT_EQ(day->entry(index).kind(), EntryKind::Statt);
    EXPECT_EQ(day->entry(index).VerlegtVon, 9);
    EXPECT_EQ(day->EintragZahl, entries + 1) << "the moved lesson's \"verlegt auf \"";

    // The same list is passed in again while it still holds the chains found before; the search
    // must empty it even when it looks for none.
    ctx.Gewichte["G_KETTE"] = 0;
    CollectEntryCandidates(ctx, *day, index, list, count, true, [](std::size_t) { return std::size_t{1}; }, &chains);
    EXPECT_EQ(chains.Zahl, 0u) << "without the weight no chain is looked for";
}

TEST_F(Assignment, ASwapChainLetsTheAbsentTeacherHoldHisLessonInTheFreedSlot)
{
    // Mei is away only in Tuesday's period 2 (slot 8). Sch teaches 5a in period 4 (slot 10),
    // where Mei is free: they swap.
    tdaten2& p = plan();
    const std::uint16_t u = AppendLessonUnit(p);
    p.Einheiten[u]->Lehrer = 2;
    p.Einheiten[u]->Klasse = 1;
    p.Einheiten[u]->Fach = 2;
    PlaceUnit(p, u, 10);
    DayHandle day = GetDayPlan(ctx, today);
    std::size_t index = meiAbsent(*day);
    // Entry 1 is Mei's absence. In its hour mask bit n stands for period n, so 1u << 2 limits the
    // absence to period 2 and leaves her free in period 4, the slot she is to swap into.
    day->entry(1).Stundenmaske = 1u << 2;
    const std::uint16_t entries = day->EintragZahl;

    TKettenliste chains;
    int polls = 0;
    EXPECT_FALSE(SearchSwapChains(ctx, *day, index, 3, chains, [&] { return ++polls < 1; }))
        << "Abbrechen stops the search";
    // With a length of 1 the chain still has two steps: Sch moves from slot 10 into the gap, then
    // Mei takes what he left.
    ASSERT_TRUE(SearchSwapChains(ctx, *day, index, 1, chains, [] { return true; }));
    ASSERT_EQ(chains.Zahl, 1u) << "the absent teacher's own step comes on top of the length";
    ASSERT_EQ(chains.Ketten[1].Schritte, 2);
    EXPECT_EQ(chains.Ketten[1].Schritt[1].Lehrer, 2);
    EXPECT_EQ(chains.Ketten[1].Schritt[1].Slot, 10);
    EXPECT_EQ(chains.Ketten[1].Schritt[2].Lehrer, 1) << "the absent teacher moves last";
    EXPECT_EQ(chains.Ketten[1].Schritt[2].Slot, 8);

    // With each bit set Mei is away in period 4 too, so her own step is impossible and no swap may
    // be offered.
    day->entry(1).Stundenmaske = 0xFFFFFFFFu;
    ASSERT_TRUE(SearchSwapChains(ctx, *day, index, 3, chains));
    EXPECT_EQ(chains.Zahl, 0u) << "away all day: no slot to swap into";
    // The search before this emptied the list, so the mask is put back and the chains are searched
    // again before one is carried out.
    day->entry(1).Stundenmaske = 1u << 2;
    ASSERT_TRUE(SearchSwapChains(ctx, *day, index, 3, chains));

    SubstitutionWarnings none;
    ASSERT_TRUE(ExecuteSwapChain(ctx, *day, index, chains, 1, none));
    const TVertretungseintrag& gap = day->entry(index);
    EXPECT_EQ(gap.Vertreter, 2);
    EXPECT_EQ(gap.kind(), EntryKind::Statt);
    EXPECT_TRUE(gap.has(EntryFlag::Swap));
    // In a swap both directions meet in one entry: the lesson held here comes from slot 10, and
    // the one that was here goes to slot 10. The added line shows the same with slot 8.
    EXPECT_EQ(gap.VerlegtVon, 10);
    EXPECT_EQ(gap.VerlegtNach, 10);
    ASSERT_EQ(day->EintragZahl, entries + 1);
    const TVertretungseintrag& swapped = day->entry(day->EintragZahl);
    EXPECT_EQ(swapped.Slot, 10);
    EXPECT_EQ(swapped.Lehrer, 2);
    EXPECT_EQ(swapped.Vertreter, 1) << "Mei holds her lesson in Sch's slot";
    EXPECT_EQ(swapped.Kommentar.view(), "statt ");
    EXPECT_EQ(swapped.VerlegtVon, 8);
    EXPECT_EQ(swapped.VerlegtNach, 8);
    // Both teachers teach 5a, so both rows are covered by a teacher of the class; deriving the
    // category again afterwards finds nothing to change and sets no "Neu" mark.
    for (const std::size_t row : {index, std::size_t{day->EintragZahl}}) {
        EXPECT_EQ(Vertretungskategorien[day->entry(row).Kategorie].Zeichen, 'k') << "row " << row;
        // The mark is cleared first. Otherwise one left over from the swap could not be told from
        // one set by deriving the category again.
        day->entry(row).Flags &= ~EntryFlag::Nachtrag;
        DeriveSubstituteCategory(ctx, *day, row, true);
        EXPECT_FALSE(day->entry(row).has(EntryFlag::Nachtrag)) << "row " << row;
    }

    UndoLastGroup(journal.get());
    EXPECT_EQ(day->EintragZahl, entries);
    EXPECT_EQ(day->entry(index).Vertreter, 0);
    EXPECT_EQ(day->entry(index).Kategorie, 0) << "the category goes with the swap's undo step";
}

TEST_F(Assignment, AnInsteadLessonIsLookedForOnTheDayThenOnTheFollowingDays)
{
    using namespace InsteadLessonFlag;
    struct Case {
        const char* what;
        std::size_t slot; // where Sch teaches 5a, 0 for nowhere
        std::uint16_t reference;
        std::uint32_t flags;
    };
    // Slots 9 and 11 are Tuesday's periods 3 and 5, slot 17 is Wednesday's period 5. A reference
    // on a later day has the day offset in its high byte, so Wednesday gives (1 << 8) + 17 = 273.
    // On the same day the reference is just the slot, and 0 means that no lesson was found.
    const Case cases[] = {
        {"the last lesson of the day", 11, 11, SameDay},
        {"early on the day, and early again a week later", 9, 9, SameDay | LaterDay | Early},
        {"the last lesson of Wednesday", 17, (1 << 8) + 17, LaterDay},
        {"no lesson with the class", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case adds its own unit, so it starts from a new timetable; otherwise the lessons of
        // earlier cases would be found as well. The local name hides the member function, which is
        // why this->plan() is written below.
        auto plan = MakeSchoolPlan();
        ctx.Stundenplaene[0].Plan = std::move(plan);
        // The fixture's constructor gave Sch his lesson in slot 7, but only in the timetable just
        // replaced, so it is placed again.
        PlaceUnit(this->plan(), 2, 7);
        if (c.slot) {
            tdaten2& p = this->plan();
            const std::uint16_t u = AppendLessonUnit(p);
            p.Einheiten[u]->Lehrer = 2;
            p.Einheiten[u]->Klasse = 1;
            p.Einheiten[u]->Fach = 2;
            PlaceUnit(p, u, c.slot);
        }
        // The cached days were made for the old timetable. They must go before GetDayPlan is
        // called, or the case would run on a day that belongs to the wrong plan.
        ctx.Tagescache.Tage.clear();
        DayHandle day = GetDayPlan(ctx, today);
        const std::size_t index = meiAbsent(*day);
        // Starts with bits set that none of the cases expects, so the check also fails if the
        // search only adds flags and does not clear them first.
        std::uint32_t flags = 0xFFFF;
        EXPECT_EQ(FindInsteadLessonForTeacher(ctx, *day, index, 2, flags), c.reference);
        EXPECT_EQ(flags, c.flags);
    }
}

TEST_F(Assignment, GivingUpHisOwnLessonJoiningOrASecondTeacherShapeTheEntries)
{
    // Kra teaches 5c in Tuesday period 2 (slot 8), the slot of Mei's lesson.
    const std::uint16_t kra = AppendLessonUnit(plan());
    plan().Einheiten[kra]->Lehrer = 3;
    plan().Einheiten[kra]->Klasse = 3;
    plan().Einheiten[kra]->Fach = 3;
    PlaceUnit(plan(), kra, 8);
    const auto letter = [](char c) { return CodeIndexOfLetter(Vertretungsarten.data(), Vertretungsarten.size(), c); };
    struct Case {
        const char* what;
        TVertretungskandidat candidate;
        std::uint32_t kind;
        const char* comment;
        char type;
        bool ownEntry; // an entry for the lesson Kra gives up
    };
    // Both candidates are Kra, and only the flag decides how the clash with his own 5c lesson is
    // solved. BoundByLesson makes him leave it, so that lesson becomes an open line. Joined makes
    // him teach both classes together, so no further line is needed.
    const Case cases[] = {
        {"he gives up his own lesson", {3, 0, F::BoundByLesson, 0}, 5, "anstelle Klasse 5c", 'a', true},
        {"he takes 5a into his lesson", {3, 0, F::Joined, 0}, kindBits(EntryKind::ZusammenMit), "zusammen mit 5c", 'z', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DayHandle day = GetDayPlan(ctx, today);
        // GetDayPlan hands out the cached day, and the undo of the previous case took back only
        // the choice. Without clearing, Mei's absence and lesson would still be there from that
        // case.
        ClearDayPlan(ctx, *day);
        std::size_t index = meiAbsent(*day);
        const std::size_t entries = day->EintragZahl;
        SubstitutionWarnings warnings;
        ASSERT_TRUE(AssignSubstituteTeacher(ctx, *day, index, c.candidate, warnings));
        const TVertretungseintrag& e = day->entry(index);
        EXPECT_EQ(e.Vertreter, 3);
        EXPECT_EQ(kindBits(e.kind()), c.kind);
        EXPECT_EQ(e.Kommentar.view(), c.comment);
        EXPECT_EQ(e.Art, letter(c.type));
        ASSERT_EQ(day->EintragZahl, entries + (c.ownEntry ? 1 : 0));
        if (c.ownEntry) {
            const TVertretungseintrag& mine = day->entry(day->EintragZahl);
            EXPECT_EQ(mine.Lehrer, 3);
            EXPECT_EQ(mine.Klasse, 3);
            EXPECT_EQ(mine.Slot, 8);
            EXPECT_EQ(mine.Vertreter, 0) << "his own lesson now needs a substitute of its own";
        }
        UndoLastGroup(journal.get());
        EXPECT_EQ(day->EintragZahl, entries) << "undo takes the whole choice back";
        EXPECT_EQ(day->entry(index).Vertreter, 0);
    }

    // A second teacher gets a copy of the entry; the first substitute stays.
    DayHandle day = GetDayPlan(ctx, today);
    ClearDayPlan(ctx, *day);
    std::size_t index = meiAbsent(*day);
    SubstitutionWarnings warnings;
    ASSERT_TRUE(AssignSubstituteTeacher(ctx, *day, index, TVertretungskandidat{2, 0, 0, 0}, warnings));
    const std::size_t first = index;
    // The index is passed by reference and is moved to the new copy, the last line of the day. The
    // number of the first line therefore has to be saved before the call.
    ASSERT_TRUE(AssignSubstituteTeacher(ctx, *day, index, TVertretungskandidat{3, 0, F::SecondTeacher, 0}, warnings));
    EXPECT_NE(index, first);
    EXPECT_EQ(index, day->EintragZahl);
    EXPECT_EQ(day->entry(index).Vertreter, 3);
    EXPECT_EQ(day->entry(first).Vertreter, 2);
    EXPECT_TRUE(day->entry(first).has(EntryFlag::SeveralSubstitutes));
}

// Kra holds special hour 9 in the slot of Mei's lesson. Only a special hour of the set that
// needs a substitute (special hour n is its member n + 1) gets an entry when he gives it up.
TEST_F(Assignment, GivingUpASpecialHourThatNeedsASubstituteMakesItsEntry)
{
    // A negative number in a teacher's plan is a special hour, a positive one a lesson unit: -9 is
    // special hour 9.
    plan().teacher(3)->Plan[8] = -9;
    struct Case {
        int listed; // the special hour in "Sonderstunden"
        bool ownEntry;
    };
    // The neighbours 8 and 10 guard the shift by one. Listing 8 puts member 9 into the set, which
    // would wrongly match special hour 9 if the shift were forgotten in the lookup.
    for (const Case c : {Case{9, true}, Case{8, false}, Case{10, false}}) {
        SCOPED_TRACE(c.listed);
        TAuswahlMenge& set = ctx.Stundenplaene[0].Listen[ListSet::Sonderstunden];
        // The set belongs to the context and lives through the loop, so the member of the previous
        // case has to be removed.
        ClearSet(set);
        IncludeSetMember(static_cast<std::size_t>(c.listed) + 1, set);
        DayHandle day = GetDayPlan(ctx, today);
        ClearDayPlan(ctx, *day);
        std::size_t index = meiAbsent(*day);
        const std::size_t entries = day->EintragZahl;
        SubstitutionWarnings warnings;
        ASSERT_TRUE(AssignSubstituteTeacher(ctx, *day, index, TVertretungskandidat{3, 0, 0, 0}, warnings));
        EXPECT_EQ(day->entry(index).Vertreter, 3);
        ASSERT_EQ(day->EintragZahl, entries + (c.ownEntry ? 1 : 0));
        if (c.ownEntry) {
            const TVertretungseintrag& mine = day->entry(day->EintragZahl);
            EXPECT_EQ(mine.Lehrer, 3);
            EXPECT_EQ(mine.Slot, 8);
            // With this flag Klasse holds the number of the special hour and not a class.
            EXPECT_TRUE(mine.has(EntryFlag::SpecialHour));
            EXPECT_EQ(mine.Klasse, 9);
            EXPECT_EQ(mine.Vertreter, 0);
        }
        UndoLastGroup(journal.get());
    }
}

// Mei's duties in Kra's special hour (slot 8): one during the period takes him away from the
// hour, which then needs an entry of its own; one before the period leaves him the hour.
TEST_F(Assignment, ADutyDuringThePeriodTakesTheSpecialHourItsSubstituteGivesUp)
{
    plan().teacher(3)->Plan[8] = -9;
    IncludeSetMember(10, ctx.Stundenplaene[0].Listen[ListSet::Sonderstunden]);
    // The two duties differ only in the fifth value, the position: 1 is during the period, 0
    // before it. Both belong to Mei and lie in slot 8, and they follow the two duties that the
    // fixture already has.
    plan().Aufsichten[3] = TAufsicht{1, 0, 1, 1, 1, 8, 0};
    plan().Aufsichten[4] = TAufsicht{1, 0, 1, 1, 0, 8, 0};
    plan().AufsichtenZahl = 4;
    struct Case {
        std::uint16_t duty;
        bool ownEntry;
    };
    for (const Case c : {Case{3, true}, Case{4, false}}) {
        SCOPED_TRACE(c.duty);
        DayHandle day = GetDayPlan(ctx, today);
        ClearDayPlan(ctx, *day);
        // The index returned is not needed, because the line to be filled here is the duty added
        // next.
        meiAbsent(*day);
        TVertretungseintrag duty;
        ResetDayEntry(ctx, duty);
        duty.Flags = EntryFlag::Supervision;
        // In a supervision entry Klasse holds the number of the duty, here 3 or 4.
        duty.Klasse = c.duty;
        duty.Lehrer = 1;
        duty.Slot = 8;
        ASSERT_TRUE(AddSubstitutionEntry(ctx, *day, duty));
        std::size_t index = day->EintragZahl;
        const std::size_t entries = day->EintragZahl;
        SubstitutionWarnings warnings;
        ASSERT_TRUE(AssignSubstituteTeacher(ctx, *day, index, TVertretungskandidat{3, 0, 0, 0}, warnings));
        // Kra takes the duty in both cases; what differs is whether a line for his special hour is
        // added behind it.
        EXPECT_EQ(day->entry(index).Vertreter, 3);
        ASSERT_EQ(day->EintragZahl, entries + (c.ownEntry ? 1 : 0));
        if (c.ownEntry) {
            const TVertretungseintrag& mine = day->entry(day->EintragZahl);
            EXPECT_EQ(mine.Lehrer, 3);
            EXPECT_TRUE(mine.has(EntryFlag::SpecialHour));
            EXPECT_EQ(mine.Klasse, 9);
            EXPECT_EQ(mine.Vertreter, 0);
        }
        UndoLastGroup(journal.get());
        EXPECT_EQ(day->EintragZahl, entries);
    }
}

// Sch teaches 5b in Tuesday's first period (slot 7); when that lesson is freed he takes Mei's
// 5a in period 2 "anstelle" of it, and the comment names the lesson he gives up.
TEST_F(Assignment, AnInsteadOfClassCommentNamesTheFreedLessonsClass)
{
    struct Case {
        const char* what;
        // Adds what frees Sch from slot 7. The two ways differ in kind: in one the class is
        // missing, in the other the class is there but another teacher has it.
        std::function<void(TTagesplan&)> freeTheLesson;
    };
    const Case cases[] = {
        {"5b is away all day, its lessons counted against",
         [this](TTagesplan& d) {
             TVertretungseintrag away;
             ResetDayEntry(ctx, away);
             away.Flags = EntryFlag::Absence;
             away.Klasse = 2;
             // In an absence this field does not name a substitute; the mode sits in the high
             // byte, so the value is 256.
             away.Vertreter = 1 << 8; // mode "g"
             ASSERT_TRUE(AddAbsenceEntry(ctx, d, away, false));
         }},
        {"Kra holds the lesson instead",
         [this](TTagesplan& d) {
             TVertretungseintrag given;
             ResetDayEntry(ctx, given);
             given.Slot = 7;
             given.Lehrer = 2;
             // A substitute in the line for Sch's own lesson means that Sch does not hold it and
             // is free to stand in elsewhere.
             given.Vertreter = 3;
             given.Klasse = 2;
             given.Einheit = 2;
             ASSERT_TRUE(AddSubstitutionEntry(ctx, d, given));
         }},
    };
    // The period's short name is read from the timetable, so the expected comment follows the
    // fixture if its names change. Slot 7 is Tuesday's first period, the lesson given up and not
    // the one taken on.
    const std::string period = plan().Stunden[plan().SlotStunde[7]].Kuerzel.str();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DayHandle day = GetDayPlan(ctx, today);
        ClearDayPlan(ctx, *day);
        c.freeTheLesson(*day); // before Mei's line: an absence goes in ahead of the lines
        std::size_t at = meiAbsent(*day);
        SubstitutionWarnings warnings;
        ASSERT_TRUE(AssignSubstituteTeacher(ctx, *day, at, TVertretungskandidat{2, 0, F::InPlaceOfClass, 0}, warnings));
        const TVertretungseintrag& e = day->entry(at);
        EXPECT_EQ(e.kind(), EntryKind::AnstelleKlasse);
        EXPECT_EQ(e.Kommentar.view(), "anstelle Klasse 5b (" + period + ". Std.)");
        UndoLastGroup(journal.get());
    }
}

TEST_F(Assignment, SeveralMarkedEntriesShareTheSubstituteAndHisRoom)
{
    plan().Klassen[1]->Klassenraum = 1;
    plan().Raeume[1]->Platzzahl = 40;
    DayHandle day = GetDayPlan(ctx, today);
    std::size_t index = meiAbsent(*day);
    // A second open line in the same slot for another class. It has subject D and no teacher, so
    // the checks below can show that it takes over the subject of the first line.
    TVertretungseintrag other;
    ResetDayEntry(ctx, other);
    other.Slot = 8;
    other.Klasse = 2;
    other.Fach = 2;
    AddSubstitutionEntry(ctx, *day, other);
    const std::size_t second = day->EintragZahl;
    // Both lines have to be marked, and the assignment must be told to follow the marks, which is
    // the true after the warnings. The line passed by index leads: it keeps its own subject, while
    // the other becomes "zusammen mit" and names class and subject of the leading line.
    SetEntryMarked(*day, index, true);
    SetEntryMarked(*day, second, true);
    SubstitutionWarnings warnings;
    ASSERT_TRUE(AssignSubstituteTeacher(ctx, *day, index, TVertretungskandidat{2, 0, 0, 0}, warnings, true, nullptr));
    const TVertretungseintrag& e = day->entry(index);
    const TVertretungseintrag& m = day->entry(second);
    EXPECT_EQ(m.Vertreter, 2);
    EXPECT_EQ(m.kind(), EntryKind::ZusammenMit);
    EXPECT_EQ(m.Kommentar.view(), "zusammen mit 5a(M)");
    EXPECT_EQ(m.Fach, e.Fach);
    EXPECT_EQ(e.Vertretungsraum, 1) << "the home room of 5a";
    EXPECT_EQ(m.Vertretungsraum, 1);
}

TEST_F(Assignment, SubstitutesFreeTheDayBeforeAreNamedUntilThatDayIsOver)
{
    // Nobody but Mei and Sch teaches on Tuesday (today); the warnings concern Wednesday's lessons.
    const std::int32_t wednesday = today + 1;
    struct Case {
        const char* what;
        std::size_t teacher;
        int hour;
        bool named;
    };
    const Case cases[] = {
        {"Kra had nothing today, the morning still runs", 3, 9, true},
        {"Kra had nothing today, the day is over", 3, 14, false},
        {"Sch teaches today", 2, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The hour is read through the context, so a case can choose the time of day. Kra is named
        // at 9 but no longer at 14; today's date is the same in both.
        ctx.hourClock = [&] { return c.hour; };
        DayHandle day = GetDayPlan(ctx, wednesday);
        ClearDayPlan(ctx, *day);
        TVertretungseintrag e;
        ResetDayEntry(ctx, e);
        // Day 3, period 1 is Wednesday's first slot. The line is for 5a and names no absent
        // teacher, since only the substitute's day before matters here.
        e.Slot = static_cast<std::uint16_t>(plan().slotAt(3, 1));
        e.Klasse = 1;
        AddSubstitutionEntry(ctx, *day, e);
        std::size_t index = day->EintragZahl;
        SubstitutionWarnings warnings;
        ASSERT_TRUE(AssignSubstituteTeacher(ctx, *day, index, TVertretungskandidat{static_cast<std::uint16_t>(c.teacher), 0, 0, 0},
                                            warnings));
        EXPECT_EQ(!warnings.AwayDayBefore.empty(), c.named);
        // The same line is set up again with the option off. In the first case Kra was named at
        // this very hour, so there the empty texts can only come from the option.
        ctx.Optionen.MitWarnungen = false;
        ClearDayPlan(ctx, *day);
        AddSubstitutionEntry(ctx, *day, e);
        index = day->EintragZahl;
        SubstitutionWarnings none;
        ASSERT_TRUE(AssignSubstituteTeacher(ctx, *day, index, TVertretungskandidat{3, 0, 0, 0}, none));
        EXPECT_TRUE(none.AwayDayBefore.empty() && none.NoLessonBefore.empty()) << "warnings switched off";
        // The option belongs to the context and would otherwise silence the next case.
        ctx.Optionen.MitWarnungen = true;
    }
}

TEST_F(Assignment, AnInsteadLessonLeavingAFreePeriodBeforeTheAfternoonIsReported)
{
    // Sch's 5a lesson in Tuesday period 5 moves into Mei's period 2; 5a still has an afternoon
    // lesson in period 8, so period 5 becomes a free period before it.
    tdaten2& p = plan();
    // Each unit made here belongs to class 5a, so only the teacher, the subject and the slot are
    // passed.
    auto newUnit = [&](std::uint16_t teacher, std::uint16_t subject, std::size_t slot) {
        const std::uint16_t u = AppendLessonUnit(p);
        p.Einheiten[u]->Lehrer = teacher;
        p.Einheiten[u]->Klasse = 1;
        p.Einheiten[u]->Fach = subject;
        PlaceUnit(p, u, slot);
    };
    const std::uint16_t source = p.slotAt(2, 5);
    newUnit(2, 2, source);
    // Period 8 lies in the afternoon block behind slot 30, so it cannot be counted on from the
    // morning slots and slotAt has to find it.
    newUnit(3, 3, p.slotAt(2, 8));
    struct Case {
        const char* what;
        std::uint32_t flags;
        bool option;
        bool warned;
    };
    // The source is the same lesson in each case. The warning needs the option switched on and a
    // candidate without the early-period flag, and each of the last two cases takes away one of
    // these.
    const Case cases[] = {
        {"a late lesson moved", F::InsteadSameDay, true, true},
        {"the warning switched off", F::InsteadSameDay, false, false},
        {"an early lesson never warns", F::InsteadSameDay | F::EarlyPeriod, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ctx.Optionen.MitNachmittagsWarnung = c.option;
        DayHandle day = GetDayPlan(ctx, today);
        ClearDayPlan(ctx, *day);
        std::size_t index = meiAbsent(*day);
        SubstitutionWarnings warnings;
        ASSERT_TRUE(AssignSubstituteTeacher(ctx, *day, index, TVertretungskandidat{2, source, c.flags, 0}, warnings));
        // The lesson is moved in each case, so a missing warning does not come from a refused
        // choice.
        EXPECT_EQ(day->entry(index).VerlegtVon, source);
        EXPECT_EQ(!warnings.FreeBeforeAfternoon.empty(), c.warned);
        if (c.warned) {
            // The line begins with the period and ends with the class; only its end is checked
            // here.
            EXPECT_NE(warnings.FreeBeforeAfternoon.find(" : 5a\r\n"), std::string::npos) << warnings.FreeBeforeAfternoon;
        }
    }
}

// A chain of two or three steps carried out: the last moved lesson leaves 5a's Tuesday
// period 5 free before its afternoon lesson in period 8, and that is reported once, for the
// last source; a last step of an early period never warns.
TEST_F(Assignment, AChainsLastMovedLessonLeavingAFreePeriodBeforeTheAfternoonIsReported)
{
    tdaten2& p = plan();
    auto newUnit = [&](std::uint16_t teacher, std::uint16_t subject, std::size_t slot) {
        const std::uint16_t u = AppendLessonUnit(p);
        p.Einheiten[u]->Lehrer = teacher;
        p.Einheiten[u]->Klasse = 1;
        p.Einheiten[u]->Fach = subject;
        PlaceUnit(p, u, slot);
    };
    // 5a on Tuesday: Mei in period 2 (away), Sch in 3, Kra in 4, Sch in 5, Kra in 8.
    const std::uint16_t third = p.slotAt(2, 3), fourth = p.slotAt(2, 4), fifth = p.slotAt(2, 5);
    newUnit(2, 2, third);
    newUnit(3, 3, fourth);
    newUnit(2, 2, fifth);
    newUnit(3, 3, p.slotAt(2, 8));
    using Step = std::pair<std::uint16_t, std::uint16_t>; // teacher, source slot
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::uint32_t lastFlags;
        bool warned;
    };
    // Each step names the teacher and the slot he leaves. With three steps Sch goes from period 3
    // into the gap, Kra from 4 into 3 and Sch from 5 into 4. Each slot is filled again by the next
    // step, and only period 5 stays empty.
    const Case cases[] = {
        {"two steps", {{3, fourth}, {2, fifth}}, 0, true},
        {"three steps", {{2, third}, {3, fourth}, {2, fifth}}, 0, true},
        {"two steps, the last of an early period", {{3, fourth}, {2, fifth}}, F::EarlyPeriod, false},
        {"three steps, the last of an early period", {{2, third}, {3, fourth}, {2, fifth}}, F::EarlyPeriod, false},
    };
    ctx.Optionen.MitNachmittagsWarnung = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DayHandle day = GetDayPlan(ctx, today);
        ClearDayPlan(ctx, *day);
        std::size_t index = meiAbsent(*day);
        TKettenliste chains;
        // Two elements are needed for one chain, because chain 1 is the first and element 0 is not
        // used.
        chains.Ketten.resize(2);
        chains.Zahl = 1;
        TKette& k = chains.Ketten[1];
        k.Schritte = static_cast<std::uint8_t>(c.steps.size());
        for (std::size_t i = 1; i <= c.steps.size(); ++i) {
            k.Schritt[i].Lehrer = c.steps[i - 1].first;
            k.Schritt[i].Slot = c.steps[i - 1].second;
            // VorLehrer is the teacher whose lesson this step takes over: Mei for the first step,
            // afterwards the teacher of the step before. For the three steps with Sch, Kra, Sch
            // that gives 1, 2, 3.
            k.Schritt[i].VorLehrer = i == 1 ? 1 : c.steps[i - 2].first;
        }
        // Only the last step gets the flags, since its source is the slot that nobody fills again.
        k.Schritt[c.steps.size()].Flags = c.lastFlags;
        SubstitutionWarnings warnings;
        ASSERT_TRUE(ExecuteRelocationChain(ctx, *day, index, chains, 1, warnings));
        ASSERT_EQ(day->entry(index).VerlegtVon, c.steps[0].second) << "the chain was carried out";
        // The whole text is compared, so a second line for an earlier source would fail the test
        // too.
        EXPECT_EQ(warnings.FreeBeforeAfternoon, c.warned ? "5.St. : 5a\r\n" : "");
    }
}

// The verb follows the number of names, and each name takes one line ending in "\r\n". One line
// gives "hat", two give "sind". The text about classes has its own closing sentence, and without
// names there is no text at all.
TEST(SubstitutionWarningText, OneOrSeveralNames)
{
    SubstitutionWarnings one;
    one.NoLessonBefore = "Schulz\r\n";
    EXPECT_EQ(FormatSubstitutionWarnings(one),
              "Schulz\r\nhat vor der Vertretung keinen Unterricht.\r\n\r\nGegebenenfalls benachrichtigen !!\r\n\r\n");
    SubstitutionWarnings two;
    two.AwayDayBefore = "Schulz\r\nMeier\r\n";
    EXPECT_NE(FormatSubstitutionWarnings(two).find("Meier\r\nsind am Vortag abwesend."), std::string::npos);
    SubstitutionWarnings classes;
    classes.FreeBeforeAfternoon = "Di 3 : 5a\r\n";
    // The text holds the umlaut as the single byte 0xFC. The literal is split behind it because a
    // hex escape goes on as long as hex digits follow, and the next letters, b and f, are hex
    // digits.
    EXPECT_EQ(FormatSubstitutionWarnings(classes),
              "Di 3 : 5a\r\n\r\nhat vor dem Nachmittagsunterricht eine Freistunde bekommen.\r\n\r\nGegebenenfalls "
              "\xFC" "berpr\xFC" "fen !!");
    EXPECT_EQ(FormatSubstitutionWarnings({}), "");
}

} // namespace
