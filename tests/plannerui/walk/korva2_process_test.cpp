// The program itself, started as a planner starts it: it opens each kind of window, quits with
// "Nein" to the save question, and the process ends. And the manual it installs beside itself.

#include "plannerui/help_topics.h"

#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

const fs::path kProcessExamplePlan = fs::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL";
const fs::path kManual = fs::path(testing_support::korva2Manual()) / "korva";

QString readPage(const fs::path& file)
{
    QFile f(QString::fromStdString(file.string()));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

std::set<std::string> linksOf(const QString& html)
{
    std::set<std::string> links;
    static const QRegularExpression href(QStringLiteral("href=\"([^\"#]+)[^\"]*\""));
    for (auto it = href.globalMatch(html); it.hasNext();)
        links.insert(it.next().captured(1).toStdString());
    return links;
}

} // namespace

TEST(Korva2Process, OpensEveryKindOfWindowAndEndsAfterNeinToTheSaveQuestion)
{
    // The program writes its settings beside itself, so it runs from a folder of the test.
    TempDir dir;
    fs::copy_file(testing_support::korva2Program(), dir / "korva2");
    fs::copy(kManual.parent_path(), dir / "handbuch", fs::copy_options::recursive);
    fs::copy_file(kProcessExamplePlan, dir / "Lindenpark.BAL");

    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(dir.path().string()));
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QString::fromStdString((dir / "korva2").string()),
                  {QStringLiteral("--walk-windows"), QString::fromStdString((dir / "Lindenpark.BAL").string())});
    ASSERT_TRUE(process.waitForStarted(10000));
    const bool ended = process.waitForFinished(60000);
    const QString output = QString::fromUtf8(process.readAll());
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    ASSERT_TRUE(ended) << "still running after quitting:\n" << output.toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << output.toStdString();

    for (const char* window : {"korva::THauptplan", "korva::TStapelform", "korva::TEinzelplan", "korva::TKlasseninfoform",
                               "korva::TKLR_ein", "korva::THandbuch"})
        EXPECT_TRUE(output.contains(QStringLiteral("Fenster: ") + QLatin1String(window))) << window << "\n"
                                                                                              << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Frage: Soll die aktuelle Stundenplandatei")))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("-> Nein"))) << output.toStdString();
    // "Nein" leaves the file as it was.
    EXPECT_EQ(fs::file_size(dir / "Lindenpark.BAL"), fs::file_size(kProcessExamplePlan));
}

TEST(Korva2Manual, BesideTheProgramLiesEveryPageThatAWindowOrTheContentsNames)
{
    ASSERT_TRUE(fs::is_directory(kManual)) << kManual;
    std::set<std::string> pages;
    for (const auto& entry : fs::directory_iterator(kManual))
        if (entry.path().extension() == ".html")
            pages.insert(entry.path().filename().string());

    // Every help key's page and the pages the menus open.
    std::set<std::string> opened = {std::string(korva::kContentsPage), "k_hauptdialog.html", "k_dateistruktur.html",
                                    "k_einzelplan.html", "k_verplanungsinfo.html", "k_fenster.html"};
    for (const korva::HelpTopic& topic : korva::HelpTopics())
        opened.insert(std::string(topic.page.substr(0, topic.page.find('#'))));
    for (const std::string& page : opened)
        EXPECT_TRUE(pages.count(page)) << page << " fehlt";

    // The contents page reaches every page, and no link leads nowhere.
    const std::set<std::string> contents = linksOf(readPage(kManual / std::string(korva::kContentsPage)));
    for (const std::string& page : pages) {
        if (page != "korva.html" && page != korva::kContentsPage)
            EXPECT_TRUE(contents.count(page)) << page << " steht nicht im Inhalt";
        const QString html = readPage(kManual / page);
        EXPECT_TRUE(html.contains(QStringLiteral("<html lang=\"de\">"))) << page;
        for (const std::string& link : linksOf(html))
            EXPECT_TRUE(fs::exists(kManual / link)) << page << " verweist auf " << link;
    }
}
