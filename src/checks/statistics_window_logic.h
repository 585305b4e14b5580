#pragma once
// What the statistics window decides beside the shared statistics of checks/plan_statistics:
// the sports index (sports groups and their hours from chosen lesson units), the captions it
// shows and which grid each page prints and exports. Nothing here changes the plan.

#include "plandata/auswahlmenge.h"
#include "plandata/tdaten2.h"

#include <cstddef>
#include <optional>
#include <string>

namespace korva {

// The pages of the window in their order.
enum class StatisticsPage { TeacherHours = 0, ClassHours = 1, LessonsPerSlot = 2, SportsIndex = 3, Rooms = 4 };

// What "Gitter drucken" and "ausführen" do on a page: nothing on the pages without a grid.
struct StatisticsGridOutput {
    bool hasGrid = false;
    int orientation = 0;       // 0 portrait, 1 landscape
    const char* file = "";     // the workbook's name in the program folder
};
StatisticsGridOutput GridOutputOfPage(StatisticsPage page);
inline constexpr const char* kStatisticsSheetName = "statistik";

// The chosen units with the lead unit of every chosen unit's coupling added, as lead units only:
// a unit further down a ring stands for its whole coupling.
TAuswahlMenge LeadUnitsOfChoice(const tdaten2& plan, const TAuswahlMenge& chosen);

struct SportsGroups {
    unsigned groups = 0;
    unsigned hours = 0;
};
// Walks the ring of every lead unit of the set: each teacher met for the first time within a
// ring is one group and brings the weekly hours of the unit he was met with.
SportsGroups CountSportsGroups(const tdaten2& plan, const TAuswahlMenge& leadUnits);

// The sports index of the window: the last basic and additional runs.
class SportsIndex {
public:
    // "Bestimme Basissportklassen" with the chosen units (empty after Cancel).
    void setBasic(const tdaten2& plan, const TAuswahlMenge& chosen);
    // "Bestimme zusätzlichen Sportunterricht".
    void setAdditional(const tdaten2& plan, const TAuswahlMenge& chosen);

    unsigned groups() const { return m_basic.groups; }
    unsigned basicHours() const { return m_basic.hours; }
    unsigned additionalHours() const { return m_additional; }

    std::string basicText() const;      // "3 Sportklassen  6 Stunden"
    std::string additionalText() const; // "2 zusätzliche Sportstunden"
    // The index after a basic run: nothing with no groups, so the label keeps its text.
    std::optional<std::string> indexAfterBasic() const;
    // The index after an additional run: "---" with no groups.
    std::string indexAfterAdditional() const;

private:
    SportsGroups m_basic;
    unsigned m_additional = 0;
};

// (basic + additional) / groups with two decimals and a decimal comma.
std::string FormatSportsIndex(unsigned basicHours, unsigned additionalHours, unsigned groups);

// The caption of the room group after a room choice.
std::string RoomChoiceCaption(const TAuswahlMenge& rooms);

} // namespace korva
