#pragma once
// Which class, teacher or room plans of the open plan differ, slot by slot, from the same plans
// of a comparison plan. The comparison is made on the texts the print layouts would show. Each
// changed slot is marked in the open plan, and an emptied slot gets the temporary entry
// kTemporaryMarkEntry, so that the changed plans print with their changes highlighted. Marks and
// temporary entries are a display aid only: ClearSlotMarks takes them away and the plan file
// never holds them.

#include "checks/plan_comparison.h"
#include "checks/test_report.h"
#include "plandata/auswahlmenge.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

// Kinds of plans: 1 classes ("k"), 2 teachers ("l"), 3 rooms ("r").
inline constexpr int kChangedClassPlans = 1;
inline constexpr int kChangedTeacherPlans = 2;
inline constexpr int kChangedRoomPlans = 3;

char ChangedPlanLetter(int kind);
// The slot template of the kind: the fields a slot of that plan shows.
std::string ChangedPlanTemplate(int kind);

struct ChangedPlansRun {
    int kind = kChangedClassPlans;
    TAuswahlMenge selected; // entities of the kind to compare
    // Called before each entity with the window title ("Planvergleich:  " + name), so that the
    // window can show progress and let pending events through.
    std::function<void(const std::string& title)> progress;
};

// Compares every selected entity with a match in the comparison plan, marks the changed slots
// in the open plan (`*c.open` must be the plan passed here), fills `changed` with the changed
// entities and `result` with one line per changed plan and its title.
void ListChangedPlans(tdaten2& open, const PlanComparison& c, const ChangedPlansRun& run, TAuswahlMenge& changed,
                      TestResult& result);

// The change-highlight setting as the print panel edits it (see printing/html_output.h): text
// colour and background colour exclude each other, a new colour keeps the other switches.
inline constexpr const char* kChangeHighlightKey = "AenderungsHervorhebung";
std::uint32_t WithHighlightBold(std::uint32_t flags, bool on);
std::uint32_t WithHighlightTextColour(std::uint32_t flags, bool on);
std::uint32_t WithHighlightBackground(std::uint32_t flags, bool on);
std::uint32_t WithHighlightColour(std::uint32_t flags, std::uint32_t colour);

// The layout the changed plans of the kind print with: the file of the first print-menu value
// (file + "~" + letter) with the kind's letter, else "kplan.ft", "lplan.ft" or "rplan.ft".
std::string ChangedPlansLayoutFile(const std::vector<std::string>& printMenuValues, int kind);

} // namespace korva
