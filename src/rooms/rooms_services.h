#pragma once
// What the rooms layer keeps while the program runs: the supervision and presence settings of
// the supervision window, the teachers' presence weights, and the flags of the conference
// search. One object holds them all; tests put every one back with a single
// ResetRoomsServices().

#include <cstdint>
#include <vector>

namespace korva {

// The switches and weights of section "Aufsichten"; higher ratings are better.
struct SupervisionRules {
    bool together = false;       // "Gemeinsam": duties and presence hours share one maximum
    bool withZeroMaximum = true; // "MitNullAufsicht"
    int dutyCount = -3;          // "G_Aufsichtenzahl"
    int lessonCount = -2;        // "G_Stundenzahl"
    int classLeader = -3;        // "G_Klassleitung"
    int management = -10;        // "G_Direktorat"
    int beforeOrAfter = 5;       // "G_Nachodervor"
    int beforeAndAfter = 2;      // "G_Nachundvor"
    int distance = -2;           // "G_Abstand"
    int tooMany = -30;           // "G_Zuviel"
    int noTeacher = 5;           // "G_KeinL"
    int dutyCountDay = -5;       // "G_AufsichtenzahlTag"
};

// The weights of section "Praesenzen"; higher ratings are better.
struct PresenceWeights {
    int before = -5;      // "_abstandV": times the cube of the distance to the day's first lesson
    int afterMorning = -5; // "_abstandN1": after the last lesson, before the last morning period
    int afterLate = -10;  // "_abstandN2": after the last lesson, later
    int gap = 5;          // "_lueck": filling a gap next to lessons
    int fewLessons = 5;   // "_std3": per lesson fewer than 3 that day
    int manyLessons = -10; // "_std4": per lesson beyond 4 that day
    int overMaximum = -50; // "_maxp": per unit of weight beyond the maximum
    int sameDay = -15;    // "_anzvf": another presence hour (or duty) that day
};

struct RoomsServices {
    SupervisionRules SupervisionSettings;
    // The plan entry that marks presence hours (-12, or -5 when the supervision window chooses
    // it).
    std::int16_t PresenceSpecialHour = -12;
    PresenceWeights PresenceRating;
    // The sum of the slot weights of each teacher's presence hours, [teacher]; kept by
    // RecountPresences, SetPresence and RemovePresence.
    std::vector<int> TeacherPresenceWeight;
    // Set while the conference search with upper bound runs: no chair-load message, quick
    // open-list order.
    bool KonferenzSuchlauf = false;
    // That search found a complete partition.
    bool KonferenzGefunden = false;
    // The user asked that search to stop.
    bool KonferenzAbbruch = false;
};

// The state of the program.
RoomsServices& roomsServices();
// Every value back to its start value.
void ResetRoomsServices();

} // namespace korva
