#pragma once
// A date field that takes the year with two or four digits ("14.12.26" and "14.12.2026")
// whatever its display format shows; a two-digit year lies in 2000 to 2099.

#include <QDateEdit>

namespace platform {

class DateField : public QDateEdit {
    Q_OBJECT
public:
    explicit DateField(QWidget* parent = nullptr);
    DateField(const QDate& date, QWidget* parent = nullptr);

    // The day of a typed "d.M.yy" or "d.M.yyyy"; invalid when the text is no such date.
    static QDate parseDayMonthYear(const QString& text);

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;
    QDateTime dateTimeFromText(const QString& text) const override;
};

} // namespace platform
