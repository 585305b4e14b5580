/*
 * Checks how command-line words become start values and whether the start-up helpers take effect.
 * The argument tests hand a QStringList to ParseKorvaArguments and compare the returned fields, so
 * they need no window. The start tests call LoadGermanQtTranslations or InstallPlacingHooks and
 * then look at what a Qt button says or what the slot test answers. The view services are shared
 * by the whole program, which is why the last test resets them when it is done.
 */
#include "plannerui/qt_korva_program.h"

#include "planfile/plan_loading.h"
#include "planviews/view_services.h"

#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "support/test_paths.h"

#include <filesystem>
#include <memory>

#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace korva;

TEST(ProgramArguments, TheFirstArgumentIsThePlanFileMadeAbsolute)
{
    const std::string here = QDir::currentPath().toStdString();
    struct Case {
        QStringList arguments;
        std::string plan;
        QString screenshot;
    };
    // In the third row the second word is ignored. In the last row --screenshot takes the word
    // after it as its value, so the plan is the third word.
    const Case cases[] = {
        {{}, "", {}},
        {{"/schule/Plan.BAL"}, "/schule/Plan.BAL", {}},
        {{"plaene/Plan.bal", "zweites"}, here + "/plaene/Plan.bal", {}},
        {{".BAL"}, ".BAL", {}}, // too short to name a plan file: left as it is
        {{"--screenshot", "/tmp/bild.png", "Plan.BAL"}, here + "/Plan.BAL", "/tmp/bild.png"},
    };
    for (const Case& c : cases) {
        const KorvaArguments parsed = ParseKorvaArguments(c.arguments);
        EXPECT_EQ(parsed.planArgument, c.plan) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(parsed.screenshotFile, c.screenshot);
    }
}

TEST(ProgramArguments, OnlyTheDeveloperSwitchOpensTheDeveloperTools)
{
    EXPECT_FALSE(ParseKorvaArguments({"Plan.BAL"}).developerTools);
    const KorvaArguments parsed = ParseKorvaArguments({"--entwickler", "Plan.BAL"});
    EXPECT_TRUE(parsed.developerTools);
    EXPECT_EQ(parsed.planArgument, QDir::currentPath().toStdString() + "/Plan.BAL") << "the switch is no plan file";
}

TEST(ProgramArguments, UmlautsInThePathBecomeWindows1252)
{
    // The result holds one byte per umlaut: U+00FC becomes 0xFC and U+00E4 becomes 0xE4, where
    // UTF-8 would need two bytes each.
    EXPECT_EQ(ParseKorvaArguments({QString::fromUtf8("/Sch\u00FCler/Pl\u00E4ne.BAL")}).planArgument,
              "/Sch\xFCler/Pl\xE4ne.BAL");
}

TEST(ProgramStart, QtsOwnDialogsSpeakGerman)
{
    ASSERT_TRUE(LoadGermanQtTranslations());
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
}

TEST(ProgramStart, ThePlanViewsAskTheSlotTest)
{
    auto plan = std::make_unique<tdaten2>();
    ASSERT_TRUE(ReadPlanFile(*plan, std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL",
                             nullptr));
    InstallPlacingHooks();
    ASSERT_TRUE(viewServices().slotTest);
    // The slot of a placed lesson is busy for another unit of its teacher, and some slot is free.
    const TLehrer& teacher = *plan->Lehrer[1];
    // Slots and units count from 1, so 0 means nothing found yet, and the loop conditions use that
    // to stop at the first hit.
    int busy = 0, unitOfTeacher = 0;
    for (int s = 1; s <= plan->SlotZahl && !busy; ++s)
        if (teacher.Plan[static_cast<std::size_t>(s)] > 0)
            busy = s;
    for (int u = 1; u <= plan->EinheitenZahl && !unitOfTeacher; ++u)
        if (plan->Einheiten[static_cast<std::size_t>(u)]->Lehrer == 1 && u != teacher.Plan[static_cast<std::size_t>(busy)])
            unitOfTeacher = u;
    EXPECT_NE(viewServices().slotTest(*plan, 1, programState().SetzTests, unitOfTeacher, busy), 0);
    EXPECT_EQ(viewServices().slotTest(*plan, 1, programState().SetzTests, 0, busy), -1);
    ResetViewServices();
}
