// The overview's possibilities on the example school: occupied slots, the order of each slot's
// units, cover entries of blocks, and the pool mode with its proposal first.

#include "automatic/automatic_rules.h"
#include "automatic/pool_overview_model.h"

#include "automatic/pool_entry_points.h"

#include "pool_fixture.h"
#include "support/scripted_dialogs.h"

#include "plandata/predicates.h"
#include "plandata/undo_ring.h"

#include <algorithm>

namespace {

using namespace korva;
using namespace pool_testing;

std::size_t classWithOpenHours(const tdaten2& p)
{
    for (std::size_t u = 1; u <= p.LeiteinheitenZahl; ++u)
        if (p.Einheiten[u]->Verplant < p.Einheiten[u]->Wochenstunden)
            return p.Einheiten[u]->Klasse;
    return 0;
}

TEST_F(PoolTest, OverviewOfAClassListsOnlyFreeSlotsInTheOrderOfUrgency)
{
    auto plan = LoadExampleSchool();
    tdaten2& p = *plan;
    const std::size_t klasse = classWithOpenHours(p);
    ASSERT_NE(klasse, 0u);
    // Without a pool the engine still answers, by the slot test of placing by hand.
    InstallPoolEngine(&pool);
    PoolOverviewModel model;
    model.Nummer = static_cast<std::uint16_t>(klasse);
    model.Recompute(p, nullptr);
    ASSERT_EQ(model.slotRecords().size(), p.SlotZahl + 1u);
    std::size_t listed = 0;
    for (std::size_t s = 1; s <= p.SlotZahl; ++s) {
        const TUeberTsMgl& r = model.slotRecords()[s];
        ASSERT_EQ(r.Einheiten.size(), static_cast<std::size_t>(r.Anzahl) + 1) << s;
        EXPECT_EQ(r.Belegt, p.Klassen[klasse]->Plan[s] != 0) << s;
        if (r.Belegt) {
            EXPECT_EQ(r.Anzahl, 0) << s;
        }
        for (std::int32_t i = 1; i < r.Anzahl; ++i) {
            const TUeberUeMgl& a = model.units()[static_cast<std::size_t>(r.Einheiten[i])];
            const TUeberUeMgl& b = model.units()[static_cast<std::size_t>(r.Einheiten[i + 1])];
            const bool aForced = IsSetMember(s, a.Erzwungen);
            const bool bForced = IsSetMember(s, b.Erzwungen);
            // Forced first, then falling urgency, then the smaller worsening of the plans.
            EXPECT_TRUE(aForced || !bForced) << s;
            if (aForced == bForced) {
                EXPECT_GE(a.Dringlichkeit, b.Dringlichkeit) << s;
                if (a.Dringlichkeit == b.Dringlichkeit) {
                    EXPECT_LE(a.Slotbewertung[s], b.Slotbewertung[s]) << s;
                }
            }
        }
        listed += static_cast<std::size_t>(r.Anzahl);
        // A block listed here covers the following periods of the day.
        for (std::int32_t i = 1; i <= r.Anzahl; ++i) {
            const auto u = static_cast<std::size_t>(r.Einheiten[i]);
            if (GetUnitBlockSize(p, u) >= 2)
                if (const std::size_t next = p.slotAt(p.SlotTag[s], p.SlotStunde[s] + 1u)) {
                    EXPECT_TRUE(IsSetMember(u, model.slotRecords()[next].Deckmenge)) << s;
                }
        }
    }
    EXPECT_GT(listed, 0u);
    // A number outside the plan leaves every slot empty.
    model.Nummer = static_cast<std::uint16_t>(p.KlassenZahl + 1);
    model.Recompute(p, nullptr);
    for (std::size_t s = 1; s <= p.SlotZahl; ++s)
        EXPECT_EQ(model.slotRecords()[s].Anzahl, 0);
    InstallPoolEngine(nullptr);
}

TEST_F(PoolTest, OverviewOfThePoolPutsTheProposalFirstAndFollowsAStepByHand)
{
    auto plan = LoadExampleSchool();
    tdaten2& p = *plan;
    InstallPoolEngine(&pool);
    testing_support::ScriptedDialogs dialogs;
    ASSERT_TRUE(BuildPoolOfUnits(pool, p, OpenPoolUnits(p), poolart::AlleOffenen, TAuswahlMenge{}, AutomaticRulesOf(programState())));
    const std::size_t klasse = classWithOpenHours(p);
    pool.ProposeNextPlacement(static_cast<std::uint16_t>(klasse));
    ASSERT_NE(pool.ProposedUnit(), 0);
    ASSERT_NE(pool.ProposedSlot(), 0);
    PoolOverviewModel model;
    model.Modus = ueberblick::Pool;
    model.Nummer = 1;
    model.Recompute(p, &pool);
    const TUeberTsMgl& at = model.slotRecords()[pool.ProposedSlot()];
    ASSERT_GE(at.Anzahl, 1);
    EXPECT_EQ(at.Einheiten[1], pool.ProposedUnit());
    // After the proposal is placed by hand the overview no longer offers the unit's last hour
    // at that slot, and the class mode shows the slot occupied.
    const std::size_t slot = pool.ProposedSlot();
    ASSERT_TRUE(pool.PlaceAsStep(static_cast<int>(klasse), pool.ProposedUnit(), static_cast<int>(slot)));
    model.Modus = ueberblick::Klasse;
    model.Nummer = p.Einheiten[static_cast<std::size_t>(pool.StackEntry(pool.StackDepth()).Einheit)]->Klasse;
    model.Recompute(p, &pool);
    EXPECT_TRUE(model.slotRecords()[slot].Belegt);
    EXPECT_EQ(model.slotRecords()[slot].Anzahl, 0);
    pool.ClosePool();
    InstallPoolEngine(nullptr);
}

TEST_F(PoolTest, CleanUpLeavesPlanAndUndoRingAsTheyWereAndOffersNoMoreThanBefore)
{
    auto plan = LoadExampleSchool();
    tdaten2& p = *plan;
    InstallPoolEngine(&pool);
    const std::size_t klasse = classWithOpenHours(p);
    ASSERT_NE(klasse, 0u);
    const auto classPlan = [&] {
        std::vector<int> entries;
        for (std::size_t s = 1; s <= p.SlotZahl; ++s)
            entries.push_back(p.Klassen[klasse]->Plan[s]);
        return entries;
    };
    const std::vector<int> before = classPlan();
    const std::int32_t position = programState().UndoPosition;
    PoolOverviewModel raw;
    raw.Nummer = static_cast<std::uint16_t>(klasse);
    raw.Recompute(p, nullptr);
    PoolOverviewModel cleaned;
    cleaned.Nummer = raw.Nummer;
    cleaned.Bereinigen = true;
    cleaned.Recompute(p, nullptr);
    EXPECT_EQ(classPlan(), before);
    EXPECT_EQ(programState().UndoPosition, position);
    for (std::size_t s = 1; s <= p.SlotZahl; ++s) {
        const TUeberTsMgl& r = cleaned.slotRecords()[s];
        ASSERT_EQ(r.Einheiten.size(), static_cast<std::size_t>(r.Anzahl) + 1) << s;
        EXPECT_EQ(r.Belegt, raw.slotRecords()[s].Belegt) << s;
        // A tentative unit stands alone at its slot; every other entry was possible before.
        for (std::int32_t i = 1; i <= r.Anzahl; ++i) {
            const auto& was = raw.slotRecords()[s].Einheiten;
            EXPECT_TRUE(r.Anzahl == 1 || std::find(was.begin() + 1, was.end(), r.Einheiten[i]) != was.end()) << s;
        }
    }
    // Without an undo ring nothing could be taken back, so the lists stay as computed.
    FreeUndoRing();
    cleaned.Recompute(p, nullptr);
    EXPECT_EQ(classPlan(), before);
    for (std::size_t s = 1; s <= p.SlotZahl; ++s)
        EXPECT_EQ(cleaned.slotRecords()[s].Einheiten, raw.slotRecords()[s].Einheiten) << s;
    ASSERT_TRUE(CreateUndoRing());
    InstallPoolEngine(nullptr);
}

} // namespace
