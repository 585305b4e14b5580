#pragma once
// Which manual page the help key opens in each window of the timetable planner. A new window
// gets its page by one line in the table of help_topics.cpp (and the page itself in the
// manual folder, linked from the contents page).

#include <span>
#include <string_view>

namespace korva {

struct HelpTopic {
    std::string_view windowClass; // the window's class name, as Qt's meta-object gives it
    std::string_view page;        // file name in the manual folder, an anchor after "#"
};

// Every window with a page of its own.
std::span<const HelpTopic> HelpTopics();

// The page for the window class; the contents page for a window without one.
std::string_view HelpTopicOfWindow(std::string_view windowClass);

// The page that "Hilfe/Inhalt" opens.
inline constexpr std::string_view kContentsPage = "k_startseite.html";

} // namespace korva
