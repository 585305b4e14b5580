/*
 * Builds the display texts of a time setting from its flags and value, once abbreviated and once
 * written out in German. Both formatters decide in the same order: no flags gives an empty text, a
 * flag from kZeitKombinierbar leads to a text joined from several parts, and otherwise the bits
 * under kZeitAusschliessend select one kind. The kind also decides how the value is read: as a bit
 * mask of days or periods, as a slot number or as a filter number.
 */
#include "plandata/time_setting_texts.h"

#include "plandata/auswahlmenge.h"
#include "plandata/predicates.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include <algorithm>

namespace korva {

namespace {

// The names of the days (or periods) whose bit d-1 is set in the value, each after a blank.
std::string chosenDays(const tdaten2& plan, std::uint16_t value)
{
    std::string text;
    // The mask has 16 bits and Tage is read by number, so the loop stops at the smallest of the
    // week's days, kMaxTage and 16. Value 5 (bits 0 and 2) names days 1 and 3.
    const std::size_t days = std::min<std::size_t>(plan.TageZahl, std::min<std::size_t>(kMaxTage, 16));
    for (std::size_t d = 1; d <= days; ++d)
        if (value & (1u << (d - 1)))
            text += " " + plan.Tage[d].Name.str();
    return text;
}

std::string chosenPeriods(const tdaten2& plan, std::uint16_t value)
{
    std::string text;
    const std::size_t periods = std::min<std::size_t>(plan.StundenProTag, std::min<std::size_t>(kMaxStunden, 16));
    for (std::size_t p = 1; p <= periods; ++p)
        if (value & (1u << (p - 1)))
            text += " " + plan.Stunden[p].Name.str();
    return text;
}

std::string slotLabel(const tdaten2& plan, std::uint16_t slot)
{
    // Slot 0 stands for no slot and gets an empty label without a lookup.
    return slot == 0 ? std::string() : FormatSlotShortLabel(plan, slot);
}

} // namespace

std::string FormatTimeSettingShort(const tdaten2& plan, std::uint16_t flags, std::uint16_t value)
{
    if (flags == 0)
        return {};
    if (flags & kZeitKombinierbar) {
        std::string text;
        if (flags & kZeitGleicherTag)
            text += "=";
        if (flags & kZeitMorgens)
            text += "V";
        if (flags & kZeitMittags)
            text += "M";
        if (flags & kZeitNachmittags)
            text += "N";
        if (flags & kZeitTage)
            text += "Tg";
        return text;
    }
    // The masked bits must equal one kind exactly; two exclusive bits set together match no case
    // and give an empty text.
    switch (flags & kZeitAusschliessend) {
    case kZeitRandstunde: return "Rand";
    case kZeitRandstundeMittags: return "RandM";
    case kZeitStunden: return "Std";
    case kZeitTage: return "Tg";
    case kZeitSlot: return slotLabel(plan, value);
    case kZeitFilter: return "Fil" + std::to_string(value);
    default: return {};
    }
}

std::string FormatTimeSetting(const tdaten2& plan, std::uint16_t flags, std::uint16_t value)
{
    if (flags == 0)
        return {};
    // Tested before the exclusive kinds, so beside a combinable flag only kZeitTage still adds to
    // the text.
    if (flags & kZeitKombinierbar) {
        std::string text;
        if (flags & kZeitGleicherTag)
            text += "Alle am gleichen Tag";
        if (flags & kZeitMorgens)
            text += " Vormittag";
        if (flags & kZeitMittags)
            text += " Mittag";
        if (flags & kZeitNachmittags)
            text += " Nachmittag";
        if (flags & kZeitTage)
            text += chosenDays(plan, value);
        return text;
    }
    switch (flags & kZeitAusschliessend) {
    case kZeitRandstunde: return "Randstunde";
    case kZeitRandstundeMittags: return "Randstunde mittags";
    case kZeitStunden: return "Stundenvorgabe: " + chosenPeriods(plan, value);
    case kZeitTage: return "Bestimmte Tage:" + chosenDays(plan, value);
    case kZeitSlot: return "Feste Stunde: " + slotLabel(plan, value);
    case kZeitFilter: {
        // The number is an index into Zeitfilter and must lie within both the count in use and the
        // capacity; otherwise the text stays empty.
        if (value < 1 || value > plan.ZeitfilterZahl || value > kMaxZeitfilter)
            return {};
        std::string text = "Filter Nr. " + std::to_string(value);
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
            if (IsSetMember(s, plan.Zeitfilter[value]))
                text += " " + FormatSlotShortLabel(plan, s);
        return text;
    }
    default: return {};
    }
}

} // namespace korva
