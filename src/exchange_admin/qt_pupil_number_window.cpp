/*
 * Reads an ASV pupil export, matches its classes and subjects with the plan, takes over pupil
 * numbers and distributes pupils over split subjects. The window edits m_work, a working copy it
 * owns, through m_import; the caller's plan m_open is replaced by a copy of it when the user
 * accepts. loadFile unlocks the second page and the buttons, and showTables refreshes the grids
 * and the unit list after a load or a merge. Import rows, pupils and set members count from 1,
 * grid rows from 0. m_protocol and m_distribution hold the lines that are shown, saved and
 * printed.
 */
#include "exchange_admin/qt_pupil_number_window.h"
#include "exchange_admin/qt_file_choice.h"

#include "exchange_admin/asv_interface_logic.h"
#include "exchange_admin/exchange_encoding.h"
#include "exchange_admin/split_subject_distribution.h"
#include "plandata/entity_kinds.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"
#include "planviews/view_services.h"
#include "platform/dialog_service.h"
#include "platform/files.h"
#include "platform/qt_text.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korva::exchange {

namespace {

constexpr const char* kSplitSection = "GeteilteFaecher";
constexpr const char* kSplitManualPage = "k_fteilung.html";
// Positions in asv_kgrid, the two columns the user may edit. They must follow the order of the
// headings set in buildClassGroup.
constexpr int kZusColumn = 2;
constexpr int kPlanClassColumn = 3;

QString splitQ(std::string_view text)
{
    return platform::toQString(text);
}

// Without auto-default, Enter typed while editing a grid cell does not press a button of the
// dialog.
QPushButton* splitButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(splitQ(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

const char* const kNotes =
    "Hinweise:\n\n"
    "H\xE4ufig werden in der ASV Klassen st\xE4rker in Teilklassen zerlegt als im Stundenplan.\n"
    "ASV-Teilklassen k\xF6nnen deshalb in diesem Modul vor der Auswertung zusammengelegt werden.\n\n"
    "Dazu gibt es zwei M\xF6glichkeiten:\n"
    "a) Man w\xE4hlt in einer Liste aus, f\xFCr welche Klassen alle Teilklassen zusammengelegt werden.\n"
    "b)  Man tr\xE4gt in einer Spalte der Klassenliste einen neuen Klassenbzeichner f\xFCr die Teilklassen ein, die "
    "zusammengelegt werden sollen.\n\n"
    "Vgl. Sie dazu auch die  Online-Hilfe zu diesem Modul.";

} // namespace

// Takes ownership of the working copy. m_import is built on *m_work and the labels come from
// buildLayout, so the copy must be in place first and showSelections runs last.
Tsdzahlenform::Tsdzahlenform(tdaten2& plan, std::unique_ptr<tdaten2> work, QWidget* owner)
    : platform::FormWindow<QDialog>(owner), m_open(plan), m_work(std::move(work))
{
    setObjectName(QString::fromLatin1(kPupilImportWindowName));
    setWindowTitle(splitQ("ASV Sch\xFClerimport / Geteilte F\xE4" "cher"));
    m_import = std::make_unique<AsvPupilImport>(*m_work);
    buildLayout();
    resize(900, 520);
    // A starting position for a window without stored placement; the calls below may move it
    // again.
    move(100, y());
    if (programState().MainIniFile)
        RestoreFormPlacement(*programState().MainIniFile, *this, kSplitSection);
    else
        platform::centreBelowStrip(*this);
    showSelections();
}

// Saves the placement if done() did not run, then takes the import down before the plan data it
// was built on. FreePlanData comes before the unique_ptr deletes the structure itself.
Tsdzahlenform::~Tsdzahlenform()
{
    if (!m_closed)
        saveSettings();
    m_import.reset();
    if (m_work)
        FreePlanData(*m_work);
}

void Tsdzahlenform::buildLayout()
{
    auto* outer = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    outer->addWidget(PageControl1, 1);

    // The import page must be added first: the distribution page is addressed as tab 1. The bottom
    // row comes last because it disables buttons that the import page creates.
    buildImportPage();
    buildDistributionPage();
    buildBottomRow(outer);
}

// Page 1: reading the file and the pupil numbers.
void Tsdzahlenform::buildImportPage()
{
    // Lays the page out with file and selection groups on the left; the larger right part is
    // shared by the instructions and the mapping panel.
    auto* page = new QWidget(PageControl1);
    auto* grid = new QGridLayout(page);
    auto* open = new QGroupBox(splitQ("1) ASV-Exportdatei \xF6" "ffnen"), page);
    auto* openLayout = new QVBoxLayout(open);
    asvexp_laden = splitButton(open, "asvexp_laden", "ASV-Exportdatei \xF6" "ffnen ...");
    importedLabel = new QLabel(splitQ("0 Sch\xFCler importiert"), open);
    importedLabel->setObjectName(QStringLiteral("importedLabel"));
    openLayout->addWidget(asvexp_laden);
    openLayout->addWidget(importedLabel);
    connect(asvexp_laden, &QPushButton::clicked, this, [this] { asvexp_ladenClick(); });
    grid->addWidget(open, 0, 0);

    auto* selections = new QGroupBox(page);
    auto* selLayout = new QVBoxLayout(selections);
    // Makes one caption and its clickable label, and stores the label through the pointer
    // reference. QLabel has no click signal, so eventFilter of this window receives the mouse
    // events.
    auto selection = [&](const char* caption, QLabel*& label, const char* name, const char* hint) {
        selLayout->addWidget(new QLabel(splitQ(caption), selections));
        label = new QLabel(selections);
        label->setObjectName(QString::fromLatin1(name));
        label->setWordWrap(true);
        label->setToolTip(splitQ(hint));
        label->installEventFilter(this);
        selLayout->addWidget(label);
    };
    selection("Folgende Jahrgangsstufen beachten:", gradesLabel, "gradesLabel", "Mit Klick \xE4ndern");
    selection("Folgende Klassen beachten:", classesLabel, "classesLabel", "Mit Doppelklick \xE4ndern");
    selection("Folgende F\xE4" "cher beachten:", subjectsLabel, "subjectsLabel", "Mit Doppelklick \xE4ndern");
    grid->addWidget(selections, 1, 0);

    instructions = new QLabel(splitQ(std::string("Erzeugen Sie zun\xE4" "chst die ASV-Exportdatei mit Hilfe des Berichts "
                                                 "ASV_KORVA_Schueler\n\n") + kNotes),
                              page);
    instructions->setObjectName(QStringLiteral("instructions"));
    instructions->setWordWrap(true);
    instructions->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    grid->addWidget(instructions, 0, 1, 3, 3);

    // The mapping panel takes the same grid cells as the instructions. Just one of them is shown
    // at a time: loadFile hides the instructions and showTables shows the panel.
    buildMappingPanel(page);
    grid->addWidget(mappingPanel, 0, 1, 3, 3);
    mappingPanel->hide();
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(3, 1);
    PageControl1->addTab(page, QStringLiteral("ASV - Exportdatei einlesen"));
}

// The matching of classes and subjects, the transfer and the protocol, shown once a file is read.
void Tsdzahlenform::buildMappingPanel(QWidget* page)
{
    // The children are created before any data exists; showTables fills them. The class group
    // comes first and spans both rows of the left column.
    mappingPanel = new QWidget(page);
    mappingPanel->setObjectName(QStringLiteral("mappingPanel"));
    auto* mapping = new QGridLayout(mappingPanel);
    mapping->setContentsMargins(0, 0, 0, 0);
    buildClassGroup(mapping);
    auto* subjectGroup = new QGroupBox(splitQ("3) F\xE4" "cherbezeichner abgleichen"), mappingPanel);
    auto* subjectLayout = new QVBoxLayout(subjectGroup);
    subjectLayout->addWidget(new QLabel(splitQ("Korva-Fach mit Doppel-\nklick bearbeiten"), subjectGroup));
    asv_fgrid = new QTableWidget(0, 2, subjectGroup);
    asv_fgrid->setObjectName(QStringLiteral("asv_fgrid"));
    asv_fgrid->setHorizontalHeaderLabels({QStringLiteral("ASV-Fach"), QStringLiteral("KORVA-Fach")});
    asv_fgrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    asv_fgrid->verticalHeader()->hide();
    asv_fgrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    subjectLayout->addWidget(asv_fgrid);
    // The column is ignored, so a double click on the ASV subject works like one on the KORVA
    // subject beside it.
    connect(asv_fgrid, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { subjectGridDoubleClick(r); });
    mapping->addWidget(subjectGroup, 0, 1);

    auto* unitsGroup = new QGroupBox(splitQ("Einheiten mit ASV-F\xE4" "chern"), mappingPanel);
    auto* unitsLayout = new QVBoxLayout(unitsGroup);
    FListbox1 = new QListWidget(unitsGroup);
    FListbox1->setObjectName(QStringLiteral("FListbox1"));
    unitsLayout->addWidget(FListbox1);
    // Arrow keys change the current row too, so the pupil list follows the keyboard as well as the
    // mouse.
    connect(FListbox1, &QListWidget::currentRowChanged, this, [this](int row) { FListbox1Click(row); });
    mapping->addWidget(unitsGroup, 0, 2);

    transferGroup = new QGroupBox(mappingPanel);
    transferGroup->setObjectName(QStringLiteral("transferGroup"));
    auto* transferLayout = new QVBoxLayout(transferGroup);
    auto* hint = new QLabel(splitQ("Zuerst die Klassen- und F\xE4" "cherzuordnungen pr\xFC" "fen bzw.eingeben!"), transferGroup);
    hint->setWordWrap(true);
    transferLayout->addWidget(hint);
    auto* explain = new QLabel(splitQ("Aus der ASV-Exportdatei k\xF6nnen Sch\xFClerzahlen f\xFCr Klassen und  Einheiten "
                                      "\xFC" "bernommen werden.\nF\xFCr Einheiten von geteilten F\xE4" "chern wechseln Sie "
                                      "bitte auf die entsprechende Registerseite in diesemModul."),
                               transferGroup);
    explain->setWordWrap(true);
    transferLayout->addWidget(explain);
    SzUebernehmenBtn = splitButton(transferGroup, "SzUebernehmenBtn", "4) Sch\xFClerzahlen \xFC" "bernehmen");
    transferLayout->addWidget(SzUebernehmenBtn);
    allecb = new QCheckBox(splitQ("Nur \xC4nderungen zeigen"), transferGroup);
    allecb->setObjectName(QStringLiteral("allecb"));
    transferLayout->addWidget(allecb);
    connect(SzUebernehmenBtn, &QPushButton::clicked, this, [this] { SzUebernehmenBtnClick(); });
    mapping->addWidget(transferGroup, 1, 1);

    auto* protocolGroup = new QGroupBox(splitQ("Sch\xFCler in Klasse und Fach / Protokoll"), mappingPanel);
    auto* protocolLayout = new QVBoxLayout(protocolGroup);
    ListBox1 = new QListWidget(protocolGroup);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    protocolLayout->addWidget(ListBox1);
    QPushButton* saveProtocol = splitButton(protocolGroup, "ProtokollSpeichernBtn", "Protokoll in Datei speichern");
    QPushButton* printProtocol = splitButton(protocolGroup, "ProtokollDruckenBtn", "Protokoll drucken");
    // Asked once, while the window is being built; a print service registered later would not
    // enable this button.
    printProtocol->setEnabled(static_cast<bool>(viewServices().printProtocol));
    protocolLayout->addWidget(saveProtocol);
    protocolLayout->addWidget(printProtocol);
    connect(saveProtocol, &QPushButton::clicked, this, [this] { saveProtocolClick(); });
    // The handler captures the window, not the lines, so it prints the protocol as it stands at
    // the time of the click.
    connect(printProtocol, &QPushButton::clicked, this, [this] { print(m_protocol); });
    mapping->addWidget(protocolGroup, 1, 2);
}

// "2) Klassenbezeichner abgleichen", with the list of partial classes to merge.
void Tsdzahlenform::buildClassGroup(QGridLayout* mapping)
{
    classGroup = new QGroupBox(QStringLiteral("2) Klassenbezeichner abgleichen"), mappingPanel);
    auto* classLayout = new QVBoxLayout(classGroup);
    // The number of columns appears in the headings, in the widths and in fillClassGrid's cells;
    // change all of them together.
    asv_kgrid = new QTableWidget(0, 8, classGroup);
    asv_kgrid->setObjectName(QStringLiteral("asv_kgrid"));
    asv_kgrid->setHorizontalHeaderLabels({QStringLiteral("ASV-KL."), QStringLiteral("ASV-Gru."), QStringLiteral("ZUS"),
                                          QStringLiteral("KORVA-Kl."), QStringLiteral("ASV_SZ"), QStringLiteral("SZ m"),
                                          QStringLiteral("SZ w"), QStringLiteral("Ko.SZ")});
    // The widths add up to 375 pixels, which stays below the minimum width of 408 that loadFile
    // gives the group.
    const int widths[] = {65, 50, 50, 50, 40, 40, 40, 40};
    for (int c = 0; c < 8; ++c)
        asv_kgrid->setColumnWidth(c, widths[c]);
    asv_kgrid->verticalHeader()->hide();
    asv_kgrid->setSelectionMode(QAbstractItemView::SingleSelection);
    classLayout->addWidget(asv_kgrid, 1);
    auto* mergeButtons = new QHBoxLayout;
    ZusammenBtn = splitButton(classGroup, "ZusammenBtn", "Klassen mit Teilklassen anzeigen");
    AenderungenBtn = splitButton(classGroup, "AenderungenBtn", "Markierte Kl. zusammenlegen");
    AenderungenBtn->setToolTip(splitQ("Klassen mit dem gleichen Bezeichner in der Spalte Zus. zusammenlegen"));
    mergeButtons->addWidget(ZusammenBtn, 1);
    mergeButtons->addWidget(AenderungenBtn, 1);
    classLayout->addLayout(mergeButtons);
    // The list of partial classes with its buttons stays hidden until ZusammenBtnClick fills it;
    // merging or " X " hides it again.
    partialPanel = new QWidget(classGroup);
    auto* partial = new QVBoxLayout(partialPanel);
    partial->setContentsMargins(0, 0, 0, 0);
    CLTeilklassen = new QListWidget(partialPanel);
    CLTeilklassen->setObjectName(QStringLiteral("CLTeilklassen"));
    partial->addWidget(CLTeilklassen);
    auto* partialButtons = new QHBoxLayout;
    QPushButton* all = splitButton(partialPanel, "AlleBtn", "Alle");
    QPushButton* none = splitButton(partialPanel, "KeineBtn", "Keine");
    QPushButton* merge = splitButton(partialPanel, "Button11", "Zusammenlegen ausf\xFChren");
    QPushButton* hide = splitButton(partialPanel, "HideBtn", " X ");
    hide->setToolTip(QStringLiteral("Liste ausblenden"));
    partialButtons->addWidget(all, 1);
    partialButtons->addWidget(none, 1);
    partialButtons->addWidget(merge, 2);
    partialButtons->addWidget(hide);
    partial->addLayout(partialButtons);
    classLayout->addWidget(partialPanel);
    partialPanel->hide();
    // Captures just the window pointer, so the copies kept by the two connections remain valid
    // after this function returns.
    auto tickAll = [this](bool on) {
        for (int i = 0; i < CLTeilklassen->count(); ++i)
            CLTeilklassen->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    connect(all, &QPushButton::clicked, this, [tickAll] { tickAll(true); });
    connect(none, &QPushButton::clicked, this, [tickAll] { tickAll(false); });
    connect(merge, &QPushButton::clicked, this, [this] { Button11Click(); });
    connect(hide, &QPushButton::clicked, partialPanel, &QWidget::hide);
    connect(ZusammenBtn, &QPushButton::clicked, this, [this] { ZusammenBtnClick(); });
    connect(AenderungenBtn, &QPushButton::clicked, this, [this] { AenderungenBtnClick(); });
    connect(asv_kgrid, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) { classGridDoubleClick(r, c); });
    // cellChanged also fires when the program sets a cell. m_filling keeps fillClassGrid's own
    // writes out of the handler, while classGridDoubleClick relies on this signal.
    connect(asv_kgrid, &QTableWidget::cellChanged, this, [this](int r, int c) { classGridEdited(r, c); });
    mapping->addWidget(classGroup, 0, 0, 2, 1);
}

// Page 2: split subjects.
void Tsdzahlenform::buildDistributionPage()
{
    // The left side lists the split subjects and previews one of them; the right side makes, saves
    // and prints the list for all of them.
    distributionPage = new QWidget(PageControl1);
    auto* dist = new QGridLayout(distributionPage);
    auto* explanation = new QLabel(splitQ("Mit diesem Programmteil k\xF6nnen die Sch\xFCler in Kopplungen mit F\xE4" "chern, "
                                          "die in einer Klasse auf mehrere Lehrkr\xE4" "fte verteilt sind, so gruppiert "
                                          "werden, dass die Gruppenst\xE4rken m\xF6glichst ausgewogen sind."),
                                   distributionPage);
    explanation->setWordWrap(true);
    dist->addWidget(explanation, 0, 0, 1, 2);
    auto* splitGroup = new QGroupBox(splitQ("Geteilte F\xE4" "cher"), distributionPage);
    auto* splitLayout = new QVBoxLayout(splitGroup);
    QPushButton* listSplit = splitButton(splitGroup, "GeteilteFaecherBtn", "Geteilte F\xE4" "cher auflisten");
    FListbox2 = new QListWidget(splitGroup);
    FListbox2->setObjectName(QStringLiteral("FListbox2"));
    QPushButton* printSplit = splitButton(splitGroup, "Button14", "Liste drucken");
    printSplit->setEnabled(static_cast<bool>(viewServices().printProtocol));
    splitLayout->addWidget(listSplit);
    splitLayout->addWidget(FListbox2, 1);
    splitLayout->addWidget(printSplit);
    connect(listSplit, &QPushButton::clicked, this, [this] { GeteilteFaecherBtnClick(); });
    connect(FListbox2, &QListWidget::currentRowChanged, this, [this](int row) { FListbox2Click(row); });
    // The split subjects have no line vector of their own, so the printout is gathered from the
    // list widget.
    connect(printSplit, &QPushButton::clicked, this, [this] {
        std::vector<std::string> lines;
        for (int i = 0; i < FListbox2->count(); ++i)
            lines.push_back(platform::fromQString(FListbox2->item(i)->text()));
        print(lines);
    });
    dist->addWidget(splitGroup, 1, 0);
    auto* resultGroup = new QGroupBox(splitQ("Verteilung der Sch\xFCler"), distributionPage);
    auto* resultLayout = new QVBoxLayout(resultGroup);
    ListBox5 = new QListWidget(resultGroup);
    ListBox5->setObjectName(QStringLiteral("ListBox5"));
    // The style hint lets Qt fall back on another typewriter font if none is called Monospace, so
    // columns padded with spaces stay aligned.
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    ListBox5->setFont(fixed);
    resultLayout->addWidget(ListBox5, 1);
    auto* formatGroup = new QGroupBox(QStringLiteral("Format der Ausgabe"), resultGroup);
    auto* formatLayout = new QHBoxLayout(formatGroup);
    // Radio buttons with the same parent exclude each other, so looking at csvFormat is enough to
    // know the format.
    textFormat = new QRadioButton(QStringLiteral("Text"), formatGroup);
    csvFormat = new QRadioButton(QStringLiteral("CSV mit \";\" als Trennzeichen"), formatGroup);
    csvFormat->setChecked(true);
    formatLayout->addWidget(textFormat);
    formatLayout->addWidget(csvFormat);
    resultLayout->addWidget(formatGroup);
    setzencb = new QCheckBox(QStringLiteral("Neue SZ in Einheiten eintragen"), resultGroup);
    setzencb->setObjectName(QStringLiteral("setzencb"));
    resultLayout->addWidget(setzencb);
    auto* resultButtons = new QHBoxLayout;
    QPushButton* make = splitButton(resultGroup, "Button12", "Geteilte F\xE4" "cher - Liste erzeugen");
    QPushButton* save = splitButton(resultGroup, "Button13", "Liste in Datei speichern");
    QPushButton* printList = splitButton(resultGroup, "Button15", "Liste drucken");
    printList->setEnabled(static_cast<bool>(viewServices().printProtocol));
    resultButtons->addWidget(make);
    resultButtons->addWidget(save);
    resultButtons->addWidget(printList);
    resultLayout->addLayout(resultButtons);
    connect(make, &QPushButton::clicked, this, [this] { Button12Click(); });
    connect(save, &QPushButton::clicked, this, [this] { Button13Click(); });
    connect(printList, &QPushButton::clicked, this, [this] { print(m_distribution); });
    dist->addWidget(resultGroup, 1, 1);
    dist->setColumnStretch(1, 2);
    PageControl1->addTab(distributionPage, splitQ("Verteilung der Sch\xFCler f\xFCr geteilte F\xE4" "cher"));
    // The page needs imported pupils, so its tab appears after the first successful loadFile.
    PageControl1->setTabVisible(1, false);
}

void Tsdzahlenform::buildBottomRow(QVBoxLayout* outer)
{
    auto* bottom = new QHBoxLayout;
    Button7 = splitButton(this, "Button7", "\xC4nderungen \xFC" "bernehmen und Fenster schlie\xDF" "en");
    Button9 = splitButton(this, "Button9", "Abbrechen ohne Daten\xFC" "bernahme");
    Button6 = splitButton(this, "Button6", "Ge\xE4nderten Import neu abspeichern");
    QPushButton* help = splitButton(this, "HilfeBtn", "Hilfe");
    for (QPushButton* b : {Button7, Button9, Button6, help})
        bottom->addWidget(b);
    bottom->addStretch(1);
    outer->addLayout(bottom);
    // Nothing can be accepted, saved or merged before a file is read. loadFile enables Button7 and
    // Button6, showTables decides on ZusammenBtn, and updateMergeButton on AenderungenBtn.
    Button7->setEnabled(false);
    Button6->setEnabled(false);
    AenderungenBtn->setEnabled(false);
    ZusammenBtn->setEnabled(false);
    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    // Leaves without ReplacePlanWithCopy; the destructor then frees the working copy and the edits
    // in it.
    connect(Button9, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(help, &QPushButton::clicked, this, [] { ShowManualTopic(kSplitManualPage); });
}

// Writes the three selection sets of m_import into their labels. Code that changes a set must call
// this, since the labels do not follow by themselves.
void Tsdzahlenform::showSelections()
{
    gradesLabel->setText(splitQ(DescribeSelectionSet(*m_work, EntityKind::Numbers, m_import->grades)));
    classesLabel->setText(splitQ(DescribeSelectionSet(*m_work, EntityKind::Classes, m_import->classes)));
    subjectsLabel->setText(splitQ(DescribeSelectionSet(*m_work, EntityKind::Subjects, m_import->subjects)));
}

void Tsdzahlenform::asvexp_ladenClick()
{
    // No filter, start or suffix is given, so the dialog opens in Qt's default folder and shows
    // files of all kinds.
    const QString chosen = ChooseExchangeFile(this, "AsvSchuelerOeffnen", "ASV-Exportdatei", {}, {}, false, nullptr);
    if (!chosen.isEmpty())
        loadFile(platform::fromQString(chosen));
}

// Reads, decodes and loads the file, then opens up the rest of the window. Both failures give a
// warning and return false before any widget is touched.
bool Tsdzahlenform::loadFile(const std::string& file)
{
    std::string error;
    const auto data = platform::readWholeFile(PathFromSettingsText(file), 64u << 20, &error);
    if (!data) {
        ShowWarning("Die Datei " + file + " kann nicht gelesen werden: " + error);
        return false;
    }
    if (!m_import->Load(DecodeLines(*data, TextEncoding::Windows1252), error)) {
        ShowWarning(error);
        return false;
    }
    instructions->hide();
    setWindowTitle(splitQ("Sch\xFClerzahlen, geteilte F\xE4" "cher  ASVExport:" + file));
    showTables();
    PageControl1->setTabVisible(1, true);
    importedLabel->setText(splitQ(std::to_string(m_import->pupilCount()) + " Sch\xFCler importiert"));
    // Makes room for the mapping panel but never shrinks the window: a width of 900 becomes 1166,
    // while 1300 stays.
    resize(std::max(width(), 1166), std::max(height(), 590));
    classGroup->setMinimumWidth(408);
    Button7->setEnabled(true);
    Button6->setEnabled(true);
    // An open list of partial classes belongs to the previous file, so it is filled again from the
    // new one.
    if (partialPanel->isVisible())
        ZusammenBtnClick();
    return true;
}

// Common refresh after loading and after both kinds of merging. The number of class rows may have
// changed, so the tables are filled anew rather than patched.
void Tsdzahlenform::showTables()
{
    mappingPanel->show();
    fillClassGrid();
    fillSubjectGrid();
    fillUnitList();
    ZusammenBtn->setEnabled(m_import->HasClassesWithGroups());
    transferGroup->setTitle(splitQ(std::to_string(m_import->pupilCount()) + " Sch\xFCler wurden eingelesen"));
}

// Rebuilds the class grid from the import. The ZUS column always starts empty, so merge names
// typed but not yet applied are lost, and updateMergeButton then turns the merge button off.
void Tsdzahlenform::fillClassGrid()
{
    // While this is set, classGridEdited ignores the signals from setItem; otherwise filling a
    // cell would be taken for user input and written back to the import.
    m_filling = true;
    asv_kgrid->setRowCount(static_cast<int>(m_import->classRowCount()));
    // Import row r goes to grid row r - 1: row 1 fills grid row 0, and the last one is
    // classRowCount() itself.
    for (std::size_t r = 1; r <= m_import->classRowCount(); ++r) {
        const AsvClassRow& row = m_import->classRows[r];
        // A row without a plan class gives a null pointer here; its KORVA class and plan pupil
        // number are then left blank.
        const tkla2* c = m_work->schoolClass(static_cast<std::size_t>(row.planClass));
        const QString cells[] = {splitQ(row.klasse), splitQ(row.gruppe), QString(), c ? splitQ(c->Kuerzel.view()) : QString(),
                                 QString::number(row.pupils), QString::number(row.boys), QString::number(row.girls),
                                 c ? QString::number(c->Schuelerzahl) : QString()};
        for (int col = 0; col < 8; ++col) {
            auto* item = new QTableWidgetItem(cells[col]);
            // Items are editable by default, so the flag is removed from all columns but the two
            // the handler knows.
            if (col != kZusColumn && col != kPlanClassColumn)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (col >= 4)
                item->setForeground(Qt::gray);
            if (col == kZusColumn)
                item->setToolTip(splitQ("Neue Klassenbezeichner f\xFCr das Zusammenlegen eintragen\nBeliebigen Bez. "
                                        "eintragen oder mit Doppelklick ausw\xE4hlen"));
            if (col == kPlanClassColumn)
                item->setToolTip(splitQ("Mit Doppelklick KORVA-Klasse zuordnen"));
            asv_kgrid->setItem(static_cast<int>(r) - 1, col, item);
        }
    }
    m_filling = false;
    updateMergeButton();
}

// Shows each ASV subject with the plan subject it is mapped to, blank if there is none. The table
// has no edit triggers; changes go through subjectGridDoubleClick.
void Tsdzahlenform::fillSubjectGrid()
{
    asv_fgrid->setRowCount(static_cast<int>(m_import->subjectRowCount()));
    for (std::size_t r = 1; r <= m_import->subjectRowCount(); ++r) {
        const AsvSubjectRow& row = m_import->subjectRows[r];
        const TFach* f = m_work->subject(static_cast<std::size_t>(row.planSubject));
        asv_fgrid->setItem(static_cast<int>(r) - 1, 0, new QTableWidgetItem(splitQ(row.code)));
        asv_fgrid->setItem(static_cast<int>(r) - 1, 1, new QTableWidgetItem(f ? splitQ(f->Kuerzel.view()) : QString()));
    }
}

void Tsdzahlenform::fillUnitList()
{
    // The list depends on the current subject mapping, so the mapped subjects are worked out
    // before UnitList is asked.
    m_import->FillMappedSubjects();
    // Refilling is not a click: with the signals blocked FListbox1Click does not run, so protocol
    // lines just written by a transfer stay in place.
    const QSignalBlocker block(FListbox1);
    FListbox1->clear();
    for (const AsvUnitListEntry& e : m_import->UnitList()) {
        auto* item = new QListWidgetItem(splitQ(e.text), FListbox1);
        // The unit number travels with the item, so FListbox1Click need not parse the text.
        item->setData(Qt::UserRole, static_cast<qulonglong>(e.unit));
    }
}

// Enables merging as soon as one ZUS cell holds more than blanks. AenderungenBtnClick trims in the
// same way, so an enabled button has at least one name to pass on.
void Tsdzahlenform::updateMergeButton()
{
    bool any = false;
    for (int r = 0; r < asv_kgrid->rowCount(); ++r)
        if (asv_kgrid->item(r, kZusColumn) && !asv_kgrid->item(r, kZusColumn)->text().trimmed().isEmpty())
            any = true;
    AenderungenBtn->setEnabled(any);
}

// Takes over a change in one of the two editable columns, whether typed or set by
// classGridDoubleClick. A merge name is just coloured here and stays in the grid until
// AenderungenBtnClick reads it; a plan class goes into the import row at once.
void Tsdzahlenform::classGridEdited(int row, int column)
{
    if (m_filling || row < 0 || row >= static_cast<int>(m_import->classRowCount()))
        return;
    QTableWidgetItem* item = asv_kgrid->item(row, column);
    if (!item)
        return;
    // Grid row 0 is import row 1, hence the + 1.
    AsvClassRow& r = m_import->classRows[static_cast<std::size_t>(row) + 1];
    if (column == kZusColumn) {
        // Setting the colour changes the item and so raises cellChanged again; that second pass
        // finds the same colour already set and ends there.
        item->setForeground(item->text().trimmed().isEmpty() ? palette().text().color() : QColor(Qt::red));
    } else if (column == kPlanClassColumn) {
        const std::uint16_t k = FindEntityByShortName(*m_work, EntityKind::Classes, platform::fromQString(item->text()));
        // An unknown short name gives 0, which clears the mapping. The grade follows the class, so
        // both are always set together.
        r.planClass = k;
        r.grade = k ? m_work->schoolClass(k)->Jahrgangsstufe : 0;
        if (k == 0) {
            // Blanks the unknown name without starting another pass through this handler.
            const QSignalBlocker block(asv_kgrid);
            item->setText(QString());
        }
    }
    updateMergeButton();
}

// Picks a class from the plan for the clicked cell. In the ZUS column the short name serves as the
// merge name, in the KORVA column as the mapping. Cancelling leaves the cell alone.
void Tsdzahlenform::classGridDoubleClick(int row, int column)
{
    if (row < 0 || (column != kZusColumn && column != kPlanClassColumn))
        return;
    std::uint16_t k = 0;
    if (!SelectOneEntity(*m_work, EntityKind::Classes, k) || !m_work->schoolClass(k))
        return;
    asv_kgrid->item(row, column)->setText(splitQ(m_work->schoolClass(k)->Kuerzel.view())); // runs classGridEdited
}

// Maps an ASV subject to a plan subject picked by the user, with the present mapping handed to the
// choice. The import row changes just after all checks have passed.
void Tsdzahlenform::subjectGridDoubleClick(int row)
{
    if (row < 0 || row >= static_cast<int>(m_import->subjectRowCount()))
        return;
    AsvSubjectRow& r = m_import->subjectRows[static_cast<std::size_t>(row) + 1];
    std::uint16_t f = static_cast<std::uint16_t>(r.planSubject);
    if (!SelectOneEntity(*m_work, EntityKind::Subjects, f) || !m_work->subject(f))
        return;
    // Two ASV subjects may not share a plan subject: if row 2 already has subject 7, choosing 7
    // for row 5 is refused. The edited row is skipped, so confirming its present subject is
    // allowed.
    for (std::size_t o = 1; o <= m_import->subjectRowCount(); ++o)
        if (o != static_cast<std::size_t>(row) + 1 && m_import->subjectRows[o].planSubject == f) {
            ShowWarning("Alle Korva-F\xE4" "cher m\xFCssen sich unterscheiden.\r\nDie Eingabe wird nicht \xFC"
                        "bernommen.");
            return;
        }
    r.planSubject = f;
    asv_fgrid->item(row, 1)->setText(splitQ(m_work->subject(f)->Kuerzel.view()));
    // Units are listed by mapped subject, so a new mapping can add or remove entries.
    fillUnitList();
}

// Fills the list anew with nothing ticked, so earlier ticks are lost. The class name is kept as
// item data, apart from the longer display text.
void Tsdzahlenform::ZusammenBtnClick()
{
    CLTeilklassen->clear();
    for (const AsvPartialClassEntry& e : m_import->PartialClasses()) {
        auto* item = new QListWidgetItem(splitQ(e.text), CLTeilklassen);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, splitQ(e.klasse));
    }
    partialPanel->show();
}

// Merges the partial classes of each ticked class. The names come from the item data, not from the
// text shown, and the tables are rebuilt because rows may have disappeared.
void Tsdzahlenform::Button11Click()
{
    std::vector<std::string> classes;
    for (int i = 0; i < CLTeilklassen->count(); ++i)
        if (CLTeilklassen->item(i)->checkState() == Qt::Checked)
            classes.push_back(platform::fromQString(CLTeilklassen->item(i)->data(Qt::UserRole).toString()));
    m_import->MergeAllGroupsOf(classes);
    partialPanel->hide();
    showTables();
}

// Passes the typed merge names on, together with import row numbers. The same name in grid rows 0
// and 1, say "5x", gives (1, "5x") and (2, "5x"). All pairs are collected before the call, while
// grid and import still agree on the numbering.
void Tsdzahlenform::AenderungenBtnClick()
{
    std::vector<std::pair<std::size_t, std::string>> names;
    for (int r = 0; r < asv_kgrid->rowCount(); ++r) {
        const QString text = asv_kgrid->item(r, kZusColumn) ? asv_kgrid->item(r, kZusColumn)->text().trimmed() : QString();
        if (!text.isEmpty())
            names.emplace_back(static_cast<std::size_t>(r) + 1, platform::fromQString(text));
    }
    m_import->RenameClassGroups(names);
    showTables();
}

void Tsdzahlenform::setList(QListWidget* list, const std::vector<std::string>& lines)
{
    list->clear();
    for (const std::string& line : lines)
        list->addItem(splitQ(line));
}

// Transfers the pupil numbers, provided no clash in the class mapping is reported; an empty text
// means there is none. The class grid is then filled again to show the plan's new numbers.
void Tsdzahlenform::SzUebernehmenBtnClick()
{
    const std::string clash = m_import->CheckClassMappingUnique();
    if (!clash.empty()) {
        ShowWarning(clash);
        return;
    }
    const std::vector<std::string> lines = m_import->TransferPupilNumbers(m_open, allecb->isChecked());
    // The new lines are added behind what the protocol already holds, so several transfers build
    // one record. Choosing a unit in FListbox1 starts it afresh.
    m_protocol.insert(m_protocol.end(), lines.begin(), lines.end());
    setList(ListBox1, m_protocol);
    fillClassGrid();
    fillUnitList();
}

// Replaces the protocol with the pupils of the chosen unit, a count line first. For three pupils
// that makes four lines. Saving and printing the protocol then use this list.
void Tsdzahlenform::FListbox1Click(int row)
{
    // Qt reports row -1 when no row is current, for instance after the list is cleared.
    if (row < 0 || !FListbox1->item(row))
        return;
    const auto unit = static_cast<std::size_t>(FListbox1->item(row)->data(Qt::UserRole).toULongLong());
    TAuswahlMenge set{};
    m_protocol.clear();
    if (m_import->CollectUnitPupils(unit, set)) {
        m_protocol.push_back(std::to_string(CountSetMembers(set, 1, kMaxAsvPupils)) + " Sch\xFCler");
        for (std::size_t n = 1; n <= m_import->pupilCount(); ++n)
            if (IsSetMember(n, set))
                m_protocol.push_back(m_import->pupils[n].name);
    } else {
        // Takes the place of the pupil list when the unit's class has no counterpart in the ASV
        // data.
        m_protocol = {"Klasse konnte den ASV-Daten", "nicht zugeordnet werden."};
    }
    setList(ListBox1, m_protocol);
}

// Edits a copy, so cancelling keeps the old grades. Accepting also resets the class selection to
// the classes of those grades, which overrides classes picked by hand before.
void Tsdzahlenform::gradeLabelClick()
{
    TAuswahlMenge grades = m_import->grades;
    if (!SelectEntitySet(*m_work, EntityKind::Numbers, grades))
        return;
    m_import->grades = grades;
    m_import->SelectClassesOfGrades();
    showSelections();
    fillUnitList();
}

// Unlike the grades, the set is edited in place. It can be narrowed here after the grades are
// chosen and holds until the grades change again.
void Tsdzahlenform::classLabelDoubleClick()
{
    if (SelectEntitySet(*m_work, EntityKind::Classes, m_import->classes))
        showSelections();
    fillUnitList();
}

// Works like the class selection; the unit list is refreshed after a cancel as well, which just
// builds it again from the same sets.
void Tsdzahlenform::subjectLabelDoubleClick()
{
    if (SelectEntitySet(*m_work, EntityKind::Subjects, m_import->subjects))
        showSelections();
    fillUnitList();
}

// Lists the split subjects afresh. The distribution shown belongs to the previous list, so it is
// emptied along with its lines.
void Tsdzahlenform::GeteilteFaecherBtnClick()
{
    ListBox5->clear();
    m_distribution.clear();
    // Stops clear() and the refill from starting FListbox2Click, which would compute a
    // distribution nobody asked for.
    const QSignalBlocker block(FListbox2);
    FListbox2->clear();
    for (const SplitSubjectEntry& e : ListSplitSubjects(*m_import)) {
        auto* item = new QListWidgetItem(splitQ(e.text), FListbox2);
        item->setData(Qt::UserRole, static_cast<qulonglong>(e.unit));
    }
}

// Previews the distribution of one unit. It passes the text format and false whatever the radio
// buttons and setzencb say; those settings apply to Button12Click.
void Tsdzahlenform::FListbox2Click(int row)
{
    if (row < 0 || !FListbox2->item(row))
        return;
    const auto unit = static_cast<std::size_t>(FListbox2->item(row)->data(Qt::UserRole).toULongLong());
    std::vector<std::string> warnings;
    m_distribution.clear();
    DistributeSplitSubject(*m_import, unit, m_distribution, kSplitListText, false, &warnings);
    // Warnings are collected during the calculation and shown afterwards, so no message box
    // interrupts it.
    for (const std::string& w : warnings)
        ShowWarning(w);
    setList(ListBox5, m_distribution);
}

// Makes the list for all split subjects in the chosen format and replaces a preview shown before.
// setzencb decides here whether the new pupil numbers are entered in the units.
void Tsdzahlenform::Button12Click()
{
    std::vector<std::string> warnings;
    m_distribution = DistributeAllSplitSubjects(*m_import, csvFormat->isChecked() ? kSplitListCsv : kSplitListText,
                                                setzencb->isChecked(), &warnings);
    for (const std::string& w : warnings)
        ShowWarning(w);
    setList(ListBox5, m_distribution);
}

std::string Tsdzahlenform::askSaveFile(const char* name, const char* caption, const char* filter, const char* suffix,
                                       const std::string& folder)
{
    // Appending an empty part adds a separator: "/data/plan" becomes "/data/plan/", whose parent
    // is /data/plan and whose file name is empty. Without it the dialog would open /data and
    // propose "plan" as the file name.
    const std::string start = folder.empty() ? std::string() : SettingsTextFromPath(PathFromSettingsText(folder) / "");
    return platform::fromQString(ChooseExchangeFile(this, name, caption, {splitQ(filter)}, start, true, suffix));
}

void Tsdzahlenform::writeLines(const std::string& file, const std::string& text)
{
    // A list that was not written is said so, never passed over.
    const platform::FileResult written = platform::writeFileAtomically(PathFromSettingsText(file), text);
    if (!written.ok)
        ShowWarning("Die Datei " + file + " konnte nicht gespeichert werden:\r" + written.error);
}

// Saves m_distribution, the last preview or full list, with each line ended by CR LF, the last one
// included. Cancelling the dialog gives an empty name and writes nothing.
void Tsdzahlenform::Button13Click()
{
    const bool csv = csvFormat->isChecked();
    const std::string file = askSaveFile("AsvListeSpeichern", "Liste speichern",
                                         csv ? "CSV-Datei (*.csv)" : "Textdatei (*.txt)", csv ? "csv" : "txt", {});
    if (file.empty())
        return;
    std::string text;
    for (const std::string& line : m_distribution)
        text += line + "\r\n";
    writeLines(file, text);
}

// Saves the protocol lines as they stand, be they transfer records or a unit's pupils. The dialog
// starts in the program folder.
void Tsdzahlenform::saveProtocolClick()
{
    const std::string file = askSaveFile("AsvProtokollSpeichern", "Protokoll speichern", "Textdatei (*.txt)", "txt",
                                         SettingsTextFromPath(platform::programFolder()));
    if (file.empty())
        return;
    std::string text;
    for (const std::string& line : m_protocol)
        text += line + "\r\n";
    writeLines(file, text);
}

// Writes the text of the import as m_import holds it now, so the file comes from the import and
// not from either plan.
void Tsdzahlenform::Button6Click()
{
    const std::string file = askSaveFile("AsvImportSpeichern", "Import speichern", "Textdatei (*.txt)", "txt", {});
    if (!file.empty())
        writeLines(file, m_import->LinesText());
}

// Accepts the work done. If the copy fails, the window stays open with the working plan, so the
// user can try again or cancel.
void Tsdzahlenform::Button7Click()
{
    // The open plan is replaced only by a complete copy of the working plan.
    if (!ReplacePlanWithCopy(m_open, *m_work)) {
        ShowWarning("Zu wenig Arbeitsspeicher!");
        return;
    }
    // Set after the plan has been replaced and before the window closes; ShowAsvPupilImport hands
    // it to its caller.
    m_planChanged = true;
    done(QDialog::Accepted);
}

// The buttons are disabled without a print service, but the function object is tested again,
// because calling an empty std::function throws.
void Tsdzahlenform::print(const std::vector<std::string>& lines)
{
    if (viewServices().printProtocol)
        viewServices().printProtocol(lines);
}

bool Tsdzahlenform::eventFilter(QObject* watched, QEvent* event)
{
    // The grades open on the release of a single click, classes and subjects on a double click, as
    // their tooltips say. Handled events return true and go no further.
    if (watched == gradesLabel && event->type() == QEvent::MouseButtonRelease) {
        gradeLabelClick();
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == classesLabel) {
            classLabelDoubleClick();
            return true;
        }
        if (watched == subjectsLabel) {
            subjectLabelDoubleClick();
            return true;
        }
    }
    return platform::FormWindow<QDialog>::eventFilter(watched, event);
}

// F1 opens the same manual page as the help button; all other keys must reach the base class, or
// Escape would no longer close the dialog.
void Tsdzahlenform::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        ShowManualTopic(kSplitManualPage);
        return;
    }
    platform::FormWindow<QDialog>::keyPressEvent(event);
}

// Marks the placement as saved before anything else, so the destructor does not write it a second
// time after done().
void Tsdzahlenform::saveSettings()
{
    m_closed = true;
    if (programState().MainIniFile)
        SaveFormPlacement(*programState().MainIniFile, *this, kSplitSection);
}

// Accepting and cancelling both pass through here, so the placement is kept either way, before the
// base class hides the window.
void Tsdzahlenform::done(int result)
{
    if (!m_closed)
        saveSettings();
    platform::FormWindow<QDialog>::done(result);
}

// Runs the window on a trial copy of the plan and returns whether the open plan was replaced. The
// form takes over the copy and frees it when it leaves scope, after planChanged() has been read.
bool ShowAsvPupilImport(tdaten2& plan, QWidget* owner)
{
    // Without a working copy there is nothing to edit; MakeTrialCopy has said so.
    std::unique_ptr<tdaten2> work = MakeTrialCopy(plan);
    if (!work)
        return false;
    Tsdzahlenform form(plan, std::move(work), owner);
    platform::dialogs().modal({kPupilImportWindowName, &form, [&form] { return form.exec(); }});
    return form.planChanged();
}

} // namespace korva::exchange
