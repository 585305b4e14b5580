// Conference planner settings files are passed between colleagues; none may crash the reader
// or leave the engine with a column or a kind it cannot handle.
#include "rooms/conference_settings.h"
#include "rooms/conference_engine.h"

#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// The plan is built on the first call and shared by all later inputs, so a change made to it
// through the engine would carry over to the next run.
korva::tdaten2& fuzzPlan()
{
    static std::unique_ptr<korva::tdaten2> plan = [] {
        auto p = std::make_unique<korva::tdaten2>();
        for (const char* k : {"5a", "5b", "6a"})
            korva::AddClass(*p, k);
        for (const char* t : {"MUE", "SCH", "BER"})
            korva::AddTeacher(*p, t);
        for (const char* s : {"M", "D"})
            korva::AddSubject(*p, s);
        return p;
    }();
    return *plan;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = "/tmp/korva-fuzz-" + std::to_string(::getpid()) + "-konf.txt";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    // A new engine for each input keeps values loaded from an earlier file out of the checks.
    auto engine = std::make_unique<korva::TKonferenz>(fuzzPlan());
    std::string error;
    if (korva::LoadConferenceSettingsFile(path, *engine, error)) {
        // Limits are checked only after a successful load. Parallel must be at least 1, while
        // VorsitzSpalten may be 0.
        if (engine->Parallel < 1 || engine->Parallel > korva::kMaxVorsitzSpalten ||
            engine->VorsitzSpalten > korva::kMaxVorsitzSpalten)
            std::abort();
        // Groups count from 1, and every slot is checked, used or not. With VorsitzSpalten at 2, a
        // Festvorsitz of 3 aborts.
        for (std::size_t g = 1; g <= korva::kMaxKonferenzen; ++g)
            if (engine->Gruppen[g].Festvorsitz > engine->VorsitzSpalten)
                std::abort();
    }
    std::remove(path.c_str());
    return 0;
}
