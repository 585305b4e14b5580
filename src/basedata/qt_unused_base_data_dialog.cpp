/*
 * Shows the base-data entries of one kind that CollectUnusedBaseData reports, each with a check
 * box, and deletes the ticked ones from the plan. The constructor fills the list and m_numbers
 * side by side; deleteTicked turns ticked rows back into entity numbers through m_numbers and
 * stores the count that ShowUnusedBaseDataDialog returns. The plan is held by reference, so it
 * must outlive the dialog.
 */
#include "basedata/qt_unused_base_data_dialog.h"

#include "basedata/unused_base_data_logic.h"

#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/program_settings.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace korva {

namespace {
constexpr const char* kUnusedDataSection = "GdLoesch";
}

TGdLoesch::TGdLoesch(QWidget* owner, int kind, tdaten2& plan) : FormWindow(owner), m_plan(plan), m_kind(kind)
{
    setObjectName(QStringLiteral("GdLoesch"));
    const std::string caption = UnusedBaseDataCaption(kind);
    // A kind without a caption of its own gets the general title. The umlauts in these strings are
    // single-byte codes, hence the conversion through toQString.
    setWindowTitle(platform::toQString(caption.empty() ? std::string("Grunddaten l\xF6schen") : caption));
    auto* layout = new QVBoxLayout(this);
    auto* selection = new QHBoxLayout;
    auto* all = new QPushButton(platform::toQString("Alle ausw\xE4hlen"), this);
    auto* none = new QPushButton(platform::toQString("Keine ausw\xE4hlen"), this);
    all->setObjectName(QStringLiteral("AlleButton"));
    none->setObjectName(QStringLiteral("KeineButton"));
    selection->addWidget(all);
    selection->addWidget(none);
    layout->addLayout(selection);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lb_loesch"));
    layout->addWidget(m_list, 1);
    for (const UnusedCandidate& c : CollectUnusedBaseData(plan, kind)) {
        // Naming m_list as parent appends the item, so the new row has the index of the number
        // pushed to m_numbers below. Sorting or removing rows would break that pairing.
        auto* item = new QListWidgetItem(platform::toQString(c.line), m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        m_numbers.push_back(c.number);
    }
    // The OK button takes two thirds of its row, the cancel button the rest.
    auto* buttons = new QHBoxLayout;
    m_ok = new QPushButton(platform::toQString("Ausgew\xE4hlte Grunddaten l\xF6schen"), this);
    m_ok->setObjectName(QStringLiteral("OkButton"));
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(m_ok, 2);
    buttons->addWidget(cancel, 1);
    layout->addLayout(buttons);
    connect(all, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { tickAll(false); });
    connect(m_ok, &QPushButton::clicked, this, &TGdLoesch::deleteTicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(380, 420);
    // Comes after resize, so that a stored placement can replace the default size.
    if (programState().MainIniFile)
        RestoreFormPlacement(*programState().MainIniFile, *this, kUnusedDataSection);
}

void TGdLoesch::tickAll(bool on)
{
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TGdLoesch::deleteTicked()
{
    std::vector<std::size_t> ticked;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->checkState() == Qt::Checked)
            ticked.push_back(m_numbers[static_cast<std::size_t>(i)]);
    // Stored before accept, because the caller reads the count once the dialog has closed; a
    // cancelled dialog leaves it at 0.
    m_deleted = DeleteUnusedBaseData(m_plan, m_kind, ticked);
    accept();
}

void TGdLoesch::done(int result)
{
    // Qt's accept and reject both end here. The flag keeps the placement from being written a
    // second time if done is called again.
    if (!m_closed) {
        m_closed = true;
        if (programState().MainIniFile)
            SaveFormPlacement(*programState().MainIniFile, *this, kUnusedDataSection);
    }
    FormWindow::done(result);
}

std::size_t ShowUnusedBaseDataDialog(QWidget* owner, tdaten2& plan, int kind)
{
    TGdLoesch dialog(owner, kind, plan);
    platform::ModalRequest request;
    request.name = "TGdLoesch";
    request.window = &dialog;
    request.run = [&dialog] { return dialog.exec(); };
    platform::dialogs().modal(request);
    return dialog.deleted();
}

} // namespace korva
