/*
 * Reads and changes the figures behind one teacher's weekly obligation, directly in his plan
 * record. Entered values pass a range check, and TeacherTargetHours computes the target from the
 * plan. The stored SollStunden follows that target only when StoreComputedTarget is called, so
 * Figures compares the two and warns when they differ. Without a teacher record the getters here
 * give empty or zero values and the setters store nothing.
 */
#include "distribution/obligation_dialog_model.h"

#include "basedata/qualifications.h"
#include "distribution/teaching_load_figures.h"
#include "plandata/tdaten2.h"
#include "plandata/unit_counts.h"

namespace korva {

namespace {

const char* captionOf(ObligationField field)
{
    switch (field) {
    case ObligationField::UPZ: return "UPZ bzw. TZ-Ma\xDF";
    case ObligationField::Ermaessigungen: return "Erm\xE4\xDFigungen";
    case ObligationField::Anrechnungen: return "Anrechnungen";
    case ObligationField::Arbeitszeitkonto: return "Arbeitszeitkonto";
    case ObligationField::Mehrung: return "Mehrung";
    case ObligationField::Minderung: return "Minderung";
    case ObligationField::SollWS: return "Soll-Unterrichtsstunden";
    }
    return "";
}

} // namespace

// Both ends are allowed, so a UPZ of 50 passes and 51 does not. Only Arbeitszeitkonto may be
// negative.
ObligationFieldRange RangeOfObligationField(ObligationField field)
{
    switch (field) {
    case ObligationField::UPZ: return {0, 50};
    case ObligationField::Arbeitszeitkonto: return {-10000, 10000};
    case ObligationField::SollWS: return {0, 100};
    default: return {0, 30};
    }
}

std::string ObligationDialogModel::FamilyName() const
{
    const TLehrer* l = m_plan.teacher(m_teacher);
    return l ? l->Name.str() : std::string();
}

std::string ObligationDialogModel::QualifiedSubjects() const
{
    return FormatTeacherQualifiedSubjects(m_plan, m_teacher);
}

TAuswahlMenge ObligationDialogModel::QualifiedSubjectSet() const
{
    TAuswahlMenge set;
    ClearSet(set);
    CollectTeacherQualifiedSubjects(m_plan, m_teacher, set);
    return set;
}

// Hands over the whole set as the teacher's qualifications, so start from QualifiedSubjectSet()
// when only one subject is to change.
void ObligationDialogModel::SetQualifiedSubjects(const TAuswahlMenge& subjects)
{
    SetTeacherQualifications(m_plan, m_teacher, subjects);
}

int ObligationDialogModel::Value(ObligationField field) const
{
    const TLehrer* l = m_plan.teacher(m_teacher);
    if (!l)
        return 0;
    switch (field) {
    case ObligationField::UPZ: return l->UPZ;
    case ObligationField::Ermaessigungen: return l->Ermaessigungen;
    case ObligationField::Anrechnungen: return l->Anrechnungen;
    case ObligationField::Arbeitszeitkonto: return l->Arbeitszeitkonto;
    case ObligationField::Mehrung: return l->Mehrung;
    case ObligationField::Minderung: return l->Minderung;
    case ObligationField::SollWS: return l->SollStunden;
    }
    return 0;
}

bool ObligationDialogModel::Reducible() const
{
    const TLehrer* l = m_plan.teacher(m_teacher);
    return l && (l->Flags & kTeacherReducible) != 0;
}

bool ObligationDialogModel::PartTime() const
{
    const TLehrer* l = m_plan.teacher(m_teacher);
    return l && (l->Flags & kTeacherPartTime) != 0;
}

// False has two meanings: without a teacher record `message` stays untouched, while a value out of
// range fills it, if given, and leaves the old value in place. Changing a figure does not update
// SollStunden.
bool ObligationDialogModel::SetValue(ObligationField field, int value, std::string* message)
{
    TLehrer* l = m_plan.teacher(m_teacher);
    if (!l)
        return false;
    const ObligationFieldRange r = RangeOfObligationField(field);
    if (value < r.low || value > r.high) {
        if (message)
            *message = std::string("Der Wert ") + std::to_string(value) + " f\xFCr \"" + captionOf(field) +
                       "\" liegt au\xDF" "erhalb des erlaubten Bereichs " + std::to_string(r.low) + " bis " +
                       std::to_string(r.high) + ".";
        return false;
    }
    switch (field) {
    case ObligationField::UPZ: l->UPZ = value; break;
    case ObligationField::Ermaessigungen: l->Ermaessigungen = value; break;
    case ObligationField::Anrechnungen: l->Anrechnungen = value; break;
    case ObligationField::Arbeitszeitkonto: l->Arbeitszeitkonto = value; break;
    case ObligationField::Mehrung: l->Mehrung = value; break;
    case ObligationField::Minderung: l->Minderung = value; break;
    // The range check has already limited the value to 0 to 100, so the conversion loses nothing.
    case ObligationField::SollWS: l->SollStunden = static_cast<std::uint16_t>(value); break;
    }
    return true;
}

// Only this flag changes and the other bits are kept; part time is not switched off in turn. The
// result is that of FlagsConflict(), not whether the flag was stored.
bool ObligationDialogModel::SetReducible(bool on)
{
    if (TLehrer* l = m_plan.teacher(m_teacher))
        l->Flags = on ? (l->Flags | kTeacherReducible) : (l->Flags & static_cast<std::uint16_t>(~kTeacherReducible));
    return FlagsConflict();
}

bool ObligationDialogModel::SetPartTime(bool on)
{
    if (TLehrer* l = m_plan.teacher(m_teacher))
        l->Flags = on ? (l->Flags | kTeacherPartTime) : (l->Flags & static_cast<std::uint16_t>(~kTeacherPartTime));
    return FlagsConflict();
}

int ObligationDialogModel::StoreComputedTarget()
{
    TLehrer* l = m_plan.teacher(m_teacher);
    if (!l)
        return 0;
    const int target = TeacherTargetHours(m_plan, m_teacher);
    // The field is unsigned, so a negative target is stored as 0, while the caller still gets the
    // computed number: -2 is returned with 0 in the record.
    l->SollStunden = static_cast<std::uint16_t>(std::max(0, target));
    return target;
}

ObligationFigures ObligationDialogModel::Figures() const
{
    ObligationFigures f;
    const TLehrer* l = m_plan.teacher(m_teacher);
    if (!l)
        return f;
    const int target = TeacherTargetHours(m_plan, m_teacher);
    f.targetLine = "Zu unterricht. Sollstunden: " + std::to_string(target);
    if (Reducible()) {
        // The hours of level 1 and the Anrechnungen are shown as a sum and then singly: 12 and 2
        // give "14(12/2)". Both lines stay empty for a teacher who is not reducible.
        const int w = SumTeacherHoursByLevel(m_plan, m_teacher, 1);
        f.upperLevelLine = "wiss.Unt.+Anrechn: " + std::to_string(w + l->Anrechnungen) + "(" + std::to_string(w) +
                           "/" + std::to_string(l->Anrechnungen) + ")";
        f.individualLine = "reduzierte indiv. UPZ: " + std::to_string(IndividualObligation(m_plan, m_teacher));
    }
    // With a UPZ of 24, a target of 20 and 23 stored, the warning is on; storing the computed
    // target ends it. A UPZ of 0 never warns, whatever is stored.
    f.warn = l->UPZ > 0 && target != static_cast<int>(l->SollStunden);
    return f;
}

} // namespace korva
