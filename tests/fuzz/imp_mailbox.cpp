// Feeds outside bytes to the Outlook Express and Netscape mailbox reader: the first byte chooses
// the type ("IE Mail", "Outlook Express Mail" or "Netscape Mail"), the rest is the mailbox file.

#include "tests/fuzz/fuzz_client_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char* const kTypes[] = {"IE Mail", "Outlook Express Mail", "Netscape Mail"};
    if (size == 0) return 0;
    fuzzengine::ReadWholeFile(ImpMailbox, kTypes[data[0] % 3], data + 1, size - 1);
    return 0;
}
