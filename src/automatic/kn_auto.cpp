// The automatic run: one step per pass of the loop, backtracking when a step fails, until the
// pool is complete, the search is exhausted or the user interrupts.

#include "automatic/kn_auto.h"

#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/plain_message.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/teacher_evaluation.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"

namespace korva {

// The pool gets only a bare pointer to the emergency list; this object owns it, so the pool must
// let go of it before the object dies.
TAutomatikLauf::TAutomatikLauf(Tpool& pool, PendingEvents events, std::chrono::milliseconds interval)
    : m_pool(pool), m_events(std::move(events)), m_interval(interval),
      m_notfallliste(std::make_unique<TAblauf_Speicher>())
{
    m_notfallliste->Name = "Notfallliste";
    // Minus one marks a list that was never filled; loops that run up to `Anzahl` then make no
    // pass.
    m_notfallliste->Anzahl = -1;
    m_pool.SetEmergencyList(m_notfallliste.get());
    m_pool.CollectBans();
    m_pool.Automatikzustand = automatik::Leerlauf;
}

// The body runs before the members are destroyed, so the pool drops its pointer while the
// emergency list still exists.
TAutomatikLauf::~TAutomatikLauf()
{
    m_pool.Automatikzustand = automatik::Keine;
    m_pool.SetEmergencyList(nullptr);
    m_pool.Protokoll = false;
}

std::string TAutomatikLauf::StatusText() const
{
    switch (State()) {
    case automatik::Laeuft:
        return "Suche l\xE4uft ...";
    case automatik::Komplett:
        return "Komplett";
    default:
        return {};
    }
}

// A first start and a restart rate the teachers, set the marks and apply the forced placements
// before searching. A continued run goes straight to the loop and keeps the marks and ratings of
// the start before it.
void TAutomatikLauf::StartRun(int kind)
{
    tdaten2* plan = m_pool.Plan();
    if (!PoolAktiv || !plan)
        return;
    // The class the window shows; a class pool without one starts at its lowest chosen class.
    m_klasse = PoolShownClass ? PoolShownClass() : 0;
    // With classes 3 and 7 chosen and 5 shown, the run starts at 3. Where none is chosen the class
    // stays 0, which RunLoop refuses.
    if (m_pool.Kind() == 0 && !IsSetMember(m_klasse, m_pool.ChosenClasses())) {
        m_klasse = 0;
        for (std::size_t k = 1; k <= plan->KlassenZahl && m_klasse == 0; ++k)
            if (IsSetMember(k, m_pool.ChosenClasses()))
                m_klasse = static_cast<std::uint16_t>(k);
    }
    bool forcedAtStart = false;
    if (kind == kErsterStart || kind == kNeustart) {
        for (std::size_t t = 1; t <= plan->LehrerZahl; ++t) {
            plan->Lehrer[t]->Planbewertung = EvaluateTeacherPlan(*plan, t);
            if (t < m_lehrerStart.size())
                m_lehrerStart[t] = static_cast<std::int16_t>(plan->Lehrer[t]->Planbewertung);
        }
        // Read before the forced placements move the undo position: it tells later whether they
        // placed anything, and it is the point that Restart and an exhausted search go back to.
        const std::int32_t start = UndoPosition;
        m_pool.SetAutomaticStartMark(start);
        m_pool.SetRunMark(m_pool.StackDepth());
        m_pool.ApplyForcedPlacements();
        // The placements forced at the start are taken back as one.
        if (UndoRing && UndoPosition != start)
            MarkUndoGroupEnd(start);
        m_pool.SetStartLevel(m_pool.RunMark());
        m_poolSchliessen = false;
        m_pool.ClearSequenceProtocol();
        forcedAtStart = UndoPosition != start;
        // The forced placements share one stack entry without a unit of its own. The start level
        // rises above it so that the search never tries alternatives to it: with a run mark of 4
        // it is level 5, and the search's own steps begin at 6.
        if (forcedAtStart && m_pool.PushStep(m_klasse, 0, 0, 0, 0, 0, start)) {
            TStufe& top = m_pool.StackEntry(m_pool.StackDepth());
            const std::size_t n = std::min<std::size_t>(kMaxStufenZwang, m_pool.CurrentStepForcedCount());
            top.Zwangzahl = static_cast<std::uint8_t>(n);
            for (std::size_t i = 1; i <= n; ++i) {
                top.Zwang[i] = m_pool.CurrentStepForced(i);
                top.ZwangSumme += top.Zwang[i].Bewertung;
            }
            m_pool.SetStartLevel(static_cast<std::uint16_t>(m_pool.StartLevel() + 1));
        }
        if (m_pool.Kind() == 0) {
            bool complete = true;
            // IsPoolComplete answers for one class, so each class of the pool is asked until one
            // is still open.
            for (std::size_t k = 1; k <= plan->KlassenZahl && complete; ++k)
                if (m_pool.IsClassInPool(k, 2))
                    complete = m_pool.IsPoolComplete(static_cast<std::uint16_t>(k));
            if (complete) {
                if (forcedAtStart) {
                    ShowPlainMessage("Nach den Zwangssetzungen ist der Pool komplett verplant!");
                } else {
                    ShowPlainMessage("Der Pool ist komplett verplant");
                    // Only a first start that had nothing to force asks for the pool to be closed;
                    // it returns before the refresh at the end.
                    if (kind == kErsterStart) {
                        m_poolSchliessen = true;
                        m_pool.Automatikzustand = automatik::Komplett;
                        return;
                    }
                }
                m_pool.Automatikzustand = automatik::Komplett;
            }
        }
    }
    if (State() != automatik::Komplett)
        RunLoop();
    // Idle after the loop means that nothing was found. An interrupted or complete run has another
    // state and keeps its placements.
    if (State() == automatik::Leerlauf) {
        ShowPlainMessage("Es wurde keine komplette Verplanung gefunden.\r"
                         "Zur Analyse k\xF6nnten Sie vor dem Start des automatischen\r"
                         "Setzens das Protokoll aktivieren.");
        // Back to where this run started: what the planner placed before it stays.
        m_pool.ResetPlacements(m_pool.AutomaticStartMark(), true, PoolShownClass ? PoolShownClass() : 0);
    }
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
}

void TAutomatikLauf::RunLoop()
{
    // Has to be read before the next line overwrites the state.
    m_zurueckZuerst = State() == automatik::NeuAbStufe;
    m_pool.Automatikzustand = automatik::Laeuft;
    m_lastEvents = std::chrono::steady_clock::now();
    // A class pool needs a class to choose from; without one the run ends instead of
    // searching forever.
    if (m_pool.Kind() == 0 && m_klasse == 0) {
        m_pool.Automatikzustand = automatik::Leerlauf;
        ShowPlainMessage("Im Pool ist keine Klasse gew\xE4hlt: die Automatik kann keinen Schritt setzen.");
        return;
    }
    // Whatever changes the state, a step or a command run by the event hook, ends the loop at this
    // test.
    while (State() == automatik::Laeuft) {
        RunOneStep();
        pollEvents();
    }
    m_pool.ReplaySwitch = false;
}

void TAutomatikLauf::pollEvents()
{
    if (!m_events)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastEvents >= m_interval) {
        // Set before the hook runs, so the interval counts from the hook's start and includes the
        // time it takes.
        m_lastEvents = now;
        m_events();
    }
}

// A unit of 0 stands for a search without a placement and a slot of 0 for an unknown one; the
// number in front is the stack depth.
void TAutomatikLauf::setCaption(std::int32_t unit, std::size_t slot)
{
    const tdaten2& plan = *m_pool.Plan();
    std::string text = std::to_string(m_pool.StackDepth()) + ": ";
    if (unit > 0) {
        text += FormatUnitText(plan, unit);
    } else {
        text += "Suchen";
        if (m_pool.Kind() == 0 && plan.schoolClass(m_klasse))
            text += "   " + std::string(plan.Klassen[m_klasse]->Kuerzel);
    }
    text += "   " + (slot != 0 ? FormatSlotLabel(plan, slot) : std::string("  ??"));
    m_caption = text;
}

void TAutomatikLauf::RunOneStep()
{
    // A full stack cannot take another step: the run stops here instead of backtracking
    // through every alternative of the top level.
    if (m_pool.StackDepth() >= kMaxStufen) {
        m_pool.Automatikzustand = automatik::Unterbrochen;
        ShowPlainMessage("Es sind bereits " + std::to_string(kMaxStufen) +
                         " Stufen gesetzt.\rWeitere Schritte sind nicht m\xF6glich.");
        return;
    }
    bool ok = false;
    // A replay goes before the requested backtrack. The request stays set meanwhile and is met in
    // the first pass without the replay switch.
    if (!m_zurueckZuerst || m_pool.ReplaySwitch) {
        std::uint16_t unit = 0;
        std::uint8_t slot = 0;
        ok = m_pool.SelectNextPlacement(m_klasse, unit, 1, slot);
        if (ok) {
            const TStufe& top = m_pool.StackEntry(m_pool.StackDepth());
            // A candidate already recorded as following the current top step counts as a failure,
            // so the loop below backtracks instead of searching the same branch again.
            ok = !m_pool.IsSequenceEntryKnown(m_pool.StackDepth(), top.Slot, unit, top.Einheit, slot);
        }
        setCaption(unit, slot);
        if (ok)
            ok = m_pool.PlaceAsAutomaticStep(m_klasse, unit, slot);
    } else {
        ok = m_pool.Backtrack(0);
        m_zurueckZuerst = false;
    }
    if (ok && m_pool.IsPoolComplete(m_klasse))
        m_pool.Automatikzustand = automatik::Komplett;
    // One failed step may need several backtracks: each pass takes one until an alternative holds
    // or the state changes.
    while (!ok && State() == automatik::Laeuft) {
        m_pool.AddProtocolLine(std::to_string(m_pool.StackDepth()) + " Next Step  (0)");
        ok = m_pool.Backtrack(0);
        // At the start level no step of the search is left, so it is exhausted. Completeness is
        // tested afterwards and therefore wins over idle.
        if (m_pool.StackDepth() <= m_pool.StartLevel())
            m_pool.Automatikzustand = automatik::Leerlauf;
        if (m_pool.IsPoolComplete(m_klasse))
            m_pool.Automatikzustand = automatik::Komplett;
        const TStufe& top = m_pool.StackEntry(m_pool.StackDepth());
        setCaption(ok ? top.Einheit : 0, top.Slot);
        // RunLoop polls after a step that succeeds; polling here keeps a long chain of failed
        // backtracks open to an interrupt.
        if (!ok)
            pollEvents();
    }
}

void TAutomatikLauf::Interrupt() { m_pool.Automatikzustand = automatik::Unterbrochen; }

void TAutomatikLauf::Continue()
{
    // The state must leave "complete" first, or StartRun would skip the loop.
    m_pool.Automatikzustand = automatik::Fortsetzen;
    StartRun(kFortsetzen);
}

void TAutomatikLauf::Restart()
{
    // Uses the mark of the previous start, so it has to come before StartRun sets a new one and
    // forces the placements again.
    m_pool.ResetPlacements(m_pool.AutomaticStartMark(), true, m_klasse);
    m_pool.Automatikzustand = automatik::Leerlauf;
    StartRun(kNeustart);
}

} // namespace korva
