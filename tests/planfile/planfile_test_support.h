#pragma once
// Every plan file test starts from the program's start values: the reader switches
// `Grossklein` on and sets `Kernstundengrenze`, and no test may see another test's values.

#include "planfile/plan_text_reader.h"

#include "plandata/program_state.h"

#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace planfile_tests {

class PlanFileTest : public ::testing::Test {
protected:
    PlanFileTest()
    {
        korva::ResetProgramState();
        korva::ResetProgramState();
    }
    ~PlanFileTest() override
    {
        korva::ResetProgramState();
        korva::ResetProgramState();
    }
    testing_support::ScriptedDialogs dialogs;
};

// True when some message contains the text.
inline bool HasMessage(const std::vector<std::string>& messages, std::string_view text)
{
    for (const std::string& m : messages)
        if (m.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace planfile_tests
