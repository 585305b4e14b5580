/*
 * Offers the candidates for a substitution in a list, with the week plan of the selected teacher
 * and of the class beside it, and records the decision through m_choice. Selecting another row,
 * stepping the week or changing the class leads to showPlans, which makes a new copy of the week
 * and fills the plans from it. Sorting, column choice and highlighting lead to writeGrid. Column
 * widths are fitted from cached text needs whenever a viewport changes size; m_fitting keeps these
 * fittings from setting each other off, and m_creating keeps list filling from rebuilding the
 * plans. The opening layout is reckoned before the window is shown and applied in showEvent, and
 * the settings are stored once on closing.
 */
#include "substdialogs/qt_substitute_teacher_choice.h"

#include "plandata/display_colors.h"
#include "plandata/entity_kinds.h"
#include "plandata/ini_file.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_manual_key.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_plan_fonts.h"
#include "planviews/qt_week_plan_grid.h"
#include "plandata/form_placement.h"
#include "platform/dialog_service.h"
#include "platform/qt_form_window.h"
#include "platform/qt_table_grid.h"
#include "platform/qt_colors.h"
#include "platform/qt_text.h"
#include "substdata/day_records.h"
#include "substdata/day_lessons.h"
#include "substdata/statistics.h"
#include "substdata/statistics_file.h"
#include "substdialogs/plan_week_logic.h"
#include "substdialogs/qt_relocation_chain_window.h"
#include "substdialogs/substitution_plan_overlay.h"
#include "substui/substitution_settings.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QStyle>
#include <QGuiApplication>
#include <QScreen>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace korva {

namespace {

constexpr const char* kSection = "VLehrer";

// Pixels a week-plan cell needs for its text, as the grid's own column sizing counts them.
int weekCellTextNeed(const teinfachplan3& plan, int col, int row)
{
    const TextInsets in = plan.GetTextInsets(col, row);
    // At least one pixel is counted on the left even where the inset is 0. A text of 40 pixels
    // with insets 0 and 2 and one text part needs 40 + 1 + 2 + 1 + 1 = 45.
    return plan.GetCellTextWidth(col, row) + std::max(1, in.left) + in.right + plan.TextParts() + 1;
}

} // namespace

// The cell must be given in screen coordinates, as the result is a screen position too. QRect's
// right and bottom are the last pixels inside: a cell at left 100 and 50 wide is passed on with
// right 149. Without a screen an area of 1920 by 1080 is assumed.
QPoint PointBesideCell(const QRect& cell, int width, int height)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    const ScreenPoint p = PlaceDialogBesideCell({cell.left(), cell.top(), cell.right(), cell.bottom()},
                                                {area.left(), area.top(), area.right(), area.bottom()}, width, height);
    return {p.x, p.y};
}

// The ini file may be null: sort mode 1 is used then, and storeSettings writes no mode back.
Tvertleh::Tvertleh(QWidget* owner, SubstContext& ctx, TTagesplan& day, std::size_t entry, bool several,
                   SubstitutionSettings& settings, tnewinifile* ini, CandidateRandom random)
    : QDialog(owner)
    , m_ctx(ctx)
    , m_day(day)
    , m_settings(settings)
    , m_ini(ini)
    , m_choice(ctx, day, entry, several, ini ? ini->ReadInteger(kSection, "Sortiermodus", 1) : 1, std::move(random))
{
    setObjectName(QStringLiteral("Tvertleh"));
    ApplyLabelFont(*this);
    setWindowTitle(QStringLiteral("Vertretungslehrer"));
    resize(settings.value(kSection, "Breite"), settings.value(kSection, "H\xF6he"));
    m_weekStart = WeekStartOfDay(ctx, day);

    auto* outer = new QHBoxLayout(this);
    auto* split = new QSplitter(Qt::Horizontal, this);
    m_split = split;
    outer->addWidget(split, 1);

    // The order matters: the commands are connected to controls the three build steps create, and
    // showChoice fills them using the restored shares. With an invalid choice the window is built
    // but stays without content.
    buildList(split);
    buildPlans(split);
    buildButtons(outer);
    connectCommands();
    restoreColumnShares();
    if (m_choice.valid())
        showChoice();
}

// The candidate list, or the note that nobody is free.
void Tvertleh::buildList(QSplitter* split)
{
    auto* left = new QWidget(split);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    m_grid = new QTableWidget(left);
    m_grid->setObjectName(QStringLiteral("vlgrid"));
    m_grid->setColumnCount(5);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The header sends customContextMenuRequested only under this policy; showColumnMenu depends
    // on it.
    m_grid->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    leftLayout->addWidget(m_grid, 1);
    m_none = new QLabel(QString::fromUtf8("Für die Vertretung ist keine Lehrkraft verfügbar."), left);
    m_none->setObjectName(QStringLiteral("Label1"));
    m_none->hide();
    leftLayout->addWidget(m_none);
    split->addWidget(left);
}

// The week plan of the chosen teacher above the plan of the class.
void Tvertleh::buildPlans(QSplitter* split)
{
    auto* plans = new QSplitter(Qt::Vertical, split);
    m_plans = plans;
    auto* teacherBox = new QWidget(plans);
    auto* teacherLayout = new QVBoxLayout(teacherBox);
    teacherLayout->setContentsMargins(0, 0, 0, 0);
    auto* weekRow = new QHBoxLayout;
    // Small arrow buttons and a week text that may wrap: the plan beside the list is not
    // to be made wider than its own columns need.
    m_weekBack = new QToolButton(teacherBox);
    m_weekBack->setArrowType(Qt::LeftArrow);
    m_weekBack->setObjectName(QStringLiteral("datumrueckbt"));
    m_week = new QLabel(teacherBox);
    m_week->setObjectName(QStringLiteral("Datumpanel"));
    m_week->setAlignment(Qt::AlignCenter);
    m_week->setWordWrap(true);
    m_weekForward = new QToolButton(teacherBox);
    m_weekForward->setArrowType(Qt::RightArrow);
    m_weekForward->setObjectName(QStringLiteral("datumvorbt"));
    weekRow->addWidget(m_weekBack);
    weekRow->addWidget(m_week, 1);
    weekRow->addWidget(m_weekForward);
    teacherLayout->addLayout(weekRow);
    m_teacherPlan = new teinfachplan3(teacherBox);
    m_teacherPlan->setObjectName(QStringLiteral("plan1"));
    teacherLayout->addWidget(m_teacherPlan, 1);
    plans->addWidget(teacherBox);
    auto* classBox = new QWidget(plans);
    m_classBox = classBox;
    classBox->setObjectName(QStringLiteral("Panelkplan"));
    auto* classLayout = new QVBoxLayout(classBox);
    classLayout->setContentsMargins(0, 0, 0, 0);
    auto* classRow = new QHBoxLayout;
    m_classTitle = new QLabel(classBox);
    m_classTitle->setObjectName(QStringLiteral("Panelkschalter"));
    m_nextClass = new QPushButton(QString::fromUtf8("Nächste Klasse"), classBox);
    m_nextClass->setObjectName(QStringLiteral("Btnextklas"));
    classRow->addWidget(m_classTitle, 1);
    classRow->addWidget(m_nextClass);
    classLayout->addLayout(classRow);
    m_classPlan = new teinfachplan3(classBox);
    m_classPlan->setObjectName(QStringLiteral("plank"));
    classLayout->addWidget(m_classPlan, 1);
    plans->addWidget(classBox);
    split->addWidget(plans);
    // Extra width goes to the plans when the window grows, while the list keeps its own.
    split->setStretchFactor(1, 1);
    split->setChildrenCollapsible(false);
    plans->setChildrenCollapsible(false);
    // The plans scroll when their day columns cannot be narrowed further and stay readable;
    // each fits its columns again whenever its own size or its bars change.
    for (teinfachplan3* plan : {m_teacherPlan, m_classPlan}) {
        plan->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        plan->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Installed only after both plans exist, because eventFilter compares against both. The
        // viewport is watched as well as the plan, since a scroll bar that comes or goes resizes
        // the viewport while the plan keeps its size.
        plan->installEventFilter(this);
        plan->viewport()->installEventFilter(this);
    }
}

void Tvertleh::buildButtons(QHBoxLayout* outer)
{
    auto* buttons = new QVBoxLayout;
    auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    m_ok = button("okbutt", QStringLiteral("OK"));
    // Enter in the list takes the highlighted candidate.
    m_ok->setDefault(true);
    m_abort = button("Escbutt", QStringLiteral("Abbruch"));
    m_entfaellt = button("entfaellt", platform::toQString(m_choice.cancelCaption()));
    m_plan = button("plan", QStringLiteral("Plan"));
    m_chains = button("kettenbutton", QStringLiteral("Verlegungsketten"));
    m_help = button("BitBtn1", QStringLiteral("&Hilfe"));
    m_second = button("bt_zweit", QStringLiteral("Zweitlehrkraft"));
    // showPlans shows it again for a row on which a second teacher is offered.
    m_second->hide();
    m_roomSearch = new QCheckBox(QString::fromUtf8("Raumänderung erlaubt"), this);
    m_roomSearch->setObjectName(QStringLiteral("raumsuchcb"));
    m_minderMark = new QCheckBox(QStringLiteral("Minderarbeit hervorheben"), this);
    m_minderMark->setObjectName(QStringLiteral("mindermarkcb"));
    buttons->addWidget(m_roomSearch);
    buttons->addWidget(m_minderMark);
    auto* sortRow = new QHBoxLayout;
    m_byScore = new QToolButton(this);
    m_byScore->setObjectName(QStringLiteral("btPrioritaet"));
    m_byScore->setText(QStringLiteral("P"));
    m_byScore->setToolTip(QString::fromUtf8("Sortieren nach Priorität"));
    m_byOrder = new QToolButton(this);
    m_byOrder->setObjectName(QStringLiteral("btalfabet"));
    m_byOrder->setText(QStringLiteral("A"));
    m_byOrder->setToolTip(QStringLiteral("Sortieren nach Vorgabe"));
    for (QToolButton* b : {m_byScore, m_byOrder}) {
        b->setCheckable(true);
        // Checkable auto-exclusive buttons under one parent act as a group, so checking one sort
        // button releases the other and a click on the checked one leaves it checked.
        b->setAutoExclusive(true);
        sortRow->addWidget(b);
    }
    buttons->addLayout(sortRow);
    buttons->addStretch(1);
    outer->addLayout(buttons);
}

void Tvertleh::connectCommands()
{
    connect(m_ok, &QPushButton::clicked, this, [this] { okbuttClick(false); });
    connect(m_second, &QPushButton::clicked, this, [this] { okbuttClick(true); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { okbuttClick(false); });
    connect(m_abort, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(m_entfaellt, &QPushButton::clicked, this, [this] { entfaelltClick(); });
    connect(m_plan, &QPushButton::clicked, this, [this] { planClick(); });
    connect(m_chains, &QPushButton::clicked, this, [this] { chainsClick(); });
    connect(m_help, &QPushButton::clicked, this, [] { OpenManualPage(2, "v_vertretungslehrkraft.html"); });
    BindManualKey(*this, *m_help);
    connect(m_byScore, &QToolButton::clicked, this, [this] { sortBy(1); });
    connect(m_byOrder, &QToolButton::clicked, this, [this] { sortBy(0); });
    connect(m_weekBack, &QToolButton::clicked, this, [this] { stepWeek(false); });
    connect(m_weekForward, &QToolButton::clicked, this, [this] { stepWeek(true); });
    connect(m_nextClass, &QPushButton::clicked, this, [this] { nextClass(); });
    // This also fires when showChoice restores the stored check mark, so the columns must be known
    // by then.
    connect(m_minderMark, &QCheckBox::toggled, this, [this] { writeGrid(); });
    // A move within the same row changes no teacher and would copy the week for nothing. While the
    // list is being filled m_creating is set and the caller brings the plans up to date itself.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (!m_creating && row != previous)
            showPlans();
    });
    connect(m_grid->horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            [this](const QPoint& at) { showColumnMenu(at); });
}

// The popup of the list's heads: what the teacher column and the three columns after it show.
void Tvertleh::showColumnMenu(const QPoint& at)
{
    const int column = m_grid->horizontalHeader()->logicalIndexAt(at);
    // -1 means the click was beside the heads. Column 4, the annotations, has a fixed content and
    // gets no menu.
    if (column < 0 || column > 3)
        return;
    QMenu menu(this);
    if (column == 0) {
        QMenu* sub = menu.addMenu(QStringLiteral("Anzeige Lehrkraftspalte"));
        // Display forms are numbered from 1 and the table of their names from 0. Form 1 is named
        // by element 0.
        for (int form = 1; form <= 6; ++form)
            connect(sub->addAction(platform::toQString(kTeacherDisplayForms[form - 1])), &QAction::triggered,
                    this, [this, form] {
                        m_columns.nameForm = form;
                        writeGrid();
                    });
    } else {
        QMenu* sub = menu.addMenu(QStringLiteral("Anzeige ") + QString::number(column) + QStringLiteral(" Spalte"));
        for (const CandidateColumn& c : CandidateColumns)
            connect(sub->addAction(platform::toQString(c.Titel)), &QAction::triggered, this,
                    [this, column, code = c.Code] {
                        // Column 0 is the teacher, so the codes start with the column after it:
                        // column 1 uses codes[0], column 3 uses codes[2].
                        m_columns.codes[column - 1] = code;
                        writeGrid();
                    });
    }
    menu.exec(m_grid->horizontalHeader()->mapToGlobal(at));
}

void Tvertleh::restoreColumnShares()
{
    // An older layout kept four columns; the annotations then move to the fifth.
    m_shares = m_settings.widths(kSection, "VL_Spalten");
    m_shares.resize(5, 0);
    // A stored {30, 20, 20, 30} is first extended with 0, then the last share moves on and the
    // fourth column takes over the third's: {30, 20, 20, 20, 30}. The fifth must be copied before
    // the fourth is overwritten.
    if (m_shares[4] < 1) {
        m_shares[4] = m_shares[3];
        m_shares[3] = m_shares[2];
    }
    NormalizeColumnShares(m_shares);
    // The list fits its columns whenever its viewport changes: splitter, window, scroll bar.
    m_grid->viewport()->installEventFilter(this);
    // A column the user drags gives the shares the next fitting starts from.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (m_fitting || m_creating)
            return;
        platform::QtTableGrid view(*m_grid);
        StoreGridColumnShares(m_shares, view);
    });
}

// The candidates of the entry in the columns and order stored last time.
void Tvertleh::showChoice()
{
    if (!m_choice.valid())
        return;
    TeacherChoiceColumns stored;
    stored.codes = {m_settings.value(kSection, "Spalte1"), m_settings.value(kSection, "Spalte2"),
                    m_settings.value(kSection, "Spalte3")};
    stored.nameForm = m_settings.value(kSection, "LAnzeige");
    // The columns are settled before the check boxes are restored below, because the highlight box
    // writes the list as soon as its state changes.
    m_columns = m_choice.openingColumns(stored);
    (m_choice.sortMode() == 1 ? m_byScore : m_byOrder)->setChecked(true);
    // Without candidates the window still opens: the entry may be cancelled, and the class plan
    // may be looked at. The list, the teacher plan and the sort buttons give way to the note.
    const bool any = m_choice.count() > 0;
    m_grid->setVisible(any);
    m_teacherPlan->setVisible(any);
    m_none->setVisible(!any);
    m_ok->setEnabled(any);
    // It stays off until setPlanRequester finds both a requester and at least one candidate.
    m_plan->setEnabled(false);
    m_byScore->setVisible(any);
    m_byOrder->setVisible(any);
    m_chains->setEnabled(m_choice.chainsAllowed());
    m_entfaellt->setEnabled(m_choice.canCancel());
    // The tooltip carries the reason for a refusal, beside the button that is disabled by it.
    m_entfaellt->setToolTip(platform::toQString(m_choice.cancelRefusal()));
    setWindowTitle(platform::toQString(m_choice.caption()));
    m_roomSearch->setChecked(m_settings.flag(kSection, "Raumsuche"));
    m_minderMark->setChecked(m_settings.flag(kSection, "MinderMark"));
    // Classes are counted from 1 here, and 0 means the entry has none; showPlans then leaves the
    // class plan alone.
    m_classPos = m_choice.classes().Anzahl > 0 ? 1 : 0;
    m_nextClass->setVisible(m_choice.classes().Anzahl >= 2);
    m_classBox->setVisible(m_choice.showsClassPlan());
    writeGrid();
    // The first row is chosen before the plans are built, so that the week is copied once.
    if (any)
        selectRow(m_choice.initialRow());
    // Cleared only after the row is selected, so the signal of that selection builds nothing and
    // the call below builds the plans once. The opening size comes last, as it measures the texts
    // now in the plans.
    m_creating = false;
    showPlans();
    fitOpeningSize();
}

Tvertleh::~Tvertleh()
{
    // The grids point into the week copy; they go before it.
    delete m_teacherPlan;
    delete m_classPlan;
    m_teacherPlan = m_classPlan = nullptr;
}

// Fills the list anew and puts the selection back on the same row number, which after a sort may
// hold another teacher.
void Tvertleh::writeGrid()
{
    if (!m_choice.valid())
        return;
    const std::size_t keep = selectedRow();
    // The former state is saved and put back instead of simply cleared: during showChoice the flag
    // has to stay set after this call. While set, it holds off showPlans and the storing of column
    // shares.
    const bool filling = m_creating;
    m_creating = true;
    const auto header = m_choice.headerTexts(m_columns);
    QStringList labels;
    for (const std::string& h : header)
        labels << platform::toQString(h);
    m_grid->setHorizontalHeaderLabels(labels);
    const auto rows = m_choice.allRowTexts(m_columns);
    m_grid->setRowCount(static_cast<int>(rows.size()));
    // The hour balance is marked only for ordinary lessons; for supervisions and special hours all
    // rows keep the normal background.
    const bool highlight = m_minderMark->isChecked() && !m_choice.isSupervision() && !m_choice.isSpecialHour();
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        // Candidates are numbered from 1, table rows from 0. Row 0 shows candidate 1.
        const std::size_t teacher = m_choice.candidate(static_cast<std::size_t>(r) + 1).Lehrer;
        QColor back = platform::toQColor(programState().SubstColors.Editback);
        // Planned extra work is tested first, so a teacher to whom both apply gets the colour of
        // the extra work.
        if (highlight && HasPlannedExtraWork(m_ctx, m_day, teacher))
            back = platform::toQColor(programState().SubstColors.Markiert);
        else if (highlight && HasNegativeHourBalance(m_ctx, m_day, teacher))
            back = platform::toQColor(programState().SubstColors.Markiert2);
        for (int c = 0; c < 5 && c < static_cast<int>(rows[r].size()); ++c) {
            auto* item = new QTableWidgetItem(platform::toQString(rows[r][c]));
            item->setBackground(back);
            // The reasons give way first when the window is narrow; their full text stays at hand.
            if (c == 4 || c == 0)
                item->setToolTip(item->text().trimmed());
            m_grid->setItem(r, c, item);
        }
    }
    m_creating = filling;
    // New texts make the measured widths stale; the empty cache has fitListColumns measure again.
    m_listNeeds.clear();
    if (keep)
        selectRow(keep);
    fitListColumns();
}

void Tvertleh::selectRow(std::size_t row)
{
    // Numbers outside 1 to count are ignored, which includes the 0 that selectedRow returns for no
    // selection.
    if (row < 1 || row > m_choice.count())
        return;
    m_grid->setCurrentCell(static_cast<int>(row) - 1, 0);
}

std::size_t Tvertleh::selectedRow() const
{
    const int r = m_grid->currentRow();
    // Gives the row counted from 1, as m_choice numbers its candidates, or 0 when no row is
    // current or the table row lies past the last candidate.
    return r >= 0 && static_cast<std::size_t>(r) < m_choice.count() ? static_cast<std::size_t>(r) + 1 : 0;
}

void Tvertleh::showPlans()
{
    if (!m_choice.valid())
        return;
    m_week->setText(platform::toQString(FormatPlanWeek(m_ctx, m_day, m_weekStart)));
    // A week start of 0 means there is no week to name or step through, so the whole row above the
    // plan disappears.
    m_week->setVisible(m_weekStart != 0);
    m_weekBack->setVisible(m_weekStart != 0);
    m_weekForward->setVisible(m_weekStart != 0);
    m_weekPlan = BuildPlanWeekCopy(m_ctx, m_day, m_weekStart);
    const std::size_t row = selectedRow();
    // The offer depends on the teacher in the selected row, so it is asked again at each change.
    m_second->setVisible(m_choice.secondTeacherOffered(row));
    if (!m_weekPlan)
        return;
    if (row) {
        const int breaks = m_choice.isSupervision() ? 2 : 1;
        // Bound to the week copy made just above; the pointer from an earlier call belongs to the
        // copy it replaced.
        m_teacherPlan->AttachPlanData(m_weekPlan.get(), plankind::Teacher, nullptr, nullptr,
                                      static_cast<std::uint8_t>(breaks), m_choice.candidate(row).Lehrer);
        if (m_choice.isSupervision())
            m_teacherPlan->SetModus(2);
        m_teacherPlan->UpdateView(refresh::Everything);
        FillPlanGridWithSubstitutions(m_ctx, m_day, m_choice.entry(), plankind::Teacher, m_weekStart, *m_teacherPlan,
                                      m_choice.candidate(row).Lehrer);
        m_teacherPlan->Repaint();
        // Dropped after the texts including the substitutions are written and before the fitting,
        // which would otherwise work with the widths of the teacher or week shown before.
        m_teacherPlanNeeds.clear();
        fitPlan(*m_teacherPlan);
    }
    // Independent of the selected row: the class plan is shown even when there is no candidate.
    if (m_choice.showsClassPlan() && m_classPos > 0) {
        const std::size_t klasse = m_choice.classes().Klassen[m_classPos];
        m_classPlan->AttachPlanData(m_weekPlan.get(), plankind::Class, nullptr, nullptr, 1,
                                    static_cast<int>(klasse));
        m_classPlan->UpdateView(refresh::Everything);
        FillPlanGridWithSubstitutions(m_ctx, m_day, m_choice.entry(), plankind::Class, m_weekStart, *m_classPlan,
                                      klasse);
        m_classPlan->Repaint();
        m_classPlanNeeds.clear();
        fitPlan(*m_classPlan);
        m_classTitle->setText(QStringLiteral("Klasse ") +
                              platform::toQString(GetEntityName(*m_day.Plan, klasse, EntityKind::Classes)) +
                              QStringLiteral(" "));
    }
}

void Tvertleh::okbuttClick(bool secondTeacher)
{
    const std::size_t row = selectedRow();
    // With no row selected the window stays open and nothing is recorded.
    if (!row)
        return;
    m_warnings = {};
    // choose decides whether the window may close. It puts its questions through the callback,
    // where anything but Yes counts as a refusal, and leaves its warnings in m_warnings, emptied
    // beforehand so that an earlier attempt leaves none behind.
    const bool close = m_choice.choose(
        row, secondTeacher, m_roomSearch->isChecked(),
        [](const std::string& question) {
            platform::Message m{question, {}, platform::MessageIcon::Question,
                                {platform::Button::Yes, platform::Button::No}};
            return platform::dialogs().message(m) == platform::Button::Yes;
        },
        m_warnings);
    if (close)
        done(QDialog::Accepted);
}

void Tvertleh::entfaelltClick()
{
    // Tested here too, so that a direct call keeps to the same condition as the disabled button.
    if (!m_choice.valid() || !m_choice.canCancel())
        return;
    m_choice.cancelLesson();
    done(QDialog::Accepted);
}

void Tvertleh::sortBy(int mode)
{
    m_choice.sort(mode);
    (mode == 1 ? m_byScore : m_byOrder)->setChecked(true);
    writeGrid();
    // writeGrid keeps the row number, so no change of row is signalled although another teacher
    // may stand there now. Without this call the plans would still show the former one.
    showPlans();
}

void Tvertleh::stepWeek(bool forward)
{
    // The plans are rebuilt only when the step was made; otherwise the week on view stays as it
    // is.
    if (StepPlanWeek(m_day, m_weekStart, forward))
        showPlans();
}

void Tvertleh::nextClass()
{
    const std::size_t n = m_choice.classes().Anzahl;
    if (n == 0)
        return;
    // Moves on and wraps around within 1 to n. With three classes, 1 becomes 2, and 3 becomes 3 %
    // 3 + 1 = 1. The check above keeps n from being 0 in the division.
    m_classPos = m_classPos % n + 1;
    showPlans();
}

void Tvertleh::planClick()
{
    const std::size_t row = selectedRow();
    if (!row || !m_planRequested)
        return;
    // Beside the row's name and statistics cells, in the size plan windows keep.
    const QPoint at =
        PointBesideCell(rowCells(row), m_settings.value("Plan", "Breite"), m_settings.value("Plan", "H\xF6he"));
    m_planRequested({m_choice.entry(), m_choice.candidate(row).Lehrer, 2, at.x(), at.y()});
    m_grid->setFocus();
}

// Spans the first four cells of a row in screen coordinates, as PointBesideCell expects. The row
// counts from 1 and must be a valid one, as selectedRow gives it when not 0.
QRect Tvertleh::rowCells(std::size_t row) const
{
    const int r = static_cast<int>(row) - 1;
    const QRect first = m_grid->visualItemRect(m_grid->item(r, 0));
    const QRect fourth = m_grid->visualItemRect(m_grid->item(r, 3));
    return {m_grid->viewport()->mapToGlobal(first.topLeft()), m_grid->viewport()->mapToGlobal(fourth.bottomRight())};
}

void Tvertleh::setPlanRequester(ExtraPlanRequester requester)
{
    m_planRequested = std::move(requester);
    // Asks the member, since the parameter has been moved from.
    m_plan->setEnabled(m_choice.count() > 0 && static_cast<bool>(m_planRequested));
}

bool Tvertleh::eventFilter(QObject* watched, QEvent* event)
{
    // Resizes that arise while columns are being set are passed over here; fitPlan looks at the
    // new size itself. The filter only listens, and the event goes on to the base class.
    if (event->type() == QEvent::Resize && !m_fitting) {
        if (watched == m_grid->viewport())
            fitListColumns();
        else if (watched == m_teacherPlan || watched == m_teacherPlan->viewport())
            fitPlan(*m_teacherPlan);
        else if (watched == m_classPlan || watched == m_classPlan->viewport())
            fitPlan(*m_classPlan);
    }
    return QDialog::eventFilter(watched, event);
}

const std::vector<int>& Tvertleh::listColumnNeeds()
{
    // A full cache is returned as it is. Whoever changes the texts clears the vector, and the
    // differing size then forces a new measurement.
    if (m_listNeeds.size() == static_cast<std::size_t>(m_grid->columnCount()))
        return m_listNeeds;
    std::vector<int>& needs = m_listNeeds;
    needs.assign(static_cast<std::size_t>(m_grid->columnCount()), 0);
    const QHeaderView* header = m_grid->horizontalHeader();
    for (int c = 0; c < m_grid->columnCount(); ++c) {
        int need = 0;
        if (const QTableWidgetItem* h = m_grid->horizontalHeaderItem(c); h && !h->text().isEmpty())
            need = header->sectionSizeHint(c);
        // A cell is drawn one grid line narrower than its column.
        const int line = m_grid->showGrid() ? 1 : 0;
        for (int r = 0; r < m_grid->rowCount(); ++r)
            if (const QTableWidgetItem* item = m_grid->item(r, c); item && !item->text().isEmpty())
                need = std::max(need, m_grid->sizeHintForIndex(m_grid->model()->index(r, c)).width() + line);
        needs[static_cast<std::size_t>(c)] = std::max(need, header->minimumSectionSize());
    }
    return needs;
}

void Tvertleh::fitListColumns()
{
    if (m_fitting || !m_grid || m_grid->columnCount() != static_cast<int>(m_shares.size()))
        return;
    // Set before any width changes: hiding or resizing a column can signal a resized section or a
    // new viewport size, and both handlers stand back while this holds.
    m_fitting = true;
    const std::vector<int> needs = listColumnNeeds();
    // The annotation column may become narrower than its texts, so the width of its heading is
    // handed over as its floor.
    const int reasonsFloor = m_grid->horizontalHeader()->sectionSizeHint(4);
    const std::vector<int> widths = FitCandidateColumnWidths(m_shares, needs, m_grid->viewport()->width(), reasonsFloor);
    for (int c = 0; c < static_cast<int>(widths.size()); ++c) {
        // A negative width marks a column there is no room for. It is shown again below once a
        // wider viewport gives it a width.
        if (widths[static_cast<std::size_t>(c)] < 0) {
            m_grid->hideColumn(c);
            continue;
        }
        m_grid->showColumn(c);
        m_grid->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
    }
    m_fitting = false;
}

const std::vector<int>& Tvertleh::planColumnNeeds(const teinfachplan3& plan)
{
    // The cache is chosen by the plan's address: the teacher plan has its own, and the other one
    // belongs to the class plan. Each is valid as long as its size matches the column count.
    std::vector<int>& needs = &plan == m_teacherPlan ? m_teacherPlanNeeds : m_classPlanNeeds;
    if (needs.size() == static_cast<std::size_t>(plan.GetColCount()))
        return needs;
    needs.assign(static_cast<std::size_t>(plan.GetColCount()), 0);
    for (int c = 0; c < plan.GetColCount(); ++c)
        for (int r = 0; r < plan.GetRowCount(); ++r)
            needs[static_cast<std::size_t>(c)] = std::max(needs[static_cast<std::size_t>(c)], weekCellTextNeed(plan, c, r));
    return needs;
}

int Tvertleh::weekPlanNeed(const teinfachplan3& plan)
{
    if (!plan.GetPlanData() || plan.GetColCount() < 2)
        return 0;
    const std::vector<int>& needs = planColumnNeeds(plan);
    const int day = *std::max_element(needs.begin() + 1, needs.end());
    const int g = plan.GridLineWidth();
    // Day columns share one width, so the widest sets them all, with a grid line on both sides of
    // each column. Six columns with a head of 30, days of 80 and lines of 1 need 30 + 5 * 80 + 7 =
    // 437.
    return needs[0] + (plan.GetColCount() - 1) * day + (plan.GetColCount() + 1) * g;
}

int Tvertleh::planNeed(const teinfachplan3& plan)
{
    if (!plan.GetPlanData() || plan.GetColCount() < 2)
        return 0;
    const std::size_t entry = m_choice.entry();
    const int slot = entry ? m_day.Eintraege[entry].Slot : 0;
    // Kept between the first day column and the last. Of six columns, a slot in column 0 counts as
    // column 1 and one in column 9 as column 5.
    const int day = std::min(std::max(1, plan.CellOfSlot(slot).col), plan.GetColCount() - 1);
    const std::vector<int>& needs = planColumnNeeds(plan);
    const int g = plan.GridLineWidth();
    // Two columns have three grid lines around them: a head of 30, a day of 75 and lines of 1 need
    // 108.
    return needs[0] + needs[static_cast<std::size_t>(day)] + 3 * g;
}

void Tvertleh::fitPlan(teinfachplan3& plan)
{
    if (m_fitting || !plan.GetPlanData() || plan.GetColCount() < 2)
        return;
    m_fitting = true;
    // Widths set here may bring or take a scroll bar, which resizes the viewport while the
    // guard holds: the columns are fitted again to the size that came out, a bounded number of times.
    QSize fitted;
    // A default QSize is invalid and differs from any real viewport size, so the first pass runs.
    // The loop ends when a pass leaves the size unchanged, or after three, should a scroll bar
    // keep coming and going.
    for (int pass = 0; pass < 3 && plan.viewport()->size() != fitted; ++pass) {
        fitted = plan.viewport()->size();
        fitPlanOnce(plan);
    }
    plan.viewport()->update();
    m_fitting = false;
}

void Tvertleh::fitPlanOnce(teinfachplan3& plan)
{
    plan.FitColumnsToWidth();
    // Columns narrower than their texts keep the width the texts need; the plan scrolls then.
    const std::vector<int>& needs = planColumnNeeds(plan);
    const int header = needs[0];
    const int day = *std::max_element(needs.begin() + 1, needs.end());
    if (plan.ColWidth(0) < header)
        plan.SetColWidth(0, header);
    // Each day column is held to the need of the widest day, which keeps them even. If fitting
    // gives 60 and the widest text needs 80, all of them get 80.
    for (int c = 1; c < plan.GetColCount(); ++c)
        if (plan.ColWidth(c) < day)
            plan.SetColWidth(c, day);
    const std::size_t entry = m_choice.entry();
    const GridCell cell = plan.CellOfSlot(entry ? m_day.Eintraege[entry].Slot : 0);
    // Columns wider than the view may push the entry's day out of sight. The plan is scrolled only
    // when that column is hidden or cut off on the right; column 0 holds the heads and is no day.
    // The row is treated alike below.
    if (cell.col >= 1) {
        const GridRect rect = plan.CellRect(cell.col, 0);
        if (rect.width() <= 0 || rect.right > plan.ClientWidth())
            plan.SetLeftCol(cell.col);
    }
    if (cell.row >= 1) {
        const GridRect rect = plan.CellRect(0, cell.row);
        if (rect.height() <= 0 || rect.bottom > plan.ClientHeight())
            plan.SetTopRow(cell.row);
    }
}

void Tvertleh::fitOpeningSize()
{
    if (!m_choice.valid())
        return;
    // Size hints hold only once the style has seen every control; texts measured before are
    // measured again.
    ensurePolished();
    m_listNeeds.clear();
    m_teacherPlanNeeds.clear();
    m_classPlanNeeds.clear();
    auto* outer = static_cast<QBoxLayout*>(layout());
    const int frame = 2 * m_grid->frameWidth();
    const int bar = m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_grid);
    // Room for the scroll bar is counted even if none is needed, so one that appears later does
    // not squeeze the columns.
    int listNeed = frame + bar;
    for (int need : listColumnNeeds())
        listNeed += need;
    if (m_choice.count() == 0)
        listNeed = m_none->sizeHint().width();
    // The layouts' own hints hold only once shown: the rows beside the plans are counted here.
    const int spacing = std::max(0, m_week->parentWidget()->layout()->spacing());
    int plansNeed = m_weekStart == 0 ? 0
                                     : m_weekBack->sizeHint().width() + m_weekForward->sizeHint().width() +
                                           m_week->minimumSizeHint().width() + 2 * spacing;
    // Before the window is shown isVisible is false for every child, so isHidden is asked, which
    // tells only what was hidden on purpose.
    if (!m_classBox->isHidden())
        plansNeed = std::max(plansNeed, m_classTitle->sizeHint().width() +
                                            (m_nextClass->isHidden() ? 0 : m_nextClass->sizeHint().width() + spacing));
    // The plans need at least the entry's day; where the screen has room, the window opens
    // wide enough for the whole week.
    int weekNeed = plansNeed;
    for (teinfachplan3* plan : {m_teacherPlan, m_classPlan})
        if (!plan->isHidden()) {
            plansNeed = std::max(plansNeed, planNeed(*plan) + 2 * plan->frameWidth() + bar);
            weekNeed = std::max(weekNeed, weekPlanNeed(*plan) + 2 * plan->frameWidth() + bar);
        }
    const int handle = m_split->handleWidth();
    // What the window needs outside the splitter: the margins, the spacing and the button column.
    const int around = outer->sizeHint().width() - m_split->sizeHint().width();
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->availableGeometry().width() - platform::frameOf(*this).left - platform::frameOf(*this).right : 1920;
    // The stored list width counts only if the texts fit into it; otherwise their need takes its
    // place.
    const int listWanted = std::max(m_settings.value(kSection, "Split1"), listNeed);
    const int wanted = std::max(width(), around + listWanted + handle + std::max(plansNeed, weekNeed));
    // The window may grow up to the screen's width and does not shrink below its stored size. At
    // 900 wide with 1300 wanted and 1200 on the screen, it becomes 1200.
    resize(std::min(wanted, std::max(width(), screenWidth)), height());
    const int room = std::max(20, width() - around - handle);
    // The plans keep the week where the list's width leaves room for it, else the entry's day.
    const int plansRoom = std::max(plansNeed, std::min(weekNeed, room - listWanted));
    int list = std::min(listWanted, std::max(room - plansRoom, std::min(listNeed, room - 10)));
    list = std::max(10, list);
    const int classHeight = m_classBox->isHidden() ? 0 : std::max(10, m_settings.value(kSection, "Split2"));
    // Only noted here and given to the splitters in showEvent. A class height of 0 says that there
    // is no class plan to share with.
    m_openingSplit = {list, std::max(10, room - list), classHeight};
}

void Tvertleh::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Later show events, as after minimising, must not undo what the user has dragged since. The
    // three sizes are missing when the choice was invalid.
    if (m_shownOnce || m_openingSplit.size() != 3)
        return;
    m_shownOnce = true;
    // Given once the window has its size: a splitter that is not laid out yet spreads the
    // sizes it is given by their proportions, and the list would shrink at every opening.
    m_split->setSizes({m_openingSplit[0], m_openingSplit[1]});
    if (m_openingSplit[2] > 0) {
        const int total = m_plans->height() - m_plans->handleWidth();
        const int teacherMin = m_plans->widget(0)->minimumSizeHint().height();
        // The teacher plan keeps its minimum height. Of 595 usable pixels with 200 needed above, a
        // stored class height of 450 is cut to 395.
        const int classHeight = std::max(1, std::min(m_openingSplit[2], total - teacherMin));
        m_plans->setSizes({total - classHeight, classHeight});
    }
    fitListColumns();
}

void Tvertleh::storeSettings()
{
    // Closing a visible dialog by its frame passes through closeEvent and from there through
    // reject into done, so this is reached twice. The first call counts, while the window is still
    // on the screen.
    if (m_stored)
        return;
    m_stored = true;
    {
        platform::QtTableGrid view(*m_grid);
        StoreGridColumnShares(m_shares, view);
        m_settings.widths(kSection, "VL_Spalten") = m_shares;
    }
    if (m_split && m_split->sizes().size() == 2)
        m_settings.setValue(kSection, "Split1", std::max(10, m_split->sizes()[0]));
    // A hidden class plan has no height worth keeping, so the stored one is left for the next
    // entry that shows it.
    if (m_plans && m_classBox && m_classBox->isVisible() && m_plans->sizes().size() == 2)
        m_settings.setValue(kSection, "Split2", std::max(10, m_plans->sizes()[1]));
    if (m_ini)
        m_ini->WriteInteger(kSection, "Sortiermodus", m_choice.sortMode());
    m_settings.setValue(kSection, "Breite", width());
    m_settings.setValue(kSection, "H\xF6he", height());
    m_settings.setValue(kSection, "Raumsuche", m_roomSearch->isChecked() ? 1 : 0);
    m_settings.setValue(kSection, "MinderMark", m_minderMark->isChecked() ? 1 : 0);
    m_settings.setValue(kSection, "LAnzeige", m_columns.nameForm);
    // An exam supervision shows its own second column; that is no choice to remember.
    if (m_choice.valid() && !m_choice.isExamSupervision()) {
        m_settings.setValue(kSection, "Spalte1", m_columns.codes[0]);
        m_settings.setValue(kSection, "Spalte2", m_columns.codes[1]);
        m_settings.setValue(kSection, "Spalte3", m_columns.codes[2]);
    }
}

void Tvertleh::closeEvent(QCloseEvent* event)
{
    storeSettings();
    QDialog::closeEvent(event);
}

void Tvertleh::done(int result)
{
    // Must come before the base call, which hides the window: after that the class plan would no
    // longer count as visible and its height would not be stored.
    storeSettings();
    QDialog::done(result);
}

void Tvertleh::chainsClick()
{
    // A selected row is required because the chain window is placed beside it.
    if (!m_choice.chainsAllowed() || !selectedRow())
        return;
    // Stays at Rejected if the chain window turns out invalid and is not shown, so this dialog
    // remains open.
    int result = QDialog::Rejected;
    {
        Tkettenfenster window(this, m_ctx, m_day, m_choice.entry(), m_ini);
        // Beside the chosen row, as the plan windows, in the chain window's own size.
        window.move(PointBesideCell(rowCells(selectedRow()), window.width(), window.height()));
        if (window.valid())
            result = platform::dialogs().modal({"Tkettenfenster", &window, [&window] { return window.exec(); }});
    }
    // A chain carried out fills the gap: nothing is left to choose here.
    if (result == QDialog::Accepted)
        accept();
}

} // namespace korva
