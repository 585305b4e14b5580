#pragma once
// The example school read once per test, with the undo ring and the teacher-assignment undo that
// the teaching-load windows write into.

#include "distribution/teacher_assignment.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "planfile/plan_loading.h"

#include "support/scripted_dialogs.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace distribution_testing {

inline const std::filesystem::path kExamplePlan =
    std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL";

class ExampleSchoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<std::string> messages;
        ASSERT_TRUE(korva::ReadPlanFile(plan, kExamplePlan, &messages));
        ASSERT_TRUE(korva::CreateUndoRing());
        korva::ClearTeacherAssignmentUndo();
    }
    void TearDown() override
    {
        korva::ClearTeacherAssignmentUndo();
        korva::FreeUndoRing();
    }

    testing_support::ScriptedDialogs dialogs;
    korva::tdaten2 plan;
};

} // namespace distribution_testing
