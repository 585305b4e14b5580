/*
 * Gives one school type to a chosen set of classes. `open()` resets both choices and shows the
 * frame, `chooseClasses()` replaces the set held in `m_classes`, and `assign()` writes the type to
 * the plan once the listener of `changing` has agreed. The frame starts hidden and stays open
 * after an assignment, so several can follow one another; the close button hides it and emits
 * `closed`.
 */
#include "basedata/qt_school_type_panel.h"

#include "basedata/school_types_logic.h"

#include "plandata/entity_kinds.h"
#include "plandata/tdaten2.h"

#include "planviews/qt_selection_window.h"

#include "platform/qt_text.h"

#include <QComboBox>

#include <algorithm>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace korva {

SchoolTypePanel::SchoolTypePanel(tdaten2& plan, QWidget* parent)
    : QFrame(parent), m_plan(plan), m_types(new QComboBox(this)), m_classesLabel(new platform::SetLabel(this, 2)),
      m_assign(new QPushButton(platform::toQString("Zuordung ausf\xFChren"), this)),
      m_close(new QPushButton(platform::toQString("Schlie\xDF" "en"), this))
{
    setObjectName(QStringLiteral("schultyppanel"));
    setFrameShape(QFrame::StyledPanel);
    m_types->setObjectName(QStringLiteral("schultypcombo"));
    m_classesLabel->setObjectName(QStringLiteral("Klassenauswahllabel"));
    m_assign->setObjectName(QStringLiteral("Button3"));
    m_close->setObjectName(QStringLiteral("Button4"));

    auto* layout = new QVBoxLayout(this);
    auto* hint = new QLabel(platform::toQString("W\xE4hlen Sie einen Schultyp und anschlie\xDF" "end die Klassen f\xFCr "
                                                "diesen Schultyp aus"),
                            this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Schultyp:"), this), 0, 0);
    grid->addWidget(m_types, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Klassenauswahl (durch Doppelklick)"), this), 1, 0);
    grid->addWidget(m_classesLabel, 1, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_assign);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);

    m_classesLabel->onClicked = [this] { chooseClasses(); };
    connect(m_assign, &QPushButton::clicked, this, &SchoolTypePanel::assign);
    connect(m_close, &QPushButton::clicked, this, [this] {
        hide();
        emit closed();
    });
    hide();
}

void SchoolTypePanel::open()
{
    // The plan's types may have changed since the last opening, so the items are built anew.
    m_types->clear();
    for (const std::string& item : SchoolTypeChoiceItems(m_plan))
        m_types->addItem(platform::toQString(item));
    m_types->setCurrentIndex(0);
    m_classes = TAuswahlMenge{};
    describeClasses();
    show();
    m_types->setFocus();
}

void SchoolTypePanel::chooseClasses()
{
    // The selection works on a copy: a cancel leaves the chosen classes and their label as they
    // were.
    TAuswahlMenge set = m_classes;
    if (!SelectEntitySet(m_plan, EntityKind::Classes, set))
        return;
    m_classes = set;
    describeClasses();
}

void SchoolTypePanel::assign()
{
    // The answer comes back through the reference, so a listener has to be connected directly, not
    // queued. Without a listener the assignment goes ahead.
    bool allowed = true;
    emit changing(allowed);
    if (!allowed)
        return;
    // An empty box has index -1, which the cast would turn into a huge number; `max` makes it 0.
    AssignSchoolType(m_plan, m_classes, static_cast<std::size_t>(std::max(0, m_types->currentIndex())));
    emit assigned();
}

void SchoolTypePanel::describeClasses()
{
    m_classesLabel->setText(platform::toQString(DescribeSelectionSet(m_plan, EntityKind::Classes, m_classes)));
}

} // namespace korva
