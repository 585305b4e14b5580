#include "subst_fixture.h"

#include "plandata/tdaten2.h"
#include "substdata/day_records.h"
#include "substdata/extra_work.h"
#include "substdata/statistics.h"
#include "substdata/statistics_file.h"
#include "substdata/undo_journal.h"

#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace subst_tests;
using platform::Button;
using testing_support::ScriptedDialogs;

namespace {

class ExtraWork : public SubstTest {
public:
    ExtraWork()
    {
        ctx.Statistik = &stat;
        previous = ctx.Hooks;
        ctx.Hooks = &hooks;
        for (std::size_t t = 1; t <= plan().LehrerZahl; ++t)
            ctx.Stundenplaene[0].Lehrerzeilen[t] =
                static_cast<std::uint16_t>(FindOrAddStatisticsTeacher(stat, plan().teacher(t)->Kuerzel.view()));
    }
    ~ExtraWork() override { ctx.Hooks = previous; }

    // Sch substitutes Mei's lesson in slot 1 as paid extra work.
    std::size_t paidSubstitution(TTagesplan& d, std::uint32_t kind = 0, std::uint32_t extra = EntryFlag::ExtraWork)
    {
        TVertretungseintrag e;
        ResetDayEntry(ctx, e);
        e.Slot = 1;
        e.Lehrer = 1;
        e.Vertreter = 2;
        e.Klasse = 1;
        e.Flags = kind | extra;
        AddSubstitutionEntry(ctx, d, e);
        return d.EintragZahl;
    }
    std::int16_t plus(std::size_t teacher, std::int32_t date = kMonday)
    {
        const std::size_t c = GetStatisticsMonthColumn(stat, date, false);
        return c ? stat.Lehrer[ctx.Stundenplaene[0].Lehrerzeilen[teacher]].Plus[c] : 0;
    }

    TMehrarbeitsstatistik stat;
    ExtraWorkHooks hooks;
    SubstDataHooks* previous = nullptr;
};

TEST_F(ExtraWork, BookingTwiceKeepsOneRecordAndCountsOnce)
{
    auto d = newDay();
    const std::size_t e = paidSubstitution(*d);
    BookEntryExtraWork(ctx, *d, e, true, true);
    BookEntryExtraWork(ctx, *d, e, true, true);
    ASSERT_EQ(d->MehrarbeitZahl, 1);
    EXPECT_EQ(d->Mehrarbeit[1].Lehrer, 2);
    EXPECT_EQ(d->Mehrarbeit[1].Flags, ExtraWorkFlag::Plus | ExtraWorkFlag::KindSubstitute);
    EXPECT_EQ(plus(2), 1);

    BookEntryExtraWork(ctx, *d, e, false, true);
    EXPECT_EQ(d->MehrarbeitZahl, 0);
    EXPECT_EQ(plus(2), 0);
    BookEntryExtraWork(ctx, *d, e, false, true);
    EXPECT_EQ(plus(2), 0) << "taking back an entry without record changes nothing";
}

TEST_F(ExtraWork, InPlaceOfAnotherClassBooksOnlyWhenCancelledLessonsAreOffset)
{
    struct Case {
        bool offset;
        std::uint32_t extra;
        std::size_t records;
    };
    for (const Case c : {Case{false, 0, 0}, Case{true, 0, 1}, Case{false, EntryFlag::ExtraWork, 1}}) {
        SCOPED_TRACE(testing::Message() << c.offset << " " << c.extra);
        ctx.Optionen.MitMeMinus = c.offset;
        auto d = newDay();
        BookEntryExtraWork(ctx, *d, paidSubstitution(*d, 5, c.extra), true, true);
        ASSERT_EQ(d->MehrarbeitZahl, c.records);
        if (c.records)
            EXPECT_TRUE(d->Mehrarbeit[1].Flags & ExtraWorkFlag::InsteadOfClass);
    }
}

TEST_F(ExtraWork, RecordsRemoveInPlaceAndSortBySlotThenTeacher)
{
    auto d = newDay();
    for (std::uint8_t s = 1; s <= 5; ++s)
        AddExtraWorkRecord(ctx, *d, TMehrarbeitseintrag{1, 0, s, ExtraWorkFlag::Plus}, false);
    RemoveExtraWorkRecordCounted(ctx, *d, 3, false);
    ASSERT_EQ(d->MehrarbeitZahl, 4);
    EXPECT_EQ(d->Mehrarbeit[3].Slot, 4);
    EXPECT_EQ(d->Mehrarbeit[4].Slot, 5);
    EXPECT_EQ(d->Mehrarbeit[5], TMehrarbeitseintrag{}) << "the old fifth place is empty";

    auto e = newDay();
    AddExtraWorkRecord(ctx, *e, TMehrarbeitseintrag{7, 0, 3, 0}, false);
    AddExtraWorkRecord(ctx, *e, TMehrarbeitseintrag{9, 0, 1, 0}, false);
    AddExtraWorkRecord(ctx, *e, TMehrarbeitseintrag{2, 0, 3, 0}, false);
    SortExtraWorkRecords(*e);
    EXPECT_EQ(e->Mehrarbeit[1].Lehrer, 9);
    EXPECT_EQ(e->Mehrarbeit[2].Lehrer, 2);
    EXPECT_EQ(e->Mehrarbeit[3].Lehrer, 7);
    EXPECT_TRUE(IsDuplicateExtraWorkRecord(*e, 1, 3, 0, 2)) << "slot 3, teacher 2, same kind as record 2";
    EXPECT_FALSE(IsDuplicateExtraWorkRecord(*e, 2, 0, 0, 0));
}

TEST_F(ExtraWork, AFullListRefusesTheBookingWithAWarning)
{
    auto d = newDay();
    for (std::size_t i = 1; i <= kMaxExtraWorkRecords; ++i)
        ASSERT_TRUE(AppendExtraWorkRecord(ctx, *d));
    const std::size_t e = paidSubstitution(*d);
    ScriptedDialogs dialogs;
    dialogs.answer(Button::Ok, "Die Mehrarbeit wurde nicht gebucht.");
    BookEntryExtraWork(ctx, *d, e, true, true);
    EXPECT_EQ(d->MehrarbeitZahl, kMaxExtraWorkRecords);
    EXPECT_EQ(plus(2), 0) << "a refused booking is not counted either";
}

TEST_F(ExtraWork, CountsStayWhenTheDayIsFrozenOrNotLinked)
{
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant);
        auto d = newDay();
        if (variant == 0)
            d->Zustand |= DayState::Frozen;
        else
            ctx.Stundenplaene[0].StatistikVerknuepft = 0;
        BookEntryExtraWork(ctx, *d, paidSubstitution(*d), true, true);
        EXPECT_EQ(d->MehrarbeitZahl, 1) << "the record is kept, only the month count is frozen";
        EXPECT_EQ(plus(2), 0);
        ctx.Stundenplaene[0].StatistikVerknuepft = 1;
    }
}

TEST_F(ExtraWork, DutySubstitutionsCountAsSupervisions)
{
    auto d = newDay();
    const std::size_t e = paidSubstitution(*d, 0, EntryFlag::Supervision);
    BookEntryExtraWork(ctx, *d, e, true, true);
    EXPECT_EQ(d->MehrarbeitZahl, 0);
    const std::size_t c = GetStatisticsMonthColumn(stat, kMonday, false);
    ASSERT_NE(c, 0u);
    EXPECT_EQ(stat.Lehrer[ctx.Stundenplaene[0].Lehrerzeilen[2]].Aufsichten[c], 1);
}

TEST_F(ExtraWork, NothingHappensInTheTimetablePlannerOrOnAPermanentPlan)
{
    auto p = newPermanentPlan();
    BookEntryExtraWork(ctx, *p, paidSubstitution(*p), true, true);
    EXPECT_EQ(p->MehrarbeitZahl, 0);
}

TEST_F(ExtraWork, ANegativeBalanceComesFromTheTeachersStatisticsRow)
{
    auto d = newDay();
    EXPECT_FALSE(HasNegativeHourBalance(ctx, *d, 2));
    TMehrarbeitseintrag minus{2, 0, 1, ExtraWorkFlag::Minus | ExtraWorkFlag::KindLostLesson};
    AddExtraWorkRecord(ctx, *d, minus, true);
    EXPECT_TRUE(HasNegativeHourBalance(ctx, *d, 2));
    EXPECT_FALSE(HasNegativeHourBalance(ctx, *d, 1));
    ctx.Statistik = nullptr;
    EXPECT_FALSE(HasNegativeHourBalance(ctx, *d, 2)) << "no table: nothing to say";
}

TEST_F(ExtraWork, TheHooksTakeTheBookingBackWhenARecordIsRemoved)
{
    auto d = newDay();
    BookEntryExtraWork(ctx, *d, paidSubstitution(*d), true, true);
    ASSERT_EQ(plus(2), 1);
    RemoveExtraWorkRecord(ctx, *d, 1);
    EXPECT_EQ(plus(2), 0);
}

} // namespace
