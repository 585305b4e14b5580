/*
 * Checks how command line arguments become the plan file and the screenshot file, and that Qt's
 * own buttons appear in German. A relative plan path is completed with the current directory, and
 * umlauts end up as single Windows-1252 bytes.
 */
#include "plannerui/qt_korva_program.h"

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
    // --screenshot takes the argument after it, so the plan is the first one left over; a further
    // one such as "zweites" has no effect.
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

TEST(ProgramArguments, UmlautsInThePathBecomeWindows1252)
{
    EXPECT_EQ(ParseKorvaArguments({QString::fromUtf8("/Sch\u00FCler/Pl\u00E4ne.BAL")}).planArgument,
              "/Sch\xFCler/Pl\xE4ne.BAL");
}

TEST(ProgramStart, QtsOwnDialogsSpeakGerman)
{
    // The translations have to be loaded before the box is created, because its button takes its
    // text then.
    ASSERT_TRUE(LoadGermanQtTranslations());
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
}
