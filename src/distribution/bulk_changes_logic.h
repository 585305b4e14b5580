#pragma once
// What the window `Tuesammelform` ("Sammeländerungen") decides: one kind of setting changed for
// many lesson units at once on a trial copy of the plan, reaching every unit of the coupling of
// a listed unit (the pupil number only the listed unit), and given back whole on
// "Änderungen übernehmen".

#include "distribution/time_setting_page_logic.h"

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

struct BulkLine {
    std::size_t unit = 0;
    bool ticked = true;
    int colour = 0;   // 0 none, 1 green (changed), 2 red (refused)
    std::string text;
};

// The double-period options; an unset optional leaves that property alone.
struct BulkDoubleOptions {
    std::optional<int> blockSize;
    std::optional<int> minDouble, maxDouble;
    std::optional<int> maxPerDay;
    std::optional<bool> separatedAllowed; // "Getrennte Doppelstunden erlauben" JA / NEIN
    std::optional<bool> breakAllowed;     // "Pause zwischen Doppelstunde erlauben" JA / NEIN
};

class BulkChangesLogic {
public:
    explicit BulkChangesLogic(tdaten2& plan);
    ~BulkChangesLogic();

    bool hasCopy() const { return m_copy != nullptr; }
    tdaten2* copy() { return m_copy.get(); }

    // One ticked line per chosen unit, in ascending number; with `rooms` the fixed room follows.
    void listUnits(const TAuswahlMenge& chosen, bool rooms);
    void setTicked(std::size_t line, bool ticked);
    const std::vector<BulkLine>& lines() const { return m_lines; }
    // The unit of the first ticked line, 0 for none.
    std::size_t firstTickedUnit() const;

    // Each returns the message to show (empty for none).
    std::string applyDoubles(const BulkDoubleOptions& options);
    std::string applyTimeSetting(const TimeSetting& setting);
    // room 0: "Raumvorgabe löschen"; nullopt: nothing chosen.
    std::string applyFixedRoom(std::optional<std::size_t> room);
    std::string applyFollowingDays(std::optional<int> weight);
    std::string applyPupils(int pupils);
    void updatePupilsFromEntries();

    // Describes a chosen time setting in the two labels of the time page.
    static std::pair<std::string, std::string> DescribeTimeSetting(const tdaten2& plan, const TimeSetting& setting);

    bool accept();

private:
    std::string lineText(std::size_t unit) const;
    template <class F>
    void forEachCouplingUnit(const BulkLine& line, F&& f);

    tdaten2& m_plan;
    std::unique_ptr<tdaten2> m_copy;
    std::vector<BulkLine> m_lines;
    bool m_rooms = false;
};

} // namespace korva
