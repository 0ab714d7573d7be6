#pragma once
// Maintenance of the active database in bulk: purging and recounting, persons and their aliases,
// message sets (export, printing, topics and status over the messages related to the current one),
// topics and the address book export. Each window runs on a thread of its own; the engines behind
// them are structs whose step() tests drive without a window.

// PurgeMess: the purge (GlobalRequest 1) and count (GlobalRequest 2) window of the active database,
// on a thread of its own; in a scheduled run (Mem.DoTask 2) it runs at once and goes on over the
// task's next purge or count steps in the same window.
void PurgeMess();
