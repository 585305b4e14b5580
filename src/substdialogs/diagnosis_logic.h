#pragma once
// The diagnosis of a day ("Diagnose"): every entry with a defect (no substitute, no substitute
// room, a lesson that may not be cancelled, a wrong comment, a room too small, inconsistencies),
// with a remedy proposed for each such that entries at the same time never get the same teacher
// or room, the rows sorted by urgency or by period, class or teacher, and the proposals of the
// selected rows carried out, each row one undo step. The window qt_diagnosis_window shows it.

#include "substdata/slot_status.h"
#include "substdata/substitute_assignment.h"
#include "substdata/substitute_candidates.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <random>
#include <vector>

namespace korva {

class SubstContext;
struct TTagesplan;

inline constexpr std::size_t kMaxDiagnosisRows = 2400;
inline constexpr std::size_t kMaxHeldCandidates = 250;
// Candidate flags of all ones: the proposal is to cancel the lesson.
inline constexpr std::uint32_t kProposalCancel = 0xFFFFFFFFu;
// Annotation of a candidate that another row without substitute at the same time wants first.
inline constexpr std::uint32_t kCompetedFor = 0x10000000u;

namespace DiagnosisOrder {
inline constexpr std::uint16_t Cancel = 0x4000;
inline constexpr std::uint16_t NoSubstitute = 0x1000;
} // namespace DiagnosisOrder

struct TDiagnosezeile {
    std::uint16_t Eintrag = 0;
    std::uint16_t Mangel = 0; // EntryProblem bits
    std::uint16_t Gefunden = 0; // candidate teachers found
    std::uint16_t Ordnung = 0; // DiagnosisOrder bits, urgency in the low byte
    std::uint16_t Konkurrenten = 0;
    std::uint16_t FreieRaeume = 0;
    // Free rooms left out because the group would not fit in them.
    std::uint16_t ZuKleineRaeume = 0;
    bool Markiert = false;
    std::vector<RoomCandidate> Raeume; // the first is the proposed room
    std::vector<TVertretungskandidat> Kandidaten; // the first is the proposed teacher
    bool cancels() const { return !Kandidaten.empty() && Kandidaten.front().Merkmale == kProposalCancel; }
    bool lacksSubstitute() const;
};

class DayDiagnosis {
public:
    DayDiagnosis(SubstContext& ctx, TTagesplan& day, CandidateRandom random = {});
    // The default tie-break draws from the object's own generator.
    DayDiagnosis(const DayDiagnosis&) = delete;
    DayDiagnosis& operator=(const DayDiagnosis&) = delete;

    // Analyses the day again; the sort mode stays.
    void analyze();
    std::size_t count() const { return m_rows.size(); }
    const TDiagnosezeile& row(std::size_t r) const { return m_rows.at(r - 1); }
    // 0 by urgency, 1 "Sortieren nach Stunden", 2 "... nach Klassen", 3 "... nach Lehrkräften".
    void sort(int mode);
    int sortMode() const { return m_mode; }

    static std::vector<std::string> headerTexts();
    // "Std.", "Klasse", "Lehrkr.", "Raum", "Mangel", "Vorschlag" of row 1..count.
    std::vector<std::string> rowTexts(std::size_t r) const;
    static std::string problemText(std::uint32_t problems, bool examSupervision);

    // Selection of rows 1..count.
    void select(std::size_t r, bool on);
    void selectOnly(std::size_t r);
    void selectRange(std::size_t from, std::size_t to);
    void selectAll();
    bool selected(std::size_t r) const { return row(r).Markiert; }

    // "Übernehmen": the proposals of the selected rows in list order, each one undo step; then
    // the day is analysed again. The collected warnings are returned.
    SubstitutionWarnings applySelected();
    // The proposal of one row; false when the row has none.
    bool applyProposal(std::size_t r, SubstitutionWarnings& warnings);

private:
    void proposeRoom(TDiagnosezeile& row);
    // Whether the diagnosis would call the room too small for the entry's group.
    bool tooSmallFor(std::size_t entry, std::uint16_t room);
    void resolveProposals();
    void computeUrgency();
    bool less(const TDiagnosezeile& a, const TDiagnosezeile& b) const;

    SubstContext& m_ctx;
    TTagesplan& m_day;
    CandidateRandom m_random;
    std::minstd_rand m_draws;
    std::vector<TDiagnosezeile> m_rows;
    int m_mode = 0;
};

} // namespace korva
