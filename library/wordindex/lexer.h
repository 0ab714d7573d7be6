#pragma once
// The one lexer of the word index: it cuts a text into tokens by the word-character tables of
// settings.h (StartWordHash, InWordHash, EndWordHash), and decides with IsJunkHash which tokens
// the indexer takes as words. The indexer, the hit marking of the message viewers and the phrase
// search all cut text with it, so a word found in the index is found again in the text.
//
// The tables are process-wide and read without a lock; every function here runs on its caller's
// thread and keeps no state between calls. Positions are 1-based and inclusive, as the system's
// text positions are.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "library/tables/settings.h"
#include "runtime/core/queue.h"
#include "runtime/core/str.h"

// A row of a viewer's hit queue (WordPosQ): the first and last position of one hit in the text.
struct WordPosQRow {
    std::int32_t STARTPOS = 0;
    std::int32_t ENDPOS = 0;
};

// A row of the hit words a search hands to the viewers (HitWordQ): a word in upper case.
struct HitWordQRow {
    rt::Str<40> THEWORD;
};

// Empties the queue and fills it with the bounds of every token of `text` (trailing blanks
// ignored) whose upper-case form equals `word`, in ascending order. No acceptance test: any token
// equal to the word is a hit.
void BUILDWORDPOSQ(rt::Queue<WordPosQRow>& positions, std::string_view text, const rt::Str<40>& word);
// The same for the words of `words`: a token adds one row when it equals any of them.
void BUILDWORDPOSQ1(rt::Queue<WordPosQRow>& positions, std::string_view text,
                    const rt::Queue<HitWordQRow>& words);

namespace qy::wordindex {

constexpr std::size_t kWordSize = 40;  // WOR.THEWORD
constexpr std::size_t kLongestWord = 39;

struct Token {
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t size() const { return last - first + 1; }
};

// Cuts `text` from `start` on. `text` ends where the caller wants the lexer to stop (the caller
// clips trailing blanks). Each call of next() finds the following token.
class Lexer {
  public:
    explicit Lexer(std::string_view text, std::size_t start = 1) : t_(text), p_(start == 0 ? 1 : start) {}

    bool next(Token& token) {
        const std::size_t n = t_.size();
        while (p_ <= n) {
            while (p_ <= n && StartWordHash[at(p_)]) ++p_;
            if (p_ > n) return false;
            std::size_t e = p_ + 1;
            std::uint8_t c = at(p_);
            while (e <= n) {
                const std::uint8_t here = at(e);
                // Two periods in a row end the token in front of them.
                if (here == '.' && c == '.') {
                    e -= 2;
                    break;
                }
                c = here;
                if (InWordHash[c]) {
                    --e;
                    break;
                }
                ++e;
            }
            if (e > n) e = n;
            while (e >= p_ && EndWordHash[at(e)]) --e;
            if (e < p_) {
                ++p_;
                continue;
            }
            token = {p_, e};
            p_ = e + 1;
            return true;
        }
        return false;
    }

  private:
    std::uint8_t at(std::size_t pos) const { return static_cast<std::uint8_t>(t_[pos - 1]); }

    std::string_view t_;
    std::size_t p_;
};

// The token's upper-case form, cut to 40 characters, into `word` (blank-padded); its length.
std::size_t UpperWord(std::string_view token, rt::Str<kWordSize>& word);

// The indexer's acceptance test on a token: 2 to 39 characters, not starting with "^", and by
// its characters' number classes a word rather than a number, time or code. `numbers` is the
// number option (settings item 49): with it, short tokens of digits and signs are words too.
bool AcceptToken(std::string_view token, bool numbers);

}  // namespace qy::wordindex
