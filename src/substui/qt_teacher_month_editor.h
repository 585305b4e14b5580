#pragma once
// The dialog `TMehredit`: one teacher's extra lessons, cancelled lessons and supervisions per
// month, corrected by typing into the month cells; OK puts them into the statistics table. The
// model is teacher_month_editor_model.

#include "substui/teacher_month_editor_model.h"

#include "platform/qt_form_window.h"

#include <QDialog>

class QTableWidget;

namespace korva {

class tnewinifile;

class TMehredit : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    TMehredit(QWidget* owner, TMehrarbeitsstatistik& stat, std::size_t teacherRow, const tdaten2* timetable,
              tnewinifile& settings);
    ~TMehredit() override;

    QTableWidget* grid() const { return m_grid; }
    const TeacherMonthEditorModel& model() const { return m_model; }
    // OK: takes a pending edit and copies the row into the table.
    void takeOver();

private:
    void fill();
    void commitEdit();

    TMehrarbeitsstatistik& m_stat;
    tnewinifile& m_settings;
    TeacherMonthEditorModel m_model;
    QTableWidget* m_grid = nullptr;
    int m_editedColumn = 0;
    int m_editedRow = 0;
    bool m_filling = false;
};

} // namespace korva
