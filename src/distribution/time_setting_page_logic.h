#pragma once
// What the page "Zeitvorgaben" of the lesson-unit index card shows of a time setting and how its
// options change it. Each change returns the new flags and value, and the message the page
// shows with it (empty for none); a unit's coupling follows through `CopyTimeSettingToCoupling`.

#include <cstddef>
#include <cstdint>
#include <string>

namespace korva {

struct tdaten2;

struct TimeSetting {
    std::uint16_t flags = 0;
    std::uint16_t value = 0;
    bool operator==(const TimeSetting&) const = default;
};

// The options the page ticks for a setting, its detail text and the long text below.
struct TimeSettingView {
    bool none = false;       // "Keine Zeitvorgabe"
    bool morning = false, lunchBreak = false, afternoon = false, sameDay = false;
    int exclusive = 0;       // the flag of the chosen exclusive option (0x20, 0x40, 0x80, 0x100, 0x400), 0 none
    std::string detail;      // "Mögl.Stunden: ...", "Mögl.Tage: ..." or the filter's slots
    std::string text;        // FormatTimeSetting
};
TimeSettingView ShowTimeSetting(const tdaten2& plan, const TimeSetting& setting);

// A check box of the bits 0x1, 0x2, 0x4, 0x8: with any of them set only certain days stay of
// the exclusive kinds.
TimeSetting TickTimeSettingBit(TimeSetting setting, std::uint16_t bit, bool ticked);
TimeSetting ChooseEdgePeriod(bool atNoon);
// Days as bit d-1; the combinable bits stay.
TimeSetting ChooseCertainDays(TimeSetting setting, std::uint16_t days);
// Periods as bit p-1; `message` becomes the hint when every period of the plan was chosen.
TimeSetting ChooseCertainPeriods(const tdaten2& plan, std::uint16_t periods, std::string& message);
TimeSetting ChooseTimeFilter(TimeSetting setting, std::uint16_t filter);
// "Alle Stunden am gleichen Tag" on a unit of more than one hour adjusts its double-period
// parameters (ticked) or asks the user to (unticked); the message to show, empty for none.
std::string AdjustUnitForSameDay(tdaten2& plan, std::size_t unit, bool ticked);

} // namespace korva
