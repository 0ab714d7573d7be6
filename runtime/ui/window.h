#pragma once
// Windows and the window model.
//
// A procedure declares its window from a description, opens it, runs its accept loop and closes
// it (or lets the destructor close it):
//
//   rt::Window win(FindTextWindow(vars));
//   win.open();
//   while (win.accept()) {
//       switch (rt::EVENT()) {
//           case rt::event::CloseWindow: win.close(); break;
//           ...
//       }
//   }
//
// The model of an open window (its controls, their properties, USE variables and FROM queues)
// lives in the runtime, addressed by WindowId. Any thread may read or change any window's
// properties at any time; every change reaches the backend as a notice and never waits for a
// display. What touches USE variables and FROM queues (DISPLAY, UPDATE, CHANGE, the accept loop)
// runs on a thread holding the runtime lock, normally the window's own.
//
// The functions without a WindowId act on the calling thread's top window. A control number
// that window does not have is looked up in the application frame's menus and toolbar, so a
// child window switches the frame's buttons as its own.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/queue.h"
#include "runtime/ui/builder.h"
#include "runtime/ui/list.h"
#include "runtime/ui/list_format.h"
#include "runtime/ui/props.h"
#include "runtime/ui/use_var.h"

namespace rt {

namespace detail {
struct AcceptState;
}

class Window {
  public:
    explicit Window(WindowDesc desc);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Puts the window into the model and on top of its thread's windows; a window that is not
    // hidden becomes the active one. Its first event is OpenWindow. The variables are displayed.
    void open();
    // Takes it out of the model; the window below it on the thread gets the thread's events
    // again. Closing the application frame sends CloseDown to every other window thread.
    void close();
    bool isOpen() const { return open_; }

    // The accept loop: waits for and returns the window's next event (EVENT(), FIELD() ...),
    // giving up the runtime lock while it waits; false once the window is closed.
    //
    // Events come in the order they arrived; posted events without a window go to the thread's
    // top window; events the runtime made for another window of the thread are dropped. When
    // nothing else waits, the window's timer event comes (period 1: at once), then the idle
    // procedure when it is due. Before returning an Accepted or NewSelection the loop takes the
    // user's value into the control's USE variable; a typed text that does not fit the
    // control's picture comes as Rejected instead. Between two events the loop shows every
    // list's queue again.
    bool accept();

    WindowId id() const { return id_; }

    PropValue prop(int feq, int p, int index = 0) const;
    void setProp(int feq, int p, const PropValue& value, int index = 0);

    // Binds a control to a variable; FROM binds a list to a queue or to fixed rows. Before open()
    // they change the description, after it the open window.
    void use(int feq, UseVar var);
    template <class Row>
    void from(int feq, const Queue<Row>& queue, FieldList<Row> fields) {
        fromSource(feq, ListSource::of(queue, std::move(fields)));
    }
    void from(int feq, std::string_view fixedRows);

  private:
    void fromSource(int feq, ListSource source);

    WindowDesc desc_;
    WindowId id_{};
    bool open_ = false;
    std::unique_ptr<detail::AcceptState> accept_;
};

// Properties of any window (feq 0: the window itself; kSystem: the program's).
PropValue getProp(WindowId window, int feq, int p, int index = 0);
void setProp(WindowId window, int feq, int p, const PropValue& value, int index = 0);
PropValue getProp(int feq, int p, int index = 0);
void setProp(int feq, int p, const PropValue& value, int index = 0);

// The rows a list shows, as last taken from its queue.
std::vector<RowView> listRows(WindowId window, int feq);

// The windows.
std::vector<WindowId> openWindows();
WindowId topWindow(int thread);  // WindowId{} when the thread has none
WindowId applicationFrame();     // WindowId{} when none is open
WindowId activeWindow();
bool isOpen(WindowId window);
// The control numbers of a window in the order they were declared (or created).
std::vector<int> controls(WindowId window);
bool hasControl(WindowId window, int feq);

// A copy of a window's model for a backend that builds its view of it at once.
struct ControlSnapshot {
    int feq = 0;
    ControlKind kind = ControlKind::Button;
    int parent = 0;
    std::vector<PropSetting> props;
    std::vector<RowView> rows;
};
struct WindowSnapshot {
    WindowId id{};
    WindowKind kind = WindowKind::Window;
    int thread = 0;
    std::vector<PropSetting> props;
    std::vector<ControlSnapshot> controls;
};
std::optional<WindowSnapshot> windowSnapshot(WindowId window);

// Moving values between USE variables and controls (the calling thread's top window).
void DISPLAY();
void DISPLAY(int feq);
void DISPLAY(int first, int last);
void UPDATE();
void UPDATE(int feq);
void UPDATE(int first, int last);
// Sets the control's variable to `value` and shows it (a control without one just shows it).
void CHANGE(int feq, const PropValue& value);
// Gives a control the focus; a tab is chosen in its sheet; a list row or a text position
// (start to end) is selected.
void SELECT(int feq);
void SELECT(int feq, long position, long endPosition = 0);
int FOCUS();
// The selected row of a list, tab of a sheet, radio of an option; CHOICE() for FIELD().
long CHOICE(int feq);
long CHOICE();
// Ranges run over every control whose number lies from `first` to `last` (in either order).
void HIDE(int first, int last = 0);
void UNHIDE(int first, int last = 0);
void DISABLE(int first, int last = 0);
void ENABLE(int first, int last = 0);
void HIDE(WindowId window, int first, int last = 0);
void UNHIDE(WindowId window, int first, int last = 0);
void DISABLE(WindowId window, int first, int last = 0);
void ENABLE(WindowId window, int first, int last = 0);
// Alerts a key for the top window: pressing it anywhere in the window makes an AlertKey event.
void ALERT(int keycode);
// Makes a control at run time (hidden until UNHIDE) and returns its number; `feq` 0 takes the
// next free number. `parent` is the containing sheet tab, option, group or 0.
int CREATE(int feq, ControlKind kind, int parent = 0);
void DESTROY(int feq);
// Binds a control of the top window to a variable.
void USE(int feq, UseVar var);

}  // namespace rt
