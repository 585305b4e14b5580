#pragma once
// "Abwesende vom Vortag kopieren": the whole-day absences of the previous school day that the
// open day lacks, with the pre-selection of teachers, classes and rooms, copied as ticked. The
// logic is absence_copy_logic.

#include "substui/absence_copy_logic.h"

#include "platform/qt_form_window.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QListWidget;

namespace korva {

class tnewinifile;

class Tkopierform : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    // `source` is the previous school day's record, kept for the dialog's life.
    Tkopierform(QWidget* owner, SubstContext& ctx, TTagesplan& target, const TTagesplan& source,
                tnewinifile& settings);
    ~Tkopierform() override;

    QListWidget* list() const { return m_list; }
    QCheckBox* teachersBox() const { return m_teachers; }
    QCheckBox* classesBox() const { return m_classes; }
    QCheckBox* roomsBox() const { return m_rooms; }
    QString caption() const;
    // "Ausgewählte einfügen": copies the ticked rows and closes; the number copied.
    std::size_t insertChosen();
    void tickAll(bool on);

private:
    void collect();

    SubstContext& m_ctx;
    TTagesplan& m_target;
    const TTagesplan& m_source;
    tnewinifile& m_settings;
    std::vector<TVertretungseintrag> m_copies;
    QLabel* m_label = nullptr;
    QCheckBox* m_teachers = nullptr;
    QCheckBox* m_classes = nullptr;
    QCheckBox* m_rooms = nullptr;
    QListWidget* m_list = nullptr;
};

} // namespace korva
