/*
 * Drives the editor page for lesson units, shown either as a list grid or as a class-by-subject
 * matrix. User actions usually commit the cell being edited, let the sheet, the plan functions or
 * an installed dialog change the data, and then call refillAll(), which redraws both views and the
 * marks. The views share one sheet, one plan and the same mark sets; m_matrixShown decides which
 * view currentUnit() reads. Sheet rows count the header as row 0, so a grid row is one less. The
 * order settings must be loaded through entered() before the matrix shows them.
 */
#include "basedata/qt_unit_sheet_page.h"

#include "basedata/condition_box_logic.h"

#include "basedata/base_data_columns.h"
#include "basedata/base_data_operations.h"
#include "basedata/coupling_composition.h"
#include "basedata/couplings.h"
#include "basedata/editor_commands_logic.h"
#include "basedata/qt_base_data_grid.h"
#include "basedata/renumbering.h"
#include "basedata/replace_units.h"
#include "basedata/unit_dialog_hooks.h"
#include "basedata/unit_commands.h"
#include "basedata/unit_matrix_model.h"
#include "basedata/unit_selection.h"
#include "basedata/unit_settings.h"
#include "basedata/unit_sheet_model.h"

#include "planviews/qt_selection_window.h"
#include "planviews/view_services.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/entity_kinds.h"
#include "plandata/groups_schools.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/plan_entries.h"
#include "plandata/program_settings.h"
#include "plandata/selection_sets.h"
#include "plandata/tdaten2.h"

#include "platform/qt_column_widths.h"
#include "platform/dialog_service.h"

#include "platform/qt_text.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include <functional>
#include <string_view>
#include <tuple>

namespace korva {

namespace {

// Captions here hold umlauts as single bytes, such as \xFC for ü. QString's own constructor from
// char* would read them as UTF-8 and spoil them, so text with such bytes has to pass through this
// conversion.
QString unitSheetQ(const std::string& text)
{
    return platform::toQString(text);
}

} // namespace

// The matrix grid asks for the cells it paints; the plain model computes each on demand.
class UnitMatrixTableModel final : public QAbstractTableModel {
public:
    // Keeps only references, so both the plain model and the plan must outlive this object. It
    // stores no cell text of its own: the plain model answers each request from the view.
    UnitMatrixTableModel(const UnitMatrixModel& model, const tdaten2& plan, QObject* parent)
        : QAbstractTableModel(parent), m_model(model), m_plan(plan)
    {
    }
    // A table has no child rows, and Qt expects 0 for a valid parent. The count includes the
    // header row 0, because the headers are ordinary cells here and the view's own headers are
    // hidden.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_model.rowCount(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_model.columnCount(); }
    // Typed text goes to the sheet, which decides; the cell then shows what the plan holds.
    std::function<bool(int row, int column, const std::string& text)> commit;
    // Decides which cells open an editor. Row 0 and column 0 are headings, and a position without
    // a class or subject behind it stays read-only too. In an empty block, where unitAt() gives 0,
    // just the teacher cell can be edited, since entering a teacher is what creates the unit.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        if (index.row() <= 0 || index.column() <= 0 || !m_model.classAt(UnitMatrixModel::classPositionOfRow(index.row())) ||
            !m_model.subjectAt(UnitMatrixModel::subjectPositionOfColumn(index.column())))
            return f;
        // A block is two rows by two columns. Sub-cell 0 is the teacher, 1 the hours, 2 the
        // coupling name and 3 the mark, which is clicked and not typed.
        const int sub = UnitMatrixModel::subCell(index.row(), index.column());
        const std::size_t unit = m_model.unitAt(index.row(), index.column());
        // The teacher always (it makes the unit), the hours of a unit, the name of a coupling.
        const bool editable = sub == 0 || (sub == 1 && unit != 0) || (sub == 2 && unit != 0 && !m_model.cellText(index.row(), index.column()).empty());
        return editable ? f | Qt::ItemIsEditable : f;
    }
    // Hands the text to the page through commit and passes back whether it was taken. No
    // dataChanged is emitted here; commitMatrixCell() queues a full refill that brings the view up
    // to date, also after refused text. Until commit is set, each edit is refused.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || !commit)
            return false;
        return commit(index.row(), index.column(), platform::fromQString(value.toString()));
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The editor opens with the same text the cell shows, because display and edit role share
        // one answer.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return unitSheetQ(m_model.cellText(index.row(), index.column()));
        if (role == Qt::ForegroundRole && UnitMatrixModel::subCell(index.row(), index.column()) == 3)
            return QColor(Qt::magenta);
        // Paints the heading cells grey, which stands in for the hidden header views.
        if (role == Qt::BackgroundRole && (index.row() == 0 || index.column() == 0))
            return QColor(0xC0, 0xC0, 0xC0);
        // Over a block's teacher: the other teachers of that class and subject.
        if (role == Qt::ToolTipRole && index.row() > 0 && index.column() > 0 &&
            UnitMatrixModel::subCell(index.row(), index.column()) == 0) {
            const std::string hint = MatrixTeacherHint(m_plan, m_model.classAt(UnitMatrixModel::classPositionOfRow(index.row())),
                                                       m_model.subjectAt(UnitMatrixModel::subjectPositionOfColumn(index.column())),
                                                       m_model.cellText(index.row(), index.column()));
            // An invalid QVariant tells Qt that there is no tooltip, so no empty bubble appears
            // over a block without a hint.
            return hint.empty() ? QVariant() : QVariant(unitSheetQ(hint));
        }
        return {};
    }
    // Announces a complete change although nothing is stored here: the plain model may have other
    // rows, columns and texts since the last paint. The view loses its current cell by this, so
    // whoever needs the current unit must read it before a refill.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    const UnitMatrixModel& m_model;
    const tdaten2& m_plan;
};

// Builds the whole page once: three rows of controls, the list grid, the matrix with its teacher
// panel, and the small coupling panel. Only the widgets and connections are made here; the
// contents come with entered() and refillAll(). The sheet and the settings are held by reference
// and must outlive the page.
UnitSheetPage::UnitSheetPage(UnitSheet& sheet, BaseDataGrid* grid, EditorSettings& settings, QWidget* parent)
    : QWidget(parent), m_sheet(sheet), m_settings(settings), m_grid(grid)
{
    setObjectName(QStringLiteral("Unte"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* box = m_selectionBox = new QWidget(this);
    box->setObjectName(QStringLiteral("Einheitenauswahl"));
    // Three rows, so that the page stays narrow enough for a small screen: the choice of units
    // above, the chosen sets in the middle, the marks and couplings below.
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(2, 2, 2, 2);
    rows->setSpacing(2);
    auto* choice = new QHBoxLayout;
    auto* sets = new QHBoxLayout;
    auto* marks = new QHBoxLayout;
    rows->addLayout(choice);
    rows->addLayout(sets);
    rows->addLayout(marks);
    // The button helper below captures this pointer by reference. Pointing it at another layout
    // therefore sends the buttons made afterwards into that row, and the order of the calls is the
    // order on the screen.
    QHBoxLayout* row = choice;
    // The helper lives only while the constructor runs, so it may capture everything by reference.
    // The run functions stay connected for the life of the page and must capture by value, as they
    // do with this and a key.
    auto button = [&](const char* name, const char* caption, const char* hint, std::function<void()> run) {
        auto* b = new QPushButton(unitSheetQ(caption), box);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(unitSheetQ(hint));
        connect(b, &QPushButton::clicked, this, std::move(run));
        row->addWidget(b);
        return b;
    };
    button("Listendarstellung", "Liste", "Listendarstellung", [this] { showList(); });
    button("Matrixdarstellung", "Matrix", "Matrixdarstellung", [this] { showMatrix(); });
    button("AlleEinheiten", "Alle Einheiten", "Alle Unterrichtseinheiten anzeigen", [this] { showAllUnits(); });
    // The units of the current unit's class, teacher, subject or coupling.
    for (const auto& [name, caption, hint, key] :
         {std::tuple{"aktKlasse", "Klasse", "Unterrichtseinheiten aktuelle Klasse", 'k'},
          std::tuple{"aktLehrkraft", "Lehrkraft", "Unterrichtseinheiten aktuelle Lehrkraft", 'l'},
          std::tuple{"aktFach", "Fach", "Unterrichtseinheiten aktuelles Fach", 'f'},
          std::tuple{"aktKopplung", "Kopplung", "Unterrichtseinheiten der aktuellen Kopplung", 'x'}}) {
        // Copied into a plain variable because a lambda cannot capture a structured binding before
        // C++20, and the button needs the key long after the loop has ended.
        const char k = key;
        button(name, caption, hint, [this, k] {
            // The order of the tests matters: the cell being edited is committed before the filter
            // reads the current unit, and the list is redrawn only if the filter was applied. In
            // the matrix these buttons do nothing.
            if (!m_matrixShown && m_grid->commitPending() && m_sheet.filterByUnit(currentUnit(), k))
                refillAll();
        });
    }
    button("neuue", "Neue Einheit", "Neue Unterrichtseinheit", [this] { newUnit(); });
    button("AuswahlSpeichern", "Auswahl speichern", "Momentane Einheitenliste zwischenspeichern",
           [this] { saveSelection(); });
    // The literal is split after \xFC because a hex escape takes in every hex digit that follows:
    // "\xFCck" would be read as \xFCc and then k. The other split captions here have the same
    // reason.
    m_back = button("Zurueck", "zur\xFC" "ck", "Gespeicherte Einheitenliste zur\xFC" "ckholen", [this] { restoreSelection(); });
    m_back->setEnabled(false);
    row->addStretch();
    row = sets;
    // "K" runs the filter of the current column's kind; its caption follows the last cell chosen
    // in a class, teacher, subject or coupling column.
    m_currentFilter = button("aktfilter_speed", "K", "Einheiten der(des) akuellen Klasse/Lehrkraft/Fachs", [this] {
        if (m_matrixShown || m_grid->currentColumn() < 0)
            return;
        const char key = m_sheet.keyOfColumn(m_grid->currentColumn());
        // Remembered before the filter runs, because the refill may move the current cell.
        const int column = m_grid->currentColumn();
        if (std::string_view("fklx").find(key) != std::string_view::npos && m_grid->commitPending() &&
            m_sheet.filterByUnit(currentUnit(), key)) {
            refillAll();
            // Returns to the same column, so that pressing the button again filters by the same
            // kind. Without a current row currentRow() is -1, and max() turns that into row 0; an
            // empty list is left without a cell.
            if (m_grid->rowCount() > 0)
                m_grid->setCurrentCell(std::max(0, m_grid->currentRow()), column);
        }
    });
    // A long coupling name must not widen the row.
    m_currentFilter->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("WWWWWWWWWW")));
    button("UEFilter", "Filter ...", "Einheiten \xFC" "ber Klassen-, Lehrer-, und Fachfilter ausw\xE4hlen",
           [this] { chooseUnitsByFilter(); });
    for (const auto& [name, caption, hint, key] :
         {std::tuple{"KlassenAuswahl", "Klassen ...", "Klassen ausw\xE4hlen", 'k'},
          std::tuple{"LehrerAuswahl", "Lehrkr\xE4" "fte ...", "Lehrkr\xE4" "fte ausw\xE4hlen", 'l'},
          std::tuple{"FaecherAuswahl", "F\xE4" "cher ...", "F\xE4" "cher ausw\xE4hlen", 'f'},
          std::tuple{"KopplungenAuswahl", "Kopplungen ...", "Kopplungen f\xFCr die Anzeige ausw\xE4hlen", 'x'}}) {
        const char k = key;
        button(name, caption, hint, [this, k] { chooseUnitFilter(k); });
    }
    row->addStretch();
    row = marks;
    button("Koppeln", "Markierte Einheiten koppeln", "Die markierten Einheiten zu einer Kopplung verbinden",
           [this] { coupleMarkedUnits(); });
    button("Entkoppeln", "Aus Kopplung l\xF6sen", "Die aktuelle Einheit aus ihrer Kopplung l\xF6sen", [this] {
        // Works for both views, since currentUnit() asks the one that is shown. The commit stands
        // first so that the unit is read after the typed text has been taken.
        if (m_grid->commitPending() && m_sheet.decoupleUnit(currentUnit()))
            refillAll();
    });
    button("KopplungAufloesen", "Kopplung aufl\xF6sen", "Die Kopplung der aktuellen Einheit in Einzeleinheiten zerlegen",
           [this] {
               if (m_grid->commitPending() && m_sheet.splitCoupling(currentUnit()))
                   refillAll();
           });
    m_deleteAll = button("AlleUVloeschen", "Alle angezeigten l\xF6schen", "Alle angezeigten Unterrichtseinheiten l\xF6schen",
                         [this] { deleteAllShownUnits(); });
    row->addWidget(new QLabel(QStringLiteral("Sortiert nach"), box));
    m_sort = new QComboBox(box);
    m_sort->setObjectName(QStringLiteral("SortiertNach"));
    m_sort->addItems({QStringLiteral("Klassen"), QStringLiteral("Lehrern"), unitSheetQ("F\xE4" "chern")});
    // Uses activated, which is sent for a choice by the user only. The setCurrentIndex() in
    // entered() therefore does not sort again. The combo box counts from 0 and the sort keys from
    // 1, so "Lehrern" at index 1 becomes key 2.
    connect(m_sort, &QComboBox::activated, this, [this](int index) { sortBy(index + 1); });
    row->addWidget(m_sort);
    m_markedBox = new QComboBox(box);
    m_markedBox->setObjectName(QStringLiteral("Markiertbox"));
    m_markedBox->setStyleSheet(QStringLiteral("QComboBox { color: magenta; }"));
    row->addWidget(m_markedBox, 1);
    m_uniformNames = new QCheckBox(QStringLiteral("D-Bezeichner einheitlich"), box);
    m_uniformNames->setObjectName(QStringLiteral("DBezeichnerEinheitlich"));
    m_uniformNames->setToolTip(unitSheetQ("Sollen die Druckbezeichner innerhalb einer Kopplung f\xFCr einen Lehrer einheitlich sein?"));
    // The setting belongs to the shared services and not to this page. The box is therefore
    // redrawn from that value, which also corrects its colour.
    connect(m_uniformNames, &QCheckBox::toggled, this, [this](bool on) {
        basedataServices().UniformPrintNames = on;
        showUniformNames();
    });
    row->addWidget(m_uniformNames);
    m_qualifiedToggle = new QPushButton(QStringLiteral("Lehrerliste ausblenden"), box);
    m_qualifiedToggle->setObjectName(QStringLiteral("vedit2_box_btn"));
    // Reads the wish at the moment of the click, so one button both shows and hides the panel;
    // updateMatrixControls() changes its caption to match.
    connect(m_qualifiedToggle, &QPushButton::clicked, this, [this] { setQualifiedPanelShown(!m_qualifiedWanted); });
    m_qualifiedToggle->hide();
    row->addWidget(m_qualifiedToggle);
    m_clearMarks = new QPushButton(unitSheetQ("Alle Markierungen l\xF6schen"), box);
    m_clearMarks->setObjectName(QStringLiteral("AlleMarkierungenloeschen"));
    connect(m_clearMarks, &QPushButton::clicked, this, &UnitSheetPage::clearMarks);
    row->addWidget(m_clearMarks);
    row->addStretch();
    layout->addWidget(box);

    // The page becomes the parent of the grid it was given and so deletes it with its other
    // children. The grid must not be deleted by its maker afterwards.
    m_grid->setParent(this);
    layout->addWidget(m_grid, 1);
    // This signal already counts in sheet rows, with the header as row 0, unlike the cellClicked
    // signal below. The position is a global one, so it is mapped into the page for the coupling
    // panel and used as it is for the popup.
    connect(m_grid, &BaseDataGrid::contextMenuOnSheet, this, [this](int r, int column, const QPoint& where) {
        // The coupling-name column shows what the coupling is made of instead of a popup.
        const std::size_t unit = m_sheet.entryOfRow(r);
        if (r > 0 && m_sheet.keyOfColumn(column) == 'x' && m_sheet.plan().unit(unit)) {
            showCouplingComposition(unit, mapFromGlobal(where));
            return;
        }
        if (QMenu* menu = prepareListPopup(r, column))
            menu->popup(where + QPoint(10, 10));
    });
    connect(m_grid, &BaseDataGrid::cellDoubleClickedOnSheet, this, [this](int r, int column) { listDoubleClicked(r, column); });
    QHeaderView* header = m_grid->horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this,
            [this, header](const QPoint& at) { headerRightClicked(header->logicalIndexAt(at)); });
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) { headerLeftClicked(column); });
    // An empty cell or a column of another kind leaves the last caption standing. The item is
    // tested for null because the current cell can become row -1 or a cell that has no item.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int r, int column) {
        const QTableWidgetItem* cell = m_grid->item(r, column);
        if (column >= 0 && cell && !cell->text().isEmpty() &&
            std::string_view("fklx").find(m_sheet.keyOfColumn(column)) != std::string_view::npos)
            m_currentFilter->setText(cell->text());
    });
    // A click into the mark column toggles the unit's mark (and its coupling's).
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int r, int column) {
        // QTableWidget counts the rows without the header, so grid row 0 is sheet row 1.
        if (column == 0)
            toggleMarkOfRow(r + 1);
    });

    // Must exist before the table model below, which keeps a reference to this object. Replacing
    // it later would leave that reference dangling; new data is brought in by invalidate() and
    // reset() instead.
    m_matrixModel = std::make_unique<UnitMatrixModel>(sheet.plan());
    // The model receives pointers to the sheet's own mark sets, so marks toggled in either view
    // are the same marks.
    m_matrixModel->setMarks(&m_sheet.marks(), &m_sheet.teacherMarks());
    m_matrixTable = new UnitMatrixTableModel(*m_matrixModel, m_sheet.plan(), this);
    m_matrix = new QTableView(this);
    m_matrix->setObjectName(QStringLiteral("veditgrid2"));
    m_matrix->setModel(m_matrixTable);
    m_matrix->horizontalHeader()->hide();
    m_matrix->verticalHeader()->hide();
    // Double click is left out of the edit triggers because it opens the teacher selection
    // instead.
    m_matrix->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_matrixTable->commit = [this](int r, int column, const std::string& text) { return commitMatrixCell(r, column, text); };
    m_matrix->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_matrix, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = m_matrix->indexAt(at);
        if (QMenu* menu = index.isValid() ? prepareMatrixPopup(index.row(), index.column()) : nullptr)
            menu->popup(m_matrix->viewport()->mapToGlobal(at));
    });
    connect(m_matrix, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // Heading cells need no test here, since chooseMatrixTeacher() itself refuses row 0 and
        // column 0.
        if (UnitMatrixModel::subCell(index.row(), index.column()) == 0)
            chooseMatrixTeacher(index.row(), index.column());
    });
    m_matrix->horizontalHeader()->setDefaultSectionSize(28);
    m_matrix->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    // A click on the fourth cell of a block is the matrix's counterpart to a click into the list's
    // mark column.
    connect(m_matrix, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.row() > 0 && index.column() > 0 && UnitMatrixModel::subCell(index.row(), index.column()) == 3) {
            m_sheet.toggleMark(m_matrixModel->unitAt(index.row(), index.column()));
            refillAll();
        }
    });
    // Must follow setModel(), which gives the view a new selection model; a connection made
    // earlier would hang on the old one. Moving within the matrix thus keeps the teacher panel on
    // the subject of the current column.
    connect(m_matrix->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        if (index.isValid())
            showQualifiedTeachers(m_matrixModel->subjectAt(UnitMatrixModel::subjectPositionOfColumn(index.column())));
    });
    m_matrixSplitter = new QSplitter(Qt::Horizontal, this);
    m_matrixSplitter->setObjectName(QStringLiteral("MatrixSplitter"));
    m_matrixSplitter->addWidget(m_matrix);
    m_qualifiedPanel = new QWidget(m_matrixSplitter);
    m_qualifiedPanel->setObjectName(QStringLiteral("Lehrerfakultas"));
    auto* panel = new QVBoxLayout(m_qualifiedPanel);
    panel->setContentsMargins(2, 2, 2, 2);
    m_qualifiedCaption = new QLabel(QStringLiteral("Lehrer mit Fakultas"), m_qualifiedPanel);
    m_qualifiedCaption->setObjectName(QStringLiteral("FakultasCaption"));
    panel->addWidget(m_qualifiedCaption);
    auto* heads = new QLabel(QStringLiteral("Le.   Hat  Ziel"), m_qualifiedPanel);
    heads->setFont(QFont(QStringLiteral("Monospace")));
    panel->addWidget(heads);
    m_qualified = new QListWidget(m_qualifiedPanel);
    m_qualified->setObjectName(QStringLiteral("FakultasListe"));
    // The lines are columns of fixed width.
    QFont fixed(QStringLiteral("Monospace"));
    // If no font named "Monospace" is installed, the hint makes Qt prefer another fixed-pitch
    // font. With a proportional one the columns padded by blanks would no longer line up.
    fixed.setStyleHint(QFont::TypeWriter);
    m_qualified->setFont(fixed);
    heads->setFont(fixed);
    panel->addWidget(m_qualified, 1);
    auto* hide = new QPushButton(QStringLiteral("Ausblenden"), m_qualifiedPanel);
    hide->setObjectName(QStringLiteral("Button1"));
    connect(hide, &QPushButton::clicked, this, [this] { setQualifiedPanelShown(false); });
    panel->addWidget(hide);
    m_matrixSplitter->addWidget(m_qualifiedPanel);
    // Additional width goes to the matrix, at index 0, while the teacher panel at index 1 keeps
    // its size. The indexes follow the order in which the two were added to the splitter.
    m_matrixSplitter->setStretchFactor(0, 1);
    m_matrixSplitter->setStretchFactor(1, 0);
    layout->addWidget(m_matrixSplitter, 1);
    m_matrixSplitter->hide();

    // The context lets F7 work while the focus is on the page or one of its children, such as the
    // grid or the matrix, and keeps it from acting elsewhere in the window.
    auto* mark = new QShortcut(QKeySequence(Qt::Key_F7), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(mark, &QShortcut::activated, this, &UnitSheetPage::toggleMarkOfCurrentUnit);

    m_compositionPanel = new QFrame(this);
    m_compositionPanel->setObjectName(QStringLiteral("Kopplungspanel"));
    static_cast<QFrame*>(m_compositionPanel)->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* compositionLayout = new QVBoxLayout(m_compositionPanel);
    compositionLayout->setContentsMargins(2, 2, 2, 2);
    m_compositionGrid = new QTableWidget(m_compositionPanel);
    m_compositionGrid->setObjectName(QStringLiteral("kopgrid"));
    m_compositionGrid->horizontalHeader()->hide();
    m_compositionGrid->verticalHeader()->hide();
    m_compositionGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_compositionGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_compositionGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The filter sees the grid lose the focus, which hides the panel. This depends on
    // showCouplingComposition() giving the focus to the grid after showing it.
    m_compositionGrid->installEventFilter(this);
    compositionLayout->addWidget(m_compositionGrid);
    m_compositionPanel->hide();
}

bool UnitSheetPage::eventFilter(QObject* watched, QEvent* event)
{
    // The panel is a glance only: it goes as soon as the user works elsewhere.
    if (watched == m_compositionGrid && event->type() == QEvent::FocusOut)
        m_compositionPanel->hide();
    // The event is only observed. Passing it on lets the grid handle its loss of focus as usual.
    return QWidget::eventFilter(watched, event);
}

// Fills the small grid with one row per class and one column per teacher, sizes the panel to fit
// exactly and places it near the given point, which is in page coordinates. Without a class in the
// composition nothing is shown.
void UnitSheetPage::showCouplingComposition(std::size_t unit, const QPoint& at)
{
    const CouplingComposition composition = BuildCouplingComposition(m_sheet.plan(), unit);
    if (composition.classes.empty())
        return;
    const tdaten2& plan = m_sheet.plan();
    QTableWidget& grid = *m_compositionGrid;
    grid.clear();
    grid.setRowCount(static_cast<int>(composition.classes.size()) + 1);
    grid.setColumnCount(static_cast<int>(composition.teachers.size()) + 1);
    // Each item is handed to the grid, which owns it and deletes it at the next clear(). The first
    // row and column are headings and turn grey, which is also why the empty corner gets an item.
    auto put = [&grid](int row, int column, const std::string& text) {
        auto* cell = new QTableWidgetItem(unitSheetQ(text));
        if (row == 0 || column == 0)
            cell->setBackground(QColor(0xC0, 0xC0, 0xC0));
        grid.setItem(row, column, cell);
    };
    put(0, 0, {});
    for (std::size_t c = 0; c < composition.teachers.size(); ++c)
        put(0, static_cast<int>(c) + 1, EntityShortName(plan, EntityKind::Teachers, composition.teachers[c]));
    for (std::size_t r = 0; r < composition.classes.size(); ++r) {
        put(static_cast<int>(r) + 1, 0, EntityShortName(plan, EntityKind::Classes, composition.classes[r]));
        for (std::size_t c = 0; c < composition.teachers.size(); ++c)
            put(static_cast<int>(r) + 1, static_cast<int>(c) + 1, composition.cells[r][c]);
    }
    // 36 by 20 pixels on a screen of 96 dots per inch, more on a finer one.
    const double scale = logicalDpiX() > 0 && logicalDpiX() != 96 ? logicalDpiX() / 96.0 : 1.0;
    const int columnWidth = static_cast<int>(36 * scale), rowHeight = static_cast<int>(20 * scale);
    const int line = grid.showGrid() ? 1 : 0;
    // A header view does not let a section go below its minimum size. Without the lower limit the
    // columns and rows could come out larger than calculated, and with the scroll bars off the
    // last ones would be cut.
    grid.horizontalHeader()->setMinimumSectionSize(1);
    grid.verticalHeader()->setMinimumSectionSize(1);
    for (int c = 0; c < grid.columnCount(); ++c)
        grid.setColumnWidth(c, columnWidth);
    for (int r = 0; r < grid.rowCount(); ++r)
        grid.setRowHeight(r, rowHeight);
    // The panel's frame and margins come on top of the grid's client size.
    const int chrome = 2 * 2 + 2 * static_cast<QFrame*>(m_compositionPanel)->frameWidth();
    // Three teachers and two classes at 96 dots per inch make four columns and three rows with the
    // headings. With grid lines that is 37 * 4 + 1 + 4 = 153 pixels across and 21 * 3 + 1 + 4 = 68
    // down, each plus chrome.
    const int width = (columnWidth + line) * grid.columnCount() + line + 4 + chrome;
    const int height = (rowHeight + line) * grid.rowCount() + line + 4 + chrome;
    m_compositionPanel->resize(width, height);
    int left = 0;
    if (m_matrixShown) {
        const int qualified = m_qualifiedPanel->isVisible() ? m_qualifiedPanel->width() : 0;
        // In the matrix the panel goes to the right of the point if it fits and to the left
        // otherwise. With a matrix of 800, no teacher panel and a width of 160, x = 600 gives 785
        // against 765 and the panel starts at 605; x = 650 gives 785 against 815 and it starts at
        // 485.
        left = m_matrix->width() - qualified - 15 < width + at.x() + 5 ? at.x() - width - 5 : at.x() + 5;
    } else {
        left = at.x() - width - 10;
    }
    const int top = std::max(1, std::min(at.y() - height - 10, this->height() - height - 3)) + m_selectionBox->height();
    // Keeps the panel inside the page whatever was calculated above. The max() with 0 matters when
    // the panel is larger than the page: std::clamp requires that its upper limit is not below the
    // lower one.
    m_compositionPanel->move(std::clamp(left, 0, std::max(0, this->width() - width)),
                             std::clamp(top, 0, std::max(0, this->height() - height)));
    m_compositionPanel->show();
    m_compositionPanel->raise();
    m_compositionGrid->setFocus();
}

// Runs the installed coupling assistant: mode 0 makes a new coupling and needs no unit, 1 splits a
// unit, 2 edits a coupling. The callers need no commit or refill of their own, because both happen
// here.
void UnitSheetPage::openCouplingAssistant(int mode, std::size_t unit)
{
    const UnitDialogHooks& hooks = unitDialogHooks();
    if (!hooks.couplingAssistant || !m_grid->commitPending())
        return;
    // Tested after the commit, since the typed text may have completed the unit or changed it.
    if (mode != 0 && (unit == 0 || !IsUnitComplete(m_sheet.plan(), unit))) {
        platform::dialogs().message({"Es ist keine Einheit ausgew\xE4hlt!", {}});
        return;
    }
    hooks.couplingAssistant(m_sheet.plan(), mode, mode == 0 ? 0 : unit);
    // The assistant may have renumbered every unit: the list is built afresh.
    m_sheet.rebuild(0);
    refillAll();
}

// Opens the installed exchange window for one unit. In mode 0 the second argument of the hook is a
// unit number, while superviseTrainee() passes a teacher number with mode 2.
void UnitSheetPage::searchExchangeTeacher(std::size_t unit)
{
    const UnitDialogHooks& hooks = unitDialogHooks();
    if (!hooks.teacherExchange || !m_grid->commitPending())
        return;
    tdaten2& plan = m_sheet.plan();
    // The window works on the whole unit table; an empty unit at its end has no place there.
    while (plan.EinheitenZahl > 0 && !IsUnitComplete(plan, plan.EinheitenZahl))
        DeleteLessonUnit(plan, plan.EinheitenZahl, true);
    // Tested again after the clearing, because the requested unit may itself have been one of the
    // incomplete ones at the end.
    if (IsUnitComplete(plan, unit))
        hooks.teacherExchange(plan, unit, 0);
    // Done even if the window was not opened, since the clearing alone may have removed units that
    // the list still shows.
    m_sheet.rebuild(0);
    refillAll();
}

// Opens the same exchange window for the teacher of the current unit. Without a current unit or
// teacher the window stays closed, but the list is still rebuilt because of the clearing.
void UnitSheetPage::superviseTrainee()
{
    const UnitDialogHooks& hooks = unitDialogHooks();
    if (!hooks.teacherExchange || !m_grid->commitPending())
        return;
    tdaten2& plan = m_sheet.plan();
    const TEinheit* e = plan.unit(currentUnit());
    // The number is copied out now, because the clearing below may delete the very unit that e
    // points to.
    const std::size_t teacher = e ? e->Lehrer : 0;
    while (plan.EinheitenZahl > 0 && !IsUnitComplete(plan, plan.EinheitenZahl))
        DeleteLessonUnit(plan, plan.EinheitenZahl, true);
    if (teacher != 0 && plan.teacher(teacher))
        hooks.teacherExchange(plan, teacher, 2);
    m_sheet.rebuild(0);
    refillAll();
}

UnitSheetPage::~UnitSheetPage() = default;

// To be called when the page is opened. It takes over what may have changed outside: the stored
// matrix orders, the sort key and the shared setting for print names. The orders must be built
// before refillAll() draws the matrix.
void UnitSheetPage::entered()
{
    m_matrixModel->buildOrders(m_settings.matrixSubjects, m_settings.matrixClasses);
    m_sort->setCurrentIndex(m_sheet.sortKey() - 1);
    showUniformNames();
    updateMatrixControls();
    refillAll();
}

// The common way back to the screen after a change of the data. It redraws the hidden view as
// well, so that switching views never shows old content, and it clears the matrix's current cell
// through the model reset.
void UnitSheetPage::refillAll()
{
    m_sheet.takeFullRefill();
    m_grid->fill();
    // Has to come before the reset: the reset makes the view ask for its cells again, and the
    // answers must already come from the changed plan.
    m_matrixModel->invalidate();
    m_matrixTable->reset();
    // A reset gives every column the default width again; names wider than that widen theirs.
    platform::WidenColumnsToContents(*m_matrix);
    showMarkedUnits();
}

void UnitSheetPage::showMarkedUnits()
{
    m_markedBox->clear();
    const std::vector<std::string> lines = m_sheet.markedLines();
    for (const std::string& line : lines)
        m_markedBox->addItem(unitSheetQ(line));
    m_markedBox->setEditable(false);
    m_markedBox->setPlaceholderText(unitSheetQ(m_sheet.markedCaption()));
    // Adding the first line to an empty combo box makes that line current. Taking the choice away
    // again lets the placeholder with the caption of the marks appear.
    m_markedBox->setCurrentIndex(-1);
    m_markedBox->setVisible(!lines.empty());
    m_clearMarks->setVisible(!lines.empty());
}

// Returns from the matrix to the list. The sheet is rebuilt first because units may have been made
// or deleted in the matrix meanwhile, and the grid is filled from the sheet's rows.
void UnitSheetPage::showList()
{
    if (!m_matrixShown)
        return;
    m_matrixShown = false;
    m_deleteAll->setEnabled(true);
    m_matrixSplitter->hide();
    updateMatrixControls();
    m_sheet.rebuild(0);
    m_grid->show();
    refillAll();
}

// If the cell being edited cannot be committed, the list stays open and the user can correct the
// text. Deleting all shown units is disabled because it refers to the units of the list.
void UnitSheetPage::showMatrix()
{
    if (m_matrixShown || !m_grid->commitPending())
        return;
    m_matrixShown = true;
    m_deleteAll->setEnabled(false);
    m_grid->hide();
    m_matrixSplitter->show();
    m_matrix->show();
    updateMatrixControls();
    refillAll();
}

void UnitSheetPage::newUnit()
{
    if (m_matrixShown || !m_grid->commitPending())
        return;
    // Goes to the last row of the list, in its first data column. The sheet counts its header, so
    // with a rowCount() of 11 the last sheet row is 10, which is grid row 9.
    m_grid->setCurrentCell(m_sheet.rowCount() - 2, 1);
    m_grid->setFocus();
}

// Gives the unit of the shown view's current cell, read anew at each call. Commands that refill
// the views must take it beforehand. In the matrix 0 means that there is no cell or no unit; in
// the list a missing current row, -1, asks for sheet row 0, the header.
std::size_t UnitSheetPage::currentUnit() const
{
    if (m_matrixShown) {
        const QModelIndex index = m_matrix->currentIndex();
        return index.isValid() ? m_matrixModel->unitAt(index.row(), index.column()) : 0;
    }
    return m_sheet.entryOfRow(m_grid->currentRow() + 1);
}

void UnitSheetPage::toggleMarkOfRow(int row)
{
    m_sheet.toggleMark(m_sheet.entryOfRow(row));
    refillAll();
}

void UnitSheetPage::toggleMarkOfCurrentUnit()
{
    m_sheet.toggleMark(currentUnit());
    refillAll();
}

void UnitSheetPage::clearMarks()
{
    m_sheet.clearMarks();
    refillAll();
}

// Redraws also after a refusal, because the commit before it may have changed the list already.
// The status text is sent only when a coupling was made.
bool UnitSheetPage::coupleMarkedUnits()
{
    if (!m_grid->commitPending())
        return false;
    const bool made = m_sheet.coupleMarkedUnits(currentUnit());
    refillAll();
    if (made)
        emit statusText(platform::toQString(m_sheet.couplingMade()));
    return made;
}

void UnitSheetPage::showAllUnits()
{
    if (!m_grid->commitPending())
        return;
    m_sheet.showAllUnits();
    refillAll();
}

// The way back is offered only when the sheet says there is something to restore. Restoring
// disables the button again until another selection is saved.
void UnitSheetPage::saveSelection()
{
    m_sheet.saveSelection();
    m_back->setEnabled(m_sheet.canRestoreSelection());
}

void UnitSheetPage::restoreSelection()
{
    if (!m_grid->commitPending())
        return;
    m_sheet.restoreSelection();
    m_back->setEnabled(false);
    refillAll();
}

void UnitSheetPage::sortBy(int key)
{
    if (!m_grid->commitPending())
        return;
    m_sheet.setSortKey(key);
    refillAll();
}

// Refuses in the matrix as well, so a menu command or shortcut cannot delete units of a list that
// is not on the screen.
bool UnitSheetPage::deleteAllShownUnits()
{
    if (m_matrixShown || !m_grid->commitPending())
        return false;
    const bool done = m_sheet.deleteAllShownUnits();
    refillAll();
    return done;
}

namespace {

// Another unit of the ring has another teacher: only then can the teacher leave the coupling.
bool ringHasOtherTeacher(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    // Follows the ring from unit to unit until it returns to the start. For a ring 4, 7, 9 with
    // teachers A, A, B, starting at 4, unit 7 is passed over and 9 gives true. An uncoupled unit
    // ends at once and gives false. The caller must pass an existing unit, since e is used without
    // a test.
    std::size_t next = e->Ringnachfolger;
    // The range test ends the walk at a successor of 0 or beyond the table, and the guard ends it
    // if a damaged ring loops without coming back to the start.
    for (std::size_t guard = 0; next != unit && next >= 1 && next <= plan.EinheitenZahl && guard < kMaxEinheiten; ++guard) {
        const TEinheit* other = plan.unit(next);
        if (!other)
            break;
        if (other->Lehrer != e->Lehrer)
            return true;
        next = other->Ringnachfolger;
    }
    return false;
}

} // namespace

// True only if the window was there, the unit was complete and the window itself reported true,
// which the callers take as the signal to refill. The tests run from left to right, so the window
// is never opened for an incomplete unit.
bool UnitSheetPage::openIndexCard(std::size_t unit)
{
    const UnitDialogHooks& hooks = unitDialogHooks();
    return hooks.openUnitCard && IsUnitComplete(m_sheet.plan(), unit) && hooks.openUnitCard(m_sheet.plan(), unit, 1);
}

// Builds the popup for one row but leaves showing it to the caller. Null means that there is no
// menu here: the header, an empty row or an incomplete unit. The captions and enabled states
// describe the moment of building, so the menu is made afresh for each call.
QMenu* UnitSheetPage::prepareListPopup(int row, int column)
{
    const std::size_t unit = m_sheet.entryOfRow(row);
    tdaten2& plan = m_sheet.plan();
    if (row <= 0 || unit == 0 || !plan.unit(unit) || !IsUnitComplete(plan, unit))
        return nullptr;
    m_popupUnit = unit;
    // Deleting the old menu also removes its actions and the functions they captured, with their
    // old unit number.
    delete m_popup;
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("vlistepopmenu"));
    const char key = m_sheet.keyOfColumn(column);
    // A coupling number alone is not enough: a unit whose successor is itself is the sole member
    // of its ring, and there is nothing to decouple it from.
    const bool coupled = CouplingOfUnit(plan, unit) != 0 && plan.unit(unit)->Ringnachfolger != unit;
    // Every item acts only while its unit is still complete: a command before may have changed it.
    auto act = [this, unit](std::function<bool()> run) {
        return [this, unit, run = std::move(run)] {
            if (!IsUnitComplete(m_sheet.plan(), unit) || !m_grid->commitPending())
                return;
            if (run())
                refillAll();
        };
    };
    auto add = [this](const std::string& caption, std::function<void()> run) {
        return m_popup->addAction(unitSheetQ(caption), this, std::move(run));
    };
    // A disabled first entry serves as the title and names the unit the commands will act on.
    m_popup->addAction(unitSheetQ(FormatUnitShortText(plan, static_cast<int>(unit))))->setEnabled(false);
    m_popup->addSeparator();
    add(IsSetMember(unit, m_sheet.marks()) ? "Einheitenmarkierung l\xF6schen" : "Einheit markieren", act([this, unit] {
            m_sheet.toggleMark(unit);
            return true;
        }));
    if (std::string_view("Mbmt").find(key) != std::string_view::npos)
        add(IsDoublePeriodProtected(plan, unit) ? "Schutz der Doppelstundeneigenschaften aufheben"
                                                : "Doppelstundeneigenschaften sch\xFCtzen",
            act([this, unit] { return ToggleDoublePeriodProtection(m_sheet.plan(), unit); }));
    if (key == 'R')
        add(IsSubjectRoomProtected(plan, unit) ? "Schutz der Fachraumeigenschaften aufheben" : "Fachraumeigenschaften sch\xFCtzen",
            act([this, unit] { return ToggleSubjectRoomProtection(m_sheet.plan(), unit); }));
    add("Einheit l\xF6schen", act([this, unit] { return m_sheet.deleteUnit(unit, true); }));
    add("Lehrer in der Kopplung ersetzen", act([this, unit] {
            std::uint16_t teacher = 0;
            // The selection can be confirmed without a teacher being chosen, so 0 is tested
            // separately and then leaves the coupling as it is.
            return SelectOneEntity(m_sheet.plan(), EntityKind::Teachers, teacher) && teacher != 0 &&
                   m_sheet.replaceTeacherInCoupling(unit, teacher);
        }));
    if (coupled) {
        add("Einheit abkoppeln", act([this, unit] { return m_sheet.decoupleUnit(unit); }));
        if (ringHasOtherTeacher(plan, unit))
            add("Lehrer abkoppeln", act([this, unit] {
                    std::size_t remaining = 0;
                    m_sheet.clearMarks();
                    DecoupleTeacherFromCoupling(m_sheet.plan(), unit, false, 0, remaining);
                    m_sheet.rebuild(128);
                    return true;
                }));
        add("Kopplung vollst\xE4ndig zerlegen", act([this, unit] { return m_sheet.splitCoupling(unit); }));
        m_popup->addSeparator();
    }
    // The coupling assistant, the teacher exchange and the index card are windows the program
    // installs; without them their items are disabled.
    const bool assistant = unitDialogHooks().couplingAssistant != nullptr;
    // Not wrapped in act(), because openCouplingAssistant() tests the unit, commits and refills by
    // itself.
    add("Kopplungszusammensetzung bearbeiten", [this, unit] { openCouplingAssistant(2, unit); })->setEnabled(assistant);
    add("Einheit aufteilen", [this, unit] { openCouplingAssistant(1, unit); })->setEnabled(assistant);
    m_popup->addSeparator();
    add(IsSetMember(unit, m_sheet.teacherMarks()) ? "Lehrermarkierung l\xF6schen" : "Lehrer markieren", act([this, unit] {
            AssignSetMember(unit, m_sheet.teacherMarks(), !IsSetMember(unit, m_sheet.teacherMarks()));
            return true;
        }));
    std::size_t teacherMarks = 0;
    // Units are numbered from 1. The exchange works on a pair, so its item is enabled with exactly
    // two marked teachers.
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        teacherMarks += IsSetMember(u, m_sheet.teacherMarks()) ? 1 : 0;
    add("Markierte Lehrer austauschen", act([this] {
            // Incomplete units at the end would otherwise take part in the exchange.
            tdaten2& p = m_sheet.plan();
            while (p.EinheitenZahl > 0 && !IsUnitComplete(p, p.EinheitenZahl))
                DeleteLessonUnit(p, p.EinheitenZahl, true);
            SwapTeachersOfTwoUnits(p, m_sheet.teacherMarks());
            m_sheet.rebuild(0);
            return true;
        }))->setEnabled(teacherMarks == 2);
    add("Lehrer f\xFCr Austausch suchen", [this, unit] { searchExchangeTeacher(unit); })
        ->setEnabled(unitDialogHooks().teacherExchange != nullptr);
    add("Als Karteikarte anzeigen", act([this, unit] { return openIndexCard(unit); }))
        ->setEnabled(unitDialogHooks().openUnitCard != nullptr);
    // Only shows a message and changes nothing, so neither a commit nor a refill is needed; it is
    // enough that the unit still exists.
    add("Sch\xFClerfilter", [this, unit] {
        if (m_sheet.plan().unit(unit))
            platform::dialogs().message({UnitPupilFilterText(m_sheet.plan(), unit), {}});
    });
    return m_popup;
}

// Shows one of the predefined selections: 128 stands for all couplings, the other numbers are
// those given out in buildSelectionMenu(). If the sheet refuses a selection, the list is left
// unchanged.
void UnitSheetPage::showSelection(int kind)
{
    if (!m_matrixShown && !m_grid->commitPending())
        return;
    if (kind == 128)
        m_sheet.showAllCouplings();
    else if (!m_sheet.showSpecialSelection(kind))
        return;
    refillAll();
}

bool UnitSheetPage::chooseUnitsByFilter()
{
    // The filter dialog of classes, teachers and subjects sits above the editor and is reached
    // through the plan views' services; it works on the program's filter sets.
    UnitFilterSets& sets = unitFilterSets();
    // The tests run in order: without the service the open cell is not even committed, and the
    // dialog does not open while a typed text is refused. A false answer from the dialog leaves
    // the list as it was.
    TAuswahlMenge units{};
    if (!viewServices().chooseUnits || !m_grid->commitPending() ||
        !viewServices().chooseUnits(m_sheet.plan(), units, sets.classes, sets.teachers, sets.subjects))
        return false;
    m_sheet.showFilteredUnits();
    refillAll();
    return true;
}

bool UnitSheetPage::chooseUnitFilter(char key)
{
    if (m_matrixShown || !m_grid->commitPending())
        return false;
    // Translates the column key into the kind of entity to choose from. Anything but k, l or f
    // counts as a coupling, so callers should pass only these or x.
    const TKLRArt kind = key == 'k' ? EntityKind::Classes
                       : key == 'l' ? EntityKind::Teachers
                       : key == 'f' ? EntityKind::Subjects
                                    : EntityKind::Couplings;
    // The choice starts empty; a cancelled one leaves the list as it is.
    TAuswahlMenge chosen{};
    if (!SelectEntitySetOwned(this, m_sheet.plan(), chosen, kind) || !m_sheet.applyChosenFilter(key, chosen))
        return false;
    refillAll();
    return true;
}

// Builds the menu of selections for the frame. Its commands run the same methods as the page's
// buttons, so both ways keep the same checks.
QMenu* UnitSheetPage::buildSelectionMenu(QWidget* parent)
{
    auto* menu = new QMenu(unitSheetQ("Aus&wahl"), parent);
    menu->setObjectName(QStringLiteral("Auswahl"));
    QAction* filter = menu->addAction(unitSheetQ("Unterrichtseinheiten &filtern ..."), this, [this] { chooseUnitsByFilter(); });
    filter->setEnabled(static_cast<bool>(viewServices().chooseUnits));
    // The service may be installed after this menu was built, so the state is looked up again each
    // time the menu opens.
    connect(menu, &QMenu::aboutToShow, filter, [filter] { filter->setEnabled(static_cast<bool>(viewServices().chooseUnits)); });
    menu->addAction(unitSheetQ("&Alle Unterrichtseinheiten"), this, [this] { showAllUnits(); });
    for (const auto& [caption, key] : {std::pair{"Unterrichtseinheiten aktuelle &Klasse", 'k'},
                                       std::pair{"Unterrichtseinheiten aktuelle &Lehrkraft", 'l'},
                                       std::pair{"Unterrichtseinheiten aktuelles &Fach", 'f'},
                                       std::pair{"Unterrichtseinheiten der aktuellen K&opplung", 'x'}}) {
        const char k = key;
        menu->addAction(unitSheetQ(caption), this, [this, k] {
            if (!m_matrixShown && m_grid->commitPending() && m_sheet.filterByUnit(currentUnit(), k))
                refillAll();
        });
    }
    menu->addAction(unitSheetQ("Alle Kopplungen"), this, [this] { showSelection(128); });
    QMenu* supervised = menu->addMenu(unitSheetQ("&Betreuter Unterricht"));
    // The counter runs on through both submenus: the three entries here get 1 to 3, and the
    // special criteria below continue with 4 to 9. The numbers go to showSpecialSelection(), so
    // inserting or moving a caption shifts the meaning of those after it.
    int kind = 1;
    for (const char* caption : {"Alle betreu&ten Unterrichtseinheiten", "Alle betreuen&de Unterrichtseinheiten",
                                "&Betreute und betreuende Einheiten"}) {
        const int k = kind++;
        supervised->addAction(unitSheetQ(caption), this, [this, k] { showSelection(k); });
    }
    QMenu* special = menu->addMenu(unitSheetQ("Besondere Auswahlkriterien"));
    for (const char* caption : {"Einheiten ohne &Raumbedarf", "Einheiten, die im Lehrerdeputat nicht voll gez\xE4hlt werden",
                                "Einheiten, die im Klassendeputat nicht voll gez\xE4hlt werden",
                                "Einheiten, die bei der Poolverplanung ignoriert werden", "Pseudoeinheiten",
                                "Einheiten mit Unterrichtsphase"}) {
        const int k = kind++;
        special->addAction(unitSheetQ(caption), this, [this, k] { showSelection(k); });
    }
    return menu;
}

// Filters by the column whose header was clicked. The sheet is asked first whether it accepts the
// column, and only then does the selection window open. After a filter the button for going back
// follows what the sheet can restore.
void UnitSheetPage::headerRightClicked(int column)
{
    if (m_matrixShown || column < 0 || !m_grid->commitPending())
        return;
    const char key = m_sheet.keyOfColumn(column);
    const TKLRArt kind = key == 'k' ? EntityKind::Classes
                       : key == 'l' ? EntityKind::Teachers
                       : key == 'f' ? EntityKind::Subjects
                                    : EntityKind::Couplings;
    if (!m_sheet.beginHeaderFilter(key))
        return;
    // The choice starts empty; a cancelled one leaves the list as it is.
    TAuswahlMenge chosen{};
    if (SelectEntitySetOwned(this, m_sheet.plan(), chosen, kind) && m_sheet.applyHeaderFilter(key, chosen)) {
        m_back->setEnabled(m_sheet.canRestoreSelection());
        refillAll();
    }
}

void UnitSheetPage::headerLeftClicked(int column)
{
    if (m_matrixShown || column < 0 || !m_grid->commitPending())
        return;
    const char key = m_sheet.keyOfColumn(column);
    // Without a current column the key is 0, which is not a column letter.
    const char currentKey = m_grid->currentColumn() >= 0 ? m_sheet.keyOfColumn(m_grid->currentColumn()) : 0;
    if (m_sheet.headerClicked(key, currentKey, currentUnit(), programState().Settings.AuswahlReset))
        refillAll();
}

// Double clicks are tried in a fixed order: first the columns that simply toggle, then the list of
// room groups, the time page, the conditions, and last the selection window for an entity. The row
// is a sheet row; the header, the mark column and rows without a unit are ignored.
void UnitSheetPage::listDoubleClicked(int row, int column)
{
    const std::size_t unit = m_sheet.entryOfRow(row);
    if (m_matrixShown || row <= 0 || column <= 0 || unit == 0 || !m_sheet.plan().unit(unit))
        return;
    const char key = m_sheet.keyOfColumn(column);
    if (m_sheet.toggleByDoubleClick(unit, key)) {
        refillAll();
        return;
    }
    if (key == 'R') {
        showSubjectRoomGroupList(row, column);
        return;
    }
    // The time-setting column opens the index card on its time page alone.
    if (key == 'z') {
        const UnitDialogHooks& hooks = unitDialogHooks();
        if (hooks.openUnitCard && IsUnitComplete(m_sheet.plan(), unit) && m_grid->commitPending() &&
            hooks.openUnitCard(m_sheet.plan(), unit, 2))
            refillAll();
        return;
    }
    // The condition column opens the conditions window on the unit's group.
    if (key == 'B') {
        if (m_grid->commitPending() && ShowConditionsOfUnit(m_sheet.plan(), unit))
            refillAll();
        return;
    }
    // Class, teacher, subject and fixed room are chosen in the selection window and then taken
    // as if typed, so that the same checks and questions apply.
    const TKLRArt kind = key == 'k' ? EntityKind::Classes
                       : key == 'l' ? EntityKind::Teachers
                       : key == 'f' ? EntityKind::Subjects
                       : key == 'r' ? EntityKind::Rooms
                                    : 0;
    // A kind of 0 marks a column without a selection window. Leaving before the commit keeps such
    // a double click free of effects.
    if (kind == 0 || !m_grid->commitPending())
        return;
    std::uint16_t chosen = 0;
    if (!SelectOneEntity(m_sheet.plan(), kind, chosen) || chosen == 0)
        return;
    // Mind the order of the arguments: setEditText() takes the row first, selectCell() the column.
    m_sheet.setEditText(row, column, EntityShortName(m_sheet.plan(), kind, chosen));
    m_sheet.selectCell(column, row);
    refillAll();
}

// Offers the room groups as a popup below the cell. Position 0 is "kein Fachraum" and position g
// is group g, so group 3 is the action with index 3; a further entry put in front would break
// this.
void UnitSheetPage::showSubjectRoomGroupList(int row, int column)
{
    const std::size_t unit = m_sheet.entryOfRow(row);
    const TEinheit* e = m_sheet.plan().unit(unit);
    if (!e || !IsUnitComplete(m_sheet.plan(), unit) || !m_grid->commitPending())
        return;
    delete m_groupList;
    m_groupList = new QMenu(this);
    m_groupList->setObjectName(QStringLiteral("Gruppenliste"));
    m_groupList->addAction(QStringLiteral("kein Fachraum"))->setData(0);
    for (std::size_t g = 1; g <= m_sheet.plan().FachraumgruppenZahl; ++g)
        m_groupList->addAction(unitSheetQ(FormatSubjectRoomGroup(m_sheet.plan(), g)))->setData(static_cast<int>(g));
    // A stored group beyond the existing ones simply leaves no entry highlighted, instead of
    // reading past the end of the actions.
    if (static_cast<qsizetype>(e->Fachraumgruppe) < m_groupList->actions().size())
        m_groupList->setActiveAction(m_groupList->actions()[e->Fachraumgruppe]);
    // Captures the unit's number and not e, because the menu stays open after this method has
    // returned and the plan may change before the choice.
    connect(m_groupList, &QMenu::triggered, this, [this, unit](QAction* chosen) {
        if (SetUnitSubjectRoomGroup(m_sheet.plan(), unit, static_cast<std::size_t>(chosen->data().toInt())))
            refillAll();
    });
    // The row comes as a sheet row, while the grid's model does not count the header.
    const QRect cell = m_grid->visualRect(m_grid->model()->index(row - 1, column));
    m_groupList->popup(m_grid->viewport()->mapToGlobal(cell.bottomLeft()));
}

// Takes the text typed into a matrix cell; the table model's setData() arrives here. The position
// is translated into class, subject and sub-cell, and the sheet decides whether the text is
// accepted. The refill is queued also after a refusal, so the cell then shows the plan's value
// again.
bool UnitSheetPage::commitMatrixCell(int row, int column, const std::string& text)
{
    const std::size_t klasse = m_matrixModel->classAt(UnitMatrixModel::classPositionOfRow(row));
    const std::size_t subject = m_matrixModel->subjectAt(UnitMatrixModel::subjectPositionOfColumn(column));
    if (row <= 0 || column <= 0 || klasse == 0 || subject == 0)
        return false;
    const bool taken = m_sheet.commitMatrixCell(klasse, subject, UnitMatrixModel::subCell(row, column), text);
    // Refilled after the editor has closed, so that the view does not lose its editor midway.
    QMetaObject::invokeMethod(this, [this] { refillAll(); }, Qt::QueuedConnection);
    // Done at once and not with the queued refill, so that a repaint in between is already based
    // on the changed plan.
    m_matrixModel->invalidate();
    return taken;
}

void UnitSheetPage::chooseMatrixTeacher(int row, int column)
{
    if (row <= 0 || column <= 0)
        return;
    std::uint16_t teacher = 0;
    if (!SelectOneEntity(m_sheet.plan(), EntityKind::Teachers, teacher) || teacher == 0)
        return;
    // Brings the position to the first cell of its block. Blocks start at odd rows and columns,
    // since 0 holds the headings: row 4 belongs to the block starting at 3, and row 5 starts its
    // own.
    const int top = row % 2 == 0 ? row - 1 : row, left = column % 2 == 0 ? column - 1 : column;
    m_sheet.commitMatrixCell(m_matrixModel->classAt(UnitMatrixModel::classPositionOfRow(top)),
                             m_matrixModel->subjectAt(UnitMatrixModel::subjectPositionOfColumn(left)), 0,
                             EntityShortName(m_sheet.plan(), EntityKind::Teachers, teacher));
    refillAll();
}

// Builds the popup for a matrix block from whichever of its cells was clicked. A block without a
// teacher the plan knows has no menu, because the commands start from that teacher. As with the
// list popup, the caller shows it.
QMenu* UnitSheetPage::prepareMatrixPopup(int row, int column)
{
    if (row <= 0 || column <= 0)
        return nullptr;
    const int top = row % 2 == 0 ? row - 1 : row, left = column % 2 == 0 ? column - 1 : column;
    const std::string teacherText = m_matrixModel->cellText(top, left);
    if (teacherText.empty() || FindEntityByShortName(m_sheet.plan(), EntityKind::Teachers, teacherText) == 0)
        return nullptr;
    delete m_popup;
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("matrixpopup"));
    m_popup->addAction(unitSheetQ("Zus\xE4tzliche Lehrkraft (ankoppeln)"), this, [this, top, left] { addAdditionalTeacher(top, left, true); });
    m_popup->addAction(unitSheetQ("Zus\xE4tzliche Lehrkraft (nicht ankoppeln)"), this,
                       [this, top, left] { addAdditionalTeacher(top, left, false); });
    m_popup->addAction(unitSheetQ("Kopplungszusammensetzung anzeigen"), this, [this, top, left, teacherText] {
        // The unit of the block's own teacher, shown beside the block's teacher cell.
        const std::size_t blockUnit = FindNextLessonUnit(
            m_sheet.plan(), FindEntityByShortName(m_sheet.plan(), EntityKind::Teachers, teacherText),
            m_matrixModel->classAt(UnitMatrixModel::classPositionOfRow(top)),
            m_matrixModel->subjectAt(UnitMatrixModel::subjectPositionOfColumn(left)), 1);
        if (blockUnit == 0)
            return;
        // Making the cell current scrolls it into view first, so that visualRect() below gives a
        // place the user can see.
        m_matrix->setCurrentIndex(m_matrixTable->index(top, left));
        const QRect cell = m_matrix->visualRect(m_matrixTable->index(top, left));
        showCouplingComposition(blockUnit, m_matrix->viewport()->mapTo(this, QPoint(cell.left(), cell.top() + 10)));
    });
    // Taken when the menu is built. A block without a unit gives 0, and the command then does
    // nothing.
    const std::size_t unit = m_matrixModel->unitAt(top, left);
    m_popup->addAction(QStringLiteral("Lehrkraft in der Kopplung komplett ersetzen"), this, [this, unit] {
        std::uint16_t teacher = 0;
        if (unit != 0 && SelectOneEntity(m_sheet.plan(), EntityKind::Teachers, teacher) && teacher != 0 &&
            m_sheet.replaceTeacherInCoupling(unit, teacher))
            refillAll();
    });
    // The teacher-exchange mark goes to the first unit of the block's class and subject.
    const std::size_t klasse = m_matrixModel->classAt(UnitMatrixModel::classPositionOfRow(top));
    const std::size_t subject = m_matrixModel->subjectAt(UnitMatrixModel::subjectPositionOfColumn(left));
    m_popup->addAction(QStringLiteral("Lehrer markieren"), this, [this, klasse, subject] {
        // The teacher is given as 0 to leave it open, so the first unit of this class and subject
        // counts, whoever teaches it.
        const std::size_t first = FindNextLessonUnit(m_sheet.plan(), 0, klasse, subject, 1);
        if (first == 0)
            return;
        TAuswahlMenge& marks = m_sheet.teacherMarks();
        if (IsSetMember(first, marks))
            ExcludeSetMember(first, marks);
        else
            IncludeSetMember(first, marks);
        refillAll();
    });
    m_popup->addAction(unitSheetQ("Lehrer f\xFCr Austausch suchen"), this, [this, klasse, subject] {
        searchExchangeTeacher(FindNextLessonUnit(m_sheet.plan(), 0, klasse, subject, 1));
    })->setEnabled(unitDialogHooks().teacherExchange != nullptr);
    std::size_t teacherMarks = 0;
    for (std::size_t u = 1; u <= m_sheet.plan().EinheitenZahl; ++u)
        teacherMarks += IsSetMember(u, m_sheet.teacherMarks()) ? 1 : 0;
    m_popup->addAction(QStringLiteral("Lehrer austauschen"), this, [this] {
        tdaten2& p = m_sheet.plan();
        SwapTeachersOfTwoUnits(p, m_sheet.teacherMarks());
        while (p.EinheitenZahl > 0 && !IsUnitComplete(p, p.EinheitenZahl))
            DeleteLessonUnit(p, p.EinheitenZahl, true);
        m_sheet.rebuild(0);
        refillAll();
    })->setEnabled(teacherMarks == 2);
    return m_popup;
}

// Adds a second teacher to a block, coupled with the first or not. Any cell of the block may be
// given. The class, the subject and the block's present teacher must all be known before the
// selection window opens.
void UnitSheetPage::addAdditionalTeacher(int row, int column, bool couple)
{
    const int top = row % 2 == 0 ? row - 1 : row, left = column % 2 == 0 ? column - 1 : column;
    tdaten2& plan = m_sheet.plan();
    const std::size_t klasse = m_matrixModel->classAt(UnitMatrixModel::classPositionOfRow(top));
    const std::size_t subject = m_matrixModel->subjectAt(UnitMatrixModel::subjectPositionOfColumn(left));
    const std::size_t blockTeacher = FindEntityByShortName(plan, EntityKind::Teachers, m_matrixModel->cellText(top, left));
    if (klasse == 0 || subject == 0 || blockTeacher == 0)
        return;
    std::uint16_t teacher = 0;
    if (!SelectOneEntity(plan, EntityKind::Teachers, teacher) || teacher == 0)
        return;
    m_sheet.addAdditionalTeacher(klasse, subject, blockTeacher, teacher, couple);
    refillAll();
}

// Lists the teachers for a subject, red for those over their target and grey for those at it. For
// a subject the plan does not have, the list is emptied and the caption keeps its last text.
void UnitSheetPage::showQualifiedTeachers(std::size_t subject)
{
    m_qualified->clear();
    const TFach* f = m_sheet.plan().subject(subject);
    if (!f)
        return;
    m_qualifiedCaption->setText(unitSheetQ("Lehrkr\xE4" "fte f\xFCr " + f->Kuerzel.str()));
    for (const QualifiedTeacherLine& line : QualifiedTeachersOfSubject(m_sheet.plan(), subject)) {
        // Passing the list as parent also appends the item, so no separate add is needed and the
        // list owns it.
        auto* item = new QListWidgetItem(unitSheetQ(line.text), m_qualified);
        if (line.look == QualifiedTeacherLine::Look::OverTarget)
            item->setForeground(QColor(Qt::red));
        else if (line.look == QualifiedTeacherLine::Look::AtTarget)
            item->setForeground(QColor(0xC0, 0xC0, 0xC0));
    }
}

void UnitSheetPage::showUniformNames()
{
    // Without the blocker setChecked() would send toggled, whose handler writes the setting and
    // calls this method again.
    const QSignalBlocker quiet(m_uniformNames);
    m_uniformNames->setChecked(basedataServices().UniformPrintNames);
    // Silver while the names are kept uniform, red as a warning while they are not.
    m_uniformNames->setStyleSheet(basedataServices().UniformPrintNames ? QStringLiteral("QCheckBox { background: #C0C0C0; }")
                                                    : QStringLiteral("QCheckBox { background: red; }"));
}

// Remembers the wish separately from the visibility, so the choice survives switching to the list
// and back.
void UnitSheetPage::setQualifiedPanelShown(bool shown)
{
    m_qualifiedWanted = shown;
    updateMatrixControls();
}

// Adjusts the controls and menu entries that depend on the view. It must run after each change of
// m_matrixShown or m_qualifiedWanted. The menus are tested for null because they are built
// separately and may not exist yet.
void UnitSheetPage::updateMatrixControls()
{
    // The panel lies in the matrix splitter, so while the list is shown it stays invisible even
    // when it is wanted.
    m_qualifiedPanel->setVisible(m_qualifiedWanted);
    m_qualifiedToggle->setText(m_qualifiedWanted ? QStringLiteral("Lehrerliste ausblenden") : QStringLiteral("Lehrerliste zeigen"));
    m_qualifiedToggle->setVisible(m_matrixShown);
    if (m_orderMenu)
        m_orderMenu->menuAction()->setVisible(m_matrixShown);
    if (m_couplingMenu)
        for (const char* name : {"ZusaetzlicheLehrkraftankoppeln1", "ZusaetzlicheLehrkraftnichtankoppeln1"})
            if (QAction* a = m_couplingMenu->findChild<QAction*>(QString::fromLatin1(name)))
                a->setVisible(m_matrixShown);
    if (m_unitEditMenu)
        for (const char* name : {"NeueUnterrichtseinheit1", "AlleangezeigtenUEloeschen1"})
            if (QAction* a = m_unitEditMenu->findChild<QAction*>(QString::fromLatin1(name)))
                a->setEnabled(!m_matrixShown);
}

QMenu* UnitSheetPage::buildMatrixOrderMenu(QWidget* parent)
{
    m_orderMenu = new QMenu(unitSheetQ("F\xE4" "cher-Klassen-Reihenfolge"), parent);
    m_orderMenu->setObjectName(QStringLiteral("FaecherKlassenReihenfolge"));
    m_orderMenu->addAction(unitSheetQ("Vorgezogene F\xE4" "cher"), this, [this] { choosePreferred(true); })
        ->setObjectName(QStringLiteral("Faecherreihe1"));
    m_orderMenu->addAction(QStringLiteral("Vorgezogene Klassen"), this, [this] { choosePreferred(false); })
        ->setObjectName(QStringLiteral("Klassenfolge1"));
    m_orderMenu->addAction(QStringLiteral("Standardreihenfolge herstellen"), this, [this] { resetMatrixOrders(); })
        ->setObjectName(QStringLiteral("Fcherklassenzurcksetzen1"));
    // The entry starts with the right state even if the menu is built while the matrix is already
    // shown; later changes come from updateMatrixControls().
    m_orderMenu->menuAction()->setVisible(m_matrixShown);
    return m_orderMenu;
}

// Chooses the subjects or classes that are to come first in the matrix. Unlike the filters, the
// selection starts with the stored choice, decoded from the settings text. A cancelled window
// leaves setting and order as they were.
void UnitSheetPage::choosePreferred(bool subjects)
{
    tdaten2& plan = m_sheet.plan();
    const TKLRArt kind = subjects ? EntityKind::Subjects : EntityKind::Classes;
    // A reference to the setting itself, so that the new text written below is what
    // applyMatrixOrders() reads and stores.
    std::string& text = subjects ? m_settings.matrixSubjects : m_settings.matrixClasses;
    TAuswahlMenge set{};
    DecodeSelectionSet(plan, text, kind, set);
    if (!SelectEntitySetOwned(this, plan, set, kind))
        return;
    text = EncodeSelectionSet(plan, set, kind);
    applyMatrixOrders();
}

void UnitSheetPage::resetMatrixOrders()
{
    m_settings.matrixSubjects.clear();
    m_settings.matrixClasses.clear();
    applyMatrixOrders();
}

// Puts both order texts into effect: the model rebuilds its order, the ini file receives them and
// the views are redrawn. Without an open ini file the order still holds until the program ends or
// the setting changes.
void UnitSheetPage::applyMatrixOrders()
{
    m_matrixModel->buildOrders(m_settings.matrixSubjects, m_settings.matrixClasses);
    // Written at once: the order belongs to the school, not to this session of the editor.
    if (programState().MainIniFile) {
        programState().MainIniFile->WriteString(kEditorSection, "UV_Matrix_F", m_settings.matrixSubjects);
        programState().MainIniFile->WriteString(kEditorSection, "UV_Matrix_K", m_settings.matrixClasses);
    }
    refillAll();
}

// Builds the menu of coupling commands. Which assistant entries are enabled is decided here once,
// so the dialog hooks must be installed before this call.
QMenu* UnitSheetPage::buildCouplingMenu(QWidget* parent)
{
    m_couplingMenu = new QMenu(QStringLiteral("&Koppeln"), parent);
    m_couplingMenu->setObjectName(QStringLiteral("Koppeln1"));
    auto add = [this](const char* name, const char* caption, std::function<void()> run) {
        QAction* a = m_couplingMenu->addAction(unitSheetQ(caption));
        a->setObjectName(QString::fromLatin1(name));
        if (run)
            connect(a, &QAction::triggered, this, std::move(run));
        else
            a->setEnabled(false);
        return a;
    };
    add("MarkierteEinheitenkoppeln1", "Markierte Einheiten &koppeln", [this] { coupleMarkedUnits(); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    // The decoupling commands act on the current unit, which must be complete and coupled.
    auto onCurrent = [this](std::function<bool(std::size_t)> run) {
        return [this, run] {
            const std::size_t unit = currentUnit();
            if (unit == 0 || !IsUnitComplete(m_sheet.plan(), unit) || !m_grid->commitPending())
                return;
            if (run(unit))
                refillAll();
        };
    };
    add("Lehrkraftabkoppeln1", "Lehrkraft abkoppeln", onCurrent([this](std::size_t unit) {
            // A permanent menu cannot leave the entry out as the row popup does, so the test is
            // made when the command runs and then simply ends it.
            if (!ringHasOtherTeacher(m_sheet.plan(), unit))
                return false;
            std::size_t remaining = 0;
            m_sheet.clearMarks();
            DecoupleTeacherFromCoupling(m_sheet.plan(), unit, false, 0, remaining);
            m_sheet.rebuild(128);
            return true;
        }))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    add("Unterrichtseinheitabkoppeln1", "Unterrichtseinheit &abkoppeln",
        onCurrent([this](std::size_t unit) { return m_sheet.decoupleUnit(unit); }));
    add("Unterrichtseinheitzerlegen1", "Unterrichtseinheit vollst\xE4ndig zerlegen",
        onCurrent([this](std::size_t unit) { return m_sheet.splitCoupling(unit); }));
    m_couplingMenu->addSeparator();
    // The coupling assistant lives above this library; its commands work once it is installed.
    const auto assistant = [this](int mode) { return [this, mode] { openCouplingAssistant(mode, currentUnit()); }; };
    const bool installed = unitDialogHooks().couplingAssistant != nullptr;
    add("NeueKopplungerstellen1", "Neue Kopplung erstellen", assistant(0))->setEnabled(installed);
    add("AktuelleKopplungbearbeiten1", "Aktuelle Kopplung bearbeiten", assistant(2))->setEnabled(installed);
    add("AktuelleEinheitsplitten1", "Aktuelle Einheit splitten", assistant(1))->setEnabled(installed);
    add("KopplungenFaecher1", "Kopplungen ausgew\xE4hlter F\xE4" "cher bearbeiten", [this] {
        if (unitDialogHooks().teachersInCouplings && m_grid->commitPending() &&
            unitDialogHooks().teachersInCouplings(m_sheet.plan()))
            refillAll();
    })->setEnabled(unitDialogHooks().teachersInCouplings != nullptr);
    m_couplingMenu->addSeparator();
    // One pass for each of the two entries, which differ in name, caption and the couple flag.
    // They need a matrix cell and are therefore hidden in the list.
    for (const bool couple : {true, false}) {
        QAction* a = add(couple ? "ZusaetzlicheLehrkraftankoppeln1" : "ZusaetzlicheLehrkraftnichtankoppeln1",
                         couple ? "Zus\xE4tzliche &Lehrkraft (ankoppeln)" : "Zus\xE4tzliche Lehrkraft (&nicht ankoppeln)",
                         [this, couple] {
                             const QModelIndex index = m_matrix->currentIndex();
                             if (m_matrixShown && index.isValid())
                                 addAdditionalTeacher(index.row(), index.column(), couple);
                         });
        a->setVisible(m_matrixShown);
    }
    return m_couplingMenu;
}

// Builds the edit menu for the frame. As in the coupling menu, entries that need an installed
// window are enabled or disabled at this moment only.
QMenu* UnitSheetPage::buildUnitEditMenu(QWidget* parent)
{
    m_unitEditMenu = new QMenu(QStringLiteral("Bearbeiten"), parent);
    m_unitEditMenu->setObjectName(QStringLiteral("Bearbeiten2"));
    auto add = [this](const char* name, const char* caption, std::function<void()> run) {
        QAction* a = m_unitEditMenu->addAction(unitSheetQ(caption));
        a->setObjectName(QString::fromLatin1(name));
        if (run)
            connect(a, &QAction::triggered, this, std::move(run));
        else
            a->setEnabled(false);
        return a;
    };
    add("NeueUnterrichtseinheit1", "Neue Unterrichtseinheit", [this] { newUnit(); });
    add("Lehrermarkierung1", "Lehrer-Markierung setzen/l\xF6schen", [this] {
        // The teacher mark is separate from the unit mark toggled by F7 and serves the exchange of
        // two teachers. It changes no plan data, so no commit is needed before it.
        const std::size_t unit = currentUnit();
        if (unit == 0 || !IsUnitComplete(m_sheet.plan(), unit))
            return;
        AssignSetMember(unit, m_sheet.teacherMarks(), !IsSetMember(unit, m_sheet.teacherMarks()));
        refillAll();
    })->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F7));
    // The index card, the trainee supervision and the reduction of pupil counts are there once
    // the program installed their windows.
    QAction* card = add("Karteikarte1", "Karteikarte", [this] {
        const std::size_t unit = currentUnit();
        if (unit != 0 && IsUnitComplete(m_sheet.plan(), unit) && m_grid->commitPending() && openIndexCard(unit))
            refillAll();
    });
    card->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    card->setEnabled(unitDialogHooks().openUnitCard != nullptr);
    QAction* trainee = add("Referendarbetreuung1", "&Referendarbetreuung", [this] { superviseTrainee(); });
    trainee->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    trainee->setEnabled(unitDialogHooks().teacherExchange != nullptr);
    QAction* reduce = add("Schuelerzahlenverringern1", "Sch\xFClerzahlen in Kopplungen verringern", [this] {
        if (unitDialogHooks().reducePupilTotals && m_grid->commitPending() &&
            unitDialogHooks().reducePupilTotals(m_sheet.plan()))
            refillAll();
    });
    reduce->setEnabled(unitDialogHooks().reducePupilTotals != nullptr);
    // The frame's Delete for the unit of the current row or block, with its question.
    add("Unterrichtseinheitloeschen1", "Unterrichtseinheit l\xF6schen", [this] {
        const std::size_t unit = currentUnit();
        // Asks only whether the unit exists, not whether it is complete, so that a half-entered
        // unit can be deleted too. The refill is left out if the sheet reports that nothing was
        // deleted.
        if (m_sheet.plan().unit(unit) && m_grid->commitPending() && m_sheet.deleteUnit(unit, true))
            refillAll();
    });
    m_unitEditMenu->addSeparator();
    add("AlleangezeigtenUEloeschen1", "Alle angezeigten Unterrichtseinheiten l\xF6schen", [this] { deleteAllShownUnits(); });
    return m_unitEditMenu;
}

} // namespace korva
