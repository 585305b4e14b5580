#pragma once
// The command-line tool for plan files: checking a file with the program's own loading routine,
// writing it again with the program's writer, and the hours and problems of its placed plan.
// Plain C++ over the plan libraries, so it runs without a display; `main` only hands over the
// arguments and the two output streams.

#include "platform/dialog_service.h"

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

namespace plantool {

// Exit status of every command.
inline constexpr int kExitClean = 0;      // loaded without a message (stats: and no problem)
inline constexpr int kExitMessages = 1;   // loaded, with reader messages or boxes (stats: or problems)
inline constexpr int kExitNotLoaded = 2;  // the file could not be read or loaded, or a wrong call
inline constexpr int kExitNotWritten = 3; // roundtrip: the output file could not be written

// Runs one command; `arguments` excludes the program name. Lines on `out` and `err` are UTF-8.
int RunPlanTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// The read every command starts with: the reader's boxes and messages go to `out` line by
// line; the hour totals are recounted. Gives kExitClean, kExitMessages or kExitNotLoaded.
int LoadPlan(const std::string& name, tdaten2& plan, std::ostream& out, std::ostream& err);

// The counts of the summary line of a plan.
struct PlanSummary {
    std::size_t classes = 0;
    std::size_t teachers = 0;
    std::size_t subjects = 0;
    std::size_t rooms = 0;
    std::size_t units = 0;
    std::size_t couplings = 0;
    // Every coupling ring counts once, with the hours of its first unit.
    std::size_t hoursWanted = 0;
    std::size_t hoursPlaced = 0;
    std::size_t slotsPerWeek = 0;
    bool operator==(const PlanSummary&) const = default;
};
PlanSummary SummarizePlan(const tdaten2& plan);
// One line, Windows-1252.
std::string FormatSummary(const PlanSummary& summary);

// A message text on one line: each run of line breaks becomes one blank, blanks at both ends go.
std::string OneLine(const std::string& text);

// The dialog service of the tool: every message box becomes one line for `print` (Windows-1252)
// and is answered as closing it would answer; a modal window is named and answered as cancelled.
// Installs itself and puts the previous service back when it goes.
class PrintingDialogs final : public platform::DialogService {
public:
    explicit PrintingDialogs(std::function<void(const std::string& line)> print);
    ~PrintingDialogs() override;
    PrintingDialogs(const PrintingDialogs&) = delete;
    PrintingDialogs& operator=(const PrintingDialogs&) = delete;

    platform::Button message(const platform::Message& message) override;
    int modal(const platform::ModalRequest& request) override;

    // How many boxes and windows were shown.
    int shown() const { return m_shown; }

private:
    std::function<void(const std::string&)> m_print;
    platform::DialogService* m_previous;
    int m_shown = 0;
};

} // namespace plantool
} // namespace korva
