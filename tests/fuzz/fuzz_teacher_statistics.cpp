// The teacher statistics export reads the day sections of "mehr.vt", which lies in the shared
// data folder: a damaged file must give records of the two forms only, one per line.
#include "plandata/ini_file.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"
#include "substdata/subst_context.h"
#include "substui/teacher_statistics_export.h"

#include "platform/dialog_service.h"
#include "support/answering_dialogs.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

// Writes the input to a file named after the process, so that parallel runs do not share it, and
// has BuildTeacherStatisticsDayText turn one day of it into text. The text is then walked line by
// line, and a line with another start or without its line end traps, which the fuzzer reports as a
// crash. Two teachers and a class exist so that names in the input can match.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace korva;
    static testing_support::AnsweringDialogs answering(platform::Button::Ok);
    platform::setDialogService(&answering);
    static const std::string path = "/tmp/korva-fuzz-" + std::to_string(::getpid()) + "-lstat.vt";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    SubstContext ctx;
    ctx.clock = [] { return 45362; };
    ctx.Arbeitsdatum = 45362;
    ctx.Stundenplaene[0].Plan = std::make_unique<tdaten2>();
    tdaten2& plan = *ctx.Stundenplaene[0].Plan;
    for (const char* t : {"Mei", "Sch"})
        AddTeacher(plan, t);
    AddClass(plan, "5a");
    tnewinifile ini(path);
    std::string text;
    if (BuildTeacherStatisticsDayText(ctx, ini, 45362, text)) {
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find("\r\n", start);
            // Since start lies before the end of the text, compare cuts a short last line instead
            // of throwing.
            if (end == std::string::npos || (text.compare(start, 3, "#A,") != 0 && text.compare(start, 4, "#L+,") != 0 &&
                                             text.compare(start, 4, "#L-,") != 0))
                __builtin_trap();
            start = end + 2;
        }
    }
    std::remove(path.c_str());
    return 0;
}
