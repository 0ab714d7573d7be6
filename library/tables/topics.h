#pragma once
// Topics and key words, the two kinds of Codes rows (COD.TYPE 2 a topic, 1 a key word): the lookup
// of a row by a typed name, the select list of one kind, and the topic form. The windows are modal
// and run on the caller's thread, which must be a procedure thread of the runtime with the
// settings loaded; everything works on the calling thread's Codes buffer, and a typed name reaches
// the table only as a key value.

#include <cstddef>
#include <cstdint>

#include "runtime/core/str.h"

// Finds the Codes row of `kind` (1 key word, 2 topic) whose name begins with the typed text
// (`length` bytes of `text`, compared without regard to case). A unique prefix fills `id`, `count`
// and `text` (the full name, cut or padded to `length`) and returns 1 without a list unless
// `alwaysList` is set. An ambiguous prefix, a text nothing begins with, or `alwaysList` opens
// SelectCode at the first match (or at the name before the text), after filling the outputs with
// it: the result is then the list's. An empty text without `alwaysList` returns 1 at once and
// leaves the outputs alone. `insertAllowed` offers the list's Insert button (topics only). Opens
// Codes itself and closes it before it returns.
std::uint8_t Lkup1(std::uint32_t& id, std::uint8_t insertAllowed, std::uint8_t kind, std::size_t length,
                   std::uint32_t& count, std::uint8_t alwaysList, char* text);
template <std::size_t N>
std::uint8_t Lkup1(std::uint32_t& id, std::uint8_t insertAllowed, std::uint8_t kind, std::uint32_t& count,
                   std::uint8_t alwaysList, rt::Str<N>& text) {
    return Lkup1(id, insertAllowed, kind, N, count, alwaysList, text.data());
}

// The list " Key Words" or " Topics" of the rows of `kind`, opened at the row in the Codes buffer
// (Codes open, as Lkup1 leaves it). Enter or a double click takes the current row into `id`,
// `text` and `count` and returns 1; Escape returns 0 and leaves them alone. With `insertAllowed`
// and the topic kind an Insert button adds a topic through UpdateTopic. GlobalResponse 1 taken,
// 2 not; the Codes buffer is cleared at the end.
std::uint8_t SelectCode(std::uint32_t& id, std::uint8_t kind, std::size_t length, char* text,
                        std::uint32_t& count, std::uint8_t insertAllowed);

// The topic form, dispatcher code 210. GlobalRequest 1 adds a topic (the caller has cleared the
// Codes buffer and set COD.TYPE), 2 renames and 3 deletes the row the caller has read (its links
// in SIndex with it, in one transaction). Expects Codes open; opens Control and SIndex itself.
// A change or delete of a row that another thread changed meanwhile is told and writes nothing.
// After a success the "Classify" window of "FindGroup", when it runs, is sent
// EVENT::TopicsChanged. GlobalResponse 1 done, 2 not done.
void UpdateTopic();
