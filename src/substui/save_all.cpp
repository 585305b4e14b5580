/*
 * Runs the save of all substitution data as repeated passes. Within a pass the result of each
 * record goes into one of two texts, failed or faulty, and a written record loses its changed
 * mark, so the next pass takes up what is still marked. The write permission is asked at the
 * start, before the statistics file is written and before a further pass. Backup trouble is
 * collected apart from these texts and does not change the result.
 */
#include "substui/save_all.h"

#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "platform/files.h"
#include "substdata/day_files.h"
#include "substdata/day_numbers.h"
#include "substdata/day_lessons.h"
#include "substdata/statistics_file.h"
#include "substdata/subst_context.h"
#include "substdata/timetable_settings.h"
#include "substui/m01_export.h"
#include "substui/multi_user_lock.h"

#include <system_error>

namespace fs = std::filesystem;

namespace korva {

bool RefuseSaveWithoutLock(SubstContext& ctx, const MultiUserLock& lock)
{
    if (ctx.MayWriteSharedData())
        return false;
    ShowWarning(lock.RefusalText());
    return true;
}

bool IsTimetableOfRecordFaulty(SubstContext& ctx, const TTagesplan& day)
{
    // The timetable is looked up by the PlanIndex of the record; a failed lookup counts as faulty,
    // just like a record without Plan.
    const tstundenplaninfo* t = ctx.timetable(day.PlanIndex);
    return !day.Plan || !t || !t->StatistikVerknuepft;
}

bool SaveAllSubstitutionData(SubstContext& ctx, const MultiUserLock& lock, TMehrarbeitsstatistik& statistics,
                             tnewinifile& statisticsFile, std::int32_t startDate, const tdaten2* namesPlan,
                             const RetrySaveElsewhere& retry)
{
    if (RefuseSaveWithoutLock(ctx, lock))
        return false;
    bool ok = true;
    bool backupError = false;
    for (;;) {
        const bool listSaved = SavePlanInfoFile(ctx);
        std::string failures;
        std::string faulty;
        // Saves one record and sorts the outcome; the name goes into the texts shown to the user.
        auto save = [&](TTagesplan& day, const std::string& name) {
            if (IsTimetableOfRecordFaulty(ctx, day)) {
                faulty += name + "\r\n"; // left changed for a save once the timetable loads
                return;
            }
            const int result = SaveDayPlan(ctx, day);
            if (result & DaySaveError::BackupFolder)
                backupError = true;
            // An error in the low byte leaves Geaendert set, which is what makes the next pass
            // write this record again.
            if ((result & 0xFF) != 0)
                failures += name + "\r\n";
            else
                day.Geaendert = 0;
        };
        // Cached records whose Datum is not above PlanZahlGrenze() are passed over here.
        for (auto& day : ctx.Tagescache.Tage)
            if (day && day->Geaendert && day->Datum > ctx.PlanZahlGrenze())
                save(*day, FormatDateWithWeekday(day->Datum, DayOfWeek(day->Datum)));
        for (auto& timetable : ctx.Stundenplaene)
            if (timetable.Dauerplan && timetable.Dauerplan->Geaendert)
                save(*timetable.Dauerplan, "Dauervertretungsplan");
        // Brings the table into the file object first, because both the backup and the main file
        // are written from that object.
        SaveStatistics(statistics, statisticsFile);
        if (ctx.Optionen.Mitsicherung && !ctx.Sandkastenmodus &&
            !statisticsFile.SaveToFile(ctx.Optionen.vtpfadsic / "mehr.vt"))
            backupError = true;
        // The statistics file is shared data too: asked again right before it is written.
        if (!ctx.MayWriteSharedData() || !statisticsFile.SaveToFile(ctx.Optionen.vtpfad / "mehr.vt")) {
            failures += "Mehrarbeitsdatei\r\n";
        } else if (!ctx.Sandkastenmodus) {
            // The dated copy is tried after the main file was written, so a failed write leaves
            // the earlier copy alone.
            const fs::path copies = ctx.Optionen.vtpfad / "mehrsic";
            if (!platform::createPrivateFolder(copies) ||
                !statisticsFile.SaveToFile(copies / ("mehr" + FormatDdMmYy(startDate) + ".vt")))
                failures += "Sicherung Mehrarbeitsdatei\r\n";
        }
        if (!faulty.empty())
            ShowWarning("Die Vertretungsdateien f\xFCr\r\n" + faulty +
                        "wurden wegen fehlerhaft geladener Stundenpl\xE4ne nicht gespeichert.");
        ok = listSaved && failures.empty() && faulty.empty();
        if (failures.empty())
            break;
        const std::string failureText = "Die Vertretungsdateien f\xFCr\r\n" + failures + "konnten nicht gespeichert werden.";
        // After faulty timetables no pass follows, so there is nothing to ask.
        if (!retry || !faulty.empty()) {
            ShowWarning(failureText);
            break;
        }
        // The permission is asked again after the question, since the lock may have been lost
        // while it was open; ok stays false from this pass.
        if (!retry(failureText) || !ctx.MayWriteSharedData())
            break;
    }
    // The export also runs when the passes ended with failures; its own failure can turn the
    // result to false, its success never turns it to true.
    if (!ctx.Sandkastenmodus && ctx.VertretIni) {
        const M01ExportSettings m01 = LoadM01Settings(*ctx.VertretIni);
        if (m01.autosave) {
            const platform::FileResult exported = WriteM01ExportFile(ctx, statistics, namesPlan, m01);
            if (!exported.ok) {
                ShowWarning(M01ExportFailureText(M01ExportPath(ctx, m01), exported));
                ok = false;
            }
        }
    }
    if (backupError)
        ShowWarning("Bei der Speicherung auf den Sicherungspfad\r\nist ein Fehler aufgetreten.\r\nDies betrifft nicht "
                    "die Speicherung der Vetretungsdaten\r\nauf den normalen Vertretungsdatenpfad.");
    return ok;
}

} // namespace korva
