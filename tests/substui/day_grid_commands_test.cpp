#include "substui/day_grid_commands.h"
#include "substdata/substitute_assignment.h"

#include "session_fixture.h"

#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "substdata/day_records.h"
#include "substdata/day_lessons.h"
#include "substdata/relocation_chains.h"
#include "substdata/slot_status.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <tuple>

using namespace korva;
using namespace subst_ui_tests;

namespace {

// Plays the planner in the selection window and the conflict dialogs: each call takes the next
// answer; a call without one fails the test.
struct ScriptedAsk final : SubstituteAsk {
    int chooseConflictSolution(const TeacherConflict& c) override
    {
        teacherConflicts.push_back(c);
        return teacherAnswer;
    }
    int chooseRoomConflictSolution(const RoomConflict& c) override
    {
        roomConflicts.push_back(c);
        return roomAnswer;
    }
    bool canChoose() const override { return true; }
    bool chooseOne(TKLRArt kind, std::uint16_t& number) override
    {
        kinds.push_back(kind);
        if (ones.empty()) {
            ADD_FAILURE() << "unexpected single choice of kind " << int(kind);
            return false;
        }
        const int next = ones.front();
        ones.pop_front();
        if (next < 0)
            return false;
        number = static_cast<std::uint16_t>(next);
        return true;
    }
    bool chooseSet(TKLRArt kind, TAuswahlMenge& set) override
    {
        kinds.push_back(kind);
        offered.push_back(set);
        if (sets.empty()) {
            ADD_FAILURE() << "unexpected set choice of kind " << int(kind);
            return false;
        }
        std::vector<std::size_t> members = sets.front();
        sets.pop_front();
        ClearSet(set);
        for (std::size_t m : members)
            AssignSetMember(m, set, true);
        return true;
    }
    std::deque<int> ones;                          // -1 cancels
    std::deque<std::vector<std::size_t>> sets;
    std::vector<TKLRArt> kinds;
    std::vector<TAuswahlMenge> offered;
    int teacherAnswer = 0;
    int roomAnswer = 0;
    std::vector<TeacherConflict> teacherConflicts;
    std::vector<RoomConflict> roomConflicts;
};

class GridCommands : public ::testing::Test {
protected:
    GridCommands() { CopyExampleData(folder.path()); }
    std::unique_ptr<Dremola2Session> start(std::int32_t today)
    {
        auto s = std::make_unique<Dremola2Session>(EnvironmentFor(folder.path(), today, &clock));
        s->Start();
        return s;
    }
    static std::size_t blankAbsence(Dremola2Session& s) { return AbsenceRows(s.context(), *s.openDay()).back(); }
    static std::uint16_t number(const TTagesplan& day, TKLRArt kind, const char* name)
    {
        return FindEntityByShortName(*day.Plan, kind, name);
    }
    // A lesson of the open day in the period: its class, teacher, slot and the teacher's room.
    struct Lesson {
        std::uint16_t klasse = 0, teacher = 0, slot = 0, room = 0;
    };
    static std::vector<Lesson> lessonsInPeriod(const SubstContext& ctx, const TTagesplan& day, std::size_t period)
    {
        const tdaten2& plan = *day.Plan;
        const std::uint16_t slot = plan.SlotNummer[day.Wochentag][period];
        std::vector<Lesson> out;
        for (std::uint16_t k = 1; k <= plan.KlassenZahl; ++k) {
            const int unit = FindClassLessonInSlot(ctx, day, k, slot);
            const TEinheit* u = unit > 0 ? plan.unit(static_cast<std::size_t>(unit)) : nullptr;
            if (!u || !u->Lehrer)
                continue;
            const int room = GetTeacherRoom(plan, u->Lehrer, slot, 1);
            out.push_back({k, u->Lehrer, slot, static_cast<std::uint16_t>(room > 0 ? room : 0)});
        }
        return out;
    }
    // A typed substitution of the lesson in the blank last row.
    static std::size_t typeLesson(Dremola2Session& s, const Lesson& l, std::size_t period, SubstituteAsk& ask)
    {
        SubstContext& ctx = s.context();
        TTagesplan& day = *s.openDay();
        const std::size_t e = SubstitutionRows(ctx, day).back();
        CommitSubstitutionCell(ctx, day, e, 's', std::to_string(period), ask);
        CommitSubstitutionCell(ctx, day, e, 'K', GetEntityShortName(*day.Plan, EntityKind::Classes, l.klasse), ask);
        return e;
    }

    // The entries of the day without the blank one kept for typing, by slot and teacher: undo
    // puts a deleted entry back at the end.
    static std::vector<TVertretungseintrag> usedEntries(const TTagesplan& day)
    {
        std::vector<TVertretungseintrag> used;
        for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
            const TVertretungseintrag& e = day.Eintraege[i];
            if (e.Lehrer || e.Klasse || e.Raum || e.Slot)
                used.push_back(e);
        }
        std::stable_sort(used.begin(), used.end(), [](const TVertretungseintrag& a, const TVertretungseintrag& b) {
            return std::tie(a.Slot, a.Lehrer) < std::tie(b.Slot, b.Lehrer);
        });
        return used;
    }

    testing_support::TempDir folder;
    LockTime clock{46000, 30000};
};

} // namespace

TEST_F(GridCommands, ANameThatNamesNothingOpensTheChoiceAndCancellingKeepsTheEntry)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    SubstContext& ctx = s->context();
    TTagesplan& day = *s->openDay();
    const std::size_t e = blankAbsence(*s);
    const std::uint16_t bau = number(day, EntityKind::Teachers, "Bau");
    const std::uint16_t web = number(day, EntityKind::Teachers, "Web");
    ScriptedAsk ask;
    ask.ones = {bau, -1};
    CommitAbsenceCell(ctx, day, e, 'E', "Bauu", &ask);
    EXPECT_EQ(day.Eintraege[e].Lehrer, bau);
    CommitAbsenceCell(ctx, day, e, 'E', "Niemand", &ask); // cancelled
    EXPECT_EQ(day.Eintraege[e].Lehrer, bau);
    ASSERT_EQ(ask.kinds.size(), 2u);
    EXPECT_EQ(ask.kinds[0], EntityKind::Teachers);

    // A period list that does not parse opens the period choice with the entry's periods.
    ask.sets = {{2, 3}};
    const std::uint32_t before = day.Eintraege[e].Stundenmaske;
    CommitAbsenceCell(ctx, day, e, 'S', "x-y", &ask);
    EXPECT_EQ(day.Eintraege[e].Stundenmaske, (1u << 2) | (1u << 3));
    ASSERT_EQ(ask.offered.size(), 1u);
    EXPECT_EQ(IsSetMember(1, ask.offered[0]), (before >> 1 & 1u) != 0);
    EXPECT_EQ(ask.kinds.back(), EntityKind::Periods);

    // In the substitution grid a typed unknown absent teacher opens the teacher choice too.
    TakeOverAbsences(ctx, day);
    const std::size_t row = SubstitutionRows(ctx, day).back();
    ask.ones = {web};
    CommitSubstitutionCell(ctx, day, row, 'L', "Wbe", ask);
    EXPECT_EQ(day.Eintraege[row].Lehrer, web);
    s->Shutdown();
}

TEST_F(GridCommands, AChoiceOfSeveralClassesGivesEachFurtherClassItsOwnAbsenceAfterTheEntry)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    SubstContext& ctx = s->context();
    TTagesplan& day = *s->openDay();
    std::size_t e = blankAbsence(*s);
    CommitAbsenceCell(ctx, day, e, 'A', GetEntityShortName(*day.Plan, EntityKind::Classes, 1));
    CommitAbsenceCell(ctx, day, e, 'S', "2-3");
    const std::uint32_t mask = day.Eintraege[e].Stundenmaske;
    // Class 3 already has the same absence: it is not entered twice.
    std::size_t other = blankAbsence(*s);
    CommitAbsenceCell(ctx, day, other, 'A', GetEntityShortName(*day.Plan, EntityKind::Classes, 3));
    CommitAbsenceCell(ctx, day, other, 'S', "2-3");
    const std::size_t before = day.EintragZahl;

    ScriptedAsk ask;
    ask.sets = {{1, 2, 3, 4}};
    const DoubleClickResult r = DoubleClickAbsenceCell(ctx, day, e, 'A', true, ask);
    EXPECT_TRUE(r.changed);
    ASSERT_EQ(ask.offered.size(), 1u);
    EXPECT_TRUE(IsSetMember(1, ask.offered[0])); // the entry's class preselected
    EXPECT_EQ(day.EintragZahl, before + 2);
    const std::uint16_t expected[] = {1, 2, 4};
    for (std::size_t k = 0; k < 3; ++k) {
        const TVertretungseintrag& x = day.Eintraege[e + k];
        EXPECT_TRUE(x.isAbsence());
        EXPECT_EQ(x.Klasse, expected[k]) << k;
        EXPECT_EQ(x.Stundenmaske, mask) << k;
        EXPECT_TRUE(x.has(EntryFlag::Nachtrag)) << k;
    }
    // One undo step takes the whole choice back.
    ASSERT_TRUE(s->Undo());
    EXPECT_EQ(day.EintragZahl, before);

    // Choosing a set without the entry's class takes it out; a single choice replaces it.
    ask.sets = {{}};
    DoubleClickAbsenceCell(ctx, day, e, 'A', true, ask);
    EXPECT_EQ(day.Eintraege[e].Klasse, 0);
    ask.ones = {2};
    EXPECT_TRUE(DoubleClickAbsenceCell(ctx, day, e, 'A', false, ask).changed);
    EXPECT_EQ(day.Eintraege[e].Klasse, 2);
    s->Shutdown();
}

TEST_F(GridCommands, DoubleClicksOfTheAbsenceGridOpenTheRightPopupOrToggleTheMark)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    SubstContext& ctx = s->context();
    TTagesplan& day = *s->openDay();
    const std::size_t e = blankAbsence(*s);
    CommitAbsenceCell(ctx, day, e, 'E', "Bau");
    ScriptedAsk ask;
    struct Case {
        char code;
        CellPopup popup;
    };
    const Case cases[] = {
        {'G', CellPopup::DropDown}, {'g', CellPopup::DropDown}, {'F', CellPopup::DropDown},
        {'M', CellPopup::None}, // no class: no modes
        {'T', CellPopup::Comments}, {'Z', CellPopup::Comments},
        {'v', CellPopup::None}, // dates belong to the permanent plan
    };
    for (const Case& c : cases)
        EXPECT_EQ(DoubleClickAbsenceCell(ctx, day, e, c.code, true, ask).popup, c.popup) << c.code;
    const bool printed = !day.Eintraege[e].has(EntryFlag::NotPrinted);
    EXPECT_TRUE(DoubleClickAbsenceCell(ctx, day, e, 'd', true, ask).changed);
    EXPECT_EQ(day.Eintraege[e].has(EntryFlag::NotPrinted), printed);
    s->Shutdown();
}

TEST_F(GridCommands, TheDropDownOffersModesForClassesReasonsForTeachersAndStoresThePick)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    SubstContext& ctx = s->context();
    TTagesplan& day = *s->openDay();
    const std::size_t e = blankAbsence(*s);
    CommitAbsenceCell(ctx, day, e, 'A', GetEntityShortName(*day.Plan, EntityKind::Classes, 1));
    AbsenceDropDown modes = AbsenceDropDownFor(ctx, day, e, 'G');
    EXPECT_EQ(modes.tag, 1);
    ASSERT_EQ(modes.texts.size(), 4u);
    EXPECT_EQ(modes.selected, 1); // a new class absence counts the lessons it frees
    ApplyAbsenceDropDown(ctx, day, e, 1, 2);
    EXPECT_EQ(AbsenceCellText(ctx, day, e, 'M'), "D");

    const std::size_t t = blankAbsence(*s);
    CommitAbsenceCell(ctx, day, t, 'E', "Bau");
    const AbsenceDropDown reasons = AbsenceDropDownFor(ctx, day, t, 'G');
    EXPECT_EQ(reasons.tag, 2);
    ASSERT_GT(reasons.texts.size(), 1u);
    EXPECT_EQ(reasons.selected, 0);
    ApplyAbsenceDropDown(ctx, day, t, 2, 1);
    EXPECT_EQ(day.Eintraege[t].Fehlgrund, 1);
    ApplyAbsenceDropDown(ctx, day, t, 2, -1); // nothing picked: no reason
    EXPECT_EQ(day.Eintraege[t].Fehlgrund, 0);

    const AbsenceDropDown fine = AbsenceDropDownFor(ctx, day, t, 'F');
    EXPECT_EQ(fine.tag, 4);
    if (fine.texts.size() > 1) {
        ApplyAbsenceDropDown(ctx, day, t, 4, 1);
        EXPECT_EQ(AbsenceCellText(ctx, day, t, 'F'),
                  std::string(ctx.Listen.Feingruende.Eintraege[1].Code.view()).substr(0, 5));
    }
    // A whole-school absence is offered the modes even in the reason column.
    const std::size_t w = blankAbsence(*s);
    ASSERT_TRUE(MakeWholeSchoolAbsence(ctx, day, w));
    EXPECT_EQ(AbsenceDropDownFor(ctx, day, w, 'G').tag, 1);
    EXPECT_TRUE(AbsenceDropDownFor(ctx, day, w, 'g').texts.empty());
    s->Shutdown();
}

TEST_F(GridCommands, TheCalendarSetsOneDateAndKeepsTheRangeWhole)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    ASSERT_TRUE(s->ShowPermanentPlan());
    SubstContext& ctx = s->context();
    TTagesplan& day = *s->openDay();
    const std::size_t e = blankAbsence(*s);
    CommitAbsenceCell(ctx, day, e, 'E', "Bau");
    day.Eintraege[e].VonDatum = subst_ui_tests::Date(2027, 1, 11);
    day.Eintraege[e].BisDatum = subst_ui_tests::Date(2027, 1, 15);
    struct Case {
        int kind;
        std::int32_t date;
        std::int32_t from, to;
    };
    const Case cases[] = {
        {1, subst_ui_tests::Date(2027, 1, 12), subst_ui_tests::Date(2027, 1, 12), subst_ui_tests::Date(2027, 1, 15)},
        {1, subst_ui_tests::Date(2027, 1, 20), subst_ui_tests::Date(2027, 1, 20), subst_ui_tests::Date(2027, 1, 20)}, // after the last day: both
        {2, subst_ui_tests::Date(2027, 1, 25), subst_ui_tests::Date(2027, 1, 20), subst_ui_tests::Date(2027, 1, 25)},
        {2, subst_ui_tests::Date(2027, 1, 18), subst_ui_tests::Date(2027, 1, 18), subst_ui_tests::Date(2027, 1, 18)}, // before the first day: both
    };
    const int row = static_cast<int>(e); // absence rows are the first entries
    for (const Case& c : cases) {
        EXPECT_TRUE(ApplyCalendarDate(ctx, day, CalendarTag(row, c.kind), c.date)) << c.kind;
        EXPECT_EQ(day.Eintraege[e].VonDatum, c.from) << c.kind << " " << c.date;
        EXPECT_EQ(day.Eintraege[e].BisDatum, c.to) << c.kind << " " << c.date;
    }
    EXPECT_FALSE(ApplyCalendarDate(ctx, day, CalendarTag(row, 1), subst_ui_tests::Date(2027, 1, 18))); // unchanged
    EXPECT_FALSE(ApplyCalendarDate(ctx, day, CalendarTag(0, 1), subst_ui_tests::Date(2027, 1, 19)));  // no row
    EXPECT_FALSE(ApplyCalendarDate(ctx, day, CalendarTag(row, 3), subst_ui_tests::Date(2027, 1, 19))); // no such kind
    ScriptedAsk ask;
    EXPECT_EQ(DoubleClickAbsenceCell(ctx, day, e, 'v', true, ask).popup, CellPopup::Calendar);
    s->Shutdown();
}

TEST_F(GridCommands, BreakMarksAndMovedColumns)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    TTagesplan& day = *s->openDay();
    const std::size_t e = blankAbsence(*s);
    EXPECT_TRUE(IncludesBreak(day, e, true));
    ToggleBreakMark(day, e, true);
    EXPECT_FALSE(IncludesBreak(day, e, true));
    EXPECT_TRUE(IncludesBreak(day, e, false));
    EXPECT_FALSE(day.Eintraege[e].has(EntryFlag::Nachtrag)); // an empty row is no addendum
    ToggleBreakMark(day, e, true);
    EXPECT_TRUE(IncludesBreak(day, e, true));

    struct Move {
        int from, to;
        const char* codes;
        std::vector<std::int16_t> widths;
    };
    const Move moves[] = {
        {0, 2, "BCAD", {20, 30, 10, 40}},
        {3, 0, "DABC", {40, 10, 20, 30}},
        {1, 1, "ABCD", {10, 20, 30, 40}},
        {1, 9, "ABCD", {10, 20, 30, 40}}, // beyond the layout: nothing
    };
    for (const Move& m : moves) {
        std::string codes = "ABCD";
        std::vector<std::int16_t> widths = {10, 20, 30, 40};
        MoveLayoutColumn(codes, widths, m.from, m.to);
        EXPECT_EQ(codes, m.codes) << m.from << "->" << m.to;
        EXPECT_EQ(widths, m.widths) << m.from << "->" << m.to;
    }
    s->Shutdown();
}

TEST_F(GridCommands, ARoomHeldByALessonGoesThroughTheConflictAndMovesTheLessonOut)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    SubstContext& ctx = s->context();
    TTagesplan& day = *s->openDay();
    TakeOverAbsences(ctx, day);
    const std::vector<Lesson> lessons = lessonsInPeriod(ctx, day, 2);
    // Two lessons in different rooms: the first one is typed, the room of the second is wanted.
    const Lesson* a = nullptr;
    const Lesson* b = nullptr;
    for (const Lesson& l : lessons)
        for (const Lesson& m : lessons)
            if (!a && l.room && m.room && l.room != m.room && l.teacher != m.teacher) {
                a = &l;
                b = &m;
            }
    ASSERT_TRUE(a && b);
    ScriptedAsk ask;
    const std::size_t e = typeLesson(*s, *a, 2, ask);
    ASSERT_EQ(day.Eintraege[e].Klasse, a->klasse);
    ASSERT_NE(GetRoomStatusForEntry(ctx, day, b->room, e), RoomStatus::Free);
    const std::string room = GetEntityShortName(*day.Plan, EntityKind::Rooms, b->room);

    // Declined: the entry keeps its room.
    const std::uint16_t own = day.Eintraege[e].Vertretungsraum;
    ask.roomAnswer = 0;
    CommitSubstitutionCell(ctx, day, e, 'r', room, ask);
    ASSERT_EQ(ask.roomConflicts.size(), 1u);
    const RoomConflict& c = ask.roomConflicts[0];
    EXPECT_EQ(c.caption, room);
    EXPECT_NE(c.text.find("In " + room + " unterrichtet "), std::string::npos) << c.text;
    EXPECT_NE(c.text.find("W\xE4hlen Sie eine der folgenden L\xF6sungen:"), std::string::npos);
    ASSERT_EQ(c.items.size(), 2u);
    EXPECT_EQ(c.items[0], "wird nicht verwendet");
    EXPECT_NE(c.items[1].find("erh\xE4lt anderen Raum"), std::string::npos) << c.items[1];
    EXPECT_EQ(day.Eintraege[e].Vertretungsraum, own);

    // Taken: the room is the entry's, the lesson held there gets a room change of its own.
    ask.roomAnswer = 1;
    const std::size_t before = day.EintragZahl;
    CommitSubstitutionCell(ctx, day, e, 'r', room, ask);
    EXPECT_EQ(day.Eintraege[e].Vertretungsraum, b->room);
    std::size_t change = 0;
    for (std::size_t i = before; i <= day.EintragZahl; ++i)
        if (day.Eintraege[i].Raum == b->room && day.Eintraege[i].kind() == EntryKind::Raumaenderung)
            change = i;
    ASSERT_NE(change, 0u);
    EXPECT_EQ(day.Eintraege[change].Lehrer, b->teacher);
    EXPECT_EQ(day.Eintraege[change].Vertreter, b->teacher);
    EXPECT_EQ(std::string(day.Eintraege[change].Kommentar.view()), "Raum\xE4nderung");
    // Leaving the absence page keeps both: the room and the lesson's room change.
    const TVertretungseintrag moved = day.Eintraege[change];
    TakeOverAbsences(ctx, day);
    EXPECT_NE(FindMatchingEntry(day, moved), 0u);
    bool kept = false;
    for (std::size_t i = 1; i <= day.EintragZahl; ++i)
        kept = kept || (day.Eintraege[i].Vertretungsraum == b->room && day.Eintraege[i].Klasse == a->klasse);
    EXPECT_TRUE(kept);
    s->Shutdown();
}

TEST_F(GridCommands, TheCheckAfterTheAbsencesTakesOutASubstituteWhoIsBusyAgain)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    SubstContext& ctx = s->context();
    TTagesplan& day = *s->openDay();
    TakeOverAbsences(ctx, day);
    const std::vector<Lesson> lessons = lessonsInPeriod(ctx, day, 3);
    ASSERT_GE(lessons.size(), 3u);
    ScriptedAsk ask;
    const std::size_t first = typeLesson(*s, lessons[0], 3, ask);
    const std::size_t second = typeLesson(*s, lessons[1], 3, ask);
    ASSERT_NE(first, second);
    // The third lesson's teacher was put into both (as an older day file may hold it); he
    // teaches himself in that period, so both are conflicts.
    const std::uint16_t busy = lessons[2].teacher;
    day.Eintraege[first].Vertreter = busy;
    day.Eintraege[second].Vertreter = busy;
    ask.teacherAnswer = 0; // "wird nicht herangezogen."
    CheckSubstituteConflicts(ctx, day, ask);
    ASSERT_EQ(ask.teacherConflicts.size(), 2u);
    EXPECT_EQ(ask.teacherConflicts[0].teacher, busy);
    EXPECT_EQ(ask.teacherConflicts[0].items[0], "wird nicht herangezogen.");
    for (std::size_t i = 1; i <= day.EintragZahl; ++i)
        EXPECT_NE(day.Eintraege[i].Vertreter, busy) << i;

    // A free substitute stays untouched and asks nothing.
    ScriptedAsk quiet;
    CheckSubstituteConflicts(ctx, day, quiet);
    EXPECT_TRUE(quiet.teacherConflicts.empty());
    EXPECT_TRUE(quiet.roomConflicts.empty());
    s->Shutdown();
}

// "anstelle Klasse" with no lesson of the substitute given up that day any more: the check names
// the period by its name, and the lesson becomes his extra work.
TEST_F(GridCommands, AnInsteadOfClassWhoseFreedLessonIsGoneBecomesExtraWorkNamingThePeriod)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    SubstContext& ctx = s->context();
    ctx.Optionen.MitWarnungen = false;
    TTagesplan& day = *s->openDay();
    TakeOverAbsences(ctx, day);
    const std::vector<Lesson> lessons = lessonsInPeriod(ctx, day, 3);
    ASSERT_FALSE(lessons.empty());
    ScriptedAsk ask;
    const std::size_t e = typeLesson(*s, lessons[0], 3, ask);
    std::uint16_t free = 0;
    for (std::uint16_t t = 1; t <= day.Plan->LehrerZahl && !free; ++t) {
        std::size_t other = 0;
        if (t != day.Eintraege[e].Lehrer && TeacherStateForEntry(ctx, day, e, t, other) == 0)
            free = t;
    }
    ASSERT_NE(free, 0);
    CommitSubstitutionCell(ctx, day, e, 'l', GetEntityShortName(*day.Plan, EntityKind::Teachers, free), ask);
    ASSERT_EQ(day.Eintraege[e].Vertreter, free);
    // As an older day file may hold it: his lesson of the second period was given up for it.
    day.Eintraege[e].Flags = (day.Eintraege[e].Flags & ~EntryFlag::KindMask) | 5u;
    day.Eintraege[e].Kommentar = "anstelle Klasse 5a (2. Std.)";
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "3. Std.: Lehrkraft " + GetEntityShortName(*day.Plan, EntityKind::Teachers, free) +
                                             " sollte anstelle Klasse 5a (2. Std.) vertreten.\r\n"
                                             "Wird in Mehrarbeitsstunde umgewandelt.");
    CheckSubstituteConflicts(ctx, day, ask);
    EXPECT_EQ(dialogs.pending(), 0u) << dialogs.transcript();
    EXPECT_EQ(day.Eintraege[e].kind(), EntryKind::None);
    EXPECT_EQ(day.Eintraege[e].Kommentar.str(), "");
    EXPECT_TRUE(day.Eintraege[e].has(EntryFlag::ExtraWork));
    s->Shutdown();
}

TEST_F(GridCommands, TheWarningSummaryOfADayWithoutSubstitutesSaysAllIsWell)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    const std::string text = SubstituteWarningsSummary(s->context(), *s->openDay());
    EXPECT_EQ(text, "Alle Lehrkr\xE4" "fte haben vor der Vertretung bereits Unterricht.\r\n\r\n"
                    "Alle Vertretungslehrkr\xE4" "fte sind am Vortag anwesend.\r\n\r\n"
                    "Keine Vertretung in der Sprechstunde.");
    s->Shutdown();
}

TEST_F(GridCommands, ARoomChangeThatKeepsTheTeacherIsNoSubstitutionForTheWarnings)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    SubstContext& ctx = s->context();
    TTagesplan& day = *s->openDay();
    TakeOverAbsences(ctx, day);
    // A lesson of the fourth period whose present teacher has none before it moves to another room.
    const Lesson* moved = nullptr;
    const std::vector<Lesson> lessons = lessonsInPeriod(ctx, day, 4);
    for (const Lesson& l : lessons)
        if (!moved && l.room && HasNoLessonBeforeSlot(ctx, day, l.teacher, l.slot, day.Datum, day.Datum))
            moved = &l;
    ASSERT_NE(moved, nullptr) << "the example Thursday has a teacher who starts in the fourth period";
    ScriptedAsk ask;
    const std::size_t e = typeLesson(*s, *moved, 4, ask);
    std::uint16_t room = 0;
    for (std::uint16_t r = 1; r <= day.Plan->RaeumeZahl && !room; ++r)
        if (r != moved->room && GetRoomStatusForEntry(ctx, day, r, e) == RoomStatus::Free)
            room = r;
    ASSERT_NE(room, 0);
    CommitSubstitutionCell(ctx, day, e, 'r', GetEntityShortName(*day.Plan, EntityKind::Rooms, room), ask);
    ASSERT_EQ(day.Eintraege[e].Vertretungsraum, room);
    // However the entry names him, he still holds his own lesson.
    for (const std::uint16_t holder : {std::uint16_t{0}, moved->teacher}) {
        SCOPED_TRACE(holder ? "named as holder" : "no holder");
        day.Eintraege[e].Vertreter = holder;
        const std::string text = SubstituteWarningsSummary(ctx, day);
        EXPECT_TRUE(text.starts_with("Alle Lehrkr\xE4" "fte haben vor der Vertretung bereits Unterricht.")) << text;
        EXPECT_NE(text.find("Alle Vertretungslehrkr\xE4" "fte sind am Vortag anwesend."), std::string::npos) << text;
    }
    s->Shutdown();
}

TEST_F(GridCommands, ATypedSubstituteWithoutALessonBeforeIsPointedOutUnlessSwitchedOff)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    SubstContext& ctx = s->context();
    TTagesplan& day = *s->openDay();
    TakeOverAbsences(ctx, day);
    const std::vector<Lesson> lessons = lessonsInPeriod(ctx, day, 1);
    ASSERT_GE(lessons.size(), 2u);
    ScriptedAsk ask;
    const std::size_t e = typeLesson(*s, lessons[0], 1, ask);
    // Nobody has a lesson before the first period: a free teacher there is always pointed out.
    std::uint16_t free = 0;
    for (std::uint16_t t = 1; t <= day.Plan->LehrerZahl && !free; ++t) {
        std::size_t other = 0;
        if (t != day.Eintraege[e].Lehrer && TeacherStateForEntry(ctx, day, e, t, other) == 0)
            free = t;
    }
    ASSERT_NE(free, 0);
    const std::string name = GetEntityShortName(*day.Plan, EntityKind::Teachers, free);
    {
        testing_support::ScriptedDialogs dialogs;
        dialogs.answer(platform::Button::Ok, "hat vor der Vertretung keinen Unterricht.\r\nGegebenenfalls benachrichtigen !!");
        CommitSubstitutionCell(ctx, day, e, 'l', name, ask);
        EXPECT_EQ(day.Eintraege[e].Vertreter, free);
    }
    ctx.Optionen.MitWarnungen = false;
    CommitSubstitutionCell(ctx, day, e, 'l', "", ask);
    testing_support::ScriptedDialogs quiet; // no message expected
    CommitSubstitutionCell(ctx, day, e, 'l', name, ask);
    EXPECT_EQ(day.Eintraege[e].Vertreter, free);
    EXPECT_TRUE(quiet.messages().empty());
    s->Shutdown();
}

TEST_F(GridCommands, APermanentRelocationKeepsItsPartnerOnTheSameDays)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    ASSERT_TRUE(s->ShowPermanentPlan());
    SubstContext& ctx = s->context();
    TTagesplan& day = *s->openDay();
    ASSERT_TRUE(AppendDayEntry(ctx, day));
    const std::size_t source = day.EintragZahl;
    ASSERT_TRUE(AppendDayEntry(ctx, day));
    const std::size_t moved = day.EintragZahl;
    ASSERT_TRUE(AppendDayEntry(ctx, day));
    const std::size_t stranger = day.EintragZahl;
    // Teacher 2 holds his lesson of slot 3 in slot 5 instead; the third entry is another
    // teacher's at slot 3 and stays as it is.
    day.Eintraege[source].Slot = 3;
    day.Eintraege[source].Lehrer = 2;
    day.Eintraege[source].VerlegtNach = 5;
    day.Eintraege[moved].Slot = 5;
    day.Eintraege[moved].Vertreter = 2;
    day.Eintraege[moved].Lehrer = 1;
    day.Eintraege[moved].VerlegtVon = 3;
    day.Eintraege[stranger].Slot = 3;
    day.Eintraege[stranger].Lehrer = 4;
    day.Eintraege[stranger].VerlegtNach = 5;
    ScriptedAsk ask;
    ASSERT_EQ(SubstitutionCellLock(ctx, day, moved, 'v'), 0);
    CommitSubstitutionCell(ctx, day, moved, 'v', "11.01.27", ask);
    EXPECT_EQ(day.Eintraege[moved].VonDatum, subst_ui_tests::Date(2027, 1, 11));
    EXPECT_EQ(day.Eintraege[source].VonDatum, subst_ui_tests::Date(2027, 1, 11));
    EXPECT_EQ(day.Eintraege[source].BisDatum, day.Eintraege[moved].BisDatum);
    EXPECT_NE(day.Eintraege[stranger].VonDatum, subst_ui_tests::Date(2027, 1, 11));
    s->Shutdown();
}

TEST_F(GridCommands, TheDatesOfAMovedLessonsSourceRowFollowItsTargetUnlessItIsASwap)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    ASSERT_TRUE(s->ShowPermanentPlan());
    SubstContext& ctx = s->context();
    TTagesplan& day = *s->openDay();
    ASSERT_TRUE(AppendDayEntry(ctx, day));
    const std::size_t source = day.EintragZahl;
    day.Eintraege[source].Slot = 3;
    day.Eintraege[source].Lehrer = 2;
    day.Eintraege[source].VerlegtNach = 5;
    struct Case {
        std::uint32_t flags;
        char code;
        int lock;
    };
    for (const Case& c : {Case{0, 'v', 3}, Case{0, 'b', 3}, Case{EntryFlag::Swap, 'v', 0},
                          Case{EntryFlag::Swap, 'b', 0}, Case{0, 'T', 0}}) {
        day.Eintraege[source].Flags = c.flags;
        EXPECT_EQ(SubstitutionCellLock(ctx, day, source, c.code), c.lock) << c.code << " flags " << c.flags;
    }
    s->Shutdown();
}

TEST_F(GridCommands, ASubstituteTakenFromHisOtherSubstitutionMovesThereWhole)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    SubstContext& ctx = s->context();
    ctx.Optionen.MitWarnungen = false;
    TTagesplan& day = *s->openDay();
    TakeOverAbsences(ctx, day);
    const std::vector<Lesson> lessons = lessonsInPeriod(ctx, day, 3);
    ASSERT_GE(lessons.size(), 2u);
    ScriptedAsk plain;
    const std::size_t first = typeLesson(*s, lessons[0], 3, plain);
    const std::size_t second = typeLesson(*s, lessons[1], 3, plain);
    std::uint16_t free = 0;
    for (std::uint16_t t = 1; t <= day.Plan->LehrerZahl && !free; ++t) {
        std::size_t other = 0;
        if (t != lessons[0].teacher && t != lessons[1].teacher && TeacherStateForEntry(ctx, day, first, t, other) == 0)
            free = t;
    }
    ASSERT_NE(free, 0);
    const std::string name = GetEntityShortName(*day.Plan, EntityKind::Teachers, free);
    CommitSubstitutionCell(ctx, day, first, 'l', name, plain);
    ASSERT_EQ(day.Eintraege[first].Vertreter, free);

    // Typed into the second lesson of the period: he is taken out of the first.
    struct TakeHimOut final : SubstituteAsk {
        int chooseConflictSolution(const TeacherConflict& c) override
        {
            for (std::size_t i = 0; i < c.items.size(); ++i)
                if (c.items[i].find("entfernt") != std::string::npos)
                    return static_cast<int>(i);
            ADD_FAILURE() << "no solution that takes him out: " << c.text;
            return 0;
        }
    } ask;
    CommitSubstitutionCell(ctx, day, second, 'l', name, ask);
    std::size_t holding = 0;
    for (std::size_t i = 1; i <= day.EintragZahl; ++i)
        if (day.Eintraege[i].Vertreter == free)
            ++holding;
    EXPECT_EQ(holding, 1u);
    std::size_t now = 0;
    for (std::size_t i = 1; i <= day.EintragZahl; ++i)
        if (!day.Eintraege[i].isAbsence() && day.Eintraege[i].Klasse == lessons[1].klasse &&
            day.Eintraege[i].Slot == lessons[1].slot)
            now = i;
    ASSERT_NE(now, 0u);
    EXPECT_EQ(day.Eintraege[now].Vertreter, free);
    s->Shutdown();
}

TEST_F(GridCommands, ASolutionThatLeavesTheTeacherBusyChangesNothingAndAsksAgain)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    SubstContext& ctx = s->context();
    ctx.Optionen.MitWarnungen = false;
    TTagesplan& day = *s->openDay();
    TakeOverAbsences(ctx, day);
    const std::vector<Lesson> lessons = lessonsInPeriod(ctx, day, 3);
    ASSERT_GE(lessons.size(), 3u);
    ScriptedAsk plain;
    const std::size_t first = typeLesson(*s, lessons[0], 3, plain);
    const std::size_t second = typeLesson(*s, lessons[1], 3, plain);
    // He teaches himself in that period and was put into the first lesson all the same, as an
    // older day file may hold it.
    const std::uint16_t busy = lessons[2].teacher;
    day.Eintraege[first].Vertreter = busy;
    struct TakeHimOutThenGiveUp final : SubstituteAsk {
        int chooseConflictSolution(const TeacherConflict& c) override
        {
            ++asked;
            if (asked > 1)
                return 0;
            for (std::size_t i = 0; i < c.items.size(); ++i)
                if (c.items[i].find("entfernt") != std::string::npos)
                    return static_cast<int>(i);
            offered = false;
            return 0;
        }
        int asked = 0;
        bool offered = true;
    } ask;
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "ist auch danach nicht frei.");
    CommitSubstitutionCell(ctx, day, second, 'l', GetEntityShortName(*day.Plan, EntityKind::Teachers, busy), ask);
    ASSERT_TRUE(ask.offered) << "taking him out of the first lesson was not offered";
    // Taking him out would not free him: nothing changed, and the conflict came up again.
    EXPECT_EQ(ask.asked, 2);
    EXPECT_EQ(day.Eintraege[first].Vertreter, busy);
    EXPECT_NE(day.Eintraege[second].Vertreter, busy);
    s->Shutdown();
}

// A lesson of the example day that a swap frees: its teacher is free where a colleague who teaches
// the class moves in, and takes the colleague's slot in turn. Either the teacher is away in that
// period, or the swap is typed for the lesson as the swap window does; emptying the substitute
// of either row of the swap takes the colleague's row away, the typed lesson with it, while the
// absent teacher's lesson stays open. One undo brings the swap back whole.
TEST_F(GridCommands, EmptyingTheSubstituteOfASwapRowTakesTheSwapAwayAndUndoBringsItBack)
{
    Lesson lesson;
    std::size_t period = 0;
    {
        auto probe = start(subst_ui_tests::Date(2026, 12, 17));
        SubstContext& ctx = probe->context();
        TTagesplan& day = *probe->openDay();
        ScriptedAsk ask;
        for (std::size_t p = 1; p <= 6 && !period; ++p) {
            for (const Lesson& l : lessonsInPeriod(ctx, day, p)) {
                TKettenliste chains;
                const std::size_t e = typeLesson(*probe, l, p, ask);
                const bool found = SearchSwapChains(ctx, day, e, 3, chains) && chains.Zahl > 0;
                DeleteDayEntry(ctx, day, e);
                if (found) {
                    lesson = l;
                    period = p;
                    break;
                }
            }
        }
        probe->Shutdown();
    }
    ASSERT_NE(period, 0u) << "the example day offers a swap";

    struct Case {
        bool absent;  // the teacher is away in the period, else the swap is typed for his lesson
        bool ownRow;  // his own lesson's row is emptied, else the colleague's
    };
    for (const Case c : {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}}) {
        const bool absent = c.absent;
        SCOPED_TRACE(std::string(absent ? "the teacher is away" : "the swap is typed") +
                     (c.ownRow ? ", his own row" : ", the colleague's row"));
        // Each case on the example data as shipped, not on the day the case before saved.
        testing_support::TempDir own;
        CopyExampleData(own.path());
        auto s = std::make_unique<Dremola2Session>(EnvironmentFor(own.path(), subst_ui_tests::Date(2026, 12, 17), &clock));
        s->Start();
        SubstContext& ctx = s->context();
        ctx.Optionen.MitWarnungen = false;
        TTagesplan& day = *s->openDay();
        const std::size_t before = day.EintragZahl;
        ScriptedAsk ask;
        std::size_t gap = 0;
        if (absent) {
            const std::size_t absence = blankAbsence(*s);
            CommitAbsenceCell(ctx, day, absence, 'E', GetEntityShortName(*day.Plan, EntityKind::Teachers, lesson.teacher));
            CommitAbsenceCell(ctx, day, absence, 'S', std::to_string(period));
            TakeOverAbsences(ctx, day);
            for (std::size_t e : SubstitutionRows(ctx, day))
                if (day.Eintraege[e].Lehrer == lesson.teacher && day.Eintraege[e].Slot == lesson.slot)
                    gap = e;
        } else {
            gap = typeLesson(*s, lesson, period, ask);
        }
        ASSERT_NE(gap, 0u);
        const std::size_t open = day.EintragZahl;
        TKettenliste chains;
        ASSERT_TRUE(SearchSwapChains(ctx, day, gap, 3, chains));
        ASSERT_GT(chains.Zahl, 0u);
        SubstitutionWarnings warnings;
        ASSERT_TRUE(ExecuteSwapChain(ctx, day, gap, chains, 1, warnings));
        // The colleague's row: the absent teacher holds his lesson there.
        std::size_t row = 0;
        for (std::size_t i = 1; i <= day.EintragZahl; ++i)
            if (day.Eintraege[i].has(EntryFlag::Swap) && day.Eintraege[i].Vertreter == lesson.teacher)
                row = i;
        ASSERT_NE(row, 0u);
        if (c.ownRow)
            row = gap;
        const std::vector<TVertretungseintrag> swapped = usedEntries(day);

        CommitSubstitutionCell(ctx, day, row, 'l', "", ask);
        EXPECT_TRUE(ask.teacherConflicts.empty());
        std::size_t swapRows = 0;
        for (std::size_t i = 1; i <= day.EintragZahl; ++i)
            swapRows += day.Eintraege[i].has(EntryFlag::Swap) ? 1 : 0;
        EXPECT_EQ(swapRows, 0u) << "no half of the swap stays";
        if (absent) {
            ASSERT_EQ(day.EintragZahl, open);
            const TVertretungseintrag& back = day.Eintraege[gap];
            EXPECT_EQ(back.Lehrer, lesson.teacher);
            EXPECT_EQ(back.Slot, lesson.slot);
            EXPECT_EQ(back.Vertreter, 0);
            EXPECT_EQ(back.VerlegtVon, 0);
            EXPECT_EQ(back.VerlegtNach, 0);
            EXPECT_EQ(back.kind(), EntryKind::None);
        } else {
            EXPECT_EQ(day.EintragZahl, before) << "the typed lesson goes with its swap";
        }

        ASSERT_TRUE(s->Undo());
        const std::vector<TVertretungseintrag> undone = usedEntries(day);
        ASSERT_EQ(undone.size(), swapped.size());
        for (std::size_t i = 0; i < swapped.size(); ++i)
            EXPECT_TRUE(undone[i] == swapped[i]) << "entry " << i + 1 << ": type " << int(undone[i].Art) << " for "
                                                 << int(swapped[i].Art) << ", category "
                                                 << int(undone[i].Kategorie) << " for " << int(swapped[i].Kategorie);
        s->Shutdown();
    }
}
