/*
 * Builds small timetable plans record by record and compares plans for the tests. The adding
 * methods return the number of the new record, which unit and couple take to link teachers,
 * classes, subjects and units, so those records must exist first. CopyOf keeps an earlier state;
 * PlanDifferences and SlotDifferences name the records that differ from it and return an empty
 * text when they find nothing.
 */
#include "coupled_plan_fixture.h"

#include "plandata/plan_lifecycle.h"

#include <gtest/gtest.h>

using namespace korva;

namespace testing_support {

CoupledPlan::CoupledPlan() : m_plan(std::make_unique<tdaten2>()) {}

std::size_t CoupledPlan::teacher(std::string_view name)
{
    // A new record goes to the end, so the count after adding is its number. EXPECT is used
    // because ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(AddTeacher(*m_plan, name));
    return m_plan->LehrerZahl;
}

std::size_t CoupledPlan::klasse(std::string_view name, int yearLevel)
{
    EXPECT_TRUE(AddClass(*m_plan, name));
    tkla2& k = *m_plan->schoolClass(m_plan->KlassenZahl);
    // The loop below starts at 1 and leaves entry 0 of the class plan as AddClass made it.
    k.Jahrgangsstufe = static_cast<std::uint16_t>(yearLevel);
    // Every slot free, the afternoons too, so that tests place wherever they like.
    for (std::size_t s = 1; s < k.Plan.size(); ++s)
        k.Plan[s] = 0;
    return m_plan->KlassenZahl;
}

std::size_t CoupledPlan::room(std::string_view name, int location)
{
    EXPECT_TRUE(AddRoom(*m_plan, name));
    m_plan->room(m_plan->RaeumeZahl)->Lage = static_cast<std::uint16_t>(location);
    return m_plan->RaeumeZahl;
}

std::size_t CoupledPlan::subject(std::string_view name)
{
    EXPECT_TRUE(AddSubject(*m_plan, name));
    return m_plan->FaecherZahl;
}

std::size_t CoupledPlan::unit(std::size_t teacher, std::size_t klasse, std::size_t subject, int hours)
{
    // Here the number comes from the call itself, and 0 means that no unit was added. The fields
    // are narrower than the parameters: hours must fit into 8 bits, the other numbers into 16.
    const std::uint16_t n = AppendLessonUnit(*m_plan);
    EXPECT_NE(n, 0);
    TEinheit& e = *m_plan->unit(n);
    e.Lehrer = static_cast<std::uint16_t>(teacher);
    e.Klasse = static_cast<std::uint16_t>(klasse);
    e.Fach = static_cast<std::uint16_t>(subject);
    e.Wochenstunden = static_cast<std::uint8_t>(hours);
    return n;
}

std::uint16_t CoupledPlan::couple(std::initializer_list<std::size_t> units)
{
    std::uint16_t number = 0;
    EXPECT_EQ(AddCoupling(*m_plan, number), 1);
    const std::size_t* items = units.begin();
    // The units form a closed ring through their successors: for units 4, 7 and 9 the links are 4
    // to 7, 7 to 9 and, through the remainder, 9 back to 4. A single unit would point to itself.
    for (std::size_t i = 0; i < units.size(); ++i) {
        TEinheit& e = *m_plan->unit(items[i]);
        e.Kopplung = number;
        e.Ringnachfolger = static_cast<std::uint16_t>(items[(i + 1) % units.size()]);
    }
    return number;
}

std::unique_ptr<tdaten2> CopyOf(const tdaten2& plan)
{
    auto copy = std::make_unique<tdaten2>();
    EXPECT_TRUE(CopyPlanData(plan, *copy));
    return copy;
}

namespace {

template <class Table>
void compareTable(std::string& out, const char* name, const Table& a, const Table& b, std::size_t count)
{
    // Callers pass the table's capacity rather than the plan's count, so a record left behind the
    // count also shows up. A record present in only one plan is a difference; if both are present,
    // their contents are compared, not their addresses.
    for (std::size_t n = Table::kFirst; n <= count && n <= Table::kLast; ++n) {
        const auto* x = a[n];
        const auto* y = b[n];
        if ((x == nullptr) != (y == nullptr) || (x && !(*x == *y)))
            out += std::string(name) + " " + std::to_string(n) + "; ";
    }
}

} // namespace

std::string PlanDifferences(const tdaten2& a, const tdaten2& b)
{
    std::string out;
    compareTable(out, "Lehrer", a.Lehrer, b.Lehrer, kMaxLehrer);
    compareTable(out, "Klassen", a.Klassen, b.Klassen, kMaxKlassen);
    compareTable(out, "Raeume", a.Raeume, b.Raeume, kMaxRaeume);
    compareTable(out, "Einheiten", a.Einheiten, b.Einheiten, kMaxEinheiten);
    compareTable(out, "Kopplungen", a.Kopplungen, b.Kopplungen, kMaxKopplungen);
    compareTable(out, "Zeitraster", a.Zeitraster, b.Zeitraster, kMaxZeitraster);
    if (!(a.Aufsichten == b.Aufsichten))
        out += "Aufsichten; ";
    // The cast narrows the comparison to the fields of the base record, since the tables were
    // compared above. It runs only when nothing else differed, so this general remark does not
    // appear beside a named record.
    if (out.empty() && !(static_cast<const PlanRecordFields&>(a) == static_cast<const PlanRecordFields&>(b)))
        out += "other members; ";
    return out;
}

// Compares what placing touches: class plans, three slot fields of the teachers, and whole room
// and unit records. The counts come from the first plan and the records are used without a null
// check, so both plans need a record at each of these numbers. A difference in another teacher
// field does not show.
std::string SlotDifferences(const korva::tdaten2& a, const korva::tdaten2& b)
{
    std::string out;
    for (std::size_t k = 1; k <= a.KlassenZahl; ++k)
        if (!(a.Klassen[k]->Plan == b.Klassen[k]->Plan))
            out += "Klasse " + std::to_string(k) + "; ";
    for (std::size_t t = 1; t <= a.LehrerZahl; ++t) {
        const korva::TLehrer& x = *a.Lehrer[t];
        const korva::TLehrer& y = *b.Lehrer[t];
        if (!(x.Plan == y.Plan) || !(x.Raeume == y.Raeume) || !(x.FixierteSlots == y.FixierteSlots))
            out += "Lehrer " + std::to_string(t) + "; ";
    }
    for (std::size_t r = 1; r <= a.RaeumeZahl; ++r)
        if (!(*a.Raeume[r] == *b.Raeume[r]))
            out += "Raum " + std::to_string(r) + "; ";
    for (std::size_t u = 1; u <= a.EinheitenZahl; ++u)
        if (!(*a.Einheiten[u] == *b.Einheiten[u]))
            out += "Einheit " + std::to_string(u) + "; ";
    return out;
}


} // namespace testing_support
