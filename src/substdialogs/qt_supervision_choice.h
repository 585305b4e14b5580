#pragma once
// The dialog `Tvaufsicht` ("Aufsicht"): the supervision duties an entry can stand for; OK (or a
// double click) turns the entry into the substitution of the chosen duty. The logic is
// supervision_choice_logic.

#include "substdialogs/supervision_choice_logic.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace korva {

class SubstitutionSettings;

class Tvaufsicht : public QDialog {
    Q_OBJECT
public:
    Tvaufsicht(QWidget* owner, SubstContext& ctx, TTagesplan& day, std::size_t entry,
               SubstitutionSettings& settings);

    SupervisionChoice& choice() { return m_choice; }
    QTableWidget* grid() const { return m_grid; }
    QPushButton* okButton() const { return m_ok; }
    QLabel* noneLabel() const { return m_none; }
    // Row 1..n of the duties.
    void selectRow(std::size_t row);
    void BitBtn1Click();

protected:
    void done(int result) override;

private:
    SupervisionChoice m_choice;
    SubstitutionSettings& m_settings;
    QTableWidget* m_grid = nullptr;
    QPushButton* m_ok = nullptr;
    QLabel* m_none = nullptr;
};

} // namespace korva
