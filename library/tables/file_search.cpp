/*
 * Lists the directory entries that fit a path whose last part may hold "*" and "?". The path is
 * split at its last separator; a plain name is looked up directly, while a pattern makes the
 * directory be read and each name tested. System names are UTF-8 and are turned into code page
 * 1252 before they are compared or returned. A blank pattern, a missing file and a directory that
 * cannot be opened all give an empty list.
 */
#include "library/tables/file_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include "library/tables/file_utils.h"
#include "runtime/core/cp1252.h"
#include "runtime/core/str.h"
#include "runtime/sys/path.h"

namespace {

bool sameChar(char a, char b) { return rt::cp1252::fold(a) == rt::cp1252::fold(b); }

// "*" and "?" matched with one step back to the last star: linear in most cases and never worse
// than the product of the lengths.
bool wildMatch(std::string_view name, std::string_view pattern) {
    std::size_t n = 0, p = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        // The star is tested before the literal comparison, so a "*" within the name itself cannot
        // use it up.
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || sameChar(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            // On a mismatch the last star takes one more character and matching resumes behind it.
            // With "a*bd" and "abcbd" the star is first empty, fails at "c", then grows to "bc"
            // and matches.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool hasWildcards(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

std::size_t lastSeparator(std::string_view path) { return path.find_last_of("\\/"); }

}  // namespace

bool NameMatches(std::string_view name, std::string_view pattern) {
    if (wildMatch(name, pattern)) return true;
    // A name without an extension ends in an empty one, as the platform's search sees it.
    if (name.find('.') != std::string_view::npos) return false;
    // "README" fits "README." and "*.*" this way: the dot or ".*" is cut off and the rest matched
    // again.
    if (pattern.size() >= 1 && pattern.back() == '.')
        return wildMatch(name, pattern.substr(0, pattern.size() - 1));
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
        return wildMatch(name, pattern.substr(0, pattern.size() - 2));
    return false;
}

// The result is a view into the argument, which has to outlive it.
std::string_view DirectoryPart(std::string_view systemPath) {
    const std::size_t sep = lastSeparator(systemPath);
    if (sep == std::string_view::npos) return {};
    // The root keeps its separator: it is the directory itself.
    return sep == 0 ? systemPath.substr(0, 1) : systemPath.substr(0, sep);
}

std::vector<FoundEntry> FindEntries(std::string_view systemPattern) {
    std::vector<FoundEntry> found;
    const std::string clipped = rt::CLIP(systemPattern);
    const std::size_t sep = lastSeparator(clipped);
    const std::string pattern = sep == std::string::npos ? clipped : clipped.substr(sep + 1);
    if (pattern.empty()) return found;

    const std::string_view dir = DirectoryPart(clipped);
    std::string osDir = dir.empty() ? std::string() : rt::sys::osPath(dir);
    if (osDir.empty()) osDir.push_back('.');

    auto entryAt = [&](const std::string& osName) {
        FoundEntry e;
        e.name = rt::cp1252::fromUtf8(osName);
        // False when the name has characters that do not survive the way to code page 1252 and
        // back.
        e.nameable = rt::cp1252::toUtf8(e.name) == osName;
        struct stat st {};
        const std::string full = osDir == "/" ? "/" + osName : osDir + "/" + osName;
        // An entry that cannot be examined, such as a dangling link, is still listed.
        if (::stat(full.c_str(), &st) == 0) {
            e.directory = S_ISDIR(st.st_mode);
            if (S_ISREG(st.st_mode)) e.size = static_cast<std::uint64_t>(st.st_size);
        }
        return e;
    };

    if (!hasWildcards(pattern)) {
        struct stat st {};
        const std::string osFull = rt::sys::osPath(clipped);
        if (pattern == "." || pattern == ".." || ::stat(osFull.c_str(), &st) != 0) return found;
        const std::size_t slash = osFull.find_last_of('/');
        found.push_back(entryAt(slash == std::string::npos ? osFull : osFull.substr(slash + 1)));
        return found;
    }

    DIR* d = ::opendir(osDir.c_str());
    if (!d) return found;
    while (const dirent* ent = ::readdir(d)) {
        // Copied at once, because the next readdir may overwrite the entry.
        const std::string osName = ent->d_name;
        if (osName == "." || osName == "..") continue;
        if (!NameMatches(rt::cp1252::fromUtf8(osName), pattern)) continue;
        found.push_back(entryAt(osName));
    }
    ::closedir(d);
    // Entries keep the order in which the directory gave them; nothing sorts them.
    return found;
}
