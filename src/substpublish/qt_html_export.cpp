/*
 * Edits a list of export profiles in a dialog and runs the HTML export for one or all of them.
 * Most widgets write straight into the current profile, while ShowProfile goes the other way and
 * fills the widgets under m_filling so that their signals do not write back. The end date, a file
 * name cell and a tab being renamed can be pending; commitPending stores them before the profile
 * changes, an export starts or the dialog closes. HtmlExporter does the export and owns the FTP
 * connection that the folder list shares. RunAllHtmlExports does the same run without the dialog.
 */
#include "substpublish/qt_html_export.h"

#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/basic_helpers.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_manual_key.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_plan_fonts.h"
#include "platform/dialog_service.h"
#include "platform/qt_certificate_row.h"
#include "platform/qt_folder_dialog.h"
#include "platform/qt_text.h"
#include "printing/qt_free_text_prompt.h"
#include "substdata/day_numbers.h"
#include "substdata/day_lessons.h"
#include "substdata/subst_context.h"
#include "substlayouts/subst_layout_files.h"
#include "substpublish/qt_network_progress.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korva {

namespace {

// Q and S convert between the CP1252 strings of the profiles and Qt's Unicode text. Literals with
// escapes such as \xFC must pass through Q.
QString Q(const std::string& cp1252) { return platform::toQString(cp1252); }
std::string S(const QString& text) { return platform::fromQString(text); }

// Every line gets its line end, the last one too: "a" and "b" give "a\r\nb\r\n", and an empty list
// gives an empty text.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

void Warn(const std::string& text) { platform::dialogs().message({text, {}, platform::MessageIcon::Warning}); }

// Only "Yes" counts as wanting more; with any other answer the callers close the dialog.
bool AskFurtherExports(const std::string& text)
{
    return platform::dialogs().message({text + "\r\nSollen jetzt weitere Exporte erfolgen?", {},
                                        platform::MessageIcon::Question, {platform::Button::Yes, platform::Button::No}})
           == platform::Button::Yes;
}

// Shared by the dialog and by RunAllHtmlExports. The environment keeps pointers to the context,
// the plan and the statistics file, and its callbacks keep the owner, so all of these must outlive
// the exporter that receives it.
ExportEnvironment MakeEnvironment(QWidget* owner, SubstContext& ctx, const tdaten2& plan, const HtmlFrame& frame,
                                  const tnewinifile* statisticsFile, const tnewinifile& settings)
{
    ExportEnvironment env;
    env.ctx = &ctx;
    env.plan = &plan;
    env.frame = frame;
    env.statisticsFile = statisticsFile;
    env.infoportalUser = settings.ReadString(kInfoportalSection, "Benutzername", kDefaultInfoportalUser);
    // AskFreeText takes a single string for input and output, so the prompt is put into the answer
    // before the call.
    env.askFreeText = [owner](const std::string& prompt, std::string& answer) {
        answer = prompt;
        return AskFreeText(owner, answer);
    };
    env.upload = [owner](platform::FtpsConnection& connection, const platform::FtpsAccount& account,
                         const std::string& folder, const std::string& name, const std::filesystem::path& local) {
        // The inner lambda captures by reference, which holds because RunNetworkTask hands back
        // the result of the finished task before these parameters go out of scope. The split
        // literal in the caption keeps the "b" of "bertrage" out of the hex escape \xDC.
        return RunNetworkTask<platform::FtpResult>(
            owner, Q("\xDC" "bertrage " + name + " ..."),
            [&](const NetworkProgress& progress) { return connection.Upload(account, folder, name, local, progress); });
    };
    return env;
}

} // namespace

Tftpclient::Tftpclient(QWidget* owner, SubstContext& ctx, const tdaten2& plan, tnewinifile& settings, HtmlFrame frame,
                       const tnewinifile* statisticsFile)
    : platform::FormWindow<QDialog>(owner)
    , m_ctx(ctx)
    , m_plan(plan)
    , m_settings(settings)
    , m_frame(std::move(frame))
    , m_statisticsFile(statisticsFile)
    , m_profiles(std::make_unique<ExportProfiles>(ctx, plan, settings))
{
    setObjectName(QStringLiteral("Tftpclient"));
    setWindowTitle(QStringLiteral("HTML-Export des Vertretungsplans"));
    // The window speaks in the font of the windows' labels; its measures follow that font.
    ApplyLabelFont(*this);
    resize(620, 560);
    // Reads the placement from "Export1" and falls back to the section "FTP" when the former does
    // not exist. done writes to "Export1" only.
    RestoreFormPlacement(settings, *this, settings.SectionExists("Export1") ? "Export1" : "FTP");
    // The order matters: the exporter needs the members set in the initialiser list, and
    // ShowProfile needs the widgets that buildWindow creates. Profiles count from 1.
    m_exporter = std::make_unique<HtmlExporter>(environment());
    buildWindow();
    ShowProfile(1);
}

Tftpclient::~Tftpclient() = default;

ExportEnvironment Tftpclient::environment()
{
    return MakeEnvironment(this, m_ctx, m_plan, m_frame, m_statisticsFile, m_settings);
}

// Both lookups go by object name and return null for an unknown one. ShowProfile and the event
// filter rely on the names given when the widgets are built.
QLineEdit* Tftpclient::edit(const char* name) const { return findChild<QLineEdit*>(QString::fromLatin1(name)); }
QCheckBox* Tftpclient::box(const char* name) const { return findChild<QCheckBox*>(QString::fromLatin1(name)); }

void Tftpclient::buildWindow()
{
    auto* layout = new QVBoxLayout(this);
    buildMenu(layout);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    QWidget* ftpPage = buildFtpPage();
    QWidget* localPage = buildLocalPage();
    m_pages->addTab(ftpPage, QStringLiteral("FTP-Verbindung"));
    m_pages->addTab(localPage, QStringLiteral("Lokale Daten"));
    m_pages->setCurrentIndex(1);
    // Connected only after the pages are added and the start page is set. Those steps change the
    // current page too, and commitPending would then reach for m_tabs and m_rename, which
    // buildProfileTabs creates later.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { commitPending(); });
    layout->addWidget(m_pages, 1);

    buildProfileTabs(layout);
    buildButtons(layout);
}

void Tftpclient::buildMenu(QVBoxLayout* layout)
{
    auto* menu = new QMenuBar(this);
    QMenu* file = menu->addMenu(QStringLiteral("Datei"));
    connect(file->addAction(QStringLiteral("Export der Ausgabe")), &QAction::triggered, this, [this] { exportCurrent(); });
    connect(file->addAction(Q("Fenster schlie\xDF" "en")), &QAction::triggered, this, [this] { reject(); });
    QMenu* profileMenu = menu->addMenu(QStringLiteral("Exportprofil"));
    connect(profileMenu->addAction(Q("Hinzuf\xFCgen")), &QAction::triggered, this, [this] { addProfile(); });
    connect(profileMenu->addAction(QStringLiteral("Entfernen")), &QAction::triggered, this, [this] { removeProfile(); });
    connect(menu->addAction(QStringLiteral("?")), &QAction::triggered, this, [] { ShowManualTopic(kHtmlExportHelpPage); });
    layout->setMenuBar(menu);
}

// A line edit of the profile: an edit by hand goes into the current profile through `store`.
QLineEdit* Tftpclient::profileEdit(const char* name, const std::function<void(ExportProfile&, const std::string&)>& store,
                                   bool reshow)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    // textEdited is raised by typing and not by setText, so a field filled by the program does not
    // come through here. Code that sets a value itself must store it in the profile too.
    connect(e, &QLineEdit::textEdited, this, [this, store, reshow](const QString& text) {
        if (m_filling)
            return;
        // current() is looked up at the time of the edit, so one widget serves whichever profile
        // is shown then.
        store(current(), S(text));
        if (reshow)
            ShowProfile(m_current);
    });
    return e;
}

QCheckBox* Tftpclient::profileBox(const char* name, const QString& text, bool ExportProfile::*flag, bool reshow)
{
    auto* b = new QCheckBox(text, this);
    b->setObjectName(QString::fromLatin1(name));
    // Unlike textEdited, toggled is also raised by setChecked, so the m_filling test is what keeps
    // ShowProfile from writing back into the profile while it fills the boxes.
    connect(b, &QCheckBox::toggled, this, [this, flag, reshow](bool on) {
        if (m_filling)
            return;
        current().*flag = on;
        // Needed for flags that decide which rows are visible or editable, such as MitFTP or
        // Gesamtdatei; the other flags change nothing else in the window.
        if (reshow)
            ShowProfile(m_current);
    });
    return b;
}

// The page "FTP-Verbindung".
QWidget* Tftpclient::buildFtpPage()
{
    auto* ftpPage = new QWidget(m_pages);
    auto* ftpLayout = new QVBoxLayout(ftpPage);
    ftpLayout->addWidget(profileBox("MitftpCB", QStringLiteral("Mit FTP-Transfer"), &ExportProfile::MitFTP, true));
    QCheckBox* portal = profileBox("infoportalcb", Q("F\xFCr Infoportal"), &ExportProfile::Infoportal, true);
    portal->hide(); // the mode is switched by the profile alone
    // The FTP rows sit in a widget of their own so that ShowProfile can hide them together when
    // the profile has no FTP transfer.
    m_ftpRows = new QWidget(ftpPage);
    auto* ftpForm = new QFormLayout(m_ftpRows);
    ftpForm->addRow(QStringLiteral("Name des FTP-Hostrechners"),
                    profileEdit("hostedit", [](ExportProfile& p, const std::string& t) { p.Hostname = t; }));
    ftpForm->addRow(QString(), profileBox("CBPassive", QStringLiteral("Passives FTP"), &ExportProfile::Passive, false));
    QLineEdit* port = profileEdit("portedit", [](ExportProfile& p, const std::string& t) {
        // Accepts the port only when the whole text is a number from 1 to 65535. "2121" gives
        // 2121, while an empty text, "21a", "0" or "70000" give 21. The field is not refilled
        // while typing, so the text stays as typed until the next ShowProfile.
        char* end = nullptr;
        const long v = std::strtol(t.c_str(), &end, 10);
        p.Port = !t.empty() && end && *end == '\0' && v >= 1 && v <= 65535 ? static_cast<std::int32_t>(v) : 21;
    });
    ftpForm->addRow(QStringLiteral("Port"), port);
    // Shows a fixed rule and is no setting: the box is ticked, disabled and tied to no field of
    // the profile.
    auto* tls = new QCheckBox(Q("TLS/SSL-Verschl\xFCsselung"), m_ftpRows);
    tls->setObjectName(QStringLiteral("cbtls"));
    tls->setChecked(true);
    tls->setEnabled(false);
    tls->setToolTip(Q("Dateien und Passw\xF6rter werden nur verschl\xFCsselt (TLS 1.2 oder neuer) \xFC" "bertragen."));
    ftpForm->addRow(QString(), tls);
    // Grouped so that ShowProfile can hide user name and password together for an Infoportal
    // profile.
    m_loginRows = new QWidget(m_ftpRows);
    auto* loginForm = new QFormLayout(m_loginRows);
    loginForm->setContentsMargins(0, 0, 0, 0);
    loginForm->addRow(QStringLiteral("FTP-Benutzername"),
                      profileEdit("nameedit", [](ExportProfile& p, const std::string& t) { p.Username = t; }));
    QLineEdit* password = profileEdit("passwortedit", [](ExportProfile& p, const std::string& t) {
        p.Passwort = t;
        ExportProfiles::RememberPassword(p);
    });
    password->setEchoMode(QLineEdit::Password);
    loginForm->addRow(QStringLiteral("FTP-Passwort"), password);
    loginForm->addRow(QString(), profileBox("pwspeicherncb", QStringLiteral("Passwort speichern"),
                                          &ExportProfile::Passwortspeichern, false));
    ftpForm->addRow(m_loginRows);
    QLineEdit* remote = profileEdit("FTPPfadedit", [](ExportProfile& p, const std::string& t) { p.ftpPfad = t; });
    remote->setToolTip(QStringLiteral("Doppelklick zeigt die Ordner des FTP-Hostrechners"));
    // Double clicks on this field are caught in eventFilter, which opens the folder list.
    remote->installEventFilter(this);
    ftpForm->addRow(QStringLiteral("Ordner auf dem FTP-Hostrechner"), remote);
    m_certificateRow = new platform::CertificateRow(
        profileEdit("zertifikatedit", [](ExportProfile& p, const std::string& t) { p.caFile = t; }), "zertifikatbutton",
        "FTP-Servers", m_ftpRows);
    // A file picked in the chooser is not typed, so textEdited does not report it; this callback
    // stores it in the profile instead.
    m_certificateRow->chosen = [this](const QString& file) {
        current().caFile = S(file);
        ShowProfile(m_current);
    };
    ftpForm->addRow(QStringLiteral("Zertifikatsdatei"), m_certificateRow);
    m_folderList = new QListWidget(m_ftpRows);
    m_folderList->setObjectName(QStringLiteral("ftpordnerlb"));
    m_folderList->hide();
    // Passes on the row and not the text, because row 0 is the ".." entry and is handled
    // differently.
    connect(m_folderList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { openListedFolder(m_folderList->row(item)); });
    ftpForm->addRow(m_folderList);
    ftpLayout->addWidget(m_ftpRows);
    ftpLayout->addStretch(1);
    return ftpPage;
}

// The page "Lokale Daten".
QWidget* Tftpclient::buildLocalPage()
{
    auto* localPage = new QWidget(m_pages);
    auto* localForm = new QFormLayout(localPage);
    QLineEdit* temp = profileEdit("Tempedit", [](ExportProfile& p, const std::string& t) { p.TempPfad = t; });
    temp->setToolTip(QStringLiteral("Doppelklick zur Auswahl eines Ordners"));
    temp->setPlaceholderText(QStringLiteral("Doppelklick zur Auswahl eines Ordners"));
    temp->installEventFilter(this);
    localForm->addRow(Q("Tempor\xE4rer Ordner zum Zwischenspeichern"), temp);
    localForm->addRow(QString(), profileBox("gesamtcb", Q("Alle Tagespl\xE4ne in eine Datei"), &ExportProfile::Gesamtdatei, true));
    localForm->addRow(QString(), profileBox("datumnamecb", QStringLiteral("Dateinamen mit Datum"), &ExportProfile::Datum_Name, true));
    m_singleRow = new QWidget(localPage);
    auto* singleLayout = new QHBoxLayout(m_singleRow);
    singleLayout->setContentsMargins(0, 0, 0, 0);
    m_fileLabel = new QLabel(QStringLiteral("Dateiname"), m_singleRow);
    singleLayout->addWidget(m_fileLabel);
    // Dateiname[0] is both the name of the single file and the first name in the grid, so this
    // field may write it only while the profile puts all days into one file.
    singleLayout->addWidget(profileEdit("dateiedit", [](ExportProfile& p, const std::string& t) {
        if (p.Gesamtdatei)
            p.Dateiname[0] = t;
    }));
    localForm->addRow(m_singleRow);
    m_fileNames = new QTableWidget(0, 2, localPage);
    m_fileNames->setObjectName(QStringLiteral("Dateinamengrid"));
    m_fileNames->horizontalHeader()->hide();
    m_fileNames->verticalHeader()->hide();
    m_fileNames->horizontalHeader()->setStretchLastSection(true);
    // Stores a name still pending when the user moves to another cell; without one the call
    // returns at once.
    connect(m_fileNames, &QTableWidget::currentCellChanged, this, [this](int, int, int, int) { storeFileNameCell(); });
    // Filling the grid raises cellChanged as well, hence the m_filling test. Column 0 holds only
    // the date labels; column 1 holds the names.
    connect(m_fileNames, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (!m_filling && column == 1) {
            m_editedRow = row;
            storeFileNameCell();
        }
    });
    localForm->addRow(m_fileNames);
    QLineEdit* layoutEdit = profileEdit("dfedit", [](ExportProfile& p, const std::string& t) { p.Druckformat = t; });
    layoutEdit->setToolTip(Q("Doppelklick zur Auswahl eines Druckformats. Ein Name ohne Ordner (z. B. vert_kl, die "
                             "Endung .ft darf fehlen) wird im Datenordner und dann im Programmordner gesucht."));
    layoutEdit->setPlaceholderText(QStringLiteral("z. B. vert_kl, oder Doppelklick zur Auswahl"));
    layoutEdit->installEventFilter(this);
    localForm->addRow(QStringLiteral("Name des Druckformats"), layoutEdit);
    auto* dates = new QHBoxLayout;
    // A text that is no date sets Start to -1, which means no start date. A valid date goes
    // through the calendar's Normalise, and the field shows the outcome only once it loses the
    // focus, so the text does not change under the user's hands.
    QLineEdit* from = profileEdit("vonedit", [this](ExportProfile& p, const std::string& t) {
        const std::int32_t date = ParseDateText(m_ctx, t);
        p.Start = date < 0 ? -1 : ExportCalendar(m_ctx, m_plan).Normalise(date);
    });
    from->installEventFilter(this);
    // Not made by profileEdit, because the profile holds no end date but a number of days.
    // storeEndDate does the conversion when the field loses the focus or when commitPending finds
    // the focus still in it.
    auto* to = new QLineEdit(localPage);
    to->setObjectName(QStringLiteral("bisedit"));
    to->installEventFilter(this);
    dates->addWidget(from);
    dates->addWidget(new QLabel(QStringLiteral("bis"), localPage));
    dates->addWidget(to);
    localForm->addRow(Q("Vertretungspl\xE4ne von"), dates);
    auto* options = new QHBoxLayout;
    m_onlyAdditions = new QToolButton(localPage);
    m_onlyAdditions->setObjectName(QStringLiteral("Nachspeedbutton"));
    m_onlyAdditions->setText(QStringLiteral("N"));
    m_onlyAdditions->setCheckable(true);
    m_highlight = new QToolButton(localPage);
    m_highlight->setObjectName(QStringLiteral("NachfettSpeedButton"));
    m_highlight->setText(QStringLiteral("F"));
    m_highlight->setCheckable(true);
    // The tooltip follows the button even while ShowProfile fills the window, since it describes
    // the state shown; only the write into the profile is held back then.
    connect(m_onlyAdditions, &QToolButton::toggled, this, [this](bool on) {
        m_onlyAdditions->setToolTip(on ? Q("Nur die Nachtr\xE4ge werden gedruckt") : QStringLiteral("Alles wird gedruckt"));
        if (!m_filling)
            current().NurNachtrag = on;
    });
    connect(m_highlight, &QToolButton::toggled, this, [this](bool on) {
        m_highlight->setToolTip(on ? Q("Nachtr\xE4ge werden beim Druck hervorgehoben")
                                   : Q("Nachtr\xE4ge werden beim Druck nicht hervorgehoben"));
        if (!m_filling)
            current().NachFett = on;
    });
    options->addWidget(m_onlyAdditions);
    options->addWidget(m_highlight);
    options->addStretch(1);
    localForm->addRow(QStringLiteral("Druckoptionen"), options);
    return localPage;
}

// One tab a profile below the pages; a double click renames it.
void Tftpclient::buildProfileTabs(QVBoxLayout* layout)
{
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("TabControl1"));
    m_tabs->setShape(QTabBar::RoundedSouth);
    // Tab index and profile number differ by one: profile 1 has tab 0.
    for (int n = 1; n <= m_profiles->count(); ++n)
        m_tabs->addTab(Q(m_profiles->profile(n).Name));
    // Connected after the first tabs are added, since adding the first one already changes the
    // current index. Later changes made by the program are held off by m_filling.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (m_filling || index < 0)
            return;
        // Pending edits belong to the profile being left, so they are stored while m_current still
        // names it. commitPending may show the old profile again and set its tab, which is why the
        // new one is shown last.
        commitPending();
        ShowProfile(index + 1);
    });
    connect(m_tabs, &QTabBar::tabBarDoubleClicked, this, [this](int index) {
        if (index >= 0)
            renameTab(index + 1);
    });
    layout->addWidget(m_tabs);
    // Lies over the tab while renaming and belongs to no layout; renameTab gives it its place and
    // size each time.
    m_rename = new QLineEdit(this);
    m_rename->setObjectName(QStringLiteral("TCEdit"));
    m_rename->hide();
    // Raised by Enter and by loss of focus, so clicking elsewhere also keeps the new name.
    connect(m_rename, &QLineEdit::editingFinished, this, [this] { storeRename(); });
}

void Tftpclient::buildButtons(QVBoxLayout* layout)
{
    auto* buttons = new QHBoxLayout;
    auto* exportButton = new QPushButton(QStringLiteral("Exportieren"), this);
    exportButton->setObjectName(QStringLiteral("BitBtn1"));
    exportButton->setToolTip(Q("F\xFCr das aktuelle Profil wird der Export vorgenommen"));
    exportButton->setDefault(true);
    auto* allButton = new QPushButton(QStringLiteral("Alle Export."), this);
    allButton->setObjectName(QStringLiteral("BitBtn4"));
    allButton->setToolTip(Q("F\xFCr alle Profile wird der Export vorgenommen"));
    auto* closeButton = new QPushButton(Q("Schlie\xDF" "en"), this);
    closeButton->setObjectName(QStringLiteral("BitBtn2"));
    auto* helpButton = new QPushButton(QStringLiteral("&Hilfe"), this);
    helpButton->setObjectName(QStringLiteral("BitBtn3"));
    connect(exportButton, &QPushButton::clicked, this, [this] { exportCurrent(); });
    connect(allButton, &QPushButton::clicked, this, [this] { exportAll(); });
    connect(closeButton, &QPushButton::clicked, this, [this] { reject(); });
    connect(helpButton, &QPushButton::clicked, this, [] { ShowManualTopic(kHtmlExportHelpPage); });
    BindManualKey(*this, *helpButton);
    for (QPushButton* b : {exportButton, allButton, closeButton, helpButton})
        buttons->addWidget(b, 1);
    layout->addLayout(buttons);
}

// Fills all widgets from profile n and makes it the current one; a number out of range changes
// nothing. It also serves as a refresh after a value has been changed by code or by a box that
// affects other rows.
void Tftpclient::ShowProfile(int n)
{
    if (n < 1 || n > m_profiles->count())
        return;
    m_current = n;
    ExportProfile& p = current();
    // Set for the whole fill and cleared in the last line. A return added in between would leave
    // it set, and edits by hand would then no longer reach the profile.
    m_filling = true;
    box("MitftpCB")->setChecked(p.MitFTP);
    box("infoportalcb")->setChecked(p.Infoportal);
    m_ftpRows->setVisible(p.MitFTP);
    edit("hostedit")->setText(Q(p.Hostname));
    edit("portedit")->setText(QString::number(p.Port));
    edit("nameedit")->setText(Q(p.Username));
    edit("FTPPfadedit")->setText(Q(p.ftpPfad));
    edit("Tempedit")->setText(Q(p.TempPfad));
    m_loginRows->setVisible(!p.Infoportal);
    // For an Infoportal profile the password field is left empty as well as hidden, while the
    // profile keeps its own value.
    edit("passwortedit")->setText(p.Infoportal ? QString() : Q(p.Passwort));
    box("pwspeicherncb")->setChecked(p.Passwortspeichern);
    // Showing an Infoportal profile also changes it: it always exports to a single file, and that
    // file is named after PlanText if the plan has one. This has to come before the file name, the
    // box and the row visibility are set from these fields.
    if (p.Infoportal) {
        m_fileLabel->setText(QStringLiteral("Schulnummer"));
        if (!m_plan.PlanText.empty())
            p.Dateiname[0] = m_plan.PlanText;
        p.Gesamtdatei = true;
    } else {
        m_fileLabel->setText(QStringLiteral("Dateiname"));
    }
    edit("dateiedit")->setText(Q(p.Dateiname[0]));
    edit("dfedit")->setText(Q(p.Druckformat));
    edit("zertifikatedit")->setText(Q(p.caFile));
    box("CBPassive")->setChecked(p.Passive);
    edit("vonedit")->setText(p.Start < 0 ? QString() : Q(FormatLongDate(p.Start)));
    box("gesamtcb")->setChecked(p.Gesamtdatei);
    // Either the single name or the grid with one name a day is visible. The choice of names with
    // dates applies only to the grid.
    m_singleRow->setVisible(p.Gesamtdatei);
    m_fileNames->setVisible(!p.Gesamtdatei);
    box("datumnamecb")->setVisible(!p.Gesamtdatei);
    box("datumnamecb")->setChecked(p.Datum_Name);
    for (int i = 0; i < m_profiles->count() && i < m_tabs->count(); ++i)
        m_tabs->setTabText(i, Q(m_profiles->profile(i + 1).Name));
    // Raises currentChanged when the tab differs; m_filling makes the handler ignore it, so
    // ShowProfile does not call itself.
    m_tabs->setCurrentIndex(n - 1);
    if (!p.Gesamtdatei) {
        const ExportCalendar calendar(m_ctx, m_plan);
        // The grid has at least ten rows and grows with the number of days: 3 days give 10 rows,
        // 14 days give 14.
        const int rows = std::max(10, p.Tagezahl);
        m_fileNames->setRowCount(rows);
        // Without a start date this stays 0 and is not advanced in the loop; with one, each row
        // stands for the next school day.
        std::int32_t date = p.Start < 0 ? 0 : calendar.Normalise(p.Start);
        for (int r = 0; r < rows; ++r) {
            std::string label = "Dateiname ";
            if (const auto civil = DecodeDayNumber(date))
                label += std::to_string(civil->day) + "." + std::to_string(civil->month) + ".";
            auto* head = new QTableWidgetItem(Q(label));
            head->setFlags(Qt::ItemIsEnabled);
            m_fileNames->setItem(r, 0, head);
            auto* name = new QTableWidgetItem(Q(DayFileName(p, r, date)));
            // With dates in the names the name is derived, so the cell is read-only; otherwise it
            // can be edited.
            name->setFlags(p.Datum_Name ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            m_fileNames->setItem(r, 1, name);
            if (date > 0)
                date = calendar.NextSchoolDay(date);
        }
        m_fileNames->resizeColumnToContents(0);
    }
    // Works out the end date from start and number of days. The start counts as the first day, so
    // 5 days take four steps and 1 day ends on the start itself. Without a start date the field
    // stays empty.
    std::int32_t last = p.Start;
    if (last >= 0) {
        const ExportCalendar calendar(m_ctx, m_plan);
        last = calendar.Normalise(last);
        for (int i = 1; i < p.Tagezahl; ++i)
            last = calendar.NextSchoolDay(last);
    }
    edit("bisedit")->setText(last < 0 ? QString() : Q(FormatLongDate(last)));
    m_onlyAdditions->setChecked(p.NurNachtrag);
    m_highlight->setChecked(p.NachFett);
    m_filling = false;
}

// Writes the pending grid cell into the profile. m_editedRow is cleared first, so further calls do
// nothing until another cell is edited.
void Tftpclient::storeFileNameCell()
{
    if (m_editedRow < 0)
        return;
    const int row = m_editedRow;
    m_editedRow = -1;
    ExportProfile& p = current();
    // Rows past the profile's fixed number of names are not stored, and neither are names derived
    // from the date.
    if (row < kExportFileNames && !p.Datum_Name && m_fileNames->item(row, 1))
        p.Dateiname[static_cast<std::size_t>(row)] = S(m_fileNames->item(row, 1)->text());
}

// Turns the end date typed into a number of school days counted from the start. If either date is
// missing or unreadable the number stays as it was. ShowProfile then rewrites the field from the
// profile, so an unreadable text gives way to the end date that really applies.
void Tftpclient::storeEndDate()
{
    ExportProfile& p = current();
    const std::int32_t last = ParseDateText(m_ctx, S(edit("bisedit")->text()));
    if (p.Start >= 0 && last >= 0)
        p.Tagezahl = ExportCalendar(m_ctx, m_plan).CountSchoolDays(p.Start, last);
    ShowProfile(m_current);
}

// Visibility of the edit tells whether a rename is under way. This lets commitPending call it at
// any time, and a second call after hiding the edit does nothing.
void Tftpclient::storeRename()
{
    if (!m_rename->isVisible())
        return;
    current().Name = S(m_rename->text());
    m_tabs->setTabText(m_current - 1, m_rename->text());
    m_rename->hide();
}

// Must run before m_current changes, before an export and before saving, because the values it
// stores go into the current profile. The end date needs it only while its field has the focus;
// once the focus is lost, eventFilter has already stored it.
void Tftpclient::commitPending()
{
    if (edit("bisedit")->hasFocus())
        storeEndDate();
    storeFileNameCell();
    storeRename();
}

void Tftpclient::renameTab(int n)
{
    if (n < 1 || n > m_profiles->count())
        return;
    // storeRename writes into the current profile, so the tab to be renamed has to become the
    // current one first.
    if (n != m_current)
        ShowProfile(n);
    const QRect r = m_tabs->tabRect(n - 1);
    // The tab's rectangle is relative to the tab bar while the edit is a child of the dialog, so
    // the position is mapped before use.
    m_rename->setGeometry(QRect(m_tabs->mapTo(this, r.topLeft()), r.size()));
    m_rename->setText(Q(current().Name));
    m_rename->show();
    m_rename->raise();
    m_rename->setFocus();
}

void Tftpclient::addProfile()
{
    commitPending();
    // Add is given the current profile's number and returns the number of the new profile, or 0
    // when none was added.
    const int n = m_profiles->Add(m_current);
    if (n == 0)
        return;
    // Inserting a tab can move the current index; m_filling keeps the handler from showing a
    // profile before ShowProfile is called for the new one.
    m_filling = true;
    m_tabs->insertTab(n - 1, Q(m_profiles->profile(n).Name));
    m_filling = false;
    ShowProfile(n);
}

void Tftpclient::removeProfile()
{
    commitPending();
    // The last profile cannot be removed, since the window needs a current one to show.
    if (m_profiles->count() <= 1)
        return;
    // The tab is taken out by the number the profile had before removal; Remove returns the number
    // of the profile to show next.
    const int removed = m_current;
    const int n = m_profiles->Remove(removed);
    m_filling = true;
    m_tabs->removeTab(removed - 1);
    m_filling = false;
    ShowProfile(n);
}

// Exports the profile shown. No error bits means success: the user is asked whether to go on, and
// "No" closes the dialog, which also saves the profiles. After an error the dialog stays open with
// the causes listed.
void Tftpclient::exportCurrent()
{
    commitPending();
    std::vector<std::string> messages;
    const int bits = m_exporter->ExportProfile(current(), messages);
    if (bits == 0) {
        std::string text = "Die html- bzw. txt-Datei(en) wurden erzeugt.";
        // The text tells three cases apart: files uploaded, FTP switched on but nothing uploaded
        // for want of a host, and a purely local export, which gets no extra line.
        if (UploadsFiles(current()))
            text += "\r\nDie FTP-\xDC" "bertragung war erfolgreich";
        else if (current().MitFTP)
            text += "\r\nOhne FTP-Hostrechner wurden die Dateien nur lokal gespeichert.";
        if (!AskFurtherExports(text))
            accept();
        return;
    }
    Warn(ExportErrorText(bits, false) + "\r\n" + Joined(messages));
}

void Tftpclient::exportAll()
{
    commitPending();
    std::vector<std::string> messages;
    const int bits = m_exporter->RunAllExports(m_profiles->profiles(), messages);
    const std::vector<ExportRunEntry>& run = m_exporter->lastRun();
    // A run without errors may still have written nothing, so success is reported only if files
    // were produced. Everything else goes to ExportRunMessage and leaves the dialog open.
    if (bits == 0 && ExportRunWroteFiles(run)) {
        std::string text = "Die html- bzw. txt-Datei(en) wurden erzeugt.";
        if (ExportRunUploaded(run))
            text += "\r\nDie n\xF6tigen FTP-\xDC" "bertragungen war erfolgreich.";
        if (!AskFurtherExports(text + "\r\n\r\n" + ExportRunReport(run)))
            accept();
        return;
    }
    Warn(ExportRunMessage(bits, run, messages));
}

// Reads the subfolders of the current profile's folder over the exporter's own connection. On
// failure the cause is added to `messages` and the list keeps its former entries, so the caller
// decides whether it stays visible.
void Tftpclient::listFolders(std::vector<std::string>& messages, bool& ok)
{
    const platform::FtpsAccount account = AccountOf(current(), m_settings.ReadString(kInfoportalSection, "Benutzername",
                                                                                    kDefaultInfoportalUser));
    const std::string folder = current().ftpPfad;
    std::vector<std::string> folders;
    platform::FtpsConnection& connection = m_exporter->connection();
    const platform::FtpResult r = RunNetworkTask<platform::FtpResult>(
        this, QStringLiteral("Ordner werden gelesen ..."),
        [&](const NetworkProgress& progress) { return connection.ListFolders(account, folder, folders, progress); });
    ok = r.ok;
    if (!r) {
        messages.push_back(r.error);
        return;
    }
    m_folderList->clear();
    // Has to be row 0, because openListedFolder takes that row as the way up.
    m_folderList->addItem(QStringLiteral(".."));
    for (const std::string& f : folders)
        m_folderList->addItem(Q(f));
}

void Tftpclient::browseFolders()
{
    // Collects the causes of both tries, so the warning names the first failure as well as the
    // second.
    std::vector<std::string> messages;
    bool ok = false;
    listFolders(messages, ok);
    if (!ok && !current().ftpPfad.empty()) {
        // A folder the server does not know: back to its top.
        current().ftpPfad = "/";
        listFolders(messages, ok);
    }
    edit("FTPPfadedit")->setText(Q(current().ftpPfad));
    m_folderList->setVisible(ok);
    if (!ok)
        Warn("Die FTP-Verbindung konnte nicht hergestellt werden.\r\n" + Joined(messages));
}

void Tftpclient::openListedFolder(int row)
{
    if (row < 0 || row >= m_folderList->count())
        return;
    // The former folder is kept so that it can be put back if the new one cannot be read; path and
    // field then still name the folder that was last in use.
    const std::string before = current().ftpPfad;
    current().ftpPfad = row == 0 ? platform::ParentFolder(before) : platform::ChildFolder(before, S(m_folderList->item(row)->text()));
    std::vector<std::string> messages;
    bool ok = false;
    listFolders(messages, ok);
    if (!ok) {
        current().ftpPfad = before;
        m_folderList->hide();
        Warn(Joined(messages));
    }
    edit("FTPPfadedit")->setText(Q(current().ftpPfad));
}

void Tftpclient::chooseLayout()
{
    // A bare name opens the chooser where the export would find it.
    const LayoutLookup lookup = FindSubstLayoutFile(m_ctx, current().Druckformat);
    // If the lookup tried no place, the chooser starts in vtpfad; otherwise it starts at the file
    // the lookup names.
    const std::string start = lookup.tried.empty() ? m_ctx.Optionen.vtpfad.string() : lookup.file.string();
    QFileDialog dialog(this, QStringLiteral("Druckformat"), Q(start), QStringLiteral("Druckformate (*.ft)"));
    dialog.setObjectName(QStringLiteral("OpenDialogLayout"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDefaultSuffix(QStringLiteral("ft"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    const int result = platform::dialogs().modal({"OpenDialogLayout", &dialog, [&dialog] { return dialog.exec(); }});
    if (result == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        current().Druckformat = S(dialog.selectedFiles().first());
    // Also runs after a cancel, where it shows the unchanged profile again.
    ShowProfile(m_current);
}

void Tftpclient::chooseCertificate() { m_certificateRow->choose(); }

void Tftpclient::chooseLocalFolder()
{
    std::string folder = current().TempPfad;
    if (platform::SelectFolderOrProgramFolder(folder)) {
        // Makes the folder end in a slash, so that "C:/tmp" becomes "C:/tmp/"; a folder that
        // already ends in one and an empty folder stay as they are.
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        current().TempPfad = folder;
    }
    ShowProfile(m_current);
}

// Gives the line edits what they have no signal for: a double click opens a chooser, and loss of
// focus settles the dates. A handled double click returns true, so the line edit does not select a
// word as well; focus events are passed on, because the field must still see them.
bool Tftpclient::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == edit("FTPPfadedit")) {
            browseFolders();
            return true;
        }
        if (watched == edit("dfedit")) {
            chooseLayout();
            return true;
        }
        if (watched == edit("Tempedit")) {
            chooseLocalFolder();
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        // The end date is stored only now, while the start date has been stored during typing and
        // only needs showing in its normalised form. That also refreshes the end date and the file
        // names that depend on it.
        if (watched == edit("bisedit") && !m_filling)
            storeEndDate();
        else if (watched == edit("vonedit") && !m_filling)
            ShowProfile(m_current);
    }
    return platform::FormWindow<QDialog>::eventFilter(watched, event);
}

// Buttons, menu, window frame and a finished export all end here. m_closed makes the saving happen
// once. Pending edits are committed before the profiles are written; a failed write is reported
// but does not keep the dialog open.
void Tftpclient::done(int result)
{
    if (!m_closed) {
        m_closed = true;
        commitPending();
        m_exporter->connection().Close();
        SaveFormPlacement(m_settings, *this, "Export1");
        std::string error;
        m_profiles->Write(m_settings, error);
        if (!error.empty())
            Warn(error);
    }
    platform::FormWindow<QDialog>::done(result);
}

// Runs all profiles without the dialog, though `owner` still serves prompts and progress. The
// settings are only read, so nothing about the profiles is written back.
HtmlExportRun RunAllHtmlExports(QWidget* owner, SubstContext& ctx, const tdaten2& plan, const tnewinifile& settings,
                                const HtmlFrame& frame, const tnewinifile* statisticsFile)
{
    ExportProfiles profiles(ctx, plan, settings);
    HtmlExporter exporter(MakeEnvironment(owner, ctx, plan, frame, statisticsFile, settings));
    std::vector<std::string> messages;
    HtmlExportRun run;
    run.bits = exporter.RunAllExports(profiles.profiles(), messages);
    // Built here while the exporter still exists, since lastRun refers to data it holds. The
    // message is returned for a good run as well as a failed one and is not shown; that is left to
    // the caller, together with the error bits.
    run.message = ExportRunMessage(run.bits, exporter.lastRun(), messages);
    return run;
}

} // namespace korva
