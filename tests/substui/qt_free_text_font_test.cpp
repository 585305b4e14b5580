// The free-text pages show the day's free text in the screen font of the settings; where the
// machine lacks that face, one whose glyphs measure one width stands in, so that the report of changed rooms
// put there ("nach Freitext") stays lined up in its columns.

#include "substui/qt_substitution_main_window.h"

#include "session_fixture.h"

#include "plandata/display_colors.h"
#include "plandata/program_settings.h"
#include "platform/qt_text.h"
#include "substui/dremola2_session.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace korva;
using namespace subst_ui_tests;

namespace {

// A face this machine really shows under its own name, whose letters differ in width (so no
// fixed-pitch stand-in can pass for it): DejaVu Serif, which the setup installs, where it is.
QString InstalledProportionalFace()
{
    QStringList candidates{QStringLiteral("DejaVu Serif")};
    candidates += QFontDatabase::families();
    for (const QString& family : candidates) {
        const QFont font(family, 12);
        const QFontMetrics metrics(font);
        if (QFontInfo(font).family() == family
            && metrics.horizontalAdvance(QStringLiteral("iiii")) != metrics.horizontalAdvance(QStringLiteral("WWWW")))
            return family;
    }
    return QString();
}

} // namespace

TEST(FreeTextFont, TheFreeTextShowsInItsScreenFontAndItsReportLinesUp)
{
    const DisplayFont saved = programState().Fonts.freitextF;
    testing_support::TempDir folder;
    CopyExampleData(folder.path());
    LockTime clock{46000, 30000};
    auto form = std::make_unique<TDremola2Haupt>(folder.path(), EnvironmentFor(folder.path(), Date(2026, 12, 14), &clock));
    form->RunStartStep();
    form->show();
    QApplication::processEvents();
    const QString installed = InstalledProportionalFace();
    ASSERT_FALSE(installed.isEmpty()) << "no proportional face is installed";
    struct Case {
        const char* what;
        DisplayFont font;
        QString family; // the face shown; empty: it may be a stand-in, judged by its columns
        int pointSize;
    } const cases[] = {
        {"the default face", {"Courier New", 10}, QString(), 10},
        {"a face the machine lacks", {"Keine solche Schrift", 10}, QString(), 10},
        {"a face the machine has", {platform::fromQString(installed), 12}, installed, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        programState().Fonts.freitextF = c.font;
        testing_support::ScriptedDialogs dialogs;
        dialogs.otherwise([](const platform::Message& m) { return platform::closeAnswer(m.buttons); },
                          [](const platform::ModalRequest&) { return 0; });
        form->pages()->setCurrentIndex(MainPage::Substitutions);
        form->lastRoomsToFreeTextAction()->trigger();
        form->pages()->setCurrentIndex(MainPage::FreeText);
        QApplication::processEvents();
        const QPlainTextEdit& memo = *form->freeTextEdit();
        EXPECT_EQ(memo.font().pointSize(), c.pointSize);
        if (c.family.isEmpty()) {
            // The report's lines start their columns where the column heads start them, and
            // blanks fill as wide as letters do.
            const QStringList lines = memo.toPlainText().split(QLatin1Char('\n'));
            const QFontMetrics metrics(memo.font());
            const qsizetype head = lines.indexOf(QStringLiteral("Raum  Stunde  Klasse  Lehrkraft           Kommentar"));
            ASSERT_GE(head, 0) << memo.toPlainText().toStdString();
            int reportLines = 0;
            for (qsizetype i = head + 1; i < lines.size(); ++i) {
                if (lines[i].size() <= 42)
                    continue;
                ++reportLines;
                for (const int column : {14, 22, 42})
                    EXPECT_EQ(metrics.horizontalAdvance(lines[i].left(column)),
                              metrics.horizontalAdvance(lines[head].left(column)))
                        << lines[i].toStdString() << " column " << column;
            }
            EXPECT_GT(reportLines, 0);
            EXPECT_EQ(metrics.horizontalAdvance(QString(8, QLatin1Char(' '))),
                      metrics.horizontalAdvance(QStringLiteral("WWWWiiii")));
        } else {
            // The face on the screen is the one chosen, not a stand-in of one width.
            EXPECT_EQ(QFontInfo(memo.font()).family().toStdString(), c.family.toStdString());
            const QFontMetrics metrics(memo.font());
            EXPECT_NE(metrics.horizontalAdvance(QStringLiteral("iiii")), metrics.horizontalAdvance(QStringLiteral("WWWW")));
        }
    }
    programState().Fonts.freitextF = saved;
    form->close();
}
