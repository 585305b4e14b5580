// Every print preview of the substitution planner is a window that frees itself when closed.
// Each one is shown for real here (its own event loop runs) and closed the three ways a planner
// closes it: Esc, its "Beenden" and the window's close button; the program lives on after each.

#include "substui/qt_substitution_main_window.h"

#include "session_fixture.h"

#include "plandata/ini_file.h"
#include "printing/print_menu.h"
#include "printing/printing_services.h"
#include "printing/qt_print_preview.h"
#include "substui/qt_day_print.h"
#include "substui/qt_exam_planner.h"
#include "substui/qt_subst_layout_assistant.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QKeyEvent>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

using namespace korva;
using namespace subst_ui_tests;
namespace fs = std::filesystem;

namespace preview_closing {

enum class Closing { Escape, Quit, CloseButton };

const char* nameOf(Closing how)
{
    switch (how) {
    case Closing::Escape: return "Esc";
    case Closing::Quit: return "Beenden";
    case Closing::CloseButton: return "close button";
    }
    return "";
}

void closeWindow(QWidget& window, Closing how)
{
    switch (how) {
    case Closing::Escape:
    {
        // The key goes where the planner's focus is and reaches the window from there.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(window.focusWidget() ? window.focusWidget() : &window, &press);
        return;
    }
    case Closing::Quit:
        for (QAction* a : window.findChild<QMenuBar*>()->actions())
            if (a->text() == QStringLiteral("&Beenden")) {
                a->trigger();
                return;
            }
        ADD_FAILURE() << "the preview has no \"Beenden\"";
        return;
    case Closing::CloseButton:
        window.close();
        return;
    }
}

// Plays the planner at a preview shown through the dialog service: once its page is drawn the
// window is closed the given way, and the preview's own loop must end because the window went.
int showAndClose(const platform::ModalRequest& request, Closing how, int& previews)
{
    if (request.name != "Tdvor") {
        ADD_FAILURE() << "unexpected modal window " << request.name;
        return 0;
    }
    ++previews;
    QPointer<Tdvor> preview = static_cast<Tdvor*>(request.window);
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!preview || !preview->isVisible() || preview->rendering())
            return;
        poll.stop();
        closeWindow(*preview, how);
    });
    poll.start();
    // A preview that survives its closing would keep the test waiting for ever.
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [&] {
        ADD_FAILURE() << "the preview is still open after " << nameOf(how);
        delete preview.data();
    });
    stuck.start(10000);
    const int result = request.run();
    EXPECT_TRUE(preview.isNull()) << "the preview outlives its closing by " << nameOf(how);
    return result;
}

class PreviewClosing : public ::testing::Test {
protected:
    PreviewClosing()
    {
        saved = printingServices().PageMetrics;
        printingServices().PageMetrics.PaperWidth = 2100;
        printingServices().PageMetrics.PaperHeight = 2970;
        CopyExampleData(folder.path());
        form = std::make_unique<TDremola2Haupt>(folder.path(), EnvironmentFor(folder.path(), Date(2026, 12, 14), &clock));
        form->RunStartStep();
        form->show();
        QApplication::processEvents();
    }
    ~PreviewClosing() override
    {
        form->close();
        form.reset();
        printingServices().PageMetrics = saved;
        printingServices().CurrentLayoutFileName.clear();
    }

    // The entries of "Drucken › Vorschau" that name a layout, as the menu shows them when opened.
    std::vector<QAction*> previewMenuEntries()
    {
        auto* menu = form->findChild<QMenu*>(QStringLiteral("druckmenu%1").arg(static_cast<int>(DayOutput::Preview)));
        EXPECT_NE(menu, nullptr);
        if (!menu)
            return {};
        emit menu->aboutToShow();
        std::vector<QAction*> entries;
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->text() != QString::fromLatin1(kMoreLayoutsCaption))
                entries.push_back(a);
        return entries;
    }

    testing_support::TempDir folder;
    LockTime clock{46000, 30000};
    PageMetricsRecord saved;
    std::unique_ptr<TDremola2Haupt> form;
};

} // namespace preview_closing

using namespace preview_closing;

TEST_F(PreviewClosing, EveryPreviewOfTheDayClosesEachWayAndTheProgramLivesOn)
{
    const std::vector<QAction*> entries = previewMenuEntries();
    ASSERT_GE(entries.size(), 3u) << "the print menu's own entries";
    std::vector<QAction*> buttons;
    for (int k = 0; k < 3; ++k)
        buttons.push_back(form->printButtons()[2 * k + 1]);
    ASSERT_EQ(buttons[0]->text(), QStringLiteral("V1"));

    struct Opener {
        std::string what;
        std::function<void()> open;
    };
    std::vector<Opener> openers;
    for (QAction* a : entries)
        openers.push_back({"Vorschau \u203A " + a->text().toStdString(), [a] { a->trigger(); }});
    for (QAction* b : buttons)
        if (b->isVisible() && b->isEnabled())
            openers.push_back({b->text().toStdString(), [b] { b->trigger(); }});
    ASSERT_GE(openers.size(), entries.size() + 3) << "V1, V2 and V3 are shown for the default entries";
    openers.push_back({"Druckformatassistent", [this] {
                           tdruckformat2 layout;
                           ASSERT_TRUE(NewPrintLayout(layout));
                           Tv_dassi assistant(form.get(), layout, *form->session().openDay()->Plan, &form->session(),
                                              &form->session().settingsFile());
                           ASSERT_TRUE(assistant.AddSection(0, true, 1));
                           assistant.previewAction->trigger();
                       }});
    openers.push_back({"Pr\u00FCfungsaufsichten", [this] {
                           TPrauf planner(form.get(), form->session().context(), form->session().settings(),
                                          form->session().settingsFile(), *form->session().openDay());
                           planner.print(true);
                       }});

    for (Closing how : {Closing::Escape, Closing::Quit, Closing::CloseButton}) {
        for (const Opener& opener : openers) {
            SCOPED_TRACE(opener.what + ", closed by " + nameOf(how));
            int previews = 0;
            testing_support::ScriptedDialogs dialogs;
            dialogs.otherwise([](const platform::Message& m) { return platform::closeAnswer(m.buttons); },
                              [&](const platform::ModalRequest& r) { return showAndClose(r, how, previews); });
            if (opener.what == "Pr\u00FCfungsaufsichten")
                dialogs.answerModal("Druckformatdatei", [this](void* d) {
                    static_cast<QFileDialog*>(d)->selectFile(QString::fromStdString((folder / "daten" / "vert_st.ft").string()));
                    return int(QDialog::Accepted);
                });
            opener.open();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
            EXPECT_EQ(previews, 1) << dialogs.transcript();
            EXPECT_TRUE(form->isVisible());
            EXPECT_TRUE(form->findChildren<Tdvor*>().isEmpty());
        }
    }
    // The day is still open and writable: saving and closing release the lock.
    form->close();
    EXPECT_FALSE(fs::exists(folder / "daten" / "status.txt"));
}
