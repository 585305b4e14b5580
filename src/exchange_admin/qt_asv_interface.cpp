/*
 * Runs the dialog that converts ASV export files into a plan, compares them with a base plan, or
 * exports the base plan to ASV. The current tab decides which panels, menus and buttons show. A
 * changed file or option makes RefreshStatus read the files again through `m_data`; importbtClick
 * converts them into `Zielplan`, and its success enables saving, comparison and take-over. The
 * open plan stays as it is until a take-over command replaces it or writes into it. A base file
 * chosen in the window lives in `m_ownBase` until then.
 */
#include "exchange_admin/qt_asv_interface.h"
#include "exchange_admin/exchange_window_settings.h"
#include "exchange_admin/qt_file_choice.h"

#include "plandata/form_placement.h"
#include "plandata/hour_counts.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/recent_files.h"
#include "plandata/tdaten2.h"
#include "planfile/plan_loading.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"
#include "planviews/view_services.h"
#include "platform/cp1252.h"
#include "platform/dialog_service.h"
#include "platform/files.h"
#include "platform/qt_text.h"
#include "printing/selection_types.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabBar>
#include <QVBoxLayout>

namespace korva::exchange {

namespace {

// The settings section for both the window's place and its "Split1" key; the constructor reads
// what saveSettings writes here.
constexpr const char* kSection = "ASV_Import";
constexpr const char* kManualPage = "k_import_asv.html";
constexpr const char* kDoubleClickHint = "\xC4ndern durch Doppelklick";

// Captions with umlauts are written as single bytes such as \xC4 and have to pass through this
// conversion, while QStringLiteral is used for plain ASCII. A literal is split where the letter
// after the byte is a hexadecimal digit: "F\xE4" "cher", since \xE4c would be read as one escape.
QString q(std::string_view text)
{
    return platform::toQString(text);
}

// A tick set here, or later by setChecked, raises no `clicked` signal. The handlers are connected
// to `clicked`, so they run for the user's clicks and not when the window updates its own boxes.
QCheckBox* box(QWidget* parent, const char* name, const char* caption, bool checked, int indent = 0)
{
    auto* b = new QCheckBox(q(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setChecked(checked);
    if (indent)
        b->setContentsMargins(indent, 0, 0, 0);
    return b;
}

// The user cannot type into the field; a double click, caught by eventFilter, opens a choice
// instead.
QLineEdit* fileEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setToolTip(q(kDoubleClickHint));
    return e;
}

// A file that exists is offered again as the starting point of the dialog; otherwise the dialog
// starts with the pattern.
std::string startName(const std::string& current, const char* pattern)
{
    return AsvFileExists(current) ? current : std::string(pattern);
}

const QStringList kExportFilters{QStringLiteral("Exportdatei aus ASV (*.txt)"), QStringLiteral("Exportdatei aus ASV (*.xml)")};

} // namespace

// The order matters: the widgets must exist before options and file names can be shown in them,
// and `m_creating` holds back RefreshStatus until everything is set. The files are then read once,
// by the last line.
Tasvles::Tasvles(tdaten2& plan, const std::string& planFile, QWidget* owner)
    : platform::FormWindow<QDialog>(owner), m_open(plan)
{
    setObjectName(QString::fromLatin1(kAsvWindowName));
    setWindowTitle(QStringLiteral("ASV-Unterrichtsdaten-Schnittstelle"));
    m_creating = true;
    m_gradeExport = false;
    m_data = std::make_unique<tasvdaten>(&m_open);

    buildLayout();
    resize(1100, 640);
    int split1 = 180;
    if (programState().MainIniFile) {
        RestoreFormPlacement(*programState().MainIniFile, *this, kSection);
        split1 = programState().MainIniFile->ReadInteger(kSection, "Split1", split1);
    } else
        platform::centreBelowStrip(*this);
    // A window 1100 wide with a stored width of 180 is divided into 366, 554 and 180. The lower
    // limits keep the panes from collapsing when the window is narrow or the stored width is very
    // small or very large.
    const int third = std::max(width() / 3, 200);
    m_split->setSizes({third, std::max(width() - third - split1, 200), std::max(split1, 120)});

    // Without a copy of the base plan nothing could be converted onto it.
    m_baseFile = planFile;
    // With the name cleared, the base field stays empty and updateConvertButton asks CanConvert
    // without a base file.
    if (!CopyPlanData(m_open, *m_data->Zielplan))
        m_baseFile.clear();

    m_files = DefaultAsvFiles(platform::programFolder());
    showFileNames();
    jgsedit->setText(q(DescribeSelection(*m_data->Basisplan, m_data->Jahrgaenge, 'u')));
    // The boxes were built with fixed ticks; from here on they show the values `m_data` starts
    // with.
    cb_int->setChecked(m_data->OptIntensivierung);
    cb_wku->setChecked(m_data->OptWahlkurs);
    cb_ober->setChecked(m_data->OptOberstufe);
    cb_foerder->setChecked(m_data->OptFoerder);
    cb_sonst->setChecked(m_data->OptSonstiges);
    cb_seminar->setChecked(m_data->OptSeminarklassen);

    updateConvertButton();
    // Nothing has been converted yet, so there is no result to save, compare or take over.
    setResultCommands(false);
    ApplyMode();
    UpdateExportCommand();
    m_creating = false;
    RefreshStatus();
}

// `m_data` goes first because its `Basisplan` may point to `m_ownBase`. The call to saveSettings
// does nothing when done() has already saved.
Tasvles::~Tasvles()
{
    saveSettings();
    m_data.reset();
    if (m_ownBase)
        FreePlanData(*m_ownBase);
}

// The return value tells whether the open plan was changed by any take-over. `*replaced` tells
// whether the converted plan took its place as a whole, which Beendenmitbernahme1Click alone
// records here. `replaced` may be null.
bool Tasvles::execute(tdaten2& plan, const std::string& planFile, QWidget* owner, bool* replaced)
{
    Tasvles form(plan, planFile, owner);
    platform::dialogs().modal({kAsvWindowName, &form, [&form] { return form.exec(); }});
    if (replaced)
        *replaced = form.planReplaced();
    return form.planChanged();
}

void Tasvles::buildLayout()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QMenuBar(this);
    buildMenus(bar);
    outer->setMenuBar(bar);

    modustab = new QTabBar(this);
    modustab->setObjectName(QStringLiteral("modustab"));
    // The captions must stay in the order of the kAsv...Tab numbers, because tab() returns the
    // index and the rest of the window compares it with them.
    for (const char* caption : {"Import aus der ASV", "Vergleich mit ASV-Unterrichtsdaten", "Import aus ASV-Notenexport",
                                "Export der Unterrichtsverteilung in die ASV"})
        modustab->addTab(q(caption));
    outer->addWidget(modustab);
    // Connected after the tabs are added: the first addTab already makes a tab current and raises
    // this signal, at a time when the panels that ApplyMode touches do not exist yet.
    connect(modustab, &QTabBar::currentChanged, this, [this](int i) { modustabChange(i); });

    m_split = new QSplitter(Qt::Horizontal, this);
    outer->addWidget(m_split, 1);

    // Each panel joins the splitter as it is created, so this order is the order from left to
    // right. The sizes set in the constructor and the last pane stored by saveSettings depend on
    // it.
    buildBasePanel();
    buildFilePanels();
    buildStatusPanel();
    buildButtons(outer);
}

// Left: the base file and the elements kept from it.
void Tasvles::buildBasePanel()
{
    basispanel = new QWidget(m_split);
    basispanel->setObjectName(QStringLiteral("basispanel"));
    auto* left = new QVBoxLayout(basispanel);
    auto* baseCaption = new QLabel(q("Diese Datei wird als Basis f\xFCr den Import aus der ASV herangezogen"), basispanel);
    baseCaption->setWordWrap(true);
    left->addWidget(baseCaption);
    basisdateiedit = fileEdit(basispanel, "basisdateiedit");
    left->addWidget(basisdateiedit);
    auto* changeBase = new QPushButton(q("\xC4ndern"), basispanel);
    changeBase->setObjectName(QStringLiteral("aendernb"));
    left->addWidget(changeBase, 0, Qt::AlignLeft);
    connect(changeBase, &QPushButton::clicked, this, [this] { aendernbClick(); });
    auto* keptCaption = new QLabel(q("Diese Elemente der Basis-Stundenplandatei werden beibehalten"), basispanel);
    keptCaption->setWordWrap(true);
    left->addSpacing(12);
    left->addWidget(keptCaption);
    rcheckbox = box(basispanel, "rcheckbox", "R\xE4ume", m_kept.rooms);
    fcheckbox = box(basispanel, "fcheckbox", "F\xE4" "cher", m_kept.subjects);
    lcheckbox = box(basispanel, "lcheckbox", "Lehrkr\xE4" "fte", m_kept.teachers);
    kcheckbox = box(basispanel, "kcheckbox", "Klassen", m_kept.classes);
    ucheckbox = box(basispanel, "ucheckbox", "Unterrichtseinheiten", m_kept.units);
    lecheckBox = box(basispanel, "lecheckBox", "ggf. Lehrer ersetzen", false, 16);
    scheckbox = box(basispanel, "scheckbox", "Stundenpl\xE4ne", m_kept.timetables);
    acheckbox = box(basispanel, "acheckbox", "Aufsichtenraster", m_kept.supervisions);
    // The order of this table is the order of the boxes on screen.
    const std::pair<QCheckBox*, KeptBox> keptBoxes[] = {
        {rcheckbox, KeptBox::Rooms},     {fcheckbox, KeptBox::Subjects},   {lcheckbox, KeptBox::Teachers},
        {kcheckbox, KeptBox::Classes},   {ucheckbox, KeptBox::Units},      {scheckbox, KeptBox::Timetables},
        {acheckbox, KeptBox::Supervisions},
    };
    for (const auto& [b, kind] : keptBoxes) {
        left->addWidget(b);
        // The box for replacing teachers has no KeptBox value of its own, so it is placed by hand
        // below the units it belongs to.
        if (b == ucheckbox)
            left->addWidget(lecheckBox);
        connect(b, &QCheckBox::clicked, this, [this, kind](bool on) { keptBoxClicked(kind, on); });
    }
    // Ticking "ggf. Lehrer ersetzen" runs the units' handler, which keeps the units.
    connect(lecheckBox, &QCheckBox::clicked, this, [this](bool on) {
        // Stored before the call, so that SetKept and showKept already work with the new value.
        m_kept.replaceTeachers = on;
        keptBoxClicked(KeptBox::Units, ucheckbox->isChecked());
    });
    // Hidden until showKept finds that ReplaceTeachersOffered allows it.
    lecheckBox->setVisible(false);
    left->addStretch(1);
}

// Middle: one panel per ASV file.
void Tasvles::buildFilePanels()
{
    auto* scroll = new QScrollArea(m_split);
    scroll->setObjectName(QStringLiteral("importscb"));
    scroll->setWidgetResizable(true);
    importscb = scroll;
    auto* files = new QWidget(scroll);
    auto* middle = new QVBoxLayout(files);
    auto* filesCaption = new QLabel(q("Namen der Importdateien aus der ASV"), files);
    middle->addWidget(filesCaption);
    // Builds one captioned panel and returns its layout; the callers get the panel itself back
    // through parentWidget(). The caption is handed out through `label` where ApplyMode has to
    // change its text later.
    auto panel = [&](const char* name, const char* caption, QLabel** label = nullptr) {
        auto* p = new QWidget(files);
        p->setObjectName(QString::fromLatin1(name));
        auto* l = new QVBoxLayout(p);
        l->setContentsMargins(0, 6, 0, 6);
        auto* c = new QLabel(q(caption), p);
        c->setWordWrap(true);
        l->addWidget(c);
        if (label)
            *label = c;
        middle->addWidget(p);
        return l;
    };
    // The handler comes as a member pointer, so the same lambda makes all four buttons that change
    // a file in this column.
    auto changeButton = [&](QVBoxLayout* l, const char* name, void (Tasvles::*handler)()) {
        auto* b = new QPushButton(q("\xC4ndern"), l->parentWidget());
        b->setObjectName(QString::fromLatin1(name));
        l->addWidget(b, 0, Qt::AlignLeft);
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };

    QVBoxLayout* l = panel("stdplanpanel", "Unterrichtsverteilung der ASV (stdplan.txt)", &stdplanlabel);
    stdplanpanel = l->parentWidget();
    dateiedit = fileEdit(stdplanpanel, "dateiedit");
    l->addWidget(dateiedit);
    changeButton(l, "aendern", &Tasvles::AendernClick);
    l->addWidget(new QLabel(QStringLiteral("Jahrgangsstufen"), stdplanpanel));
    jgsedit = fileEdit(stdplanpanel, "jgsedit");
    l->addWidget(jgsedit);
    cb_seminar = box(stdplanpanel, "cb_seminar", "Seminare in eigene Klassen", true, 8);
    l->addWidget(cb_seminar);
    l->addWidget(new QLabel(QStringLiteral("Besonderer Unterricht"), stdplanpanel));
    cb_int = box(stdplanpanel, "cb_int", "Intensivierung", true, 8);
    cb_wku = box(stdplanpanel, "cb_wku", "Wahlkurs", true, 8);
    cb_ober = box(stdplanpanel, "cb_ober", "Oberstufe", true, 8);
    cb_foerder = box(stdplanpanel, "cb_foerder", "F\xF6rderunterricht", true, 8);
    cb_sonst = box(stdplanpanel, "cb_sonst", "Sonstiges", true, 8);
    // Ties each box to the option of `m_data` that it sets, so one handler body serves all six.
    const std::pair<QCheckBox*, bool tasvdaten::*> options[] = {
        {cb_seminar, &tasvdaten::OptSeminarklassen}, {cb_int, &tasvdaten::OptIntensivierung},
        {cb_wku, &tasvdaten::OptWahlkurs},           {cb_ober, &tasvdaten::OptOberstufe},
        {cb_foerder, &tasvdaten::OptFoerder},        {cb_sonst, &tasvdaten::OptSonstiges},
    };
    for (const auto& [b, option] : options) {
        // The seminar box already stands above the heading of the special lessons and must not be
        // added a second time.
        if (b != cb_seminar)
            l->addWidget(b);
        connect(b, &QCheckBox::clicked, this, [this, option](bool on) {
            (*m_data).*option = on;
            // A changed option makes an earlier conversion out of date, so its commands are
            // switched off and the files are read again.
            EnableResultCommands(false);
        });
    }

    l = panel("lehrerpanel", "Lehrerdaten der ASV (stdlehr.txt)");
    lehrerpanel = l->parentWidget();
    dateieditl = fileEdit(lehrerpanel, "dateieditl");
    l->addWidget(dateieditl);
    changeButton(l, "aendernL", &Tasvles::AendernLClick);
    verwcheckl = box(lehrerpanel, "verwcheckl", "Lehrernamen einlesen", true, 8);
    alleLcheck = box(lehrerpanel, "alleLcheck", "Auch Lehrkr\xE4" "fte ohne Unterricht", false, 8);
    l->addWidget(verwcheckl);
    l->addWidget(alleLcheck);

    l = panel("klassenpanel", "Klassendaten der ASV (stdklas.txt)");
    klassenpanel = l->parentWidget();
    dateieditk = fileEdit(klassenpanel, "dateieditk");
    l->addWidget(dateieditk);
    changeButton(l, "aendernK", &Tasvles::aendernKClick);
    verwcheckk = box(klassenpanel, "verwcheckk", "Klassendaten einlesen", true, 8);
    alleKcheck = box(klassenpanel, "alleKcheck", "Auch Klassen ohne Unterricht", false, 8);
    kzuscheck = box(klassenpanel, "kzuscheck", "Klassengruppen zusammenfassen", false, 8);
    l->addWidget(verwcheckk);
    l->addWidget(alleKcheck);
    l->addWidget(kzuscheck);

    l = panel("faecherpanel", "F\xE4" "cherdaten der ASV (stdfach.txt)");
    faecherpanel = l->parentWidget();
    dateieditf = fileEdit(faecherpanel, "dateieditf");
    l->addWidget(dateieditf);
    changeButton(l, "aendernF", &Tasvles::aendernFClick);
    verwcheckf = box(faecherpanel, "verwcheckf", "F\xE4" "chernamen einlesen", true, 8);
    alleFcheck = box(faecherpanel, "alleFcheck", "Auch F\xE4" "cher ohne Unterricht", false, 8);
    l->addWidget(verwcheckf);
    l->addWidget(alleFcheck);

    l = panel("schuelerpanel", "Sch\xFCler-Kurs-Daten der ASV (stdschu.txt, stdschufach.txt)");
    schuelerpanel = l->parentWidget();
    dateieditsch = fileEdit(schuelerpanel, "dateieditsch");
    dateieditkurs = fileEdit(schuelerpanel, "dateieditkurs");
    verwchecksch = box(schuelerpanel, "verwchecksch", "Sch\xFCler-Kurs-Daten einlesen", false, 8);
    l->addWidget(dateieditsch);
    l->addWidget(dateieditkurs);
    l->addWidget(verwchecksch);

    l = panel("schienenpanel", "Kursschienen-Daten der ASV (stdschie.txt, stdkursschie.txt)");
    schienenpanel = l->parentWidget();
    dateieditschie = fileEdit(schienenpanel, "dateieditschie");
    dateieditkursschie = fileEdit(schienenpanel, "dateieditkursschie");
    verwcheckschie = box(schienenpanel, "verwcheckschie", "Kursschienen-Daten einlesen", false, 8);
    l->addWidget(dateieditschie);
    l->addWidget(dateieditkursschie);
    l->addWidget(verwcheckschie);

    l = panel("notenpanel", "Sch\xFCler aus Notenexport (export.xml)");
    notenpanel = l->parentWidget();
    dateieditn = fileEdit(notenpanel, "dateieditn");
    verwcheckn = box(notenpanel, "verwcheckn", "Notenexport einlesen", false, 8);
    l->addWidget(dateieditn);
    l->addWidget(verwcheckn);
    middle->addStretch(1);
    scroll->setWidget(files);

    // Any click copies all ten ticks into `m_choices`, then withdraws the earlier result and reads
    // the files again under the new choices.
    for (QCheckBox* b : {verwcheckl, alleLcheck, verwcheckk, alleKcheck, kzuscheck, verwcheckf, alleFcheck,
                         verwchecksch, verwcheckschie, verwcheckn})
        connect(b, &QCheckBox::clicked, this, [this] {
            readChoicesFromBoxes();
            EnableResultCommands(false);
        });
    // QLineEdit has no signal for a double click, so the window watches these fields itself and
    // eventFilter finds out which one was hit.
    for (QLineEdit* e : {basisdateiedit, dateiedit, jgsedit, dateieditl, dateieditk, dateieditf, dateieditsch,
                         dateieditkurs, dateieditschie, dateieditkursschie, dateieditn})
        e->installEventFilter(this);
}

// Right: the status, the comparison list over it, the class groups below.
void Tasvles::buildStatusPanel()
{
    Zustandpanel = new QWidget(m_split);
    Zustandpanel->setObjectName(QStringLiteral("Zustandpanel"));
    auto* right = new QVBoxLayout(Zustandpanel);
    right->setContentsMargins(0, 0, 0, 0);
    zustand1 = new QPlainTextEdit(Zustandpanel);
    zustand1->setObjectName(QStringLiteral("zustand1"));
    zustand1->setReadOnly(true);
    zustand1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    right->addWidget(zustand1, 1);
    // Status text and comparison list take turns in the upper part of this pane: RefreshStatus and
    // importbtClick show the first and hide the second, showComparison and Anzeigen1Click do the
    // reverse.
    Vergleichpanel = new QWidget(Zustandpanel);
    Vergleichpanel->setObjectName(QStringLiteral("Vergleichpanel"));
    auto* cmp = new QVBoxLayout(Vergleichpanel);
    cmp->setContentsMargins(0, 0, 0, 0);
    vergleichMemo = new QPlainTextEdit(Vergleichpanel);
    vergleichMemo->setObjectName(QStringLiteral("vergleichMemo"));
    vergleichMemo->setReadOnly(true);
    vergleichMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A fixed-width font together with no line wrapping keeps the characters of successive lines
    // under one another.
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    vergleichMemo->setFont(fixed);
    cmp->addWidget(vergleichMemo, 1);
    auto* cmpButtons = new QHBoxLayout;
    btdruck = new QPushButton(QStringLiteral("Drucken"), Vergleichpanel);
    btdruck->setObjectName(QStringLiteral("btdruck"));
    btprot = new QPushButton(QStringLiteral("Protokollieren"), Vergleichpanel);
    btprot->setObjectName(QStringLiteral("btprot"));
    const int buttonHeight = fontMetrics().height() + 12;
    btdruck->setFixedHeight(buttonHeight);
    btprot->setFixedHeight(buttonHeight);
    cmpButtons->addWidget(btdruck, 1);
    cmpButtons->addWidget(btprot, 1);
    cmp->addLayout(cmpButtons);
    connect(btdruck, &QPushButton::clicked, this, [this] { btdruckClick(); });
    connect(btprot, &QPushButton::clicked, this, [this] { btprotClick(); });
    right->addWidget(Vergleichpanel, 1);
    Vergleichpanel->hide();
    kzuspanel = new QWidget(Zustandpanel);
    kzuspanel->setObjectName(QStringLiteral("kzuspanel"));
    auto* groups = new QVBoxLayout(kzuspanel);
    groups->setContentsMargins(0, 0, 0, 0);
    groups->addWidget(new QLabel(QStringLiteral("In folgenden Klassen Gruppen zusammenfassen"), kzuspanel));
    lbkzus = new QListWidget(kzuspanel);
    lbkzus->setObjectName(QStringLiteral("lbkzus"));
    lbkzus->setFlow(QListView::TopToBottom);
    lbkzus->setWrapping(true);
    lbkzus->setResizeMode(QListView::Adjust);
    groups->addWidget(lbkzus);
    // The row is also the index into `m_groups`, because FillClassGroupList adds the items in that
    // order. The range test covers the -1 that QListWidget returns for an item it does not hold.
    connect(lbkzus, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int row = lbkzus->row(item);
        if (row >= 0 && row < static_cast<int>(m_groups.size()))
            m_groups[static_cast<std::size_t>(row)].checked = item->checkState() == Qt::Checked;
    });
    right->addWidget(kzuspanel);
    kzuspanel->hide();
}

// Bottom: the buttons.
void Tasvles::buildButtons(QVBoxLayout* outer)
{
    auto* buttons = new QHBoxLayout;
    auto* help = new QPushButton(QStringLiteral("Hilfe"), this);
    help->setObjectName(QStringLiteral("hilfebt"));
    importbt = new QPushButton(QStringLiteral("ASV-Daten in Korva-Daten umwandeln"), this);
    importbt->setObjectName(QStringLiteral("importbt"));
    importbt->setToolTip(q("Aus den \xFC" "bernommenen Daten des Basis-Stundenplans und den ASV-Daten ensteht eine neue "
                           "Stundenplandatei"));
    speichernbt = new QPushButton(QStringLiteral("Speichern"), this);
    speichernbt->setObjectName(QStringLiteral("speichernbt"));
    speichernbt->setToolTip(q("Die erzeugte Stundenplandatei wird unter neuem Namen gespeichert, die Basisdatei bleibt "
                              "unver\xE4ndert"));
    abbruchbt = new QPushButton(QStringLiteral("Abbruch"), this);
    abbruchbt->setObjectName(QStringLiteral("abbruchbt"));
    okbt = new QPushButton(q("\xDC" "bernehmen"), this);
    okbt->setObjectName(QStringLiteral("okbt"));
    okbt->setToolTip(q("Die neu erzeugte Stundenplandatei wird als Basisdatei \xFC" "bernommen"));
    buttons->addWidget(help);
    buttons->addStretch(1);
    for (QPushButton* b : {importbt, speichernbt, abbruchbt, okbt})
        buttons->addWidget(b);
    outer->addLayout(buttons);
    // Push buttons in a QDialog are auto-default from the start; switched off here, so that the
    // Enter key does not pick one of these as the dialog's default button.
    for (QPushButton* b : {help, importbt, speichernbt, abbruchbt, okbt})
        b->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, [] { ShowManualTopic(kManualPage); });
    connect(importbt, &QPushButton::clicked, this, [this] { importbtClick(); });
    connect(speichernbt, &QPushButton::clicked, this, [this] { speichernbtClick(); });
    connect(abbruchbt, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(okbt, &QPushButton::clicked, this, [this] { Beendenmitbernahme1Click(); });
}

void Tasvles::buildMenus(QMenuBar* bar)
{
    // There are two file menus of which ApplyMode shows one at a time: this one with the take-over
    // commands on the two tabs that produce a plan, and `Datei2`, which can only close the window,
    // on the others.
    Datei1 = bar->addMenu(QStringLiteral("&Datei"));
    Datei1->setObjectName(QStringLiteral("Datei1"));
    connect(Datei1->addAction(q("Schlie\xDF" "en (ohne \xDC" "bernahme)")), &QAction::triggered, this,
            [this] { done(QDialog::Rejected); });
    uebernahme1 = Datei1->addAction(q("\xDC" "bernahme in die Basisdatei"));
    uebernahme2 = Datei1->addAction(q("\xDC" "bernahme nur der ASV-Sch\xFClerzahlen in die Basisdatei"));
    uebernahme3 = Datei1->addAction(q("\xDC" "bernahme nur der ASV-Sch\xFCler-Kurs-Zuordnung in die Basisdatei"));
    connect(uebernahme1, &QAction::triggered, this, [this] { Beendenmitbernahme1Click(); });
    connect(uebernahme2, &QAction::triggered, this, [this] { uebernahme2Click(); });
    connect(uebernahme3, &QAction::triggered, this, [this] { uebernahme3Click(); });

    Datei2 = bar->addMenu(QStringLiteral("Datei"));
    Datei2->setObjectName(QStringLiteral("Datei2"));
    connect(Datei2->addAction(q("Schlie\xDF" "en")), &QAction::triggered, this, [this] { done(QDialog::Rejected); });

    Vergleich1 = bar->addMenu(QStringLiteral("Vergleich"));
    Vergleich1->setObjectName(QStringLiteral("Vergleich1"));
    // Caption and comparison stand side by side, so a further list needs one more entry here and
    // no handler of its own.
    const std::pair<const char*, AsvComparison> lists[] = {
        {"ASV-Grunddaten, die in der Basisdatei fehlen", AsvComparison::AsvBaseDataMissingInBase},
        {"Basisdatei-Grunddaten, die in den ASV-Daten fehlen", AsvComparison::BaseDataMissingInAsv},
        {"ASV-Unterrichte, die in der Basisdatei fehlen", AsvComparison::AsvUnitsMissingInBase},
        {"Basisdatei-Unterrichte, die in den ASV-Daten fehlen", AsvComparison::BaseUnitsMissingInAsv},
        {"Unterricht mit ge\xE4nderter Lehrkraft", AsvComparison::ChangedTeacher},
        {"Unterricht mit ge\xE4nderter Stundenzahl", AsvComparison::ChangedHours},
    };
    for (const auto& [caption, list] : lists)
        connect(Vergleich1->addAction(q(caption)), &QAction::triggered, this, [this, list] { showComparison(list); });

    Protokoll1 = bar->addMenu(QStringLiteral("Protokoll"));
    Protokoll1->setObjectName(QStringLiteral("Protokoll1"));
    connect(Protokoll1->addAction(QStringLiteral("Anzeigen")), &QAction::triggered, this, [this] { Anzeigen1Click(); });
    QAction* printProtocol = Protokoll1->addAction(QStringLiteral("Drucken"));
    printProtocol->setObjectName(QStringLiteral("Drucken1"));
    connect(printProtocol, &QAction::triggered, this, [this] { Drucken1Click(); });
    connect(Protokoll1->addAction(q("L\xF6schen")), &QAction::triggered, this, [this] { Lschen1Click(); });
    connect(Protokoll1->addAction(QStringLiteral("Speichern")), &QAction::triggered, this, [this] { Speichern1Click(); });

    QAction* help = bar->addAction(QStringLiteral("Hilfe"));
    connect(help, &QAction::triggered, this, [] { ShowManualTopic(kManualPage); });

    Export1 = bar->addMenu(QStringLiteral("Export"));
    Export1->setObjectName(QStringLiteral("Export1"));
    ASVExport = Export1->addAction(QStringLiteral("Basisdatei nach ASV exportieren"));
    connect(ASVExport, &QAction::triggered, this, [this] { ASVExportClick(); });
}

// Before the tab bar is built this gives 0, so that a call during construction does not reach a
// null pointer.
int Tasvles::tab() const
{
    return modustab ? modustab->currentIndex() : 0;
}

// Shows what the current tab needs. The base and lesson panels vanish for the export to ASV, the
// teacher, class and subject panels for the grade export, and the reading options appear for
// import and comparison alone. It changes visibility and the lesson caption but reads no file;
// modustabChange calls RefreshStatus for that.
void Tasvles::ApplyMode()
{
    const int t = tab();
    const bool convertTabs = t != kAsvExportTab;
    basispanel->setVisible(convertTabs);
    stdplanpanel->setVisible(convertTabs);
    for (QWidget* w : {lehrerpanel, klassenpanel, faecherpanel})
        w->setVisible(t != kAsvGradeExportTab);
    const bool readingBoxes = t == kAsvImportTab || t == kAsvCompareTab;
    for (QWidget* w : std::initializer_list<QWidget*>{verwcheckl, alleLcheck, verwcheckk, alleKcheck, kzuscheck,
                                                      verwcheckf, alleFcheck, schuelerpanel, schienenpanel, notenpanel})
        w->setVisible(readingBoxes);
    // Menus are hidden through menuAction(), which is their entry in the menu bar; setVisible on
    // the QMenu itself would open it as a popup.
    Vergleich1->menuAction()->setVisible(t == kAsvCompareTab);
    Protokoll1->menuAction()->setVisible(t == kAsvCompareTab);
    const bool results = t == kAsvImportTab || t == kAsvGradeExportTab;
    Datei1->menuAction()->setVisible(results);
    speichernbt->setVisible(results);
    okbt->setVisible(results);
    Datei2->menuAction()->setVisible(!results);
    Export1->menuAction()->setVisible(t == kAsvExportTab);
    importbt->setVisible(convertTabs);
    // One panel serves two files: the grade export on its own tab, the lesson file elsewhere.
    // AendernClick and showFileNames make the same distinction.
    if (t == kAsvGradeExportTab) {
        stdplanlabel->setText(QStringLiteral("Notenexportdatei der ASV (export.xml)"));
        dateiedit->setText(q(m_files.gradeExport));
    } else {
        stdplanlabel->setText(QStringLiteral("Unterrichtsverteilung der ASV (stdplan.txt)"));
        dateiedit->setText(q(m_files.lessons));
    }
}

// Serves the tab bar's signal and calls with a tab number. When the number is not the current tab,
// setting it raises the signal and the work is done in that second call; an index the tab bar does
// not have changes nothing.
void Tasvles::modustabChange(int t)
{
    if (modustab->currentIndex() != t) {
        modustab->setCurrentIndex(t); // runs this handler again through the signal
        return;
    }
    ApplyMode();
    m_gradeExport = t == kAsvGradeExportTab;
    updateConvertButton();
    RefreshStatus();
}

// RefreshStatus and importbtClick call this first, so that `m_choices` matches the ticks on screen
// whenever files are read.
void Tasvles::readChoicesFromBoxes()
{
    m_choices.readTeachers = verwcheckl->isChecked();
    m_choices.allTeachers = alleLcheck->isChecked();
    m_choices.readClasses = verwcheckk->isChecked();
    m_choices.allClasses = alleKcheck->isChecked();
    m_choices.mergeClassGroups = kzuscheck->isChecked();
    m_choices.readSubjects = verwcheckf->isChecked();
    m_choices.allSubjects = alleFcheck->isChecked();
    m_choices.readPupils = verwchecksch->isChecked();
    m_choices.readRails = verwcheckschie->isChecked();
    m_choices.readGradeExport = verwcheckn->isChecked();
}

// Reads the files for the current tab and shows the resulting text in place of any comparison
// list. It is called after every change of tab, file or option, and does nothing while the
// constructor is still at work.
void Tasvles::RefreshStatus()
{
    if (m_creating)
        return;
    readChoicesFromBoxes();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const AsvReadResult read = ReadAsvFiles(*m_data, tab(), m_files, m_choices);
    QApplication::restoreOverrideCursor();
    // updateConvertButton uses this flag, so it has to be renewed before the call.
    m_mainFileRead = read.mainFileRead;
    updateConvertButton();
    zustand1->setPlainText(q(read.text));
    zustand1->show();
    Vergleichpanel->hide();
    if (ShowsClassGroupList(tab(), m_choices))
        FillClassGroupList();
    else
        kzuspanel->hide();
}

void Tasvles::FillClassGroupList()
{
    kzuspanel->show();
    kzuspanel->raise();
    // The qualifier is needed because the method of the same name hides the free function; without
    // it the call would not find the one that takes arguments.
    exchange::FillClassGroupList(*m_data, kcheckbox->isChecked(), m_groups);
    // Without the blocker setFlags would raise itemChanged while the item is still unticked, and
    // the handler would write that into `m_groups`. The entry `g` would lose its tick before
    // setCheckState reads it.
    const QSignalBlocker block(lbkzus);
    lbkzus->clear();
    for (const ClassGroupEntry& g : m_groups) {
        auto* item = new QListWidgetItem(q(g.name), lbkzus);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(g.checked ? Qt::Checked : Qt::Unchecked);
    }
}

// Switches everything that saves the converted plan or carries data into the base plan. The
// comparison menu is left alone; setResultCommands covers that too.
void Tasvles::setTakeOverCommands(bool on)
{
    speichernbt->setEnabled(on);
    okbt->setEnabled(on);
    for (QAction* a : {uebernahme1, uebernahme2, uebernahme3})
        a->setEnabled(on);
}

void Tasvles::setResultCommands(bool on)
{
    setTakeOverCommands(on);
    Vergleich1->setEnabled(on);
    Vergleich1->menuAction()->setEnabled(on);
}

// Switching off means that the input has changed, so the files are read again as well. Code that
// has just shown a text of its own, as importbtClick does, calls setResultCommands instead,
// because RefreshStatus would overwrite it.
void Tasvles::EnableResultCommands(bool on)
{
    setResultCommands(on);
    if (!on)
        RefreshStatus();
}

// CanExport judges the file names, so this runs again after the lesson, teacher, subject or class
// file may have been changed.
void Tasvles::UpdateExportCommand()
{
    const bool on = CanExport(m_files);
    Export1->setEnabled(on);
    ASVExport->setEnabled(on);
}

void Tasvles::updateConvertButton()
{
    // A refused main file leaves nothing to convert, whatever an earlier read found.
    importbt->setEnabled(m_mainFileRead && CanConvert(tab(), m_baseFile, m_files));
}

void Tasvles::showFileNames()
{
    basisdateiedit->setText(q(m_baseFile));
    // The field belongs to the panel that two tabs share, so its content depends on the tab, while
    // the grade export also has a field of its own below.
    dateiedit->setText(q(tab() == kAsvGradeExportTab ? m_files.gradeExport : m_files.lessons));
    dateieditl->setText(q(m_files.teachers));
    dateieditk->setText(q(m_files.classes));
    dateieditf->setText(q(m_files.subjects));
    dateieditsch->setText(q(m_files.pupils));
    dateieditkurs->setText(q(m_files.pupilCourses));
    dateieditschie->setText(q(m_files.rails));
    dateieditkursschie->setText(q(m_files.railLinks));
    dateieditn->setText(q(m_files.gradeExport));
}

// SetKept works on all the kept elements together, so the whole group of boxes is shown afresh and
// not just the one clicked.
void Tasvles::keptBoxClicked(KeptBox kind, bool checked)
{
    SetKept(m_kept, kind, checked);
    showKept();
}

// Brings the boxes in line with `m_kept`. setChecked raises no `clicked`, so this does not run
// keptBoxClicked again.
void Tasvles::showKept()
{
    const std::pair<QCheckBox*, KeptBox> boxes[] = {
        {rcheckbox, KeptBox::Rooms},   {fcheckbox, KeptBox::Subjects}, {lcheckbox, KeptBox::Teachers},
        {kcheckbox, KeptBox::Classes}, {ucheckbox, KeptBox::Units},    {scheckbox, KeptBox::Timetables},
        {acheckbox, KeptBox::Supervisions},
    };
    for (const auto& [b, kind] : boxes)
        b->setChecked(KeptBoxValue(m_kept, kind));
    lecheckBox->setVisible(ReplaceTeachersOffered(m_kept));
    lecheckBox->setChecked(m_kept.replaceTeachers);
    acheckbox->setText(q(SupervisionBoxCaption(m_kept)));
}

// Converts the files with the choices, kept elements and class groups now on screen. The wait
// cursor is taken back before a warning opens, since override cursors are stacked and each one set
// needs its own restore.
void Tasvles::importbtClick()
{
    readChoicesFromBoxes();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const AsvConversion result = ConvertAsvData(*m_data, tab(), m_files, m_choices, m_kept, m_groups);
    QApplication::restoreOverrideCursor();
    m_mainFileRead = result.mainFileRead;
    updateConvertButton();
    if (!result.warning.empty())
        ShowWarning(result.warning);
    // A failed conversion withdraws the commands of an earlier one. setResultCommands is used and
    // not EnableResultCommands, whose RefreshStatus would replace the status text shown next.
    setResultCommands(result.converted);
    zustand1->setPlainText(q(result.status));
    zustand1->show();
    Vergleichpanel->hide();
}

// Writes the converted plan, not the base plan, to a file of the user's choice. The open plan is
// not touched and the window stays open. A cancelled dialog changes nothing.
void Tasvles::speichernbtClick()
{
    const QString chosen = ChooseExchangeFile(this, "AsvPlanSpeichern", "Speichern der Stundenplandatei",
                                   {QStringLiteral("Stundenplandatei (*.bal)")}, m_baseFile, true, "bal");
    if (chosen.isEmpty())
        return;
    const std::string name = platform::fromQString(chosen);
    // A plan that could not be written must not look saved.
    if (!SavePlanFile(*m_data->Zielplan, PathFromSettingsText(name))) {
        ShowWarning("Die Datei " + name + " konnte nicht gespeichert werden.");
        return;
    }
    // Reached only after a successful write, so a failed one leaves the earlier name in the base
    // field.
    m_baseFile = name;
    basisdateiedit->setText(q(m_baseFile));
}

// Does nothing while the base is still the open plan. The test looks at `Basisplan`, so the call
// has to come before that pointer is changed.
void Tasvles::adoptOwnBase()
{
    // A base file chosen in the window becomes the program's plan only now, with its name.
    if (m_ownBase && m_data->Basisplan == m_ownBase.get())
        MakeCurrentPlanFile(m_ownBaseFile);
}

// Last step of the two partial transfers, which have already written their data into `Basisplan`.
// If that is the open plan, closing is all that is left; otherwise the window's own plan is moved
// into it first.
void Tasvles::takeOverBase()
{
    // Transfers write into the base plan; a base plan of the window's own then becomes the open plan.
    if (m_data->Basisplan != &m_open) {
        // Must run before `Basisplan` is set to the open plan, or its test would fail and the
        // program would keep the old file name.
        adoptOwnBase();
        FreePlanData(m_open);
        MovePlanData(*m_ownBase, m_open);
        m_data->Basisplan = &m_open;
    }
    closeWithTakeOver();
}

// Records the change before done() ends the dialog, because execute reads it as soon as the modal
// call returns.
void Tasvles::closeWithTakeOver()
{
    m_planChanged = true;
    done(QDialog::Accepted);
}

// Full take-over: the converted plan replaces the open plan as a whole. The copy comes first, and
// if it fails the window stays open with a message, and neither the file name nor the flags are
// changed.
void Tasvles::Beendenmitbernahme1Click()
{
    if (!ReplacePlanWithCopy(m_open, *m_data->Zielplan)) {
        zustand1->setPlainText(QStringLiteral("Daten konnten nicht kopiert werden"));
        return;
    }
    adoptOwnBase();
    m_planReplaced = true;
    closeWithTakeOver();
}

// Only the pupil counts go into the base plan; the converted plan itself is dropped when the
// window closes.
void Tasvles::uebernahme2Click()
{
    m_data->TransferPupilCounts();
    takeOverBase();
}

void Tasvles::uebernahme3Click()
{
    // A full set makes the transfer cover every year level, where ImportPupilsFromGradeExport
    // passes the chosen ones.
    TAuswahlMenge all{};
    FillSet(all);
    m_data->TransferCourseMembers(all);
    takeOverBase();
}

// Reads another plan as the base for conversion and comparison. The file is loaded into a plan of
// its own and takes effect only once it has proved usable; a file that cannot be used leaves the
// window without a base file name.
void Tasvles::aendernbClick()
{
    const QString chosen =
        ChooseExchangeFile(this, "AsvBasisOeffnen", "\xD6" "ffnen einer Stundenplandatei", {QStringLiteral("Stundenplandatei (*.bal)")},
                startName(m_baseFile, "*.bal"), false, "bal");
    if (!chosen.isEmpty()) {
        platform::Message question;
        question.text = "Beim \xD6" "ffnen eines neuen Planes wird\r\ndie aktuelle Baisdatei ersetzt!\r\n\r\n"
                        "Soll wirklich eine neue Stundenplandatei ge\xF6" "ffnet werden?";
        question.icon = platform::MessageIcon::Warning;
        question.buttons = {platform::Button::Ok, platform::Button::Cancel};
        // Anything but OK, such as closing the question, leaves the base, its name and the
        // commands unchanged.
        if (platform::dialogs().message(question) != platform::Button::Ok)
            return;
        const std::string name = platform::fromQString(chosen);
        // The file goes into a plan of the window's own: the open plan stays as it is until a
        // take-over command replaces it.
        auto plan = std::make_unique<tdaten2>();
        // An empty cause means that the file was read and can be used; otherwise the text goes
        // into the warning below.
        const std::string unusable = UnusablePlanCause(ReadPlanFileResult(*plan, PathFromSettingsText(name)), *plan);
        if (unusable.empty()) {
            RecountAllHours(*plan);
            // The contents of an earlier own base are freed before the pointer is replaced.
            // `Basisplan` is then set at once, since it may still point to the plan just
            // destroyed.
            if (m_ownBase)
                FreePlanData(*m_ownBase);
            m_ownBase = std::move(plan);
            m_ownBaseFile = name;
            m_data->Basisplan = m_ownBase.get();
            m_baseFile = name;
        } else {
            // What was read in part is freed, and the target plan is emptied together with the
            // base name, so no result of an earlier base remains.
            FreePlanData(*plan);
            ShowWarning(PlanNotOpenedText(name, unusable));
            FreePlanData(*m_data->Zielplan);
            InitPlanData(*m_data->Zielplan);
            m_baseFile.clear();
        }
        basisdateiedit->setText(q(m_baseFile));
    }
    updateConvertButton();
    // The tables of an earlier conversion belong to the earlier base plan.
    setResultCommands(false);
}

// Lets the user pick a file and writes it to `name`, which keeps its value when the dialog is
// cancelled. `filters` is a key and not a filter text: "export" offers txt and xml, "xml" offers
// xml alone, and any other value offers txt.
void Tasvles::chooseAsvFile(std::string& name, const char* startPattern, const char* filters)
{
    const QStringList list = QString::fromLatin1(filters) == QStringLiteral("export") ? kExportFilters
                             : QString::fromLatin1(filters) == QStringLiteral("xml")
                                 ? QStringList{QStringLiteral("Exportdatei aus ASV (*.xml)")}
                                 : QStringList{QStringLiteral("Exportdatei aus ASV (*.txt)")};
    const QString chosen =
        ChooseExchangeFile(this, "AsvDateiOeffnen", "\xD6" "ffnen der Exportdatei", list, startName(name, startPattern), false, nullptr);
    if (!chosen.isEmpty())
        name = platform::fromQString(chosen);
}

// On the grade export tab one name changes. Elsewhere the choice goes into a copy first, so that a
// real change can be told from a cancelled dialog or the same file; only a change makes
// DeriveFromLessonFile set the file names anew.
void Tasvles::AendernClick()
{
    if (tab() == kAsvGradeExportTab)
        chooseAsvFile(m_files.gradeExport, "*.xml", "xml");
    else {
        std::string lessons = m_files.lessons;
        chooseAsvFile(lessons, "*.txt", "export");
        if (lessons != m_files.lessons)
            DeriveFromLessonFile(m_files, lessons);
    }
    showFileNames();
    updateConvertButton();
    RefreshStatus();
    // Saving and take-over are withdrawn, since the last conversion may have used another file.
    setTakeOverCommands(false);
    UpdateExportCommand();
}

// On the export tab a new teacher file is handed to DeriveFromTeacherFile, which works on the
// whole set of names. On the other tabs the lesson file leads, so the teacher name is changed by
// itself.
void Tasvles::AendernLClick()
{
    std::string teachers = m_files.teachers;
    chooseAsvFile(teachers, "*.txt", "export");
    if (teachers != m_files.teachers) {
        if (tab() == kAsvExportTab)
            DeriveFromTeacherFile(m_files, teachers);
        else
            m_files.teachers = teachers;
    }
    showFileNames();
    RefreshStatus();
    UpdateExportCommand();
}

// Replaces the subject file alone; no other name is derived from it, unlike the lesson file.
void Tasvles::aendernFClick()
{
    chooseAsvFile(m_files.subjects, "*.txt", "export");
    showFileNames();
    RefreshStatus();
    UpdateExportCommand();
}

void Tasvles::aendernKClick()
{
    chooseAsvFile(m_files.classes, "*.txt", "export");
    showFileNames();
    RefreshStatus();
    UpdateExportCommand();
}

// The year levels are chosen from the current base plan and stored in `m_data`. A cancelled
// selection returns before the earlier result is withdrawn.
void Tasvles::jgseditDblClick()
{
    if (!SelectByLetterCode(this, *m_data->Basisplan, m_data->Jahrgaenge, 'u'))
        return;
    jgsedit->setText(q(DescribeSelection(*m_data->Basisplan, m_data->Jahrgaenge, 'u')));
    EnableResultCommands(false);
}

// Turns a double click on one of the watched fields into the action of its button, or into a file
// choice for the fields that have no button. Every other event goes on to the base class.
bool Tasvles::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonDblClick)
        return platform::FormWindow<QDialog>::eventFilter(watched, event);
    if (watched == basisdateiedit)
        aendernbClick();
    else if (watched == dateiedit)
        AendernClick();
    else if (watched == jgsedit)
        jgseditDblClick();
    else if (watched == dateieditl)
        AendernLClick();
    else if (watched == dateieditk)
        aendernKClick();
    else if (watched == dateieditf)
        aendernFClick();
    else {
        // These five fields have no button, so they are served from a table: the grade export is
        // looked for as xml, the other four as txt.
        const std::pair<QLineEdit*, std::string*> others[] = {
            {dateieditsch, &m_files.pupils},  {dateieditkurs, &m_files.pupilCourses},
            {dateieditschie, &m_files.rails}, {dateieditkursschie, &m_files.railLinks},
            {dateieditn, &m_files.gradeExport},
        };
        for (const auto& [edit, name] : others)
            if (watched == edit) {
                chooseAsvFile(*name, edit == dateieditn ? "*.xml" : "*.txt", edit == dateieditn ? "xml" : "txt");
                showFileNames();
                RefreshStatus();
            }
    }
    // The double click is used up here, so the field does not also select a word in response.
    return true;
}

// Exports the base plan under a chosen name, with the present lesson file as the suggestion. The
// text that ExportToAsv returns is shown whatever the outcome, so this message is the user's only
// report.
void Tasvles::ASVExportClick()
{
    m_data->Clear();
    const QString chosen = ChooseExchangeFile(this, "AsvExportSpeichern", "Speichern f\xFCr Import in die ASV",
                                   {QStringLiteral("Exportdatei(stdplan.txt) (stdplan*.txt)")}, m_files.lessons, true, "txt");
    if (chosen.isEmpty())
        return;
    ShowWarning(ExportToAsv(*m_data, m_files, platform::fromQString(chosen)));
}

// Joins the lines with a line feed between them and none after the last, so that comparisonLines
// gets no extra empty line when it splits the text again.
void Tasvles::setComparisonLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty())
            text += '\n';
        text += line;
    }
    vergleichMemo->setPlainText(q(text));
}

// Takes the lines back from the text on screen, so printing and recording work on whatever the
// list shows, a comparison or the protocol.
std::vector<std::string> Tasvles::comparisonLines() const
{
    std::vector<std::string> lines;
    const QStringList list = vergleichMemo->toPlainText().split(QChar('\n'));
    // Splitting an empty text would give one empty line, which would then be printed or added to
    // the protocol.
    if (vergleichMemo->toPlainText().isEmpty())
        return lines;
    for (const QString& line : list)
        lines.push_back(platform::fromQString(line));
    return lines;
}

// Builds the chosen list from the tables of the last conversion and puts it in place of the status
// text, which returns with the next RefreshStatus or conversion.
void Tasvles::showComparison(AsvComparison list)
{
    setComparisonLines(ComparisonLines(*m_data, list));
    Vergleichpanel->show();
    zustand1->hide();
}

// The print service is optional; when none is installed, the command does nothing.
void Tasvles::printLines(const std::vector<std::string>& lines)
{
    if (viewServices().printProtocol)
        viewServices().printProtocol(lines);
}

// Appends the list on screen to the protocol, so several comparisons can be gathered one after
// another and then shown, printed or saved together.
void Tasvles::btprotClick()
{
    const std::vector<std::string> lines = comparisonLines();
    m_protocol.insert(m_protocol.end(), lines.begin(), lines.end());
}

void Tasvles::btdruckClick()
{
    printLines(comparisonLines());
}

// Shows the protocol in the same field as the comparisons, which replaces the list that was there.
void Tasvles::Anzeigen1Click()
{
    setComparisonLines(m_protocol);
    Vergleichpanel->show();
    zustand1->hide();
}

void Tasvles::Drucken1Click()
{
    printLines(m_protocol);
}

// Empties the stored protocol; a text already on screen stays until another list is shown.
void Tasvles::Lschen1Click()
{
    m_protocol.clear();
}

void Tasvles::Speichern1Click()
{
    const QString chosen = ChooseExchangeFile(this, "AsvProtokollSpeichern", "Protokoll speichern",
                                   {QStringLiteral("Textdatei (*.txt)")}, "*.txt", true, "txt");
    if (chosen.isEmpty())
        return;
    // Every line, the last one included, ends with CR LF; an empty protocol gives an empty file.
    std::string text;
    for (const std::string& line : m_protocol)
        text += line + "\r\n";
    const std::string name = platform::fromQString(chosen);
    // A protocol that was not written is said so; the user may choose another place.
    const platform::FileResult written = platform::writeFileAtomically(PathFromSettingsText(name), text);
    if (!written.ok)
        ShowWarning("Die Datei " + name + " konnte nicht gespeichert werden:\r" + written.error);
}

// F1 opens the same manual page as the help button and the help menu; other keys keep their
// meaning in the dialog.
void Tasvles::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        ShowManualTopic(kManualPage);
        return;
    }
    platform::FormWindow<QDialog>::keyPressEvent(event);
}

// Stores the width of the last pane, the status pane on the right, which the constructor reads
// back as `split1`. `m_settingsSaved` makes the second of the two calls, from done() and from the
// destructor, do nothing.
void Tasvles::saveSettings()
{
    const QList<int> sizes = m_split->sizes();
    SaveExchangeWindowSettings(programState().MainIniFile, *this, kSection, {sizes.begin(), sizes.end()}, StoredPane::Last,
                               m_settingsSaved);
}

// Saves while the window still has its place and pane sizes, before the base class closes it. The
// menu entries, the cancel button and the take-over commands all end here.
void Tasvles::done(int result)
{
    saveSettings();
    platform::FormWindow<QDialog>::done(result);
}

} // namespace korva::exchange
