/*
 * Turns edits of one plan cell (a class or teacher at a slot) into changes of lesson units, their
 * couplings and their placement. ExecuteEntry places a complete entry when the slot is free for
 * it. Otherwise it returns a choice outcome, ChoiceItems supplies the texts to pick from, and
 * ExecuteChoice carries out the picked index by coupling, splitting, replacing, deleting or
 * changing. The functions work directly on the passed tdaten2 and refer to units by number, with 0
 * for none. Those numbers hold until units are deleted or reordered by coupling, so steps that do
 * so come last and drop the undo history.
 */
#include "plannerui/writer_panel_logic.h"

#include "basedata/alert_beep.h"
#include "basedata/couplings.h"
#include "basedata/renumbering.h"
#include "basedata/replace_units.h"
#include "basedata/unit_settings.h"
#include "distribution/teacher_wishes.h"
#include "placement/panel_commands.h"
#include "placement/plan_commands.h"
#include "placement/undo_commands.h"
#include "plandata/auswahlmenge.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/hour_counts.h"
#include "plandata/message_boxes.h"
#include "plandata/plain_message.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/unit_counts.h"
#include "plandata/week_grid.h"

#include <algorithm>
#include <set>

namespace korva::writer_panel {

using namespace EntityKind;

namespace {

// Collects the ring into a vector first, so that callers can append units or change hours while
// looping over the result instead of altering the plan inside ForEachRingUnit.
std::vector<std::size_t> ringOf(const tdaten2& plan, std::size_t unit)
{
    std::vector<std::size_t> ring;
    ForEachRingUnit(plan, unit, [&](std::size_t u) { ring.push_back(u); });
    return ring;
}

// Takes the raw signed plan entry. Zero and negative values are rejected before the cast, since a
// negative number would turn into a huge unit number.
bool inRing(const tdaten2& plan, std::size_t ringUnit, int entry)
{
    if (entry <= 0)
        return false;
    bool found = false;
    ForEachRingUnit(plan, ringUnit, [&](std::size_t u) { found = found || u == static_cast<std::size_t>(entry); });
    return found;
}

// Yields an empty string for a number without a record and for other kinds, so message texts can
// be built without checking first.
std::string writerShortName(const tdaten2& plan, TKLRArt kind, std::size_t n)
{
    switch (kind) {
    case Classes: return plan.schoolClass(n) ? plan.schoolClass(n)->Kuerzel.str() : std::string();
    case Teachers: return plan.teacher(n) ? plan.teacher(n)->Kuerzel.str() : std::string();
    case Subjects: return plan.subject(n) ? plan.subject(n)->Kuerzel.str() : std::string();
    case Rooms: return plan.room(n) ? plan.room(n)->Kuerzel.str() : std::string();
    default: return {};
    }
}

// Weekly hours and both counted values together, with the double-period defaults they imply.
void setWantedHours(tdaten2& plan, std::size_t unit, int hours)
{
    TEinheit* e = plan.unit(unit);
    if (!e)
        return;
    // The hour fields are filled from an eight-bit value. Clamping first turns 300 into 255 and -1
    // into 0, where a bare cast would wrap to 44 and 255.
    const auto h = static_cast<std::uint8_t>(std::clamp(hours, 0, 255));
    e->Wochenstunden = e->KlassenDeputat = e->LehrerDeputat = h;
    SetDefaultDoublePeriodParameters(plan, unit, CurrentDoublePeriodModel());
}

int weeklyHours(const tdaten2& plan, std::size_t unit) { return plan.unit(unit) ? plan.unit(unit)->Wochenstunden : 0; }

// Looks up the existing unit for the entry's teacher, class and subject. The result 0 covers both
// an incomplete entry and no such unit, and callers read it as "a new unit is needed".
std::size_t entryUnit(const tdaten2& plan, const RowValues& entry)
{
    if (entry.klasse == 0 || entry.teacher == 0 || entry.subject == 0)
        return 0;
    return FindNextLessonUnit(plan, entry.teacher, entry.klasse, entry.subject, 1);
}

// Narrows the raw entry to the number of an existing unit. A free slot, a negative entry and a
// number without a record all become 0, so the result can be used as an index once it is tested
// against 0.
std::size_t lessonAt(const tdaten2& plan, const PanelCell& cell)
{
    const int t = CurrentEntry(plan, cell);
    return t > 0 && plan.unit(static_cast<std::size_t>(t)) ? static_cast<std::size_t>(t) : 0;
}

// t is the unit already in the slot, e the existing unit to be coupled to it. With t at 4 hours an
// e of 5 is refused, while an e of 3 passes and the caller then deals with the difference. The
// reason for a refusal is shown here, so callers just stop.
bool canCoupleExistingUnit(const tdaten2& plan, std::size_t t, std::size_t e)
{
    if (weeklyHours(plan, t) < weeklyHours(plan, e)) {
        ShowPlainMessage("Die anzukoppelnde Einheit existiert bereits.\r\n"
                         "Ihre Stundenzahl ist gr\xF6\xDF" "er als die der bereits eingetragenen Einheit.\r\n"
                         "Das Ankoppeln ist in diesem Fall im Planeditor nicht m\xF6glich.");
        return false;
    }
    // Partners of a coupling share their slots, so lessons e already has elsewhere would not fit
    // the slots of t.
    if (!PlacedSlots(plan, e).empty()) {
        ShowPlainMessage("Die anzukoppelnde Einheit darf noch nicht verplant sein.");
        return false;
    }
    return true;
}

// Leaves the weekly hours out. CoupleEntryToUnit relies on its callers to have matched the hours
// of an existing unit.
void copyPlacementParameters(tdaten2& plan, std::size_t from, std::size_t to)
{
    const TEinheit* f = plan.unit(from);
    TEinheit* t = plan.unit(to);
    if (!f || !t)
        return;
    t->MinDoppelstunden = f->MinDoppelstunden;
    t->MaxDoppelstunden = f->MaxDoppelstunden;
    t->MaxProTag = f->MaxProTag;
    t->Setzflags = f->Setzflags;
    t->Blockgroesse = f->Blockgroesse;
    t->Zeitvorgabe = f->Zeitvorgabe;
    t->ZeitvorgabeWert = f->ZeitvorgabeWert;
    t->Bedingung = f->Bedingung;
}

// Deletes what a failed split created, newest first, so that the plan is as before.
void rollBackSplit(tdaten2& plan, std::size_t units, std::size_t subjects)
{
    // New records are appended at the end, so those numbered above the old counts are the ones the
    // split made. Units go before subjects because the new units refer to the new subjects.
    while (plan.EinheitenZahl > units)
        DeleteLessonUnit(plan, plan.EinheitenZahl, true);
    while (plan.FaecherZahl > subjects)
        DeleteSubject(plan, plan.FaecherZahl);
    DropUndoHistory();
}

// -100 a unit of r's teacher and class with the extra subject exists, -200 the unit table is full.
int createSplitUnit(tdaten2& plan, std::size_t r, int hours, std::size_t extraSubject)
{
    // Unit r and the extra subject must exist, as both are dereferenced unchecked. The source is
    // copied by value so that it does not depend on what AppendLessonUnit does to the table.
    const TEinheit source = *plan.unit(r);
    // This also catches two ring units with the same teacher, class and subject: the copy of the
    // second would meet the copy of the first.
    if (FindNextLessonUnit(plan, source.Lehrer, source.Klasse, extraSubject, 1) != 0)
        return -100;
    if (plan.EinheitenZahl >= kMaxEinheiten)
        return -200;
    const std::uint16_t n = AppendLessonUnit(plan);
    if (n == 0)
        return -200;
    TEinheit& e = *plan.unit(n);
    e.Klasse = source.Klasse;
    e.Lehrer = source.Lehrer;
    e.Fach = static_cast<std::uint16_t>(extraSubject);
    // The room group follows the extra subject, not the source unit. For a newly made extra
    // subject it equals that of the base subject.
    e.Fachraumgruppe = plan.subject(extraSubject)->Fachraumgruppe;
    // The flags are taken over whole, so the copy of a pseudo unit is a pseudo unit too.
    e.Flags = source.Flags;
    e.Raum = source.Raum;
    setWantedHours(plan, n, hours);
    return n;
}

// Hands the lesson at the slot from t's ring to the copies: each copy takes its teacher's entry
// and, where the class held t's coupling, the class's entry.
void moveSlotToSplitRing(tdaten2& plan, std::size_t t, const std::vector<std::size_t>& copies, std::size_t slot)
{
    for (std::size_t d : copies) {
        const TEinheit& copy = *plan.unit(d);
        TLehrer* teacher = plan.teacher(copy.Lehrer);
        if (!teacher)
            continue;
        // When two copies share a teacher, the first one has already replaced the entry. The
        // teacher then holds a member of the copies' ring, which is why that ring is accepted as
        // well as t's.
        const int held = teacher->Plan[slot];
        if (!inRing(plan, t, held) && !inRing(plan, d, held)) {
            ShowPlainMessage("Programmfehler Teilen 1 \r" + teacher->Kuerzel.str() + "  " + std::to_string(slot));
            return;
        }
        teacher->Plan[slot] = static_cast<std::int16_t>(d);
        // With several copies for one class the first one wins: afterwards the class holds a copy,
        // which is no longer in t's ring, and later copies leave it alone.
        if (tkla2* k = plan.schoolClass(copy.Klasse); k && inRing(plan, t, k->Plan[slot]))
            k->Plan[slot] = static_cast<std::int16_t>(d);
    }
}

} // namespace

int CurrentEntry(const tdaten2& plan, const PanelCell& cell)
{
    // Slots count from 1 to SlotZahl, and 0 stands for no slot or no entity. Such a cell reads as
    // free instead of indexing outside the plan.
    if (cell.entity == 0 || cell.slot == 0 || cell.slot > static_cast<std::size_t>(plan.SlotZahl))
        return 0;
    if (cell.kind == kTeacherPlan)
        return GetTeacherUnitAt(plan, cell.entity, cell.slot);
    return GetEntityEntryAtSlot(plan, cell.slot, kClassPlan, cell.entity);
}

// Lists the units of this class or teacher in the lesson's ring first, then, for a class, the
// pseudo units running beside it. ExecuteEntry uses the list to detect lessons that are already
// part of the slot.
std::vector<std::size_t> ListedUnits(const tdaten2& plan, const PanelCell& cell)
{
    std::vector<std::size_t> listed;
    const std::size_t current = lessonAt(plan, cell);
    // Drops duplicates, since several teachers can hold the same unit, and ignores further units
    // once kMaxListedUnits is reached. Ring members come first and so have priority.
    auto add = [&](std::size_t u) {
        if (listed.size() < kMaxListedUnits && std::find(listed.begin(), listed.end(), u) == listed.end())
            listed.push_back(u);
    };
    if (current != 0)
        ForEachRingUnit(plan, current, [&](std::size_t u) {
            const TEinheit& e = *plan.unit(u);
            // A ring also contains partners from other classes or teachers, which do not belong in
            // this cell's list.
            if ((cell.kind == kClassPlan ? e.Klasse : e.Lehrer) == cell.entity)
                add(u);
        });
    // The class plan gives one entry per slot, so further pseudo lessons of the class are found by
    // looking through the plans of all teachers at that slot.
    if (cell.kind == kClassPlan)
        for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
            const int x = GetTeacherUnitAt(plan, t, cell.slot);
            if (x <= 0 || !plan.unit(static_cast<std::size_t>(x)))
                continue;
            const auto u = static_cast<std::size_t>(x);
            // Pseudo units coupled with the current lesson are skipped because the pass over the
            // ring has already dealt with them.
            if (plan.unit(u)->Klasse == cell.entity && IsPseudoUnit(plan, u) &&
                !(current != 0 && AreInSameCoupling(plan, current, u)))
                add(u);
        }
    return listed;
}

// For a number without a unit the row keeps its defaults and roomCount stays untouched, so a
// caller passing a pointer should initialise the variable.
RowValues UnitRow(const tdaten2& plan, std::size_t unit, std::size_t slot, int* roomCount)
{
    RowValues row;
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return row;
    row.klasse = e->Klasse;
    row.teacher = e->Lehrer;
    row.subject = e->Fach;
    // Rooms are read from the teacher's plan at the slot, not from the unit. The row therefore
    // shows the first of possibly several rooms, and roomCount tells how many there are.
    const int first = GetTeacherRoom(plan, e->Lehrer, slot, 1);
    row.room = first > 0 ? static_cast<std::size_t>(first) : 0;
    row.hours = e->Wochenstunden;
    row.pseudo = IsPseudoUnit(plan, unit);
    if (roomCount)
        *roomCount = GetTeacherRoomCount(plan, e->Lehrer, slot);
    return row;
}

// Reads the unit afresh through UnitRow and sets one bit per differing field. A row with another
// room and other hours gives kChangedRoom | kChangedHours; an unknown unit gives 0, the same as no
// change.
int RowChanges(const tdaten2& plan, std::size_t unit, std::size_t slot, const RowValues& row)
{
    if (!plan.unit(unit))
        return 0;
    const RowValues now = UnitRow(plan, unit, slot);
    int bits = 0;
    if (row.klasse != now.klasse)
        bits |= kChangedClass;
    if (row.teacher != now.teacher)
        bits |= kChangedTeacher;
    if (row.subject != now.subject)
        bits |= kChangedSubject;
    if (row.room != now.room)
        bits |= kChangedRoom;
    if (row.hours != now.hours)
        bits |= kChangedHours;
    if (row.pseudo != now.pseudo)
        bits |= kChangedPseudo;
    return bits;
}

std::string PanelCaption(const tdaten2& plan, const PanelCell& cell)
{
    return FormatSlotShortLabel(plan, cell.slot) + "  " +
           writerShortName(plan, cell.kind == kTeacherPlan ? Teachers : Classes, cell.entity);
}

// Appends the unit at the end of the table, so after true its number is plan.EinheitenZahl.
// Callers must read that before anything reorders or deletes units.
bool CreatePanelUnit(tdaten2& plan, std::size_t teacher, std::size_t klasse, bool pseudo, int hours,
                     std::size_t subject)
{
    if (plan.EinheitenZahl >= kMaxEinheiten)
        return false;
    const std::uint16_t n = AppendLessonUnit(plan);
    if (n == 0)
        return false;
    TEinheit& e = *plan.unit(n);
    e.Klasse = static_cast<std::uint16_t>(klasse);
    e.Fach = static_cast<std::uint16_t>(subject);
    e.Lehrer = static_cast<std::uint16_t>(teacher);
    if (const TFach* f = plan.subject(subject))
        e.Fachraumgruppe = f->Fachraumgruppe;
    if (pseudo)
        e.Flags |= UnitFlag::Pseudo;
    setWantedHours(plan, n, hours);
    return true;
}

bool PlaceUnitFromPanel(tdaten2& plan, const PanelCell& cell, std::size_t unit)
{
    return PlaceFromPanel(plan, static_cast<std::uint8_t>(cell.kind), cell.entity, unit, cell.slot);
}

namespace {

// The teachers' wish for a new unit of the entry: its value, below 0 a ban; 0 when there is none
// or while the panel's wish check is off.
int entryWish(const tdaten2& plan, const RowValues& entry)
{
    if ((programState().Settings.LWuenschePruefen0 & kWishCheckPlanEditor) == 0 || WunschZahl() == 0)
        return 0;
    // Wishes are looked up by short names rather than numbers, so all three records must exist; a
    // missing one counts as no wish.
    const tkla2* k = plan.schoolClass(entry.klasse);
    const TLehrer* t = plan.teacher(entry.teacher);
    const TFach* f = plan.subject(entry.subject);
    if (!k || !t || !f)
        return 0;
    std::size_t index = 0;
    return FindWishForTeacherSubjectClass(plan, k->Kuerzel.view(), t->Kuerzel.view(), index, f->Kuerzel.view());
}

} // namespace

// An existing unit is placed at once or leads to ChoicesOldUnit. For a new one the wish is checked
// first, and it is created at once or left to ChoicesNewUnit. A refused entry returns with the
// default outcome.
EntryResult ExecuteEntry(tdaten2& plan, const PanelCell& cell, const RowValues& entry)
{
    EntryResult result;
    if (entry.klasse == 0 || entry.teacher == 0 || entry.subject == 0) {
        ShowPlainMessage("Unvollst\xE4ndige Eingabe der Einheit.");
        return result;
    }
    // Hours of 0 or less count as one hour, so a new unit is not created without any.
    const int hours = std::max(1, entry.hours);
    const std::size_t u = entryUnit(plan, entry);
    result.unit = u;
    if (u == 0) {
        const int w = entryWish(plan, entry);
        const TLehrer* t = plan.teacher(entry.teacher);
        // The question is asked for new units alone and before anything is created, so answering
        // no leaves the plan unchanged.
        if (w < 0 && !ConfirmYesNo("<" + writerShortName(plan, Classes, entry.klasse) + " | " +
                                   writerShortName(plan, Subjects, entry.subject) + "> widerspricht einem Wunsch von " +
                                   (t ? t->Name.str() : std::string()) + " der Stufe " + std::to_string(w) +
                                   "\rDennoch die Einheit anlegen?"))
            return result;
    }
    const int current = CurrentEntry(plan, cell);
    const std::vector<std::size_t> listed = ListedUnits(plan, cell);
    // The slot also counts as free when it holds just a pseudo unit, when no listed unit belongs
    // to this class or teacher, or when the entry itself is pseudo. Otherwise the user has to
    // decide what happens to the present lesson.
    const bool slotFree = current <= 0 || IsPseudoUnit(plan, static_cast<std::size_t>(current)) || listed.empty() ||
                          entry.pseudo;

    if (u != 0) {
        for (std::size_t l : listed)
            if (AreInSameCoupling(plan, u, l)) {
                ShowPlainMessage("Die Neueingabe ist bereits in der Verplanung enthalten");
                return result;
            }
        if (!slotFree) {
            result.outcome = EntryOutcome::ChoicesOldUnit;
            return result;
        }
        // Kept both for restoring the hours after a failed placement and for telling at the end
        // whether a message is due.
        const int before = weeklyHours(plan, u);
        // The hours are raised but not lowered: a unit of 3 goes to 5 for an entry of 5 and stays
        // at 3 for an entry of 2. An entry of 1 is also the fallback for missing hours and changes
        // nothing.
        if (hours > 1 && before < hours)
            setWantedHours(plan, u, hours);
        if (PlaceFromPanel(plan, static_cast<std::uint8_t>(cell.kind), cell.entity, u, cell.slot, entry.room,
                           entry.teacher)) {
            // Placing one more lesson than planned lifts the wanted hours to the placed count:
            // with 3 wanted and a fourth placed, the unit gets 4.
            if (plan.unit(u)->Verplant > plan.unit(u)->Wochenstunden)
                setWantedHours(plan, u, plan.unit(u)->Verplant);
            result.outcome = EntryOutcome::Placed;
        } else {
            setWantedHours(plan, u, before);
            result.outcome = EntryOutcome::NotPlaced;
        }
        if (weeklyHours(plan, u) != before)
            ShowPlainMessage("Die Soll-Stundenzahl wurde f\xFCr  " + FormatUnitText(plan, static_cast<int>(u)) +
                             " angepasst: neuer Wert " + std::to_string(weeklyHours(plan, u)));
        return result;
    }

    // The unit is not created yet; ExecuteChoice does that once the user has picked how to treat
    // the present lesson.
    if (!slotFree) {
        result.outcome = EntryOutcome::ChoicesNewUnit;
        return result;
    }
    if (!CreatePanelUnit(plan, entry.teacher, entry.klasse, entry.pseudo, hours, entry.subject)) {
        ShowPlainMessage("Die neue Unterrichtseinheit konnte nicht angelegt werden.");
        return result;
    }
    result.unit = plan.EinheitenZahl;
    // The new unit stays in the table even if placing it fails, and this outcome then reports it.
    result.outcome = EntryOutcome::NotPlaced;
    // A new unit changes the numbering the undo records rely on.
    if (PlaceAfterUnitChange(plan, static_cast<std::uint8_t>(cell.kind), cell.entity, result.unit, cell.slot,
                             entry.room, entry.teacher)) {
        result.outcome = EntryOutcome::Placed;
        result.reorder = true;
    }
    return result;
}

// A new unit has no number yet, so its caption is put together from the entry instead of from a
// unit record.
std::string ChoiceCaption(const tdaten2& plan, int mode, std::size_t unit, const RowValues& entry)
{
    if (mode == kChoiceNewUnit)
        return "Einheit " + writerShortName(plan, Classes, entry.klasse) + " " + writerShortName(plan, Teachers, entry.teacher) +
               " " + writerShortName(plan, Subjects, entry.subject);
    return "Einheit " + FormatUnitShortText(plan, static_cast<int>(unit));
}

// The position of each text is the item number that ExecuteChoice switches on, so the order here
// and the cases there must be changed together. The third text of a listed unit appears for
// kChoiceChangedUnit alone.
std::vector<std::string> ChoiceItems(const tdaten2& plan, int mode, std::size_t unit, std::size_t slot)
{
    if (mode == kChoiceNewUnit || mode == kChoiceOldUnit)
        return {"Vollst\xE4ndig ankoppeln", "Nur f\xFCr folgende Stunden ankoppeln ...",
                "Bisherige Planbelegung l\xF6schen, dann verplanen",
                "Bisherige Planbel. wird Pseudoeinheit, dann verplanen"};
    const std::string text = FormatUnitShortText(plan, static_cast<int>(unit));
    std::vector<std::string> items{"Die Unterrichtseinheit  " + text + "  l\xF6schen",
                                   "Planeintrag  " + text + "  " + FormatSlotShortLabel(plan, slot) + "  l\xF6schen"};
    if (mode == kChoiceChangedUnit)
        items.push_back("Parameter der Einheit  " + text + "  \xE4ndern");
    return items;
}

// The slots come in ascending order. ExecuteChoice matches its ticks to this list by position, so
// the order must stay the same.
std::vector<std::size_t> PlacedSlots(const tdaten2& plan, std::size_t unit)
{
    std::vector<std::size_t> slots;
    if (!plan.unit(unit))
        return slots;
    for (std::size_t s = 1; s <= static_cast<std::size_t>(plan.SlotZahl); ++s)
        if (IsUnitPlacedAt(plan, unit, s))
            slots.push_back(s);
    return slots;
}

// With e = 0 a new unit is created first. It takes the hours of t instead of those in the entry
// and is not pseudo, because coupled units run together. Parameters are aligned before the rings
// are joined.
bool CoupleEntryToUnit(tdaten2& plan, const RowValues& entry, std::size_t t, std::size_t e)
{
    if (e == 0) {
        if (!CreatePanelUnit(plan, entry.teacher, entry.klasse, false, weeklyHours(plan, t), entry.subject))
            return false;
        e = plan.EinheitenZahl;
    }
    copyPlacementParameters(plan, t, e);
    if (!CoupleUnitRings(plan, t, e)) {
        ShowPlainMessage("Koppeln gescheitert");
        return false;
    }
    return true;
}

// Finds a second subject for splitting: the base short name plus a number. Existing subjects are
// tried before a new one is added, so repeated splits do not fill the subject table needlessly.
// Returns 0 when neither way works.
std::size_t FindOrCreateExtraSubject(tdaten2& plan, std::size_t f, std::size_t t)
{
    const TFach* base = plan.subject(f);
    if (!base)
        return 0;
    const std::string name = base->Kuerzel.str();
    // A name longer than three characters leaves room for one digit: "Deut" is tried as Deut0 to
    // Deut9, while "Ma" runs from Ma0 to Ma99.
    const int last = name.size() > 3 ? 9 : 99;
    const std::vector<std::size_t> ring = ringOf(plan, t);
    for (int i = 0; i <= last; ++i) {
        const std::size_t x = FindEntityByShortName(plan, Subjects, name + std::to_string(i));
        if (x == 0 || plan.subject(x)->Fachgruppe != base->Fachgruppe)
            continue;
        // A candidate is unusable as soon as one ring unit's teacher and class already have a unit
        // with it, since createSplitUnit would then refuse the copy.
        const bool used = std::any_of(ring.begin(), ring.end(), [&](std::size_t r) {
            return FindNextLessonUnit(plan, plan.unit(r)->Lehrer, plan.unit(r)->Klasse, x, 1) != 0;
        });
        if (!used)
            return x;
    }
    for (int i = 0; i <= last; ++i) {
        const std::string candidate = name + std::to_string(i);
        if (FindEntityByShortName(plan, Subjects, candidate) != 0)
            continue;
        if (!AddSubject(plan, candidate))
            return 0;
        // Read again by number after AddSubject instead of through base, so the copy does not
        // depend on the subject table staying where it was.
        const TFach source = *plan.subject(f);
        TFach& x = *plan.subject(plan.FaecherZahl);
        x.Planname = source.Planname;
        x.Langname = source.Langname;
        x.Fachgruppe = source.Fachgruppe;
        x.Fachraumgruppe = source.Fachraumgruppe;
        x.Farbe = source.Farbe;
        return plan.FaecherZahl;
    }
    return 0;
}

// Returns true for an unchanged value or a missing unit, and false just for hours outside 1 to
// SlotZahl, after telling the user. The new value then reaches the whole coupling.
bool SetRingUnitHours(tdaten2& plan, std::size_t unit, int hours)
{
    TEinheit* e = plan.unit(unit);
    if (!e || hours == e->Wochenstunden)
        return true;
    if (hours <= 0 || hours > plan.SlotZahl) {
        RefuseNumber(1, MaxUnitHours(plan));
        return false;
    }
    setWantedHours(plan, unit, hours);
    // Bit 8 is the "same day" setting named in the message. A single weekly hour has no second one
    // to share a day with, so the bit is cleared here and in the coupling.
    if (hours == 1 && (e->Zeitvorgabe & 8) != 0) {
        e->Zeitvorgabe = static_cast<std::uint16_t>(e->Zeitvorgabe & ~8);
        ShowPlainMessage("Die Zeiteinstellung <am gleichen Tag> wurde gel\xF6scht");
        CopyTimeSettingToCoupling(plan, unit);
    }
    CopyHoursAndBlocksToCoupling(plan, unit);
    // The ring's hours have just changed, so the planned hours of each class and teacher in it
    // must be counted again.
    for (std::size_t r : ringOf(plan, unit)) {
        RecountClassPlannedHours(plan, plan.unit(r)->Klasse);
        RecountTeacherPlannedHours(plan, plan.unit(r)->Lehrer);
    }
    return true;
}

// Splits t's ring in two. The moved slots go to copies of the ring with extra subjects; t keeps
// the remaining ones, and the entry is coupled to t. Failures before the slots are moved roll back
// to the counts noted at the start.
bool SplitAndCouple(tdaten2& plan, const RowValues& entry, std::size_t t, const std::vector<std::size_t>& moved,
                    std::size_t e)
{
    const std::size_t units0 = plan.EinheitenZahl;
    const std::size_t subjects0 = plan.FaecherZahl;
    const std::vector<std::size_t> ring = ringOf(plan, t);
    // A set, because ring units often share a subject and each distinct one needs a single extra
    // subject.
    std::set<std::size_t> subjects;
    for (std::size_t r : ring)
        subjects.insert(plan.unit(r)->Fach);

    std::vector<std::pair<std::size_t, std::size_t>> extra; // subject, its extra subject
    for (std::size_t f : subjects) {
        const std::size_t x = FindOrCreateExtraSubject(plan, f, t);
        if (x == 0) {
            ShowPlainMessage("Splitten gescheitert; kein Zusatzfach f\xFCr " + writerShortName(plan, Subjects, f) +
                             " m\xF6glich");
            rollBackSplit(plan, units0, subjects0);
            return false;
        }
        extra.emplace_back(f, x);
    }
    auto extraOf = [&](std::size_t f) {
        for (const auto& [from, to] : extra)
            if (from == f)
                return to;
        return std::size_t{0};
    };

    const int m = std::max<int>(1, static_cast<int>(moved.size()));
    const int placed = static_cast<int>(PlacedSlots(plan, t).size());
    // Hours not yet placed go to the copies. With 5 hours, 4 of them placed and 1 moved, the
    // copies get (5 - 4) + 1 = 2 and t later keeps 4 - 1 = 3, so the total stays 5.
    const int copyHours = std::max(0, weeklyHours(plan, t) - placed) + m;
    std::vector<std::size_t> copies;
    for (std::size_t r : ring) {
        const std::size_t x = extraOf(plan.unit(r)->Fach);
        if (x == 0) {
            ShowPlainMessage("FATAL ERROR fach=0");
            rollBackSplit(plan, units0, subjects0);
            return false;
        }
        const int c = createSplitUnit(plan, r, copyHours, x);
        if (c < 1) {
            rollBackSplit(plan, units0, subjects0);
            return false;
        }
        copies.push_back(static_cast<std::size_t>(c));
    }
    // An uncoupled t has a single copy, which needs no coupling. Otherwise the copies are coupled
    // before lessons move, because moveSlotToSplitRing checks entries against their ring.
    if (CouplingOfUnit(plan, t) != 0) {
        TAuswahlMenge set{};
        for (std::size_t c : copies)
            IncludeSetMember(c, set);
        if (!CoupleUnits(plan, set, true, false, 0)) {
            ShowPlainMessage("Das Splitten war nicht m\xF6glich");
            rollBackSplit(plan, units0, subjects0);
            return false;
        }
    }
    if (placed > 0)
        for (std::size_t s : moved)
            moveSlotToSplitRing(plan, t, copies, s);
    // Follows the move, so t is reduced to the lessons it still holds. The entry is coupled
    // afterwards and, if new, takes over this reduced value.
    SetRingUnitHours(plan, t, placed - m);
    CoupleEntryToUnit(plan, entry, t, e);

    RemoveUnusedCouplings(plan);
    // From here on t, e and the numbers in copies may point to other units and must not be used
    // again.
    ReorderUnitsByCoupling(plan);
    RecountPlacedHours(plan);
    DropUndoHistory();
    // Counts newly added subjects; extra subjects that already existed are not reported.
    if (plan.FaecherZahl > subjects0)
        ShowPlainMessage("Es wurden " + std::to_string(plan.FaecherZahl - subjects0) +
                         " F\xE4" "cher zum Aufteilen der bestehenden U-Einheit neu angelegt.");
    return true;
}

void DeleteUnit(tdaten2& plan, std::size_t unit)
{
    if (!plan.unit(unit))
        return;
    std::size_t remaining = 0;
    // Decoupling comes first because the search below goes by the unit's ring, which would
    // otherwise still take in the former partners and their lessons.
    DecoupleUnit(plan, unit, remaining, 0);
    if (TLehrer* teacher = plan.teacher(plan.unit(unit)->Lehrer))
        for (std::size_t s = 1; s <= static_cast<std::size_t>(plan.SlotZahl); ++s)
            if (inRing(plan, unit, teacher->Plan[s]))
                RemoveUnitFromSlot(plan, unit, s);
    // The lessons have to be out of the plan before the record goes, since they are found and
    // removed through the unit number.
    DeleteLessonUnit(plan, unit, true);
    RemoveUnusedCouplings(plan);
    ReorderUnitsByCoupling(plan);
    RecountPlacedHours(plan);
    DropUndoHistory();
}

// The unit must exist. Class, teacher, subject, hours and pseudo state exclude each other within a
// call; a room change may accompany any one of them.
void ApplyRowChanges(tdaten2& plan, std::size_t unit, std::size_t slot, const RowValues& row)
{
    const int bits = RowChanges(plan, unit, slot, row);
    const int single = bits & (kChangedClass | kChangedTeacher | kChangedSubject | kChangedHours | kChangedPseudo);
    // Clearing the lowest set bit leaves 0 exactly when at most one bit was set: 4 & 3 is 0, but 5
    // & 4 is 4. This needs each kChanged constant to be a separate bit.
    if ((single & (single - 1)) != 0) {
        ShowPlainMessage("Pro Aufruf kann nur eine Gr\xF6\xDF" "e ge\xE4ndert werden.");
        return;
    }
    // Noted before the changes, so the room is changed in the plan of the teacher the unit had on
    // entry.
    const std::size_t teacher = plan.unit(unit)->Lehrer;
    if (bits & kChangedPseudo)
        SetUnitPseudoFlag(plan, unit, row.pseudo);
    if (bits & kChangedHours)
        SetUnitHours(plan, unit, row.hours);
    if (bits & kChangedClass)
        ReplaceUnitClass(plan, unit, unit, row.klasse);
    if (bits & kChangedTeacher)
        ReplaceUnitTeacherKeepingSpecialHours(plan, unit, row.teacher, false);
    if (bits & kChangedSubject)
        ReplaceUnitSubject(plan, unit, row.subject);
    if (bits & kChangedRoom)
        ChangeTeacherRoomAtSlot(plan, teacher, slot, row.room);
}

// The meaning of item depends on mode: for a new or old unit it says how to combine the entry with
// the lesson in the slot, otherwise it acts on the unit of the listed row. stopped reports that a
// check refused the choice before anything was changed.
ChoiceResult ExecuteChoice(tdaten2& plan, const PanelCell& cell, const ChoiceRequest& request)
{
    ChoiceResult result;
    if (request.item < 0)
        return result;
    if (request.mode == kChoiceNewUnit || request.mode == kChoiceOldUnit) {
        const std::size_t t = lessonAt(plan, cell);
        if (t == 0)
            return result;
        std::size_t e = entryUnit(plan, request.entry);
        switch (request.item) {
        case 0:
            if (e != 0 && !canCoupleExistingUnit(plan, t, e)) {
                result.stopped = true;
                return result;
            }
            // Full coupling needs equal hours. canCoupleExistingUnit has ruled out a larger e, so
            // raising is enough: e with 3 goes to 4 when t has 4.
            if (e != 0 && weeklyHours(plan, e) < weeklyHours(plan, t)) {
                ShowPlainMessage("Die Stundenzahl der schon existierenden Einheit " +
                                 FormatUnitText(plan, static_cast<int>(e)) + "\r\nwurde angepasst und auf " +
                                 std::to_string(weeklyHours(plan, t)) + " erh\xF6ht.");
                setWantedHours(plan, e, weeklyHours(plan, t));
            }
            CoupleEntryToUnit(plan, request.entry, t, e);
            result.reorder = true;
            return result;
        case 1: {
            const std::vector<std::size_t> slots = PlacedSlots(plan, t);
            std::vector<std::size_t> unticked;
            int n = 0;
            for (std::size_t i = 0; i < slots.size(); ++i) {
                // ticked runs parallel to slots; positions beyond its end count as not ticked.
                if (i < request.ticked.size() && request.ticked[i])
                    ++n;
                else
                    unticked.push_back(slots[i]);
            }
            if (n == 0) {
                // Coupling for no hour at all would leave the entry without a lesson.
                ShowPlainMessage("W\xE4hlen Sie zuerst die Stunden aus, f\xFCr die angekoppelt werden soll.");
                result.stopped = true;
                return result;
            }
            if (e != 0) {
                if (!canCoupleExistingUnit(plan, t, e)) {
                    result.stopped = true;
                    return result;
                }
                // After the split t keeps exactly the n ticked hours, so an existing unit must
                // have that many to be coupled to it.
                if (weeklyHours(plan, e) != n) {
                    ShowPlainMessage("Bei bereits existierenden Einheiten (hier: " +
                                     FormatUnitText(plan, static_cast<int>(e)) + " ) muss die Stundenzahl (hier: " +
                                     std::to_string(weeklyHours(plan, e)) +
                                     ")\r\nbeim teilweisen Ankoppeln gleich der ausgew\xE4hlten Stundenzahl (hier: " +
                                     std::to_string(n) + " ) sein.");
                    result.stopped = true;
                    return result;
                }
            }
            // With every placed lesson ticked there is nothing to move to a second ring, so
            // splitting is skipped.
            if (unticked.empty()) {
                ShowPlainMessage("Es sind alle verplanten Stunden ausgew\xE4hlt.\rDeshalb erfolgt ein vollst\xE4ndiges "
                                 "Ankoppeln.");
                CoupleEntryToUnit(plan, request.entry, t, e);
            } else {
                if (e == 0 && std::max(1, request.entry.hours) != n)
                    ShowPlainMessage("Die Stundenzahl der neuen Einheit wird an die ausgew\xE4hlten Stunden " +
                                     std::to_string(n) + " angepasst.");
                // The slots not ticked are the ones that move away to the copies; the ticked
                // lessons stay with t, where the entry joins them.
                SplitAndCouple(plan, request.entry, t, unticked, e);
            }
            result.reorder = true;
            return result;
        }
        case 2:
        case 3: {
            const auto kind = static_cast<std::uint8_t>(cell.kind);
            // Replacing the lesson by a unit that exists is one action; a new unit or a lesson
            // made pseudo changes the units, and the history goes.
            if (request.item == 2 && request.mode != kChoiceNewUnit) {
                ReplaceEntryAtSlot(plan, kind, cell.entity, cell.slot, e);
            } else {
                // Item 2 removes the old lesson, while item 3 leaves it in the plan as a pseudo
                // unit. A failed removal clears ready, so no new unit is created for a slot that
                // is still taken.
                bool ready = true;
                if (request.item == 2)
                    ready = RemoveEntryAt(plan, kind, cell.entity, cell.slot).done;
                else
                    SetUnitPseudoFlag(plan, t, true);
                if (ready && request.mode == kChoiceNewUnit) {
                    const RowValues& v = request.entry;
                    if (CreatePanelUnit(plan, v.teacher, v.klasse, v.pseudo, std::max(1, v.hours), v.subject))
                        e = plan.EinheitenZahl;
                }
                // e is the unit found or just created; 0 is passed if the old lesson could not be
                // removed.
                PlaceAfterUnitChange(plan, kind, cell.entity, ready ? e : 0, cell.slot);
            }
            result.reorder = request.mode == kChoiceNewUnit;
            return result;
        }
        default: return result;
        }
    }
    const std::size_t u = request.rowUnit;
    if (!plan.unit(u))
        return result;
    switch (request.item) {
    case 0:
        DeleteUnit(plan, u);
        result.reorder = true;
        break;
    case 1:
        // Takes out this one lesson and keeps the unit, so the placed count of its coupling has to
        // be brought up to date.
        RemoveUnitFromSlot(plan, u, cell.slot);
        UpdateCouplingPlacedCount(plan, u);
        break;
    case 2:
        // Matches ChoiceItems, which offers the third text in this mode alone.
        if (request.mode == kChoiceChangedUnit)
            ApplyRowChanges(plan, u, cell.slot, request.row);
        break;
    default: break;
    }
    return result;
}

// Reordering precedes both messages, so that forms reading the plan in response see the final unit
// numbers.
void NotifyChange(tdaten2& plan, bool reorder)
{
    if (reorder)
        ReorderUnitsByCoupling(plan);
    BroadcastFormMessage(MsgPlaeneRefresh, 4095, 0);
    BroadcastFormMessage(MsgPlaneditorSetzen, 1, 0);
}

} // namespace korva::writer_panel
