#pragma once
// The day of the layout tests (Monday 11.3.2024 with three substitution lines) with a memory
// credential store installed and the standard substitution layout saved as "vert_st.ft".

#include "day_plan_fixture.h"

#include "platform/credential_store.h"
#include "printing/layout_file.h"
#include "printing/print_layout.h"
#include "substlayouts/subst_layout_sections.h"

namespace publish_tests {

class PublishTest : public day_plan_fixture::DayPlanTest {
protected:
    PublishTest()
    {
        m_previous = platform::setCredentialStore(&store);
        ctx.Programmordner = folder.path();
        korva::tdruckformat2 layout;
        EXPECT_TRUE(korva::MakeStandardSubstitutionLayout('s', layout));
        EXPECT_TRUE(korva::SavePrintLayout(plan(), layout, folder.path() / "vert_st.ft"));
    }
    ~PublishTest() override { platform::setCredentialStore(m_previous); }

    platform::MemoryCredentialStore store;

private:
    platform::CredentialStore* m_previous = nullptr;
};

} // namespace publish_tests
