/*
 * Gives a lesson unit another teacher, class or subject, and exchanges the teachers of two units,
 * taking placed lessons and rooms along. Changes of teacher or class and swaps between two
 * couplings are made on a trial copy, which MovePlanData puts into the plan once the checks and
 * questions are passed, so a refusal halfway leaves the plan as it was. A new subject and a swap
 * inside one coupling are written straight into the plan. Plan cells hold a positive unit number,
 * a negative special hour or 0, and lessons that cannot be carried over are gathered in a text the
 * user has to accept.
 */
#include "basedata/replace_units.h"

#include "basedata/alert_beep.h"
#include "basedata/couplings.h"
#include "basedata/ring_helpers.h"
#include "basedata/unit_settings.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/form_placement.h"
#include "plandata/hour_counts.h"
#include "plandata/message_boxes.h"
#include "plandata/plain_message.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/predicates.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/unit_counts.h"
#include "plandata/week_grid.h"

#include <memory>
#include <string>
#include <vector>

namespace korva {

namespace {

constexpr const char* kReplaceCrLf = "\r\n";

// The entry may be a unit number or a negative special hour. It is passed by value, so callers can
// list it just before they clear the cell.
void appendLostLesson(const tdaten2& plan, std::string& list, std::size_t slot, int entry)
{
    list += FormatSlotLabel(plan, slot) + ": " + FormatUnitText(plan, entry) + kReplaceCrLf;
}


// True as well when another unit of the same coupling stands in the cell. The test for a positive
// entry keeps free cells and negative special hours out of the cast to an unsigned unit number.
bool replaceClassHoldsCoupling(const tdaten2& plan, std::size_t klasse, std::size_t unit, std::size_t slot)
{
    const int entry = GetEntityEntryAtSlot(plan, slot, 1, klasse);
    return entry > 0 && AreInSameCoupling(plan, static_cast<std::size_t>(entry), unit);
}

// Slots count from 1, so 0 gives null, as do an unknown teacher and a slot beyond the table. The
// pointer leads into the plan itself: writing through it changes the cell but neither rooms nor
// hour counts.
std::int16_t* teacherCell(tdaten2& plan, std::size_t teacher, std::size_t slot)
{
    TLehrer* t = plan.teacher(teacher);
    return t && slot >= 1 && slot < t->Plan.size() ? &t->Plan[slot] : nullptr;
}

// Same rules as teacherCell: slot 0, an unknown class and a slot past the end give null.
std::int16_t* classCell(tdaten2& plan, std::size_t klasse, std::size_t slot)
{
    tkla2* k = plan.schoolClass(klasse);
    return k && slot >= 1 && slot < k->Plan.size() ? &k->Plan[slot] : nullptr;
}

// Returns a copy, so the list stays usable after the teacher's rooms have been removed. An unknown
// teacher or slot gives a default list.
TRaumliste roomsOf(const tdaten2& plan, std::size_t teacher, std::size_t slot)
{
    const TLehrer* t = plan.teacher(teacher);
    return t && slot >= 1 && slot < t->Raeume.size() ? t->Raeume[slot] : TRaumliste{};
}

// The teacher's rooms at the slot go to the other teacher.
void passRooms(tdaten2& plan, std::size_t from, std::size_t to, std::size_t slot)
{
    // The list has to be read before the removal, which would otherwise leave nothing to hand
    // over.
    const TRaumliste rooms = roomsOf(plan, from, slot);
    RemoveTeacherRoomsAtSlot(plan, from, slot, 0);
    if (rooms.Anzahl > 0)
        AssignRoomsAtSlot(plan, to, slot, rooms, kRoomModeAdd, 0);
}

// Both lists are read before either teacher loses rooms, and both teachers are cleared before
// either receives any. Otherwise the second teacher's list would already contain the first one's
// rooms, or one room would briefly belong to both.
void exchangeRooms(tdaten2& plan, std::size_t x, std::size_t y, std::size_t slot)
{
    const TRaumliste roomsX = roomsOf(plan, x, slot);
    const TRaumliste roomsY = roomsOf(plan, y, slot);
    RemoveTeacherRoomsAtSlot(plan, x, slot, 0);
    RemoveTeacherRoomsAtSlot(plan, y, slot, 0);
    if (roomsY.Anzahl > 0)
        AssignRoomsAtSlot(plan, x, slot, roomsY, kRoomModeAdd, 0);
    if (roomsX.Anzahl > 0)
        AssignRoomsAtSlot(plan, y, slot, roomsX, kRoomModeAdd, 0);
}

// The teacher's first room at the slot goes to the new teacher; the old one keeps none.
void passFirstRoom(tdaten2& plan, std::size_t from, std::size_t to, std::size_t slot)
{
    // Rooms are numbered from 1 here, and the count is asked first so that a teacher without rooms
    // yields 0 and nothing is assigned. Further rooms of the old teacher are dropped, unlike in
    // passRooms, which hands over the whole list.
    const int room = GetTeacherRoomCount(plan, from, slot) > 0 ? GetTeacherRoom(plan, from, slot, 1) : 0;
    RemoveTeacherRoomsAtSlot(plan, from, slot, 0);
    if (room > 0)
        AssignRoomAtSlot(plan, static_cast<std::size_t>(room), to, slot, kRoomModeAdd, 0);
}

// Call this after cells and units have their final values. One of the numbers can be 0 when the
// unit had no teacher before.
void recountTeachers(tdaten2& plan, std::size_t a, std::size_t b)
{
    for (std::size_t t : {a, b}) {
        RecountTeacherPlannedHours(plan, t);
        RecountTeacherPlacedHours(plan, t);
    }
}

// The counterpart for classes, with the same order: cells and the unit's class first, then the
// counts. The old class can be 0.
void recountClasses(tdaten2& plan, std::size_t a, std::size_t b)
{
    for (std::size_t k : {a, b}) {
        RecountClassPlannedHours(plan, k);
        RecountClassPlacedHours(plan, k);
    }
}

// A unit that gets its first teacher, class or subject takes the hours of the curriculum.
void takeCurriculumHours(tdaten2& plan, std::size_t unit)
{
    TEinheit& e = *plan.unit(unit);
    // A curriculum value of 0 leaves the unit's hours and double period settings alone. A value of
    // 4 sets the weekly hours and both the class and teacher shares to 4, and the double period
    // defaults are set afterwards. The unit must exist.
    const std::uint8_t hours = GetCurriculumHours(plan, e.Klasse, e.Fach);
    if (hours == 0)
        return;
    e.Wochenstunden = e.KlassenDeputat = e.LehrerDeputat = hours;
    SetDefaultDoublePeriodParameters(plan, unit, CurrentDoublePeriodModel());
}

// Names follow in class order, each with a space behind it. No members give an empty string, by
// which AskDeleteClassLeaderships knows to leave the line out.
std::string shortNamesOf(const tdaten2& plan, const TAuswahlMenge& classes)
{
    std::string names;
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (IsSetMember(k, classes))
            names += plan.schoolClass(k)->Kuerzel.str() + " ";
    return names;
}

std::string familyName(const tdaten2& plan, std::size_t teacher)
{
    const TLehrer* t = plan.teacher(teacher);
    return t ? t->Name.str() : std::string();
}

void refused(const char* text)
{
    Beep();
    ShowPlainMessage(text);
}

void showSwapImpossible(const std::string& text)
{
    ShowPlainMessage(text + "\r" + "Der direkte Austausch ist deshalb hier nicht m\xF6glich!");
}

} // namespace

// A hook that has not been set counts as inactive, so the checks below pass without a question.
bool IsWishCheckingActive() { return basedataServices().TeacherWishes.isActive && basedataServices().TeacherWishes.isActive(); }

// The text is filled with the conflicts whatever the result. With an old teacher given, the answer
// is true and the caller shows the text itself. With oldTeacher 0 a negative evaluation counts as
// a conflict: mode 4 just shows the text and returns true, other modes ask, and false means the
// user declined.
bool CheckUnitWishes(tdaten2& plan, std::size_t unit, std::size_t oldTeacher, int mode, std::string& text,
                     std::size_t teacher)
{
    text.clear();
    if (!IsWishCheckingActive())
        return true;
    if (basedataServices().TeacherWishes.describeConflicts)
        text = basedataServices().TeacherWishes.describeConflicts(plan, unit, oldTeacher, teacher);
    if (oldTeacher != 0)
        return true;
    if (!basedataServices().TeacherWishes.evaluate || basedataServices().TeacherWishes.evaluate(plan, unit, oldTeacher, teacher) >= 0)
        return true;
    if (mode == 4) {
        ShowPlainMessage(text);
        return true;
    }
    return ConfirmYesNo(text + "\r" + "\r" + "Die Einheit dennoch anlegen ?");
}

// Mind the order of the output sets: second leaders come first here, while
// AskDeleteClassLeaderships takes the first leaders first. Text and sets are emptied before the
// early return, so teacher 0 or a missing unit yields an empty result.
void DescribeClassLeaderships(const tdaten2& plan, std::size_t teacher, std::size_t unit, std::string& text,
                              TAuswahlMenge& secondLeaderClasses, TAuswahlMenge& firstLeaderClasses, bool wholeRing)
{
    text.clear();
    ClearSet(secondLeaderClasses);
    ClearSet(firstLeaderClasses);
    if (teacher == 0 || !plan.unit(unit))
        return;
    std::string first;
    std::string second;
    TAuswahlMenge seen;
    auto visit = [&](std::size_t u) {
        const TEinheit& e = *plan.unit(u);
        const tkla2* k = plan.schoolClass(e.Klasse);
        // Units are picked by their present teacher, so this has to run before the units change
        // hands. A coupling can contain several units of one class; the seen set keeps its name
        // from appearing twice.
        if (e.Lehrer != teacher || !k || IsSetMember(e.Klasse, seen))
            return;
        IncludeSetMember(e.Klasse, seen);
        if (k->Klassenleiter == teacher) {
            if (first.empty())
                first = familyName(plan, teacher) + " ist 1. " + " Klassenleiter in ";
            first += " " + k->Kuerzel.str();
            IncludeSetMember(e.Klasse, firstLeaderClasses);
        }
        if (k->Klassenleiter2 == teacher) {
            if (second.empty())
                second = familyName(plan, teacher) + " ist 2. " + " Klassenleiter in ";
            second += " " + k->Kuerzel.str();
            IncludeSetMember(e.Klasse, secondLeaderClasses);
        }
    };
    if (wholeRing)
        ForEachRingUnit(plan, unit, visit);
    else
        visit(unit);
    text = JoinNonEmptyTexts(first, second, 1, "");
}

// Answering no changes nothing. An unknown teacher is passed over without a question.
void AskDeleteClassLeaderships(tdaten2& plan, std::size_t teacher, const TAuswahlMenge& firstLeaderClasses,
                               const TAuswahlMenge& secondLeaderClasses)
{
    if (!plan.teacher(teacher))
        return;
    std::string question = familyName(plan, teacher) + " ist";
    if (const std::string names = shortNamesOf(plan, firstLeaderClasses); !names.empty())
        question += " 1. K.leiter in: " + names + "\r";
    if (const std::string names = shortNamesOf(plan, secondLeaderClasses); !names.empty())
        question += " 2. K.leiter in: " + names + "\r";
    if (!ConfirmYesNo(question + "Diese Klassenleitung(en) l\xF6schen?"))
        return;
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
        tkla2& c = *plan.schoolClass(k);
        // The leader is compared again before it is cleared, so a class that is in the set but led
        // by someone else keeps its leader.
        if (IsSetMember(k, firstLeaderClasses) && c.Klassenleiter == teacher)
            c.Klassenleiter = 0;
        if (IsSetMember(k, secondLeaderClasses) && c.Klassenleiter2 == teacher)
            c.Klassenleiter2 = 0;
    }
}

// --- the teacher ---

bool ReplaceUnitTeacher(tdaten2& plan, std::size_t unit, std::size_t newTeacher,
                        const TAuswahlMenge& overwritableSpecialHours, bool wholeCoupling)
{
    // The result true also covers cases with nothing to do: a missing unit, the same teacher, or
    // an attempt to take the teacher away, which merely beeps. False means refused, declined or no
    // memory for the copy, with the plan unchanged.
    const TEinheit* original = plan.unit(unit);
    if (!original)
        return true;
    const std::size_t oldTeacher = original->Lehrer;
    if (newTeacher == 0 && oldTeacher != 0) {
        Beep();
        return true;
    }
    if (newTeacher == oldTeacher)
        return true;
    // A number that names no teacher would leave the unit pointing nowhere.
    if (!plan.teacher(newTeacher))
        return false;
    // From here on changes go to the trial copy, and an early return simply discards it.
    std::unique_ptr<tdaten2> copy = MakeTrialCopy(plan);
    if (!copy)
        return false;
    tdaten2& trial = *copy;
    TEinheit& e = *trial.unit(unit);
    const std::size_t klasse = e.Klasse;

    if (IsUnitComplete(trial, unit)) {
        // The unit still carries its old teacher, so the search cannot meet the unit itself and
        // every match is a duplicate.
        if (FindNextLessonUnit(trial, newTeacher, klasse, e.Fach, 1) != 0) {
            refused("Die Unterrichtseinheit existiert bereits!");
            return false;
        }
        // With the whole coupling, all units of the old teacher in the ring change hands, so each
        // of them is tested with its own class and subject.
        bool duplicate = false;
        if (wholeCoupling)
            ForEachRingUnit(trial, unit, [&](std::size_t u) {
                const TEinheit& r = *trial.unit(u);
                if (r.Lehrer == oldTeacher && FindNextLessonUnit(trial, newTeacher, r.Klasse, r.Fach, 1) != 0)
                    duplicate = true;
            });
        if (duplicate) {
            refused("Eine der Unterrichtseinheiten existiert bereits!");
            return false;
        }
    } else {
        e.Lehrer = static_cast<std::uint16_t>(newTeacher);
        // Here the unit already carries the new teacher, so the search can find the unit itself.
        // That is why the result is compared with the unit number and not with 0.
        if (IsUnitComplete(trial, unit) && FindNextLessonUnit(trial, newTeacher, klasse, e.Fach, 1) != unit) {
            refused("Unterrichtseinheit existiert bereits!");
            return false;
        }
    }

    std::string lost;
    std::vector<std::size_t> markedSlots;
    if (oldTeacher != 0) {
        const bool newTeachesInCoupling = DoesRingContainTeacher(trial, newTeacher, unit);
        // Another unit of the old teacher in the coupling keeps his cell occupied after this one
        // leaves. When the whole coupling changes, all his units go, so no partner remains and 0
        // frees the cell.
        const std::size_t sameTeacherPartner = wholeCoupling ? 0 : FindCoupledUnitOfSameTeacher(trial, unit);
        for (std::size_t s = 1; s <= trial.SlotZahl; ++s) {
            if (!ring::teacherHoldsCoupling(trial, oldTeacher, unit, s))
                continue;
            std::int16_t* oldCell = teacherCell(trial, oldTeacher, s);
            // The new teacher's own cell already shows the coupling at this slot, so nothing is
            // written there. For the whole coupling the slot is just remembered and settled after
            // the units have changed. For a single unit the old cell passes to the partner, or is
            // freed with its rooms and listed as lost.
            if (newTeachesInCoupling) {
                if (wholeCoupling) {
                    markedSlots.push_back(s);
                } else {
                    *oldCell = static_cast<std::int16_t>(sameTeacherPartner);
                    if (sameTeacherPartner == 0) {
                        RemoveTeacherRoomsAtSlot(trial, oldTeacher, s, 0);
                        appendLostLesson(trial, lost, s, static_cast<int>(unit));
                    }
                }
                continue;
            }
            std::int16_t* newCell = teacherCell(trial, newTeacher, s);
            if (!newCell)
                continue;
            // Special hours stand in the cell as negative numbers and in the set one higher: entry
            // -3 is looked up as member 4. A listed one gives way to the lesson and is reported as
            // lost.
            if (*newCell < 0 && IsSetMember(static_cast<std::size_t>(-*newCell) + 1, overwritableSpecialHours)) {
                appendLostLesson(trial, lost, s, *newCell);
                ClearEntityAtSlot(trial, 2, newTeacher, s);
            }
            // Whatever is still in the cell blocks the move, be it a lesson or a special hour that
            // may not be overwritten. The unit then leaves the slot altogether and is listed.
            if (*newCell != 0) {
                appendLostLesson(trial, lost, s, static_cast<int>(unit));
                RemoveUnitFromSlot(trial, unit, s);
                continue;
            }
            *newCell = static_cast<std::int16_t>(unit);
            *oldCell = static_cast<std::int16_t>(sameTeacherPartner);
            // With a partner unit the old teacher goes on teaching at this slot and keeps the
            // room; without one his first room goes along.
            if (sameTeacherPartner == 0)
                passFirstRoom(trial, oldTeacher, newTeacher, s);
        }
    }

    std::string leadership;
    TAuswahlMenge firstLed;
    TAuswahlMenge secondLed;
    DescribeClassLeaderships(trial, oldTeacher, unit, leadership, secondLed, firstLed, wholeCoupling);
    std::string wishes;
    // Since an old teacher is given, this call asks nothing and returns just the text, which joins
    // the common question below.
    if (oldTeacher != 0 && IsUnitComplete(trial, unit))
        CheckUnitWishes(trial, unit, oldTeacher, 2, wishes, newTeacher);
    const bool fixedAssignment = trial.unit(unit)->DeputatFixiert != 0;
    // All concerns go into one question, so the user decides once. A fixed assignment is reason
    // enough to ask even if no lesson is lost.
    if (!lost.empty() || !leadership.empty() || !wishes.empty() || fixedAssignment) {
        std::vector<std::string> parts;
        if (!lost.empty())
            parts.push_back(std::string("Folgende Stunden m\xFCssen gel\xF6scht werden:  ") + kReplaceCrLf + lost);
        if (fixedAssignment)
            parts.push_back("Die Lehrerzuordnung " + FormatUnitText(trial, static_cast<int>(unit)) +
                            " wurde im Deputatmodul fixiert.");
        if (!leadership.empty())
            parts.push_back(leadership);
        if (!wishes.empty())
            parts.push_back(wishes);
        parts.push_back("Das Ersetzen der Lehrkraft fortsetzen ?");
        std::string question;
        for (const std::string& part : parts)
            question += (question.empty() ? "" : "\r\n\r\n") + part;
        if (!ConfirmYesNo(question))
            return false;
    }

    // The fixing applied to the former teacher's assignment, so it is lifted with the change.
    auto giveNewTeacher = [&](TEinheit& r) {
        r.Lehrer = static_cast<std::uint16_t>(newTeacher);
        r.DeputatFixiert = 0;
    };
    // With no old teacher just the named unit is filled. Comparing with 0 would otherwise give the
    // new teacher to every ring unit that has none yet.
    if (wholeCoupling && oldTeacher != 0)
        ForEachRingUnit(trial, unit, [&](std::size_t u) {
            if (trial.unit(u)->Lehrer == oldTeacher)
                giveNewTeacher(*trial.unit(u));
        });
    else
        giveNewTeacher(*trial.unit(unit));
    // These slots were remembered because the new teacher already has the coupling in his cell, so
    // just the old cell is freed and the first room handed over.
    for (std::size_t s : markedSlots) {
        *teacherCell(trial, oldTeacher, s) = kEintragFrei;
        passFirstRoom(trial, oldTeacher, newTeacher, s);
    }

    bool result = true;
    // A unit completed by its first teacher takes the curriculum hours, and the user may still
    // decline over the teacher's wishes. That answer has to come before MovePlanData, or the
    // change would already be in the plan.
    if (oldTeacher == 0 && IsUnitComplete(trial, unit)) {
        takeCurriculumHours(trial, unit);
        std::string text;
        result = CheckUnitWishes(trial, unit, 0, 2, text, newTeacher);
    }
    if (!result)
        return false;
    // The leaderships are cleared in the trial copy, so they enter the plan together with the new
    // teacher.
    if (oldTeacher != 0 && !leadership.empty())
        AskDeleteClassLeaderships(trial, oldTeacher, firstLed, secondLed);
    recountTeachers(trial, newTeacher, oldTeacher);
    UpdateCouplingPupilSums(trial, unit);
    MovePlanData(trial, plan);
    return true;
}

// The empty set means no special hour gives way: a special hour of the new teacher costs the
// lesson just as another lesson would.
bool ReplaceUnitTeacherKeepingSpecialHours(tdaten2& plan, std::size_t unit, std::size_t newTeacher, bool wholeCoupling)
{
    return ReplaceUnitTeacher(plan, unit, newTeacher, TAuswahlMenge{}, wholeCoupling);
}

// --- the class ---

bool ReplaceUnitClass(tdaten2& plan, std::size_t unit, std::size_t lessonsUnit, std::size_t newClass)
{
    // lessonsUnit is the unit whose number is written into the class cells; it may differ from the
    // unit that gets the new class. The results follow ReplaceUnitTeacher: true also when there
    // was nothing to do, false with the plan unchanged.
    const TEinheit* original = plan.unit(unit);
    if (!original)
        return true;
    const std::size_t oldClass = original->Klasse;
    if (newClass == 0 && oldClass != 0) {
        Beep();
        return true;
    }
    if (newClass == oldClass)
        return true;
    if (!plan.schoolClass(newClass))
        return false;
    if (!plan.unit(lessonsUnit))
        lessonsUnit = unit;
    std::unique_ptr<tdaten2> copy = MakeTrialCopy(plan);
    if (!copy)
        return false;
    tdaten2& trial = *copy;
    TEinheit& e = *trial.unit(unit);
    const std::size_t teacher = e.Lehrer;

    // An incomplete unit just receives the class number and no cell is moved. The duplicate search
    // may find the unit itself, as it already carries the new class.
    if (!IsUnitComplete(trial, unit)) {
        e.Klasse = static_cast<std::uint16_t>(newClass);
        if (IsUnitComplete(trial, unit) && FindNextLessonUnit(trial, teacher, newClass, e.Fach, 1) != unit) {
            refused("Unterrichtseinheit existiert bereits!");
            return false;
        }
    } else {
        if (FindNextLessonUnit(trial, teacher, newClass, e.Fach, 1) != 0) {
            refused("Unterrichtseinheit existiert bereits!");
            return false;
        }
        // Another unit of the old class in the same coupling inherits the cell; 0 means there is
        // none and the cell becomes free.
        const std::size_t partner = FindCoupledUnitOfSameClass(trial, lessonsUnit, 0);
        const tkla2* old = trial.schoolClass(oldClass);
        const bool oldIsPseudo = old && (old->Klassenflags & ClassFlag::Pseudo);
        std::string lost;
        // The old class's cell passes to another unit of the class in the coupling, or empties.
        auto releaseOldCell = [&](std::size_t s, bool listAsLost) {
            std::int16_t* cell = classCell(trial, oldClass, s);
            if (!cell)
                return;
            *cell = static_cast<std::int16_t>(partner);
            // With a partner the class still has the coupling at this slot, so its flags stay and
            // nothing counts as lost.
            if (partner != 0)
                return;
            if (tkla2* k = trial.schoolClass(oldClass); k && s < k->Slotflags.size())
                k->Slotflags[s] = 0;
            if (listAsLost)
                appendLostLesson(trial, lost, s, static_cast<int>(lessonsUnit));
            RefillClassSlotFromRings(trial, oldClass, lessonsUnit, s);
        };
        // The new class already takes part in the coupling, so its cells are left alone. Cells of
        // the old class are released just where they name lessonsUnit itself; those naming another
        // unit of the coupling stay.
        if (DoesRingContainClass(trial, newClass, lessonsUnit)) {
            for (std::size_t s = 1; s <= trial.SlotZahl; ++s)
                if (GetEntityEntryAtSlot(trial, s, 1, oldClass) == static_cast<int>(lessonsUnit))
                    releaseOldCell(s, true);
        } else {
            for (std::size_t s = 1; s <= trial.SlotZahl; ++s) {
                // For a pseudo class the teacher's cell counts too, so lessons that the class plan
                // does not show are still carried over.
                const bool placed = replaceClassHoldsCoupling(trial, oldClass, lessonsUnit, s) ||
                                    (oldIsPseudo && ring::teacherHoldsCoupling(trial, teacher, lessonsUnit, s));
                if (!placed)
                    continue;
                std::int16_t* newCell = classCell(trial, newClass, s);
                if (!newCell)
                    continue;
                // Any entry blocks, special hours included, since there is no set of overwritable
                // ones here. The lesson then leaves the slot and is listed.
                if (*newCell != 0) {
                    appendLostLesson(trial, lost, s, static_cast<int>(lessonsUnit));
                    RemoveUnitFromSlot(trial, lessonsUnit, s);
                    continue;
                }
                *newCell = static_cast<std::int16_t>(lessonsUnit);
                // A lesson found through the teacher's cell alone has no old class cell to
                // release. False keeps it off the lost list, because it now stands in the new
                // class.
                if (replaceClassHoldsCoupling(trial, oldClass, lessonsUnit, s))
                    releaseOldCell(s, false);
            }
        }
        if (!lost.empty() && !ConfirmYesNo(std::string("Folgende Stunden m\xFCssen gel\xF6scht werden:\r\n") + lost +
                                           "\r" + "\r" + "Ersetzen der Klasse fortsetzen ?"))
            return false;
        // The class number changes last, so the slot work above still sees the unit under its old
        // class.
        trial.unit(unit)->Klasse = static_cast<std::uint16_t>(newClass);
    }

    if (oldClass == 0 && IsUnitComplete(trial, unit)) {
        takeCurriculumHours(trial, unit);
        std::string text;
        if (!CheckUnitWishes(trial, unit, 0, 1, text, teacher))
            return false;
    }
    recountClasses(trial, newClass, oldClass);
    // A unit that is its own ring successor is uncoupled and takes the pupil count of its new
    // class, of which the low eight bits are stored: 28 stays 28. Coupled units keep their own
    // count. The sum over the coupling comes after this, so that it includes the new value.
    if (const tkla2* k = trial.schoolClass(newClass);
        k && trial.unit(unit)->Ringnachfolger == unit) {
        trial.unit(unit)->Schuelerzahl = static_cast<std::uint8_t>(k->Schuelerzahl & 0xFF);
        trial.unit(unit)->Schuelersumme = static_cast<std::uint8_t>(k->Schuelerzahl & 0xFF);
    }
    SumCouplingPupilCounts(trial, unit);
    MovePlanData(trial, plan);
    return true;
}

// --- the subject ---

bool ReplaceUnitSubject(tdaten2& plan, std::size_t unit, std::size_t newSubject)
{
    // No trial copy is needed, because plan cells hold unit numbers and a new subject moves none
    // of them. The duplicate test for a complete unit comes before the first change.
    TEinheit* e = plan.unit(unit);
    if (!e || newSubject == e->Fach)
        return true;
    if (newSubject == 0) {
        Beep();
        return true;
    }
    if (!plan.subject(newSubject))
        return false;
    if (IsUnitComplete(plan, unit) && FindNextLessonUnit(plan, e->Lehrer, e->Klasse, newSubject, 1) != 0) {
        refused("Unterrichtseinheit existiert bereits!");
        return false;
    }
    e->Fach = static_cast<std::uint16_t>(newSubject);
    // Reached with a failure when the new subject has just completed the unit and another one with
    // the same teacher, class and subject is found first. The subject is then set back to 0.
    if (IsUnitComplete(plan, unit) && FindNextLessonUnit(plan, e->Lehrer, e->Klasse, newSubject, 1) != unit) {
        e->Fach = 0;
        refused("Unterrichtseinheit existiert bereits!");
        return false;
    }
    if (IsUnitComplete(plan, unit)) {
        const std::uint8_t hours = GetCurriculumHours(plan, e->Klasse, newSubject);
        if (hours != 0)
            e->Wochenstunden = e->KlassenDeputat = e->LehrerDeputat = hours;
        std::string text;
        // Mode 4 merely informs, so the result is ignored and the subject stays.
        CheckUnitWishes(plan, unit, 0, 4, text, e->Lehrer);
    }
    const TFach* subject = plan.subject(newSubject);
    if (subject)
        e->PoolIgnorieren = subject->Ignorieren;
    SetDefaultDoublePeriodParameters(plan, unit, CurrentDoublePeriodModel());
    // A unit whose room group is protected keeps it; the others follow the subject's group.
    if (subject && !(e->Flags & UnitFlag::RoomGroupProtected))
        e->Fachraumgruppe = subject->Fachraumgruppe;
    return true;
}

// --- exchanging teachers ---

bool SwapTeachersInsideCoupling(tdaten2& plan, std::size_t b, std::size_t a, bool withRooms)
{
    // True is also returned when nothing is done: a unit is missing, the two are not coupled or
    // they share a teacher. Changes go directly into the plan.
    const TEinheit* ub = plan.unit(b);
    const TEinheit* ua = plan.unit(a);
    if (!ub || !ua || !AreInSameCoupling(plan, a, b) || ub->Lehrer == ua->Lehrer)
        return true;
    const std::size_t x = ub->Lehrer;
    const std::size_t y = ua->Lehrer;
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
        // Each teacher's cell gets the unit he is about to take over. If unit 12 has teacher 3 and
        // unit 15 teacher 7, teacher 3's cell becomes 15 and teacher 7's becomes 12, which matches
        // the units after the loop below.
        if (!ring::teacherHoldsCoupling(plan, x, b, s))
            continue;
        if (std::int16_t* cx = teacherCell(plan, x, s))
            *cx = static_cast<std::int16_t>(a);
        if (std::int16_t* cy = teacherCell(plan, y, s))
            *cy = static_cast<std::int16_t>(b);
        if (withRooms)
            exchangeRooms(plan, x, y, s);
    }
    // All units of both teachers in the ring change, not just a and b. Both directions are handled
    // in one pass with else, so a unit just given to y is not turned back to x.
    ForEachRingUnit(plan, b, [&](std::size_t u) {
        TEinheit& r = *plan.unit(u);
        if (r.Lehrer == x)
            r.Lehrer = static_cast<std::uint16_t>(y);
        else if (r.Lehrer == y)
            r.Lehrer = static_cast<std::uint16_t>(x);
    });
    return true;
}

// Obstacles end the check with a message, while a mismatch in supervision or pseudo units can be
// accepted by the user. Nothing is changed here.
bool CheckTeacherSwapBetweenCouplings(const tdaten2& plan, std::size_t b, std::size_t a)
{
    const TEinheit* ub = plan.unit(b);
    const TEinheit* ua = plan.unit(a);
    if (!ub || !ua)
        return false;
    const std::size_t x = ub->Lehrer;
    const std::size_t y = ua->Lehrer;
    std::string text;
    if (DoesRingContainTeacher(plan, y, b))
        text += familyName(plan, y) + " ist in " + FormatUnitText(plan, static_cast<int>(b)) + " schon enthalten." + "\r";
    if (DoesRingContainTeacher(plan, x, a))
        text += familyName(plan, x) + " ist in " + FormatUnitText(plan, static_cast<int>(a)) + " schon enthalten." + "\r";
    if (!text.empty()) {
        showSwapImpossible(text);
        return false;
    }
    // Each ring is tested with the teacher who would come in: b's ring with y, a's ring with x.
    // Every class and subject of the ring counts, not just the units of the teacher who leaves.
    for (const auto& pair : {std::pair{b, y}, std::pair{a, x}}) {
        // Plain names rather than a structured binding: clang refuses bindings captured by a lambda.
        const auto ring = pair.first;
        const auto teacher = pair.second;
        bool exists = false;
        std::string message;
        ForEachRingUnit(plan, ring, [&](std::size_t u) {
            const TEinheit& r = *plan.unit(u);
            if (FindNextLessonUnit(plan, teacher, r.Klasse, r.Fach, 1) == 0)
                return true;
            message = "Die Einheit " + GetEntityShortName(plan, 2, teacher) + "/" + GetEntityShortName(plan, 1, r.Klasse) +
                      "/" + GetEntityShortName(plan, 4, r.Fach) + " gibt es bereits!";
            exists = true;
            return false;
        });
        if (exists) {
            showSwapImpossible(message);
            return false;
        }
    }
    if (((ub->Flags & UnitFlag::SupervisedSecond) != 0) != ((ua->Flags & UnitFlag::SupervisedSecond) != 0) &&
        !ConfirmYesNo("Hinweis\rEine Einheit ist eine betreute Einheit, die andere nicht!\r\nDennoch austauschen?"))
        return false;
    if (IsPseudoUnit(plan, b) != IsPseudoUnit(plan, a))
        return ConfirmYesNo("Hinweis\rEine Einheit ist eine Pseudoeinheit, die andere nicht!\r\nDennoch austauschen?");
    return true;
}

// Equal teachers give false here, unlike the swap inside a coupling, which returns true.
bool SwapTeachersBetweenCouplings(tdaten2& plan, std::size_t b, std::size_t a)
{
    if (!CheckTeacherSwapBetweenCouplings(plan, b, a))
        return false;
    const TEinheit* ub = plan.unit(b);
    const TEinheit* ua = plan.unit(a);
    if (!ub || !ua || ub->Lehrer == ua->Lehrer)
        return false;
    const std::size_t x = ub->Lehrer;
    const std::size_t y = ua->Lehrer;
    std::unique_ptr<tdaten2> copy = MakeTrialCopy(plan);
    if (!copy)
        return false;
    tdaten2& trial = *copy;
    std::string lost;
    for (std::size_t s = 1; s <= trial.SlotZahl; ++s) {
        // Read before b is moved, because that move overwrites y's cell and the placement of a
        // could no longer be seen.
        const bool aPlaced = ring::teacherHoldsCoupling(trial, y, a, s);
        bool moved = false;
        if (ring::teacherHoldsCoupling(trial, x, b, s)) {
            // If y is free, b moves over with all its rooms. If both couplings lie in this slot,
            // the cells are exchanged: x with 12 and y with 20 become x with 20 and y with 12. If
            // y is busy with something else, b is taken out and listed.
            std::int16_t* cx = teacherCell(trial, x, s);
            std::int16_t* cy = teacherCell(trial, y, s);
            if (cy && *cy == 0) {
                *cy = static_cast<std::int16_t>(b);
                *cx = kEintragFrei;
                passRooms(trial, x, y, s);
                moved = true;
            } else if (aPlaced) {
                *cy = static_cast<std::int16_t>(b);
                *cx = static_cast<std::int16_t>(a);
                exchangeRooms(trial, x, y, s);
                moved = true;
            } else {
                appendLostLesson(trial, lost, s, static_cast<int>(b));
                RemoveUnitFromSlot(trial, b, s);
            }
        }
        // Just the case where a lies here without b remains; moved prevents a second exchange of
        // the same slot. x must be free, or a is taken out and listed.
        if (!moved && aPlaced) {
            std::int16_t* cx = teacherCell(trial, x, s);
            std::int16_t* cy = teacherCell(trial, y, s);
            if (!cx || *cx != 0) {
                appendLostLesson(trial, lost, s, static_cast<int>(a));
                RemoveUnitFromSlot(trial, a, s);
            } else {
                *cx = static_cast<std::int16_t>(a);
                *cy = kEintragFrei;
                passRooms(trial, y, x, s);
            }
        }
    }
    if (!lost.empty() && !ConfirmYesNo(std::string("Folgende Stunden m\xFCssen gel\xF6scht werden:\r\n") + lost + "\r" +
                                       "\r" + "Ersetzen der Lehrkraft fortsetzen ?"))
        return false;
    // The check at the start made sure that b's ring has no unit of y and a's ring none of x, so
    // no unit is turned twice.
    std::vector<std::size_t> ringB;
    std::vector<std::size_t> ringA;
    ForEachRingUnit(trial, b, [&](std::size_t u) { ringB.push_back(u); });
    ForEachRingUnit(trial, a, [&](std::size_t u) { ringA.push_back(u); });
    for (std::size_t u : ringB)
        if (trial.unit(u)->Lehrer == x)
            trial.unit(u)->Lehrer = static_cast<std::uint16_t>(y);
    for (std::size_t u : ringA)
        if (trial.unit(u)->Lehrer == y)
            trial.unit(u)->Lehrer = static_cast<std::uint16_t>(x);
    recountTeachers(trial, x, y);
    MovePlanData(trial, plan);
    return true;
}

// Swaps the lowest and the highest numbered unit of the set: with 4, 9 and 15 it takes 4 and 15
// and ignores 9. Fewer than two units give false. The set is emptied after the attempt, even a
// failed one, but kept when the user declines the first question.
bool SwapTeachersOfTwoUnits(tdaten2& plan, TAuswahlMenge& units)
{
    std::size_t b = 0;
    std::size_t a = 0;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (IsSetMember(u, units) && plan.unit(u)) {
            if (b == 0)
                b = u;
            a = u;
        }
    if (b == 0 || a == b)
        return false;
    const std::size_t x = plan.unit(b)->Lehrer;
    const std::size_t y = plan.unit(a)->Lehrer;
    std::string wishes;
    if (IsWishCheckingActive() && basedataServices().TeacherWishes.describeConflicts) {
        wishes = JoinNonEmptyTexts(basedataServices().TeacherWishes.describeConflicts(plan, b, x, y),
                                   basedataServices().TeacherWishes.describeConflicts(plan, a, y, x), 1, "");
    }
    std::string leadX;
    std::string leadY;
    TAuswahlMenge firstX, secondX, firstY, secondY;
    // Taken before the swap, since units are picked by their present teacher, and over the whole
    // ring, because the swap changes all units of the teacher there.
    DescribeClassLeaderships(plan, x, b, leadX, secondX, firstX, true);
    DescribeClassLeaderships(plan, y, a, leadY, secondY, firstY, true);
    if (!wishes.empty() || !leadX.empty() || !leadY.empty()) {
        const std::string question = wishes + kReplaceCrLf + kReplaceCrLf + JoinNonEmptyTexts(leadX, leadY, 1, "") + kReplaceCrLf +
                                     kReplaceCrLf + "Den Tausch dennoch ausf\xFChren?";
        if (!ConfirmYesNo(question))
            return false;
    }
    const bool done = AreInSameCoupling(plan, a, b) ? SwapTeachersInsideCoupling(plan, b, a, true)
                                                    : SwapTeachersBetweenCouplings(plan, b, a);
    // The leaderships are offered for deletion once the swap has succeeded; a refused swap leaves
    // them untouched.
    if (done) {
        if (!leadX.empty())
            AskDeleteClassLeaderships(plan, x, firstX, secondX);
        if (!leadY.empty())
            AskDeleteClassLeaderships(plan, y, firstY, secondY);
    }
    ClearSet(units);
    return done;
}

} // namespace korva
