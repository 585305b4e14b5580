#pragma once
// What the absence-day statistics window decides: the store's file and scrambling switch of
// section "Fehltage", gathering the absence days of a period from the day records, deleting a
// period, the teachers that may be removed, the teacher and record rows with their edits, the
// survey period, and the counts by duration and sex with the printout's lines.

#include "substdata/day_numbers.h"
#include "substdata/absence_days.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace korva {

class SubstContext;
class tnewinifile;
struct tdaten2;

// Rows "Personalstand", "- kurz", "- mittel", "- lang", "Summe Abw." by m, w, sum.
struct AbsenceCounts {
    std::array<std::array<int, 3>, 5> rows{};
};

class AbsenceStatisticsModel {
public:
    AbsenceStatisticsModel(SubstContext& ctx, tnewinifile& settings, std::int32_t startDate);
    ~AbsenceStatisticsModel();

    tfehltage& store() { return m_store; }
    const tfehltage& store() const { return m_store; }
    SubstContext& context() const { return m_ctx; }
    tnewinifile& settings() const { return m_settings; }
    const std::filesystem::path& file() const { return m_file; }
    bool scrambled() const { return m_scrambled; }
    void setScrambled(bool on) { m_scrambled = on; }
    // Loads (or saves) the store's file, which becomes the given one; the German warning, empty
    // when it worked.
    std::string Load(const std::filesystem::path& file);
    std::string Save(const std::filesystem::path& file);
    // Section "Fehltage" gets the file (relative to the program folder) and the switch.
    void StoreSettings() const;

    std::string InfoText() const;
    // Collects every school day of the period; the German warning, empty when data was found.
    std::string Collect(std::int32_t from, std::int32_t to);
    void DeletePeriod(std::int32_t from, std::int32_t to);
    std::vector<std::string> RemovableTeachers() const;
    void RemoveTeachers(const std::vector<std::string>& codes);

    // --- editing ---
    // "Kürzel", "Name", "zählt", "Gruppe", "m/w" of teacher n.
    std::array<std::string, 5> TeacherRow(std::size_t n) const;
    void EditTeacher(std::size_t n, int column, const std::string& text);
    // "Datum", "Grund", "Dauer", "zaehlt" of a record.
    std::array<std::string, 4> RecordRow(const tfehltag& record) const;
    // A key typed into the column of the records (lower case): reason letter or blank in
    // "Grund" (1), k/m/l in "Dauer" (2), j/n/blank in "zaehlt" (3). Whether something changed.
    bool KeyOnRecord(tfehltag& record, int column, char key);
    // A double click: the next duration, the counting bit switched.
    void StepRecord(tfehltag& record, int column);
    void WriteBack(const tfehltag& record);
    // The reason drop-down of a record: the texts of reason numbers 0 ("(keine Angabe)") to the
    // last, the entry preselected for the record (its reason, else the first), and the choice,
    // written back when it changes the record.
    std::vector<std::string> ReasonChoices() const;
    std::size_t ReasonChoiceOf(const tfehltag& record) const;
    bool ChooseReason(tfehltag& record, std::size_t choice);

    // --- survey period ---
    // Replaces the survey period; the days outside the new one lose their records, the marks of
    // the days inside are kept.
    void ChangeSurveyPeriod(std::int32_t from, std::int32_t to);
    // Counts over the ticked reasons (letters) and groups for the staff of the timetable.
    AbsenceCounts Count(const std::vector<char>& reasons, const std::vector<std::string>& groups,
                        const tdaten2* staffPlan);
    std::vector<std::string> PrintLines(const std::vector<std::string>& reasonTexts,
                                        const std::vector<std::string>& groups, const AbsenceCounts& counts) const;
    // The timetable of the start date's day record (for the staff), or none.
    const tdaten2* CurrentPlan() const;
    // "anderer Stundenplan": a timetable file read for its staff alone; the German warning when
    // it cannot be read (its staff then counts as none).
    std::string LoadOtherPlan(const std::filesystem::path& file);
    const tdaten2* OtherPlan() const { return m_otherPlan.get(); }
    const std::filesystem::path& otherPlanFile() const { return m_otherPlanFile; }

private:
    SubstContext& m_ctx;
    tnewinifile& m_settings;
    std::int32_t m_startDate;
    tfehltage m_store;
    std::filesystem::path m_file;
    bool m_scrambled = false;
    std::unique_ptr<tdaten2> m_otherPlan;
    std::filesystem::path m_otherPlanFile;
};

} // namespace korva
