// Feeds outside bytes as a CIM message file to its reader, through the raw file driver as an
// import opens it. The first byte chooses the type and which kinds the request imports; the rest
// is the file. One call reads the file; it draws at most one number per recipient byte.

#include <fstream>

#include "tests/fuzz/fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzzengine::Engine& e = fuzzengine::engine();
    e.nextInput();
    static const char* const kTypes[] = {"WinCIM", "DOSCIM", "CSNav"};
    ImpFileType = kTypes[data[0] % 3];
    ImpMailMsg = (data[0] & 0x10) == 0 ? 1 : 0;
    ImpForumMsg = (data[0] & 0x20) == 0 ? 1 : 0;
    const std::string path = e.dir + "/SOURCE.THD";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    FileTmpName = e.dir + "\\SOURCE.THD";
    if (!OP_CLOSE(1, TABLE::DOS)) __builtin_trap();
    InFileSize = static_cast<std::uint32_t>(size - 1);
    ImportCounters = ImportCountersGroup{};
    std::uint32_t counter = 1000;
    ImpCimFile(e.queue, counter);
    if (counter - 1000 > size || ImportCounters.skipped > 1 + size / 4) __builtin_trap();
    OP_CLOSE(0, TABLE::DOS);
    return 0;
}
