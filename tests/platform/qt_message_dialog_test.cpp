// The message box of both programs: a long message scrolls inside a box that fits the screen,
// with its buttons in reach; a short one is an ordinary box; the answer is the button chosen.
#include "platform/qt_dialog_service.h"
#include "platform/qt_message_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::Button;
using platform::Message;
using platform::MessageIcon;
using platform::QtMessageDialog;

// The end message of an automatic run that left many units open, as long as on a large school.
std::string longRunMessage()
{
    std::string text = "Es wurde keine komplette Verplanung gefunden.\rZur Analyse k\xF6nnten Sie vor dem Start "
                       "des automatischen\rSetzens das Protokoll aktivieren.\r\rOffen blieben 544 Stunden:";
    for (int i = 1; i <= 15; ++i)
        text += "\rNicht gesetzt: " + std::to_string(5 + i % 6) + "a M (L" + std::to_string(i) +
                "): kein freier Platz f\xFCr 2 Stunden am Tag";
    text += "\rAu\xDF" "erdem nicht gesetzt (die Gr\xFC" "nde stehen im Protokoll): ";
    for (int i = 16; i <= 199; ++i)
        text += (i > 16 ? ", " : "") + std::to_string(5 + i % 8) + "b D (L" + std::to_string(i) + ")";
    return text + "\rDie Poolverplanungen sind zur\xFC" "ckgesetzt.";
}

// A report of one line per class, as the class-leader automatic gives on a large school.
std::string oneLinePerClass()
{
    std::string text = "Es gibt 310 freie Klassen, aber nur 40 verf\xFC" "gbare Lehrkr\xE4" "fte.";
    for (int k = 1; k <= 310; ++k)
        text += "\r" + std::to_string(5 + k % 9) + char('a' + k % 7) + std::to_string(k) + " :Kein m\xF6glicher Klassenleiter";
    return text;
}

bool inside(const QRect& outer, const QRect& inner) { return outer.contains(inner.topLeft()) && outer.contains(inner.bottomRight()); }

struct Case {
    const char* name;
    std::string text;
    std::optional<bool> scrolls; // none: as the font's size decides
};

const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        {"one line", "Zuerst die Automatik beenden", false},
        {"the automatic's end message", longRunMessage(), std::nullopt},
        {"a line per class", oneLinePerClass(), true},
    };
    return all;
}

TEST(QtMessageDialog, EveryMessageFitsA1280x800ScreenWithItsButtonsAndLongOnesScroll)
{
    const QRect screen(0, 0, 1280, 800);
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        Message m{c.text};
        m.icon = MessageIcon::Warning;
        m.buttons = {Button::Yes, Button::No, Button::Cancel};
        QtMessageDialog box(m, nullptr, screen);
        box.show();
        QApplication::processEvents();
        EXPECT_TRUE(inside(screen, box.geometry())) << box.geometry().x() << "," << box.geometry().y() << " "
                                                   << box.width() << "x" << box.height();
        for (Button b : m.buttons) {
            QAbstractButton* button = box.button(b);
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->isVisible());
            EXPECT_TRUE(inside(box.rect(), QRect(button->mapTo(&box, QPoint(0, 0)), button->size())));
        }
        EXPECT_EQ(box.textLabel()->text().count(QChar('\n')), static_cast<qsizetype>(std::count(c.text.begin(), c.text.end(), '\r')))
            << "every line is in the box";
        QScrollBar* bar = box.textArea()->verticalScrollBar();
        if (c.scrolls) {
            EXPECT_EQ(bar->maximum() > 0, *c.scrolls);
        }
        if (bar->maximum() > 0) {
            EXPECT_TRUE(bar->isVisible());
            // The last line can be scrolled into view.
            bar->setValue(bar->maximum());
            EXPECT_GE(box.textArea()->viewport()->height() + bar->value(), box.textLabel()->height() - 1);
        }
        EXPECT_EQ(box.answer(), Button::Cancel) << "closing without a choice is Cancel";
        box.button(Button::No)->click();
        EXPECT_EQ(box.answer(), Button::No);
        EXPECT_FALSE(box.isVisible());
    }
}

// Messages that fit the screen, among them lines wider than the box's least width: shown, each
// is as tall as its lines unwrapped and needs no scroll bar, in the font it was made with, in a
// font the box gets afterwards and in one a style sheet gives the text.
TEST(QtMessageDialog, AMessageThatFitsTheScreenNeitherWrapsALineNorScrolls)
{
    const QRect screen(0, 0, 1280, 800);
    const std::vector<std::pair<const char*, std::string>> messages = {
        {"a short line", "Zuerst die Automatik beenden"},
        {"one line wider than the least width", "Die Datei der Lehrbef\xE4higungen konnte nicht geladen werden!"},
        {"four lines", "Es sind mindestens 87 Sitzungen n\xF6tig\r(345 Klassen / 4 Parallelsitzungen)\rDie Suche mit "
                       "Obergrenze plant h\xF6" "chstens 29 Sitzungen.\rW\xE4hlen Sie mehr Parallelsitzungen (\"Anzahl\" "
                       "der Vorsitzenden) oder weniger Klassen."},
        {"a long line", "Herr Wagner hat am Donnerstag in der 5. Stunde schon Unterricht in der Klasse 10c"},
    };
    enum class Font { AsMade, SetOnTheBox, FromAStyleSheet };
    for (Font font : {Font::AsMade, Font::SetOnTheBox, Font::FromAStyleSheet}) {
        for (const auto& [name, text] : messages) {
            static const char* const fontNames[] = {"as made", "set on the box", "from a style sheet"};
            SCOPED_TRACE(std::string(name) + ", font " + fontNames[static_cast<int>(font)]);
            Message m{text};
            m.icon = MessageIcon::Information;
            m.buttons = {Button::Ok};
            QtMessageDialog box(m, nullptr, screen);
            if (font == Font::SetOnTheBox) {
                QFont larger = box.font();
                if (larger.pointSizeF() > 0)
                    larger.setPointSizeF(larger.pointSizeF() * 1.4);
                else
                    larger.setPixelSize(larger.pixelSize() * 7 / 5);
                box.setFont(larger);
            } else if (font == Font::FromAStyleSheet) {
                box.setStyleSheet(QStringLiteral("QLabel#Meldungstext { font-size: 12pt; }"));
            }
            box.show();
            QApplication::processEvents();
            QLabel* label = box.textLabel();
            QWidget* viewport = box.textArea()->viewport();
            QScrollBar* bar = box.textArea()->verticalScrollBar();
            EXPECT_FALSE(bar->isVisible());
            EXPECT_EQ(bar->maximum(), 0);
            EXPECT_EQ(label->width(), viewport->width());
            EXPECT_EQ(label->height(), viewport->height());
            EXPECT_EQ(label->height(), label->heightForWidth(100000)) << "no line wraps";
            EXPECT_TRUE(inside(screen, box.geometry()));
            EXPECT_TRUE(inside(box.rect(), QRect(box.button(Button::Ok)->mapTo(&box, QPoint(0, 0)), box.button(Button::Ok)->size())));
        }
    }
}

// Through the programs' dialog service, on whatever screen the test has: the box lies within
// it and its default button answers.
TEST(QtMessageDialog, TheProgramsServiceShowsALongMessageInsideTheScreen)
{
    platform::installQtDialogService();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        QRect shown;
        bool okVisible = false;
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box)
                return;
            shown = box->geometry();
            for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
                if (b->text() == QStringLiteral("OK"))
                    okVisible = b->isVisible() && inside(box->rect(), QRect(b->mapTo(box, QPoint(0, 0)), b->size()));
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(box, &press);
        });
        Message m{c.text};
        m.defaultButton = Button::Ok;
        EXPECT_EQ(platform::dialogs().message(m), Button::Ok);
        EXPECT_TRUE(inside(available, shown)) << shown.width() << "x" << shown.height();
        EXPECT_TRUE(okVisible);
    }
    platform::setDialogService(nullptr);
}

} // namespace
