// The free-text pages show the day's free text in the screen font of the settings; where the
// machine lacks that face, a fixed-pitch one stands in, so that the report of changed rooms
// put there ("nach Freitext") stays lined up in its columns.

#include "substui/qt_substitution_main_window.h"

#include "session_fixture.h"

#include "plandata/display_colors.h"
#include "plandata/program_settings.h"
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
    ASSERT_FALSE(QFontDatabase::hasFamily(QStringLiteral("Courier New"))) << "the stand-in is what this shows";
    struct Case {
        const char* what;
        DisplayFont font;
        QString family; // empty: any fixed-pitch face
        int pointSize;
    } const cases[] = {
        {"the default face, missing here", {"Courier New", 10}, QString(), 10},
        {"a face the machine has", {"DejaVu Serif", 12}, QStringLiteral("DejaVu Serif"), 12},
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
            EXPECT_TRUE(QFontInfo(memo.font()).fixedPitch()) << QFontInfo(memo.font()).family().toStdString();
            // The report's column heads and its lines start their columns at the same place.
            const QStringList lines = memo.toPlainText().split(QLatin1Char('\n'));
            const QFontMetrics metrics(memo.font());
            const qsizetype head = lines.indexOf(QStringLiteral("Raum  Stunde  Klasse  Lehrkraft           Kommentar"));
            ASSERT_GE(head, 0) << memo.toPlainText().toStdString();
            const int lehrkraft = metrics.horizontalAdvance(lines[head].left(22));
            EXPECT_EQ(metrics.horizontalAdvance(QString(22, QLatin1Char('x'))), lehrkraft);
        } else {
            EXPECT_EQ(QFontInfo(memo.font()).family(), c.family);
        }
    }
    programState().Fonts.freitextF = saved;
    form->close();
}
