#pragma once
// Every message box and every modal window of both programs is shown through one service, so
// that a test can replace it with scripted answers and see each question a routine asks.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class Button { None, Ok, Yes, No, Cancel, Retry };

enum class MessageIcon { None, Information, Question, Warning, Error };

struct Message {
    std::string text;    // Windows-1252, lines separated by "\r", "\n" or "\r\n"
    std::string caption{}; // Windows-1252; empty = the program's title
    MessageIcon icon = MessageIcon::None;
    std::vector<Button> buttons{Button::Ok};
    Button defaultButton = Button::None;
};

// A modal window handed to the service: `name` identifies it to a scripted test, `window`
// is the window object itself (a QDialog in the programs), `run` shows it for real.
struct ModalRequest {
    std::string name;
    void* window = nullptr;
    std::function<int()> run;
};

class DialogService {
public:
    virtual ~DialogService() = default;
    // Returns the button chosen; closing the box counts as Cancel (or No, or Ok, whichever
    // the box has, in that order).
    virtual Button message(const Message& message) = 0;
    // Returns the window's result code.
    virtual int modal(const ModalRequest& request) = 0;
};

// The service in force. Until a program installs its own, a service that refuses to block is
// active: it reports every prompt on stderr and aborts, so that no test hangs on a window.
DialogService& dialogs();
void setDialogService(DialogService* service);

// The answer a box gives when it is closed without a choice.
Button closeAnswer(const std::vector<Button>& buttons);

// German button caption.
std::string_view buttonText(Button button);

} // namespace platform
