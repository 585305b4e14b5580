#pragma once
// A label that runs an action on a double click: the selection fields of the statistics and the
// coupling windows, where a double click opens the choice the label shows.

#include <QLabel>

#include <functional>

namespace korva {

class DoubleClickLabel : public QLabel {
public:
    DoubleClickLabel(QWidget* parent, std::function<void()> onDouble);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onDouble;
};

// A sunken, pale field of two lines at least, as the selection column shows its choices.
DoubleClickLabel* NewChoiceLabel(QWidget* parent, const char* name, std::function<void()> onDouble);

} // namespace korva
