// The exam supervision file reader on any input: "pruefung.vt" lies in the shared data folder,
// so a damaged one must keep the plan within its limits and never crash or loop; and what was
// read must be written and read back to the same file.
#include "substdata/exam_file.h"
#include "substdata/subst_context.h"
#include "substdata/timetables.h"
#include "substdata/day_records.h"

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
    for (const char* t : {"Mei", "Sch"})
        AddTeacher(*plan, t);
    for (const char* c : {"5a", "5b"})
        AddClass(*plan, c);
    for (const char* r : {"R1", "R2"})
        AddRoom(*plan, r);
    AddSubject(*plan, "M");
    for (std::uint16_t i = 1; i <= 2; ++i) {
        const std::uint16_t u = AppendLessonUnit(*plan);
        plan->Einheiten[u]->Lehrer = i;
        plan->Einheiten[u]->Klasse = i;
        plan->Einheiten[u]->Fach = 1;
    }
    return plan;
}

std::string readAndWrite(const std::string& input)
{
    using namespace korva;
    SubstContext ctx;
    ctx.clock = [] { return 45363; }; // 12.3.2024
    ctx.Arbeitsdatum = 45363;
    ctx.Optionen.vtpfad = "/nonexistent-korva-fuzz-folder";
    ctx.Stundenplaene[0].Plan = makePlan();
    ctx.Stundenplaene[0].Aktiv = 1;
    // A day cache of a few records instead of the program's 32: making them cost most of a run,
    // and an input's exam days then also reuse records, as the program does once its cache is full.
    for (int i = 0; i < 4; ++i)
        ctx.Tagescache.Tage.push_back(AllocDayPlan(ctx, nullptr, false));
    auto plan = NewExamPlan(ctx, ctx.Stundenplaene[0].Plan.get());
    ParseExamFileText(ctx, *plan, input);
    if (plan->Tage.size() > kMaxExamDays || plan->Zusatzraeume.size() > kMaxExtraExamRooms ||
        plan->Namen.size() > kMaxExamTeacherNames)
        __builtin_trap();
    if (!plan->Tage.empty() && plan->Bis - plan->Von > static_cast<std::int32_t>(kMaxExamDays) - 1)
        __builtin_trap();
    for (const auto& day : plan->Tage)
        if (day->Pruefungen.size() > kMaxExamsPerDay)
            __builtin_trap();
    return BuildExamFileText(ctx, *plan);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static testing_support::AnsweringDialogs answering(platform::Button::Ok);
    platform::setDialogService(&answering);
    const std::string written = readAndWrite(std::string(reinterpret_cast<const char*>(data), size));
    if (readAndWrite(written) != written)
        __builtin_trap();
    return 0;
}
