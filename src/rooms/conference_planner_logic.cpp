#include "rooms/conference_planner_logic.h"

#include "rooms/kn_konf0.h"

#include <algorithm>

namespace korva {

TSitzungsGrenzen MeetingBounds(const TKonferenz& engine)
{
    TSitzungsGrenzen b;
    b.MeisteKonferenzen = engine.LehrerKonfZahl[engine.LehrerFolge[1]];
    const std::int32_t parallel = std::max<std::int32_t>(engine.Parallel, 1);
    b.NachParallelzahl = (engine.GruppenZahl + parallel - 1) / parallel;
    return b;
}

std::int32_t CheckUpperBound(const TKonferenz& engine, std::int32_t entered, std::string& message)
{
    message.clear();
    const TSitzungsGrenzen b = MeetingBounds(engine);
    const std::int32_t least = std::max(b.MeisteKonferenzen, b.NachParallelzahl);
    if (entered >= least)
        return entered;
    message = "Es sind mindestens " + std::to_string(least) + " Sitzungen n\xF6tig\r\n(" +
              std::to_string(engine.GruppenZahl) + " Klassen / " + std::to_string(engine.Parallel) +
              " Parallelsitzungen)";
    return least;
}

} // namespace korva
