#pragma once
// The import engine's module state, process-wide like the library's globals: the private
// identifier counter while ImportLock holds Control (identifiers drawn meanwhile by the import's
// own services come from it, never from the stored counter), the touched databases, the owner
// address set and the bad-record counter.

#include <cstdint>

namespace qy::import {

// The counter ImportLock(1) took, or nullptr while none is taken.
std::uint32_t* LockedCounter();
void SetLockedCounter(std::uint32_t* counter);

// The next identifier: from the private counter while it is taken, else NextNr. 0 when none can
// be drawn (the counter at its end, or NextNr's failure).
std::uint32_t DrawId();

// Forgets the writer's owner person (each OwnAddress 2 load does).
void ClearOwnerCache();

// Clear the state of each service as loading the library leaves it (ResetLibraryGlobals).
void ResetTargets();
void ResetOwner();
void ResetBadRecords();

}  // namespace qy::import
