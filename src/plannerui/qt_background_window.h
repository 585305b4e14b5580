#pragma once
// `Thintergrund`: the plain, borderless surface below the main window strip, over which the
// planner's windows float instead of over the desktop. It never takes input.

#include "platform/qt_form_window.h"

#include <QWidget>

#include <optional>

class QScreen;

namespace korva {

inline constexpr const char* kBackgroundHint =
    "Zum Beginnen: \"Datei \xBB Stundenplan \xF6""ffnen\" \xF6""ffnet einen Plan, eine neue Schule beginnt mit "
    "\"Grunddaten \xBB Schuldaten (z.B. Zeitraster)\" und \"Grunddaten (Listen)\". F1 \xF6""ffnet das Handbuch mit den ersten Schritten.";

class Thintergrund : public platform::FormWindow<QWidget> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Thintergrund)
public:
    // Laid out below the strip of `mainWindow`, which is brought to the front afterwards.
    explicit Thintergrund(QWidget* mainWindow);

    // The top edge of the panel at the bottom of the screen (the task bar), when there is one.
    static std::optional<int> TaskbarTop(const QScreen* screen);
};

} // namespace korva
