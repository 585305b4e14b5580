#pragma once
// `TStundenedit`: a one-line field holding a week slot of the open plan. It shows the slot's
// label; a label typed and confirmed with Enter is looked up.

#include <QLineEdit>

#include <cstdint>
#include <string_view>

namespace korva {

struct tdaten2;

// The lowest slot whose label or short label is exactly the text; 0 when none matches.
int FindSlotByLabel(const tdaten2& plan, std::string_view text);

class TStundenedit : public QLineEdit {
    Q_OBJECT
public:
    explicit TStundenedit(QWidget* parent = nullptr);

    std::uint8_t Stunde() const { return m_stunde; }
    // Shows the slot's label. A number that is no slot of the open plan is kept as 0 and
    // shown as "?", so the field never hands on a slot the plan does not have.
    void SetStunde(int slot);
    void ParseText();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::uint8_t m_stunde = 0;
};

} // namespace korva
