/*
 * Tests the cross-references inside a plan and mends them on the spot where it can. CheckPlanData
 * runs the checks in a fixed order, because later ones index with numbers that earlier ones have
 * put right: incomplete units go first, then the coupling rings, and only then are teacher, class
 * and room plans compared along those rings. Facts stored on two sides, such as a duty and its
 * teacher's list, are tested from both sides. Findings go as lines and a count into one shared
 * CheckReport, whose mode decides whether boxes appear. CheckPlanDataBeforeSave runs the same
 * sequence quietly on a copy and uses only the verdict.
 */
#include "checks/plan_consistency.h"
#include "checks/test_report.h"

#include "basedata/couplings.h"
#include "basedata/renumbering.h"
#include "plandata/auswahlmenge.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/program_state.h"
#include "plandata/message_boxes.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"
#include "plandata/unit_counts.h"
#include "plandata/week_grid.h"
#include "platform/dialog_service.h"

#include <memory>
#include <new>

namespace korva {

namespace {

// Writes line and count together so that they stay in step. CheckDuplicateCouplingNames does the
// two separately, because its wording depends on how the repair turns out.
void add(const CheckReport& report, std::string line)
{
    report.lines.push_back(std::move(line));
    ++report.findings;
}

// Quiet runs skip the box; the test before saving uses that mode.
void showBox(const CheckReport& report, const std::string& text)
{
    if (report.mode == CheckMode::Interactive)
        ShowWarning(text);
}

std::string str(long long n) { return std::to_string(n); }

// Where duties are mended, and the advice that follows a line whose lesson was taken out.
constexpr const char* kDutyWindow = " im Fenster \"Aufsichten u. Verf\xFCgungsstunden\"";
constexpr const char* kPlaceAgain = "Die Stunde bei Bedarf neu setzen.";


// Like the three lookups below, gives an empty text when the number has no entity, so a finding
// about a damaged reference can still be worded.
std::string teacherKuerzel(const tdaten2& plan, std::size_t t)
{
    const TLehrer* l = plan.teacher(t);
    return l ? std::string(l->Kuerzel.str()) : std::string();
}
std::string classKuerzel(const tdaten2& plan, std::size_t k)
{
    const tkla2* c = plan.schoolClass(k);
    return c ? std::string(c->Kuerzel.str()) : std::string();
}
std::string subjectKuerzel(const tdaten2& plan, std::size_t f)
{
    const TFach* s = plan.subject(f);
    return s ? std::string(s->Kuerzel.str()) : std::string();
}
std::string roomShort(const tdaten2& plan, std::size_t r)
{
    const TRaum* s = plan.room(r);
    return s ? std::string(s->Kuerzel.str()) : std::string();
}
// Teacher, class and subject short names of a unit, separated by blanks.
std::string unitNames(const tdaten2& plan, std::size_t n)
{
    const TEinheit* u = plan.unit(n);
    if (!u)
        return {};
    return teacherKuerzel(plan, u->Lehrer) + " " + classKuerzel(plan, u->Klasse) + " " + subjectKuerzel(plan, u->Fach);
}

// Returns a pointer into the plan so that callers can repair the entry in place; it is null when
// the teacher is missing or the slot lies beyond the array. An entry above 0 is a unit number, 0
// is free, and a negative one names a Sonderstunde: -3 stands for Sonderstunden[3].
std::int16_t* teacherEntry(tdaten2& plan, std::size_t t, std::size_t s)
{
    TLehrer* l = plan.teacher(t);
    return l && s < l->Plan.size() ? &l->Plan[s] : nullptr;
}
std::int16_t* classEntry(tdaten2& plan, std::size_t k, std::size_t s)
{
    tkla2* c = plan.schoolClass(k);
    return c && s < c->Plan.size() ? &c->Plan[s] : nullptr;
}
// Belongs to setting a class entry to 0, so that no marks of the removed lesson stay at the free
// slot.
void clearClassMark(tdaten2& plan, std::size_t k, std::size_t s)
{
    tkla2* c = plan.schoolClass(k);
    if (c && s < c->Slotflags.size())
        c->Slotflags[s] = 0;
}

// Clears the first room of the teacher's list at the slot (the count stays, as the lesson that
// held it is gone) and the recorded occupant of that room.
void clearFirstRoom(tdaten2& plan, std::size_t t, std::size_t s)
{
    TLehrer* l = plan.teacher(t);
    if (!l || s >= l->Raeume.size())
        return;
    // Read before the list entry is cleared, as this number leads to the room whose occupant is
    // reset.
    const std::size_t r = l->Raeume[s].Raum[1];
    l->Raeume[s].Raum[1] = 0;
    if (TRaum* room = plan.room(r); room && s < room->Belegung.size())
        room->Belegung[s].Lehrer = 0;
}

// CheckTeacherClassPlans lets a regular unit overwrite a class entry for which this holds. Free
// and negative entries give false.
bool isPseudoUnit(const tdaten2& plan, int entry)
{
    const TEinheit* u = entry > 0 ? plan.unit(static_cast<std::size_t>(entry)) : nullptr;
    return u && (u->Flags & 0x80) != 0;
}

bool sameCoupling(const tdaten2& plan, int entry, std::size_t unit)
{
    // The range test comes before the cast: a negative entry would turn into a huge index, and one
    // above EinheitenZahl has no unit.
    return entry > 0 && static_cast<std::size_t>(entry) <= plan.EinheitenZahl
        && AreInSameCoupling(plan, static_cast<std::size_t>(entry), unit);
}

// The first unit of the ring after `start` (walking on from it, ending with `start` itself)
// that matches; 0 when none does or the ring is broken.
template <class Pred>
std::size_t findInRing(const tdaten2& plan, std::size_t start, Pred matches)
{
    std::size_t u = start;
    // The step limit is needed for damaged rings. If 5 leads to 7, 7 to 9 and 9 back to 7, a walk
    // from 5 never meets its start again and ends only here, with 0.
    for (std::size_t steps = 0; steps <= plan.EinheitenZahl; ++steps) {
        const TEinheit* e = plan.unit(u);
        if (!e)
            return 0;
        // Moves on before testing, so the start comes last. In the ring 5, 7, 9 a search from 5
        // tests 7, 9 and then 5; a unit alone in its ring is tested once.
        u = e->Ringnachfolger;
        if (!plan.unit(u))
            return 0;
        if (matches(*plan.unit(u)))
            return u;
        if (u == start)
            return 0;
    }
    return 0;
}

// Takes a unit whose ring is broken out of every plan and makes it a ring of its own.
void detachUnit(tdaten2& plan, std::size_t i)
{
    TEinheit& u = *plan.unit(i);
    // Only the plans of the unit's own teacher and class are searched, and only entries with
    // exactly this number are cleared; entries of its former partners stay.
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
        if (std::int16_t* e = teacherEntry(plan, u.Lehrer, s); e && *e == static_cast<int>(i)) {
            *e = 0;
            clearFirstRoom(plan, u.Lehrer, s);
        }
        if (std::int16_t* e = classEntry(plan, u.Klasse, s); e && *e == static_cast<int>(i)) {
            *e = 0;
            clearClassMark(plan, u.Klasse, s);
        }
    }
    // A successor pointing to the unit itself is the form of an uncoupled unit, and
    // CheckCouplingChains allows no coupling number in such a unit, so both are set together.
    u.Ringnachfolger = static_cast<std::uint16_t>(i);
    u.Kopplung = 0;
    // The Betreut entries stay for now. Without these flags the link pass of CheckCouplingChains
    // treats them as wrong and removes them.
    u.Flags &= static_cast<std::uint16_t>(~(UnitFlag::SupervisedFirst | UnitFlag::SupervisedSecond));
    RemoveUnusedCouplings(plan);
}

} // namespace

// Deletes units that lack a teacher, subject or class and returns false if there was one. It has
// to run first, since the later checks use these three numbers to reach the plans.
bool CheckLessonUnits(tdaten2& plan, const CheckReport& report)
{
    bool ok = true;
    std::size_t n = 1;
    // EinheitenZahl is read anew in each round because deletions lower it, and n advances only
    // past a complete unit. With 10 units and number 4 incomplete, the former unit 10 is tested as
    // number 4 and the loop ends after 9.
    while (n <= plan.EinheitenZahl) {
        const TEinheit& u = *plan.unit(n);
        if (u.Lehrer != 0 && u.Fach != 0 && u.Klasse != 0) {
            ++n;
            continue;
        }
        ok = false;
        // The text is put together before the deletion, since u refers to the record that is about
        // to go.
        std::string line = "Ung\xFCltige Einheit Nr. " + str(static_cast<long long>(n)) + " ";
        line += u.Klasse == 0 ? " Klasse=0" : " Klasse=" + classKuerzel(plan, u.Klasse);
        line += u.Lehrer == 0 ? " Lehrer=0" : " Lehrer=" + teacherKuerzel(plan, u.Lehrer);
        line += u.Fach == 0 ? " Fach=0" : " Fach=" + subjectKuerzel(plan, u.Fach);
        line += "   gel\xF6scht";
        add(report, FindingWithAdvice(line, "Die Einheit bei Bedarf in der Unterrichtsverteilung neu anlegen."));
        // The last unit moves into number n and is tested in the next round.
        DeleteLessonUnit(plan, n, true);
    }
    return ok;
}

// Works in three passes that build on each other: close the rings, then test the supervision
// links, which must stay inside a ring, then compare the teachers' plans with the units. The last
// two use ring lookups and would go astray on open chains.
bool CheckCouplingChains(tdaten2& plan, const CheckReport& report)
{
    bool ok = true;
    // Rings.
    for (std::size_t i = 1; i <= plan.EinheitenZahl; ++i) {
        std::size_t u = i;
        std::size_t steps = 0;
        bool closed = false;
        for (;;) {
            TEinheit& e = *plan.unit(u);
            // Read again at each step, because the branch below may have just cleared the number
            // of unit i itself.
            const std::uint16_t own = plan.unit(i)->Kopplung;
            if (e.Ringnachfolger == u && e.Kopplung != 0) {
                ok = false;
                add(report, FindingWithAdvice("Kopplungsbezeichner in ungekoppelter Einheit: (" + unitNames(plan, u) + ")",
                                       "Der Bezeichner wurde entfernt; die Einheit bei Bedarf in der "
                                       "Unterrichtsverteilung wieder koppeln."));
                e.Kopplung = 0;
            } else if (e.Kopplung != own) {
                // The unit the walk started from prevails. If 3 and 8 form a ring with the numbers
                // 2 and 5, the walk from 3 gives unit 8 the number 2, and the later walk from 8
                // finds nothing to change.
                ok = false;
                add(report, FindingWithAdvice("Verschiedene Kopplungsbezeichner in gekoppelten Einheiten: (" + unitNames(plan, u)
                                           + ") (" + unitNames(plan, i) + ")",
                                       unitNames(plan, u) + " bekam den Bezeichner von " + unitNames(plan, i)
                                           + "; ihn bei Bedarf in der Unterrichtsverteilung \xE4ndern."));
                e.Kopplung = own;
            }
            const std::size_t next = e.Ringnachfolger;
            // A successor of 0 or beyond the last unit leaves closed at false, so unit i is
            // detached below.
            if (next < 1 || next > plan.EinheitenZahl)
                break;
            u = next;
            if (u == i) {
                closed = true;
                break;
            }
            // A chain can run into a loop that misses i, for example from 3 to 8 and from 8 to
            // itself. Only this limit ends such a walk.
            if (++steps > plan.EinheitenZahl)
                break;
        }
        if (!closed) {
            ok = false;
            add(report, FindingWithAdvice("!!! " + unitNames(plan, i) + " enth\xE4lt fehlerhafte Verkettung; wird getrennt.",
                                   "Die Einheit wurde aus dem Plan genommen; sie in der Unterrichtsverteilung neu koppeln "
                                   "und wieder setzen."));
            // Only unit i is taken out. As its walk did not come back to it, it belongs to no
            // closed ring, so intact rings keep all their members. The other units of the broken
            // chain are judged in their own rounds.
            detachUnit(plan, i);
        }
    }
    // Supervision links.
    for (std::size_t n = 1; n <= plan.EinheitenZahl; ++n) {
        TEinheit& e = *plan.unit(n);
        // Runs from the back, so whatever stands above pos has already been tested when the link
        // at pos is removed.
        for (std::size_t pos = 4; pos >= 1; --pos) {
            const std::size_t p = e.Betreut[pos];
            if (p == 0)
                continue;
            const bool linked = (e.Flags & (UnitFlag::SupervisedFirst | UnitFlag::SupervisedSecond)) != 0;
            // A link holds only if the unit exists, this unit carries one of the two supervision
            // flags and both are in the same coupling. The range test must come first, as p is
            // used as a unit number after it.
            if (p <= plan.EinheitenZahl && linked && AreInSameCoupling(plan, n, p))
                continue;
            ok = false;
            add(report, FindingWithAdvice("Falscher Bezug bei Betreuung bei (" + unitNames(plan, n) + ")",
                                   "Der Verweis wurde gel\xF6scht; die Betreuung bei Bedarf neu eintragen."));
            RemoveBetreutLink(plan, n, p);
            // An empty first position is taken as an empty list, and a unit without links must not
            // keep its supervision flags.
            if (e.Betreut[1] == 0)
                e.Flags &= static_cast<std::uint16_t>(~(UnitFlag::SupervisedFirst | UnitFlag::SupervisedSecond));
        }
    }
    // Teacher plans against units.
    const int units = plan.EinheitenZahl;
    for (std::size_t l = 1; l <= plan.LehrerZahl; ++l) {
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
            std::int16_t* entry = teacherEntry(plan, l, s);
            if (!entry)
                continue;
            int e = *entry;
            // Valid entries run from -SonderstundenMax to the number of units. With 300 units, 301
            // is rejected and set to 0.
            if (e > units || e < -static_cast<int>(plan.SonderstundenMax)) {
                ok = false;
                add(report, FindingWithAdvice(FormatSlotLabel(plan, s) + ": " + teacherKuerzel(plan, l) + " ung\xFCltiger Planeintrag "
                                           + str(e),
                                       std::string("Der Eintrag wurde gel\xF6scht. ") + kPlaceAgain));
                *entry = 0;
                // Keeps the next test from looking up a unit under the number just rejected.
                e = 0;
            }
            if (e > 0 && plan.unit(static_cast<std::size_t>(e))->Lehrer != l) {
                ok = false;
                // Example: teacher 4 has unit 12 in the plan, which belongs to teacher 6. If 12 is
                // coupled with 15 and 15 is teacher 4's unit, the entry becomes 15; if no unit of
                // the ring belongs to teacher 4, it becomes 0.
                const std::size_t own =
                    findInRing(plan, static_cast<std::size_t>(e), [l](const TEinheit& u) { return u.Lehrer == l; });
                // Said as it is mended: the teacher's own unit of the coupling takes the place if there is one.
                const std::string head = FormatSlotLabel(plan, s) + ": " + teacherKuerzel(plan, l) + " hat "
                                       + FormatUnitText(plan, e) + " im Plan eingetragen; ";
                add(report, own != 0 ? FindingWithAdvice(head + "wird ersetzt durch " + FormatUnitText(plan, static_cast<int>(own)) + ".",
                                                  "Die Stunde im Plan pr\xFC" "fen.")
                                     : FindingWithAdvice(head + "wird gel\xF6scht.", kPlaceAgain));
                *entry = static_cast<std::int16_t>(own);
                // A replaced lesson keeps its room, as the teacher still takes part in the same
                // coupling; only a deleted one gives it up.
                if (own == 0)
                    clearFirstRoom(plan, l, s);
            }
            const int t = *entry;
            // Free slots, Sonderstunden and uncoupled units have no partners to compare.
            if (t <= 0 || plan.unit(static_cast<std::size_t>(t))->Ringnachfolger == t)
                continue;
            // Every member's teacher must hold the coupling at this slot.
            std::size_t v = static_cast<std::size_t>(t);
            for (std::size_t steps = 0; steps <= plan.EinheitenZahl; ++steps) {
                const TEinheit* member = plan.unit(v);
                if (!member)
                    break;
                const std::int16_t* w = teacherEntry(plan, member->Lehrer, s);
                const int wv = w ? *w : 0;
                // The partner's teacher need not hold exactly unit v; any unit of the same
                // coupling will do, since one teacher can have several units in it. A free slot or
                // a Sonderstunde counts as 0 or less and fails.
                if (!sameCoupling(plan, wv, static_cast<std::size_t>(t))) {
                    ok = false;
                    add(report, FindingWithAdvice(FormatSlotLabel(plan, s) + ": " + FormatUnitText(plan, static_cast<int>(v))
                                               + " ist nicht an " + FormatUnitText(plan, wv) + " gekoppelt und wird gel\xF6scht.",
                                           std::string("Die Kopplung wurde aus dem Plan genommen. ") + kPlaceAgain));
                    // One teacher missing is enough to take the coupling out of this slot. The
                    // entry is also set to 0 here, so this teacher's slot is free in any case.
                    RemoveUnitFromSlot(plan, static_cast<std::size_t>(t), s);
                    *entry = 0;
                }
                v = member->Ringnachfolger;
                if (v == static_cast<std::size_t>(t))
                    break;
            }
        }
    }
    return ok;
}

// Compares in both directions: first each unit in a teacher's plan with its class, then each unit
// in a class plan with its teacher. It expects the entries to be repaired by CheckCouplingChains
// already, so that a unit found at a teacher is the teacher's own.
bool CheckTeacherClassPlans(tdaten2& plan, const CheckReport& report)
{
    bool ok = true;
    const int units = plan.EinheitenZahl;
    for (std::size_t l = 1; l <= plan.LehrerZahl; ++l) {
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
            std::int16_t* entry = teacherEntry(plan, l, s);
            if (!entry || *entry < 1 || *entry > units)
                continue;
            const int a = *entry;
            const TEinheit& u = *plan.unit(static_cast<std::size_t>(a));
            std::int16_t* classSlot = classEntry(plan, u.Klasse, s);
            if (!classSlot)
                continue;
            const int c = *classSlot;
            // Either mark is enough, on the unit or on its class. The comparison is looser for
            // these units, as the branches below show.
            const bool pseudo = (u.Flags & 0x80) != 0 || (plan.schoolClass(u.Klasse)->Klassenflags & ClassFlag::Pseudo) != 0;
            bool correct = false;
            bool remove = false;
            if (!pseudo) {
                if (!sameCoupling(plan, c, static_cast<std::size_t>(a))) {
                    // Regular unit 12 at the teacher: a class slot with 0 or a pseudo unit is
                    // filled with 12. If it holds unit 30 of no common coupling, or a negative
                    // entry, the class plan prevails and 12 is taken out of the slot.
                    correct = c == 0 || isPseudoUnit(plan, c);
                    remove = !correct;
                }
            } else if (c <= 0) {
                // For a pseudo unit any positive class entry is accepted, even that of an
                // unrelated lesson. Only a free slot is filled in, and only a negative entry costs
                // the teacher the lesson.
                correct = c == 0;
                remove = c < 0;
            }
            if (!correct && !remove)
                continue;
            ok = false;
            add(report, FindingWithAdvice(FormatSlotLabel(plan, s) + ": Lehrkraft " + teacherKuerzel(plan, l)
                                       + " stimmt nicht mit Klasse " + classKuerzel(plan, u.Klasse) + " \xFC" "berein : "
                                       + (correct ? "korrigiert" : "gel\xF6scht"),
                                   correct ? std::string("Der Klassenplan wurde erg\xE4nzt; die Stunde im Plan pr\xFC" "fen.")
                                           : std::string("Die Stunde wurde aus dem Plan der Lehrkraft genommen. ") + kPlaceAgain));
            if (correct) {
                *classSlot = static_cast<std::int16_t>(a);
            } else {
                RemoveUnitFromSlot(plan, static_cast<std::size_t>(a), s);
                *entry = 0;
            }
        }
    }
    // Runs after the teachers' pass, so class entries filled in there are tested here as well.
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
            std::int16_t* entry = classEntry(plan, k, s);
            if (!entry || *entry < 1 || *entry > units)
                continue;
            const std::size_t b = static_cast<std::size_t>(*entry);
            const TEinheit& u = *plan.unit(b);
            if (u.Klasse != k) {
                ok = false;
                // The class may take part in the coupling with another unit. If so, that unit
                // replaces the foreign one and the lesson stays; otherwise the slot is freed
                // together with its mark.
                const std::size_t own = findInRing(plan, b, [k](const TEinheit& e) { return e.Klasse == k; });
                if (own != 0) {
                    *entry = static_cast<std::int16_t>(own);
                    add(report, FindingWithAdvice(FormatSlotLabel(plan, s) + ": Klasse " + classKuerzel(plan, k)
                                               + " : fehlerhafter Eintrag korrigiert",
                                           "Die Einheit einer anderen Klasse wurde durch "
                                               + FormatUnitText(plan, static_cast<int>(own))
                                               + " aus derselben Kopplung ersetzt; die Stunde im Plan pr\xFC" "fen."));
                } else {
                    add(report, FindingWithAdvice(FormatSlotLabel(plan, s) + ": Klasse " + classKuerzel(plan, k)
                                               + " : fehlerhafter Eintrag gel\xF6scht",
                                           std::string("Dort stand eine Einheit einer anderen Klasse. ") + kPlaceAgain));
                    *entry = 0;
                    clearClassMark(plan, k, s);
                }
                continue;
            }
            // The teacher may hold another unit of the same coupling. A missing plan entry is
            // treated as 0 and therefore as a mismatch.
            const std::int16_t* te = teacherEntry(plan, u.Lehrer, s);
            if (sameCoupling(plan, te ? *te : 0, b))
                continue;
            ok = false;
            add(report, FindingWithAdvice(FormatSlotLabel(plan, s) + ": Klasse " + classKuerzel(plan, k) + " weicht ab von Lehrkraft "
                                       + teacherKuerzel(plan, u.Lehrer) + " : Eintr\xE4ge gel\xF6scht",
                                   std::string("Die Stunde wurde aus beiden Pl\xE4nen genommen. ") + kPlaceAgain));
            RemoveUnitFromSlot(plan, b, s);
            *entry = 0;
        }
    }
    // The placed hours follow from the plan entries, which only the repairs above have changed, so
    // an unchanged plan needs no recount.
    if (!ok)
        RecountPlacedHours(plan);
    return ok;
}

// Tests the two records of a room in turn: first the room list of each teacher and slot, then the
// occupant noted at each room and slot. The first pass mends the lists that the second one relies
// on.
bool CheckRoomOccupancy(tdaten2& plan, const CheckReport& report)
{
    if (report.mode == CheckMode::Interactive)
        CheckRoomConsistency(plan, false, "Raum-Lehrer_0", 1);
    if (programState().AktuellerPlan)
        RecountRoomOccupancy(*programState().AktuellerPlan);

    bool ok = true;
    const TAuswahlMenge roomable = BuildRoomSpecialHourSet(plan);
    for (std::size_t l = 1; l <= plan.LehrerZahl; ++l) {
        TLehrer& t = *plan.teacher(l);
        for (std::size_t s = 1; s <= plan.SlotZahl && s < t.Raeume.size() && s < t.Plan.size(); ++s) {
            const int e = t.Plan[s];
            TRaumliste& list = t.Raeume[s];
            std::size_t pos = 1;
            int tests = 0;
            while (pos <= list.Anzahl && pos <= 4) {
                // Each round either moves pos on or should shorten the list, so a list of up to
                // four rooms needs at most four rounds. The limit stops the loop if a removal
                // leaves the list as it was.
                if (tests == 5) {
                    showBox(report, "Fehler in Testroutine Raum-Lehrer-Test bei " + t.Name.str());
                    break;
                }
                ++tests;
                const std::size_t r = list.Raum[pos];
                // Must precede the tests below, which look the room up by this number.
                if (r > plan.RaeumeZahl) {
                    ok = false;
                    add(report, FindingWithAdvice(FormatSlotLabel(plan, s) + ": " + GetTeacherFullName(plan, l) + " belegt Raum ( Nr:"
                                               + str(static_cast<long long>(r)) + "); wird gel\xF6scht",
                                           "Diesen Raum gibt es nicht; bei Bedarf im Raumvergabefenster einen Raum zuweisen."));
                    // Closes the gap without moving pos. With 20 rooms, the list 7, 99, 3 becomes
                    // 7, 3, its count falls from 3 to 2, and 3 is tested next at position 2.
                    for (std::size_t q = pos; q < 4; ++q)
                        list.Raum[q] = list.Raum[q + 1];
                    list.Raum[4] = 0;
                    --list.Anzahl;
                    continue;
                }
                // A room needs a lesson or a Sonderstunde that may have one. The set is shifted by
                // one against the entry: for -3, member 4 is asked for.
                const bool roomless = e == 0 || (e < 0 && !IsSetMember(static_cast<std::size_t>(-e) + 1, roomable));
                if (r != 0 && roomless) {
                    ok = false;
                    add(report, FindingWithAdvice(FormatSlotLabel(plan, s) + ": " + GetTeacherFullName(plan, l) + " belegt Raum Nr "
                                               + str(static_cast<long long>(r)) + "=" + roomShort(plan, r)
                                               + " ohne Unterrichtseinheit (Wert=" + str(e) + ") ; wird gel\xF6scht",
                                           "Bei Bedarf im Raumvergabefenster neu zuweisen."));
                    RemoveTeacherRoomAtSlot(plan, l, s, r, true, 0);
                    continue;
                }
                if (r != 0) {
                    TRaum& room = *plan.room(r);
                    // Only an empty occupant is filled in. The room notes a single teacher even
                    // when several share it, so a different name is no contradiction here; the
                    // second pass tests whether that teacher really has the room.
                    if (s < room.Belegung.size() && room.Belegung[s].Lehrer == 0) {
                        ok = false;
                        add(report, FindingWithAdvice(FormatSlotLabel(plan, s) + ": " + GetTeacherFullName(plan, l) + " belegter Raum "
                                                   + roomShort(plan, r) + " wird neu eingetragen",
                                               "Die Belegung im Raumplan pr\xFC" "fen."));
                        room.Belegung[s].Lehrer = static_cast<std::int16_t>(l);
                        room.Belegung[s].Anzahl = 1;
                    }
                }
                ++pos;
            }
        }
    }
    for (std::size_t r = 1; r <= plan.RaeumeZahl; ++r) {
        for (std::size_t s = 1; s <= plan.SlotZahl && s < plan.room(r)->Belegung.size(); ++s) {
            TRaumbelegung& occ = plan.room(r)->Belegung[s];
            const int c = occ.Lehrer;
            if (c <= 0)
                continue;
            // Hands the room to another teacher found there at this slot in place of c. The count
            // goes down by one for the teacher who drops out, but not below 0.
            const auto passOn = [&] {
                occ.Lehrer = static_cast<std::int16_t>(FindOtherTeacherInRoomAtSlot(plan, r, s, static_cast<std::size_t>(c)));
                if (occ.Anzahl > 0)
                    --occ.Anzahl;
            };
            // Has to come first, since a number beyond the last teacher cannot be used for the
            // list lookup in the other branch.
            if (c > plan.LehrerZahl) {
                ok = false;
                add(report, FindingWithAdvice(FormatSlotLabel(plan, s) + ": " + roomShort(plan, r) + " belegt durch Lehrkraft (Nr "
                                           + str(c) + "); wird gel\xF6scht",
                                       "Diese Lehrkraft gibt es nicht; bei Bedarf im Raumvergabefenster neu zuweisen."));
                passOn();
            } else if (!IsRoomOfTeacherAtSlot(plan, static_cast<std::size_t>(c), s, r)) {
                ok = false;
                std::string line = FormatSlotLabel(plan, s) + ": " + roomShort(plan, r) + " f\xE4lschlich belegt durch Lehrkraft "
                                 + teacherKuerzel(plan, static_cast<std::size_t>(c));
                // Tries to save the assignment by entering the room for the noted teacher; only a
                // result of 1 counts as success. Otherwise the occupant is passed on, and so the
                // line can be finished only after the attempt.
                if (AssignRoomAtSlot(plan, r, static_cast<std::size_t>(c), s, 0, 0) == 1) {
                    line = FindingWithAdvice(line + ";durch Setzen korrigiert.", "Die Belegung im Raumplan pr\xFC" "fen.");
                } else {
                    line = FindingWithAdvice(line + "; wird gel\xF6scht.", "Bei Bedarf im Raumvergabefenster neu zuweisen.");
                    passOn();
                }
                add(report, std::move(line));
            }
        }
    }
    return ok;
}

// The first pass goes through the duties and clears invalid references, the second through the
// teachers' lists and looks for clashes. A duty and its teacher must name each other; where they
// don't, the side that claims the link is cleared, and the other is not extended.
bool CheckSupervisions(tdaten2& plan, const CheckReport& report)
{
    bool ok = true;
    // Bounded by the array as well as by the stored count, so that a damaged count cannot lead
    // past the end.
    for (std::size_t i = 1; i <= plan.AufsichtenZahl && i <= kMaxAufsichten; ++i) {
        TAufsicht& a = plan.Aufsichten[i];
        const std::string head = "Aufsicht Nr. " + str(static_cast<long long>(i));
        const auto finding = [&](const std::string& text, const std::string& advice) {
            ok = false;
            add(report, FindingWithAdvice(head + text, advice));
        };
        if (a.Ort > plan.AufsichtsorteZahl) {
            finding(": Ung\xFCltiger Ort wurde gel\xF6scht", "Einen Ort" + std::string(kDutyWindow) + " eintragen.");
            a.Ort = 0;
        }
        if (a.Zeit > plan.AufsichtszeitenZahl) {
            finding(": Ung\xFCltige Zeitbez. wurde gel\xF6scht", "Eine Zeit" + std::string(kDutyWindow) + " eintragen.");
            a.Zeit = 0;
        }
        // Place, time and teacher may be 0, meaning none, but a duty needs a slot. That is why a
        // wrong one becomes 1 and not 0.
        if (a.Slot == 0 || a.Slot > plan.SlotZahl) {
            a.Slot = 1;
            finding(": Ung\xFCltige(r) Tag/Stunde wurde auf " + FormatSlotShortLabel(plan, 1) + " korrigiert",
                    "Tag und Stunde" + std::string(kDutyWindow) + " richtigstellen.");
        }
        if (a.Lehrer > plan.LehrerZahl) {
            finding(": Ung\xFCltige Lehrkraft wurde gel\xF6scht", "Eine Lehrkraft" + std::string(kDutyWindow) + " einteilen.");
            a.Lehrer = 0;
        }
        if (a.Lehrer != 0) {
            const TLehrer& t = *plan.teacher(a.Lehrer);
            bool listed = false;
            for (std::size_t pos = 1; pos <= 10; ++pos)
                listed = listed || t.Aufsichten[pos] == i;
            if (!listed) {
                ok = false;
                // The text is formed before the teacher is cleared below.
                add(report, FindingWithAdvice("Aufsicht " + FormatSupervisionText(plan, i) + ": Ung\xFCltige Lehrkraft wurde gel\xF6scht",
                                       teacherKuerzel(plan, a.Lehrer) + " f\xFChrt die Aufsicht nicht in ihrer Liste; die "
                                           "Lehrkraft" + kDutyWindow + " neu einteilen."));
                a.Lehrer = 0;
            }
        }
    }
    for (std::size_t l = 1; l <= plan.LehrerZahl; ++l) {
        TLehrer& t = *plan.teacher(l);
        const std::string name = GetTeacherFullName(plan, l);
        bool cleared = false;
        const auto finding = [&](const std::string& text, const std::string& advice) {
            ok = false;
            add(report, FindingWithAdvice(name + text, advice));
        };
        // From the back, so that of two duties in one slot the one listed later is given up.
        // Cleared positions stay as gaps until the list is packed after the loop.
        for (std::size_t pos = 10; pos >= 1; --pos) {
            const std::size_t d = t.Aufsichten[pos];
            if (d == 0)
                continue;
            if (d > plan.AufsichtenZahl || d > kMaxAufsichten) {
                finding(": ung\xFCltige Aufsichtnr " + str(static_cast<long long>(d)) + " wurde gel\xF6scht",
                        "Die Aufsichten der Lehrkraft" + std::string(kDutyWindow) + " pr\xFC" "fen.");
                t.Aufsichten[pos] = 0;
                cleared = true;
                continue;
            }
            TAufsicht& a = plan.Aufsichten[d];
            // The duty's own entry prevails, also when it names nobody; only the position in this
            // teacher's list is cleared.
            if (a.Lehrer != l) {
                finding(": in Aufsicht " + FormatSupervisionText(plan, d) + " ist andere Lehrkraft eingetragen -> wurde gel\xF6scht",
                        "Die Aufsichten der Lehrkraft" + std::string(kDutyWindow) + " pr\xFC" "fen.");
                t.Aufsichten[pos] = 0;
                cleared = true;
                continue;
            }
            // Only duties with this Lage are compared with lessons and with each other. The slot
            // test protects the access to the teacher's plan.
            if (a.Lage != kAufsichtIn || a.Slot >= t.Plan.size())
                continue;
            const int e = t.Plan[a.Slot];
            if (e > 0) {
                finding(": wurde aus Aufsicht " + FormatSupervisionText(plan, d) + " entfernt; hat Unterricht!",
                        "Eine andere Lehrkraft" + std::string(kDutyWindow) + " einteilen oder den Unterricht verlegen.");
                // Cleared on both sides, otherwise the next run would report a duty and a list
                // that disagree.
                a.Lehrer = 0;
                t.Aufsichten[pos] = 0;
                cleared = true;
                continue;
            }
            // This clash is only reported and nothing is changed, so it comes up again until the
            // user resolves it. Entries -5 and -12 raise no finding, and the upper limit protects
            // the access to the name.
            if (e < 0 && e != -5 && e != -12 && static_cast<std::size_t>(-e) <= kMaxSonderstunden)
                finding(": in Aufsicht " + FormatSupervisionText(plan, d) + " hat zugleich "
                            + plan.Sonderstunden[static_cast<std::size_t>(-e)].Name.str(),
                        "Die Aufsicht" + std::string(kDutyWindow) + " einer anderen Lehrkraft geben oder die Sonderstunde "
                        "verlegen.");
            // Compares only with earlier positions, so each pair is met once. With duties 3 and 8
            // at positions 1 and 2, both in slot 14, duty 8 loses the teacher and duty 3 keeps
            // them.
            for (std::size_t q = 1; q < pos; ++q) {
                const std::size_t other = t.Aufsichten[q];
                // An invalid number is skipped here and gets its own finding when pos reaches it.
                if (other == 0 || other > plan.AufsichtenZahl || other > kMaxAufsichten)
                    continue;
                const TAufsicht& b = plan.Aufsichten[other];
                if (b.Lage == kAufsichtIn && b.Slot == a.Slot) {
                    finding(": wurde aus Aufsicht " + FormatSupervisionText(plan, d) + " entfernt; hat andere Aufsicht!",
                            "Eine andere Lehrkraft" + std::string(kDutyWindow) + " einteilen.");
                    a.Lehrer = 0;
                    t.Aufsichten[pos] = 0;
                    cleared = true;
                    break;
                }
            }
        }
        if (cleared) {
            // Moves the remaining duties together in their order, so 4, 0, 9 becomes 4, 9. Index 0
            // is unused, which is why count is raised before the write.
            std::array<std::uint16_t, 11> packed{};
            std::size_t count = 0;
            for (std::size_t pos = 1; pos <= 10; ++pos)
                if (t.Aufsichten[pos] != 0)
                    packed[++count] = t.Aufsichten[pos];
            t.Aufsichten = packed;
        }
    }
    return ok;
}

// Finds coupling numbers used by more than one ring and gives the additional rings new ones. A
// mended case is counted and listed but leaves the result true; only a case without a new number
// makes it false.
bool CheckDuplicateCouplingNames(tdaten2& plan, const CheckReport& report)
{
    bool ok = true;
    // Taken before the loop, so couplings added by the repairs are not visited themselves.
    const std::size_t couplings = plan.KopplungenZahl;
    for (std::size_t k = 1; k <= couplings; ++k) {
        std::size_t reference = 0;
        for (std::size_t n = 1; n <= plan.EinheitenZahl; ++n) {
            TEinheit& u = *plan.unit(n);
            if (u.Kopplung != k)
                continue;
            // The lowest unit with this number sets the ring that keeps it.
            if (reference == 0) {
                reference = n;
                continue;
            }
            // Units share the coupling number by definition here; only the ring tells them apart.
            if (findInRing(plan, reference, [&](const TEinheit& e) { return &e == &u; }) != 0)
                continue;
            ++report.findings;
            const std::string message = "Kopplungsbezeichner " + GetCouplingName(plan, k) + " kommt erneut bei "
                                      + FormatUnitText(plan, static_cast<int>(n)) + " vor";
            showBox(report, message);
            std::uint16_t number = 0;
            if (AddCoupling(plan, number) == 0) {
                report.lines.push_back(FindingWithAdvice(message, "In der Unterrichtsverteilung einer der Kopplungen einen "
                                                           "anderen Bezeichner geben."));
                ok = false;
                continue;
            }
            std::size_t v = n;
            // The whole ring gets the new number at once. If coupling 3 is used by the rings 2, 5
            // and 7, 9, unit 7 triggers the change for 7 and 9, and unit 9 no longer matches k
            // when its turn comes.
            for (std::size_t steps = 0; steps <= plan.EinheitenZahl; ++steps) {
                TEinheit* member = plan.unit(v);
                if (!member)
                    break;
                member->Kopplung = number;
                v = member->Ringnachfolger;
                if (v == n)
                    break;
            }
            // The user is asked only if no name could be generated, and never in a quiet run. The
            // line below reads the name afterwards so that it shows the final one.
            if (!AssignGeneratedCouplingName(plan, 1, number, n) && report.mode == CheckMode::Interactive)
                AskCouplingIdentifier(plan, n, false, false);
            report.lines.push_back(FindingWithAdvice(message + " korrigiert durch " + GetCouplingName(plan, number),
                                              "Den Bezeichner bei Bedarf in der Unterrichtsverteilung \xE4ndern."));
        }
    }
    return ok;
}

bool CheckSubjectRoomGroups(tdaten2& plan, const CheckReport& report)
{
    bool ok = true;
    for (std::size_t g = 1; g <= plan.FachraumgruppenZahl; ++g) {
        TFachraumgruppe* group = plan.subjectRoomGroup(g);
        if (!group)
            continue;
        std::size_t pos = 1;
        while (pos <= group->Anzahl && pos <= 16) {
            const std::size_t r = group->Raeume[pos];
            // Unlike in the teachers' room lists, 0 is invalid here as long as it lies within the
            // count.
            if (r != 0 && r <= plan.RaeumeZahl) {
                ++pos;
                continue;
            }
            ok = false;
            add(report, FindingWithAdvice("Ung\xFCltige Raumnummer in Fachraumgruppe " + str(static_cast<long long>(g)),
                                   "Die Raumnummer " + str(static_cast<long long>(r))
                                       + " wurde entfernt; die R\xE4ume der Fachraumgruppe in den Grunddaten pr\xFC" "fen."));
            // Moves the later rooms up by one and leaves pos unchanged, so the room that moves in
            // is tested next. Position 16 is the last, hence the separate clearing.
            for (std::size_t q = pos; q < 16; ++q)
                group->Raeume[q] = group->Raeume[q + 1];
            group->Raeume[16] = 0;
            --group->Anzahl;
        }
    }
    return ok;
}

bool CheckPlanData(tdaten2& plan, const CheckReport& report)
{
    bool ok = CheckLessonUnits(plan, report);
    // The call stands to the left of ok on purpose: with the operands swapped, the first failure
    // would skip all further checks and their repairs.
    ok = CheckCouplingChains(plan, report) && ok;
    ok = CheckTeacherClassPlans(plan, report) && ok;
    ok = CheckRoomOccupancy(plan, report) && ok;
    ok = CheckSupervisions(plan, report) && ok;
    ok = CheckDuplicateCouplingNames(plan, report) && ok;
    ok = CheckSubjectRoomGroups(plan, report) && ok;
    return ok;
}

std::string DamagedPlanWarningText()
{
    // The literal is split after a hex escape when the next letter is itself a hex digit, as with
    // the e in "end"; otherwise the escape would take that letter in.
    return "KORVA hat Fehler in der Datenstruktur erkannt.\r\n\r\n"
           "Sie sollten auf  k e i n e n  Fall diese Datei unter dem bisherigen\r\n"
           "Dateinamen abspeichern!\r\n\r\n"
           "Speichern Sie die Datei unter einem neuen Namen ab und rufen Sie anschlie\xDF" "end\r\n"
           "unbedingt den Men\xFCpunkt TESTS/PLAN TESTEN auf.\r\n"
           "Dort werden die Fehler korrigiert. Speichern Sie dann die Datei erneut ab!\r\n\r\n"
           "Informieren Sie bitte die Programmautoren (vgl. HILFE/VERSION) \r\n"
           "\xFC" "ber diesen Fehler!!\r\n\r\n";
}

// Returns true if no check failed and false after the warning has been shown; whether to save is
// left to the caller. If memory runs out, the test is dropped with a message and the result is
// true.
bool CheckPlanDataBeforeSave(const tdaten2& plan)
{
    // The checks mend while they look and need a plan they may change, so the const plan is
    // copied. The allocation gives null instead of throwing, which leads to the message below.
    std::unique_ptr<tdaten2> copy(new (std::nothrow) tdaten2());
    if (!copy || !CopyPlanData(plan, *copy)) {
        ShowWarning("Zu wenig Arbeitsspeicher!");
        return true;
    }
    // Needed only because the checks write into a report; neither the lines nor the count is
    // shown.
    std::vector<std::string> lines;
    std::uint16_t findings = 0;
    // Quiet: the copy is thrown away, so no box may claim that something was mended.
    if (CheckPlanData(*copy, CheckReport{lines, findings, CheckMode::Quiet}))
        return true;
    platform::Message m;
    m.text = DamagedPlanWarningText();
    m.caption = "Wichtig!";
    m.icon = platform::MessageIcon::Error;
    m.buttons = {platform::Button::Ok};
    platform::dialogs().message(m);
    return false;
}

} // namespace korva
