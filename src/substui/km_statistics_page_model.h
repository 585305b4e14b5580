#pragma once
// The page "KM-Statistik" of the statistics window as plain logic: the lesson-loss statistics
// of a range of school days for chosen year levels and periods, in the standard survey (absence
// reasons, substitution types, substitute categories and the report columns B to E) or the fine
// survey (fine reasons and the report rows A to E); the grid's labels, values and colours; the
// corrections typed into day columns of the standard survey, kept in the days' detail sections
// of the statistics file.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace korva {

class SubstContext;
class tnewinifile;
struct TKMStatistik;
struct TTagesStatistik;
struct tdaten2;

inline constexpr std::uint32_t kNoCellColour = 0xFFFFFFFFu;
inline constexpr const char* kKMHintText =
    "Achtung: Von einigen Vertretungstagen ist keine Originalinformation verf\xFCgbar. \r\n"
    "Deren Daten beziehen sich auf alle Jahrgangsstufen.";

class KMStatisticsPageModel {
public:
    enum class Periods { All, Morning, Afternoon };

    // The range starts from `date` (the working date for a permanent plan): from Wednesday on
    // the Monday of its week, on Monday and Tuesday the Monday before; one timetable week long.
    KMStatisticsPageModel(SubstContext& ctx, tnewinifile& statistics, std::size_t timetable, std::int32_t date);

    // Sets up the rows and recounts the range.
    void Build();
    bool fineSurvey() const { return m_fine; }
    // The survey buttons, the period choice and the year levels store the corrections first.
    void setFineSurvey(bool fine);
    void setPeriods(Periods periods);
    void setYearLevels(const TAuswahlMenge& levels);
    const TAuswahlMenge& yearLevels() const { return m_levels; }
    Periods periods() const { return m_periods; }

    std::int32_t from() const { return m_from; }
    std::int32_t to() const { return m_to; }
    std::string fromText() const;
    std::string toText() const;
    // At most 299 timetable weekdays after the from date.
    bool IsRangeValid(std::int32_t from, std::int32_t to) const;
    // A typed date, moved back onto a timetable weekday; false (the date stays) when no date or
    // the range would be invalid.
    bool takeFromText(const std::string& text);
    bool takeToText(const std::string& text);
    // The up and down buttons of the two dates; false when the date stays.
    bool stepFrom(bool up);
    bool stepTo(bool up);

    bool allDaysRecounted() const { return m_allTaken; }
    int dayCount() const;
    int columnCount() const { return dayCount() + 2; }
    int rowCount() const { return m_rows; }
    std::string cellText(int column, int row) const;
    // Background as stored (blue-green-red), kNoCellColour for the grid's own.
    std::uint32_t cellColour(int column, int row) const;
    bool isFramed(int column, int row) const { return column == columnCount() - 1 && row >= 1; }
    bool isEditableCell(int column, int row) const;
    // A typed count becomes the day's correction (typed minus counted); other texts change nothing.
    void ApplyCellEdit(int column, int row, const std::string& text);
    // Writes every day's corrections into its detail section (keys without a correction go).
    void StoreCorrections();
    // "KM-Stat. d.m.-d.m."
    std::string exportTitle() const;

    // The rows of the headings, for tests and the window.
    int rowReasons() const { return m_rowReasons; }
    int rowTypes() const { return m_rowTypes; }
    int rowCategories() const { return m_rowCategories; }
    int rowC() const { return m_rowC; }
    int rowD() const { return m_rowD; }
    int rowE() const { return m_rowE; }

private:
    const TTagesStatistik* record(int column) const;
    std::string label(int row) const;
    std::string value(const TTagesStatistik& d, int row, bool dayColumn) const;
    void sumDays();

    SubstContext& m_ctx;
    tnewinifile& m_statistics;
    std::size_t m_timetable;
    TKMStatistik* m_table = nullptr;
    bool m_fine = false;
    Periods m_periods = Periods::All;
    TAuswahlMenge m_levels;
    std::int32_t m_from = 0;
    std::int32_t m_to = 0;
    bool m_allTaken = true;
    int m_rows = 0;
    int m_rowReasons = 0, m_rowTypes = 0, m_rowCategories = 0;
    int m_rowA = 0, m_rowB = 0, m_rowC = 0, m_rowD = 0, m_rowE = 0;
};

} // namespace korva
