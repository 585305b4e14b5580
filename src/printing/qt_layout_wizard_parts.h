#pragma once
// What the files of the layout wizard `Tdassi` share: small helpers for texts, fonts and buttons.
// The window's own file holds the frame (construction, menus, steps, commands),
// qt_layout_wizard_pages the five pages and qt_layout_wizard_views the overview and the detail view.

#include "printing/print_layout.h"
#include "platform/qt_text.h"

#include <QFont>
#include <QPushButton>
#include <QString>

#include <algorithm>
#include <string>

namespace korva::layout_wizard_ui {

inline QString q(const std::string& text) { return platform::toQString(text); }

inline QFont FontOf(const tvformatelement2& e, double zoom)
{
    QFont font(e.FontName.empty() ? QStringLiteral("Arial") : q(e.FontName.str()));
    font.setPointSizeF(std::max(1.0, e.FontSize / std::max(0.1, zoom)));
    font.setBold(e.FontStyle & kFontBold);
    font.setItalic(e.FontStyle & kFontItalic);
    font.setUnderline(e.FontStyle & kFontUnderline);
    font.setStrikeOut(e.FontStyle & kFontStrikeOut);
    return font;
}

inline QPushButton* Button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace korva::layout_wizard_ui
