/*
 * Manages the planner's timetable slots: fills a slot from its plan file, finds or frees one,
 * compares validity periods with the school year, and switches the data folder between the real
 * data and a sandbox. The shared state lives in SubstContext, above all the slot table and
 * Optionen.vtpfad, the folder searched for day files. Loading runs from LoadPlanTimetable through
 * LoadTimetableFile, which may ask the user for another file, to ResolveTimetableLists, which
 * needs the plan already in its slot. CreateSandboxFolder stores the folder and school year that
 * CloseSandbox puts back, so the two work as a pair.
 */
#include "substdata/plan_slots.h"

#include "plandata/entity_kinds.h"
#include "plandata/hour_counts.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/selection_sets.h"
#include "plandata/tdaten2.h"
#include "planfile/plan_loading.h"
#include "platform/files.h"
#include "substdata/day_files.h"
#include "substdata/day_numbers.h"
#include "substdata/day_lessons.h"
#include "substdata/subst_context.h"
#include "substdata/timetable_settings.h"
#include "substdata/timetables.h"

#include <algorithm>
#include <new>

namespace fs = std::filesystem;

namespace korva {
namespace {

// Both outputs are overwritten on each call, so after a second attempt they describe the last file
// read. A failed read never counts as incomplete.
bool readPlan(tdaten2& plan, const std::string& name, bool& incomplete, std::string& refusal)
{
    const PlanReadResult read = ReadPlanFileResult(plan, name);
    incomplete = read.ok && read.incomplete;
    refusal = read.refusal;
    return read.ok;
}

// " Ursache." after a sentence, when the reader named one.
std::string causeSentence(const std::string& refusal)
{
    return refusal.empty() ? std::string() : " " + refusal + ".";
}

// The error_code overload makes a path that cannot be examined count as missing instead of
// throwing. An empty name is missing too.
bool fileExists(const std::string& name)
{
    std::error_code ec;
    return !name.empty() && fs::is_regular_file(name, ec);
}

// The replacement the user picked, or empty.
std::string chooseReplacement(SubstContext& ctx, const std::string& name, const std::string& question)
{
    ShowWarning("Die Stundenplandatei\r\n" + name + "\r\n" + question);
    return ctx.Hooks->ChooseTimetableFile(ctx, name);
}

std::string fileNameOnly(const std::string& name)
{
    const std::size_t cut = name.find_last_of("/\\");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

} // namespace

// Allows one replacement for a missing file and one for an unreadable file, so the user may be
// asked twice. A chosen file goes into `name` before it is read and stays there even if it fails
// too. Messages are appended, never cleared here.
bool LoadTimetableFile(SubstContext& ctx, std::string& name, std::string& messages, tdaten2& plan, bool* incomplete)
{
    bool cut = false;
    if (!fileExists(name)) {
        const std::string chosen = chooseReplacement(
            ctx, name, " wurde nicht gefunden. W\xE4hlen Sie daf\xFCr einen Ersatzstundenplan aus.");
        // Declining here returns before `plan` and `*incomplete` are touched, so a caller must
        // preset the flag, as LoadPlanTimetable does.
        if (chosen.empty()) {
            messages += name + " nicht vorhanden\r\n";
            return false;
        }
        name = chosen;
    }
    std::string refusal;
    bool ok = readPlan(plan, name, cut, refusal);
    if (!ok) {
        const std::string chosen = chooseReplacement(
            ctx, name, "ist defekt." + causeSentence(refusal) + " W\xE4hlen Sie daf\xFCr eine andere aus.");
        if (!chosen.empty()) {
            name = chosen;
            // The failed read may have left partial data behind, so the record is reset before the
            // second file is read into it.
            InitPlanData(plan);
            ok = readPlan(plan, name, cut, refusal);
        }
        if (!ok)
            messages += name + " ist defekt!" + causeSentence(refusal) + "\r\n";
    }
    // Hour counts are rebuilt only for a plan that was read; after a failure the caller gets a
    // freshly initialised record, not a half-filled one.
    if (ok)
        RecountAllHours(plan);
    else
        InitPlanData(plan);
    if (incomplete)
        *incomplete = ok && cut;
    return ok;
}

void CollectClassesWithoutYearLevel(const tdaten2& plan, TAuswahlMenge& classes)
{
    ClearSet(classes);
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (const tkla2* c = plan.schoolClass(k); c && c->Jahrgangsstufe == 0)
            IncludeSetMember(k, classes);
}

// Does nothing until the slot owns a plan, because the stored texts are decoded against that
// plan's own teachers, subjects and classes. Without a settings file the fallbacks below apply.
void ResolveTimetableLists(SubstContext& ctx, std::size_t index)
{
    tstundenplaninfo* t = ctx.timetable(index);
    if (!t || !t->Plan)
        return;
    struct ListKey {
        const char* key;
        TKLRArt kind;
        const char* fallback;
    };
    // The position in this table is the index into t->Listen and must agree with the ListSet
    // constants; reordering a row would fill the wrong list.
    static const ListKey kLists[8] = {
        {"Sonderstunden", EntityKind::SpecialHours, ""},   {"Sonderstunden2", EntityKind::SpecialHours, ""},
        {"KeineMehrarbeit", EntityKind::Teachers, ""},     {"VertFach", EntityKind::Subjects, ""},
        {"AutoEntfaelltKlassen", EntityKind::Classes, "--"}, {"KeineAufsichten", EntityKind::Teachers, ""},
        {"NurEigene", EntityKind::Teachers, ""},           {"VormittagPflicht", EntityKind::Classes, ""},
    };
    for (std::size_t i = 0; i < 8; ++i) {
        ClearSet(t->Listen[i]);
        const std::string text =
            ctx.VertretIni ? ctx.VertretIni->ReadString("Optionen", kLists[i].key, kLists[i].fallback)
                           : std::string(kLists[i].fallback);
        // "--" is the fallback for a missing key and selects the classes whose year level is 0. A
        // list the user has saved goes through the decoder instead.
        if (i == ListSet::AutoEntfaelltKlassen && text == "--")
            CollectClassesWithoutYearLevel(*t->Plan, t->Listen[i]);
        else
            DecodeSelectionSet(*t->Plan, text, kLists[i].kind, t->Listen[i]);
    }
}

// The plan is built aside and moved into the slot only on success, so a failed load leaves t->Plan
// as it was, though the flags are already updated. Dateiname is passed by reference, so a
// replacement file the user picks becomes the slot's file.
bool LoadPlanTimetable(SubstContext& ctx, std::size_t index, std::string& messages)
{
    tstundenplaninfo* t = ctx.timetable(index);
    if (!t || index > static_cast<std::size_t>(ctx.PlanZahlGrenze()))
        return false;
    std::unique_ptr<tdaten2> plan(new (std::nothrow) tdaten2);
    if (!plan)
        return false;
    bool incomplete = false;
    const bool ok = LoadTimetableFile(ctx, t->Dateiname, messages, *plan, &incomplete);
    t->StatistikVerknuepft = ok && plan->EinheitenZahl > 0 ? 1 : 0;
    // A plan read short keeps its days from being saved until the planner agrees to work on it.
    t->incomplete = incomplete;
    t->incompleteAccepted = false;
    if (!ok)
        return false;
    // The move must come before the lists are resolved, since ResolveTimetableLists returns at
    // once for a slot without a plan.
    t->Plan = std::move(plan);
    ResolveTimetableLists(ctx, index);
    return true;
}

// `spare` is protected only in the second stage, where an occupied slot is given up; a slot
// without a file name is returned whatever its number.
std::size_t FindFreePlanSlot(SubstContext& ctx, std::size_t spare)
{
    const std::size_t slots = std::min<std::size_t>(32, ctx.Stundenplaene.size());
    for (std::size_t s = 0; s < slots; ++s)
        if (ctx.Stundenplaene[s].Dateiname.empty())
            return s;
    // Stays 0 for slots without a dated day file, so these are given up before a slot with dated
    // ones.
    std::array<std::int32_t, 32> newest{};
    std::array<bool, 32> hasFiles{};
    std::error_code ec;
    for (fs::directory_iterator it(ctx.Optionen.vtpfad, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Position 2 of the name holds the slot digit and positions 3 to 8 the date; the length
        // check keeps both accesses in range.
        if (name.size() < 9 || name[0] != 'y' || !name.ends_with(".vt"))
            continue;
        const int slot = DecodePlanDigit(name[2]);
        if (slot < 0 || slot >= 32)
            continue;
        hasFiles[static_cast<std::size_t>(slot)] = true;
        const std::string digits = name.substr(3, 6);
        // Such a file carries no date to compare, but it has already marked the slot as having
        // files to delete.
        if (digits == "000000")
            continue;
        const std::int32_t date = ParseDateText(ctx, digits);
        if (date > newest[static_cast<std::size_t>(slot)])
            newest[static_cast<std::size_t>(slot)] = date;
    }
    // Starts from the lowest slot that is not `spare`. With newest dates 500, 300, 300 for slots 0
    // to 2, later dates elsewhere and spare 1, slot 0 is the start, slot 1 is skipped and slot 2
    // wins. Equal dates keep the lower slot.
    std::size_t chosen = spare == 0 ? 1 : 0;
    for (std::size_t s = 1; s < 32; ++s)
        if (s != spare && newest[s] < newest[chosen])
            chosen = s;
    if (hasFiles[chosen])
        DeletePlanDayFiles(ctx, chosen);
    return chosen;
}

// Bit s of the mask stands for slot s, so mask 6 compares slots 1 and 2. On equal dates the lower
// slot stays; the bound of 32 also keeps the shift defined.
int FindEarliestActivePlan(const SubstContext& ctx, std::uint32_t mask)
{
    int best = -1;
    for (std::size_t s = 0; s < 32 && s < ctx.Stundenplaene.size(); ++s)
        if ((mask >> s & 1u) && (best < 0 || ctx.Stundenplaene[s].Von < ctx.Stundenplaene[best].Von))
            best = static_cast<int>(s);
    return best;
}

int FindLatestActivePlan(const SubstContext& ctx, std::uint32_t mask)
{
    int best = -1;
    for (std::size_t s = 0; s < 32 && s < ctx.Stundenplaene.size(); ++s)
        if ((mask >> s & 1u) && (best < 0 || ctx.Stundenplaene[s].Bis > ctx.Stundenplaene[best].Bis))
            best = static_cast<int>(s);
    return best;
}

// Changes the validity dates in the slot table only after the user agrees, and saves nothing
// itself. With a single active plan both questions can concern the same slot.
void CheckPlanValidityAgainstSchoolYear(SubstContext& ctx, const TSchuljahr& year, std::uint32_t mask)
{
    const int first = FindEarliestActivePlan(ctx, mask);
    if (first < 0) {
        ShowWarning("Kein Plan aktiv!!");
        return;
    }
    tstundenplaninfo& a = ctx.Stundenplaene[static_cast<std::size_t>(first)];
    if (year.von > 30000 && a.Von > year.von &&
        ConfirmYesNo("Der G\xFCltigkeitszeitraum des ersten Stundenplans (" + fileNameOnly(a.Dateiname) +
                     ") beginnt nach Schuljahresbeginn.\r\nSoll der G\xFCltigkeitszeitraum angepasst werden?"))
        a.Von = year.von;
    // Needs no check for -1: both searches test the same mask and slots, so if one finds a slot
    // the other does too.
    const int last = FindLatestActivePlan(ctx, mask);
    tstundenplaninfo& b = ctx.Stundenplaene[static_cast<std::size_t>(last)];
    if (year.bis != kOpenEnd && b.Bis < year.bis &&
        ConfirmYesNo("Der G\xFCltigkeitszeitraum des letzten Stundenplans (" + fileNameOnly(b.Dateiname) +
                     ") endet vor Schuljahresende.\r\nSoll der G\xFCltigkeitszeitraum angepasst werden?"))
        b.Bis = year.bis;
}

// Periods are numbered 1 to 31, and one whose start is not positive counts as unused. The checks
// continue after a fault, so one call reports them all.
bool ValidateHolidays(const TSchuljahr& year, std::string& messages)
{
    messages.clear();
    auto name = [](std::size_t i) { return std::string("Ferien") + EncodePlanDigit(static_cast<int>(i)); };
    auto within = [&](std::int32_t date, std::size_t p) { return date >= year.Fvon[p] && date <= year.Fbis[p]; };
    for (std::size_t i = 1; i <= 31; ++i) {
        if (year.Fvon[i] <= 0)
            continue;
        if (year.Fbis[i] < year.Fvon[i])
            messages += name(i) + ": Ferienende vor Ferienbeginn\r\n";
        // 64-bit: an unset end (the largest integer) must not wrap into a short holiday.
        if (static_cast<std::int64_t>(year.Fbis[i]) - year.Fvon[i] > 60)
            messages += name(i) + " l\xE4nger als 60 Tage\r\n";
        // Starting at i + 1 visits each pair once.
        for (std::size_t j = i + 1; j <= 31; ++j) {
            if (year.Fvon[j] <= 0)
                continue;
            // Two periods overlap exactly when one starts inside the other, and both ends count:
            // 100 to 110 and 110 to 120 are reported. The literal below is split because the "be"
            // after \xFC would otherwise be read as more hex digits.
            if (within(year.Fvon[j], i) || within(year.Fvon[i], j))
                messages += name(i) + " und " + name(j) + " \xFC" "berschneiden sich\r\n";
        }
    }
    return messages.empty();
}

// Walks back from the working date to weekday 1, or stops where no earlier day is found. The end
// is counted in calendar days: a start of 1000 with five timetable days gives 1004, and a plan
// without days gives a one-day week.
void GetCurrentSchoolWeek(const SubstContext& ctx, const tdaten2& plan, std::int32_t& first, std::int32_t& last)
{
    first = ctx.Arbeitsdatum;
    // Each step goes back at least one day, so a week is crossed in at most seven steps.
    for (int guard = 0; guard < 8 && DayOfWeek(first) > 1; ++guard) {
        const std::int32_t before = first;
        PreviousTimetableWeekday(ctx, plan, first);
        if (first >= before)
            break;
    }
    last = first + std::max<std::int32_t>(plan.TageZahl, 1) - 1;
}

// Takes the first unused number, so with Sand1 and Sand2 present it creates Sand3. The context
// changes only once the folder exists. Sandkastenmodus is read here but not switched on, and no
// data is copied.
bool CreateSandboxFolder(SubstContext& ctx)
{
    // Every sandbox goes beside the real data, never into an open sandbox.
    const fs::path base = ctx.Sandkastenmodus && !ctx.NormalerDatenordner.empty() ? ctx.NormalerDatenordner
                                                                                    : ctx.Optionen.vtpfad;
    std::error_code ec;
    fs::path folder;
    for (int n = 1;; ++n) {
        folder = base / ("Sand" + std::to_string(n));
        if (!fs::exists(folder, ec))
            break;
        if (n > 100000)
            return false;
    }
    if (!platform::createPrivateFolder(folder))
        return false;
    // Inside an open sandbox these fields already hold the real folder and year; storing again
    // would replace them with the sandbox's own.
    if (!ctx.Sandkastenmodus) {
        ctx.NormalerDatenordner = ctx.Optionen.vtpfad;
        ctx.GesichertesSchuljahr = ctx.Schuljahr;
    }
    ctx.Sandkastenpfad = folder;
    ctx.Optionen.vtpfad = folder;
    return true;
}

// Not recursive: it removes files and symbolic links, the links themselves and not their targets.
// If something remains, the result is false and the folder stays, but the files already removed
// are gone.
bool DeleteFolderWithFiles(const fs::path& folder)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return false;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate error code lets the loop go on after a file that cannot be deleted; the final
        // removal of the folder then fails and reports it.
        std::error_code fileError;
        if (it->is_regular_file(fileError) || it->is_symlink(fileError))
            fs::remove(it->path(), fileError);
    }
    // A subfolder the user put there is not ours to delete; the folder then stays.
    return fs::remove(folder, ec) && !ec;
}

// Deletes the sandbox folder first and returns false if that fails, leaving paths, year and mode
// as they were so that closing can be tried again. A folder that has already vanished does not
// prevent closing.
bool CloseSandbox(SubstContext& ctx)
{
    if (ctx.Sandkastenpfad.empty())
        return false;
    std::error_code ec;
    if (fs::exists(ctx.Sandkastenpfad, ec) && !DeleteFolderWithFiles(ctx.Sandkastenpfad))
        return false;
    // The folder is switched back before the statistics file is reopened and the plan list
    // reloaded, so both calls see the real data folder in the context.
    if (!ctx.NormalerDatenordner.empty())
        ctx.Optionen.vtpfad = ctx.NormalerDatenordner;
    ctx.Hooks->ReopenStatisticsFile(ctx);
    ctx.Schuljahr = ctx.GesichertesSchuljahr;
    ctx.Sandkastenpfad.clear();
    LoadPlanListFromSettings(ctx);
    ctx.Sandkastenmodus = false;
    ctx.Arbeitsdatum = ctx.Tagesdatum();
    return true;
}

// An old value replaces whatever the new key holds. Deleting the old key afterwards makes a
// repeated call harmless to later changes.
void MigrateWindowPosKeys(tnewinifile& settings, const std::string& section)
{
    static const char* const kPairs[4][2] = {
        {"Links", "Left"}, {"Oben", "Top"}, {"Breite", "Width"}, {"H\xF6he", "Height"}};
    for (const auto& pair : kPairs) {
        // -1111 serves as the mark for a missing key, so that exact stored value would be skipped
        // as well.
        if (settings.ReadInteger(section, pair[0], -1111) == -1111)
            continue;
        settings.WriteInteger(section, pair[1], settings.ReadInteger(section, pair[0], 100));
        settings.DeleteKey(section, pair[0]);
    }
}

} // namespace korva
