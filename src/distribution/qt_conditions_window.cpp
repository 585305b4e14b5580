/*
 * Edits the groups of units that share a condition: name, kind, weight, members and their order.
 * The logic object holds the state; handlers pass each input to it, then showGroup redraws the
 * editing side and rebuildOverview the grid of all groups. Group numbers start at 1, with 0 for no
 * group, while combo box and grid rows start at 0, so the code shifts by one between them. The
 * flag m_filling marks changes made by the code itself, so that redrawing is not taken for input.
 * The functions at the end open the window for a given group, for a new group or through installed
 * hooks.
 */
#include "distribution/qt_conditions_window.h"

#include "basedata/condition_box_logic.h"

#include "distribution/condition_groups.h"

#include "planviews/view_services.h"
#include "planviews/qt_manual_window.h"

#include "plandata/entity_texts.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/plain_message.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QAbstractItemModel>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSlider>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korva {

namespace {

constexpr const char* kConditionsSection = "Bedingungen";
constexpr const char* kConditionsManualPage = "k_uvt_bedingungen.html";

QString conditionsQ(const std::string& text) { return platform::toQString(text); }

// Lines without a special state take the palette's base colour, so they follow the current colour
// scheme while the two marked states keep fixed colours.
QColor lineColour(ConditionsWindowLogic::LineColour c, const QPalette& palette)
{
    switch (c) {
    case ConditionsWindowLogic::LineColour::NoGroup: return QColor(0, 255, 255);
    case ConditionsWindowLogic::LineColour::OtherGroup: return QColor(255, 0, 0);
    default: return palette.color(QPalette::Base);
    }
}

} // namespace

// Builds the widgets and fills the overview but shows no group; whoever creates the window calls
// showGroup before running it.
TVBeding_form::TVBeding_form(QWidget* owner, tdaten2& plan, int mode) : FormWindow(owner), m_logic(plan, mode)
{
    setObjectName(QString::fromLatin1(kConditionsWindowName));
    setWindowTitle(QStringLiteral("Bedingungen zwischen Einheiten"));
    auto* layout = new QVBoxLayout(this);

    auto* menu = new QMenuBar(this);
    layout->setMenuBar(menu);
    QAction* closeAction = menu->addAction(conditionsQ("Schlie\xDF" "en"));
    QMenu* groups = menu->addMenu(QStringLiteral("Gruppen"));
    QAction* unneededAction = groups->addAction(conditionsQ("Nicht ben\xF6tigte Gruppen l\xF6schen"));
    QAction* chooseAction = groups->addAction(conditionsQ("Gruppen ausw\xE4hlen und l\xF6schen"));
    QAction* allAction = groups->addAction(conditionsQ("Alle Gruppen l\xF6schen"));
    QAction* helpAction = menu->addAction(QStringLiteral("Hilfe"));

    auto* columns = new QHBoxLayout;
    auto* page = new QGroupBox(QStringLiteral("Einheitengruppe bearbeiten"), this);
    auto* pageLayout = new QVBoxLayout(page);

    auto* choose = new QGroupBox(conditionsQ("Gruppe ausw\xE4hlen und bearbeiten"), page);
    auto* chooseLayout = new QGridLayout(choose);
    auto* choiceLabel = new QLabel(QStringLiteral("Gruppenauswahl"), choose);
    ComboBox1 = new QComboBox(choose);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    auto* nameLabel = new QLabel(QStringLiteral("Bezeichner"), choose);
    Edit1 = new QLineEdit(choose);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(7);
    NewButton = new QPushButton(QStringLiteral("Neue Gruppe anlegen"), choose);
    DeleteButton = new QPushButton(conditionsQ("Aktuelle Gruppe l\xF6schen"), choose);
    UnneededButton = new QPushButton(conditionsQ("Unn\xF6tige Gruppen l\xF6schen"), choose);
    CheckButton = new QPushButton(conditionsQ("Verplanung \xFC" "berpr\xFC" "fen"), choose);
    // Caps the buttons at the text height plus 12, but never below what a button itself asks for.
    // With a text height of 16 the cap is 28; a button whose size hint is 32 gets 32, so its text
    // is not cut off.
    const int buttonHeight = QFontMetrics(font()).height() + 12;
    int row = 0;
    for (QPushButton* b : {NewButton, DeleteButton, UnneededButton, CheckButton}) {
        b->setMaximumHeight(std::max(buttonHeight, b->sizeHint().height()));
        chooseLayout->addWidget(b, row++, 1);
    }
    chooseLayout->addWidget(choiceLabel, 0, 0);
    chooseLayout->addWidget(ComboBox1, 1, 0);
    chooseLayout->addWidget(nameLabel, 2, 0);
    chooseLayout->addWidget(Edit1, 3, 0);
    chooseLayout->setColumnStretch(0, 1);
    chooseLayout->setColumnStretch(1, 1);
    pageLayout->addWidget(choose);

    GroupPanel = new QWidget(page);
    auto* panelLayout = new QHBoxLayout(GroupPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    UnitsBox = new QGroupBox(QStringLiteral("Einheiten der Gruppe"), GroupPanel);
    auto* unitsLayout = new QVBoxLayout(UnitsBox);
    VB_LB = new QListWidget(UnitsBox);
    VB_LB->setObjectName(QStringLiteral("VB_LB"));
    // Dragging a line inside the list changes the order of the units; the rowsMoved connection
    // below carries the new order into the logic.
    VB_LB->setDragDropMode(QAbstractItemView::InternalMove);
    unitsLayout->addWidget(VB_LB, 1);
    AddUnitsButton = new QPushButton(conditionsQ("Einheiten hinzuf\xFCgen"), UnitsBox);
    RemoveUnitButton = new QPushButton(QStringLiteral("Einheit entfernen"), UnitsBox);
    unitsLayout->addWidget(AddUnitsButton);
    unitsLayout->addWidget(RemoveUnitButton);
    panelLayout->addWidget(UnitsBox, 1);

    auto* rightSide = new QVBoxLayout;
    auto* kinds = new QGroupBox(QStringLiteral("Bedingung"), GroupPanel);
    auto* kindsLayout = new QVBoxLayout(kinds);
    KindButtons = new QButtonGroup(this);
    for (int k = 1; k <= kConditionKinds; ++k) {
        auto* radio = new QRadioButton(conditionsQ(ConditionKindText(k)), kinds);
        // The button id is the condition kind itself, counted from 1, so idClicked delivers a
        // value for setKind and showGroup can compare ids with the stored kind directly.
        KindButtons->addButton(radio, k);
        kindsLayout->addWidget(radio);
    }
    rightSide->addWidget(kinds);
    auto* weight = new QGroupBox(QStringLiteral("Gewichtung"), GroupPanel);
    auto* weightLayout = new QVBoxLayout(weight);
    TrackBar1 = new QSlider(Qt::Horizontal, weight);
    TrackBar1->setRange(0, 3);
    TrackBar1->setPageStep(1);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    WeightLabel = new QLabel(weight);
    weightLayout->addWidget(TrackBar1);
    weightLayout->addWidget(WeightLabel);
    rightSide->addWidget(weight);
    rightSide->addStretch(1);
    panelLayout->addLayout(rightSide);
    pageLayout->addWidget(GroupPanel, 1);

    DeletionPanel = new QWidget(page);
    auto* deletionOuter = new QVBoxLayout(DeletionPanel);
    DeletionBox = new QGroupBox(conditionsQ("Nicht ben\xF6tigte Gruppen"), DeletionPanel);
    auto* deletionLayout = new QVBoxLayout(DeletionBox);
    DeletionList = new QListWidget(DeletionBox);
    DeletionList->setObjectName(QStringLiteral("DeletionList"));
    deletionLayout->addWidget(DeletionList, 1);
    auto* deleteTicked = new QPushButton(conditionsQ("Ausgew\xE4hlte Gruppen l\xF6schen"), DeletionBox);
    auto* closeDeletion = new QPushButton(conditionsQ("Schlie\xDF" "en"), DeletionBox);
    deletionLayout->addWidget(deleteTicked);
    deletionLayout->addWidget(closeDeletion);
    deletionOuter->addWidget(DeletionBox);
    // The panel takes up no room in the layout until showDeletionPanel fills and shows it.
    DeletionPanel->hide();
    pageLayout->addWidget(DeletionPanel, 1);
    columns->addWidget(page, 1);

    vb_grid = new QTableWidget(this);
    vb_grid->setObjectName(QStringLiteral("vb_grid"));
    vb_grid->setColumnCount(8);
    vb_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vb_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    vb_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    vb_grid->setHorizontalHeaderLabels({QStringLiteral("Bez."), QStringLiteral("Typ"), {}, {}, {}, {}, {}, {}});
    vb_grid->verticalHeader()->hide();
    vb_grid->setColumnWidth(1, 60);
    columns->addWidget(vb_grid, 1);
    layout->addLayout(columns, 1);

    CloseButton = new QPushButton(conditionsQ("Schlie\xDF" "en"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    layout->addWidget(CloseButton, 0, Qt::AlignRight);

    // Index 0 is group 1. Clearing the box reports index -1, which must not become a group number,
    // and m_filling keeps rebuildChoice from calling showGroup again while it is still running.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_filling && index >= 0)
            showGroup(static_cast<std::size_t>(index + 1));
    });
    // textEdited is emitted for typing but not for setText, so no check of m_filling is needed.
    // Only the text of the current entry is replaced, with the name read back from the logic; the
    // field itself is not rewritten, so the cursor keeps its place.
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_logic.setName(platform::fromQString(text));
        // With no current group this gives -1 and the combo box is left alone.
        const int index = static_cast<int>(m_logic.current()) - 1;
        if (index >= 0 && index < ComboBox1->count())
            ComboBox1->setItemText(index, conditionsQ(m_logic.shown().name));
        rebuildOverview();
    });
    connect(KindButtons, &QButtonGroup::idClicked, this, [this](int kind) {
        if (m_filling)
            return;
        m_logic.setKind(kind);
        rebuildOverview();
    });
    // The label follows every change, but the weight is stored only for input by the user.
    // Otherwise showing a group could write the slider position back while the window is still
    // being filled.
    connect(TrackBar1, &QSlider::valueChanged, this, [this](int value) {
        WeightLabel->setText(conditionsQ(ConditionsWindowLogic::weightLabel(value)));
        if (!m_filling)
            m_logic.setWeight(value);
    });
    // If the logic adds no group, the display stays as it is. Otherwise the new group is taken to
    // be the current one and is opened for editing.
    connect(NewButton, &QPushButton::clicked, this, [this] {
        if (m_logic.addGroup()) {
            rebuildOverview();
            showGroup(m_logic.current());
        }
    });
    connect(DeleteButton, &QPushButton::clicked, this, [this] {
        m_logic.deleteCurrent();
        showGroup(m_logic.current());
        rebuildOverview();
    });
    connect(UnneededButton, &QPushButton::clicked, this, &TVBeding_form::showUnneededGroups);
    connect(CheckButton, &QPushButton::clicked, this, &TVBeding_form::checkCommand);
    connect(AddUnitsButton, &QPushButton::clicked, this, &TVBeding_form::addUnitsCommand);
    connect(RemoveUnitButton, &QPushButton::clicked, this, &TVBeding_form::removeUnitCommand);
    // Qt reports the target as the row before which the line lands, counted before the move.
    // Dragging row 1 behind row 3 gives start 1 and target 4, and the line ends at row 3, hence
    // the minus one. Dragging row 3 up to row 1 gives target 1, which is already the final row.
    connect(VB_LB->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int start, int, const QModelIndex&, int target) {
                if (!m_filling)
                    moveLine(start, target > start ? target - 1 : target);
            });
    // Overview rows follow the group numbers, so row 0 opens group 1. A different sort order in
    // the grid would open the wrong group.
    connect(vb_grid, &QTableWidget::cellClicked, this, [this](int r, int) { showGroup(static_cast<std::size_t>(r + 1)); });
    connect(deleteTicked, &QPushButton::clicked, this, &TVBeding_form::deleteTickedGroups);
    connect(closeDeletion, &QPushButton::clicked, this, [this] {
        DeletionList->clear();
        DeletionPanel->hide();
    });
    connect(unneededAction, &QAction::triggered, this, &TVBeding_form::showUnneededGroups);
    connect(chooseAction, &QAction::triggered, this, &TVBeding_form::showAllGroupsForDeletion);
    connect(allAction, &QAction::triggered, this, &TVBeding_form::deleteAllCommand);
    connect(helpAction, &QAction::triggered, this, [] { ShowManualTopic(kConditionsManualPage); });
    connect(closeAction, &QAction::triggered, this, &QDialog::accept);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);

    resize(980, 520);
    if (programState().MainIniFile)
        RestoreFormPlacement(*programState().MainIniFile, *this, kConditionsSection);
    rebuildOverview();
}

// Makes g the current group in the logic and redraws the whole editing side from what the logic
// then reports, including which parts are visible. The overview is not touched, so callers that
// change groups call rebuildOverview as well. Passing 0 asks for the state without a group.
void TVBeding_form::showGroup(std::size_t g)
{
    // Stays set until all widgets are filled; the combo box and the slider would otherwise send
    // their new values back as input.
    m_filling = true;
    m_logic.show(g);
    const ConditionsWindowLogic::Shown& s = m_logic.shown();
    UnitsBox->setTitle(conditionsQ(s.caption));
    rebuildChoice();
    ComboBox1->setVisible(s.choiceVisible);
    UnneededButton->setVisible(s.choiceVisible);
    // The caption above the combo box is no member, so it is looked up as the widget at row 0,
    // column 0 of the grid layout. Moving it there in the constructor would make this line hide
    // something else.
    if (QWidget* label = qobject_cast<QGridLayout*>(ComboBox1->parentWidget()->layout())->itemAtPosition(0, 0)->widget())
        label->setVisible(s.choiceVisible);
    Edit1->setText(conditionsQ(s.name));
    Edit1->setEnabled(s.nameEnabled);
    GroupPanel->setVisible(s.groupPanel);
    DeleteButton->setVisible(s.groupPanel);
    // An exclusive button group does not let its checked button be unchecked. Lifting the rule for
    // a moment allows a state with no button checked, which is needed when the kind matches none
    // of the ids.
    KindButtons->setExclusive(false);
    for (QAbstractButton* b : KindButtons->buttons())
        b->setChecked(KindButtons->id(b) == s.kind);
    KindButtons->setExclusive(true);
    TrackBar1->setValue(s.weight);
    WeightLabel->setText(conditionsQ(ConditionsWindowLogic::weightLabel(s.weight)));
    VB_LB->clear();
    for (const ConditionsWindowLogic::UnitLine& line : m_logic.lines()) {
        auto* item = new QListWidgetItem(conditionsQ(line.text), VB_LB);
        item->setData(Qt::UserRole, static_cast<qulonglong>(line.unit));
        item->setBackground(lineColour(line.colour, palette()));
    }
    m_filling = false;
}

// Refills the names and selects the current group again; with current group 0 the index is -1,
// which selects nothing. The previous value of m_filling is restored and not simply cleared,
// because showGroup calls this in the middle of its own filling.
void TVBeding_form::rebuildChoice()
{
    const bool was = m_filling;
    m_filling = true;
    ComboBox1->clear();
    for (const std::string& name : m_logic.groupNames())
        ComboBox1->addItem(conditionsQ(name));
    ComboBox1->setCurrentIndex(static_cast<int>(m_logic.current()) - 1);
    m_filling = was;
}

// Rebuilds all cells from the logic. The grid keeps at least one row, so without groups an empty
// line remains under the header.
void TVBeding_form::rebuildOverview()
{
    const auto rows = m_logic.overviewRows();
    vb_grid->setRowCount(static_cast<int>(std::max<std::size_t>(rows.size(), 1)));
    vb_grid->clearContents();
    const QBrush fixed = palette().brush(QPalette::Button);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            auto* item = new QTableWidgetItem(conditionsQ(rows[r][c]));
            // The name and type columns get the button colour, to look like fixed headings beside
            // the unit columns.
            if (c < 2)
                item->setBackground(fixed);
            vb_grid->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
}

// Needs a current group to add to. The installed chooser also fills sets of classes, teachers and
// subjects, but only the units are used here. Cancelling leaves the group unchanged.
void TVBeding_form::addUnitsCommand()
{
    if (m_logic.current() == 0)
        return;
    // The lesson-unit filter when the program has it, else the plain list of units.
    TAuswahlMenge units{}, classes{}, teachers{}, subjects{};
    const bool chosen = viewServices().chooseUnits
                            ? viewServices().chooseUnits(m_logic.plan(), units, classes, teachers, subjects)
                            : PickLessonUnitsForCondition(this, m_logic.plan(), units);
    if (!chosen)
        return;
    m_logic.addUnits(units);
    rebuildOverview();
    showGroup(m_logic.current());
}

// The list row is passed on as the position within the group, so it must match the order in the
// logic. Without a selected line the row is -1 and nothing happens.
void TVBeding_form::removeUnitCommand()
{
    const int row = VB_LB->currentRow();
    if (row < 0 || m_logic.current() == 0)
        return;
    m_logic.removeLine(static_cast<std::size_t>(row));
    showGroup(m_logic.current());
    rebuildOverview();
}

// The list already shows the new order when this runs, so only the logic and the overview are
// brought up to date.
void TVBeding_form::moveLine(int from, int to)
{
    if (from < 0 || to < 0)
        return;
    m_logic.moveLine(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
    rebuildOverview();
}

// An empty text means there is nothing to report, and no message appears.
void TVBeding_form::checkCommand()
{
    const std::string text = m_logic.checkText();
    if (!text.empty())
        ShowPlainMessage(text);
}

// Serves both the unneeded groups and the full list. Each line carries its group number as data,
// since its row says nothing about the group, and starts unticked so that nothing is deleted
// without a choice.
void TVBeding_form::showDeletionPanel(const char* caption, const std::vector<ConditionsWindowLogic::DeletionLine>& lines)
{
    DeletionBox->setTitle(conditionsQ(caption));
    DeletionList->clear();
    for (const ConditionsWindowLogic::DeletionLine& line : lines) {
        auto* item = new QListWidgetItem(conditionsQ(line.text), DeletionList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, static_cast<qulonglong>(line.group));
    }
    DeletionPanel->show();
    DeletionPanel->raise();
    DeletionList->setFocus();
}

void TVBeding_form::showUnneededGroups() { showDeletionPanel("Unn\xF6tige Bedingsungsgruppen", m_logic.unneededGroups()); }

void TVBeding_form::showAllGroupsForDeletion() { showDeletionPanel("Gruppen ausw\xE4hlen", m_logic.allGroups()); }

// Collects the group numbers stored in the ticked lines, not their rows: in a list of unneeded
// groups the first line may well be group 4. The whole set goes to the logic in one call, so the
// numbers read from the list are all taken before any group is deleted. The list is then emptied
// because its numbers describe the groups before the deletion.
void TVBeding_form::deleteTickedGroups()
{
    TAuswahlMenge chosen;
    for (int i = 0; i < DeletionList->count(); ++i)
        if (DeletionList->item(i)->checkState() == Qt::Checked)
            IncludeSetMember(DeletionList->item(i)->data(Qt::UserRole).toULongLong(), chosen);
    m_logic.deleteGroups(chosen);
    showGroup(m_logic.current());
    rebuildOverview();
    DeletionList->clear();
    DeletionPanel->hide();
}

// When the logic returns false the display is left alone; otherwise the window goes back to the
// state without a group.
void TVBeding_form::deleteAllCommand()
{
    if (!m_logic.deleteAll())
        return;
    showGroup(0);
    rebuildOverview();
}

// Every way of closing comes through here, and the logic can refuse it. Returning before the base
// call keeps the dialog running, and the unit list must not be cleared before that check, or a
// window that stays open would lose its lines.
void TVBeding_form::done(int result)
{
    if (!m_logic.mayClose())
        return;
    VB_LB->clear();
    if (!m_saved) {
        m_saved = true;
        if (programState().MainIniFile)
            SaveFormPlacement(*programState().MainIniFile, *this, kConditionsSection);
    }
    FormWindow::done(result);
}

namespace {

// The run callback holds the window by reference, so the window must live until the modal call
// returns; the callers keep it as a local variable for that time.
void runConditionsModal(TVBeding_form& window)
{
    platform::ModalRequest request;
    request.name = kConditionsWindowName;
    request.window = &window;
    request.run = [&window] { return window.exec(); };
    platform::dialogs().modal(request);
}

} // namespace

void ShowUnitConditions(QWidget* owner, tdaten2& plan, int mode, std::size_t group)
{
    TVBeding_form window(owner, plan, mode);
    window.showGroup(group);
    runConditionsModal(window);
}

// Fills the hooks through which other code creates groups, adds units and opens a group without
// depending on this window. The show hook receives no owner, so the active window takes that part,
// and it opens in mode 1.
void InstallConditionWindows()
{
    ConditionGroupHooks hooks;
    hooks.createEmptyGroup = &CreateEmptyConditionGroup;
    hooks.addUnitToGroup = &AddUnitToConditionGroup;
    hooks.showGroup = [](tdaten2& plan, std::size_t group) {
        ShowUnitConditions(QApplication::activeWindow(), plan, 1, group);
    };
    SetConditionGroupHooks(hooks);
}

// Opens in mode 3 and has the logic create the group before the window appears. If that fails, the
// window still opens, without a group.
void ShowUnitConditionsForNewGroup(QWidget* owner, tdaten2& plan, const TAuswahlMenge& units)
{
    TVBeding_form window(owner, plan, 3);
    if (window.logic().createForUnits(units))
        window.showGroup(window.logic().newGroup());
    else
        window.showGroup(0);
    runConditionsModal(window);
}

// The plain fallback chooser. On Cancel it returns false and leaves the caller's set untouched; on
// OK the selection replaces the set's former content.
bool PickLessonUnitsForCondition(QWidget* owner, const tdaten2& plan, TAuswahlMenge& units)
{
    platform::FormWindow<QDialog> picker(owner);
    picker.setObjectName(QString::fromLatin1(kConditionUnitPickerName));
    picker.setWindowTitle(conditionsQ("Unterrichtseinheiten ausw\xE4hlen"));
    auto* layout = new QVBoxLayout(&picker);
    auto* list = new QListWidget(&picker);
    list->setObjectName(QStringLiteral("UnitList"));
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    // Unit numbers start at 1 and the upper bound is included. Units lacking a teacher, subject or
    // class are left out, so list rows and unit numbers drift apart and each item carries its own
    // number.
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const TEinheit* e = plan.unit(u);
        if (!e || e->Lehrer == 0 || e->Fach == 0 || e->Klasse == 0)
            continue;
        auto* item = new QListWidgetItem(conditionsQ(FormatUnitText(plan, static_cast<int>(u))), list);
        item->setData(Qt::UserRole, static_cast<qulonglong>(u));
    }
    layout->addWidget(list, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &picker);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &picker, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &picker, &QDialog::reject);
    layout->addWidget(buttons);
    picker.resize(420, 480);
    // Placed like the conditions window's own section, below the main strip.
    if (programState().MainIniFile)
        RestoreFormPlacement(*programState().MainIniFile, picker, "Bedingungen_Einheiten");
    platform::ModalRequest request;
    request.name = kConditionUnitPickerName;
    request.window = &picker;
    request.run = [&picker] { return picker.exec(); };
    if (platform::dialogs().modal(request) != QDialog::Accepted)
        return false;
    // Cleared only once OK is certain. OK with nothing selected therefore returns true with an
    // empty set.
    ClearSet(units);
    for (QListWidgetItem* item : list->selectedItems())
        IncludeSetMember(item->data(Qt::UserRole).toULongLong(), units);
    return true;
}

} // namespace korva
