/*
 * Picks the rooms and lesson units for one stage of the room distribution, hands them to
 * DistributeRoomsStaged and reports on the bookings as text lines. RunRoomStage is the single
 * function here that changes the plan; the others read it and return new sets or lines. Rooms are
 * looked up by teacher and slot, not by unit, so a unit's hours are found through its teacher and
 * teachesUnitCouplingAt. Records and slots are numbered from 1, and a missing record is skipped
 * before its fields are read.
 */
#include "rooms/automatic_rooms_logic.h"

#include "rooms/room_distribution.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

namespace korva {

namespace {

// Gives an empty name when the plan has no record for the number, so the list builders can join
// the result without a test of their own.
std::string roomName(const tdaten2& plan, std::size_t room)
{
    const TRaum* r = plan.room(room);
    return r ? r->Kuerzel.str() : std::string{};
}

std::string teacherName(const tdaten2& plan, std::size_t teacher)
{
    const TLehrer* t = plan.teacher(teacher);
    return t ? t->Kuerzel.str() : std::string{};
}

// A unit's hour counts when its teacher has that unit or another one of the same coupling in the
// slot. Asked for unit 12 where the teacher has unit 15, the answer is true if 12 and 15 are
// coupled.
bool teachesUnitCouplingAt(const tdaten2& plan, std::size_t teacher, std::size_t unit, std::size_t slot)
{
    const int entry = GetTeacherUnitAt(plan, teacher, slot);
    // The sign is tested before the casts, because a negative entry would turn into a huge unit
    // number.
    return entry > 0 &&
           (static_cast<std::size_t>(entry) == unit || AreInSameCoupling(plan, static_cast<std::size_t>(entry), unit));
}

bool isHomeRoomOfSomeClass(const tdaten2& plan, std::size_t room)
{
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (const tkla2* c = plan.schoolClass(k); c && c->Klassenraum == room)
            return true;
    return false;
}

// The room must exist, since its record is read without a test; CollectStageSets checks that
// first.
bool stageRoom(const tdaten2& plan, int stage, std::size_t room, std::uint16_t options)
{
    const std::uint16_t use = plan.room(room)->Verwendung;
    switch (stage) {
    case 1:
    case 2:
        // The use bits are tested first, so the scan over all classes runs just for rooms that
        // have none of the three uses.
        return (use & (kRoomUpperSchool | kRoomSubject | kRoomSpecial)) == 0 && isHomeRoomOfSomeClass(plan, room);
    case 3:
        // A room with the upper school bit gets in here through the option alone, while a subject
        // or special bit keeps it out whatever the options say.
        return (use & (kRoomSubject | kRoomSpecial)) == 0 && (!(use & kRoomUpperSchool) || (options & kDistClassesInUpperSchool));
    case 4:
        return (use & kRoomUpperSchool) != 0;
    case 5:
        return (use & (kRoomSubject | kRoomSpecial)) == 0;
    default:
        // Stage 6 ends here and takes any existing room, so that stage is narrowed by its units.
        return true;
    }
}

// Like stageRoom, this needs an existing unit. Units with Verplant 0 are out in every stage, and
// so are those that are not the first ring unit of their teacher.
bool stageUnit(const tdaten2& plan, int stage, std::size_t unit, const RoomStageChoices& choices)
{
    const TEinheit& e = *plan.unit(unit);
    if (e.Verplant == 0 || !IsFirstRingUnitOfTeacher(plan, unit))
        return false;
    // Stage 6 is decided before the class test, so the chosen classes have no influence on it.
    // Group 0 means no subject-room group and is refused.
    if (stage == 6)
        return e.Fachraumgruppe != 0 && IsSetMember(e.Fachraumgruppe, choices.subjectRoomGroups);
    if (!IsSetMember(e.Klasse, choices.classes))
        return false;
    switch (stage) {
    case 1:
        // Stages 1 and 2 divide the units of grade classes by the number of classes in the ring:
        // exactly one here, two or more in stage 2. Stage 3 takes both kinds again.
        return IsGradeClass(plan, e.Klasse) && CountRingClasses(plan, static_cast<std::int32_t>(unit)) == 1;
    case 2:
        return IsGradeClass(plan, e.Klasse) && CountRingClasses(plan, static_cast<std::int32_t>(unit)) > 1;
    case 3:
        return IsGradeClass(plan, e.Klasse);
    default:
        // Stages 4 and 5 share this unit rule and differ in their rooms: stage 4 wants the upper
        // school bit, stage 5 accepts a room with or without it.
        return IsCourseLevelClass(plan, e.Klasse);
    }
}

} // namespace

// The preferred subjects stay empty and the options keep the value set in the struct.
RoomStageChoices DefaultRoomStageChoices(const tdaten2& plan)
{
    RoomStageChoices c;
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        IncludeSetMember(k, c.classes);
    for (std::size_t g = 1; g <= plan.FachraumgruppenZahl; ++g)
        IncludeSetMember(g, c.subjectRoomGroups);
    for (std::size_t r = 1; r <= plan.RaeumeZahl; ++r)
        if (const TRaum* room = plan.room(r); room && (room->Verwendung & kRoomSpecial))
            IncludeSetMember(r, c.excludedRooms);
    return c;
}

// The excluded rooms are not taken out of the room set here. They travel separately to
// DistributeRoomsStaged, so a special room can be in the set of stage 6 and in excludedRooms at
// once.
RoomStageSets CollectStageSets(const tdaten2& plan, int stage, const RoomStageChoices& choices)
{
    RoomStageSets sets;
    for (std::size_t r = 1; r <= plan.RaeumeZahl; ++r)
        if (plan.room(r) && stageRoom(plan, stage, r, choices.options))
            IncludeSetMember(r, sets.rooms);
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (plan.unit(u) && stageUnit(plan, stage, u, choices))
            IncludeSetMember(u, sets.units);
    return sets;
}

bool RunRoomStage(tdaten2& plan, int stage, const RoomStageChoices& choices, std::vector<std::string>& lines)
{
    // Cleared before the early return, so a caller that gets false does not see the lines of the
    // previous stage.
    lines.clear();
    const RoomStageSets sets = CollectStageSets(plan, stage, choices);
    if (IsSetEmpty(sets.units) || IsSetEmpty(sets.rooms))
        return false;
    DistributeRoomsStaged(plan, sets.units, sets.rooms, choices.preferredSubjects, choices.excludedRooms,
                          choices.options, stage, lines);
    // An empty list after the run is still a completed stage, so it gets a line of its own and the
    // result stays true. The umlaut is written as a single byte, not as UTF-8.
    if (lines.empty())
        lines.emplace_back("Keine Verplanung durchgef\xFChrt");
    return true;
}

// One class can give up to three lines, because the tests after the home room lookup are
// independent of each other.
std::vector<std::string> CheckHomeRooms(const tdaten2& plan)
{
    std::vector<std::string> lines;
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
        const tkla2* c = plan.schoolClass(k);
        // Classes of grade 0 and course-level classes are not expected to have a home room.
        if (!c || c->Jahrgangsstufe == 0 || IsCourseLevelClass(plan, k))
            continue;
        const std::string name = c->Kuerzel.str();
        const TRaum* home = plan.room(c->Klassenraum);
        if (!home) {
            lines.push_back(name + "  Kein Stammraum");
            // The tests below read the home room's record, so a class without one must stop here.
            continue;
        }
        // Both limits are included: a room for grades 5 to 7 accepts 5, 6 and 7, and a class of
        // grade 8 is reported.
        if (c->Jahrgangsstufe < home->VonJahrgang || c->Jahrgangsstufe > home->BisJahrgang)
            lines.push_back(name + "  Widerspruch bei Jgst");
        if (home->Platzzahl < c->Schuelerzahl)
            lines.push_back(name + "  Klassenst\xE4rke > Pl\xE4tze im Stammraum");
        // This line starts with the room's name instead of the class's. Two classes that share
        // such a room produce it twice.
        if (home->Verwendung & (kRoomUpperSchool | kRoomSubject | kRoomSpecial))
            lines.push_back(home->Kuerzel.str() + " ist Stammraum und  hat besond. Verwendung");
    }
    return lines;
}

// Gives one line for a room and slot with two or more occupants, ordered by room and then by slot.
// A missing room ends the inner loop at once.
std::vector<std::string> ListMultiplyBookedRooms(const tdaten2& plan)
{
    std::vector<std::string> lines;
    for (std::size_t r = 1; r <= plan.RaeumeZahl; ++r)
        for (std::size_t s = 1; plan.room(r) && s <= plan.SlotZahl; ++s)
            if (GetRoomOccupantCount(plan, r, s) > 1)
                lines.push_back(roomName(plan, r) + " " + FormatSlotShortLabel(plan, s) + "  " +
                                FormatRoomOccupantsAtSlot(plan, r, s, " | "));
    return lines;
}

// The counterpart of ListMultiplyBookedRooms seen from the teacher: the same double loop, with the
// rooms of one teacher counted at each slot.
std::vector<std::string> ListTeachersWithSeveralRooms(const tdaten2& plan)
{
    std::vector<std::string> lines;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        for (std::size_t s = 1; plan.teacher(t) && s <= plan.SlotZahl; ++s)
            if (GetTeacherRoomCount(plan, t, s) > 1)
                lines.push_back(teacherName(plan, t) + " " + FormatSlotShortLabel(plan, s) + "  " +
                                FormatTeacherRoomsAtSlot(plan, t, s, true));
    return lines;
}

// Works teacher by teacher, so a coupled hour taught by two teachers without a room appears once
// for each of them, with the unit that teacher has in the slot.
std::vector<TaggedLine> ListMissingRooms(const tdaten2& plan, const TAuswahlMenge& classes, bool withHead)
{
    std::vector<TaggedLine> lines;
    if (withHead)
        lines.push_back({"Stunde anklicken..", kMissingRoomsHeadTag});
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        if (!plan.teacher(t))
            continue;
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
            const int u = GetTeacherUnitAt(plan, t, s);
            const TEinheit* e = u > 0 ? plan.unit(static_cast<std::size_t>(u)) : nullptr;
            // An hour is left out when its teacher has at least one room, when either of the two
            // flag bits is set or when the class is not chosen.
            if (!e || GetTeacherRoomCount(plan, t, s) > 0 || (e->Flags & (0x001 | 0x100)) ||
                !IsSetMember(e->Klasse, classes))
                continue;
            // Unit 57 at slot 12 gets the tag 120057; the remainder by 10000 gives the unit back
            // and the quotient the slot. This holds as long as unit numbers stay below 10000.
            lines.push_back({FormatUnitText(plan, u) + " " + FormatSlotShortLabel(plan, s),
                             u + 10000 * static_cast<int>(s)});
        }
    }
    return lines;
}

// Lists all rooms of the unit's teacher at a slot, whereas ShowRoomDistributionLines names just
// the first. An unknown unit gives an empty text.
std::string FormatUnitHourRooms(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return {};
    std::string text;
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
        if (!teachesUnitCouplingAt(plan, e->Lehrer, unit, s))
            continue;
        std::string rooms;
        for (int n = 1; n <= GetTeacherRoomCount(plan, e->Lehrer, s); ++n)
            rooms += (n > 1 ? "/" : "") + roomName(plan, static_cast<std::size_t>(GetTeacherRoom(plan, e->Lehrer, s, n)));
        text += FormatSlotShortLabel(plan, s) + ":" + (rooms.empty() ? std::string("----") : rooms) + "   ";
    }
    return text;
}

// The units appear in number order whatever order they were chosen in. A unit without a placed
// hour still gets its line, which then ends after the colon.
std::vector<std::string> ShowRoomDistributionLines(const tdaten2& plan, const TAuswahlMenge& units)
{
    std::vector<std::string> lines;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const TEinheit* e = plan.unit(u);
        if (!e || !IsSetMember(u, units))
            continue;
        std::string line = FormatUnitText(plan, static_cast<int>(u)) + " ( " + std::to_string(e->Schuelerzahl) +
                           "Sch./St.raum=" + FormatRingHomeRooms(plan, u) + ") : ";
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
            if (!teachesUnitCouplingAt(plan, e->Lehrer, u, s))
                continue;
            // The first room stands for the hour; a result of 0 or less means there is none and is
            // printed as dashes.
            const int room = GetTeacherRoom(plan, e->Lehrer, s, 1);
            line += "  " + FormatSlotShortLabel(plan, s) + ": " +
                    (room > 0 ? roomName(plan, static_cast<std::size_t>(room)) : std::string("---"));
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<TaggedLine> FormatSolutionLines(const tdaten2& plan, const TRaumLoesungArr& proposals)
{
    std::vector<TaggedLine> lines;
    // Entry 0 of the proposals is not used. Starting at 1 also covers an empty list, as the loop
    // then does not run.
    for (std::size_t n = 1; n < proposals.size(); ++n) {
        const TRaumLoesung& p = proposals[n];
        // The second condition keeps the index inside the step array even if Anzahl is larger.
        for (std::size_t i = 1; i <= p.Anzahl && i <= kMaxRoomSteps; ++i) {
            const TRaumSchritt& step = p.Schritte[i];
            // A negative room number becomes 0 before the cast, which would otherwise make a huge
            // index of it.
            const std::size_t room = static_cast<std::size_t>(std::max(step.Raum, 0));
            std::string text = std::to_string(n) + " : " + teacherName(plan, static_cast<std::size_t>(step.Lehrer)) +
                               "  " + FormatSlotShortLabel(plan, static_cast<std::size_t>(step.Slot)) + " --> " +
                               roomName(plan, room);
            // A step without a displaced teacher ends in "frei". Otherwise a line of proposal 1
            // reads like "1 : AB  Mo1 --> R1  | R1  CD >> R2": AB gets R1, CD loses it, and R2
            // follows when there is an alternative.
            if (step.Verdraengt <= 0) {
                text += "  frei";
            } else {
                text += "  | " + roomName(plan, room) + "  " + teacherName(plan, static_cast<std::size_t>(step.Verdraengt));
                if (step.Alternative > 0)
                    text += " >> " + roomName(plan, static_cast<std::size_t>(step.Alternative));
            }
            lines.push_back({text, static_cast<int>(n)});
        }
    }
    // Tag 0 cannot be mistaken for a proposal, since their numbers start at 1. No steps at all
    // leave the result empty.
    if (!lines.empty())
        lines.push_back({"", 0});
    return lines;
}

// Hours are counted singly, while a unit enters the set once however many of its hours are found.
SubjectRoomGaps ListHoursWithoutSubjectRoom(const tdaten2& plan, const TAuswahlMenge& groups)
{
    SubjectRoomGaps gaps;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const TEinheit* e = plan.unit(u);
        if (!e || e->Fachraumgruppe == 0 || !IsSetMember(e->Fachraumgruppe, groups) || (e->Flags & UnitFlag::WithoutOwnRoom) ||
            !IsFirstRingUnitOfTeacher(plan, u))
            continue;
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
            if (!teachesUnitCouplingAt(plan, e->Lehrer, u, s))
                continue;
            const int room = GetTeacherRoom(plan, e->Lehrer, s, 1);
            // An hour passes with the unit's fixed room or with a room of its room group. An hour
            // without a room fails both and is listed, and a second room of the teacher is not
            // looked at.
            if (room > 0 && (static_cast<std::size_t>(room) == e->Raum ||
                             IsRoomInUnitRoomGroup(plan, static_cast<std::size_t>(room), u)))
                continue;
            gaps.lines.push_back(FormatUnitText(plan, static_cast<int>(u)) + " " + FormatSlotShortLabel(plan, s));
            IncludeSetMember(u, gaps.units);
            ++gaps.hours;
        }
    }
    // This line is appended in either case, so the list is never empty and its length is one more
    // than the hours counted.
    gaps.lines.push_back(gaps.hours > 0 ? std::to_string(gaps.hours) + " Unterrichtsstunden ohne geeigneten Fachraum."
                                        : std::string("Alle Unterrichtsstunden haben Fachraumbelegung"));
    return gaps;
}

// The ring, class and existence tests apply to every kind; the switch then adds the condition of
// the chosen kind.
TAuswahlMenge SelectManualUnits(const tdaten2& plan, ManualUnitKind kind, const TAuswahlMenge& classes,
                                std::size_t subject)
{
    TAuswahlMenge units{};
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const TEinheit* e = plan.unit(u);
        if (!e || !IsFirstRingUnitOfTeacher(plan, u) || !IsSetMember(e->Klasse, classes))
            continue;
        bool take = false;
        switch (kind) {
        case ManualUnitKind::WithoutRoom:
            if (!(e->Flags & UnitFlag::WithoutOwnRoom))
                for (std::size_t s = 1; s <= plan.SlotZahl && !take; ++s)
                    take = teachesUnitCouplingAt(plan, e->Lehrer, u, s) && GetTeacherRoomCount(plan, e->Lehrer, s) == 0;
            break;
        case ManualUnitKind::UpperSchool:
            take = IsCourseLevelClass(plan, e->Klasse);
            break;
        case ManualUnitKind::CoupledClasses:
            take = CountRingClasses(plan, static_cast<std::int32_t>(u)) > 1;
            break;
        case ManualUnitKind::SubjectRoomUnits: {
            const TFach* f = plan.subject(e->Fach);
            // A unit fits through its own subject or the group of that subject: with 9 chosen,
            // units of subject 9 and of a subject whose Fachgruppe is 9 are taken. The test for 0
            // is needed because otherwise subjects without a group would match an empty choice.
            take = subject != 0 && (e->Fach == subject || (f && f->Fachgruppe == subject));
            break;
        }
        }
        if (take)
            IncludeSetMember(u, units);
    }
    return units;
}

} // namespace korva
