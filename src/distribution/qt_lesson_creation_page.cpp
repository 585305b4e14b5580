/*
 * Shows a grid of classes (rows) by subjects (columns) in which lesson hours are entered, filled
 * from curriculum tables or loaded from a file, and then turned into lesson units. The page holds
 * the widgets, while m_model holds the cell texts, filters and lists. Typed text flows from the
 * grid into the model through itemChanged, and everything else changes the model first and then
 * redraws the grid from it. RebuildMatrix sets up headers and size and must run before writeCells
 * can fill the cells. The flag m_writing marks the page's own grid changes so that the signal
 * handlers ignore them.
 */
#include "distribution/qt_lesson_creation_page.h"

#include "basedata/school_types_logic.h"
#include "checks/qt_statistics_window.h"
#include "distribution/qt_coupling_assistant.h"
#include "distribution/qt_teaching_load_window.h"
#include "plandata/entity_kinds.h"
#include "plandata/plain_message.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_selection_window.h"

#include "platform/dialog_service.h"
#include "platform/qt_colors.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korva {

namespace {

QString lessonCreationQ(const std::string& text) { return platform::toQString(text); }

// A framed label that acts as a button: the filter text is itself the place to click for changing
// the filter.
class FilterLabel : public QLabel {
public:
    FilterLabel(QWidget* parent, std::function<void()> onClick) : QLabel(parent), m_on(std::move(onClick))
    {
        setWordWrap(true);
        setFrameShape(QFrame::StyledPanel);
        setMinimumHeight(20);
    }

protected:
    // Runs on release of whichever mouse button, and an empty callback is tolerated.
    void mouseReleaseEvent(QMouseEvent*) override
    {
        if (m_on)
            m_on();
    }

private:
    std::function<void()> m_on;
};

// Enter and Tab go to the next cell in reading order.
class HoursMatrix : public QTableWidget {
public:
    HoursMatrix(QWidget* parent, std::function<void()> next) : QTableWidget(parent), m_next(std::move(next)) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // These keys end here and do not reach QTableWidget, whose own handling would otherwise
        // act on them as well.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Tab) {
            m_next();
            return;
        }
        QTableWidget::keyPressEvent(event);
    }
    // Qt offers Tab to this method before keyPressEvent. Returning true reports it as used, so the
    // focus stays in the grid even on the last cell, where the cursor has nowhere to go. Backward
    // moves keep the normal behaviour.
    bool focusNextPrevChild(bool next) override
    {
        if (next) {
            m_next();
            return true;
        }
        return QTableWidget::focusNextPrevChild(next);
    }

private:
    std::function<void()> m_next;
};

} // namespace

// Builds the controls first, then connects them, and fills the list and the grid last, because
// both fill methods need the finished widgets. afterCreating may be empty; CreateUnits checks it
// before calling.
LessonCreationPage::LessonCreationPage(QWidget* parent, tdaten2& plan, std::function<void()> afterCreating)
    : QWidget(parent), m_plan(plan), m_model(plan), m_afterCreating(std::move(afterCreating))
{
    setObjectName(QStringLiteral("Unterrichte_anlegen"));
    auto* layout = new QHBoxLayout(this);
    auto* side = new QVBoxLayout;
    layout->addLayout(side);

    auto* show = new QGroupBox(QStringLiteral("Anzeige"), this);
    auto* sl = new QGridLayout(show);
    sl->addWidget(new QLabel(QStringLiteral("F\u00E4cher"), show), 0, 0);
    SubjectFilterLabel = new FilterLabel(show, [this] { chooseFilter(true); });
    SubjectFilterLabel->setObjectName(QStringLiteral("fachfilterlabel"));
    sl->addWidget(SubjectFilterLabel, 0, 1);
    sl->addWidget(new QLabel(QStringLiteral("Klassen"), show), 1, 0);
    ClassFilterLabel = new FilterLabel(show, [this] { chooseFilter(false); });
    ClassFilterLabel->setObjectName(QStringLiteral("Klassenfilterlabel"));
    sl->addWidget(ClassFilterLabel, 1, 1);
    sl->addWidget(new QLabel(QStringLiteral("Spaltenbreite (Pixel) "), show), 2, 0);
    WidthSpin = new QSpinBox(show);
    WidthSpin->setObjectName(QStringLiteral("SpinEdit2"));
    WidthSpin->setRange(10, 99);
    sl->addWidget(WidthSpin, 2, 1);
    side->addWidget(show);

    auto* types = new QGroupBox(QStringLiteral("Geladene Stundentafeln"), this);
    auto* tl = new QVBoxLayout(types);
    SchoolTypes = new QListWidget(types);
    SchoolTypes->setObjectName(QStringLiteral("GeladeneTypen_LB"));
    tl->addWidget(SchoolTypes);
    ImportButton = new QPushButton(QStringLiteral("Stundentafeln importieren"), types);
    ImportButton->setObjectName(QStringLiteral("stundentafelladen"));
    tl->addWidget(ImportButton);
    side->addWidget(types, 1);

    FillButton = new QPushButton(QStringLiteral("Stundenzahlen eintragen"), this);
    FillButton->setObjectName(QStringLiteral("Einheiten_anlegen_btn"));
    CreateButton = new QPushButton(QStringLiteral("Unterrichte erzeugen"), this);
    CreateButton->setObjectName(QStringLiteral("UE_erzeugen_Btn"));
    SaveButton = new QPushButton(QStringLiteral("Matrix speichern"), this);
    SaveButton->setObjectName(QStringLiteral("Button48"));
    LoadButton = new QPushButton(QStringLiteral("Matrix laden"), this);
    LoadButton->setObjectName(QStringLiteral("Button50"));
    CouplingButton = new QPushButton(QStringLiteral("Neue Kopplung"), this);
    CouplingButton->setObjectName(QStringLiteral("Button39"));
    StatisticsButton = new QPushButton(QStringLiteral("Statistik"), this);
    StatisticsButton->setObjectName(QStringLiteral("BitBtn1"));
    for (QPushButton* b : {FillButton, CreateButton, SaveButton, LoadButton, CouplingButton, StatisticsButton})
        side->addWidget(b);
    PatienceLabel = new QLabel(QStringLiteral("Bitte etwas Geduld !"), this);
    PatienceLabel->setObjectName(QStringLiteral("Label25"));
    PatienceLabel->hide();
    side->addWidget(PatienceLabel);
    side->addStretch();

    Matrix = new HoursMatrix(this, [this] { MoveToNextCell(); });
    Matrix->setObjectName(QStringLiteral("Einheiten_grid"));
    Matrix->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(Matrix, 1);

    // Set before the connection below, so that showing the value does not resize the columns. A
    // default width of 120, for example, appears as 99 while the columns stay at 120 until the
    // user changes the number.
    WidthSpin->setValue(std::clamp(Matrix->horizontalHeader()->defaultSectionSize(), 10, 99));
    connect(WidthSpin, &QSpinBox::valueChanged, this, [this](int w) { Matrix->horizontalHeader()->setDefaultSectionSize(w); });
    connect(ImportButton, &QPushButton::clicked, this, [this] { ImportCurriculumTables(); });
    connect(FillButton, &QPushButton::clicked, this, [this] { FillHours(); });
    connect(CreateButton, &QPushButton::clicked, this, [this] { CreateUnits(); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { SaveMatrix(); });
    connect(LoadButton, &QPushButton::clicked, this, [this] { LoadMatrix(); });
    connect(CouplingButton, &QPushButton::clicked, this, [this] {
        ShowCouplingAssistant(this, m_plan, static_cast<int>(AssistantMode::NewCoupling), 0);
        // Runs however the assistant was closed, so the grid is redrawn from the model even if
        // nothing was changed.
        RebuildMatrix();
    });
    connect(StatisticsButton, &QPushButton::clicked, this, [this] { ShowStatistics(this, m_plan); });
    // The signal also fires when writeCells sets text or background, hence the check of m_writing.
    // Grid row and column serve directly as the model's indexes. The text is stored as typed;
    // whether it is acceptable is only tested when the cursor leaves the cell.
    connect(Matrix, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_writing)
            return;
        m_model.Cell(static_cast<std::size_t>(item->row()), static_cast<std::size_t>(item->column())) =
            platform::fromQString(item->text());
    });
    connect(Matrix, &QTableWidget::currentCellChanged, this, [this](int row, int col, int oldRow, int oldCol) {
        if (m_writing)
            return;
        // A cell holding something other than a number keeps the cursor until it is corrected.
        if (oldRow >= 0 && oldCol >= 0 && (oldRow != row || oldCol != col) && oldRow == m_lastRow &&
            oldCol == m_lastCol && !CanLeaveCell()) {
            // Setting the cursor back fires this same signal again. With m_writing set, the inner
            // call returns at once and m_lastRow and m_lastCol still name the refused cell, so the
            // next attempt to leave it is tested too.
            m_writing = true;
            Matrix->setCurrentCell(oldRow, oldCol);
            m_writing = false;
            return;
        }
        // Remembered here because the grid has already moved its cursor when the signal arrives,
        // and CanLeaveCell must look at the cell being left.
        m_lastRow = row;
        m_lastCol = col;
    });

    RefillSchoolTypes();
    RebuildMatrix();
}

void LessonCreationPage::RefillSchoolTypes()
{
    SchoolTypes->clear();
    for (const std::string& name : m_model.SchoolTypeList())
        SchoolTypes->addItem(lessonCreationQ(name));
}

// Takes the class and subject lists as the model has them now. After a filter change the model's
// RebuildLists must therefore come first.
void LessonCreationPage::RebuildMatrix()
{
    SubjectFilterLabel->setText(lessonCreationQ(DescribeSelectionSet(m_plan, EntityKind::Subjects, m_model.SubjectFilter)));
    ClassFilterLabel->setText(lessonCreationQ(DescribeSelectionSet(m_plan, EntityKind::Classes, m_model.ClassFilter)));
    // Clearing and resizing can move the cursor and fire the grid's signals; the handlers must not
    // take that for input.
    m_writing = true;
    Matrix->clear();
    Matrix->setColumnCount(static_cast<int>(m_model.Subjects().size()));
    Matrix->setRowCount(static_cast<int>(m_model.Classes().size()));
    QStringList columns, rows;
    // Column c stands for entry c of Subjects(), and below row r for entry r of Classes(). Cell(r,
    // c) relies on the same order, so the headers must not be sorted separately.
    for (std::size_t s : m_model.Subjects())
        columns << lessonCreationQ(m_plan.subject(s)->Kuerzel.str());
    for (std::size_t k : m_model.Classes())
        rows << lessonCreationQ(m_plan.schoolClass(k)->Kuerzel.str());
    Matrix->setHorizontalHeaderLabels(columns);
    Matrix->setVerticalHeaderLabels(rows);
    m_writing = false;
    // The old position may now belong to another class or subject. With -1 CanLeaveCell agrees to
    // the next move instead of testing an unrelated cell.
    m_lastRow = m_lastCol = -1;
    writeCells();
}

// Copies text and colour of each cell from the model and expects the grid to have the model's size
// already. m_writing is a plain flag without nesting: it is false on return, so a caller that
// needs it afterwards must set it again.
void LessonCreationPage::writeCells()
{
    m_writing = true;
    for (std::size_t r = 0; r < m_model.Classes().size(); ++r)
        for (std::size_t c = 0; c < m_model.Subjects().size(); ++c) {
            QTableWidgetItem* item = Matrix->item(static_cast<int>(r), static_cast<int>(c));
            // After Matrix->clear() there are no items, so they are created on the first pass and
            // reused on later ones.
            if (!item) {
                item = new QTableWidgetItem;
                Matrix->setItem(static_cast<int>(r), static_cast<int>(c), item);
            }
            item->setText(lessonCreationQ(m_model.Cell(r, c)));
            const Color colour = m_model.CellColour(r, c);
            // An empty brush leaves the background to the table's own palette and also removes a
            // colour from an earlier pass.
            item->setBackground(colour == colors::WindowBackground ? QBrush() : QBrush(platform::toQColor(colour)));
        }
    m_writing = false;
}

// Tests the text in the grid at the remembered position, not at the current cell. No remembered
// position or no item there counts as acceptable.
bool LessonCreationPage::CanLeaveCell() const
{
    if (m_lastRow < 0 || m_lastCol < 0)
        return true;
    const QTableWidgetItem* item = Matrix->item(m_lastRow, m_lastCol);
    return !item || LessonCreationPageModel::IsAcceptableCellText(platform::fromQString(item->text()));
}

// Moves right, then to the start of the next row: with 3 columns, (0,2) is followed by (1,0). On
// the last cell, or without a current cell, nothing happens. The move passes through the
// currentCellChanged handler, which may send the cursor back.
void LessonCreationPage::MoveToNextCell()
{
    const int row = Matrix->currentRow();
    const int col = Matrix->currentColumn();
    if (row < 0 || col < 0)
        return;
    if (col + 1 < Matrix->columnCount())
        Matrix->setCurrentCell(row, col + 1);
    else if (row + 1 < Matrix->rowCount())
        Matrix->setCurrentCell(row + 1, 0);
}

void LessonCreationPage::chooseFilter(bool subjects)
{
    // A reference into the model, so the selection window edits the filter in place and no copying
    // back is needed.
    TAuswahlMenge& set = subjects ? m_model.SubjectFilter : m_model.ClassFilter;
    if (!SelectEntitySet(m_plan, subjects ? EntityKind::Subjects : EntityKind::Classes, set))
        return;
    m_model.RebuildLists();
    RebuildMatrix();
}

// Returns false on cancel or an empty selection and then leaves file untouched.
bool LessonCreationPage::chooseFile(bool save, std::string& file)
{
    QFileDialog dialog(this, save ? QStringLiteral("Matrix speichern") : QStringLiteral("Matrix laden"));
    dialog.setObjectName(QString::fromLatin1(kLessonCreationFileDialogName));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Text (*.TXT *.txt)"));
    // When saving, a name typed without an ending gets this one: "Plan" becomes "Plan.TXT".
    dialog.setDefaultSuffix(QStringLiteral("TXT"));
    dialog.selectFile(QStringLiteral("Einheitengitter.txt"));
    if (platform::dialogs().modal({kLessonCreationFileDialogName, &dialog, [&dialog] { return dialog.exec(); }}) !=
            QDialog::Accepted ||
        dialog.selectedFiles().isEmpty())
        return false;
    file = dialog.selectedFiles().first().toStdString();
    return true;
}

void LessonCreationPage::SaveMatrix()
{
    std::string file;
    if (!chooseFile(true, file))
        return;
    if (const std::string error = m_model.SaveMatrix(std::filesystem::path(file)); !error.empty())
        ShowPlainMessage(error);
}

void LessonCreationPage::LoadMatrix()
{
    std::string file;
    if (!chooseFile(false, file))
        return;
    if (const std::string error = m_model.LoadMatrix(std::filesystem::path(file)); !error.empty())
        ShowPlainMessage(error);
    // Also runs after an error, so that the grid shows whatever the model holds then. Headers and
    // size are left as they are.
    writeCells();
}

// Refreshes only the list of school types. The hours reach the grid later, when FillHours is run.
void LessonCreationPage::ImportCurriculumTables()
{
    QFileDialog dialog(this, QStringLiteral("Stundentafeln importieren"));
    dialog.setObjectName(QString::fromLatin1(kCurriculumFileDialogName));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (platform::dialogs().modal({kCurriculumFileDialogName, &dialog, [&dialog] { return dialog.exec(); }}) ==
            QDialog::Accepted &&
        !dialog.selectedFiles().isEmpty()) {
        const CurriculumLoadResult loaded =
            LoadCurriculumFile(m_plan, std::filesystem::path(dialog.selectedFiles().first().toStdString()));
        if (!loaded.message.empty())
            ShowPlainMessage(loaded.message);
    }
    RefillSchoolTypes();
}

// The cells are redrawn whether or not there is a report, since the model may have changed in both
// cases.
void LessonCreationPage::FillHours()
{
    const std::string report = m_model.FillFromCurriculum();
    if (!report.empty())
        ShowPlainMessage(report);
    writeCells();
}

void LessonCreationPage::CreateUnits()
{
    PatienceLabel->show();
    // Paints the label immediately. show() alone only queues the painting, which would wait until
    // the creation below has finished and the label is hidden again.
    PatienceLabel->repaint();
    const LessonCreationResult result = m_model.CreateUnits();
    // Called before the label is hidden and before the message, so the owner's follow-up work is
    // done by the time the user reads the result.
    if (m_afterCreating)
        m_afterCreating();
    PatienceLabel->hide();
    ShowPlainMessage(result.message);
    writeCells();
}

} // namespace korva
