#pragma once
// runtime/core: the primitives every other layer and every procedure stands on.
//
//   str.h      fixed-size code page 1252 text rt::Str<N> and the string functions (CLIP, SUB, ...)
//   cp1252.h   case tables and UTF-8 conversion for the edges
//   date.h     day numbers, clock values, TODAY and CLOCK
//   picture.h  display pictures: FORMAT and DEFORMAT
//   queue.h    in-memory queues rt::Queue<Row>
//   thread.h   procedure threads, the runtime lock, waits
//   keys.h     key codes
//   error.h    the thread's runtime error code
//   halt.h     ending the process at once
//
// All of it may be called from any thread. Queues, like every other piece of shared state, rely on
// the runtime lock: only one procedure thread runs between two waits.

#include "runtime/core/cp1252.h"
#include "runtime/core/date.h"
#include "runtime/core/error.h"
#include "runtime/core/halt.h"
#include "runtime/core/keys.h"
#include "runtime/core/picture.h"
#include "runtime/core/queue.h"
#include "runtime/core/str.h"
#include "runtime/core/thread.h"
