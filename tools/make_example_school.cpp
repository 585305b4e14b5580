// Writes the example plan of examples/: a Gymnasium of 24 classes with its teachers, subjects,
// rooms, lesson units with couplings, and a timetable placed by a simple greedy search that
// keeps teachers, classes (by the slot test) and rooms free of collisions. Run once; its output is committed.
//
//   make_example_school [output file]
//   make_example_school --gymnasium [output file]
//
// The second form writes the larger school of the benchmarks (bench/automatic/Gymnasium.BAL):
// 30 classes in years 5 to 10, 80 teachers, blocked periods of part-time teachers, double
// periods kept as double-period settings of the units, and each class's weekly hours as its
// target hours.

#include "placement/slot_test.h"

#include "planfile/plan_loading.h"
#include "planfile/plan_text_reader.h"
#include "planfile/plan_text_writer.h"

#include "plandata/coupling_rings.h"
#include "plandata/hour_counts.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/unit_counts.h"
#include "plandata/week_grid.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace korva;

namespace {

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

const RoomDef kRooms[] = {
    {"TH1", "Turnhalle 1", 32, 1},   {"TH2", "Turnhalle 2", 32, 1},      {"TH3", "Turnhalle 3", 32, 1},
    {"Ph1", "Physiksaal 1", 32, 2},  {"Ph2", "Physiksaal 2", 30, 2},     {"Ch1", "Chemiesaal", 30, 3},
    {"Bio1", "Biologiesaal", 30, 4}, {"Inf1", "Informatikraum 1", 16, 5}, {"Inf2", "Informatikraum 2", 16, 5},
    {"Ku1", "Kunstsaal 1", 30, 6},   {"Ku2", "Kunstsaal 2", 30, 6},      {"Mu1", "Musiksaal 1", 32, 7},
    {"Mu2", "Musiksaal 2", 32, 7},   {"SR1", "Seminarraum", 28, 8},      {"Aula", "Aula", 120, 8},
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
    {9, {{"D", 3}, {"M", 4}, {"E", 3}, {"Ph", 2}, {"C", 2}, {"B", 2}, {"G", 2}, {"Sk", 1}, {"WR", 2}, {"Ku", 1}, {"Mu", 1}}},
    {10, {{"D", 3}, {"M", 4}, {"E", 3}, {"Ph", 2}, {"C", 2}, {"B", 2}, {"G", 2}, {"Ek", 1}, {"Sk", 1}, {"WR", 1}, {"Ku", 1}, {"Mu", 1}}},
};
// Lessons in two halves of the class at the same time: intensive lessons and practicals.
const std::map<int, std::vector<std::string>> kHalfClassSubjects = {
    {5, {"D", "M", "E"}}, {6, {"M", "E", "D"}}, {7, {"D", "M", "E"}},
    {8, {"M", "E", "Ph"}}, {9, {"B", "D", "C", "E"}}, {10, {"Inf", "M", "Ph", "E"}},
};
const std::map<int, int> kSportHours = {{5, 3}, {6, 3}, {7, 2}, {8, 2}, {9, 2}, {10, 2}};
const std::map<int, int> kLanguageHours = {{6, 4}, {7, 4}, {8, 3}, {9, 3}, {10, 3}};

struct ClassDef {
    std::string code;
    int year;
};

// The larger school of the benchmarks instead of the example school.
bool gGymnasium = false;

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
    for (const RoomDef& r : kRooms) {
        AddRoom(m_plan, r.code);
        TRaum& room = *m_plan.Raeume[m_plan.RaeumeZahl];
        room.Langname = r.name;
        room.Platzzahl = static_cast<std::uint16_t>(r.seats);
        room.Verwendung = 4; // subject room
    }
    for (int g = 1; g <= 8; ++g) {
        AllocSubjectRoomGroup(m_plan, static_cast<std::size_t>(g));
        TFachraumgruppe& group = *m_plan.Fachraumgruppen[static_cast<std::size_t>(g)];
        for (std::size_t r = 0; r < std::size(kRooms); ++r)
            if (kRooms[r].group == g)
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
        {"NW", 3, {"B", "B", "C", "Ph", "Inf"}},
        {"G", 2, {"G", "G", "G"}},
        {"Sk", 1, {"Sk", "Sk", "Sk"}},
        {"EkWR", 2, {"Ek", "Ek", "WR", "WR"}},
        {"Rel", 2, {"K", "K", "Ev", "Eth"}},
        {"Sp", 2, {"Spm", "Spm", "Spw", "Spw"}},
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
constexpr std::uint32_t kSeeds = 24;

class Placer {
public:
    Placer(tdaten2& plan, std::uint32_t seed) : m_plan(plan), m_rng(seed) {}

    // Places every ring's hours where its teachers, classes and rooms are free; returns the
    // hours that found no place.
    int placeAll(std::vector<Ring> rings);

private:
    struct Booking {
        std::size_t teacher;
        std::size_t room;
    };
    struct Choice {
        std::size_t first = 0;
        std::size_t second = 0; // the double period's second slot, or 0
    };
    Choice choose(const Ring& ring, bool asDouble, const std::set<int>& daysUsed);
    // Hours still open get a place where one other lesson can make room by moving elsewhere.
    int repair(const std::vector<Ring>& rings, std::vector<int>& missing);
    std::set<int> daysOf(const Ring& ring) const;
    void unplace(const Ring& ring, std::size_t slot);
    bool canPlace(const Ring& ring, std::size_t slot, std::vector<Booking>& rooms) const;
    void place(const Ring& ring, std::size_t slot, const std::vector<Booking>& rooms);
    int score(const Ring& ring, int day, int period, const std::set<int>& daysUsed) const;
    bool isLower(const Ring& ring) const;

    tdaten2& m_plan;
    mutable std::mt19937 m_rng;
};

bool Placer::isLower(const Ring& ring) const
{
    return m_plan.Klassen[m_plan.Einheiten[ring.units.front()]->Klasse]->Jahrgangsstufe <= 7;
}

bool Placer::canPlace(const Ring& ring, std::size_t slot, std::vector<Booking>& rooms) const
{
    rooms.clear();
    // Teachers and classes of the whole ring free, by the planner's own slot test.
    if (!CanPlaceUnitAtSlot(m_plan, SetzTest::Klassen | SetzTest::Lehrer, ring.units.front(),
                            static_cast<std::uint8_t>(slot)))
        return false;
    // A free room of the subject's group for each teacher who needs one.
    std::set<std::size_t> teachers;
    std::set<std::size_t> usedRooms;
    for (std::uint16_t u : ring.units) {
        const TEinheit& e = *m_plan.Einheiten[u];
        if (!teachers.insert(e.Lehrer).second || e.Fachraumgruppe == 0)
            continue;
        const TFachraumgruppe& group = *m_plan.Fachraumgruppen[e.Fachraumgruppe];
        std::size_t free = 0;
        for (std::size_t i = 1; i <= group.Anzahl && !free; ++i) {
            const std::size_t r = group.Raeume[i];
            const TRaumbelegung& b = m_plan.Raeume[r]->Belegung[slot];
            if (b.Lehrer == 0 && b.Anzahl == 0 && !usedRooms.count(r))
                free = r;
        }
        if (!free)
            return false;
        usedRooms.insert(free);
        rooms.push_back({e.Lehrer, free});
    }
    return true;
}

void Placer::place(const Ring& ring, std::size_t slot, const std::vector<Booking>& rooms)
{
    PlacePlanEntryFromFile(m_plan, ring.units.front(), slot, 0, 1);
    for (const Booking& b : rooms)
        AssignRoomAtSlot(m_plan, b.room, b.teacher, slot, kRoomModeAdd, 0);
}

int Placer::score(const Ring& ring, int day, int period, const std::set<int>& daysUsed) const
{
    int s = static_cast<int>(m_rng() % kNoise);
    if (daysUsed.count(day))
        s += 60;
    if (ring.afternoonPreferred)
        s += period >= 8 ? 0 : 80;
    else if (period >= 8)
        s += ring.afternoonsOk ? 25 : 70;
    if (isLower(ring) && period >= 8)
        s += 30;
    s += period * 2;
    // Keep the classes' mornings without gaps.
    for (std::uint16_t u : ring.units) {
        const tkla2& k = *m_plan.Klassen[m_plan.Einheiten[u]->Klasse];
        if (period <= 6)
            for (int p = 1; p < period; ++p)
                if (k.Plan[m_plan.slotAt(day, p)] == 0)
                    s += 4;
    }
    return s;
}

Placer::Choice Placer::choose(const Ring& ring, bool asDouble, const std::set<int>& daysUsed)
{
    static const int periods[] = {1, 2, 3, 4, 5, 6, 8, 9};
    std::vector<Booking> rooms;
    int bestScore = 1 << 30;
    Choice best;
    for (int day = 1; day <= 5; ++day) {
        for (int period : periods) {
            if (period >= 8 && day == 5) // Friday afternoons stay free
                continue;
            // Both periods of a double lie in one block, without a break between them.
            if (asDouble && (period == 2 || period == 4 || period == 6 || period == 9))
                continue;
            const std::size_t slot = m_plan.slotAt(day, period);
            if (!slot || !canPlace(ring, slot, rooms))
                continue;
            const std::size_t second = asDouble ? m_plan.slotAt(day, period + 1) : 0;
            if (asDouble && (!second || !canPlace(ring, second, rooms)))
                continue;
            const int s = score(ring, day, period, daysUsed);
            if (s < bestScore) {
                bestScore = s;
                best = Choice{slot, second};
            }
        }
    }
    return best;
}

std::set<int> Placer::daysOf(const Ring& ring) const
{
    std::set<int> days;
    const TEinheit& e = *m_plan.Einheiten[ring.units.front()];
    for (std::size_t slot = 1; slot <= m_plan.SlotZahl; ++slot)
        if (m_plan.Lehrer[e.Lehrer]->Plan[slot] > 0 && m_plan.Klassen[e.Klasse]->Plan[slot] > 0
            && AreInSameCoupling(m_plan, static_cast<std::size_t>(m_plan.Lehrer[e.Lehrer]->Plan[slot]), ring.units.front()))
            days.insert(m_plan.SlotTag[slot]);
    return days;
}

void Placer::unplace(const Ring& ring, std::size_t slot)
{
    ClearEntityAtSlot(m_plan, 2, m_plan.Einheiten[ring.units.front()]->Lehrer, slot);
}

int Placer::repair(const std::vector<Ring>& rings, std::vector<int>& missing)
{
    std::map<std::size_t, std::size_t> ringOfUnit;
    for (std::size_t r = 0; r < rings.size(); ++r)
        for (std::uint16_t u : rings[r].units)
            ringOfUnit[u] = r;
    static const int periods[] = {1, 2, 3, 4, 5, 6, 8, 9};
    int repaired = 0;
    std::vector<Booking> rooms;
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const Ring& ring = rings[r];
        for (int day = 1; day <= 5 && missing[r] > 0; ++day) {
            for (int period : periods) {
                if (missing[r] == 0 || (period >= 8 && day == 5))
                    continue;
                const std::size_t slot = m_plan.slotAt(day, period);
                // The one ring in the way.
                std::set<std::size_t> blockers;
                for (std::uint16_t u : ring.units) {
                    const TEinheit& e = *m_plan.Einheiten[u];
                    for (std::int16_t entry : {m_plan.Lehrer[e.Lehrer]->Plan[slot], m_plan.Klassen[e.Klasse]->Plan[slot]})
                        if (entry > 0)
                            blockers.insert(ringOfUnit[static_cast<std::size_t>(entry)]);
                }
                if (blockers.size() != 1 || *blockers.begin() == r)
                    continue;
                const Ring& other = rings[*blockers.begin()];
                unplace(other, slot);
                if (!canPlace(ring, slot, rooms)) {
                    canPlace(other, slot, rooms);
                    place(other, slot, rooms);
                    continue;
                }
                place(ring, slot, rooms);
                Ring single = other;
                single.doubles = false;
                const Choice c = choose(single, false, daysOf(other));
                if (c.first) {
                    canPlace(single, c.first, rooms);
                    place(single, c.first, rooms);
                    --missing[r];
                    ++repaired;
                } else {
                    unplace(ring, slot);
                    canPlace(other, slot, rooms);
                    place(other, slot, rooms);
                }
            }
        }
    }
    return repaired;
}

int Placer::placeAll(std::vector<Ring> rings)
{
    // The biggest couplings first, the double periods before the singles.
    std::stable_sort(rings.begin(), rings.end(), [](const Ring& a, const Ring& b) {
        const std::size_t wa = a.units.size() * 10 + a.hours + (a.doubles ? 5 : 0);
        const std::size_t wb = b.units.size() * 10 + b.hours + (b.doubles ? 5 : 0);
        return wa > wb;
    });
    std::vector<int> missing(rings.size(), 0);
    std::vector<Booking> rooms;
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const Ring& ring = rings[r];
        std::set<int> daysUsed;
        int left = ring.hours;
        while (left > 0) {
            Choice c = choose(ring, ring.doubles && left >= 2, daysUsed);
            if (!c.first)
                c = choose(ring, false, daysUsed);
            if (!c.first) {
                missing[r] = left;
                break;
            }
            for (std::size_t slot : {c.first, c.second}) {
                if (!slot)
                    continue;
                canPlace(ring, slot, rooms);
                place(ring, slot, rooms);
                --left;
            }
            daysUsed.insert(m_plan.SlotTag[c.first]);
        }
    }
    while (repair(rings, missing) > 0) {
    }
    int total = 0;
    for (int m : missing)
        total += m;
    return total;
}

// The larger school: part-time teachers keep two periods of one day free (blocked cells),
// and the units placed as doubles carry their double-period settings.
void prepareGymnasium(tdaten2& plan, const std::vector<Ring>& rings)
{
    for (std::size_t t = 7; t <= plan.LehrerZahl; t += 7) {
        const std::size_t day = t % 5 + 1;
        for (std::size_t period : {1u, 2u})
            if (const std::size_t slot = plan.slotAt(day, period))
                plan.Lehrer[t]->Plan[slot] = -1;
    }
    for (const Ring& r : rings) {
        if (!r.doubles || r.hours < 2)
            continue;
        for (std::uint16_t u : r.units) {
            TEinheit& e = *plan.Einheiten[u];
            e.MinDoppelstunden = static_cast<std::uint8_t>(r.hours / 2);
            e.MaxDoppelstunden = static_cast<std::uint8_t>(r.hours / 2);
            e.MaxProTag = 2;
        }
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
    if (argc > 1 && std::string(argv[1]) == "--gymnasium") {
        gGymnasium = true;
        first = 2;
    }
    const std::filesystem::path output =
        argc > first ? argv[first] : (gGymnasium ? "bench/automatic/Gymnasium.BAL" : "examples/Lindenpark.BAL");
    const std::uint32_t seeds = gGymnasium ? 4 : kSeeds;

    // The seed whose greedy run leaves the fewest hours open.
    std::uint32_t bestSeed = 1;
    int bestMissing = 1 << 30;
    for (std::uint32_t seed = 1; seed <= seeds; ++seed) {
        auto plan = std::make_unique<tdaten2>();
        SchoolBuilder builder(*plan);
        builder.build();
        if (gGymnasium)
            prepareGymnasium(*plan, builder.rings());
        const int missing = Placer(*plan, seed).placeAll(builder.rings());
        if (missing < bestMissing) {
            bestMissing = missing;
            bestSeed = seed;
        }
        FreePlanData(*plan);
    }

    auto plan = std::make_unique<tdaten2>();
    SchoolBuilder builder(*plan);
    builder.build();
    if (gGymnasium)
        prepareGymnasium(*plan, builder.rings());
    Placer(*plan, bestSeed).placeAll(builder.rings());
    RecountPlacedHours(*plan);
    RecountRoomOccupancy(*plan);
    RecountAllHours(*plan);
    if (gGymnasium) {
        plan->PlanTitel1 = "Gymnasium (Benchmark)";
        plan->PlanInfo = "Generierte Schule: 30 Klassen und die Oberstufe, 80 Lehrkr\xE4" "fte";
        // The pool places a class up to its target hours: here its weekly hours.
        for (std::size_t k = 1; k <= plan->KlassenZahl; ++k)
            if ((plan->Klassen[k]->Klassenflags & 0x80) == 0)
                plan->Klassen[k]->Zieldeputat = plan->Klassen[k]->Deputatstunden;
    }
    const Stats s = statsOf(*plan, builder.rings());

    if (!WritePlanTextFile(*plan, output)) {
        std::fprintf(stderr, "make_example_school: %s could not be written\n", output.c_str());
        return 1;
    }
    std::printf("%s: %d classes, %d teachers, %d subjects, %d rooms, %d lesson units in %zu couplings "
                "(%d rings), %d of %d ring hours placed\n",
                output.c_str(), plan->KlassenZahl, plan->LehrerZahl, plan->FaecherZahl, plan->RaeumeZahl, s.units,
                static_cast<std::size_t>(s.couplings), static_cast<int>(builder.rings().size()), s.placed, s.hours);

    for (std::size_t r = 1; r <= plan->RaeumeZahl; ++r)
        for (std::size_t slot = 1; slot <= plan->SlotZahl; ++slot)
            if (plan->Raeume[r]->Belegung[slot].Anzahl > 1) {
                std::fprintf(stderr, "make_example_school: room %zu booked twice at slot %zu\n", r, slot);
                return 1;
            }
    for (std::size_t t = 1; t <= plan->LehrerZahl; ++t) {
        const TLehrer& l = *plan->Lehrer[t];
        if (l.Wochenstunden > l.SollStunden + 2)
            std::printf("  %s: %d hours for %d\n", std::string(l.Kuerzel).c_str(), l.Wochenstunden, l.SollStunden);
    }

    // The file must read back without a single complaint.
    auto check = std::make_unique<tdaten2>();
    std::vector<std::string> messages;
    const bool ok = ReadPlanFile(*check, output, &messages);
    for (const std::string& m : messages)
        std::fprintf(stderr, "  %s\n", m.c_str());
    if (!ok || !messages.empty() || check->EinheitenZahl != plan->EinheitenZahl) {
        std::fprintf(stderr, "make_example_school: the written file does not read back cleanly\n");
        return 1;
    }
    return 0;
}
