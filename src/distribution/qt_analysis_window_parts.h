#pragma once
// The small builders the pages of "Tests und Analysen zur Unterrichtsverteilung" share: buttons,
// pages, radio groups and lists named as the window's form names them.

#include "planviews/qt_colour_grid.h"
#include "platform/qt_text.h"

#include <QButtonGroup>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <array>
#include <cstddef>
#include <string>
#include <utility>

namespace korva::analysis_parts {

inline QString analysisQ(const std::string& text) { return platform::toQString(text); }

inline QPushButton* makeButton(const std::string& caption, QWidget* parent, const char* name = nullptr)
{
    auto* b = new QPushButton(analysisQ(caption), parent);
    if (name)
        b->setObjectName(QString::fromLatin1(name));
    return b;
}

// A page of one of the page controls, named as the form names it, with its layout.
template <class Layout>
std::pair<QWidget*, Layout*> newPage(const char* name)
{
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    return {page, new Layout(page)};
}

// One radio button per caption in one group, each added to the layout; with a prefix the
// buttons are named prefix1, prefix2, ...
template <std::size_t N>
QButtonGroup* makeRadioGroup(std::array<QRadioButton*, N>& buttons, const char* const (&captions)[N], QWidget* box,
                             QLayout* layout, QObject* owner, const char* prefix = nullptr)
{
    auto* group = new QButtonGroup(owner);
    for (std::size_t i = 0; i < N; ++i) {
        buttons[i] = new QRadioButton(analysisQ(captions[i]), box);
        if (prefix)
            buttons[i]->setObjectName(QString::fromLatin1(prefix) + QString::number(i + 1));
        group->addButton(buttons[i], static_cast<int>(i));
        layout->addWidget(buttons[i]);
    }
    return group;
}

template <std::size_t N>
int checkedIndex(const std::array<QRadioButton*, N>& buttons, int none)
{
    for (std::size_t i = 0; i < N; ++i)
        if (buttons[i]->isChecked())
            return static_cast<int>(i);
    return none;
}

inline QListWidget* makeList(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    return list;
}

// The chain, conflict and teacher-group grids have no fixed rows or columns.
inline TFarbGrid_dyn* makeColourGrid(QWidget* parent, const char* name)
{
    auto* grid = new TFarbGrid_dyn(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->SetFixedCols(0);
    grid->SetFixedRows(0);
    return grid;
}

} // namespace korva::analysis_parts
