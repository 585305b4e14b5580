/*
 * Starts the timetable planner as a Qt program. RunKorva2 sets the order: the application object
 * comes first, then the services, then the parsed arguments, and only then the main form and the
 * event loop. The services are mostly function pointers and lambdas stored in shared tables,
 * through which the plan views and placement windows reach windows, printing and checks in
 * libraries they do not call directly. Many of these lambdas are thin adapters that reorder or
 * fill in arguments. Two optional timers tied to the form run the window walk and the screenshot.
 */
#include "exchange_admin/qt_xml_loader.h"

#include "checks/plan_consistency.h"
#include "checks/qt_unit_filter_dialog.h"
#include "checks/qt_time_wish_editor.h"
#include "plannerui/qt_base_data_opener.h"
#include "plannerui/qt_korva_program.h"

#include "platform/project_version.h"

#include "platform/qt_image_file.h"
#include "platform/qt_keychain_store.h"

#include "plannerui/plan_file_commands.h"
#include "plannerui/planner_state.h"
#include "plannerui/plannerui_services.h"
#include "plannerui/qt_background_window.h"
#include "plannerui/qt_plan_table.h"
#include "plannerui/qt_korva_main.h"
#include "plannerui/qt_tool_icons.h"
#include "plannerui/qt_window_walk.h"
#include "basedata/qt_coupling_name_window.h"
#include "distribution/qt_teachers_in_couplings_window.h"
#include "distribution/qt_coupling_assistant.h"
#include "distribution/qt_conditions_window.h"
#include "distribution/qt_index_card.h"

#include "placement/qt_undo_dialog.h"
#include "placement/qt_window_hooks.h"
#include "placement/slot_test.h"

#include "printing/qt_protocol_print.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_single_plan_window.h"
#include "planviews/view_services.h"
#include "rooms/qt_manual_room_window.h"
#include "rooms/qt_room_conflict_dialog.h"

#include "platform/events.h"
#include "platform/qt_clipboard.h"
#include "platform/qt_dialog_service.h"
#include "platform/qt_form_window.h"
#include "platform/qt_locale.h"
#include "platform/qt_open_address.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QTimer>
#include <QTranslator>

#include <cstdio>

namespace korva {

namespace {

// Handles what is already queued and returns without waiting for more. Slots and timers can run
// inside this call, so a caller must expect the program's state to have changed when it returns.
void handlePendingEvents()
{
    QCoreApplication::processEvents();
}

// The tool buttons' hints come quickly, after 200 ms, and stay for two seconds (set on each
// button).
class HintTimingStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == QStyle::SH_ToolTip_WakeUpDelay)
            return 200;
        // Every other hint goes to the proxied style, so the widgets otherwise keep the usual look
        // and behaviour.
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

// One pass over the list: switches are recognised at any position, the first other argument
// becomes the plan, and later ones are dropped. For example "--entwickler a.plan b.plan" turns the
// developer tools on and stores the absolute path of a.plan, while b.plan is ignored.
KorvaArguments ParseKorvaArguments(const QStringList& arguments)
{
    KorvaArguments parsed;
    bool havePlan = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QLatin1String("--walk-windows")) {
            parsed.walkWindows = true;
            continue;
        }
        if (arg == QLatin1String("--entwickler")) {
            parsed.developerTools = true;
            continue;
        }
        // The bound check keeps ++i inside the list. The increment also consumes the file name,
        // which would otherwise be taken for the plan in the next round.
        if (arg == QLatin1String("--screenshot") && i + 1 < arguments.size()) {
            parsed.screenshotFile = arguments[++i];
            continue;
        }
        // A separate flag is needed because the plan argument may itself be empty: an empty first
        // argument still takes the place, and a later one does not replace it.
        if (havePlan)
            continue;
        havePlan = true;
        // An argument of four characters or fewer is never a plan file; it stays as it is.
        const QString file = arg.size() > 4 ? QFileInfo(arg).absoluteFilePath() : arg;
        parsed.planArgument = platform::fromQString(file);
    }
    return parsed;
}

// The translator is static because Qt keeps only a pointer to it. A translator that already holds
// texts means an earlier call succeeded, so a repeated call returns true without installing it
// twice; after a failed load it is still empty and the next call tries again.
bool LoadGermanQtTranslations()
{
    static QTranslator qtTranslations;
    if (!qtTranslations.isEmpty())
        return true;
    if (!qtTranslations.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&qtTranslations);
}

void InstallPlacingHooks()
{
    // The settings are read at each test, not when the hook is installed, so a changed setting
    // counts from the next test on.
    viewServices().slotTest = [](const tdaten2& plan, int complete, std::uint32_t tests, int unit, int slot) {
        return SlotTestProblems(plan, complete, tests, unit, slot, programState().Settings);
    };
}

// The placement windows reach the selection window, printing and the manual through hooks,
// since those live in the libraries above them.
void InstallPlacementWindowHooks()
{
    PlacementWindowHooks& hooks = placementWindowHooks();
    // The hook passes the kind before the set, the selection window takes them the other way
    // round.
    hooks.chooseSet = [](QWidget* owner, tdaten2& plan, TKLRArt kind, TAuswahlMenge& set) {
        return SelectEntitySetOwned(owner, plan, set, kind);
    };
    // The printer is looked up when lines are printed, so it may be installed before or after this
    // hook. Without one the lines are dropped silently; canPrint lets a window ask beforehand.
    hooks.printLines = [](const std::vector<std::string>& lines) {
        if (viewServices().printProtocol)
            viewServices().printProtocol(lines);
    };
    hooks.canPrint = [] { return static_cast<bool>(viewServices().printProtocol); };
    hooks.showManual = [](const std::string& page) { ShowManualTopic(page); };
    // The captioned selection takes no owner, so the widget passed by the caller is not used.
    hooks.chooseSetCaptioned = [](QWidget*, tdaten2& plan, TKLRArt kind, TAuswahlMenge& set,
                                  const std::string& caption) {
        return SelectEntitySetCaptioned(plan, kind, set, caption);
    };
    hooks.openSinglePlans = [](QWidget* owner, tdaten2& plan, int kind) {
        SelectAndOpenSinglePlans(owner, plan, kind, false);
    };
    // The counter exists only to fill the report and ends with the call; the caller gets the
    // findings and the return value.
    hooks.checkPlanData = [](tdaten2& plan, std::vector<std::string>& findings) {
        std::uint16_t count = 0;
        return CheckPlanData(plan, CheckReport{findings, count, CheckMode::Interactive});
    };
}

void InstallKorvaServices()
{
    // Every window's "Drucken" of its protocol lines goes to the program's printer.
    viewServices().printProtocol = [](const std::vector<std::string>& lines) { PrintProtocol(lines); };
    InstallPlacingHooks();
    InstallPlacementWindowHooks();
    // Missing translations do not stop the start; they are only reported on stderr.
    if (!LoadGermanQtTranslations())
        std::fprintf(stderr, "korva2: qtbase_de.qm nicht gefunden, Qt-Dialoge bleiben englisch\n");
    platform::installQtDialogService();
    platform::setPendingEventsHandler(&handlePendingEvents);
    platform::useGermanLocale();
    platform::installQtFormMessagePosting();
    platform::installQtClipboard();
    // Links followed in the manual window and web addresses open in the desktop's programs; the
    // manual itself falls back on its own window when the desktop's browser does not start.
    platform::installQtAddressOpener();
    SetManualBrowserLauncher(LaunchInDesktopBrowser);
    // The mail password is kept in the desktop's keychain, asked only when it is first needed.
    static platform::KeychainCredentialStore keychain("korva2");
    // The store is handed over by address, so it must be static and outlive this function.
    platform::setCredentialStore(&keychain);
    InstallUndoDialog();
    InstallRoomConflictDialog();
    // Callers give only unit, teacher and slot; the set passed on is a new, empty one for each
    // call.
    viewServices().roomWindow = [](QWidget* owner, tdaten2& plan, std::int32_t unit, std::size_t teacher,
                                   std::size_t slot) {
        ShowManualRoomWindow(owner, plan, unit, teacher, slot, TAuswahlMenge{}, true);
    };
    viewServices().baseDataEditor = [](QWidget* owner, tdaten2& plan, int mode, int index) {
        OpenBaseDataEditor(plan, mode, index, owner);
    };
    InstallBaseDataWindows();
    InstallConditionWindows();
    InstallLessonUnitWindows();
    InstallTeachersInCouplingsWindow();
    InstallUnitFilterDialog();
    InstallTimeWishEditor();
    InstallPlanTableOpener();
    InstallCouplingAssistant();
    // Every save first checks a copy of the plan and warns when its data are damaged.
    SetPlanSaveCheck(&CheckPlanDataBeforeSave);
    // The exchange windows read XML exports through Qt's reader.
    exchange::InstallXmlLoader();
}

// Renders the two windows through grab instead of copying the screen, so windows of other programs
// never appear in the picture. Subtracting the screen's corner turns desktop positions into image
// positions: on a screen starting at x 1920, a form at x 1930 is drawn at x 10. Without a screen
// an area of 800 by 600 is used.
QImage ComposeScreenImage(TForm1& form)
{
    const QScreen* screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 800, 600);
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(QColor(48, 64, 80));
    QPainter painter(&image);
    if (Thintergrund* background = form.background(); background && background->isVisible())
        painter.drawPixmap(background->pos() - area.topLeft(), background->grab());
    // Drawn after the background window so that the main window lies on top of it.
    painter.drawPixmap(form.pos() - area.topLeft(), form.grab());
    painter.end();
    return image;
}

int RunKorva2(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QString::fromStdString(platform::projectVersionText()));
    QApplication::setWindowIcon(KorvaApplicationIcon());
    // The application takes ownership of the style, so it is not deleted here.
    QApplication::setStyle(new HintTimingStyle);
    InstallKorvaServices();
    QStringList arguments = QCoreApplication::arguments();
    // The first entry is the program name; left in, it would be parsed as the plan argument.
    arguments.removeFirst();
    const KorvaArguments parsed = ParseKorvaArguments(arguments);

    plannerServices().DeveloperToolsEnabled = parsed.developerTools;
    // Declared after the application object and therefore destroyed before it, as Qt requires of
    // widgets. The developer switch is set one line earlier so that it is in place when the form
    // is constructed.
    TForm1 form(parsed.planArgument);
    form.setEndProgram([] { QCoreApplication::quit(); });
    form.show();
    if (parsed.walkWindows)
        QTimer::singleShot(500, &form, [&form] { RunWindowWalk(form); });
    // With the form as context, the timer does not fire once the form is gone.
    if (!parsed.screenshotFile.isEmpty()) {
        // Long enough for the start step and the first paint of both windows.
        QTimer::singleShot(1500, &form, [&form, file = parsed.screenshotFile] {
            const bool saved = platform::writePngFile(ComposeScreenImage(form), std::filesystem::path(file.toStdString())).ok;
            std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "Bild gespeichert:" : "Bild nicht gespeichert:",
                         file.toLocal8Bit().constData());
            // This value is what app.exec returns below, so a calling script sees 0 for a written
            // picture and 1 for a failure.
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}

} // namespace korva
