/*
 * Lets a user edit the two remarks and four key rows of one teacher at a time and move between
 * teachers without losing what was typed. ShowShown copies the texts from the model into the
 * controls; StoreShown collects them again and hands them back. Moving to another teacher and
 * closing both run StoreShown first and go on only when it returns true, so a refused value holds
 * the dialog on its teacher.
 */
#include "distribution/qt_teacher_remarks_dialog.h"

#include "plandata/entity_kinds.h"
#include "plandata/plain_message.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_selection_window.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korva {

namespace {

QString remarksQ(const std::string& text) { return platform::toQString(text); }
std::string remarksS(const QString& text) { return platform::fromQString(text); }

} // namespace

TLBemerkform::TLBemerkform(QWidget* owner, tdaten2& plan, std::size_t teacher)
    : FormWindow(owner), m_plan(plan), m_model(plan, teacher)
{
    setObjectName(QString::fromLatin1(kTeacherRemarksWindowName));
    setWindowTitle(QStringLiteral("Lehrerbemerkungen"));
    // Left only through "Schließen", so that the texts are always stored first.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    NameLabel = new QLabel(this);
    NameLabel->setObjectName(QStringLiteral("NameLabel"));
    PrevButton = new QPushButton(QStringLiteral("<"), this);
    PrevButton->setToolTip(QStringLiteral("Vorherige Lehrkraft"));
    NextButton = new QPushButton(QStringLiteral(">"), this);
    NextButton->setToolTip(QStringLiteral("N\u00E4chste Lehrkraft"));
    NewButton = new QPushButton(QStringLiteral("NEU"), this);
    top->addWidget(NameLabel, 1);
    top->addWidget(PrevButton);
    top->addWidget(NextButton);
    top->addWidget(NewButton);
    layout->addLayout(top);
    layout->addWidget(new QLabel(QStringLiteral("Bemerkung 1 (erscheint unter dem Lehrerplan)"), this));
    Remark1Edit = new QLineEdit(this);
    Remark1Edit->setObjectName(QStringLiteral("Remark1"));
    // QLineEdit cuts longer text in setText too, not only while typing, so a smaller number here
    // would make StoreShown hand back a shortened remark even if the user changed nothing.
    Remark1Edit->setMaxLength(255);
    layout->addWidget(Remark1Edit);
    layout->addWidget(new QLabel(QStringLiteral("Bemerkung 2  (Zusatzinfo)"), this));
    Remark2Edit = new QLineEdit(this);
    Remark2Edit->setObjectName(QStringLiteral("Remark2"));
    Remark2Edit->setMaxLength(100);
    layout->addWidget(Remark2Edit);
    layout->addWidget(new QLabel(QStringLiteral("Zus\u00E4tzliche Schl\u00FCssel"), this));
    KeyGrid = new QTableWidget(4, 3, this);
    KeyGrid->setObjectName(QStringLiteral("KeyGrid"));
    KeyGrid->setHorizontalHeaderLabels({QString(), QStringLiteral("Text"), QStringLiteral("Wert")});
    KeyGrid->verticalHeader()->hide();
    KeyGrid->setColumnWidth(0, 25);
    KeyGrid->setColumnWidth(2, 90);
    KeyGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // All cells are created up front, because ShowShown and StoreShown use item(r, 1) and item(r,
    // 2) without a null test. The number in column 0 is enabled only, so it can be neither
    // selected nor edited.
    for (int r = 0; r < 4; ++r) {
        auto* n = new QTableWidgetItem(QString::number(r + 1));
        n->setFlags(Qt::ItemIsEnabled);
        KeyGrid->setItem(r, 0, n);
        KeyGrid->setItem(r, 1, new QTableWidgetItem);
        KeyGrid->setItem(r, 2, new QTableWidgetItem);
    }
    layout->addWidget(KeyGrid);
    CloseButton = new QPushButton(QStringLiteral("Schlie\u00DFen"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    layout->addWidget(CloseButton, 0, Qt::AlignRight);

    connect(PrevButton, &QPushButton::clicked, this, [this] { step(-1); });
    connect(NextButton, &QPushButton::clicked, this, [this] { step(1); });
    connect(NewButton, &QPushButton::clicked, this, [this] {
        if (!StoreShown())
            return;
        // The selection starts from the teacher shown. Cancelling, or a choice of 0, leaves that
        // teacher in place; the texts have been stored by then either way.
        std::uint16_t chosen = static_cast<std::uint16_t>(m_model.Teacher());
        if (SelectOneEntity(m_plan, EntityKind::Teachers, chosen) && chosen != 0) {
            m_model.ShowTeacher(chosen);
            ShowShown();
        }
    });
    connect(CloseButton, &QPushButton::clicked, this, [this] {
        if (StoreShown())
            accept();
    });
    // Without a teacher there is nothing to edit or step through. CloseButton is left out of the
    // list, and StoreShown returns true for teacher 0, so the window can still be closed. The
    // casts give the braced list one common pointer type.
    const bool any = m_model.Teacher() != 0;
    for (QWidget* w : {static_cast<QWidget*>(PrevButton), static_cast<QWidget*>(NextButton),
                       static_cast<QWidget*>(NewButton), static_cast<QWidget*>(Remark1Edit),
                       static_cast<QWidget*>(Remark2Edit), static_cast<QWidget*>(KeyGrid)})
        w->setEnabled(any);
    ShowShown();
    platform::centreBelowStrip(*this);
}

// Overwrites whatever stands in the controls, so anything typed must have gone through StoreShown
// before.
void TLBemerkform::ShowShown()
{
    const TeacherRemarksTexts t = m_model.Show();
    NameLabel->setText(remarksQ(m_model.FamilyName()));
    Remark1Edit->setText(remarksQ(t.remark1));
    Remark2Edit->setText(remarksQ(t.remark2));
    for (int r = 0; r < 4; ++r) {
        KeyGrid->item(r, 1)->setText(remarksQ(t.keyText[static_cast<std::size_t>(r)]));
        KeyGrid->item(r, 2)->setText(remarksQ(t.keyValue[static_cast<std::size_t>(r)]));
    }
}

// Reads all controls into one structure and passes it to the model in a single call. Teacher 0
// counts as stored, which keeps closing possible.
bool TLBemerkform::StoreShown()
{
    if (m_model.Teacher() == 0)
        return true;
    TeacherRemarksTexts t;
    t.remark1 = remarksS(Remark1Edit->text());
    t.remark2 = remarksS(Remark2Edit->text());
    for (int r = 0; r < 4; ++r) {
        t.keyText[static_cast<std::size_t>(r)] = remarksS(KeyGrid->item(r, 1)->text());
        t.keyValue[static_cast<std::size_t>(r)] = remarksS(KeyGrid->item(r, 2)->text());
    }
    const TeacherRemarksStore result = m_model.Store(t);
    if (result.ok)
        return true;
    QApplication::beep();
    // refusedRow counts from 1: for 2 the value cell of grid row 1 is emptied. The other entries
    // stay as typed, so the user can correct and try again.
    KeyGrid->item(result.refusedRow - 1, 2)->setText(QString());
    ShowPlainMessage(result.message);
    return false;
}

// Only the sign of direction matters; one call moves one step. On a refused value neither the
// teacher nor the controls change.
void TLBemerkform::step(int direction)
{
    if (!StoreShown())
        return;
    if (direction < 0)
        m_model.Previous();
    else
        m_model.Next();
    ShowShown();
}

void TLBemerkform::reject()
{
    // Escape closes like "Schließen": the texts are stored first.
    if (StoreShown())
        QDialog::reject();
}

void ShowTeacherRemarks(QWidget* owner, tdaten2& plan, std::size_t teacher)
{
    TLBemerkform window(owner, plan, teacher);
    // The request points to the local window, so it must not be used after this function returns.
    platform::ModalRequest request;
    request.name = kTeacherRemarksWindowName;
    request.window = &window;
    request.run = [&window] { return window.exec(); };
    platform::dialogs().modal(request);
}

} // namespace korva
