/*
 * Keeps teachers' absence days in month blocks next to a list of teachers, fills both from day
 * plans, counts them over a survey period and converts them to and from a text file. Records name
 * their teacher by a code cut to seven characters, not by position, so the teacher list can be
 * sorted or shortened without touching them. Blocks, records and teacher numbers count from 1,
 * while the teacher vector itself starts at 0. Changes to the data set m_changed, which a reset, a
 * load or a successful save clears. Loading parses first and derives the teacher marks afterwards,
 * because parsing empties the store.
 */
#include "substdata/absence_days.h"

#include "plandata/scrambler.h"
#include "plandata/tdaten2.h"
#include "platform/files.h"
#include "platform/text_lines.h"
#include "substdata/day_numbers.h"
#include "substdata/day_records.h"
#include "substdata/day_lessons.h"
#include "substdata/statistics.h"
#include "substdata/subst_context.h"
#include "substdata/timetables.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace korva {

namespace fs = std::filesystem;

namespace {

// Size limit handed to readWholeFile: 64 * 1024 * 1024 is 67108864 bytes.
constexpr std::uintmax_t kMaxFileBytes = 64u * 1024u * 1024u;
// CollectDay ignores day numbers outside this range; both ends are included.
constexpr std::int32_t kFirstCollectDate = 36000;
constexpr std::int32_t kLastCollectDate = 80000;

// Succeeds only if the whole text is one number that fits: an empty text, 12a or a value beyond 32
// bits gives nullopt. A minus sign is accepted, so callers check the range themselves.
std::optional<std::int32_t> number(std::string_view text)
{
    std::int32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return v;
}

// Writes day, month, year, so 5 March 2024 becomes 05032024. A date that cannot be decoded becomes
// eight zeros, which parseEightDigits rejects because day 0 is out of range.
std::string eightDigits(std::int32_t date)
{
    const auto c = DecodeDayNumber(date);
    if (!c)
        return "00000000";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d%02d%04d", c->day, c->month, c->year);
    return buf;
}

std::optional<std::int32_t> parseEightDigits(std::string_view piece)
{
    if (piece.size() != 8)
        return std::nullopt;
    const auto d = number(piece.substr(0, 2)), m = number(piece.substr(2, 2)), y = number(piece.substr(4, 4));
    // Checks each part on its own; 31 in a short month passes here and is left to EncodeDayNumber.
    if (!d || !m || !y || *d < 1 || *d > 31 || *m < 1 || *m > 12 || *y < 2001 || *y > 2999)
        return std::nullopt;
    return EncodeDayNumber(*y, *m, *d);
}

// Texts are one line each; a line break would split the record.
std::string oneLine(std::string_view text, std::size_t max)
{
    // Cuts first and then replaces one character by one, so the result never exceeds max bytes.
    std::string s(text.substr(0, max));
    std::replace(s.begin(), s.end(), '\r', ' ');
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

} // namespace

// Quotes each field and doubles quotes inside it: a"b is written as "a""b". Commas within a field
// need no escape, since SplitAbsenceFields looks for quotes alone.
std::string JoinAbsenceFields(const std::vector<std::string>& fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i)
            line += ',';
        line += '"';
        for (char c : fields[i]) {
            if (c == '"')
                line += '"';
            line += c;
        }
        line += '"';
    }
    return line;
}

// Reverses JoinAbsenceFields. Whatever stands outside quotes is skipped, so an unquoted field
// vanishes and later ones move up. A missing closing quote lets the field run to the end of the
// line, and reading stops after 50 fields.
std::vector<std::string> SplitAbsenceFields(std::string_view line)
{
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (i < line.size() && fields.size() < 50) {
        if (line[i] != '"') {
            ++i;
            continue;
        }
        std::string value;
        ++i;
        while (i < line.size()) {
            if (line[i] == '"') {
                // Two quotes in a row are one literal quote and do not end the field. The bound is
                // checked first so that a quote at the very end is not followed by a read past the
                // view.
                if (i + 1 < line.size() && line[i + 1] == '"') {
                    value += '"';
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            value += line[i++];
        }
        fields.push_back(std::move(value));
    }
    return fields;
}

// The month array has one element more than the limit because index 0 is not used. m_startDate
// must be set before the body runs, as Reset derives the survey period from it.
tfehltage::tfehltage(SubstContext& ctx, std::int32_t startDate)
    : m_ctx(ctx)
    , m_startDate(startDate)
    , m_months(std::make_unique<std::array<tfehlmonat, kMaxAbsenceMonths + 1>>())
{
    Reset();
}

void tfehltage::Reset()
{
    // Setting the counts to 0 is enough: old records stay in memory but are out of reach, and
    // FindOrAddMonth gives a block a new key before it is used again.
    for (std::size_t b = 1; b <= m_monthCount; ++b)
        (*m_months)[b].Zahl = 0;
    m_monthCount = 0;
    m_teachers.clear();
    m_survey = InitSurveyPeriod();
    m_changed = false;
}

// Defaults to the calendar year of the start date, or 2000 if that date cannot be decoded, with
// all days but the holidays selected.
terfassung tfehltage::InitSurveyPeriod() const
{
    terfassung p;
    const auto c = DecodeDayNumber(m_startDate);
    const int year = c ? c->year : 2000;
    p.Von = EncodeDayNumber(year, 1, 1).value_or(0);
    p.Bis = EncodeDayNumber(year, 12, 31).value_or(0);
    // Days are set members counted from Von as 1, so 1 January is member 1 and 31 December is 365
    // or 366. The other survey methods use the same formula.
    for (std::int32_t d = p.Von; d <= p.Bis; ++d)
        IncludeSetMember(static_cast<std::size_t>(d - p.Von + 1), p.Tage);
    RemoveHolidays(p);
    return p;
}

void tfehltage::RemoveHolidays(terfassung& period) const
{
    const TSchuljahr& year = m_ctx.Schuljahr;
    for (std::size_t i = 1; i <= 31; ++i) {
        const std::int32_t from = year.Fvon[i], to = year.Fbis[i];
        if (from <= 0 || to < from)
            continue;
        // Clamps the holiday to the period. Holidays from 23 December to 6 January remove members
        // 1 to 6 of a period starting on 1 January; unclamped, the earlier days would give indices
        // below 1.
        for (std::int32_t d = std::max(from, period.Von); d <= std::min(to, period.Bis); ++d)
            ExcludeSetMember(static_cast<std::size_t>(d - period.Von + 1), period.Tage);
    }
}

// A block is identified by the first day of its month. Blocks stand in the order they were
// created, hence the search through them all.
int tfehltage::FindMonth(std::int32_t date) const
{
    const std::int32_t key = GetFirstOfMonth(date);
    for (std::size_t b = 1; b <= m_monthCount; ++b)
        if ((*m_months)[b].Schluessel == key)
            return static_cast<int>(b);
    return -1;
}

int tfehltage::FindOrAddMonth(std::int32_t date)
{
    const int found = FindMonth(date);
    // With the table full and the month not present, found is -1 and reports the failure.
    if (found > 0 || m_monthCount >= kMaxAbsenceMonths)
        return found;
    tfehlmonat& m = (*m_months)[++m_monthCount];
    m.Schluessel = GetFirstOfMonth(date);
    m.Zahl = 0;
    return static_cast<int>(m_monthCount);
}

// The code is cut to seven characters just as StoreRecord cuts it, so a longer code still finds
// its record.
int tfehltage::FindRecord(int block, std::int32_t date, std::string_view code) const
{
    if (block < 1 || static_cast<std::size_t>(block) > m_monthCount)
        return -1;
    const tfehlmonat& m = (*m_months)[static_cast<std::size_t>(block)];
    for (std::size_t r = 1; r <= m.Zahl; ++r)
        if (m.Tage[r].Datum == date && m.Tage[r].Lehrer.view() == code.substr(0, 7))
            return static_cast<int>(r);
    return -1;
}

// Updates the record for this date and code, or appends one. A reason of 0 and a duration other
// than k, l or m mean "leave as it is". Returns false if the month table or the month's block is
// full.
bool tfehltage::StoreRecord(std::int32_t date, std::string_view code, std::int32_t value, char duration, char reason)
{
    const int block = FindOrAddMonth(date);
    if (block < 0)
        return false;
    tfehlmonat& m = (*m_months)[static_cast<std::size_t>(block)];
    int r = FindRecord(block, date, code);
    if (r < 0) {
        if (m.Zahl >= kMaxAbsenceRecordsPerMonth)
            return false;
        // A new record starts with reason '0' and duration 'k', which remain if the caller
        // supplies neither.
        m.Tage[++m.Zahl] = tfehltag{0, AbsenceDayValue::Counts, '0', 'k', {}};
        r = static_cast<int>(m.Zahl);
        m_changed = true;
    }
    tfehltag& t = m.Tage[static_cast<std::size_t>(r)];
    // Compares before assigning, so storing identical values again does not mark the data as
    // changed.
    if (t.Datum != date || t.Lehrer.view() != code.substr(0, 7) || (reason != 0 && t.Grund != reason) || t.Wert != value)
        m_changed = true;
    t.Datum = date;
    t.Lehrer = code.substr(0, 7);
    if (reason != 0)
        t.Grund = reason;
    t.Wert = value;
    if ((duration == 'k' || duration == 'l' || duration == 'm') && t.Dauer != duration) {
        t.Dauer = duration;
        m_changed = true;
    }
    return true;
}

void tfehltage::DeleteDate(std::int32_t date)
{
    const int block = FindMonth(date);
    if (block < 0)
        return;
    tfehlmonat& m = (*m_months)[static_cast<std::size_t>(block)];
    // Fills the gap with the last record: of five records, deleting number 3 moves number 5 there
    // and leaves four. Running backwards means the moved record has already been checked. The
    // order within a month is lost, so no reader may rely on it.
    for (std::size_t r = m.Zahl; r >= 1; --r)
        if (m.Tage[r].Datum == date) {
            m.Tage[r] = m.Tage[m.Zahl];
            --m.Zahl;
            m_changed = true;
        }
}

// Rebuilds the day's records from its absence entries, then completes names and sex marks for all
// teachers of the plan. Running it again for the same day replaces the earlier result.
void tfehltage::CollectDay(const TTagesplan& day)
{
    if (day.Datum < kFirstCollectDate || day.Datum > kLastCollectDate || !day.Plan || FindOrAddMonth(day.Datum) < 0)
        return;
    // Without this, a teacher whose absence was withdrawn would keep the record from an earlier
    // run.
    DeleteDate(day.Datum);
    const tdaten2& plan = *day.Plan;
    // Period p uses bit p of a 32-bit mask, so 31 is the highest period that fits. Eight periods
    // set bits 1 to 8, which gives 510.
    const std::size_t periods = std::min<std::size_t>(plan.StundenProTag, 31);
    std::uint32_t whole = 0;
    for (std::size_t p = 1; p <= periods; ++p)
        whole |= 1u << p;
    const std::size_t weekday = day.Wochentag;
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& e = day.Eintraege[i];
        // Only absences covering all periods count as a day; with eight periods the masked value
        // must be 510.
        if (!e.isAbsence() || e.Lehrer == 0 || (e.Stundenmaske & whole) != whole)
            continue;
        if (weekday < 1 || weekday > plan.TageZahl)
            continue;
        const TLehrer* teacher = plan.teacher(e.Lehrer);
        if (!teacher)
            continue;
        // A teacher whose plan holds only free-day marks that weekday does not work then.
        bool off = true;
        // Ends at the first slot holding something else than -1 or -8. A slot beyond the teacher's
        // plan reads as 0 and so counts as a working day.
        for (std::size_t p = 1; p <= plan.StundenProTag && off; ++p) {
            const std::size_t slot = plan.slotAt(weekday, p);
            if (slot == 0)
                continue;
            const std::int16_t v = slot < teacher->Plan.size() ? teacher->Plan[slot] : 0;
            off = v == -1 || v == -8;
        }
        if (off)
            continue;
        bool affected = false;
        for (std::size_t k = 1; k <= day.EintragZahl && !affected; ++k) {
            const TVertretungseintrag& o = day.Eintraege[k];
            // The absence had an effect if another entry of the day concerns the same teacher and
            // names someone else as Vertreter.
            affected = !o.isAbsence() && o.Lehrer == e.Lehrer && o.Vertreter != e.Lehrer;
        }
        std::int32_t value = affected ? 0 : AbsenceDayValue::NothingAffected;
        const int n = FindOrAddTeacher(teacher->Kuerzel.view());
        // Copies the teacher's Counts bit into the record, so a later change of the teacher's flag
        // leaves existing records alone. This needs both Counts constants to share the same bit,
        // because CountAbsenceDays tests the record's one.
        if (n > 0)
            value |= m_teachers[static_cast<std::size_t>(n) - 1].Flags & AbsenceTeacherFlag::Counts;
        const auto& reasons = m_ctx.Listen.Fehlgruende;
        // Index 0, an index past the list and a reason without a letter all become '0'.
        const char letter = e.Fehlgrund >= 1 && e.Fehlgrund < reasons.size() && reasons[e.Fehlgrund].Zeichen
                                ? reasons[e.Fehlgrund].Zeichen
                                : '0';
        StoreRecord(day.Datum, teacher->Kuerzel.view(), value, 0, letter);
    }
    // Covers present teachers too, so the list holds the whole staff as far as there is room.
    // Names that are already set are not overwritten.
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        const TLehrer* teacher = plan.teacher(t);
        const int n = teacher ? FindOrAddTeacher(teacher->Kuerzel.view()) : -1;
        if (n < 0)
            continue;
        tflehrer& l = m_teachers[static_cast<std::size_t>(n) - 1];
        if (l.Name.empty()) {
            l.Name = oneLine(FormatTeacherName(day, static_cast<int>(t), 3), kMaxAbsenceNameLength);
            m_changed = true;
        }
        // Entered while neither sex bit is set; a teacher whose Anrede is neither 1 nor 2 comes
        // here again with the next collected day.
        if (!(l.Flags & (AbsenceTeacherFlag::Male | AbsenceTeacherFlag::Female))) {
            if (teacher->Anrede == 1)
                l.Flags |= AbsenceTeacherFlag::Female;
            else if (teacher->Anrede == 2)
                l.Flags |= AbsenceTeacherFlag::Male;
            m_changed = true;
        }
    }
}

// Returns a number counted from 1, or -1, never 0. Callers subtract 1 to index m_teachers.
int tfehltage::FindTeacher(std::string_view code) const
{
    code = code.substr(0, 7);
    for (std::size_t n = 0; n < m_teachers.size(); ++n)
        if (m_teachers[n].Kuerzel.view() == code)
            return static_cast<int>(n + 1);
    return -1;
}

// Appends, so existing numbers stay valid, but the vector may move its elements. References into
// m_teachers must be taken after this call. A full list gives -1.
int tfehltage::FindOrAddTeacher(std::string_view code)
{
    const int found = FindTeacher(code);
    if (found > 0)
        return found;
    if (m_teachers.size() >= kMaxAbsenceTeachers)
        return -1;
    tflehrer t;
    t.Kuerzel = code.substr(0, 7);
    m_teachers.push_back(std::move(t));
    m_changed = true;
    return static_cast<int>(m_teachers.size());
}

// Without withRecords the teacher's days remain, and MarkTeachersWithRecords would then add the
// code to the list again.
void tfehltage::RemoveTeacher(std::string_view code, bool withRecords)
{
    code = code.substr(0, 7);
    if (withRecords)
        for (std::size_t b = 1; b <= m_monthCount; ++b) {
            tfehlmonat& m = (*m_months)[b];
            // Runs backwards for the same reason as DeleteDate: the record moved into the gap has
            // been checked already.
            for (std::size_t r = m.Zahl; r >= 1; --r)
                if (m.Tage[r].Lehrer.view() == code) {
                    m.Tage[r] = m.Tage[m.Zahl];
                    --m.Zahl;
                }
        }
    const int n = FindTeacher(code);
    if (n > 0) {
        // Later teachers move up by one, so numbers obtained before this call no longer fit.
        m_teachers.erase(m_teachers.begin() + (n - 1));
        m_changed = true;
    }
}

// Changes teacher numbers as well; the records are unaffected because they hold codes.
void tfehltage::SortTeachers()
{
    std::stable_sort(m_teachers.begin(), m_teachers.end(),
                     [](const tflehrer& a, const tflehrer& b) { return a.Kuerzel.view() < b.Kuerzel.view(); });
}

// Clears the mark everywhere before setting it anew, so teachers whose last record is gone lose
// it. A code found only in records is added to the teacher list.
void tfehltage::MarkTeachersWithRecords()
{
    for (tflehrer& t : m_teachers)
        t.Flags &= ~AbsenceTeacherFlag::HasRecords;
    for (std::size_t b = 1; b <= m_monthCount; ++b) {
        const tfehlmonat& m = (*m_months)[b];
        for (std::size_t r = 1; r <= m.Zahl; ++r)
            if (const int n = FindOrAddTeacher(m.Tage[r].Lehrer.view()); n > 0)
                m_teachers[static_cast<std::size_t>(n) - 1].Flags |= AbsenceTeacherFlag::HasRecords;
    }
}

void tfehltage::MarkTeachersInPlan(const tdaten2* plan)
{
    // Without a plan the previous marks stay instead of being cleared.
    if (!plan)
        return;
    for (tflehrer& t : m_teachers)
        t.Flags &= ~AbsenceTeacherFlag::InCurrentPlan;
    for (std::size_t t = 1; t <= plan->LehrerZahl; ++t)
        if (const int n = FindOrAddTeacher(plan->teacher(t)->Kuerzel.view()); n > 0)
            m_teachers[static_cast<std::size_t>(n) - 1].Flags |= AbsenceTeacherFlag::InCurrentPlan;
}

void tfehltage::MarkTeachersInCurrentPlan()
{
    DayHandle day = GetDayPlan(m_ctx, m_startDate);
    if (day)
        MarkTeachersInPlan(day->Plan);
}

// Relies on marks set earlier by the Mark methods; it does not look at records or plan itself.
bool tfehltage::IsTeacherInUse(std::size_t n) const
{
    return n >= 1 && n <= m_teachers.size() &&
           (m_teachers[n - 1].Flags & (AbsenceTeacherFlag::InCurrentPlan | AbsenceTeacherFlag::HasRecords)) != 0;
}

bool tfehltage::IsSurveyDay(std::int32_t date) const
{
    // The range tests must come before IsSetMember: a date before Von would otherwise give an
    // index below 1. In a period from 1 January, 10 January is member 10.
    return date >= m_survey.Von && date <= m_survey.Bis && date - m_survey.Von + 1 <= static_cast<std::int32_t>(kMaxSurveyDays) &&
           IsSetMember(static_cast<std::size_t>(date - m_survey.Von + 1), m_survey.Tage);
}

void tfehltage::SetSurveyDay(std::int32_t date, bool on)
{
    // Dates outside the period are ignored; the period is not extended to take them in.
    if (date < m_survey.Von || date > m_survey.Bis || date - m_survey.Von + 1 > static_cast<std::int32_t>(kMaxSurveyDays))
        return;
    AssignSetMember(static_cast<std::size_t>(date - m_survey.Von + 1), m_survey.Tage, on);
    m_changed = true;
}

// Finds the earliest month that has records and then searches that block alone, which suffices
// because StoreRecord files each date under its own month. Returns 0 if there are no records.
std::int32_t tfehltage::FirstRecordDate() const
{
    const tfehlmonat* best = nullptr;
    for (std::size_t b = 1; b <= m_monthCount; ++b) {
        const tfehlmonat& m = (*m_months)[b];
        // Blocks emptied by DeleteDate remain in the table and must be passed over.
        if (m.Zahl > 0 && (!best || m.Schluessel < best->Schluessel))
            best = &m;
    }
    if (!best)
        return 0;
    std::int32_t d = best->Tage[1].Datum;
    for (std::size_t r = 2; r <= best->Zahl; ++r)
        d = std::min(d, best->Tage[r].Datum);
    return d;
}

// Counterpart of FirstRecordDate with the latest month and the largest date, again 0 without
// records.
std::int32_t tfehltage::LastRecordDate() const
{
    const tfehlmonat* best = nullptr;
    for (std::size_t b = 1; b <= m_monthCount; ++b) {
        const tfehlmonat& m = (*m_months)[b];
        if (m.Zahl > 0 && (!best || m.Schluessel > best->Schluessel))
            best = &m;
    }
    if (!best)
        return 0;
    std::int32_t d = best->Tage[1].Datum;
    for (std::size_t r = 2; r <= best->Zahl; ++r)
        d = std::max(d, best->Tage[r].Datum);
    return d;
}

// Counts records with the given reason and duration on survey days whose teacher matches sex and
// group. Both the record and the teacher must carry their Counts bit.
int tfehltage::CountAbsenceDays(char reason, char duration, std::int32_t sex, std::string_view group)
{
    int count = 0;
    for (std::size_t b = 1; b <= m_monthCount; ++b) {
        const tfehlmonat& m = (*m_months)[b];
        for (std::size_t r = 1; r <= m.Zahl; ++r) {
            const tfehltag& t = m.Tage[r];
            // A stored 0 is treated as '0', the same letter BuildFileText writes for it.
            const char letter = t.Grund == 0 ? '0' : t.Grund;
            if (letter != reason || t.Dauer != duration || !IsSurveyDay(t.Datum) || !(t.Wert & AbsenceDayValue::Counts))
                continue;
            const int n = FindOrAddTeacher(t.Lehrer.view());
            if (n < 0)
                continue;
            const tflehrer& l = m_teachers[static_cast<std::size_t>(n) - 1];
            // The mask 6 keeps the bits 2 and 4, so a sex of 0 selects teachers with neither of
            // them set.
            if ((l.Flags & AbsenceTeacherFlag::Counts) && (l.Flags & 6) == sex && l.Gruppe == group)
                ++count;
        }
    }
    return count;
}

// Applies the same teacher test as CountAbsenceDays, but to the teachers of the plan; a change to
// one filter belongs in the other too.
int tfehltage::CountStaff(const tdaten2& plan, std::string_view group, std::int32_t sex)
{
    int count = 0;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        const int n = FindOrAddTeacher(plan.teacher(t)->Kuerzel.view());
        if (n < 0)
            continue;
        const tflehrer& l = m_teachers[static_cast<std::size_t>(n) - 1];
        if ((l.Flags & AbsenceTeacherFlag::Counts) && (l.Flags & 6) == sex && l.Gruppe == group)
            ++count;
    }
    return count;
}

std::vector<std::string> tfehltage::BuildGroupList() const
{
    std::vector<std::string> groups;
    for (const tflehrer& t : m_teachers)
        groups.push_back(t.Gruppe);
    // std::unique removes neighbouring duplicates only, so the sort has to come first. Teachers
    // without a group contribute one empty name.
    std::sort(groups.begin(), groups.end());
    groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
    return groups;
}

// Writes an L line per teacher, an F line per record and one D line for the survey period.
// Teachers come first, so their names and flags are in place before records refer to them.
std::string tfehltage::BuildFileText(bool scrambled) const
{
    std::string text;
    auto line = [&](const std::string& l, bool mayScramble) {
        // Each line is scrambled on its own and the line break stays readable, which lets
        // ParseFileText split the text before unscrambling.
        text += mayScramble && scrambled ? ScrambleText(0, 1, l) : l;
        text += "\r\n";
    };
    for (const tflehrer& t : m_teachers)
        line(JoinAbsenceFields({"L", t.Kuerzel.str(), oneLine(t.Name, kMaxAbsenceNameLength),
                                oneLine(t.Gruppe, kMaxAbsenceGroupLength), std::to_string(t.Flags)}),
             true);
    for (std::size_t b = 1; b <= m_monthCount; ++b) {
        const tfehlmonat& m = (*m_months)[b];
        for (std::size_t r = 1; r <= m.Zahl; ++r) {
            const tfehltag& t = m.Tage[r];
            // Unset characters are written as '0' and 'k', so no zero byte gets into the file.
            line(JoinAbsenceFields({"F", std::to_string(t.Datum), t.Lehrer.str(), std::string(1, t.Grund ? t.Grund : '0'),
                                    std::string(1, t.Dauer ? t.Dauer : 'k'), std::to_string(t.Wert)}),
                 true);
        }
    }
    // Start, end and then each selected day, every one followed by a bar. The last bar matters, as
    // the parser drops text that no bar follows.
    std::string period = eightDigits(m_survey.Von) + "|" + eightDigits(m_survey.Bis) + "|";
    for (std::int32_t d = m_survey.Von; d <= m_survey.Bis; ++d)
        if (IsSurveyDay(d))
            period += eightDigits(d) + "|";
    line(JoinAbsenceFields({"D", period}), false);
    return text;
}

// Replaces the whole store. A line that cannot be unscrambled or no longer fits makes the result
// false, but reading continues and the rest is kept.
bool tfehltage::ParseFileText(std::string_view text, bool scrambled)
{
    Reset();
    bool clean = true;
    for (const std::string_view raw : platform::splitLines(text, platform::LineEnds::Lf)) {
        if (raw.empty())
            continue;
        std::string line(raw);
        // The D line is written unscrambled even in a scrambled file, so it is recognised in its
        // raw form and left as it is.
        if (scrambled && !raw.starts_with("\"D\"")) {
            line = UnscrambleText(0, 1, raw);
            if (line.empty()) {
                clean = false;
                continue;
            }
        }
        const std::vector<std::string> f = SplitAbsenceFields(line);
        if (f.empty())
            continue;
        if (f[0] == "L" && f.size() >= 5) {
            if (f[1].empty())
                continue;
            // A second line for the same code finds the existing teacher and overwrites name,
            // group and flags.
            const int n = FindOrAddTeacher(f[1]);
            if (n < 0) {
                clean = false;
                continue;
            }
            tflehrer& t = m_teachers[static_cast<std::size_t>(n) - 1];
            t.Name = oneLine(f[2], kMaxAbsenceNameLength);
            t.Gruppe = oneLine(f[3], kMaxAbsenceGroupLength);
            t.Flags = number(f[4]).value_or(AbsenceTeacherFlag::Counts);
        } else if (f[0] == "F" && f.size() >= 5) {
            // A day without a teacher belongs to nobody; kept, it would add a nameless teacher
            // whose line is never read back.
            if (f[2].empty())
                continue;
            const auto date = number(f[1]);
            // A record without a teacher belongs to nobody, as a teacher line without a code.
            if (!date || *date <= 0 || !DecodeDayNumber(*date) || f[2].empty())
                continue;
            // Month and teacher are secured before the record is stored, so each stored record has
            // an entry in the teacher list.
            if (FindOrAddMonth(*date) < 0 || FindOrAddTeacher(f[2]) < 0) {
                clean = false;
                continue;
            }
            const char reason = f[3].empty() ? '0' : f[3][0];
            const char duration = f[4].empty() ? 'k' : f[4][0];
            // Lines with five fields carry no value and get 1, as does an unreadable value.
            const std::int32_t value = f.size() >= 6 ? number(f[5]).value_or(1) : 1;
            if (!StoreRecord(*date, f[2], value, duration, reason)) {
                clean = false;
                continue;
            }
        } else if (f[0] == "D" && f.size() >= 2) {
            terfassung p = InitSurveyPeriod();
            // The default period supplies the bounds if the line lacks them, but its days must go:
            // only the days listed in the line count.
            ClearSet(p.Tage);
            std::vector<std::int32_t> dates;
            std::string_view rest = f[1];
            while (!rest.empty()) {
                const auto bar = rest.find('|');
                if (bar == std::string_view::npos)
                    break;
                if (const auto d = parseEightDigits(rest.substr(0, bar)))
                    dates.push_back(*d);
                rest.remove_prefix(bar + 1);
            }
            if (dates.size() >= 1)
                p.Von = dates[0];
            if (dates.size() >= 2)
                p.Bis = dates[1];
            // A reversed or overlong period falls back to the default year, including its
            // preselected days.
            if (p.Bis < p.Von || p.Bis - p.Von + 1 > static_cast<std::int32_t>(kMaxSurveyDays)) {
                p = InitSurveyPeriod();
            } else {
                // The first two dates are the bounds, so the selected days start at index 2. Dates
                // outside the bounds are skipped, since they would give indices outside the set.
                for (std::size_t k = 2; k < dates.size(); ++k)
                    if (dates[k] >= p.Von && dates[k] <= p.Bis)
                        IncludeSetMember(static_cast<std::size_t>(dates[k] - p.Von + 1), p.Tage);
            }
            m_survey = p;
        }
    }
    return clean;
}

bool tfehltage::SaveToFile(const fs::path& file, bool scrambled, std::string* error)
{
    // The records are health data: the file is made the owner's alone before anything is in it.
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        const platform::FileResult created = platform::createFileExclusively(file, "");
        // EEXIST means the file appeared after the check above; that is no failure, because the
        // permissions are set next in either case.
        if (!created && created.errorNumber != EEXIST) {
            if (error)
                *error = created.error;
            return false;
        }
    }
    // Replace drops all rights of group and others from an existing file. If this fails, nothing
    // is written.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    if (ec) {
        if (error)
            *error = platform::describeErrno(ec.value());
        return false;
    }
    const platform::FileResult result = platform::writeFileAtomically(file, BuildFileText(scrambled));
    if (!result) {
        if (error)
            *error = result.error;
        return false;
    }
    // Reached only after a complete write; each failure returns earlier and leaves the data marked
    // as changed.
    m_changed = false;
    return true;
}

// If the file cannot be read, the store ends up empty and the result is false. False can also mean
// that some lines were lost while the others were loaded.
bool tfehltage::LoadFromFile(const fs::path& file, bool scrambled, std::string* error)
{
    const auto content = platform::readWholeFile(file, kMaxFileBytes, error);
    bool ok = false;
    if (content)
        ok = ParseFileText(*content, scrambled);
    else
        Reset();
    // Both calls come after parsing, which empties the teacher list. They may add teachers and
    // thereby set m_changed, so the flag is cleared last.
    MarkTeachersInCurrentPlan();
    MarkTeachersWithRecords();
    m_changed = false;
    return ok;
}

// Gathers one teacher's records from all months, filtered by a set of reason numbers. The list
// ends at kMaxAbsenceRecordsPerMonth entries, taken in block order before sorting.
std::vector<tfehltag> CollectTeacherRecords(const SubstContext& ctx, const tfehltage& store, std::string_view code,
                                            const TAuswahlMenge& reasons)
{
    std::vector<tfehltag> list;
    for (std::size_t b = 1; b <= store.monthCount(); ++b) {
        const tfehlmonat& m = store.month(b);
        for (std::size_t r = 1; r <= m.Zahl && list.size() < kMaxAbsenceRecordsPerMonth; ++r) {
            const tfehltag& t = m.Tage[r];
            if (t.Lehrer.view() != code.substr(0, 7))
                continue;
            // The letter '0' stands for reason number 0, so the caller's set needs member 0 to
            // include such days. A letter that yields a negative number is dropped.
            const int reason = t.Grund == '0' ? 0 : FindAbsenceReasonByLetter(ctx, t.Grund);
            if (reason >= 0 && IsSetMember(static_cast<std::size_t>(reason), reasons))
                list.push_back(t);
        }
    }
    // Needed because blocks follow their order of creation and deletions reorder the records
    // within a block.
    std::stable_sort(list.begin(), list.end(), [](const tfehltag& a, const tfehltag& b) { return a.Datum < b.Datum; });
    return list;
}

} // namespace korva
