/*
 * Maintains and queries the structure around the base records of a plan: partial classes, named
 * groups, school membership, subject-room groups, and checks of names and structure. The functions
 * work on the plan passed in and keep no state between calls. Records are numbered from 1, and a
 * null result of a lookup is treated as a missing record. Subjects and units refer to a
 * subject-room group by its number, so moving or deleting a group also rewrites those references.
 */
#include "plandata/groups_schools.h"

#include "plandata/basic_helpers.h"
#include "plandata/plain_message.h"
#include "plandata/tdaten2.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace korva {

namespace {

// Table and counter of one group kind, both null for an unknown kind. The counter is a pointer
// because AddGroup reads the new group's number from it after the append.
struct GroupTable {
    FixedTable<TKLRGruppe, kMaxGruppen, true>* table = nullptr;
    std::uint16_t* count = nullptr;
};

GroupTable groupTable(tdaten2& plan, int kind)
{
    switch (kind) {
    case 1: return {&plan.Klassengruppen, &plan.KlassengruppenZahl};
    case 2: return {&plan.Lehrergruppen, &plan.LehrergruppenZahl};
    case 3: return {&plan.Raumgruppen, &plan.RaumgruppenZahl};
    default: return {};
    }
}

const TKLRGruppe* groupOf(const tdaten2& plan, int kind, std::size_t n)
{
    switch (kind) {
    case 1: return plan.classGroup(n);
    case 2: return plan.teacherGroup(n);
    case 3: return plan.roomGroup(n);
    default: return nullptr;
    }
}

std::size_t groupCount(const tdaten2& plan, int kind)
{
    switch (kind) {
    case 1: return plan.KlassengruppenZahl;
    case 2: return plan.LehrergruppenZahl;
    case 3: return plan.RaumgruppenZahl;
    default: return 0;
    }
}

std::size_t memberCount(const tdaten2& plan, int kind)
{
    switch (kind) {
    case 1: return plan.KlassenZahl;
    case 2: return plan.LehrerZahl;
    case 3: return plan.RaeumeZahl;
    default: return 0;
    }
}

// The school bits of a class, teacher or room; nullptr for other kinds and invalid numbers.
std::uint8_t* schoolBits(tdaten2& plan, TKLRArt kind, std::size_t index)
{
    switch (kind) {
    case EntityKind::Classes: if (tkla2* c = plan.schoolClass(index)) return &c->Schulen; break;
    case EntityKind::Teachers: if (TLehrer* t = plan.teacher(index)) return &t->Schulen; break;
    case EntityKind::Rooms: if (TRaum* r = plan.room(index)) return &r->Schulen; break;
    default: break;
    }
    return nullptr;
}

// Capped at the array's limit, because callers index plan.Schulen directly with numbers up to this
// count.
std::size_t schoolCount(const tdaten2& plan)
{
    return std::min<std::size_t>(plan.SchulenZahl, kMaxSchulen);
}

// Puts into `out` every entry whose name, upper-cased, another entry shares.
template <class NameOf>
void collectCaseTwins(std::size_t count, NameOf nameOf, TAuswahlMenge& out)
{
    std::vector<std::string> names(count + 1);
    for (std::size_t i = 1; i <= count; ++i)
        names[i] = UpperCaseGerman(nameOf(i));
    // With the names 5a, 5b and 5A the pair (1, 3) matches after upper-casing, so 1 and 3 enter
    // the set.
    for (std::size_t i = 1; i <= count; ++i)
        for (std::size_t j = i + 1; j <= count; ++j)
            if (names[i] == names[j]) {
                IncludeSetMember(i, out);
                IncludeSetMember(j, out);
            }
}

} // namespace

bool IsMainClass(const tdaten2& plan, std::size_t klasse)
{
    // A parent class that does not exist counts as none.
    const tkla2* c = plan.schoolClass(klasse);
    return c && !plan.schoolClass(c->Stammklasse);
}

// Goes up one step only; the parent's own Stammklasse is not followed. A class whose parent does
// not exist is its own main class.
std::size_t GetMainClass(const tdaten2& plan, std::size_t klasse)
{
    const tkla2* c = plan.schoolClass(klasse);
    if (!c)
        return 0;
    return plan.schoolClass(c->Stammklasse) ? c->Stammklasse : klasse;
}

std::size_t NextMainClass(const tdaten2& plan, std::size_t klasse)
{
    const std::size_t count = plan.KlassenZahl;
    // Steps 1 to count-1 visit each other class once; from class 0 one more step is needed to
    // reach them all. With 5 classes and klasse 4 the order is 5, 1, 2, 3. Without classes the
    // loop does not run, so the modulo never divides by zero.
    for (std::size_t step = 1; step < count + (klasse == 0 ? 1 : 0); ++step) {
        const std::size_t c = (klasse + step - 1) % count + 1;
        if (IsMainClass(plan, c))
            return c;
    }
    return klasse;
}

std::size_t PrevMainClass(const tdaten2& plan, std::size_t klasse)
{
    const std::size_t count = plan.KlassenZahl;
    // Class 0 stands before class 1, so its predecessor is the last class.
    const std::size_t start = klasse == 0 ? count + 1 : klasse;
    for (std::size_t step = 1; step < count + (klasse == 0 ? 1 : 0); ++step) {
        // Adding 2 * count keeps the unsigned difference from dropping below zero and leaves the
        // remainder unchanged. With 5 classes and klasse 2, step 1 gives 10 % 5 + 1 = 1 and step 2
        // gives 9 % 5 + 1 = 5.
        const std::size_t c = (start + 2 * count - step - 1) % count + 1;
        if (IsMainClass(plan, c))
            return c;
    }
    return klasse;
}

bool AreClassesRelated(const tdaten2& plan, std::size_t a, std::size_t b)
{
    const tkla2* x = plan.schoolClass(a);
    const tkla2* y = plan.schoolClass(b);
    if (!x || !y)
        return false;
    // Room 0 means no home room, so two classes without one are not related through it.
    return GetMainClass(plan, a) == GetMainClass(plan, b) ||
           (x->Klassenraum != 0 && x->Klassenraum == y->Klassenraum);
}

void RebuildPartialClassLists(tdaten2& plan)
{
    for (std::size_t c = 1; c <= plan.KlassenZahl; ++c) {
        tkla2* main = plan.schoolClass(c);
        if (!main)
            continue;
        // Old entries are wiped first; the parts then fill slots 1 to 6 in ascending order and
        // unused slots stay 0. A class naming itself as parent is not listed. Each part beyond the
        // sixth brings its own message, so eight parts show two.
        main->Teilklassen.fill(0);
        std::size_t listed = 0;
        for (std::size_t d = 1; d <= plan.KlassenZahl; ++d) {
            const tkla2* part = plan.schoolClass(d);
            if (d == c || !part || part->Stammklasse != c)
                continue;
            if (listed < 6)
                main->Teilklassen[++listed] = static_cast<std::uint16_t>(d);
            else
                ShowPlainMessage("Die Klasse " + main->Kuerzel.str() + " hat mehr als 6 Teilklassen!\r" +
                                 "Bitte Teilklassen entfernen!");
        }
    }
}

// `skip` is a group that may keep its own name; 0 skips none because numbers start at 1. The
// comparison is exact, so names differing in case can stand side by side. An empty name is never
// free.
bool IsGroupNameFree(const tdaten2& plan, std::size_t skip, int kind, std::string_view name)
{
    if (name.empty())
        return false;
    for (std::size_t g = 1; g <= groupCount(plan, kind); ++g)
        if (const TKLRGruppe* group = groupOf(plan, kind, g); g != skip && group && group->Name.view() == name)
            return false;
    return true;
}

// Tries numbers upward: if Klassengruppe3 and Klassengruppe4 are taken, a start at 3 gives
// Klassengruppe5. A kind other than 1 or 2 gets the room wording.
std::string GenerateGroupName(const tdaten2& plan, std::size_t first, int kind)
{
    const char* word = kind == 1 ? "Klassen" : kind == 2 ? "Lehrer" : "Raum";
    // At most 100 groups exist, so one of the next 101 numbers is free.
    for (std::size_t n = first; n <= first + kMaxGruppen + 1; ++n) {
        std::string name = std::string(word) + "gruppe" + std::to_string(n);
        if (IsGroupNameFree(plan, 0, kind, name))
            return name;
    }
    return {};
}

std::size_t AddGroup(tdaten2& plan, int kind, std::string_view name)
{
    GroupTable t = groupTable(plan, kind);
    if (!t.table || *t.count >= kMaxGruppen)
        return 0;
    // The name is cut to 25 characters before the test, so long names that agree in those
    // characters are recognised as equal. An empty or taken name is replaced by a generated one.
    const std::string wanted(name.substr(0, 25));
    const std::string chosen = IsGroupNameFree(plan, 0, kind, wanted) ? wanted : GenerateGroupName(plan, *t.count, kind);
    TKLRGruppe* group = t.table->append(*t.count);
    if (!group)
        return 0;
    group->Art = static_cast<std::uint16_t>(kind);
    group->Name = chosen;
    // Slot 0 is a filler that makes the members count from 1; SetGroupMembers keeps the same
    // layout.
    group->Mitglieder.assign(1, 0);
    return *t.count;
}

// Stores the selection as a set and as an ascending list. Members 2 and 5 make Mitglieder 0, 2, 5
// and Anzahl 2, the filler not counted. The range comes from group.Art, so that must be set
// before; numbers beyond it stay in Menge but not in the list.
void SetGroupMembers(const tdaten2& plan, TKLRGruppe& group, const TAuswahlMenge& members)
{
    const std::size_t count = memberCount(plan, group.Art);
    group.Menge = members;
    group.Mitglieder.assign(1, 0);
    for (std::size_t n = 1; n <= count; ++n)
        if (IsSetMember(n, members))
            group.Mitglieder.push_back(static_cast<std::uint16_t>(n));
    group.Anzahl = static_cast<std::uint16_t>(group.Mitglieder.size() - 1);
}

void CollectFlaggedTeachers(const tdaten2& plan, std::uint16_t functionMask, TAuswahlMenge& teachers)
{
    ClearSet(teachers);
    // One common bit is enough: mask 6 accepts a teacher with Funktion 2 as well as one with 4.
    // Mask 0 leaves the set empty.
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (const TLehrer* l = plan.teacher(t); l && (l->Funktion & functionMask) != 0)
            IncludeSetMember(t, teachers);
}

bool IsEntityInSchool(const tdaten2& plan, TKLRArt kind, std::size_t index, std::size_t school)
{
    if (kind != EntityKind::Classes && kind != EntityKind::Teachers && kind != EntityKind::Rooms)
        return true;
    const std::uint8_t* bits = schoolBits(const_cast<tdaten2&>(plan), kind, index);
    // School 3 tests bit 2, value 4. Numbers outside 1 to 8 have no bit in the byte, and a missing
    // record belongs to no school.
    return bits && school >= 1 && school <= 8 && (*bits >> (school - 1) & 1) != 0;
}

void SetEntitySchool(tdaten2& plan, TKLRArt kind, std::size_t index, bool member, std::size_t school)
{
    std::uint8_t* bits = schoolBits(plan, kind, index);
    if (!bits || school < 1 || school > 8)
        return;
    // For school 3 the bit is 4: Schulen 5 becomes 1 on removal, and 1 becomes 5 on adding.
    const auto bit = static_cast<std::uint8_t>(1u << (school - 1));
    *bits = member ? static_cast<std::uint8_t>(*bits | bit) : static_cast<std::uint8_t>(*bits & ~bit);
}

// Joins the symbols in school order without a separator. Kinds that carry no school bits get the
// symbols of all schools, since IsEntityInSchool answers true for them.
std::string FormatSchoolSymbols(const tdaten2& plan, TKLRArt kind, std::size_t index)
{
    std::string text;
    for (std::size_t n = 1; n <= schoolCount(plan); ++n)
        if (IsEntityInSchool(plan, kind, index, n))
            text += plan.Schulen[n].Zeichen.view();
    return text;
}

void ParseSchoolSymbols(tdaten2& plan, std::string_view text, TKLRArt kind, std::size_t index)
{
    for (std::size_t n = 1; n <= schoolCount(plan); ++n) {
        const std::string_view symbol = plan.Schulen[n].Zeichen.view();
        // Each school is set or cleared, so a symbol absent from the text ends the membership. The
        // empty symbol needs its own test because find would report it in any text.
        SetEntitySchool(plan, kind, index, !symbol.empty() && text.find(symbol) != std::string_view::npos, n);
    }
}

void CompactSubjectRoomGroup(tdaten2& plan, std::size_t group)
{
    TFachraumgruppe* g = plan.subjectRoomGroup(group);
    if (!g)
        return;
    // The list is rebuilt without zeros, numbers beyond the last room and repeats, first
    // occurrences kept in order. Rooms 4, 0, 9, 4 become 4, 9 with Anzahl 2; the slots behind them
    // are 0 from this initialisation.
    std::array<std::uint16_t, 17> kept{};
    std::size_t count = 0;
    for (std::size_t pos = 1; pos <= 16; ++pos) {
        const std::uint16_t room = g->Raeume[pos];
        if (room == 0 || room > plan.RaeumeZahl)
            continue;
        if (std::find(kept.begin() + 1, kept.begin() + 1 + count, room) != kept.begin() + 1 + count)
            continue;
        kept[++count] = room;
    }
    g->Raeume = kept;
    g->Anzahl = static_cast<std::uint8_t>(count);
}

void CompactSubjectRoomGroups(tdaten2& plan)
{
    // Runs downward because deleting a group shifts the later ones down by one. Going upward, the
    // group moved into the freed place would be skipped.
    for (std::size_t g = plan.FachraumgruppenZahl; g >= 1; --g) {
        CompactSubjectRoomGroup(plan, g);
        if (const TFachraumgruppe* group = plan.subjectRoomGroup(g); !group || group->Anzahl == 0)
            DeleteSubjectRoomGroup(plan, g);
    }
}

// Gives group `from` the number `to` and empties the old place; what stood at `to` is lost.
// References to `to` must be cleared beforehand, as DeleteSubjectRoomGroup does, or they would
// then name the moved group. The group count is left to the caller.
void MoveSubjectRoomGroup(tdaten2& plan, std::size_t from, std::size_t to)
{
    if (from == to || !FixedTable<TFachraumgruppe, kMaxFachraumgruppen>::isValidNumber(from) ||
        !FixedTable<TFachraumgruppe, kMaxFachraumgruppen>::isValidNumber(to))
        return;
    for (std::size_t f = 1; f <= plan.FaecherZahl; ++f)
        if (TFach* s = plan.subject(f); s && s->Fachraumgruppe == from)
            s->Fachraumgruppe = static_cast<std::uint8_t>(to);
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (TEinheit* e = plan.unit(u); e && e->Fachraumgruppe == from)
            e->Fachraumgruppe = static_cast<std::uint8_t>(to);
    plan.Fachraumgruppen.swapElements(from, to);
    plan.Fachraumgruppen.reset(from);
}

void DeleteSubjectRoomGroup(tdaten2& plan, std::size_t group)
{
    if (group == 0 || group > plan.FachraumgruppenZahl)
        return;
    // References to the deleted number go first; after the shift that number belongs to the next
    // group.
    for (std::size_t f = 1; f <= plan.FaecherZahl; ++f)
        if (TFach* s = plan.subject(f); s && s->Fachraumgruppe == group)
            s->Fachraumgruppe = 0;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (TEinheit* e = plan.unit(u); e && e->Fachraumgruppe == group)
            e->Fachraumgruppe = 0;
    plan.Fachraumgruppen.reset(group);
    // Ascending order moves each group into the place just vacated. Deleting 2 of 4 moves 3 to 2
    // and 4 to 3, after which the count becomes 3.
    for (std::size_t g = group + 1; g <= plan.FachraumgruppenZahl; ++g)
        MoveSubjectRoomGroup(plan, g, g - 1);
    plan.Fachraumgruppen.reset(plan.FachraumgruppenZahl);
    --plan.FachraumgruppenZahl;
}

std::string FormatSubjectRoomGroup(const tdaten2& plan, std::size_t group)
{
    const TFachraumgruppe* g = plan.subjectRoomGroup(group);
    if (!g)
        return {};
    std::string text;
    // Anzahl is capped at 16, the last slot of Raeume. Each short name is followed by a space, the
    // last one too.
    for (std::size_t pos = 1; pos <= std::min<std::size_t>(g->Anzahl, 16); ++pos)
        if (const TRaum* r = plan.room(g->Raeume[pos]))
            text += r->Kuerzel.str() + " ";
    return text;
}

// Goes by the units that teach the subject, whereas GetSubjectTeacherSet goes by the subject's
// person list.
void CollectTeachersOfSubject(const tdaten2& plan, std::size_t subject, TAuswahlMenge& teachers)
{
    ClearSet(teachers);
    if (subject == 0)
        return;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (const TEinheit* e = plan.unit(u); e && e->Fach == subject && plan.teacher(e->Lehrer))
            IncludeSetMember(e->Lehrer, teachers);
}

void GetSubjectTeacherSet(const tdaten2& plan, std::size_t subject, TAuswahlMenge& teachers)
{
    ClearSet(teachers);
    const TFach* s = plan.subject(subject);
    if (!s)
        return;
    // An existing list is taken as it is, even with an empty Menge; the fallback to all teachers
    // applies when Fakultas leads to no list.
    if (const TPersonenliste* list = plan.personList(s->Fakultas)) {
        teachers = list->Menge;
        return;
    }
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        IncludeSetMember(t, teachers);
}

bool FindNamesDifferingInCase(const tdaten2& plan, TAuswahlMenge& classes, TAuswahlMenge& teachers, bool withSubjects,
                              TAuswahlMenge& subjects, TAuswahlMenge& rooms)
{
    // All four sets are emptied even without the subject comparison, because the final test reads
    // subjects too.
    ClearSet(classes);
    ClearSet(teachers);
    ClearSet(subjects);
    ClearSet(rooms);
    auto name = [](const auto* record) { return record ? record->Kuerzel.view() : std::string_view(); };
    collectCaseTwins(plan.KlassenZahl, [&](std::size_t i) { return name(plan.schoolClass(i)); }, classes);
    collectCaseTwins(plan.LehrerZahl, [&](std::size_t i) { return name(plan.teacher(i)); }, teachers);
    collectCaseTwins(plan.RaeumeZahl, [&](std::size_t i) { return name(plan.room(i)); }, rooms);
    if (withSubjects)
        collectCaseTwins(plan.FaecherZahl, [&](std::size_t i) { return name(plan.subject(i)); }, subjects);
    return !IsSetEmpty(classes) || !IsSetEmpty(teachers) || !IsSetEmpty(rooms) || !IsSetEmpty(subjects);
}

bool CheckNamesDifferOnlyInCase(const tdaten2& plan, bool withSubjects, int messageMode)
{
    TAuswahlMenge classes, teachers, subjects, rooms;
    if (!FindNamesDifferingInCase(plan, classes, teachers, withSubjects, subjects, rooms))
        return true;
    // Other modes stay silent and give only the result.
    if (messageMode == 1 || messageMode == 2) {
        std::string text = messageMode == 1
                               ? std::string("Auf die Unterscheidung von Gro\xDF- und Kleinschreibung kann nicht\r"
                                             "verzichtet werden!\r")
                               : std::string("In der Dos-Version wird bei Klassen, Lehrern und R\xE4umen\r"
                                             "Gro\xDF- und Kleinschreibung nicht unterschieden\r\r"
                                             "Deshalb ist ein Speichern in der DOS-Version nicht m\xF6glich\r");
        text += "\r             Gleiche Bezeichner w\xE4ren:\r";
        const std::tuple<const TAuswahlMenge*, const char*, TKLRArt> lines[] = {
            {&classes, "Klassen: ", EntityKind::Classes},
            {&teachers, "Lehrer:  ", EntityKind::Teachers},
            {&rooms, "R\xE4ume:   ", EntityKind::Rooms},
            {&subjects, "Faecher:  ", EntityKind::Subjects},
        };
        for (const auto& [set, caption, kind] : lines)
            if (!IsSetEmpty(*set))
                text += caption + DescribeSelectionSet(plan, kind, *set) + "\r";
        ShowPlainMessage(text);
    }
    return false;
}

// The differences are combined as bits: another number of classes and a changed room name give 0x1
// | 0x20 = 0x21. The result -1 has all bits set, so it has to be tested before single bits are.
int ComparePlanStructure(const tdaten2* a, const tdaten2* b)
{
    if (a == b)
        return 0;
    if (!a || !b)
        return -1;
    // Short names of the same numbers compared exactly; only asked when the counts agree.
    auto namesDiffer = [&](std::size_t count, auto lookup) {
        for (std::size_t i = 1; i <= count; ++i) {
            const auto* x = lookup(*a, i);
            const auto* y = lookup(*b, i);
            if ((x == nullptr) != (y == nullptr) || (x && x->Kuerzel.view() != y->Kuerzel.view()))
                return true;
        }
        return false;
    };
    int result = 0;
    if (a->KlassenZahl != b->KlassenZahl)
        result |= PlanDifference::ClassCount;
    else if (namesDiffer(a->KlassenZahl, [](const tdaten2& p, std::size_t i) { return p.schoolClass(i); }))
        result |= PlanDifference::ClassName;
    if (a->LehrerZahl != b->LehrerZahl)
        result |= PlanDifference::TeacherCount;
    else if (namesDiffer(a->LehrerZahl, [](const tdaten2& p, std::size_t i) { return p.teacher(i); }))
        result |= PlanDifference::TeacherName;
    if (a->RaeumeZahl != b->RaeumeZahl)
        result |= PlanDifference::RoomCount;
    else if (namesDiffer(a->RaeumeZahl, [](const tdaten2& p, std::size_t i) { return p.room(i); }))
        result |= PlanDifference::RoomName;
    // Special hours are read straight from the array, so the count used for the names is capped at
    // its limit.
    if (a->SonderstundenMax != b->SonderstundenMax)
        result |= PlanDifference::SpecialHourCount;
    else if (namesDiffer(std::min<std::size_t>(a->SonderstundenMax, kMaxSonderstunden),
                         [](const tdaten2& p, std::size_t i) { return &p.Sonderstunden[i]; }))
        result |= PlanDifference::SpecialHourName;
    if (a->FaecherZahl != b->FaecherZahl)
        result |= PlanDifference::SubjectCount;
    else if (namesDiffer(a->FaecherZahl, [](const tdaten2& p, std::size_t i) { return p.subject(i); }))
        result |= PlanDifference::SubjectName;
    // With different slot counts the places are not compared; the bits found so far are kept.
    if (a->SlotZahl != b->SlotZahl)
        return result | PlanDifference::SlotCount;
    for (std::size_t s = 1; s <= std::min<std::size_t>(a->SlotZahl, kMaxSlots); ++s)
        if (a->SlotTag[s] != b->SlotTag[s] || a->SlotStunde[s] != b->SlotStunde[s]) {
            result |= PlanDifference::SlotPlace;
            break;
        }
    return result;
}

} // namespace korva
