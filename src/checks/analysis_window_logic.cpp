/*
 * Answers the questions of the analysis window from one constant table and one struct of selection
 * sets. A page is found by name, enum value or main page number, and the group code in its record
 * then decides which sets its filters edit. Those sets belong to the caller's `AnalysisSets`, so
 * an edit on one page is seen by every page whose group uses the same set. For a computation, the
 * statistics choices are copied into a `StatisticsSets`.
 */
#include "checks/analysis_window_logic.h"

#include "checks/plan_statistics.h"

#include "plandata/basic_helpers.h"
#include "plandata/selection_sets.h"

namespace korva {

namespace {

using P = AnalysisPage;

// Group codes are not unique: the three rows with code 2 share one class set. The six states
// follow the filter order of `kAnalysisFilterCaptions`, so {1, 1, 1, 3, 3, 1} shows all boxes but
// lets only rooms and slots be edited.
const std::array<AnalysisPageRecord, kAnalysisPageCount> kTable = {{
    {P::Evaluations, 1, "AuswertenTab", {3, 3, 3, 1, 1, 1}, 3, ""},
    {P::Plannability, 2, "VerplanbarkeitTab", {3, 1, 1, 1, 1, 1}, 3, "VerplanbarkeitTab_change"},
    {P::Couplings, 3, "KopplungenTab", {3, 3, 3, 1, 1, 1}, 0, "KopplungenTab_change"},
    {P::Parameters, 0, "ParameterTab", {1, 1, 1, 1, 1, 1}, 0, ""},
    {P::Statistics, 5, "StatistikTab", {3, 3, 3, 1, 3, 1}, 0, "StatistikTab_change"},
    {P::TeacherHours, 6, "LStatTab", {3, 3, 3, 1, 1, 1}, 0, "LStatTab_change"},
    {P::SubjectHours, 7, "FaecherStuTab", {1, 3, 3, 1, 1, 1}, 0, "FaecherStuTab_change"},
    {P::LessonsPerSlot, 8, "SzStatTab", {3, 3, 3, 1, 1, 1}, 0, "SzStatTab_change"},
    {P::Rooms, 9, "RaumStatTab", {1, 1, 1, 3, 3, 1}, 0, "RaumStatTab_change"},
    {P::TeachersInCouplings, 10, "LKoppTab", {3, 1, 3, 1, 1, 1}, 0, "LKoppTab_change"},
    {P::CouplingChains, 11, "KopKettenTab", {3, 3, 3, 1, 1, 3}, 0, "KopKettenTab_change"},
    {P::PossibleSubjects, 2, "MglFaecherTab", {3, 1, 1, 1, 1, 1}, 1, "MglFaecherTab_change"},
    {P::UrgentUnits, 2, "DringendTab", {3, 1, 1, 1, 1, 1}, 3, "DringendTab_change"},
}};

} // namespace

// A hex escape takes in every hex digit after it, so the literal is split before "f" and "c";
// "R\xE4ume" needs no split because "u" is not one.
const std::array<const char*, 6> kAnalysisFilterCaptions = {"Klassen", "Lehrkr\xE4" "fte", "F\xE4" "cher", "R\xE4ume",
                                                            "Zeiten", "Kopplungen"};

const std::array<AnalysisPageRecord, kAnalysisPageCount>& AnalysisPageTable() { return kTable; }

const AnalysisPageRecord* FindAnalysisPage(std::string_view name)
{
    const std::string wanted = UpperCaseGerman(name);
    for (const AnalysisPageRecord& r : kTable)
        if (UpperCaseGerman(r.name) == wanted)
            return &r;
    return nullptr;
}

const AnalysisPageRecord& AnalysisPageRecordOf(AnalysisPage page)
{
    for (const AnalysisPageRecord& r : kTable)
        if (r.page == page)
            return r;
    return kTable[0];
}

// The number is not a group code: 4 gives the parameters page, whose group code is 0.
AnalysisPage MainAnalysisPage(int number)
{
    switch (number) {
    case 2: return P::Plannability;
    case 3: return P::Couplings;
    case 4: return P::Parameters;
    case 5: return P::Statistics;
    default: return P::Evaluations;
    }
}

AnalysisSets InitialAnalysisSets()
{
    AnalysisSets s;
    for (TAuswahlMenge& set : s.defaults)
        FillSet(set);
    for (TAuswahlMenge* set : {&s.statTeachers, &s.statClasses, &s.statSubjects, &s.statRooms, &s.statSlots,
                               &s.evalTeachers, &s.evalClasses, &s.evalSubjects, &s.plannabilityClasses,
                               &s.chainClasses, &s.chainTeachers, &s.chainSubjects})
        FillSet(*set);
    return s;
}

// The pointers lead into `s` itself, so they hold only while that object lives and must be fetched
// again for a copy of it.
std::array<TAuswahlMenge*, 6> AnalysisFilterSets(AnalysisSets& s, int groupCode)
{
    std::array<TAuswahlMenge*, 6> out;
    // Every filter starts on its default set and the switch replaces only some: for code 9, rooms
    // and slots change while classes stay on `defaults[0]`. Codes without a case, such as 0 and 3,
    // keep all six defaults.
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = &s.defaults[i];
    switch (groupCode) {
    case 1:
        out[0] = &s.evalClasses;
        out[1] = &s.evalTeachers;
        out[2] = &s.evalSubjects;
        break;
    case 2: out[0] = &s.plannabilityClasses; break;
    case 5:
        out[0] = &s.statClasses;
        out[1] = &s.statTeachers;
        out[3] = &s.statRooms;
        break;
    case 6:
    case 8:
        out[0] = &s.statClasses;
        out[1] = &s.statTeachers;
        out[2] = &s.statSubjects;
        break;
    case 7:
        out[1] = &s.statTeachers;
        out[2] = &s.statSubjects;
        break;
    case 9:
        out[3] = &s.statRooms;
        out[4] = &s.statSlots;
        break;
    case 10:
        if (s.sharedClasses)
            out[0] = s.sharedClasses;
        if (s.sharedSubjects)
            out[2] = s.sharedSubjects;
        break;
    case 11:
        out[0] = &s.chainClasses;
        out[1] = &s.chainTeachers;
        out[2] = &s.chainSubjects;
        break;
    default: break;
    }
    return out;
}

StatisticsSets StatisticsSetsOf(const tdaten2& plan, const AnalysisSets& s, bool countSupervised)
{
    StatisticsSets sets = AllStatisticsSets(plan);
    sets.teachers = s.statTeachers;
    sets.classes = s.statClasses;
    sets.subjects = s.statSubjects;
    sets.rooms = s.statRooms;
    // The conversion gets a copy, so the window's own slot choice stays untouched.
    TAuswahlMenge chosen = s.statSlots;
    ConvertSlotSet(plan, sets.slotSet, chosen, 1);
    sets.countSupervised = countSupervised;
    return sets;
}

std::vector<std::string> GridTextLines(const std::vector<std::vector<std::string>>& rows)
{
    std::vector<std::string> out;
    for (const auto& row : rows) {
        std::string line;
        // The separator also follows the last cell: "a" and "b" give "a;b;", and a row without
        // cells gives an empty line.
        for (const std::string& cell : row)
            line += cell + ";";
        out.push_back(line);
    }
    return out;
}

} // namespace korva
