#pragma once
// What the lesson-unit index card `TVParameter` decides: it works on a trial copy of the plan,
// shows one unit (or one subject's time setting) of that copy, applies each change of its
// controls to the copy with the setters of the base-data editor (which keep the coupling in
// agreement), and gives the copy back whole on OK. Cancel simply drops the copy.

#include "distribution/time_setting_page_logic.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;
struct TEinheit;

inline constexpr std::size_t kIndexCardListLimit = 99;

// The coupling list beside the pages.
struct IndexCardCouplingList {
    std::vector<std::size_t> units;  // the units of the lines, sorted by teacher, then class
    std::vector<std::string> lines;  // class, teacher and subject; "usw" after 99 units
    std::string memo;                // one line per teacher of the ring
    int selected = -1;               // the line of the unit shown
};

// What the controls show of the unit (all read from the copy).
struct IndexCardView {
    std::string caption;
    std::string klasse, teacher, subject;
    bool coupled = false;
    std::string couplingName;
    std::string supervision;         // "Betreuende Einheit von ..." or "Wird betreut durch ..."
    int hours = 0, placed = 0, teacherLoad = 0, classLoad = 0;
    int pupils = 0, pupilSum = 0;
    bool pseudo = false;
    bool allInOneBlock = false;      // only in blocks and block size = hours
    bool blockPageShown = false;     // more than one hour
    int minDouble = 0, maxDouble = 0, maxPerDay = 0, blockSize = 1;
    bool protectDouble = false, onlyBlocks = false, separatedAllowed = false, notAcrossBreaks = false;
    bool sameDayAllowed = false;     // "Alle Stunden am gleichen Tag" may be chosen
    bool fixedRoom = false;
    std::string fixedRoomName;
    int roomGroup = 0;               // 0 "kein Fachraum"
    std::string roomGroupText;
    bool roomGroupProtected = false, noRoom = false;
    std::string printClass, printTeacher, printSubject;
    bool poolIgnored = false, ratingIgnored = false;
    std::string weeks;
    std::string asvKind, asvArea;
    int followingDays = 0;
    TimeSettingView time;
};

class IndexCardLogic {
public:
    // mode 1 the whole card, 2 only the time setting; with `subject` the number is a subject.
    // Without a copy (memory ran out, already said) the card edits nothing.
    IndexCardLogic(tdaten2& plan, std::size_t number, int mode, bool subject);
    ~IndexCardLogic();

    bool hasCopy() const { return m_copy != nullptr; }
    tdaten2* copy() { return m_copy.get(); }
    int mode() const { return m_mode; }
    bool isSubject() const { return m_subject; }
    std::size_t shown() const { return m_number; }

    // Another unit of the coupling list is shown (the list stays).
    void loadUnit(std::size_t unit);
    IndexCardCouplingList couplingList() const;
    IndexCardView view() const;
    // The names of the subject-room groups after "kein Fachraum".
    std::vector<std::string> roomGroupNames() const;

    // The change handlers. Those returning bool are false for a refused value (the window
    // beeps); the strings are a message to show (empty for none).
    bool setHours(int hours);
    bool setMinDouble(int value);
    bool setMaxDouble(int value);
    bool setMaxPerDay(int value);
    bool setBlockSize(int value);
    std::string setAllInOneBlock(bool ticked);
    std::string setOnlyBlocks(bool ticked);
    void setBlockFlag(std::uint8_t flag, bool ticked); // 1, 2 or 8
    void setPupils(int value);
    void setFixedRoom(std::size_t room);               // 0 none
    void setRoomGroup(int group);                      // 0 none
    void setRoomGroupProtected(bool ticked);
    // "Keine Raumbelegung nötig"; ticked, it lists the placed lessons that hold a room and
    // asks whether they lose them.
    void setNoRoom(bool ticked);
    void setTeacherLoad(int value);
    void setClassLoad(int value);
    void setPrintClass(const std::string& text);
    void setPrintTeacher(const std::string& text);
    void setPrintSubject(const std::string& text);
    void setPoolIgnored(bool ticked);
    void setRatingIgnored(bool ticked);
    void setWeeks(const std::string& text);
    void setAsvKind(const std::string& text);
    void setAsvArea(const std::string& text);
    void setFollowingDays(int weight);
    // The time setting of the unit (or subject); a unit's coupling follows.
    TimeSetting timeSetting() const;
    void setTimeSetting(const TimeSetting& setting);
    // "Alle Stunden am gleichen Tag" ticked or unticked: the bit and the double-period
    // adjustment; the message to show.
    std::string tickSameDay(bool ticked);

    // OK: the copy replaces the plan. False (plan unchanged, the three-line message shown)
    // when memory ran out.
    bool accept();

private:
    TEinheit* unit();
    const TEinheit* unit() const;

    tdaten2& m_plan;
    std::unique_ptr<tdaten2> m_copy;
    std::size_t m_number;
    std::size_t m_listed;  // the unit the coupling list was built from
    int m_mode;
    bool m_subject;
};

} // namespace korva
