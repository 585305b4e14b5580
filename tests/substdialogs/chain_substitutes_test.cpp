// The substitutes a relocation chain puts in on the example day get what a substitute chosen
// from the list gets: a room for the lesson they bring, and the warnings about their day.

#include "substdialogs/relocation_chain_logic.h"

#include "dialog_fixture.h"

#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "substdata/substitute_assignment.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace subst_dialog_tests;

namespace {

class ChainSubstitutes : public ::testing::Test, public ExampleDay {
protected:
    // The chains of the entry within its own day, up to three steps.
    static RelocationChainSearch searched(ExampleDay& on, std::size_t entry)
    {
        RelocationChainSearch search(on.ctx(), on.day(), entry);
        ChainParameters p;
        p.daysAfter = 0;
        p.maxLength = 3;
        search.search(p);
        return search;
    }
};

} // namespace

// Bau is away on Monday: Koc brings his lesson of period 8 with the class forward into period 1.
TEST_F(ChainSubstitutes, TheRowsOfAChainCarryTheirRoomsAndTheSubstituteGetsOneForHisLesson)
{
    const std::size_t entry = lessonOf("Bau", "Mo 1");
    ASSERT_NE(entry, 0u);
    RelocationChainSearch search = searched(*this, entry);
    ASSERT_GE(search.count(), 1u);
    const TKette chain = search.chains().Ketten[1];
    ASSERT_EQ(chain.Schritte, 1);
    const std::size_t koc = teacher("Koc");
    ASSERT_EQ(chain.Schritt[1].Lehrer, koc);
    const std::size_t source = chain.Schritt[1].Slot;
    const int kocsRoom = GetTeacherRoom(*day().Plan, koc, source, 1);
    ASSERT_GT(kocsRoom, 0) << "Koc teaches that lesson in a room of his";

    const std::size_t before = day().EintragZahl;
    ASSERT_TRUE(search.execute(1));
    ASSERT_EQ(day().EintragZahl, before + 1);
    const TVertretungseintrag& moved = day().Eintraege[before + 1];
    EXPECT_EQ(moved.Kommentar.view(), "verlegt auf ");
    EXPECT_EQ(moved.Raum, kocsRoom) << "the moved lesson's row names the room it left";
    const TVertretungseintrag& gap = day().Eintraege[search.entry()];
    EXPECT_EQ(gap.Vertreter, koc);
    EXPECT_EQ(gap.Vertretungsraum, kocsRoom) << "the lesson he brings along keeps its room, free in period 1";
}

// Every row of a chain names the room of its teacher at its slot, also in the middle of a chain.
TEST_F(ChainSubstitutes, EveryRowOfEveryChainOfTheDayNamesItsTeachersRoom)
{
    std::size_t rows = 0;
    for (std::size_t entry = 1; entry <= day().EintragZahl; ++entry) {
        RelocationChainSearch probe = searched(*this, entry);
        for (std::size_t c = 1; probe.valid() && c <= probe.count(); ++c) {
            ExampleDay fresh;
            RelocationChainSearch search = searched(fresh, entry);
            ASSERT_EQ(search.count(), probe.count());
            const std::size_t before = fresh.day().EintragZahl;
            ASSERT_TRUE(search.execute(c));
            for (std::size_t i = before + 1; i <= fresh.day().EintragZahl; ++i, ++rows) {
                const TVertretungseintrag& x = fresh.day().Eintraege[i];
                EXPECT_EQ(x.Raum, std::max(0, GetTeacherRoom(*fresh.day().Plan, x.Lehrer, x.Slot, 1)))
                    << "entry " << entry << " chain " << c << " row " << i;
            }
        }
    }
    EXPECT_GE(rows, 5u) << "the example day offers chains of one and two steps";
}

// The chain's substitutes are warned of as the same teachers put in by hand would be.
TEST_F(ChainSubstitutes, AChainWarnsOfItsSubstitutesAsAPlainSubstitutionDoes)
{
    struct Case {
        const char* absent;
        const char* slot;
        const char* substitute; // step 1's teacher of chain 1
    };
    for (const Case c : {Case{"Bau", "Mo 1", "Koc"}, Case{"Web", "Mo 2", "Fri"}}) {
        SCOPED_TRACE(c.slot);
        ExampleDay chained;
        const std::size_t entry = chained.lessonOf(c.absent, c.slot);
        ASSERT_NE(entry, 0u);
        RelocationChainSearch search = searched(chained, entry);
        ASSERT_GE(search.count(), 1u);
        ASSERT_EQ(search.chains().Ketten[1].Schritt[1].Lehrer, chained.teacher(c.substitute));
        ASSERT_TRUE(search.execute(1));

        ExampleDay plain;
        std::size_t index = plain.lessonOf(c.absent, c.slot);
        SubstitutionWarnings expected;
        ASSERT_TRUE(AssignSubstituteTeacher(plain.ctx(), plain.day(), index,
                                            TVertretungskandidat{static_cast<std::uint16_t>(plain.teacher(c.substitute)),
                                                                 0, 0, 0},
                                            expected, false, nullptr));
        ASSERT_FALSE(FormatSubstitutionWarnings(expected).empty()) << "nothing before period " << c.slot;
        EXPECT_EQ(FormatSubstitutionWarnings(search.warnings()), FormatSubstitutionWarnings(expected));
    }
}
