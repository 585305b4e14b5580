#pragma once
// The editing grid of the WinLD identifier table under its four tabs, shared by the WinLD
// windows. A typed cell is taken as soon as the edit ends; a double click on the translation
// column offers a choice (the reference plan's entities in the import direction, the WinLD
// names in the export direction).

#include "exchange_admin/winld_data.h"

#include <QWidget>

#include <functional>
#include <string>

class QTabBar;
class QTableWidget;
class QTableWidgetItem;

namespace korva {

struct tdaten2;

namespace exchange {

class WinLdNameGrid : public QWidget {
    Q_OBJECT
public:
    enum class Direction { Import, Export };
    WinLdNameGrid(Direction direction, TWinLdDaten& data, QWidget* parent = nullptr);

    // Import direction: the plan whose entities make a name "Vorhanden", and the text otherwise.
    void setReference(tdaten2* plan, std::string absentText);
    // Import direction: whether the plan part of a kind is kept (else always absent).
    void setKindKept(std::function<bool(int kind)> kept) { m_kept = std::move(kept); }

    int kind() const { return m_kind; }
    void setTab(int tab);
    void refill();
    // Types a text into a cell and ends the edit, as the user would.
    void editCell(int row, int column, const std::string& text);
    // A double click on a cell.
    void cellDoubleClicked(int row, int column);

    QTabBar* tabs = nullptr;
    QTableWidget* grid = nullptr;

private:
    void commit(QTableWidgetItem* item);
    bool editable(int row, int column) const;

    Direction m_direction;
    TWinLdDaten& m_data;
    tdaten2* m_reference = nullptr;
    std::string m_absent = "Nicht vorhanden";
    std::function<bool(int)> m_kept;
    int m_kind = kWinLdKlassen;
    bool m_filling = false;
};

} // namespace exchange
} // namespace korva
