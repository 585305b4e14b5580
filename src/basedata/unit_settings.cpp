/*
 * Changes the settings of a single lesson unit and keeps the dependent values consistent. The
 * setters check the value, adjust hours, blocks, double periods and the daily maximum to each
 * other, and then pass the result to the units coupled with it. Setting the hours is the widest
 * change: it computes new double-period defaults, copies them through the ring and recounts the
 * planned hours of the classes and teachers involved. The pseudo flag also touches the timetable,
 * because clearing it can remove lessons from slots. Setters that return a bool use false for a
 * refused value and true also when there was nothing to change.
 */
#include "basedata/unit_settings.h"

#include "basedata/alert_beep.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/hour_counts.h"
#include "plandata/message_boxes.h"
#include "plandata/plain_message.h"
#include "plandata/plan_entries.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include "plandata/predicates.h"

#include <algorithm>
#include <string>

namespace korva {

namespace {

// Saturates instead of wrapping: 300 becomes 255 and not 44, and -1 becomes 0.
std::uint8_t byteOf(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

// Within the plan and still existing.
TEinheit* unitOf(tdaten2& plan, std::size_t unit) { return plan.unit(unit); }

// The values copied are those of the anchor's record, not of the unit that was just set. An anchor
// of 0 or below means that no coupling is updated.
void copyAfterChange(tdaten2& plan, int anchor)
{
    if (anchor > 0)
        CopyHoursAndBlocksToCoupling(plan, static_cast<std::size_t>(anchor));
}

// The block rule shared by both double-period setters: a unit whose hours are exactly its
// double periods is planned in doubles, unless separated multiple periods are allowed.
void applyDoubleBlockRule(TEinheit& e)
{
    // Four hours with a minimum and maximum of 2 double periods are filled completely, as 2 * 2 =
    // 4, so a block size of 1 becomes 2.
    const int mn = e.MinDoppelstunden;
    if (mn > 0 && mn == e.MaxDoppelstunden && e.Blockgroesse < 2 && 2 * mn == e.Wochenstunden &&
        !(e.Setzflags & kDoubleSeparatedAllowed))
        e.Blockgroesse = 2;
    // A double period takes two hours of one day, so the daily maximum must allow for them.
    if (e.MaxDoppelstunden > 0)
        e.MaxProTag = std::max<std::uint8_t>(e.MaxProTag, 2);
    // Without a fixed number of double periods the hours cannot be cut into equal blocks. This
    // also resets a larger block size set earlier.
    if (e.MinDoppelstunden < 1 || e.MinDoppelstunden < e.MaxDoppelstunden)
        e.Blockgroesse = 1;
}

// The units of a ring can belong to different classes and teachers, so each unit's own pair is
// recounted.
void recountRing(tdaten2& plan, std::size_t unit)
{
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        const TEinheit& e = *plan.unit(u);
        RecountClassPlannedHours(plan, e.Klasse);
        RecountTeacherPlannedHours(plan, e.Lehrer);
    });
}

enum class PrintName { Class, Teacher, Subject };

ShortStr<7>& printNameField(TEinheit& e, PrintName which)
{
    switch (which) {
    case PrintName::Class:
        return e.KlassenBezeichner;
    case PrintName::Teacher:
        return e.LehrerBezeichner;
    default:
        return e.FachBezeichner;
    }
}

std::string effectivePrintName(const tdaten2& plan, std::size_t unit, PrintName which)
{
    switch (which) {
    case PrintName::Class:
        return GetUnitClassPrintName(plan, unit);
    case PrintName::Teacher:
        return GetUnitTeacherPrintName(plan, unit);
    default:
        return GetUnitSubjectPrintName(plan, unit);
    }
}

void setPrintName(tdaten2& plan, std::size_t unit, std::string_view text, PrintName which)
{
    TEinheit* e = unitOf(plan, unit);
    // Compares with the name that is in effect now, which need not be stored in the unit's own
    // field. Entering that name again therefore stores nothing.
    if (!e || effectivePrintName(plan, unit, which) == text)
        return;
    const ShortStr<7> name(text);
    printNameField(*e, which) = name;
    if (!IsPrintNameUniform(plan, unit))
        return;
    const std::uint16_t teacher = e->Lehrer;
    // The teacher decides which ring units follow, for the class and subject names as well as for
    // the teacher name.
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        TEinheit& r = *plan.unit(u);
        if (r.Lehrer == teacher)
            printNameField(r, which) = name;
    });
}

} // namespace

int CurrentDoublePeriodModel() { return std::clamp<int>(programState().Settings.Doppelstundenmodell, 0, 2); }

// Works in two stages. First the present values are fitted to the weekly hours, and a unit with
// protected values or planned only in blocks stops there. For the others, the block size, the
// double periods and the daily maximum are then replaced by defaults that depend on the subject,
// the number of days and the model.
void SetDefaultDoublePeriodParameters(tdaten2& plan, std::size_t unit, int model)
{
    TEinheit* e = unitOf(plan, unit);
    if (!e)
        return;
    const int h = e->Wochenstunden;
    const int days = std::max<int>(plan.TageZahl, 1);
    const int periods = plan.StundenProTag;
    const int m = model;
    int b = e->Blockgroesse;
    int mx = e->MaxDoppelstunden;
    int mn = e->MinDoppelstunden;
    int t = e->MaxProTag;
    std::uint8_t flags = e->Setzflags;

    // A block size that does not divide the hours becomes one block of all hours: 5 hours in
    // blocks of 2 turn into a block of 5. Testing for 0 first keeps the remainder from dividing by
    // zero.
    if ((flags & kDoubleOnlyBlocks) && (b == 0 || h % b != 0))
        b = h;
    if (b > h)
        b = h;
    // The order matters: the daily maximum is raised to hold a block, and only then cut to the
    // weekly hours and to the periods of a day, so these limits win.
    if (t < b)
        t = b;
    if (t > h)
        t = h;
    if (t > periods)
        t = periods;
    // Ends at half the hours, rounded down: a maximum of 3 with 5 hours becomes 2. The minimum is
    // cut afterwards, because it depends on this result.
    while (2 * mx > h)
        --mx;
    if (mn > mx)
        mn = mx;
    // One hour cannot form a double period. Clearing the block flag here also lets such a unit
    // reach the defaults below, unless it is protected.
    if (h == 1)
        flags &= static_cast<std::uint8_t>(~(kDoubleOnlyBlocks | kDoubleNotAcrossBreaks));

    // The calculation runs in plain integers and reaches the record only here, so values are
    // limited to a byte just once. Both exits have to call it.
    auto store = [&] {
        e->Blockgroesse = byteOf(b);
        e->MaxDoppelstunden = byteOf(mx);
        e->MinDoppelstunden = byteOf(mn);
        e->MaxProTag = byteOf(t);
        e->Setzflags = flags;
    };
    if (flags & (kDoubleProtected | kDoubleOnlyBlocks)) {
        store();
        return;
    }
    // Cleared for every unit that gets defaults and set again only where double periods are
    // planned throughout.
    flags &= static_cast<std::uint8_t>(~kDoubleNotAcrossBreaks);
    const TFach* subject = plan.subject(e->Fach);
    const bool doubleSubject = subject && (subject->Fachflags & kSubjectDoublePeriods);
    if ((doubleSubject || m == 2) && h > 1) {
        // As many double periods as the hours allow, but at most one per day. With 5 days, 6 hours
        // give 3 of them and a daily maximum of (6 / 8 + 1) * 2 = 2.
        mx = mn = std::min(days, h / 2);
        b = 1;
        // With a single school day every hour lies on that day.
        t = days > 1 ? (h / (2 * (days - 1)) + 1) * 2 : std::min(h, periods);
        // Blocks of two only when no single hour is left over: 6 hours with 3 double periods
        // qualify, 7 hours do not.
        if (h == 2 * mn)
            b = 2;
        flags |= kDoubleNotAcrossBreaks;
    } else if (h < days - 1 - m) {
        // So few hours fit on separate days: with 5 days and model 0 this covers up to 3 hours.
        mx = mn = 0;
        t = 1;
        b = 1;
    } else {
        b = 1;
        mn = 0;
        // The branch above has taken the smaller values, so this cannot become negative. With 5
        // days and model 0, 5 hours give a maximum of 1 double period, and the next line gives 33
        // / 15 = 2 hours per day.
        mx = std::min(days, m + h - days + 1);
        t = std::min<int>(periods, static_cast<int>(static_cast<unsigned>(5 * (h + m) + 8) / static_cast<unsigned>(3 * days)));
    }
    store();
}

bool SetUnitMaxDoublePeriods(tdaten2& plan, std::size_t unit, int anchor, int value)
{
    TEinheit* e = unitOf(plan, unit);
    if (!e)
        return true;
    // Each double period needs two hours, and there may not be more of them than school days: 7
    // hours in 5 days allow up to 3.
    if (value < 0 || value > plan.TageZahl || 2 * value > e->Wochenstunden)
        return false;
    if (value == e->MaxDoppelstunden)
        return true;
    e->MaxDoppelstunden = byteOf(value);
    if (e->MinDoppelstunden > e->MaxDoppelstunden)
        e->MinDoppelstunden = e->MaxDoppelstunden;
    applyDoubleBlockRule(*e);
    // The shared rule leaves a block size of 2 alone when minimum and maximum are equal. Lowering
    // 6 hours from 3 double periods to 2 covers just 2 * 2 = 4 hours, so the block size returns to
    // 1.
    if (e->Blockgroesse * e->MinDoppelstunden != e->Wochenstunden)
        e->Blockgroesse = 1;
    copyAfterChange(plan, anchor);
    return true;
}

bool SetUnitMinDoublePeriods(tdaten2& plan, std::size_t unit, int anchor, int value)
{
    TEinheit* e = unitOf(plan, unit);
    if (!e)
        return true;
    if (value < 0 || value > e->Wochenstunden / 2)
        return false;
    if (value == e->MinDoppelstunden)
        return true;
    e->MinDoppelstunden = byteOf(value);
    // The minimum wins here and pulls the maximum up, while the setter for the maximum pulls the
    // minimum down.
    if (e->MaxDoppelstunden < e->MinDoppelstunden)
        e->MaxDoppelstunden = e->MinDoppelstunden;
    applyDoubleBlockRule(*e);
    copyAfterChange(plan, anchor);
    return true;
}

bool SetUnitBlockSize(tdaten2& plan, std::size_t unit, int anchor, int value)
{
    TEinheit* e = unitOf(plan, unit);
    if (!e)
        return true;
    // The block size must divide the hours evenly: 6 hours accept 1, 2, 3 and 6. Values of 0 and
    // below are caught first, before the remainder is taken.
    if (value <= 0 || value > e->Wochenstunden || e->Wochenstunden % value != 0) {
        // The literal is split because a hexadecimal escape takes in all hex digits that follow,
        // and the letter e would be one of them.
        ShowPlainMessage("Die Blockgr\xF6\xDF" "e hat einen ungeeigneten Wert!");
        return false;
    }
    if (value == e->Blockgroesse)
        return true;
    e->Blockgroesse = byteOf(value);
    // A block lies on one day, so the daily maximum cannot stay below its size.
    if (e->MaxProTag < e->Blockgroesse)
        e->MaxProTag = e->Blockgroesse;
    if (e->Blockgroesse < 2) {
        // The block flag has to go before the defaults are computed, since with it set they would
        // only be trimmed and not renewed.
        e->Setzflags &= static_cast<std::uint8_t>(~kDoubleOnlyBlocks);
        SetDefaultDoublePeriodParameters(plan, unit, CurrentDoublePeriodModel());
    } else {
        // From here on the minimum and maximum count blocks.
        e->Setzflags |= kDoubleOnlyBlocks;
        // For example, 6 hours in blocks of 3 give a minimum and maximum of 2.
        e->MinDoppelstunden = e->MaxDoppelstunden = byteOf(e->Wochenstunden / e->Blockgroesse);
    }
    copyAfterChange(plan, anchor);
    return true;
}

bool SetUnitMaxHoursPerDay(tdaten2& plan, std::size_t unit, int anchor, int value)
{
    TEinheit* e = unitOf(plan, unit);
    if (!e)
        return true;
    if (value < e->Blockgroesse || value > e->Wochenstunden || value > plan.StundenProTag)
        return false;
    if (value == e->MaxProTag)
        return true;
    e->MaxProTag = byteOf(value);
    // With one hour per day no double period is possible, so everything that describes them is
    // reset along with it.
    if (e->MaxProTag < 2) {
        e->Blockgroesse = 1;
        e->MinDoppelstunden = e->MaxDoppelstunden = 0;
        e->Setzflags &= static_cast<std::uint8_t>(~(kDoubleNotAcrossBreaks | kDoubleSeparatedAllowed));
    }
    copyAfterChange(plan, anchor);
    return true;
}

int MaxUnitHours(const tdaten2& plan)
{
    // The upper limit is what the one-byte hour fields can hold. The lower limit keeps the range
    // shown in the refusal message from being empty when the plan has no slots.
    return std::clamp<int>(plan.SlotZahl, 1, 255);
}

bool SetUnitHours(tdaten2& plan, std::size_t unit, int hours)
{
    TEinheit* e = unitOf(plan, unit);
    if (!e)
        return true;
    if (hours <= 0 || hours > plan.SlotZahl || hours > 255) {
        RefuseNumber(1, MaxUnitHours(plan));
        return false;
    }
    if (hours == e->Wochenstunden)
        return true;
    // Asks only when the new hours fall below those already placed in the timetable. Declining
    // changes nothing and still returns true, as the value itself was not refused.
    if (hours < e->Verplant &&
        !ConfirmYesNo("F\xFCr diese Einheit sind bereits " + std::to_string(e->Verplant) + " Stunden verplant!" + "\r\n" +
                      "Wirklich \xE4ndern?"))
        return true;
    // The hours must be stored first, because the defaults are computed from the record.
    e->Wochenstunden = byteOf(hours);
    SetDefaultDoublePeriodParameters(plan, unit, CurrentDoublePeriodModel());
    // A single hour has nothing to share a day with. The time setting needs its own copy to the
    // ring, since the copy of hours and blocks does not include it.
    if (e->Wochenstunden == 1 && (e->Zeitvorgabe & kZeitGleicherTag)) {
        ShowPlainMessage("Die Zeiteinstellung <am gleichen Tag> wurde gel\xF6scht");
        e->Zeitvorgabe &= static_cast<std::uint16_t>(~kZeitGleicherTag);
        CopyTimeSettingToCoupling(plan, unit);
    }
    e->KlassenDeputat = e->LehrerDeputat = e->Wochenstunden;
    CopyHoursAndBlocksToCoupling(plan, unit);
    // Recounting comes after the copy, when all units of the ring hold their new hours.
    recountRing(plan, unit);
    return true;
}

void CopyHoursAndBlocksToCoupling(tdaten2& plan, std::size_t unit)
{
    const TEinheit* source = plan.unit(unit);
    if (!source)
        return;
    // A copy of the whole record, so the source values stay fixed while the ring, which can
    // include the source itself, is written.
    const TEinheit s = *source;
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        TEinheit& r = *plan.unit(u);
        r.Setzflags = s.Setzflags;
        r.MinDoppelstunden = s.MinDoppelstunden;
        r.MaxDoppelstunden = s.MaxDoppelstunden;
        r.Blockgroesse = s.Blockgroesse;
        r.Wochenstunden = s.Wochenstunden;
        r.MaxProTag = s.MaxProTag;
        // Both credit values are reset to the weekly hours, so a different value entered for a
        // coupled unit is lost.
        r.KlassenDeputat = r.LehrerDeputat = s.Wochenstunden;
    });
}

void CopyTimeSettingToCoupling(tdaten2& plan, std::size_t unit)
{
    const TEinheit* source = plan.unit(unit);
    if (!source)
        return;
    const std::uint16_t flags = source->Zeitvorgabe;
    const std::uint16_t value = source->ZeitvorgabeWert;
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        plan.unit(u)->Zeitvorgabe = flags;
        plan.unit(u)->ZeitvorgabeWert = value;
    });
}

void CopyIgnoreFlagsToCoupling(tdaten2& plan, std::size_t unit)
{
    const TEinheit* source = plan.unit(unit);
    if (!source)
        return;
    const std::uint8_t pool = source->PoolIgnorieren;
    const std::uint8_t rating = source->BewertungIgnorieren;
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        plan.unit(u)->PoolIgnorieren = pool;
        plan.unit(u)->BewertungIgnorieren = rating;
    });
}

void CopyRoomSettingsToCoupledUnits(tdaten2& plan, std::size_t unit)
{
    const TEinheit* source = plan.unit(unit);
    if (!source)
        return;
    const TEinheit s = *source;
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        TEinheit& r = *plan.unit(u);
        // Coupled units of other teachers keep their own room settings.
        if (r.Lehrer != s.Lehrer)
            return;
        r.Raum = s.Raum;
        r.Fachraumgruppe = s.Fachraumgruppe;
        r.Raumanzahl = s.Raumanzahl;
        constexpr std::uint16_t kProtected = UnitFlag::RoomGroupProtected;
        // Takes only this one bit from the source; the other flags of the coupled unit stay as
        // they are.
        r.Flags = static_cast<std::uint16_t>((r.Flags & ~kProtected) | (s.Flags & kProtected));
    });
}

// Copies just the flag bits in the mask. With mask 0x03, source 0x01 and target 0x06 the result is
// 0x05. Mode 1 limits this to units of the same teacher, mode 2 to units of the same class, and
// other values reach the whole ring.
void CopyUnitFlagsToCoupling(tdaten2& plan, std::size_t unit, int mode, std::uint16_t mask)
{
    const TEinheit* source = plan.unit(unit);
    if (!source)
        return;
    const TEinheit s = *source;
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        TEinheit& r = *plan.unit(u);
        if ((mode == 1 && r.Lehrer != s.Lehrer) || (mode == 2 && r.Klasse != s.Klasse))
            return;
        r.Flags = static_cast<std::uint16_t>((mask & s.Flags) | (~mask & r.Flags));
    });
}

void SetUnitPrintClassName(tdaten2& plan, std::size_t unit, std::string_view text)
{
    setPrintName(plan, unit, text, PrintName::Class);
}

void SetUnitPrintTeacherName(tdaten2& plan, std::size_t unit, std::string_view text)
{
    setPrintName(plan, unit, text, PrintName::Teacher);
}

void SetUnitPrintSubjectName(tdaten2& plan, std::size_t unit, std::string_view text)
{
    setPrintName(plan, unit, text, PrintName::Subject);
}

bool IsPrintNameUniform(const tdaten2& plan, std::size_t unit)
{
    return !plan.unit(unit) || basedataServices().UniformPrintNames;
}

bool ClassHasPseudoLessonAtSlot(const tdaten2& plan, std::size_t klasse, std::size_t slot)
{
    // Goes through the teachers' entries because a class holds one entry per slot and could not
    // show a pseudo lesson lying beside another lesson.
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        const int entry = GetTeacherUnitAt(plan, t, slot);
        const TEinheit* e = entry > 0 ? plan.unit(static_cast<std::size_t>(entry)) : nullptr;
        if (e && e->Klasse == klasse && (e->Flags & UnitFlag::Pseudo))
            return true;
    }
    return false;
}

void SetUnitPseudoFlag(tdaten2& plan, std::size_t unit, bool on)
{
    TEinheit* e = unitOf(plan, unit);
    if (!e)
        return;
    const std::size_t teacher = e->Lehrer;
    const std::size_t klasse = e->Klasse;
    // Lessons of coupled units count like the unit's own, because a slot may be entered under any
    // number of the ring. Entries of 0 and below name no unit.
    auto coupledEntry = [&](int entry) {
        return entry > 0 && AreInSameCoupling(plan, static_cast<std::size_t>(entry), unit);
    };
    if (on) {
        e->Flags |= UnitFlag::Pseudo;
    } else {
        const tkla2* k = plan.schoolClass(klasse);
        // Lessons of a pseudo class may stay where they are, so slots are checked only for other
        // classes.
        if (!k || !(k->Klassenflags & ClassFlag::Pseudo)) {
            // A pseudo lesson may share its class's slot with another lesson; as a plain lesson it
            // needs the class's own entry.
            std::string lost;
            for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
                if (!coupledEntry(GetTeacherUnitAt(plan, teacher, s)))
                    continue;
                const int classEntry = k && s < k->Plan.size() ? k->Plan[s] : 0;
                // The slot can stay if the class's entry belongs to this coupling. If the teacher
                // has the lesson but the class entry names another one or is empty, the lesson is
                // taken out and listed for the user.
                if (coupledEntry(classEntry))
                    continue;
                RemoveUnitFromSlot(plan, unit, s);
                lost += FormatSlotLabel(plan, s) + ": " + FormatUnitText(plan, static_cast<int>(unit)) + "\r\n";
            }
            if (!lost.empty())
                ShowPlainMessage("Folgende Stunden mussten entfernt werden:\r\n" + lost);
        }
        // Cleared only after the removals, so that the unit still counts as a pseudo lesson while
        // they run.
        plan.unit(unit)->Flags &= static_cast<std::uint16_t>(~UnitFlag::Pseudo);
    }
    // This has to precede the slot flags below, which are worked out from the flags of all units,
    // including the coupled ones of this class.
    CopyUnitFlagsToCoupling(plan, unit, 2, UnitFlag::Pseudo);
    tkla2* k = plan.schoolClass(klasse);
    if (!k)
        return;
    for (std::size_t s = 1; s <= plan.SlotZahl && s < k->Slotflags.size(); ++s) {
        if (!coupledEntry(GetTeacherUnitAt(plan, teacher, s)))
            continue;
        // The flag is worked out anew and not simply switched, because another pseudo lesson of
        // the class may lie in the same slot.
        if (ClassHasPseudoLessonAtSlot(plan, klasse, s))
            k->Slotflags[s] |= kSlotflagPseudo;
        else
            k->Slotflags[s] &= static_cast<std::uint8_t>(~kSlotflagPseudo);
    }
}

std::uint8_t GetCurriculumHours(const tdaten2& plan, std::size_t klasse, std::size_t subject)
{
    const tkla2* k = plan.schoolClass(klasse);
    // These limits protect the table access below, which is indexed by subject and grade level.
    if (!k || subject == 0 || subject > kMaxFaecher || k->Jahrgangsstufe > 15)
        return 0;
    const TSchultyp* type = plan.schoolType(k->Schultyp);
    if (!type)
        return 0;
    // A unit's hours are one byte: a larger table value (from an old file) is no usable
    // curriculum value rather than the remainder of it.
    const std::uint16_t hours = type->Stunden[subject][k->Jahrgangsstufe];
    return hours > 255 ? 0 : static_cast<std::uint8_t>(hours);
}

int GetGradeLevelRange(const tdaten2& plan, bool includePseudoClasses, int& lowest, int& highest)
{
    // Starting values that any class narrows. If no class counts, 255 and 0 remain, and the check
    // after the loop turns them into the range 0 to 0.
    lowest = 255;
    highest = 0;
    for (std::size_t n = 1; n <= plan.KlassenZahl; ++n) {
        const tkla2* k = plan.schoolClass(n);
        if (!k || (!includePseudoClasses && (k->Klassenflags & ClassFlag::Pseudo)))
            continue;
        lowest = std::min<int>(lowest, k->Jahrgangsstufe);
        highest = std::max<int>(highest, k->Jahrgangsstufe);
    }
    if (highest < lowest)
        lowest = highest;
    return lowest;
}

} // namespace korva
