#pragma once
// The page "Klassenleiter" of the teaching-load window: the first and second class leaders of
// the classes, the teachers who qualify by their hours in a class group, setting and deleting
// leaders by hand, the automatic search that gives every open class a leader, and the exchange
// chains that find or improve leaderships. Works on the window's plan in place; the chosen
// classes, free teachers and counted subjects are the shared sets of class_leader_candidates.

#include "distribution/class_leader_candidates.h"
#include "plandata/display_colors.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

struct ClassLeaderCell {
    std::string text;
    Color colour = colors::WindowBackground;
    // A second colour (a class the teacher leads both first and second); WindowBackground for none.
    Color colour2 = colors::WindowBackground;
    std::size_t entity = 0; // the teacher or class the cell names
    Color ink = colors::Black;
};

struct ClassLeaderRow {
    std::size_t entity = 0; // the class or teacher of the row
    std::vector<ClassLeaderCell> cells;
};

// What the automatic search lets the window do while it runs.
struct ClassLeaderSearchHooks {
    std::function<void()> poll;                          // lets waiting window events through
    std::function<void(const std::string&)> status;      // "Setze ..." / "Lösche ..."
    std::function<void(const std::string&)> message;     // a message to show
};

class ClassLeadersPageModel {
public:
    explicit ClassLeadersPageModel(tdaten2& plan);

    // The start state: second leadership, minimum 1 hour, all classes but the pseudo classes,
    // all subjects, all teachers.
    void Reset();

    // 1 or 2; the minimum hours follow (3 for the first leadership, 1 for the second).
    void SetLeadership(int kind);
    int Leadership() const { return m_kind; }
    int MinimumHours = 1;         // 1..40
    bool BothLeaderships = false; // "Lehrer als 1. und 2. Klassenleiter einsetzbar"
    bool HideFirstLeaders = false;
    bool HideSecondLeaders = false;
    bool ShowAllTeachers = false;
    // The teachers chosen for use; the free ones (K2LehrerFrei) are these less the hidden leaders.
    TAuswahlMenge Teachers;

    void UpdateAvailableClassLeaders();
    // Rebuilds and orders the candidate tables.
    void Refresh();

    std::vector<ClassLeaderRow> ClassGrid() const;
    std::vector<ClassLeaderRow> TeacherGrid() const;
    int ClassGridColumns() const;
    int TeacherGridColumns() const;

    // Leader `kind` of one class; 0 deletes.
    void SetLeader(std::size_t klasse, int kind, std::size_t teacher);
    // "Klassen mit n. Klassenleiter ausblenden"
    void HideClassesWithLeader();
    // "Alle n. Klassenleiter löschen": in every chosen class.
    void DeleteAllLeaders();

    std::string TeacherGroupCaption() const;
    std::string ClassGroupCaption() const;
    std::string SubjectGroupCaption() const;
    std::string HideButtonCaption() const;
    std::string DeleteButtonCaption() const;
    // The units of the teacher in the class (status line), and the teacher's leaderships.
    std::string UnitsStatus(std::size_t teacher, std::size_t klasse) const;
    std::string TeacherLeadershipInfo(std::size_t teacher) const;

    // The popup's captions for the chosen class and teacher, in menu order:
    // set 1., set 2., choose 1., choose 2., delete 1., delete 2.
    std::vector<std::string> PopupCaptions(std::size_t klasse, std::size_t teacher) const;

    // Exchange chains into ChainLines (sorted by value); kind 1 or 2, start 0 = every class.
    void SearchChains(int kind, std::size_t startClass, int maximumDepth, int minimumValue, SearchEvents events = {});
    void SearchImprovementsOfSecondLeaders(SearchEvents events = {});
    // Applies the chain of list line `index` (from 0); false when there is no such chain.
    bool ApplyChain(std::size_t index);
    void ClearChains();
    std::vector<std::string> ChainLines;

    // The automatic search for the current leadership. Returns the report that stopped it
    // before it began (empty when it ran). `Stop` ends a running search at its next step.
    std::string RunAutomaticSearch(const ClassLeaderSearchHooks& hooks);
    bool Running = false;
    bool Stop = false;
    // The search view: one entry per class of the plan (index 0 unused).
    std::vector<Color> SearchNameColours;
    std::vector<Color> SearchLeaderColours;

    static constexpr Color kCream = 0xF0FBFF;

private:
    bool isPseudo(std::size_t klasse) const;
    std::uint16_t& leaderField(std::size_t klasse, int kind);
    std::uint16_t leader(std::size_t klasse, int kind) const;
    void searchStep(const ClassLeaderSearchHooks& hooks);
    void assignGroup(std::size_t klasse, std::size_t teacher);
    void releaseGroup(std::size_t klasse, std::size_t teacher);

    tdaten2& m_plan;
    int m_kind = 2;
};

} // namespace korva
