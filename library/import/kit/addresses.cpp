#include "library/import/kit/kit_headers.h"
#include "library/import/kit/padded_text.h"
#include "runtime/core/str.h"

using namespace qy::kit;

namespace {

constexpr std::size_t kFieldSize = 60;

// Drops one pair of enclosing characters from a name longer than two characters.
std::string_view unwrap(std::string_view name, char open, char close) {
    if (name.size() > 2 && name.front() == open && name.back() == close)
        return name.substr(1, name.size() - 2);
    return name;
}

// A separator between an id's name and its number: a blank, or the box line character some
// service exports put there.
bool isIdGap(char c) { return c == ' ' || c == '\xB3'; }

// Digits, with blanks before them as a number field prints them.
bool numeric(std::string_view s) {
    s = justify(s);
    if (s.empty()) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The text without trailing ">", blanks and box line characters.
std::string_view trimName(std::string_view s) {
    while (!s.empty() && (s.back() == '>' || isIdGap(s.back()))) s.remove_suffix(1);
    return justify(s);
}

// Searches from the third-last position back to position 2 for the comma or point of a service
// id. 0 when there is none.
std::size_t idSeparator(std::string_view t) {
    for (std::size_t i = t.size() >= 2 ? t.size() - 2 : 0; i >= 2; --i)
        if (t[i - 1] == ',' || t[i - 1] == '.') return i;
    return 0;
}

// The number behind the separator, up to the end or a closing "]".
bool numberBehind(std::string_view t, std::size_t sep) {
    std::string_view tail = from(t, sep + 1);
    if (tail.ends_with(']')) tail.remove_suffix(1);
    return numeric(tail);
}

std::string_view withoutBrackets(std::string_view s) {
    if (s.starts_with('[')) s.remove_prefix(1);
    if (s.ends_with(']')) s.remove_suffix(1);
    return s;
}

// Splits at the last gap: name before it (without a trailing ">"), address behind it, an address
// with a colon keeping only what follows ("INTERNET:joe@x"). The whole text is the address
// without a gap.
AddressParts splitAtLastGap(std::string_view t, bool gapOf179) {
    std::size_t gap = std::string_view::npos;
    for (std::size_t i = t.size(); i-- > 0;)
        if (t[i] == ' ' || (gapOf179 && t[i] == '\xB3')) {
            gap = i;
            break;
        }
    if (gap == std::string_view::npos) return {std::string(t), {}};
    std::string_view address = justify(t.substr(gap + 1));
    if (const std::size_t colon = address.find(':'); colon != std::string_view::npos)
        address = justify(address.substr(colon + 1));
    return {std::string(address), std::string(trimName(t.substr(0, gap)))};
}

// The position of `word` in `t` standing as a whole word, npos when it doesn't.
std::size_t findWord(std::string_view t, std::string_view word) {
    const auto isWordChar = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    };
    for (std::size_t at = t.find(word); at != std::string_view::npos; at = t.find(word, at + 1)) {
        const bool startOk = at == 0 || !isWordChar(t[at - 1]);
        const std::size_t end = at + word.size();
        if (startOk && (end == t.size() || !isWordChar(t[end]))) return at;
    }
    return std::string_view::npos;
}

}  // namespace

AddressParts SplitAddress(std::string_view text) {
    text = clip(text);
    std::string_view address = text, name;
    const std::size_t at = text.find('@');
    if (at == std::string_view::npos) {
        // A service id or a bare name: the engine takes it as the address.
    } else if (text.ends_with('>')) {
        const std::size_t open = text.rfind('<');
        if (open != std::string_view::npos) {
            address = text.substr(open + 1, text.size() - open - 2);
            name = text.substr(0, open);
        }
    } else if (const std::size_t blank = text.find(' ', at); blank != std::string_view::npos) {
        address = text.substr(0, blank);  // "addr (Name)"
        name = text.substr(blank + 1);
    } else if (const std::size_t before = text.rfind(' ', at); before != std::string_view::npos) {
        address = text.substr(before + 1);  // "Name addr"
        name = text.substr(0, before);
    }
    name = justify(name);
    name = unwrap(name, '"', '"');
    name = unwrap(name, '(', ')');
    AddressParts out{rt::LOWER(justify(address).substr(0, kFieldSize)),
                     std::string(name.substr(0, kFieldSize))};
    return out;
}

bool FixCISId(std::string& text) {
    const std::size_t n = clip(text).size();
    if (n == 0) return false;
    std::size_t comma = 0, point = 0;  // 1-based; 0 none
    for (std::size_t i = 1; i <= n; ++i) {
        const char c = text[i - 1];
        if (c == ',') {
            comma = i;
            break;
        }
        if (c == '@') return false;
        if (c == '.') point = i;
    }
    if (comma == 0 && point == 0) return false;
    if (comma == 0) {
        comma = point;
        text[comma - 1] = ',';
    }
    // "76543, 210" as some services print it; the blank is no part of the id.
    if (comma < 58 && charAt(text, comma + 1) == ' ' && comma + 1 < n) text.erase(comma, 1);
    const std::string_view t = clip(text);
    if (t.size() > 2 && t.front() == '[' && t.back() == ']')
        text = std::string(t.substr(1, t.size() - 2));
    else
        text.resize(t.size());
    return true;
}

AddressParts FindCISAdress(int mode, std::string_view text, std::size_t addressSize, std::size_t nameSize) {
    const auto fit = [&](AddressParts parts) {
        if (parts.address.size() > addressSize) parts.address.resize(addressSize);
        if (parts.name.size() > nameSize) parts.name.resize(nameSize);
        return parts;
    };
    std::string t(clip(text));
    if (mode == 2) {
        // The mail gateway of one service writes "Name VAVERO: user@host".
        if (const std::size_t at = findWord(t, "VAVERO"); at != std::string_view::npos) {
            std::string_view address = justify(std::string_view(t).substr(at + 6));
            if (address.starts_with(':')) address = justify(address.substr(1));
            if (const std::size_t sign = address.find('@');
                sign != std::string_view::npos && sign >= 1 && address.size() >= 5)
                address = clip(address.substr(0, sign));
            return fit({std::string(address), std::string(justify(std::string_view(t).substr(0, at)))});
        }
    }
    if (const std::size_t sep = idSeparator(t); sep != 0) {
        if (numberBehind(t, sep)) {
            t[sep - 1] = ',';
            if (charAt(t, sep + 1) == ' ') t.erase(sep, 1);
            const std::string_view v = t;
            std::size_t gap = 0;
            for (std::size_t i = sep - 1; i >= 1; --i)
                if (isIdGap(v[i - 1])) {
                    gap = i;
                    break;
                }
            if (gap != 0 && numeric(withoutBrackets(v.substr(gap, sep - 1 - gap))))
                return fit({std::string(withoutBrackets(from(v, gap + 1))),
                            std::string(trimName(v.substr(0, gap - 1)))});
            if (gap == 0 && numeric(withoutBrackets(v.substr(0, sep - 1))))
                return fit({std::string(withoutBrackets(v)), {}});
        }
    } else if (mode == 2) {
        return fit(splitAtLastGap(t, true));
    }
    if (mode != 2) return fit({{}, t});
    // A gap in position 1 leaves the whole text as the address.
    std::size_t gap = std::string::npos;
    for (std::size_t i = t.size(); i-- > 1;)
        if (isIdGap(t[i])) {
            gap = i;
            break;
        }
    if (gap == std::string::npos) return fit({t, {}});
    return fit({std::string(justify(std::string_view(t).substr(gap + 1))),
                std::string(justify(std::string_view(t).substr(0, gap)))});
}

AddressParts SplitServiceId(std::uint8_t kind, std::string_view text) {
    const std::string_view original = clip(text);
    std::string t(original);
    const std::size_t sep = t.size() > 4 ? idSeparator(t) : 0;
    if (sep != 0 && numberBehind(t, sep)) {
        // Only a text that turns out to be an id is rewritten: "Mr. Smith" stays as written.
        t[sep - 1] = ',';
        if (sep < 58 && charAt(t, sep + 1) == ' ') t.erase(sep, 1);
        const std::string_view v = t;
        const char gapChar = v.ends_with(']') ? '[' : ' ';
        const std::size_t gap = v.rfind(gapChar, sep - 1);
        const auto id = [](std::string_view s) { return s.ends_with(']') ? s.substr(0, s.size() - 1) : s; };
        if (gap != std::string_view::npos && numeric(v.substr(gap + 1, sep - 2 - gap)))
            return {std::string(id(v.substr(gap + 1))), std::string(justify(v.substr(0, gap)))};
        if (gap == std::string_view::npos && numeric(v.substr(0, sep - 1))) return {std::string(id(v)), {}};
    } else if (sep == 0 && kind == 2) {
        return splitAtLastGap(original, false);
    }
    return {{}, std::string(original)};
}

AddressParts ParseAddressLine(std::uint8_t kind, std::string_view text) {
    const std::string_view t = justify(text);
    const std::size_t at = t.find('@');
    AddressParts parts;
    if (at == std::string_view::npos) {
        parts = SplitServiceId(kind, t);
    } else {
        std::size_t mark = std::string_view::npos;
        for (std::size_t i = at; i-- > 0;)
            if (t[i] == '<' || t[i] == ' ') {
                mark = i;
                break;
            }
        if (mark != std::string_view::npos && t[mark] == '<') {
            const std::string_view behind = t.substr(mark + 1, kFieldSize);
            parts.address = std::string(behind.substr(0, behind.find('>')));
            std::string_view name = justify(t.substr(0, mark));
            if (mark == 0) name = justify(t.substr(1, at - 1));
            if (name.empty()) name = t;
            parts.name = std::string(name);
        } else if (const std::size_t word = t.find("INTERNET"); word != std::string_view::npos) {
            // A gateway address: "Name INTERNET:joe@example.com".
            std::string_view address = t.substr(word + 8);
            if (address.starts_with(':')) address.remove_prefix(1);
            parts.address = std::string(justify(address));
            parts.name = std::string(trimName(t.substr(0, mark != std::string_view::npos ? mark : word)));
        } else if (mark != std::string_view::npos) {
            parts.address = std::string(justify(t.substr(mark + 1)));
            parts.name = std::string(justify(t.substr(0, mark)));
        } else {
            parts.address = std::string(t);
            parts.name = std::string(t.substr(0, at));
        }
    }
    if (parts.name.size() >= 2 && parts.name.front() == '"' && parts.name.back() == '"')
        parts.name = parts.name.substr(1, parts.name.size() - 2);
    return parts;
}
