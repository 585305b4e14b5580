// Class groups of the other program: classes that are taught together are recorded by a role
// digit in their class records. The planner has no such form, so a group becomes one master
// class: the second class's units and lessons move into the master, and every further class
// becomes a partial class of the master with coupled copies of the master's units.

#include "exchange_timetable/untis_import.h"

#include "basedata/couplings.h"
#include "plandata/auswahlmenge.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/groups_schools.h"
#include "plandata/hour_counts.h"
#include "plandata/message_boxes.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include <algorithm>
#include <string>

namespace korva::exchange {

namespace {

// Only a positive entry is a unit number; zero and negative entries count as a free slot.
bool hasLesson(const tdaten2& plan, std::size_t klasse, std::size_t slot) { return slots::classEntryValue(plan, klasse, slot) > 0; }

} // namespace

void UntisImport::readClassGroups()
{
    // Cleared before the format test, so a file in another format leaves an empty list instead of
    // the groups of an earlier read.
    m_classGroups.clear();
    if (m_format == kUntisFormatGpn)
        readGpnClassGroups();
}

// Walks the class records in file order and keeps one open group. Role 0 closes it, a role lower
// than the previous one opens the next, and an equal or higher role joins. Roles 1, 2, 2, 1, 3
// thus give two groups, 1-2-2 and 1-3. Two classes with role 1 in a row land in the same group
// with masters at 2, which convertClassGroup refuses.
void UntisImport::readGpnClassGroups()
{
    m_classGroups.clear();
    // Points into m_classGroups, so it has to be set again after each emplace_back, which may move
    // the elements.
    UntisClassGroup* current = nullptr;
    int lastRole = 0;
    bool full = false;
    const auto addMember = [&](std::uint16_t klasse, int role) {
        if (current->members.size() >= kUntisClassGroupMembersMax)
            return;
        current->members.push_back({klasse, role});
        lastRole = role;
        if (role == 1)
            ++current->masters;
    };
    const auto start = [&](std::uint16_t klasse, int role, std::size_t line) {
        if (m_classGroups.size() >= kUntisClassGroupsMax) {
            if (!full)
                addLine(kUntisWarning, line, 0,
                        "Die Datei hat mehr als " + std::to_string(kUntisClassGroupsMax) + " Klassengruppen; die weiteren "
                        "werden nicht in Klassenteilungen umgewandelt. Sie nach dem Einlesen in den Klassendaten als "
                        "Teilklassen anlegen.");
            full = true;
            // With no open group, each later class with a role comes back here and is dropped; the
            // flag keeps the warning to a single line.
            current = nullptr;
            return;
        }
        m_classGroups.emplace_back();
        current = &m_classGroups.back();
        addMember(klasse, role);
    };
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (!m_lines[i].starts_with("00K"))
            continue;
        const auto f = UntisLineFields(m_lines[i]);
        const std::string name = f.size() >= 2 ? f[1].substr(0, std::min<std::size_t>(5, f[1].size())) : std::string();
        const std::uint16_t klasse = findClass(name);
        if (klasse == 0) {
            addLine(kUntisError, i, 0,
                    "Klassengruppensuche: " + name + " nicht gefunden. Die Klasse ist nicht unter den eingelesenen "
                    "Klassen und wird bei den Klassengruppen \xFC" "bergangen. Ihr K\xFCrzel in UNTIS pr\xFC" "fen oder "
                    "ihre Teilung nach dem Einlesen von Hand anlegen.");
            // The open group is left as it is, so the classes after an unknown one can still join
            // it.
            continue;
        }
        // The lines belonging to a class run up to the next line that begins with "0".
        for (std::size_t j = i + 1; j < m_lines.size() && !(m_lines[j].starts_with("0")); ++j) {
            const std::string& sub = m_lines[j];
            if (!sub.starts_with("KL"))
                continue;
            // The role is the 13th character. A shorter line or a character that is no digit gives
            // role 0 and so closes the open group.
            const char c = sub.size() >= 13 ? sub[12] : '\0';
            const int role = c >= '0' && c <= '9' ? c - '0' : 0;
            if (role == 0)
                current = nullptr;
            else if (current == nullptr || role < lastRole)
                start(klasse, role, j);
            else
                addMember(klasse, role);
        }
    }
    // Groups are listed from 1, the same numbering that convertClassGroup expects.
    for (std::size_t g = 0; g < m_classGroups.size(); ++g) {
        std::string text = "Gruppe " + std::to_string(g + 1) + "  ";
        for (const UntisClassGroup::Member& m : m_classGroups[g].members)
            text += "[" + std::string(m_plan->schoolClass(m.klasse)->Kuerzel.view()) + "/" + std::to_string(m.role) + "]  , ";
        addLine(kUntisPlain, 0, 0, text);
    }
}

// Lists the units of one class, with every copy flag and the move flag set; the collision checks
// in convertClassGroup clear them later. With allUnits false, a coupling is represented by its
// lowest-numbered unit of the class: if units 4 and 9 are coupled, only 4 is listed.
std::vector<UntisImport::GroupUnit> UntisImport::collectClassGroupUnits(std::uint16_t klasse, bool allUnits,
                                                                        std::size_t members) const
{
    const tdaten2& plan = *m_plan;
    std::vector<GroupUnit> units;
    for (std::uint16_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const TEinheit* e = plan.unit(u);
        if (!e || e->Klasse != klasse)
            continue;
        if (!allUnits && std::any_of(units.begin(), units.end(),
                                     [&](const GroupUnit& g) { return AreInSameCoupling(plan, g.unit, u); }))
            continue;
        units.push_back({u, e->Lehrer, e->Fach, std::vector<bool>(members, true), true});
    }
    return units;
}

// Returns the number of the new unit, or 0 when the plan is full, the source does not exist or the
// append fails.
std::uint16_t UntisImport::copyUnitForClass(std::uint16_t unit, std::uint16_t klasse)
{
    tdaten2& plan = *m_plan;
    if (plan.EinheitenZahl >= kMaxEinheiten || !plan.unit(unit))
        return 0;
    // Held by value, so the data stays valid whatever the append does to the unit storage.
    const TEinheit from = *plan.unit(unit);
    const std::uint16_t n = AppendLessonUnit(plan);
    if (n == 0)
        return 0;
    TEinheit& e = *plan.unit(n);
    e = from;
    e.Klasse = klasse;
    // The assignment also brought over the source's coupling and ring link. The copy must start as
    // a ring of its own, pointing to itself, with nothing placed; the caller couples it
    // afterwards.
    e.Kopplung = 0;
    e.Ringnachfolger = n;
    e.Verplant = 0;
    e.Betreut.fill(0);
    e.Flags = static_cast<std::uint16_t>(e.Flags & ~(0x100 | 0x200));
    return n;
}

// Turns group g, counted from 1, into a master class with partial classes. The order matters:
// units are copied to the third and further classes while the master holds only its own, and only
// then do the second class's units move in. The other way round, the moved units would be copied
// too.
void UntisImport::convertClassGroup(std::size_t g)
{
    tdaten2& plan = *m_plan;
    if (g < 1 || g > m_classGroups.size())
        return;
    // A copy, so sorting and swapping the members leaves the stored group as it was read.
    UntisClassGroup group = m_classGroups[g - 1];
    std::string members;
    for (const UntisClassGroup::Member& member : group.members)
        members += (members.empty() ? "" : ", ") + std::string(plan.schoolClass(member.klasse)->Kuerzel.view());
    const std::string prefix = "Gruppe " + std::to_string(g) + " (" + members + ")";
    // The notes of a collision: their own words first, then which classes they concern.
    const std::string collisionNote = "Gruppe " + std::to_string(g) + ": Stundenplan\xFC" "berschneidung ";
    // Only more than one master is refused. A group with no role 1 goes on, and its lowest role
    // takes the master's place.
    if (group.masters > 1) {
        addLine(kUntisNote, 0, 0,
                "Gruppe " + std::to_string(g) + ": Mehr als eine Masterklasse. Die Gruppe (" + members
                    + ") wird nicht umgewandelt. In UNTIS nur einer Klasse der Gruppe die Rolle der Masterklasse "
                      "geben oder die Teilung nach dem Einlesen von Hand anlegen.");
        return;
    }
    auto& m = group.members;
    const std::size_t n = m.size();
    if (n < 2)
        return;
    // Sorts by ascending role, which puts the master at index 0. Roles 3, 1, 2 become 1, 3, 2 and
    // then 1, 2, 3.
    for (std::size_t i = 0; i + 1 < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (m[j].role < m[i].role)
                std::swap(m[i], m[j]);
    const std::uint16_t master = m[0].klasse;
    // The second class is one whose lessons never meet the master's, so that its lessons can
    // move into the master.
    if (n > 2)
        for (std::size_t p = 1; p < n; ++p) {
            bool shared = false;
            for (std::size_t s = 1; s <= plan.SlotZahl && !shared; ++s)
                shared = hasLesson(plan, master, s) && hasLesson(plan, m[p].klasse, s);
            // The first class without a common slot is taken, so the class already at index 1
            // stays if it fits. If none fits, index 1 also stays, and its colliding units are held
            // back further down.
            if (!shared) {
                std::swap(m[1], m[p]);
                break;
            }
        }
    const std::uint16_t second = m[1].klasse;

    // Every unit of the master is listed, coupled ones too, because each gets a copy of its own in
    // the further classes.
    std::vector<GroupUnit> units = collectClassGroupUnits(master, true, n);
    // Slots count from 1, so 0 means no collision. Later hits overwrite earlier ones, so the note
    // names the last slot found.
    std::size_t collision = 0;
    std::uint16_t collisionClass = 0;
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
        const std::int16_t u = slots::classEntryValue(plan, master, s);
        if (u <= 0)
            continue;
        for (std::size_t i = 2; i < n; ++i) {
            if (!hasLesson(plan, m[i].klasse, s))
                continue;
            for (GroupUnit& gu : units)
                if (AreInSameCoupling(plan, gu.unit, static_cast<std::size_t>(u))) {
                    // Blocks the whole coupling, but only for this class. If the master has unit
                    // 12 in slot 7 and the class at index 3 is busy there, copy[3] is cleared for
                    // 12 and everything coupled with it, while copy[2] stays set.
                    gu.copy[i] = false;
                    collision = s;
                    collisionClass = m[i].klasse;
                }
        }
    }
    if (collision != 0)
        addLine(kUntisNote, 0, 0,
                collisionNote + "1" + FormatSlotLabel(plan, collision) + " (" + members + "): die Klasse "
                         + std::string(plan.schoolClass(collisionClass)->Kuerzel.view()) + " hat dort eigenen Unterricht, "
                         "wo ein Unterricht der Masterklasse " + std::string(plan.schoolClass(master)->Kuerzel.view())
                         + " liegt; er wird f\xFCr sie nicht kopiert. Die Einheiten der Klasse nach dem Einlesen pr\xFC" "fen.");

    // A unit that cannot be copied is reported and the others are still copied.
    for (std::size_t i = 2; i < n; ++i)
        for (const GroupUnit& gu : units) {
            if (!gu.copy[i])
                continue;
            const std::uint16_t w = FindNextLessonUnit(plan, gu.teacher, master, gu.subject, 1);
            const std::uint16_t copy = w == 0 ? 0 : copyUnitForClass(w, m[i].klasse);
            if (copy == 0) {
                ShowWarning("Fehler beim Erzeugen der Unterrichtseinheiten\r" + prefix + ", Klasse "
                            + std::string(plan.schoolClass(m[i].klasse)->Kuerzel.view()) + ": "
                            + (w == 0 ? std::string("keine Einheit der Masterklasse zu kopieren")
                                      : FormatUnitText(plan, w) + " (h\xF6" "chstens " + std::to_string(kMaxEinheiten)
                                            + " Einheiten). Nicht benutzte Einheiten l\xF6schen und neu einlesen."));
                continue;
            }
            // The copy is still a ring of its own, so walking the ring of w does not reach it; it
            // has to be added to the set before coupling.
            TAuswahlMenge set;
            ClearSet(set);
            ForEachRingUnit(plan, w, [&](std::size_t r) { IncludeSetMember(r, set); });
            IncludeSetMember(copy, set);
            CoupleUnits(plan, set, true, true, copy);
        }
    ReorderUnitsByCoupling(plan);
    RecountAllHours(plan);

    // Collected after the reordering, so the numbers are current. One unit per coupling is enough,
    // as moveClassGroupLessons walks the whole ring; a second entry for the same ring would find
    // the master already in it and be reported as an error.
    std::vector<GroupUnit> secondUnits = collectClassGroupUnits(second, false, n);
    collision = 0;
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
        if (!hasLesson(plan, master, s) || !hasLesson(plan, second, s))
            continue;
        const auto u = static_cast<std::size_t>(slots::classEntryValue(plan, second, s));
        for (GroupUnit& gu : secondUnits)
            if (AreInSameCoupling(plan, gu.unit, u)) {
                // One common slot holds back the whole coupling. If it has lessons in slots 3 and
                // 8 and the master is busy in 8, the lesson in 3 stays with the second class too.
                gu.move = false;
                collision = s;
            }
    }
    if (collision != 0)
        addLine(kUntisNote, 0, 0,
                collisionNote + "2" + FormatSlotLabel(plan, collision) + " (" + members + "): die Klasse "
                         + std::string(plan.schoolClass(second)->Kuerzel.view()) + " und die Masterklasse "
                         + std::string(plan.schoolClass(master)->Kuerzel.view()) + " haben dort beide Unterricht; "
                           "der Unterricht der Klasse dort bleibt bei ihr und kommt nicht in die Masterklasse. Die "
                           "Einheiten nach dem Einlesen pr\xFC" "fen.");
    moveClassGroupLessons(g, master, second, secondUnits);
    ReorderUnitsByCoupling(plan);
    RecountAllHours(plan);

    for (std::size_t i = 2; i < n; ++i)
        if (tkla2* part = plan.schoolClass(m[i].klasse); part && m[i].klasse != master)
            part->Stammklasse = master;
    RebuildPartialClassLists(plan);
}

// Hands the second class's units and timetable entries to the master, ring by ring. Units with the
// move flag cleared are passed over, and units of other classes in a ring keep their class.
void UntisImport::moveClassGroupLessons(std::size_t g, std::uint16_t master, std::uint16_t second,
                                        const std::vector<GroupUnit>& units)
{
    tdaten2& plan = *m_plan;
    const std::string text = "Gruppe " + std::to_string(g) + "  Masterklasse in Klassengruppeneinheit! ";
    // What follows the unit: the master class and what happens to the unit.
    const std::string advice = ". Die Masterklasse " + std::string(plan.schoolClass(master)->Kuerzel.view())
                             + " steht schon in dieser Einheit der Klassengruppe; die Einheit bleibt, wie sie ist. Sie "
                               "nach dem Einlesen pr\xFC" "fen.";
    // This pass changes nothing: it shows a warning box for the first ring that already holds the
    // master and then stops.
    for (const GroupUnit& gu : units)
        if (gu.move && DoesRingContainClass(plan, master, gu.unit)) {
            const std::string unitText = FormatUnitText(plan, gu.unit);
            ShowWarning(text + unitText + advice);
            addLine(kUntisError, 0, 0, text + unitText + advice);
            break;
        }
    for (const GroupUnit& gu : units) {
        if (!gu.move)
            continue;
        // Moving such a ring would put the master into the same coupling twice, so it is skipped
        // as a whole.
        if (DoesRingContainClass(plan, master, gu.unit)) {
            addLine(kUntisError, 0, 0, text + FormatUnitText(plan, gu.unit) + advice);
            continue;
        }
        ForEachRingUnit(plan, gu.unit, [&](std::size_t w) {
            TEinheit& e = *plan.unit(w);
            if (e.Klasse != second)
                return;
            for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
                std::int16_t* from = slots::classEntry(plan, second, s);
                std::int16_t* to = slots::classEntry(plan, master, s);
                // Matches by coupling, not by unit number, so the first unit of the second class
                // takes all entries of the ring along. A further one finds none left and only
                // changes its class.
                if (!from || !to || *from <= 0 || !AreInSameCoupling(plan, static_cast<std::size_t>(*from), w))
                    continue;
                // The entry keeps its unit number, as the unit itself is handed over. A lesson the
                // master already has is not overwritten, but the second class's entry is cleared
                // in either case.
                if (*to <= 0)
                    *to = *from;
                *from = 0;
            }
            e.Klasse = master;
        });
    }
}

} // namespace korva::exchange
