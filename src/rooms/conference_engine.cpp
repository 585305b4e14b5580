/*
 * Puts conferences of classes, subjects or year levels into meetings so that no teacher has to be
 * in two at once. SetKind loads the chosen elements, BuildTeacherSets gives them their teachers,
 * and two conferences fit together when their LFilt sets share nobody. Prepare runs these steps in
 * the needed order and returns an estimate of the meetings required; after that AssignGroup places
 * or removes single conferences. A meeting's members, columns, count and capacity must agree with
 * the Sitzung of its conferences, so they are changed together. Numbers start at 1 and 0 means
 * none.
 */
#include "rooms/conference_engine.h"

#include "plandata/message_boxes.h"
#include "plandata/tdaten2.h"

#include <algorithm>
#include <utility>

namespace korva {

namespace {

// Classes that hold no conference of their own: course levels, pseudo classes and the W, I and
// + classes.
constexpr std::uint16_t kNoConferenceClassFlags = 0x40 | 0x80 | 0x100 | 0x1000 | 0x2000;

// Limited to the size of the teacher arrays; teachers with higher numbers take no part.
std::size_t teacherCount(const tdaten2& plan)
{
    return std::min<std::size_t>(plan.LehrerZahl, kMaxKonferenzLehrer);
}

// Limited in the same way, because a class number is also used as a conference number.
std::size_t classCount(const tdaten2& plan)
{
    return std::min<std::size_t>(plan.KlassenZahl, kMaxKonferenzen);
}

} // namespace

// Starts with the classes as the kind but selects none of them; SelectDefaultClasses or SetKind
// has to follow.
TKonferenz::TKonferenz(const tdaten2& plan) : Plan(plan)
{
    ElementZahl = static_cast<std::int32_t>(classCount(plan));
    Art = EntityKind::Classes;
    ClearState();
}

// Resets the numbers and the matrix but leaves the members and columns of the meetings alone,
// which ResetMeetings clears. The capacities become 0 here, so ResetMeetings must run before
// conferences are placed.
void TKonferenz::ClearState()
{
    for (std::size_t i = 1; i <= kMaxKonferenzen; ++i)
        Gruppen[i].Sitzung = 0;
    for (auto& row : Vertraeglich)
        row.fill(0);
    for (std::size_t p = 1; p <= kMaxSitzungen; ++p) {
        Sitzungen[p].Anzahl = 0;
        Sitzungen[p].Kapazitaet = 0;
    }
    for (std::size_t t = 1; t <= kMaxKonferenzLehrer; ++t) {
        LehrerKonfZahl[t] = 0;
        LehrerFolge[t] = static_cast<std::uint16_t>(t);
    }
}

void TKonferenz::SelectDefaultClasses()
{
    ClearNodeSet(KlassenWahl);
    ClearNodeSet(StufenWahl);
    for (std::size_t k = 1; k <= classCount(Plan); ++k) {
        const tkla2& c = *Plan.Klassen[k];
        if ((c.Klassenflags & kNoConferenceClassFlags) != 0)
            continue;
        AssignNodeSetMember(k, KlassenWahl, true);
        // Year levels are stored one higher because element numbers start at 1: level 0 is element
        // 1 and level 10 is element 11. Level 255 would become 256 and is left out.
        if (c.Jahrgangsstufe < 255)
            AssignNodeSetMember(c.Jahrgangsstufe + 1u, StufenWahl, true);
    }
    SetKind(EntityKind::Classes);
}

// The rating is in the two lowest bits and runs from 0 to 3, so a minimum of 0 takes every subject
// and 4 takes none. The choice reaches Aktuell with the next SetKind for subjects.
void TKonferenz::SelectSubjectsByRating(int minimum)
{
    ClearNodeSet(FaecherWahl);
    const std::size_t n = std::min<std::size_t>(Plan.FaecherZahl, kMaxKonferenzen);
    for (std::size_t s = 1; s <= n; ++s)
        if (static_cast<int>(Plan.Faecher[s]->Fachflags & 3) >= minimum)
            AssignNodeSetMember(s, FaecherWahl, true);
}

// Loads the selection stored for the kind into Aktuell and rebuilds names, active marks and the
// list of conferences. The teacher sets must already belong to this kind, because elements without
// teachers are dropped.
void TKonferenz::SetKind(TKLRArt kind)
{
    Art = kind;
    if (kind == EntityKind::Subjects) {
        Aktuell = FaecherWahl;
        ElementZahl = std::min<std::int32_t>(Plan.FaecherZahl, kMaxKonferenzen);
    } else if (kind == EntityKind::Numbers) {
        Aktuell = StufenWahl;
        // Element i stands for level i - 1, which the names below show.
        ElementZahl = 255;
    } else {
        // Any other kind is treated as classes, and Art is set to match.
        Art = EntityKind::Classes;
        Aktuell = KlassenWahl;
        ElementZahl = static_cast<std::int32_t>(classCount(Plan));
    }
    GruppenZahl = 0;
    const auto n = static_cast<std::size_t>(ElementZahl);
    for (std::size_t i = 1; i <= kMaxKonferenzen; ++i) {
        GruppenListe[i] = 0;
        // Runs over the whole array, so that conferences left from a longer previous kind do not
        // stay active.
        Gruppen[i].Aktiv = 0;
        if (i > n)
            continue;
        if (Art == EntityKind::Subjects)
            Gruppen[i].Name = Plan.Faecher[i]->Kuerzel.str();
        else if (Art == EntityKind::Numbers)
            Gruppen[i].Name = std::to_string(i - 1);
        else
            Gruppen[i].Name = Plan.Klassen[i]->Kuerzel.str();
    }
    // Removes elements without any teacher from Aktuell but not from the stored selection, so they
    // can return once they have teachers. Merged conferences disappear this way as well, as
    // MergeGroup empties their sets.
    for (std::size_t i = 1; i <= n; ++i)
        if (IsNodeSetEmpty(Gruppen[i].LFiltAlle))
            AssignNodeSetMember(i, Aktuell, false);
    for (std::size_t i = 1; i <= n; ++i) {
        if (!IsNodeSetMember(i, Aktuell))
            continue;
        // The list is packed: with elements 1, 4 and 6 selected it holds these at places 1 to 3,
        // and GruppenZahl is 3.
        GruppenListe[++GruppenZahl] = static_cast<std::uint16_t>(i);
        Gruppen[i].Aktiv = 1;
    }
}

// Fills two sets per conference: LFiltAlle with all its teachers and LFilt with those who must
// attend. Compatibility rests on LFilt alone, so the others do not keep two conferences apart.
void TKonferenz::BuildTeacherSets()
{
    for (std::size_t i = 1; i <= kMaxKonferenzen; ++i) {
        tkonfgr& g = Gruppen[i];
        ClearNodeSet(g.LFilt);
        ClearNodeSet(g.LFiltAlle);
        const std::size_t c = g.Festvorsitz;
        if (c > 0 && c <= kMaxVorsitzSpalten && Vorsitzende[c] != 0) {
            AssignNodeSetMember(Vorsitzende[c], g.LFilt, true);
            AssignNodeSetMember(Vorsitzende[c], g.LFiltAlle, true);
        }
    }
    const std::size_t teachers = teacherCount(Plan);
    for (std::size_t u = 1; u <= Plan.EinheitenZahl; ++u) {
        const TEinheit& e = *Plan.Einheiten[u];
        const std::size_t t = e.Lehrer;
        const std::size_t k = e.Klasse;
        // Checks the ranges before teacher and class are used as indices, and leaves out the
        // teachers in OhneLehrer.
        if (t < 1 || t > teachers || IsNodeSetMember(t, OhneLehrer) || k < 1 || k > classCount(Plan))
            continue;
        // Attendance is required when both the subject and the class are chosen. A teacher who has
        // the class just in a subject that is not chosen ends up in LFiltAlle and not in LFilt.
        const bool mustAttend = IsNodeSetMember(e.Fach, FaecherWahl) && IsNodeSetMember(k, KlassenWahl);
        std::size_t conference = 0;
        if (Art == EntityKind::Classes) {
            conference = k;
        } else if (Art == EntityKind::Numbers) {
            // The level is shifted by one as in StufenWahl. Lessons of a level that is not chosen
            // belong to no conference.
            const std::size_t level = Plan.Klassen[k]->Jahrgangsstufe;
            if (level + 1 <= 255 && IsNodeSetMember(level + 1, StufenWahl))
                conference = level + 1;
        }
        if (conference == 0)
            continue;
        AssignNodeSetMember(t, Gruppen[conference].LFiltAlle, true);
        if (mustAttend)
            AssignNodeSetMember(t, Gruppen[conference].LFilt, true);
    }
    // For subjects the loop above assigned nothing, as no conference was chosen there; their
    // teachers are found below by another rule.
    if (Art != EntityKind::Subjects)
        return;
    const std::size_t subjects = std::min<std::size_t>(Plan.FaecherZahl, kMaxKonferenzen);
    for (std::size_t s = 1; s <= subjects; ++s) {
        if (!IsNodeSetMember(s, FaecherWahl))
            continue;
        tkonfgr& g = Gruppen[s];
        ClearNodeSet(g.LFilt);
        // A person list of the subject takes precedence. Without one, the teachers are those for
        // whom a lesson unit in the subject is found.
        if (const TPersonenliste* list = Plan.personList(Plan.Faecher[s]->Fakultas)) {
            g.LFilt = list->Menge;
            // Only teacher numbers count, whatever else the list's set carries.
            for (std::size_t t = teachers + 1; t < TKnotenMenge::kMembers; ++t)
                AssignNodeSetMember(t, g.LFilt, false);
            // Teacher numbers start at 1, so member 0 must not remain in the set.
            AssignNodeSetMember(0, g.LFilt, false);
        } else {
            for (std::size_t t = 1; t <= teachers; ++t)
                if (FindNextLessonUnit(Plan, t, 0, s, 1) != 0)
                    AssignNodeSetMember(t, g.LFilt, true);
        }
        // Done after both ways of filling the set, so that a person list cannot bring an excluded
        // teacher back.
        SubtractSets(g.LFilt, OhneLehrer, g.LFilt);
        // Subject conferences make no difference between those who must attend and all teachers.
        g.LFiltAlle = g.LFilt;
    }
}

// Conference a takes over the teachers of b, and b ceases to exist. The sets are united before
// those of b are cleared. With equal numbers the conference would empty itself, hence the first
// test.
void TKonferenz::MergeGroup(std::size_t a, std::size_t b)
{
    if (a == b || a == 0 || b == 0 || a > kMaxKonferenzen || b > kMaxKonferenzen)
        return;
    UniteSets(Gruppen[a].LFilt, Gruppen[b].LFilt, Gruppen[a].LFilt);
    UniteSets(Gruppen[a].LFiltAlle, Gruppen[b].LFiltAlle, Gruppen[a].LFiltAlle);
    Gruppen[b].Aktiv = 0;
    ClearNodeSet(Gruppen[b].LFilt);
    ClearNodeSet(Gruppen[b].LFiltAlle);
    // Aktuell is rebuilt at the next SetKind, where the empty sets of b keep it out again.
    AssignNodeSetMember(b, Aktuell, false);
}

// Extends the choice to whole families in two passes, first up to the parents and then down to
// their children. If classes 5 and 6 both have parent 2 and just 5 is active, the first pass adds
// 2 and the second adds 6. It relies on the active marks of the last SetKind.
void TKonferenz::CompleteClassFamilies()
{
    if (Art != EntityKind::Classes)
        return;
    const std::size_t n = classCount(Plan);
    for (std::size_t k = 1; k <= n; ++k) {
        const std::size_t parent = Plan.Klassen[k]->Stammklasse;
        if (Gruppen[k].Aktiv && parent >= 1 && parent <= n) {
            Gruppen[parent].Aktiv = 1;
            AssignNodeSetMember(parent, KlassenWahl, true);
        }
    }
    for (std::size_t k = 1; k <= n; ++k) {
        const std::size_t parent = Plan.Klassen[k]->Stammklasse;
        if (parent >= 1 && parent <= n && Gruppen[parent].Aktiv) {
            Gruppen[k].Aktiv = 1;
            AssignNodeSetMember(k, KlassenWahl, true);
        }
    }
    // Aktuell and the list are built again from KlassenWahl, which now contains the added classes.
    SetKind(Art);
}

// Joins a class to its parent class, or a subject to its subject group, when both are selected.
// BuildTeacherSets must have run before, since the merge unites its sets. Year levels have no such
// relation and are just loaded again.
void TKonferenz::MergeSubGroups()
{
    if (Art == EntityKind::Classes) {
        const std::size_t n = classCount(Plan);
        for (std::size_t k = 1; k <= n; ++k) {
            const std::size_t parent = Plan.Klassen[k]->Stammklasse;
            // If the parent is not selected, the class keeps a conference of its own.
            if (parent >= 1 && parent <= n && IsNodeSetMember(k, KlassenWahl) && IsNodeSetMember(parent, KlassenWahl))
                MergeGroup(parent, k);
        }
    } else if (Art == EntityKind::Subjects) {
        const std::size_t n = std::min<std::size_t>(Plan.FaecherZahl, kMaxKonferenzen);
        for (std::size_t s = 1; s <= n; ++s) {
            const std::size_t group = Plan.Faecher[s]->Fachgruppe;
            if (group >= 1 && group <= n && IsNodeSetMember(s, FaecherWahl) && IsNodeSetMember(group, FaecherWahl))
                MergeGroup(group, s);
        }
    }
    SetKind(Art);
}

// Replaces the chosen levels by those of the selected classes, so an earlier choice of levels is
// lost.
void TKonferenz::DeriveYearLevels()
{
    if (Art != EntityKind::Numbers)
        return;
    ClearNodeSet(StufenWahl);
    for (std::size_t k = 1; k <= classCount(Plan); ++k) {
        const std::size_t level = Plan.Klassen[k]->Jahrgangsstufe;
        if (IsNodeSetMember(k, KlassenWahl) && level < 255)
            AssignNodeSetMember(level + 1, StufenWahl, true);
    }
    Aktuell = StufenWahl;
    // Must come before SetKind, which would drop the new levels while their teacher sets are still
    // empty.
    BuildTeacherSets();
    SetKind(EntityKind::Numbers);
}

// The steps build on each other: selection, teachers, merging, chair demand, compatibility, then
// the counts that order the open list. All meetings are empty on return, and 0 means there is
// nothing to distribute.
std::int32_t TKonferenz::Prepare()
{
    ClearState();
    if (Art == EntityKind::Numbers)
        DeriveYearLevels();
    else if (Art == EntityKind::Classes)
        CompleteClassFamilies();
    BuildTeacherSets();
    MergeSubGroups();
    if (GruppenZahl == 0)
        return 0;
    // Both values are limited before they serve as column indices, and a Parallel of at least 1
    // also keeps the division below valid.
    Parallel = std::clamp<std::uint16_t>(Parallel, 1, kMaxVorsitzSpalten);
    VorsitzSpalten = std::min<std::uint16_t>(VorsitzSpalten, kMaxVorsitzSpalten);
    CountChairDemand();
    BuildCompatibility();
    CountPartners();
    CountTeacherConferences();
    ResetMeetings();
    // Division rounded up: 10 conferences with 4 in parallel give (10 + 3) / 4 = 3 meetings.
    const std::int32_t lower = (GruppenZahl + Parallel - 1) / Parallel;
    // A trial run for the number alone: it opens a meeting for each conference that fits into none
    // so far. The larger of this count and the quotient is returned, and the second reset undoes
    // the placements.
    OpenMeetingsForStuckGroups();
    const std::int32_t result = std::max<std::int32_t>(lower, SitzungZahl);
    ResetMeetings();
    return result;
}

// Counts the chairpersons who must attend a conference, because one who sits in it cannot lead
// another at the same time. With two of them the conference uses two places of its meeting. The
// minimum of 1 stands for the conference's own place.
void TKonferenz::CountChairDemand()
{
    for (std::size_t i = 1; i <= kMaxKonferenzen; ++i) {
        tkonfgr& g = Gruppen[i];
        if (!g.Aktiv)
            continue;
        std::uint16_t demand = 0;
        for (std::size_t j = 1; j <= VorsitzSpalten; ++j)
            if (Vorsitzende[j] != 0 && IsNodeSetMember(Vorsitzende[j], g.LFilt))
                ++demand;
        g.Vorsitzbedarf = std::max<std::uint16_t>(demand, 1);
    }
}

void TKonferenz::BuildCompatibility()
{
    // Sets the matrix to 0 first, so the diagonal and the rows of inactive conferences stay
    // incompatible.
    ClearState();
    for (std::size_t i = 1; i <= kMaxKonferenzen; ++i) {
        if (!Gruppen[i].Aktiv)
            continue;
        for (std::size_t j = i + 1; j <= kMaxKonferenzen; ++j) {
            if (!Gruppen[j].Aktiv)
                continue;
            TKnotenMenge common;
            IntersectNodeSets(Gruppen[i].LFilt, Gruppen[j].LFilt, common);
            // Conferences fit together when no teacher must attend both. The value is entered on
            // both sides to keep the matrix symmetric.
            const std::uint8_t fits = IsNodeSetEmpty(common) ? 1 : 0;
            Vertraeglich[i][j] = fits;
            Vertraeglich[j][i] = fits;
        }
    }
    Arbeitsmatrix = Vertraeglich;
    for (std::size_t i = 1; i <= kMaxKonferenzen; ++i) {
        if (!Gruppen[i].Aktiv)
            continue;
        // The same information as a set, so that UpdateCandidates can intersect the partners of a
        // whole meeting.
        ClearNodeSet(Gruppen[i].Partner);
        for (std::size_t j = 1; j <= kMaxKonferenzen; ++j)
            if (j != i && Gruppen[j].Aktiv && Vertraeglich[i][j] == 1)
                AssignNodeSetMember(j, Gruppen[i].Partner, true);
    }
}

// The number of partners decides between conferences with equally many possible meetings, see
// openKey.
void TKonferenz::CountPartners()
{
    for (std::size_t i = 1; i <= kMaxKonferenzen; ++i) {
        if (!IsNodeSetMember(i, Aktuell))
            continue;
        std::uint16_t n = 0;
        for (std::size_t j = 1; j <= kMaxKonferenzen; ++j)
            if (IsNodeSetMember(j, Aktuell) && Vertraeglich[i][j] == 1)
                ++n;
        Gruppen[i].Partnerzahl = n;
    }
}

// Counts in how many active conferences a teacher must attend and sorts LehrerFolge by that count,
// highest first. The counts stay in teacher order; only the order array is rearranged.
void TKonferenz::CountTeacherConferences()
{
    const std::size_t n = teacherCount(Plan);
    for (std::size_t t = 1; t <= kMaxKonferenzLehrer; ++t) {
        LehrerFolge[t] = static_cast<std::uint16_t>(t);
        std::uint16_t count = 0;
        for (std::size_t i = 1; i <= kMaxKonferenzen; ++i)
            if (Gruppen[i].Aktiv && IsNodeSetMember(t, Gruppen[i].LFilt))
                ++count;
        LehrerKonfZahl[t] = count;
    }
    for (std::size_t i = 1; i < n; ++i)
        for (std::size_t j = i + 1; j <= n; ++j)
            if (LehrerKonfZahl[LehrerFolge[j]] > LehrerKonfZahl[LehrerFolge[i]])
                std::swap(LehrerFolge[i], LehrerFolge[j]);
}

// Empties all meetings and marks the current selection as undistributed. The selection, the
// teacher sets and the compatibility are kept, so a distribution can be restarted from here.
void TKonferenz::ResetMeetings()
{
    for (std::size_t p = 1; p <= kMaxSitzungen; ++p) {
        tkonfsitzung& s = Sitzungen[p];
        ClearNodeSet(s.Mitglieder);
        s.Anzahl = 0;
        s.Platz.fill(0);
        s.Kapazitaet = Parallel;
    }
    SitzungZahl = 0;
    for (std::size_t i = 1; i <= kMaxKonferenzen; ++i)
        Gruppen[i].Sitzung = 0;
    Unverteilt = Aktuell;
    OffenZahl = GruppenZahl;
    UpdateAllCandidates();
    // The list is rebuilt first, then the possibilities of its entries are counted, and the
    // ordering comes last because it sorts by these counts.
    BuildOpenList(true, false, false);
    UpdatePossibilities();
    BuildOpenList(false, !roomsServices().KonferenzSuchlauf, roomsServices().KonferenzSuchlauf);
}

// An opened meeting counts as in use while it is still empty, and so does one beyond SitzungZahl
// that has a conference.
bool TKonferenz::inUse(std::size_t p) const
{
    return p >= 1 && p <= kMaxSitzungen && (Sitzungen[p].Anzahl > 0 || p <= SitzungZahl);
}

// A conference without a fixed chairperson fits here in any meeting. A fixed column above the
// allowed number is never free.
bool TKonferenz::FixedChairFree(std::size_t g, std::size_t p) const
{
    const std::size_t f = Gruppen[g].Festvorsitz;
    return f == 0 || (f <= kMaxVorsitzSpalten && Sitzungen[p].Platz[f] == 0);
}

// Starts with all active conferences and keeps the partners of every conference in the columns up
// to Parallel. For an empty meeting the full set remains before the single tests below.
void TKonferenz::UpdateCandidates(std::size_t p)
{
    tkonfsitzung& s = Sitzungen[p];
    ClearNodeSet(s.Kandidaten);
    if (s.Anzahl >= s.Kapazitaet)
        return;
    TKnotenMenge c;
    for (std::size_t i = 1; i <= kMaxKonferenzen; ++i)
        if (Gruppen[i].Aktiv)
            AssignNodeSetMember(i, c, true);
    for (std::size_t k = 1; k <= Parallel; ++k)
        if (s.Platz[k] > 0)
            IntersectNodeSets(c, Gruppen[static_cast<std::size_t>(s.Platz[k])].Partner, c);
    for (std::size_t i = 1; i <= kMaxKonferenzen; ++i) {
        if (!IsNodeSetMember(i, c))
            continue;
        const tkonfgr& g = Gruppen[i];
        // Takes out conferences already placed, those whose fixed column is occupied and those
        // needing too many places. With capacity 4 and 2 conferences in the meeting, a demand of 2
        // still fits and a demand of 3 does not.
        if (g.Sitzung != 0 || !FixedChairFree(i, p) || s.Anzahl + g.Vorsitzbedarf > s.Kapazitaet)
            AssignNodeSetMember(i, c, false);
    }
    s.Kandidaten = c;
}

// Has to run after each placement or removal, since one conference changes the candidates of all
// meetings.
void TKonferenz::UpdateAllCandidates()
{
    for (std::size_t p = 1; p <= kMaxSitzungen; ++p) {
        if (inUse(p) && Sitzungen[p].Anzahl < Parallel)
            UpdateCandidates(p);
        else
            ClearNodeSet(Sitzungen[p].Kandidaten);
    }
    UpdatePossibilities();
}

void TKonferenz::UpdatePossibilities()
{
    for (std::size_t i = 1; i <= OffenZahl; ++i)
        Gruppen[OffeneListe[i]].Moeglichkeiten = CountJoinableMeetings(OffeneListe[i]);
}

// For an unplaced conference the candidate set gives the answer. An empty meeting needs no entry
// there, because unopened meetings have their candidates cleared.
bool TKonferenz::CanJoin(std::size_t g, std::size_t p) const
{
    if (g == 0 || p == 0 || g > kMaxKonferenzen || p > kMaxSitzungen)
        return false;
    const tkonfgr& c = Gruppen[g];
    const tkonfsitzung& s = Sitzungen[p];
    if (c.Sitzung == 0)
        return (s.Anzahl == 0 || IsNodeSetMember(g, s.Kandidaten)) && s.Anzahl + c.Vorsitzbedarf <= s.Kapazitaet &&
               FixedChairFree(g, p);
    if (c.Festvorsitz > 0 && c.Festvorsitz <= kMaxVorsitzSpalten && s.Platz[c.Festvorsitz] > 0)
        return false;
    // A placed conference is missing from every candidate set, so it is compared directly with the
    // conferences in the columns. The capacity is not part of this answer.
    for (std::size_t k = 1; k <= Parallel; ++k) {
        const std::int32_t h = s.Platz[k];
        if (h > 0 && !IsNodeSetMember(g, Gruppen[static_cast<std::size_t>(h)].Partner))
            return false;
    }
    return true;
}

// Only meetings in use count, so 0 means that the conference needs a newly opened one.
std::uint16_t TKonferenz::CountJoinableMeetings(std::size_t g) const
{
    std::uint16_t n = 0;
    for (std::size_t p = 1; p <= kMaxSitzungen; ++p)
        if (inUse(p) && CanJoin(g, p))
            ++n;
    return n;
}

// Tries out, without changing anything, which candidates of the meeting also fit together with the
// given conference.
std::uint16_t TKonferenz::CountRemainingCandidates(std::size_t p, std::size_t g) const
{
    if (p == 0 || p > kMaxSitzungen || g == 0 || g > kMaxKonferenzen)
        return 0;
    const tkonfsitzung& s = Sitzungen[p];
    const std::int32_t n = s.Anzahl + Gruppen[g].Vorsitzbedarf - 1;
    if (s.Kapazitaet <= n)
        return 0;
    TKnotenMenge rest;
    IntersectNodeSets(s.Kandidaten, Gruppen[g].Partner, rest);
    std::uint16_t count = 0;
    for (std::size_t i = 1; i <= kMaxKonferenzen; ++i) {
        if (!IsNodeSetMember(i, rest))
            continue;
        const tkonfgr& c = Gruppen[i];
        if (c.Sitzung == 0 && FixedChairFree(i, p) && c.Vorsitzbedarf + n <= s.Kapazitaet)
            ++count;
    }
    return count;
}

// Orders by possible meetings first and by partners second: 2 meetings and 7 partners give 8199, 1
// meeting and 50 partners give 4146 and come first. This needs partner counts below 4096.
std::int32_t TKonferenz::openKey(std::size_t g) const
{
    return Gruppen[g].Moeglichkeiten * 4096 + Gruppen[g].Partnerzahl;
}

// Rebuilding takes the undistributed conferences in number order. The full order sorts all of them
// by openKey, smallest first, while the quick one just brings the smallest to the front, which is
// enough for a caller that takes the first entry.
void TKonferenz::BuildOpenList(bool rebuild, bool fullOrder, bool quick)
{
    if (rebuild) {
        OffenZahl = 0;
        for (std::size_t i = 1; i <= static_cast<std::size_t>(ElementZahl) && i <= kMaxKonferenzen; ++i)
            if (IsNodeSetMember(i, Unverteilt))
                OffeneListe[++OffenZahl] = static_cast<std::uint16_t>(i);
    }
    const std::size_t n = OffenZahl;
    if (fullOrder && n > 1) {
        for (std::size_t i = 1; i < n; ++i)
            for (std::size_t j = i + 1; j <= n; ++j)
                if (openKey(OffeneListe[i]) > openKey(OffeneListe[j]))
                    std::swap(OffeneListe[i], OffeneListe[j]);
        return;
    }
    if (quick)
        for (std::size_t j = 2; j <= n; ++j)
            if (openKey(OffeneListe[1]) > openKey(OffeneListe[j]))
                std::swap(OffeneListe[1], OffeneListe[j]);
}

// False means that no column was free. A refused request, such as a conference that is already
// placed or is no candidate, returns true and changes nothing, so the result alone does not prove
// a placement.
bool TKonferenz::AssignGroup(std::size_t g, std::size_t p, std::size_t column, bool put)
{
    if (g == 0 || g > kMaxKonferenzen || p == 0 || p > kMaxSitzungen)
        return true;
    tkonfsitzung& s = Sitzungen[p];
    tkonfgr& c = Gruppen[g];
    if (put) {
        // A conference in a meeting must be taken out first (one meeting per conference), and
        // only active conferences take part.
        if (c.Sitzung != 0 || !c.Aktiv)
            return true;
        if (!IsNodeSetMember(g, s.Kandidaten) && s.Anzahl > 0)
            return true;
        std::size_t free = 0;
        // A requested column is taken or the call fails; there is no search for another one.
        if (column > 0) {
            if (column <= kMaxVorsitzSpalten && s.Platz[column] == 0)
                free = column;
        } else {
            for (std::size_t k = 1; k <= Parallel && free == 0; ++k)
                if (s.Platz[k] == 0)
                    free = k;
        }
        if (free == 0)
            return false;
        AssignNodeSetMember(g, s.Mitglieder, true);
        c.Sitzung = static_cast<std::uint16_t>(p);
        ++s.Anzahl;
        // The counter grows by one, so the capacity shrinks by the rest of the demand. With
        // capacity 4 and demand 2 the meeting then has 1 conference and capacity 3, which leaves
        // two places.
        s.Kapazitaet -= c.Vorsitzbedarf - 1;
        s.Platz[free] = static_cast<std::int32_t>(g);
        if (OffenZahl > 0)
            --OffenZahl;
        // No warning during a search run, which would otherwise stop at a message box for its
        // trial placements.
        if (!roomsServices().KonferenzSuchlauf) {
            std::string message;
            if (!CheckChairLoad(p, message))
                ShowWarning(message);
        }
    } else {
        if (!IsNodeSetMember(g, s.Mitglieder))
            return true;
        AssignNodeSetMember(g, s.Mitglieder, false);
        c.Sitzung = 0;
        // Gives back exactly what the placement took, provided that Vorsitzbedarf has not changed
        // in between.
        s.Kapazitaet += c.Vorsitzbedarf - 1;
        // Every column, also one above `Parallel` that a fixed chair put it in.
        for (std::size_t k = 1; k <= kMaxVorsitzSpalten; ++k)
            if (s.Platz[k] == static_cast<std::int32_t>(g))
                s.Platz[k] = 0;
        if (s.Anzahl > 0)
            --s.Anzahl;
        ++OffenZahl;
    }
    // The open list is rebuilt from this set, so it must be updated before the calls below.
    AssignNodeSetMember(g, Unverteilt, !put);
    UpdateAllCandidates();
    BuildOpenList(true, false, false);
    UpdatePossibilities();
    BuildOpenList(false, !roomsServices().KonferenzSuchlauf, roomsServices().KonferenzSuchlauf);
    return true;
}

void TKonferenz::OpenMeetingsForStuckGroups()
{
    // The first entry has the fewest possible meetings. If even that one can join some meeting, no
    // conference is stuck and the loop ends; it also stops at the largest number of meetings.
    while (OffenZahl > 0 && Gruppen[OffeneListe[1]].Moeglichkeiten == 0 && SitzungZahl < kMaxSitzungen) {
        ++SitzungZahl;
        const std::size_t g = OffeneListe[1];
        AssignGroup(g, SitzungZahl, Gruppen[g].Festvorsitz, true);
    }
}

// Copies the whole meeting, then empties the old one and redirects its conferences. The target
// should be empty, because conferences in it would keep pointing to a meeting that no longer
// contains them. SitzungZahl is not changed.
void TKonferenz::MoveMeeting(std::size_t from, std::size_t to)
{
    // Moving a meeting onto itself would empty it.
    if (from == to || from == 0 || to == 0 || from > kMaxSitzungen || to > kMaxSitzungen)
        return;
    Sitzungen[to] = Sitzungen[from];
    tkonfsitzung& a = Sitzungen[from];
    ClearNodeSet(a.Mitglieder);
    ClearNodeSet(a.Kandidaten);
    a.Anzahl = 0;
    a.Kapazitaet = 0;
    a.Platz.fill(0);
    for (std::size_t i = 1; i <= kMaxKonferenzen; ++i)
        if (Gruppen[i].Aktiv && Gruppen[i].Sitzung == from)
            Gruppen[i].Sitzung = static_cast<std::uint16_t>(to);
}

// Adds up the chair demand of the conferences in the columns up to Parallel. Demands of 2 and 3
// with Parallel 4 make 5, one more than there are places, and give a message.
bool TKonferenz::CheckChairLoad(std::size_t p, std::string& message) const
{
    message.clear();
    if (p == 0 || p > kMaxSitzungen)
        return true;
    const tkonfsitzung& s = Sitzungen[p];
    std::int32_t sum = 0;
    for (std::size_t k = 1; k <= Parallel; ++k)
        if (s.Platz[k] > 0)
            sum += Gruppen[static_cast<std::size_t>(s.Platz[k])].Vorsitzbedarf;
    if (sum <= Parallel)
        return true;
    message = "Problem: Zuviele Klassen von Vorsitzenden in der Gruppe";
    // The message continues with one line for each chairperson who must attend conferences of this
    // meeting, naming those conferences.
    for (std::size_t j = 1; j <= VorsitzSpalten; ++j) {
        const std::size_t t = Vorsitzende[j];
        if (t == 0)
            continue;
        TKnotenMenge taught;
        for (std::size_t i = 1; i <= kMaxKonferenzen; ++i)
            if (IsNodeSetMember(i, s.Mitglieder) && IsNodeSetMember(t, Gruppen[i].LFilt))
                AssignNodeSetMember(i, taught, true);
        if (IsNodeSetEmpty(taught))
            continue;
        message += "\r";
        message += GetEntityShortName(Plan, EntityKind::Teachers, t);
        message += " :";
        message += DescribeSelectionSet(Plan, Art, taught);
    }
    return false;
}

// Returns the active conferences of a teacher as list, set and text in one pass. The text keeps
// the separator after the last name, as in "5a / 6b / ".
TKonferenzLehrerGruppen TKonferenz::GroupsOfTeacher(std::size_t teacher, bool all) const
{
    TKonferenzLehrerGruppen result;
    for (std::size_t i = 1; i <= kMaxKonferenzen; ++i) {
        const tkonfgr& g = Gruppen[i];
        if (!g.Aktiv || !IsNodeSetMember(teacher, all ? g.LFiltAlle : g.LFilt))
            continue;
        result.Liste.push_back(static_cast<std::uint16_t>(i));
        AssignNodeSetMember(i, result.Menge, true);
        result.Text += g.Name + " / ";
    }
    return result;
}

std::string TKonferenz::GroupNamesOfTeacher(std::size_t teacher, bool all) const
{
    return GroupsOfTeacher(teacher, all).Text;
}

// Collects the teachers of all given conferences, each once. Inactive conferences are not skipped,
// but a merged one adds nobody because its sets are empty.
TKnotenMenge TKonferenz::UniteTeacherSets(const TKnotenMenge& conferences, bool all) const
{
    TKnotenMenge result;
    for (std::size_t i = 1; i <= static_cast<std::size_t>(ElementZahl) && i <= kMaxKonferenzen; ++i)
        if (IsNodeSetMember(i, conferences))
            UniteSets(result, all ? Gruppen[i].LFiltAlle : Gruppen[i].LFilt, result);
    return result;
}

} // namespace korva
