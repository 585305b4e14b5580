/*
 * Turns a time setting, a pair of flag bits and a value, into what a settings page shows, and
 * turns the user's choices back into such a pair. The meaning of the value depends on the flags: a
 * bit mask of days or periods, or the number of a time filter. The choosing functions return a new
 * setting and leave the plan alone; only AdjustUnitForSameDay changes a unit.
 */
#include "distribution/time_setting_page_logic.h"

#include "plandata/auswahlmenge.h"
#include "plandata/entity_kinds.h"
#include "plandata/predicates.h"
#include "plandata/selection_sets.h"
#include "plandata/tdaten2.h"
#include "plandata/time_setting_texts.h"

#include <algorithm>

namespace korva {

namespace {

// Bit n - 1 stands for item n, so the bits 101 name items 1 and 3. Each name gets a leading space,
// which also parts the list from the label before it. The mask has 16 bits, hence the limit.
std::string names(std::uint16_t bits, std::size_t count, auto&& nameOf)
{
    std::string text;
    for (std::size_t n = 1; n <= std::min<std::size_t>(count, 16); ++n)
        if (bits & (1u << (n - 1)))
            text += " " + nameOf(n);
    return text;
}

} // namespace

TimeSettingView ShowTimeSetting(const tdaten2& plan, const TimeSetting& s)
{
    TimeSettingView v;
    v.text = FormatTimeSetting(plan, s.flags, s.value);
    if (s.flags == 0) {
        v.none = true;
        return v;
    }
    v.morning = s.flags & kZeitMorgens;
    v.lunchBreak = s.flags & kZeitMittags;
    v.afternoon = s.flags & kZeitNachmittags;
    v.sameDay = s.flags & kZeitGleicherTag;
    const std::size_t days = std::min<std::size_t>(plan.TageZahl, kMaxTage);
    const std::size_t periods = std::min<std::size_t>(plan.StundenProTag, kMaxStunden);
    // At most one exclusive choice is shown, and the first match in this order wins. The
    // combinable ticks above are filled in independently of it.
    if (s.flags & kZeitRandstunde) {
        v.exclusive = kZeitRandstunde;
    } else if (s.flags & kZeitRandstundeMittags) {
        v.exclusive = kZeitRandstundeMittags;
    } else if (s.flags & kZeitStunden) {
        v.exclusive = kZeitStunden;
        v.detail = "M\xF6gl.Stunden:" + names(s.value, periods, [&](std::size_t p) { return plan.Stunden[p].Name.str(); });
    } else if (s.flags & kZeitTage) {
        v.exclusive = kZeitTage;
        v.detail = "M\xF6gl.Tage:" + names(s.value, days, [&](std::size_t d) { return plan.Tage[d].Name.str(); });
    } else if ((s.flags & kZeitFilter) && s.value >= 1 && s.value <= plan.ZeitfilterZahl && s.value <= kMaxZeitfilter) {
        v.exclusive = kZeitFilter;
        TSlotSet slots = plan.Zeitfilter[s.value];
        TAuswahlMenge selection;
        ConvertSlotSet(plan, slots, selection, 0);
        v.detail = DescribeSelectionSet(plan, EntityKind::Slots, selection);
    }
    return v;
}

TimeSetting TickTimeSettingBit(TimeSetting s, std::uint16_t bit, bool ticked)
{
    // Bits that cannot be combined are masked out, so they can neither be set nor cleared here.
    bit &= kZeitKombinierbar;
    s.flags = static_cast<std::uint16_t>((s.flags & ~bit) | (ticked ? bit : 0));
    // Once a combinable bit is set, only certain days may stand beside it; edge period, certain
    // periods and filter are dropped. The value stays, so a day mask survives the tick.
    if (s.flags & kZeitKombinierbar)
        s.flags &= kZeitKombinierbar | kZeitTage;
    return s;
}

TimeSetting ChooseEdgePeriod(bool atNoon) { return {atNoon ? kZeitRandstundeMittags : kZeitRandstunde, 0}; }

TimeSetting ChooseCertainDays(TimeSetting s, std::uint16_t days)
{
    return {static_cast<std::uint16_t>((s.flags & kZeitKombinierbar) | kZeitTage), days};
}

TimeSetting ChooseCertainPeriods(const tdaten2& plan, std::uint16_t periods, std::string& message)
{
    const std::size_t count = std::min<std::size_t>(plan.StundenProTag, 16);
    // For 5 periods the mask is 31. The shift is done in 32 bits so that 16 periods still give
    // 65535.
    const std::uint32_t all = count == 0 ? 0u : (1u << count) - 1u;
    message.clear();
    if (all != 0 && (periods & all) == all)
        message = "Die ausgew\xE4hlte Zeitvorgabe stellt keine\rEinschr\xE4nkung dar.\r\r"
                  "Es sollte besser die Option KEINE VORGABE\rgew\xE4hlt werden!";
    // The message is only a hint: the setting is returned even if it covers all periods.
    return {kZeitStunden, periods};
}

TimeSetting ChooseTimeFilter(TimeSetting s, std::uint16_t filter)
{
    // Filter 0 means nothing was chosen and keeps the old setting; a real choice replaces all
    // flags.
    return filter > 0 ? TimeSetting{kZeitFilter, filter} : s;
}

std::string AdjustUnitForSameDay(tdaten2& plan, std::size_t unit, bool ticked)
{
    TEinheit* e = plan.unit(unit);
    // A single hour lies on one day anyway, so the unit stays as it is and no message is returned.
    if (!e || e->Wochenstunden <= 1)
        return {};
    // Unticking restores nothing; the user is only reminded to set the values himself.
    if (!ticked)
        return "Passen Sie die Doppelstundenparamter richtig an!";
    // The daily limit must admit all of the unit's hours, so 3 weekly hours give a MaxProTag of 3.
    e->MaxProTag = e->Wochenstunden;
    e->MinDoppelstunden = 1;
    e->MaxDoppelstunden = 1;
    e->Setzflags = static_cast<std::uint8_t>((e->Setzflags | 0x08) & ~0x02);
    return "Die Doppelstundenparameter wurden entsprechend angepasst!";
}

} // namespace korva
