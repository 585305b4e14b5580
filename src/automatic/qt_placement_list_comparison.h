#pragma once
// `TVglForm`, "Vergleich von Setzlisten": the pool units that two placement lists place at
// different slots, with the slots of each list, and the week plan of a chosen unit's teacher or
// class as each list would leave it, one above the other, the differing slots framed. List 1
// and list 2 are chosen among the working list ("aktuelle Liste") and the stored lists.

#include "automatic/placement_lists.h"

#include "platform/qt_form_window.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QRadioButton;
class QSplitter;
class QTableWidget;

namespace korva {

class teinfachplan3;

inline constexpr const char* kListComparisonName = "TVglForm";

class TVglForm : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    TVglForm(QWidget* owner, const Tpool& pool, const TAblauf_Speicher& working,
             const std::vector<TAblauf_Speicher>& stored);

    ~TVglForm() override;

    // Item 0 is the working list, item k the stored list k.
    void ChooseList(int box, int item);
    void Compare();
    // Shows the row's unit in both plans (0-based row).
    void ShowRow(int row);
    // "Durchschalten": the next teacher or class of the current unit's coupling.
    void StepThroughCoupling();
    // "Lehrkräfte" (kind 2) or "Klassen" (kind 1).
    void SetDisplayKind(int kind);
    const std::vector<TListenUnterschied>& rows() const { return m_rows; }
    int displayKind() const { return m_kind; }
    int currentUnit() const { return m_unit; }

    QComboBox* Liste1 = nullptr;
    QComboBox* Liste2 = nullptr;
    QTableWidget* vglgrid = nullptr;
    teinfachplan3* vglpl1 = nullptr;
    teinfachplan3* vglpl2 = nullptr;
    QRadioButton* LehrerRadio = nullptr;
    QRadioButton* KlassenRadio = nullptr;

private:
    const TAblauf_Speicher& listOf(int item) const;
    void showEntity(std::size_t entity);
    void refill(teinfachplan3& grid, const TAblauf_Speicher& list);
    std::size_t entityOf(int unit) const;

    const Tpool& m_pool;
    const TAblauf_Speicher& m_working;
    const std::vector<TAblauf_Speicher>& m_stored;
    int m_first = 0;
    int m_second = 0;
    std::vector<TListenUnterschied> m_rows;
    QSplitter* m_splitter = nullptr;
    int m_kind = 2;
    int m_unit = 0;
};

// Opens the comparison modally: list 1 the working list, list 2 the first stored list (the
// working list when none is stored).
void ShowPlacementListComparison(QWidget* owner, const Tpool& pool, const TAblauf_Speicher& working,
                                 const std::vector<TAblauf_Speicher>& stored);

} // namespace korva
