#pragma once
// The window model's store and the event queues, private to runtime/ui and runtime/headless.
//
// The model lock (model().mutex) guards every window and control. It is held only for short
// reads and writes, never while the holder waits for anything or calls the backend: the notices
// collected under it reach the backend when it is released (Notices). Lock order: the model
// lock, then a queue's. USE variables and FROM queues are read and written under the model lock
// only by a thread that also holds the runtime lock.

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/core/thread.h"
#include "runtime/ui/list.h"
#include "runtime/ui/list_format.h"
#include "runtime/ui/props.h"
#include "runtime/ui/use_var.h"

namespace rt::detail {

using Clock = std::chrono::steady_clock;
using PropKey = std::pair<int, int>;  // property, index
using PropMap = std::map<PropKey, std::string>;

struct ControlNode {
    int feq = 0;
    ControlKind kind = ControlKind::Button;
    int parent = 0;
    PropMap props;
    UseVar var;
    // The user changed Value or Selected; the owner's accept loop takes it into the variable
    // with the control's next Accepted or NewSelection.
    bool dirty = false;
    std::optional<ListFormat> format;
    unsigned formatVersion = 0;  // changes whenever the columns do, so the rows are rebuilt
    std::optional<ListSource> source;
    std::vector<RowView> rows;
};

struct WindowNode {
    WindowId id{};
    WindowKind kind = WindowKind::Window;
    int thread = 0;
    long openSeq = 0;  // later windows of a thread lie above earlier ones
    PropMap props;
    std::vector<ControlNode> controls;  // in the order declared or created

    ControlNode* find(int feq);
    const ControlNode* find(int feq) const;
};

// A drop on its way from the source's Drag to the target.
struct DropTarget {
    WindowId window{};
    int control = 0;
    int x = 0;
    int y = 0;
};

struct QueuedEvent {
    int event = 0;
    int control = 0;
    WindowId window{};  // set: only that window takes it
    int keycode = 0;
    int depth = 0;  // 0 from elsewhere; self-posts one more than the event being handled
    int row = 0;    // Expanded, Contracted: the tree row
    Clock::time_point posted{};
    int mouseX = 0;
    int mouseY = 0;
    std::string dragId;
    std::string dropData;
    std::optional<DropTarget> drop;  // on Drag: where the drop goes
};

// Collects what changed while the model lock is held and tells the backend when destroyed (so a
// Notices must be declared before the lock guard). Events are queued at once: the queues' locks
// come after the model lock, and an event caused by a change must be queued before any other
// thread can see the change.
class Notices {
  public:
    Notices() = default;
    Notices(const Notices&) = delete;
    Notices& operator=(const Notices&) = delete;
    ~Notices();

    void opened(WindowId w) { add(What::Opened, w, 0, 0, 0); }
    void closed(WindowId w) { add(What::Closed, w, 0, 0, 0); }
    void created(WindowId w, int feq) { add(What::Created, w, feq, 0, 0); }
    void destroyed(WindowId w, int feq) { add(What::Destroyed, w, feq, 0, 0); }
    void changed(WindowId w, int feq, int prop, int index = 0) { add(What::Changed, w, feq, prop, index); }
    void post(int thread, QueuedEvent e);
    void wake(int thread);

  private:
    enum class What { Opened, Closed, Created, Destroyed, Changed };
    struct Notice {
        What what;
        WindowId window;
        int feq;
        int prop;
        int index;
    };
    void add(What what, WindowId w, int feq, int prop, int index) {
        notices_.push_back({what, w, feq, prop, index});
    }

    std::vector<Notice> notices_;
};

// Numbers given to controls declared without one (menu bars, toolbars, separators).
constexpr int kFirstAutoFeq = 1 << 30;

struct Model {
    std::mutex mutex;
    std::map<int, std::unique_ptr<WindowNode>> windows;
    int nextId = 1;
    long nextSeq = 1;
    int nextAutoFeq = kFirstAutoFeq;
    PropMap system;
    WindowId active{};
    std::vector<WindowId> activation;  // most recently active last
};

Model& model();

// ---- With the model lock held.

WindowNode* findWindow(WindowId id);
WindowNode* topWindowOf(int thread);
WindowNode* frameWindow();
// The window and control a call means: the window's own control, else a control of the
// application frame's menus or toolbar; the control is null when neither has it.
std::pair<WindowNode*, ControlNode*> resolve(WindowNode* window, int feq);
std::string getValue(const WindowNode& w, const ControlNode* c, int prop, int index);
// Applies the model's rules for the property and notes the change when there is one.
void setValue(WindowNode& w, ControlNode* c, int prop, int index, std::string value, Notices& notices);
std::vector<const ControlNode*> childrenOf(const WindowNode& w, int parent, ControlKind kind);
// A control's position among the tabs of its sheet or the radios of its option (1-based).
int ordinalOf(const WindowNode& w, const ControlNode& c);
std::string radioValue(const WindowNode& w, const ControlNode& radio);
// Makes a window the active one (LoseFocus and GainFocus follow through notices).
void activate(WindowId id, Notices& notices);
// The window to activate after `closing` goes (WindowId{} for none).
WindowId nextActive(WindowId closing);
bool isTrue(const PropMap& props, int prop);
// Whether a control of the kind takes the input focus.
bool takesFocus(ControlKind kind);
// Whether it, or what contains it, is hidden or disabled, or lies on a tab not chosen.
bool blocked(const WindowNode& w, const ControlNode& c);
// Rows a list shows at once: what the backend reported, else its height in rows of 10 dialog units.
int visibleItems(const ControlNode& c);

// ---- Event queues (their own lock each, taken after the model lock when both are).

struct ThreadQueue {
    WaitPoint point;
    std::deque<QueuedEvent> events;  // guarded by point
    bool waiting = false;            // in its accept loop with nothing to take
    unsigned long wakes = 0;         // counts wakeThread calls, which end a wait at once
    int windows = 0;
};

std::shared_ptr<ThreadQueue> attachThread(int thread);
void detachThread(int thread);
std::shared_ptr<ThreadQueue> queueOf(int thread);
// Appends an event the runtime made (depth 0) or a post; false when the thread has no queue.
bool enqueue(int thread, QueuedEvent e);
void wakeThread(int thread);
bool threadWaiting(int thread);

// The calling thread's current event.
struct CurrentEvent {
    int event = 0;
    int control = 0;
    int keycode = 0;
    int depth = 0;
    int mouseX = 0;
    int mouseY = 0;
    std::string dragId;
    std::string dropData;
    std::optional<std::string> setDropData;
    std::optional<DropTarget> pendingDrop;
};
CurrentEvent& current();

// The idle procedure when it is due on the calling thread (and marks it run), else nullptr.
std::shared_ptr<Procedure> dueIdle(Clock::time_point now, Clock::time_point* next);

// ---- The accept loop's state of one window (owner thread only).
struct AcceptState {
    std::shared_ptr<ThreadQueue> queue;
    bool openDelivered = false;
    long timerPeriod = 0;
    Clock::time_point nextTimer{};
    struct ListCache {
        unsigned version = 0;
        bool valid = false;
        std::vector<unsigned char> raw;
    };
    std::map<int, ListCache> lists;
};

// ---- Values between variables and controls (display.cpp); the runtime lock held.
void displayControl(WindowId window, int feq);
void displayLocked(WindowNode& w, ControlNode& c, Notices& notices);  // the model lock held
void displayRange(WindowId window, int first, int last, bool all, AcceptState* state = nullptr);
void updateControl(WindowId window, int feq);
// Takes the user's change of a control into its variable before `event` is delivered; returns
// the event to deliver (Rejected for a text that does not fit the picture).
int takeValue(WindowId window, int feq, int event);
// The user's opening or closing of a tree row reaches the list's queue: the row's level field
// changes its sign and prop::TreeRow names the row. False, and nothing changes, when the row is
// no longer there, at level 0, or already so.
bool toggleLevel(WindowId window, int feq, int row, bool open);
// Shows the queues of the window's lists again where they changed (all of them without state).
void refreshLists(WindowId window, AcceptState* state);
WindowId currentWindow();

// ---- Lists (list.cpp): the rows of a list from its queue.
std::vector<RowView> buildRows(const ListSource& source, const std::optional<ListFormat>& format);
std::vector<RowView> fixedRows(std::string_view items);
// Whether a typed text fits a picture (a number, date or time that reads as nothing does not).
bool fitsPicture(std::string_view text, std::string_view picture);

}  // namespace rt::detail
