/*
 * Fills the two grids, the captions and the status texts of a page on class leaders, and writes
 * leaders straight into the plan it was given. The chosen classes, the free teachers, the
 * candidate tables and the exchange chains are shared through distributionServices(), so the
 * methods here influence each other by way of those sets. Refresh rebuilds the candidate tables,
 * and the candidates in the grids are only as recent as the last Refresh. RunAutomaticSearch
 * narrows the shared sets, lets searchStep assign leaders recursively, applies exchange chains and
 * puts the sets back at the end.
 */
#include "distribution/class_leaders_page_model.h"

#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/groups_schools.h"
#include "plandata/tdaten2.h"
#include "distribution/distribution_services.h"

#include <algorithm>
#include <chrono>

namespace korva {

namespace {

constexpr Color kGrey = 0x808080;

std::string classShort(const tdaten2& plan, std::size_t k)
{
    const tkla2* c = plan.schoolClass(k);
    return c ? std::string(c->Kuerzel.view()) : std::string();
}

std::string teacherShort(const tdaten2& plan, std::size_t t)
{
    const TLehrer* l = plan.teacher(t);
    return l ? std::string(l->Kuerzel.view()) : std::string();
}

// Only the numbers 1 to last count, so members of a filled set beyond the plan's own teachers or
// subjects don't inflate a caption.
std::size_t countMembers(const TAuswahlMenge& set, std::size_t last)
{
    std::size_t n = 0;
    for (std::size_t i = 1; i <= last; ++i)
        n += IsSetMember(i, set) ? 1 : 0;
    return n;
}

} // namespace

ClassLeadersPageModel::ClassLeadersPageModel(tdaten2& plan) : m_plan(plan) { Reset(); }

// A class number without a record counts as pseudo too, so that callers skip it instead of reading
// it.
bool ClassLeadersPageModel::isPseudo(std::size_t klasse) const
{
    const tkla2* c = m_plan.schoolClass(klasse);
    return !c || (c->Klassenflags & ClassFlag::Pseudo) != 0;
}

// The class record must exist, because it is dereferenced unchecked; leader() is the reading
// counterpart that answers 0 for a missing class. A kind other than 1 means the second leader in
// both.
std::uint16_t& ClassLeadersPageModel::leaderField(std::size_t klasse, int kind)
{
    tkla2& c = *m_plan.schoolClass(klasse);
    return kind == 1 ? c.Klassenleiter : c.Klassenleiter2;
}

std::uint16_t ClassLeadersPageModel::leader(std::size_t klasse, int kind) const
{
    const tkla2* c = m_plan.schoolClass(klasse);
    return !c ? 0 : kind == 1 ? c->Klassenleiter : c->Klassenleiter2;
}

// The shared sets are overwritten for everyone who uses them, while the leaders in the plan stay
// untouched. Refresh has to come last because it reads the MinimumHours set above.
void ClassLeadersPageModel::Reset()
{
    m_kind = 2;
    MinimumHours = 1;
    BothLeaderships = false;
    HideFirstLeaders = HideSecondLeaders = ShowAllTeachers = false;
    ClearSet(distributionServices().K2Klassen);
    for (std::size_t k = 1; k <= m_plan.KlassenZahl; ++k)
        if (!isPseudo(k))
            IncludeSetMember(k, distributionServices().K2Klassen);
    FillSet(distributionServices().K2Faecher);
    FillSet(Teachers);
    distributionServices().K2LehrerFrei = Teachers;
    Running = Stop = false;
    ChainLines.clear();
    Refresh();
}

// The candidate tables keep their old content until Refresh runs with the new minimum.
void ClassLeadersPageModel::SetLeadership(int kind)
{
    m_kind = kind == 1 ? 1 : 2;
    MinimumHours = m_kind == 1 ? 3 : 1;
}

// Starts again from Teachers on each call, so a teacher dropped by a hide option returns once that
// option is off. A leadership in any class of the plan counts here, also in one that isn't chosen.
// The candidate tables aren't rebuilt.
void ClassLeadersPageModel::UpdateAvailableClassLeaders()
{
    distributionServices().K2LehrerFrei = Teachers;
    for (std::size_t k = 1; k <= m_plan.KlassenZahl; ++k) {
        if (HideFirstLeaders && leader(k, 1) != 0)
            ExcludeSetMember(leader(k, 1), distributionServices().K2LehrerFrei);
        if (HideSecondLeaders && leader(k, 2) != 0)
            ExcludeSetMember(leader(k, 2), distributionServices().K2LehrerFrei);
    }
}

void ClassLeadersPageModel::Refresh()
{
    // Values outside 1 to 40 are limited for the build only: 0 works as 1 and 60 as 40, and the
    // field keeps what was entered.
    BuildClassLeaderCandidates(m_plan, std::clamp(MinimumHours, 1, 40));
    // The order matters beyond the display: searchStep tries a class's candidates from the front
    // and uses the first one to break ties.
    SortClassLeaderCandidates(m_plan);
}

int ClassLeadersPageModel::ClassGridColumns() const
{
    std::size_t most = 1;
    for (std::size_t k = 1; k < distributionServices().ClassCandidates.size(); ++k)
        if (IsSetMember(k, distributionServices().K2Klassen) && !isPseudo(k))
            most = std::max(most, distributionServices().ClassCandidates[k].size());
    // A row has three fixed cells, the class and its two leaders, before its candidates. With at
    // most 5 candidates the result is 9, one column more than the widest row can fill; empty
    // tables give 5.
    return static_cast<int>(most) + 4;
}

// All teachers in the table count, also those whose rows TeacherGrid leaves out, so the width
// doesn't depend on ShowAllTeachers. With at most 5 classes per teacher the result is 8, while a
// row fills up to 6 cells.
int ClassLeadersPageModel::TeacherGridColumns() const
{
    std::size_t most = 1;
    for (std::size_t t = 1; t < distributionServices().TeacherClasses.size(); ++t)
        most = std::max(most, distributionServices().TeacherClasses[t].size());
    return static_cast<int>(most) + 3;
}

std::vector<ClassLeaderRow> ClassLeadersPageModel::ClassGrid() const
{
    // The colour of a teacher's name: blue when he leads another class first, grey when
    // second; the last such class in class order decides.
    std::vector<Color> leaderColour(m_plan.LehrerZahl + 1u, colors::Black);
    // Used as a flag: class numbers start at 1, so 0 means that the teacher leads no class.
    std::vector<std::size_t> leadsClass(m_plan.LehrerZahl + 1u, 0);
    for (std::size_t k = 1; k <= m_plan.KlassenZahl; ++k)
        for (int j = 1; j <= 2; ++j)
            if (const std::size_t t = leader(k, j); t != 0 && t <= m_plan.LehrerZahl) {
                // Each later find overwrites the earlier one. A teacher who is first leader in
                // class 3 and second in class 7 ends up grey, and so does one who holds both posts
                // in the same class, because j = 2 comes after j = 1.
                leaderColour[t] = j == 1 ? colors::Blue : kGrey;
                leadsClass[t] = k;
            }
    std::vector<ClassLeaderRow> rows;
    for (std::size_t k = 1; k <= m_plan.KlassenZahl; ++k) {
        if (!IsSetMember(k, distributionServices().K2Klassen) || isPseudo(k))
            continue;
        ClassLeaderRow row;
        row.entity = k;
        row.cells.push_back({classShort(m_plan, k), colors::MoneyGreen, colors::WindowBackground, k});
        row.cells.push_back({teacherShort(m_plan, leader(k, 1)), colors::Lime, colors::WindowBackground, leader(k, 1)});
        row.cells.push_back({teacherShort(m_plan, leader(k, 2)), colors::Yellow, colors::WindowBackground, leader(k, 2)});
        // The table can be shorter than the plan's class list; such a class still gets its row
        // with the three fixed cells.
        if (k < distributionServices().ClassCandidates.size())
            for (const ClassLeaderCandidate& c : distributionServices().ClassCandidates[k]) {
                // Both leaders already stand in the fixed cells. Skipping them also guarantees
                // that a coloured name below refers to a leadership in a different class.
                if (c.entity == leader(k, 1) || c.entity == leader(k, 2))
                    continue;
                ClassLeaderCell cell{teacherShort(m_plan, c.entity), colors::WindowBackground, colors::WindowBackground,
                                     c.entity};
                if (c.entity < leadsClass.size() && leadsClass[c.entity] != 0)
                    cell.ink = leaderColour[c.entity];
                row.cells.push_back(std::move(cell));
            }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The cells come from the candidate table, so a class that the teacher leads but that isn't in his
// list there has no cell in his row.
std::vector<ClassLeaderRow> ClassLeadersPageModel::TeacherGrid() const
{
    std::vector<ClassLeaderRow> rows;
    for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t) {
        if (!ShowAllTeachers && !IsSetMember(t, distributionServices().K2LehrerFrei))
            continue;
        ClassLeaderRow row;
        row.entity = t;
        row.cells.push_back({teacherShort(m_plan, t), colors::MoneyGreen, colors::WindowBackground, t});
        if (t < distributionServices().TeacherClasses.size())
            for (const ClassLeaderCandidate& c : distributionServices().TeacherClasses[t]) {
                const bool first = leader(c.entity, 1) == t;
                const bool second = leader(c.entity, 2) == t;
                ClassLeaderCell cell{classShort(m_plan, c.entity), colors::WindowBackground, colors::WindowBackground,
                                     c.entity};
                if (first)
                    cell.colour = colors::Lime;
                else if (second)
                    cell.colour = colors::Yellow;
                // The first leadership has already set the main colour to lime; the second one
                // shows only through colour2.
                if (first && second)
                    cell.colour2 = colors::Yellow;
                row.cells.push_back(std::move(cell));
            }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Numbers outside the plan are ignored without a message, while teacher 0 passes the check and
// clears the field. Only this one class changes: unlike assignGroup it leaves related classes and
// the set of free teachers alone.
void ClassLeadersPageModel::SetLeader(std::size_t klasse, int kind, std::size_t teacher)
{
    if (klasse == 0 || klasse > m_plan.KlassenZahl || teacher > m_plan.LehrerZahl)
        return;
    leaderField(klasse, kind == 1 ? 1 : 2) = static_cast<std::uint16_t>(teacher);
}

// Works on the current leadership and only takes classes out of the shared set; a class whose
// leader is deleted later doesn't come back by itself.
void ClassLeadersPageModel::HideClassesWithLeader()
{
    for (std::size_t k = 1; k <= m_plan.KlassenZahl; ++k)
        if (leader(k, m_kind) != 0)
            ExcludeSetMember(k, distributionServices().K2Klassen);
}

// Classes hidden from the choice keep their leaders, so calling HideClassesWithLeader first leaves
// nothing to delete for the same leadership.
void ClassLeadersPageModel::DeleteAllLeaders()
{
    for (std::size_t k = 1; k <= m_plan.KlassenZahl; ++k)
        if (IsSetMember(k, distributionServices().K2Klassen))
            leaderField(k, m_kind) = 0;
}

std::string ClassLeadersPageModel::TeacherGroupCaption() const
{
    // The literal is split after \xE4 because the following "f" is a hexadecimal digit and would
    // otherwise be read as part of the escape.
    return "Lehrkr\xE4" "fte (noch " + std::to_string(countMembers(distributionServices().K2LehrerFrei, m_plan.LehrerZahl)) + " einsetzbar)";
}

std::string ClassLeadersPageModel::ClassGroupCaption() const
{
    std::size_t n = 0;
    // Pseudo classes are left out even if the set contains them, which keeps the number equal to
    // the rows of ClassGrid.
    for (std::size_t k = 1; k <= m_plan.KlassenZahl; ++k)
        n += IsSetMember(k, distributionServices().K2Klassen) && !isPseudo(k) ? 1 : 0;
    return "Klassen (" + std::to_string(n) + " zu beachten)";
}

std::string ClassLeadersPageModel::SubjectGroupCaption() const
{
    // Split for the same reason as in TeacherGroupCaption: "c" is a hexadecimal digit as well.
    return "Folgende " + std::to_string(countMembers(distributionServices().K2Faecher, m_plan.FaecherZahl)) + " F\xE4" "cher erlaubt";
}

std::string ClassLeadersPageModel::HideButtonCaption() const
{
    return "Klassen mit " + std::to_string(m_kind) + ". Klassenleiter ausblenden";
}

std::string ClassLeadersPageModel::DeleteButtonCaption() const
{
    return "Alle " + std::to_string(m_kind) + ". Klassenleiter l\xF6schen";
}

std::string ClassLeadersPageModel::UnitsStatus(std::size_t teacher, std::size_t klasse) const
{
    // The called function takes short names instead of numbers, and the class comes before the
    // teacher, the reverse of this method's parameters.
    return DescribeTeacherUnitsInClass(m_plan, classShort(m_plan, klasse), teacherShort(m_plan, teacher));
}

std::string ClassLeadersPageModel::TeacherLeadershipInfo(std::size_t teacher) const
{
    const TLehrer* l = m_plan.teacher(teacher);
    if (!l || teacher == 0)
        return {};
    std::string text = GetTeacherFullName(m_plan, teacher) + " :";
    // Two passes put all first leaderships before the second ones, whatever the order of the
    // classes.
    for (std::size_t k = 1; k <= m_plan.KlassenZahl; ++k)
        if (leader(k, 1) == teacher)
            text += "  1.KL in " + classShort(m_plan, k);
    for (std::size_t k = 1; k <= m_plan.KlassenZahl; ++k)
        if (leader(k, 2) == teacher)
            text += "  2.KL in " + classShort(m_plan, k);
    return text + "    " + std::string(l->Zusatzinfo.view());
}

std::vector<std::string> ClassLeadersPageModel::PopupCaptions(std::size_t klasse, std::size_t teacher) const
{
    const std::string k = classShort(m_plan, klasse);
    const std::string t = teacherShort(m_plan, teacher);
    return {t + " in " + k + " als 1. Klassenleiter setzen",
            t + " in " + k + " als 2. Klassenleiter setzen",
            "In " + k + " den 1. Klassenleiter mit der Auswahlliste setzen",
            "In " + k + " den 2. Klassenleiter mit der Auswahlliste setzen",
            "In " + k + " den 1. Klassenleiter l\xF6schen",
            "In " + k + " den 2. Klassenleiter l\xF6schen"};
}

void ClassLeadersPageModel::SearchChains(int kind, std::size_t startClass, int maximumDepth, int minimumValue,
                                         SearchEvents events)
{
    // The hour limits 3 and 1 are fixed here, so the page's MinimumHours has no influence on the
    // chains.
    SearchClassLeaderChains(m_plan, kind, startClass, 3, 1, &ChainLines, maximumDepth, true, minimumValue,
                            std::move(events));
}

void ClassLeadersPageModel::SearchImprovementsOfSecondLeaders(SearchEvents events)
{
    // Start 0 covers every class, the depth is limited to 4, and the least value is -2, so the
    // limit lies below zero.
    SearchChains(2, 0, 4, -2, std::move(events));
}

bool ClassLeadersPageModel::ApplyChain(std::size_t index)
{
    // List lines count from 0 and chains from 1. With three chains KLKetten has 4 elements: index
    // 2 reaches the last chain, index 3 gives 4 >= 4 and is refused.
    if (index + 1 >= distributionServices().KLKetten.size())
        return false;
    for (std::size_t s = 1; s < distributionServices().KLKetten[index + 1].size(); ++s) {
        const TKLKettenschritt& step = distributionServices().KLKetten[index + 1][s];
        // The step brings its own kind, so the page's current leadership plays no part in applying
        // a chain.
        SetLeader(static_cast<std::size_t>(step.Klasse), step.Art, static_cast<std::size_t>(step.Lehrer));
    }
    // The remaining chains were worked out for the leaders before this change, so they are dropped
    // together with their lines.
    ClearChains();
    return true;
}

void ClassLeadersPageModel::ClearChains()
{
    ChainLines.clear();
    // The empty element 0 has to stay so that chains keep counting from 1; ApplyChain then refuses
    // index 0, since 1 >= 1.
    distributionServices().KLKetten.assign(1, {});
}

// Writes the teacher into each class related to klasse, which is why the search needs only one
// class per group. He leaves the free set at once, so the next Refresh can work with the reduced
// set.
void ClassLeadersPageModel::assignGroup(std::size_t klasse, std::size_t teacher)
{
    for (std::size_t k = 1; k <= m_plan.KlassenZahl; ++k)
        if (AreClassesRelated(m_plan, klasse, k))
            leaderField(k, m_kind) = static_cast<std::uint16_t>(teacher);
    ExcludeSetMember(teacher, distributionServices().K2LehrerFrei);
}

// Counterpart of assignGroup for a dead end. The leader found in each related class is freed
// before its field is cleared, because the field is the only record of who stood there.
void ClassLeadersPageModel::releaseGroup(std::size_t klasse, std::size_t teacher)
{
    IncludeSetMember(teacher, distributionServices().K2LehrerFrei);
    for (std::size_t k = 1; k <= m_plan.KlassenZahl; ++k)
        if (AreClassesRelated(m_plan, klasse, k)) {
            if (const std::size_t t = leader(k, m_kind); t != 0)
                IncludeSetMember(t, distributionServices().K2LehrerFrei);
            leaderField(k, m_kind) = 0;
        }
}

// One level of the recursion: picks an open class, tries its candidates in order and descends
// after each assignment that leaves every other open class a candidate. Stop serves both as the
// user's break and as the sign of success; either way all levels return without releasing what
// they assigned.
void ClassLeadersPageModel::searchStep(const ClassLeaderSearchHooks& hooks)
{
    if (hooks.poll)
        hooks.poll();
    if (Stop)
        return;
    // The open class with the fewest candidates goes first.
    std::size_t chosen = 0;
    // Number of classes open to the first candidate of k, or 0 without one. It decides between
    // classes with equally many candidates: if both have 2, and their first candidates qualify in
    // 3 and 5 classes, the class with 5 goes first. On a full tie the lower class number stays.
    auto firstCandidacies = [](std::size_t k) -> std::size_t {
        if (k >= distributionServices().ClassCandidates.size() || distributionServices().ClassCandidates[k].empty())
            return 0;
        const std::size_t t = distributionServices().ClassCandidates[k][0].entity;
        return t < distributionServices().TeacherClasses.size() ? distributionServices().TeacherClasses[t].size() : 0;
    };
    for (std::size_t k = 1; k <= m_plan.KlassenZahl; ++k) {
        if (!IsSetMember(k, distributionServices().K2Klassen) || leader(k, m_kind) != 0)
            continue;
        const std::size_t count = k < distributionServices().ClassCandidates.size() ? distributionServices().ClassCandidates[k].size() : 0;
        if (chosen == 0) {
            chosen = k;
            continue;
        }
        const std::size_t best = chosen < distributionServices().ClassCandidates.size() ? distributionServices().ClassCandidates[chosen].size() : 0;
        if (count < best || (count == best && firstCandidacies(k) > firstCandidacies(chosen)))
            chosen = k;
    }
    if (chosen == 0)
        return;
    // A copy is needed because Refresh, here and in the deeper steps, rebuilds the table while
    // this loop is still running.
    const std::vector<ClassLeaderCandidate> candidates =
        chosen < distributionServices().ClassCandidates.size() ? distributionServices().ClassCandidates[chosen] : std::vector<ClassLeaderCandidate>{};
    for (const ClassLeaderCandidate& cand : candidates) {
        if (Stop)
            break;
        const std::size_t t = cand.entity;
        assignGroup(chosen, t);
        if (hooks.status)
            hooks.status("Setze " + teacherShort(m_plan, t) + " in " + classShort(m_plan, chosen));
        bool complete = true;
        for (std::size_t k = 1; k <= m_plan.KlassenZahl && complete; ++k)
            complete = !IsSetMember(k, distributionServices().K2Klassen) || leader(k, m_kind) != 0;
        if (complete) {
            for (std::size_t k = 1; k <= m_plan.KlassenZahl; ++k)
                if (IsSetMember(k, distributionServices().K2Klassen) && k < SearchNameColours.size())
                    SearchNameColours[k] = kCream;
            if (chosen < SearchLeaderColours.size())
                SearchLeaderColours[chosen] = colors::Aqua;
            // The next pass of the loop sees Stop and breaks, and so do the levels above, which
            // keeps the complete assignment.
            Stop = true;
            continue;
        }
        // The status hook runs outside code that may have set Stop in the meantime; the assignment
        // just made then stays.
        if (Stop)
            continue;
        Refresh();
        bool possible = true;
        // Looks ahead: if the assignment took the last candidate from any open class, a deeper
        // step could not succeed, so the assignment is undone at once.
        for (std::size_t k = 1; k <= m_plan.KlassenZahl && possible; ++k)
            if (IsSetMember(k, distributionServices().K2Klassen) && leader(k, m_kind) == 0 &&
                (k >= distributionServices().ClassCandidates.size() || distributionServices().ClassCandidates[k].empty())) {
                if (hooks.message)
                    hooks.message("stop:" + classShort(m_plan, k));
                possible = false;
            }
        if (possible) {
            // The assignment stays when the deeper step returns, also without a complete result.
            searchStep(hooks);
        } else {
            releaseGroup(chosen, t);
            if (hooks.status)
                hooks.status("L\xF6sche " + teacherShort(m_plan, t) + " in " + classShort(m_plan, chosen));
        }
    }
}

// Returns with the caller's class and teacher sets restored, whether it searched or only reported;
// the leaders it set stay in the plan. Searching starts only if the preparation found no obstacle.
std::string ClassLeadersPageModel::RunAutomaticSearch(const ClassLeaderSearchHooks& hooks)
{
    const TAuswahlMenge savedClasses = distributionServices().K2Klassen;
    const TAuswahlMenge savedTeachers = distributionServices().K2LehrerFrei;
    const std::size_t classes = m_plan.KlassenZahl;

    // Only open classes, one class of each group, partial classes by their main class.
    for (std::size_t k = 1; k <= classes; ++k)
        if (isPseudo(k) || leader(k, m_kind) != 0)
            ExcludeSetMember(k, distributionServices().K2Klassen);
    for (std::size_t k = 1; k <= classes; ++k) {
        for (int j = 1; j <= 2; ++j)
            if (const std::size_t t = leader(k, j); t != 0 && (j == m_kind || !BothLeaderships))
                ExcludeSetMember(t, distributionServices().K2LehrerFrei);
    }
    // The lowest class number of a group remains: if 3, 4 and 7 are related, 3 stays and 4 and 7
    // go. assignGroup later gives the others the same leader.
    for (std::size_t b = 1; b <= classes; ++b)
        if (IsSetMember(b, distributionServices().K2Klassen))
            for (std::size_t o = b + 1; o <= classes; ++o)
                if (AreClassesRelated(m_plan, b, o))
                    ExcludeSetMember(o, distributionServices().K2Klassen);
    for (std::size_t k = 1; k <= classes; ++k) {
        const tkla2& c = *m_plan.schoolClass(k);
        if (IsSetMember(k, distributionServices().K2Klassen) && c.Stammklasse != 0 && c.Stammklasse != k && c.Stammklasse <= classes) {
            ExcludeSetMember(k, distributionServices().K2Klassen);
            IncludeSetMember(c.Stammklasse, distributionServices().K2Klassen);
        }
    }
    // The loop below needs tables for the reduced sets. Teachers without a class are removed
    // because they would otherwise raise the teacher count compared further down.
    Refresh();
    for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t)
        if (t >= distributionServices().TeacherClasses.size() || distributionServices().TeacherClasses[t].empty())
            ExcludeSetMember(t, distributionServices().K2LehrerFrei);
    Refresh();
    // searchStep alters the free teachers as it assigns and releases. These copies let the chains
    // afterwards start from the prepared sets.
    const TAuswahlMenge preparedClasses = distributionServices().K2Klassen;
    const TAuswahlMenge preparedTeachers = distributionServices().K2LehrerFrei;
    SearchNameColours.assign(classes + 1, colors::MoneyGreen);
    SearchLeaderColours.assign(classes + 1, colors::WindowBackground);

    std::string report;
    auto add = [&report](const std::string& part) {
        if (!report.empty())
            report += "\r\n";
        report += part;
    };
    std::size_t classCount = 0;
    for (std::size_t k = 1; k <= classes; ++k)
        if (IsSetMember(k, distributionServices().K2Klassen)) {
            ++classCount;
            if (k >= distributionServices().ClassCandidates.size() || distributionServices().ClassCandidates[k].empty())
                add(classShort(m_plan, k) + " :Kein m\xF6glicher Klassenleiter");
        }
    // Only a message: the report stays empty, so the run goes on, searchStep finds no open class
    // and the chains are still applied.
    if (classCount == 0 && hooks.message)
        hooks.message("Es gibt nichts zu tun, da in allen ausgew\xE4hlten Klassen\r\n" + std::to_string(m_kind) +
                      ". Klassenleiter eingesetzt sind!");
    const std::size_t teacherCount = countMembers(distributionServices().K2LehrerFrei, m_plan.LehrerZahl);
    // Each open class needs a teacher of its own, since assignGroup takes him out of the free set;
    // with fewer teachers than classes the search is not started.
    if (teacherCount < classCount) {
        add("Es gibt " + std::to_string(classCount) + "freie Klassen, aber nur " + std::to_string(teacherCount) +
            " verf\xFC" "gbare Lehrkr\xE4" "fte.");
        add(DescribeSelectionSet(m_plan, EntityKind::Classes, distributionServices().K2Klassen));
        add(DescribeSelectionSet(m_plan, EntityKind::Teachers, distributionServices().K2LehrerFrei));
    }
    if (report.empty()) {
        Running = true;
        // Clears a Stop left by an earlier run, which also ends with it set when it succeeds.
        Stop = false;
        searchStep(hooks);
        distributionServices().K2Klassen = preparedClasses;
        distributionServices().K2LehrerFrei = preparedTeachers;
        SearchEvents events(hooks.poll, std::chrono::milliseconds(100));
        ApplyClassLeaderChains(m_plan, m_kind, events);
        Running = false;
    }
    distributionServices().K2Klassen = savedClasses;
    distributionServices().K2LehrerFrei = savedTeachers;
    // The tables still belong to the narrowed sets and have to be rebuilt for the restored ones.
    Refresh();
    return report;
}

} // namespace korva
