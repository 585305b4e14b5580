// The settings file of the substitution planner on any input: a damaged vertret0.ini gives
// defaults and clamped values, never a crash, and what was read is written back so that it
// reads the same again.
#include "plandata/ini_file.h"
#include "substdata/subst_context.h"
#include "substui/substitution_settings.h"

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
    static const std::string path = "/tmp/korva-fuzz-" + std::to_string(::getpid()) + "-vertret0.ini";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    {
        tnewinifile ini(path);
        ini.ForgetFileName();
        SubstContext ctx;
        ctx.clock = [] { return 46000; };
        ctx.Programmordner = "/tmp";
        ctx.VertretIni = &ini;
        SubstitutionSettings settings;
        ReadSettings(ctx, ini, settings, {1280, 800});
        WriteSettings(ctx, ini, settings);
        SubstContext other;
        other.clock = ctx.clock;
        other.Programmordner = "/tmp";
        other.VertretIni = &ini;
        SubstitutionSettings again;
        ReadSettings(other, ini, again, {1280, 800});
        for (const ScalarSetting& s : SubstitutionScalarSettings())
            if (again.value(s.section, s.key) != settings.value(s.section, s.key))
                __builtin_trap();
    }
    std::remove(path.c_str());
    return 0;
}
