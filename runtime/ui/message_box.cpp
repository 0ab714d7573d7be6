/*
 * Splits a message's text into lines and shows a message box through the backend, with the calling
 * thread waiting on the reply for its result.
 */
#include "runtime/ui/backend.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace rt {

std::vector<std::string> MessageBoxRequest::lines() const {
    std::vector<std::string> out;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A carriage return breaks the line only together with the line feed after it, and the
        // pair counts once; alone it stays in the text.
        if (c == '|' || c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            out.push_back(line);
            line.clear();
            if (c == '\r') ++i;
        } else {
            line += c;
        }
    }
    // Added even when empty, so an empty text still gives one line.
    out.push_back(line);
    return out;
}

namespace {

// The buttons in the order a box shows them.
constexpr int kButtonOrder[] = {button::Ok,    button::Yes,    button::No,     button::Abort,
                                button::Retry, button::Ignore, button::Cancel, button::Help};

}  // namespace

int MESSAGE(std::string_view text, std::string_view title, std::string_view icon, int buttons,
            int defaultButton) {
    MessageBoxRequest r;
    r.text = text;
    r.title = title;
    r.icon = icon;
    r.buttons = buttons ? buttons : button::Ok;
    // A default that is not among the buttons gives way to the first one in display order: Yes, No
    // and Cancel with default 0 gives Yes.
    if (!(r.buttons & defaultButton)) {
        defaultButton = 0;
        for (int b : kButtonOrder) {
            if (r.buttons & b) {
                defaultButton = b;
                break;
            }
        }
    }
    r.defaultButton = defaultButton;
    r.thread = THREAD();
    r.owner = topWindow(r.thread);
    auto reply = std::make_shared<Reply<int>>();
    backend().messageBox(r, reply);
    return reply->wait();
}

}  // namespace rt
