#pragma once
// What the proposal window of the move-chain search decides: the search runs inside it, the
// shown proposal stands in the plan with its rooms so that every plan view shows the plan as it
// would be, and on closing it is taken out again unless it was carried out.

#include "placement/move_chain_types.h"
#include "placement/placement_services.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

// Index of the kept proposal that "Zurückholen" shows next: 0 the current proposal, k kept
// proposal k. After a best-proposal search (browse) the current one is never shown again.
std::int32_t NextKeptIndex(std::int32_t index, std::int32_t kept, bool browse);
// The change symbol of a teacher's rating, d = rating with the chain - rating at start.
std::string TeacherChangeSymbol(std::int32_t d);

// Remark bits of a chain-grid row (column 9), each with its hint line.
namespace ProposalRemark {
inline constexpr std::uint32_t Bedingung = 0x1;
inline constexpr std::uint32_t Doppelzahl = 0x2;
inline constexpr std::uint32_t Sonderstunde = 0x4;
inline constexpr std::uint32_t NachmittagNeu = 0x8;
inline constexpr std::uint32_t NachmittagBehoben = 0x10;
inline constexpr std::uint32_t FolgetageNeu = 0x20;
inline constexpr std::uint32_t FolgetageBehoben = 0x40;
inline constexpr std::uint32_t KeinFachraum = 0x80;
inline constexpr std::uint32_t FixraumBelegt = 0x100;
inline constexpr std::uint32_t LehrerraumBelegt = 0x200;
} // namespace ProposalRemark
// The hint over the remark column: one line per bit, each ending "\r\n".
std::string ProposalRemarkHint(std::uint32_t bits);

// One row of the chain grid per teacher of each link's coupling: class, marker ("#" current
// level, "!" fixed link), teacher, from, "->", to, old room, ">", new room or room problem code,
// remarks.
struct ProposalRow {
    std::array<std::string, 10> cells;
    std::int32_t unit = 0;
    std::size_t link = 0;
    std::int32_t teacher = 0;
    // The unit's distribution grade after the chain when the row is to be coloured by it (1..4),
    // else 0.
    int grade = 0;
    bool fixed = false;       // the link is one of the fixed leading links
    bool roomProblem = false; // column 8 holds a code instead of a room
    std::uint32_t remarks = 0;
    bool remarksGreen = false; // the last deciding remark says that something got better
};
// With the room results of the chain written into the plan, the room columns are filled.
std::vector<ProposalRow> ProposalRows(const tdaten2& plan, const TKettenknoten& node,
                                      const TKettenRaumErgebnis* rooms = nullptr);
// The print line of a row.
std::string ProposalPrintLine(const ProposalRow& row);
// The whole printout of a proposal: heading with date and time, the rows, the teachers.
std::vector<std::string> ProposalPrintLines(const std::vector<ProposalRow>& rows,
                                            const std::vector<std::array<std::string, 5>>& teachers,
                                            const std::string& date, const std::string& time);
// One row per affected teacher: short name, change symbol, rating at start, ">", rating with
// the chain.
std::vector<std::array<std::string, 5>> ProposalTeacherRows(const tdaten2& plan, const TKettenknoten& node);

class MoveProposalSession {
public:
    MoveProposalSession() = default;
    MoveProposalSession(const MoveProposalSession&) = delete;
    MoveProposalSession& operator=(const MoveProposalSession&) = delete;
    ~MoveProposalSession();

    // Shows `node` as kept proposal `index` (0: the current one); a time limit above 0 makes
    // the next search a best-proposal search. False when the chain does not fit into the plan
    // with its rooms; nothing is shown then.
    bool Init(tdaten2& plan, const TKettenknoten& node, std::int32_t index, std::int64_t timeLimitMs);
    // "Fortsetzen": looks for the next proposal. False when the window is to close because
    // nothing was found and nothing was kept.
    bool Continue(tdaten2& plan);
    // "Abbrechen" at time `now`: true when the window is to close. Within half a second of a
    // new proposal a click only stops, so that a late double click does not close the window.
    bool Cancel(tdaten2& plan, std::int64_t now);
    // "Ausführen": the shown chain stays in the plan as one undo action; the window closes.
    void Execute(tdaten2& plan);
    // "Speichern" and "Zurückholen".
    void Save();
    void Recall(tdaten2& plan);
    // Fixing links and prescribing a target act on the shown proposal.
    TKettenknoten& shownForEditing() { return m_shown; }
    // The window closes: everything but a carried-out chain leaves the plan.
    void Close(tdaten2& plan);

    const TKettenknoten& shown() const { return m_shown; }
    std::int32_t shownIndex() const { return m_index; }
    std::int64_t timeLimit() const { return m_timeLimit; }
    bool searching() const { return m_searching; }
    bool browsing() const { return m_browse; }
    bool hasLinks() const { return m_shown.links > 0; }
    const TKettenRaumErgebnis& shownRooms() const { return m_rooms; }
    bool executed() const { return m_executed; }
    // Buttons: "Fortsetzen" enabled (and shown while the queue is not empty), "Ausführen",
    // "Speichern", "Zurückholen".
    bool canContinue() const { return !m_searching; }
    bool continueVisible() const;
    bool canExecute() const { return !m_searching && hasLinks(); }
    bool canSave() const { return canExecute() && m_shown.saved == 0; }
    bool canRecall() const;
    std::string StatusText() const;
    // Caption of the group of kept proposals.
    std::string KeptCaption() const;

private:
    TKettenknoten m_shown{};
    TKettenknoten m_work{};
    TKettenRaumErgebnis m_rooms{};
    bool m_inPlan = false;
    std::int32_t m_index = 0;
    int m_mode = 0;
    std::int64_t m_timeLimit = 0;
    std::int64_t m_closeDeadline = 0;
    bool m_browse = false;
    bool m_searching = false;
    bool m_executed = false;

    void takeOut(tdaten2& plan);
};

} // namespace korva
