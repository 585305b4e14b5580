#pragma once
// What the windows "Verlegungsketten" and "Tauschkette" decide: their search parameters in the
// settings file, whether an entry can take a chain at all, the search with its poll (the window
// handles pending messages there and stops on "Abbrechen"), the lines of the chain and step
// lists, and carrying a chain out as one undo step. For a new lesson swap the working entry is
// appended to the day while the window is open and taken away again when nothing is recorded.
// The windows qt_relocation_chain_window and qt_stdtausch show them.

#include "plandata/entity_kinds.h"
#include "substdata/grid_columns.h"
#include "substdata/relocation_chains.h"
#include "substdata/substitute_assignment.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korva {

class SubstContext;
class tnewinifile;
struct TTagesplan;

// The search window of a chain search and the stored panel and window sizes.
struct ChainParameters {
    int daysBefore = 0;     // "Vortage"
    int daysAfter = 3;      // "Nachtage"
    int maxLength = 3;      // "Kettenlaenge"
    bool onlyEarlier = true; // "NurVorverl"
    bool withinWeek = true;  // "NurinWoche"
    int split1 = 140;
    int split2 = 280;
    int split3 = 320;
    int width = 600;
    int height = 460;
};
inline constexpr const char* kChainSection = "Kette";
inline constexpr const char* kSwapSection = "StdTausch";
// Reads section `Kette` or `StdTausch` (whose default for "Nachtage" is 0) with the clamps of
// the settings file; screen width and height bound the window size.
ChainParameters ReadChainParameters(const tnewinifile& ini, const char* section, int screenWidth = 10000,
                                    int screenHeight = 10000);
void WriteChainParameters(tnewinifile& ini, const char* section, const ChainParameters& parameters);

// An arrow of a chain plan: the lesson at week slot `from` moves to week slot `to`.
struct ChainArrow {
    std::size_t from = 0;
    std::size_t to = 0;
    bool operator==(const ChainArrow&) const = default;
};
// The class plan's arrows of a chain: each step's lesson into the gap it fills, the first
// step's into the entry's slot.
std::vector<ChainArrow> ChainClassArrows(const TKette& chain, std::size_t entrySlot);
// The teacher plan's arrow of step 1..Schritte; none ({0, 0}) for another number.
ChainArrow ChainStepArrow(const TKette& chain, std::size_t step, std::size_t entrySlot);
// The step that line `row` (0-based) of the step list shows: the lines run from the last step.
std::size_t ChainStepOfLine(const TKette& chain, int row);

inline constexpr const char* kNoChainLine = "---   Keine Kette gefunden   ---";
inline constexpr const char* kNoSwapChainLine = "---   Keine Tauschkette gefunden   ---";

// The relocation chains of one substitution entry.
class RelocationChainSearch {
public:
    RelocationChainSearch(SubstContext& ctx, TTagesplan& day, std::size_t entry);

    // Absences, whole-school entries, supervisions and entries without absent teacher or class
    // take no chain: the window is not shown.
    bool valid() const { return m_valid; }
    std::size_t entry() const { return m_entry; }
    std::string caption() const;
    // False when the poll stopped the search; the chains found so far are listed.
    bool search(const ChainParameters& parameters, const ChainSearchPoll& poll = {});
    const TKettenliste& chains() const { return m_chains; }
    std::size_t count() const { return m_chains.Zahl; }
    std::vector<std::string> chainLines() const;
    // The steps of chain 1..count, from the last to the first.
    std::vector<std::string> stepLines(std::size_t chain) const;
    // Carries chain 1..count out as one undo step; the entry index follows it.
    bool execute(std::size_t chain);
    // What the window tells after carrying a chain out: its substitutes without a lesson before
    // or away the day before, classes left a free period before the afternoon.
    const SubstitutionWarnings& warnings() const { return m_warnings; }

private:
    SubstContext& m_ctx;
    TTagesplan& m_day;
    std::size_t m_entry;
    bool m_valid = false;
    TKettenliste m_chains;
    SubstitutionWarnings m_warnings;
};

// The lesson swap of a class ("Stundentausch").
class LessonSwap {
public:
    // entry 0: a new swap, for which an empty working entry is appended (not possible on a full
    // day: valid() is false). An entry that is not a swap entry only gives the class.
    LessonSwap(SubstContext& ctx, TTagesplan& day, std::size_t entry);

    bool valid() const { return m_working != 0; }
    bool isNewSwap() const { return m_newSwap; }
    bool inputEnabled() const { return m_newSwap; }
    std::size_t workingEntry() const { return m_working; }
    std::size_t klasse() const { return m_class; }
    std::size_t slot() const { return m_slot; }
    bool permanent() const;

    // Typed short names; false (nothing kept) when no class or period has the name.
    bool setClass(const std::string& shortName);
    bool setPeriod(const std::string& name);
    // What a period is typed as: a period of the day's weekday (EntityKind::Periods) on a dated
    // day of the timetable, a week slot (EntityKind::Slots) in a permanent plan or on a weekday
    // the timetable does not hold.
    TKLRArt periodKind() const;
    // A period or week slot chosen in the selection window, of periodKind().
    bool setPeriodNumber(std::size_t number);
    // The number of the current slot as periodKind() counts it (0 = none).
    std::size_t periodNumber() const;
    void setClassIndex(std::size_t klasse) { m_class = klasse; }
    void setSlot(std::size_t slot) { m_slot = slot; }
    std::string classText() const;
    std::string periodText() const;

    // 0 valid; 1 no slot, 2 no class, 3 the class has no lesson then, 4 several teachers,
    // 5 the teacher is already substituted in that slot.
    int validate() const;
    static std::string validationText(int code);

    std::string caption() const;
    bool search(const ChainParameters& parameters, const ChainSearchPoll& poll = {});
    const TKettenliste& chains() const { return m_chains; }
    std::size_t count() const { return m_chains.Zahl; }
    std::vector<std::string> chainLines() const;
    std::vector<std::string> stepLines(std::size_t chain) const;
    // "Übernehmen": an existing swap is taken out first; one undo step.
    bool execute(std::size_t chain);
    // Its substitutes without a lesson before or away the day before.
    const SubstitutionWarnings& warnings() const { return m_warnings; }
    // "Stundentausch löschen": the swap is taken out; class and period can be typed again.
    void deleteSwap();
    // Closing without a recorded chain removes the appended working entry again.
    void close(bool recorded);

private:
    std::size_t classLesson() const;

    SubstContext& m_ctx;
    TTagesplan& m_day;
    std::size_t m_working = 0;
    std::size_t m_class = 0;
    std::size_t m_slot = 0;
    bool m_newSwap = false;
    bool m_closed = false;
    TKettenliste m_chains;
    SubstitutionWarnings m_warnings;
};

} // namespace korva
