#pragma once
// The dialog service of the running programs: Qt message boxes with German buttons.

#include "platform/dialog_service.h"

class QWidget;

namespace platform {

class QtDialogService final : public DialogService {
public:
    Button message(const Message& message) override;
    int modal(const ModalRequest& request) override;
};

// Installs the Qt service; call once after the QApplication exists.
void installQtDialogService();

} // namespace platform
