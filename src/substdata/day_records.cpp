/*
 * Keeps the entries and extra-work records of a day or permanent plan in arrays counted from 1,
 * and adds, removes, searches, sorts and codes them. Element 0 is unused, and the entry behind the
 * last is reset to blank when entries are added or removed. Absences are inserted ahead of the
 * substitutions, and the sort relies on that by skipping the leading ones. DeleteDayEntry and
 * RemoveExtraWorkRecord call the context's hooks before anything moves, since the hooks go by
 * index. A changed absence reason spreads to the absent teacher's lessons and reaches the journal
 * if one is set.
 */
#include "substdata/day_records.h"

#include "plandata/entity_kinds.h"
#include "plandata/message_boxes.h"
#include "plandata/tdaten2.h"
#include "substdata/day_lessons.h"
#include "substdata/subst_context.h"

#include <algorithm>
#include <new>

namespace korva {

// Entries store the row number, not the letter, so moving rows changes the meaning of Kategorie in
// existing entries. Row 0 must stay the neutral one because CodeIndexOfLetter returns 0 for an
// unknown letter.
const std::array<TCodeEintrag, 4> Vertretungskategorien{{
    {'0', "(keine Angabe)"},
    {'k', "Lehrkraft der Klasse"},
    {'f', "Lehrkraft mit ausfallendem Fach"},
    {'s', "andere Lehrkraft"},
}};

// Art holds the row number: 'm' is stored as 3. Umlauts are written as single bytes, so these
// texts are not UTF-8.
const std::array<TCodeEintrag, 8> Vertretungsarten{{
    {'0', "(keine Angabe)"},
    {'v', "Verlegung"},
    {'z', "Zusammenlegung"},
    {'m', "Mehrarbeit"},
    {'a', "Anstelle anderer Stunde"},
    {'r', "Mobile Reserve"},
    {'i', "Mitf\xFChrung"},
    {'e', "entf\xE4llt"},
}};

const std::array<TCodeEintrag, 4> Klassenabwesenheitsarten{{
    {'0', "keine Gegenrechnung ausf. Stunden"},
    {'g', "Gegenrechnung ausfallender Stunden"},
    {'D', "Distanzunterr. ganze Klasse"},
    {'d', "Distanzunterr. Teilklasse"},
}};

namespace {

constexpr const char* kFullMessage = "Maximalzahl f\xFCr Vertretungen erreicht!";

bool validRecordIndex(const TTagesplan& day, std::size_t index) { return index >= 1 && index <= day.EintragZahl; }

// The code setters are handed indices by the windows; one outside the record is a fault of
// the caller, reported as the system reports internal inconsistencies.
bool checkSetterIndex(const TTagesplan& day, std::size_t index)
{
    // The upper limit is the array, not EintragZahl, so codes can also be set in an entry that is
    // not counted yet.
    if (index >= 1 && index < day.Eintraege.size())
        return true;
    ShowWarning("Programmfehler V1");
    return false;
}

// Call it after the change: the old state comes as a copy, the new one is reached through day and
// index.
void journalChanged(SubstContext& ctx, TTagesplan& day, const TVertretungseintrag& previous, std::size_t index,
                    bool journal)
{
    if (journal && ctx.Journal)
        ctx.Journal->JournalChangedEntry(day, previous, index, false);
}

} // namespace

// Returns null when memory for the day or its arrays runs out. The day keeps only a pointer to the
// plan, so the plan must outlive it.
std::unique_ptr<TTagesplan> AllocDayPlan(const SubstContext& ctx, tdaten2* plan, bool permanent)
{
    std::unique_ptr<TTagesplan> day(new (std::nothrow) TTagesplan);
    if (!day)
        return nullptr;
    try {
        // Two more than the limit, because element 0 is unused and a blank entry must fit behind
        // the last. A limit of 100 would give entries 1 to 100 and the blank one at 101.
        day->Eintraege.resize((permanent ? kMaxPermanentEntries : kMaxDayEntries) + 2);
        day->Mehrarbeit.resize(kMaxExtraWorkRecords + 1);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    for (auto& e : day->Eintraege)
        ResetDayEntry(ctx, e);
    day->Plan = plan;
    return day;
}

void FreeDayPlan(std::unique_ptr<TTagesplan>& day) { day.reset(); }

// Datum does double duty: values up to the limit mark a permanent plan, larger ones a single day.
bool IsPermanentPlan(const SubstContext& ctx, const TTagesplan& day) { return day.Datum <= ctx.PlanZahlGrenze(); }

void ResetDayEntry(const SubstContext& ctx, TVertretungseintrag& entry)
{
    entry = TVertretungseintrag{};
    entry.VonDatum = entry.BisDatum = ctx.Arbeitsdatum;
}

bool ReserveDayEntry(const SubstContext& ctx, TTagesplan& day)
{
    const std::size_t limit = IsPermanentPlan(ctx, day) ? kMaxPermanentEntries : kMaxDayEntries;
    // Only the count grows here; the new last entry keeps its old contents, so callers must reset
    // or fill it.
    if (day.EintragZahl < std::min(limit, day.capacity())) {
        ++day.EintragZahl;
        return true;
    }
    ShowWarning(kFullMessage);
    return false;
}

bool AppendDayEntry(const SubstContext& ctx, TTagesplan& day)
{
    if (!ReserveDayEntry(ctx, day))
        return false;
    ResetDayEntry(ctx, day.Eintraege[day.EintragZahl]);
    // Renews the blank entry behind the last; the spare elements from AllocDayPlan keep this index
    // valid even on a full plan.
    ResetDayEntry(ctx, day.Eintraege[day.EintragZahl + 1u]);
    return true;
}

bool InsertDayEntry(const SubstContext& ctx, TTagesplan& day, std::size_t position)
{
    // Checked before room is reserved, so a bad position leaves the count alone. EintragZahl + 1
    // is allowed and appends.
    if (position < 1 || position > std::size_t{day.EintragZahl} + 1)
        return false;
    if (!ReserveDayEntry(ctx, day))
        return false;
    // Works from the back so that nothing is overwritten before it has moved. With 3 entries and
    // position 2 the count is already 4: 3 goes to 4, then 2 to 3.
    for (std::size_t i = day.EintragZahl; i > position; --i)
        day.Eintraege[i] = day.Eintraege[i - 1];
    ResetDayEntry(ctx, day.Eintraege[position]);
    ResetDayEntry(ctx, day.Eintraege[day.EintragZahl + 1u]);
    return true;
}

bool InsertAbsenceEntry(const SubstContext& ctx, TTagesplan& day, std::size_t& position)
{
    if (!ReserveDayEntry(ctx, day))
        return false;
    position = std::clamp<std::size_t>(position, 1, day.EintragZahl);
    // Steps back over substitutions until the entry before is an absence or the top is reached.
    // With two absences and two substitutions, a requested 9 is clamped to 5 and ends at 3. The
    // caller gets the final place back through position.
    while (position > 1 && !day.Eintraege[position - 1].isAbsence())
        --position;
    for (std::size_t i = day.EintragZahl; i > position; --i)
        day.Eintraege[i] = day.Eintraege[i - 1];
    TVertretungseintrag& e = day.Eintraege[position];
    ResetDayEntry(ctx, e);
    e.Flags = EntryFlag::Absence;
    // All bits set cover every period, so the absence lasts the full day until a caller narrows
    // the mask.
    e.Stundenmaske = 0xFFFFFFFFu;
    ResetDayEntry(ctx, day.Eintraege[day.EintragZahl + 1u]);
    return true;
}

bool AddAbsenceEntry(SubstContext& ctx, TTagesplan& day, const TVertretungseintrag& entry, bool journal)
{
    // A high start lets InsertAbsenceEntry walk back from the end, which puts the new absence
    // behind the existing ones.
    std::size_t position = kMaxPermanentEntries;
    if (!InsertAbsenceEntry(ctx, day, position))
        return false;
    day.Eintraege[position] = entry;
    day.Eintraege[position].Flags |= EntryFlag::Absence;
    if (journal && ctx.Journal)
        ctx.Journal->JournalAddedOrRemovedEntry(day, day.Eintraege[position], 2);
    return true;
}

bool AddSubstitutionEntry(const SubstContext& ctx, TTagesplan& day, const TVertretungseintrag& entry)
{
    if (!AppendDayEntry(ctx, day))
        return false;
    // The copy brings its own flags, so Absence has to be cleared afterwards, not before.
    day.Eintraege[day.EintragZahl] = entry;
    day.Eintraege[day.EintragZahl].Flags &= ~EntryFlag::Absence;
    return true;
}

void RemoveLastDayEntry(const SubstContext& ctx, TTagesplan& day)
{
    if (day.EintragZahl == 0)
        return;
    // Reset before the count drops, so the freed entry becomes the blank one behind the new last.
    ResetDayEntry(ctx, day.Eintraege[day.EintragZahl]);
    --day.EintragZahl;
}

void DeleteDayEntry(SubstContext& ctx, TTagesplan& day, std::size_t index)
{
    if (!validRecordIndex(day, index))
        return;
    // Must run before the shift, while the index still names the entry to be removed. ctx.Hooks
    // has to be set.
    ctx.Hooks->BookEntryExtraWork(ctx, day, index, true);
    // With 4 entries and index 2, 3 goes to 2 and 4 to 3; RemoveLastDayEntry then clears the
    // doubled last one.
    for (std::size_t i = index; i < day.EintragZahl; ++i)
        day.Eintraege[i] = day.Eintraege[i + 1];
    RemoveLastDayEntry(ctx, day);
}

void RemoveDayEntry(SubstContext& ctx, TTagesplan& day, std::size_t index)
{
    DeleteDayEntry(ctx, day, index);
    // DeleteDayEntry leaves this mark alone; this variant is for removals that count as a change
    // of the day.
    day.Geaendert = 1;
}

void ClearDayPlan(SubstContext& ctx, TTagesplan& day)
{
    while (day.EintragZahl > 0)
        RemoveDayEntry(ctx, day, day.EintragZahl);
    // In the timetable planner the records are left alone; their removal is bookkeeping.
    if (!ctx.isSubstitutionPlanner())
        return;
    // The return above also keeps this loop finite: outside the substitution planner
    // RemoveExtraWorkRecord does nothing and the count would not fall.
    while (day.MehrarbeitZahl > 0)
        RemoveExtraWorkRecord(ctx, day, day.MehrarbeitZahl);
}

void PurgeExpiredPermanentEntries(SubstContext& ctx, TTagesplan& day)
{
    if (!IsPermanentPlan(ctx, day) || !ctx.Optionen.Autoloesch)
        return;
    // With today at 45000 the limit is 44985: an entry ending on 44985 goes, one ending on 44986
    // stays.
    const std::int32_t limit = ctx.Tagesdatum() - 15;
    // Runs backwards because a removal pulls later entries down onto i, and those have been
    // checked already.
    for (std::size_t i = day.EintragZahl; i >= 1; --i) {
        if (day.Eintraege[i].BisDatum <= limit) {
            for (std::size_t j = i; j < day.EintragZahl; ++j)
                day.Eintraege[j] = day.Eintraege[j + 1];
            RemoveLastDayEntry(ctx, day);
        }
    }
}

bool AppendExtraWorkRecord(const SubstContext& ctx, TTagesplan& day)
{
    // True means here that there was nothing to do, so success does not prove that MehrarbeitZahl
    // has grown.
    if (!ctx.isSubstitutionPlanner())
        return true;
    if (day.MehrarbeitZahl >= kMaxExtraWorkRecords || day.MehrarbeitZahl + 1u >= day.Mehrarbeit.size())
        return false;
    day.Mehrarbeit[++day.MehrarbeitZahl] = TMehrarbeitseintrag{};
    return true;
}

bool RemoveLastExtraWorkRecord(const SubstContext& ctx, TTagesplan& day)
{
    if (!ctx.isSubstitutionPlanner())
        return true;
    if (day.MehrarbeitZahl == 0)
        return false;
    // Drops the record without the unbooking hook; RemoveExtraWorkRecord is the one that calls it.
    day.Mehrarbeit[day.MehrarbeitZahl--] = TMehrarbeitseintrag{};
    return true;
}

void RemoveExtraWorkRecord(SubstContext& ctx, TTagesplan& day, std::size_t index)
{
    if (!ctx.isSubstitutionPlanner() || index < 1 || index > day.MehrarbeitZahl)
        return;
    // The hook gets the index, so it must run before later records move down.
    ctx.Hooks->UnbookExtraWorkRecord(ctx, day, index);
    for (std::size_t i = index; i < day.MehrarbeitZahl; ++i)
        day.Mehrarbeit[i] = day.Mehrarbeit[i + 1];
    day.Mehrarbeit[day.MehrarbeitZahl--] = TMehrarbeitseintrag{};
    day.Geaendert = 1;
}

// --- searches ---

std::size_t FindMatchingEntry(const TTagesplan& day, const TVertretungseintrag& entry)
{
    // Slot, teacher and record type must agree, then the flags of the searched entry add
    // conditions. The first hit wins; 0 means none.
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& e = day.Eintraege[i];
        if (e.Slot != entry.Slot || e.Lehrer != entry.Lehrer ||
            (e.Flags & EntryFlag::RecordTypeMask) != (entry.Flags & EntryFlag::RecordTypeMask))
            continue;
        // Slot and teacher do not tell exams apart, so Vertretungsraum and the period mask must
        // agree as well.
        if (entry.has(EntryFlag::Exam) &&
            (e.Vertretungsraum != entry.Vertretungsraum || e.Stundenmaske != entry.Stundenmaske))
            continue;
        if (entry.has(EntryFlag::SplitLesson) && e.Klasse != entry.Klasse)
            continue;
        if (entry.has(EntryFlag::SeveralSubstitutes) && e.Vertreter != entry.Vertreter)
            continue;
        return i;
    }
    return 0;
}

bool IsFullDayMask(const tdaten2& plan, std::uint32_t mask)
{
    // Bit p stands for period p and bit 0 is ignored: with 6 periods a day, 0x7E is already full.
    // The limit of 32 keeps the shift within the mask.
    for (std::size_t p = 1; p <= plan.StundenProTag && p < 32; ++p)
        if ((mask >> p & 1u) == 0)
            return false;
    return true;
}

// Considers only absences covering the whole day. A zero in the filter matches anything, so an
// empty filter finds the first full-day absence.
std::size_t FindAbsenceEntry(const TTagesplan& day, const TVertretungseintrag& filter)
{
    if (!day.Plan)
        return 0;
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& e = day.Eintraege[i];
        if (!e.isAbsence() || !IsFullDayMask(*day.Plan, e.Stundenmaske))
            continue;
        if ((filter.Lehrer == 0 || e.Lehrer == filter.Lehrer) && (filter.Klasse == 0 || e.Klasse == filter.Klasse) &&
            (filter.Raum == 0 || e.Raum == filter.Raum))
            return i;
    }
    return 0;
}

// Looks for another entry in the slot that already deals with the same teacher, room or class. One
// of these three matches must hold; the tests after them can still rule the entry out. The entry
// at index is skipped, so it can be tested while it stands in the record.
bool IsDuplicateSubstitution(const SubstContext& ctx, const TTagesplan& day, std::size_t index, std::uint16_t slot,
                             bool show, std::uint32_t flags, std::uint16_t room, std::uint16_t klasse,
                             std::uint16_t teacher)
{
    const TVertretungseintrag* own = index < day.Eintraege.size() ? &day.Eintraege[index] : nullptr;
    const bool ownIsSupOrSpecial = own && (own->has(EntryFlag::Supervision) || own->has(EntryFlag::SpecialHour));
    const EntryKind kind = entryKindOf(flags);
    const bool permanent = IsPermanentPlan(ctx, day);
    bool found = false;
    for (std::size_t j = 1; j <= day.EintragZahl && !found; ++j) {
        if (j == index)
            continue;
        const TVertretungseintrag& e = day.Eintraege[j];
        if (e.Slot != slot)
            continue;
        const bool byTeacher = teacher > 0 && e.Lehrer == teacher && kind != EntryKind::Schulaufgabe &&
                               e.kind() != EntryKind::Schulaufgabe;
        // A shared room alone is not enough: if a teacher is given, the entry must have that
        // teacher too.
        const bool byRoom = room > 0 && e.Raum == room && (e.Lehrer == teacher || teacher == 0);
        const bool byClass = klasse > 0 && !ownIsSupOrSpecial && !e.has(EntryFlag::Supervision) &&
                             !e.has(EntryFlag::SpecialHour) && e.Klasse == klasse && e.Lehrer == 0;
        if (!byTeacher && !byRoom && !byClass)
            continue;
        // Parts of a split lesson can share a teacher, so they clash only if the class agrees as
        // well.
        if ((flags & EntryFlag::SplitLesson) && !(klasse > 0 && e.Klasse == klasse))
            continue;
        if (e.has(EntryFlag::Absence) || e.has(EntryFlag::WholeSchool))
            continue;
        if ((e.Flags & EntryFlag::Supervision) != (flags & EntryFlag::Supervision))
            continue;
        if ((flags & EntryFlag::Supervision) && own && !(e.Klasse == own->Klasse || e.Klasse == 0 || own->Klasse == 0))
            continue;
        // In a permanent plan only entries with the same start and end date clash.
        if (permanent && own && (e.VonDatum != own->VonDatum || e.BisDatum != own->BisDatum))
            continue;
        if ((flags & EntryFlag::SeveralSubstitutes) || e.has(EntryFlag::SeveralSubstitutes))
            continue;
        found = true;
    }
    // The literal is split after \xFC because the b that follows is a hex digit and would be read
    // into the escape.
    if (found && show)
        ShowWarning("Vertretung tritt mehrfach auf!\r\nEintrag wird nicht \xFC" "bernommen.");
    return found;
}

bool IsAbsenceEntryUsed(const TTagesplan& day, std::size_t index)
{
    if (index < 1 || index >= day.Eintraege.size())
        return false;
    const TVertretungseintrag& e = day.Eintraege[index];
    return e.Lehrer != 0 || e.Klasse != 0 || e.Raum != 0 || e.has(EntryFlag::WholeSchool);
}

// What must be filled depends on the kind: supervisions and special hours need Klasse, exams need
// Vertretungsraum and periods, other entries a slot and one of teacher, class or room.
bool IsSubstitutionEntryUsed(const TTagesplan& day, std::size_t index)
{
    if (index < 1 || index >= day.Eintraege.size())
        return false;
    const TVertretungseintrag& e = day.Eintraege[index];
    if (e.has(EntryFlag::Supervision) || e.has(EntryFlag::SpecialHour))
        return e.Klasse != 0;
    if (e.has(EntryFlag::Exam))
        return e.Vertretungsraum != 0 && e.Stundenmaske != 0;
    return e.Slot != 0 && (e.Lehrer != 0 || e.Klasse != 0 || e.Raum != 0);
}

// --- order ---

namespace {

std::int32_t slotPosition(const tdaten2& plan, const TVertretungseintrag& e)
{
    // Only the low byte names the slot. The factor 24 puts the day first: day 2, period 3 gives
    // 51, day 3, period 1 gives 73.
    const std::size_t slot = e.Slot & 0xFF;
    if (slot > kMaxSlots)
        return 0;
    return plan.SlotTag[slot] * 24 + plan.SlotStunde[slot];
}

std::int32_t examKey(const TVertretungseintrag& e)
{
    // The base 0x18000 lifts exams above the blocks at 0x8000 and 0x10000 in the class keys.
    // Vertretungsraum 2 with mask 0x7E gives 512 + 98304 + 126 = 98942.
    return static_cast<std::int32_t>(e.Vertretungsraum * 256 + 0x18000 + static_cast<std::int32_t>(e.Stundenmaske));
}

std::int32_t supervisionPosition(const tdaten2& plan, const TVertretungseintrag& e)
{
    if (!e.has(EntryFlag::Supervision))
        return 1;
    // Other entries count as 1, so a supervision with Lage 0 sorts ahead of the lessons in its
    // slot and one with 2 behind them.
    return e.Klasse <= kMaxAufsichten ? plan.Aufsichten[e.Klasse].Lage : 1;
}

std::int32_t classKey1(const TVertretungseintrag& e)
{
    // Class 5 gives 5, a special hour with 5 gives 32773 and a supervision with 5 gives 65541, so
    // the kinds form separate blocks.
    std::int32_t key = e.Klasse + (e.has(EntryFlag::Supervision) ? 0x10000 : 0);
    if (e.has(EntryFlag::Exam))
        key = examKey(e);
    if (e.has(EntryFlag::SpecialHour))
        key += 0x8000;
    return key;
}

std::int32_t classKey2(const tdaten2& plan, const TVertretungseintrag& e)
{
    if (e.has(EntryFlag::SpecialHour))
        return e.Klasse + 0x8000;
    if (e.has(EntryFlag::Supervision))
        return e.Klasse + 0x10000;
    if (e.has(EntryFlag::Exam))
        return examKey(e);
    // An entry without a class of its own is sorted under the class of its unit.
    if (e.Klasse == 0 && e.Einheit != 0)
        if (const TEinheit* u = plan.unit(e.Einheit))
            return u->Klasse;
    return e.Klasse;
}

std::int32_t personKey(const TVertretungseintrag& e, std::uint16_t value)
{
    return e.has(EntryFlag::Exam) ? examKey(e) : value;
}

// Keys compared in order; a later entry with keys at most equal goes first.
std::array<std::int32_t, 3> sortKeys(const tdaten2& plan, const TVertretungseintrag& e, int order)
{
    const std::int32_t pos = slotPosition(plan, e);
    switch (order) {
    case 1: return {pos, supervisionPosition(plan, e), classKey1(e)};
    case 2: return {classKey2(plan, e), pos, 0};
    case 3: return {personKey(e, e.Lehrer), pos, 0};
    case 4: return {personKey(e, e.Vertreter), pos, 0};
    case 5: return {personKey(e, e.Raum), pos, 0};
    case 6: return {personKey(e, e.Vertretungsraum), pos, 0};
    default: return {0, 0, 0};
    }
}

} // namespace

// Selection sort: the smallest remaining entry is swapped to the front each time. Indices held by
// a caller no longer fit afterwards.
void SortDayEntries(TTagesplan& day, int order)
{
    if (!day.Plan || order < 1 || order > 6)
        return;
    const tdaten2& plan = *day.Plan;
    std::size_t first = 1;
    while (first <= day.EintragZahl &&
           (day.Eintraege[first].has(EntryFlag::Absence) || day.Eintraege[first].has(EntryFlag::WholeSchool)))
        ++first;
    for (std::size_t p = first; p < day.EintragZahl; ++p) {
        std::size_t best = p;
        auto bestKeys = sortKeys(plan, day.Eintraege[p], order);
        for (std::size_t c = p + 1; c <= day.EintragZahl; ++c) {
            const auto keys = sortKeys(plan, day.Eintraege[c], order);
            // With <= the last of several equal entries is picked, so two neighbours with equal
            // keys change places.
            if (keys <= bestKeys) {
                best = c;
                bestKeys = keys;
            }
        }
        if (best != p)
            std::swap(day.Eintraege[p], day.Eintraege[best]);
    }
}

// --- marks ---

void SetEntryMarked(TTagesplan& day, std::size_t index, bool on)
{
    // An index outside the counted entries is ignored without a message, unlike in the code
    // setters.
    if (!validRecordIndex(day, index))
        return;
    auto& f = day.Eintraege[index].Flags;
    f = on ? (f | EntryFlag::Marked) : (f & ~EntryFlag::Marked);
}

bool IsEntryMarked(const TTagesplan& day, std::size_t index)
{
    return validRecordIndex(day, index) && day.Eintraege[index].has(EntryFlag::Marked);
}

void ClearEntryMarks(TTagesplan& day)
{
    // Visited is a separate bit and keeps its state.
    for (std::size_t i = 1; i <= day.EintragZahl; ++i)
        day.Eintraege[i].Flags &= ~EntryFlag::Marked;
}

void SetEntryVisited(TTagesplan& day, std::size_t index, bool on)
{
    if (!validRecordIndex(day, index))
        return;
    auto& f = day.Eintraege[index].Flags;
    f = on ? (f | EntryFlag::Visited) : (f & ~EntryFlag::Visited);
}

bool IsEntryVisited(const TTagesplan& day, std::size_t index)
{
    return validRecordIndex(day, index) && day.Eintraege[index].has(EntryFlag::Visited);
}

// --- codes ---

std::uint16_t CodeIndexOfLetter(const TCodeEintrag* table, std::size_t count, char letter)
{
    for (std::size_t i = 0; i < count; ++i)
        if (table[i].Zeichen == letter)
            return static_cast<std::uint16_t>(i);
    return 0;
}

int FindAbsenceReasonByLetter(const SubstContext& ctx, char letter)
{
    // A space means no reason and gives 0, while an unknown letter gives -1; callers must test for
    // that before storing the result unsigned.
    if (letter == ' ')
        return 0;
    const auto& reasons = ctx.Listen.Fehlgruende;
    for (std::size_t i = 0; i <= ctx.Listen.FehlgrundZahl && i < reasons.size(); ++i)
        if (reasons[i].Zeichen == letter)
            return static_cast<int>(i);
    return -1;
}

char AbsenceReasonLetter(const SubstContext& ctx, std::uint16_t index)
{
    // Row 0 gives the null character instead of a letter, as does an index beyond the list.
    if (index == 0 || index > ctx.Listen.FehlgrundZahl || index >= ctx.Listen.Fehlgruende.size())
        return 0;
    return ctx.Listen.Fehlgruende[index].Zeichen;
}

namespace {

bool periodInMask(const TTagesplan& day, const TVertretungseintrag& e, std::uint32_t mask)
{
    const std::size_t slot = e.Slot & 0xFF;
    if (!day.Plan || slot > kMaxSlots)
        return false;
    const std::size_t period = day.Plan->SlotStunde[slot];
    // A slot in period 3 is covered when bit 3 of the mask, value 8, is set. Shifting by 32 or
    // more would be undefined, hence the limit.
    return period < 32 && (mask >> period & 1u) != 0;
}

// Hands a changed reason of an absence on to the lessons of the absent teacher that still
// carry the absence's old reason. `same` tells whether an entry carries the old value.
template <class Same, class Assign>
void propagateToLessons(SubstContext& ctx, TTagesplan& day, std::size_t absence, Same same, Assign assign, bool journal,
                        bool markChanged)
{
    const TVertretungseintrag a = day.Eintraege[absence];
    // An absence without a teacher, such as that of a class or room, spreads nothing.
    if (a.Lehrer == 0)
        return;
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        TVertretungseintrag& e = day.Eintraege[i];
        if (i == absence || e.isAbsence() || e.has(EntryFlag::Supervision) || e.has(EntryFlag::SpecialHour))
            continue;
        // Testing the old value spares lessons with a reason of their own: when the absence goes
        // from 2 to 5, a lesson with 2 follows and one with 3 stays.
        if (e.Lehrer != a.Lehrer || !periodInMask(day, e, a.Stundenmaske) || !same(e))
            continue;
        const TVertretungseintrag previous = e;
        assign(e);
        if (markChanged)
            e.Flags |= EntryFlag::Nachtrag;
        journalChanged(ctx, day, previous, i, journal);
    }
}

} // namespace

void SetEntryAbsenceReason(SubstContext& ctx, TTagesplan& day, std::size_t index, char letter, bool journal,
                           bool markChanged)
{
    if (!checkSetterIndex(day, index))
        return;
    const int found = FindAbsenceReasonByLetter(ctx, letter);
    // An unknown letter is stored as 0, the same as no reason.
    const std::uint16_t reason = static_cast<std::uint16_t>(found < 0 ? 0 : found);
    TVertretungseintrag& e = day.Eintraege[index];
    if (e.isAbsence() && e.Fehlgrund != reason) {
        const std::uint16_t old = e.Fehlgrund;
        // Runs while the old reason is still at hand; the absence itself is skipped there and set
        // below.
        propagateToLessons(
            ctx, day, index, [&](const TVertretungseintrag& x) { return x.Fehlgrund == old; },
            [&](TVertretungseintrag& x) { x.Fehlgrund = reason; }, journal, markChanged);
    }
    // Without this return, setting the same reason again would flag and journal a change that did
    // not happen.
    if (e.Fehlgrund == reason)
        return;
    const TVertretungseintrag previous = e;
    e.Fehlgrund = reason;
    if (markChanged)
        e.Flags |= EntryFlag::Nachtrag;
    journalChanged(ctx, day, previous, index, journal);
}

void SetEntryFineReason(SubstContext& ctx, TTagesplan& day, std::size_t index, std::string_view code, bool journal,
                        bool markChanged)
{
    if (!checkSetterIndex(day, index))
        return;
    // Converted first, so that the comparisons below use the form the entries store.
    const ShortStr<5> reason(code);
    TVertretungseintrag& e = day.Eintraege[index];
    if (e.isAbsence() && !(e.Feingrund == reason)) {
        const ShortStr<5> old = e.Feingrund;
        propagateToLessons(
            ctx, day, index, [&](const TVertretungseintrag& x) { return x.Feingrund == old; },
            [&](TVertretungseintrag& x) { x.Feingrund = reason; }, journal, markChanged);
    }
    if (e.Feingrund == reason)
        return;
    const TVertretungseintrag previous = e;
    e.Feingrund = reason;
    if (markChanged)
        e.Flags |= EntryFlag::Nachtrag;
    journalChanged(ctx, day, previous, index, journal);
}

namespace {

void setCode(TTagesplan& day, std::size_t index, std::uint16_t TVertretungseintrag::*field, std::uint16_t value,
             bool markChanged)
{
    TVertretungseintrag& e = day.Eintraege[index];
    // Must be tested before the assignment, or the values would always be equal and Nachtrag never
    // set.
    if (markChanged && e.*field != value)
        e.Flags |= EntryFlag::Nachtrag;
    e.*field = value;
}

} // namespace

void SetEntrySubstitutionType(TTagesplan& day, std::size_t index, char letter, bool markChanged)
{
    if (!checkSetterIndex(day, index))
        return;
    setCode(day, index, &TVertretungseintrag::Art,
            CodeIndexOfLetter(Vertretungsarten.data(), Vertretungsarten.size(), letter), markChanged);
}

void SetEntrySubstituteCategory(TTagesplan& day, std::size_t index, char letter, bool markChanged)
{
    if (!checkSetterIndex(day, index))
        return;
    setCode(day, index, &TVertretungseintrag::Kategorie,
            CodeIndexOfLetter(Vertretungskategorien.data(), Vertretungskategorien.size(), letter), markChanged);
}

// Tries the categories from closest to loosest: 'k' if the substitute teaches exactly these
// classes together, 'f' if he teaches the subject anywhere, else 's'. '0' is for cases where no
// category applies.
void DeriveSubstituteCategory(const SubstContext& ctx, TTagesplan& day, std::size_t index, bool markChanged)
{
    if (!checkSetterIndex(day, index) || !day.Plan)
        return;
    const tdaten2& plan = *day.Plan;
    const TVertretungseintrag& e = day.Eintraege[index];
    auto category = [&]() -> char {
        const std::uint16_t sub = e.Vertreter;
        if (sub == 0 || e.has(EntryFlag::Supervision) || e.has(EntryFlag::SpecialHour) || sub == e.Lehrer)
            return '0';
        const TEinheit* unit = plan.unit(e.Einheit);
        // Such a unit can name another one in Betreut[1]; if the substitute is that unit's
        // teacher, no category is given.
        if (unit && (unit->Flags & 0x200)) {
            const TEinheit* supervising = plan.unit(unit->Betreut[1]);
            if (supervising && supervising->Lehrer == sub)
                return '0';
        }
        TKlassenliste classes;
        CollectLessonClasses(ctx, day, e.Einheit, classes, e.has(EntryFlag::SplitLesson), e.BisDatum, e.VonDatum,
                             e.Slot);
        bool teachesOne = false;
        for (std::size_t i = 1; i <= classes.Anzahl; ++i)
            teachesOne = teachesOne || DoesTeacherTeachClass(plan, sub, classes.Klassen[i]);
        if (teachesOne && (classes.GanzeKlassen || classes.Schuelergruppen)) {
            // Walks the substitute's units with the first class; 0 ends the search and u + 1
            // resumes behind the last hit. teachesOne ensures that the list is not empty, so
            // Klassen[1] is filled.
            for (std::size_t u = FindNextLessonUnit(plan, sub, classes.Klassen[1], 0, 1); u != 0;
                 u = FindNextLessonUnit(plan, sub, classes.Klassen[1], 0, u + 1)) {
                TKlassenliste own;
                CollectLessonClasses(ctx, day, u, own, false, e.BisDatum, e.VonDatum, 0);
                // The lists must agree in number and order: for a lesson of classes 7 and 8, a
                // unit with 7 alone does not give 'k'.
                if (own.Anzahl == classes.Anzahl &&
                    std::equal(own.Klassen.begin() + 1, own.Klassen.begin() + 1 + own.Anzahl,
                               classes.Klassen.begin() + 1))
                    return 'k';
            }
        }
        // Any unit of the plan with this teacher and subject is enough, whatever its classes.
        if (unit) {
            for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
                const TEinheit* x = plan.unit(u);
                if (x && x->Lehrer == sub && x->Fach == unit->Fach)
                    return 'f';
            }
        }
        return 's';
    }();
    // The setter turns the letter into its row, 'k' into 1, and flags the entry only if the value
    // differs.
    SetEntrySubstituteCategory(day, index, category, markChanged);
}

} // namespace korva
