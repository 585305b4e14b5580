#pragma once
// The conference engine: class, subject or year-level conferences, the teachers who must attend
// each, which conferences may run at the same time, and the meetings they are grouped into. It
// reads the plan and never changes it. All sets use the node-set layout of the graph module.

#include "plandata/clique_cover.h"
#include "rooms/rooms_services.h"
#include "plandata/entity_kinds.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

inline constexpr std::size_t kMaxKonferenzen = 500;
inline constexpr std::size_t kMaxSitzungen = 30;
inline constexpr std::size_t kMaxVorsitzSpalten = 60;
inline constexpr std::size_t kMaxKonferenzLehrer = 250;

// One conference.
struct tkonfgr {
    std::string Name;
    std::uint8_t Aktiv = 0;
    std::uint16_t Festvorsitz = 0;   // fixed chairperson column, 0 none
    std::int32_t Moeglichkeiten = 0; // meetings an open conference can still join
    std::uint16_t Vorsitzbedarf = 0; // chairperson columns it ties up, at least 1
    std::uint16_t Sitzung = 0;       // 0 = open
    std::uint16_t Partnerzahl = 0;
    TKnotenMenge LFilt;              // teachers who must not have a second conference at once
    TKnotenMenge LFiltAlle;          // all teachers of the conference
    std::uint16_t LehrerZahl = 0;
    TKnotenMenge Partner;            // compatible active conferences
};

// One meeting.
struct tkonfsitzung {
    TKnotenMenge Mitglieder;
    TKnotenMenge Kandidaten;
    std::array<std::int32_t, kMaxVorsitzSpalten + 1> Platz{}; // [1..60]: conference, 0 free, -1 blocked
    std::uint16_t Anzahl = 0;
    // Signed so that a member whose demand exceeds what is left cannot wrap it round.
    std::int32_t Kapazitaet = 0;
};

// The flags of the search with upper bound (`KonferenzSuchlauf`, `KonferenzGefunden`,
// `KonferenzAbbruch`) are held by the rooms services.

struct TKonferenzLehrerGruppen {
    std::vector<std::uint16_t> Liste;
    TKnotenMenge Menge;
    std::string Text;
};

// About a megabyte: create it on the heap.
class TKonferenz {
public:
    explicit TKonferenz(const tdaten2& plan);

    void ClearState();
    void SelectDefaultClasses();
    // `FaecherWahl` := the subjects whose concentration rating (0..3) is at least `minimum`.
    void SelectSubjectsByRating(int minimum);
    void SetKind(TKLRArt kind);
    void BuildTeacherSets();
    void MergeGroup(std::size_t a, std::size_t b);
    void CompleteClassFamilies();
    void MergeSubGroups();
    void DeriveYearLevels();
    // The least number of meetings the conferences need, 0 when none is active.
    std::int32_t Prepare();
    void CountChairDemand();
    void BuildCompatibility();
    void CountPartners();
    void CountTeacherConferences();
    void ResetMeetings();

    bool FixedChairFree(std::size_t g, std::size_t p) const;
    void UpdateCandidates(std::size_t p);
    void UpdateAllCandidates();
    void UpdatePossibilities();
    bool CanJoin(std::size_t g, std::size_t p) const;
    std::uint16_t CountJoinableMeetings(std::size_t g) const;
    std::uint16_t CountRemainingCandidates(std::size_t p, std::size_t g) const;
    void BuildOpenList(bool rebuild, bool fullOrder, bool quick);
    // Puts the conference into the meeting (put) or takes it out; false only when no
    // chairperson column was free.
    bool AssignGroup(std::size_t g, std::size_t p, std::size_t column, bool put);
    void OpenMeetingsForStuckGroups();
    void MoveMeeting(std::size_t from, std::size_t to);
    bool CheckChairLoad(std::size_t p, std::string& message) const;
    TKonferenzLehrerGruppen GroupsOfTeacher(std::size_t teacher, bool all) const;
    std::string GroupNamesOfTeacher(std::size_t teacher, bool all) const;
    TKnotenMenge UniteTeacherSets(const TKnotenMenge& conferences, bool all) const;

    // The automatic searches (conference_search.cpp). Each starts from empty meetings.
    // Depth-first search within `Obergrenze` meetings; hands the pending window events to
    // platform::processPendingEvents at most every `eventIntervalMs` (0: at every step) so that
    // "Abbrechen" can set `KonferenzAbbruch`, which stops it at once. The caller clears
    // `KonferenzAbbruch` before and `KonferenzSuchlauf` after.
    void SearchWithUpperBound(int eventIntervalMs = 40);
    void SearchPartition();
    void DissolveSingleMeetings();
    void PartitionByCliques();
    struct TStartPaar {
        std::size_t x = 0;
        std::size_t y = 0;
    };
    TStartPaar ChooseStartPair() const;
    std::size_t ChooseNextMember(std::size_t x, std::size_t n) const;
    struct TGemeinsame {
        std::uint16_t both = 0;
        std::uint16_t one = 0;
    };
    TGemeinsame CountSharedCandidates(std::size_t x, std::size_t y) const;
    void MergeInWorkMatrix(std::size_t x, std::size_t y);
    std::vector<std::size_t> FindSwapMeetings(std::size_t meeting, std::size_t column) const;
    bool MoveToThirdMeeting(std::size_t meeting, std::size_t column, std::size_t excluded);
    // Bookkeeping of candidates, possibilities and the open list after a search that placed
    // conferences directly.
    void RefreshOpenState();

    // The chairperson distribution (conference_chairs.cpp).
    void CompactMeetings();
    void RebuildChairColumns();
    void AssignChairpersons();
    bool FindChairCollision(std::size_t meeting, std::string& line) const;
    bool CheckChairCollisions() const;

    // Members as in the rest of the planner: 1-based tables, element 0 unused.
    const tdaten2& Plan;
    std::uint16_t GruppenZahl = 0;
    std::int32_t ElementZahl = 0;
    std::array<tkonfgr, kMaxKonferenzen + 1> Gruppen;
    TKLRArt Art = EntityKind::Classes;
    std::array<std::uint16_t, kMaxKonferenzen + 1> GruppenListe{};
    std::array<std::uint16_t, kMaxKonferenzen + 1> OffeneListe{};
    std::uint16_t OffenZahl = 0;
    TKnotenMenge Aktuell;
    TKnotenMenge KlassenWahl;
    TKnotenMenge Unverteilt;
    TKnotenMenge OhneLehrer;
    TKnotenMenge FaecherWahl;
    TKnotenMenge StufenWahl; // member g + 1 stands for year level g
    std::array<std::array<std::uint8_t, kMaxKonferenzen + 1>, kMaxKonferenzen + 1> Vertraeglich{};
    std::array<std::array<std::uint8_t, kMaxKonferenzen + 1>, kMaxKonferenzen + 1> Arbeitsmatrix{};
    std::array<std::uint16_t, kMaxKonferenzLehrer + 1> LehrerKonfZahl{};
    std::array<std::uint16_t, kMaxKonferenzLehrer + 1> LehrerFolge{};
    std::array<tkonfsitzung, kMaxSitzungen + 1> Sitzungen;
    std::uint16_t SitzungZahl = 0;
    std::array<std::uint16_t, 2 * kMaxVorsitzSpalten + 1> Vorsitzende{}; // columns 1..60 used
    TKnotenMenge VorsitzMenge;
    std::uint16_t VorsitzSpalten = 0;
    std::uint16_t Parallel = 4;
    std::int32_t Obergrenze = 0;

private:
    void searchStep(int eventIntervalMs);
    void placeDirectly(std::size_t g, std::size_t m);
    bool inUse(std::size_t p) const;
    std::int32_t openKey(std::size_t g) const;

    std::chrono::steady_clock::time_point m_lastEvents{};
};

} // namespace korva
