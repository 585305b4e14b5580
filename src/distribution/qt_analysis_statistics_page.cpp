// The page "Statistik" of the teaching analysis: total and teacher hours, subject hours,
// lessons per slot, pupils and rooms.

#include "distribution/qt_analysis_window.h"
#include "distribution/qt_analysis_window_parts.h"

#include "checks/coupling_analysis_model.h"
#include "checks/plan_statistics.h"
#include "distribution/qt_teachers_in_couplings_window.h"
#include "distribution/qt_oversized_couplings_dialog.h"
#include "distribution/qt_index_card.h"
#include "planviews/qt_coloured_list_boxes.h"
#include "planviews/qt_colour_grid.h"
#include "planviews/qt_grid_export.h"
#include "planviews/qt_selection_window.h"
#include "planviews/view_services.h"
#include "plandata/entity_kinds.h"
#include "platform/qt_column_widths.h"
#include "platform/dialog_service.h"
#include "platform/files.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace korva {

using namespace analysis_parts;

namespace {

// Fills the statistics tables from computed grids and builds the four sub-pages that hold them:
// teacher hours, subject hours, lessons per slot and rooms. A button or a changed option leads to
// one of the Refresh methods, which compute from the plan and the filter sets and hand the result
// to fillTable or fillLines. The sets for the tables come from StatisticsSetsOf, which also
// receives the state of SupervisedCheck. Since an option handler may refresh at once, the widgets
// a refresh touches must exist before one of these handlers can fire.
void fillTable(QTableWidget& table, const StatGrid& grid)
{
    table.clear();
    table.setRowCount(static_cast<int>(grid.rows));
    table.setColumnCount(static_cast<int>(grid.cols));
    for (std::size_t r = 0; r < grid.rows; ++r)
        for (std::size_t c = 0; c < grid.cols; ++c) {
            auto* item = new QTableWidgetItem(analysisQ(grid.at(r, c)));
            // Leaves out the editable flag, so cells can be selected but not changed.
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            // The tables hide Qt's own headers, so the title rows and columns are ordinary cells
            // and get a grey background to stand out.
            if (r < grid.fixedRows || c < grid.fixedCols)
                item->setBackground(QColor(0xD4, 0xD0, 0xC8));
            table.setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    // The list of widths may be shorter or longer than the number of columns; columns without an
    // entry keep their width until the contents are measured below.
    for (std::size_t c = 0; c < grid.widths.size() && c < grid.cols; ++c)
        table.setColumnWidth(static_cast<int>(c), grid.widths[c]);
    // The computed widths are the logic's guess; titles and sums in the window's font need more.
    platform::WidenColumnsToContents(table);
}

} // namespace

QWidget* TUvAnalyse::buildStatisticsPage()
{
    auto [page, row] = newPage<QHBoxLayout>("StatistikTab");
    auto* column = new QVBoxLayout;
    // The order must match the order in which the sub-pages are added to StatisticsPages:
    // paintPageButtons pairs button i with page i, and ShownPage maps the index back in the same
    // sequence.
    const std::pair<AnalysisPage, const char*> buttons[] = {
        {AnalysisPage::TeacherHours, "Lehrerstunden / Budget detailiert"},
        {AnalysisPage::SubjectHours, "F\xE4" "cherstunden der Lehrkr\xE4" "fte"},
        {AnalysisPage::LessonsPerSlot, "Unterricht / Sch\xFClerzahl pro Stunde"},
        {AnalysisPage::Rooms, "Raumauslastung"}};
    int n = 0;
    for (const auto& [sub, caption] : buttons) {
        QPushButton* b = makeButton(caption, page);
        b->setObjectName(QStringLiteral("StatistikButton%1").arg(++n));
        // The init capture copies the page value. C++17 does not allow a structured binding to be
        // captured by its plain name, and a reference would outlive the local array.
        connect(b, &QPushButton::clicked, this, [this, sub = sub] { SelectSubPage(sub); });
        column->addWidget(b);
        m_statisticsButtons.push_back(b);
    }
    column->addStretch();
    row->addLayout(column);
    StatisticsPages = new QStackedWidget(page);
    row->addWidget(StatisticsPages, 1);

    auto readOnly = [](QTableWidget* t) {
        t->verticalHeader()->hide();
        t->horizontalHeader()->hide();
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    };
    auto [hours, hl] = newPage<QVBoxLayout>("LStatTab");
    auto* display = new QGroupBox(analysisQ("Anzeige"), hours);
    auto* dl = new QHBoxLayout(display);
    const char* const modes[] = {"F\xE4" "cher", "Fachgruppen", "F\xE4" "cher - Klassenstufen",
                                 "Fachgruppen - Klassenstufen"};
    QButtonGroup* modeGroup = makeRadioGroup(TeacherHoursModes, modes, display, dl, hours);
    // A change of mode fires for the button going off and for the one going on; reacting to the
    // latter computes the tables once. The constructor checks the first mode after all pages are
    // built, so the tables exist by then.
    connect(modeGroup, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            RefreshTeacherHours();
    });
    hl->addWidget(display);
    auto* criteria = new QGroupBox(analysisQ("Kriterien"), hours);
    auto* kl = new QHBoxLayout(criteria);
    HideSubjectsCheck = new QCheckBox(analysisQ("F\xE4" "cher ohne Untericht ausblenden"), criteria);
    HideSubjectsCheck->setObjectName(QStringLiteral("FaecherAusblenden"));
    SupervisedCheck = new QCheckBox(analysisQ("Betreuten Unterricht bei Lehrerstd. z\xE4hlen"), criteria);
    SupervisedCheck->setObjectName(QStringLiteral("BetreutZaehlen"));
    kl->addWidget(HideSubjectsCheck);
    kl->addWidget(SupervisedCheck);
    hl->addWidget(criteria);
    // Works on a temporary copy of the sets and takes back the subjects alone. They go into the
    // shared subject filter, so the choice also affects the other statistics that use it. The
    // filter labels are rewritten before the visible table is recomputed.
    connect(HideSubjectsCheck, &QCheckBox::toggled, this, [this](bool hide) {
        StatisticsSets sets = StatisticsSetsOf(m_plan, m_sets, SupervisedCheck->isChecked());
        HideSubjectsWithoutLessons(m_plan, sets, hide);
        m_sets.statSubjects = sets.subjects;
        showFilters();
        if (ShownPage() == AnalysisPage::TeacherHours)
            RefreshTeacherHours();
        else
            RefreshLessonsPerSlot();
    });
    connect(SupervisedCheck, &QCheckBox::toggled, this, [this] { RefreshTeacherHours(); });
    TeacherHoursTable = new QTableWidget(hours);
    TeacherHoursTable->setObjectName(QStringLiteral("LehrerstundenGitter"));
    readOnly(TeacherHoursTable);
    hl->addWidget(TeacherHoursTable, 1);
    auto* totalBox = new QGroupBox(analysisQ("Gesamtstatistik"), hours);
    auto* tl = new QVBoxLayout(totalBox);
    TotalGrid = new QTableWidget(totalBox);
    TotalGrid->setObjectName(QStringLiteral("GesamtGitter"));
    readOnly(TotalGrid);
    TotalGrid->setMaximumHeight(110);
    tl->addWidget(TotalGrid);
    hl->addWidget(totalBox);
    StatisticsPages->addWidget(hours);

    auto [subjects, sl] = newPage<QVBoxLayout>("FaecherStuTab");
    SubjectHoursList = new TFListbox(subjects);
    SubjectHoursList->setObjectName(QStringLiteral("FaecherstundenListe"));
    // A fixed-width font keeps text that is laid out by character position in line.
    SubjectHoursList->setFont(QFont(QStringLiteral("Courier New")));
    // Row -1 means that no line is current and has no tag. For other rows the tag is decoded
    // together with the line's text to find the plans to show.
    connect(SubjectHoursList, &QListWidget::currentRowChanged, this, [this](int r) {
        if (r >= 0)
            showTags(static_cast<std::uint32_t>(SubjectHoursList->GetItemTag(r)), SubjectHoursList->Text(r));
    });
    sl->addWidget(SubjectHoursList);
    StatisticsPages->addWidget(subjects);

    auto [lessons, ll] = newPage<QVBoxLayout>("SZStatTab");
    auto* choices = new QHBoxLayout;
    auto* lessonBox = new QGroupBox(analysisQ("Anzeige"), lessons);
    auto* lb = new QVBoxLayout(lessonBox);
    const char* const lessonModes[] = {"Unterrichtsstunden (Lehrerstunden)", "Sch\xFClerzahl"};
    QButtonGroup* lessonGroup = makeRadioGroup(LessonModes, lessonModes, lessonBox, lb, lessons);
    // Checked before the handler is connected further down, because RefreshLessonsPerSlot needs
    // LessonsTable and LessonsAtCell, which are not created yet. The same holds for the pupil
    // choice below.
    LessonModes[0]->setChecked(true);
    choices->addWidget(lessonBox);
    PupilChoiceBox = new QGroupBox(analysisQ("Stunden "), lessons);
    auto* pb = new QVBoxLayout(PupilChoiceBox);
    const char* const pupilItems[] = {"nur beim betreuten Untericht z\xE4hlen.",
                                      "nur beim betreuenden Unterricht z\xE4hlen.", "bei beiden z\xE4hlen."};
    QButtonGroup* pupilGroup = makeRadioGroup(PupilChoices, pupilItems, PupilChoiceBox, pb, lessons);
    PupilChoices[2]->setChecked(true);
    choices->addWidget(PupilChoiceBox);
    choices->addStretch();
    ll->addLayout(choices);
    LessonsNote = new QLabel(analysisQ("Gez\xE4hlt werden Lehrerstunden, auch solche, die im Deputat nicht gewertet werden. "
                               "Filter verwenden!"),
                             lessons);
    ll->addWidget(LessonsNote);
    auto* lessonRow = new QHBoxLayout;
    LessonsTable = new QTableWidget(lessons);
    LessonsTable->setObjectName(QStringLiteral("SZGitter"));
    readOnly(LessonsTable);
    LessonsAtCell = makeList(lessons, "SZListe");
    lessonRow->addWidget(LessonsTable, 3);
    lessonRow->addWidget(LessonsAtCell, 1);
    ll->addLayout(lessonRow, 1);
    connect(lessonGroup, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            RefreshLessonsPerSlot();
    });
    connect(pupilGroup, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            RefreshLessonsPerSlot();
    });
    connect(LessonsTable, &QTableWidget::cellClicked, this, [this](int r, int c) {
        // Row r is day r, column c (from 2 on) period c - 1.
        LessonsAtCell->clear();
        // Row 0 holds the titles, and columns 0 and 1 belong to no period. A click on row 3,
        // column 5 asks for day 3, period 4.
        if (r < 1 || c < 2)
            return;
        // The sets are built anew from the current filters and options instead of being kept from
        // the last refresh.
        const StatisticsSets sets = StatisticsSetsOf(m_plan, m_sets, SupervisedCheck->isChecked());
        for (const std::string& line : LessonsAtDayPeriod(m_plan, sets, lessonMode(), pupilChoice(),
                                                          static_cast<std::size_t>(r), static_cast<std::size_t>(c - 1)))
            LessonsAtCell->addItem(analysisQ(line));
    });
    StatisticsPages->addWidget(lessons);

    auto [rooms, rl] = newPage<QVBoxLayout>("RaumStatTab");
    RoomTable = new QTableWidget(rooms);
    RoomTable->setObjectName(QStringLiteral("RaumGitter"));
    readOnly(RoomTable);
    rl->addWidget(RoomTable);
    StatisticsPages->addWidget(rooms);
    return page;
}

// --- statistics


int TUvAnalyse::selectedTeacherHoursMode() const { return checkedIndex(TeacherHoursModes, 0); }

// The mode is counted from 1, unlike the button indices: 1 counts lessons, 2 counts pupils.
int TUvAnalyse::lessonMode() const { return LessonModes[1]->isChecked() ? 2 : 1; }

// The 2 matches the button checked when the page is built, the one that counts both kinds of
// lessons.
int TUvAnalyse::pupilChoice() const { return checkedIndex(PupilChoices, 2); }

void TUvAnalyse::RefreshTeacherHours()
{
    // Both tables are computed from the same sets, so the totals and the teacher rows rest on the
    // same filters and the same treatment of supervised lessons.
    const StatisticsSets sets = StatisticsSetsOf(m_plan, m_sets, SupervisedCheck->isChecked());
    fillTable(*TotalGrid, TotalStatisticsGrid(ComputeTotalStatistics(m_plan, sets)));
    fillTable(*TeacherHoursTable, TeacherHoursGrid(m_plan, sets, selectedTeacherHoursMode(), StatisticsWindow::Analysis));
}

void TUvAnalyse::RefreshSubjectHours()
{
    // Takes the teacher and subject filters directly, without StatisticsSetsOf, so the box for
    // supervised lessons plays no part here.
    fillLines(*SubjectHoursList, SubjectHoursOfTeachers(m_plan, m_sets.statTeachers, m_sets.statSubjects));
}

void TUvAnalyse::RefreshLessonsPerSlot()
{
    const int mode = lessonMode();
    // The group title completes the sentence of its radio buttons, so it changes between lessons
    // and pupils with the mode. The note about counted teacher hours is shown in mode 1 alone.
    PupilChoiceBox->setTitle(mode == 1 ? QStringLiteral("Stunden ") : analysisQ("Sch\xFCler "));
    LessonsNote->setVisible(mode == 1);
    const StatisticsSets sets = StatisticsSetsOf(m_plan, m_sets, SupervisedCheck->isChecked());
    fillTable(*LessonsTable,
              LessonsPerSlotGrid(m_plan, CountLessonsPerSlot(m_plan, sets, mode, pupilChoice(), StatisticsWindow::Analysis),
                                 mode));
    // The lines beside the table belonged to a cell of the previous table, so they are dropped
    // until a cell is clicked again.
    LessonsAtCell->clear();
}

void TUvAnalyse::RefreshRooms()
{
    fillTable(*RoomTable,
              RoomStatisticsGrid(m_plan, StatisticsSetsOf(m_plan, m_sets, SupervisedCheck->isChecked()),
                                 StatisticsWindow::Analysis));
}

} // namespace korva
