/*
 * Converts single values of the plan file between their stored form and their text, mostly in
 * pairs of a format and a parse function that must stay in step. The time-grid and time-setting
 * functions also need the plan, for its slots and for the short names of days and periods, so
 * those must be in place before such fields are read. Parsing is lenient: text that does not fit
 * gives 0, is skipped or leaves the old value, and numbers are clamped before they are narrowed.
 * Nothing is kept between calls.
 */
#include "planfile/plan_text_format.h"

#include "plandata/entity_kinds.h"
#include "plandata/basic_helpers.h"
#include "plandata/tdaten2.h"
#include "platform/project_version.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace korva {

int PlanFileVersionNumber()
{
    // The program's own version (as the about boxes show it), divided by 10.
    const platform::ProjectVersion v = platform::projectVersion();
    // The division drops the last digit: 2.13.7 gives 2000 + 130 + 7 = 2137 and so 213.
    return (v.major * 1000 + v.minor * 10 + v.patch) / 10;
}

std::string PlanFileHeaderLine()
{
    std::string line(kPlanFileHeader);
    line += std::to_string(PlanFileVersionNumber());
    line += kPlanFileHeaderEnd;
    return line;
}

bool ParseDecimalComma(std::string_view text, double& value)
{
    // Blanks around the number are allowed, nothing else; "," and "." both separate decimals.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    // The limit of 64 characters keeps the copy below within its 72 bytes.
    if (text.empty() || text.size() > 64)
        return false;
    char buffer[72];
    size_t n = 0;
    size_t i = 0;
    // std::from_chars accepts a minus but no leading plus, so the plus is skipped here.
    if (text[i] == '+')
        ++i;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        buffer[n++] = c == ',' ? '.' : c;
    }
    if (n == 0)
        return false;
    auto result = std::from_chars(buffer, buffer + n, value, std::chars_format::general);
    // The whole text must be consumed: "1.234,5" becomes "1.234.5", stops at the second point and
    // is refused. The finite check is needed because from_chars also reads "inf" and "nan". On
    // false, `value` may already have been changed.
    return result.ec == std::errc() && result.ptr == buffer + n && std::isfinite(value);
}

std::int32_t ParseThousandths(std::string_view text)
{
    double value = 0;
    if (!ParseDecimalComma(text, value))
        return 0;
    // "12,5" gives 12500. The result is clamped while still a double, since casting one outside
    // the 32-bit range is undefined; "3000000" therefore ends at 2147483647.
    const double scaled = std::round(value * 1000.0);
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(scaled, lo, hi));
}

std::string FormatBreakMarks(std::uint32_t mask)
{
    // Position p stands for bit p-1, so mask 5 gives "P.P" followed by dots.
    std::string text(kMaxStunden, '.');
    for (std::size_t p = 1; p <= kMaxStunden; ++p)
        if (mask & (1u << (p - 1)))
            text[p - 1] = 'P';
    return text;
}

std::uint32_t ParseBreakMarks(std::string_view text)
{
    std::uint32_t mask = 0;
    for (std::size_t p = 1; p <= std::min(text.size(), kMaxStunden); ++p)
        if (text[p - 1] == 'P')
            mask |= 1u << (p - 1);
    return mask;
}

std::string FormatTimeGridDayTimes(const tdaten2& plan, int day, int grid)
{
    const TZeitraster* raster = plan.timeGrid(grid);
    if (!raster || day < 1 || day > static_cast<int>(kMaxTage))
        return {};
    const std::size_t periods = std::min<std::size_t>(plan.StundenProTag, kMaxStunden);
    bool differs = false;
    // Slot number 0 means the period has no slot on this day; such periods do not count as a
    // difference.
    for (std::size_t p = 1; p <= periods && !differs; ++p)
        if (const std::size_t s = plan.slotAt(static_cast<std::size_t>(day), p))
            differs = raster->Slots[s].Beginn != plan.Stunden[p].Beginn || raster->Slots[s].Ende != plan.Stunden[p].Ende;
    // An empty text makes ApplyTimeGridDayTimes stop at once, so the grid keeps the times it has.
    if (!differs)
        return {};
    std::string text;
    for (std::size_t p = 1; p <= periods; ++p) {
        if (const std::size_t s = plan.slotAt(static_cast<std::size_t>(day), p)) {
            text += FormatClockTime(raster->Slots[s].Beginn);
            text += '-';
            text += FormatClockTime(raster->Slots[s].Ende);
        } else {
            // The placeholder keeps the later items at their period; without it they would all
            // move up by one.
            text += '-';
        }
        text += '|';
    }
    return text;
}

namespace {

std::uint16_t clockField(std::string_view text)
{
    // The upper limit leaves 5535 minutes of room below the largest 16-bit value.
    return static_cast<std::uint16_t>(std::clamp<std::int32_t>(ParseClockTime(text), 0, kMaxClockMinutes));
}

} // namespace

void ApplyTimeGridDayTimes(tdaten2& plan, std::string_view text, int day, int grid)
{
    TZeitraster* raster = plan.timeGrid(grid);
    if (!raster || day < 1 || day > static_cast<int>(kMaxTage))
        return;
    const std::size_t periods = std::min<std::size_t>(plan.StundenProTag, kMaxStunden);
    for (std::size_t p = 1; p <= periods; ++p) {
        const size_t bar = text.find('|');
        // An item counts only with its closing bar; whatever follows the last bar is ignored.
        if (bar == std::string_view::npos)
            break;
        const std::string_view item = text.substr(0, bar);
        text.remove_prefix(bar + 1);
        const std::size_t s = plan.slotAt(static_cast<std::size_t>(day), p);
        // The item has already been taken off the text, so skipping a period without a slot keeps
        // the rest aligned.
        if (!s)
            continue;
        // Without a dash the whole item is the start time and the end stays as it was; a lone "-"
        // changes neither.
        const size_t dash = item.find('-');
        const std::string_view start = item.substr(0, dash);
        const std::string_view end = dash == std::string_view::npos ? std::string_view{} : item.substr(dash + 1);
        if (!start.empty())
            raster->Slots[s].Beginn = clockField(start);
        if (!end.empty())
            raster->Slots[s].Ende = clockField(end);
    }
}

// The first five letters can combine, so 0x101 gives "VT".
std::string FormatTimeSettingLetters(std::uint16_t z)
{
    std::string text;
    if (z & TimeSetting::Vormittag)
        text += 'V';
    if (z & TimeSetting::Mittag)
        text += 'M';
    if (z & TimeSetting::Nachmittag)
        text += 'N';
    if (z & TimeSetting::Tage)
        text += 'T';
    if (z & TimeSetting::E)
        text += 'E';
    // These modes stand alone; the last of them wins.
    if (z & TimeSetting::Randstunde)
        text.assign(1, 'R');
    if (z & TimeSetting::RandMittag)
        text.assign(1, 'r');
    if (z & TimeSetting::Stunden)
        text.assign(1, 'S');
    if (z & TimeSetting::Zeitfilter)
        text.assign(1, 'F');
    return text;
}

std::string FormatTimeSettingDetails(const tdaten2& plan, std::uint16_t z, std::uint16_t wert)
{
    std::string text;
    if (z & TimeSetting::Tage) {
        // With `wert` 5 the text lists days 1 and 3: "T|", then each short name followed by a bar.
        text = "T|";
        for (std::size_t d = 1; d <= std::min<std::size_t>(plan.TageZahl, kMaxTage); ++d)
            if (wert & (1u << (d - 1)))
                text.append(plan.Tage[d].Kuerzel.view()).append(1, '|');
    }
    if (z & TimeSetting::Stunden) {
        text = "S|";
        // `wert` has 16 bits, so periods after the 16th cannot be named here.
        for (std::size_t p = 1; p <= std::min<std::size_t>(plan.StundenProTag, 16); ++p)
            if (wert & (1u << (p - 1)))
                text.append(plan.Stunden[p].Kuerzel.view()).append(1, '|');
    }
    if (z & TimeSetting::Zeitfilter)
        text.append(1, 'Y').append(std::to_string(wert));
    return text;
}

void ParseTimeSetting(const tdaten2& plan, std::string_view letters, std::string_view details,
                      std::uint16_t& zeitvorgabe, std::uint16_t& wert)
{
    std::uint16_t z = 0;
    for (char c : letters) {
        switch (c) {
        case 'V': z |= TimeSetting::Vormittag; break;
        case 'M': z |= TimeSetting::Mittag; break;
        case 'N': z |= TimeSetting::Nachmittag; break;
        case 'T': z |= TimeSetting::Tage; break;
        case 'E': z |= TimeSetting::E; break;
        }
    }
    // These checks replace all bits gathered so far, in the same order as
    // FormatTimeSettingLetters, so the last match wins here too: "VS" is read as Stunden alone.
    auto has = [&](char c) { return letters.find(c) != std::string_view::npos; };
    if (has('R'))
        z = TimeSetting::Randstunde;
    if (has('r'))
        z = TimeSetting::RandMittag;
    if (has('S'))
        z = TimeSetting::Stunden;
    if (has('F'))
        z = TimeSetting::Zeitfilter;

    std::uint16_t w = 0;
    const bool needsDetails = z & (TimeSetting::Tage | TimeSetting::Stunden | TimeSetting::Zeitfilter);
    // A day, period or filter mode says nothing without its value, so letters combined with it,
    // such as the V in "VT", are dropped as well.
    if (needsDetails && details.empty()) {
        z = 0;
    } else if (!details.empty()) {
        auto names = [&](std::string_view prefix, TKLRArt kind, std::size_t bits) {
            // A wrong prefix clears `z` of the enclosing function, which discards the setting.
            if (details.substr(0, prefix.size()) != prefix) {
                z = 0;
                return;
            }
            std::string_view rest = details.substr(prefix.size());
            while (!rest.empty()) {
                const size_t bar = rest.find('|');
                const std::string_view item = rest.substr(0, bar);
                rest = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
                if (item.empty())
                    continue;
                // Names are looked up in the plan, so days and periods must have their short names
                // by now. A number outside 1..bits is skipped, which also keeps the shift within
                // 16 bits; the other names still count.
                const std::uint16_t n = FindEntityByShortName(plan, kind, item);
                if (n >= 1 && n <= bits)
                    w |= static_cast<std::uint16_t>(1u << (n - 1));
            }
        };
        if (z & TimeSetting::Tage) {
            names("T|", EntityKind::Days, kMaxTage);
        } else if (z & TimeSetting::Stunden) {
            names("S|", EntityKind::Periods, 16);
        } else if (z & TimeSetting::Zeitfilter) {
            if (details.front() != 'Y')
                z = 0;
            else
                w = static_cast<std::uint16_t>(std::clamp(ParseInteger(details.substr(1), 0), 0, 0xFFFF));
        }
    }
    if (z == 0)
        w = 0;
    // Both outputs are written only here and in every case, so older values in them never survive.
    zeitvorgabe = z;
    wert = w;
}

// Bits without a table entry are not written. With kUnitFlags, 0x30 gives "Gk".
std::string FormatFlagLetters(std::uint32_t flags, const FlagLetter* table, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        if (flags & table[i].bit)
            text += table[i].letter;
    return text;
}

std::uint16_t ParseFlagLetters(std::string_view text, const FlagLetter* table, std::size_t count)
{
    std::uint16_t flags = 0;
    // Order and repetition do not matter, but case does: with kUnitFlags "kG" gives 0x30 again,
    // while "g" sets nothing.
    for (std::size_t i = 0; i < count; ++i)
        if (text.find(table[i].letter) != std::string_view::npos)
            flags |= table[i].bit;
    return flags;
}

} // namespace korva

