// Feeds outside bytes to the Eudora reader as a mailbox and its table of contents: the first two
// bytes give the table's length (little-endian, cut to what follows), the table is the input's
// last bytes and the mailbox what lies between; a length of 0 leaves the mailbox without a table.
// Each call but the last must stage a mail, so the reader ends the file in time.

#include <filesystem>
#include <fstream>

#include "tests/fuzz/fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    fuzzengine::Engine& e = fuzzengine::engine();
    e.nextInput();
    const std::size_t tocSize = (data[0] | std::size_t{data[1]} << 8) % (size - 1);
    const char* bytes = reinterpret_cast<const char*>(data + 2);
    const std::size_t mailbox = size - 2 - tocSize;
    std::ofstream(e.dir + "/SOURCE.MBX", std::ios::binary | std::ios::trunc)
        .write(bytes, static_cast<std::streamsize>(mailbox));
    std::filesystem::remove(e.dir + "/SOURCE.TOC");
    if (tocSize > 0)
        std::ofstream(e.dir + "/SOURCE.TOC", std::ios::binary | std::ios::trunc)
            .write(bytes + mailbox, static_cast<std::streamsize>(tocSize));
    FileTmpName = e.dir + "\\SOURCE.MBX";
    if (!OP_CLOSE(1, TABLE::DOS)) __builtin_trap();
    InFileSize = static_cast<std::uint32_t>(mailbox);
    ImportCounters = ImportCountersGroup{};
    ImpFileType = "Eudora";
    std::uint32_t counter = 1000;
    double position = 0;
    std::uint8_t sub = 199;
    const long before = NewHR.records();
    ImpEudora(sub, e.queue, counter, position);
    std::size_t calls = 0;
    for (sub = 99; !ImpEudora(sub, e.queue, counter, position);) {
        if (sub != 99 || ++calls > mailbox + 1) __builtin_trap();
    }
    const long staged = NewHR.records() - before;
    if (position > static_cast<double>(mailbox) + 1 || static_cast<std::size_t>(staged) < calls ||
        static_cast<std::size_t>(staged) + ImportCounters.skipped > mailbox)
        __builtin_trap();
    OP_CLOSE(0, TABLE::DOS);
    return 0;
}
