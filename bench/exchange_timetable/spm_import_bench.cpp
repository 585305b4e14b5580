// Reading an SPM folder whose lesson and simultaneous files are damaged: 2 MB of lines of 80
// tokens, each token looked up as slot, teacher, class, subject and room.
#include "exchange_timetable/spm_import.h"

#include "plandata/tdaten2.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

namespace {

// Makes the folder's files as a map from file name to content, so nothing has to be written to
// disk.
std::map<std::string, std::string> damagedFolder(std::size_t bytes)
{
    std::string subjects, classes, teachers, rooms;
    for (int i = 0; i < 400; ++i) {
        classes += "K" + std::to_string(i) + " | K" + std::to_string(i) + "a K" + std::to_string(i) + "b\n";
        // Classes run to 400, the other three lists stop at 250.
        if (i < 250) {
            teachers += "L" + std::to_string(i) + "\n";
            rooms += "R" + std::to_string(i) + "\n";
            subjects += "F" + std::to_string(i) + "\n";
        }
    }
    std::string lessons, same;
    // The size is checked before each line, so the text ends with a whole line and may run
    // slightly past the wanted bytes.
    for (int line = 0; lessons.size() < bytes; ++line) {
        lessons += "U" + std::to_string(line);
        for (int t = 0; t < 79; ++t)
            lessons += " x" + std::to_string((line * 79 + t) % 9973);
        lessons += "\n";
        same += "*40 U" + std::to_string(line) + " U" + std::to_string(line + 1) + "\n";
    }
    return {{"Fach.spm", subjects}, {"Klasse.spm", classes}, {"Lehrer.spm", teachers}, {"Raum.spm", rooms},
            {"Unter.spm", lessons},  {"Gleich.spm", same}};
}

void BM_SpmDamagedLessonFile(benchmark::State& state)
{
    const auto files = damagedFolder(2u << 20);
    for (auto _ : state) {
        // A new plan for each pass, so no pass meets data left by an earlier one.
        auto plan = std::make_unique<korva::tdaten2>();
        korva::exchange::SpmImport im(*plan);
        im.memoryFiles = files;
        benchmark::DoNotOptimize(im.readTimeFrame());
        // The base data comes before the lessons, whose tokens are looked up in it.
        im.readSubjects();
        im.readRooms();
        im.readClasses();
        im.readTeachers();
        im.readLessons();
        state.counters["units"] = static_cast<double>(im.units.size());
    }
}
BENCHMARK(BM_SpmDamagedLessonFile)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
