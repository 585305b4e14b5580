#pragma once
// A date field that takes the year with two or four digits ("14.12.26" and "14.12.2026")
// whatever its display format shows; a two-digit year lies in 2000 to 2099. Digits and dots
// are typed into the parts of the date: the first key in a part reached by Tab or a click
// replaces it, a dot or a digit past a full day or month goes on to the next part, so a whole
// date is taken however the field was reached, with or without its dots (Ctrl+A selecting the
// whole date); its calendar shows no week numbers.

#include <QDateEdit>

namespace platform {

class DateField : public QDateEdit {
    Q_OBJECT
public:
    explicit DateField(QWidget* parent = nullptr);
    DateField(const QDate& date, QWidget* parent = nullptr);

    // The calendar pop-up (made by the first call when the field has one), without week numbers.
    void hideWeekNumbers();

    // The day of a typed "d.M.yy" or "d.M.yyyy"; invalid when the text is no such date.
    static QDate parseDayMonthYear(const QString& text);

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;
    QDateTime dateTimeFromText(const QString& text) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void watchCursor();
    // One digit or dot typed at the cursor or over the selection.
    void typeKey(QChar key);

    // The cursor was put into the text by a click, an arrow key or the focus, not by typing.
    bool m_arrived = true;
    bool m_typing = false;
};

} // namespace platform
