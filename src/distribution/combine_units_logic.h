#pragma once
// What the window `TUEZusammenfassenform` decides: several plain lesson units of one teacher in
// one class become one replacement unit of a chosen subject with the sum of their hours, their
// placed lessons moved to it at the same slots. It works on a trial copy of the plan; each
// combination is built on a copy of that and only taken when it succeeded whole.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

struct CombineOptions {
    int maxDays = 5;     // "Maximale Anzahl an Tagen mit Mehrfachverplanung" (0..7)
    int maxPerDay = 6;   // "Maximale Stundenzahl pro Tag" (1..24)
    bool deleteOld = true;
};

class CombineUnitsLogic {
public:
    // Deletes the incomplete units at the end of the plan first, as the editor leaves them.
    CombineUnitsLogic(tdaten2& plan, std::size_t klasse, std::size_t teacher);
    ~CombineUnitsLogic();

    bool hasCopy() const { return m_copy != nullptr; }
    tdaten2* copy() { return m_copy.get(); }

    void setTeacher(std::size_t teacher);
    void setClass(std::size_t klasse);
    void setSubject(std::size_t subject);
    std::size_t teacher() const { return m_teacher; }
    std::size_t klasse() const { return m_class; }
    std::size_t subject() const { return m_subject; }

    // The offered units: uncoupled lead units of the teacher in the class without subject-room
    // group, fixed room or time setting; empty until both are chosen.
    const std::vector<std::size_t>& units() const { return m_units; }
    std::vector<std::string> unitTexts() const;
    int sumOfHours(const std::vector<bool>& ticked) const;

    // Combines the ticked units (parallel to `units()`); the list is refilled. False with the
    // reason said when nothing changed.
    bool combine(const std::vector<bool>& ticked, const CombineOptions& options);
    // The number of the replacement unit of the last combination (in the copy).
    std::size_t replacement() const { return m_replacement; }

    // "Übernehmen": the copy replaces the plan; false (plan unchanged) when memory ran out.
    bool accept();

private:
    void refill();

    tdaten2& m_plan;
    std::unique_ptr<tdaten2> m_copy;
    std::size_t m_teacher = 0, m_class = 0, m_subject = 0, m_replacement = 0;
    std::vector<std::size_t> m_units;
};

} // namespace korva
