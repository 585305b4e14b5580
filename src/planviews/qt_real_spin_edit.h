#pragma once
// `TSpinrEdit`: a text field with up and down buttons for a real number between a minimum and
// a maximum, stepped by an increment and shown with a fixed number of decimals (RealSpinValue).

#include "planviews/real_spin_edit_logic.h"

#include <QAbstractSpinBox>

namespace korva {

class TSpinrEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit TSpinrEdit(QWidget* parent = nullptr);

    double MinValue() const { return m_value.MinValue; }
    void SetMinValue(double value) { m_value.MinValue = value; }
    double MaxValue() const { return m_value.MaxValue; }
    void SetMaxValue(double value) { m_value.MaxValue = value; }
    double Increment() const { return m_value.Increment; }
    void SetIncrement(double value) { m_value.Increment = value; }
    int Dezimalen() const { return m_value.Dezimalen; }
    void SetDezimalen(int decimals) { m_value.Dezimalen = decimals; }
    int MaxLength() const { return m_value.MaxLength; }
    void SetMaxLength(int length);
    bool EditorEnabled() const { return m_value.EditorEnabled; }
    void SetEditorEnabled(bool enabled) { m_value.EditorEnabled = enabled; }

    // The text as a number (MinValue when it is none); writing limits and formats.
    double Value() const;
    void SetValue(double value);
    std::string Text() const;
    void SetText(const std::string& text);

    // Set when the user types into the field; SetValue, SetText and the steps clear it.
    bool Modified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

    void UpClick();
    void DownClick();
    bool IsValidChar(char key) const { return m_value.IsValidChar(key); }

    void stepBy(int steps) override;

signals:
    // A refused key or a step of a read-only field.
    void beeped();
    // Every change of the text: typed, stepped or set.
    void changed();

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void beep();

    RealSpinValue m_value;
    bool m_modified = false;
};

} // namespace korva
