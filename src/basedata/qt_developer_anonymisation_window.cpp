/*
 * Replaces names and clears data in a trial copy of a plan and, on request, moves the result into
 * the plan itself. Methods that change the copy end in fillTeachers, so the teacher list and the
 * conversion grid show its present state. m_pseudonyms gathers old and new short names across
 * these steps and is the key for converting export and wish files, which are loaded, changed in
 * memory and saved in separate steps. adopt hands the copy over and closes the window; cancelling
 * leaves the plan as it was.
 */
#include "basedata/qt_developer_anonymisation_window.h"

#include "basedata/qualifications.h"

#include "plandata/entity_kinds.h"
#include "plandata/plain_message.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"
#include "platform/files.h"
#include "platform/qt_form_window.h"
#include "platform/qt_text.h"

#include "planviews/qt_selection_window.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <optional>

namespace korva {

namespace {

QString anonymisationQ(const std::string& text) { return platform::toQString(text); }

void showMessage(const std::string& text)
{
    platform::Message message;
    message.text = text;
    platform::dialogs().message(message);
}

} // namespace

// MakeTrialCopy may give null. The buttons that need the copy are then disabled, and the methods
// that use it return early. The random generator is seeded once per window and shared by the
// shuffles and the random short names.
TAnonym_form::TAnonym_form(QWidget* owner, tdaten2& plan)
    : QDialog(owner), m_plan(plan), m_copy(MakeTrialCopy(plan)), m_random(std::random_device{}())
{
    setObjectName(QStringLiteral("Anonym_form"));
    setWindowTitle(QStringLiteral("Anonymisieren"));
    auto* layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    auto* teachers = new QGroupBox(QStringLiteral("Lehrer"), this);
    auto* teacherLayout = new QVBoxLayout(teachers);
    m_teachers = new QListWidget(teachers);
    m_teachers->setObjectName(QStringLiteral("LehrerCLB"));
    teacherLayout->addWidget(m_teachers, 1);
    auto* tickRow = new QHBoxLayout;
    auto* all = new QPushButton(QStringLiteral("Alle"), teachers);
    auto* none = new QPushButton(QStringLiteral("Keine"), teachers);
    auto* filter = new QPushButton(QStringLiteral("Filter"), teachers);
    filter->setObjectName(QStringLiteral("FilterButton"));
    filter->setEnabled(m_copy != nullptr);
    tickRow->addWidget(all);
    tickRow->addWidget(none);
    tickRow->addWidget(filter);
    teacherLayout->addLayout(tickRow);
    columns->addWidget(teachers, 1);
    auto* actions = new QVBoxLayout;
    auto* pseudonyms = new QPushButton(anonymisationQ("Zuf\xE4llige K\xFCrzel vergeben"), this);
    pseudonyms->setObjectName(QStringLiteral("PseudonymButton"));
    auto* table = new QPushButton(QStringLiteral("Zuordnung speichern"), this);
    table->setObjectName(QStringLiteral("TableButton"));
    actions->addWidget(pseudonyms);
    auto* conversion = new QGroupBox(QStringLiteral("LK Umwandlungstabelle"), this);
    auto* conversionLayout = new QVBoxLayout(conversion);
    m_conversionGrid = new QTableWidget(0, 3, conversion);
    m_conversionGrid->setObjectName(QStringLiteral("LKGrid"));
    m_conversionGrid->setHorizontalHeaderLabels({QString(), QStringLiteral("Alt"), QStringLiteral("Neu")});
    m_conversionGrid->verticalHeader()->hide();
    m_conversionGrid->setColumnWidth(0, 30);
    m_conversionGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    conversionLayout->addWidget(m_conversionGrid, 1);
    auto* refreshRow = new QHBoxLayout;
    auto* refreshOld = new QPushButton(QStringLiteral("Alt aktualisieren"), conversion);
    refreshOld->setObjectName(QStringLiteral("AltAktualisierenButton"));
    auto* refreshNew = new QPushButton(QStringLiteral("NEU aktualisieren"), conversion);
    refreshNew->setObjectName(QStringLiteral("NeuAktualisierenButton"));
    refreshRow->addWidget(refreshOld);
    refreshRow->addWidget(refreshNew);
    conversionLayout->addLayout(refreshRow);
    conversionLayout->addWidget(table);
    connect(refreshOld, &QPushButton::clicked, this, &TAnonym_form::refreshOldNames);
    connect(refreshNew, &QPushButton::clicked, this, &TAnonym_form::refreshNewNames);
    actions->addWidget(conversion, 1);
    columns->addLayout(actions);
    auto* diverse = new QGroupBox(QStringLiteral("Diverse Anonymisierungen"), this);
    auto* diverseLayout = new QVBoxLayout(diverse);
    const std::pair<const char*, Operation> operations[] = {
        {"Lehrer nummerieren", Operation::NumberTeachers},
        {"Anrechnungen, Funktion usw. l\xF6schen", Operation::ClearHourValues},
        {"Klassenleiter l\xF6schen", Operation::ClearClassLeaders},
        {"Sch\xFClernamen anonymisieren", Operation::PupilNames},
        {"Zuf\xE4llige Lehrerreihenfolge", Operation::ShuffleTeachers},
        {"Fakultas l\xF6schen", Operation::ClearQualifications},
        {"Zuf\xE4llige F\xE4" "cherfolge", Operation::ShuffleSubjects},
        {"F\xE4" "cher nummerieren", Operation::NumberSubjects},
        {"R\xE4ume nummerieren", Operation::NumberRooms},
        {"Zuf\xE4llige Raumfolge", Operation::ShuffleRooms},
        {"Lehrerbemerkungen l\xF6schen", Operation::ClearTeacherRemarks},
        {"Klassenbemerkungen l\xF6schen", Operation::ClearClassRemarks},
        {"Nach Langnamen sortieren", Operation::SortByFamilyName},
        {"Nach neuem K\xFCrzel sortieren", Operation::SortByShortName},
    };
    for (const auto& [caption, operation] : operations) {
        auto* b = new QPushButton(anonymisationQ(caption), diverse);
        // The object name is built from the numeric value of the operation, so a change in the
        // order of the enum gives the buttons other names. Two buttons on the teacher page carry
        // names of the same form, written out by hand.
        b->setObjectName(QStringLiteral("Operation%1").arg(static_cast<int>(operation)));
        b->setEnabled(m_copy != nullptr);
        // operation is a structured binding, which a lambda can't capture plainly before C++20, so
        // it is copied into a capture of the same name.
        connect(b, &QPushButton::clicked, this, [this, operation = operation] { run(operation); });
        diverseLayout->addWidget(b);
    }
    diverseLayout->addStretch(1);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    // The group loses its title because the caption of the tab shows the same words.
    diverse->setTitle(QString());
    // The file operations stand beside the single ones, on the first page.
    auto* diversePage = new QWidget(this);
    auto* diversePageLayout = new QHBoxLayout(diversePage);
    diversePageLayout->addWidget(diverse);
    auto* filesColumn = new QVBoxLayout;
    addFileButtons(*filesColumn);
    diversePageLayout->addLayout(filesColumn);
    m_tabs->addTab(diversePage, QStringLiteral("Diverse Anonymisierungen"));
    // The build methods create their pages without a parent, since addTab takes them over. They
    // also set the members for lists, check boxes and labels that run and
    // teacherAnonymisationChoice read later, so no operation may run before this point.
    m_tabs->addTab(buildTeacherTab(), QStringLiteral("Lehrer anonymisieren"));
    m_tabs->addTab(buildExportTab(), QStringLiteral("Lehrernamen exportieren"));
    m_tabs->addTab(buildLetterTab(), QStringLiteral("Buchstabenzuordnung"));
    m_tabs->addTab(buildPupilTab(), anonymisationQ("Sch\xFCler"));
    m_tabs->addTab(buildAsvTab(), QStringLiteral("ASV-Export"));
    m_tabs->addTab(buildWishTab(), QStringLiteral("Wunschdatei anpassen"));
    columns->addWidget(m_tabs, 2);
    layout->addLayout(columns, 1);
    auto* bottom = new QHBoxLayout;
    auto* adoptButton = new QPushButton(anonymisationQ("Daten \xFC" "bernehmen"), this);
    adoptButton->setObjectName(QStringLiteral("AdoptButton"));
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    bottom->addWidget(adoptButton);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
    connect(all, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { tickAll(false); });
    connect(filter, &QPushButton::clicked, this, &TAnonym_form::filterTeachers);
    connect(pseudonyms, &QPushButton::clicked, this, &TAnonym_form::assignPseudonyms);
    connect(table, &QPushButton::clicked, this, [this] {
        const QString file = chooseFile(true, QStringLiteral("Zuordnung speichern"));
        if (!file.isEmpty())
            exchange::SavePseudonymTable(std::filesystem::path(file.toStdU16String()), m_pseudonyms);
    });
    connect(adoptButton, &QPushButton::clicked, this, &TAnonym_form::adopt);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Cancelling and saving the table of names are left out, as neither works on the copy.
    for (QPushButton* b : {pseudonyms, adoptButton})
        b->setEnabled(m_copy != nullptr);
    resize(980, 520);
    platform::centreBelowStrip(*this);
    fillTeachers();
}

TAnonym_form::~TAnonym_form() = default;

QWidget* TAnonym_form::buildTeacherTab()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    auto* options = new QVBoxLayout;
    // Fills the caller's array in the order of the texts and selects the first button. Other
    // methods ask by index, such as m_sort[2] for sorting by the new short name, so the texts
    // can't be reordered without changing those places.
    auto radios = [page](const char* title, std::array<QRadioButton*, 3>& buttons, std::array<const char*, 3> texts) {
        auto* group = new QGroupBox(anonymisationQ(title), page);
        auto* box = new QVBoxLayout(group);
        for (std::size_t i = 0; i < 3; ++i) {
            buttons[i] = new QRadioButton(anonymisationQ(texts[i]), group);
            box->addWidget(buttons[i]);
        }
        buttons[0]->setChecked(true);
        return group;
    };
    options->addWidget(radios("Alphabetisch sortieren", m_sort,
                              {"Nicht sortieren", "Nach Langnamen sortieren", "Nach neuem K\xFCrzel sortieren"}));
    auto* letters = new QGroupBox(anonymisationQ("K\xFCrzel"), page);
    auto* letterBox = new QVBoxLayout(letters);
    m_swapFirst = new QCheckBox(QStringLiteral("1. Buchstaben umwandeln"), letters);
    m_swapSecond = new QCheckBox(QStringLiteral("2. Buchstaben umwandeln"), letters);
    for (QCheckBox* box : {m_swapFirst, m_swapSecond}) {
        box->setChecked(true);
        letterBox->addWidget(box);
    }
    options->addWidget(letters);
    m_newLongNames = new QCheckBox(QStringLiteral("Neue Langnamen zuordnen "), page);
    options->addWidget(m_newLongNames);
    options->addWidget(radios("Alte Langnamen", m_oldNames,
                              {"... f\xFCr alle l\xF6schen", "... nur f\xFCr ausgew\xE4hlte Lehrer l\xF6schen",
                               "... nicht l\xF6schen"}));
    // The button starts disabled when there is no copy. Capturing by reference is possible because
    // this helper runs only while the page is being built; the action itself is moved into the
    // connection.
    auto button = [&](const char* name, const char* caption, std::function<void()> action) {
        auto* b = new QPushButton(anonymisationQ(caption), page);
        b->setObjectName(QString::fromLatin1(name));
        b->setEnabled(m_copy != nullptr);
        connect(b, &QPushButton::clicked, this, std::move(action));
        options->addWidget(b);
        return b;
    };
    button("AnonymiseButton", "Anonymisierung durchf\xFChren", [this] { anonymiseTeachers(); });
    button("Operation12", "K\xFCrzel als Langnamen verwenden", [this] { run(Operation::ShortNamesAsFamilyNames); });
    button("Operation13", "Langnamen l\xF6schen", [this] { run(Operation::ClearLongNames); });
    options->addStretch(1);
    layout->addLayout(options);

    auto* right = new QVBoxLayout;
    auto* memo = new QPlainTextEdit(page);
    memo->setReadOnly(true);
    memo->setPlainText(anonymisationQ("Einfacher: Namen aus Datei importieren\n"
                                      "1. Lehrerliste laden (Zeilen \"K\xFCrzel;Langname\")\n"
                                      "2. Lehrer und Namen ausw\xE4hlen\n"
                                      "3. Lehrername \xFC" "bertragen"));
    memo->setMaximumHeight(90);
    right->addWidget(memo);
    auto* names = new QGroupBox(QStringLiteral("Neue Lehrernamen"), page);
    auto* namesBox = new QVBoxLayout(names);
    auto* nameButtons = new QGridLayout;
    int nameButtonCount = 0;
    auto nameButton = [&](const char* name, const char* caption, std::function<void()> action) {
        auto* b = new QPushButton(anonymisationQ(caption), names);
        b->setObjectName(QString::fromLatin1(name));
        b->setEnabled(m_copy != nullptr);
        connect(b, &QPushButton::clicked, this, std::move(action));
        // Places the buttons in two columns, row by row: with two already placed, the third gets
        // row 2 / 2 = 1 and column 2 % 2 = 0.
        nameButtons->addWidget(b, nameButtonCount / 2, nameButtonCount % 2);
        ++nameButtonCount;
    };
    // The handlers of these buttons read m_newNames when they are clicked, so it does no harm that
    // the list is created further down.
    nameButton("LoadNewNamesButton", "Lehrerliste laden", [this] {
        if (const QString file = chooseFile(false, QStringLiteral("Lehrerliste laden")); !file.isEmpty())
            loadNewNames(std::filesystem::path(file.toStdU16String()));
    });
    nameButton("TransferNewNamesButton", "Lehrername \xFC" "bertragen", [this] {
        if (!m_copy)
            return;
        // Takes the ticked lines in list order. This button differs from the one on the first
        // page, which takes the lines of a file without a choice.
        std::vector<std::string> lines;
        for (int i = 0; i < m_newNames->count(); ++i)
            if (m_newNames->item(i)->checkState() == Qt::Checked)
                lines.push_back(platform::fromQString(m_newNames->item(i)->text()));
        // The ticks of the teachers are read as an argument here, before fillTeachers builds the
        // list again with all of them set.
        recordPseudonyms(exchange::TransferTeacherNames(*m_copy, tickedTeachers(), lines));
        fillTeachers();
    });
    // The two buttons below keep a copy of this lambda, as the local one is gone when they are
    // clicked. It holds this and not the list, which doesn't exist yet.
    auto tickNames = [this](bool on) {
        for (int i = 0; i < m_newNames->count(); ++i)
            m_newNames->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    nameButton("NewNamesAllButton", "Alle", [tickNames] { tickNames(true); });
    nameButton("NewNamesNoneButton", "Keine", [tickNames] { tickNames(false); });
    namesBox->addLayout(nameButtons);
    m_newNames = new QListWidget(names);
    m_newNames->setObjectName(QStringLiteral("NeueNamen"));
    namesBox->addWidget(m_newNames, 1);
    right->addWidget(names, 1);
    layout->addLayout(right, 1);
    return page;
}

// The rows stand in the order of kFirstLetterPairs and kSecondLetterPairs and hold nothing but
// text and tick. teacherAnonymisationChoice goes from row i back to pair i, so the lists must not
// be sorted or shortened.
QWidget* TAnonym_form::buildLetterTab()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    auto list = [&](const char* title, const char* name, const auto& pairs) {
        auto* group = new QGroupBox(QString::fromLatin1(title), page);
        auto* box = new QVBoxLayout(group);
        auto* widget = new QListWidget(group);
        widget->setObjectName(QString::fromLatin1(name));
        for (const LetterPair& pair : pairs) {
            auto* item = new QListWidgetItem(platform::toQString(LetterPairText(pair)), widget);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
        box->addWidget(widget);
        layout->addWidget(group);
        return widget;
    };
    m_firstLetters = list("1. Buchstabe", "FirstLetterList", kFirstLetterPairs);
    m_secondLetters = list("2. Buchstabe", "SecondLetterList", kSecondLetterPairs);
    return page;
}

// Gathers the settings of two pages, teachers and letters, into one value, so the renaming itself
// needs no widgets. The pairs are taken from the constant tables by row number and not parsed back
// from the displayed text.
TeacherAnonymisation TAnonym_form::teacherAnonymisationChoice() const
{
    TeacherAnonymisation choice;
    choice.swapFirst = m_swapFirst->isChecked();
    choice.swapSecond = m_swapSecond->isChecked();
    for (std::size_t i = 0; i < kFirstLetterPairs.size(); ++i)
        if (m_firstLetters->item(static_cast<int>(i))->checkState() == Qt::Checked)
            choice.firstPairs.push_back(kFirstLetterPairs[i]);
    for (std::size_t i = 0; i < kSecondLetterPairs.size(); ++i)
        if (m_secondLetters->item(static_cast<int>(i))->checkState() == Qt::Checked)
            choice.secondPairs.push_back(kSecondLetterPairs[i]);
    // If neither the second nor the third button is checked, the old long names are cleared for
    // all, which is also the setting the page starts with.
    choice.oldLongNames = m_oldNames[1]->isChecked()   ? OldLongNames::ClearForChosen
                          : m_oldNames[2]->isChecked() ? OldLongNames::Keep
                                                       : OldLongNames::ClearForAll;
    choice.assignNewLongNames = m_newLongNames->isChecked();
    // The ticked names are collected whether or not assignNewLongNames is set; the flag travels
    // with them in the same value.
    for (int i = 0; i < m_newNames->count(); ++i)
        if (m_newNames->item(i)->checkState() == Qt::Checked)
            choice.newNames.push_back(platform::fromQString(m_newNames->item(i)->text()));
    return choice;
}

// Renames the ticked teachers in the copy, records the old and new short names, shows the messages
// that came up and sorts last if asked to. Ticks and settings are read in the one call, before
// anything rebuilds the list.
void TAnonym_form::anonymiseTeachers()
{
    if (!m_copy)
        return;
    const TeacherAnonymisationResult result =
        AnonymiseTeacherShortNames(*m_copy, tickedTeachers(), teacherAnonymisationChoice());
    std::vector<exchange::Pseudonym> renamed;
    for (const RenamedTeacher& r : result.renamed)
        renamed.push_back({r.teacher, r.oldShortName, r.newShortName});
    recordPseudonyms(std::move(renamed));
    for (const std::string& message : result.messages)
        ShowPlainMessage(message);
    // run rebuilds the teacher list itself, so fillTeachers is called directly only when nothing
    // is to be sorted.
    if (m_sort[1]->isChecked())
        run(Operation::SortByFamilyName);
    else if (m_sort[2]->isChecked())
        run(Operation::SortByShortName);
    else
        fillTeachers();
}


void TAnonym_form::addFileButtons(QVBoxLayout& column)
{
    auto add = [&](const char* name, const char* caption, std::function<void()> action) {
        auto* b = new QPushButton(anonymisationQ(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setEnabled(m_copy != nullptr);
        connect(b, &QPushButton::clicked, this, std::move(action));
        column.addWidget(b);
    };
    // The two actions capture this small helper by copy, because they run long after
    // addFileButtons has returned.
    auto path = [](const QString& file) { return std::filesystem::path(file.toStdU16String()); };
    add("NameListButton", "Namensliste aus Datei verwenden", [this, path] {
        if (const QString file = chooseFile(false, QStringLiteral("Namensliste laden")); !file.isEmpty())
            applyNameList(path(file));
    });
    add("TransferNamesButton", "Lehrername \xFC" "bertragen", [this, path] {
        if (const QString file = chooseFile(false, QStringLiteral("Lehrerliste laden")); !file.isEmpty())
            transferNames(path(file));
    });
    column.addStretch(1);
}

// Serves the pages for export, pupils, exchange files and wishes. The page owns the button; the
// returned pointer is for callers that want to change it. Without a copy the button is disabled,
// also on the pages that mainly work on files.
QPushButton* TAnonym_form::pageButton(QWidget* page, QBoxLayout& box, const char* name, const char* caption,
                                      std::function<void()> action)
{
    auto* b = new QPushButton(anonymisationQ(caption), page);
    b->setObjectName(QString::fromLatin1(name));
    b->setEnabled(m_copy != nullptr);
    connect(b, &QPushButton::clicked, this, std::move(action));
    box.addWidget(b);
    return b;
}

namespace {

// Goes through UTF-16 and leaves the native form to std::filesystem, so umlauts in a file name
// don't depend on the local code page.
std::filesystem::path pathOf(const QString& file) { return std::filesystem::path(file.toStdU16String()); }

} // namespace

QWidget* TAnonym_form::buildExportTab()
{
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    pageButton(page, *box, "ExportTeachersButton", "Ausgew\xE4hlte Lehrer exportieren", [this] {
        if (const QString file = chooseFile(true, QStringLiteral("Lehrernamen exportieren")); !file.isEmpty())
            exportTickedTeachers(pathOf(file));
    });
    box->addStretch(1);
    return page;
}

QWidget* TAnonym_form::buildPupilTab()
{
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    pageButton(page, *box, "PupilNamesButton", "Sch\xFClernamen anonymisieren", [this] { run(Operation::PupilNames); });
    pageButton(page, *box, "PupilListButton", "Anonyme Sch\xFClerliste als csv erzeugen", [this] {
        if (const QString file = chooseFile(true, QStringLiteral("Sch\u00FClerliste speichern")); !file.isEmpty())
            writePupilList(pathOf(file));
    });
    box->addStretch(1);
    return page;
}

// Loading, converting and saving are separate clicks, and the data wait in m_asvFiles between
// them. The radio buttons decide which files are loaded and saved and which page shows. The
// conversion of teachers and the renumbering work on the plan file and the conversion of pupils on
// the other two, whichever radio button is set.
QWidget* TAnonym_form::buildAsvTab()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    auto* steps = new QVBoxLayout;
    auto* which = new QGroupBox(QStringLiteral("Welche Datei(en)"), page);
    auto* whichBox = new QVBoxLayout(which);
    m_asvPlanChoice = new QRadioButton(QStringLiteral("Stdplan.txt  (Lehrer ersetzen)"), which);
    m_asvPupilChoice = new QRadioButton(anonymisationQ("Oberstufen (Sch\xFCler)"), which);
    m_asvPlanChoice->setChecked(true);
    whichBox->addWidget(m_asvPlanChoice);
    whichBox->addWidget(m_asvPupilChoice);
    steps->addWidget(which);
    m_asvLabel = new QLabel(QStringLiteral("------"), page);
    m_asvLabel->setObjectName(QStringLiteral("AsvLabel"));
    steps->addWidget(m_asvLabel);
    pageButton(page, *steps, "AsvLoadButton", "ASV-Exportdatei laden", [this] {
        if (m_asvPlanChoice->isChecked()) {
            showMessage("Laden Sie die Datei STDPlAN.txt");
            if (const QString file = chooseFile(false, QStringLiteral("STDPlAN.txt")); !file.isEmpty())
                loadAsvFile(AsvFile::Plan, pathOf(file));
            return;
        }
        showMessage("Laden Sie die Datei STDSCHU.txt");
        const QString pupils = chooseFile(false, QStringLiteral("STDSCHU.txt"));
        // The second file is asked for only when the first was chosen and read. A cancel at the
        // second one leaves the first loaded.
        if (pupils.isEmpty() || !loadAsvFile(AsvFile::Pupils, pathOf(pupils)))
            return;
        showMessage("Laden Sie nun die Datei STDSCHUFACH.txt");
        if (const QString subjects = chooseFile(false, QStringLiteral("STDSCHUFACH.txt")); !subjects.isEmpty())
            loadAsvFile(AsvFile::PupilSubjects, pathOf(subjects));
    });
    pageButton(page, *steps, "ConvertButton", "Lehrer anonymisieren (mit gespeicherten K\xFCrzeln)",
               [this] { anonymiseAsvTeachers(); });
    pageButton(page, *steps, "RenumberButton", "Datei neu nummerieren", [this] { renumberAsvFile(); });
    pageButton(page, *steps, "AsvSaveButton", "Ge\xE4nderte Exportdatei(en) speichern", [this] {
        if (m_asvPlanChoice->isChecked()) {
            if (const QString file = chooseFile(true, QStringLiteral("STDPlAN.txt")); !file.isEmpty())
                saveAsvFile(AsvFile::Plan, pathOf(file));
            return;
        }
        showMessage("Speichern Sie zun\xE4" "chst die Datei  STDSCHU.txt");
        const QString pupils = chooseFile(true, QStringLiteral("STDSCHU.txt"));
        // A cancel or a failed write of the first file stops here, so the second isn't asked for.
        if (pupils.isEmpty() || !saveAsvFile(AsvFile::Pupils, pathOf(pupils)))
            return;
        showMessage("Speichern Sie jetzt die Datei  STDSCHUFACH.txt");
        if (const QString subjects = chooseFile(true, QStringLiteral("STDSCHUFACH.txt")); !subjects.isEmpty())
            saveAsvFile(AsvFile::PupilSubjects, pathOf(subjects));
    });
    pageButton(page, *steps, "AsvPupilsButton", "Sch\xFCler anonymisieren", [this] { anonymiseAsvPupils(); });
    steps->addStretch(1);
    layout->addLayout(steps);
    // The lines of the files as they are now, before they are saved.
    m_asvPages = new QTabWidget(page);
    m_asvPages->setObjectName(QStringLiteral("AsvPages"));
    // showAsvFile picks a list by the value of AsvFile. The pages below therefore rely on the plan
    // being number 0 and the two pupil files 1 and 2.
    for (std::size_t i = 0; i < m_asvLists.size(); ++i) {
        m_asvLists[i] = new QListWidget(page);
        m_asvLists[i]->setObjectName(QStringLiteral("ListBox%1").arg(i + 1));
    }
    m_asvPages->addTab(m_asvLists[0], QStringLiteral("StdPlan.txt"));
    auto* upper = new QWidget(page);
    auto* upperBox = new QVBoxLayout(upper);
    upperBox->setContentsMargins(0, 0, 0, 0);
    upperBox->addWidget(m_asvLists[1], 1);
    upperBox->addWidget(m_asvLists[2], 1);
    m_asvPages->addTab(upper, QStringLiteral("Oberstufe"));
    layout->addWidget(m_asvPages, 1);
    // One connection is enough: the two radio buttons share a group box and exclude each other, so
    // choosing the plan file toggles this one off and leads back to page 0.
    connect(m_asvPupilChoice, &QRadioButton::toggled, this,
            [this](bool pupils) { m_asvPages->setCurrentIndex(pupils ? 1 : 0); });
    return page;
}

// The left list shows the lines as loaded and the right one the converted lines, so both can be
// compared before saving. The lists are for display; the conversion works on m_wishLines and
// m_wishConverted.
QWidget* TAnonym_form::buildWishTab()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    auto* steps = new QVBoxLayout;
    pageButton(page, *steps, "WishLoadButton", "Wunschdatei laden", [this] {
        if (const QString file = chooseFile(false, QStringLiteral("Wunschdatei laden")); !file.isEmpty())
            loadWishFile(pathOf(file));
    });
    pageButton(page, *steps, "WishConvertButton", "Umwandlen", [this] { convertWishLines(); });
    pageButton(page, *steps, "WishSaveButton", "Neue Datei speichern", [this] {
        if (const QString file = chooseFile(true, QStringLiteral("Neue Datei speichern")); !file.isEmpty())
            saveWishFile(pathOf(file));
    });
    steps->addStretch(1);
    layout->addLayout(steps);
    m_wishOld = new QListWidget(page);
    m_wishOld->setObjectName(QStringLiteral("altLB"));
    m_wishNew = new QListWidget(page);
    m_wishNew->setObjectName(QStringLiteral("neuLB"));
    layout->addWidget(m_wishOld, 1);
    layout->addWidget(m_wishNew, 1);
    return page;
}

// Rebuilds the list from the copy with all teachers ticked, so an earlier choice is lost. Row i
// stands for teacher i + 1, as teacher numbers start at 1; tickedTeachers and filterTeachers
// depend on that. Without a copy the list is left empty.
void TAnonym_form::fillTeachers()
{
    m_teachers->clear();
    if (!m_copy)
        return;
    for (std::size_t t = 1; t <= m_copy->LehrerZahl; ++t) {
        const TLehrer& l = *m_copy->teacher(t);
        std::string line = l.Kuerzel.str();
        // Pads the short name to six characters before the long name follows: Abc gets three
        // spaces. The max keeps a longer short name from being cut.
        line.resize(std::max<std::size_t>(line.size(), 6), ' ');
        auto* item = new QListWidgetItem(anonymisationQ(line + l.Name.str()), m_teachers);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    fillConversionGrid();
}

// Shows conversionTable, numbered from 1. The old names in column 1 are more than display:
// refreshNewNames reads them back from the grid.
void TAnonym_form::fillConversionGrid()
{
    const std::vector<exchange::WishConversionRow> rows = conversionTable();
    m_conversionGrid->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int row = static_cast<int>(r);
        m_conversionGrid->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
        m_conversionGrid->setItem(row, 1, new QTableWidgetItem(anonymisationQ(rows[r].oldName)));
        m_conversionGrid->setItem(row, 2, new QTableWidgetItem(anonymisationQ(rows[r].newName)));
    }
}

void TAnonym_form::tickAll(bool on)
{
    for (int i = 0; i < m_teachers->count(); ++i)
        m_teachers->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Turns rows into teacher numbers by adding 1. The result fits the copy only while the list is in
// step with it, which is why changes to the copy end in fillTeachers.
TAuswahlMenge TAnonym_form::tickedTeachers() const
{
    TAuswahlMenge ticked{};
    for (int i = 0; i < m_teachers->count(); ++i)
        if (m_teachers->item(i)->checkState() == Qt::Checked)
            IncludeSetMember(static_cast<std::size_t>(i) + 1, ticked);
    return ticked;
}

// Joins successive renamings. If Abc became L01 earlier and L01 now becomes Xyz, the entry Abc to
// L01 turns into Abc to Xyz, so the old name in the table is still the one found in files from
// before the first renaming. A name that no entry ends in is added as a new entry.
void TAnonym_form::recordPseudonyms(std::vector<exchange::Pseudonym> names)
{
    for (exchange::Pseudonym& p : names) {
        // Matched by name, not number: a shuffle between two renamings moves the numbers.
        auto before = std::find_if(m_pseudonyms.begin(), m_pseudonyms.end(),
                                   [&](const exchange::Pseudonym& e) { return e.newShortName == p.oldShortName; });
        if (before != m_pseudonyms.end()) {
            before->newShortName = p.newShortName;
            before->teacher = p.teacher;
        } else {
            m_pseudonyms.push_back(std::move(p));
        }
    }
}

// The result of the assignment has to go into the table before the names change again, as the copy
// itself holds just the new short names.
void TAnonym_form::assignPseudonyms()
{
    if (!m_copy)
        return;
    recordPseudonyms(exchange::AssignTeacherPseudonyms(*m_copy, tickedTeachers(), m_random));
    fillTeachers();
}

// Applies one operation to the copy and refreshes the display. Some operations act on the ticked
// teachers, others on the whole copy. Numbering the teachers is the one here that records short
// names in the table; sorting and shuffling need no entry, since the table is matched by name.
void TAnonym_form::run(Operation operation)
{
    if (!m_copy)
        return;
    tdaten2& copy = *m_copy;
    switch (operation) {
    case Operation::NumberTeachers:
        recordPseudonyms(exchange::NumberTeachers(copy, tickedTeachers()));
        // Tells the user on the page for exchange files that there are short names to convert
        // with.
        m_asvLabel->setText(anonymisationQ(" Es liegen zwischengespeicherte Lehrerk\xFCrzel vor"));
        break;
    case Operation::ClearHourValues:
        exchange::ClearTeacherHourValues(copy, tickedTeachers());
        break;
    case Operation::ClearClassLeaders:
        exchange::ClearClassLeaders(copy);
        break;
    case Operation::PupilNames:
        exchange::AnonymisePupilNames(copy);
        break;
    case Operation::ShuffleTeachers:
        exchange::ShuffleTeachers(copy, tickedTeachers(), m_random);
        break;
    case Operation::ClearQualifications:
        // Subject numbers start at 1. An empty set of teachers for each subject is what removes
        // the qualifications.
        for (std::size_t s = 1; s <= copy.FaecherZahl; ++s)
            SetSubjectTeacherList(copy, s, TAuswahlMenge{});
        break;
    case Operation::ShuffleSubjects:
        exchange::ShuffleSubjects(copy, m_random);
        break;
    case Operation::NumberSubjects:
        exchange::NumberSubjects(copy);
        break;
    case Operation::NumberRooms:
        exchange::NumberRooms(copy);
        break;
    case Operation::ShuffleRooms:
        exchange::ShuffleRooms(copy, m_random);
        break;
    case Operation::ClearTeacherRemarks:
        exchange::ClearTeacherRemarks(copy);
        break;
    case Operation::ClearClassRemarks:
        exchange::ClearClassRemarks(copy);
        break;
    case Operation::ShortNamesAsFamilyNames:
        exchange::UseShortNamesAsFamilyNames(copy, tickedTeachers());
        break;
    case Operation::ClearLongNames:
        exchange::ClearTeacherLongNames(copy, tickedTeachers());
        break;
    case Operation::SortByFamilyName:
        exchange::SortTeachersByName(copy);
        break;
    case Operation::SortByShortName:
        exchange::SortTeachersByShortName(copy);
        break;
    }
    // Also ticks all teachers again, so a choice of teachers holds for one operation.
    fillTeachers();
}

namespace {

// Exchange and list files of a school stay far below this; a larger one is no such file.
constexpr std::uintmax_t kMaxExchangeFile = 64u * 1024u * 1024u;

// An empty optional means that reading failed and the user has been told, so callers simply
// return. A file without content is not a failure: the test is on the optional and not on the
// text.
std::optional<std::string> readFile(const std::filesystem::path& file)
{
    std::string error;
    std::optional<std::string> bytes = platform::readWholeFile(file, kMaxExchangeFile, &error);
    if (!bytes)
        showMessage("Die Datei konnte nicht gelesen werden: " + error);
    return bytes;
}

// Reports a failure itself, so callers pass the result on without another message.
bool writeFile(const std::filesystem::path& file, const std::string& bytes)
{
    if (const platform::FileResult written = platform::writeFileAtomically(file, bytes); !written) {
        showMessage("Die Datei konnte nicht gespeichert werden: " + written.error);
        return false;
    }
    return true;
}

} // namespace

// Returns false without a copy or when the file can't be read. ApplyTeacherNameList changes the
// copy and fills names with the renamings, which then go into the table like those of the other
// operations.
bool TAnonym_form::applyNameList(const std::filesystem::path& file)
{
    if (!m_copy)
        return false;
    const std::optional<std::string> bytes = readFile(file);
    if (!bytes)
        return false;
    std::vector<exchange::Pseudonym> names;
    exchange::ApplyTeacherNameList(*m_copy, exchange::DecodeLines(*bytes, exchange::DetectFileEncoding(*bytes)), &names);
    recordPseudonyms(std::move(names));
    fillTeachers();
    return true;
}

bool TAnonym_form::loadNewNames(const std::filesystem::path& file)
{
    const std::optional<std::string> bytes = readFile(file);
    if (!bytes)
        return false;
    // Cleared after the file has been read, so a failed attempt leaves the earlier names in the
    // list. The new ones start ticked.
    m_newNames->clear();
    for (const std::string& line : exchange::DecodeLines(*bytes, exchange::DetectFileEncoding(*bytes))) {
        auto* item = new QListWidgetItem(platform::toQString(line), m_newNames);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    return true;
}

// Passes the lines of the file straight on, while the button on the teacher page passes the ticked
// lines of its list. Both use the ticked teachers and end in the same recording of renamed short
// names.
bool TAnonym_form::transferNames(const std::filesystem::path& file)
{
    if (!m_copy)
        return false;
    const std::optional<std::string> bytes = readFile(file);
    if (!bytes)
        return false;
    recordPseudonyms(exchange::TransferTeacherNames(*m_copy, tickedTeachers(),
                                                    exchange::DecodeLines(*bytes, exchange::DetectFileEncoding(*bytes))));
    fillTeachers();
    return true;
}

// Writes one line for each ticked teacher in the order of their numbers, with a semicolon between
// short and long name: Abc and Xyz give Abc;Xyz and a Windows line end. That is the line form the
// note on the teacher page asks for in a list to load.
bool TAnonym_form::exportTickedTeachers(const std::filesystem::path& file)
{
    if (!m_copy)
        return false;
    const TAuswahlMenge ticked = tickedTeachers();
    std::string text;
    for (std::size_t t = 1; t <= m_copy->LehrerZahl; ++t)
        if (const TLehrer* l = m_copy->teacher(t); l && IsSetMember(t, ticked))
            text += l->Kuerzel.str() + ";" + l->Name.str() + "\r\n";
    return writeFile(file, text);
}

bool TAnonym_form::writePupilList(const std::filesystem::path& file)
{
    // Without a copy the right side isn't evaluated, so no file is touched and the result is
    // false.
    return m_copy && writeFile(file, exchange::AnonymousPupilList(*m_copy));
}

// Does the pupil steps of the export page in one go. Both files have to be read before anything is
// converted, and the second is saved only if the first was. The loaded contents replace what
// m_asvFiles and the lists held before.
bool TAnonym_form::convertPupilFiles(const std::filesystem::path& pupils, const std::filesystem::path& subjects,
                                     const std::filesystem::path& pupilsTo, const std::filesystem::path& subjectsTo)
{
    if (!loadAsvFile(AsvFile::Pupils, pupils) || !loadAsvFile(AsvFile::PupilSubjects, subjects))
        return false;
    anonymiseAsvPupils();
    return saveAsvFile(AsvFile::Pupils, pupilsTo) && saveAsvFile(AsvFile::PupilSubjects, subjectsTo);
}

// Uses the same buffer as the page, so the renumbered file also replaces the plan file loaded
// there.
bool TAnonym_form::renumberFile(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (!loadAsvFile(AsvFile::Plan, from))
        return false;
    renumberAsvFile();
    return saveAsvFile(AsvFile::Plan, to);
}

// Keeps the bytes as they are in the file; decoding happens just for display and inside the
// conversions. A failed read leaves the earlier content in place.
bool TAnonym_form::loadAsvFile(AsvFile which, const std::filesystem::path& file)
{
    const std::optional<std::string> bytes = readFile(file);
    if (!bytes)
        return false;
    m_asvFiles[static_cast<std::size_t>(which)] = *bytes;
    showAsvFile(which);
    return true;
}

bool TAnonym_form::saveAsvFile(AsvFile which, const std::filesystem::path& file)
{
    return writeFile(file, m_asvFiles[static_cast<std::size_t>(which)]);
}

// Has to be called after each change of a buffer, since the list is a decoded copy of it. The
// encoding is determined anew from the bytes each time.
void TAnonym_form::showAsvFile(AsvFile which)
{
    const std::string& bytes = m_asvFiles[static_cast<std::size_t>(which)];
    QListWidget* list = m_asvLists[static_cast<std::size_t>(which)];
    list->clear();
    for (const std::string& line : exchange::DecodeLines(bytes, exchange::DetectFileEncoding(bytes)))
        list->addItem(platform::toQString(line));
}

// Works in two steps whose order matters: first the table is completed with the short names found
// in the plan file, then the file is converted with it. Returns the number of replacements, which
// the user also sees. Without a copy no names are added, and the table is used as it is.
std::size_t TAnonym_form::anonymiseAsvTeachers()
{
    std::size_t replaced = 0;
    std::string& plan = m_asvFiles[static_cast<std::size_t>(AsvFile::Plan)];
    // A short name not saved yet, as of a teacher no longer in the plan, gets the next number
    // too, so that no name stays in clear text; the school number names the school.
    if (m_copy && exchange::AddNumberedPseudonyms(
                      *m_copy, exchange::ExchangeFileFieldValues(plan, exchange::kLessonExportTeacherField), m_pseudonyms))
        fillConversionGrid();
    plan = exchange::ConvertExchangeFile(plan, m_pseudonyms, replaced, exchange::kAnonymousSchoolField,
                                         exchange::kLessonExportTeacherField);
    showAsvFile(AsvFile::Plan);
    showMessage(std::to_string(replaced) + " K\xFCrzel wurden ersetzt.");
    return replaced;
}

void TAnonym_form::renumberAsvFile()
{
    std::string& plan = m_asvFiles[static_cast<std::size_t>(AsvFile::Plan)];
    plan = exchange::RenumberExchangeFile(plan);
    showAsvFile(AsvFile::Plan);
}

// Both files go into one call and come back together. The results are stored after the call has
// finished, since the buffers serve as its input.
void TAnonym_form::anonymiseAsvPupils()
{
    std::string& pupils = m_asvFiles[static_cast<std::size_t>(AsvFile::Pupils)];
    std::string& subjects = m_asvFiles[static_cast<std::size_t>(AsvFile::PupilSubjects)];
    const exchange::PupilExportConversion out = exchange::AnonymisePupilExportFiles(pupils, subjects);
    pupils = out.pupils;
    subjects = out.subjects;
    showAsvFile(AsvFile::Pupils);
    showAsvFile(AsvFile::PupilSubjects);
}

// Puts the recorded renamings first and then the teachers whose present name is not the new name
// of any entry, paired with themselves. With Abc to L01 recorded and L01 and Def in the copy, the
// rows are Abc to L01 and Def to Def. The second kind keeps teachers who were not renamed from
// counting as unknown in a wish file.
std::vector<exchange::WishConversionRow> TAnonym_form::conversionTable() const
{
    std::vector<exchange::WishConversionRow> table;
    for (const exchange::Pseudonym& p : m_pseudonyms)
        table.push_back({p.oldShortName, p.newShortName});
    if (m_copy)
        for (std::size_t t = 1; t <= m_copy->LehrerZahl; ++t) {
            const std::string name = m_copy->teacher(t)->Kuerzel.str();
            const bool renamed = std::any_of(m_pseudonyms.begin(), m_pseudonyms.end(),
                                             [&](const exchange::Pseudonym& p) { return p.newShortName == name; });
            if (!renamed)
                table.push_back({name, name});
        }
    return table;
}

// Runs the three steps of the wish page without file dialogs. The message about unknown short
// names can still appear, as convertWishLines shows it.
bool TAnonym_form::convertWishFile(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (!loadWishFile(from))
        return false;
    convertWishLines();
    return saveWishFile(to);
}

bool TAnonym_form::loadWishFile(const std::filesystem::path& file)
{
    const std::optional<std::string> bytes = readFile(file);
    if (!bytes)
        return false;
    // The encoding is remembered with the lines, so saveWishFile can write the result in the one
    // that was read.
    m_wishEncoding = exchange::DetectFileEncoding(*bytes);
    m_wishLines = exchange::DecodeLines(*bytes, m_wishEncoding);
    // Drops the result of an earlier file, so it can't be saved under the new one. The right list
    // is cleared for the same reason.
    m_wishConverted.clear();
    m_wishOld->clear();
    for (const std::string& line : m_wishLines)
        m_wishOld->addItem(platform::toQString(line));
    m_wishNew->clear();
    return true;
}

// Starts from the loaded lines each time and leaves them unchanged, so it can be repeated after
// the table has been completed.
void TAnonym_form::convertWishLines()
{
    m_wishConverted = exchange::ConvertWishLines(m_wishLines, conversionTable());
    m_wishNew->clear();
    for (const exchange::ConvertedWishLine& line : m_wishConverted) {
        auto* item = new QListWidgetItem(platform::toQString(line.text), m_wishNew);
        // A teacher the table does not know stands out until the table names him.
        if (line.unknown)
            item->setBackground(QColor(Qt::red));
    }
    // The count is taken from the converted lines, and with none unknown there is no message.
    const auto unknown = std::count_if(m_wishConverted.begin(), m_wishConverted.end(), [](const auto& l) { return l.unknown; });
    if (unknown > 0)
        showMessage(std::to_string(unknown) + " Zeilen nennen ein unbekanntes K\xFCrzel und beginnen jetzt mit \"?\".");
}

bool TAnonym_form::saveWishFile(const std::filesystem::path& file)
{
    return writeFile(file, exchange::FormatWishLines(m_wishConverted, m_wishEncoding));
}

// The plan file passes through the same buffer and steps as on the page, including the message
// with the number of replacements.
bool TAnonym_form::convertFile(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (!loadAsvFile(AsvFile::Plan, from))
        return false;
    anonymiseAsvTeachers();
    return saveAsvFile(AsvFile::Plan, to);
}

// With m_pseudonyms empty, conversionTable pairs each teacher of the copy with himself, in the
// order of the numbers, so row n stands for teacher n. That is the state refreshNewNames builds
// on. The renamings recorded so far are lost unless they were saved.
void TAnonym_form::refreshOldNames()
{
    // The copy's names as they are now become the old names of the table.
    m_pseudonyms.clear();
    fillConversionGrid();
}

void TAnonym_form::refreshNewNames()
{
    // Row n pairs its old name with the name teacher n has now.
    if (!m_copy)
        return;
    // Built separately because the old names are read from the grid, which is refilled from
    // m_pseudonyms at the end. The new table replaces the former one completely, including the
    // rows where both names are equal. A row without a teacher or an old name is left out.
    std::vector<exchange::Pseudonym> table;
    for (int r = 0; r < m_conversionGrid->rowCount(); ++r) {
        const auto teacher = static_cast<std::size_t>(r) + 1;
        const TLehrer* l = m_copy->teacher(teacher);
        const QTableWidgetItem* old = m_conversionGrid->item(r, 1);
        if (l && old)
            table.push_back({teacher, platform::fromQString(old->text()), l->Kuerzel.str()});
    }
    m_pseudonyms = std::move(table);
    fillConversionGrid();
}

// The selection window starts with the present ticks, and a cancel leaves them alone. The result
// sets the ticks of the existing rows without rebuilding the list, so row i again means teacher i
// + 1.
void TAnonym_form::filterTeachers()
{
    if (!m_copy)
        return;
    TAuswahlMenge set = tickedTeachers();
    if (!SelectEntitySet(*m_copy, EntityKind::Teachers, set))
        return;
    for (int i = 0; i < m_teachers->count(); ++i)
        m_teachers->item(i)->setCheckState(IsSetMember(static_cast<std::size_t>(i) + 1, set) ? Qt::Checked : Qt::Unchecked);
}

// Until here m_plan has served just as the source of the copy. The copy is given up after the
// move, so methods that test m_copy return early from then on, and accept then closes the window.
void TAnonym_form::adopt()
{
    if (!m_copy)
        return;
    MovePlanData(*m_copy, m_plan);
    m_copy.reset();
    accept();
}

// Returns an empty string when the user cancels or nothing is selected, and callers take that as a
// sign to stop. A name typed without an extension gets .txt.
QString TAnonym_form::chooseFile(bool save, const QString& caption)
{
    QFileDialog dialog(this, caption);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    platform::ModalRequest request;
    request.name = save ? "DateiSpeichern" : "DateiOeffnen";
    request.window = &dialog;
    // The request refers to the local dialog, so it must not be used after this method returns.
    request.run = [&dialog] { return dialog.exec(); };
    if (platform::dialogs().modal(request) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

void ShowDeveloperAnonymisation(QWidget* owner, tdaten2& plan)
{
    TAnonym_form window(owner, plan);
    // Without a working copy there is nothing to change, so the window isn't opened at all.
    if (!window.hasWorkingCopy())
        return;
    platform::ModalRequest request;
    request.name = "TAnonym_form";
    request.window = &window;
    request.run = [&window] { return window.exec(); };
    platform::dialogs().modal(request);
}

} // namespace korva
