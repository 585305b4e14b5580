/*
 * Splits a class into itself and several partial classes. SplitClass runs all steps on a trial
 * copy: it creates the classes, copies the chosen units into each part, divides the pupils,
 * reorders and recounts, and only then moves the result into the real plan. Part p is class klasse
 * + p throughout, and the same index selects the copy and couple marks of a table entry; index 0
 * stands for the original class. The helpers can fail halfway with changes already made, so they
 * rely on a caller that discards the copy.
 */
#include "basedata/class_split_logic.h"

#include "basedata/couplings.h"
#include "basedata/renumbering.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/hour_counts.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"
#include "plandata/unit_counts.h"
#include "platform/dialog_service.h"

#include <memory>

namespace korva {

namespace {

void showMessage(const std::string& text)
{
    platform::Message message;
    message.text = text;
    platform::dialogs().message(message);
}

// The unit of the entry; the number recorded in the table when it still is that unit, else the
// first of the teacher, class and subject.
std::size_t entryUnit(const tdaten2& plan, std::size_t klasse, const ClassSplitEntry& entry)
{
    if (const TEinheit* e = plan.unit(entry.unit);
        e && e->Klasse == klasse && e->Lehrer == entry.teacher && e->Fach == entry.subject)
        return entry.unit;
    return FindNextLessonUnit(plan, entry.teacher, klasse, entry.subject, 1);
}

std::size_t copyUnitToPartialClass(tdaten2& plan, std::size_t unit, std::size_t partialClass)
{
    // Taken by value, since appending a unit may move the stored units.
    const TEinheit source = *plan.unit(unit);
    std::uint16_t n = 0;
    try {
        n = AppendLessonUnit(plan);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (n == 0)
        return 0;
    TEinheit& copy = *plan.unit(n);
    copy = source;
    copy.Klasse = static_cast<std::uint16_t>(partialClass);
    // A unit that follows itself forms a ring of its own. Without this the copy would point into
    // the source's ring although no member of that ring points to it.
    copy.Ringnachfolger = n;
    copy.Kopplung = 0;
    copy.Verplant = 0;
    copy.Betreut = {};
    // Bit 0x200 marks a supervised unit. The copy starts with an empty Betreut, so it must not
    // inherit the mark; bit 0x100 is cleared along with it.
    copy.Flags &= static_cast<std::uint16_t>(~0x300u);
    return n;
}

} // namespace

std::vector<ClassSplitEntry> CollectClassUnits(const tdaten2& plan, std::size_t klasse)
{
    std::vector<ClassSplitEntry> table;
    if (!plan.schoolClass(klasse))
        return table;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const TEinheit* e = plan.unit(u);
        if (!e || e->Klasse != klasse)
            continue;
        ClassSplitEntry entry;
        entry.unit = u;
        entry.teacher = e->Lehrer;
        entry.subject = e->Fach;
        // Each unit starts out as copied and coupled for every part; the caller clears the marks
        // it does not want before the table is used.
        entry.copy.fill(true);
        entry.couple.fill(true);
        table.push_back(entry);
    }
    return table;
}

std::string MakePartialClassName(const tdaten2& plan, std::size_t klasse)
{
    const tkla2* c = plan.schoolClass(klasse);
    if (!c)
        return {};
    const std::string stem = c->Kuerzel.str().substr(0, 3);
    // Numbers are used up before the separator changes: "5a" gives 5a_2 to 5a_99, then 5a-2 and so
    // on. An empty result means that all combinations are taken or the class does not exist.
    for (const char* separator : {"_", "-", "", "#", "~", "+"})
        for (int number = 2; number <= 99; ++number) {
            const std::string candidate = stem + separator + std::to_string(number);
            if (FindEntityByNamePrefix(plan, EntityKind::Classes, candidate) == 0)
                return candidate;
        }
    return {};
}

bool CreatePartialClasses(tdaten2& plan, std::size_t klasse, int parts)
{
    if (parts < kMinClassParts || parts > kMaxClassParts || !plan.schoolClass(klasse))
        return false;
    tkla2& source = *plan.schoolClass(klasse);
    const auto n = static_cast<std::uint16_t>(parts);
    // The original class keeps the remainder. With 28 pupils, 13 of them girls, and 3 parts, each
    // new class gets 9 pupils with 4 girls, and the original is left with 10 pupils and 5 girls.
    const auto share = static_cast<std::uint16_t>(source.Schuelerzahl / n);
    const auto femaleShare = static_cast<std::uint16_t>(source.SchuelerzahlWeiblich / n);
    source.Schuelerzahl = static_cast<std::uint16_t>(source.Schuelerzahl - share * (n - 1));
    source.SchuelerzahlWeiblich = static_cast<std::uint16_t>(source.SchuelerzahlWeiblich - femaleShare * (n - 1));
    source.SchuelerzahlMaennlich = static_cast<std::uint16_t>(source.Schuelerzahl - source.SchuelerzahlWeiblich);
    for (int g = 1; g < parts; ++g) {
        // Looked up anew for each part, so that the name given to the previous part already counts
        // as taken.
        const std::string name = MakePartialClassName(plan, klasse);
        const std::size_t at = klasse + static_cast<std::size_t>(g);
        if (name.empty() || !InsertClass(plan, at)) {
            showMessage("Die Klassen konnten nicht angelegt werden!");
            return false;
        }
        // Both classes are fetched after the insertion, because references from before it may no
        // longer be valid.
        const tkla2& from = *plan.schoolClass(klasse);
        tkla2& part = *plan.schoolClass(at);
        part.Kuerzel = name;
        part.Planname = name;
        part.Langname = name;
        part.Klassenleiter = from.Klassenleiter;
        part.Klassenleiter2 = from.Klassenleiter2;
        part.Klassenraum = from.Klassenraum;
        part.Jahrgangsstufe = from.Jahrgangsstufe;
        part.Klassenflags = from.Klassenflags;
        part.Schultyp = from.Schultyp;
        part.Zieldeputat = from.Zieldeputat;
        part.Zeitwuensche = from.Zeitwuensche;
        part.ASVName = from.ASVName;
        part.Schuelerzahl = share;
        part.SchuelerzahlWeiblich = femaleShare;
        part.SchuelerzahlMaennlich = static_cast<std::uint16_t>(share - femaleShare);
        tkla2& parent = *plan.schoolClass(klasse);
        // The link is kept on both sides: the parent lists the part in its first free place and
        // the part names its parent.
        for (std::size_t link = 1; link <= kMaxClassParts; ++link)
            if (parent.Teilklassen[link] == 0) {
                parent.Teilklassen[link] = static_cast<std::uint16_t>(at);
                part.Stammklasse = static_cast<std::uint16_t>(klasse);
                break;
            }
        // Locked afternoons and special hours hold for the whole class; lessons do not.
        for (std::size_t s = std::size_t(plan.MorgenSlotZahl) + 1; s <= plan.SlotZahl; ++s)
            if (s < parent.Plan.size() && s < part.Plan.size() && parent.Plan[s] < 0)
                part.Plan[s] = parent.Plan[s];
    }
    return true;
}

bool CreatePartialClassUnits(tdaten2& plan, std::size_t klasse, int part, const std::vector<ClassSplitEntry>& table)
{
    // Part 0 is the original class, which already has its units.
    if (part < 1 || part >= kMaxClassParts)
        return false;
    const std::size_t partialClass = klasse + static_cast<std::size_t>(part);
    bool ok = true;
    for (const ClassSplitEntry& entry : table) {
        if (!entry.copy[static_cast<std::size_t>(part)])
            continue;
        const std::size_t source = entryUnit(plan, klasse, entry);
        const std::size_t copy = source ? copyUnitToPartialClass(plan, source, partialClass) : 0;
        if (copy == 0) {
            showMessage("Fehler beim Erzeugen der Unterrichtseinheiten");
            ok = false;
            // The remaining entries are still tried, so one call can report several failures; the
            // false result then makes SplitClass drop the trial copy.
            continue;
        }
        if (entry.couple[static_cast<std::size_t>(part)]) {
            TAuswahlMenge units;
            IncludeSetMember(copy, units);
            // The set takes in the source's whole ring, not just the source. When part 2 is
            // handled, the copy made for part 1 is already in that ring if it was coupled, so the
            // parts end up in one coupling.
            ForEachRingUnit(plan, source, [&](std::size_t u) { IncludeSetMember(u, units); });
            // A coupling the checks refuse leaves the copy on its own; they have said why.
            CoupleUnits(plan, units, true, true, copy);
        }
    }
    return ok;
}

void DistributePupilCounts(tdaten2& plan, std::size_t klasse, int parts, const std::vector<ClassSplitEntry>& table)
{
    const std::size_t last = klasse + static_cast<std::size_t>(parts) - 1;
    for (const ClassSplitEntry& entry : table) {
        const std::size_t source = entryUnit(plan, klasse, entry);
        if (source == 0)
            continue;
        std::vector<std::size_t> copies;
        // Finds the copies that really exist by teacher, subject and the class numbers right
        // behind the original, so parts without a copy do not take a share.
        for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
            if (const TEinheit* e = plan.unit(u); e && u != source && e->Lehrer == entry.teacher &&
                                                   e->Fach == entry.subject && e->Klasse > klasse && e->Klasse <= last)
                copies.push_back(u);
        TEinheit& s = *plan.unit(source);
        const std::size_t k = copies.size() + 1;
        // With 28 pupils and two copies, each copy gets 9 and the source keeps 10; with one copy
        // both have 14. Without copies the divisor is 1 and the count does not change.
        const auto share = static_cast<std::uint8_t>(s.Schuelerzahl / k);
        for (std::size_t u : copies)
            plan.unit(u)->Schuelerzahl = share;
        s.Schuelerzahl = static_cast<std::uint8_t>(s.Schuelerzahl - share * (k - 1));
    }
}

bool SplitClass(tdaten2& plan, std::size_t klasse, int parts, const std::vector<ClassSplitEntry>& table)
{
    if (!plan.schoolClass(klasse) || parts < kMinClassParts || parts > kMaxClassParts)
        return false;
    // Everything up to the final move happens on this copy, so a return with false leaves the
    // caller's plan as it was.
    std::unique_ptr<tdaten2> trial = MakeTrialCopy(plan);
    if (!trial)
        return false;
    if (!CreatePartialClasses(*trial, klasse, parts))
        return false;
    for (int p = 1; p < parts; ++p)
        if (!CreatePartialClassUnits(*trial, klasse, p, table))
            return false;
    // Needs all copies in place, since it counts them, and comes before the reordering while the
    // unit numbers in the table still apply.
    DistributePupilCounts(*trial, klasse, parts, table);
    // Reordering moves unit numbers, so it waits until every part has its copies.
    ReorderUnitsByCoupling(*trial);
    RecountAllHours(*trial);
    UpdateAllPupilSums(*trial);
    // The last step, reached only when all parts have their classes and units and the counts are
    // renewed.
    MovePlanData(*trial, plan);
    return true;
}

std::string ClassSplitRenameNote()
{
    return "Sie sollten die Originalklasse umbenennen,\rdamit die Klassenbezeichner in Kopplungen eindeutiger werden!";
}

} // namespace korva
