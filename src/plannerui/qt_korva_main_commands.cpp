// The main window's settings and school data commands, the plan tables and the commands of its
// menu "Löschen".

#include "plannerui/qt_korva_main.h"

#include "checks/qt_unit_filter_dialog.h"

#include "basedata/bulk_deletion.h"
#include "basedata/qt_base_data_editor.h"
#include "basedata/qt_school_data_dialog.h"
#include "distribution/qt_conditions_window.h"
#include "exchange_admin/qt_asv_interface.h"
#include "exchange_admin/qt_winld_import_wizard.h"
#include "exchange_admin/qt_winld_export_wizard.h"
#include "exchange_admin/qt_obligation_import_window.h"
#include "exchange_admin/qt_winld_comparison.h"
#include "exchange_admin/qt_pupil_number_window.h"
#include "exchange_timetable/qt_untis_conversion.h"
#include "exchange_timetable/qt_course_overview_window.h"
#include "exchange_timetable/qt_spm_import.h"

#include "plannerui/plan_file_commands.h"
#include "plannerui/qt_base_data_opener.h"
#include "plannerui/qt_settings_dialog.h"
#include "plannerui/planner_state.h"
#include "plannerui/plan_menu_sets.h"
#include "plannerui/qt_plan_table.h"

#include "distribution/pupil_data.h"
#include "distribution/qt_pupil_window.h"
#include "planfile/pupil_file.h"
#include "planviews/qt_single_plan_window.h"
#include "rooms/manual_rooms_logic.h"
#include "rooms/qt_manual_room_window.h"

#include "plandata/entity_kinds.h"
#include "plandata/groups_schools.h"
#include "plandata/plain_message.h"

#include "planviews/qt_selection_window.h"

#include "plandata/form_messages.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include "platform/dialog_service.h"
#include "platform/files.h"
#include "platform/qt_text.h"

#include <QFileDialog>
#include <QTimer>

namespace korva {

void TForm1::SettingsCommand()
{
    TEinstellungenForm::execute(m_plan, this);
    // Some settings changed at once, so the file is written after OK and cancel alike.
    if (m_ini) {
        SavePlanFileSettings(*m_ini);
        SaveColorSettings(*m_ini);
        SaveFontSettings(*m_ini);
        m_ini->Save();
    }
    // The dialog switches autosave and its interval at once, even when cancelled; the timer
    // follows them, and a new interval counts from now.
    m_autosave.clear();
    if (programState().Settings.Autosave)
        Autosavetimer->start();
    else
        Autosavetimer->stop();
}

void TForm1::BaseDataCommand()
{
    OpenBaseDataEditor(m_plan, kGrundStartPage, 0, this);
    UpdateCommandState(IsPlanUsable(m_plan), false, false);
}

void TForm1::SchoolDataCommand()
{
    // The dialog works on a trial copy; afterwards it refreshes the views and empties the undo
    // ring itself, whichever button closed it.
    TSchuldaten::execute(m_plan, this);
}

void TForm1::AsvInterfaceCommand()
{
    BroadcastFormMessage(MsgPlaneditorSchliessen, 0, 0);
    const std::string file = programState().Settings.aktplan == kNoPlanFile ? std::string() : programState().Settings.aktplan;
    bool replaced = false;
    if (exchange::Tasvles::execute(m_plan, file, this, &replaced)) {
        // The plan was replaced: the old undo steps name units it no longer has.
        ClearUndoRing();
        // The converted plan is a new plan file; the base file stays as it was.
        if (replaced)
            DetachPlanFromItsFile();
        BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    }
    UpdateCaption();
    UpdateCommandState(IsPlanUsable(m_plan), false, false);
}

void TForm1::UntisConversionCommand(bool exportPage)
{
    if (exchange::ShowUntisConversion(m_plan, this, exportPage)) {
        // The plan was replaced by the imported school: every open view shows the new one, and
        // it is saved under a name of its own, never over the file it replaced.
        DetachPlanFromItsFile();
        BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
        UpdateCaption();
        UpdateCommandState(IsPlanUsable(m_plan), false, false);
    }
}

void TForm1::CourseOverviewCommand(int mode)
{
    if (exchange::ShowCourseOverviewEvaluation(m_plan, mode, this)) {
        BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
        UpdateCaption();
        UpdateCommandState(IsPlanUsable(m_plan), false, false);
    }
}

void TForm1::SpmImportCommand()
{
    if (exchange::ShowSpmImport(m_plan, this)) {
        // The imported plan has no file of its own yet: also a later plain save asks for a name.
        DetachPlanFromItsFile();
        ClearUndoRing();
        BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
        UpdateCaption();
        UpdateCommandState(IsPlanUsable(m_plan), false, false);
        SaveCommand(false);
    }
}

void TForm1::AsvPupilNumbersCommand()
{
    if (exchange::ShowAsvPupilImport(m_plan, this)) {
        ClearUndoRing();
        BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    }
}

void TForm1::WinLdImportCommand()
{
    BroadcastFormMessage(MsgPlaneditorSchliessen, 0, 0);
    const std::string file = programState().Settings.aktplan == kNoPlanFile ? std::string() : programState().Settings.aktplan;
    if (exchange::Tbayldat::execute(m_plan, file, this)) {
        // The built plan is a new one, whichever plan file it started from.
        DetachPlanFromItsFile();
        BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    }
    UpdateCaption();
    UpdateCommandState(IsPlanUsable(m_plan), false, false);
}

void TForm1::WinLdComparisonCommand()
{
    exchange::TLD_Verg::execute(m_plan, this);
}

void TForm1::WinLdExportCommand()
{
    exchange::TLD_Export::execute(m_plan, this);
}

void TForm1::WinLdUpzCommand()
{
    exchange::ShowWinLdUpzImport(m_plan, this);
}

void TForm1::AsvUpzCommand()
{
    exchange::ShowAsvUpzImport(m_plan, this);
}

void TForm1::ConditionsCommand()
{
    ShowUnitConditions(this, m_plan, 1, m_plan.BedingungenZahl > 0 ? 1 : 0);
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
}

void TForm1::PlanTableCommand(int kind)
{
    TAuswahlMenge set{};
    if (!SelectEntitySet(m_plan, static_cast<TKLRArt>(kind), set) || IsSetEmpty(set))
        return;
    ShowPlanTable(this, m_plan, kind, set, false);
}

void TForm1::showPlansOf(int kind, const TAuswahlMenge& set, bool asTable)
{
    if (IsSetEmpty(set))
        return;
    if (asTable)
        ShowPlanTable(this, m_plan, kind, set, false);
    else
        OpenSinglePlanWindow(this, m_plan, kind, set, false);
}

void TForm1::TeachersOfSubjectCommand(bool asTable)
{
    std::uint16_t subject = 0;
    if (!SelectOneEntity(m_plan, EntityKind::Subjects, subject) || subject == 0)
        return;
    TAuswahlMenge teachers;
    CollectTeachersOfSubject(m_plan, subject, teachers);
    showPlansOf(2, teachers, asTable);
}

void TForm1::TeachersOfClassCommand(bool asTable)
{
    std::uint16_t klasse = 0;
    if (!SelectOneEntity(m_plan, EntityKind::Classes, klasse) || klasse == 0)
        return;
    showPlansOf(2, TeachersOfClass(m_plan, klasse), asTable);
}

void TForm1::FlaggedTeachersCommand(std::uint16_t functionMask)
{
    TAuswahlMenge teachers;
    CollectFlaggedTeachers(m_plan, functionMask, teachers);
    if (IsSetEmpty(teachers)) {
        ShowPlainMessage("Keine passende Lehrkraft gefunden");
        return;
    }
    ShowPlanTable(this, m_plan, 2, teachers, false);
}

void TForm1::TeacherGroupsCommand()
{
    TAuswahlMenge groups;
    if (!SelectEntitySet(m_plan, EntityKind::TeacherGroups, groups) || IsSetEmpty(groups))
        return;
    const TAuswahlMenge teachers = MembersOfTeacherGroups(m_plan, groups);
    if (IsSetEmpty(teachers)) {
        ShowPlainMessage("Keine passende Lehrkraft gefunden");
        return;
    }
    ShowPlanTable(this, m_plan, 2, teachers, false);
}

void TForm1::SubjectRoomsCommand(bool asTable)
{
    std::uint16_t subject = 0;
    if (!SelectOneEntity(m_plan, EntityKind::Subjects, subject) || subject == 0)
        return;
    TAuswahlMenge rooms;
    if (!SubjectRoomsOfSubject(m_plan, subject, rooms)) {
        ShowPlainMessage(m_plan.subject(subject)->Kuerzel.str() + " geh\xF6rt keiner Fachraumgruppe an!");
        return;
    }
    showPlansOf(3, rooms, asTable);
}

void TForm1::PupilWindowCommand(int mode)
{
    // The window gives back a whole new copy of the plan: the undo steps name the old one.
    if (ShowPupilWindow(this, m_plan, mode)) {
        ClearUndoRing();
        BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    }
    // The window told of its copy's pupils when it opened; the plan's own count holds now.
    m_pupilsPresent = m_plan.SchuelerZahl > 0;
    applyCommandState();
}

void TForm1::ReloadPupilFileCommand()
{
    // The reload tells the pupil commands through form message 1051; an empty result is a No.
    if (!ReloadPupilFile(m_plan, true).empty())
        BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
}

void TForm1::SavePupilListCommand()
{
    QFileDialog dialog(this, QStringLiteral("Sch\u00FClerliste speichern"));
    dialog.setObjectName(QString::fromLatin1(kPupilListDialogName));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Textdatei (*.txt)"));
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    const int answer = platform::dialogs().modal({kPupilListDialogName, &dialog, [&dialog] { return dialog.exec(); }});
    if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const std::string name = platform::fromQString(dialog.selectedFiles().first());
    const platform::FileResult written = platform::writeFileAtomically(PathFromSettingsText(name), PupilListText(m_plan));
    if (!written.ok) {
        ShowWarning("Die Datei " + name + " konnte nicht gespeichert werden:\r" + written.error);
        return;
    }
    ShowPlainMessage("Die Sch\xFClerliste (" + std::to_string(m_plan.SchuelerZahl) + " Sch\xFCler) wurde in " + name +
                     " gespeichert.");
}

void TForm1::ClearUnitPupilListsCommand()
{
    if (!ConfirmYesNo("Wirklich alle Sch\xFCler" "eintr\xE4ge in den Unterrichtseinheiten l\xF6schen?"))
        return;
    ClearAllUnitPupilLists(m_plan);
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
}

void TForm1::DeleteUnitsCommand(UnitDeletionChoice choice)
{
    TAuswahlMenge units = UnitsForDeletion(m_plan, choice);
    if (choice == UnitDeletionChoice::Chosen && (!SelectLessonUnits(m_plan, units) || IsSetEmpty(units)))
        return;
    if (!ConfirmYesNo(UnitDeletionQuestion(choice)))
        return;
    BroadcastFormMessage(MsgPlaneditorSchliessen, 0, 0);
    DeleteLessonUnits(m_plan, units);
    // Open views still name the old unit numbers; they are refreshed at once.
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
}

void TForm1::ClearRoomAssignmentsCommand()
{
    TAuswahlMenge units{};
    if (!SelectLessonUnits(m_plan, units) || IsSetEmpty(units))
        return;
    if (!ConfirmYesNo(RoomAssignmentDeletionQuestion()))
        return;
    ClearRoomAssignments(m_plan, units);
    // The plans show rooms; they are redrawn at once rather than at the next refresh.
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
}

void TForm1::RoomWindowCommand()
{
    TAuswahlMenge units{}, classes{}, teachers{}, subjects{};
    for (std::size_t k = 1; k <= m_plan.KlassenZahl; ++k)
        IncludeSetMember(k, classes);
    for (std::size_t f = 1; f <= m_plan.FaecherZahl; ++f)
        IncludeSetMember(f, subjects);
    if (!SelectLessonUnits(m_plan, units, classes, teachers, subjects))
        return;
    // The teachers start empty: an OK without choosing them would otherwise end in silence.
    if (IsSetEmpty(units)) {
        ShowPlainMessage(kNoUnitsChosenText);
        return;
    }
    ShowManualRoomWindow(this, m_plan, 0, 0, 0, units, false);
}

void TForm1::RemoveSupervisionsCommand()
{
    TAuswahlMenge teachers;
    if (!SelectEntitySet(m_plan, 2, teachers) || IsSetEmpty(teachers))
        return;
    if (!ConfirmYesNo(SupervisionDeletionQuestion()))
        return;
    RemoveSupervisionsOfTeachers(m_plan, teachers);
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
}

void TForm1::ClearTeacherRemarksCommand()
{
    TAuswahlMenge teachers;
    if (!SelectEntitySet(m_plan, 2, teachers))
        return;
    ClearTeacherRemarks(m_plan, teachers);
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
}

void TForm1::ClearTimeWishesCommand(int kind)
{
    TAuswahlMenge members;
    if (!SelectEntitySet(m_plan, kind, members) || IsSetEmpty(members))
        return;
    if (!ConfirmYesNo(TimeWishDeletionQuestion(kind)))
        return;
    ClearTimeWishes(m_plan, kind, members);
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
}

} // namespace korva
