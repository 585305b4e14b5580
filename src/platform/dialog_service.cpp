/*
 * Passes prompts to whichever service is installed, through a global pointer that is never null.
 * The initial service prints the prompt to stderr and aborts instead of waiting for an answer.
 */
#include "platform/dialog_service.h"

#include "platform/cp1252.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

class RefusingService final : public DialogService {
public:
    Button message(const Message& m) override
    {
        // Message texts are Windows-1252, so they are converted for a UTF-8 terminal.
        std::fprintf(stderr, "unexpected message box: %s\n", cp1252::toUtf8(m.text).c_str());
        std::abort();
    }
    int modal(const ModalRequest& r) override
    {
        std::fprintf(stderr, "unexpected modal window: %s\n", r.name.c_str());
        std::abort();
    }
};

RefusingService g_refusing;
DialogService* g_service = &g_refusing;

} // namespace

DialogService& dialogs()
{
    return *g_service;
}

void setDialogService(DialogService* service)
{
    // The service is borrowed and must outlive its use; null restores the refusing one.
    g_service = service ? service : &g_refusing;
}

Button closeAnswer(const std::vector<Button>& buttons)
{
    // The order decides: Yes and No close as No, while Yes and Retry match nothing and close as
    // the last button, Retry.
    for (Button b : {Button::Cancel, Button::No, Button::Ok}) {
        if (std::find(buttons.begin(), buttons.end(), b) != buttons.end())
            return b;
    }
    return buttons.empty() ? Button::None : buttons.back();
}

std::string_view buttonText(Button button)
{
    switch (button) {
    case Button::Ok: return "OK";
    case Button::Yes: return "Ja";
    case Button::No: return "Nein";
    case Button::Cancel: return "Abbrechen";
    case Button::Retry: return "Wiederholen";
    case Button::None: break;
    }
    return "";
}

} // namespace platform
