#pragma once
// "Stundenplanwechsel" (`TStpwechsel`): the old plan file with its validity, the new plan file
// and the date from which it applies. OK is offered only for a date strictly inside the old
// validity with a new file named; the change itself is timetable_change_logic, run through the
// session.

#include "platform/qt_form_window.h"

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korva {

class Dremola2Session;
struct TimetableChangeResult;

class TStpwechsel : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    TStpwechsel(QWidget* owner, Dremola2Session& session);
    ~TStpwechsel() override;

    QLineEdit* oldFileEdit() const { return m_old; }
    QLineEdit* newFileEdit() const { return m_new; }
    QLineEdit* dateEdit() const { return m_date; }
    QLabel* validityLabel() const { return m_validity; }
    QLabel* endLabel() const { return m_end; }
    QCheckBox* backupBox() const { return m_backup; }
    QPushButton* okButton() const { return m_ok; }
    std::int32_t changeDate() const { return m_changeDate; }

    // Leaving the date box (or Enter in it).
    void takeDate();
    // Double click on the new-plan box.
    void chooseNewFile();
    // "OK": asks about a date in the past, then changes the timetable; the dialog closes.
    void confirm();
    bool changed() const { return m_changed; }

private:
    void updateOk();
    bool eventFilter(QObject* watched, QEvent* event) override;

    Dremola2Session& m_session;
    std::size_t m_oldIndex = 0;
    std::int32_t m_changeDate = 0;
    bool m_changed = false;
    QLineEdit* m_old = nullptr;
    QLabel* m_validity = nullptr;
    QLineEdit* m_new = nullptr;
    QLineEdit* m_date = nullptr;
    QLabel* m_end = nullptr;
    QCheckBox* m_backup = nullptr;
    QPushButton* m_ok = nullptr;
};

// The menu command: takes over pending edits is the caller's part; shows the dialog modally.
// True when the timetable was changed.
bool ShowTimetableChange(QWidget* owner, Dremola2Session& session);

} // namespace korva
