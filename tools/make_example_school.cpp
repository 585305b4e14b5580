// Writes the example plan of examples/: a Gymnasium of 24 classes with its teachers, subjects,
// rooms, lesson units with couplings and realistic group sizes, and a timetable placed with the
// program's own slot and room tests (those of the pool and of placing by hand): a greedy search,
// lessons in the way moved elsewhere, and rings that still find no place taken out whole. A
// share of whole rings is then taken out again, so that the plan holds open lessons that have a
// legal place, for the pool and the automatic to place. The file written must read back without
// a message and with a placed plan free of collisions and broken rules. Every day has its break
// supervisions. Beside the plan go the standard layouts of the print menu. Run by hand; its
// output is committed.
//
//   make_example_school [output file]
//   make_example_school --gymnasium [output file]
//   make_example_school --gross [output file]
//   make_example_school --schwer [output file]
//   make_example_school --form NAME [output file]
//   make_example_school --help
//
// The second form writes the larger school of the benchmarks (bench/automatic/Gymnasium.BAL):
// 30 classes in years 5 to 10, 80 teachers, more subject rooms, blocked periods of part-time
// teachers. In both, the rings placed as doubles carry double-period settings and each class's
// weekly hours are its target hours.
//
// The third form writes a school of real size and hardness (bench/automatic/Gymnasium-gross.BAL):
// 36 classes with their half-class lessons, 110 teachers and about 1,900 teacher hours, a third
// of them coupled; year 5 keeps its afternoons blocked and some teachers a whole day. The fourth
// (bench/automatic/Gymnasium-schwer.BAL) is that school with many more limits: every teacher
// is away at twelve periods of the week and the part-time teachers on two whole days.
//
// The forms write the Gymnasium with one shape the automatic finds hard, each from fixed seeds,
// each with a complete placement found before its lessons are taken out again
// (bench/automatic/Gymnasium-NAME.BAL): "bloecke" units of 7 hours in blocks of 3, "doppel11"
// units of 11 hours with exactly three days of several hours and at most 3 hours a day,
// "freietage" teachers who need one or two free days, "teilzeit" two thirds of the teachers
// away at a half day and three more periods, and "kapazitaet" a school at the plan record's
// capacity: 2,047 lesson units, 250 teachers, 400 classes (bench/automatic/Kapazitaet.BAL).

#include "example_school.h"

#include "plantool/placed_plan_check.h"

#include "printing/layout_file.h"
#include "printing/standard_layouts.h"

#include "planfile/plan_loading.h"
#include "planfile/plan_text_writer.h"

#include "plandata/coupling_rings.h"
#include "plandata/hour_counts.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/unit_counts.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace korva;

using namespace example_school;

namespace example_school {

// The larger school of the benchmarks instead of the example school.
bool gGymnasium = false;
// The school of real size (implies gGymnasium).
bool gLarge = false;
// The school of real size with many teacher limits (implies gLarge).
bool gHard = false;
// One of the shapes of the benchmarks (implies gGymnasium), or empty.
std::string gForm;

} // namespace example_school

namespace {

const char* const kUsage =
    "Aufruf: make_example_school [--gymnasium | --gross | --schwer | --form FORM] [AUSGABEDATEI]\n"
    "  ohne Option  die Beispielschule (examples/Lindenpark.BAL)\n"
    "  --gymnasium  die Schule der Benchmarks (bench/automatic/Gymnasium.BAL)\n"
    "  --gross      eine Schule realer Gr\xC3\xB6\xC3\x9F" "e (bench/automatic/Gymnasium-gross.BAL)\n"
    "  --schwer     dieselbe mit vielen Sperrzeiten (bench/automatic/Gymnasium-schwer.BAL)\n"
    "  --form FORM  das Gymnasium in einer Form: bloecke, doppel11, freietage, teilzeit, kapazitaet\n"
    "               (bench/automatic/Gymnasium-FORM.BAL, kapazitaet: bench/automatic/Kapazitaet.BAL)\n"
    "  --help       diese Hilfe\n";

// The number of greedy runs tried.
constexpr std::uint32_t kSeeds = 12;

struct Stats {
    int units = 0;
    int couplings = 0;
    int hours = 0;
    int placed = 0;
};

Stats statsOf(const tdaten2& plan, const std::vector<Ring>& rings)
{
    Stats s;
    s.units = plan.EinheitenZahl;
    s.couplings = plan.KopplungenZahl;
    for (const Ring& r : rings) {
        s.hours += r.hours;
        s.placed += plan.Einheiten[r.units.front()]->Verplant;
    }
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    int first = 1;
    const std::string option = argc > 1 ? argv[1] : "";
    if (option == "--help" || option == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (option == "--form") {
        static const std::set<std::string> kForms = {"bloecke", "doppel11", "freietage", "teilzeit", "kapazitaet"};
        if (argc < 3 || !kForms.count(argv[2])) {
            std::fprintf(stderr, "make_example_school: --form erwartet eine dieser Formen: bloecke, doppel11, freietage, "
                                 "teilzeit, kapazitaet\n%s", kUsage);
            return 2;
        }
        gForm = argv[2];
        gGymnasium = true;
        first = 3;
    } else if (!option.empty() && option[0] == '-' && option != "--gymnasium" && option != "--gross" && option != "--schwer") {
        std::fprintf(stderr, "make_example_school: unbekannte Option %s\n%s", option.c_str(), kUsage);
        return 2;
    }
    if (argc > 1 && std::string(argv[1]) == "--gymnasium") {
        gGymnasium = true;
        first = 2;
    } else if (argc > 1 && std::string(argv[1]) == "--gross") {
        gGymnasium = gLarge = true;
        first = 2;
    } else if (argc > 1 && std::string(argv[1]) == "--schwer") {
        gGymnasium = gLarge = gHard = true;
        first = 2;
    }
    // Counted after the option, which takes its own place before the output file.
    if (argc > first + 1) {
        std::fprintf(stderr, "make_example_school: zu viele Argumente\n%s", kUsage);
        return 2;
    }
    const std::string formFile = gForm == "kapazitaet" ? "bench/automatic/Kapazitaet.BAL"
                                                       : "bench/automatic/Gymnasium-" + gForm + ".BAL";
    const std::filesystem::path output =
        argc > first ? std::filesystem::path(argv[first])
                     : !gForm.empty() ? std::filesystem::path(formFile)
                     : (gHard ? "bench/automatic/Gymnasium-schwer.BAL"
                        : gLarge ? "bench/automatic/Gymnasium-gross.BAL"
                               : gGymnasium ? "bench/automatic/Gymnasium.BAL" : "examples/Lindenpark.BAL");
    const std::uint32_t seeds = gForm == "kapazitaet" ? 2 : gGymnasium ? 3 * kSeeds : kSeeds;

    auto build = [](tdaten2& plan, SchoolBuilder& builder, std::uint32_t seed, std::size_t pushSteps) {
        HeldSlots held;
        if (gForm == "kapazitaet") {
            builder.rings() = buildCapacitySchool(plan);
        } else {
            builder.build();
            if (gGymnasium)
                prepareGymnasium(plan);
            setDoubleSettings(plan, builder.rings());
            shapeBeforePlacing(plan, builder.rings(), held);
        }
        const int missing = placeRings(plan, seed, pushSteps, builder.rings());
        shapeAfterPlacing(plan, held);
        return missing;
    };

    // The first seed whose greedy run places everything, else the one that leaves the fewest
    // hours without a place; only that one pushes lessons about for the rest.
    std::uint32_t bestSeed = 1;
    int bestMissing = 1 << 30;
    for (std::uint32_t seed = 1; seed <= seeds && bestMissing > 0; ++seed) {
        auto plan = std::make_unique<tdaten2>();
        SchoolBuilder builder(*plan);
        const int missing = build(*plan, builder, seed, 0);
        if (missing < bestMissing) {
            bestMissing = missing;
            bestSeed = seed;
        }
        FreePlanData(*plan);
    }

    auto plan = std::make_unique<tdaten2>();
    SchoolBuilder builder(*plan);
    const int unplaced = build(*plan, builder, bestSeed, bestMissing > 0 ? 40000 : 0);
    if (unplaced > 0)
        std::fprintf(stderr, "make_example_school: %d ring hours found no place\n", unplaced);
    const int taken = takeOutRings(*plan, builder.rings(), gGymnasium ? 0.25 : 0.12, bestSeed);
    RecountPlacedHours(*plan);
    RecountRoomOccupancy(*plan);
    RecountAllHours(*plan);
    // The pool places a class up to its target hours: here its weekly hours.
    for (std::size_t k = 1; k <= plan->KlassenZahl; ++k)
        if ((plan->Klassen[k]->Klassenflags & 0x80) == 0)
            plan->Klassen[k]->Zieldeputat = plan->Klassen[k]->Deputatstunden;
    if (!gGymnasium)
        addSupervisions(*plan);
    if (gForm == "kapazitaet") {
        // Titles set by the builder.
    } else if (!gForm.empty()) {
        plan->PlanTitel1 = "Gymnasium " + gForm + " (Benchmark)";
        plan->PlanInfo = "Generierte Schule: 30 Klassen und die Oberstufe, 80 Lehrkr\xE4" "fte, Form " + gForm;
    } else if (gHard) {
        plan->PlanTitel1 = "Gymnasium schwer (Benchmark)";
        plan->PlanInfo = "Generierte Schule: 36 Klassen und die Oberstufe, 110 Lehrkr\xE4" "fte mit vielen Sperrzeiten";
    } else if (gLarge) {
        plan->PlanTitel1 = "Gymnasium gro\xDF (Benchmark)";
        plan->PlanInfo = "Generierte Schule: 36 Klassen und die Oberstufe, 110 Lehrkr\xE4" "fte";
    } else if (gGymnasium) {
        plan->PlanTitel1 = "Gymnasium (Benchmark)";
        plan->PlanInfo = "Generierte Schule: 30 Klassen und die Oberstufe, 80 Lehrkr\xE4" "fte";
    }
    const Stats s = statsOf(*plan, builder.rings());
    // A load puts the lead units of the couplings first and links each ring by the new unit
    // numbers; the order of a ring decides which of two units of one teacher in a coupling the
    // teacher's plan shows. Written in that order already, the example reads back as it is saved.
    ReorderUnitsByCoupling(*plan);

    if (!WritePlanTextFile(*plan, output)) {
        std::fprintf(stderr, "make_example_school: %s could not be written\n", output.c_str());
        return 1;
    }
    int teacherHours = 0;
    int coupledHours = 0;
    for (std::size_t u = 1; u <= plan->EinheitenZahl; ++u) {
        teacherHours += plan->Einheiten[u]->Wochenstunden;
        coupledHours += plan->Einheiten[u]->Kopplung != 0 ? plan->Einheiten[u]->Wochenstunden : 0;
    }
    std::printf("%s: %d classes, %d teachers, %d subjects, %d rooms, %d lesson units in %zu couplings "
                "(%d rings), %d of %d ring hours placed (%d taken out for the automatic), %d teacher hours (%d coupled)\n",
                output.c_str(), plan->KlassenZahl, plan->LehrerZahl, plan->FaecherZahl, plan->RaeumeZahl, s.units,
                static_cast<std::size_t>(s.couplings), static_cast<int>(builder.rings().size()), s.placed, s.hours, taken,
                teacherHours, coupledHours);
    for (std::size_t t = 1; t <= plan->LehrerZahl; ++t) {
        const TLehrer& l = *plan->Lehrer[t];
        if (l.Wochenstunden > l.SollStunden + 2)
            std::printf("  %s: %d hours for %d\n", std::string(l.Kuerzel).c_str(), l.Wochenstunden, l.SollStunden);
    }

    // The file must read back without a single complaint, and its placed plan must be free of
    // collisions and broken rules.
    auto check = std::make_unique<tdaten2>();
    std::vector<std::string> messages;
    const bool ok = ReadPlanFile(*check, output, &messages);
    for (const std::string& m : messages)
        std::fprintf(stderr, "  %s\n", m.c_str());
    if (!ok || !messages.empty() || check->EinheitenZahl != plan->EinheitenZahl) {
        std::fprintf(stderr, "make_example_school: the written file does not read back cleanly\n");
        return 1;
    }
    // Opening and saving the example must change nothing: it is written in the form a load
    // gives, and that form must read back to itself.
    const PlanFileSettings settings = CurrentPlanFileSettings();
    const std::string loadedForm = BuildPlanText(*check, settings);
    if (!WritePlanTextFile(*check, output, settings)) {
        std::fprintf(stderr, "make_example_school: %s could not be written\n", output.c_str());
        return 1;
    }
    {
        auto again = std::make_unique<tdaten2>();
        std::vector<std::string> againMessages;
        if (!ReadPlanFile(*again, output, &againMessages) || BuildPlanText(*again, settings) != loadedForm) {
            std::fprintf(stderr, "make_example_school: the written file does not read back to itself\n");
            return 1;
        }
        FreePlanData(*again);
    }
    // The layouts of the default print menu are shipped beside the example school.
    if (!gGymnasium)
        for (const ShippedLayout& shipped : ShippedLayouts()) {
            tdruckformat2 layout;
            const std::filesystem::path file = output.parent_path() / shipped.exampleFile;
            if (!shipped.make(layout) || !SavePrintLayout(*check, layout, file)) {
                std::fprintf(stderr, "make_example_school: %s could not be written\n", file.c_str());
                return 1;
            }
            FreePrintLayout(layout);
        }
    RecountAllHours(*check);
    const plantool::PlacedPlanReport report = plantool::CheckPlacedPlan(*check);
    if (!report.problems.empty()) {
        std::fprintf(stderr, "make_example_school: the placed plan read back has problems:\n%s",
                     plantool::FormatPlacedPlanReport(*check, report).c_str());
        return 1;
    }
    return 0;
}

