// The comparison of two placement lists.

#include "automatic/qt_placement_list_comparison.h"

#include "planviews/qt_week_plan_grid.h"

#include "plandata/coupling_rings.h"
#include "plandata/display_colors.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korva {

namespace {

// Shows the units that two placement lists treat differently, as a table beside two week plans.
// The constructor builds the widgets, restores the saved layout and ends in Compare, which fills
// m_rows and the table from it and has ShowRow display the first row. ShowRow takes the row's
// unit, finds its teacher or class through entityOf, lets showEntity reload both plans when that
// changed, and frames the slots. Changing a list or the display kind goes through the same steps.
// Pool, working list and stored lists are held by reference, so they must outlive the form.
constexpr const char* kSection = "Setzvergleich";

} // namespace

TVglForm::TVglForm(QWidget* owner, const Tpool& pool, const TAblauf_Speicher& working,
                   const std::vector<TAblauf_Speicher>& stored)
    : FormWindow<QDialog>(owner), m_pool(pool), m_working(working), m_stored(stored)
{
    setObjectName(QString::fromLatin1(kListComparisonName));
    setWindowTitle(QStringLiteral("Vergleich von Setzlisten"));
    auto* layout = new QVBoxLayout(this);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(m_splitter, 1);
    auto* left = new QWidget(m_splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto* choice = new QGroupBox(QStringLiteral("Setzlistenauswahl"), left);
    auto* choiceLayout = new QVBoxLayout(choice);
    Liste1 = new QComboBox(choice);
    Liste2 = new QComboBox(choice);
    // listOf turns a box index straight back into a list, so both boxes need this order: with two
    // stored lists, index 2 is m_stored[1].
    for (QComboBox* box : {Liste1, Liste2}) {
        box->addItem(QStringLiteral("aktuelle Liste"));
        for (const TAblauf_Speicher& list : m_stored)
            box->addItem(platform::toQString(list.Name));
        choiceLayout->addWidget(box);
    }
    leftLayout->addWidget(choice);
    vglgrid = new QTableWidget(1, 3, left);
    vglgrid->setObjectName(QStringLiteral("vglgrid"));
    vglgrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vglgrid->verticalHeader()->hide();
    vglgrid->horizontalHeader()->setStretchLastSection(true);
    leftLayout->addWidget(vglgrid, 1);
    connect(vglgrid, &QTableWidget::cellPressed, this, [this](int row, int) { ShowRow(row); });

    auto* right = new QWidget(m_splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    vglpl1 = new teinfachplan3(right);
    vglpl1->setObjectName(QStringLiteral("vglpl1"));
    vglpl2 = new teinfachplan3(right);
    vglpl2->setObjectName(QStringLiteral("vglpl2"));
    rightLayout->addWidget(vglpl1, 1);
    rightLayout->addWidget(vglpl2, 1);
    auto* controls = new QHBoxLayout;
    LehrerRadio = new QRadioButton(QStringLiteral("Lehrkr\u00E4" "fte"), right);
    KlassenRadio = new QRadioButton(QStringLiteral("Klassen"), right);
    // Checked before the toggled signal is connected below, so SetDisplayKind does not run yet;
    // m_kind already starts at the matching value 2.
    LehrerRadio->setChecked(true);
    auto* step = new QPushButton(QStringLiteral("Durchschalten"), right);
    step->setObjectName(QStringLiteral("Durchschalten"));
    controls->addWidget(LehrerRadio);
    controls->addWidget(KlassenRadio);
    controls->addWidget(step);
    controls->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, right);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Schlie\u00DF" "en"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    controls->addWidget(buttons);
    rightLayout->addLayout(controls);
    // One connection covers both buttons. They share a parent and exclude each other, so the
    // teacher button also toggles when the class button is chosen, and "off" then means kind 1.
    connect(LehrerRadio, &QRadioButton::toggled, this, [this](bool on) { SetDisplayKind(on ? 2 : 1); });
    connect(step, &QPushButton::clicked, this, &TVglForm::StepThroughCoupling);

    resize(900, 560);
    int listWidth = 360;
    if (tnewinifile* ini = programState().MainIniFile) {
        RestoreFormPlacement(*ini, *this, kSection);
        listWidth = ini->ReadInteger(kSection, "Listenb", 360);
    }
    // The list side gets at least 40 and the plan side at least 200. With a width of 900, a stored
    // 360 gives 360 and 540, while a stored 850 asks for 850 and 200, which the splitter fits to
    // its real width.
    m_splitter->setSizes({std::max(40, listWidth), std::max(200, width() - listWidth)});
    m_second = m_stored.empty() ? 0 : 1;
    Liste2->setCurrentIndex(m_second);
    // Connected after the preselection of list 2, so that filling the boxes and setting the index
    // do not start a comparison each time; the single Compare below does the first one.
    connect(Liste1, &QComboBox::currentIndexChanged, this, [this](int item) { ChooseList(1, item); });
    connect(Liste2, &QComboBox::currentIndexChanged, this, [this](int item) { ChooseList(2, item); });
    Compare();
}

TVglForm::~TVglForm()
{
    // The child widgets still exist while this destructor body runs, because the QWidget base
    // deletes them later, so the splitter can still be read here.
    if (tnewinifile* ini = programState().MainIniFile) {
        SaveFormPlacement(*ini, *this, kSection);
        ini->WriteInteger(kSection, "Listenb", m_splitter->sizes().value(0, 360));
    }
}

// Index 0, a negative index and one past the stored lists all yield the working list, so callers
// need no check of their own.
const TAblauf_Speicher& TVglForm::listOf(int item) const
{
    return item >= 1 && static_cast<std::size_t>(item) <= m_stored.size() ? m_stored[static_cast<std::size_t>(item) - 1]
                                                                          : m_working;
}

// An index of -1, which a combo box reports when nothing is selected, counts as the working list.
// The new index must be stored before showEntity and Compare run, since both look it up through
// listOf.
void TVglForm::ChooseList(int box, int item)
{
    (box == 1 ? m_first : m_second) = item < 0 ? 0 : item;
    // The plans show the lists now chosen, even when the first row keeps the shown entity.
    if (vglpl1->KLR() != 0)
        showEntity(vglpl1->KLR());
    Compare();
}

void TVglForm::Compare()
{
    const TAblauf_Speicher& first = listOf(m_first);
    const TAblauf_Speicher& second = listOf(m_second);
    m_rows = ComparePlacementLists(m_pool, first, second);
    vglgrid->clearContents();
    // One empty row stays when the lists agree. Pressing it does nothing, because ShowRow checks
    // the row against m_rows and not against the table.
    vglgrid->setRowCount(std::max<int>(static_cast<int>(m_rows.size()), 1));
    vglgrid->setHorizontalHeaderLabels({QStringLiteral("Einheit"), platform::toQString(first.Name),
                                        platform::toQString(second.Name)});
    const tdaten2* plan = m_pool.Plan();
    for (std::size_t r = 0; r < m_rows.size() && plan; ++r) {
        const std::vector<std::string> texts = DifferenceRowTexts(*plan, m_rows[r]);
        for (int c = 0; c < 3; ++c)
            vglgrid->setItem(static_cast<int>(r), c, new QTableWidgetItem(platform::toQString(texts[static_cast<std::size_t>(c)])));
    }
    // setCurrentCell does not emit cellPressed, so the first row has to be shown by an explicit
    // call.
    if (!m_rows.empty()) {
        vglgrid->setCurrentCell(0, 0);
        ShowRow(0);
    }
}

// Gives the unit's teacher for kind 2 and otherwise its class. The result 0 means that there is no
// plan or no such unit, and showEntity then leaves the plans as they are.
std::size_t TVglForm::entityOf(int unit) const
{
    const tdaten2* plan = m_pool.Plan();
    const TEinheit* e = plan && unit > 0 ? plan->unit(static_cast<std::size_t>(unit)) : nullptr;
    if (!e)
        return 0;
    return m_kind == 2 ? e->Lehrer : e->Klasse;
}

void TVglForm::ShowRow(int row)
{
    tdaten2* plan = m_pool.Plan();
    // Also catches the row -1 that the table returns without a current cell, and rows that carry
    // no unit.
    if (!plan || row < 0 || static_cast<std::size_t>(row) >= m_rows.size() || m_rows[static_cast<std::size_t>(row)].Einheit == 0)
        return;
    const TListenUnterschied& r = m_rows[static_cast<std::size_t>(row)];
    m_unit = r.Einheit;
    const std::size_t entity = entityOf(m_unit);
    // Reloading is skipped while the plans already show this teacher or class in the current kind;
    // then just the frames change.
    if (entity != vglpl1->KLR() || vglpl1->GetPlanData() == nullptr || vglpl1->art() != m_kind)
        showEntity(entity);
    vglpl1->UpdateView(refresh::Frames);
    vglpl2->UpdateView(refresh::Frames);
    // What only one list places is framed thick: red above, green below.
    for (std::size_t s = 1; s <= plan->SlotZahl; ++s) {
        // Slots in both sets get a thin blue frame in both plans. With Slots1 = {3, 8} and Slots2
        // = {3, 12}, slot 3 is blue twice, slot 8 is thick red above and slot 12 thick green
        // below.
        const bool first = IsSetMember(s, r.Slots1);
        const bool second = IsSetMember(s, r.Slots2);
        if (first)
            vglpl1->SetSlotFrame(static_cast<int>(s), second ? colors::Blue : colors::Red, second ? 1 : 2);
        if (second)
            vglpl2->SetSlotFrame(static_cast<int>(s), first ? colors::Blue : colors::Green, first ? 1 : 2);
    }
    vglpl1->UpdateView(refresh::Repaint);
    vglpl2->UpdateView(refresh::Repaint);
}

void TVglForm::showEntity(std::size_t entity)
{
    tdaten2* plan = m_pool.Plan();
    if (!plan || entity == 0)
        return;
    for (teinfachplan3* grid : {vglpl1, vglpl2}) {
        // Attaching is needed when the plan or the kind differs; for another teacher or class of
        // the same kind the number is enough.
        if (grid->GetPlanData() != plan || grid->art() != m_kind)
            grid->AttachPlanData(plan, static_cast<std::uint8_t>(m_kind), nullptr, nullptr, 1, static_cast<int>(entity));
        else
            grid->SetKLR(static_cast<int>(entity));
        grid->UpdateView(refresh::AllButFonts);
    }
    // Refilling must follow the loop, because refill reads the grid's KLR() to know whose cells to
    // fetch from the list.
    refill(*vglpl1, listOf(m_first));
    refill(*vglpl2, listOf(m_second));
}

// ListPlanCells gets both the working list and the wanted list and returns pairs of slot and unit,
// which are written into the grid as entries of the current kind.
void TVglForm::refill(teinfachplan3& grid, const TAblauf_Speicher& list)
{
    const tdaten2* plan = m_pool.Plan();
    if (!plan)
        return;
    // The cells change only in the view; the plan record stays as the working list left it.
    for (const auto& [slot, unit] : ListPlanCells(*plan, m_working, list, m_kind, grid.KLR()))
        grid.SetSlotEntry(static_cast<int>(slot), m_kind, unit);
    grid.UpdateView(refresh::Texts);
}

void TVglForm::StepThroughCoupling()
{
    const tdaten2* plan = m_pool.Plan();
    if (!plan || m_unit <= 0 || static_cast<std::size_t>(m_unit) > plan->EinheitenZahl)
        return;
    const std::size_t shown = vglpl1->KLR();
    std::size_t next = 0;
    // Looks for the first other unit of the ring whose teacher or class differs from the one
    // shown. Returning false ends the walk at that unit, and next stays 0 when there is none.
    ForEachRingUnit(*plan, static_cast<std::size_t>(m_unit), [&](std::size_t ring) {
        if (ring != static_cast<std::size_t>(m_unit) && entityOf(static_cast<int>(ring)) != shown) {
            next = ring;
            return false;
        }
        return true;
    });
    if (next == 0)
        return;
    m_unit = static_cast<int>(next);
    showEntity(entityOf(m_unit));
    ShowRow(vglgrid->currentRow());
}

void TVglForm::SetDisplayKind(int kind)
{
    if (kind == m_kind)
        return;
    // Must be set before entityOf and showEntity, which both read m_kind.
    m_kind = kind;
    const tdaten2* plan = m_pool.Plan();
    const bool known = plan && m_unit > 0 && static_cast<std::size_t>(m_unit) <= plan->EinheitenZahl;
    // Without a valid current unit the first teacher or class is shown. ShowRow then sets the
    // frames, or returns at once when no row is selected.
    showEntity(known ? entityOf(m_unit) : 1);
    ShowRow(vglgrid->currentRow());
}

void ShowPlacementListComparison(QWidget* owner, const Tpool& pool, const TAblauf_Speicher& working,
                                 const std::vector<TAblauf_Speicher>& stored)
{
    // The form lives on this stack frame and the lambda refers to it, so the dialog has to be
    // finished by the time modal returns.
    TVglForm form(owner, pool, working, stored);
    platform::dialogs().modal({kListComparisonName, &form, [&form] { return form.exec(); }});
}

} // namespace korva
