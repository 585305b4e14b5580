#pragma once
// What the files of the main window `TDremola2Haupt` share. The window's own file holds its
// construction, pages, the open day, saving, the lock panel and closing; beside it
// qt_substitution_main_window_menus (menus, tool bars, printing), _rows (row commands and the
// grids' context menus), _dialogs (substitution dialogs, analyses, plan windows) and _windows
// (the windows the menus open).

#include "substdata/day_records.h"

namespace korva::substitution_main_window {

// A row made by a lesson swap (and not taken from the permanent plan) is changed through the
// swap window, never by choosing its teacher.
inline bool isSwapRow(const TVertretungseintrag& e)
{
    return (e.Flags & (EntryFlag::Swap | EntryFlag::FromPermanentPlan)) == EntryFlag::Swap;
}

} // namespace korva::substitution_main_window
