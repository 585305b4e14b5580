#pragma once
// `TVglForm`, "Vergleich von Setzlisten": the pool units that two placement lists place at
// different slots, with the slots of each list. List 1 and list 2 are chosen among the working
// list ("aktuelle Liste") and the stored lists.

#include "automatic/placement_lists.h"

#include "platform/qt_form_window.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QTableWidget;

namespace korva {

inline constexpr const char* kListComparisonName = "TVglForm";

class TVglForm : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    TVglForm(QWidget* owner, const Tpool& pool, const TAblauf_Speicher& working,
             const std::vector<TAblauf_Speicher>& stored);

    // Item 0 is the working list, item k the stored list k.
    void ChooseList(int box, int item);
    void Compare();
    const std::vector<TListenUnterschied>& rows() const { return m_rows; }

    QComboBox* Liste1 = nullptr;
    QComboBox* Liste2 = nullptr;
    QTableWidget* vglgrid = nullptr;

private:
    const TAblauf_Speicher& listOf(int item) const;

    const Tpool& m_pool;
    const TAblauf_Speicher& m_working;
    const std::vector<TAblauf_Speicher>& m_stored;
    int m_first = 0;
    int m_second = 0;
    std::vector<TListenUnterschied> m_rows;
};

// Opens the comparison modally: list 1 the working list, list 2 the first stored list (the
// working list when none is stored).
void ShowPlacementListComparison(QWidget* owner, const Tpool& pool, const TAblauf_Speicher& working,
                                 const std::vector<TAblauf_Speicher>& stored);

} // namespace korva
