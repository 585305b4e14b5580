/*
 * Shows text lines in a list window and saves, copies or prints them, reading them back from the
 * list each time. Closing runs through done, reject or closeEvent into finish, which sets the
 * result and decides whether the window is deleted or merely hidden. The modal flag must be set
 * before a modal run, because that decision and the stored problems commands depend on it. A
 * caller learns the outcome from the result together with DeleteChosen.
 */
#include "planviews/qt_info_window.h"

#include "planviews/qt_coloured_list_boxes.h"
#include "planviews/view_services.h"
#include "plandata/dialog_folders.h"
#include "plandata/message_boxes.h"
#include "plandata/program_settings.h"
#include "platform/clipboard.h"
#include "platform/dialog_service.h"
#include "platform/files.h"
#include "platform/qt_text.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <filesystem>

namespace korva {

TInfoForm::TInfoForm(QWidget* owner)
    : FormWindow<QDialog>(owner), m_list(new TFListbox(this)), m_checkBox(new QCheckBox(QStringLiteral("CheckBox1"), this)),
      m_closeButton(new QPushButton(platform::toQString("Schlie\xDF" "en"), this))
{
    setWindowTitle(QStringLiteral("InfoForm"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    m_list->setObjectName(QStringLiteral("FListbox1"));
    m_checkBox->setObjectName(QStringLiteral("CheckBox1"));
    // Hidden until a caller shows it; as long as it is hidden, its tick has no effect on the
    // result.
    m_checkBox->setVisible(false);
    m_closeButton->setObjectName(QStringLiteral("BitBtn1"));
    // Push buttons in a dialog are auto-default, so Enter in the list would otherwise press this
    // one and close the window.
    m_closeButton->setAutoDefault(false);

    auto* menuBar = new QMenuBar(this);
    // The literal is split because a hex escape takes in all hex digits that follow, and the "e"
    // of "en" is one.
    menuBar->addAction(platform::toQString("Schlie\xDF" "en"), this, [this] { close(); });
    menuBar->addAction(QStringLiteral("Speichern"), this, [this] { SaveLines(); });
    menuBar->addAction(QStringLiteral("In die  Zwischenablage kopieren"), this, [this] { CopyLines(); });
    // Whether the command is enabled is settled once, here in the constructor: a window built
    // before a printer is installed keeps it disabled.
    m_printAction = menuBar->addAction(QStringLiteral("Drucken"), this, [this] { PrintLines(); });
    // Printing belongs to the print subsystem; until it installs its printer the command stays off.
    m_printAction->setEnabled(viewServices().printProtocol != nullptr);
    m_storedProblems = new QMenu(QStringLiteral("Gespeicherte Probleme"), this);
    m_storedProblems->addAction(QStringLiteral("Zeigen"), this, [this] { ShowStoredProblems(); });
    m_storedProblems->addAction(platform::toQString("l\xF6schen"), this, [this] { DeleteStoredProblems(); });
    m_storedProblemsAction = menuBar->addMenu(m_storedProblems);
    m_storedProblemsAction->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list, 1);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->addWidget(m_checkBox);
    panelLayout->addStretch();
    panelLayout->addWidget(m_closeButton);
    layout->addWidget(panel);
    connect(m_closeButton, &QPushButton::clicked, this, [this] { close(); });
    resize(600, 400);
}

void TInfoForm::ShowStoredProblemsMenu(bool visible)
{
    m_storedProblemsAction->setVisible(visible);
}

// Reads the action's own flag, so the answer does not depend on the window being on screen.
bool TInfoForm::StoredProblemsMenuVisible() const
{
    return m_storedProblemsAction->isVisible();
}

void TInfoForm::SetLines(const std::vector<std::string>& lines)
{
    m_list->ClearItems();
    for (const std::string& line : lines)
        m_list->AddColoredItem(line, 0, 0, 0, 0);
}

std::vector<std::string> TInfoForm::Lines() const
{
    return m_list->Texts();
}

void TInfoForm::SaveLines()
{
    QFileDialog dialog(this);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Textdatei(*.txt)"));
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setObjectName(QStringLiteral("Protokollsave"));
    // Beside the open plan, or where the last list was saved.
    dialog.setDirectory(platform::toQString(SettingsTextFromPath(DialogStartFolder("protocol", OpenPlanFile()))));
    platform::ModalRequest request;
    request.name = "Protokollsave";
    request.window = &dialog;
    request.run = [&dialog] { return dialog.exec(); };
    if (platform::dialogs().modal(request) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The last line gets a line end too: "a" and "b" give "a\r\nb\r\n", and an empty list writes
    // an empty file.
    std::string data;
    for (const std::string& line : Lines())
        data += line + "\r\n";
    const QString file = dialog.selectedFiles().first();
    // Uses the same key as DialogStartFolder above, so the two belong together. The call comes
    // before the write and thus also happens when the write fails. The UTF-16 path keeps umlauts
    // intact whatever the narrow code page is.
    RememberDialogFolder("protocol", std::filesystem::path(file.toStdU16String()));
    // A failed write is reported; the lines stay in the window for another try.
    const platform::FileResult written = platform::writeFileAtomically(std::filesystem::path(file.toStdU16String()), data);
    if (!written)
        ShowWarning("Die Datei " + platform::fromQString(QDir::toNativeSeparators(file)) +
                    " konnte nicht gespeichert werden:\r" + written.error);
}

void TInfoForm::CopyLines()
{
    std::string text;
    for (const std::string& line : Lines())
        text += line + "\r\n";
    platform::setClipboardText(text);
}

void TInfoForm::PrintLines()
{
    // Tested again although the menu command may be disabled, since this method is public and can
    // be called directly.
    if (viewServices().printProtocol)
        viewServices().printProtocol(Lines());
}

// Shows nothing itself: it ends the modal run with ResultIgnore, whatever the check box says, and
// the caller acts on that. Outside a modal run it does nothing.
void TInfoForm::ShowStoredProblems()
{
    if (m_modalRun)
        done(ResultIgnore);
}

void TInfoForm::DeleteStoredProblems()
{
    if (!m_modalRun)
        return;
    // The result equals that of a plain close, so this flag alone tells the two apart. It is
    // cleared when the window is next shown and must be read before that.
    m_deleteChosen = true;
    done(ResultCancel);
}

// A check box that is shown and ticked gives ResultOk, one that is unticked or hidden gives
// ResultCancel. isVisibleTo asks whether the box was hidden on purpose, so the answer holds even
// when the window itself is already off screen.
int TInfoForm::closeResult() const
{
    return m_checkBox->isVisibleTo(this) && m_checkBox->isChecked() ? ResultOk : ResultCancel;
}

// Every way out passes here once: the result is set and the window hides or goes.
void TInfoForm::finish(int result)
{
    // QDialog::done may close the window and so bring closeEvent back here; the nested call must
    // not replace the result.
    if (m_finishing)
        return;
    m_finishing = true;
    // Deletion on close is on only for a window with HideOnClose off and no modal run. After a
    // modal run the caller still reads from the window and may have it on the stack.
    setAttribute(Qt::WA_DeleteOnClose, !HideOnClose && !m_modalRun);
    // The base version is named because the override would return to the guard above and leave the
    // window open.
    QDialog::done(result);
    m_finishing = false;
}

void TInfoForm::done(int result)
{
    finish(result);
}

// Escape arrives here, so with the check box shown and ticked it also yields ResultOk.
void TInfoForm::reject()
{
    finish(closeResult());
}

void TInfoForm::closeEvent(QCloseEvent* event)
{
    finish(closeResult());
    event->accept();
}

void TInfoForm::showEvent(QShowEvent* event)
{
    FormWindow<QDialog>::showEvent(event);
    m_deleteChosen = false;
    // The first showing is centred: on an area of 1920 x 1040 at the origin, a 600 x 400 window
    // goes to (659, 319). Later ones go to the left edge just below the main plan window, so a
    // bottom of 299 gives y = 300.
    if (m_shownBefore) {
        move(1, viewServices().mainPlanWindowBottom + 1);
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    m_shownBefore = true;
}

void ShowInfoWindow(const std::vector<std::string>& lines, const std::string& caption)
{
    TInfoForm form;
    form.setWindowTitle(platform::toQString(caption));
    form.SetLines(lines);
    form.HideOnClose = false;
    // Keeps finish from setting delete-on-close, which would be fatal for this window on the
    // stack.
    form.SetModalRun(true);
    platform::ModalRequest request;
    request.name = "TInfoForm";
    request.window = &form;
    request.run = [&form] { return form.exec(); };
    platform::dialogs().modal(request);
}

} // namespace korva
