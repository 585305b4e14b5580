/*
 * Keeps the numbered tables of supervision places and duties consistent and decides which teacher
 * may hold a duty. Records refer to each other by number from 1, with 0 for none, so inserting or
 * deleting shifts the later records one by one and rewrites the references as it goes. For the
 * teacher rule, GetSupervisionTeacherFlags turns a duty and a teacher into flags and measures;
 * RateSupervisionTeacher weighs these into a rating, and DescribeSupervisionProblems puts the
 * flags into words. Listing, checking and assigning build on these, with bit 15 of the flags as
 * the refusal. The weights and the switch that rates duties together with presence hours come from
 * the shared SupervisionSettings, so they should be loaded before anything is rated.
 */
#include "rooms/supervisions.h"

#include "rooms/presence_hours.h"

#include "plandata/entity_kinds.h"
#include "plandata/ini_file.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

namespace korva {

namespace {

// Values of a duty's Lage: before the period of its slot, during it, or after it.
constexpr int kVor = 0;
constexpr int kIn = 1;
constexpr int kNach = 2;

// Checked before a slot number indexes SlotTag, SlotStunde or a teacher's Plan.
bool isUsableSlot(const tdaten2& plan, std::size_t slot) { return plan.isValidSlot(slot) && slot <= kMaxSlots; }

} // namespace

// --- places and duties ---

bool SupervisionPlaceNameExists(const tdaten2& plan, std::string_view name, std::size_t except)
{
    // Numbers start at 1, so `except` = 0 leaves no place out of the comparison.
    for (std::size_t o = 1; o <= plan.AufsichtsorteZahl; ++o)
        if (const TAufsichtsort* place = plan.supervisionPlace(o); o != except && place && place->Name.view() == name)
            return true;
    return false;
}

// Duties already at `to` are not touched and would end up sharing the moved place, so callers
// vacate `to` first. The range test uses the table's capacity, not the current count, because an
// insertion moves the last place to count + 1.
void MoveSupervisionPlace(tdaten2& plan, std::size_t from, std::size_t to)
{
    if (from == to || !decltype(plan.Aufsichtsorte)::isValidNumber(from) ||
        !decltype(plan.Aufsichtsorte)::isValidNumber(to))
        return;
    for (std::size_t d = 1; d <= plan.AufsichtenZahl && d <= kMaxAufsichten; ++d)
        if (plan.Aufsichten[d].Ort == from)
            plan.Aufsichten[d].Ort = static_cast<std::uint16_t>(to);
    // After the swap `from` holds whatever lay at `to`; the reset discards it and leaves `from`
    // empty.
    plan.Aufsichtsorte.swapElements(from, to);
    plan.Aufsichtsorte.reset(from);
}

// Makes a gap at `index`, fills it with a fresh record and undoes the shift if that record cannot
// be allocated.
bool InsertSupervisionPlace(tdaten2& plan, std::size_t index)
{
    const std::size_t count = plan.AufsichtsorteZahl;
    if (count >= kMaxAufsichtsorte || index < 1 || index > count + 1)
        return false;
    // Runs from the top down so that each target is already vacated: with 3 places and index 2 it
    // moves 3 to 4, then 2 to 3.
    for (std::size_t o = count; o >= index; --o)
        MoveSupervisionPlace(plan, o, o + 1);
    if (!AllocSupervisionPlace(plan, index)) {
        // Closes the gap again from the bottom up. The count has not been raised yet, so places
        // and duties are back as they were.
        for (std::size_t o = index; o <= count; ++o)
            MoveSupervisionPlace(plan, o + 1, o);
        return false;
    }
    // Raised before the name search, because the former last place now sits at the new count and
    // its name must be compared too.
    ++plan.AufsichtsorteZahl;
    TAufsichtsort& place = *plan.Aufsichtsorte[index];
    // Ends at the first unused number: with "Ort1" and "Ort3" taken the new place becomes "Ort2".
    // The search is finite because the table is.
    for (int n = 1;; ++n) {
        const std::string name = "Ort" + std::to_string(n);
        if (!SupervisionPlaceNameExists(plan, name, index)) {
            place.Name = name;
            break;
        }
    }
    place.Wert = 0;
    return true;
}

void DeleteSupervisionPlace(tdaten2& plan, std::size_t n)
{
    const std::size_t count = plan.AufsichtsorteZahl;
    if (n == 0 || n > count)
        return;
    // Must come before the shift: once place n + 1 has moved to n, its duties carry the number n
    // as well and could not be told from those of the deleted place.
    for (std::size_t d = 1; d <= plan.AufsichtenZahl && d <= kMaxAufsichten; ++d)
        if (plan.Aufsichten[d].Ort == n)
            plan.Aufsichten[d].Ort = 0;
    plan.Aufsichtsorte.reset(n);
    // Runs upwards, so every place moves into the number just vacated.
    for (std::size_t o = n + 1; o <= count; ++o)
        MoveSupervisionPlace(plan, o, o - 1);
    --plan.AufsichtsorteZahl;
}

// Same scheme as for places: detach the duties from time n, drop the record, then close the gap
// from the bottom up. Detached duties count as incomplete, and CheckAllSupervisions deletes them.
void DeleteSupervisionTime(tdaten2& plan, std::size_t n)
{
    const std::size_t count = plan.AufsichtszeitenZahl;
    if (n == 0 || n > count)
        return;
    for (std::size_t d = 1; d <= plan.AufsichtenZahl && d <= kMaxAufsichten; ++d)
        if (plan.Aufsichten[d].Zeit == n)
            plan.Aufsichten[d].Zeit = 0;
    plan.Aufsichtszeiten.reset(n);
    for (std::size_t z = n + 1; z <= count; ++z)
        MoveSupervisionTime(plan, z, z - 1);
    --plan.AufsichtszeitenZahl;
}

// Renumbers a duty in every teacher's list, copies its record and carries its membership in `set`
// along; `set` may be null. The record at `from` stays behind as a copy, so the caller has to
// overwrite or clear it. A list entry that already names `to` would then mean the moved duty, so
// `to` must be free beforehand.
void MoveSupervisionDuty(tdaten2& plan, std::size_t from, std::size_t to, TAuswahlMenge* set)
{
    if (from == to || from < 1 || to < 1 || from > kMaxAufsichten || to > kMaxAufsichten)
        return;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (TLehrer* teacher = plan.teacher(t))
            for (std::size_t pos = 1; pos <= kMaxTeacherDuties; ++pos)
                if (teacher->Aufsichten[pos] == from)
                    teacher->Aufsichten[pos] = static_cast<std::uint16_t>(to);
    plan.Aufsichten[to] = plan.Aufsichten[from];
    if (set) {
        AssignSetMember(to, *set, IsSetMember(from, *set));
        ExcludeSetMember(from, *set);
    }
}

// Shifts from the top down, for the same reason as with places, so no duty is overwritten before
// it has moved.
bool InsertSupervisionDuty(tdaten2& plan, std::size_t index, TAuswahlMenge* set)
{
    const std::size_t count = plan.AufsichtenZahl;
    if (count > kMaxAufsichten - 1 || index < 1 || index > count + 1)
        return false;
    for (std::size_t d = count; d >= index; --d)
        MoveSupervisionDuty(plan, d, d + 1, set);
    ++plan.AufsichtenZahl;
    // After a shift, `index` still holds the copy of the duty that moved up, including its
    // teacher; this replaces it with an empty duty.
    InitSupervision(plan, index);
    // Matters when the duty is appended: nothing is shifted then, so a membership left over at
    // this number would otherwise pass to the new duty.
    if (set)
        ExcludeSetMember(index, *set);
    return true;
}

void DeleteSupervisionDuty(tdaten2& plan, std::size_t n, TAuswahlMenge* set)
{
    const std::size_t count = plan.AufsichtenZahl;
    if (n == 0 || n > count || n > kMaxAufsichten)
        return;
    // The teacher has to let go while the number still means this duty. After the shift the same
    // list entry would stand for the following duty.
    if (plan.Aufsichten[n].Lehrer != 0)
        UnassignSupervision(plan, n);
    if (set)
        ExcludeSetMember(n, *set);
    for (std::size_t d = n + 1; d <= count; ++d)
        MoveSupervisionDuty(plan, d, d - 1, set);
    // Shifting copies records, so the last number still holds a duplicate of the duty now at count
    // - 1, or the deleted duty itself if that was the last.
    plan.Aufsichten[count] = TAufsicht{};
    if (set)
        ExcludeSetMember(count, *set);
    --plan.AufsichtenZahl;
}

// Needs an existing place and an existing time; slot and teacher play no part.
bool IsSupervisionDutyComplete(const tdaten2& plan, std::size_t duty)
{
    if (duty < 1 || duty > plan.AufsichtenZahl || duty > kMaxAufsichten)
        return false;
    const TAufsicht& a = plan.Aufsichten[duty];
    return plan.supervisionPlace(a.Ort) && plan.supervisionTime(a.Zeit);
}

// --- the teacher rule ---

void LoadSupervisionRules(const tnewinifile& ini)
{
    // Starts from the built-in defaults, and each read passes the field's own value as fallback. A
    // missing key therefore gives the default, not the value loaded earlier.
    SupervisionRules r;
    const char* section = "Aufsichten";
    r.together = ini.ReadBool(section, "Gemeinsam", r.together);
    r.withZeroMaximum = ini.ReadBool(section, "MitNullAufsicht", r.withZeroMaximum);
    r.dutyCount = ini.ReadInteger(section, "G_Aufsichtenzahl", r.dutyCount);
    r.lessonCount = ini.ReadInteger(section, "G_Stundenzahl", r.lessonCount);
    r.classLeader = ini.ReadInteger(section, "G_Klassleitung", r.classLeader);
    r.management = ini.ReadInteger(section, "G_Direktorat", r.management);
    r.beforeOrAfter = ini.ReadInteger(section, "G_Nachodervor", r.beforeOrAfter);
    r.beforeAndAfter = ini.ReadInteger(section, "G_Nachundvor", r.beforeAndAfter);
    r.distance = ini.ReadInteger(section, "G_Abstand", r.distance);
    r.tooMany = ini.ReadInteger(section, "G_Zuviel", r.tooMany);
    r.noTeacher = ini.ReadInteger(section, "G_KeinL", r.noTeacher);
    r.dutyCountDay = ini.ReadInteger(section, "G_AufsichtenzahlTag", r.dutyCountDay);
    roomsServices().SupervisionSettings = r;
}

// Section and key names must match those in LoadSupervisionRules, or a saved value is silently
// replaced by its default on the next load.
void SaveSupervisionRules(tnewinifile& ini)
{
    const SupervisionRules& r = roomsServices().SupervisionSettings;
    const char* section = "Aufsichten";
    ini.WriteBool(section, "Gemeinsam", r.together);
    ini.WriteBool(section, "MitNullAufsicht", r.withZeroMaximum);
    ini.WriteInteger(section, "G_Aufsichtenzahl", r.dutyCount);
    ini.WriteInteger(section, "G_Stundenzahl", r.lessonCount);
    ini.WriteInteger(section, "G_Klassleitung", r.classLeader);
    ini.WriteInteger(section, "G_Direktorat", r.management);
    ini.WriteInteger(section, "G_Nachodervor", r.beforeOrAfter);
    ini.WriteInteger(section, "G_Nachundvor", r.beforeAndAfter);
    ini.WriteInteger(section, "G_Abstand", r.distance);
    ini.WriteInteger(section, "G_Zuviel", r.tooMany);
    ini.WriteInteger(section, "G_KeinL", r.noTeacher);
    ini.WriteInteger(section, "G_AufsichtenzahlTag", r.dutyCountDay);
}

namespace {

// Null for 0, for numbers beyond the count and beyond the table, so numbers from teachers' lists
// can be passed in unchecked.
const TAufsicht* dutyAt(const tdaten2& plan, std::size_t duty)
{
    return duty >= 1 && duty <= plan.AufsichtenZahl && duty <= kMaxAufsichten ? &plan.Aufsichten[duty] : nullptr;
}

// Gives 0 for an unusable slot. Two such slots would compare as the same day, so callers test for
// 0 where that matters.
std::size_t usableDayOfSlot(const tdaten2& plan, std::size_t slot) { return isUsableSlot(plan, slot) ? plan.SlotTag[slot] : 0; }

// An unknown teacher or unusable slot reads as 0, the same as a free period.
int teacherEntry(const tdaten2& plan, std::size_t teacher, std::size_t slot)
{
    const TLehrer* t = plan.teacher(teacher);
    return t && isUsableSlot(plan, slot) ? t->Plan[slot] : 0;
}

// Gives 0 when the period lies outside the day, so callers may pass period - 1 or period + 1
// without checking the edges.
std::size_t usableSlotOf(const tdaten2& plan, std::size_t day, int period)
{
    if (period < 1 || period > plan.StundenProTag)
        return 0;
    const std::size_t s = plan.slotAt(day, static_cast<std::size_t>(period));
    return isUsableSlot(plan, s) ? s : 0;
}

// What lies next to the duty at `period`, looking one period further out (`outward`) when the
// teacher is free there.
int neighbourCode(const tdaten2& plan, std::size_t teacher, std::size_t day, int period, int outward)
{
    const std::size_t s = usableSlotOf(plan, day, period);
    if (s == 0)
        return -3;
    // Entries -1 and -8 count as blocked.
    const int e = teacherEntry(plan, teacher, s);
    if (e == -1 || e == -8)
        return -4;
    // Free here, so one period further out decides. For a duty before period 3 with `outward` -1,
    // a free period 2 and a lesson in period 1 give -2; if period 1 is free too, or the day has no
    // such period, the result is -3.
    if (e == 0) {
        const std::size_t further = usableSlotOf(plan, day, period + outward);
        const int f = further ? teacherEntry(plan, teacher, further) : 0;
        return further == 0 || f == 0 || f == -1 ? -3 : -2;
    }
    const int room = GetTeacherRoom(plan, teacher, s, 1);
    const TRaum* r = room > 0 ? plan.room(static_cast<std::size_t>(room)) : nullptr;
    return r ? int{r->Lage} : -1;
}

bool isClassLeader(const tdaten2& plan, std::size_t teacher)
{
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (const tkla2* c = plan.schoolClass(k); c && c->Klassenleiter == teacher)
            return true;
    return false;
}

} // namespace

// Adds the weights of the slots marked as presence hours; `day` 0 takes the whole week.
int SumTeacherPresenceWeight(const tdaten2& plan, std::size_t teacher, std::size_t day)
{
    const TLehrer* t = plan.teacher(teacher);
    if (!t)
        return 0;
    int sum = 0;
    for (std::size_t s = 1; s <= plan.SlotZahl && s <= kMaxSlots; ++s)
        if (t->Plan[s] == roomsServices().PresenceSpecialHour && (day == 0 || plan.SlotTag[s] == day))
            sum += plan.SlotVorgaben[s].Gewicht;
    return sum;
}

// Without time grids, slot and position decide. With them only the clock times count, so duties at
// different periods can coincide as well.
bool SupervisionsCoincide(const tdaten2& plan, std::size_t a, std::size_t b)
{
    const TAufsicht* x = dutyAt(plan, a);
    const TAufsicht* y = dutyAt(plan, b);
    if (!x || !y)
        return false;
    const std::size_t dx = usableDayOfSlot(plan, x->Slot), dy = usableDayOfSlot(plan, y->Slot);
    if (plan.ZeitrasterAktiv) {
        const TAufsichtszeit* tx = plan.supervisionTime(x->Zeit);
        const TAufsichtszeit* ty = plan.supervisionTime(y->Zeit);
        // Both comparisons are strict: a duty that begins exactly when the other ends does not
        // coincide with it.
        return dx != 0 && dx == dy && tx && ty && tx->Beginn < ty->Ende && tx->Ende > ty->Beginn;
    }
    if (x->Slot == y->Slot && x->Lage == y->Lage)
        return true;
    // A day other than 0 also proves both slots usable, which the SlotStunde lookups below rely
    // on.
    if (dx == 0 || dx != dy)
        return false;
    const int px = plan.SlotStunde[x->Slot], py = plan.SlotStunde[y->Slot];
    // The break after period n is the break before period n + 1.
    return (x->Lage == kNach && y->Lage == kVor && py == px + 1) || (y->Lage == kNach && x->Lage == kVor && px == py + 1);
}

// Collects everything the rating and the messages need. A duty that does not exist or has no
// usable slot gives flags 0 and zeroed measures, which is not a refusal, so callers that need a
// real duty must check for it themselves.
std::uint16_t GetSupervisionTeacherFlags(const tdaten2& plan, std::size_t duty, std::size_t teacher,
                                         SupervisionMeasures& m)
{
    m = SupervisionMeasures{};
    const TAufsicht* u = dutyAt(plan, duty);
    if (!u || u->Slot == 0 || !isUsableSlot(plan, u->Slot))
        return 0;
    std::uint16_t flags = 0;
    if (u->Lehrer == 0)
        flags |= kSupNoTeacher;
    const TLehrer* t = plan.teacher(teacher);
    if (plan.ZeitrasterAktiv && t) {
        // Results from kClashingDuty upwards stand for another duty, smaller positive ones for a
        // lesson.
        const int clash = FindSupervisionTimeClash(plan, teacher, duty);
        if (clash >= kClashingDuty)
            flags |= kSupOtherDuty;
        else if (clash > 0)
            flags |= kSupLesson;
    }
    const std::size_t day = plan.SlotTag[u->Slot];
    const int period = plan.SlotStunde[u->Slot];
    int otherDuties = 0;
    if (t) {
        // With duties and presence hours rated together, the two maxima form one shared allowance;
        // a teacher is excluded for a zero maximum only if the sum is 0.
        const int maximum = t->MaxAufsichten + (roomsServices().SupervisionSettings.together ? t->MaxVerfuegungsstunden : 0);
        if (!roomsServices().SupervisionSettings.withZeroMaximum && maximum == 0)
            flags |= kSupImpossible;
        // Only a duty during a period occupies the teacher's slot; for the other positions the
        // entry stays 0 and cannot raise the lesson flag below.
        if (u->Lage == kIn)
            m.entryAtSlot = t->Plan[u->Slot];
        for (int p = 1; p <= plan.StundenProTag; ++p)
            if (const std::size_t s = usableSlotOf(plan, day, p); s && t->Plan[s] > 0)
                ++m.lessonsThatDay;
        bool holds = false;
        for (std::size_t pos = 1; pos <= kMaxTeacherDuties; ++pos) {
            const std::size_t other = t->Aufsichten[pos];
            if (other == 0)
                continue;
            // The duty being rated is left out of the other duties, so a teacher who already holds
            // it does not clash with it or count it twice.
            if (other == duty) {
                holds = true;
                continue;
            }
            const TAufsicht* o = dutyAt(plan, other);
            if (!o)
                continue;
            m.othersWeight += o->Anzahl;
            ++otherDuties;
            if (SupervisionsCoincide(plan, duty, other))
                flags |= kSupOtherDuty;
            if (usableDayOfSlot(plan, o->Slot) == day)
                m.othersWeightThatDay += o->Anzahl;
        }
        if (t->Funktion & 1)
            flags |= kSupManagement;
        if (isClassLeader(plan, teacher))
            flags |= kSupClassLeader;
        // A duty after period 3 lies between periods 3 and 4, one before period 3 between 2 and 3,
        // and one during period 3 has 2 and 4 as neighbours.
        const int before = u->Lage == kNach ? period : period - 1;
        const int after = u->Lage == kVor ? period : period + 1;
        m.before = neighbourCode(plan, teacher, day, before, -1);
        m.after = neighbourCode(plan, teacher, day, after, +1);
        m.presenceWeightThatDay = SumTeacherPresenceWeight(plan, teacher, day);
        m.presenceWeight = SumTeacherPresenceWeight(plan, teacher, 0);
        // The weight of this duty is added only if the teacher does not hold it yet. With others
        // at 4, a maximum of 5 and a duty of weight 2, 4 + 2 > 5 sets the flag; exactly reaching
        // the maximum does not.
        const int own = holds ? 0 : u->Anzahl;
        if (roomsServices().SupervisionSettings.together ? m.othersWeight + m.presenceWeight + own > t->MaxAufsichten + t->MaxVerfuegungsstunden
                                         : m.othersWeight + own > t->MaxAufsichten)
            flags |= kSupTooMany;
        // Only codes from 0 up are room locations; the negative ones carry no distance. A place
        // value of 3 between rooms at 1 and 5 gives 2 + 2 = 4.
        if (const TAufsichtsort* place = plan.supervisionPlace(u->Ort))
            for (int code : {m.before, m.after})
                if (code >= 0)
                    m.distance += std::abs(code - int{place->Wert});
    }
    // A presence mark in the slot does not count as a lesson.
    if (u->Lage == kIn && m.entryAtSlot != 0 && m.entryAtSlot != kEintragPraesenz)
        flags |= kSupLesson;
    if (t) {
        // A refusal needs both sides blocked. As -4 is also <= -3, such a duty gets the flag for
        // no lesson around too; a duty during a period gets only that milder one.
        if (u->Lage != kIn && m.before == -4 && m.after == -4)
            flags |= kSupBlockedAround;
        if (m.before <= -3 && m.after <= -3)
            flags |= kSupNoLessonAround;
        // Counts the other duties only, so a teacher whose tenth duty is this one is not refused.
        if (otherDuties >= static_cast<int>(kMaxTeacherDuties))
            flags |= kSupTenDuties;
    }
    return flags;
}

// A weighted sum in which higher is better; the configured weights may have either sign and so
// decide what helps or harms.
std::int16_t RateSupervisionTeacher(std::uint16_t flags, const SupervisionMeasures& m)
{
    if (flags & 0x8000)
        return -32768;
    const SupervisionRules& w = roomsServices().SupervisionSettings;
    int others = m.othersWeight, othersDay = m.othersWeightThatDay;
    // Presence hours then weigh like duties, both for the week and for the day.
    if (w.together) {
        others += m.presenceWeight;
        othersDay += m.presenceWeightThatDay;
    }
    // Only lessons beyond the fourth count: 6 lessons give 2, 3 lessons give 0.
    const int lessons = std::max(0, m.lessonsThatDay - 4);
    const int b = m.before, a = m.after;
    // A neighbour code of -1 or more means a lesson next to the duty. Codes 2 and -2 add
    // beforeOrAfter once, 2 and -1 add beforeAndAfter as well, -2 and -2 add nothing. Codes -3 and
    // -2 subtract beforeOrAfter; -3 and -3 also set kSupNoLessonAround and so subtract twice
    // beforeOrAfter plus beforeAndAfter.
    int rating = w.lessonCount * lessons + w.dutyCount * others + w.dutyCountDay * othersDay +
                 w.classLeader * ((flags & kSupClassLeader) ? 1 : 0) + w.management * ((flags & kSupManagement) ? 1 : 0) +
                 w.tooMany * ((flags & kSupTooMany) ? 1 : 0) + w.noTeacher * ((flags & kSupNoTeacher) ? 1 : 0) +
                 w.beforeOrAfter * ((b >= -1 || a >= -1) ? 1 : 0) + w.beforeAndAfter * ((b >= -1 && a >= -1) ? 1 : 0) -
                 w.beforeOrAfter * (((b <= -3 && a <= -2) || (a <= -3 && b <= -2)) ? 1 : 0) -
                 (w.beforeOrAfter + w.beforeAndAfter) * ((flags & kSupNoLessonAround) ? 1 : 0) + w.distance * m.distance;
    // The rating is a 16-bit value; -32768 is kept for "impossible".
    return static_cast<std::int16_t>(std::clamp(rating, -32767, 32767));
}

// Reasons that rule the teacher out take precedence: if there are any, only those are listed and
// `impossible` is set. Otherwise the text ends in a question, which CheckSupervisionTeacher puts
// to the user.
std::string DescribeSupervisionProblems(const tdaten2& plan, std::uint16_t flags, std::size_t teacher, bool& impossible)
{
    const TLehrer* t = plan.teacher(teacher);
    const std::string name = t ? t->Kuerzel.str() : std::string{};
    impossible = false;
    // Tests the single bits rather than kSupOtherDuty and its siblings, because those constants
    // include bit 15: 0x8200 & 0x8100 is 0x8000, so a lesson would also be reported as another
    // duty.
    if (flags & (0x8000 | 0x0100 | 0x0200 | 0x0400 | 0x0800)) {
        impossible = true;
        std::string text = "Die Einteilung als Aufsicht ist hier nicht m\xF6glich :\r";
        if (flags & 0x0100)
            text += "\r" + name + " hat schon eine andere Aufsicht";
        if (flags & 0x0200)
            text += "\r" + name + " hat Unterricht";
        if (flags & 0x0400)
            text += "\r" + name + " ist vorher und nachher gesperrt";
        if (flags & 0x0800)
            text += "\rDie in KORVA maximal m\xF6gliche Aufsichtenzahl (" + std::to_string(kMaxTeacherDuties) +
                    ") pro Lehrkraft ist erreicht";
        return text;
    }
    // Class leadership and a duty still without teacher affect the rating only and give no text.
    if (!(flags & (kSupNoLessonAround | kSupManagement | kSupTooMany)))
        return {};
    std::string text = "Die Zuteilung der Aufsicht ist problematisch:\r";
    if (flags & kSupNoLessonAround)
        text += "\r" + name + " hat vorher und nachher keinen Unterricht";
    if (flags & kSupManagement)
        text += "\r" + name + " ist Direktoratsmitglied";
    if (flags & kSupTooMany)
        text += "\r" + name + " hat zuviele Aufsichten";
    return text + "\r\rSoll die Aufsicht dennoch zugewiesen werden?";
}

// Without messages the computed flags come back unchanged. With them, callers still need to look
// only at bit 15, since the answer to a question is stored there.
std::uint16_t CheckSupervisionTeacher(const tdaten2& plan, std::size_t duty, std::size_t teacher, bool withMessages)
{
    SupervisionMeasures m;
    std::uint16_t flags = GetSupervisionTeacherFlags(plan, duty, teacher, m);
    if (!withMessages)
        return flags;
    bool impossible = false;
    const std::string text = DescribeSupervisionProblems(plan, flags, teacher, impossible);
    if (text.empty())
        return flags;
    platform::Message message;
    message.text = text;
    if (impossible) {
        message.icon = platform::MessageIcon::Information;
        platform::dialogs().message(message);
        return flags;
    }
    message.icon = platform::MessageIcon::Question;
    message.buttons = {platform::Button::Yes, platform::Button::No};
    if (platform::dialogs().message(message) == platform::Button::Yes)
        flags = static_cast<std::uint16_t>(flags & ~0x8000);
    else
        flags = static_cast<std::uint16_t>(flags | 0x8000);
    return flags;
}

// Works without asking: problems such as too many duties or membership in the management do not
// stop it, only bit 15 does.
bool TryAssignSupervision(tdaten2& plan, std::size_t duty, std::size_t teacher)
{
    // Needed because an unknown duty gives flags 0, which would pass as permission.
    if (!dutyAt(plan, duty))
        return false;
    if (CheckSupervisionTeacher(plan, duty, teacher, false) & 0x8000)
        return false;
    // The assignment itself refuses a full list, a clash or a taken slot and then changes nothing.
    return AssignSupervisionWithTimeCheck(plan, duty, teacher);
}

// Adds the weights (Anzahl), not the number of duties: two duties of weight 1 and 2 give 3. `day`
// 0 takes every day, and list entries that name no existing duty are skipped.
int SumTeacherSupervisionCount(const tdaten2& plan, std::size_t teacher, std::size_t day)
{
    const TLehrer* t = plan.teacher(teacher);
    if (!t)
        return 0;
    int sum = 0;
    for (std::size_t pos = 1; pos <= kMaxTeacherDuties; ++pos)
        if (const TAufsicht* d = t->Aufsichten[pos] ? dutyAt(plan, t->Aufsichten[pos]) : nullptr;
            d && (day == 0 || usableDayOfSlot(plan, d->Slot) == day))
            sum += d->Anzahl;
    return sum;
}

// Gives three lines: name with weekly hours, class leadership, and for example "3 von 5". The
// second line stays empty for a teacher without a class, so the count keeps its position.
std::string GetTeacherSupervisionInfo(const tdaten2& plan, std::size_t teacher)
{
    const TLehrer* t = plan.teacher(teacher);
    if (!t)
        return {};
    int count = SumTeacherSupervisionCount(plan, teacher, 0);
    int maximum = t->MaxAufsichten;
    if (roomsServices().SupervisionSettings.together) {
        count += SumTeacherPresenceWeight(plan, teacher, 0);
        maximum += t->MaxVerfuegungsstunden;
    }
    std::string text = t->Name.str() + " " + std::to_string(t->Wochenstunden) + "\r\n";
    if (isClassLeader(plan, teacher))
        text += "Klassenleitung";
    return text + "\r\n" + std::to_string(count) + " von " + std::to_string(maximum);
}

// Teachers refused by bit 15 are left out; those with lesser problems stay in and differ only by
// rating.
std::vector<SupervisionCandidate> ListSupervisionCandidates(const tdaten2& plan, std::size_t duty)
{
    std::vector<SupervisionCandidate> list;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        if (!plan.teacher(t))
            continue;
        SupervisionMeasures m;
        const std::uint16_t flags = GetSupervisionTeacherFlags(plan, duty, t, m);
        if (!(flags & 0x8000))
            list.push_back({t, RateSupervisionTeacher(flags, m)});
    }
    // Best first; among equal ratings every teacher has the same chance to come first.
    static std::mt19937 random{std::random_device{}()};
    // Selection sort with a random pick among equals. The k-th equal rating found replaces the
    // current choice with probability 1/k, so of three equals the first survives with 1/2 * 2/3 =
    // 1/3, like the others. A higher rating restarts the count.
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::size_t best = i;
        int seen = 1;
        for (std::size_t j = i + 1; j < list.size(); ++j) {
            if (list[j].rating > list[best].rating) {
                best = j;
                seen = 1;
            } else if (list[j].rating == list[best].rating &&
                       std::uniform_int_distribution<int>(1, ++seen)(random) == 1) {
                best = j;
            }
        }
        std::swap(list[i], list[best]);
    }
    return list;
}

void CheckAllSupervisions(tdaten2& plan, bool unassign, std::vector<std::string>* report)
{
    // Runs downwards because a deletion shifts the later duties down; those have been checked
    // already, so none is skipped.
    for (std::size_t d = std::min<std::size_t>(plan.AufsichtenZahl, kMaxAufsichten); d >= 1; --d) {
        if (!IsSupervisionDutyComplete(plan, d)) {
            DeleteSupervisionDuty(plan, d, nullptr);
            continue;
        }
        TAufsicht& duty = plan.Aufsichten[d];
        // Not null here: the completeness check above has found the time.
        const TAufsichtszeit* time = plan.supervisionTime(duty.Zeit);
        const std::size_t day = usableDayOfSlot(plan, duty.Slot);
        if (const std::size_t s = day ? usableSlotOf(plan, day, time->Stunde) : 0; s != 0 && s != duty.Slot) {
            // A duty during a period marks its teacher's slot; the mark moves with the duty, and
            // a teacher whose new slot is taken loses the duty.
            const std::size_t holder = duty.Lage == kAufsichtIn && plan.teacher(duty.Lehrer) ? duty.Lehrer : 0;
            // Has to happen while the duty still has its old slot, since the mark to remove sits
            // there.
            if (holder)
                UnassignSupervision(plan, d);
            duty.Slot = static_cast<std::uint8_t>(s);
            if (holder)
                AssignSupervision(plan, d, holder);
        }
        // Looked up only after the possible reassignment, which may have left the duty without a
        // teacher.
        const TLehrer* teacher = plan.teacher(duty.Lehrer);
        if (!teacher)
            continue;
        // With time grids `unassign` chooses between taking the teacher off and reporting the
        // clash. Without them a lesson in the duty's period takes the teacher off in either case,
        // and nothing is reported.
        if (plan.ZeitrasterAktiv) {
            if (FindSupervisionTimeClash(plan, duty.Lehrer, d) == 0)
                continue;
            if (unassign)
                UnassignSupervision(plan, d);
            else if (report)
                report->push_back(plan.Tage[std::min<std::size_t>(usableDayOfSlot(plan, duty.Slot), kMaxTage)].Name.str() +
                                  " " + time->Name.str() + "  " + teacher->Kuerzel.str());
        } else if (duty.Lage == kAufsichtIn && teacherEntry(plan, duty.Lehrer, duty.Slot) > 0) {
            UnassignSupervision(plan, d);
        }
    }
}

void RepairSupervisionTimeCollisions(tdaten2& plan)
{
    if (!plan.ZeitrasterAktiv)
        return;
    // True if at least one duty at time z clashes for the teacher who holds it; duties without
    // teacher cannot clash.
    auto clashes = [&](std::size_t z) {
        for (std::size_t d = 1; d <= plan.AufsichtenZahl && d <= kMaxAufsichten; ++d) {
            const TAufsicht& a = plan.Aufsichten[d];
            if (a.Zeit == z && a.Lehrer != 0 && plan.teacher(a.Lehrer) && FindSupervisionTimeClash(plan, a.Lehrer, d) != 0)
                return true;
        }
        return false;
    };
    for (std::size_t z = 1; z <= plan.AufsichtszeitenZahl; ++z) {
        TAufsichtszeit* time = plan.supervisionTime(z);
        if (!time || !clashes(z))
            continue;
        // The clash test reads the times from the plan, so the new time has to be written first
        // and the old one kept for restoring. Times are handled in number order, and later ones
        // are tested against those already changed.
        const TAufsichtszeit saved = *time;
        SetSupervisionTimeFromPeriod(plan, z);
        if (clashes(z))
            *time = saved;
    }
}

// Compares what still has to be covered with what the teachers' maxima leave open; duties count by
// weight.
SupervisionDemand GetSupervisionDemandAndCapacity(const tdaten2& plan)
{
    SupervisionDemand result;
    for (std::size_t d = 1; d <= plan.AufsichtenZahl && d <= kMaxAufsichten; ++d)
        if (plan.Aufsichten[d].Lehrer == 0)
            result.openDemand += plan.Aufsichten[d].Anzahl;
    const bool together = roomsServices().SupervisionSettings.together;
    if (together)
        result.openDemand += GetOpenPresenceWeight(plan);
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        const TLehrer* l = plan.teacher(t);
        if (!l)
            continue;
        // With both rated together, the shares offset each other: 2 duties left and 1 presence
        // hour too many leave 1.
        int left = l->MaxAufsichten - SumTeacherSupervisionCount(plan, t, 0);
        if (together)
            left += l->MaxVerfuegungsstunden - SumTeacherPresenceWeight(plan, t, 0);
        // A teacher beyond the maximum counts as 0 and does not reduce the room of the others: 3
        // and -2 left give a capacity of 3 and one teacher with room.
        result.capacity += std::max(0, left);
        result.teachersWithRoom += left > 0 ? 1 : 0;
    }
    return result;
}

} // namespace korva
