#pragma once
// Maintenance of the active database in bulk: purging and recounting, persons and their aliases,
// message sets (export, printing, topics and status over the messages related to the current one),
// topics and the address book export. Each window runs on a thread of its own; the engines behind
// them are structs whose step() tests drive without a window.
