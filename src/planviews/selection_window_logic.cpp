/*
 * Holds the selection window's rules as free functions without state of their own: numeric kinds
 * become captions, letters become kinds, and presets or ranges become members of a TAuswahlMenge.
 * Kinds are read by their full number or by their last digit, so a new kind has to fit both
 * readings. The half-day presets clear the set first and then add positions, either as a range or
 * through the day order where positions and slot numbers differ.
 */
#include "planviews/selection_window_logic.h"

#include "planviews/view_services.h"
#include "plandata/program_state.h"
#include "plandata/basic_helpers.h"
#include "plandata/tdaten2.h"

#include <algorithm>

namespace korva {

bool IsUnitSelectionKind(TKLRArt kind)
{
    // The last digit decides, so 6, 16 and 26 count alike, while 160 ends in 0 and does not.
    return kind % 10 == 6 || kind % 10 == 7;
}

bool IsToolSelectionKind(TKLRArt kind)
{
    return IsUnitSelectionKind(kind) || kind == 42;
}

std::string SelectionLabelText(TKLRArt kind, TKLRArt secondKind)
{
    // Full numbers come first because 19, 29 and 39 end in 9 and 110 to 220 end in 0, digits that
    // the second switch does not handle. The byte escape stops at the h, which is no hex digit.
    switch (kind) {
    case 19: case 29: case 39: return "Gruppe(n) ausw\xE4hlen ";
    case 110: return "Tag(e) ausw\xE4hlen ";
    case 120: return "Stunde(n) ausw\xE4hlen";
    case 130: case 140: return "Tag-Stunde(n) ausw\xE4hlen";
    case 150: return "Klassenstufe(n) ausw\xE4hlen";
    case 160: return "Kopplung(en) ausw\xE4hlen";
    case 170: return "Aufsicht(en) ausw\xE4hlen";
    case 180: return "Aufsicht-Ort(e) ausw\xE4hlen";
    case 190: case 200: return "Aufsicht-Zeit(en) ausw\xE4hlen";
    case 210: return "Fachraumgruppe(n) ausw\xE4hlen";
    case 220: return "Monat(e) ausw\xE4hlen";
    }
    switch (kind % 10) {
    case 1: return secondKind == 2 ? "Klasse oder Lehrkraft ausw\xE4hlen" : "Klasse(n) ausw\xE4hlen";
    case 2: return "Lehrkraft ausw\xE4hlen  ";
    case 3: return "Raum ausw\xE4hlen";
    case 4: return "Fach ausw\xE4hlen";
    case 5: case 6: case 7: return "Unterrichtseinheiten  ";
    case 8: return "Sonderstunde(n) ausw\xE4hlen";
    }
    return {};
}

TKLRArt SelectionKindOfLetter(char letter)
{
    // Case changes the meaning: s gives 120 but S gives 140, and m gives 39 while M gives 1.
    switch (letter) {
    case 'K': case 'M': case 'k': return 1;
    case 'L': case 'l': return 2;
    case 'R': case 'r': case 'p': return 3;
    case 'f': case 'g': return 4;
    case 'x': return 8;
    case 'n': return 19;
    case 'h': return 29;
    case 'm': return 39;
    case 't': return 110;
    case 's': return 120;
    case 'S': return 140;
    case 'u': return 150;
    case 'o': return 160;
    case 'a': return 170;
    case 'O': return 180;
    case 'z': return 190;
    case 'Z': return 200;
    case 'P': case 'T': return 220;
    case 'c': return 240;
    case 'V': return 250;
    }
    return 0;
}

bool IsWholeSelection(const tdaten2& plan, TKLRArt kind, const TAuswahlMenge& set)
{
    const std::size_t count = CountEntitiesOfKind(plan, kind);
    return count == 0 || CountSetMembers(set, 1, count) == count;
}

int ChronologicalPositionOfSlot(const tdaten2& plan, int slot)
{
    // The cap keeps the index inside the 1-based order table. With slot 7 stored at index 3, slot
    // 7 gives position 3.
    const int count = std::min<int>(plan.SlotZahl, kMaxSlots);
    for (int i = 1; i <= count; ++i)
        if (plan.SlotChronologisch[static_cast<std::size_t>(i)] == slot)
            return i;
    return 0;
}

bool FillDayHalfSelection(const tdaten2& plan, TKLRArt kind, bool morning, TAuswahlMenge& set)
{
    ClearSet(set);
    const int days = std::min<int>(plan.TageZahl, kMaxTage);
    const int slots = std::min<int>(plan.SlotZahl, kMaxSlots);
    const int morningSlots = std::min<int>(plan.MorgenSlotZahl, slots);
    const int periods = std::min<int>(plan.StundenProTag, kMaxStunden);
    switch (kind) {
    case 120: {
        if (morning) {
            // The latest morning end of the days counts here, the earliest one in the afternoon
            // branch. With ends 5 and 6 the morning takes periods 1 to 6 and the afternoon starts
            // at 6, so period 6 is in both.
            int m = 0;
            for (int d = 1; d <= days; ++d)
                m = std::max<int>(m, plan.Tage[static_cast<std::size_t>(d)].Vormittagsende);
            // ApplyPositionRange sorts its ends, so an empty range from 1 to 0 would select 0 and
            // 1. This guard and those in the other branches prevent that.
            if (m >= 1)
                ApplyPositionRange(set, 1, std::min(m, periods), true);
        } else {
            int m = periods;
            for (int d = 1; d <= days; ++d)
                m = std::min<int>(m, plan.Tage[static_cast<std::size_t>(d)].Vormittagsende);
            if (m + 1 <= periods)
                ApplyPositionRange(set, m + 1, periods, true);
        }
        return true;
    }
    case 130:
        if (morning && morningSlots >= 1)
            ApplyPositionRange(set, 1, morningSlots, true);
        if (!morning && morningSlots + 1 <= slots)
            ApplyPositionRange(set, morningSlots + 1, slots, true);
        return true;
    // Kind 140 counts positions in day order, so the slots of the half day are translated one by
    // one. A slot without a position is skipped and turns the result false.
    case 140: {
        bool complete = true;
        const int from = morning ? 1 : morningSlots + 1;
        const int to = morning ? morningSlots : slots;
        for (int s = from; s <= to; ++s) {
            const int position = ChronologicalPositionOfSlot(plan, s);
            if (position == 0)
                complete = false;
            else
                IncludeSetMember(static_cast<std::size_t>(position), set);
        }
        return complete;
    }
    }
    return true;
}

void ApplyPositionRange(TAuswahlMenge& set, int from, int to, bool add)
{
    // The ends are sorted and then cut to the set's bounds: -3 to 2 becomes 0 to 2, and a range
    // wholly above the last member leaves the loop empty.
    const int low = std::max(0, std::min(from, to));
    const int high = std::min<int>(std::max(from, to), TAuswahlMenge::kMembers - 1);
    for (int p = low; p <= high; ++p)
        AssignSetMember(static_cast<std::size_t>(p), set, add);
}

void FillDateList(TAdHocNameList& list, const DayRange& range)
{
    list.Anzahl = 0;
    // The counter is raised before the write, so index 0 stays unused and size minus one entries
    // fit; later days are dropped.
    const int capacity = static_cast<int>(list.Namen.size()) - 1;
    for (std::chrono::sys_days day = range.first; day <= range.last && list.Anzahl < capacity; day += std::chrono::days(1))
        list.Namen[++list.Anzahl] = FormatDayMonth(std::chrono::year_month_day(day));
}

std::optional<InputSelectionSetup> InputSelectionFor(int planKind, int entity, int slot)
{
    InputSelectionSetup setup;
    switch (planKind) {
    case 6:
        setup.kind = 6;
        setup.secondKind = 18;
        setup.klasse = entity;
        return setup;
    case 7:
        setup.kind = 7;
        setup.secondKind = 28;
        setup.teacher = entity;
        return setup;
    case 3:
        setup.kind = 42;
        setup.secondKind = 38;
        setup.room = entity;
        setup.slot = slot;
        return setup;
    }
    return std::nullopt;
}

} // namespace korva
