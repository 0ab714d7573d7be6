// build_neo: writes the shipped Neo table (43) from its text source, under the table's owner
// password, so that the file we ship is always one that our own build made.
//
//   build_neo SOURCE OUTPUT
//
// SOURCE is UTF-8 text, one message text a line: its number, a tab, the text. Blank lines and lines
// that start with '#' are skipped. Texts are stored in code page 1252 and hold at most as many
// characters as the record's text field. Every bad line is reported as "SOURCE:LINE: why", and
// then nothing is written. OUTPUT is replaced only by a complete table; exit code 0 on success,
// 1 on any error, 2 for wrong arguments.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "library/tables/catalogue.h"
#include "library/tables/owner_passwords.h"
#include "library/tables/tables.h"
#include "runtime/core/cp1252.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "runtime/file/file.h"

namespace {

constexpr int kNeoTable = 43;
constexpr std::size_t kTextSize = decltype(NeoBuffer::NEOGROUP)::size();

struct NeoText {
    std::uint32_t number;
    std::string text;  // code page 1252
};

// A text number: decimal digits only, 1 up to the largest ULONG.
bool parseNumber(std::string_view s, std::uint32_t& number) {
    if (s.empty() || s.size() > 10 || s.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), number);
    return ec == std::errc() && end == s.data() + s.size() && number != 0;
}

// The source's texts by number, or false with every bad line in `errors`.
bool parseSource(std::string_view bytes, const std::string& name, std::map<std::uint32_t, NeoText>& texts,
                 std::vector<std::string>& errors) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    std::map<std::uint32_t, int> lineOf;
    int line = 0;
    while (!bytes.empty()) {
        ++line;
        const auto eol = bytes.find('\n');
        std::string_view l = bytes.substr(0, eol);
        bytes.remove_prefix(eol == std::string_view::npos ? bytes.size() : eol + 1);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        if (l.empty() || l.front() == '#') continue;
        const auto fail = [&](const std::string& why) {
            errors.push_back(name + ":" + std::to_string(line) + ": " + why);
        };
        const auto tab = l.find('\t');
        if (tab == std::string_view::npos) {
            fail("expected the text's number, a tab and the text");
            continue;
        }
        std::uint32_t number = 0;
        if (!parseNumber(l.substr(0, tab), number)) {
            fail("bad number \"" + std::string(l.substr(0, tab)) + "\": expected 1 to 4294967295");
            continue;
        }
        const std::string_view utf8 = l.substr(tab + 1);
        const std::string text = rt::cp1252::fromUtf8(utf8);
        if (rt::cp1252::toUtf8(text) != utf8) {
            fail("text " + std::to_string(number) + " is not UTF-8 or has characters outside code page 1252");
            continue;
        }
        if (text.find_first_not_of(' ') == std::string::npos) {
            fail("text " + std::to_string(number) + " is empty");
            continue;
        }
        if (text.size() > kTextSize) {
            fail("text " + std::to_string(number) + " has " + std::to_string(text.size()) +
                 " characters, more than the " + std::to_string(kTextSize) + " of the field");
            continue;
        }
        if (const auto [at, fresh] = lineOf.emplace(number, line); !fresh) {
            fail("number " + std::to_string(number) + " again, first on line " + std::to_string(at->second));
            continue;
        }
        texts[number] = NeoText{number, text};
    }
    return errors.empty();
}

// Writes the texts to a new table at `output` through the catalogue's Neo file, replacing the one
// there only when the new one is complete.
bool writeTable(const std::map<std::uint32_t, NeoText>& texts, const std::string& output,
                std::string& error) {
    const TableEntry* neo = TableCatalogue(kNeoTable);
    if (!neo || !neo->file) {
        error = "the catalogue has no table " + std::to_string(kNeoTable);
        return false;
    }
    rt::File& file = *neo->file;
    const std::string part = output + ".part";
    const auto failed = [&](const char* what) {
        error = std::string(what) + " " + part + ": " + rt::errorText();
        if (!file.fileErrorText().empty()) error += " (" + file.fileErrorText() + ")";
        if (rt::inTransaction()) rt::ROLLBACK();
        if (file.isOpen()) file.close();
        rt::REMOVE(part);
        return false;
    };
    file.setName(part);
    file.setOwner(OwnerPasswordOf(neo->password));
    file.create();
    if (rt::errorCode()) return failed("creating");
    file.open(rt::access::kReadWriteDenyAll);
    if (rt::errorCode()) return failed("opening");
    rt::LOGOUT(0, {&file});
    if (rt::errorCode()) return failed("starting a transaction on");
    for (const auto& [number, t] : texts) {
        NEO = NeoBuffer{};
        NEO.ID = number;
        NEO.NEOGROUP = t.text;
        file.add();
        if (rt::errorCode()) return failed(("adding text " + std::to_string(number) + " to").c_str());
    }
    rt::COMMIT();
    if (rt::errorCode()) return failed("committing");
    file.close();
    if (rt::errorCode()) return failed("closing");

    rt::REMOVE(output);  // with the side files that an earlier table may have left
    std::error_code ec;
    std::filesystem::rename(part, output, ec);
    if (ec) {
        error = "renaming " + part + " to " + output + ": " + ec.message();
        rt::REMOVE(part);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    rt::RuntimeLockGuard lock;  // the table is written as a procedure would
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE OUTPUT\n", argc > 0 ? argv[0] : "build_neo");
        return 2;
    }
    const std::string source = argv[1], output = argv[2];
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "build_neo: cannot read %s\n", source.c_str());
        return 1;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        std::fprintf(stderr, "build_neo: cannot read %s\n", source.c_str());
        return 1;
    }
    std::map<std::uint32_t, NeoText> texts;
    std::vector<std::string> errors;
    if (!parseSource(bytes, source, texts, errors)) {
        for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
        std::fprintf(stderr, "build_neo: %zu error(s), %s not written\n", errors.size(), output.c_str());
        return 1;
    }
    std::string error;
    if (!writeTable(texts, output, error)) {
        std::fprintf(stderr, "build_neo: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
