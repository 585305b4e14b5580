/*
 * Rates teachers by their totals rather than for one duty, and turns the result into text rows.
 * RankSupervisionTeachers returns them in number order, SortSupervisionRankingByRating reorders
 * that list if wanted, and BuildSupervisionTeacherRow makes one row from each entry.
 * SetSupervisionMaximumFromText goes the other way and reads a maximum from text in the form of
 * the row's held/maximum field. The "Gemeinsam" switch affects rating, display and input alike, so
 * a change to one of them has to be matched in the others.
 */
#include "rooms/supervision_teacher_list_model.h"

#include "rooms/supervisions.h"
#include "rooms/supervision_pickers_logic.h"
#include "rooms/supervision_proposals.h"

#include "plandata/slot_access.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"

#include <algorithm>
#include <charconv>

namespace korva {

namespace {

bool isSupervisorClassLeader(const tdaten2& plan, std::size_t teacher)
{
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (const tkla2* c = plan.schoolClass(k); c && c->Klassenleiter == teacher)
            return true;
    return false;
}

// What the teacher holds and may hold; with "Gemeinsam" presence hours count as duties.
void heldAndMaximum(const tdaten2& plan, std::size_t teacher, int& held, int& maximum)
{
    const TLehrer* t = plan.teacher(teacher);
    held = SumTeacherSupervisionCount(plan, teacher, 0);
    maximum = t ? t->MaxAufsichten : 0;
    if (roomsServices().SupervisionSettings.together && t) {
        held += SumTeacherPresenceWeight(plan, teacher, 0);
        maximum += t->MaxVerfuegungsstunden;
    }
}

} // namespace

std::int16_t RateTeacherSupervisionTotals(const tdaten2& plan, std::size_t teacher)
{
    const TLehrer* t = plan.teacher(teacher);
    if (!t)
        return kImpossibleRating;
    // The flags are put together by hand because there is no duty to ask
    // GetSupervisionTeacherFlags about.
    std::uint16_t flags = 0;
    if (isSupervisorClassLeader(plan, teacher))
        flags |= kSupClassLeader;
    if (t->Funktion & 1)
        flags |= kSupManagement;
    int held = 0, maximum = 0;
    heldAndMaximum(plan, teacher, held, maximum);
    // Reaching the maximum already counts, since one more duty would pass it: 4 of 4 is flagged, 3
    // of 4 is not. A teacher with maximum 0 is therefore flagged even without a duty.
    if (held >= maximum)
        flags |= kSupTooMany;
    SupervisionMeasures m;
    m.othersWeight = SumTeacherSupervisionCount(plan, teacher, 0);
    m.presenceWeight = roomsServices().SupervisionSettings.together ? SumTeacherPresenceWeight(plan, teacher, 0) : 0;
    // No lesson is looked at: neither neighbour is known.
    m.before = -9;
    m.after = -9;
    return RateSupervisionTeacher(flags, m);
}

std::vector<SupervisionTeacherRank> RankSupervisionTeachers(const tdaten2& plan)
{
    std::vector<SupervisionTeacherRank> ranking;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (plan.teacher(t))
            ranking.push_back({t, RateTeacherSupervisionTotals(plan, t)});
    return ranking;
}

// Works like the sort in DutyPickerLines, but the generator comes from the caller, so a fixed seed
// gives a repeatable order.
void SortSupervisionRankingByRating(std::vector<SupervisionTeacherRank>& ranking, std::mt19937& random)
{
    for (std::size_t i = 0; i < ranking.size(); ++i) {
        std::size_t best = i;
        int seen = 1;
        for (std::size_t j = i + 1; j < ranking.size(); ++j) {
            if (ranking[j].rating > ranking[best].rating) {
                best = j;
                seen = 1;
            } else if (ranking[j].rating == ranking[best].rating &&
                       std::uniform_int_distribution<int>(1, ++seen)(random) == 1) {
                best = j;
            }
        }
        std::swap(ranking[i], ranking[best]);
    }
}

SupervisionTeacherRow BuildSupervisionTeacherRow(const tdaten2& plan, const SupervisionTeacherRank& rank)
{
    SupervisionTeacherRow row;
    const TLehrer* t = plan.teacher(rank.teacher);
    // The row stays empty, duties included, so a reader must not count on kMaxTeacherDuties
    // entries in this case.
    if (!t)
        return row;
    // A teacher entered by short name only still needs a recognisable line.
    const std::string family = t->Name.empty() ? t->Kuerzel.str() : t->Name.str();
    // A class leader's line shows the mark in place of the weekly hours.
    row.name = isSupervisorClassLeader(plan, rank.teacher) ? family + " (KL)" : family + " " + std::to_string(t->Wochenstunden);
    row.rating = std::to_string(rank.rating);
    int held = 0, maximum = 0;
    heldAndMaximum(plan, rank.teacher, held, maximum);
    row.held = std::to_string(held) + "/" + std::to_string(maximum);
    // An empty position adds an empty text, so entry k - 1 of the row belongs to position k of the
    // duty list.
    for (std::size_t k = 1; k <= kMaxTeacherDuties; ++k) {
        const std::size_t d = TeacherDutyAtPosition(plan, rank.teacher, k);
        std::string text;
        if (d) {
            const std::size_t slot = plan.Aufsichten[d].Slot;
            if (slot >= 1 && slot <= plan.SlotZahl) {
                const auto day = static_cast<std::size_t>(slots::dayOfSlot(plan, slot));
                if (day >= 1 && day <= kMaxTage)
                    text = plan.Tage[day].Name.str() + " ";
            }
            text += FormatSupervisionText(plan, d);
        }
        row.duties.push_back(text);
    }
    return row;
}

bool SetSupervisionMaximumFromText(tdaten2& plan, std::size_t teacher, const std::string& text)
{
    TLehrer* t = plan.teacher(teacher);
    if (!t)
        return false;
    std::string_view digits = text;
    // Takes the part after the last slash, so both "3/5" and a plain "5" give 5; the held count in
    // front is ignored.
    if (const std::size_t slash = digits.rfind('/'); slash != std::string_view::npos)
        digits.remove_prefix(slash + 1);
    while (!digits.empty() && digits.front() == ' ')
        digits.remove_prefix(1);
    while (!digits.empty() && digits.back() == ' ')
        digits.remove_suffix(1);
    int value = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The comparison with end refuses trailing characters such as "5x". from_chars accepts a minus
    // sign, so negative numbers need their own test. A refused text leaves the maximum as it was.
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || value < 0 || value > 10)
        return false;
    // With "Gemeinsam" the row shows the sum of both maxima, so the presence share is taken off
    // before storing. For a teacher with MaxVerfuegungsstunden 3, "4/8" stores 5, while "4/2"
    // stores 0 and the row then shows 3 as the maximum.
    if (roomsServices().SupervisionSettings.together)
        value = std::max(0, value - int{t->MaxVerfuegungsstunden});
    t->MaxAufsichten = static_cast<std::uint8_t>(value);
    return true;
}

} // namespace korva
