/*
 * Carries the data steps of an import from WinLD into a timetable plan. File names are proposed or
 * derived first; the plan file and the extra files are then read into one shared TWinLdDaten, and
 * the reads made for display hand back German status text. The build works on a trial copy, so the
 * work plan is touched only after BuildPlanFromWinLd has succeeded. MakeWinLdTrialPlan must
 * therefore run before BuildWinLdWorkPlan, which uses the trial up. The plan file has to be read
 * before the extra files, since it starts the tables afresh.
 */
#include "exchange_admin/winld_import_wizard_logic.h"

#include "platform/files.h"
#include "exchange_admin/winld_build.h"

#include "plandata/coupling_rings.h"
#include "plandata/hour_counts.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"

#include <filesystem>

namespace korva::exchange {

namespace {

constexpr const char* kLdImportCrLf = "\r\n";

// An empty name counts as missing and is caught before a path is built from it. The error_code
// overload turns a file system error into "not there" instead of an exception.
bool exists(const std::string& name)
{
    std::error_code ec;
    return !name.empty() && std::filesystem::is_regular_file(PathFromSettingsText(name), ec);
}

} // namespace

std::string WinLdWizardExplanation(int step)
{
    switch (step) {
    case 1:
        // The literal is split after \xD6 because a hex escape takes in every hex digit that
        // follows; "\xD6ffnen" would swallow the two f. The same holds wherever a, b, c or f
        // follows an umlaut, while "W\xE4hlen" needs no split.
        return "Aus der WinLD werden Daten in die aktuelle Stundenplandatei integriert. \xD6" "ffnen Sie "
               "gegebenenfalls eine andere Stundenplandatei.";
    case 2:
        return "W\xE4hlen Sie aus, welche Komponenten der aktuellen Stundenplandatei bei der Integration von Daten aus "
               "der WinLD erhalten bleiben sollen. Die Daten werden dann durch Daten aus der WinLD erg\xE4nzt.";
    case 3:
        return "Sollten Sie die Exportdatei aus der WinLD noch nicht erstellt haben, so sollten Sie hier abbrechen. "
               "Andernfalls geben Sie bitte den Namen der Exportdatei an.";
    case 4:
        return "Aus der Lehrerdatei k\xF6nnen auch die Namen neuer Lehrkr\xE4" "fte und F\xE4" "cher in die "
               "Stundenplandatei integriert werden. Aktivieren sie die gew\xFCnschten Optionen und \xE4ndern Sie "
               "gegebenenfalls die Dateinamen.";
    case 5:
        return "Die Bezeichner f\xFCr Klassen, Lehrkr\xE4" "fte, R\xE4ume und F\xE4" "cher in der WinLD k\xF6nnen auf "
               "Wunsch in eigene Bezeichner \xFC" "bersetzt werden. Dazu m\xFCssen Sie eine Vergleichsdatei verwenden. "
               "Falls diese nicht existiert wird sie automatisch erzeugt. Die Vergleichsdatei kann im folgenden "
               "Schritt bearbeitet werden.";
    default:
        return {};
    }
}

std::string WinLdWizardStepLabel(int step)
{
    // Step 3 gives "Schritt 3/7"; the step itself is not checked against the range.
    return "Schritt " + std::to_string(step) + "/" + std::to_string(kWinLdWizardSteps);
}

std::unique_ptr<tdaten2> MakeWinLdTrialPlan(const tdaten2& work, const KeptElements& kept)
{
    // All removal happens on the copy, so the user can step back and choose other parts to keep
    // without loss to the work plan. A failed copy gives nullptr, which BuildWinLdWorkPlan reports
    // as a failed build.
    auto trial = std::make_unique<tdaten2>();
    if (!CopyPlanData(work, *trial))
        return nullptr;
    RemoveNotKept(*trial, kept);
    return trial;
}

WinLdFiles DefaultWinLdFiles(const std::filesystem::path& currentFolder, const std::filesystem::path& programFolder)
{
    WinLdFiles f;
    std::error_code ec;
    // Only the plan file keeps its full path, because DeriveWinLdFiles later takes the folder of
    // the others from it. The regular-file test drops a search result that does not exist, and the
    // name then stays empty.
    if (const auto plan = platform::findFileIgnoringCase(currentFolder, "stdplan.txt"); std::filesystem::is_regular_file(plan, ec))
        f.plan = SettingsTextFromPath(plan);
    const std::pair<std::string*, const char*> bare[] = {
        {&f.teachers, "stdlehr.txt"}, {&f.subjects, "stdfach.txt"}, {&f.classes, "stdklas.txt"}};
    for (const auto& [name, file] : bare)
        if (const auto found = platform::findFileIgnoringCase(currentFolder, file); std::filesystem::is_regular_file(found, ec))
            *name = SettingsTextFromPath(found.filename());
    // Set even when the file is missing, unlike the four names above; ReadWinLdNameMapStatus
    // reports the missing file in step 5.
    f.names = SettingsTextFromPath(programFolder / "vergleich.ini");
    return f;
}

// Replaces the three extra names with full paths, or clears them, so no name from an earlier
// folder survives a change of the plan file. The identifier file in files.names is left alone, as
// it does not belong to that folder.
void DeriveWinLdFiles(WinLdFiles& files)
{
    const std::filesystem::path folder = PathFromSettingsText(files.plan).parent_path();
    const std::pair<std::string*, const char*> beside[] = {
        {&files.teachers, "stdlehr.txt"}, {&files.subjects, "stdfach.txt"}, {&files.classes, "stdklas.txt"}};
    std::error_code ec;
    for (const auto& [name, file] : beside) {
        const std::filesystem::path found = platform::findFileIgnoringCase(folder, file);
        *name = std::filesystem::is_regular_file(found, ec) ? SettingsTextFromPath(found) : std::string();
    }
}

WinLdReadStatus ReadWinLdPlanStatus(TWinLdDaten& d, const std::string& file, bool withTeacherless)
{
    // No name chosen yet is not worth a message: ok is false and the text stays empty.
    if (file.empty())
        return {false, {}};
    if (!exists(file))
        return {false, file + " existiert nicht"};
    // The reader's own error text is preferred, as it can name the cause; the general sentence is
    // used only when it left none.
    if (!ReadWinLdPlanFile(d, PathFromSettingsText(file)))
        return {false, d.Lesefehler.empty() ? file + " kann nicht gelesen werden." : d.Lesefehler};
    return {true, WinLdPlanFileStatus(d, file, withTeacherless) + WinLdMessagesText(d)};
}

std::string ReadWinLdExtraFiles(TWinLdDaten& d, const WinLdFiles& files, const WinLdExtraFiles& extra)
{
    std::string text;
    // One pass for each kind of file. An unticked or missing file adds no text, and a file that
    // fails adds its error and does not keep the next ones from being read.
    auto read = [&](bool used, const std::string& name, auto reader, const char* what, auto count) {
        if (!used || !exists(name))
            return;
        // Remembers how many messages there were before this read, so that only the new ones are
        // listed under this file and those of the plan file are not repeated.
        const std::size_t first = d.Meldungen.size();
        // count() is called after the reader has run and gives the size of the whole table, not
        // the number of names taken from this file.
        if (reader(PathFromSettingsText(name)))
            text += name + kLdImportCrLf + "enth\xE4lt" + kLdImportCrLf + std::to_string(count()) + what +
                    WinLdMessagesText(d, first) + kLdImportCrLf;
        else if (d.Lesefehler.empty())
            text += name + kLdImportCrLf + "kann nicht gelesen werden." + kLdImportCrLf;
        else
            text += d.Lesefehler + kLdImportCrLf;
    };
    read(extra.teachers, files.teachers,
         [&](const std::filesystem::path& p) { return ReadWinLdTeacherFile(d, p, extra.allTeachers); }, " Lehrernamen",
         [&] { return d.Lehrer.count; });
    read(extra.subjects, files.subjects,
         [&](const std::filesystem::path& p) { return ReadWinLdSubjectFile(d, p, false); }, " F\xE4" "chernamen",
         [&] { return d.Faecher.count; });
    read(extra.classes, files.classes,
         [&](const std::filesystem::path& p) { return ReadWinLdClassFile(d, p, false); }, " Klassen",
         [&] { return d.Klassen.count; });
    return text;
}

void ReloadWinLdFiles(TWinLdDaten& d, const WinLdFiles& files, const WinLdExtraFiles& extra)
{
    // Without a plan file the tables stay as they are, rather than being filled from extra files
    // alone.
    if (!exists(files.plan))
        return;
    ReadWinLdPlanFile(d, PathFromSettingsText(files.plan));
    // Must follow the plan file: read earlier, these names would be lost when the tables start
    // afresh. The status text is not needed here.
    ReadWinLdExtraFiles(d, files, extra);
}

std::string ReadWinLdNameMapStatus(const tdaten2& work, TWinLdDaten& d, const std::string& file, bool used)
{
    // Emptying the count drops translations read earlier, so a user who unticks the option gets
    // the WinLD names untranslated. A ticked option without a file name returns no text and leaves
    // the table alone.
    if (!used) {
        d.Bezeichner.count = 0;
        return {};
    }
    if (file.empty())
        return {};
    if (ReadWinLdNameMap(work, d, PathFromSettingsText(file)))
        return file + " enth\xE4lt " + std::to_string(d.Bezeichner.count) + " Eintr\xE4ge";
    return file + " existiert noch nicht oder kann nicht gelesen werden";
}

WinLdBuildResult BuildWinLdWorkPlan(tdaten2& work, std::unique_ptr<tdaten2>& trial, TWinLdDaten& d)
{
    WinLdBuildResult result;
    std::vector<std::string> repeated;
    // A null trial skips the build and takes the same path as a build that fails.
    const bool built = trial && BuildPlanFromWinLd(*trial, d, &repeated);
    // Filled before the outcome is looked at, so repeated units are reported for a failed build
    // too.
    result.repeatedMessage = RepeatedUnitsMessage(repeated);
    if (!built) {
        // Half a build is no plan to adopt: the work plan stays the plan of step 1.
        if (trial)
            FreePlanData(*trial);
        trial.reset();
        result.status = kWinLdBuildFailed;
        return result;
    }
    // From here on the old plan is gone, which is why nothing before this line changes work. The
    // steps after the move finish the adopted plan in place.
    FreePlanData(work);
    MovePlanData(*trial, work);
    trial.reset();
    RecountAllHours(work);
    ReorderUnitsByCoupling(work);
    FillZeroHourTotals(work);
    result.built = true;
    result.status = "Die Daten aus der WinLD wurden erfolgreich integriert. W\xE4hlen Sie \"Ende\", wenn Sie die neu "
                    "erzeugte Stundenplandatei \xFC" "bernehmen wollen. W\xE4hlen Sie \"Abbruch\", wenn Sie diese "
                    "verwerfen wollen.";
    return result;
}

} // namespace korva::exchange
