/*
 * Edits two lists on two tabs: wishes for substitutions and planned extra or reduced work. The
 * changes go straight into the lists of the session's context, either by typing into a cell or by
 * a double click that opens a choice, and then both grids are filled again from the lists. Entries
 * count from 1 and grid rows from 0, and a blank input row takes new entries. OK cleans, checks
 * and saves; the lists are reloaded after the dialog in either case, which is how cancelling
 * discards the changes.
 */
#include "substui/qt_wish_list.h"

#include "plandata/entity_kinds.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_manual_key.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"
#include "platform/dialog_service.h"
#include "platform/qt_text.h"
#include "substdata/option_lists.h"
#include "substdata/timetables.h"
#include "substui/dremola2_session.h"
#include "substui/wish_list_logic.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korva {
namespace {

constexpr const char* kWunschFormSection = "WunschForm";

QTableWidget* grid(QWidget* parent, const QStringList& headers, const char* name)
{
    auto* g = new QTableWidget(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setColumnCount(static_cast<int>(headers.size()));
    g->setHorizontalHeaderLabels(headers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// The first column holds the running number and is made read-only. N has to match the number of
// columns of the grid.
template <std::size_t N> void fillRow(QTableWidget* g, int row, const std::array<std::string, N>& texts)
{
    for (std::size_t c = 0; c < N; ++c) {
        auto* item = new QTableWidgetItem(platform::toQString(texts[c]));
        if (c == 0)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        g->setItem(row, static_cast<int>(c), item);
    }
}

// Finds the plan that the teacher, class and subject numbers in the lists refer to. A negative
// ListenPlan is treated as 0. If there is no such plan, that of the open day is used, so an open
// day with a plan is a precondition; ShowWishList checks it.
tdaten2& planOfLists(Dremola2Session& session)
{
    SubstContext& ctx = session.context();
    tdaten2* plan = ctx.planOf(static_cast<std::size_t>(std::max(0, ctx.Listen.ListenPlan)));
    if (!plan)
        plan = session.openDay()->Plan;
    return *plan;
}

} // namespace

TWunschForm::TWunschForm(QWidget* owner, Dremola2Session& session, int page)
    : platform::FormWindow<QDialog>(owner)
    , m_session(session)
    , m_plan(planOfLists(session))
{
    setObjectName(QStringLiteral("TWunschForm"));
    setWindowTitle(QString::fromUtf8("Vertretungsw\xC3\xBCnsche/Stundenplanm\xC3\xA4\xC3\x9Fige Mehrarbeit"));
    resize(560, 440);
    RestoreFormPlacement(session.settingsFile(), *this, kWunschFormSection);
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_wishes = grid(m_pages, {QStringLiteral("Nr"), QStringLiteral("Lehrkraft"), QStringLiteral("Klasse"),
                              QStringLiteral("Fach"), QStringLiteral("Gewicht")},
                    "wugrid");
    m_planned = grid(m_pages, {QStringLiteral("Nr"), QStringLiteral("Lehrkraft"), QStringLiteral("Tag/Stunde"),
                               QStringLiteral("von"), QStringLiteral("bis"), QStringLiteral("+/-")},
                     "pmgrid");
    m_pages->addTab(m_wishes, QString::fromUtf8("Vertretungsw\xC3\xBCnsche"));
    m_pages->addTab(m_planned, QString::fromUtf8("Planm\xC3\xA4\xC3\x9Fige Mehrarbeit/Minderarbeit"));
    m_pages->setCurrentIndex(page == 1 ? 1 : 0);
    layout->addWidget(m_pages, 1);
    auto* bar = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    auto* remove = new QPushButton(QString::fromUtf8("Eintrag l\xC3\xB6schen"), this);
    auto* clear = new QPushButton(QString::fromUtf8("Liste l\xC3\xB6schen"), this);
    auto* help = new QPushButton(QStringLiteral("&Hilfe"), this);
    for (QPushButton* b : {ok, cancel, remove, clear, help})
        bar->addWidget(b);
    layout->addLayout(bar);
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(remove, &QPushButton::clicked, this, [this] { deleteEntry(); });
    connect(clear, &QPushButton::clicked, this, [this] { clearList(); });
    connect(help, &QPushButton::clicked, this, [] { ShowManualTopic("v_vertretungswunsch.html"); });
    BindManualKey(*this, *help);

    // Lets the commit functions ask the user for an entity; a cancelled choice comes back as 0.
    const EntityChoice choose = [this](std::uint8_t kind) -> std::uint16_t {
        std::uint16_t number = 0;
        return SelectOneEntity(m_plan, kind, number) ? number : 0;
    };
    connect(m_wishes, &QTableWidget::itemChanged, this, [this, choose](QTableWidgetItem* item) {
        // Filling the grid raises itemChanged too; without this check rebuild would commit its own
        // texts.
        if (m_filling)
            return;
        CommitWishCell(m_plan, m_session.context().Listen, item->row() + 1, item->column(),
                       platform::fromQString(item->text()), choose);
        // rebuild replaces the items, including the one whose signal is being handled here. It is
        // therefore queued until the handler has returned, and it is dropped if the dialog is
        // destroyed before.
        QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
    });
    connect(m_planned, &QTableWidget::itemChanged, this, [this, choose](QTableWidgetItem* item) {
        if (m_filling)
            return;
        CommitPlannedCell(m_session.context(), m_plan, m_session.context().Schuljahr, item->row() + 1,
                          item->column(), platform::fromQString(item->text()), choose);
        QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
    });
    connect(m_wishes, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) { wishDoubleClicked(r, c); });
    connect(m_planned, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) { plannedDoubleClicked(r, c); });
    // Both lists need their input row before the first fill, since rebuild shows only what the
    // lists contain.
    EnsureWishInputRow(session.context().Listen);
    EnsurePlannedInputRow(m_plan, session.context().Schuljahr);
    rebuild();
}

TWunschForm::~TWunschForm() { SaveFormPlacement(m_session.settingsFile(), *this, kWunschFormSection); }

// Fills both grids, even if only one list has changed. The counts include the input row: with
// WunschZahl at 3, entries 1 to 3 appear in grid rows 0 to 2.
void TWunschForm::rebuild()
{
    m_filling = true;
    const OptionLists& lists = m_session.context().Listen;
    m_wishes->setRowCount(lists.WunschZahl);
    for (int r = 1; r <= lists.WunschZahl; ++r)
        fillRow(m_wishes, r - 1, WishRowTexts(m_plan, lists, r));
    const TSchuljahr& year = m_session.context().Schuljahr;
    m_planned->setRowCount(year.PlanMehrarbeitZahl);
    for (int r = 1; r <= year.PlanMehrarbeitZahl; ++r)
        fillRow(m_planned, r - 1, PlannedRowTexts(year, r));
    m_filling = false;
}

void TWunschForm::wishDoubleClicked(int row, int column)
{
    OptionLists& lists = m_session.context().Listen;
    // The range test relies on the teacher, class and subject columns lying next to each other in
    // this order. Double clicks on the number or the weight do nothing here.
    if (row + 1 > lists.WunschZahl || column < WishColumn::Teacher || column > WishColumn::Subject)
        return;
    TVertretungswunsch& w = lists.Vertretungswuensche[static_cast<std::size_t>(row + 1)];
    std::uint16_t number = 0;
    if (column == WishColumn::Teacher) {
        // Cancelling keeps the teacher already entered.
        if (SelectOneEntity(m_plan, EntityKind::Teachers, number))
            w.Lehrer = number;
    } else {
        const std::uint8_t kind = column == WishColumn::Class ? EntityKind::Classes : EntityKind::Subjects;
        // A class can be narrowed down only by the teacher, a subject by the teacher or the class.
        // If the fields in question are still 0, the full list is offered.
        const bool filtered = column == WishColumn::Class ? w.Lehrer != 0 : (w.Lehrer != 0 || w.Klasse != 0);
        bool chosen = false;
        if (filtered) {
            // Only what a lesson unit of this teacher (and class) offers.
            TAuswahlMenge offer{};
            // A field that is 0 excludes nothing. With teacher 5 and class 3 entered, the subject
            // column collects the subjects of units that have both; the class column collects all
            // classes of teacher 5 and ignores the 3, so that another class can be chosen.
            for (std::size_t u = 1; u <= m_plan.EinheitenZahl; ++u) {
                const TEinheit* unit = m_plan.unit(u);
                if (!unit || (w.Lehrer && unit->Lehrer != w.Lehrer) ||
                    (column == WishColumn::Subject && w.Klasse && unit->Klasse != w.Klasse))
                    continue;
                IncludeSetMember(column == WishColumn::Class ? unit->Klasse : unit->Fach, offer);
            }
            chosen = SelectOneEntityFiltered(m_plan, kind, number, offer);
        } else {
            chosen = SelectOneEntity(m_plan, kind, number);
        }
        if (chosen) {
            if (column == WishColumn::Class)
                w.Klasse = number;
            else
                w.Fach = number;
        }
    }
    // Runs after a cancelled choice as well. The clicked column is passed along so that the unit
    // can be matched to the field just edited.
    ResolveWishUnit(m_plan, lists, row + 1, column);
    // If the input row was the one just filled in, the list needs a new one before it is shown.
    EnsureWishInputRow(lists);
    rebuild();
}

void TWunschForm::plannedDoubleClicked(int row, int column)
{
    TSchuljahr& year = m_session.context().Schuljahr;
    // Take four entries with the fourth blank. A double click on entry 2 removes entry 4 first, so
    // that added slots follow entry 3 directly. A double click on entry 4 itself leaves it in
    // place, because it is the one to be filled.
    if (row + 1 > year.PlanMehrarbeitZahl)
        return;
    // Rows added from here come after the real items; the input row is appended again below.
    if (row + 1 < year.PlanMehrarbeitZahl &&
        year.PlanMehrarbeitListe[static_cast<std::size_t>(year.PlanMehrarbeitZahl)].Lehrer.empty())
        DeletePlanned(year, year.PlanMehrarbeitZahl);
    // The reference is taken only after the blank row has been deleted, because deleting changes
    // the list.
    TPlanMehrarbeit& p = year.PlanMehrarbeitListe[static_cast<std::size_t>(row + 1)];
    // The list stores short names, the choice works with numbers. The current teacher is looked up
    // here as the starting value, and 0 means that none was found.
    std::uint16_t number = FindEntityByShortName(m_plan, EntityKind::Teachers, p.Lehrer.view());
    if (column == PlannedColumn::Teacher) {
        // Unlike in the wish list, leaving the choice without a selection empties the teacher
        // field.
        p.Lehrer = SelectOneEntity(m_plan, EntityKind::Teachers, number)
                       ? GetEntityShortName(m_plan, EntityKind::Teachers, number)
                       : std::string();
    } else if (column == PlannedColumn::Slot) {
        const TAuswahlMenge offer = PlannedSlotOffer(m_plan, year, row + 1);
        // Only with a known teacher can several slots be chosen from a restricted offer; otherwise
        // a single slot is picked from all slots.
        if (number != 0) {
            // The teacher's lessons (plus hours) or free periods (minus hours), several at once.
            TAuswahlMenge chosen{};
            // The slot already in the row is ticked in advance, so confirming without a change
            // keeps it in the selection.
            if (const std::uint16_t own = FindEntityByShortName(m_plan, EntityKind::Slots, p.Stunde.view()))
                AssignSetMember(own, chosen, true);
            // The chosen set is put in order first, then handed over together with the clicked
            // row.
            if (SelectEntitySetFiltered(this, m_plan, chosen, offer, EntityKind::Slots))
                AddPlannedSlots(m_plan, year, row + 1, OrderChosenSlots(m_plan, year, row + 1, chosen));
        } else {
            std::uint16_t slot = 0;
            // Both tests are needed: the choice must be confirmed and must have yielded a slot
            // other than 0.
            if (SelectOneEntity(m_plan, EntityKind::Slots, slot) && slot)
                AddPlannedSlots(m_plan, year, row + 1, {slot});
        }
    } else if (column == PlannedColumn::Sign) {
        TogglePlannedSign(year, row + 1);
    }
    // Restores the input row that was removed above, or adds a new one if it has just been filled.
    EnsurePlannedInputRow(m_plan, year);
    rebuild();
}

// The visible tab decides which list loses its current entry. The planned list is given its input
// row again, in case that was the entry deleted.
void TWunschForm::deleteEntry()
{
    if (m_pages->currentIndex() == 0) {
        DeleteWish(m_session.context().Listen, m_wishes->currentRow() + 1);
    } else {
        DeletePlanned(m_session.context().Schuljahr, m_planned->currentRow() + 1);
        EnsurePlannedInputRow(m_plan, m_session.context().Schuljahr);
    }
    rebuild();
}

void TWunschForm::clearList()
{
    // The tab is read once, so the question and the list that is cleared belong together.
    const bool wishes = m_pages->currentIndex() == 0;
    if (!ConfirmYesNo(wishes ? kClearWishesQuestion : kClearPlannedQuestion))
        return;
    if (wishes) {
        ClearWishes(m_session.context().Listen);
    } else {
        ClearPlanned(m_session.context().Schuljahr);
        EnsurePlannedInputRow(m_plan, m_session.context().Schuljahr);
    }
    rebuild();
}

void TWunschForm::confirm()
{
    // Giving up the current cell closes an open editor, so a value still being typed reaches its
    // list before the lists are cleaned and saved below.
    m_wishes->setCurrentItem(nullptr);
    m_planned->setCurrentItem(nullptr);
    SubstContext& ctx = m_session.context();
    // Has to come before the saving, so that half-filled wishes, such as the input row, are not
    // stored.
    RemoveIncompleteWishes(ctx.Listen);
    // The check only reports. Its findings are shown as a warning, and both lists are saved all
    // the same.
    const std::string report = CheckPlannedExtraWork(ctx, ctx.Schuljahr);
    if (!report.empty())
        ShowWarning(report);
    // Saved under the plan index the lists belong to, with a negative value treated as 0 just as
    // in planOfLists.
    SaveWishList(ctx, static_cast<std::size_t>(std::max(0, ctx.Listen.ListenPlan)));
    SavePlannedExtraWorkList(ctx);
    accept();
}

void ShowWishList(QWidget* owner, Dremola2Session& session, int page)
{
    if (!session.openDay() || !session.openDay()->Plan)
        return;
    {
        // The inner block destroys the dialog before the lists it works on are loaded again.
        TWunschForm dialog(owner, session, page);
        platform::dialogs().modal({"TWunschForm", &dialog, [&dialog] { return dialog.exec(); }});
    }
    SubstContext& ctx = session.context();
    // The reload uses the plan valid on the working date. After OK it brings back what was saved,
    // after cancelling it replaces the edited lists with the stored ones.
    const std::size_t index = GetPlanIndexForDate(ctx, ctx.Arbeitsdatum);
    LoadWishList(ctx, index);
    LoadPlannedExtraWorkList(ctx, index);
}

} // namespace korva
