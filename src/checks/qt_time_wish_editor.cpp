/*
 * Edits the time wishes of one class, teacher, room, subject or lesson unit at a time, as a grid
 * of days against periods. Kind, entity and active tool live in m_model; the widgets pass input
 * there and repaint from it. Choosing a kind runs setKind, refillEntities and setEntityRow in
 * turn, ending in refillSharedPanel and paintGrid; choosing an entity enters at setEntityRow.
 * Classes have a second page for lesson forms, on which the tools are off. Closing calls the
 * model's finish once, and InstallTimeWishEditor makes the window reachable through viewServices.
 */
#include "checks/qt_time_wish_editor.h"

#include "checks/qt_unit_filter_dialog.h"

#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"
#include "planviews/view_services.h"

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
#include "platform/qt_colors.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korva {

namespace {

constexpr const char* kTimeWishSection = "Zeitwunsch";
constexpr const char* kTimeWishManualPage = "k_zeitwunsch.html";
constexpr int kFrameRole = Qt::UserRole + 1;
// Button-group ids cannot be -1 (that asks for an automatic id), so the tool values are shifted.
constexpr int kToolIdOffset = 100;

QString timeWishQ(const std::string& text) { return platform::toQString(text); }

bool askYesNo(const std::string& text)
{
    platform::Message m;
    m.text = text;
    m.icon = platform::MessageIcon::Question;
    m.buttons = {platform::Button::Yes, platform::Button::No};
    return platform::dialogs().message(m) == platform::Button::Yes;
}

// Hands the model two callbacks, a yes/no question and a plain message, so that it can speak to
// the user during a change without knowing the window.
TimeWishPrompts windowPrompts()
{
    return {askYesNo, [](const std::string& text) { ShowPlainMessage(text); }};
}

// Cells where the entity has a lesson get a navy frame four pixels wide.
class PlacedFrameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws the normal cell first and the frame over it, otherwise the background would cover the
    // frame. Items on which paintGrid set no flag yield false and get no frame.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        if (!index.data(kFrameRole).toBool())
            return;
        painter->save();
        // Colours are written blue first, so 0x800000 is navy and not dark red.
        QPen pen(platform::toQColor(0x800000), 4);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->setPen(pen);
        // A pen of 4 pixels reaches 2 pixels to either side of its line; moving the rectangle in
        // by 2 keeps the frame inside its own cell.
        painter->drawRect(option.rect.adjusted(2, 2, -2, -2));
        painter->restore();
    }
};

struct ToolButtonSpec {
    int value;
    const char* text;
    const char* hint;
};
constexpr ToolButtonSpec kToolButtons[] = {
    {3, "+3", "Sehr erw\xFCnschte Stunde"}, {2, "+2", ""}, {1, "+1", ""},
    {0, "0", "Wert 0  =  L\xF6schen eines Eintrags"}, {-1, "-1", ""}, {-2, "-2", ""},
    {-3, "-3", "Sehr unerw\xFCnschte Stunde"}, {kTimeWishBlocked, "- -", "Planstunde sperren"},
};

// The colour of a tool value, as its cells show it.
QColor toolColour(int value)
{
    TimeWishCellLook look;
    TimeWishEditorModel::ColourOf(value, look);
    return platform::toQColor(look.background);
}

int runTimeWishModal(Tzeitwunsch& window)
{
    platform::ModalRequest request;
    request.name = kTimeWishWindowName;
    request.window = &window;
    request.run = [&window] { return window.exec(); };
    return platform::dialogs().modal(request);
}

} // namespace

// Builds the widgets, then connects them, then restores the placement and lets setKind fill
// everything. The signals come after the building because adding the first tab already emits
// currentChanged, whose handler paints a grid that would not exist yet. An index of 0 or below
// reaches the model as 0.
Tzeitwunsch::Tzeitwunsch(QWidget* owner, tdaten2& plan, int kind, int index) : FormWindow(owner), m_model(plan)
{
    setObjectName(QString::fromLatin1(kTimeWishWindowName));
    setWindowTitle(timeWishQ("Zeitw\xFCnsche"));
    auto* layout = new QVBoxLayout(this);

    auto* menu = new QMenuBar(this);
    layout->setMenuBar(menu);
    QMenu* deleting = menu->addMenu(timeWishQ("L\xF6schen von Zeitwunschrastern"));
    QAction* teachers = deleting->addAction(QStringLiteral("von Lehrern"));
    connect(teachers, &QAction::triggered, this, &Tzeitwunsch::deleteTeacherGridsCommand);
    // The other kinds clear their grids as the teachers' do; units lose their tables.
    struct Item {
        const char* text;
        int kind;
    };
    for (const Item& item : {Item{"von Klassen", 1}, Item{"von R\xE4umen", 3}, Item{"von F\xE4" "chern", 4},
                             Item{"von Unterrichtseinheiten", 5}}) {
        const int kind = item.kind;
        connect(deleting->addAction(timeWishQ(item.text)), &QAction::triggered, this, [this, kind] { deleteGridsCommand(kind); });
    }
    QAction* help = menu->addAction(QStringLiteral("Hilfe"));
    connect(help, &QAction::triggered, this, [] { ShowManualTopic(kTimeWishManualPage); });
    auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(helpKey, &QShortcut::activated, this, [] { ShowManualTopic(kTimeWishManualPage); });

    auto* top = new QHBoxLayout;
    KindBox = new QComboBox(this);
    KindBox->setObjectName(QStringLiteral("KindBox"));
    // The order fixes the kinds: position plus 1 is the kind, so the subjects at position 3 are
    // kind 4.
    for (const char* item : {"Klassen", "Lehrer", "R\xE4ume", "F\xE4" "cher", "Unterrichte"})
        KindBox->addItem(timeWishQ(item));
    KindBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    KindBox->setMinimumWidth(KindBox->sizeHint().width() + 8);
    top->addWidget(KindBox);
    top->addWidget(new QLabel(timeWishQ("Aktive Gr\xF6\xDF" "e"), this));
    EntityBox = new QComboBox(this);
    EntityBox->setObjectName(QStringLiteral("EntityBox"));
    EntityBox->setMinimumWidth(160);
    top->addWidget(EntityBox, 1);
    UpButton = new QToolButton(this);
    UpButton->setArrowType(Qt::UpArrow);
    DownButton = new QToolButton(this);
    DownButton->setArrowType(Qt::DownArrow);
    top->addWidget(UpButton);
    top->addWidget(DownButton);
    ToolLabel = new QLabel(this);
    ToolLabel->setObjectName(QStringLiteral("ToolLabel"));
    ToolLabel->setMinimumWidth(40);
    ToolLabel->setAlignment(Qt::AlignCenter);
    ToolLabel->setAutoFillBackground(true);
    top->addWidget(ToolLabel);
    layout->addLayout(top);

    auto* toolRow = new QHBoxLayout;
    Tools = new QButtonGroup(this);
    for (const ToolButtonSpec& tool : kToolButtons) {
        auto* b = new QToolButton(this);
        b->setText(timeWishQ(tool.text));
        b->setToolTip(timeWishQ(tool.hint));
        b->setCheckable(true);
        b->setChecked(tool.value == 0);
        b->setAutoFillBackground(true);
        if (tool.value != 0) {
            QPalette palette = b->palette();
            palette.setColor(QPalette::Button, toolColour(tool.value));
            b->setPalette(palette);
        }
        // The offset turns -3 into 97 and -1 into 99; the idClicked handler subtracts it again.
        Tools->addButton(b, tool.value + kToolIdOffset);
        toolRow->addWidget(b);
    }
    toolRow->addStretch(1);
    layout->addLayout(toolRow);

    Pages = new QTabWidget(this);
    auto* wishPage = new QWidget(Pages);
    auto* wishLayout = new QGridLayout(wishPage);
    ShowPlacedBox = new QCheckBox(QStringLiteral("Verplanten Unterricht anzeigen"), wishPage);
    ClearButton = new QPushButton(timeWishQ("Dieses Raster l\xF6schen"), wishPage);
    TransferButton = new QPushButton(wishPage);
    TimeSettingButton = new QPushButton(QStringLiteral("Zeitvorgabe bearbeiten"), wishPage);
    FreeDaysLabel = new QLabel(QStringLiteral("Freie Tage"), wishPage);
    FreeDaysBox = new QSpinBox(wishPage);
    FreeDaysBox->setObjectName(QStringLiteral("FreeDaysBox"));
    FreeDaysBox->setRange(-1, 9);
    CouplingsButton = new QPushButton(QStringLiteral("Alle Kopplung in die Auswahlliste nehmen"), wishPage);
    ChooseUnitsButton = new QPushButton(timeWishQ("Einheiten f\xFCr die Liste ausw\xE4hlen"), wishPage);
    // Two columns, so that the window keeps to a small screen.
    auto* freeDays = new QHBoxLayout;
    freeDays->addWidget(FreeDaysLabel);
    freeDays->addWidget(FreeDaysBox);
    freeDays->addStretch(1);
    wishLayout->addWidget(ShowPlacedBox, 0, 0);
    wishLayout->addLayout(freeDays, 0, 1);
    wishLayout->addWidget(ClearButton, 1, 0);
    wishLayout->addWidget(TransferButton, 1, 1);
    wishLayout->addWidget(TimeSettingButton, 2, 0);
    wishLayout->addWidget(CouplingsButton, 3, 0);
    wishLayout->addWidget(ChooseUnitsButton, 3, 1);
    Pages->addTab(wishPage, timeWishQ("Zeitw\xFCnsche"));

    auto* formPage = new QWidget(Pages);
    auto* formLayout = new QGridLayout(formPage);
    const std::pair<const char*, std::uint32_t> forms[] = {{"Soll-Einzelstunden", 1}, {"Soll-Doppelstunden", 2},
                                                           {"Pflicht-Einzelstunden", 4}, {"Pflicht-Doppelstunden", 8},
                                                           {"Ohne Festlegung", 0}};
    int formButton = 0;
    for (const auto& [caption, code] : forms) {
        auto* b = new QPushButton(timeWishQ(caption), formPage);
        // The code is copied by an init-capture, because a structured binding cannot be captured
        // directly in C++17.
        connect(b, &QPushButton::clicked, this, [this, code = code] { lessonFormCommand(code); });
        // Three buttons to a row: the fifth has index 4 and lands in row 1, column 1, which leaves
        // column 2 of that row for CopyFormsButton.
        formLayout->addWidget(b, formButton / 3, formButton % 3);
        ++formButton;
    }
    CopyFormsButton = new QPushButton(timeWishQ("F\xFCr andere Klassen \xFC" "bernehmen"), formPage);
    formLayout->addWidget(CopyFormsButton, 1, 2);
    Pages->addTab(formPage, QStringLiteral("Einzel- / Doppelstunden"));
    layout->addWidget(Pages);

    wunschgrid = new QTableWidget(this);
    wunschgrid->setObjectName(QStringLiteral("wunschgrid"));
    wunschgrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    wunschgrid->setSelectionMode(QAbstractItemView::NoSelection);
    // setItemDelegate does not take ownership, so the grid is made the delegate's parent and
    // deletes it.
    wunschgrid->setItemDelegate(new PlacedFrameDelegate(wunschgrid));
    wunschgrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    wunschgrid->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    wunschgrid->verticalHeader()->setMinimumWidth(50);
    auto* gridRow = new QHBoxLayout;
    gridRow->addWidget(wunschgrid, 1);
    SharedPanel = new QGroupBox(QStringLiteral("Die folgenden Einheiten verwenden das gleiche Zeitwunschraster"), this);
    SharedPanel->setObjectName(QStringLiteral("SharedPanel"));
    auto* sharedLayout = new QVBoxLayout(SharedPanel);
    SharedList = new QListWidget(SharedPanel);
    SharedList->setObjectName(QStringLiteral("SharedList"));
    sharedLayout->addWidget(SharedList, 1);
    OwnGridsButton = new QPushButton(timeWishQ("F\xFCr die ausgew\xE4hlten Einheiten individuelle Zeitwunschraster festlegen"),
                                     SharedPanel);
    NewGroupButton = new QPushButton(timeWishQ("Ausgew\xE4hlte Einheiten zu einer neuen Gruppe zusammenfassen"), SharedPanel);
    for (QPushButton* b : {OwnGridsButton, NewGroupButton}) {
        b->setStyleSheet(QStringLiteral("text-align: left; padding: 2px 4px;"));
        sharedLayout->addWidget(b);
    }
    SharedPanel->setMaximumWidth(300);
    SharedPanel->hide();
    gridRow->addWidget(SharedPanel);
    layout->addLayout(gridRow, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    CloseButton = new QPushButton(timeWishQ("Schlie\xDF" "en"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    bottom->addWidget(CloseButton);
    layout->addLayout(bottom);

    // activated fires for the user's choice only, so the setCurrentIndex in setKind does not come
    // back here.
    connect(KindBox, &QComboBox::activated, this, [this](int item) { setKind(item + 1); });
    // currentIndexChanged also fires when code moves the index, which the arrow buttons rely on;
    // m_filling holds it off while the list is being rebuilt.
    connect(EntityBox, &QComboBox::currentIndexChanged, this, [this](int row) {
        if (!m_filling)
            setEntityRow(row);
    });
    connect(UpButton, &QToolButton::clicked, this, [this] {
        if (EntityBox->currentIndex() > 0)
            EntityBox->setCurrentIndex(EntityBox->currentIndex() - 1);
    });
    connect(DownButton, &QToolButton::clicked, this, [this] {
        if (EntityBox->currentIndex() + 1 < EntityBox->count())
            EntityBox->setCurrentIndex(EntityBox->currentIndex() + 1);
    });
    connect(Tools, &QButtonGroup::idClicked, this, [this](int id) { setTool(id - kToolIdOffset); });
    // The tools set wishes, which the lesson form page does not take, so they are greyed there;
    // the grid shows other content on each page and is redrawn.
    connect(Pages, &QTabWidget::currentChanged, this, [this](int) {
        for (QAbstractButton* b : Tools->buttons())
            b->setEnabled(!lessonFormMode());
        paintGrid();
    });
    // The grid counts from 0 and the model from 1: row 0, column 2 is day 1, period 3.
    connect(wunschgrid, &QTableWidget::cellClicked, this, [this](int row, int column) {
        clickCell(static_cast<std::size_t>(row) + 1, static_cast<std::size_t>(column) + 1);
    });
    connect(ShowPlacedBox, &QCheckBox::toggled, this, [this] { paintGrid(); });
    connect(ClearButton, &QPushButton::clicked, this, &Tzeitwunsch::clearGridCommand);
    connect(TransferButton, &QPushButton::clicked, this, &Tzeitwunsch::transferCommand);
    // The time setting of the unit or subject shown is edited on the index card, which a higher
    // layer offers; classes, teachers and rooms have none.
    TimeSettingButton->setEnabled(static_cast<bool>(viewServices().timeSetting));
    connect(TimeSettingButton, &QPushButton::clicked, this, [this] {
        const int kind = m_model.kind();
        // The button's state does not follow the kind, so kinds 1 to 3 and an empty choice are
        // turned away here. The last argument tells a subject (true) from a unit (false).
        if ((kind == 4 || kind == 5) && m_model.entity() != 0 && viewServices().timeSetting)
            viewServices().timeSetting(this, m_model.plan(), m_model.entity(), kind == 4);
    });
    connect(FreeDaysBox, &QSpinBox::editingFinished, this, [this] { freeDaysEntered(FreeDaysBox->value()); });
    connect(CouplingsButton, &QPushButton::clicked, this, &Tzeitwunsch::listCouplingsCommand);
    connect(ChooseUnitsButton, &QPushButton::clicked, this, &Tzeitwunsch::chooseUnitsCommand);
    connect(CopyFormsButton, &QPushButton::clicked, this, &Tzeitwunsch::copyLessonFormsCommand);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(OwnGridsButton, &QPushButton::clicked, this, &Tzeitwunsch::ownGridsCommand);
    connect(NewGroupButton, &QPushButton::clicked, this, &Tzeitwunsch::newGroupCommand);

    resize(700, 460);
    if (programState().MainIniFile)
        RestoreFormPlacement(*programState().MainIniFile, *this, kTimeWishSection);
    updateToolLabel();
    setKind(kind, index > 0 ? static_cast<std::size_t>(index) : 0);
}

QAbstractButton* Tzeitwunsch::toolButton(int value) const
{
    return Tools->button(value + kToolIdOffset);
}

// Only classes have lesson forms. The answer decides three things: how paintGrid fills the cells,
// whether clickCell reacts and whether the tools are enabled.
bool Tzeitwunsch::lessonFormMode() const
{
    return m_model.kind() == 1 && Pages->currentIndex() == 1;
}

// Switches the window to another kind of entity and returns it to the first page. The widgets
// follow the kind the model reports back, not the argument; the free days are for teachers (2),
// the two list buttons for units (5).
void Tzeitwunsch::setKind(int kind, std::size_t index)
{
    m_model.setKind(kind, index);
    const int k = m_model.kind();
    KindBox->setCurrentIndex(k - 1);
    Pages->setCurrentIndex(0);
    Pages->setTabVisible(1, k == 1);
    TransferButton->setText(timeWishQ(m_model.transferCaption()));
    FreeDaysLabel->setVisible(k == 2);
    FreeDaysBox->setVisible(k == 2);
    CouplingsButton->setVisible(k == 5);
    ChooseUnitsButton->setVisible(k == 5);
    refillEntities();
}

void Tzeitwunsch::refillEntities()
{
    // Clearing and filling the box moves its index: the first entry added becomes current. Without
    // the flag that would call setEntityRow and replace the model's entity before it is looked up
    // below.
    m_filling = true;
    EntityBox->clear();
    for (const std::string& name : m_model.entityNames())
        EntityBox->addItem(timeWishQ(name));
    const auto& entities = m_model.entities();
    const auto at = std::find(entities.begin(), entities.end(), m_model.entity());
    EntityBox->setCurrentIndex(at == entities.end() ? -1 : static_cast<int>(at - entities.begin()));
    m_filling = false;
    // Called by hand since the signal was held off, and also needed when the index ends up where
    // it was.
    setEntityRow(EntityBox->currentIndex());
}

// Names and entities run in parallel, so a row of the box is an index into entities(). Any row
// outside it, such as -1 for an empty box, selects entity 0, meaning none.
void Tzeitwunsch::setEntityRow(int row)
{
    const auto& entities = m_model.entities();
    m_model.setEntity(row >= 0 && row < static_cast<int>(entities.size()) ? entities[static_cast<std::size_t>(row)] : 0);
    // setValue does not emit editingFinished, so showing the stored days does not write them back.
    if (m_model.kind() == 2)
        if (const TLehrer* t = m_model.plan().teacher(m_model.entity()))
            FreeDaysBox->setValue(t->FreieTage);
    refillSharedPanel();
    paintGrid();
}

// Lists the units that use the same wish grid as the one shown. Other kinds get an empty list,
// which hides the panel. Each refill starts with every box unticked, so earlier ticks are lost.
void Tzeitwunsch::refillSharedPanel()
{
    SharedList->clear();
    const std::vector<std::size_t> units = m_model.kind() == 5 ? m_model.unitsSharingGrid() : std::vector<std::size_t>{};
    for (std::size_t u : units) {
        auto* item = new QListWidgetItem(timeWishQ(FormatUnitText(m_model.plan(), static_cast<int>(u))), SharedList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, static_cast<qulonglong>(u));
    }
    SharedPanel->setVisible(!units.empty());
}

TAuswahlMenge Tzeitwunsch::checkedSharedUnits() const
{
    TAuswahlMenge units{};
    for (int i = 0; i < SharedList->count(); ++i)
        if (SharedList->item(i)->checkState() == Qt::Checked)
            IncludeSetMember(SharedList->item(i)->data(Qt::UserRole).toULongLong(), units);
    return units;
}

void Tzeitwunsch::ownGridsCommand()
{
    m_model.giveOwnGrids(checkedSharedUnits(), windowPrompts());
    refillSharedPanel();
}

void Tzeitwunsch::newGroupCommand()
{
    m_model.groupIntoNewGrid(checkedSharedUnits(), windowPrompts());
    refillSharedPanel();
}

// Used by the tool buttons and open to other callers: setChecked emits no idClicked, so there is
// no loop, and the exclusive group releases the previous button.
void Tzeitwunsch::setTool(int value)
{
    m_model.setTool(value);
    if (QAbstractButton* b = toolButton(value))
        b->setChecked(true);
    updateToolLabel();
}

void Tzeitwunsch::updateToolLabel()
{
    const int v = m_model.tool();
    ToolLabel->setText(timeWishQ(TimeWishEditorModel::ToolText(v)));
    QPalette palette = ToolLabel->palette();
    palette.setColor(QPalette::Window, v == 0 ? QApplication::palette().color(QPalette::Window) : toolColour(v));
    ToolLabel->setPalette(palette);
}

// Rebuilds the whole grid, headers and cells, from the model and the plan, days down and periods
// across. It keeps nothing between calls, so a change of wishes, entity, page or ShowPlacedBox
// only needs another call.
void Tzeitwunsch::paintGrid()
{
    tdaten2& plan = m_model.plan();
    const int days = static_cast<int>(std::min<std::size_t>(plan.TageZahl, kMaxTage));
    const int periods = static_cast<int>(std::min<std::size_t>(plan.StundenProTag, kMaxStunden));
    // The counts come before the headers, since labels beyond the existing rows or columns are
    // dropped.
    wunschgrid->setRowCount(days);
    wunschgrid->setColumnCount(periods);
    QStringList dayNames, periodNames;
    for (int d = 1; d <= days; ++d) {
        const std::string name(plan.Tage[d].Name.view());
        // A day without a name shows its Kuerzel; a period without a Kuerzel shows its number, so
        // period 3 reads 3.
        dayNames << timeWishQ(name.empty() ? std::string(plan.Tage[d].Kuerzel.view()) : name);
    }
    for (int p = 1; p <= periods; ++p) {
        const std::string name(plan.Stunden[p].Kuerzel.view());
        periodNames << (name.empty() ? QString::number(p) : timeWishQ(name));
    }
    wunschgrid->setVerticalHeaderLabels(dayNames);
    wunschgrid->setHorizontalHeaderLabels(periodNames);
    const bool forms = lessonFormMode();
    for (int d = 1; d <= days; ++d) {
        for (int p = 1; p <= periods; ++p) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            const TimeWishCellLook look = m_model.look(d, p, ShowPlacedBox->isChecked());
            if (look.noSlot) {
                item->setBackground(platform::toQColor(look.background));
            } else if (forms && m_model.value(d, p) != kTimeWishBlocked) {
                // Cells blocked by a wish skip this branch and look as on the wish page, so the
                // block stays visible among the lesson forms.
                const std::uint32_t code = m_model.lessonForm(d, p);
                item->setText(timeWishQ(TimeWishEditorModel::LessonFormText(code)));
                item->setForeground(platform::toQColor(TimeWishEditorModel::LessonFormColour(code)));
            } else {
                item->setText(timeWishQ(look.text));
                if (!look.windowColour)
                    item->setBackground(platform::toQColor(look.background));
                if (m_model.value(d, p) == kTimeWishBlocked)
                    item->setForeground(Qt::white);
                item->setData(kFrameRole, look.placedFrame);
            }
            wunschgrid->setItem(d - 1, p - 1, item);
        }
    }
}

// Applies the active tool to one cell, counted from 1. Other windows are told to refresh only if
// the model's click returns true; this grid is repainted either way, so it shows what the model
// holds.
void Tzeitwunsch::clickCell(std::size_t day, std::size_t period)
{
    if (lessonFormMode())
        return;
    if (m_model.click(day, period, windowPrompts()))
        BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    paintGrid();
}

void Tzeitwunsch::clearGridCommand()
{
    m_model.clearGrid();
    refillSharedPanel();
    paintGrid();
}

// Passes the shown entity's wishes on to others of its kind. Units are tied to the same grid
// through shareGridWith, so a unit with Zeitwunschtabelle 0 has nothing to give and leaves at
// once; the panel is then read again for the new sharers. The other kinds go through transferTo.
void Tzeitwunsch::transferCommand()
{
    tdaten2& plan = m_model.plan();
    TAuswahlMenge targets{};
    if (m_model.kind() == 5) {
        const TEinheit* e = plan.unit(m_model.entity());
        if (!e || e->Zeitwunschtabelle == 0)
            return;
        if (!SelectLessonUnits(plan, targets) || IsSetEmpty(targets))
            return;
        if (askYesNo(m_model.transferQuestion(targets)))
            m_model.shareGridWith(targets);
        refillSharedPanel();
        return;
    }
    // The cast holds only while kinds 1 to 4 have the same numbers as TKLRArt; deleteGridsCommand
    // maps them by name instead.
    if (!SelectEntitySet(plan, static_cast<TKLRArt>(m_model.kind()), targets) || IsSetEmpty(targets))
        return;
    if (askYesNo(m_model.transferQuestion(targets)))
        m_model.transferTo(targets);
}

// Takes a new number of free days for the shown teacher. An unchanged value is dropped, as the
// spin box also reports on losing focus. If the model refuses, the box returns to the stored
// value: with 2 stored and 5 refused, it shows 2 again.
void Tzeitwunsch::freeDaysEntered(int days)
{
    if (m_model.kind() != 2)
        return;
    const TLehrer* t = m_model.plan().teacher(m_model.entity());
    if (t && days == t->FreieTage)
        return;
    if (!m_model.setFreeDays(days)) {
        QApplication::beep();
        if (t)
            FreeDaysBox->setValue(t->FreieTage);
        return;
    }
    paintGrid();
}

void Tzeitwunsch::listCouplingsCommand()
{
    m_model.offerUnits(m_model.CoupledLeadUnits());
    refillEntities();
}

// Cancelling leaves the list alone without a word, while confirming an empty choice is answered
// with a message and also keeps the old list.
void Tzeitwunsch::chooseUnitsCommand()
{
    TAuswahlMenge units{};
    if (!SelectLessonUnits(m_model.plan(), units))
        return;
    if (IsSetEmpty(units)) {
        ShowPlainMessage("Es wurden keine Unterrichte ausgew\xE4hlt!");
        return;
    }
    m_model.offerUnits(units);
    refillEntities();
}

// Opens the slot selection with the slots that already have this form marked. The result is the
// full set for the code, not an addition, so a slot unmarked there is missing from what
// setLessonForm receives.
void Tzeitwunsch::lessonFormCommand(std::uint32_t code)
{
    tdaten2& plan = m_model.plan();
    TSlotSet slotSet = m_model.slotsWithLessonForm(code);
    TAuswahlMenge selection{};
    ConvertSlotSet(plan, slotSet, selection, 0);
    if (!SelectEntitySet(plan, EntityKind::Slots, selection))
        return;
    ConvertSlotSet(plan, slotSet, selection, 1);
    m_model.setLessonForm(slotSet, code);
    paintGrid();
}

void Tzeitwunsch::copyLessonFormsCommand()
{
    TAuswahlMenge classes{};
    if (!SelectEntitySet(m_model.plan(), EntityKind::Classes, classes) || IsSetEmpty(classes))
        return;
    if (askYesNo(m_model.transferQuestion(classes)))
        m_model.copyLessonFormsTo(classes);
}

void Tzeitwunsch::deleteTeacherGridsCommand()
{
    deleteGridsCommand(2);
}

// Clears the grids of the chosen entities of the given kind, which need not be the kind shown.
// Units come from their own selection window; the other kinds share SelectEntitySet, with 4
// falling through to subjects.
void Tzeitwunsch::deleteGridsCommand(int kind)
{
    tdaten2& plan = m_model.plan();
    TAuswahlMenge chosen{};
    if (kind == 5) {
        if (!SelectLessonUnits(plan, chosen))
            return;
    } else {
        const TKLRArt entityKind = kind == 1 ? EntityKind::Classes
                                   : kind == 2 ? EntityKind::Teachers
                                   : kind == 3 ? EntityKind::Rooms
                                               : EntityKind::Subjects;
        if (!SelectEntitySet(plan, entityKind, chosen))
            return;
    }
    // An empty question means there is nothing to confirm, and the command ends without clearing.
    const std::string question = m_model.clearGridsQuestion(kind, chosen);
    if (question.empty() || !askYesNo(question))
        return;
    m_model.clearGridsOf(kind, chosen);
    paintGrid();
}

// Closing does not discard: accept and reject both run finish. m_saved makes sure that finish and
// the storing of the placement happen once, even if done is entered again.
void Tzeitwunsch::done(int result)
{
    if (!m_saved) {
        m_saved = true;
        m_model.finish();
        if (programState().MainIniFile)
            SaveFormPlacement(*programState().MainIniFile, *this, kTimeWishSection);
    }
    FormWindow::done(result);
}

// Runs the window to its end and then tells the other windows to refresh, whatever the result was.
void ShowTimeWishes(QWidget* owner, tdaten2& plan, int kind, int index)
{
    Tzeitwunsch window(owner, plan, kind, index);
    runTimeWishModal(window);
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
}

void InstallTimeWishEditor()
{
    // Lets code that knows only viewServices open this window, so the installation has to run
    // before timeWishes is first used.
    viewServices().timeWishes = [](QWidget* owner, tdaten2& plan, int kind, int index) {
        ShowTimeWishes(owner, plan, kind, index);
    };
}

} // namespace korva
