// Feeds outside bytes as a capture file to the capture reader, through the text-line driver as an
// import opens it: the first byte chooses the type and the target kind, the rest is the file. The
// reader must end the file in time (no more calls than the file has bytes) and stage no more
// messages than the file has lines.

#include <fstream>

#include "tests/fuzz/fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static constexpr const char* kTypes[6] = {"OzWin I",    "OzWin II",   "OzCIS",
                                              "TAPCIS 5.x", "TAPCIS 6.x", "AUTOSIG"};
    fuzzengine::Engine& e = fuzzengine::engine();
    e.nextInput();
    if (size < 1) return 0;
    ImpFileType = kTypes[data[0] % 6];
    ImpTargetKind = (data[0] & 0x80) != 0 ? 2 : 1;
    ImpTargetName = "Forum";
    ImpForumMsg = 1;
    const std::string path = e.dir + "/CAPTURE.TXT";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data) + 1, static_cast<std::streamsize>(size - 1));
    ASCFile.close();
    ASCFile.setName(path);
    ASCFile.open(rt::access::kReadOnlyDenyAll);
    if (rt::errorCode() != 0) __builtin_trap();
    ImportCounters = ImportCountersGroup{};
    std::uint32_t counter = 1000;
    std::uint8_t sub = 199, kind = 0;
    ImpCapture(sub, e.queue, counter, kind);
    kind = ImpCaptureType(ImpFileType.view());
    if (kind > 2) __builtin_trap();
    if (kind != 0) {
        ASCFile.set();
        const long before = NewHR.records();
        std::size_t calls = 0;
        for (sub = 99; !ImpCapture(sub, e.queue, counter, kind);) {
            if (sub != 99 || ++calls > size + 1) __builtin_trap();
        }
        if (static_cast<std::size_t>(NewHR.records() - before) + ImportCounters.skipped > size)
            __builtin_trap();
    }
    ASCFile.close();
    rt::clearError();
    return 0;
}
