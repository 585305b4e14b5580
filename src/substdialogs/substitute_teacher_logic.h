#pragma once
// What the substitute-teacher choice "Vertretungslehrer" decides: the ranked candidates of one
// entry (or of all marked entries of the day), the texts of their rows and statistics columns,
// the classes whose plans are shown beside the list, and the three ways out: a teacher chosen
// (also as second teacher), the lesson cancelled ("Entfällt"), nothing done. Each choice is one
// undo step. The window qt_substitute_teacher_choice shows it.

#include "substdata/day_lessons.h"
#include "substdata/grid_columns.h"
#include "substdata/substitute_assignment.h"
#include "substdata/substitute_candidates.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace korva {

class SubstContext;
class SubstitutionSettings;
struct TTagesplan;

// The teacher display forms of the name column's menu (form 1..6).
extern const std::array<const char*, 6> kTeacherDisplayForms;

struct TeacherChoiceColumns {
    std::array<int, 3> codes{24, 13, 0};
    int nameForm = 3; // "LAnzeige"
};

class SubstituteTeacherChoice {
public:
    // `several`: work on all marked entries of the day (the first of them becomes the entry).
    // `sortMode` 1 by score, 0 by the teacher order of the timetable.
    SubstituteTeacherChoice(SubstContext& ctx, TTagesplan& day, std::size_t entry, bool several, int sortMode,
                            CandidateRandom random = {});

    // No entry to work on: the dialog is not shown.
    bool valid() const { return m_entry != 0; }
    std::size_t entry() const { return m_entry; }
    bool several() const { return m_several; }
    const TTagesplan& day() const { return m_day; }
    std::size_t count() const { return m_count; }
    const TVertretungskandidat& candidate(std::size_t row) const { return m_candidates.at(row); }
    const TKettenliste& chains() const { return m_chains; }
    int sortMode() const { return m_sortMode; }
    void sort(int mode);
    bool isExamSupervision() const;
    bool isSupervision() const;
    bool isSpecialHour() const;
    // The row (1-based) selected on opening: the entry's current substitute, else row 1; 0 without candidates.
    std::size_t initialRow() const;

    // The column codes as the dialog opens with them (the exam supervision's second column is 103).
    TeacherChoiceColumns openingColumns(const TeacherChoiceColumns& stored) const;
    // Header row: name column, three statistics columns, "Kriterien".
    std::vector<std::string> headerTexts(const TeacherChoiceColumns& columns) const;
    // The texts of candidate row 1..count. In single mode the entry's own booking is left out
    // of the statistics while they are computed.
    std::vector<std::string> rowTexts(std::size_t row, const TeacherChoiceColumns& columns);
    std::vector<std::vector<std::string>> allRowTexts(const TeacherChoiceColumns& columns);

    // The window caption.
    std::string caption() const;
    // "Entfällt" may be used (the lesson may be dropped); its caption.
    bool canCancel() const { return m_canCancel; }
    std::string cancelCaption() const;
    // Why "Entfällt" is refused, for its tooltip; empty while it may be used.
    std::string cancelRefusal() const;
    // "Verlegungsketten" may be used.
    bool chainsAllowed() const;
    // "Zweitlehrkraft" is offered with the row selected.
    bool secondTeacherOffered(std::size_t row) const;
    // Classes whose plan the lower panel shows (empty: the class plan is hidden).
    const TKlassenliste& classes() const { return m_classes; }
    bool showsClassPlan() const { return m_classes.Anzahl > 0; }

    // The choice of row `row`. `askRemoval` confirms taking the teacher out of his other
    // substitution (the question text is passed). Returns false when the dialog stays open.
    bool choose(std::size_t row, bool secondTeacher, bool roomSearch,
                const std::function<bool(const std::string&)>& askRemoval, SubstitutionWarnings& warnings);
    // "Entfällt": the lesson (every marked one in marked mode) is cancelled without substitute.
    void cancelLesson();
    // The entries the choice works on, last first.
    std::vector<std::size_t> targetEntries() const;

private:
    SubstContext& m_ctx;
    TTagesplan& m_day;
    std::size_t m_entry = 0;
    bool m_several = false;
    int m_sortMode = 1;
    CandidateRandom m_random;
    CandidateList m_candidates;
    // The relocation chains of the entry's day that the candidates were rated with; a chosen
    // candidate who starts one carries it out.
    TKettenliste m_chains;
    std::size_t m_count = 0;
    TKlassenliste m_classes;
    bool m_canCancel = false;
};

// Whether the marked entries of the day can share one substitute: all in the slot of the first,
// with time grids in use also at its clock time, none an absence, supervision or special hour.
// True when nothing is marked.
bool MarkedEntriesFitTogether(const TTagesplan& day);

// Column widths of the candidate list for `available` pixels. The shares (1/20000, -1 hidden)
// give the widths; a column narrower than its texts need is widened, the room taken from the
// columns that have more than they need. When even the needs do not fit, the last visible
// column (the reasons, whose cells carry their full text as a tooltip) gives way down to
// `lastFloor`. Hidden columns get -1.
std::vector<int> FitCandidateColumnWidths(std::span<const std::int16_t> shares, std::span<const int> needs,
                                          int available, int lastFloor);

// "Soll " + the name + " aus anderer Vertretung entfernt werden?", the front cut to 45 and the
// whole to 85 characters.
std::string RemovalQuestion(const std::string& teacherName);

} // namespace korva
