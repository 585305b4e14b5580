/*
 * Compares the open plan with a comparison plan and writes one chosen list of differences into a
 * TestResult. MatchComparisonPlan must run first: it fills number maps in both directions, PV from
 * the open plan to the comparison plan and VP back. RunComparisonList then reads these maps, since
 * the same class, teacher or unit may have different numbers in the two plans. Unit entries carry
 * difference flags besides the partner number, so they go through PartnerUnit before they serve as
 * an index. Headings and explanations are written with text(), the differences themselves with
 * finding().
 */
#include "checks/plan_comparison.h"

#include "checks/plan_matching.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/groups_schools.h"
#include "plandata/basic_helpers.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "plandata/teacher_evaluation.h"
#include "plandata/time_setting_texts.h"

#include <set>

namespace korva {

namespace {

std::string numText(long long n) { return std::to_string(n); }

// A number without a record gives an empty string, so callers can format it without a check of
// their own. The three functions below do the same, and all four share one signature because
// baseData calls them through a function pointer.
std::string teacherAbbrev(const tdaten2& p, std::size_t n)
{
    const TLehrer* t = p.teacher(n);
    return t ? t->Kuerzel.str() : std::string();
}
std::string classAbbrev(const tdaten2& p, std::size_t n)
{
    const tkla2* k = p.schoolClass(n);
    return k ? k->Kuerzel.str() : std::string();
}
std::string subjectAbbrev(const tdaten2& p, std::size_t n)
{
    const TFach* f = p.subject(n);
    return f ? f->Kuerzel.str() : std::string();
}
std::string roomAbbrev(const tdaten2& p, std::size_t n)
{
    const TRaum* r = p.room(n);
    return r ? r->Kuerzel.str() : std::string();
}

// An index past the end reads as 0, the same value as an entry without a partner, so maps that
// were never filled make everything look unmatched instead of being read out of bounds.
std::int32_t at(const std::vector<std::int32_t>& map, std::size_t n) { return n < map.size() ? map[n] : 0; }

// Units of P by class, then subject, then number.
template <class F>
void forUnitsInClassOrder(const tdaten2& p, F&& f)
{
    // One bucket per class number, with bucket 0 staying empty. Units whose class is 0 or beyond
    // KlassenZahl land in no bucket and are not visited.
    std::vector<std::vector<std::size_t>> byClass(p.KlassenZahl + 1);
    for (std::size_t n = 1; n <= p.EinheitenZahl; ++n)
        if (const TEinheit* u = p.unit(n); u && u->Klasse >= 1 && u->Klasse <= p.KlassenZahl)
            byClass[u->Klasse].push_back(n);
    for (auto& units : byClass) {
        // The sort must be stable to keep ascending unit numbers within a subject: units 4, 7, 9
        // with subjects 2, 1, 2 are visited as 7, 4, 9.
        std::stable_sort(units.begin(), units.end(),
                         [&](std::size_t a, std::size_t b) { return p.unit(a)->Fach < p.unit(b)->Fach; });
        for (std::size_t n : units)
            f(n);
    }
}

std::string pad(const std::string& s, std::size_t w) { return PadRight(s, w); }

std::string jn(bool b) { return b ? "J" : "N"; }

// The compact value lists of a unit's changed parameters, as the comparison has always shown them.
std::string doublesShort(const TEinheit& u)
{
    // The closing bracket at the end belongs to the "(Neu: " or "(Alt: " that the caller puts in
    // front; roomsShort and othersShort end the same way. The two bits are the ones doubles()
    // spells out, and their sense differs: 0x8 set permits, 0x2 set forbids.
    return "min:" + numText(u.MinDoppelstunden) + ",max:" + numText(u.MaxDoppelstunden) + ",maxpT:" + numText(u.MaxProTag)
         + ",bl:" + numText(u.Blockgroesse) + ",G:" + jn((u.Setzflags & 0x8) != 0) + ",P:" + jn((u.Setzflags & 0x2) != 0)
         + ")";
}
std::string roomsShort(const tdaten2& p, const TEinheit& u, const char* separator)
{
    return "FRG:" + FormatSubjectRoomGroup(p, u.Fachraumgruppe) + separator + "R:"
         + (p.room(u.Raum) ? roomAbbrev(p, u.Raum) : std::string("---")) + ",keinR:" + jn((u.Flags & 1) != 0) + ")";
}
std::string othersShort(const tdaten2& p, const TEinheit& u)
{
    // A condition number above BedingungenZahl is treated like no condition, here and in others(),
    // so a stale number is never looked up.
    const TBedingung* b = u.Bedingung <= p.BedingungenZahl ? p.condition(u.Bedingung) : nullptr;
    return "Bed:" + (b ? b->Name.str() : std::string("-")) + ",Pha:" + FormatWeekLetters(u.Perioden)
         + ",upzK:" + numText(u.KlassenDeputat) + ",upzL:" + numText(u.LehrerDeputat) + ")";
}

// A unit's settings of one kind in words, each under the caption of its column in the lesson-unit sheet.
using UnitSettings = std::vector<std::pair<const char*, std::string>>;

// Gives an empty value a word of its own, so that a change to or from nothing does not leave a gap
// after "jetzt" or "vorher".
std::string orNone(const std::string& text, const char* none) { return text.empty() ? std::string(none) : text; }

// The plan parameter is not needed here, but the signature has to match timeSetting, rooms and
// others, because the parameter list passes all four as the same kind of function pointer.
UnitSettings doubles(const tdaten2&, const TEinheit& u)
{
    // The literals are split after the escape because a hex escape takes in every hex digit that
    // follows: "\xF6" directly before "cken" would swallow the c. Where the next letter is no hex
    // digit, as in "R\xE4ume", no split is needed.
    return {{"Minimalzahl an Bl\xF6" "cken", numText(u.MinDoppelstunden)},
            {"Maximalzahl an Bl\xF6" "cken", numText(u.MaxDoppelstunden)},
            {"Maximale Stundenzahl pro Tag", numText(u.MaxProTag)},
            {"Blockgr\xF6\xDF" "e", numText(u.Blockgroesse)},
            {"getrennte Mehrfachverplanungen", (u.Setzflags & 0x8) != 0 ? "erlaubt" : "nicht erlaubt"},
            {"Mehrfachverplanungen \xFC" "ber Pause", (u.Setzflags & 0x2) != 0 ? "verboten" : "erlaubt"}};
}
UnitSettings timeSetting(const tdaten2& p, const TEinheit& u)
{
    return {{"Zeitvorgabe", orNone(TrimBlanks(FormatTimeSetting(p, u.Zeitvorgabe, u.ZeitvorgabeWert)), "keine")}};
}
UnitSettings rooms(const tdaten2& p, const TEinheit& u)
{
    return {{"Fachraumgruppe", u.Fachraumgruppe ? orNone(FormatSubjectRoomGroup(p, u.Fachraumgruppe), "keine") : "keine"},
            {"Fester Raum", p.room(u.Raum) ? roomAbbrev(p, u.Raum) : std::string("keiner")},
            {"Kein Raumbedarf", (u.Flags & 1) != 0 ? "ja" : "nein"}};
}
UnitSettings others(const tdaten2& p, const TEinheit& u)
{
    const TBedingung* b = u.Bedingung <= p.BedingungenZahl ? p.condition(u.Bedingung) : nullptr;
    return {{"Bedingung", b ? orNone(b->Name.str(), "keine") : std::string("keine")},
            {"Unterrichtsperiode", orNone(FormatWeekLetters(u.Perioden), "keine")},
            {"Wertung im Klassendeputat", numText(u.KlassenDeputat)},
            {"Wertung im Lehrerdeputat", numText(u.LehrerDeputat)}};
}

// "Blockgröße jetzt 2, vorher 1; ..." for the settings that differ.
std::string settingChanges(const UnitSettings& now, const UnitSettings& before)
{
    std::string text;
    // Pairs are compared by position, so both lists must come from the same builder. What counts
    // is the displayed text: values that differ but read the same give no entry, and the result
    // can be empty although something was changed.
    for (std::size_t i = 0; i < now.size() && i < before.size(); ++i)
        if (now[i].second != before[i].second)
            text += (text.empty() ? "" : "; ") + std::string(now[i].first) + " jetzt " + now[i].second + ", vorher "
                  + before[i].second;
    return text;
}

// Lists the entries of plan a that have no counterpart. `fromOpen` selects captions and map
// direction together and has to agree with the plan passed as a: true for the open plan with the
// PV maps, false for the comparison plan with VP.
void baseData(const tdaten2& a, const tdaten2& b, const PlanComparison& c, bool fromOpen, TestResult& r)
{
    (void)b;
    const char* kinds[2][4] = {{"Neue Klassen:", "Neue Lehrkr\xE4" "fte:", "Neue R\xE4ume:", "Neue F\xE4" "cher:"},
                               {"Fehlende Klassen:", "Fehlende Lehrkr\xE4" "fte:", "Fehlende R\xE4ume:",
                                "Fehlende F\xE4" "cher:"}};
    const auto& k = kinds[fromOpen ? 0 : 1];
    struct Kind {
        std::size_t count;
        const std::vector<std::int32_t>& map;
        std::string (*name)(const tdaten2&, std::size_t);
    };
    // The order of the rows must match the captions in `kinds`, since both are indexed by i. The
    // maps are held by reference, so nothing is copied.
    const Kind all[4] = {{a.KlassenZahl, fromOpen ? c.classesPV : c.classesVP, classAbbrev},
                         {a.LehrerZahl, fromOpen ? c.teachersPV : c.teachersVP, teacherAbbrev},
                         {a.RaeumeZahl, fromOpen ? c.roomsPV : c.roomsVP, roomAbbrev},
                         {a.FaecherZahl, fromOpen ? c.subjectsPV : c.subjectsVP, subjectAbbrev}};
    for (std::size_t i = 0; i < 4; ++i) {
        bool first = true;
        for (std::size_t n = 1; n <= all[i].count; ++n) {
            if (at(all[i].map, n) != 0)
                continue;
            // The caption waits for the first hit, so a kind without differences leaves no trace
            // in the result.
            if (first)
                r.text(k[i]);
            first = false;
            r.finding(all[i].name(a, n));
        }
    }
}

void unitsWithoutPartner(const tdaten2& a, const std::vector<std::int32_t>& map, const std::string& from,
                         const std::string& to, TestResult& r)
{
    bool first = true;
    bool changedTeacher = false;
    for (std::size_t n = 1; n <= a.EinheitenZahl; ++n) {
        const std::int32_t e = at(map, n);
        // Has to be noted before units with a partner are skipped: a unit paired only by class and
        // subject does have a partner, so it is not listed as absent and shows up solely in the
        // hint at the end.
        changedTeacher = changedTeacher || (e & kPairedByClassAndSubject) != 0;
        if (PartnerUnit(e) != 0)
            continue;
        if (first)
            r.text("Unterrichtseinheiten aus " + from + ", die in " + to + " nicht vorkommen:");
        first = false;
        r.finding(FormatUnitFixedWidth(a, static_cast<int>(n)));
    }
    if (changedTeacher)
        r.text("Es existieren Unterrichtseinheiten mit ge\xE4nderter Lehrkraft.");
}

// The former (or new) teacher of an assignment: among the units of `other` with the class and
// subject, the first whose teacher is unknown in `own` or has no unit of that class and subject
// there.
std::string otherTeacher(const tdaten2& other, const tdaten2& own, std::size_t klasse, std::size_t subject,
                         std::size_t ownClass, std::size_t ownSubject, const std::vector<std::int32_t>& teachersOtherOwn)
{
    for (std::size_t n = 1; n <= other.EinheitenZahl; ++n) {
        const TEinheit* u = other.unit(n);
        if (!u || u->Klasse != klasse || u->Fach != subject)
            continue;
        // `klasse` and `subject` are numbers of `other`, ownClass and ownSubject the same pair in
        // `own`; the teacher has to be translated before `own` can be asked. If teachers 4 and 6
        // hold the subject there and 4 still has it here, 4 is passed over and 6 is named.
        const std::int32_t m = at(teachersOtherOwn, u->Lehrer);
        if (m == 0 || FindNextLessonUnit(own, static_cast<std::size_t>(m), ownClass, ownSubject, 1) == 0)
            return teacherAbbrev(other, u->Lehrer);
    }
    return " ---";
}

// The assignments of teacher t in plan a that plan b does not have: " / class subject (hours
// <former)" for P, " / ... (hours >new)" for V.
std::string assignments(const tdaten2& a, const tdaten2& b, std::size_t t, const std::vector<std::int32_t>& units,
                        const std::vector<std::int32_t>& classes, const std::vector<std::int32_t>& subjects,
                        const std::vector<std::int32_t>& teachersBA, const char* arrow)
{
    std::string out;
    // Teacher 0 stands for no counterpart in the other plan. Without this exit, units that have no
    // teacher entered would be taken for this teacher's assignments.
    if (t == 0)
        return out;
    for (std::size_t lead = 1; lead <= a.LeiteinheitenZahl && lead <= a.EinheitenZahl; ++lead) {
        // The first member of the ring taught by t.
        std::size_t u = 0, v = lead;
        // Follows the ring from its lead unit and stops at the first hit, so a teacher with
        // several units in one coupling gets one entry for it. The step limit ends the walk even
        // if the ring never returns to its lead.
        for (std::size_t steps = 0; steps <= a.EinheitenZahl; ++steps) {
            const TEinheit* e = a.unit(v);
            if (!e)
                break;
            if (e->Lehrer == t) {
                u = v;
                break;
            }
            v = e->Ringnachfolger;
            if (v == lead)
                break;
        }
        if (u == 0)
            continue;
        const TEinheit& e = *a.unit(u);
        const std::int32_t entry = at(units, u);
        const std::int32_t k = at(classes, e.Klasse), f = at(subjects, e.Fach);
        // Skips an assignment that exists unchanged in b. An entry remains if the unit was paired
        // only by class and subject, if its class or subject is unknown in b, or if it has no
        // partner.
        if ((entry & kPairedByClassAndSubject) == 0 && k != 0 && f != 0 && PartnerUnit(entry) != 0)
            continue;
        // Without a counterpart for class or subject there is nothing to search for in b, so the
        // place of the other teacher shows dashes. A full entry looks like " / 7b D (4 <Xy)".
        const std::string who = k == 0 || f == 0 ? std::string(" ---")
                                                 : otherTeacher(b, a, static_cast<std::size_t>(k), static_cast<std::size_t>(f),
                                                                e.Klasse, e.Fach, teachersBA);
        out += " / " + GetUnitClassPrintName(a, u) + " " + GetUnitSubjectPrintName(a, u) + " (" + numText(e.Wochenstunden)
             + " " + arrow + who + ")";
    }
    return out;
}

} // namespace

// Resets all maps before anything else, so a repeated call starts afresh, and with a plan missing
// they stay at 0, meaning no partner. They are sized to the maximum counts plus one because record
// numbers start at 1 and index them directly.
void MatchComparisonPlan(PlanComparison& c)
{
    const auto size = [](std::vector<std::int32_t>& v, std::size_t n) { v.assign(n + 1, 0); };
    size(c.classesPV, kMaxKlassen);
    size(c.classesVP, kMaxKlassen);
    size(c.teachersPV, kMaxLehrer);
    size(c.teachersVP, kMaxLehrer);
    size(c.roomsPV, kMaxRaeume);
    size(c.roomsVP, kMaxRaeume);
    size(c.subjectsPV, kMaxFaecher);
    size(c.subjectsVP, kMaxFaecher);
    size(c.unitsPV, kMaxEinheiten);
    size(c.unitsVP, kMaxEinheiten);
    if (!c.open || !c.comparison)
        return;
    const tdaten2& p = *c.open;
    const tdaten2& v = *c.comparison;
    MapBaseDataByName(v, p, PlanMaps{c.classesVP, c.teachersVP, c.roomsVP, c.subjectsVP});
    MapBaseDataByName(p, v, PlanMaps{c.classesPV, c.teachersPV, c.roomsPV, c.subjectsPV});
    // The unit matching takes the class, teacher and subject maps as input, so it must follow both
    // base data calls. PairLessonUnits comes last because it works with the unit maps of both
    // directions.
    MapLessonUnits(v, p, c.classesVP, c.teachersVP, c.subjectsVP, c.unitsVP);
    MapLessonUnits(p, v, c.classesPV, c.teachersPV, c.subjectsPV, c.unitsPV);
    PairLessonUnits(p, v, c.classesPV, c.subjectsPV, c.unitsPV, c.unitsVP);
}

// A value outside the enumeration falls through to the empty string. Only some lists use this
// caption as their title; the others set their own in RunComparisonList, so a changed wording may
// be needed in both places.
std::string ComparisonListCaption(ComparisonList list)
{
    switch (list) {
    case ComparisonList::NewBaseData: return "Grunddaten im aktuellen Plan, die im Vergleichsplan fehlen";
    case ComparisonList::MissingBaseData: return "Grunddaten im Vergleichsplan, die im aktuellen Plan fehlen";
    case ComparisonList::NewUnits: return "Unterrichtseinheiten im aktuellen Plan, die im Vergleichsplan fehlen";
    case ComparisonList::MissingUnits: return "Unterrichtseinheiten im Vergleichsplan, die im aktuellen Plan fehlen";
    case ComparisonList::ChangedTeacher: return "Unterrichtseinheiten mit ge\xE4nderter Lehrkraft";
    case ComparisonList::ChangedHours: return "Unterrichtseinheiten mit ge\xE4nderter Stundenzahl";
    case ComparisonList::ChangedParameters:
        return "Unterrichtseinheiten mit ge\xE4nderten Parametern (Doppelst.,Zeit-,Raumvorg.,Sonst.)";
    case ComparisonList::ChangedTeacherHours: return "Ge\xE4nderte Lehrerstundenzahl";
    case ComparisonList::ChangedObligations: return "Ge\xE4nderte Lehrer-UPZ, Anrechnung, Erm. u.a.";
    case ComparisonList::ChangedAssignments: return "Ge\xE4nderte Lehrerdeputate";
    case ComparisonList::ChangedPlanRatings: return "Ver\xE4nderung der Lehrerplanbewertung";
    case ComparisonList::ChangedClassLeaders: return "Ge\xE4nderte Klassenleitung";
    }
    return {};
}

// `d` is the new rating minus the old one, and a rise is marked with minus signs, so a higher
// number counts as worse. The steps mirror each other: 5 to 10 gives "(-)", 11 to 20 "-", 21 to 30
// "--", above that "---", and -5 to -10 gives "(+)". From -4 to 4 the mark stays blank. All marks
// are three characters wide to keep the columns aligned.
std::string FormatRatingChangeMark(int d)
{
    if (d > 30)
        return "---";
    if (d > 20)
        return "-- ";
    if (d > 10)
        return "-  ";
    if (d >= 5)
        return "(-)";
    if (d < -30)
        return "+++";
    if (d < -20)
        return "++ ";
    if (d < -10)
        return "+  ";
    if (d < -4)
        return "(+)";
    return "   ";
}

// Discards the earlier content of `r` first, so a call without both plans leaves an empty result
// and not the previous list.
void RunComparisonList(const PlanComparison& c, ComparisonList list, TestResult& r)
{
    r.clear();
    if (!c.open || !c.comparison)
        return;
    const tdaten2& p = *c.open;
    const tdaten2& v = *c.comparison;
    const std::string& cur = c.currentFile;
    const std::string& cmp = c.comparisonFile;
    const auto partner = [&](std::size_t n) { return PartnerUnit(at(c.unitsPV, n)); };
    switch (list) {
    case ComparisonList::NewBaseData:
        r.title = "Neue Grunddaten gegen\xFC" "ber " + cmp;
        baseData(p, v, c, true, r);
        break;
    case ComparisonList::MissingBaseData:
        r.title = "Im aktuellen Plan fehlende Grunddaten aus " + cmp;
        baseData(v, p, c, false, r);
        break;
    case ComparisonList::NewUnits:
        r.title = "Neue Unterrichtseinheiten im aktuellen Plan verglichen mit " + cmp;
        unitsWithoutPartner(p, c.unitsPV, cur, cmp, r);
        break;
    case ComparisonList::MissingUnits:
        r.title = "Fehlende Unterrichtseinheiten im aktuellen Plan verglichen mit " + cmp;
        unitsWithoutPartner(v, c.unitsVP, cmp, cur, r);
        break;
    case ComparisonList::ChangedTeacher: {
        r.title = ComparisonListCaption(list);
        bool first = true;
        forUnitsInClassOrder(p, [&](std::size_t n) {
            // The flag alone is not enough: the partner record is dereferenced below, so it must
            // exist as well.
            if ((at(c.unitsPV, n) & kPairedByClassAndSubject) == 0 || !v.unit(partner(n)))
                return;
            if (first)
                r.text("Unterrichtseinheiten in " + cur + ", deren Lehrkraft gegen\xFC" "ber " + cmp + " ge\xE4ndert wurde:");
            first = false;
            const TEinheit& u = *p.unit(n);
            r.finding(pad(classAbbrev(p, u.Klasse), 5) + pad(subjectAbbrev(p, u.Fach), 5) + "   Neu: "
                      + pad(teacherAbbrev(p, u.Lehrer), 5) + "    Alt: " + teacherAbbrev(v, v.unit(partner(n))->Lehrer));
        });
        break;
    }
    case ComparisonList::ChangedHours: {
        r.title = ComparisonListCaption(list);
        bool first = true;
        forUnitsInClassOrder(p, [&](std::size_t n) {
            // Uses the flag set during matching and does not compare the hours again, so edits
            // made to a plan after MatchComparisonPlan are not noticed here.
            if ((at(c.unitsPV, n) & kHoursDiffer) == 0 || !v.unit(partner(n)))
                return;
            if (first)
                r.text("Unterrichtseinheiten in " + cur + ", deren Stundenzahl gegen\xFC" "ber " + cmp + " ge\xE4ndert wurde:");
            first = false;
            const TEinheit& u = *p.unit(n);
            r.finding(pad(classAbbrev(p, u.Klasse), 5) + pad(subjectAbbrev(p, u.Fach), 5) + pad(teacherAbbrev(p, u.Lehrer), 5)
                      + "   Neu: " + numText(u.Wochenstunden) + "     (Alt: " + numText(v.unit(partner(n))->Wochenstunden) + " )");
        });
        break;
    }
    case ComparisonList::ChangedParameters: {
        r.title = "Unterrichtseinheiten mit ge\xE4nderten Parametern (Doppelst.,Zeit,Raum,Sonst.)";
        bool first = true;
        forUnitsInClassOrder(p, [&](std::size_t n) {
            const std::int32_t e = at(c.unitsPV, n);
            const TEinheit* old = v.unit(PartnerUnit(e));
            if (!old)
                return;
            const TEinheit& u = *p.unit(n);
            const std::string names = pad(classAbbrev(p, u.Klasse), 5) + pad(subjectAbbrev(p, u.Fach), 5)
                                    + pad(teacherAbbrev(p, u.Lehrer), 5);
            // The established columns first; below them, the change in the unit sheet's words.
            const auto line = [&](const char* label, const std::string& now, const std::string& before,
                                  UnitSettings (*settings)(const tdaten2&, const TEinheit&)) {
                if (first)
                    r.text("Unterrichtseinheiten in " + cur + ", deren Parameter gegen\xFC" "ber " + cmp + " ge\xE4ndert wurde:");
                first = false;
                r.finding(names + pad(label, 12) + pad("(Neu: " + now, 43) + pad("(Alt: " + before, 40));
                const std::string changes = settingChanges(settings(p, u), settings(v, *old));
                r.text("     " + (changes.empty() ? std::string("Ge\xE4ndert") : changes)
                       + ". Ist das nicht gewollt, die Einheit in der Unterrichtsverteilung zur\xFC" "ck\xE4ndern.");
            };
            if (e & kDoublesDiffer)
                line("Doppelst.", doublesShort(u), doublesShort(*old), doubles);
            // Each side is formatted with its own plan, because the numbers stored in a unit refer
            // to the tables of the plan it belongs to.
            if (e & kTimeSettingDiffers)
                line("Zeitvorgabe", FormatTimeSettingShort(p, u.Zeitvorgabe, u.ZeitvorgabeWert) + ")",
                     FormatTimeSettingShort(v, old->Zeitvorgabe, old->ZeitvorgabeWert) + ")", timeSetting);
            if (e & kRoomSettingDiffers)
                line("Raumvorgabe", roomsShort(p, u, ";"), roomsShort(v, *old, ","), rooms);
            if (e & kOtherDiffers)
                line("Sonstiges", othersShort(p, u), othersShort(v, *old), others);
        });
        break;
    }
    case ComparisonList::ChangedTeacherHours: {
        r.title = ComparisonListCaption(list);
        bool first = true;
        for (std::size_t t = 1; t <= p.LehrerZahl; ++t) {
            const TLehrer* old = v.teacher(static_cast<std::size_t>(at(c.teachersPV, t)));
            // A teacher without a counterpart maps to 0 and is skipped when no record comes back
            // for it; such teachers belong to the base data lists.
            if (!old || old->Wochenstunden == p.teacher(t)->Wochenstunden)
                continue;
            if (first)
                r.text("Lehrkr\xE4" "fte in " + cur + ", deren Stundenzahl gegen\xFC" "ber " + cmp + " ge\xE4ndert wurde:");
            first = false;
            r.finding(pad(teacherAbbrev(p, t), 6) + "   Neu: " + pad(numText(p.teacher(t)->Wochenstunden), 5) + "    Alt: "
                      + numText(old->Wochenstunden));
        }
        break;
    }
    case ComparisonList::ChangedObligations: {
        r.title = "Ge\xE4nderte Lehrer-UPZ -Anrechnungen";
        bool first = true;
        // These fields, the condition in the loop and the raw line must cover the same values. A
        // field added only to the condition would produce a finding whose explanation names no
        // change.
        const auto values = [](const TLehrer& l) {
            return UnitSettings{{"UPZ", numText(l.UPZ)},
                                {"Anrechnungen", numText(l.Anrechnungen)},
                                {"Erm\xE4\xDF" "igungen", numText(l.Ermaessigungen)},
                                {"Mehrung", numText(l.Mehrung)},
                                {"Minderung", numText(l.Minderung)}};
        };
        for (std::size_t t = 1; t <= p.LehrerZahl; ++t) {
            const TLehrer* old = v.teacher(static_cast<std::size_t>(at(c.teachersPV, t)));
            const TLehrer& now = *p.teacher(t);
            if (!old || (old->UPZ == now.UPZ && old->Anrechnungen == now.Anrechnungen
                         && old->Ermaessigungen == now.Ermaessigungen && old->Mehrung == now.Mehrung
                         && old->Minderung == now.Minderung))
                continue;
            if (first)
                r.text("Lehrkr\xE4" "fte in " + cur + ", deren UPZ.Anrechungen usw.gegen\xFC" "ber " + cmp + " ge\xE4ndert wurde:");
            first = false;
            const auto raw = [](const TLehrer& l) {
                return "UPZ=" + numText(l.UPZ) + " Anr=" + numText(l.Anrechnungen) + " Erm=" + numText(l.Ermaessigungen)
                     + " Mehr=" + numText(l.Mehrung) + " Mind=" + numText(l.Minderung);
            };
            r.finding(teacherAbbrev(p, t) + " : Neu: " + raw(now) + "   ALT: " + raw(*old));
            // The empty line that follows a teacher is spacing, not a second entry.
            r.text("     " + settingChanges(values(now), values(*old))
                   + ". Ist das nicht gewollt, die Sollwochenstunden der Lehrkraft in den Lehrerdaten zur\xFC" "ck\xE4ndern.");
            r.text("");
        }
        break;
    }
    case ComparisonList::ChangedAssignments: {
        r.title = ComparisonListCaption(list);
        bool first = true;
        for (std::size_t t = 1; t <= p.LehrerZahl; ++t) {
            const std::size_t m = static_cast<std::size_t>(at(c.teachersPV, t));
            // What the teacher has now and not before comes from the open plan; what was lost
            // comes from the same function with plans and maps swapped. The teacher map runs the
            // opposite way to the other three, because it translates the other plan's teachers
            // back. An unmatched teacher has m = 0 and so no losses.
            const std::string gained = assignments(p, v, t, c.unitsPV, c.classesPV, c.subjectsPV, c.teachersVP, "<");
            const std::string lost = assignments(v, p, m, c.unitsVP, c.classesVP, c.subjectsVP, c.teachersPV, ">");
            std::string hours;
            std::set<std::uint16_t> couplings;
            for (std::size_t n = 1; n <= p.EinheitenZahl; ++n) {
                const TEinheit& u = *p.unit(n);
                const std::int32_t e = at(c.unitsPV, n);
                const TEinheit* old = v.unit(PartnerUnit(e));
                if (u.Lehrer != t || (e & kHoursDiffer) == 0 || !old)
                    continue;
                // Coupled units share their hours, so a coupling is reported once per teacher, by
                // the first of the teacher's units whose hours differ. Two units of coupling 12
                // going from 3 to 4 give one "(Alt:3->Neu:4)". Units with coupling 0 are uncoupled
                // and each reported.
                if (u.Kopplung != 0 && !couplings.insert(u.Kopplung).second)
                    continue;
                hours += pad(classAbbrev(p, u.Klasse), 5) + pad(subjectAbbrev(p, u.Fach), 5) + "(Alt:" + numText(old->Wochenstunden)
                       + "->" + "Neu:" + numText(u.Wochenstunden) + ") | ";
            }
            if (gained.empty() && lost.empty() && hours.empty())
                continue;
            if (first)
                r.text("Lehrkr\xE4" "fte in " + cur + ", deren Deputat gegen\xFC" "ber " + cmp + " ge\xE4ndert wurde:");
            first = false;
            r.finding(pad(teacherAbbrev(p, t), 6) + "NEU: " + gained);
            r.text("        ALT: " + lost);
            if (!hours.empty())
                r.text("        Neue Stdzahl:" + hours);
            r.text(" ");
        }
        break;
    }
    case ComparisonList::ChangedPlanRatings: {
        r.title = "Ver\xE4nderung der Lehrerplanbewertungen";
        // Written before the loop, so this heading appears even when no rating has changed.
        r.text("Ver\xE4nderung der Planbewertung der Lehrkr\xE4" "fte in " + cur + ", im Vergleich zur Datei " + cmp);
        for (std::size_t t = 1; t <= p.LehrerZahl; ++t) {
            const std::size_t m = static_cast<std::size_t>(at(c.teachersPV, t));
            const bool matched = v.teacher(m) != nullptr;
            // Both plans are rated with the current program settings, so a difference stems from
            // the plans and not from the weighting.
            const int now = static_cast<std::uint16_t>(EvaluateTeacherPlan(p, t, programState().Settings));
            // An unmatched teacher counts as 0 before, and is therefore listed only if the present
            // rating is not 0.
            const int before = matched ? static_cast<std::uint16_t>(EvaluateTeacherPlan(v, m, programState().Settings)) : 0;
            if (now == before)
                continue;
            const int d = now - before;
            // For an unmatched teacher the old value is replaced by 14 blanks, the width of "
            // Alt: " plus the padded number, so "Neu:" stays in its column. A matched change from
            // 40 to 52 gives d = 12 and the mark "-".
            r.finding(pad(teacherAbbrev(p, t), 6) + " " + (matched ? FormatRatingChangeMark(d) : std::string("   "))
                      + (matched ? "    Alt: " + pad(numText(before), 5) : std::string(14, ' ')) + "   Neu: " + pad(numText(now), 5)
                      + "  \xC4nderung: " + (matched ? pad(numText(d), 4) : std::string("----")));
        }
        break;
    }
    case ComparisonList::ChangedClassLeaders: {
        r.title = "Ge\xE4nderte Klassenleitungen";
        for (std::size_t k = 1; k <= p.KlassenZahl; ++k) {
            const tkla2& now = *p.schoolClass(k);
            const tkla2* old = v.schoolClass(static_cast<std::size_t>(at(c.classesPV, k)));
            // A class without a counterpart is reported as such and goes no further, since there
            // are no former leaders to compare.
            if (!old) {
                r.finding(now.Kuerzel.str() + " ist im Vergleichsplan nicht vorhanden.");
                continue;
            }
            // Supplies the wording for the explanatory line, where a missing leader reads "keine";
            // the similar lambda below fills the compact line with "---" instead.
            const auto leaders = [](const tdaten2& plan, const tkla2& k) {
                const auto leader = [&](std::size_t t) { return plan.teacher(t) ? teacherAbbrev(plan, t) : std::string("keine"); };
                return UnitSettings{{"1. Klassenleitung", leader(k.Klassenleiter)}, {"2. Klassenleitung", leader(k.Klassenleiter2)}};
            };
            const auto leader = [](const tdaten2& plan, std::size_t t) {
                return plan.teacher(t) ? teacherAbbrev(plan, t) : std::string("---");
            };
            // Compares abbreviations and not teacher numbers, because a teacher can have a
            // different number in each plan. A mere renumbering therefore does not show up as a
            // change.
            const std::string n1 = leader(p, now.Klassenleiter), o1 = leader(v, old->Klassenleiter);
            const std::string n2 = leader(p, now.Klassenleiter2), o2 = leader(v, old->Klassenleiter2);
            std::string line;
            if (n1 != o1)
                line = now.Kuerzel.str() + "   1.Klassleitung   neu: " + n1 + "  alt: " + o1;
            // The class name goes in front only if the first leader has not already put it there,
            // so a change of both leaders makes one line and one finding.
            if (n2 != o2)
                line += line.empty() ? now.Kuerzel.str() + "   2.Klassleitung   neu: " + n2 + "  alt: " + o2
                                     : "   2.Klassleitung  neu: " + n2 + "  alt: " + o2;
            if (line.empty())
                continue;
            r.finding(line);
            r.text("     " + settingChanges(leaders(p, now), leaders(v, *old))
                   + ". Ist das nicht gewollt, die Klassenleitung in den Klassendaten zur\xFC" "ck\xE4ndern.");
        }
        break;
    }
    }
}

} // namespace korva
