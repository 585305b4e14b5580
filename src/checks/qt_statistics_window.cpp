/*
 * Computes teacher-hour, lesson, pupil, room and sports figures of a plan and shows them in a
 * modal dialog with tab pages. The chosen teachers, classes, subjects, rooms and times live in
 * m_sets; a changed choice is written there first, then the compute methods read it and fill the
 * tables. The teacher, slot and room results are also kept as StatGrid members, from which
 * shownGrid picks the one of the current page for printing and export. The sports page works on
 * m_sports instead. The widgets must exist before the first computation, because the compute
 * methods read the button groups and write into the tables. Closing passes through done, which
 * stores the placement and panel sizes that the constructor reads back.
 */
#include "checks/qt_statistics_window.h"

#include "checks/qt_unit_filter_dialog.h"
#include "planviews/qt_choice_label.h"
#include "planviews/qt_grid_export.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"
#include "printing/qt_string_grid_print.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/program_settings.h"
#include "plandata/selection_sets.h"
#include "plandata/tdaten2.h"
#include "platform/qt_column_widths.h"
#include "platform/dialog_service.h"
#include "platform/files.h"
#include "platform/grid_snapshot.h"
#include "platform/open_address.h"
#include "platform/qt_text.h"
#include "platform/xlsx_workbook.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>

namespace korva {

namespace {

// Section of the settings file for the window placement and the two panel sizes; reading and
// saving must use the same one.
constexpr const char* kStatisticsSection = "Statistik";
constexpr const char* kStatisticsManualPage = "k_statistik.html";

QString statisticsQ(const std::string& text) { return platform::toQString(text); }

// The lesson units the user picks for a sports line; none when the choice is cancelled.
TAuswahlMenge pickedUnits(tdaten2& plan)
{
    TAuswahlMenge units{};
    // Whatever the picker left in units is dropped on cancel, so callers get either a confirmed
    // choice or the empty set.
    if (!SelectLessonUnits(plan, units))
        units = TAuswahlMenge{};
    return units;
}

// Makes a read-only table without Qt's own headers, since the titles are ordinary cells of the
// StatGrid. The object name is set from Latin-1 text; the parent owns the table.
QTableWidget* newGrid(QWidget* parent, const char* name)
{
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    // The row height follows the font plus 6 pixels of air: a font height of 15 gives rows of 21.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    return grid;
}

// The grid's cells; the fixed rows and columns are grey as titles.
void fillGrid(QTableWidget& table, const StatGrid& grid)
{
    // The old items are deleted first; the table is then sized to the new grid, so a smaller
    // result leaves no rows or columns of the previous one behind.
    table.clearContents();
    table.setRowCount(static_cast<int>(grid.rows));
    table.setColumnCount(static_cast<int>(grid.cols));
    for (std::size_t r = 0; r < grid.rows; ++r)
        for (std::size_t c = 0; c < grid.cols; ++c) {
            auto* item = new QTableWidgetItem(statisticsQ(grid.at(r, c)));
            // A cell counts as a title if it lies in a fixed row or a fixed column. With one of
            // each, row 0 and column 0 are grey and cell (1, 1) is not.
            if (r < grid.fixedRows || c < grid.fixedCols)
                item->setBackground(QColor(0xC0, 0xC0, 0xC0));
            // The table takes ownership of the item.
            table.setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    // The widths list may be shorter than the column count, hence the double bound. A listed
    // column gets at least the width of five digits, so narrow computed widths stay readable.
    for (std::size_t c = 0; c < grid.cols && c < grid.widths.size(); ++c)
        table.setColumnWidth(static_cast<int>(c), std::max(grid.widths[c], table.fontMetrics().horizontalAdvance(QStringLiteral("00000")) ));
    // Titles such as "Deputat" and "SUMME" can need more than the computed widths.
    platform::WidenColumnsToContents(table);
}

// Copies a result into the form that printing and export take. Colours set on the table widget are
// not carried over, because the source is the StatGrid and not the widget.
platform::GridSnapshot snapshotOf(const StatGrid& grid)
{
    platform::GridSnapshot s;
    // The snapshot counts columns first, while StatGrid::at takes the row first; swapping them
    // here or in setCell would transpose the output. The resize comes before the widths and cells,
    // which are written by index.
    s.resize(static_cast<int>(grid.cols), static_cast<int>(grid.rows));
    s.fixedColumns = static_cast<int>(grid.fixedCols);
    s.fixedRows = static_cast<int>(grid.fixedRows);
    for (std::size_t c = 0; c < grid.cols; ++c) {
        if (c < grid.widths.size())
            s.columnWidths[c] = grid.widths[c];
        for (std::size_t r = 0; r < grid.rows; ++r)
            s.setCell(static_cast<int>(c), static_cast<int>(r), grid.at(r, c));
    }
    return s;
}

// Maps the kind numbers used by chooseSet and setChosen to entity kinds. A number outside 1 to 4
// means the time slots; the time label passes 130.
TKLRArt kindOf(int kind)
{
    switch (kind) {
    case 1:
        return EntityKind::Classes;
    case 2:
        return EntityKind::Teachers;
    case 3:
        return EntityKind::Rooms;
    case 4:
        return EntityKind::Subjects;
    default:
        return EntityKind::Slots;
    }
}

} // namespace

// Builds the pages, connects the signals, restores the saved sizes and then fills the tables once.
// The plan is kept by reference and must outlive the window; the sets start as AllStatisticsSets
// returns them.
TStatistikform::TStatistikform(QWidget* owner, tdaten2& plan)
    : FormWindow<QDialog>(owner), m_plan(plan), m_sets(AllStatisticsSets(plan))
{
    setObjectName(QString::fromLatin1(kStatisticsWindowName));
    setWindowTitle(QStringLiteral("Statistik"));
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);

    // The selection column.
    auto* left = new QWidget(this);
    left->setObjectName(QStringLiteral("Panel2"));
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto* choice = new QGroupBox(QStringLiteral("Auswahl"), left);
    choice->setObjectName(QStringLiteral("AuswahlGroup"));
    auto* choiceLayout = new QVBoxLayout(choice);
    // The literal is split after \xE4 because a hex escape takes in all hex digits that follow:
    // "\xE4fte" would read the f as part of the character code.
    auto* intro = new QLabel(statisticsQ("Folgende Lehrkr\xE4" "fte, Klassen und F\xE4" "cher werden einbezogen:"), choice);
    intro->setWordWrap(true);
    choiceLayout->addWidget(intro);
    auto* hint = new QLabel(QStringLiteral("Auswahl mit Doppelklick bearbeiten"), choice);
    hint->setWordWrap(true);
    choiceLayout->addWidget(hint);
    choiceLayout->addWidget(new QLabel(statisticsQ("Lehrkr\xE4" "fte"), choice));
    // The number handed to chooseSet is the kind: 1 classes, 2 teachers, 3 rooms, 4 subjects. The
    // same numbering is used in setChosen and kindOf.
    LehrerLabel = NewChoiceLabel(choice, "LehrerLabel", [this] { chooseSet(2); });
    choiceLayout->addWidget(LehrerLabel);
    choiceLayout->addWidget(new QLabel(QStringLiteral("Klassen"), choice));
    KlassenLabel = NewChoiceLabel(choice, "KlassenLabel", [this] { chooseSet(1); });
    choiceLayout->addWidget(KlassenLabel);
    choiceLayout->addWidget(new QLabel(statisticsQ("F\xE4" "cher"), choice));
    FaecherLabel = NewChoiceLabel(choice, "FaecherLabel", [this] { chooseSet(4); });
    choiceLayout->addWidget(FaecherLabel);
    leftLayout->addWidget(choice);

    KriterienGroup = new QGroupBox(left);
    KriterienGroup->setObjectName(QStringLiteral("KriterienGroup"));
    auto* criteria = new QVBoxLayout(KriterienGroup);
    BetreutCheck = new QCheckBox(statisticsQ("Betreuten Unterricht bei Lehrerstd. z\xE4hlen"), KriterienGroup);
    BetreutCheck->setObjectName(QStringLiteral("BetreutCheck"));
    AusblendenCheck = new QCheckBox(QStringLiteral("F\u00E4cher ohne Untericht ausblenden"), KriterienGroup);
    AusblendenCheck->setObjectName(QStringLiteral("AusblendenCheck"));
    criteria->addWidget(BetreutCheck);
    criteria->addWidget(AusblendenCheck);
    leftLayout->addWidget(KriterienGroup);
    leftLayout->addStretch(1);

    GesamtGroup = new QGroupBox(QStringLiteral("Gesamtstatistik"), left);
    GesamtGroup->setObjectName(QStringLiteral("GesamtGroup"));
    auto* totalLayout = new QVBoxLayout(GesamtGroup);
    GesamtGrid = newGrid(GesamtGroup, "GesamtGrid");
    totalLayout->addWidget(GesamtGrid);
    leftLayout->addWidget(GesamtGroup);
    body->addWidget(left);

    // The pages.
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("PageControl1"));
    body->addWidget(Pages, 1);

    auto* teacherPage = new QWidget(Pages);
    auto* teacherLayout = new QVBoxLayout(teacherPage);
    LehrerGrid = newGrid(teacherPage, "LehrerGrid");
    teacherLayout->addWidget(LehrerGrid, 1);
    auto* display = new QGroupBox(QStringLiteral("Anzeige"), teacherPage);
    display->setObjectName(QStringLiteral("AnzeigeRadio"));
    auto* displayLayout = new QGridLayout(display);
    AnzeigeGroup = new QButtonGroup(this);
    const char* displays[] = {"F\xE4" "cher", "Fachgruppen", "F\xE4" "cher - Klassenstufen", "Fachgruppen - Klassenstufen"};
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(statisticsQ(displays[i]), display);
        radio->setObjectName(QStringLiteral("Anzeige%1").arg(i));
        // The button id is the display mode that computeTeacherHours passes on, so the order of
        // the captions and the ids 0 to 3 belong together.
        AnzeigeGroup->addButton(radio, i);
        // Fills column by column: buttons 0 and 1 stand on the left, 2 and 3 on the right, which
        // puts each plain display beside its variant by class level.
        displayLayout->addWidget(radio, i % 2, i / 2);
    }
    teacherLayout->addWidget(display);
    Pages->addTab(teacherPage, QStringLiteral("Lehrerstunden detailiert"));

    // Kept as a page of its own for later, but without contents yet, so it is not shown.
    auto* classPage = new QWidget(Pages);
    Pages->addTab(classPage, QStringLiteral("Klassenstunden detailiert"));
    // The hidden tab still occupies index 1. page() casts the tab index directly to
    // StatisticsPage, so removing this tab or reordering the pages would shift the later ones
    // against the enum.
    Pages->setTabVisible(1, false);

    auto* slotPage = new QWidget(Pages);
    auto* slotLayout = new QVBoxLayout(slotPage);
    auto* slotTop = new QHBoxLayout;
    SlotGrid = newGrid(slotPage, "SlotGrid");
    SlotList = new QListWidget(slotPage);
    SlotList->setObjectName(QStringLiteral("SlotList"));
    SlotList->setMinimumWidth(180);
    slotTop->addWidget(SlotGrid, 1);
    slotTop->addWidget(SlotList);
    slotLayout->addLayout(slotTop, 1);
    auto* slotOptions = new QHBoxLayout;
    auto* slotMode = new QGroupBox(QStringLiteral("Anzeige"), slotPage);
    slotMode->setObjectName(QStringLiteral("SlotAnzeigeRadio"));
    auto* slotModeLayout = new QVBoxLayout(slotMode);
    SlotModeGroup = new QButtonGroup(this);
    const char* slotModes[] = {"Unterrichtsstunden (Lehrerstunden)", "Sch\xFClerzahl"};
    for (int i = 0; i < 2; ++i) {
        auto* radio = new QRadioButton(statisticsQ(slotModes[i]), slotMode);
        radio->setObjectName(QStringLiteral("SlotAnzeige%1").arg(i));
        // These ids start at 1, unlike those of the other two groups: 1 counts lessons, 2 counts
        // pupils, the same values as m_slotMode.
        SlotModeGroup->addButton(radio, i + 1);
        slotModeLayout->addWidget(radio);
    }
    SlotModeGroup->button(1)->setChecked(true);
    slotOptions->addWidget(slotMode);
    SchuelerBox = new QGroupBox(QStringLiteral("Stunden "), slotPage);
    SchuelerBox->setObjectName(QStringLiteral("SchuelerRadio"));
    auto* pupilLayout = new QVBoxLayout(SchuelerBox);
    SchuelerGroup = new QButtonGroup(this);
    const char* pupilChoices[] = {"nur beim betreuten Untericht z\xE4hlen.", "nur beim betreuenden Unterricht z\xE4hlen.",
                                  "bei beiden z\xE4hlen."};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(statisticsQ(pupilChoices[i]), SchuelerBox);
        radio->setObjectName(QStringLiteral("Schueler%1").arg(i));
        // Ids 0 to 2 are the counting choice handed to CountLessonsPerSlot and LessonsAtDayPeriod.
        SchuelerGroup->addButton(radio, i);
        pupilLayout->addWidget(radio);
    }
    SchuelerGroup->button(2)->setChecked(true);
    slotOptions->addWidget(SchuelerBox);
    auto* slotRight = new QVBoxLayout;
    HinweisLabel = new QLabel(statisticsQ("Gez\xE4hlt werden Lehrerstunden, auch solche, die im Deputat nicht gewertet werden. "
                                          "Filter verwenden!"),
                              slotPage);
    HinweisLabel->setObjectName(QStringLiteral("HinweisLabel"));
    HinweisLabel->setWordWrap(true);
    slotRight->addWidget(HinweisLabel);
    AktualisierenButton = new QPushButton(QStringLiteral("Anzeige aktualisieren"), slotPage);
    AktualisierenButton->setObjectName(QStringLiteral("AktualisierenButton"));
    slotRight->addWidget(AktualisierenButton);
    slotRight->addStretch(1);
    slotOptions->addLayout(slotRight, 1);
    slotLayout->addLayout(slotOptions);
    Pages->addTab(slotPage, QStringLiteral("Unterricht / Sch\u00FClerzahlen pro Tag/Stunde"));

    auto* sportsPage = new QWidget(Pages);
    auto* sportsLayout = new QGridLayout(sportsPage);
    BasisButton = new QPushButton(QStringLiteral("Bestimme Basissportklassen"), sportsPage);
    BasisButton->setObjectName(QStringLiteral("BasisButton"));
    ZusatzButton = new QPushButton(QStringLiteral("Bestimme zus\u00E4tzlichen Sportunterricht"), sportsPage);
    ZusatzButton->setObjectName(QStringLiteral("ZusatzButton"));
    BasissportLabel = new QLabel(QStringLiteral("Basissport"), sportsPage);
    BasissportLabel->setObjectName(QStringLiteral("Basissport"));
    DiffsportLabel = new QLabel(QStringLiteral("Diffsport"), sportsPage);
    DiffsportLabel->setObjectName(QStringLiteral("Diffsport"));
    IndexLabel = new QLabel(QStringLiteral("index"), sportsPage);
    IndexLabel->setObjectName(QStringLiteral("index"));
    sportsLayout->addWidget(BasisButton, 0, 0);
    sportsLayout->addWidget(BasissportLabel, 0, 1);
    sportsLayout->addWidget(ZusatzButton, 1, 0);
    sportsLayout->addWidget(DiffsportLabel, 1, 1);
    sportsLayout->addWidget(new QLabel(QStringLiteral("Sportindex:"), sportsPage), 2, 0);
    sportsLayout->addWidget(IndexLabel, 2, 1);
    sportsLayout->setRowStretch(3, 1);
    sportsLayout->setColumnStretch(1, 1);
    Pages->addTab(sportsPage, QStringLiteral("Sportindex"));

    auto* roomPage = new QWidget(Pages);
    auto* roomLayout = new QHBoxLayout(roomPage);
    RaumGrid = newGrid(roomPage, "RaumGrid");
    roomLayout->addWidget(RaumGrid, 1);
    auto* roomSide = new QVBoxLayout;
    // The caption depends on the chosen rooms, so setChosen renews it together with the label.
    RaumGroup = new QGroupBox(statisticsQ(RoomChoiceCaption(m_sets.rooms)), roomPage);
    RaumGroup->setObjectName(QStringLiteral("RaumGroup"));
    auto* roomGroupLayout = new QVBoxLayout(RaumGroup);
    RaumLabel = NewChoiceLabel(RaumGroup, "RaumLabel", [this] { chooseSet(3); });
    roomGroupLayout->addWidget(RaumLabel);
    roomSide->addWidget(RaumGroup);
    auto* timeGroup = new QGroupBox(QStringLiteral("Zeitauswahl"), roomPage);
    timeGroup->setObjectName(QStringLiteral("ZeitGroup"));
    auto* timeLayout = new QVBoxLayout(timeGroup);
    // 130 lies outside the kinds 1 to 4 and so reaches the default branches of kindOf, chooseSet
    // and setChosen, which handle the time slots.
    ZeitLabel = NewChoiceLabel(timeGroup, "ZeitLabel", [this] { chooseSet(130); });
    timeLayout->addWidget(ZeitLabel);
    roomSide->addWidget(timeGroup);
    FreieStundenButton = new QPushButton(QStringLiteral("Freie Stunden anzeigen"), roomPage);
    FreieStundenButton->setObjectName(QStringLiteral("FreieStundenButton"));
    roomSide->addWidget(FreieStundenButton);
    roomSide->addStretch(1);
    RaumGroup->setMinimumWidth(220);
    roomLayout->addLayout(roomSide);
    Pages->addTab(roomPage, QStringLiteral("Raumstatistik"));

    // The bottom bar.
    auto* bar = new QHBoxLayout;
    AusfuehrenButton = new QPushButton(statisticsQ("ausf\xFChren"), this);
    AusfuehrenButton->setObjectName(QStringLiteral("AusfuehrenButton"));
    ExcelBox = new QComboBox(this);
    ExcelBox->setObjectName(QStringLiteral("ExcelBox"));
    // The order of the entries is the meaning of the index in exportCommand: 0 opens the table, 1
    // prints it, 2 saves it to a file.
    ExcelBox->addItems({QStringLiteral("Tabelle in Excel \u00F6ffnen"),
                        QStringLiteral("Tabelle im Hintergrund mit Excel drucken"),
                        QStringLiteral("Tabelle in Exceldatei speichern")});
    DruckenButton = new QPushButton(QStringLiteral("Gitter drucken"), this);
    DruckenButton->setObjectName(QStringLiteral("DruckenButton"));
    SchliessenButton = new QPushButton(statisticsQ("Schlie\xDF" "en"), this);
    SchliessenButton->setObjectName(QStringLiteral("SchliessenButton"));
    bar->addWidget(AusfuehrenButton);
    bar->addWidget(ExcelBox);
    bar->addWidget(DruckenButton);
    bar->addStretch(1);
    bar->addWidget(SchliessenButton);
    outer->addLayout(bar);

    // accept leads to done, so this button saves the settings too.
    connect(SchliessenButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(DruckenButton, &QPushButton::clicked, this, &TStatistikform::printGridCommand);
    connect(AusfuehrenButton, &QPushButton::clicked, this, &TStatistikform::exportCommand);
    // Connected after the tabs were added, because adding the first tab already emits
    // currentChanged and would run pageChanged on a half-built window.
    connect(Pages, &QTabWidget::currentChanged, this, [this] { pageChanged(); });
    // idClicked answers clicks, not setChecked. The constructor can therefore preselect buttons
    // without starting a computation and must run the first one itself.
    connect(AnzeigeGroup, &QButtonGroup::idClicked, this, [this] { computeTeacherHours(); });
    connect(SlotModeGroup, &QButtonGroup::idClicked, this, [this] { computeLessonsPerSlot(); });
    connect(SchuelerGroup, &QButtonGroup::idClicked, this, [this] { computeLessonsPerSlot(); });
    connect(AktualisierenButton, &QPushButton::clicked, this, [this] { computeLessonsPerSlot(); });
    connect(FreieStundenButton, &QPushButton::clicked, this, [this] { computeRooms(); });
    connect(BasisButton, &QPushButton::clicked, this, &TStatistikform::basicSportsCommand);
    connect(ZusatzButton, &QPushButton::clicked, this, &TStatistikform::additionalSportsCommand);
    connect(SlotGrid, &QTableWidget::cellClicked, this, &TStatistikform::lessonsCellClicked);
    // Supervised lessons change the teacher hours, so the flag is stored first and then the totals
    // and the teacher table are computed from it.
    connect(BetreutCheck, &QCheckBox::toggled, this, [this](bool on) {
        m_sets.countSupervised = on;
        computeTotals();
        computeTeacherHours();
    });
    connect(AusblendenCheck, &QCheckBox::toggled, this, [this](bool on) {
        // The subject choice is adjusted in m_sets before the labels are written and the figures
        // computed, so both show the new choice.
        HideSubjectsWithoutLessons(m_plan, m_sets, on);
        showLabels();
        if (page() == StatisticsPage::TeacherHours) {
            computeTotals();
            computeTeacherHours();
        } else {
            computeLessonsPerSlot();
        }
    });
    auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(helpKey, &QShortcut::activated, this, [] { ShowManualTopic(kStatisticsManualPage); });

    resize(980, 640);
    // These defaults stay in force when there is no settings file; the same numbers serve as
    // fallback for a missing entry.
    int totalHeight = 150, leftWidth = 260;
    if (programState().MainIniFile) {
        RestoreFormPlacement(*programState().MainIniFile, *this, kStatisticsSection);
        totalHeight = programState().MainIniFile->ReadInteger(kStatisticsSection, "GB1_H", 150);
        leftWidth = programState().MainIniFile->ReadInteger(kStatisticsSection, "PA2_B", 260);
    }
    // Values from an old or edited settings file are kept within what the window can show.
    GesamtGroup->setFixedHeight(std::clamp(totalHeight, 100, 400));
    // The column is also at least as wide as its contents ask for: a stored 120 is raised to 200,
    // and with a size hint of 230 the result is 230.
    left->setFixedWidth(std::max(std::clamp(leftWidth, 200, 500), left->sizeHint().width()));

    showLabels();
    // The slots are kept as a TSlotSet, but the description needs a selection set. The last
    // argument 0 converts from slots to selection; the conversion works on a copy of the stored
    // slots.
    ZeitLabel->setText(statisticsQ([this] {
        TSlotSet chosenSlots = m_sets.slotSet;
        TAuswahlMenge selection{};
        ConvertSlotSet(m_plan, chosenSlots, selection, 0);
        return DescribeSelectionSet(m_plan, EntityKind::Slots, selection);
    }()));
    RaumLabel->setText(statisticsQ(DescribeSelectionSet(m_plan, EntityKind::Rooms, m_sets.rooms)));
    Pages->setCurrentIndex(static_cast<int>(StatisticsPage::TeacherHours));
    computeTotals();
    computeRooms();
    // Checked before the teacher hours are computed, since the display mode is read from this
    // group.
    AnzeigeGroup->button(0)->setChecked(true);
    computeTeacherHours();
    computeLessonsPerSlot();
    // Called directly because setCurrentIndex emits nothing when the page is already the current
    // one, and the criteria box would then keep its initial visibility.
    pageChanged();
}

StatisticsPage TStatistikform::page() const { return static_cast<StatisticsPage>(Pages->currentIndex()); }

// Switching to a different page runs pageChanged through the currentChanged signal.
void TStatistikform::showPage(StatisticsPage p) { Pages->setCurrentIndex(static_cast<int>(p)); }

// Shows the criteria box on the teacher page alone. The slot table is computed again on entering
// its page, because a choice changed on the teacher page recomputes just the totals and teacher
// hours.
void TStatistikform::pageChanged()
{
    KriterienGroup->setVisible(page() == StatisticsPage::TeacherHours);
    if (page() == StatisticsPage::LessonsPerSlot)
        computeLessonsPerSlot();
}

void TStatistikform::showLabels()
{
    LehrerLabel->setText(statisticsQ(DescribeSelectionSet(m_plan, EntityKind::Teachers, m_sets.teachers)));
    KlassenLabel->setText(statisticsQ(DescribeSelectionSet(m_plan, EntityKind::Classes, m_sets.classes)));
    FaecherLabel->setText(statisticsQ(DescribeSelectionSet(m_plan, EntityKind::Subjects, m_sets.subjects)));
}

// Lets the user edit a copy of the current choice. On cancel m_sets stays as it was and nothing is
// recomputed; on confirmation setChosen stores the copy.
void TStatistikform::chooseSet(int kind)
{
    TAuswahlMenge set{};
    switch (kind) {
    case 1:
        set = m_sets.classes;
        break;
    case 2:
        set = m_sets.teachers;
        break;
    case 3:
        set = m_sets.rooms;
        break;
    case 4:
        set = m_sets.subjects;
        break;
    default: {
        TSlotSet chosenSlots = m_sets.slotSet;
        // Direction 0: the stored slots become a selection that the picker can show.
        ConvertSlotSet(m_plan, chosenSlots, set, 0);
        break;
    }
    }
    if (SelectEntitySet(m_plan, kindOf(kind), set))
        setChosen(kind, set);
}

// Stores a new choice, renews its labels and recomputes from it. The set has to be stored before
// the labels and tables are renewed, because they read m_sets. Rooms and times feed the room
// table, the other three the remaining figures.
void TStatistikform::setChosen(int kind, const TAuswahlMenge& set)
{
    switch (kind) {
    case 1:
    case 2:
    case 4:
        (kind == 1 ? m_sets.classes : kind == 2 ? m_sets.teachers : m_sets.subjects) = set;
        showLabels();
        if (page() == StatisticsPage::TeacherHours) {
            computeTotals();
            computeTeacherHours();
        } else {
            computeLessonsPerSlot();
        }
        break;
    case 3:
        m_sets.rooms = set;
        RaumLabel->setText(statisticsQ(DescribeSelectionSet(m_plan, EntityKind::Rooms, set)));
        RaumGroup->setTitle(statisticsQ(RoomChoiceCaption(set)));
        computeRooms();
        break;
    default: {
        TAuswahlMenge selection = set;
        // Direction 1, the way back: the selection is written into the stored slots. It is a copy
        // because set is constant and is still needed for the label.
        ConvertSlotSet(m_plan, m_sets.slotSet, selection, 1);
        ZeitLabel->setText(statisticsQ(DescribeSelectionSet(m_plan, EntityKind::Slots, set)));
        computeRooms();
        break;
    }
    }
}

// Fills the small table of totals. The figures are not kept in a member, so this table takes no
// part in printing or export.
void TStatistikform::computeTotals()
{
    const StatGrid totals = TotalStatisticsGrid(ComputeTotalStatistics(m_plan, m_sets));
    fillGrid(*GesamtGrid, totals);
    // The colouring needs a grid of at least three rows and three columns, as item() returns null
    // outside the table. It must follow fillGrid, which creates new items and would discard
    // earlier colours.
    for (int r = 1; r < 3; ++r) {
        GesamtGrid->item(r, 1)->setBackground(QColor(0x00, 0xFF, 0xFF));
        GesamtGrid->item(r, 2)->setBackground(QColor(0x00, 0xFF, 0x00));
    }
    // Replaces the widths that fillGrid has set by the width of the contents.
    GesamtGrid->resizeColumnsToContents();
}

void TStatistikform::computeTeacherHours()
{
    // checkedId is -1 while no button is checked; the maximum turns that into display 0.
    const int mode = std::max(0, AnzeigeGroup->checkedId());
    // Kept in the member so that printing and export give out exactly the grid that is shown.
    m_teacherGrid = TeacherHoursGrid(m_plan, m_sets, mode, StatisticsWindow::Statistics);
    fillGrid(*LehrerGrid, m_teacherGrid);
}

// Reads both button groups, counts the lessons or pupils and shows them by day and period. The
// mode is remembered in m_slotMode, so that a later click on a cell lists the lessons by the same
// measure.
void TStatistikform::computeLessonsPerSlot()
{
    // Anything but button 2, also no checked button, counts as mode 1.
    m_slotMode = SlotModeGroup->checkedId() == 2 ? 2 : 1;
    // The same three choices apply to both modes, so the box title alone tells whether they refer
    // to lessons or pupils; the hint about teacher hours is hidden for pupils.
    SchuelerBox->setTitle(m_slotMode == 1 ? QStringLiteral("Stunden ") : QStringLiteral("Sch\u00FCler "));
    HinweisLabel->setVisible(m_slotMode == 1);
    const int choice = std::max(0, SchuelerGroup->checkedId());
    const auto counts = CountLessonsPerSlot(m_plan, m_sets, m_slotMode, choice, StatisticsWindow::Statistics);
    m_slotGrid = LessonsPerSlotGrid(m_plan, counts, m_slotMode);
    fillGrid(*SlotGrid, m_slotGrid);
}

void TStatistikform::computeRooms()
{
    m_roomGrid = RoomStatisticsGrid(m_plan, m_sets, StatisticsWindow::Statistics);
    fillGrid(*RaumGrid, m_roomGrid);
}

// Lists the lessons behind a clicked cell. Row 0 and the columns 0 and 1 hold no period, and rows
// beyond the number of days are ignored; such clicks leave the list as it was.
void TStatistikform::lessonsCellClicked(int row, int column)
{
    const std::size_t days = std::min<std::size_t>(m_plan.TageZahl, kMaxTage);
    if (row < 1 || static_cast<std::size_t>(row) > days || column < 2)
        return;
    const auto day = static_cast<std::size_t>(row);
    // Column 2 is period 1, so a click on row 3, column 5 means day 3, period 4.
    const auto period = static_cast<std::size_t>(column - 1);
    // A day and period without a slot number has nothing to list.
    if (m_plan.slotAt(day, period) == 0)
        return;
    SlotList->clear();
    const int choice = std::max(0, SchuelerGroup->checkedId());
    for (const std::string& line : LessonsAtDayPeriod(m_plan, m_sets, m_slotMode, choice, day, period))
        SlotList->addItem(statisticsQ(line));
}

void TStatistikform::basicSportsCommand()
{
    const TAuswahlMenge units = pickedUnits(m_plan);
    // A cancelled choice arrives here as an empty set and replaces the previous basic units as
    // well.
    m_sports.setBasic(m_plan, units);
    BasissportLabel->setText(statisticsQ(m_sports.basicText()));
    // The index is optional at this point; without one the label keeps its text.
    if (const auto index = m_sports.indexAfterBasic())
        IndexLabel->setText(statisticsQ(*index));
}

void TStatistikform::additionalSportsCommand()
{
    const TAuswahlMenge units = pickedUnits(m_plan);
    m_sports.setAdditional(m_plan, units);
    DiffsportLabel->setText(statisticsQ(m_sports.additionalText()));
    // Unlike after the basic choice, there is a text for the index in every case here, so the
    // label is set unconditionally.
    IndexLabel->setText(statisticsQ(m_sports.indexAfterAdditional()));
}

// Returns a copy of the stored grid, not of the table's current cells. Pages without a grid of
// their own give an empty one; printing and export ask GridOutputOfPage first and stop there if
// the page has none.
StatGrid TStatistikform::shownGrid() const
{
    switch (page()) {
    case StatisticsPage::TeacherHours:
        return m_teacherGrid;
    case StatisticsPage::LessonsPerSlot:
        return m_slotGrid;
    case StatisticsPage::Rooms:
        return m_roomGrid;
    default:
        return {};
    }
}

void TStatistikform::printGridCommand()
{
    const StatisticsGridOutput out = GridOutputOfPage(page());
    if (!out.hasGrid)
        return;
    // A result that tests false carries the error text for the message; a successful print is
    // silent.
    if (const platform::FileResult printed = PrintStringGrid(snapshotOf(shownGrid()), out.orientation); !printed)
        platform::dialogs().message({printed.error, {}, platform::MessageIcon::Information});
}

void TStatistikform::exportCommand()
{
    const StatisticsGridOutput out = GridOutputOfPage(page());
    if (!out.hasGrid)
        return;
    const platform::GridSnapshot grid = snapshotOf(shownGrid());
    // The workbooks are written in the current format, so the old names get its extension.
    const QString suggested =
        QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(out.file) + QStringLiteral("x"));
    // The suggested path lies in the program's directory; an old name ending in .xls has become
    // .xlsx. Opening and saving use it, printing does not.
    switch (ExcelBox->currentIndex()) {
    case 0:
        ExportGridToExcel(this, grid, kStatisticsSheetName, platform::fromQString(suggested));
        break;
    case 1:
        // Printing in the background is printing the grid on the program's printer.
        if (const platform::FileResult printed = PrintStringGrid(grid, out.orientation); !printed)
            platform::dialogs().message({printed.error, {}, platform::MessageIcon::Information});
        break;
    default: {
        QFileDialog dialog(this, QStringLiteral("Tabelle in Exceldatei speichern"));
        dialog.setObjectName(QStringLiteral("ExcelExportDatei"));
        // Set before the other properties, because the choice between the native dialog and Qt's
        // own should be made before the dialog is configured.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("Excel-Arbeitsmappe (*.xlsx)"));
        // Added when the user types a name without an extension: "stunden" becomes "stunden.xlsx".
        dialog.setDefaultSuffix(QStringLiteral("xlsx"));
        dialog.selectFile(suggested);
        // The dialog runs through the dialog service under its name. Cancelling or an empty
        // selection ends the command before first() is called, which needs at least one entry.
        if (platform::dialogs().modal({"ExcelExportDatei", &dialog, [&dialog] { return dialog.exec(); }}) !=
                QDialog::Accepted ||
            dialog.selectedFiles().isEmpty())
            return;
        const platform::FileResult written = platform::WriteGridWorkbook(
            grid, kStatisticsSheetName, platform::fromQString(dialog.selectedFiles().first()));
        // A failed write is reported with its reason; after a successful one there is no message.
        if (!written.ok)
            platform::dialogs().message({"Fehler beim Speichern\r" + written.error, {}, platform::MessageIcon::Information});
        break;
    }
    }
}

// Writes the values under the keys the constructor reads. Without a settings file nothing is kept
// and the next window starts with the defaults.
void TStatistikform::saveSettings()
{
    if (!programState().MainIniFile)
        return;
    SaveFormPlacement(*programState().MainIniFile, *this, kStatisticsSection);
    programState().MainIniFile->WriteInteger(kStatisticsSection, "GB1_H", GesamtGroup->height());
    // The left column is found by its object name, as no member points to it. Renaming Panel2 in
    // the constructor alone would make findChild return null here.
    programState().MainIniFile->WriteInteger(kStatisticsSection, "PA2_B", findChild<QWidget*>(QStringLiteral("Panel2"))->width());
}

// In QDialog both accept and reject end in done, so the settings are saved whichever way the
// window is left. Saving comes first, while the window still has its shown size and position.
void TStatistikform::done(int result)
{
    saveSettings();
    QDialog::done(result);
}

// Runs the window modally and returns after it is closed. A new window is built for each call, so
// choices of sets last no longer than the dialog; placement and panel sizes carry over through the
// settings file.
void ShowStatistics(QWidget* owner, tdaten2& plan)
{
    TStatistikform window(owner, plan);
    platform::ModalRequest request;
    request.name = kStatisticsWindowName;
    request.window = &window;
    // The request points to the local window and its callback captures it by reference, so the
    // request must not be kept beyond this call.
    request.run = [&window] { return window.exec(); };
    platform::dialogs().modal(request);
}

} // namespace korva
