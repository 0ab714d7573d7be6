// Feeds outside bytes as a NavCIS Save file to its reader through the text-line driver, as an
// import opens it: the kind test, then the slices until the reader reports the end, never more
// slices than the file has bytes.

#include <fstream>

#include "tests/fuzz/fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzengine::Engine& e = fuzzengine::engine();
    e.nextInput();
    const std::string path = e.dir + "/SOURCE.SAV";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    ASCFileName = e.dir + "\\SOURCE.SAV";
    ASCFile.close();
    ASCFile.setName(ASCFileName.clipped());
    ASCFile.open(rt::access::kReadOnlyDenyAll);
    if (rt::errorCode() != 0) __builtin_trap();
    ImportCounters = ImportCountersGroup{};
    ImpFileType = "NavCIS Save format";
    ImpForumMsg = 1;
    std::uint32_t counter = 1000;
    std::uint8_t sub = 199;
    ImpNavSave(sub, e.queue, counter, 0);
    const std::uint8_t kind = NavSaveType();
    if (kind > 2) __builtin_trap();
    if (kind != 0) {
        ASCFile.set();
        std::size_t calls = 0;
        for (sub = 99; !ImpNavSave(sub, e.queue, counter, kind);)
            if (sub != 99 || ++calls > size + 1) __builtin_trap();
    }
    ASCFile.close();
    return 0;
}
