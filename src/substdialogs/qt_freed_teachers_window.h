#pragma once
// The timed warning `TAnzeige` ("Korva-Warnung"): a yellow text on a red frame that stays in
// front and closes itself after 30 ticks of 500 ms, or at once on "Gelesen"; and the freed-teacher
// window `Tvertanst` ("Lehrkräfte, die durch Klassenabwesenheit frei sind"), which lists per
// period the teachers whose lesson fell away because their classes are absent.

#include "substdialogs/freed_teachers_model.h"

#include "platform/qt_form_window.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QTableWidget;

namespace korva {

class tnewinifile;

// The tick source of the timed warning; tests put in one they drive by hand.
class WarningTimer {
public:
    virtual ~WarningTimer() = default;
    virtual void start(int intervalMs, std::function<void()> tick) = 0;
    virtual void stop() = 0;
};
using WarningTimerFactory = std::function<std::unique_ptr<WarningTimer>(QObject* owner)>;
// The factory ShowTimedWarning uses; a QTimer when none is set.
void SetWarningTimerFactory(WarningTimerFactory factory);
// A tick source from that factory, owned by `owner`'s lifetime.
std::unique_ptr<WarningTimer> MakeWarningTimer(QObject* owner);

class TAnzeige : public QDialog {
    Q_OBJECT
public:
    TAnzeige(const QString& text, std::unique_ptr<WarningTimer> timer);
    ~TAnzeige() override;
    QLabel* message() const { return m_label; }
    int ticksLeft() const { return m_countdown.left(); }
    void btOKClick() { accept(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Timer1Timer();

    QLabel* m_label = nullptr;
    WarningCountdown m_countdown;
    std::unique_ptr<WarningTimer> m_timer;
};

// Shows the notice modally (through the dialog service as "TAnzeige") and returns once it closed.
void ShowTimedWarning(const std::string& text);

class Tvertanst : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    explicit Tvertanst(QWidget* owner, tnewinifile* placement = nullptr);
    // Keeps the window's place in the settings; the owner calls it before the settings go.
    void SavePlacement();
    // Fills the grid from the day's freed-teacher table.
    void ShowFreedTeachers(const SubstContext& ctx, const TTagesplan& day);
    QTableWidget* grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The first time, at the right edge of the owner's window below its menus and tool bars:
    // neither they nor the grid's first columns are covered.
    void placeBesideOwner();

    QTableWidget* m_grid = nullptr;
    tnewinifile* m_placement = nullptr;
    bool m_placed = false; // a place stored, or given once
};

} // namespace korva
