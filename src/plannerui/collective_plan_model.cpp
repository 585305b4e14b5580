/*
 * Fills a colour grid with the timetables of the selected classes, teachers and rooms, one line
 * per timetable crossed by one line per slot, and answers questions about its cells. Settings come
 * in through ApplySettings, selections through the Select methods, and BuildGrid then lays out
 * texts, colours, markers and highlights. Plan cells carry kind, entity and slot packed into one
 * number, from which GetCellRef finds the plan entry again for status texts and hints. m_slotLine
 * maps slots to grid lines and m_poss remembers the placement marks drawn; both describe the last
 * build, so a changed layout or selection needs another BuildGrid.
 */
#include "plannerui/collective_plan_model.h"

#include "placement/slot_test.h"

#include "plandata/coupling_rings.h"
#include "plandata/display_colors.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/groups_schools.h"
#include "plandata/ini_file.h"
#include "plandata/placement_ratings.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/program_state.h"
#include "plandata/program_settings.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/selection_sets.h"
#include "plandata/tdaten2.h"
#include "plandata/time_grid_overlaps.h"
#include "plandata/week_grid.h"

#include <algorithm>

namespace korva::collective {

namespace {

// Passed as the week argument of the unit lookups, with all 16 bits set. Drawing, GetCellRef and
// the status texts must ask with the same value, or a cell could show one entry and be described
// by another.
constexpr std::uint16_t kEveryWeek = 0xFFFF;
constexpr char kSep = CellTextSeparator;

int clampTo(int v, int lo, int hi) { return std::clamp(v, lo, hi); }

std::string cut(std::string s, std::size_t n)
{
    if (s.size() > n)
        s.resize(n);
    return s;
}

// Joins the short-name parts of a cell: the first part with its separator is at most 6
// characters, the first two with theirs at most 11, three parts of a room cell at most 17.
std::string joinParts(const std::vector<std::string>& parts)
{
    // The parts are not padded, only cut, so a short part moves the next one to the left. With
    // parts of 5, 7 and 7 characters, the first with its separator fills 6, the second is cut to 5
    // to reach 11, and the third, after its separator at 12, is cut to 5 to reach 17.
    if (parts.empty())
        return {};
    std::string t = parts[0];
    if (parts.size() == 1)
        return cut(t, 6);
    t = cut(t + kSep, 6) + parts[1];
    t = cut(t, 11);
    if (parts.size() == 2)
        return t;
    t = cut(t + kSep, 12) + parts[2];
    return cut(t, 17);
}

// Plan entries hold special lessons as negative codes, while the table is indexed by the positive
// number: -3 reads Sonderstunden[3]. A number beyond the table gives an empty text instead of an
// index out of range.
std::string specialShort(const tdaten2& plan, int code)
{
    const int n = code < 0 ? -code : code;
    return n >= 0 && n <= static_cast<int>(kMaxSonderstunden) ? plan.Sonderstunden[static_cast<std::size_t>(n)].Kuerzel.str()
                                            : std::string();
}

// Takes the first room when the teacher has several at the slot; rooms there are counted from 1.
// No room or an unknown room number gives an empty text, which callers test before they add a
// separator.
std::string teacherRoomText(const tdaten2& plan, int teacher, int slot)
{
    if (GetTeacherRoomCount(plan, teacher, slot) < 1)
        return {};
    const TRaum* r = plan.room(GetTeacherRoom(plan, teacher, slot, 1));
    return r ? r->Kuerzel.str() : std::string();
}

// The ring walk counts the unit itself too, so a unit with company is one where more than one is
// visited.
bool ringHasOthers(const tdaten2& plan, int unit)
{
    int n = 0;
    ForEachRingUnit(plan, unit, [&](std::size_t) { ++n; });
    return n > 1;
}

std::string subjectShort(const tdaten2& plan, const TEinheit& u)
{
    const TFach* f = plan.subject(u.Fach);
    return f ? f->Kuerzel.str() : std::string();
}
std::string teacherShort(const tdaten2& plan, int t)
{
    const TLehrer* l = plan.teacher(t);
    return l ? l->Kuerzel.str() : std::string();
}
std::string classShort(const tdaten2& plan, int k)
{
    const tkla2* c = plan.schoolClass(k);
    return c ? c->Kuerzel.str() : std::string();
}

// The kind numbers used throughout are 1 for classes, 2 for teachers and 3 for rooms. Another kind
// yields 0, so the usual check "entity > entityCount" rejects it without a separate test of the
// kind.
int entityCount(const tdaten2& plan, int kind)
{
    switch (kind) {
    case 1: return plan.KlassenZahl;
    case 2: return plan.LehrerZahl;
    case 3: return plan.RaeumeZahl;
    default: return 0;
    }
}

} // namespace

// The defaults are the initial values of CollectivePlanSettings, handed over as the fallback for a
// missing key. Numbers are forced into their range because the ini text can hold anything; a
// Schriftgr of 40, for instance, becomes 16. Klasse1 is the exception and is taken as it stands.
// Stundenzahl gets a fixed limit of 24 here, since no plan is at hand; ApplySettings narrows it to
// the plan's periods.
CollectivePlanSettings ReadCollectivePlanSettings(const tnewinifile& ini)
{
    const std::string s = kSettingsSection;
    CollectivePlanSettings r;
    r.Schriftgr = clampTo(ini.ReadInteger(s, "Schriftgr", r.Schriftgr), 5, 16);
    r.Zeilenhoehe = clampTo(ini.ReadInteger(s, "Zeilenhoehe", r.Zeilenhoehe), 10, 50);
    r.Spaltenbreite = clampTo(ini.ReadInteger(s, "Spaltenbreite", r.Spaltenbreite), 20, 200);
    r.Auto_Breite = ini.ReadBool(s, "Auto_Breite", r.Auto_Breite);
    r.Gleiche_Breite = ini.ReadBool(s, "Gleiche_Breite", r.Gleiche_Breite);
    r.Auto_Hoehe = ini.ReadBool(s, "Auto_Hoehe", r.Auto_Hoehe);
    r.Auswahlart = clampTo(ini.ReadInteger(s, "Auswahlart", r.Auswahlart), 0, 2);
    r.Klassen = ini.ReadString(s, "Klassen", "");
    r.Lehrer = ini.ReadString(s, "Lehrer", "");
    r.Raeume = ini.ReadString(s, "Raeume", "");
    r.Farbmodus = clampTo(ini.ReadInteger(s, "Farbmodus", r.Farbmodus), 0, 2);
    r.Zeitmodus = clampTo(ini.ReadInteger(s, "Zeitmodus", r.Zeitmodus), 0, 3);
    r.Stundenzahl = clampTo(ini.ReadInteger(s, "Stundenzahl", r.Stundenzahl), 2, 24);
    r.Symbole = clampTo(ini.ReadInteger(s, "Symbole", r.Symbole), 0, 3);
    r.Pausenlinien = ini.ReadBool(s, "Pausenlinien", r.Pausenlinien);
    r.Mittagslinien = ini.ReadBool(s, "Mittagslinien", r.Mittagslinien);
    r.Vormittagslinien = ini.ReadBool(s, "Vormittagslinien", r.Vormittagslinien);
    r.Ausrichtung = clampTo(ini.ReadInteger(s, "Ausrichtung", r.Ausrichtung), 0, 1);
    r.faerbungsvariante = clampTo(ini.ReadInteger(s, "faerbungsvariante", r.faerbungsvariante), 0, 1);
    r.Hervorhebungen = clampTo(ini.ReadInteger(s, "Hervorhebungen", r.Hervorhebungen), 0, 15);
    r.UeListe = ini.ReadBool(s, "UeListe", r.UeListe);
    r.Klasse1 = ini.ReadInteger(s, "Klasse1", r.Klasse1);
    return r;
}

// Looks at key names, not at values, so a stored selection that is empty still counts as a choice.
// One of the three keys is enough.
bool HoldsCollectivePlanChoice(const tnewinifile& ini)
{
    std::vector<std::string> keys;
    ini.ReadSection(kSettingsSection, keys);
    return std::any_of(keys.begin(), keys.end(),
                       [](const std::string& k) { return k == "Klassen" || k == "Lehrer" || k == "Raeume"; });
}

// Key names must stay equal to those in ReadCollectivePlanSettings, or a setting silently falls
// back to its default at the next read. Values are written unchecked; the ranges are enforced on
// reading.
void WriteCollectivePlanSettings(tnewinifile& ini, const CollectivePlanSettings& r)
{
    const std::string s = kSettingsSection;
    ini.WriteInteger(s, "Schriftgr", r.Schriftgr);
    ini.WriteInteger(s, "Zeilenhoehe", r.Zeilenhoehe);
    ini.WriteInteger(s, "Spaltenbreite", r.Spaltenbreite);
    ini.WriteBool(s, "Auto_Breite", r.Auto_Breite);
    ini.WriteBool(s, "Gleiche_Breite", r.Gleiche_Breite);
    ini.WriteBool(s, "Auto_Hoehe", r.Auto_Hoehe);
    ini.WriteInteger(s, "Auswahlart", r.Auswahlart);
    ini.WriteString(s, "Klassen", r.Klassen);
    ini.WriteString(s, "Lehrer", r.Lehrer);
    ini.WriteString(s, "Raeume", r.Raeume);
    ini.WriteInteger(s, "Farbmodus", r.Farbmodus);
    ini.WriteInteger(s, "Zeitmodus", r.Zeitmodus);
    ini.WriteInteger(s, "Stundenzahl", r.Stundenzahl);
    ini.WriteInteger(s, "Symbole", r.Symbole);
    ini.WriteBool(s, "Pausenlinien", r.Pausenlinien);
    ini.WriteBool(s, "Mittagslinien", r.Mittagslinien);
    ini.WriteBool(s, "Vormittagslinien", r.Vormittagslinien);
    ini.WriteInteger(s, "Ausrichtung", r.Ausrichtung);
    ini.WriteInteger(s, "faerbungsvariante", r.faerbungsvariante);
    ini.WriteInteger(s, "Hervorhebungen", r.Hervorhebungen);
    ini.WriteBool(s, "UeListe", r.UeListe);
    ini.WriteInteger(s, "Klasse1", r.Klasse1);
}

// Draws into the grid passed in when there is one and otherwise into m_ownGrid, so the other
// methods use m_grid without asking which. The plan is held by pointer and must outlive the model.
CollectivePlanModel::CollectivePlanModel(tdaten2& plan, ColourGridModel* shownGrid)
    : m_plan(&plan), m_grid(shownGrid ? *shownGrid : m_ownGrid)
{
    m_grid.SetTextParts(2);
    m_grid.SetCenterText(false);
    TakeTestFlags();
}

// Takes a snapshot: a later change to SetzTests has no effect on placement tests here until this
// is called again. The bits of 0x5003 are set whatever the program settings say.
void CollectivePlanModel::TakeTestFlags() { testFlags = programState().SetzTests | 0x5003u; }

// Clamps once more, because the settings need not come from ReadCollectivePlanSettings. The grid
// itself is not redrawn; apart from the number of text parts, the new values show after BuildGrid.
void CollectivePlanModel::ApplySettings(const CollectivePlanSettings& s)
{
    schriftgr = clampTo(s.Schriftgr, 5, 16);
    zeilenhoehe = clampTo(s.Zeilenhoehe, 10, 50);
    spaltenbreite = clampTo(s.Spaltenbreite, 20, 200);
    autoBreite = s.Auto_Breite;
    gleicheBreite = s.Gleiche_Breite;
    autoHoehe = s.Auto_Hoehe;
    auswahlart = clampTo(s.Auswahlart, 0, 2);
    farbmodus = clampTo(s.Farbmodus, 0, 2);
    zeitmodus = clampTo(s.Zeitmodus, 0, 3);
    // The spin edit's maximum is the plan's number of periods.
    stundenzahl = clampTo(s.Stundenzahl, 2, std::max(2, static_cast<int>(m_plan->StundenProTag)));
    anzeigefelder = clampTo(s.Symbole, 0, 3);
    pausenlinien = s.Pausenlinien;
    mittagslinien = s.Mittagslinien;
    vormittagslinien = s.Vormittagslinien;
    ausrichtung = clampTo(s.Ausrichtung, 0, 1);
    faerbungsvariante = clampTo(s.faerbungsvariante, 0, 1);
    hervorhebungen = clampTo(s.Hervorhebungen, 0, 15);
    ueListe = s.UeListe;
    // Start from empty sets, so that nothing of the former selection can remain beside the decoded
    // one.
    m_sel[0] = m_sel[1] = m_sel[2] = TAuswahlMenge{};
    DecodeSelectionSet(*m_plan, s.Klassen, EntityKind::Classes, m_sel[0]);
    DecodeSelectionSet(*m_plan, s.Lehrer, EntityKind::Teachers, m_sel[1]);
    DecodeSelectionSet(*m_plan, s.Raeume, EntityKind::Rooms, m_sel[2]);
    // Must follow the decoding and the assignment of auswahlart, so that the saved state equals
    // the one just applied and a first SwapWithSavedSelection changes nothing.
    SaveSelection();
    // With anzeigefelder 0 a cell still holds one mark such as "x", so the grid needs at least one
    // text part.
    m_grid.SetTextParts(std::max(1, anzeigefelder));
}

// Counterpart of ApplySettings. It returns the values in force, which may differ from those once
// passed in: a Stundenzahl of 12 applied to a plan with 8 periods a day comes back as 8. The three
// sets are encoded as text for the ini file.
CollectivePlanSettings CollectivePlanModel::CurrentSettings() const
{
    CollectivePlanSettings s;
    s.Schriftgr = schriftgr;
    s.Zeilenhoehe = zeilenhoehe;
    s.Spaltenbreite = spaltenbreite;
    s.Auto_Breite = autoBreite;
    s.Gleiche_Breite = gleicheBreite;
    s.Auto_Hoehe = autoHoehe;
    s.Auswahlart = auswahlart;
    s.Klassen = EncodeSelectionSet(*m_plan, m_sel[0], EntityKind::Classes);
    s.Lehrer = EncodeSelectionSet(*m_plan, m_sel[1], EntityKind::Teachers);
    s.Raeume = EncodeSelectionSet(*m_plan, m_sel[2], EntityKind::Rooms);
    s.Farbmodus = farbmodus;
    s.Zeitmodus = zeitmodus;
    s.Stundenzahl = stundenzahl;
    s.Symbole = anzeigefelder;
    s.Pausenlinien = pausenlinien;
    s.Mittagslinien = mittagslinien;
    s.Vormittagslinien = vormittagslinien;
    s.Ausrichtung = ausrichtung;
    s.faerbungsvariante = faerbungsvariante;
    s.Hervorhebungen = hervorhebungen;
    s.UeListe = ueListe;
    // The lowest selected class when classes and their teachers are shown, else 1.
    s.Klasse1 = 1;
    if (auswahlart == KlassenUndLehrer)
        for (int k = 1; k <= m_plan->KlassenZahl; ++k)
            if (IsSetMember(k, m_sel[0])) {
                s.Klasse1 = k;
                break;
            }
    return s;
}

// A kind outside 1 to 3 is moved to the nearest valid one, so 0 addresses the classes and 7 the
// rooms. The result is a reference into m_sel, so writing to it changes the selection at once,
// though not the grid.
TAuswahlMenge& CollectivePlanModel::selection(int kind) { return m_sel[std::clamp(kind, 1, 3) - 1]; }
const TAuswahlMenge& CollectivePlanModel::selection(int kind) const { return m_sel[std::clamp(kind, 1, 3) - 1]; }

// Keeps one copy of the three sets together with auswahlart, since the shown kinds depend on both.
// A second call overwrites the first copy.
void CollectivePlanModel::SaveSelection()
{
    for (int i = 0; i < 3; ++i)
        m_saved[i] = m_sel[i];
    m_savedAuswahlart = auswahlart;
}

// Exchanges instead of restoring, so calling it twice returns to the starting point and neither of
// the two states is lost.
void CollectivePlanModel::SwapWithSavedSelection()
{
    for (int i = 0; i < 3; ++i)
        std::swap(m_saved[i], m_sel[i]);
    std::swap(m_savedAuswahlart, auswahlart);
}

// Replaces the teacher selection, it does not add to it. One shared class is enough for a teacher,
// hence the break. Without a selected class the teacher set ends up empty.
void CollectivePlanModel::SelectTeachersOfSelectedClasses()
{
    m_sel[1] = TAuswahlMenge{};
    for (int t = 1; t <= m_plan->LehrerZahl; ++t)
        for (int k = 1; k <= m_plan->KlassenZahl; ++k)
            if (IsSetMember(k, m_sel[0]) && DoesTeacherTeachClass(*m_plan, t, k)) {
                IncludeSetMember(t, m_sel[1]);
                break;
            }
}

// Takes in teachers whose short name starts with a question mark, whatever their hours, and those
// with fewer planned hours than their target. With a target of 25, a teacher with 22 planned hours
// is selected and one with 25 or 27 is not.
void CollectivePlanModel::SelectIncompleteTeachers()
{
    m_sel[1] = TAuswahlMenge{};
    for (int t = 1; t <= m_plan->LehrerZahl; ++t) {
        const TLehrer& l = *m_plan->Lehrer[t];
        if (l.Kuerzel.view().starts_with('?') || l.Wochenstunden < l.SollStunden)
            IncludeSetMember(t, m_sel[1]);
    }
}

// Unites the members of the chosen groups and puts the result in place of the selection of that
// kind. When nothing remains, or the kind is not 1 to 3 and the group count is therefore 0, it
// returns false and the old selection stays.
bool CollectivePlanModel::SelectGroupMembers(int kind, const TAuswahlMenge& groups)
{
    const tdaten2& p = *m_plan;
    const std::size_t count = kind == 1 ? p.KlassengruppenZahl : kind == 2 ? p.LehrergruppenZahl : kind == 3 ? p.RaumgruppenZahl : 0;
    TAuswahlMenge members{};
    for (std::size_t g = 1; g <= count; ++g) {
        if (!IsSetMember(g, groups))
            continue;
        const TKLRGruppe* group = kind == 1 ? p.classGroup(g) : kind == 2 ? p.teacherGroup(g) : p.roomGroup(g);
        if (group)
            UniteSets(members, group->Menge, members);
    }
    // Only entities that exist count; a group may still name a deleted one.
    TAuswahlMenge existing{};
    // Walking the existing numbers rather than the set drops members above the current count. With
    // 30 teachers, a member 34 is never looked at.
    for (int e = 1; e <= entityCount(p, kind); ++e)
        if (IsSetMember(e, members))
            IncludeSetMember(e, existing);
    if (IsSetEmpty(existing))
        return false;
    selection(kind) = existing;
    return true;
}

// A subject number out of range clears the teacher selection, because the empty set is assigned
// all the same. SelectRoomsOfSubject behaves differently and leaves its selection alone in that
// case.
void CollectivePlanModel::SelectTeachersOfSubject(int subject)
{
    TAuswahlMenge teachers{};
    if (subject >= 1 && subject <= m_plan->FaecherZahl)
        CollectTeachersOfSubject(*m_plan, static_cast<std::size_t>(subject), teachers);
    m_sel[1] = teachers;
}

// Returns false, with the room selection unchanged, when the subject or its room group does not
// exist. A group without a valid room still counts as found and leaves an empty selection.
bool CollectivePlanModel::SelectRoomsOfSubject(int subject)
{
    const TFach* f = m_plan->subject(subject);
    const TFachraumgruppe* g = f ? m_plan->subjectRoomGroup(f->Fachraumgruppe) : nullptr;
    if (!g)
        return false;
    TAuswahlMenge rooms{};
    // Entries count from 1, so index 0 is skipped. Anzahl is also held against the array size, and
    // room numbers the plan does not have are passed over.
    for (std::size_t i = 1; i <= g->Anzahl && i < g->Raeume.size(); ++i)
        if (g->Raeume[i] >= 1 && g->Raeume[i] <= m_plan->RaeumeZahl)
            IncludeSetMember(g->Raeume[i], rooms);
    m_sel[2] = rooms;
    return true;
}

// Rebuilds the class and teacher selections from the rings of the chosen couplings and leaves the
// rooms as they were. A ring is walked again for each of its units that carries a chosen coupling;
// since the results go into sets, the repetition adds nothing.
void CollectivePlanModel::SelectCouplings(const TAuswahlMenge& couplings)
{
    const tdaten2& p = *m_plan;
    m_sel[0] = TAuswahlMenge{};
    m_sel[1] = TAuswahlMenge{};
    for (int u = 1; u <= p.EinheitenZahl; ++u) {
        const TEinheit* e = p.unit(u);
        if (!e || e->Kopplung == 0 || !IsSetMember(e->Kopplung, couplings))
            continue;
        ForEachRingUnit(p, u, [&](std::size_t r) {
            const TEinheit* m = p.unit(r);
            if (!m)
                return;
            if (m->Klasse >= 1 && m->Klasse <= p.KlassenZahl)
                IncludeSetMember(m->Klasse, m_sel[0]);
            if (m->Lehrer >= 1 && m->Lehrer <= p.LehrerZahl)
                IncludeSetMember(m->Lehrer, m_sel[1]);
        });
    }
}

// The class selection must be set first, because the teachers are derived from it. An invalid
// class number leaves both selections empty.
void CollectivePlanModel::SelectClassWithTeachers(int klasse)
{
    m_sel[0] = TAuswahlMenge{};
    if (klasse >= 1 && klasse <= m_plan->KlassenZahl)
        IncludeSetMember(klasse, m_sel[0]);
    SelectTeachersOfSelectedClasses();
}

// Gives the first and last period shown per day and the number of slots to reserve lines for. With
// 10 periods, 5 days and MorgenStundenMax 6, mode 2 yields periods 7 to 10 and 20 slots, and mode
// 3 with stundenzahl 4 yields 1 to 4 and also 20. In these two modes the count is a plain product,
// so days with missing slots use fewer lines than reserved.
ShownPeriods CollectivePlanModel::Periods() const
{
    const tdaten2& p = *m_plan;
    const int n = p.StundenProTag, d = p.TageZahl;
    ShownPeriods r;
    switch (zeitmodus) {
    case 1: r = {1, p.MorgenStundenMax, p.MorgenSlotZahl}; break;
    // A plan without periods after the morning gives a first period above the last and a count of
    // 0, so the loops over periods run empty.
    case 2: r = {p.MorgenStundenMax + 1, n, d * std::max(0, n - p.MorgenStundenMax)}; break;
    case 3: {
        // Limited again here, since the plan's number of periods may have changed after
        // ApplySettings. The inner max keeps the upper bound at 1 or more, as std::clamp needs a
        // lower bound that is not above the upper one.
        const int last = std::clamp(stundenzahl, 1, std::max(1, n));
        r = {1, last, d * last};
        break;
    }
    default: r = {1, n, p.SlotZahl}; break;
    }
    return r;
}

// The list of teachers with incomplete hours shows kind 2 alone, even if classes or rooms are
// still selected. The other choices let all three kinds through and leave the filtering to the
// selection sets.
bool CollectivePlanModel::KindShown(int kind) const
{
    return auswahlart == UnvollstaendigesDeputat ? kind == 2 : kind >= 1 && kind <= 3;
}

// Teachers get their hours added when these differ from a target that is not 0. With 23 planned of
// 25, one display field gives " -2" and several give " 23/25"; with 27 planned, one field gives "
// +2". The minus comes from the number itself, so just the plus is written out. With anzeigefelder
// 0 the short name stands alone.
std::string CollectivePlanModel::HeaderText(int kind, int entity) const
{
    const tdaten2& p = *m_plan;
    switch (kind) {
    case 1: return classShort(p, entity);
    case 3: {
        const TRaum* r = p.room(entity);
        return r ? r->Kuerzel.str() : std::string();
    }
    case 2: {
        const TLehrer* l = p.teacher(entity);
        if (!l)
            return {};
        std::string t = l->Kuerzel.str();
        const int target = l->SollStunden, planned = l->Wochenstunden;
        if (anzeigefelder != 0 && target != 0 && planned != target) {
            if (anzeigefelder == 1)
                t += (planned > target ? " +" : " ") + std::to_string(planned - target);
            else
                t += " " + std::to_string(planned) + "/" + std::to_string(target);
        }
        return t;
    }
    default: return {};
    }
}

// Marks teachers below or above their target with a colour of their own. Unlike the text, this
// does not depend on anzeigefelder. Classes, rooms, unknown teachers and a target of 0 keep the
// normal header colour.
Color CollectivePlanModel::HeaderColor(int kind, int entity) const
{
    const TLehrer* l = kind == 2 ? m_plan->teacher(entity) : nullptr;
    if (!l || l->SollStunden == 0)
        return syscolor::BtnFace;
    if (l->Wochenstunden < l->SollStunden)
        return 0x0000FA9A;
    if (l->Wochenstunden > l->SollStunden)
        return 0x000045FF;
    return syscolor::BtnFace;
}

// Works out text, flags and plan entry of a cell without touching the grid. An entry of 0 means
// empty, a negative one a special lesson; a positive one is a unit for classes and teachers but a
// teacher number for rooms. Arguments out of range return the default result. anzeigefelder
// decides how much text appears: 0 a single mark, 1 to 3 that many parts.
CellContentResult CollectivePlanModel::CellContent(int kind, int entity, int slot) const
{
    const tdaten2& p = *m_plan;
    CellContentResult r;
    if (slot < 1 || slot > p.SlotZahl || entity < 1 || entity > entityCount(p, kind))
        return r;
    const int f = anzeigefelder;

    if (kind == 3) {
        const int occupant = GetRoomOccupant(p, entity, slot, 1);
        r.entry = occupant;
        const int users = GetRoomOccupantCount(p, entity, slot);
        // The entry and the user count are read first, but a free room returns here without text
        // or flags.
        if (occupant == 0)
            return r;
        // Tested ahead of the negative codes, so a blocked room shows dashes and not the short
        // name of a special lesson.
        if (occupant == kEintragBlockiert) {
            r.text = f == 0 ? "-" : "---";
        } else if (occupant < 0) {
            r.text = f == 0 ? "s" : specialShort(p, occupant);
        } else {
            // The occupant is a teacher, so what happens in the room is found by a second lookup
            // in that teacher's plan. It can be a special lesson (negative), a unit, or nothing;
            // in the last case class and subject stay empty parts beside the teacher's name.
            const int te = GetTeacherUnitInWeek(p, occupant, slot, kEveryWeek);
            const TEinheit* u = te > 0 ? p.unit(te) : nullptr;
            if (te < 0) {
                if (f == 0)
                    r.text = "s";
                else if (f == 1)
                    r.text = joinParts({teacherShort(p, occupant)});
                else
                    r.text = joinParts({teacherShort(p, occupant), specialShort(p, te)});
            } else if (f == 0) {
                r.text = users > 1 ? "X" : "x";
            } else {
                std::vector<std::string> parts{teacherShort(p, occupant)};
                if (f >= 2)
                    parts.push_back(u ? classShort(p, u->Klasse) : std::string());
                if (f >= 3)
                    parts.push_back(u ? subjectShort(p, *u) : std::string());
                r.text = joinParts(parts);
            }
        }
        // Several users share the cell, while the text describes the first. The "#" goes in front
        // after joinParts has cut the text, so it takes no room from the parts.
        if (users > 1) {
            r.flags |= cellflag::RoomShared;
            r.text = "#" + r.text;
        }
        return r;
    }

    if (kind != 1 && kind != 2)
        return r;
    const int entry = kind == 1 ? GetClassUnitInWeek(p, entity, slot, kEveryWeek)
                                : GetTeacherUnitInWeek(p, entity, slot, kEveryWeek);
    r.entry = entry;
    if (entry == 0)
        return r;
    if (entry < 0) {
        if (f == 0) {
            r.text = "s";
        } else {
            r.text = joinParts({specialShort(p, entry)});
            // The special lesson fills the first part alone. Two separators leave the second part
            // empty and put the room into the third, where ordinary lessons have it as well.
            if (f == 3 && kind == 2) {
                const std::string room = teacherRoomText(p, entity, slot);
                if (!room.empty())
                    r.text += std::string(2, kSep) + room;
            }
        }
        return r;
    }
    const TEinheit* u = p.unit(entry);
    if (!u)
        return r;
    // A capital X stands for a unit whose ring holds further units, a small x for a unit on its
    // own.
    if (f == 0) {
        r.text = ringHasOthers(p, entry) ? "X" : "x";
    } else {
        std::vector<std::string> parts;
        // The plan's own entity is left out because the header already names it: a class cell
        // shows subject and teacher, a teacher cell shows class and subject.
        if (kind == 1) {
            parts.push_back(subjectShort(p, *u));
            if (f >= 2)
                parts.push_back(teacherShort(p, u->Lehrer));
        } else {
            parts.push_back(classShort(p, u->Klasse));
            if (f >= 2)
                parts.push_back(subjectShort(p, *u));
        }
        r.text = joinParts(parts);
        // Added after joinParts, so the room's short name is not cut. The room hangs on the
        // teacher: in a class plan it is that of the unit's teacher, in a teacher plan that of the
        // entity itself.
        if (f == 3) {
            const std::string room = teacherRoomText(p, kind == 1 ? u->Lehrer : entity, slot);
            if (!room.empty())
                r.text += kSep + room;
        }
    }
    // Set when the unit is given by the teacher who leads its class. The test for 0 keeps a class
    // without a leader from matching a unit without a teacher.
    if (const tkla2* k = p.schoolClass(u->Klasse); k && k->Klassenleiter != 0 && k->Klassenleiter == u->Lehrer)
        r.flags |= cellflag::ClassTeacher;
    if (CouplingOfUnit(p, entry) != 0)
        r.flags |= cellflag::Coupled;
    // In class plans with text the flag is asked for the class at this slot, so it can also stem
    // from something other than the unit displayed. Elsewhere the unit's own flag bit decides.
    const bool pseudo = kind == 1 && f != 0 ? HasClassPseudoFlagAtSlot(p, entity, slot) : (u->Flags & 0x80) != 0;
    if (pseudo)
        r.flags |= cellflag::Pseudo;
    if (IsUnitFixedAtSlot(p, entry, slot)) {
        r.flags |= cellflag::Fixed;
        r.text = "!!" + r.text;
    }
    return r;
}

// Returns text and background colour, with KeepColor meaning that the caller leaves that one
// alone. farbmodus 1 puts the chosen colour on the text, 2 on the background, and any other mode
// ignores it in favour of the normal text colour. faerbungsvariante chooses where it comes from: 0
// the subject, 1 the class teacher flag.
std::pair<Color, Color> CollectivePlanModel::CellTextColors(std::int32_t entry, std::uint32_t flags) const
{
    // The starting value must suit where the colour ends up: as a background it is the window
    // colour, as a text colour the window text colour.
    Color base = farbmodus > 1 ? syscolor::Window : syscolor::WindowText;
    const TEinheit* u = entry > 0 ? m_plan->unit(entry) : nullptr;
    if (u && faerbungsvariante == 0) {
        const TFach* f = m_plan->subject(u->Fach);
        // A subject colour of 0 or KeepColor counts as not set, and the default stays.
        if (f && f->Farbe != 0 && f->Farbe != KeepColor)
            base = f->Farbe;
    } else if (faerbungsvariante == 1 && (flags & cellflag::ClassTeacher)) {
        base = farbmodus == 1 ? 0x00BA55D3 : farbmodus == 2 ? 0x00FFA500 : syscolor::WindowText;
    }
    switch (farbmodus) {
    case 1: return {base, KeepColor};
    case 2: return {KeepColor, base};
    default: return {syscolor::WindowText, KeepColor};
    }
}

// Draws one plan cell from the current plan: text, packed value, colours, then markers. It adds
// markers and respects KeepColor but does not remove an earlier look. Callers therefore clear the
// cell's markers and reset its colours first, as RefreshSlots, applyPossibility and, for the whole
// grid, BuildGrid do.
void CollectivePlanModel::applyCellLook(int col, int row, int kind, int entity, int slot)
{
    const CellContentResult c = CellContent(kind, entity, slot);
    m_grid.SetCells(col, row, c.text);
    m_grid.SetCellValue(col, row, CellValue(kind, entity, slot));
    const auto [text, back] = CellTextColors(c.entry, c.flags);
    const TZellFarben look = m_grid.GetCellColors(col, row);
    m_grid.SetCellColors(col, row, look.frameWidth, look.frameColor, back == KeepColor ? look.background : back,
                         text == KeepColor ? look.textColor : text);
    // In room plans a positive entry is a teacher number, so it must not be used to look up a
    // coupling colour.
    const bool unit = kind != 3 && c.entry > 0;
    const Color coupling = unit ? GetCouplingColor(*m_plan, false, c.entry, true) : KeepColor;
    if ((c.flags & cellflag::Coupled) && unit && programState().Settings.MitKopplMark)
        m_grid.AddCellMarker(col, row, true, coupling, KeepColor, KeepColor, 0, 0, 0, marker::TopLeft,
                             marker::Layer4);
    if (c.flags & cellflag::Fixed)
        m_grid.AddCellMarker(col, row, true, coupling, KeepColor, programState().Colors.pcFix, 1, 3, 100, marker::Right,
                             marker::Layer1);
    if (c.flags & cellflag::Pseudo)
        m_grid.AddCellMarker(col, row, true, coupling, programState().Colors.pcPseudo, m_grid.FixedColor(), 1, 1, 0, marker::TopRight,
                             marker::Layer2);
    // Uses the same place and layer as the marker for fixed lessons. The two cannot meet in a
    // cell, because CellContent sets RoomShared for rooms and Fixed for class and teacher plans.
    if (c.flags & cellflag::RoomShared)
        m_grid.AddCellMarker(col, row, true, KeepColor, KeepColor, 0x00FF0000, 1, 3, 100, marker::Right,
                             marker::Layer1);
}

// Rebuilds the grid from the selections and the plan. The order matters: layout and clearing
// first, then the slot header, which fills m_slotLine, then the plan lines, and at the end
// highlights, period lines and placement marks, which lie on top of finished cells. While
// rebuildSuppressed is set the call does nothing, so whoever sets it must build afterwards.
void CollectivePlanModel::BuildGrid()
{
    if (rebuildSuppressed)
        return;
    const tdaten2& p = *m_plan;
    const bool horizontal = ausrichtung == 1;
    const ShownPeriods per = Periods();
    const int days = p.TageZahl;

    // The plans shown, kind by kind in number order.
    std::vector<std::pair<int, int>> plans;
    for (int kind = 1; kind <= 3; ++kind) {
        if (!KindShown(kind))
            continue;
        const int count = entityCount(p, kind);
        for (int e = 1; e <= count; ++e)
            if (IsSetMember(e, selection(kind)))
                plans.emplace_back(kind, e);
    }
    const int planLines = 1 + static_cast<int>(plans.size());
    // Five days of 6 periods give 30 slots and 35 lines: the fixed line, 30 slots and 4
    // separators.
    const int slotLines = per.slotCount + days; // the fixed line, the slots, a separator between days
    // From here on positions are thought of as plan line and slot line; the orientation merely
    // decides which of the two becomes the column.
    const int cols = horizontal ? slotLines : planLines;
    const int rows = horizontal ? planLines : slotLines;

    m_grid.ResizeAndClear(std::max(1, cols), std::max(1, rows), true);
    // The cleared grid holds no placement marks any more; they are drawn again at the end.
    if (m_possUnit > 0)
        m_poss.assign(p.SlotZahl + 1u, Possibility{});
    // A layout switched from horizontal must not keep the narrow separator columns.
    m_grid.SetDefaultColWidth(m_grid.DefaultColWidth());
    m_grid.SetDefaultRowHeight(m_grid.DefaultRowHeight());
    m_grid.ClearAllMarkers();
    m_grid.ClearRowColLines();
    m_grid.ResetCellColors();
    // A grid with a single column or row has nothing beyond its header, so no fixed area is set
    // for it.
    if (cols > 1 && rows > 1)
        m_grid.SetFixedArea(1, 1, syscolor::BtnFace);
    else
        m_grid.SetFixedArea(0, 0, syscolor::BtnFace);
    m_grid.SetTextParts(std::max(1, anzeigefelder));
    m_slotLine.assign(p.SlotZahl + 1u, 0);

    auto cellAt = [&](int planLine, int slotLine, int& c, int& r) {
        c = horizontal ? slotLine : planLine;
        r = horizontal ? planLine : slotLine;
    };
    // Writes header and separator cells. Cells outside the grid are ignored; frame and text colour
    // stay as they are.
    auto paint = [&](int planLine, int slotLine, Color back, std::int32_t value, const std::string& text) {
        int c, r;
        cellAt(planLine, slotLine, c, r);
        if (!m_grid.IsCell(c, r))
            return;
        m_grid.SetCells(c, r, text);
        m_grid.SetCellValue(c, r, value);
        const TZellFarben look = m_grid.GetCellColors(c, r);
        m_grid.SetCellColors(c, r, look.frameWidth, look.frameColor, back, look.textColor);
    };

    // The walk over the shown slots, with a separator after every day but the last; calls
    // visit(line, slot) with slot 0 for a separator.
    auto walk = [&](auto&& visit) {
        int line = 1;
        for (int d = 1; d <= days; ++d) {
            for (int q = per.first; q <= per.last; ++q) {
                const int slot = p.slotAt(d, q);
                if (slot == 0)
                    continue;
                if (line >= slotLines)
                    return;
                visit(line++, slot);
            }
            if (d < days && line < slotLines)
                visit(line++, 0);
        }
    };

    // The header cell of a slot holds the bare slot number and that of a separator 0, which is
    // what LineSlot reads back.
    walk([&](int line, int slot) {
        if (slot == 0) {
            paint(0, line, syscolor::BtnFace, 0, "");
            if (horizontal)
                m_grid.SetColWidth(line, 8);
            return;
        }
        paint(0, line, syscolor::BtnFace, slot, FormatSlotShortLabel(p, slot));
        m_slotLine[slot] = line;
    });

    int planLine = 1;
    for (const auto& [kind, e] : plans) {
        std::string head = HeaderText(kind, e);
        Color headBack = HeaderColor(kind, e);
        if (!horizontal && kind == 1 && (p.Klassen[e]->Klassenflags & ClassFlag::Pseudo)) {
            head += "(P)";
            headBack = 0x00FFFF00;
        }
        // Slot 0 in the packed value makes this a plan header: DecodeHeader gets kind and entity
        // from it, and GetCellRef finds no entry for it.
        paint(planLine, 0, headBack, CellValue(kind, e, 0), head);
        walk([&](int line, int slot) {
            if (slot == 0) {
                paint(planLine, line, syscolor::BtnFace, 0, "");
                return;
            }
            int c, r;
            cellAt(planLine, line, c, r);
            applyCellLook(c, r, kind, e, slot);
        });
        ++planLine;
    }

    // Without a plan cell there is nothing to put a cursor, highlights or marks on.
    if (m_grid.GetColCount() < 2 || m_grid.GetRowCount() < 2)
        return;
    // The cursor must stand on a plan cell before its reference is read; in the header there would
    // be no slot to highlight.
    if (m_grid.Col() < 1 || m_grid.Row() < 1)
        m_grid.SetCurrentCell(1, 1);
    const TCellRef current = GetCellRef(m_grid.Col(), m_grid.Row());
    if (current.slot != 0)
        ApplyHighlights(current.kind, current.slot, current.entry);
    // The lines were cleared further up, so they need not be cleared again.
    DrawPeriodLines(false);
    // Comes last so that the marks cover the highlights. m_poss was emptied above, so each allowed
    // slot on display counts as changed and is drawn.
    RefreshPossibilities();
}

// Sets column widths and row heights of the grid as built. It needs the host to measure text and
// does nothing without one. Call it after BuildGrid, since separators are recognised by the slot
// numbers in the header.
void CollectivePlanModel::AdjustSizes()
{
    const ColourGridHost* host = m_grid.host();
    if (!host)
        return;
    const bool horizontal = ausrichtung == 1;
    const int cols = m_grid.GetColCount(), rows = m_grid.GetRowCount();
    const int wide = host->textWidth(0, "WWWW");
    const int minWidth = anzeigefelder == 0 ? host->textWidth(0, "10b") : wide;
    auto separatorColumn = [&](int c) { return horizontal && c >= 1 && LineSlot(c) == 0; };

    if (autoBreite) {
        if (!horizontal)
            m_grid.SetColWidth(0, wide);
        int overall = 0;
        for (int c = 1; c < cols; ++c) {
            if (separatorColumn(c)) {
                m_grid.SetColWidth(c, 8);
                continue;
            }
            // With insets of 2 on both sides, texts 40 and 52 wide make the column 52 + 4 + 1 =
            // 57, provided the minimum is smaller. The header cell in row 0 is measured too.
            int widest = minWidth;
            for (int r = 0; r < rows; ++r) {
                const TextInsets in = m_grid.GetTextInsets(c, r);
                widest = std::max(widest, m_grid.GetCellTextWidth(c, r) + in.left + in.right);
            }
            overall = std::max(overall, widest);
            if (!gleicheBreite)
                m_grid.SetColWidth(c, widest + 1);
        }
        // The common width is known once all columns have been measured, hence the second pass.
        // Separators keep their 8.
        if (gleicheBreite)
            for (int c = 1; c < cols; ++c)
                if (!separatorColumn(c))
                    m_grid.SetColWidth(c, overall + 1);
    } else {
        m_grid.SetColWidth(0, wide);
        for (int c = 1; c < cols; ++c)
            m_grid.SetColWidth(c, !horizontal ? spaltenbreite : separatorColumn(c) ? 8 : spaltenbreite + 2);
    }

    int height = zeilenhoehe;
    if (autoHoehe) {
        // Automatic height finds one value for the whole grid from the tallest cell, with 5 as the
        // least.
        height = 5;
        for (int c = 0; c < cols; ++c)
            for (int r = 0; r < rows; ++r) {
                const TextInsets in = m_grid.GetTextInsets(c, r);
                height = std::max(height, host->textHeight(m_grid.FontIndexOf(c, r)) + in.top + in.bottom);
            }
    }
    // All rows share the height, except separator rows between days in the vertical layout, which
    // get half of it: 10 for a height of 20.
    for (int r = 0; r < rows; ++r)
        m_grid.SetRowHeight(r, !horizontal && r >= 1 && LineSlot(r) == 0 ? height / 2 : height);
}

// Draws a line between two neighbouring periods of a day, placed at the grid line of the later
// one. Pass true when the settings changed on a finished grid, so that old lines vanish first;
// BuildGrid has cleared them already.
void CollectivePlanModel::DrawPeriodLines(bool clearFirst)
{
    if (clearFirst)
        m_grid.ClearRowColLines();
    const tdaten2& p = *m_plan;
    const bool horizontal = ausrichtung == 1;
    const ShownPeriods per = Periods();
    for (int slot = 1; slot <= p.SlotZahl; ++slot) {
        const int day = p.SlotTag[slot], q = p.SlotStunde[slot];
        // The last shown period has no neighbour on display, so the pair must start before it.
        if (q < per.first || q >= per.last)
            continue;
        // The following slot can be missing from the plan or have no line; the size check also
        // covers a plan that gained slots since the last build.
        const int next = p.slotAt(day, q + 1);
        if (next == 0 || next >= static_cast<int>(m_slotLine.size()) || m_slotLine[next] == 0)
            continue;
        // Either neighbour may be the lunch period, so one in period 7 gets a line before it (6 to
        // 7) and one after it (7 to 8).
        const bool lunch = ((p.Stundenart[day][q] | p.Stundenart[day][q + 1]) & kStundenartMittagspause) != 0;
        const bool line = (pausenlinien && HasBreakBetween(p, day, q, q + 1, 2, 0)) || (mittagslinien && lunch) ||
                          (vormittagslinien && q == p.Tage[day].Vormittagsende);
        if (!line)
            continue;
        if (horizontal)
            m_grid.SetColLine(m_slotLine[next], 1, 0);
        else
            m_grid.SetRowLine(m_slotLine[next], 1, 0);
    }
}

// Colours cells that belong to the given entry or to the cursor. Bits of hervorhebungen can be
// combined: 4 marks the slot's line, 8 the cursor's column and row, 1 and 2 the cells of the same
// coupling. A value of 13 means slot line, cursor cross and coupling text colour. It sets fixed
// colours, so repeating it changes nothing, but it cannot take them back; that needs the cells to
// be drawn again.
void CollectivePlanModel::ApplyHighlights(int kind, int slot, std::int32_t entry)
{
    const bool horizontal = ausrichtung == 1;
    const int cols = m_grid.GetColCount(), rows = m_grid.GetRowCount();
    auto setBack = [&](int c, int r, Color back, Color text) {
        const TZellFarben look = m_grid.GetCellColors(c, r);
        m_grid.SetCellColors(c, r, look.frameWidth, look.frameColor, back == KeepColor ? look.background : back,
                             text == KeepColor ? look.textColor : text);
    };
    constexpr Color kLight = 0x00FFFFE0;
    if ((hervorhebungen & 4) && slot >= 1 && slot < static_cast<int>(m_slotLine.size()) && m_slotLine[slot] != 0) {
        const int line = m_slotLine[slot];
        if (horizontal)
            for (int r = 1; r < rows; ++r)
                setBack(line, r, kLight, KeepColor);
        else
            for (int c = 1; c < cols; ++c)
                setBack(c, line, kLight, KeepColor);
    }
    if (hervorhebungen & 8) {
        const int cc = m_grid.Col(), cr = m_grid.Row();
        for (int r = 1; r < rows; ++r)
            setBack(cc, r, kLight, KeepColor);
        for (int c = 1; c < cols; ++c)
            setBack(c, cr, kLight, KeepColor);
    }
    // Runs last so that coupling cells stand out from the light lines. Bit 1 alone changes the
    // text colour, bit 2 alone the background, and both together give the background with text
    // colour 0. Room plans and entries below 1 have no unit to compare.
    const int unitBits = hervorhebungen & 3;
    if (unitBits == 0 || entry < 1 || (kind != 1 && kind != 2))
        return;
    for (int c = 1; c < cols; ++c)
        for (int r = 1; r < rows; ++r) {
            const TCellRef ref = GetCellRef(c, r);
            if ((ref.kind != 1 && ref.kind != 2) || ref.entry < 1 || ref.slot == 0 ||
                !AreInSameCoupling(*m_plan, static_cast<std::size_t>(ref.entry), static_cast<std::size_t>(entry)))
                continue;
            if (unitBits == 1)
                setBack(c, r, KeepColor, programState().Colors.pcAktV);
            else if (unitBits == 2)
                setBack(c, r, 0x008080F0, KeepColor);
            else
                setBack(c, r, 0x008080F0, 0);
        }
}

// Gives the slot of a grid line, or 0 for the header, a separator or a line outside the grid. It
// reads the grid by the current ausrichtung, so after a change of orientation the grid must be
// rebuilt before this or DecodeHeader is asked.
int CollectivePlanModel::LineSlot(int line) const
{
    const int c = ausrichtung == 1 ? line : 0;
    const int r = ausrichtung == 1 ? 0 : line;
    if (line < 1 || !m_grid.IsCell(c, r))
        return 0;
    return m_grid.GetCellValue(c, r) % 1000;
}

// Gives kind and entity of a plan line from its header value: 2015000 is kind 2, entity 15. A line
// without a plan gives {0, 0}, which callers take as the sign to skip it.
std::pair<int, int> CollectivePlanModel::DecodeHeader(int line) const
{
    const int c = ausrichtung == 1 ? 0 : line;
    const int r = ausrichtung == 1 ? line : 0;
    if (line < 1 || !m_grid.IsCell(c, r))
        return {0, 0};
    const std::int32_t v = m_grid.GetCellValue(c, r);
    if (v < 1)
        return {0, 0};
    return {v / 1000000, (v / 1000) % 1000};
}

// Splits the cell value and looks the entry up in the plan. 1012034 stands for kind 1, entity 12,
// slot 34; entity and slot have three digits each and must stay below 1000. The entry is read
// afresh, so it is right even when the plan changed after the cell was drawn. Header and separator
// cells keep their default entry.
TCellRef CollectivePlanModel::GetCellRef(int col, int row) const
{
    TCellRef ref;
    ref.col = col;
    ref.row = row;
    if (!m_grid.IsCell(col, row))
        return ref;
    const std::int32_t v = m_grid.GetCellValue(col, row);
    if (v < 1)
        return ref;
    ref.kind = v / 1000000;
    ref.slot = v % 1000;
    ref.entity = (v / 1000) % 1000;
    const tdaten2& p = *m_plan;
    if (ref.entity >= 1 && ref.slot >= 1 && ref.slot <= p.SlotZahl && ref.entity <= entityCount(p, ref.kind)) {
        switch (ref.kind) {
        case 1: ref.entry = GetClassUnitInWeek(p, ref.entity, ref.slot, kEveryWeek); break;
        case 2: ref.entry = GetTeacherUnitInWeek(p, ref.entity, ref.slot, kEveryWeek); break;
        case 3: ref.entry = GetRoomOccupant(p, ref.entity, ref.slot, 1); break;
        default: break;
        }
    }
    return ref;
}

// Opposite direction of GetCellRef: the slot line comes from m_slotLine, the plan line from a
// search through the headers. On false, col and row are left untouched.
bool CollectivePlanModel::FindCell(int kind, int entity, int slot, int& col, int& row) const
{
    if (slot < 1 || slot >= static_cast<int>(m_slotLine.size()) || m_slotLine[slot] == 0)
        return false;
    const bool horizontal = ausrichtung == 1;
    const int planLines = horizontal ? m_grid.GetRowCount() : m_grid.GetColCount();
    for (int line = 1; line < planLines; ++line) {
        if (DecodeHeader(line) == std::pair{kind, entity}) {
            col = horizontal ? m_slotLine[slot] : line;
            row = horizontal ? line : m_slotLine[slot];
            return true;
        }
    }
    return false;
}

// Lists the units of a ring, one per teacher: a teacher with several units in the ring appears
// with the first of them. A slot from 1 on adds the teacher's rooms there; UnitListHint passes 0
// to leave them out.
std::string CollectivePlanModel::DescribeCouplingEntries(int unit, int slot, const std::string& separator) const
{
    const tdaten2& p = *m_plan;
    std::string out;
    std::vector<int> listed;
    ForEachRingUnit(p, unit, [&](std::size_t u) {
        const int t = p.unit(u)->Lehrer;
        if (std::find(listed.begin(), listed.end(), t) != listed.end())
            return;
        listed.push_back(t);
        if (!out.empty())
            out += separator;
        out += FormatUnitText(p, static_cast<int>(u));
        if (slot >= 1)
            out += " " + FormatTeacherRoomsAtSlot(p, t, slot, false);
    });
    return out;
}

// Searches the plans of all teachers for pseudo units that involve the class at this slot. Each
// entry ends with a carriage return, the last one included.
std::string CollectivePlanModel::DescribeParallelTeacherEntries(int klasse, int slot) const
{
    const tdaten2& p = *m_plan;
    std::string out;
    for (int t = 1; t <= p.LehrerZahl; ++t) {
        const int e = GetTeacherUnitInWeek(p, t, slot, kEveryWeek);
        if (e > 0 && IsPseudoUnit(p, e) && DoesRingContainClass(p, klasse, e))
            out += FormatTeacherPlanEntry(p, t, e) + " " + FormatTeacherRoomsAtSlot(p, t, slot, false) + "\r";
    }
    return out;
}

// Names the teachers busy with the class at this slot, ring by ring, starting with the ring in the
// class's own plan. Later rings are set off by a dashed line. The shared list of teachers already
// named keeps a ring from being added again when the loop reaches its next teacher.
std::string CollectivePlanModel::DescribePseudoClassEntries(int klasse, int slot) const
{
    const tdaten2& p = *m_plan;
    std::string out;
    std::vector<int> listed;
    auto addRing = [&](int unit, bool first) {
        ForEachRingUnit(p, unit, [&](std::size_t u) {
            const int t = p.unit(u)->Lehrer;
            if (std::find(listed.begin(), listed.end(), t) != listed.end())
                return;
            listed.push_back(t);
            if (!first || !out.empty())
                out += "\r";
            out += teacherShort(p, t);
        });
    };
    const int own = GetClassUnitInWeek(p, klasse, slot, kEveryWeek);
    if (own > 0)
        addRing(own, true);
    for (int t = 1; t <= p.LehrerZahl; ++t) {
        const int e = GetTeacherUnitInWeek(p, t, slot, kEveryWeek);
        if (e <= 0 || std::find(listed.begin(), listed.end(), t) != listed.end() || !DoesRingContainClass(p, klasse, e))
            continue;
        out += "\r-------------";
        addRing(e, false);
    }
    return out;
}

// Builds the one-line description of a cell. References to headers, separators or empty cells give
// an empty text. Rooms with an occupant, negative entries, teachers, pseudo classes and ordinary
// classes are dealt with in this order, and each branch relies on the earlier ones having
// returned.
std::string CollectivePlanModel::StatusText(const TCellRef& ref) const
{
    const tdaten2& p = *m_plan;
    if (ref.kind < 1 || ref.kind > 3 || ref.slot < 1 || ref.slot > p.SlotZahl || ref.entity < 1 ||
        ref.entity > entityCount(p, ref.kind) || ref.entry == 0)
        return {};
    std::string t = FormatSlotShortLabel(p, ref.slot) + " : ";
    if (ref.kind == 3 && ref.entry > 0) {
        const TRaum& r = *p.Raeume[ref.entity];
        return t + r.Kuerzel.str() + " ist belegt durch " + FormatRoomOccupantsAtSlot(p, ref.entity, ref.slot, "  ");
    }
    if (ref.entry < 0) {
        switch (ref.kind) {
        case 1: t += " " + classShort(p, ref.entity); break;
        case 2: t += teacherShort(p, ref.entity) + " " + FormatTeacherRoomsAtSlot(p, ref.entity, ref.slot, false); break;
        default: t += p.Raeume[ref.entity]->Kuerzel.str(); break;
        }
        // Code -1 means blocked and gets a fixed word; lower codes are special lessons named from
        // the table.
        if (ref.entry < -1 && -ref.entry <= static_cast<int>(kMaxSonderstunden))
            t += " " + p.Sonderstunden[static_cast<std::size_t>(-ref.entry)].Name.str();
        else if (ref.entry == -1)
            t += " gesperrt";
        return t;
    }
    if (ref.kind == 2)
        return t + FormatTeacherPlanEntry(p, ref.entity, ref.entry) + " " +
               FormatTeacherRoomsAtSlot(p, ref.entity, ref.slot, false);
    const tkla2& k = *p.Klassen[ref.entity];
    // A pseudo class can have several lessons at once, so the teachers' plans are searched instead
    // of relying on its single entry.
    if (k.Klassenflags & ClassFlag::Pseudo) {
        for (int l = 1; l <= p.LehrerZahl; ++l) {
            const int e = GetTeacherUnitInWeek(p, l, ref.slot, kEveryWeek);
            if (e > 0 && DoesRingContainClass(p, ref.entity, e))
                t += " | " + FormatTeacherPlanEntry(p, l, e) + " " + FormatTeacherRoomsAtSlot(p, l, ref.slot, false);
        }
        return t;
    }
    t += ": " + DescribeCouplingEntries(ref.entry, ref.slot, "   ");
    // Parallel pseudo units are added after the class's own lesson. Units in the same coupling are
    // left out, because DescribeCouplingEntries has already named them.
    if (HasClassPseudoFlagAtSlot(p, ref.entity, ref.slot))
        for (int l = 1; l <= p.LehrerZahl; ++l) {
            const int e = GetTeacherUnitInWeek(p, l, ref.slot, kEveryWeek);
            if (e > 0 && !AreInSameCoupling(p, e, ref.entry) && IsPseudoUnit(p, e) &&
                DoesRingContainClass(p, ref.entity, e))
                t += "   # " + FormatTeacherPlanEntry(p, l, e) + " " + FormatTeacherRoomsAtSlot(p, l, ref.slot, false);
        }
    return t;
}

// Collects up to four remarks about a cell and joins the ones with text. Empty cells and special
// lessons have no hint, and a room gets one from two users on, since a single user is already
// shown in the cell.
std::string CollectivePlanModel::CellHint(const TCellRef& ref) const
{
    const tdaten2& p = *m_plan;
    if (ref.kind < 1 || ref.kind > 3 || ref.slot < 1 || ref.slot > p.SlotZahl || ref.entity < 1 ||
        ref.entity > entityCount(p, ref.kind) || ref.entry < 1)
        return {};
    if (ref.kind == 3) {
        const int users = GetRoomOccupantCount(p, ref.entity, ref.slot);
        if (users < 2)
            return {};
        return std::to_string(users) + " Belegungen\r\n" + FormatRoomOccupantsAtSlot(p, ref.entity, ref.slot, "\r\n");
    }
    const TEinheit* u = p.unit(ref.entry);
    if (!u)
        return {};
    std::vector<std::string> lines;
    const bool pseudoClass = ref.kind == 1 && (p.Klassen[ref.entity]->Klassenflags & ClassFlag::Pseudo);
    if (pseudoClass)
        lines.push_back(DescribePseudoClassEntries(ref.entity, ref.slot));
    else if (CouplingOfUnit(p, ref.entry) != 0)
        lines.push_back(DescribeCouplingEntries(ref.entry, ref.slot, "\r"));
    if (IsUnitFixedAtSlot(p, ref.entry, ref.slot))
        lines.push_back("Stunde ist fixiert");
    if (u->Flags & 0x80)
        lines.push_back(FormatUnitText(p, ref.entry) + (ref.kind == 1 ? " ist eine Pseudoeinheit." : " ist eine Pseudoeinheit"));
    if (ref.kind == 1 && !pseudoClass && IsPseudoUnitOfClassAtSlot(p, ref.entity, ref.slot))
        lines.push_back("Es gibt eine parallele (Pseudo)einheit:\r" + DescribeParallelTeacherEntries(ref.entity, ref.slot));
    std::string out;
    // Empty remarks are dropped before joining, so no blank line appears between the others.
    for (const std::string& l : lines) {
        if (l.empty())
            continue;
        if (!out.empty())
            out += "\r";
        out += l;
    }
    return out;
}

// A unit is open while fewer hours are placed than it has per week: 3 of 4 is open, 4 of 4 is not.
// An unknown unit counts as not open.
bool CollectivePlanModel::HasOpenHours(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* u = plan.unit(unit);
    return u && u->Verplant < u->Wochenstunden;
}

// Offers what could be entered in a cell. The value of an item tells its sort: for classes and
// teachers a positive value is a unit, for rooms it is a teacher who has a lesson at the slot, and
// a negative value is a special lesson. An invalid kind or entity gives an empty list.
std::vector<OpenUnitItem> CollectivePlanModel::OpenUnits(int kind, int entity, int slot) const
{
    const tdaten2& p = *m_plan;
    std::vector<OpenUnitItem> items;
    if (kind < 1 || kind > 3 || entity < 1 || entity > entityCount(p, kind))
        return items;
    if (kind == 3) {
        if (slot >= 1 && slot <= p.SlotZahl)
            for (int t = 1; t <= p.LehrerZahl; ++t) {
                const int e = GetTeacherUnitInWeek(p, t, slot, kEveryWeek);
                if (e > 0)
                    items.push_back({FormatUnitText(p, e), t, syscolor::WindowText});
            }
    } else {
        // The loop stops at LeiteinheitenZahl, but the test covers the whole ring, so a coupling
        // is offered even if the class or teacher belongs to another of its units.
        for (int u = 1; u <= p.LeiteinheitenZahl && u <= p.EinheitenZahl; ++u) {
            if (!HasOpenHours(p, u))
                continue;
            const bool holds = kind == 1 ? DoesRingContainClass(p, entity, u) : DoesRingContainTeacher(p, entity, u);
            if (!holds)
                continue;
            const TEinheit& e = *p.Einheiten[u];
            OpenUnitItem item{FormatUnitText(p, u) + "   (" + std::to_string(e.Verplant) + "/" +
                                  std::to_string(e.Wochenstunden) + ")",
                              u, syscolor::WindowText};
            // Units that cannot go into this slot stay in the list, but without a rating colour.
            if (slot >= 1 && slot <= p.SlotZahl &&
                CanPlaceUnitAtSlot(p, testFlags, u, static_cast<std::uint8_t>(slot), programState().Settings)) {
                // The score less 20 picks one of ten colours: 23 gives index 3, while 15 and 40
                // are held at 0 and 9.
                const int score = ScoreTeacherPlanChange(*m_plan, u, slot, programState().Settings) - 20;
                item.background = programState().Colors.PlacementScale[static_cast<std::size_t>(std::clamp(score, 0, 9))];
            }
            items.push_back(std::move(item));
        }
    }
    const std::uint16_t bit = kind == 1 ? kSonderK : kind == 2 ? kSonderL : kSonderR;
    // Staff council (6) and directorate (7) are offered to the teachers who hold that function.
    const TLehrer* l = kind == 2 ? p.teacher(entity) : nullptr;
    for (int s = 1; s <= p.SonderstundenMax && s <= static_cast<int>(kMaxSonderstunden); ++s) {
        const TSonderstunde& h = p.Sonderstunden[s];
        const bool own =
            (h.Flags & bit) != 0 || (l && s == 6 && (l->Funktion & 2)) || (l && s == 7 && (l->Funktion & 1));
        // The sign is turned here, in line with the negative codes that plan entries use for
        // special lessons.
        if (own)
            items.push_back({h.Kuerzel.str(), -s, 0x00808080});
    }
    return items;
}

// Explains a row of the OpenUnits list for classes and teachers. Rooms are excluded because their
// values are teacher numbers, and special lessons because theirs are negative.
std::string CollectivePlanModel::UnitListHint(int kind, std::int32_t value) const
{
    const tdaten2& p = *m_plan;
    if ((kind != 1 && kind != 2) || value < 1 || !p.unit(value))
        return {};
    if (CouplingOfUnit(p, value) != 0)
        return DescribeCouplingEntries(value, 0, "\r");
    if (IsPseudoUnit(p, value))
        return FormatUnitText(p, value) + (kind == 1 ? " ist eine Pseudoeinheit." : " ist eine Pseudoeinheit");
    return {};
}

// Redraws the cells of some slots after a plan change, without a new layout. Slots that are not
// displayed are skipped. Placement marks are put back as remembered in m_poss and not tested
// again; RefreshPossibilities does that.
void CollectivePlanModel::RefreshSlots(const std::vector<int>& slots)
{
    const tdaten2& p = *m_plan;
    const bool horizontal = ausrichtung == 1;
    const int planLines = horizontal ? m_grid.GetRowCount() : m_grid.GetColCount();
    for (int slot : slots) {
        if (slot < 1 || slot >= static_cast<int>(m_slotLine.size()) || m_slotLine[slot] == 0 || slot > p.SlotZahl)
            continue;
        const int line = m_slotLine[slot];
        for (int pl = 1; pl < planLines; ++pl) {
            const auto [kind, entity] = DecodeHeader(pl);
            if (kind == 0)
                continue;
            const int c = horizontal ? line : pl, r = horizontal ? pl : line;
            m_grid.ClearCellMarkers(c, r);
            const TZellFarben look = m_grid.GetCellColors(c, r);
            // applyCellLook leaves a colour alone when told KeepColor, so without this reset the
            // former lesson's colour or a highlight would remain.
            m_grid.SetCellColors(c, r, look.frameWidth, look.frameColor, TZellFarben{}.background, TZellFarben{}.textColor);
            applyCellLook(c, r, kind, entity, slot);
            if (m_possUnit > 0 && slot < static_cast<int>(m_poss.size()) && m_poss[slot].allowed &&
                lineBelongsToUnit(kind, entity, m_possUnit))
                applyPossibility(slot, Possibility{}, m_poss[slot]);
        }
    }
    reapplyHighlights();
}

// Cells drawn anew lose the highlights of the current cell; applying them again leaves the
// cells that kept them as they are.
void CollectivePlanModel::reapplyHighlights()
{
    if (m_grid.GetColCount() < 2 || m_grid.GetRowCount() < 2)
        return;
    const TCellRef current = GetCellRef(m_grid.Col(), m_grid.Row());
    if (current.slot != 0)
        ApplyHighlights(current.kind, current.slot, current.entry);
}

// Says whether a slot has a line and may carry a placement mark. Before the first BuildGrid
// m_slotLine is empty and the answer is no. The period is checked against the current zeitmodus as
// well, in case that changed after the build.
bool CollectivePlanModel::possibilitySlotShown(int slot) const
{
    const tdaten2& p = *m_plan;
    const ShownPeriods per = Periods();
    const int last = zeitmodus == 1 ? p.MorgenSlotZahl : p.SlotZahl;
    if (slot < 1 || slot > last || slot >= static_cast<int>(m_slotLine.size()) || m_slotLine[slot] == 0)
        return false;
    const int period = p.SlotStunde[static_cast<std::size_t>(slot)];
    return period >= per.first && period <= per.last;
}

// Room lines belong to no unit, so placement marks appear in class and teacher plans alone.
bool CollectivePlanModel::lineBelongsToUnit(int kind, int entity, int unit) const
{
    if (kind == 1)
        return DoesRingContainClass(*m_plan, entity, unit);
    if (kind == 2)
        return DoesRingContainTeacher(*m_plan, entity, unit);
    return false;
}

// Rates from 0 to 5 how much a slot is in demand among open units that share a class with the
// given one. Few competing units and few teacher groups give a high grade, meaning that hardly
// anything else fits there. 0 also stands for invalid input, no fitting unit or more than four
// groups.
int CollectivePlanModel::RateSlotDemand(int unit, int slot) const
{
    const tdaten2& p = *m_plan;
    if (!p.unit(unit) || slot < 1 || slot > p.SlotZahl)
        return 0;
    TAuswahlMenge classes{};
    ForEachRingUnit(p, unit, [&](std::size_t r) {
        if (const TEinheit* e = p.unit(r); e && e->Klasse >= 1)
            IncludeSetMember(e->Klasse, classes);
    });
    std::vector<int> found;
    // Candidates need open hours, a class in common with the unit's ring and permission to go into
    // the slot. The plain testFlags apply here, even when the marks themselves are judged with
    // fewer rules.
    for (int u = 1; u <= p.LeiteinheitenZahl && u <= p.EinheitenZahl; ++u) {
        if (!HasOpenHours(p, u))
            continue;
        bool shares = false;
        ForEachRingUnit(p, u, [&](std::size_t r) {
            if (const TEinheit* e = p.unit(r); e && e->Klasse >= 1 && IsSetMember(e->Klasse, classes))
                shares = true;
        });
        if (shares && CanPlaceUnitAtSlot(p, testFlags, u, static_cast<std::uint8_t>(slot), programState().Settings))
            found.push_back(u);
    }
    // Teacher groups: a lesson alone counts its teacher once; a coupling counts once unless one
    // of its teachers was counted already.
    TAuswahlMenge teachers{};
    int groups = 0;
    // Single lessons go first, so that couplings are measured against their teachers. Singles of
    // teachers 4, 4 and 7 make two groups; a coupling of 7 and 9 adds none, but it does add
    // teacher 9 to the set. That is 4 units in 2 groups, and kGrade[1][3] gives 3.
    for (int u : found)
        if (CouplingOfUnit(p, u) == 0) {
            const int t = p.Einheiten[u]->Lehrer;
            if (!IsSetMember(t, teachers)) {
                ++groups;
                IncludeSetMember(t, teachers);
            }
        }
    for (int u : found)
        if (CouplingOfUnit(p, u) != 0) {
            bool counted = false;
            ForEachRingUnit(p, u, [&](std::size_t r) {
                if (IsSetMember(p.Einheiten[r]->Lehrer, teachers))
                    counted = true;
            });
            if (!counted)
                ++groups;
            ForEachRingUnit(p, u, [&](std::size_t r) { IncludeSetMember(p.Einheiten[r]->Lehrer, teachers); });
        }
    // Rows are groups 1 to 4, columns the number of units, with 5 standing for 5 or more. The
    // zeros mark pairs that cannot occur, since a unit adds at most one group.
    static constexpr int kGrade[4][5] = {{5, 5, 4, 3, 2}, {0, 4, 3, 3, 2}, {0, 0, 3, 2, 2}, {0, 0, 0, 1, 1}};
    const int n = std::min<int>(5, static_cast<int>(found.size()));
    if (groups < 1 || groups > 4 || n < 1)
        return 0;
    return kGrade[groups - 1][n - 1];
}

// Judges one slot for a unit. A refused slot returns the default value, so two refused slots
// compare as equal and cause no redraw. The mark's size grows with demand: grade 5 gives 100,
// grade 3 gives 60, and grade 0 still gives 1.
CollectivePlanModel::Possibility CollectivePlanModel::testPossibility(int unit, int slot) const
{
    Possibility r;
    if (!CanPlaceUnitAtSlot(*m_plan, m_possFlags, unit, static_cast<std::uint8_t>(slot), programState().Settings))
        return r;
    r.allowed = true;
    r.size = std::max(1, 20 * RateSlotDemand(unit, slot));
    const int score = ScoreTeacherPlanChange(*m_plan, static_cast<std::size_t>(unit), static_cast<std::size_t>(slot),
                                             programState().Settings) -
                      20;
    r.background = programState().Colors.PlacementScale[static_cast<std::size_t>(std::clamp(score, 0, 9))];
    return r;
}

// A cell that loses its mark gets its own look back from the plan (its text stays).
void CollectivePlanModel::applyPossibility(int slot, const Possibility& was, const Possibility& now)
{
    const bool horizontal = ausrichtung == 1;
    const int line = m_slotLine[slot];
    const int planLines = horizontal ? m_grid.GetRowCount() : m_grid.GetColCount();
    for (int pl = 1; pl < planLines; ++pl) {
        const auto [kind, entity] = DecodeHeader(pl);
        if (!lineBelongsToUnit(kind, entity, m_possUnit))
            continue;
        const int c = horizontal ? line : pl, r = horizontal ? pl : line;
        if (was.allowed) {
            m_grid.ClearCellMarkers(c, r);
            const TZellFarben look = m_grid.GetCellColors(c, r);
            m_grid.SetCellColors(c, r, look.frameWidth, look.frameColor, TZellFarben{}.background, TZellFarben{}.textColor);
            applyCellLook(c, r, kind, entity, slot);
        }
        if (now.allowed) {
            const TZellFarben look = m_grid.GetCellColors(c, r);
            // Just the background changes; text and text colour of the lesson underneath remain
            // readable.
            m_grid.SetCellColors(c, r, look.frameWidth, look.frameColor, now.background, look.textColor);
            m_grid.AddCellMarker(c, r, false, KeepColor, KeepColor, 0x000000FF, 1, 3, now.size, marker::Bottom,
                                 marker::Layer1 | marker::Dotted);
        }
    }
}

// Recognises a mark by the same layer, dotted style and colour that applyPossibility passes to
// AddCellMarker. A change there has to be made here too.
bool CollectivePlanModel::HasPossibilityMark(int col, int row) const
{
    const TZellMarker m = m_grid.GetCellMarkers(col, row);
    return (m.bits & marker::Dotted) && (m.bits & marker::Layer1) && m.color1 == 0x000000FF;
}

// Takes the marks off the grid and forgets the unit. The cells are restored while m_possUnit is
// still set, because applyPossibility finds its lines through it; the highlights that went with
// the marks are then drawn again.
void CollectivePlanModel::ClearPossibilities()
{
    if (m_possUnit > 0)
        for (int slot = 1; slot < static_cast<int>(m_poss.size()); ++slot)
            if (m_poss[slot].allowed && possibilitySlotShown(slot))
                applyPossibility(slot, m_poss[slot], Possibility{});
    if (m_possUnit > 0)
        reapplyHighlights();
    m_possUnit = 0;
    m_poss.clear();
}

// Switches the marks to another unit. The old ones are cleared first, while the former unit is
// still known. An unknown or pseudo unit ends with no marks at all.
void CollectivePlanModel::ShowPlacementPossibilities(int unit, int mode)
{
    ClearPossibilities();
    if (unit < 1 || !m_plan->unit(unit) || IsPseudoUnit(*m_plan, unit))
        return;
    // Lessons moved from the grid are judged on the slot alone; counts over days or the week
    // would refuse nearly every slot of a lesson that is already placed.
    constexpr std::uint32_t kDayAndWeekRules = 0x00805910u;
    // The mask also removes bits that TakeTestFlags sets by force: of 0x5003 just 0x0003 is left
    // in modes 1 and 3.
    m_possFlags = mode == 1 || mode == 3 ? testFlags & ~kDayAndWeekRules : testFlags;
    m_possUnit = unit;
    m_poss.assign(m_plan->SlotZahl + 1u, Possibility{});
    RefreshPossibilities();
}

// Tests the displayed slots again and redraws those whose result changed, returning how many that
// were. If slot 5 loses its mark and slot 9 gains one, the result is 2. Without a valid unit
// nothing happens and 0 is returned.
int CollectivePlanModel::RefreshPossibilities()
{
    if (m_possUnit < 1 || !m_plan->unit(m_possUnit))
        return 0;
    // The plan's number of slots changed; starting from empty marks keeps the indexes below in
    // range.
    if (m_poss.size() != m_plan->SlotZahl + 1u)
        m_poss.assign(m_plan->SlotZahl + 1u, Possibility{});
    // Marks that go first, then the highlights they took with them, then the new marks over
    // both, as a rebuild would draw them.
    std::vector<std::pair<int, Possibility>> changes;
    for (int slot = 1; slot < static_cast<int>(m_poss.size()); ++slot) {
        if (!possibilitySlotShown(slot))
            continue;
        const Possibility now = testPossibility(m_possUnit, slot);
        if (now != m_poss[slot])
            changes.emplace_back(slot, now);
    }
    bool removed = false;
    for (const auto& [slot, now] : changes)
        if (m_poss[slot].allowed) {
            applyPossibility(slot, m_poss[slot], Possibility{});
            removed = true;
        }
    if (removed)
        reapplyHighlights();
    for (const auto& [slot, now] : changes) {
        applyPossibility(slot, Possibility{}, now);
        m_poss[slot] = now;
    }
    return static_cast<int>(changes.size());
}

} // namespace korva::collective
