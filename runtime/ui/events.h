#pragma once
// Events and the per-thread event queues.
//
// Every thread with an open window has one queue. rt::post appends to it from any thread, with or
// without the runtime lock; the accept loop of the thread's top window takes the events in the
// order they arrived (see Window::accept in window.h). An event number means what the receiving
// window makes of it: the runtime's own events are below event::User, the system's from 1024 up.
//
// What the current event is (EVENT(), FIELD(), KEYCODE() ...) is the calling thread's own state,
// set by each return of its accept loop.

#include <chrono>
#include <string>
#include <string_view>

#include "runtime/core/keys.h"
#include "runtime/core/thread.h"

namespace rt {

namespace event {
// Events of a control (FIELD() names it).
constexpr int Accepted = 1;      // pressed, typed into, chosen
constexpr int NewSelection = 2;  // another list row, tab or drop-list entry
constexpr int ScrollUp = 3;      // scrolling keys of a list with prop::Imm
constexpr int ScrollDown = 4;
constexpr int PageUp = 5;
constexpr int PageDown = 6;
constexpr int ScrollTop = 7;
constexpr int ScrollBottom = 8;
constexpr int Locate = 9;  // a character typed into a list with prop::Imm (KEYCODE() is the key)
constexpr int AlertKey = 16;
constexpr int Dragging = 18;    // the mouse carries a drag of this control over a target that takes it
constexpr int Drag = 19;        // the drag of this control was dropped; SETDROPID sets what the drop carries
constexpr int Drop = 20;        // something was dropped on this control; DROPID() is what it carries
constexpr int Expanded = 25;    // the user opened a tree row's level; prop::TreeRow is the row
constexpr int Contracted = 26;  // the user closed a tree row's level; prop::TreeRow is the row
constexpr int Rejected = 27;  // a typed text does not fit the control's picture; the variable kept its value
constexpr int ColumnResize = 31;
constexpr int Selected = 257;  // the control got the focus

// Events of the window.
constexpr int CloseWindow = 513;  // the close request (close box, system menu, Esc, rt::requestClose)
constexpr int CloseDown = 514;    // the program is closing
constexpr int OpenWindow = 515;   // always the first event of a window
constexpr int LoseFocus = 517;
constexpr int GainFocus = 518;
constexpr int Suspend = 520;
constexpr int Resume = 521;
constexpr int Timer = 523;
constexpr int Sized = 530;
constexpr int Moved = 531;
constexpr int Maximized = 532;
constexpr int Iconized = 533;
constexpr int Restored = 534;

constexpr int User = 1024;  // the first number the runtime never generates
}  // namespace event

// Mouse buttons as KEYCODE() reports them with a mouse event.
namespace key {
constexpr int kMouseLeft = 1;
constexpr int kMouseRight = 2;
constexpr int kMouseLeft2 = 5;  // a double click
}  // namespace key

// Appends `event` for `control` (0: none) to the queue of `thread` (0: the caller's own). Returns
// false, and posts nothing, when that thread has no open window.
bool post(int event, int control = 0, int thread = 0);

// Asks the thread's top window to close, as its close box does (a CloseWindow event).
bool requestClose(int thread);

// The calling thread's current event: what its accept loop returned last.
int EVENT();
int FIELD();    // the control of the event, 0 for a window event
int KEYCODE();  // the key or mouse button behind the event, 0 for none
// The mouse position of a Drop, in dialog units inside the target window.
int MOUSEX();
int MOUSEY();
// Drag and drop: the identifier the drag and the target matched on, and what the drop carries.
std::string DRAGID();
std::string DROPID();
// Called while handling Drag: the text the Drop will carry (else the drag identifier).
void SETDROPID(std::string_view data);

// The idle procedure: one for the program, run on the thread that registered it, from its accept
// loop while nothing else is to be done, every `seconds` (0: ten times a second). A new
// registration replaces the old.
void setIdle(Procedure procedure, long seconds);
void clearIdle();

// Self-posts made while handling a self-post (retry loops) wait this long, or until another event
// arrives, before they are taken, so those loops never spin a processor.
constexpr std::chrono::milliseconds kRepostDelay{5};

}  // namespace rt
