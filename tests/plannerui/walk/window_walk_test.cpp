// Every window of the timetable planner as a planner sees it on the first day, on screens of
// 1600 x 1000 and of 1280 x 800 pixels with window frames: each opens wholly on the screen and
// below the strip, no label, button or box cuts its text or lies over another, and no column
// header or cell of a table, tree or list cuts its text. On the smaller screen a picture of each
// window at its default size goes to "fenster/" in the build folder, named after the window's
// object name.

#include "plannerui/plan_change_state.h"
#include "plannerui/planner_state.h"
#include "printing/page_metrics.h"
#include "printing/print_menu.h"
#include "printing/qt_layout_wizard.h"
#include "printing/qt_layout_editor.h"
#include "printing/qt_field_dialog.h"
#include "printing/qt_new_element_dialog.h"
#include "printing/qt_print_menu_editor.h"
#include "printing/qt_line_dialog.h"
#include "printing/qt_print_preview.h"
#include "printing/qt_print.h"
#include "printing/qt_free_text_prompt.h"
#include "printing/qt_page_setup_dialog.h"
#include "printing/standard_layouts.h"
#include "plannerui/qt_about_form.h"
#include "plannerui/qt_main_plan_window.h"
#include "plannerui/qt_mail_window.h"
#include "plannerui/qt_settings_dialog.h"
#include "plannerui/qt_korva_main.h"
#include "plannerui/qt_korva_program.h"
#include "plannerui/qt_collective_plan.h"
#include "plannerui/qt_writer_panel.h"
#include "plannerui/qt_window_walk.h"

#include "basedata/qt_anonymisation_dialog.h"
#include "basedata/qt_developer_anonymisation_window.h"
#include "automatic/qt_pool_overview.h"

#include "basedata/qt_base_data_editor.h"
#include "basedata/qt_unused_base_data_dialog.h"
#include "basedata/qt_class_split_dialog.h"
#include "basedata/qt_class_merge_dialog.h"
#include "basedata/qt_groups_window.h"
#include "basedata/qt_unit_sheet_page.h"
#include "basedata/qt_school_data_dialog.h"
#include "checks/qt_coupling_chain_window.h"
#include "checks/qt_statistics_window.h"
#include "checks/qt_plan_test_window.h"
#include "checks/qt_unit_filter_dialog.h"
#include "checks/qt_time_wish_editor.h"
#include "checks/qt_time_filter_editor.h"
#include "distribution/qt_teacher_exchange_window.h"
#include "distribution/qt_teachers_in_couplings_window.h"
#include "distribution/qt_coupling_assistant.h"
#include "distribution/qt_new_unit_dialog.h"
#include "distribution/qt_bulk_changes_dialog.h"
#include "distribution/qt_unit_split_dialog.h"
#include "distribution/qt_combine_units_dialog.h"
#include "distribution/qt_pupil_window.h"
#include "distribution/qt_teacher_remarks_dialog.h"
#include "distribution/qt_obligation_dialog.h"
#include "distribution/qt_teaching_load_window.h"
#include "distribution/qt_analysis_window.h"
#include "distribution/qt_conditions_window.h"
#include "distribution/qt_index_card.h"
#include "exchange_admin/qt_asv_interface.h"
#include "exchange_admin/qt_winld_import_wizard.h"
#include "exchange_admin/qt_winld_export_wizard.h"
#include "exchange_admin/qt_obligation_import_window.h"
#include "exchange_admin/qt_winld_comparison.h"
#include "exchange_admin/qt_pupil_number_window.h"
#include "exchange_timetable/qt_course_overview_window.h"
#include "exchange_timetable/qt_spm_import.h"
#include "exchange_timetable/qt_untis_conversion.h"

#include "placement/move_chain_search.h"
#include "placement/plan_removal.h"
#include "placement/move_search_dialog_logic.h"
#include "placement/undo_dialog_logic.h"
#include "placement/qt_undo_dialog.h"
#include "placement/qt_slot_test_settings_dialog.h"

#include "planviews/qt_entity_list_box.h"
#include "planviews/qt_info_window.h"
#include "planviews/qt_interactive_plan_grid.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_placement_overview.h"
#include "planviews/qt_week_plan_grid.h"
#include "planviews/qt_colour_grid.h"
#include "planviews/qt_single_plan_window.h"
#include "planviews/qt_plan_popup_menu.h"

#include "plandata/plan_lifecycle.h"
#include "plandata/week_grid.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/display_colors.h"
#include "plandata/plan_changes.h"
#include "plandata/plan_entries.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include "platform/cp1252.h"
#include "platform/files.h"
#include "platform/qt_form_window.h"

#include "support/command_walk.h"
#include "support/scripted_dialogs.h"
#include "support/window_faults.h"
#include "support/temp_dir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPrinter>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QPointer>
#include <QKeyEvent>
#include <QStyle>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "rooms/qt_conference_planner.h"
#include "rooms/qt_manual_room_window.h"
#include "rooms/qt_automatic_room_window.h"
#include "rooms/qt_supervision_window.h"
#include "rooms/qt_supervision_pickers.h"
#include "rooms/qt_room_conflict_dialog.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace korva;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::JoinedFaults;
using testing_support::TextControlFaults;
namespace fs = std::filesystem;

namespace {

const fs::path kExamplePlan = fs::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL";

// The pictures are taken on the smaller screen, where crowded windows show first.
const QSize kPictureScreen(1280, 800);

// Writes the window as it is shown into "fenster/" of the build folder, on the picture screen
// only: the runs on both screens write into the same folder.
void savePicture(QWidget& window, QString name = {})
{
    const QScreen* screen = window.screen();
    if (!screen || screen->geometry().size() != kPictureScreen)
        return;
    const QString folder = QString::fromStdString(testing_support::buildDir() + "/fenster");
    QDir().mkpath(folder);
    if (name.isEmpty()) {
        // Named after the window's object name, so that a later run replaces the picture; the
        // further states of a window in one test (pages, results) are numbered on.
        static std::map<QString, int> taken;
        name = window.objectName().isEmpty()
                   ? QString::fromLatin1(window.metaObject()->className()).remove(QStringLiteral("korva::"))
                   : window.objectName();
        name.replace(QRegularExpression(QStringLiteral("[^\\w-]+")), QStringLiteral("_"));
        if (const int n = ++taken[name]; n > 1)
            name += QLatin1Char('_') + QString::number(n);
    }
    EXPECT_TRUE(window.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"), "PNG"))
        << name.toStdString();
}

// The window as a planner finds it: laid out, fonts applied, on screen.
void inspect(QWidget& window)
{
    SCOPED_TRACE(DescribeWindow(window).toStdString());
    QApplication::processEvents();
    EXPECT_EQ(JoinedFaults(TextControlFaults(window)), "");
    EXPECT_EQ(JoinedFaults(testing_support::ItemViewFaults(window)), "");
    // Only the strip itself lies at the top; everything else leaves its menus free.
    const int stripBottom = window.inherits("korva::TForm1") ? 0 : platform::mainStripBottom();
    EXPECT_EQ(JoinedFaults(testing_support::ScreenFaults(window, stripBottom)), "");
    EXPECT_EQ(JoinedFaults(testing_support::TitleFaults(window)), "");
    savePicture(window);
}

// A modal window is inspected while the scripted user looks at it, then closed.
int inspectAndClose(void* window)
{
    auto* w = static_cast<QWidget*>(window);
    w->show();
    inspect(*w);
    w->hide();
    return 0;
}

class WindowWalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::current_path();
        platform::setProgramFolderForTests(dir.path());
        ResetPlannerState();
        const fs::path plan = dir / "Lindenpark.BAL";
        fs::copy_file(kExamplePlan, plan);
        // The manual lies beside the program, as the build installs it.
        fs::copy(fs::path(testing_support::korva2Manual()), dir / "handbuch", fs::copy_options::recursive);
        form = std::make_unique<TForm1>(plan.string());
        form->show();
        form->starttimerTimer();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != form.get() && w->isVisible())
                w->close();
        QApplication::processEvents();
        form.reset();
        platform::setProgramFolderForTests({});
        fs::current_path(m_folder);
    }

    TempDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;

private:
    fs::path m_folder;
};

} // namespace

TEST_F(WindowWalkTest, EveryWindowOpensOnTheScreenWithItsTextsWhole)
{
    inspect(*form);
    // The walk opens the move-search panel on the first class; a class plan with gaps makes the
    // panel suggest allowing inner gaps first.
    if (ShouldSuggestInnerGaps(form->plan(), 1, moveChainSearch().Verschiebeparameter.LueckenErlaubt != 0))
        dialogs.answer(platform::Button::No, "Innere L\xFC" "cken erlauben?");
    const std::vector<QWidget*> windows = OpenOneWindowOfEachKind(*form);
    EXPECT_GE(windows.size(), 7u);
    // Without a stored placement each opens below the strip.
    for (QWidget* window : windows)
        inspect(*window);
    // The overview asks about the pool it was opened on; the pool stays for the other windows.
    if (TUeberblickForm* overview = CurrentPoolOverview()) {
        dialogs.answer(platform::Button::No, "Auch den Pool");
        overview->close();
    }
}

TEST_F(WindowWalkTest, TheCollectivePlansCellMenuAndRoomChangeShowTheirTextsWhole)
{
    TSammelplan* window = OpenCollectivePlan(form->plan());
    ASSERT_NE(window, nullptr);
    QApplication::processEvents();
    window->SelectAll(1, true);
    // The coupled lesson of 5a on Monday, period 1: its menu has every command.
    const int slot = static_cast<int>(form->plan().slotAt(1, 1));
    int col = 0, row = 0;
    ASSERT_TRUE(window->Model().FindCell(1, 1, slot, col, row));
    window->ClickCell(col, row);
    QMenu* menu = window->BuildCellPopup(1, 1, slot);
    const GridRect cellRect = window->Tabelle->CellRect(col, row);
    menu->popup(window->Tabelle->viewport()->mapToGlobal(QPoint(cellRect.left + 3, cellRect.top + 3)));
    inspect(*menu);
    menu->close();
    dialogs.answerModal(kManualRoomWindowName, inspectAndClose);
    window->ChangeRoomCurrent();
    window->close();
}

TEST_F(WindowWalkTest, ThePlannerPanelShowsItsTextsWholeInsideTheCollectivePlan)
{
    TSammelplan* window = OpenCollectivePlan(form->plan());
    ASSERT_NE(window, nullptr);
    QApplication::processEvents();
    window->SelectAll(1, true);
    // The coupled lesson of 5a on Monday, period 1: the panel lists its units.
    const int slot = static_cast<int>(form->plan().slotAt(1, 1));
    int col = 0, row = 0;
    ASSERT_TRUE(window->Model().FindCell(1, 1, slot, col, row));
    window->ClickCell(col, row);
    window->TogglePlanEditor();
    ASSERT_NE(window->Planeditor, nullptr);
    QApplication::processEvents();
    TWriterPanel& panel = *window->Planeditor;
    EXPECT_GE(panel.listedCount(), 1);
    EXPECT_EQ(JoinedFaults(TextControlFaults(panel)), "");
    EXPECT_TRUE(window->rect().contains(QRect(panel.pos(), panel.size())))
        << panel.x() << "," << panel.y() << " " << panel.width() << "x" << panel.height();
    savePicture(*window);
    window->close();
}

TEST_F(WindowWalkTest, SinglePlanWindowsOfOneKindDoNotOpenOnOneSpot)
{
    std::vector<QPoint> places;
    for (int n = 1; n <= 3; ++n) {
        TAuswahlMenge set;
        IncludeSetMember(static_cast<std::size_t>(n), set);
        TEinzelplan* window = OpenSinglePlanWindow(form.get(), form->plan(), 1, set, false);
        ASSERT_NE(window, nullptr);
        QApplication::processEvents();
        for (const QPoint& p : places)
            EXPECT_NE(window->pos(), p);
        places.push_back(window->pos());
    }
}

// The strip's place is stored as its frame's: at the top of the screen it comes back there
// after the next start, title bar included, and one stored for a larger screen is moved onto
// this one.
TEST_F(WindowWalkTest, TheStripStoredAtTheTopReturnsWithItsFrameOnTheScreen)
{
    const QRect screen = form->screen()->availableGeometry();
    struct Case {
        const char* what;
        int left, width;
    };
    const Case cases[] = {
        {"stored where it was", 0, 0},
        {"stored on a wider screen, right of this one", screen.width() + 300, screen.width() + 600},
    };
    const std::string planFile = (dir / "Lindenpark.BAL").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form->move(0, 0);
        QApplication::processEvents();
        ASSERT_EQ(form->frameGeometry().topLeft(), QPoint(0, 0));
        ASSERT_NE(programState().MainIniFile, nullptr);
        SaveFormPlacement(*programState().MainIniFile, *form, std::string(MainWindowSection));
        EXPECT_EQ(programState().MainIniFile->ReadInteger("Hauptfenster", "Top", -1), 0) << "the frame's top is stored";
        if (c.width > 0) {
            programState().MainIniFile->WriteInteger("Hauptfenster", "Left", c.left);
            programState().MainIniFile->WriteInteger("Hauptfenster", "Width", c.width);
        }
        ASSERT_TRUE(programState().MainIniFile->Save());
        const platform::FrameMargins frame = platform::frameOf(*form);
        ASSERT_GT(frame.top, 0) << "the walk's screen has window frames";

        form.reset();
        form = std::make_unique<TForm1>(planFile);
        // Before the window manager frames it, the client already lies inside the frame, so
        // that the title bar does not go above the screen.
        EXPECT_GE(form->geometry().top(), screen.top() + frame.top);
        EXPECT_GE(form->geometry().left(), screen.left() + frame.left);
        form->show();
        form->starttimerTimer();
        QApplication::processEvents();
        EXPECT_EQ(form->frameGeometry().top(), screen.top());
        EXPECT_EQ(JoinedFaults(testing_support::ScreenFaults(*form, 0)), "");
    }
}

TEST_F(WindowWalkTest, TheCornerPopupOfASchoolOf365ClassesFitsTheScreen)
{
    tdaten2& plan = form->plan();
    for (int k = static_cast<int>(plan.KlassenZahl) + 1; k <= 365; ++k)
        ASSERT_TRUE(AddClass(plan, "K" + std::to_string(k))) << k;
    THauptplan& main = *form->mainPlanWindow();
    main.OpenOn(1, 1);
    QApplication::processEvents();
    emit main.kplan1->cornerPressed(main.kplan1->mapToGlobal(QPoint(2, 2)));
    QApplication::processEvents();
    auto* popup = main.findChild<TKNPopupmenu*>(QStringLiteral("PopUpAnzeige"));
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->ItemCount(), 365);
    EXPECT_TRUE(popup->screen()->availableGeometry().contains(popup->geometry()))
        << popup->x() << "," << popup->y() << " " << popup->width() << "x" << popup->height();
    savePicture(*popup, QStringLiteral("Klassenauswahl_365"));
    popup->close();
}

TEST_F(WindowWalkTest, EveryPeriodOfALongDayCanBeReachedInTheSinglePlanWindow)
{
    // A class of 12 periods a day, lessons in the first and the last period of every day.
    tdaten2 plan;
    InitPlanData(plan);
    for (int day = 1; day <= 5; ++day)
        for (int period = 11; period <= 12; ++period)
            plan.Stundenart[day][period] = kStundenartNachmittag;
    for (int period = 11; period <= 12; ++period)
        plan.Stunden[period].Kuerzel = plan.Stunden[period].Name = std::to_string(period);
    RenumberSlots(plan);
    ASSERT_EQ(plan.StundenProTag, 12);
    AddClass(plan, "7a");
    AddTeacher(plan, "Hub");
    AddSubject(plan, "Ma");
    const std::uint16_t unit = AppendLessonUnit(plan);
    plan.unit(unit)->Klasse = plan.unit(unit)->Lehrer = plan.unit(unit)->Fach = 1;
    plan.unit(unit)->Wochenstunden = 10;
    for (int day = 1; day <= 5; ++day)
        for (int period : {1, 12})
            ASSERT_TRUE(PlaceCouplingAtSlot(plan, unit, plan.slotAt(day, period), true, true));

    TAuswahlMenge set;
    IncludeSetMember(1, set);
    QPointer<TEinzelplan> window = OpenSinglePlanWindow(form.get(), plan, 1, set, false);
    ASSERT_NE(window, nullptr);
    QApplication::processEvents();
    inspect(*window);
    tstundenplan& grid = *window->plan0;
    // The window opens tall enough for the last period, also when a lower size was stored.
    const auto lastPeriodShown = [&] {
        const GridCell cell = grid.CellOfSlot(plan.slotAt(1, 12));
        const GridRect rect = grid.CellRect(cell.col, cell.row);
        return rect.height() > 0 && rect.bottom <= grid.ClientHeight();
    };
    EXPECT_TRUE(lastPeriodShown()) << window->width() << "x" << window->height();
    EXPECT_LE(window->frameGeometry().bottom(), window->screen()->availableGeometry().bottom());
    // The columns fit beside the bar.
    int right = 0;
    for (int c = 0; c < grid.GetColCount(); ++c)
        right += grid.ColWidth(c) + grid.GridLineWidth();
    EXPECT_LE(right, grid.ClientWidth() + grid.GridLineWidth());
    savePicture(*window, QStringLiteral("TEinzelplan_12_Stunden"));
    window->close();
    delete window.data();
}

TEST_F(WindowWalkTest, ModalWindowsShowTheirTextsWhole)
{
    dialogs.answerModal("TKLR_ein", inspectAndClose);
    SelectAndOpenSinglePlans(form.get(), form->plan(), 1, false);

    form->mainPlanWindow()->OpenOn(1, 1);
    dialogs.answerModal(kSetzparaFormName, inspectAndClose);
    form->mainPlanWindow()->EditTests();

    dialogs.answerModal(kAboutFormName, inspectAndClose);
    form->VersionCommand(false);

    dialogs.answerModal(kSettingsFormName, inspectAndClose);
    form->SettingsCommand();

    dialogs.answerModal(kGrundformName, inspectAndClose);
    form->BaseDataCommand();
    // The teaching distribution in both views, the school types and the coupling list, each page
    // of the editor.
    dialogs.answerModal(kGrundformName, [](void* window) {
        auto* editor = static_cast<TGrundform*>(window);
        editor->show();
        editor->showPage(EditorPage::Units);
        inspect(*editor);
        editor->unitPage()->showMatrix();
        inspect(*editor);
        editor->unitPage()->showList();
        editor->showPage(EditorPage::SchoolTypes);
        inspect(*editor);
        editor->showPage(EditorPage::CouplingList);
        inspect(*editor);
        editor->hide();
        return 0;
    });
    form->BaseDataCommand();
    dialogs.answerModal(kSchoolDataFormName, inspectAndClose);
    form->SchoolDataCommand();

    // The conflict list of a placement, in the program's font.
    UndoDialogContent conflicts;
    conflicts.Prepare(9, 80);
    conflicts.caption = "Konflikte beim Verplanen von Spw Mei  Mo 1";
    conflicts.okCaption = "Dennoch ausf\xFChren";
    conflicts.cancelCaption = "Nicht ausf\xFChren";
    conflicts.lines = {"Kollision Mo 1 M    Scm", "Raum Mo 1 H1   Mei"};
    {
        TUndoDlg dialog(conflicts);
        EXPECT_EQ(dialog.font().family(), QApplication::font().family());
        dialog.show();
        inspect(dialog);
    }

    // The undo question after a lesson taken out of the plan, from the undo command, in the
    // window the program installs for it.
    {
        InstallUndoDialog();
        tdaten2& plan = form->plan();
        const std::size_t slot = plan.slotAt(1, 1);
        const std::int32_t start = programState().UndoPosition;
        ASSERT_TRUE(DeletePlanEntry(plan, kPlanKindClass, 1, kRemoveAllRooms, true, true, static_cast<std::uint8_t>(slot), 0));
        MarkUndoGroupEnd(start);
        dialogs.answerModal(kUndoDialogName, inspectAndClose);
        form->UndoCommand(false);
    }

    dialogs.answerModal("TInfoForm", inspectAndClose);
    ShowInfoWindow({"Zeile 1: unbekannte Kennung", "Zeile 7: Feld 3 ist keine Zahl"}, "Fehler beim Einlesen");

    // The room windows from the main window's menu; the example school's classes have no home
    // rooms, which the automatic window reports first.
    QAction* manualRooms = form->command(QString::fromUtf8("Räume/Raumvergabefenster"));
    ASSERT_NE(manualRooms, nullptr);
    EXPECT_TRUE(manualRooms->isEnabled());
    // The units come from the lesson-unit filter, here those of every teacher.
    dialogs.answerModal(kUnitFilterWindowName, [](void* w) {
        auto& filter = *static_cast<TUeFilterForm*>(w);
        filter.AlleLehrerBtn->click();
        filter.OkBtn->click();
        return filter.result();
    });
    dialogs.answerModal(kManualRoomWindowName, inspectAndClose);
    manualRooms->trigger();
    QAction* automaticRooms = form->command(QString::fromUtf8("Räume/Automatische Raumvergabe"));
    ASSERT_NE(automaticRooms, nullptr);
    dialogs.answerModal("TInfoForm", inspectAndClose);
    dialogs.answerModal(kAutomaticRoomWindowName, inspectAndClose);
    automaticRooms->trigger();
    // The ASV window from the base-data menu, on the example school.
    QAction* asv = form->command(QString::fromUtf8("Grunddaten/ASV-Schnittstellen/Import/Export der Unterrichtsdaten"));
    ASSERT_NE(asv, nullptr);
    EXPECT_TRUE(asv->isEnabled());
    dialogs.answerModal(exchange::kAsvWindowName, inspectAndClose);
    asv->trigger();
    QAction* pupils = form->command(QString::fromUtf8("Grunddaten/ASV-Schnittstellen/Schülerzahlen und Schüleraufteilung"));
    ASSERT_NE(pupils, nullptr);
    dialogs.answerModal(exchange::kPupilImportWindowName, inspectAndClose);
    pupils->trigger();
    QAction* untis = form->command(QString::fromUtf8("Datei/Schnittstelle Text / Importe/Einlesen Untis"));
    ASSERT_NE(untis, nullptr);
    EXPECT_TRUE(untis->isEnabled());
    dialogs.answerModal(exchange::kUntisConversionWindowName, inspectAndClose);
    untis->trigger();
    // The hidden test command opens the same window on its GPN export page.
    QAction* untisTest = form->command(QStringLiteral("Privat/UNTIS-TEST"));
    ASSERT_NE(untisTest, nullptr);
    dialogs.answerModal(exchange::kUntisConversionWindowName, [&](void* window) {
        auto* w = static_cast<exchange::TgpUntisform*>(window);
        EXPECT_EQ(w->PageControl1->currentIndex(), 1);
        EXPECT_TRUE(w->PageControl1->isTabVisible(1));
        return inspectAndClose(window);
    });
    untisTest->trigger();
    QAction* spm = form->command(QString::fromUtf8("Datei/Schnittstelle Text / Importe/Einlesen SPM"));
    ASSERT_NE(spm, nullptr);
    EXPECT_TRUE(spm->isEnabled());
    dialogs.answerModal(exchange::kSpmWindowName, inspectAndClose);
    spm->trigger();
    QAction* courses = form->command(QString::fromUtf8("Grunddaten/WinQd  / WinSd -Schnittstellen/QD-Kursübersicht (G8) auswerten"));
    ASSERT_NE(courses, nullptr);
    EXPECT_TRUE(courses->isEnabled());
    dialogs.answerModal(exchange::kCourseWindowName, inspectAndClose);
    courses->trigger();
    // The WinLD windows and the teaching obligations of both sources, from the base-data menu.
    for (const auto& [path, name] : {std::pair{"Grunddaten/WinLd-Schnittstellen/Übernahme von Daten aus WinLD",
                                               exchange::kWinLdImportWindowName},
                                     std::pair{"Grunddaten/WinLd-Schnittstellen/Vergleich mit Daten der WinLD",
                                               exchange::kWinLdComparisonWindowName},
                                     std::pair{"Grunddaten/WinLd-Schnittstellen/Export in die WinLD",
                                               exchange::kWinLdExportWindowName},
                                     std::pair{"Grunddaten/WinLd-Schnittstellen/Lehrer-UPZ aus WinLd",
                                               exchange::kUpzImportWindowName},
                                     std::pair{"Grunddaten/ASV-Schnittstellen/UPZ-Daten aus ASV",
                                               exchange::kUpzImportWindowName}}) {
        QAction* command = form->command(QString::fromUtf8(path));
        ASSERT_NE(command, nullptr) << path;
        EXPECT_TRUE(command->isEnabled()) << path;
        dialogs.answerModal(name, inspectAndClose);
        command->trigger();
    }

    // The conference planner from "Extras", on its selection page and, the data taken over, on
    // the page of the meetings and on the conflict matrix.
    QAction* conferences = form->command(QStringLiteral("Extras/Konferenzen"));
    ASSERT_NE(conferences, nullptr);
    EXPECT_TRUE(conferences->isEnabled());
    dialogs.answerModal(kConferencePlannerName, [](void* window) {
        auto& planner = *static_cast<TKonferenzform*>(window);
        planner.show();
        inspect(planner);
        EXPECT_TRUE(planner.ApplySelection());
        inspect(planner);
        planner.PageControl1->setCurrentIndex(2);
        inspect(planner);
        planner.close();
        return 0;
    });
    conferences->trigger();
    dialogs.answerModal(kRoomConflictDialogName, inspectAndClose);
    AskRoomConflict(form->plan(), "Mo1: Belegen von TH1 durch Bauer", "",
                    "\rMo1   TH1 ist belegt durch Schneid", "", 0, 0, 0);

    // The supervision window from the Extras menu, and its duty picker for the first teacher.
    QAction* supervisions = form->command(QString::fromUtf8("Extras/Aufsichten u. Verfügungsstunden bearbeiten"));
    ASSERT_NE(supervisions, nullptr);
    EXPECT_TRUE(supervisions->isEnabled());
    dialogs.answerModal(kSupervisionWindowName, inspectAndClose);
    supervisions->trigger();
    dialogs.answerModal(kDutyPickerName, inspectAndClose);
    ShowDutyPicker(form.get(), form->plan(), 1, 1);
}

// The teacher exchange window from the Extras menu (supervised lessons of the first teacher), in
// chain view from the main plan window's unit, for a replacement teacher, and its start-unit picker.
TEST_F(WindowWalkTest, TeacherExchangeWindowShowsItsTextsWhole)
{
    QAction* exchange = form->command(QStringLiteral("Extras/Seminar, Ersatzlehrkraft , Lehrertausch"));
    ASSERT_NE(exchange, nullptr);
    EXPECT_TRUE(exchange->isEnabled());
    dialogs.answerModal(kTeacherExchangeWindowName, inspectAndClose);
    exchange->trigger();

    std::size_t unit = 0;
    for (std::size_t u = 1; u <= form->plan().EinheitenZahl && unit == 0; ++u)
        if (IsUnitComplete(form->plan(), u) && form->plan().unit(u)->Verplant > 0)
            unit = u;
    ASSERT_NE(unit, 0u);
    dialogs.answerModal(kTeacherExchangeWindowName, [](void* window) {
        auto& w = *static_cast<TErsatzForm*>(window);
        w.show();
        inspect(w);
        w.SpinEdit2->setValue(2);
        w.Button8->click();
        inspect(w);
        w.hide();
        return 0;
    });
    ShowTeacherExchange(form.get(), form->plan(), unit, 0);

    THauptplan& main = *form->mainPlanWindow();
    EXPECT_TRUE(main.BitBtn7->isEnabled());
    dialogs.answerModal(kTeacherExchangeWindowName, inspectAndClose);
    ShowTeacherExchange(form.get(), form->plan(), unit, 1);
    // Its start unit comes from the new-unit dialog's choosing mode.
    dialogs.answerModal(kTeacherExchangeWindowName, [this](void* window) {
        auto& w = *static_cast<TErsatzForm*>(window);
        dialogs.answerModal(kNewUnitDialogName, inspectAndClose);
        EXPECT_FALSE(w.chooseStartUnit());
        return 0;
    });
    ShowTeacherExchange(form.get(), form->plan(), unit, 0);
}

// The teaching-load window from the base-data menu on its distribution page and its other
// pages, with the obligation dialog of the first matrix row and the remarks dialog.
TEST_F(WindowWalkTest, TeachingLoadWindowShowsItsTextsWhole)
{
    QAction* load = form->command(QStringLiteral("Grunddaten/Deputatsverteilung bearbeiten"));
    ASSERT_NE(load, nullptr);
    EXPECT_TRUE(load->isEnabled());
    dialogs.answerModal(kTeachingLoadWindowName, [this](void* window) {
        auto& w = *static_cast<TDeputatform*>(window);
        w.show();
        inspect(w);
        dialogs.answerModal(kObligationWindowName, inspectAndClose);
        w.EditObligationOfRow(1);
        // The teacher data, class leaders, creating lessons and settings pages.
        for (int page : {2, 3, 4, 5}) {
            w.Pages->setCurrentIndex(page);
            inspect(w);
        }
        w.hide();
        return 0;
    });
    load->trigger();
    dialogs.answerModal(kTeacherRemarksWindowName, [](void* window) {
        auto& w = *static_cast<TLBemerkform*>(window);
        w.show();
        inspect(w);
        w.CloseButton->click();
        return 0;
    });
    ShowTeacherRemarks(form.get(), form->plan(), 1);
}

// The dialogs of the class commands and the anonymisation, each closed without a change.
TEST_F(WindowWalkTest, ClassAndAnonymisationDialogsShowTheirTextsWhole)
{
    QAction* anonymise = form->command(QStringLiteral("Extras/Anonymisieren"));
    ASSERT_NE(anonymise, nullptr);
    EXPECT_TRUE(anonymise->isEnabled());
    dialogs.answerModal("TAno_form", inspectAndClose);
    anonymise->trigger();
    for (int kind : {1, 2, 4, 8}) {
        dialogs.answerModal("TGdLoesch", inspectAndClose);
        EXPECT_EQ(ShowUnusedBaseDataDialog(form.get(), form->plan(), kind), 0u);
    }
    dialogs.answerModal("TKLTeilen", inspectAndClose);
    EXPECT_FALSE(ShowClassSplitDialog(form.get(), form->plan(), 1));
    dialogs.answerModal("Tkzusammen", inspectAndClose);
    EXPECT_FALSE(ShowClassMergeDialog(form.get(), form->plan(), 1));
    // Every tab of the developers' tool.
    dialogs.answerModal("TAnonym_form", [](void* window) {
        auto& tool = *static_cast<korva::TAnonym_form*>(window);
        tool.show();
        for (int tab = 0; tab < tool.Tabs()->count(); ++tab) {
            tool.Tabs()->setCurrentIndex(tab);
            QApplication::processEvents();
            inspect(tool);
        }
        tool.reject();
        return static_cast<int>(QDialog::Rejected);
    });
    ShowDeveloperAnonymisation(form.get(), form->plan());
    for (int kind : {1, 2, 3}) {
        dialogs.answerModal("Tlgruppenform", inspectAndClose);
        ShowGroupsDialog(form.get(), form->plan(), kind);
    }
}

// The conditions window from the base-data menu, on the example school's groups and on none,
// and its unit picker.
TEST_F(WindowWalkTest, ConditionsWindowShowsItsTextsWhole)
{
    QAction* conditions = form->command(QStringLiteral("Grunddaten/Bedingungen zwischen Unterrichtseinheiten"));
    ASSERT_NE(conditions, nullptr);
    EXPECT_TRUE(conditions->isEnabled());
    dialogs.answerModal(kConditionsWindowName, inspectAndClose);
    conditions->trigger();
    dialogs.answerModal(kConditionsWindowName, inspectAndClose);
    ShowUnitConditions(form.get(), form->plan(), 1, 0);
    dialogs.answerModal(kConditionUnitPickerName, inspectAndClose);
    TAuswahlMenge units;
    EXPECT_FALSE(PickLessonUnitsForCondition(form.get(), form->plan(), units));
}

// The lesson-unit windows on the example school, each closed without a change: the index card
// of a coupled unit and the time-only forms, the new-unit dialog in both modes, and the windows
// on many units.
TEST_F(WindowWalkTest, LessonUnitWindowsShowTheirTextsWhole)
{
    tdaten2& plan = form->plan();
    std::size_t coupled = 0;
    for (std::size_t u = 1; u <= plan.EinheitenZahl && coupled == 0; ++u)
        if (plan.unit(u)->Kopplung != 0 && plan.unit(u)->Ringnachfolger != u)
            coupled = u;
    ASSERT_NE(coupled, 0u);
    for (int page = 0; page < 6; ++page) {
        dialogs.answerModal(kIndexCardName, [page](void* w) {
            static_cast<TVParameter*>(w)->Pages->setCurrentIndex(page);
            return inspectAndClose(w);
        });
        EXPECT_FALSE(ShowLessonUnitCard(form.get(), plan, coupled, 1, false));
    }
    dialogs.answerModal(kIndexCardName, inspectAndClose);
    EXPECT_FALSE(ShowLessonUnitCard(form.get(), plan, coupled, 2, false));
    dialogs.answerModal(kIndexCardName, inspectAndClose);
    EXPECT_FALSE(ShowLessonUnitCard(form.get(), plan, plan.unit(coupled)->Fach, 2, true));
    std::uint16_t unit = 0;
    dialogs.answerModal(kNewUnitDialogName, inspectAndClose);
    EXPECT_FALSE(ShowNewLessonUnit(form.get(), plan, plan.unit(1)->Klasse, 0, unit, 0));
    dialogs.answerModal(kNewUnitDialogName, inspectAndClose);
    EXPECT_FALSE(ChooseExistingLessonUnit(form.get(), plan, unit));
    dialogs.answerModal(kSplitUnitsWindowName, inspectAndClose);
    EXPECT_FALSE(ShowSplitUnitsDialog(form.get(), plan));
    dialogs.answerModal(kBulkChangesWindowName, inspectAndClose);
    EXPECT_FALSE(ShowBulkUnitChanges(form.get(), plan));
    dialogs.answerModal(kCombineUnitsWindowName, inspectAndClose);
    EXPECT_FALSE(ShowCombineTeacherUnits(form.get(), plan, plan.unit(1)->Klasse, plan.unit(1)->Lehrer));
}

// The pupil window from the pupils menu: the import page first, then every page of the
// editing state.
TEST_F(WindowWalkTest, PupilWindowShowsEveryPageWhole)
{
    QAction* pupils = form->command(QStringLiteral("Sch\u00FCler/Sch\u00FClerliste importieren bzw. bearbeiten"));
    ASSERT_NE(pupils, nullptr);
    EXPECT_TRUE(pupils->isEnabled());
    dialogs.answerModal(kPupilWindowName, [](void* window) {
        auto& w = *static_cast<TSchuelerform*>(window);
        w.show();
        inspect(w);
        if (!w.editing())
            w.continueToEditing();
        for (int page = 0; page < w.MainPages->count(); ++page) {
            w.MainPages->setCurrentIndex(page);
            if (w.MainPages->currentWidget() == w.EditPage)
                for (int inner = 0; inner < w.EditPages->count(); ++inner) {
                    w.EditPages->setCurrentIndex(inner);
                    inspect(w);
                }
            else
                inspect(w);
        }
        w.hide();
        return 0;
    });
    pupils->trigger();
}

// Every page of the settings dialog, with the colour page's inner pages.
TEST_F(WindowWalkTest, SettingsDialogShowsEveryPageWhole)
{
    dialogs.answerModal(kSettingsFormName, [](void* window) {
        auto& w = *static_cast<TEinstellungenForm*>(window);
        w.show();
        for (int page = 0; page < w.PageControl1->count(); ++page) {
            w.PageControl1->setCurrentIndex(page);
            SCOPED_TRACE(w.PageControl1->tabText(page).toStdString());
            if (w.FarbenPages && w.PageControl1->currentWidget()->isAncestorOf(w.FarbenPages))
                for (int inner = 0; inner < w.FarbenPages->count(); ++inner) {
                    w.FarbenPages->setCurrentIndex(inner);
                    inspect(w);
                }
            else
                inspect(w);
        }
        w.hide();
        return 0;
    });
    form->SettingsCommand();
}

// The coupling assistant on the example school in each mode: a new coupling, the coupling of a
// coupled unit with its grid, and that unit split into groups; each closed without a take-over.
TEST_F(WindowWalkTest, CouplingAssistantShowsItsTextsWhole)
{
    tdaten2& plan = form->plan();
    std::size_t coupled = 0;
    for (std::size_t u = 1; u <= plan.EinheitenZahl && coupled == 0; ++u)
        if (plan.unit(u)->Kopplung != 0 && plan.unit(u)->Ringnachfolger != u)
            coupled = u;
    ASSERT_NE(coupled, 0u);
    dialogs.answerModal(kCouplingAssistantName, inspectAndClose);
    EXPECT_EQ(ShowCouplingAssistant(form.get(), plan, 0, 0), 7);
    dialogs.answerModal(kCouplingAssistantName, inspectAndClose);
    EXPECT_EQ(ShowCouplingAssistant(form.get(), plan, 2, coupled), 7);
    dialogs.answerModal(kCouplingAssistantName, inspectAndClose);
    EXPECT_EQ(ShowCouplingAssistant(form.get(), plan, 1, coupled), 7);
}

// The time-wish editor on each kind, the time-filter editor from the base-data menu and for one
// unit, and the lesson-unit filter with and without its wish measure.
TEST_F(WindowWalkTest, WishAndFilterWindowsShowTheirTextsWhole)
{
    QAction* wishes = form->command(QStringLiteral("Grunddaten/Zeitw\u00FCnsche eingeben"));
    ASSERT_NE(wishes, nullptr);
    EXPECT_TRUE(wishes->isEnabled());
    dialogs.answerModal(kTimeWishWindowName, inspectAndClose);
    wishes->trigger();
    for (int kind : {1, 3, 4, 5}) {
        dialogs.answerModal(kTimeWishWindowName, inspectAndClose);
        ShowTimeWishes(form.get(), form->plan(), kind, 1);
    }
    QAction* filters = form->command(QStringLiteral("Grunddaten/Zeitfilter bearbeiten"));
    ASSERT_NE(filters, nullptr);
    EXPECT_TRUE(filters->isEnabled());
    dialogs.answerModal(kTimeFilterWindowName, inspectAndClose);
    filters->trigger();
    std::size_t filter = 0;
    dialogs.answerModal(kTimeFilterWindowName, inspectAndClose);
    EXPECT_FALSE(ChooseTimeFilterForUnit(form.get(), form->plan(), 1, filter));
    TAuswahlMenge units, classes, teachers, subjects;
    dialogs.answerModal(kUnitFilterWindowName, inspectAndClose);
    EXPECT_FALSE(SelectLessonUnits(form->plan(), units, classes, teachers, subjects));
    bool use = true;
    int comparison = 1, value = 1;
    dialogs.answerModal(kUnitFilterWindowName, inspectAndClose);
    EXPECT_FALSE(SelectLessonUnitsWithWishMeasure(form->plan(), units, classes, teachers, subjects, use, comparison,
                                                  value));
    EXPECT_FALSE(use);
}

// The plan tests window from both commands of the tests menu, with a result, the protocol and a
// comparison with the plan's own file.
TEST_F(WindowWalkTest, PlanTestWindowShowsItsTextsWhole)
{
    for (const char* command : {"Tests/Plan testen", "Tests/Planvergleich"}) {
        QAction* open = form->command(QString::fromUtf8(command));
        ASSERT_NE(open, nullptr) << command;
        EXPECT_TRUE(open->isEnabled());
        open->trigger();
        ASSERT_NE(PlanTestWindow(), nullptr);
        EXPECT_TRUE(PlanTestWindow()->isVisible());
    }
    TTestform& w = *PlanTestWindow();
    inspect(w);
    // Every menu of the bar shows at the default width, none behind the overflow button.
    if (const QMenuBar* bar = w.findChild<QMenuBar*>(QStringLiteral("MainMenu"))) {
        for (QAction* menu : bar->actions())
            EXPECT_TRUE(bar->rect().contains(bar->actionGeometry(menu))) << menu->text().toStdString();
    }
    w.planTestCommand(PlanTest::AllUnitsComplete);
    inspect(w);
    // The gap statistics of every teacher: a table whose columns must show their headers whole.
    dialogs.answerModal("TKLR_ein", [](void* chooser) {
        static_cast<QWidget*>(chooser)->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        return 1;
    });
    w.planTestCommand(PlanTest::GapStatistics);
    inspect(w);
    savePicture(w, QStringLiteral("Lueckenstatistik"));
    w.protocolCommand();
    w.showProtocolCommand();
    inspect(w);
    ASSERT_TRUE(w.openComparisonPlan((dir / "Lindenpark.BAL").string()));
    w.comparisonCommand(ComparisonList::ChangedHours);
    EXPECT_EQ(w.listLines().back(), "== keine Unterschiede gefunden ==");
    inspect(w);
    w.close();
    EXPECT_FALSE(w.isVisible());
}

// The statistics window from the base-data menu with each of its pages, the coupling-chain
// window from the tests menu after its first two steps, and the teachers in the couplings of
// the example school's most coupled subject.
TEST_F(WindowWalkTest, StatisticsAndCouplingWindowsShowTheirTextsWhole)
{
    QAction* statistics = form->command(QStringLiteral("Grunddaten/Statistik"));
    ASSERT_NE(statistics, nullptr);
    EXPECT_TRUE(statistics->isEnabled());
    dialogs.answerModal(kStatisticsWindowName, [](void* window) {
        auto& w = *static_cast<TStatistikform*>(window);
        w.show();
        for (StatisticsPage page : {StatisticsPage::TeacherHours, StatisticsPage::LessonsPerSlot,
                                    StatisticsPage::SportsIndex, StatisticsPage::Rooms}) {
            w.showPage(page);
            inspect(w);
        }
        w.hide();
        return 0;
    });
    statistics->trigger();

    QAction* chains = form->command(QStringLiteral("Tests/Kopplungs-Ketten"));
    ASSERT_NE(chains, nullptr);
    EXPECT_TRUE(chains->isEnabled());
    dialogs.answerModal(kCouplingChainWindowName, [](void* window) {
        auto& w = *static_cast<TProtokollform*>(window);
        w.show();
        w.determineCouplingsCommand();
        w.computeChainsCommand();
        w.chainClicked(0);
        EXPECT_GT(w.KopplungsListe->count(), 0);
        inspect(w);
        w.hide();
        return 0;
    });
    chains->trigger();

    tdaten2& plan = form->plan();
    std::vector<int> coupled(plan.FaecherZahl + 1, 0);
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (plan.unit(u)->Ringnachfolger != u && plan.unit(u)->Fach <= plan.FaecherZahl)
            ++coupled[plan.unit(u)->Fach];
    const auto most = static_cast<std::size_t>(std::max_element(coupled.begin(), coupled.end()) - coupled.begin());
    ASSERT_GT(coupled[most], 0);
    TAuswahlMenge subjects{}, classes{};
    IncludeSetMember(most, subjects);
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        IncludeSetMember(k, classes);
    dialogs.answerModal(kTeachersInCouplingsName, [](void* window) {
        auto& w = *static_cast<TLKoppform*>(window);
        w.show();
        EXPECT_GT(w.LKoppgrid->rowCount(), 1);
        inspect(w);
        w.hide();
        return 0;
    });
    EXPECT_FALSE(EditTeachersInCouplings(plan, subjects, classes));
}

// The analysis window from the tests menu, every page and sub-page with what it computes.
TEST_F(WindowWalkTest, TeachingAnalysisWindowShowsEveryPageWhole)
{
    QAction* open = form->command(QString::fromUtf8("Tests/Tests und Analysen zur Unterrichtsverteilung"));
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->isEnabled());
    open->trigger();
    TUvAnalyse* w = TeachingAnalysisWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    inspect(*w);
    w->RunEvaluationCommand(18);
    inspect(*w);
    for (AnalysisPage page : {AnalysisPage::PossibleSubjects, AnalysisPage::UrgentUnits, AnalysisPage::TeachersInCouplings,
                              AnalysisPage::CouplingChains, AnalysisPage::TeacherHours, AnalysisPage::SubjectHours,
                              AnalysisPage::LessonsPerSlot, AnalysisPage::Rooms}) {
        w->SelectSubPage(page);
        if (page == AnalysisPage::CouplingChains) {
            w->DetermineCouplingsCommand();
            w->ComputeGroupsCommand();
        }
        inspect(*w);
    }
    w->SelectMainPage(4);
    w->RunParameterTestCommand();
    inspect(*w);
    w->close();
    QApplication::processEvents();
    EXPECT_EQ(TeachingAnalysisWindow(), nullptr);
}

// With a unit chosen in the list the class plan marks every slot where it can go, in colours
// that stand out from the free cells; the picture shows them.
TEST_F(WindowWalkTest, AChosenUnitMarksItsPossibleSlotsPlainly)
{
    InstallPlacingHooks();
    THauptplan& main = *form->mainPlanWindow();
    main.OpenOn(1, 1);
    QApplication::processEvents();
    // One lesson of the first unit of the list that has one goes back to the list, so that the
    // unit has an hour to place wherever the rest of the plan lets it.
    int unit = 0;
    int at = 0;
    for (int line = 0; line < main.vbox1->count() && at <= 0; ++line) {
        main.ListClicked(main.vbox1, line, false);
        unit = main.vbox1->AktListWert();
        at = unit > 0 ? FindFirstSlotOfUnit(form->plan(), static_cast<std::size_t>(unit)) : 0;
    }
    ASSERT_GT(unit, 0);
    ASSERT_GT(at, 0);
    RemoveLessonAtSlot(form->plan(), static_cast<std::size_t>(unit), static_cast<std::size_t>(at));
    main.OpenOn(1, 1);
    for (int line = 0; line < main.vbox1->count(); ++line) {
        main.ListClicked(main.vbox1, line, false);
        if (main.vbox1->AktListWert() == unit)
            break;
    }
    QApplication::processEvents();

    int marked = 0;
    int plain = 0;
    for (int s = 1; s <= form->plan().SlotZahl; ++s) {
        if (main.kplan1->SlotMark(s) <= 0)
            continue;
        ++marked;
        const GridCell cell = main.kplan1->CellOfSlot(s);
        const TZellFarben colours = main.kplan1->GetCellColors(cell.col, cell.row);
        if (colours.background == syscolor::Window || colours.background == colors::White)
            ++plain;
    }
    EXPECT_GT(marked, 0) << "the unit with an open hour marks no slot";
    EXPECT_EQ(plain, 0) << "marks that look like free cells";
    savePicture(main, main.objectName() + QStringLiteral("_Setzmoeglichkeiten"));
}

// Clicking through the units and switching the following off changes texts, never the layout.
TEST_F(WindowWalkTest, ThePlacementOverviewKeepsItsLayoutWhileItsTextsChange)
{
    form->PlacementOverviewCommand();
    TKlasseninfoform* overview = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* info = qobject_cast<TKlasseninfoform*>(w); info && info->isVisible())
            overview = info;
    ASSERT_NE(overview, nullptr);
    // As narrow as it used to open, where long status texts pushed the layout about.
    overview->resize(600, 390);
    QApplication::processEvents();
    const QRect window = overview->geometry();
    const QRect grid = overview->Vgrid->geometry();
    const QRect mini = overview->pl0->geometry();
    for (int row = 0; row < overview->Vgrid->GetRowCount(); ++row)
        for (int col = 0; col < overview->Vgrid->GetColCount(); ++col) {
            // What a click on the cell does: the status line, and on a unit its plan.
            overview->ShowCellStatus(col, row);
            if (col == 0)
                overview->SelectRow(row);
            QApplication::processEvents();
            EXPECT_EQ(overview->geometry(), window) << col << "," << row;
            EXPECT_EQ(overview->Vgrid->geometry(), grid) << col << "," << row;
            EXPECT_EQ(overview->pl0->geometry(), mini) << col << "," << row;
        }
    overview->ToggleFollow();
    QApplication::processEvents();
    EXPECT_EQ(overview->geometry(), window);
    EXPECT_EQ(JoinedFaults(TextControlFaults(*overview)), "");
}

// Maximized, the main plan window is the window manager's: it fills the available area and
// nothing pushes it down below the strip and off the bottom.
TEST_F(WindowWalkTest, AMaximizedMainPlanWindowStaysOnTheScreen)
{
    THauptplan& main = *form->mainPlanWindow();
    main.OpenOn(1, 1);
    main.showMaximized();
    QApplication::processEvents();
    const QRect available = main.screen()->availableGeometry();
    EXPECT_TRUE(available.contains(main.frameGeometry()))
        << main.frameGeometry().y() << " " << main.frameGeometry().height();
    // The last period and the remark fields are in reach.
    EXPECT_LE(main.LBemerk_edit->mapToGlobal(main.LBemerk_edit->rect().bottomLeft()).y(), available.bottom());
}

// The print preview of the class plans and the print-job dialog, on a PDF printer in the test's
// folder.
TEST_F(WindowWalkTest, PrintPreviewAndPrintJobShowTheirTextsWhole)
{
    korva::tdruckformat2 layout;
    ASSERT_TRUE(korva::MakeStandardPlanLayout('k', layout));
    auto* preview = new korva::Tdvor(form.get(), layout, form->plan());
    preview->show();
    preview->RenderPending();
    inspect(*preview);
    EXPECT_FALSE(preview->pageImage().isNull());
    preview->close();

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((dir / "auftrag.pdf").string()));
    korva::Tprint job(form.get(), layout, "Klassenplan.ft", form->plan(), printer);
    job.onSheet = [&](int sheet) {
        if (sheet == 1)
            inspect(job);
    };
    job.exec();
    EXPECT_TRUE(job.result().finished);
}

// The page setup dialog and the free-text prompt of the print menus.
TEST_F(WindowWalkTest, PageSetupAndFreeTextPromptShowTheirTextsWhole)
{
    korva::tvformatelement2 root;
    root.XPos = 50;
    root.YPos = 100;
    root.XSizeMin = root.XSizeMax = 2000;
    root.YSizeMin = root.YSizeMax = 2740;
    korva::Tseite setup(form.get(), root);
    setup.show();
    QApplication::processEvents();
    inspect(setup);
    setup.close();

    std::string text = "\xDC" "berschrift";
    korva::Teingtext prompt(form.get(), text);
    prompt.show();
    QApplication::processEvents();
    inspect(prompt);
    prompt.close();
}

// The print-menu editor on the default entries, with its list of selection types open.
TEST_F(WindowWalkTest, PrintMenuEditorShowsItsTextsWhole)
{
    ASSERT_NE(korva::programState().MainIniFile, nullptr);
    korva::WriteDefaultPrintMenu(*korva::programState().MainIniFile);
    korva::Tdmenu editor(form.get(), *korva::programState().MainIniFile, 0, dir.path());
    editor.show();
    QApplication::processEvents();
    inspect(editor);
    editor.dmenugridDblClick(0, 3);
    QApplication::processEvents();
    EXPECT_TRUE(editor.sortlistbox->isVisible());
    editor.close();
}

// The mail window on each of its pages.
TEST_F(WindowWalkTest, MailWindowShowsItsTextsWhole)
{
    ASSERT_NE(korva::programState().MainIniFile, nullptr);
    korva::TEPost mail(form.get(), form->plan(), *korva::programState().MainIniFile, dir.path());
    mail.show();
    for (int page = 0; page < mail.PageControl1->count(); ++page) {
        mail.PageControl1->setCurrentIndex(page);
        QApplication::processEvents();
        inspect(mail);
    }
    mail.close();
}

// The layout wizard from "Druckformatassistent": both steps of a list, then each of its pages
// with every tab.
TEST_F(WindowWalkTest, LayoutWizardShowsItsTextsWhole)
{
    dialogs.answerModal(korva::kWizardFormName, [](void* window) {
        auto& wizard = *static_cast<korva::Tdassi*>(window);
        wizard.show();
        QApplication::processEvents();
        inspect(wizard);
        wizard.KindButtons[1]->click();
        wizard.Button1->click();
        QApplication::processEvents();
        inspect(wizard);
        wizard.Button1->click();
        for (int page = 0; page < wizard.Seite3->count(); ++page) {
            wizard.Seite3->setCurrentIndex(page);
            QApplication::processEvents();
            inspect(wizard);
        }
        // A plan layout on its contents page, the detail showing the grid head's sample text.
        wizard.logic().setModified(false);
        wizard.NewLayout();
        wizard.KindButtons[0]->click();
        wizard.Button1->click();
        wizard.Button1->click();
        wizard.ShowPage(korva::WizardPage::Contents);
        wizard.Inhalteauswahl->setCurrentIndex(2);
        QApplication::processEvents();
        inspect(wizard);
        wizard.logic().setModified(false);
        wizard.hide();
        return 0;
    });
    QAction* command = form->command(QStringLiteral("Extras/Druckformatassistent"));
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->isEnabled());
    command->trigger();
    EXPECT_EQ(dialogs.pending(), 0u);
}

// The layout editor from "Druckformatdetails" on a class plan layout, each page for a sorting,
// a text field and a table's column head, then its field, new-element and line dialogs.
TEST_F(WindowWalkTest, LayoutEditorAndItsDialogsShowTheirTextsWhole)
{
    dialogs.answerModal(korva::kLayoutEditorFormName, [](void* window) {
        auto& editor = *static_cast<korva::Tdedit*>(window);
        editor.show();
        QApplication::processEvents();
        // The diagram of the whole page fits its panel on the first opening.
        EXPECT_LE(editor.Image1->width(), editor.Image1->parentWidget()->width());
        EXPECT_TRUE(korva::MakeStandardPlanLayout('k', editor.logic().layout()));
        editor.ShowElement(0);
        QApplication::processEvents();
        inspect(editor);
        for (int element : {1, 2, 5}) {
            editor.SelectElement(element);
            for (int page = 0; page < editor.Eigenschaften1->count(); ++page) {
                editor.Eigenschaften1->setCurrentIndex(page);
                QApplication::processEvents();
                inspect(editor);
            }
        }
        editor.hide();
        return 0;
    });
    form->command(QStringLiteral("Extras/Druckformatdetails"))->trigger();
    EXPECT_EQ(dialogs.pending(), 0u);

    std::string result;
    korva::Tdfeldein condition(form.get(), "=<>*+yk", 6, result);
    condition.show();
    QApplication::processEvents();
    inspect(condition);
    ASSERT_TRUE(condition.chooseWord("Gleich:"));
    QApplication::processEvents();
    inspect(condition);
    condition.close();

    korva::tdruckformat2 layout;
    ASSERT_TRUE(korva::MakeStandardPlanLayout('k', layout));
    korva::Tdfneu fresh(form.get(), layout.Count + 1, 0, layout);
    fresh.show();
    QApplication::processEvents();
    inspect(fresh);
    fresh.close();

    korva::Rahmenlinie line{0, 4, 0};
    korva::Tpenedit pen(form.get(), line);
    pen.show();
    QApplication::processEvents();
    inspect(pen);
    pen.close();
}

namespace {

// A window opened and looked at, its pages turned, then closed with Esc: nothing was edited,
// so nothing is asked.
int pageThroughAndEscape(void* window)
{
    auto* w = static_cast<QWidget*>(window);
    w->show();
    QApplication::processEvents();
    for (QTabWidget* pages : w->findChildren<QTabWidget*>()) {
        for (int page = 0; page < pages->count(); ++page) {
            pages->setCurrentIndex(page);
            QApplication::processEvents();
        }
        pages->setCurrentIndex(0);
    }
    const QPointer<QWidget> alive(w);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &escape);
    QApplication::processEvents();
    if (alive)
        alive->hide();
    return 0;
}

} // namespace

TEST_F(WindowWalkTest, WindowsThatAskOnClosingAskNothingWhenNothingWasEdited)
{
    // The fixture's dialog service fails on any question nobody scripted.
    ASSERT_FALSE(PlanHasChanges(form->plan())) << "the plan as loaded";
    // Each window from its menu command, its pages turned (the pupil window's editing pages
    // after "Weiter"), closed with Esc; the windows that work on a copy of the plan among them.
    const auto pupilsThroughAndEscape = [](void* window) {
        auto& w = *static_cast<TSchuelerform*>(window);
        w.show();
        QApplication::processEvents();
        if (!w.editing())
            w.continueToEditing();
        return pageThroughAndEscape(window);
    };
    const struct {
        const char* command;
        const char* window;
        std::function<int(void*)> handler;
    } windows[] = {
        {"Extras/Druckformatassistent", korva::kWizardFormName, pageThroughAndEscape},
        {"Extras/Druckformatdetails", korva::kLayoutEditorFormName, pageThroughAndEscape},
        {"Sch\u00FCler/Sch\u00FClerliste importieren bzw. bearbeiten", kPupilWindowName, pageThroughAndEscape},
        {"Sch\u00FCler/Sch\u00FClerliste importieren bzw. bearbeiten", kPupilWindowName, pupilsThroughAndEscape},
        {"Grunddaten/Grunddaten (Listen)", kGrundformName, pageThroughAndEscape},
        {"Grunddaten/Schuldaten (z.B. Zeitraster), Planinformation", kSchoolDataFormName, pageThroughAndEscape},
        {"Extras/Einstellungen", kSettingsFormName, pageThroughAndEscape},
        {"Grunddaten/WinLd-Schnittstellen/\u00DCbernahme von Daten aus WinLD", exchange::kWinLdImportWindowName,
         pageThroughAndEscape},
        {"Grunddaten/WinLd-Schnittstellen/Vergleich mit Daten der WinLD", exchange::kWinLdComparisonWindowName,
         pageThroughAndEscape},
        {"Grunddaten/WinLd-Schnittstellen/Export in die WinLD", exchange::kWinLdExportWindowName, pageThroughAndEscape},
        {"Grunddaten/WinLd-Schnittstellen/Lehrer-UPZ aus WinLd", exchange::kUpzImportWindowName, pageThroughAndEscape},
        {"Grunddaten/ASV-Schnittstellen/UPZ-Daten aus ASV", exchange::kUpzImportWindowName, pageThroughAndEscape},
        {"Grunddaten/ASV-Schnittstellen/Import/Export der Unterrichtsdaten", exchange::kAsvWindowName,
         pageThroughAndEscape},
        {"Grunddaten/ASV-Schnittstellen/Sch\u00FClerzahlen und Sch\u00FCleraufteilung", exchange::kPupilImportWindowName,
         pageThroughAndEscape},
        {"Grunddaten/WinQd  / WinSd -Schnittstellen/QD-Kurs\u00FCbersicht (G8) auswerten", exchange::kCourseWindowName,
         pageThroughAndEscape},
        {"Datei/Schnittstelle Text / Importe/Einlesen Untis", exchange::kUntisConversionWindowName,
         pageThroughAndEscape},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.command);
        QAction* command = form->command(QString::fromUtf8(w.command));
        ASSERT_NE(command, nullptr);
        ASSERT_TRUE(command->isEnabled());
        bool opened = false;
        dialogs.answerModal(w.window, [&](void* window) {
            opened = true;
            return w.handler(window);
        });
        command->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(opened);
        EXPECT_EQ(dialogs.transcript(), "");
        EXPECT_FALSE(PlanHasChanges(form->plan())) << "the plan is marked changed";
    }
    tdaten2& plan = form->plan();
    std::size_t coupled = 0;
    for (std::size_t u = 1; u <= plan.EinheitenZahl && coupled == 0; ++u)
        if (plan.unit(u)->Kopplung != 0 && plan.unit(u)->Ringnachfolger != u)
            coupled = u;
    ASSERT_NE(coupled, 0u);
    dialogs.answerModal(kCouplingAssistantName, pageThroughAndEscape);
    ShowCouplingAssistant(form.get(), plan, 2, coupled);
    EXPECT_FALSE(PlanHasChanges(form->plan())) << "the coupling assistant marks the plan changed";
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_EQ(dialogs.transcript(), "");
}

namespace {

// Commands the walk leaves out, each with its reason.
const std::map<QString, const char*> kNotWalked = {
    {QStringLiteral("Datei/Beenden"), "ends the program"},
    {QStringLiteral("Extras/Planeintr\u00E4ge sortieren"), "sorts the plan's entries: a change on purpose"},
};

} // namespace

// Every command of the strip and of the main plan window, tried on the example plan: each
// window it opens is looked at page by page and closed at once (a modal one with Esc, one left
// open from its frame). Nothing was edited, so no window asks anything on closing and the plan
// is not marked changed by it (closing the program would ask to save it).
TEST_F(WindowWalkTest, EveryCommandsWindowClosedWithEscAsksNothingAndLeavesThePlanUnchanged)
{
    ASSERT_FALSE(PlanHasChanges(form->plan())) << "the plan as loaded";
    form->mainPlanWindow()->OpenOn(1, 1);
    QApplication::processEvents();
    testing_support::CommandWalker walker(dialogs);
    const auto turnPages = [](QWidget& window) {
        for (QTabWidget* pages : window.findChildren<QTabWidget*>()) {
            for (int page = 0; page < pages->count(); ++page) {
                pages->setCurrentIndex(page);
                QApplication::processEvents();
            }
            pages->setCurrentIndex(0);
        }
    };
    walker.inspect = turnPages;
    // The one question on closing by design: the conditions window opened for a unit without a
    // condition made a group for it alone and offers it for deletion; "Ja" takes it away again.
    const std::string kNewGroupQuestion = "Die neu angelegte Bedingung enth\u00E4lt nur einen Unterricht";
    walker.answer = [&](const platform::Message& message) {
        if (platform::cp1252::toUtf8(message.text).find(kNewGroupQuestion) != std::string::npos)
            return platform::Button::Yes;
        return platform::closeAnswer(message.buttons);
    };
    // A window left open (not modal) the walk closes as from its frame, after this look; what
    // is asked from then on is asked on closing.
    std::size_t closingFrom = 0;
    walker.inspectLeftOpen = [&](QWidget& window) {
        turnPages(window);
        if (closingFrom == 0)
            closingFrom = dialogs.messages().size() + 1;
    };
    std::set<std::string> windows;
    for (QWidget* owner : {static_cast<QWidget*>(form.get()), static_cast<QWidget*>(form->mainPlanWindow())}) {
        std::vector<QWidget*> bars;
        for (QMenuBar* bar : owner->findChildren<QMenuBar*>())
            bars.push_back(bar);
        for (QToolBar* bar : owner->findChildren<QToolBar*>())
            bars.push_back(bar);
        for (const testing_support::WalkCommand& command : testing_support::CollectCommands(bars)) {
            if (kNotWalked.count(command.path) || !command.action->isEnabled() || !command.action->isVisible())
                continue;
            SCOPED_TRACE(command.path.toStdString());
            closingFrom = 0;
            const testing_support::WalkOutcome outcome = walker.run(command);
            std::string askedOnClose;
            for (std::size_t m = closingFrom; closingFrom > 0 && m <= dialogs.messages().size(); ++m)
                askedOnClose += platform::cp1252::toUtf8(dialogs.messages()[m - 1].text) + "\n";
            windows.insert(outcome.modals.begin(), outcome.modals.end());
            std::string asked;
            for (const std::string& text : outcome.closingMessages)
                if (text.find(kNewGroupQuestion) == std::string::npos)
                    asked += text + "\n";
            EXPECT_EQ(asked, "") << "asked on Esc";
            EXPECT_EQ(askedOnClose, "") << "asked on closing";
            // A window closed with Esc changed nothing; the commands without a window (block,
            // fix, delete in the main plan window) change the plan on purpose.
            if (!outcome.modals.empty() || !outcome.windows.empty()) {
                EXPECT_FALSE(PlanHasChanges(form->plan()))
                    << "the plan is marked changed after its window was closed: "
                    << testing_support::JoinedFaults(outcome.modals) << testing_support::JoinedFaults(outcome.windows);
            }
            // The walk goes on from the plan as it stands, marked unchanged.
            if (PlanHasChanges(form->plan()))
                MarkPlanUnchanged(form->plan());
            if (!form->mainPlanWindow()->isVisible()) {
                form->mainPlanWindow()->OpenOn(1, 1);
                QApplication::processEvents();
            }
        }
    }
    // The walk reached the windows, among them those that ask on closing after an edit.
    for (const char* name : {kPupilWindowName, korva::kWizardFormName, korva::kLayoutEditorFormName, kConditionsWindowName})
        EXPECT_TRUE(windows.count(name)) << name;
}
