#pragma once
// runtime/ui: windows, their events and what the user is asked.
//
//   events.h           event numbers, per-thread event queues, rt::post, EVENT()/FIELD()/KEYCODE(),
//                      the idle procedure
//   window.h           rt::Window and its accept loop (timers included); the window model: properties
//                      by number, DISPLAY/UPDATE/CHANGE/SELECT/CHOICE, HIDE/DISABLE over ranges,
//                      controls made at run time
//   props.h            window and control kinds, property numbers, PropValue
//   builder.h          window descriptions (resources/ holds one per window, named after its procedure)
//   use_var.h          USE variables
//   list.h             FROM queues and the rows a list shows
//   list_format.h      list format strings
//   dialogs.h          message boxes, popup menus, colour/font/printer dialogs, clipboard, cursor,
//                      BEEP, HELP
//   report.h           reports: bands of fields laid out on pages, printed through the backend
//   backend.h          the interface a backend implements to show the model
//   input.h            what the user does, as backends report it
//   page_browse.h      page-loaded lists: a list that shows one page of a keyed table at a time
//   thread_registry.h  the running window threads by name and group (TmCreate, TmQuery...)
//   model.h            (private) the model's store and the event queues, shared with runtime/headless
//
// Threads. Every window belongs to the thread that opened it; that thread runs its accept loop
// and, with nested (called) windows, only the top one's. Procedures run holding the runtime
// lock (runtime/core/thread.h) and give it up in the accept loop, message boxes and dialogs.
// rt::post, the model's properties, input.h and the backend's replies may be used from any
// thread, the runtime lock held or not; the model has a lock of its own that is never held while
// anything waits. USE variables and FROM queues are touched only under the runtime lock.
//
// Ownership. A Window object owns its model entry: destroying it closes the window. Variables and
// queues bound to a window belong to the procedure and must outlive the window. The backend is
// installed by the program and outlives every window; headless serves until one is installed.

#include "runtime/ui/backend.h"
#include "runtime/ui/builder.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/events.h"
#include "runtime/ui/input.h"
#include "runtime/ui/list.h"
#include "runtime/ui/list_format.h"
#include "runtime/ui/page_browse.h"
#include "runtime/ui/props.h"
#include "runtime/ui/report.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/use_var.h"
#include "runtime/ui/window.h"
