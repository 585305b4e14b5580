/*
 * Checks a timetable plan and writes what breaks a rule into a TestResult. RunPlanTest is the
 * entry: it clears the result and hands it to the function for the chosen test, which sets the
 * title and walks teachers, classes, units, rooms or slots by their 1-based numbers. Lessons are
 * mostly read from the teachers' plans through lessonAt, and coupled units are treated as one
 * ring, found by a shared key or by following Ringnachfolger. Number 0 means none throughout. Two
 * steps touch shared state: the comparison of all units recounts the placed hours in the plan, and
 * the teacher rules set the presence hour for a while and put it back.
 */
#include "checks/plan_tests.h"
#include "checks/test_report.h"

#include "distribution/class_leader_candidates.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/groups_schools.h"
#include "plandata/basic_helpers.h"
#include "plandata/placement_ratings.h"
#include "plandata/predicates.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/unit_counts.h"
#include "plandata/program_settings.h"
#include "plandata/teacher_day.h"
#include "plandata/teacher_evaluation.h"
#include "plandata/time_setting_texts.h"
#include "rooms/supervisions.h"
#include "plandata/week_distribution.h"
#include "plandata/week_grid.h"

#include <cstdlib>
#include <set>
#include <tuple>

namespace korva {

namespace {

std::string num(long long n) { return std::to_string(n); }

std::string hoursText(long long n) { return num(n) + (n == 1 ? " Stunde" : " Stunden"); }

// A lesson: a teacher's entry that names a unit of the plan.
int lessonAt(const tdaten2& p, std::size_t teacher, std::size_t slot)
{
    // An unknown teacher, or a slot beyond the teacher's plan, reads as no lesson, so callers need
    // not check either first.
    const TLehrer* t = p.teacher(teacher);
    if (!t || slot >= t->Plan.size())
        return 0;
    // Negative entries are special hours and numbers above EinheitenZahl name no unit; both come
    // back as 0. A result above 0 can therefore be passed to p.unit and dereferenced, which the
    // tests below do without a null check.
    const int e = t->Plan[slot];
    return e > 0 && e <= static_cast<int>(p.EinheitenZahl) ? e : 0;
}

// Asks for the teacher's room number 1 at the slot and turns a non-positive answer, or a number
// that names no room, into 0. Callers rely on this: a result other than 0 may be dereferenced
// through p.room.
std::size_t firstRoom(const tdaten2& p, std::size_t teacher, std::size_t slot)
{
    const int r = GetTeacherRoom(p, teacher, slot, 1);
    return r > 0 && p.room(static_cast<std::size_t>(r)) ? static_cast<std::size_t>(r) : 0;
}

std::string roomName(const tdaten2& p, std::size_t r) { return p.room(r) ? p.room(r)->Kuerzel.str() : std::string(); }

std::string unitText(const tdaten2& p, std::size_t u) { return FormatUnitText(p, static_cast<int>(u)); }

// Either flag is enough to excuse a unit. The tests for a missing room and for the subject room
// group share this condition, so a change here shifts the findings of both.
bool needsRoom(const TEinheit& u) { return (u.Flags & 0x1) == 0 && (u.Flags & UnitFlag::SupervisedFirst) == 0; }

constexpr const char* kPlacedHoursAdvice =
    "Stunden im Plan setzen oder l\xF6schen oder die Wochenstunden der Einheit \xE4ndern.";

// A unit whose placed periods differ from its weekly hours, in the completeness tests' words.
std::string placedHoursLine(const tdaten2& p, std::size_t u)
{
    // The unit is dereferenced unchecked, so u must lie between 1 and EinheitenZahl. With 3 hours
    // placed of 4 weekly hours the line reads "... : 3 statt 4"; too many placed hours are worded
    // the same way.
    const TEinheit& e = *p.unit(u);
    return FindingWithAdvice("Falsche Stundenzahl bei " + unitText(p, u) + " : " + num(e.Verplant) + " statt "
                                 + num(e.Wochenstunden),
                             kPlacedHoursAdvice);
}

// The units of a selection, each giving its completeness line under the entity's heading.
template <class Owns>
void completeness(const tdaten2& p, std::size_t count, const TAuswahlMenge& selected, const std::string& heading,
                  std::string (*name)(const tdaten2&, std::size_t), Owns owns, TestResult& r)
{
    // For each selected number the whole unit list is searched, and owns decides which units
    // belong to it. That one predicate lets the teacher, class and subject tests share this loop.
    // The members of a coupling are compared one by one, so several of them can give a line each.
    for (std::size_t n = 1; n <= count; ++n) {
        if (!IsSetMember(n, selected))
            continue;
        // The heading is held back until the first differing unit turns up, so an entity whose
        // units are all fully placed leaves no trace in the result.
        bool first = true;
        for (std::size_t u = 1; u <= p.EinheitenZahl; ++u) {
            const TEinheit& e = *p.unit(u);
            // Compares Verplant as it is stored in the unit; nothing is recounted on this path.
            if (!owns(e, n) || e.Verplant == e.Wochenstunden)
                continue;
            if (first)
                r.text(heading + name(p, n) + ":");
            first = false;
            r.finding(placedHoursLine(p, u));
        }
    }
}

// This and the next two functions share one signature so that completeness can take any of them as
// its name argument. A number that names nothing gives an empty text.
std::string teacherShort(const tdaten2& p, std::size_t n) { return p.teacher(n) ? p.teacher(n)->Kuerzel.str() : std::string(); }
std::string classShort(const tdaten2& p, std::size_t n) { return p.schoolClass(n) ? p.schoolClass(n)->Kuerzel.str() : std::string(); }
std::string subjectShort(const tdaten2& p, std::size_t n) { return p.subject(n) ? p.subject(n)->Kuerzel.str() : std::string(); }

// The slots of the week at which the teacher holds a unit of the unit's coupling.
std::vector<std::size_t> slotsOfRing(const tdaten2& p, std::size_t teacher, std::size_t unit)
{
    // The slots come out in ascending order. A slot counts when the teacher's entry there is any
    // unit of the same coupling, not just the given one, so it does not matter which ring member
    // the plan happens to name.
    std::vector<std::size_t> slots;
    for (std::size_t s = 1; s <= p.SlotZahl; ++s) {
        const int e = lessonAt(p, teacher, s);
        if (e > 0 && AreInSameCoupling(p, static_cast<std::size_t>(e), unit))
            slots.push_back(s);
    }
    return slots;
}

// Calls f(unit) once per coupling ring, at its first unit (by number) of a grade class.
template <class F>
void perRingOfGradeClass(const tdaten2& p, F&& f)
{
    // Remembers the ring keys already handled. A key is entered only after the class check below,
    // so a ring that starts with a unit outside the grade classes is still visited: with units 4,
    // 7 and 9 coupled and only 4 in another kind of class, f gets 7.
    std::set<std::size_t> met;
    for (std::size_t u = 1; u <= p.EinheitenZahl; ++u) {
        const TEinheit& e = *p.unit(u);
        if (!IsGradeClass(p, e.Klasse))
            continue;
        const std::size_t key = RingCountKey(p, u);
        if (met.insert(key).second)
            f(u);
    }
}

// Reports teachers whose first and last lesson of a day lie too far apart. The days are collected
// in parts, so a teacher gets one finding that names each such day with its first and last period,
// not one finding per day.
void longDays(const tdaten2& p, TestResult& r)
{
    const int perDay = p.StundenProTag;
    // Two thirds of the periods of a day, rounded to the nearest whole number: 8 periods give 17 /
    // 3 = 5, 10 periods give 21 / 3 = 7.
    const int limit = (2 * perDay + 1) / 3;
    for (std::size_t t = 1; t <= p.LehrerZahl; ++t) {
        const TLehrer& l = *p.teacher(t);
        std::string parts;
        for (std::size_t d = 1; d <= p.TageZahl && d <= kMaxTage; ++d) {
            const int morningEnd = p.Tage[d].Vormittagsende;
            // c and b take the first and last lesson period of the day, m the last one up to
            // morningEnd and a the first one after it. a starts one past the day as the mark for
            // "none yet", which is what the test a > perDay below looks for.
            int c = 0, b = 0, m = 0, a = perDay + 1;
            for (int per = 1; per <= perDay && per <= static_cast<int>(kMaxStunden); ++per) {
                const std::size_t s = p.slotAt(static_cast<int>(d), per);
                const int e = s ? lessonAt(p, t, s) : 0;
                // Units with BewertungIgnorieren set do not stretch the day; a day that holds
                // nothing else is skipped as if it were free.
                if (e == 0 || p.unit(static_cast<std::size_t>(e))->BewertungIgnorieren != 0)
                    continue;
                if (c == 0)
                    c = per;
                b = per;
                if (per <= morningEnd)
                    m = per;
                else if (a > perDay)
                    a = per;
            }
            if (c == 0)
                continue;
            // This is a distance, not a number of lessons: first period 1 and last period 8 give
            // 7.
            int span = b - c;
            // Without flag bit 0x1 the free periods at midday beyond two are taken off. With 10
            // periods (limit 7), lessons from 1 to 5 and from 9 to 10 give 9 - (9 - 5 - 3) = 8 and
            // are reported; if the morning ends with period 4, the result is 9 - 2 = 7 and the day
            // passes.
            if ((l.Flags & 0x1) == 0)
                span -= std::max(0, a - m - 3);
            if (span <= limit)
                continue;
            if (!parts.empty())
                parts += ", ";
            parts += p.Tage[d].Name.str() + " " + p.Stunden[static_cast<std::size_t>(c)].Name.str() + "-"
                   + p.Stunden[static_cast<std::size_t>(b)].Name.str();
        }
        if (!parts.empty())
            r.finding(FindingWithAdvice(GetTeacherFullName(p, t) + ": " + parts,
                                        "Zwischen erster und letzter Stunde liegen mehr als " + hoursText(limit)
                                            + "; die Stunden dieser Tage enger zusammenlegen oder auf andere Tage verteilen."));
    }
}

// The days (1-based) on which the teacher of the unit holds its coupling.
std::vector<bool> daysOfRing(const tdaten2& p, std::size_t unit)
{
    // Indexed directly by day number, so place 0 stays unused. The room past kMaxTage lets a
    // reader look at day d + 1 without leaving the vector.
    std::vector<bool> days(kMaxTage + 2, false);
    for (std::size_t s : slotsOfRing(p, p.unit(unit)->Lehrer, unit))
        days[p.SlotTag[s]] = true;
    return days;
}

// Some class of the unit's ring has a lesson after the morning of the day.
bool ringHasAfternoonLesson(const tdaten2& p, std::size_t unit, std::size_t day)
{
    std::size_t v = unit;
    // The walk normally ends when the successor is the starting unit again. The step limit ends it
    // too if the chain never returns there, and a successor that names no unit stops it at once.
    for (std::size_t steps = 0; steps <= p.EinheitenZahl; ++steps) {
        const TEinheit* e = p.unit(v);
        if (!e)
            break;
        // Any lesson in the plan of a ring member's class counts here, not just lessons of the
        // ring itself. What matters is whether the pupils have afternoon teaching that day,
        // whatever the subject.
        if (const tkla2* k = p.schoolClass(e->Klasse))
            for (int per = p.Tage[day].Vormittagsende + 1; per <= p.StundenProTag && per <= static_cast<int>(kMaxStunden); ++per) {
                const std::size_t s = p.slotAt(static_cast<int>(day), per);
                if (s && s < k->Plan.size() && k->Plan[s] > 0)
                    return true;
            }
        v = e->Ringnachfolger;
        if (v == unit)
            break;
    }
    return false;
}

// The members of the ring that belong to the class, in ring order from the unit.
std::vector<std::size_t> ringMembersOfClass(const tdaten2& p, std::size_t unit, std::size_t klasse)
{
    // The same bounded walk as in ringHasAfternoonLesson. The starting unit is included when it
    // belongs to the class; if no member does, the list is empty and the loops over it do nothing.
    std::vector<std::size_t> members;
    std::size_t v = unit;
    for (std::size_t steps = 0; steps <= p.EinheitenZahl; ++steps) {
        const TEinheit* e = p.unit(v);
        if (!e)
            break;
        if (e->Klasse == klasse)
            members.push_back(v);
        v = e->Ringnachfolger;
        if (v == unit)
            break;
    }
    return members;
}

std::string roomPart(const tdaten2& p, std::size_t room)
{
    return room ? ": Raum " + roomName(p, room) : std::string(": kein Raum");
}

// The five blocks of rules a teacher's plan may break, each under its heading.
void teacherRules(const tdaten2& p, const TAuswahlMenge& selected, TestResult& r)
{
    // Tage is indexed by day number, so the day count is cut to kMaxTage before any block uses it.
    const std::size_t days = std::min<std::size_t>(p.TageZahl, kMaxTage);
    // countIgnored decides whether units with BewertungIgnorieren count. The free-day block passes
    // true, because such a lesson still brings the teacher to school; the block for the daily
    // maximum passes false.
    const auto lessonsOnDay = [&](std::size_t t, std::size_t d, bool countIgnored) {
        int n = 0;
        for (std::size_t s = 1; s <= p.SlotZahl; ++s) {
            const int e = p.SlotTag[s] == d ? lessonAt(p, t, s) : 0;
            if (e > 0 && (countIgnored || p.unit(static_cast<std::size_t>(e))->BewertungIgnorieren == 0))
                ++n;
        }
        return n;
    };
    // Runs one rule over the selected teachers. lineOf returns the finished finding, or an empty
    // text when the rule is kept. The blank line and the heading are written just before the first
    // finding, so a rule nobody breaks does not appear at all.
    const auto block = [&](const char* heading, auto&& lineOf) {
        bool first = true;
        for (std::size_t t = 1; t <= p.LehrerZahl; ++t) {
            if (!IsSetMember(t, selected))
                continue;
            const std::string line = lineOf(t);
            if (line.empty())
                continue;
            if (first) {
                r.text("");
                r.text(heading);
            }
            first = false;
            r.finding(line);
        }
    };
    block("Freie Tage:", [&](std::size_t t) {
        const TLehrer& l = *p.teacher(t);
        // A teacher with no demanded free days is passed over entirely, which includes the fixed
        // days in FesteFreieTage.
        if (l.FreieTage == 0)
            return std::string();
        int free = 0;
        std::string broken;
        for (std::size_t d = 1; d <= days; ++d) {
            const bool busy = lessonsOnDay(t, d, true) > 0;
            free += busy ? 0 : 1;
            // Day d is bit d - 1 of FesteFreieTage, so a value of 5 asks for days 1 and 3. The day
            // is noted only when it is both asked for and taught on.
            if (busy && (l.FesteFreieTage >> (d - 1) & 1u) != 0)
                broken += p.Tage[d].Name.str() + " ";
        }
        // Both conditions must hold to pass. Enough free days are not enough when they are the
        // wrong ones, and the line and the advice below name each of the two faults separately.
        if (free >= l.FreieTage && broken.empty())
            return std::string();
        std::string line = GetTeacherFullName(p, t) + ":";
        if (free < l.FreieTage)
            line += " Zu wenig freie Tage.";
        if (!broken.empty())
            line += " Gew\xFCnschte freie Tage nicht eingehalten: " + broken;
        // With lessons on 4 of 5 days and 2 free days demanded this says that 1 day is free
        // instead of 2. When just a fixed day is broken this part stays empty, and the next step
        // then adds its sentence without a leading blank.
        std::string advice = free < l.FreieTage ? "Frei sind " + num(free) + " Tage statt " + num(l.FreieTage)
                                                      + "; Unterricht auf weniger Tage legen oder die Zahl der freien Tage "
                                                        "in den Lehrerdaten verringern."
                                                : std::string();
        if (!broken.empty())
            advice += std::string(advice.empty() ? "" : " ")
                    + "Den Unterricht der festen freien Tage verlegen oder sie in den Lehrerdaten \xE4ndern.";
        // The names in broken each end with a blank, so the line would otherwise carry one at its
        // end into the finding.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        return FindingWithAdvice(line, advice);
    });
    // The literals are cut after some escapes on purpose. A hex escape takes in every hex digit
    // that follows, so "\xDC" directly before "b" or "\xFC" directly before "c" would be read as
    // one longer number. Keep the cuts when editing these texts.
    block("\xDC" "berschreitung der maximalen L\xFC" "ckenzahl:", [&](std::size_t t) {
        TeacherPlanComponents parts;
        // The excess is not counted here but taken from the rating, which fills parts under the
        // current program settings. The finding therefore follows the rating's notion of a gap
        // rather than that of CountTeacherGaps.
        RateTeacherPlan(p, t, parts, programState().Settings);
        return parts.gapExcessPenalty > 0
                   ? FindingWithAdvice(GetTeacherFullName(p, t),
                                       "Mehr L\xFC" "cken als die erlaubten " + num(p.teacher(t)->MaxHohlstunden)
                                           + " Hohlstunden; die Stunden enger zusammenlegen oder die Hohlstundenzahl in den "
                                             "Lehrerdaten erh\xF6hen.")
                   : std::string();
    });
    block("\xDC" "berschreitung der maximalen Stundenzahl am Tag:", [&](std::size_t t) {
        // A maximum of 0 means no limit: the loop condition most > 0 then keeps the loop from
        // running. Otherwise each day above the limit adds a piece such as ":7>6" after the day's
        // name, and a day exactly at the limit passes.
        const int most = p.teacher(t)->MaxStundenProTag;
        std::string parts;
        for (std::size_t d = 1; d <= days && most > 0; ++d)
            if (const int n = lessonsOnDay(t, d, false); n > most)
                parts += "   " + p.Tage[d].Name.str() + ":" + num(n) + ">" + num(most);
        return parts.empty() ? std::string()
                             : FindingWithAdvice(GetTeacherFullName(p, t) + " " + parts,
                                                 "Stunden auf andere Tage legen oder die H\xF6" "chstzahl in den Lehrerdaten "
                                                 "erh\xF6hen.");
    });
    block("Viele Nachmittage:", [&](std::size_t t) {
        TeacherPlanComponents parts;
        // As with the gaps, the rating decides. A positive afternoonMeasure is reported, and
        // MaxNachmittage is read here merely for the advice text.
        RateTeacherPlan(p, t, parts, programState().Settings);
        return parts.afternoonMeasure > 0
                   ? FindingWithAdvice(GetTeacherFullName(p, t),
                                       "Unterricht an mehr als den erlaubten " + num(p.teacher(t)->MaxNachmittage)
                                           + " Nachmittagen; Nachmittagsunterricht auf weniger Tage legen oder die Zahl der "
                                             "Nachmittage in den Lehrerdaten erh\xF6hen.")
                   : std::string();
    });
    // Presence hours are the special hour 12 here, whatever the supervision window chose.
    const std::int16_t presence = roomsServices().PresenceSpecialHour;
    // The services object is shared with the rest of the program, so the former value waits in
    // presence and is put back after the block. Code added between the two assignments must not
    // leave the function early, or the changed hour would stay in force.
    roomsServices().PresenceSpecialHour = -12;
    block("Zu viele Aufsichten oder Pr\xE4senzen:", [&](std::size_t t) {
        const TLehrer& l = *p.teacher(t);
        const int duties = SumTeacherSupervisionCount(p, t, 0);
        const int presences = SumTeacherPresenceWeight(p, t, 0);
        std::string text, counts;
        // With Gemeinsam set the two allowances form one pool. If 2 supervisions and 3 presences
        // are allowed, 4 supervisions with a presence weight of 1 make 5 against 5 and pass;
        // judged separately, the 4 supervisions exceed the 2 allowed and are reported.
        if (programState().Settings.Gemeinsam) {
            if (l.MaxAufsichten + l.MaxVerfuegungsstunden < duties + presences) {
                text = " zu viele Aufsichten und Pr\xE4senzen";
                counts = num(duties) + (duties == 1 ? " Aufsicht" : " Aufsichten") + " und Pr\xE4senzen im Gewicht von "
                       + num(presences) + ", erlaubt sind zusammen " + num(l.MaxAufsichten + l.MaxVerfuegungsstunden);
            }
        } else {
            // Separate limits are checked independently, so one teacher can break both. The texts
            // and the counts are then appended to one finding, the counts parted by a semicolon.
            if (l.MaxAufsichten < duties) {
                text = " zu viele Aufsichten";
                counts = num(duties) + (duties == 1 ? " Aufsicht" : " Aufsichten") + ", erlaubt sind " + num(l.MaxAufsichten);
            }
            if (l.MaxVerfuegungsstunden < presences) {
                text += " zu viele Pr\xE4senzen";
                counts += std::string(counts.empty() ? "" : "; ") + "Pr\xE4senzen im Gewicht von " + num(presences)
                        + ", erlaubt sind " + num(l.MaxVerfuegungsstunden);
            }
        }
        return text.empty() ? std::string()
                            : FindingWithAdvice(GetTeacherFullName(p, t) + ":" + text,
                                                counts + ". Aufsichten oder Pr\xE4senzen einer anderen Lehrkraft geben oder "
                                                         "die Aufsichten- oder Verf\xFCgungsstundenzahl in den Lehrerdaten "
                                                         "erh\xF6hen.");
    });
    roomsServices().PresenceSpecialHour = presence;
}



// n = 1 reads the first leader, any other n the second. An unknown class has no leader and gives
// 0.
std::size_t classLeader(const tdaten2& p, std::size_t k, int n)
{
    const tkla2* c = p.schoolClass(k);
    const std::size_t t = c ? (n == 1 ? c->Klassenleiter : c->Klassenleiter2) : 0;
    return t <= p.LehrerZahl ? t : 0; // an entry beyond the teachers counts as none
}

// The classes the teacher leads as n-th leader, one class of each group of related classes.
TAuswahlMenge ledClasses(const tdaten2& p, std::size_t teacher, int n)
{
    TAuswahlMenge led{};
    // Holds the one class kept from each related group. If classes 3 and 5 are related and have
    // the same leader, just 3 enters the set, so leading both is not taken for a double duty by
    // the counts in checkClassLeaders. The search stops after 100 classes.
    std::vector<std::size_t> taken;
    for (std::size_t k = 1; k <= p.KlassenZahl && taken.size() < 100; ++k) {
        if (classLeader(p, k, n) != teacher)
            continue;
        bool related = false;
        for (std::size_t other : taken)
            related = related || AreClassesRelated(p, other, k);
        if (related)
            continue;
        taken.push_back(k);
        IncludeSetMember(k, led);
    }
    return led;
}

// Works in two passes: first each class is asked for its n-th leader and how much that teacher
// teaches there, then each teacher is asked for more than one leadership.
void checkClassLeaders(const tdaten2& p, int n, TestResult& r)
{
    // GetMinTeacherHoursInClassGroup takes a subject set; with every subject in it, the leader's
    // hours count whatever is taught.
    TAuswahlMenge allSubjects{};
    for (std::size_t f = 1; f <= p.FaecherZahl; ++f)
        IncludeSetMember(f, allSubjects);
    for (std::size_t k = 1; k <= p.KlassenZahl; ++k) {
        const tkla2* c = p.schoolClass(k);
        if (!c || (c->Klassenflags & ClassFlag::Pseudo) != 0)
            continue;
        const std::size_t leader = classLeader(p, k, n);
        if (leader == 0) {
            r.finding(FindingWithAdvice(c->Kuerzel.str() + " : Kein " + num(n) + ". Klassenleiter",
                                        "In den Klassendaten eine Lehrkraft als " + num(n) + ". Klassenleiter eintragen."));
            continue;
        }
        // Filled by the call below and read only when that call succeeds. Its failure is reported
        // as not teaching the whole class. A minimum of 1 or 2 hours is reported for the first
        // leader alone; a second leader may have that few.
        int least = 0;
        if (!GetMinTeacherHoursInClassGroup(p, leader, k, allSubjects, least))
            r.finding(FindingWithAdvice(c->Kuerzel.str() + " : " + teacherShort(p, leader) + " unterrichtet nicht die ganze Klasse",
                                        "Einen anderen Klassenleiter eintragen oder ihm Unterricht der ganzen Klasse geben."));
        else if (n == 1 && (least == 1 || least == 2))
            r.finding(FindingWithAdvice(c->Kuerzel.str() + " : " + teacherShort(p, leader) + " unterrichtet die Klasse nur in "
                                            + num(least) + " Stunden.",
                                        "Einen Klassenleiter mit mehr Stunden in der Klasse eintragen."));
    }
    // This pass looks at both kinds of leadership whatever n was asked for, so the tests for the
    // first and for the second leader both bring these findings.
    for (std::size_t t = 1; t <= p.LehrerZahl; ++t) {
        const TAuswahlMenge first = ledClasses(p, t, 1), second = ledClasses(p, t, 2);
        const std::size_t firstCount = CountSetMembers(first, 1, p.KlassenZahl), secondCount = CountSetMembers(second, 1, p.KlassenZahl);
        const std::string name = teacherShort(p, t);
        const auto describe = [&](const TAuswahlMenge& s) { return TrimBlanks(DescribeSelectionSet(p, EntityKind::Classes, s)); };
        // The n bound here hides the function's parameter: it is the kind of leadership the set
        // belongs to, 1 or 2. Both sets hold one class per related group, so a count of 2 means
        // two groups that are really different.
        for (const auto& [count, set, n] : {std::tuple{firstCount, &first, 1}, std::tuple{secondCount, &second, 2}})
            if (count >= 2)
                r.finding(FindingWithAdvice(name + " ist mehrfach als " + num(n) + ". Klassenleiter eingeteilt : " + describe(*set),
                                            "In den Klassendaten f\xFCr eine dieser Klassen einen anderen " + num(n)
                                                + ". Klassenleiter eintragen."));
        if (firstCount > 0 && secondCount > 0)
            r.finding(FindingWithAdvice(name + " ist als 1. und 2. Klassenleiter eingeteilt: " + describe(first) + " / "
                                            + describe(second),
                                        "In den Klassendaten eine dieser Klassenleitungen einer anderen Lehrkraft geben."));
    }
}

void planTestTeacherRules(const tdaten2& p, const TAuswahlMenge& selected, TestResult& r)
{
    r.title = "Verletzung von Vorgaben f\xFCr die Lehrkr\xE4" "fte";
    teacherRules(p, selected, r);
}

void planTestGapStatistics(const tdaten2& p, const TAuswahlMenge& selected, TestResult& r)
{
    r.title = "Statistik der Hohlstunden in der Lehrerpl\xE4nen";
    // The result is a table instead of a list of findings. This first row holds the headings, and
    // the rows pushed below must give their values in the same order and number.
    r.grid.push_back({"Lehrkraft", "L\xFC" "cken", "L\xFC" "cken2", "Einzel", "Doppel", "Gro\xDF", "Tage", "Nachmittage",
                      "N-Flag", "max pro Tag", "Bewertung"});
    for (std::size_t t = 1; t <= p.LehrerZahl; ++t) {
        if (!IsSetMember(t, selected))
            continue;
        // gapHours1 and gapHours2 are both shown, while the three columns after them follow the
        // teacher's flag bit 0x1, the same bit that puts "N" into the row.
        const TeacherGapCount g = CountTeacherGaps(p, t);
        const TLehrer& l = *p.teacher(t);
        r.grid.push_back({GetTeacherFullName(p, t), num(g.gapHours1), num(g.gapHours2), num(g.single), num(g.twoPeriods),
                          num(g.big), num(g.days), num(g.afternoons), (l.Flags & 0x1) ? "N" : "",
                          num(l.MaxStundenProTag), num(EvaluateTeacherPlan(p, t, programState().Settings))});
        // Rows go straight into the grid and not through finding, so the count is raised by hand,
        // once per teacher and not for the heading row.
        ++r.count;
    }
}

void planTestTeacherPlanComplete(const tdaten2& p, const TAuswahlMenge& selected, TestResult& r)
{
    r.title = "Pl\xE4ne der ausgew\xE4hlten Lehrkr\xE4" "fte vollst\xE4ndig?";
    completeness(p, p.LehrerZahl, selected, "Lehrkraft ", teacherShort,
                 [](const TEinheit& e, std::size_t n) { return e.Lehrer == n; }, r);
}

void planTestAllUnitsComplete(tdaten2& p, TestResult& r)
{
    r.title = "Vergleich Soll-Ist-Stundenzahl";
    // Brings Verplant up to date from the plan before it is compared. This writes to the units and
    // is the reason why this function, and with it RunPlanTest, takes the plan as non-const.
    RecountPlacedHours(p);
    // The loop ends at LeiteinheitenZahl, so units with higher numbers are not compared here. The
    // second bound keeps p.unit in range should that count be larger than the number of units.
    for (std::size_t u = 1; u <= p.LeiteinheitenZahl && u <= p.EinheitenZahl; ++u) {
        const TEinheit& e = *p.unit(u);
        if (e.Verplant != e.Wochenstunden)
            r.finding(FindingWithAdvice("Falsche Stundenzahl in :" + unitText(p, u) + ": Sollzahl: " + num(e.Wochenstunden)
                                            + "; gesetzt: " + num(e.Verplant) + " mal",
                                        kPlacedHoursAdvice));
    }
}

void planTestTeacherSeveralRooms(const tdaten2& p, TestResult& r)
{
    r.title = "Mehrfache Raumbelegung";
    for (std::size_t t = 1; t <= p.LehrerZahl; ++t)
        for (std::size_t s = 1; s <= p.SlotZahl; ++s)
            if (GetTeacherRoomCount(p, t, s) > 1)
                r.finding(FindingWithAdvice(teacherShort(p, t) + " " + FormatSlotShortLabel(p, s) + "  "
                                                + FormatTeacherRoomsAtSlot(p, t, s, true),
                                            "Im Raumvergabefenster einen der R\xE4ume freigeben."));
}

void planTestLongTeachingDays(const tdaten2& p, TestResult& r)
{
    r.title = "Lange Unterrichtstage";
    longDays(p, r);
}

void planTestClassGaps(const tdaten2& p, const TAuswahlMenge& selected, TestResult& r)
{
    r.title = "L\xFC" "cken in den Klassenpl\xE4nen?";
    for (std::size_t k = 1; k <= p.KlassenZahl; ++k) {
        // Other classes than grade classes are skipped even when selected.
        if (!IsSetMember(k, selected) || !IsGradeClass(p, k))
            continue;
        for (std::size_t s = 1; s <= p.SlotZahl; ++s)
            if (IsClassGapAt(p, k, s))
                r.finding(FindingWithAdvice("L\xFC" "cke im Plan der Klasse " + classShort(p, k) + ": " + FormatSlotLabel(p, s),
                                            "Eine Stunde der Klasse in die L\xFC" "cke verlegen."));
    }
}

void planTestTimeSettings(const tdaten2& p, TestResult& r)
{
    r.title = "Werden die Zeitvorgaben eingehalten?";
    for (std::size_t u = 1; u <= p.EinheitenZahl; ++u) {
        const TEinheit& e = *p.unit(u);
        // A setting of 0 means the unit has none. Each unit is tested with its own setting against
        // all slots of its coupling, so two coupled units with different settings can both report
        // the same slot.
        if (e.Zeitvorgabe == 0)
            continue;
        for (std::size_t s : slotsOfRing(p, e.Lehrer, u))
            if (!IsSlotAllowedByTimeSetting(p, u, s))
                r.finding(FindingWithAdvice(FormatSlotLabel(p, s) + ": Falsche Stundenbelegung " + unitText(p, u),
                                            "Die Zeitvorgabe (" + TrimBlanks(FormatTimeSetting(p, e.Zeitvorgabe, e.ZeitvorgabeWert))
                                                + ") erlaubt diese Stunde nicht; die Stunde verlegen oder die Zeitvorgabe "
                                                  "der Einheit \xE4ndern."));
    }
}

void planTestClassPlanComplete(const tdaten2& p, const TAuswahlMenge& selected, TestResult& r)
{
    r.title = "Pl\xE4ne der ausgew\xE4hlten Klassen vollst\xE4ndig?";
    completeness(p, p.KlassenZahl, selected, "Klasse ", classShort,
                 [](const TEinheit& e, std::size_t n) { return e.Klasse == n; }, r);
}

void planTestCourseLevelComplete(const tdaten2& p, TestResult& r)
{
    r.title = "Oberstufe vollst\xE4ndig gesetzt?";
    for (std::size_t u = 1; u <= p.EinheitenZahl; ++u) {
        const TEinheit& e = *p.unit(u);
        // There is no selection and no heading per class here; every unit of a course level class
        // is compared on its own, so coupled units may each give a line.
        if (IsCourseLevelClass(p, e.Klasse) && e.Verplant != e.Wochenstunden)
            r.finding(placedHoursLine(p, u));
    }
}

void planTestLessonsWithoutRoom(const tdaten2& p, const TAuswahlMenge& selected, TestResult& r, PlanTest test,
                                const TAuswahlMenge* specialHours)
{
    // For this test the selection holds classes, not teachers. The loop below then has to visit
    // every teacher and applies the selection to the class of the unit instead.
    const bool byClass = test == PlanTest::ClassWithoutRoom;
    // Without a set of special hours this variant behaves like the plain test and looks at lessons
    // alone.
    const bool withSpecial = test == PlanTest::NoRoomWithSpecialHours && specialHours;
    const TAuswahlMenge roomable = BuildRoomSpecialHourSet(p);
    r.title = "Unterricht ohne Raumbelegung?";
    for (std::size_t t = 1; t <= p.LehrerZahl; ++t) {
        if (!byClass && !IsSetMember(t, selected))
            continue;
        for (std::size_t s = 1; s <= p.SlotZahl; ++s) {
            const int e = lessonAt(p, t, s);
            int entry = e;
            bool tested = false;
            if (e > 0) {
                const TEinheit& u = *p.unit(static_cast<std::size_t>(e));
                tested = needsRoom(u) && (!byClass || IsSetMember(u.Klasse, selected));
            } else if (withSpecial) {
                // lessonAt has already turned special hours into 0, so the raw entry is read again
                // to tell them from free periods.
                entry = p.teacher(t)->Plan[s];
                // Special hour entry -n is member n + 1 of the sets, so entry -12 is looked up as
                // member 13. A free period or a positive entry gives 0 and is not tested.
                const std::size_t member = entry < 0 ? static_cast<std::size_t>(-entry) + 1 : 0;
                // The hour must be chosen by the caller and also belong to those that can take a
                // room at all; otherwise a missing room is no finding.
                tested = member != 0 && IsSetMember(member, *specialHours) && IsSetMember(member, roomable);
            }
            if (tested && GetTeacherRoomCount(p, t, s) == 0)
                r.finding(FindingWithAdvice(FormatSlotLabel(p, s) + ": " + FormatTeacherPlanEntry(p, t, entry) + " belegt keinen Raum",
                                            std::string("Im Raumvergabefenster einen Raum zuweisen")
                                                + (e > 0 ? " oder bei der Einheit \"Kein Raumbedarf\" eintragen." : ".")));
        }
    }
}

void planTestDoublePeriodCount(const tdaten2& p, TestResult& r)
{
    r.title = "Test auf Anzahl der Mehrfachstunden";
    perRingOfGradeClass(p, [&](std::size_t u) {
        const TEinheit& e = *p.unit(u);
        UnitBlockCheck check;
        // The call fills check and also tells whether the number of days with several hours lies
        // within the unit's minimum and maximum. The fields are read even when it returns false.
        const bool inRange = CheckUnitBlocks(p, u, check);
        const bool tooMany = check.mostHoursOnOneDay > e.MaxProTag;
        const std::string unit = unitText(p, u);
        // A wrong number of double periods and too many hours on one day are put into one finding
        // with joined advice. The checks that follow are independent, so one ring can give several
        // findings.
        if (!inRange || tooMany) {
            std::string advice;
            if (!inRange)
                advice = "Erlaubt sind " + num(e.MinDoppelstunden) + " bis " + num(e.MaxDoppelstunden)
                       + " Tage mit Doppelstunden; Stunden im Plan umlegen oder \"Min\" und \"Max\" der Einheit \xE4ndern.";
            if (tooMany)
                advice += std::string(advice.empty() ? "" : " ") + "Erlaubt sind " + num(e.MaxProTag)
                        + " Stunden am Tag; Stunden auf andere Tage legen oder \"MaxproTag\" der Einheit erh\xF6hen.";
            r.finding(FindingWithAdvice(unit + (inRange ? "" : " falsche Zahl an Doppelstunden (" + num(check.daysWithSeveralHours) + ")")
                                            + (tooMany ? " zuviele Stunden am Tag (" + num(check.mostHoursOnOneDay) + ")" : ""),
                                        advice));
        }
        if (check.separated)
            r.finding(FindingWithAdvice(unit + " getrennte Doppelstunden",
                                        "Die Stunden eines Tages nebeneinander legen oder auf verschiedene Tage verteilen."));
        if (check.breakBetween)
            r.finding(FindingWithAdvice(unit + " Pause zwischen Doppelstunden",
                                        "Die Doppelstunde so legen, dass keine Pause dazwischen liegt."));
        // Bit 0x8 of the time setting demands all hours on one day. The fullest day must then hold
        // the whole weekly number: with 3 weekly hours, a day with 2 is reported.
        if ((e.Zeitvorgabe & 0x8) != 0 && check.mostHoursOnOneDay < e.Wochenstunden)
            r.finding(FindingWithAdvice(unit + " nicht alle Stunden am gleichen Tag",
                                        "Die Stunden auf einen Tag legen oder die Zeitvorgabe \"Alle am gleichen Tag\" der "
                                        "Einheit \xE4ndern."));
    });
}

void planTestSubjectComplete(const tdaten2& p, const TAuswahlMenge& selected, TestResult& r)
{
    r.title = "Pl\xE4ne der ausgew\xE4hlten F\xE4" "cher vollst\xE4ndig?";
    completeness(p, p.FaecherZahl, selected, "Fach ", subjectShort,
                 [](const TEinheit& e, std::size_t n) { return e.Fach == n; }, r);
}

void planTestFixedRoom(const tdaten2& p, const TAuswahlMenge& selected, TestResult& r)
{
    r.title = "Vorgesehene R\xE4ume und Fachr\xE4ume eingehalten?";
    for (std::size_t t = 1; t <= p.LehrerZahl; ++t) {
        if (!IsSetMember(t, selected))
            continue;
        for (std::size_t s = 1; s <= p.SlotZahl; ++s) {
            const int e = lessonAt(p, t, s);
            if (e == 0)
                continue;
            const TEinheit& u = *p.unit(static_cast<std::size_t>(e));
            const std::size_t room = firstRoom(p, t, s);
            // A unit without a fixed room, or with one that does not exist, has nothing to keep.
            // The comparison uses the teacher's first room at the slot; 0 differs from any fixed
            // room, so a lesson without a room is reported as well.
            if (u.Raum == 0 || !p.room(u.Raum) || u.Raum == room)
                continue;
            r.finding(FindingWithAdvice(FormatSlotLabel(p, s) + ": " + unitText(p, static_cast<std::size_t>(e)) + " belegt "
                                            + (room ? roomName(p, room) : std::string("keinen Raum")) + "; vorgesehen: "
                                            + roomName(p, u.Raum),
                                        "Im Raumvergabefenster Raum " + roomName(p, u.Raum)
                                            + " zuweisen oder den festen Raum der Einheit \xE4ndern."));
        }
    }
}

void planTestSubjectRoom(const tdaten2& p, const TAuswahlMenge& selected, TestResult& r)
{
    r.title = "Vorgesehene Fachr\xE4ume eingehalten?";
    for (std::size_t t = 1; t <= p.LehrerZahl; ++t)
        for (std::size_t s = 1; s <= p.SlotZahl; ++s) {
            const int e = lessonAt(p, t, s);
            if (e == 0)
                continue;
            const TEinheit& u = *p.unit(static_cast<std::size_t>(e));
            const std::size_t room = firstRoom(p, t, s);
            const TFachraumgruppe* g = p.subjectRoomGroup(u.Fachraumgruppe);
            // The selection holds subject room groups here. A unit sitting in its own fixed room
            // passes even when that room lies outside the group, because the fixed room takes
            // precedence.
            if (!needsRoom(u) || (u.Raum != 0 && u.Raum == room) || !g || !IsSetMember(u.Fachraumgruppe, selected))
                continue;
            bool inGroup = false;
            // The room list is 1-based and read up to 16 entries at most. Room 0 is ruled out
            // explicitly so that an empty entry in the list cannot match a lesson that has no
            // room.
            for (std::size_t i = 1; i <= g->Anzahl && i <= 16; ++i)
                inGroup = inGroup || (room != 0 && g->Raeume[i] == room);
            if (!inGroup)
                r.finding(FindingWithAdvice(FormatSlotLabel(p, s) + ": " + unitText(p, static_cast<std::size_t>(e)) + " belegt "
                                                + (room ? roomName(p, room) : std::string("keinen Raum")) + " statt Fachraum: "
                                                + FormatSubjectRoomGroup(p, u.Fachraumgruppe),
                                            "Im Raumvergabefenster einen Raum der Fachraumgruppe zuweisen oder die "
                                            "Fachraumgruppe der Einheit \xE4ndern."));
        }
}

void planTestRoomTooSmall(const tdaten2& p, const TAuswahlMenge& selected, TestResult& r)
{
    r.title = "Sch\xFClerzahl gr\xF6\xDF" "er als Raumgr\xF6\xDF" "e?";
    for (std::size_t t = 1; t <= p.LehrerZahl; ++t)
        for (std::size_t s = 1; s <= p.SlotZahl; ++s) {
            const int e = lessonAt(p, t, s);
            const std::size_t room = firstRoom(p, t, s);
            // The selection is of rooms. Lessons without a room are left out, since there is no
            // size to compare.
            if (e == 0 || room == 0 || !IsSetMember(room, selected))
                continue;
            const TEinheit& u = *p.unit(static_cast<std::size_t>(e));
            // An exact fit passes: 28 pupils in a room for 28 are fine, 29 are reported.
            if (p.room(room)->Platzzahl < u.Schuelerzahl)
                r.finding(FindingWithAdvice(FormatSlotLabel(p, s) + ": " + unitText(p, static_cast<std::size_t>(e)) + " ("
                                                + num(u.Schuelerzahl) + ") in " + roomName(p, room) + " ("
                                                + num(p.room(room)->Platzzahl) + ")",
                                            "Im Raumvergabefenster einen gr\xF6\xDF" "eren Raum zuweisen oder die Platzzahl "
                                            "des Raums in den Raumdaten \xE4ndern."));
        }
}

void planTestMixedRooms(const tdaten2& p, const TAuswahlMenge& selected, TestResult& r)
{
    r.title = "Unterrichtseinheiten in verschiedenen R\xE4umen";
    // The teacher is part of the key because a coupling can have several teachers, each in a room
    // of their own. With the ring key alone, only the first of them would be checked.
    std::set<std::pair<std::size_t, std::size_t>> met; // (teacher, ring key)
    for (std::size_t u = 1; u <= p.EinheitenZahl; ++u) {
        const TEinheit& e = *p.unit(u);
        if (!IsSetMember(e.Lehrer, selected))
            continue;
        const std::size_t key = RingCountKey(p, u);
        if (!met.insert({e.Lehrer, key}).second)
            continue;
        std::string where;
        std::set<std::size_t> rooms;
        for (std::size_t s : slotsOfRing(p, e.Lehrer, u)) {
            const std::size_t room = firstRoom(p, e.Lehrer, s);
            // Room 0 goes into the set too, so a coupling that has a room in one slot and none in
            // another counts as mixed and shows as a room name beside "---". One that has no room
            // anywhere gives a single entry and passes.
            rooms.insert(room);
            where += room ? " " + roomName(p, room) : std::string(" ---");
        }
        if (rooms.size() > 1)
            r.finding(FindingWithAdvice(unitText(p, u) + ": " + where,
                                        "Im Raumvergabefenster allen ihren Stunden denselben Raum zuweisen."));
    }
}

void planTestWrongYearLevel(const tdaten2& p, const TAuswahlMenge& selected, TestResult& r)
{
    r.title = "Falsche Jahrgangsstufe im Raum?";
    for (std::size_t t = 1; t <= p.LehrerZahl; ++t)
        for (std::size_t s = 1; s <= p.SlotZahl; ++s) {
            const int e = lessonAt(p, t, s);
            const std::size_t room = firstRoom(p, t, s);
            if (e == 0 || room == 0 || !IsSetMember(room, selected))
                continue;
            const tkla2* k = p.schoolClass(p.unit(static_cast<std::size_t>(e))->Klasse);
            const int y = k ? k->Jahrgangsstufe : 0;
            const TRaum& m = *p.room(room);
            // Both bounds are inclusive: a room for years 5 to 7 takes year 7 and is reported for
            // year 8. A class without a year level, or an unknown class, has y = 0 and is not
            // judged.
            if (y != 0 && (y < m.VonJahrgang || y > m.BisJahrgang))
                r.finding(FindingWithAdvice(FormatSlotLabel(p, s) + ": " + unitText(p, static_cast<std::size_t>(e)) + " in "
                                                + roomName(p, room),
                                            "Der Raum ist f\xFCr die Jahrgangsstufen " + num(m.VonJahrgang) + " bis "
                                                + num(m.BisJahrgang) + " vorgesehen, die Klasse hat " + num(y)
                                                + "; im Raumvergabefenster einen anderen Raum zuweisen oder \"VonJGS\" und "
                                                  "\"BisJGS\" des Raums in den Raumdaten \xE4ndern."));
        }
}

void planTestRoomSharedAtSlot(const tdaten2& p, TestResult& r)
{
    r.title = "Mehrfach belegte R\xE4ume";
    for (std::size_t m = 1; m <= p.RaeumeZahl; ++m)
        for (std::size_t s = 1; s <= p.SlotZahl; ++s)
            if (GetRoomOccupantCount(p, m, s) > 1)
                r.finding(FindingWithAdvice(roomName(p, m) + " " + FormatSlotShortLabel(p, s) + "  "
                                                + FormatRoomOccupantsAtSlot(p, m, s, " | "),
                                            "Im Raumvergabefenster einer Einheit einen anderen Raum geben."));
}

void planTestFarWays(const tdaten2& p, TestResult& r)
{
    r.title = "Lehrereinsatz in verschiedenen Geb\xE4uden";
    for (std::size_t t = 1; t <= p.LehrerZahl; ++t)
        for (std::size_t d = 1; d <= p.TageZahl && d <= kMaxTage; ++d)
            for (int j = 1; j <= p.StundenProTag && j <= static_cast<int>(kMaxStunden); ++j) {
                const std::size_t sj = p.slotAt(static_cast<int>(d), j);
                if (!sj || lessonAt(p, t, sj) == 0)
                    continue;
                // Each lesson is compared with all later ones of the day, not just the next. Three
                // lessons give the pairs 1-2, 1-3 and 2-3, and each pair too far apart becomes a
                // finding of its own.
                for (int k = j + 1; k <= p.StundenProTag && k <= static_cast<int>(kMaxStunden); ++k) {
                    const std::size_t sk = p.slotAt(static_cast<int>(d), k);
                    if (!sk || lessonAt(p, t, sk) == 0)
                        continue;
                    const std::size_t r1 = firstRoom(p, t, sj), r2 = firstRoom(p, t, sk);
                    // A true result means the distance is acceptable. Day and both periods are
                    // passed along with the rooms, so the judgement can depend on when the lessons
                    // lie and not just on where.
                    if (r1 == 0 || r2 == 0 || CheckRoomLocationDistance(p, r1, r2, d, j, k, programState().Settings))
                        continue;
                    r.finding(FindingWithAdvice(teacherShort(p, t) + ":" + "Zu weiter Weg  " + FormatSlotShortLabel(p, sj) + " in "
                                                    + roomName(p, r1) + "    " + FormatSlotShortLabel(p, sk) + " in "
                                                    + roomName(p, r2),
                                                "Die Lagen der R\xE4ume liegen "
                                                    + num(std::abs(p.room(r1)->Lage - p.room(r2)->Lage))
                                                    + " auseinander; eine der Stunden verlegen, einen n\xE4heren Raum "
                                                      "zuweisen oder die Lage der R\xE4ume in den Raumdaten oder die "
                                                      "Lagegrenzen in den Programmoptionen \xE4ndern."));
                }
            }
}

void planTestSubjectGroup(const tdaten2& p, TestResult& r)
{
    r.title = "F\xE4" "cher gleicher Fachgruppe am gleichen Tag?";
    for (std::size_t k = 1; k <= p.KlassenZahl; ++k) {
        if (!IsGradeClass(p, k))
            continue;
        const tkla2& c = *p.schoolClass(k);
        // The counterpart of lessonAt for a class plan: slot 0, a slot beyond the plan, a special
        // entry and a number above EinheitenZahl all come back as 0.
        const auto entry = [&](std::size_t s) {
            const int e = s && s < c.Plan.size() ? c.Plan[s] : 0;
            return e > 0 && e <= static_cast<int>(p.EinheitenZahl) ? static_cast<std::size_t>(e) : 0;
        };
        for (std::size_t d = 1; d <= p.TageZahl && d <= kMaxTage; ++d)
            for (int i = 1; i <= p.StundenProTag && i <= static_cast<int>(kMaxStunden); ++i) {
                const std::size_t si = p.slotAt(static_cast<int>(d), i);
                const std::size_t e = entry(si);
                if (e == 0)
                    continue;
                for (int j = i + 1; j <= p.StundenProTag && j <= static_cast<int>(kMaxStunden); ++j) {
                    const std::size_t sj = p.slotAt(static_cast<int>(d), j);
                    const std::size_t f2 = entry(sj);
                    // Two periods of the same coupling are one subject taught twice and no
                    // collision, so double periods do not report themselves.
                    if (f2 == 0 || AreInSameCoupling(p, e, f2))
                        continue;
                    bool found = false;
                    // The class plan names one unit per slot, but several units of the class may
                    // run side by side in a coupling. All of them from the first slot are
                    // therefore compared with all of them from the second.
                    for (std::size_t a : ringMembersOfClass(p, e, p.unit(e)->Klasse)) {
                        for (std::size_t b : ringMembersOfClass(p, f2, p.unit(a)->Klasse))
                            if (DoSubjectsCollide(p, p.unit(a)->Fach, p.unit(b)->Fach)) {
                                r.finding(FindingWithAdvice(
                                    "Klasse " + c.Kuerzel.str() + ": Fach " + subjectShort(p, p.unit(a)->Fach) + "("
                                        + FormatSlotLabel(p, si) + ") " + " und Fach " + subjectShort(p, p.unit(b)->Fach) + "("
                                        + FormatSlotLabel(p, sj) + ") am gleichen Tag",
                                    "Eine der Stunden auf einen anderen Tag legen oder die Fach-Kollision in den "
                                    "F\xE4" "cherdaten \xE4ndern."));
                                // One collision is enough for a pair of slots; the flag ends the
                                // outer loop after the break has ended the inner one. The same
                                // subjects can still be reported again for another pair of slots
                                // on that day.
                                found = true;
                                break;
                            }
                        if (found)
                            break;
                    }
                }
            }
    }
}

void planTestConsecutiveDays(const tdaten2& p, TestResult& r, PlanTest test)
{
    r.title = "Unterricht an aufeinanderfolgenden Tagen?";
    // Both variants report a lesson on the day after afternoon teaching; only ConsecutiveDays goes
    // on to the plain check for neighbouring days.
    const bool all = test == PlanTest::ConsecutiveDays;
    const std::size_t days = std::min<std::size_t>(p.TageZahl, kMaxTage);
    perRingOfGradeClass(p, [&](std::size_t u) {
        const TEinheit& e = *p.unit(u);
        const std::vector<bool> placed = daysOfRing(p, u);
        // The last day on which the coupling is placed. The search below stops before it, because
        // a later day can have no placed successor; with nothing placed it is 0 and no day is
        // looked at.
        std::size_t last = 0;
        for (std::size_t d = 1; d <= days; ++d)
            if (placed[d])
                last = d;
        std::size_t afternoon = 0; // the day with the afternoon lesson
        // Units with more than 3 weekly hours are left out. The first fitting day wins: placed on
        // days 2 and 3 with afternoon teaching on day 2, the coupling gives afternoon = 2, and the
        // advice names both days.
        if (e.Wochenstunden <= 3)
            for (std::size_t d = 1; d < last && afternoon == 0; ++d)
                afternoon = placed[d] && placed[d + 1] && ringHasAfternoonLesson(p, u, d) ? d : 0;
        if (afternoon != 0) {
            r.finding(FindingWithAdvice("!!! " + unitText(p, u) + " (" + num(e.Wochenstunden)
                                            + ")   Unterricht am Tag nach NACHMITTAGSUNTERRICHT",
                                        "Am " + p.Tage[afternoon].Name.str() + " ist Nachmittagsunterricht, am "
                                            + p.Tage[afternoon + 1].Name.str()
                                            + " liegt die Einheit wieder; eine der Stunden so verlegen, dass zwischen ihnen "
                                              "ein Tag frei bleibt."));
            // The finding about the afternoon replaces the milder one below, so one coupling is
            // not reported twice for the same pair of days.
            return;
        }
        if (!all || e.Wochenstunden != 2 || days == 0)
            return;
        // The week is treated as a circle: in a week of 5 days, lessons on days 5 and 1 count as
        // neighbours. The condition days > 1 keeps a single day from being its own neighbour.
        bool neighbours = placed[days] && placed[1] && days > 1;
        for (std::size_t d = 1; d < days; ++d)
            neighbours = neighbours || (placed[d] && placed[d + 1]);
        if (neighbours)
            r.finding(FindingWithAdvice("    " + unitText(p, u) + " aufeinanderfolgende Tage in zweist\xFCndigem Fach",
                                        "Eine der Stunden so verlegen, dass zwischen ihnen ein Tag frei bleibt."));
    });
}

void planTestLessonQuality(const tdaten2& p, TestResult& r)
{
    r.title = "Schlechte Stunden f\xFCr einzelne F\xE4" "cher?";
    // One round per grade, from 4 down to 1, puts the worst distributions at the top of the list.
    // Grade 0 is not reported.
    for (int g = 4; g >= 1; --g) {
        // Started afresh in each round, since every round has to look at all couplings again. The
        // key is entered before the grade is checked, so a coupling spread over several classes is
        // judged once per round, at its first unit in class order.
        std::set<std::size_t> met;
        for (std::size_t k = 1; k <= p.KlassenZahl; ++k) {
            if (!IsGradeClass(p, k))
                continue;
            for (std::size_t u = 1; u <= p.EinheitenZahl; ++u) {
                const TEinheit& e = *p.unit(u);
                if (e.Klasse != k)
                    continue;
                const std::size_t key = RingCountKey(p, u);
                if (!met.insert(key).second)
                    continue;
                if (GradeUnitWeekDistribution(p, u, true, programState().Settings).grade != g)
                    continue;
                std::string where;
                for (std::size_t s : slotsOfRing(p, e.Lehrer, u))
                    where += FormatSlotLabel(p, s) + " ";
                while (!where.empty() && where.back() == ' ')
                    where.pop_back();
                r.finding(FindingWithAdvice(unitText(p, u) + "(" + num(g) + ") :" + where,
                                            "Die Note reicht von 0 gut bis 4 schlecht; die Stunden nicht alle in sp\xE4te "
                                            "Stunden, nicht zweimal an einen Tag und nicht an Folgetage legen."));
            }
        }
    }
}

void planTestNeighbourRooms(const tdaten2& p, const TAuswahlMenge& selected, TestResult& r)
{
    r.title = "Nacheinanderliegende Stunden im gleichen Raum?";
    for (std::size_t t = 1; t <= p.LehrerZahl; ++t) {
        if (!IsSetMember(t, selected))
            continue;
        for (std::size_t s = 1; s <= p.SlotZahl; ++s) {
            const int u = lessonAt(p, t, s);
            const int per = p.SlotStunde[s];
            // slotAt gives 0 when the day has no further period, so the last lesson of a day has
            // no partner and is skipped below.
            const std::size_t next = u ? p.slotAt(p.SlotTag[s], per + 1) : 0;
            const int v = next ? lessonAt(p, t, next) : 0;
            if (u == 0 || v == 0)
                continue;
            const TEinheit& a = *p.unit(static_cast<std::size_t>(u));
            const TEinheit& b = *p.unit(static_cast<std::size_t>(v));
            const bool coupled = AreInSameCoupling(p, static_cast<std::size_t>(u), static_cast<std::size_t>(v));
            // Units that are not coupled are also expected to share a room when both stand alone
            // in their ring, which shows in a successor equal to their own number, belong to the
            // same grade class and have the same room wishes. Two subjects that one teacher gives
            // the same class in a row are such a case.
            const bool alike = a.Klasse == b.Klasse && IsGradeClass(p, a.Klasse) && a.Ringnachfolger == u
                            && b.Ringnachfolger == v && a.Raum == b.Raum && a.Fachraumgruppe == b.Fachraumgruppe;
            const std::size_t ra = firstRoom(p, t, s), rb = firstRoom(p, t, next);
            // A room in one period and none in the next also counts as a change; two periods
            // without any room are equal and pass.
            if ((coupled || alike) && ra != rb)
                r.finding(FindingWithAdvice(teacherShort(p, t) + " " + GetUnitClassPrintName(p, static_cast<std::size_t>(u)) + ": "
                                                + FormatSlotLabel(p, s) + roomPart(p, ra) + " , " + FormatSlotLabel(p, next)
                                                + roomPart(p, rb),
                                            "Im Raumvergabefenster beiden Stunden denselben Raum zuweisen."));
        }
    }
}

void planTestClassLeaders(const tdaten2& p, TestResult& r, PlanTest test)
{
    r.title = "\xDC" "berpr\xFC" "fung der Klassenleiter";
    checkClassLeaders(p, test == PlanTest::FirstClassLeader ? 1 : 2, r);
}

void planTestBlockSettings(const tdaten2& p, TestResult& r)
{
    r.title = "Blocktest";
    for (std::size_t u = 1; u <= p.EinheitenZahl; ++u) {
        const TEinheit& e = *p.unit(u);
        // Bit 0x4 of Setzflags stands for the "nur Blöcke" switch named in the advice. A block
        // needs at least 2 periods, so the switch together with a size of 0 or 1 contradicts
        // itself.
        if ((e.Setzflags & 0x4) != 0 && e.Blockgroesse < 2)
            r.finding(FindingWithAdvice(unitText(p, u) + ":  Nur Bl\xF6" "cke aktiv, aber Blockgr\xF6\xDF" "e=" + num(e.Blockgroesse),
                                        "Die Blockgr\xF6\xDF" "e auf 2 oder mehr setzen oder \"nur Bl\xF6" "cke\" ausschalten."));
        // One weekly hour cannot form a double period, so a maximum other than 0 conflicts with
        // it.
        if (e.Wochenstunden < 2 && e.MaxDoppelstunden != 0)
            r.finding(FindingWithAdvice(unitText(p, u) + ":  Std.Zahl=" + num(e.Wochenstunden) + " aber Dopmax="
                                            + num(e.MaxDoppelstunden),
                                        "Die Zahl der Doppelstunden der Einheit auf 0 setzen."));
    }
}

} // namespace

// Tells the caller which kind of numbers belongs into the selection of a test: 2 teachers, 1
// classes, 4 subjects, 3 rooms, 210 subject room groups, 0 no selection. Each answer has to agree
// with what the test's function passes to IsSetMember, or the chosen numbers would be read as
// something else.
int PlanTestSelectionKind(PlanTest test)
{
    switch (test) {
    case PlanTest::TeacherRules:
    case PlanTest::GapStatistics:
    case PlanTest::TeacherPlanComplete:
    case PlanTest::FixedRoom:
    case PlanTest::NoRoom:
    case PlanTest::NoRoomWithSpecialHours:
    case PlanTest::MixedRooms:
    case PlanTest::NeighbourRooms: return 2;
    case PlanTest::ClassGaps:
    case PlanTest::ClassPlanComplete:
    case PlanTest::ClassWithoutRoom: return 1;
    case PlanTest::SubjectComplete: return 4;
    case PlanTest::RoomTooSmall:
    case PlanTest::WrongYearLevel: return 3;
    case PlanTest::SubjectRoom: return 210;
    default: return 0;
    }
}

// Counts free periods between lessons in two ways at once: morning and afternoon apart, where the
// midday break is no gap, and over the whole day, where it is. An unknown teacher gets the initial
// counts back.
TeacherGapCount CountTeacherGaps(const tdaten2& p, std::size_t teacher)
{
    TeacherGapCount c;
    const TLehrer* t = p.teacher(teacher);
    if (!t)
        return c;
    const int perDay = std::min<int>(p.StundenProTag, static_cast<int>(kMaxStunden));
    using Kind = TeacherPeriodKind;
    const auto kindAt = [&](std::size_t day, int period) {
        return KindOfTeacherPeriod(p, teacher, p.slotAt(day, static_cast<std::size_t>(period)));
    };
    struct Run {
        int hours = 0, single = 0, twoPeriods = 0, big = 0;
        bool occupied = false;
    };
    // A run of free periods counts only between two occupied ones and below a whole day.
    const auto scan = [&](std::size_t day, int from, int to, Run& run) {
        // Starts at a whole day so that free periods before the first lesson do not count. With 8
        // periods and the first lesson in period 3 the counter reaches 10, which matches none of
        // the cases below. Free periods after the last lesson are dropped because no occupied
        // period follows to close them.
        int counter = perDay;
        for (int per = from; per <= to; ++per) {
            const Kind k = kindAt(day, per);
            // Periods of any further kind neither lengthen nor end a run, so the free periods on
            // both sides of one are added together.
            if (k == Kind::Free) {
                ++counter;
            } else if (k == Kind::Occupied) {
                run.occupied = true;
                // Free periods are booked when the next occupied one closes them. With 8 periods a
                // day, occupied 1, 3 and 7 give one single gap and one big gap of 3, together 4
                // hours.
                if (counter == 1) {
                    ++run.single;
                    run.hours += 1;
                } else if (counter == 2) {
                    ++run.twoPeriods;
                    run.hours += 2;
                } else if (counter >= 3 && counter < perDay - 1) {
                    ++run.big;
                    run.hours += counter;
                }
                counter = 0;
            }
        }
    };
    Run pass1, pass2;
    for (std::size_t d = 1; d <= std::min<std::size_t>(p.TageZahl, kMaxTage); ++d) {
        // Cut to the length of the day so that the morning scan does not ask for periods beyond
        // it. If the morning fills the whole day, the afternoon scan has an empty range and stays
        // unoccupied.
        const int morningEnd = std::min<int>(p.Tage[d].Vormittagsende, perDay);
        Run morning, afternoon, whole;
        scan(d, 1, morningEnd, morning);
        scan(d, morningEnd + 1, perDay, afternoon);
        // A third scan is needed because a gap across midday cannot be found by adding the halves.
        // With lessons in periods 5 and 8 and a morning of 6 periods, the halves find nothing,
        // while the whole day finds a gap of 2.
        scan(d, 1, perDay, whole);
        for (const Run* r : {&morning, &afternoon}) {
            pass1.hours += r->hours;
            pass1.single += r->single;
            pass1.twoPeriods += r->twoPeriods;
            pass1.big += r->big;
        }
        pass2.hours += whole.hours;
        pass2.single += whole.single;
        pass2.twoPeriods += whole.twoPeriods;
        pass2.big += whole.big;
        c.mornings += morning.occupied ? 1 : 0;
        c.afternoons += afternoon.occupied ? 1 : 0;
        c.days += morning.occupied || afternoon.occupied ? 1 : 0;
    }
    // Flag bit 0x1 decides whether the numbers of single, double and big gaps come from the whole
    // day or from the separate halves. The hours of both ways are returned in any case.
    const Run& counts = (t->Flags & 0x1) != 0 ? pass2 : pass1;
    c.gapHours1 = pass1.hours;
    c.gapHours2 = pass2.hours;
    c.single = counts.single;
    c.twoPeriods = counts.twoPeriods;
    c.big = counts.big;
    return c;
}

// Keeps the special hours that can take a room and are also chosen in the program state. The
// members are numbered as in planTestLessonsWithoutRoom, so the result can be passed to
// RunPlanTest as specialHours.
TAuswahlMenge DefaultSpecialHoursWithRoom(const tdaten2& plan)
{
    const TAuswahlMenge roomable = BuildRoomSpecialHourSet(plan);
    TAuswahlMenge both{};
    for (std::size_t n = 1; n < TAuswahlMenge::kMembers; ++n)
        if (IsSetMember(n, roomable) && IsSetMember(n, programState().SpecialHoursWithRoom))
            IncludeSetMember(n, both);
    return both;
}

// Runs one test and replaces whatever the result held before. The selection must be of the kind
// PlanTestSelectionKind names for the test, and specialHours matters for NoRoomWithSpecialHours
// alone and may be null. A new test needs a case here, and one there too if it takes a selection,
// since that function answers 0 by default.
void RunPlanTest(tdaten2& p, PlanTest test, const TAuswahlMenge& selected, TestResult& r, const TAuswahlMenge* specialHours)
{
    r.clear();
    switch (test) {
    case PlanTest::TeacherRules: return planTestTeacherRules(p, selected, r);
    case PlanTest::GapStatistics: return planTestGapStatistics(p, selected, r);
    case PlanTest::TeacherPlanComplete: return planTestTeacherPlanComplete(p, selected, r);
    case PlanTest::AllUnitsComplete: return planTestAllUnitsComplete(p, r);
    case PlanTest::TeacherSeveralRooms: return planTestTeacherSeveralRooms(p, r);
    case PlanTest::LongTeachingDays: return planTestLongTeachingDays(p, r);
    case PlanTest::ClassGaps: return planTestClassGaps(p, selected, r);
    case PlanTest::TimeSettings: return planTestTimeSettings(p, r);
    case PlanTest::ClassPlanComplete: return planTestClassPlanComplete(p, selected, r);
    case PlanTest::CourseLevelComplete: return planTestCourseLevelComplete(p, r);
    // Tests that differ in a detail share one function and pass their own value along, so the
    // function can tell them apart.
    case PlanTest::ClassWithoutRoom:
    case PlanTest::NoRoom:
    case PlanTest::NoRoomWithSpecialHours:
        return planTestLessonsWithoutRoom(p, selected, r, test, specialHours);
    case PlanTest::DoublePeriodCount: return planTestDoublePeriodCount(p, r);
    case PlanTest::SubjectComplete: return planTestSubjectComplete(p, selected, r);
    case PlanTest::FixedRoom: return planTestFixedRoom(p, selected, r);
    case PlanTest::SubjectRoom: return planTestSubjectRoom(p, selected, r);
    case PlanTest::RoomTooSmall: return planTestRoomTooSmall(p, selected, r);
    case PlanTest::MixedRooms: return planTestMixedRooms(p, selected, r);
    case PlanTest::WrongYearLevel: return planTestWrongYearLevel(p, selected, r);
    case PlanTest::RoomSharedAtSlot: return planTestRoomSharedAtSlot(p, r);
    case PlanTest::FarWays: return planTestFarWays(p, r);
    case PlanTest::SubjectGroup: return planTestSubjectGroup(p, r);
    case PlanTest::ConsecutiveDays:
    case PlanTest::DayAfterAfternoon: return planTestConsecutiveDays(p, r, test);
    case PlanTest::LessonQuality: return planTestLessonQuality(p, r);
    case PlanTest::NeighbourRooms: return planTestNeighbourRooms(p, selected, r);
    case PlanTest::FirstClassLeader:
    case PlanTest::SecondClassLeader: return planTestClassLeaders(p, r, test);
    case PlanTest::BlockSettings: return planTestBlockSettings(p, r);
    }
}

} // namespace korva
