#pragma once
// The string services shared by the searches and the duplicate tests: an exact search with an
// optional whole-word test, an approximate search with a bounded number of errors, and the
// near-duplicate test of two stored message texts. Texts are code page 1252 bytes; positions are
// 1-based; trailing blanks never count.
//
// AISINB and ApproxMatch run once per message over texts of up to 64,000 characters: they allocate
// nothing and touch no table, so any thread may call them.

#include <array>
#include <cstdint>
#include <string_view>

// The 1-based position where the first occurrence of `pattern` starts in `text`, 0 when there is
// none (or the pattern is empty). The comparison is exact: callers that ignore case pass both in
// capitals. With `wholeWord` set an occurrence counts only when the characters on either side are
// not word characters: for a numeric pattern the digits, for any other the letters A-Z and a-z,
// the codes 128-133 and, of the digits, only "1".
std::int32_t AISINB(std::uint8_t wholeWord, std::string_view pattern, std::string_view text);

namespace qy::tables {
// The word characters of AISINB's whole-word test for `pattern` (its trailing blanks do not
// count), by character code, for the searches that mark what AISINB finds.
const std::array<bool, 256>& wordCharacters(std::string_view pattern);
}  // namespace qy::tables

// The caller's work area of ApproxMatch, so that a search per message allocates nothing.
struct ApproxMatchWork {
    std::int32_t cost[257];      // edit costs of the previous text position, by pattern prefix
    std::int32_t nextCost[257];  // and of the current one
    std::int32_t start[257];     // offset from the previous position to the start of that match
    std::int32_t nextStart[257];
    std::int32_t pattern[257];  // the pattern's character codes, 1-based
};
static_assert(sizeof(ApproxMatchWork) == 5140);

// The 1-based start of the first match of the first `patternLength` characters of `pattern`
// within the first `textLength` characters of `text` with at most `maxErrors` insertions,
// deletions or substitutions; 0 when there is none. A pattern of fewer than two characters (or
// more than 256) never matches. With `caseFlag` 0 each text character goes through `translate`
// first (the pattern never does: callers pass it translated). An `endLimit` other than 0 accepts a
// match only where it ends the text or the character after it has a code below the limit. Lengths
// beyond the views are cut to them.
std::int32_t ApproxMatch(std::string_view pattern, std::int32_t patternLength, std::string_view text,
                         std::int32_t textLength, std::uint8_t endLimit, std::uint8_t caseFlag,
                         std::int32_t maxErrors, ApproxMatchWork& work, const std::uint8_t (&translate)[256]);

// 1 when the text of MsgText record `a` and a second text are near duplicates: one is the start of
// the other and their lengths differ by less than 20. Kind 1 compares with the NewHR memo (the
// message being imported), kind 2 with the text of MsgText record `b`; a missing record's text is
// empty; any other kind gives 0. MsgText must be open; its buffer is left holding the last record
// read. Called from the thread that owns the buffers it reads.
std::uint8_t DupString(std::uint8_t kind, std::uint32_t a, std::uint32_t b);
