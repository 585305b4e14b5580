/*
 * Finds teachers who could lead classes, and chains of reassignments that raise the hours leaders
 * teach in their own classes. The sets K2Klassen, K2LehrerFrei and K2Faecher and the results live
 * in distributionServices(), so the sets must be filled before any search.
 * BuildClassLeaderCandidates fills the lists that SortClassLeaderCandidates then orders.
 * LeaderChainSearch makes candidate lists of its own and stores chains in KLKetten;
 * ApplyClassLeaderChains writes the best chain into the plan and searches again. Index 0 is a
 * placeholder in these tables, since classes, teachers and steps count from 1.
 */
#include "distribution/class_leader_candidates.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/groups_schools.h"
#include "plandata/tdaten2.h"
#include "plandata/unit_counts.h"
#include "distribution/distribution_services.h"

#include <algorithm>

namespace korva {

namespace {

// Hours reported for a main class without weekly hours of its own, high enough that in practice it
// does not lower the minimum of a class group.
constexpr int kUnlimitedHours = 1000;
constexpr std::size_t kMaxChainCandidates = 40;
constexpr int kMaxChainDepth = 10;

bool isPseudoClass(const tdaten2& plan, std::size_t k)
{
    const tkla2* c = plan.schoolClass(k);
    return !c || (c->Klassenflags & ClassFlag::Pseudo) != 0;
}

std::string classShortName(const tdaten2& plan, std::size_t k)
{
    const tkla2* c = plan.schoolClass(k);
    return c ? std::string(c->Kuerzel.view()) : std::string();
}

std::string teacherShortName(const tdaten2& plan, std::size_t t)
{
    const TLehrer* l = plan.teacher(t);
    return l ? std::string(l->Kuerzel.view()) : std::string();
}

std::size_t leaderOf(const tdaten2& plan, std::size_t k, int kind)
{
    const tkla2* c = plan.schoolClass(k);
    return !c ? 0 : kind == 1 ? c->Klassenleiter : c->Klassenleiter2;
}

// Depth-first search for chains in which a teacher takes over a class and leaves a gap in the one
// he led, which the next step fills. The constructor takes a snapshot of leaders, hours and
// candidates, so after a change of leaders in the plan a new object is needed. run starts extend
// at one class or at each in turn, and extend appends finished chains to the shared KLKetten.
class LeaderChainSearch {
public:
    LeaderChainSearch(const tdaten2& plan, int kind, int good, int minimum, int depth, int minimumValue,
                      SearchEvents& events)
        : m_plan(plan), m_kind(kind), m_good(good), m_min(minimum), m_depth(static_cast<std::size_t>(depth)),
          m_minValue(minimumValue), m_events(events)
    {
        const std::size_t classes = plan.KlassenZahl;
        m_classes.resize(classes + 1);
        std::size_t highestTeacher = 0;
        for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
            if (IsSetMember(t, distributionServices().K2LehrerFrei))
                highestTeacher = t;
        m_teachers.resize(std::max<std::size_t>(highestTeacher, plan.LehrerZahl) + 1);
        for (std::size_t k = 1; k <= classes; ++k) {
            ClassRecord& c = m_classes[k];
            for (int j = 1; j <= 2; ++j) {
                c.leader[j] = leaderOf(plan, k, j);
                int h = 0;
                // Stays 0 when there is no leader or he has no hours in some class of the related
                // group, so a replacement gets his full hours as gain.
                c.hours[j] = c.leader[j] != 0 && GetMinClassLeaderHours(plan, c.leader[j], k, h) ? h : 0;
            }
            c.active = IsSetMember(k, distributionServices().K2Klassen);
            // A class related to a lower-numbered one gets no candidates of its own, so related
            // classes are not searched twice over.
            for (std::size_t o = 1; o < k && c.active; ++o)
                if (AreClassesRelated(plan, k, o))
                    c.active = false;
        }
        for (std::size_t t = 1; t < m_teachers.size(); ++t) {
            TeacherRecord& r = m_teachers[t];
            r.active = t <= highestTeacher && IsSetMember(t, distributionServices().K2LehrerFrei);
            // Runs downwards so that the last write, and thus the value kept, is the lowest class.
            for (std::size_t k = classes; k >= 1; --k) {
                if (leaderOf(plan, k, 1) == t)
                    r.leads[1] = k;
                if (leaderOf(plan, k, 2) == t)
                    r.leads[2] = k;
            }
        }
        for (std::size_t k = 1; k <= classes; ++k) {
            ClassRecord& c = m_classes[k];
            if (!c.active)
                continue;
            for (std::size_t t = 1; t < m_teachers.size(); ++t) {
                int h = 0;
                if (!m_teachers[t].active || !GetMinClassLeaderHours(plan, t, k, h) || h < m_min)
                    continue;
                // Teachers are met in ascending number, so once the list is full the higher
                // numbers are dropped; only an entry really kept raises candidacies.
                if (c.candidates.size() < kMaxChainCandidates) {
                    c.candidates.push_back({static_cast<std::uint16_t>(t), static_cast<std::uint16_t>(h)});
                    ++m_teachers[t].candidacies;
                }
            }
            orderCandidates(c.candidates);
        }
    }

    // A start of 0 tries every class in turn, each as its own m_start, against which extend tests
    // whether a ring closes.
    void run(std::size_t start)
    {
        m_used.clear();
        m_usedClasses.clear();
        if (start != 0) {
            m_start = start;
            extend(start, 1, m_kind);
            return;
        }
        for (std::size_t s = 1; s <= m_plan.KlassenZahl && !distributionServices().KLKettenAbbruch; ++s) {
            m_start = s;
            extend(s, 1, m_kind);
        }
    }

private:
    struct ClassRecord {
        bool active = false;
        std::size_t leader[3]{};
        int hours[3]{};
        std::vector<ClassLeaderCandidate> candidates;
    };
    struct TeacherRecord {
        bool active = false;
        std::size_t leads[3]{}; // the lowest class led as first (1) and second (2) leader
        int candidacies = 0;
    };

    // Teachers who lead no class come first, and first leadership is compared before second.
    // Otherwise the smaller candidacies * 10 + hours goes first: 2 lists and 5 hours give 25,
    // which stands after 1 list and 14 hours with 24.
    bool goesAfter(const ClassLeaderCandidate& b, const ClassLeaderCandidate& e) const
    {
        const TeacherRecord& tb = m_teachers[b.entity];
        const TeacherRecord& te = m_teachers[e.entity];
        for (int j = 1; j <= 2; ++j) {
            const bool lb = tb.leads[j] != 0;
            const bool le = te.leads[j] != 0;
            if (lb != le)
                return lb;
        }
        return (tb.candidacies - te.candidacies) * 10 + b.hours - e.hours > 0;
    }

    void orderCandidates(std::vector<ClassLeaderCandidate>& list) const
    {
        for (std::size_t b = 0; b < list.size(); ++b)
            for (std::size_t e = b + 1; e < list.size(); ++e)
                if (goesAfter(list[b], list[e]))
                    std::swap(list[b], list[e]);
    }

    // Tries every candidate for post k of class c as step d. Entries 1 to d of m_steps hold the
    // path under way; deeper ones may be left over from other branches and are not copied into a
    // chain.
    void extend(std::size_t c, std::size_t d, int k)
    {
        m_events.poll();
        if (d > m_depth || distributionServices().KLKettenAbbruch || c >= m_classes.size())
            return;
        if (m_steps.size() <= d)
            m_steps.resize(d + 1);
        m_steps[d] = {};
        const ClassRecord& cls = m_classes[c];
        for (const ClassLeaderCandidate& cand : cls.candidates) {
            if (distributionServices().KLKettenAbbruch)
                return;
            const std::size_t t = cand.entity;
            const int h = cand.hours;
            const TeacherRecord& tr = m_teachers[t];
            // A teacher or class already on the path is not used twice, and the present leader
            // cannot replace himself. When second leaders are sought, teachers who already lead a
            // class as first are passed over.
            if (std::find(m_used.begin(), m_used.end(), t) != m_used.end() ||
                std::find(m_usedClasses.begin(), m_usedClasses.end(), c) != m_usedClasses.end() ||
                cls.leader[k] == t || (m_kind == 2 && tr.leads[1] != 0))
                continue;
            // With m_good 3 and a present leader of 2 hours, a teacher with 2 is accepted with a
            // difference of 0, while one with 1 is refused as first leader but may pass as second
            // through m_min.
            const bool acceptable = h >= m_good || (k == 2 && h >= m_min) || h >= cls.hours[k];
            if (!acceptable)
                continue;
            m_steps[d] = {static_cast<std::int32_t>(c), static_cast<std::int32_t>(t), h - cls.hours[k],
                          static_cast<std::uint8_t>(k)};
            // The chain ends when the teacher leaves no gap behind, or when the class he gives up
            // is the start class, whose post was filled in step 1, which closes the ring.
            if ((tr.leads[1] == 0 && tr.leads[2] == 0) || tr.leads[m_kind] == m_start) {
                TKLKette chain(m_steps.begin(), m_steps.begin() + static_cast<std::ptrdiff_t>(d) + 1);
                chain[0] = {};
                if (ClassLeaderChainValue(chain) >= m_minValue)
                    distributionServices().KLKetten.push_back(std::move(chain));
                continue;
            }
            m_used.push_back(t);
            m_usedClasses.push_back(c);
            // The first and the second post of the teacher each open a gap of their own, followed
            // as separate branches. The entries pushed above are taken back afterwards, so the
            // next candidate sees the same path.
            for (int j = 1; j <= 2; ++j)
                if (tr.leads[j] != 0 && IsSetMember(tr.leads[j], distributionServices().K2Klassen))
                    extend(tr.leads[j], d + 1, j);
            m_used.pop_back();
            m_usedClasses.pop_back();
        }
    }

    const tdaten2& m_plan;
    int m_kind, m_good, m_min;
    std::size_t m_depth;
    int m_minValue;
    SearchEvents& m_events;
    std::vector<ClassRecord> m_classes;
    std::vector<TeacherRecord> m_teachers;
    std::vector<std::size_t> m_used, m_usedClasses;
    std::size_t m_start = 0;
    std::vector<TKLKettenschritt> m_steps;
};

} // namespace

namespace {

// The hours a unit gives its teacher in its class: none when it is taught in parallel.
bool TeacherHoursInClassUnit(const tdaten2& plan, std::size_t unit, int& hours)
{
    const TEinheit& e = *plan.unit(unit);
    // A lesson taught in parallel to another teacher's lesson of the class does not make the
    // teacher the class's teacher; a supervised trainee beside him does not count.
    bool parallel = false;
    // Ring units of the same teacher or of another class do not matter; one counted lesson of
    // another teacher in this class is enough to drop all hours of the unit.
    ForEachRingUnit(plan, unit, [&](std::size_t r) {
        const TEinheit& o = *plan.unit(r);
        if (r != unit && o.Klasse == e.Klasse && o.Lehrer != e.Lehrer &&
            (o.Betreut[1] == 0 || (o.Flags & UnitFlag::SupervisedFirst) != 0))
            parallel = true;
    });
    hours = parallel ? 0 : e.Wochenstunden;
    return !parallel;
}

} // namespace

bool TeacherHoursInClass(const tdaten2& plan, std::size_t teacher, std::size_t klasse, const TAuswahlMenge& subjects,
                         int& hours)
{
    hours = 0;
    const tkla2* c = plan.schoolClass(klasse);
    if (!c)
        return false;
    // Answers true although the teacher may have no lesson there, so that such a class does not
    // rule him out for its whole group.
    if (c->Wochenstunden == 0 && IsMainClass(plan, klasse)) {
        hours = kUnlimitedHours;
        return true;
    }
    for (std::size_t u = FindNextLessonUnit(plan, teacher, klasse, 0, 1); u != 0;
         u = FindNextLessonUnit(plan, teacher, klasse, 0, u + 1)) {
        int hoursOfUnit = 0;
        if (IsSetMember(plan.unit(u)->Fach, subjects) && TeacherHoursInClassUnit(plan, u, hoursOfUnit))
            hours += hoursOfUnit;
        if (u >= plan.EinheitenZahl)
            break;
    }
    return hours != 0;
}

// Takes the smallest hours over all related classes that are not pseudo: 5, 1000 and 3 give 3. One
// class without hours fails the whole group, and minimum then holds only a partial result. If no
// class counts, it stays 10000 and the answer is true.
bool GetMinTeacherHoursInClassGroup(const tdaten2& plan, std::size_t teacher, std::size_t klasse,
                                    const TAuswahlMenge& subjects, int& minimum)
{
    minimum = 10000;
    for (std::size_t i = 1; i <= plan.KlassenZahl; ++i) {
        if (!AreClassesRelated(plan, klasse, i) || isPseudoClass(plan, i))
            continue;
        int h = 0;
        if (!TeacherHoursInClass(plan, teacher, i, subjects, h))
            return false;
        minimum = std::min(minimum, h);
    }
    return true;
}

bool GetMinClassLeaderHours(const tdaten2& plan, std::size_t teacher, std::size_t klasse, int& minimum)
{
    return GetMinTeacherHoursInClassGroup(plan, teacher, klasse, distributionServices().K2Faecher, minimum);
}

// Enters a teacher only if he has hours in every related class and the smallest of them reach
// minimumHours. Both tables are rebuilt from nothing on each call.
void BuildClassLeaderCandidates(const tdaten2& plan, int minimumHours)
{
    distributionServices().ClassCandidates.assign(plan.KlassenZahl + 1u, {});
    distributionServices().TeacherClasses.assign(plan.LehrerZahl + 1u, {});
    // Every teacher's hours in every class from one pass over the units, and every class's
    // related classes once: asked per class and teacher, a school of 365 classes took seconds.
    const std::size_t classes = plan.KlassenZahl + 1u;
    // One flat table with a row per teacher: with 3 classes a row has 4 cells, so teacher 2 in
    // class 1 sits at 2 * 4 + 1 = 9.
    std::vector<int> hours((plan.LehrerZahl + 1u) * classes, 0);
    const TAuswahlMenge& subjects = distributionServices().K2Faecher;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const TEinheit* e = plan.unit(u);
        if (!e || e->Lehrer == 0 || e->Lehrer > plan.LehrerZahl || e->Klasse == 0 || e->Klasse > plan.KlassenZahl
            || !IsSetMember(e->Fach, subjects))
            continue;
        int hoursOfUnit = 0;
        // Counted as TeacherHoursInClass counts them: a lesson parallel to another teacher's in
        // the class does not count.
        if (TeacherHoursInClassUnit(plan, u, hoursOfUnit))
            hours[e->Lehrer * classes + e->Klasse] += hoursOfUnit;
    }
    const auto hoursIn = [&](std::size_t teacher, std::size_t klasse) {
        const tkla2* c = plan.schoolClass(klasse);
        if (!c)
            return 0;
        if (c->Wochenstunden == 0 && IsMainClass(plan, klasse))
            return kUnlimitedHours;
        return hours[teacher * classes + klasse];
    };
    std::vector<std::vector<std::size_t>> related(classes);
    for (std::size_t j = 1; j <= plan.KlassenZahl; ++j) {
        if (!IsSetMember(j, distributionServices().K2Klassen) || isPseudoClass(plan, j))
            continue;
        for (std::size_t i = 1; i <= plan.KlassenZahl; ++i)
            if (AreClassesRelated(plan, j, i) && !isPseudoClass(plan, i))
                related[j].push_back(i);
    }
    for (std::size_t j = 1; j <= plan.KlassenZahl; ++j) {
        if (!IsSetMember(j, distributionServices().K2Klassen) || isPseudoClass(plan, j))
            continue;
        for (std::size_t k = 1; k <= plan.LehrerZahl; ++k) {
            if (!IsSetMember(k, distributionServices().K2LehrerFrei))
                continue;
            int h = 10000;
            bool teachesAll = true;
            for (std::size_t i : related[j]) {
                const int inClass = hoursIn(k, i);
                if (inClass == 0) {
                    teachesAll = false;
                    break;
                }
                h = std::min(h, inClass);
            }
            if (!teachesAll || h < minimumHours)
                continue;
            // Both lists must have room before either is extended, which keeps the two tables
            // mirrors of each other.
            if (distributionServices().ClassCandidates[j].size() < kMaxCandidateEntries && distributionServices().TeacherClasses[k].size() < kMaxCandidateEntries) {
                distributionServices().ClassCandidates[j].push_back({static_cast<std::uint16_t>(k), static_cast<std::uint16_t>(h)});
                distributionServices().TeacherClasses[k].push_back({static_cast<std::uint16_t>(j), static_cast<std::uint16_t>(h)});
            }
        }
    }
}

void SortClassLeaderCandidates(const tdaten2& plan)
{
    // Teachers with fewer possible classes come first, and hours below 4096 only decide ties: 1
    // class with 1000 hours gives 5096, ahead of 2 classes with 5 hours at 8197.
    auto key = [&](const ClassLeaderCandidate& c) {
        const std::size_t count = c.entity < distributionServices().TeacherClasses.size() ? distributionServices().TeacherClasses[c.entity].size() : 0;
        return static_cast<long>(count) * 4096 + c.hours;
    };
    for (std::size_t j = 1; j < distributionServices().ClassCandidates.size() && j <= plan.KlassenZahl; ++j) {
        auto& list = distributionServices().ClassCandidates[j];
        if (!IsSetMember(j, distributionServices().K2Klassen) || list.size() < 2)
            continue;
        for (std::size_t b = 0; b < list.size(); ++b)
            for (std::size_t e = b + 1; e < list.size(); ++e)
                if (key(list[b]) > key(list[e]))
                    std::swap(list[b], list[e]);
    }
}

std::string GetClassLeaderShortName(const tdaten2& plan, std::size_t klasse, int kind)
{
    return teacherShortName(plan, leaderOf(plan, klasse, kind));
}

std::string DescribeTeacherUnitsInClass(const tdaten2& plan, std::string_view className, std::string_view teacherName)
{
    const std::size_t k = className.empty() ? 0 : FindEntityByShortName(plan, EntityKind::Classes, className);
    const std::size_t t = teacherName.empty() ? 0 : FindEntityByShortName(plan, EntityKind::Teachers, teacherName);
    if (k == 0 || t == 0)
        return {};
    std::string text;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (const TEinheit& e = *plan.unit(u); e.Lehrer == t && e.Klasse == k)
            text += "  " + FormatUnitText(plan, static_cast<int>(u)) + " (" + std::to_string(e.Wochenstunden) + ")";
    return text;
}

// A gain as first leader counts double, as second leader once: +3 with Art 1 and -2 with Art 2
// give 2 * 3 - 2 = 4.
int ClassLeaderChainValue(const TKLKette& chain)
{
    int value = 0;
    for (std::size_t i = 1; i < chain.size(); ++i)
        value += (3 - chain[i].Art) * chain[i].Differenz;
    return value;
}

std::size_t ClassLeaderChainCount() { return distributionServices().KLKetten.empty() ? 0 : distributionServices().KLKetten.size() - 1; }

// Without reset the new chains are appended to the earlier ones, and the function returns before
// sorting and writing lines. After an abort the chains found so far remain and are sorted and
// listed as usual.
void SearchClassLeaderChains(const tdaten2& plan, int kind, std::size_t startClass, int goodHours, int minimumHours,
                             std::vector<std::string>* lines, int maximumDepth, bool reset, int minimumValue,
                             SearchEvents events)
{
    const int depth = std::clamp(maximumDepth, 1, kMaxChainDepth);
    if (reset) {
        if (lines)
            lines->clear();
        distributionServices().KLKetten.assign(1, {});
    }
    if (distributionServices().KLKetten.empty())
        distributionServices().KLKetten.resize(1);
    // Cleared so that an earlier abort does not stop this search at its first step.
    distributionServices().KLKettenAbbruch = false;
    LeaderChainSearch search(plan, kind == 2 ? 2 : 1, goodHours, minimumHours, depth, minimumValue, events);
    search.run(startClass);
    if (!reset)
        return;
    std::stable_sort(distributionServices().KLKetten.begin() + 1, distributionServices().KLKetten.end(), [](const TKLKette& a, const TKLKette& b) {
        return ClassLeaderChainValue(a) > ClassLeaderChainValue(b);
    });
    if (!lines)
        return;
    for (std::size_t i = 1; i < distributionServices().KLKetten.size(); ++i) {
        const TKLKette& chain = distributionServices().KLKetten[i];
        std::string line = "Wert:" + std::to_string(ClassLeaderChainValue(chain)) + "  ";
        for (std::size_t s = 1; s < chain.size(); ++s)
            line += classShortName(plan, static_cast<std::size_t>(chain[s].Klasse)) + "(" +
                    std::to_string(chain[s].Art) + ")" + " <- " +
                    teacherShortName(plan, static_cast<std::size_t>(chain[s].Lehrer)) + " <" +
                    std::to_string(chain[s].Differenz) + ">  ";
        lines->push_back(line);
    }
}

// Works greedily: applies the best chain over all classes, then searches afresh because the new
// leaders can change the later differences. Each chain applied has a value of at least 1, and 1000
// rounds are the upper bound. After an abort the chain at hand is not applied, but those of
// earlier rounds stay in the plan.
void ApplyClassLeaderChains(tdaten2& plan, int kind, SearchEvents events)
{
    for (int round = 0; round < 1000; ++round) {
        SearchClassLeaderChains(plan, kind, 0, 3, 1, nullptr, 4, true, 1, events);
        if (distributionServices().KLKettenAbbruch || ClassLeaderChainCount() == 0 || ClassLeaderChainValue(distributionServices().KLKetten[1]) <= 0)
            break;
        for (std::size_t s = 1; s < distributionServices().KLKetten[1].size(); ++s) {
            const TKLKettenschritt& step = distributionServices().KLKetten[1][s];
            if (tkla2* c = plan.schoolClass(static_cast<std::size_t>(step.Klasse))) {
                if (step.Art == 1)
                    c->Klassenleiter = static_cast<std::uint16_t>(step.Lehrer);
                else
                    c->Klassenleiter2 = static_cast<std::uint16_t>(step.Lehrer);
            }
        }
    }
    distributionServices().KLKetten.assign(1, {});
}

} // namespace korva
