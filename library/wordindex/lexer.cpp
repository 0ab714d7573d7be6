/*
 * Folds tokens to upper case, judges them as words, and finds where given words stand in a text.
 * The two queue builders share collect(), which runs the lexer over the clipped text and adds a
 * row for each token its predicate takes. Case is folded on the token's side alone, so the words
 * to be found must already be in upper case.
 */
#include "library/wordindex/lexer.h"

#include <cstring>

#include "runtime/core/cp1252.h"

namespace qy::wordindex {

std::size_t UpperWord(std::string_view token, rt::Str<kWordSize>& word) {
    const auto& upper = rt::cp1252::upperTable();
    const std::size_t n = token.size() < kWordSize ? token.size() : kWordSize;
    char* w = word.data();
    for (std::size_t i = 0; i < n; ++i) w[i] = static_cast<char>(upper[static_cast<std::uint8_t>(token[i])]);
    // The padding overwrites what an earlier, longer token left in `word`, so one buffer can serve
    // a whole text.
    std::memset(w + n, ' ', kWordSize - n);
    return n;
}

bool AcceptToken(std::string_view token, bool numbers) {
    const std::size_t length = token.size();
    if (length < 2 || length > kLongestWord) return false;
    if (token[0] == '^') return false;
    const auto& upper = rt::cp1252::upperTable();
    bool timeMark = false;
    bool allHex = true;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t k = IsJunkHash[upper[static_cast<std::uint8_t>(token[i])]];
        // One character of class 0 settles it, even after one of class 2, because timeMark is
        // looked at after the loop.
        if (k == 0) return true;
        if (k == 1 && i == 0 && !numbers) return false;
        if (k == 2) timeMark = true;
        if (k != 3) allHex = false;
    }
    if (timeMark) return false;
    // No character was of class 0 or 2 here. With `numbers` a token of 4 characters passes and one
    // of 5 fails; without it each character must be of class 3.
    return numbers ? length <= 4 : allHex;
}

}  // namespace qy::wordindex

namespace {

// The token equals the word in upper case; trailing blanks of the word do not count.
bool sameWord(std::string_view token, std::string_view word) {
    while (!word.empty() && word.back() == ' ') word.remove_suffix(1);
    // A blank word has shrunk to nothing by now and equals no token, as a token has at least one
    // character.
    if (token.size() != word.size()) return false;
    const auto& upper = rt::cp1252::upperTable();
    for (std::size_t i = 0; i < token.size(); ++i)
        if (static_cast<char>(upper[static_cast<std::uint8_t>(token[i])]) != word[i]) return false;
    return true;
}

std::string_view clipped(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

template <class Matches>
void collect(rt::Queue<WordPosQRow>& positions, std::string_view text, Matches matches) {
    positions.free();
    text = clipped(text);
    qy::wordindex::Lexer lexer(text);
    qy::wordindex::Token t;
    while (lexer.next(t)) {
        if (!matches(text.substr(t.first - 1, t.size()))) continue;
        positions.buf.STARTPOS = static_cast<std::int32_t>(t.first);
        positions.buf.ENDPOS = static_cast<std::int32_t>(t.last);
        // The lexer goes forward: appending keeps the rows in order of their start.
        positions.add();
    }
}

}  // namespace

void BUILDWORDPOSQ(rt::Queue<WordPosQRow>& positions, std::string_view text, const rt::Str<40>& word) {
    const std::string_view w = word.clipped();
    collect(positions, text, [&](std::string_view token) { return sameWord(token, w); });
}

void BUILDWORDPOSQ1(rt::Queue<WordPosQRow>& positions, std::string_view text,
                    const rt::Queue<HitWordQRow>& words) {
    collect(positions, text, [&](std::string_view token) {
        for (std::size_t i = 1; i <= words.records(); ++i)
            if (sameWord(token, words[i].THEWORD.clipped())) return true;
        return false;
    });
}
