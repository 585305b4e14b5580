/*
 * Runs the modal dialog for distributing teaching hours: the constructor builds menus, toolbar,
 * six tabs and a status bar around one plan, then brings back the last session's choices from the
 * ini file. A tab change refreshes the entered page through ShowPage, which m_creating holds back
 * during construction. Splitter sizes take their own path: applyLayout sets them when a page is
 * first really shown, m_laidOut remembers that, and done has collectLayout read them back before
 * the dialog closes. ShowTeachingLoadWindow finally tells the other windows to refresh.
 */
#include "distribution/qt_teaching_load_window.h"
#include "distribution/qt_teaching_load_window_parts.h"

#include "distribution/qt_class_leaders_page.h"
#include "distribution/qt_lesson_creation_page.h"
#include "distribution/qt_teacher_wishes_page.h"
#include "distribution/qt_teaching_load_grid.h"
#include "distribution/teacher_assignment_commands.h"
#include "distribution/teacher_wishes.h"
#include "distribution/teaching_load_figures.h"
#include "distribution/unit_list_commands.h"
#include "plandata/coupling_rings.h"
#include "plandata/form_messages.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/program_settings.h"
#include "plandata/pupils.h"
#include "plandata/selection_sets.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_single_plan_window.h"
#include "planviews/qt_week_plan_grid.h"

#include "platform/dialog_service.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <filesystem>
#include <optional>

namespace korva {

using namespace teaching_load_window;

namespace {

// The constructor reads from these two ini sections what done wrote at the last closing: window
// placement and column width in the first, the teachers shown in the matrix in the second.
constexpr const char* kTeachingLoadSection = "Deputatsfenster";
constexpr const char* kListSection = "Deputatsliste";
// Indexed by tab position, so the order has to follow the addTab calls in the constructor; a tab
// inserted in the middle needs its entry at the same place here.
const char* const kHelpPages[] = {"k_deputat_verteilung.html", "k_deputat_wunsch.html", "k_deputat_upz.html",
                                  "k_deputat_klassleitung.html", "k_deputat_anlegen.html",
                                  "k_deputat_einstellungen.html"};

} // namespace

// The hook is empty until someone assigns through the returned reference, so a caller has to test
// it before calling. Being a local static, it is created on first use and does not depend on the
// start order of other globals.
std::function<void(tdaten2&, QWidget*)>& TeachingLoadAsvImport()
{
    static std::function<void(tdaten2&, QWidget*)> hook;
    return hook;
}

// The plan's units are reordered before any page is built on them. Widgets come next, then the
// stored choices, since loading the matrix and refilling the lists need the widgets to exist.
// Settings are read only if there is a MainIniFile; without one the defaults set here stay in
// force.
TDeputatform::TDeputatform(QWidget* owner, tdaten2& plan)
    : FormWindow(owner), m_plan(plan), m_page(plan), m_data(plan)
{
    setObjectName(QString::fromLatin1(kTeachingLoadWindowName));
    setWindowTitle(QStringLiteral("Deputatsverteilung"));
    ReorderUnitsByCoupling(m_plan);
    CollectSubstituteTeachers(m_plan);
    ClearSet(m_chosenTeachers);

    auto* layout = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    layout->setMenuBar(menu);
    QMenu* files = menu->addMenu(QStringLiteral("Dateien"));
    // The window does not save anything itself: it broadcasts the wish, with 1 for plain saving
    // and 0 for saving under another name.
    files->addAction(QStringLiteral("Speichern"), this, [] { BroadcastFormMessage(MsgSpeichern, 1, 0); });
    files->addAction(QStringLiteral("Speichern unter ..."), this, [] { BroadcastFormMessage(MsgSpeichern, 0, 0); });
    QMenu* reset = menu->addMenu(QStringLiteral("Deputate zur\u00FCcksetzen"));
    reset->setObjectName(QStringLiteral("DeputateZuruecksetzen"));
    reset->addAction(QStringLiteral("Ausgew\u00E4hlte Deputate zur\u00FCcksetzen"), this,
                     [this] { RunFixMode(fixmode::ReleaseChosen); });
    reset->addAction(QStringLiteral("Alle nicht fixierten Deutate zur\u00FCcksetzen"), this,
                     [this] { RunFixMode(fixmode::ReleaseAll); });
    QMenu* fix = menu->addMenu(QStringLiteral("Fixieren"));
    fix->setObjectName(QStringLiteral("Fixieren"));
    QMenu* fixUnits = fix->addMenu(QStringLiteral("Unterrichte fixieren"));
    fixUnits->addAction(QStringLiteral("Alle"), this, [this] { RunFixMode(fixmode::FixAllByWish); });
    fixUnits->addAction(QStringLiteral("Ausgew\u00E4hlte"), this, [this] { RunFixMode(fixmode::FixChosen); });
    QMenu* unfix = fix->addMenu(QStringLiteral("Fixierung aufheben"));
    unfix->addAction(QStringLiteral("Alle Unterrichte"), this, [this] { RunFixMode(fixmode::UnfixAll); });
    unfix->addAction(QStringLiteral("Ausgew\u00E4hlte Unterrichte"), this, [this] { RunFixMode(fixmode::UnfixChosen); });
    menu->addAction(QStringLiteral("Effektive Stundenzahlen berechnen"), this, [this] {
        StoreComputedTargets(m_plan);
        RebuildTeacherData();
    });
    // The evaluations run in the analysis window, which the message then points at one of them.
    EvaluationsMenu = menu->addMenu(QStringLiteral("Auswertungen"));
    EvaluationsMenu->setObjectName(QStringLiteral("Auswertungen"));
    // The lambda keeps its own copy of the item, as the loop reference is gone when the menu is
    // used. Command 255 puts a separator above the item, which is still added itself.
    for (const EvaluationMenuItem& item : EvaluationMenuItems()) {
        if (item.command == 255)
            EvaluationsMenu->addSeparator();
        EvaluationsMenu->addAction(teachingLoadQ(item.caption), this, [this, item] { RunEvaluation(item); })
            ->setObjectName(QString::fromLatin1(item.name));
    }
    QAction* couplings =
        menu->addAction(teachingLoadQ(kCouplingsEvaluation.caption), this, [this] { RunEvaluation(kCouplingsEvaluation); });
    couplings->setObjectName(QString::fromLatin1(kCouplingsEvaluation.name));
    QMenu* aux = menu->addMenu(QStringLiteral("Hilfsroutinen (Testphase)"));
    QMenu* reload = aux->addMenu(QStringLiteral("Daten nachladen"));
    reload->addAction(QStringLiteral("Lehrbef\u00E4higungen nachladen"), this, [this] { LoadAuxFile(0); });
    reload->addAction(QStringLiteral("F\u00E4cherfarben nachladen"), this, [this] { LoadAuxFile(1); });
    reload->addAction(QStringLiteral("Klasseninformationen nachladen"), this, [this] { LoadAuxFile(2); });
    aux->addAction(QStringLiteral("Unterrichte aus HAT \u00FCbernehmen"), this, [this] { TakePlacedHours(); })
        ->setObjectName(QStringLiteral("HATuebernehmen"));
    aux->addAction(QStringLiteral("F\u00E4cherstatistik"), this, [this] { ShowSubjectStatistics(); })
        ->setObjectName(QStringLiteral("Faecherstatistik"));
    QMenu* help = menu->addMenu(QStringLiteral("Hilfe"));
    help->addAction(QStringLiteral("zum Deputatsmodul"), this, [] { ShowManualTopic("k_deputat.html"); });
    // Pages is created further down; that is fine because the lambda reads it only on a click. The
    // lower bound of 0 covers the index -1 that a tab widget without a current page reports.
    help->addAction(QStringLiteral("zur aktuellen Seite"), this,
                    [this] { ShowManualTopic(kHelpPages[std::max(0, Pages->currentIndex())]); });

    auto* tools = new QToolBar(this);
    tools->addAction(QStringLiteral("Datei speichern"), this, [] { BroadcastFormMessage(MsgSpeichern, 1, 0); });
    // This action and the next three are kept in members because the tab handler below enables
    // them on the first page only.
    FixAction = tools->addAction(teachingLoadQ("Fixiere  Unterrichte ..."), this, [this] { RunFixMode(fixmode::FixChosen); });
    WishConflictsAction = tools->addAction(teachingLoadQ("Wunschkonflikte"), this, [this] { ShowClassWishConflicts(); });
    ClassWishesAction = tools->addAction(teachingLoadQ("Klassenw\xFCnsche erf\xFCllen"), this, [this] { MeetClassWishes(); });
    ForcedAction = tools->addAction(teachingLoadQ("Zwangszuordnungen"), this, [this] { RunForcedAssignments(); });
    SinglePlanAction = tools->addAction(teachingLoadQ("Stundenplanfenster anzeigen"), this, [this] { ShowSinglePlanWindow(); });
    ExcelAction = tools->addAction(QStringLiteral("Excel"), this, [this] { ExportToExcel(); });
    ExcelAction->setObjectName(QStringLiteral("excelbutton"));
    layout->addWidget(tools);

    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    // The tab positions have to agree with the page constants used in ShowPage and applyLayout as
    // well as with kHelpPages.
    Pages->addTab(buildDistributionPage(), QStringLiteral("Deputatsverteilung"));
    WishesPage = new TeacherWishesPage(this, m_plan);
    Pages->addTab(WishesPage, QStringLiteral("Lehrerw\u00FCnsche"));
    Pages->addTab(buildTeacherDataPage(), QStringLiteral("UPZ-Daten"));
    LeadersPage = new ClassLeadersPage(this, m_plan);
    if (programState().MainIniFile)
        LeadersPage->RestoreSets(*programState().MainIniFile);
    Pages->addTab(LeadersPage, QStringLiteral("Klassenleiter"));
    // The page gets RefreshDistribution as a callback, so it can have the matrix and unit list
    // brought up to date without knowing this window.
    CreationPage = new LessonCreationPage(this, m_plan, [this] { RefreshDistribution(); });
    Pages->addTab(CreationPage, QStringLiteral("Unterrichte anlegen"));
    Pages->addTab(buildSettingsPage(), QStringLiteral("Einstellungen"));
    layout->addWidget(Pages, 1);
    // Connected after the tabs are added, because the first addTab already changes the current
    // index and would run this on half-built pages. While the window is not visible the splitters
    // have no real sizes yet, so the layout is left to showEvent.
    connect(Pages, &QTabWidget::currentChanged, this, [this](int index) {
        for (QAction* a : {FixAction, WishConflictsAction, ClassWishesAction, ForcedAction})
            a->setEnabled(index == 0);
        if (isVisible() && !m_laidOut.count(index))
            applyLayout(index);
        if (!m_creating)
            ShowPage(index);
    });

    Status = new QStatusBar(this);
    // The middle panel has stretch 2, so it gets twice the share of spare width that each outer
    // one gets.
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(Status);
        Status->addWidget(StatusPanels[i], i == 1 ? 2 : 1);
    }
    layout->addWidget(Status);

    // The matrix shows the teachers of the last session that the plan still has.
    TAuswahlMenge teachers;
    // The full set is the fallback. The stored set replaces it only if it contains at least one
    // number from 1 to LehrerZahl; otherwise a list saved with a different plan would leave the
    // matrix without teachers.
    FillSet(teachers);
    int hourWidth = 20;
    if (programState().MainIniFile) {
        const std::string text = programState().MainIniFile->ReadString(kListSection, "Lehrer", "");
        if (!text.empty()) {
            TAuswahlMenge read;
            ClearSet(read);
            DecodeSelectionSet(m_plan, text, EntityKind::Teachers, read);
            bool any = false;
            for (std::size_t t = 1; t <= m_plan.LehrerZahl && !any; ++t)
                any = IsSetMember(t, read);
            if (any)
                teachers = read;
        }
        // A missing entry gives 20, and a stored 200 is cut to 80, so a bad value cannot make the
        // hour columns unusable.
        hourWidth = std::clamp(programState().MainIniFile->ReadInteger(kTeachingLoadSection, "Spaltenbreite", 20), 8, 80);
    }
    // Set before loadMatrix, whose Rebuild measures the widget by the model's column widths.
    m_page.grid().Stundenbreite = hourWidth;
    if (programState().MainIniFile)
        Layout.Read(*programState().MainIniFile);
    // List mode and checked button are set as a pair; ListModeGroup must hold a button with id 2.
    m_page.Listenmodus = 2;
    ListModeGroup->button(2)->setChecked(true);
    m_page.RecountAndRefresh();
    loadMatrix(teachers);
    BuildOpenSubjectStatistics(m_plan);
    RebuildTeacherData();
    UpdateWindowCaption();
    // Timetable information is on after creation: the plan views show and free teachers are marked.
    PlanInfoBox->setChecked(true);
    SetPlanInfo(true);
    // The window starts with the wishes of the file named in the settings, or with none.
    WishesPage->onStatus = [this](const QString& text) { StatusPanels[0]->setText(text); };
    // Emptied and redrawn before the load, so the page starts from an empty list whatever the load
    // brings.
    ClearWishList();
    WishesPage->RedrawList();
    WishesPage->LoadSettingsFileQuietly();
    resize(1100, 700);
    // Sizes that need no laid-out splitter; the splitters get theirs when their page shows.
    WishesPage->DisplayKindBox->setMinimumWidth(std::min(Layout.RG4_w, Layout.Pa14_w));
    LeadersPage->SidePanel()->setMinimumWidth(std::max(Layout.Pa31_w, LeadersPage->SidePanel()->sizeHint().width()));
    // Default size and centring come first, so that a stored placement, applied afterwards, wins
    // over them.
    platform::centreBelowStrip(*this);
    if (programState().MainIniFile)
        RestoreFormPlacement(*programState().MainIniFile, *this, kTeachingLoadSection);
    // Cleared last: from here on a tab change also refreshes the entered page.
    m_creating = false;
}
// The choice is made on a copy, so a cancelled selection leaves the set and its label untouched
// and does not run the follow-up. The follow-up may be empty; it runs after the set is stored and
// can therefore read the new value.
void TDeputatform::chooseSet(TAuswahlMenge& set, TKLRArt kind, QLabel* label, const std::function<void()>& after)
{
    TAuswahlMenge chosen = set;
    if (!SelectEntitySet(m_plan, kind, chosen))
        return;
    set = chosen;
    label->setText(teachingLoadQ(DescribeSelectionSet(m_plan, kind, set)));
    if (after)
        after();
}

// The model is filled first, then the widget is resized to it, and the caption and unit list
// follow. RefreshDistribution ends in the same steps but keeps the teachers already loaded.
void TDeputatform::loadMatrix(const TAuswahlMenge& teachers)
{
    m_page.LoadTeachers(teachers);
    Matrix->Rebuild();
    updateCaptions();
    RefillUnitList();
}

void TDeputatform::updateCaptions()
{
    TeacherGroup->setTitle(teachingLoadQ(m_page.FreeHoursCaption()));
}

void TDeputatform::UpdateWindowCaption()
{
    // Only the file name goes into the caption: a path plans/school.dat shows as school.dat.
    setWindowTitle(teachingLoadQ(TeachingLoadCaption(std::filesystem::path(programState().Settings.aktplan).filename().string(),
                                         m_page.Gesamtstunden())));
}

// Works from the inside out: the plan's units are put in order, the page counts them anew, and
// only then do the widgets read the result. Called in another order, the matrix would be drawn
// from figures of the previous state.
void TDeputatform::RefreshDistribution()
{
    ReorderUnitsByCoupling(m_plan);
    m_page.RecountAndRefresh();
    Matrix->Rebuild();
    updateCaptions();
    RefillUnitList();
}
// Each page is brought up to date when entered rather than at every change, so work done on one
// tab shows on another once the user goes there. An index that matches none of the constants does
// nothing.
void TDeputatform::ShowPage(int index)
{
    if (index == kDistributionPage)
        RefreshDistribution();
    else if (index == kTeacherDataPage)
        RebuildTeacherData();
    else if (index == kWishesPage)
        WishesPage->EnterPage();
    else if (index == kClassLeadersPage)
        LeadersPage->UpdateLabels();
    else if (index == kLessonCreationPage)
        CreationPage->RefillSchoolTypes();
    else if (index == kSettingsPage)
        ShowSettings();
}

// QDialog's accept and reject both end here, so the settings are stored whichever way the dialog
// is closed. This has to happen before the base call, which hides the window: afterwards
// RightPanel->isVisible() would be false and its width would not be collected.
void TDeputatform::done(int result)
{
    if (programState().MainIniFile) {
        SaveFormPlacement(*programState().MainIniFile, *this, kTeachingLoadSection);
        programState().MainIniFile->WriteInteger(kTeachingLoadSection, "Spaltenbreite", m_page.grid().Stundenbreite);
        collectLayout();
        Layout.Write(*programState().MainIniFile, RightPanel->isVisible());
        LeadersPage->SaveSets(*programState().MainIniFile);
        programState().MainIniFile->WriteString(kListSection, "Lehrer", EncodeSelectionSet(m_plan, m_page.grid().Lehrermenge(), EntityKind::Teachers));
    }
    // The single-plan window lives only as long as this window.
    if (Einzelplan) {
        // deleteLater leaves the deletion to the event loop, so events still pending for that
        // window do no harm. The pointer is cleared at once, so that nothing reaches the closed
        // window through it.
        Einzelplan->close();
        Einzelplan->deleteLater();
        Einzelplan = nullptr;
    }
    FormWindow::done(result);
}

namespace {

// Gives every pane of a laid-out splitter its size and the stretching pane what is left, so
// that the stored sizes come back exactly (setSizes alone spreads a difference over all panes,
// and each session would move them a little).
void FitSplitter(QSplitter& splitter, int stretch, QList<int> sizes)
{
    // With a width of 1000, three panes, handles of 5 and sizes 250, 0 and 300, the room is 1000 -
    // 10 - 550 = 440, which goes to the stretching pane. The value passed for that pane is
    // ignored, which is why callers can write 0 there.
    const bool horizontal = splitter.orientation() == Qt::Horizontal;
    int room = (horizontal ? splitter.width() : splitter.height()) - splitter.handleWidth() * (splitter.count() - 1);
    for (int i = 0; i < sizes.size(); ++i)
        if (i != stretch)
            room -= sizes[i];
    // In a very small window the room can turn negative; the pane then still asks for 40, and
    // setSizes spreads the shortage over the panes.
    if (stretch >= 0 && stretch < sizes.size())
        sizes[stretch] = std::max(40, room);
    splitter.setSizes(sizes);
}

} // namespace

// Covers the page that is current when the window opens; pages entered later get their sizes from
// the tab handler. The test keeps a repeated show from overwriting sizes the user has dragged.
void TDeputatform::showEvent(QShowEvent* event)
{
    FormWindow::showEvent(event);
    // The layout has given the widgets their real sizes by now.
    if (!m_laidOut.count(Pages->currentIndex()))
        applyLayout(Pages->currentIndex());
}

void TDeputatform::applyLayout(int page)
{
    // Recorded for pages without splitters too, because collectLayout takes the entry as proof
    // that the page's widgets have had real sizes.
    m_laidOut.insert(page);
    if (page == kDistributionPage) {
        // A stored size never squeezes a panel below what its texts need.
        const int unitWidth = std::max(Layout.Breite6, UnitPanel->minimumSizeHint().width());
        const int rightWidth = std::max(Layout.Pa2_w, RightPanel->minimumSizeHint().width());
        FitSplitter(*PageSplitter, 1, {unitWidth, 0, rightWidth});
        applyPlanViewsLayout();
    } else if (page == kWishesPage) {
        FitSplitter(*WishesPage->Splitter, 1, {Layout.LListeWunsch, Layout.WunschLB_w, Layout.Pa14_w});
        // The lower pane keeps its stored height and the upper one takes the rest.
        FitSplitter(*WishesPage->VerticalSplitter, 0, {0, Layout.GB4_h});
    }
}

// Also left out while the panel is hidden, as its splitters then have no room to share out.
// isHidden asks about the panel itself, not about a parent that is not shown yet.
void TDeputatform::applyPlanViewsLayout()
{
    if (PlanViewsPanel->isHidden())
        return;
    FitSplitter(*RightSplitter, 0, {0, Layout.Pa3_h});
    FitSplitter(*PlanSplitter, 0, {0, Layout.Pl0_h});
}

void TDeputatform::collectPlanViewsLayout()
{
    // isHidden stays false when merely another tab is in front, so the sizes are still collected
    // if the window is closed from there.
    if (!m_laidOut.count(kDistributionPage) || PlanViewsPanel->isHidden())
        return;
    const QList<int> outer = RightSplitter->sizes();
    const QList<int> inner = PlanSplitter->sizes();
    if (outer.size() == 2 && outer[1] > 0)
        Layout.Pa3_h = outer[1];
    if (inner.size() == 2 && inner[1] > 0)
        Layout.Pl0_h = inner[1];
}

void TDeputatform::collectLayout()
{
    // A page never shown has splitters that were never laid out: its remembered values stay.
    // A page shown before keeps the sizes the user gave it while it is hidden.
    auto take = [this](int page, const QSplitter* splitter, int index, int& value) {
        // A value is replaced only by a real size: sizes 250, 440 and 300 with index 2 store 300,
        // while a collapsed pane reports 0 and leaves the remembered width for the next session.
        const QList<int> sizes = splitter->sizes();
        if (m_laidOut.count(page) && index < sizes.size() && sizes[index] > 0)
            value = sizes[index];
    };
    take(kDistributionPage, PageSplitter, 0, Layout.Breite6);
    if (RightPanel->isVisible())
        take(kDistributionPage, PageSplitter, 2, Layout.Pa2_w);
    // The plan views have their own method because their panel can be hidden while the page around
    // it has been laid out.
    collectPlanViewsLayout();
    take(kWishesPage, WishesPage->Splitter, 0, Layout.LListeWunsch);
    take(kWishesPage, WishesPage->Splitter, 1, Layout.WunschLB_w);
    take(kWishesPage, WishesPage->Splitter, 2, Layout.Pa14_w);
    take(kWishesPage, WishesPage->VerticalSplitter, 1, Layout.GB4_h);
    if (m_laidOut.count(kClassLeadersPage))
        Layout.Pa31_w = LeadersPage->SidePanel()->width();
    if (m_laidOut.count(kWishesPage))
        Layout.RG4_w = WishesPage->DisplayKindBox->width();
}

// Does nothing while timetable information is switched off. A view without plan data, or whose
// KLR() is 0, is skipped, as it has nothing to bring up to date.
void TDeputatform::refreshPlanViews()
{
    if (!PlanInfoAnzeigen)
        return;
    for (teinfachplan3* view : {ClassPlan, TeacherPlan})
        if (view->GetPlanData() && view->KLR() != 0) {
            view->UpdateView(refresh::Everything);
            view->update();
        }
}

// The inner block destroys the window before the broadcast, so the others redraw when the dialog
// and its pages are gone. The run function holds a reference to the local window and must
// therefore not be called after modal returns. The refresh goes out however the dialog ended,
// since no result is looked at.
void ShowTeachingLoadWindow(QWidget* owner, tdaten2& plan)
{
    {
        TDeputatform window(owner, plan);
        platform::ModalRequest request;
        request.name = kTeachingLoadWindowName;
        request.window = &window;
        request.run = [&window] { return window.exec(); };
        platform::dialogs().modal(request);
    }
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
}

} // namespace korva
