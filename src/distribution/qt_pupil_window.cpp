/*
 * Edits the pupils on m_copy, a working copy of the plan; takeOverAndClose puts it in the plan's
 * place, and done() asks before changes are dropped. The checked classes decide which pupils
 * relistPupils shows, choosePupil loads one of them into the fields and unit lists, and the
 * commands write to the copy and then refill what they touched. m_pupil holds the pupil being
 * edited, 0 for none. Dragging runs through eventFilter, with m_dragColumn and m_dragged carrying
 * the source from the start of a drag to its drop. Printing renders the copy too, so it shows
 * changes not yet taken over.
 */
#include "distribution/qt_pupil_window.h"
#include "distribution/qt_pupil_window_parts.h"

#include "distribution/pupil_data.h"

#include "plandata/ini_file.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"

#include "printing/html_output.h"
#include "printing/layout_file.h"
#include "printing/page_metrics.h"
#include "printing/page_renderer.h"
#include "printing/print_layout.h"
#include "printing/print_menu.h"
#include "printing/print_run.h"
#include "printing/printing_services.h"
#include "printing/qt_print_preview.h"
#include "printing/qt_free_text_prompt.h"
#include "printing/qt_print.h"
#include "printing/recording_canvas.h"
#include "printing/text_expansion.h"

#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/form_placement.h"
#include "plandata/message_boxes.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/pupils.h"
#include "plandata/tdaten2.h"
#include "planfile/plan_text_sameness.h"

#include "platform/dialog_service.h"
#include "platform/files.h"
#include "platform/qt_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDrag>
#include <QDropEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace korva {

using namespace pupil_window;

namespace {

constexpr const char* kPupilsSection = "Schueler";
constexpr const char* kPupilsManualPage = "k_schuelerdaten.html";
// Marks a drag as coming from a pupil window, so that text or files dragged in from elsewhere are
// refused.
constexpr const char* kPupilsDragFormat = "application/x-korva-pupils";

} // namespace

TSchuelerform::TSchuelerform(QWidget* owner, tdaten2& plan, int mode) : FormWindow(owner), m_plan(plan), m_mode(mode)
{
    setObjectName(QString::fromLatin1(kPupilWindowName));
    setWindowTitle(pupilsQ("Sch\xFCler"));
    m_copy = MakeTrialCopy(plan);
    tdaten2 empty;
    // Without a copy an empty plan takes its place, so the tables below can still be built. It is
    // local, so nothing may keep a reference to p beyond the constructor.
    tdaten2& p = m_copy ? *m_copy : empty;
    m_grades = PlanGrades(p);
    m_index = BuildUnitIndexTable(p);
    FillSet(m_teachers);
    FillSet(m_subjects);
    FillSet(m_testClasses);

    auto* layout = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    layout->setMenuBar(menu);
    QMenu* file = menu->addMenu(QStringLiteral("Datei"));
    connect(file->addAction(pupilsQ("Schlie\xDF" "en")), &QAction::triggered, this, &QDialog::reject);
    QMenu* deletion = menu->addMenu(pupilsQ("Daten l\xF6schen"));
    m_deletionMenu = deletion;
    connect(deletion->addAction(pupilsQ("Alle Sch\xFCler und Unterrichtseintr\xE4ge l\xF6schen")), &QAction::triggered, this,
            &TSchuelerform::deletePupilsOfGrades);
    QMenu* editing = menu->addMenu(QStringLiteral("Daten bearbeiten"));
    connect(editing->addAction(pupilsQ("Jahrgangsstufen aus Klasse \xFC" "bernehmen")), &QAction::triggered, this, [this] {
        if (m_copy) {
            DeriveGradesFromClass(*m_copy, {});
            relistPupils();
        }
    });
    QMenu* recountMenu = menu->addMenu(pupilsQ("Sch\xFClerzahlen neu berechnen"));
    const char* recountItems[] = {"alle Unterrichtseinheiten", "alle angezeigten Unterrichtseinheiten",
                                  "alle markierten Unterrichtseinheiten", "in der aktuellen Kopplung"};
    m_recountMenu = recountMenu;
    // The position in the list is the meaning: i goes to recount(i), and mainPageChanged shows or
    // hides the same positions. Reordering the labels would, for example, move "in der aktuellen
    // Kopplung" away from index 3, the one shown only on the coupling page. The lambda takes i by
    // value because the loop variable is gone when the menu is used.
    for (int i = 0; i < 4; ++i) {
        m_recountItems[i] = recountMenu->addAction(pupilsQ(recountItems[i]));
        connect(m_recountItems[i], &QAction::triggered, this, [this, i] { recount(i); });
    }
    QAction* help = menu->addAction(QStringLiteral("Hilfe"));
    connect(help, &QAction::triggered, this, [] { ShowManualTopic(kPupilsManualPage); });
    auto* helpKey = new QShortcut(QKeySequence::HelpContents, this);
    connect(helpKey, &QShortcut::activated, this, [] { ShowManualTopic(kPupilsManualPage); });

    auto* splitter = new QSplitter(this);
    auto* panel = new QWidget(splitter);
    buildSelectionPanel(panel);
    MainPages = new QTabWidget(splitter);
    MainPages->setObjectName(QStringLiteral("MainPages"));
    buildImportPage();
    buildEditPage();
    buildCouplingPage();
    buildTestsPage();
    buildMatrixPage();
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    auto* bottom = new QHBoxLayout;
    StatusLabel = new QLabel(this);
    bottom->addWidget(StatusLabel, 1);
    NextButton = new QPushButton(QStringLiteral("Weiter >"), this);
    bottom->addWidget(NextButton);
    auto* takeOver = new QPushButton(pupilsQ("&Schlie\xDF" "en und  \xC4nderungen \xFC" "bernehmen"), this);
    takeOver->setObjectName(QStringLiteral("TakeOverButton"));
    bottom->addWidget(takeOver);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
    connect(NextButton, &QPushButton::clicked, this, &TSchuelerform::continueToEditing);
    connect(takeOver, &QPushButton::clicked, this, &TSchuelerform::takeOverAndClose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Connected only after the pages are added and NextButton exists. A tab widget already reports
    // a change when it gets its first page, and mainPageChanged would then use a null button.
    connect(MainPages, &QTabWidget::currentChanged, this, [this](int) { mainPageChanged(); });
    connect(MainPages, &QTabWidget::currentChanged, this, [this, deletion] {
        deletion->menuAction()->setVisible(m_editing);
    });

    resize(1100, 680);
    // Comes after resize, so the fixed size serves only as the starting point when no placement is
    // restored.
    if (programState().MainIniFile)
        RestoreFormPlacement(*programState().MainIniFile, *this, kPupilsSection);
    if (programState().MainIniFile) {
        // The widths that done() stored come back as minimum widths, held between 60 and 600: a
        // stored 20 becomes 60 and a stored 1000 becomes 600. The lists belong to the matrix page,
        // so that page must have been built before.
        MatrixPupilList->setMinimumWidth(std::clamp(programState().MainIniFile->ReadInteger(kPupilsSection, "LB1_W", 150), 60, 600));
        MatrixUnitList->setMinimumWidth(std::clamp(programState().MainIniFile->ReadInteger(kPupilsSection, "GB5_W", 180), 60, 600));
    }
    // Everything below reads m_copy, so without one the constructor stops here with the pages
    // disabled. The window can still be closed, and takeOverAndClose then simply rejects.
    if (!m_copy) {
        setEnabled(true);
        MainPages->setEnabled(false);
        return;
    }
    BroadcastFormMessage(MsgSchuelerVorhanden, m_copy->SchuelerZahl > 0 ? 1 : 0, 0);
    fillTagged(ClassList, PupilClassEntries(*m_copy));
    // An item shows a check box only once it has a check state, so setting it to unchecked is what
    // makes the classes checkable.
    for (int i = 0; i < ClassList->count(); ++i)
        ClassList->item(i)->setCheckState(Qt::Unchecked);
    // A plan that already has pupils opens on the edit page with no class checked, so the pupil
    // list starts empty of class members. A plan without pupils shows only the import page until
    // continueToEditing reveals the others.
    if (m_copy->SchuelerZahl > 0)
        enterEditing(false);
    else {
        for (QWidget* page : {EditPage, CouplingPage, TestsPage, MatrixPage})
            MainPages->setTabVisible(MainPages->indexOf(page), false);
        MainPages->setCurrentWidget(ImportPage);
    }
    // These calls are made directly because the change signal cannot be relied on here: when the
    // import page is already the current one, setting it again reports nothing.
    deletion->menuAction()->setVisible(m_editing);
    relistPupils();
    updateFilterFields();
    refreshImportStatus();
    mainPageChanged();
}

// Defined here, where tdaten2 is a complete type, because deleting m_copy through its unique_ptr
// needs that; the class declaration has only a forward declaration of it.
TSchuelerform::~TSchuelerform() = default;

// ---------------------------------------------------------------- state and selection

void TSchuelerform::enterEditing(bool checkAll)
{
    // Must be set before the page is switched below, since the change signal shows or hides the
    // deletion menu according to this flag.
    m_editing = true;
    for (QWidget* page : {EditPage, CouplingPage, TestsPage, MatrixPage})
        MainPages->setTabVisible(MainPages->indexOf(page), true);
    if (checkAll)
        checkClassEntries(true);
    MainPages->setCurrentWidget(EditPage);
}

void TSchuelerform::continueToEditing()
{
    if (!m_copy)
        return;
    enterEditing(true);
    // The change signal sets this too, but only if the current page really changes, so the menu is
    // also shown directly.
    m_deletionMenu->menuAction()->setVisible(true);
}

void TSchuelerform::checkClassEntries(bool all)
{
    {
        // Without the blocker each box would report its own change. The inner scope ends the
        // blocking before the pupils are listed once for the final state.
        const QSignalBlocker block(ClassList);
        for (int i = 0; i < ClassList->count(); ++i)
            ClassList->item(i)->setCheckState(all ? Qt::Checked : Qt::Unchecked);
    }
    relistPupils();
}

// Rebuilds the pupil list from the checked classes. The selection is lost with the old items,
// while m_pupil and the edit fields stay as they are.
void TSchuelerform::relistPupils()
{
    if (!m_copy)
        return;
    // Each class entry carries a tag in Qt::UserRole, and PupilsOfTags works on these tags rather
    // than on the caption or row.
    std::vector<int> tags;
    for (int i = 0; i < ClassList->count(); ++i)
        if (ClassList->item(i)->checkState() == Qt::Checked)
            tags.push_back(ClassList->item(i)->data(Qt::UserRole).toInt());
    // Held to the end of the method, so that clearing and refilling send no selection signals
    // while the list is half built.
    const QSignalBlocker block(PupilList);
    PupilList->clear();
    for (std::size_t p : PupilsOfTags(*m_copy, tags)) {
        auto* item = new QListWidgetItem(pupilsQ(PupilListLine(*m_copy, p)), PupilList);
        // The pupil's number in the plan is stored with the line, because rows change with every
        // listing and say nothing about the number.
        item->setData(Qt::UserRole, static_cast<qulonglong>(p));
    }
    // Counts the pupils of the whole copy, not those listed: with 800 pupils and one class of 25
    // checked it still shows 800.
    StatusLabel->setText(pupilsQ(std::to_string(m_copy->SchuelerZahl) + "  Sch\xFCler"));
}

void TSchuelerform::listPupilsWithoutClass()
{
    if (!m_copy)
        return;
    {
        // The boxes are cleared silently, so that unchecking them does not set off a listing by
        // class; the list is filled below from the single tag kTagNoClass instead.
        const QSignalBlocker block(ClassList);
        for (int i = 0; i < ClassList->count(); ++i)
            ClassList->item(i)->setCheckState(Qt::Unchecked);
    }
    const QSignalBlocker block(PupilList);
    PupilList->clear();
    for (std::size_t p : PupilsOfTags(*m_copy, {kTagNoClass})) {
        auto* item = new QListWidgetItem(pupilsQ(PupilListLine(*m_copy, p)), PupilList);
        item->setData(Qt::UserRole, static_cast<qulonglong>(p));
    }
}

std::vector<std::size_t> TSchuelerform::selectedPupils() const { return numbersOf(PupilList->selectedItems()); }

void TSchuelerform::choosePupil(std::size_t pupil)
{
    // An unknown number changes nothing, so the pupil chosen before stays in the fields and in
    // m_pupil.
    if (!m_copy || !m_copy->pupil(pupil))
        return;
    m_pupil = pupil;
    const PupilFields f = ReadPupilFields(*m_copy, pupil);
    PupilFrame->setTitle(pupilsQ(FormatPupilName(*m_copy, pupil, 3)));
    UnitsFrame->setTitle(pupilsQ(FormatPupilName(*m_copy, pupil, 5) + "    - Unterrichte"));
    NameEdit->setText(pupilsQ(f.name));
    FirstNameEdit->setText(pupilsQ(f.firstNames));
    ClassEdit->setText(pupilsQ(f.klasse));
    K11->setChecked(f.k11);
    K12->setChecked(f.k12);
    K13->setChecked(f.k13);
    GradeSpin->setValue(f.grade);
    if (f.sex >= 0)
        SexChoice->setCurrentIndex(f.sex);
    showPupilUnits();
}

// Refills both unit lists and the week together, so a unit just moved from one list to the other
// appears in the right one and in the plan at the same time.
void TSchuelerform::showPupilUnits()
{
    if (!m_copy)
        return;
    fillTagged(AssignedList, AssignedUnitLines(*m_copy, m_pupil));
    fillTagged(PossibleList, PossibleUnitLines(*m_copy, m_pupil));
    showPupilPlan();
}

// The pupil's week: the subject and teacher of the unit the pupil attends at each slot.
void TSchuelerform::showPupilPlan()
{
    // m_pupil may be 0 after a deletion or a number for which the copy has no pupil; the table is
    // then hidden rather than left showing the last pupil.
    if (!m_copy || !m_copy->pupil(m_pupil)) {
        PupilPlan->hide();
        return;
    }
    const tdaten2& p = *m_copy;
    // Slots without a unit are skipped in the loop, so without clearing they would keep the
    // entries of the pupil shown before.
    PupilPlan->clear();
    PupilPlan->setColumnCount(p.TageZahl);
    PupilPlan->setRowCount(p.StundenProTag);
    for (int d = 1; d <= p.TageZahl; ++d)
        for (int h = 1; h <= p.StundenProTag; ++h) {
            // Days and lessons count from 1, table rows and columns from 0: day 2, lesson 3 lands
            // in row 2, column 1. A slot of 0 is not looked up, and a unit of 0 leaves the cell
            // empty.
            const std::size_t slot = p.slotAt(d, h);
            const std::size_t u = slot ? FindPupilUnitAt(p, m_pupil, slot, 0) : 0;
            if (u == 0)
                continue;
            const TEinheit& e = *p.unit(u);
            PupilPlan->setItem(h - 1, d - 1,
                               new QTableWidgetItem(pupilsQ(GetUnitSubjectPrintName(p, u) + " " +
                                                      GetEntityShortName(p, EntityKind::Teachers, e.Lehrer))));
        }
    PupilPlan->show();
}

// Prepares the fields for a new pupil under the next number. The fields are written to the copy
// only by takeOverPupilData; if no number is given out, the reason is shown and the fields keep
// their content.
void TSchuelerform::newPupil()
{
    if (!m_copy)
        return;
    std::string refusal;
    const std::size_t n = NextPupilNumber(*m_copy, refusal);
    if (n == 0) {
        warn(refusal);
        return;
    }
    for (QLineEdit* e : {NameEdit, FirstNameEdit, ClassEdit})
        e->clear();
    for (QCheckBox* b : {K11, K12, K13})
        b->setChecked(false);
    GradeSpin->setValue(0);
    PupilFrame->setTitle(pupilsQ("Neuer Sch\xFCler"));
    AssignedList->clear();
    PossibleList->clear();
    PupilPlan->hide();
    // From here on takeOverPupilData stores under the new number instead of overwriting the pupil
    // chosen before.
    m_pupil = n;
}

void TSchuelerform::takeOverPupilData()
{
    // Only 0 is turned away, not a number without a record as in removeFromAssigned, because a new
    // pupil is stored through this same path.
    if (!m_copy || m_pupil == 0)
        return;
    PupilFields f;
    f.name = platform::fromQString(NameEdit->text());
    f.firstNames = platform::fromQString(FirstNameEdit->text());
    f.klasse = platform::fromQString(ClassEdit->text());
    f.k11 = K11->isChecked();
    f.k12 = K12->isChecked();
    f.k13 = K13->isChecked();
    f.grade = GradeSpin->value();
    f.sex = SexChoice->currentIndex();
    // StorePupilFields answers with a reason when it refuses and with an empty text when it
    // stored. After a refusal the fields keep what was typed, so it can be corrected and taken
    // over again.
    if (const std::string refusal = StorePupilFields(*m_copy, m_pupil, f); !refusal.empty()) {
        warn(refusal);
        return;
    }
    // A new name changes the pupil's line and a new class may move the pupil in or out of the
    // checked classes, so the list is built again.
    relistPupils();
    showPupilUnits();
}

void TSchuelerform::removeFromAssigned()
{
    if (!m_copy || !m_copy->pupil(m_pupil))
        return;
    // The selected units are collected before the loop begins, and the lists are refilled only
    // after it, so no list item is used after it has been deleted.
    for (std::size_t u : selectedUnits(AssignedList))
        SetPupilInUnit(*m_copy, m_pupil, u, false);
    showPupilUnits();
}

void TSchuelerform::addToPossible()
{
    if (!m_copy || !m_copy->pupil(m_pupil))
        return;
    // The counterpart of removeFromAssigned: the same call with true enters the pupil in each
    // selected unit, which the refill then reads back from the copy.
    for (std::size_t u : selectedUnits(PossibleList))
        SetPupilInUnit(*m_copy, m_pupil, u, true);
    showPupilUnits();
}

void TSchuelerform::deleteSelectedPupils()
{
    if (!m_copy)
        return;
    // The numbers are gathered into one set and deleted in a single call, so no deletion can shift
    // the numbers still to be handled.
    TAuswahlMenge set;
    for (std::size_t p : selectedPupils())
        IncludeSetMember(p, set);
    DeletePupils(*m_copy, set);
    // The pupil being edited may be among those deleted; with 0, takeOverPupilData does nothing
    // until another pupil is chosen.
    m_pupil = 0;
    relistPupils();
}

// Renders through a recording canvas instead of a printer and collects the text in out, which is
// written in one go at the end. The layout is passed by non-const reference and prepared for text
// output, so the caller should not count on it being unchanged afterwards.
std::string WriteLayoutTextFile(const tdaten2& plan, tdruckformat2& layout, const std::string& layoutName,
                                const std::string& file)
{
    PrepareLayoutForTextOutput(layout);
    PrintRun run{plan};
    SetRunClockNow(run);
    run.layoutFileName = layoutName;
    RecordingCanvas canvas;
    PageRenderer renderer(run, canvas, layout);
    HtmlOutput out;
    // The name decides the format: "plan.html" contains ".htm" and gives HTML, while "plan.txt"
    // gives plain text.
    out.html = file.find(".htm") != std::string::npos || file.find(".php") != std::string::npos;
    bool finished = false;
    renderer.RenderFormatToHtml(out, true, finished);
    // A file that never came must not look like one that did.
    const platform::FileResult written = platform::writeFileAtomically(PathFromSettingsText(file), out.text);
    if (!written)
        return "Die Datei " + file + " konnte nicht geschrieben werden: " + written.error;
    return {};
}

// Leads from the confirmation through the choice of a layout and its free text to the output. Each
// cancelled dialog ends the command, and the selection is read once at the start, so the number
// announced is the number printed.
void TSchuelerform::printPupilPlans(int output)
{
    if (!m_copy)
        return;
    const std::vector<std::size_t> pupils = selectedPupils();
    const platform::Button go = platform::dialogs().message(
        {"Es werden die Pl\xE4ne von " + std::to_string(pupils.size()) + " Sch\xFCler(n) gedruckt.\r\n\r\n"
         "Im folgenden Dialog muss noch das Druckformat festgelegt werden!",
         {}, platform::MessageIcon::Information, {platform::Button::Ok, platform::Button::Cancel}});
    if (go != platform::Button::Ok)
        return;
    const std::filesystem::path folder = platform::programFolder();
    QFileDialog choose(this, QStringLiteral("Druckformat festlegen"));
    choose.setObjectName(QString::fromLatin1(kPupilLayoutDialogName));
    choose.setOption(QFileDialog::DontUseNativeDialog);
    choose.setAcceptMode(QFileDialog::AcceptOpen);
    choose.setFileMode(QFileDialog::ExistingFile);
    choose.setNameFilter(QStringLiteral("Druckformat (*.ft)"));
    choose.setDirectory(QString::fromStdString(folder.string()));
    if (!printingServices().CurrentLayoutFileName.empty())
        choose.selectFile(pupilsQ(printingServices().CurrentLayoutFileName));
    if (platform::dialogs().modal({kPupilLayoutDialogName, &choose, [&choose] { return choose.exec(); }}) !=
            QDialog::Accepted ||
        choose.selectedFiles().isEmpty())
        return;
    // Remembered for the next call, where this layout is preselected in the dialog.
    printingServices().CurrentLayoutFileName = platform::fromQString(choose.selectedFiles().first());
    const std::filesystem::path file = ResolveLayoutPath(printingServices().CurrentLayoutFileName, folder);
    auto layout = std::make_unique<tdruckformat2>();
    if (!LoadPrintLayout(*m_copy, *layout, file)) {
        warn(LayoutNotFoundMessage(file));
        return;
    }
    std::string prompt;
    if (GetFreeTextPrompt(*layout, prompt)) {
        if (!AskFreeText(this, prompt))
            return;
        SetFreeTextFields(*layout, prompt);
        // Saved before the filter is filled below, so the layout file receives the new free text
        // but not the pupils of this printout.
        SavePrintLayout(*m_copy, *layout, file);
    }
    // The pupils go to the layout's pupil loop, or to its root when it has none.
    const int element = FindSelectionElement(*layout, 'c');
    // A reference into the layout, so the changes take effect there. Members that came with the
    // loaded file are cleared first, or their pupils would be printed as well.
    TAuswahlMenge& filter = layout->element(element)->Filter;
    ClearSet(filter);
    for (std::size_t p : pupils)
        IncludeSetMember(p, filter);
    if (pupils.empty())
        return;
    SetPrinterOrientationForLayout(*layout->element(0));
    if (output == 0) {
        // The preview outlives this command; the layout goes with the window.
        tdruckformat2* owned = layout.release();
        // release() takes the layout from the unique_ptr, which would otherwise free it on return
        // while the preview still draws from it. The lambda deletes it when the preview is
        // destroyed.
        auto* preview = new Tdvor(this, *owned, *m_copy);
        connect(preview, &QObject::destroyed, [owned] { delete owned; });
        // show() returns at once, unlike exec(), so the modality is what keeps the user from
        // editing the copy while the preview is open.
        preview->setWindowModality(Qt::ApplicationModal);
        preview->show();
        return;
    }
    if (output == 1) {
        PrintLayoutWithDialog(this, *layout, printingServices().CurrentLayoutFileName, *m_copy);
        return;
    }
    QFileDialog target(this, QStringLiteral("Drucken in Datei"));
    target.setObjectName(QString::fromLatin1(kPupilOutputDialogName));
    target.setOption(QFileDialog::DontUseNativeDialog);
    target.setAcceptMode(QFileDialog::AcceptSave);
    target.setNameFilters({QStringLiteral("Textdatei (*.txt)"), QStringLiteral("HTML-Datei (*.html)")});
    target.selectNameFilter(QStringLiteral("HTML-Datei (*.html)"));
    // A name typed without an extension gets ".html" and so is written as HTML. The suggested name
    // is that of the layout, for example "plan" for "plan.ft".
    target.setDefaultSuffix(QStringLiteral("html"));
    target.selectFile(QString::fromStdString(file.stem().string()));
    if (platform::dialogs().modal({kPupilOutputDialogName, &target, [&target] { return target.exec(); }}) !=
            QDialog::Accepted ||
        target.selectedFiles().isEmpty())
        return;
    const std::string error = WriteLayoutTextFile(*m_copy, *layout, printingServices().CurrentLayoutFileName,
                                                  platform::fromQString(target.selectedFiles().first()));
    if (!error.empty())
        warn(error);
}

std::vector<std::size_t> TSchuelerform::selectedUnits(QListWidget* list) const
{
    return numbersOf(list->selectedItems());
}

// ---------------------------------------------------------------- pages, drags, closing

void TSchuelerform::mainPageChanged()
{
    QWidget* page = MainPages->currentWidget();
    // The recount menu offers what the open page shows: the listed units only on the pages of
    // one pupil and of the units, the coupling's units only on the coupling page.
    const bool listsShown = page == EditPage && EditPages->currentIndex() <= 1;
    m_recountMenu->menuAction()->setVisible(page == EditPage || page == CouplingPage);
    m_recountItems[1]->setVisible(listsShown);
    m_recountItems[2]->setVisible(listsShown);
    m_recountItems[3]->setVisible(page == CouplingPage);
    NextButton->setVisible(page == ImportPage);
    // The page being opened is refilled from the copy, since commands on other pages may have
    // changed pupils or units in the meantime.
    if (page == ImportPage)
        refreshImportStatus();
    else if (page == EditPage)
        refillUnitList();
    else if (page == MatrixPage)
        refillMatrixUnits();
}

// Handles double clicks on the filter labels and the whole drag and drop between the lists.
// Returning true keeps the event from the watched widget; whatever is not handled goes on to the
// base class.
bool TSchuelerform::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (type == QEvent::MouseButtonDblClick) {
        if (auto* label = qobject_cast<QLabel*>(watched); label && m_copy) {
            if (label == GradesLabel) {
                if (SelectEntitySetOwned(this, *m_copy, m_grades, EntityKind::Numbers))
                    updateFilterFields();
            } else if (label == TestClassesLabel) {
                if (SelectEntitySetOwned(this, *m_copy, m_testClasses, EntityKind::Classes))
                    updateFilterFields();
            } else if (label->property("filterKind").isValid()) {
                // The property holds the kind of filter, so the labels of several pages share this
                // one branch without being compared one by one.
                editFilter(label->property("filterKind").toInt());
            }
            return true;
        }
    }
    // The pupil list and the group grid start drags; the unit list, the grid and the list of
    // pupils not distributed take them.
    static QPoint pressedAt;
    // The position is kept in a static because press and move arrive in separate calls; both are
    // in the coordinates of the same viewport and can be subtracted.
    if (type == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        pressedAt = me->position().toPoint();
        // The press is consumed, so the grid's own selection never sees it; chooseGroupCell alone
        // decides which pupils are chosen, including with modifier keys.
        if (watched == GroupGrid->viewport()) {
            const QModelIndex index = GroupGrid->indexAt(pressedAt);
            if (index.isValid())
                chooseGroupCell(index.row(), index.column(), me->modifiers());
            return true;
        }
    }
    if (type == QEvent::MouseMove) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->buttons() & Qt::LeftButton) {
            const QPoint at = me->position().toPoint();
            // Source codes: -3 is the pupil list, -1 the list of pupils not distributed, 1 and
            // above a column of the group grid, and -2 means no drag.
            int source = -2;
            // The pointer must travel more than 3 pixels, counted as horizontal plus vertical
            // distance: a move of 2 and 1 is still a click, 2 and 2 starts the drag. In the grid a
            // drag begins only when the pointer leaves the anchor column, so moving up and down
            // within a group starts none.
            if (watched == PupilList->viewport() && (at - pressedAt).manhattanLength() > 3) {
                m_dragged = selectedPupils();
                source = -3;
            } else if (watched == NotDistributedList->viewport() && (at - pressedAt).manhattanLength() > 3) {
                source = -1;
            } else if (watched == GroupGrid->viewport() && m_anchorColumn >= 1 &&
                       GroupGrid->columnAt(at.x()) != m_anchorColumn) {
                source = m_anchorColumn;
            }
            if (source != -2) {
                // Must be set before exec, which returns only when the drag has ended; the enter,
                // move and drop events arrive while it runs and read this value. Afterwards it
                // goes back to -2, so nothing is accepted from a finished drag.
                m_dragColumn = source;
                auto* drag = new QDrag(this);
                auto* mime = new QMimeData;
                mime->setData(QString::fromLatin1(kPupilsDragFormat), QByteArray::number(source));
                drag->setMimeData(mime);
                drag->exec(Qt::MoveAction);
                m_dragColumn = -2;
                return true;
            }
        }
    }
    if (type == QEvent::DragEnter || type == QEvent::DragMove) {
        // Enter and move events derive from QDropEvent, so one cast serves both.
        auto* de = static_cast<QDropEvent*>(event);
        bool accept = de->mimeData()->hasFormat(QString::fromLatin1(kPupilsDragFormat));
        // Each target takes only certain sources: the unit list takes pupils from the pupil list,
        // the grid takes undistributed pupils or chosen ones from another group, and the list of
        // undistributed pupils takes them only from a group. Dragging from column 2 over column 2
        // is refused, over column 3 accepted.
        if (watched == UnitList->viewport())
            accept = accept && m_dragColumn == -3 && !m_dragged.empty();
        else if (watched == GroupGrid->viewport())
            accept = accept && (m_dragColumn == -1 || (m_dragColumn >= 1 && !m_chosen.empty())) &&
                     GroupGrid->columnAt(de->position().toPoint().x()) != m_dragColumn;
        else if (watched == NotDistributedList->viewport())
            accept = accept && m_dragColumn >= 1;
        else
            accept = false;
        if (accept)
            de->acceptProposedAction();
        else
            de->ignore();
        return true;
    }
    if (type == QEvent::Drop) {
        auto* de = static_cast<QDropEvent*>(event);
        const QPoint at = de->position().toPoint();
        if (watched == UnitList->viewport()) {
            // A drop below the last unit hits no item and assigns nothing.
            if (QListWidgetItem* item = UnitList->itemAt(at))
                dropPupilsOnUnit(item->data(Qt::UserRole).toULongLong(), m_dragged);
        } else if (watched == GroupGrid->viewport()) {
            dropOnGroups(m_dragColumn, GroupGrid->columnAt(at.x()));
        } else if (watched == NotDistributedList->viewport()) {
            // Target -1 stands for the list itself, so the pupils leave their group without
            // entering another.
            dropOnGroups(m_dragColumn, -1);
        }
        de->acceptProposedAction();
        return true;
    }
    return FormWindow::eventFilter(watched, event);
}

void TSchuelerform::takeOverAndClose()
{
    if (!m_copy) {
        reject();
        return;
    }
    // The lists nobody uses go before the copy replaces the plan; the plan itself is replaced
    // only when the whole new state could be built.
    DeleteUnusedPupilLists(*m_copy);
    // On failure the window stays open with the copy still in place, so the work is not lost and
    // taking over can be tried again.
    if (!ReplacePlanWithCopy(m_plan, *m_copy)) {
        warn("Zu wenig Arbeitsspeicher!");
        return;
    }
    accept();
}

// QDialog sends both accept and reject through here, so this one place guards the changes. The
// plans are compared by content, so edits that were undone by hand raise no question, and without
// a copy none is asked. Returning before the base call keeps the window open.
void TSchuelerform::done(int result)
{
    // Esc, "Abbrechen", "Schließen" and the frame's close button all drop the copy; pupils typed
    // in or imported are only dropped when the planner says so.
    if (result != QDialog::Accepted && m_copy && !PlansWriteAlike(*m_copy, m_plan) &&
        !ConfirmYesNo("Die \xC4nderungen an den Sch\xFClerdaten wurden noch nicht \xFC" "bernommen.\r"
                      "Sollen sie verworfen werden?"))
        return;
    // Placement and list widths are written once per window, even if done() is reached again.
    if (!m_saved) {
        m_saved = true;
        if (programState().MainIniFile) {
            SaveFormPlacement(*programState().MainIniFile, *this, kPupilsSection);
            programState().MainIniFile->WriteInteger(kPupilsSection, "LB1_W", MatrixPupilList->width());
            programState().MainIniFile->WriteInteger(kPupilsSection, "GB5_W", MatrixUnitList->width());
        }
    }
    FormWindow::done(result);
}

bool ShowPupilWindow(QWidget* owner, tdaten2& plan, int mode)
{
    TSchuelerform window(owner, plan, mode);
    platform::ModalRequest request;
    request.name = kPupilWindowName;
    request.window = &window;
    request.run = [&window] { return window.exec(); };
    // The copy lives and dies with the local window, so by the time the caller gets the answer
    // either the plan has been replaced or the changes are gone.
    return platform::dialogs().modal(request) == QDialog::Accepted;
}

} // namespace korva
