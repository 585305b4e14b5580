// What the teaching-load window does: the matrix and the unit list under the mouse, the teacher
// data typed in, the matrix hints, the fixing and wish commands, the auxiliary files, the Excel
// export, the settings and the unit list's popup.
#include "distribution/qt_teaching_load_window.h"
#include "distribution/qt_unit_list_box.h"
#include "distribution/qt_teaching_load_window_parts.h"

#include "distribution/qt_class_leaders_page.h"
#include "distribution/qt_obligation_dialog.h"
#include "distribution/qt_lesson_creation_page.h"
#include "distribution/qt_analysis_window.h"
#include "distribution/qt_coupling_assistant.h"
#include "distribution/qt_index_card.h"
#include "distribution/qt_teacher_wishes_page.h"
#include "distribution/qt_teaching_load_grid.h"
#include "distribution/teacher_assignment_commands.h"
#include "distribution/teacher_wishes.h"
#include "distribution/teaching_load_export.h"
#include "distribution/teaching_load_figures.h"
#include "distribution/teaching_load_settings_page_model.h"
#include "distribution/unit_list_commands.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/hour_counts.h"
#include "plandata/plain_message.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "plandata/unit_counts.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_single_plan_window.h"
#include "checks/qt_unit_filter_dialog.h"
#include "planviews/qt_week_plan_grid.h"

#include "platform/dialog_service.h"
#include "platform/qt_colors.h"
#include "platform/qt_text.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QStandardPaths>
#include <QLabel>
#include <QLineEdit>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include <filesystem>
#include <optional>

namespace korva {

using namespace teaching_load_window;

namespace {

// Texts here break lines with a bare "\r", which Qt labels and tips need as "\n". The text comes
// in by value, so the caller's string stays as it was. Each "\r" becomes one break, so "a\r\nb"
// would show an empty line between a and b.
QString lines(std::string text)
{
    for (char& c : text)
        if (c == '\r')
            c = '\n';
    return teachingLoadQ(text);
}

// The workbook goes where the user chooses, starting in the documents folder.
std::optional<std::filesystem::path> chooseWorkbookFile(QWidget* parent, const QString& caption, const QString& suggested)
{
    QFileDialog target(parent, caption);
    target.setObjectName(QString::fromLatin1(kTeachingLoadExcelDialogName));
    target.setOption(QFileDialog::DontUseNativeDialog);
    target.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an ending gets .xlsx, so "Plan" is saved as "Plan.xlsx".
    target.setDefaultSuffix(QStringLiteral("xlsx"));
    target.setNameFilter(QStringLiteral("Excel-Arbeitsmappe (*.xlsx)"));
    target.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    target.selectFile(suggested);
    // A cancelled dialog and an accepted one without a file both come back as nullopt, on which
    // the two export methods end without a message.
    if (platform::dialogs().modal({kTeachingLoadExcelDialogName, &target, [&target] { return target.exec(); }}) !=
            QDialog::Accepted ||
        target.selectedFiles().isEmpty())
        return std::nullopt;
    return std::filesystem::path(target.selectedFiles().first().toStdString());
}

} // namespace

void TDeputatform::OpenCouplingAssistant(int mode, std::size_t unit)
{
    ShowCouplingAssistant(this, m_plan, mode, unit);
    // The assistant renumbers units; rows and list must not keep the old numbers.
    RefreshDistribution();
}

std::size_t TDeputatform::UnitListPopup(const QPoint& at, const std::function<QAction*(QMenu&)>& choose)
{
    // A point below the last line gives row -1. PressUnitList then clears the popup's unit, and
    // the menu still opens but its commands have no lesson to work on.
    PressUnitList(UnitList->indexAt(at).row());
    // Kept before the menu runs, because DeleteUnitCompletely sets PopupUnit back to 0 and the
    // caller is still to learn which unit the menu was for.
    const std::size_t unit = PopupUnit;
    QMenu menu(this);
    FillUnitPopup(menu);
    if (!choose)
        menu.exec(UnitList->viewport()->mapToGlobal(at));
    else if (QAction* chosen = choose(menu))
        chosen->trigger();
    return unit;
}

void TDeputatform::RefillUnitList()
{
    // The list is refilled after every assignment, release and fix: the plan views show the
    // lessons' teachers and must follow too.
    refreshPlanViews();
    // Listenmodus 2 builds the list from the selected matrix row. Without a teacher in that row a
    // filled list stays, together with its total and status text; an empty list goes on to be
    // built.
    if (m_page.Listenmodus == 2 && m_page.grid().TeacherOfRow(m_page.CurrentRow) == 0 && UnitList->count() > 0)
        return; // without a selected row the list keeps what it shows
    const std::vector<DistributionListEntry> list = m_page.BuildUnitList();
    // Each unit a bar as long as its hours, on the matrix's scale.
    const int hourWidth = m_page.grid().Stundenbreite;
    UnitListHeader->setDefaultSectionSize(hourWidth);
    // The list and its header take the same width per hour as the matrix, so a bar in the list is
    // as long as the same unit's bar in a row. ApplyColumnWidth relies on this by refilling the
    // list after a new width.
    UnitList->SetPlan(&m_plan, hourWidth);
    for (const DistributionListEntry& e : list) {
        // A unit the list does not take gets no item. It must be skipped, as the line below would
        // otherwise write its number onto the item added before it.
        if (!UnitList->AddUnit(e.unit, kUnitListDefaultText, static_cast<std::uint32_t>(e.colour), 0, 0))
            continue;
        // PressUnitList and the popup find the unit again through this number, not through the
        // line's position or text.
        UnitList->item(UnitList->count() - 1)->setData(Qt::UserRole, static_cast<qulonglong>(e.unit));
    }
    ListTotalLabel->setText(teachingLoadQ(LoadDistributionPageModel::ListTotalText(m_plan, list)));
    // The refill drops the line the status text belonged to, so the text goes back to the "no
    // unit" form that ShowListUnit also uses.
    UnitStatusLabel->setText(QStringLiteral("---"));
}

bool TDeputatform::DropOnMatrix(std::size_t unit, int row, bool fromMatrix)
{
    (void)fromMatrix;
    const bool moved = m_page.DropOnRow(unit, row);
    if (moved) {
        RefillUnitList();
        updateCaptions();
    }
    // The matrix is rebuilt after a refused drop too, whereas DropOnUnitList leaves it alone when
    // nothing moved.
    Matrix->Rebuild();
    return moved;
}

bool TDeputatform::DropOnUnitList(std::size_t unit)
{
    const bool moved = m_page.DropOnList(unit, true);
    if (moved) {
        RefillUnitList();
        updateCaptions();
        Matrix->Rebuild();
    }
    return moved;
}

void TDeputatform::SelectMatrixRow(int row)
{
    // Rows without a teacher, such as the header, are ignored and the earlier selection stays in
    // force.
    const std::size_t teacher = m_page.grid().TeacherOfRow(row);
    if (teacher == 0)
        return;
    // Compared before CurrentRow is overwritten; afterwards the two would be equal and the list of
    // mode 2 would not follow the row.
    const bool changed = row != m_page.CurrentRow;
    m_page.CurrentRow = row;
    // The model and its grid each hold the selected row. Both are set together, since the list is
    // built from CurrentRow while the grid has AktiveZeile for itself.
    m_page.grid().AktiveZeile = row;
    m_page.AktuellerLehrer = teacher;
    StatusPanels[1]->setText(teachingLoadQ(m_page.TeacherStatusText(teacher)));
    StatusPanels[2]->setText(teachingLoadQ(m_plan.teacher(teacher)->Zusatzinfo.str()));
    RemarkLabel->setText(teachingLoadQ(m_plan.teacher(teacher)->Bemerkung.str()));
    // Of the list modes, 2 is the one tied to the row, so the others are spared a refill. A second
    // click on the same row does not refill the list either.
    if (changed && m_page.Listenmodus == 2)
        RefillUnitList();
    RefreshInfoBox();
    Matrix->update();
}

void TDeputatform::matrixPressed(int col, int row, Qt::MouseButton button, const QPoint& global)
{
    if (row < 1)
        return;
    // In the columns before the hours any mouse button selects the row. In the hour columns a left
    // press does nothing yet: matrixReleased does the selecting, and a right press opens the menu.
    if (col < kDepuFirstHourColumn) {
        SelectMatrixRow(row);
        return;
    }
    if (button != Qt::RightButton)
        return;
    const std::size_t unit = m_page.grid().UnitAtCell(col, row);
    const std::size_t teacher = m_page.grid().TeacherOfRow(row);
    QMenu menu(this);
    QAction* caption = menu.addAction(unit ? teachingLoadQ("-- " + FormatUnitText(m_plan, static_cast<int>(unit)) + " --")
                                           : QStringLiteral("--"));
    caption->setEnabled(false);
    QAction* release = menu.addAction(QStringLiteral("Lehrerzuordnung  l\u00F6sen"));
    QAction* fixed = menu.addAction(unit && IsTeacherAssignmentFixed(m_plan, unit) ? QStringLiteral("Fixierung l\u00F6schen")
                                                                                    : QStringLiteral("Fixieren"));
    QAction* parameters = menu.addAction(QStringLiteral("Parameter des Unterrichts \u00E4ndern"));
    // This entry stays enabled on a row without a teacher; EditObligationOfRow then returns at
    // once. The literal is split after \xE4 because the "c" that follows is a hexadecimal digit
    // and would be read as part of the escape.
    QAction* obligation = menu.addAction(
        teachingLoadQ((teacher ? m_plan.teacher(teacher)->Kuerzel.str() + " : " : std::string()) +
          "Unterrichte F\xE4" "cher oder Lehrerdeputat \xE4ndern"));
    release->setEnabled(unit != 0);
    fixed->setEnabled(unit != 0);
    parameters->setEnabled(unit != 0);
    // A menu closed without a choice returns null, which matches none of the four actions.
    QAction* chosen = menu.exec(global);
    // Releasing, fixing and the parameters take their cell from the matrix's CurrentCol and
    // CurrentRow, not from col and row here. The pressed cell must therefore already be the
    // current one when this method is called; the obligation entry alone uses row.
    if (chosen == release)
        ReleaseCurrentUnit();
    else if (chosen == fixed)
        ToggleCurrentUnitFixed();
    else if (chosen == parameters)
        EditCurrentUnitParameters();
    else if (chosen == obligation)
        EditObligationOfRow(row);
}

void TDeputatform::EditCurrentUnitParameters()
{
    const std::size_t unit = m_page.grid().UnitAtCell(Matrix->CurrentCol, Matrix->CurrentRow);
    if (Matrix->CurrentCol < kDepuFirstHourColumn || Matrix->CurrentRow < 1 || unit == 0)
        return;
    ShowLessonUnitCard(this, m_plan, unit, 0, false);
    // The card may change hours, teacher or coupling: everything is counted and laid out anew.
    BuildOpenSubjectStatistics(m_plan);
    // The order matters: the lessons are counted and put in order first, then the model recounts,
    // and the matrix is laid out last from the finished figures. The unit number taken at the top
    // is not used after this step.
    ReorderUnitsByCoupling(m_plan);
    m_page.RecountAndRefresh();
    // A copy, because loadMatrix fills the same grid this set is read from. The matrix comes back
    // with the teachers it showed before.
    const TAuswahlMenge teachers = m_page.grid().Lehrermenge();
    loadMatrix(teachers);
}

void TDeputatform::matrixReleased(int col, int row)
{
    if (row < 1)
        return;
    // Selecting comes first because it writes the teacher's text into the middle status panel. On
    // an hour cell with a unit that text is then replaced by the unit's; the other way round the
    // teacher's would win.
    SelectMatrixRow(row);
    const std::size_t unit = m_page.grid().UnitAtCell(col, row);
    if (col >= kDepuFirstHourColumn)
        m_page.grid().HighlightHourHeader(col);
    // An empty hour cell passes class 0, so the class view keeps its plan and the teacher view
    // alone moves to the row's teacher.
    ShowInPlanViews(unit, unit != 0 ? m_plan.unit(unit)->Klasse : 0, m_page.grid().TeacherOfRow(row));
    if (col >= kDepuFirstHourColumn && unit != 0) {
        // The class must be set before the info box is refilled, because its modes 2 and 3 show
        // the current class. SelectMatrixRow has filled the box once already, but with the class
        // chosen before.
        m_page.AktuelleKlasse = m_plan.unit(unit)->Klasse;
        StatusPanels[1]->setText(teachingLoadQ(m_page.UnitStatusText(unit)));
        MarkFreeTeachers(unit);
        RefreshInfoBox();
    }
    Matrix->update();
}

void TDeputatform::ReleaseCurrentUnit()
{
    const std::size_t unit = m_page.grid().UnitAtCell(Matrix->CurrentCol, Matrix->CurrentRow);
    // The teacher columns and empty cells are left out here, so the method can be called whatever
    // cell is current.
    if (Matrix->CurrentCol < kDepuFirstHourColumn || unit == 0)
        return;
    if (m_page.DropOnList(unit, false)) {
        RefillUnitList();
        updateCaptions();
        Matrix->Rebuild();
    }
}

void TDeputatform::ToggleCurrentUnitFixed()
{
    const std::size_t unit = m_page.grid().UnitAtCell(Matrix->CurrentCol, Matrix->CurrentRow);
    if (Matrix->CurrentCol < kDepuFirstHourColumn || unit == 0)
        return;
    ToggleTeacherAssignmentFixed(m_plan, unit);
    // One row is read anew and repainted, where a release rebuilds the whole matrix and refills
    // the unit list.
    m_page.grid().RefreshRow(Matrix->CurrentRow);
    Matrix->update();
}

void TDeputatform::EditObligationOfRow(int row)
{
    const std::size_t teacher = m_page.grid().TeacherOfRow(row);
    if (teacher == 0)
        return;
    // The teacher becomes the current one although the selected row does not change. The row,
    // captions and status text are renewed whether or not the form changed anything, as it reports
    // nothing back here.
    m_page.AktuellerLehrer = teacher;
    ShowObligationForm(this, m_plan, teacher);
    m_page.grid().RefreshRow(row);
    Matrix->Rebuild();
    updateCaptions();
    StatusPanels[1]->setText(teachingLoadQ(m_page.TeacherStatusText(teacher)));
}

void TDeputatform::EditObligationOfDataRow(int row)
{
    // The row here is the teacher's number counted from 1, not the table's row counted from 0:
    // teacher 5 arrives as 5 but stands in table row 4. Callers must add the 1.
    if (row < 1 || static_cast<std::size_t>(row) > m_plan.LehrerZahl)
        return;
    m_page.AktuellerLehrer = static_cast<std::size_t>(row);
    ShowObligationForm(this, m_plan, static_cast<std::size_t>(row));
    RebuildTeacherData();
}

void TDeputatform::writeTeacherRow(std::size_t teacher)
{
    const std::vector<TeacherDataCell> cells = m_data.TeacherRow(teacher);
    const int r = static_cast<int>(teacher) - 1;
    // Setting text, colour or flags makes the table report a changed item just as typing does. The
    // flag is up during these writes so that they can be told apart from the user's.
    m_writingData = true;
    for (int c = 0; c < kTeacherDataColumns; ++c) {
        QTableWidgetItem* item = TeacherData->item(r, c);
        // New rows from setRowCount hold no items, so each cell's item is made on the first write
        // and reused later. The table owns it from setItem on.
        if (!item) {
            item = new QTableWidgetItem;
            TeacherData->setItem(r, c, item);
        }
        item->setText(teachingLoadQ(cells[static_cast<std::size_t>(c)].text));
        item->setBackground(platform::toQColor(cells[static_cast<std::size_t>(c)].colour));
        // Only the type, the flag and the obligation values are typed in.
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Columns 1 to 7 can be typed in; column 0 and those from 8 on are for reading. A column
        // added among them shifts this range.
        if (c >= 1 && c <= 7)
            flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
    }
    m_writingData = false;
}

void TDeputatform::RebuildTeacherData()
{
    // The rows show counted hours, so the count has to be fresh before the first row is written.
    RecountAllHours(m_plan);
    m_writingData = true;
    TeacherData->setRowCount(static_cast<int>(m_plan.LehrerZahl));
    // The flag is a plain bool that writeTeacherRow raises and lowers itself. Holding it up across
    // the loop would not work, as the first row written would lower it.
    m_writingData = false;
    for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t)
        writeTeacherRow(t);
    ReducibleLabel->setText(teachingLoadQ(DescribeSelectionSet(m_plan, EntityKind::Teachers, m_data.ReducibleTeachers())));
    UpperLevelLabel->setText(teachingLoadQ(DescribeSelectionSet(m_plan, EntityKind::Subjects, m_data.UpperLevelSubjects())));
    AccountLabel->setText(teachingLoadQ(DescribeSelectionSet(m_plan, EntityKind::Teachers, m_data.AccountTeachers())));
}

bool TDeputatform::CommitTeacherData(std::size_t teacher, int col, const QString& text)
{
    const TeacherDataEdit edit = m_data.CommitCell(col, teacher, platform::fromQString(text));
    // The row is written back in both cases: a refused text gives way to the stored value, and
    // after an accepted one the cells computed from it are shown anew.
    writeTeacherRow(teacher);
    if (!edit.accepted) {
        // A refusal may come without a message; then the old value coming back and the cursor are
        // the only sign.
        if (!edit.message.empty())
            ShowPlainMessage(edit.message);
        // The cursor stays in the cell that was refused.
        TeacherData->setCurrentCell(static_cast<int>(teacher) - 1, col);
        return false;
    }
    return true;
}

void TDeputatform::RefreshInfoBox()
{
    const int mode = InfoModeGroup->checkedId();
    // Modes up to 1 need a current teacher, 2 and 3 a current class, and higher ones neither. With
    // no button checked the id is -1, which counts as a teacher mode.
    if ((mode <= 1 && m_page.AktuellerLehrer == 0) || ((mode == 2 || mode == 3) && m_page.AktuelleKlasse == 0))
        return;
    InfoBox->clear();
    for (const DistributionListEntry& e : m_page.InfoBoxLines(mode, m_page.AktuellerLehrer, m_page.AktuelleKlasse)) {
        // Giving the box as parent appends the item and hands it over, so it is not deleted here.
        auto* item = new QListWidgetItem(teachingLoadQ(e.text), InfoBox);
        // These two colours stand for "no colour of its own": such lines keep the list's normal
        // background.
        if (e.colour != LoadDistributionPageModel::kInfoBoxColour && e.colour != kWishWindowColour)
            item->setBackground(platform::toQColor(e.colour));
    }
}

QString TDeputatform::matrixHint(int col, int row) const
{
    if (row == 0) {
        switch (col) {
        case 1: return lines("Gespeicherte Sollwochenstunden (SollWs)\rBei Abweichung: auch berechnete Sollwochenstunden");
        case 2: return QStringLiteral("Zugeteilte Planstunden");
        case 3:
            return lines("Abweichungen zw. der Stundenzahl einer Unterrichtseinheit \rund der im Deputat gez\xE4hlten "
                         "Lehrerstundenzahl");
        default: return {};
        }
    }
    const std::size_t teacher = m_page.grid().TeacherOfRow(row);
    const TLehrer* l = m_plan.teacher(teacher);
    // Rows without a teacher record have no hint, and the code below may use the record freely.
    if (!l)
        return {};
    if (col == 1) {
        std::string text = "Gespeicherte Sollwochenstunden : " + std::to_string(l->SollStunden) + "\r" +
                           ((l->Flags & kTeacherPartTime) ? "Teilzeit" : "Vollzeit");
        // Without a UPZ the target cannot be worked out, so a line saying so takes the place of
        // the comparison. With one, a stored 24 against a computed 26 names both values, while
        // equal values add nothing.
        if (l->UPZ != 0) {
            const int target = TeacherTargetHours(m_plan, teacher);
            if (target != static_cast<int>(l->SollStunden))
                text += "\rDie gespeicherte SollWS " + std::to_string(l->SollStunden) +
                        " und  die aktuell berechnete SollWS " + std::to_string(target) + " weichen ab.\r";
            if (l->Flags & kTeacherReducible) {
                // Sum and parts are both shown: 12 hours of this level and 3 Anrechnungen give "15
                // (12+3)".
                const int upper = SumTeacherHoursByLevel(m_plan, teacher, 1);
                text += std::string("\rUPZ reduzierbar") + ((l->Flags & kTeacherPartTime) ? " ???" : "") +
                        "\rBerechnete reduz. UPZ : " + std::to_string(IndividualObligation(m_plan, teacher)) +
                        "\rwissensch. WS+ Anr. : " + std::to_string(upper + l->Anrechnungen) + " (" +
                        std::to_string(upper) + "+" + std::to_string(l->Anrechnungen) + ")";
            }
        } else {
            text += "\rEs liegt kein UPZ-Wert zur aktuellen Berechnung\rder Sollwochenstunden vor.";
        }
        const std::pair<const char*, int> extras[] = {{"Anr. :", l->Anrechnungen},
                                                      {"Erm. :", l->Ermaessigungen},
                                                      {"Minderung : ", l->Minderung},
                                                      {"Mehrung : ", l->Mehrung},
                                                      {"AZK : ", l->Arbeitszeitkonto}};
        // Zero and negative values are left out. With 2 Anrechnungen and nothing else the hint
        // gains the single line "Anr. :2".
        for (const auto& [caption, value] : extras)
            if (value > 0)
                text += std::string("\r") + caption + std::to_string(value);
        return lines(text);
    }
    if (col == 2) {
        // The hint for column 2 is taken from the text of column 3 beside it; when that cell is
        // empty there is no deviation to explain and no hint.
        const std::string ab = m_page.grid().cell(3, row).Text;
        if (ab.empty())
            return {};
        return lines("Zugeteilte Planwochenstunden sind um " + ab + " WS erh\xF6ht\rGrund: Abweichung zw. UE-Stdzahl "
                     "und gez\xE4hlter Lehrerdeputatstunden");
    }
    const std::size_t unit = m_page.grid().UnitAtCell(col, row);
    if (col >= kDepuFirstHourColumn && unit != 0) {
        const TEinheit& e = *m_plan.unit(unit);
        std::string text = FormatUnitText(m_plan, static_cast<int>(unit));
        // The two hour figures are named when they differ: 4 weekly hours of which 2 count for the
        // teacher add "Stundenzahl=4" and "Depu-Lehrerstundenzahl=2".
        if (e.Wochenstunden != e.LehrerDeputat)
            text += "  Stundenzahl=" + std::to_string(e.Wochenstunden) +
                    "  Depu-Lehrerstundenzahl=" + std::to_string(e.LehrerDeputat);
        if (IsTeacherAssignmentFixed(m_plan, unit))
            text += "\rfixiere Zuordnung";
        return lines(text);
    }
    return {};
}

void TDeputatform::RunFixMode(int mode)
{
    FixChoice choice;
    if (FixModeNeedsChoice(mode)) {
        TAuswahlMenge units{};
        // Cancelling the choice ends the command with nothing changed. Modes that need no choice
        // go on with the default one.
        if (!SelectLessonUnitsWithWishMeasure(m_plan, units, choice.classes, choice.teachers, choice.subjects,
                                              choice.useMeasure, choice.comparison, choice.value))
            return;
    }
    const std::vector<std::size_t> concerned = CollectFixModeUnits(m_plan, mode, m_page.grid().Einheitenmenge, choice);
    // Without a unit concerned the command ends before the question, and the user sees no message.
    if (concerned.empty())
        return;
    platform::Message question;
    question.text = FixModeQuestion(m_plan, mode, concerned);
    question.icon = platform::MessageIcon::Question;
    question.buttons = {platform::Button::Yes, platform::Button::Cancel};
    // Closing the question counts like Cancel. The question is built from the same list that
    // ApplyFixMode receives, so exactly the units asked about are passed on.
    if (platform::dialogs().message(question) != platform::Button::Yes)
        return;
    ApplyFixMode(m_plan, mode, concerned, m_page.StundenAusPlanLoeschen);
    RefreshDistribution();
}

void TDeputatform::ShowClassWishConflicts()
{
    // This local name hides the helper lines() in this method, so the texts are converted with
    // teachingLoadQ.
    const std::vector<std::string> lines = ClassWishConflictLines(m_plan);
    InfoBox->clear();
    if (lines.empty()) {
        InfoBox->addItem(QStringLiteral("Keine"));
        InfoBox->addItem(QStringLiteral("Konflikte"));
    }
    for (const std::string& line : lines)
        InfoBox->addItem(teachingLoadQ(line));
    ShowPlainMessage(ClassWishConflictMessage(lines));
}

void TDeputatform::MeetClassWishes()
{
    InfoBox->clear();
    const ClassWishOutcome outcome = FulfilClassWishes(m_plan);
    const std::string text = ClassWishOutcomeMessage(outcome);
    // An empty text means there is nothing to report; the distribution is refreshed all the same.
    if (!text.empty())
        ShowPlainMessage(text);
    RefreshDistribution();
}

void TDeputatform::RunForcedAssignments()
{
    // The units given are listed for all subjects, so that none of them goes by unseen.
    const std::vector<std::string> given = ApplyForcedAssignments(m_plan);
    InfoBox->clear();
    for (const std::string& line : given)
        InfoBox->addItem(teachingLoadQ(line));
    RefreshDistribution();
}

void TDeputatform::ShowSinglePlanWindow()
{
    TAuswahlMenge chosen{};
    ClearSet(chosen);
    std::size_t first = m_page.AktuellerLehrer;
    // A current teacher is taken without asking. The choice of teachers is offered when there is
    // none.
    if (first != 0) {
        IncludeSetMember(first, chosen);
    } else {
        if (!SelectEntitySet(m_plan, EntityKind::Teachers, chosen))
            return;
        // The lowest number in the set becomes the teacher to start with: for teachers 4 and 9
        // that is 4. If first is still 0 afterwards, nobody was chosen although the dialog was
        // accepted.
        for (std::size_t t = 1; t <= m_plan.LehrerZahl && first == 0; ++t)
            if (IsSetMember(t, chosen))
                first = t;
        if (first == 0) {
            ShowPlainMessage("Es wurde keine Lehrkraft ausgew\xE4hlt!");
            return;
        }
    }
    if (!Einzelplan)
        Einzelplan = TEinzelplan::CreateForPlan(this, m_plan);
    // A window already on screen receives the teachers through ZusatzTab, so it is not set up
    // again by Init1, which serves a new or hidden one.
    if (Einzelplan->isVisible())
        Einzelplan->ZusatzTab(EntityKind::Teachers, chosen);
    else
        Einzelplan->Init1(m_plan, EntityKind::Teachers, static_cast<int>(first), chosen, false);
    Einzelplan->raise();
    Einzelplan->activateWindow();
}

void TDeputatform::LoadAuxFile(int kind)
{
    QFileDialog choose(this, QStringLiteral("Datei \u00F6ffnen"));
    choose.setObjectName(QString::fromLatin1(kTeachingLoadAuxFileDialogName));
    choose.setOption(QFileDialog::DontUseNativeDialog);
    choose.setAcceptMode(QFileDialog::AcceptOpen);
    choose.setFileMode(QFileDialog::ExistingFile);
    choose.setNameFilter(QStringLiteral("Textdateien (*.txt);;Alle Dateien (*)"));
    if (platform::dialogs().modal({kTeachingLoadAuxFileDialogName, &choose, [&choose] { return choose.exec(); }}) !=
            QDialog::Accepted ||
        choose.selectedFiles().isEmpty())
        return;
    const std::filesystem::path file = std::filesystem::path(choose.selectedFiles().first().toStdString());
    std::vector<std::string> notes;
    std::optional<std::string> error;
    // Any kind other than 0 and 1 is read as class information, the one kind that fills ClassRoles
    // and can leave notes.
    if (kind == 0)
        error = LoadQualificationAuxFile(m_plan, file);
    else if (kind == 1)
        error = LoadSubjectColourAuxFile(m_plan, file);
    else
        error = LoadClassInfoAuxFile(m_plan, file, ClassRoles, &notes);
    // After an error the method ends without refreshing this window or telling the others. Notes
    // are no error: they are shown and the refresh still follows.
    if (error) {
        ShowPlainMessage(*error);
        return;
    }
    if (!notes.empty()) {
        std::string text;
        for (const std::string& line : notes)
            text += line + "\r\n";
        ShowPlainMessage(text);
    }
    RefreshDistribution();
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
}

void TDeputatform::ExportToExcel()
{
    // The teacher data page has several tabs, and the first alone is exported. On its other tabs
    // the command does nothing.
    if (Pages->currentIndex() == kTeacherDataPage) {
        if (DataTabs->currentIndex() == 0)
            exportTeacherData();
        return;
    }
    // Only the distribution matrix and the teacher data have a workbook form of their own.
    if (Pages->currentIndex() != kDistributionPage)
        return;
    const std::optional<std::filesystem::path> file =
        chooseWorkbookFile(this, QStringLiteral("Deputatsverteilung speichern"), QStringLiteral("Deputatsverteilung.xlsx"));
    if (!file)
        return;
    const platform::FileResult written = ExportTeachingLoadWorkbook(m_page.grid(), *file);
    // A failed save is reported with its reason; a successful one passes without a message.
    if (!written)
        ShowPlainMessage("Die Arbeitsmappe wurde nicht gespeichert: " + written.error);
}

void TDeputatform::exportTeacherData()
{
    const std::optional<std::filesystem::path> file =
        chooseWorkbookFile(this, QStringLiteral("Lehrerdaten speichern"), QStringLiteral("UPZ.xlsx"));
    if (!file)
        return;
    const platform::FileResult written = ExportTeacherDataWorkbook(m_data, m_plan.LehrerZahl, *file);
    if (!written)
        ShowPlainMessage("Die Arbeitsmappe wurde nicht gespeichert: " + written.error);
}

void TDeputatform::ShowSettings()
{
    const WishFileShown shown = DescribeWishFile(programState().Settings.Wunschdatei);
    WishFolderLabel->setText(teachingLoadQ(shown.folder));
    WishFileEdit->setText(teachingLoadQ(shown.name));
    // Filling the box must not look like the user changing the width, so its signals are held back
    // until the method ends. A width outside the limits is shown as the nearest limit, while the
    // grid keeps its own.
    const QSignalBlocker block(ColumnWidthSpin);
    ColumnWidthSpin->setValue(std::clamp(m_page.grid().Stundenbreite, kMinHourColumnWidth, kMaxHourColumnWidth));
}

void TDeputatform::ChooseWishFile()
{
    QFileDialog choose(this, QStringLiteral("Datei mit Lehrerw\u00FCnschen"));
    choose.setObjectName(QString::fromLatin1(kTeachingLoadWishFileDialogName));
    choose.setOption(QFileDialog::DontUseNativeDialog);
    choose.setAcceptMode(QFileDialog::AcceptOpen);
    // A file that does not exist yet may be named here, unlike in LoadAuxFile, which asks for an
    // existing one.
    choose.setFileMode(QFileDialog::AnyFile);
    if (!programState().Settings.Wunschdatei.empty())
        choose.selectFile(teachingLoadQ(programState().Settings.Wunschdatei));
    if (platform::dialogs().modal({kTeachingLoadWishFileDialogName, &choose, [&choose] { return choose.exec(); }}) !=
            QDialog::Accepted ||
        choose.selectedFiles().isEmpty())
        return;
    // The list is not read again: the new file is used the next time wishes are loaded.
    programState().Settings.Wunschdatei = platform::fromQString(choose.selectedFiles().first());
    WishFileEdit->setText(choose.selectedFiles().first());
    WishFolderLabel->setText(teachingLoadQ(DescribeWishFile(programState().Settings.Wunschdatei).folder));
}

void TDeputatform::ApplyColumnWidth()
{
    // The model takes the width first, since the matrix and the unit list read it from there in
    // the steps below.
    ApplyHourColumnWidth(m_page, ColumnWidthSpin->value());
    Matrix->Rebuild();
    updateCaptions();
    RefillUnitList();
}

void TDeputatform::PressUnitList(int row)
{
    QListWidgetItem* item = row >= 0 ? UnitList->item(row) : nullptr;
    // A row of -1 and one past the end both find no item and leave index -1 and unit 0, the pair
    // that stands for "nothing pressed".
    PopupIndex = item ? row : -1;
    PopupUnit = item ? static_cast<std::size_t>(item->data(Qt::UserRole).toULongLong()) : 0;
    ShowListUnit(PopupUnit);
}

void TDeputatform::ShowListUnit(std::size_t unit)
{
    const QString text = unit ? teachingLoadQ(m_page.UnitStatusText(unit)) : QStringLiteral("---");
    UnitStatusLabel->setText(text);
    StatusPanels[1]->setText(text);
    // For unit 0 the texts alone go back to "---"; the free-teacher marks and the plan views keep
    // what they showed last. Teacher 0 in the call below leaves the lower view as it is.
    if (unit != 0) {
        MarkFreeTeachers(unit);
        ShowInPlanViews(unit, m_plan.unit(unit)->Klasse, 0);
    }
}

void TDeputatform::FillUnitPopup(QMenu& menu)
{
    QListWidgetItem* item = PopupIndex >= 0 ? UnitList->item(PopupIndex) : nullptr;
    // The list may have been refilled and become shorter since the press. If the line is gone its
    // unit is dropped too, so that no command works on a unit the title does not name.
    if (!item)
        PopupUnit = 0;
    QAction* title = menu.addAction(teachingLoadQ(UnitPopupTitle(item ? platform::fromQString(item->text()) : std::string())));
    title->setObjectName(QStringLiteral("unt_einheit"));
    title->setEnabled(false);
    menu.addSeparator();
    // The commands stay enabled without a unit, and each handler checks PopupUnit itself. The
    // object names let an entry be found without relying on its caption.
    menu.addAction(QStringLiteral("Unterricht komplett  l\u00F6schen"), this, [this] { DeleteUnitCompletely(); })
        ->setObjectName(QStringLiteral("unt_loeschen"));
    menu.addAction(QStringLiteral("Unterricht mit Kopplungsassistent bearbeiten"), this, [this] {
        EditUnitWithAssistant();
    })->setObjectName(QStringLiteral("unt_bearbeiten"));
    menu.addAction(QStringLiteral("Parameter des Unterrichts \u00E4ndern"), this, [this] { EditUnitParameters(); })
        ->setObjectName(QStringLiteral("unt_kartei"));
}

void TDeputatform::DeleteUnitCompletely()
{
    // The other windows are told to refresh when something was really deleted, not after a
    // refusal.
    if (PopupUnit != 0 && DeleteLessonCompletely(m_plan, PopupUnit))
        BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    // The number may no longer belong to this lesson, so the popup forgets it before the list is
    // rebuilt. This happens after a refused deletion as well.
    PopupUnit = 0;
    PopupIndex = -1;
    RefreshDistribution();
    UpdateWindowCaption();
}

void TDeputatform::EditUnitWithAssistant()
{
    // OpenCouplingAssistant refreshes the distribution itself, so the refresh below is needed just
    // for the case without a unit.
    if (PopupUnit != 0)
        OpenCouplingAssistant(static_cast<int>(AssistantMode::EditCoupling), PopupUnit);
    else
        RefreshDistribution();
}

void TDeputatform::EditUnitParameters()
{
    if (PopupUnit != 0)
        ShowLessonUnitCard(this, m_plan, PopupUnit, 1, false);
    RefreshDistribution();
}

void TDeputatform::RunEvaluation(const EvaluationMenuItem& item)
{
    // Closing needs no window to be opened first.
    if (item.command != 255)
        ShowTeachingAnalysis(this, m_plan, item.page);
    // Sent after the window is opened, because a broadcast reaches those forms that exist at that
    // moment.
    BroadcastFormMessage(MsgUVAnalyse, item.page, item.command);
}

void TDeputatform::TakePlacedHours()
{
    TakePlacedHoursAsTargets(m_plan);
    RefreshDistribution();
}

void TDeputatform::ShowSubjectStatistics()
{
    InfoBox->clear();
    for (const std::string& line : SubjectStatisticsLines(m_plan))
        InfoBox->addItem(teachingLoadQ(line));
}

void TDeputatform::SetPlanInfo(bool on)
{
    // The sizes must be read while the panel is still visible, because a splitter reports 0 for a
    // hidden part and the user's sizes would be lost.
    if (!on)
        collectPlanViewsLayout();
    PlanInfoAnzeigen = on;
    // Hiding the panel hides its splitter handle with it.
    PlanViewsPanel->setVisible(on);
    // Before the page has been laid out the splitters have no real size to divide. The stored
    // sizes are then left to applyLayout, which runs once the page is shown.
    if (on && m_laidOut.count(kDistributionPage))
        applyPlanViewsLayout();
    refreshPlanViews();
}

void TDeputatform::ShowInPlanViews(std::size_t unit, std::size_t klasse, std::size_t teacher)
{
    if (!PlanInfoAnzeigen)
        return;
    const auto show = [unit](teinfachplan3& view, std::size_t entity) {
        if (entity == 0 || !view.GetPlanData())
            return;
        // The view is switched to its class or teacher and rebuilt before the unit is marked, so
        // that the mark is set on the new plan. The last call repaints it with the mark.
        view.SetKLR(static_cast<int>(entity));
        view.UpdateView(refresh::Everything);
        view.Setvakt(static_cast<std::int32_t>(unit));
        view.update();
    };
    // Numbers outside the plan are passed over like 0, and the view concerned keeps its plan.
    if (klasse != 0 && klasse <= m_plan.KlassenZahl)
        show(*ClassPlan, klasse);
    if (teacher != 0 && teacher <= m_plan.LehrerZahl)
        show(*TeacherPlan, teacher);
}

void TDeputatform::MarkFreeTeachers(std::size_t unit)
{
    // The model does the marking and returns the label's text. It is told whether plan information
    // is on, and the matrix is repainted because the marks appear there.
    FreeTeachersLabel->setText(teachingLoadQ(m_page.MarkFreeTeachers(unit, PlanInfoAnzeigen)));
    Matrix->update();
}

} // namespace korva
