/*
 * Edits the named groups of classes, teachers and rooms through one set of functions that choose
 * the table by the kind number 1, 2 or 3. Groups are numbered from 1 without gaps, so a deletion
 * shifts the later ones and, for rooms, the numbers stored with the teachers. A new group is
 * created first and receives its members afterwards, provided it got a number other than 0.
 */
#include "basedata/groups_dialog_logic.h"

#include "plandata/groups_schools.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"

namespace korva {

namespace {

// A kind's table together with its counter, since a deletion has to change both. Both pointers are
// null for an unknown kind.
struct Table {
    FixedTable<TKLRGruppe, kMaxGruppen, true>* groups = nullptr;
    std::uint16_t* count = nullptr;
};

Table tableOf(tdaten2& plan, int kind)
{
    switch (kind) {
    case 1: return {&plan.Klassengruppen, &plan.KlassengruppenZahl};
    case 2: return {&plan.Lehrergruppen, &plan.LehrergruppenZahl};
    case 3: return {&plan.Raumgruppen, &plan.RaumgruppenZahl};
    default: return {};
    }
}

} // namespace

std::size_t GroupCount(const tdaten2& plan, int kind)
{
    return kind == 1 ? plan.KlassengruppenZahl : kind == 2 ? plan.LehrergruppenZahl : kind == 3 ? plan.RaumgruppenZahl : 0;
}

const TKLRGruppe* GroupOfKind(const tdaten2& plan, int kind, std::size_t n)
{
    return kind == 1 ? plan.classGroup(n) : kind == 2 ? plan.teacherGroup(n) : kind == 3 ? plan.roomGroup(n) : nullptr;
}

TKLRGruppe* GroupOfKind(tdaten2& plan, int kind, std::size_t n)
{
    // The lookup by kind exists once, for the const plan. Casting the constness away is allowed
    // because this overload was given a plan that may be changed.
    return const_cast<TKLRGruppe*>(GroupOfKind(static_cast<const tdaten2&>(plan), kind, n));
}

std::vector<std::string> GroupNames(const tdaten2& plan, int kind)
{
    std::vector<std::string> names;
    for (std::size_t n = 1; n <= GroupCount(plan, kind); ++n)
        if (const TKLRGruppe* g = GroupOfKind(plan, kind, n))
            names.push_back(g->Name.str());
    return names;
}

std::string GroupMembersCaption(int kind)
{
    return kind == 1 ? "Klassen der Gruppe" : kind == 2 ? "Lehrer der Gruppe" : "R\xE4ume der Gruppe";
}

std::string GroupListCaption(int kind)
{
    return kind == 1 ? "Bestehende Klassengruppen" : kind == 2 ? "Bestehende Lehrergruppen" : "Bestehende Raumgruppen";
}

std::size_t AddGroupWithMembers(tdaten2& plan, int kind, const TAuswahlMenge& members)
{
    const std::size_t n = AddGroup(plan, kind, GenerateGroupName(plan, GroupCount(plan, kind) + 1, kind));
    if (n != 0)
        SetGroupMembers(plan, *GroupOfKind(plan, kind, n), members);
    return n;
}

bool RenameGroup(tdaten2& plan, int kind, std::size_t n, const std::string& name)
{
    TKLRGruppe* g = GroupOfKind(plan, kind, n);
    if (!g)
        return false;
    if (!IsGroupNameFree(plan, n, kind, name)) {
        platform::Message message;
        message.text = "Die Bezeichnung " + name + " ist ung\xFCltig\r\noder existiert bereits!";
        platform::dialogs().message(message);
        return false;
    }
    g->Name = name;
    return true;
}

void DeleteGroup(tdaten2& plan, int kind, std::size_t n)
{
    Table t = tableOf(plan, kind);
    if (!t.groups || n < 1 || n > *t.count)
        return;
    const std::size_t count = *t.count;
    // Swapping neighbours carries the deleted group to the end: with n = 2 of 4, slot 2 swaps with
    // 3 and 3 with 4, so the old groups 3 and 4 become 2 and 3 and slot 4 is cleared.
    for (std::size_t i = n; i < count; ++i)
        t.groups->swapElements(i, i + 1);
    t.groups->reset(count);
    --*t.count;
    // Teachers refer to a room group by number. When group 2 goes, a stored 2 becomes 0 (none), 5
    // becomes 4 and 1 stays.
    if (kind == 3)
        for (std::size_t l = 1; l <= plan.LehrerZahl; ++l)
            if (TLehrer* teacher = plan.teacher(l)) {
                if (teacher->Raumgruppe == n)
                    teacher->Raumgruppe = 0;
                else if (teacher->Raumgruppe > n)
                    --teacher->Raumgruppe;
            }
}

void ChangeGroupMembers(tdaten2& plan, int kind, std::size_t n, const TAuswahlMenge& members)
{
    if (TKLRGruppe* g = GroupOfKind(plan, kind, n))
        SetGroupMembers(plan, *g, members);
}

void SetGroupOrdered(tdaten2& plan, int kind, std::size_t n, bool ordered)
{
    if (TKLRGruppe* g = GroupOfKind(plan, kind, n))
        g->Flags = static_cast<std::uint16_t>(ordered ? g->Flags | kGroupOrdered : g->Flags & ~kGroupOrdered);
}

bool MoveGroupMember(tdaten2& plan, int kind, std::size_t n, std::size_t from, std::size_t to)
{
    TKLRGruppe* g = GroupOfKind(plan, kind, n);
    // Element 0 of the list is no member, so the highest valid position is size() - 1.
    if (!g || from < 1 || to < 1 || from >= g->Mitglieder.size() || to >= g->Mitglieder.size())
        return false;
    const std::uint16_t member = g->Mitglieder[from];
    g->Mitglieder.erase(g->Mitglieder.begin() + static_cast<std::ptrdiff_t>(from));
    // `to` is the member's final position. In A B C D, moving 1 to 3 gives B C A D and moving 3 to
    // 1 gives C A B D.
    g->Mitglieder.insert(g->Mitglieder.begin() + static_cast<std::ptrdiff_t>(to), member);
    return true;
}

std::size_t AddSubjectTeacherGroup(tdaten2& plan, std::size_t subject)
{
    const TFach* s = plan.subject(subject);
    if (!s || s->Fakultas == 0 || !plan.personList(s->Fakultas))
        return 0;
    const TAuswahlMenge teachers = plan.personList(s->Fakultas)->Menge;
    // The suffix takes 11 of the 16 characters, so a short name longer than 5 cuts off its end.
    const std::string name = (s->Kuerzel + "-Fachschaft").substr(0, 16);
    const std::size_t n = AddGroup(plan, 2, name);
    if (n != 0)
        SetGroupMembers(plan, *GroupOfKind(plan, 2, n), teachers);
    return n;
}

} // namespace korva
