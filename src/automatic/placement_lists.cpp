// Placement lists: snapshots, comparison and the stored-list file.

#include "automatic/placement_lists.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/slot_access.h"
#include "plandata/selection_sets.h"
#include "plandata/tdaten2.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/files.h"
#include "platform/text_lines.h"

#include <charconv>

namespace korva {

namespace {

// The first line of a file has to equal this text exactly, or ParsePlacementLists refuses the
// whole file.
constexpr std::string_view kHeader = "Korva-Setzlisten 1";
// Room for 100 full lists of text form; anything larger is not a file of ours.
constexpr std::uintmax_t kMaxListFileBytes = 64u * 1024u * 1024u;

// Slots outside 1 to kMaxSlots are dropped, among them the 0 of a step without a placement, so the
// set is never indexed out of its range.
void addSlot(TSlotSet& set, std::size_t slot)
{
    if (slot >= 1 && slot <= kMaxSlots)
        IncludeSetMember(slot, set);
}

// Empty fields are kept and there is at least one field, even for an empty line: "S;1;;5" gives
// four, the third empty. The views point into the line and live no longer than its text.
std::vector<std::string_view> splitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find(';', start);
        fields.push_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return fields;
        start = end + 1;
    }
}

// The whole field has to be a number within the inclusive bounds: "12x", an empty field and a
// value too large for 64 bits all fail. `value` may have been overwritten even where the result is
// false.
bool toNumber(std::string_view text, std::int64_t low, std::int64_t high, std::int64_t& value)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

} // namespace

void SnapshotCurrentList(const Tpool& pool, TAblauf_Speicher& list)
{
    // Only levels 1 to `Anzahl` count; what the stack holds above them has no meaning.
    list.Eintraege = pool.Stack();
    list.Anzahl = pool.StackDepth();
    list.Name = "aktuelle Liste";
}

TAblauf_Speicher StoreCurrentList(const Tpool& pool, const std::string& name)
{
    TAblauf_Speicher list;
    list.Eintraege = pool.Stack();
    list.Anzahl = pool.StackDepth();
    list.Name = name;
    return list;
}

// Collects the slots where the unit was placed after the run mark, by a step itself or forced by
// one. With a mark of 4 and seven levels it reads levels 5 to 7; a list with a count of -1 gives
// an empty set. For a block only its first slot is entered.
TSlotSet SlotsOfUnitInList(const TAblauf_Speicher& list, std::int32_t unit, std::size_t runMark)
{
    TSlotSet slots{};
    const std::int32_t last = std::min<std::int32_t>(list.Anzahl, static_cast<std::int32_t>(kMaxStufen));
    for (std::int32_t level = static_cast<std::int32_t>(runMark) + 1; level <= last; ++level) {
        const TStufe& step = list.Eintraege[static_cast<std::size_t>(level)];
        if (step.Einheit == unit)
            addSlot(slots, step.Slot);
        // The stored count is capped at the room of the array, whose entries start at 1.
        const std::size_t forced = std::min<std::size_t>(step.Zwangzahl, kMaxStufenZwang);
        for (std::size_t i = 1; i <= forced; ++i)
            if (step.Zwang[i].Einheit == unit)
                addSlot(slots, step.Zwang[i].Slot);
    }
    return slots;
}

// Both lists are read from the pool's present run mark on, so what was placed before the run never
// shows as a difference. Units come in ascending order; once the table is full, further
// differences are left out.
std::vector<TListenUnterschied> ComparePlacementLists(const Tpool& pool, const TAblauf_Speicher& first,
                                                      const TAblauf_Speicher& second)
{
    std::vector<TListenUnterschied> rows;
    const tdaten2* plan = pool.Plan();
    if (!plan)
        return rows;
    for (std::size_t u = 1; u <= plan->EinheitenZahl; ++u) {
        if (!pool.IsUnitInPool(static_cast<int>(u), 2))
            continue;
        TListenUnterschied row;
        row.Einheit = static_cast<std::int32_t>(u);
        row.Slots1 = SlotsOfUnitInList(first, row.Einheit, pool.RunMark());
        row.Slots2 = SlotsOfUnitInList(second, row.Einheit, pool.RunMark());
        bool differs = false;
        for (std::size_t s = 1; s <= plan->SlotZahl && !differs; ++s)
            differs = IsSetMember(s, row.Slots1) != IsSetMember(s, row.Slots2);
        if (differs && rows.size() < kMaxListenUnterschiede)
            rows.push_back(row);
    }
    return rows;
}

// The stored list is the first of the comparison and the present stack the second, so only slots
// new since the list are returned. If unit 12 stood at 3 and 8 and now stands at 3 and 9, the
// result is (12, 9); the slot 8 it left is not reported.
std::vector<std::pair<std::int32_t, std::uint8_t>> ChangedPlacements(const Tpool& pool, const TAblauf_Speicher& list)
{
    std::vector<std::pair<std::int32_t, std::uint8_t>> changed;
    TAblauf_Speicher current;
    SnapshotCurrentList(pool, current);
    for (const TListenUnterschied& row : ComparePlacementLists(pool, list, current))
        for (std::size_t s = 1; s <= kMaxSlots; ++s)
            if (IsSetMember(s, row.Slots2) && !IsSetMember(s, row.Slots1))
                changed.emplace_back(row.Einheit, static_cast<std::uint8_t>(s));
    return changed;
}

// Gives the cells to change in the plan of one class or teacher so that it shows `list` instead of
// `working`: pairs of slot and unit, where unit 0 empties the cell. If unit 7 stands at slot 10 in
// `working` and at 14 in `list`, the result is (10, 0) and (14, 7).
std::vector<std::pair<std::size_t, std::int32_t>> ListPlanCells(const tdaten2& plan, const TAblauf_Speicher& working,
                                                                const TAblauf_Speicher& list, int kind,
                                                                std::size_t entity)
{
    std::vector<std::pair<std::size_t, std::int32_t>> cells;
    // Compares addresses, not contents: the working list itself needs no changes to be shown.
    if (&list == &working)
        return cells;
    // The range test has to come first, because `write` uses the unit as an index and the entry of
    // the placements forced at the start has unit 0.
    const auto concerns = [&](std::int32_t unit) {
        if (unit < 1 || static_cast<std::size_t>(unit) > plan.EinheitenZahl)
            return false;
        return kind == 2 ? DoesRingContainTeacher(plan, entity, static_cast<std::size_t>(unit))
                         : DoesRingContainClass(plan, entity, static_cast<std::size_t>(unit));
    };
    // Every period of the placement's block, on the slot's day from the slot on.
    const auto write = [&](std::int32_t unit, std::size_t slot, std::int32_t value) {
        // A block size of 0 still fills one period.
        const int block = std::max<int>(1, plan.Einheiten[static_cast<std::size_t>(unit)]->Blockgroesse);
        for (int i = 0; i < block; ++i) {
            const std::size_t s = slots::sameDayNeighbour(plan, slot, i);
            // No neighbour is left on this day, so the rest of the block is cut off.
            if (s == 0)
                break;
            // Each slot has one cell and a later write replaces its value; the order of the two
            // plays below relies on this.
            auto at = std::find_if(cells.begin(), cells.end(), [s](const auto& c) { return c.first == s; });
            if (at == cells.end())
                cells.emplace_back(s, value);
            else
                at->second = value;
        }
    };
    const auto play = [&](const TAblauf_Speicher& source, bool keep) {
        const std::int32_t last = std::min<std::int32_t>(source.Anzahl, static_cast<std::int32_t>(kMaxStufen));
        for (std::int32_t level = 1; level <= last; ++level) {
            const TStufe& step = source.Eintraege[static_cast<std::size_t>(level)];
            if (concerns(step.Einheit))
                write(step.Einheit, step.Slot, keep ? step.Einheit : 0);
            for (std::size_t i = 1; i <= std::min<std::size_t>(step.Zwangzahl, kMaxStufenZwang); ++i)
                if (concerns(step.Zwang[i].Einheit))
                    write(step.Zwang[i].Einheit, step.Zwang[i].Slot, keep ? step.Zwang[i].Einheit : 0);
        }
    };
    // Clearing has to come first: a unit at the same slot in both lists is written as 0 and then
    // as itself, so it stays. The other way round it would vanish.
    play(working, false);
    play(list, true);
    std::sort(cells.begin(), cells.end());
    return cells;
}

std::vector<std::string> DifferenceRowTexts(const tdaten2& plan, const TListenUnterschied& row)
{
    return {FormatUnitText(plan, row.Einheit), FormatSlotSet(plan, row.Slots1), FormatSlotSet(plan, row.Slots2)};
}

// Writes a head line per list, then an S line per level, each followed by a Z line per forced
// placement. "S;3;5;120;17;40" is level 3 with class 5, unit 120, slot 17 and rating 40. The sum
// of the forced ratings is not written, since reading adds it up again.
std::string FormatPlacementLists(const std::vector<TAblauf_Speicher>& lists)
{
    std::string text(kHeader);
    text += "\r\n";
    for (const TAblauf_Speicher& list : lists) {
        std::string name = list.Name;
        // A semicolon or line break in the name would split the head line, so "A;B" is stored as
        // "A B".
        for (char& c : name)
            if (c == ';' || c == '\r' || c == '\n')
                c = ' ';
        // A list never filled, with a count of -1, is written as one of 0 levels.
        const std::int32_t count = std::clamp<std::int32_t>(list.Anzahl, 0, static_cast<std::int32_t>(kMaxStufen));
        text += "Liste;" + name + ";" + std::to_string(count) + "\r\n";
        for (std::int32_t level = 1; level <= count; ++level) {
            const TStufe& s = list.Eintraege[static_cast<std::size_t>(level)];
            text += "S;" + std::to_string(level) + ";" + std::to_string(s.Klasse) + ";" + std::to_string(s.Einheit) +
                    ";" + std::to_string(s.Slot) + ";" + std::to_string(s.Bewertung) + "\r\n";
            const std::size_t forced = std::min<std::size_t>(s.Zwangzahl, kMaxStufenZwang);
            for (std::size_t i = 1; i <= forced; ++i)
                text += "Z;" + std::to_string(level) + ";" + std::to_string(s.Zwang[i].Einheit) + ";" +
                        std::to_string(s.Zwang[i].Slot) + ";" + std::to_string(s.Zwang[i].Bewertung) + "\r\n";
        }
    }
    return text;
}

// Reads into a list of its own and hands it over only at the end, so `lists` stays as it was when
// a line is refused. Every failure sets `error`.
bool ParsePlacementLists(std::string_view text, std::vector<TAblauf_Speicher>& lists, std::string& error)
{
    std::vector<TAblauf_Speicher> read;
    std::size_t lineNumber = 0;
    auto fail = [&](const std::string& why) {
        error = "Die Setzlisten-Datei ist besch\xE4" "digt (Zeile " + std::to_string(lineNumber) + "): " + why;
        return false;
    };
    for (const std::string_view line : platform::splitLines(text, platform::LineEnds::Lf)) {
        // Empty lines count too, so that the number in a message matches the line in an editor.
        ++lineNumber;
        if (lineNumber == 1) {
            if (line != kHeader) {
                error = "Die Datei enth\xE4lt keine Setzlisten.";
                return false;
            }
            continue;
        }
        if (line.empty())
            continue;
        const std::vector<std::string_view> f = splitFields(line);
        std::int64_t v[5] = {};
        if (f[0] == "Liste") {
            // The count is bounded here because the levels of the lines that follow are checked
            // against it before they index the entries.
            if (f.size() != 3 || !toNumber(f[2], 0, kMaxStufen, v[0]))
                return fail("Kopfzeile einer Liste ung\xFCltig.");
            if (read.size() >= kMaxGespeicherteListen)
                return fail("Mehr als " + std::to_string(kMaxGespeicherteListen) + " Listen.");
            read.emplace_back();
            read.back().Name = std::string(f[1]);
            read.back().Anzahl = static_cast<std::int32_t>(v[0]);
            continue;
        }
        if (read.empty())
            return fail("Eintrag vor der ersten Liste.");
        // Taken anew for each line, since adding a list may move those read before.
        TAblauf_Speicher& list = read.back();
        if (f[0] == "S") {
            // The bounds keep the level inside the list and let the values fit the narrower fields
            // they are cast to. Unit 0 is allowed here, unlike in a Z line, because the entry of
            // the placements forced at the start has no unit of its own.
            if (f.size() != 6 || !toNumber(f[1], 1, list.Anzahl, v[0]) || !toNumber(f[2], 0, 400, v[1]) ||
                !toNumber(f[3], 0, 2047, v[2]) || !toNumber(f[4], 0, kMaxSlots, v[3]) ||
                !toNumber(f[5], INT32_MIN, INT32_MAX, v[4]))
                return fail("Stufe ung\xFCltig.");
            TStufe& s = list.Eintraege[static_cast<std::size_t>(v[0])];
            s.Klasse = static_cast<std::uint16_t>(v[1]);
            s.Einheit = static_cast<std::int32_t>(v[2]);
            s.Slot = static_cast<std::uint8_t>(v[3]);
            s.Bewertung = static_cast<std::int32_t>(v[4]);
        } else if (f[0] == "Z") {
            if (f.size() != 5 || !toNumber(f[1], 1, list.Anzahl, v[0]) || !toNumber(f[2], 1, 2047, v[1]) ||
                !toNumber(f[3], 1, kMaxSlots, v[2]) || !toNumber(f[4], INT32_MIN, INT32_MAX, v[3]))
                return fail("Erzwungene Setzung ung\xFCltig.");
            TStufe& s = list.Eintraege[static_cast<std::size_t>(v[0])];
            // Tested before the count is raised, so the index below stays within the array.
            if (s.Zwangzahl >= kMaxStufenZwang)
                return fail("Zu viele erzwungene Setzungen einer Stufe.");
            // Raised first because the entries start at 1: the first Z line of a level fills
            // Zwang[1].
            ++s.Zwangzahl;
            s.Zwang[s.Zwangzahl] = {static_cast<std::uint16_t>(v[1]), static_cast<std::uint8_t>(v[2]),
                                    static_cast<std::int32_t>(v[3])};
            // Restores the sum the file leaves out: forced ratings of 30 and -10 give 20.
            s.ZwangSumme += s.Zwang[s.Zwangzahl].Bewertung;
        } else {
            return fail("Unbekannte Zeile.");
        }
    }
    // A text without a single line never reached the header test above and is refused here.
    if (lineNumber == 0) {
        error = "Die Datei enth\xE4lt keine Setzlisten.";
        return false;
    }
    lists = std::move(read);
    return true;
}

bool WritePlacementListFile(const std::filesystem::path& path, const std::vector<TAblauf_Speicher>& lists,
                            std::string& error)
{
    const platform::FileResult result = platform::writeFileAtomically(path, FormatPlacementLists(lists));
    if (!result)
        error = "Die Setzlisten konnten nicht gespeichert werden: " + result.error;
    return static_cast<bool>(result);
}

// A file above the size limit or one that can't be read fails before parsing; `lists` is then
// unchanged and `error` carries the cause.
bool ReadPlacementListFile(const std::filesystem::path& path, std::vector<TAblauf_Speicher>& lists,
                           std::string& error)
{
    std::string cause;
    const std::optional<std::string> text = platform::readWholeFile(path, kMaxListFileBytes, &cause);
    if (!text) {
        error = "Die Setzlisten konnten nicht gelesen werden: " + cause;
        return false;
    }
    return ParsePlacementLists(*text, lists, error);
}

bool WriteProtocolFile(const std::filesystem::path& path, const std::vector<std::string>& lines, std::string& error)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    const platform::FileResult result = platform::writeFileAtomically(path, text);
    if (!result)
        error = "Das Protokoll konnte nicht gespeichert werden: " + result.error;
    return static_cast<bool>(result);
}

} // namespace korva
