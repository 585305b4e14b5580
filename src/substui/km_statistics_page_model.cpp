/*
 * Works out one statistics table for a range of days and serves it as grid text, colours and
 * edits. Build fixes the row layout, collects the days and has sumDays write the totals into
 * Tage[0]; the label, text and colour methods then only read m_table and the m_row* marks. An edit
 * changes the correction fields of a day in m_table, and StoreCorrections writes them to the
 * statistics file. The methods that change the view, the periods, the year levels or the range
 * therefore call StoreCorrections before they set the new value and build again. The constructor
 * only sets range and levels, so Build has to run before there are days to show.
 */
#include "substui/km_statistics_page_model.h"

#include "plandata/ini_file.h"
#include "plandata/tdaten2.h"
#include "substdata/day_files.h"
#include "substdata/day_numbers.h"
#include "substdata/grid_columns.h"
#include "substdata/day_lessons.h"
#include "substdata/selection_statistics.h"
#include "substdata/subst_context.h"
#include "substdata/timetables.h"

#include "plandata/format_settings.h"

#include <algorithm>

namespace korva {

namespace {

// The position of a letter is its index in Arten minus 1, in the order of kTypeNames: "v" stands
// for index 1, "e" for index 7. The letters go into the statistics file, so changing one cuts the
// link to entries already stored.
constexpr const char* kTypeLetters = "vzmarie";
// Same scheme for Kategorien 1 to 3, in the order of kCategoryNames.
constexpr const char* kCategoryLetters = "kfs";
// Colours hold red in the lowest byte, then green, then blue, so 0x0000FF is full red and 0x008080
// a dark yellow.
constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kLight = 0x6666FF;
constexpr std::uint32_t kLighter = 0x9999FF;
constexpr std::uint32_t kHeading = 0x0000CC;
constexpr std::uint32_t kGroup = 0x008080;
constexpr std::uint32_t kGrey = 0x808080;

// Index 0 is a filler, so a row's distance from its heading row serves directly as index here and
// in Arten. Umlauts are written as single bytes; a hex escape swallows every hex digit that
// follows, so a letter from a to f right after one would need a split literal.
const char* const kTypeNames[] = {"", "Verlegung", "Zusammenlegung", "Mehrarbeit", "Anstelle anderer Stunde",
                                  "Mobile Reserve", "Mitf\xFChrung", "entf\xE4llt"};
const char* const kCategoryNames[] = {"", "Lehrkraft der Klasse", "Lehrkraft mit ausfallendem Fach",
                                      "andere Lehrkraft"};
// Nine rows, placed directly above the category heading. Their order must match the values array
// for these rows in value().
const char* const kReportLabels[] = {"Spalte B (Abweichungen)", "Spalte C (Pr\xE4senzunt.)",
                                     " Spalte C.a (Vertretg.)", " Spalte C.b (Zusammenleg.)",
                                     "Spalte D (Distanz)",      " Spalte D.a (teilweise)",
                                     " Spalte D.b (ganz)",      "Spalte E (entf\xE4llt)",
                                     " davon h\xF6here Gew."};
// Eight rows starting at m_rowC; the first eight entries of the values array in value() follow the
// same order.
const char* const kFineCLabels[] = {"C: Abgewendeter Unterrichtsausfall", "Ca: Einsparung von Lehrerstunden",
                                    "   Aufhebung von Klassenteilung",      "   Mitf\xFChrung",
                                    "Cb: Vertretungen durch",               "   Lehrkraft der Klasse",
                                    "   klassenfremde Lehrkraft",           "   Mobile Reserve etc."};

std::string dayMonthText(std::int32_t date)
{
    const auto civil = DecodeDayNumber(date);
    return civil ? std::to_string(civil->day) + "." + std::to_string(civil->month) + "." : std::string();
}

std::string shortDateText(std::int32_t date)
{
    const auto civil = DecodeDayNumber(date);
    return civil ? FormatShortDateText(civil->year, civil->month, civil->day) : std::string();
}

// Shows count and correction side by side instead of their sum: 20 with 2 gives "20+2", 20 with -2
// gives "20-2" because to_string brings the minus sign, and 20 with 0 gives plain "20".
std::string withCorrection(std::int32_t count, std::int32_t correction)
{
    std::string text = std::to_string(count);
    if (correction > 0)
        text += "+" + std::to_string(correction);
    else if (correction < 0)
        text += std::to_string(correction);
    return text;
}

// Letter, number and "|" of every correction that is not 0, negative ones included.
std::string correctionText(std::string_view letters, const std::int32_t* values)
{
    // The value for letters[i] is values[i], so callers pass a pointer to element 1 of their
    // arrays. With "vzmarie", 2 in the first place and -1 in the third, the result is "v2|m-1|";
    // all zeros give an empty text, which StoreCorrections takes as a sign to remove the key.
    std::string text;
    for (std::size_t i = 0; i < letters.size(); ++i)
        if (values[i] != 0)
            text += std::string(1, letters[i]) + std::to_string(values[i]) + "|";
    return text;
}

} // namespace

KMStatisticsPageModel::KMStatisticsPageModel(SubstContext& ctx, tnewinifile& statistics, std::size_t timetable,
                                             std::int32_t date)
    : m_ctx(ctx), m_statistics(statistics), m_timetable(timetable)
{
    // A value at or below this limit is not used as a day; the working date takes its place.
    if (date <= ctx.PlanZahlGrenze())
        date = ctx.Arbeitsdatum;
    // The range starts on the day with weekday number 1. On weekdays 1 and 2 it is the week
    // before: weekday 2 goes back 1 + 7 = 8 days, weekday 3 only 2 days.
    const int weekday = DayOfWeek(date);
    m_from = date - (weekday - 1) - (weekday <= 2 ? 7 : 0);
    const tdaten2* plan = ctx.planOf(timetable);
    // Covers as many days as the timetable week has: 5 days end at m_from + 4. Without a plan 5 is
    // assumed, and the lower limit of 1 keeps the end from falling before the start.
    m_to = m_from + std::max<int>(plan ? plan->TageZahl : 5, 1) - 1;
    const std::string text =
        ctx.VertretIni ? ctx.VertretIni->ReadString("Statistikfenster", "Klassen", "0|1|2|3|4|5|6|7|8|9|10")
                       : std::string("0|1|2|3|4|5|6|7|8|9|10");
    std::size_t pos = 0;
    // Splits at "|" and drops fields that are empty, not purely digits or above 254. The length
    // limit of three digits also keeps stoi from overflowing. The loop runs while pos equals the
    // size, so the last field needs no closing "|".
    while (pos <= text.size()) {
        const std::size_t end = std::min(text.find('|', pos), text.size());
        const std::string field = text.substr(pos, end - pos);
        if (!field.empty() && field.find_first_not_of("0123456789") == std::string::npos && field.size() <= 3) {
            const int n = std::stoi(field);
            if (n <= 254)
                IncludeSetMember(static_cast<std::size_t>(n), m_levels);
        }
        pos = end + 1;
    }
}

// Has to run again after every change of range, periods, levels or survey, since row marks and
// table are only set here. Corrections not yet stored must be written beforehand, because m_table
// is fetched anew.
void KMStatisticsPageModel::Build()
{
    const std::size_t reasons = std::min<std::size_t>(m_ctx.Listen.FehlgrundZahl, kMaxFehlgruende);
    const std::size_t fine = static_cast<std::size_t>(std::clamp(m_ctx.Listen.Feingruende.Zahl, 0, 32));
    if (m_fine) {
        // The fine survey has rows A and B, one row per fine reason, then 8 rows for C and 3 each
        // for D and E. With 5 fine reasons: C at 8, D at 16, E at 19, and m_rows 22 including the
        // header row 0.
        m_rowA = 1;
        m_rowB = 2;
        m_rowC = m_rowB + static_cast<int>(fine) + 1;
        m_rowD = m_rowC + 8;
        m_rowE = m_rowD + 3;
        m_rows = m_rowE + 3;
    } else {
        // The usual view puts the reasons under row 2. The 17 rows from the type heading are the
        // heading itself, 7 types and 9 report rows; then come the category heading and 3
        // categories. With 6 reasons: types at 9, report rows 17 to 25, categories at 26, m_rows
        // 30.
        m_rowReasons = 2;
        m_rowTypes = m_rowReasons + static_cast<int>(reasons) + 1;
        m_rowCategories = m_rowTypes + 17;
        m_rows = m_rowCategories + 4;
    }
    TSlotSet slots;
    const tdaten2* plan = m_ctx.planOf(m_timetable);
    if (plan)
        for (std::size_t s = 1; s <= plan->SlotZahl && s <= kMaxSlots; ++s) {
            // The kind of lesson is looked up by the slot's day and period. Only its two lowest
            // bits tell morning from the rest, so other bits must be masked out before comparing.
            const std::uint8_t kind = plan->Stundenart[plan->SlotTag[s]][plan->SlotStunde[s]];
            const bool morning = (kind & 3) == kStundenartVormittag;
            // With All every slot is taken. Otherwise the two comparisons must agree: Morning
            // takes the morning slots, the remaining choice takes those that are not morning.
            if (m_periods == Periods::All || (m_periods == Periods::Morning) == morning)
                IncludeSetMember(s, slots);
        }
    // Collecting comes first, as the table fetched next is the one the grid reads and sumDays
    // totals.
    m_allTaken = CollectClassLossStatistics(m_ctx, m_statistics, m_timetable, m_from, m_to, &slots, &m_levels, nullptr);
    m_table = GetClassLossStatistics(m_ctx, false);
    sumDays();
}

// Builds the totals from scratch in a local record, so it can be repeated after each edit without
// counting anything twice. Corrections are added into the plain counts: a day with 20 and
// correction 2 adds 22. The sum column is therefore shown without a separate correction.
void KMStatisticsPageModel::sumDays()
{
    if (!m_table)
        return;
    TTagesStatistik sum;
    sum.Stufen = m_table->Tage[0].Stufen;
    for (std::size_t i = 1; i <= m_table->TageZahl; ++i) {
        const TTagesStatistik& d = m_table->Tage[i];
        sum.Stunden += d.Stunden + d.StundenKorr;
        sum.Stunden2 += d.Stunden2 + d.Stunden2Korr;
        for (std::size_t r = 1; r <= kMaxFehlgruende; ++r) {
            sum.Fehlgruende[r] += d.Fehlgruende[r] + d.FehlgruendeKorr[r];
            sum.Feingruende[r] += d.Feingruende[r];
        }
        for (std::size_t t = 1; t <= 7; ++t)
            sum.Arten[t] += d.Arten[t] + d.ArtenKorr[t];
        for (std::size_t k = 1; k <= 3; ++k)
            sum.Kategorien[k] += d.Kategorien[k] + d.KategorienKorr[k];
        // These counts are added as they stand, without corrections. A new counter of this kind
        // has to be listed here, or its sum column stays at zero.
        for (auto m : {&TTagesStatistik::Zusammenlegung, &TTagesStatistik::Mitfuehrung,
                       &TTagesStatistik::DurchKlassenlehrkraft, &TTagesStatistik::DurchKlassenfremde,
                       &TTagesStatistik::MobileReserve, &TTagesStatistik::EntfallPflicht,
                       &TTagesStatistik::EntfallSonstig, &TTagesStatistik::EntfallHoehereGewalt,
                       &TTagesStatistik::DistanzGanzFein, &TTagesStatistik::DistanzTeilFein,
                       &TTagesStatistik::PraesenzVertretung, &TTagesStatistik::PraesenzZusammen,
                       &TTagesStatistik::DistanzTeil, &TTagesStatistik::DistanzGanz, &TTagesStatistik::Entfall})
            sum.*m += d.*m;
    }
    // Tage[0] is replaced as a whole, so its date is saved first and put back; the year levels
    // were already copied into the new record at the start.
    const std::int32_t date = m_table->Tage[0].Datum;
    m_table->Tage[0] = sum;
    m_table->Tage[0].Datum = date;
}

// The two views number their rows differently, so the marks must be rebuilt along with the flag.
// Storing comes first to keep corrections typed in the view being left.
void KMStatisticsPageModel::setFineSurvey(bool fine)
{
    StoreCorrections();
    m_fine = fine;
    Build();
}

void KMStatisticsPageModel::setPeriods(Periods periods)
{
    StoreCorrections();
    m_periods = periods;
    Build();
}

void KMStatisticsPageModel::setYearLevels(const TAuswahlMenge& levels)
{
    StoreCorrections();
    m_levels = levels;
    Build();
}

std::string KMStatisticsPageModel::fromText() const { return shortDateText(m_from); }
std::string KMStatisticsPageModel::toText() const { return shortDateText(m_to); }

// Walks from the first day to the last in timetable weekdays and accepts the range if at most 299
// steps reach it, that is up to 300 days counting the first. Equal dates pass without a step. An
// end before the start or no plan is refused.
bool KMStatisticsPageModel::IsRangeValid(std::int32_t from, std::int32_t to) const
{
    if (to < from)
        return false;
    const tdaten2* plan = m_ctx.planOf(m_timetable);
    if (!plan)
        return false;
    std::int32_t d = from;
    for (int steps = 0; d < to && steps < 299; ++steps) {
        const std::int32_t before = d;
        NextTimetableWeekday(m_ctx, *plan, d);
        // A step that does not move forward can't reach the end, so the walk stops here.
        if (d <= before)
            return false;
    }
    return d >= to;
}

// Returns false and changes nothing when the text gives no date, there is no plan or the range
// would be invalid. Corrections are stored only after these checks, while the table still belongs
// to the old range.
bool KMStatisticsPageModel::takeFromText(const std::string& text)
{
    const tdaten2* plan = m_ctx.planOf(m_timetable);
    std::int32_t date = ParseDateText(m_ctx, text);
    if (date <= 0 || !plan)
        return false;
    // One step forward and one back settles a date that lies between timetable weekdays: with a
    // Monday to Friday plan, a Saturday goes to Monday and then back to Friday.
    NextTimetableWeekday(m_ctx, *plan, date);
    PreviousTimetableWeekday(m_ctx, *plan, date);
    if (!IsRangeValid(date, m_to))
        return false;
    StoreCorrections();
    m_from = date;
    Build();
    return true;
}

bool KMStatisticsPageModel::takeToText(const std::string& text)
{
    const tdaten2* plan = m_ctx.planOf(m_timetable);
    std::int32_t date = ParseDateText(m_ctx, text);
    if (date <= 0 || !plan)
        return false;
    NextTimetableWeekday(m_ctx, *plan, date);
    PreviousTimetableWeekday(m_ctx, *plan, date);
    if (!IsRangeValid(m_from, date))
        return false;
    StoreCorrections();
    m_to = date;
    Build();
    return true;
}

// Moving the start up shortens the range, so it needs more than one day; moving it down lengthens
// it and stops at kMaxStatisticsDays. The count is that of the table last built.
bool KMStatisticsPageModel::stepFrom(bool up)
{
    const tdaten2* plan = m_ctx.planOf(m_timetable);
    const int days = dayCount();
    if (!plan || (up ? days <= 1 : days >= static_cast<int>(kMaxStatisticsDays)))
        return false;
    StoreCorrections();
    if (up)
        NextSchoolDay(m_ctx, *plan, m_from);
    else
        PreviousSchoolDay(m_ctx, *plan, m_from);
    Build();
    return true;
}

// The limits are swapped against stepFrom, because moving the end up lengthens the range.
bool KMStatisticsPageModel::stepTo(bool up)
{
    const tdaten2* plan = m_ctx.planOf(m_timetable);
    const int days = dayCount();
    if (!plan || (up ? days >= static_cast<int>(kMaxStatisticsDays) : days <= 1))
        return false;
    StoreCorrections();
    if (up)
        NextSchoolDay(m_ctx, *plan, m_to);
    else
        PreviousSchoolDay(m_ctx, *plan, m_to);
    Build();
    return true;
}

int KMStatisticsPageModel::dayCount() const { return m_table ? static_cast<int>(m_table->TageZahl) : 0; }

// Columns 1 to dayCount() are the days, and the one after them is the sum, kept in Tage[0]. With 5
// days, column 6 gives Tage[0] and column 7 nullptr. Column 0 holds the labels and has no record.
const TTagesStatistik* KMStatisticsPageModel::record(int column) const
{
    if (!m_table || column < 1 || column > dayCount() + 1)
        return nullptr;
    return &m_table->Tage[column == dayCount() + 1 ? 0 : static_cast<std::size_t>(column)];
}

std::string KMStatisticsPageModel::label(int row) const
{
    const OptionLists& lists = m_ctx.Listen;
    if (m_fine) {
        if (row == m_rowA)
            return "A: Unterrichtsstunden gesamt";
        if (row == m_rowB)
            return "B: Nicht planm\xE4\xDFig erteilte Lehrerstunden";
        if (row > m_rowB && row < m_rowC) {
            const std::size_t i = static_cast<std::size_t>(row - m_rowB);
            const int level = GetFineReasonLevel(lists.Feingruende, i);
            // Indents by three blanks per level below the first, so level 3 gets 6. The max keeps
            // a level of 0 from turning into a huge unsigned length.
            return std::string(static_cast<std::size_t>(std::max(level - 1, 0)) * 3, ' ') +
                   lists.Feingruende.Eintraege[i].Text;
        }
        if (row >= m_rowC && row < m_rowD)
            return kFineCLabels[row - m_rowC];
        if (row >= m_rowD && row < m_rowE) {
            const char* const labels[] = {"D: Distanzunterricht", "   Spalte D.a (teilw.)", "   Spalte D.b (ganz)"};
            return labels[row - m_rowD];
        }
        if (row >= m_rowE && row < m_rows) {
            const char* const labels[] = {"E: ausgefallene Unterrichtsstunden", "   Pflichtunterricht",
                                          "   Sonstiger Unterricht"};
            return labels[row - m_rowE];
        }
        return {};
    }
    if (row == 1)
        return "Gesamtzahl Stunden (Spalte A)";
    if (row == m_rowReasons)
        return "Gr\xFCnde der Abwesenheit";
    if (row > m_rowReasons && row < m_rowTypes)
        return lists.Fehlgruende[static_cast<std::size_t>(row - m_rowReasons)].Text.str();
    if (row == m_rowTypes)
        return "Vertretungsart Lehrersicht";
    if (row > m_rowTypes && row <= m_rowTypes + 7)
        return kTypeNames[row - m_rowTypes];
    // The nine report rows end just above the category heading, so they are counted back from
    // m_rowCategories; value(), cellColour() and isEditableCell() use the same offset.
    if (row >= m_rowCategories - 9 && row < m_rowCategories)
        return kReportLabels[row - (m_rowCategories - 9)];
    if (row == m_rowCategories)
        return "Vertretungsart Unterrichtssicht";
    if (row > m_rowCategories && row < m_rows)
        return kCategoryNames[row - m_rowCategories];
    return {};
}

// dayColumn tells a day from the sum. Only days show their correction separately, since sumDays
// has already worked it into the totals. Heading rows give an empty text.
std::string KMStatisticsPageModel::value(const TTagesStatistik& d, int row, bool dayColumn) const
{
    auto n = [](std::int32_t v) { return std::to_string(v); };
    if (m_fine) {
        if (row == m_rowA)
            return n(d.Stunden);
        if (row == m_rowB) {
            std::int32_t sum = 0;
            // Row B adds up only the reasons of level 1; the indented rows beneath them are left
            // out of the total. The upper limit is the number of fine reasons the layout was built
            // with.
            for (int i = 1; i <= m_rowC - m_rowB - 1; ++i)
                if (GetFineReasonLevel(m_ctx.Listen.Feingruende, static_cast<std::size_t>(i)) == 1)
                    sum += d.Feingruende[static_cast<std::size_t>(i)];
            return n(sum);
        }
        if (row > m_rowB && row < m_rowC)
            return n(d.Feingruende[static_cast<std::size_t>(row - m_rowB)]);
        const std::int32_t ca = d.Zusammenlegung + d.Mitfuehrung;
        const std::int32_t cb = d.DurchKlassenlehrkraft + d.DurchKlassenfremde + d.MobileReserve;
        // One entry per row from m_rowC to m_rows - 1: 8 for C, 3 for D and 3 for E, which makes
        // 14. Adding a row means changing the marks in Build, the labels and this list together.
        const std::int32_t values[] = {ca + cb, ca, d.Zusammenlegung, d.Mitfuehrung, cb, d.DurchKlassenlehrkraft,
                                       d.DurchKlassenfremde, d.MobileReserve,
                                       // D
                                       d.DistanzTeilFein + d.DistanzGanzFein, d.DistanzTeilFein, d.DistanzGanzFein,
                                       // E
                                       d.EntfallPflicht + d.EntfallSonstig, d.EntfallPflicht, d.EntfallSonstig};
        if (row >= m_rowC && row < m_rows)
            return n(values[row - m_rowC]);
        return {};
    }
    if (row == 1)
        return dayColumn ? withCorrection(d.Stunden, d.StundenKorr) : n(d.Stunden);
    if (row > m_rowReasons && row < m_rowTypes) {
        const auto i = static_cast<std::size_t>(row - m_rowReasons);
        return dayColumn ? withCorrection(d.Fehlgruende[i], d.FehlgruendeKorr[i]) : n(d.Fehlgruende[i]);
    }
    if (row > m_rowTypes && row <= m_rowTypes + 7) {
        const auto i = static_cast<std::size_t>(row - m_rowTypes);
        return dayColumn ? withCorrection(d.Arten[i], d.ArtenKorr[i]) : n(d.Arten[i]);
    }
    if (row > m_rowCategories && row < m_rows) {
        const auto i = static_cast<std::size_t>(row - m_rowCategories);
        return dayColumn ? withCorrection(d.Kategorien[i], d.KategorienKorr[i]) : n(d.Kategorien[i]);
    }
    // The report rows are filled in the sum column only and stay empty on single days.
    if (!dayColumn && row >= m_rowCategories - 9 && row < m_rowCategories) {
        const std::int32_t c = d.PraesenzVertretung + d.PraesenzZusammen;
        const std::int32_t dd = d.DistanzTeil + d.DistanzGanz;
        // The first entry is the total of C, D and E. EntfallHoehereGewalt is shown beneath E as a
        // part of it and so is not added again.
        const std::int32_t values[] = {c + dd + d.Entfall, c, d.PraesenzVertretung, d.PraesenzZusammen, dd,
                                       d.DistanzTeil, d.DistanzGanz, d.Entfall, d.EntfallHoehereGewalt};
        return n(values[row - (m_rowCategories - 9)]);
    }
    return {};
}

std::string KMStatisticsPageModel::cellText(int column, int row) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= columnCount())
        return {};
    if (row == 0) {
        if (column == 0)
            return {};
        if (column == columnCount() - 1)
            return "Summe";
        return dayMonthText(m_table->Tage[static_cast<std::size_t>(column)].Datum);
    }
    if (column == 0)
        return label(row);
    const TTagesStatistik* d = record(column);
    return d ? value(*d, row, column != columnCount() - 1) : std::string();
}

std::uint32_t KMStatisticsPageModel::cellColour(int column, int row) const
{
    if (row <= 0)
        return kNoCellColour;
    if (m_fine) {
        if (row == m_rowA || row == m_rowB || row == m_rowC || row == m_rowD || row == m_rowE)
            return kHeading;
        // The shade gets lighter with depth: level 1 red, level 2 light, anything deeper lighter
        // still.
        if (row > m_rowB && row < m_rowC) {
            const int level = GetFineReasonLevel(m_ctx.Listen.Feingruende, static_cast<std::size_t>(row - m_rowB));
            return level <= 1 ? kRed : level == 2 ? kLight : kLighter;
        }
        if (row == m_rowC + 1 || row == m_rowC + 4)
            return kRed;
        if ((row > m_rowC && row < m_rowD) || row == m_rowD + 1 || row == m_rowD + 2 || row == m_rowE + 1 ||
            row == m_rowE + 2)
            return kLight;
        return kNoCellColour;
    }
    if (row == m_rowReasons || row == m_rowTypes || row == m_rowCategories)
        return kGroup;
    // In the usual view, colours other than the group headings apply only to the labels and the
    // sum, which leaves the day cells plain.
    if (column != 0 && column != columnCount() - 1)
        return kNoCellColour;
    if (row == 1)
        return kRed;
    const int report = row - (m_rowCategories - 9);
    if (report >= 0 && report < 9) {
        if (report == 0)
            return kGrey;
        if (report == 1 || report == 4 || report == 7)
            return kRed;
        return kLight;
    }
    return kNoCellColour;
}

// Only counts that have a correction field of their own can be edited: lesson total, reasons,
// types and categories of a single day. The sum, the headings, the report rows and the whole fine
// survey are computed and stay locked.
bool KMStatisticsPageModel::isEditableCell(int column, int row) const
{
    return !m_fine && column >= 1 && column <= dayCount() && row >= 1 && row < m_rows && row != m_rowReasons &&
           row != m_rowTypes && !(row >= m_rowCategories - 9 && row <= m_rowCategories);
}

void KMStatisticsPageModel::ApplyCellEdit(int column, int row, const std::string& text)
{
    // Only digits are accepted, so a shown text such as "20+2" that comes back unchanged is
    // ignored. Nine digits at most keep stoi within 32 bits.
    if (!isEditableCell(column, row) || text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
        text.size() > 9)
        return;
    const std::int32_t typed = std::stoi(text);
    TTagesStatistik& d = m_table->Tage[static_cast<std::size_t>(column)];
    if (row == 1) {
        // What is typed is the wanted total, and the difference to the counted value replaces the
        // old correction: 18 typed over 20 gives -2. Typing the counted value itself sets the
        // correction to 0, which removes it on the next store.
        d.StundenKorr = typed - d.Stunden;
    } else if (row > m_rowReasons && row < m_rowTypes) {
        const auto i = static_cast<std::size_t>(row - m_rowReasons);
        d.FehlgruendeKorr[i] = typed - d.Fehlgruende[i];
    } else if (row > m_rowTypes && row <= m_rowTypes + 7) {
        const auto i = static_cast<std::size_t>(row - m_rowTypes);
        d.ArtenKorr[i] = typed - d.Arten[i];
    } else if (row > m_rowCategories) {
        const auto i = static_cast<std::size_t>(row - m_rowCategories);
        d.KategorienKorr[i] = typed - d.Kategorien[i];
    }
    sumDays();
}

// Writes the corrections of each day under a section named after that day's file. ApplyCellEdit
// does not call this, so edits stay in memory until it runs. Without a table there is nothing to
// store.
void KMStatisticsPageModel::StoreCorrections()
{
    if (!m_table)
        return;
    // Collects the letters in the order of the reason list, so that position i belongs to
    // FehlgruendeKorr[i + 1].
    std::string reasonLetters;
    for (std::size_t r = 1; r <= m_ctx.Listen.FehlgrundZahl && r <= kMaxFehlgruende; ++r)
        reasonLetters += m_ctx.Listen.Fehlgruende[r].Zeichen;
    for (std::size_t i = 1; i <= m_table->TageZahl; ++i) {
        const TTagesStatistik& d = m_table->Tage[i];
        const std::string section = BuildDayFileName(m_ctx, GetPlanIndexForDate(m_ctx, d.Datum), d.Datum);
        const std::int32_t hours[2] = {d.StundenKorr, d.Stunden2Korr};
        // Element 0 of the arrays is skipped because counting starts at 1. The lesson key carries
        // both values as soon as one of them is not 0, for example "p2|w0|".
        const std::pair<const char*, std::string> keys[] = {
            {"Fehlgrundx", correctionText(reasonLetters, d.FehlgruendeKorr.data() + 1)},
            {"Vertretungsartlx", correctionText(kTypeLetters, d.ArtenKorr.data() + 1)},
            {"Vertretungsartux", correctionText(kCategoryLetters, d.KategorienKorr.data() + 1)},
            {"Stundenzahlx", hours[0] || hours[1] ? "p" + std::to_string(hours[0]) + "|w" + std::to_string(hours[1]) + "|"
                                                  : std::string()},
        };
        for (const auto& [key, text] : keys) {
            if (!text.empty())
                m_statistics.WriteString(section, key, text);
            else if (!m_statistics.ReadString(section, key, "").empty())
                m_statistics.DeleteKey(section, key);
        }
    }
}

// The day texts end in a dot of their own, which gives for example "KM-Stat. 1.9.-5.9."; a day
// number that can't be decoded leaves its place empty.
std::string KMStatisticsPageModel::exportTitle() const
{
    return "KM-Stat. " + dayMonthText(m_from) + "-" + dayMonthText(m_to);
}

} // namespace korva
