#pragma once
// A walk through the program's windows: one window of each kind that opens beside the strip,
// on the open plan. The program's self-test (--walk-windows) and the window tests use it to
// see every window as a planner does on the first day.

#include <QString>

#include <vector>

class QWidget;

namespace korva {

class TForm1;

// The main plan window on the first class, a single plan of a class, a teacher and a room,
// the placement overview, the collective plan, the input selection and the manual window (the internal browser
// on the contents page). The plan needs at least one class, teacher and room. Returns the
// windows that are open afterwards, each once.
std::vector<QWidget*> OpenOneWindowOfEachKind(TForm1& form);

// "Class (caption)" for reports.
QString DescribeWindow(const QWidget& window);

// Runs the self-test: opens the windows, reports each on standard output, changes the plan's
// title so that quitting has something to ask about, and quits through "Datei/Beenden",
// answering the save question with "Nein". The program ends when every window has closed.
void RunWindowWalk(TForm1& form);

} // namespace korva
