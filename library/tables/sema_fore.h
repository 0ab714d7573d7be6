#pragma once
// The procedure dispatcher: the program reaches the library's window procedures and a few of its
// services through SemaFore and a code number. A window procedure starts on a new thread of its
// own, the due check becomes the runtime's idle procedure, a service runs on the caller's thread.
//
// SemaFore starts without asking: whether a procedure may start (one instance at a time, which
// the thread registry tells) is the caller's test. A started procedure reads its request from
// GlobalRequest, which the caller sets before the call; the runtime lets it read its request
// before the caller goes on.

#include <cstddef>
#include <cstdint>
#include <span>

enum class DispatchAction : std::uint8_t {
    Start,       // on a new thread with at least `stack` bytes of stack; the thread is not kept
    Idle,        // the runtime's one idle procedure, every `idleSeconds`, on the caller's thread
    Call,        // on the caller's thread
    CallResult,  // on the caller's thread, its result returned
};

// One row of the code table. A row without its procedure is a code whose window the library does
// not hold yet: it does what an unknown code does.
struct DispatchEntry {
    std::uint8_t code;
    DispatchAction action;
    std::size_t stack;
    long idleSeconds;
    void (*procedure)();        // Start, Idle and Call
    std::uint8_t (*service)();  // CallResult
};

// Runs the procedure of `code` as its row says. Returns the service's result for a CallResult
// row (212 transaction start check, 213 recount of a person's messages), else 0; an unknown code
// does nothing and returns 0.
std::uint8_t SemaFore(std::uint8_t code);

// The code table, in code order.
std::span<const DispatchEntry> DispatchTable();

// Runs one row as SemaFore does.
std::uint8_t Dispatch(const DispatchEntry& entry);
