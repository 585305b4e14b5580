// The substitution planner's dialogs speak in the labels' font of the settings, and so does
// every child that has no font of its own.

#include "substdialogs/qt_freed_teachers_window.h"
#include "substdialogs/qt_diagnosis_window.h"
#include "substdialogs/qt_relocation_chain_window.h"
#include "substdialogs/qt_changed_rooms_window.h"
#include "substdialogs/qt_instead_lesson_dialog.h"
#include "substdialogs/qt_supervision_choice.h"
#include "substdialogs/qt_substitute_teacher_choice.h"
#include "substdialogs/qt_substitute_room_choice.h"

#include "../substui/session_fixture.h"

#include "plandata/display_colors.h"
#include "plandata/entity_kinds.h"
#include "plandata/ini_file.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_plan_fonts.h"
#include "platform/qt_text.h"
#include "printing/page_metrics.h"
#include "printing/print_layout.h"
#include "printing/printing_services.h"
#include "substdata/day_records.h"
#include "substdata/statistics.h"
#include "substui/day_grids_model.h"
#include "substui/qt_absence_copy.h"
#include "substui/qt_backup_import.h"
#include "substui/qt_day_grids.h"
#include "substui/qt_absence_statistics_window.h"
#include "substui/qt_substitution_main_window.h"
#include "substui/qt_teacher_statistics_export.h"
#include "substui/qt_extra_work_statistics_window.h"
#include "substui/qt_teacher_month_editor.h"
#include "substui/qt_statistics_deletion_dialog.h"
#include "substui/qt_plan_organisation.h"
#include "substui/qt_subst_layout_assistant.h"
#include "substui/substitution_settings.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace korva;
using namespace subst_ui_tests;

namespace {

// Drops the callback it is given, so the timed warning can't run out while the test shows it and
// reads its font.
class IdleTimer : public WarningTimer {
public:
    void start(int, std::function<void()>) override {}
    void stop() override {}
};

// The main window on Monday 14.12.26 of the example school, with a label font no window has by
// chance.
class LabelFont : public ::testing::Test {
protected:
    LabelFont()
    {
        // The fonts and the page metrics belong to the whole process, not to this fixture. They
        // are saved before the main window is built, so that the destructor puts back what was
        // there before the test.
        savedFont = programState().Fonts.beschriftungF;
        savedMetrics = printingServices().PageMetrics;
        // The example data must be in the folder before the main window is built on it.
        CopyExampleData(folder.path());
        form = std::make_unique<TDremola2Haupt>(folder.path(), EnvironmentFor(folder.path(), Date(2026, 12, 14), &clock));
        form->RunStartStep();
        QApplication::processEvents();
        // Set after the start step, so that nothing the start step does to the fonts can replace
        // it. The dialogs are built later and find this font in place.
        programState().Fonts.beschriftungF = {"DejaVu Serif", 15};
        statistics = tnewinifile::CreateEmpty(folder.path() / "mehr.vt");
    }
    ~LabelFont() override
    {
        // The window is closed here but destroyed only with the members, after this body. Both
        // process-wide values are therefore back in place before its destructor runs.
        form->close();
        programState().Fonts.beschriftungF = savedFont;
        printingServices().PageMetrics = savedMetrics;
    }
    // Dereferences the open day without a check, so it may be used only once the start step has
    // opened one.
    TTagesplan& day() { return *form->session().openDay(); }
    SubstContext& ctx() { return form->session().context(); }
    tnewinifile& ini() { return form->session().settingsFile(); }
    // A lesson of an absent teacher on the open day.
    std::size_t lesson()
    {
        // Entries count from 1 up to and including EintragZahl. That leaves 0 free to mean that no
        // entry fits, which the test checks before it opens a dialog.
        for (std::size_t i = 1; i <= day().EintragZahl; ++i)
            if (!day().Eintraege[i].isAbsence() && day().Eintraege[i].Lehrer && day().Eintraege[i].Slot)
                return i;
        return 0;
    }

    // Members are destroyed in reverse order, so the main window goes before the clock it was
    // given by address and before the folder it works in. Keep the folder and the clock declared
    // above it.
    testing_support::TempDir folder;
    LockTime clock{46000, 30000};
    std::unique_ptr<TDremola2Haupt> form;
    DisplayFont savedFont;
    PageMetricsRecord savedMetrics;
    // An empty statistics file of the test's own, for the dialogs that need one besides the
    // settings file.
    std::unique_ptr<tnewinifile> statistics;
    TMehrarbeitsstatistik stat;
};

TEST_F(LabelFont, TheDialogsOfTheSubstitutionPlannerTakeIt)
{
    // One entry serves all the dialogs that need a lesson. They are only shown and hidden, so no
    // case takes a substitute or a room away from the next.
    const std::size_t entry = lesson();
    ASSERT_NE(entry, 0u);
    SubstitutionSettings& settings = form->session().settings();
    TeacherConflict conflict;
    conflict.entry = entry;
    conflict.text = "Die Lehrkraft ist nicht frei.";
    conflict.items = {"Trotzdem einsetzen", "Nicht einsetzen"};
    tdruckformat2 layout;
    ASSERT_TRUE(NewPrintLayout(layout));
    const BackupImportResult imported;

    struct Case {
        const char* what;
        // A function rather than a finished window: each dialog is built when its turn comes and
        // destroyed at the end of its round, so just one of them exists at a time. The lambdas
        // refer to the locals above, which outlive the loop.
        std::function<std::unique_ptr<QWidget>()> open;
        int pointSize;
    } const cases[] = {
        {"Tvertleh", [&] { return std::make_unique<Tvertleh>(nullptr, ctx(), day(), entry, false, settings, &ini()); }, 15},
        {"Tvtraum", [&] { return std::make_unique<Tvtraum>(nullptr, ctx(), day(), entry, settings); }, 15},
        {"TStattstunde", [&] { return std::make_unique<TStattstunde>(nullptr, ctx(), day(), entry, settings); }, 15},
        {"Tvaufsicht", [&] { return std::make_unique<Tvaufsicht>(nullptr, ctx(), day(), entry, settings); }, 15},
        {"Tvertkonflikt", [&] { return std::make_unique<Tvertkonflikt>(nullptr, conflict); }, 15},
        {"Tkettenfenster", [&] { return std::make_unique<Tkettenfenster>(nullptr, ctx(), day(), entry, &ini()); }, 15},
        {"TStdTausch", [&] { return std::make_unique<TStdTausch>(nullptr, ctx(), day(), 0, &ini()); }, 15},
        {"TDiagnose", [&] { return std::make_unique<TDiagnose>(nullptr, ctx(), day(), &ini()); }, 15},
        // The timed warning is two points larger so that it stands out.
        {"TAnzeige", [&] { return std::make_unique<TAnzeige>(QStringLiteral("Achtung"), std::make_unique<IdleTimer>()); }, 17},
        {"Tletzterir", [&] { return std::make_unique<Tletzterir>(nullptr, ctx(), day(), &ini()); }, 15},
        {"Tkopierform", [&] { return std::make_unique<Tkopierform>(nullptr, ctx(), day(), day(), ini()); }, 15},
        {"TStpOrg", [&] { return std::make_unique<TStpOrg>(nullptr, form->session(), OrganisationMode::Organisation); }, 15},
        {"TImportdialog",
         [&] { return std::make_unique<TImportdialog>(nullptr, form->session(), imported, false, QStringLiteral("x.zip")); },
         15},
        {"TFehltagestatistik",
         [&] { return std::make_unique<TFehltagestatistik>(nullptr, ctx(), ini(), Date(2026, 12, 14)); }, 15},
        {"TFormLStatExport",
         [&] { return std::make_unique<TFormLStatExport>(nullptr, ctx(), *statistics, ini(), Date(2026, 12, 14)); }, 15},
        {"Tmehr_edit", [&] { return std::make_unique<Tmehr_edit>(nullptr, ctx(), stat, *statistics, ini(), day()); }, 15},
        {"TMehredit", [&] { return std::make_unique<TMehredit>(nullptr, stat, 0, day().Plan, ini()); }, 15},
        {"TMehrloesch", [&] { return std::make_unique<TMehrloesch>(nullptr, ctx(), stat, *statistics, 0, ini()); }, 15},
        {"Tv_dassi", [&] { return std::make_unique<Tv_dassi>(nullptr, layout, *day().Plan, &form->session(), &ini()); }, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QWidget> window = c.open();
        // The font is read after the window is shown and its events are processed, so a font
        // changed while showing would be noticed as well.
        window->show();
        QApplication::processEvents();
        EXPECT_EQ(window->font().family(), QStringLiteral("DejaVu Serif"));
        // The size is compared with the case's own value: 15 is the label font as set in the
        // fixture, and the timed warning adds two, giving 17.
        EXPECT_EQ(window->font().pointSize(), c.pointSize);
        // A label inside inherits it.
        if (auto* label = window->findChild<QLabel*>()) {
            // Just the first label found is looked at, and a window without a label skips this
            // check. The label's size is not compared, only its family.
            EXPECT_EQ(label->font().family(), QStringLiteral("DejaVu Serif"));
        }
        // Hidden and dropped rather than closed: closing asks about unsaved data.
        window->hide();
    }
}

// Settings not read yet name no font: the window keeps the one it has instead of an empty face.
TEST_F(LabelFont, AMissingNameOrSizeKeepsTheWindowsOwn)
{
    struct Case {
        const char* what;
        DisplayFont label;
        QString family; // empty: the window's own
        int pointSize;  // 0: the window's own
    } const cases[] = {
        {"both set", {"DejaVu Serif", 14}, QStringLiteral("DejaVu Serif"), 14},
        {"no name", {"", 14}, QString(), 14},
        {"no size", {"DejaVu Serif", 0}, QStringLiteral("DejaVu Serif"), 0},
        {"nothing", {"", 0}, QString(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        // Differs from the label fonts of the cases in both family and size, so the result shows
        // for each half whether it came from the settings or from the window.
        QFont own(QStringLiteral("DejaVu Sans"));
        own.setPointSize(11);
        window.setFont(own);
        // Written to the process-wide state in every round; the fixture's destructor restores the
        // font that was there before the test.
        programState().Fonts.beschriftungF = c.label;
        // Name and size are taken independently of each other. An empty name with size 14 gives
        // DejaVu Sans 14, DejaVu Serif with size 0 gives DejaVu Serif 11, and with neither the
        // window stays at DejaVu Sans 11.
        ApplyLabelFont(window);
        EXPECT_EQ(window.font().family(), c.family.isEmpty() ? QStringLiteral("DejaVu Sans") : c.family);
        EXPECT_EQ(window.font().pointSize(), c.pointSize ? c.pointSize : 11);
    }
}

} // namespace
