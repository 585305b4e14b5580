#pragma once
// The teaching-obligation dialog "UPZ, Anrechnungen usw. bearbeiten": one teacher's
// obligation, the values that turn it into his target weekly hours, the part-time and
// reducible flags and his qualified subjects. Every change goes into the record at once.

#include "plandata/auswahlmenge.h"
#include "plandata/display_colors.h"

#include <cstddef>
#include <string>

namespace korva {

struct tdaten2;

inline constexpr Color kObligationWarningColour = 0x8515C7; // (199,21,133)

enum class ObligationField { UPZ, Ermaessigungen, Anrechnungen, Arbeitszeitkonto, Mehrung, Minderung, SollWS };

struct ObligationFieldRange {
    int low;
    int high;
};
ObligationFieldRange RangeOfObligationField(ObligationField field);

// The lines of the group "Aktuell berechnete Werte".
struct ObligationFigures {
    std::string targetLine;     // "Zu unterricht. Sollstunden: " + target
    std::string upperLevelLine; // "wiss.Unt.+Anrechn: ..."; empty when not reducible
    std::string individualLine; // "reduzierte indiv. UPZ: ..."; empty when not reducible
    bool warn = false;          // the target differs from the stored target weekly hours
};

class ObligationDialogModel {
public:
    ObligationDialogModel(tdaten2& plan, std::size_t teacher) : m_plan(plan), m_teacher(teacher) {}

    std::size_t Teacher() const { return m_teacher; }
    std::string FamilyName() const;
    std::string QualifiedSubjects() const;
    int Value(ObligationField field) const;
    bool Reducible() const;
    bool PartTime() const;

    // Stores a value; false with a German message when it is outside the field's range.
    bool SetValue(ObligationField field, int value, std::string* message = nullptr);
    // Stores the bit; true when both flags are now set (a part-time obligation is not reducible).
    bool SetReducible(bool on);
    bool SetPartTime(bool on);
    bool FlagsConflict() const { return Reducible() && PartTime(); }
    // "Soll-Unterrichtsstunden neu berechnen u. speichern"; the new stored value.
    int StoreComputedTarget();
    void SetQualifiedSubjects(const TAuswahlMenge& subjects);
    TAuswahlMenge QualifiedSubjectSet() const;

    ObligationFigures Figures() const;

private:
    tdaten2& m_plan;
    std::size_t m_teacher;
};

} // namespace korva
