#pragma once
// What the files of the teaching-load window `TDeputatform` share: the page numbers and the text
// helper. The window's own file holds the frame (construction, pages shown, layout kept), the
// page building lies in qt_teaching_load_window_pages, the commands in
// qt_teaching_load_window_commands.

#include "platform/qt_text.h"

#include <QString>

#include <string>

namespace korva::teaching_load_window {

inline constexpr int kDistributionPage = 0;
inline constexpr int kWishesPage = 1;
inline constexpr int kTeacherDataPage = 2;
inline constexpr int kClassLeadersPage = 3;
inline constexpr int kLessonCreationPage = 4;
inline constexpr int kSettingsPage = 5;

inline QString teachingLoadQ(const std::string& text) { return platform::toQString(text); }

} // namespace korva::teaching_load_window
