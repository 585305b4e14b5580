// Commands of the main plan window beyond placing: the lesson stack, the lists' popups and
// analyses, the pupils of the selected unit and the extra plan windows of what it touches.

#include "plannerui/qt_hauptplan.h"

#include "plannerui/qt_kn_stap.h"

#include "planviews/qt_interactive_plan_grid.h"

#include "platform/qt_text.h"

#include <QAction>
#include <QPushButton>

namespace korva {

void THauptplan::ToggleStack()
{
    if (m_stack) {
        m_stack->CloseStack();
        return;
    }
    m_stack = new TStapelform(*this, plan());
    connect(m_stack, &TStapelform::stackClosed, this, [this] {
        StapelItem->setText(QStringLiteral("Stapel aktivieren"));
        StapelBtn->setToolTip(QStringLiteral("Stapel aktivieren"));
        StapelBtn->setText(QStringLiteral("+"));
        if (m_stack)
            m_stack->deleteLater();
        m_stack = nullptr;
    });
    StapelItem->setText(QStringLiteral("Stapel deaktivieren"));
    StapelBtn->setToolTip(QStringLiteral("Stapel deaktivieren"));
    StapelBtn->setText(QStringLiteral("-"));
    m_stack->StapelStarten(shownClass(), shownTeacher(), activePlan()->tsakt);
}

} // namespace korva
