#pragma once
// The dialog `Tkzusammen`, "Zusammenlegung von Klassen": the classes to merge, one row per
// teacher and subject with the replacement subjects, and the merge itself
// (class_merge_logic). Everything is chosen on a trial copy; only "Zusammenlegen" adopts it.

#include "plandata/auswahlmenge.h"
#include "platform/qt_form_window.h"

#include <QDialog>

#include <cstddef>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace korva {

struct tdaten2;
class tzusammenlegung;

class Tkzusammen : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    Tkzusammen(QWidget* owner, std::size_t currentClass, tdaten2& plan);
    ~Tkzusammen() override;

    bool hasTrialCopy() const { return m_trial != nullptr; }
    tzusammenlegung* model() const { return m_model.get(); }
    QTableWidget* gd_ue() const { return m_grid; }
    QPlainTextEdit* me_info() const { return m_info; }
    QCheckBox* pseudoBox() const { return m_pseudo; }
    QPushButton* mergeButton() const { return m_merge; }
    QLineEdit* edNeuesFach() const { return m_newSubject; }

    // The classes chosen, as after a double click on the class field.
    void chooseClasses(const TAuswahlMenge& classes);
    // A double click on a cell of the grid: the subject chosen for its row.
    void chooseReplacement(int row, std::uint16_t subject);
    void addNewSubject();
    // "Zusammenlegen": merges on the trial copy, adopts it and closes.
    void merge();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void rebuild();
    void fillGrid();
    void updateControls();

    tdaten2& m_plan;
    std::unique_ptr<tdaten2> m_trial;
    std::unique_ptr<tzusammenlegung> m_model;
    TAuswahlMenge m_classes{};
    QLineEdit* m_classEdit = nullptr;
    QTableWidget* m_grid = nullptr;
    QPlainTextEdit* m_info = nullptr;
    QCheckBox* m_pseudo = nullptr;
    QLineEdit* m_newSubject = nullptr;
    QPushButton* m_merge = nullptr;
    bool m_closed = false;
};

// Shows the dialog; true when classes were merged.
bool ShowClassMergeDialog(QWidget* owner, tdaten2& plan, std::size_t currentClass);

} // namespace korva
