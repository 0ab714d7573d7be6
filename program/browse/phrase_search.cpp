// PhraseSearch: where the words of a phrase stand one after the other in a message text, cut into
// words as the word index cuts them.

#include <cstring>

#include "library/tables/settings.h"
#include "program/browse/browse.h"
#include "runtime/core/cp1252.h"

namespace {

constexpr std::size_t kWordChars = 40;

std::uint8_t code(char c) { return static_cast<std::uint8_t>(c); }

// The text's positions i to e (1-based) upper-cased against the phrase word; a longer word never
// equals one.
bool sameWord(const char* text, std::size_t i, std::size_t e, const rt::Str<40>& word) {
    const std::size_t n = e - i + 1;
    if (n > kWordChars || n != word.clipped().size()) return false;
    for (std::size_t k = 0; k < n; ++k)
        if (rt::cp1252::toUpper(text[i - 1 + k]) != word.bytes[k]) return false;
    return true;
}

}  // namespace

void PhraseSearch(WordPosQueue& hits, const char* text, std::size_t length, const PhraseWordQueue& phrase) {
    hits.free();
    const std::size_t words = phrase.records();
    if (words == 0 || !text) return;
    std::size_t n = length;
    while (n > 0 && text[n - 1] == ' ') --n;
    auto at = [&](std::size_t pos) { return text[pos - 1]; };

    std::size_t i = 1;
    std::size_t j = 1;  // the phrase word to match next
    std::size_t start = 0;
    while (i <= n) {
        while (i <= n && StartWordHash[code(at(i))] == 1) ++i;
        if (i > n) break;
        // The word's end: a character InWordHash marks, or a run of full stops.
        std::size_t e = i + 1;
        char previous = at(i);
        while (e <= n) {
            if (at(e) == '.' && previous == '.') {
                e -= 2;
                break;
            }
            previous = at(e);
            if (InWordHash[code(previous)] == 1) {
                e -= 1;
                break;
            }
            ++e;
        }
        if (e > n) e = n;
        while (e >= i && EndWordHash[code(at(e))] == 1) --e;
        if (e < i) {
            ++i;
            continue;
        }
        bool equal = sameWord(text, i, e, phrase[j].WSWORD);
        if (!equal && j != 1) {
            // A broken match starts again; the breaking word may begin the phrase itself.
            j = 1;
            equal = sameWord(text, i, e, phrase[1].WSWORD);
        }
        if (equal) {
            if (j == 1) start = i;
            if (++j > words) {
                hits.buf.STARTPOS = static_cast<std::int32_t>(start);
                hits.buf.ENDPOS = static_cast<std::int32_t>(e);
                hits.add();
                j = 1;
            }
        }
        i = e + 1;
    }
}
