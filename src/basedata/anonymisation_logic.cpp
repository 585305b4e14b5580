/*
 * Overwrites personal data directly in the plan, so a caller who still needs the names must copy
 * the plan beforehand. AnonymisePlan goes through teachers, subjects, classes and pupils in turn.
 * Teacher names are replaced whatever the options say, while each option adds a further group of
 * data.
 */
#include "basedata/anonymisation_logic.h"

#include "basedata/qualifications.h"

#include "plandata/auswahlmenge.h"
#include "plandata/tdaten2.h"

namespace korva {

std::string AnonymisationItemText(int item)
{
    switch (item) {
    case kAnonQualifications: return "Fakultas der Lehrer l\xF6schen";
    case kAnonHourValues: return "UPZ-Daten z.B.(Anrechnungen) l\xF6schen";
    case kAnonFunctions: return "Funktionen l\xF6schen";
    case kAnonRemarks: return "Eingetragene Bemerkungen l\xF6schen";
    case kAnonClassLeaders: return "Klassenleiter l\xF6schen";
    case kAnonPupilNames: return "Sch\xFClernamen anonymisieren";
    // A number outside the list gives an empty caption.
    default: return {};
    }
}

void AnonymisePlan(tdaten2& plan, const AnonymisationOptions& options)
{
    for (std::size_t n = 1; n <= plan.LehrerZahl; ++n) {
        TLehrer* t = plan.teacher(n);
        // A placeholder of the teaching-load planning ("?" in its short name) names nobody and
        // keeps everything, so that the distribution built on it still reads.
        if (!t || t->Kuerzel.view().find('?') != std::string_view::npos)
            continue;
        const std::string number = std::to_string(n);
        // Built from the teacher's own number, the new names stay distinct: teacher 7 becomes L7
        // and Lehrer_7.
        t->Kuerzel = "L" + number;
        t->Planname = "L" + number;
        t->Name = "Lehrer_" + number;
        // The first name and the salutation would still point at the person.
        t->Vorname.clear();
        t->Anrede = 0;
        if (options[kAnonHourValues]) {
            t->UPZ = t->Ermaessigungen = t->Anrechnungen = 0;
            t->Arbeitszeitkonto = t->Mehrung = t->Minderung = t->AbzugSumme = 0;
        }
        if (options[kAnonFunctions])
            t->Funktion = 0;
        if (options[kAnonRemarks]) {
            t->Bemerkung.clear();
            t->Zusatzinfo.clear();
        }
    }
    if (options[kAnonQualifications])
        for (std::size_t s = 1; s <= plan.FaecherZahl; ++s)
            SetSubjectTeacherList(plan, s, TAuswahlMenge{});
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (tkla2* c = plan.schoolClass(k)) {
            // The remarks option covers classes as well as teachers.
            if (options[kAnonRemarks]) {
                c->Bemerkung.clear();
                c->Zusatzinfo.clear();
            }
            // Teachers are numbered from 1, so 0 refers to none of them.
            if (options[kAnonClassLeaders])
                c->Klassenleiter = c->Klassenleiter2 = 0;
        }
    if (options[kAnonPupilNames])
        for (std::size_t p = 1; p <= plan.SchuelerZahl; ++p)
            if (TSchueler* pupil = plan.pupil(p)) {
                // Pupil 12 gets his number in the surname, and the first name becomes the same
                // letter for every pupil, so it tells nothing about the person.
                pupil->Name = "Sch\xFCler" + std::to_string(p);
                pupil->Vorname = "M";
            }
}

} // namespace korva
