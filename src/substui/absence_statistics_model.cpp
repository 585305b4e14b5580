/*
 * Holds the absence-day statistics behind a window: a store of teachers and dated absence records
 * is read from a file or filled from the day records, edited cell by cell, counted and turned into
 * printable lines. The store, the remembered file path and the scrambling switch are shared by the
 * methods; Load and Save use the switch as it stands, so it has to be set before them. Edits of a
 * record change the caller's copy first and reach the store through WriteBack. Teachers and
 * reasons are numbered from 1, with reason 0 meaning none given.
 */
#include "substui/absence_statistics_model.h"

#include "plandata/ini_file.h"
#include "plandata/plan_lifecycle.h"
#include "planfile/plan_loading.h"
#include "platform/files.h"
#include "plandata/tdaten2.h"
#include "substdata/day_numbers.h"
#include "substdata/day_records.h"
#include "substdata/subst_context.h"
#include "substdata/timetables.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdio>

namespace korva {

namespace fs = std::filesystem;

namespace {

// Compared with the difference of the two dates, so a period of 401 days, both ends counted, still
// passes: from 1000 to 1400 the difference is 400.
constexpr std::int32_t kMaxCollectSpan = 400;
const char* const kReadError = "Fehler beim Lesen der Datei";
const char* const kWriteError = "Fehler beim Schreiben der Datei";

// Lower-cases the text but not the letter, so callers must pass a small letter; "Ja" then matches
// 'j'.
bool containsLetter(const std::string& text, char letter)
{
    // The cast matters for umlauts, which are negative where char is signed; std::tolower is
    // undefined for such values.
    return std::any_of(text.begin(), text.end(), [&](char c) {
        return std::tolower(static_cast<unsigned char>(c)) == letter;
    });
}

} // namespace

AbsenceStatisticsModel::AbsenceStatisticsModel(SubstContext& ctx, tnewinifile& settings, std::int32_t startDate)
    : m_ctx(ctx)
    , m_settings(settings)
    , m_startDate(startDate)
    , m_store(ctx, startDate)
{
    // A relative path is taken as lying in the program folder; when that folder is unknown it
    // stays relative and so depends on the current directory.
    const fs::path stored = settings.ReadString("Fehltage", "Pfad", "fehltagestatistik.txt");
    m_file = stored.is_absolute() || ctx.Programmordner.empty() ? stored : ctx.Programmordner / stored;
    m_scrambled = settings.ReadBool("Fehltage", "Crypt", false);
    // With the error code, exists reports a failed lookup as false instead of throwing out of the
    // constructor.
    std::error_code ec;
    if (fs::exists(m_file, ec)) {
        m_store.LoadFromFile(m_file, m_scrambled);
    } else {
        // The teachers of the current timetable are listed afresh at every opening; closing
        // the window at once has nothing to save.
        m_store.MarkTeachersInCurrentPlan();
        m_store.MarkTeachersWithRecords();
        m_store.clearChanged();
    }
}

// Defaulted here because destroying the unique_ptr to tdaten2 needs the complete type, which the
// header only declares.
AbsenceStatisticsModel::~AbsenceStatisticsModel() = default;

// The path is taken over before reading, so after a failed load file() and StoreSettings already
// work with the new path.
std::string AbsenceStatisticsModel::Load(const fs::path& file)
{
    m_file = file;
    return m_store.LoadFromFile(file, m_scrambled) ? std::string() : kReadError;
}

// The path is remembered even when writing fails; the warning then carries the store's own cause
// on a second line.
std::string AbsenceStatisticsModel::Save(const fs::path& file)
{
    m_file = file;
    std::string error;
    return m_store.SaveToFile(file, m_scrambled, &error) ? std::string() : std::string(kWriteError) + "\r\n" + error;
}

// A file lying directly in the program folder is stored by its bare name, which the constructor
// joins to the folder again, so the setting survives a move of that folder. Files elsewhere,
// subfolders included, keep their path as it is.
void AbsenceStatisticsModel::StoreSettings() const
{
    fs::path stored = m_file;
    if (!m_ctx.Programmordner.empty() && m_file.parent_path() == m_ctx.Programmordner)
        stored = m_file.filename();
    m_settings.WriteString("Fehltage", "Pfad", stored.string());
    m_settings.WriteBool("Fehltage", "Crypt", m_scrambled);
}

// Builds two sentences parted by one line break; PrintLines splits the text at that break, so a
// change here must keep it.
std::string AbsenceStatisticsModel::InfoText() const
{
    const std::size_t n = m_store.teacherCount();
    // The literal is split after the umlaut because a hex escape takes in every following hex
    // digit, and the 'f' of "fte" would be one.
    std::string text = n ? std::to_string(n) + " Lehrkr\xE4" "fte verzeichnet." : "Keine Lehrkr\xE4" "fte verzeichnet.";
    text += "\r\n";
    // A first date of 0 means that the store holds no records.
    const std::int32_t first = m_store.FirstRecordDate();
    if (first)
        text += "Fehltagedaten von " + FormatLongDate(first) + " bis " + FormatLongDate(m_store.LastRecordDate()) +
                " verzeichnet.";
    else
        text += "Keine Fehltagedaten verzeichnet.";
    return text;
}

// Walks the period day by day and hands each day record that has entries to the store. Days
// without school, without a timetable or beyond the timetable's week are passed over. With to
// before from the loop does not run, and the warning about missing data comes back.
std::string AbsenceStatisticsModel::Collect(std::int32_t from, std::int32_t to)
{
    if (to - from > kMaxCollectSpan)
        return "Zeitraum zu lang! Vorgang wird abgebrochen.";
    bool found = false;
    for (std::int32_t date = from; date <= to; ++date) {
        if (!IsSchoolDay(m_ctx, date))
            continue;
        const std::size_t index = GetPlanIndexForDate(m_ctx, date);
        // The timetable is loaded on demand and then asked for again, since loading can fail; such
        // a day is skipped.
        if (!m_ctx.planOf(index))
            LoadPlanTimetable(m_ctx, index);
        const tdaten2* plan = m_ctx.planOf(index);
        // A timetable of five days has no sixth, so a date with day number 6 is left out.
        if (!plan || DayOfWeek(date) > plan->TageZahl)
            continue;
        DayHandle day = GetDayPlan(m_ctx, date);
        if (day && day->EintragZahl > 0) {
            // Any entry makes the period count as found, even if the day holds substitutions and
            // no absence.
            m_store.CollectDay(*day);
            found = true;
        }
    }
    if (!found)
        return "Im Zeitraum wurden keine Vertretungsdaten gefunden.";
    m_store.SortTeachers();
    m_store.MarkTeachersWithRecords();
    m_store.MarkTeachersInCurrentPlan();
    return {};
}

// Both mark passes run again after the deletion, as they do after collecting, because a teacher
// may have lost the last record.
void AbsenceStatisticsModel::DeletePeriod(std::int32_t from, std::int32_t to)
{
    for (std::int32_t d = from; d <= to; ++d)
        m_store.DeleteDate(d);
    m_store.MarkTeachersWithRecords();
    m_store.MarkTeachersInCurrentPlan();
}

// Returns short names rather than numbers, so RemoveTeachers can work through the list whatever a
// removal does to the numbering.
std::vector<std::string> AbsenceStatisticsModel::RemovableTeachers() const
{
    std::vector<std::string> codes;
    for (std::size_t n = 1; n <= m_store.teacherCount(); ++n)
        if (!m_store.IsTeacherInUse(n))
            codes.push_back(m_store.teacher(n).Kuerzel.str());
    return codes;
}

void AbsenceStatisticsModel::RemoveTeachers(const std::vector<std::string>& codes)
{
    for (const std::string& c : codes)
        m_store.RemoveTeacher(c, false);
}

// The positions in the result are the column numbers that EditTeacher expects. The number must lie
// between 1 and teacherCount(). With both sex flags set the last column reads "mw", with neither
// it is empty.
std::array<std::string, 5> AbsenceStatisticsModel::TeacherRow(std::size_t n) const
{
    const tflehrer& t = m_store.teacher(n);
    std::string sex;
    if (t.Flags & AbsenceTeacherFlag::Male)
        sex += "m";
    if (t.Flags & AbsenceTeacherFlag::Female)
        sex += "w";
    return {t.Kuerzel.str(), t.Name, (t.Flags & AbsenceTeacherFlag::Counts) ? "ja" : "", t.Gruppe, sex};
}

// Takes the columns of TeacherRow; column 0, the short name, cannot be edited and is ignored like
// an unknown column. The store is marked as changed only when the value really differs.
void AbsenceStatisticsModel::EditTeacher(std::size_t n, int column, const std::string& text)
{
    if (n < 1 || n > m_store.teacherCount())
        return;
    tflehrer& t = m_store.teacher(n);
    const std::int32_t oldFlags = t.Flags;
    switch (column) {
    case 1:
    case 3: {
        std::string& field = column == 1 ? t.Name : t.Gruppe;
        // The text is cut before it is compared, so typing surplus characters behind a full-length
        // name does not count as a change.
        const std::string value = text.substr(0, column == 1 ? kMaxAbsenceNameLength : kMaxAbsenceGroupLength);
        if (field != value) {
            field = value;
            m_store.markChanged();
        }
        return;
    }
    case 2:
        // A 'j' anywhere in the text, small or capital, means yes; "nein" and an empty text both
        // clear the flag.
        t.Flags = containsLetter(text, 'j') ? (t.Flags | AbsenceTeacherFlag::Counts) : (t.Flags & ~AbsenceTeacherFlag::Counts);
        break;
    case 4:
        // Both bits are cleared first, so the text replaces the old setting: "MW" sets both, an
        // empty text leaves none.
        t.Flags &= ~(AbsenceTeacherFlag::Male | AbsenceTeacherFlag::Female);
        if (containsLetter(text, 'm'))
            t.Flags |= AbsenceTeacherFlag::Male;
        if (containsLetter(text, 'w'))
            t.Flags |= AbsenceTeacherFlag::Female;
        break;
    default:
        return;
    }
    if (t.Flags != oldFlags)
        m_store.markChanged();
}

std::array<std::string, 4> AbsenceStatisticsModel::RecordRow(const tfehltag& r) const
{
    std::string date = FormatLongDate(r.Datum);
    // Brackets around the date single out records whose value has the NothingAffected bit.
    if (r.Wert & AbsenceDayValue::NothingAffected)
        date = "(" + date + ")";
    // A zero byte is shown as '0', the letter for no reason given, so that it does not end up
    // inside the text.
    std::string reason(1, r.Grund ? r.Grund : '0');
    const int n = r.Grund == '0' ? 0 : FindAbsenceReasonByLetter(m_ctx, r.Grund);
    reason += " ";
    if (n > 0)
        reason += m_ctx.Listen.Fehlgruende[static_cast<std::size_t>(n)].Text.str();
    // Whatever is neither 'l' nor 'm' is shown as "kurz".
    const char* duration = r.Dauer == 'l' ? "lang" : r.Dauer == 'm' ? "mittel" : "kurz";
    return {date, reason, duration, (r.Wert & AbsenceDayValue::Counts) ? "ja" : ""};
}

// Applies the key to the caller's record and compares it with a copy taken before. A key that does
// not fit the column, or sets what is already there, returns false and leaves the store alone.
bool AbsenceStatisticsModel::KeyOnRecord(tfehltag& r, int column, char key)
{
    const tfehltag before = r;
    key = static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
    if (column == 1) {
        // A blank takes the reason away; other keys count only when the lists know a reason with
        // that letter.
        if (key == ' ')
            r.Grund = '0';
        else if (FindAbsenceReasonByLetter(m_ctx, key) > 0)
            r.Grund = key;
    } else if (column == 2) {
        if (key == 'k' || key == 'm' || key == 'l')
            r.Dauer = key;
    } else if (column == 3) {
        if (key == 'j')
            r.Wert |= AbsenceDayValue::Counts;
        else if (key == 'n' || key == ' ')
            r.Wert &= ~AbsenceDayValue::Counts;
    }
    if (r == before)
        return false;
    WriteBack(r);
    return true;
}

// The duration runs k, m, l and back to k; an unknown letter also becomes k. Columns other than 2
// and 3 return before anything is written.
void AbsenceStatisticsModel::StepRecord(tfehltag& r, int column)
{
    if (column == 2)
        r.Dauer = r.Dauer == 'k' ? 'm' : r.Dauer == 'm' ? 'l' : 'k';
    else if (column == 3)
        r.Wert ^= AbsenceDayValue::Counts;
    else
        return;
    WriteBack(r);
}

void AbsenceStatisticsModel::WriteBack(const tfehltag& r)
{
    m_store.StoreRecord(r.Datum, r.Lehrer.view(), r.Wert, r.Dauer, r.Grund);
}

std::vector<std::string> AbsenceStatisticsModel::ReasonChoices() const
{
    // The position in the list is the reason number, which ReasonChoiceOf and ChooseReason rely
    // on; hence the fixed text at position 0 and no skipping of empty texts.
    std::vector<std::string> texts{"(keine Angabe)"};
    const auto& reasons = m_ctx.Listen.Fehlgruende;
    for (std::size_t r = 1; r <= m_ctx.Listen.FehlgrundZahl && r < reasons.size(); ++r)
        texts.push_back(reasons[r].Text.str());
    return texts;
}

std::size_t AbsenceStatisticsModel::ReasonChoiceOf(const tfehltag& r) const
{
    if (r.Grund == '0')
        return 0;
    const int n = FindAbsenceReasonByLetter(m_ctx, r.Grund);
    // A letter that is unknown, or belongs to a reason beyond the listed ones, preselects entry 0.
    return n > 0 && static_cast<std::size_t>(n) <= m_ctx.Listen.FehlgrundZahl ? static_cast<std::size_t>(n) : 0;
}

bool AbsenceStatisticsModel::ChooseReason(tfehltag& r, std::size_t choice)
{
    const auto& reasons = m_ctx.Listen.Fehlgruende;
    if (choice > m_ctx.Listen.FehlgrundZahl || choice >= reasons.size())
        return false;
    const char letter = choice == 0 ? '0' : reasons[choice].Zeichen;
    // A reason without a letter cannot be stored in a record, and the same letter is no change;
    // both leave the record as it was.
    if (letter == 0 || letter == r.Grund)
        return false;
    r.Grund = letter;
    WriteBack(r);
    return true;
}

void AbsenceStatisticsModel::ChangeSurveyPeriod(std::int32_t from, std::int32_t to)
{
    if (to < from)
        std::swap(from, to);
    // Both ends count, hence the minus one: with a limit of 10 days a period from 100 ends at 109
    // at the latest.
    to = std::min<std::int32_t>(to, from + static_cast<std::int32_t>(kMaxSurveyDays) - 1);
    // A copy, because the old bounds are still needed for the loop below.
    const terfassung old = m_store.survey();
    if (old.Von != from || old.Bis != to)
        m_store.markChanged();
    terfassung next;
    next.Von = from;
    next.Bis = to;
    // Days are set members counted from 1: in a period from 1000, the date 1003 is member 4. Every
    // day starts out marked, then the holidays are taken out.
    for (std::int32_t d = from; d <= to; ++d)
        IncludeSetMember(static_cast<std::size_t>(d - from + 1), next.Tage);
    m_store.RemoveHolidays(next);
    // Going from 10-20 to 15-25, days 10 to 14 lose their records, 15 to 20 take over their old
    // marks, even where these differ from the holiday rule, and 21 to 25 keep the fresh ones.
    for (std::int32_t d = old.Von; d <= old.Bis; ++d) {
        if (d < from || d > to)
            m_store.DeleteDate(d);
        else
            AssignSetMember(static_cast<std::size_t>(d - from + 1), next.Tage, m_store.IsSurveyDay(d));
    }
    // Assigned last, since IsSurveyDay above has to answer for the old period.
    m_store.survey() = next;
}

const tdaten2* AbsenceStatisticsModel::CurrentPlan() const
{
    DayHandle day = GetDayPlan(m_ctx, m_startDate);
    return day ? day->Plan : nullptr;
}

// Reads into a fresh timetable and takes it over only on success. After a failure an empty one
// stands in its place, so OtherPlan() is not null after either outcome.
std::string AbsenceStatisticsModel::LoadOtherPlan(const fs::path& file)
{
    m_otherPlanFile = file;
    auto plan = std::make_unique<tdaten2>();
    std::error_code ec;
    // The cause for a path that is not a regular file; when reading itself is refused, the
    // reader's reason replaces it.
    std::string cause = platform::describeErrno(fs::is_directory(file, ec) ? EISDIR : ENOENT);
    if (fs::is_regular_file(file, ec)) {
        const PlanReadResult read = ReadPlanFileResult(*plan, file);
        if (read.ok) {
            m_otherPlan = std::move(plan);
            return {};
        }
        cause = read.refusal;
    }
    // An empty timetable: no staff rather than that of an earlier file.
    m_otherPlan = std::make_unique<tdaten2>();
    InitPlanData(*m_otherPlan);
    return "Die Stundenplandatei konnte nicht ge\xF6" "ffnet werden." +
           (cause.empty() ? std::string() : "\rUrsache: " + cause + ".");
}

AbsenceCounts AbsenceStatisticsModel::Count(const std::vector<char>& reasons, const std::vector<std::string>& groups,
                                            const tdaten2* staffPlan)
{
    // Row 0 is the staff, rows 1 to 3 are the durations and row 4 is their sum; the columns are m,
    // w and both. Results are added up per group, so a group listed twice counts twice, and
    // without a timetable the staff row stays 0.
    AbsenceCounts c;
    const std::int32_t sexes[2] = {AbsenceTeacherFlag::Male, AbsenceTeacherFlag::Female};
    const char durations[3] = {'k', 'm', 'l'};
    for (int s = 0; s < 2; ++s) {
        for (const std::string& g : groups) {
            if (staffPlan)
                c.rows[0][static_cast<std::size_t>(s)] += m_store.CountStaff(*staffPlan, g, sexes[s]);
            for (int d = 0; d < 3; ++d)
                for (char r : reasons)
                    c.rows[static_cast<std::size_t>(d) + 1][static_cast<std::size_t>(s)] +=
                        m_store.CountAbsenceDays(r, durations[d], sexes[s], g);
        }
    }
    // The sum row has to be filled before the columns are added, or its total would stay 0. With m
    // 2, 1, 0 and w 1, 0, 4 it reads 3, 5 and then 8.
    for (std::size_t s = 0; s < 2; ++s)
        c.rows[4][s] = c.rows[1][s] + c.rows[2][s] + c.rows[3][s];
    for (auto& row : c.rows)
        row[2] = row[0] + row[1];
    return c;
}

std::vector<std::string> AbsenceStatisticsModel::PrintLines(const std::vector<std::string>& reasonTexts,
                                                            const std::vector<std::string>& groups,
                                                            const AbsenceCounts& c) const
{
    std::vector<std::string> lines = {"Fehltagestatistik", "",
                                      "Erfassungszeitraum: " + FormatLongDate(m_store.survey().Von) + " bis " +
                                          FormatLongDate(m_store.survey().Bis)};
    const std::string info = InfoText();
    // InfoText puts in this break in every case, so the position can be used unchecked; the 2
    // skips both of its characters.
    const auto br = info.find("\r\n");
    lines.push_back(info.substr(0, br));
    lines.push_back(info.substr(br + 2));
    std::string reasons = "Abwesenheitsgr\xFCnde:";
    for (const std::string& r : reasonTexts)
        reasons += "  " + r;
    lines.push_back(reasons);
    std::string groupLine = "Gruppen:";
    for (const std::string& g : groups)
        groupLine += "  " + g;
    lines.push_back(groupLine);
    lines.push_back("");
    lines.push_back("Personalstand am " + FormatLongDate(m_startDate));
    auto numbers = [&](std::size_t row) {
        return "m: " + std::to_string(c.rows[row][0]) + "    w: " + std::to_string(c.rows[row][1]) +
               "    gesamt: " + std::to_string(c.rows[row][2]);
    };
    lines.push_back(numbers(0));
    lines.push_back("");
    lines.push_back("Abwesenheitstage:");
    lines.push_back("- kurz    " + numbers(1));
    lines.push_back("- mittel  " + numbers(2));
    lines.push_back("- lang    " + numbers(3));
    lines.push_back("Summe     " + numbers(4));
    lines.push_back("");
    return lines;
}

} // namespace korva
