#pragma once
// A date field that takes the year with two or four digits ("14.12.26" and "14.12.2026")
// whatever its display format shows; a two-digit year lies in 2000 to 2099. Digits and dots
// are typed into the parts of the date: the first key in a part reached by Tab or a click
// replaces it, a dot or a digit past a full day or month goes on to the next part, so a whole
// date is taken however the field was reached, with or without its dots (Ctrl+A selecting the
// whole date). Keys that begin after the day and do not fit the parts left (a dot in the year,
// a fifth year digit, a month past 12) were a whole date: they are typed again from the day.
// A text left that is no date is refused with a message and the field keeps its date; its
// calendar shows no week numbers.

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
    void focusOutEvent(QFocusEvent* event) override;

private:
    void watchCursor();
    // One digit or dot typed at the cursor or over the selection.
    void typeKey(QChar key);
    // The keys of the current run typed once more over the whole text, from the day.
    void retypeFromDay(QString keys);
    // When the text being left is no date in the field's range: says so, shows the field's
    // date again and returns true.
    bool refuseText();

    // The cursor was put into the text by a click, an arrow key or the focus, not by typing.
    bool m_arrived = true;
    bool m_typing = false;
    // The keys typed since the cursor arrived, and the part (0 day, 1 month, 2 year) they began in.
    QString m_run;
    int m_runPart = 0;
    // The date before the typing began, kept when the typed text is refused.
    QDate m_kept;
};

} // namespace platform
