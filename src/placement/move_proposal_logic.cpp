/*
 * Holds the logic behind the proposal window: it turns a chain into display and print rows and
 * runs the session that shows, continues, saves, recalls and executes proposals. A shown chain is
 * really written into the plan, with m_rooms recording what is needed to take it out, and m_inPlan
 * tells whether it is there. Init and Recall put a chain in, takeOut removes it, and Execute makes
 * it permanent. A chain must therefore be taken out before m_shown or m_rooms is overwritten. The
 * search store and the kept proposals are shared with the chain search.
 */
#include "placement/move_proposal_logic.h"

#include "placement/condition_groups.h"
#include "placement/move_chain_search.h"

#include "plandata/coupling_rings.h"
#include "plandata/basic_helpers.h"
#include "plandata/program_settings.h"

#include "plandata/form_messages.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include <algorithm>
#include <utility>

namespace korva {

// Steps cyclically through 0..kept, where 0 is the current proposal and 1..kept are the saved
// ones. With three kept, index 3 leads to 0, or to 1 when browsing, because then there is no
// current search result to return to.
std::int32_t NextKeptIndex(std::int32_t index, std::int32_t kept, bool browse)
{
    std::int32_t next = (index + 1) % (kept + 1);
    if (next == 0 && browse)
        next = 1;
    return next;
}

// Maps a rating change to a symbol three characters wide, where a rise counts as worse. The tests
// run from high to low, so each needs only its lower bound: 7 gives " - ", -7 gives " + ", and -2
// to 2 stays blank.
std::string TeacherChangeSymbol(std::int32_t d)
{
    if (d >= 16)
        return "---";
    if (d >= 11)
        return "-- ";
    if (d >= 6)
        return " - ";
    if (d >= 3)
        return "(-)";
    if (d >= -2)
        return "   ";
    if (d >= -5)
        return "(+)";
    if (d >= -10)
        return " + ";
    if (d >= -15)
        return "++ ";
    return "+++";
}

namespace {

std::string roomShort(const tdaten2& plan, std::int32_t room)
{
    const TRaum* r = room > 0 ? plan.room(static_cast<std::size_t>(room)) : nullptr;
    return r ? std::string(r->Kuerzel) : std::string(" ? ");
}

// The room the teacher had at the from-slot, and the one (or the problem code) at the to-slot.
std::int32_t oldRoomOf(const TKettenRaumBlock& b, std::int32_t teacher)
{
    for (std::size_t i = 1; i <= b.fromCount; ++i)
        if (b.teacherFrom[i] == teacher)
            return b.oldRoom[i];
    return 0;
}

// Found or not is reported separately from the room, since 0 (no room needed) and the negative
// problem codes are valid results. `room` is left untouched when the teacher is not in the block.
bool newRoomOf(const TKettenRaumBlock& b, std::int32_t teacher, std::int32_t& room)
{
    for (std::size_t i = 1; i <= b.toCount; ++i)
        if (b.teacherTo[i] == teacher) {
            room = b.newRoom[i];
            return true;
        }
    return false;
}

// A chain link stands for a whole coupling, so a node entry for another unit of the same coupling
// matches as well. Negative numbers are raised to 0 before the cast, which would otherwise turn
// them into huge indices. The first match wins; null means no flags are known.
const TKettenEinheit* affectedUnit(const tdaten2& plan, const TKettenknoten& node, std::int32_t unit)
{
    for (std::size_t i = 1; i <= node.unitCount; ++i)
        if (node.units[i].unit == unit ||
            AreInSameCoupling(plan, static_cast<std::size_t>(std::max(node.units[i].unit, 0)),
                              static_cast<std::size_t>(std::max(unit, 0))))
            return &node.units[i];
    return nullptr;
}

} // namespace

// The lines come in table order, whichever remark was set first, and each ends with a line break.
// Without bits the text is empty.
std::string ProposalRemarkHint(std::uint32_t bits)
{
    static constexpr std::pair<std::uint32_t, const char*> kLines[] = {
        {ProposalRemark::Bedingung, "Bedingung verletzt"},
        {ProposalRemark::Doppelzahl, "Falsche Doppelstundenzahl"},
        {ProposalRemark::Sonderstunde, "Sonderstunde gel\xF6scht"},
        {ProposalRemark::NachmittagNeu, "Folgetage nach Nachmittagsunterricht"},
        {ProposalRemark::NachmittagBehoben, "Folgetage nach Nachmittagsunterricht behoben"},
        {ProposalRemark::FolgetageNeu, "Folgetage"},
        {ProposalRemark::FolgetageBehoben, "Folgetage behoben"},
        {ProposalRemark::KeinFachraum, "kein Fachraum"},
        {ProposalRemark::FixraumBelegt, "Fixraum nicht frei"},
        {ProposalRemark::LehrerraumBelegt, "Lehrerraum nicht frei"},
    };
    std::string out;
    for (const auto& [bit, text] : kLines)
        if (bits & bit)
            out += std::string(text) + "\r\n";
    return out;
}

// Makes one row per teacher of each link's coupling, so a link with three teachers gives three
// rows with the same slots. The condition remark is evaluated against the plan as it stands, so
// the chain must be in the plan for it to describe the result. Without applied rooms the room
// cells stay empty.
std::vector<ProposalRow> ProposalRows(const tdaten2& plan, const TKettenknoten& node, const TKettenRaumErgebnis* rooms)
{
    std::vector<ProposalRow> rows;
    for (std::size_t k = 1; k <= node.links; ++k) {
        const TKettenglied& l = node.link[k];
        const TKettenEinheit* affected = affectedUnit(plan, node, l.unit);
        // A link without a matching unit entry counts as having no flags before or after, and so
        // yields no grade and no flag remarks.
        const std::int16_t before = affected ? affected->flagsBefore : 0;
        const std::int16_t after = affected ? affected->flagsAfter : 0;
        const int gradeAfter = after & kChainGradeMask;
        const int gradeBefore = before & kChainGradeMask;
        bool fixed = false;
        // A link is fixed when coupling, from-slot and to-slot all agree with one of the required
        // leading links.
        for (std::size_t f = 1; f <= moveChainSearch().PflichtstufenZahl; ++f)
            fixed = fixed || (AreInSameCoupling(plan, static_cast<std::size_t>(std::max(l.unit, 0)),
                                                static_cast<std::size_t>(std::max(moveChainSearch().Pflichtstufen[f].unit, 0))) &&
                              l.from == moveChainSearch().Pflichtstufen[f].from && l.to == moveChainSearch().Pflichtstufen[f].to);
        tzerl split;
        SplitCouplingTeachers(plan, static_cast<std::size_t>(l.unit), split);
        for (std::size_t i = 1; i <= split.count; ++i) {
            ProposalRow r;
            r.unit = split.unit[i];
            r.link = k;
            r.teacher = split.teacher[i];
            r.fixed = fixed;
            const TLehrer* t = plan.teacher(static_cast<std::size_t>(split.teacher[i]));
            r.cells[0] = split.classes[i];
            r.cells[1] = fixed ? "!" : "";
            r.cells[2] = t ? t->Planname.str() : std::string();
            // The star marks a double lesson, which also has a second from-slot.
            r.cells[3] = l.from ? FormatSlotShortLabel(plan, l.from) + (l.from2 ? "*" : "") : std::string("--");
            r.cells[4] = "->";
            const bool placed = k <= node.placed && l.to;
            if (placed)
                r.cells[5] = FormatSlotShortLabel(plan, l.to) + (l.to2 ? "/" + std::to_string(plan.SlotStunde[l.to2]) : "");
            // A grade from 1 to 4 is passed on if colouring is switched on, or if it has risen
            // through the chain. Going from 2 to 3 gives 3 in either case; going from 3 to 2 gives
            // a grade only with the setting on.
            if (gradeAfter >= 1 && gradeAfter <= 4 && (programState().Settings.Qualifarbig || gradeAfter > gradeBefore))
                r.grade = gradeAfter;

            // Remarks, each with its hint bit; the colour follows the last one that decides.
            std::string remark;
            bool green = false;
            const TEinheit* e = plan.unit(static_cast<std::size_t>(std::max(r.unit, 0)));
            // Reported only if the condition held at the start of the search, so that violations
            // the plan already had are not blamed on the chain.
            if (e && e->Bedingung != 0 && ChainConditionSatisfiedAtStart(e->Bedingung) &&
                !IsConditionGroupSatisfied(plan, e->Bedingung)) {
                remark += "B ";
                r.remarks |= ProposalRemark::Bedingung;
            }
            if ((after & kChainWrongDoubles) && !(before & kChainWrongDoubles)) {
                remark += "D ";
                r.remarks |= ProposalRemark::Doppelzahl;
                green = false;
            }
            // The S remark goes only to the teacher whose own special entry stood at the target
            // slot, not to the other teachers of the coupling.
            if (placed)
                for (std::size_t sp = 1; sp <= node.specialCount; ++sp)
                    if (node.specials[sp].teacher == r.teacher && node.specials[sp].slot == l.to) {
                        remark += "S ";
                        r.remarks |= ProposalRemark::Sonderstunde;
                    }
            // Compares one flag before and after; if it is unchanged, neither text nor colour is
            // touched. Later calls override the colour: an afternoon problem solved sets green,
            // but a new neighbouring-days problem after it clears green again.
            const auto change = [&](std::int16_t flag, const char* worse, const char* better, std::uint32_t worseBit,
                                    std::uint32_t betterBit) {
                if ((after & flag) && !(before & flag)) {
                    remark += worse;
                    r.remarks |= worseBit;
                    green = false;
                } else if (!(after & flag) && (before & flag)) {
                    remark += better;
                    r.remarks |= betterBit;
                    green = true;
                }
            };
            change(kChainAfterAfternoon, "N- ", "N+ ", ProposalRemark::NachmittagNeu, ProposalRemark::NachmittagBehoben);
            change(kChainNeighbourDays, "F- ", "F+ ", ProposalRemark::FolgetageNeu, ProposalRemark::FolgetageBehoben);

            if (rooms && rooms->applied) {
                const TKettenRaumBlock& b = rooms->block[k];
                r.cells[6] = roomShort(plan, oldRoomOf(b, r.teacher));
                std::int32_t room = 0;
                if (placed && newRoomOf(b, r.teacher, room)) {
                    if (room < 0) {
                        r.roomProblem = true;
                        static constexpr const char* kCodes[] = {"", "FR", "oR", "UE-R", "LR"};
                        // The negated code is the table index, so -1 gives "FR" and -4 gives "LR";
                        // anything lower falls outside the table and shows "?".
                        r.cells[8] = room >= -4 ? kCodes[-room] : "?";
                        green = false;
                        // A missing class room (-2) gets no remark of its own; it shows only in
                        // the room cell and through roomProblem.
                        if (room == kChainNoSubjectRoom) {
                            remark += "FR";
                            r.remarks |= ProposalRemark::KeinFachraum;
                        } else if (room == kChainFixedRoomTaken) {
                            remark += "R!";
                            r.remarks |= ProposalRemark::FixraumBelegt;
                        } else if (room == kChainTeacherRoomTaken) {
                            remark += "LR";
                            r.remarks |= ProposalRemark::LehrerraumBelegt;
                        }
                    } else if (room > 0) {
                        r.cells[7] = ">";
                        r.cells[8] = roomShort(plan, room);
                    }
                }
            }
            r.cells[9] = remark;
            r.remarksGreen = green;
            rows.push_back(r);
        }
    }
    // Marks the end of the list. It replaces a "!" in that cell, but the row's `fixed` member
    // still tells that the link is fixed.
    if (!rows.empty())
        rows.back().cells[1] = "#";
    return rows;
}

// Cells 1, 4 and 7 are left out: the marks are not printed, and both arrows are written as fixed
// text, even when no new room is given.
std::string ProposalPrintLine(const ProposalRow& row)
{
    return "      " + PadToWidth(row.cells[0], -5) + PadToWidth(row.cells[2], -5) + PadToWidth(row.cells[3], 4) +
           " -> " + PadToWidth(row.cells[5], -5) + PadToWidth(row.cells[6], 5) + " -> " + PadToWidth(row.cells[8], -5) +
           PadToWidth(row.cells[9], -5);
}

std::vector<std::string> ProposalPrintLines(const std::vector<ProposalRow>& rows,
                                            const std::vector<std::array<std::string, 5>>& teachers,
                                            const std::string& date, const std::string& time)
{
    std::vector<std::string> lines{"Verschiebungsvorschlag      " + date + "   " + time, " ", " "};
    for (const ProposalRow& r : rows)
        lines.push_back(ProposalPrintLine(r));
    lines.push_back("  ");
    for (const auto& t : teachers)
        lines.push_back("        " + PadToWidth(t[0], -5) + PadToWidth(t[1], -5) + PadToWidth(t[2], -3) + " -> " +
                        PadToWidth(t[4], -3));
    return lines;
}

// The symbol comes from the rating with the chain minus the rating at the start: from 40 to 52 is
// a change of 12 and gives "-- ".
std::vector<std::array<std::string, 5>> ProposalTeacherRows(const tdaten2& plan, const TKettenknoten& node)
{
    std::vector<std::array<std::string, 5>> rows;
    for (std::size_t i = 1; i <= node.teacherCount; ++i) {
        const std::size_t teacher = static_cast<std::size_t>(node.teachers[i].teacher);
        const TLehrer* t = plan.teacher(teacher);
        const std::int32_t start = ChainStartRating(teacher);
        rows.push_back({t ? t->Planname.str() : std::string(), TeacherChangeSymbol(node.teachers[i].rating - start),
                        std::to_string(start), ">", std::to_string(node.teachers[i].rating)});
    }
    return rows;
}

// The global pointer refers to a member of this object and would dangle after its end. It is
// cleared only if it still points here, so another session's chain stays registered.
MoveProposalSession::~MoveProposalSession()
{
    if (placementServices().ShownProposalChain == &m_shown)
        placementServices().ShownProposalChain = nullptr;
}

// A time limit other than 0 selects mode 1, the search for the best proposals, for a later
// Continue. On success the chain is in the plan and registered as shown. If the room check fails,
// the result is false, m_inPlan stays false and nothing is registered.
bool MoveProposalSession::Init(tdaten2& plan, const TKettenknoten& node, std::int32_t index, std::int64_t timeLimitMs)
{
    m_mode = timeLimitMs != 0 ? 1 : 0;
    m_timeLimit = timeLimitMs;
    moveChainSearch().VorschlagAusgefuehrt = false;
    m_executed = false;
    m_index = index;
    m_searching = false;
    m_shown = node;
    m_work = node;
    m_rooms = TKettenRaumErgebnis{};
    m_inPlan = false;
    if (!CheckChainRooms(plan, m_shown, m_rooms, false))
        return false;
    m_inPlan = true;
    placementServices().ShownProposalChain = &m_shown;
    BroadcastFormMessage(MsgVerschiebesucheStop, 0, 0);
    moveChainSearch().VerglichenStufen = m_shown.links;
    if (m_shown.links > 0)
        moveChainSearch().SuchErgebnis = 2;
    // Cancel does not close before this moment. A chain shown at tick 10000 can be closed from
    // 10500 on.
    m_closeDeadline = moveChainSearch().ChainTicks() + 500;
    return true;
}

// Reverting needs exactly the chain and room record that were written. The flag makes repeated
// calls harmless.
void MoveProposalSession::takeOut(tdaten2& plan)
{
    if (m_inPlan)
        RevertChainFromPlan(plan, m_shown, m_rooms);
    m_inPlan = false;
}

// Takes the shown chain out first, so that the search works on the plan without it, then removes
// nodes that resemble it or lack the fixed links. A new find is shown at index 0. Otherwise the
// first kept proposal is shown in browse mode, and with none kept the result is false and the plan
// holds no chain.
bool MoveProposalSession::Continue(tdaten2& plan)
{
    takeOut(plan);
    DropNodesLikeProposal(plan, m_shown);
    DropNodesWithoutFixedLevels(plan);
    // While this is set, a Cancel arriving during the loop only asks the search to stop and leaves
    // the plan alone.
    m_searching = true;
    moveChainSearch().SucheAbbrechen = false;
    const bool found = RunMoveChainLoop(plan, m_work, m_mode, 20, 150, m_timeLimit);
    m_searching = false;
    if (found) {
        m_browse = false;
        const TKettenknoten node = m_work;
        // The limit of 0 also resets the mode, so only the first continuation after a timed start
        // looks for the best proposals; later ones search plainly.
        return Init(plan, node, 0, 0);
    }
    if (KeptProposalCount() == 0)
        return false;
    m_browse = true;
    const TKettenknoten node = KeptProposal(1);
    const bool browse = m_browse;
    const bool shown = Init(plan, node, 1, 0);
    m_browse = browse;
    return shown;
}

// Returns true only when the window may close, with the chain already taken out. During a search
// it merely raises the stop flag and postpones closing by another 500 ticks, which keeps a
// repeated keystroke from stopping the search and closing the window at once.
bool MoveProposalSession::Cancel(tdaten2& plan, std::int64_t now)
{
    moveChainSearch().SucheAbbrechen = true;
    if (m_searching) {
        m_closeDeadline = now + 500;
        return false;
    }
    if (now < m_closeDeadline)
        return false;
    takeOut(plan);
    return true;
}

void MoveProposalSession::Execute(tdaten2& plan)
{
    moveChainSearch().VorschlagAusgefuehrt = true;
    m_executed = true;
    moveChainSearch().SucheAbbrechen = true;
    // With no nodes left, continuing is no longer offered.
    moveChainSearch().KnotenZahl = 0;
    ApplyChainProposal(plan, m_shown, m_rooms);
    // The chain now belongs to the plan, so a later takeOut must not revert it.
    m_inPlan = false;
}

void MoveProposalSession::Save()
{
    if (m_shown.saved != 0)
        return;
    // Set before saving, so that the chain handed over already carries the mark. A second call
    // then returns at once.
    m_shown.saved = 1;
    SaveChainProposal(m_shown);
    // The shown chain is a copy. Marking the work node as well keeps the mark when Recall comes
    // back to index 0.
    if (m_work.serial == m_shown.serial)
        m_work.saved = 1;
}

void MoveProposalSession::Recall(tdaten2& plan)
{
    // Must come before m_shown and m_rooms are replaced below, because the revert needs their old
    // contents.
    takeOut(plan);
    m_index = NextKeptIndex(m_index, KeptProposalCount(), m_browse);
    m_shown = m_index == 0 ? m_work : KeptProposal(m_index);
    m_rooms = TKettenRaumErgebnis{};
    m_inPlan = CheckChainRooms(plan, m_shown, m_rooms, false);
    if (m_inPlan)
        m_closeDeadline = moveChainSearch().ChainTicks() + 500;
}

// The refresh is broadcast after the chain is out, so the plan windows redraw the plan without it,
// or with it if it was executed.
void MoveProposalSession::Close(tdaten2& plan)
{
    if (!m_executed)
        takeOut(plan);
    if (placementServices().ShownProposalChain == &m_shown)
        placementServices().ShownProposalChain = nullptr;
    BroadcastFormMessage(MsgPlaeneRefresh, 4095, 0);
    BroadcastFormMessage(MsgVerschiebesucheNeu, 1, 0);
}

bool MoveProposalSession::continueVisible() const
{
    return moveChainSearch().KnotenZahl > 0;
}

// Locked during a search because Recall writes a chain into the plan the search is working on.
bool MoveProposalSession::canRecall() const
{
    return !m_searching && KeptProposalCount() > 0;
}

// The parts can combine: with no nodes left and index 2, the text has two lines, the second naming
// the second saved proposal. With nodes left and no browsing, a saved proposal shows its number
// alone.
std::string MoveProposalSession::StatusText() const
{
    if (m_searching)
        return m_mode == 1 ? "Suche beste Vorschl\xE4ge ... " : "Suche ... ";
    std::string s;
    if (moveChainSearch().KnotenZahl <= 0)
        s = "Keine weiteren Vorschl\xE4ge\r\n";
    else if (m_browse)
        s = "Suche abgebrochen\r\n";
    else if (m_index == 0)
        s = "Aktueller Vorschlag ";
    if (m_index > 0)
        s += std::to_string(m_index) + ". gespeicherter Vorschlag";
    return s;
}

// With five kept the caption starts with "5"; while the second of them is shown, it starts with
// "2/5".
std::string MoveProposalSession::KeptCaption() const
{
    std::string s = std::to_string(KeptProposalCount()) + " gesp. Vor.";
    if (m_index > 0)
        s = std::to_string(m_index) + "/" + s;
    return s;
}

} // namespace korva
