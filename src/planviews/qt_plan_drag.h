#pragma once
// What a drag onto a plan grid carries: which kind of control started it and which control it
// was. Plan grids take the placing source itself from their own state (form message 1026, or
// the lesson pressed in the grid), so the payload only names the sender.

#include <QString>

#include <cstdint>

class QMimeData;
class QObject;

namespace korva {

inline constexpr const char* kPlanDragMimeType = "application/x-korva2-planquelle";

enum class PlanDragSourceKind : std::uint8_t {
    None,
    PlanGrid,      // an interactive plan grid dragging one of its lessons
    SelectionGrid, // the selection grid of the selection window
    Panel,         // a source panel of a plan window
    UnitList,      // a unit list of the main plan window or the lesson stack (named below)
    Other,
};

struct PlanDragSource {
    PlanDragSourceKind kind = PlanDragSourceKind::None;
    QString name;                 // the sender's object name ("StapelListBox", "vbox1", ...)
    std::uintptr_t sender = 0;    // identity of the sending control
    bool isFrom(const QObject* object) const { return sender != 0 && sender == reinterpret_cast<std::uintptr_t>(object); }
};

// The payload for a drag started by `sender`.
QMimeData* MakePlanDragData(const QObject* sender, PlanDragSourceKind kind);
// Reads a payload; a drag without one is taken from the event's own source object when there
// is one (its class and name decide its kind), else it is of kind None.
PlanDragSource ReadPlanDragData(const QMimeData* data, const QObject* eventSource);
bool HasPlanDragData(const QMimeData* data);

} // namespace korva
