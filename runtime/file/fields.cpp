/*
 * Turns a filter text into a tree of nodes and evaluates that tree against record buffers.
 * Registration fills a process-wide map from folded field names to table entries. Compiling runs a
 * recursive descent parser that looks names up there and copies the entries into the nodes, so a
 * field must be registered before a filter naming it is compiled. Matching then walks the tree
 * without touching the map, asking each table's buffer function for the buffer at every field
 * read. The map's mutex guards registration and lookup only.
 */
#include "runtime/file/fields.h"

#include <charconv>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "runtime/core/cp1252.h"
#include "runtime/core/str.h"

namespace rt {
namespace {

// A registered table. Filters hold it by shared pointer, so registering the prefix again never
// pulls a definition from under a compiled filter.
struct Table {
    RecordDef def;
    BufferFn buffer;
    std::string prefixKey;
};

// What a full name resolves to. `field` indexes the definition's field list; `element` is 0-based
// although names are spelled 1-based, so NAME[3] is stored with element 2.
struct Entry {
    std::shared_ptr<const Table> table;
    std::size_t field;
    std::size_t element;
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, Entry, std::less<>> fields;  // by folded full name
};

// A local static is built on the first call, so registration also works from another unit's static
// initializers.
Registry& registry() {
    static Registry r;
    return r;
}

// Registered names, looked-up names and the keywords AND, OR and NOT all pass through this one
// function. A key that skipped it would miss its match in the map.
std::string folded(std::string_view s) {
    std::string out(s.size(), '\0');
    for (std::size_t i = 0; i < s.size(); ++i) out[i] = static_cast<char>(cp1252::fold(s[i]));
    return out;
}

// Decides whether a field is read with textOf() or numberOf(), and so which comparison it gets. A
// group counts as one text.
bool isTextField(FieldType t) {
    return t == FieldType::String || t == FieldType::CString || t == FieldType::Group;
}

enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

}  // namespace

// Which members count depends on `kind`. The parser gives Compare two children, Not one, and And
// and Or at least two; evaluation indexes children without checking, so new code that builds nodes
// must keep these counts.
struct Filter::Node {
    enum class Kind { Number, Text, Field, Compare, And, Or, Not };
    Kind kind = Kind::Number;
    double number = 0;
    std::string text;
    std::shared_ptr<const Table> table;
    std::size_t field = 0;
    std::size_t element = 0;
    Op op = Op::Eq;
    std::vector<Node> children;
};

namespace {

using Node = Filter::Node;

struct Value {
    bool isText = false;
    double number = 0;
    std::string text;
};

Value fieldValue(const Node& n) {
    Value v;
    const RecordDef& def = n.table->def;
    // Set before the buffer is asked for, so that a missing buffer still gives the right kind of
    // blank: empty text for a text field, 0 for the others.
    v.isText = isTextField(def.fields()[n.field].type);
    // A table whose thread has no buffer reads as a cleared record rather than failing the filter.
    const void* buffer = n.table->buffer ? n.table->buffer() : nullptr;
    if (!buffer) return v;
    if (v.isText) {
        v.text = def.textOf(buffer, n.field, n.element);
    } else {
        v.number = def.numberOf(buffer, n.field, n.element);
    }
    return v;
}

// truth() and valueOf() call each other. Each kind is computed by one of them and only passed on
// by the other, which is what ends the recursion; a new kind needs a case of its own in one of the
// two.
bool truth(const Node& n);

Value valueOf(const Node& n) {
    switch (n.kind) {
        case Node::Kind::Number:
            return Value{false, n.number, {}};
        case Node::Kind::Text:
            return Value{true, 0, n.text};
        case Node::Kind::Field:
            return fieldValue(n);
        // A condition in parentheses may stand as an operand and counts as 1 or 0, so (2 > 1) = 1
        // is true.
        default:
            return Value{false, truth(n) ? 1.0 : 0.0, {}};
    }
}

bool truthOf(const Value& v) { return v.isText ? LEN(v.text) > 0 : v.number != 0; }

// Only two texts compare as texts. As soon as one side is a number the other is converted, so '10'
// < 9 compares 10 with 9 and is false.
bool compare(const Value& a, const Value& b, Op op) {
    if (a.isText && b.isText) {
        const int c = comparePadded(a.text, b.text);
        switch (op) {
            case Op::Eq:
                return c == 0;
            case Op::Ne:
                return c != 0;
            case Op::Lt:
                return c < 0;
            case Op::Gt:
                return c > 0;
            case Op::Le:
                return c <= 0;
            case Op::Ge:
                return c >= 0;
        }
        return false;
    }
    const double x = a.isText ? toNumber(a.text) : a.number;
    const double y = b.isText ? toNumber(b.text) : b.number;
    switch (op) {
        case Op::Eq:
            // Exact equality of doubles, with no tolerance for values that were rounded on the
            // way.
            return x == y;
        case Op::Ne:
            return x != y;
        case Op::Lt:
            return x < y;
        case Op::Gt:
            return x > y;
        case Op::Le:
            return x <= y;
        case Op::Ge:
            return x >= y;
    }
    return false;
}

bool truth(const Node& n) {
    switch (n.kind) {
        case Node::Kind::And:
            // Stops at the first false child, left to right, so the fields after it are not read.
            // Or does the same at the first true one.
            for (const auto& c : n.children) {
                if (!truth(c)) return false;
            }
            return true;
        case Node::Kind::Or:
            for (const auto& c : n.children) {
                if (truth(c)) return true;
            }
            return false;
        case Node::Kind::Not:
            return !truth(n.children[0]);
        case Node::Kind::Compare:
            return compare(valueOf(n.children[0]), valueOf(n.children[1]), n.op);
        default:
            return truthOf(valueOf(n));
    }
}

// Parentheses and NOT nest the parser's recursion (and the tree's); a bound keeps any text from
// exhausting the stack. AND and OR chains are flat lists, so long filters do not count against it.
constexpr int kMaxDepth = 100;

// Plain ASCII ranges, so the result does not depend on the locale. The underscore counts as a
// letter and may begin a name; an accented letter may not occur in one.
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Works with one token of lookahead: each expression method starts with `tok_` on its first token
// and leaves it on the first token it did not use. A false return means that `error_` is set, and
// callers must pass it up at once. The text is only viewed, so it must outlive the parser.
class Parser {
  public:
    explicit Parser(std::string_view text) : text_(text) {}

    bool parse(Node& root) {
        if (!next()) return false;
        if (tok_.kind == Tok::End) return fail("empty expression");
        if (!orExpr(root, 0)) return false;
        if (tok_.kind == Tok::Close) {
            return fail("unbalanced parentheses: ')' at position " + position(tok_.start) +
                        " closes nothing");
        }
        // A complete expression was read but something follows it: "1 2" reports '2' at position
        // 3.
        if (tok_.kind != Tok::End)
            return fail("unexpected " + spelling() + " at position " + position(tok_.start));
        return true;
    }

    const std::string& error() const { return error_; }

  private:
    enum class Tok { End, Number, Text, Field, And, Or, Not, Compare, Open, Close };
    // `start` and `end` are 0-based offsets with `end` exclusive; position() adds one for
    // messages.
    struct Token {
        Tok kind = Tok::End;
        std::size_t start = 0, end = 0;
        double number = 0;
        std::string text;
        Op op = Op::Eq;
        Entry entry;
    };

    // Returns false so that a caller can record the message and give up in one statement.
    bool fail(std::string message) {
        error_ = std::move(message);
        return false;
    }

    static std::string position(std::size_t offset) { return std::to_string(offset + 1); }

    std::string spelling() const {
        // Cut to 40 bytes so that a long quoted text does not swell the message.
        const std::string_view s = text_.substr(tok_.start, std::min<std::size_t>(tok_.end - tok_.start, 40));
        return "'" + std::string(s) + "'";
    }

    // The loosest level, with AND below it: "a OR b AND c" becomes Or(a, And(b, c)). A lone
    // operand is handed up without a wrapping node, and the depth is passed on unchanged because a
    // chain adds children, not levels.
    bool orExpr(Node& out, int depth) {
        Node first;
        if (!andExpr(first, depth)) return false;
        if (tok_.kind != Tok::Or) {
            out = std::move(first);
            return true;
        }
        out = Node{};
        out.kind = Node::Kind::Or;
        out.children.push_back(std::move(first));
        while (tok_.kind == Tok::Or) {
            if (!next()) return false;
            Node n;
            if (!andExpr(n, depth)) return false;
            out.children.push_back(std::move(n));
        }
        return true;
    }

    bool andExpr(Node& out, int depth) {
        Node first;
        if (!notExpr(first, depth)) return false;
        if (tok_.kind != Tok::And) {
            out = std::move(first);
            return true;
        }
        out = Node{};
        out.kind = Node::Kind::And;
        out.children.push_back(std::move(first));
        while (tok_.kind == Tok::And) {
            if (!next()) return false;
            Node n;
            if (!notExpr(n, depth)) return false;
            out.children.push_back(std::move(n));
        }
        return true;
    }

    // NOT binds looser than a comparison, so NOT A = 2 means NOT (A = 2).
    bool notExpr(Node& out, int depth) {
        if (tok_.kind != Tok::Not) return comparison(out, depth);
        // Tested before recursing, and counted together with parentheses. The 100th nested NOT
        // arrives with depth 99 and passes; the 101st arrives with 100 and fails.
        if (depth >= kMaxDepth) return fail("expression nested too deeply");
        if (!next()) return false;
        Node inner;
        if (!notExpr(inner, depth + 1)) return false;
        out = Node{};
        out.kind = Node::Kind::Not;
        out.children.push_back(std::move(inner));
        return true;
    }

    // Takes at most one comparison. In "1 < 2 < 3" the second '<' is left over, and parse()
    // rejects it at position 7.
    bool comparison(Node& out, int depth) {
        Node left;
        if (!operand(left, depth)) return false;
        if (tok_.kind != Tok::Compare) {
            out = std::move(left);
            return true;
        }
        // Kept now because next() overwrites the token.
        const Op op = tok_.op;
        if (!next()) return false;
        Node right;
        if (!operand(right, depth)) return false;
        out = Node{};
        out.kind = Node::Kind::Compare;
        out.op = op;
        out.children.push_back(std::move(left));
        out.children.push_back(std::move(right));
        return true;
    }

    bool operand(Node& out, int depth) {
        out = Node{};
        switch (tok_.kind) {
            case Tok::Number:
                out.kind = Node::Kind::Number;
                out.number = tok_.number;
                return next();
            case Tok::Text:
                out.kind = Node::Kind::Text;
                // Moving out of the token is fine, as the next() that follows resets it.
                out.text = std::move(tok_.text);
                return next();
            case Tok::Field:
                out.kind = Node::Kind::Field;
                out.table = std::move(tok_.entry.table);
                out.field = tok_.entry.field;
                out.element = tok_.entry.element;
                return next();
            case Tok::Open: {
                if (depth >= kMaxDepth) return fail("expression nested too deeply");
                // Remembered for the message, since `tok_` has moved on by the time the missing
                // ')' is noticed.
                const std::size_t open = tok_.start;
                if (!next()) return false;
                // The inner expression is written straight into `out`; parentheses leave no node
                // of their own.
                if (!orExpr(out, depth + 1)) return false;
                if (tok_.kind != Tok::Close) {
                    return fail("unbalanced parentheses: '(' at position " + position(open) +
                                " is not closed");
                }
                return next();
            }
            case Tok::End:
                return fail("the expression ends where a value is expected");
            default:
                return fail("a value is expected at position " + position(tok_.start) + ", not " +
                            spelling());
        }
    }

    // Reads the token at pos_ into tok_.
    bool next() {
        while (pos_ < text_.size() && isSpace(text_[pos_])) ++pos_;
        // Clears the previous token, including its text, to which quoted() appends, and its hold
        // on a table. The kind falls back to End, so running out of text is a success and not an
        // error.
        tok_ = Token{};
        tok_.start = pos_;
        if (pos_ >= text_.size()) {
            tok_.end = pos_;
            return true;
        }
        const char c = text_[pos_];
        // NUL stands for "nothing follows"; it equals neither '>' nor '=', so an operator at the
        // very end is read as a single character.
        const char after = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
        bool ok = true;
        switch (c) {
            case '(':
                tok_.kind = Tok::Open;
                ++pos_;
                break;
            case ')':
                tok_.kind = Tok::Close;
                ++pos_;
                break;
            case '=':
                compareToken(Op::Eq, 1);
                break;
            case '<':
                if (after == '>') {
                    compareToken(Op::Ne, 2);
                } else if (after == '=') {
                    compareToken(Op::Le, 2);
                } else {
                    compareToken(Op::Lt, 1);
                }
                break;
            case '>':
                if (after == '=') {
                    compareToken(Op::Ge, 2);
                } else {
                    compareToken(Op::Gt, 1);
                }
                break;
            case '~':
                if (after != '=') return fail("unexpected '~' at position " + position(pos_));
                compareToken(Op::Ne, 2);
                break;
            case '\'':
            case '"':
                ok = quoted(c);
                break;
            default:
                // A sign belongs to the number, as there is no arithmetic: "5 -1" is two numbers
                // in a row and is rejected.
                if (isDigit(c) || c == '.' || c == '+' || c == '-') {
                    ok = number();
                } else if (isLetter(c)) {
                    ok = name();
                } else {
                    return fail("unexpected " + describe(c) + " at position " + position(pos_));
                }
        }
        tok_.end = pos_;
        return ok;
    }

    static std::string describe(char c) {
        // Without the unsigned cast a byte above 0x7F could be negative and index outside `hex`.
        // Byte 0xE9 comes out as "byte 0xE9".
        const auto u = static_cast<unsigned char>(c);
        if (u > 0x20 && u < 0x7F) return std::string("'") + c + "'";
        static const char* hex = "0123456789ABCDEF";
        return std::string("byte 0x") + hex[u >> 4] + hex[u & 0xF];
    }

    void compareToken(Op op, std::size_t length) {
        tok_.kind = Tok::Compare;
        tok_.op = op;
        pos_ += length;
    }

    bool quoted(char quote) {
        const std::size_t open = pos_++;
        tok_.kind = Tok::Text;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c != quote) {
                tok_.text += c;
            } else if (pos_ < text_.size() && text_[pos_] == quote) {
                tok_.text += quote;
                ++pos_;
            } else {
                return true;
            }
        }
        return fail("unterminated text starting at position " + position(open));
    }

    bool number() {
        const std::size_t start = pos_;
        if (text_[pos_] == '+' || text_[pos_] == '-') ++pos_;
        const std::size_t digitsStart = pos_;
        // Counted on both sides of the point, so "5." and ".5" are numbers while a lone "." or "-"
        // is not.
        std::size_t digits = 0;
        auto digitRun = [&] {
            for (; pos_ < text_.size() && isDigit(text_[pos_]); ++pos_) ++digits;
        };
        digitRun();
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            digitRun();
        }
        if (digits == 0)
            return fail("unexpected " + describe(text_[start]) + " at position " + position(start));
        // from_chars ignores the locale (a window toolkit may set a decimal comma) and takes no '+'.
        const char* first = text_.data() + digitsStart;
        const char* last = text_.data() + pos_;
        double v = 0;
        // The fixed format takes no exponent, and the scan above stops at the letter anyway: "1e5"
        // is the number 1 followed by the name e5.
        const auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::fixed);
        if (ec != std::errc() || ptr != last)
            return fail("number out of range at position " + position(start));
        tok_.kind = Tok::Number;
        // The sign was skipped before the conversion and is put back here.
        tok_.number = text_[start] == '-' ? -v : v;
        return true;
    }

    // Reads a keyword or a field name with an optional subscript. The '[' must follow the name
    // directly, but blanks are allowed inside the brackets.
    bool name() {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && (isLetter(text_[pos_]) || isDigit(text_[pos_]) || text_[pos_] == ':'))
            ++pos_;
        const std::string_view spelled = text_.substr(start, pos_ - start);
        std::string key = folded(spelled);
        if (pos_ < text_.size() && text_[pos_] == '[') {
            ++pos_;
            while (pos_ < text_.size() && isSpace(text_[pos_])) ++pos_;
            const std::size_t digitsStart = pos_;
            while (pos_ < text_.size() && isDigit(text_[pos_])) ++pos_;
            std::size_t index = 0;
            // Also catches empty brackets, where there are no digits to convert, and an index too
            // large for size_t; both set `ec`.
            const auto [ptr, ec] = std::from_chars(text_.data() + digitsStart, text_.data() + pos_, index);
            while (pos_ < text_.size() && isSpace(text_[pos_])) ++pos_;
            if (ec != std::errc() || pos_ >= text_.size() || text_[pos_] != ']') {
                return fail("bad subscript of " + std::string(spelled) + " at position " + position(start));
            }
            ++pos_;
            // Rebuilt from the parsed number so that spellings agree: [ 007 ] looks up [7]. [0] is
            // well formed but ends as an unknown field, because registered subscripts start at 1.
            key += "[" + std::to_string(index) + "]";
        } else if (key == "AND" || key == "OR" || key == "NOT") {
            tok_.kind = key == "AND" ? Tok::And : key == "OR" ? Tok::Or : Tok::Not;
            return true;
        }
        {
            Registry& r = registry();
            // Held for this one lookup. The entry is copied out, and its shared pointer keeps the
            // table alive after the lock is gone.
            std::lock_guard lock(r.mutex);
            const auto it = r.fields.find(key);
            if (it != r.fields.end()) {
                tok_.kind = Tok::Field;
                tok_.entry = it->second;
                return true;
            }
        }
        return fail("unknown field " + std::string(text_.substr(start, pos_ - start)) + " at position " +
                    position(start));
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    Token tok_;
    std::string error_;
};

}  // namespace

void registerFields(const RecordDef& def, BufferFn buffer) {
    auto table = std::make_shared<const Table>(Table{def, std::move(buffer), folded(def.prefix())});
    // Names are built before the lock is taken. The old fields then go and the new ones come under
    // a single lock, so no lookup finds the prefix half replaced.
    std::vector<std::pair<std::string, Entry>> entries;
    const auto& fields = def.fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string name = table->prefixKey + ":" + folded(fields[i].name);
        // A field with a count of 1 gets the plain name only; for an array only the subscripted
        // names exist, and the bare name stays unknown.
        if (fields[i].count == 1) {
            entries.emplace_back(name, Entry{table, i, 0});
            continue;
        }
        for (std::size_t e = 0; e < fields[i].count; ++e) {
            entries.emplace_back(name + "[" + std::to_string(e + 1) + "]", Entry{table, i, e});
        }
    }
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // By the entry's own prefix, not the name's start: "TC" must not take the fields of "TC:BRW".
    std::erase_if(r.fields,
                  [&](const auto& item) { return item.second.table->prefixKey == table->prefixKey; });
    // A name already present is overwritten, so the last one wins. That can happen across
    // prefixes: field BRW:X of TC and field X of TC:BRW share the name TC:BRW:X.
    for (auto& [name, entry] : entries) r.fields.insert_or_assign(std::move(name), std::move(entry));
}

// Takes the name as registered, apart from letter case. Unlike the parser it does not tidy
// subscripts, so NAME[ 1 ] is not found where NAME[1] is.
bool fieldRegistered(std::string_view fullName) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.fields.find(folded(fullName)) != r.fields.end();
}

std::optional<Filter> Filter::compile(std::string_view expression, std::string* error) {
    Parser parser(expression);
    auto root = std::make_shared<Node>();
    if (!parser.parse(*root)) {
        if (error) *error = parser.error();
        return std::nullopt;
    }
    // A string reused from an earlier failed call must not keep its old message.
    if (error) error->clear();
    Filter filter;
    // The tree becomes const here, and copies of the filter share it.
    filter.root_ = std::move(root);
    return filter;
}

// A default-constructed filter has no tree and matches nothing.
bool Filter::matches() const { return root_ && truth(*root_); }

}  // namespace rt
