#include "program/frame/startup.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "library/tables/file_utils.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "library/tables/window_pos.h"
#include "library/tables/window_services.h"
#include "runtime/core/cp1252.h"
#include "runtime/core/error.h"
#include "runtime/core/str.h"
#include "runtime/sys/path.h"
#include "runtime/ui/dialogs.h"

namespace {

// General item 11 holds the version times 100 that last wrote the settings; the window positions
// and column widths of 393 on fit this version's windows.
constexpr std::uint8_t kVersionItem = 11;
constexpr std::int32_t kVersion = 394;
constexpr std::int32_t kLayoutsKeptFrom = 393;
constexpr std::uint8_t kDefaultDatabaseItem = 6;

constexpr std::uint8_t kTempDirItem = 17;
constexpr std::uint8_t kDataDirItem = 18;
constexpr std::uint8_t kWordIndexDirItem = 44;

// The directory items hold 100 characters: a longer program directory would be stored cut short
// and name another directory at the next start.
constexpr std::size_t kDirItemSize = 100;
constexpr std::string_view kTempBelowNet = "\\TEMP";

constexpr std::string_view kProgramDirTitle = "Program Directory";
constexpr std::string_view kPathNotFoundTitle = "Path not found!";

// The per-user directory in the form the operating system names it (UTF-8); empty when neither
// XDG_DATA_HOME nor a home directory gives an absolute path.
std::string programDirectoryOs() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        std::string home;
        if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
            home = h;
        } else {
            std::vector<char> buf(16384);
            passwd entry{};
            passwd* found = nullptr;
            if (::getpwuid_r(::getuid(), &entry, buf.data(), buf.size(), &found) == 0 && found &&
                found->pw_dir && found->pw_dir[0] == '/')
                home = found->pw_dir;
        }
        if (home.empty()) return {};
        while (home.size() > 1 && home.back() == '/') home.pop_back();
        base = (home == "/" ? std::string() : home) + "/.local/share";
    }
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/quillery";
}

// True when every directory the system keeps below `net` can be named from it: code page 1252
// holds its characters, a "\" in it would be read as a separator, and the directory items must
// hold it whole.
bool nameable(const std::string& osDir, const std::string& net) {
    return rt::cp1252::toUtf8(net) == osDir && net.find('\\') == std::string::npos &&
           net.size() + kTempBelowNet.size() <= kDirItemSize;
}

bool samePath(std::string_view a, std::string_view b) {
    return rt::UPPER(rt::CLIP(a)) == rt::UPPER(rt::CLIP(b));
}

// Sets Mem.Net to the program directory, created with its parents when missing. False after the
// box when it cannot be had.
bool setProgramDirectory() {
    const std::string osDir = programDirectoryOs();
    if (osDir.empty()) {
        rt::MESSAGE(
            "Quillery cannot find a directory for its settings and databases: neither XDG_DATA_HOME nor "
            "HOME names an absolute path.\r\nQuillery will end.",
            kProgramDirTitle, rt::icon::Hand);
        return false;
    }
    const std::string net = rt::cp1252::fromUtf8(osDir);
    if (!nameable(osDir, net)) {
        rt::MESSAGE("The directory " + net +
                        " cannot hold Quillery's settings and databases: its name is too long or holds "
                        "characters Quillery cannot use in a path.\r\nSet XDG_DATA_HOME to another "
                        "directory.\r\nQuillery will end.",
                    kProgramDirTitle, rt::icon::Hand);
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(osDir, ec);
    if (ec || !std::filesystem::is_directory(osDir, ec)) {
        rt::MESSAGE("The directory " + net +
                        " for Quillery's settings and databases could not be created.\r\n" +
                        rt::cp1252::fromUtf8(ec ? ec.message() : "A file of that name is in the way.") +
                        "\r\nQuillery will end.",
                    kProgramDirTitle, rt::icon::Hand);
        return false;
    }
    Mem.Net = net;
    return true;
}

// A saved top directory that differs from the one in force: taken when it exists, else the user is
// told and asked for a new one (NewPath sets the global itself). False when the user gave up.
bool takeSavedDirectory(const rt::Str<100>& saved, rt::Str<254>& inForce, std::string_view whatIsGone,
                        std::uint8_t newPathKind) {
    if (samePath(saved.view(), inForce.view())) return true;
    if (ExistPath(1, 0, 1, saved.view())) {
        inForce = saved;
        return true;
    }
    rt::MESSAGE("The path to your " + std::string(whatIsGone) +
                    " cannot be found!\r\nUpdate file path on next screen\r\n",
                kPathNotFoundTitle);
    return NewPath(newPathKind) != 0;
}

}  // namespace

std::string ProgramDirectory() { return rt::cp1252::fromUtf8(programDirectoryOs()); }

std::uint8_t InitProgram() {
    std::uint8_t result = 1;
    // The help file of the whole program has nothing to set here: the runtime shows our help pages
    // by topic.

    if (!setProgramDirectory()) return 0;
    Mem.TempDir = Mem.Net.str() + std::string(kTempBelowNet);
    Mem.FileDir = Mem.Net;
    Mem.Dirnamn = "";
    Mem.Description = "";
    Mem.ForumNumber = 0;
    Mem.ForumCheck = 0;
    Mem.WordListIndexNeedsUpdate = 0;

    ExistPath(3, 0, 1, Mem.Net.str() + "\\CFG");

    // Asked of the very name the table manager opens, before the first load creates the table.
    FileName = TableFileName(TABLE::Control);
    const bool configExisted = DOSFunc(5, {}, FileName.view()) != 0;

    GlobalRequest = 0;
    GlobalResponse = 0;

    if (!AutoPath(1)) return 0;

    rt::Str<100> temp;
    AutoPath(3, kTempDirItem, temp);
    if (!ExistPath(1, 0, 1, temp.view())) {
        temp = Mem.Net.str() + std::string(kTempBelowNet);
        AutoPath(2, kTempDirItem, temp);
        // Saved at once so that the next start finds it; a failed save has been reported and the
        // directory serves this run all the same.
        AutoPath(4);
        ExistPath(3, 0, 1, temp.view());
    }
    Mem.TempDir = temp;

    rt::Str<100> dataDir;
    AutoPath(3, kDataDirItem, dataDir);
    if (!takeSavedDirectory(dataDir, Mem.FileDir, "data files", 1)) return 0;

    MasIdxPath = Mem.FileDir;
    if (!WSVars(1)) return 0;
    rt::Str<100> wordIndexDir;
    WSVars(3, kWordIndexDirItem, wordIndexDir);
    if (!takeSavedDirectory(wordIndexDir, MasIdxPath, "word indexing files", 2)) return 0;

    if (!Konfig(1) || !Konfig(6) || !SpeedVal(2) || !WindowPos(1) || !WindowPos2(1) || !ListCol(1)) return 0;

    std::int32_t version = 0;
    Konfig(3, kVersionItem, version);
    if (version < kLayoutsKeptFrom) {
        if (configExisted) {
            rt::MESSAGE(
                "This new version needs new default values! All window positions, window sizes and list box "
                "column widths will be reset to default!",
                "Upgrading to version 3.94");
        } else if (version == 0) {
            result = 99;
        }
        WindowPos(5);
        WindowPos2(5);
        ListCol(5);
    }

    std::int32_t current = kVersion;
    Konfig(2, kVersionItem, current);
    Konfig(4);
    NextTask(14);
    return result;
}

std::uint8_t OpenDefaultDatabase() {
    OP_CLOSE(1, TABLE::Forums);
    bool activated = false;
    if (Forums.records() > 0) {
        std::int32_t defaultId = 0;
        if (Konfig(3, kDefaultDatabaseItem, defaultId) && defaultId != 0) {
            FOR = ForumsBuffer{};
            FOR.ID = static_cast<std::uint32_t>(defaultId);
            Forums.get(ForumsBuffer::ForumKey);
            if (rt::errorCode() == 0) activated = TryActivateDatabase();
        }
        if (!activated) {
            Forums.set();
            for (;;) {
                Forums.next();
                if (rt::errorCode() != 0) break;
                if (TryActivateDatabase()) {
                    activated = true;
                    break;
                }
            }
        }
    }
    OP_CLOSE(0, TABLE::Forums);
    return activated ? 0 : 1;
}

bool TryActivateDatabase() {
    Mem.Description = FOR.DESCRIPTION;
    Mem.Dirnamn = "F" + std::to_string(FOR.DIRNUMBER);
    if (!ExistPath(1, 0, 1, Mem.FileDir.str() + "\\" + Mem.Dirnamn.str())) return false;
    SetActiveDatabase(FOR);
    return true;
}
