/*
 * Turns the choices of the wish page into calls on the shared wish list and keeps no state of its
 * own. Filters become new wishes through AddWish, typed lines are checked before they are parsed,
 * and a display filter selects the indexes to be listed or saved. These indexes shift when a wish
 * is deleted, so a shown list has to be built again after a change.
 */
#include "distribution/teacher_wishes_page_model.h"

#include "distribution/distribution_services.h"
#include "distribution/teacher_wishes.h"
#include "plandata/entity_kinds.h"
#include "plandata/tdaten2.h"

#include <algorithm>

namespace korva {

namespace {

constexpr int kLastYearLevel = 13;

std::size_t lookUp(const tdaten2& plan, TKLRArt kind, std::string_view name)
{
    return name.empty() ? 0 : FindEntityByShortName(plan, kind, name);
}

} // namespace

// The items run from the strongest wish to the strongest ban: 0 gives 3 and 3 gives -1. An item
// out of range, such as -1, gives 0, and then nothing is entered.
int WishValueOfItem(int item)
{
    static constexpr int kValues[] = {3, 2, 1, -1, -2, -3};
    return item >= 0 && item < 6 ? kValues[item] : 0;
}

// Enters the product of the choices: 2 teachers, 3 subjects and 4 classes make 24 wishes. The
// result is taken from the growth of the list because AddWish can refuse an entry silently.
std::size_t EnterWishesFromFilters(const tdaten2& plan, const WishEntryInput& input)
{
    const int value = WishValueOfItem(input.valueItem);
    if (value == 0)
        return 0;
    const std::size_t before = WunschZahl();
    const bool leadership = input.kind == WishEntryKind::Leadership || input.kind == WishEntryKind::LeadershipYears;
    // A negative choice becomes 0, every school type; the later cast to size_t would make it a
    // huge number.
    const int schoolType = std::max(0, input.schoolType);
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        if (!IsSetMember(t, input.teachers))
            continue;
        std::vector<std::size_t> subjects;
        // A leadership has no subject, so the single 0 keeps the same wish from being entered once
        // for each chosen subject.
        if (input.allSubjects || leadership)
            subjects.push_back(0);
        else
            for (std::size_t s = 1; s <= plan.FaecherZahl; ++s)
                if (IsSetMember(s, input.subjects))
                    subjects.push_back(s);
        for (std::size_t s : subjects) {
            switch (input.kind) {
            case WishEntryKind::Classes:
            case WishEntryKind::Leadership:
                for (std::size_t c = 1; c <= plan.KlassenZahl; ++c)
                    if (IsSetMember(c, input.classes))
                        AddWish(plan, input.kind == WishEntryKind::Classes ? 1 : 3, value, t, s, c, -1, 0);
                break;
            case WishEntryKind::YearLevels:
            case WishEntryKind::LeadershipYears:
                // The set counts from 1, so year 0 is member 1 and year 13 is member 14;
                // IsWishShown uses the same shift.
                for (int y = 0; y <= kLastYearLevel; ++y)
                    if (IsSetMember(static_cast<std::size_t>(y + 1), input.years))
                        AddWish(plan, input.kind == WishEntryKind::YearLevels ? 2 : 3, value, t, s, 0, y,
                                static_cast<std::size_t>(schoolType));
                break;
            }
        }
    }
    return WunschZahl() - before;
}

// An unknown mode hides every wish, and so does a name the plan does not know in the teacher,
// class and subject modes.
bool IsWishShown(const tdaten2& plan, std::size_t wish, const WishDisplayFilter& filter)
{
    if (wish < 1 || wish > WunschZahl())
        return false;
    const TWunsch& w = distributionServices().Wunschliste[wish];
    switch (filter.mode) {
    case 0:
        return true;
    case 2: {
        const std::size_t t = lookUp(plan, EntityKind::Teachers, w.Lehrer.str());
        return t != 0 && IsSetMember(t, filter.set);
    }
    case 1: {
        // Leadership wishes stay hidden here even when they name a class of the set.
        if (w.Art != 1)
            return false;
        const std::size_t c = lookUp(plan, EntityKind::Classes, w.Klasse.str());
        return c != 0 && IsSetMember(c, filter.set);
    }
    case 4: {
        // A wish for every subject belongs to no single one, so it is hidden under a subject
        // filter.
        if (w.Fach.str() == "*")
            return false;
        const std::size_t s = lookUp(plan, EntityKind::Subjects, w.Fach.str());
        return s != 0 && IsSetMember(s, filter.set);
    }
    case 150:
        return w.Art == 2 && w.Jahrgang >= 0 && IsSetMember(static_cast<std::size_t>(w.Jahrgang + 1), filter.set);
    default:
        return false;
    }
}

std::vector<std::size_t> ShownWishes(const tdaten2& plan, const WishDisplayFilter& filter)
{
    std::vector<std::size_t> shown;
    for (std::size_t i = 1; i <= WunschZahl(); ++i)
        if (IsWishShown(plan, i, filter))
            shown.push_back(i);
    return shown;
}

// Good lines are taken even when others are refused. The texts are appended to errors without
// clearing it, in the same order as the returned lines.
std::vector<std::string> AddTypedWishLines(const tdaten2& plan, const std::vector<std::string>& lines,
                                           std::vector<std::string>& errors)
{
    std::vector<std::string> refused;
    for (const std::string& line : lines) {
        if (line.empty())
            continue;
        const std::uint16_t bits = CheckWishLine(plan, line);
        if (bits != 0) {
            errors.push_back(DescribeWishLineErrors(line, bits, true));
            refused.push_back(line);
            continue;
        }
        AppendWishLine(plan, line);
    }
    return refused;
}

// An empty result means success, but it also comes back for a wrong index, where nothing is
// changed.
std::string ChangeWishLine(const tdaten2& plan, std::size_t wish, std::string_view line)
{
    if (wish < 1 || wish > WunschZahl())
        return {};
    // The check must come before the parsing, because ParseWishLineInto blanks the entry first and
    // the old wish would be lost.
    const std::uint16_t bits = CheckWishLine(plan, line);
    if (bits != 0)
        return DescribeWishLineErrors(line, bits, true);
    ParseWishLineInto(plan, line, wish);
    distributionServices().Wunschliste[wish].Zeile = std::string(line);
    return {};
}

std::string WishStatusText(const std::string& wishFile)
{
    return wishFile + "  " + std::to_string(WunschZahl()) + " Eintr\xE4ge";
}

// The values are the modes that IsWishShown tests; an item out of range falls back to 0, which
// shows everything.
int WishDisplayModeOfItem(int item)
{
    static constexpr int kModes[] = {0, 2, 1, 4, 150};
    return item >= 0 && item < 5 ? kModes[item] : 0;
}

WishDisplayFilter TeacherDisplayFilter(std::size_t teacher)
{
    WishDisplayFilter filter;
    filter.mode = 2;
    ClearSet(filter.set);
    IncludeSetMember(teacher, filter.set);
    return filter;
}

std::vector<std::string> ShownWishLines(const tdaten2& plan, const WishDisplayFilter& filter)
{
    std::vector<std::string> lines;
    for (std::size_t i : ShownWishes(plan, filter))
        lines.push_back(FormatWishLine(plan, i));
    return lines;
}

// Wishes hidden by the filter do not reach the file; mode 0 writes the whole list.
bool SaveShownWishes(const tdaten2& plan, const WishDisplayFilter& filter, const std::filesystem::path& file)
{
    // The list is left as it is: appending the written lines again would hold every saved
    // wish twice until the next load.
    return WriteLinesToTextFile(file, ShownWishLines(plan, filter));
}

std::string WishPopupCaption(const std::string& line) { return line + " l\xF6schen"; }

// Of several equal lines one call removes just the first.
bool DeleteFirstWishWithLine(const std::string& line)
{
    const int i = FindWishByLine(line);
    if (i < 1)
        return false;
    DeleteWish(static_cast<std::size_t>(i));
    return true;
}

} // namespace korva
