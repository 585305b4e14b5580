/*
 * Sets up the global program state around a fresh plan for each test and tears it down afterwards.
 * The constructor publishes the plan, sets the colours and looks up the units and the slot that
 * the tests name; lines() then fills the list model and returns what it shows. FakePool answers
 * the pool questions from public fields that a test fills in, and takes effect once its address is
 * put into the view services.
 */
#pragma once
// The fixture plan with its units reordered by coupling and the list colours set, for the
// entity list tests of the model and of the list box.

#include "planviews/entity_list_box_model.h"

#include "plan_fixture.h"
#include "planviews/view_services.h"
#include "plandata/coupling_rings.h"
#include "plandata/display_colors.h"
#include "plandata/entity_kinds.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace korva;
using namespace testing_support;
using namespace testing_support::fixture;

namespace {

// Four different values, so a line's text colour tells which state the model chose for it.
constexpr Color Open = 0x0000FF, Exact = 0x008000, TooMany = 0x800080, InPool = 0x00FFFF;

struct Line {
    std::string text;
    std::int32_t entity;
    bool operator==(const Line&) const = default;
};

// Lets a failed comparison print the text and entity of each line.
inline std::ostream& operator<<(std::ostream& os, const Line& l)
{
    return os << "{\"" << l.text << "\", " << l.entity << "}";
}

class FakePool : public UnitPoolView {
public:
    // Ignores the slot: the unit in possible fits everywhere and no other unit fits.
    bool IsSlotPossibleForUnit(int unit, int) const override { return unit == possible; }
    const TAuswahlMenge& Units() const override { return units; }
    bool HasClassRecord(int klasse) const override { return klasse == recordClass; }
    int PossibleUnitCount(int, int) const override { return static_cast<int>(possibleUnits.size()); }
    int PossibleUnitAt(int, int, int i) const override
    {
        // Counts from 1: i = 1 gives the first element, while 0 or anything past the end gives 0,
        // meaning no unit.
        return i >= 1 && i <= static_cast<int>(possibleUnits.size()) ? possibleUnits[static_cast<std::size_t>(i - 1)] : 0;
    }
    const tdaten2* PlanCopy() const override { return nullptr; }
    std::vector<Placing> Placings() const override { return placings; }

    int possible = 0;
    TAuswahlMenge units{};
    int recordClass = 0;
    std::vector<int> possibleUnits;
    std::vector<Placing> placings;
};

struct EntityListTest : ::testing::Test {
    EntityListTest() : plan(BuildFixturePlan())
    {
        // Must come before the unitOf calls below, because reordering changes the unit numbers
        // they return.
        ReorderUnitsByCoupling(*plan);
        programState().AktuellerPlan = plan.get();
        ResetViewServices();
        programState().Colors.vgczuwenig = Open;
        programState().Colors.vgcexaktgesetzt = Exact;
        programState().Colors.vgczuviel = TooMany;
        programState().Colors.PoolUe = InPool;
        programState().Settings.PlusSonder = false;
        maMei5a = unitOf(Mei, Class5a, Ma);
        deSch5a = unitOf(Sch, Class5a, De);
        spBau5a = unitOf(Bau, Class5a, Sp);
        spSch5b = unitOf(Sch, Class5b, Sp);
        bioMei5b = unitOf(Mei, Class5b, Bio);
        maMei5b = unitOf(Mei, Class5b, Ma);
        mo1 = slotOf(*plan, 1, 1);
    }
    ~EntityListTest() override
    {
        // Runs before the members are destroyed, so the global pointer is cleared while the plan
        // still exists. The resets keep one test's colours, pool and callbacks from reaching the
        // next.
        programState().AktuellerPlan = nullptr;
        ResetViewServices();
        ResetProgramState();
    }
    int unitOf(int teacher, int klasse, int subject) const
    {
        return FindNextLessonUnit(*plan, static_cast<std::size_t>(teacher), static_cast<std::size_t>(klasse),
                                  static_cast<std::size_t>(subject), 1);
    }
    std::vector<Line> lines(std::uint8_t kind, int klasse = 0, int teacher = 0, int value = 0, int slot = 0,
                            bool classMode = false)
    {
        // The list keeps this content after the call, so Record, Hint and the other queries refer
        // to the latest lines() call.
        list.ShowList(klasse, teacher, value, slot, kind, classMode);
        std::vector<Line> result;
        for (int i = 0; i < list.Count(); ++i)
            result.push_back({list.Text(i), list.Record(i).entity});
        return result;
    }

    PlanViewEnvironment environment;
    // Owns the plan; the program state holds a plain pointer to it.
    std::unique_ptr<tdaten2> plan;
    EntityListModel list;
    int maMei5a, deSch5a, spBau5a, spSch5b, bioMei5b, maMei5b, mo1;
};

} // namespace
