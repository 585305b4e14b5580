/*
 * Turns plan entries into display text and picks the background of plan cells. An entry is a
 * signed number whose meaning `kindOf` settles first; the formatting functions then print a fixed
 * word, a special hour or the parts of a lesson unit. Print names prefer the wording stored in the
 * unit and fall back on the teacher, subject or classes. Class names pass through `ringClasses`,
 * which gathers the classes of connected units into a set, and `FormatClassSet`, which condenses
 * that set.
 */
#include "plandata/entity_texts.h"

#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"

#include <algorithm>

namespace korva {

namespace {

enum class EntryKind { Outside, Free, Special, Unit };

// With 5 special hours and 80 units, -5 to -1 are Special, 0 is Free, 1 to 80 are Unit and the
// rest Outside. The callers index `Sonderstunden` and dereference `plan.unit` without a check of
// their own, so Special must imply a valid index and Unit an existing object.
EntryKind kindOf(const tdaten2& plan, int entry)
{
    const int lowest = -static_cast<int>(std::min<std::size_t>(plan.SonderstundenMax, kMaxSonderstunden));
    if (entry < lowest || entry > static_cast<int>(plan.EinheitenZahl))
        return EntryKind::Outside;
    if (entry == 0)
        return EntryKind::Free;
    if (entry < 0)
        return EntryKind::Special;
    return plan.unit(static_cast<std::size_t>(entry)) ? EntryKind::Unit : EntryKind::Outside;
}

// Call only for a Special entry: -3 reads special hour 3.
std::string specialShortName(const tdaten2& plan, int entry)
{
    return plan.Sonderstunden[static_cast<std::size_t>(-entry)].Kuerzel.str();
}

// Only lengthens; a text already wider than the column stays whole.
std::string padRight(std::string text, std::size_t width)
{
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

std::string teacherShort(const tdaten2& plan, std::size_t t)
{
    const TLehrer* teacher = plan.teacher(t);
    return teacher ? teacher->Kuerzel.str() : std::string();
}
std::string classShort(const tdaten2& plan, std::size_t k)
{
    const tkla2* c = plan.schoolClass(k);
    return c ? c->Kuerzel.str() : std::string();
}
std::string subjectShort(const tdaten2& plan, std::size_t f)
{
    const TFach* s = plan.subject(f);
    return s ? s->Kuerzel.str() : std::string();
}

std::string ringClasses(const tdaten2& plan, int entry, bool filterWeeks, std::uint16_t weeks)
{
    switch (kindOf(plan, entry)) {
    case EntryKind::Special: {
        std::string text = "(";
        text += plan.Sonderstunden[static_cast<std::size_t>(-entry)].Name.view().substr(0, 30);
        text += ")";
        return text;
    }
    case EntryKind::Unit: {
        const auto unit = static_cast<std::size_t>(entry);
        const std::uint16_t teacher = plan.unit(unit)->Lehrer;
        TAuswahlMenge classes;
        slots::forEachRingUnit(plan, unit, [&](std::size_t, const TEinheit& v) {
            // A unit with `Perioden` 0 passes any week filter; otherwise one common bit is enough.
            // With `weeks` 1, `Perioden` 3 passes and 2 does not.
            const bool inWeeks = !filterWeeks || v.Perioden == 0 || (v.Perioden & weeks) != 0;
            // Only ring units of the same teacher add their class. Collecting in a set names a
            // class once even if several units have it.
            if (v.Lehrer == teacher && v.Klasse != 0 && inWeeks)
                IncludeSetMember(v.Klasse, classes);
            return true;
        });
        return FormatClassSet(plan, classes);
    }
    // Free and Outside give an empty text here, not the "leer" and "--" of the unit texts.
    default:
        return {};
    }
}

} // namespace

std::string FormatUnitText(const tdaten2& plan, int entry)
{
    switch (kindOf(plan, entry)) {
    case EntryKind::Outside:
        return "--";
    case EntryKind::Free:
        return "leer";
    case EntryKind::Special:
        return specialShortName(plan, entry);
    case EntryKind::Unit:
        break;
    }
    const auto unit = static_cast<std::size_t>(entry);
    // Both blanks are written even if a name is empty, so a unit without class has two blanks
    // between teacher and subject.
    return GetUnitTeacherPrintName(plan, unit) + " " + GetUnitClassPrintName(plan, unit) + " " +
           GetUnitSubjectPrintName(plan, unit);
}

std::string FormatUnitShortText(const tdaten2& plan, int entry)
{
    switch (kindOf(plan, entry)) {
    case EntryKind::Outside:
        return "--";
    case EntryKind::Free:
        return "leer";
    case EntryKind::Special:
        return specialShortName(plan, entry);
    case EntryKind::Unit:
        break;
    }
    const TEinheit& e = *plan.unit(static_cast<std::size_t>(entry));
    std::string text;
    // Parts numbered 0 are left out together with their blank. Without a subject the text ends in
    // the blank after the class.
    if (e.Lehrer != 0)
        text += teacherShort(plan, e.Lehrer) + " ";
    if (e.Klasse != 0)
        text += classShort(plan, e.Klasse) + " ";
    if (e.Fach != 0)
        text += subjectShort(plan, e.Fach);
    return text;
}

std::string FormatUnitShortTextWithSubject(const tdaten2& plan, int entry)
{
    std::string text = FormatUnitShortText(plan, entry);
    if (kindOf(plan, entry) == EntryKind::Unit) {
        const auto unit = static_cast<std::size_t>(entry);
        const std::string label = GetUnitSubjectPrintName(plan, unit);
        // The print name is added only if it says more than the short name: subject "Ma" printed
        // as "Mathe" ends in "Ma (Mathe)".
        if (label != subjectShort(plan, plan.unit(unit)->Fach))
            text += " (" + label + ")";
    }
    return text;
}

std::string FormatTeacherPlanEntry(const tdaten2& plan, std::size_t teacher, int entry)
{
    std::string text = FormatUnitText(plan, entry);
    // A free or special entry does not name a teacher, so the short name goes in front, as in "Mue
    // leer". The prefix is cut to 6 characters including its blank.
    if (entry <= 0 && teacher > 0 && plan.teacher(teacher)) {
        std::string prefix = teacherShort(plan, teacher) + " ";
        prefix.resize(std::min<std::size_t>(prefix.size(), 6));
        text = prefix + text;
    }
    return text;
}

std::string FormatUnitFixedWidth(const tdaten2& plan, int entry)
{
    switch (kindOf(plan, entry)) {
    case EntryKind::Outside:
        return "--";
    case EntryKind::Free:
        // 15 is the width of three columns of 5, as a unit with teacher, class and subject fills
        // them.
        return padRight("leer", 15);
    case EntryKind::Special:
        return padRight(specialShortName(plan, entry), 15);
    case EntryKind::Unit:
        break;
    }
    const TEinheit& e = *plan.unit(static_cast<std::size_t>(entry));
    std::string text;
    if (e.Lehrer != 0)
        text += padRight(teacherShort(plan, e.Lehrer), 5);
    if (e.Klasse != 0) {
        std::string klasse = classShort(plan, e.Klasse) + " ";
        // The blank is added before the cut so that a five-character class name keeps its distance
        // from the subject: "10abc" takes 6 places, "10b" is padded to 5.
        klasse.resize(std::min<std::size_t>(klasse.size(), 6));
        text += padRight(klasse, 5);
    }
    if (e.Fach != 0)
        text += padRight(subjectShort(plan, e.Fach), 5);
    return text;
}

std::string GetUnitTeacherPrintName(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return {};
    if (!e->LehrerBezeichner.empty())
        return e->LehrerBezeichner.str();
    const TLehrer* t = plan.teacher(e->Lehrer);
    return t ? t->Planname.str() : std::string();
}

std::string GetUnitSubjectPrintName(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return {};
    if (!e->FachBezeichner.empty())
        return e->FachBezeichner.str();
    const TFach* f = plan.subject(e->Fach);
    return f ? f->Planname.str() : std::string();
}

std::string GetUnitClassPrintName(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return {};
    if (!e->KlassenBezeichner.empty())
        return e->KlassenBezeichner.str();
    // The fallback can name several classes, since it covers the teacher's units in the whole
    // ring.
    return FormatUnitClasses(plan, static_cast<int>(unit));
}

std::string GetUnitClassPrintNameForPeriods(const tdaten2& plan, std::size_t unit, std::uint16_t weeks)
{
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return {};
    // A wording stored in the unit takes precedence over the weeks, which then have no effect.
    if (!e->KlassenBezeichner.empty())
        return e->KlassenBezeichner.str();
    return FormatUnitClassesForPeriods(plan, static_cast<int>(unit), weeks);
}

std::string FormatUnitClasses(const tdaten2& plan, int entry) { return ringClasses(plan, entry, false, 0); }

std::string FormatUnitClassesForPeriods(const tdaten2& plan, int entry, std::uint16_t weeks)
{
    return ringClasses(plan, entry, true, weeks);
}

std::string FormatClassSet(const tdaten2& plan, const TAuswahlMenge& classes)
{
    std::string result;
    std::string group;
    int level = -1;
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
        const tkla2* c = plan.schoolClass(k);
        if (!c || !IsSetMember(k, classes))
            continue;
        const std::string name = c->Kuerzel.str();
        // Within a year level only what differs from the group text so far is added: "10a" and
        // "10b" share two characters and give "10ab", and "10c" makes it "10abc". A change of
        // level starts a new group without a separator, so a following "11a" yields "10abc11a".
        if (c->Jahrgangsstufe == level) {
            std::size_t common = 0;
            while (common < group.size() && common < name.size() && group[common] == name[common])
                ++common;
            group += name.substr(common);
        } else {
            result += group;
            group = name;
            level = c->Jahrgangsstufe;
        }
    }
    return result + group;
}

std::string GetTeacherFullName(const tdaten2& plan, std::size_t teacher)
{
    const TLehrer* t = plan.teacher(teacher);
    if (!t)
        return {};
    // Without a surname the short name stands alone, even if a first name is stored.
    if (t->Name.empty())
        return t->Kuerzel.str();
    std::string text = t->Name.str();
    if (!t->Vorname.empty())
        text += ", " + t->Vorname;
    return text;
}

PlanCellBackground GetPlanCellBackground(const tdaten2& plan, std::size_t day, std::size_t period)
{
    if (day == 0 || period == 0 || day > kMaxTage || period > kMaxStunden)
        return PlanCellBackground::Rand;
    const std::uint8_t art = plan.Stundenart[day][period];
    // Bit 4 is tested before bit 2, so a period with both set (6) gets `BackM`. Neither bit leads
    // to `BackV`.
    if (art & 4)
        return PlanCellBackground::BackM;
    if (art & 2)
        return PlanCellBackground::BackN;
    return PlanCellBackground::BackV;
}

std::uint32_t GetPlanCellBackColor(const tdaten2& plan, std::size_t day, std::size_t period, const PlanCellColors& colors)
{
    switch (GetPlanCellBackground(plan, day, period)) {
    case PlanCellBackground::Rand:
        return colors.pcRand;
    case PlanCellBackground::BackM:
        return colors.pcBackM;
    case PlanCellBackground::BackN:
        return colors.pcBackN;
    case PlanCellBackground::BackV:
        return colors.pcBackV;
    }
    // The switch returns for each named background; this line gives the function a result for a
    // value outside them.
    return colors.pcBackV;
}

} // namespace korva
