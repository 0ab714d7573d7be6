#pragma once
// What the import engine's fuzz targets share: once per process, a scratch program directory with
// the settings, a mail database "Home Mail" (id 13, owner me@home.org) loaded as the owner and
// queued for the import, and the staging tables open; the runtime lock held throughout, as a
// procedure holds it between its waits. Unattended, so that no report waits for an answer.

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "library/import/import.h"
#include "library/library.h"
#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/import_request.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"

namespace fuzzengine {

struct Engine {
    rt::RuntimeLockGuard lock;
    std::string dir;
    ImportDbQueue queue;
    long inputs = 0;

    Engine() {
        std::string pattern = "/tmp/qy-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) __builtin_trap();
        dir = pattern;
        for (const char* sub : {"CFG", "TEMP", "data", "index"})
            std::filesystem::create_directories(dir + "/" + sub);
        ResetLibraryGlobals();
        Mem.Net = dir;
        Mem.FileDir = dir + "\\data";
        Mem.TempDir = dir + "\\TEMP";
        MasIdxPath = dir + "\\index";
        Mem.DoTask = 2;
        if (Konfig(1) != 1 || Konfig(6) != 1) __builtin_trap();
        OP_CLOSE(1, TABLE::Forums);
        FOR = ForumsBuffer{};
        FOR.ID = 13;
        FOR.DESCRIPTION = "Home Mail";
        FOR.DIRNUMBER = 3;
        FOR.TYPE = 2;
        FOR.MAILADDRESS = "me@home.org";
        Forums.add();
        OP_CLOSE(0, TABLE::Forums);
        std::uint32_t id = 0;
        std::uint8_t kind = 0, allowed = 0;
        if (FindOrAddForum(2, "", queue, id, kind, allowed) != 1) __builtin_trap();
        std::uint8_t result = 0;
        rt::Str<60> a, b;
        OwnAddress(2, 13, result, a, b);
        ImpMailMsg = 1;
        openStaging();
    }
    ~Engine() {
        OP_CLOSE(4, TABLE::DOS, TABLE::NewHR, TABLE::CCT, TABLE::TempID, TABLE::SaveFile, TABLE::Forums);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // The staging tables new and empty again now and then, so that a long run's files stay small.
    void openStaging() {
        if (UpdateForumCount(24) != 1) __builtin_trap();
    }
    void nextInput() {
        if (++inputs % 2000 == 0) openStaging();
        rt::clearError();
    }
};

inline Engine& engine() {
    static Engine e;
    return e;
}

}  // namespace fuzzengine
