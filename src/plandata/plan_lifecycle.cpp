/*
 * Builds, empties, copies and moves whole plans, and adds single records to a plan's tables. The
 * whole-plan functions work on the `PlanRecordFields` part of `tdaten2` and fall back on one
 * common empty state. For teachers, classes, subjects and rooms an adder checks the limit, has the
 * matching allocator place a record one past the count, raises the count, sets the defaults and
 * writes the names last. Per-slot arrays take their length from `SlotZahl` at the moment of
 * allocation, so the time grid has to be set before teachers, classes or rooms are created.
 */
#include "plandata/plan_lifecycle.h"

#include "plandata/program_state.h"
#include "plandata/record_defaults.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include "platform/dialog_service.h"

#include <limits>
#include <new>

namespace korva {

namespace {

// A row's position is the number of the special hour, and plan entries refer to it negated: -8, a
// teacher's free day, leads to row 8. Reordering rows would change the meaning of stored entries
// and of the number lists in `SetDefaultSpecialHours`. Umlauts are hex escapes, which swallow
// following hex digits, so a text with a letter a to f right after one needs a split literal.
struct BuiltInSpecialHour {
    const char* kuerzel;
    const char* name;
    std::uint16_t flags;
};

// Special hours 0..14; blanks inside the short names belong to them.
constexpr BuiltInSpecialHour kBuiltInSpecialHours[] = {
    {"  .", "", kSonderK | kSonderL | kSonderR | kSonderH},
    {" ----", "------------", kSonderK | kSonderL | kSonderR},
    {" ****", "************", 0},
    {" ++++", "++blockiert+", 0},
    {"Spr.st", "Sprechstunde", kSonderL | kSonderH},
    {" Pr\xE4s.", "Pr\xE4senz", kSonderL | kSonderH},
    {" P.Rat", "Personalrat", kSonderP | kSonderU},
    {" Dir. ", "Direktorat", kSonderD | kSonderU},
    {" frei ", "Freier Tag", kSonderH},
    {"Semin.", "Seminarsitzung", kSonderL | kSonderU},
    {" ++++", "Tempor\xE4r blockiert", 0},
    {" XXX", "", kSonderH},
    {"Verf.", "Verf\xFCgungsstunde", kSonderL | kSonderH},
    {"Mittag", "Mittagspause", kSonderK},
    {"(-)", "(-)", 0},
};
// Has to stay the index of the table's last row, since loops up to it read the table without
// another bound.
constexpr std::size_t kLastBuiltIn = 14;
constexpr std::size_t kLastReserved = 20;

// The record block without element records, as `InitPlanData` leaves it.
void resetToEmpty(tdaten2& plan)
{
    // Only the base part is assigned. Assigning a fresh `tdaten2` would run its constructor, which
    // comes back here and would recurse without end.
    static_cast<PlanRecordFields&>(plan) = PlanRecordFields{};
    plan.Kopplungen.alloc(0);
    SetDefaultWeek(plan);
    SetDefaultSpecialHours(plan, false);
}

// One element more than there are slots, so that slots 1..SlotZahl index directly: 50 slots give
// 51 elements, with index 0 outside the week.
template <class T>
SlotArray<T> slotArray(const tdaten2& plan)
{
    return SlotArray<T>(std::size_t{plan.SlotZahl} + 1);
}

} // namespace

tdaten2::tdaten2()
{
    InitPlanData(*this);
}

void InitPlanData(tdaten2& plan)
{
    resetToEmpty(plan);
}

void FreePlanData(tdaten2& plan)
{
    // The empty coupling 0 is allocated again, so a freed plan is as usable as a new one.
    resetToEmpty(plan);
}

bool CopyPlanData(const tdaten2& source, tdaten2& target)
{
    if (&source == &target)
        return true;
    try {
        // Built aside first, so that running out of memory leaves the target as it was.
        auto copy = std::make_unique<PlanRecordFields>(static_cast<const PlanRecordFields&>(source));
        // The allocating copy is complete by now; the target's old contents are given up only
        // here.
        static_cast<PlanRecordFields&>(target) = std::move(*copy);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void MovePlanData(tdaten2& source, tdaten2& target)
{
    // Without this test a plan moved onto itself would be emptied by the reset below.
    if (&source == &target)
        return;
    static_cast<PlanRecordFields&>(target) = std::move(static_cast<PlanRecordFields&>(source));
    // The moved-from fields are not a usable plan; the reset gives the source its coupling 0,
    // default week and special hours back.
    resetToEmpty(source);
}

bool ReplacePlanWithCopy(tdaten2& plan, const tdaten2& source)
{
    if (&plan == &source)
        return true;
    std::unique_ptr<tdaten2> fresh;
    try {
        fresh = std::make_unique<tdaten2>();
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!CopyPlanData(source, *fresh))
        return false;
    // Both steps that can run out of memory lie behind. From here on, pointers to the plan's
    // former element records are invalid.
    FreePlanData(plan);
    MovePlanData(*fresh, plan);
    return true;
}

std::unique_ptr<tdaten2> MakeTrialCopy(const tdaten2& plan)
{
    std::unique_ptr<tdaten2> copy;
    try {
        copy = std::make_unique<tdaten2>();
    } catch (const std::bad_alloc&) {
    }
    // A failed construction and a failed copy end in the same message. The partial copy is
    // released before the dialog opens, and callers need to test only for nullptr.
    if (!copy || !CopyPlanData(plan, *copy)) {
        copy.reset();
        platform::Message message;
        message.text = "Zu wenig Arbeitsspeicher!";
        platform::dialogs().message(message);
    }
    return copy;
}

bool AllocTeacher(tdaten2& plan, std::size_t n)
{
    TLehrer* t = plan.Lehrer.alloc(n);
    if (!t)
        return false;
    // The arrays do not follow later changes of `SlotZahl`; a new grid needs them allocated anew.
    t->Plan = slotArray<std::int16_t>(plan);
    t->Raeume = slotArray<TRaumliste>(plan);
    return true;
}

bool AllocClass(tdaten2& plan, std::size_t n)
{
    tkla2* k = plan.Klassen.alloc(n);
    if (!k)
        return false;
    k->Plan = slotArray<std::int16_t>(plan);
    k->Slotflags = slotArray<std::uint8_t>(plan);
    return true;
}

bool AllocRoom(tdaten2& plan, std::size_t n)
{
    TRaum* r = plan.Raeume.alloc(n);
    if (!r)
        return false;
    r->Belegung = slotArray<TRaumbelegung>(plan);
    return true;
}

bool AllocSubject(tdaten2& plan, std::size_t n) { return plan.Faecher.alloc(n) != nullptr; }
bool AllocUnit(tdaten2& plan, std::size_t n) { return plan.Einheiten.alloc(n) != nullptr; }
bool AllocSubjectRoomGroup(tdaten2& plan, std::size_t n) { return plan.Fachraumgruppen.alloc(n) != nullptr; }
bool AllocPersonList(tdaten2& plan, std::size_t n) { return plan.Personenlisten.alloc(n) != nullptr; }
bool AllocCondition(tdaten2& plan, std::size_t n) { return plan.Bedingungen.alloc(n) != nullptr; }

bool AllocTimeWishGrid(const tdaten2& plan, TZeitwunschtabelle& table)
{
    // Wishes already in the table are discarded.
    table.Werte.assign(std::size_t{plan.SlotZahl} + 1, 3);
    return true;
}

bool AllocSupervisionPlace(tdaten2& plan, std::size_t n)
{
    // The limit is tested against the count, not against n, so with a full table even replacing an
    // existing place is refused.
    return plan.AufsichtsorteZahl < kMaxAufsichtsorte && plan.Aufsichtsorte.alloc(n) != nullptr;
}

bool AllocSupervisionTime(tdaten2& plan, std::size_t n)
{
    return plan.AufsichtszeitenZahl < kMaxAufsichtszeiten && plan.Aufsichtszeiten.alloc(n) != nullptr;
}

bool NewSchoolType(tdaten2& plan, std::size_t n, std::string_view name)
{
    TSchultyp* typ = plan.Schultypen.alloc(n);
    if (!typ)
        return false;
    typ->Name = name;
    return true;
}

bool AddTeacher(tdaten2& plan, std::string_view text)
{
    // The count rises only after the allocation succeeded: with 4 teachers, record 5 is placed
    // first and `LehrerZahl` then becomes 5. A refusal leaves it at 4.
    if (plan.LehrerZahl >= kMaxLehrer || !AllocTeacher(plan, plan.LehrerZahl + 1u))
        return false;
    const std::size_t n = ++plan.LehrerZahl;
    InitTeacher(plan, n);
    // The names follow `InitTeacher` so that no default can overwrite them.
    TLehrer& t = *plan.Lehrer[n];
    t.Kuerzel = text;
    t.Planname = text;
    t.Name = text;
    return true;
}

bool AddClass(tdaten2& plan, std::string_view text)
{
    if (plan.KlassenZahl >= kMaxKlassen || !AllocClass(plan, plan.KlassenZahl + 1u))
        return false;
    const std::size_t n = ++plan.KlassenZahl;
    InitClass(plan, n);
    tkla2& k = *plan.Klassen[n];
    k.Kuerzel = text;
    k.Planname = text;
    k.ASVName = std::string(text);
    return true;
}

bool AddSubject(tdaten2& plan, std::string_view text)
{
    if (plan.FaecherZahl >= kMaxFaecher || !AllocSubject(plan, plan.FaecherZahl + 1u))
        return false;
    TFach* f = plan.Faecher[plan.FaecherZahl + 1u];
    if (!f)
        return false;
    const std::size_t n = ++plan.FaecherZahl;
    InitSubject(plan, n);
    f->Kuerzel = text;
    f->Planname = text;
    return true;
}

bool AddRoom(tdaten2& plan, std::string_view text)
{
    if (plan.RaeumeZahl >= kMaxRaeume || !AllocRoom(plan, plan.RaeumeZahl + 1u))
        return false;
    const std::size_t n = ++plan.RaeumeZahl;
    InitRoom(plan, n);
    plan.Raeume[n]->Kuerzel = text;
    plan.Raeume[n]->Planname = text;
    return true;
}

int AddCoupling(tdaten2& plan, std::uint16_t& number)
{
    // Cleared first, so a refused call never leaves an old number with the caller.
    number = 0;
    TKopplung* k = plan.Kopplungen.append(plan.KopplungenZahl);
    if (!k)
        return 0;
    k->Farbe = programState().pcKopplung;
    // `append` works on the count itself, which is therefore read afterwards as the new number.
    number = plan.KopplungenZahl;
    return 1;
}

std::uint16_t AppendLessonUnit(tdaten2& plan)
{
    // 0 can signal failure because lesson units count from 1; in a plan entry 0 means a free slot.
    if (!plan.Einheiten.append(plan.EinheitenZahl))
        return 0;
    InitLessonUnit(plan, plan.EinheitenZahl);
    return plan.EinheitenZahl;
}

// The number stays within `LehrerZahl`, so loops over teachers must expect a missing record, as
// `ScaleTeacherValuesForFile` does.
void FreeTeacher(tdaten2& plan, std::size_t n) { plan.Lehrer.reset(n); }
void FreeClass(tdaten2& plan, std::size_t n) { plan.Klassen.reset(n); }
void FreeRoom(tdaten2& plan, std::size_t n) { plan.Raeume.reset(n); }

void SetDefaultSpecialHours(tdaten2& plan, bool keepNames)
{
    auto& hours = plan.Sonderstunden;
    if (!keepNames) {
        for (auto& hour : hours)
            hour = TSonderstunde{};
        for (std::size_t n = 0; n <= kLastBuiltIn; ++n) {
            hours[n].Kuerzel = kBuiltInSpecialHours[n].kuerzel;
            hours[n].Name = kBuiltInSpecialHours[n].name;
            hours[n].Flags = kBuiltInSpecialHours[n].flags;
        }
        plan.SonderstundenMax = kLastReserved;
    } else {
        // Short names are rewritten even with `keepNames`; of hours 0..14 only the long names
        // survive. Hours 2, 3, 10 and 14 also keep their flags as they are.
        for (std::size_t n = 0; n <= kLastBuiltIn; ++n)
            hours[n].Kuerzel = kBuiltInSpecialHours[n].kuerzel;
        for (std::size_t n : {0, 1, 8, 11, 13})
            hours[n].Flags = kBuiltInSpecialHours[n].flags;
        // The gap/lesson choice (H, U) is the user's; the rest of the flags is fixed.
        auto keepChoice = [&](std::size_t n, std::uint16_t fixed) {
            // Hour 4 read with L and U keeps U and gets L again, although its built-in choice is
            // H. Any flag other than H and U is dropped.
            hours[n].Flags = static_cast<std::uint16_t>((hours[n].Flags & (kSonderH | kSonderU)) | fixed);
        };
        for (std::size_t n : {4, 5, 9, 12})
            keepChoice(n, kSonderL);
        keepChoice(6, kSonderP);
        keepChoice(7, kSonderD);
    }
    // Runs in both modes, so names read for hours 15..20 are replaced too.
    for (std::size_t n = kLastBuiltIn + 1; n <= kLastReserved; ++n)
        hours[n] = TSonderstunde{"Res.", "", 0};
}

void ScaleTeacherValuesForFile(tdaten2& plan, int mode)
{
    auto scale = [mode](std::int32_t& value) {
        if (mode == -1) {
            // Integer division cuts toward zero: 1999 becomes 1 and -1999 becomes -1.
            value /= 1000;
            return;
        }
        // Values too large to scale are kept at the limit instead of wrapping around.
        const std::int64_t scaled = std::int64_t{value} * 1000;
        // 3,000,000 would become 3,000,000,000 and is held at 2,147,483,647; dividing later gives
        // 2,147,483, not the old value. The product is formed in 64 bits because it could overflow
        // before the clamp.
        value = static_cast<std::int32_t>(std::clamp<std::int64_t>(
            scaled, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    };
    for (std::size_t n = 1; n <= plan.LehrerZahl; ++n) {
        TLehrer* t = plan.teacher(n);
        if (!t)
            continue;
        for (std::int32_t* value : {&t->UPZ, &t->Ermaessigungen, &t->Anrechnungen, &t->EchtesDeputat,
                                    &t->Arbeitszeitkonto, &t->Mehrung, &t->Minderung, &t->AbzugSumme})
            scale(*value);
    }
}

} // namespace korva
