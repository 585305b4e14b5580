#pragma once
// Inside the plan file reader: its working state for one read and the readers of the line
// kinds. Only the reader's own source files include this.

#include "planfile/plan_text_fields.h"
#include "planfile/plan_text_tables.h"

#include "plandata/auswahlmenge.h"
#include "plandata/entity_kinds.h"
#include "plandata/tdaten2.h"

#include <array>
#include <bitset>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korva {

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using NameIndex = std::unordered_map<std::string, std::uint16_t, TextHash, std::equal_to<>>;

class PlanTextReader {
public:
    PlanTextReader(tdaten2& plan, std::vector<std::string>* messages);
    bool read(std::string_view text);

    // The value the file's MP line gave `Kernstundengrenze` (5 when it has none).
    int coreHourLimit() const { return m_coreHourLimit; }
    // True when the file shows that it was cut short or lost lines (reported in the messages).
    bool incomplete() const { return m_incomplete; }

private:
    // The unit named by "teacher|subject|class"; 0 when a name or the unit is unknown.
    std::uint16_t parseUnitTriple(std::string_view text) const;

    enum Phase { PhaseStart = 0, PhaseHeader = 1, PhaseBase = 2, PhasePlacement = 3 };

    // --- messages ---
    void report(std::string text);
    void reportLine(std::string_view text) { report(std::string(m_tag) + std::string(text)); }
    // A sign that the file was cut short or lost lines: one message, and the read is incomplete.
    void reportIncomplete(std::string_view text);
    // After the last line: the writer ends every file with an AV line for every day, then a PKS
    // line for every class and a PRS line for every room; a file that lacks one was cut short.
    void checkEndOfTables(std::size_t lastLine);

    // --- dispatch and phases ---
    void dispatch(const LineFields& f, std::string_view raw);
    void enterBasePhase();
    void enterPlacementPhase();
    void weekFixups();
    void placementFixups();
    void checkSupervisedPairs(const std::vector<std::uint16_t>& units, std::uint16_t coupling);
    void endPasses();

    // --- plan header, week, time grids, schools ---
    void readTitles(const LineFields& f);
    void readScrambleFlags(const LineFields& f);
    void readPlanInfo(const LineFields& f);
    void readDay(const LineFields& f);
    void readPeriod(const LineFields& f);
    void readTimeGridDay(const LineFields& f);
    void readWishTable(const LineFields& f);
    void readNoon(const LineFields& f);
    void readSchool(const LineFields& f);

    // --- teachers, rooms, subjects, school types, classes ---
    void readTeacher(const LineFields& f);
    void readRemarks(const LineFields& f, TKLRArt kind);
    void readTeacherInfos(const LineFields& f);
    void readTimeWishes(const LineFields& f, TKLRArt kind);
    void readGroup(const LineFields& f, TKLRArt kind);
    void readRoom(const LineFields& f);
    void readSubjectRoomGroup(const LineFields& f);
    void readSubject(const LineFields& f);
    void readSchoolTypes(const LineFields& f);
    void readCurriculum(const LineFields& f);
    void readClass(const LineFields& f);
    void readLessonForms(const LineFields& f);

    // --- special hours, filters, supervisions, couplings, units, conditions, lists ---
    void readSpecialHour(const LineFields& f);
    void readTimeFilter(const LineFields& f);
    void readSupervisionPlace(const LineFields& f);
    void readSupervisionTime(const LineFields& f);
    void readSupervision(const LineFields& f);
    void readPresencePresets(const LineFields& f);
    void readCoupling(const LineFields& f);
    void readUnit(const LineFields& f);
    void readCondition(const LineFields& f);
    void readPersonList(std::string_view raw);

    // --- placed plan and pupils ---
    void readTeacherSlot(const LineFields& f);
    void readClassSpecialHours(const LineFields& f);
    void readRoomOccupants(const LineFields& f);
    void readPupil(const LineFields& f);
    void decodePersonLists();
    void closePupilGaps();

    // --- lookups ---
    std::uint16_t findName(TKLRArt kind, std::string_view name) const;
    // The index of the record named (cut to 5), or a deferred reference to it; 0 for "".
    std::uint16_t findOrDefer(TKLRArt kind, std::string_view name);
    std::uint16_t findSlot(std::string_view label) const;
    std::uint16_t findSpecialHour(std::string_view name) const;
    void buildSlotLabels();
    void buildSpecialHourNames();
    // Betreut of a unit from "teacher|subject|class|teacher|...": at most four triples.
    void parseSupervisedUnits(std::string_view text, TEinheit& unit);
    // Up to 4 distinct rooms from a "|"-separated list of short names.
    TRaumliste parseRoomList(std::string_view text) const;
    void decodeSet(std::string_view text, TKLRArt kind, TAuswahlMenge& set) const;
    std::uint16_t resolve(std::uint16_t value) const { return m_refs.resolve(value); }

    tdaten2& m_plan;
    std::vector<std::string>* m_messages;
    std::size_t m_messageCount = 0;
    std::string_view m_tag; // field 1 of the line being read
    std::size_t m_lineNumber = 0; // of the line being read, the header being line 1
    bool m_incomplete = false;
    // The days, classes and rooms that have their AV, PKS or PRS line in the file.
    std::bitset<kMaxTage + 1> m_presetDays;
    std::vector<bool> m_classesWithLine = std::vector<bool>(kMaxKlassen + 1, false);
    std::vector<bool> m_roomsWithLine = std::vector<bool>(kMaxRaeume + 1, false);
    int m_phase = PhaseStart;
    bool m_weekFixed = false;
    int m_coreHourLimit = 5;

    SortedNameTable m_teachers{kMaxLehrer};
    SortedNameTable m_rooms{kMaxRaeume};
    SortedNameTable m_subjects{kMaxFaecher};
    SortedNameTable m_classes{kMaxKlassen};
    UnitKeyTable m_units{kMaxEinheiten};
    ForwardReferences m_refs;

    std::array<std::uint16_t, kMaxZeitfilter + 1> m_filterNumbers{};         // Y number -> index
    std::vector<std::uint16_t> m_listNumbers = std::vector<std::uint16_t>(kMaxPersonenlisten + 1, 0);
    std::array<ShortStr<5>, kMaxLehrer + 1> m_teacherRooms{};              // L field 35
    std::array<std::string, kMaxTage + 1> m_grid0Times{};                 // T field 6
    std::vector<std::string> m_collisionSubjects = std::vector<std::string>(kMaxFaecher + 1); // F field 15
    std::array<std::bitset<kMaxGruppen + 1>, 4> m_groupsSeen{};            // by kind 1..3
    // Members of the person lists, decoded once the pupils of the file are known.
    std::vector<std::pair<std::uint16_t, std::string>> m_listMembers;
    bool m_remarksScrambled = false;
    bool m_pupilNamesScrambled = false;
    std::string m_ambiguityNotice;

    NameIndex m_slotLabels;
    NameIndex m_specialHourNames;
};

} // namespace korva
