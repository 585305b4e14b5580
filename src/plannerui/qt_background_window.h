#pragma once
// `Thintergrund`: the plain, borderless surface below the main window strip, over which the
// planner's windows float instead of over the desktop. It never takes input.

#include "platform/qt_form_window.h"

#include <QWidget>

#include <optional>

class QLabel;
class QScreen;

namespace korva {

inline constexpr const char* kBackgroundHint =
    "Zum Beginnen: \"Datei \xBB Stundenplan \xF6""ffnen\" \xF6""ffnet einen Plan, eine neue Schule beginnt mit "
    "\"Grunddaten \xBB Schuldaten (z.B. Zeitraster)\" und \"Grunddaten (Listen)\". F1 \xF6""ffnet das Handbuch mit den ersten Schritten.";

// With a plan of classes, teachers and subjects open, the next step is placing its lessons.
inline constexpr const char* kBackgroundPlanHint =
    "Mit dem ge\xF6""ffneten Plan: \"Stundenpl\xE4""ne \xBB Haupt-Dialogfenster \xF6""ffnen\" (Schaltfl\xE4""che \"Hauptpl\xE4""ne\") "
    "zeigt Klassen- und Lehrerplan zum Setzen der Stunden, \"Grunddaten \xBB Grunddaten (Listen)\" die Grunddaten. "
    "F1 \xF6""ffnet das Handbuch.";

class Thintergrund : public platform::FormWindow<QWidget> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Thintergrund)
public:
    // Laid out below the strip of `mainWindow`, which is brought to the front afterwards.
    explicit Thintergrund(QWidget* mainWindow);

    // The hint for a plan that can be worked on, or the first steps for one that cannot yet.
    void ShowHintFor(bool planUsable);

    // The top edge of the panel at the bottom of the screen (the task bar), when there is one.
    static std::optional<int> TaskbarTop(const QScreen* screen);

private:
    QLabel* m_hint = nullptr;
};

} // namespace korva
