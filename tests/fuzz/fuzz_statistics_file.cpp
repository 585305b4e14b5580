// The statistics file's section scan on any input: "mehr.vt" lies in the shared data folder,
// and a damaged one must give ranges within the calendar and a recount that ends quickly; its
// older form is taken over into a table that stays within its bounds.
#include "plandata/ini_file.h"
#include "substdata/statistics.h"
#include "substdata/statistics_file.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"
#include "substdata/subst_context.h"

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
    static const std::string path = "/tmp/korva-fuzz-" + std::to_string(::getpid()) + "-mehr.vt";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    SubstContext ctx;
    ctx.clock = [] { return 45363; };
    ctx.Arbeitsdatum = 45363;
    tnewinifile ini(path);
    const StatisticsSectionRange r = FindStatisticsSectionRange(ctx, ini);
    if ((r.LetzterTag != 0 && r.ErsterTag > r.LetzterTag) || (r.LetzterMonat != 0 && r.ErsterMonat > r.LetzterMonat))
        __builtin_trap();
    if (RecountAllStatisticsMonths(ctx, ini, 0).size() > 2400)
        __builtin_trap();
    // The table read from the file: columns within the table, counts never negative.
    ctx.Stundenplaene[0].Plan = std::make_unique<tdaten2>();
    for (const char* t : {"Mei", "Sch"})
        AddTeacher(*ctx.Stundenplaene[0].Plan, t);
    TMehrarbeitsstatistik stat;
    LoadStatisticsMonths(ctx, stat, ini);
    if (stat.MonatsZahl > kStatisticsMonths)
        __builtin_trap();
    LoadStatistics(ctx, stat, ini, 0);
    for (std::size_t r = 1; r <= stat.LehrerZahl; ++r)
        for (std::size_t c = 1; c <= stat.MonatsZahl; ++c)
            if (stat.Lehrer[r].Plus[c] < 0 || stat.Lehrer[r].Minus[c] < 0)
                __builtin_trap();
    // The current month from the day sections, and the older form taken over, on the same input.
    RecountCurrentMonth(ctx, stat, ini);
    TMehrarbeitsstatistik old;
    ctx.Schreibrecht = true;
    LoadOldStatistics(ctx, old, ini, 0);
    if (old.MonatsZahl > kStatisticsMonths || old.LehrerZahl > kStatisticsTeachers)
        __builtin_trap();
    for (std::size_t r = 1; r <= old.LehrerZahl; ++r)
        for (std::size_t c = 1; c <= old.MonatsZahl; ++c)
            if (old.Lehrer[r].Plus[c] < 0 || old.Lehrer[r].Minus[c] < 0)
                __builtin_trap();
    std::remove(path.c_str());
    return 0;
}
