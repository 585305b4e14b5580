// Printing the class, teacher and room plans of a generated school at its real size (30
// classes, 80 teachers, 50 rooms, every class taught in periods 1 to 4 of every day and every
// sixth class with a coupled period of six courses in its first period) and at twice that
// size, onto the recording canvas, so that the figures show how the output grows with the
// school. The plan file's limit of 2047 lesson units bounds the doubled school.
#include "plandata/plan_lifecycle.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "printing/page_metrics.h"
#include "printing/page_renderer.h"
#include "printing/printing_services.h"
#include "printing/recording_canvas.h"
#include "printing/standard_layouts.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace korva;

std::unique_ptr<tdaten2> GeneratedSchool(int scale)
{
    auto plan = std::make_unique<tdaten2>();
    tdaten2& p = *plan;
    const int classes = 30 * scale, teachers = 80 * scale, rooms = 50 * scale, subjects = 20;
    for (int t = 1; t <= teachers; ++t)
        AddTeacher(p, "T" + std::to_string(t));
    for (int c = 1; c <= classes; ++c) {
        AddClass(p, "K" + std::to_string(c));
        p.schoolClass(static_cast<std::size_t>(c))->Jahrgangsstufe = static_cast<std::uint16_t>(5 + c % 8);
    }
    for (int r = 1; r <= rooms; ++r)
        AddRoom(p, "R" + std::to_string(r));
    for (int f = 1; f <= subjects; ++f)
        AddSubject(p, "F" + std::to_string(f));
    const auto place = [&](int teacher, int klasse, int subject, std::size_t slot, int room) {
        const std::uint16_t n = AppendLessonUnit(p);
        if (n == 0)
            return std::size_t{0};
        TEinheit& u = *p.unit(n);
        u.Lehrer = static_cast<std::uint16_t>(teacher);
        u.Klasse = static_cast<std::uint16_t>(klasse);
        u.Fach = static_cast<std::uint16_t>(subject);
        u.Wochenstunden = 1;
        p.teacher(static_cast<std::size_t>(teacher))->Plan[slot] = static_cast<std::int16_t>(n);
        p.schoolClass(static_cast<std::size_t>(klasse))->Plan[slot] = static_cast<std::int16_t>(n);
        AssignRoomAtSlot(p, static_cast<std::size_t>(room), static_cast<std::size_t>(teacher), slot, kRoomModeAdd, 0);
        return std::size_t{n};
    };
    // Distinct classes meet distinct teachers and rooms at every slot; the last class of every
    // six has six courses at its first period of each day instead of one lesson.
    for (std::size_t s = 1; s <= p.MorgenSlotZahl; ++s) {
        if (p.SlotStunde[s] > 4)
            continue;
        const int shift = static_cast<int>(s) * 13;
        int extra = classes + 1;
        for (int c = 1; c <= classes; ++c) {
            const int teacher = (c + shift) % teachers + 1, room = (c + shift) % rooms + 1;
            if (c % 6 == 0 && p.SlotStunde[s] == 1) {
                std::vector<std::size_t> ring;
                for (int g = 0; g < 6 && extra < teachers && extra < rooms; ++g, ++extra)
                    if (const std::size_t n = place((extra + shift) % teachers + 1, c, g + 1, s, (extra + shift) % rooms + 1))
                        ring.push_back(n);
                std::uint16_t number = 0;
                if (ring.size() > 1 && AddCoupling(p, number) == 1)
                    for (std::size_t i = 0; i < ring.size(); ++i) {
                        TEinheit& u = *p.unit(ring[i]);
                        u.Kopplung = number;
                        u.Ringnachfolger = static_cast<std::uint16_t>(ring[(i + 1) % ring.size()]);
                    }
                continue;
            }
            place(teacher, c, (c + static_cast<int>(s)) % subjects + 1, s, room);
        }
    }
    return plan;
}

void PrintPlans(benchmark::State& state, char letter)
{
    const auto plan = GeneratedSchool(static_cast<int>(state.range(0)));
    state.counters["units"] = plan->EinheitenZahl;
    printingServices().PageMetrics.PaperWidth = 2970;
    printingServices().PageMetrics.PaperHeight = 2100;
    printingServices().PageMetrics.OffsetX = printingServices().PageMetrics.OffsetY = 50;
    printingServices().PageMetrics.PrintableWidth = 2870;
    printingServices().PageMetrics.PrintableHeight = 2000;
    int sheets = 0;
    for (auto _ : state) {
        tdruckformat2 layout;
        MakeStandardPlanLayout(letter, layout);
        PrintRun run{*plan};
        RecordingCanvas canvas;
        sheets = OutputLayoutSheets(run, canvas, layout, 10000).sheets;
        FreePrintLayout(layout);
    }
    state.counters["sheets"] = sheets;
}

void RoomPlans(benchmark::State& state) { PrintPlans(state, 'r'); }
void ClassPlans(benchmark::State& state) { PrintPlans(state, 'k'); }
void TeacherPlans(benchmark::State& state) { PrintPlans(state, 'l'); }
BENCHMARK(RoomPlans)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(ClassPlans)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(TeacherPlans)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
