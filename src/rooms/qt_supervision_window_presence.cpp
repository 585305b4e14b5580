// The supervision window's standby hours: demand, holders, candidates, exchanges and the
// teachers' maxima.
#include "rooms/qt_supervision_window.h"
#include "rooms/qt_supervision_window_parts.h"

#include "rooms/presence_assignment.h"
#include "rooms/qt_supervision_pickers.h"

#include "planviews/qt_week_plan_grid.h"

#include "plandata/entity_texts.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/program_settings.h"
#include "plandata/selection_sets.h"
#include "plandata/week_grid.h"


#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using platform::fromQString;
using platform::toQString;

namespace korva {

using namespace supervision_window;

// --- standby hours ---

QWidget* TAufform::buildPresencePage()
{
    // Builds the widgets and connects them but fills in no plan data; the grid, teacher table and
    // balance stay empty until RefreshPresencePage runs. The position of a caption in displays is
    // the display number that SetDemandDisplay and RefreshPresencePage work with, so the order
    // must not change on its own.
    auto* page = new QWidget(this);
    auto* layout = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    auto* displayGroup = new QGroupBox(toQString("Was wird angezeigt und bearbeitet?"), page);
    auto* displayLayout = new QVBoxLayout(displayGroup);
    const char* displays[] = {"Zahl der Pr\xE4senzlehrkr\xE4" "fte pro Stunde", "Gewicht einer Verf\xFCgungsstunde (1x, 2x,..)",
                              "Aktuelle Verf\xFCgungsstundenverteilung", "Weitere m\xF6gliche Lehrkraft", "Dringlichkeit"};
    for (int i = 0; i < 5; ++i) {
        auto* r = new QRadioButton(toQString(displays[i]), displayGroup);
        displayLayout->addWidget(r);
        DemandDisplays.push_back(r);
        // Switching displays fires toggled twice, once for the button going off and once for the
        // one going on; reacting to the second alone avoids setting the old display again.
        connect(r, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                SetDemandDisplay(i);
        });
    }
    DemandGrid = new QTableWidget(page);
    // Table cells count from 0, days and periods from 1: a click on row 2, column 0 means day 1,
    // period 3. A cell without a slot gives 0, which SelectPresenceSlot ignores.
    connect(DemandGrid, &QTableWidget::cellClicked, this, [this](int row, int col) {
        SelectPresenceSlot(slotOf(m_plan, static_cast<std::size_t>(col + 1), row + 1));
    });
    connect(DemandGrid, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        ListSlotCandidates(slotOf(m_plan, static_cast<std::size_t>(col + 1), row + 1));
    });
    // cellChanged also fires when the program itself fills the grid. Without the m_refreshing
    // test, a refresh would treat its own texts as user input and start further refreshes. Note
    // that EditDemandCell takes the column first, unlike the signal.
    connect(DemandGrid, &QTableWidget::cellChanged, this, [this](int row, int col) {
        if (!m_refreshing)
            EditDemandCell(col, row, fromQString(DemandGrid->item(row, col)->text()));
    });
    left->addWidget(displayGroup);
    left->addWidget(new QLabel(toQString("Durch einen Dopplelklick auf eine Stunde wird eine Liste m\xF6glicher "
                                         "Lehrkr\xE4" "fte f\xFCr diese Verf\xFCgungsstunde erstellt"), page));
    // The legend of the distribution display: the backgrounds of a slot held by too few or too many.
    auto* legend = new QHBoxLayout;
    legend->addWidget(new QLabel(toQString("Hintergrundfarben:"), page));
    // A label does not paint its own background unless autoFillBackground is set, so the palette
    // colour alone would stay invisible. The two colours must match those RefreshPresencePage uses
    // for the distribution display.
    auto swatch = [&](const char* name, const char* text, const QColor& colour) {
        auto* label = new QLabel(toQString(text), page);
        label->setObjectName(QString::fromLatin1(name));
        label->setAutoFillBackground(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, colour);
        label->setPalette(palette);
        legend->addWidget(label);
        return label;
    };
    LegendTooFew = swatch("LegendTooFew", "Zu wenig Verf\xFCgungsstunden vergeben", Qt::red);
    LegendTooMany = swatch("LegendTooMany", "Zu viele Verf\xFCgungsstunden vergeben", Qt::cyan);
    legend->addStretch(1);
    left->addLayout(legend);
    left->addWidget(DemandGrid, 1);
    auto* balance = new QGroupBox(toQString("Bilanz"), page);
    auto* balanceLayout = new QGridLayout(balance);
    BalanceDemand = new QLabel(balance);
    BalanceCapacity = new QLabel(balance);
    balanceLayout->addWidget(new QLabel(toQString("Noch ben\xF6tigte Verf\xFCgungsstunden:"), balance), 0, 0);
    balanceLayout->addWidget(BalanceDemand, 0, 1);
    balanceLayout->addWidget(new QLabel(toQString("Offene Kapazit\xE4ten:"), balance), 1, 0);
    balanceLayout->addWidget(BalanceCapacity, 1, 1);
    auto* refreshButton = new QPushButton(toQString("Aktualisieren"), balance);
    connect(refreshButton, &QPushButton::clicked, this, [this] { updateBalance(); });
    balanceLayout->addWidget(refreshButton, 2, 0, 1, 2);
    left->addWidget(balance);
    // After the run the page goes to slot 1 and to display 2, the distribution, so the result is
    // visible at once; SetDemandDisplay also does the refresh.
    AutomaticButton = new QPushButton(toQString("Automatische Vergabe starten"), page);
    connect(AutomaticButton, &QPushButton::clicked, this, [this] {
        AssignPresencesAutomatically(m_plan);
        m_presenceSlot = 1;
        SetDemandDisplay(2);
        updateStatus();
    });
    left->addWidget(AutomaticButton);
    auto* clearButton = new QPushButton(toQString("Alle Verf\xFCgungsstunden l\xF6schen"), page);
    connect(clearButton, &QPushButton::clicked, this, [this] {
        if (!ConfirmYesNo("Wirklich alle Pr\xE4senzen l\xF6schen?"))
            return;
        // Teachers and slots both count from 1. Slot loops stop at SlotZahl or kMaxSlots,
        // whichever is smaller, so that a larger slot count in the plan cannot push the index past
        // the limit.
        for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t)
            for (std::size_t s = 1; s <= m_plan.SlotZahl && s <= kMaxSlots; ++s)
                RemovePresence(m_plan, t, s);
        m_presenceSlot = 1;
        RefreshPresencePage();
    });
    left->addWidget(clearButton);
    auto* special = new QGroupBox(toQString("Welche Sonderstunde wird verwendet?"), page);
    auto* specialLayout = new QVBoxLayout(special);
    for (const char* caption : {"Verf\xFCgungsstunde (empfohlen)", "Pr\xE4senz"}) {
        auto* r = new QRadioButton(toQString(caption), special);
        specialLayout->addWidget(r);
        SpecialHourChoice.push_back(r);
    }
    SpecialHourChoice[0]->setChecked(true);
    // The two buttons share a parent and exclude each other, so listening to the second covers
    // both choices: off means the first is chosen. The setting decides which plan entry counts as
    // a standby hour, so the counts are renewed and the listed candidates, found under the old
    // entry, are dropped.
    connect(SpecialHourChoice[1], &QRadioButton::toggled, this, [this](bool on) {
        roomsServices().PresenceSpecialHour = on ? kEintragPraesenz : -12;
        RecountPresences(m_plan);
        m_slotCandidates.clear();
        CandidateList->clear();
        RefreshPresencePage();
    });
    left->addWidget(special);
    auto* other = new QGroupBox(toQString("Sonstiges"), page);
    auto* otherLayout = new QVBoxLayout(other);
    OtherTabs = new QTabWidget(other);
    otherLayout->addWidget(OtherTabs);
    auto* infos = new QLabel(toQString(kPresenceInfoText), OtherTabs);
    infos->setWordWrap(true);
    infos->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    OtherTabs->addTab(infos, toQString("Infos"));
    auto* defaults = new QWidget(OtherTabs);
    auto* defaultsLayout = new QGridLayout(defaults);
    // The limit of 8 matches the highest number EditDemandCell accepts for a single slot.
    DefaultDemandEdit = new QSpinBox(defaults);
    DefaultDemandEdit->setRange(0, 8);
    DefaultMaximumEdit = new QSpinBox(defaults);
    DefaultMaximumEdit->setRange(0, 30);
    auto* demandButton = new QPushButton(toQString("Pr\xE4senzlehrkr\xE4" "fte pro Stunde als Standardwert vorgeben"), defaults);
    auto* maximumButton = new QPushButton(toQString("Verf\xFCgungsstunden pro Lehrkraft als Standardwert vorgeben"), defaults);
    defaultsLayout->addWidget(DefaultDemandEdit, 0, 0);
    defaultsLayout->addWidget(demandButton, 0, 1);
    defaultsLayout->addWidget(DefaultMaximumEdit, 1, 0);
    defaultsLayout->addWidget(maximumButton, 1, 1);
    // This overwrites the demand of the slots one by one, including values typed into the grid,
    // and sets their weights back to 1.
    connect(demandButton, &QPushButton::clicked, this, [this] {
        for (std::size_t slot = 1; slot <= m_plan.SlotZahl && slot <= kMaxSlots; ++slot) {
            m_plan.SlotVorgaben[slot].Bedarf = static_cast<std::uint16_t>(DefaultDemandEdit->value());
            m_plan.SlotVorgaben[slot].Gewicht = 1;
        }
        RefreshPresencePage();
    });
    // The value goes into the teachers' own standby maximum as it is. With the together setting
    // on, the table then shows more than was entered here, because it adds MaxAufsichten.
    connect(maximumButton, &QPushButton::clicked, this, [this] {
        for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t)
            if (TLehrer* l = m_plan.teacher(t))
                l->MaxVerfuegungsstunden = static_cast<std::uint8_t>(DefaultMaximumEdit->value());
        RefreshPresencePage();
    });
    OtherTabs->addTab(defaults, toQString("Vorgaben"));
    left->addWidget(other);
    layout->addLayout(left, 2);

    // Row r belongs to teacher r + 1. Column 1 holds the maximum and is the editable one; the
    // standby hours start at column 3, and refreshPresenceTeachers appends columns when four are
    // not enough.
    PresenceTeachers = makeTable(page, {"Lehrkraft", "max", "hat", "1.", "2.", "3.", "4."});
    // Filling the table raises this signal as well, hence the m_refreshing test, as for the grid.
    connect(PresenceTeachers, &QTableWidget::cellChanged, this, [this](int row, int col) {
        if (m_refreshing || col != 1)
            return;
        EditPresenceMaximum(static_cast<std::size_t>(row + 1), fromQString(PresenceTeachers->item(row, col)->text()));
    });
    connect(PresenceTeachers, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        ListTeacherSlots(static_cast<std::size_t>(row + 1));
    });
    connect(PresenceTeachers, &QTableWidget::cellClicked, this, [this](int row, int) {
        showPresencePlan(0, static_cast<std::size_t>(row + 1), {});
    });
    // The menu is built once and reused. Its actions learn the clicked cell from m_menuRow and
    // m_menuColumn when they are triggered, so PresenceTeacherMenuFor has to store these before
    // the menu opens.
    m_presenceTeacherMenu = new QMenu(PresenceTeachers);
    m_presenceTeacherMenu->setObjectName(QStringLiteral("PresenceTeacherMenu"));
    const auto menuTeacher = [this] { return static_cast<std::size_t>(m_menuRow + 1); };
    // PresenceTeacherMenuFor enables the first and third actions by their position, so inserting
    // or moving an action means adjusting the indexes there.
    m_presenceTeacherMenu->addAction(toQString("Diese Verf\xFCgungsstunde l\xF6schen"), this, [this, menuTeacher] {
        // The slot must be found before the removal: afterwards the teacher's later hours move one
        // column to the left, and the same column would name a different hour.
        const std::size_t slot = presenceSlotOfCell(m_menuRow, m_menuColumn);
        if (slot == 0)
            return;
        RemovePresence(m_plan, menuTeacher(), slot);
        m_presenceSlot = slot;
        RefreshPresencePage();
        // This has to follow the refresh, which selects the first holder of the current slot and
        // so puts that teacher's plan on display.
        showPresencePlan(0, menuTeacher(), {});
        updateStatus();
    });
    m_presenceTeacherMenu->addAction(toQString("Alle Verf\xFCgungsstunden der Lehrkraft l\xF6schen"), this,
                                     [this, menuTeacher] {
                                         const TLehrer* l = m_plan.teacher(menuTeacher());
                                         if (!l)
                                             return;
                                         // Slots are compared with the chosen special hour, so
                                         // lessons and other entries of the teacher are left
                                         // alone.
                                         for (std::size_t s = 1; s <= m_plan.SlotZahl && s <= kMaxSlots; ++s)
                                             if (l->Plan[s] == roomsServices().PresenceSpecialHour)
                                                 RemovePresence(m_plan, menuTeacher(), s);
                                         RefreshPresencePage();
                                         showPresencePlan(0, menuTeacher(), {});
                                         updateStatus();
                                     });
    m_presenceTeacherMenu->addAction(toQString("Tausch suchen"), this, [this, menuTeacher] {
        if (const std::size_t slot = presenceSlotOfCell(m_menuRow, m_menuColumn))
            listExchanges(menuTeacher(), slot);
    });
    m_presenceTeacherMenu->addAction(toQString("Verf\xFCgungsstunde f\xFCr diese Lehrkraft suchen"), this,
                                     [this, menuTeacher] { ListTeacherSlots(menuTeacher()); });
    PresenceTeachers->setContextMenuPolicy(Qt::CustomContextMenu);
    // A click beside the cells gives an invalid index with row and column -1, for which
    // PresenceTeacherMenuFor returns null and no menu opens. The position is relative to the
    // viewport, so the viewport has to convert it, not the table with its headers.
    connect(PresenceTeachers, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex cell = PresenceTeachers->indexAt(at);
        if (QMenu* menu = PresenceTeacherMenuFor(cell.row(), cell.column()))
            menu->popup(PresenceTeachers->viewport()->mapToGlobal(at));
    });
    // The teacher list and the panel of holders, candidates and plans share one splitter
    // whose two widths the settings keep.
    m_presenceSplitter = new QSplitter(Qt::Horizontal, page);
    m_presenceSplitter->addWidget(PresenceTeachers);
    PresencePlanPanel = new QWidget(m_presenceSplitter);
    m_presenceSplitter->addWidget(PresencePlanPanel);
    layout->addWidget(m_presenceSplitter, 3);

    // The widgets below are created with the page as parent, but adding them to this layout moves
    // them under PresencePlanPanel, so they are resized together with it by the splitter.
    auto* right = new QVBoxLayout(PresencePlanPanel);
    right->setContentsMargins(0, 0, 0, 0);
    HolderCaption = new QLabel(toQString("Verplante Lehrkr\xE4" "fte:"), page);
    HolderList = new QListWidget(page);
    right->addWidget(HolderCaption);
    right->addWidget(HolderList, 1);
    auto* holderButtons = new QHBoxLayout;
    auto* swapButton = new QPushButton(toQString("Tausch suchen"), page);
    auto* removeButton = new QPushButton(toQString("Entfernen"), page);
    auto* otherButton = new QPushButton(toQString("Andere Lehrkraft"), page);
    holderButtons->addWidget(swapButton);
    holderButtons->addWidget(removeButton);
    holderButtons->addWidget(otherButton);
    right->addLayout(holderButtons);
    connect(swapButton, &QPushButton::clicked, this, [this] { ListHolderExchanges(); });
    connect(removeButton, &QPushButton::clicked, this, [this] { RemoveSelectedHolder(); });
    connect(otherButton, &QPushButton::clicked, this, [this] { ListReplacementCandidates(); });
    CandidateCaption = new QLabel(toQString("Lehrkr. f\xFCr die Verf\xFCgunsstd. .."), page);
    CandidateList = new QListWidget(page);
    CandidateList->setToolTip(toQString("Mit Doppelklick verplanen"));
    // A double click puts the row into the plan, whichever kind of list is showing;
    // TakeSlotCandidate works out which one it is.
    connect(CandidateList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* i) { TakeSlotCandidate(CandidateList->row(i)); });
    // A candidate's plan shows the slot in question framed in blue.
    connect(CandidateList, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when the list loses its current line, for example when it is cleared.
        if (row < 0)
            return;
        const auto r = static_cast<std::size_t>(row);
        if (r < m_slotCandidates.size())
            showPresencePlan(0, m_slotCandidates[r].teacher, {{m_presenceSlot, kBlue}});
        else if (r < m_teacherSlots.size())
            showPresencePlan(0, m_slotsTeacher, {{m_teacherSlots[r].slot, kBlue}});
    });
    // Rows of HolderList and entries of m_holders correspond by index; SelectPresenceSlot renews
    // both together.
    connect(HolderList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && static_cast<std::size_t>(row) < m_holders.size())
            showPresencePlan(0, m_holders[static_cast<std::size_t>(row)], {});
    });
    right->addWidget(CandidateCaption);
    right->addWidget(CandidateList, 1);
    PresencePlan = new teinfachplan3(page);
    PresencePlan->setObjectName("pplan");
    PresencePlan->AttachPlanData(&m_plan, EntityKind::Teachers, nullptr, nullptr, 2, 1);
    PresencePlan->setMinimumHeight(140);
    // The plan stays hidden until showPresencePlan is given an existing teacher.
    PresencePlan->setVisible(false);
    right->addWidget(PresencePlan, 1);
    ExchangeList = new QListWidget(page);
    ExchangeList->setToolTip(toQString("Mit Doppelklick Tausch ausf\xFChren"));
    connect(ExchangeList, &QListWidget::itemDoubleClicked, this, [this] { PerformSelectedExchange(); });
    // Moving to another line merely previews the exchange in the two plans; a double click or the
    // button below carries it out.
    connect(ExchangeList, &QListWidget::currentRowChanged, this, [this](int row) { showExchange(row); });
    right->addWidget(ExchangeList, 1);
    PresencePlan2 = new teinfachplan3(page);
    PresencePlan2->setObjectName("pplan2");
    PresencePlan2->AttachPlanData(&m_plan, EntityKind::Teachers, nullptr, nullptr, 2, 1);
    PresencePlan2->setMinimumHeight(140);
    PresencePlan2->setVisible(false);
    right->addWidget(PresencePlan2, 1);
    auto* doSwap = new QPushButton(toQString("Tausch ausf\xFChren"), page);
    connect(doSwap, &QPushButton::clicked, this, [this] { PerformSelectedExchange(); });
    right->addWidget(doSwap);
    // Without a settings file both widths are 200. A stored width under 40 is raised, say 12 to
    // 40, so that neither pane comes back too narrow to grab.
    const int listWidth = programState().MainIniFile ? programState().MainIniFile->ReadInteger(kSection, "P11_W", 200) : 200;
    const int planWidth = programState().MainIniFile ? programState().MainIniFile->ReadInteger(kSection, "P1_W", 200) : 200;
    m_presenceSplitter->setSizes({std::max(listWidth, 40), std::max(planWidth, 40)});
    return page;
}

void TAufform::SetDemandDisplay(int display)
{
    // Numbers outside the five displays go to the nearest one: -1 becomes 0 and 9 becomes 4.
    m_demandDisplay = std::clamp(display, 0, 4);
    // setChecked fires the button's toggled handler, which calls this method again with the same
    // number. The button is checked by then, so the second call goes straight to the refresh and
    // the recursion ends. The buttons must exist already, so buildPresencePage has to run first.
    if (!DemandDisplays[static_cast<std::size_t>(m_demandDisplay)]->isChecked())
        DemandDisplays[static_cast<std::size_t>(m_demandDisplay)]->setChecked(true);
    RefreshPresencePage();
}

void TAufform::RefreshPresencePage()
{
    // Rebuilds the page from the plan and is the common last step after a change to demand,
    // holders or the special hour. While the flag is set, the cellChanged handlers ignore the
    // texts written here.
    m_refreshing = true;
    // The recount comes first so that the lists, cell texts and balance below are worked out after
    // it.
    RecountPresences(m_plan);
    const int days = m_plan.TageZahl, periods = m_plan.StundenProTag;
    // Displays 3 and 4 are the ones that read these lists, so the others skip the work of building
    // them for the whole plan.
    PresencePlanningLists lists;
    if (m_demandDisplay >= 3)
        BuildAllPresenceLists(m_plan, lists);
    DemandGrid->setColumnCount(days);
    DemandGrid->setRowCount(periods);
    QStringList dayNames, periodNames;
    for (int d = 1; d <= days; ++d)
        dayNames << toQString(m_plan.Tage[d].Kuerzel.str());
    for (int p = 1; p <= periods; ++p)
        periodNames << toQString(periodName(m_plan, p));
    DemandGrid->setHorizontalHeaderLabels(dayNames);
    DemandGrid->setVerticalHeaderLabels(periodNames);
    for (int d = 1; d <= days; ++d)
        for (int p = 1; p <= periods; ++p) {
            // A day and period without a slot gives 0. Such a cell shows 0 in the first two
            // displays, stays empty in the rest and cannot be edited.
            const std::size_t s = slotOf(m_plan, d, p);
            std::string text;
            QColor background = Qt::white;
            if (m_demandDisplay == 0)
                text = std::to_string(s ? GetPresenceDemand(m_plan, s) : 0);
            else if (m_demandDisplay == 1)
                text = std::to_string(s ? GetPresenceWeight(m_plan, s) : 0);
            else if (s && m_demandDisplay == 3) {
                // Shows the first entry of the slot's list as short name and rating, such as
                // Abc(12); a slot without candidates stays empty.
                if (!lists.bySlot[s].empty())
                    text = shortName(m_plan, lists.bySlot[s][0].teacher) + "(" +
                           std::to_string(lists.bySlot[s][0].rating) + ")";
            } else if (s && m_demandDisplay == 4) {
                // The urgency stands in front and its three parts follow in brackets, so 9(4|3|2)
                // means urgency 9 with scarcity 4, best share 3 and few candidates 2.
                const PresenceUrgency u = RatePresenceSlotUrgency(m_plan, lists, s, -200);
                text = std::to_string(u.urgency) + "(" + std::to_string(u.scarcity) + "|" + std::to_string(u.bestShare) +
                       "|" + std::to_string(u.fewCandidates) + ")";
            } else if (s) {
                text = ListPresenceTeachers(m_plan, s);
                // Holders are compared by head count, not by weight: with a demand of 2, one
                // holder gives red, two leave the cell white and three give cyan.
                const std::size_t held = ListPresenceHolders(m_plan, s).size();
                const std::size_t demand = static_cast<std::size_t>(GetPresenceDemand(m_plan, s));
                if (held < demand)
                    background = Qt::red;
                else if (held > demand)
                    background = Qt::cyan;
            }
            // Editing is limited to displays 0 and 1, the same two for which EditDemandCell stores
            // a number.
            QTableWidgetItem* cell = item(text, s != 0 && m_demandDisplay < 2);
            cell->setForeground(m_demandDisplay == 0 ? Qt::red : m_demandDisplay == 1 ? Qt::darkGreen : Qt::black);
            cell->setBackground(background);
            // The table deletes the item that was in this cell before, so pointers to old cells do
            // not survive a refresh.
            DemandGrid->setItem(p - 1, d - 1, cell);
        }
    // The flag is a plain bool and does not nest: refreshPresenceTeachers sets and clears it
    // itself, so it may run only after the grid is finished. Called earlier, it would switch the
    // protection off halfway through.
    m_refreshing = false;
    refreshPresenceTeachers();
    // Renews the holder list for the current slot. If there are holders, the first becomes current
    // and its plan is shown, so a caller wanting a different plan must ask for it afterwards.
    SelectPresenceSlot(m_presenceSlot);
    updateBalance();
}

void TAufform::refreshPresenceTeachers()
{
    m_refreshing = true;
    // With this setting, supervisions and standby hours share one account. A standby maximum of 2
    // and a supervision maximum of 3 show as 5, and a supervision count of 3 plus one hour of
    // weight 1 shows as 4 held.
    const bool together = roomsServices().SupervisionSettings.together;
    const int minWeight = GetMinPresenceWeight(m_plan);
    PresenceTeachers->setRowCount(m_plan.LehrerZahl);
    for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t) {
        const TLehrer* l = m_plan.teacher(t);
        if (!l)
            continue;
        const int row = static_cast<int>(t - 1);
        const int maximum = l->MaxVerfuegungsstunden + (together ? l->MaxAufsichten : 0);
        int held = together ? SumTeacherSupervisionCount(m_plan, t, 0) : 0;
        int col = 3;
        // The hour columns are blanked first, since a teacher who now has fewer hours would
        // otherwise keep the old ones at the end.
        for (int c = 3; c < PresenceTeachers->columnCount(); ++c)
            PresenceTeachers->setItem(row, c, item({}));
        for (std::size_t s = 1; s <= m_plan.SlotZahl && s <= kMaxSlots; ++s) {
            // Hours are written from left to right in slot order. presenceSlotOfCell counts in the
            // same way to get from a cell back to its slot, so the two loops must stay alike.
            if (l->Plan[s] != roomsServices().PresenceSpecialHour)
                continue;
            const int weight = GetPresenceWeight(m_plan, s);
            // An hour counts with its slot's weight, so one hour of weight 2 uses up two units of
            // the maximum.
            held += weight;
            // The table widens as soon as a teacher has more hours than columns, and it does not
            // shrink again. The title is the column less 2: column 3 is headed 1. and column 7 is
            // headed 5.
            if (col >= PresenceTeachers->columnCount()) {
                PresenceTeachers->setColumnCount(col + 1);
                PresenceTeachers->setHorizontalHeaderItem(col, new QTableWidgetItem(QString::number(col - 2) + QLatin1Char('.')));
            }
            QTableWidgetItem* cell = item(FormatSlotShortLabel(m_plan, s) + (weight != 1 ? " (" + std::to_string(weight) + ")" : ""));
            const int rating = RatePresence(m_plan, t, s);
            // A rating of -21 or lower is red and -20 to -9 is magenta; from -8 upwards the cell
            // keeps its normal background.
            if (rating < -20)
                cell->setBackground(Qt::red);
            else if (rating < -8)
                cell->setBackground(QColor(255, 0, 255));
            PresenceTeachers->setItem(row, col++, cell);
        }
        // The colour depends on whether the lightest hour would still fit. With a maximum of 4 and
        // a smallest weight of 2, a teacher holding 2 is lime, one holding 3 stays uncoloured
        // since 5 would be too many, and one holding 5 is red.
        QTableWidgetItem* name = item(GetTeacherFullName(m_plan, t));
        // Room for another hour: lime when some are held, green when none; red when over.
        if (maximum >= minWeight + held)
            name->setBackground(held > 0 ? QColor(0, 255, 0) : QColor(0, 128, 0));
        else if (maximum < held)
            name->setBackground(Qt::red);
        PresenceTeachers->setItem(row, 0, name);
        // The cell shows the combined maximum when the together setting is on, which is why
        // EditPresenceMaximum takes the supervision share off again.
        PresenceTeachers->setItem(row, 1, item(std::to_string(maximum), true));
        PresenceTeachers->setItem(row, 2, item(std::to_string(held)));
    }
    m_refreshing = false;
}

void TAufform::EditPresenceMaximum(std::size_t teacher, const std::string& text)
{
    TLehrer* l = m_plan.teacher(teacher);
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a number: for 3x the scan stops at the x and the input is rejected.
    // Empty text needs its own test, because there the scan ends at the terminator as well. The
    // limit of 255 is what the one-byte field can hold.
    if (l && !text.empty() && *end == 0 && v >= 0 && v <= 255) {
        long value = v;
        // The typed number covers supervisions too, so their maximum is subtracted: 5 typed with 3
        // supervisions stores 2. Typing 2 stores 0 instead of a negative number, and the table
        // then shows 3.
        if (roomsServices().SupervisionSettings.together)
            value = std::max(0L, v - l->MaxAufsichten);
        l->MaxVerfuegungsstunden = static_cast<std::uint8_t>(std::min(value, 255L));
    }
    // Runs for rejected input too, so that the cell returns to the stored value.
    refreshPresenceTeachers();
    updateBalance();
}

void TAufform::ListTeacherSlots(std::size_t teacher)
{
    if (!m_plan.teacher(teacher))
        return;
    // An empty m_slotCandidates is the sign that the list holds slots for one teacher;
    // TakeSlotCandidate and the preview both go by it.
    m_slotCandidates.clear();
    m_teacherSlots = CollectTeacherPresenceSlots(m_plan, teacher);
    // Kept for the preview, which shows this teacher's plan for whichever slot is current in the
    // list.
    m_slotsTeacher = teacher;
    CandidateCaption->setText(toQString("Verf\xFCgungsstd. f\xFCr " + GetTeacherFullName(m_plan, teacher)));
    CandidateList->clear();
    for (const PresenceCandidate& c : m_teacherSlots)
        CandidateList->addItem(toQString(FormatSlotShortLabel(m_plan, c.slot) + " (" + std::to_string(c.rating) + ")"));
}

void TAufform::EditDemandCell(int col, int row, const std::string& text)
{
    // The slot comes from the cell's position, with both coordinates raised by one because days
    // and periods start at 1.
    const std::size_t s = slotOf(m_plan, static_cast<std::size_t>(col + 1), row + 1);
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Accepts whole numbers from 0 to 8 and goes by the current display to decide between demand
    // and weight; in displays 2 to 4 nothing is stored.
    if (s != 0 && !text.empty() && *end == 0 && v >= 0 && v <= 8) {
        if (m_demandDisplay == 0)
            m_plan.SlotVorgaben[s].Bedarf = static_cast<std::uint16_t>(v);
        else if (m_demandDisplay == 1)
            m_plan.SlotVorgaben[s].Gewicht = static_cast<std::uint16_t>(v);
    }
    // Anything else puts the old value back.
    RefreshPresencePage();
    updateStatus();
}

void TAufform::SelectPresenceSlot(std::size_t slot)
{
    // With 0 the earlier slot and its holders stay selected.
    if (slot == 0)
        return;
    m_presenceSlot = slot;
    // m_holders is replaced along with the list lines, because removal, exchange and preview look
    // teachers up by row number.
    m_holders = ListPresenceHolders(m_plan, slot);
    HolderList->clear();
    for (std::size_t t : m_holders)
        HolderList->addItem(toQString(shortName(m_plan, t)));
    HolderCaption->setText(toQString("Verplante Pr\xE4senzen: " + FormatSlotShortLabel(m_plan, slot)));
    // Making a row current triggers the handler that shows the holder's plan. With no holders, the
    // plan on display stays as it was.
    if (!m_holders.empty())
        HolderList->setCurrentRow(0);
}

void TAufform::ListSlotCandidates(std::size_t slot)
{
    if (slot == 0)
        return;
    // Remembered because the preview frames this slot and ListReplacementCandidates names it in
    // its caption.
    m_presenceSlot = slot;
    // Exchanges belong to an earlier question, so list and data are emptied together.
    // m_teacherSlots is emptied too, which leaves the list with one meaning at a time.
    ExchangeList->clear();
    m_exchanges.clear();
    m_teacherSlots.clear();
    m_slotCandidates = CollectPresenceCandidates(m_plan, slot, -1000);
    CandidateCaption->setText(toQString("Lehrerliste f\xFCr " + FormatSlotLabel(m_plan, slot)));
    CandidateList->clear();
    for (const PresenceCandidate& c : m_slotCandidates)
        CandidateList->addItem(toQString(GetTeacherFullName(m_plan, c.teacher) + " (" + std::to_string(c.rating) + ")"));
}

void TAufform::ListReplacementCandidates()
{
    const int row = HolderList->currentRow();
    // Needs a selected holder and a current slot; otherwise the lists stay as they are.
    if (row < 0 || static_cast<std::size_t>(row) >= m_holders.size() || m_presenceSlot == 0)
        return;
    // The same candidates as for a double click, captioned with the holder they would replace.
    const std::size_t holder = m_holders[static_cast<std::size_t>(row)];
    // The call writes its own caption, so the one naming the holder has to be set afterwards.
    ListSlotCandidates(m_presenceSlot);
    CandidateCaption->setText(toQString("Ersatzm\xF6glichkeiten f\xFCr " + shortName(m_plan, holder) + " " +
                                        FormatSlotShortLabel(m_plan, m_presenceSlot)));
}

void TAufform::TakeSlotCandidate(int row)
{
    // The list holds either the teachers for one slot or the slots for one teacher.
    const std::vector<PresenceCandidate>& list = m_slotCandidates.empty() ? m_teacherSlots : m_slotCandidates;
    // An outdated or missing row is ignored, and so is a double click when both vectors are empty.
    if (row < 0 || static_cast<std::size_t>(row) >= list.size())
        return;
    // A copy is needed, as list refers to one of the two vectors that are emptied below.
    const PresenceCandidate chosen = list[static_cast<std::size_t>(row)];
    SetPresence(m_plan, chosen.teacher, chosen.slot);
    // The page moves to the slot just filled, which may differ from the current one when the list
    // held the slots of one teacher.
    m_presenceSlot = chosen.slot;
    m_slotCandidates.clear();
    m_teacherSlots.clear();
    CandidateList->clear();
    RefreshPresencePage();
    updateStatus();
}

void TAufform::RemoveSelectedHolder()
{
    // Without a selection the row is -1, and nothing is asked or removed.
    const int row = HolderList->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= m_holders.size())
        return;
    // The teacher is looked up before the question, so the name shown and the hour removed come
    // from the same entry.
    const std::size_t teacher = m_holders[static_cast<std::size_t>(row)];
    if (!ConfirmYesNo("Die Pr\xE4senz von " + GetTeacherFullName(m_plan, teacher) + " " +
                      FormatSlotShortLabel(m_plan, m_presenceSlot) + " l\xF6schen?"))
        return;
    RemovePresence(m_plan, teacher, m_presenceSlot);
    // m_presenceSlot is unchanged, so the refresh shows the remaining holders of the same slot.
    RefreshPresencePage();
    updateStatus();
}

QMenu* TAufform::PresenceTeacherMenuFor(int row, int column)
{
    // Null means no menu: for clicks outside the rows and for the name, maximum and count columns.
    // An empty cell from column 3 on still gets one, since looking for a new hour makes sense
    // there.
    if (row < 0 || row >= static_cast<int>(m_plan.LehrerZahl) || column < 3)
        return nullptr;
    m_menuRow = row;
    m_menuColumn = column;
    // Deleting and exchanging need a standby hour in the cell; listing the slots does not.
    const bool held = presenceSlotOfCell(row, column) != 0;
    // Positions 0 and 2 are the single deletion and the search for an exchange, in the order
    // buildPresencePage adds them.
    const QList<QAction*> items = m_presenceTeacherMenu->actions();
    items[0]->setEnabled(held);
    items[2]->setEnabled(held);
    return m_presenceTeacherMenu;
}

std::size_t TAufform::presenceSlotOfCell(int row, int column) const
{
    // Slot 0 is returned for a missing row or teacher, for the first three columns and for a cell
    // behind the teacher's last hour.
    const TLehrer* l = row >= 0 ? m_plan.teacher(static_cast<std::size_t>(row + 1)) : nullptr;
    if (!l || column < 3)
        return 0;
    // The numbered columns list the teacher's standby hours in slot order.
    int col = 3;
    // The counter advances only at a matching slot, as the comparison with the special hour comes
    // first. With hours in slots 4, 9 and 15, column 4 passes over slot 4 and returns 9.
    for (std::size_t s = 1; s <= m_plan.SlotZahl && s <= kMaxSlots; ++s)
        if (l->Plan[s] == roomsServices().PresenceSpecialHour && col++ == column)
            return s;
    return 0;
}

void TAufform::ListHolderExchanges()
{
    const int row = HolderList->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= m_holders.size())
        return;
    // Works on the holder selected in the list; the menu of the teacher table reaches the same
    // search through the clicked cell.
    listExchanges(m_holders[static_cast<std::size_t>(row)], m_presenceSlot);
}

void TAufform::listExchanges(std::size_t teacher, std::size_t slot)
{
    m_presenceSlot = slot;
    m_exchanges = CollectPresenceExchanges(m_plan, teacher, slot);
    // The holder caption serves as heading for the exchanges until SelectPresenceSlot next sets
    // it.
    HolderCaption->setText(toQString("Tauschm\xF6glichkeiten " + shortName(m_plan, teacher) + " " +
                                     FormatSlotShortLabel(m_plan, slot)));
    ExchangeList->clear();
    for (const PresenceExchange& e : m_exchanges) {
        // The ratings in brackets run from the teacher's present slot to the one after the
        // exchange: (3->8) means that slot T would suit A better by 5. For B the direction is from
        // T to S, and the last number is the gain of the exchange.
        const std::string text = shortName(m_plan, e.teacherA) + " " + FormatSlotShortLabel(m_plan, e.slotS) + " (" +
                                 std::to_string(e.aAtS) + "->" + std::to_string(e.aAtT) + ") <-> " +
                                 shortName(m_plan, e.teacherB) + " " + FormatSlotShortLabel(m_plan, e.slotT) + " (" +
                                 std::to_string(e.bAtT) + "->" + std::to_string(e.bAtS) + ") " + std::to_string(e.gain);
        // Passing the list as parent already appends the line, so no addItem follows. Lines must
        // stay in the order of m_exchanges, which is looked up by row.
        auto* line = new QListWidgetItem(toQString(text), ExchangeList);
        // Lime marks an exchange that improves both ratings, dark green one that helps A alone and
        // yellow one that helps B alone. With A going 2->5 and B going 4->1 the line is dark
        // green; if neither rises it has no colour.
        const bool a = e.aAtT > e.aAtS, b = e.bAtS > e.bAtT;
        if (a || b)
            line->setBackground(a && b ? QColor(0, 255, 0) : a ? QColor(0, 128, 0) : QColor(255, 255, 0));
    }
    PresencePlan2->setVisible(!m_exchanges.empty());
    // Selecting the first line runs showExchange, which fills both plans at once.
    if (!m_exchanges.empty())
        ExchangeList->setCurrentRow(0);
}

// A (row's first teacher) in the first plan with S framed maroon and T navy; B in the second
// plan the other way round.
void TAufform::showExchange(int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_exchanges.size())
        return;
    // Maroon thus marks the slot a teacher gives up and navy the one taken over, in both plans.
    const PresenceExchange& e = m_exchanges[static_cast<std::size_t>(row)];
    showPresencePlan(0, e.teacherA, {{e.slotS, kMaroon}, {e.slotT, kNavy}});
    showPresencePlan(1, e.teacherB, {{e.slotT, kMaroon}, {e.slotS, kNavy}});
}

void TAufform::showPresencePlan(int which, std::size_t teacher, std::vector<std::pair<std::size_t, Color>> extra)
{
    // The number also indexes m_presenceFrames, so it must be 0 or 1 although the choice of the
    // view would accept others.
    teinfachplan3* view = which == 0 ? PresencePlan : PresencePlan2;
    std::vector<std::pair<std::size_t, Color>>& frames = m_presenceFrames[which];
    frames.clear();
    const TLehrer* l = m_plan.teacher(teacher);
    // For an unknown teacher the view is hidden and its frame list, already emptied, stays empty.
    if (!l) {
        view->setVisible(false);
        return;
    }
    view->setVisible(true);
    // The view has to be switched to the teacher and updated before frames are drawn, so that they
    // land on the new plan.
    view->SetKLR(static_cast<int>(teacher));
    view->UpdateView(refresh::Everything);
    for (std::size_t slot = 1; slot <= m_plan.SlotZahl && slot <= kMaxSlots; ++slot)
        if (l->Plan[slot] == roomsServices().PresenceSpecialHour)
            frames.emplace_back(slot, kRed);
    // The extra frames go behind the red ones and are drawn later, so a slot that is both a
    // standby hour and highlighted ends up in the highlight colour.
    frames.insert(frames.end(), extra.begin(), extra.end());
    for (const auto& [slot, colour] : frames)
        view->DrawSlotFrame(static_cast<int>(slot), colour, 2);
}

void TAufform::PerformSelectedExchange()
{
    const int row = ExchangeList->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= m_exchanges.size())
        return;
    // Copied because m_exchanges is emptied before slot S is used again below.
    const PresenceExchange e = m_exchanges[static_cast<std::size_t>(row)];
    PerformPresenceExchange(m_plan, e);
    m_exchanges.clear();
    ExchangeList->clear();
    // With the exchange done there is no second teacher left to compare, so the second plan
    // disappears.
    PresencePlan2->setVisible(false);
    // The page stays at the slot the first teacher gave up, where the refresh now lists the new
    // holders.
    m_presenceSlot = e.slotS;
    RefreshPresencePage();
    updateStatus();
}

void TAufform::updateBalance()
{
    // Both numbers are worked out afresh from the plan. A full refresh and an edited maximum end
    // here, and the button in the balance box calls it directly.
    const PresenceBalance b = GetPresenceDemandAndCapacity(m_plan);
    BalanceDemand->setText(QString::number(b.openDemand));
    BalanceCapacity->setText(QString::number(b.capacity));
}

} // namespace korva
