/*
 * Turns the plan into lists of text lines for evaluations, parameter tests and urgent units, and
 * into the cell texts of the plannability table. RunEvaluation and RunParameterTest pick a private
 * list builder by number; each builder walks entities numbered from 1, filters them by the sets it
 * is given and adds lines with a text, a tag and colours. The evaluations pack teacher, class or
 * coupling into the tag, which DecodeListTag takes apart again, while the parameter tests store a
 * bare unit number and the urgent list a position. The wish list, the placement tests and the pool
 * engine come from shared program state, so results depend on it as well as on the plan.
 */
#include "checks/teaching_analysis.h"
#include "checks/test_report.h"

#include "automatic/pool_engine.h"
#include "checks/plan_statistics.h"
#include "distribution/class_leader_candidates.h"
#include "distribution/distribution_services.h"
#include "distribution/teacher_wishes.h"
#include "placement/placement_check.h"
#include "placement/plannability.h"
#include "placement/slot_test.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/basic_helpers.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/slot_access.h"

#include <algorithm>
#include <bit>

namespace korva {

namespace {

// A number without an entry gives an empty text, here and in the two functions below, so callers
// can join names without checking first.
std::string teacherName(const tdaten2& plan, std::size_t t)
{
    const TLehrer* l = plan.teacher(t);
    return l ? std::string(l->Kuerzel.view()) : std::string();
}
std::string className(const tdaten2& plan, std::size_t k)
{
    const tkla2* c = plan.schoolClass(k);
    return c ? std::string(c->Kuerzel.view()) : std::string();
}
std::string subjectName(const tdaten2& plan, std::size_t f)
{
    const TFach* s = plan.subject(f);
    return s ? std::string(s->Kuerzel.view()) : std::string();
}
std::string dayName(const tdaten2& plan, std::size_t d)
{
    return d <= kMaxTage ? std::string(plan.Tage[d].Kuerzel.view()) : std::string();
}
// Day and period counts are capped at the fixed maximums, so loops over them stay within those
// limits whatever the plan says.
std::size_t days(const tdaten2& plan) { return std::min<std::size_t>(plan.TageZahl, kMaxTage); }
std::size_t periods(const tdaten2& plan) { return std::min<std::size_t>(plan.StundenProTag, kMaxStunden); }

int fixedFreeDayCount(const TLehrer& t)
{
    // Each free day is one bit, so the number of set bits is the number of days.
    return std::popcount(static_cast<unsigned>(t.FesteFreieTage));
}
bool isFixedFreeDay(const TLehrer& t, std::size_t day)
{
    // Day 1 is bit 0: a mask of 17 (binary 10001) means days 1 and 5. The range check comes first
    // because day 0 would make the shift count wrap around. GetForcedDays uses another layout,
    // with day 1 at bit 1.
    return day >= 1 && day <= 8 && (t.FesteFreieTage & (1u << (day - 1))) != 0;
}

// "Cut to n characters" in the list layouts only shortens; padding is said where it is meant.
std::string cut(std::string text, std::size_t n)
{
    if (text.size() > n)
        text.resize(n);
    return text;
}
// printf's "%-ns": filled with blanks on the right, never shortened.
std::string padRight(std::string text, std::size_t n)
{
    if (text.size() < n)
        text.append(n - text.size(), ' ');
    return text;
}

// A block size of 0 counts as 1, otherwise the capacity sums in doublePeriodTest and GetForcedDays
// would come out as zero.
int blockSize(const TEinheit& e) { return std::max<int>(1, e.Blockgroesse); }

// The units placeable for the class at the slot; with the pool engine its own answer, without
// it the slot test with classes and teachers, which is what the engine falls back to.
std::vector<std::uint16_t> placeableUnits(const tdaten2& plan, std::size_t klasse, std::size_t slot)
{
    std::vector<std::uint16_t> out;
    if (automaticServices().Pool) {
        std::vector<std::uint16_t> list;
        std::size_t extra = 0;
        // Element 0 of the list is read as the number of units and the units follow from index 1;
        // the loop also stops at the real end of the vector.
        ListPossibleUnitsAtSlot(plan, 1, klasse, 100, list, extra, false, slot);
        for (std::size_t i = 1; i <= list[0] && i < list.size(); ++i)
            out.push_back(list[i]);
        return out;
    }
    // Class and teacher tests are switched on here whatever the program's current test settings
    // are; the other tests stay as set. Only lead units are tried, since one lead unit stands for
    // its whole ring, and the search ends after 100 hits.
    const std::uint32_t tests = programState().SetzTests | SetzTest::Klassen | SetzTest::Lehrer;
    for (std::size_t f = 1; f <= plan.LeiteinheitenZahl && out.size() < 100; ++f)
        if (DoesRingContainClass(plan, klasse, f) &&
            CanPlaceUnitAtSlot(plan, tests, static_cast<std::int32_t>(f), static_cast<std::uint8_t>(slot), programState().Settings))
            out.push_back(static_cast<std::uint16_t>(f));
    return out;
}

// Collects the subjects or teachers of all units placeable in the periods of the day in a set
// before writing anything. A subject possible in four periods is therefore counted once, and the
// names come out in the order of their numbers, not of the periods.
std::uint8_t listPossibleOfDay(const tdaten2& plan, std::size_t klasse, std::size_t day, std::string& text,
                               bool teachers)
{
    TAuswahlMenge found{};
    for (std::size_t p = 1; p <= periods(plan); ++p) {
        const std::size_t slot = plan.slotAt(day, p);
        // Slot 0 means that the plan has no slot for this day and period.
        if (slot == 0)
            continue;
        for (std::uint16_t u : placeableUnits(plan, klasse, slot)) {
            const TEinheit* e = plan.unit(u);
            const std::size_t member = teachers ? e->Lehrer : e->Fach;
            // Units without a teacher or subject carry 0 and are left out, as are numbers the set
            // cannot hold.
            if (member >= 1 && member < TAuswahlMenge::kMembers)
                IncludeSetMember(member, found);
        }
    }
    text.clear();
    std::uint8_t count = 0;
    const std::size_t last = teachers ? plan.LehrerZahl : plan.FaecherZahl;
    for (std::size_t m = 1; m <= last && m < TAuswahlMenge::kMembers; ++m)
        if (IsSetMember(m, found)) {
            ++count;
            text += " " + (teachers ? teacherName(plan, m) : subjectName(plan, m));
        }
    return count;
}

AnalysisLine line(std::string text, std::uint32_t tag = 0, Color background = 0, Color textColour = 0)
{
    return AnalysisLine{std::move(text), tag, background, textColour};
}

// " Mo Di" for the fixed free days, then "    gesperrt: Fr" for days blocked without being one.
std::string freeDayText(const tdaten2& plan, std::size_t t)
{
    // The teacher must exist, because the pointer is used unchecked; callers test that before. A
    // day that is both fixed free and blocked appears only in the first part.
    const TLehrer& l = *plan.teacher(t);
    std::string out;
    for (std::size_t d = 1; d <= days(plan); ++d)
        if (isFixedFreeDay(l, d))
            out += " " + dayName(plan, d);
    std::string blocked;
    for (std::size_t d = 1; d <= days(plan); ++d)
        if (!isFixedFreeDay(l, d) && IsTeacherBlockedAllDay(plan, d, t))
            blocked += " " + dayName(plan, d);
    if (!blocked.empty())
        out += "    gesperrt:" + blocked;
    return out;
}

AnalysisLines wishes(const tdaten2& plan, bool all, bool* missing)
{
    AnalysisLines out;
    // The wish file is read only while the list in memory is empty, so later calls work on the
    // loaded wishes. If loading fails, the caller gets an empty list and, if it passed a pointer,
    // the missing flag, which tells this case from a list without findings.
    if (WunschZahl() == 0 && !LoadTeacherWishFile(plan, programState().Settings.Wunschdatei, true, true)) {
        if (missing)
            *missing = true;
        return out;
    }
    // Sets the order of the sections. Negative levels are handled as bans and positive ones as
    // wishes; a wish with any other value, 0 included, is not listed.
    for (int level : {-3, -2, -1, 3, 2, 1}) {
        out.push_back(line("Wunschstufe " + std::to_string(level)));
        bool brokenBan = false;
        for (std::size_t i = 1; i <= WunschZahl(); ++i) {
            const TWunsch& w = distributionServices().Wunschliste[i];
            if (w.Wert != level)
                continue;
            const std::size_t t = FindEntityByShortName(plan, EntityKind::Teachers, w.Lehrer.view());
            const std::size_t k = FindEntityByShortName(plan, EntityKind::Classes, w.Klasse.view());
            const std::uint32_t tag = EncodeListTag(ListTagKind::Teacher, t, ListTagKind::Class, k);
            // A line with errors is shown in silver under its level in both modes and is not
            // rated. It does not set brokenBan either, so the line that reports no unmet wishes
            // can still follow it.
            if (const std::uint16_t errors = CheckWishLine(plan, w.Zeile); errors != 0) {
                out.push_back(line(w.Zeile + "    " + DescribeWishLineErrors(w.Zeile, errors, false), tag, 0,
                                   colors::Silver));
                continue;
            }
            // Strict: a wish not met counts against it, so "not met" lists the wishes the plan misses.
            int outcome = 0;
            std::uint32_t colour = GetWishStatusColour(plan, i, true, outcome);
            // The wish window's own background colour is exchanged for the general window
            // background; the other status colours pass through unchanged.
            if (colour == kWishWindowColour)
                colour = colors::WindowBackground;
            std::string text = w.Zeile;
            if (level < 0) {
                // Bans are listed only when broken, even if all wishes are asked for. The unit
                // found for the wish is added so that the reader sees which lesson is concerned.
                if (outcome >= 0)
                    continue;
                brokenBan = true;
                if (const std::size_t u = FindUnitForWish(plan, i, 1))
                    text += "   " + FormatUnitText(plan, static_cast<int>(u));
            } else {
                // The short list keeps only wishes with a negative outcome. In the full list an
                // outcome of 0 appears without a unit, and only a positive outcome gets the unit
                // text.
                if (!all && outcome >= 0)
                    continue;
                if (outcome > 0)
                    if (const std::size_t u = FindUnitForWish(plan, i, 1))
                        text += "    " + FormatUnitText(plan, static_cast<int>(u));
            }
            out.push_back(line(text, tag, colour));
        }
        // Only the full list says that a ban level has no broken wish; in the short list the
        // section just stays empty below its heading.
        if (all && level < 0 && !brokenBan)
            out.push_back(line("Keine unerf\xFCllten W\xFCnsche"));
        out.push_back(line(" "));
    }
    return out;
}

AnalysisLines targetHours(const tdaten2& plan)
{
    AnalysisLines out;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        const TLehrer& l = *plan.teacher(t);
        // Any difference is reported, too many hours as well as too few.
        if (l.SollStunden == l.Wochenstunden)
            continue;
        // The label takes 17 characters, so a name of up to 40 fits whole. A longer name costs the
        // end of the label, but the figures are added after the cut and stay complete.
        out.push_back(line(FindingWithAdvice(cut(std::string(l.Name.view()) + "  Deputatvorgabe:", 57) +
                                                 std::to_string(l.SollStunden) + "   Hat:" +
                                                 std::to_string(l.Wochenstunden),
                                             "Unterricht zuteilen oder abgeben oder die Sollwochenstunden in den "
                                             "Lehrerdaten \xE4ndern."),
                           MakeListTag(ListTagKind::Teacher, t)));
    }
    return out;
}

AnalysisLines severalSubjects(const tdaten2& plan, const EvaluationSets& sets)
{
    AnalysisLines out;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        if (!IsSetMember(t, sets.teachers))
            continue;
        for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
            if (!IsSetMember(k, sets.classes))
                continue;
            std::string units;
            // ListTeacherUnitsInClass counts only units with a chosen subject, so narrowing the
            // subjects can make a line disappear. At least two such units are needed for a line.
            if (ListTeacherUnitsInClass(plan, t, k, true, units, sets.subjects) > 1)
                out.push_back(line(cut(teacherName(plan, t) + ":  ", 8) + units,
                                   EncodeListTag(ListTagKind::Teacher, t, ListTagKind::Class, k)));
        }
    }
    return out;
}

AnalysisLines freeDaysPerClass(const tdaten2& plan, const EvaluationSets& sets)
{
    AnalysisLines out;
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
        if (!IsSetMember(k, sets.classes))
            continue;
        // The class heading is written before any teacher is checked, so a class without matching
        // teachers still shows its name.
        out.push_back(line(className(plan, k), MakeListTag(ListTagKind::Class, k), 0, colors::Blue));
        for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
            const TLehrer& l = *plan.teacher(t);
            // Teachers need at least one fixed free day to be listed. Days that are merely blocked
            // are added by freeDayText, but do not bring a teacher into the list by themselves.
            if (l.FesteFreieTage == 0 || !DoesTeacherTeachClass(plan, t, k))
                continue;
            std::string units;
            // Only the collected text matters here and the count is dropped. If none of the
            // teacher's units in the class has a chosen subject, the brackets stay empty and the
            // line is still written.
            ListTeacherUnitsInClass(plan, t, k, false, units, sets.subjects);
            out.push_back(line(cut(cut("   " + teacherName(plan, t), 8) + "  (", 11) + units + ") " +
                                   std::to_string(fixedFreeDayCount(l)) + " fr.Tg.  " + freeDayText(plan, t),
                               EncodeListTag(ListTagKind::Teacher, t, ListTagKind::Class, k)));
        }
    }
    return out;
}

AnalysisLines freeDaysInCouplings(const tdaten2& plan)
{
    AnalysisLines out;
    for (std::size_t u = 1; u <= plan.LeiteinheitenZahl; ++u) {
        const TEinheit* e = plan.unit(u);
        // A unit that follows itself or has no follower is not coupled with another one.
        if (!e || e->Ringnachfolger == u || e->Ringnachfolger == 0)
            continue;
        TKopplungsInfo info;
        // The unit number has to be set before the call, as it tells BuildCouplingInfo which
        // coupling to describe.
        info.Einheit = static_cast<std::uint16_t>(u);
        BuildCouplingInfo(plan, info);
        if (info.Lehrerzahl < 2)
            continue;
        // A first pass looks for a teacher with a free day, so that no coupling heading is written
        // without lines below it.
        bool anyFree = false;
        for (std::size_t i = 1; i <= info.Lehrerzahl; ++i)
            if (const TLehrer* l = plan.teacher(info.Lehrer[i]); l && l->FesteFreieTage != 0)
                anyFree = true;
        if (!anyFree)
            continue;
        out.push_back(line(GetCouplingName(plan, e->Kopplung), MakeListTag(ListTagKind::Coupling, e->Kopplung), 0,
                           colors::Blue));
        for (std::size_t i = 1; i <= info.Lehrerzahl; ++i) {
            const std::size_t t = info.Lehrer[i];
            const TLehrer* l = plan.teacher(t);
            if (!l || l->FesteFreieTage == 0)
                continue;
            // The arrays for teachers and their units run in parallel: LehrerEinheit[i] belongs to
            // Lehrer[i]. Both are read from index 1.
            out.push_back(line("   " + FormatUnitText(plan, info.LehrerEinheit[i]) + "  " +
                                   std::to_string(fixedFreeDayCount(*l)) + "  " + freeDayText(plan, t),
                               EncodeListTag(ListTagKind::Coupling, e->Kopplung, ListTagKind::Teacher, t)));
        }
    }
    return out;
}

AnalysisLines traineesPerClass(const tdaten2& plan, const EvaluationSets& sets)
{
    AnalysisLines out;
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
        if (!IsSetMember(k, sets.classes))
            continue;
        out.push_back(line(className(plan, k), MakeListTag(ListTagKind::Class, k), 0, colors::Blue));
        for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
            // Either of the two flag bits is enough to bring a teacher into this list.
            if ((plan.teacher(t)->Flags & (4 | 8)) == 0 || !DoesTeacherTeachClass(plan, t, k))
                continue;
            std::string units;
            ListTeacherUnitsInClass(plan, t, k, true, units, sets.subjects);
            out.push_back(line(cut(cut("   " + teacherName(plan, t), 8) + "  ", 10) + units,
                               EncodeListTag(ListTagKind::Teacher, t, ListTagKind::Class, k)));
        }
    }
    return out;
}

AnalysisLines classLeaders(const tdaten2& plan, const EvaluationSets& sets, bool first)
{
    AnalysisLines out;
    out.push_back(line(first ? "1. Klassenleitungen" : "2. Klassenleitungen"));
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
        const tkla2& c = *plan.schoolClass(k);
        const std::size_t leader = first ? c.Klassenleiter : c.Klassenleiter2;
        std::string text = padRight(className(plan, k), 5) + ": ";
        // A class without a valid leader gets a red line with advice. Its tag names only the
        // class, since there is no teacher to point to, and the checks below, which need a leader,
        // are skipped.
        if (!plan.teacher(leader)) {
            out.push_back(line(FindingWithAdvice(text + "fehlt!!", std::string("In den Klassendaten eine Lehrkraft als ") +
                                                                        (first ? "1." : "2.") + " Klassenleiter eintragen."),
                               MakeListTag(ListTagKind::Class, k), colors::Red));
            continue;
        }
        int hours = 0;
        const std::string subjects = ListClassLeaderSubjects(plan, k, leader, hours, sets.subjects);
        text += padRight(teacherName(plan, leader), 5) + "  " + subjects;
        int minimum = 0;
        const bool related = GetMinTeacherHoursInClassGroup(plan, leader, k, sets.subjects, minimum);
        Color background = colors::WindowBackground;
        // The hint about few hours is given for first leaders only: a minimum of 2 turns the line
        // light orange, a minimum of 3 leaves it as it is.
        if (first && related && minimum <= 2) {
            text += "   (" + std::to_string(minimum) + " WS in ganzer Klasse)";
            background = kLightOrange;
        }
        // Comes after the hint so that red wins over light orange. A leader without a chosen
        // subject in the class, or for whom the group check fails, is the more serious finding.
        if (subjects.empty() || !related)
            background = colors::Red;
        out.push_back(line(text, EncodeListTag(ListTagKind::Class, k, ListTagKind::Teacher, leader), background));
    }
    return out;
}

// Reverses the view of classLeaders: one row for each teacher with the classes led as first and as
// second leader. The search runs over all classes for each teacher because the link is stored in
// the class.
AnalysisLines teachersAgainstLeaderships(const tdaten2& plan, const EvaluationSets& sets)
{
    AnalysisLines out;
    out.push_back(line("LK     K1         K2"));
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        std::string firstPart, secondPart;
        bool failed = false;
        for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
            const tkla2& c = *plan.schoolClass(k);
            const bool isFirst = c.Klassenleiter == t, isSecond = c.Klassenleiter2 == t;
            if (isFirst)
                firstPart += " " + className(plan, k);
            if (isSecond)
                secondPart += " " + className(plan, k);
            int minimum = 0;
            // The group check runs only for classes the teacher leads, and one failure is enough
            // to colour the row red. A teacher who leads none can therefore not fail and becomes
            // yellow.
            if ((isFirst || isSecond) && !GetMinTeacherHoursInClassGroup(plan, t, k, sets.subjects, minimum))
                failed = true;
        }
        const bool leadsNone = firstPart.empty() && secondPart.empty();
        const Color background = failed ? colors::Red : leadsNone ? colors::Yellow : colors::WindowBackground;
        // The columns are padded but never shortened, so a teacher leading many classes pushes the
        // second column to the right instead of losing names.
        out.push_back(line(padRight(teacherName(plan, t), 6) + ":" +
                               padRight(firstPart.empty() ? " -" : firstPart, 12) +
                               (secondPart.empty() ? " -" : secondPart),
                           MakeListTag(ListTagKind::Teacher, t), background));
    }
    return out;
}

// The ring units of u that share u's teacher; the parameter tests report them together.
void markRingOfTeacher(const tdaten2& plan, std::size_t u, TAuswahlMenge& reported)
{
    // Ring units of other teachers stay unmarked and can still bring a finding of their own,
    // because free days and teacher rooms differ from teacher to teacher.
    const std::size_t teacher = plan.unit(u)->Lehrer;
    ForEachRingUnit(plan, u, [&](std::size_t m) {
        if (plan.unit(m)->Lehrer == teacher && m < TAuswahlMenge::kMembers)
            IncludeSetMember(m, reported);
    });
}

// Runs two independent checks: whether the units of a coupling agree in their double period and
// block settings, and whether the weekly hours of each unit fit into the days its teacher has. A
// unit can appear in both.
AnalysisLines doublePeriodTest(const tdaten2& plan)
{
    AnalysisLines out;
    for (std::size_t u = 1; u <= plan.LeiteinheitenZahl; ++u) {
        const TEinheit* e = plan.unit(u);
        if (!e || e->Kopplung == 0)
            continue;
        bool differs = false;
        ForEachRingUnit(plan, u, [&](std::size_t m) {
            const TEinheit& x = *plan.unit(m);
            // Comparing each member with the lead unit is enough, because members that all equal
            // the lead unit also equal each other. Once a difference is found, the remaining
            // comparisons are skipped.
            differs = differs || x.Setzflags != e->Setzflags || x.MinDoppelstunden != e->MinDoppelstunden ||
                      x.MaxDoppelstunden != e->MaxDoppelstunden || x.Blockgroesse != e->Blockgroesse ||
                      x.MaxProTag != e->MaxProTag;
        });
        if (differs) {
            // A coupling without a name is shown by the text of its lead unit, so that the line
            // can still be identified.
            const std::string name = GetCouplingName(plan, e->Kopplung);
            out.push_back(line(FindingWithAdvice("Unterschiedliche Doppelstunden- oder Blockeigenschaften in der Kopplung " +
                                                     (name.empty() ? FormatUnitText(plan, static_cast<int>(u)) : name),
                                                 "In der Unterrichtsverteilung Blockgr\xF6\xDF" "e, Min, Max und MaxproTag der "
                                                 "Einheiten angleichen."),
                               static_cast<std::uint32_t>(u)));
        }
    }
    TAuswahlMenge reported{};
    for (std::size_t u = 1; u <= plan.EinheitenZahl && u < TAuswahlMenge::kMembers; ++u) {
        if (IsSetMember(u, reported))
            continue;
        const TEinheit& e = *plan.unit(u);
        const TLehrer* t = plan.teacher(e.Lehrer);
        // A unit without a teacher has no free days to subtract.
        const int freeDays = t ? fixedFreeDayCount(*t) : 0;
        // Allows one block on each day that is not fixed free, plus one more for each permitted
        // double period. With 5 days, 1 double period, 1 free day and block size 1 that is (5 + 1
        // - 1) * 1 = 5, so a unit of 6 weekly hours is reported and one of 5 is not.
        const int fitting = (static_cast<int>(days(plan)) + e.MaxDoppelstunden - freeDays) * blockSize(e);
        if (fitting < e.Wochenstunden) {
            out.push_back(line(FindingWithAdvice("Zu wenig Doppelstunden erlaubt:  " + FormatUnitText(plan, static_cast<int>(u)),
                                                 "Bei " + std::to_string(e.Wochenstunden) + " Wochenstunden, h\xF6" "chstens " +
                                                     std::to_string(e.MaxDoppelstunden) + " Doppelstunden und " +
                                                     std::to_string(freeDays) + " festen freien Tagen der Lehrkraft passen "
                                                     "nur " + std::to_string(fitting) + "; die Maximalzahl an Bl\xF6" "cken der "
                                                     "Einheit erh\xF6hen oder feste freie Tage der Lehrkraft streichen."),
                               static_cast<std::uint32_t>(u)));
            markRingOfTeacher(plan, u, reported);
        }
    }
    return out;
}

// Makes four passes over the units: fixed room, subject room group, the teacher's own room and the
// teacher's room group. The findings are therefore grouped by cause and not by unit.
AnalysisLines roomTest(const tdaten2& plan)
{
    AnalysisLines out;
    const std::size_t units = std::min<std::size_t>(plan.EinheitenZahl, TAuswahlMenge::kMembers - 1);
    auto unitText = [&](std::size_t u) { return FormatUnitText(plan, static_cast<int>(u)); };
    for (std::size_t u = 1; u <= units; ++u) {
        const TEinheit& e = *plan.unit(u);
        const TRaum* room = plan.room(e.Raum);
        const unsigned pupils = GroupPupilCount(plan, u);
        // A room that is exactly full is accepted: 30 seats are enough for 30 pupils, and 31
        // pupils give a finding. This pass reports every unit concerned, without joining the ring
        // units of a teacher.
        if (room && room->Platzzahl < pupils)
            out.push_back(line(FindingWithAdvice("Mehr Sch\xFCler als Pl\xE4tze im Fixraum : " + unitText(u) + " (" +
                                                     std::to_string(pupils) + ")    " + std::string(room->Kuerzel.view()) +
                                                     " (" + std::to_string(room->Platzzahl) + " )",
                                                 "Einen gr\xF6\xDF" "eren festen Raum eintragen oder die Platzzahl des Raums "
                                                 "in den Raumdaten \xE4ndern."),
                               static_cast<std::uint32_t>(u)));
    }
    TAuswahlMenge reported{};
    for (std::size_t u = 1; u <= units; ++u)
        if (!IsSetMember(u, reported) && IsSubjectRoomGroupTooSmall(plan, u) != 0) {
            markRingOfTeacher(plan, u, reported);
            out.push_back(line(FindingWithAdvice("Alle R\xE4ume der Fachraumgruppe sind zu klein f\xFCr :" + unitText(u) +
                                                     " (SZ=" + std::to_string(GroupPupilCount(plan, u)) + ")",
                                                 "Einen gr\xF6\xDF" "eren Raum in die Fachraumgruppe aufnehmen oder die "
                                                 "Fachraumgruppe der Einheit \xE4ndern."),
                               static_cast<std::uint32_t>(u)));
        }
    // Emptied before each further pass, otherwise a unit reported for one kind of room would be
    // passed over when another kind is too small as well.
    ClearSet(reported);
    for (std::size_t u = 1; u <= units; ++u) {
        if (IsSetMember(u, reported))
            continue;
        const TLehrer* t = plan.teacher(plan.unit(u)->Lehrer);
        // Both a unit without a teacher and a teacher without a room end in a null pointer here,
        // and the size check below then leaves the unit out.
        const TRaum* room = t ? plan.room(t->Lehrerraum) : nullptr;
        const unsigned pupils = GroupPupilCount(plan, u);
        if (room && room->Platzzahl < pupils) {
            markRingOfTeacher(plan, u, reported);
            out.push_back(line(FindingWithAdvice("Mehr Sch\xFCler als Pl\xE4tze im fixen Lehrerraum : " + unitText(u) + " (" +
                                                     std::to_string(pupils) + ")    " + std::string(room->Kuerzel.view()) +
                                                     " (" + std::to_string(room->Platzzahl) + " )",
                                                 "In den Lehrerdaten einen gr\xF6\xDF" "eren Lehrerraum eintragen oder die "
                                                 "Platzzahl des Raums in den Raumdaten \xE4ndern."),
                               static_cast<std::uint32_t>(u)));
        }
    }
    ClearSet(reported);
    for (std::size_t u = 1; u <= units; ++u)
        if (!IsSetMember(u, reported) && IsTeacherRoomGroupTooSmall(plan, u)) {
            markRingOfTeacher(plan, u, reported);
            out.push_back(line(FindingWithAdvice("Alle R\xE4ume der Lehrerraumgruppe sind zu klein f\xFCr :" + unitText(u) +
                                                     " (SZ=" + std::to_string(GroupPupilCount(plan, u)) + ")",
                                                 "In den Lehrerdaten eine andere Raumgruppe w\xE4hlen oder einen gr\xF6\xDF"
                                                 "eren Raum in die Raumgruppe aufnehmen."),
                               static_cast<std::uint32_t>(u)));
        }
    return out;
}

AnalysisLines pupilTest(const tdaten2& plan, int limit, const TAuswahlMenge& classes)
{
    AnalysisLines out;
    // Holds the first reported unit for each teacher within a coupling. A vector is used instead
    // of a set, so unit numbers are not bound to the size of a TAuswahlMenge.
    std::vector<std::size_t> reported;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const TEinheit& e = *plan.unit(u);
        const int pupils = GroupPupilCount(plan, u);
        // The limit itself is still allowed: with 33, a group of 33 passes and one of 34 is
        // reported. Units outside the chosen classes leave before the ring check, so they cannot
        // hide a ring unit that belongs to a chosen class.
        if (!IsSetMember(e.Klasse, classes) || pupils <= limit)
            continue;
        const bool known = std::any_of(reported.begin(), reported.end(), [&](std::size_t r) {
            return AreInSameCoupling(plan, r, u) && plan.unit(r)->Lehrer == e.Lehrer;
        });
        if (known)
            continue;
        out.push_back(line(FindingWithAdvice(FormatUnitText(plan, static_cast<int>(u)) + " :   Sch\xFClerzahl=" +
                                                 std::to_string(pupils),
                                             "Das sind mehr als " + std::to_string(limit) + "; die Sch\xFClerzahl der Einheit "
                                             "pr\xFC" "fen oder die Einheit teilen."),
                           static_cast<std::uint32_t>(u)));
        reported.push_back(u);
    }
    return out;
}

} // namespace

std::uint32_t MakeListTag(int kind, std::size_t index) { return EncodeListTag(kind, index, 0, 0); }

std::uint32_t EncodeListTag(int kind1, std::size_t index1, int kind2, std::size_t index2)
{
    // Index 1 takes bits 0 to 11, index 2 bits 12 to 23, kind 1 bits 24 to 27 and kind 2 bits 28
    // to 31. Kind 1 with index 5 and kind 2 with index 3 give 0x21003005. An index above 4095 or a
    // kind above 15 loses its upper bits, so both must stay below that.
    return (static_cast<std::uint32_t>(index1) & 0xFFFu) | ((static_cast<std::uint32_t>(kind1) & 0xFu) << 24) |
           ((static_cast<std::uint32_t>(index2) & 0xFFFu) << 12) | ((static_cast<std::uint32_t>(kind2) & 0xFu) << 28);
}

bool DecodeListTag(std::string_view text, std::uint32_t tag, ListTagRefs& refs)
{
    // Cleared before the first return, so the caller never reads references left from an earlier
    // line. Blank separator lines and lines with tag 0 lead nowhere.
    refs = {};
    if (tag == 0 || RemoveBlanks(text).empty())
        return false;
    refs.index1 = tag & 0xFFFu;
    refs.kind1 = static_cast<int>((tag >> 24) & 0xFu);
    refs.index2 = (tag >> 12) & 0xFFFu;
    refs.kind2 = static_cast<int>((tag >> 28) & 0xFu);
    // A reference counts only with both a kind and an index. The bare unit number 7 from a
    // parameter test decodes to index 7 with kind 0 and is therefore refused.
    return (refs.kind1 != 0 && refs.index1 != 0) || (refs.kind2 != 0 && refs.index2 != 0);
}

bool IsTeacherBlockedAllDay(const tdaten2& plan, std::size_t day, std::size_t teacher)
{
    if (!plan.teacher(teacher))
        return false;
    for (std::size_t p = 1; p <= periods(plan); ++p) {
        const std::size_t slot = plan.slotAt(day, p);
        // One slot with any other entry settles the answer. Periods without a slot are passed
        // over, so a day that has no slots at all counts as blocked.
        if (slot != 0 && slots::teacherEntryValue(plan, teacher, slot) != kEintragBlockiert)
            return false;
    }
    return true;
}

std::uint8_t ListPossibleSubjectsOfDay(const tdaten2& plan, std::size_t klasse, std::size_t day, std::string& text)
{
    return listPossibleOfDay(plan, klasse, day, text, false);
}

std::uint8_t ListPossibleTeachersOfDay(const tdaten2& plan, std::size_t klasse, std::size_t day, std::string& text)
{
    return listPossibleOfDay(plan, klasse, day, text, true);
}

// Returns the days on which the unit must be taught because it has no day to spare. Bit d stands
// for day d, so day 1 has the value 2 and bit 0 stays unused. An unknown unit gives 0.
std::uint8_t GetForcedDays(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return 0;
    std::uint8_t mask = 0;
    int placed = 0, capacity = 0;
    for (std::size_t d = 1; d <= days(plan); ++d) {
        const auto bit = static_cast<std::uint8_t>(1u << d);
        // The loop leaves the day at the first slot that can take the unit, so each possible day
        // adds just one block to the capacity.
        for (std::size_t p = 1; p <= periods(plan) && !(mask & bit); ++p) {
            const std::size_t slot = plan.slotAt(d, p);
            if (slot == 0)
                continue;
            const int entry = slots::teacherEntryValue(plan, e->Lehrer, slot);
            // A lesson counts as placed if the teacher's entry is this unit or another unit of its
            // coupling. Entries that are not positive are no unit numbers and must not reach the
            // coupling test.
            if (entry == static_cast<int>(unit) ||
                (entry > 0 && e->Kopplung != 0 && AreInSameCoupling(plan, static_cast<std::size_t>(entry), unit))) {
                ++placed;
            } else if (CanPlaceUnitAtSlot(plan, programState().SetzTests, static_cast<std::int32_t>(unit),
                                          static_cast<std::uint8_t>(slot), programState().Settings)) {
                mask |= bit;
                capacity += blockSize(*e);
            }
        }
    }
    // With 4 hours left and 4 possible days of one hour each, 4 < 4 is false and all four days are
    // forced. A fifth possible day makes the capacity 5, the unit has a choice again and the
    // result is 0.
    return e->Wochenstunden - placed < capacity ? 0 : mask;
}

std::size_t ListTeacherUnitsInClass(const tdaten2& plan, std::size_t teacher, std::size_t klasse, bool longForm,
                                    std::string& text, const TAuswahlMenge& subjects)
{
    // Cleared before the check of the numbers, so the caller gets an empty text together with a
    // count of 0.
    text.clear();
    std::size_t count = 0;
    if (teacher == 0 || klasse == 0)
        return 0;
    for (std::size_t u = FindNextLessonUnit(plan, teacher, klasse, 0, 1); u != 0;
         u = FindNextLessonUnit(plan, teacher, klasse, 0, u + 1)) {
        const TEinheit& e = *plan.unit(u);
        if (!IsSetMember(e.Fach, subjects))
            continue;
        // The long form gives "   5a/M" for each unit, the short form just "  M", for lists that
        // already stand under a class heading.
        text += longForm ? "   " + className(plan, klasse) + "/" + subjectName(plan, e.Fach) : "  " + subjectName(plan, e.Fach);
        ++count;
    }
    return count;
}

std::string ListClassLeaderSubjects(const tdaten2& plan, std::size_t klasse, std::size_t teacher, int& hours,
                                    const TAuswahlMenge& subjects)
{
    hours = 0;
    std::string out;
    if (teacher == 0 || klasse == 0)
        return out;
    for (std::size_t u = FindNextLessonUnit(plan, teacher, klasse, 0, 1); u != 0;
         u = FindNextLessonUnit(plan, teacher, klasse, 0, u + 1)) {
        const TEinheit& e = *plan.unit(u);
        if (!IsSetMember(e.Fach, subjects))
            continue;
        // Subject and hours form a column of 9 characters: "M" with 4 hours becomes "M (4)" and
        // four blanks. Subject names of up to five characters keep their bracket.
        out += "  " + padRight(cut(subjectName(plan, e.Fach) + " (", 7) + std::to_string(e.Wochenstunden) + ")", 9);
        hours += e.Wochenstunden;
    }
    return out;
}

EvaluationSets AllEvaluationSets(const tdaten2& plan)
{
    (void)plan;
    EvaluationSets sets;
    // Full sets switch the filters off, since every membership test then succeeds. Numbers beyond
    // the plan's own entries do no harm, because the lists only loop up to the plan's counts.
    FillSet(sets.teachers);
    FillSet(sets.classes);
    FillSet(sets.subjects);
    return sets;
}

AnalysisLines RunEvaluation(const tdaten2& plan, int command, const EvaluationSets& sets, bool* wishesMissing)
{
    if (wishesMissing)
        *wishesMissing = false;
    switch (command) {
    case 10: return teachersAgainstLeaderships(plan, sets);
    case 11: return wishes(plan, true, wishesMissing);
    case 12: return wishes(plan, false, wishesMissing);
    case 13: return targetHours(plan);
    case 14: return severalSubjects(plan, sets);
    case 15: return freeDaysPerClass(plan, sets);
    case 16: return freeDaysInCouplings(plan);
    case 17: return traineesPerClass(plan, sets);
    case 18: return classLeaders(plan, sets, true);
    case 19: return classLeaders(plan, sets, false);
    // An unknown command gives an empty list and not an error.
    default: return {};
    }
}

std::string PlannabilityCellText(const tdaten2& plan, std::size_t klasse, std::size_t day, const CellOptions& options,
                                 bool longForm)
{
    const std::string crlf = "\r\n";
    std::string out;
    // In the long form each part has a label and its own line; the short form writes the same
    // parts one after another, separated by blanks, to fit a table cell.
    if (longForm)
        out = cut(cut(className(plan, klasse) + "   ", 8) + dayName(plan, day), 15) + crlf;
    // One search serves both the count and the names, as it tests every period of the day and
    // would be costly to repeat.
    if (options.subjectCount || options.subjectNames) {
        std::string names;
        const std::uint8_t n = ListPossibleSubjectsOfDay(plan, klasse, day, names);
        if (options.subjectCount)
            out += std::to_string(n) + " " + (longForm ? " F\xE4" "cher sind m\xF6glich" + crlf : "");
        if (options.subjectNames)
            out += names + " " + (longForm ? crlf : "");
    }
    if (options.teacherCount || options.teacherNames) {
        std::string names;
        const std::uint8_t n = ListPossibleTeachersOfDay(plan, klasse, day, names);
        if (options.teacherCount)
            out += std::to_string(n) + " " + (longForm ? " Lehrkr\xE4" "fte sind m\xF6glich" + crlf : "");
        if (options.teacherNames)
            out += names + " " + (longForm ? crlf : "");
    }
    if (options.forcedSubjects) {
        if (longForm)
            out += "Pflichtf\xE4" "cher am " + dayName(plan, day) + ": ";
        // Only lead units are asked, so a coupling adds its subject once. The shift by the full
        // day number fits the mask of GetForcedDays, where bit 0 is unused.
        for (std::size_t u = 1; u <= plan.LeiteinheitenZahl; ++u)
            if (DoesRingContainClass(plan, klasse, u) && (GetForcedDays(plan, u) & (1u << day)))
                out += subjectName(plan, plan.unit(u)->Fach) + " ";
        if (longForm)
            out += crlf;
    }
    if (options.freeDays) {
        if (longForm)
            out += dayName(plan, day) + " frei: ";
        // Gathers the teachers of the class first, over all units and not only the lead units, so
        // that a teacher with several lessons there is named once.
        TAuswahlMenge teachers{};
        for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
            const TEinheit& e = *plan.unit(u);
            if (e.Klasse == klasse && e.Lehrer >= 1 && e.Lehrer < TAuswahlMenge::kMembers)
                IncludeSetMember(e.Lehrer, teachers);
        }
        for (std::size_t t = 1; t <= plan.LehrerZahl && t < TAuswahlMenge::kMembers; ++t)
            if (IsSetMember(t, teachers) && (IsTeacherBlockedAllDay(plan, day, t) || isFixedFreeDay(*plan.teacher(t), day)))
                out += teacherName(plan, t) + " ";
    }
    return out;
}

std::vector<std::size_t> PlannabilityRows(const tdaten2& plan, const TAuswahlMenge& classes)
{
    // The position in the result is the table row and the value the class number. Classes left out
    // make no gaps, so a row must be translated through this list and not used as a class number.
    std::vector<std::size_t> rows;
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (IsSetMember(k, classes) && IsGradeClass(plan, k))
            rows.push_back(k);
    return rows;
}

std::vector<UrgentUnit> FindUrgentUnits(const tdaten2& plan, const TAuswahlMenge& classes)
{
    std::vector<UrgentUnit> out;
    for (std::size_t u = 1; u <= plan.LeiteinheitenZahl; ++u) {
        const TEinheit& e = *plan.unit(u);
        // Only units that still have hours to place are rated. The class filter looks at the lead
        // unit's own class, not at the other classes in its ring.
        if (!IsSetMember(e.Klasse, classes) || e.Verplant >= e.Wochenstunden)
            continue;
        UrgentUnit entry;
        entry.unit = u;
        TSlotSet possible{};
        entry.value = RateUnitPlannability(plan, u, false, entry.mustUse, possible);
        // Units whose rating has nothing in the lower 16 bits are left out, even when higher bits
        // are set: 0x20000 is dropped and 0x20001 is kept.
        if ((static_cast<std::uint32_t>(entry.value) & 0xFFFFu) == 0)
            continue;
        out.push_back(entry);
    }
    // The highest value comes first. The stable sort keeps units with equal values in the order of
    // their numbers, so the list does not jump between runs.
    std::stable_sort(out.begin(), out.end(), [](const UrgentUnit& a, const UrgentUnit& b) { return a.value > b.value; });
    return out;
}

AnalysisLines UrgentUnitLines(const tdaten2& plan, const std::vector<UrgentUnit>& units)
{
    AnalysisLines out;
    // The tag is the position in the given vector plus 1, because 0 stands for no target. It can
    // be resolved only against the same vector in the same order, not as a unit number.
    for (std::size_t i = 0; i < units.size(); ++i)
        out.push_back(line(FormatUnitText(plan, static_cast<int>(units[i].unit)) + "  " +
                               std::to_string(plan.unit(units[i].unit)->Wochenstunden) + "  (" +
                               std::to_string(units[i].value) + ")",
                           static_cast<std::uint32_t>(i + 1)));
    return out;
}

void RingClassesAndTeachers(const tdaten2& plan, std::size_t unit, std::vector<std::size_t>& classes,
                            std::vector<std::size_t>& teachers)
{
    classes.clear();
    teachers.clear();
    ForEachRingUnit(plan, unit, [&](std::size_t m) {
        const TEinheit& e = *plan.unit(m);
        // Each class and teacher is added once, in the order in which the ring meets them. Numbers
        // without an entry in the plan are dropped, so callers can look up every result.
        if (plan.schoolClass(e.Klasse) && std::find(classes.begin(), classes.end(), e.Klasse) == classes.end())
            classes.push_back(e.Klasse);
        if (plan.teacher(e.Lehrer) && std::find(teachers.begin(), teachers.end(), e.Lehrer) == teachers.end())
            teachers.push_back(e.Lehrer);
    });
}

int PupilLimitFromText(std::string_view text)
{
    const std::string trimmed = TrimBlanks(text);
    // Nine digits at most keep the value within the range of int, so std::stoi cannot throw. Empty
    // text, signs, decimals and longer numbers fall back to 33; "0" is accepted as a limit of 0.
    if (trimmed.empty() || trimmed.size() > 9 || !std::all_of(trimmed.begin(), trimmed.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return 33;
    return std::stoi(trimmed);
}

AnalysisLines RunParameterTest(const tdaten2& plan, int test, int limit, const TAuswahlMenge& classes)
{
    // Any number other than 0 and 1 runs the pupil test, the only one that uses the limit and the
    // classes.
    AnalysisLines out = test == 0 ? doublePeriodTest(plan) : test == 1 ? roomTest(plan) : pupilTest(plan, limit, classes);
    // The closing line appears only when there are no findings, so the list is never empty; its
    // tag of 0 leads nowhere.
    if (out.empty())
        out.push_back(line("--- Ende der Auswertung ---"));
    return out;
}

AnalysisLines SubjectHoursOfTeachers(const tdaten2& plan, const TAuswahlMenge& teachers, const TAuswahlMenge& subjects)
{
    AnalysisLines out;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        if (!IsSetMember(t, teachers))
            continue;
        // One element more than there are subjects, so that a subject number can be used directly
        // as index; element 0 stays unused.
        std::vector<int> hours(plan.FaecherZahl + 1u, 0);
        for (std::size_t u = 1; u <= plan.LeiteinheitenZahl; ++u) {
            // Within a ring only the teacher's first unit counts. If he has two ring units of 2
            // hours each, one for 5a and one for 5b, 2 hours are added and not 4. This also holds
            // when the first unit has no valid subject: the others are then still ignored.
            bool counted = false;
            ForEachRingUnit(plan, u, [&](std::size_t m) {
                const TEinheit& e = *plan.unit(m);
                if (!counted && e.Lehrer == t) {
                    counted = true;
                    if (e.Fach >= 1 && e.Fach <= plan.FaecherZahl)
                        hours[e.Fach] += e.Wochenstunden;
                }
            });
        }
        std::string text = PadToWidth(teacherName(plan, t), -5) + "|";
        for (std::size_t f = 1; f <= plan.FaecherZahl; ++f)
            if (hours[f] > 0 && IsSetMember(f, subjects))
                text += PadToWidth(subjectName(plan, f), -5) + ":" + PadToWidth(std::to_string(hours[f]), -2) + "|";
        // A chosen teacher without hours in the chosen subjects still gets a line with just the
        // name.
        out.push_back(line(text, MakeListTag(ListTagKind::Teacher, t)));
    }
    return out;
}

} // namespace korva
