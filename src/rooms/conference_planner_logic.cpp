/*
 * Turns the state of a conference engine into what a planner shows and exports: the least number
 * of meetings, grid and overview lines, one-line summaries and messages. The engine comes in by
 * const reference, so its counts, teacher order and meetings must be up to date before a call. The
 * two lower bounds feed both the check of an entered upper bound and the text saying that no
 * accepted bound can work. The line builders return plain strings, which the file writer joins and
 * hands over for an atomic write.
 */
#include "rooms/conference_planner_logic.h"

#include "rooms/conference_engine.h"

#include "plandata/entity_kinds.h"
#include "plandata/basic_helpers.h"
#include "plandata/tdaten2.h"

#include <algorithm>

namespace korva {

// Two independent lower bounds; callers take the larger. One is the conference count of the
// teacher listed first in LehrerFolge, so that list must already be sorted by descending count.
// While the list is still zeroed, the lookup lands on the unused element 0 and gives 0.
TSitzungsGrenzen MeetingBounds(const TKonferenz& engine)
{
    TSitzungsGrenzen b;
    b.MeisteKonferenzen = engine.LehrerKonfZahl[engine.LehrerFolge[1]];
    // A parallel count of 0 would divide by zero below, so at least 1 is used.
    const std::int32_t parallel = std::max<std::int32_t>(engine.Parallel, 1);
    // Rounds up: 23 conferences with 4 in parallel give (23 + 3) / 4 = 6 meetings, the last one
    // partly filled.
    b.NachParallelzahl = (engine.GruppenZahl + parallel - 1) / parallel;
    return b;
}

namespace {

std::string leastMeetingsText(const TKonferenz& engine, std::int32_t least)
{
    return "Es sind mindestens " + std::to_string(least) + " Sitzungen n\xF6tig\r\n(" +
           std::to_string(engine.GruppenZahl) + " Klassen / " + std::to_string(engine.Parallel) +
           " Parallelsitzungen)";
}

// Why no upper bound the search takes can be met, and what lowers the least number.
std::string beyondReachText(const TKonferenz& engine, const TSitzungsGrenzen& b)
{
    // The literals are split after a hex escape because it would otherwise swallow following
    // letters that are hex digits, such as the c here.
    std::string text = "\r\nDie Suche mit Obergrenze plant h\xF6" "chstens " + std::to_string(kMaxObergrenze) +
                       " Sitzungen.";
    // Both reasons can apply at once, and then both hints appear, since curing one alone would
    // leave the least number too high.
    if (b.MeisteKonferenzen > kMaxObergrenze)
        text += "\r\nDie Lehrkraft " + GetEntityShortName(engine.Plan, EntityKind::Teachers, engine.LehrerFolge[1]) +
                " geh\xF6rt zu " + std::to_string(b.MeisteKonferenzen) +
                " Konferenzen: W\xE4hlen Sie sie unter \"Nicht zu ber\xFC" "cksichtigende Lehrkr\xE4" "fte\" aus "
                "oder w\xE4hlen Sie weniger Klassen.";
    if (b.NachParallelzahl > kMaxObergrenze)
        text += "\r\nW\xE4hlen Sie mehr Parallelsitzungen (\"Anzahl\" der Vorsitzenden) oder weniger Klassen.";
    return text;
}

} // namespace

// An empty message means the entered value was accepted. With a least number of 6, entering 7
// returns 7, while entering 5 returns 6 and fills the message. If the least number itself exceeds
// kMaxObergrenze, the message is set whatever was entered and the returned value lies beyond that
// limit, so callers must look at the message too.
std::int32_t CheckUpperBound(const TKonferenz& engine, std::int32_t entered, std::string& message)
{
    message.clear();
    const TSitzungsGrenzen b = MeetingBounds(engine);
    const std::int32_t least = std::max(b.MeisteKonferenzen, b.NachParallelzahl);
    if (entered >= least && least <= kMaxObergrenze)
        return entered;
    message = leastMeetingsText(engine, least);
    if (least > kMaxObergrenze)
        message += beyondReachText(engine, b);
    return least;
}

std::string UpperBoundOutOfReach(const TKonferenz& engine)
{
    const TSitzungsGrenzen b = MeetingBounds(engine);
    const std::int32_t least = std::max(b.MeisteKonferenzen, b.NachParallelzahl);
    return least > kMaxObergrenze ? leastMeetingsText(engine, least) + beyondReachText(engine, b) : std::string();
}

std::string MeetingCellText(const TKonferenz& engine, std::size_t meeting, std::size_t column)
{
    if (meeting == 0 || meeting > kMaxSitzungen || column == 0 || column > kMaxVorsitzSpalten)
        return {};
    // Platz holds a conference number, 0 for a free column or -1 for a blocked one; the sign is
    // tested before the cast to an unsigned index.
    const std::int32_t g = engine.Sitzungen[meeting].Platz[column];
    if (g < 0)
        return "---";
    if (g == 0 || static_cast<std::size_t>(g) > kMaxKonferenzen)
        return {};
    return engine.Gruppen[static_cast<std::size_t>(g)].Name;
}

std::vector<std::string> MeetingGridLines(const TKonferenz& engine)
{
    // Platz has only kMaxVorsitzSpalten columns, so a larger parallel count is cut to that.
    const std::size_t parallel = std::min<std::size_t>(engine.Parallel, kMaxVorsitzSpalten);
    std::vector<std::string> lines;
    // The first cell stays blank above the meeting numbers. Every cell ends in a semicolon, so a
    // meeting 3 with two columns, the second blocked, reads like "3;5a;---;".
    std::string head = " ;";
    for (std::size_t k = 1; k <= parallel; ++k) {
        if (engine.Vorsitzende[k] != 0)
            head += GetEntityShortName(engine.Plan, EntityKind::Teachers, engine.Vorsitzende[k]);
        head += ";";
    }
    lines.push_back(head);
    for (std::size_t m = 1; m <= kMaxSitzungen; ++m) {
        // Empty meetings are skipped but not renumbered, so the numbers shown can have gaps.
        if (IsNodeSetEmpty(engine.Sitzungen[m].Mitglieder))
            continue;
        std::string line = std::to_string(m) + ";";
        for (std::size_t k = 1; k <= parallel; ++k)
            line += MeetingCellText(engine, m, k) + ";";
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> ParallelOverviewLines(const TKonferenz& engine)
{
    const tdaten2& plan = engine.Plan;
    std::vector<std::string> lines{"  "};
    const std::size_t teachers = std::min<std::size_t>(plan.LehrerZahl, kMaxKonferenzLehrer);
    for (std::size_t m = 1; m <= kMaxSitzungen; ++m) {
        const tkonfsitzung& s = engine.Sitzungen[m];
        if (IsNodeSetEmpty(s.Mitglieder))
            continue;
        lines.emplace_back();
        lines.push_back(std::to_string(m));
        lines.push_back(DescribeSelectionSet(plan, engine.Art, s.Mitglieder));
        lines.emplace_back("Beteiligte Lehrkr\xE4" "fte:");
        const TKnotenMenge all = engine.UniteTeacherSets(s.Mitglieder, true);
        lines.push_back(DescribeSelectionSet(plan, EntityKind::Teachers, all));
        for (std::size_t t = 1; t <= teachers; ++t) {
            if (!IsNodeSetMember(t, all))
                continue;
            std::vector<std::size_t> theirs;
            for (std::size_t c = 1; c <= kMaxKonferenzen; ++c)
                if (IsNodeSetMember(c, s.Mitglieder) && IsNodeSetMember(t, engine.Gruppen[c].LFiltAlle))
                    theirs.push_back(c);
            // Only a teacher with two or more conferences in the same meeting has an overlap to
            // report.
            if (theirs.size() < 2)
                continue;
            std::string detail;
            bool mustNotOverlap = false;
            if (engine.Art == EntityKind::Classes) {
                for (std::size_t c : theirs)
                    for (std::size_t u = FindNextLessonUnit(plan, t, c, 0, 1); u != 0;
                         u = u < plan.EinheitenZahl ? FindNextLessonUnit(plan, t, c, 0, u + 1) : 0) {
                        const std::size_t subject = plan.Einheiten[u]->Fach;
                        detail += " " + engine.Gruppen[c].Name + "(" +
                                  GetEntityShortName(plan, EntityKind::Subjects, subject) + ")";
                        // One lesson in a chosen subject is enough to drop the teacher's whole
                        // line below.
                        if (IsNodeSetMember(subject, engine.FaecherWahl))
                            mustNotOverlap = true;
                    }
            } else if (engine.Art == EntityKind::Numbers) {
                for (std::size_t u = FindNextLessonUnit(plan, t, 0, 0, 1); u != 0;
                     u = u < plan.EinheitenZahl ? FindNextLessonUnit(plan, t, 0, 0, u + 1) : 0) {
                    const TEinheit& e = *plan.Einheiten[u];
                    // The class number is range-checked before it indexes Klassen, and classes
                    // outside the selection do not count.
                    if (e.Klasse < 1 || e.Klasse > plan.KlassenZahl || !IsNodeSetMember(e.Klasse, engine.KlassenWahl))
                        continue;
                    const std::size_t level = plan.Klassen[e.Klasse]->Jahrgangsstufe;
                    // Conference numbers are shifted by one so that year level 0 has a place:
                    // level 7 is conference 8.
                    if (std::find(theirs.begin(), theirs.end(), level + 1) == theirs.end())
                        continue;
                    const std::string piece = " " + std::to_string(level) + "(" +
                                              GetEntityShortName(plan, EntityKind::Subjects, e.Fach) + ")";
                    // Several classes of one level would repeat the same entry. The leading blank
                    // and closing bracket keep " 1(M)" from matching inside " 11(M)".
                    if (detail.find(piece) == std::string::npos)
                        detail += piece;
                }
            }
            if (!mustNotOverlap)
                lines.push_back(GetEntityShortName(plan, EntityKind::Teachers, t) + " : " + detail);
        }
    }
    return lines;
}

std::string OpenConferenceLine(const TKonferenz& engine, std::size_t conference)
{
    const tkonfgr& g = engine.Gruppen[conference];
    return PadToWidth(g.Name, -5) + " " + PadToWidth(std::to_string(g.Partnerzahl), -2) + "    " +
           PadToWidth(std::to_string(g.Moeglichkeiten), -2);
}

std::string TeacherConferenceLine(const TKonferenz& engine, std::size_t teacher)
{
    return PadToWidth(GetEntityShortName(engine.Plan, EntityKind::Teachers, teacher), -5) + "(" +
           std::to_string(engine.LehrerKonfZahl[teacher]) + ")" + " " + engine.GroupNamesOfTeacher(teacher, false);
}

std::string ConferenceInfoLine(const TKonferenz& engine, std::size_t conference)
{
    const tkonfgr& g = engine.Gruppen[conference];
    return PadToWidth(g.Name, -5) + "(" + std::to_string(g.Vorsitzbedarf) + " Vor.)" + " " +
           DescribeSelectionSet(engine.Plan, EntityKind::Teachers, g.LFilt);
}

// Compares LFilt, not LFiltAlle, so only teachers who must not have two conferences at once count.
// A conference number of 0 or beyond the table yields 0.
std::uint16_t CommonTeachers(const TKonferenz& engine, std::size_t a, std::size_t b)
{
    if (a == 0 || b == 0 || a > kMaxKonferenzen || b > kMaxKonferenzen)
        return 0;
    TKnotenMenge common;
    IntersectNodeSets(engine.Gruppen[a].LFilt, engine.Gruppen[b].LFilt, common);
    return CountNodeSetMembers(common, 1, kMaxKonferenzLehrer);
}

// Classes run from 0 to 4, and 4 stands for four or more: 3 stays 3, 7 becomes 4.
int ConflictColourClass(std::uint16_t common) { return std::min<int>(common, 4); }

// The whole text is built first and written in one call. The last line also ends in CR LF, and an
// empty list gives an empty file.
platform::FileResult WriteTextLines(const std::filesystem::path& file, const std::vector<std::string>& lines)
{
    std::string data;
    for (const std::string& line : lines)
        data += line + "\r\n";
    return platform::writeFileAtomically(file, data);
}

std::string ExportFailureMessage(const std::string& fileName, const std::string& cause)
{
    return "Die Datei " + fileName + " konnte nicht gespeichert werden:\r" + cause;
}

} // namespace korva
