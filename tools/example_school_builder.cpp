// The example school and the schools of the benchmarks as make_example_school builds them:
// subjects, rooms, teachers, classes and their lesson units in rings of couplings.

#include "example_school.h"

#include "plandata/plan_lifecycle.h"
#include "plandata/week_grid.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace korva;

namespace example_school {
namespace {

// One row for each subject. buildSubjectsAndRooms copies it into the plan, and the code is the key
// by which the tables below and subject() refer to the subject, so a code used there has to appear
// here.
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

// The group is one of the subject room group numbers 1 to 8. Rooms have no number of their own
// here: the position in the joined list gives it.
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

// The hours serve both as the weekly target written to the plan and as the budget that pickTeacher
// draws down while lessons are handed out.
struct TeacherDef {
    const char* surname;
    const char* firstName;
    bool female;
    int hours;
    std::vector<std::string> subjects; // "Sp" is Spm or Spw by the teacher's sex
};

// The order matters. Teachers are numbered as they are added, buildTeachers gives its special
// functions to fixed numbers, and a short name depends on which ones earlier teachers have taken.
// The further lists are appended behind this one, so its numbers stay the same in every school
// size.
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
// Read with at(), which throws for a missing year, so every year from 5 to 10 needs an entry.
const std::map<int, int> kSportHours = {{5, 3}, {6, 3}, {7, 2}, {8, 2}, {9, 2}, {10, 2}};
// Year 5 is left out on purpose: buildLowerSchool asks count() first and makes no second language
// ring for a year without an entry.
const std::map<int, int> kLanguageHours = {{6, 4}, {7, 4}, {8, 3}, {9, 3}, {10, 3}};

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
    // Built on the first call and kept from then on, so the returned reference stays valid and the
    // two iterators buildTeachers takes from separate calls belong to the same vector.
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
        // Even indices are women and odd ones men, which agrees with the alternating first names
        // because ten is even. The 15 subject pairs come round twice, and 15 being odd, each pair
        // goes to one woman and one man: the pair Sp and Ek falls on index 5, a man for Spm, and
        // on index 20, a woman for Spw. Indices 5, 11, 17, 23 and 29 work 16 hours, the others 24.
        for (std::size_t i = 0; i < 30; ++i)
            list.push_back({surnames[i], firstNames[i % 10], i % 2 == 0, i % 6 == 5 ? 16 : 24, pairs[i % pairs.size()]});
        return list;
    }();
    return teachers;
}

// Works on single Windows-1252 bytes. The small umlauts and the sharp s become two letters, so
// K\xF6hler gives KOEHLER and the result may be longer than the input. Other bytes from 128 up
// pass through unchanged, capital umlauts among them.
std::string upperAscii(const std::string& text)
{
    std::string out;
    for (char c : text) {
        // Where char is signed, 0xE4 would be negative: the comparisons below would never match
        // and std::toupper would get a value outside its range.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u == 0xE4) out += "AE";
        else if (u == 0xF6) out += "OE";
        else if (u == 0xFC) out += "UE";
        else if (u == 0xDF) out += "SS";
        else out += static_cast<char>(u < 128 ? std::toupper(u) : u);
    }
    return out;
}

} // namespace

// The order of the steps counts. InitPlanData comes before anything is added; lesson units need
// the subject numbers, the teachers with their hours and the classes; setPupilNumbers reads the
// finished rings; openAfternoons needs the week's slots and all the teachers and classes.
// buildLowerSchool also starts the upper school and the clubs.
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
    // The test on year 5 stands in the loop condition, so in the large school these classes fail
    // it on the first day and keep their afternoons blocked. Elsewhere a slot is opened only if
    // slotAt finds one, 0 meaning none, and only if it is still blocked; any other entry is kept.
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
    // Estimates how many pupils of its class one unit takes. The order of the tests matters: upper
    // school courses also carry a group name, so without the earlier test on flag 0x40 each would
    // count as half of the 84 or 78 pupils instead of 21. The casts to int give every return the
    // same type, which the deduced return type of the lambda requires.
    const auto share = [&](const TEinheit& e) {
        const tkla2& k = *m_plan.Klassen[e.Klasse];
        const std::string subj = m_plan.Faecher[e.Fach]->Kuerzel;
        if (k.Klassenflags & 0x80)
            return 18;
        if (k.Klassenflags & 0x40)
            return 21;
        // A named group in years 5 to 10 is a half class. Rounding up makes 14 of 27 pupils, so
        // the larger half is the one compared with the seats.
        if (!std::string(e.KlassenBezeichner).empty())
            return (k.Schuelerzahl + 1) / 2;
        if (subj == "Spm")
            return static_cast<int>(k.SchuelerzahlMaennlich);
        if (subj == "Spw")
            return static_cast<int>(k.SchuelerzahlWeiblich);
        // The three shares add up to 100 percent, but each is rounded down: a class of 27 gives
        // 14, 6 and 5, together 25. They are estimates for the room test, not an exact division of
        // the class.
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
    // Two passes for each ring, because a teacher's total is known only after all units have been
    // seen. Units of one teacher in one ring are one group from several classes, and each of them
    // gets the whole sum: ethics for four classes of 28 counts 5 pupils from each, so all four
    // units say 20. The sum is capped at 255 since the field holds one byte.
    for (const Ring& r : m_rings) {
        std::map<std::uint16_t, int> pupils;
        for (std::uint16_t u : r.units)
            pupils[m_plan.Einheiten[u]->Lehrer] += share(*m_plan.Einheiten[u]);
        for (std::uint16_t u : r.units)
            m_plan.Einheiten[u]->Schuelerzahl =
                static_cast<std::uint8_t>(std::min(255, pupils[m_plan.Einheiten[u]->Lehrer]));
    }
}

// Shapes the default week into five days with lunch in period 7 and gives the ten periods their
// names and times.
void SchoolBuilder::buildWeek()
{
    SetDefaultWeek(m_plan);
    // Period 7 is the lunch break; breaks before periods 3 and 5.
    for (std::size_t d = 1; d <= 5; ++d) {
        m_plan.Stundenart[d][7] = kStundenartNachmittagMP;
        // Bit p - 1 stands for a break before period p, so bits 2 and 4 mean periods 3 and 5. The
        // times below agree: period 2 ends at 565 and period 3 begins at 585, period 4 ends at 675
        // and period 5 begins at 690.
        m_plan.Tage[d].Pausen = (1u << 2) | (1u << 4);
    }
    // Called once all five days have their period kinds, so that the slots and morning hours are
    // worked out from the finished week. openAfternoons later finds its slots through slotAt.
    RenumberSlots(m_plan);
    UpdateMorningHours(m_plan);
    // Minutes after midnight, so 475 is 7:55. The leading 0 is a filler that lets the index equal
    // the period number. Each period lasts 45 minutes and the last ends at 960, which is 16:00.
    const std::uint16_t begins[] = {0, 475, 520, 585, 630, 690, 735, 780, 825, 870, 915};
    for (std::size_t p = 1; p <= 10; ++p) {
        m_plan.Stunden[p].Kuerzel = std::to_string(p);
        m_plan.Stunden[p].Name = std::to_string(p) + ". Stunde";
        m_plan.Stunden[p].Beginn = begins[p];
        m_plan.Stunden[p].Ende = static_cast<std::uint16_t>(begins[p] + 45);
    }
    // Replaces the name the loop has just given to period 7, so it has to come after it. The short
    // name stays 7.
    m_plan.Stunden[7].Name = "Mittagspause";
}

void SchoolBuilder::buildSubjectsAndRooms()
{
    for (const SubjectDef& s : kSubjects) {
        AddSubject(m_plan, s.code);
        // AddSubject appends, so the count is now the number of the new subject. The map entry
        // made below lets unit() get from a code to this number.
        const std::uint16_t n = m_plan.FaecherZahl;
        TFach& f = *m_plan.Faecher[n];
        f.Langname = s.name;
        f.Planname = s.code;
        f.Farbe = s.colour;
        f.Fachraumgruppe = static_cast<std::uint8_t>(s.roomGroup);
        m_subjects[s.code] = n;
    }
    // The base rooms always come first, so their numbers are the same in every school size; the
    // larger schools only append.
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
        // Room numbers start at 1, so index r means room r + 1. This holds only because the rooms
        // were added in exactly this order to a plan that had none. Group 1 of the smallest school
        // gets rooms 1, 2 and 3; with the second list TH4 at index 15 joins as room 16. Anzahl is
        // raised before it is used, so the entries of a group also begin at index 1.
        for (std::size_t r = 0; r < rooms.size(); ++r)
            if (rooms[r].group == g)
                group.Raeume[++group.Anzahl] = static_cast<std::uint16_t>(r + 1);
    }
    m_plan.FachraumgruppenZahl = 8;
}

// Enters the teachers in list order and fills the three tables pickTeacher works from: the hours
// left, the sex and the subjects each one can teach.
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
        // The first candidate not yet taken wins. For Scholz, SCH is already used, the second
        // candidate is SCH again because the first name begins with H, and the third, the first
        // letter with the third and fourth, gives SHO. A surname needs at least two letters, since
        // substr(2, 2) throws on a shorter one.
        for (const std::string& candidate : {s.substr(0, 3), s.substr(0, 2) + v.substr(0, 1), s.substr(0, 1) + s.substr(2, 2),
                                             s.substr(0, 4), s.substr(0, 3) + v.substr(0, 1), s.substr(0, 2) + v.substr(0, 2)}) {
            if (!used.count(candidate)) {
                code = candidate;
                break;
            }
        }
        // Stored in capitals, before the loop below lowers the letters, because the candidates are
        // compared in capitals.
        used.insert(code);
        // Short names are written with one capital, as the school's lists have them.
        for (std::size_t i = 1; i < code.size(); ++i)
            code[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(code[i])));
        AddTeacher(m_plan, code);
        const std::uint16_t n = m_plan.LehrerZahl;
        TLehrer& l = *m_plan.Lehrer[n];
        l.Name = t.surname;
        l.Vorname = t.firstName;
        // Cut to seven characters. The text has one byte for each character, so the cut cannot
        // split an umlaut.
        l.Planname = std::string(t.surname).substr(0, 7);
        l.Anrede = t.female ? 1 : 2;
        l.SollStunden = static_cast<std::uint16_t>(t.hours);
        l.UPZ = t.hours;
        m_hoursLeft[n] = t.hours;
        m_female[n] = t.female;
        // Sp becomes Spw for a woman and Spm for a man, so girls' groups are given to women and
        // boys' groups to men.
        for (const std::string& subj : t.subjects)
            m_teaches[n].insert(subj == "Sp" ? (t.female ? "Spw" : "Spm") : subj);
    }
    // Directorate and staff council.
    m_plan.Lehrer[2]->Funktion = 1;
    m_plan.Lehrer[12]->Funktion = 1;
    m_plan.Lehrer[16]->Funktion = 2;
    m_plan.Lehrer[27]->Funktion = 2;
}

// Adds years 5 to 10, then the two course years, then the pseudo class for the clubs. The smallest
// school has 22 ordinary classes, the larger one 30 and the large one 36; gLarge is tested first
// and wins if both flags are set.
void SchoolBuilder::buildClasses()
{
    const std::vector<std::pair<int, int>> years =
        gLarge ? std::vector<std::pair<int, int>>{{5, 6}, {6, 6}, {7, 6}, {8, 6}, {9, 6}, {10, 6}} :
        gGymnasium ? std::vector<std::pair<int, int>>{{5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 5}, {10, 5}}
                   : std::vector<std::pair<int, int>>{{5, 4}, {6, 4}, {7, 4}, {8, 4}, {9, 3}, {10, 3}};
    // The fixed seed gives the same pupil numbers on every run. The standard lays down the output
    // of mt19937 exactly, and the plain remainder avoids the distributions, whose results may
    // differ between libraries.
    std::mt19937 rng(11);
    for (auto [year, count] : years) {
        for (int i = 0; i < count; ++i) {
            const std::string code = std::to_string(year) + static_cast<char>('a' + i);
            AddClass(m_plan, code);
            tkla2& k = *m_plan.Klassen[m_plan.KlassenZahl];
            k.Langname = "Klasse " + code;
            k.Jahrgangsstufe = static_cast<std::uint16_t>(year);
            // Gives 25 to 31 pupils, which fits the 32 seats of the smaller subject rooms. The
            // girls are half of them, give or take one: 27 pupils mean 12 to 14 girls and the rest
            // boys. The two draws for each class come from one sequence, so another draw in
            // between would change all later classes.
            k.Schuelerzahl = static_cast<std::uint16_t>(25 + rng() % 7);
            k.SchuelerzahlWeiblich = static_cast<std::uint16_t>(k.Schuelerzahl / 2 + rng() % 3 - 1);
            k.SchuelerzahlMaennlich = static_cast<std::uint16_t>(k.Schuelerzahl - k.SchuelerzahlWeiblich);
            // Has to follow each AddClass, here and below: buildLowerSchool takes entry i as class
            // number i + 1.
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
    // Year 0 marks the clubs for buildLowerSchool, which sends this class to buildClubs.
    m_classDefs.push_back({"AG", 0});
}

// Appends one lesson unit and records it in the two tables pickTeacher looks at. It books no
// hours, as pickTeacher has done that already, so several units may share one pick. Callers that
// need a group name or another room group set it on the returned number afterwards.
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
    // Keeps pickTeacher from choosing the same teacher again for this class and subject. So the
    // two half groups in German go to other teachers than the German lessons of the whole class.
    m_units.insert({teacher, klasse, subjectCode});
    return n;
}

// Chooses the teacher for one group and books its hours. Candidates teach the subject, are not in
// busy and have no unit yet in this subject and class. The score is the hours left after the
// booking, plus 6 for someone who already teaches the class: with 10 hours left a stranger scores
// 6 for a 4 hour subject, while a teacher of the class with 5 left scores 7 and is taken. The
// teacher lists must hold enough people for each subject to leave a candidate.
std::uint16_t SchoolBuilder::pickTeacher(const std::string& subjectCode, int hours, std::uint16_t klasse,
                                         const std::set<std::uint16_t>& busy)
{
    std::uint16_t best = 0;
    int bestScore = -1000;
    for (auto& [teacher, subjects] : m_teaches) {
        if (!subjects.count(subjectCode) || busy.count(teacher) || m_units.count({teacher, klasse, subjectCode}))
            continue;
        int score = m_hoursLeft[teacher] - hours;
        // Up to two hours over the target are accepted. The test comes before the bonus, so
        // knowing the class does not excuse a greater overload.
        if (score < -2)
            continue;
        if (m_classTeachers[klasse].count(teacher))
            score += 6;
        // On equal scores the one met first stays, which keeps the choice repeatable.
        if (score > bestScore) {
            bestScore = score;
            best = teacher;
        }
    }
    // The second pass drops the limit on hours but keeps the other conditions, so a teacher may
    // end further below zero here.
    if (best == 0) // everyone is full: the one with the most hours left
        for (auto& [teacher, subjects] : m_teaches)
            if (subjects.count(subjectCode) && !busy.count(teacher) && !m_units.count({teacher, klasse, subjectCode})
                && (best == 0 || m_hoursLeft[teacher] > m_hoursLeft[best]))
                best = teacher;
    // Booked once for each pick, however many units are then made from it: an ethics group from
    // four classes costs its teacher 2 hours, not 8.
    m_hoursLeft[best] -= hours;
    return best;
}

// Joins the units into one coupling, so that they are held at the same time. A single unit needs
// no partner and is left uncoupled.
void SchoolBuilder::couple(const std::vector<std::uint16_t>& units, const std::string& name)
{
    if (units.size() < 2)
        return;
    std::uint16_t number = 0;
    AddCoupling(m_plan, number);
    TKopplung& k = *m_plan.Kopplungen[number];
    k.Name = name.substr(0, 7);
    // Spreads the colours by coupling number. The remainder stays below 0x3F3F3F, so the sum is at
    // most 0x3FFFFE and fits 24 bits; coupling 1 gets 0x09C3C7, and from number 8 on the remainder
    // starts again from low values.
    k.Farbe = 0x00C0C0u + static_cast<std::uint32_t>(number * 0x090307u) % 0x3F3F3Fu;
    // Linked as the reader links them: each to the one before, the first to the last.
    for (std::size_t i = 0; i < units.size(); ++i) {
        TEinheit& e = *m_plan.Einheiten[units[i]];
        e.Kopplung = number;
        // For units a, b and c this makes a point to c, b to a and c to b, so following the links
        // from any unit visits all of them and returns to the start.
        e.Ringnachfolger = units[i == 0 ? units.size() - 1 : i - 1];
    }
}

// Records units that are placed together, with their weekly hours and whether double lessons and
// afternoons are allowed. Single units go through here too, since setPupilNumbers reaches units
// only through the rings. The coupling is made first because the vector is moved away afterwards.
void SchoolBuilder::addRing(std::vector<std::uint16_t> units, int hours, bool doubles, bool afternoons,
                            const std::string& name)
{
    couple(units, name);
    m_rings.push_back(Ring{std::move(units), hours, doubles, afternoons});
}

// Goes through the classes by year and makes all lesson units of the school. The picks depend on
// the hours already booked, so changing the order of the blocks changes which teachers the later
// ones get.
void SchoolBuilder::buildLowerSchool()
{
    std::map<int, std::vector<std::uint16_t>> classesOfYear;
    for (std::size_t i = 0; i < m_classDefs.size(); ++i)
        classesOfYear[m_classDefs[i].year].push_back(static_cast<std::uint16_t>(i + 1));

    // The map runs in ascending order, so year 0 comes first: the clubs choose their teachers
    // while everybody still has all hours, and the course years 11 and 12 choose last.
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
                // Double lessons only for art with two hours, which is the case in years 5 and 6.
                // Lessons of the whole class are kept out of the afternoons.
                addRing({u}, hours, subj == "Ku" && hours >= 2, false, "");
                // The German teacher of the whole class becomes its class teacher.
                if (subj == "D")
                    m_plan.Klassen[k]->Klassenleiter = t;
            }
            for (const std::string& subj : kHalfClassSubjects.at(year)) {
                const std::uint16_t t1 = pickTeacher(subj, 1, k, {});
                // The first half has no unit yet, so only the busy set keeps its teacher from
                // being picked for the second half as well.
                const std::uint16_t t2 = pickTeacher(subj, 1, k, {t1});
                std::vector<std::uint16_t> halves{unit(t1, k, subj, 1), unit(t2, k, subj, 1)};
                // The halves of 5a are called 5a1 and 5a2. The name is also what makes
                // setPupilNumbers count half the class.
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
            // An odd number of classes leaves the last one as a group of its own: three classes
            // give two Catholic groups. With the Protestant and ethics groups that takes four
            // different teachers at once, which busy ensures. Each class gets its own unit, and
            // the shared teacher marks them as one group.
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
            // All groups of the year form one ring, so every Latin teacher and the French teacher
            // must differ. Five classes need three Latin groups and one French group, four
            // teachers in all.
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

// Builds the course years from blocks. The courses of a block run at the same time in one ring, so
// the year needs only the hours of the blocks, 30 a week together, however many courses there are.
void SchoolBuilder::buildUpperSchool(std::uint16_t klasse, int year)
{
    struct Block {
        const char* name;
        int hours;
        std::vector<std::string> courses;
    };
    // A subject listed several times in a block needs as many different teachers. This reaches
    // across the blocks too, because pickTeacher refuses a teacher who already has the subject in
    // this year: four German courses and the German seminar take five teachers.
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
            // The number runs through the block, not through the subject, and the letters are
            // capitals. The NW block of year 11 gives 1B1, 1C2, 1PH3, 1PH4 and 1IN5.
            m_plan.Einheiten[u]->KlassenBezeichner = course.substr(0, 7);
            // Seminars are held in the class rooms.
            if (std::string(b.name).find("Sem") != std::string::npos)
                m_plan.Einheiten[u]->Fachraumgruppe = 0;
            ring.push_back(u);
        }
        // All blocks may use afternoons and double lessons, except that Sk with its single hour
        // has no doubles.
        addRing(ring, b.hours, b.hours >= 2 && std::string(b.name) != "Sk", true, b.name + y);
    }
}

// Gives each club a unit of two hours in the pseudo class and a ring of its own, so clubs are not
// tied to each other in time. Nothing is passed as busy, so one teacher may lead clubs in two
// subjects, but clubs with the same subject go to different teachers because of the units already
// recorded.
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
        // The plan shows the club's name instead of the subject, cut to seven characters:
        // Orchester becomes Orchest.
        m_plan.Einheiten[u]->FachBezeichner = std::string(name).substr(0, 7);
        addRing({u}, 2, true, true, "");
        // back() is the ring just added, so this line has to follow addRing directly.
        m_rings.back().afternoonPreferred = true;
    }
}

} // namespace example_school
