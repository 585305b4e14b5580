// The extra-work and absence lines of the statistics file's day sections as the print layouts
// read them: "mehr.vt" lies in the shared data folder, and a damaged one must give a sorted day
// list of bounded length, records within the list and fields that print without failing.
#include "plandata/ini_file.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"
#include "printing/field_values.h"
#include "printing/record_collection.h"
#include "substdata/subst_context.h"
#include "substlayouts/subst_layout_data.h"

#include "platform/dialog_service.h"
#include "support/answering_dialogs.h"

#include <algorithm>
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
    static const std::string path = "/tmp/korva-fuzz-" + std::to_string(::getpid()) + "-lines.vt";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    SubstContext ctx;
    ctx.clock = [] { return 45363; };
    ctx.Arbeitsdatum = 45363;
    ctx.Stundenplaene[0].Plan = std::make_unique<tdaten2>();
    tdaten2& plan = *ctx.Stundenplaene[0].Plan;
    for (const char* t : {"Mei", "Sch"})
        AddTeacher(plan, t);
    AddClass(plan, "5a");
    tnewinifile ini(path);
    SubstLayoutData source(ctx);
    source.StatisticsFile = &ini;
    const std::vector<std::int32_t>& days = source.LoadStatisticsDayList();
    if (days.size() > 600 || !std::is_sorted(days.begin(), days.end())
        || std::adjacent_find(days.begin(), days.end()) != days.end())
        __builtin_trap();
    ScopedDayDataSource installed(&source);
    for (int form = 0; form < 2; ++form) {
        PrintRun run{plan};
        run.switches.dayData = true;
        run.switches.statistics = true;
        run.switches.statisticsLines = form == 0;
        run.switches.absenceLines = form == 1;
        TLoopRecordList list;
        CollectLoopRecords(run, "{TZx}{Tlk}{TKk}{Ts}{lk}{lXg}{lXS}", list);
        if (list.Count < 0 || list.Count > list.Capacity)
            __builtin_trap();
        for (int i = 1; i <= list.Count; ++i)
            for (const char* code : {"TZx", "Tlk", "TKk", "Tt", "Tm", "lk", "lXg", "lXG", "lXZx"})
                (void)EvaluateFieldCode(run, list.item(i), code);
    }
    std::remove(path.c_str());
    return 0;
}
