#pragma once
// The dialog `TGdLoesch`: the classes, teachers, subjects or special hours that no lesson unit
// uses, ticked by the user and deleted on OK (unused_base_data_logic).

#include "platform/qt_form_window.h"

#include <QDialog>

#include <cstddef>
#include <vector>

class QListWidget;
class QPushButton;

namespace korva {

struct tdaten2;

class TGdLoesch : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    TGdLoesch(QWidget* owner, int kind, tdaten2& plan);

    QListWidget* lb_loesch() const { return m_list; }
    QPushButton* okButton() const { return m_ok; }
    void tickAll(bool on);
    // OK: deletes the ticked entries and closes.
    void deleteTicked();
    std::size_t deleted() const { return m_deleted; }

protected:
    void done(int result) override;

private:
    tdaten2& m_plan;
    int m_kind;
    std::vector<std::size_t> m_numbers;
    QListWidget* m_list;
    QPushButton* m_ok;
    std::size_t m_deleted = 0;
    bool m_closed = false;
};

// Kind 1 classes, 2 teachers, 4 subjects, 8 special hours; how many were deleted.
std::size_t ShowUnusedBaseDataDialog(QWidget* owner, tdaten2& plan, int kind);

} // namespace korva
