// What the pupil window's pages do: the unit lists and the bulk changes, the grade export
// import, the tests, the collision matrix and moving pupils between the groups of a coupling.
#include "distribution/qt_pupil_window.h"
#include "distribution/qt_pupil_window_parts.h"

#include "distribution/pupil_data.h"

#include "exchange_admin/pupil_grade_import.h"

#include "planviews/qt_selection_window.h"

#include "printing/print_layout.h"

#include "planfile/pupil_file.h"

#include "plandata/entity_kinds.h"
#include "plandata/plain_message.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/entity_texts.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"

#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>
#include <bitset>

namespace korva {

using namespace pupil_window;

namespace {

// Carries out the actions of the pupil window on the plan m_copy; handlers that touch the plan
// return at once while it is null. A handler takes pupils or units from the numbers kept under
// Qt::UserRole in list rows, passes them to a plan function and then refills the views that the
// change made stale. The sets m_classes, m_teachers and m_subjects are shared by the unit list and
// the collision matrix. For couplings, buildGroupGrid must have filled m_groups before cells are
// chosen or pupils dropped, and a drop rebuilds it.
void fillPupils(QListWidget* list, const tdaten2& plan, const std::vector<std::size_t>& pupils, int mode)
{
    list->clear();
    for (std::size_t p : pupils) {
        auto* item = new QListWidgetItem(pupilsQ(FormatPupilName(plan, p, mode)), list);
        item->setData(Qt::UserRole, static_cast<qulonglong>(p));
    }
}

// Yes is the one answer that gives true; closing the question in another way counts as No, so a
// deleting caller stops.
bool askYesNo(const std::string& text)
{
    return platform::dialogs().message({text, {}, platform::MessageIcon::Question,
                                        {platform::Button::Yes, platform::Button::No}}) == platform::Button::Yes;
}

} // namespace

// ---------------------------------------------------------------- units and bulk changes

void TSchuelerform::updateFilterFields()
{
    if (!m_copy)
        return;
    // The unit page and the matrix page show the same three sets, so a change made on either
    // appears on both.
    const std::pair<QLabel*, const TAuswahlMenge*> fields[] = {
        {UnitClassesField, &m_classes},   {UnitTeachersField, &m_teachers},   {UnitSubjectsField, &m_subjects},
        {MatrixClassesField, &m_classes}, {MatrixTeachersField, &m_teachers}, {MatrixSubjectsField, &m_subjects}};
    // The kind comes from the filterKind property that the page builders set on the label; a label
    // without it would be described as kind 0.
    for (const auto& [field, set] : fields)
        field->setText(pupilsQ(DescribeSelectionSet(*m_copy, static_cast<TKLRArt>(field->property("filterKind").toInt()), *set)));
    GradesLabel->setText(pupilsQ(DescribeSelectionSet(*m_copy, EntityKind::Numbers, m_grades)));
    TestClassesLabel->setText(pupilsQ(DescribeSelectionSet(*m_copy, EntityKind::Classes, m_testClasses)));
}

// Lets the user change one filter set. If the dialog is refused, nothing is refilled. Otherwise
// the labels of both pages follow, but just the list of the page in front is refilled.
void TSchuelerform::editFilter(int kind)
{
    if (!m_copy)
        return;
    // A kind other than classes or teachers falls through to the subjects, so callers must pass
    // one of these three. The reference lets the dialog work on the member set itself.
    TAuswahlMenge& set = kind == EntityKind::Classes ? m_classes : kind == EntityKind::Teachers ? m_teachers : m_subjects;
    if (!SelectEntitySetOwned(this, *m_copy, set, static_cast<TKLRArt>(kind)))
        return;
    updateFilterFields();
    if (MainPages->currentWidget() == MatrixPage)
        refillMatrixUnits();
    else
        refillUnitList();
}

// Replaces the three filters together and refills once. The sets are stored even while there is no
// plan; the functions called here test m_copy themselves.
void TSchuelerform::setUnitFilters(const TAuswahlMenge& classes, const TAuswahlMenge& teachers,
                                   const TAuswahlMenge& subjects)
{
    m_classes = classes;
    m_teachers = teachers;
    m_subjects = subjects;
    updateFilterFields();
    if (MainPages->currentWidget() == MatrixPage)
        refillMatrixUnits();
    else
        refillUnitList();
}

// A new list drops the current unit: chooseUnit(0) empties the pupil panel, which might otherwise
// show a unit that the filters have just removed.
void TSchuelerform::refillUnitList()
{
    if (!m_copy)
        return;
    fillTagged(UnitList, FilteredUnitLines(*m_copy, m_index, m_classes, m_teachers, m_subjects));
    chooseUnit(0);
}

// Unit 0 stands for no unit. A number the plan does not know becomes 0 as well, so showUnitPupils
// has just the one value to test for.
void TSchuelerform::chooseUnit(std::size_t unit)
{
    m_unit = m_copy && m_copy->unit(unit) ? unit : 0;
    showUnitPupils();
}

// Brings the list, the frame title and the remove button in step with m_unit. Handlers call it
// again after changing a unit's pupils, because the list is a snapshot and does not follow the
// plan.
void TSchuelerform::showUnitPupils()
{
    if (!m_copy || m_unit == 0) {
        UnitPupilList->clear();
        UnitPupilsFrame->setTitle(pupilsQ("Sch\xFClerInnen der Einheit"));
        // The unit name is taken out of the button text too, so that it does not go on naming a
        // unit chosen earlier.
        RemoveFromUnitButton->setText(QStringLiteral("entfernen"));
        RemoveFromUnitButton->setEnabled(false);
        return;
    }
    const std::vector<std::size_t> pupils = PupilsOfUnit(*m_copy, m_unit);
    fillPupils(UnitPupilList, *m_copy, pupils, 1);
    const std::string unitText = FormatUnitText(*m_copy, static_cast<int>(m_unit));
    UnitPupilsFrame->setTitle(pupilsQ(std::to_string(pupils.size()) + " Sch\xFClerInnen in " + unitText));
    RemoveFromUnitButton->setText(pupilsQ(unitText + " entfernen"));
    RemoveFromUnitButton->setEnabled(true);
}

// An unknown unit or an empty list changes nothing. Choosing the unit afterwards makes the panel
// show the target of the drop with its new pupils.
void TSchuelerform::dropPupilsOnUnit(std::size_t unit, const std::vector<std::size_t>& pupils)
{
    if (!m_copy || !m_copy->unit(unit) || pupils.empty())
        return;
    AddPupilsToUnits(*m_copy, pupils, {unit});
    chooseUnit(unit);
}

// Assigns to the marked rows of UnitList, which may be several. The unit shown in the panel stays
// current and is redrawn in case it is one of them.
void TSchuelerform::assignSelectedToSelectedUnits()
{
    if (!m_copy)
        return;
    AddPupilsToUnits(*m_copy, selectedPupils(), selectedUnits(UnitList));
    showUnitPupils();
}

void TSchuelerform::detachSelectedUnits()
{
    if (!m_copy)
        return;
    DetachUnitPupilLists(*m_copy, selectedUnits(UnitList));
    showUnitPupils();
}

// Takes the pupils marked in UnitPupilList, not those of selectedPupils that the bulk commands
// use, and removes them from the one unit shown.
void TSchuelerform::removeSelectedFromCurrentUnit()
{
    if (!m_copy || m_unit == 0)
        return;
    RemovePupilsFromUnit(*m_copy, numbersOf(UnitPupilList->selectedItems()), m_unit);
    showUnitPupils();
}

// The change concerns units, so redrawing the pupil's units is enough; the pupil list is not
// rebuilt here.
void TSchuelerform::bulkAssignToClassUnits()
{
    if (!m_copy)
        return;
    AssignPupilsToClassUnits(*m_copy, selectedPupils());
    showPupilUnits();
}

void TSchuelerform::bulkRemoveFromAllUnits()
{
    if (!m_copy)
        return;
    RemovePupilsFromAllUnits(*m_copy, selectedPupils());
    showPupilUnits();
}

void TSchuelerform::bulkMoveToClass()
{
    if (!m_copy)
        return;
    std::uint16_t klasse = 0;
    // Class 0 counts as nothing chosen, even when the dialog was confirmed.
    if (!SelectOneEntity(*m_copy, EntityKind::Classes, klasse) || klasse == 0)
        return;
    MovePupilsToClass(*m_copy, selectedPupils(), klasse);
    // The checked classes decide which pupils are listed, so pupils who have moved may have to
    // leave the list or enter it.
    relistPupils();
}

void TSchuelerform::bulkSetGrade()
{
    if (!m_copy)
        return;
    std::uint16_t number = 0;
    // Choosing member 12 sets grade 11, and member 1 sets grade 0. The test for 0 keeps number - 1
    // from becoming -1.
    if (!SelectOneEntity(*m_copy, EntityKind::Numbers, number) || number == 0)
        return;
    // Member n of the number list is the number n - 1.
    SetPupilsGrade(*m_copy, selectedPupils(), number - 1);
    relistPupils();
}

void TSchuelerform::bulkDeriveGrades()
{
    if (!m_copy)
        return;
    const std::vector<std::size_t> pupils = selectedPupils();
    if (!pupils.empty())
        DeriveGradesFromClass(*m_copy, pupils);
    relistPupils();
}

// Works on the whole plan, not on the marked pupils. The list is rebuilt because its rows hold the
// old names as text.
void TSchuelerform::anonymise()
{
    if (!m_copy)
        return;
    ReplacePupilNamesByNumbers(*m_copy);
    relistPupils();
}

// Collects the unit numbers of the lists in front, or just of their marked rows. Off the edit page
// the result is empty, and so it is on its third subpage, which has no unit list.
std::vector<std::size_t> TSchuelerform::shownUnits(bool selectedOnly) const
{
    std::vector<std::size_t> out;
    if (MainPages->currentWidget() != EditPage)
        return out;
    // The indices follow the order of the addTab calls in buildEditPage. A tab inserted before
    // these two would make this read the wrong lists.
    std::vector<QListWidget*> lists;
    if (EditPages->currentIndex() == 1)
        lists = {UnitList};
    else if (EditPages->currentIndex() == 0)
        lists = {AssignedList, PossibleList};
    for (QListWidget* list : lists)
        for (int i = 0; i < list->count(); ++i)
            if (!selectedOnly || list->item(i)->isSelected())
                out.push_back(list->item(i)->data(Qt::UserRole).toULongLong());
    return out;
}

// The value 0 takes the whole plan, 1 the units shown, 2 the marked ones, and another value the
// units of the coupling last built into the grid. Unit numbers start at 1 and EinheitenZahl is
// included, so a plan with 3 units gives 1, 2 and 3.
void TSchuelerform::recount(int which)
{
    if (!m_copy)
        return;
    std::vector<std::size_t> units;
    if (which == 0)
        for (std::size_t u = 1; u <= m_copy->EinheitenZahl; ++u)
            units.push_back(u);
    else if (which == 1 || which == 2)
        units = shownUnits(which == 2);
    else
        units = m_groups.ringUnits;
    RecountPupilNumbers(*m_copy, units);
}

// ---------------------------------------------------------------- import page

void TSchuelerform::refreshImportStatus()
{
    // The status text does not follow the plan by itself, so commands that delete, clear or import
    // call this after their work. The last call renews the grades label as well.
    if (!m_copy)
        return;
    std::string text;
    for (const std::string& line : ImportStatusLines(*m_copy))
        text += line + "\n";
    StatusMemo->setPlainText(pupilsQ(text));
    DetailsButton->setEnabled(m_copy->SchuelerZahl > 0);
    updateFilterFields();
}

// DetailsList starts hidden. Its rows are built afresh on each request, so lines from before an
// import are replaced.
void TSchuelerform::showDetails()
{
    if (!m_copy)
        return;
    DetailsList->clear();
    for (const std::string& line : PupilDetailLines(*m_copy))
        DetailsList->addItem(pupilsQ(line));
    DetailsList->show();
}

void TSchuelerform::deletePupilsOfGrades()
{
    if (!m_copy || !askYesNo("Wirklich alle Sch\xFCler der ausgew\xE4hlten Jahrgangsstufen l\xF6schen?"))
        return;
    DeletePupilsOfGrades(*m_copy, m_grades);
    // Deleting moves the numbers of later pupils, so the old m_pupil could mean somebody else; it
    // is reset before the list is rebuilt.
    m_pupil = 0;
    relistPupils();
    refreshImportStatus();
    MainPages->setCurrentWidget(ImportPage);
}

// The pupils stay in the plan and lose their places in the units, so m_pupil and the pupil list
// are left alone. The question names the grades, because the clearing goes by m_grades and not by
// marked pupils.
void TSchuelerform::clearListsOfGrades()
{
    if (!m_copy)
        return;
    const std::string grades = DescribeSelectionSet(*m_copy, EntityKind::Numbers, m_grades);
    if (!askYesNo("Wirklich alle Sch\xFClerInnen aus den Unterrichtseinheiten der Jahrgangsstufen " + grades +
                  " entfernen?"))
        return;
    ClearPupilListsOfGrades(*m_copy, m_grades);
    refreshImportStatus();
    MainPages->setCurrentWidget(ImportPage);
}

// Reads a chosen XML file for the grades in m_grades. After an error the views are refreshed all
// the same, so they show what the plan holds then.
void TSchuelerform::importGradeExport()
{
    if (!m_copy)
        return;
    QFileDialog dialog(this, QStringLiteral("ASV-Notenexport"));
    dialog.setObjectName(QString::fromLatin1(kGradeExportDialogName));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters({QStringLiteral("XML-Dateien (*.xml)"), QStringLiteral("Alle Dateien (*)")});
    // The lambda may hold the dialog by reference, because the answer is back before the dialog
    // goes out of scope.
    const int answer = platform::dialogs().modal({kGradeExportDialogName, &dialog, [&dialog] { return dialog.exec(); }});
    if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().first();
    // Qt keeps override cursors on a stack, so this call needs its restore, which comes before the
    // warning so that the message does not appear under a waiting cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string error = exchange::ImportPupilsFromGradeExport(*m_copy, platform::fromQString(file), m_grades);
    QApplication::restoreOverrideCursor();
    if (!error.empty())
        warn(error);
    relistPupils();
    refreshImportStatus();
    MainPages->setCurrentWidget(ImportPage);
}

// Adds pupils from a text file. The result text is shown without a test for failure, so
// LoadChosenPupilFile has to return something readable in either case.
void TSchuelerform::loadPupilFile()
{
    if (!m_copy)
        return;
    QFileDialog dialog(this, pupilsQ("Sch\xFClerdatei laden"));
    dialog.setObjectName(QString::fromLatin1(kPupilFileDialogName));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Textdateien (*.txt)"), QStringLiteral("Alle Dateien (*)")});
    const std::string& last = programState().Settings.Schuelerdatei;
    // Starts in the folder of the pupil file named in the settings: parent_path cuts off the file
    // name, so /plan/pupils.txt leads to /plan. Without such a file Qt chooses the folder.
    if (!last.empty())
        dialog.setDirectory(pupilsQ(SettingsTextFromPath(PathFromSettingsText(last).parent_path())));
    const int answer = platform::dialogs().modal({kPupilFileDialogName, &dialog, [&dialog] { return dialog.exec(); }});
    if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const std::string file = platform::fromQString(dialog.selectedFiles().first());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string result = LoadChosenPupilFile(*m_copy, PathFromSettingsText(file));
    QApplication::restoreOverrideCursor();
    ShowPlainMessage(result);
    relistPupils();
    refreshImportStatus();
    MainPages->setCurrentWidget(ImportPage);
}

// ---------------------------------------------------------------- tests

void TSchuelerform::showMemo(const std::vector<std::string>& lines)
{
    // Replaces the messages of the previous test. A newline follows each line, the last one
    // included, and no lines give an empty memo.
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    ErrorMemo->setPlainText(pupilsQ(text));
}

void TSchuelerform::testCouplingCollisions()
{
    if (!m_copy)
        return;
    std::vector<std::string> lines;
    CheckCouplingPupilCollisions(*m_copy, lines);
    // The box belongs to testPupilsWithoutUnits. The other tests hide it, or its list would stand
    // beside messages it has nothing to do with.
    WithoutUnitsBox->hide();
    showMemo(lines);
}

void TSchuelerform::testSlotCollisions()
{
    if (!m_copy)
        return;
    std::vector<std::string> lines;
    CheckPupilSlotCollisions(*m_copy, lines);
    WithoutUnitsBox->hide();
    showMemo(lines);
}

void TSchuelerform::testUnitsWithoutPupils()
{
    if (!m_copy)
        return;
    WithoutUnitsBox->hide();
    // Limited by m_testClasses, the set shown in TestClassesLabel, and independent of the unit
    // filters.
    showMemo(UnitsWithoutPupils(*m_copy, m_testClasses));
}

// Fills two views from one result: the memo with names to read and print, and the list with check
// boxes for deleting, where each row carries its pupil number.
void TSchuelerform::testPupilsWithoutUnits()
{
    if (!m_copy)
        return;
    const std::vector<std::size_t> pupils = PupilsWithoutUnits(*m_copy);
    std::vector<std::string> lines;
    WithoutUnitsList->clear();
    for (std::size_t p : pupils) {
        lines.push_back(FormatPupilName(*m_copy, p, 1));
        auto* item = new QListWidgetItem(pupilsQ(lines.back()), WithoutUnitsList);
        item->setData(Qt::UserRole, static_cast<qulonglong>(p));
        // Setting a state is what makes the check box appear; Qt draws none for a row that has no
        // state.
        item->setCheckState(Qt::Unchecked);
    }
    // Added after the list is filled, so the placeholder gets no row that could be checked. The
    // title counts pupils and not lines: with none found it says 0 although the memo has one line.
    if (lines.empty())
        lines.emplace_back("Kein Eintrag");
    showMemo(lines);
    WithoutUnitsBox->setTitle(pupilsQ(std::to_string(pupils.size()) + " Sch\xFClerInnen ohne Unterricht"));
    WithoutUnitsBox->show();
}

// The numbers in the rows date from the last test run and are out of date after a deletion, so the
// test is run again at the end. Deleting from the last row upwards relies on the rows being in
// ascending order of pupil number.
void TSchuelerform::deleteCheckedPupilsWithoutUnits()
{
    if (!m_copy)
        return;
    // From the end, so that the numbers still to delete do not move.
    for (int i = WithoutUnitsList->count() - 1; i >= 0; --i)
        if (WithoutUnitsList->item(i)->checkState() == Qt::Checked)
            DeletePupil(*m_copy, WithoutUnitsList->item(i)->data(Qt::UserRole).toULongLong());
    m_pupil = 0;
    relistPupils();
    testPupilsWithoutUnits();
}

// ---------------------------------------------------------------- collision matrix

void TSchuelerform::refillMatrixUnits()
{
    if (!m_copy)
        return;
    // The new rows start out checked, so earlier ticks are lost. The matrix itself stays as it is
    // until updateMatrix runs.
    fillTagged(MatrixUnitList, FilteredUnitLines(*m_copy, m_index, m_classes, m_teachers, m_subjects));
    for (int i = 0; i < MatrixUnitList->count(); ++i)
        MatrixUnitList->item(i)->setCheckState(Qt::Checked);
}

// Builds the matrix from the checked units. Their order in the vector decides which row and column
// belong to which unit, so it must not change before the cells are filled.
void TSchuelerform::updateMatrix()
{
    if (!m_copy)
        return;
    std::vector<std::size_t> units;
    for (int i = 0; i < MatrixUnitList->count(); ++i)
        if (MatrixUnitList->item(i)->checkState() == Qt::Checked)
            units.push_back(MatrixUnitList->item(i)->data(Qt::UserRole).toULongLong());
    const CollisionMatrix m = BuildCollisionMatrix(*m_copy, units);
    const auto cells = CollisionMatrixCells(*m_copy, m);
    MatrixGrid->clear();
    MatrixGrid->setRowCount(static_cast<int>(cells.size()));
    MatrixGrid->setColumnCount(static_cast<int>(cells.size()));
    // Three leading rows and columns come before the units, so unit i of the vector sits at row
    // and column i + 3. With units 4 and 9, row 3 belongs to 4 and column 4 to 9.
    for (std::size_t r = 0; r < cells.size(); ++r)
        for (std::size_t c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(pupilsQ(cells[r][c]));
            // The comparison with 3 has to come first: the indices are unsigned, and r - 3 would
            // wrap to a huge value below it. Yellow marks the cells where a unit meets itself.
            if (r >= 3 && r == c && r - 3 < units.size())
                item->setBackground(QColor(255, 255, 0));
            // Cell (0, p) and (p, 0) carry the unit number.
            if (r >= 3 && r - 3 < units.size())
                item->setData(Qt::UserRole + 1, static_cast<qulonglong>(units[r - 3]));
            // The row's unit is under role + 1 and the column's under role + 2, so clickMatrixCell
            // can name the pair after the vector is gone.
            if (c >= 3 && c - 3 < units.size())
                item->setData(Qt::UserRole + 2, static_cast<qulonglong>(units[c - 3]));
            MatrixGrid->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    MatrixPupilList->clear();
}

// Lists the pupils two units share. The list is emptied first, so a click on a leading row or
// column, on the diagonal or on a cell without text does not leave the former pair standing.
void TSchuelerform::clickMatrixCell(int row, int column)
{
    MatrixPupilList->clear();
    if (!m_copy || row == column || row < 3 || column < 3)
        return;
    const QTableWidgetItem* item = MatrixGrid->item(row, column);
    if (!item || item->text().isEmpty())
        return;
    const std::size_t a = item->data(Qt::UserRole + 1).toULongLong();
    const std::size_t b = item->data(Qt::UserRole + 2).toULongLong();
    fillPupils(MatrixPupilList, *m_copy, CommonPupils(*m_copy, a, b), 1);
}

// ---------------------------------------------------------------- coupling groups

void TSchuelerform::chooseCoupling()
{
    if (!m_copy)
        return;
    std::uint16_t coupling = 0;
    if (!SelectOneEntity(*m_copy, EntityKind::Couplings, coupling) || coupling == 0) {
        CouplingFrame->setTitle(QStringLiteral("Kopplung"));
        return;
    }
    showCoupling(coupling);
}

void TSchuelerform::showCoupling(std::size_t coupling)
{
    if (!m_copy)
        return;
    m_coupling = coupling;
    CouplingFrame->setTitle(pupilsQ(CouplingCaption(*m_copy, coupling)));
    // Has to run between these steps: it reads m_coupling and fills m_groups.ringUnits, from which
    // the list below is made.
    buildGroupGrid();
    CouplingUnitList->clear();
    for (std::size_t u : m_groups.ringUnits) {
        const TEinheit& e = *m_copy->unit(u);
        std::string line = GetEntityShortName(*m_copy, EntityKind::Teachers, e.Lehrer) + " " +
                           GetEntityShortName(*m_copy, EntityKind::Classes, e.Klasse) + " " +
                           GetEntityName(*m_copy, e.Fach, EntityKind::Subjects);
        // A line of up to 19 characters is kept whole; a longer one loses its end.
        CouplingUnitList->addItem(pupilsQ(line.substr(0, 19)));
    }
}

// Reads the coupling afresh from the plan and draws one column per group. It also runs after a
// drop, so the grid shows what the move really did.
void TSchuelerform::buildGroupGrid()
{
    if (!m_copy)
        return;
    m_groups = BuildCouplingGroups(*m_copy, m_coupling);
    // Rows may have shifted, so the anchor and the chosen pupils are forgotten. No column that can
    // be chosen equals -1.
    m_anchorColumn = m_anchorRow = -1;
    m_chosen.clear();
    // One column is added for the row numbers, and rows is one more than the table gets. Groups of
    // 12 and 15 pupils give 3 columns and rows = 16, thus 15 table rows; without groups there are
    // 2 columns and 1 row.
    const int columns = std::max<int>(1, static_cast<int>(m_groups.groups.size())) + 1;
    int rows = 2;
    for (const CouplingGroup& g : m_groups.groups)
        rows = std::max(rows, static_cast<int>(g.pupils.size()) + 1);
    GroupGrid->clear();
    GroupGrid->setColumnCount(columns);
    GroupGrid->setRowCount(rows - 1);
    GroupGrid->verticalHeader()->hide();
    GroupGrid->setColumnWidth(0, 20);
    // Shares the width among the groups but gives each at least 70. A grid 500 wide gives two
    // groups 225 each; eight would get 56 and are raised to 70, so the grid scrolls.
    const int width = std::max(70, (GroupGrid->width() - 50) / std::max(1, columns - 1));
    GroupGrid->setHorizontalHeaderItem(0, new QTableWidgetItem(QString()));
    // These cells have no number under Qt::UserRole, which keeps them from being taken for pupils.
    for (int r = 0; r < rows - 1; ++r)
        GroupGrid->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
    for (std::size_t c = 0; c < m_groups.groups.size(); ++c) {
        const CouplingGroup& g = m_groups.groups[c];
        auto* head = new QTableWidgetItem(pupilsQ(FormatUnitText(*m_copy, static_cast<int>(g.unit))));
        head->setData(Qt::UserRole, static_cast<qulonglong>(g.pupils.size()));
        GroupGrid->setHorizontalHeaderItem(static_cast<int>(c) + 1, head);
        GroupGrid->setColumnWidth(static_cast<int>(c) + 1, width);
        for (std::size_t r = 0; r < g.pupils.size(); ++r) {
            auto* item = new QTableWidgetItem(pupilsQ(FormatPupilName(*m_copy, g.pupils[r], 3)));
            item->setData(Qt::UserRole, static_cast<qulonglong>(g.pupils[r]));
            GroupGrid->setItem(static_cast<int>(r), static_cast<int>(c) + 1, item);
        }
    }
    fillPupils(NotDistributedList, *m_copy, m_groups.notDistributed, 3);
}

// Keeps a selection of its own in m_chosen, limited to one column, for dropOnGroups to move. Shift
// or Ctrl in a column other than the anchor's starts a new selection.
void TSchuelerform::chooseGroupCell(int row, int column, Qt::KeyboardModifiers keys)
{
    const QTableWidgetItem* item = GroupGrid->item(row, column);
    if (column < 1 || !item || item->data(Qt::UserRole).toULongLong() == 0)
        return;
    const std::size_t pupil = item->data(Qt::UserRole).toULongLong();
    if ((keys & Qt::ShiftModifier) && column == m_anchorColumn) {
        // Takes the span between anchor and click in either direction: anchor row 2 and a click on
        // row 5 choose rows 2 to 5. The anchor stays, so the next Shift click measures from the
        // same row.
        m_chosen.clear();
        for (int r = std::min(row, m_anchorRow); r <= std::max(row, m_anchorRow); ++r)
            if (const QTableWidgetItem* i = GroupGrid->item(r, column); i && i->data(Qt::UserRole).toULongLong())
                m_chosen.push_back(i->data(Qt::UserRole).toULongLong());
    } else if ((keys & Qt::ControlModifier) && column == m_anchorColumn) {
        // Ctrl adds a pupil but does not take one out again.
        if (std::find(m_chosen.begin(), m_chosen.end(), pupil) == m_chosen.end())
            m_chosen.push_back(pupil);
    } else if (std::find(m_chosen.begin(), m_chosen.end(), pupil) == m_chosen.end() || column != m_anchorColumn) {
        // A plain click on a pupil already chosen in this column does not get here, so several
        // chosen pupils stay together for a drop.
        m_anchorColumn = column;
        m_anchorRow = row;
        m_chosen = {pupil};
    }
    for (int r = 0; r < GroupGrid->rowCount(); ++r)
        for (int c = 1; c < GroupGrid->columnCount(); ++c)
            if (QTableWidgetItem* i = GroupGrid->item(r, c)) {
                // The column is compared too, so the same pupil standing in another group stays
                // uncoloured.
                const bool chosen = c == m_anchorColumn &&
                                    std::find(m_chosen.begin(), m_chosen.end(), i->data(Qt::UserRole).toULongLong()) !=
                                        m_chosen.end();
                i->setBackground(chosen ? QBrush(QColor(0, 255, 255)) : QBrush());
            }
}

// Moves pupils between two groups, or between a group and the undistributed list. A negative
// column means that list; groups count from 1 as in the grid.
void TSchuelerform::dropOnGroups(int sourceColumn, int targetColumn)
{
    if (!m_copy || m_groups.unit == 0 || sourceColumn == targetColumn)
        return;
    auto teacherOf = [this](int column) -> std::uint16_t {
        // Column 2 is groups[1]. For column 0 the cast wraps to a huge number, but column >= 1 is
        // tested before g is used, and the result is teacher 0, which also stands for the
        // undistributed list in the move below.
        const std::size_t g = static_cast<std::size_t>(column - 1);
        return column >= 1 && g < m_groups.groups.size() ? m_groups.groups[g].teacher : 0;
    };
    std::vector<std::size_t> pupils;
    if (sourceColumn < 0)
        pupils = numbersOf(NotDistributedList->selectedItems());
    else
        pupils = m_chosen;
    if (pupils.empty() || (targetColumn < 0 && sourceColumn < 0))
        return;
    const std::vector<std::size_t> stayed = MovePupilsBetweenGroups(
        *m_copy, m_groups.unit, sourceColumn < 0 ? 0 : teacherOf(sourceColumn), targetColumn < 0 ? 0 : teacherOf(targetColumn), pupils);
    // Pupils that could not be moved are named in the warning; the rebuilt grid then shows them
    // where the plan still has them.
    if (!stayed.empty())
        platform::dialogs().message({NotMovedMessage(*m_copy, stayed), {}, platform::MessageIcon::Warning});
    buildGroupGrid();
}

} // namespace korva
