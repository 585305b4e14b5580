#pragma once
// Shared fixture of the binary plan tests: a fresh plan, reading with scripted dialogs, and a
// dialog service that answers every box without a script (for the damaged-file sweeps).

#include "binary_plan_encoder.h"

#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "planfile/binary_gen2.h"
#include "platform/dialog_service.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace binary_test_support {

class BinaryPlanFixture : public ::testing::Test {
protected:
    void SetUp() override { korva::ResetProgramState(); }
    void TearDown() override { korva::ResetProgramState(); }

    // A first-generation file that must be read: the version warning is expected.
    bool readOld(const binary_plan_encoder::Gen1File& file)
    {
        testing_support::ScriptedDialogs dialogs;
        dialogs.answer(platform::Button::Ok, "Dateiversion " + std::to_string(file.header.version));
        return korva::ReadBinaryPlan(binary_plan_encoder::Encode(file), *plan, error);
    }
    // A file of either generation whose reading asks nothing.
    bool readSilently(const std::string& bytes)
    {
        testing_support::ScriptedDialogs dialogs;
        return korva::ReadBinaryPlan(bytes, *plan, error);
    }
    bool read(const binary_plan_encoder::Gen2File& file) { return readSilently(binary_plan_encoder::Encode(file)); }

    std::unique_ptr<korva::tdaten2> plan = std::make_unique<korva::tdaten2>();
    std::string error;
};

} // namespace binary_test_support
