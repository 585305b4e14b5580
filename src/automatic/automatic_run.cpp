// The automatic run: one step per pass of the loop, backtracking when a step fails, until the
// pool is complete, the search is exhausted or the user interrupts.

#include "automatic/automatic_run.h"

#include "placement/placement_services.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/plain_message.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/teacher_evaluation.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"

#include <algorithm>
#include <cstdio>

namespace korva {

namespace {

// While the automatic places, the placing layer asks no questions about teachers' free days.
class AutomaticPlacing {
public:
    AutomaticPlacing() : m_was(placementServices().PoolAutomatikAktiv) { placementServices().PoolAutomatikAktiv = true; }
    ~AutomaticPlacing() { placementServices().PoolAutomatikAktiv = m_was; }
    AutomaticPlacing(const AutomaticPlacing&) = delete;
    AutomaticPlacing& operator=(const AutomaticPlacing&) = delete;

private:
    bool m_was;
};

} // namespace

TAutomatikLauf::TAutomatikLauf(Tpool& pool, RunMonitor* monitor, std::chrono::milliseconds interval)
    : m_pool(pool), m_monitor(monitor), m_interval(interval),
      m_notfallliste(std::make_unique<TAblauf_Speicher>())
{
    m_notfallliste->Name = "Notfallliste";
    m_notfallliste->Anzahl = -1;
    m_pool.SetEmergencyList(m_notfallliste.get());
    m_pool.CollectBans();
    m_pool.Automatikzustand = automatik::Leerlauf;
}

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
    case automatik::Unterbrochen: {
        std::int32_t openHours = 0;
        const std::size_t units = m_pool.CountOpenPoolUnits(openHours);
        return OpenPoolUnitsText(units, openHours);
    }
    default:
        return {};
    }
}

namespace {
std::string hoursOf(std::int32_t n) { return std::to_string(n) + (n == 1 ? " Stunde" : " Stunden"); }
} // namespace

std::string OpenPoolUnitsText(std::size_t units, std::int32_t hours)
{
    return std::to_string(units) + " offene Einheiten (" + hoursOf(hours) + ")";
}

std::string ForcedPlacementsRetriedLine(std::int32_t openHours)
{
    return "Mit den Zwangssetzungen des Starts blieben " + hoursOf(openHours) + " offen; sie wurden zur\xFC" "ckgenommen, "
           "und die Suche lief ohne sie noch einmal.";
}

std::string FewerHoursWithoutForcedLine(std::int32_t without, std::int32_t with)
{
    return "Ohne die Zwangssetzungen wurden nur " + std::to_string(without) + " statt " + hoursOf(with) +
           " gesetzt; dieses Ergebnis bleibt stehen. Mit \"Suche fortsetzen\" weitersuchen oder die Sperrzeiten der "
           "Einheiten mit Zwangssetzungen lockern.";
}

std::string IncompleteRunMessage(std::int32_t openHours, const std::vector<std::string>& lines, double timeLimit)
{
    std::string text = "Es wurde keine komplette Verplanung gefunden.\r"
                       "Zur Analyse k\xF6nnten Sie vor dem Start des automatischen\r"
                       "Setzens das Protokoll aktivieren.\r";
    if (timeLimit > 0) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f", timeLimit);
        std::string shown = seconds;
        if (shown.ends_with(".0"))
            shown.resize(shown.size() - 2);
        std::replace(shown.begin(), shown.end(), '.', ',');
        text += "\rDie Suche endete nach ihrer Laufzeit von " + shown + " s.";
    }
    text += "\rOffen blieben " + hoursOf(openHours) + ":";
    const std::size_t shown = std::min<std::size_t>(lines.size(), 16);
    for (std::size_t i = 1; i < shown; ++i)
        text += "\r" + lines[i];
    // Every unit left is named: beyond the first lines without its reason, which the protocol
    // of the run holds.
    if (lines.size() > shown) {
        text += "\rAu\xDF" "erdem nicht gesetzt (die Gr\xFC" "nde stehen im Protokoll): ";
        const std::string lead = "Nicht gesetzt: ";
        for (std::size_t i = shown; i < lines.size(); ++i) {
            std::string name = lines[i].rfind(lead, 0) == 0 ? lines[i].substr(lead.size()) : lines[i];
            if (const std::size_t end = name.find("): "); end != std::string::npos)
                name.resize(end + 1);
            text += (i > shown ? ", " : "") + name;
        }
    }
    return text + "\rDie Poolverplanungen sind zur\xFC" "ckgesetzt; \"Liste verplanen\" setzt die beste gefundene "
                  "Verplanung wieder, \"Suche fortsetzen\" sucht weiter.";
}

void TAutomatikLauf::StartRun(int kind)
{
    tdaten2* plan = m_pool.Plan();
    if (!m_pool.IsOpen() || !plan)
        return;
    // The class the window shows; a class pool without one starts at its lowest chosen class.
    m_klasse = automaticServices().PoolShownClass ? automaticServices().PoolShownClass() : 0;
    if (m_pool.Kind() == 0 && !IsSetMember(m_klasse, m_pool.ChosenClasses())) {
        m_klasse = 0;
        for (std::size_t k = 1; k <= plan->KlassenZahl && m_klasse == 0; ++k)
            if (IsSetMember(k, m_pool.ChosenClasses()))
                m_klasse = static_cast<std::uint16_t>(k);
    }
    bool forcedAtStart = false;
    if (kind == kErsterStart || kind == kNeustart) {
        for (std::size_t t = 1; t <= plan->LehrerZahl; ++t) {
            plan->Lehrer[t]->Planbewertung = EvaluateTeacherPlan(*plan, t, m_pool.Rules());
            if (t < m_lehrerStart.size())
                m_lehrerStart[t] = static_cast<std::int16_t>(plan->Lehrer[t]->Planbewertung);
        }
        const UndoAction forcing;
        const std::int32_t start = forcing.start();
        m_pool.SetAutomaticStartMark(start);
        m_pool.SetRunMark(m_pool.StackDepth());
        {
            // The problems these placements meet were shown when the pool was built: the run
            // logs them, as it logs those of its steps, instead of showing them a second time.
            const std::uint8_t was = m_pool.Automatikzustand;
            m_pool.Automatikzustand = automatik::Laeuft;
            m_pool.ApplyForcedPlacements();
            m_pool.Automatikzustand = was;
        }
        // The placements forced at the start are taken back as one.
        forcing.commit();
        m_pool.SetStartLevel(m_pool.RunMark());
        m_poolSchliessen = false;
        m_pool.ClearSequenceProtocol();
        forcedAtStart = forcing.wroteRecords();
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
            for (std::size_t k = 1; k <= plan->KlassenZahl && complete; ++k)
                if (m_pool.IsClassInPool(k, 2))
                    complete = m_pool.IsPoolComplete(static_cast<std::uint16_t>(k));
            if (complete) {
                if (forcedAtStart) {
                    showEndMessage("Nach den Zwangssetzungen ist der Pool komplett verplant!");
                } else {
                    showEndMessage("Der Pool ist komplett verplant");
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
    // Every run but the replay of a list searches the whole pool at once.
    const bool search = kind == kErsterStart || kind == kNeustart || State() == automatik::Fortsetzen ||
                        State() == automatik::NeuAbStufe;
    if (State() != automatik::Komplett) {
        if (search)
            RunCompletion();
        else
            RunLoop();
    }
    if (!search && State() == automatik::Leerlauf) {
        std::int32_t openHours = 0;
        m_pool.CountOpenPoolUnits(openHours);
        keepBestState(openHours);
        showEndMessage("Es wurde keine komplette Verplanung gefunden.\r"
                       "Zur Analyse k\xF6nnten Sie vor dem Start des automatischen\r"
                       "Setzens das Protokoll aktivieren.");
        resetToPoolStart();
    }
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
}

void TAutomatikLauf::RunLoop()
{
    const AutomaticPlacing placing;
    m_zurueckZuerst = State() == automatik::NeuAbStufe;
    m_pool.Automatikzustand = automatik::Laeuft;
    m_lastEvents = std::chrono::steady_clock::now();
    // A class pool needs a class to choose from; without one the run ends instead of
    // searching forever.
    if (m_pool.Kind() == 0 && m_klasse == 0) {
        m_pool.Automatikzustand = automatik::Leerlauf;
        ShowPlainMessage("Im Pool ist keine Klasse gew\xE4hlt: die Automatik kann keinen Schritt setzen.\r"
                         "Den Klassenpool neu anlegen und dabei mindestens eine Klasse w\xE4hlen.");
        return;
    }
    while (State() == automatik::Laeuft) {
        RunOneStep();
        report(false);
    }
    m_pool.ReplaySwitch = false;
}

void TAutomatikLauf::report(bool always)
{
    if (!m_monitor)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (!always && now - m_lastEvents < m_interval)
        return;
    m_lastEvents = now;
    m_monitor->Report(*this);
    if (m_monitor->StopRequested())
        Interrupt();
}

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

void TAutomatikLauf::showEndMessage(const std::string& text)
{
    // Drawn first: behind a message about the result, plans still showing the state before the
    // run look as if everything had been lost.
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    ShowPlainMessage(text);
}

void TAutomatikLauf::RunOneStep()
{
    // A full stack cannot take another step: the run stops here instead of backtracking
    // through every alternative of the top level.
    if (m_pool.StackDepth() >= kMaxStufen) {
        m_pool.Automatikzustand = automatik::Unterbrochen;
        showEndMessage(FullStackText());
        return;
    }
    bool ok = false;
    if (!m_zurueckZuerst || m_pool.ReplaySwitch) {
        std::uint16_t unit = 0;
        std::uint8_t slot = 0;
        ok = m_pool.SelectNextPlacement(m_klasse, unit, 1, slot);
        if (ok) {
            const TStufe& top = m_pool.StackEntry(m_pool.StackDepth());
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
    while (!ok && State() == automatik::Laeuft) {
        m_pool.AddProtocolLine(std::to_string(m_pool.StackDepth()) + " Next Step  (0)");
        ok = m_pool.Backtrack(0);
        if (m_pool.StackDepth() <= m_pool.StartLevel())
            m_pool.Automatikzustand = automatik::Leerlauf;
        if (m_pool.IsPoolComplete(m_klasse))
            m_pool.Automatikzustand = automatik::Komplett;
        const TStufe& top = m_pool.StackEntry(m_pool.StackDepth());
        setCaption(ok ? top.Einheit : 0, top.Slot);
        if (!ok)
            report(false);
    }
}

void TAutomatikLauf::takeOutResult(tdaten2& plan)
{
    for (auto it = m_completion.placements.rbegin(); it != m_completion.placements.rend(); ++it)
        TakeOutCompletionPlacement(plan, *it);
}

void TAutomatikLauf::RunCompletion()
{
    const AutomaticPlacing placing;
    tdaten2& plan = *m_pool.Plan();
    m_pool.Automatikzustand = automatik::Laeuft;
    m_lastEvents = std::chrono::steady_clock::now();
    m_progress = CompletionProgress{};
    CompletionSettings settings;
    settings.seed = m_seed + m_round;
    settings.keepInPlan = true;
    // The pool's bans hold for the search too.
    for (std::size_t u = 1; u <= plan.LeiteinheitenZahl; ++u)
        if (const TUeRec* r = m_pool.UnitRecord(u))
            for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
                if (IsSetMember(s, r->Verboten))
                    settings.forbidden.emplace_back(static_cast<std::uint16_t>(u), static_cast<std::uint8_t>(s));
    settings.forbidden.insert(settings.forbidden.end(), m_verboten.begin(), m_verboten.end());
    settings.seconds = m_seconds;
    settings.improveTeacherPlans = m_improve;
    settings.tests = CompletionTests(m_pool.Rules());
    settings.rules = m_pool.Rules();
    settings.progressInterval = m_interval;
    settings.progress = [this](const CompletionProgress& p) {
        m_progress = p;
        m_caption = "Suche: " + std::to_string(p.placedHours) + " von " + std::to_string(p.openHours) +
                    " Stunden, bisher am meisten " + std::to_string(p.bestPlacedHours);
        report(true);
        return State() == automatik::Laeuft;
    };
    m_completion = SearchCompletion(plan, m_pool.ChosenUnits(), settings);
    // What the records of one unit forced at the start may hold the place another unit needs:
    // when the search left hours open, the start's placements go and it searches once more.
    if (State() == automatik::Laeuft && m_completion.placedHours < m_completion.openHours &&
        m_pool.StartLevel() > m_pool.RunMark() && m_pool.StackDepth() == m_pool.StartLevel()) {
        takeOutResult(plan);
        m_pool.TakeBackToLevel(m_pool.RunMark());
        m_pool.SetStartLevel(m_pool.RunMark());
        m_pool.RecalculatePossibilities();
        const CompletionResult withForced = m_completion;
        m_completion = SearchCompletion(plan, m_pool.ChosenUnits(), settings);
        m_pool.AppendProblemProtocol({ForcedPlacementsRetriedLine(withForced.openHours - withForced.placedHours)});
        if (State() == automatik::Laeuft && m_completion.placedHours < withForced.placedHours)
            m_pool.AppendProblemProtocol({FewerHoursWithoutForcedLine(m_completion.placedHours, withForced.placedHours)});
    }
    const bool interrupted = State() != automatik::Laeuft;
    // The result becomes the run's steps, each one undo group of its own: one lesson after the
    // other is taken out and placed again as a step, while every other lesson of the result
    // keeps its place and its rooms. A lesson placed by hand while the search ran may have taken
    // a slot the result wanted: that lesson is named.
    for (const CompletionPlacement& p : m_completion.placements) {
        TakeOutCompletionPlacement(plan, p);
        const TEinheit* e = plan.unit(p.unit);
        const std::uint16_t klasse = m_pool.Kind() == 0 && e && IsSetMember(e->Klasse, m_pool.ChosenClasses())
                                         ? e->Klasse
                                         : m_klasse;
        if (!m_pool.PlaceCompletionStep(klasse, p.unit, p.slot)) {
            m_completion.placedHours -= p.length;
            m_completion.leftovers.push_back(
                {p.unit, p.length, "der Termin " + FormatSlotLabel(plan, p.slot) + " wurde w\xE4hrend der Suche von Hand "
                                   "belegt (die Einheit von Hand setzen oder die Suche fortsetzen)"});
        }
    }
    m_pool.RecalculatePossibilities();
    m_pool.BuildUrgentList();
    std::int32_t openHours = 0;
    m_pool.CountOpenPoolUnits(openHours);
    const std::vector<std::string> lines = DescribeCompletion(plan, m_completion);
    // The end message refers to the protocol for the reasons: they are written whether or not
    // the protocol was switched on.
    m_pool.AppendProblemProtocol(lines, true);
    m_progress.placedHours = m_completion.openHours - openHours;
    m_caption = std::to_string(m_pool.StackDepth()) + ": " + lines.front();
    if (m_completion.improved)
        m_caption += "; " + lines[1];
    if (interrupted) {
        m_pool.Automatikzustand = automatik::Unterbrochen;
        return;
    }
    if (openHours <= 0) {
        m_pool.Automatikzustand = automatik::Komplett;
        return;
    }
    m_pool.Automatikzustand = automatik::Leerlauf;
    // The message names what is left and why; the best state waits in the replay list.
    keepBestState(openHours);
    const bool timedOut = !m_completion.stopped && m_completion.seconds >= m_seconds;
    showEndMessage(IncompleteRunMessage(openHours, lines, timedOut ? m_seconds : 0));
    resetToPoolStart();
}

void TAutomatikLauf::keepBestState(std::int32_t openHours)
{
    if (m_replayIsBest && openHours > m_bestOpenHours)
        return;
    m_bestOpenHours = openHours;
    m_replayIsBest = true;
    std::vector<TWiederholEintrag>& list = m_pool.ReplayList;
    list.clear();
    const auto addLevel = [&list](const TStufe& s) {
        if (s.Einheit > 0)
            list.push_back({static_cast<std::int16_t>(s.Slot), s.Einheit});
        for (std::size_t i = 1; i <= std::min<std::size_t>(s.Zwangzahl, kMaxStufenZwang); ++i)
            list.push_back({static_cast<std::int16_t>(s.Zwang[i].Slot), static_cast<std::int32_t>(s.Zwang[i].Einheit)});
    };
    // The reset takes back the placements made by hand since the pool was built as well: the
    // list holds them too, so that nothing placed is lost.
    for (const auto& [level, ofRun] : m_pool.CommittedLevels())
        addLevel(level);
    for (std::size_t level = 1; level <= m_pool.StackDepth(); ++level)
        addLevel(m_pool.StackEntry(level));
}

void TAutomatikLauf::resetToPoolStart()
{
    m_pool.ResetPlacements(m_pool.PoolStartMark(), true,
                           automaticServices().PoolShownClass ? automaticServices().PoolShownClass() : 0);
    // Nothing of the run is left on the stack: the next run starts from here.
    m_pool.SetRunMark(m_pool.StackDepth());
    m_pool.SetStartLevel(m_pool.StackDepth());
    m_pool.SetAutomaticStartMark(CurrentUndoPosition());
}

void TAutomatikLauf::Interrupt() { m_pool.Automatikzustand = automatik::Unterbrochen; }

void TAutomatikLauf::Continue()
{
    // A further search of the whole pool with another seed: after a complete run it looks for
    // another complete placement, after an interruption it takes up again what was stopped.
    m_pool.TakeBackRun();
    m_pool.RecalculatePossibilities();
    ++m_round;
    m_verboten.clear();
    m_pool.Automatikzustand = automatik::Fortsetzen;
    StartRun(kFortsetzen);
}

void TAutomatikLauf::Restart()
{
    m_pool.TakeBackRun();
    m_pool.RecalculatePossibilities();
    m_pool.Automatikzustand = automatik::Leerlauf;
    StartRun(kNeustart);
}

void TAutomatikLauf::RestartFromLevel(std::size_t level)
{
    if (level > m_pool.StackDepth())
        return;
    const std::size_t target = std::max<std::size_t>(level, m_pool.StartLevel() + 1u);
    if (target > m_pool.StackDepth())
        return;
    // The target level goes too, and the search may not give its unit that slot again.
    const TStufe& chosen = m_pool.StackEntry(target);
    m_verboten.clear();
    if (chosen.Einheit > 0)
        m_verboten.emplace_back(static_cast<std::uint16_t>(chosen.Einheit), chosen.Slot);
    m_pool.TakeBackToLevel(target - 1u);
    m_pool.RecalculatePossibilities();
    ++m_round;
    m_pool.Automatikzustand = automatik::NeuAbStufe;
    StartRun(kFortsetzen);
}

std::vector<std::string> TAutomatikLauf::RecallList(const TAblauf_Speicher& list)
{
    std::vector<std::string> failed;
    tdaten2* plan = m_pool.Plan();
    if (!plan || list.Anzahl < 0)
        return failed;
    // The levels placed before the automatic stay: their lessons were never taken back.
    m_pool.TakeBackRun();
    const auto place = [&](std::int32_t unit, std::size_t slot, int mode) {
        const bool valid = unit > 0 && static_cast<std::size_t>(unit) <= plan->EinheitenZahl && slot >= 1 &&
                           slot <= plan->SlotZahl;
        return valid && m_pool.PlaceForPool(plan->Einheiten[static_cast<std::size_t>(unit)]->Klasse, unit, mode, true,
                                            slot) > 0;
    };
    const std::size_t last = std::min<std::size_t>(static_cast<std::size_t>(list.Anzahl), kMaxStufen);
    for (std::size_t level = m_pool.RunMark() + 1u; level <= last; ++level) {
        TStufe entry = list.Eintraege[level];
        const UndoAction placing;
        const std::int32_t start = placing.start();
        bool ok = entry.Einheit <= 0 || place(entry.Einheit, entry.Slot, poolmodus::Schritt);
        const std::size_t forced = std::min<std::size_t>(entry.Zwangzahl, kMaxStufenZwang);
        for (std::size_t i = 1; i <= forced; ++i)
            ok = place(entry.Zwang[i].Einheit, entry.Zwang[i].Slot, poolmodus::ZwangEinheit) && ok;
        if (!ok)
            failed.push_back("Setzung  " + std::to_string(level) + "  ist nicht m\xF6glich!");
        placing.commit();
        // Taking the level back later starts where its placements began now.
        entry.UndoPosition = start;
        m_pool.RestoreLevel(entry);
    }
    m_caption = "Setzliste " + list.Name;
    m_pool.RecalculatePossibilities();
    m_pool.BuildUrgentList();
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    return failed;
}

void TAutomatikLauf::BuildReplayList()
{
    std::vector<TWiederholEintrag>& list = m_pool.ReplayList;
    list.clear();
    m_replayIsBest = false;
    const auto add = [&list](std::int32_t unit, std::uint8_t slot) {
        if (list.size() < kMaxWiederholEintraege)
            list.push_back({static_cast<std::int16_t>(slot), unit});
    };
    for (std::size_t level = m_pool.RunMark() + 1u; level <= m_pool.StackDepth(); ++level) {
        const TStufe& s = m_pool.StackEntry(level);
        // The start entry only records what was forced before the first step.
        if (s.Einheit < 1)
            continue;
        add(s.Einheit, s.Slot);
        for (std::size_t i = 1; i <= std::min<std::size_t>(s.Zwangzahl, kMaxStufenZwang); ++i)
            add(s.Zwang[i].Einheit, s.Zwang[i].Slot);
    }
}

bool TAutomatikLauf::SwapReplayEntries(std::size_t first, std::size_t second)
{
    std::vector<TWiederholEintrag>& list = m_pool.ReplayList;
    if (first == second || first >= list.size() || second >= list.size())
        return false;
    std::swap(list[first].Einheit, list[second].Einheit);
    return true;
}

void TAutomatikLauf::RunReplayList()
{
    m_pool.TakeBackToLevel(m_pool.StartLevel());
    m_pool.RecalculatePossibilities();
    // Each entry of the list that still fits is placed as it stands; the search then places
    // what the list leaves open.
    tdaten2& plan = *m_pool.Plan();
    const TSetzTestFlags tests = CompletionTests(m_pool.Rules());
    // Putting back what the run found belongs to the run: no question for each teacher whose
    // free days its placements settle.
    {
        const AutomaticPlacing placing;
        for (const TWiederholEintrag& entry : m_pool.ReplayList) {
            const TEinheit* e = entry.Einheit > 0 ? plan.unit(static_cast<std::size_t>(entry.Einheit)) : nullptr;
            if (!e || entry.Slot < 1 || static_cast<std::size_t>(entry.Slot) > plan.SlotZahl ||
                e->Verplant >= e->Wochenstunden ||
                !CanPlaceUnitAtSlot(plan, tests, entry.Einheit, static_cast<std::uint8_t>(entry.Slot), m_pool.Rules()))
                continue;
            m_pool.PlaceCompletionStep(IsSetMember(e->Klasse, m_pool.ChosenClasses()) ? e->Klasse : m_klasse,
                                       entry.Einheit, static_cast<std::size_t>(entry.Slot));
        }
    }
    m_pool.RecalculatePossibilities();
    m_verboten.clear();
    if (m_replayIsBest) {
        // The search found nothing better than this list: it stands again as it was. Steps
        // made by hand keep no record of what they forced; the pool forces it again.
        m_pool.Automatikzustand = automatik::Laeuft;
        {
            const AutomaticPlacing placing;
            m_pool.ApplyForcedPlacements();
        }
        m_pool.BuildUrgentList();
        std::int32_t openHours = 0;
        const std::size_t units = m_pool.CountOpenPoolUnits(openHours);
        m_caption = "Beste gefundene Verplanung: " + OpenPoolUnitsText(units, openHours);
        m_pool.Automatikzustand = automatik::Unterbrochen;
        BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
        return;
    }
    m_pool.Automatikzustand = automatik::Fortsetzen;
    StartRun(kFortsetzen);
}

bool TAutomatikLauf::TakeOverSwapChain(const std::vector<TKettenzug>& moves, std::vector<std::size_t>& moved,
                                       std::string& message)
{
    moved.clear();
    const tdaten2* plan = m_pool.Plan();
    std::vector<TWiederholEintrag>& list = m_pool.ReplayList;
    if (!plan)
        return false;
    // Every move is matched against the list as it stands before any of them is applied, so
    // one move never catches an entry that another has just moved.
    std::vector<std::pair<std::size_t, std::uint8_t>> changes;
    for (const TKettenzug& move : moves) {
        bool found = false;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].Slot == move.Alt && list[i].Einheit > 0 && move.Einheit > 0 &&
                AreInSameCoupling(*plan, static_cast<std::size_t>(list[i].Einheit),
                                  static_cast<std::size_t>(move.Einheit))) {
                changes.emplace_back(i, move.Neu);
                found = true;
            }
        if (!found) {
            message = "Die Verplanung " + FormatUnitText(*plan, move.Einheit) + " " + FormatSlotLabel(*plan, move.Alt) +
                      " geh\xF6rt nicht zur Poolverplanung.\rDeshalb kann der Tauschvorschlag nicht \xFC" "bertragen werden!";
            return false;
        }
    }
    for (const auto& [index, slot] : changes) {
        list[index].Slot = slot;
        moved.push_back(index);
    }
    return true;
}

namespace {

// Every placement of the run's own levels, steps and forced placements alike.
template <class Visit>
void ForEachRunPlacement(const Tpool& pool, Visit&& visit)
{
    for (std::size_t level = pool.RunMark() + 1u; level <= pool.StackDepth(); ++level) {
        const TStufe& s = pool.StackEntry(level);
        if (s.Einheit > 0)
            visit(s.Einheit, s.Slot);
        for (std::size_t i = 1; i <= std::min<std::size_t>(s.Zwangzahl, kMaxStufenZwang); ++i)
            visit(static_cast<std::int32_t>(s.Zwang[i].Einheit), s.Zwang[i].Slot);
    }
}

} // namespace

std::int32_t OpenHoursOutsidePool(const Tpool& pool)
{
    const tdaten2* plan = pool.Plan();
    if (!plan)
        return 0;
    std::int32_t hours = 0;
    const std::size_t last = std::min<std::size_t>(plan->LeiteinheitenZahl, plan->EinheitenZahl);
    for (std::size_t u = 1; u <= last; ++u) {
        const TEinheit& e = *plan->Einheiten[u];
        if (e.Verplant >= e.Wochenstunden || IsSetMember(u, pool.ChosenUnits()) ||
            pool.IsUnitInPoolViaCoupling(static_cast<int>(u), 6))
            continue;
        if (pool.Kind() == 0 && !IsSetMember(e.Klasse, pool.ChosenClasses()))
            continue;
        hours += e.Wochenstunden - e.Verplant;
    }
    return hours;
}

std::string CompleteRunCaption(std::int32_t openOutside)
{
    if (openOutside <= 0)
        return "   ALLES WURDE VOLLST\xC4NDIG VERPLANT";
    return "   ALLE STUNDEN DES POOLS WURDEN VERPLANT; au\xDF" "erhalb des Pools " +
           std::string(openOutside == 1 ? "ist noch 1 Stunde" : "sind noch " + std::to_string(openOutside) + " Stunden") +
           " offen";
}

TAuswahlMenge AffectedTeachers(const Tpool& pool)
{
    TAuswahlMenge teachers;
    const tdaten2* plan = pool.Plan();
    if (!plan)
        return teachers;
    ForEachRunPlacement(pool, [&](std::int32_t unit, std::uint8_t) {
        if (unit < 1 || static_cast<std::size_t>(unit) > plan->EinheitenZahl)
            return;
        ForEachRingUnit(*plan, static_cast<std::size_t>(unit), [&](std::size_t ring) {
            if (const std::size_t t = plan->Einheiten[ring]->Lehrer; t >= 1 && t <= plan->LehrerZahl)
                IncludeSetMember(t, teachers);
            return true;
        });
    });
    return teachers;
}

std::vector<std::pair<std::int32_t, std::uint8_t>> ExternalPlacements(const Tpool& pool)
{
    std::vector<std::pair<std::int32_t, std::uint8_t>> rows;
    ForEachRunPlacement(pool, [&](std::int32_t unit, std::uint8_t slot) {
        if (!pool.IsUnitInPool(unit, 2))
            rows.emplace_back(unit, slot);
    });
    return rows;
}

std::vector<TLehrerBewertung> TAutomatikLauf::TeacherRatings(const TAuswahlMenge& teachers) const
{
    std::vector<TLehrerBewertung> rows;
    const tdaten2* plan = m_pool.Plan();
    if (!plan)
        return rows;
    for (std::size_t t = 1; t <= plan->LehrerZahl; ++t)
        if (IsSetMember(t, teachers))
            rows.push_back({t, TeacherStartRating(t), EvaluateTeacherPlan(*plan, t, m_pool.Rules())});
    // An exchange sort: among equal changes the order of the teachers is the one it leaves.
    const auto change = [](const TLehrerBewertung& r) {
        return static_cast<std::int64_t>(r.Jetzt) * r.Jetzt - static_cast<std::int64_t>(r.Start) * r.Start;
    };
    for (std::size_t k = 0; k + 1 < rows.size(); ++k)
        for (std::size_t l = k + 1; l < rows.size(); ++l)
            if (change(rows[l]) > change(rows[k]))
                std::swap(rows[k], rows[l]);
    return rows;
}

} // namespace korva
