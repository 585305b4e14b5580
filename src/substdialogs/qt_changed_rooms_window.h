#pragma once
// The window "Letzte Raumbelegung am Vormittag" (`Tletzterir`): the rooms of the open day
// whose last use differs from the timetable, sortable by class, teacher or room, printable as a
// protocol and written into the day's free text. The logic is changed_rooms_logic.

#include "substdialogs/changed_rooms_logic.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace korva {

class tnewinifile;

class Tletzterir : public QDialog {
    Q_OBJECT
public:
    Tletzterir(QWidget* owner, SubstContext& ctx, TTagesplan& day, tnewinifile* ini);

    ChangedLastRooms& rooms() { return m_rooms; }
    QTableWidget* grid() const { return m_grid; }
    QLabel* noChangeLabel() const { return m_none; }
    QPushButton* freeTextButton() const { return m_freeText; }
    QPushButton* printButton() const { return m_print; }
    void sortBy(ChangedLastRooms::SortBy by);
    // The printer of "&Drucken"; tests hand in one that collects the lines.
    using LinePrinter = std::function<void(const std::vector<std::string>&)>;
    void setPrinter(LinePrinter printer) { m_printer = std::move(printer); }

protected:
    void done(int result) override;

private:
    void fill();

    tnewinifile* m_ini;
    ChangedLastRooms m_rooms;
    QTableWidget* m_grid = nullptr;
    QLabel* m_none = nullptr;
    QPushButton* m_freeText = nullptr;
    QPushButton* m_print = nullptr;
    LinePrinter m_printer;
};

} // namespace korva
