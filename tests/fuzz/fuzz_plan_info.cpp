// The timetable list file on any input: the timetable planner and every workstation read it
// from the shared data folder; a damaged one must give defaults, never a crash, and what was
// read must be written again the same way.
#include "substdata/subst_context.h"
#include "substdata/timetable_settings.h"

#include "platform/dialog_service.h"
#include "support/answering_dialogs.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace korva;
    static testing_support::AnsweringDialogs answering(platform::Button::Ok);
    platform::setDialogService(&answering);
    static const std::string path = "/tmp/korva-fuzz-" + std::to_string(::getpid()) + "-planinfo.vt";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    SubstContext ctx(1);
    ctx.clock = [] { return 45363; };
    ctx.Schuljahr.von = 45139; // 1.8.2023
    ctx.Schuljahr.bis = 45504;
    ctx.Schuljahr.Phasenbeginn = 45139;
    ctx.Schuljahr.Phasenende = 45139 + 365;
    if (ReadPlanInfoFile(ctx, path)) {
        const std::string text = BuildPlanInfoText(ctx);
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        SubstContext again(1);
        again.Schuljahr = ctx.Schuljahr;
        if (!ReadPlanInfoFile(again, path) || BuildPlanInfoText(again) != text)
            __builtin_trap();
    }
    std::remove(path.c_str());
    return 0;
}
