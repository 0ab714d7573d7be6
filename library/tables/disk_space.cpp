#include <sys/stat.h>
#include <sys/statvfs.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "library/tables/file_utils.h"
#include "runtime/core/cp1252.h"
#include "runtime/sys/path.h"

namespace {

// The path itself or its nearest ancestor that exists: the file system a file there would be on.
std::string nearestExisting(std::string_view systemPath) {
    std::string p = rt::sys::osPath(systemPath);
    struct stat st {};
    while (!p.empty() && ::stat(p.c_str(), &st) != 0) {
        const std::size_t slash = p.find_last_of('/');
        if (slash == std::string::npos) return {};
        p = slash == 0 ? "/" : p.substr(0, slash);
    }
    return p;
}

}  // namespace

std::uint8_t DiskSpace(std::string_view path, std::uint64_t& freeBytes, std::uint64_t& totalBytes) {
    freeBytes = 0;
    totalBytes = 0;
    if (!rt::sys::isAbsolute(path)) return 0;
    const std::string where = nearestExisting(path);
    struct statvfs vfs {};
    if (where.empty() || ::statvfs(where.c_str(), &vfs) != 0) return 0;
    const std::uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    freeBytes = static_cast<std::uint64_t>(vfs.f_bavail) * unit;
    totalBytes = static_cast<std::uint64_t>(vfs.f_blocks) * unit;
    return 1;
}

std::string MountPointOf(std::string_view path) {
    const std::string where = nearestExisting(path);
    if (where.empty()) return {};
    char resolved[PATH_MAX];
    if (!::realpath(where.c_str(), resolved)) return {};
    std::string p = resolved;
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return {};
    // Up the tree while the parent lies on the same device: the last one that does is the mount.
    while (p != "/") {
        const std::size_t slash = p.find_last_of('/');
        const std::string parent = slash == 0 ? "/" : p.substr(0, slash);
        struct stat ps {};
        if (::stat(parent.c_str(), &ps) != 0 || ps.st_dev != st.st_dev) break;
        p = parent;
    }
    return rt::cp1252::fromUtf8(p);
}
