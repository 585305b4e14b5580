/*
 * Lets the user pick classes, assign replacement subjects to the units of their teachers and merge
 * the classes. The constructor takes a trial copy of the plan and builds the model on it; choosing
 * classes, subjects and the pseudo flag changes the model or the trial copy, not the plan. A new
 * selection runs through chooseClasses() and rebuild(), which fills the rows, proposes
 * replacements and redraws; a single replacement redraws without rebuilding the rows. merge()
 * executes the model on the trial copy and then moves the result into the plan, so cancelling
 * leaves the plan as it was.
 */
#include "basedata/qt_class_merge_dialog.h"

#include "basedata/class_merge_logic.h"

#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"

#include "plandata/entity_kinds.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korva {

namespace {
// Saving and restoring the form placement both use this section name, so they must keep sharing
// it.
constexpr const char* kClassMergeSection = "KlZusammen";
QString classMergeQ(const std::string& text) { return platform::toQString(text); }
} // namespace

// The controls are created before the model because the closing rebuild() writes into the class
// field, the grid, the info box and the buttons.
Tkzusammen::Tkzusammen(QWidget* owner, std::size_t currentClass, tdaten2& plan)
    : FormWindow(owner), m_plan(plan), m_trial(MakeTrialCopy(plan))
{
    setObjectName(QStringLiteral("kzusammen"));
    setWindowTitle(QStringLiteral("Zusammenlegung von Klassen"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Auswahl der zusammenzulegenden Klassen"), this));
    m_classEdit = new QLineEdit(this);
    m_classEdit->setObjectName(QStringLiteral("ed_kauswahl"));
    m_classEdit->setReadOnly(true);
    m_classEdit->setToolTip(QStringLiteral("Auswahl der Klassen mit Doppelklick"));
    // QLineEdit has no signal for a double click, so eventFilter() catches it for this field.
    m_classEdit->installEventFilter(this);
    layout->addWidget(m_classEdit);
    auto* middle = new QHBoxLayout;
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("gd_ue"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    middle->addWidget(m_grid, 2);
    auto* side = new QVBoxLayout;
    // The umlauts are single-byte escapes and therefore go through the text conversion instead of
    // QStringLiteral. A hex escape swallows every hex digit after it, so a letter from a to f must
    // not follow one directly.
    auto* yellow = new QLabel(classMergeQ("Ersatz f\xFCr urspr\xFCngliches Fach"), this);
    yellow->setStyleSheet(QStringLiteral("background: yellow"));
    auto* red = new QLabel(classMergeQ("Ersatzfach muss noch gew\xE4hlt werden"), this);
    red->setStyleSheet(QStringLiteral("background: red"));
    side->addWidget(yellow);
    side->addWidget(red);
    m_info = new QPlainTextEdit(this);
    m_info->setObjectName(QStringLiteral("me_info"));
    m_info->setReadOnly(true);
    side->addWidget(m_info, 1);
    m_pseudo = new QCheckBox(QStringLiteral("wird Pseudoklasse"), this);
    m_pseudo->setObjectName(QStringLiteral("cb_pseudo"));
    side->addWidget(m_pseudo);
    auto* newRow = new QHBoxLayout;
    m_newSubject = new QLineEdit(this);
    m_newSubject->setObjectName(QStringLiteral("edNeuesFach"));
    m_newSubject->setMaxLength(5);
    auto* newButton = new QPushButton(QStringLiteral("Neues Fach"), this);
    newButton->setObjectName(QStringLiteral("NeuesFachButton"));
    newRow->addWidget(m_newSubject);
    newRow->addWidget(newButton);
    side->addLayout(newRow);
    middle->addLayout(side, 1);
    layout->addLayout(middle, 1);
    auto* buttons = new QHBoxLayout;
    m_merge = new QPushButton(QStringLiteral("Zusammenlegen"), this);
    m_merge->setObjectName(QStringLiteral("OkButton"));
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    auto* help = new QPushButton(QStringLiteral("&Hilfe"), this);
    help->setObjectName(QStringLiteral("HilfeButton"));
    buttons->addWidget(m_merge);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    layout->addLayout(buttons);
    connect(m_merge, &QPushButton::clicked, this, &Tkzusammen::merge);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { ShowManualTopic("k_klassenzusammenlegung.html"); });
    connect(newButton, &QPushButton::clicked, this, &Tkzusammen::addNewSubject);
    // Connected to clicked, which the setChecked() call in updateControls() does not emit; the
    // handler therefore does not call itself again.
    connect(m_pseudo, &QCheckBox::clicked, this, [this](bool on) {
        if (m_model)
            m_model->SetPseudo(on);
        updateControls();
    });
    // Column 0 holds the teacher, so column c belongs to class c - 1: a double click in column 2
    // reads units[1]. Cells without units are drawn empty and ignored here as well.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (!m_model || row < 0 || row >= static_cast<int>(m_model->rows().size()) || column < 1)
            return;
        if (m_model->rows()[static_cast<std::size_t>(row)].units[static_cast<std::size_t>(column - 1)] == 0)
            return;
        // The subject is picked from the trial copy, the same plan that addNewSubject() works on.
        std::uint16_t subject = 0;
        if (SelectOneEntity(*m_trial, EntityKind::Subjects, subject))
            chooseReplacement(row, subject);
    });
    resize(720, 460);
    if (programState().MainIniFile)
        RestoreFormPlacement(*programState().MainIniFile, *this, kClassMergeSection);
    // Without a trial copy there is no model, and the other methods return early on that.
    // ShowClassMergeDialog() then gives up before showing the window.
    if (!m_trial) {
        m_merge->setEnabled(false);
        return;
    }
    m_model = std::make_unique<tzusammenlegung>(*m_trial);
    // A class number the plan does not know leaves the selection empty; the dialog then starts
    // with a hidden grid and a disabled merge button.
    if (m_trial->schoolClass(currentClass))
        IncludeSetMember(currentClass, m_classes);
    rebuild();
}

Tkzusammen::~Tkzusammen() = default;

// The dialog for the selection edits a copy of the set, so m_classes stays unchanged when it is
// cancelled. The double click counts as handled in either case and does not reach the line edit.
bool Tkzusammen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_classEdit && event->type() == QEvent::MouseButtonDblClick && m_trial) {
        TAuswahlMenge set = m_classes;
        if (SelectByLetterCode(this, *m_trial, set, 'k'))
            chooseClasses(set);
        return true;
    }
    return FormWindow::eventFilter(watched, event);
}

void Tkzusammen::chooseClasses(const TAuswahlMenge& classes)
{
    m_classes = classes;
    rebuild();
}

// The order matters: replacements are proposed for the rows just built, and the grid and the
// controls then show the model's state. Whatever changes m_classes has to end here, or the rows
// would still belong to the old selection.
void Tkzusammen::rebuild()
{
    if (!m_model)
        return;
    m_classEdit->setText(classMergeQ(DescribeSelectionSet(*m_trial, EntityKind::Classes, m_classes)));
    m_model->BuildRows(m_classes);
    m_model->ProposeReplacementSubjects();
    fillGrid();
    updateControls();
}

// Redraws the whole grid from the model, one row per MergeRow and one column per class after the
// teacher column: 3 classes and 5 rows give 4 columns and 5 rows. clear() drops the headers along
// with the items, so both are set again.
void Tkzusammen::fillGrid()
{
    const auto& classes = m_model->classes();
    const auto& rows = m_model->rows();
    m_grid->setVisible(!classes.empty());
    m_grid->clear();
    m_grid->setColumnCount(static_cast<int>(classes.size()) + 1);
    m_grid->setRowCount(static_cast<int>(rows.size()));
    QStringList headers{QString()};
    for (std::size_t k : classes)
        headers << classMergeQ(m_trial->schoolClass(k)->Kuerzel.str());
    m_grid->setHorizontalHeaderLabels(headers);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const MergeRow& row = rows[r];
        m_grid->setItem(static_cast<int>(r), 0,
                        new QTableWidgetItem(classMergeQ(GetEntityShortName(*m_trial, EntityKind::Teachers, row.teacher))));
        for (std::size_t c = 0; c < classes.size(); ++c) {
            if (row.units[c] == 0)
                continue;
            std::string text = GetEntityShortName(*m_trial, EntityKind::Subjects, row.oldSubject);
            auto* item = new QTableWidgetItem;
            // A negative newSubject means that none is chosen yet, and it is tested before the
            // cast to an unsigned type would turn it into a huge number. With oldSubject 4, a
            // newSubject of -1 gives a red cell ending in "->?", 7 gives a yellow cell naming both
            // subjects, and 4 shows the old subject alone without colour.
            if (row.newSubject < 0) {
                text += "->?";
                item->setBackground(Qt::red);
            } else if (static_cast<std::size_t>(row.newSubject) != row.oldSubject) {
                text += "->" + GetEntityShortName(*m_trial, EntityKind::Subjects, static_cast<std::size_t>(row.newSubject));
                item->setBackground(Qt::yellow);
            }
            item->setText(classMergeQ(text));
            m_grid->setItem(static_cast<int>(r), static_cast<int>(c) + 1, item);
        }
    }
}

// Brings the controls in line with the model and has to run after each change to it. Merging needs
// at least one class and a replacement for every row that lacks one; the pseudo box is locked when
// the first class is already a pseudo class.
void Tkzusammen::updateControls()
{
    const bool chosen = m_model && !m_model->classes().empty();
    m_pseudo->setVisible(chosen);
    m_pseudo->setEnabled(chosen && !m_model->IsFirstClassPseudo());
    m_pseudo->setChecked(chosen && m_model->pseudo());
    m_merge->setEnabled(chosen && m_model->AllReplacementsChosen());
    m_info->setPlainText(m_model ? classMergeQ(m_model->DescribeProblems()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                 : QString());
}

void Tkzusammen::chooseReplacement(int row, std::uint16_t subject)
{
    if (!m_model || row < 0)
        return;
    // A subject the teacher already has in another row is not taken.
    m_model->SetReplacementSubject(static_cast<std::size_t>(row), subject);
    // Redrawn from the model rather than from the argument, so a subject that was not taken does
    // not appear in the grid.
    fillGrid();
    updateControls();
}

// The old subject of the current row is handed over as the model for the new one; with no current
// row, currentRow() is -1 and 0 is passed. No row receives the new subject here, it still has to
// be chosen by a double click.
void Tkzusammen::addNewSubject()
{
    if (!m_model)
        return;
    std::size_t model = 0;
    const int row = m_grid->currentRow();
    if (row >= 0 && row < static_cast<int>(m_model->rows().size()))
        model = m_model->rows()[static_cast<std::size_t>(row)].oldSubject;
    AddMergeReplacementSubject(*m_trial, platform::fromQString(m_newSubject->text()), model);
}

void Tkzusammen::merge()
{
    if (!m_model || !m_model->AllReplacementsChosen())
        return;
    m_model->Execute();
    MovePlanData(*m_trial, m_plan);
    // The model was built on the trial copy, so it goes first. With both gone, later calls to the
    // other methods return at their null checks.
    m_model.reset();
    m_trial.reset();
    accept();
}

// Accepting and rejecting a QDialog both end here. The placement is saved before the base class
// closes the window, and m_closed keeps a second call from saving it again.
void Tkzusammen::done(int result)
{
    if (!m_closed) {
        m_closed = true;
        if (programState().MainIniFile)
            SaveFormPlacement(*programState().MainIniFile, *this, kClassMergeSection);
    }
    FormWindow::done(result);
}

// The request points to the dialog on this stack frame, so it must not outlive the modal() call.
// merge() closes with accept() and the cancel button with reject(), which is how the result tells
// a merge from a cancelled dialog.
bool ShowClassMergeDialog(QWidget* owner, tdaten2& plan, std::size_t currentClass)
{
    Tkzusammen dialog(owner, currentClass, plan);
    if (!dialog.hasTrialCopy())
        return false;
    platform::ModalRequest request;
    request.name = "Tkzusammen";
    request.window = &dialog;
    request.run = [&dialog] { return dialog.exec(); };
    return platform::dialogs().modal(request) == QDialog::Accepted;
}

} // namespace korva
