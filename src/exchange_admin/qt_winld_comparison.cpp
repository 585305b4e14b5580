/*
 * Runs a three-step dialog that reads a WinLD export into m_data, builds a second plan m_winld
 * from it and compares that with the open plan. weiterbtClick and zurueckbtClick change m_step,
 * and ShowStep then sets up page, menus and buttons for it. Entering step 3 builds m_comparison;
 * going back from there throws it away together with the contents of m_winld. The Anzeige menu
 * writes one list at a time into ergebnis, from which protobtClick copies lines into m_protocol.
 * The comparison must go before the plan it was built from is freed, an order that resetWinLdPlan
 * and the destructor both keep.
 */
#include "exchange_admin/qt_winld_comparison.h"
#include "platform/files.h"
#include "exchange_admin/exchange_window_settings.h"
#include "exchange_admin/qt_file_choice.h"
#include "exchange_admin/qt_winld_name_grid.h"

#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_manual_window.h"
#include "planviews/view_services.h"
#include "platform/dialog_service.h"
#include "platform/files.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace korva::exchange {

namespace {

constexpr const char* kLdCompareSection = "LD_Verg";
constexpr const char* kLdCompareManualPage = "k_winld_vergleich.html";

QString ldCompareQ(std::string_view text)
{
    return platform::toQString(text);
}


QPlainTextEdit* ldCompareMemo(QWidget* parent, const char* name)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setReadOnly(true);
    return m;
}

// Puts '\n' between the lines and none after the last. An empty vector and a vector with one empty
// string both give an empty text, so resultLines() cannot tell them apart and returns no lines for
// either.
QString ldCompareJoined(const std::vector<std::string>& lines)
{
    QStringList list;
    for (const std::string& line : lines)
        list << ldCompareQ(line);
    return list.join(QChar('\n'));
}

} // namespace

TLD_Verg::TLD_Verg(tdaten2& plan, QWidget* owner)
    : platform::FormWindow<QDialog>(owner), m_open(plan), m_winld(std::make_unique<tdaten2>()),
      m_data(std::make_unique<TWinLdDaten>())
{
    setObjectName(QString::fromLatin1(kWinLdComparisonWindowName));
    setWindowTitle(QStringLiteral("Vergleich mit den Unterrichtsdaten der WinLD"));
    buildLayout();
    resize(860, 540);
    int split1 = 160;
    if (programState().MainIniFile) {
        RestoreFormPlacement(*programState().MainIniFile, *this, kLdCompareSection);
        split1 = programState().MainIniFile->ReadInteger(kLdCompareSection, "Split1", split1);
    } else
        platform::centreBelowStrip(*this);
    // The left pane asks for at least 100 and the right one for at least 300 pixels. With a width
    // of 860 and split1 at 160 that is {160, 700}; a stored 40 would give {100, 820}.
    m_split->setSizes({std::max(split1, 100), std::max(width() - split1, 300)});

    // m_winld has to be an initialised plan from here on, since the destructor and
    // resetWinLdPlan() pass it to FreePlanData whether or not a comparison was run.
    InitPlanData(*m_winld);
    const std::filesystem::path folder = platform::programFolder();
    m_namesFile = SettingsTextFromPath(folder / "vergleich.ini");
    vergcb->setChecked(ExchangeFileExists(m_namesFile));
    // Without such a file m_exportFile stays empty and m_exportRead false, and step 1 then keeps
    // weiterbt disabled until Button1Click() reads a file successfully.
    if (const auto exportFile = platform::findFileIgnoringCase(folder, "stdplan.txt"); std::filesystem::exists(exportFile)) {
        m_exportFile = SettingsTextFromPath(exportFile);
        readExportFile();
    }
    m_step = 1;
    ShowStep();
}

TLD_Verg::~TLD_Verg()
{
    saveSettings();
    m_comparison.reset();
    FreePlanData(*m_winld);
}

void TLD_Verg::execute(tdaten2& plan, QWidget* owner)
{
    TLD_Verg form(plan, owner);
    platform::dialogs().modal({kWinLdComparisonWindowName, &form, [&form] { return form.exec(); }});
}

// The pages must be added in step order, since ShowStep() picks the page with index m_step - 1.
// The widgets belong to the parents they are given here.
void TLD_Verg::buildLayout()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QMenuBar(this);
    QMenu* datei = bar->addMenu(QStringLiteral("&Datei"));
    connect(datei->addAction(QStringLiteral("Vergleich mit WinLD &beenden")), &QAction::triggered, this,
            [this] { done(QDialog::Rejected); });
    Anzeige1 = bar->addMenu(QStringLiteral("Anzeige"));
    Anzeige1->setObjectName(QStringLiteral("Anzeige1"));
    // n counts the entries already added, so the separators go before the fourth and the seventh
    // entry.
    int n = 0;
    for (const WinLdListItem& item : WinLdComparisonMenu()) {
        if (n == 3 || n == 6)
            Anzeige1->addSeparator();
        ++n;
        const WinLdComparisonList list = item.list;
        connect(Anzeige1->addAction(ldCompareQ(item.caption)), &QAction::triggered, this, [this, list] { showList(list); });
    }
    Protokoll1 = bar->addMenu(QStringLiteral("&Protokoll"));
    Protokoll1->setObjectName(QStringLiteral("Protokoll1"));
    connect(Protokoll1->addAction(QStringLiteral("&Anzeigen")), &QAction::triggered, this, [this] { Anzeigen1Click(); });
    connect(Protokoll1->addAction(QStringLiteral("&Drucken")), &QAction::triggered, this, [this] { Drucken1Click(); });
    connect(Protokoll1->addAction(ldCompareQ("&L\xF6schen")), &QAction::triggered, this, [this] { Lschen1Click(); });
    connect(Protokoll1->addAction(QStringLiteral("&Speichern")), &QAction::triggered, this, [this] { Speichern1Click(); });
    outer->setMenuBar(bar);

    m_split = new QSplitter(Qt::Horizontal, this);
    outer->addWidget(m_split, 1);
    auto* status = new QWidget(m_split);
    auto* sl = new QVBoxLayout(status);
    schrittlabel = new QLabel(status);
    schrittlabel->setObjectName(QStringLiteral("schrittlabel"));
    sl->addWidget(schrittlabel);
    hinweise = ldCompareMemo(status, "hinweise");
    sl->addWidget(hinweise, 1);

    pages = new QStackedWidget(m_split);
    // Page 1: the files.
    auto* files = new QWidget(pages);
    auto* fl = new QVBoxLayout(files);
    fl->addWidget(new QLabel(QStringLiteral("Name der Exportdatei aus WinLD:"), files));
    auto* row = new QHBoxLayout;
    exportedit = new QLineEdit(files);
    exportedit->setObjectName(QStringLiteral("exportedit"));
    exportedit->setReadOnly(true);
    auto* change1 = new QPushButton(ldCompareQ("\xC4ndern"), files);
    change1->setObjectName(QStringLiteral("Button1"));
    row->addWidget(exportedit, 1);
    row->addWidget(change1);
    fl->addLayout(row);
    exportstate = ldCompareMemo(files, "exportstate");
    fl->addWidget(exportstate);
    vergcb = new QCheckBox(QStringLiteral("Vergleichsdatei verwenden"), files);
    vergcb->setObjectName(QStringLiteral("vergcb"));
    fl->addWidget(vergcb);
    vergleichteil = new QWidget(files);
    auto* vl = new QVBoxLayout(vergleichteil);
    vl->setContentsMargins(0, 0, 0, 0);
    vl->addWidget(new QLabel(QStringLiteral("Name der Vergleichsdatei:"), vergleichteil));
    auto* row2 = new QHBoxLayout;
    vergleichedit = new QLineEdit(vergleichteil);
    vergleichedit->setObjectName(QStringLiteral("vergleichedit"));
    vergleichedit->setReadOnly(true);
    auto* change2 = new QPushButton(ldCompareQ("\xC4ndern"), vergleichteil);
    change2->setObjectName(QStringLiteral("Button2"));
    row2->addWidget(vergleichedit, 1);
    row2->addWidget(change2);
    vl->addLayout(row2);
    vergleichstate = ldCompareMemo(vergleichteil, "vergleichstate");
    vl->addWidget(vergleichstate);
    fl->addWidget(vergleichteil);
    fl->addStretch(1);
    pages->addWidget(files);
    connect(change1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(change2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(vergcb, &QCheckBox::clicked, this, [this] { vergcbClick(); });

    // Page 2: the identifier grid over the open plan.
    verggrid = new WinLdNameGrid(WinLdNameGrid::Direction::Import, *m_data, pages);
    verggrid->setReference(&m_open, "Nicht vorhanden");
    pages->addWidget(verggrid);

    // Page 3: the lists.
    ergebnis = ldCompareMemo(pages, "ergebnis");
    ergebnis->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    ergebnis->setFont(fixed);
    pages->addWidget(ergebnis);

    auto* buttons = new QHBoxLayout;
    auto* help = new QPushButton(QStringLiteral("Hilfe"), this);
    help->setObjectName(QStringLiteral("hilfebt"));
    // The literal is split after \xFC because a hex escape takes in all hex digits that follow,
    // and the c of "ck" is one.
    zurueckbt = new QPushButton(ldCompareQ("< Zur\xFC" "ck"), this);
    zurueckbt->setObjectName(QStringLiteral("zurueckbt"));
    weiterbt = new QPushButton(QStringLiteral("Weiter >"), this);
    weiterbt->setObjectName(QStringLiteral("weiterbt"));
    protobt = new QPushButton(QStringLiteral("Protokollieren"), this);
    protobt->setObjectName(QStringLiteral("protobt"));
    for (QPushButton* b : {help, zurueckbt, weiterbt, protobt})
        b->setAutoDefault(false);
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(protobt);
    buttons->addWidget(zurueckbt);
    buttons->addWidget(weiterbt);
    outer->addLayout(buttons);
    connect(help, &QPushButton::clicked, this, [] { ShowManualTopic(kLdCompareManualPage); });
    connect(zurueckbt, &QPushButton::clicked, this, [this] { zurueckbtClick(); });
    connect(weiterbt, &QPushButton::clicked, this, [this] { weiterbtClick(); });
    connect(protobt, &QPushButton::clicked, this, [this] { protobtClick(); });
}

// An empty path counts as not read, and the reader is not called. m_exportRead is what opens the
// way to the next step, in showFileStates() and again in weiterbtClick().
void TLD_Verg::readExportFile()
{
    m_exportRead = !m_exportFile.empty() && ReadWinLdPlanFile(*m_data, PathFromSettingsText(m_exportFile));
}

// Brings page 1 in line with the files. It also decides weiterbt, so in ShowStep() it has to run
// after the general enabling by step number, and it must not run while another step is showing;
// vergcbClick() checks that.
void TLD_Verg::showFileStates()
{
    exportedit->setText(ldCompareQ(m_exportFile));
    exportstate->setPlainText(ldCompareQ(WinLdExportFileState(*m_data, m_exportFile, m_exportRead)));
    weiterbt->setEnabled(m_exportRead);
    vergleichteil->setVisible(vergcb->isChecked());
    vergleichedit->setText(ldCompareQ(m_namesFile));
    if (vergcb->isChecked() && !m_namesFile.empty())
        vergleichstate->setPlainText(ldCompareQ(WinLdNameFileState(m_open, *m_data, m_namesFile)));
}

// Sets up the window for m_step, which runs from 1 to 3 and gives page index 0 to 2. The buttons
// are first set by step number, and step 1 then narrows weiterbt through showFileStates().
void TLD_Verg::ShowStep()
{
    schrittlabel->setText(ldCompareQ("Schritt " + std::to_string(m_step) + "/" + std::to_string(kWinLdComparisonSteps)));
    hinweise->setPlainText(ldCompareJoined(WinLdComparisonHints(m_step)));
    pages->setCurrentIndex(m_step - 1);
    const bool results = m_step == 3;
    Anzeige1->setEnabled(results);
    Anzeige1->menuAction()->setEnabled(results);
    Protokoll1->setEnabled(results);
    Protokoll1->menuAction()->setEnabled(results);
    protobt->setEnabled(false);
    zurueckbt->setEnabled(m_step > 1);
    weiterbt->setEnabled(m_step < 3);
    if (m_step == 1)
        showFileStates();
    else if (m_step == 2)
        verggrid->refill();
    // Step 3 therefore opens with an empty result page; a list appears once one is picked from the
    // Anzeige menu.
    ergebnis->clear();
}

// Leaves an empty, initialised plan behind, so that a new build does not add to the old one and a
// later FreePlanData has a valid plan to work on.
void TLD_Verg::resetWinLdPlan()
{
    m_comparison.reset();
    FreePlanData(*m_winld);
    InitPlanData(*m_winld);
}

void TLD_Verg::runComparison()
{
    resetWinLdPlan();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A build that overflows a table leaves the part built; the comparison works on that.
    BuildPlanFromWinLd(*m_winld, *m_data);
    m_comparison = std::make_unique<WinLdComparison>(*m_winld, m_open);
    QApplication::restoreOverrideCursor();
}

// Leads from 1 to 2 and on to 3 when the comparison file is used, and from 1 straight to 3 when it
// is not. Both ways to step 3 end in the common lines at the bottom; entering step 2 returns early
// because it needs no comparison yet.
void TLD_Verg::weiterbtClick()
{
    if (m_step == 1) {
        if (!m_exportRead)
            return;
        if (vergcb->isChecked()) {
            if (!m_namesFile.empty())
                ReadWinLdNameMap(m_open, *m_data, PathFromSettingsText(m_namesFile));
            // Runs after the file has been read, so that names from the file are in place first;
            // with no file name set it starts from the map as it is.
            CompleteWinLdNameMap(*m_data);
            m_step = 2;
            ShowStep();
            return;
        }
    } else if (m_step == 2) {
        // Saving is optional: answering no, cancelling the file choice or a failed write all still
        // lead on to step 3.
        if (ConfirmYesNo("Soll die Vergleichsdatei gespeichert werden?")) {
            const QString chosen = ChooseExchangeFile(this, "WinLdVergleichSpeichern", "Speichern der Vergleichsdatei",
                                                      {QStringLiteral("Ini-Datei (*.ini)")}, m_namesFile, true, "ini");
            if (!chosen.isEmpty()) {
                m_namesFile = platform::fromQString(chosen);
                std::string error;
                if (!WriteWinLdNameMap(*m_data, PathFromSettingsText(m_namesFile), &error))
                    ShowWarning("Die Datei " + m_namesFile + " konnte nicht gespeichert werden:\r" + error);
            }
        }
    } else
        return;
    m_step = 3;
    ShowStep();
    runComparison();
}

void TLD_Verg::zurueckbtClick()
{
    if (m_step == 2)
        m_step = 1;
    else if (m_step == 3) {
        // Mirrors the way in: step 2 was shown only if the box was ticked, and the box sits on
        // page 1, out of reach in step 3.
        m_step = vergcb->isChecked() ? 2 : 1;
        resetWinLdPlan();
    } else
        return;
    ShowStep();
}

// Cancelling keeps the present file. A chosen file that cannot be read replaces the old path all
// the same, with m_exportRead false and weiterbt disabled.
void TLD_Verg::Button1Click()
{
    const QString chosen = ChooseExchangeFile(this, "WinLdExportOeffnen", "\xD6" "ffnen der Exportdatei",
                                              {QStringLiteral("Exportdatei aus WinLD (*.txt)")},
                                              ExchangeFileExists(m_exportFile) ? m_exportFile : "*.txt", false, nullptr);
    if (!chosen.isEmpty()) {
        m_exportFile = platform::fromQString(chosen);
        readExportFile();
    }
    showFileStates();
}

void TLD_Verg::Button2Click()
{
    const QString chosen = ChooseExchangeFile(this, "WinLdVergleichOeffnen", "\xD6" "ffnen einer Vergleichsdatei",
                                              {QStringLiteral("Ini-Datei (*.ini)")},
                                              ExchangeFileExists(m_namesFile) ? m_namesFile : "*.ini", false, nullptr);
    if (!chosen.isEmpty())
        m_namesFile = platform::fromQString(chosen);
    showFileStates();
}

void TLD_Verg::vergcbClick()
{
    vergleichteil->setVisible(vergcb->isChecked());
    if (m_step == 1)
        showFileStates();
}

void TLD_Verg::setResult(const std::vector<std::string>& lines)
{
    ergebnis->setPlainText(ldCompareJoined(lines));
}

std::vector<std::string> TLD_Verg::resultLines() const
{
    std::vector<std::string> lines;
    const QString text = ergebnis->toPlainText();
    // Splitting an empty text would give one empty line instead of none.
    if (text.isEmpty())
        return lines;
    for (const QString& line : text.split(QChar('\n')))
        lines.push_back(platform::fromQString(line));
    return lines;
}

// Picks from the existing comparison and does not run it again; without one the call has no
// effect. Showing a list is what enables protobt.
void TLD_Verg::showList(WinLdComparisonList list)
{
    if (!m_comparison)
        return;
    setResult(m_comparison->Lines(list));
    protobt->setEnabled(true);
}

// Appends the shown lines and one empty line as a separator, so a list of two lines adds three
// entries. The button then goes off until showList() turns it on again, which keeps the same list
// from being taken twice in a row.
void TLD_Verg::protobtClick()
{
    // isVisible() is false while the window itself is not shown; the test of the current page
    // covers that case.
    if (ergebnis->isVisible() || pages->currentWidget() == ergebnis) {
        const std::vector<std::string> lines = resultLines();
        m_protocol.insert(m_protocol.end(), lines.begin(), lines.end());
    }
    m_protocol.emplace_back();
    protobt->setEnabled(false);
}

void TLD_Verg::Anzeigen1Click()
{
    setResult(m_protocol);
}

// printProtocol is an optional service; where none is installed the click has no effect.
void TLD_Verg::Drucken1Click()
{
    if (viewServices().printProtocol)
        viewServices().printProtocol(m_protocol);
}

void TLD_Verg::Lschen1Click()
{
    m_protocol.clear();
}

void TLD_Verg::Speichern1Click()
{
    const QString chosen = ChooseExchangeFile(this, "WinLdProtokollSpeichern", "Protokoll speichern",
                                              {QStringLiteral("Textdatei (*.txt)")}, "*.txt", true, "txt");
    if (chosen.isEmpty())
        return;
    const std::string name = platform::fromQString(chosen);
    // A protocol that was not written is said so; the user may choose another place.
    const platform::FileResult written = SaveWinLdProtocol(PathFromSettingsText(name), m_protocol);
    if (!written.ok)
        ShowWarning("Die Datei " + name + " konnte nicht gespeichert werden:\r" + written.error);
}

// StoredPane::First is the left status pane, the one whose width the constructor takes from
// Split1.
void TLD_Verg::saveSettings()
{
    const QList<int> sizes = m_split->sizes();
    SaveExchangeWindowSettings(programState().MainIniFile, *this, kLdCompareSection, {sizes.begin(), sizes.end()}, StoredPane::First,
                               m_settingsSaved);
}

// QDialog::accept() and reject() both end here. Saving comes before the base call, while the
// window is still open with its final size; the destructor saves as well, for a window destroyed
// without done().
void TLD_Verg::done(int result)
{
    saveSettings();
    platform::FormWindow<QDialog>::done(result);
}

} // namespace korva::exchange
