// Writes the example substitution data of examples/vertretung/ for the example school's plan:
// the settings file of the substitution planner (school year 2026/27 with its holidays, the
// example plan as the one timetable, the data folder "daten/"), and in the data folder the
// timetable list, the statistics file, the day files of three school days with absent
// teachers and the lessons that their absence leaves to cover, and the standard layouts of the
// print menu and of the exam planner's print. Run by hand; its output is
// committed.
//
//   make_example_substitutions PLAN_FILE OUTPUT_FOLDER
//
// The settings name the plan by its file name alone, as lying beside them: copy the plan there
// (`make run-dremola2` copies both into the build folder).

#include "plandata/ini_file.h"
#include "plandata/tdaten2.h"
#include "platform/cp1252.h"
#include "platform/files.h"
#include "printing/layout_file.h"
#include "printing/print_layout.h"
#include "printing/standard_layouts.h"
#include "substdata/absence_processing.h"
#include "substdata/day_files.h"
#include "substdata/day_numbers.h"
#include "substdata/day_records.h"
#include "substdata/subst_context.h"
#include "substdata/timetable_settings.h"
#include "substdata/timetables.h"
#include "substlayouts/subst_layout_sections.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace korva;

namespace {

std::int32_t date(int year, int month, int day) { return *EncodeDayNumber(year, month, day); }

bool fail(const std::string& text)
{
    std::fprintf(stderr, "make_example_substitutions: %s\n", text.c_str());
    return false;
}

bool writeSettings(const fs::path& folder, const std::string& planName)
{
    auto ini = tnewinifile::CreateEmpty(folder / "vertret0.ini");
    ini->WriteString("Optionen", "vtpfad", "daten/");
    ini->WriteInteger("Stundenplaene", "Aktuell", 0);
    ini->WriteInteger("Stundenplaene", "Aktuelle", 1);
    ini->WriteString("Stundenplaene", "0", planName);
    ini->WriteInteger("Stundenplaene", "von0", date(2026, 8, 1));
    ini->WriteInteger("Stundenplaene", "bis0", kOpenEnd);
    ini->WriteInteger("Schuljahr", "von", date(2026, 9, 14));
    ini->WriteInteger("Schuljahr", "bis", date(2027, 7, 30));
    // Autumn, Christmas, winter, Easter and Whitsun holidays.
    const std::int32_t holidays[][2] = {
        {date(2026, 11, 2), date(2026, 11, 6)},  {date(2026, 12, 24), date(2027, 1, 8)},
        {date(2027, 2, 8), date(2027, 2, 12)},   {date(2027, 3, 22), date(2027, 4, 2)},
        {date(2027, 5, 18), date(2027, 5, 28)},
    };
    for (std::size_t i = 0; i < std::size(holidays); ++i) {
        ini->WriteInteger("Schuljahr", "Fvon" + std::to_string(i + 1), holidays[i][0]);
        ini->WriteInteger("Schuljahr", "Fbis" + std::to_string(i + 1), holidays[i][1]);
    }
    const platform::FileResult saved = ini->Save();
    return saved ? true : fail("vertret0.ini: " + saved.error);
}

// A teacher away for the whole day, and the lessons his absence leaves.
bool writeDay(SubstContext& ctx, std::int32_t day, std::initializer_list<std::uint16_t> teachers)
{
    DayHandle handle = GetDayPlan(ctx, day);
    if (!handle)
        return fail("Tag " + FormatDdMmYy(day) + " nicht angelegt");
    for (std::uint16_t teacher : teachers) {
        TVertretungseintrag e;
        ResetDayEntry(ctx, e);
        e.Flags = EntryFlag::Absence;
        e.Lehrer = teacher;
        e.Fehlgrund = 1;
        if (!AddAbsenceEntry(ctx, *handle, e, false))
            return fail("Abwesenheit nicht eingetragen");
    }
    std::string message;
    RefreshDayFromAbsences(ctx, *handle, message, false);
    const int errors = SaveDayPlan(ctx, *handle);
    handle.release();
    return errors == 0 ? true : fail("Tagesdatei " + FormatDdMmYy(day) + " nicht geschrieben");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "make_example_substitutions PLAN_FILE OUTPUT_FOLDER\n"
                             "  vertret0.ini names the plan by its file name (PLAN_FILE without its folder);\n"
                             "  copy the plan beside it into OUTPUT_FOLDER.\n");
        return 2;
    }
    const fs::path planFile = fs::absolute(argv[1]);
    // The settings hold Windows-1252 texts.
    const std::string planName = platform::cp1252::fromUtf8(planFile.filename().string());
    const fs::path folder = fs::absolute(argv[2]);
    const fs::path data = folder / "daten";
    std::error_code ec;
    fs::create_directories(data, ec);
    if (!writeSettings(folder, planName))
        return 1;

    SubstContext ctx;
    ctx.Programmordner = folder;
    ctx.Optionen.vtpfad = data / "";
    ctx.Schreibrecht = true;
    auto ini = std::make_unique<tnewinifile>(folder / "vertret0.ini");
    ctx.VertretIni = ini.get();
    LoadPlanListFromSettings(ctx);
    LoadSchoolYear(ctx);
    ctx.Stundenplaene[0].Dateiname = planFile.string(); // the plan as it lies in examples/
    ctx.clock = [] { return date(2026, 12, 14); };
    ctx.Arbeitsdatum = ctx.clock();
    if (!OpenTimetableSlot(ctx, 0))
        return fail("Stundenplan " + planFile.string() + " nicht lesbar"), 1;
    ctx.Stundenplaene[0].StatistikVerknuepft = 1;
    const tdaten2& plan = *ctx.Stundenplaene[0].Plan;
    if (plan.LehrerZahl < 6)
        return fail("zu wenige Lehrer im Stundenplan"), 1;

    // Monday to Wednesday of the week before Christmas.
    if (!writeDay(ctx, date(2026, 12, 14), {1, 4}) || !writeDay(ctx, date(2026, 12, 15), {2}) ||
        !writeDay(ctx, date(2026, 12, 16), {5, 6}))
        return 1;
    ctx.Stundenplaene[0].Dateiname = planName;
    if (!platform::writeFileAtomically(data / kPlanInfoFileName, BuildPlanInfoText(ctx)))
        return fail("planinfo.vt nicht geschrieben"), 1;
    auto statistics = tnewinifile::CreateEmpty(data / "mehr.vt");
    statistics->WriteInteger("Statistik", "Version", 23);
    if (!statistics->Save())
        return fail("mehr.vt nicht geschrieben"), 1;
    // The layouts of the print menu's default entries, beside the day files.
    for (const auto& [kind, name] : {std::pair{'s', "vert_st.ft"}, std::pair{'k', "vert_kl.ft"}, std::pair{'l', "vert_le.ft"}}) {
        tdruckformat2 layout;
        if (!MakeStandardSubstitutionLayout(kind, layout) || !SavePrintLayout(plan, layout, data / name))
            return fail(std::string(name) + " nicht geschrieben"), 1;
        FreePrintLayout(layout);
    }
    // The exam planner's print proposes this one.
    {
        tdruckformat2 layout;
        if (!MakeExamSupervisionLayout(layout) || !SavePrintLayout(plan, layout, data / "_prauf.ft"))
            return fail("_prauf.ft nicht geschrieben"), 1;
        FreePrintLayout(layout);
    }
    ini->ForgetFileName(); // written above; reading it must not change it
    std::printf("Vertretungsdaten geschrieben: %s\n", folder.string().c_str());
    return 0;
}
