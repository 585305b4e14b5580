/*
 * Builds the about box in code: title, version and date of the program, the authors' text and an
 * OK button. The constructor fills all labels once, so the box shows the state at the moment it is
 * made. execute() makes a new box for each call and runs it through the dialog service.
 */
#include "plannerui/qt_about_form.h"

#include "plannerui/program_version.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace korva {

TABoutForm::TABoutForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ABoutForm"));
    setWindowTitle(QStringLiteral("KORVA 2"));

    QString title = QApplication::applicationName();
    // Cuts at the first ".exe", so "plan.exe" becomes "plan"; a name without it stays whole.
    if (const int exe = title.indexOf(QStringLiteral(".exe")); exe >= 0)
        title.truncate(exe);
    Label1 = new QLabel(title, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setPointSize(20);
    big.setBold(true);
    Label1->setFont(big);
    Label1->setAlignment(Qt::AlignCenter);

    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->clear();
    Label5 = new QLabel(platform::toQString("vom  " + ProgramFileDateText()), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label7 = new QLabel(platform::toQString("Build-Version: " + ProgramVersionText()), this);
    Label7->setObjectName(QStringLiteral("Label7"));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QApplication::windowIcon().pixmap(48, 48));

    // The literal is closed after \xFC because the b of "ber" is a hex digit and would be read as
    // part of the escape.
    auto* authors = new QLabel(platform::toQString("Stundenplanprogramm f\xFC" "r Schulen\n"
                                                   "Entwickelt von der Korva-Entwicklergruppe\n"
                                                   "Fragen und Hinweise: \xFC" "ber das Handbuch"),
                               this);
    authors->setObjectName(QStringLiteral("Autoren"));

    BitBtn1 = new QPushButton(QStringLiteral("&OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    auto* head = new QHBoxLayout;
    head->addWidget(Image1);
    head->addWidget(Label1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(Label4);
    layout->addWidget(Label5);
    layout->addWidget(Label7);
    layout->addSpacing(8);
    layout->addWidget(authors);
    layout->addWidget(BitBtn1, 0, Qt::AlignHCenter);

    adjustSize();
    // Needs the size set by adjustSize(). On a 1920 x 1080 screen at 0, 0 a box of 400 x 300 goes
    // to 959 - 199 = 760 and 539 - 149 = 390.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TABoutForm::execute(QWidget* parent)
{
    TABoutForm box(parent);
    // The box and the lambda's reference to it live on this stack frame, so neither may be used
    // after modal() returns.
    platform::dialogs().modal({kAboutFormName, &box, [&box] { return box.exec(); }});
}

} // namespace korva
