// The proposal window of the move-chain search fits a screen of 1280 x 800.

#include "placement/qt_proposal_window.h"

#include "coupled_plan_fixture.h"

#include "plandata/program_state.h"

#include <QLayout>

#include <gtest/gtest.h>

namespace {

using namespace korva;

TEST(ProposalWindow, FitsASmallScreen)
{
    ResetProgramState();
    testing_support::CoupledPlan f;
    f.klasse("5a");
    Tvorschlagform2 window(nullptr, f.plan(), 0);
    window.layout()->activate();
    const QSize least = window.minimumSizeHint();
    EXPECT_LE(least.width(), 1280);
    EXPECT_LE(least.height(), 800);
    EXPECT_LE(window.width(), 1280);
    EXPECT_LE(window.height(), 800);
    ResetProgramState();
}

} // namespace
