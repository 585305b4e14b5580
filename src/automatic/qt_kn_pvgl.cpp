// The comparison of two placement lists.

#include "automatic/qt_kn_pvgl.h"

#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korva {

// Shows which units two placement lists place differently, in a table with one column per list.
// Two combo boxes choose the lists; each change goes through ChooseList to Compare, which rebuilds
// the rows and the table. Item 0 in both boxes is the working list, and the stored lists follow in
// order. The pool and the lists are held by reference, so they must outlive the form. The second
// box is set before the signals are connected, so the table is filled just once, by the Compare
// call at the end.
TVglForm::TVglForm(QWidget* owner, const Tpool& pool, const TAblauf_Speicher& working,
                   const std::vector<TAblauf_Speicher>& stored)
    : FormWindow<QDialog>(owner), m_pool(pool), m_working(working), m_stored(stored)
{
    setObjectName(QString::fromLatin1(kListComparisonName));
    setWindowTitle(QStringLiteral("Vergleich von Setzlisten"));
    auto* layout = new QVBoxLayout(this);
    auto* choice = new QGroupBox(QStringLiteral("Setzlistenauswahl"), this);
    auto* choiceLayout = new QVBoxLayout(choice);
    Liste1 = new QComboBox(choice);
    Liste2 = new QComboBox(choice);
    for (QComboBox* box : {Liste1, Liste2}) {
        box->addItem(QStringLiteral("aktuelle Liste"));
        for (const TAblauf_Speicher& list : m_stored)
            box->addItem(platform::toQString(list.Name));
        choiceLayout->addWidget(box);
    }
    layout->addWidget(choice);
    vglgrid = new QTableWidget(1, 3, this);
    vglgrid->setObjectName(QStringLiteral("vglgrid"));
    vglgrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vglgrid->verticalHeader()->hide();
    vglgrid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(vglgrid, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Schlie\u00DF" "en"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    m_second = m_stored.empty() ? 0 : 1;
    Liste2->setCurrentIndex(m_second);
    connect(Liste1, &QComboBox::currentIndexChanged, this, [this](int item) { ChooseList(1, item); });
    connect(Liste2, &QComboBox::currentIndexChanged, this, [this](int item) { ChooseList(2, item); });
    resize(560, 420);
    Compare();
}

const TAblauf_Speicher& TVglForm::listOf(int item) const
{
    // Item 3 yields m_stored[2], since item 0 is taken by the working list. Any item outside the
    // stored range falls back to the working list.
    return item >= 1 && static_cast<std::size_t>(item) <= m_stored.size() ? m_stored[static_cast<std::size_t>(item) - 1]
                                                                          : m_working;
}

// A combo box reports -1 when nothing is selected; that counts as the working list. Every box
// number other than 1 sets the second list.
void TVglForm::ChooseList(int box, int item)
{
    (box == 1 ? m_first : m_second) = item < 0 ? 0 : item;
    Compare();
}

void TVglForm::Compare()
{
    const TAblauf_Speicher& first = listOf(m_first);
    const TAblauf_Speicher& second = listOf(m_second);
    m_rows = ComparePlacementLists(m_pool, first, second);
    vglgrid->clearContents();
    // One row remains even when the lists do not differ, so the table then shows a blank line.
    vglgrid->setRowCount(std::max<int>(static_cast<int>(m_rows.size()), 1));
    vglgrid->setHorizontalHeaderLabels({QStringLiteral("Einheit"), platform::toQString(first.Name),
                                        platform::toQString(second.Name)});
    const tdaten2* plan = m_pool.Plan();
    // Without a plan the units cannot be put into words, so the rows stay blank although m_rows is
    // filled.
    for (std::size_t r = 0; r < m_rows.size() && plan; ++r) {
        const std::vector<std::string> texts = DifferenceRowTexts(*plan, m_rows[r]);
        // DifferenceRowTexts must supply at least three texts, in the order of the column
        // headings: unit, first list, second list.
        for (int c = 0; c < 3; ++c)
            vglgrid->setItem(static_cast<int>(r), c, new QTableWidgetItem(platform::toQString(texts[static_cast<std::size_t>(c)])));
    }
    if (!m_rows.empty())
        vglgrid->setCurrentCell(0, 0);
}

void ShowPlacementListComparison(QWidget* owner, const Tpool& pool, const TAblauf_Speicher& working,
                                 const std::vector<TAblauf_Speicher>& stored)
{
    // The form lives on the stack and the modal call returns before it goes, so the references to
    // the caller's lists stay valid throughout.
    TVglForm form(owner, pool, working, stored);
    platform::dialogs().modal({kListComparisonName, &form, [&form] { return form.exec(); }});
}

} // namespace korva
