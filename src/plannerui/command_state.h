#pragma once
// Which commands of the main window are enabled: each command has a rule over the state of the
// plan and of the long operations that other windows run.

#include <cstdint>

namespace korva {

// U: the plan is usable; S: a search is active; O: a unit pool is open; A: its automatic runs;
// the pool overview window is open.
struct CommandInputs {
    bool usable = false;
    bool search = false;
    bool pool = false;
    bool automatic = false;
    bool overview = false;
    bool pupils = false; // the plan holds pupils (form message 1051)
};

// A conjunction of conditions; 0 is "always".
enum CommandCondition : std::uint8_t {
    kAlways = 0,
    kNeedsUsable = 1,   // U
    kNotSearch = 2,     // not S
    kNotPool = 4,       // not O
    kNeedsPool = 8,     // O
    kNotAutomatic = 16, // not A
    kNotOverview = 32,  // no overview window open
    kNeedsPupils = 64,  // the plan holds pupils
};
using CommandRule = std::uint8_t;

bool IsCommandEnabled(CommandRule rule, const CommandInputs& inputs);

// The inputs as the main window derives them: A only with an open pool.
CommandInputs MakeCommandInputs(bool usable, bool search, bool pool, bool automaticRunning);

// Form message 1054 (MsgBefehlszustand): bit 2 U, bit 1 S, bit 0 O.
CommandInputs CommandInputsFromMessage(std::uint32_t wparam, bool automaticRunning);

} // namespace korva
