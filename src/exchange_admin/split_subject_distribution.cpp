/*
 * Shares out the pupils of a subject that several teachers of a coupling teach at once, and
 * reports the shares as text lines and, on request, as the units' pupil counts.
 * DistributeSplitSubject gathers the coupling's units into one record per class, merges partial
 * classes into their parent class and builds a table of classes by teachers.
 * BalancePupilDistribution fills that table without knowing the plan, and each share then becomes
 * a range in the class's pupils sorted by name. ListSplitSubjects and DistributeAllSplitSubjects
 * mark the units already covered, so that a coupling turns up once per subject. Pupil counts are
 * written only with `store`, and only DistributeAllSplitSubjects refreshes the sums.
 */
#include "exchange_admin/split_subject_distribution.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/basic_helpers.h"
#include "plandata/tdaten2.h"
#include "plandata/unit_counts.h"

#include <algorithm>
#include <set>

namespace korva::exchange {

namespace {

constexpr std::size_t kMaxRecords = 40;
constexpr std::size_t kMaxRecordUnits = 10;
// Real teachers; the placeholder in column 0 of the table does not count towards the 40.
constexpr std::size_t kMaxTeachers = 40;

// One class of the coupling. A record is created together with its first unit, so `units` is not
// empty once the ring has been read.
struct SplitClassRecord {
    std::size_t klasse = 0;
    std::vector<std::size_t> units;
    // `counts`, `first` and `last` run parallel to `units`. `first` and `last` hold pupil numbers,
    // where 0 means none because pupils are numbered from 1.
    std::vector<std::int32_t> counts;
    std::vector<std::size_t> first, last;
    std::size_t pupils = 0;
    TAuswahlMenge pupilSet{};
    TAuswahlMenge teacherSet{};
};

// The units of the ring from `unit` on, the unit itself first.
std::vector<std::size_t> ringFrom(const tdaten2& plan, std::size_t unit)
{
    std::vector<std::size_t> ring;
    ForEachRingUnit(plan, unit, [&](std::size_t v) { ring.push_back(v); });
    return ring;
}

} // namespace

// Works on a copy `x` whose column 0 holds the pupils of the class still to be given. Each step
// moves pupils from column 0 to a teacher's column, so the class total stays the same throughout.
void BalancePupilDistribution(int classes, int teachers, const std::vector<TVerteilung>& capacity,
                              std::vector<TVerteilung>& result)
{
    const auto K = static_cast<std::size_t>(std::max(classes, 0));
    const auto T = static_cast<std::size_t>(std::max(teachers, 0));
    std::vector<TVerteilung> x(K + 1, TVerteilung(T + 1, 0));
    std::vector<std::vector<bool>> may(K + 1, std::vector<bool>(T + 1, false));
    std::vector<std::int32_t> load(T + 1, 0);
    for (std::size_t k = 1; k <= K; ++k) {
        x[k][0] = capacity[k][0];
        for (std::size_t t = 1; t <= T; ++t)
            may[k][t] = capacity[k][t] >= 0;
    }
    // A class with a single permitted teacher has no choice and goes first. Its pupils must
    // already be in the loads when the other classes are balanced, or that teacher would be given
    // too many.
    for (std::size_t k = 1; k <= K; ++k) {
        if (x[k][0] <= 0 || std::count(may[k].begin() + 1, may[k].end(), true) != 1)
            continue;
        const auto t = static_cast<std::size_t>(std::find(may[k].begin() + 1, may[k].end(), true) - may[k].begin());
        x[k][t] = x[k][0];
        x[k][0] = 0;
    }
    for (std::size_t t = 1; t <= T; ++t)
        for (std::size_t k = 1; k <= K; ++k)
            load[t] += x[k][t];
    // Each permitted teacher gets one pupil of the class before any balancing, as long as pupils
    // last. Otherwise a teacher with a high load from other classes could end up with an empty
    // group.
    for (std::size_t k = 1; k <= K; ++k)
        for (std::size_t t = 1; t <= T && x[k][0] > 0; ++t)
            if (may[k][t] && x[k][t] == 0) {
                x[k][t] = 1;
                ++load[t];
                --x[k][0];
            }
    // Each pass gives one pupil per class to the permitted teacher with the smallest load.
    // Example: class 1 has 10 pupils and only teacher 1, class 2 has 20 and both teachers. The
    // fixed class makes the loads 10 and 0, the one-each step 11 and 1 with 18 left. Ten go to
    // teacher 2, the last eight alternate, and class 2 ends at 5 and 15, so both teachers total
    // 15.
    for (bool given = true; given;) {
        given = false;
        for (std::size_t k = 1; k <= K; ++k) {
            if (x[k][0] <= 0)
                continue;
            std::size_t best = 0;
            std::int32_t smallest = 10000;
            // The strict comparison lets the lower column win a tie, which makes the result
            // repeatable.
            for (std::size_t t = 1; t <= T; ++t)
                if (may[k][t] && load[t] < smallest) {
                    smallest = load[t];
                    best = t;
                }
            // Without a permitted teacher the class keeps its pupils in column 0. It does not set
            // `given`, so it cannot keep the loop running.
            if (best == 0)
                continue;
            ++x[k][best];
            ++load[best];
            --x[k][0];
            given = true;
        }
    }
    // Column 0 of the result stays 0 and does not show pupils left over. DistributeSplitSubject
    // relies on that zero for teachers who have no column.
    result.assign(K + 1, TVerteilung(T + 1, 0));
    for (std::size_t k = 1; k <= K; ++k)
        for (std::size_t t = 1; t <= T; ++t)
            result[k][t] = x[k][t];
}

// Walks classes and units in plan order and builds an entry's text from the whole ring, so the
// teachers named may belong to units of other classes in the coupling.
std::vector<SplitSubjectEntry> ListSplitSubjects(const AsvPupilImport& import)
{
    const tdaten2& w = import.work();
    std::vector<SplitSubjectEntry> list;
    std::vector<bool> listed(static_cast<std::size_t>(w.EinheitenZahl) + 1, false);
    for (std::size_t k = 1; k <= w.KlassenZahl; ++k) {
        if (!IsSetMember(k, import.classes))
            continue;
        for (std::size_t u = 1; u <= w.EinheitenZahl; ++u) {
            const TEinheit& e = *w.unit(u);
            if (e.Klasse != k || listed[u] || !import.IsSplitSubjectUnit(u) || !IsSetMember(e.Fach, import.subjects))
                continue;
            std::string text = PadToWidth(w.schoolClass(k)->Kuerzel.view(), -5) + " " +
                               PadToWidth(w.subject(e.Fach)->Kuerzel.view(), -5) + " (";
            std::set<std::size_t> teachers;
            for (std::size_t v : ringFrom(w, u)) {
                const TEinheit& o = *w.unit(v);
                // Other subjects in the same ring are not marked as listed, so they can still get
                // an entry of their own.
                if (o.Fach != e.Fach)
                    continue;
                // The set keeps a teacher with several units in the ring from being named twice.
                if (teachers.insert(o.Lehrer).second && w.teacher(o.Lehrer))
                    text += w.teacher(o.Lehrer)->Kuerzel.str() + ",";
                listed[v] = true;
            }
            // Drops the comma after the last teacher: "(MUE,SCH," becomes "(MUE,SCH" before the
            // bracket is closed.
            text.pop_back();
            list.push_back({text + ")", u});
        }
    }
    return list;
}

// Runs in fixed steps: collect records, merge partial classes, balance, cut name ranges, then
// write lines and counts. An unknown unit returns false without a line, a class or subject without
// ASV data returns false with one line.
bool DistributeSplitSubject(AsvPupilImport& import, std::size_t unit, std::vector<std::string>& lines, int format,
                            bool store, std::vector<std::string>* warnings)
{
    tdaten2& w = import.work();
    const TEinheit* start = w.unit(unit);
    if (!start)
        return false;
    const std::uint16_t subject = start->Fach;
    bool feasible = true;
    std::vector<SplitClassRecord> records;
    TAuswahlMenge couplingTeachers{};
    for (std::size_t v : ringFrom(w, unit)) {
        const TEinheit& e = *w.unit(v);
        const tkla2* c = w.schoolClass(e.Klasse);
        // Pseudo classes, units with flag 0x200 and other subjects of the ring take no part and
        // add no load to a teacher.
        if (!c || (c->Klassenflags & ClassFlag::Pseudo) || (e.Flags & 0x200) || e.Fach != subject)
            continue;
        // Several units of one class share a record: a class with two groups in the ring gives one
        // record with two units, not two records that would each count the class's pupils.
        auto rec = std::find_if(records.begin(), records.end(),
                                [&](const SplitClassRecord& r) { return r.klasse == e.Klasse; });
        if (rec == records.end()) {
            if (records.size() >= kMaxRecords)
                continue;
            records.push_back({});
            rec = records.end() - 1;
            rec->klasse = e.Klasse;
        }
        if (rec->units.size() >= kMaxRecordUnits)
            continue;
        rec->units.push_back(v);
        IncludeSetMember(e.Lehrer, rec->teacherSet);
        IncludeSetMember(e.Lehrer, couplingTeachers);
    }
    for (SplitClassRecord& r : records) {
        // The first unit stands for the whole class, since the record's units share class and
        // subject. A failure is only noted here; the message and the return come before anything
        // is stored.
        if (!import.CollectUnitPupils(r.units.front(), r.pupilSet))
            feasible = false;
        r.pupils = CountSetMembers(r.pupilSet, 1, import.pupilCount());
    }
    // A partial class whose parent class is in the ring with all its teachers adds nothing.
    for (std::size_t k = records.size(); k-- > 0;) {
        const std::uint16_t parent = w.schoolClass(records[k].klasse)->Stammklasse;
        if (parent == 0)
            continue;
        const auto p = std::find_if(records.begin(), records.end(),
                                    [&](const SplitClassRecord& r) { return r.klasse == parent; });
        if (p == records.end() || p == records.begin() + static_cast<std::ptrdiff_t>(k))
            continue;
        // One teacher missing from the parent's set is enough to keep the partial class as a
        // record of its own.
        const bool covered = std::all_of(records[k].units.begin(), records[k].units.end(), [&](std::size_t v) {
            return IsSetMember(w.unit(v)->Lehrer, p->teacherSet);
        });
        if (!covered)
            continue;
        // The sum is compared with the size of the merged set. With 20 and 8 pupils the set must
        // hold 28; if it holds 26, two pupils stood in both classes and "Fehler" is reported.
        const std::size_t sum = p->pupils + records[k].pupils;
        for (std::size_t n = 1; n <= kMaxAsvPupils; ++n)
            if (IsSetMember(n, records[k].pupilSet))
                IncludeSetMember(n, p->pupilSet);
        for (std::size_t n = 1; n <= kMaxLehrer; ++n)
            if (IsSetMember(n, records[k].teacherSet))
                IncludeSetMember(n, p->teacherSet);
        p->pupils = sum;
        if (CountSetMembers(p->pupilSet, 1, kMaxAsvPupils) != sum && warnings)
            warnings->push_back("Fehler");
        // With the record go its units, which therefore get neither a line nor a stored count.
        records.erase(records.begin() + static_cast<std::ptrdiff_t>(k));
    }

    // Index 0 is a placeholder so that teachers sit in columns 1 to T, as BalancePupilDistribution
    // expects. They are added in ascending number, so ties go to the lower teacher number.
    std::vector<std::size_t> teachers{0};
    for (std::size_t t = 1; t <= w.LehrerZahl && teachers.size() <= kMaxTeachers; ++t)
        if (IsSetMember(t, couplingTeachers))
            teachers.push_back(t);
    const std::size_t K = records.size(), T = teachers.size() - 1;
    std::vector<TVerteilung> capacity(K + 1, TVerteilung(T + 1, 0)), result;
    for (std::size_t k = 1; k <= K; ++k) {
        capacity[k][0] = static_cast<std::int32_t>(records[k - 1].pupils);
        for (std::size_t t = 1; t <= T; ++t)
            capacity[k][t] = IsSetMember(teachers[t], records[k - 1].teacherSet) ? 0 : -1;
    }
    BalancePupilDistribution(static_cast<int>(K), static_cast<int>(T), capacity, result);
    // Returns 0 for a teacher without a column. Column 0 of the result is 0, so such a unit gets
    // no pupils and its line ends in "Fehler:lnr=0".
    auto columnOf = [&](std::size_t teacher) {
        const auto it = std::find(teachers.begin() + 1, teachers.end(), teacher);
        return it == teachers.end() ? std::size_t{0} : static_cast<std::size_t>(it - teachers.begin());
    };
    // Totals run over all records, including classes with a single unit that get no lines below,
    // so "gesamt" can exceed the sum of the printed groups.
    std::vector<std::int32_t> totals(T + 1, 0);
    for (std::size_t k = 1; k <= K; ++k)
        for (std::size_t t = 1; t <= T; ++t)
            totals[t] += result[k][t];

    for (std::size_t k = 1; k <= K; ++k) {
        SplitClassRecord& r = records[k - 1];
        std::vector<std::size_t> list;
        for (std::size_t n = 1; n <= import.pupilCount() && list.size() < r.pupils; ++n)
            if (IsSetMember(n, r.pupilSet))
                list.push_back(n);
        // Compares both name parts joined together, so pupils who share the first part are ordered
        // by the second.
        auto key = [&](std::size_t n) { return import.pupils[n].name + import.pupils[n].name2; };
        for (std::size_t i = 0; i < list.size(); ++i)
            for (std::size_t j = i + 1; j < list.size(); ++j)
                if (key(list[j]) < key(list[i]))
                    std::swap(list[i], list[j]);
        // `pos` is where the next unit's range starts. With 25 pupils and counts 13 and 12, the
        // first unit takes places 0 to 12 and the second 13 to 24.
        std::size_t pos = 0;
        for (std::size_t v : r.units) {
            const std::int32_t count = result[k][columnOf(w.unit(v)->Lehrer)];
            r.counts.push_back(count);
            // Two units of one teacher in one class would both claim the teacher's share;
            // the ranges stop at the end of the class's list.
            const std::size_t n = static_cast<std::size_t>(std::max(count, 0));
            // 0 marks a unit without a range, and the output below checks it before looking up
            // names.
            r.first.push_back(n > 0 && pos < list.size() ? list[pos] : 0);
            r.last.push_back(n > 0 && pos + n - 1 < list.size() ? list[pos + n - 1] : (list.empty() ? 0 : list.back()));
            pos += n;
        }
    }

    const std::string sep = format == kSplitListCsv ? ";" : "  ";
    // Checked only now, but still before the first write to a unit, so a refused coupling leaves
    // the pupil counts unchanged.
    if (!feasible) {
        lines.push_back(FormatUnitShortText(w, static_cast<int>(unit)) +
                        " Aufteilung nicht m\xF6glich, da Klasse oder Fach nicht den ASV-Daten zugeordnet ist.");
        return false;
    }
    // A class with one unit is not split: it gets no line and keeps its stored pupil count, though
    // its pupils did weigh on the teacher's load.
    for (SplitClassRecord& r : records) {
        if (r.units.size() < 2)
            continue;
        lines.push_back(w.schoolClass(r.klasse)->Kuerzel.str() + sep + w.subject(subject)->Langname.str() + sep +
                        std::to_string(r.units.size()) + " Gruppen" + sep + std::to_string(r.pupils) + " SuS");
        for (std::size_t i = 0; i < r.units.size(); ++i) {
            const std::size_t v = r.units[i];
            std::string line = sep + FormatUnitText(w, static_cast<int>(v)) + sep + std::to_string(r.counts[i]) + " Sch.";
            if (r.counts[i] >= 1 && r.first[i] != 0)
                line += sep + import.pupils[r.first[i]].name + "->" + import.pupils[r.last[i]].name;
            const std::size_t column = columnOf(w.unit(v)->Lehrer);
            if (column != 0)
                line += "  (gesamt:" + std::to_string(totals[column]) + " Sch.)";
            else
                line += " Fehler:lnr=0";
            lines.push_back(line);
            // The count is stored in eight bits. Without the clamp a count of 256 would wrap to 0.
            if (store)
                w.unit(v)->Schuelerzahl = static_cast<std::uint8_t>(ClampInt(r.counts[i], 0, 255));
        }
    }
    return true;
}

// Ignores the return value of DistributeSplitSubject, because a refused coupling has already left
// its message in `lines`.
std::vector<std::string> DistributeAllSplitSubjects(AsvPupilImport& import, int format, bool store,
                                                    std::vector<std::string>* warnings)
{
    tdaten2& w = import.work();
    std::vector<std::string> lines;
    std::vector<bool> done(static_cast<std::size_t>(w.EinheitenZahl) + 1, false);
    for (std::size_t k = 1; k <= w.KlassenZahl; ++k) {
        if (!IsSetMember(k, import.classes))
            continue;
        for (std::size_t u = 1; u <= w.EinheitenZahl; ++u) {
            if (w.unit(u)->Klasse != k || done[u] || !import.IsSplitSubjectUnit(u))
                continue;
            DistributeSplitSubject(import, u, lines, format, store, warnings);
            // The empty line separates the blocks and follows a refused one as well.
            lines.emplace_back();
            const std::uint16_t subject = w.unit(u)->Fach;
            // Marks the subject's units in the other classes too. Without this the coupling would
            // be distributed and printed again under its next class.
            for (std::size_t v : ringFrom(w, u))
                if (w.unit(v)->Fach == subject)
                    done[v] = true;
        }
    }
    // Done once after the last coupling, since DistributeSplitSubject changes only the units' own
    // counts. Code that calls it directly with `store` has to refresh the sums itself.
    if (store)
        UpdateAllPupilSums(w);
    return lines;
}

} // namespace korva::exchange
