// Feeds outside bytes as a filing cabinet to its reader, through the raw file driver as an import
// opens it, and checks that both passes end in time: the first in no more calls than the file has
// bytes, the second in no more than its objects need.

#include <fstream>

#include "tests/fuzz/fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzengine::Engine& e = fuzzengine::engine();
    e.nextInput();
    const std::string path = e.dir + "/FCABINET.DAT";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    FileTmpName = e.dir + "\\FCABINET.DAT";
    if (!OP_CLOSE(1, TABLE::DOS)) __builtin_trap();
    InFileSize = static_cast<std::uint32_t>(size);
    ImportCounters = ImportCountersGroup{};
    ImpFileType = "CompuServe 3.x";
    ImpForumMsg = size % 2;
    std::uint32_t counter = 1000;
    double position = 0;
    std::uint8_t sub = 199;
    if (!ImpCS3(sub, e.queue, counter, position)) {
        std::size_t calls = 0;
        for (sub = 171; !ImpCS3(sub, e.queue, counter, position); sub = 171)
            if (sub != 99 || ++calls > size + 1) __builtin_trap();
        for (calls = 0, sub = 99; !ImpCS3(sub, e.queue, counter, position);)
            if (sub != 99 || ++calls > size / 121 + 1) __builtin_trap();
    }
    if (position > static_cast<double>(size) + 1) __builtin_trap();
    OP_CLOSE(0, TABLE::DOS);
    return 0;
}
