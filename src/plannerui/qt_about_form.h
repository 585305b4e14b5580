#pragma once
// `TABoutForm`: the program title, its version and the date of the program file.

#include <QDialog>

class QLabel;
class QPushButton;

namespace korva {

inline constexpr const char* kAboutFormName = "TABoutForm";

class TABoutForm : public QDialog {
    Q_OBJECT
public:
    explicit TABoutForm(QWidget* parent = nullptr);

    // Shows the box modally through the dialog service.
    static void execute(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr; // title
    QLabel* Label4 = nullptr; // fixed version line, empty
    QLabel* Label5 = nullptr; // "vom  " and the program file's date
    QLabel* Label7 = nullptr; // "Build-Version: " and the version
    QLabel* Image1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
};

} // namespace korva
