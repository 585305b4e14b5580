#pragma once
// What the substitution data treats as program-wide: the working date and today (from an
// injected clock), the options, the write right of the multi-user lock, the sandbox mode, the
// settings object, and the data the operations share (timetable list, day cache, school year,
// option lists). Both programs hold one; tests build as many as they like.

#include "substdata/option_lists.h"
#include "substdata/timetables.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

class tnewinifile;
struct TTagesplan;
struct TVertretungseintrag;
struct TMehrarbeitsstatistik;
struct TKMStatistik;

// Option values of section "Optionen" that the data modules read.
struct SubstOptions {
    std::filesystem::path vtpfad; // data folder
    std::filesystem::path vtpfadsic; // backup folder
    bool Mitsicherung = false; // backup copies on
    bool Autoloesch = false; // delete day files older than 15 days
    bool AutoLoeschMe = false; // also delete old statistics details
    bool Alterskontrolle = true;
    bool MitMeMinus = true;
    std::int32_t Entfallgrenze = 11;
    bool MitWarnungen = true; // warn about substitutes without lessons before or away the day before
    bool MitNachmittagsWarnung = true; // warn about free periods before afternoon lessons
    bool MitZusammen = false; // offer joining a lesson of the same year level as substitution
    std::int32_t MaxSchZahl = 33; // most pupils a joined lesson may have
};

// The undo journal of entry changes; the substitution windows supply it.
class EntryJournal {
public:
    virtual ~EntryJournal() = default;
    virtual void JournalChangedEntry(TTagesplan& day, const TVertretungseintrag& previous, std::size_t index,
                                     bool group) = 0;
    // kind 1 before a change or removal, 2 after a change or insertion.
    virtual void JournalAddedOrRemovedEntry(TTagesplan& day, const TVertretungseintrag& entry, int kind) = 0;
    // Ends the group of records that one user action made, so undo takes it back as a whole.
    virtual void CloseUndoGroup() = 0;
};

// The steps of loading and saving days that belong to the absence processing, the extra-work
// bookkeeping and the statistics. The defaults do nothing, which is what the timetable planner
// needs and what the substitution planner does until those modules plug in.
class SubstDataHooks {
public:
    virtual ~SubstDataHooks() = default;
    // Books (or, with remove, takes back) the extra work of one entry.
    virtual void BookEntryExtraWork(SubstContext&, TTagesplan&, std::size_t /*index*/, bool /*remove*/) { }
    // Takes back the booking of one extra-work record before it is removed.
    virtual void UnbookExtraWorkRecord(SubstContext&, TTagesplan&, std::size_t /*record*/) { }
    // Removes the record of a cancelled lesson that the entry had booked.
    virtual void RemoveCancelledLessonRecord(SubstContext&, TTagesplan&, std::size_t /*index*/) { }
    // Resolves the statistics rows of a loaded timetable; true when they are linked.
    virtual bool LoadStatistics(SubstContext&, std::size_t /*timetable*/) { return true; }
    // Takes the class counters of a read day (its absences and permanent plan already worked in).
    virtual void FinishLoadedDay(SubstContext&, TTagesplan&, bool /*bookkeeping*/) { }
    // Updates the statistics from a saved (or deleted) day.
    virtual void UpdateStatisticsFromDay(SubstContext&, TTagesplan&) { }
    // Recounts one statistics month (its first day given) from the day sections or day files.
    virtual void RecountMonthStatistics(SubstContext&, std::size_t /*timetable*/, std::int32_t /*month*/) { }
    // Closes the statistics file and opens the one of the current data folder.
    virtual void ReopenStatisticsFile(SubstContext&) { }
    // The statistics file this run holds in memory and writes back on saving all data; null
    // when none is open. Whatever is erased on disk must go from it too.
    virtual tnewinifile* HeldStatisticsFile() { return nullptr; }
    // Lets the user pick a replacement for a missing or broken plan file (a file dialog preset
    // with `preset`); empty when nothing was chosen, which is all the default can answer.
    virtual std::string ChooseTimetableFile(SubstContext&, const std::string& /*preset*/) { return {}; }
    // Lets the user pick a folder for the substitution data (a folder dialog); empty when
    // nothing was chosen, which is all the default can answer.
    virtual std::string ChooseDataFolder(SubstContext&) { return {}; }
};

class SubstContext {
public:
    // 2 the substitution planner, 1 the timetable planner.
    explicit SubstContext(int programmArt = 2);
    ~SubstContext();
    SubstContext(const SubstContext&) = delete;
    SubstContext& operator=(const SubstContext&) = delete;

    int ProgrammArt;
    // Highest timetable index: 31 in the substitution planner, 40 in the timetable planner. A
    // date value at or below it stands for the permanent plan of that timetable.
    std::int32_t PlanZahlGrenze() const { return ProgrammArt == 2 ? 31 : 40; }
    bool isSubstitutionPlanner() const { return ProgrammArt == 2; }

    // Today as a day number; tests put a fixed clock in.
    std::function<std::int32_t()> clock;
    std::int32_t Tagesdatum() const { return clock(); }
    // The hour of the day (0..23); tests put a fixed one in.
    std::function<int()> hourClock;
    // The date the user works on.
    std::int32_t Arbeitsdatum = 0;

    SubstOptions Optionen;
    // Whether this workstation may write; with a write guard installed (the multi-user lock of
    // the substitution planner) the guard alone decides, asked anew before each write.
    bool Schreibrecht = false;
    std::function<bool()> WriteGuard;
    // The one test every writer of shared substitution data makes before it writes.
    bool MayWriteSharedData() const { return WriteGuard ? WriteGuard() : Schreibrecht; }
    bool Sandkastenmodus = false;
    // The open sandbox folder (empty when none), the real data folder behind it and the school
    // year as it was before the first sandbox was opened.
    std::filesystem::path Sandkastenpfad;
    std::filesystem::path NormalerDatenordner;
    TSchuljahr GesichertesSchuljahr;
    tnewinifile* VertretIni = nullptr; // not owned
    std::filesystem::path Programmordner;
    // Key "Aeltester" of section "Stundenplaene": the oldest date loaded.
    std::int32_t Aeltester = 0;
    // Bit i set: timetable i is active.
    std::uint32_t AktivePlaene = 0;

    std::vector<tstundenplaninfo> Stundenplaene; // 0..PlanZahlGrenze()
    DayCache Tagescache;
    TSchuljahr Schuljahr;
    OptionLists Listen;

    // The weights of section "Gewichte" as read at start-up; a key not read yet has its default.
    std::map<std::string, std::int32_t, std::less<>> Gewichte;
    std::int32_t weight(std::string_view key, std::int32_t fallback) const
    {
        const auto it = Gewichte.find(key);
        return it == Gewichte.end() ? fallback : it->second;
    }

    EntryJournal* Journal = nullptr;
    // The extra-work statistics table of the substitution planner (not owned); none in the
    // timetable planner, where bookings leave the month counters alone.
    TMehrarbeitsstatistik* Statistik = nullptr;
    SubstDataHooks* Hooks; // never null; the do-nothing hooks by default
    // The lesson-loss collection of the statistics window, allocated on first use and kept.
    std::unique_ptr<TKMStatistik> KMStatistik;

    tstundenplaninfo* timetable(std::size_t index)
    {
        return index < Stundenplaene.size() ? &Stundenplaene[index] : nullptr;
    }
    const tstundenplaninfo* timetable(std::size_t index) const
    {
        return index < Stundenplaene.size() ? &Stundenplaene[index] : nullptr;
    }
    tdaten2* planOf(std::size_t index) const
    {
        return index < Stundenplaene.size() ? Stundenplaene[index].Plan.get() : nullptr;
    }

private:
    std::unique_ptr<SubstDataHooks> m_defaultHooks;
};

} // namespace korva
