/*
 * Rates open duties against teachers and uses the ratings to propose duties and fill breaks; it
 * also exchanges teachers and lists swaps and poor choices. BuildSupervisionRatingMatrix fills the
 * matrix, then PickSupervisionPair reads row 0 to choose a duty and that duty's column to choose a
 * teacher. A single proposal builds a new matrix per call, while filling a break keeps one and
 * strikes out what has been tried. The exchange and the two lists work without the matrix.
 * Exchanging and listing swaps take duties off their teachers for a while, so the plan must not be
 * read elsewhere meanwhile.
 */
#include "rooms/supervision_proposals.h"

#include "rooms/supervisions.h"

#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"

#include <algorithm>
#include <map>
#include <random>
#include <utility>

namespace korva {

namespace {

std::mt19937& randomSource()
{
    static std::mt19937 random{std::random_device{}()};
    return random;
}

// Among equal values the k-th one seen wins with chance 1/k.
struct RandomBest {
    int value = 0;
    std::size_t index = 0;
    int seen = 0;
    void offer(int v, std::size_t i)
    {
        // The test for seen == 0 lets the first value in even when it is below the initial 0. With
        // three equal values the second replaces the first with chance 1/2 and the third replaces
        // the winner with chance 1/3, so each ends up chosen with chance 1/3.
        if (seen == 0 || v > value) {
            value = v;
            index = i;
            seen = 1;
        } else if (v == value && std::uniform_int_distribution<int>(1, ++seen)(randomSource()) == 1) {
            index = i;
        }
    }
};

int rating(const tdaten2& plan, std::size_t duty, std::size_t teacher)
{
    SupervisionMeasures m;
    const int r = RateSupervisionTeacher(GetSupervisionTeacherFlags(plan, duty, teacher, m), m);
    // Callers add and subtract ratings; an impossible one enters those sums as -10000 and still
    // ranks far below ordinary values.
    return r == kImpossibleRating ? -10000 : r;
}

bool impossible(const tdaten2& plan, std::size_t duty, std::size_t teacher)
{
    SupervisionMeasures m;
    return (GetSupervisionTeacherFlags(plan, duty, teacher, m) & 0x8000) != 0;
}

void sortBest(std::vector<SupervisionListEntry>& list)
{
    // Each pass draws among the equal values still left, so ties come out in random order. The
    // first offer is always accepted, hence best.index lies within i..size-1.
    for (std::size_t i = 0; i < list.size(); ++i) {
        RandomBest best;
        for (std::size_t j = i; j < list.size(); ++j)
            best.offer(list[j].value, j);
        std::swap(list[i], list[best.index]);
    }
}

} // namespace

void SupervisionRatingMatrix::resize(std::size_t teachers, std::size_t duties)
{
    // One extra row and column make room for index 0, so teachers and duties keep their own
    // numbers as indices. Old contents are dropped.
    m_rows = teachers + 1;
    m_columns = duties + 1;
    m_cells.assign(m_rows * m_columns, 0);
}

void SupervisionRatingMatrix::excludeDuty(std::size_t duty)
{
    // Marking row 0 is enough, because PickSupervisionPair looks there first; the teachers'
    // ratings in the column stay.
    if (duty < m_columns)
        at(0, duty) = kImpossibleRating;
}

void SupervisionRatingMatrix::excludeTeacher(std::size_t teacher)
{
    // Row 0 holds the duties' scarcity and must not be overwritten as if it were a teacher.
    if (teacher == 0 || teacher >= m_rows)
        return;
    for (std::size_t d = 1; d < m_columns; ++d)
        at(teacher, d) = kImpossibleRating;
}

void BuildSupervisionRatingMatrix(const tdaten2& plan, SupervisionRatingMatrix& matrix)
{
    const std::size_t teachers = plan.LehrerZahl;
    const std::size_t duties = std::min<std::size_t>(plan.AufsichtenZahl, kMaxAufsichten);
    matrix.resize(teachers, duties);
    for (std::size_t t = 1; t <= teachers; ++t)
        if (const TLehrer* l = plan.teacher(t))
            matrix.at(t, 0) = static_cast<std::int16_t>(l->MaxAufsichten - SumTeacherSupervisionCount(plan, t, 0));
    std::map<std::pair<int, int>, int> tally; // open weight per (slot, position)
    for (std::size_t d = 1; d <= duties; ++d) {
        const TAufsicht& a = plan.Aufsichten[d];
        if (a.Lehrer != 0) {
            // A duty that has a teacher is closed in every row, row 0 included, so it can't be
            // picked again and adds nothing to the tally.
            for (std::size_t t = 0; t <= teachers; ++t)
                matrix.at(t, d) = kImpossibleRating;
            continue;
        }
        tally[{a.Slot, a.Lage}] += a.Anzahl;
        for (std::size_t t = 1; t <= teachers; ++t) {
            SupervisionMeasures m;
            matrix.at(t, d) = plan.teacher(t) ? RateSupervisionTeacher(GetSupervisionTeacherFlags(plan, d, t, m), m)
                                              : kImpossibleRating;
        }
    }
    for (std::size_t d = 1; d <= duties; ++d) {
        const TAufsicht& a = plan.Aufsichten[d];
        if (a.Lehrer != 0)
            continue;
        int able = 0;
        for (std::size_t t = 1; t <= teachers; ++t)
            if (matrix.at(t, d) > -10)
                ++able;
        // The higher the value, the scarcer the teachers. Open weight 2 in a break with one
        // teacher rated above -10 gives 2 - 1 = 1; weight 1 with five such teachers gives 1 - 5 =
        // -4, so the first duty is picked earlier.
        matrix.at(0, d) = static_cast<std::int16_t>(tally[{a.Slot, a.Lage}] - able);
    }
    for (std::size_t t = 1; t <= teachers; ++t) {
        int breaks = 0;
        for (const auto& [key, weight] : tally) {
            if (weight <= 0)
                continue;
            bool rated = false;
            // One open duty rated above -10 is enough for the break to count, so several duties in
            // the same break count once.
            for (std::size_t d = 1; d <= duties && !rated; ++d) {
                const TAufsicht& a = plan.Aufsichten[d];
                rated = a.Lehrer == 0 && a.Slot == key.first && a.Lage == key.second && matrix.at(t, d) > -10;
            }
            breaks += rated ? 1 : 0;
        }
        // Spreads the teacher's remaining duties over the breaks open to them: 4 left and 3 breaks
        // give 4 * 100 / 4 = 100. The added 1 also prevents a division by zero.
        matrix.at(t, 0) = static_cast<std::int16_t>(matrix.at(t, 0) * 100 / (breaks + 1));
    }
}

SupervisionPick PickSupervisionPair(const tdaten2& plan, const SupervisionRatingMatrix& matrix)
{
    RandomBest duty;
    for (std::size_t d = 1; d <= matrix.duties(); ++d)
        if (matrix.at(0, d) != kImpossibleRating)
            duty.offer(matrix.at(0, d), d);
    if (duty.seen == 0)
        return {};
    RandomBest teacher;
    for (std::size_t t = 1; t <= matrix.teachers(); ++t)
        if (matrix.at(t, duty.index) != kImpossibleRating)
            teacher.offer(matrix.at(t, duty.index), t);
    if (teacher.seen == 0 || !plan.teacher(teacher.index))
        return {};
    return {duty.index, teacher.index};
}

bool AssignNextSupervisionProposal(tdaten2& plan, SupervisionPick& done)
{
    SupervisionRatingMatrix matrix;
    BuildSupervisionRatingMatrix(plan, matrix);
    done = PickSupervisionPair(plan, matrix);
    // The pick stays in done even when the assignment is refused, so the return value, not done,
    // tells whether the plan changed.
    return done.duty != 0 && done.teacher != 0 && AssignSupervisionWithTimeCheck(plan, done.duty, done.teacher);
}

std::vector<SupervisionPick> FillSupervisionBreak(tdaten2& plan, std::size_t slot, int position)
{
    std::vector<SupervisionPick> given;
    if (!plan.isValidSlot(slot))
        return given;
    SupervisionRatingMatrix matrix;
    // Rated once for the whole break; the ratings are not renewed after a duty is given, but each
    // assignment still has its own time check.
    BuildSupervisionRatingMatrix(plan, matrix);
    for (std::size_t d = 1; d <= matrix.duties(); ++d)
        if (plan.Aufsichten[d].Slot != slot || plan.Aufsichten[d].Lage != position)
            matrix.excludeDuty(d);
    for (;;) {
        const SupervisionPick pick = PickSupervisionPair(plan, matrix);
        if (pick.duty == 0 || pick.teacher == 0)
            return given;
        if (AssignSupervisionWithTimeCheck(plan, pick.duty, pick.teacher))
            given.push_back(pick);
        // Struck out even after a refusal. Otherwise the same pair could come up again and the
        // loop might not end; this way each pass uses up one duty.
        matrix.excludeDuty(pick.duty);
        matrix.excludeTeacher(pick.teacher);
    }
}

bool ExchangeSupervisionTeachers(tdaten2& plan, std::size_t a, std::size_t b)
{
    if (a == b || a < 1 || b < 1 || a > plan.AufsichtenZahl || b > plan.AufsichtenZahl || a > kMaxAufsichten ||
        b > kMaxAufsichten)
        return false;
    const std::size_t ta = plan.Aufsichten[a].Lehrer;
    const std::size_t tb = plan.Aufsichten[b].Lehrer;
    if (ta == tb)
        return false;
    // Both duties are freed before either is assigned, so neither teacher is judged while still
    // holding the duty being given away. If one duty has no teacher, the exchange becomes a plain
    // move.
    UnassignSupervision(plan, a);
    UnassignSupervision(plan, b);
    const bool ok = (tb == 0 || AssignSupervisionWithTimeCheck(plan, a, tb)) &&
                    (ta == 0 || AssignSupervisionWithTimeCheck(plan, b, ta));
    if (ok)
        return true;
    // Both keep their own duty when the exchange does not go through.
    UnassignSupervision(plan, a);
    UnassignSupervision(plan, b);
    // The old teachers return through AssignSupervision, without the time check that the new
    // assignments had to pass.
    if (ta != 0)
        AssignSupervision(plan, a, ta);
    if (tb != 0)
        AssignSupervision(plan, b, tb);
    return false;
}

std::vector<SupervisionListEntry> ListSupervisionSwaps(tdaten2& plan, std::size_t duty, int limit,
                                                       const TAuswahlMenge& excludedTimes)
{
    std::vector<SupervisionListEntry> list;
    if (duty < 1 || duty > plan.AufsichtenZahl || duty > kMaxAufsichten)
        return list;
    const std::size_t t = plan.Aufsichten[duty].Lehrer;
    if (t == 0)
        return list;
    // The duty stays free during the whole loop, so that teacher t is rated for it and for every
    // other duty without already holding it.
    UnassignSupervision(plan, duty);
    const int rTD = rating(plan, duty, t);
    for (std::size_t e = 1; e <= plan.AufsichtenZahl && e <= kMaxAufsichten; ++e) {
        const std::size_t u = plan.Aufsichten[e].Lehrer;
        if (e == duty || u == 0 || u == t || IsSetMember(plan.Aufsichten[e].Zeit, excludedTimes))
            continue;
        UnassignSupervision(plan, e);
        const int rUE = rating(plan, e, u);
        if (!impossible(plan, e, t) && !impossible(plan, duty, u)) {
            const int rTE = rating(plan, e, t);
            const int rUD = rating(plan, duty, u);
            // limit is a lower bound for the change of each teacher and of each duty. With limit
            // -5 and rTD = -3, rUE = 2, rTE = -1, rUD = 0 the differences are 2, -2, -3 and 3, so
            // the swap is listed with gain 0 - 1 + 3 - 2 = 0.
            if (rTE - rTD >= limit && rUD - rUE >= limit && rTE - rUE >= limit && rUD - rTD >= limit)
                list.push_back({e, rUD + rTE - rTD - rUE});
        }
        // Must run whether or not the swap was listed, so that the next duty is rated against the
        // same plan.
        AssignSupervision(plan, e, u);
    }
    AssignSupervision(plan, duty, t);
    sortBest(list);
    return list;
}

std::vector<SupervisionListEntry> ListPoorSupervisions(tdaten2& plan, const TAuswahlMenge& excludedTimes)
{
    std::vector<SupervisionListEntry> list;
    for (std::size_t d = 1; d <= plan.AufsichtenZahl && d <= kMaxAufsichten; ++d) {
        const TAufsicht& a = plan.Aufsichten[d];
        if (a.Lehrer == 0 || IsSetMember(a.Zeit, excludedTimes))
            continue;
        // Negated because sortBest puts high values first: a rating of -30 becomes 30 and stands
        // before a rating of 5, which becomes -5.
        list.push_back({d, -rating(plan, d, a.Lehrer)});
    }
    sortBest(list);
    return list;
}

} // namespace korva
