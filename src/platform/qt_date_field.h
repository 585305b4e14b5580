#pragma once
// A date field that takes the year with two or four digits ("14.12.26" and "14.12.2026")
// whatever its display format shows; a two-digit year lies in 2000 to 2099. Digits and dots
// are typed as into a text line (over the selection, Ctrl+A selecting the whole date), not
// section by section; its calendar shows no week numbers.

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
};

} // namespace platform
