#pragma once
// The operating system's requests to end the program (SIGTERM, SIGINT, SIGHUP) become an event of
// the program's frame, so that the program ends in its own order (windows closed, positions saved,
// tables closed) instead of at once.
//
//   int main() {
//       rt::blockExitSignals();  // before any thread exists: every thread inherits the mask
//       rt::watchExitSignals(rt::event::Accepted, kExit, 1);
//       ...
//   }
//
// One watcher thread (not a procedure thread) takes the signals with sigwait. A signal posts the
// event to the thread once that thread's application frame is open, so one that comes during the
// start-up is acted on when the frame's loop runs. Further signals add nothing while the frame is
// still busy with the first; once it waits again with nothing to do (the exit was refused), the
// next signal posts again.

namespace rt {

// Blocks SIGTERM, SIGINT and SIGHUP for the calling thread and every thread it starts later.
void blockExitSignals();

// Starts the watcher. Call once, after blockExitSignals.
void watchExitSignals(int event, int control, int thread);

}  // namespace rt
