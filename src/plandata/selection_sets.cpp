/*
 * Copies slots between the two set types and translates selection sets to text and back.
 * EncodeSelectionSet writes whichever list of names is shorter, members or non-members;
 * DecodeSelectionSet starts from an empty or full set accordingly and looks up each name with
 * FindEntityIndexByName. The text holds names rather than indexes, so it is read against the
 * entities of the plan passed in.
 */
#include "plandata/selection_sets.h"

#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include <algorithm>
#include <charconv>

namespace korva {

namespace {

constexpr std::string_view kAll = "@";
constexpr std::string_view kAllBut = "@@-";

} // namespace

void ConvertSlotSet(const tdaten2& plan, TSlotSet& slots, TAuswahlMenge& selection, int direction)
{
    // Members above this limit are not copied, and as the target is cleared first they are missing
    // from it.
    const std::size_t last = std::min<std::size_t>(plan.SlotZahl, kMaxSlots);
    if (direction == 0) {
        ClearSet(selection);
        for (std::size_t s = 1; s <= last; ++s)
            if (IsSetMember(s, slots))
                IncludeSetMember(s, selection);
    } else if (direction == 1) {
        ClearSet(slots);
        for (std::size_t s = 1; s <= last; ++s)
            if (IsSetMember(s, selection))
                IncludeSetMember(s, slots);
    }
}

std::string FormatSlotSet(const tdaten2& plan, const TSlotSet& slots)
{
    std::string text;
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
        if (IsSetMember(s, slots))
            text += FormatSlotShortLabel(plan, s) + " ";
    return text;
}

std::string EncodeSelectionSet(const tdaten2& plan, const TAuswahlMenge& set, TKLRArt kind)
{
    if (IsSetFull(set))
        return std::string(kAll);
    const std::size_t count = CountEntitiesOfKind(plan, kind);
    const std::size_t members = CountSetMembers(set, 1, count);
    // With 10 entities, 5 members are listed by name (10 >= 10), but 6 members give "@@-|" and the
    // 4 others.
    const bool listMembers = count >= 2 * members;
    std::string text = listMembers ? std::string() : std::string(kAllBut) + "|";
    // One loop serves both forms: it picks members when listMembers is true and non-members when
    // it is false.
    for (std::size_t n = 1; n <= count; ++n)
        if (IsSetMember(n, set) == listMembers)
            text += GetEntityName(plan, n, kind) + "|";
    return text;
}

void DecodeSelectionSet(const tdaten2& plan, std::string_view text, TKLRArt kind, TAuswahlMenge& result)
{
    if (text == kAll) {
        FillSet(result);
        return;
    }
    ClearSet(result);
    bool include = true;
    const char separator = text.find('\xFE') != std::string_view::npos ? '\xFE' : '|';
    while (!text.empty()) {
        const std::size_t end = text.find(separator);
        const std::string_view token = text.substr(0, end);
        // The last name may lack its separator; then the rest of the text is the token and the
        // loop ends.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // The marker refills the set, so names before it lose their effect and names after it are
        // removed.
        if (token == kAllBut) {
            FillSet(result);
            include = false;
        } else if (!token.empty()) {
            if (const int n = FindEntityIndexByName(plan, kind, token); n > 0)
                AssignSetMember(static_cast<std::size_t>(n), result, include);
        }
    }
}

int FindEntityIndexByName(const tdaten2& plan, TKLRArt kind, std::string_view name)
{
    if (kind == EntityKind::Pupils) {
        long long number = 0;
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
        // The whole text must be a number: "12a", an empty text and a number too large for the
        // type all give -1.
        if (error != std::errc() || end != name.data() + name.size())
            return -1;
        // A pupil number the plan does not hold is no pupil.
        return number >= 1 && number <= plan.SchuelerZahl ? static_cast<int>(number) : 0;
    }
    if (name.empty())
        return 0;
    int found = 0;
    const std::size_t count = CountEntitiesOfKind(plan, kind);
    for (std::size_t n = 1; n <= count; ++n)
        if (GetEntityName(plan, n, kind) == name)
            found = static_cast<int>(n);
    return found;
}

} // namespace korva
