/*
 * Imports teaching obligations into the plan in two modes that share one window. The constructor
 * builds both side panels and the tabs, and the mode decides which panel is visible. Reading fills
 * m_rows, matches them with the plan's teachers and derives the memo, the button states and the
 * grids from them; adding teachers or transferring values then works on the plan and rebuilds the
 * grids. The grid contents live in the snapshots m_evaluation and m_asv, which the tables, the
 * Excel export and the printout share. The plan is the caller's own, held by reference, and
 * closing the window takes nothing back.
 */
#include "exchange_admin/qt_obligation_import_window.h"
#include "platform/files.h"
#include "exchange_admin/qt_file_choice.h"
#include "exchange_admin/upz_import_grid_model.h"

#include "plandata/entity_kinds.h"
#include "plandata/form_placement.h"
#include "plandata/program_state.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_grid_export.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"
#include "platform/dialog_service.h"
#include "platform/files.h"
#include "platform/qt_colors.h"
#include "platform/qt_text.h"
#include "printing/qt_string_grid_print.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace korva::exchange {

namespace {

// Section of the main ini file that holds the window placement and the splitter value "Split1",
// for both modes.
constexpr const char* kUpzSection = "ASV_UPZ";
constexpr const char* kUpzManualPage = "k_upz_import.html";

QString upzQ(std::string_view text)
{
    return platform::toQString(text);
}

// Buttons in a QDialog are auto-default unless told otherwise; switching that off keeps Enter from
// pressing one of them by accident.
QPushButton* upzButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(upzQ(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QPlainTextEdit* textPage(QWidget* parent, const char* name, const char* text)
{
    auto* t = new QPlainTextEdit(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setReadOnly(true);
    t->setPlainText(upzQ(text));
    return t;
}

const char* kLdExplanation =
    "F\xFCr den Import der UPZ-Daten aus der WinLD werden zwei Lehrerberichte der WinLD ben\xF6tigt, die in eine "
    "Datei gedruckt werden m\xFCssen. Die Dateinamen sind fest vorgegeben:\n\n"
    "- Bericht \"Unterrichtseinsatz vollst\xE4ndig\" (lunte.frx) als LUNTE3.TXT\n"
    "- Bericht \"UPZ und Unterricht\" (lupz) als LUPZ.TXT\n\n"
    "Legen Sie beide Dateien in denselben Ordner und w\xE4hlen Sie diesen mit \"Datei   LUNTE3.TXT   suchen\".";

const char* kAsvExplanation =
    "Importieren Sie in die ASV das Exportformat \"UPZ_KORVA_2020.exf\", f\xFChren Sie dort den Export aus und "
    "lesen Sie die erzeugte Datei hier mit \"ASV-UPZ-Export laden\" ein.\n\n"
    "Die Werte stehen in doppelten Anf\xFChrungszeichen und sind durch Kommas getrennt.";

// A hex escape swallows every hex digit that follows it, so a literal is closed and reopened where
// the next letter is one of a to f: "\xE4" "ftigte" would otherwise be read as one overlong
// escape.
const char* kTransferText =
    "Beim Import wird f\xFCr vollzeitbesch\xE4" "ftigte Lehrkr\xE4" "fte die maximale RegelUPZ der Schulart als UPZ "
    "eingetragen und die Lehrkraft als reduzierbar gekennzeichnet; alle anderen Lehrkr\xE4" "fte werden als "
    "Teilzeitkr\xE4" "fte gekennzeichnet und behalten die UPZ der ASV.\n"
    "Entscheiden Sie, ob die Soll-Unterrichtsstunden aus der ASV \xFC" "bernommen werden sollen.";

} // namespace

// The order of the steps matters: buildTabs needs asvpanel and meldungmemo from the two panel
// builders, the splitter sizes need all three parts in place, and the first file check needs every
// widget it reports to.
Tldupzform::Tldupzform(UpzMode mode, tdaten2& plan, QWidget* owner)
    : platform::FormWindow<QDialog>(owner), m_mode(mode), m_plan(plan)
{
    setObjectName(QString::fromLatin1(kUpzImportWindowName));
    setWindowTitle(QStringLiteral("Import der UPZ aus der WinLd/ASV"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    m_split = new QSplitter(Qt::Horizontal, this);
    outer->addWidget(m_split);
    ldpanel = buildLdPanel();
    asvpanel = buildAsvPanel();
    m_split->addWidget(ldpanel);
    m_split->addWidget(asvpanel);
    buildTabs();
    // Index 2 is the tab side, which buildTabs has just added behind the two panels; it takes the
    // extra width when the window grows.
    m_split->setStretchFactor(2, 1);
    ldpanel->setVisible(mode == UpzMode::WinLd);
    asvpanel->setVisible(mode == UpzMode::Asv);

    resize(1000, 600);
    // The panel width defaults to 300 and is raised to at least 160, so a stored 100 becomes 160.
    // In a window 1000 wide with the default, WinLD mode gets the sizes 300, 0, 700 and ASV mode
    // 0, 300, 700; the zero belongs to the hidden panel.
    int split1 = 300;
    if (programState().MainIniFile) {
        RestoreFormPlacement(*programState().MainIniFile, *this, kUpzSection);
        split1 = programState().MainIniFile->ReadInteger(kUpzSection, "Split1", split1);
    } else
        platform::centreBelowStrip(*this);
    const int panel = std::max(split1, 160);
    m_split->setSizes(mode == UpzMode::WinLd ? QList<int>{panel, 0, std::max(width() - panel, 300)}
                                             : QList<int>{0, panel, std::max(width() - panel, 300)});

    // WinLD mode looks for its two reports in the program folder at once, without a click. ASV
    // mode uses the folder just as the start of its file dialog.
    m_folder = platform::programFolder();
    if (mode == UpzMode::WinLd)
        CheckWinLdFiles();
}

// Covers a window destroyed without passing through done(). The child widgets still exist here,
// since Qt deletes them later in the base class destructor, so the splitter can still be asked for
// its sizes.
Tldupzform::~Tldupzform()
{
    if (!m_closed)
        saveSettings();
}

QWidget* Tldupzform::buildLdPanel()
{
    auto* p = new QWidget(this);
    p->setObjectName(QStringLiteral("ldpanel"));
    auto* l = new QVBoxLayout(p);
    l->addWidget(new QLabel(QStringLiteral("Aktueller Pfad:"), p));
    pfadlabel = new QLabel(p);
    pfadlabel->setObjectName(QStringLiteral("pfadlabel"));
    pfadlabel->setWordWrap(true);
    l->addWidget(pfadlabel);
    QPushButton* search = upzButton(p, "suchenbtn", "Datei   LUNTE3.TXT   suchen");
    l->addWidget(search);
    connect(search, &QPushButton::clicked, this, [this] { suchenbtnClick(); });
    berichtliste = new QListWidget(p);
    berichtliste->setObjectName(QStringLiteral("berichtliste"));
    // Item 0 stands for LUNTE3.TXT and item 1 for LUPZ.TXT; CheckWinLdFiles addresses them by
    // these positions.
    for (const char* line : {"Vollst. Unterrichtseinsatz ", "UPZ-AZK-Bericht "}) {
        auto* item = new QListWidgetItem(upzQ(line), berichtliste);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Room for two rows and 8 pixels for the frame: a row hint of 18 gives 44.
    berichtliste->setMaximumHeight(berichtliste->sizeHintForRow(0) * 2 + 8);
    l->addWidget(berichtliste);
    meldungmemo = new QPlainTextEdit(p);
    meldungmemo->setObjectName(QStringLiteral("meldungmemo"));
    meldungmemo->setReadOnly(true);
    l->addWidget(meldungmemo, 1);
    reduzcheck = new QCheckBox(upzQ("Bei UPZ 27 o. 28  REDUZIERBAR  setzen?"), p);
    reduzcheck->setObjectName(QStringLiteral("reduzcheck"));
    l->addWidget(reduzcheck);
    return p;
}

// Builds the ASV side. The transfer choices sit in uebernahmepanel, which stays hidden until
// ladenbtnClick has a chosen file.
QWidget* Tldupzform::buildAsvPanel()
{
    auto* p = new QWidget(this);
    p->setObjectName(QStringLiteral("asvpanel"));
    auto* l = new QVBoxLayout(p);
    QPushButton* load = upzButton(p, "ladenbtn", "ASV-UPZ-Export laden");
    l->addWidget(load);
    connect(load, &QPushButton::clicked, this, [this] { ladenbtnClick(); });
    uebernahmepanel = new QWidget(p);
    uebernahmepanel->setObjectName(QStringLiteral("uebernahmepanel"));
    auto* t = new QVBoxLayout(uebernahmepanel);
    t->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(upzQ(kTransferText), uebernahmepanel);
    text->setWordWrap(true);
    t->addWidget(text);
    t->addWidget(new QLabel(upzQ("F\xFCr welche Lehrkr\xE4" "fte sollen die Daten \xFC" "bernommen werden?"), uebernahmepanel));
    // Read-only because the text is derived from m_selection. QLineEdit has no double-click
    // signal, so eventFilter catches the event and opens the selection.
    auswahledit = new QLineEdit(uebernahmepanel);
    auswahledit->setObjectName(QStringLiteral("auswahledit"));
    auswahledit->setReadOnly(true);
    auswahledit->setToolTip(upzQ("\xC4ndern durch Doppelklick"));
    auswahledit->installEventFilter(this);
    t->addWidget(auswahledit);
    sollcheck = new QCheckBox(upzQ("Die Soll-Unterrichtsstunden aus der ASV \xFC" "bernehmen"), uebernahmepanel);
    sollcheck->setObjectName(QStringLiteral("sollcheck"));
    sollcheck->setChecked(true);
    t->addWidget(sollcheck);
    l->addWidget(uebernahmepanel);
    uebernahmepanel->hide();
    l->addStretch(1);
    return p;
}

void Tldupzform::buildTabs()
{
    auto* right = new QWidget(this);
    auto* l = new QVBoxLayout(right);
    l->setContentsMargins(0, 0, 0, 0);
    tabs = new QTabWidget(right);
    tabs->setObjectName(QStringLiteral("tabs"));
    erlLdTab = textPage(tabs, "erlLdTab", kLdExplanation);
    erlAsvTab = textPage(tabs, "erlAsvTab", kAsvExplanation);
    // One explanation gets a tab, chosen by the mode. The other remains a child of the tab widget
    // without a tab and is hidden explicitly.
    tabs->addTab(m_mode == UpzMode::WinLd ? erlLdTab : erlAsvTab,
                 upzQ(m_mode == UpzMode::WinLd ? "Erl\xE4uterungen (LD)" : "Erl\xE4uterungen (ASV)"));
    (m_mode == UpzMode::WinLd ? erlAsvTab : erlLdTab)->hide();

    // Builds a grid page with its export and print buttons and stores the table through the
    // pointer reference. The page gets no tab here; showEvaluationTab adds it once there is data.
    // The button handlers copy asv, because they outlive this call.
    auto gridPage = [&](const char* name, QTableWidget*& table, const char* excelCaption, bool asv) {
        auto* page = new QWidget(tabs);
        page->setObjectName(QString::fromLatin1(name));
        auto* pl = new QVBoxLayout(page);
        table = new QTableWidget(page);
        table->setObjectName(QString::fromLatin1(asv ? "asvgrid" : "upzgrid"));
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // The snapshot carries its headings as row 0, so Qt's own headers are not used.
        table->horizontalHeader()->hide();
        table->verticalHeader()->hide();
        table->setFont(QApplication::font());
        pl->addWidget(table, 1);
        auto* buttons = new QHBoxLayout;
        QPushButton* excel = upzButton(page, asv ? "asvexcelbtn" : "excelbtn", excelCaption);
        QPushButton* print = upzButton(page, asv ? "asvdruckbtn" : "druckbtn", "Tabelle drucken");
        buttons->addWidget(asv ? print : excel);
        buttons->addWidget(asv ? excel : print);
        buttons->addStretch(1);
        pl->addLayout(buttons);
        connect(excel, &QPushButton::clicked, this, [this, asv] { excelbtnClick(asv); });
        connect(print, &QPushButton::clicked, this, [this, asv] { druckbtnClick(asv); });
        return page;
    };
    auswertungTab = gridPage("auswertungTab", upzgrid, "Nach Excel exportieren", false);
    asvTab = gridPage("asvTab", asvgrid, "Tabelle nach Excel exportieren", true);
    l->addWidget(tabs, 1);

    auto* buttons = new QHBoxLayout;
    fehlendebtn = upzButton(right, "fehlendebtn", "Fehlende Lehrkr\xE4" "fte im Stundenplan erg\xE4nzen");
    uebernehmenbtn = upzButton(right, "uebernehmenbtn", "Daten in den Stundenplan \xFC" "bernehmen");
    QPushButton* help = upzButton(right, "hilfebtn", "Hilfe");
    QPushButton* close = upzButton(right, "schliessenbtn", "Schlie\xDF" "en");
    // Both buttons wait for rows: the read handlers enable them from the match count and the
    // number of rows.
    fehlendebtn->setEnabled(false);
    uebernehmenbtn->setEnabled(false);
    buttons->addWidget(fehlendebtn);
    buttons->addWidget(uebernehmenbtn);
    buttons->addStretch(1);
    buttons->addWidget(help);
    buttons->addWidget(close);
    l->addLayout(buttons);
    connect(fehlendebtn, &QPushButton::clicked, this, [this] { fehlendebtnClick(); });
    connect(uebernehmenbtn, &QPushButton::clicked, this, [this] { uebernehmenbtnClick(); });
    connect(help, &QPushButton::clicked, this, [] { ShowManualTopic(kUpzManualPage); });
    connect(close, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    m_split->addWidget(right);
    // The ASV panel shares the memo of the WinLD panel; it moves there in mode 1.
    if (m_mode == UpzMode::Asv)
        static_cast<QVBoxLayout*>(asvpanel->layout())->insertWidget(1, meldungmemo, 1);
    // In ASV mode the memo has nothing to say before a file is chosen; ladenbtnClick shows it.
    meldungmemo->setVisible(m_mode == UpzMode::WinLd);
}

// "Xg" has both a tall letter and a descender, so its box covers a full text line; 4 pixels are
// added, turning 15 into 19. The ASV grid uses this height too, as both tables have the
// application font.
int Tldupzform::rowHeight() const
{
    return upzgrid->fontMetrics().boundingRect(QStringLiteral("Xg")).height() + 4;
}

void Tldupzform::setMemo(const std::vector<std::string>& lines)
{
    QStringList list;
    for (const std::string& line : lines)
        list << upzQ(line);
    meldungmemo->setPlainText(list.join(QChar('\n')));
}

// Adds the page if it has no tab yet, so repeated refreshes do not add it twice, and brings it to
// the front. removeTab takes just the tab away; the page and its table survive and can be added
// again.
void Tldupzform::showEvaluationTab(QWidget* tab, bool visible)
{
    const QString caption = upzQ(tab == asvTab ? "Auswertung der ASV-UPZ-Daten" : "Auswertung der UPZ Daten");
    const int index = tabs->indexOf(tab);
    if (visible && index < 0)
        tabs->addTab(tab, caption);
    else if (!visible && index >= 0)
        tabs->removeTab(index);
    if (visible)
        tabs->setCurrentWidget(tab);
}

// Rebuilds the whole table from a snapshot. Snapshots are indexed by column first and row second,
// the reverse of QTableWidget's setItem, which also takes ownership of the item.
void Tldupzform::showGrid(QTableWidget& table, const platform::GridSnapshot& grid, bool hints)
{
    table.clear();
    table.setColumnCount(grid.columns);
    table.setRowCount(grid.rows);
    for (int c = 0; c < grid.columns; ++c) {
        table.setColumnWidth(c, grid.columnWidths[static_cast<std::size_t>(c)]);
        for (int r = 0; r < grid.rows; ++r) {
            auto* item = new QTableWidgetItem(upzQ(grid.cell(c, r)));
            // The colour tables are read just when the snapshot says it is coloured.
            if (grid.coloured()) {
                item->setForeground(platform::toQColor(grid.textColours[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)]));
                item->setBackground(platform::toQColor(grid.backgrounds[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)]));
            }
            // Row 0 holds the headings, so the column explanations hang there as tooltips.
            if (r == 0 && hints)
                item->setToolTip(upzQ(UpzColumnHint(c)));
            table.setItem(r, c, item);
        }
    }
    for (int r = 0; r < grid.rows; ++r)
        table.setRowHeight(r, grid.rowHeights[static_cast<std::size_t>(r)]);
}

// Keeps the snapshot in m_evaluation, so a later export or printout has what the table shows.
void Tldupzform::showWinLdGrid()
{
    m_evaluation = WinLdUpzGrid(m_plan, m_rows, rowHeight());
    showGrid(*upzgrid, m_evaluation, true);
    showEvaluationTab(auswertungTab, true);
}

// The detail grid is shown second, and since showEvaluationTab raises its page, the evaluation tab
// ends up in front when detail is set.
void Tldupzform::showAsvGrids(bool detail)
{
    m_asv = AsvUpzGrid(m_plan, m_rows, rowHeight());
    showGrid(*asvgrid, m_asv, false);
    showEvaluationTab(asvTab, true);
    if (detail) {
        m_evaluation = AsvUpzDetailGrid(m_plan, m_rows, rowHeight());
        showGrid(*upzgrid, m_evaluation, true);
        showEvaluationTab(auswertungTab, true);
    }
}

// Searches m_folder for both reports and, when they are there, reads and shows them. It runs when
// the window opens in WinLD mode and after each new folder choice.
void Tldupzform::CheckWinLdFiles()
{
    pfadlabel->setText(upzQ(SettingsTextFromPath(m_folder)));
    const bool lunte = std::filesystem::exists(platform::findFileIgnoringCase(m_folder, "LUNTE3.TXT"));
    // LUPZ.TXT is looked for just when LUNTE3.TXT exists, so a folder with LUPZ.TXT alone shows
    // both boxes unticked.
    const bool lupz = lunte && std::filesystem::exists(platform::findFileIgnoringCase(m_folder, "LUPZ.TXT"));
    berichtliste->item(0)->setCheckState(lunte ? Qt::Checked : Qt::Unchecked);
    berichtliste->item(1)->setCheckState(lupz ? Qt::Checked : Qt::Unchecked);
    if (!lunte || !lupz) {
        setMemo({"Die ben\xF6tigten Dateien wurden", "im aktuellen Verzeichnis nicht gefunden!"});
        return;
    }
    const UpzReadResult read = ReadWinLdUpzReports(m_folder);
    // An error ends the import and drops the rows; a warning is shown and the import goes on.
    if (!read.error.empty()) {
        ShowWarning(read.error);
        m_rows.clear();
        return;
    }
    if (!read.warning.empty())
        ShowWarning(read.warning);
    m_rows = read.rows;
    // Matching comes before the grid and the count, since both tell matched rows from unmatched
    // ones.
    MatchPlanTeachers(m_plan, m_rows);
    showWinLdGrid();
    const UpzUnmatched unmatched = CountUnmatched(m_plan, m_rows);
    fehlendebtn->setEnabled(!unmatched.rowsWithoutTeacher.empty());
    uebernehmenbtn->setEnabled(!m_rows.empty());
    setMemo(WinLdUpzMemo(unmatched));
}

void Tldupzform::suchenbtnClick()
{
    // Without the report, "*.txt" stands in as the file name, which makes ChooseExchangeFile open
    // m_folder itself rather than its parent.
    const std::filesystem::path proposed = platform::findFileIgnoringCase(m_folder, "LUNTE3.TXT");
    const std::string start = std::filesystem::exists(proposed) ? SettingsTextFromPath(proposed)
                                                                : SettingsTextFromPath(m_folder / "*.txt");
    const QString chosen = ChooseExchangeFile(this, "UpzBerichtSuchen", "Suche nach LUNTE3.TXT",
                                              {QStringLiteral("Textdatei (*.txt *.TXT)")}, start, false, nullptr);
    if (chosen.isEmpty())
        return;
    // Just the folder of the chosen file counts: picking /berichte/LUPZ.TXT sets /berichte, and
    // CheckWinLdFiles looks for both fixed names there.
    m_folder = PathFromSettingsText(platform::fromQString(chosen)).parent_path();
    CheckWinLdFiles();
}

// Reads the ASV export. On cancel nothing changes; on a read error the warning is shown and the
// rows of an earlier file stay as they were. m_folder is not moved to the folder of the chosen
// file.
void Tldupzform::ladenbtnClick()
{
    const QString chosen = ChooseExchangeFile(this, "UpzAsvExportLaden", "Suche nach dr ASV-Exportdatei",
                                              {QStringLiteral("CSV-Datei (*.csv)")},
                                              SettingsTextFromPath(m_folder / "*.csv"), false, nullptr);
    if (chosen.isEmpty())
        return;
    meldungmemo->show();
    uebernahmepanel->show();
    const UpzReadResult read = ReadAsvUpzExportFile(PathFromSettingsText(platform::fromQString(chosen)));
    if (!read.error.empty()) {
        ShowWarning(read.error);
        return;
    }
    if (!read.warning.empty())
        ShowWarning(read.warning);
    m_rows = read.rows;
    MatchPlanTeachers(m_plan, m_rows);
    const UpzUnmatched unmatched = CountUnmatched(m_plan, m_rows);
    setMemo(AsvUpzMemo(unmatched));
    fehlendebtn->setEnabled(!unmatched.rowsWithoutTeacher.empty());
    uebernehmenbtn->setEnabled(!m_rows.empty());
    showAsvGrids(false);
    // A new file starts with all rows selected. The set holds row numbers counted from 1: three
    // rows give 1, 2 and 3, and number n means m_rows[n - 1].
    ClearSet(m_selection);
    for (std::size_t r = 1; r <= m_rows.size(); ++r)
        IncludeSetMember(r, m_selection);
    auswahledit->setText(QStringLiteral("Alle"));
}

// Adds teachers for the rows that have none, then counts again, so the button turns off once no
// such row is left. ASV mode now also shows the detail grid.
void Tldupzform::fehlendebtnClick()
{
    AddMissingTeachers(m_plan, m_rows);
    const UpzUnmatched unmatched = CountUnmatched(m_plan, m_rows);
    fehlendebtn->setEnabled(!unmatched.rowsWithoutTeacher.empty());
    if (m_mode == UpzMode::WinLd)
        showWinLdGrid();
    else
        showAsvGrids(true);
}

void Tldupzform::uebernehmenbtnClick()
{
    // An empty question means there is nothing to confirm, and the transfer starts at once.
    const std::string question = UpzTransferQuestion(CountUnmatched(m_plan, m_rows));
    if (!question.empty() && !ConfirmYesNo(question))
        return;
    UpzTransferOptions options;
    options.mode = m_mode;
    options.reducibleAt27Or28 = reduzcheck->isChecked();
    options.takeTargetHours = sollcheck->isChecked();
    // Points at the member set, so the options must not outlive this window; they are used for
    // this one call. WinLD mode leaves the selection at its default.
    if (m_mode == UpzMode::Asv)
        options.selection = &m_selection;
    const int count = TransferUpzRows(m_plan, m_rows, options);
    ShowWarning(UpzTransferDoneMessage(count));
    // The grids are rebuilt because they are made from the plan as well as the rows. In ASV mode
    // the detail grid is refreshed just if its tab is already there.
    if (m_mode == UpzMode::WinLd)
        showWinLdGrid();
    else
        showAsvGrids(tabs->indexOf(auswertungTab) >= 0);
}

void Tldupzform::auswahleditDblClick()
{
    if (m_rows.empty())
        return;
    // The rows' short names are offered for this one choice; a list someone else holds comes back after it.
    auto names = std::make_unique<TAdHocNameList>();
    // Slot 0 of Namen stays unused, so the numbers the user picks equal the row numbers in
    // m_selection. The second bound stops at the end of Namen; rows beyond it are not offered.
    for (std::size_t r = 0; r < m_rows.size() && r + 1 < names->Namen.size(); ++r) {
        names->Namen[r + 1] = m_rows[r].Kuerzel.view();
        names->Anzahl = static_cast<std::uint16_t>(r + 1);
    }
    // The global pointer refers to a list owned by this function. It is put back before the result
    // is looked at, so a cancelled choice leaves no dangling pointer either.
    TAdHocNameList* previous = programState().AdHocNameList;
    programState().AdHocNameList = names.get();
    // The choice edits a copy, so cancelling leaves m_selection as it was.
    TAuswahlMenge chosen = m_selection;
    const bool ok = SelectEntitySetOwned(this, m_plan, chosen, EntityKind::AdHocNames);
    programState().AdHocNameList = previous;
    if (!ok)
        return;
    m_selection = chosen;
    std::string text;
    for (std::size_t r = 1; r <= m_rows.size(); ++r)
        if (IsSetMember(r, m_selection))
            text += m_rows[r - 1].Kuerzel.str() + "  ";
    auswahledit->setText(upzQ(text));
}

// Exports the stored snapshot, not the table widget, so the rows and columns are those of the last
// refresh.
void Tldupzform::excelbtnClick(bool asvGrid)
{
    if (asvGrid)
        ExportGridToExcel(this, m_asv, "UPZ-ASV_Import", "ASV-UPZ-Daten.xlsx");
    else
        ExportGridToExcel(this, m_evaluation, "UPZ-LD_Import", "UPZ-Daten.xlsx");
}

void Tldupzform::druckbtnClick(bool asvGrid)
{
    const platform::FileResult printed = PrintStringGrid(asvGrid ? m_asv : m_evaluation, 0);
    if (!printed.ok)
        ShowWarning(printed.error);
}

bool Tldupzform::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes the double click, so the line edit does not also select a word.
    if (watched == auswahledit && event->type() == QEvent::MouseButtonDblClick) {
        auswahleditDblClick();
        return true;
    }
    return platform::FormWindow<QDialog>::eventFilter(watched, event);
}

// m_closed is set first, even without an ini file, so that done() and the destructor together save
// once.
void Tldupzform::saveSettings()
{
    m_closed = true;
    if (!programState().MainIniFile)
        return;
    SaveFormPlacement(*programState().MainIniFile, *this, kUpzSection);
    // The visible panel's width is stored: size 0 in WinLD mode, size 1 in ASV mode. The
    // constructor reads the same key back.
    const QList<int> sizes = m_split->sizes();
    programState().MainIniFile->WriteInteger(kUpzSection, "Split1", m_mode == UpzMode::WinLd ? sizes.value(0) : sizes.value(1));
}

// QDialog's accept, reject and close all end here. Saving comes before the base call, while the
// window is still shown with its final sizes.
void Tldupzform::done(int result)
{
    if (!m_closed)
        saveSettings();
    platform::FormWindow<QDialog>::done(result);
}

namespace {

// The form lives on this stack frame and the callback refers to it, so both are used within this
// call. The service gets the name to identify the window and runs exec() through the callback.
void showModal(UpzMode mode, tdaten2& plan, QWidget* owner)
{
    Tldupzform form(mode, plan, owner);
    platform::dialogs().modal({kUpzImportWindowName, &form, [&form] { return form.exec(); }});
}

} // namespace

void ShowWinLdUpzImport(tdaten2& plan, QWidget* owner)
{
    showModal(UpzMode::WinLd, plan, owner);
}

void ShowAsvUpzImport(tdaten2& plan, QWidget* owner)
{
    showModal(UpzMode::Asv, plan, owner);
}

} // namespace korva::exchange
