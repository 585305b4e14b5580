/*
 * Shows a proposed move in two grids and lets the user search on, carry it out, keep it or fetch
 * the kept one back. The window holds no search logic: its click handlers call `m_session`, then
 * redraw from the session's state through `ShowProposal` or `UpdateButtons`. The session has to be
 * initialised before the window is shown, because a timer started on showing launches the first
 * search by itself. Closing goes through `done`, which resets the main plan mode and closes the
 * session.
 */
#include "placement/qt_vorschlag.h"

#include "placement/move_chain_search.h"
#include "placement/placement_services.h"

#include "plandata/form_messages.h"
#include "plandata/plain_message.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace korva {

namespace {

// Creates an empty read-only grid without headers; rows come later through `setRowCount`. The
// object name must be Latin-1.
QTableWidget* makeGrid(QWidget* parent, int columns, const char* name)
{
    auto* grid = new QTableWidget(0, columns, parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    return grid;
}

// Writes cell c into column c, with N deduced from the array. The row must already exist, so
// callers set the row count first. The grid owns the new items and deletes the ones they replace,
// which is why refilling needs no cleanup.
template <std::size_t N>
void fillRow(QTableWidget* grid, int row, const std::array<std::string, N>& cells)
{
    for (std::size_t c = 0; c < N; ++c)
        grid->setItem(row, static_cast<int>(c), new QTableWidgetItem(platform::toQString(cells[c])));
}

} // namespace

// Registers the function that opens this window. The window lives on the stack for one call, and
// `Init` runs before it is shown: if that returns false, nothing appears and neither mode message
// is sent, since both depend on `showEvent` and `done`.
void InstallMoveProposalWindow()
{
    placementServices().moveProposalWindow = [](tdaten2& plan, std::int64_t timeLimitMs) {
        Tvorschlagform2 window(QApplication::activeWindow(), plan, timeLimitMs);
        if (!window.session().Init(plan, TKettenknoten{}, 0, timeLimitMs))
            return;
        platform::dialogs().modal({kVorschlagFormName, &window, [&window] { return window.exec(); }});
    };
}

// Builds the widgets and connects them but starts no search. The unnamed time limit is ignored
// here; it reaches the session through `Init`.
Tvorschlagform2::Tvorschlagform2(QWidget* owner, tdaten2& plan, std::int64_t) : QDialog(owner), m_plan(plan)
{
    setObjectName(QStringLiteral("vorschlagform2"));
    setWindowTitle(QStringLiteral("Verschiebungsvorschlag"));
    auto* layout = new QVBoxLayout(this);
    Vergrid1 = makeGrid(this, 10, "Vergrid1");
    LehrerGrid = makeGrid(this, 5, "LehrerGrid");
    auto* grids = new QHBoxLayout;
    grids->addWidget(Vergrid1, 3);
    grids->addWidget(LehrerGrid, 1);
    layout->addLayout(grids, 1);

    auto* bottom = new QHBoxLayout;
    lb_status = new QLabel(this);
    lb_status->setObjectName(QStringLiteral("lb_status"));
    bottom->addWidget(lb_status, 1);
    const auto group = [&](const QString& caption) {
        auto* box = new QGroupBox(caption, this);
        auto* row = new QHBoxLayout(box);
        bottom->addWidget(box);
        return std::make_pair(box, row);
    };
    // Although created with the window as parent, the button is reparented to the group box when
    // it joins the box's layout. Disabling a box therefore disables its buttons too, even those
    // added afterwards, as with the two disabled groups below.
    const auto button = [&](QHBoxLayout* row, const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        row->addWidget(b);
        return b;
    };
    auto [suche, sucheRow] = group(QStringLiteral("Suche"));
    AbbrBtn = button(sucheRow, "AbbrBtn", QStringLiteral("Abbrechen"));
    WeiterBtn = button(sucheRow, "WeiterBtn", QStringLiteral("Fortsetzen"));
    auto [gezeigt, gezeigtRow] = group(QStringLiteral("gezeigte Verschiebung"));
    AusfBtn = button(gezeigtRow, "AusfBtn", QString::fromUtf8("Ausführen"));
    SpeicherBtn = button(gezeigtRow, "SpeicherBtn", QStringLiteral("Speichern"));
    // Printing, bans, fixed links and extra plans are not offered by this window yet.
    button(gezeigtRow, "DruckenBtn", QStringLiteral("Drucken"))->setEnabled(false);
    auto [gesp, gespRow] = group(QStringLiteral("gesp.Vor."));
    gespCaption = new QLabel(this);
    gespRow->addWidget(gespCaption);
    BackBtn = button(gespRow, "BackBtn", QString::fromUtf8("Zurückholen"));
    BackBtn->setToolTip(QStringLiteral("Gespeicherten Vorchlag zur\u00fcckholen"));
    auto [verbot, verbotRow] = group(QString());
    verbot->setObjectName(QStringLiteral("VerbotBox"));
    verbot->setEnabled(false);
    button(verbotRow, "VerbotBtn", QStringLiteral("Sperren"));
    button(verbotRow, "Blockbtn", QStringLiteral("Ziel block."));
    button(verbotRow, "Lehrerverbot", QStringLiteral("-L"));
    button(verbotRow, "Klassenverbot", QStringLiteral("-K"));
    auto [zusatz, zusatzRow] = group(QString::fromUtf8("Zusatzpläne"));
    zusatz->setEnabled(false);
    button(zusatzRow, "KPlanBtn", QStringLiteral("+K"));
    button(zusatzRow, "LPlanBtn", QStringLiteral("+L"));
    button(zusatzRow, "RplanBtn", QStringLiteral("+R"));
    layout->addLayout(bottom);

    connect(AbbrBtn, &QPushButton::clicked, this, &Tvorschlagform2::AbbrBtnClick);
    connect(WeiterBtn, &QPushButton::clicked, this, &Tvorschlagform2::WeiterBtnClick);
    connect(AusfBtn, &QPushButton::clicked, this, &Tvorschlagform2::AusfBtnClick);
    connect(SpeicherBtn, &QPushButton::clicked, this, &Tvorschlagform2::SpeicherBtnClick);
    connect(BackBtn, &QPushButton::clicked, this, &Tvorschlagform2::BackBtnClick);
    // The first search waits 200 ms after showing, so the window can appear before the search
    // occupies the event loop. If the session already has links by then, the timeout does nothing.
    starttimer = new QTimer(this);
    starttimer->setSingleShot(true);
    starttimer->setInterval(200);
    connect(starttimer, &QTimer::timeout, this, [this] {
        if (!m_session.hasLinks())
            WeiterBtnClick();
    });
    resize(790, 250);
    UpdateButtons();
}

void Tvorschlagform2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    BroadcastFormMessage(MsgHauptplanModus, 3, 0);
    starttimer->start();
}

// Escape and the title bar's close button also arrive here, through `reject`. `m_closed` makes the
// mode reset and the session's `Close` happen once, even if `done` is called again; a repeated
// call only reaches `QDialog::done`.
void Tvorschlagform2::done(int result)
{
    if (!m_closed) {
        m_closed = true;
        BroadcastFormMessage(MsgHauptplanModus, 0, 0);
        m_session.Close(m_plan);
    }
    QDialog::done(result);
}

void Tvorschlagform2::WeiterBtnClick()
{
    // Without this, a click within the first 200 ms would leave the timer pending beside the
    // search it started.
    starttimer->stop();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    lb_status->setText(platform::toQString(m_session.StatusText()));
    // The session is marked as searching while the loop runs; the buttons follow after it.
    AusfBtn->setEnabled(false);
    SpeicherBtn->setEnabled(false);
    BackBtn->setEnabled(false);
    WeiterBtn->setEnabled(false);
    const bool shown = m_session.Continue(m_plan);
    // Override cursors form a stack, so this pops the one set above, and does so before either way
    // out of the method.
    QApplication::restoreOverrideCursor();
    if (!shown) {
        done(QDialog::Rejected);
        return;
    }
    ShowProposal();
}

// The window closes only if `Cancel` returns true; otherwise it stays open and this handler
// changes nothing in it.
void Tvorschlagform2::AbbrBtnClick()
{
    if (m_session.Cancel(m_plan, ChainTicks()))
        done(QDialog::Rejected);
}

// Any answer but Yes leaves the plan and the window as they were. After `Execute`, `done` still
// closes the session, just as on rejection.
void Tvorschlagform2::AusfBtnClick()
{
    if (!m_session.canExecute())
        return;
    platform::Message question;
    // The umlaut is the single byte FC here, unlike the UTF-8 captions above. The escape ends
    // there because the following h is no hex digit.
    question.text = "Wirklich ausf\xFChren?";
    question.icon = platform::MessageIcon::Question;
    question.buttons = {platform::Button::Yes, platform::Button::No};
    if (platform::dialogs().message(question) != platform::Button::Yes)
        return;
    m_session.Execute(m_plan);
    done(QDialog::Accepted);
}

// The grids keep their content, so refreshing the buttons and captions is enough.
void Tvorschlagform2::SpeicherBtnClick()
{
    m_session.Save();
    UpdateButtons();
}

// Recalling replaces the shown proposal, so the grids are refilled as well.
void Tvorschlagform2::BackBtnClick()
{
    if (!m_session.canRecall())
        return;
    m_session.Recall(m_plan);
    ShowProposal();
}

// Setting the row count first drops surplus rows: going from five rows to three removes the last
// two, and the remaining cells are overwritten.
void Tvorschlagform2::ShowProposal()
{
    const auto rows = ProposalRows(m_plan, m_session.shown());
    Vergrid1->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r)
        fillRow(Vergrid1, static_cast<int>(r), rows[r].cells);
    const auto teachers = ProposalTeacherRows(m_plan, m_session.shown());
    LehrerGrid->setRowCount(static_cast<int>(teachers.size()));
    for (std::size_t r = 0; r < teachers.size(); ++r)
        fillRow(LehrerGrid, static_cast<int>(r), teachers[r]);
    Vergrid1->setVisible(m_session.hasLinks());
    LehrerGrid->setVisible(m_session.hasLinks());
    // The check for rows protects `rows.front()`; without links or rows, no other window is told
    // to refresh or to show a unit.
    if (m_session.hasLinks() && !rows.empty()) {
        BroadcastFormMessage(MsgPlaeneRefresh, 4095, 0);
        BroadcastFormMessage(MsgEinheitZeigen, 0, rows.front().unit);
    }
    UpdateButtons();
}

// Takes every state from the session, which also undoes the disabling done by `WeiterBtnClick`
// before its search.
void Tvorschlagform2::UpdateButtons()
{
    WeiterBtn->setEnabled(m_session.canContinue());
    // With no links yet the button stays visible whatever `continueVisible` says; whether it can
    // be clicked is decided separately by `canContinue`.
    WeiterBtn->setVisible(m_session.continueVisible() || !m_session.hasLinks());
    AusfBtn->setEnabled(m_session.canExecute());
    SpeicherBtn->setEnabled(m_session.canSave());
    BackBtn->setEnabled(m_session.canRecall());
    lb_status->setText(platform::toQString(m_session.StatusText()));
    gespCaption->setText(platform::toQString(m_session.KeptCaption()));
}

} // namespace korva
