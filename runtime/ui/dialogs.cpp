// The colour, font and printer dialogs, the clipboard, the cursor, sounds and help.

#include "runtime/ui/dialogs.h"

#include "runtime/ui/window.h"

namespace rt {

bool COLORDIALOG(std::string_view title, long& colour) {
    auto reply = std::make_shared<Reply<std::optional<long>>>();
    backend().colorDialog({std::string(title), colour}, reply);
    const auto chosen = reply->wait();
    if (chosen) colour = *chosen;
    return chosen.has_value();
}

bool FONTDIALOG(std::string_view title, FontChoice& font) {
    auto reply = std::make_shared<Reply<std::optional<FontChoice>>>();
    backend().fontDialog({std::string(title), font}, reply);
    const auto chosen = reply->wait();
    if (chosen) font = *chosen;
    return chosen.has_value();
}

bool PRINTERDIALOG(std::string_view title) {
    auto reply = std::make_shared<Reply<bool>>();
    backend().printerDialog(title, reply);
    return reply->wait();
}

void SETCLIPBOARD(std::string_view text) { backend().setClipboardText(text); }

std::string CLIPBOARD() {
    auto reply = std::make_shared<Reply<std::string>>();
    backend().clipboardText(reply);
    return reply->wait();
}

void SETCURSOR(std::string_view name) { setProp(kSystem, 0, prop::Cursor, name); }

void BEEP(int sound) { backend().beep(sound); }

void HELP(std::string_view topic) { backend().showHelp(topic); }

}  // namespace rt
