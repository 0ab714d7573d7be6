// HTML and text/enriched to plain text, and the character entities of HTML.

#include <algorithm>

#include "library/import/kit/ascii.h"
#include "library/import/kit/kit_mime.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Plain ASCII ranges, so an accented code page 1252 byte behind "<" does not make a tag in
// BeginsWithTag.
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The result for an accented-letter entity: `letters` and `codes` pair the first letters that the
// stem accepts with their characters. A first letter outside the list yields itself.
char accented(char first, std::string_view letters, std::string_view codes) {
    // Both strings need the same length and order, as k indexes `codes` unchecked: in the UML
    // lists "e" is at 2, which gives byte EB.
    const std::size_t k = letters.find(first);
    return k == std::string_view::npos ? first : codes[k];
}

bool threeDigits(std::string_view s) {
    return s.size() >= 3 && isDigit(s[0]) && isDigit(s[1]) && isDigit(s[2]);
}

// The caller must have checked threeDigits, as three bytes are read unguarded. Values above 255
// wrap: "228" gives byte 228, "300" gives 44.
char numberOf(std::string_view s) {
    return static_cast<char>(((s[0] - '0') * 100 + (s[1] - '0') * 10 + (s[2] - '0')) % 256);
}

// The output of the HTML conversion: never longer than its size.
struct Output {
    std::string text;
    std::size_t size;

    bool endsWith(std::string_view s) const {
        return text.size() >= s.size() && std::string_view(text).substr(text.size() - s.size()) == s;
    }
    void put(char c) {
        if (text.size() < size) text += c;
    }
    // The inner min keeps the unsigned subtraction from wrapping; once the text is full, nothing
    // is appended.
    void put(std::string_view s) { text.append(s.substr(0, size - std::min(size, text.size()))); }
    // The last byte replaced by `s`, as far as room allows.
    void replaceLast(std::string_view s) {
        // pop_back needs a text that is not empty; the callers ensure this by testing for a
        // trailing blank first.
        text.pop_back();
        put(s);
    }
    // White space collapses here: no blank is written at the start of the text, behind another
    // blank or behind a line end.
    void addBlank() {
        if (!text.empty() && !endsWith(" ") && !endsWith("\r\n")) put(' ');
    }
    // A trailing blank gives way to the CR LF, so none is left before the break. Repeated calls
    // add further breaks, so two BR tags behind a word give an empty line.
    void lineBreak() {
        if (text.empty()) return;
        if (endsWith(" ")) {
            replaceLast("\r\n");
        } else {
            put("\r\n");
        }
    }
    // Fills up to one empty line instead of always adding one: behind a single CR LF one more pair
    // is written, behind two pairs nothing. A trailing blank is replaced by the break. Texts of up
    // to three bytes, or four with a trailing blank, get no break.
    void paragraphBreak() {
        if (text.empty()) return;
        if (endsWith(" ")) {
            if (text.size() <= 4 || endsWith("\r\n\r\n ")) return;
            replaceLast(endsWith("\r\n ") ? "\r\n" : "\r\n\r\n");
        } else {
            if (text.size() <= 3 || endsWith("\r\n\r\n")) return;
            put(endsWith("\r\n") ? "\r\n" : "\r\n\r\n");
        }
    }
    // The paragraph break of list items, paragraphs and table cells.
    void blockBreak() {
        if (text.size() >= 4 && !endsWith("\r\n\r\n")) paragraphBreak();
    }
};

// What the tags met so far mean for the next text run. The flags are not counted, so one closing
// UL ends the state for nested ones too, and `link` keeps the target of the last opening A tag.
struct HtmlState {
    bool inLink = false, inTitle = false, inPre = false, inUl = false, inOl = false, bulletPending = false;
    bool inDl = false, inDd = false;
    std::string link;
};

// Writes one stretch of text between tags, with the indent or bullet its place calls for. Text
// inside TITLE is dropped before anything else, so a waiting bullet is kept for a later run.
void flushTextRun(Output& out, HtmlState& st, std::string_view run) {
    if (st.inTitle) return;
    while (!run.empty() && run.back() == ' ') run.remove_suffix(1);
    if (st.inDl && st.inDd) out.put("   ");
    // With both list kinds open at once no bullet is written, yet the request is cleared all the
    // same.
    if (st.bulletPending && st.inUl != st.inOl) out.put("* ");
    st.bulletPending = false;
    for (std::size_t j = 0; j < run.size(); ++j) {
        const char c = run[j];
        // The last byte has no follower, so it is copied as it is, which keeps run[j + 1] below
        // within range. Inside PRE every byte is copied: line ends stay and entities are not
        // decoded.
        if (j + 1 == run.size() || st.inPre) {
            out.put(c);
        } else if (c == '\r' && run[j + 1] == '\n') {
            out.addBlank();
            ++j;
        } else if (c == '\r') {
        } else if (c == ' ' || c == '\t') {
            // A tab separates words as a blank does.
            out.addBlank();
        } else if (c == '&') {
            std::size_t used = 0;
            char decoded = 0;
            const std::string_view behind = run.substr(j + 1, 7);
            if (behind.size() >= 3 && DecodeEntity(behind, used, decoded)) {
                // Uses put and not addBlank, so blanks decoded from NBSP do not collapse.
                out.put(decoded);
                // `used` includes the semicolon: for "&lt;" it is 3, j moves to the ";" and the
                // loop then steps past it.
                j += used;
            } else {
                out.put('&');
            }
        } else {
            out.put(c);
        }
        if (out.text.size() >= out.size) return;
    }
}

// The link target: the text between the first two double quotes behind "HREF", as written.
std::string linkTarget(std::string_view raw, std::string_view up) {
    // Relies on `up` and `raw` having equal positions, so that the target keeps its case. For A
    // HREF="a.htm" the name is found at 2, the quotes at 7 and 13, and the 5 bytes between them
    // are returned.
    const std::size_t href = up.find("HREF");
    if (href == std::string_view::npos) return {};
    const std::size_t q1 = raw.find('"', href + 4);
    if (q1 == std::string_view::npos) return {};
    const std::size_t q2 = raw.find('"', q1 + 1);
    if (q2 == std::string_view::npos) return {};
    return std::string(raw.substr(q1 + 1, std::min<std::size_t>(q2 - q1 - 1, 200)));
}

void handleTag(Output& out, HtmlState& st, std::string_view raw) {
    raw = raw.substr(0, 1000);
    const bool closing = !raw.empty() && raw.front() == '/';
    if (closing) raw.remove_prefix(1);
    const std::string up = qy::kit::upperAscii(raw);
    const std::string_view t = up;
    auto is = [&](std::string_view name) { return t.substr(0, name.size()) == name; };
    // For names that are also the beginning of others: a mere prefix test would take ADDRESS for
    // A, BLOCKQUOTE for B and PRE for P.
    auto alone = [&](std::string_view name) {
        return is(name) && (t.size() == name.size() || t[name.size()] == ' ');
    };
    if (is("!")) return;
    if (alone("A")) {
        st.inLink = !closing;
        if (!closing) st.link = linkTarget(raw, t);
    } else if (is("BR")) {
        out.lineBreak();
    } else if (alone("B") || alone("I") || alone("U")) {
        // These tags separate words: "<B>x</B>y" becomes "x y".
        out.addBlank();
    } else if (is("DL")) {
        st.inDl = !closing;
        if (!closing) st.inDd = false;
    } else if (is("DD")) {
        if (st.inDl) st.inDd = true;
    } else if (is("DT")) {
        if (st.inDl) st.inDd = false;
    } else if (is("DIV")) {
        if (closing) out.lineBreak();
    } else if (t.size() >= 2 && t[0] == 'H' && t[1] >= '1' && t[1] <= '6') {
        if (closing) out.paragraphBreak();
    } else if (is("HTML")) {
        // Text behind a closing HTML tag stays: a fragment's tail is part of the message.
    } else if (alone("LI")) {
        if (!closing && (st.inUl || st.inOl)) {
            // Only a request: flushTextRun writes the bullet with the next run, behind the break
            // made here.
            st.bulletPending = true;
            out.blockBreak();
        }
    } else if (is("OL")) {
        st.inOl = !closing;
        if (closing) st.bulletPending = false;
    } else if (is("UL")) {
        st.inUl = !closing;
        if (closing) st.bulletPending = false;
    } else if (alone("P")) {
        // Opening and closing tags both come here; as blockBreak adds nothing to an existing empty
        // line, "</P><P>" still gives one.
        out.blockBreak();
    } else if (is("PRE") || is("PLAINTEXT")) {
        st.inPre = !closing;
    } else if (is("TITLE")) {
        st.inTitle = !closing;
    } else if (is("TR") || is("TD")) {
        if (closing) out.blockBreak();
    }
}

}  // namespace

namespace qy::kit {

bool BeginsWithTag(std::string_view text) {
    const std::size_t i = text.find_first_not_of(" \t\r\n");
    if (i == std::string_view::npos || text[i] != '<' || i + 1 >= text.size()) return false;
    if (!isLetter(text[i + 1]) && text[i + 1] != '!') return false;
    // One search finds whichever comes first, so a line end or an "@" before the ">" rejects the
    // bracket.
    const std::size_t close = text.find_first_of(">\r\n@", i + 1);
    return close != std::string_view::npos && text[close] == '>' && close - i <= 1000;
}

}  // namespace qy::kit

bool DecodeEntity(std::string_view behind, std::size_t& used, char& out) {
    behind = behind.substr(0, 7);
    const std::size_t semi = behind.find(';');
    // Without a semicolon among the seven bytes, just NBSP and "#" with three digits are accepted,
    // each taking four characters.
    if (semi == std::string_view::npos) {
        if (behind.size() >= 4 && qy::kit::upperAscii(behind.substr(0, 4)) == "NBSP") {
            out = ' ';
        } else if (behind.size() >= 4 && behind[0] == '#' && threeDigits(behind.substr(1))) {
            out = numberOf(behind.substr(1));
        } else {
            return false;
        }
        used = 4;
        return true;
    }
    const std::size_t at = semi + 1;  // the ";" position, 1-based
    // This must stand before up.substr(1), which would throw on the empty name that a leading ";"
    // leaves.
    if (at < 3) return false;
    // Taken as written, since its case chooses the character: "Auml;" gives byte C4, "auml;" gives
    // E4.
    const char first = behind[0];
    const std::string up = qy::kit::upperAscii(behind.substr(0, semi));
    const std::string rest = up.substr(1);
    bool found = true;
    // The count includes the semicolon, so case 3 holds two-letter names and case 7 six-letter
    // ones such as "eacute". For the accent stems the rest of the name alone decides success:
    // "oelig;" is accepted and yields a plain "o".
    switch (at) {
        case 3:
            if (up == "GT") {
                out = '>';
            } else if (up == "LT") {
                out = '<';
            } else {
                found = false;
            }
            break;
        case 4:
            if (up == "ETH") {
                out = static_cast<char>(first == 'E' ? 208 : 240);
            } else if (up == "AMP") {
                out = '&';
            } else if (up == "REG") {
                out = static_cast<char>(174);
            } else if (up == "SHY") {
                out = '-';
            } else {
                found = false;
            }
            break;
        case 5:
            if (rest == "BSP" && (first == 'N' || first == 'n')) {
                out = ' ';
            } else if (rest == "UML") {
                out = accented(first, "aAeEiIoOuUy", "\xE4\xC4\xEB\xCB\xEF\xCF\xF6\xD6\xFC\xDC\xFF");
            } else if (rest == "OPY" && (first == 'C' || first == 'c')) {
                out = static_cast<char>(169);
            } else if (rest == "UOT" && (first == 'Q' || first == 'q')) {
                out = '"';
            } else if (first == '#' && threeDigits(behind.substr(1))) {
                out = numberOf(behind.substr(1));
            } else {
                found = false;
            }
            break;
        case 6:
            if (rest == "CIRC") {
                out = accented(first, "aAeEiIoOuU", "\xE2\xC2\xEA\xCA\xEE\xCE\xF4\xD4\xFB\xDB");
            } else if (rest == "RING") {
                out = accented(first, "aA", "\xE5\xC5");
            } else if (rest == "ZLIG") {
                out = accented(first, "s", "\xDF");
            } else if (rest == "HORN") {
                out = accented(first, "tT", "\xFE\xDE");
            } else if (rest == "ELIG") {
                out = accented(first, "aA", "\xE6\xC6");
            } else {
                found = false;
            }
            break;
        case 7:
            if (rest == "ACUTE") {
                out = accented(first, "aAeEiIoOuUyY", "\xE1\xC1\xE9\xC9\xED\xCD\xF3\xD3\xFA\xDA\xFD\xDD");
            } else if (rest == "GRAVE") {
                out = accented(first, "aAeEiIoOuU", "\xE0\xC0\xE8\xC8\xEC\xCC\xF2\xD2\xF9\xD9");
            } else if (rest == "TILDE") {
                out = accented(first, "aAnNoO", "\xE3\xC3\xF1\xD1\xF5\xD5");
            } else if (rest == "CEDIL") {
                out = accented(first, "cC", "\xE7\xC7");
            } else if (rest == "SLASH") {
                out = accented(first, "oO", "\xF8\xD8");
            } else {
                found = false;
            }
            break;
        default:
            found = false;
    }
    // On failure neither `used` nor `out` has been written, and the caller keeps the "&" as text.
    if (found) used = at;
    return found;
}

// Splits the input into text runs and tags: a run is collected up to the next "<" and written by
// flush, then the tag changes the state or breaks the line. `in` is a view of `text`, so the
// result is built apart and moved in last.
void HtmlToText(std::size_t size, std::string& text) {
    std::string_view in = text;
    while (!in.empty() && in.back() == ' ') in.remove_suffix(1);
    Output out{{}, size};
    HtmlState st;
    std::string run;
    std::size_t tagStart = std::string_view::npos;  // the open tag's "<"
    auto flush = [&] {
        if (run.empty()) return;
        if (st.inLink && !out.endsWith("\r\n")) out.addBlank();
        flushTextRun(out, st, run);
        if (st.inLink) {
            out.addBlank();
            if (!st.link.empty()) {
                // The target follows each run inside the link, not just the last: the run "x" in a
                // link to a.htm becomes "x [a.htm] ".
                out.put('[');
                out.put(st.link);
                out.put("] ");
            }
        }
        run.clear();
    };
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '<') {
            if (tagStart != std::string_view::npos) {
                // A second "<" shows that the first opened no tag: in "1 < 2 <B>" the piece "< 2 "
                // joins the run as text.
                run.append(in.substr(tagStart, std::min(i - tagStart, size - std::min(size, run.size()))));
            } else {
                // Written before the tag is handled, so that text in front of a closing A still
                // finds inLink set and gets its target.
                flush();
            }
            tagStart = i;
        } else if (c == '>' && tagStart != std::string_view::npos) {
            handleTag(out, st, in.substr(tagStart + 1, i - tagStart - 1));
            tagStart = std::string_view::npos;
        } else if (tagStart == std::string_view::npos) {
            // A ">" without an open "<" also lands here and stays as text. The run is held to
            // `size` bytes, as no more could be written.
            if (run.size() < size) run += c;
        }
    }
    // An unclosed tag at the end is text: nothing of the message is lost.
    if (tagStart != std::string_view::npos) {
        run.append(in.substr(tagStart, size - std::min(size, run.size())));
    }
    flush();
    text = std::move(out.text);
}

// Walks the bytes in two states: outside a command they are copied, inside one they wait until ">"
// or another "<" decides what they were. Line ends and blanks are copied unchanged, unlike in
// HtmlToText.
void EnrichedToText(std::size_t size, std::string& text) {
    const std::string_view in = text;
    std::string out;
    auto put = [&](std::string_view s) { out.append(s.substr(0, size - std::min(size, out.size()))); };
    std::size_t cmd = std::string_view::npos;  // the open command's "<"
    bool literal = false;
    int paramDepth = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (cmd == std::string_view::npos) {
            if (c == '<') {
                cmd = i;
                literal = i + 1 < in.size() && in[i + 1] == '<';
                // Steps over the second "<", which would otherwise be taken for the start of a new
                // command.
                if (literal) ++i;
            } else if (paramDepth == 0) {
                put(std::string_view(&c, 1));
            }
            continue;
        }
        if (c == '<') {
            // An unfinished command is text.
            if (paramDepth == 0) put(in.substr(literal ? cmd + 1 : cmd, i - (literal ? cmd + 1 : cmd)));
            cmd = i;
            literal = i + 1 < in.size() && in[i + 1] == '<';
            if (literal) ++i;
        } else if (c == '>') {
            if (literal) {
                // Copies from the second "<" up to and including the ">": "a<<b>c" gives "a<b>c".
                if (paramDepth == 0) put(in.substr(cmd + 1, i - cmd));
            } else {
                std::string name =
                    qy::kit::upperAscii(in.substr(cmd + 1, std::min<std::size_t>(i - cmd - 1, 1000)));
                const bool closing = !name.empty() && name.front() == '/';
                if (closing) name.erase(0, 1);
                // Blocks may nest, and text is written only at depth 0; a stray closing PARAM
                // cannot take the depth below that. "<param>red</param>x" gives "x".
                if (name == "PARAM") paramDepth = closing ? std::max(0, paramDepth - 1) : paramDepth + 1;
            }
            cmd = std::string_view::npos;
            literal = false;
        }
    }
    text = std::move(out);
}
