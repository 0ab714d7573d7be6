#pragma once
// The backend: what shows the window model and brings the user's answers back.
//
// The runtime tells the backend about every change of the model as it happens, on the thread
// that made it, after the model has changed and with none of the runtime's own locks held (the
// runtime lock may be held: the changing thread is often a procedure). A backend must not block
// in these calls nor take the runtime lock; it reads what it needs through the model's functions
// (getProp, listRows, windowSnapshot), which any thread may call at any time. The Qt backend
// queues the notices to the Qt thread and mirrors them into widgets there.
//
// What the user answers (message boxes, popups, dialogs, the clipboard's text) comes back through
// a Reply, from any thread, now or later; the procedure waits for it without the runtime lock.
//
// What the user does (pressing, typing, choosing, dragging, resizing) the backend hands to the
// functions of input.h, which change the model and post the events to the owning thread.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/thread.h"
#include "runtime/ui/props.h"

namespace rt {

// One answer, given once, waited for by one procedure.
template <class T>
class Reply {
  public:
    void answer(T value) {
        point_.update([&] {
            if (!value_) value_ = std::move(value);
        });
    }
    // Waits, without the runtime lock, for the answer.
    T wait() {
        point_.wait([&] { return value_.has_value(); });
        return point_.read([&] { return *value_; });
    }
    bool answered() {
        return point_.read([&] { return value_.has_value(); });
    }

  private:
    WaitPoint point_;
    std::optional<T> value_;
};

struct MessageBoxRequest {
    std::string text;  // lines broken by "|" or CR LF
    std::string title;
    std::string icon;  // icon:: or an icon file name
    int buttons = 0;   // button:: flags
    int defaultButton = 0;
    int thread = 0;
    WindowId owner{};
    std::vector<std::string> lines() const;
};

struct PopupItem {
    std::string text;
    bool separator = false;
    bool enabled = true;
    bool checked = false;
    int choice = 0;  // what POPUP returns for it (separators: 0)
};

struct PopupRequest {
    std::string menu;  // as given: "A|B|-|C"
    std::vector<PopupItem> items;
    int thread = 0;
    WindowId owner{};
};

struct FontChoice {
    std::string name;
    long size = 0;
    long color = color::None;
    long style = 0;
    friend bool operator==(const FontChoice&, const FontChoice&) = default;
};

struct ReportDocument;  // report.h

struct ColorRequest {
    std::string title;
    long color = color::None;
};

struct FontRequest {
    std::string title;
    FontChoice font;
};

class Backend {
  public:
    virtual ~Backend() = default;

    // The model.
    virtual void windowOpened(WindowId) {}
    virtual void windowClosed(WindowId) {}
    virtual void controlCreated(WindowId, int /*feq*/) {}
    virtual void controlDestroyed(WindowId, int /*feq*/) {}
    // `feq` 0 is the window itself; kSystem's changes are the program's properties.
    virtual void propertyChanged(WindowId, int /*feq*/, int /*prop*/, int /*index*/) {}

    // Requests with an answer.
    virtual void messageBox(const MessageBoxRequest& request, std::shared_ptr<Reply<int>> reply) = 0;
    virtual void popup(const PopupRequest& request, std::shared_ptr<Reply<int>> reply) = 0;
    virtual void colorDialog(const ColorRequest& request,
                             std::shared_ptr<Reply<std::optional<long>>> reply) = 0;
    virtual void fontDialog(const FontRequest& request,
                            std::shared_ptr<Reply<std::optional<FontChoice>>> reply) = 0;
    virtual void printerDialog(std::string_view title, std::shared_ptr<Reply<bool>> reply) = 0;
    virtual void clipboardText(std::shared_ptr<Reply<std::string>> reply) = 0;
    // A finished report to the printer set up last, or to a PDF file (a path of this machine)
    // when `pdfFile` is given; true once it was printed or written. A backend that cannot print
    // answers false.
    virtual void printReport(const ReportDocument& document, std::string_view pdfFile,
                             std::shared_ptr<Reply<bool>> reply);

    // Requests without one.
    virtual void setClipboardText(std::string_view text) = 0;
    virtual void beep(int sound) = 0;
    virtual void showHelp(std::string_view topic) = 0;
};

// Installs the backend (not owned; it must outlive every window). nullptr returns to the
// headless backend, which serves until another is installed.
void setBackend(Backend* backend);
Backend& backend();

}  // namespace rt
