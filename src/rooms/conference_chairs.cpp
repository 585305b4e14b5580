// Handing the conferences of each meeting to the chairpersons: a chairperson who teaches in a
// conference must attend it and so cannot lead another one of the same meeting.

#include "rooms/conference_engine.h"

#include "plandata/entity_kinds.h"
#include "plandata/message_boxes.h"

#include <algorithm>
#include <array>

namespace korva {

namespace {

// The member set decides whether a meeting is in use, not its counter Anzahl.
bool hasMembers(const tkonfsitzung& s) { return !IsNodeSetEmpty(s.Mitglieder); }

} // namespace

// Closes the gaps between the meetings, so that the used ones fill the numbers 1 to SitzungZahl.
// With 1, 3 and 4 in use, used is 3 and last is 4; meeting 4 moves to 2 and the loop ends. The
// order of the meetings is not kept.
void TKonferenz::CompactMeetings()
{
    std::size_t used = 0;
    std::size_t last = 0;
    for (std::size_t p = 1; p <= kMaxSitzungen; ++p)
        if (hasMembers(Sitzungen[p])) {
            ++used;
            last = p;
        }
    SitzungZahl = static_cast<std::uint16_t>(used);
    // When the highest used number equals the count there is no gap, and nothing has to move.
    if (used == 0 || used >= last)
        return;
    std::size_t i = last;
    while (i != 0 && i != used) {
        std::size_t j = 1;
        // Finds the lowest empty meeting. One exists below i as long as i is greater than the
        // number of used meetings.
        while (j < i && hasMembers(Sitzungen[j]))
            ++j;
        if (j < i)
            MoveMeeting(i, j);
        // The highest used number is searched again, because the meetings just below the moved one
        // may be empty too. With 1 and 5 in use, 5 moves to 2 and the next highest is 2 at once.
        i = 0;
        for (std::size_t p = kMaxSitzungen; p >= 1; --p)
            if (hasMembers(Sitzungen[p])) {
                i = p;
                break;
            }
    }
}

// Discards the present columns and hands them out anew in ascending conference number: members 3
// and 7 give column 1 to 3 and column 2 to 7. The chairpersons are not considered here;
// AssignChairpersons does that.
void TKonferenz::RebuildChairColumns()
{
    for (std::size_t p = 1; p <= SitzungZahl; ++p) {
        tkonfsitzung& s = Sitzungen[p];
        s.Platz.fill(0);
        std::size_t column = 0;
        for (std::size_t g = 1; g <= kMaxKonferenzen; ++g)
            if (IsNodeSetMember(g, s.Mitglieder)) {
                ++column;
                if (column <= kMaxVorsitzSpalten)
                    s.Platz[column] = static_cast<std::int32_t>(g);
            }
        // Counts all members, including those beyond the last column, so Anzahl can exceed the
        // number of columns filled.
        s.Anzahl = static_cast<std::uint16_t>(column);
    }
}

// Takes the conferences from the first Anzahl columns of each meeting, the layout
// RebuildChairColumns leaves, and gives them out again in three passes. Afterwards a column holds
// a conference number, 0 when free or -1 when its chairperson must attend another conference. The
// counts in handed run across all meetings, so the last pass can even out the load.
void TKonferenz::AssignChairpersons()
{
    const std::size_t parallel = std::min<std::size_t>(Parallel, kMaxVorsitzSpalten);
    std::array<std::uint32_t, kMaxVorsitzSpalten + 1> handed{};
    // Per meeting the conferences still without a column, in the order of their columns.
    std::array<std::array<std::int32_t, kMaxVorsitzSpalten + 1>, kMaxSitzungen + 1> pending{};
    for (std::size_t q = 1; q <= SitzungZahl; ++q) {
        tkonfsitzung& s = Sitzungen[q];
        for (std::size_t i = 1; i <= std::min<std::size_t>(s.Anzahl, kMaxVorsitzSpalten); ++i) {
            pending[q][i] = s.Platz[i];
            s.Platz[i] = 0;
        }
    }
    // Fixed columns first.
    for (std::size_t g = 1; g <= kMaxKonferenzen; ++g) {
        const std::size_t f = Gruppen[g].Festvorsitz;
        // A fixed column is checked against the size of the array and not against parallel, so it
        // may lie above the columns the later passes use.
        if (!Gruppen[g].Aktiv || f == 0 || f > kMaxVorsitzSpalten)
            continue;
        for (std::size_t q = 1; q <= SitzungZahl; ++q)
            for (std::size_t i = 1; i <= kMaxVorsitzSpalten; ++i) {
                if (pending[q][i] != static_cast<std::int32_t>(g))
                    continue;
                tkonfsitzung& s = Sitzungen[q];
                // The conference with the lower number keeps the column. The other one stays
                // pending, and the later passes try to find it another leader.
                if (s.Platz[f] > 0) {
                    ShowWarning("Programmfehler Konf1 : " + std::to_string(q) + " " + std::to_string(i) + " " +
                                std::to_string(f));
                    continue;
                }
                s.Platz[f] = static_cast<std::int32_t>(g);
                pending[q][i] = 0;
                ++handed[f];
            }
    }
    // A chairperson who teaches in a conference leads it or, when it already has a leader,
    // attends it and leads nothing else in that meeting.
    for (std::size_t q = 1; q <= SitzungZahl; ++q) {
        tkonfsitzung& s = Sitzungen[q];
        for (std::size_t i = 1; i <= kMaxVorsitzSpalten; ++i) {
            const std::int32_t gi = pending[q][i];
            if (gi <= 0)
                continue;
            const auto g = static_cast<std::size_t>(gi);
            std::size_t leader = 0;
            for (std::size_t k = 1; k <= parallel; ++k) {
                const std::size_t t = Vorsitzende[k];
                // Only teachers who must attend count here; someone found just in LFiltAlle is
                // still free to lead elsewhere.
                if (t == 0 || !IsNodeSetMember(t, Gruppen[g].LFilt))
                    continue;
                if (s.Platz[k] == 0 && pending[q][i] != 0) {
                    s.Platz[k] = gi;
                    pending[q][i] = 0;
                    ++handed[k];
                    leader = k;
                    continue;
                }
                const std::int32_t held = s.Platz[k];
                // The value -1 fails the test for a free column, so the last pass cannot give this
                // chairperson another conference in the same meeting.
                s.Platz[k] = -1;
                if (held > 0 && held != gi) {
                    const std::size_t h = static_cast<std::size_t>(held);
                    // Names the chairperson, the one who leads the conference he must attend
                    // (when it has a leader already) and the conference he loses.
                    std::string message = "Vorsitz-Kollision:" + GetEntityShortName(Plan, EntityKind::Teachers, t);
                    if (leader != 0 && Vorsitzende[leader] != 0)
                        message += " " + GetEntityShortName(Plan, EntityKind::Teachers, Vorsitzende[leader]);
                    message += "  " + Gruppen[h].Name;
                    ShowWarning(message);
                    // The conference that lost its leader goes back among the pending ones and
                    // is given another column below, or named as left without one.
                    for (std::size_t r = 1; r <= kMaxVorsitzSpalten; ++r)
                        if (pending[q][r] == 0) {
                            pending[q][r] = held;
                            break;
                        }
                    // The column no longer leads the lost conference, so its count is taken back;
                    // otherwise the last pass would consider it busier than it is.
                    if (h <= kMaxKonferenzen && k <= kMaxVorsitzSpalten && handed[k] > 0)
                        --handed[k];
                }
            }
        }
    }
    // The rest: the free column that led the fewest conferences so far, the later on ties.
    for (std::size_t q = 1; q <= SitzungZahl; ++q) {
        tkonfsitzung& s = Sitzungen[q];
        for (std::size_t i = 1; i <= kMaxVorsitzSpalten; ++i) {
            const std::int32_t gi = pending[q][i];
            if (gi <= 0)
                continue;
            std::size_t best = 0;
            // The comparison with "or equal" lets a later column win a tie: with counts 2, 1 and 1
            // in three free columns, column 3 is chosen.
            for (std::size_t k = 1; k <= parallel; ++k)
                if (s.Platz[k] == 0 && (best == 0 || handed[k] <= handed[best]))
                    best = k;
            if (best == 0) {
                ShowWarning("Keinen Vorsitzenden f\xFCr " + Gruppen[static_cast<std::size_t>(gi)].Name + " gefunden!");
                // The conference stays a member of its meeting but stands in no column.
                continue;
            }
            s.Platz[best] = gi;
            pending[q][i] = 0;
            ++handed[best];
        }
    }
}

// True means that no collision was found, and the line is then empty. A meeting number out of
// range also counts as free of collisions.
bool TKonferenz::FindChairCollision(std::size_t a, std::string& line) const
{
    line.clear();
    if (a == 0 || a > kMaxSitzungen)
        return true;
    const tkonfsitzung& s = Sitzungen[a];
    const std::size_t columns = std::min<std::size_t>(VorsitzSpalten, kMaxVorsitzSpalten);
    bool result = true;
    for (std::size_t i = 1; i <= columns; ++i) {
        // Columns without a chairperson and those holding 0 or -1 lead nothing and cannot be the
        // cause.
        if (Vorsitzende[i] == 0 || s.Platz[i] <= 0)
            continue;
        const tkonfgr& led = Gruppen[static_cast<std::size_t>(s.Platz[i])];
        for (std::size_t j = 1; j <= columns; ++j) {
            if (j == i || Vorsitzende[j] == 0)
                continue;
            // A collision needs both: the other chairperson must attend this conference and leads
            // one himself. The line names him first, then the leader, then the conference. Each
            // further hit overwrites it, so the last one is reported.
            if (IsNodeSetMember(Vorsitzende[j], led.LFilt) && s.Platz[j] > 0) {
                result = false;
                line = GetEntityShortName(Plan, EntityKind::Teachers, Vorsitzende[j]) + " " +
                       GetEntityShortName(Plan, EntityKind::Teachers, Vorsitzende[i]) + "  " + led.Name;
            }
        }
    }
    return result;
}

// Collects one line per colliding meeting and shows them in a single warning, instead of one box
// for each meeting.
bool TKonferenz::CheckChairCollisions() const
{
    std::string text;
    for (std::size_t q = 1; q <= SitzungZahl; ++q) {
        if (!hasMembers(Sitzungen[q]))
            continue;
        std::string line;
        if (!FindChairCollision(q, line))
            text += "\r" + line;
    }
    if (text.empty())
        return true;
    ShowWarning("Kollision bei Vorsitzenden\r" + text);
    return false;
}

} // namespace korva
