// Commands of the main plan window beyond placing: the lesson stack, the lists' popups and
// analyses, the pupils of the selected unit and the extra plan windows of what it touches.

#include "plannerui/qt_main_plan_window.h"

#include "automatic/qt_pool_overview.h"

#include "basedata/qt_base_data_editor.h"

#include "checks/qt_time_wish_editor.h"

#include "distribution/qt_teacher_exchange_window.h"
#include "distribution/qt_coupling_assistant.h"
#include "distribution/qt_new_unit_dialog.h"
#include "distribution/qt_teacher_remarks_dialog.h"
#include "distribution/qt_obligation_dialog.h"
#include "distribution/qt_conditions_window.h"
#include "distribution/qt_index_card.h"

#include "plannerui/main_plan_lists_logic.h"
#include "plannerui/qt_base_data_opener.h"
#include "plannerui/qt_plan_table.h"
#include "plannerui/qt_lesson_stack.h"

#include "planviews/view_services.h"
#include "planviews/qt_coloured_list_boxes.h"
#include "planviews/qt_entity_list_box.h"
#include "planviews/qt_grid_export.h"
#include "planviews/qt_interactive_plan_grid.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_single_plan_window.h"

#include "placement/move_chain_driver.h"
#include "placement/move_improvements.h"
#include "placement/placement_services.h"

#include "plandata/coupling_rings.h"
#include "plandata/display_colors.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/week_grid.h"
#include "plandata/form_messages.h"
#include "plandata/groups_schools.h"
#include "plandata/plain_message.h"
#include "plandata/plan_entries.h"
#include "plandata/undo_ring.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/teacher_evaluation.h"

#include "platform/qt_text.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include <algorithm>

namespace korva {

namespace {

// Captions in this file carry umlauts as single bytes such as \xF6, so they pass through
// toQString; QStringLiteral is kept for the texts that are plain ASCII.
QString commandsQ(const std::string& text)
{
    return platform::toQString(text);
}

// Appends without clearing, so callers empty the list first. The tag passed along is what
// LowerListClicked and SolveLowerLine later read back to find the unit, or the class or teacher
// with its slot.
void fillLower(TFListbox* list, const std::vector<mainplan::ListLine>& lines)
{
    for (const mainplan::ListLine& line : lines)
        list->AddTaggedItem(line.text, line.tag, line.textColor, line.background, line.frame, line.frameWidth);
}

// Adds the lines behind whatever the box already shows. AnalyseSlot relies on this to put two
// groups of lines under the result of ShowList.
void appendLines(TALLListBox* list, const std::vector<mainplan::ListLine>& lines)
{
    for (const mainplan::ListLine& line : lines)
        list->AppendLine(line.text, line.tag, line.textColor, line.background, line.frame, line.frameWidth);
}

} // namespace

// --- the lesson stack ---

void THauptplan::ToggleStack()
{
    // An open stack is only told to close here. The captions and m_stack are reset in the
    // stackClosed handler below, so a stack that reports its closing on its own is cleaned up the
    // same way.
    if (m_stack) {
        m_stack->CloseStack();
        return;
    }
    m_stack = new TStapelform(*this, plan());
    // Connected before StapelStarten runs, so a close reported during the start is already
    // handled. With this window as context, the handler goes away together with the window.
    connect(m_stack, &TStapelform::stackClosed, this, [this] {
        StapelItem->setText(QStringLiteral("Stapel aktivieren"));
        StapelBtn->setToolTip(QStringLiteral("Stapel aktivieren"));
        StapelBtn->setText(QStringLiteral("+"));
        // The stack is the sender of the signal being handled, so it must not be destroyed on the
        // spot; deleteLater waits for the event loop. Setting m_stack to null right away lets the
        // next toggle create a new stack.
        if (m_stack)
            m_stack->deleteLater();
        m_stack = nullptr;
    });
    StapelItem->setText(QStringLiteral("Stapel deaktivieren"));
    StapelBtn->setToolTip(QStringLiteral("Stapel deaktivieren"));
    StapelBtn->setText(QStringLiteral("-"));
    m_stack->StapelStarten(shownClass(), shownTeacher(), activePlan()->tsakt);
}

// --- the lists' popups ---

void THauptplan::buildListCommands()
{
    // Builds both popups and wires the lists and buttons. The boxes, buttons, HinweisItem and
    // HPPopupMenu must exist by now, since they are connected or read here without a null check.
    vboxmenu = new QMenu(this);
    vboxmenu->setObjectName(QStringLiteral("vboxmenu"));
    // Adds an entry that fills the list whose menu was opened last. kindOf is stored and called
    // when the entry is triggered, so the kind follows the plan active at that moment and not the
    // one active while the menu is built.
    auto item = [this](QMenu* menu, const char* text, auto kindOf) {
        QAction* a = menu->addAction(commandsQ(text));
        connect(a, &QAction::triggered, this, [this, kindOf] {
            if (m_menuList)
                FillListOfKind(m_menuList, kindOf(activePlan()->art()));
        });
        return a;
    };
    item(vboxmenu, "Zusammensetzung der aktiven Einheit", [](int) { return 100; });
    QMenu* all = vboxmenu->addMenu(commandsQ("Alle Unterrichtseinheiten d. Klasse/Lehrkraft"));
    // The handler made by item() is connected first and would fill the list before PlusSonder
    // changes, because Qt calls slots in the order of connection. The loop below replaces both
    // handlers for this reason.
    connect(item(all, "mit Sonderstunden", [](int art) { return art + 5; }), &QAction::triggered, this,
            [] { programState().Settings.PlusSonder = true; });
    connect(item(all, "ohne Sonderstunden", [](int art) { return art + 5; }), &QAction::triggered, this,
            [] { programState().Settings.PlusSonder = false; });
    // The setting must be in place before the list fills, so it moves to the front.
    for (QAction* a : all->actions()) {
        // The two entries are told apart by the start of their caption: "mit" switches the special
        // lessons on, anything else switches them off. Rewording a caption or adding an entry to
        // this submenu therefore changes what is set.
        const bool with = a->text().startsWith(QStringLiteral("mit"));
        // Naming this as receiver and no slot drops both handlers connected above, the one from
        // item() and the one that sets PlusSonder. Otherwise the list would be filled twice, the
        // first time with the old setting.
        disconnect(a, &QAction::triggered, this, nullptr);
        connect(a, &QAction::triggered, this, [this, with] {
            programState().Settings.PlusSonder = with;
            if (m_menuList)
                FillListOfKind(m_menuList, activePlan()->art() + 5);
        });
    }
    // The kinds are computed from art(): with 1 this gives 16, with 2 it gives 17. In the same way
    // art + 5 gives 6 or 7, the two kinds colourUnitList works on.
    item(vboxmenu, "Noch nicht verplante Unterrichtseinheiten", [](int art) { return art + 15; });
    // The kind does not come from art() here but from KlassenplanAktiv, read when the entry is
    // triggered.
    item(vboxmenu, "Sonderstunden", [this](int) { return KlassenplanAktiv ? 18 : 28; });
    PoolUnitsItem = item(vboxmenu, "Alle Einheiten des Pools", [](int) { return 66; });
    PoolRelatedItem = item(vboxmenu, "Zugeh\xF6rige Einheiten des Pools", [this](int) { return KlassenplanAktiv ? 56 : 57; });
    item(vboxmenu, "Verf\xFC" "gbare Unterrichtseinheiten", [](int art) { return art + 45; });
    // The literal is split after \xE4 because a hex escape takes in every hex digit that follows,
    // and the f of "fte" would be one. Subtracting turns art() 1 into 22 and 2 into 21, so the
    // order of the kinds is reversed against art().
    item(vboxmenu, "Unterrichtseinsatz der Klassen / Lehrkr\xE4" "fte", [](int art) { return 23 - art; });
    item(vboxmenu, "Alle Klassen/Lehrkr\xE4" "fte mit Freistunde", [](int art) { return 33 - art; });
    item(vboxmenu, "Alle freien R\xE4ume", [](int) { return 33; });
    item(vboxmenu, "Alle Raumbelegungen", [](int) { return 13; });
    item(vboxmenu, "Zugeh\xF6rige Fachraumbelegungen", [](int) { return 23; });
    QMenu* entities = vboxmenu->addMenu(commandsQ("Alle Klassen/Lehrkr\xE4" "fte/R\xE4ume ..."));
    item(entities, "Klassen", [](int) { return 1; });
    item(entities, "Lehrkr\xE4" "fte", [](int) { return 2; });
    item(entities, "R\xE4ume", [](int) { return 3; });
    vboxmenu->addSeparator();
    // Forwards to the existing action instead of repeating its work, so this entry and HinweisItem
    // cannot drift apart.
    connect(vboxmenu->addAction(commandsQ("Hinweisanzeige aktivieren/deaktivieren")), &QAction::triggered, HinweisItem,
            &QAction::trigger);
    connect(vboxmenu->addAction(commandsQ("Dringende Einheitenliste anzeigen/ausblenden")), &QAction::triggered, this,
            [this] { ShowLowerList(!DringendLB->isVisible()); });
    // Both boxes share one menu. ShowListMenu notes which of them asked, and the entries fill that
    // one. For a scrolling widget Qt reports the position in viewport coordinates, so the viewport
    // has to do the mapping.
    for (TALLListBox* list : {vbox1, vinfolistbox}) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this,
                [this, list](QPoint at) { ShowListMenu(list, list->viewport()->mapToGlobal(at)); });
    }

    dringendpopup = new QMenu(this);
    dringendpopup->setObjectName(QStringLiteral("dringendpopup"));
    connect(dringendpopup->addAction(commandsQ("Dringende Einheiten bestimmen")), &QAction::triggered, this,
            [this] { BuildUrgentList(); });
    connect(dringendpopup->addAction(commandsQ("Klassenstunden mit wenig M\xF6glichkeiten")), &QAction::triggered, this,
            [this] { BuildBottleneckList(); });
    LoesungItem = dringendpopup->addAction(commandsQ("L\xF6sung suchen"));
    // The line is read when the entry is triggered; the context menu handler below has stored it
    // just before the popup opened.
    connect(LoesungItem, &QAction::triggered, this, [this] { SolveLowerLine(m_lowerPressedLine); });
    dringendpopup->addSeparator();
    connect(dringendpopup->addAction(commandsQ("Klassenfilter bearbeiten")), &QAction::triggered, this,
            [this] { EditLowerFilter(true); });
    connect(dringendpopup->addAction(commandsQ("F\xE4" "cherfilter bearbeiten")), &QAction::triggered, this,
            [this] { EditLowerFilter(false); });
    connect(dringendpopup->addAction(commandsQ("Anzahl der gezeigten Eintr\xE4ge erh\xF6hen")), &QAction::triggered, this,
            [this] { RaiseLowerCount(); });
    connect(dringendpopup->addAction(commandsQ("Anzahl der gezeigten Eintr\xE4ge verringern")), &QAction::triggered, this,
            [this] { LowerLowerCount(); });
    connect(dringendpopup->addAction(commandsQ("Anzeige ausblenden")), &QAction::triggered, this,
            [this] { ShowLowerList(false); });
    DringendLB->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DringendLB, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        const QModelIndex index = DringendLB->indexAt(at);
        // A press beside the lines gives -1, which hides the search entry but leaves the rest of
        // the menu usable.
        m_lowerPressedLine = index.isValid() ? index.row() : -1;
        // A search needs a line to start from.
        LoesungItem->setVisible(m_lowerPressedLine >= 0 && (Listenmodus == 1 || Listenmodus == 2));
        dringendpopup->popup(DringendLB->viewport()->mapToGlobal(at));
    });
    connect(DringendLB, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* line) { LowerListClicked(DringendLB->row(line)); });

    // The buttons run the same methods as the popup entries, so both ways leave the lower list in
    // the same mode.
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BuildUrgentList(); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { BuildBottleneckList(); });
    connect(TauschMoeglBtn, &QPushButton::clicked, this, [this] { ShowSwapPossibilities(); });
    connect(AnalyseBtn, &QPushButton::clicked, this, [this] { SetAnalysisMode(!viewServices().AnalyseModus); });
    // The entry is found by its caption, which works only here: the handler below rewrites that
    // caption whenever the menu opens. If no entry matches, PoolItem is not assigned, hence the
    // null test before its use.
    for (QAction* a : HPPopupMenu->actions())
        if (a->text() == QStringLiteral("Klassenpool anlegen"))
            PoolItem = a;
    // The state is worked out each time the menu is about to show, since selection, shown class
    // and pool may have changed since the last time. enableUnitCommands comes first so that the
    // disabling for an open pool further down has the last word.
    connect(HPPopupMenu, &QMenu::aboutToShow, this, [this] {
        enableUnitCommands(tstundenplan::ActiveInputPlan());
        // The pool itself is opened from the main window's pool commands; here it keeps its caption only.
        if (PoolItem) {
            PoolItem->setText(commandsQ(mainplan::PoolItemCaption(plan(), KlassenplanAktiv ? shownClass() : 0, programState().PoolAktiv)));
            // A pool belongs to a class, so the entry stays grey while the teacher plan is active
            // or no class is shown.
            PoolItem->setEnabled(KlassenplanAktiv && shownClass() > 0);
        }
        // The searches move lessons the open pool is placing.
        if (programState().PoolAktiv) {
            if (VerschPopupItem)
                VerschPopupItem->setEnabled(false);
            if (SwapPopupItem)
                SwapPopupItem->setEnabled(false);
        } else if (SwapPopupItem) {
            SwapPopupItem->setEnabled(true);
        }
        if (PoolBanItem) {
            // A unit of 0 means there is nothing to forbid, and the entry disappears. Otherwise
            // unit and slot are written into the caption, so the user sees what would be banned.
            const auto [unit, slot] = GetPoolBanCandidate();
            PoolBanItem->setVisible(unit > 0);
            if (unit > 0)
                PoolBanItem->setText(commandsQ(FormatUnitShortText(plan(), unit) + " bei Poolverplanung f\xFCr " +
                                               FormatSlotShortLabel(plan(), slot) + " verbieten"));
        }
    });
}

// Marks the units that could be placed in the current slot of the active plan. It has to run again
// after the slot or the list content changes, because the colours are stored in the lines.
void THauptplan::colourUnitList()
{
    // Other kinds are left alone: 6 and 7 are the lists of units reached through art() + 5, and
    // the check below takes the entity of a line as a unit.
    if (vbox1->WahlArt() != 6 && vbox1->WahlArt() != 7)
        return;
    const int slot = activePlan()->tsakt;
    for (int line = 0; line < vbox1->Count(); ++line) {
        const EntityLineRecord r = vbox1->Record(line);
        const bool fits = r.entity > 0 && EntityListModel::CanPlaceAt(plan(), 1, slot, r.entity, programState().SetzTests);
        // Lines that do not fit are coloured too, with the window background; otherwise the marks
        // of an earlier slot would remain. The frame width of the record is handed back so that
        // recolouring keeps it.
        vbox1->SetItemColors(line, 0, fits ? programState().Colors.pcSetzMoegl : colors::WindowBackground, 0, r.frameWidth);
    }
    vbox1->viewport()->update();
}

// The list must be stored before the menu opens, because the entries do nothing without
// m_menuList. The two pool entries are usable only while a pool is active.
void THauptplan::ShowListMenu(TALLListBox* list, QPoint globalPosition)
{
    m_menuList = list;
    PoolUnitsItem->setEnabled(programState().PoolAktiv);
    PoolRelatedItem->setEnabled(programState().PoolAktiv);
    vboxmenu->popup(globalPosition);
}

// Fills a box for the shown class and teacher at the current slot. The kind is narrowed to eight
// bits, so new kinds must stay below 256.
void THauptplan::FillListOfKind(TALLListBox* list, int kind)
{
    const tstundenplan* grid = activePlan();
    // Only the make-up of the active unit (100) and its subject rooms (23) depend on the selected
    // unit. Other kinds get 0 and so do not change with the selection.
    const bool withUnit = kind == 100 || kind == 23;
    list->ShowList(shownClass(), shownTeacher(), withUnit ? grid->Getvakt() : 0, grid->tsakt,
                   static_cast<std::uint8_t>(kind), KlassenplanAktiv);
}

void THauptplan::ShowRoomOccupationList()
{
    const tstundenplan* grid = activePlan();
    // Without a unit and a slot there is nothing to look up, and the box keeps what it shows.
    if (grid->Getvakt() > 0 && grid->tsakt != 0)
        FillListOfKind(vinfolistbox, 23);
}

// --- the lower list ---

void THauptplan::ShowLowerList(bool on)
{
    // The visibility is also kept in the settings, so code that shows or hides this list should
    // come through here rather than call setVisible itself.
    programState().Settings.DringendAnzeige = on;
    DringendLB->setVisible(on);
}

// Finds the urgent units under the present count and filters and shows them. Changes to count or
// filters do not refresh the list themselves; they take effect the next time it is built.
void THauptplan::BuildUrgentList()
{
    if (!DringendLB->isVisible())
        ShowLowerList(true);
    const auto entries = mainplan::FindUrgentUnits(plan(), programState().Settings.DringendZahl, programState().DringendKlassenfilter,
                                                   programState().DringendFaecherfilter);
    DringendLB->ClearItems();
    // The mode has to match the lines, because it decides how a tag is read: here it is a unit
    // number, in the other modes a class or teacher combined with a slot.
    Listenmodus = mainplan::LowerUrgent;
    fillLower(DringendLB, mainplan::UrgentLines(plan(), entries));
}

// Works like BuildUrgentList but also passes the placing tests in force, so the result depends on
// which of them are switched on.
void THauptplan::BuildBottleneckList()
{
    if (!DringendLB->isVisible())
        ShowLowerList(true);
    const auto entries = mainplan::FindBottlenecks(plan(), programState().Settings.DringendZahl, programState().DringendKlassenfilter,
                                                   programState().DringendFaecherfilter, programState().SetzTests);
    DringendLB->ClearItems();
    Listenmodus = mainplan::LowerBottlenecks;
    fillLower(DringendLB, mainplan::BottleneckLines(plan(), entries));
}

void THauptplan::ShowSwapPossibilities()
{
    // Cleared before the checks so that an early return leaves no slot from an earlier search,
    // which LowerListClicked would frame.
    TauschStunde = 0;
    tstundenplan* grid = tstundenplan::ActiveInputPlan();
    // The teacher plan needs a selected unit, while the class plan may also be asked about a slot
    // without one. In both cases a slot must be selected and the input plan must belong to this
    // window.
    if (!grid || !ownsPlan(grid) || grid->tsakt == 0 || (grid == lplan1 && grid->Getvakt() <= 0))
        return;
    TSlotSet swapSlots;
    grid->ShowSwapPossibilities(swapSlots);
    if (IsSetEmpty(swapSlots))
        return;
    // With a unit selected, the opposite plan of this window is made to show the same slot marks.
    // For a slot without a unit this is skipped and TauschStunde stays 0, so later clicks draw no
    // frame.
    if (grid->Getvakt() > 0) {
        tstundenplan* other = grid == kplan1 ? lplan1 : kplan1;
        other->ClearSlotMarks();
        TauschStunde = grid->tsakt;
        other->UpdateView(44);
        other->SetSlotFrame(TauschStunde, programState().Colors.pcTauschMoegl, 2);
        // Slots count from 1 to 144 and index the array directly; element 0 is unused, hence 145
        // elements.
        std::array<std::int16_t, 145> marks{};
        for (int s = 1; s <= 144; ++s)
            marks[static_cast<std::size_t>(s)] = grid->SlotMark(s);
        other->SetSlotMarks(marks);
        other->PaintSlotMarks();
        other->UpdateView(128);
    }
    DringendLB->ClearAll();
    Listenmodus = mainplan::LowerSwaps;
    fillLower(DringendLB, mainplan::SwapPossibilityLines(plan(), shownClass(), swapSlots));
}

// Works from the teacher plan alone. A message from the search means it found nothing to show, so
// the lower list, its mode and TauschStunde stay as they were.
void THauptplan::SearchCourseSwaps()
{
    if (tstundenplan::ActiveInputPlan() != lplan1 || shownTeacher() == 0) {
        ShowPlainMessage("Bisher nur f\xFCr den Lehrerplan implementiert");
        return;
    }
    const mainplan::CourseSwapResult found = mainplan::FindCourseSwaps(plan(), shownTeacher(), lplan1->tsakt, programState().SetzTests);
    if (!found.message.empty()) {
        ShowPlainMessage(found.message);
        return;
    }
    // Kept for LowerListClicked, which frames this slot in the plan of the teacher chosen from the
    // list.
    TauschStunde = static_cast<std::int16_t>(found.swapSlot);
    DringendLB->ClearItems();
    Listenmodus = mainplan::LowerCourseSwaps;
    fillLower(DringendLB, found.lines);
}

// Brings the clicked line into the plans, reading its tag by Listenmodus. Combined tags are number
// * 200 + slot: 1205 gives 1205 / 200 = 6 and 1205 % 200 = 5, so class or teacher 6 at slot 5.
// This works as long as slots stay below 200.
void THauptplan::LowerListClicked(int line)
{
    const std::int32_t tag = DringendLB->GetItemTag(line);
    tdaten2& p = plan();
    if (Listenmodus == mainplan::LowerUrgent) {
        // A negative tag becomes 0 here; cast directly to an unsigned index it would turn into a
        // huge number.
        const TEinheit* unit = p.unit(static_cast<std::size_t>(std::max(tag, 0)));
        if (!unit)
            return;
        DringendEinheit = tag;
        // Both plans switch to the teacher and class of the unit before rememberShown and
        // BuildClassTabs run, as those come after the change of what is shown.
        lplan1->SetKLR(unit->Lehrer);
        kplan1->SetKLR(unit->Klasse);
        rememberShown();
        BuildClassTabs();
        SetClassPlanActive(true);
        kplan1->SetActive(true);
        viewServices().inputPlan = kplan1;
        // Both plans select the unit and work out its possible slots before they are redrawn, so
        // the marks agree in the class and teacher views.
        for (tstundenplan* grid : {kplan1, lplan1}) {
            grid->Setvakt(tag);
            grid->BestimmeMoegl(0x0FFFFFFF, tag);
            grid->UpdateView(refresh::AllButFonts);
        }
        LetzteEinheit = tag;
        RefreshRemarks(3);
        vbox1->ShowList(shownClass(), shownTeacher(), 0, 0, 6, true);
        refreshInfoList();
    } else if (Listenmodus == mainplan::LowerBottlenecks) {
        const int klasse = tag / 200;
        const int slot = tag % 200;
        // Rejects lines whose tag holds no class and slot: a tag of 0 gives class 0 and slot 0. It
        // must come before the casts below, which would hide a value out of range.
        if (klasse < 1 || klasse > p.KlassenZahl || slot < 1 || slot > p.SlotZahl)
            return;
        kplan1->SetKLR(klasse);
        rememberShown();
        SetClassPlanActive(true);
        kplan1->SetActive(true);
        viewServices().inputPlan = kplan1;
        kplan1->tsakt = static_cast<std::uint8_t>(slot);
        // Whatever the class has in this slot becomes the selected unit, so the selection matches
        // the slot that was clicked.
        kplan1->Setvakt(GetEntityEntryAtSlot(p, static_cast<std::size_t>(slot), 1, static_cast<std::size_t>(klasse)));
        // Column 0 means the slot has no cell in the grid; the cursor then stays where it is.
        if (const GridCell cell = kplan1->CellOfSlot(slot); cell.col)
            kplan1->SetCurrentCell(cell.col, cell.row);
        kplan1->UpdateView(172);
        BuildClassTabs();
        vbox1->ShowList(shownClass(), shownTeacher(), 0, slot, 6, true);
        // The overview shows the possibilities of the bottleneck's class.
        if (TUeberblickForm* overview = CurrentPoolOverview(); overview && overview->isVisible())
            BroadcastFormMessage(MsgHauptplanGewechselt, 4, klasse);
        else
            ShowPoolOverview(p, ueberblick::Klasse, static_cast<std::uint16_t>(klasse));
        refreshInfoList();
    } else if (Listenmodus == mainplan::LowerSwaps || Listenmodus == mainplan::LowerCourseSwaps) {
        const int teacher = tag / 200;
        const int slot = tag % 200;
        if (teacher < 1 || teacher > p.LehrerZahl || slot < 1 || slot > p.SlotZahl)
            return;
        lplan1->SetKLR(teacher);
        rememberShown();
        RefreshRemarks(3);
        // After a course swap search the marks in the teacher plan are not part of the result and
        // are removed. After a swap search they are kept, and the clicked slot is added to them.
        if (Listenmodus == mainplan::LowerCourseSwaps)
            lplan1->ClearSlotMarks();
        std::array<std::int16_t, 145> marks{};
        for (int s = 1; s <= 144; ++s)
            marks[static_cast<std::size_t>(s)] = lplan1->SlotMark(s);
        // The chosen slot overrides the mark copied for it, so this has to follow the copying loop
        // and precede SetSlotMarks.
        marks[static_cast<std::size_t>(slot)] = 5;
        lplan1->SetSlotMarks(marks);
        lplan1->PaintSlotMarks();
        // The frame shows the slot the swap starts from. Its colour tells whether the teacher plan
        // is the input plan or just shows the counterpart.
        if (TauschStunde != 0)
            lplan1->SetSlotFrame(TauschStunde, viewServices().inputPlan == lplan1 ? programState().Colors.pcMarkRahmen : programState().Colors.pcTauschMoegl, 2);
        lplan1->UpdateView(128);
    }
}

// Starts the search that suits the kind of line and then rebuilds the same list, since the search
// may have changed the plan the lines were derived from. In the swap modes nothing happens.
void THauptplan::SolveLowerLine(int line)
{
    const std::int32_t tag = DringendLB->GetItemTag(line);
    if (Listenmodus == mainplan::LowerUrgent) {
        if (!plan().unit(static_cast<std::size_t>(std::max(tag, 0))))
            return;
        RunMoveChainSearch(plan(), static_cast<std::size_t>(tag), 0, 0);
        BuildUrgentList();
    } else if (Listenmodus == mainplan::LowerBottlenecks) {
        // A bottleneck line carries its class and slot as class * 200 + slot.
        if (tag <= 0)
            return;
        // The tag is split as in LowerListClicked: 1205 stands for class 6, slot 5. The test for a
        // positive tag comes first because a negative one would become a huge unsigned number.
        const auto klasse = static_cast<std::size_t>(tag / 200);
        const auto slot = static_cast<std::size_t>(tag % 200);
        if (klasse < 1 || klasse > plan().KlassenZahl || slot < 1 || slot > plan().SlotZahl)
            return;
        SearchClassSlotSolution(plan(), klasse, slot);
        BuildBottleneckList();
    }
}

void THauptplan::EditLowerFilter(bool classes)
{
    // The dialog works on a copy, which is written back only if SelectEntitySet returns true;
    // otherwise the filter in force is untouched. The list is not rebuilt here.
    TAuswahlMenge chosen = classes ? programState().DringendKlassenfilter : programState().DringendFaecherfilter;
    if (SelectEntitySet(plan(), classes ? EntityKind::Classes : EntityKind::Subjects, chosen))
        (classes ? programState().DringendKlassenfilter : programState().DringendFaecherfilter) = chosen;
}

// Takes effect when a list is next built, as the lines already shown are not touched.
void THauptplan::RaiseLowerCount()
{
    ++programState().Settings.DringendZahl;
}

void THauptplan::LowerLowerCount()
{
    // LowerCount decides the new number and may add a message, for instance nothing to show when
    // it is empty. The returned count is stored in both cases, so it must be a usable value even
    // when there is a message.
    const mainplan::CountChange change = mainplan::LowerCount(programState().Settings.DringendZahl);
    if (!change.message.empty())
        ShowPlainMessage(change.message);
    programState().Settings.DringendZahl = static_cast<std::uint16_t>(change.count);
}

// --- the analysis mode ---

void THauptplan::SetAnalysisMode(bool on)
{
    viewServices().AnalyseModus = on;
    if (on) {
        // The ratings of the teachers are computed once on entering the mode and kept in the
        // teacher records. Teachers are numbered from 1, so the loop includes LehrerZahl.
        for (std::size_t t = 1; t <= plan().LehrerZahl; ++t)
            plan().teacher(t)->Planbewertung = EvaluateTeacherPlan(plan(), t, programState().Settings);
        // The slot already selected counts as analysed, so moving the mouse over it does not start
        // an analysis; the next different slot does.
        m_analysedSlot = kplan1->tsakt;
        AnalyseBtn->setStyleSheet(QStringLiteral("color: red"));
    } else {
        AnalyseBtn->setStyleSheet(QString());
        if (tstundenplan* grid = tstundenplan::ActiveInputPlan(); grid && ownsPlan(grid))
            grid->UpdateView(160);
        // -1 matches no slot, not even the 0 given for a cell without one.
        m_analysedSlot = -1;
    }
    LayoutPanels();
}

void THauptplan::AnalyseSlot(int slot)
{
    const tstundenplan* grid = tstundenplan::ActiveInputPlan();
    if (!grid || !ownsPlan(grid))
        return;
    // With an open pool its own tests apply. Otherwise the two lowest tests are forced on whatever
    // the user has chosen: 4 | 3 gives 7, and a setting of 0 gives 3.
    const std::uint32_t tests = programState().PoolAktiv ? programState().PoolSetzTests : (programState().SetzTests | 3u);
    const auto lines =
        mainplan::AnalyseUnitAtSlot(plan(), LetzteEinheit, slot, grid->art(), grid->KLR(), tests, programState().PoolAktiv ? viewServices().pool : nullptr);
    // The analysis is computed beforehand, but its lines are appended after this call, because
    // ShowList sets up the box and the groups have to stand below it: first the problems of
    // LetzteEinheit, then the units available at the slot.
    vinfolistbox->ShowList(shownClass(), shownTeacher(), LetzteEinheit, slot, 109, KlassenplanAktiv);
    if (lines.size() > 1)
        vinfolistbox->SetHint("Analyse der Setzprobleme");
    appendLines(vinfolistbox, lines);
    appendLines(vinfolistbox, mainplan::UnitsAvailableAtSlot(plan(), slot, KlassenplanAktiv, shownClass(),
                                                             shownTeacher(), programState().SetzTests));
}

// Follows the mouse: the point is turned into a cell, the cell into a slot, and the slot is
// analysed. Positions outside the grid and in column or row 0 are ignored.
void THauptplan::AnalyseCellAt(tstundenplan* grid, QPoint at)
{
    int col = 0, row = 0;
    if (!grid->MouseToCell(at.x(), at.y(), col, row) || col < 1 || row < 1)
        return;
    const int slot = grid->SlotOfCell(col, row);
    // Mouse moves within the same slot end here, so the costly analysis and the repaint run once
    // per slot entered.
    if (slot == m_analysedSlot)
        return;
    m_analysedSlot = slot;
    // The old frame goes before the new one is set, so one slot at most is marked. Slot 0 gets no
    // frame but is still passed on.
    grid->GridCells().ClearCellFrames();
    if (slot != 0)
        grid->SetSlotFrame(slot, mainplan::kRed, 1);
    grid->Repaint();
    AnalyseSlot(slot);
}

// --- commands on the selected unit ---

void THauptplan::enableUnitCommands(const tstundenplan* grid)
{
    // Needs a unit and a slot selected in a plan of this window; a null plan or one from an extra
    // window switches the commands off.
    const bool on = grid && ownsPlan(grid) && grid->Getvakt() > 0 && grid->tsakt != 0;
    for (QAction* a : UnitCommandItems)
        a->setEnabled(on);
    // Some of them belong to the menus an open pool keeps off.
    if (m_poolOpen)
        applyPoolState();
}

void THauptplan::ShowUnitPupils()
{
    const int unit = activePlan()->Getvakt();
    if (unit > 0)
        ShowPlainMessage(mainplan::PupilsOfUnitText(plan(), unit));
}

void THauptplan::SearchReplacementTeacher()
{
    NotifyPlanDataChanged(1);
    const int unit = activePlan()->Getvakt();
    if (unit <= 0 || !plan().unit(static_cast<std::size_t>(unit)))
        return;
    ShowTeacherExchange(this, plan(), static_cast<std::size_t>(unit), 1);
}

void THauptplan::SplitActiveUnit()
{
    // Starts the assistant in mode 1; EditActiveUnitCoupling differs from this method just by
    // passing mode 2.
    const int unit = activePlan() ? activePlan()->Getvakt() : 0;
    if (unit <= 0 || !plan().unit(static_cast<std::size_t>(unit)))
        return;
    // The assistant renumbers units, which the planner panel would still point at.
    if (Planeditor)
        ClosePlanEditor();
    ShowCouplingAssistant(this, plan(), 1, static_cast<std::size_t>(unit));
}

void THauptplan::EditActiveUnitCoupling()
{
    const int unit = activePlan() ? activePlan()->Getvakt() : 0;
    if (unit <= 0 || !plan().unit(static_cast<std::size_t>(unit)))
        return;
    // The panel is closed for the same reason as in SplitActiveUnit: it would keep old unit
    // numbers.
    if (Planeditor)
        ClosePlanEditor();
    ShowCouplingAssistant(this, plan(), 2, static_cast<std::size_t>(unit));
}

void THauptplan::EditActiveUnitTimeWishes()
{
    tstundenplan* grid = activePlan();
    const int unit = grid ? grid->Getvakt() : 0;
    if (unit <= 0 || !plan().unit(static_cast<std::size_t>(unit)))
        return;
    ShowTimeWishes(this, plan(), 5, unit);
    // Locks set in the editor are plan entries; the plan shows them at once.
    if (grid->KLR() > 0)
        grid->UpdateView(refresh::AllButFonts);
    else if (lplan1->KLR() > 0)
        lplan1->UpdateView(refresh::AllButFonts);
    RefreshRemarks(3);
}

void THauptplan::EditUnitCondition()
{
    const int unit = activePlan()->Getvakt();
    const TEinheit* e = unit > 0 ? plan().unit(static_cast<std::size_t>(unit)) : nullptr;
    if (!e)
        return;
    // A unit that already has a condition opens that one. Otherwise a set holding just this unit
    // starts a new group. The plans are refreshed afterwards in both cases, whatever the dialog
    // did.
    if (plan().condition(e->Bedingung)) {
        ShowUnitConditions(this, plan(), 1, e->Bedingung);
    } else {
        TAuswahlMenge one;
        IncludeSetMember(static_cast<std::size_t>(unit), one);
        ShowUnitConditionsForNewGroup(this, plan(), one);
    }
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
}

void THauptplan::EditActiveUnitCard()
{
    const int unit = activePlan() ? activePlan()->Getvakt() : 0;
    // Asks for a complete unit, where the neighbouring commands are content with one that exists.
    // The plans are refreshed only if the card returns true.
    if (unit <= 0 || !IsUnitComplete(plan(), static_cast<std::size_t>(unit)))
        return;
    if (ShowLessonUnitCard(this, plan(), static_cast<std::size_t>(unit), 1, false))
        BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
}

void THauptplan::ShowActiveUnitInBaseData()
{
    const int unit = activePlan() ? activePlan()->Getvakt() : 0;
    if (unit <= 0 || !plan().unit(static_cast<std::size_t>(unit)))
        return;
    // The editor renumbers units: the planner panel and the overview go first.
    if (Planeditor)
        ClosePlanEditor();
    if (TUeberblickForm* overview = CurrentPoolOverview())
        overview->close();
    OpenBaseDataEditor(plan(), kGrundStartUnit, unit, this);
}

void THauptplan::OpenTeacherListCommand()
{
    const int teacher = shownTeacher();
    if (teacher <= 0)
        return;
    if (Planeditor)
        ClosePlanEditor();
    OpenBaseDataEditor(plan(), kGrundStartTeacher, teacher, this);
}

void THauptplan::OpenObligationCommand()
{
    const int teacher = shownTeacher();
    if (teacher <= 0)
        return;
    ShowObligationForm(this, plan(), static_cast<std::size_t>(teacher));
    RefreshRemarks(2);
}

void THauptplan::EditTeacherRemarksCommand()
{
    const int teacher = shownTeacher();
    if (teacher <= 0)
        return;
    ShowTeacherRemarks(this, plan(), static_cast<std::size_t>(teacher));
    RefreshRemarks(2);
}

void THauptplan::ExportClassPlanToExcel()
{
    if (shownClass() <= 0)
        return;
    ExportGridToExcel(this, *kplan1, "Plan", "pla.xlsx");
}

void THauptplan::NewLessonUnitCommand()
{
    const tstundenplan* grid = activePlan();
    const bool classSide = grid == kplan1;
    std::uint16_t unit = 0;
    // The dialog starts with the shown class or the shown teacher, depending on the active plan,
    // and gets 0 for the other side. std::max keeps a negative number from turning into a huge
    // unsigned one.
    ShowNewLessonUnit(this, plan(), classSide ? static_cast<std::size_t>(std::max(shownClass(), 0)) : 0,
                      classSide ? 0 : static_cast<std::size_t>(std::max(shownTeacher(), 0)), unit, 0);
    // Unit numbers may have moved, also when the dialog made nothing but a class or teacher.
    ClearUndoRing();
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
}

// Collects sets of classes, teachers and rooms and shows them as a table or as plan windows. With
// which 1 they come from the coupling of the selected unit, with 2 from the shown class or
// teacher, with 3 from the subject of the unit, with 4 from its rooms.
void THauptplan::OpenExtraPlans(int which, bool asTable)
{
    tdaten2& p = plan();
    // The side of this window the planner works on, also after an extra plan window took the input.
    const tstundenplan* grid = activePlan();
    const int unit = grid->Getvakt();
    TAuswahlMenge classes, teachers, rooms;
    // Handled before the test for a unit, because this case depends on the shown class or teacher
    // and works with nothing selected.
    if (which == 2) {
        // The teachers of the shown class, or the classes of the shown teacher, and the entity itself.
        if (grid == kplan1 && shownClass() > 0) {
            for (std::size_t t = 1; t <= p.LehrerZahl; ++t)
                if (DoesTeacherTeachClass(p, t, static_cast<std::size_t>(shownClass())))
                    IncludeSetMember(t, teachers);
            IncludeSetMember(static_cast<std::size_t>(shownClass()), classes);
            if (asTable)
                ShowPlanTableForSets(this, p, 4, classes, teachers, rooms, false);
            else
                OpenSinglePlanWindowSets(this, p, 1, shownClass(), classes, teachers, rooms, false);
        } else if (grid == lplan1 && shownTeacher() > 0) {
            for (std::size_t k = 1; k <= p.KlassenZahl; ++k)
                if (IsClassTaughtByTeacher(p, k, static_cast<std::size_t>(shownTeacher())))
                    IncludeSetMember(k, classes);
            IncludeSetMember(static_cast<std::size_t>(shownTeacher()), teachers);
            if (asTable)
                ShowPlanTableForSets(this, p, 5, classes, teachers, rooms, false);
            else
                OpenSinglePlanWindowSets(this, p, 2, shownTeacher(), classes, teachers, rooms, false);
        }
        return;
    }
    const TEinheit* u = unit > 0 ? p.unit(static_cast<std::size_t>(unit)) : nullptr;
    if (!u)
        return;
    if (which == 1) {
        // Collects teacher and class of the units in the coupling ring. Being sets, they hold a
        // teacher or class once even if several units of the ring share it.
        ForEachRingUnit(p, static_cast<std::size_t>(unit), [&](std::size_t v) {
            IncludeSetMember(p.unit(v)->Lehrer, teachers);
            IncludeSetMember(p.unit(v)->Klasse, classes);
        });
        CollectRingRooms(p, static_cast<std::size_t>(unit), rooms);
        if (asTable)
            ShowPlanTableForSets(this, p, 6, classes, teachers, rooms, false);
        else
            OpenSinglePlanWindowSets(this, p, 1, u->Klasse, classes, teachers, rooms, false);
    } else if (which == 3) {
        CollectTeachersOfSubject(p, u->Fach, teachers);
        if (asTable)
            ShowPlanTable(this, p, 2, teachers, false);
        else
            OpenSinglePlanWindow(this, p, 2, teachers, false);
    } else if (which == 4) {
        CollectRingRooms(p, static_cast<std::size_t>(unit), rooms);
        // Without rooms there would be an empty window, so the user gets a message naming the unit
        // instead.
        if (IsSetEmpty(rooms)) {
            ShowPlainMessage("In der Einheit\r" + FormatUnitText(p, unit) + "\rist keine Fachraumgruppe enthalten");
            return;
        }
        if (asTable)
            ShowPlanTable(this, p, 3, rooms, false);
        else
            OpenSinglePlanWindow(this, p, 3, rooms, false);
    }
}

} // namespace korva
