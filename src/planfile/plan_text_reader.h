#pragma once
// The reader of the plan file. It empties the plan, reads the tagged lines in order, collects
// one German message per problem, resolves names that refer forward, builds the coupling
// rings, places the lessons and finishes with the repair passes. It trusts nothing in the
// file: every number is checked against the plan's capacities and counts.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

struct tdaten2;

// Largest plan file accepted; a plan at every capacity stays far below it.
inline constexpr std::uintmax_t kMaxPlanFileBytes = 64u << 20;

// True when the file could be loaded and its first line is the header (also for a file
// without lines); the plan then holds everything that could be read, and every problem is
// listed in `messages` (when given). False when the file cannot be loaded or has no header;
// the plan is then empty. Switches the setting `Grossklein` on.
bool ReadPlanTextFile(tdaten2& plan, const std::filesystem::path& file, std::vector<std::string>* messages);
// The same for the file's contents.
bool ReadPlanText(tdaten2& plan, std::string_view text, std::vector<std::string>* messages);

// A read with everything it found. `incomplete` is set when the file shows that it was cut
// short or lost lines (it is empty, its last line has no line end, it lacks the AV line of a
// day, the PKS line of a class or the PRS line of a room, which the writer always writes last,
// or it places lesson units it never defines); the messages then say where. A plan read from
// such a file lacks part of the school's data and must not be trusted as whole.
// `refusal` says why a file was not read (German, Windows-1252, one sentence without its full
// stop); it is empty when the plan was read, or when the binary reader showed its own refusal.
struct PlanReadResult {
    bool ok = false;
    bool incomplete = false;
    std::vector<std::string> messages;
    std::string refusal;
};
PlanReadResult ReadPlanTextResult(tdaten2& plan, std::string_view text);
// The reader itself: `incomplete` (when given) gets the flag above, `refusal` the cause when
// it returns false. The bytes may be Windows-1252 or UTF-8 (plan_text_encoding.h).
bool ReadPlanText(tdaten2& plan, std::string_view bytes, std::vector<std::string>* messages, bool* incomplete,
                  std::string* refusal = nullptr);

// Places one entry while a plan file is read: a lesson unit (> 0) into the plans of every
// teacher and class of its coupling ring, or minus a special hour into the plan that `kind`
// and `index` name (1 teacher, 2 class, 3 room; staff-council and directorate hours go to
// every teacher of that function). 0 placed, 1 already there, 2 not possible.
int PlacePlanEntryFromFile(tdaten2& plan, int entry, std::size_t slot, std::size_t index, int kind);

} // namespace korva
