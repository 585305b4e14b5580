#pragma once
// What the files of the pupil window `TSchuelerform` share: the text helper, tagged list lines,
// the numbers of chosen list entries and the warning. The window's own file holds the frame, the
// pupil choice and the pupil plans, qt_pupil_window_pages builds the pages, and
// qt_pupil_window_commands holds the unit, import, test, matrix and coupling commands.

#include "distribution/pupil_window_logic.h"
#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QList>
#include <QListWidget>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace korva::pupil_window {

inline QString pupilsQ(const std::string& text) { return platform::toQString(text); }

inline void fillTagged(QListWidget* list, const std::vector<PupilWindowLine>& lines)
{
    list->clear();
    for (const PupilWindowLine& l : lines) {
        auto* item = new QListWidgetItem(pupilsQ(l.text), list);
        item->setData(Qt::UserRole, l.tag);
    }
}

inline std::vector<std::size_t> numbersOf(const QList<QListWidgetItem*>& items)
{
    std::vector<std::size_t> out;
    for (QListWidgetItem* item : items)
        out.push_back(item->data(Qt::UserRole).toULongLong());
    std::sort(out.begin(), out.end());
    return out;
}

inline void warn(const std::string& text) { platform::dialogs().message({text, {}, platform::MessageIcon::Warning}); }

} // namespace korva::pupil_window
