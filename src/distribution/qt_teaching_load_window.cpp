#include "distribution/qt_teaching_load_window.h"

#include "distribution/qt_class_leaders_page.h"
#include "distribution/qt_obligation_dialog.h"
#include "distribution/qt_lesson_creation_page.h"
#include "distribution/qt_analysis_window.h"
#include "distribution/qt_coupling_assistant.h"
#include "distribution/qt_index_card.h"
#include "distribution/qt_teacher_wishes_page.h"
#include "distribution/qt_teaching_load_grid.h"
#include "distribution/teacher_assignment.h"
#include "distribution/teacher_assignment_commands.h"
#include "distribution/teacher_wishes.h"
#include "distribution/teaching_load_export.h"
#include "distribution/teaching_load_figures.h"
#include "distribution/teaching_load_settings_page_model.h"
#include "distribution/unit_list_commands.h"
#include "distribution/qt_coupling_assistant.h"
#include "distribution/qt_index_card.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/form_placement.h"
#include "plandata/hour_counts.h"
#include "plandata/ini_file.h"
#include "plandata/plain_message.h"
#include "plandata/program_settings.h"
#include "plandata/pupils.h"
#include "plandata/selection_sets.h"
#include "plandata/tdaten2.h"
#include "plandata/unit_counts.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_single_plan_window.h"
#include "checks/qt_unit_filter_dialog.h"
#include "planviews/qt_week_plan_grid.h"
#include "printing/qt_protocol_print.h"
#include "printing/qt_string_grid_print.h"

#include "platform/dialog_service.h"
#include "platform/qt_colors.h"
#include "platform/qt_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDrag>
#include <QFileDialog>
#include <QStandardPaths>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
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

namespace {

constexpr const char* kTeachingLoadSection = "Deputatsfenster";
constexpr const char* kListSection = "Deputatsliste";
constexpr int kDistributionPage = 0;
constexpr int kWishesPage = 1;
constexpr int kTeacherDataPage = 2;
constexpr int kClassLeadersPage = 3;
constexpr int kLessonCreationPage = 4;
constexpr int kSettingsPage = 5;
const char* const kHelpPages[] = {"k_deputat_verteilung.html", "k_deputat_wunsch.html", "k_deputat_upz.html",
                                  "k_deputat_klassleitung.html", "k_deputat_anlegen.html",
                                  "k_deputat_einstellungen.html"};

QString teachingLoadQ(const std::string& text) { return platform::toQString(text); }

QString lines(std::string text)
{
    for (char& c : text)
        if (c == '\r')
            c = '\n';
    return teachingLoadQ(text);
}

// A label that reports clicks: the filter and set labels are chosen that way.
class TeachingLoadClickLabel : public QLabel {
public:
    TeachingLoadClickLabel(QWidget* parent, std::function<void()> onClick, bool doubleOnly)
        : QLabel(parent), m_onClick(std::move(onClick)), m_doubleOnly(doubleOnly)
    {
        setWordWrap(true);
        setFrameShape(QFrame::StyledPanel);
        setMinimumHeight(20);
    }

    void setOnClick(std::function<void()> onClick) { m_onClick = std::move(onClick); }

protected:
    void mouseReleaseEvent(QMouseEvent*) override
    {
        if (!m_doubleOnly && m_onClick)
            m_onClick();
    }
    void mouseDoubleClickEvent(QMouseEvent*) override
    {
        if (m_doubleOnly && m_onClick)
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
    bool m_doubleOnly;
};

// The unit list: drags its entries to the matrix and takes blocks dragged back from it.
class UnitListWidget : public QListWidget {
public:
    // onPress(row, true) before the list handles a press, onPress(-1, false) after it.
    UnitListWidget(QWidget* parent, std::function<void(std::size_t)> onDrop, std::function<void(int, bool)> onPress)
        : QListWidget(parent), m_onDrop(std::move(onDrop)), m_onPress(std::move(onPress))
    {
        setDragEnabled(true);
        setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::DragDrop);
        setContextMenuPolicy(Qt::CustomContextMenu);
    }

protected:
    // The popup acts on the line under the mouse when it was pressed, or on none.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (m_onPress)
            m_onPress(indexAt(event->pos()).row(), true);
        QListWidget::mousePressEvent(event);
        if (m_onPress)
            m_onPress(-1, false);
    }
    void startDrag(Qt::DropActions) override
    {
        const QListWidgetItem* item = currentItem();
        const std::size_t unit = item ? static_cast<std::size_t>(item->data(Qt::UserRole).toULongLong()) : 0;
        if (unit == 0)
            return;
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(kTeachingLoadUnitMimeType), QByteArray::number(qulonglong(unit)) + ":l");
        drag->setMimeData(data);
        drag->exec(Qt::MoveAction);
    }
    // Only blocks from the matrix may be dropped here.
    bool fromMatrix(const QMimeData* data) const
    {
        return data->data(QString::fromLatin1(kTeachingLoadUnitMimeType)).endsWith(":m");
    }
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (fromMatrix(event->mimeData()))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (fromMatrix(event->mimeData()))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dropEvent(QDropEvent* event) override
    {
        if (!fromMatrix(event->mimeData()))
            return;
        event->acceptProposedAction();
        const QByteArray d = event->mimeData()->data(QString::fromLatin1(kTeachingLoadUnitMimeType));
        if (m_onDrop)
            m_onDrop(static_cast<std::size_t>(d.split(':').value(0).toULongLong()));
    }

private:
    std::function<void(std::size_t)> m_onDrop;
    std::function<void(int, bool)> m_onPress;
};

QRadioButton* radio(QWidget* parent, QButtonGroup* group, const char* caption, int id, QLayout* layout)
{
    auto* b = new QRadioButton(teachingLoadQ(caption), parent);
    group->addButton(b, id);
    layout->addWidget(b);
    return b;
}

// The workbook goes where the user chooses, starting in the documents folder.
std::optional<std::filesystem::path> chooseWorkbookFile(QWidget* parent, const QString& caption, const QString& suggested)
{
    QFileDialog target(parent, caption);
    target.setObjectName(QString::fromLatin1(kTeachingLoadExcelDialogName));
    target.setOption(QFileDialog::DontUseNativeDialog);
    target.setAcceptMode(QFileDialog::AcceptSave);
    target.setDefaultSuffix(QStringLiteral("xlsx"));
    target.setNameFilter(QStringLiteral("Excel-Arbeitsmappe (*.xlsx)"));
    target.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    target.selectFile(suggested);
    if (platform::dialogs().modal({kTeachingLoadExcelDialogName, &target, [&target] { return target.exec(); }}) !=
            QDialog::Accepted ||
        target.selectedFiles().isEmpty())
        return std::nullopt;
    return std::filesystem::path(target.selectedFiles().first().toStdString());
}

} // namespace

std::function<void(tdaten2&, QWidget*)>& TeachingLoadAsvImport()
{
    static std::function<void(tdaten2&, QWidget*)> hook;
    return hook;
}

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
        for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t)
            m_plan.teacher(t)->EchtesDeputat = TeacherTargetHours(m_plan, t);
        RebuildTeacherData();
    });
    // The evaluations run in the analysis window, which the message then points at one of them.
    EvaluationsMenu = menu->addMenu(QStringLiteral("Auswertungen"));
    EvaluationsMenu->setObjectName(QStringLiteral("Auswertungen"));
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
    help->addAction(QStringLiteral("zur aktuellen Seite"), this,
                    [this] { ShowManualTopic(kHelpPages[std::max(0, Pages->currentIndex())]); });

    auto* tools = new QToolBar(this);
    tools->addAction(QStringLiteral("Datei speichern"), this, [] { BroadcastFormMessage(MsgSpeichern, 1, 0); });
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
    Pages->addTab(buildDistributionPage(), QStringLiteral("Deputatsverteilung"));
    WishesPage = new TeacherWishesPage(this, m_plan);
    Pages->addTab(WishesPage, QStringLiteral("Lehrerw\u00FCnsche"));
    Pages->addTab(buildTeacherDataPage(), QStringLiteral("UPZ-Daten"));
    LeadersPage = new ClassLeadersPage(this, m_plan);
    if (MainIniFile)
        LeadersPage->RestoreSets(*MainIniFile);
    Pages->addTab(LeadersPage, QStringLiteral("Klassenleiter"));
    CreationPage = new LessonCreationPage(this, m_plan, [this] { RefreshDistribution(); });
    Pages->addTab(CreationPage, QStringLiteral("Unterrichte anlegen"));
    Pages->addTab(buildSettingsPage(), QStringLiteral("Einstellungen"));
    layout->addWidget(Pages, 1);
    connect(Pages, &QTabWidget::currentChanged, this, [this](int index) {
        for (QAction* a : {FixAction, WishConflictsAction, ClassWishesAction, ForcedAction})
            a->setEnabled(index == 0);
        if (isVisible() && !m_laidOut.count(index))
            applyLayout(index);
        if (!m_creating)
            ShowPage(index);
    });

    Status = new QStatusBar(this);
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(Status);
        Status->addWidget(StatusPanels[i], i == 1 ? 2 : 1);
    }
    layout->addWidget(Status);

    // The matrix shows the teachers of the last session that the plan still has.
    TAuswahlMenge teachers;
    FillSet(teachers);
    int hourWidth = 20;
    if (MainIniFile) {
        const std::string text = MainIniFile->ReadString(kListSection, "Lehrer", "");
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
        hourWidth = std::clamp(MainIniFile->ReadInteger(kTeachingLoadSection, "Spaltenbreite", 20), 8, 80);
    }
    m_page.grid().Stundenbreite = hourWidth;
    if (MainIniFile)
        Layout.Read(*MainIniFile);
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
    ClearWishList();
    WishesPage->RedrawList();
    WishesPage->LoadSettingsFileQuietly();
    resize(1100, 700);
    // Sizes that need no laid-out splitter; the splitters get theirs when their page shows.
    WishesPage->DisplayKindBox->setMinimumWidth(std::min(Layout.RG4_w, Layout.Pa14_w));
    LeadersPage->SidePanel()->setMinimumWidth(std::max(Layout.Pa31_w, LeadersPage->SidePanel()->sizeHint().width()));
    platform::centreBelowStrip(*this);
    if (MainIniFile)
        RestoreFormPlacement(*MainIniFile, *this, kTeachingLoadSection);
    m_creating = false;
}

QWidget* TDeputatform::buildDistributionPage()
{
    auto* page = new QWidget(this);
    auto* row = new QHBoxLayout(page);
    PageSplitter = new QSplitter(Qt::Horizontal, page);
    PageSplitter->setObjectName(QStringLiteral("PageSplitter"));
    PageSplitter->setChildrenCollapsible(false);
    row->addWidget(PageSplitter);

    buildUnitPanel(page);
    buildMatrixPanel(page);
    buildInfoPanel(page);

    SubjectFilterLabel->setText(teachingLoadQ(DescribeSelectionSet(m_plan, EntityKind::Subjects, m_page.SubjectFilter)));
    ClassFilterLabel->setText(teachingLoadQ(DescribeSelectionSet(m_plan, EntityKind::Classes, m_page.ClassFilter)));
    return page;
}

// Left: the unit list and its filters.
void TDeputatform::buildUnitPanel(QWidget* page)
{
    auto* left = new QWidget(page);
    auto* ll = new QVBoxLayout(left);
    auto* choice = new QGroupBox(QStringLiteral("Auswahl der Unterrichte"), left);
    auto* cl = new QGridLayout(choice);
    cl->addWidget(new QLabel(QStringLiteral("F\u00E4cher"), choice), 0, 0);
    SubjectFilterLabel = new TeachingLoadClickLabel(choice, [this] {
        chooseSet(m_page.SubjectFilter, EntityKind::Subjects, SubjectFilterLabel, [this] { RefillUnitList(); });
    }, false);
    cl->addWidget(SubjectFilterLabel, 0, 1);
    cl->addWidget(new QLabel(QStringLiteral("Klassen"), choice), 1, 0);
    ClassFilterLabel = new TeachingLoadClickLabel(choice, [this] {
        chooseSet(m_page.ClassFilter, EntityKind::Classes, ClassFilterLabel, [this] { RefillUnitList(); });
    }, false);
    cl->addWidget(ClassFilterLabel, 1, 1);
    AlsoAssignedBox = new QCheckBox(QStringLiteral("Auch schon vergebene Unterrichte"), choice);
    cl->addWidget(AlsoAssignedBox, 2, 0, 1, 2);
    auto* modeBox = new QGroupBox(QStringLiteral("Auswahl durch"), choice);
    auto* ml = new QVBoxLayout(modeBox);
    ListModeGroup = new QButtonGroup(modeBox);
    radio(modeBox, ListModeGroup, "F\xE4" "cher-, Klassenfilter", 1, ml);
    radio(modeBox, ListModeGroup, "Aktuelle Lehrkraft", 2, ml);
    cl->addWidget(modeBox, 3, 0, 1, 2);
    ll->addWidget(choice);
    RemarkLabel = new QLabel(left);
    RemarkLabel->setWordWrap(true);
    ll->addWidget(RemarkLabel);
    UnitList = new UnitListWidget(left, [this](std::size_t unit) { DropOnUnitList(unit); },
                                  [this](int row, bool before) {
                                      m_pressingList = before;
                                      if (before)
                                          PressUnitList(row);
                                  });
    connect(UnitList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { UnitListPopup(at); });
    UnitList->setObjectName(QStringLiteral("UnitList"));
    ll->addWidget(UnitList, 1);
    ListTotalLabel = new QLabel(left);
    ListTotalLabel->setObjectName(QStringLiteral("ListTotal"));
    UnitStatusLabel = new QLabel(QStringLiteral("---"), left);
    UnitStatusLabel->setWordWrap(true);
    ll->addWidget(ListTotalLabel);
    ll->addWidget(UnitStatusLabel);
    left->setMinimumWidth(120);
    UnitPanel = left;
    PageSplitter->addWidget(left);

    connect(AlsoAssignedBox, &QCheckBox::toggled, this, [this](bool on) {
        m_page.AlsoAssigned = on;
        if (!m_creating)
            RefillUnitList();
    });
    connect(ListModeGroup, &QButtonGroup::idClicked, this, [this](int id) {
        m_page.Listenmodus = id;
        if (m_creating)
            return;
        if (id == 2 && m_page.grid().TeacherOfRow(m_page.CurrentRow) == 0) {
            ShowPlainMessage("Zuerst einen Lehrer in der Matrix anw\xE4hlen!");
            return;
        }
        RefillUnitList();
    });
    // Keys move the current line; the mouse acts through PressUnitList on every press, also on
    // the line that is current already.
    connect(UnitList, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (!m_pressingList)
            ShowListUnit(item ? static_cast<std::size_t>(item->data(Qt::UserRole).toULongLong()) : 0);
    });
}

// Centre: the teacher choice, the search and the matrix.
void TDeputatform::buildMatrixPanel(QWidget* page)
{
    auto* centre = new QWidget(page);
    auto* cv = new QVBoxLayout(centre);
    buildTeacherChoice(centre, cv);
    buildTeacherSearch(centre, cv);
    Matrix = new TDepuGrid(centre, m_page.grid());
    auto* scroll = new QScrollArea(centre);
    scroll->setWidget(Matrix);
    scroll->setWidgetResizable(false);
    cv->addWidget(scroll, 1);
    Matrix->onPress = [this](int col, int r, Qt::MouseButton button, const QPoint& global) {
        matrixPressed(col, r, button, global);
    };
    Matrix->onRelease = [this](int col, int r) { matrixReleased(col, r); };
    Matrix->onDoubleClick = [this](int, int r) { EditObligationOfRow(r); };
    Matrix->onDrop = [this](std::size_t unit, int r, bool fromMatrix) { DropOnMatrix(unit, r, fromMatrix); };
    Matrix->canDrag = [this](std::size_t unit) {
        if (!IsTeacherAssignmentFixed(m_plan, unit))
            return true;
        ShowPlainMessage("Diese Lehrerzuordnung ist fixiert.\r\nL\xF6schen Sie zuerst die Fixierung!");
        return false;
    };
    Matrix->hintOf = [this](int col, int r) { return matrixHint(col, r); };

    auto* bottom = new QHBoxLayout;
    auto* freePanel = new QVBoxLayout;
    FreeTeachersLabel = new QLabel(centre);
    FreeTeachersLabel->setObjectName(QStringLiteral("FreeTeachers"));
    FreeTeachersLabel->setWordWrap(true);
    auto* refresh = new QPushButton(QStringLiteral("Gitter aktualisieren"), centre);
    freePanel->addWidget(FreeTeachersLabel);
    freePanel->addWidget(refresh);
    bottom->addLayout(freePanel, 1);
    auto* widthBox = new QGroupBox(QStringLiteral("Zeilenbreite auf Basis der ...."), centre);
    auto* wl = new QVBoxLayout(widthBox);
    WidthBasisGroup = new QButtonGroup(widthBox);
    radio(widthBox, WidthBasisGroup, "gespeicherten Werte (Sollwochenstunden)", 1, wl);
    radio(widthBox, WidthBasisGroup, "aus der UPZ berechneten Werte (nicht bei UPZ=0)", 2, wl)->setChecked(true);
    bottom->addWidget(widthBox, 1);
    cv->addLayout(bottom);
    connect(refresh, &QPushButton::clicked, this, [this] { RefreshDistribution(); });
    connect(WidthBasisGroup, &QButtonGroup::idClicked, this, [this](int id) {
        m_page.SetRowWidthBasis(id);
        Matrix->Rebuild();
    });
    PageSplitter->addWidget(centre);
}

// The teachers the matrix shows: chosen directly, by filter or all, and their order.
void TDeputatform::buildTeacherChoice(QWidget* centre, QVBoxLayout* cv)
{
    TeacherGroup = new QGroupBox(centre);
    TeacherGroup->setObjectName(QStringLiteral("TeacherGroup"));
    auto* tl = new QGridLayout(TeacherGroup);
    auto* direct = new QPushButton(QStringLiteral("Direkte Lehrerauswahl"), TeacherGroup);
    auto* byFilter = new QPushButton(QStringLiteral("Auswahl \u00FCber Filter"), TeacherGroup);
    auto* all = new QPushButton(QStringLiteral("Alle"), TeacherGroup);
    tl->addWidget(direct, 0, 0);
    tl->addWidget(byFilter, 1, 0);
    tl->addWidget(all, 2, 0);
    auto* filters = new QGroupBox(QStringLiteral("Die Filter werden UND verkn\u00FCpft"), TeacherGroup);
    auto* fl = new QGridLayout(filters);
    struct FilterSpec {
        const char* caption;
        TAuswahlMenge* set;
        TKLRArt kind;
    };
    const FilterSpec specs[] = {{"Fach-Filter1", &m_page.SubjectFilter1, EntityKind::Subjects},
                                {"Fach-Filter2", &m_page.SubjectFilter2, EntityKind::Subjects},
                                {"Klassen-Filter", &m_page.TeacherClassFilter, EntityKind::Classes}};
    for (int i = 0; i < 3; ++i) {
        fl->addWidget(new QLabel(teachingLoadQ(specs[i].caption), filters), i, 0);
        TAuswahlMenge* set = specs[i].set;
        const TKLRArt kind = specs[i].kind;
        auto* label = new TeachingLoadClickLabel(filters, {}, false);
        label->setText(teachingLoadQ(DescribeSelectionSet(m_plan, kind, *set)));
        label->setOnClick([this, set, kind, label] { chooseSet(*set, kind, label, {}); });
        fl->addWidget(label, i, 1);
    }
    tl->addWidget(filters, 0, 1, 3, 1);
    auto* sortBox = new QGroupBox(QStringLiteral("Sortiert nach"), TeacherGroup);
    auto* sl = new QVBoxLayout(sortBox);
    SortGroup = new QButtonGroup(sortBox);
    radio(sortBox, SortGroup, "Lehrerliste", 1, sl)->setChecked(true);
    radio(sortBox, SortGroup, "offenem Deputat", 2, sl);
    tl->addWidget(sortBox, 0, 2, 3, 1);
    cv->addWidget(TeacherGroup);

    connect(direct, &QPushButton::clicked, this, [this] {
        TAuswahlMenge set = m_page.grid().Lehrermenge();
        if (SelectEntitySet(m_plan, EntityKind::Teachers, set))
            loadMatrix(set);
    });
    connect(byFilter, &QPushButton::clicked, this, [this] { loadMatrix(m_page.TeachersByFilter()); });
    connect(all, &QPushButton::clicked, this, [this] {
        TAuswahlMenge set;
        FillSet(set);
        loadMatrix(set);
    });
    connect(SortGroup, &QButtonGroup::idClicked, this, [this](int id) {
        m_page.SetSortOrder(id);
        m_page.CurrentRow = m_page.grid().AktiveZeile;
        Matrix->Rebuild();
        updateCaptions();
    });
}

void TDeputatform::buildTeacherSearch(QWidget* centre, QVBoxLayout* cv)
{
    auto* search = new QGroupBox(QStringLiteral("Suche Lehrer"), centre);
    auto* sh = new QHBoxLayout(search);
    sh->addWidget(new QLabel(QStringLiteral("Klasse"), search));
    SearchClass = new QComboBox(search);
    SearchClass->addItem(QString());
    for (std::size_t k = 1; k <= m_plan.KlassenZahl; ++k)
        SearchClass->addItem(teachingLoadQ(m_plan.schoolClass(k)->Kuerzel.str()));
    sh->addWidget(SearchClass);
    sh->addWidget(new QLabel(QStringLiteral("Fach"), search));
    SearchSubject = new QComboBox(search);
    SearchSubject->addItem(QString());
    for (std::size_t f = 1; f <= m_plan.FaecherZahl; ++f)
        SearchSubject->addItem(teachingLoadQ(m_plan.subject(f)->Kuerzel.str()));
    sh->addWidget(SearchSubject);
    SearchResult = new QLabel(search);
    SearchResult->setObjectName(QStringLiteral("SearchResult"));
    sh->addWidget(SearchResult, 1);
    cv->addWidget(search);
    auto searchNow = [this] {
        SearchResult->setText(teachingLoadQ(m_page.SearchTeachers(static_cast<std::size_t>(std::max(0, SearchClass->currentIndex())),
                                                      static_cast<std::size_t>(std::max(0, SearchSubject->currentIndex())))));
    };
    connect(SearchClass, &QComboBox::currentIndexChanged, this, searchNow);
    connect(SearchSubject, &QComboBox::currentIndexChanged, this, searchNow);
}

// Right: the info box, and below it the week plans of the current class and teacher.
void TDeputatform::buildInfoPanel(QWidget* page)
{
    RightPanel = new QWidget(page);
    RightPanel->setObjectName(QStringLiteral("Pa2"));
    auto* rightLayout = new QVBoxLayout(RightPanel);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    RightSplitter = new QSplitter(Qt::Vertical, RightPanel);
    RightSplitter->setObjectName(QStringLiteral("RightSplitter"));
    rightLayout->addWidget(RightSplitter);
    auto* right = new QWidget(RightSplitter);
    auto* rl = new QVBoxLayout(right);
    auto* infoModes = new QGroupBox(right);
    auto* il = new QVBoxLayout(infoModes);
    InfoModeGroup = new QButtonGroup(infoModes);
    int id = 0;
    for (const char* caption :
         {"Alle Lehr.W\xFCnsche", "offene Lehr.W\xFCnsche", "Kl.w\xFCnsche", "Klasseninfo", "Fachstatistik"})
        radio(infoModes, InfoModeGroup, caption, id++, il);
    InfoModeGroup->button(0)->setChecked(true);
    rl->addWidget(infoModes);
    InfoBox = new QListWidget(right);
    InfoBox->setObjectName(QStringLiteral("InfoBox"));
    rl->addWidget(InfoBox, 1);
    auto* printInfo = new QPushButton(QStringLiteral("Drucken"), right);
    rl->addWidget(printInfo);
    RightSplitter->addWidget(right);
    PlanViewsPanel = new QWidget(RightSplitter);
    PlanViewsPanel->setObjectName(QStringLiteral("Pa3"));
    auto* pv = new QVBoxLayout(PlanViewsPanel);
    pv->setContentsMargins(0, 0, 0, 0);
    PlanSplitter = new QSplitter(Qt::Vertical, PlanViewsPanel);
    PlanSplitter->setObjectName(QStringLiteral("PlanSplitter"));
    ClassPlan = new teinfachplan3(PlanSplitter);
    ClassPlan->setObjectName(QStringLiteral("ClassPlan"));
    TeacherPlan = new teinfachplan3(PlanSplitter);
    TeacherPlan->setObjectName(QStringLiteral("TeacherPlan"));
    PlanSplitter->addWidget(ClassPlan);
    PlanSplitter->addWidget(TeacherPlan);
    pv->addWidget(PlanSplitter);
    RightSplitter->addWidget(PlanViewsPanel);
    RightSplitter->setStretchFactor(0, 1);
    RightPanel->setMinimumWidth(100);
    PageSplitter->addWidget(RightPanel);
    PageSplitter->setStretchFactor(1, 1);
    if (m_plan.KlassenZahl >= 1)
        ClassPlan->AttachPlanData(&m_plan, EntityKind::Classes, nullptr, nullptr, 1, 1);
    if (m_plan.LehrerZahl >= 1)
        TeacherPlan->AttachPlanData(&m_plan, EntityKind::Teachers, nullptr, nullptr, 1, 1);
    connect(InfoModeGroup, &QButtonGroup::idClicked, this, [this] { RefreshInfoBox(); });
    connect(printInfo, &QPushButton::clicked, this, [this] {
        std::vector<std::string> text;
        for (int i = 0; i < InfoBox->count(); ++i)
            text.push_back(platform::fromQString(InfoBox->item(i)->text()));
        PrintProtocol(text);
    });
}

QWidget* TDeputatform::buildTeacherDataPage()
{
    auto* page = new QWidget(this);
    auto* outer = new QVBoxLayout(page);
    auto* inner = new QTabWidget(page);
    DataTabs = inner;
    outer->addWidget(inner);
    auto* data = new QWidget(inner);
    inner->addTab(data, QStringLiteral("Lehrerdaten"));
    auto* row = new QHBoxLayout(data);
    TeacherData = new QTableWidget(0, kTeacherDataColumns, data);
    TeacherData->setObjectName(QStringLiteral("TeacherData"));
    QStringList headers;
    for (int c = 0; c < kTeacherDataColumns; ++c)
        headers << teachingLoadQ(TeacherDataPageModel::Header(c));
    TeacherData->setHorizontalHeaderLabels(headers);
    // Wide enough for a full name and for the header "SollWS".
    TeacherData->setColumnWidth(0, 140);
    for (int c = 1; c < kTeacherDataColumns; ++c)
        TeacherData->setColumnWidth(c, c == 3 ? 48 : 35);
    TeacherData->verticalHeader()->hide();
    TeacherData->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    row->addWidget(TeacherData, 1);
    connect(TeacherData, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_writingData || !item)
            return;
        CommitTeacherData(static_cast<std::size_t>(item->row() + 1), item->column(), item->text());
    });
    connect(TeacherData, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) {
        // The name column opens the obligation dialog; the others are edited in place.
        if (c == 0)
            EditObligationOfDataRow(r + 1);
    });

    auto* panel = new QWidget(data);
    auto* pl = new QVBoxLayout(panel);
    auto* rebuild = new QPushButton(QStringLiteral("Gitter neu schreiben"), panel);
    pl->addWidget(rebuild);
    connect(rebuild, &QPushButton::clicked, this, [this] { RebuildTeacherData(); });
    auto group = [&](const char* caption, QLabel*& label, std::function<void()> onDouble) {
        auto* box = new QGroupBox(teachingLoadQ(caption), panel);
        auto* bl = new QVBoxLayout(box);
        label = new TeachingLoadClickLabel(box, std::move(onDouble), true);
        bl->addWidget(label);
        pl->addWidget(box, 1);
    };
    group("Lehrer mit reduzierbarer UPZ", ReducibleLabel, [this] {
        TAuswahlMenge set = m_data.ReducibleTeachers();
        if (SelectEntitySet(m_plan, EntityKind::Teachers, set)) {
            m_data.SetReducibleTeachers(set);
            RebuildTeacherData();
        }
    });
    group("Wissenschaftliche F\xE4" "cher", UpperLevelLabel, [this] {
        TAuswahlMenge set = m_data.UpperLevelSubjects();
        if (SelectEntitySet(m_plan, EntityKind::Subjects, set)) {
            m_data.SetUpperLevelSubjects(set);
            RebuildTeacherData();
        }
    });
    group("Arbeitszeitkonto", AccountLabel, {});
    auto* print = new QPushButton(QStringLiteral("Gitter drucken"), panel);
    pl->addWidget(print);
    connect(print, &QPushButton::clicked, this, [this] {
        platform::GridSnapshot grid;
        grid.columns = TeacherData->columnCount();
        grid.rows = TeacherData->rowCount() + 1;
        grid.fixedColumns = 1;
        grid.fixedRows = 1;
        grid.cells.assign(static_cast<std::size_t>(grid.columns), std::vector<std::string>(static_cast<std::size_t>(grid.rows)));
        for (int c = 0; c < grid.columns; ++c) {
            grid.columnWidths.push_back(TeacherData->columnWidth(c));
            grid.cells[static_cast<std::size_t>(c)][0] = TeacherDataPageModel::Header(c);
            for (int r = 0; r < TeacherData->rowCount(); ++r)
                if (const QTableWidgetItem* item = TeacherData->item(r, c))
                    grid.cells[static_cast<std::size_t>(c)][static_cast<std::size_t>(r + 1)] = platform::fromQString(item->text());
        }
        grid.rowHeights.assign(static_cast<std::size_t>(grid.rows), 18);
        const platform::FileResult result = PrintStringGrid(grid, 0);
        if (!result.ok && !result.error.empty())
            ShowPlainMessage(result.error);
    });
    auto* defaults = new QPushButton(QStringLiteral("Defaultwerte setzen"), panel);
    pl->addWidget(defaults);
    DefaultsPanel = new QWidget(panel);
    auto* dl = new QVBoxLayout(DefaultsPanel);
    auto* set28 = new QPushButton(QStringLiteral("Reduzierte UPZ auf 28 setzen"), DefaultsPanel);
    auto* set24 = new QPushButton(QStringLiteral("Alle UPZ's auf 24 setzen"), DefaultsPanel);
    dl->addWidget(set28);
    dl->addWidget(set24);
    DefaultsPanel->hide();
    pl->addWidget(DefaultsPanel);
    connect(defaults, &QPushButton::clicked, this, [this] { DefaultsPanel->setVisible(!DefaultsPanel->isVisible()); });
    connect(set28, &QPushButton::clicked, this, [this] {
        // The value the caption names.
        m_data.SetReducibleObligations(28);
        RebuildTeacherData();
    });
    connect(set24, &QPushButton::clicked, this, [this] {
        m_data.SetAllObligations(24);
        RebuildTeacherData();
    });
    auto* year = new QHBoxLayout;
    year->addWidget(new QLabel(QStringLiteral("Ab Jahrgangsstufe "), panel));
    YearSpin = new QSpinBox(panel);
    YearSpin->setObjectName(QStringLiteral("YearSpin"));
    YearSpin->setRange(0, 255);
    YearSpin->setValue(Settings.WissJgst);
    year->addWidget(YearSpin);
    pl->addLayout(year);
    auto* yearNote = new QLabel(QStringLiteral("wird jeder Unterricht wissenschaftlich gewertet."), panel);
    yearNote->setWordWrap(true);
    pl->addWidget(yearNote);
    connect(YearSpin, &QSpinBox::editingFinished, this,
            [this] { Settings.WissJgst = static_cast<std::uint16_t>(YearSpin->value()); });
    auto* echt = new QPushButton(QStringLiteral("ECHT-> L.Deputat"), panel);
    pl->addWidget(echt);
    connect(echt, &QPushButton::clicked, this, [this] {
        m_data.CopyComputedTargets();
        RebuildTeacherData();
    });
    AsvButton = new QPushButton(QStringLiteral("Lehrer-UPZ aus ASV"), panel);
    AsvButton->setEnabled(static_cast<bool>(TeachingLoadAsvImport()));
    pl->addWidget(AsvButton);
    connect(AsvButton, &QPushButton::clicked, this, [this] {
        if (TeachingLoadAsvImport())
            TeachingLoadAsvImport()(m_plan, this);
        RebuildTeacherData();
    });
    auto* fixBox = new QGroupBox(QStringLiteral("UPZ festlegen"), panel);
    auto* fb = new QVBoxLayout(fixBox);
    ChosenLabel = new TeachingLoadClickLabel(fixBox, [this] {
        TAuswahlMenge set = m_chosenTeachers;
        if (SelectEntitySet(m_plan, EntityKind::Teachers, set)) {
            m_chosenTeachers = set;
            ChosenLabel->setText(teachingLoadQ(DescribeSelectionSet(m_plan, EntityKind::Teachers, set)));
        } else {
            ClearSet(m_chosenTeachers);
            ChosenLabel->clear();
        }
    }, true);
    fb->addWidget(ChosenLabel);
    auto* value = new QHBoxLayout;
    value->addWidget(new QLabel(QStringLiteral("UPZ-Wert festlegen"), fixBox));
    ObligationSpin = new QSpinBox(fixBox);
    ObligationSpin->setRange(0, 35);
    ObligationSpin->setValue(23);
    value->addWidget(ObligationSpin);
    fb->addLayout(value);
    auto* take = new QPushButton(QStringLiteral("UPZ f\u00FCr ausgew\u00E4hlte Lehrkr\u00E4fte \u00FCbernehmen"), fixBox);
    fb->addWidget(take);
    connect(take, &QPushButton::clicked, this, [this] {
        m_data.SetObligationFor(m_chosenTeachers, ObligationSpin->value());
        RebuildTeacherData();
    });
    pl->addWidget(fixBox, 2);
    row->addWidget(panel);
    // Entering the inner pages forgets the teachers chosen for "UPZ festlegen".
    connect(inner, &QTabWidget::currentChanged, this, [this] {
        ClearSet(m_chosenTeachers);
        ChosenLabel->clear();
    });
    return page;
}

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
    setWindowTitle(teachingLoadQ(TeachingLoadCaption(std::filesystem::path(Settings.aktplan).filename().string(),
                                         m_page.Gesamtstunden())));
}

void TDeputatform::RefreshDistribution()
{
    ReorderUnitsByCoupling(m_plan);
    m_page.RecountAndRefresh();
    Matrix->Rebuild();
    updateCaptions();
    RefillUnitList();
}

void TDeputatform::OpenCouplingAssistant(int mode, std::size_t unit)
{
    ShowCouplingAssistant(this, m_plan, mode, unit);
    // The assistant renumbers units; rows and list must not keep the old numbers.
    RefreshDistribution();
}

std::size_t TDeputatform::UnitListPopup(const QPoint& at, const std::function<QAction*(QMenu&)>& choose)
{
    PressUnitList(UnitList->indexAt(at).row());
    const std::size_t unit = PopupUnit;
    QMenu menu(this);
    FillUnitPopup(menu);
    if (!choose)
        menu.exec(UnitList->viewport()->mapToGlobal(at));
    else if (QAction* chosen = choose(menu))
        chosen->trigger();
    return unit;
}

void TDeputatform::RefillUnitList()
{
    // The list is refilled after every assignment, release and fix: the plan views show the
    // lessons' teachers and must follow too.
    refreshPlanViews();
    if (m_page.Listenmodus == 2 && m_page.grid().TeacherOfRow(m_page.CurrentRow) == 0 && UnitList->count() > 0)
        return; // without a selected row the list keeps what it shows
    const std::vector<DistributionListEntry> list = m_page.BuildUnitList();
    UnitList->clear();
    for (const DistributionListEntry& e : list) {
        auto* item = new QListWidgetItem(teachingLoadQ(e.text), UnitList);
        item->setData(Qt::UserRole, static_cast<qulonglong>(e.unit));
        item->setBackground(platform::toQColor(e.colour));
    }
    ListTotalLabel->setText(teachingLoadQ(LoadDistributionPageModel::ListTotalText(m_plan, list)));
    UnitStatusLabel->setText(QStringLiteral("---"));
}

bool TDeputatform::DropOnMatrix(std::size_t unit, int row, bool fromMatrix)
{
    (void)fromMatrix;
    const bool moved = m_page.DropOnRow(unit, row);
    if (moved) {
        RefillUnitList();
        updateCaptions();
    }
    Matrix->Rebuild();
    return moved;
}

bool TDeputatform::DropOnUnitList(std::size_t unit)
{
    const bool moved = m_page.DropOnList(unit, true);
    if (moved) {
        RefillUnitList();
        updateCaptions();
        Matrix->Rebuild();
    }
    return moved;
}

void TDeputatform::SelectMatrixRow(int row)
{
    const std::size_t teacher = m_page.grid().TeacherOfRow(row);
    if (teacher == 0)
        return;
    const bool changed = row != m_page.CurrentRow;
    m_page.CurrentRow = row;
    m_page.grid().AktiveZeile = row;
    m_page.AktuellerLehrer = teacher;
    StatusPanels[1]->setText(teachingLoadQ(m_page.TeacherStatusText(teacher)));
    StatusPanels[2]->setText(teachingLoadQ(m_plan.teacher(teacher)->Zusatzinfo.str()));
    RemarkLabel->setText(teachingLoadQ(m_plan.teacher(teacher)->Bemerkung.str()));
    if (changed && m_page.Listenmodus == 2)
        RefillUnitList();
    RefreshInfoBox();
    Matrix->update();
}

void TDeputatform::matrixPressed(int col, int row, Qt::MouseButton button, const QPoint& global)
{
    if (row < 1)
        return;
    if (col < kDepuFirstHourColumn) {
        SelectMatrixRow(row);
        return;
    }
    if (button != Qt::RightButton)
        return;
    const std::size_t unit = m_page.grid().UnitAtCell(col, row);
    const std::size_t teacher = m_page.grid().TeacherOfRow(row);
    QMenu menu(this);
    QAction* caption = menu.addAction(unit ? teachingLoadQ("-- " + FormatUnitText(m_plan, static_cast<int>(unit)) + " --")
                                           : QStringLiteral("--"));
    caption->setEnabled(false);
    QAction* release = menu.addAction(QStringLiteral("Lehrerzuordnung  l\u00F6sen"));
    QAction* fixed = menu.addAction(unit && IsTeacherAssignmentFixed(m_plan, unit) ? QStringLiteral("Fixierung l\u00F6schen")
                                                                                    : QStringLiteral("Fixieren"));
    QAction* parameters = menu.addAction(QStringLiteral("Parameter des Unterrichts \u00E4ndern"));
    QAction* obligation = menu.addAction(
        teachingLoadQ((teacher ? m_plan.teacher(teacher)->Kuerzel.str() + " : " : std::string()) +
          "Unterrichte F\xE4" "cher oder Lehrerdeputat \xE4ndern"));
    release->setEnabled(unit != 0);
    fixed->setEnabled(unit != 0);
    parameters->setEnabled(unit != 0);
    QAction* chosen = menu.exec(global);
    if (chosen == release)
        ReleaseCurrentUnit();
    else if (chosen == fixed)
        ToggleCurrentUnitFixed();
    else if (chosen == parameters)
        EditCurrentUnitParameters();
    else if (chosen == obligation)
        EditObligationOfRow(row);
}

void TDeputatform::EditCurrentUnitParameters()
{
    const std::size_t unit = m_page.grid().UnitAtCell(Matrix->CurrentCol, Matrix->CurrentRow);
    if (Matrix->CurrentCol < kDepuFirstHourColumn || Matrix->CurrentRow < 1 || unit == 0)
        return;
    ShowLessonUnitCard(this, m_plan, unit, 0, false);
    // The card may change hours, teacher or coupling: everything is counted and laid out anew.
    BuildOpenSubjectStatistics(m_plan);
    ReorderUnitsByCoupling(m_plan);
    m_page.RecountAndRefresh();
    const TAuswahlMenge teachers = m_page.grid().Lehrermenge();
    loadMatrix(teachers);
}

void TDeputatform::matrixReleased(int col, int row)
{
    if (row < 1)
        return;
    SelectMatrixRow(row);
    const std::size_t unit = m_page.grid().UnitAtCell(col, row);
    if (col >= kDepuFirstHourColumn)
        m_page.grid().HighlightHourHeader(col);
    ShowInPlanViews(unit, unit != 0 ? m_plan.unit(unit)->Klasse : 0, m_page.grid().TeacherOfRow(row));
    if (col >= kDepuFirstHourColumn && unit != 0) {
        m_page.AktuelleKlasse = m_plan.unit(unit)->Klasse;
        StatusPanels[1]->setText(teachingLoadQ(m_page.UnitStatusText(unit)));
        MarkFreeTeachers(unit);
        RefreshInfoBox();
    }
    Matrix->update();
}

void TDeputatform::ReleaseCurrentUnit()
{
    const std::size_t unit = m_page.grid().UnitAtCell(Matrix->CurrentCol, Matrix->CurrentRow);
    if (Matrix->CurrentCol < kDepuFirstHourColumn || unit == 0)
        return;
    if (m_page.DropOnList(unit, false)) {
        RefillUnitList();
        updateCaptions();
        Matrix->Rebuild();
    }
}

void TDeputatform::ToggleCurrentUnitFixed()
{
    const std::size_t unit = m_page.grid().UnitAtCell(Matrix->CurrentCol, Matrix->CurrentRow);
    if (Matrix->CurrentCol < kDepuFirstHourColumn || unit == 0)
        return;
    ToggleTeacherAssignmentFixed(m_plan, unit);
    m_page.grid().RefreshRow(Matrix->CurrentRow);
    Matrix->update();
}

void TDeputatform::EditObligationOfRow(int row)
{
    const std::size_t teacher = m_page.grid().TeacherOfRow(row);
    if (teacher == 0)
        return;
    m_page.AktuellerLehrer = teacher;
    ShowObligationForm(this, m_plan, teacher);
    m_page.grid().RefreshRow(row);
    Matrix->Rebuild();
    updateCaptions();
    StatusPanels[1]->setText(teachingLoadQ(m_page.TeacherStatusText(teacher)));
}

void TDeputatform::EditObligationOfDataRow(int row)
{
    if (row < 1 || static_cast<std::size_t>(row) > m_plan.LehrerZahl)
        return;
    m_page.AktuellerLehrer = static_cast<std::size_t>(row);
    ShowObligationForm(this, m_plan, static_cast<std::size_t>(row));
    RebuildTeacherData();
}

void TDeputatform::writeTeacherRow(std::size_t teacher)
{
    const std::vector<TeacherDataCell> cells = m_data.TeacherRow(teacher);
    const int r = static_cast<int>(teacher) - 1;
    m_writingData = true;
    for (int c = 0; c < kTeacherDataColumns; ++c) {
        QTableWidgetItem* item = TeacherData->item(r, c);
        if (!item) {
            item = new QTableWidgetItem;
            TeacherData->setItem(r, c, item);
        }
        item->setText(teachingLoadQ(cells[static_cast<std::size_t>(c)].text));
        item->setBackground(platform::toQColor(cells[static_cast<std::size_t>(c)].colour));
        // Only the type, the flag and the obligation values are typed in.
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (c >= 1 && c <= 7)
            flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
    }
    m_writingData = false;
}

void TDeputatform::RebuildTeacherData()
{
    RecountAllHours(m_plan);
    m_writingData = true;
    TeacherData->setRowCount(static_cast<int>(m_plan.LehrerZahl));
    m_writingData = false;
    for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t)
        writeTeacherRow(t);
    ReducibleLabel->setText(teachingLoadQ(DescribeSelectionSet(m_plan, EntityKind::Teachers, m_data.ReducibleTeachers())));
    UpperLevelLabel->setText(teachingLoadQ(DescribeSelectionSet(m_plan, EntityKind::Subjects, m_data.UpperLevelSubjects())));
    AccountLabel->setText(teachingLoadQ(DescribeSelectionSet(m_plan, EntityKind::Teachers, m_data.AccountTeachers())));
}

bool TDeputatform::CommitTeacherData(std::size_t teacher, int col, const QString& text)
{
    const TeacherDataEdit edit = m_data.CommitCell(col, teacher, platform::fromQString(text));
    writeTeacherRow(teacher);
    if (!edit.accepted) {
        if (!edit.message.empty())
            ShowPlainMessage(edit.message);
        // The cursor stays in the cell that was refused.
        TeacherData->setCurrentCell(static_cast<int>(teacher) - 1, col);
        return false;
    }
    return true;
}

void TDeputatform::RefreshInfoBox()
{
    const int mode = InfoModeGroup->checkedId();
    if ((mode <= 1 && m_page.AktuellerLehrer == 0) || ((mode == 2 || mode == 3) && m_page.AktuelleKlasse == 0))
        return;
    InfoBox->clear();
    for (const DistributionListEntry& e : m_page.InfoBoxLines(mode, m_page.AktuellerLehrer, m_page.AktuelleKlasse)) {
        auto* item = new QListWidgetItem(teachingLoadQ(e.text), InfoBox);
        if (e.colour != LoadDistributionPageModel::kInfoBoxColour && e.colour != kWishWindowColour)
            item->setBackground(platform::toQColor(e.colour));
    }
}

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

QString TDeputatform::matrixHint(int col, int row) const
{
    if (row == 0) {
        switch (col) {
        case 1: return lines("Gespeicherte Sollwochenstunden (SollWs)\rBei Abweichung: auch berechnete Sollwochenstunden");
        case 2: return QStringLiteral("Zugeteilte Planstunden");
        case 3:
            return lines("Abweichungen zw. der Stundenzahl einer Unterrichtseinheit \rund der im Deputat gez\xE4hlten "
                         "Lehrerstundenzahl");
        default: return {};
        }
    }
    const std::size_t teacher = m_page.grid().TeacherOfRow(row);
    const TLehrer* l = m_plan.teacher(teacher);
    if (!l)
        return {};
    if (col == 1) {
        std::string text = "Gespeicherte Sollwochenstunden : " + std::to_string(l->SollStunden) + "\r" +
                           ((l->Flags & kTeacherPartTime) ? "Teilzeit" : "Vollzeit");
        if (l->UPZ != 0) {
            const int target = TeacherTargetHours(m_plan, teacher);
            if (target != static_cast<int>(l->SollStunden))
                text += "\rDie gespeicherte SollWS " + std::to_string(l->SollStunden) +
                        " und  die aktuell berechnete SollWS " + std::to_string(target) + " weichen ab.\r";
            if (l->Flags & kTeacherReducible) {
                const int upper = SumTeacherHoursByLevel(m_plan, teacher, 1);
                text += std::string("\rUPZ reduzierbar") + ((l->Flags & kTeacherPartTime) ? " ???" : "") +
                        "\rBerechnete reduz. UPZ : " + std::to_string(IndividualObligation(m_plan, teacher)) +
                        "\rwissensch. WS+ Anr. : " + std::to_string(upper + l->Anrechnungen) + " (" +
                        std::to_string(upper) + "+" + std::to_string(l->Anrechnungen) + ")";
            }
        } else {
            text += "\rEs liegt kein UPZ-Wert zur aktuellen Berechnung\rder Sollwochenstunden vor.";
        }
        const std::pair<const char*, int> extras[] = {{"Anr. :", l->Anrechnungen},
                                                      {"Erm. :", l->Ermaessigungen},
                                                      {"Minderung : ", l->Minderung},
                                                      {"Mehrung : ", l->Mehrung},
                                                      {"AZK : ", l->Arbeitszeitkonto}};
        for (const auto& [caption, value] : extras)
            if (value > 0)
                text += std::string("\r") + caption + std::to_string(value);
        return lines(text);
    }
    if (col == 2) {
        const std::string ab = m_page.grid().cell(3, row).Text;
        if (ab.empty())
            return {};
        return lines("Zugeteilte Planwochenstunden sind um " + ab + " WS erh\xF6ht\rGrund: Abweichung zw. UE-Stdzahl "
                     "und gez\xE4hlter Lehrerdeputatstunden");
    }
    const std::size_t unit = m_page.grid().UnitAtCell(col, row);
    if (col >= kDepuFirstHourColumn && unit != 0) {
        const TEinheit& e = *m_plan.unit(unit);
        std::string text = FormatUnitText(m_plan, static_cast<int>(unit));
        if (e.Wochenstunden != e.LehrerDeputat)
            text += "  Stundenzahl=" + std::to_string(e.Wochenstunden) +
                    "  Depu-Lehrerstundenzahl=" + std::to_string(e.LehrerDeputat);
        if (IsTeacherAssignmentFixed(m_plan, unit))
            text += "\rfixiere Zuordnung";
        return lines(text);
    }
    return {};
}

void TDeputatform::done(int result)
{
    if (MainIniFile) {
        SaveFormPlacement(*MainIniFile, *this, kTeachingLoadSection);
        MainIniFile->WriteInteger(kTeachingLoadSection, "Spaltenbreite", m_page.grid().Stundenbreite);
        collectLayout();
        Layout.Write(*MainIniFile, RightPanel->isVisible());
        LeadersPage->SaveSets(*MainIniFile);
        MainIniFile->WriteString(kListSection, "Lehrer", EncodeSelectionSet(m_plan, m_page.grid().Lehrermenge(), EntityKind::Teachers));
    }
    // The single-plan window lives only as long as this window.
    if (Einzelplan) {
        Einzelplan->close();
        Einzelplan->deleteLater();
        Einzelplan = nullptr;
    }
    FormWindow::done(result);
}

void TDeputatform::RunFixMode(int mode)
{
    FixChoice choice;
    if (FixModeNeedsChoice(mode)) {
        TAuswahlMenge units{};
        if (!SelectLessonUnitsWithWishMeasure(m_plan, units, choice.classes, choice.teachers, choice.subjects,
                                              choice.useMeasure, choice.comparison, choice.value))
            return;
    }
    const std::vector<std::size_t> concerned = CollectFixModeUnits(m_plan, mode, m_page.grid().Einheitenmenge, choice);
    if (concerned.empty())
        return;
    platform::Message question;
    question.text = FixModeQuestion(m_plan, mode, concerned);
    question.icon = platform::MessageIcon::Question;
    question.buttons = {platform::Button::Yes, platform::Button::Cancel};
    if (platform::dialogs().message(question) != platform::Button::Yes)
        return;
    ApplyFixMode(m_plan, mode, concerned, m_page.StundenAusPlanLoeschen);
    RefreshDistribution();
}

void TDeputatform::ShowClassWishConflicts()
{
    const std::vector<std::string> lines = ClassWishConflictLines(m_plan);
    InfoBox->clear();
    if (lines.empty()) {
        InfoBox->addItem(QStringLiteral("Keine"));
        InfoBox->addItem(QStringLiteral("Konflikte"));
    }
    for (const std::string& line : lines)
        InfoBox->addItem(teachingLoadQ(line));
    ShowPlainMessage(ClassWishConflictMessage(lines));
}

void TDeputatform::MeetClassWishes()
{
    InfoBox->clear();
    const ClassWishOutcome outcome = FulfilClassWishes(m_plan);
    const std::string text = ClassWishOutcomeMessage(outcome);
    if (!text.empty())
        ShowPlainMessage(text);
    RefreshDistribution();
}

void TDeputatform::RunForcedAssignments()
{
    // The units given are listed for all subjects, so that none of them goes by unseen.
    const std::vector<std::string> given = ApplyForcedAssignments(m_plan);
    InfoBox->clear();
    for (const std::string& line : given)
        InfoBox->addItem(teachingLoadQ(line));
    RefreshDistribution();
}

void TDeputatform::ShowSinglePlanWindow()
{
    TAuswahlMenge chosen{};
    ClearSet(chosen);
    std::size_t first = m_page.AktuellerLehrer;
    if (first != 0) {
        IncludeSetMember(first, chosen);
    } else {
        if (!SelectEntitySet(m_plan, EntityKind::Teachers, chosen))
            return;
        for (std::size_t t = 1; t <= m_plan.LehrerZahl && first == 0; ++t)
            if (IsSetMember(t, chosen))
                first = t;
        if (first == 0) {
            ShowPlainMessage("Es wurde keine Lehrkraft ausgew\xE4hlt!");
            return;
        }
    }
    if (!Einzelplan)
        Einzelplan = TEinzelplan::CreateForPlan(this, m_plan);
    if (Einzelplan->isVisible())
        Einzelplan->ZusatzTab(EntityKind::Teachers, chosen);
    else
        Einzelplan->Init1(m_plan, EntityKind::Teachers, static_cast<int>(first), chosen, false);
    Einzelplan->raise();
    Einzelplan->activateWindow();
}

void TDeputatform::LoadAuxFile(int kind)
{
    QFileDialog choose(this, QStringLiteral("Datei \u00F6ffnen"));
    choose.setObjectName(QString::fromLatin1(kTeachingLoadAuxFileDialogName));
    choose.setOption(QFileDialog::DontUseNativeDialog);
    choose.setAcceptMode(QFileDialog::AcceptOpen);
    choose.setFileMode(QFileDialog::ExistingFile);
    choose.setNameFilter(QStringLiteral("Textdateien (*.txt);;Alle Dateien (*)"));
    if (platform::dialogs().modal({kTeachingLoadAuxFileDialogName, &choose, [&choose] { return choose.exec(); }}) !=
            QDialog::Accepted ||
        choose.selectedFiles().isEmpty())
        return;
    const std::filesystem::path file = std::filesystem::path(choose.selectedFiles().first().toStdString());
    std::vector<std::string> notes;
    std::optional<std::string> error;
    if (kind == 0)
        error = LoadQualificationAuxFile(m_plan, file);
    else if (kind == 1)
        error = LoadSubjectColourAuxFile(m_plan, file);
    else
        error = LoadClassInfoAuxFile(m_plan, file, ClassRoles, &notes);
    if (error) {
        ShowPlainMessage(*error);
        return;
    }
    if (!notes.empty()) {
        std::string text;
        for (const std::string& line : notes)
            text += line + "\r\n";
        ShowPlainMessage(text);
    }
    RefreshDistribution();
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
}

void TDeputatform::ExportToExcel()
{
    if (Pages->currentIndex() == kTeacherDataPage) {
        if (DataTabs->currentIndex() == 0)
            exportTeacherData();
        return;
    }
    // Only the distribution matrix and the teacher data have a workbook form of their own.
    if (Pages->currentIndex() != kDistributionPage)
        return;
    const std::optional<std::filesystem::path> file =
        chooseWorkbookFile(this, QStringLiteral("Deputatsverteilung speichern"), QStringLiteral("Deputatsverteilung.xlsx"));
    if (!file)
        return;
    const platform::FileResult written = ExportTeachingLoadWorkbook(m_page.grid(), *file);
    if (!written)
        ShowPlainMessage("Die Arbeitsmappe wurde nicht gespeichert: " + written.error);
}

void TDeputatform::exportTeacherData()
{
    const std::optional<std::filesystem::path> file =
        chooseWorkbookFile(this, QStringLiteral("Lehrerdaten speichern"), QStringLiteral("UPZ.xlsx"));
    if (!file)
        return;
    const platform::FileResult written = ExportTeacherDataWorkbook(m_data, m_plan.LehrerZahl, *file);
    if (!written)
        ShowPlainMessage("Die Arbeitsmappe wurde nicht gespeichert: " + written.error);
}

QWidget* TDeputatform::buildSettingsPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("Einstellungen"));
    auto* layout = new QVBoxLayout(page);
    auto* actions = new QGroupBox(QStringLiteral("Stundenplanaktionen"), page);
    auto* al = new QVBoxLayout(actions);
    PlanInfoBox = new QCheckBox(QStringLiteral("Stundenplaninformationen anzeigen"), actions);
    PlanInfoBox->setObjectName(QStringLiteral("stpinfo_cb"));
    RemoveFromPlanBox = new QCheckBox(
        QStringLiteral("Beim L\u00F6schen einer Unterrichtszuteilung gesetzte Stunden aus dem Plan l\u00F6schen"), actions);
    RemoveFromPlanBox->setObjectName(QStringLiteral("aus_plan_cb"));
    RemoveFromPlanBox->setChecked(m_page.StundenAusPlanLoeschen);
    al->addWidget(PlanInfoBox);
    al->addWidget(RemoveFromPlanBox);
    layout->addWidget(actions);

    auto* wishes = new QGroupBox(QStringLiteral("Datei mit Lehrerw\u00FCnschen"), page);
    auto* wl = new QGridLayout(wishes);
    WishFolderLabel = new QLabel(wishes);
    WishFolderLabel->setObjectName(QStringLiteral("Label57"));
    WishFileEdit = new QLineEdit(wishes);
    WishFileEdit->setObjectName(QStringLiteral("wunschdatei_edit"));
    WishFileEdit->setReadOnly(true);
    WishFileButton = new QPushButton(QStringLiteral("..."), wishes);
    WishFileButton->setObjectName(QStringLiteral("Button41"));
    wl->addWidget(WishFolderLabel, 0, 0, 1, 2);
    wl->addWidget(WishFileEdit, 1, 0);
    wl->addWidget(WishFileButton, 1, 1);
    layout->addWidget(wishes);

    auto* width = new QHBoxLayout;
    width->addWidget(new QLabel(QStringLiteral("Spaltenbreite im Deputatsgitter (in pixel z.B 20)"), page));
    ColumnWidthSpin = new QSpinBox(page);
    ColumnWidthSpin->setObjectName(QStringLiteral("SpinEdit1"));
    ColumnWidthSpin->setRange(kMinHourColumnWidth, kMaxHourColumnWidth);
    width->addWidget(ColumnWidthSpin);
    ApplyWidthButton = new QPushButton(QStringLiteral("\u00DCbernehmen"), page);
    ApplyWidthButton->setObjectName(QStringLiteral("Button9"));
    width->addWidget(ApplyWidthButton);
    width->addStretch();
    layout->addLayout(width);
    layout->addStretch();

    connect(RemoveFromPlanBox, &QCheckBox::toggled, this, [this](bool on) { m_page.StundenAusPlanLoeschen = on; });
    connect(PlanInfoBox, &QCheckBox::toggled, this, [this](bool on) { SetPlanInfo(on); });
    connect(WishFileButton, &QPushButton::clicked, this, [this] { ChooseWishFile(); });
    connect(ApplyWidthButton, &QPushButton::clicked, this, [this] { ApplyColumnWidth(); });
    return page;
}

void TDeputatform::ShowSettings()
{
    const WishFileShown shown = DescribeWishFile(Settings.Wunschdatei);
    WishFolderLabel->setText(teachingLoadQ(shown.folder));
    WishFileEdit->setText(teachingLoadQ(shown.name));
    const QSignalBlocker block(ColumnWidthSpin);
    ColumnWidthSpin->setValue(std::clamp(m_page.grid().Stundenbreite, kMinHourColumnWidth, kMaxHourColumnWidth));
}

void TDeputatform::ChooseWishFile()
{
    QFileDialog choose(this, QStringLiteral("Datei mit Lehrerw\u00FCnschen"));
    choose.setObjectName(QString::fromLatin1(kTeachingLoadWishFileDialogName));
    choose.setOption(QFileDialog::DontUseNativeDialog);
    choose.setAcceptMode(QFileDialog::AcceptOpen);
    choose.setFileMode(QFileDialog::AnyFile);
    if (!Settings.Wunschdatei.empty())
        choose.selectFile(teachingLoadQ(Settings.Wunschdatei));
    if (platform::dialogs().modal({kTeachingLoadWishFileDialogName, &choose, [&choose] { return choose.exec(); }}) !=
            QDialog::Accepted ||
        choose.selectedFiles().isEmpty())
        return;
    // The list is not read again: the new file is used the next time wishes are loaded.
    Settings.Wunschdatei = platform::fromQString(choose.selectedFiles().first());
    WishFileEdit->setText(choose.selectedFiles().first());
    WishFolderLabel->setText(teachingLoadQ(DescribeWishFile(Settings.Wunschdatei).folder));
}

void TDeputatform::ApplyColumnWidth()
{
    ApplyHourColumnWidth(m_page, ColumnWidthSpin->value());
    Matrix->Rebuild();
    updateCaptions();
    RefillUnitList();
}

void TDeputatform::PressUnitList(int row)
{
    QListWidgetItem* item = row >= 0 ? UnitList->item(row) : nullptr;
    PopupIndex = item ? row : -1;
    PopupUnit = item ? static_cast<std::size_t>(item->data(Qt::UserRole).toULongLong()) : 0;
    ShowListUnit(PopupUnit);
}

void TDeputatform::ShowListUnit(std::size_t unit)
{
    const QString text = unit ? teachingLoadQ(m_page.UnitStatusText(unit)) : QStringLiteral("---");
    UnitStatusLabel->setText(text);
    StatusPanels[1]->setText(text);
    if (unit != 0) {
        MarkFreeTeachers(unit);
        ShowInPlanViews(unit, m_plan.unit(unit)->Klasse, 0);
    }
}

void TDeputatform::FillUnitPopup(QMenu& menu)
{
    QListWidgetItem* item = PopupIndex >= 0 ? UnitList->item(PopupIndex) : nullptr;
    if (!item)
        PopupUnit = 0;
    QAction* title = menu.addAction(teachingLoadQ(UnitPopupTitle(item ? platform::fromQString(item->text()) : std::string())));
    title->setObjectName(QStringLiteral("unt_einheit"));
    title->setEnabled(false);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Unterricht komplett  l\u00F6schen"), this, [this] { DeleteUnitCompletely(); })
        ->setObjectName(QStringLiteral("unt_loeschen"));
    menu.addAction(QStringLiteral("Unterricht mit Kopplungsassistent bearbeiten"), this, [this] {
        EditUnitWithAssistant();
    })->setObjectName(QStringLiteral("unt_bearbeiten"));
    menu.addAction(QStringLiteral("Parameter des Unterrichts \u00E4ndern"), this, [this] { EditUnitParameters(); })
        ->setObjectName(QStringLiteral("unt_kartei"));
}

void TDeputatform::DeleteUnitCompletely()
{
    if (PopupUnit != 0 && DeleteLessonCompletely(m_plan, PopupUnit))
        BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    PopupUnit = 0;
    PopupIndex = -1;
    RefreshDistribution();
    UpdateWindowCaption();
}

void TDeputatform::EditUnitWithAssistant()
{
    if (PopupUnit != 0)
        OpenCouplingAssistant(static_cast<int>(AssistantMode::EditCoupling), PopupUnit);
    else
        RefreshDistribution();
}

void TDeputatform::EditUnitParameters()
{
    if (PopupUnit != 0)
        ShowLessonUnitCard(this, m_plan, PopupUnit, 1, false);
    RefreshDistribution();
}

void TDeputatform::RunEvaluation(const EvaluationMenuItem& item)
{
    // Closing needs no window to be opened first.
    if (item.command != 255)
        ShowTeachingAnalysis(this, m_plan, item.page);
    BroadcastFormMessage(MsgUVAnalyse, item.page, item.command);
}

void TDeputatform::TakePlacedHours()
{
    TakePlacedHoursAsTargets(m_plan);
    RefreshDistribution();
}

void TDeputatform::ShowSubjectStatistics()
{
    InfoBox->clear();
    for (const std::string& line : SubjectStatisticsLines(m_plan))
        InfoBox->addItem(teachingLoadQ(line));
}

void TDeputatform::SetPlanInfo(bool on)
{
    if (!on)
        collectPlanViewsLayout();
    PlanInfoAnzeigen = on;
    // Hiding the panel hides its splitter handle with it.
    PlanViewsPanel->setVisible(on);
    if (on && m_laidOut.count(kDistributionPage))
        applyPlanViewsLayout();
    refreshPlanViews();
}

void TDeputatform::ShowInPlanViews(std::size_t unit, std::size_t klasse, std::size_t teacher)
{
    if (!PlanInfoAnzeigen)
        return;
    const auto show = [unit](teinfachplan3& view, std::size_t entity) {
        if (entity == 0 || !view.GetPlanData())
            return;
        view.SetKLR(static_cast<int>(entity));
        view.UpdateView(refresh::Everything);
        view.Setvakt(static_cast<std::int32_t>(unit));
        view.update();
    };
    if (klasse != 0 && klasse <= m_plan.KlassenZahl)
        show(*ClassPlan, klasse);
    if (teacher != 0 && teacher <= m_plan.LehrerZahl)
        show(*TeacherPlan, teacher);
}

void TDeputatform::MarkFreeTeachers(std::size_t unit)
{
    FreeTeachersLabel->setText(teachingLoadQ(m_page.MarkFreeTeachers(unit, PlanInfoAnzeigen)));
    Matrix->update();
}

namespace {

// Gives every pane of a laid-out splitter its size and the stretching pane what is left, so
// that the stored sizes come back exactly (setSizes alone spreads a difference over all panes,
// and each session would move them a little).
void FitSplitter(QSplitter& splitter, int stretch, QList<int> sizes)
{
    const bool horizontal = splitter.orientation() == Qt::Horizontal;
    int room = (horizontal ? splitter.width() : splitter.height()) - splitter.handleWidth() * (splitter.count() - 1);
    for (int i = 0; i < sizes.size(); ++i)
        if (i != stretch)
            room -= sizes[i];
    if (stretch >= 0 && stretch < sizes.size())
        sizes[stretch] = std::max(40, room);
    splitter.setSizes(sizes);
}

} // namespace

void TDeputatform::showEvent(QShowEvent* event)
{
    FormWindow::showEvent(event);
    // The layout has given the widgets their real sizes by now.
    if (!m_laidOut.count(Pages->currentIndex()))
        applyLayout(Pages->currentIndex());
}

void TDeputatform::applyLayout(int page)
{
    m_laidOut.insert(page);
    if (page == kDistributionPage) {
        // A stored size never squeezes a panel below what its texts need.
        const int unitWidth = std::max(Layout.Breite6, UnitPanel->minimumSizeHint().width());
        const int rightWidth = std::max(Layout.Pa2_w, RightPanel->minimumSizeHint().width());
        FitSplitter(*PageSplitter, 1, {unitWidth, 0, rightWidth});
        applyPlanViewsLayout();
    } else if (page == kWishesPage) {
        FitSplitter(*WishesPage->Splitter, 1, {Layout.LListeWunsch, Layout.WunschLB_w, Layout.Pa14_w});
        FitSplitter(*WishesPage->VerticalSplitter, 0, {0, Layout.GB4_h});
    }
}

void TDeputatform::applyPlanViewsLayout()
{
    if (PlanViewsPanel->isHidden())
        return;
    FitSplitter(*RightSplitter, 0, {0, Layout.Pa3_h});
    FitSplitter(*PlanSplitter, 0, {0, Layout.Pl0_h});
}

void TDeputatform::collectPlanViewsLayout()
{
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
        const QList<int> sizes = splitter->sizes();
        if (m_laidOut.count(page) && index < sizes.size() && sizes[index] > 0)
            value = sizes[index];
    };
    take(kDistributionPage, PageSplitter, 0, Layout.Breite6);
    if (RightPanel->isVisible())
        take(kDistributionPage, PageSplitter, 2, Layout.Pa2_w);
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
