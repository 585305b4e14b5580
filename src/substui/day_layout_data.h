#pragma once
// What the substitution planner's print layouts read while its layout editor is open: the open
// day's entries, the extra-work statistics balanced by month, the statistics file and the exam
// plan, read from "pruefung.vt" for as long as the editor runs. The editor window installs
// `source()` as the engine's day data (qt_day_layout_editor).

#include "substlayouts/subst_layout_data.h"

#include <memory>
#include <string>

namespace korva {

class Dremola2Session;
struct tdaten2;
struct tpruefung;

class DayLayoutData {
public:
    explicit DayLayoutData(Dremola2Session& session);
    ~DayLayoutData();
    DayLayoutData(const DayLayoutData&) = delete;
    DayLayoutData& operator=(const DayLayoutData&) = delete;

    // The plan record of the open day's timetable; null when no day is open.
    tdaten2* plan() const;
    SubstLayoutData& source() { return m_source; }
    const tpruefung* exams() const { return m_exams.get(); }
    // The German warning when the exam file exists but could not be read; empty otherwise.
    const std::string& examError() const { return m_examError; }

private:
    SubstLayoutData m_source;
    std::unique_ptr<tpruefung> m_exams;
    std::string m_examError;
};

} // namespace korva
