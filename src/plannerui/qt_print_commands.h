#pragma once
// The print menus of the main window: "Drucken", "Druckvorschau" and "Drucken in Datei" carry
// the entries of section "Druckmenu" of the settings; an entry loads its layout, asks for its
// free text and the records to print where the layout wants them, and sends the layout to the
// preview, the printer or a text or HTML file.

#include <QString>

#include <vector>

class QWidget;

namespace korva {

struct PrintMenuItem;
struct tdaten2;

enum class PrintMode { Preview = 1, Printer = 2, File = 3 };

// Runs one menu entry, by its caption (with or without its "&"), among the menu's items.
void PrintByFormat(QWidget* owner, tdaten2& plan, const std::vector<PrintMenuItem>& items, const QString& caption,
                   PrintMode mode);

} // namespace korva
