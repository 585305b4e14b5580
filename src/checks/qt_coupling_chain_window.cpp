/*
 * Builds and runs the modal dialog that analyses coupling chains in three steps: determine the
 * couplings, compute chains from them, then look for improvements to one chosen chain. The
 * computing is left to `m_analysis`; the window copies its text lines into list widgets and turns
 * a clicked row back into the 1-based number the analysis expects. Step 2 refuses to run without
 * couplings, and step 3 needs a chosen chain. Both ways of starting a chain search go through
 * `runSearch`, which handles events while the search runs, so `m_searching`, `m_abort` and
 * `m_closeAfterSearch` coordinate clicks and closing that arrive in the middle of it.
 */
#include "checks/qt_coupling_chain_window.h"

#include "planviews/qt_manual_window.h"
#include "plandata/plain_message.h"
#include "plandata/tdaten2.h"
#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace korva {

namespace {

constexpr const char* kManualPage = "k_kopplungsketten.html";

QString q(const std::string& text) { return platform::toQString(text); }

// Replaces the whole content, keeping the order of the lines: line i becomes row i. The click
// handlers rely on this when they pass row + 1 to the analysis, so sorting or filtering a list
// here would select the wrong entry.
void fillList(QListWidget& list, const std::vector<std::string>& lines)
{
    list.clear();
    for (const std::string& line : lines)
        list.addItem(q(line));
}

QListWidget* newList(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    return list;
}

} // namespace

// Creates the widgets as children of the dialog or of their group box, so Qt deletes them with the
// window. Handlers are connected only after the widgets they touch exist.
TProtokollform::TProtokollform(QWidget* owner, const tdaten2& plan)
    : FormWindow<QDialog>(owner), m_plan(plan), m_analysis(plan)
{
    setObjectName(QString::fromLatin1(kCouplingChainWindowName));
    setWindowTitle(QStringLiteral("Kopplungsketten analysieren"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* step1 = new QGroupBox(QStringLiteral("1. Schritt:"), this);
    step1->setObjectName(QStringLiteral("Schritt1"));
    auto* s1 = new QGridLayout(step1);
    KopplungenButton = new QPushButton(QStringLiteral("Kopplungen bestimmen"), step1);
    KopplungenButton->setObjectName(QStringLiteral("KopplungenButton"));
    KollegstufeCheck = new QCheckBox(QStringLiteral("Auch Kollegstufe"), step1);
    KollegstufeCheck->setObjectName(QStringLiteral("KollegstufeCheck"));
    KopplungenLabel = new QLabel(QStringLiteral("Kopplungen"), step1);
    KopplungenLabel->setObjectName(QStringLiteral("KopplungenLabel"));
    KopplungsListe = newList(step1, "KopplungsListe");
    MitgliederListe = newList(step1, "MitgliederListe");
    MitgliederListe->setMaximumWidth(140);
    s1->addWidget(KopplungenButton, 0, 0);
    s1->addWidget(KollegstufeCheck, 0, 1);
    s1->addWidget(KopplungenLabel, 1, 0, 1, 2);
    s1->addWidget(KopplungsListe, 2, 0, 1, 2);
    s1->addWidget(MitgliederListe, 2, 2);
    // The stretch factors 2, 2 and 1 share out spare height: the first two steps each get twice as
    // much as the improvements list.
    layout->addWidget(step1, 2);

    auto* step2 = new QGroupBox(QStringLiteral("2. Schritt"), this);
    step2->setObjectName(QStringLiteral("Schritt2"));
    auto* s2 = new QGridLayout(step2);
    KettenButton = new QPushButton(QStringLiteral("Ketten berechnen "), step2);
    KettenButton->setObjectName(QStringLiteral("KettenButton"));
    KettenLabel = new QLabel(QStringLiteral("Kopplungsketten"), step2);
    KettenLabel->setObjectName(QStringLiteral("KettenLabel"));
    KettenListe = newList(step2, "KettenListe");
    KettenKopplungen = newList(step2, "KettenKopplungen");
    SuchLabel = new QLabel(step2);
    SuchLabel->setObjectName(QStringLiteral("SuchLabel"));
    AbbrechenButton = new QPushButton(QStringLiteral("Abbrechen"), step2);
    AbbrechenButton->setObjectName(QStringLiteral("AbbrechenButton"));
    // Stays disabled except during a search; `runSearch` switches it on and off.
    AbbrechenButton->setEnabled(false);
    s2->addWidget(KettenButton, 0, 0);
    s2->addWidget(SuchLabel, 0, 1);
    s2->addWidget(AbbrechenButton, 0, 2);
    s2->addWidget(KettenLabel, 1, 0);
    s2->addWidget(KettenListe, 2, 0, 1, 2);
    s2->addWidget(KettenKopplungen, 2, 2);
    s2->setColumnStretch(1, 1);
    s2->setColumnStretch(2, 2);
    layout->addWidget(step2, 2);

    auto* step3 = new QGroupBox(QStringLiteral("3.Schritt: (f\u00FCr markierte Kette)"), this);
    step3->setObjectName(QStringLiteral("Schritt3"));
    auto* s3 = new QVBoxLayout(step3);
    VerbesserungenButton = new QPushButton(QStringLiteral("Verbesserungen suchen"), step3);
    VerbesserungenButton->setObjectName(QStringLiteral("VerbesserungenButton"));
    VerbesserungenListe = newList(step3, "VerbesserungenListe");
    auto* s3top = new QHBoxLayout;
    s3top->addWidget(VerbesserungenButton);
    s3top->addStretch(1);
    s3->addLayout(s3top);
    s3->addWidget(VerbesserungenListe);
    layout->addWidget(step3, 1);

    auto* bar = new QHBoxLayout;
    HinweiseCheck = new QCheckBox(QStringLiteral("Hinweise anzeigen"), this);
    HinweiseCheck->setObjectName(QStringLiteral("HinweiseCheck"));
    SchliessenButton = new QPushButton(QStringLiteral("Schlie\u00DFen"), this);
    SchliessenButton->setObjectName(QStringLiteral("SchliessenButton"));
    bar->addWidget(HinweiseCheck);
    bar->addStretch(1);
    bar->addWidget(SchliessenButton);
    layout->addLayout(bar);

    connect(KopplungenButton, &QPushButton::clicked, this, &TProtokollform::determineCouplingsCommand);
    connect(KettenButton, &QPushButton::clicked, this, &TProtokollform::computeChainsCommand);
    connect(VerbesserungenButton, &QPushButton::clicked, this, &TProtokollform::searchImprovementsCommand);
    connect(AbbrechenButton, &QPushButton::clicked, this, &TProtokollform::cancelSearch);
    // Takes the same route as Esc, so closing by button during a search is also deferred by
    // `reject`.
    connect(SchliessenButton, &QPushButton::clicked, this, &TProtokollform::reject);
    connect(KopplungsListe, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { couplingClicked(KopplungsListe->row(item)); });
    connect(KopplungsListe, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { couplingDoubleClicked(KopplungsListe->row(item)); });
    connect(KettenListe, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { chainClicked(KettenListe->row(item)); });
    // The double-clicked item is made current first because `searchImprovementsCommand` takes its
    // chain from the list's current row, not from an argument.
    connect(KettenListe, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        KettenListe->setCurrentItem(item);
        searchImprovementsCommand();
    });
    connect(HinweiseCheck, &QCheckBox::toggled, this, &TProtokollform::applyHints);
    auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(helpKey, &QShortcut::activated, this, [] { ShowManualTopic(kManualPage); });
    resize(720, 680);
    showChains();
}

// Sets the starting state of both check boxes. `setChecked` emits `toggled` only when the state
// changes, so the direct `applyHints` call makes sure the tooltips are set even if the box was
// already checked.
void TProtokollform::SetupHints()
{
    HinweiseCheck->setChecked(true);
    applyHints(true);
    KollegstufeCheck->setChecked(false);
}

// Switching off works by setting an empty tooltip, which Qt does not show.
void TProtokollform::applyHints(bool on)
{
    // The hints can be switched off once the window is familiar.
    const auto hint = [on](QWidget* w, const char* text) { w->setToolTip(on ? platform::toQString(text) : QString()); };
    // The literal is split after \xFC because a hex escape takes in as many hex digits as follow;
    // the "c" of the next word would otherwise become part of the character code.
    hint(KopplungenButton, " Kopplungen bestimmen, die ber\xFC" "cksichtigt werden");
    hint(KopplungsListe, "LMB - Klick: Lehrer und Klassen auflisten\rDoppelklick: Ketten zu dieser Kopplung bestimmen");
    hint(MitgliederListe, "Lehrer und Klassen der Kopplung");
    hint(KettenButton, " 10 gr\xF6\xDF" "te Ketten bestimmen");
    hint(KettenListe, "Kopplungsketten:\rLMB - Klick: Kopplungen der Kette zeigen\rDoppelklick: Verbesserung f\xFCr "
                      "diese Kette suchen");
    hint(VerbesserungenListe, "           Format der Anzeige:\rListenNr  Koppl.Bez   Einheit  -Stunden \\entfernte Lehrkraft");
}

// Starts step 1 afresh. The member list is emptied because it described a coupling of the previous
// list, and the chain lists are reloaded from the analysis.
void TProtokollform::determineCouplingsCommand()
{
    if (m_searching)
        return;
    m_analysis.determineCouplings(KollegstufeCheck->isChecked());
    KopplungenLabel->setText(QStringLiteral("Kopplungen: %1").arg(m_analysis.records().count()));
    fillList(*KopplungsListe, m_analysis.couplingLines());
    MitgliederListe->clear();
    showChains();
}

void TProtokollform::computeChainsCommand()
{
    if (m_searching)
        return;
    if (!m_analysis.hasCouplings()) {
        ShowPlainMessage(kNoCouplingsYetText);
        return;
    }
    runSearch([this](const ChainSearchHooks& hooks) { return m_analysis.computeAllChains(hooks); });
}

void TProtokollform::couplingClicked(int row)
{
    fillList(*MitgliederListe, m_analysis.membersOfCoupling(static_cast<std::size_t>(row) + 1));
}

// Searches only for chains through one coupling: a double click on row 0 asks for record 1. The
// sign is tested before the cast, since -1 would turn into a huge unsigned number.
void TProtokollform::couplingDoubleClicked(int row)
{
    if (m_searching || row < 0)
        return;
    const auto record = static_cast<std::size_t>(row) + 1;
    runSearch([this, record](const ChainSearchHooks& hooks) { return m_analysis.computeChainsThrough(record, hooks); });
}

void TProtokollform::chainClicked(int row)
{
    fillList(*KettenKopplungen, m_analysis.couplingsOfChain(static_cast<std::size_t>(row) + 1));
}

// A current row is not enough: `isChain` must also confirm that its number stands for a chain,
// otherwise the user is asked to choose one.
void TProtokollform::searchImprovementsCommand()
{
    const int row = KettenListe->currentRow();
    if (row < 0 || !m_analysis.isChain(static_cast<std::size_t>(row) + 1)) {
        ShowPlainMessage(kNoChainChosenText);
        return;
    }
    fillList(*VerbesserungenListe, m_analysis.improvements(static_cast<std::size_t>(row) + 1));
}

// Runs a search synchronously and returns only when it has ended. Order: set the flags, lock the
// controls, search, unlock, show the result, then carry out a close requested meanwhile.
void TProtokollform::runSearch(const std::function<ChainSearchResult(const ChainSearchHooks&)>& search)
{
    m_searching = true;
    m_abort = false;
    // Events are processed during the search, so a click could otherwise start a second action on
    // the same analysis before the first has returned.
    for (QWidget* w : {static_cast<QWidget*>(KopplungenButton), static_cast<QWidget*>(KettenButton),
                       static_cast<QWidget*>(VerbesserungenButton), static_cast<QWidget*>(KopplungsListe),
                       static_cast<QWidget*>(KettenListe)})
        w->setEnabled(false);
    AbbrechenButton->setEnabled(true);
    SuchLabel->setText(QStringLiteral("Ketten werden gesucht ..."));
    // Many mutually colliding couplings can make the search long: the window stays responsive
    // and "Abbrechen" ends it with the chains found so far.
    ChainSearchHooks hooks;
    hooks.stepsBetweenCalls = m_testHooks.stepsBetweenCalls;
    // A pending test hook replaces event processing altogether; without one, this call is what
    // lets a click on "Abbrechen" or a close request get through.
    hooks.pending = m_testHooks.pending ? m_testHooks.pending : [] { QApplication::processEvents(); };
    // Reads `m_abort` afresh at each call, so a change made by an event handler during the search
    // is noticed. A test hook can also request the abort.
    hooks.aborted = [this] { return m_abort || (m_testHooks.aborted && m_testHooks.aborted()); };
    const ChainSearchResult result = search(hooks);
    m_searching = false;
    for (QWidget* w : {static_cast<QWidget*>(KopplungenButton), static_cast<QWidget*>(KettenButton),
                       static_cast<QWidget*>(VerbesserungenButton), static_cast<QWidget*>(KopplungsListe),
                       static_cast<QWidget*>(KettenListe)})
        w->setEnabled(true);
    AbbrechenButton->setEnabled(false);
    SuchLabel->setText(result == ChainSearchResult::Aborted ? QStringLiteral("Suche abgebrochen") : QString());
    showChains();
    // Calls the base class directly, as the close was already accepted in `reject`.
    if (m_closeAfterSearch)
        QDialog::reject();
}

// Reloads the chains and empties the two lists that depend on a chosen chain, since their content
// belonged to the previous chain list.
void TProtokollform::showChains()
{
    fillList(*KettenListe, m_analysis.chainLines());
    KettenKopplungen->clear();
    VerbesserungenListe->clear();
}

// Esc and the title bar's close button also arrive here, because `QDialog` sends both through this
// virtual method.
void TProtokollform::reject()
{
    // Closing during a search ends the search first; the window closes when it has returned.
    if (m_searching) {
        m_abort = true;
        m_closeAfterSearch = true;
        return;
    }
    QDialog::reject();
}

// The window lives on the stack and `run` captures it by reference, so the request must not be
// used after this function returns. `exec` blocks until the dialog is closed.
void ShowCouplingChains(QWidget* owner, const tdaten2& plan)
{
    TProtokollform window(owner, plan);
    window.SetupHints();
    platform::centreBelowStrip(window);
    platform::ModalRequest request;
    request.name = kCouplingChainWindowName;
    request.window = &window;
    request.run = [&window] { return window.exec(); };
    platform::dialogs().modal(request);
}

} // namespace korva
