// Writes the example plan of examples/: a Gymnasium of 24 classes with its teachers, subjects,
// rooms, lesson units with couplings and realistic group sizes, and a timetable placed with the
// program's own slot and room tests (those of the pool and of placing by hand): a greedy search,
// lessons in the way moved elsewhere, and rings that still find no place taken out whole. A
// share of whole rings is then taken out again, so that the plan holds open lessons that have a
// legal place, for the pool and the automatic to place. The file written must read back without
// a message and with a placed plan free of collisions and broken rules. Every day has its break
// supervisions. Beside the plan go the standard layouts of the print menu. Run by hand; its
// output is committed.
//
//   make_example_school [output file]
//   make_example_school --gymnasium [output file]
//   make_example_school --gross [output file]
//   make_example_school --schwer [output file]
//   make_example_school --form NAME [output file]
//   make_example_school --help
//
// The second form writes the larger school of the benchmarks (bench/automatic/Gymnasium.BAL):
// 30 classes in years 5 to 10, 80 teachers, more subject rooms, blocked periods of part-time
// teachers. In both, the rings placed as doubles carry double-period settings and each class's
// weekly hours are its target hours.
//
// The third form writes a school of real size and hardness (bench/automatic/Gymnasium-gross.BAL):
// 36 classes with their half-class lessons, 110 teachers and about 1,900 teacher hours, a third
// of them coupled; year 5 keeps its afternoons blocked and some teachers a whole day. The fourth
// (bench/automatic/Gymnasium-schwer.BAL) is that school with many more limits: every teacher
// is away at twelve periods of the week and the part-time teachers on two whole days.
//
// The forms write the Gymnasium with one shape the automatic finds hard, each from fixed seeds,
// each with a complete placement found before its lessons are taken out again
// (bench/automatic/Gymnasium-NAME.BAL): "bloecke" units of 7 hours in blocks of 3, "doppel11"
// units of 11 hours with exactly three days of several hours and at most 3 hours a day,
// "freietage" teachers who need one or two free days, "teilzeit" two thirds of the teachers
// away at a half day and three more periods, and "kapazitaet" a school at the plan record's
// capacity: 2,047 lesson units, 250 teachers, 400 classes (bench/automatic/Kapazitaet.BAL).

#include "plantool/placed_plan_check.h"

#include "placement/place_unit.h"

#include "printing/layout_file.h"
#include "printing/print_layout.h"
#include "printing/standard_layouts.h"
#include "placement/slot_test.h"

#include "rooms/supervisions.h"

#include "planfile/plan_loading.h"
#include "planfile/plan_text_reader.h"
#include "planfile/plan_text_writer.h"

#include "plandata/coupling_rings.h"
#include "plandata/hour_counts.h"
#include "plandata/lesson_forms.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/predicates.h"
#include "plandata/program_state.h"
#include "plandata/undo_ring.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"
#include "plandata/unit_counts.h"
#include "plandata/week_grid.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace korva;

namespace {

// The larger school of the benchmarks instead of the example school.
bool gGymnasium = false;
// The school of real size (implies gGymnasium).
bool gLarge = false;
// The school of real size with many teacher limits (implies gLarge).
bool gHard = false;
// One of the shapes of the benchmarks (implies gGymnasium), or empty.
std::string gForm;

const char* const kUsage =
    "Aufruf: make_example_school [--gymnasium | --gross | --schwer | --form FORM] [AUSGABEDATEI]\n"
    "  ohne Option  die Beispielschule (examples/Lindenpark.BAL)\n"
    "  --gymnasium  die Schule der Benchmarks (bench/automatic/Gymnasium.BAL)\n"
    "  --gross      eine Schule realer Gr\xC3\xB6\xC3\x9F" "e (bench/automatic/Gymnasium-gross.BAL)\n"
    "  --schwer     dieselbe mit vielen Sperrzeiten (bench/automatic/Gymnasium-schwer.BAL)\n"
    "  --form FORM  das Gymnasium in einer Form: bloecke, doppel11, freietage, teilzeit, kapazitaet\n"
    "               (bench/automatic/Gymnasium-FORM.BAL, kapazitaet: bench/automatic/Kapazitaet.BAL)\n"
    "  --help       diese Hilfe\n";

// --- the school ---

struct SubjectDef {
    const char* code;
    const char* name; // Windows-1252
    std::uint32_t colour;
    int roomGroup; // 0: the class's own room
};

// Room groups: 1 sports halls, 2 physics, 3 chemistry, 4 biology, 5 computers, 6 art, 7 music,
// 8 group rooms.
const SubjectDef kSubjects[] = {
    {"D", "Deutsch", 0x4040C0, 0},
    {"M", "Mathematik", 0xC04040, 0},
    {"E", "Englisch", 0x40A040, 0},
    {"F", "Franz\xF6sisch", 0x80A0FF, 0},
    {"L", "Latein", 0xA08060, 0},
    {"B", "Biologie", 0x20C080, 4},
    {"C", "Chemie", 0x00A0C0, 3},
    {"Ph", "Physik", 0xC08000, 2},
    {"G", "Geschichte", 0x6060A0, 0},
    {"Ek", "Geographie", 0x40A0A0, 0},
    {"Sk", "Sozialkunde", 0x808040, 0},
    {"WR", "Wirtschaft und Recht", 0x606060, 0},
    {"Ku", "Kunst", 0xC000C0, 6},
    {"Mu", "Musik", 0xFF8080, 7},
    {"Spm", "Sport (Jungen)", 0x00C0FF, 1},
    {"Spw", "Sport (M\xE4" "dchen)", 0x40E0FF, 1},
    {"K", "Kath. Religionslehre", 0xA0A0FF, 0},
    {"Ev", "Ev. Religionslehre", 0xFFA0A0, 8},
    {"Eth", "Ethik", 0xA0FFA0, 8},
    {"Inf", "Informatik", 0xFFC000, 5},
};

struct RoomDef {
    const char* code;
    const char* name;
    int seats;
    int group;
};

// Subject rooms hold a whole class of up to 32 pupils.
const RoomDef kRooms[] = {
    {"TH1", "Turnhalle 1", 40, 1},   {"TH2", "Turnhalle 2", 40, 1},      {"TH3", "Turnhalle 3", 40, 1},
    {"Ph1", "Physiksaal 1", 32, 2},  {"Ph2", "Physiksaal 2", 32, 2},     {"Ch1", "Chemiesaal", 32, 3},
    {"Bio1", "Biologiesaal", 32, 4}, {"Inf1", "Informatikraum 1", 32, 5}, {"Inf2", "Informatikraum 2", 32, 5},
    {"Ku1", "Kunstsaal 1", 32, 6},   {"Ku2", "Kunstsaal 2", 32, 6},      {"Mu1", "Musiksaal 1", 32, 7},
    {"Mu2", "Musiksaal 2", 32, 7},   {"SR1", "Seminarraum", 32, 8},      {"Aula", "Aula", 120, 8},
};
// The larger school has more classes in each subject room.
const RoomDef kMoreRooms[] = {
    {"TH4", "Turnhalle 4", 40, 1},   {"TH5", "Turnhalle 5", 40, 1},   {"Ph3", "Physiksaal 3", 32, 2},     {"Ch2", "Chemiesaal 2", 32, 3},
    {"Bio2", "Biologiesaal 2", 32, 4}, {"Mu3", "Musiksaal 3", 32, 7},    {"Ku3", "Kunstsaal 3", 32, 6},
    {"SR2", "Seminarraum 2", 32, 8},
};

// And the school of real size more again.
const RoomDef kLargeRooms[] = {
    {"TH6", "Turnhalle 6", 40, 1}, {"Ph4", "Physiksaal 4", 32, 2}, {"Inf3", "Informatikraum 3", 32, 5},
    {"Ku4", "Kunstsaal 4", 32, 6}, {"Mu4", "Musiksaal 4", 32, 7},  {"MZR", "Mehrzweckraum", 60, 8},
    {"Ch3", "Chemiesaal 3", 32, 3}, {"Bio3", "Biologiesaal 3", 32, 4},
};

struct TeacherDef {
    const char* surname;
    const char* firstName;
    bool female;
    int hours;
    std::vector<std::string> subjects; // "Sp" is Spm or Spw by the teacher's sex
};

const std::vector<TeacherDef> kTeachers = {
    {"Bauer", "Anna", true, 24, {"D", "G"}},         {"Schneider", "Thomas", false, 24, {"M", "Ph"}},
    {"Fischer", "Julia", true, 23, {"E", "F"}},      {"Weber", "Michael", false, 24, {"M", "Inf"}},
    {"Meyer", "Sabine", true, 16, {"D", "E"}},       {"Wagner", "Stefan", false, 24, {"Sp", "Ek"}},
    {"Becker", "Katharina", true, 24, {"B", "C"}},   {"Schulz", "Andreas", false, 24, {"L", "G"}},
    {"Hoffmann", "Christine", true, 20, {"Mu", "D"}}, {"Sch\xE4" "fer", "Markus", false, 24, {"Ph", "M"}},
    {"Koch", "Susanne", true, 24, {"Ku", "Ek"}},     {"Richter", "Martin", false, 24, {"K", "G"}},
    {"Klein", "Monika", true, 18, {"Ev", "D"}},      {"Wolf", "Matthias", false, 24, {"Sp", "B"}},
    {"Schr\xF6" "der", "Claudia", true, 24, {"Sp", "E"}}, {"Neumann", "Peter", false, 24, {"WR", "Sk"}},
    {"Schwarz", "Birgit", true, 23, {"F", "L"}},     {"Zimmermann", "Frank", false, 24, {"C", "B"}},
    {"Braun", "Petra", true, 20, {"M", "Ph"}},       {"Kr\xFCger", "J\xFCrgen", false, 24, {"D", "Sk"}},
    {"Hofmann", "Andrea", true, 24, {"E", "G"}},     {"Hartmann", "Ralf", false, 24, {"Eth", "Sk"}},
    {"Lange", "Martina", true, 24, {"L", "D"}},      {"Schmitt", "Uwe", false, 24, {"Ek", "WR"}},
    {"Werner", "Nicole", true, 15, {"Mu", "E"}},     {"Krause", "Jan", false, 24, {"Inf", "M"}},
    {"Meier", "Stefanie", true, 24, {"B", "Sp"}},    {"Lehmann", "Tobias", false, 24, {"D", "G"}},
    {"Schmid", "Daniela", true, 24, {"K", "D"}},     {"Schulze", "Florian", false, 24, {"M", "B"}},
    {"Maier", "Kerstin", true, 20, {"E", "Sk"}},     {"K\xF6hler", "Christian", false, 24, {"Ph", "Inf"}},
    {"Herrmann", "Silke", true, 24, {"Ku", "Mu"}},   {"K\xF6nig", "Sebastian", false, 24, {"Sp", "G"}},
    {"Walter", "Tanja", true, 24, {"M", "C"}},       {"Mayer", "Dirk", false, 24, {"E", "Ek"}},
    {"Huber", "Melanie", true, 18, {"F", "E"}},      {"Kaiser", "Bernd", false, 24, {"L", "K"}},
    {"Fuchs", "Heike", true, 24, {"D", "Eth"}},      {"Peters", "Oliver", false, 24, {"M", "WR"}},
    {"Lang", "Simone", true, 24, {"Sp", "Ek"}},      {"Scholz", "Holger", false, 24, {"C", "Ph"}},
    {"M\xF6ller", "Anja", true, 20, {"Ev", "E"}},    {"Wei\xDF", "Klaus", false, 24, {"Mu", "G"}},
    {"Jung", "Sandra", true, 24, {"B", "Ek"}},       {"Hahn", "Rainer", false, 24, {"D", "E"}},
    {"Schubert", "Karin", true, 24, {"M", "Ku"}},    {"Vogel", "Wolfgang", false, 24, {"Eth", "D"}},
    {"Friedrich", "Ines", true, 24, {"G", "L"}},     {"Keller", "Lukas", false, 24, {"Sp", "M"}},
};

// Weekly hours of the subjects taught to the whole class, by year.
const std::map<int, std::vector<std::pair<std::string, int>>> kClassSubjects = {
    {5, {{"D", 4}, {"M", 4}, {"E", 5}, {"B", 2}, {"Ek", 2}, {"Ku", 2}, {"Mu", 2}}},
    {6, {{"D", 4}, {"M", 4}, {"E", 4}, {"B", 2}, {"G", 2}, {"Ek", 1}, {"Ku", 2}, {"Mu", 1}}},
    {7, {{"D", 4}, {"M", 4}, {"E", 3}, {"B", 2}, {"Ph", 2}, {"G", 2}, {"Ek", 2}, {"Ku", 1}, {"Mu", 1}}},
    {8, {{"D", 3}, {"M", 4}, {"E", 3}, {"Ph", 2}, {"C", 2}, {"G", 2}, {"Ek", 2}, {"Ku", 1}, {"Mu", 1}}},
    {9, {{"D", 3}, {"M", 4}, {"E", 3}, {"Ph", 2}, {"C", 2}, {"B", 2}, {"G", 2}, {"Ek", 1}, {"Sk", 1}, {"WR", 1}, {"Ku", 1}, {"Mu", 1}}},
    {10, {{"D", 3}, {"M", 4}, {"E", 3}, {"Ph", 2}, {"C", 2}, {"B", 2}, {"G", 2}, {"Ek", 1}, {"Sk", 1}, {"WR", 1}, {"Ku", 1}, {"Mu", 1}}},
};
// Lessons in two halves of the class at the same time: intensive lessons and practicals.
const std::map<int, std::vector<std::string>> kHalfClassSubjects = {
    {5, {"D", "M", "E"}}, {6, {"M", "E", "D"}}, {7, {"D", "M", "E"}},
    {8, {"M", "E", "Ph"}}, {9, {"Ph", "D", "M", "E"}}, {10, {"Inf", "M", "Ph", "E"}},
};
const std::map<int, int> kSportHours = {{5, 3}, {6, 3}, {7, 2}, {8, 2}, {9, 2}, {10, 2}};
const std::map<int, int> kLanguageHours = {{6, 4}, {7, 4}, {8, 3}, {9, 3}, {10, 3}};

struct ClassDef {
    std::string code;
    int year;
};


// Teachers added for the larger school, each with two subjects.
const std::vector<TeacherDef> kMoreTeachers = {
    {"Roth", "Eva", true, 24, {"D", "E"}},          {"Beck", "Jonas", false, 24, {"M", "Ph"}},
    {"Lorenz", "Lea", true, 24, {"E", "G"}},        {"Baumann", "Paul", false, 24, {"M", "C"}},
    {"Franke", "Marie", true, 24, {"D", "Ku"}},     {"Albrecht", "Felix", false, 24, {"Sp", "Ek"}},
    {"Schuster", "Laura", true, 24, {"B", "C"}},    {"Simon", "Max", false, 24, {"L", "D"}},
    {"Ludwig", "Hanna", true, 24, {"Mu", "E"}},     {"B\xF6hm", "Leon", false, 24, {"Ph", "Inf"}},
    {"Winter", "Lena", true, 24, {"Ku", "G"}},      {"Kraus", "Finn", false, 24, {"K", "D"}},
    {"Martin", "Emma", true, 24, {"Ev", "E"}},      {"Schumacher", "Noah", false, 24, {"Sp", "B"}},
    {"Kr\xE4mer", "Mia", true, 24, {"Sp", "D"}},   {"Vogt", "Elias", false, 24, {"WR", "Ek"}},
    {"Stein", "Sophie", true, 24, {"F", "E"}},      {"J\xE4ger", "Ben", false, 24, {"C", "M"}},
    {"Otto", "Clara", true, 24, {"M", "B"}},        {"Sommer", "Luis", false, 24, {"D", "G"}},
    {"Gro\xDF", "Ida", true, 24, {"E", "Sk"}},     {"Seidel", "Emil", false, 24, {"Eth", "G"}},
    {"Heinrich", "Ella", true, 24, {"L", "G"}},     {"Brandt", "Anton", false, 24, {"Ek", "M"}},
    {"Haas", "Frieda", true, 24, {"Mu", "D"}},      {"Schreiber", "Karl", false, 24, {"Inf", "M"}},
    {"Graf", "Greta", true, 24, {"B", "Sp"}},       {"Dietrich", "Theo", false, 24, {"D", "E"}},
    {"Ziegler", "Paula", true, 24, {"M", "Ph"}},    {"Kuhn", "Oskar", false, 24, {"E", "Sp"}},
};

// Thirty teachers more for the school of real size, their subjects in the shares the classes
// need them.
const std::vector<TeacherDef>& largeSchoolTeachers()
{
    static const std::vector<TeacherDef> teachers = [] {
        const char* surnames[] = {"Arnold", "Berger", "Busch", "Dietz", "Ebert", "Engel", "Frank", "Gei\xDFler",
                                  "G\xFCnther", "Hesse", "Horn", "Kluge", "Kuhlmann", "Lindner", "Marx", "Nagel",
                                  "Pohl", "Ritter", "Sauer", "Stark", "Thiel", "Ullrich", "Voigt", "Wendt",
                                  "Wirth", "Zander", "Adam", "Brenner", "Conrad", "Dorn"};
        const char* firstNames[] = {"Lisa", "Jakob", "Nina", "Moritz", "Carla", "Henrik", "Jana", "Erik", "Maren", "Till"};
        const std::vector<std::vector<std::string>> pairs = {
            {"D", "E"}, {"M", "Ph"}, {"E", "G"}, {"M", "B"}, {"D", "G"}, {"Sp", "Ek"}, {"B", "C"}, {"L", "D"},
            {"Mu", "Ku"}, {"K", "D"}, {"M", "Inf"}, {"E", "F"}, {"Sp", "E"}, {"Ev", "Eth"}, {"D", "Sk"}};
        std::vector<TeacherDef> list;
        for (std::size_t i = 0; i < 30; ++i)
            list.push_back({surnames[i], firstNames[i % 10], i % 2 == 0, i % 6 == 5 ? 16 : 24, pairs[i % pairs.size()]});
        return list;
    }();
    return teachers;
}

// --- building the plan ---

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

void SchoolBuilder::build()
{
    InitPlanData(m_plan);
    m_plan.PlanTitel1 = "Gymnasium am Lindenpark";
    m_plan.PlanTitel2 = "Schuljahr 2024/25";
    m_plan.PlanInfo = "Beispielschule: 24 Klassen und die Arbeitsgemeinschaften, 50 Lehrkr\xE4" "fte";
    buildWeek();
    buildSubjectsAndRooms();
    buildTeachers();
    buildClasses();
    buildLowerSchool();
    setPupilNumbers();
    openAfternoons();
}

// A new class has its afternoons blocked; the school teaches in periods 8 and 9 from Monday to
// Thursday, so those are opened for every class: years 6 and up have more hours than mornings.
void SchoolBuilder::openAfternoons()
{
    // Every class and teacher may have lessons on each of those four afternoons, so the pool's
    // afternoon limits allow whatever the placing here does.
    for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t)
        m_plan.Lehrer[t]->MaxNachmittage = 4;
    for (std::size_t k = 1; k <= m_plan.KlassenZahl; ++k)
        m_plan.Klassen[k]->MaxNachmittage = 4;
    for (std::size_t k = 1; k <= m_plan.KlassenZahl; ++k)
        for (std::size_t day = 1; day <= 4 && !(gLarge && m_plan.Klassen[k]->Jahrgangsstufe == 5); ++day)
            for (std::size_t period : {8u, 9u})
                if (const std::size_t slot = m_plan.slotAt(day, period); slot && m_plan.Klassen[k]->Plan[slot] == kEintragBlockiert)
                    m_plan.Klassen[k]->Plan[slot] = kEintragFrei;
}

// Each teacher's group in a ring gets the pupils it teaches, so that the room test compares
// real group sizes with the seats of the subject rooms.
void SchoolBuilder::setPupilNumbers()
{
    const auto share = [&](const TEinheit& e) {
        const tkla2& k = *m_plan.Klassen[e.Klasse];
        const std::string subj = m_plan.Faecher[e.Fach]->Kuerzel;
        if (k.Klassenflags & 0x80)
            return 18;
        if (k.Klassenflags & 0x40)
            return 21;
        if (!std::string(e.KlassenBezeichner).empty())
            return (k.Schuelerzahl + 1) / 2;
        if (subj == "Spm")
            return static_cast<int>(k.SchuelerzahlMaennlich);
        if (subj == "Spw")
            return static_cast<int>(k.SchuelerzahlWeiblich);
        if (subj == "K")
            return k.Schuelerzahl * 55 / 100;
        if (subj == "Ev")
            return k.Schuelerzahl * 25 / 100;
        if (subj == "Eth")
            return k.Schuelerzahl * 20 / 100;
        if (subj == "L" || subj == "F")
            return k.Schuelerzahl / 2;
        return static_cast<int>(k.Schuelerzahl);
    };
    for (const Ring& r : m_rings) {
        std::map<std::uint16_t, int> pupils;
        for (std::uint16_t u : r.units)
            pupils[m_plan.Einheiten[u]->Lehrer] += share(*m_plan.Einheiten[u]);
        for (std::uint16_t u : r.units)
            m_plan.Einheiten[u]->Schuelerzahl =
                static_cast<std::uint8_t>(std::min(255, pupils[m_plan.Einheiten[u]->Lehrer]));
    }
}

void SchoolBuilder::buildWeek()
{
    SetDefaultWeek(m_plan);
    // Period 7 is the lunch break; breaks before periods 3 and 5.
    for (std::size_t d = 1; d <= 5; ++d) {
        m_plan.Stundenart[d][7] = kStundenartNachmittagMP;
        m_plan.Tage[d].Pausen = (1u << 2) | (1u << 4);
    }
    RenumberSlots(m_plan);
    UpdateMorningHours(m_plan);
    const std::uint16_t begins[] = {0, 475, 520, 585, 630, 690, 735, 780, 825, 870, 915};
    for (std::size_t p = 1; p <= 10; ++p) {
        m_plan.Stunden[p].Kuerzel = std::to_string(p);
        m_plan.Stunden[p].Name = std::to_string(p) + ". Stunde";
        m_plan.Stunden[p].Beginn = begins[p];
        m_plan.Stunden[p].Ende = static_cast<std::uint16_t>(begins[p] + 45);
    }
    m_plan.Stunden[7].Name = "Mittagspause";
}

void SchoolBuilder::buildSubjectsAndRooms()
{
    for (const SubjectDef& s : kSubjects) {
        AddSubject(m_plan, s.code);
        const std::uint16_t n = m_plan.FaecherZahl;
        TFach& f = *m_plan.Faecher[n];
        f.Langname = s.name;
        f.Planname = s.code;
        f.Farbe = s.colour;
        f.Fachraumgruppe = static_cast<std::uint8_t>(s.roomGroup);
        m_subjects[s.code] = n;
    }
    std::vector<RoomDef> rooms(std::begin(kRooms), std::end(kRooms));
    if (gGymnasium)
        rooms.insert(rooms.end(), std::begin(kMoreRooms), std::end(kMoreRooms));
    if (gLarge)
        rooms.insert(rooms.end(), std::begin(kLargeRooms), std::end(kLargeRooms));
    for (const RoomDef& r : rooms) {
        AddRoom(m_plan, r.code);
        TRaum& room = *m_plan.Raeume[m_plan.RaeumeZahl];
        room.Langname = r.name;
        room.Platzzahl = static_cast<std::uint16_t>(r.seats);
        room.Verwendung = 4; // subject room
    }
    for (int g = 1; g <= 8; ++g) {
        AllocSubjectRoomGroup(m_plan, static_cast<std::size_t>(g));
        TFachraumgruppe& group = *m_plan.Fachraumgruppen[static_cast<std::size_t>(g)];
        for (std::size_t r = 0; r < rooms.size(); ++r)
            if (rooms[r].group == g)
                group.Raeume[++group.Anzahl] = static_cast<std::uint16_t>(r + 1);
    }
    m_plan.FachraumgruppenZahl = 8;
}

std::string upperAscii(const std::string& text)
{
    std::string out;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u == 0xE4) out += "AE";
        else if (u == 0xF6) out += "OE";
        else if (u == 0xFC) out += "UE";
        else if (u == 0xDF) out += "SS";
        else out += static_cast<char>(u < 128 ? std::toupper(u) : u);
    }
    return out;
}

void SchoolBuilder::buildTeachers()
{
    std::set<std::string> used;
    std::vector<TeacherDef> teachers = kTeachers;
    if (gGymnasium)
        teachers.insert(teachers.end(), kMoreTeachers.begin(), kMoreTeachers.end());
    if (gLarge)
        teachers.insert(teachers.end(), largeSchoolTeachers().begin(), largeSchoolTeachers().end());
    for (const TeacherDef& t : teachers) {
        const std::string s = upperAscii(t.surname);
        const std::string v = upperAscii(t.firstName);
        std::string code;
        for (const std::string& candidate : {s.substr(0, 3), s.substr(0, 2) + v.substr(0, 1), s.substr(0, 1) + s.substr(2, 2),
                                             s.substr(0, 4), s.substr(0, 3) + v.substr(0, 1), s.substr(0, 2) + v.substr(0, 2)}) {
            if (!used.count(candidate)) {
                code = candidate;
                break;
            }
        }
        used.insert(code);
        // Short names are written with one capital, as the school's lists have them.
        for (std::size_t i = 1; i < code.size(); ++i)
            code[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(code[i])));
        AddTeacher(m_plan, code);
        const std::uint16_t n = m_plan.LehrerZahl;
        TLehrer& l = *m_plan.Lehrer[n];
        l.Name = t.surname;
        l.Vorname = t.firstName;
        l.Planname = std::string(t.surname).substr(0, 7);
        l.Anrede = t.female ? 1 : 2;
        l.SollStunden = static_cast<std::uint16_t>(t.hours);
        l.UPZ = t.hours;
        m_hoursLeft[n] = t.hours;
        m_female[n] = t.female;
        for (const std::string& subj : t.subjects)
            m_teaches[n].insert(subj == "Sp" ? (t.female ? "Spw" : "Spm") : subj);
    }
    // Directorate and staff council.
    m_plan.Lehrer[2]->Funktion = 1;
    m_plan.Lehrer[12]->Funktion = 1;
    m_plan.Lehrer[16]->Funktion = 2;
    m_plan.Lehrer[27]->Funktion = 2;
}

void SchoolBuilder::buildClasses()
{
    const std::vector<std::pair<int, int>> years =
        gLarge ? std::vector<std::pair<int, int>>{{5, 6}, {6, 6}, {7, 6}, {8, 6}, {9, 6}, {10, 6}} :
        gGymnasium ? std::vector<std::pair<int, int>>{{5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 5}, {10, 5}}
                   : std::vector<std::pair<int, int>>{{5, 4}, {6, 4}, {7, 4}, {8, 4}, {9, 3}, {10, 3}};
    std::mt19937 rng(11);
    for (auto [year, count] : years) {
        for (int i = 0; i < count; ++i) {
            const std::string code = std::to_string(year) + static_cast<char>('a' + i);
            AddClass(m_plan, code);
            tkla2& k = *m_plan.Klassen[m_plan.KlassenZahl];
            k.Langname = "Klasse " + code;
            k.Jahrgangsstufe = static_cast<std::uint16_t>(year);
            k.Schuelerzahl = static_cast<std::uint16_t>(25 + rng() % 7);
            k.SchuelerzahlWeiblich = static_cast<std::uint16_t>(k.Schuelerzahl / 2 + rng() % 3 - 1);
            k.SchuelerzahlMaennlich = static_cast<std::uint16_t>(k.Schuelerzahl - k.SchuelerzahlWeiblich);
            m_classDefs.push_back({code, year});
        }
    }
    for (int year : {11, 12}) {
        const std::string code = "Q" + std::to_string(year);
        AddClass(m_plan, code);
        tkla2& k = *m_plan.Klassen[m_plan.KlassenZahl];
        k.Langname = "Qualifikationsphase " + std::to_string(year - 10);
        k.Jahrgangsstufe = static_cast<std::uint16_t>(year);
        k.Klassenflags = 0x40; // course level
        k.Schuelerzahl = static_cast<std::uint16_t>(year == 11 ? 84 : 78);
        k.SchuelerzahlWeiblich = static_cast<std::uint16_t>(k.Schuelerzahl / 2 + 3);
        k.SchuelerzahlMaennlich = static_cast<std::uint16_t>(k.Schuelerzahl - k.SchuelerzahlWeiblich);
        m_classDefs.push_back({code, year});
    }
    // The clubs of the afternoons, held together in one pseudo class.
    AddClass(m_plan, "AG");
    tkla2& ag = *m_plan.Klassen[m_plan.KlassenZahl];
    ag.Langname = "Arbeitsgemeinschaften";
    ag.Klassenflags = 0x80;
    m_classDefs.push_back({"AG", 0});
}

std::uint16_t SchoolBuilder::unit(std::uint16_t teacher, std::uint16_t klasse, const std::string& subjectCode, int hours)
{
    const std::uint16_t n = AppendLessonUnit(m_plan);
    TEinheit& e = *m_plan.Einheiten[n];
    e.Lehrer = teacher;
    e.Klasse = klasse;
    e.Fach = subject(subjectCode);
    e.Wochenstunden = static_cast<std::uint8_t>(hours);
    e.KlassenDeputat = static_cast<std::uint8_t>(hours);
    e.LehrerDeputat = static_cast<std::uint8_t>(hours);
    e.Fachraumgruppe = m_plan.Faecher[e.Fach]->Fachraumgruppe;
    // Biology needs its room only from year 9 on.
    if (subjectCode == "B" && m_plan.Klassen[klasse]->Jahrgangsstufe < 9)
        e.Fachraumgruppe = 0;
    m_classTeachers[klasse].insert(teacher);
    m_units.insert({teacher, klasse, subjectCode});
    return n;
}

std::uint16_t SchoolBuilder::pickTeacher(const std::string& subjectCode, int hours, std::uint16_t klasse,
                                         const std::set<std::uint16_t>& busy)
{
    std::uint16_t best = 0;
    int bestScore = -1000;
    for (auto& [teacher, subjects] : m_teaches) {
        if (!subjects.count(subjectCode) || busy.count(teacher) || m_units.count({teacher, klasse, subjectCode}))
            continue;
        int score = m_hoursLeft[teacher] - hours;
        if (score < -2)
            continue;
        if (m_classTeachers[klasse].count(teacher))
            score += 6;
        if (score > bestScore) {
            bestScore = score;
            best = teacher;
        }
    }
    if (best == 0) // everyone is full: the one with the most hours left
        for (auto& [teacher, subjects] : m_teaches)
            if (subjects.count(subjectCode) && !busy.count(teacher) && !m_units.count({teacher, klasse, subjectCode})
                && (best == 0 || m_hoursLeft[teacher] > m_hoursLeft[best]))
                best = teacher;
    m_hoursLeft[best] -= hours;
    return best;
}

void SchoolBuilder::couple(const std::vector<std::uint16_t>& units, const std::string& name)
{
    if (units.size() < 2)
        return;
    std::uint16_t number = 0;
    AddCoupling(m_plan, number);
    TKopplung& k = *m_plan.Kopplungen[number];
    k.Name = name.substr(0, 7);
    k.Farbe = 0x00C0C0u + static_cast<std::uint32_t>(number * 0x090307u) % 0x3F3F3Fu;
    // Linked as the reader links them: each to the one before, the first to the last.
    for (std::size_t i = 0; i < units.size(); ++i) {
        TEinheit& e = *m_plan.Einheiten[units[i]];
        e.Kopplung = number;
        e.Ringnachfolger = units[i == 0 ? units.size() - 1 : i - 1];
    }
}

void SchoolBuilder::addRing(std::vector<std::uint16_t> units, int hours, bool doubles, bool afternoons,
                            const std::string& name)
{
    couple(units, name);
    m_rings.push_back(Ring{std::move(units), hours, doubles, afternoons});
}

void SchoolBuilder::buildLowerSchool()
{
    std::map<int, std::vector<std::uint16_t>> classesOfYear;
    for (std::size_t i = 0; i < m_classDefs.size(); ++i)
        classesOfYear[m_classDefs[i].year].push_back(static_cast<std::uint16_t>(i + 1));

    for (auto& [year, classes] : classesOfYear) {
        if (year >= 11) {
            buildUpperSchool(classes.front(), year);
            continue;
        }
        if (year == 0) {
            buildClubs(classes.front());
            continue;
        }
        const std::string y = std::to_string(year);
        for (std::uint16_t k : classes) {
            const std::string& code = m_classDefs[k - 1].code;
            for (const auto& [subj, hours] : kClassSubjects.at(year)) {
                const std::uint16_t t = pickTeacher(subj, hours, k, {});
                const std::uint16_t u = unit(t, k, subj, hours);
                addRing({u}, hours, subj == "Ku" && hours >= 2, false, "");
                if (subj == "D")
                    m_plan.Klassen[k]->Klassenleiter = t;
            }
            for (const std::string& subj : kHalfClassSubjects.at(year)) {
                const std::uint16_t t1 = pickTeacher(subj, 1, k, {});
                const std::uint16_t t2 = pickTeacher(subj, 1, k, {t1});
                std::vector<std::uint16_t> halves{unit(t1, k, subj, 1), unit(t2, k, subj, 1)};
                m_plan.Einheiten[halves[0]]->KlassenBezeichner = code + "1";
                m_plan.Einheiten[halves[1]]->KlassenBezeichner = code + "2";
                addRing(halves, 1, false, true, subj + code);
            }
        }
        // Religion and ethics: Catholic groups of two classes, one Protestant and one ethics
        // group for the whole year, at the same time.
        {
            std::vector<std::uint16_t> ring;
            std::set<std::uint16_t> busy;
            for (std::size_t i = 0; i < classes.size(); i += 2) {
                const std::uint16_t t = pickTeacher("K", 2, classes[i], busy);
                busy.insert(t);
                for (std::size_t j = i; j < std::min(classes.size(), i + 2); ++j)
                    ring.push_back(unit(t, classes[j], "K", 2));
            }
            for (const char* subj : {"Ev", "Eth"}) {
                const std::uint16_t t = pickTeacher(subj, 2, classes.front(), busy);
                busy.insert(t);
                for (std::uint16_t k : classes)
                    ring.push_back(unit(t, k, subj, 2));
            }
            addRing(ring, 2, false, false, "Rel" + y);
        }
        // Sports by sex, two classes together.
        for (std::size_t i = 0; i < classes.size(); i += 2) {
            std::vector<std::uint16_t> ring;
            std::set<std::uint16_t> busy;
            const int hours = kSportHours.at(year);
            for (const char* subj : {"Spm", "Spw"}) {
                const std::uint16_t t = pickTeacher(subj, hours, classes[i], busy);
                busy.insert(t);
                for (std::size_t j = i; j < std::min(classes.size(), i + 2); ++j)
                    ring.push_back(unit(t, classes[j], subj, hours));
            }
            addRing(ring, hours, true, true, "Sp" + m_classDefs[classes[i] - 1].code);
        }
        // The second foreign language: Latin in groups of two classes or French for the year.
        if (kLanguageHours.count(year)) {
            const int hours = kLanguageHours.at(year);
            std::vector<std::uint16_t> ring;
            std::set<std::uint16_t> busy;
            for (std::size_t i = 0; i < classes.size(); i += 2) {
                const std::uint16_t t = pickTeacher("L", hours, classes[i], busy);
                busy.insert(t);
                for (std::size_t j = i; j < std::min(classes.size(), i + 2); ++j)
                    ring.push_back(unit(t, classes[j], "L", hours));
            }
            const std::uint16_t f = pickTeacher("F", hours, classes.front(), busy);
            for (std::uint16_t k : classes)
                ring.push_back(unit(f, k, "F", hours));
            addRing(ring, hours, false, false, "FS" + y);
        }
    }
}

void SchoolBuilder::buildUpperSchool(std::uint16_t klasse, int year)
{
    struct Block {
        const char* name;
        int hours;
        std::vector<std::string> courses;
    };
    const std::vector<Block> blocks = {
        {"D", 4, {"D", "D", "D", "D"}},
        {"M", 4, {"M", "M", "M", "M"}},
        {"FS", 4, {"E", "E", "E", "F", "L"}},
        {"NW", 3, {"B", "C", "Ph", "Ph", "Inf"}},
        {"G", 2, {"G", "G", "G"}},
        {"Sk", 1, {"Sk", "Sk", "Sk"}},
        {"EkWR", 2, {"Ek", "Ek", "WR", "WR"}},
        {"Rel", 2, {"K", "K", "Ev", "Eth"}},
        {"Sp", 2, {"Spm", "Spw", "Spw"}},
        {"KuMu", 2, {"Ku", "Mu", "Mu"}},
        {"WSem", 2, {"G", "B", "E", "D", "Mu"}},
        {"PSem", 2, {"Ek", "Inf", "Ku", "Ph"}},
    };
    const std::string y = std::to_string(year);
    for (const Block& b : blocks) {
        std::vector<std::uint16_t> ring;
        std::set<std::uint16_t> busy;
        int n = 0;
        for (const std::string& subj : b.courses) {
            const std::uint16_t t = pickTeacher(subj, b.hours, klasse, busy);
            busy.insert(t);
            const std::uint16_t u = unit(t, klasse, subj, b.hours);
            // Course names as the course plan has them: "1d1", "1m2", ...
            const std::string course = std::to_string(year - 10) + upperAscii(subj).substr(0, 2) + std::to_string(++n);
            m_plan.Einheiten[u]->KlassenBezeichner = course.substr(0, 7);
            // Seminars are held in the class rooms.
            if (std::string(b.name).find("Sem") != std::string::npos)
                m_plan.Einheiten[u]->Fachraumgruppe = 0;
            ring.push_back(u);
        }
        addRing(ring, b.hours, b.hours >= 2 && std::string(b.name) != "Sk", true, b.name + y);
    }
}

void SchoolBuilder::buildClubs(std::uint16_t klasse)
{
    const std::pair<const char*, const char*> clubs[] = {
        {"Mu", "Chor"},          {"Mu", "Orchester"},   {"D", "Theater"},    {"Inf", "Robotik"},
        {"Spm", "Fu\xDF" "ball"}, {"Spw", "Volleyball"}, {"M", "Schach"},     {"Ku", "Kunst-AG"},
        {"E", "Debattierclub"},  {"B", "Schulgarten"},  {"G", "Zeitzeugen"}, {"Ek", "Wetterstation"},
        {"D", "Sch\xFCler" "zeitung"}, {"Mu", "Big Band"}, {"Spm", "Basketball"}, {"Spw", "Tanz"},
    };
    for (const auto& [subj, name] : clubs) {
        const std::uint16_t t = pickTeacher(subj, 2, klasse, {});
        const std::uint16_t u = unit(t, klasse, subj, 2);
        m_plan.Einheiten[u]->FachBezeichner = std::string(name).substr(0, 7);
        addRing({u}, 2, true, true, "");
        m_rings.back().afternoonPreferred = true;
    }
}

// --- placing ---

// Random share of a slot's score, and the number of greedy runs tried.
constexpr int kNoise = 7;
constexpr std::uint32_t kSeeds = 12;

// The periods lessons go into: the mornings 1 to 6 and the afternoons 8 and 9 (7 is the lunch
// break); Friday afternoons stay free.
bool usablePeriod(std::size_t day, std::size_t period)
{
    return period >= 1 && period <= 9 && period != 7 && !(day == 5 && period >= 8);
}

// Places by the program's own tests: the pool's (classes, teachers, rooms, hours per day, double
// periods) and those of placing by hand, which the placed-plan check applies. Every lesson the
// generator places is one the automatic could have placed there itself, and the rooms are those
// the program books.
class Placer {
public:
    // pushSteps: how long rings without a place may push others out (0: not at all).
    Placer(tdaten2& plan, std::uint32_t seed, std::size_t pushSteps) : m_plan(plan), m_rng(seed), m_pushSteps(pushSteps) {}

    // Places every ring's hours; a ring that cannot be placed whole is taken out again, whole.
    // Returns the hours of the rings taken out.
    int placeAll(std::vector<Ring> rings);

private:
    std::size_t lead(const Ring& r) const { return r.units.front(); }
    // As placing by hand does, the last block is limited to the open hours (7 in blocks of 3: 3 + 3 + 1).
    int blockOf(const Ring& r) const
    {
        const int block = std::max(1, static_cast<int>(m_plan.Einheiten[lead(r)]->Blockgroesse));
        const int open = r.hours - placedHours(r);
        return open > 0 ? std::min(block, open) : block;
    }
    int placedHours(const Ring& r) const { return m_plan.Einheiten[lead(r)]->Verplant; }
    bool fits(const Ring& r, std::size_t slot) const;
    // Every lesson of the ring passes the slot test where it stands, as the placed-plan check asks.
    bool standsClean(const Ring& r);
    bool placeThreeTriples(const Ring& r);
    bool place(const Ring& r, std::size_t slot);
    // The ring's lessons of that day taken out; returns their slots.
    std::vector<std::size_t> takeOutDay(const Ring& r, std::size_t day);
    void takeOutAll(const Ring& r);
    int score(const Ring& r, std::size_t day, std::size_t period) const;
    // The best slot for the ring's next lesson, 0 when none fits.
    std::size_t choose(const Ring& r) const;
    // One more lesson of the ring; false when none fits.
    bool placeOnce(const Ring& r);
    // Open lessons get a place where one other ring's lesson moves elsewhere; returns the hours
    // placed.
    int repair(const std::vector<Ring>& rings);
    // Rings without a place push the lessons in their way out at the slot where least is in the
    // way; what was pushed out looks for a place in turn. Returns the hours still open.
    int pushOut(const std::vector<Ring>& rings, std::size_t limit);
    bool isLower(const Ring& r) const { return m_plan.Klassen[m_plan.Einheiten[lead(r)]->Klasse]->Jahrgangsstufe <= 7; }

    tdaten2& m_plan;
    mutable std::mt19937 m_rng;
    std::size_t m_pushSteps = 0;
};

bool Placer::fits(const Ring& r, std::size_t slot) const
{
    const std::size_t day = m_plan.SlotTag[slot];
    const std::size_t period = m_plan.SlotStunde[slot];
    for (int i = 0; i < blockOf(r); ++i)
        if (!usablePeriod(day, period + static_cast<std::size_t>(i)))
            return false;
    const std::uint32_t tests = (programState().PoolSetzTests | programState().SetzTests | SetzTest::Klassen | SetzTest::Lehrer) & ~SetzTest::Bedingungen;
    return CanPlaceUnitAtSlot(m_plan, tests, static_cast<std::int32_t>(lead(r)), static_cast<std::uint8_t>(slot));
}

bool Placer::standsClean(const Ring& r)
{
    if (m_plan.Einheiten[lead(r)]->MinDoppelstunden == 0 || blockOf(r) > 1)
        return true;
    std::vector<std::size_t> slots;
    for (std::size_t slot = 1; slot <= m_plan.SlotZahl; ++slot)
        if (IsUnitPlacedAt(m_plan, lead(r), slot))
            slots.push_back(slot);
    const std::uint32_t tests = (programState().PoolSetzTests | programState().SetzTests | SetzTest::Klassen | SetzTest::Lehrer) & ~SetzTest::Bedingungen;
    bool clean = true;
    for (std::size_t slot : slots) {
        RemoveUnitFromSlot(m_plan, lead(r), slot);
        clean = clean && CanPlaceUnitAtSlot(m_plan, tests, static_cast<std::int32_t>(lead(r)), static_cast<std::uint8_t>(slot));
        PlaceUnitBlock(m_plan, lead(r), slot, 1, programState().UndoPosition, kPlacePool, false);
    }
    return clean;
}

bool Placer::placeThreeTriples(const Ring& r)
{
    const std::size_t days = std::min<std::size_t>(m_plan.TageZahl, 5);
    for (std::size_t shift = 0; shift < days; ++shift)
        for (std::size_t first = 1; first <= 4; ++first)
            for (std::size_t single = 1; single <= 6; ++single) {
                bool ok = true;
                for (std::size_t i = 0; i < days && ok; ++i) {
                    const std::size_t day = (i + shift) % days + 1;
                    const std::size_t count = i < 3 ? 3 : 1;
                    for (std::size_t k = 0; k < count && ok; ++k) {
                        const std::size_t slot = m_plan.slotAt(day, count == 3 ? first + k : single);
                        ok = slot != 0 && fits(r, slot) && place(r, slot);
                    }
                }
                if (ok && standsClean(r))
                    return true;
                takeOutAll(r);
            }
    return false;
}

bool Placer::place(const Ring& r, std::size_t slot)
{
    return PlaceUnitBlock(m_plan, lead(r), slot, static_cast<std::uint8_t>(blockOf(r)), programState().UndoPosition, kPlacePool, false);
}

std::vector<std::size_t> Placer::takeOutDay(const Ring& r, std::size_t day)
{
    std::vector<std::size_t> slots;
    for (std::size_t period = 1; period <= m_plan.StundenProTag; ++period)
        if (const std::size_t slot = m_plan.slotAt(day, period); slot && IsUnitPlacedAt(m_plan, lead(r), slot))
            slots.push_back(slot);
    for (std::size_t slot : slots)
        RemoveUnitFromSlot(m_plan, lead(r), slot);
    return slots;
}

void Placer::takeOutAll(const Ring& r)
{
    for (std::size_t day = 1; day <= m_plan.TageZahl; ++day)
        takeOutDay(r, day);
}

int Placer::score(const Ring& r, std::size_t day, std::size_t period) const
{
    int s = static_cast<int>(m_rng() % kNoise);
    if (r.afternoonPreferred)
        s += period >= 8 ? 0 : 80;
    else if (period >= 8)
        s += r.afternoonsOk ? 25 : 70;
    if (isLower(r) && period >= 8)
        s += 30;
    s += static_cast<int>(period) * 2;
    // A unit that needs days of several hours builds them next to its own lessons.
    if (const TEinheit& e = *m_plan.Einheiten[lead(r)]; e.MinDoppelstunden > 0 && e.Blockgroesse <= 1 &&
                                                        IsUnitPlacedNextTo(m_plan, m_plan.slotAt(day, period), lead(r)))
        s -= 20;
    // Keep the classes' mornings without gaps.
    for (std::uint16_t u : r.units) {
        const tkla2& k = *m_plan.Klassen[m_plan.Einheiten[u]->Klasse];
        if (period <= 6)
            for (std::size_t p = 1; p < period; ++p)
                if (k.Plan[m_plan.slotAt(day, p)] == 0)
                    s += 4;
    }
    return s;
}

std::size_t Placer::choose(const Ring& r) const
{
    int bestScore = 1 << 30;
    std::size_t best = 0;
    for (std::size_t day = 1; day <= m_plan.TageZahl; ++day)
        for (std::size_t period = 1; period <= m_plan.StundenProTag; ++period) {
            const std::size_t slot = m_plan.slotAt(day, period);
            if (!slot || !fits(r, slot))
                continue;
            if (const int s = score(r, day, period); s < bestScore) {
                bestScore = s;
                best = slot;
            }
        }
    return best;
}

bool Placer::placeOnce(const Ring& r)
{
    const std::size_t slot = choose(r);
    return slot != 0 && place(r, slot);
}

int Placer::repair(const std::vector<Ring>& rings)
{
    std::map<std::size_t, std::size_t> ringOfUnit;
    for (std::size_t i = 0; i < rings.size(); ++i)
        for (std::uint16_t u : rings[i].units)
            ringOfUnit[u] = i;
    int repaired = 0;
    for (std::size_t i = 0; i < rings.size(); ++i) {
        const Ring& ring = rings[i];
        for (std::size_t day = 1; day <= m_plan.TageZahl && placedHours(ring) < ring.hours; ++day)
            for (std::size_t period = 1; period <= m_plan.StundenProTag && placedHours(ring) < ring.hours; ++period) {
                const std::size_t slot = m_plan.slotAt(day, period);
                if (!slot || !usablePeriod(day, period + static_cast<std::size_t>(blockOf(ring)) - 1))
                    continue;
                // The one other ring whose lessons hold a teacher or class of this one there.
                std::set<std::size_t> blockers;
                for (int b = 0; b < blockOf(ring); ++b) {
                    const std::size_t t = m_plan.slotAt(day, period + static_cast<std::size_t>(b));
                    for (std::uint16_t u : ring.units) {
                        const TEinheit& e = *m_plan.Einheiten[u];
                        for (std::int16_t entry : {m_plan.Lehrer[e.Lehrer]->Plan[t], m_plan.Klassen[e.Klasse]->Plan[t]})
                            if (entry > 0 && ringOfUnit.count(static_cast<std::size_t>(entry)))
                                blockers.insert(ringOfUnit[static_cast<std::size_t>(entry)]);
                    }
                }
                if (blockers.size() != 1 || *blockers.begin() == i)
                    continue;
                const Ring& other = rings[*blockers.begin()];
                const std::vector<std::size_t> old = takeOutDay(other, day);
                auto putBack = [&] {
                    for (std::size_t k = 0; k < old.size(); k += static_cast<std::size_t>(blockOf(other)))
                        place(other, old[k]);
                };
                if (!fits(ring, slot) || !place(ring, slot)) {
                    putBack();
                    continue;
                }
                // The other ring's lesson goes to another day.
                std::vector<std::size_t> moved;
                bool ok = true;
                while (ok && moved.size() < old.size()) {
                    const std::size_t to = choose(other);
                    ok = to != 0 && m_plan.SlotTag[to] != day && place(other, to);
                    if (ok)
                        for (int b = 0; b < blockOf(other); ++b)
                            moved.push_back(to);
                }
                if (ok) {
                    repaired += blockOf(ring);
                    continue;
                }
                // Back as it was.
                for (std::size_t k = 0; k < moved.size(); k += static_cast<std::size_t>(blockOf(other)))
                    takeOutDay(other, m_plan.SlotTag[moved[k]]);
                takeOutDay(ring, day);
                putBack();
            }
    }
    return repaired;
}

int Placer::pushOut(const std::vector<Ring>& rings, std::size_t limit)
{
    std::map<std::size_t, std::size_t> ringOfUnit;
    for (std::size_t i = 0; i < rings.size(); ++i)
        for (std::uint16_t u : rings[i].units)
            ringOfUnit[u] = i;
    const std::uint32_t all = (programState().PoolSetzTests | programState().SetzTests | SetzTest::Klassen | SetzTest::Lehrer) & ~SetzTest::Bedingungen;
    const std::uint32_t rules = all & ~(SetzTest::Klassen | SetzTest::Lehrer | SetzTest::Raeume | SetzTest::PseudoBelegt);
    std::vector<std::size_t> queue;
    for (std::size_t i = 0; i < rings.size(); ++i)
        if (placedHours(rings[i]) < rings[i].hours)
            queue.push_back(i);
    // When a ring last pushed another out, so that two rings do not push each other forever.
    std::vector<std::size_t> pushedAt(rings.size(), 0);
    for (std::size_t step = 1; step <= limit && !queue.empty(); ++step) {
        const std::size_t i = queue[m_rng() % queue.size()];
        const Ring& ring = rings[i];
        if (placedHours(ring) >= ring.hours) {
            queue.erase(std::find(queue.begin(), queue.end(), i));
            continue;
        }
        if (placeOnce(ring))
            continue;
        // The slot where the fewest lessons are in the way and the ring's own rules hold.
        const int length = blockOf(ring);
        std::size_t bestSlot = 0;
        int bestCost = 1 << 30;
        std::set<std::size_t> bestBlockers;
        for (std::size_t day = 1; day <= m_plan.TageZahl; ++day)
            for (std::size_t period = 1; period <= m_plan.StundenProTag; ++period) {
                const std::size_t slot = m_plan.slotAt(day, period);
                if (!slot || !usablePeriod(day, period + static_cast<std::size_t>(length) - 1) || !usablePeriod(day, period))
                    continue;
                if (!CanPlaceUnitAtSlot(m_plan, rules, static_cast<std::int32_t>(lead(ring)), static_cast<std::uint8_t>(slot)))
                    continue;
                std::set<std::size_t> blockers;
                bool fixed = false;
                for (int b = 0; b < length; ++b) {
                    const std::size_t t = m_plan.slotAt(day, period + static_cast<std::size_t>(b));
                    for (std::uint16_t u : ring.units) {
                        const TEinheit& e = *m_plan.Einheiten[u];
                        for (std::int16_t entry : {m_plan.Lehrer[e.Lehrer]->Plan[t], m_plan.Klassen[e.Klasse]->Plan[t]}) {
                            if (entry < 0)
                                fixed = true;
                            else if (entry > 0 && ringOfUnit.count(static_cast<std::size_t>(entry)))
                                blockers.insert(ringOfUnit[static_cast<std::size_t>(entry)]);
                        }
                    }
                }
                if (fixed || blockers.count(i))
                    continue;
                int cost = static_cast<int>(m_rng() % 3) + score(ring, day, period) / 10;
                for (std::size_t b : blockers) {
                    cost += 10 * blockOf(rings[b]) + (rings[b].afternoonPreferred ? 50 : 0);
                    if (pushedAt[b] + 20 > step && pushedAt[b] != 0)
                        cost += 40;
                }
                if (cost < bestCost) {
                    bestCost = cost;
                    bestSlot = slot;
                    bestBlockers = blockers;
                }
            }
        if (!bestSlot)
            continue;
        const std::size_t day = m_plan.SlotTag[bestSlot];
        for (std::size_t b : bestBlockers) {
            takeOutDay(rings[b], day);
            pushedAt[b] = step;
            if (std::find(queue.begin(), queue.end(), b) == queue.end())
                queue.push_back(b);
        }
        if (fits(ring, bestSlot)) {
            place(ring, bestSlot);
            continue;
        }
        // The rooms are still taken: one lesson holding a room of the subject's group goes too.
        const std::uint8_t group = m_plan.Einheiten[lead(ring)]->Fachraumgruppe;
        if (group == 0 || group > m_plan.FachraumgruppenZahl)
            continue;
        const TFachraumgruppe& rooms = *m_plan.Fachraumgruppen[group];
        std::vector<std::size_t> holders;
        for (std::size_t k = 1; k <= rooms.Anzahl; ++k)
            for (int b = 0; b < length; ++b) {
                const std::size_t t = m_plan.slotAt(day, m_plan.SlotStunde[bestSlot] + static_cast<std::size_t>(b));
                const int teacher = m_plan.Raeume[rooms.Raeume[k]]->Belegung[t].Lehrer;
                if (teacher > 0)
                    if (const int entry = m_plan.Lehrer[static_cast<std::size_t>(teacher)]->Plan[t];
                        entry > 0 && ringOfUnit.count(static_cast<std::size_t>(entry)) && ringOfUnit[static_cast<std::size_t>(entry)] != i)
                        holders.push_back(ringOfUnit[static_cast<std::size_t>(entry)]);
            }
        if (holders.empty())
            continue;
        const std::size_t b = holders[m_rng() % holders.size()];
        takeOutDay(rings[b], day);
        pushedAt[b] = step;
        if (std::find(queue.begin(), queue.end(), b) == queue.end())
            queue.push_back(b);
        if (fits(ring, bestSlot))
            place(ring, bestSlot);
    }
    int open = 0;
    for (const Ring& ring : rings)
        open += ring.hours - placedHours(ring);
    return open;
}

int Placer::placeAll(std::vector<Ring> rings)
{
    // The biggest couplings first, the blocks before the singles.
    std::stable_sort(rings.begin(), rings.end(), [](const Ring& a, const Ring& b) {
        const std::size_t wa = a.units.size() * 10 + a.hours + (a.doubles ? 5 : 0);
        const std::size_t wb = b.units.size() * 10 + b.hours + (b.doubles ? 5 : 0);
        return wa > wb;
    });
    // Units of 11 hours with exactly three days of several hours, at most 3 a day, first and in
    // their one form: three days of three periods in a row, two days of one.
    for (const Ring& ring : rings)
        if (ring.hours == 11 && m_plan.Einheiten[lead(ring)]->MinDoppelstunden == 3 && blockOf(ring) == 1)
            placeThreeTriples(ring);
    for (const Ring& ring : rings)
        while (placedHours(ring) < ring.hours && placeOnce(ring)) {
        }
    for (int round = 0; round < 4 && repair(rings) > 0; ++round) {
    }
    if (m_pushSteps > 0)
        pushOut(rings, m_pushSteps);
    // Moving lessons about can leave a unit's other lessons breaking a rule of the unit's week
    // (too few doubles): such a ring is placed again from the start, once.
    for (const Ring& ring : rings)
        if (placedHours(ring) == ring.hours && !standsClean(ring)) {
            takeOutAll(ring);
            while (placedHours(ring) < ring.hours && placeOnce(ring)) {
            }
            if (!standsClean(ring))
                takeOutAll(ring);
        }
    int open = 0;
    for (const Ring& ring : rings)
        if (placedHours(ring) < ring.hours) {
            open += ring.hours;
            takeOutAll(ring);
        }
    return open;
}

// The larger schools: some teachers keep two periods of one day free (blocked cells).
void prepareGymnasium(tdaten2& plan)
{
    for (std::size_t t = 7; t <= plan.LehrerZahl; t += 7) {
        const std::size_t day = t % 5 + 1;
        for (std::size_t period : {1u, 2u})
            if (const std::size_t slot = plan.slotAt(day, period))
                plan.Lehrer[t]->Plan[slot] = -1;
    }
    // In the school of real size every sixth teacher keeps a whole day free.
    const auto blockDay = [&](std::size_t t, std::size_t day) {
        for (std::size_t period = 1; period <= plan.StundenProTag; ++period)
            if (const std::size_t slot = plan.slotAt(day, period); slot && plan.Lehrer[t]->Plan[slot] == 0)
                plan.Lehrer[t]->Plan[slot] = -1;
    };
    for (std::size_t t = 6; gLarge && t <= plan.LehrerZahl; t += 6)
        blockDay(t, (t / 6) % 5 + 1);
    // The hard school: twelve periods of the week away for everyone, two days for part-timers.
    std::mt19937 rng(29);
    for (std::size_t t = 1; gHard && t <= plan.LehrerZahl; ++t) {
        if (plan.Lehrer[t]->SollStunden < 20) {
            blockDay(t, t % 5 + 1);
            blockDay(t, (t + 2) % 5 + 1);
        }
        for (int n = 0; n < 12;) {
            const std::size_t slot = plan.slotAt(rng() % 5 + 1, rng() % 6 + 1);
            if (slot && plan.Lehrer[t]->Plan[slot] == 0) {
                plan.Lehrer[t]->Plan[slot] = -1;
                ++n;
            }
        }
    }
}

// The rings placed as doubles with an even number of hours get double-period settings: all
// their hours in doubles. The plan's load passes make such units blocks of two, and so does the
// generator before it places, so that the plan in memory is the plan the file gives.
void setDoubleSettings(tdaten2& plan, const std::vector<Ring>& rings)
{
    for (const Ring& r : rings) {
        if (!r.doubles || r.hours < 2 || r.hours % 2 != 0)
            continue;
        for (std::uint16_t u : r.units) {
            TEinheit& e = *plan.Einheiten[u];
            e.MinDoppelstunden = static_cast<std::uint8_t>(r.hours / 2);
            e.MaxDoppelstunden = static_cast<std::uint8_t>(r.hours / 2);
            e.MaxProTag = 2;
        }
    }
    NormalizeUnitBlockSettings(plan);
}

// --- the shapes of the benchmarks ---

// Periods a form blocks for the teachers only while the generator places: the placed plan keeps
// them free, and the file leaves them open.
using HeldSlots = std::vector<std::pair<std::size_t, std::size_t>>; // (teacher, slot)

// The first ring of a single unit of the class in one of the subjects, with at least `least` hours.
Ring* singleRingOf(tdaten2& plan, std::vector<Ring>& rings, std::size_t klasse, std::initializer_list<const char*> subjects,
                   int least)
{
    for (const char* subject : subjects)
        for (Ring& r : rings) {
            if (r.units.size() != 1 || r.hours < least)
                continue;
            const TEinheit& e = *plan.Einheiten[r.units.front()];
            if (e.Klasse == klasse && plan.Faecher[e.Fach]->Kuerzel.str() == subject)
                return &r;
        }
    return nullptr;
}

void setRingShape(tdaten2& plan, Ring& r, int hours, int block, int minDoubles, int maxDoubles, int perDay)
{
    r.hours = hours;
    r.doubles = false;
    for (std::uint16_t u : r.units) {
        TEinheit& e = *plan.Einheiten[u];
        e.Wochenstunden = e.KlassenDeputat = e.LehrerDeputat = static_cast<std::uint8_t>(hours);
        e.Blockgroesse = static_cast<std::uint8_t>(block);
        e.MinDoppelstunden = static_cast<std::uint8_t>(minDoubles);
        e.MaxDoppelstunden = static_cast<std::uint8_t>(maxDoubles);
        e.MaxProTag = static_cast<std::uint8_t>(perDay);
    }
}

void blockTeacherSlot(tdaten2& plan, std::size_t teacher, std::size_t slot, HeldSlots* held)
{
    if (slot == 0 || plan.Lehrer[teacher]->Plan[slot] != 0)
        return;
    plan.Lehrer[teacher]->Plan[slot] = -1;
    if (held)
        held->emplace_back(teacher, slot);
}

// The form's changes before the generator places.
void shapeBeforePlacing(tdaten2& plan, std::vector<Ring>& rings, HeldSlots& held)
{
    std::mt19937 rng(37);
    int partTimers = 0;
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
        const tkla2& c = *plan.Klassen[k];
        const char letter = c.Kuerzel.str().back();
        if (gForm == "bloecke" && c.Jahrgangsstufe >= 5 && c.Jahrgangsstufe <= 10 && (letter == 'a' || letter == 'c'))
            if (Ring* r = singleRingOf(plan, rings, k, {"D", "E", "M", "G"}, 3))
                setRingShape(plan, *r, 7, 3, 0, 3, 3);
        if (gForm == "doppel11" && c.Jahrgangsstufe >= 5 && c.Jahrgangsstufe <= 8 && letter == 'b')
            if (Ring* r = singleRingOf(plan, rings, k, {"M", "D", "E"}, 3)) {
                int cut = 11 - r->hours;
                setRingShape(plan, *r, 11, 1, 3, 3, 3);
                // The class keeps its weekly hours: its other single lessons give them.
                for (Ring& other : rings) {
                    TEinheit& e = *plan.Einheiten[other.units.front()];
                    if (cut == 0 || &other == r || other.units.size() != 1 || other.doubles || e.Klasse != k ||
                        e.Blockgroesse > 1 || other.hours < 2)
                        continue;
                    const int less = std::min(cut, other.hours - 1);
                    setRingShape(plan, other, other.hours - less, 1, 0, e.MaxDoppelstunden, e.MaxProTag);
                    cut -= less;
                }
            }
    }
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        if (gForm == "teilzeit" && t % 3 != 0) {
            // Away at half a day and at three periods more.
            const std::size_t day = rng() % 5 + 1;
            const std::size_t first = rng() % 2 == 0 ? 1 : 4;
            for (std::size_t p = first; p < first + 3; ++p)
                blockTeacherSlot(plan, t, plan.slotAt(day, p), nullptr);
            for (int n = 0; n < 3; ++n)
                blockTeacherSlot(plan, t, plan.slotAt(rng() % 5 + 1, rng() % 6 + 1), nullptr);
        }
        const bool partTime = plan.Lehrer[t]->SollStunden < 20;
        partTimers += partTime;
        if (gForm == "freietage" && (partTime || t % 5 == 0)) {
            // Held free while placing: one day, two for every third part-time teacher.
            const int days = partTime && partTimers % 3 == 0 ? 2 : 1;
            for (int i = 0; i < days; ++i) {
                const std::size_t day = (t / 2 + 2 * static_cast<std::size_t>(i)) % 5 + 1;
                for (std::size_t p = 1; p <= plan.StundenProTag; ++p)
                    blockTeacherSlot(plan, t, plan.slotAt(day, p), &held);
            }
        }
    }
}

// After placing: the held periods open again; a teacher of "freietage" needs as many free days
// as the placed plan gives it on the days held.
void shapeAfterPlacing(tdaten2& plan, const HeldSlots& held)
{
    std::map<std::size_t, std::set<std::size_t>> heldDays;
    for (const auto& [t, slot] : held) {
        plan.Lehrer[t]->Plan[slot] = 0;
        heldDays[t].insert(plan.SlotTag[slot]);
    }
    for (const auto& [t, days] : heldDays) {
        int freeDays = 0;
        for (std::size_t d = 1; d <= plan.TageZahl; ++d) {
            bool teaches = false;
            for (std::size_t p = 1; p <= plan.StundenProTag; ++p)
                if (const std::size_t slot = plan.slotAt(d, p); slot && plan.Lehrer[t]->Plan[slot] > 0)
                    teaches = true;
            freeDays += !teaches;
        }
        const int wanted = static_cast<int>(days.size());
        plan.Lehrer[t]->FreieTage = static_cast<std::uint8_t>(std::min(freeDays, wanted));
    }
}

// The school at the plan record's capacity: 400 classes, 250 teachers and 2,047 lesson units of
// two to four hours, each class about 15 hours, each teacher about 24; no rooms, no couplings,
// and gaps allowed in the class plans.
std::vector<Ring> buildCapacitySchool(tdaten2& plan)
{
    InitPlanData(plan);
    plan.PlanTitel1 = "Kapazit\xE4t (Benchmark)";
    plan.PlanInfo = "Generierte Schule: 400 Klassen, 250 Lehrkr\xE4" "fte, 2047 Einheiten";
    SetDefaultWeek(plan);
    for (std::size_t d = 1; d <= 5; ++d)
        plan.Stundenart[d][7] = kStundenartNachmittagMP;
    RenumberSlots(plan);
    UpdateMorningHours(plan);
    const char* const subjects[] = {"D", "M", "E", "F", "B", "G", "Ek", "Ku", "Mu", "Ph"};
    for (const char* code : subjects) {
        AddSubject(plan, code);
    }
    for (std::size_t t = 1; t <= kMaxLehrer; ++t) {
        char code[8];
        std::snprintf(code, sizeof code, "L%03zu", t);
        AddTeacher(plan, code);
        plan.Lehrer[t]->Name = code;
        plan.Lehrer[t]->SollStunden = 26;
    }
    for (std::size_t k = 1; k <= kMaxKlassen; ++k) {
        char code[8];
        std::snprintf(code, sizeof code, "K%03zu", k);
        AddClass(plan, code);
        plan.Klassen[k]->Jahrgangsstufe = static_cast<std::uint16_t>(5 + k % 6);
        plan.Klassen[k]->Schuelerzahl = 25;
        // Gaps allowed: the school measures placing at the record's limits, not closing gaps.
        plan.Klassen[k]->Klassenflags = 0x600;
    }
    std::vector<Ring> rings;
    for (std::size_t i = 0; i < kMaxEinheiten; ++i) {
        const std::uint16_t n = AppendLessonUnit(plan);
        TEinheit& e = *plan.Einheiten[n];
        e.Klasse = static_cast<std::uint16_t>(i % kMaxKlassen + 1);
        e.Lehrer = static_cast<std::uint16_t>(i % kMaxLehrer + 1);
        e.Fach = static_cast<std::uint16_t>((i / kMaxKlassen) % std::size(subjects) + 1);
        const int hours = 2 + static_cast<int>(i * 7 % 3);
        e.Wochenstunden = e.KlassenDeputat = e.LehrerDeputat = static_cast<std::uint8_t>(hours);
        rings.push_back(Ring{{n}, hours, false, false});
    }
    return rings;
}

// Takes whole rings out of the plan again until the share of ring hours is open, so that the
// pool and the automatic have lessons to place; each of them had a place the slot test accepts.
int takeOutRings(tdaten2& plan, const std::vector<Ring>& rings, double share, std::uint32_t seed)
{
    std::vector<std::size_t> order(rings.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::mt19937 rng(seed);
    std::shuffle(order.begin(), order.end(), rng);
    int total = 0;
    for (const Ring& r : rings)
        total += r.hours;
    const int wanted = static_cast<int>(total * share);
    int taken = 0;
    for (std::size_t i : order) {
        if (taken >= wanted)
            break;
        const Ring& r = rings[i];
        // The clubs keep their afternoons.
        if (r.afternoonPreferred)
            continue;
        const std::size_t lead = r.units.front();
        for (std::size_t slot = 1; slot <= plan.SlotZahl; ++slot)
            if (IsUnitPlacedAt(plan, lead, slot)) {
                RemoveUnitFromSlot(plan, lead, slot);
                ++taken;
            }
    }
    return taken;
}

// The break supervisions of the example school: the two yards and the hall in both breaks,
// the canteen and the north yard at lunch, on every day. Each duty goes to the teacher the
// supervision window's own rating likes best, the lowest number among equals.
void addSupervisions(tdaten2& plan)
{
    for (const char* name : {"Schulhof Nord", "Schulhof S\xFC" "d", "Pausenhalle", "Mensa"}) {
        if (!InsertSupervisionPlace(plan, std::size_t{plan.AufsichtsorteZahl} + 1))
            return;
        plan.Aufsichtsorte[plan.AufsichtsorteZahl]->Name = name;
    }
    struct Time {
        const char* name;
        int position;
        std::uint8_t period;
        std::vector<std::uint16_t> places;
    };
    const std::vector<Time> times = {{"1. Pause", kAufsichtVor, 3, {1, 2, 3}},
                                     {"2. Pause", kAufsichtVor, 5, {1, 2, 3}},
                                     {"Mittag", kAufsichtNach, 6, {4, 1}}};
    for (const Time& t : times) {
        if (!InsertSupervisionTime(plan, std::size_t{plan.AufsichtszeitenZahl} + 1))
            return;
        TAufsichtszeit& z = *plan.Aufsichtszeiten[plan.AufsichtszeitenZahl];
        z.Name = t.name;
        z.Lage = static_cast<std::uint8_t>(t.position);
        z.Stunde = t.period;
        SetSupervisionTimeFromPeriod(plan, plan.AufsichtszeitenZahl);
        // The lunch break is the period after the sixth; its duty lasts the whole of it.
        if (t.position == kAufsichtNach)
            z.Ende = plan.Stunden[t.period + 1u].Ende;
    }
    for (std::size_t day = 1; day <= plan.TageZahl; ++day)
        for (std::size_t time = 1; time <= times.size(); ++time)
            for (const std::uint16_t place : times[time - 1].places) {
                const std::size_t duty = std::size_t{plan.AufsichtenZahl} + 1;
                if (!InsertSupervisionDuty(plan, duty, nullptr))
                    return;
                TAufsicht& a = plan.Aufsichten[duty];
                a.Ort = place;
                a.Zeit = static_cast<std::uint16_t>(time);
                a.Lage = plan.Aufsichtszeiten[time]->Lage;
                a.Slot = plan.slotAt(day, plan.Aufsichtszeiten[time]->Stunde);
                std::size_t best = 0;
                int bestRating = 0;
                for (std::size_t teacher = 1; teacher <= plan.LehrerZahl; ++teacher) {
                    SupervisionMeasures measures;
                    const std::uint16_t flags = GetSupervisionTeacherFlags(plan, duty, teacher, measures);
                    if (flags & kSupImpossible)
                        continue;
                    const int rating = RateSupervisionTeacher(flags, measures);
                    if (best == 0 || rating > bestRating)
                        best = teacher, bestRating = rating;
                }
                if (best != 0)
                    AssignSupervision(plan, duty, best);
            }
}

struct Stats {
    int units = 0;
    int couplings = 0;
    int hours = 0;
    int placed = 0;
};

Stats statsOf(const tdaten2& plan, const std::vector<Ring>& rings)
{
    Stats s;
    s.units = plan.EinheitenZahl;
    s.couplings = plan.KopplungenZahl;
    for (const Ring& r : rings) {
        s.hours += r.hours;
        s.placed += plan.Einheiten[r.units.front()]->Verplant;
    }
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    int first = 1;
    const std::string option = argc > 1 ? argv[1] : "";
    if (option == "--help" || option == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (option == "--form") {
        static const std::set<std::string> kForms = {"bloecke", "doppel11", "freietage", "teilzeit", "kapazitaet"};
        if (argc < 3 || !kForms.count(argv[2])) {
            std::fprintf(stderr, "make_example_school: --form erwartet eine dieser Formen: bloecke, doppel11, freietage, "
                                 "teilzeit, kapazitaet\n%s", kUsage);
            return 2;
        }
        gForm = argv[2];
        gGymnasium = true;
        first = 3;
    } else if (!option.empty() && option[0] == '-' && option != "--gymnasium" && option != "--gross" && option != "--schwer") {
        std::fprintf(stderr, "make_example_school: unbekannte Option %s\n%s", option.c_str(), kUsage);
        return 2;
    }
    if (argc > first + 1) {
        std::fprintf(stderr, "make_example_school: zu viele Argumente\n%s", kUsage);
        return 2;
    }
    if (argc > 1 && std::string(argv[1]) == "--gymnasium") {
        gGymnasium = true;
        first = 2;
    } else if (argc > 1 && std::string(argv[1]) == "--gross") {
        gGymnasium = gLarge = true;
        first = 2;
    } else if (argc > 1 && std::string(argv[1]) == "--schwer") {
        gGymnasium = gLarge = gHard = true;
        first = 2;
    }
    const std::string formFile = gForm == "kapazitaet" ? "bench/automatic/Kapazitaet.BAL"
                                                       : "bench/automatic/Gymnasium-" + gForm + ".BAL";
    const std::filesystem::path output =
        argc > first ? std::filesystem::path(argv[first])
                     : !gForm.empty() ? std::filesystem::path(formFile)
                     : (gHard ? "bench/automatic/Gymnasium-schwer.BAL"
                        : gLarge ? "bench/automatic/Gymnasium-gross.BAL"
                               : gGymnasium ? "bench/automatic/Gymnasium.BAL" : "examples/Lindenpark.BAL");
    const std::uint32_t seeds = gForm == "kapazitaet" ? 2 : gGymnasium ? 3 * kSeeds : kSeeds;

    auto build = [](tdaten2& plan, SchoolBuilder& builder, std::uint32_t seed, std::size_t pushSteps) {
        HeldSlots held;
        if (gForm == "kapazitaet") {
            builder.rings() = buildCapacitySchool(plan);
        } else {
            builder.build();
            if (gGymnasium)
                prepareGymnasium(plan);
            setDoubleSettings(plan, builder.rings());
            shapeBeforePlacing(plan, builder.rings(), held);
        }
        const int missing = Placer(plan, seed, pushSteps).placeAll(builder.rings());
        shapeAfterPlacing(plan, held);
        return missing;
    };

    // The first seed whose greedy run places everything, else the one that leaves the fewest
    // hours without a place; only that one pushes lessons about for the rest.
    std::uint32_t bestSeed = 1;
    int bestMissing = 1 << 30;
    for (std::uint32_t seed = 1; seed <= seeds && bestMissing > 0; ++seed) {
        auto plan = std::make_unique<tdaten2>();
        SchoolBuilder builder(*plan);
        const int missing = build(*plan, builder, seed, 0);
        if (missing < bestMissing) {
            bestMissing = missing;
            bestSeed = seed;
        }
        FreePlanData(*plan);
    }

    auto plan = std::make_unique<tdaten2>();
    SchoolBuilder builder(*plan);
    const int unplaced = build(*plan, builder, bestSeed, bestMissing > 0 ? 40000 : 0);
    if (unplaced > 0)
        std::fprintf(stderr, "make_example_school: %d ring hours found no place\n", unplaced);
    const int taken = takeOutRings(*plan, builder.rings(), gGymnasium ? 0.25 : 0.12, bestSeed);
    RecountPlacedHours(*plan);
    RecountRoomOccupancy(*plan);
    RecountAllHours(*plan);
    // The pool places a class up to its target hours: here its weekly hours.
    for (std::size_t k = 1; k <= plan->KlassenZahl; ++k)
        if ((plan->Klassen[k]->Klassenflags & 0x80) == 0)
            plan->Klassen[k]->Zieldeputat = plan->Klassen[k]->Deputatstunden;
    if (!gGymnasium)
        addSupervisions(*plan);
    if (gForm == "kapazitaet") {
        // Titles set by the builder.
    } else if (!gForm.empty()) {
        plan->PlanTitel1 = "Gymnasium " + gForm + " (Benchmark)";
        plan->PlanInfo = "Generierte Schule: 30 Klassen und die Oberstufe, 80 Lehrkr\xE4" "fte, Form " + gForm;
    } else if (gHard) {
        plan->PlanTitel1 = "Gymnasium schwer (Benchmark)";
        plan->PlanInfo = "Generierte Schule: 36 Klassen und die Oberstufe, 110 Lehrkr\xE4" "fte mit vielen Sperrzeiten";
    } else if (gLarge) {
        plan->PlanTitel1 = "Gymnasium gro\xDF (Benchmark)";
        plan->PlanInfo = "Generierte Schule: 36 Klassen und die Oberstufe, 110 Lehrkr\xE4" "fte";
    } else if (gGymnasium) {
        plan->PlanTitel1 = "Gymnasium (Benchmark)";
        plan->PlanInfo = "Generierte Schule: 30 Klassen und die Oberstufe, 80 Lehrkr\xE4" "fte";
    }
    const Stats s = statsOf(*plan, builder.rings());
    // A load puts the lead units of the couplings first and links each ring by the new unit
    // numbers; the order of a ring decides which of two units of one teacher in a coupling the
    // teacher's plan shows. Written in that order already, the example reads back as it is saved.
    ReorderUnitsByCoupling(*plan);

    if (!WritePlanTextFile(*plan, output)) {
        std::fprintf(stderr, "make_example_school: %s could not be written\n", output.c_str());
        return 1;
    }
    int teacherHours = 0;
    int coupledHours = 0;
    for (std::size_t u = 1; u <= plan->EinheitenZahl; ++u) {
        teacherHours += plan->Einheiten[u]->Wochenstunden;
        coupledHours += plan->Einheiten[u]->Kopplung != 0 ? plan->Einheiten[u]->Wochenstunden : 0;
    }
    std::printf("%s: %d classes, %d teachers, %d subjects, %d rooms, %d lesson units in %zu couplings "
                "(%d rings), %d of %d ring hours placed (%d taken out for the automatic), %d teacher hours (%d coupled)\n",
                output.c_str(), plan->KlassenZahl, plan->LehrerZahl, plan->FaecherZahl, plan->RaeumeZahl, s.units,
                static_cast<std::size_t>(s.couplings), static_cast<int>(builder.rings().size()), s.placed, s.hours, taken,
                teacherHours, coupledHours);
    for (std::size_t t = 1; t <= plan->LehrerZahl; ++t) {
        const TLehrer& l = *plan->Lehrer[t];
        if (l.Wochenstunden > l.SollStunden + 2)
            std::printf("  %s: %d hours for %d\n", std::string(l.Kuerzel).c_str(), l.Wochenstunden, l.SollStunden);
    }

    // The file must read back without a single complaint, and its placed plan must be free of
    // collisions and broken rules.
    auto check = std::make_unique<tdaten2>();
    std::vector<std::string> messages;
    const bool ok = ReadPlanFile(*check, output, &messages);
    for (const std::string& m : messages)
        std::fprintf(stderr, "  %s\n", m.c_str());
    if (!ok || !messages.empty() || check->EinheitenZahl != plan->EinheitenZahl) {
        std::fprintf(stderr, "make_example_school: the written file does not read back cleanly\n");
        return 1;
    }
    // Opening and saving the example must change nothing: it is written in the form a load
    // gives, and that form must read back to itself.
    const PlanFileSettings settings = CurrentPlanFileSettings();
    const std::string loadedForm = BuildPlanText(*check, settings);
    if (!WritePlanTextFile(*check, output, settings)) {
        std::fprintf(stderr, "make_example_school: %s could not be written\n", output.c_str());
        return 1;
    }
    {
        auto again = std::make_unique<tdaten2>();
        std::vector<std::string> againMessages;
        if (!ReadPlanFile(*again, output, &againMessages) || BuildPlanText(*again, settings) != loadedForm) {
            std::fprintf(stderr, "make_example_school: the written file does not read back to itself\n");
            return 1;
        }
        FreePlanData(*again);
    }
    // The layouts of the default print menu are shipped beside the example school.
    if (!gGymnasium)
        for (const ShippedLayout& shipped : ShippedLayouts()) {
            tdruckformat2 layout;
            const std::filesystem::path file = output.parent_path() / shipped.exampleFile;
            if (!shipped.make(layout) || !SavePrintLayout(*check, layout, file)) {
                std::fprintf(stderr, "make_example_school: %s could not be written\n", file.c_str());
                return 1;
            }
            FreePrintLayout(layout);
        }
    RecountAllHours(*check);
    const plantool::PlacedPlanReport report = plantool::CheckPlacedPlan(*check);
    if (!report.problems.empty()) {
        std::fprintf(stderr, "make_example_school: the placed plan read back has problems:\n%s",
                     plantool::FormatPlacedPlanReport(*check, report).c_str());
        return 1;
    }
    return 0;
}
