// Feeds outside bytes as a whole mailbox file to the Unix mailbox reader, through the raw file
// driver as an import opens it, and checks that the reader ends the file in time: one message per
// call, never more calls than the file has bytes.

#include <fstream>

#include "tests/fuzz/fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzengine::Engine& e = fuzzengine::engine();
    e.nextInput();
    const std::string path = e.dir + "/SOURCE.MBX";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    FileTmpName = e.dir + "\\SOURCE.MBX";
    if (!OP_CLOSE(1, TABLE::DOS)) __builtin_trap();
    InFileSize = static_cast<std::uint32_t>(size);
    ImportCounters = ImportCountersGroup{};
    ImpFileType = size % 2 == 0 ? "Unix Mail" : "Agent Mail";
    std::uint32_t counter = 1000;
    double position = 0;
    std::uint8_t sub = 199;
    ImpUnixMail(sub, e.queue, counter, position);
    std::size_t calls = 0;
    for (sub = 99; !ImpUnixMail(sub, e.queue, counter, position);) {
        if (sub != 99 || ++calls > size + 1) __builtin_trap();
    }
    if (position > static_cast<double>(size) + 1 || counter - 1000 + ImportCounters.skipped > calls + 1)
        __builtin_trap();
    OP_CLOSE(0, TABLE::DOS);
    return 0;
}
