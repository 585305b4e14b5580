#pragma once
// "Druckformatdetails" of the substitution planner: the layout editor on the open day's
// timetable, with the day's data as the engine's day data while it is open.

class QWidget;

namespace korva {

class Dremola2Session;

// Does nothing while no day is open.
void ShowDayLayoutEditor(QWidget* owner, Dremola2Session& session);

} // namespace korva
