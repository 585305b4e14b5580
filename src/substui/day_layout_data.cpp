/*
 * Gathers the open day, the statistics file and an exam plan owned here into one source of
 * borrowed pointers, so neither the day record nor the statistics file may be replaced while
 * layouts read them.
 */
#include "substui/day_layout_data.h"

#include "plandata/program_settings.h"
#include "substdata/day_records.h"
#include "substdata/exam_file.h"
#include "substdata/statistics.h"
#include "substui/dremola2_session.h"

namespace korva {

DayLayoutData::DayLayoutData(Dremola2Session& session) : m_source(session.context())
{
    TTagesplan* day = session.openDay();
    // Without a day the exam plan stays null and the error text empty.
    if (!day || !day->Plan)
        return;
    SubstContext& ctx = session.context();
    // The month fields print the payable balances, so the months are offset first.
    BalanceAllTeacherMonths(session.statistics());
    m_source.Day = day;
    m_source.StatisticsFile = &session.statisticsFile();
    m_exams = NewExamPlan(ctx, day->Plan);
    const auto file = ExamFilePath(ctx);
    if (!LoadExamFile(ctx, *m_exams, file))
        m_examError = "Die Pr\xFC" "fungsdatei " + SettingsTextFromPath(file) +
                      " konnte nicht gelesen werden; Pr\xFC" "fungsfelder bleiben leer.";
    // Handed over even after a failed read.
    m_source.Exams = m_exams.get();
}

// Defined here because unique_ptr needs the complete tpruefung, which the header only declares.
DayLayoutData::~DayLayoutData() = default;

tdaten2* DayLayoutData::plan() const { return m_source.Day ? m_source.Day->Plan : nullptr; }

} // namespace korva
