// The three automatic ways of distributing the conferences over meetings: the depth-first
// search within an upper bound, the greedy pairing with its clean-up of single meetings, and
// the clique cover of the compatibility graph. None is randomised.

#include "rooms/conference_engine.h"

#include "plandata/message_boxes.h"

#include "platform/events.h"

#include <algorithm>
#include <utility>

namespace korva {

namespace {

// One meeting the conference at hand could join, with the value by which searchStep orders its
// attempts.
struct MeetingChoice {
    std::size_t meeting = 0;
    std::uint16_t score = 0;
};

} // namespace

// The open list is built again after UpdatePossibilities, since that step may change the numbers
// it rests on. In the second build KonferenzSuchlauf decides which one of the last two arguments
// is true.
void TKonferenz::RefreshOpenState()
{
    UpdateAllCandidates();
    BuildOpenList(true, false, false);
    UpdatePossibilities();
    BuildOpenList(false, !roomsServices().KonferenzSuchlauf, roomsServices().KonferenzSuchlauf);
}

// Begins with empty meetings. When the search has run, KonferenzGefunden tells whether it
// succeeded, and the distribution found stays in the meetings. A KonferenzAbbruch still set at the
// start ends the search at its first step.
void TKonferenz::SearchWithUpperBound(int eventIntervalMs)
{
    ResetMeetings();
    BuildOpenList(true, true, false);
    OpenMeetingsForStuckGroups();
    if (SitzungZahl > Obergrenze) {
        ShowWarning("Es m\xFCssen mindestens " + std::to_string(SitzungZahl) + " Gruppen angelegt werden!");
        return;
    }
    roomsServices().KonferenzSuchlauf = true;
    roomsServices().KonferenzGefunden = false;
    m_lastEvents = {};
    searchStep(eventIntervalMs);
    roomsServices().KonferenzSuchlauf = true;
}

// Places the first open conference, calls itself for the rest and takes its own placement back
// when that led nowhere. Once KonferenzGefunden or KonferenzAbbruch is set, the levels return
// without undoing, so the distribution found, or the partial one after a cancel, is kept.
void TKonferenz::searchStep(int eventIntervalMs)
{
    if (roomsServices().KonferenzGefunden || roomsServices().KonferenzAbbruch)
        return;
    // The window's events (the cancel button) are handled at a fixed pace, not at every step:
    // the search itself stays fast and the button still answers at once.
    const auto now = std::chrono::steady_clock::now();
    if (eventIntervalMs <= 0 || now - m_lastEvents >= std::chrono::milliseconds(eventIntervalMs)) {
        m_lastEvents = now;
        platform::processPendingEvents();
        if (roomsServices().KonferenzAbbruch)
            return;
    }
    if (OffenZahl == 0) {
        roomsServices().KonferenzGefunden = true;
        return;
    }
    const std::size_t g = OffeneListe[1];
    const std::int32_t k = Gruppen[g].Moeglichkeiten;
    const std::size_t fixed = Gruppen[g].Festvorsitz;
    // No existing meeting can take the conference, so only a new one helps. With Obergrenze 5 and
    // five meetings open this is a dead end: the step returns and the level above goes on to its
    // next choice.
    if (k == 0) {
        if (SitzungZahl >= Obergrenze || SitzungZahl >= kMaxSitzungen)
            return;
        const std::size_t p = ++SitzungZahl;
        AssignGroup(g, p, fixed, true);
        searchStep(eventIntervalMs);
        if (roomsServices().KonferenzGefunden || roomsServices().KonferenzAbbruch)
            return;
        AssignGroup(g, p, fixed, false);
        return;
    }
    std::array<MeetingChoice, kMaxSitzungen> list{};
    std::size_t n = 0;
    for (std::size_t p = 1; p <= SitzungZahl && n < list.size(); ++p)
        if (CanJoin(g, p))
            list[n++] = {p, CountRemainingCandidates(p, g)};
    // Sorts by falling score so that the highest is tried first: 3, 7, 5 becomes 7, 3, 5 and then
    // 7, 5, 3.
    for (std::size_t i = 0; i + 1 < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (list[i].score < list[j].score)
                std::swap(list[i], list[j]);
    // The meetings collected must be as many as Moeglichkeiten says. On a mismatch the smaller
    // number counts: four collected against k = 2 leaves the two with the highest scores.
    if (n != static_cast<std::size_t>(k)) {
        ShowWarning("M\xF6glichkeitenfehler");
        n = std::min(n, static_cast<std::size_t>(std::max(k, 0)));
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t p = list[i].meeting;
        if (!AssignGroup(g, p, fixed, true))
            continue;
        searchStep(eventIntervalMs);
        if (roomsServices().KonferenzGefunden || roomsServices().KonferenzAbbruch)
            return;
        AssignGroup(g, p, fixed, false);
    }
}

// Tests nothing, so the caller must know that g is open and may join m. Places fill from the left
// without regard to Festvorsitz, and candidates are not updated; SearchPartition makes up for that
// with RefreshOpenState at its end.
void TKonferenz::placeDirectly(std::size_t g, std::size_t m)
{
    tkonfsitzung& s = Sitzungen[m];
    tkonfgr& c = Gruppen[g];
    c.Sitzung = static_cast<std::uint16_t>(m);
    AssignNodeSetMember(g, s.Mitglieder, true);
    AssignNodeSetMember(g, Unverteilt, false);
    ++s.Anzahl;
    if (s.Anzahl <= kMaxVorsitzSpalten)
        s.Platz[s.Anzahl] = static_cast<std::int32_t>(g);
    // Anzahl already stands for one chairperson, so only the demand above one lowers the capacity.
    // A demand of 3 in an empty meeting of capacity 4 gives Anzahl 1 and Kapazitaet 2, leaving
    // room for one more.
    s.Kapazitaet -= c.Vorsitzbedarf - 1;
    if (OffenZahl > 0)
        --OffenZahl;
}

// Greedy, with no step taken back: each round opens a meeting with the best start pair and adds
// the best further conference while there is room. LehrerZahl is filled first because both choices
// are weighted by it.
void TKonferenz::SearchPartition()
{
    ResetMeetings();
    const auto n = static_cast<std::size_t>(std::clamp<std::int32_t>(ElementZahl, 0, kMaxKonferenzen));
    for (std::size_t i = 1; i <= n; ++i)
        Gruppen[i].LehrerZahl = Gruppen[i].Aktiv ? CountNodeSetMembers(Gruppen[i].LFilt, 1, kMaxKonferenzLehrer) : 0;
    // Merging members overwrites entries, so it works on a copy and Vertraeglich stays intact.
    Arbeitsmatrix = Vertraeglich;
    while (OffenZahl > 0) {
        const TStartPaar pair = ChooseStartPair();
        if (pair.x != 0 && SitzungZahl < kMaxSitzungen) {
            const std::size_t m = ++SitzungZahl;
            Sitzungen[m].Kapazitaet = Parallel;
            placeDirectly(pair.x, m);
            std::size_t members = 1;
            std::size_t y = pair.y;
            if (y != 0) {
                placeDirectly(y, m);
                members = 2;
            }
            MergeInWorkMatrix(pair.x, y);
            // After each merge the row of pair.x stands for the whole meeting, so whatever is
            // compatible with that row is compatible with every member.
            while (y != 0 && Sitzungen[m].Anzahl < Sitzungen[m].Kapazitaet) {
                y = ChooseNextMember(pair.x, members);
                // The chair demand is tested after the choice, and a conference that does not fit
                // ends the filling: Anzahl 3 plus a demand of 2 is 5, above a Kapazitaet of 4.
                if (y != 0 && Sitzungen[m].Anzahl + Gruppen[y].Vorsitzbedarf > Sitzungen[m].Kapazitaet)
                    y = 0;
                if (y != 0) {
                    placeDirectly(y, m);
                    ++members;
                    MergeInWorkMatrix(pair.x, y);
                }
            }
        } else if (pair.x == 0) {
            std::string names;
            for (std::size_t i = 1; i <= n; ++i)
                if (Gruppen[i].Aktiv && IsNodeSetMember(i, Unverteilt))
                    names += Gruppen[i].Name + "  ";
            ShowWarning("Rest:" + std::to_string(OffenZahl) + "\r" + names);
            break;
        }
        // With all meeting numbers used, a start conference would match neither branch above and
        // the loop would not end.
        if (SitzungZahl >= kMaxSitzungen)
            break;
    }
    // The conferences left over stay open and are counted as such, so that the window lists
    // them and does not take the partition for complete.
    RefreshOpenState();
}

// When no two open conferences are compatible, y stays 0 and x gets a meeting of its own. Equal
// scores keep the earlier pair.
TKonferenz::TStartPaar TKonferenz::ChooseStartPair() const
{
    TStartPaar r;
    std::int32_t best = 0;
    const auto n = static_cast<std::size_t>(std::clamp<std::int32_t>(ElementZahl, 0, kMaxKonferenzen));
    auto open = [this](std::size_t i) { return Gruppen[i].Aktiv && IsNodeSetMember(i, Unverteilt); };
    for (std::size_t i = 1; i < n; ++i) {
        if (!open(i))
            continue;
        if (r.x == 0)
            r.x = i;
        for (std::size_t j = i + 1; j <= n; ++j) {
            if (!open(j) || Arbeitsmatrix[i][j] != 1)
                continue;
            if (r.y == 0)
                r.y = j;
            // One teacher weighs as much as ten shared candidates: 8 and 5 teachers with 6 shared
            // candidates give 13 * 10 + 6 = 136.
            const std::int32_t score = (Gruppen[i].LehrerZahl + Gruppen[j].LehrerZahl) * 10 + CountSharedCandidates(i, j).both;
            if (score > best) {
                best = score;
                r.x = i;
                r.y = j;
            }
        }
    }
    return r;
}

std::size_t TKonferenz::ChooseNextMember(std::size_t x, std::size_t n) const
{
    std::size_t z = 0;
    std::int64_t best = 0;
    const auto count = static_cast<std::size_t>(std::clamp<std::int32_t>(ElementZahl, 0, kMaxKonferenzen));
    for (std::size_t i = 1; i <= count; ++i) {
        if (i == x || !Gruppen[i].Aktiv || !IsNodeSetMember(i, Unverteilt) || Arbeitsmatrix[x][i] != 1)
            continue;
        if (z == 0)
            z = i;
        // Shared candidates count less as the meeting fills. With Parallel 4, 6 teachers and 3
        // shared candidates the score is 24 + 2 * 3 = 30 at two members and 24 + 1 * 3 = 27 at
        // three. The casts keep the difference signed; unsigned, it would wrap once n exceeds
        // Parallel.
        const std::int64_t score = static_cast<std::int64_t>(Gruppen[i].LehrerZahl) * Parallel +
                                   (static_cast<std::int64_t>(Parallel) - static_cast<std::int64_t>(n)) *
                                       CountSharedCandidates(x, i).both;
        if (score > best) {
            best = score;
            z = i;
        }
    }
    return z;
}

// Looks only at other conferences still open and reads the work matrix, so after a merge x speaks
// for all members of its meeting.
TKonferenz::TGemeinsame TKonferenz::CountSharedCandidates(std::size_t x, std::size_t y) const
{
    TGemeinsame r;
    const auto n = static_cast<std::size_t>(std::clamp<std::int32_t>(ElementZahl, 0, kMaxKonferenzen));
    for (std::size_t k = 1; k <= n; ++k) {
        if (k == x || k == y || !Gruppen[k].Aktiv || !IsNodeSetMember(k, Unverteilt))
            continue;
        const bool a = Arbeitsmatrix[k][x] == 1;
        const bool b = Arbeitsmatrix[k][y] == 1;
        if (a && b)
            ++r.both;
        else if (a != b)
            ++r.one;
    }
    return r;
}

// Leaves x compatible only with what both were compatible with: if x goes with 3 and 5, and y with
// 5 and 7, only 5 remains. Row and column are both written because readers use either index order.
void TKonferenz::MergeInWorkMatrix(std::size_t x, std::size_t y)
{
    if (x == 0 || x > kMaxKonferenzen || y > kMaxKonferenzen)
        return;
    const auto n = static_cast<std::size_t>(std::clamp<std::int32_t>(ElementZahl, 0, kMaxKonferenzen));
    for (std::size_t i = 1; i <= n; ++i) {
        const std::uint8_t v = (Arbeitsmatrix[i][x] != 0 && Arbeitsmatrix[i][y] != 0) ? 1 : 0;
        Arbeitsmatrix[i][x] = v;
        Arbeitsmatrix[x][i] = v;
    }
    if (y != 0)
        for (std::size_t i = 0; i <= kMaxKonferenzen; ++i) {
            Arbeitsmatrix[i][y] = 0;
            Arbeitsmatrix[y][i] = 0;
        }
}

// Tries to empty each meeting that holds a single conference: the one member that blocks it in a
// meeting b moves to a third meeting, and the single conference takes the place freed there. Where
// no such exchange works, it stays in its meeting.
void TKonferenz::DissolveSingleMeetings()
{
    for (std::size_t a = SitzungZahl; a >= 1; --a) {
        if (Sitzungen[a].Anzahl != 1)
            continue;
        for (std::size_t k = 1; k <= Parallel; ++k) {
            const std::int32_t g = Sitzungen[a].Platz[k];
            if (g <= 0)
                continue;
            std::vector<std::size_t> c = FindSwapMeetings(a, k);
            bool moved = false;
            while (!moved && !c.empty()) {
                auto bestIt = c.begin();
                for (auto it = c.begin(); it != c.end(); ++it)
                    if (Sitzungen[*it].Anzahl > Sitzungen[*bestIt].Anzahl)
                        bestIt = it;
                const std::size_t b = *bestIt;
                std::size_t j = 0;
                // FindSwapMeetings admits only meetings with exactly one incompatible member, so j
                // is the place of that member.
                for (std::size_t col = 1; col <= Parallel; ++col) {
                    const std::int32_t h = Sitzungen[b].Platz[col];
                    if (h > 0 && Vertraeglich[static_cast<std::size_t>(g)][static_cast<std::size_t>(h)] == 0)
                        j = col;
                }
                if (MoveToThirdMeeting(b, j, a)) {
                    const auto conf = static_cast<std::size_t>(g);
                    AssignGroup(conf, a, k, false);
                    AssignGroup(conf, b, j, true);
                    // Should the exchanged place not take it after all, it keeps its meeting.
                    if (Gruppen[conf].Sitzung != b)
                        AssignGroup(conf, a, k, true);
                    moved = true;
                }
                c.erase(bestIt);
            }
            if (moved)
                break;
        }
    }
}

std::vector<std::size_t> TKonferenz::FindSwapMeetings(std::size_t a, std::size_t k) const
{
    std::vector<std::size_t> result;
    if (a == 0 || a > kMaxSitzungen || k == 0 || k > kMaxVorsitzSpalten)
        return result;
    const std::int32_t gi = Sitzungen[a].Platz[k];
    if (gi <= 0)
        return result;
    const auto g = static_cast<std::size_t>(gi);
    for (std::size_t i = 1; i <= SitzungZahl; ++i) {
        const tkonfsitzung& s = Sitzungen[i];
        if (i == a || s.Anzahl == 0)
            continue;
        int conflicts = 0;
        for (std::size_t j = 1; j <= Parallel; ++j) {
            const std::int32_t h = s.Platz[j];
            if (h <= 0 || Vertraeglich[g][static_cast<std::size_t>(h)] != 0)
                continue;
            ++conflicts;
            // Counting a second conflict rules the meeting out when the exchange would exceed its
            // capacity: Anzahl 3 with a demand of 2 coming and 1 going makes 4, too many for a
            // Kapazitaet of 3.
            if (s.Anzahl + Gruppen[g].Vorsitzbedarf - Gruppen[static_cast<std::size_t>(h)].Vorsitzbedarf > s.Kapazitaet)
                ++conflicts;
        }
        if (conflicts == 1)
            result.push_back(i);
    }
    return result;
}

// Moves the conference at place j of meeting b into another meeting that already has members.
// Meeting a is left out because it is the one to be emptied. On success place j is free for the
// caller; after a refused attempt the conference is assigned to b again before the next meeting is
// tried.
bool TKonferenz::MoveToThirdMeeting(std::size_t b, std::size_t j, std::size_t a)
{
    if (b == 0 || b > kMaxSitzungen || j == 0 || j > kMaxVorsitzSpalten)
        return false;
    const std::int32_t hi = Sitzungen[b].Platz[j];
    if (hi <= 0)
        return false;
    const auto h = static_cast<std::size_t>(hi);
    for (std::size_t i = 1; i <= SitzungZahl; ++i) {
        if (i == a || i == b || Sitzungen[i].Anzahl == 0 || !CanJoin(h, i))
            continue;
        std::size_t free = 0;
        for (std::size_t c = 1; c <= Parallel && free == 0; ++c)
            if (Sitzungen[i].Platz[c] == 0)
                free = c;
        if (free == 0)
            continue;
        AssignGroup(h, b, j, false);
        // The chair capacity of the third meeting may not admit it: then it goes back where it
        // was instead of being left open.
        if (CanJoin(h, i) && AssignGroup(h, i, free, true) && Gruppen[h].Sitzung == i)
            return true;
        AssignGroup(h, b, j, true);
    }
    return false;
}

// Compatible conferences become neighbours in a graph, so a clique is a set that can meet at the
// same time. Node numbers are positions in GruppenListe, not conference numbers, and have to be
// translated back through that list.
void TKonferenz::PartitionByCliques()
{
    ResetMeetings();
    TMyGraph graph;
    graph.SetSize(GruppenZahl, 5);
    for (std::size_t i = 1; i <= GruppenZahl; ++i)
        for (std::size_t j = 1; j <= GruppenZahl; ++j)
            if (i != j && Vertraeglich[GruppenListe[i]][GruppenListe[j]] == 1)
                AssignNodeSetMember(j, graph.Node(i).Nachbarn, true);
    graph.PartitionIntoCliques(Parallel);
    for (std::size_t i = 1; i <= GruppenZahl; ++i) {
        const std::int32_t c = graph.Node(i).Gruppe;
        // A conference whose clique number is no valid meeting stays in Unverteilt and is counted
        // as open below.
        if (c < 1 || c > static_cast<std::int32_t>(kMaxSitzungen))
            continue;
        const std::size_t g = GruppenListe[i];
        Gruppen[g].Sitzung = static_cast<std::uint16_t>(c);
        AssignNodeSetMember(g, Sitzungen[static_cast<std::size_t>(c)].Mitglieder, true);
        AssignNodeSetMember(g, Unverteilt, false);
    }
    OffenZahl = 0;
    for (std::size_t g = 1; g <= kMaxKonferenzen; ++g)
        if (IsNodeSetMember(g, Unverteilt))
            ++OffenZahl;
    std::string extra;
    for (std::size_t c = 1; c <= kMaxSitzungen; ++c) {
        tkonfsitzung& s = Sitzungen[c];
        std::size_t k = 0;
        for (std::size_t i = 1; i <= GruppenZahl; ++i) {
            const std::size_t g = GruppenListe[i];
            if (!IsNodeSetMember(g, s.Mitglieder))
                continue;
            ++k;
            // The meeting's count and chair capacity follow its members, so that a conference
            // added by hand later is tested against them like in any other meeting.
            ++s.Anzahl;
            s.Kapazitaet -= Gruppen[g].Vorsitzbedarf - 1;
            // A member beyond the columns still belongs to the meeting but gets no place and is
            // named in the warning. With three columns, a fourth member of meeting 2 adds
            // "2(name)".
            if (k <= VorsitzSpalten && k <= kMaxVorsitzSpalten)
                s.Platz[k] = static_cast<std::int32_t>(g);
            else
                extra += std::to_string(c) + "(" + Gruppen[g].Name + ")  ";
        }
        // Ends as the highest meeting number in use, not the number of meetings used: 1, 2 and 4
        // give 4.
        if (s.Anzahl > 0)
            SitzungZahl = static_cast<std::uint16_t>(c);
    }
    if (!extra.empty())
        ShowWarning("Zuviele Klassen in Partion Nr: " + extra);
    RefreshOpenState();
}

} // namespace korva
