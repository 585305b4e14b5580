#pragma once
// "Vertretungswünsche/Stundenplanmäßige Mehrarbeit" (`TWunschForm`): the wish list and the
// planned extra and reduced work of the timetable valid on the working date, edited in two grids
// (wish_list_logic). OK checks the planned items and stores both lists; the opener reloads them
// either way, so "Abbrechen" discards the edits.

#include "platform/qt_form_window.h"

#include <QDialog>

class QTabWidget;
class QTableWidget;

namespace korva {

class Dremola2Session;
struct tdaten2;

class TWunschForm : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    // `page` 0 the wishes, 1 the planned extra work.
    TWunschForm(QWidget* owner, Dremola2Session& session, int page);
    ~TWunschForm() override;

    QTabWidget* pages() const { return m_pages; }
    QTableWidget* wishGrid() const { return m_wishes; }
    QTableWidget* plannedGrid() const { return m_planned; }
    void rebuild();
    // "Eintrag löschen", "Liste löschen", OK.
    void deleteEntry();
    void clearList();
    void confirm();

private:
    void wishDoubleClicked(int row, int column);
    void plannedDoubleClicked(int row, int column);

    Dremola2Session& m_session;
    tdaten2& m_plan;
    bool m_filling = false;
    QTabWidget* m_pages = nullptr;
    QTableWidget* m_wishes = nullptr;
    QTableWidget* m_planned = nullptr;
};

// The openers of "Wunschliste" (page 0) and "Planmäßige Mehrarbeit/Minderarbeit" (page 1).
void ShowWishList(QWidget* owner, Dremola2Session& session, int page);

} // namespace korva
