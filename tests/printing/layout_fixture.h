#pragma once
// Small plans and layouts built in code for the print-layout tests.

#include "plandata/plan_fixtures.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "printing/element_tree.h"
#include "printing/page_metrics.h"
#include "printing/print_layout.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace layout_fixture {

using namespace korva;

// The plans come from the plan-data fixtures; only the layouts are built here.
using plan_fixtures::AddClasses;
using plan_fixtures::AddRooms;
using plan_fixtures::AddTeachers;

// A layout with a root and the elements given as (kind, mother), in index order.
inline tdruckformat2 MakeLayout(std::initializer_list<std::pair<std::uint8_t, int>> elements)
{
    SetDefaultPageMetrics();
    tdruckformat2 layout;
    EXPECT_TRUE(NewPrintLayout(layout));
    for (const auto& [kind, mother] : elements) {
        const int index = layout.Count + 1;
        EXPECT_TRUE(InsertFormatElement(layout, index, kind));
        layout.element(index)->Mutter = static_cast<std::int16_t>(mother);
    }
    return layout;
}

// The mother of each element 1..Count.
inline std::vector<int> Mothers(const tdruckformat2& layout)
{
    std::vector<int> result;
    for (int i = 1; i <= layout.Count; ++i)
        result.push_back(layout.element(i) ? layout.element(i)->Mutter : -1);
    return result;
}

// Every element 0..Count is present, nothing above it, and every mother stands before its daughter.
inline void ExpectWellFormed(const tdruckformat2& layout)
{
    ASSERT_NE(layout.element(0), nullptr);
    EXPECT_EQ(layout.element(0)->Art, kArtDokument);
    for (int i = 1; i <= layout.Count; ++i) {
        ASSERT_NE(layout.element(i), nullptr) << "element " << i;
        EXPECT_GE(layout.element(i)->Mutter, 0) << "element " << i;
        EXPECT_LT(layout.element(i)->Mutter, i) << "element " << i;
    }
    for (int i = layout.Count + 1; i <= kMaxFormatElements; ++i)
        EXPECT_EQ(layout.element(i), nullptr) << "slot " << i;
}

// Puts the unit into its teacher's and class's plan at the slot, the teacher in the room.
inline void Place(tdaten2& plan, std::size_t unit, std::size_t slot, std::size_t room)
{
    const TEinheit& u = *plan.unit(unit);
    plan.teacher(u.Lehrer)->Plan[slot] = static_cast<std::int16_t>(unit);
    plan.schoolClass(u.Klasse)->Plan[slot] = static_cast<std::int16_t>(unit);
    if (room) {
        EXPECT_NE(AssignRoomAtSlot(plan, room, u.Lehrer, slot, kRoomModeAdd, 0), 0);
    }
}

// Tags an element through its text, so that tests can follow it when it moves.
inline void Tag(tdruckformat2& layout, int index, const std::string& tag) { layout.element(index)->Inhalt = tag; }

inline std::vector<std::string> Tags(const tdruckformat2& layout)
{
    std::vector<std::string> result;
    for (int i = 1; i <= layout.Count; ++i)
        result.push_back(layout.element(i)->Inhalt);
    return result;
}

} // namespace layout_fixture
