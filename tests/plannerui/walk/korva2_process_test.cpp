// The program itself, started as a planner starts it: it opens each kind of window, quits with
// "Nein" to the save question, and the process ends. And the manual it installs beside itself:
// every page in the contents, every link and place found, every menu of the main window named
// with its pages, and the first steps in the captions the program shows.

#include "basedata/bulk_deletion.h"
#include "plannerui/help_topics.h"
#include "plannerui/planner_state.h"
#include "plannerui/qt_korva_main.h"

#include "platform/files.h"
#include "platform/qt_text.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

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

// Every local link of a page with its anchor ("" for none); a link to an anchor of the page
// itself names the page.
std::vector<std::pair<std::string, std::string>> anchoredLinksOf(const QString& html, const std::string& page)
{
    std::vector<std::pair<std::string, std::string>> links;
    static const QRegularExpression href(QStringLiteral("href=\"([^\"#]*)(?:#([^\"]*))?\""));
    for (auto it = href.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const std::string file = m.captured(1).toStdString();
        links.emplace_back(file.empty() ? page : file, m.captured(2).toStdString());
    }
    return links;
}

// The text of a piece of a page: tags removed, white space made single.
QString plainText(QString html)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    html.remove(tag);
    html.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    return html.simplified();
}

// The captions of the visible menus of the main window's menu bar, without "&".
std::vector<std::string> menuBarCaptions(const QMenuBar& bar)
{
    std::vector<std::string> captions;
    for (QAction* a : bar.actions())
        if (a->menu() && a->isVisible())
            captions.push_back(a->text().remove(QLatin1Char('&')).trimmed().toStdString());
    return captions;
}

// The item that a path of captions such as "Datei › Drucken › Klassenpläne" names, or nullptr.
QAction* itemOfPath(const QMenuBar& bar, const QStringList& path)
{
    QList<QAction*> actions = bar.actions();
    QAction* found = nullptr;
    for (const QString& caption : path) {
        found = nullptr;
        for (QAction* a : actions)
            if (!a->isSeparator() && a->isVisible() && a->text().remove(QLatin1Char('&')).trimmed() == caption)
                found = a;
        if (!found)
            return nullptr;
        actions = found->menu() ? found->menu()->actions() : QList<QAction*>{};
    }
    return found;
}

// The paths of captions that a page names as <span class="menu">„Löschen“ › „…“</span>, with "…"
// written as the menus write it ("...").
std::vector<QStringList> menuPathsOf(const QString& html)
{
    static const QRegularExpression menuPath(QStringLiteral("<span class=\"menu\">(.*?)</span>"),
                                             QRegularExpression::DotMatchesEverythingOption);
    std::vector<QStringList> paths;
    for (auto it = menuPath.globalMatch(html); it.hasNext();) {
        QStringList path;
        for (QString part : plainText(it.next().captured(1)).split(QChar(0x203A))) {
            part = part.trimmed();
            part.remove(QChar(0x201E));
            part.remove(QChar(0x201C));
            part.replace(QChar(0x2026), QStringLiteral("..."));
            path << part;
        }
        paths.push_back(path);
    }
    return paths;
}
// Every item of a menu that opens no further menu, as the path of captions from the menu bar.
void collectLeafPaths(const QMenu& menu, const QStringList& path, std::vector<QStringList>& out)
{
    for (QAction* a : menu.actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        const QStringList own = path + QStringList{a->text().remove(QLatin1Char('&')).trimmed()};
        if (a->menu())
            collectLeafPaths(*a->menu(), own, out);
        else
            out.push_back(own);
    }
}
// The main window of a fresh installation, on an empty plan, whose menus the manual names.
class Korva2ManualMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::current_path();
        platform::setProgramFolderForTests(dir.path());
        korva::ResetPlannerState();
        form = std::make_unique<korva::TForm1>("");
        form->starttimerTimer();
    }

    void TearDown() override
    {
        form.reset();
        platform::setProgramFolderForTests({});
        fs::current_path(m_folder);
    }

    TempDir dir;
    testing_support::ScriptedDialogs dialogs;
    std::unique_ptr<korva::TForm1> form;

private:
    fs::path m_folder;
};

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
        if (page != "korva.html" && page != korva::kContentsPage) {
            EXPECT_TRUE(contents.count(page)) << page << " steht nicht im Inhalt";
        }
        const QString html = readPage(kManual / page);
        EXPECT_TRUE(html.contains(QStringLiteral("<html lang=\"de\">"))) << page;
        for (const std::string& link : linksOf(html))
            EXPECT_TRUE(fs::exists(kManual / link)) << page << " verweist auf " << link;
        // A link to a place in a page finds that place.
        for (const auto& [file, anchor] : anchoredLinksOf(html, page)) {
            if (anchor.empty() || file.find(':') != std::string::npos)
                continue;
            EXPECT_TRUE(readPage(kManual / file).contains(QStringLiteral("id=\"%1\"").arg(QString::fromStdString(anchor))))
                << page << " verweist auf " << file << "#" << anchor;
        }
    }
    // The places the windows open.
    for (const korva::HelpTopic& topic : korva::HelpTopics()) {
        const std::string page(topic.page);
        const std::size_t hash = page.find('#');
        if (hash != std::string::npos) {
            EXPECT_TRUE(readPage(kManual / page.substr(0, hash))
                            .contains(QStringLiteral("id=\"%1\"").arg(QString::fromStdString(page.substr(hash + 1)))))
                << page;
        }
    }
}

TEST(Korva2Manual, TheContentsBeginWithTheFirstStepsPage)
{
    const fs::path firstSteps = kManual / "k_erste_schritte.html";
    ASSERT_TRUE(fs::is_regular_file(firstSteps));
    const QString contents = readPage(kManual / std::string(korva::kContentsPage));
    const qsizetype link = contents.indexOf(QStringLiteral("href=\"k_erste_schritte.html\">Erste Schritte</a>"));
    ASSERT_GE(link, 0) << "Erste Schritte fehlt im Inhalt";
    // Before every other entry of the contents.
    EXPECT_LT(link, contents.indexOf(QStringLiteral("<h2>Fenster</h2>")));
    const QString page = readPage(firstSteps);
    EXPECT_TRUE(page.contains(QStringLiteral("<h1>Erste Schritte</h1>")));
    // Encoded and styled as the other pages.
    EXPECT_TRUE(page.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    EXPECT_TRUE(page.contains(QStringLiteral("<link rel=\"stylesheet\" href=\"handbuch.css\">")));
    QFile raw(QString::fromStdString(firstSteps.string()));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes) << "kein gültiges UTF-8";
    // The way from the example school to a printed and saved plan of a new one.
    for (const char* part : {"Lindenpark.BAL", "make run", "Schuldaten", "Grunddaten (Listen)", "Unterrichtsverteilung",
                             "Automatisches Setzen starten", "Plan testen", "Druckvorschau", "In PDF-Datei drucken",
                             "Speichern unter"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(part))) << part;
}

TEST_F(Korva2ManualMenus, TheContentsNameEveryMenuOfTheMainWindowWithItsPages)
{
    const std::vector<std::string> menus = menuBarCaptions(*form->menuBar());
    ASSERT_EQ(menus.size(), 11u);

    const QString contents = readPage(kManual / std::string(korva::kContentsPage));
    const qsizetype start = contents.indexOf(QStringLiteral("<h2 id=\"menues\">"));
    ASSERT_GE(start, 0) << "Der Inhalt hat keinen Abschnitt der Menüs";
    const QString section = contents.mid(start, contents.indexOf(QStringLiteral("</ul>"), start) - start);
    static const QRegularExpression item(QStringLiteral("<li><b>([^<]+)</b>(.*?)</li>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    std::vector<std::string> listed;
    for (auto it = item.globalMatch(section); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        listed.push_back(m.captured(1).toStdString());
        const auto links = linksOf(m.captured(2));
        EXPECT_FALSE(links.empty()) << m.captured(1).toStdString() << " ohne Verweis";
        for (const std::string& link : links)
            EXPECT_TRUE(fs::is_regular_file(kManual / link)) << m.captured(1).toStdString() << ": " << link;
    }
    EXPECT_EQ(listed, menus);

    // The main window's own page names them too, in the same order.
    const QString mainPage = readPage(kManual / "k_hauptfenster.html");
    static const QRegularExpression row(QStringLiteral("<tr[^>]*><td>([^<]+)</td>"));
    std::vector<std::string> rows;
    for (auto it = row.globalMatch(mainPage); it.hasNext();)
        rows.push_back(it.next().captured(1).toStdString());
    // The table of the keys follows the table of the menus.
    ASSERT_GE(rows.size(), menus.size());
    rows.resize(menus.size());
    EXPECT_EQ(rows, menus);
}

TEST_F(Korva2ManualMenus, TheFirstStepsNameTheProgramsOwnCaptions)
{
    const QString page = readPage(kManual / "k_erste_schritte.html");
    // "„Datei“ › „Drucken“": a path through the menus of the main window.
    static const QRegularExpression menuPath(QStringLiteral("<span class=\"menu\">(.*?)</span>"),
                                             QRegularExpression::DotMatchesEverythingOption);
    int paths = 0;
    for (auto it = menuPath.globalMatch(page); it.hasNext();) {
        const QString text = plainText(it.next().captured(1));
        QStringList path;
        for (QString part : text.split(QChar(0x203A))) {
            part = part.trimmed();
            part.remove(QChar(0x201E));
            part.remove(QChar(0x201C));
            path << part;
        }
        EXPECT_NE(itemOfPath(*form->menuBar(), path), nullptr) << text.toStdString();
        ++paths;
    }
    EXPECT_GE(paths, 20);
    // "„Hauptpläne“": a button of the tool bar, by the name it shows.
    QStringList hints;
    for (QToolButton* b : form->findChild<QToolBar*>(QStringLiteral("ToolBar1"))->findChildren<QToolButton*>())
        hints << b->toolTip().trimmed();
    static const QRegularExpression button(QStringLiteral("<span class=\"knopf\">(.*?)</span>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    int buttons = 0;
    for (auto it = button.globalMatch(page); it.hasNext();) {
        QString name = plainText(it.next().captured(1));
        name.remove(QChar(0x201E));
        name.remove(QChar(0x201C));
        EXPECT_TRUE(hints.contains(name)) << name.toStdString();
        ++buttons;
    }
    EXPECT_GE(buttons, 4);
}

// Each item of "Löschen" has a page that names it by its menu path, says what is deleted, what
// is asked (in the program's own words) and whether "Rückgängig" takes it back; the contents
// and the main window's page link every such page.
TEST_F(Korva2ManualMenus, EveryItemOfTheDeletionMenuHasItsPage)
{
    QAction* menu = itemOfPath(*form->menuBar(), {QStringLiteral("L\u00F6schen")});
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->menu(), nullptr);
    std::vector<QStringList> items;
    collectLeafPaths(*menu->menu(), {QStringLiteral("L\u00F6schen")}, items);
    ASSERT_GE(items.size(), 13u); // three plan kinds, one, three, one, one and four wish kinds

    // The pages the contents give for the menu.
    const QString contents = readPage(kManual / std::string(korva::kContentsPage));
    static const QRegularExpression entry(QStringLiteral("<li><b>L\u00F6schen</b>(.*?)</li>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch listed = entry.match(contents);
    ASSERT_TRUE(listed.hasMatch());
    const std::set<std::string> pages = linksOf(listed.captured(1));
    const std::set<std::string> mainPageLinks = linksOf(readPage(kManual / "k_hauptfenster.html"));
    std::map<QString, std::string> pageOfItem;
    for (const std::string& page : pages) {
        SCOPED_TRACE(page);
        EXPECT_TRUE(mainPageLinks.count(page)) << "fehlt im Hauptfenster";
        const QString html = readPage(kManual / page);
        for (const QStringList& path : menuPathsOf(html)) {
            EXPECT_NE(itemOfPath(*form->menuBar(), path), nullptr) << path.join(QStringLiteral(" > ")).toStdString();
            pageOfItem.emplace(path.join(QChar(0x203A)), page);
        }
        if (page == "k_loeschen.html")
            continue; // the plan deletion's page, written with its dialog
        for (const char* heading : {"<h2>Was gel\u00F6scht wird</h2>", "<h2>Was gefragt wird</h2>", "<h2>R\u00FCckg\u00E4ngig</h2>"})
            EXPECT_TRUE(html.contains(QString::fromUtf8(heading))) << heading;
        EXPECT_TRUE(html.contains(QStringLiteral("href=\"k_rueckgaengig.html\"")));
    }
    for (const QStringList& item : items)
        EXPECT_TRUE(pageOfItem.count(item.join(QChar(0x203A)))) << item.join(QStringLiteral(" > ")).toStdString()
                                                                << " hat keine Seite";

    // Each question the program asks stands on the page of its item, line breaks as blanks.
    const auto question = [](const std::string& text) {
        return platform::toQString(text).replace(QLatin1Char('\r'), QLatin1Char(' '));
    };
    struct Asked {
        const char* page;
        QString text;
    };
    const Asked asked[] = {
        {"k_loeschen_raumbelegungen.html", question(korva::RoomAssignmentDeletionQuestion())},
        {"k_loeschen_einheiten.html", question(korva::UnitDeletionQuestion(korva::UnitDeletionChoice::Chosen))},
        {"k_loeschen_einheiten.html", question(korva::UnitDeletionQuestion(korva::UnitDeletionChoice::All))},
        {"k_loeschen_einheiten.html", question(korva::UnitDeletionQuestion(korva::UnitDeletionChoice::Supervised))},
        {"k_loeschen_aufsichten.html", question(korva::SupervisionDeletionQuestion())},
        {"k_loeschen_zeitwuensche.html", question(korva::TimeWishDeletionQuestion(1))},
        {"k_loeschen_zeitwuensche.html", question(korva::TimeWishDeletionQuestion(2))},
        {"k_loeschen_zeitwuensche.html", question(korva::TimeWishDeletionQuestion(3))},
        {"k_loeschen_zeitwuensche.html", question(korva::TimeWishDeletionQuestion(4))},
    };
    for (const Asked& a : asked) {
        EXPECT_TRUE(pages.count(a.page)) << a.page;
        EXPECT_TRUE(plainText(readPage(kManual / a.page)).contains(a.text)) << a.page << ": " << a.text.toStdString();
    }
}
