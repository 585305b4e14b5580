/*
 * Builds and runs the modal dialog for the school data: week layout, day and period names, plan
 * headings, schools with their members, and time grids. The edits go to a trial plan held by the
 * logic object. The widgets keep no data of their own: a handler passes the input on, and in most
 * cases a fill or refresh method then redraws from the trial plan. Those methods raise m_filling
 * so that the signals they cause are not taken for user edits. OK hands over through apply, and
 * execute wraps the whole run with the notifications to the rest of the program.
 */
#include "basedata/qt_school_data_dialog.h"

#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_text_input_dialog.h"

#include "plandata/entity_kinds.h"
#include "plandata/form_messages.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/basic_helpers.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "plandata/time_grid.h"
#include "plandata/undo_ring.h"

#include "platform/qt_column_widths.h"
#include "platform/dialog_service.h"
#include "platform/qt_colors.h"
#include "platform/qt_text.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace korva {

namespace {

// Section of the main ini file that loadSettings and saveSettings share, for the window placement,
// the open page and the splitter widths.
constexpr const char* kSchoolDataSection = "Schuldaten";
// Tab index of the "Zeitraster" page. It depends on the order of the addTab calls in the
// constructor, as do the entries of kPageTopics and the cases in pageChanged, so moving a tab
// means changing all of them.
constexpr int kTimeGridPage = 4;
// One page of the manual holds every page of the dialog, each under its own heading.
const char* const kPageTopics[] = {"k_schuldaten.html#stras", "k_schuldaten.html#tagstu", "k_schuldaten.html#bez",
                                   "k_schuldaten.html#schu", "k_schuldaten.html#zeiras"};
// Aqua marks a pause in the layout grid, in the time table and in the chart; fuchsia is the text
// colour on such a cell.
const QColor kAqua(0, 255, 255);
const QColor kFuchsia(255, 0, 255);

// Captions written with byte escapes such as \xE4 are narrow strings like the plan's own texts, so
// both take this conversion before Qt shows them.
QString schoolDataQ(const std::string& text) { return platform::toQString(text); }

// Clears only the editable flag and leaves the item's other flags alone. The caller passes the
// item to setItem, and the table then owns it.
QTableWidgetItem* readOnlyItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// The order is shared with m_members, m_memberLabels and the captions in fillMembers: index 0 is
// teachers, 1 classes, 2 rooms.
const TKLRArt kMemberKinds[3] = {EntityKind::Teachers, EntityKind::Classes, EntityKind::Rooms};

} // namespace

// The bars of every grid for the shown day, side by side.
class TimeGridChartView : public QWidget {
public:
    // The view keeps a reference to the logic and copies nothing, so it shows the state at paint
    // time. refreshTimeGrid therefore only has to call update() on it.
    explicit TimeGridChartView(TSchuldatenLogic& logic, QWidget* parent) : QWidget(parent), m_logic(logic)
    {
        setMinimumSize(120, 200);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        // The chart is fetched anew for each paint. Without columns, or with an empty time span,
        // the method stops here, because both values become divisors below.
        const TimeGridChart chart = m_logic.chart();
        if (chart.columns.empty() || chart.scaleEnd <= chart.scaleStart)
            return;
        const int width = this->width() / static_cast<int>(chart.columns.size());
        // Two pixels stay free at the top and two at the bottom. With a height of 604 and a scale
        // from 480 to 1080 minutes the factor is 1.0, so minute 480 lands at y 2 and minute 1080
        // at y 602.
        const double scale = (height() - 4) / static_cast<double>(chart.scaleEnd - chart.scaleStart);
        auto y = [&](int minutes) { return 2 + static_cast<int>((minutes - chart.scaleStart) * scale); };
        for (std::size_t g = 0; g < chart.columns.size(); ++g) {
            const int x = static_cast<int>(g) * width;
            // Pauses are painted before the periods of the same column, so a bar that overlaps a
            // pause covers it. The minimum height of 1 keeps a very short span visible.
            for (const TimeGridPauseBlock& p : chart.columns[g].pauses)
                painter.fillRect(QRect(x + 2, y(p.from), width - 4, std::max(1, y(p.to) - y(p.from))), kAqua);
            for (const TimeGridBar& bar : chart.columns[g].bars) {
                const QRect box(x + 2, y(bar.start), width - 4, std::max(1, y(bar.end) - y(bar.start)));
                // Odd periods are green and even ones yellow, so that two neighbours with no gap
                // between them can still be told apart.
                painter.fillRect(box, bar.period % 2 == 1 ? QColor(0, 255, 0) : QColor(255, 255, 0));
                painter.setPen(Qt::black);
                // drawRect with a one-pixel pen reaches one pixel past the rectangle on the right
                // and at the bottom; the adjustment keeps the frame inside the filled box.
                painter.drawRect(box.adjusted(0, 0, -1, -1));
                painter.drawText(box, Qt::AlignCenter, QString::number(bar.period));
                painter.drawText(box, Qt::AlignTop | Qt::AlignHCenter, schoolDataQ(FormatClockTime(bar.start)));
                painter.drawText(box, Qt::AlignBottom | Qt::AlignHCenter, schoolDataQ(FormatClockTime(bar.end)));
            }
        }
    }

private:
    TSchuldatenLogic& m_logic;
};

// Builds the pages first and fills them afterwards, since the fill methods reach across pages:
// fillDayLists and refreshTimeGrid, for example, need the widgets of the last tab.
TSchuldaten::TSchuldaten(tdaten2& plan, QWidget* parent)
    : platform::FormWindow<QDialog>(parent), m_logic(std::make_unique<TSchuldatenLogic>(plan))
{
    setObjectName(kSchoolDataFormName);
    setWindowTitle(QStringLiteral("Schuldaten"));
    // Without a usable logic object no widget is created, and PageControl1 stays unset. accept and
    // saveSettings test for that, and execute does not show such a form.
    if (!m_logic->ok())
        return;
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->addTab(buildLayoutPage(), schoolDataQ("Stundenraster der Pl\xE4ne"));
    PageControl1->addTab(buildDaysPage(), QStringLiteral("Daten der Tage und Stunden"));
    PageControl1->addTab(buildHeadingsPage(), QStringLiteral("Planbezeichungen/-beschreibung"));
    PageControl1->addTab(buildSchoolsPage(), QStringLiteral("Schulen"));
    PageControl1->addTab(buildTimeGridPage(), QStringLiteral("Zeitraster"));
    layout->addWidget(PageControl1, 1);
    auto* buttons = new QDialogButtonBox(this);
    // The literal is split because a hex escape takes in as many hex digits as follow: in one
    // piece, the "be" of the word would become part of the escape.
    OkBtn = buttons->addButton(schoolDataQ("\xDC" "bernehmen der \xC4nderungen"), QDialogButtonBox::AcceptRole);
    CancelBtn = buttons->addButton(schoolDataQ("Abbrechen  ohne \xC4nderungen"), QDialogButtonBox::RejectRole);
    QPushButton* help = buttons->addButton(QStringLiteral("Hilfe"), QDialogButtonBox::HelpRole);
    connect(OkBtn, &QPushButton::clicked, this, &TSchuldaten::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &TSchuldaten::reject);
    connect(help, &QPushButton::clicked, this, [this] { ShowManualTopic(m_topic); });
    layout->addWidget(buttons);

    refreshLayout();
    showBoxes();
    fillDayAndPeriodTables();
    fillSchools();
    fillDayLists();
    refreshTimeGrid();
    // The stored page is restored before pageChanged is connected, so the restore does not run
    // that handler; m_page is therefore set by hand at the end, as the page that the first change
    // leaves.
    loadSettings();
    connect(PageControl1, &QTabWidget::currentChanged, this, &TSchuldaten::pageChanged);
    m_page = PageControl1->currentIndex();
}

TSchuldaten::~TSchuldaten() = default;

// --- page "Stundenraster der Pläne" ---

QWidget* TSchuldaten::buildLayoutPage()
{
    // The page is created without a parent; addTab makes it a child of the tab widget, which then
    // owns it.
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    m_split1 = new QSplitter(Qt::Horizontal, page);
    zgrid = new QTableWidget(m_split1);
    zgrid->setObjectName(QStringLiteral("zgrid"));
    zgrid->horizontalHeader()->hide();
    // The pause columns are set to a width of 10 in refreshLayout. A style's default minimum can
    // be larger than that, so the limit is lowered first.
    zgrid->horizontalHeader()->setMinimumSectionSize(6);
    zgrid->verticalHeader()->hide();
    zgrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The user cannot select anything here. A click reports its cell to the logic, and showBoxes
    // then paints the selection that the logic decided on.
    zgrid->setSelectionMode(QAbstractItemView::NoSelection);
    connect(zgrid, &QTableWidget::cellClicked, this, [this](int row, int column) {
        m_logic->selectLayoutCell(row, column);
        showBoxes();
    });

    auto* side = new QWidget(m_split1);
    auto* sideLayout = new QVBoxLayout(side);
    auto* append = new QGroupBox(schoolDataQ("Tag / Stunde anh\xE4ngen"), side);
    auto* appendLayout = new QVBoxLayout(append);
    NewDayBtn = new QPushButton(schoolDataQ("Weiteren Tag anh\xE4ngen"), append);
    NewPeriodBtn = new QPushButton(schoolDataQ("Weitere Stunde anh\xE4ngen"), append);
    appendLayout->addWidget(NewDayBtn);
    appendLayout->addWidget(NewPeriodBtn);
    sideLayout->addWidget(append);
    EditBox = new QGroupBox(side);
    auto* editLayout = new QVBoxLayout(EditBox);
    InsBtn = new QPushButton(EditBox);
    DelBtn = new QPushButton(EditBox);
    editLayout->addWidget(InsBtn);
    editLayout->addWidget(DelBtn);
    auto* kinds = new QHBoxLayout;
    VBtn = new QPushButton(QStringLiteral("V"), EditBox);
    NBtn = new QPushButton(QStringLiteral("N"), EditBox);
    MBtn = new QPushButton(QStringLiteral("M"), EditBox);
    for (QPushButton* b : {VBtn, NBtn, MBtn}) {
        b->setMinimumWidth(36);
        kinds->addWidget(b);
    }
    editLayout->addLayout(kinds);
    NotUsedBtn = new QPushButton(QStringLiteral("Nicht verwenden"), EditBox);
    editLayout->addWidget(NotUsedBtn);
    sideLayout->addWidget(EditBox);
    sideLayout->addStretch(1);
    layout->addWidget(m_split1);

    // The press is carried out first, as the argument, so afterLayoutChange already sees its
    // outcome. The flag true also rebuilds the day ticks and day tabs, which an added day needs.
    connect(NewDayBtn, &QPushButton::clicked, this, [this] { afterLayoutChange(m_logic->appendDay(), true); });
    connect(NewPeriodBtn, &QPushButton::clicked, this, [this] { afterLayoutChange(m_logic->appendPeriod(), true); });
    connect(InsBtn, &QPushButton::clicked, this, [this] { afterLayoutChange(m_logic->pressInsert(), true); });
    connect(DelBtn, &QPushButton::clicked, this, [this] { afterLayoutChange(m_logic->pressDelete(), false); });
    connect(VBtn, &QPushButton::clicked, this, [this] { afterLayoutChange(m_logic->pressKind(kStundenartVormittag), false); });
    connect(NBtn, &QPushButton::clicked, this, [this] { afterLayoutChange(m_logic->pressKind(kStundenartNachmittag), false); });
    connect(MBtn, &QPushButton::clicked, this,
            [this] { afterLayoutChange(m_logic->pressKind(kStundenartNachmittagMP), false); });
    connect(NotUsedBtn, &QPushButton::clicked, this, [this] { afterLayoutChange(m_logic->pressNotUsed(), false); });
    return page;
}

void TSchuldaten::refreshLayout()
{
    // In this grid rows 0 and 1 and column 0 are headings. Day d is in row d + 1, period p in
    // column 2p, and the odd columns are the narrow pause columns: column 3 lies between periods 1
    // and 2.
    const int rows = m_logic->layoutRows(), columns = m_logic->layoutColumns();
    // clear() also drops the selection, so a caller that has this page in view runs showBoxes
    // afterwards to bring the frame back.
    zgrid->clear();
    zgrid->setRowCount(rows);
    zgrid->setColumnCount(columns);
    const QColor grey(128, 128, 128);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            auto* item = readOnlyItem(schoolDataQ(m_logic->layoutCellText(r, c)));
            item->setTextAlignment(Qt::AlignCenter);
            // Heading cells are grey, or aqua where the logic reports a pause. Among the others,
            // even columns take their text colour from the logic, and odd ones are coloured only
            // where a pause is shown.
            if (r < 2 || c == 0) {
                item->setBackground(m_logic->layoutPauseShown(r, c) ? kAqua : grey);
                item->setForeground(Qt::white);
            } else if (c % 2 == 0) {
                item->setForeground(platform::toQColor(m_logic->layoutCellColor(r, c)));
            } else if (m_logic->layoutPauseShown(r, c)) {
                item->setBackground(kAqua);
                item->setForeground(kFuchsia);
            }
            zgrid->setItem(r, c, item);
        }
    zgrid->setColumnWidth(0, 70);
    for (int c = 1; c < columns; ++c)
        zgrid->setColumnWidth(c, c % 2 == 0 ? 30 : 10);
    // The narrow pause columns grow where they mark a pause ("P") and the day names need more.
    platform::WidenColumnsToContents(*zgrid);
}

void TSchuldaten::showBoxes()
{
    // The logic decides from the current selection which buttons make sense and how they are
    // worded; this method only carries that over. An empty caption hides the whole edit box.
    const LayoutBoxes b = m_logic->layoutBoxes();
    NewDayBtn->setVisible(b.appendDayVisible);
    NewPeriodBtn->setVisible(b.appendPeriodVisible);
    EditBox->setVisible(!b.caption.empty());
    EditBox->setTitle(schoolDataQ(b.caption));
    InsBtn->setText(schoolDataQ(b.insertText));
    DelBtn->setText(schoolDataQ(b.deleteText));
    InsBtn->setVisible(b.insertVisible);
    DelBtn->setVisible(b.deleteVisible);
    for (QPushButton* k : {VBtn, NBtn, MBtn, NotUsedBtn})
        k->setVisible(b.kindButtons);
    // The selected row, column or cell is framed.
    zgrid->clearSelection();
    // Modes 1 and 5 mark a day's row, 2 and 6 a period's column, 41 the pause column after a
    // period, 3 a single period cell and 4 the pause cell after it. For day 2 and period 3, mode 3
    // gives row 3, column 6, and mode 4 gives column 7. Other modes mark nothing.
    const int mode = m_logic->mode();
    const int day = m_logic->selectedDay(), period = m_logic->selectedPeriod();
    // In NoSelection mode selectRow and selectColumn have no effect, so the mode is switched for
    // the moment of selecting. MultiSelection toggles what is selected already, which is why the
    // old selection has to be cleared first.
    zgrid->setSelectionMode(QAbstractItemView::MultiSelection);
    if (mode == 1 || mode == 5)
        zgrid->selectRow(day + 1);
    else if (mode == 2 || mode == 6)
        zgrid->selectColumn(2 * period);
    else if (mode == 41)
        zgrid->selectColumn(2 * period + 1);
    else if (mode == 3 || mode == 4)
        zgrid->setCurrentCell(day + 1, mode == 3 ? 2 * period : 2 * period + 1, QItemSelectionModel::Select);
    // Changing the mode back leaves the selection in place and only stops the user from altering
    // it.
    zgrid->setSelectionMode(QAbstractItemView::NoSelection);
}

void TSchuldaten::afterLayoutChange(LayoutResult result, bool rebuildTimeGrids)
{
    // After a failure in the logic the trial plan is no longer used: the dialog closes as rejected
    // before anything is redrawn from it.
    if (m_logic->failed()) {
        done(QDialog::Rejected);
        return;
    }
    // Redrawn even when the plan did not change, because the press may have altered the selection
    // or the boxes.
    refreshLayout();
    showBoxes();
    // The day count, period count or kinds may differ now, so the other pages follow. fillDayLists
    // has to come before refreshTimeGrid, which selects the shown day among the tabs that exist by
    // then.
    if (result == LayoutResult::Changed) {
        fillDayAndPeriodTables();
        if (rebuildTimeGrids)
            fillDayLists();
        refreshTimeGrid();
    }
}

// --- page "Daten der Tage und Stunden" ---

QWidget* TSchuldaten::buildDaysPage()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    DayGrid = new QTableWidget(page);
    DayGrid->setColumnCount(3);
    DayGrid->setHorizontalHeaderLabels({QStringLiteral("Nr."), QStringLiteral("Kurzbez."), QStringLiteral("Langbez.")});
    DayGrid->verticalHeader()->hide();
    PeriodGrid = new QTableWidget(page);
    PeriodGrid->setColumnCount(5);
    PeriodGrid->setHorizontalHeaderLabels({QStringLiteral("Nr."), QStringLiteral("Kurzbez."), QStringLiteral("Langbez."),
                                           QStringLiteral("von (h:min)"), QStringLiteral("bis")});
    PeriodGrid->verticalHeader()->hide();
    layout->addWidget(DayGrid, 1);
    layout->addWidget(PeriodGrid, 2);
    // itemChanged also fires when the program sets a cell, hence the test of m_filling. Table rows
    // count from 0 and days from 1; column 1 is the short name, column 2 the long one.
    connect(DayGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling || item->column() == 0)
            return;
        m_logic->setDayName(static_cast<std::size_t>(item->row() + 1), item->column() == 1,
                            platform::fromQString(item->text()));
    });
    connect(PeriodGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling || item->column() == 0)
            return;
        const auto period = static_cast<std::size_t>(item->row() + 1);
        // The text is copied out first, because the refill at the end replaces the table's items
        // and deletes this one. The item must not be used after that call.
        const std::string text = platform::fromQString(item->text());
        switch (item->column()) {
        case 1: m_logic->setPeriodName(period, true, text); break;
        case 2: m_logic->setPeriodName(period, false, text); break;
        case 3: m_logic->setPeriodStart(period, text); break;
        case 4: m_logic->setPeriodEnd(period, text); break;
        }
        // The stored times show as soon as the edit is taken.
        fillDayAndPeriodTables();
    });
    return page;
}

void TSchuldaten::fillDayAndPeriodTables()
{
    const tdaten2& t = m_logic->trial();
    // The flag is a plain bool without nesting: whoever fills sets it and clears it at the end. A
    // fill method called while another is still filling would clear it too early.
    m_filling = true;
    DayGrid->setRowCount(t.TageZahl);
    for (int d = 1; d <= t.TageZahl; ++d) {
        DayGrid->setItem(d - 1, 0, readOnlyItem(QString::number(d)));
        DayGrid->setItem(d - 1, 1, new QTableWidgetItem(schoolDataQ(t.Tage[static_cast<std::size_t>(d)].Kuerzel)));
        DayGrid->setItem(d - 1, 2, new QTableWidgetItem(schoolDataQ(t.Tage[static_cast<std::size_t>(d)].Name)));
    }
    PeriodGrid->setRowCount(t.StundenProTag);
    for (int p = 1; p <= t.StundenProTag; ++p) {
        const TStunde& s = t.Stunden[static_cast<std::size_t>(p)];
        PeriodGrid->setItem(p - 1, 0, readOnlyItem(QString::number(p)));
        PeriodGrid->setItem(p - 1, 1, new QTableWidgetItem(schoolDataQ(s.Kuerzel)));
        PeriodGrid->setItem(p - 1, 2, new QTableWidgetItem(schoolDataQ(s.Name)));
        // Begin and end are stored as numbers and shown as clock times. The same conversion runs
        // after each edit, so an entry reappears in the standard form.
        PeriodGrid->setItem(p - 1, 3, new QTableWidgetItem(schoolDataQ(FormatClockTime(s.Beginn))));
        PeriodGrid->setItem(p - 1, 4, new QTableWidgetItem(schoolDataQ(FormatClockTime(s.Ende))));
    }
    m_filling = false;
}

// --- page "Planbezeichungen/-beschreibung" ---

QWidget* TSchuldaten::buildHeadingsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // This page is filled once, here. No other page changes these texts, so pageChanged has no
    // case for it.
    const tdaten2& t = m_logic->trial();
    auto addLine = [&](const char* caption, const std::string& value, int width) {
        layout->addWidget(new QLabel(schoolDataQ(caption), page));
        auto* edit = new QLineEdit(schoolDataQ(value), page);
        // setMaxLength cuts a longer text in the field only. The trial plan keeps its value until
        // the user types, since textEdited does not fire for changes made by the program.
        edit->setMaxLength(width);
        layout->addWidget(edit);
        return edit;
    };
    Title1 = addLine("Titel 1", t.PlanTitel1, 80);
    Title2 = addLine("Titel 2", t.PlanTitel2, 80);
    SchoolNumber = addLine("Schulnummer", t.PlanText, 32767);
    layout->addWidget(new QLabel(QStringLiteral("Planbeschreibung"), page));
    Description = new QPlainTextEdit(schoolDataQ(t.PlanInfo), page);
    layout->addWidget(Description, 1);
    connect(Title1, &QLineEdit::textEdited, this, [this](const QString& s) { m_logic->setTitle(1, platform::fromQString(s)); });
    connect(Title2, &QLineEdit::textEdited, this, [this](const QString& s) { m_logic->setTitle(2, platform::fromQString(s)); });
    connect(SchoolNumber, &QLineEdit::textEdited, this,
            [this](const QString& s) { m_logic->setSchoolNumber(platform::fromQString(s)); });
    // QPlainTextEdit has no signal for user edits alone. The connection is made after the initial
    // text was set, so loading the description does not write it back.
    connect(Description, &QPlainTextEdit::textChanged, this,
            [this] { m_logic->setDescription(platform::fromQString(Description->toPlainText())); });
    return page;
}

// --- page "Schulen" ---

QWidget* TSchuldaten::buildSchoolsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    m_split2 = new QSplitter(Qt::Horizontal, page);
    auto* left = new QWidget(m_split2);
    auto* leftLayout = new QVBoxLayout(left);
    SchoolGrid = new QTableWidget(left);
    SchoolGrid->setColumnCount(4);
    SchoolGrid->setHorizontalHeaderLabels(
        {QStringLiteral("Symb."), QStringLiteral("Kurz"), QStringLiteral("Name"), QStringLiteral("Schulnr.")});
    SchoolGrid->verticalHeader()->hide();
    leftLayout->addWidget(SchoolGrid, 1);
    auto* buttons = new QHBoxLayout;
    AddSchoolBtn = new QPushButton(schoolDataQ("Schule hinzuf\xFCgen"), left);
    DeleteSchoolBtn = new QPushButton(left);
    buttons->addWidget(AddSchoolBtn);
    buttons->addWidget(DeleteSchoolBtn);
    buttons->addStretch(1);
    leftLayout->addLayout(buttons);
    auto* members = new QWidget(m_split2);
    auto* membersLayout = new QVBoxLayout(members);
    for (int i = 0; i < 3; ++i) {
        m_memberLabels[i] = new QLabel(members);
        m_members[i] = new QListWidget(members);
        m_members[i]->setToolTip(QStringLiteral("Mit Doppelklick bearbeiten"));
        membersLayout->addWidget(m_memberLabels[i]);
        membersLayout->addWidget(m_members[i], 1);
        // Captured by value: the slot runs long after the loop has ended and needs the kind that
        // belongs to this list.
        const TKLRArt kind = kMemberKinds[i];
        connect(m_members[i], &QListWidget::itemDoubleClicked, this, [this, kind] { editMembers(kind); });
    }
    layout->addWidget(m_split2);

    // The row is -1 when the table loses its current cell, for instance once it is empty. Schools
    // count from 1, so row 0 selects school 1.
    connect(SchoolGrid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (m_filling || row < 0)
            return;
        m_logic->selectSchool(static_cast<std::size_t>(row + 1));
        fillMembers();
    });
    connect(SchoolGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling)
            return;
        // School and text are read before the logic is called, since fillSchools replaces the
        // items of the table. Column 0 is the symbol, which the logic may refuse; columns 1 to 3
        // go on by their number.
        const auto school = static_cast<std::size_t>(item->row() + 1);
        const std::string text = platform::fromQString(item->text());
        if (item->column() == 0)
            m_logic->setSchoolSymbol(school, text);
        else
            m_logic->setSchoolText(school, item->column(), text);
        // A refused symbol and the cut texts show as stored.
        fillSchools();
    });
    // The check comes before the question, so the user is not asked for a symbol that could not be
    // added. A cancelled question or a refused symbol leaves the table as it was.
    connect(AddSchoolBtn, &QPushButton::clicked, this, [this] {
        if (!m_logic->canAddSchool())
            return;
        std::string answer;
        if (!AskForText("Neue Schule eingeben", "Geben Sie den Symbolbuchstaben f\xFCr die neue Schule ein:", answer))
            return;
        if (m_logic->addSchool(answer))
            fillSchools();
    });
    connect(DeleteSchoolBtn, &QPushButton::clicked, this, [this] {
        if (m_logic->deleteCurrentSchool())
            fillSchools();
    });
    return page;
}

void TSchuldaten::fillSchools()
{
    const tdaten2& t = m_logic->trial();
    m_filling = true;
    // With no school at all the empty table is hidden, and the button for adding one remains.
    SchoolGrid->setVisible(t.SchulenZahl > 0);
    SchoolGrid->setRowCount(t.SchulenZahl);
    for (int s = 1; s <= t.SchulenZahl; ++s) {
        const TSchule& school = t.Schulen[static_cast<std::size_t>(s)];
        // The order must match the column headings and the column numbers that the itemChanged
        // handler passes to setSchoolText.
        const std::string values[4] = {school.Zeichen, school.Kuerzel, school.Name, school.Nummer};
        for (int c = 0; c < 4; ++c)
            SchoolGrid->setItem(s - 1, c, new QTableWidgetItem(schoolDataQ(values[c])));
    }
    // School 0 means that none is selected. The cell is set while m_filling is still up, so the
    // selection is only shown and not sent back to the logic; for the same reason fillMembers has
    // to be called directly afterwards.
    if (m_logic->currentSchool() > 0)
        SchoolGrid->setCurrentCell(static_cast<int>(m_logic->currentSchool()) - 1, 0);
    m_filling = false;
    fillMembers();
}

void TSchuldaten::fillMembers()
{
    const tdaten2& t = m_logic->trial();
    const std::size_t school = m_logic->currentSchool();
    // Without a selected school there is nothing to delete and nobody to assign: the button
    // disappears and the three lists are disabled below.
    DeleteSchoolBtn->setVisible(school > 0);
    if (school > 0)
        DeleteSchoolBtn->setText(schoolDataQ(t.Schulen[school].Name + " l\xF6schen"));
    const char* captions[3] = {"Lehrer  (", "Klassen (", "R\xE4ume   ("};
    for (int i = 0; i < 3; ++i) {
        m_members[i]->clear();
        const TAuswahlMenge set = m_logic->schoolMembers(kMemberKinds[i]);
        int count = 0;
        // Entities are numbered from 1 up to and including the count. The counter of members found
        // goes into the label, so that 12 teachers read "Lehrer  (12 )".
        for (std::size_t n = 1; n <= CountEntitiesOfKind(t, kMemberKinds[i]); ++n)
            if (IsSetMember(n, set)) {
                m_members[i]->addItem(schoolDataQ(GetEntityShortName(t, kMemberKinds[i], n)));
                ++count;
            }
        m_memberLabels[i]->setText(schoolDataQ(std::string(captions[i]) + std::to_string(count) + " )"));
        m_members[i]->setEnabled(school > 0);
    }
}

// Finds the list by the position of its kind in kMemberKinds; a kind other than teachers, classes
// or rooms gives a null pointer.
QListWidget* TSchuldaten::MemberList(TKLRArt kind) const
{
    for (int i = 0; i < 3; ++i)
        if (kMemberKinds[i] == kind)
            return m_members[i];
    return nullptr;
}

void TSchuldaten::editMembers(TKLRArt kind)
{
    if (m_logic->currentSchool() == 0)
        return;
    // The selection window works on this local set. The logic receives it only after a
    // confirmation, so a cancel leaves the members unchanged.
    TAuswahlMenge set = m_logic->schoolMembers(kind);
    if (!SelectEntitySet(m_logic->trial(), kind, set))
        return;
    m_logic->setSchoolMembers(kind, set);
    fillMembers();
}

// --- page "Zeitraster" ---

QWidget* TSchuldaten::buildTimeGridPage()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    m_split6 = new QSplitter(Qt::Horizontal, page);
    auto* choice = new QWidget(m_split6);
    auto* choiceLayout = new QVBoxLayout(choice);
    choiceLayout->addWidget(new QLabel(QStringLiteral("Aktuelles Zeitraster"), choice));
    // The minimum stays at Qt's default of 0, which is the first time grid; refreshTimeGrid sets
    // the maximum.
    GridSpin = new QSpinBox(choice);
    choiceLayout->addWidget(GridSpin);
    AddGridBtn = new QPushButton(schoolDataQ("Neues Raster hinzuf\xFCgen"), choice);
    DeleteGridBtn = new QPushButton(schoolDataQ("Aktuelles Raster l\xF6schen"), choice);
    choiceLayout->addWidget(AddGridBtn);
    choiceLayout->addWidget(DeleteGridBtn);
    choiceLayout->addWidget(new QLabel(schoolDataQ("Die Bearbeitung gilt  f\xFCr ..."), choice));
    DayChecks = new QListWidget(choice);
    choiceLayout->addWidget(DayChecks, 1);

    m_split5 = new QSplitter(Qt::Horizontal, m_split6);
    auto* table = new QWidget(m_split5);
    auto* tableLayout = new QVBoxLayout(table);
    DayTabs = new QTabBar(table);
    tableLayout->addWidget(DayTabs);
    TimeTable = new QTableWidget(table);
    TimeTable->setColumnCount(5);
    TimeTable->setHorizontalHeaderLabels({QStringLiteral("Nr."), QStringLiteral("Bez."), QStringLiteral("V/N/M"),
                                          QStringLiteral("von"), QStringLiteral("bis")});
    TimeTable->verticalHeader()->hide();
    // The pause rows are set to a height of 8 in refreshTimeGrid, which a larger default minimum
    // would prevent.
    TimeTable->verticalHeader()->setMinimumSectionSize(6);
    TimeTable->setContextMenuPolicy(Qt::CustomContextMenu);
    tableLayout->addWidget(TimeTable, 1);

    auto* chartPanel = new QWidget(m_split5);
    auto* chartLayout = new QVBoxLayout(chartPanel);
    GridStrip = new QTableWidget(1, 1, chartPanel);
    GridStrip->horizontalHeader()->hide();
    GridStrip->verticalHeader()->hide();
    GridStrip->setFixedHeight(GridStrip->rowHeight(0) + 4);
    GridStrip->setEditTriggers(QAbstractItemView::NoEditTriggers);
    chartLayout->addWidget(GridStrip);
    m_chartDay = new QLabel(chartPanel);
    chartLayout->addWidget(m_chartDay);
    m_chart = new TimeGridChartView(*m_logic, chartPanel);
    chartLayout->addWidget(m_chart, 1);
    layout->addWidget(m_split6);

    connect(GridSpin, qOverload<int>(&QSpinBox::valueChanged), this, [this](int grid) {
        if (m_filling)
            return;
        m_logic->selectGrid(grid);
        refreshTimeGrid();
    });
    // The strip has one column for each grid, so the column is the grid's number. The click goes
    // through the spin box, whose valueChanged handler makes the switch; a click on the current
    // grid changes nothing.
    connect(GridStrip, &QTableWidget::cellClicked, this, [this](int, int column) { GridSpin->setValue(column); });
    connect(AddGridBtn, &QPushButton::clicked, this, [this] {
        m_logic->addTimeGrid();
        refreshTimeGrid();
    });
    connect(DeleteGridBtn, &QPushButton::clicked, this, [this] {
        m_logic->deleteCurrentTimeGrid();
        refreshTimeGrid();
    });
    connect(DayChecks, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // The list row is the item number that the logic expects: 0 is "alle Tage", and row d
        // stands for day d, in the order fillDayLists adds them.
        if (!m_filling)
            m_logic->setDayTicked(static_cast<std::size_t>(DayChecks->row(item)), item->checkState() == Qt::Checked);
    });
    connect(DayTabs, &QTabBar::currentChanged, this, [this](int index) {
        if (m_filling || index < 0)
            return;
        m_logic->showDay(static_cast<std::size_t>(index + 1));
        refreshTimeGrid();
    });
    connect(TimeTable, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling)
            return;
        // The logic counts the rows from 1. The refresh then shows what was really stored and
        // replaces the items, so this one is gone afterwards.
        m_logic->editTimeGridCell(item->row() + 1, item->column(), platform::fromQString(item->text()));
        refreshTimeGrid();
    });
    // Only odd row numbers, counted from 1, toggle a pause: table row 0 is row 1 for the logic and
    // does, while table row 1 is row 2 and does not.
    connect(TimeTable, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        // The time cells are edited by a double click; elsewhere it toggles a pause.
        if ((row + 1) % 2 == 1 && column != 3)
            togglePauseRow(row + 1);
    });
    connect(TimeTable, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // rowAt gives -1 below the last row, which becomes 0 here and is turned away together with
        // the even rows.
        const int row = TimeTable->rowAt(at.y()) + 1;
        if (row <= 0 || row % 2 == 0)
            return;
        QMenu menu(this);
        QAction* toggle = menu.addAction(schoolDataQ("Pause einf\xFCgen/l\xF6schen"));
        // The position is relative to the viewport, not to the table with its header, so the
        // viewport has to map it. A menu closed without a choice returns null and toggles nothing.
        if (menu.exec(TimeTable->viewport()->mapToGlobal(at)) == toggle)
            togglePauseRow(row);
    });
    return page;
}

void TSchuldaten::fillDayLists()
{
    const tdaten2& t = m_logic->trial();
    // Setting a check state, removing tabs and adding the first one all send change signals.
    // Without the flag, they would tick days or switch the shown day in the logic.
    m_filling = true;
    DayChecks->clear();
    auto addCheck = [&](const QString& text, std::size_t item) {
        // Giving the list as parent already appends the entry, so no addItem follows.
        auto* entry = new QListWidgetItem(text, DayChecks);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(m_logic->dayTicked(item) ? Qt::Checked : Qt::Unchecked);
    };
    addCheck(QStringLiteral("alle Tage"), 0);
    while (DayTabs->count() > 0)
        DayTabs->removeTab(0);
    for (std::size_t d = 1; d <= t.TageZahl; ++d) {
        addCheck(schoolDataQ(t.Tage[d].Name), d);
        DayTabs->addTab(schoolDataQ(t.Tage[d].Name));
    }
    m_filling = false;
}

void TSchuldaten::refreshTimeGrid()
{
    const tdaten2& t = m_logic->trial();
    m_filling = true;
    // The maximum comes first, because the spin box would cut a higher value to its old range. The
    // current grid is then limited too: after a deletion with grid 3 current and 2 as the highest
    // number left, grid 2 becomes current.
    GridSpin->setMaximum(std::max(0, static_cast<int>(t.ZeitrasterMax)));
    m_logic->selectGrid(std::min(m_logic->currentGrid(), std::max(0, static_cast<int>(t.ZeitrasterMax))));
    GridSpin->setValue(m_logic->currentGrid());
    const QColor colour = platform::toQColor(TimeGridColor(m_logic->currentGrid()));
    // Grid 0 gets black text and the other grids white; the strip below uses the same rule for its
    // current cell.
    GridSpin->setStyleSheet(QStringLiteral("QSpinBox { background: %1; color: %2; }")
                                .arg(colour.name(), m_logic->currentGrid() == 0 ? QStringLiteral("black")
                                                                                : QStringLiteral("white")));
    // The tab is set only when there are enough of them for the shown day, which counts from 1
    // while the tabs count from 0.
    if (DayTabs->count() >= static_cast<int>(m_logic->shownDay()))
        DayTabs->setCurrentIndex(static_cast<int>(m_logic->shownDay()) - 1);

    // The logic's row count includes row 0, which the table leaves out because it has its own
    // header. Table row r therefore shows row r + 1.
    const int rows = m_logic->timeGridRows() - 1;
    TimeTable->setRowCount(std::max(0, rows));
    for (int r = 0; r < rows; ++r) {
        const TimeGridRow row = m_logic->timeGridRow(r + 1);
        const QString texts[5] = {schoolDataQ(row.number), schoolDataQ(row.name), schoolDataQ(row.kind), schoolDataQ(row.from), schoolDataQ(row.to)};
        for (int c = 0; c < 5; ++c) {
            // The start time can be edited in every row, the end time only in period rows; the
            // remaining columns are for reading.
            const bool editable = c == 3 || (c == 4 && !row.pauseRow);
            auto* item = editable ? new QTableWidgetItem(texts[c]) : readOnlyItem(texts[c]);
            if (c < 3)
                item->setBackground(QColor(192, 192, 192));
            if (c == 2)
                item->setForeground(platform::toQColor(row.kindColor));
            if (row.pauseRow) {
                item->setToolTip(c == 3 ? QString() : QStringLiteral("Pause setzen/l\xF6schen mit Doppellklick"));
                if (c == 3 && row.pause) {
                    item->setBackground(kAqua);
                    item->setForeground(kFuchsia);
                }
            }
            TimeTable->setItem(r, c, item);
        }
        TimeTable->setRowHeight(r, row.pauseRow ? 8 : 22);
    }
    // The grids run from 0 to ZeitrasterMax inclusive, so a highest number of 2 gives three
    // columns. The lower limits keep at least the column of grid 0.
    GridStrip->setColumnCount(std::max(1, static_cast<int>(t.ZeitrasterMax) + 1));
    for (int g = 0; g <= std::max(0, static_cast<int>(t.ZeitrasterMax)); ++g) {
        auto* cell = readOnlyItem(QString::number(g));
        cell->setTextAlignment(Qt::AlignCenter);
        if (g == m_logic->currentGrid()) {
            cell->setBackground(platform::toQColor(TimeGridColor(g)));
            cell->setForeground(g == 0 ? Qt::black : Qt::white);
        }
        GridStrip->setItem(0, g, cell);
        GridStrip->setColumnWidth(g, 28);
    }
    const std::size_t day = m_logic->shownDay();
    // The day is checked against the bounds of the day table before it is used as an index;
    // outside them the heading stays empty.
    m_chartDay->setText(day >= 1 && day <= kMaxTage ? schoolDataQ(t.Tage[day].Name) : QString());
    m_filling = false;
    m_chart->update();
}

void TSchuldaten::togglePauseRow(int row)
{
    // Pauses also appear in the layout grid of the first page, so that is redrawn along with the
    // time table and the chart.
    m_logic->toggleTimeGridPause(row);
    refreshTimeGrid();
    refreshLayout();
}

// --- the dialog as a whole ---

void TSchuldaten::pageChanged(int page)
{
    // m_page still holds the page being left, so the time grids are checked when their page is
    // left for another. It must be updated only after this test.
    if (m_page == kTimeGridPage && page != kTimeGridPage)
        m_logic->checkTimeGrids();
    m_page = page;
    if (page >= 0 && page < static_cast<int>(std::size(kPageTopics)))
        m_topic = kPageTopics[page];
    // An edit on one page can change what another shows, so the page is redrawn from the trial
    // plan when it is opened.
    switch (page) {
    case 0: refreshLayout(); showBoxes(); break;
    case 1: fillDayAndPeriodTables(); break;
    case 3: fillSchools(); break;
    case kTimeGridPage: refreshTimeGrid(); break;
    default: break;
    }
}

void TSchuldaten::keyPressEvent(QKeyEvent* event)
{
    // F1 opens the manual at the topic of the current page. Other keys go on to the base class,
    // which among other things keeps Escape closing the dialog.
    if (event->key() == Qt::Key_F1) {
        ShowManualTopic(m_topic);
        return;
    }
    platform::FormWindow<QDialog>::keyPressEvent(event);
}

void TSchuldaten::accept()
{
    // The argument tells the logic that the time grid page is still open: closing causes no page
    // change, so the check made on leaving that page has not run for the latest edits. If apply
    // fails, the caller gets the same result as for a cancel.
    if (!m_logic->apply(PageControl1 && PageControl1->currentIndex() == kTimeGridPage)) {
        done(QDialog::Rejected);
        return;
    }
    done(QDialog::Accepted);
}

void TSchuldaten::done(int result)
{
    // OK comes here through accept and a cancel through QDialog's reject, so the settings are
    // saved in both cases. The flag keeps a second call from writing them again.
    if (!m_closed) {
        m_closed = true;
        saveSettings();
    }
    platform::FormWindow<QDialog>::done(result);
}

void TSchuldaten::loadSettings()
{
    // This default size and the default widths apply where the ini file is absent or holds no
    // values.
    resize(960, 600);
    int page = 0, split1 = 250, split2 = 180, split5 = 240, split6 = 180;
    if (programState().MainIniFile) {
        RestoreFormPlacement(*programState().MainIniFile, *this, kSchoolDataSection);
        page = programState().MainIniFile->ReadInteger(kSchoolDataSection, "Seite", 0);
        split1 = programState().MainIniFile->ReadInteger(kSchoolDataSection, "Split1", split1);
        split2 = programState().MainIniFile->ReadInteger(kSchoolDataSection, "Split2", split2);
        split5 = programState().MainIniFile->ReadInteger(kSchoolDataSection, "Split5", split5);
        split6 = programState().MainIniFile->ReadInteger(kSchoolDataSection, "Split6", split6);
    }
    // The stored widths are those of the boxes beside the grids and tables.
    const int w = std::max(width() - 40, 400);
    // A width of 960 gives w = 920, so with the default of 250 the grid gets 670. The lower limit
    // of 100 keeps a large stored width from squeezing the grid to nothing.
    m_split1->setSizes({std::max(w - split1, 100), split1});
    m_split2->setSizes({std::max(w - split2, 100), split2});
    // Here the stored width belongs to the left box, so it comes first. The inner splitter shares
    // what remains: 920 - 180 - 240 leaves 500 for the table and 240 for the chart.
    m_split6->setSizes({split6, std::max(w - split6, 100)});
    m_split5->setSizes({std::max(w - split6 - split5, 100), split5});
    // The stored number may not fit the present tabs; outside the range the first page stays open.
    if (page >= 0 && page < PageControl1->count())
        PageControl1->setCurrentIndex(page);
}

void TSchuldaten::saveSettings()
{
    if (!programState().MainIniFile || !PageControl1)
        return;
    SaveFormPlacement(*programState().MainIniFile, *this, kSchoolDataSection);
    programState().MainIniFile->WriteInteger(kSchoolDataSection, "Seite", PageControl1->currentIndex());
    // Counterpart of loadSettings: for three of the splitters the right-hand box is stored, for
    // Split6 the left-hand one. Both methods must agree on the side, or the widths would swap at
    // the next start.
    auto last = [](QSplitter* s) { return s->sizes().isEmpty() ? 0 : s->sizes().back(); };
    programState().MainIniFile->WriteInteger(kSchoolDataSection, "Split1", last(m_split1));
    programState().MainIniFile->WriteInteger(kSchoolDataSection, "Split2", last(m_split2));
    programState().MainIniFile->WriteInteger(kSchoolDataSection, "Split5", last(m_split5));
    programState().MainIniFile->WriteInteger(kSchoolDataSection, "Split6", m_split6->sizes().isEmpty() ? 0 : m_split6->sizes().front());
}

bool TSchuldaten::execute(tdaten2& plan, QWidget* owner)
{
    // Sent before the form is created, and so before its logic object takes over the plan.
    NotifyPlanDataChanged(3);
    bool ok = false;
    {
        // The inner block ends the life of the form, and with it the logic and its trial plan,
        // before the work on the real plan below begins.
        TSchuldaten form(plan, owner);
        // Without a trial copy there is nothing to show; the plan stays as it is.
        if (form.m_logic->ok()) {
            platform::centreBelowStrip(form);
            ok = platform::dialogs().modal({kSchoolDataFormName, &form, [&form] { return form.exec(); }}) ==
                 QDialog::Accepted;
        }
    }
    // The slot sets of the time settings were built on the trial copy's week.
    BuildTimeSettingSlotSets(plan);
    // From the slot sets onwards, the steps run after a cancel as well as after OK. The sets are
    // rebuilt before the message goes out, so receivers that redraw find them matching the plan.
    // The undo steps are dropped in either case.
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    ClearUndoRing();
    return ok;
}

} // namespace korva
