/*
 * Turns a list's format text into column records and writes such records back as text.
 * parseListFormat passes one Reader to readColumn again and again; each call takes one column and
 * stops at the digit that starts the next, or at the end. A failure anywhere gives up the whole
 * text, so a caller gets no partial format. formatString writes the modifiers in a fixed order, so
 * its text can differ from the one parsed even though the columns are equal.
 */
#include "runtime/ui/list_format.h"

#include <cctype>

namespace rt {
namespace {

// A cursor over text it does not own, so the viewed characters must outlive it. A read that fails
// may leave the cursor partway, so the caller has to give up at the first failure.
class Reader {
  public:
    explicit Reader(std::string_view s) : s_(s) {}

    bool done() const { return pos_ >= s_.size(); }
    char peek() const { return done() ? '\0' : s_[pos_]; }
    char upper() const { return static_cast<char>(std::toupper(static_cast<unsigned char>(peek()))); }
    void skip() { ++pos_; }
    bool digit() const { return std::isdigit(static_cast<unsigned char>(peek())) != 0; }

    std::optional<int> number() {
        bool negative = false;
        if (peek() == '-') {
            negative = true;
            skip();
        }
        if (!digit()) return std::nullopt;
        long n = 0;
        while (digit()) {
            n = n * 10 + (peek() - '0');
            // Checked after each digit, which keeps n far below the limit of a long: 100000
            // passes, 100001 fails.
            if (n > 100000) return std::nullopt;
            skip();
        }
        return static_cast<int>(negative ? -n : n);
    }

    // "(n)" after an alignment; std::nullopt without parentheses, false on a malformed one.
    bool indent(std::optional<int>& out) {
        if (peek() != '(') return true;
        skip();
        out = number();
        if (!out || peek() != ')') return false;
        skip();
        return true;
    }

    // The text up to `close`, which is consumed; false when it never comes.
    bool until(char close, std::string& out) {
        const std::size_t end = s_.find(close, pos_);
        if (end == std::string_view::npos) return false;
        out = std::string(s_.substr(pos_, end - pos_));
        pos_ = end + 1;
        return true;
    }

  private:
    std::string_view s_;
    std::size_t pos_ = 0;
};

bool isAlign(char c) { return c == 'L' || c == 'R' || c == 'C' || c == 'D'; }

bool readColumn(Reader& r, ListColumn& col) {
    const auto width = r.number();
    if (!width || *width < 0) return false;
    col.width = *width;
    if (isAlign(r.upper())) {
        col.align = r.upper();
        r.skip();
        if (!r.indent(col.indent)) return false;
    }
    // A digit ends the column, because the next width starts with one. Digits inside a header,
    // picture, flags or field number are consumed by their own case and do not reach this test: in
    // 40L~Q1~20R the 1 belongs to the header and the 2 starts the second column.
    while (!r.done() && !r.digit()) {
        const char c = r.upper();
        r.skip();
        switch (c) {
            case '|':
                col.rightBorder = true;
                break;
            case 'M':
                col.resizable = true;
                break;
            case '_':
                col.underline = true;
                break;
            case '/':
                col.lastOnLine = true;
                break;
            case '?':
                col.locator = true;
                break;
            case '*':
                col.colors = true;
                break;
            case 'Y':
                col.style = true;
                break;
            case 'I':
                col.icon = true;
                break;
            case 'J':
                col.transparentIcon = true;
                break;
            case 'P':
                col.tip = true;
                break;
            case 'F':
                col.fixed = true;
                break;
            case 'T':
                col.tree = true;
                // The comma operator steps over the parenthesis before the flags are read; T and
                // T() both leave the flags empty.
                if (r.peek() == '(' && (r.skip(), !r.until(')', col.treeFlags))) return false;
                break;
            case '~': {
                std::string header;
                if (!r.until('~', header)) return false;
                col.header = std::move(header);
                if (isAlign(r.upper())) {
                    col.headerAlign = r.upper();
                    r.skip();
                    if (!r.indent(col.headerIndent)) return false;
                }
                break;
            }
            case '@': {
                std::string picture;
                if (!r.until('@', picture)) return false;
                // The opening @ is kept and the closing one dropped: @D17@ is stored as @D17, and
                // formatString adds only the last @.
                col.picture = "@" + picture;
                break;
            }
            case '#': {
                const auto n = r.number();
                if (!n || *n < 1 || r.peek() != '#') return false;
                r.skip();
                col.field = *n;
                break;
            }
            default:
                return false;
        }
    }
    return true;
}

void appendIndent(std::string& out, const std::optional<int>& indent) {
    if (indent) out += "(" + std::to_string(*indent) + ")";
}

}  // namespace

std::optional<ListFormat> parseListFormat(std::string_view text) {
    ListFormat f;
    Reader r(text);
    // An empty text is no format at all, rather than a format without columns.
    if (r.done()) return std::nullopt;
    while (!r.done()) {
        ListColumn col;
        if (!readColumn(r, col)) return std::nullopt;
        f.columns.push_back(std::move(col));
    }
    return f;
}

std::string formatString(const ListFormat& format) {
    std::string out;
    for (const ListColumn& c : format.columns) {
        out += std::to_string(c.width);
        out += c.align;
        appendIndent(out, c.indent);
        if (c.rightBorder) out += '|';
        if (c.resizable) out += 'M';
        if (c.underline) out += '_';
        if (c.lastOnLine) out += '/';
        if (c.locator) out += '?';
        if (c.fixed) out += 'F';
        if (c.colors) out += '*';
        if (c.style) out += 'Y';
        if (c.icon) out += 'I';
        if (c.transparentIcon) out += 'J';
        if (c.tree) out += c.treeFlags.empty() ? "T" : "T(" + c.treeFlags + ")";
        if (c.tip) out += 'P';
        if (c.header) {
            out += "~" + *c.header + "~";
            // The parser reads an indent only after an alignment letter, so a header indent forces
            // the letter out even for the default: ~Date~L(2) with indent 2, just ~Date~ without.
            if (c.headerAlign != 'L' || c.headerIndent) out += c.headerAlign;
            appendIndent(out, c.headerIndent);
        }
        if (!c.picture.empty()) out += c.picture + "@";
        if (c.field) out += "#" + std::to_string(c.field) + "#";
    }
    return out;
}

}  // namespace rt
