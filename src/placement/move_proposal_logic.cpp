#include "placement/move_proposal_logic.h"

#include "placement/move_chain_search.h"

#include "plandata/form_messages.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

namespace korva {

std::int32_t NextKeptIndex(std::int32_t index, std::int32_t kept, bool browse)
{
    std::int32_t next = (index + 1) % (kept + 1);
    if (next == 0 && browse)
        next = 1;
    return next;
}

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

std::vector<ProposalRow> ProposalRows(const tdaten2& plan, const TKettenknoten& node)
{
    std::vector<ProposalRow> rows;
    for (std::size_t k = 1; k <= node.links; ++k) {
        const TKettenglied& l = node.link[k];
        tzerl split;
        SplitCouplingTeachers(plan, static_cast<std::size_t>(l.unit), split);
        for (std::size_t i = 1; i <= split.count; ++i) {
            ProposalRow r;
            r.unit = split.unit[i];
            r.link = k;
            const TLehrer* t = plan.teacher(static_cast<std::size_t>(split.teacher[i]));
            r.cells[0] = split.classes[i];
            r.cells[2] = t ? t->Planname.str() : std::string();
            r.cells[3] = l.from ? FormatSlotShortLabel(plan, l.from) + (l.from2 ? "*" : "") : std::string("--");
            r.cells[4] = "->";
            if (k <= node.placed && l.to)
                r.cells[5] = FormatSlotShortLabel(plan, l.to) + (l.to2 ? "/" + std::to_string(plan.SlotStunde[l.to2]) : "");
            rows.push_back(r);
        }
    }
    if (!rows.empty())
        rows.back().cells[1] = "#";
    return rows;
}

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

bool MoveProposalSession::Init(tdaten2& plan, const TKettenknoten& node, std::int32_t index, std::int64_t timeLimitMs)
{
    m_mode = timeLimitMs != 0 ? 1 : 0;
    m_timeLimit = timeLimitMs;
    VorschlagAusgefuehrt = false;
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
    BroadcastFormMessage(MsgVerschiebesucheStop, 0, 0);
    VerglichenStufen = m_shown.links;
    if (m_shown.links > 0)
        SuchErgebnis = 2;
    m_closeDeadline = ChainTicks() + 500;
    return true;
}

void MoveProposalSession::takeOut(tdaten2& plan)
{
    if (m_inPlan)
        RevertChainFromPlan(plan, m_shown, m_rooms);
    m_inPlan = false;
}

bool MoveProposalSession::Continue(tdaten2& plan)
{
    takeOut(plan);
    DropNodesLikeProposal(plan, m_shown);
    DropNodesWithoutFixedLevels(plan);
    m_searching = true;
    SucheAbbrechen = false;
    const bool found = RunMoveChainLoop(plan, m_work, m_mode, 20, 150, m_timeLimit);
    m_searching = false;
    if (found) {
        m_browse = false;
        const TKettenknoten node = m_work;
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

bool MoveProposalSession::Cancel(tdaten2& plan, std::int64_t now)
{
    SucheAbbrechen = true;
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
    VorschlagAusgefuehrt = true;
    m_executed = true;
    SucheAbbrechen = true;
    KnotenZahl = 0;
    ApplyChainProposal(plan, m_shown, m_rooms);
    m_inPlan = false;
}

void MoveProposalSession::Save()
{
    if (m_shown.saved != 0)
        return;
    m_shown.saved = 1;
    SaveChainProposal(m_shown);
    if (m_work.serial == m_shown.serial)
        m_work.saved = 1;
}

void MoveProposalSession::Recall(tdaten2& plan)
{
    takeOut(plan);
    m_index = NextKeptIndex(m_index, KeptProposalCount(), m_browse);
    m_shown = m_index == 0 ? m_work : KeptProposal(m_index);
    m_rooms = TKettenRaumErgebnis{};
    m_inPlan = CheckChainRooms(plan, m_shown, m_rooms, false);
    if (m_inPlan)
        m_closeDeadline = ChainTicks() + 500;
}

void MoveProposalSession::Close(tdaten2& plan)
{
    if (!m_executed)
        takeOut(plan);
    BroadcastFormMessage(MsgPlaeneRefresh, 4095, 0);
    BroadcastFormMessage(MsgVerschiebesucheNeu, 1, 0);
}

bool MoveProposalSession::continueVisible() const
{
    return KnotenZahl > 0;
}

bool MoveProposalSession::canRecall() const
{
    return !m_searching && KeptProposalCount() > 0;
}

std::string MoveProposalSession::StatusText() const
{
    if (m_searching)
        return m_mode == 1 ? "Suche beste Vorschl\xE4ge ... " : "Suche ... ";
    std::string s;
    if (KnotenZahl <= 0)
        s = "Keine weiteren Vorschl\xE4ge\r\n";
    else if (m_browse)
        s = "Suche abgebrochen\r\n";
    else if (m_index == 0)
        s = "Aktueller Vorschlag ";
    if (m_index > 0)
        s += std::to_string(m_index) + ". gespeicherter Vorschlag";
    return s;
}

std::string MoveProposalSession::KeptCaption() const
{
    std::string s = std::to_string(KeptProposalCount()) + " gesp. Vor.";
    if (m_index > 0)
        s = std::to_string(m_index) + "/" + s;
    return s;
}

} // namespace korva
