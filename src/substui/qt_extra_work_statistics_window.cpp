/*
 * Shows the statistics dialog of three tabs, for extra work, lost lessons and the KM survey, and
 * takes corrections typed into the first and third grids. The numbers live in two models, m_model
 * for the first two tabs and m_km for the third; a user action changes a model, and a fill method
 * then rebuilds the grid from it. Edited cells are not passed on at once: the cellChanged handlers
 * note their position, and commitEdits later hands the text to the model and refills. The
 * m_filling flag keeps the program's own filling from counting as an edit. Exports work on a
 * snapshot of the grid, so they carry what is on screen.
 */
#include "substui/qt_extra_work_statistics_window.h"

#include "plandata/entity_kinds.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/basic_helpers.h"
#include "plandata/message_boxes.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_manual_key.h"
#include "planviews/qt_grid_export.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_plan_fonts.h"
#include "platform/qt_column_widths.h"
#include "platform/dialog_service.h"
#include "platform/qt_colors.h"
#include "platform/qt_text.h"
#include "printing/layout_file.h"
#include "printing/print_layout.h"
#include "printing/print_menu.h"
#include "printing/qt_print.h"
#include "printing/qt_string_grid_print.h"
#include "printing/string_grid_printer.h"
#include "substdata/day_records.h"
#include "substdata/subst_context.h"
#include "substdialogs/qt_grid_cell_texts.h"
#include "substui/qt_m01_export_dialog.h"
#include "substui/qt_teacher_month_editor.h"
#include "substui/qt_statistics_deletion_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

namespace korva {

namespace {

// These must match the tab indexes, which come from the order in which the constructor calls
// buildBillingPage, buildClassPage and buildKMPage. Any page added between them shifts the numbers
// used for exports, CSV names and help topics.
constexpr int kBillingPage = 0;
constexpr int kClassPage = 1;
constexpr int kKMPage = 2;
// The billing grid's columns grow to their widest text up to this width, so that names such as
// "Hofmann, ..." and "Hoffmann, ..." are told apart; a longer text shows whole under the mouse.
constexpr int kBillingColumnLimit = 320;

// Both headers are hidden because row 0 and column 0 of the cells serve as heads; this is also why
// snapshotOf reports one fixed row and one fixed column. The custom menu policy makes the grid
// emit a signal on a right click instead of opening a menu itself.
QTableWidget* newGrid(QWidget* parent, const char* name)
{
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    return grid;
}

// The returned item belongs to nobody until setItem hands it to a grid, which then deletes it.
// With kNoCellColour the background brush stays unset, and snapshotOf relies on that to tell an
// uncoloured cell from a coloured one.
QTableWidgetItem* cellItem(const std::string& text, bool editable, std::uint32_t background = kNoCellColour)
{
    auto* item = new WholeTextItem(platform::toQString(text));
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (background != kNoCellColour)
        item->setBackground(platform::toQColor(background));
    return item;
}

QToolButton* arrow(QWidget* parent, Qt::ArrowType type)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(type);
    return button;
}

// The year levels of the page are plain numbers; the selection window's kind counts from 1.
TAuswahlMenge shiftedLevels(const TAuswahlMenge& levels, int by)
{
    TAuswahlMenge set;
    // Only the sign of by counts; the shift is one place in either direction. With by = 1 the
    // levels {5, 10} become {6, 11}, and with by = -1 they come back as {5, 10}. The bound n + 1 <
    // kMembers keeps both indexes inside the set, so a member pushed over either end is dropped:
    // the highest when shifting up, 0 when shifting down.
    for (std::size_t n = 0; n + 1 < TAuswahlMenge::kMembers; ++n) {
        const std::size_t from = by > 0 ? n : n + 1;
        const std::size_t to = by > 0 ? n + 1 : n;
        if (IsSetMember(from, levels))
            IncludeSetMember(to, set);
    }
    return set;
}

// Joins the members in ascending order with a bar, without one at either end: {5, 6, 10} gives
// "5|6|10". An empty set gives an empty text.
std::string levelsText(const TAuswahlMenge& levels)
{
    std::string text;
    for (std::size_t n = 0; n <= 254; ++n)
        if (IsSetMember(n, levels))
            text += (text.empty() ? "" : "|") + std::to_string(n);
    return text;
}

} // namespace

// The order matters here: the models must exist before the pages, and the pages before the fill
// methods that write into their widgets. The context, the statistics, both ini files and the day
// are held by reference and must outlive the dialog, since even the destructor still uses some of
// them.
Tmehr_edit::Tmehr_edit(QWidget* owner, SubstContext& ctx, TMehrarbeitsstatistik& stat, tnewinifile& statisticsFile,
                       tnewinifile& settings, TTagesplan& day)
    : platform::FormWindow<QDialog>(owner)
    , m_ctx(ctx)
    , m_stat(stat)
    , m_statisticsFile(statisticsFile)
    , m_settings(settings)
    , m_day(day)
{
    setObjectName(QStringLiteral("Tmehr_edit"));
    ApplyLabelFont(*this);
    setWindowTitle(QStringLiteral("Statistik"));
    resize(960, 640);
    RestoreFormPlacement(settings, *this, "Statistikfenster");
    // Created ahead of the widgets because buildKMPage already asks m_km for the year levels.
    m_model = std::make_unique<ExtraWorkStatisticsModel>(ctx, stat, statisticsFile, day.PlanIndex, day.Datum);
    m_km = std::make_unique<KMStatisticsPageModel>(ctx, statisticsFile, day.PlanIndex, day.Datum);

    auto* layout = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    layout->setMenuBar(menu);
    QMenu* file = menu->addMenu(QStringLiteral("Datei"));
    connect(file->addAction(QStringLiteral("Beenden")), &QAction::triggered, this, &QDialog::accept);
    QMenu* output = menu->addMenu(QStringLiteral("Ausgabe"));
    connect(output->addAction(QStringLiteral("nach Excel")), &QAction::triggered, this, [this] {
        // Commits first, so that the snapshot below shows the model's answer to the last edit and
        // not just the raw typed text.
        commitEdits();
        const int page = m_pages->currentIndex();
        const QTableWidget* grid = page == kBillingPage ? m_billing : page == kClassPage ? m_classes : m_kmGrid;
        const char* name = page == kBillingPage ? "Mehrarbeit" : page == kClassPage ? "Ausfallstatistik" : "KM-Statistik";
        ExportGridToExcel(this, snapshotOf(*grid), name, name);
    });
    connect(output->addAction(QStringLiteral("als CSV-Datei")), &QAction::triggered, this, [this] { saveCsv(); });
    connect(output->addAction(QStringLiteral("nach MARB oder M.01 Modul W")), &QAction::triggered, this,
            [this] { openM01Export(); });
    QAction* help = menu->addAction(QStringLiteral("Hilfe"));
    connect(help, &QAction::triggered, this, [this] { helpForPage(); });
    BindManualKey(*this, *help);

    m_pages = new QTabWidget(this);
    layout->addWidget(m_pages, 1);
    buildBillingPage();
    buildClassPage();
    buildKMPage();
    m_km->Build();
    fillKM();
    // Selects what the class page shows before fillClasses reads it; openDeletion repeats this
    // pair for its new model.
    m_model->showClassLosses(0);
    fillClasses();
    m_pages->setCurrentIndex(kBillingPage);
    // Connected only now because adding the first tab already emits currentChanged, which would
    // run this handler before the other pages exist. The signal comes after the switch, but
    // commitEdits looks at both grids, so it does not matter which page was left. Returning to the
    // billing page refreshes the model first, then redraws from it.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        commitEdits();
        if (page == kBillingPage) {
            m_model->Refresh();
            fillBilling();
        }
    });
    fillBilling();
}

Tmehr_edit::~Tmehr_edit()
{
    // Must come before StoreCorrections, or a KM cell edited last would be missing from what is
    // stored. The widgets still exist at this point, as the base class deletes the children only
    // after this body has ended.
    commitEdits();
    SaveFormPlacement(m_settings, *this, "Statistikfenster");
    m_km->StoreCorrections();
    m_settings.WriteString("Statistikfenster", "Klassen", levelsText(m_km->yearLevels()));
    const std::string layoutFile = platform::fromQString(m_layoutFile->text());
    std::string base = SettingsTextFromPath(m_ctx.Programmordner);
    // Gives the base a closing slash if it has none: "/plan" becomes "/plan/", while "/plan/" and
    // an empty base stay as they are.
    if (!base.empty() && base.back() != '/')
        base += '/';
    // The layout is kept relative to the program folder, and buildKMPage joins a relative entry to
    // that folder again when the dialog opens. An empty field is stored as an empty entry and
    // skips the path calculation.
    m_settings.WriteString("Statistikfenster", "KMDruckformat", layoutFile.empty() ? "" : MakeRelativePath(layoutFile, base));
}

// --- page "Mehrarbeit" ---

void Tmehr_edit::buildBillingPage()
{
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("abr_sheet"));
    auto* layout = new QHBoxLayout(page);
    m_billing = newGrid(page, "abr_grid");
    layout->addWidget(m_billing, 3);
    auto* side = new QVBoxLayout;
    auto* modes = new QGroupBox(page);
    auto* modesLayout = new QVBoxLayout(modes);
    auto* group = new QButtonGroup(page);
    // The ids 0, 1 and 2 follow the order of the captions and are passed unchanged to the model as
    // its billing mode, so reordering the captions changes what each button selects. Checking the
    // first button here does not reach the model, because idClicked is emitted only for clicks by
    // the user.
    int id = 0;
    for (const char* caption : {"Plus - Minus", "Saldo", "Saldo mit Ausgleich"}) {
        auto* button = new QRadioButton(QString::fromLatin1(caption), modes);
        button->setChecked(id == 0);
        group->addButton(button, id++);
        modesLayout->addWidget(button);
    }
    connect(group, &QButtonGroup::idClicked, this, [this](int mode) { setBillingMode(mode); });
    side->addWidget(modes);
    m_supervisions = new QCheckBox(QStringLiteral("mit Aufsichten"), page);
    connect(m_supervisions, &QCheckBox::toggled, this, [this](bool on) {
        m_model->setWithSupervisions(on);
        fillBilling();
    });
    side->addWidget(m_supervisions);
    auto* range = new QHBoxLayout;
    QToolButton* firstDown = arrow(page, Qt::LeftArrow);
    QToolButton* firstUp = arrow(page, Qt::RightArrow);
    m_range = new QLineEdit(page);
    m_range->setObjectName(QStringLiteral("editsumvonbis"));
    m_range->setReadOnly(true);
    // Wide enough for the widest range, so that the side panel never cuts its months off.
    m_range->setMinimumWidth(m_range->fontMetrics().horizontalAdvance(QStringLiteral("von 12/88 bis 12/88")) +
                             2 * m_range->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_range) + 8);
    QToolButton* lastDown = arrow(page, Qt::LeftArrow);
    QToolButton* lastUp = arrow(page, Qt::RightArrow);
    for (QWidget* w : std::initializer_list<QWidget*>{firstDown, firstUp, m_range, lastDown, lastUp})
        range->addWidget(w);
    side->addLayout(range);
    // Shared by the four arrows: first picks which end of the month range moves, up the direction.
    // A pending edit is committed before the move, while its column and row still match the grid
    // it was typed into. When the model reports that the range did not move, the grid is left
    // alone.
    auto step = [this](bool first, bool up) {
        commitEdits();
        if (first ? m_model->stepFirstMonth(up) : m_model->stepLastMonth(up))
            fillBilling();
    };
    connect(firstDown, &QToolButton::clicked, this, [step] { step(true, false); });
    connect(firstUp, &QToolButton::clicked, this, [step] { step(true, true); });
    connect(lastDown, &QToolButton::clicked, this, [step] { step(false, false); });
    connect(lastUp, &QToolButton::clicked, this, [step] { step(false, true); });
    auto* last = new QPushButton(QStringLiteral("Letzte &Mehrarb."), page);
    // The byte F6 is the o umlaut in Latin-1, so this caption goes through toQString instead of a
    // QStringLiteral, which is UTF-16.
    auto* remove = new QPushButton(platform::toQString("&L\xF6schen"), page);
    auto* help = new QPushButton(QStringLiteral("&Hilfe"), page);
    auto* close = new QPushButton(QStringLiteral("&Beenden"), page);
    connect(last, &QPushButton::clicked, this, [this] { showLastExtraWork(); });
    connect(remove, &QPushButton::clicked, this, [this] { openDeletion(); });
    connect(help, &QPushButton::clicked, this, [] { ShowManualTopic("v_statistik_mehrarbeit.html"); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    for (QPushButton* b : {last, remove, help, close})
        side->addWidget(b);
    m_memo = new QPlainTextEdit(page);
    m_memo->setReadOnly(true);
    side->addWidget(m_memo, 1);
    layout->addLayout(side, 1);
    m_pages->addTab(page, QStringLiteral("Mehrarbeit"));

    // Qt reports row before column, whereas the models and showBillingInfo take column before row.
    // The same swap is needed wherever a signal or a grid item meets a model call.
    connect(m_billing, &QTableWidget::cellClicked, this, [this](int row, int column) { showBillingInfo(column, row); });
    // Only the position is noted. Applying the text here would end in fillBilling, whose clear()
    // deletes the very item whose change is being reported. Filling the grid raises this signal
    // too, hence the check of m_filling.
    connect(m_billing, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (!m_filling) {
            m_editedColumn = column;
            m_editedRow = row;
        }
    });
    // Moving to another cell is what normally completes an edit; other actions call commitEdits
    // themselves before they touch the model.
    connect(m_billing, &QTableWidget::currentCellChanged, this, [this](int, int, int, int) { commitEdits(); });
    connect(m_billing, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& at) { billingPopup(at); });
}

// Commits before the switch, because the noted column and row refer to the table as it stands in
// the old mode.
void Tmehr_edit::setBillingMode(int mode)
{
    commitEdits();
    m_model->setBillingMode(mode);
    fillBilling();
}

// Rebuilds the whole grid from the model, including its size, since the column and row counts can
// differ after a change of mode or month range. All earlier item pointers are invalid afterwards.
void Tmehr_edit::fillBilling()
{
    m_filling = true;
    m_range->setText(platform::toQString(m_model->monthRangeText()));
    const int columns = m_model->billingColumnCount();
    const int rows = m_model->billingRowCount();
    m_billing->clear();
    m_billing->setColumnCount(columns);
    m_billing->setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // Only threshold cells are left editable, which matches commitEdits handing the text
            // of this grid to ApplyThresholdText.
            QTableWidgetItem* item =
                cellItem(m_model->billingText(c, r), m_model->isThresholdCell(c, r), m_model->billingColour(c, r));
            // The heads take the button colour even if the model gave them one; fillKM does it the
            // other way round and lets the model's colour win.
            if (r == 0 || c == 0)
                item->setBackground(palette().button());
            if (m_model->billingTextWhite(c, r))
                item->setForeground(Qt::white);
            m_billing->setItem(r, c, item);
        }
    WidenColumnsToTexts(*m_billing, kBillingColumnLimit);
    // Cleared only after the last item is set; from here on a change of a cell counts as typed by
    // the user.
    m_filling = false;
}

void Tmehr_edit::showBillingInfo(int column, int row)
{
    m_memo->setPlainText(platform::toQString(m_model->billingInfo(column, row)));
    // Puts the cursor back to the top, so that a long text is read from its beginning.
    m_memo->moveCursor(QTextCursor::Start);
}

// The clicked cell decides the menu: the head row offers a recount of the column, a teacher's row
// offers the editor, and other rows show nothing. Row and column are copied into the actions,
// which run while popup.exec below is still active.
void Tmehr_edit::billingPopup(const QPoint& at)
{
    const QModelIndex index = m_billing->indexAt(at);
    if (!index.isValid())
        return;
    const int row = index.row();
    const int column = index.column();
    QMenu popup(this);
    if (row == 0) {
        const std::string caption = m_model->rebuildCaption(column);
        // An empty caption is the model's sign that this column cannot be rebuilt.
        if (caption.empty())
            return;
        QMenu* rebuild = popup.addMenu(platform::toQString(caption));
        connect(rebuild->addAction(QStringLiteral("- aus Detaildaten (schnell)")), &QAction::triggered, this,
                [this, column] {
                    // The flag chooses the source: true recounts from the detail data, false from
                    // the original data. The slow way is added only for columns where the model
                    // offers it.
                    m_model->Rebuild(column, true);
                    fillBilling();
                });
        if (m_model->offersSlowRebuild(column))
            connect(rebuild->addAction(QStringLiteral("- aus Originaldaten (langsam)")), &QAction::triggered, this,
                    [this, column] {
                        m_model->Rebuild(column, false);
                        fillBilling();
                    });
    } else if (m_model->teacherOfRow(row) != 0) {
        // If this moves the current cell, currentCellChanged fires and a pending edit is committed
        // before the editor can open. It also makes the clicked row the one that showLastExtraWork
        // would use.
        m_billing->setCurrentCell(row, column);
        connect(popup.addAction(QStringLiteral("Bearbeiten")), &QAction::triggered, this,
                [this, row] { editTeacher(row); });
    } else {
        return;
    }
    popup.exec(m_billing->viewport()->mapToGlobal(at));
}

// Row 0 and other rows without a teacher give teacher number 0 and are left untouched.
void Tmehr_edit::editTeacher(int row)
{
    const std::size_t teacher = m_model->teacherOfRow(row);
    if (teacher == 0)
        return;
    {
        // The inner block destroys the dialog before the months are balanced, so anything it still
        // writes while closing is included. Its result is not looked at: balancing and refilling
        // also happen after a cancelled dialog.
        TMehredit dialog(this, m_stat, teacher, m_day.Plan, m_settings);
        platform::dialogs().modal({"TMehredit", &dialog, [&dialog] { return dialog.exec(); }});
    }
    BalanceTeacherMonths(m_stat, teacher);
    fillBilling();
}

// Works on the current row, not on the last click, and passes -1 to the model while no cell is
// current. The text replaces whatever showBillingInfo left in the same memo.
void Tmehr_edit::showLastExtraWork()
{
    const int row = m_billing->currentRow();
    m_memo->setPlainText(platform::toQString(m_model->lastExtraWorkText(row)));
    m_memo->moveCursor(QTextCursor::Start);
}

// Reached from the buttons on both the billing and the class page. The pending edit has to go into
// the old model, since the one built below knows nothing of it.
void Tmehr_edit::openDeletion()
{
    commitEdits();
    {
        TMehrloesch dialog(this, m_ctx, m_stat, m_statisticsFile, m_day.PlanIndex, m_settings);
        platform::dialogs().modal({"TMehrloesch", &dialog, [&dialog] { return dialog.exec(); }});
    }
    // The statistics are read anew; the display the planner chose stays as his radio buttons show.
    const int mode = m_model->billingMode();
    // Replacing the object is fine for the connected handlers, as they reach it through m_model at
    // the time of the call and none keeps a pointer to the old one.
    m_model = std::make_unique<ExtraWorkStatisticsModel>(m_ctx, m_stat, m_statisticsFile, m_day.PlanIndex, m_day.Datum);
    m_model->setBillingMode(mode);
    m_model->setWithSupervisions(m_supervisions->isChecked());
    // The class page goes back to its starting view, so a month chosen there before the deletion
    // is not kept.
    m_model->showClassLosses(0);
    fillClasses();
    fillBilling();
}

void Tmehr_edit::openM01Export()
{
    Tm01dialog dialog(this, m_ctx, m_stat, m_day.Plan, m_settings);
    platform::dialogs().modal({"Tm01dialog", &dialog, [&dialog] { return dialog.exec(); }});
}

// --- page "Ausfallstatistik" ---

void Tmehr_edit::buildClassPage()
{
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("ksheet"));
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    m_classLabel = new QLabel(page);
    // The three buttons are created without captions, because their texts depend on the month
    // shown; fillClasses sets them and switches the outer two on or off.
    m_previousMonth = new QPushButton(page);
    m_previousMonth->setObjectName(QStringLiteral("Monatzbt"));
    m_sumButton = new QPushButton(page);
    m_sumButton->setObjectName(QStringLiteral("Sumbt"));
    m_nextMonth = new QPushButton(page);
    m_nextMonth->setObjectName(QStringLiteral("Monatvbt"));
    m_previousMonth->setToolTip(QStringLiteral("vorheriger Monat"));
    m_nextMonth->setToolTip(QStringLiteral("n\u00E4chster Monat"));
    auto* remove = new QPushButton(platform::toQString("&L\xF6schen"), page);
    bar->addWidget(m_classLabel, 1);
    for (QPushButton* b : {m_previousMonth, m_sumButton, m_nextMonth, remove})
        bar->addWidget(b);
    layout->addLayout(bar);
    m_classes = newGrid(page, "kgrid");
    // Nothing can be typed here, so this grid has no cellChanged handler and fillClasses can do
    // without m_filling.
    m_classes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_classes, 1);
    connect(m_previousMonth, &QPushButton::clicked, this, [this] {
        m_model->previousClassMonth();
        fillClasses();
    });
    connect(m_nextMonth, &QPushButton::clicked, this, [this] {
        m_model->nextClassMonth();
        fillClasses();
    });
    // Toggles between the sum and a month; the refill also renews the button's own caption, which
    // depends on that state.
    connect(m_sumButton, &QPushButton::clicked, this, [this] {
        m_model->toggleClassSum();
        fillClasses();
    });
    connect(remove, &QPushButton::clicked, this, [this] { openDeletion(); });
    m_pages->addTab(page, QStringLiteral("Ausfallstatistik"));
}

// Label, buttons and table are read from the model in one go, so after a step they all describe
// the same month. Calling only part of this would leave, say, an arrow enabled at the end of the
// range.
void Tmehr_edit::fillClasses()
{
    m_classLabel->setText(platform::toQString(m_model->classLossLabel()));
    m_sumButton->setText(platform::toQString(m_model->sumButtonText()));
    m_previousMonth->setText(platform::toQString(m_model->previousButtonText()));
    m_previousMonth->setEnabled(m_model->previousEnabled());
    m_nextMonth->setText(platform::toQString(m_model->nextButtonText()));
    m_nextMonth->setEnabled(m_model->nextEnabled());
    const int rows = m_model->classRowCount();
    m_classes->clear();
    m_classes->setColumnCount(ExtraWorkStatisticsModel::kClassColumns);
    m_classes->setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < ExtraWorkStatisticsModel::kClassColumns; ++c) {
            QTableWidgetItem* item = cellItem(m_model->classText(c, r), false);
            if (r == 0 || c == 0)
                item->setBackground(palette().button());
            m_classes->setItem(r, c, item);
        }
    // The heads ("Vert. ...") and the class names show whole; the page scrolls when they do not fit.
    platform::WidenColumnsToContents(*m_classes);
}

// --- page "KM-Statistik" ---

void Tmehr_edit::buildKMPage()
{
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("kmsheet"));
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    m_kmFrom = new QLineEdit(page);
    m_kmFrom->setObjectName(QStringLiteral("vonedit"));
    m_kmTo = new QLineEdit(page);
    m_kmTo->setObjectName(QStringLiteral("bisedit"));
    QToolButton* fromDown = arrow(page, Qt::LeftArrow);
    QToolButton* fromUp = arrow(page, Qt::RightArrow);
    QToolButton* toDown = arrow(page, Qt::LeftArrow);
    QToolButton* toUp = arrow(page, Qt::RightArrow);
    bar->addWidget(new QLabel(QStringLiteral("von"), page));
    bar->addWidget(m_kmFrom);
    bar->addWidget(fromDown);
    bar->addWidget(fromUp);
    bar->addWidget(new QLabel(QStringLiteral("bis"), page));
    bar->addWidget(m_kmTo);
    bar->addWidget(toDown);
    bar->addWidget(toUp);
    auto* periods = new QButtonGroup(page);
    auto* periodBox = new QGroupBox(QStringLiteral("Stunden"), page);
    auto* periodLayout = new QHBoxLayout(periodBox);
    // The ids are cast straight to KMStatisticsPageModel::Periods further down, so the captions
    // must stay in the order of that enumeration: 0 for "alle", 1 for "vormittags", 2 for
    // "nachmittags".
    int id = 0;
    for (const char* caption : {"alle", "vormittags", "nachmittags"}) {
        auto* button = new QRadioButton(QString::fromLatin1(caption), periodBox);
        button->setChecked(id == 0);
        periods->addButton(button, id++);
        periodLayout->addWidget(button);
    }
    bar->addWidget(periodBox);
    auto* surveys = new QButtonGroup(page);
    auto* standard = new QRadioButton(QStringLiteral("Standarderhebung"), page);
    auto* fine = new QRadioButton(QStringLiteral("Feinerhebung"), page);
    standard->setChecked(true);
    surveys->addButton(standard, 0);
    surveys->addButton(fine, 1);
    bar->addWidget(standard);
    bar->addWidget(fine);
    layout->addLayout(bar);

    auto* second = new QHBoxLayout;
    m_levels = new QLineEdit(page);
    m_levels->setObjectName(QStringLiteral("Klstedit"));
    m_levels->setReadOnly(true);
    // Without a plan the levels cannot be described and the field stays empty. With one, the
    // levels are shifted up for the Numbers kind, so level 5 is looked up as member 6.
    if (const tdaten2* plan = m_day.Plan)
        m_levels->setText(platform::toQString(
            DescribeSelectionSet(*plan, EntityKind::Numbers, shiftedLevels(m_km->yearLevels(), 1))));
    m_layoutFile = new QLineEdit(page);
    m_layoutFile->setObjectName(QStringLiteral("KMdfedit"));
    m_layoutFile->setReadOnly(true);
    // Both fields are read-only; the filter lets a double click on them open the same dialog as
    // the button beside them.
    m_levels->installEventFilter(this);
    m_layoutFile->installEventFilter(this);
    std::string stored = m_settings.ReadString("Statistikfenster", "KMDruckformat", "");
    // Turns a relative entry into a full path: "formate/km.ft" under the program folder "/plan"
    // becomes "/plan/formate/km.ft". Absolute entries are shown as stored, and an empty one stays
    // empty instead of turning into the folder itself.
    if (!stored.empty() && PathFromSettingsText(stored).is_relative())
        stored = SettingsTextFromPath(m_ctx.Programmordner / PathFromSettingsText(stored));
    m_layoutFile->setText(platform::toQString(stored));
    auto* print = new QPushButton(QStringLiteral("Drucken mit Druckformat"), page);
    auto* chooseLevels = new QPushButton(QStringLiteral("Klassenstufen"), page);
    auto* chooseLayout = new QPushButton(QStringLiteral("Druckformat"), page);
    second->addWidget(chooseLevels);
    second->addWidget(m_levels, 1);
    second->addWidget(chooseLayout);
    second->addWidget(m_layoutFile, 1);
    second->addWidget(print);
    layout->addLayout(second);
    m_kmHint = new QPlainTextEdit(platform::toQString(kKMHintText), page);
    m_kmHint->setObjectName(QStringLiteral("Hinweismemo"));
    m_kmHint->setReadOnly(true);
    m_kmHint->setStyleSheet(QStringLiteral("background: #ffff80;"));
    m_kmHint->setMaximumHeight(48);
    layout->addWidget(m_kmHint);
    m_kmGrid = newGrid(page, "KMstatgrid");
    layout->addWidget(m_kmGrid, 1);
    m_pages->addTab(page, QStringLiteral("KM-Statistik"));

    auto takeDate = [this](bool from) {
        commitEdits();
        QLineEdit* edit = from ? m_kmFrom : m_kmTo;
        const std::string text = platform::fromQString(edit->text());
        const bool taken = from ? m_km->takeFromText(text) : m_km->takeToText(text);
        if (taken)
            fillKM();
        // Written back whether or not the date was taken: a rejected entry is replaced by the
        // model's current date, an accepted one appears in the model's own notation. Setting the
        // text does not emit editingFinished, so this cannot start the handler again.
        edit->setText(platform::toQString(from ? m_km->fromText() : m_km->toText()));
    };
    connect(m_kmFrom, &QLineEdit::editingFinished, this, [takeDate] { takeDate(true); });
    connect(m_kmTo, &QLineEdit::editingFinished, this, [takeDate] { takeDate(false); });
    // Works like the month arrows of the billing page, with from choosing the end of the period
    // that moves.
    auto step = [this](bool from, bool up) {
        commitEdits();
        if (from ? m_km->stepFrom(up) : m_km->stepTo(up))
            fillKM();
    };
    connect(fromDown, &QToolButton::clicked, this, [step] { step(true, false); });
    connect(fromUp, &QToolButton::clicked, this, [step] { step(true, true); });
    connect(toDown, &QToolButton::clicked, this, [step] { step(false, false); });
    connect(toUp, &QToolButton::clicked, this, [step] { step(false, true); });
    connect(periods, &QButtonGroup::idClicked, this, [this](int choice) {
        commitEdits();
        m_km->setPeriods(static_cast<KMStatisticsPageModel::Periods>(choice));
        fillKM();
    });
    connect(surveys, &QButtonGroup::idClicked, this, [this](int choice) {
        commitEdits();
        // Id 1 is the button "Feinerhebung"; the choice also decides which manual topic
        // helpForPage opens.
        m_km->setFineSurvey(choice == 1);
        fillKM();
    });
    connect(chooseLevels, &QPushButton::clicked, this, [this] { chooseYearLevels(); });
    connect(chooseLayout, &QPushButton::clicked, this, [this] { chooseLayoutFile(); });
    connect(print, &QPushButton::clicked, this, [this] {
        commitEdits();
        if (!m_day.Plan)
            return;
        const std::filesystem::path file = PathFromSettingsText(platform::fromQString(m_layoutFile->text()));
        // A missing file is told at once; the layout reader would only offer to try again.
        std::error_code ec;
        tdruckformat2 layout;
        // The file test comes first and short-circuits, so the reader is called only for a file
        // that exists. The error_code overload returns false instead of throwing, and an empty
        // field fails the same test and ends in the warning.
        if (!std::filesystem::is_regular_file(file, ec) || !LoadPrintLayout(*m_day.Plan, layout, file)) {
            ShowWarning(LayoutNotFoundMessage(file));
            return;
        }
        PrintLayoutWithDialog(this, layout, SettingsTextFromPath(file), *m_day.Plan);
    });
    // Notes the position for commitEdits just as the billing grid does, but in its own pair of
    // fields, so one edit per grid can be waiting at the same time.
    connect(m_kmGrid, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (!m_filling) {
            m_kmEditedColumn = column;
            m_kmEditedRow = row;
        }
    });
    connect(m_kmGrid, &QTableWidget::currentCellChanged, this, [this](int, int, int, int) { commitEdits(); });
    connect(m_kmGrid, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu popup(this);
        connect(popup.addAction(QStringLiteral("Export nach Excel")), &QAction::triggered, this, [this] {
            ExportGridToExcel(this, snapshotOf(*m_kmGrid), "KM_Statistik", m_km->exportTitle());
        });
        connect(popup.addAction(QStringLiteral("Direktdruck")), &QAction::triggered, this, [this] {
            const platform::FileResult printed = PrintStringGrid(snapshotOf(*m_kmGrid), 1);
            // A failure without an error text is passed over in silence; only a text from the
            // printing code is shown.
            if (!printed.ok && !printed.error.empty())
                ShowWarning(printed.error);
        });
        popup.exec(m_kmGrid->viewport()->mapToGlobal(at));
    });
}

void Tmehr_edit::chooseYearLevels()
{
    tdaten2* plan = m_day.Plan;
    if (!plan)
        return;
    // The selection works on a copy in the numbering of the Numbers kind. If the dialog is
    // cancelled, neither the model nor the field has changed.
    TAuswahlMenge set = shiftedLevels(m_km->yearLevels(), 1);
    if (!SelectEntitySetOwned(this, *plan, set, EntityKind::Numbers))
        return;
    // The pending edit is applied under the old year levels, because setting new ones may change
    // what its cell stands for.
    commitEdits();
    // Shifts back to plain levels for the model: a chosen member 6 becomes level 5. The unshifted
    // set is kept for the description in the next line, which needs the numbering of the kind.
    m_km->setYearLevels(shiftedLevels(set, -1));
    m_levels->setText(platform::toQString(DescribeSelectionSet(*plan, EntityKind::Numbers, set)));
    fillKM();
}

void Tmehr_edit::chooseLayoutFile()
{
    QFileDialog dialog(this, QStringLiteral("Druckformat"));
    dialog.setObjectName(QStringLiteral("KMDruckformatDatei"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(QStringLiteral("Druckformate (*.ft)"));
    dialog.setDefaultSuffix(QStringLiteral("ft"));
    const std::filesystem::path current = PathFromSettingsText(platform::fromQString(m_layoutFile->text()));
    std::error_code ec;
    // The dialog starts in the folder of the current layout only if that file still exists;
    // otherwise it opens in its default folder.
    if (!current.empty() && std::filesystem::exists(current, ec))
        dialog.setDirectory(platform::toQString(SettingsTextFromPath(current.parent_path())));
    // Accepting only changes the text of the field. The layout is read when printing is requested,
    // and the path is written to the settings by the destructor.
    if (platform::dialogs().modal({"KMDruckformatDatei", &dialog, [&dialog] { return dialog.exec(); }}) ==
            QDialog::Accepted &&
        !dialog.selectedFiles().isEmpty())
        m_layoutFile->setText(dialog.selectedFiles().first());
}

// Returning true consumes the double click, so the line edit does not also select a word. Events
// that are not handled here go on to the base class.
bool Tmehr_edit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && (watched == m_levels || watched == m_layoutFile)) {
        if (watched == m_levels)
            chooseYearLevels();
        else
            chooseLayoutFile();
        return true;
    }
    return platform::FormWindow<QDialog>::eventFilter(watched, event);
}

// Writes the two date fields as well as the grid, so callers need not update them after a step.
// The hint stays visible as long as the model reports that not all days have been recounted.
void Tmehr_edit::fillKM()
{
    m_filling = true;
    m_kmFrom->setText(platform::toQString(m_km->fromText()));
    m_kmTo->setText(platform::toQString(m_km->toText()));
    m_kmHint->setVisible(!m_km->allDaysRecounted());
    const int columns = m_km->columnCount();
    const int rows = m_km->rowCount();
    m_kmGrid->clear();
    m_kmGrid->setColumnCount(columns);
    m_kmGrid->setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            QTableWidgetItem* item = cellItem(m_km->cellText(c, r), m_km->isEditableCell(c, r), m_km->cellColour(c, r));
            // A head cell gets the button colour only when the model has no colour for it, so that
            // coloured heads keep theirs.
            if ((r == 0 || c == 0) && m_km->cellColour(c, r) == kNoCellColour)
                item->setBackground(palette().button());
            m_kmGrid->setItem(r, c, item);
        }
    // The row labels ("Gesamtzahl ...", "Dienstbefreiung ...") and the figures show whole.
    platform::WidenColumnsToContents(*m_kmGrid);
    m_filling = false;
}

// A column of -1 means that no edit is waiting, so calling this often or without need costs
// nothing. Both grids are checked, independently of the page in front.
void Tmehr_edit::commitEdits()
{
    if (m_editedColumn >= 0) {
        const int c = m_editedColumn, r = m_editedRow;
        // Reset before the refill, because resizing the grid can move the current cell and call
        // this method again; the nested call then finds nothing to do. For an edit in column 3,
        // row 5 the local copies keep c = 3 and r = 5, and the item is fetched as item(5, 3).
        m_editedColumn = m_editedRow = -1;
        const QTableWidgetItem* item = m_billing->item(r, c);
        if (item)
            m_model->ApplyThresholdText(c, r, platform::fromQString(item->text()));
        // The refill deletes the item, so its text is read before. Afterwards the cell shows what
        // the model made of the text, and cells that depend on it are up to date as well.
        fillBilling();
    }
    if (m_kmEditedColumn >= 0) {
        const int c = m_kmEditedColumn, r = m_kmEditedRow;
        m_kmEditedColumn = m_kmEditedRow = -1;
        const QTableWidgetItem* item = m_kmGrid->item(r, c);
        if (item)
            m_km->ApplyCellEdit(c, r, platform::fromQString(item->text()));
        // Does for the KM grid what the block above does for billing, and brings the date fields
        // and the hint up to date too.
        fillKM();
    }
}

// --- output ---

platform::GridSnapshot Tmehr_edit::snapshotOf(const QTableWidget& grid) const
{
    platform::GridSnapshot s;
    s.resize(grid.columnCount(), grid.rowCount());
    s.fixedColumns = 1;
    s.fixedRows = 1;
    // The colour tables are indexed by column first and then row, the reverse of
    // QTableWidget::item. They start as black text on white, which remains for cells without a
    // colour of their own.
    s.backgrounds.assign(static_cast<std::size_t>(s.columns), std::vector<std::uint32_t>(static_cast<std::size_t>(s.rows), 0xFFFFFF));
    s.textColours.assign(static_cast<std::size_t>(s.columns), std::vector<std::uint32_t>(static_cast<std::size_t>(s.rows), 0));
    for (int c = 0; c < s.columns; ++c) {
        s.columnWidths[static_cast<std::size_t>(c)] = grid.columnWidth(c);
        for (int r = 0; r < s.rows; ++r) {
            const QTableWidgetItem* item = grid.item(r, c);
            if (!item)
                continue;
            s.setCell(c, r, platform::fromQString(item->text()));
            // An unset brush still returns a colour, black by default, so the style is tested
            // first; without the test uncoloured cells would come out black.
            if (item->background().style() != Qt::NoBrush)
                s.backgrounds[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] =
                    platform::fromQColor(item->background().color());
            if (item->foreground().style() != Qt::NoBrush)
                s.textColours[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] =
                    platform::fromQColor(item->foreground().color());
        }
    }
    return s;
}

// Returns true only when the file has been written. A cancelled dialog and a failed write both
// give false, but only the failure is reported to the user. The page is picked before the modal
// dialog opens, and the snapshot is taken after it closes.
bool Tmehr_edit::saveCsv()
{
    commitEdits();
    const int page = m_pages->currentIndex();
    const QTableWidget* grid = page == kBillingPage ? m_billing : page == kClassPage ? m_classes : m_kmGrid;
    QFileDialog dialog(this, QStringLiteral("als CSV-Datei"));
    dialog.setObjectName(QStringLiteral("CSVDatei"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("CSV-Datei (*.csv)"), QStringLiteral("Alle Dateien (*.*)")});
    // Added by the dialog when the user types a name without an extension.
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(page == kBillingPage ? QStringLiteral("Mehrarbeit_Statistik")
                      : page == kClassPage ? QStringLiteral("Ausfall_Statistik")
                                           : QStringLiteral("KM_Statistik"));
    if (platform::dialogs().modal({"CSVDatei", &dialog, [&dialog] { return dialog.exec(); }}) != QDialog::Accepted ||
        dialog.selectedFiles().isEmpty())
        return false;
    const std::string name = platform::fromQString(dialog.selectedFiles().first());
    if (!SaveGridAsCsv(snapshotOf(*grid), name)) {
        ShowWarning("Die Datei " + name + "\r\n konnte nicht gespeichert werden.");
        return false;
    }
    return true;
}

// The billing and class pages have one topic each, while the KM page has two, depending on the
// survey chosen there.
void Tmehr_edit::helpForPage()
{
    const int page = m_pages->currentIndex();
    ShowManualTopic(page == kBillingPage ? "v_statistik_mehrarbeit.html"
                    : page == kClassPage ? "v_statistik_klassen.html"
                    : m_km->fineSurvey() ? "v_statistik_kmfein.html"
                                         : "v_statistik_km.html");
}

} // namespace korva
