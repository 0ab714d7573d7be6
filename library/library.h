#pragma once
// QYFIL32, the shared library of tables, shared services, import, word index and set-up.
// Its subsystems add their own headers below library/; this one only ties the deliverable together.

// True once the library is loaded and its module globals are cleared.
bool QyFil32Loaded();
