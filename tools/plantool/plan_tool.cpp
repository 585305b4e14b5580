#include "plantool/plan_tool.h"

#include "checks/plan_tests.h"

#include "plantool/auto_run.h"
#include "plantool/placed_plan_check.h"

#include "checks/plan_consistency.h"
#include "planfile/plan_loading.h"
#include "planfile/plan_text_writer.h"
#include "plandata/coupling_rings.h"
#include "plandata/program_state.h"
#include "plandata/hour_counts.h"
#include "plandata/tdaten2.h"
#include "plandata/teacher_evaluation.h"
#include "placement/place_unit.h"

#include "platform/cp1252.h"
#include "platform/files.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace korva::plantool {

namespace {

std::string utf8(const std::string& cp1252) { return platform::cp1252::toUtf8(cp1252); }

// "Die Datei NAME ..." with the name as typed (UTF-8) and the rest of the text in Windows-1252.
std::string aboutFile(const std::string& name, const std::string& rest)
{
    return "Die Datei " + name + utf8(rest) + "\n";
}

// The file named on the command line must be a regular file that can be opened; anything else
// (a missing path, a folder, a device or pipe that would block or never end) is refused here,
// before the loading routine would ask whether to try again.
bool checkInputFile(const std::string& name, std::ostream& err)
{
    auto refuse = [&](const std::string& causeCp1252) {
        err << aboutFile(name, " konnte nicht ge\xF6" "ffnet werden: " + causeCp1252 + ".");
        return false;
    };
    if (name.empty())
        return refuse(platform::describeErrno(ENOENT));
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return refuse(platform::describeErrno(errno));
    struct stat info {};
    const bool statted = ::fstat(fd, &info) == 0;
    const int statError = errno;
    ::close(fd);
    if (!statted)
        return refuse(platform::describeErrno(statError));
    if (S_ISDIR(info.st_mode))
        return refuse(platform::describeErrno(EISDIR));
    if (!S_ISREG(info.st_mode))
        return refuse("Der Name bezeichnet keine gew\xF6hnliche Datei");
    return true;
}

// With --consistency the loaded plan also goes through the planner's consistency check; its
// lines are printed (the repairs stay in memory, the file is not written).
int runCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const bool consistency = args.size() > 1;
    if (consistency && args[1] != "--consistency") {
        err << "plantool check: unbekannte Angabe " << args[1] << ".\n";
        return kExitNotLoaded;
    }
    auto plan = std::make_unique<tdaten2>();
    int status = LoadPlan(args[0], *plan, out, err);
    if (status == kExitNotLoaded)
        return status;
    out << utf8(FormatSummary(SummarizePlan(*plan))) << '\n';
    if (consistency) {
        std::vector<std::string> lines;
        std::uint16_t findings = 0;
        // The room recount of the check is meant for the open plan; here that is the plan read.
        tdaten2* const previous = programState().AktuellerPlan;
        programState().AktuellerPlan = plan.get();
        const bool sound = CheckPlanData(*plan, CheckReport{lines, findings, CheckMode::Quiet});
        programState().AktuellerPlan = previous;
        for (const std::string& line : lines)
            out << utf8(line) << '\n';
        out << utf8("Konsistenzpr\xFC" "fung: " + std::to_string(findings) + " Befund(e)") << '\n';
        if (!sound || findings != 0)
            status = kExitMessages;
    }
    return status;
}

int runRoundtrip(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    auto plan = std::make_unique<tdaten2>();
    const int status = LoadPlan(args[0], *plan, out, err);
    if (status == kExitNotLoaded)
        return status;
    if (const std::string cause = WritePlanTextFileCause(*plan, fs::path(args[1]), CurrentPlanFileSettings());
        !cause.empty()) {
        err << aboutFile(args[1], " konnte nicht fehlerfrei gespeichert werden: " + cause + ".");
        return kExitNotWritten;
    }
    return status;
}

int runStats(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    auto plan = std::make_unique<tdaten2>();
    const int status = LoadPlan(args[0], *plan, out, err);
    if (status == kExitNotLoaded)
        return status;
    PrintingDialogs boxes([&](const std::string& line) { out << utf8(line) << '\n' << std::flush; });
    const PlacedPlanReport report = CheckPlacedPlan(*plan);
    out << utf8(FormatPlacedPlanReport(*plan, report));
    return report.problems.empty() && report.classGaps.empty() && boxes.shown() == 0 ? status : kExitMessages;
}

// The teachers' side of a placed plan: who lost the free days `FreieTage` asks for, and the
// program's own rating of every teacher's plan with its sum.
int runTeachers(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    auto plan = std::make_unique<tdaten2>();
    const int status = LoadPlan(args[0], *plan, out, err);
    if (status == kExitNotLoaded)
        return status;
    long total = 0;
    std::vector<std::string> lost;
    for (std::size_t t = 1; t <= plan->LehrerZahl; ++t) {
        const TLehrer* l = plan->teacher(t);
        if (!l)
            continue;
        total += EvaluateTeacherPlan(*plan, t, programState().Settings);
        TAuswahlMenge days;
        if (CheckTeacherFreeDays(*plan, t, days) == 2)
            lost.push_back(std::string(l->Kuerzel) + " (" + std::to_string(l->FreieTage) + ")");
    }
    std::string text = "Lehrkr\xE4" "fte ohne die n\xF6tigen freien Tage: " + std::to_string(lost.size());
    for (std::size_t i = 0; i < lost.size(); ++i)
        text += (i ? ", " : ": ") + lost[i];
    out << utf8(text) << '\n' << "Bewertung der Lehrerpl" << utf8("\xE4") << "ne (Summe): " << total << '\n';
    // The findings of two plan tests of the plan tests window: the teachers' rules (daily
    // maximum, free days, ...) and lessons on consecutive days.
    TAuswahlMenge everyTeacher;
    for (std::size_t t = 1; t <= plan->LehrerZahl; ++t)
        IncludeSetMember(t, everyTeacher);
    TestResult rules;
    RunPlanTest(*plan, PlanTest::TeacherRules, everyTeacher, rules);
    TestResult days;
    RunPlanTest(*plan, PlanTest::ConsecutiveDays, TAuswahlMenge{}, days);
    out << "Verletzung von Vorgaben: " << rules.count << '\n' << "Aufeinanderfolgende Tage: " << days.count << '\n';
    // The teachers' free periods between their lessons, counted as the gap statistics of the
    // plan tests counts them (with the N flag the pause between morning and afternoon too).
    long gaps = 0;
    int most = 0;
    std::string mostName;
    for (std::size_t t = 1; t <= plan->LehrerZahl; ++t) {
        const TLehrer* l = plan->teacher(t);
        if (!l)
            continue;
        const TeacherGapCount count = CountTeacherGaps(*plan, t);
        const int hours = (l->Flags & 0x1) != 0 ? count.gapHours2 : count.gapHours1;
        gaps += hours;
        if (hours > most) {
            most = hours;
            mostName = l->Kuerzel.str();
        }
    }
    out << utf8("L\xFC" "cken in Lehrerpl\xE4nen (Summe): ") << gaps << '\n'
        << utf8("Meiste L\xFC" "cken einer Lehrkraft: ") << most << (most > 0 ? " (" + utf8(mostName) + ")" : "") << '\n';
    // With --details the findings themselves, as the plan tests window lists them.
    if (args.size() > 1 && args[1] == "--details")
        for (const TestResult* result : {&rules, &days})
            for (const std::string& line : result->lines)
                out << utf8(line) << '\n';
    return lost.empty() ? status : kExitMessages;
}

struct Command {
    std::string_view name;
    std::size_t argumentCount;
    std::size_t optionalArguments; // further arguments the command may take
    std::string_view arguments; // for the usage text
    std::string_view purpose;   // Windows-1252
    int (*run)(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
};

// A new command is one more line here.
constexpr std::array kCommands{
    Command{"check", 1, 1, "DATEI [--consistency]",
            "liest die Plandatei und zeigt ihre Meldungen und eine Zusammenfassung; mit --consistency "
            "auch die Befunde der Konsistenzpr\xFC" "fung der Plandaten",
            runCheck},
    Command{"roundtrip", 2, 0, "EIN AUS", "liest EIN und schreibt den Plan nach AUS", runRoundtrip},
    Command{"stats", 1, 0, "DATEI",
            "Stunden je Klasse und Lehrkraft, Kollisionen und Regelverst\xF6\xDF" "e im gesetzten Plan",
            runStats},
    Command{"teachers", 1, 1, "DATEI [--details]",
            "Lehrkr\xE4" "fte, deren freie Tage (FreieTage) nicht mehr einzuhalten sind, und die Summe der "
            "Bewertungen der Lehrerpl\xE4ne, dazu die Befunde der Plantests \"Verletzung von Vorgaben\" und "
            "\"Aufeinanderfolgende Tage\" und die L\xFC" "cken der Lehrerpl\xE4ne (Summe und die meisten einer Lehrkraft); "
            "mit --details jeder Befund",
            runTeachers},
    Command{"auto", 2, 5, "EIN AUS [--seconds N] [--seed N] [--improve]",
            "verplant alle offenen Einheiten mit der Automatik und schreibt den Plan nach AUS "
            "(gleiche Eingabe und gleicher --seed geben das gleiche Ergebnis, solange die Zeit reicht); mit "
            "--improve nutzt ein fr\xFCh kompletter Plan die restliche Zeit f\xFCr bessere Lehrerpl\xE4ne",
            RunAutomatic},
};

void printUsage(std::ostream& err)
{
    err << "Aufruf:\n";
    for (const Command& c : kCommands)
        err << "  plantool " << c.name << ' ' << c.arguments << "\n      " << utf8(std::string(c.purpose)) << '\n';
    err << "  plantool --help\n      zeigt diese Hilfe\n";
    err << "Ende mit 0: ohne Meldung, 1: mit Meldungen (stats: oder Problemen), "
           "2: Datei nicht lesbar oder falscher Aufruf, 3: Ausgabe nicht geschrieben.\n";
}

} // namespace

// The read every command starts with: the reader's boxes and messages go to `out` line by line.
// Gives kExitClean, kExitMessages or kExitNotLoaded.
int LoadPlan(const std::string& name, tdaten2& plan, std::ostream& out, std::ostream& err)
{
    if (!checkInputFile(name, err))
        return kExitNotLoaded;
    PrintingDialogs boxes([&](const std::string& line) { out << utf8(line) << '\n' << std::flush; });
    // Nobody is there to answer whether to try again: the cause goes into the refusal instead.
    const bool asked = programState().FileErrorQuestion;
    programState().FileErrorQuestion = false;
    const PlanReadResult read = ReadPlanFileResult(plan, fs::path(name));
    programState().FileErrorQuestion = asked;
    for (const std::string& message : read.messages)
        out << utf8(OneLine(message)) << '\n';
    if (!read.ok) {
        err << aboutFile(name, " konnte nicht ge\xF6" "ffnet werden" +
                                   (read.refusal.empty() ? std::string() : ": " + read.refusal) + ".");
        return kExitNotLoaded;
    }
    const std::vector<std::string>& messages = read.messages;
    // The planner recounts the hour totals after every load it accepts; so does the tool.
    RecountAllHours(plan);
    return messages.empty() && boxes.shown() == 0 ? kExitClean : kExitMessages;
}

int RunPlanTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    // Asked for, the usage is the answer and goes to the normal output.
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h" || arguments[0] == "hilfe")) {
        printUsage(out);
        return kExitClean;
    }
    if (!arguments.empty())
        for (const Command& c : kCommands)
            if (arguments[0] == c.name) {
                if (arguments.size() < c.argumentCount + 1 ||
                    arguments.size() > c.argumentCount + c.optionalArguments + 1) {
                    err << "plantool " << c.name << ": erwartet " << c.arguments << ".\n";
                    printUsage(err);
                    return kExitNotLoaded;
                }
                return c.run(std::vector<std::string>(arguments.begin() + 1, arguments.end()), out, err);
            }
    if (!arguments.empty())
        err << "plantool: " << (arguments[0].starts_with('-') ? "unbekannte Angabe " : "unbekannter Befehl ")
            << arguments[0] << ".\n";
    printUsage(err);
    return kExitNotLoaded;
}

// --- summary ---

PlanSummary SummarizePlan(const tdaten2& plan)
{
    PlanSummary s;
    s.classes = plan.KlassenZahl;
    s.teachers = plan.LehrerZahl;
    s.subjects = plan.FaecherZahl;
    s.rooms = plan.RaeumeZahl;
    s.units = plan.EinheitenZahl;
    s.couplings = plan.KopplungenZahl;
    s.slotsPerWeek = plan.SlotZahl;
    std::vector<bool> seen(plan.EinheitenZahl + 1u, false);
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const TEinheit* e = plan.unit(u);
        if (!e || seen[u])
            continue;
        ForEachRingUnit(plan, u, [&](std::size_t member) { seen[member] = true; });
        s.hoursWanted += e->Wochenstunden;
        s.hoursPlaced += e->Verplant;
    }
    return s;
}

std::string FormatSummary(const PlanSummary& s)
{
    return std::to_string(s.classes) + " Klassen, " + std::to_string(s.teachers) + " Lehrkr\xE4" "fte, " +
           std::to_string(s.subjects) + " F\xE4" "cher, " + std::to_string(s.rooms) + " R\xE4" "ume, " +
           std::to_string(s.units) + " Unterrichtseinheiten, " + std::to_string(s.couplings) + " Kopplungen, " +
           std::to_string(s.hoursWanted) + " Stunden gew\xFCnscht, " + std::to_string(s.hoursPlaced) +
           " verplant, " + std::to_string(s.slotsPerWeek) + " Slots pro Woche";
}

std::string OneLine(const std::string& text)
{
    std::string line;
    bool lineBreak = false;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            lineBreak = true;
            continue;
        }
        if (lineBreak && !line.empty())
            line += ' ';
        lineBreak = false;
        line += c;
    }
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

// --- message boxes ---

PrintingDialogs::PrintingDialogs(std::function<void(const std::string& line)> print)
    : m_print(std::move(print)), m_previous(&platform::dialogs())
{
    platform::setDialogService(this);
}

PrintingDialogs::~PrintingDialogs() { platform::setDialogService(m_previous); }

platform::Button PrintingDialogs::message(const platform::Message& message)
{
    ++m_shown;
    m_print(OneLine(message.text));
    return platform::closeAnswer(message.buttons);
}

int PrintingDialogs::modal(const platform::ModalRequest& request)
{
    ++m_shown;
    m_print("Fenster " + request.name + " nicht angezeigt");
    return 0;
}

} // namespace korva::plantool
