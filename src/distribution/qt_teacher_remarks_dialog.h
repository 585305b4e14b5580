#pragma once
// The teacher remarks dialog `TLBemerkform`, "Lehrerbemerkungen": the two remarks and four extra
// keys of a teacher, with steps to the previous, next or a chosen teacher. The texts go into the
// record whenever the dialog leaves a teacher; distribution/teacher_remarks_model decides.

#include "distribution/teacher_remarks_model.h"

#include "platform/qt_form_window.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace korva {

inline constexpr const char* kTeacherRemarksWindowName = "TLBemerkform";

class TLBemerkform : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    TLBemerkform(QWidget* owner, tdaten2& plan, std::size_t teacher);

    TeacherRemarksModel& model() { return m_model; }
    // Takes the controls into the record; false (with the message shown) on a refused value.
    bool StoreShown();
    void ShowShown();

    QLabel* NameLabel = nullptr;
    QPushButton* PrevButton = nullptr;
    QPushButton* NextButton = nullptr;
    QPushButton* NewButton = nullptr;
    QLineEdit* Remark1Edit = nullptr;
    QLineEdit* Remark2Edit = nullptr;
    QTableWidget* KeyGrid = nullptr;
    QPushButton* CloseButton = nullptr;

protected:
    void reject() override;

private:
    void step(int direction);
    tdaten2& m_plan;
    TeacherRemarksModel m_model;
};

// Shows the dialog modally for the teacher (teacher 1 for 0).
void ShowTeacherRemarks(QWidget* owner, tdaten2& plan, std::size_t teacher);

} // namespace korva
