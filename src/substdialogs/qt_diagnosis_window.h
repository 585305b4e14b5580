#pragma once
// The window "Diagnose" (`TDiagnose`): the defects of every entry of the open day with a
// proposed remedy, sortable by urgency, period, class or teacher; "Übernehmen" carries out the
// proposals of the selected rows, "Alternativen" opens the teacher or room choice for one row.
// The logic is diagnosis_logic.

#include "substdialogs/diagnosis_logic.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace korva {

class tnewinifile;

class TDiagnose : public QDialog {
    Q_OBJECT
public:
    TDiagnose(QWidget* owner, SubstContext& ctx, TTagesplan& day, tnewinifile* ini, CandidateRandom random = {});

    DayDiagnosis& diagnosis() { return m_diagnosis; }
    QTableWidget* grid() const { return m_grid; }
    QLabel* noDefectLabel() const { return m_none; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* alternativesButton() const { return m_alternatives; }
    QPushButton* sortButton(int mode) const { return m_sort[mode - 1]; }

    // The teacher (room false) or room choice for an entry; true when it ended with OK.
    using ChoiceOpener = std::function<bool(std::size_t entry, bool room)>;
    void setChoiceOpener(ChoiceOpener opener) { m_opener = std::move(opener); }

    void applyClick();
    void alternativesClick();
    // The warnings of the last "Übernehmen", as one text.
    const std::string& warningsText() const { return m_warnings; }

protected:
    void done(int result) override;

private:
    void fitProposals();
    void fill();
    void colour();
    void takeSelection();
    int pressedMode() const;

    SubstContext& m_ctx;
    TTagesplan& m_day;
    tnewinifile* m_ini;
    DayDiagnosis m_diagnosis;
    QTableWidget* m_grid = nullptr;
    QLabel* m_none = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_alternatives = nullptr;
    QPushButton* m_sort[3] = {};
    ChoiceOpener m_opener;
    std::string m_warnings;
};

} // namespace korva
