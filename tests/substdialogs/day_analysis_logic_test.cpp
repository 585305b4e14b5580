// Relocation chains, lesson swaps, the diagnosis and the changed last rooms on the example day.

#include "substdialogs/changed_rooms_logic.h"
#include "substdialogs/diagnosis_logic.h"
#include "substdialogs/relocation_chain_logic.h"

#include "dialog_fixture.h"

#include "plandata/auswahlmenge.h"
#include "plandata/ini_file.h"
#include "substdata/day_records.h"
#include "substdata/entry_maintenance.h"
#include "substdata/entry_tests.h"
#include "substdata/day_lessons.h"
#include "substdata/substitute_assignment.h"
#include "substdata/timetables.h"
#include "plandata/tdaten2.h"
#include "plandata/supervision_duties.h"
#include "plandata/entity_texts.h"
#include "substui/day_grids_model.h"
#include "substui/exam_planner_model.h"

#include <gtest/gtest.h>

#include <set>

using namespace korva;
using namespace subst_dialog_tests;

namespace {

// Fixture for the tests on the example day. Its helpers read the day afresh through day() at each
// call, so they see whatever the test has changed up to then. Entry numbers count from 1
// throughout, which leaves 0 free to mean "no entry".
class DayAnalysis : public ::testing::Test, public ExampleDay {
protected:
    // Returns a copy, not a view, so a test can hold it across changes and compare it after an
    // undo. Element 0 of Eintraege is skipped: with EintragZahl 3 the copy holds elements 1, 2 and
    // 3.
    std::vector<TVertretungseintrag> entries()
    {
        return {day().Eintraege.begin() + 1, day().Eintraege.begin() + 1 + day().EintragZahl};
    }
    // Stands in for the random source of the diagnosis and the exam planner. It ignores its
    // argument and answers 0, so anything that depends on a draw comes out the same in each run.
    static CandidateRandom fixed()
    {
        return [](std::size_t) { return std::size_t{0}; };
    }
    // The first lesson entry of the absent teachers for which a chain is found.
    std::size_t entryWithChain(ChainParameters p, RelocationChainSearch*& found,
                               std::unique_ptr<RelocationChainSearch>& holder)
    {
        // Each entry gets a search of its own, and entries that take no chain are passed over. On
        // success holder owns the search and found merely points into it, so found must not
        // outlive holder. If no entry has a chain, both are left as they were.
        for (std::size_t i = 1; i <= day().EintragZahl; ++i) {
            auto search = std::make_unique<RelocationChainSearch>(ctx(), day(), i);
            if (!search->valid())
                continue;
            search->search(p);
            if (search->count() > 0) {
                holder = std::move(search);
                // Taken from holder, because search is null after the move.
                found = holder.get();
                return i;
            }
        }
        return 0;
    }
};

} // namespace

TEST_F(DayAnalysis, ChainParametersAreClampedAndStored)
{
    auto file = tnewinifile::CreateEmpty({});
    tnewinifile& ini = *file;
    // Each of the three values lies outside its range and comes back at the nearer limit: 40 as
    // 20, -3 as 0 and 5 as 10. The days after are not written at all, so the 3 read below is the
    // default for the chain section.
    ini.WriteInteger(kChainSection, "Vortage", 40);
    ini.WriteInteger(kChainSection, "Kettenlaenge", -3);
    ini.WriteInteger(kChainSection, "Split1", 5);
    ChainParameters p = ReadChainParameters(ini, kChainSection);
    EXPECT_EQ(p.daysBefore, 20);
    EXPECT_EQ(p.maxLength, 0);
    EXPECT_EQ(p.split1, 10);
    EXPECT_EQ(p.daysAfter, 3);
    EXPECT_EQ(ReadChainParameters(ini, kSwapSection).daysAfter, 0) << "swaps look at the day alone by default";
    // Written and read back in the same section, these values lie within their ranges, so they
    // must return unchanged.
    p.daysAfter = 2;
    p.onlyEarlier = false;
    WriteChainParameters(ini, kChainSection, p);
    const ChainParameters back = ReadChainParameters(ini, kChainSection);
    EXPECT_EQ(back.daysAfter, 2);
    EXPECT_FALSE(back.onlyEarlier);
}

TEST_F(DayAnalysis, EntriesThatTakeNoChainAreRefused)
{
    std::size_t absence = 0;
    // The second condition ends the loop at the first absence; absence stays 0 if the day has
    // none.
    for (std::size_t i = 1; i <= day().EintragZahl && !absence; ++i)
        if (day().Eintraege[i].isAbsence())
            absence = i;
    ASSERT_NE(absence, 0u);
    // Three kinds of refusal: an entry that is itself an absence, the number 0 below the first
    // entry, and the number just past the last one. The constructor accepts all three, and valid()
    // has to be asked before searching.
    EXPECT_FALSE(RelocationChainSearch(ctx(), day(), absence).valid());
    EXPECT_FALSE(RelocationChainSearch(ctx(), day(), 0).valid());
    EXPECT_FALSE(RelocationChainSearch(ctx(), day(), day().EintragZahl + 1).valid());
}

TEST_F(DayAnalysis, ARelocationChainIsFoundCarriedOutAndUndone)
{
    ChainParameters p;
    p.daysAfter = 3;
    p.maxLength = 3;
    p.onlyEarlier = false;
    RelocationChainSearch* search = nullptr;
    std::unique_ptr<RelocationChainSearch> holder;
    // The search has already run when this returns, so its chains can be read straight away.
    const std::size_t e = entryWithChain(p, search, holder);
    ASSERT_NE(e, 0u) << "the example day offers a relocation chain";
    const auto before = entries();
    // The texts hold one byte for each umlaut; \xFC is ü in Latin-1.
    EXPECT_NE(search->caption().find("Verlegungsketten f\xFCr "), std::string::npos);
    const auto lines = search->chainLines();
    ASSERT_EQ(lines.size(), search->count());
    // rfind with start position 0 can match only at the beginning, so this tests for a prefix. The
    // lines count from 0 and the chains from 1: lines[0] describes chain 1.
    EXPECT_EQ(lines[0].rfind("1) ", 0), 0u) << lines[0];
    EXPECT_EQ(search->stepLines(1).size(), search->chains().Ketten[1].Schritte);
    // A chain number past the last one yields an empty list instead of an error.
    EXPECT_TRUE(search->stepLines(search->count() + 1).empty());
    EXPECT_TRUE(entries() == before) << "searching changes nothing";

    ASSERT_TRUE(search->execute(1));
    const TVertretungseintrag& gap = day().Eintraege[search->entry()];
    // The first step of a chain is the one that fills the gap itself, so its teacher must now be
    // the substitute in the entry the search was made for.
    EXPECT_EQ(gap.Vertreter, search->chains().Ketten[1].Schritt[1].Lehrer);
    EXPECT_EQ(gap.Kommentar.view(), "statt ");
    EXPECT_FALSE(entries() == before);

    ASSERT_TRUE(session->Undo());
    EXPECT_TRUE(entries() == before) << "one undo takes the whole chain back";
}

TEST_F(DayAnalysis, StoppingTheSearchKeepsTheDay)
{
    ChainParameters p;
    p.onlyEarlier = false;
    RelocationChainSearch* search = nullptr;
    std::unique_ptr<RelocationChainSearch> holder;
    const std::size_t e = entryWithChain(p, search, holder);
    ASSERT_NE(e, 0u);
    const auto before = entries();
    // The callback is asked whether to go on; answering false makes search return false. The same
    // search object is used a second time here, after its complete run in entryWithChain.
    EXPECT_FALSE(search->search(p, [] { return false; })) << "Abbrechen";
    // How many chains a stopped search holds is left open. With none the list still has one line,
    // hence the lower bound: a count of 0 gives 1 line, a count of 4 gives 4.
    EXPECT_EQ(search->chainLines().size(), std::max<std::size_t>(1, search->count()));
    EXPECT_TRUE(entries() == before);
}

TEST_F(DayAnalysis, LessonSwapInputIsValidated)
{
    const std::size_t entriesBefore = day().EintragZahl;
    // Entry number 0 asks for a new swap. The constructor itself adds a working entry to the day,
    // so the count to compare with has to be taken before this line.
    LessonSwap swap(ctx(), day(), 0);
    ASSERT_TRUE(swap.valid());
    EXPECT_TRUE(swap.isNewSwap());
    EXPECT_EQ(day().EintragZahl, entriesBefore + 1) << "a working entry for the new swap";
    EXPECT_EQ(swap.validate(), 1);
    EXPECT_EQ(LessonSwap::validationText(1), "Eingaben noch unvollst\xE4ndig");
    // Unknown names are refused by the return value, so neither a class nor a period is set after
    // these two calls.
    EXPECT_FALSE(swap.setClass("gibtsnicht"));
    EXPECT_FALSE(swap.setPeriod("99"));
    // The short name comes from the plan, so the test does not depend on how the periods are
    // labelled. With a period accepted but still no class, the result of validate changes from 1
    // to 2.
    ASSERT_TRUE(swap.setPeriod(std::string(day().Plan->Stunden[1].Kuerzel)));
    EXPECT_EQ(swap.validate(), 2);
    swap.close(false);
    EXPECT_EQ(day().EintragZahl, entriesBefore) << "cancelling leaves the day as it was";
}

TEST(ChainArrows, EachStepPointsIntoTheGapItFills)
{
    // Three steps; the second one's source lies a school day later (offset 1 in the high byte).
    TKette k;
    // The chain is built by hand, without a day or a plan. The shift binds tighter than the or, so
    // step 2 holds 256 + 9 = 265: day offset 1 in the high byte, slot 9 in the low byte.
    k.Schritte = 3;
    k.Schritt[1].Slot = 4;
    k.Schritt[2].Slot = static_cast<std::uint16_t>(1 << 8 | 9);
    k.Schritt[3].Slot = 2;
    const std::size_t entrySlot = 3;
    // An arrow runs from a step's source slot to the gap it fills. Step 1 goes from 4 into the
    // entry's slot 3, step 2 from 9 into the 4 just vacated, and step 3 from 2 into 9. The day
    // offset is stripped, so 265 appears as 9.
    EXPECT_EQ(ChainClassArrows(k, entrySlot), (std::vector<ChainArrow>{{4, 3}, {9, 4}, {2, 9}}));
    // The same arrows asked for singly. Steps 0 and 4 lie outside the chain of three and give an
    // empty arrow.
    const struct {
        std::size_t step;
        ChainArrow arrow;
    } steps[] = {{1, {4, 3}}, {2, {9, 4}}, {3, {2, 9}}, {0, {}}, {4, {}}};
    for (const auto& c : steps)
        EXPECT_EQ(ChainStepArrow(k, c.step, entrySlot), c.arrow) << c.step;
    // The step list runs from the last step to the first.
    const struct {
        // Rows count from 0 and steps from 1, in opposite directions: with three steps, row 0 is
        // step 3 and row 2 is step 1. Rows outside the list, here 3 and -1, give 0 for "no step".
        int row;
        std::size_t step;
    } lines[] = {{0, 3}, {1, 2}, {2, 1}, {3, 0}, {-1, 0}};
    for (const auto& c : lines)
        EXPECT_EQ(ChainStepOfLine(k, c.row), c.step) << c.row;
    EXPECT_TRUE(ChainClassArrows(TKette{}, entrySlot).empty());
}

TEST_F(DayAnalysis, ASwapsPeriodIsTypedAsAPeriodOfTheDayOrAsAWeekSlot)
{
    const tdaten2& plan = *day().Plan;
    // The third period of the day's weekday.
    std::size_t third = 0;
    // Slots are numbered through the whole week, so the third period of this day has to be looked
    // up by weekday and period together.
    for (std::size_t s = 1; s <= plan.SlotZahl && !third; ++s)
        if (plan.SlotTag[s] == day().Wochentag && plan.SlotStunde[s] == 3)
            third = s;
    ASSERT_NE(third, 0u);
    const std::string periodName(plan.Stunden[3].Kuerzel);
    const std::string slotLabel = FormatSlotLabel(plan, third);
    std::size_t otherDay = 0;
    // A slot of some other weekday serves twice: its label must be refused while periods are
    // expected and accepted once week slots are.
    for (std::size_t s = 1; s <= plan.SlotZahl && !otherDay; ++s)
        if (plan.SlotTag[s] != day().Wochentag)
            otherDay = s;
    ASSERT_NE(otherDay, 0u);

    LessonSwap swap(ctx(), day(), 0);
    ASSERT_TRUE(swap.valid());
    EXPECT_EQ(swap.periodKind(), EntityKind::Periods) << "a dated school day takes the day's periods";
    ASSERT_TRUE(swap.setPeriod(periodName));
    EXPECT_EQ(swap.slot(), third);
    EXPECT_EQ(swap.periodNumber(), 3u);
    EXPECT_FALSE(swap.setPeriod(FormatSlotLabel(plan, otherDay))) << "another weekday's slot is no period";
    // A refused input leaves the slot chosen before in place.
    EXPECT_EQ(swap.slot(), third);
    ASSERT_TRUE(swap.setPeriodNumber(3));
    EXPECT_EQ(swap.slot(), third);

    // A weekday the timetable does not hold, and the permanent plan, take week slots.
    const std::uint16_t weekday = day().Wochentag;
    // The day is altered under the open swap, which shows that periodKind looks at the day at each
    // call and does not keep what it found when the swap was opened.
    day().Wochentag = 7;
    EXPECT_EQ(swap.periodKind(), EntityKind::Slots);
    ASSERT_TRUE(swap.setPeriod(FormatSlotLabel(plan, otherDay)));
    EXPECT_EQ(swap.slot(), otherDay);
    // With week slots the number is the slot's own number in the week; with periods, above, it was
    // the period within the day.
    EXPECT_EQ(swap.periodNumber(), otherDay);
    // The weekday is put back first, so that the date alone makes the difference in the next
    // check.
    day().Wochentag = weekday;
    const std::int32_t date = day().Datum;
    day().Datum = ctx().PlanZahlGrenze();
    EXPECT_EQ(swap.periodKind(), EntityKind::Slots);
    ASSERT_TRUE(swap.setPeriod(slotLabel));
    EXPECT_EQ(swap.periodText(), slotLabel);
    // The true date has to be back before close, so that the swap is closed on the day as it was
    // when opened.
    day().Datum = date;
    swap.close(false);
}

TEST_F(DayAnalysis, ALessonSwapIsFoundCarriedOutAndUndone)
{
    const auto before = entries();
    const tdaten2& plan = *day().Plan;
    ChainParameters p;
    p.maxLength = 3;
    // The first class and period of the day for which a swap is found.
    bool found = false;
    for (std::size_t k = 1; k <= plan.KlassenZahl && !found; ++k) {
        for (std::size_t s = 1; s <= plan.SlotZahl && !found; ++s) {
            if (plan.SlotTag[s] != day().Wochentag)
                continue;
            // Each new swap puts a working entry into the day. Every way out of this loop body
            // therefore closes it; a swap left open would leave its entry behind and spoil the
            // final comparison.
            LessonSwap swap(ctx(), day(), 0);
            swap.setClassIndex(k);
            swap.setSlot(s);
            // Anything but 0 means the class and slot do not make a usable input, so there is
            // nothing to search for.
            if (swap.validate() != 0) {
                swap.close(false);
                continue;
            }
            swap.search(p);
            if (swap.count() == 0) {
                swap.close(false);
                // The list can still be read after closing, and with no chain found it consists of
                // just the one line that says so.
                EXPECT_EQ(swap.chainLines(), std::vector<std::string>{kNoSwapChainLine});
                continue;
            }
            // Both loops test this flag, so the round that carries out a swap is also the last.
            found = true;
            EXPECT_EQ(swap.caption().rfind("Stundentausch in ", 0), 0u);
            ASSERT_TRUE(swap.execute(1));
            // Closing with true keeps what the swap has entered, where false takes the working
            // entry away.
            swap.close(true);
            bool marked = false;
            for (std::size_t i = 1; i <= day().EintragZahl; ++i)
                marked = marked || day().Eintraege[i].has(EntryFlag::Swap);
            EXPECT_TRUE(marked) << "the swap's entries are marked as a swap";
        }
    }
    ASSERT_TRUE(found) << "the example day offers a lesson swap";
    // Noted before the undo, since the undo may switch to another day.
    const std::int32_t date = day().Datum;
    ASSERT_TRUE(session->Undo());
    // Undo shows the day whose entry it took back last; the swap's own day is compared.
    if (day().Datum != date) {
        ASSERT_TRUE(session->GoToDay(DayStep::Given, date));
    }
    TidyDay(ctx(), day());
    // Compared by number first, so that a difference in count stops the test before the entries
    // are compared one by one.
    ASSERT_EQ(day().EintragZahl, before.size());
    EXPECT_TRUE(entries() == before);
}

TEST_F(DayAnalysis, TheDiagnosisListsTheOpenProblemsOfTheDay)
{
    // The constructor already analyses the day, so the rows can be read without calling analyze.
    DayDiagnosis diagnosis(ctx(), day(), fixed());
    ASSERT_GT(diagnosis.count(), 0u) << "Bau and Web are away and nobody substitutes yet";
    EXPECT_EQ(DayDiagnosis::headerTexts().size(), 6u);
    std::set<std::size_t> listed;
    for (std::size_t r = 1; r <= diagnosis.count(); ++r) {
        const TDiagnosezeile& row = diagnosis.row(r);
        // Rows carry the number of their entry, which is gathered here so the loop below can check
        // the opposite direction: from the day's entries to the rows.
        listed.insert(row.Eintrag);
        const auto cells = diagnosis.rowTexts(r);
        ASSERT_EQ(cells.size(), 6u);
        if (row.lacksSubstitute()) {
            // Column 4 names the problems and column 5 the proposed remedy.
            EXPECT_NE(cells[4].find("keine Vertretungslehrkraft"), std::string::npos) << r;
        }
        if (row.cancels()) {
            EXPECT_EQ(cells[5], "entf\xE4llt");
        }
        if (r > 1) {
            EXPECT_GE(diagnosis.row(r - 1).Ordnung, row.Ordnung) << "urgent rows first";
        }
    }
    // Every lesson of Bau's and Web's without substitute is listed.
    for (std::size_t i = 1; i <= day().EintragZahl; ++i) {
        const TVertretungseintrag& e = day().Eintraege[i];
        // Left out are absences, entries that already have a substitute, entries without a slot
        // and lessons that are cancelled. None of these counts as an open lesson.
        if (e.isAbsence() || e.Vertreter || !e.Slot || e.kind() == EntryKind::Entfaellt)
            continue;
        if (e.Lehrer == teacher("Bau") || e.Lehrer == teacher("Web")) {
            EXPECT_TRUE(listed.count(i)) << "entry " << i;
        }
    }
}

// Sorted by urgency, a lesson nobody can take comes at 100; one with candidates ranks by its best
// candidate, and rows at the same time that need the same substitutes only make it more urgent.
// Cancellations and lessons without substitute come before the other rows.
TEST_F(DayAnalysis, RowsWithoutSubstituteAreOrderedByTheirUrgency)
{
    DayDiagnosis diagnosis(ctx(), day(), fixed());
    diagnosis.sort(0);
    ASSERT_GT(diagnosis.count(), 1u);
    int ranked = 0;
    for (std::size_t r = 1; r <= diagnosis.count(); ++r) {
        SCOPED_TRACE(r);
        const TDiagnosezeile& row = diagnosis.row(r);
        if (r > 1) {
            EXPECT_GE(diagnosis.row(r - 1).Ordnung, row.Ordnung);
        }
        if (!row.lacksSubstitute() || row.cancels())
            continue;
        // Only the low byte of Ordnung is the urgency; the bits above it rank the kind of row. A
        // value of 0x164, for example, has the urgency 0x64, which is 100.
        const int urgency = row.Ordnung & 0xFF;
        if (row.Kandidaten.empty()) {
            EXPECT_EQ(urgency, 100);
            continue;
        }
        // The points are limited to what one byte holds before they are compared: 300 would count
        // as 255 and -5 as 0.
        const int best = std::clamp<int>(row.Kandidaten.front().Punkte, 0, 255);
        // Without competing rows the urgency is exactly the best candidate's points. With them
        // only a lower bound is checked, since competition may raise the urgency but not reduce
        // it.
        if (row.Konkurrenten == 0) {
            EXPECT_EQ(urgency, best);
        } else {
            EXPECT_GE(urgency, best);
        }
        // Counts only rows whose best candidate scores above 0. If all scored 0, the comparisons
        // above would hold without showing that points reach the order.
        ranked += best > 0 ? 1 : 0;
    }
    EXPECT_GT(ranked, 0) << "the example day has lessons without substitute whose candidates score";
}

TEST_F(DayAnalysis, RowsAtTheSameTimeNeverShareAProposal)
{
    DayDiagnosis diagnosis(ctx(), day(), fixed());
    for (std::size_t a = 1; a <= diagnosis.count(); ++a)
        for (std::size_t b = a + 1; b <= diagnosis.count(); ++b) {
            const TDiagnosezeile& x = diagnosis.row(a);
            const TDiagnosezeile& y = diagnosis.row(b);
            if (!DoEntriesOverlapInTime(day(), x.Eintrag, y.Eintrag))
                continue;
            // Only the first candidate counts, as it is the one proposed. A row that cancels its
            // lesson needs no teacher, so it cannot clash over one; the rooms below are compared
            // for cancelling rows too.
            if (!x.Kandidaten.empty() && !y.Kandidaten.empty() && !x.cancels() && !y.cancels()) {
                EXPECT_NE(x.Kandidaten.front().Lehrer, y.Kandidaten.front().Lehrer) << a << " " << b;
            }
            if (!x.Raeume.empty() && !y.Raeume.empty()) {
                EXPECT_NE(x.Raeume.front().room, y.Raeume.front().room) << a << " " << b;
            }
        }
}

TEST_F(DayAnalysis, SortingByPeriodClassAndTeacher)
{
    DayDiagnosis diagnosis(ctx(), day(), fixed());
    ASSERT_GT(diagnosis.count(), 1u);
    // Rows hold entry numbers, not entries, so the sort keys have to be fetched from the day.
    auto entryOf = [&](std::size_t r) -> const TVertretungseintrag& { return day().Eintraege[diagnosis.row(r).Eintrag]; };
    diagnosis.sort(1);
    // Equal keys are allowed, since several rows may share a slot or a teacher. Starting at row 2
    // gives each row a predecessor.
    for (std::size_t r = 2; r <= diagnosis.count(); ++r)
        EXPECT_LE(entryOf(r - 1).Slot, entryOf(r).Slot);
    diagnosis.sort(3);
    for (std::size_t r = 2; r <= diagnosis.count(); ++r)
        EXPECT_LE(entryOf(r - 1).Lehrer, entryOf(r).Lehrer);
    diagnosis.analyze();
    EXPECT_EQ(diagnosis.sortMode(), 3) << "analysing again keeps the order chosen";
}

TEST_F(DayAnalysis, ApplyingProposalsRemedesRowsAndUndoesOneByOne)
{
    const auto before = entries();
    DayDiagnosis diagnosis(ctx(), day(), fixed());
    const std::size_t rows = diagnosis.count();
    std::size_t withProposal = 0;
    for (std::size_t r = 1; r <= rows && !withProposal; ++r)
        if (!diagnosis.row(r).Kandidaten.empty())
            withProposal = r;
    ASSERT_NE(withProposal, 0u);
    diagnosis.selectOnly(withProposal);
    diagnosis.applySelected();
    // Checked as "fewer" rather than "one fewer", so the test does not rest on how many rows a
    // single remedy clears.
    EXPECT_LT(diagnosis.count(), rows) << "the remedied row disappears";
    EXPECT_FALSE(entries() == before);
    ASSERT_TRUE(session->Undo());
    EXPECT_TRUE(entries() == before);

    // The undo changed the day behind the diagnosis, whose rows still show the state after
    // applying. They must be built again before anything is selected.
    diagnosis.analyze();
    diagnosis.selectAll();
    diagnosis.applySelected();
    EXPECT_LT(diagnosis.count(), rows);
    // The proposals are undone step by step until Undo returns false, which means nothing is left
    // to take back. By then the day must equal the state before the first proposal.
    while (session->Undo()) {
    }
    EXPECT_TRUE(entries() == before);
}

TEST_F(DayAnalysis, AnOpenExamSupervisionIsProposedAFreeSupervisorAndFilled)
{
    // Two supervisors for the exam in the first room, Monday period 2, as the exam planner saves it.
    {
        // The planner lives in a block of its own, so it is gone before the diagnosis looks at
        // what it saved.
        ExamPlannerModel planner(ctx(), day().Plan, fixed());
        std::vector<std::string> messages, refusals;
        planner.SetFrom(day().Datum, messages);
        planner.SetTo(day().Datum, messages);
        planner.ChooseExamDays({day().Datum}, refusals, messages);
        planner.SelectDay(1);
        // The periods are a bit mask with the period's number as the bit: 1 << 2 is 4 and stands
        // for period 2 alone.
        planner.SetPeriods(1 << 2, 0, 0, messages);
        planner.SetPositionsPerRoom(2);
        TAuswahlMenge rooms;
        IncludeSetMember(1, rooms);
        planner.SetExamRooms(rooms, messages);
        std::string error;
        ASSERT_TRUE(planner.Save(error)) << error;
    }
    DayDiagnosis diagnosis(ctx(), day(), fixed());
    std::vector<std::size_t> examRows;
    // The saved exam also leaves an entry of the absence kind that reserves the room. It carries
    // the exam flag as well, so the flag alone would not single out the supervisions.
    for (std::size_t r = 1; r <= diagnosis.count(); ++r)
        if (const TVertretungseintrag& e = day().Eintraege[diagnosis.row(r).Eintrag];
            e.has(EntryFlag::Exam) && !e.isAbsence())
            examRows.push_back(r);
    ASSERT_EQ(examRows.size(), 2u) << "one row per open position";
    for (std::size_t r = 1; r <= diagnosis.count(); ++r) {
        const TVertretungseintrag& e = day().Eintraege[diagnosis.row(r).Eintrag];
        EXPECT_FALSE(e.has(EntryFlag::Exam) && e.isAbsence()) << "the exam room's reservation is no defect";
    }
    std::set<std::uint16_t> proposed;
    for (const std::size_t r : examRows) {
        const TDiagnosezeile& row = diagnosis.row(r);
        const auto cells = diagnosis.rowTexts(r);
        // The literal is split because f is a hexadecimal digit: written in one piece, the escape
        // would read on past \xFC and take in the f.
        EXPECT_EQ(cells[1], "Pr\xFC" "fungsaufs.");
        EXPECT_EQ(cells[3], GetEntityShortName(*day().Plan, EntityKind::Rooms, 1));
        EXPECT_NE(cells[4].find("keine Pr\xFC" "fungsaufsicht"), std::string::npos) << cells[4];
        ASSERT_FALSE(row.cancels());
        ASSERT_FALSE(row.Kandidaten.empty()) << "a supervisor is proposed";
        const std::uint16_t t = row.Kandidaten.front().Lehrer;
        EXPECT_NE(t, teacher("Bau")) << "away all day";
        EXPECT_NE(t, teacher("Web")) << "away all day";
        EXPECT_EQ(cells[5].rfind(GetEntityShortName(*day().Plan, EntityKind::Teachers, t), 0), 0u) << cells[5];
        proposed.insert(t);
        // Adds the row to the selection without clearing the others, so both positions are applied
        // together below.
        diagnosis.select(r, true);
    }
    EXPECT_EQ(proposed.size(), 2u) << "two positions at the same time, two supervisors";

    diagnosis.applySelected();
    std::set<std::uint16_t> supervising;
    for (std::size_t i = 1; i <= day().EintragZahl; ++i) {
        const TVertretungseintrag& e = day().Eintraege[i];
        if (e.has(EntryFlag::Exam) && !e.isAbsence())
            supervising.insert(e.Vertreter);
    }
    EXPECT_EQ(supervising, proposed) << "\"\xDC" "bernehmen\" fills both positions";
    for (std::size_t r = 1; r <= diagnosis.count(); ++r)
        EXPECT_FALSE(day().Eintraege[diagnosis.row(r).Eintrag].Flags & EntryFlag::Exam &&
                     !day().Eintraege[diagnosis.row(r).Eintrag].isAbsence())
            << "row " << r << " stays";
}

TEST_F(DayAnalysis, DroppingALessonBeforeTheClassesAfternoonLessonsIsReported)
{
    // An absent teacher's lesson from the fourth period on whose class has lessons after it;
    // the class may always lose lessons, so the diagnosis proposes "entfällt".
    const tdaten2& plan = *day().Plan;
    std::size_t entry = 0;
    for (std::size_t i = 1; i <= day().EintragZahl && !entry; ++i) {
        const TVertretungseintrag& e = day().Eintraege[i];
        // Only plain open lessons qualify: with slot, class and lesson unit, without substitute,
        // from the fourth period on, and neither supervision nor special hour.
        if (e.isAbsence() || e.Vertreter || !e.Slot || !e.Klasse || !e.Einheit || plan.SlotStunde[e.Slot] < 4 ||
            (e.Flags & (EntryFlag::Supervision | EntryFlag::SpecialHour)))
            continue;
        const tkla2* c = plan.schoolClass(e.Klasse);
        // The class must lie below the grade limit in the options; at or above it the entry is
        // passed over.
        if (!c || c->Jahrgangsstufe >= ctx().Optionen.Entfallgrenze)
            continue;
        if (!CheckEntryLessonClasses(ctx(), day(), i))
            entry = i;
    }
    ASSERT_NE(entry, 0u) << "the example day has a lesson before afternoon lessons";
    // Copied as a number, since the class is entered in the timetable's list of classes whose
    // lessons may always be dropped. That is what turns the diagnosis's proposal into a
    // cancellation.
    const std::size_t klasse = day().Eintraege[entry].Klasse;
    IncludeSetMember(klasse, ctx().timetable(day().PlanIndex)->Listen[ListSet::AutoEntfaelltKlassen]);
    // Formatted before anything is applied, while the entry is still as it was found.
    const std::string reference = FormatSlotReference(ctx(), day(), day().Eintraege[entry].Slot);

    // Both rounds work on the same entry. The undo at the end of each restores the day, so the
    // option is the only difference between them.
    for (const bool warn : {true, false}) {
        ctx().Optionen.MitNachmittagsWarnung = warn;
        DayDiagnosis diagnosis(ctx(), day(), fixed());
        std::size_t row = 0;
        for (std::size_t r = 1; r <= diagnosis.count() && !row; ++r)
            if (diagnosis.row(r).Eintrag == entry)
                row = r;
        ASSERT_NE(row, 0u);
        ASSERT_TRUE(diagnosis.row(row).cancels());
        diagnosis.selectOnly(row);
        const SubstitutionWarnings warnings = diagnosis.applySelected();
        if (warn) {
            EXPECT_EQ(warnings.FreeBeforeAfternoon.rfind(reference + " : ", 0), 0u) << warnings.FreeBeforeAfternoon;
            EXPECT_NE(FormatSubstitutionWarnings(warnings).find("Nachmittagsunterricht"), std::string::npos);
        } else {
            EXPECT_TRUE(warnings.FreeBeforeAfternoon.empty()) << "the warning is switched off";
        }
        ASSERT_TRUE(session->Undo());
    }
}

TEST_F(DayAnalysis, ProblemTexts)
{
    namespace P = EntryProblem;
    // Problem bits may be combined: each one with a text adds its words and a trailing blank, so
    // two bits give two phrases in a row. The exam flag changes the wording for the same bit, and
    // bits without a text of their own give an empty string.
    const struct {
        std::uint32_t bits;
        bool exam;
        const char* text;
    } cases[] = {
        {P::NoSubstitute, false, "keine Vertretungslehrkraft "},
        {P::NoSubstitute, true, "keine Pr\xFC" "fungsaufsicht "},
        {P::NoSubstitute | P::NoSubstituteRoom, false, "keine Vertretungslehrkraft kein Vertretungsraum "},
        {P::MayNotDrop | P::RoomTooSmall, false, "kann nicht entfallen Raum zu klein "},
        {P::WrongComment, false, "Raum\xE4nderungskommentar? "},
        {P::WrongComment, true, "falscher Kommentar "},
        {P::ForeignClass | P::InsteadMissing, false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DayDiagnosis::problemText(c.bits, c.exam), c.text) << c.bits;
}

TEST_F(DayAnalysis, ChangedLastRoomsGoIntoTheFreeTextOnce)
{
    ChangedLastRooms rooms(ctx(), day());
    EXPECT_EQ(ChangedLastRooms::headerTexts().size(), 5u);
    const auto lines = rooms.printLines();
    // Two lines are expected even if no room has changed: one containing " : " and the heading.
    // Only further lines would depend on the rooms.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[0].find(" : "), std::string::npos);
    EXPECT_EQ(lines[1], "Folgende R\xE4ume haben in der letzten Vormittagsstunde eine andere Belegung:");
    for (std::size_t r = 1; r <= rooms.count(); ++r)
        EXPECT_EQ(rooms.rowTexts(r).size(), 5u);
    rooms.sort(ChangedLastRooms::SortBy::Rooms);
    for (std::size_t r = 2; r <= rooms.count(); ++r)
        EXPECT_LE(rooms.record(r - 1).Raum, rooms.record(r).Raum);
    // Called twice on purpose: the second call must not add a second block, which the count of
    // headings below shows.
    rooms.writeToFreeText();
    rooms.writeToFreeText();
    ASSERT_TRUE(day().Freitext.has_value());
    std::size_t headings = 0;
    for (const std::string& line : *day().Freitext)
        headings += line.rfind("Folgende R\xE4ume", 0) == 0;
    EXPECT_EQ(headings, 1u);
    EXPECT_TRUE(day().Geaendert);
}

// The chain and swap windows keep their search settings in vertret0.ini as they close; the
// settings written at the end of the run leave them there for the next one.
TEST_F(DayAnalysis, ChainAndSwapSettingsOutlastTheRun)
{
    struct Case {
        const char* section;
        ChainParameters set;
    };
    ChainParameters chain;
    chain.daysBefore = 2;
    chain.daysAfter = 5;
    chain.maxLength = 4;
    chain.onlyEarlier = false;
    chain.withinWeek = false;
    chain.split1 = 150;
    chain.width = 700;
    // The swap settings start as a copy and then differ in days after and height, so a mix-up of
    // the two sections would show. onlyEarlier is set to the value that reading the swap section
    // gives back.
    ChainParameters swap = chain;
    swap.daysAfter = 1;
    swap.onlyEarlier = true; // the swap search has no such setting
    swap.height = 500;
    const Case cases[] = {{kChainSection, chain}, {kSwapSection, swap}};
    for (const Case& c : cases)
        WriteChainParameters(session->settingsFile(), c.section, c.set);
    // The session is shut down and destroyed before the file is opened, so what is read next can
    // only come from the disk.
    session->Shutdown();
    session.reset();

    // Read before the new session exists, so that this copy shows what the old one left behind,
    // untouched by the new start.
    const tnewinifile file(folder / "vertret0.ini");
    session = std::make_unique<Dremola2Session>(
        subst_ui_tests::EnvironmentFor(folder.path(), subst_ui_tests::Date(2026, 12, 14), &clock));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        // Each section is checked twice: in the file as the old session left it, and in the
        // settings the new session has loaded.
        for (const tnewinifile* ini : {&file, static_cast<const tnewinifile*>(&session->settingsFile())}) {
            const ChainParameters read = ReadChainParameters(*ini, c.section);
            EXPECT_EQ(read.daysBefore, c.set.daysBefore);
            EXPECT_EQ(read.daysAfter, c.set.daysAfter);
            EXPECT_EQ(read.maxLength, c.set.maxLength);
            EXPECT_EQ(read.onlyEarlier, c.set.onlyEarlier);
            EXPECT_EQ(read.withinWeek, c.set.withinWeek);
            EXPECT_EQ(read.split1, c.set.split1);
            EXPECT_EQ(read.width, c.set.width);
            EXPECT_EQ(read.height, c.set.height);
        }
        // The same value read directly by its key: 5 for the chains and 1 for the swaps.
        EXPECT_EQ(session->settings().value(c.section, "Nachtage"), c.set.daysAfter);
    }
}

// A break duty's row names its break and its place, as the substitution grid does.
TEST_F(DayAnalysis, ASupervisionRowNamesItsBreakAndPlace)
{
    const tdaten2& plan = *day().Plan;
    // The teacher of a Monday break duty is away too.
    std::size_t duty = 0;
    // Looks for a duty that has a teacher, falls on the day's weekday and does not belong to Bau
    // or Web, who are away already.
    for (std::size_t k = 1; k <= plan.AufsichtenZahl && !duty; ++k)
        if (plan.Aufsichten[k].Lehrer && plan.SlotTag[plan.Aufsichten[k].Slot] == day().Wochentag &&
            plan.Aufsichten[k].Lehrer != teacher("Bau") && plan.Aufsichten[k].Lehrer != teacher("Web"))
            duty = k;
    ASSERT_NE(duty, 0u);
    CommitAbsenceCell(ctx(), day(), AbsenceRows(ctx(), day()).back(), 'E',
                      GetEntityShortName(plan, EntityKind::Teachers, plan.Aufsichten[duty].Lehrer));
    // Must come before the diagnosis is built, because the diagnosis works on the day's entries
    // and the absence has to be carried over into them first.
    TakeOverAbsences(ctx(), day());
    DayDiagnosis diagnosis(ctx(), day(), fixed());
    std::size_t seen = 0;
    for (std::size_t r = 1; r <= diagnosis.count(); ++r) {
        const TVertretungseintrag& e = day().Eintraege[diagnosis.row(r).Eintrag];
        // Exam supervisions may carry the supervision flag too, but they are described by room
        // rather than by break.
        if (!e.has(EntryFlag::Supervision) || e.has(EntryFlag::Exam))
            continue;
        ++seen;
        const auto cells = diagnosis.rowTexts(r);
        const std::string period(plan.Stunden[plan.SlotStunde[e.Slot]].Kuerzel);
        // In a supervision entry Klasse does not hold a class but the number of the duty in
        // Aufsichten. Position and place are both looked up through it.
        EXPECT_EQ(cells[0], GetSupervisionPositionText(plan.Aufsichten[e.Klasse].Lage) + " " + period);
        EXPECT_EQ(cells[1], "Aufsicht");
        EXPECT_EQ(cells[3], GetSupervisionPlaceName(plan, e.Klasse));
        EXPECT_FALSE(cells[3].empty());
        EXPECT_EQ(SubstitutionCellText(ctx(), day(), diagnosis.row(r).Eintrag, 's'), cells[0]);
        EXPECT_EQ(SubstitutionCellText(ctx(), day(), diagnosis.row(r).Eintrag, 'T'), cells[3]);
    }
    EXPECT_GT(seen, 0u) << "the break duty of the teacher away";
}

// With every teacher away on Monday nobody can be proposed: a lesson that may not simply be
// dropped says that no teacher is free, instead of an empty proposal.
TEST_F(DayAnalysis, ARowWithoutAnyoneToProposeSaysSo)
{
    const tdaten2& plan = *day().Plan;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (!subst_ui_tests::HasAbsence(day(), t))
            CommitAbsenceCell(ctx(), day(), AbsenceRows(ctx(), day()).back(), 'E',
                              GetEntityShortName(plan, EntityKind::Teachers, t));
    TakeOverAbsences(ctx(), day());
    DayDiagnosis diagnosis(ctx(), day(), fixed());
    std::size_t nobody = 0;
    for (std::size_t r = 1; r <= diagnosis.count(); ++r) {
        const TDiagnosezeile& row = diagnosis.row(r);
        // Rows that cancel their lesson do have a remedy without any teacher, so the text is not
        // expected there.
        if (!row.lacksSubstitute() || row.cancels())
            continue;
        EXPECT_TRUE(row.Kandidaten.empty()) << r;
        EXPECT_EQ(diagnosis.rowTexts(r)[5].rfind("keine Lehrkraft frei", 0), 0u) << diagnosis.rowTexts(r)[5];
        ++nobody;
    }
    // Without this the test would also pass if the loop had skipped every row.
    EXPECT_GT(nobody, 0u);
}
