/*
 * Turns typed text into a slot number and the number back into its label. Between typing and
 * Enter, the stored number stays the last one set, whatever the field shows.
 */
#include "placement/qt_slot_edit.h"

#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "platform/qt_text.h"

#include <QKeyEvent>

#include <algorithm>

namespace korva {

int FindSlotByLabel(const tdaten2& plan, std::string_view text)
{
    const int slotCount = std::min<int>(plan.SlotZahl, kMaxSlots);
    for (int s = 1; s <= slotCount; ++s)
        if (FormatSlotLabel(plan, static_cast<std::size_t>(s)) == text
            || FormatSlotShortLabel(plan, static_cast<std::size_t>(s)) == text)
            return s;
    return 0;
}

TStundenedit::TStundenedit(QWidget* parent) : QLineEdit(parent)
{
    // m_stunde is already 0 here; the call fills in the matching text.
    SetStunde(0);
}

void TStundenedit::SetStunde(int slot)
{
    // Tested as int before the cast to eight bits: 257 cast first would become 1 and pass as a
    // slot.
    const bool valid = programState().AktuellerPlan && slot >= 1 && slot <= std::min<int>(programState().AktuellerPlan->SlotZahl, kMaxSlots);
    m_stunde = valid ? static_cast<std::uint8_t>(slot) : 0;
    setText(platform::toQString(programState().AktuellerPlan ? FormatSlotLabel(*programState().AktuellerPlan, m_stunde) : std::string("?")));
}

void TStundenedit::ParseText()
{
    // Text that matches no label yields 0, so the earlier slot is dropped, not restored.
    SetStunde(programState().AktuellerPlan ? FindSlotByLabel(*programState().AktuellerPlan, platform::fromQString(text())) : 0);
}

void TStundenedit::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter)
        ParseText();
    // Runs after ParseText, so handlers of returnPressed already read the new slot.
    QLineEdit::keyPressEvent(event);
    // Enter ends at the field: a dialog around it must not take it for its default button.
    if (enter)
        event->accept();
}

} // namespace korva
