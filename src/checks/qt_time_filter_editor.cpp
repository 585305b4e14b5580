/*
 * Lists the plan's numbered time filters in a table and lets the user create, change and delete
 * them and attach them to lesson units. Edits go into the plan as soon as a command is confirmed,
 * and refill then rebuilds the table from the plan. m_current links the parts: a click sets it,
 * the commands act on it, and 0 means no filter. Closing passes through done, which in mode 1 puts
 * back the snapshot taken on opening unless the window was accepted.
 */
#include "checks/qt_time_filter_editor.h"

#include "checks/qt_unit_filter_dialog.h"

#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"

#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/plain_message.h"
#include "plandata/program_settings.h"
#include "plandata/selection_sets.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korva {

namespace {

constexpr const char* kTimeFilterSection = "Zeitfilter";
constexpr const char* kTimeFilterManualPage = "k_zeitvorgaben.html#zeitfilter";

QString timeFilterQ(const std::string& text) { return platform::toQString(text); }

bool askTimeFilterYesNo(const std::string& text)
{
    platform::Message m;
    m.text = text;
    m.icon = platform::MessageIcon::Question;
    m.buttons = {platform::Button::Yes, platform::Button::No};
    return platform::dialogs().message(m) == platform::Button::Yes;
}

// The closure refers to the window, so the window has to outlive the call; both callers keep it on
// their stack.
int runTimeFilterModal(TZFilterform& window)
{
    platform::ModalRequest request;
    request.name = kTimeFilterWindowName;
    request.window = &window;
    request.run = [&window] { return window.exec(); };
    return platform::dialogs().modal(request);
}

} // namespace

// The snapshot is taken in the initialiser list, before the user can edit anything, because a
// cancelled choice in mode 1 has to return to that state. The unit serves for the title in mode 1.
TZFilterform::TZFilterform(QWidget* owner, tdaten2& plan, int mode, std::size_t unit)
    : FormWindow(owner), m_plan(plan), m_mode(mode), m_unit(unit), m_snapshot(TakeTimeFilterSnapshot(plan))
{
    setObjectName(QString::fromLatin1(kTimeFilterWindowName));
    setWindowTitle(mode == 1 ? timeFilterQ("Zeitfilter f\xFCr " + FormatUnitText(plan, static_cast<int>(unit)) + " festlegen")
                             : timeFilterQ("Zeitfilter f\xFCr Unterrichtseinheiten bearbeiten"));
    auto* layout = new QVBoxLayout(this);

    FilterList = new QTableWidget(0, 3, this);
    FilterList->setObjectName(QStringLiteral("FilterList"));
    FilterList->setHorizontalHeaderLabels({QStringLiteral("Nr"), QStringLiteral("Zeitfilter"),
                                           QStringLiteral("Verwendet bei den Einheiten")});
    FilterList->verticalHeader()->hide();
    FilterList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FilterList->setSelectionMode(QAbstractItemView::SingleSelection);
    FilterList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FilterList->horizontalHeader()->setStretchLastSection(true);
    FilterList->setColumnWidth(0, 40);
    FilterList->setColumnWidth(1, 260);
    layout->addWidget(FilterList, 1);

    UsagePanel = new QGroupBox(QStringLiteral("Einheiten des Zeitfilters"), this);
    auto* usageLayout = new QVBoxLayout(UsagePanel);
    UsageList = new QListWidget(UsagePanel);
    UsageList->setObjectName(QStringLiteral("UsageList"));
    UsageList->setSelectionMode(QAbstractItemView::MultiSelection);
    UsageList->setViewMode(QListView::ListMode);
    UsageList->setFlow(QListView::TopToBottom);
    UsageList->setWrapping(true);
    usageLayout->addWidget(UsageList);
    UsageDeleteButton = new QPushButton(timeFilterQ("L\xF6schen"), UsagePanel);
    usageLayout->addWidget(UsageDeleteButton);
    UsagePanel->hide();
    layout->addWidget(UsagePanel);

    auto* selected = new QGroupBox(QStringLiteral("Ausgew\u00E4hlter Filter"), this);
    auto* selectedLayout = new QVBoxLayout(selected);
    SelectedLabel = new QLabel(selected);
    SelectedLabel->setObjectName(QStringLiteral("SelectedLabel"));
    SelectedLabel->setWordWrap(true);
    selectedLayout->addWidget(SelectedLabel);
    layout->addWidget(selected);

    auto* row = new QHBoxLayout;
    CountLabel = new QLabel(this);
    CountLabel->setObjectName(QStringLiteral("CountLabel"));
    row->addWidget(CountLabel);
    NewButton = new QPushButton(QStringLiteral("Neuen Filter anlegen"), this);
    EditButton = new QPushButton(QStringLiteral("Bearbeiten"), this);
    DeleteButton = new QPushButton(timeFilterQ("L\xF6schen"), this);
    AddUnitsButton = new QPushButton(timeFilterQ("Einheit(en) hinzuf\xFCgen"), this);
    for (QPushButton* b : {NewButton, EditButton, DeleteButton, AddUnitsButton})
        row->addWidget(b);
    layout->addLayout(row);

    auto* bottom = new QHBoxLayout;
    auto* help = new QPushButton(QStringLiteral("&Hilfe"), this);
    // The literals are cut after \xFC and \xDF because b and e are hexadecimal digits and would
    // otherwise be read as part of the escape.
    OkButton = new QPushButton(mode == 1 ? timeFilterQ("Zeitfilter \xFC" "bernehmen") : timeFilterQ("Schlie\xDF" "en"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    CancelButton = new QPushButton(QStringLiteral("Abbrechen"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // In mode 0 done restores nothing, so a Cancel button would promise too much.
    CancelButton->setVisible(mode == 1);
    bottom->addWidget(help);
    bottom->addStretch(1);
    bottom->addWidget(OkButton);
    bottom->addWidget(CancelButton);
    layout->addLayout(bottom);

    // Table rows count from 0 and filters from 1, so row 2 is filter 3. The usage panel is hidden
    // because its list was filled for the filter that was current when it was opened.
    connect(FilterList, &QTableWidget::cellClicked, this, [this](int r, int) {
        UsagePanel->hide();
        setCurrentFilter(static_cast<std::size_t>(r) + 1);
    });
    // Only column 2, the units, opens the panel; the filter is set first because showUsagePanel
    // reads m_current.
    connect(FilterList, &QTableWidget::cellDoubleClicked, this, [this](int r, int column) {
        setCurrentFilter(static_cast<std::size_t>(r) + 1);
        if (column == 2)
            showUsagePanel();
    });
    connect(NewButton, &QPushButton::clicked, this, &TZFilterform::newFilterCommand);
    connect(EditButton, &QPushButton::clicked, this, &TZFilterform::editFilterCommand);
    connect(DeleteButton, &QPushButton::clicked, this, &TZFilterform::deleteFilterCommand);
    connect(AddUnitsButton, &QPushButton::clicked, this, &TZFilterform::addUnitsCommand);
    connect(UsageDeleteButton, &QPushButton::clicked, this, &TZFilterform::removeFromUnitsCommand);
    connect(help, &QPushButton::clicked, this, [] { ShowManualTopic(kTimeFilterManualPage); });
    auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(helpKey, &QShortcut::activated, this, [] { ShowManualTopic(kTimeFilterManualPage); });
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    resize(760, 460);
    if (programState().MainIniFile)
        RestoreFormPlacement(*programState().MainIniFile, *this, kTimeFilterSection);
    refill();
}

// Rebuilds every row from the plan, as one command can alter the texts of several filters. A
// current number beyond the new count falls back to 0: with filter 5 current and 4 left, nothing
// is selected.
void TZFilterform::refill()
{
    const std::size_t count = std::min<std::size_t>(m_plan.ZeitfilterZahl, kMaxZeitfilter);
    if (m_current > count)
        m_current = 0;
    FilterList->setRowCount(static_cast<int>(count));
    for (std::size_t n = 1; n <= count; ++n) {
        const int r = static_cast<int>(n) - 1;
        FilterList->setItem(r, 0, new QTableWidgetItem(QString::number(n)));
        FilterList->setItem(r, 1, new QTableWidgetItem(timeFilterQ(TimeFilterSlotsText(m_plan, n))));
        FilterList->setItem(r, 2, new QTableWidgetItem(timeFilterQ(TimeFilterUnitsText(m_plan, n))));
    }
    CountLabel->setText(timeFilterQ(TimeFilterCountText(count)));
    setCurrentFilter(m_current);
}

void TZFilterform::setCurrentFilter(std::size_t n)
{
    // Numbers past the last filter become 0; with 3 filters, 3 stays and 4 turns into 0.
    m_current = n <= std::min<std::size_t>(m_plan.ZeitfilterZahl, kMaxZeitfilter) ? n : 0;
    if (m_current) {
        // Selecting a row from code emits no cellClicked, so this method is not entered again.
        FilterList->selectRow(static_cast<int>(m_current) - 1);
        FilterList->scrollToItem(FilterList->item(static_cast<int>(m_current) - 1, 0));
    } else {
        FilterList->clearSelection();
    }
    SelectedLabel->setText(m_current ? timeFilterQ(TimeFilterSlotsText(m_plan, m_current)) : QStringLiteral("-------"));
    for (QPushButton* b : {EditButton, DeleteButton, AddUnitsButton})
        b->setEnabled(m_current != 0);
}

// Shows the slot set in the general selection window, which works on TAuswahlMenge, so the set is
// converted before (0) and after (1). False means the user cancelled; the back conversion is then
// skipped and the callers stop.
bool TZFilterform::chooseSlots(TSlotSet& slotSet)
{
    TAuswahlMenge selection{};
    ConvertSlotSet(m_plan, slotSet, selection, 0);
    if (!SelectEntitySet(m_plan, EntityKind::Slots, selection))
        return false;
    ConvertSlotSet(m_plan, slotSet, selection, 1);
    return true;
}

void TZFilterform::newFilterCommand()
{
    if (m_plan.ZeitfilterZahl >= kMaxZeitfilter) {
        ShowPlainMessage(TimeFilterLimitText());
        return;
    }
    // A cancelled slot choice makes no filter: an empty one would keep its units off every slot.
    TSlotSet slotSet{};
    if (!chooseSlots(slotSet))
        return;
    // FindEqualTimeFilter returns 0 when no filter has the same slots. A duplicate is allowed, but
    // only after the user agrees.
    if (const std::size_t equal = FindEqualTimeFilter(m_plan, slotSet); equal && !askTimeFilterYesNo(DuplicateTimeFilterQuestion(equal)))
        return;
    m_current = AddTimeFilter(m_plan, slotSet);
    refill();
}

void TZFilterform::editFilterCommand()
{
    if (!m_current)
        return;
    // The selection works on a copy, so a cancelled choice leaves the filter in the plan as it
    // was.
    TSlotSet slotSet = m_plan.Zeitfilter[m_current];
    if (!chooseSlots(slotSet))
        return;
    ChangeTimeFilter(m_plan, m_current, slotSet);
    refill();
}

void TZFilterform::deleteFilterCommand()
{
    if (!m_current || !askTimeFilterYesNo(DeleteTimeFilterQuestion(m_plan, m_current)))
        return;
    DeleteTimeFilter(m_plan, m_current);
    // The deleted number must not stay current: if 3 filters shrink to 2, number 2 would still
    // pass the range check in refill and select a filter the user did not pick.
    m_current = 0;
    refill();
}

void TZFilterform::addUnitsCommand()
{
    if (!m_current)
        return;
    TAuswahlMenge units{};
    if (!SelectLessonUnits(m_plan, units) || IsSetEmpty(units))
        return;
    if (!askTimeFilterYesNo(AssignTimeFilterQuestion(m_plan, units, m_current)))
        return;
    AssignTimeFilter(m_plan, units, m_current);
    refill();
}

void TZFilterform::showUsagePanel()
{
    UsageList->clear();
    if (!m_current)
        return;
    for (std::size_t u : UnitsUsingTimeFilter(m_plan, m_current)) {
        auto* item = new QListWidgetItem(timeFilterQ(FormatUnitText(m_plan, static_cast<int>(u))), UsageList);
        // The unit number travels with the item, because removeFromUnitsCommand needs it and the
        // shown text is not parsed back.
        item->setData(Qt::UserRole, static_cast<qulonglong>(u));
    }
    UsagePanel->show();
}

// Collects the marked units into a set and takes the filter from them after a Yes. With nothing
// marked no question appears; in every case the panel closes, because its list may no longer match
// the plan.
void TZFilterform::removeFromUnitsCommand()
{
    TAuswahlMenge units{};
    for (QListWidgetItem* item : UsageList->selectedItems())
        IncludeSetMember(item->data(Qt::UserRole).toULongLong(), units);
    if (!IsSetEmpty(units) && askTimeFilterYesNo(RemoveTimeFilterQuestion(m_plan, units, m_current)))
        RemoveTimeFilterFromUnits(m_plan, units, m_current);
    UsagePanel->hide();
    refill();
}

// Accept, reject, Escape and the title bar's close button end here. In mode 1 anything but
// Accepted undoes edits already written to the plan; in mode 0 they stay.
void TZFilterform::done(int result)
{
    if (result != QDialog::Accepted && m_mode == 1)
        RestoreTimeFilterSnapshot(m_plan, m_snapshot);
    // m_saved keeps the placement from being stored again if done runs a second time.
    if (!m_saved) {
        m_saved = true;
        if (programState().MainIniFile)
            SaveFormPlacement(*programState().MainIniFile, *this, kTimeFilterSection);
    }
    FormWindow::done(result);
}

// The refresh goes out whatever the result, since mode 0 keeps its edits even when the window is
// left by Escape.
void ShowTimeFilterEditor(QWidget* owner, tdaten2& plan)
{
    TZFilterform window(owner, plan, 0, 0);
    runTimeFilterModal(window);
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
}

// The filter argument is written only on success. Accepting without a current filter also returns
// false, yet edits made in the window stay, because done saw Accepted. No refresh is broadcast
// here.
bool ChooseTimeFilterForUnit(QWidget* owner, tdaten2& plan, std::size_t unit, std::size_t& filter)
{
    TZFilterform window(owner, plan, 1, unit);
    const bool ok = runTimeFilterModal(window) == QDialog::Accepted && window.currentFilter() != 0;
    if (ok)
        filter = window.currentFilter();
    return ok;
}

} // namespace korva
