#pragma once
// The automatic run of the pool engine as plain logic: start, run loop, one step, interrupt,
// continue and restart. The run window drives it and shows what it keeps; the headless tool
// runs it to the end. Between steps it hands control to a hook that processes pending window
// events at a fixed interval; a command that changes the state ends the loop at once.

#include "automatic/kn_aut1.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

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

class TAutomatikLauf {
public:
    using PendingEvents = std::function<void()>;

    // The pool must be open. The run takes the engine's automatic state (idle) at once and
    // gives it back (0) when it goes.
    explicit TAutomatikLauf(Tpool& pool, PendingEvents events = {},
                            std::chrono::milliseconds interval = std::chrono::milliseconds(50));
    ~TAutomatikLauf();
    TAutomatikLauf(const TAutomatikLauf&) = delete;
    TAutomatikLauf& operator=(const TAutomatikLauf&) = delete;

    void StartRun(int kind);
    // The loop stops after the step in progress.
    void Interrupt();
    // "Suche fortsetzen": looks for a further complete placement.
    void Continue();
    // "Automatik neu starten": back to the automatic start, then a new first run.
    void Restart();

    std::uint8_t State() const { return m_pool.Automatikzustand; }
    // Set when a first start found the pool complete: the window closes with the pool.
    bool ClosePoolRequested() const { return m_poolSchliessen; }
    // The caption of the last step, as the window shows it.
    const std::string& Caption() const { return m_caption; }
    // Status panel 2: "Suche läuft ..." while running, "Komplett" when complete.
    std::string StatusText() const;
    TAblauf_Speicher& EmergencyList() { return *m_notfallliste; }
    std::int16_t TeacherStartRating(std::size_t teacher) const
    {
        return teacher < m_lehrerStart.size() ? m_lehrerStart[teacher] : 0;
    }
    std::uint16_t Klasse() const { return m_klasse; }

private:
    void RunLoop();
    void RunOneStep();
    void pollEvents();
    void setCaption(std::int32_t unit, std::size_t slot);

    Tpool& m_pool;
    PendingEvents m_events;
    std::chrono::milliseconds m_interval;
    std::chrono::steady_clock::time_point m_lastEvents;
    std::unique_ptr<TAblauf_Speicher> m_notfallliste;
    std::array<std::int16_t, 251> m_lehrerStart{};
    std::string m_caption;
    std::uint16_t m_klasse = 0;
    bool m_zurueckZuerst = false;
    bool m_poolSchliessen = false;
};

} // namespace korva
