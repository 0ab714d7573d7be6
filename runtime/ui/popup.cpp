/*
 * Shows a popup menu described by a bar-separated string and blocks the calling thread until the
 * backend replies with the choice.
 */
#include "runtime/core/str.h"
#include "runtime/ui/backend.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace rt {

namespace {

std::vector<PopupItem> parseMenu(std::string_view menu) {
    std::vector<PopupItem> items;
    int choice = 0;
    for (std::string_view text : split(menu, '|')) {
        PopupItem item;
        // A separator uses up no number: "Open|-|Save" gives Open 1 and Save 2.
        if (text == "-") {
            item.separator = true;
            item.enabled = false;
        } else {
            // Markers may come in either order and together, so "~+Bold" is a disabled, checked
            // "Bold".
            while (!text.empty() && (text.front() == '~' || text.front() == '+')) {
                if (text.front() == '~') item.enabled = false;
                if (text.front() == '+') item.checked = true;
                text.remove_prefix(1);
            }
            item.text = text;
            item.choice = ++choice;
        }
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace

int POPUP(std::string_view menu) {
    PopupRequest r;
    r.menu = menu;
    r.items = parseMenu(menu);
    r.thread = THREAD();
    r.owner = topWindow(r.thread);
    auto reply = std::make_shared<Reply<int>>();
    backend().popup(r, reply);
    const int choice = reply->wait();
    // The reply counts only if it matches an enabled item; a disabled or unknown one yields 0.
    for (const PopupItem& item : r.items)
        if (item.choice == choice && choice != 0) return item.enabled ? choice : 0;
    return 0;
}

}  // namespace rt
