// The label of a set: a click or Space opens its selection, and a set of hundreds of names
// wraps inside the label instead of widening the window.
#include "platform/qt_set_label.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

TEST(SetLabel, AClickOrSpaceOpensTheSelectionAndALongSetWrapsAndScrolls)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new platform::SetLabel(&window);
    layout->addWidget(label);
    int clicks = 0;
    label->onClicked = [&] { ++clicks; };
    QString classes;
    // Each name ends in two blanks, which give the text places to wrap: k = 1 adds "6a1", k = 365
    // adds "10a365".
    for (int k = 1; k <= 365; ++k)
        classes += QStringLiteral("%1a%2  ").arg(5 + k % 9).arg(k);
    label->setText(classes);
    window.show();
    // Layout and scroll range settle only once the events that show() queued have run, so nothing
    // is measured before this.
    QApplication::processEvents();
    EXPECT_EQ(label->text(), classes);
    EXPECT_LT(window.minimumSizeHint().width(), 600) << "the set does not set the window's width";
    EXPECT_LT(window.sizeHint().width(), 600);
    EXPECT_GT(label->verticalScrollBar()->maximum(), 0) << "the rest of the set scrolls";

    QLabel* text = label->findChild<QLabel*>();
    ASSERT_NE(text, nullptr);
    const QPointF at(5, 5);
    // The release goes to the inner text label with no press before it, and must still count as
    // one click on the set.
    QMouseEvent release(QEvent::MouseButtonRelease, at, text->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(text, &release);
    EXPECT_EQ(clicks, 1);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    // Sent straight to the label, so the result does not depend on which widget has the focus.
    QApplication::sendEvent(label, &space);
    EXPECT_EQ(clicks, 2);
    label->setEnabled(false);
    label->click();
    EXPECT_EQ(clicks, 2) << "a disabled label opens nothing";
}
