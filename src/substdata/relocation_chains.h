#pragma once
// Relocation chains on the day of an entry: the absent teacher's lesson is filled by a teacher
// of the same classes who moves one of his lessons into the gap; the gap that leaves is filled
// the same way, until the last gap lies at the edge of the classes' day, where the lesson can
// simply fall away. The search tries every period recursively, so it lets the caller keep the
// window responsive and stop it ("Abbrechen").

#include "substdata/grid_columns.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace korva {

class SubstContext;
struct SubstitutionWarnings;
struct TTagesplan;

inline constexpr std::size_t kMaxChains = 250;

// Called between tries: handles pending window messages and answers false once the user has
// asked to stop.
using ChainSearchPoll = std::function<bool()>;

// Fills `chains` (emptied first) with the chains of at most `maxLength` steps (1..5) for the
// entry, best first; equal scores keep the order in which they were found. False when the poll
// stopped the search (the chains found so far stay in the list). The day is left as found.
bool SearchRelocationChains(SubstContext& ctx, TTagesplan& day, std::size_t entry, std::size_t maxLength,
                            TKettenliste& chains, const ChainSearchPoll& poll = {});
// The window of days the chain window offers: source lessons from `daysBack` school days before
// the entry's day to `daysForward` after it (only from each gap's day on with `onlyForward`),
// within the entry's week with `withinWeek`. Each step's slot carries its source's day offset
// from the gap's day in the high byte.
struct ChainWindow {
    std::size_t daysBack = 0;
    std::size_t daysForward = 0;
    bool onlyForward = true;
    bool withinWeek = true;
};
bool SearchRelocationChains(SubstContext& ctx, TTagesplan& day, std::size_t entry, const ChainWindow& window,
                            std::size_t maxLength, TKettenliste& chains, const ChainSearchPoll& poll = {});

// Carries out chain `chain`: the entry becomes an instead lesson of the first teacher, each
// further gap an instead entry of the next, the last moved lesson's slot "verlegt auf ". Every
// row keeps its teacher's room, and each substitute gets a room for the lesson he brings and
// the warnings a plain substitution gives (no lesson before, away the day before, a free period
// before the afternoon where the last lesson leaves). One undo group. False, with nothing
// changed, when the chain does not exist or the day is full.
bool ExecuteRelocationChain(SubstContext& ctx, TTagesplan& day, std::size_t& entry, const TKettenliste& chains,
                            std::size_t chain, SubstitutionWarnings& warnings);

// Swap chains on the entry's day: like a relocation chain, but it ends where the absent teacher
// himself is free at the last freed slot and holds his lesson there (a lesson swap). The last
// step of each chain is the absent teacher's, moving into the last gap.
bool SearchSwapChains(SubstContext& ctx, TTagesplan& day, std::size_t entry, std::size_t maxLength,
                      TKettenliste& chains, const ChainSearchPoll& poll = {});
bool SearchSwapChains(SubstContext& ctx, TTagesplan& day, std::size_t entry, const ChainWindow& window,
                      std::size_t maxLength, TKettenliste& chains, const ChainSearchPoll& poll = {});

// Carries out swap chain `chain`: every gap becomes a "statt " entry of the teacher who moves in,
// marked as a swap, with rooms and warnings as for a relocation chain. One undo group; false,
// with the first assignment taken back, when the day is full or the chain does not exist.
bool ExecuteSwapChain(SubstContext& ctx, TTagesplan& day, std::size_t& entry, const TKettenliste& chains,
                      std::size_t chain, SubstitutionWarnings& warnings);

// Flags of `FindInsteadLessonForTeacher`.
namespace InsteadLessonFlag {
inline constexpr std::uint32_t AnyLesson = 0x2;  // only some lesson of the classes, not at their day's edge
inline constexpr std::uint32_t SameDay = 0x4;
inline constexpr std::uint32_t LaterDay = 0x8;
inline constexpr std::uint32_t Early = 0x800;    // the lesson found lies in periods 1 to 3
} // namespace InsteadLessonFlag

// A lesson of the teacher with the entry's classes that he could hold instead of the missing one,
// as school-day offset * 256 + slot; 0 when none. A late lesson at the edge of the classes' day
// is preferred, on the entry's day first, then on the following school days; failing both, any
// lesson of the teacher with exactly these classes.
std::uint16_t FindInsteadLessonForTeacher(SubstContext& ctx, TTagesplan& day, std::size_t entry, std::size_t teacher,
                                          std::uint32_t& flags);

} // namespace korva
