/*
 * Builds a dialog that offers the absences found by CollectAbsenceCopies as tick rows and hands
 * the ticked ones to CopyAbsences for the target day. List row i stands for m_copies[i]; collect()
 * rebuilds both together whenever a pre-selection box changes, and insertChosen() relies on that
 * match. The boxes and the window placement are read from the settings on opening and written back
 * in the destructor, so the settings must outlive the dialog, as must the context and both day
 * records, which are held by reference.
 */
#include "substui/qt_absence_copy.h"

#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "planviews/qt_plan_fonts.h"
#include "platform/qt_text.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace korva {

Tkopierform::Tkopierform(QWidget* owner, SubstContext& ctx, TTagesplan& target, const TTagesplan& source,
                         tnewinifile& settings)
    : platform::FormWindow<QDialog>(owner)
    , m_ctx(ctx)
    , m_target(target)
    , m_source(source)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("Tkopierform"));
    ApplyLabelFont(*this);
    setWindowTitle(QStringLiteral("Abwesende vom Vortag kopieren"));
    resize(640, 420);
    RestoreFormPlacement(settings, *this, "KopierForm");
    auto* layout = new QVBoxLayout(this);
    m_label = new QLabel(platform::toQString(AbsenceCopyCaption(source.Datum, target.Datum)), this);
    m_label->setWordWrap(true);
    layout->addWidget(m_label);
    auto* body = new QHBoxLayout;
    m_list = new QListWidget(this);
    body->addWidget(m_list, 3);
    auto* panel = new QVBoxLayout;
    auto* group = new QGroupBox(QStringLiteral("Vorauswahl"), this);
    auto* groupLayout = new QVBoxLayout(group);
    m_teachers = new QCheckBox(QString::fromUtf8("Lehrkr\xC3\xA4" "fte"), group);
    m_classes = new QCheckBox(QStringLiteral("Klassen"), group);
    m_rooms = new QCheckBox(QString::fromUtf8("R\xC3\xA4" "ume"), group);
    // The stored states are set before the toggled signals are connected below, so restoring them
    // does not run collect(); the constructor calls it once at its end.
    m_teachers->setChecked(settings.ReadInteger("KopierForm", "Lehrer", 1) != 0);
    m_classes->setChecked(settings.ReadInteger("KopierForm", "Klassen", 0) != 0);
    m_rooms->setChecked(settings.ReadInteger("KopierForm", "Raeume", 0) != 0);
    for (QCheckBox* box : {m_teachers, m_classes, m_rooms}) {
        groupLayout->addWidget(box);
        connect(box, &QCheckBox::toggled, this, [this] { collect(); });
    }
    panel->addWidget(group);
    auto* clear = new QPushButton(QString::fromUtf8("Auswahl l\xC3\xB6schen"), this);
    auto* all = new QPushButton(QString::fromUtf8("Alle ausw\xC3\xA4hlen"), this);
    auto* insert = new QPushButton(QString::fromUtf8("Ausgew\xC3\xA4hlte einf\xC3\xBCgen"), this);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    connect(clear, &QPushButton::clicked, this, [this] { tickAll(false); });
    connect(all, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(insert, &QPushButton::clicked, this, [this] { insertChosen(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    for (QPushButton* b : {clear, all, insert, cancel})
        panel->addWidget(b);
    panel->addStretch(1);
    body->addLayout(panel, 2);
    layout->addLayout(body, 1);
    collect();
}

Tkopierform::~Tkopierform()
{
    // Written however the dialog was ended, so the pre-selection is remembered after "Abbrechen"
    // too.
    SaveFormPlacement(m_settings, *this, "KopierForm");
    m_settings.WriteInteger("KopierForm", "Lehrer", m_teachers->isChecked() ? 1 : 0);
    m_settings.WriteInteger("KopierForm", "Klassen", m_classes->isChecked() ? 1 : 0);
    m_settings.WriteInteger("KopierForm", "Raeume", m_rooms->isChecked() ? 1 : 0);
}

QString Tkopierform::caption() const { return m_label->text(); }

// Starts the selection afresh: rows ticked before a pre-selection box was switched are unticked
// afterwards.
void Tkopierform::collect()
{
    const AbsenceCopyKinds kinds{m_teachers->isChecked(), m_classes->isChecked(), m_rooms->isChecked()};
    m_copies = CollectAbsenceCopies(m_ctx, m_source, m_target, kinds);
    m_list->clear();
    for (const TVertretungseintrag& copy : m_copies) {
        auto* row = new QListWidgetItem(platform::toQString(DescribeAbsenceCopy(m_ctx, m_target, copy, kinds)), m_list);
        // Without the selectable flag a row has no highlight beside its tick that could be taken
        // for the choice.
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        row->setCheckState(Qt::Unchecked);
    }
}

void Tkopierform::tickAll(bool on)
{
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

std::size_t Tkopierform::insertChosen()
{
    // One entry per list row in list order, hence parallel to m_copies. With rows 0 and 2 of three
    // ticked it is {true, false, true}.
    std::vector<bool> chosen;
    for (int i = 0; i < m_list->count(); ++i)
        chosen.push_back(m_list->item(i)->checkState() == Qt::Checked);
    const std::size_t copied = CopyAbsences(m_ctx, m_target, m_copies, chosen);
    // Closes with Accepted even when no row was ticked.
    accept();
    return copied;
}

} // namespace korva
