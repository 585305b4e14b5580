// The day file reader on any input: day files lie in a folder that several workstations share,
// so a damaged one must never crash the reader, overfill a record or loop; and what was read
// must be written and read back to the same file.
#include "substdata/day_files.h"
#include "substdata/day_records.h"
#include "substdata/subst_context.h"

#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"
#include "support/answering_dialogs.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

std::unique_ptr<korva::tdaten2> makePlan()
{
    using namespace korva;
    auto plan = std::make_unique<tdaten2>();
    for (const char* t : {"Mei", "Sch", "Kra"})
        AddTeacher(*plan, t);
    for (const char* c : {"5a", "5b"})
        AddClass(*plan, c);
    AddRoom(*plan, "R1");
    for (const char* f : {"M", "D"})
        AddSubject(*plan, f);
    for (std::uint16_t i = 1; i <= 2; ++i) {
        const std::uint16_t u = AppendLessonUnit(*plan);
        plan->Einheiten[u]->Lehrer = i;
        plan->Einheiten[u]->Klasse = i;
        plan->Einheiten[u]->Fach = i;
        plan->Lehrer[i]->Plan[i] = static_cast<std::int16_t>(u);
        plan->Klassen[i]->Plan[i] = static_cast<std::int16_t>(u);
    }
    AllocSupervisionPlace(*plan, 1);
    plan->Aufsichtsorte[1]->Name = "Hof";
    plan->AufsichtsorteZahl = 1;
    plan->Aufsichten[1] = TAufsicht{1, 0, 2, 1, 0, 3, 0};
    plan->AufsichtenZahl = 1;
    return plan;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace korva;
    // A full record warns; every box is answered.
    static testing_support::AnsweringDialogs answering(platform::Button::Ok);
    platform::setDialogService(&answering);
    static SubstContext ctx;
    static const bool planned = [] {
        ctx.clock = [] { return 45363; }; // 12.3.2024
        ctx.Arbeitsdatum = 45363;
        ctx.Stundenplaene[0].Plan = makePlan();
        ctx.Stundenplaene[0].Aktiv = 1;
        return true;
    }();
    (void)planned;
    // The first byte chooses a day (a Monday) or the permanent plan.
    const bool permanent = size > 0 && (data[0] & 1);
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto read = [&](const std::string& input) {
        auto day = AllocDayPlan(ctx, ctx.Stundenplaene[0].Plan.get(), permanent);
        day->Datum = permanent ? 0 : 45362;
        day->Wochentag = permanent ? 0 : 1;
        day->Phasen = 0xFFFF;
        ParseDayFileText(ctx, *day, input);
        if (day->EintragZahl > day->capacity() || day->MehrarbeitZahl > kMaxExtraWorkRecords)
            __builtin_trap();
        return day;
    };
    auto first = read(text);
    const std::string written = BuildDayFileText(ctx, *first);
    auto second = read(written);
    if (BuildDayFileText(ctx, *second) != written)
        __builtin_trap();
    return 0;
}
