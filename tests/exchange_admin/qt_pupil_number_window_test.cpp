/*
 * Loads a pupil list into the window Tsdzahlenform and follows the numbers from there into the
 * plan. The window gets the open plan and a working copy of it: transfers go into the copy, and
 * the open plan receives them with OK. The helper window() queues the file dialog's answer, starts
 * the loading and hands back a window whose tables are filled. The tests then edit the class grid
 * or press the buttons and compare the two plans.
 */
#include "exchange_admin/qt_pupil_number_window.h"

#include "coupled_plan_fixture.h"
#include "plandata/tdaten2.h"
#include "platform/qt_text.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <fstream>

using namespace korva;
using namespace korva::exchange;
using testing_support::CopyOf;
using testing_support::CoupledPlan;
using testing_support::PlanDifferences;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;

namespace {

struct PupilWindow : ::testing::Test {
    TempDir dir;
    ScriptedDialogs dialogs;
    CoupledPlan open;
    std::size_t k7a = 0, lead = 0;

    void SetUp() override
    {
        k7a = open.klasse("7a", 7);
        open.klasse("7b", 7);
        const auto sp = open.subject("Sp");
        open.plan().subject(sp)->Langname = "Sport";
        const auto a = open.teacher("A"), b = open.teacher("B");
        // Two units of the same class and subject with teachers A and B, coupled with each other.
        // This is what makes sport in 7a a split subject with two groups.
        lead = open.unit(a, k7a, sp);
        open.couple({lead, open.unit(b, k7a, sp)});
        open.plan().LeiteinheitenZahl = 1;
        // The file in the ANSI code page, with a header line and partial classes of 7b.
        std::ofstream out(dir / "schueler.txt", std::ios::binary);
        out << "\"Name\";\"Vorname\";\"Klasse\";\"Gruppe\";\"G\";\"Jgst\"\r\n";
        // Ten pupils of 7a, the first four marked M and the other six W, so the class has 10
        // pupils of whom 4 are male. The last field puts them in Sp.
        for (int i = 0; i < 10; ++i)
            out << "\"M\xFCller" << i << "\";\"X\";\"7a\";\"\";\"" << (i < 4 ? "M" : "W") << "\";\"7\";\"Sp\"\r\n";
        // One pupil in group 1 and one in group 2 of 7b, which the window treats as the two
        // classes 7b1 and 7b2.
        out << "\"Berg\";\"Y\";\"7b\";\"1\";\"W\";\"7\"\r\n\"Cem\";\"Z\";\"7b\";\"2\";\"M\";\"7\"\r\n";
    }
    std::unique_ptr<Tsdzahlenform> window()
    {
        // The copy is made anew for each window, so nothing a cancelled window had written is
        // carried into the next.
        auto w = std::make_unique<Tsdzahlenform>(open.plan(), CopyOf(open.plan()));
        dialogs.answerModal("AsvSchuelerOeffnen", [this](void* d) {
            static_cast<QFileDialog*>(d)->selectFile(QString::fromStdString((dir / "schueler.txt").string()));
            return int(QDialog::Accepted);
        });
        w->asvexp_ladenClick();
        return w;
    }
};

TEST_F(PupilWindow, LoadingShowsTheTables)
{
    auto w = window();
    EXPECT_EQ(w->import().pupilCount(), 12u) << "the header has no year level 7";
    EXPECT_EQ(w->importedLabel->text(), platform::toQString("12 Sch\xFCler importiert"));
    EXPECT_TRUE(w->windowTitle().startsWith(platform::toQString("Sch\xFClerzahlen, geteilte F\xE4" "cher  ASVExport:")));
    EXPECT_TRUE(w->PageControl1->isTabVisible(1));
    EXPECT_TRUE(w->Button7->isEnabled());
    // One row each for 7a, 7b1 and 7b2. Column 3 holds the plan class, which is filled in by
    // itself where the names agree.
    ASSERT_EQ(w->asv_kgrid->rowCount(), 3);
    EXPECT_EQ(w->asv_kgrid->item(0, 3)->text(), QStringLiteral("7a"));
    EXPECT_EQ(w->asv_kgrid->item(1, 3)->text(), QString()) << "7b1 is no plan class";
    // Pupils count from 1, so the first of the file is at index 1.
    EXPECT_EQ(w->import().pupils[1].name, "M\xFCller" "0");
    EXPECT_TRUE(w->ZusammenBtn->isEnabled());
    EXPECT_FALSE(w->AenderungenBtn->isEnabled());
}

TEST_F(PupilWindow, MappingAndMergingInTheClassGrid)
{
    auto w = window();
    // Setting the text of a cell sets off the same check as typing into it.
    w->asv_kgrid->item(1, 3)->setText(QStringLiteral("zz"));
    EXPECT_EQ(w->asv_kgrid->item(1, 3)->text(), QString()) << "a name that is no class is cleared";
    // Column 2 is the ASV class. Giving both parts the same name merges them with the next button:
    // three rows become two, and the pupil count in column 4 is 1 + 1 = 2. The merged name is a
    // plan class, so column 3 is now filled.
    w->asv_kgrid->item(1, 2)->setText(QStringLiteral("7b"));
    w->asv_kgrid->item(2, 2)->setText(QStringLiteral("7b"));
    EXPECT_TRUE(w->AenderungenBtn->isEnabled());
    w->AenderungenBtnClick();
    ASSERT_EQ(w->asv_kgrid->rowCount(), 2);
    EXPECT_EQ(w->asv_kgrid->item(1, 3)->text(), QStringLiteral("7b"));
    EXPECT_EQ(w->asv_kgrid->item(1, 4)->text(), QStringLiteral("2"));
}

TEST_F(PupilWindow, TransferWritesTheWorkingPlanAndOkTakesItOver)
{
    const auto before = CopyOf(open.plan());
    {
        // This window is cancelled, so the numbers already written to its copy must vanish with
        // it.
        auto w = window();
        w->SzUebernehmenBtnClick();
        EXPECT_EQ(platform::fromQString(w->ListBox1->item(0)->text()), "SZ Klasse 7a neu: 10  alt:" +
                                                                             std::to_string(before->schoolClass(k7a)->Schuelerzahl));
        EXPECT_EQ(PlanDifferences(open.plan(), *before), "") << "only the working copy changed so far";
        w->Button9->click();
        EXPECT_FALSE(w->planChanged());
    }
    EXPECT_EQ(PlanDifferences(open.plan(), *before), "");
    // A second window goes through the same steps but ends with OK, which carries its copy over
    // into the open plan.
    auto w = window();
    w->SzUebernehmenBtnClick();
    w->Button7Click();
    EXPECT_TRUE(w->planChanged());
    EXPECT_EQ(open.plan().schoolClass(k7a)->Schuelerzahl, 10);
    EXPECT_EQ(open.plan().schoolClass(k7a)->SchuelerzahlMaennlich, 4);
}

TEST_F(PupilWindow, SplitSubjectsOnTheSecondPage)
{
    auto w = window();
    w->GeteilteFaecherBtnClick();
    ASSERT_EQ(w->FListbox2->count(), 1);
    // The list pads its columns with blanks, while the distribution text below has separators of
    // its own: two blanks after a click on an entry, a semicolon after Button12.
    EXPECT_EQ(w->FListbox2->item(0)->text(), QStringLiteral("7a    Sp    (A,B)"));
    w->FListbox2->setCurrentRow(0);
    ASSERT_FALSE(w->distribution().empty());
    EXPECT_EQ(w->distribution()[0], "7a  Sport  2 Gruppen  10 SuS") << "a clicked entry always uses two blanks";
    w->setzencb->setChecked(true);
    w->Button12Click();
    EXPECT_EQ(w->distribution()[0], "7a;Sport;2 Gruppen;10 SuS");
    // With setzencb ticked the group size is written to the unit: 10 pupils in 2 groups make 5.
    // The index lead is valid here because the working plan is a copy of the open one.
    EXPECT_EQ(w->import().work().unit(lead)->Schuelerzahl, 5);
    EXPECT_NE(open.plan().unit(lead)->Schuelerzahl, 5) << "the open plan waits for OK";
}

TEST_F(PupilWindow, TwoAsvClassesForOnePlanClassAreRefused)
{
    auto w = window();
    // Row 0 already stands for 7a, so two ASV classes now claim the same plan class. The transfer
    // stops with a message, and the empty list shows that no number was passed on.
    w->asv_kgrid->item(1, 3)->setText(QStringLiteral("7a"));
    dialogs.answer(platform::Button::Ok, "Diese Korva-Klassen werden in mehreren ASV-Klassen verwendet.");
    w->SzUebernehmenBtnClick();
    EXPECT_EQ(w->ListBox1->count(), 0);
}

} // namespace
