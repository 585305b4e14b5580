/*
 * Guides the user through six steps that turn the open plan into a file for WinLD. Showing step 1
 * makes a fresh copy m_work of the plan, on which steps 3 to 6 work instead of m_open; m_data
 * holds the name map, and the choices of steps 3 to 5 gather in m_state. WeiterClick and
 * ZurueckClick change m_step, and ShowStep sets up the page for it, resetting part of the state on
 * entry. ShowPreview and ExportFile both work from m_work, m_data and m_state. Edits to the
 * special lessons sit in m_working until Button6Click hands them to m_state.
 */
#include "exchange_admin/qt_winld_export_wizard.h"
#include "exchange_admin/exchange_window_settings.h"
#include "exchange_admin/qt_file_choice.h"
#include "exchange_admin/qt_winld_name_grid.h"

#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"
#include "platform/dialog_service.h"
#include "platform/files.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korva::exchange {

namespace {

constexpr const char* kLdExportSection = "LD_Export";
constexpr const char* kLdExportManualPage = "k_winld_export.html";

QString ldExportQ(std::string_view text)
{
    return platform::toQString(text);
}


// The tooltip tells the user to double-click; the click itself is handled in eventFilter(), for
// the fields on which the filter is installed. With readOnly false the user types into the field
// directly, as for the school numbers.
QLineEdit* field(QWidget* parent, const char* name, bool readOnly = true)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    if (readOnly)
        e->setToolTip(ldExportQ("\xC4ndern durch Doppelklick"));
    return e;
}

QPlainTextEdit* memo(QWidget* parent, const char* name)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setReadOnly(true);
    return m;
}

QCheckBox* check(QWidget* parent, const char* name, const char* caption, bool on)
{
    auto* c = new QCheckBox(ldExportQ(caption), parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(on);
    return c;
}

// Turns off auto-default, which push buttons in a QDialog have by default, so that Return in a
// line edit does not press one of them.
QPushButton* button(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(ldExportQ(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QString joined(const std::vector<std::string>& lines)
{
    QStringList list;
    for (const std::string& line : lines)
        list << ldExportQ(line);
    return list.join(QChar('\n'));
}

const QStringList kLdExportIniFilter{QStringLiteral("Ini-Datei (*.ini)")};

} // namespace

// The layout has to exist first, since vergcb, uebernehmenbtn and m_split are used right after.
// ShowStep() comes last: for step 1 it makes the work copy and shows the paths set here.
TLD_Export::TLD_Export(tdaten2& plan, QWidget* owner)
    : platform::FormWindow<QDialog>(owner), m_open(plan), m_data(std::make_unique<TWinLdDaten>())
{
    setObjectName(QString::fromLatin1(kWinLdExportWindowName));
    setWindowTitle(QStringLiteral("Export in die WinLD"));
    buildLayout();
    resize(900, 580);
    int split1 = 160;
    if (programState().MainIniFile) {
        RestoreFormPlacement(*programState().MainIniFile, *this, kLdExportSection);
        split1 = programState().MainIniFile->ReadInteger(kLdExportSection, "Split1", split1);
    } else
        platform::centreBelowStrip(*this);
    // split1 is the width of the hint pane, which is the right one in this window. The hints get
    // at least 100 and the pages at least 300 pixels: a width of 900 with split1 at 160 gives
    // {740, 160}, a stored 40 gives {860, 100}.
    m_split->setSizes({std::max(width() - split1, 300), std::max(split1, 100)});

    const std::filesystem::path folder = platform::programFolder();
    m_comparisonPath = SettingsTextFromPath(folder / "vergleich.ini");
    m_subjectPath = SettingsTextFromPath(folder / "stdfach.txt");
    m_exportPath = SettingsTextFromPath(folder / "stdplan.txt");
    // setChecked() does not emit clicked, so vergcbClick() does not run and the file has to be
    // loaded explicitly.
    vergcb->setChecked(ExchangeFileExists(m_comparisonPath));
    if (vergcb->isChecked())
        LoadComparisonFile();
    ResetWinLdSelection(m_working);
    PrepareWinLdPseudoClassSets(m_open, m_state);
    uebernehmenbtn->setEnabled(false);
    m_step = 1;
    ShowStep();
}

TLD_Export::~TLD_Export()
{
    saveSettings();
    if (m_work)
        FreePlanData(*m_work);
}

void TLD_Export::execute(tdaten2& plan, QWidget* owner)
{
    TLD_Export form(plan, owner);
    platform::dialogs().modal({kWinLdExportWindowName, &form, [&form] { return form.exec(); }});
}

// pages must be created before the build functions run, as they use it as parent. The order of
// addWidget is the order of the steps: ShowStep() shows index m_step - 1, so a page put in between
// would shift the later steps.
void TLD_Export::buildLayout()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    m_split = new QSplitter(Qt::Horizontal, this);
    outer->addWidget(m_split, 1);
    pages = new QStackedWidget(m_split);
    pages->addWidget(buildFilesPage());
    verggrid = new WinLdNameGrid(WinLdNameGrid::Direction::Export, *m_data, pages);
    verggrid->setReference(&m_open, {});
    pages->addWidget(verggrid);
    pages->addWidget(buildSchoolPage());
    pages->addWidget(buildUnitsPage());
    pages->addWidget(buildMergePage());
    pages->addWidget(buildPreviewPage());
    auto* hints = new QWidget(m_split);
    auto* hl = new QVBoxLayout(hints);
    schrittlabel = new QLabel(hints);
    schrittlabel->setObjectName(QStringLiteral("schrittlabel"));
    hl->addWidget(schrittlabel);
    hinweise = memo(hints, "hinweise");
    hl->addWidget(hinweise, 1);

    auto* buttons = new QHBoxLayout;
    QPushButton* help = button(this, "hilfebtn", "Hilfe");
    zurueckbtn = button(this, "zurueckbtn", "< Zur\xFC" "ck");
    weiterbtn = button(this, "weiterbtn", "Weiter >");
    speichernbtn = button(this, "speichernbtn", "Speichern");
    abbrechenbtn = button(this, "abbrechenbtn", "Abbrechen");
    buttons->addWidget(help);
    buttons->addStretch(1);
    for (QPushButton* b : {zurueckbtn, weiterbtn, speichernbtn, abbrechenbtn})
        buttons->addWidget(b);
    outer->addLayout(buttons);
    connect(help, &QPushButton::clicked, this, [] { ShowManualTopic(kLdExportManualPage); });
    connect(zurueckbtn, &QPushButton::clicked, this, [this] { ZurueckClick(); });
    connect(weiterbtn, &QPushButton::clicked, this, [this] { WeiterClick(); });
    connect(speichernbtn, &QPushButton::clicked, this, [this] { SpeichernClick(); });
    connect(abbrechenbtn, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

// Both optional files follow one pattern: a check box and, below it, an indented row that shows
// while the box is ticked. vergcb starts off here because the constructor sets it once it knows
// whether the file exists.
QWidget* TLD_Export::buildFilesPage()
{
    auto* p = new QWidget(pages);
    auto* l = new QVBoxLayout(p);
    vergcb = check(p, "vergcb", "Vergleichsdatei verwenden", false);
    l->addWidget(vergcb);
    vergleichzeile = new QWidget(p);
    auto* vl = new QVBoxLayout(vergleichzeile);
    vl->setContentsMargins(16, 0, 0, 0);
    auto* row = new QHBoxLayout;
    vergleichedit = field(vergleichzeile, "vergleichedit");
    QPushButton* change = button(vergleichzeile, "aendernV", "\xC4ndern");
    row->addWidget(vergleichedit, 1);
    row->addWidget(change);
    vl->addLayout(row);
    vergleichmemo = memo(vergleichzeile, "vergleichmemo");
    vergleichmemo->setMaximumHeight(60);
    vl->addWidget(vergleichmemo);
    l->addWidget(vergleichzeile);
    winldcb = check(p, "winldcb", "Stdfach.txt / Stdlehr.txt /StdKla.txt aus WInLD-Export verwenden", true);
    l->addWidget(winldcb);
    winldzeile = new QWidget(p);
    auto* wl = new QHBoxLayout(winldzeile);
    wl->setContentsMargins(16, 0, 0, 0);
    winldedit = field(winldzeile, "winldedit");
    QPushButton* change2 = button(winldzeile, "aendernW", "\xC4ndern");
    wl->addWidget(winldedit, 1);
    wl->addWidget(change2);
    l->addWidget(winldzeile);
    l->addStretch(1);
    connect(vergcb, &QCheckBox::clicked, this, [this] { vergcbClick(); });
    connect(change, &QPushButton::clicked, this, [this] { aendernVergleichClick(); });
    connect(winldcb, &QCheckBox::clicked, this, [this](bool on) { winldzeile->setVisible(on); });
    connect(change2, &QPushButton::clicked, this, [this] { aendernWinLdClick(); });
    winldedit->installEventFilter(this);
    return p;
}

QWidget* TLD_Export::buildSchoolPage()
{
    auto* p = new QWidget(pages);
    auto* l = new QVBoxLayout(p);
    // Builds the group for one school. The edit pointers come in by reference, so the members
    // passed in are set here, and the returned layout lets the caller add rows, as school 1 does
    // with its classes.
    auto school = [&](const char* caption, QLineEdit*& number, const char* numberName, QLineEdit*& type,
                      const char* typeName) {
        auto* box = new QGroupBox(ldExportQ(caption), p);
        auto* f = new QFormLayout(box);
        number = field(box, numberName, false);
        type = field(box, typeName, false);
        f->addRow(QStringLiteral("Schulnummer"), number);
        f->addRow(QStringLiteral("Schulart"), type);
        l->addWidget(box);
        return f;
    };
    QFormLayout* first = school("Schuldaten  (Schule 1)", schulnummer1, "schulnummer1", schulart1, "schulart1");
    klassen1edit = field(p, "klassen1edit");
    first->addRow(QStringLiteral("Klassen"), klassen1edit);
    klassen1edit->installEventFilter(this);
    school("Schuldaten (Schule 2, falls vorhanden, restliche Klassen)", schulnummer2, "schulnummer2", schulart2,
           "schulart2");
    auto* kindText = new QLabel(ldExportQ("Die Unterrichtsart muss beim Plichtunterricht  in den Unterrichtseinheiten nicht "
                                          "eingetragen werden."),
                                p);
    kindText->setWordWrap(true);
    l->addWidget(kindText);
    unterrichtsartcb = check(p, "unterrichtsartcb", "Die Unterrichtsart soll beim Pflichtunterricht dennoch eingetragen werden", true);
    // The lines always carry the lesson kind of ordinary units; the box only shows that.
    unterrichtsartcb->setEnabled(false);
    l->addWidget(unterrichtsartcb);
    l->addStretch(1);
    return p;
}

// Two separate halves: on the left selection 0, written straight to m_state, and on the right the
// special lessons by kind, edited in m_working first. Both panels start hidden behind their check
// boxes.
QWidget* TLD_Export::buildUnitsPage()
{
    auto* p = new QWidget(pages);
    auto* l = new QHBoxLayout(p);
    auto* left = new QVBoxLayout;
    allecb = check(p, "allecb", "Alle Unterrichtseinheiten exportieren", true);
    left->addWidget(allecb);
    auswahlpanel = new QWidget(p);
    auto* al = new QFormLayout(auswahlpanel);
    lehrer0edit = field(auswahlpanel, "lehrer0edit");
    klassen0edit = field(auswahlpanel, "klassen0edit");
    faecher0edit = field(auswahlpanel, "faecher0edit");
    al->addRow(QStringLiteral("Lehrer"), lehrer0edit);
    al->addRow(QStringLiteral("Klassen"), klassen0edit);
    al->addRow(ldExportQ("F\xE4" "cher"), faecher0edit);
    einheiten0 = new QListWidget(auswahlpanel);
    einheiten0->setObjectName(QStringLiteral("einheiten0"));
    al->addRow(einheiten0);
    left->addWidget(auswahlpanel, 1);
    auswahlpanel->hide();
    l->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    besonderscb = check(p, "besonderscb", "BESONDEREN UNTERRICHT bearbeiten", false);
    right->addWidget(besonderscb);
    besonderspanel = new QGroupBox(ldExportQ("Besonderer Unterricht  (ohne Klassenzuordnung in der WinLd)"), p);
    besonderspanel->setObjectName(QStringLiteral("besonderspanel"));
    auto* bl = new QVBoxLayout(besonderspanel);
    artentabs = new QTabWidget(besonderspanel);
    artentabs->setObjectName(QStringLiteral("artentabs"));
    wahlpflichtliste = new QListWidget(artentabs);
    wahlpflichtliste->setObjectName(QStringLiteral("wahlpflichtliste"));
    // Rows 0 to 8 stand for kinds 1 to 9 here and for kinds 11 to 19 in the second list. Kind 10
    // has no row and means that none is chosen; the row + 1 and row + 11 in the handlers below
    // rely on this.
    for (int k = 1; k <= 9; ++k)
        wahlpflichtliste->addItem(ldExportQ(WinLdKindItem(k)));
    sonstigeliste = new QListWidget(artentabs);
    sonstigeliste->setObjectName(QStringLiteral("sonstigeliste"));
    for (int k = 11; k <= 19; ++k)
        sonstigeliste->addItem(ldExportQ(WinLdKindItem(k)));
    artentabs->addTab(wahlpflichtliste, QStringLiteral("Wahlpflicht"));
    artentabs->addTab(sonstigeliste, QStringLiteral("Sonstiger Unterricht"));
    // The second tab comes up in front with no row chosen yet, which ShowStep() takes as kind 10.
    artentabs->setCurrentIndex(1);
    wahlpflichtliste->setCurrentRow(0); // before the signal is connected: no kind is chosen by it
    bl->addWidget(artentabs);
    auto* symbolRow = new QHBoxLayout;
    symbolRow->addWidget(new QLabel(QStringLiteral("Symbol"), besonderspanel));
    symboledit = field(besonderspanel, "symboledit", false);
    symboledit->setMaxLength(1);
    symbolRow->addWidget(symboledit);
    bl->addLayout(symbolRow);
    symboledit->hide();
    auto* wf = new QFormLayout;
    klassenWedit = field(besonderspanel, "klassenWedit");
    lehrerWedit = field(besonderspanel, "lehrerWedit");
    faecherWedit = field(besonderspanel, "faecherWedit");
    wf->addRow(QStringLiteral("Klassen"), klassenWedit);
    wf->addRow(QStringLiteral("Lehrer"), lehrerWedit);
    wf->addRow(ldExportQ("F\xE4" "cher"), faecherWedit);
    bl->addLayout(wf);
    bl->addWidget(new QLabel(ldExportQ("Unterrichtseinheiten ausw\xE4hlen"), besonderspanel));
    einheitenW = new QListWidget(besonderspanel);
    einheitenW->setObjectName(QStringLiteral("einheitenW"));
    bl->addWidget(einheitenW, 1);
    uebernehmenbtn = button(besonderspanel, "Button6", "Auswahl \xFC" "bernehmen");
    bl->addWidget(uebernehmenbtn);
    right->addWidget(besonderspanel, 1);
    besonderspanel->hide();
    l->addLayout(right, 1);

    for (QLineEdit* e : {lehrer0edit, klassen0edit, faecher0edit, klassenWedit, lehrerWedit, faecherWedit})
        e->installEventFilter(this);
    connect(allecb, &QCheckBox::clicked, this, [this] { alleCheckClick(); });
    connect(besonderscb, &QCheckBox::clicked, this, [this] { besondersCheckClick(); });
    // Qt reports row -1 when no row is current, hence the test. Row 3 becomes kind 4.
    connect(wahlpflichtliste, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_filling && row >= 0)
            chooseKind(row + 1);
    });
    connect(sonstigeliste, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_filling && row >= 0)
            chooseKind(row + 11);
    });
    // itemChanged also fires for flags and check states set by the program. m_filling keeps those
    // from being taken for ticks by the user while fillUnitList() runs.
    connect(einheiten0, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!m_filling)
            unitTicked(einheiten0->row(item), item->checkState() == Qt::Checked);
    });
    connect(einheitenW, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!m_filling)
            workingUnitTicked(einheitenW->row(item), item->checkState() == Qt::Checked);
    });
    connect(uebernehmenbtn, &QPushButton::clicked, this, [this] { Button6Click(); });
    return p;
}

// The check box opens the subject box, chosen subjects enable the search, and the search fills
// gruppenliste. Rows of that list are indexes into m_state.Zusammenfassungen, which the two row
// handlers rely on.
QWidget* TLD_Export::buildMergePage()
{
    auto* p = new QWidget(pages);
    auto* l = new QVBoxLayout(p);
    zusammencb = check(p, "zusammencb", "Zusammenfassen von mehreren Einheiten eines Lehrers in einer Klasse", false);
    l->addWidget(zusammencb);
    faecherbox = new QGroupBox(ldExportQ("Zu beachtende F\xE4" "cher    ( durch Anklicken bearbeiten )"), p);
    auto* fl = new QHBoxLayout(faecherbox);
    faecheredit = field(faecherbox, "faecheredit");
    suchenbtn = button(faecherbox, "suchenbtn", "Passende Einheiten suchen");
    fl->addWidget(faecheredit, 1);
    fl->addWidget(suchenbtn);
    l->addWidget(faecherbox);
    faecherbox->hide();
    faecheredit->installEventFilter(this);
    auto* row = new QHBoxLayout;
    gruppenliste = new QListWidget(p);
    gruppenliste->setObjectName(QStringLiteral("gruppenliste"));
    row->addWidget(gruppenliste, 2);
    auto* memos = new QVBoxLayout;
    detailmemo = memo(p, "detailmemo");
    QPlainTextEdit* instruction = memo(p, "anleitungmemo");
    instruction->setPlainText(joined({"W\xE4hlen Sie in der Liste diejenigen Einheitengruppen aus, die  ",
                                      "zusammengefasst werden sollen.", "",
                                      "Dabei werden Lehrkr\xE4" "fte eventuell aus Kopplungen abgetrennt.",
                                      "Durch einen Klick auf eine Zeile erhalten Sie eine ausf\xFChrlichere ",
                                      "Zerlegung."}));
    memos->addWidget(detailmemo, 2);
    memos->addWidget(instruction, 1);
    row->addLayout(memos, 1);
    l->addLayout(row, 1);
    connect(zusammencb, &QCheckBox::clicked, this, [this] { zusammenCheckClick(); });
    connect(suchenbtn, &QPushButton::clicked, this, [this] { FindMergeGroups(); });
    connect(gruppenliste, &QListWidget::currentRowChanged, this, [this](int r) {
        if (!m_filling && r >= 0)
            groupClicked(r);
    });
    connect(gruppenliste, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!m_filling)
            groupTicked(gruppenliste->row(item), item->checkState() == Qt::Checked);
    });
    return p;
}

QWidget* TLD_Export::buildPreviewPage()
{
    auto* p = new QWidget(pages);
    auto* l = new QVBoxLayout(p);
    auto* row = new QHBoxLayout;
    QPushButton* preview = button(p, "vorschaubtn", "Vorschau erzeugen");
    QPushButton* file = button(p, "dateibtn", "Datei erzeugen");
    row->addWidget(preview);
    row->addWidget(file);
    row->addStretch(1);
    l->addLayout(row);
    vorschaumemo = memo(p, "vorschaumemo");
    vorschaumemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    l->addWidget(vorschaumemo, 1);
    connect(preview, &QPushButton::clicked, this, [this] { ShowPreview(); });
    connect(file, &QPushButton::clicked, this, [this] { ExportFile(); });
    return p;
}

// Uses the names of the work copy, from which the sets are picked, and falls back to the open plan
// while there is no copy.
std::string TLD_Export::describe(TKLRArt kind, const TAuswahlMenge& set) const
{
    return DescribeSelectionSet(m_work ? *m_work : m_open, kind, set);
}

// Runs each time step 1 is shown, so going back to it drops whatever was done to the old copy.
// FreePlanData has to come first: the assignment deletes the old object, and its contents could
// not be released afterwards.
bool TLD_Export::freshWorkCopy()
{
    if (m_work)
        FreePlanData(*m_work);
    m_work = MakeTrialCopy(m_open); // says "Zu wenig Arbeitsspeicher!" itself
    return static_cast<bool>(m_work);
}

void TLD_Export::LoadComparisonFile()
{
    vergleichmemo->setPlainText(ldExportQ(LoadWinLdExportComparisonFile(*m_data, m_comparisonPath)));
}

// Common settings come first and the cases then change them, so captions and enabled states carry
// nothing over from the step before. Entering a step also resets some of its data, whether it is
// reached forwards or backwards.
void TLD_Export::ShowStep()
{
    if (m_step == 1 && !freshWorkCopy())
        return;
    schrittlabel->setText(ldExportQ("Schritt " + std::to_string(m_step) + "/" + std::to_string(kWinLdExportSteps)));
    hinweise->setPlainText(joined(WinLdExportHints(m_step)));
    pages->setCurrentIndex(m_step - 1);
    weiterbtn->setText(QStringLiteral("Weiter >"));
    speichernbtn->setText(QStringLiteral("Speichern"));
    speichernbtn->setEnabled(true);
    zurueckbtn->setEnabled(m_step > 1);
    switch (m_step) {
    case 1:
        speichernbtn->setEnabled(false);
        vergleichzeile->setVisible(vergcb->isChecked());
        vergleichedit->setText(ldExportQ(m_comparisonPath));
        winldzeile->setVisible(winldcb->isChecked());
        winldedit->setText(ldExportQ(m_subjectPath));
        break;
    case 2:
        speichernbtn->setText(QStringLiteral("Vergleichsdatei speichern"));
        verggrid->refill();
        break;
    case 3:
        for (QLineEdit* e : {schulnummer1, schulart1, schulnummer2, schulart2})
            e->clear();
        // Has to run between clearing and filling the fields, because the school 1 fields and the
        // class text below are taken from m_state.Schulen, which is preset here from the work copy
        // and the WinLD data.
        PresetWinLdSchoolData(*m_work, *m_data, m_state.Schulen);
        schulnummer1->setText(ldExportQ(m_state.Schulen.Schule1.Schulnummer));
        schulart1->setText(ldExportQ(m_state.Schulen.Schule1.Schulart));
        klassen1edit->setText(ldExportQ(describe(EntityKind::Classes, m_state.Schulen.KlassenSchule1)));
        speichernbtn->setText(QStringLiteral("Exportdatei erzeugen"));
        speichernbtn->setEnabled(false);
        break;
    case 4: {
        // The texts typed in step 3 are taken over here, on entry to step 4, so m_state has them
        // before the units are chosen.
        storeSchoolData();
        ResetWinLdSelection(m_state.Auswahl[0]);
        showSelection0();
        // The kind of the tab in front: none chosen on "Sonstiger Unterricht" is kind 10.
        const bool wahlpflicht = artentabs->currentIndex() == 0;
        // Row 2 on the Wahlpflicht tab gives kind 3 and row 0 on the other tab gives kind 11; with
        // no row the result is 1 or 10.
        const int row = wahlpflicht ? wahlpflichtliste->currentRow() : sonstigeliste->currentRow();
        const int kind = row < 0 ? (wahlpflicht ? 1 : 10) : (wahlpflicht ? row + 1 : row + 11);
        m_kind = kind;
        m_changed = false;
        uebernehmenbtn->setEnabled(false);
        m_working = kind == 10 ? WinLdSelection{} : m_state.Auswahl[static_cast<std::size_t>(kind)];
        if (kind == 10)
            ResetWinLdSelection(m_working);
        // The units are worked out from the three sets on the present work copy; chooseKind()
        // instead takes over the stored units as they are.
        m_working.Einheiten = UnitsOfWinLdSelection(*m_work, m_working);
        showWorkingSelection();
        speichernbtn->setEnabled(false);
        break;
    }
    // The search starts over: without subjects suchenbtn stays off, and gruppenliste is hidden
    // until FindMergeGroups() finds something.
    case 5:
        ClearSet(m_mergeSubjects);
        faecheredit->setText(ldExportQ(describe(EntityKind::Subjects, m_mergeSubjects)));
        suchenbtn->setEnabled(false);
        gruppenliste->hide();
        speichernbtn->setEnabled(false);
        break;
    // Here weiterbtn closes the window. It reads "Abbrechen" until ExportFile() has written a file
    // and changes it to "Ende".
    case 6:
        weiterbtn->setText(QStringLiteral("Abbrechen"));
        speichernbtn->setText(QStringLiteral("Exportdatei erzeugen"));
        break;
    default:
        break;
    }
}

// The classes of school 1 are not read here, because klassenSchule1DblClick() already puts that
// set into m_state.
void TLD_Export::storeSchoolData()
{
    m_state.Schulen.Schule1.Schulnummer = platform::fromQString(schulnummer1->text());
    m_state.Schulen.Schule1.Schulart = platform::fromQString(schulart1->text());
    m_state.Schulen.Schule2.Schulnummer = platform::fromQString(schulnummer2->text());
    m_state.Schulen.Schule2.Schulart = platform::fromQString(schulart2->text());
}

// Cancelling changes nothing. A chosen name is kept as the comparison path even when the write
// fails, so the next attempt starts with it.
void TLD_Export::saveComparisonFile()
{
    const QString chosen = ChooseExchangeFile(this, "WinLdVergleichSpeichern", "Speichern der Vergleichsdatei", kLdExportIniFilter,
                                              m_comparisonPath, true, "ini");
    if (chosen.isEmpty())
        return;
    m_comparisonPath = platform::fromQString(chosen);
    std::string error;
    if (!WriteWinLdExportNameMap(*m_data, PathFromSettingsText(m_comparisonPath), &error))
        ShowWarning("Die Datei " + m_comparisonPath + " konnte nicht gespeichert werden:\r" + error);
}

// Finishes the work of the step being left, sets the next one and lets ShowStep() draw it. Step 6
// has no successor and closes the window with Accepted, whereas abbrechenbtn ends with Rejected.
void TLD_Export::WeiterClick()
{
    switch (m_step) {
    case 1:
        // The chosen file just tells the folder: for a path ending in daten/stdfach.txt the reader
        // is given the folder daten.
        if (winldcb->isChecked())
            ReadWinLdFilesForExport(*m_data, PathFromSettingsText(m_subjectPath).parent_path());
        // Names from the file go in before CompleteWinLdExportMap runs. Without the box the map is
        // completed all the same, and step 2 with the name grid is left out.
        if (vergcb->isChecked()) {
            ReadWinLdExportNameMap(*m_data, PathFromSettingsText(m_comparisonPath));
            CompleteWinLdExportMap(*m_work, *m_data);
            m_step = 2;
        } else {
            CompleteWinLdExportMap(*m_work, *m_data);
            m_step = 3;
        }
        break;
    case 2:
        if (ConfirmYesNo("Soll die Vergleichsdatei gespeichert werden?"))
            saveComparisonFile();
        m_step = 3;
        break;
    case 3:
        // Moving on from step 3 clears the merge page of step 5, both its widgets and the groups
        // in m_state, so that a new choice of units does not start with groups found earlier.
        detailmemo->clear();
        zusammencb->setChecked(false);
        faecherbox->hide();
        m_state.Zusammenfassungen.clear();
        gruppenliste->clear();
        m_step = 4;
        break;
    case 4:
    case 5:
        ++m_step;
        break;
    default:
        done(QDialog::Accepted);
        return;
    }
    ShowStep();
}

void TLD_Export::ZurueckClick()
{
    if (m_step <= 1)
        return;
    --m_step;
    ShowStep();
}

// One button with two meanings. ShowStep() labels it and disables it in steps 1, 3, 4 and 5, so
// those need no branch here.
void TLD_Export::SpeichernClick()
{
    if (m_step == 2)
        saveComparisonFile();
    else if (m_step == 6)
        ExportFile();
}

void TLD_Export::vergcbClick()
{
    vergleichzeile->setVisible(vergcb->isChecked());
    if (vergcb->isChecked())
        LoadComparisonFile();
}

// Cancelling keeps the old path. An existing file is offered as the starting choice, otherwise the
// pattern *.ini; the chosen file is loaded at once if the box is ticked.
void TLD_Export::aendernVergleichClick()
{
    const QString chosen = ChooseExchangeFile(this, "WinLdVergleichOeffnen", "\xD6" "ffnen einer Vergleichsdatei", kLdExportIniFilter,
                                              ExchangeFileExists(m_comparisonPath) ? m_comparisonPath : "*.ini", false, nullptr);
    if (chosen.isEmpty())
        return;
    m_comparisonPath = platform::fromQString(chosen);
    vergleichedit->setText(ldExportQ(m_comparisonPath));
    if (vergcb->isChecked())
        LoadComparisonFile();
}

void TLD_Export::aendernWinLdClick()
{
    const QString chosen = ChooseExchangeFile(this, "WinLdExportOeffnen", "\xD6" "ffnen der Exportdatei",
                                              {QStringLiteral("Exportdatei aus WinLD (*.txt)")},
                                              ExchangeFileExists(m_subjectPath) ? m_subjectPath : "*.txt", false, nullptr);
    if (chosen.isEmpty())
        return;
    m_subjectPath = platform::fromQString(chosen);
    winldedit->setText(ldExportQ(m_subjectPath));
}

// The set is edited as a copy, so leaving the selection window without a result keeps m_state as
// it was. The other set editors below work the same way.
void TLD_Export::klassenSchule1DblClick()
{
    TAuswahlMenge set = m_state.Schulen.KlassenSchule1;
    if (!SelectEntitySetOwned(this, *m_work, set, EntityKind::Classes))
        return;
    m_state.Schulen.KlassenSchule1 = set;
    klassen1edit->setText(ldExportQ(describe(EntityKind::Classes, set)));
}

// Lists the members of units and records which unit each row stands for: with units 3 and 7 the
// list has rows 0 and 1 and numbers holds {3, 7}, so a tick in row 1 means unit 7. List and
// numbers must be filled together, as unitTicked() and workingUnitTicked() look up by row.
void TLD_Export::fillUnitList(QListWidget& list, const TAuswahlMenge& units, std::vector<std::uint16_t>& numbers)
{
    m_filling = true;
    list.clear();
    numbers.clear();
    for (std::size_t u = 1; u <= m_work->EinheitenZahl; ++u) {
        if (!IsSetMember(u, units))
            continue;
        auto* item = new QListWidgetItem(ldExportQ(FormatUnitText(*m_work, static_cast<int>(u))), &list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // Each listed unit is a member of the set, hence ticked from the start; one the user
        // unticks stays visible until the next fill leaves it out.
        item->setCheckState(Qt::Checked);
        numbers.push_back(static_cast<std::uint16_t>(u));
    }
    m_filling = false;
}

// m_units0 belongs to einheiten0 and m_unitsW to einheitenW; mixing the pairs would send ticks to
// the wrong units.
void TLD_Export::showSelection0()
{
    const WinLdSelection& s = m_state.Auswahl[0];
    lehrer0edit->setText(ldExportQ(describe(EntityKind::Teachers, s.Lehrer)));
    klassen0edit->setText(ldExportQ(describe(EntityKind::Classes, s.Klassen)));
    faecher0edit->setText(ldExportQ(describe(EntityKind::Subjects, s.Faecher)));
    fillUnitList(*einheiten0, s.Einheiten, m_units0);
}

void TLD_Export::showWorkingSelection()
{
    klassenWedit->setText(ldExportQ(describe(EntityKind::Classes, m_working.Klassen)));
    lehrerWedit->setText(ldExportQ(describe(EntityKind::Teachers, m_working.Lehrer)));
    faecherWedit->setText(ldExportQ(describe(EntityKind::Subjects, m_working.Faecher)));
    fillUnitList(*einheitenW, m_working.Einheiten, m_unitsW);
}

// Ticking the box resets selection 0, so that a choice made earlier does not stay in force behind
// the hidden panel. Unticking shows the panel with the selection as it stands.
void TLD_Export::alleCheckClick()
{
    auswahlpanel->setVisible(!allecb->isChecked());
    if (allecb->isChecked()) {
        ResetWinLdSelection(m_state.Auswahl[0]);
        showSelection0();
    }
}

// which picks teachers, classes or subjects as 0, 1 or 2; other values are clamped, so 5 means
// subjects. The two arrays have to keep the same order, or a set would be edited with the wrong
// kind.
void TLD_Export::EditSelectionSet(int which)
{
    WinLdSelection& s = m_state.Auswahl[0];
    TAuswahlMenge* sets[] = {&s.Lehrer, &s.Klassen, &s.Faecher};
    const TKLRArt kinds[] = {EntityKind::Teachers, EntityKind::Classes, EntityKind::Subjects};
    TAuswahlMenge& target = *sets[std::clamp(which, 0, 2)];
    TAuswahlMenge set = target;
    if (!SelectEntitySetOwned(this, *m_work, set, kinds[std::clamp(which, 0, 2)]))
        return;
    if (!AreSetsEqual(set, target)) {
        m_changed = true;
        uebernehmenbtn->setEnabled(true);
    }
    target = set;
    // The units chosen by the three sets are the ones not exported.
    s.Einheiten = UnitsOfWinLdSelection(*m_work, s);
    showSelection0();
}

// Changes m_state directly, with no button to confirm it. The row is translated to a unit number
// through m_units0, and a row outside that table is ignored.
void TLD_Export::unitTicked(int line, bool ticked)
{
    if (line < 0 || line >= static_cast<int>(m_units0.size()))
        return;
    AssignSetMember(m_units0[static_cast<std::size_t>(line)], m_state.Auswahl[0].Einheiten, ticked);
}

// Unticking empties the sets of kinds 1 to kWinLdKindCount, so that hidden choices do not stay in
// m_state. Index 0 is left out because it holds the left-hand selection.
void TLD_Export::besondersCheckClick()
{
    besonderspanel->setVisible(besonderscb->isChecked());
    if (besonderscb->isChecked())
        return;
    for (std::size_t k = 1; k <= kWinLdKindCount; ++k) {
        WinLdSelection& s = m_state.Auswahl[k];
        ClearSet(s.Einheiten);
        ClearSet(s.Klassen);
        ClearSet(s.Lehrer);
        ClearSet(s.Faecher);
    }
}

// Switches the right-hand half to another kind. Pending edits have to be offered first:
// Button6Click() stores m_working under the old m_kind, and both are overwritten below.
void TLD_Export::chooseKind(int kind)
{
    if (m_changed && ConfirmYesNo("Sollen die \xC4nderungen vorher \xFC" "bernommen werden?"))
        Button6Click();
    m_kind = kind;
    m_itemChosen = true;
    m_changed = false;
    uebernehmenbtn->setEnabled(false);
    if (kind >= 11)
        symboledit->clear();
    symboledit->setVisible(kind == 19);
    const WinLdSelection& stored = m_state.Auswahl[static_cast<std::size_t>(kind)];
    m_working = stored;
    showWorkingSelection();
}

// Like EditSelectionSet(), but on m_working: m_state stays as it is until Button6Click().
void TLD_Export::EditWorkingSet(int which)
{
    TAuswahlMenge* sets[] = {&m_working.Lehrer, &m_working.Klassen, &m_working.Faecher};
    const TKLRArt kinds[] = {EntityKind::Teachers, EntityKind::Classes, EntityKind::Subjects};
    TAuswahlMenge& target = *sets[std::clamp(which, 0, 2)];
    TAuswahlMenge set = target;
    if (!SelectEntitySetOwned(this, *m_work, set, kinds[std::clamp(which, 0, 2)]))
        return;
    if (!AreSetsEqual(set, target))
        m_changed = true;
    // m_changed is set but not cleared here, so closing the selection with an equal set leaves
    // earlier edits pending and the button on.
    uebernehmenbtn->setEnabled(m_changed);
    target = set;
    m_working.Einheiten = UnitsOfWinLdSelection(*m_work, m_working);
    showWorkingSelection();
}

void TLD_Export::workingUnitTicked(int line, bool ticked)
{
    if (line < 0 || line >= static_cast<int>(m_unitsW.size()))
        return;
    AssignSetMember(m_unitsW[static_cast<std::size_t>(line)], m_working.Einheiten, ticked);
    m_changed = true;
    uebernehmenbtn->setEnabled(true);
}

// Hands m_working to m_state under the present kind. On refusal m_kind and m_changed stay as they
// were, so the user can correct the selection and try again.
void TLD_Export::Button6Click()
{
    // Before any item was chosen an edited selection belongs to the first kind.
    const int kind = m_kind == 10 && m_changed && !m_itemChosen ? 1 : m_kind;
    // An empty text means accepted; otherwise it is the reason shown to the user. With m_kind at
    // 10, an edit pending and no row picked, kind is 1 here.
    const std::string refused =
        TakeOverWinLdKind(m_state, kind, m_working, platform::fromQString(symboledit->text()));
    if (!refused.empty()) {
        ShowWarning(refused);
        return;
    }
    m_kind = kind;
    m_changed = false;
    uebernehmenbtn->setEnabled(false);
}

void TLD_Export::zusammenCheckClick()
{
    faecherbox->setVisible(zusammencb->isChecked());
    suchenbtn->setEnabled(!IsSetEmpty(m_mergeSubjects));
}

// Reached by a single click as well, since eventFilter() lets a mouse press on this field through.
// Without subjects the search stays disabled.
void TLD_Export::faecherDblClick()
{
    TAuswahlMenge set = m_mergeSubjects;
    if (!SelectEntitySetOwned(this, *m_work, set, EntityKind::Subjects))
        return;
    m_mergeSubjects = set;
    faecheredit->setText(ldExportQ(describe(EntityKind::Subjects, set)));
    suchenbtn->setEnabled(!IsSetEmpty(set));
}

// Replaces the groups in m_state, ticks included. Row i of gruppenliste stands for element i of
// Zusammenfassungen; groupClicked() and groupTicked() index by that.
void TLD_Export::FindMergeGroups()
{
    if (IsSetEmpty(m_mergeSubjects))
        return;
    WinLdMergeSearch search = FindWinLdMergeGroups(*m_work, m_mergeSubjects);
    m_state.Zusammenfassungen = std::move(search.groups);
    m_filling = true;
    gruppenliste->clear();
    // Bounded by both sizes, so that no row lacks its group: 3 lines and 2 groups would give 2
    // rows.
    for (std::size_t i = 0; i < search.lines.size() && i < m_state.Zusammenfassungen.size(); ++i) {
        auto* item = new QListWidgetItem(ldExportQ(search.lines[i]), gruppenliste);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
        // Red marks groups without the GleicheKlassen flag; groupClicked() uses the same colour
        // for the details.
        item->setForeground(m_state.Zusammenfassungen[i].GleicheKlassen ? QColor(Qt::black) : QColor(Qt::red));
    }
    m_filling = false;
    detailmemo->clear();
    if (gruppenliste->count() == 0) {
        gruppenliste->hide();
        ShowWarning("Es wurden keine geeigneten Einheitengruppen gefunden");
        return;
    }
    gruppenliste->show();
}

void TLD_Export::groupClicked(int line)
{
    if (line < 0 || line >= static_cast<int>(m_state.Zusammenfassungen.size()))
        return;
    const WinLdMergeGroup& g = m_state.Zusammenfassungen[static_cast<std::size_t>(line)];
    detailmemo->setPlainText(joined(WinLdMergeGroupDetail(*m_work, g)));
    QPalette palette = detailmemo->palette();
    // The normal colour is set explicitly, as the memo may still be red from the group clicked
    // before.
    palette.setColor(QPalette::Text, g.GleicheKlassen ? palette.color(QPalette::WindowText) : QColor(Qt::red));
    detailmemo->setPalette(palette);
}

void TLD_Export::groupTicked(int line, bool ticked)
{
    if (line >= 0 && line < static_cast<int>(m_state.Zusammenfassungen.size()))
        m_state.Zusammenfassungen[static_cast<std::size_t>(line)].Angehakt = ticked;
}

void TLD_Export::ShowPreview()
{
    vorschaumemo->setPlainText(joined(WinLdExportPreview(*m_work, *m_data, m_state)));
}

// A cancelled choice and a failed write both leave the buttons as they are, so the export can be
// tried again. After success weiterbtn reads "Ende" and speichernbtn goes off, until ShowStep()
// sets them up again.
void TLD_Export::ExportFile()
{
    hinweise->clear();
    const QString chosen = ChooseExchangeFile(this, "WinLdExportSpeichern", "Export aus KORVA - Import nach WinLD",
                                              {QStringLiteral("Textdateien (*.txt)")}, m_exportPath, true, "txt");
    if (chosen.isEmpty())
        return;
    m_exportPath = platform::fromQString(chosen);
    std::string message;
    if (!WriteWinLdExport(*m_work, *m_data, m_state, PathFromSettingsText(m_exportPath), &message)) {
        ShowWarning(message);
        return;
    }
    weiterbtn->setText(QStringLiteral("Ende"));
    speichernbtn->setEnabled(false);
}

// Opens the choice belonging to a read-only field. A double click counts for each field in the
// chain below, a plain press just for faecheredit and winldedit; other events go on to the base
// class.
bool TLD_Export::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonDblClick && !(event->type() == QEvent::MouseButtonPress &&
                                                          (watched == faecheredit || watched == winldedit)))
        return platform::FormWindow<QDialog>::eventFilter(watched, event);
    if (watched == winldedit)
        aendernWinLdClick();
    else if (watched == klassen1edit)
        klassenSchule1DblClick();
    else if (watched == lehrer0edit)
        EditSelectionSet(0);
    else if (watched == klassen0edit)
        EditSelectionSet(1);
    else if (watched == faecher0edit)
        EditSelectionSet(2);
    else if (watched == lehrerWedit)
        EditWorkingSet(0);
    else if (watched == klassenWedit)
        EditWorkingSet(1);
    else if (watched == faecherWedit)
        EditWorkingSet(2);
    else if (watched == faecheredit)
        faecherDblClick();
    else
        return platform::FormWindow<QDialog>::eventFilter(watched, event);
    return true;
}

// StoredPane::Last is the hint pane on the right, matching where the constructor puts split1.
void TLD_Export::saveSettings()
{
    const QList<int> sizes = m_split->sizes();
    SaveExchangeWindowSettings(programState().MainIniFile, *this, kLdExportSection, {sizes.begin(), sizes.end()}, StoredPane::Last,
                               m_settingsSaved);
}

// Saves before the base call closes the window; the destructor saves too, for a window that is
// destroyed without done().
void TLD_Export::done(int result)
{
    saveSettings();
    platform::FormWindow<QDialog>::done(result);
}

} // namespace korva::exchange
