#pragma once
// The automatic run of the pool engine as plain logic: start, run loop, one step, interrupt,
// continue and restart. The run window drives it and shows what it keeps; the headless tool
// runs it to the end. Between steps it reports to the monitor it is given at a fixed interval
// and stops when the monitor says so; a command that changes the state ends the loop at once.

#include "automatic/completion_search.h"
#include "automatic/pool_engine.h"
#include "automatic/placement_lists.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korva {

// Values of `Tpool::Automatikzustand`.
namespace automatik {
inline constexpr std::uint8_t Keine = 0;        // no automatic
inline constexpr std::uint8_t Laeuft = 1;       // search running
inline constexpr std::uint8_t Unterbrochen = 2; // interrupted by the user
inline constexpr std::uint8_t Geaendert = 3;    // search changed by the user (a ban, a replay)
inline constexpr std::uint8_t Komplett = 4;     // no open pool unit left
inline constexpr std::uint8_t Fortsetzen = 5;   // continue requested
inline constexpr std::uint8_t Leerlauf = 6;     // idle or exhausted
inline constexpr std::uint8_t NeuAbStufe = 7;   // restart from a level: the first step backtracks
} // namespace automatik

// Kinds of `TAutomatikLauf::StartRun`.
inline constexpr int kErsterStart = 0;
inline constexpr int kNeustart = 1;
inline constexpr int kFortsetzen = 2;

// One move of a swap chain: the unit goes from its old slot to a new one.
struct TKettenzug {
    std::int32_t Einheit = 0;
    std::uint8_t Alt = 0;
    std::uint8_t Neu = 0;
};

// A teacher whose plan the run touched: his rating at the start of the run and now.
struct TLehrerBewertung {
    std::size_t Lehrer = 0;
    std::int32_t Start = 0;
    std::int32_t Jetzt = 0;
};

// The protocol lines of a search that took back the start's forced placements and searched
// again, and the message of a run that left hours open (its first line is the count found).
std::string ForcedPlacementsRetriedLine(std::int32_t openHours);
std::string FewerHoursWithoutForcedLine(std::int32_t without, std::int32_t with);
// With a time limit above 0 the search ended because its time was up, and the message says so.
std::string IncompleteRunMessage(std::int32_t openHours, const std::vector<std::string>& lines, double timeLimit = 0);
// "n offene Einheiten (h Stunden)", as the caption and the status line count what is left.
std::string OpenPoolUnitsText(std::size_t units, std::int32_t hours);

// Open hours of the lead units the pool leaves out (pseudo units, classes outside pools, units
// ignored in pools); for a class pool only those of its classes.
std::int32_t OpenHoursOutsidePool(const Tpool& pool);
// What the caption of a complete run adds: everything placed, or, with hours outside the pool
// still open, that every hour of the pool is placed and how many outside it remain.
std::string CompleteRunCaption(std::int32_t openOutside);

// The teachers of every coupling the run's levels place (steps and forced placements).
TAuswahlMenge AffectedTeachers(const Tpool& pool);
// Placements of the run's levels whose unit the pool did not choose ("Externe Verplanungen").
std::vector<std::pair<std::int32_t, std::uint8_t>> ExternalPlacements(const Tpool& pool);

class TAutomatikLauf;

// What a run is given to show how far it is and to learn that it should stop. The run calls
// Report at a fixed interval between two steps of its search (the window shows the progress
// there and handles the user's clicks) and asks StopRequested right after: once it says so,
// the search stops at once and keeps what it placed.
class RunMonitor {
public:
    virtual ~RunMonitor() = default;
    virtual void Report(const TAutomatikLauf& run) = 0;
    virtual bool StopRequested() const = 0;
};

class TAutomatikLauf {
public:
    // The pool must be open. The run takes the engine's automatic state (idle) at once and
    // gives it back (0) when it goes. Without a monitor it runs to its end or time limit.
    explicit TAutomatikLauf(Tpool& pool, RunMonitor* monitor = nullptr,
                            std::chrono::milliseconds interval = std::chrono::milliseconds(50));
    ~TAutomatikLauf();
    TAutomatikLauf(const TAutomatikLauf&) = delete;
    TAutomatikLauf& operator=(const TAutomatikLauf&) = delete;

    // A first start and a restart search where every open hour of the pool goes and place the
    // result as steps; a school larger than the step stack commits the stack's oldest levels.
    // Continuing, a restart from a level and a replay run step by step.
    void StartRun(int kind);
    // The search's seed and its time limit in seconds.
    void SetSearchLimits(std::uint64_t seed, double seconds)
    {
        m_seed = seed;
        m_seconds = seconds;
    }
    // Complete early, the search goes on until its time limit for better teacher plans
    // instead of stopping at once.
    void SetImproveTeacherPlans(bool improve) { m_improve = improve; }
    bool ImprovesTeacherPlans() const { return m_improve; }
    // The search stops at once and keeps what it placed; the step loop after the step in progress.
    void Interrupt();
    // "Suche fortsetzen": looks for a further complete placement.
    void Continue();
    // "Automatik neu starten": back to the automatic start, then a new first run.
    void Restart();
    // "Neu ab markierter Stufe ": the levels above the chosen one (never below the first level
    // of this run) are taken back, then the search goes on with that level's next alternative.
    void RestartFromLevel(std::size_t level);
    // "Setzliste zurückholen": back to the automatic start, then every level of the list above
    // the run mark placed again, each as one undo group. The lines say which placements the
    // plan no longer allowed ("Setzung  7  ist nicht möglich!"); the stack takes them all.
    std::vector<std::string> RecallList(const TAblauf_Speicher& list);

    // The replay list of a complete run: every step and forced placement above the run's start
    // level, in step order (a class pool only uses it).
    void BuildReplayList();
    // "Tauschen": the two entries exchange their units, the slots stay.
    bool SwapReplayEntries(std::size_t first, std::size_t second);
    // "Liste verplanen": back to the run's start level, then a run that takes each step from
    // the replay list while one fits. The best state of a run that found no complete
    // placement comes back as it was, without a new search (the run is then interrupted).
    void RunReplayList();
    // The replay list holds the best state of a run that found no complete placement: every
    // pool placement it stood on, those made by hand before the run included.
    bool ReplayListIsBestState() const { return m_replayIsBest; }
    // A swap chain taken over from the swap search moves the replay entries it touches. False,
    // with the German reason, when a move touches no entry; the list then stays as it was.
    // `moved` gets the indices of the entries that changed.
    bool TakeOverSwapChain(const std::vector<TKettenzug>& moves, std::vector<std::size_t>& moved,
                           std::string& message);

    std::uint8_t State() const { return m_pool.Automatikzustand; }
    // Set when a first start found the pool complete: the window closes with the pool.
    bool ClosePoolRequested() const { return m_poolSchliessen; }
    // The caption of the last step, as the window shows it.
    const std::string& Caption() const { return m_caption; }
    // Status panel 2: "Suche läuft ..." while running, "Komplett" when complete, and when
    // interrupted the units and hours left open, counted as the caption counts them.
    std::string StatusText() const;
    TAblauf_Speicher& EmergencyList() { return *m_notfallliste; }
    std::int16_t TeacherStartRating(std::size_t teacher) const
    {
        return teacher < m_lehrerStart.size() ? m_lehrerStart[teacher] : 0;
    }
    std::uint16_t Klasse() const { return m_klasse; }
    // What the search has done so far, while it runs and after it.
    const CompletionProgress& Progress() const { return m_progress; }
    // The last search: hours found, and the units it left with the reason.
    const CompletionResult& LastCompletion() const { return m_completion; }
    // The teachers' ratings at the start of the run and now, the largest change (of the
    // squares) first.
    std::vector<TLehrerBewertung> TeacherRatings(const TAuswahlMenge& teachers) const;

private:
    // A message that ends a run, once the plans behind it show the run's result.
    void showEndMessage(const std::string& text);
    void RunLoop();
    void RunOneStep();
    void RunCompletion();
    void takeOutResult(tdaten2& plan);
    // Reports when the interval is over, and stops the run when the monitor asks for it.
    void report(bool always);
    void setCaption(std::int32_t unit, std::size_t slot);
    // A search that found no complete placement: its state goes into the replay list when it
    // leaves no more pool hours open than the best so far; then every pool placement is taken back.
    void keepBestState(std::int32_t openHours);
    void resetToPoolStart();

    Tpool& m_pool;
    RunMonitor* m_monitor;
    std::chrono::milliseconds m_interval;
    std::chrono::steady_clock::time_point m_lastEvents;
    std::unique_ptr<TAblauf_Speicher> m_notfallliste;
    std::array<std::int16_t, 251> m_lehrerStart{};
    std::string m_caption;
    std::uint16_t m_klasse = 0;
    bool m_zurueckZuerst = false;
    std::uint64_t m_seed = 1;
    std::uint64_t m_round = 0; // further searches of this run take further seeds
    std::vector<std::pair<std::uint16_t, std::uint8_t>> m_verboten; // of a restart from a level
    double m_seconds = 60;
    bool m_improve = false;
    CompletionProgress m_progress;
    CompletionResult m_completion;
    bool m_poolSchliessen = false;
    bool m_replayIsBest = false;
    std::int32_t m_bestOpenHours = 0;
};

} // namespace korva
