#pragma once
// The dialog `TMehrloesch` ("Löschen der Mehrarbeitsstatistik"): deleting the day details of a
// date range and the monthly sums of a month range, and (with "Restore" set) rebuilding sums.
// What it decides is statistics_deletion_logic.

#include "substui/statistics_deletion_logic.h"

#include "platform/qt_form_window.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace korva {

class TMehrloesch : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    TMehrloesch(QWidget* owner, SubstContext& ctx, TMehrarbeitsstatistik& stat, tnewinifile& statisticsFile,
                std::size_t timetable, tnewinifile& settings);
    ~TMehrloesch() override;

    StatisticsDeletionLogic& logic() { return m_logic; }
    QLabel* detailLabel() const { return m_detailLabel; }
    QLabel* monthLabel() const { return m_monthLabel; }
    QLineEdit* fromEdit() const { return m_from; }
    QLineEdit* toEdit() const { return m_to; }
    QLineEdit* monthRangeEdit() const { return m_range; }
    QWidget* detailRow() const { return m_detailRow; }
    QWidget* monthRow() const { return m_monthRow; }
    QPushButton* restoreButton() const { return m_restore; }
    // The two delete buttons, each after its question.
    void deleteDetails();
    void deleteMonths();

private:
    void showScan();

    tnewinifile& m_settings;
    StatisticsDeletionLogic m_logic;
    QLabel* m_detailLabel = nullptr;
    QLabel* m_monthLabel = nullptr;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_to = nullptr;
    QLineEdit* m_range = nullptr;
    QWidget* m_detailRow = nullptr;
    QWidget* m_monthRow = nullptr;
    QPushButton* m_restore = nullptr;
};

} // namespace korva
