// The HTML export window on the example data of the substitution planner, as a school starts
// with it: no server named, the layout typed by its bare name. The file is written locally and
// nothing asks for an FTP server; a name that is not found is named with the folders looked in.
#include "substpublish/qt_html_export.h"

#include "session_fixture.h"
#include "support/scripted_dialogs.h"

#include "plandata/ini_file.h"
#include "substdata/subst_context.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

namespace {

using namespace korva;
namespace fs = std::filesystem;

class ExampleExport : public ::testing::Test {
protected:
    ExampleExport()
    {
        subst_ui_tests::CopyExampleData(folder.path());
        session = std::make_unique<Dremola2Session>(
            subst_ui_tests::EnvironmentFor(folder.path(), subst_ui_tests::Date(2026, 12, 14), &clock));
        session->Start();
    }
    ~ExampleExport() override { session->Shutdown(); }

    void type(Tftpclient& w, const char* edit, const QString& text)
    {
        w.edit(edit)->setText(text);
        w.edit(edit)->textEdited(text);
    }

    testing_support::TempDir folder;
    LockTime clock{46000, 30000};
    std::unique_ptr<Dremola2Session> session;
};

TEST_F(ExampleExport, ExportWithoutAHostWritesTheLocalFile)
{
    ASSERT_NE(session->openDay(), nullptr);
    ASSERT_NE(session->openDay()->Plan, nullptr);
    Tftpclient w(nullptr, session->context(), *session->openDay()->Plan, session->settingsFile(), HtmlFrame{},
                 &session->statisticsFile());
    w.show();
    QApplication::processEvents();
    EXPECT_FALSE(w.box("MitftpCB")->isChecked());
    type(w, "dateiedit", QStringLiteral("aushang.html"));

    testing_support::ScriptedDialogs dialogs;
    type(w, "dfedit", QStringLiteral("vert_xy"));
    const fs::path data = (session->context().Optionen.vtpfad / "vert_xy").parent_path();
    dialogs.answer(platform::Button::Ok, "Das Druckformat wurde nicht gefunden: vert_xy\rgesucht im Ordner " +
                                             data.string());
    w.exportCurrent();
    EXPECT_NE(dialogs.transcript().find(" und im Ordner " + session->context().Programmordner.string()),
              std::string::npos) << dialogs.transcript();

    type(w, "dfedit", QStringLiteral("vert_kl"));
    dialogs.answer(platform::Button::No, "Die html- bzw. txt-Datei(en) wurden erzeugt.\r\nSollen jetzt weitere");
    w.exportCurrent();
    const std::string page = testing_support::readFile(folder.path() / "aushang.html");
    for (const char* part : {"Vertretungspl&auml;ne", "14.12.2026", "15.12.2026", "7d", "</body></html>"})
        EXPECT_NE(page.find(part), std::string::npos) << part;
    EXPECT_EQ(session->settingsFile().ReadString("Export1", "Druckformat", ""), "vert_kl");
    EXPECT_EQ(session->settingsFile().ReadInteger("Export1", "MitFTP", -1), 0);
}

} // namespace
