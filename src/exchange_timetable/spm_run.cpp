// The SPM import run: the folder read into the import plan, planning units merged and turned
// into lesson units and couplings, the timetable placed, the result tidied.

#include "exchange_timetable/supervision_copy.h"
#include "exchange_timetable/spm_import.h"

#include "basedata/renumbering.h"
#include "plandata/auswahlmenge.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/program_state.h"
#include "plandata/groups_schools.h"
#include "plandata/hour_counts.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/record_defaults.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/slot_access.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"
#include "plandata/unit_counts.h"
#include "plandata/week_grid.h"

#include <algorithm>

namespace korva::exchange {

namespace {

// What two planning units are compared by before merging: the class entries and the planning units
// of the whole group they belong to. It is built afresh for each comparison and never stored.
struct Participants {
    std::vector<int> classes; // class name entries
    std::vector<int> units;   // planning units
};

// Sums of hours go back into 8-bit fields. Clamping keeps 250 + 10 at 255, where a plain cast
// would wrap to 4.
std::uint8_t hoursOf(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

} // namespace

// Takes the line by value so that callers can move it in. The progress callback is optional and
// fires once per line, after the line is already in the memo.
void SpmImport::addMemo(std::vector<std::string>& memo, std::string line)
{
    memo.push_back(std::move(line));
    if (progress)
        progress();
}

// Adds to the set without clearing it, so entries of several units can be gathered by repeated
// calls. With the group flag, klasse is a 1-based number into classGroups, and a number out of
// range adds nothing. Without the flag it is a class name entry, and 0 means none.
void SpmImport::classEntriesOf(const TSpmUnit& u, std::set<int>& set) const
{
    if (u.flags & kSpmClassGroupRef) {
        if (u.klasse >= 1 && static_cast<std::size_t>(u.klasse) <= classGroups.size())
            for (const int e : classGroups[u.klasse - 1].entries)
                set.insert(e);
    } else if (u.klasse != 0) {
        set.insert(u.klasse);
    }
}

// Marks later units as repeats of an earlier one through mergedInto. The target is always the
// lower number and is itself unmerged, because merged units are skipped as targets. So links are
// one step deep, and createLessonUnits can add up the hours without following chains.
void SpmImport::mergeLikePlanningUnits()
{
    // Gathers the unit itself first, then the other units with the same group number. Both lists
    // stop at kSpmGroupEntriesMax. Group number 0 means ungrouped, so such units are not thrown
    // together.
    const auto collect = [&](int i) {
        Participants p;
        const TSpmUnit& u = *unit(i);
        const auto addClasses = [&](const TSpmUnit& v, bool onlyNew) {
            std::set<int> entries;
            if (v.flags & kSpmClassGroupRef) {
                if (v.klasse >= 1 && static_cast<std::size_t>(v.klasse) <= classGroups.size())
                    for (const int e : classGroups[v.klasse - 1].entries) {
                        if (onlyNew && std::find(p.classes.begin(), p.classes.end(), e) != p.classes.end())
                            continue;
                        if (p.classes.size() < kSpmGroupEntriesMax)
                            p.classes.push_back(e);
                    }
            } else if (v.klasse != 0 && p.classes.size() < kSpmGroupEntriesMax) {
                p.classes.push_back(v.klasse);
            }
        };
        addClasses(u, false);
        p.units.push_back(i);
        if (u.group != 0)
            for (int j = 1; j <= static_cast<int>(units.size()) && p.units.size() < kSpmGroupEntriesMax; ++j)
                if (j != i && unit(j)->group == u.group) {
                    p.units.push_back(j);
                    addClasses(*unit(j), true);
                }
        return p;
    };
    // Units are matched by teacher and class reference, not by number, because two parallel groups
    // consist of different records. The size check comes first, so a group with an additional
    // teacher does not match a smaller one.
    const auto same = [&](const Participants& a, const Participants& b) {
        if (a.classes.size() != b.classes.size() || a.units.size() != b.units.size())
            return false;
        for (const int c : a.classes)
            if (std::find(b.classes.begin(), b.classes.end(), c) == b.classes.end())
                return false;
        for (const int x : a.units) {
            const TSpmUnit& ux = *unit(x);
            if (!std::any_of(b.units.begin(), b.units.end(), [&](int y) {
                    const TSpmUnit& uy = *unit(y);
                    return uy.teacher == ux.teacher && uy.klasse == ux.klasse;
                }))
                return false;
        }
        return true;
    };
    const int n = static_cast<int>(units.size());
    for (int i = 1; i < n; ++i) {
        const TSpmUnit& a = *unit(i);
        if (a.mergedInto != 0 || (a.flags & kSpmSpecial))
            continue;
        const Participants pa = collect(i);
        for (int j = i + 1; j <= n; ++j) {
            TSpmUnit& b = *unit(j);
            // The room group bit is masked out of the flags: units that differ only in whether
            // they name a room or a room group may still merge. These cheap field checks also come
            // before collect, which scans all units for grouped ones.
            if (b.mergedInto != 0 || b.teacher != a.teacher || b.klasse != a.klasse || b.subject != a.subject ||
                (b.flags & ~kSpmRoomGroupRef) != (a.flags & ~kSpmRoomGroupRef))
                continue;
            if (same(pa, collect(j)))
                b.mergedInto = i;
        }
    }
}

// Makes one lesson unit per remaining planning unit and plan class, with the hours of merged units
// added in. A unit for a class group with plan classes 3 and 4 yields two lesson units in one
// coupling. Needs mergedInto from mergeLikePlanningUnits and the plan numbers in the name tables.
void SpmImport::createLessonUnits()
{
    tdaten2& plan = m_plan;
    // The first room found stays: a merged unit can fill an empty field but does not replace a
    // value. Room and room group are separate fields, so a lesson unit can receive one of each
    // from different planning units.
    const auto setRoom = [&](TEinheit& e, const TSpmUnit& u) {
        if (u.room == 0)
            return;
        if (u.flags & kSpmRoomGroupRef) {
            if (e.Fachraumgruppe == 0 && static_cast<std::size_t>(u.room) <= roomGroupNames.size())
                e.Fachraumgruppe = static_cast<std::uint8_t>(roomGroupNames[u.room - 1].plan);
        } else if (e.Raum == 0 && static_cast<std::size_t>(u.room) <= roomNames.size()) {
            e.Raum = static_cast<std::uint16_t>(roomNames[u.room - 1].plan);
        }
    };
    for (int i = 1; i <= static_cast<int>(units.size()); ++i) {
        TSpmUnit& u = *unit(i);
        // Merged units are left out here because their hours enter through the loop over j below.
        // The zero checks also protect the 1-based lookups that follow, where 0 - 1 would index
        // outside the tables.
        if (u.mergedInto != 0 || u.teacher == 0 || u.klasse == 0 || u.subject == 0 || (u.flags & kSpmSpecial))
            continue;
        const int teacher = teacherNames[u.teacher - 1].plan;
        const int subject = subjectNames[u.subject - 1].plan;
        std::vector<int> classes;
        if (u.flags & kSpmClassGroupRef) {
            if (static_cast<std::size_t>(u.klasse) <= classGroups.size())
                for (const int e : classGroups[u.klasse - 1].entries)
                    if (const int c = classNames[e - 1].plan; std::find(classes.begin(), classes.end(), c) == classes.end())
                        classes.push_back(c);
        } else {
            classes.push_back(classNames[u.klasse - 1].plan);
        }
        std::uint16_t coupling = 0;
        for (std::size_t ci = 0; ci < classes.size(); ++ci) {
            // When the table is full or no unit can be appended, the whole step ends. Lesson units
            // made so far stay, and later planning units get none.
            if (plan.EinheitenZahl >= kMaxEinheiten)
                return;
            const std::uint16_t n = AppendLessonUnit(plan);
            if (n == 0)
                return;
            TEinheit& e = *plan.unit(n);
            e.Lehrer = static_cast<std::uint16_t>(teacher);
            e.Klasse = static_cast<std::uint16_t>(classes[ci]);
            e.Fach = static_cast<std::uint16_t>(subject);
            e.Wochenstunden = e.KlassenDeputat = e.LehrerDeputat = u.length;
            e.Blockgroesse = u.length;
            // Keeps the way back to the planning unit while the import runs. run() sets it to 0
            // once the timetable has been placed.
            e.Fremdnummer = static_cast<std::uint16_t>(i);
            if (u.length > 1)
                e.MinDoppelstunden = e.MaxDoppelstunden = 1;
            setRoom(e, u);
            // With several classes this is overwritten on each pass, so the number of the last
            // lesson unit made remains.
            u.specialOrUnit = n;
            if (ci == 0) {
                // An ungrouped unit with several classes gets a group number of its own, since its
                // lesson units must be held together by a coupling. This is settled at the first
                // class, and the others reuse the same coupling.
                if (u.group == 0 && classes.size() > 1)
                    u.group = ++groupCounter;
                if (u.group != 0) {
                    const std::string name = "K" + std::to_string(u.group);
                    // The name links planning units to couplings: the first unit of group 7
                    // creates "K7", and a later unit of group 7 finds it by that name and joins
                    // it.
                    for (std::size_t k = 1; k <= plan.KopplungenZahl && coupling == 0; ++k)
                        if (GetCouplingName(plan, k) == name)
                            coupling = static_cast<std::uint16_t>(k);
                    if (coupling == 0 && AddCoupling(plan, coupling) != 0)
                        SetCouplingName(plan, coupling, name);
                }
            }
            e.Kopplung = coupling;
            // Starting at i + 1 is enough because mergedInto points to a lower number. Example:
            // length 2 with merged lengths 2 and 1 gives 5 weekly hours, 2 double lessons and, as
            // the lengths differ, block size 1.
            for (int j = i + 1; j <= static_cast<int>(units.size()); ++j) {
                const TSpmUnit& m = *unit(j);
                if (m.mergedInto != i)
                    continue;
                unit(j)->specialOrUnit = n;
                e.Wochenstunden = hoursOf(e.Wochenstunden + m.length);
                e.KlassenDeputat = e.LehrerDeputat = e.Wochenstunden;
                setRoom(e, m);
                if (m.length > 1) {
                    e.MinDoppelstunden = hoursOf(e.MinDoppelstunden + 1);
                    e.MaxDoppelstunden = hoursOf(e.MaxDoppelstunden + 1);
                }
                if (m.length != e.Blockgroesse)
                    e.Blockgroesse = 1;
            }
        }
    }
}

// Closes each coupling into a ring of units with equal weekly hours. With hours 3, 3, 2, 2 the
// first two stay and the other two move together to a new "X" coupling. The loop limit is read
// anew on each pass, so a coupling appended at the end gets its own turn and may be split again.
void SpmImport::buildCouplingRings()
{
    tdaten2& plan = m_plan;
    for (std::size_t c = 1; c <= plan.KopplungenZahl; ++c) {
        TAuswahlMenge set;
        ClearSet(set);
        std::vector<std::size_t> members;
        std::uint16_t moved = 0;
        bool movedMade = false;
        for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
            TEinheit& e = *plan.unit(u);
            if (e.Kopplung != c)
                continue;
            // The unit is put into the set on trial and taken out again if the weekly hours then
            // differ. The set thus holds just the units in members, and the earliest units decide
            // which hours stay.
            IncludeSetMember(u, set);
            if ((CompareUnitSettings(plan, set, programState().Settings) & SettingDifference::Wochenstunden) == 0) {
                members.push_back(u);
                continue;
            }
            ExcludeSetMember(u, set);
            // Units dropping out of this coupling share one new coupling, created at the first of
            // them. If it cannot be created, moved stays 0 and they end up uncoupled.
            if (!movedMade) {
                movedMade = true;
                ++groupCounter;
                if (AddCoupling(plan, moved) != 0)
                    SetCouplingName(plan, moved, "X" + std::to_string(groupCounter));
                else
                    moved = 0;
            }
            e.Kopplung = moved;
            // A unit pointing to itself is a ring of one, which is valid until the new coupling is
            // handled.
            e.Ringnachfolger = static_cast<std::uint16_t>(u);
            for (TSpmUnit& p : units)
                if (!(p.flags & kSpmSpecial) && p.specialOrUnit == static_cast<int>(u))
                    p.group = groupCounter;
        }
        // A coupling needs at least two units. A lone one is released and points to itself again.
        if (members.size() < 2 || (CompareUnitSettings(plan, set, programState().Settings) & SettingDifference::Wochenstunden) != 0) {
            for (const std::size_t u : members) {
                plan.unit(u)->Kopplung = 0;
                plan.unit(u)->Ringnachfolger = static_cast<std::uint16_t>(u);
            }
            continue;
        }
        // Each member points to the one before it and the first to the last: members 4, 7, 9 give
        // 4 to 9, 7 to 4 and 9 to 7.
        for (std::size_t k = 0; k < members.size(); ++k)
            plan.unit(members[k])->Ringnachfolger =
                static_cast<std::uint16_t>(members[k == 0 ? members.size() - 1 : k - 1]);
    }
    RemoveUnusedCouplings(plan);
}

void SpmImport::deleteUnusedSubjects()
{
    tdaten2& plan = m_plan;
    // Runs from the highest number down, so a deletion shifts only subjects that have already been
    // checked. Teacher and class are passed as 0 to search by subject alone.
    for (std::size_t s = plan.FaecherZahl; s >= 1; --s)
        if (FindNextLessonUnit(plan, 0, 0, s, 1) == 0) {
            // After deleting subject 5, a name entry for 5 gets 0 and one for 7 gets 6.
            DeleteSubject(plan, s);
            // The name table follows the renumbering.
            for (std::size_t i = 0; i < subjectNames.size(); ++i)
                if (const int p = subjectNames[i].plan; p == static_cast<int>(s))
                    subjectNames.setPlan(i, 0);
                else if (p > static_cast<int>(s))
                    subjectNames.setPlan(i, p - 1);
        }
}

// Makes teacher, class and subject unique per lesson unit by giving repeats a related subject. A
// subject of the same Fachgruppe that this teacher does not yet have in this class is preferred,
// otherwise a copy is created. Returns the number of repeats found.
int SpmImport::resolveMultipleUnits()
{
    tdaten2& plan = m_plan;
    int count = 0;
    for (std::size_t i = 1; i < plan.EinheitenZahl; ++i) {
        std::size_t from = i + 1;
        while (true) {
            const TEinheit& a = *plan.unit(i);
            const std::uint16_t b = FindNextLessonUnit(plan, a.Lehrer, a.Klasse, a.Fach, from);
            // Only hits behind i count as repeats, so the first unit keeps its subject.
            if (b == 0 || b <= i)
                break;
            ++count;
            from = std::size_t{b} + 1;
            // Read again for each repeat, because making a copy below sets it. A copy made for one
            // class is therefore found and reused for the next.
            const std::uint16_t parent = plan.subject(a.Fach)->Fachgruppe;
            std::uint16_t chosen = 0;
            for (std::size_t s = 1; s <= plan.FaecherZahl && chosen == 0; ++s)
                if (parent != 0 && plan.subject(s)->Fachgruppe == parent &&
                    FindNextLessonUnit(plan, a.Lehrer, a.Klasse, s, 1) == 0)
                    chosen = static_cast<std::uint16_t>(s);
            if (chosen == 0) {
                // With no room for a further subject the step ends, and the remaining repeats keep
                // their subject.
                if (plan.FaecherZahl >= kMaxFaecher || !AllocSubject(plan, plan.FaecherZahl + 1u))
                    return count;
                const std::size_t n = ++plan.FaecherZahl;
                TFach& source = *plan.subject(a.Fach);
                // Set before copying, so that source and copy share the group and are found as
                // siblings later.
                source.Fachgruppe = a.Fach;
                *plan.subject(n) = source;
                // The copy is named from up to three characters and the first free number: "Mathe"
                // gives "Mat0", then "Mat1".
                const std::string stem(source.Kuerzel.view().substr(0, std::min<std::size_t>(3, source.Kuerzel.view().size())));
                for (int k = 0;; ++k)
                    if (FindEntityByShortName(plan, EntityKind::Subjects, stem + std::to_string(k), n) == 0) {
                        plan.subject(n)->Kuerzel = stem + std::to_string(k);
                        break;
                    }
                chosen = static_cast<std::uint16_t>(n);
            }
            plan.unit(b)->Fach = chosen;
        }
    }
    return count;
}

// Refuses when no other plan is open. m_plan itself cannot serve as the source, since run() has
// emptied it. missing is reset even then, so the caller never sees an old count.
bool SpmImport::transferSupervisions(bool withTeachers, int& missing)
{
    missing = 0;
    if (!openPlan || openPlan == &m_plan)
        return false;
    return CopySupervisionsFromPlan(*openPlan, m_plan, withTeachers, missing);
}

// Returns false only when a reading step refused a file; the plan is then empty again and the memo
// ends with the reason. The order is binding: names before lessons, merging before lesson units,
// couplings before the timetable, and tidying last.
bool SpmImport::run(std::vector<std::string>& memo)
{
    tdaten2& plan = m_plan;
    FreePlanData(plan);
    InitPlanData(plan);
    placements.clear();
    problems.clear();
    multipleUnitsResolved = 0;
    supervisionTeachersMissing = 0;
    messages.clear();
    m_fullTables.clear();
    m_refusal.clear();
    m_utf8Suspected = false;
    memo.clear();
    // What a reading step lost or refused follows its count.
    const auto addReadMessages = [&] {
        for (std::string& m : messages)
            addMemo(memo, std::move(m));
        // Emptied so that the next step reports only its own messages.
        messages.clear();
    };
    // A web page or a picture among the files would give hundreds of nonsense records: the run
    // stops at the first such file, naming it, and the plan it built stays empty.
    const auto refused = [&] {
        // Asked after each reading step, since those steps record a refusal in m_refusal.
        if (m_refusal.empty())
            return false;
        addReadMessages();
        addMemo(memo, m_refusal);
        FreePlanData(plan);
        InitPlanData(plan);
        return true;
    };
    if (!readTimeFrame())
        SetDefaultWeek(plan);
    if (refused())
        return false;
    SetDefaultSpecialHours(plan, false);
    readSubjects();
    if (refused())
        return false;
    memo.clear();
    // The literal is split after \xE4 because the following c would otherwise be read as part of
    // the hex escape. The same holds for the other split texts below.
    addMemo(memo, std::to_string(subjectNames.size()) + " SPM-F\xE4" "cher gelesen");
    addReadMessages();
    readRooms();
    if (refused())
        return false;
    addMemo(memo, std::to_string(roomNames.size()) + " SPM-R\xE4ume gelesen");
    addReadMessages();
    readClasses();
    if (refused())
        return false;
    addMemo(memo, std::to_string(classNames.size()) + " SPM-Klassen und -teile gelesen");
    addReadMessages();
    readTeachers();
    if (refused())
        return false;
    addMemo(memo, std::to_string(teacherNames.size()) + " SPM-Lehrer gelesen");
    addReadMessages();
    readLessons();
    if (refused())
        return false;
    addMemo(memo, std::to_string(units.size()) + " SPM-Verplanungseinheiten gelesen");
    addReadMessages();
    mergeLikePlanningUnits();
    addMemo(memo, "Gleichartige SPM-Verplanungseinheiten zusammengelegt");
    createLessonUnits();
    addMemo(memo, "KORVA-Unterrichtseinheiten erzeugt");
    buildCouplingRings();
    addMemo(memo, "KORVA-Unterrichtseinheiten gekoppelt");
    readTimetable();
    if (refused())
        return false;
    addMemo(memo, "SPM-Stundenpl\xE4ne eingelesen");
    addReadMessages();
    // Signed arithmetic, so the difference cannot wrap. 120 placements with 5 problems are
    // reported as 115 hours.
    addMemo(memo, std::to_string(static_cast<long>(placements.size()) - static_cast<long>(problems.size())) +
                      " Stunden verplant");
    addMemo(memo, std::to_string(problems.size()) + " Verplanungsprobleme");
    resolveProblems();
    // Resolved problems stay in the list with a flag, so the open ones have to be counted.
    const auto open = std::count_if(problems.begin(), problems.end(),
                                    [](const TSpmProblem& p) { return (p.flags & kSpmResolved) == 0; });
    addMemo(memo, std::to_string(open) + " ungel\xF6ste Probleme");

    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        plan.unit(u)->Fremdnummer = 0;
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
        tkla2& c = *plan.schoolClass(k);
        // In real classes, empty slots outside the morning periods are blocked. Slots with an
        // entry are left alone, which is why this must follow the placing.
        if (!(c.Klassenflags & ClassFlag::Pseudo))
            for (std::size_t s = 1; s <= plan.SlotZahl && s < c.Plan.size(); ++s) {
                const std::uint8_t day = plan.SlotTag[s], period = plan.SlotStunde[s];
                if (c.Plan[s] == 0 && plan.Stundenart[day][period] != kStundenartVormittag)
                    c.Plan[s] = kEintragBlockiert;
            }
        c.Klassenflags = static_cast<std::uint16_t>(c.Klassenflags & ~1u);
    }
    RemoveUnusedCouplings(plan);
    // Comes before resolveMultipleUnits, so that deleted subjects free numbers below kMaxFaecher
    // for the copies made there.
    deleteUnusedSubjects();
    addMemo(memo, "\xDC" "berfl\xFCssige F\xE4" "cher gel\xF6scht");
    multipleUnitsResolved = resolveMultipleUnits();
    addMemo(memo, std::to_string(multipleUnitsResolved) + " Mehrfachunterrichtseinheiten aufgel\xF6st");
    // 1 copies the supervisions without teachers, 2 with them; other values skip the step. A
    // failure here is only noted in the memo and does not fail the import.
    if (supervisionChoice == 1 || supervisionChoice == 2) {
        if (transferSupervisions(supervisionChoice == 2, supervisionTeachersMissing)) {
            addMemo(memo, "Aufsichten wurden \xFC" "bertragen");
            if (supervisionChoice == 2)
                addMemo(memo, std::to_string(supervisionTeachersMissing) +
                                  " Lehrkr\xE4" "fte konnten nicht in die Aufsicht \xFC" "bernommen werden, weil die SPM-Daten "
                                  "sie nicht enthalten; diese Aufsichten sind ohne Lehrkraft. Die Lehrkr\xE4" "fte nach dem "
                                  "Einlesen im Aufsichtsplan eintragen.");
        } else {
            addMemo(memo, std::string("Aufsichten konnten nicht \xFC" "bernommen werden: ")
                              + (openPlan && openPlan != &m_plan ? "der Speicher reichte nicht aus. Weniger Programme "
                                                                   "offen halten und neu einlesen."
                                                                 : "es ist kein bisheriger Plan ge\xF6" "ffnet. Den Plan "
                                                                   "mit den Aufsichten \xF6" "ffnen und neu einlesen."));
        }
    }
    ReorderUnitsByCoupling(plan);
    // A uniform starting value, set before the distribution and the sums that follow.
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        plan.unit(u)->Schuelerzahl = 30;
    DistributeAllStudentCounts(plan);
    UpdateAllPupilSums(plan);
    // The setting is only ever switched on here, when the name check fails; if already on, it is
    // left as it is.
    if (!programState().Grossklein)
        programState().Grossklein = !CheckNamesDifferOnlyInCase(plan, true, 0);
    if (programState().Settings.Pl_sort)
        NormalizeSlotEntries(plan);
    (void)BuildRoomSpecialHourSet(plan);
    if (programState().Settings.Ladetests & 1)
        CheckAllCouplingSettings(plan, programState().Settings);
    // Recounted at the end, because the steps above changed units and subjects.
    RecountAllHours(plan);
    RecountPlacedHours(plan);
    return true;
}

} // namespace korva::exchange
