#pragma once
// What the parts of make_example_school share: the options of the run, the rings of lesson
// units it places, the school builder and the steps before and after placing.

#include "plandata/tdaten2.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace example_school {

using korva::tdaten2;

// The larger school of the benchmarks instead of the example school.
extern bool gGymnasium;
// The school of real size (implies gGymnasium).
extern bool gLarge;
// The school of real size with many teacher limits (implies gLarge).
extern bool gHard;
// One of the shapes of the benchmarks (implies gGymnasium), or empty.
extern std::string gForm;

struct ClassDef {
    std::string code;
    int year;
};

struct Ring {
    std::vector<std::uint16_t> units;
    int hours = 0;
    bool doubles = false; // placed as double periods where it can
    bool afternoonsOk = false;
    bool afternoonPreferred = false;
};

class SchoolBuilder {
public:
    explicit SchoolBuilder(tdaten2& plan) : m_plan(plan) {}

    void build();
    const std::vector<Ring>& rings() const { return m_rings; }
    std::vector<Ring>& rings() { return m_rings; }

private:
    std::uint16_t subject(const std::string& code) const { return m_subjects.at(code); }
    std::uint16_t unit(std::uint16_t teacher, std::uint16_t klasse, const std::string& subjectCode, int hours);
    // A teacher for the subject with the most hours left, preferring one who already teaches
    // the class; none of `busy`.
    std::uint16_t pickTeacher(const std::string& subjectCode, int hours, std::uint16_t klasse,
                              const std::set<std::uint16_t>& busy);
    void couple(const std::vector<std::uint16_t>& units, const std::string& name);
    void addRing(std::vector<std::uint16_t> units, int hours, bool doubles, bool afternoons, const std::string& name);

    void buildWeek();
    void buildSubjectsAndRooms();
    void buildTeachers();
    void buildClasses();
    void buildLowerSchool();
    void buildUpperSchool(std::uint16_t klasse, int year);
    void buildClubs(std::uint16_t klasse);
    void setPupilNumbers();
    void openAfternoons();

    tdaten2& m_plan;
    std::map<std::string, std::uint16_t> m_subjects;
    std::map<std::uint16_t, int> m_hoursLeft;
    std::map<std::uint16_t, bool> m_female;
    std::map<std::uint16_t, std::set<std::string>> m_teaches;
    std::map<std::uint16_t, std::set<std::uint16_t>> m_classTeachers;
    // Teacher, class and subject of every unit: the plan file holds each combination once.
    std::set<std::tuple<std::uint16_t, std::uint16_t, std::string>> m_units;
    std::vector<ClassDef> m_classDefs;
    std::vector<Ring> m_rings;
};

// Places every ring's hours by the program's own tests, from the seed; a ring that cannot be
// placed whole is taken out again, whole. pushSteps: how long rings without a place may push
// others out (0: not at all). Returns the hours of the rings taken out.
int placeRings(tdaten2& plan, std::uint32_t seed, std::size_t pushSteps, std::vector<Ring> rings);

// The larger schools: some teachers keep two periods of one day free (blocked cells).
void prepareGymnasium(tdaten2& plan);

// The rings placed as doubles with an even number of hours get double-period settings: all
// their hours in doubles. The plan's load passes make such units blocks of two, and so does the
// generator before it places, so that the plan in memory is the plan the file gives.
void setDoubleSettings(tdaten2& plan, const std::vector<Ring>& rings);

// Periods a form blocks for the teachers only while the generator places: the placed plan keeps
// them free, and the file leaves them open.
using HeldSlots = std::vector<std::pair<std::size_t, std::size_t>>; // (teacher, slot)

// The form's changes before the generator places.
void shapeBeforePlacing(tdaten2& plan, std::vector<Ring>& rings, HeldSlots& held);

// After placing: the held periods open again; a teacher of "freietage" needs as many free days
// as the placed plan gives it on the days held.
void shapeAfterPlacing(tdaten2& plan, const HeldSlots& held);

// The school at the plan record's capacity: 400 classes, 250 teachers and 2,047 lesson units of
// two to four hours, each class about 15 hours, each teacher about 24; no rooms, no couplings,
// and gaps allowed in the class plans.
std::vector<Ring> buildCapacitySchool(tdaten2& plan);

// Takes whole rings out of the plan again until the share of ring hours is open, so that the
// pool and the automatic have lessons to place; each of them had a place the slot test accepts.
int takeOutRings(tdaten2& plan, const std::vector<Ring>& rings, double share, std::uint32_t seed);

// The break supervisions of the example school: the two yards and the hall in both breaks,
// the canteen and the north yard at lunch, on every day. Each duty goes to the teacher the
// supervision window's own rating likes best, the lowest number among equals.
void addSupervisions(tdaten2& plan);

} // namespace example_school
