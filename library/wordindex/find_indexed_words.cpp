// The word finder's logic: cutting the typed text, the option rules and "OK".

#include "library/wordindex/find_indexed_words.h"

#include "library/tables/settings.h"
#include "library/tables/tables.h"
#include "runtime/core/cp1252.h"
#include "runtime/core/error.h"
#include "runtime/ui/dialogs.h"

namespace qy::wordindex {

namespace {

bool wild(char c) { return c == '?' || c == '*'; }
// Makes a byte above 127 index the 256-entry tables as a positive number where char is signed.
std::uint8_t u8(char c) { return static_cast<std::uint8_t>(c); }

void warn(std::string_view text, std::string_view title) { rt::MESSAGE(text, title, rt::icon::Exclamation); }

// The lookup needs THEWORD in the global STO, so the whole buffer is saved first and put back
// afterwards; a caller's current stop-word record survives the check. The answer is the error code
// after the get, and it must be read before clearError wipes it. Clearing keeps an ordinary miss
// from looking like a failure later.
bool isStopWord(const std::string& w) {
    StopWordsBuffer saved = STO;
    STO.THEWORD = w;
    StopWords.get(StopWordsBuffer::BY_THEWORD);
    const bool found = rt::errorCode() == 0;
    rt::clearError();
    STO = saved;
    return found;
}

// A setting that cannot be read counts as off, and only its low byte decides: 256 is off, 257 is
// on.
bool numbersIndexed() {
    std::int32_t v = 0;
    return WSVars(3, 49, v) && (v & 0xFF) != 0;
}

}  // namespace

// Words come out in typed order with duplicates kept. Each turn skips characters that cannot start
// a word, runs to one that ends it, then trims from the back.
std::vector<std::string> SplitSearchWords(std::string_view typed) {
    std::string text(typed);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    for (char& c : text) c = rt::cp1252::toUpper(c);
    std::vector<std::string> words;
    const std::size_t n = text.size();
    std::size_t p = 0;
    while (p < n) {
        while (p < n && StartWordHash[u8(text[p])] && !wild(text[p])) ++p;
        if (p >= n) break;
        std::size_t e = p + 1;  // one past the word
        while (e < n) {
            // Two dots in a row end a word even where a single dot may stand inside one. In
            // "AB..CD" the test succeeds at the second dot, and stepping back leaves "AB" without
            // either.
            if (text[e] == '.' && text[e - 1] == '.') {
                --e;
                break;
            }
            if (InWordHash[u8(text[e])] && !wild(text[e])) break;
            ++e;
        }
        // A word that runs to the end of a text ending in a wildcard is not trimmed, so "COMPUT*"
        // keeps its star whatever EndWordHash holds for it.
        const char ender = e < n ? text[e] : text[n - 1];
        if (!wild(ender))
            while (e > p && EndWordHash[u8(text[e - 1])]) --e;
        if (e > p) {
            // An overlong word is cut to kWordSize, but p still moves past all of it, so its tail
            // does not become a second word.
            words.push_back(text.substr(p, std::min<std::size_t>(e - p, kWordSize)));
            p = e;
        } else {
            // Trimming left nothing; moving on by one keeps the loop from standing still.
            ++p;
        }
    }
    return words;
}

// "Starts With" and the degree box exclude each other. Only the controls change here; the options
// stay as they are.
void ApplyApproximateRule(const FinderOptions& o, FinderControls& c) {
    c.startsWith = !o.approximate;
    c.degree = o.approximate;
}

void ApplySoundexRule(FinderOptions& o, FinderControls& c) {
    c.wholeWord = c.startsWith = c.approximate = !o.soundex;
    if (o.soundex) {
        o.approximate = false;
        // With approximate just cleared, this call hides the degree but enables "Starts With", so
        // that box has to be disabled again after it.
        ApplyApproximateRule(o, c);
        c.startsWith = false;
    }
}

// A phrase forces whole word and starts with, the pair that makes FinderOk treat the words as
// exact and check them against the stop list. Leaving phrase mode enables the boxes again and lets
// the approximate rule choose between "Starts With" and the degree.
void ApplyPhraseRule(FinderOptions& o, FinderControls& c, bool continues) {
    if (o.phrase) {
        o.wholeWord = o.startsWith = true;
        o.soundex = o.approximate = false;
        c.wholeWord = c.soundex = c.startsWith = c.approximate = false;
        c.degree = false;
        c.next = continues;
    } else {
        c.next = false;
        c.wholeWord = c.soundex = c.startsWith = c.approximate = true;
        ApplyApproximateRule(o, c);
    }
}

void ApplyStarRule(const FinderOptions& o, FinderControls& c) {
    const bool starred = o.text.find('*') != std::string::npos;
    // Acts only when a star appears or disappears. Without this, a second edit of a starred text
    // would save the disabled states over the good ones.
    if (starred == c.starred) return;
    if (starred) {
        c.saved = c;
        c.soundex = c.startsWith = c.approximate = c.phrase = c.degree = false;
    } else {
        // The cast restores just the enabled states; next, starred and saved are not part of the
        // base and keep their values.
        static_cast<FinderEnabled&>(c) = c.saved;
    }
    c.starred = starred;
}

FinderOutcome FinderOk(FinderOptions& o, rt::Queue<HitPtrQRow>& hits, rt::Queue<PhraseWordQRow>& phrase,
                       SearchState& state, const FinderScan& scan) {
    FinderOutcome out;
    // Tested before anything is emptied or stored, so a refusal leaves the previous phrase and
    // search state untouched.
    if ((o.phrase || o.soundex || o.approximate) && o.text.find('?') != std::string::npos) {
        warn("Wildcards can not be used in|phrases, soundex or approximate searches.", "Search Problem");
        return out;
    }
    phrase.free();
    state.PHRASEMODE = o.phrase ? 1 : 0;
    state.SEARCHSTRING = o.text;
    state.blankPositions();
    const std::vector<std::string> words = SplitSearchWords(o.text);
    if (words.empty()) {
        warn("No searchwords!|Please type a what you want to find or press cancel.", "Blank Search");
        out.focusEntry = true;
        return out;
    }
    for (const std::string& w : words) {
        phrase.buf = {};
        phrase.buf.WSWORD = w;
        phrase.add();
    }
    // The stop list is consulted only for exact words; a partial or fuzzy search may start from
    // text that is itself a stop word.
    const bool exact = !o.soundex && !o.approximate && o.wholeWord && o.startsWith;
    const bool numbers = o.phrase && numbersIndexed();
    bool valid = false;
    for (std::size_t i = 1; i <= phrase.records(); ++i) {
        const std::string w = phrase[i].WSWORD.str();
        if (exact) {
            // A phrase word the indexer would never take is not in the index either.
            const bool skipped = w.size() < 2 || isStopWord(w) || (o.phrase && !AcceptToken(w, numbers));
            if (skipped) {
                if (o.phrase) {
                    // The row is marked, not deleted, so the other words keep their places in the
                    // phrase and the loop's index stays right.
                    phrase.get(i);
                    phrase.buf.FILTERED = 1;
                    phrase.put();
                } else {
                    rt::MESSAGE(
                        "The word: " + w + " is a Non-Indexed Word.|It has been removed from the search.",
                        "Non-Indexed Word", rt::icon::Asterisk);
                }
                continue;
            }
            valid = true;
        }
        ScanRequest req;
        req.wholeWord = o.wholeWord;
        req.startsWith = o.startsWith ? 1 : 0;
        if (o.soundex) {
            if (w.size() < 2) {
                warn("To use Soundex you must type at least 2 letters.", "Too Few Letters");
                continue;
            }
            bool letters = true;
            for (char c : w) letters = letters && c >= 'A' && c <= 'Z';
            if (!letters) {
                warn("Soundex Search Requests May Only Contain Letters and Must be a Single Word.",
                     "Only Letters Please");
                continue;
            }
            req.text = SoundexCode(w);
            if (req.text.empty()) {
                warn("There is no Soundex equivalent for that word.  Please choose a different search word.",
                     "Soundex Error");
                continue;
            }
            req.mode = 1;
        } else if (o.approximate) {
            if (w.size() < 2) {
                warn("To use Approximate Matching you must type at least 2 letters.", "Too Few Letters");
                continue;
            }
            req.mode = 2;
            req.degree = o.degree;
            req.text = w;
        } else {
            req.mode = o.startsWith ? 4 : 3;
            req.text = w;
        }
        // Set before the scan, so the dialog closes even when the scan fails or is cancelled.
        // Words refused above never get here and leave it open.
        out.close = true;
        // hits grows over all words, so only the difference shows whether this word found
        // anything.
        const std::size_t before = hits.records();
        if (scan(hits, req)) {
            out.result = 1;
        } else {
            out.result = 2;
            // A broken scan discards the hits of earlier words too.
            hits.free();
        }
        if (o.phrase && hits.records() == before && out.result == 1) {
            warn("One of the words in the phrase was not found in any document.|Word: " + w, "No matches");
            state.PHRASEMODE = 0;
            o.phrase = false;
            out.result = 2;
        }
        // The result starts as 2, but this line is reached only after a scan, so a refused word
        // does not end the loop.
        if (out.result == 2) break;
    }
    // No phrase word was scanned, so close is still false and the user can type again.
    if (o.phrase && !valid) {
        out.result = 2;
        warn("All of the words are on the stoplist (non-indexed).|Please type valid words or cancel!",
             "No valid searchwords");
        out.focusEntry = true;
    }
    return out;
}

}  // namespace qy::wordindex
