#pragma once
// Persons: the one way a sender's or receiver's name and address become a Person row of the active
// database. Both work on the calling thread's Person and PLINK buffers; the caller has both tables
// open (and, for AddPers, its transaction started).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/core/str.h"

// Finds the person that the pair stands for, by its person string (the name without trailing
// blanks upper-cased, a blank, the address upper-cased) in Person or as an alias in PLINK, or adds
// a new one. 0: the Person buffer holds the person. 1: none could be found or added, and the
// caller's transaction has been rolled back (a box says why unless the run is unattended). An
// alias whose person is gone is deleted only inside the caller's transaction. The arguments are
// copied first, so they may lie in the buffers AddPers changes.
std::uint8_t AddPers(std::string_view address, std::string_view name);

// Splits a display name into last and first name, each cut or padded to its length: the last word
// is the last name, the rest the first name; a generation suffix (III, IV...) stays with the word
// before it. A single word is the last name. Never fails; a name of any length is split whole.
void ParseName(std::string_view name, std::size_t lastLength, char* last, std::size_t firstLength,
               char* first);
template <std::size_t N, std::size_t M>
void ParseName(std::string_view name, rt::Str<N>& last, rt::Str<M>& first) {
    ParseName(name, N, last.data(), M, first.data());
}
