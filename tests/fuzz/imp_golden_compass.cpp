// Feeds outside bytes as a GoldenCompass file to its reader, through the raw file driver as an
// import opens it; an even size reads it as forum messages, an odd one as mails. Every work call
// moves on, so a file of n bytes ends within n calls.

#include <fstream>

#include "tests/fuzz/fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzengine::Engine& e = fuzzengine::engine();
    e.nextInput();
    const std::string path = e.dir + "/SOURCE.MSG";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    FileTmpName = e.dir + "\\SOURCE.MSG";
    if (!OP_CLOSE(1, TABLE::DOS)) __builtin_trap();
    InFileSize = static_cast<std::uint32_t>(size);
    ImportCounters = ImportCountersGroup{};
    ImpFileType = "GoldenCompass";
    ImpTargetName = "Home Mail";
    ImpForumMsg = 1;
    const std::uint8_t kind = size % 2 == 0 ? 1 : 2;
    std::uint32_t counter = 1000;
    double position = 0;
    std::uint8_t sub = 199;
    ImpGoldenCompass(sub, e.queue, counter, kind, position);
    std::size_t calls = 0;
    for (sub = 99; !ImpGoldenCompass(sub, e.queue, counter, kind, position);)
        if (sub != 99 || ++calls > size + 1) __builtin_trap();
    if (position > static_cast<double>(size) + 1 || counter - 1000 > size) __builtin_trap();
    OP_CLOSE(0, TABLE::DOS);
    return 0;
}
