/*
 * Turns the window's mode, start unit or teacher and filters into search calls, and the results
 * into text lines, slot marks and plan changes. The expected order is setMode, then setUpForUnit
 * (modes 0 and 1) or setUpForTeacher (modes 2 and 3), then buildList or searchChains, then choose
 * with execute, or executeChain. The current candidate is a teacher number in mode 1 and a unit
 * number otherwise, with 0 for none, so it has to be reset whenever the mode's subject changes.
 * Found chains live in the shared distributionServices() list and are addressed by 1-based
 * position; both set-up calls empty that list, which makes earlier chain numbers void.
 */
#include "distribution/teacher_exchange_window_logic.h"

#include "basedata/replace_units.h"
#include "basedata/unit_settings.h"
#include "distribution/distribution_services.h"
#include "distribution/supervised_lessons.h"
#include "distribution/teacher_assignment.h"
#include "distribution/teacher_wishes.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/hour_counts.h"
#include "plandata/plain_message.h"
#include "plandata/plan_entries.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "plandata/teacher_evaluation.h"
#include "plandata/undo_ring.h"
#include "plandata/unit_counts.h"

#include <algorithm>

namespace korva {

namespace {

// Colours are laid out as 0x00BBGGRR, so the lowest byte is red: 0x00FFFF is full red plus full
// green, which gives yellow.
constexpr std::uint32_t kYellow = 0x00FFFF;
constexpr std::uint32_t kAqua = 0xFFFF00;
constexpr std::uint32_t kGreen = 0x008000;
constexpr std::uint32_t kLime = 0x00FF00;
constexpr std::uint32_t kRed = 0x0000FF;
// Special hour numbers. In a special-hour set, hour n is stored as member n + 1, so the code below
// adds 1 each time it uses these.
constexpr std::size_t kPresenceHour = 5;
constexpr std::size_t kSeminarHour = 9;

std::string shortTeacher(const tdaten2& plan, std::size_t t)
{
    const TLehrer* l = plan.teacher(t);
    return l ? std::string(l->Kuerzel.view()) : std::string();
}

// Yields 0 for an unknown unit, which callers use as "no teacher"; it never matches a real teacher
// number, since those start at 1.
std::size_t exchangeWindowTeacherOf(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    return e ? e->Lehrer : 0;
}

// Collects the numbers 1..count that satisfy the predicate. Plan entities are numbered from 1, so
// 0 is never tested and a count of 0 gives an empty set.
template <class Pred>
TAuswahlMenge membersWhere(std::size_t count, Pred pred)
{
    TAuswahlMenge set;
    for (std::size_t n = 1; n <= count; ++n)
        if (pred(n))
            IncludeSetMember(n, set);
    return set;
}

} // namespace

// Sets only the special hours and the year range. The subject, class and teacher filters stay
// empty until a set-up call with freshFilters true fills them, so the first set-up should ask for
// that.
TeacherExchangeLogic::TeacherExchangeLogic(tdaten2& plan) : m_plan(plan)
{
    specialHours = DefaultExchangeSpecialHours();
    GetGradeLevelRange(plan, false, yearFrom, yearTo);
}

void TeacherExchangeLogic::setMode(int mode)
{
    // The clamp keeps the mode within 0..3, which the caption and help tables rely on when they
    // index by it; a mode of 7 becomes 3.
    const int next = std::clamp(mode, 0, 3);
    // The chain view survives only a change from mode 0 to mode 0. In the other cases the found
    // chains are dropped with it, so no chain of an earlier view can still be carried out.
    m_chainView = m_chainView && next == 0;
    if (!m_chainView)
        distributionServices().LehrerTauschketten.clear();
    m_mode = next;
    collisions = 0;
}

// Reads the mode and the start unit or teacher, so these must be set first. Modes 0 and 1 narrow
// the subjects to that of the start unit, and without a start unit the subject set stays empty;
// modes 2 and 3 admit every subject.
void TeacherExchangeLogic::setDefaultFilters()
{
    const std::size_t own = m_mode <= 1 ? exchangeWindowTeacherOf(m_plan, m_startUnit) : m_teacher;
    if (m_mode <= 1) {
        ClearSet(subjects);
        if (const TEinheit* e = m_plan.unit(m_startUnit))
            IncludeSetMember(e->Fach, subjects);
    } else {
        subjects = membersWhere(m_plan.FaecherZahl, [](std::size_t) { return true; });
    }
    applyYearRange();
    // Leaves out the teacher being replaced or searched for, who can't be his own exchange
    // partner. With own = 0 nobody is left out.
    teachers = membersWhere(m_plan.LehrerZahl, [&](std::size_t t) { return t != own; });
}

// Call setMode first, because both the default filters and the hours below depend on the mode. An
// unknown unit number is treated as no start unit.
void TeacherExchangeLogic::setUpForUnit(std::size_t unit, bool freshFilters)
{
    m_candidate = 0;
    distributionServices().LehrerTauschketten.clear();
    m_startUnit = m_plan.unit(unit) ? unit : 0;
    m_teacher = exchangeWindowTeacherOf(m_plan, m_startUnit);
    // The slots are cached here for ratings, free counts and marks, so the unit has to be set up
    // again if its placement changes.
    m_startSlots = m_startUnit ? UnitSlots(m_plan, m_startUnit) : TSlotSet{};
    // The number of slots the unit occupies, shown as the second figure of "free/needed" in the
    // replacement list.
    m_slotCount = 0;
    for (std::size_t s = 1; s <= m_plan.SlotZahl; ++s)
        m_slotCount += IsSetMember(s, m_startSlots) ? 1 : 0;
    if (freshFilters)
        setDefaultFilters();
    // A direct swap should normally keep the weekly hours equal, so mode 0 presets the filter to
    // the start unit's hours. Without a start unit any hours are admitted. In mode 1 the hours
    // filter is left as it stands.
    if (m_mode == 0) {
        anyHours = m_startUnit == 0;
        if (const TEinheit* e = m_plan.unit(m_startUnit))
            hours = e->Wochenstunden;
    }
    collisions = 0;
}

// No start unit exists in these modes, so the start slots are emptied as well; otherwise marks and
// counts of the previous unit would linger.
void TeacherExchangeLogic::setUpForTeacher(std::size_t teacher, bool freshFilters)
{
    m_candidate = 0;
    distributionServices().LehrerTauschketten.clear();
    m_startUnit = 0;
    m_startSlots = {};
    m_slotCount = 0;
    // An unknown teacher falls back to number 1, or to 0 when the plan has no teachers at all.
    m_teacher = m_plan.teacher(teacher) ? teacher : (m_plan.LehrerZahl > 0 ? 1 : 0);
    if (freshFilters)
        setDefaultFilters();
    anyHours = true;
    collisions = 0;
}

// Gathers the public control values into one search request and forces them into the ranges the
// search expects, leaving the fields themselves unchanged: levels = 12 is passed on as 8,
// collisions = -1 as 0.
TeacherExchangeParams TeacherExchangeLogic::params() const
{
    TeacherExchangeParams p;
    p.startUnit = m_mode <= 1 ? m_startUnit : 0;
    p.teacher = m_teacher;
    p.specialHours = specialHours;
    p.allowedCollisions = std::clamp(collisions, 0, 20);
    // 0 stands for any weekly hours in the request, so the stored number of hours is ignored while
    // anyHours is set.
    p.hours = anyHours ? 0 : std::clamp(hours, 0, 100);
    p.subjects = subjects;
    p.classes = classes;
    p.teachers = teachers;
    // Modes 2 and 3 run the same lesson search; this flag is what sets the supervised lessons
    // apart.
    p.filter = m_mode == 2 ? kExchangeSupervisedRules : 0;
    p.levels = std::clamp(levels, 2, 8);
    return p;
}

bool TeacherExchangeLogic::setSpecialHours(const TAuswahlMenge& set)
{
    // The set is taken over before the check, so on a false result the other chosen hours still
    // apply and only the presence hour is missing. The caller should then show the set again from
    // the field.
    specialHours = set;
    if (IsSetMember(kPresenceHour + 1, specialHours)) {
        ExcludeSetMember(kPresenceHour + 1, specialHours);
        ShowPlainMessage("Pr\xE4senzen m\xFCssen direkt aus dem Plan gel\xF6scht werden");
        return false;
    }
    return true;
}

void TeacherExchangeLogic::setSeminarAllowed(bool allowed)
{
    // Changes a single member, number 10 for special hour 9, and leaves the rest of the set alone.
    AssignSetMember(kSeminarHour + 1, specialHours, allowed);
}

bool TeacherExchangeLogic::applyYearRange()
{
    // An empty range keeps the previous class filter instead of clearing it. Equal bounds are
    // valid and select a single year level.
    if (yearTo < yearFrom)
        return false;
    classes = membersWhere(m_plan.KlassenZahl, [&](std::size_t k) {
        const int year = m_plan.schoolClass(k)->Jahrgangsstufe;
        return year >= yearFrom && year <= yearTo;
    });
    return true;
}

std::string TeacherExchangeLogic::unitText(std::size_t unit) const
{
    return FormatUnitText(m_plan, static_cast<int>(unit));
}

std::string TeacherExchangeLogic::fullName(std::size_t teacher) const { return GetTeacherFullName(m_plan, teacher); }

std::string TeacherExchangeLogic::classSubjectLabel(std::size_t unit) const
{
    return GetUnitClassSubjectLabel(m_plan, unit);
}

// Lists the units whose teachers could trade places with the start unit's teacher. Without a start
// unit the list is empty, with not even the "nothing found" line.
std::vector<ExchangeListLine> TeacherExchangeLogic::swapList()
{
    std::vector<ExchangeListLine> lines;
    if (m_startUnit == 0)
        return lines;
    TAuswahlMenge units;
    FindExchangeCandidateUnits(m_plan, params(), units);
    // Units of one coupling held by the same teacher would change hands together, so they are
    // marked as listed when the first is met. The coupling thus appears once per teacher, under
    // its lowest candidate unit number.
    TAuswahlMenge listed;
    for (std::size_t u = 1; u <= m_plan.EinheitenZahl; ++u) {
        if (!IsSetMember(u, units) || IsSetMember(u, listed))
            continue;
        const std::size_t other = exchangeWindowTeacherOf(m_plan, u);
        ForEachRingUnit(m_plan, u, [&](std::size_t r) {
            if (exchangeWindowTeacherOf(m_plan, r) == other)
                IncludeSetMember(r, listed);
        });
        ExchangeListLine line{unitText(u), u};
        const TSlotSet candidateSlots = UnitSlots(m_plan, u);
        if (showRatings) {
            // The change is shown with its sign reversed: a rating change of -12 appears as 12.
            // The first figure is for the start teacher, who gives up the start slots and takes
            // the candidate's; the second is for the partner, the other way round.
            const int a = -RatingChangeForUnitAt(m_plan, m_teacher, m_startSlots, u, candidateSlots);
            const int b = -RatingChangeForUnitAt(m_plan, other, candidateSlots, m_startUnit, m_startSlots);
            line.text += "      (" + shortTeacher(m_plan, m_teacher) + " " + std::to_string(a) + " / " +
                         shortTeacher(m_plan, other) + " " + std::to_string(b) + ")";
        }
        if (distributionServices().WunschpruefungAktiv) {
            // Keeps the lowest level over both moves. A lost wish counts as the negative of its
            // level, so that bans and lost wishes compare on one scale: newMin = -1 with curMax =
            // 3 gives -3, and the line turns red.
            int worst = 0;
            auto move = [&](std::size_t unit, std::size_t from, std::size_t to) {
                const CouplingWishRating r = RateCouplingWishes(m_plan, unit, from, to);
                const std::string label = GetUnitClassPrintName(m_plan, unit);
                if (r.newMin < 0)
                    line.text += " (" + shortTeacher(m_plan, to) + " " + label + " ! Verbot Stufe " +
                                 std::to_string(r.newMin) + ")";
                if (r.curMax > 0)
                    line.text += " (" + shortTeacher(m_plan, from) + " " + label + " ! Wunsch Stufe " +
                                 std::to_string(r.curMax) + ")";
                worst = std::min(worst, std::min(r.newMin, -r.curMax));
            };
            // A swap is two handovers, and each may hurt both teachers: the receiver through a
            // ban, the giver through a wish he loses.
            move(m_startUnit, m_teacher, other);
            move(u, other, m_teacher);
            if (worst <= -3)
                line.colour = kRed;
        }
        lines.push_back(line);
    }
    // The tag 0 makes this line a mere notice, because choosing it leaves no candidate.
    if (lines.empty())
        lines.push_back({"Keine Einheit gefunden", 0});
    return lines;
}

// Lists the teachers who could take the start unit, each with the number of its slots at which he
// is free, such as (3/4) for three of four slots.
std::vector<ExchangeListLine> TeacherExchangeLogic::replacementList()
{
    std::vector<ExchangeListLine> lines;
    if (m_startUnit == 0)
        return {{"Keine Lehrkraft gefunden", 0}};
    TAuswahlMenge found;
    ReplacementTeachers(m_plan, params(), found);
    for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t) {
        if (!IsSetMember(t, found))
            continue;
        std::size_t free = 0;
        for (std::size_t s = 1; s <= m_plan.SlotZahl; ++s)
            if (IsSetMember(s, m_startSlots) && IsTeacherFreeForExchange(m_plan, t, m_startUnit, s, specialHours))
                ++free;
        ExchangeListLine line{fullName(t) + "  (" + std::to_string(free) + "/" + std::to_string(m_slotCount) + ")", t};
        if (showRatings) {
            // Shows the teacher's present rating and the rating after taking the unit, with signs
            // as they are: a rating of 40 and a change of -5 read "40->35". He gives nothing up,
            // hence the empty slot set.
            const int e = EvaluateTeacherPlan(m_plan, t, programState().Settings);
            line.text += "  " + std::to_string(e) + "->" +
                         std::to_string(e + RatingChangeForUnitAt(m_plan, t, TSlotSet{}, m_startUnit, m_startSlots));
        }
        if (distributionServices().WunschpruefungAktiv) {
            int newMax = 0;
            std::size_t index = 0;
            // Only a negative result is reported, as a conflict with the wishes; from level -3
            // downwards the line is also coloured red.
            const int v = EvaluateUnitWishes(m_plan, m_startUnit, m_teacher, t, newMax, index);
            if (v < 0)
                line.text += " (widerspr. Wunsch der Stufe " + std::to_string(v) + ")";
            if (v <= -3)
                line.colour = kRed;
        }
        lines.push_back(line);
    }
    if (lines.empty())
        lines.push_back({"Keine Lehrkraft gefunden", 0});
    return lines;
}

// Serves modes 2 and 3, which differ only in the filter flag set by params(). Couplings are
// reduced to one line per teacher, as in the swap list.
std::vector<ExchangeListLine> TeacherExchangeLogic::lessonList()
{
    TAuswahlMenge units;
    FindExchangeCandidateUnits(m_plan, params(), units);
    TAuswahlMenge listed;
    std::vector<std::size_t> chosen;
    for (std::size_t u = 1; u <= m_plan.EinheitenZahl; ++u) {
        if (!IsSetMember(u, units) || IsSetMember(u, listed))
            continue;
        const std::size_t other = exchangeWindowTeacherOf(m_plan, u);
        ForEachRingUnit(m_plan, u, [&](std::size_t r) {
            if (exchangeWindowTeacherOf(m_plan, r) == other)
                IncludeSetMember(r, listed);
        });
        chosen.push_back(u);
    }
    // Orders by class and then by subject. The sort is stable, so units equal in both keep their
    // ascending unit numbers. The dereferences rely on the search having returned only existing
    // units.
    std::stable_sort(chosen.begin(), chosen.end(), [&](std::size_t a, std::size_t b) {
        const TEinheit& x = *m_plan.unit(a);
        const TEinheit& y = *m_plan.unit(b);
        return std::pair(x.Klasse, x.Fach) < std::pair(y.Klasse, y.Fach);
    });
    std::vector<ExchangeListLine> lines;
    for (std::size_t u : chosen) {
        ExchangeListLine line{unitText(u), u};
        const TEinheit& e = *m_plan.unit(u);
        if (e.Flags & UnitFlag::SupervisedFirst) {
            line.text += "   [";
            // The supervised entries are used from index 1 to 4, and an entry of 0 is an unused
            // place.
            for (std::size_t p = 1; p <= 4; ++p)
                if (e.Betreut[p] != 0)
                    line.text += " " + shortTeacher(m_plan, exchangeWindowTeacherOf(m_plan, e.Betreut[p]));
            line.text += " ]";
        }
        if (showRatings) {
            // The teacher takes the unit on top of his own lessons, so no slots are given up and
            // only one figure with reversed sign is shown.
            const int change = -RatingChangeForUnitAt(m_plan, m_teacher, TSlotSet{}, u, UnitSlots(m_plan, u));
            line.text += "   (" + shortTeacher(m_plan, m_teacher) + " " + std::to_string(change) + ")";
        }
        lines.push_back(line);
    }
    if (lines.empty())
        lines.push_back({"Keine Einheit gefunden", 0});
    return lines;
}

std::vector<ExchangeListLine> TeacherExchangeLogic::buildList()
{
    // The old candidate is dropped before the list is built; afterwards the first line is chosen,
    // so a button caption or plan mark asked for next fits the new list.
    m_candidate = 0;
    std::vector<ExchangeListLine> lines = m_mode == 0   ? swapList()
                                          : m_mode == 1 ? replacementList()
                                                        : lessonList();
    if (!lines.empty())
        choose(lines.front().tag);
    return lines;
}

// The same number can be a valid teacher and a valid unit, so the mode decides which it is checked
// against. A number that doesn't exist clears the candidate.
void TeacherExchangeLogic::choose(std::size_t tag)
{
    m_candidate = m_mode == 1 ? (m_plan.teacher(tag) ? tag : 0) : (m_plan.unit(tag) ? tag : 0);
}

bool TeacherExchangeLogic::searchChains(SearchEvents events, const std::function<void(const ExchangeListLine&)>& found)
{
    // These checks come before any state changes, so a refused call leaves the present view and
    // candidate as they are, also while another search is running.
    if (m_mode != 0 || m_startUnit == 0 || IsExchangeChainSearchRunning())
        return false;
    m_chainView = true;
    m_candidate = 0;
    TeacherExchangeParams p = params();
    p.hours = 0; // the chain search always takes the start unit's hours
    // Numbers the chains from 1 in the order they are reported. The number becomes the line's tag,
    // which chainSteps, chainWishRemarks and executeChain expect.
    std::size_t index = 0;
    return SearchExchangeChains(m_plan, p, std::move(events), [&](const TTauschkette& chain) {
        ++index;
        if (found)
            found({FormatSwapChain(m_plan, chain), index, SwapChainColour(chain)});
    });
}

void TeacherExchangeLogic::leaveChainView()
{
    m_chainView = false;
    distributionServices().LehrerTauschketten.clear();
}

// Describes a chain as a sequence of units. The first line is the unit handed over in step 1, and
// each step then adds the unit its teacher gives up, with his rating change in reversed sign.
// Three steps that all give up a unit therefore yield four lines. A chain number outside the list
// gives no lines.
std::vector<ExchangeListLine> TeacherExchangeLogic::chainSteps(std::size_t chain) const
{
    std::vector<ExchangeListLine> lines;
    if (chain < 1 || chain > distributionServices().LehrerTauschketten.size())
        return lines;
    const TTauschkette& c = distributionServices().LehrerTauschketten[chain - 1];
    lines.push_back({unitText(c.Schritt[1].Einheit), c.Schritt[1].Einheit});
    // Steps are stored from index 1; index 0 of the array is not used.
    for (std::size_t k = 1; k <= c.Schritte; ++k)
        if (c.Schritt[k].Naechste != 0)
            lines.push_back({unitText(c.Schritt[k].Naechste) + "  (" + std::to_string(-c.Schritt[k].Bewertung) + " )",
                             c.Schritt[k].Naechste});
    return lines;
}

// Gives no lines while wish checking is switched off or the chain number is out of range.
std::vector<std::string> TeacherExchangeLogic::chainWishRemarks(std::size_t chain)
{
    std::vector<std::string> lines;
    if (!distributionServices().WunschpruefungAktiv || chain < 1 || chain > distributionServices().LehrerTauschketten.size())
        return lines;
    const TTauschkette c = distributionServices().LehrerTauschketten[chain - 1];
    for (std::size_t k = 1; k <= c.Schritte; ++k) {
        const std::size_t unit = c.Schritt[k].Einheit;
        // The giver is read from the plan as it stands now, so the remarks have to be fetched
        // before the chain is carried out.
        const std::size_t from = exchangeWindowTeacherOf(m_plan, unit);
        const std::size_t to = c.Schritt[k].Lehrer;
        const CouplingWishRating r = RateCouplingWishes(m_plan, unit, from, to);
        const std::string label = GetUnitClassSubjectLabel(m_plan, unit);
        auto add = [&](const char* sign, const char* kind, int value, std::size_t who) {
            if (value != 0)
                lines.push_back(std::string(sign) + label + " : " + kind + "wunsch der Stufe " + std::to_string(value) +
                                " von " + fullName(who));
        };
        // Minus lines are what the handover costs: a ban of the new teacher and a lost wish of the
        // old one. Plus lines are what it gains: the old teacher gets rid of a ban and the new one
        // gets a wish. A level of 0 means there is nothing to report.
        add("- ", "Negativ", r.newMin, to);
        add("- ", "Positiv", r.curMax, from);
        add("+ ", "Negativ", r.curMin, from);
        add("+ ", "Positiv", r.newMax, to);
    }
    return lines;
}

std::string TeacherExchangeLogic::groupCaption() const
{
    // One entry per mode, in mode order. Umlauts are written as single-byte hex escapes, so an
    // edit must keep to that encoding.
    static const char* const captions[] = {"Unterricht tauschen", "Lehrkraft ersetzen",
                                           "Betreuten Unterricht hinzuf\xFCgen f\xFCr", "Unterricht suchen f\xFCr"};
    return captions[m_mode];
}

std::string TeacherExchangeLogic::windowCaption() const
{
    switch (m_mode) {
    case 0:
        return m_startUnit ? "Austauschlehrkraft f\xFCr " + fullName(m_teacher) + " in der Einheit " +
                                 unitText(m_startUnit) + " suchen"
                           : "Austauschlehrkraft suchen";
    case 1:
        return m_startUnit ? "Ersatz f\xFCr " + fullName(m_teacher) + " in der Einheit " + unitText(m_startUnit) +
                                 " suchen"
                           : "Ersatzlehrkraft suchen";
    case 2: return "Betreuten Unterricht f\xFCr " + fullName(m_teacher) + " suchen.";
    default: return "Unterricht f\xFCr " + fullName(m_teacher) + " suchen.";
    }
}

std::string TeacherExchangeLogic::executeCaption() const
{
    // Chains are carried out by executeChain, so the button for a single candidate is hidden in
    // the chain view.
    if (m_chainView || m_candidate == 0)
        return {};
    switch (m_mode) {
    case 0:
        return m_startUnit ? fullName(m_teacher) + " in " + unitText(m_startUnit) + " gegen " +
                                 fullName(exchangeWindowTeacherOf(m_plan, m_candidate)) + " in " + unitText(m_candidate) +
                                 " tauschen"
                           : "---";
    case 1:
        return m_startUnit ? fullName(m_teacher) + " durch " + fullName(m_candidate) + " ersetzen." : "---";
    case 2:
        return classSubjectLabel(m_candidate) + " zu " + fullName(m_teacher) +
               " als betreuten Unterricht hinzuf\xFCgen";
    default:
        // The literal is split after the escape because a hex escape takes in every hex digit that
        // follows, and the b would otherwise become part of it.
        return fullName(m_teacher) + " \xFC" "bernimmt  " + classSubjectLabel(m_candidate) + "   von  " +
               fullName(exchangeWindowTeacherOf(m_plan, m_candidate));
    }
}

std::string TeacherExchangeLogic::startUnitText() const
{
    if (m_startUnit == 0)
        return "Einheit ausw\xE4hlen!";
    return fullName(m_teacher) + "\r" + "in:    " + unitText(m_startUnit);
}

std::string TeacherExchangeLogic::buildButtonCaption() const
{
    return m_mode == 0 ? "Einheiten f\xFCr direkten Tausch suchen"
           : m_mode == 1 ? "Lehrerliste erstellen"
                         : "Passende Unterrichte suchen";
}

std::string TeacherExchangeLogic::listCaption() const
{
    // Split for the same reason as in executeCaption: f is a hex digit and would be read into the
    // escape.
    return m_mode == 1 ? "M\xF6gliche Lehrkr\xE4" "fte" : "M\xF6gliche Unterrichte";
}

std::string TeacherExchangeLogic::helpPage() const
{
    static const char* const pages[] = {"k_uvt_ersatzlehrer.html#tausch", "k_uvt_ersatzlehrer.html#ersatz",
                                        "k_seminar.html", "k_uvt_ersatzlehrer.html#usuchen"};
    return pages[m_mode];
}

std::string TeacherExchangeLogic::specialHoursText() const { return setText(EntityKind::SpecialHours, specialHours); }

std::string TeacherExchangeLogic::setText(TKLRArt kind, const TAuswahlMenge& set) const
{
    return DescribeSelectionSet(m_plan, kind, set);
}

std::size_t TeacherExchangeLogic::rightTeacher() const
{
    // In the modes where the candidate is a unit, the right plan belongs to that unit's present
    // teacher; without a candidate the result is 0.
    return m_mode == 1 ? m_candidate : exchangeWindowTeacherOf(m_plan, m_candidate);
}

// Marks the start teacher's plan: a yellow background where the start unit stands now, and a frame
// where the candidate's lessons would arrive, green if he is free there and red if not. With a
// start unit at slots 3 and 4 and a candidate at 4 and 9 in mode 0, slot 3 is yellow, slot 4 is
// yellow with an aqua frame, and slot 9 is framed green or red.
std::vector<ExchangeSlotMark> TeacherExchangeLogic::leftMarks() const
{
    std::vector<ExchangeSlotMark> marks;
    // In mode 1 the candidate is a teacher number, so it must not be looked up as a unit.
    const TSlotSet candidateSlots = m_mode == 1 ? TSlotSet{} : UnitSlots(m_plan, m_candidate);
    for (std::size_t s = 1; s <= m_plan.SlotZahl; ++s) {
        ExchangeSlotMark mark{s};
        if (m_mode <= 1 && IsSetMember(s, m_startSlots))
            mark.background = kYellow;
        if (m_mode >= 2 && IsSetMember(s, candidateSlots))
            mark.frame = IsTeacherFreeForExchange(m_plan, m_teacher, 0, s, specialHours) ? kGreen : kRed;
        // Aqua stands for a slot that both units occupy. It is tested first, since the teacher
        // already teaches there and the free check would say nothing useful.
        if (m_mode == 0 && m_candidate != 0 && IsSetMember(s, candidateSlots))
            mark.frame = IsSetMember(s, m_startSlots) ? kAqua
                         : IsTeacherFreeForExchange(m_plan, m_teacher, m_startUnit, s, specialHours) ? kGreen
                                                                                                      : kRed;
        if (mark.frame != 0xFFFFFFFFu || mark.background != 0xFFFFFFFFu)
            marks.push_back(mark);
    }
    return marks;
}

// The counterpart for the other teacher's plan, with the roles of the two units reversed: for the
// same slots 3, 4 and 4, 9 in mode 0, slot 9 is yellow, slot 4 is yellow with an aqua frame, and
// slot 3 is framed green or red. Modes 2 and 3 have no marks here.
std::vector<ExchangeSlotMark> TeacherExchangeLogic::rightMarks() const
{
    std::vector<ExchangeSlotMark> marks;
    if (m_candidate == 0 || m_mode >= 2)
        return marks;
    const std::size_t other = rightTeacher();
    const TSlotSet candidateSlots = m_mode == 1 ? TSlotSet{} : UnitSlots(m_plan, m_candidate);
    for (std::size_t s = 1; s <= m_plan.SlotZahl; ++s) {
        ExchangeSlotMark mark{s};
        if (m_mode == 1 && IsSetMember(s, m_startSlots))
            mark.frame = IsTeacherFreeForExchange(m_plan, other, m_startUnit, s, specialHours) ? kGreen : kRed;
        if (m_mode == 0) {
            if (IsSetMember(s, candidateSlots))
                mark.background = kYellow;
            if (IsSetMember(s, m_startSlots))
                mark.frame = IsSetMember(s, candidateSlots) ? kAqua
                             : IsTeacherFreeForExchange(m_plan, other, m_candidate, s, specialHours) ? kGreen
                                                                                                      : kRed;
        }
        if (mark.frame != 0xFFFFFFFFu || mark.background != 0xFFFFFFFFu)
            marks.push_back(mark);
    }
    return marks;
}

bool TeacherExchangeLogic::execute()
{
    if (m_chainView)
        return false;
    if (m_mode == 0) {
        if (m_startUnit == 0 || m_candidate == 0)
            return false;
        // The action is opened before the plan is touched and committed only once the swap has
        // succeeded; each early return leaves it uncommitted.
        TeacherAssignmentAction action(m_plan);
        if (!action.ready())
            return false;
        TAuswahlMenge pair;
        IncludeSetMember(m_startUnit, pair);
        IncludeSetMember(m_candidate, pair);
        if (!SwapTeachersOfTwoUnits(m_plan, pair))
            return false;
        action.commit();
        return true;
    }
    if (m_mode == 2) {
        if (m_candidate == 0)
            return false;
        const bool done = ConfirmAddSupervisedLesson(m_plan, m_candidate, m_teacher, keepRooms);
        // Set up again whatever the outcome, keeping the filters. This clears the candidate, so
        // the list has to be built anew before the next execute.
        setUpForTeacher(m_teacher, false);
        return done;
    }
    if (m_mode == 1 && m_startUnit == 0) {
        ShowPlainMessage("Keine Einheit ausgew\xE4hlt");
        return false;
    }
    // Modes 1 and 3 are the same operation seen from two sides, a unit getting a new teacher. From
    // here on only these two values matter, not the mode.
    const std::size_t unit = m_mode == 1 ? m_startUnit : m_candidate;
    const std::size_t newTeacher = m_mode == 1 ? m_candidate : m_teacher;
    const TEinheit* e = m_plan.unit(unit);
    if (!e || !m_plan.teacher(newTeacher))
        return false;
    // A teacher may hold only one unit for a given class and subject, so a second one is refused.
    // This check and the next run before the action is opened, and a refusal leaves the plan as it
    // was.
    if (FindNextLessonUnit(m_plan, newTeacher, e->Klasse, e->Fach, 1) != 0) {
        const tkla2* k = m_plan.schoolClass(e->Klasse);
        const TFach* f = m_plan.subject(e->Fach);
        ShowPlainMessage("Die Einheit " + shortTeacher(m_plan, newTeacher) + " " +
                         (k ? std::string(k->Kuerzel.view()) : std::string()) +
                         (f ? std::string(f->Kuerzel.view()) : std::string()) + " existiert schon!" + "\r" +
                         "Ersetzen Sie dort das Fach durch ein anderes!");
        return false;
    }
    // One fixed lesson is enough to block the change, since the whole unit would move to the new
    // teacher.
    for (std::size_t s = 1; s <= m_plan.SlotZahl; ++s)
        if (IsUnitFixedAtSlot(m_plan, unit, s)) {
            ShowPlainMessage("Zuerst muss die Fixierung von Stunden gel\xF6st werden!");
            return false;
        }
    // Must be read before the replacement, which puts the new teacher into the unit; afterwards
    // the previous one could no longer be found for the recount.
    const std::size_t oldTeacher = e->Lehrer;
    TeacherAssignmentAction action(m_plan);
    if (!action.ready())
        return false;
    if (!ReplaceUnitTeacher(m_plan, unit, newTeacher, specialHours, true))
        return false;
    // Both teachers' hour totals change, one losing the unit and the other gaining it, so planned
    // and placed hours are recounted for each before the commit.
    for (std::size_t t : {oldTeacher, newTeacher}) {
        RecountTeacherPlannedHours(m_plan, t);
        RecountTeacherPlacedHours(m_plan, t);
    }
    action.commit();
    // The unit now belongs to the chosen teacher and is no longer a candidate for him, so the
    // selection is reset with the filters kept.
    if (m_mode == 3)
        setUpForTeacher(m_teacher, false);
    return true;
}

bool TeacherExchangeLogic::executeChain(std::size_t chain)
{
    if (!m_chainView || chain < 1 || chain > distributionServices().LehrerTauschketten.size())
        return false;
    // Works on a copy because the callee takes the chain by reference, and a reference into the
    // shared list would dangle if that list were cleared or refilled during the call.
    const TTauschkette copy = distributionServices().LehrerTauschketten[chain - 1];
    return ExecuteExchangeChain(m_plan, copy, specialHours);
}

} // namespace korva
