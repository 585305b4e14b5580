/*
 * Lets the user hand lessons of a coupling to other teachers, by dragging a cell within its row or
 * by marking two lessons and swapping them. Edits go into a private copy of the plan, m_working,
 * and reach the caller's plan only when takeOverCommand copies it back. An edit or a new choice
 * leads to rebuildTable, which computes m_table, fills the grid and then shows the week plans and
 * week table of the first row. The chosen subjects and classes are file-wide sets shared by all
 * windows here, so the entry functions must set them before creating a window. Mode 0 runs as a
 * modal dialog, mode 1 as a page embedded in a host widget, and the mode decides which buttons,
 * placement and closing rules apply.
 */
#include "distribution/qt_teachers_in_couplings_window.h"

#include "basedata/replace_units.h"
#include "basedata/unit_dialog_hooks.h"
#include "planviews/qt_choice_label.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_week_plan_grid.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/plain_message.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "platform/qt_column_widths.h"
#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QShortcut>
#include <QSplitter>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include <new>

namespace korva {

namespace {

// Section for both the placement of the modal window and the width P9W of the plan panel.
constexpr const char* kCouplingTeachersSection = "KoppForm";
constexpr const char* kCouplingTeachersManualPage = "k_lehrer_in_kopplungen.html";
// Private drag format whose payload is the grid row and column of the dragged cell as decimal
// text, such as "3 2". DragEnter, DragMove and Drop look for it, so drags carrying other data are
// not taken.
constexpr const char* kCouplingTeachersDragFormat = "application/x-korva-lkopp-cell";

QString couplingTeachersQ(const std::string& text) { return platform::toQString(text); }

// The chosen subjects and classes live outside the window, so they outlast it and are common to
// every instance. A change made through the references from SharedCouplingSubjects or
// SharedCouplingClasses shows in an open window only at its next showHints or rebuildTable.
TAuswahlMenge g_subjects{};
TAuswahlMenge g_classes{};

// Draws the 2-pixel black line before the first column of each day of the week table.
class DayLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Table columns, not indexes into the slot list: showWeekTable adds 1 to each day start
    // because column 0 holds the row labels.
    std::vector<int> dayStarts;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base class paints text and background first; in the other order the cell background
        // would cover the line.
        QStyledItemDelegate::paint(painter, option, index);
        if (std::find(dayStarts.begin(), dayStarts.end(), index.column()) == dayStarts.end())
            return;
        painter->save();
        painter->fillRect(QRect(option.rect.left(), option.rect.top(), 2, option.rect.height()), Qt::black);
        painter->restore();
    }
};

// Draws the 2-pixel fuchsia frame of a marked lesson.
class MarkFrameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        // updateMarkButtons stores the mark under this role. A cell without the value yields an
        // invalid QVariant, which reads as false, so it gets no frame.
        if (!index.data(Qt::UserRole).toBool())
            return;
        painter->save();
        painter->setPen(QPen(QColor(0xFF, 0x00, 0xFF), 2));
        // A 2-pixel pen straddles the rectangle's edge, so the rectangle is drawn in by 1 pixel on
        // each side to keep the frame within its own cell.
        painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
        painter->restore();
    }
};

// Splits a colour whose lowest byte is red and whose third byte is blue. For example 0x00FFFF
// gives red 255, green 255, blue 0, which is yellow, and 0x0000FF gives pure red.
QColor bgr(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

constexpr std::uint32_t kYellow = 0x00FFFF;
constexpr std::uint32_t kRed = 0x0000FF;

} // namespace

TAuswahlMenge& SharedCouplingSubjects() { return g_subjects; }
TAuswahlMenge& SharedCouplingClasses() { return g_classes; }

// Makes the working copy before the window exists, so a window is built only around a complete
// copy. Returns null after a message when the copy cannot be allocated or filled; callers must
// check for that.
std::unique_ptr<TLKoppform> TLKoppform::create(QWidget* owner, tdaten2& plan, int mode, bool uncoupled, bool morning)
{
    std::unique_ptr<tdaten2> working;
    try {
        // A failed allocation leaves working null, and the test below treats it like a failed
        // copy, with the same message.
        working = std::make_unique<tdaten2>();
    } catch (const std::bad_alloc&) {
    }
    if (!working || !CopyPlanData(plan, *working)) {
        ShowPlainMessage("Zu wenig Arbeitsspeicher!");
        return nullptr;
    }
    return std::make_unique<TLKoppform>(owner, plan, std::move(working), mode, uncoupled, morning);
}

// Builds the widgets, connects them, restores the saved sizes and fills the window from the shared
// sets. The check boxes get their start values before their signals are connected, so setting them
// does not trigger a rebuild while widgets are still absent.
TLKoppform::TLKoppform(QWidget* owner, tdaten2& plan, std::unique_ptr<tdaten2> working, int mode, bool uncoupled,
                       bool morning)
    : FormWindow<QDialog>(owner), m_plan(plan), m_working(std::move(working)), m_mode(mode)
{
    setObjectName(QString::fromLatin1(kTeachersInCouplingsName));
    setWindowTitle(QStringLiteral("Lehrkr\u00E4fte in Kopplungen \u00E4ndern"));
    auto* outer = new QVBoxLayout(this);

    ChoicePanel = new QWidget(this);
    ChoicePanel->setObjectName(QStringLiteral("ChoicePanel"));
    auto* choice = new QHBoxLayout(ChoicePanel);
    choice->setContentsMargins(0, 0, 0, 0);
    auto* subjectBox = new QVBoxLayout;
    // The literal is split after \xE4 because a hex escape takes in every hex digit that follows;
    // the "c" of the next part would otherwise become part of the character code. The same holds
    // for the "b" and "e" after the escapes in the button texts.
    subjectBox->addWidget(new QLabel(couplingTeachersQ("F\xE4" "cherauswahl (Doppelklick)"), ChoicePanel));
    FaecherLabel = NewChoiceLabel(ChoicePanel, "FaecherLabel", [this] { chooseSubjectsCommand(); });
    subjectBox->addWidget(FaecherLabel);
    auto* classBox = new QVBoxLayout;
    classBox->addWidget(new QLabel(QStringLiteral("Klassenauswahl (Doppelklick)"), ChoicePanel));
    KlassenLabel = NewChoiceLabel(ChoicePanel, "KlassenLabel", [this] { chooseClassesCommand(); });
    classBox->addWidget(KlassenLabel);
    choice->addLayout(subjectBox, 1);
    choice->addLayout(classBox, 1);
    outer->addWidget(ChoicePanel);

    auto* options = new QHBoxLayout;
    UngekoppeltCheck = new QCheckBox(QStringLiteral("Auch ungekoppelte Unterrichte"), this);
    UngekoppeltCheck->setObjectName(QStringLiteral("UngekoppeltCheck"));
    UngekoppeltCheck->setChecked(uncoupled);
    VormittagCheck = new QCheckBox(couplingTeachersQ("Nur Vormittagsm\xF6glichkeiten"), this);
    VormittagCheck->setObjectName(QStringLiteral("VormittagCheck"));
    VormittagCheck->setChecked(morning);
    HinweisLabel = new QLabel(this);
    HinweisLabel->setObjectName(QStringLiteral("HinweisLabel"));
    HinweisLabel->setWordWrap(true);
    options->addWidget(UngekoppeltCheck);
    options->addWidget(VormittagCheck);
    options->addWidget(HinweisLabel, 1);
    outer->addLayout(options);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter"));
    auto* centre = new QWidget(splitter);
    auto* centreLayout = new QVBoxLayout(centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    LKoppgrid = new QTableWidget(centre);
    LKoppgrid->setObjectName(QStringLiteral("LKoppgrid"));
    LKoppgrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LKoppgrid->setSelectionMode(QAbstractItemView::SingleSelection);
    LKoppgrid->horizontalHeader()->hide();
    LKoppgrid->verticalHeader()->hide();
    LKoppgrid->verticalHeader()->setDefaultSectionSize(LKoppgrid->fontMetrics().height() + 6);
    LKoppgrid->setMouseTracking(true);
    // Mouse and drag events of a table arrive at its viewport, not at the table widget, so the
    // filter and the drop permission are set there.
    LKoppgrid->viewport()->installEventFilter(this);
    LKoppgrid->viewport()->setAcceptDrops(true);
    LKoppgrid->setItemDelegate(new MarkFrameDelegate(LKoppgrid));
    centreLayout->addWidget(LKoppgrid, 3);
    Wochentabelle = new QTableWidget(centre);
    Wochentabelle->setObjectName(QStringLiteral("Wochentabelle"));
    Wochentabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Wochentabelle->horizontalHeader()->hide();
    Wochentabelle->verticalHeader()->hide();
    Wochentabelle->verticalHeader()->setDefaultSectionSize(Wochentabelle->fontMetrics().height() + 1);
    // The columns of a whole week are narrow; with the larger minimum of the style the header
    // would refuse the widths that showWeekTable computes.
    Wochentabelle->horizontalHeader()->setMinimumSectionSize(8);
    Wochentabelle->setItemDelegate(new DayLineDelegate(Wochentabelle));
    centreLayout->addWidget(Wochentabelle, 1);

    PlanPanel = new QWidget(splitter);
    PlanPanel->setObjectName(QStringLiteral("PlanPanel"));
    auto* planLayout = new QVBoxLayout(PlanPanel);
    planLayout->setContentsMargins(0, 0, 0, 0);
    auto* settings = new QGroupBox(QStringLiteral("Tabelleneinstellungen"), PlanPanel);
    settings->setObjectName(QStringLiteral("Tabelleneinstellungen"));
    auto* settingsLayout = new QVBoxLayout(settings);
    NurVormittagCheck = new QCheckBox(QStringLiteral("nur Vormittagsstunden"), settings);
    NurVormittagCheck->setObjectName(QStringLiteral("NurVormittagCheck"));
    SymbolCheck = new QCheckBox(QStringLiteral("nur Symbol anzeigen"), settings);
    SymbolCheck->setObjectName(QStringLiteral("SymbolCheck"));
    SymbolCheck->setChecked(true);
    settingsLayout->addWidget(NurVormittagCheck);
    settingsLayout->addWidget(SymbolCheck);
    planLayout->addWidget(settings);
    Klassenplan = new teinfachplan3(PlanPanel);
    Klassenplan->setObjectName(QStringLiteral("Klassenplan"));
    Lehrerplan = new teinfachplan3(PlanPanel);
    Lehrerplan->setObjectName(QStringLiteral("Lehrerplan"));
    // Both plans exist before either filter is installed, since a resize event leads to fitPlans,
    // which walks over both pointers.
    Klassenplan->installEventFilter(this);
    Lehrerplan->installEventFilter(this);
    planLayout->addWidget(Klassenplan, 1);
    planLayout->addWidget(Lehrerplan, 1);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    outer->addWidget(splitter, 1);

    BottomBar = new QWidget(this);
    BottomBar->setObjectName(QStringLiteral("BottomBar"));
    // Without its own background fill the bar would not show the palette colour by which
    // setChanged signals pending changes in mode 1.
    BottomBar->setAutoFillBackground(true);
    auto* bar = new QHBoxLayout(BottomBar);
    UebernehmenButton = new QPushButton(mode == 1 ? couplingTeachersQ("\xC4nderungen \xFC" "bernehmen") : couplingTeachersQ("\xDC" "bernehmen und schlie\xDF" "en"), BottomBar);
    UebernehmenButton->setObjectName(QStringLiteral("UebernehmenButton"));
    AbbrechenButton = new QPushButton(couplingTeachersQ("Abbrechen ohne \xDC" "bernahme der \xC4nderungen"), BottomBar);
    AbbrechenButton->setObjectName(QStringLiteral("AbbrechenButton"));
    MarkierenButton = new QPushButton(QStringLiteral("Markieren"), BottomBar);
    MarkierenButton->setObjectName(QStringLiteral("MarkierenButton"));
    TauschenButton = new QPushButton(QStringLiteral("Tauschen"), BottomBar);
    TauschenButton->setObjectName(QStringLiteral("TauschenButton"));
    MarkierungenLoeschenButton = new QPushButton(couplingTeachersQ("Alle Markierungen l\xF6schen"), BottomBar);
    MarkierungenLoeschenButton->setObjectName(QStringLiteral("MarkierungenLoeschenButton"));
    bar->addWidget(MarkierenButton);
    bar->addWidget(TauschenButton);
    bar->addWidget(MarkierungenLoeschenButton);
    bar->addStretch(1);
    bar->addWidget(UebernehmenButton);
    bar->addWidget(AbbrechenButton);
    outer->addWidget(BottomBar);

    connect(UebernehmenButton, &QPushButton::clicked, this, &TLKoppform::takeOverCommand);
    connect(AbbrechenButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(MarkierenButton, &QPushButton::clicked, this, &TLKoppform::markCommand);
    connect(TauschenButton, &QPushButton::clicked, this, &TLKoppform::swapCommand);
    connect(MarkierungenLoeschenButton, &QPushButton::clicked, this, &TLKoppform::clearMarksCommand);
    connect(LKoppgrid, &QTableWidget::cellClicked, this, &TLKoppform::cellClicked);
    for (QCheckBox* box : {UngekoppeltCheck, VormittagCheck})
        connect(box, &QCheckBox::toggled, this, [this] {
            if (!IsSetEmpty(g_subjects))
                rebuildTable();
        });
    // Either way the week table is redrawn. The rebuild ends with the first row's unit, so
    // switching the morning box with subjects chosen moves the week table to that row, while the
    // symbol box keeps the unit in m_weekUnit.
    for (QCheckBox* box : {NurVormittagCheck, SymbolCheck})
        connect(box, &QCheckBox::toggled, this, [this] {
            // The morning choice also limits the possible slots counted in the table.
            if (sender() == NurVormittagCheck && !IsSetEmpty(g_subjects))
                rebuildTable();
            else
                showWeekTable(m_weekUnit);
        });
    // Value 1 asks for a refresh from the working copy. Value 252 closes the window through
    // reject, so it passes done, which stores the panel width, and unapplied changes stay out of
    // the caller's plan.
    onFormMessage(MsgLKopp, [this](platform::FormMessage& message) {
        if (message.wparam == 1) {
            // Embedded, the window outlives plan changes made elsewhere meanwhile; without
            // changes of its own it takes the plan afresh, so a later take-over loses nothing.
            if (m_mode == 1 && !m_changed)
                CopyPlanData(m_plan, *m_working);
            showHints();
            if (!IsSetEmpty(g_subjects))
                rebuildTable();
        } else if (message.wparam == 252) {
            reject();
        }
    });
    auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(helpKey, &QShortcut::activated, this, [] { ShowManualTopic(kCouplingTeachersManualPage); });

    resize(1000, 640);
    // Used as it stands when there is no settings file.
    int planWidth = 220;
    if (programState().MainIniFile) {
        // Only the modal window has a placement of its own; an embedded page gets its geometry
        // from the host.
        if (mode == 0)
            RestoreFormPlacement(*programState().MainIniFile, *this, kCouplingTeachersSection);
        planWidth = programState().MainIniFile->ReadInteger(kCouplingTeachersSection, "P9W", 220);
    }
    // The clamp keeps a stored width from squeezing out either side. At width 1000 a stored 220
    // gives 780 and 220; a stored 900 is cut to 600, and the centre gets its minimum of 300
    // instead of 100.
    splitter->setSizes({std::max(300, width() - planWidth), std::clamp(planWidth, 120, 600)});
    // Embedded, the subjects and classes come from the caller and there is no dialog to cancel.
    // The take-over button stays disabled until setChanged reports a first edit.
    if (mode == 1) {
        ChoicePanel->hide();
        AbbrechenButton->hide();
        UebernehmenButton->setEnabled(false);
    }
    showHints();
    rebuildTable();
    // Needed besides the call inside rebuildTable, because that method returns early when the
    // subject choice is rejected and would leave the buttons in their initial state.
    updateMarkButtons();
}

TLKoppform::~TLKoppform() = default;

// Puts the shared sets into words using the names in the working copy, and replaces the drag hint
// by a request for subjects while none are chosen.
void TLKoppform::showHints()
{
    FaecherLabel->setText(couplingTeachersQ(DescribeSelectionSet(*m_working, EntityKind::Subjects, g_subjects)));
    KlassenLabel->setText(couplingTeachersQ(DescribeSelectionSet(*m_working, EntityKind::Classes, g_classes)));
    HinweisLabel->setText(IsSetEmpty(g_subjects)
                              ? QStringLiteral("Bitte F\u00E4cher ausw\u00E4hlen")
                              : QStringLiteral("Unterrichte k\u00F6nnen innerhalb einer Kopplung auch mit Drag u.Drop zu "
                                               "anderen Lehrkr\u00E4ften gezogen werden"));
}

// Recomputes everything shown from the working copy, the shared sets and the check boxes. If the
// subject choice is rejected, the message appears and the previous table, grid and marks stay as
// they were.
void TLKoppform::rebuildTable()
{
    if (const auto error = SubjectChoiceError(g_subjects)) {
        ShowPlainMessage(*error);
        return;
    }
    TeacherCouplingOptions options;
    options.uncoupled = UngekoppeltCheck->isChecked();
    options.morningOnly = NurVormittagCheck->isChecked();
    m_table = BuildTeacherCouplingTable(*m_working, g_subjects, g_classes, options);
    // Marks do not survive a rebuild, since a marked unit may have no cell in the new table and
    // would still count towards the two needed for a swap.
    m_marks = TAuswahlMenge{};
    fillGrid();
    // m_clickedRow and m_clickedColumn are kept across the rebuild, so the buttons now refer to
    // whatever stands at that position; unitAt yields 0 if the position no longer exists.
    updateMarkButtons();
    if (!m_table.rows.empty()) {
        const TeacherCouplingRow& first = m_table.rows.front();
        // The first row is shown as if chosen, under the teacher of its unit. If the unit cannot
        // be found, teacher 0 makes showPlansFor hide both plans.
        const TEinheit* e = m_working->unit(first.unit);
        showPlansFor(first.unit, e ? e->Lehrer : 0);
        showWeekTable(first.unit);
    } else {
        showPlansFor(0, 0);
        showWeekTable(0);
    }
}

// Lays m_table out with a heading row and a label column: grid row r+1 is table row r, column c+1
// is teacher c, and the last two columns hold the counts and the slot list. With 4 teachers those
// are columns 5 and 6. unitAt, cellClicked and dropCell rely on these offsets.
void TLKoppform::fillGrid()
{
    const std::size_t l = m_table.teachers.size();
    LKoppgrid->clearContents();
    LKoppgrid->setRowCount(static_cast<int>(m_table.rows.size()) + 1);
    LKoppgrid->setColumnCount(static_cast<int>(l) + 3);
    const auto put = [this](int r, int c, const std::string& text, bool title) {
        auto* item = new QTableWidgetItem(couplingTeachersQ(text));
        if (title)
            item->setBackground(QColor(0xC0, 0xC0, 0xC0));
        LKoppgrid->setItem(r, c, item);
        return item;
    };
    put(0, 0, "", true);
    for (std::size_t c = 0; c < l; ++c)
        put(0, static_cast<int>(c) + 1, std::string(m_working->teacher(m_table.teachers[c])->Kuerzel.view()), true);
    put(0, static_cast<int>(l) + 1, "", true);
    put(0, static_cast<int>(l) + 2, "", true);
    const QFontMetrics metrics = LKoppgrid->fontMetrics();
    int labelWidth = 30;
    std::vector<int> columnWidths(l, 15);
    // Sample text that sets a least width for the count column, so that it does not shrink when
    // the counts are short.
    int countWidth = metrics.horizontalAdvance(QStringLiteral("ges:-20--Tg:4--"));
    for (std::size_t r = 0; r < m_table.rows.size(); ++r) {
        const TeacherCouplingRow& row = m_table.rows[r];
        const int gridRow = static_cast<int>(r) + 1;
        put(gridRow, 0, row.label, true);
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(couplingTeachersQ(row.label)));
        for (std::size_t c = 0; c < l; ++c) {
            QTableWidgetItem* item = put(gridRow, static_cast<int>(c) + 1, row.cellTexts[c], false);
            columnWidths[c] = std::max(columnWidths[c], metrics.horizontalAdvance(couplingTeachersQ(row.cellTexts[c])));
            // Unit 0 means that this teacher has no lesson in the row, so there is nothing for a
            // hint to describe.
            if (row.cellUnits[c] != 0)
                item->setToolTip(couplingTeachersQ(TeacherCellHint(*m_working, row.cellUnits[c], m_table.teachers[c])));
        }
        put(gridRow, static_cast<int>(l) + 1, row.countText, false);
        countWidth = std::max(countWidth, metrics.horizontalAdvance(couplingTeachersQ(row.countText)) + 2);
        put(gridRow, static_cast<int>(l) + 2, row.slotsText, false);
    }
    // The headings are measured apart from the rows, so a table without rows still gets columns
    // wide enough for the teachers' short names.
    for (std::size_t c = 0; c < l; ++c)
        columnWidths[c] = std::max(columnWidths[c], metrics.horizontalAdvance(couplingTeachersQ(std::string(m_working->teacher(m_table.teachers[c])->Kuerzel.view()))));
    LKoppgrid->setColumnWidth(0, labelWidth + 12);
    for (std::size_t c = 0; c < l; ++c)
        LKoppgrid->setColumnWidth(static_cast<int>(c) + 1, columnWidths[c] + 3 + 8);
    LKoppgrid->setColumnWidth(static_cast<int>(l) + 1, countWidth);
    LKoppgrid->horizontalHeader()->setMinimumSectionSize(15);
    // The slot list of the last column is as wide as its longest line, reached by scrolling: a
    // stretched last column would cut it to the room that is left.
    LKoppgrid->horizontalHeader()->setStretchLastSection(false);
    platform::WidenColumnsToContents(*LKoppgrid);
}

// Translates a grid position to the unit in that cell. Returns 0 for the heading row, the label,
// count and slot columns, an empty cell and any position outside the table, so callers can pass
// unchecked values. Grid cell (1, 1) is rows[0].cellUnits[0].
std::size_t TLKoppform::unitAt(int row, int column) const
{
    const int l = static_cast<int>(m_table.teachers.size());
    if (row < 1 || row > static_cast<int>(m_table.rows.size()) || column < 1 || column > l)
        return 0;
    return m_table.rows[static_cast<std::size_t>(row - 1)].cellUnits[static_cast<std::size_t>(column - 1)];
}

// Remembers the cell for the mark button and shows what belongs to it. A click on the heading row
// leaves the plans and the week table alone; a click beside the teacher columns hides the plans
// but still shows the row's week table.
void TLKoppform::cellClicked(int row, int column)
{
    const int l = static_cast<int>(m_table.teachers.size());
    m_clickedRow = row;
    m_clickedColumn = column;
    if (row >= 1 && row <= static_cast<int>(m_table.rows.size())) {
        // An empty teacher cell passes unit 0 with a real teacher, which shows that teacher's plan
        // without coloured slots.
        if (column >= 1 && column <= l)
            showPlansFor(unitAt(row, column), m_table.teachers[static_cast<std::size_t>(column - 1)]);
        else
            showPlansFor(0, 0);
        showWeekTable(m_table.rows[static_cast<std::size_t>(row - 1)].unit);
    }
    updateMarkButtons();
}

// Shows the teacher's week plan and, if the unit has a class, the class plan beside it, both drawn
// from the working copy so that unapplied edits are visible. Teacher 0 hides both.
void TLKoppform::showPlansFor(std::size_t unit, std::size_t teacher)
{
    const TEinheit* e = m_working->unit(unit);
    if (teacher == 0) {
        Klassenplan->hide();
        Lehrerplan->hide();
        return;
    }
    Lehrerplan->AttachPlanData(m_working.get(), plankind::Teacher, nullptr, nullptr, 1, static_cast<int>(teacher));
    Lehrerplan->show();
    if (e && e->Klasse != 0) {
        Klassenplan->AttachPlanData(m_working.get(), plankind::Class, nullptr, nullptr, 1, static_cast<int>(e->Klasse));
        Klassenplan->show();
    } else {
        Klassenplan->hide();
    }
    if (!e) {
        Lehrerplan->UpdateView(refresh::AllButFonts);
        fitPlans();
        return;
    }
    // Possible slots yellow, the slots of the unit or its coupling red.
    const TSlotSet possible = PossibleSlotsOfUnit(*m_working, unit, false);
    const TSlotSet placed = PlacedSlotsOfCoupling(*m_working, unit);
    for (teinfachplan3* plan : {Klassenplan, Lehrerplan}) {
        plan->UpdateView(refresh::AllButFonts);
        // Slots count from 1, and the second bound keeps the index within the set should the plan
        // have more slots than the set has members. A slot that is both placed and possible turns
        // red, because placed is tested first.
        for (std::size_t s = 1; s <= m_working->SlotZahl && s < TSlotSet::kMembers; ++s) {
            if (IsSetMember(s, placed))
                plan->SetSlotBackground(static_cast<int>(s), kRed);
            else if (IsSetMember(s, possible))
                plan->SetSlotBackground(static_cast<int>(s), kYellow);
        }
        plan->UpdateView(refresh::Repaint);
    }
    fitPlans();
}

void TLKoppform::fitPlans()
{
    // Both week plans show the whole week in the narrow plan panel.
    for (teinfachplan3* plan : {Klassenplan, Lehrerplan})
        if (plan->isVisibleTo(this) && plan->GetPlanData()) {
            plan->SetModus(1);
            plan->FitColumnsToWidth();
            plan->FitRowsToHeight();
            plan->UpdateView(refresh::Repaint);
        }
}

void TLKoppform::resizeEvent(QResizeEvent* event)
{
    FormWindow::resizeEvent(event);
    fitPlans();
}

// Shows the week of one unit with two heading rows, for day and period, and one column per slot.
// The unit is remembered so that the symbol box can redraw the same one; an unknown unit, such as
// 0, empties the table.
void TLKoppform::showWeekTable(std::size_t unit)
{
    m_weekUnit = unit;
    Wochentabelle->clearContents();
    if (!m_working->unit(unit)) {
        Wochentabelle->setRowCount(0);
        Wochentabelle->setColumnCount(0);
        return;
    }
    const CouplingWeekTable week =
        BuildCouplingWeekTable(*m_working, unit, NurVormittagCheck->isChecked(), SymbolCheck->isChecked());
    // The view returns only the abstract delegate type, hence the cast. The old starts are cleared
    // first, or the lines of the previous unit's days would remain.
    if (auto* lines = dynamic_cast<DayLineDelegate*>(Wochentabelle->itemDelegate())) {
        lines->dayStarts.clear();
        for (std::size_t start : week.dayStarts)
            lines->dayStarts.push_back(static_cast<int>(start) + 1);
    }
    Wochentabelle->setRowCount(static_cast<int>(week.rowLabels.size()) + 2);
    Wochentabelle->setColumnCount(static_cast<int>(week.slotColumns.size()) + 1);
    const QColor grey(0xC0, 0xC0, 0xC0);
    for (int r = 0; r < 2; ++r) {
        auto* corner = new QTableWidgetItem;
        corner->setBackground(grey);
        Wochentabelle->setItem(r, 0, corner);
    }
    for (std::size_t c = 0; c < week.slotColumns.size(); ++c) {
        // slotColumns maps a column index to a slot number, from which the plan gives day and
        // period. week.dayStarts, in contrast, holds column indexes, so it is compared with c and
        // not with s.
        const std::size_t s = week.slotColumns[c];
        const bool dayStart = std::find(week.dayStarts.begin(), week.dayStarts.end(), c) != week.dayStarts.end();
        const TTag& named = m_working->Tage[m_working->SlotTag[s]];
        // Falls back to the full name for a day without a short one.
        const std::string dayName(named.Kuerzel.view().empty() ? named.Name.view() : named.Kuerzel.view());
        auto* day = new QTableWidgetItem(dayStart ? couplingTeachersQ(dayName) : QString());
        day->setBackground(grey);
        Wochentabelle->setItem(0, static_cast<int>(c) + 1, day);
        auto* period = new QTableWidgetItem(couplingTeachersQ(std::string(m_working->Stunden[m_working->SlotStunde[s]].Kuerzel.view())));
        period->setBackground(grey);
        Wochentabelle->setItem(1, static_cast<int>(c) + 1, period);
    }
    // A day's name spans its columns, which are too narrow to hold it alone.
    Wochentabelle->clearSpans();
    for (std::size_t d = 0; d < week.dayStarts.size(); ++d) {
        // A day ends where the next begins, the last one at the final column. With starts 0 and 5
        // and 12 columns, the first day spans 5 columns from table column 1 and the second spans 7
        // from column 6. A day of one column needs no span.
        const std::size_t end = d + 1 < week.dayStarts.size() ? week.dayStarts[d + 1] : week.slotColumns.size();
        if (end > week.dayStarts[d] + 1)
            Wochentabelle->setSpan(0, static_cast<int>(week.dayStarts[d]) + 1, 1, static_cast<int>(end - week.dayStarts[d]));
    }
    for (std::size_t r = 0; r < week.rowLabels.size(); ++r) {
        auto* label = new QTableWidgetItem(couplingTeachersQ(week.rowLabels[r]));
        label->setBackground(grey);
        Wochentabelle->setItem(static_cast<int>(r) + 2, 0, label);
        for (std::size_t c = 0; c < week.slotColumns.size(); ++c) {
            auto* item = new QTableWidgetItem(couplingTeachersQ(week.cells[r][c]));
            // Placed comes before possible, as in the week plans, so both views colour a slot
            // alike.
            if (week.placedColumns[c])
                item->setBackground(bgr(kRed));
            else if (week.possibleColumns[c])
                item->setBackground(bgr(kYellow));
            Wochentabelle->setItem(static_cast<int>(r) + 2, static_cast<int>(c) + 1, item);
        }
    }
    const QFontMetrics metrics = Wochentabelle->fontMetrics();
    Wochentabelle->setColumnWidth(0, metrics.horizontalAdvance(QStringLiteral("WWWW")));
    const int least = metrics.horizontalAdvance(SymbolCheck->isChecked() ? QStringLiteral("Fr") : QStringLiteral("WWW"));
    // At least 1, so that a week without slot columns does not divide by zero below.
    const int columns = std::max<int>(1, static_cast<int>(week.slotColumns.size()));
    // Spreads the room beside the label column evenly. With a viewport of 640, a label width of 40
    // and 30 slots each column gets 20 pixels, unless the least width for the chosen display is
    // larger.
    const int share = (Wochentabelle->viewport()->width() - metrics.horizontalAdvance(QStringLiteral("WWWW"))) / columns;
    for (int c = 1; c <= static_cast<int>(week.slotColumns.size()); ++c)
        Wochentabelle->setColumnWidth(c, std::max(least, share));
    // Where the share is too narrow for the numbers, the table scrolls instead of cutting them,
    // and its height leaves the scroll bar room below the last row.
    platform::WidenColumnsToContents(*Wochentabelle);
    // Measured after the widening, since only the final widths tell whether a scroll bar is
    // needed.
    const bool scrolls = Wochentabelle->horizontalHeader()->length() > Wochentabelle->viewport()->width();
    // Counts one row more than the table has, plus 8 pixels of spare room. With 5 rows and a font
    // height of 15 this gives 6 * 16 + 8 = 104 pixels, and the space above goes to the coupling
    // grid.
    Wochentabelle->setMaximumHeight((Wochentabelle->rowCount() + 1) * (metrics.height() + 1) + 8 +
                                    (scrolls ? Wochentabelle->horizontalScrollBar()->sizeHint().height() : 0));
}

// Brings the buttons and the frames in line with m_marks and the clicked cell; call it after any
// change to either. The mark button doubles as unmark when the clicked unit is already marked.
void TLKoppform::updateMarkButtons()
{
    const std::size_t unit = unitAt(m_clickedRow, m_clickedColumn);
    MarkierenButton->setEnabled(unit != 0);
    MarkierenButton->setText(unit != 0 && IsSetMember(unit, m_marks) ? couplingTeachersQ("Markierung l\xF6schen")
                                                                      : QStringLiteral("Markieren"));
    // A swap needs exactly two units, so a third mark disables the button again.
    TauschenButton->setEnabled(CountSetMembers(m_marks, 1, TAuswahlMenge::kMembers - 1) == 2);
    // Marked lessons wear a fuchsia frame.
    for (int r = 1; r < LKoppgrid->rowCount(); ++r)
        for (int c = 1; c <= static_cast<int>(m_table.teachers.size()); ++c)
            if (QTableWidgetItem* item = LKoppgrid->item(r, c)) {
                const std::size_t u = unitAt(r, c);
                const bool marked = u != 0 && IsSetMember(u, m_marks);
                // Written for unmarked cells too, which removes the frame of a mark just cleared.
                // Marks belong to units, so every cell showing a marked unit is framed.
                item->setData(Qt::UserRole, marked);
            }
}

void TLKoppform::markCommand()
{
    const std::size_t unit = unitAt(m_clickedRow, m_clickedColumn);
    if (unit == 0)
        return;
    AssignSetMember(unit, m_marks, !IsSetMember(unit, m_marks));
    updateMarkButtons();
}

void TLKoppform::clearMarksCommand()
{
    m_marks = TAuswahlMenge{};
    updateMarkButtons();
}

// Exchanges the teachers of the two marked units in the working copy. If the swap is refused, the
// table and the marks stay as they are.
void TLKoppform::swapCommand()
{
    if (CountSetMembers(m_marks, 1, TAuswahlMenge::kMembers - 1) != 2)
        return;
    // A copy is handed over, so m_marks keeps its content whatever the call does to its argument.
    TAuswahlMenge pair = m_marks;
    if (!SwapTeachersOfTwoUnits(*m_working, pair))
        return;
    setChanged(true);
    rebuildTable();
    clearMarksCommand();
}

// Carries out a drop given in grid coordinates. DecideCellDrop works on the table without heading
// row and label column, hence the minus 1: grid cell (3, 2) is row 2, teacher index 1.
void TLKoppform::dropCell(int fromRow, int fromColumn, int toRow, int toColumn)
{
    switch (DecideCellDrop(m_table, fromRow - 1, fromColumn - 1, toRow - 1, toColumn - 1)) {
    case CellDrop::Refused:
        return;
    case CellDrop::AskForSwap:
        ShowPlainMessage(kUseSwapText);
        return;
    case CellDrop::Move:
        break;
    }
    // Unit and teacher are read before the change, because rebuildTable replaces m_table and the
    // same indexes may then mean something else.
    const std::size_t unit = unitAt(fromRow, fromColumn);
    const std::size_t teacher = m_table.teachers[static_cast<std::size_t>(toColumn - 1)];
    if (!ReplaceUnitTeacherKeepingSpecialHours(*m_working, unit, teacher, true))
        return;
    setChanged(true);
    rebuildTable();
    BroadcastFormMessage(MsgUVAnalyse, 253, 1);
    // The rebuilt table may have fewer rows. If the target row still exists, it is treated as
    // clicked, so the plans follow the drop target instead of staying on the first row.
    if (toRow < LKoppgrid->rowCount()) {
        LKoppgrid->setCurrentCell(toRow, toColumn);
        cellClicked(toRow, toColumn);
    }
}

// Keeps the flag, the take-over button and the bar colour together. The modal window can be
// confirmed without changes; the embedded page enables the button only for pending ones and turns
// the bar navy. The flag also stops a refresh message from overwriting the working copy.
void TLKoppform::setChanged(bool changed)
{
    m_changed = changed;
    UebernehmenButton->setEnabled(m_mode == 0 || changed);
    if (m_mode == 1) {
        QPalette palette = BottomBar->palette();
        palette.setColor(QPalette::Window, changed ? QColor(0x00, 0x00, 0x80) : QApplication::palette().color(QPalette::Window));
        BottomBar->setPalette(palette);
    }
}

// Copies the whole working copy over the caller's plan and then tells the other windows, which
// must not redraw before the copy is complete. If copying fails, the window stays open with its
// edits.
void TLKoppform::takeOverCommand()
{
    if (!CopyPlanData(*m_working, m_plan)) {
        ShowPlainMessage("Zu wenig Arbeitsspeicher!");
        return;
    }
    BroadcastFormMessage(MsgPlaeneRefresh, 4095, 0);
    if (m_mode == 0) {
        accept();
        return;
    }
    BroadcastFormMessage(MsgUVAnalyse, 253, 2);
    // The page stays open. With the flag cleared, the next refresh message may take the plan
    // afresh again.
    setChanged(false);
}

void TLKoppform::chooseSubjectsCommand()
{
    // The dialog works on a local copy, so cancelling leaves the shared set untouched.
    TAuswahlMenge set = g_subjects;
    if (!SelectEntitySet(*m_working, EntityKind::Subjects, set))
        return;
    g_subjects = set;
    showHints();
    // With an empty choice only the hints change; the table of the former subjects remains.
    if (!IsSetEmpty(g_subjects))
        rebuildTable();
}

void TLKoppform::chooseClassesCommand()
{
    TAuswahlMenge set = g_classes;
    if (!SelectEntitySet(*m_working, EntityKind::Classes, set))
        return;
    g_classes = set;
    showHints();
    rebuildTable();
}

// Refits the plans when one is resized, and runs dragging and dropping on the grid's viewport.
// Presses and short moves are passed on, so ordinary clicks still reach cellClicked.
bool TLKoppform::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == Klassenplan || watched == Lehrerplan) && event->type() == QEvent::Resize) {
        fitPlans();
        return false;
    }
    if (watched != LKoppgrid->viewport())
        return FormWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = LKoppgrid->indexAt(mouse->position().toPoint());
        // Forgets an earlier start, so that a press on an empty cell or with another button cannot
        // begin a drag from the old one.
        m_dragRow = m_dragColumn = -1;
        if (mouse->button() == Qt::LeftButton && index.isValid() && unitAt(index.row(), index.column()) != 0) {
            m_dragRow = index.row();
            m_dragColumn = index.column();
            m_pressAt = mouse->position().toPoint();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The pointer must travel more than 4 pixels, horizontal and vertical distance added, so a
        // slightly unsteady click does not become a drag. From the press point, 3 across and 2
        // down starts one; 2 and 2 does not.
        if (m_dragRow >= 0 && (mouse->buttons() & Qt::LeftButton) &&
            (mouse->position().toPoint() - m_pressAt).manhattanLength() > 4) {
            auto* drag = new QDrag(LKoppgrid->viewport());
            auto* data = new QMimeData;
            data->setData(QString::fromLatin1(kCouplingTeachersDragFormat), QByteArray::number(m_dragRow) + ' ' + QByteArray::number(m_dragColumn));
            drag->setMimeData(data);
            // Cleared before exec, which runs its own event loop until the drop; a move arriving
            // afterwards must not start a second drag.
            m_dragRow = m_dragColumn = -1;
            drag->exec(Qt::MoveAction);
            return true;
        }
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (!drag->mimeData()->hasFormat(QString::fromLatin1(kCouplingTeachersDragFormat)))
            return false;
        const QList<QByteArray> from = drag->mimeData()->data(QString::fromLatin1(kCouplingTeachersDragFormat)).split(' ');
        const QModelIndex index = LKoppgrid->indexAt(drag->position().toPoint());
        const bool sameRowOtherTeacher = from.size() == 2 && index.isValid() && index.row() == from[0].toInt() &&
                                         index.column() != from[1].toInt() && index.column() >= 1 &&
                                         index.column() <= static_cast<int>(m_table.teachers.size());
        // Entering is accepted at any position, because Qt sends no further drag events to a
        // widget that refused the entry. The moves then narrow it to another teacher's column in
        // the same row.
        if (event->type() == QEvent::DragEnter || sameRowOtherTeacher)
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QList<QByteArray> from = drop->mimeData()->data(QString::fromLatin1(kCouplingTeachersDragFormat)).split(' ');
        const QModelIndex index = LKoppgrid->indexAt(drop->position().toPoint());
        // Data without this format splits into a single empty part, so the size test rejects it.
        // Whether the move is allowed is left to DecideCellDrop, called from dropCell.
        if (from.size() == 2 && index.isValid()) {
            drop->acceptProposedAction();
            const int fromRow = from[0].toInt(), fromColumn = from[1].toInt();
            const int toRow = index.row(), toColumn = index.column();
            // The table is rebuilt by the move; that must not happen inside the drag.
            QMetaObject::invokeMethod(this, [this, fromRow, fromColumn, toRow, toColumn] {
                dropCell(fromRow, fromColumn, toRow, toColumn);
            }, Qt::QueuedConnection);
        }
        return true;
    }
    default:
        break;
    }
    return FormWindow::eventFilter(watched, event);
}

void TLKoppform::keyPressEvent(QKeyEvent* event)
{
    // QDialog would answer Escape with reject and hide the embedded page. Ignoring the event
    // passes it on to the parent widget instead.
    if (m_mode == 1 && event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    FormWindow<QDialog>::keyPressEvent(event);
}

// accept and reject both end here, so the sizes are stored whether or not the changes were taken
// over. The placement belongs to the modal window alone, the panel width to both modes.
void TLKoppform::done(int result)
{
    if (programState().MainIniFile) {
        if (m_mode == 0)
            SaveFormPlacement(*programState().MainIniFile, *this, kCouplingTeachersSection);
        programState().MainIniFile->WriteInteger(kCouplingTeachersSection, "P9W", PlanPanel->width());
    }
    QDialog::done(result);
}

// Runs the modal window and returns true only if the user took the changes over; plan then already
// holds them. The shared sets are replaced even when the window is cancelled or cannot be created.
bool EditTeachersInCouplings(tdaten2& plan, const TAuswahlMenge& subjects, const TAuswahlMenge& classes)
{
    g_subjects = subjects;
    g_classes = classes;
    std::unique_ptr<TLKoppform> window = TLKoppform::create(QApplication::activeWindow(), plan, 0, false, false);
    if (!window)
        return false;
    window->setModal(true);
    platform::ModalRequest request;
    request.name = kTeachersInCouplingsName;
    request.window = window.get();
    // The request holds plain pointers while the window stays owned by this function, so the
    // dialog service must be done with them before the return.
    request.run = [w = window.get()] { return w->exec(); };
    platform::dialogs().modal(request);
    // Only the take-over closes the window with OK.
    return window->result() == QDialog::Accepted;
}

// Returns the embedded page in mode 1. Null comes back for an unknown mode, for a failed creation
// and also after a modal run, so in mode 0 it says nothing about whether changes were taken over.
TLKoppform* ShowTeachersInCouplings(tdaten2& plan, QWidget* host, int mode, const TAuswahlMenge& subjects,
                                    const TAuswahlMenge& classes, bool uncoupled, bool morning)
{
    // Tested before the shared sets are written, so a wrong mode leaves the current choice intact.
    if (mode != 0 && mode != 1)
        return nullptr;
    g_subjects = subjects;
    g_classes = classes;
    // Mode 0 is the modal window over the active one, mode 1 the page embedded in `host`.
    QWidget* owner = mode == 0 ? QApplication::activeWindow() : host;
    std::unique_ptr<TLKoppform> window = TLKoppform::create(owner, plan, mode, uncoupled, morning);
    if (!window)
        return nullptr;
    if (mode == 0) {
        window->setModal(true);
        platform::ModalRequest request;
        request.name = kTeachersInCouplingsName;
        request.window = window.get();
        request.run = [w = window.get()] { return w->exec(); };
        platform::dialogs().modal(request);
        return nullptr;
    }
    // Ownership passes to the parent widget host, which deletes its children. Without a host the
    // caller has to delete the page.
    TLKoppform* embedded = window.release();
    // A QDialog is a window of its own even with a parent; this flag turns it into an ordinary
    // child. Changing the flags hides the widget, so show must come afterwards.
    embedded->setWindowFlags(Qt::Widget);
    if (host) {
        if (!host->layout()) {
            auto* layout = new QVBoxLayout(host);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        host->layout()->addWidget(embedded);
    }
    embedded->show();
    return embedded;
}

// Reads the current hooks, replaces a single entry and writes all of them back, so that hooks
// installed elsewhere are kept.
void InstallTeachersInCouplingsWindow()
{
    UnitDialogHooks hooks = unitDialogHooks();
    hooks.teachersInCouplings = [](tdaten2& plan) {
        // Every class, no subject yet: the user chooses the subjects in the window.
        TAuswahlMenge classes{};
        // Class numbers start at 1. The second bound keeps them within the set if the plan has
        // more classes than the set can hold.
        for (std::size_t k = 1; k <= plan.KlassenZahl && k < TAuswahlMenge::kMembers; ++k)
            IncludeSetMember(k, classes);
        return EditTeachersInCouplings(plan, TAuswahlMenge{}, classes);
    };
    SetUnitDialogHooks(hooks);
}

} // namespace korva
