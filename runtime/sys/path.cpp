/*
 * Turns a system path into a path of this machine, one component at a time from left to right.
 * Each component is first tried as written in the directory built so far; when that fails, the
 * directory is scanned for a name differing only in ASCII case. The name found becomes part of the
 * directory searched for the next component, so the order matters.
 */
#include "runtime/sys/path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

#include "runtime/core/cp1252.h"

namespace rt::sys {
namespace {

bool exists(const std::string& path) {
    // lstat looks at the link itself, so a symbolic link whose target is gone still counts as
    // existing.
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool sameNameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        // Names on disk are UTF-8; only ASCII letters fold, other bytes must match.
        const auto fa = ca < 128 ? cp1252::fold(static_cast<char>(ca)) : ca;
        const auto fb = cb < 128 ? cp1252::fold(static_cast<char>(cb)) : cb;
        if (fa != fb) return false;
    }
    return true;
}

// The entry of `dir` that matches `name` without regard to case; the name itself when none does.
std::string lookUp(const std::string& dir, const std::string& name) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    // A directory that cannot be opened leaves the name as written, so components below a missing
    // directory pass through unchanged.
    if (!d) return name;
    std::string found = name;
    while (dirent* e = ::readdir(d)) {
        if (sameNameNoCase(e->d_name, name)) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

}  // namespace

bool isAbsolute(std::string_view systemPath) {
    return !systemPath.empty() && (systemPath.front() == '/' || systemPath.front() == '\\');
}

std::string osPath(std::string_view systemPath) {
    std::string text = cp1252::toUtf8(systemPath);
    while (!text.empty() && text.back() == ' ') text.pop_back();  // names come from blank-padded buffers
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    std::string out = isAbsolute(systemPath) ? "/" : "";
    std::size_t i = 0;
    bool first = true;
    while (i <= text.size()) {
        const std::size_t slash = text.find('/', i);
        const std::string part = text.substr(i, slash == std::string::npos ? std::string::npos : slash - i);
        // Going one past the end stops the loop after the last component.
        i = slash == std::string::npos ? text.size() + 1 : slash + 1;
        if (part.empty()) continue;
        // Taken before the separator is added; empty for the first component of a relative path,
        // which is then looked up in ".".
        const std::string dir = out;
        if (!first && out.back() != '/') out += '/';
        first = false;
        std::string candidate = out + part;
        if (part != "." && part != ".." && !exists(candidate)) {
            candidate = out + lookUp(dir.empty() ? "." : dir, part);
        }
        out = candidate;
    }
    return out;
}

}  // namespace rt::sys
