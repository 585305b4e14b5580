/*
 * Shows a prepared RoomConflictContent as two sides, room and teacher, each a list with a pair of
 * radio buttons, and turns the chosen buttons into one number. AskRoomConflict builds the content,
 * runs the dialog modally and reads the answer while the dialog still exists. Placing reaches it
 * through the roomConflictQuestion hook, so InstallRoomConflictDialog has to run before this
 * dialog can be asked for. The window placement is read in the constructor and written in the
 * destructor, both times only if there is a main ini file.
 */
#include "rooms/qt_room_conflict_dialog.h"

#include "placement/placement_services.h"
#include "plandata/form_placement.h"
#include "plandata/program_settings.h"
#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace korva {

namespace {

constexpr const char* kRoomConflictSection = "Raumkonflikt";

void fillSide(QGroupBox* group, QListWidget* list, QRadioButton* free, QRadioButton* keep,
              const RoomConflictSide& side)
{
    group->setTitle(platform::toQString(side.caption));
    for (const std::string& line : side.lines)
        list->addItem(platform::toQString(line));
    // A side with nothing to decide is grey and offers no items.
    const bool enabled = side.enabled();
    group->setEnabled(enabled);
    free->setText(enabled ? platform::toQString(side.freeItem) : QString());
    keep->setText(enabled ? platform::toQString(side.keepItem) : QString());
    free->setVisible(enabled);
    keep->setVisible(enabled);
    // Free is preselected even on a side with nothing to decide, so the hidden Keep button there
    // stays unchecked and flags() passes 0 for that side.
    free->setChecked(true);
}

} // namespace

// m_content is a copy, so flags() does not depend on how long the caller keeps its own object.
Traumdlgform::Traumdlgform(const RoomConflictContent& content, QWidget* parent)
    : FormWindow<QDialog>(parent), m_content(content)
{
    setObjectName(QString::fromLatin1(kRoomConflictDialogName));
    setWindowTitle(QStringLiteral("Raumkonflikte"));
    // Has to happen before the dialog is shown, because changing the flags of a visible Qt window
    // hides it.
    setWindowFlags((windowFlags() | Qt::WindowContextHelpButtonHint) & ~Qt::WindowSystemMenuHint);
    auto* layout = new QVBoxLayout(this);

    Label1 = new QLabel(platform::toQString(content.headline), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    layout->addWidget(Label1);

    auto* lists = new QHBoxLayout;
    ListBoxR = new QListWidget(this);
    ListBoxR->setObjectName(QStringLiteral("ListBoxR"));
    ListBoxL = new QListWidget(this);
    ListBoxL->setObjectName(QStringLiteral("ListBoxL"));
    lists->addWidget(ListBoxR);
    lists->addWidget(ListBoxL);
    layout->addLayout(lists, 1);

    auto* groups = new QHBoxLayout;
    RadioGroupR = new QGroupBox(this);
    RadioGroupR->setObjectName(QStringLiteral("RadioGroupR"));
    // Radio buttons with the same parent exclude each other. Each pair has its own group box as
    // parent, so the choice on one side leaves the other side alone.
    RoomFree = new QRadioButton(RadioGroupR);
    RoomKeep = new QRadioButton(RadioGroupR);
    auto* r = new QVBoxLayout(RadioGroupR);
    r->addWidget(RoomFree);
    r->addWidget(RoomKeep);
    RadioGroupL = new QGroupBox(this);
    RadioGroupL->setObjectName(QStringLiteral("RadioGroupL"));
    TeacherFree = new QRadioButton(RadioGroupL);
    TeacherKeep = new QRadioButton(RadioGroupL);
    auto* l = new QVBoxLayout(RadioGroupL);
    l->addWidget(TeacherFree);
    l->addWidget(TeacherKeep);
    groups->addWidget(RadioGroupR);
    groups->addWidget(RadioGroupL);
    layout->addLayout(groups);

    Label2 = new QLabel(platform::toQString(content.question), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    layout->addWidget(Label2);

    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("Ausführen"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Raumbelegung abbrechen"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    fillSide(RadioGroupR, ListBoxR, RoomFree, RoomKeep, content.room);
    fillSide(RadioGroupL, ListBoxL, TeacherFree, TeacherKeep, content.teacher);
    // The default size comes before the placement, so that it cannot overwrite a size set there.
    resize(720, 320);
    if (programState().MainIniFile)
        RestoreFormPlacement(*programState().MainIniFile, *this, kRoomConflictSection);
    else
        platform::centreBelowStrip(*this);
}

// Runs however the dialog ended, so the placement is stored after a cancel as well.
Traumdlgform::~Traumdlgform()
{
    if (programState().MainIniFile)
        SaveFormPlacement(*programState().MainIniFile, *this, kRoomConflictSection);
}

int Traumdlgform::flags() const
{
    return RoomConflictFlags(m_content, RoomKeep->isChecked() ? 1 : 0, TeacherKeep->isChecked() ? 1 : 0);
}

int Traumdlgform::answer(int modalResult) const
{
    // Anything but Accepted counts as cancelled, which includes Esc and the window's close button,
    // whatever radio buttons were checked.
    return modalResult == QDialog::Accepted ? flags() : kConflictCancelled;
}

// The room side takes half the width and its list the same width as its group.
void Traumdlgform::resizeEvent(QResizeEvent* event)
{
    FormWindow<QDialog>::resizeEvent(event);
    // At the default width of 720 this gives 720 / 2 - 12 = 348. At 200 the result would be 88, so
    // the lower limit of 100 applies. The teacher side has no fixed width and gets what the layout
    // has left.
    const int half = std::max(100, width() / 2 - 12);
    RadioGroupR->setFixedWidth(half);
    ListBoxR->setFixedWidth(half);
}

int AskRoomConflict(const tdaten2& plan, const std::string& headline, const std::string& question,
                    const std::string& roomLines, const std::string& teacherLines, std::size_t teacher,
                    std::size_t room, std::size_t slot)
{
    const RoomConflictContent content =
        BuildRoomConflictContent(plan, headline, question, roomLines, teacherLines, teacher, room, slot);
    // activeWindow() may be null; the dialog then simply has no parent.
    Traumdlgform dialog(content, QApplication::activeWindow());
    const int modal = platform::dialogs().modal({kRoomConflictDialogName, &dialog, [&dialog] { return dialog.exec(); }});
    return dialog.answer(modal);
}

void InstallRoomConflictDialog()
{
    // The hook carries no text lines for the two sides, so both are passed empty. The lambda
    // captures nothing and can therefore outlive this call. Its result is that of AskRoomConflict:
    // the flags, or kConflictCancelled.
    placementServices().roomConflictQuestion = [](const tdaten2& plan, const std::string& headline,
                                                  const std::string& question, std::size_t teacher, std::size_t room,
                                                  std::size_t slot) {
        return AskRoomConflict(plan, headline, question, {}, {}, teacher, room, slot);
    };
}

} // namespace korva
