// The supervision window's teacher list and its rating weights.
#include "rooms/qt_supervision_window.h"
#include "rooms/qt_supervision_window_parts.h"

#include "rooms/qt_supervision_pickers.h"

#include "planviews/qt_grid_export.h"
#include "planviews/qt_selection_window.h"

#include "plandata/program_settings.h"


#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <algorithm>
#include <functional>
#include <utility>

using platform::fromQString;
using platform::toQString;

namespace korva {

using namespace supervision_window;

namespace {

// The memo of the times left out of swap proposals: read-only, a double click edits the set.
class SwapFilterMemoEdit : public QPlainTextEdit {
public:
    // The callback is taken by value and moved into the member. It must hold a function, because
    // the double click calls it unchecked and an empty std::function would throw.
    SwapFilterMemoEdit(QWidget* parent, std::function<void()> edit) : QPlainTextEdit(parent), m_edit(std::move(edit))
    {
        setReadOnly(true);
        setToolTip(toQString("Bearbeiten mit Doppelklick"));
    }

protected:
    // The base handler is not called, so a double click opens the editor instead of selecting the
    // word under the mouse.
    void mouseDoubleClickEvent(QMouseEvent*) override { m_edit(); }

private:
    std::function<void()> m_edit;
};

} // namespace

// --- teacher list ---

QWidget* TAufform::buildTeachersPage()
{
    std::vector<const char*> headers{"Name", "Bewertung", "Maximalzahl"};
    static const char* positions[] = {"1. Aufsicht", "2. Aufsicht", "3. Aufsicht", "4. Aufsicht", "5. Aufsicht",
                                      "6. Aufsicht", "7. Aufsicht", "8. Aufsicht", "9. Aufsicht", "10. Aufsicht"};
    // Three fixed columns plus ten duty columns give 13. Duty n therefore sits in column n + 2, an
    // offset that the double-click handler and RefreshTeacherList both rely on.
    headers.insert(headers.end(), std::begin(positions), std::end(positions));
    TeacherGrid = makeTable(this, headers);
    // Only "Maximalzahl" takes typing; the duty columns open the duty picker.
    TeacherGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    connect(TeacherGrid, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        // A grid row is an index into m_ranking, so the row is checked against its size first.
        // Columns map to duty positions counted from 1: column 3 is duty 1, column 12 is duty 10.
        if (col >= 3 && row >= 0 && static_cast<std::size_t>(row) < m_ranking.size())
            OpenDutyPicker(m_ranking[static_cast<std::size_t>(row)].teacher, static_cast<std::size_t>(col - 2));
    });
    connect(TeacherGrid, &QTableWidget::cellChanged, this, [this](int row, int col) {
        // cellChanged also fires when code fills the grid. Without the m_refreshing test, each
        // setItem on column 2 would be taken for typed input and start another refresh from within
        // the running one.
        if (!m_refreshing && col == 2)
            EditTeacherMaximum(row, fromQString(TeacherGrid->item(row, col)->text()));
    });
    TeacherGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TeacherGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(toQString("Export nach Excel"), this, [this] { ExportTeacherList(); });
        // The position arrives in viewport coordinates, so the viewport does the mapping; mapping
        // through the table itself would shift the menu by the size of the headers. exec blocks
        // until the menu closes, which lets it live on the stack.
        menu.exec(TeacherGrid->viewport()->mapToGlobal(at));
    });
    return TeacherGrid;
}

// Redraws the grid from m_ranking, one row per entry in the same order. Ratings are recomputed and
// stored back into the entries, but nothing is reordered, so a row index stays valid for the edit
// and picker handlers.
void TAufform::RefreshTeacherList()
{
    m_refreshing = true;
    TeacherGrid->setRowCount(static_cast<int>(m_ranking.size()));
    for (std::size_t r = 0; r < m_ranking.size(); ++r) {
        // The order stays until the user sorts again; the ratings follow every change.
        m_ranking[r].rating = RateTeacherSupervisionTotals(m_plan, m_ranking[r].teacher);
        const SupervisionTeacherRow line = BuildSupervisionTeacherRow(m_plan, m_ranking[r]);
        const int row = static_cast<int>(r);
        TeacherGrid->setItem(row, 0, item(line.name));
        TeacherGrid->setItem(row, 1, item(line.rating));
        // This is the column whose typed text goes to EditTeacherMaximum. setItem hands the new
        // item to the table, which deletes the one it replaces.
        TeacherGrid->setItem(row, 2, item(line.held, true));
        for (std::size_t k = 0; k < line.duties.size(); ++k)
            TeacherGrid->setItem(row, static_cast<int>(k + 3), item(line.duties[k]));
    }
    m_refreshing = false;
}

void TAufform::SortTeachersByNumber()
{
    m_ranking = RankSupervisionTeachers(m_plan);
    RefreshTeacherList();
}

// Rebuilds the ranking from the plan before sorting, so the result does not depend on the order
// shown before. The refresh must come last, since it only draws the order it finds.
void TAufform::SortTeachersByRating()
{
    m_ranking = RankSupervisionTeachers(m_plan);
    SortSupervisionRankingByRating(m_ranking, m_random);
    RefreshTeacherList();
}

// Reached from cellChanged after typing in column 2. The refresh runs whether or not the text was
// accepted, and that is what replaces rejected input with the stored value.
void TAufform::EditTeacherMaximum(int row, const std::string& text)
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_ranking.size())
        return;
    SupervisionTeacherRank& rank = m_ranking[static_cast<std::size_t>(row)];
    // Any other text is ignored: the row shows the maximum as it was.
    SetSupervisionMaximumFromText(m_plan, rank.teacher, text);
    RefreshTeacherList();
    updateStatus();
}

void TAufform::ExportTeacherList()
{
    // The export takes its content from the grid rather than from the plan, so it follows the row
    // order currently on screen.
    ExportGridToExcel(this, SnapshotOfTable(*TeacherGrid), "Aufsichten", "Aufsichten");
}

// Position counts from 1, so 0 is rejected along with values above kMaxTeacherDuties and teachers
// the plan does not know. afterDutyChange runs once the picker returns, whatever was done in it.
void TAufform::OpenDutyPicker(std::size_t teacher, std::size_t position)
{
    if (!m_plan.teacher(teacher) || position < 1 || position > kMaxTeacherDuties)
        return;
    ShowDutyPicker(this, m_plan, teacher, position);
    afterDutyChange();
}

// --- parameters ---

QWidget* TAufform::buildParametersPage()
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(toQString("Gewichtung der Kriterien f\xFCr die Vergabe von Aufsichten"), page), 0, 0, 1, 2);
    grid->addWidget(new QLabel(toQString("Gewichtung der Kriterien f\xFCr die Vergabe von Verf\xFCgungsstunden"), page), 0,
                    3, 1, 2);
    grid->setColumnMinimumWidth(2, 24);
    // The two halves of the page fill independently: supervision weights in columns 0 and 1,
    // presence weights in columns 3 and 4, with column 2 as the gap. Each has its own row counter,
    // starting below the headings in row 0.
    int presenceRow = 1;
    for (const PresenceWeightField& f : kPresenceWeightFields) {
        auto* edit = new QSpinBox(page);
        edit->setRange(f.min, f.max);
        edit->setValue(roomsServices().PresenceRating.*f.field);
        connect(edit, &QSpinBox::valueChanged, this, [this] { takePresenceWeights(); });
        grid->addWidget(new QLabel(toQString(f.caption), page), presenceRow, 3);
        grid->addWidget(edit, presenceRow++, 4);
        // The position in this vector is the only link between an editor and its entry in
        // kPresenceWeightFields, so editors must be appended in table order.
        PresenceWeightEdits.push_back(edit);
    }
    PresenceDefaultsButton = new QPushButton(toQString("Standardwerte f\xFCr Verf\xFCgungsstunden-Gewichte"), page);
    connect(PresenceDefaultsButton, &QPushButton::clicked, this, [this] { SetPresenceWeightDefaults(); });
    grid->addWidget(PresenceDefaultsButton, presenceRow++, 3, 1, 2);
    int row = 1;
    for (const WeightField& f : kWeightFields) {
        auto* edit = new QSpinBox(page);
        // The range has to be set before the value. A new spin box accepts 0 to 99, so a stored
        // weight of -5 would be clamped to 0.
        edit->setRange(-99, 99);
        edit->setValue(roomsServices().SupervisionSettings.*f.field);
        // Connected after setValue, so loading the stored weight does not call takeParameters,
        // which reads editors and check boxes that are created further down.
        connect(edit, &QSpinBox::valueChanged, this, [this] { takeParameters(); });
        grid->addWidget(new QLabel(toQString(f.caption), page), row, 0);
        grid->addWidget(edit, row++, 1);
        WeightEdits.push_back(edit);
    }
    SwapLimitEdit = new QSpinBox(page);
    SwapLimitEdit->setRange(-99, 99);
    SwapLimitEdit->setValue(m_swapLimit);
    connect(SwapLimitEdit, &QSpinBox::valueChanged, this, [this] { takeParameters(); });
    grid->addWidget(new QLabel(toQString("Untere Bewertungsgrenze bei Tauschvorschlag"), page), row, 0);
    grid->addWidget(SwapLimitEdit, row++, 1);
    grid->addWidget(new QLabel(toQString("Aufsichten, die vom Tauschvorschlag ausgeschlossen werden"), page), row++, 0,
                    1, 2);
    SwapFilterMemo = new SwapFilterMemoEdit(page, [this] { EditSwapExcludedTimes(); });
    SwapFilterMemo->setMaximumHeight(60);
    ShowSelectionInMemo(m_plan, *SwapFilterMemo, EntityKind::SupervisionTimes, m_swapExcludedTimes);
    grid->addWidget(SwapFilterMemo, row++, 0, 1, 2);
    // The literal is split after \xE4 because a hex escape takes in every hex digit that follows,
    // and the "f" of "fte" is one.
    ZeroMaximumBox = new QCheckBox(toQString("Auch Lehrkr\xE4" "fte mit Aufsichtzahl 0 anzeigen"), page);
    ZeroMaximumBox->setChecked(roomsServices().SupervisionSettings.withZeroMaximum);
    TogetherBox = new QCheckBox(toQString("Aufsichten und Verf\xFCgungsstunden gemeinsam bewerten"), page);
    TogetherBox->setChecked(roomsServices().SupervisionSettings.together);
    connect(ZeroMaximumBox, &QCheckBox::toggled, this, [this] { takeParameters(); });
    connect(TogetherBox, &QCheckBox::toggled, this, [this] { takeParameters(); });
    grid->addWidget(ZeroMaximumBox, row++, 0, 1, 2);
    grid->addWidget(TogetherBox, row++, 0, 1, 2);
    // The stretch goes to the first row below the longer half, so spare height collects at the
    // bottom instead of spreading the editors apart.
    grid->setRowStretch(std::max(row, presenceRow), 1);
    return page;
}

void TAufform::EditSwapExcludedTimes()
{
    // The dialog works on a copy, so when it returns false the excluded times and the memo stay as
    // they were.
    TAuswahlMenge times = m_swapExcludedTimes;
    if (!SelectEntitySetOwned(this, m_plan, times, EntityKind::SupervisionTimes))
        return;
    m_swapExcludedTimes = times;
    ShowSelectionInMemo(m_plan, *SwapFilterMemo, EntityKind::SupervisionTimes, m_swapExcludedTimes);
}

void TAufform::takePresenceWeights()
{
    // Every edit writes all eight, so that the rating never mixes old and new values.
    for (std::size_t i = 0; i < PresenceWeightEdits.size(); ++i)
        roomsServices().PresenceRating.*kPresenceWeightFields[i].field = PresenceWeightEdits[i]->value();
}

// Restores the defaults in the shared settings first, then copies them into the editors.
void TAufform::SetPresenceWeightDefaults()
{
    roomsServices().PresenceRating = PresenceWeights{};
    for (std::size_t i = 0; i < PresenceWeightEdits.size(); ++i) {
        // Unblocked, the first setValue that changes an editor would run takePresenceWeights,
        // which writes all editors back. Those not yet reset would then overwrite the defaults
        // with their old values, and the loop would read these back.
        const QSignalBlocker quiet(PresenceWeightEdits[i]);
        PresenceWeightEdits[i]->setValue(roomsServices().PresenceRating.*kPresenceWeightFields[i].field);
    }
}

// Shared handler for the weights, the swap limit and both check boxes. Any change stores them all,
// pairing WeightEdits with kWeightFields by index; the excluded times are kept separately by
// EditSwapExcludedTimes.
void TAufform::takeParameters()
{
    for (std::size_t i = 0; i < WeightEdits.size(); ++i)
        roomsServices().SupervisionSettings.*kWeightFields[i].field = WeightEdits[i]->value();
    m_swapLimit = SwapLimitEdit->value();
    roomsServices().SupervisionSettings.withZeroMaximum = ZeroMaximumBox->isChecked();
    roomsServices().SupervisionSettings.together = TogetherBox->isChecked();
    // The joint rating flag is held in two places, so the program settings are brought into line
    // whenever the parameters are taken over.
    programState().Settings.Gemeinsam = roomsServices().SupervisionSettings.together;
}

} // namespace korva
