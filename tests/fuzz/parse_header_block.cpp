// Feeds outside bytes as a header block to the engine's header parsers: the news, forum and mixed
// block (with and without an overview record, under a news and a mail file type) and the mailbox
// block, and checks where each says the body begins.

#include <string_view>

#include "tests/fuzz/fuzz_engine.h"

namespace {

LineQueue queueOf(std::string_view text) {
    LineQueue q;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const qy::kit::LinePieces p = qy::kit::SplitLine(text.substr(start, end - start));
        for (std::size_t k = 0; k < p.count; ++k) q.push_back({std::string(p.text[k]), p.split[k]});
        start = end + 1;
    }
    return q;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzzengine::Engine& e = fuzzengine::engine();
    e.nextInput();
    const std::uint8_t mode = data[0] % 4;
    LineQueue q = queueOf(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    NHR = NewHRBuffer{};
    qy::kit::MimeBody body;
    std::size_t next = 0;
    std::uint32_t counter = 1000, linesCount = 0;
    if (mode == 3) {
        std::vector<FurtherRecipient> further;
        ParseMailHeaders(body, q, 0, next, &further);
        for (const FurtherRecipient& r : further)
            if (r.address.empty()) __builtin_trap();
    } else {
        ImpFileType = mode == 0 ? "Unix News" : "VirtualAccess";
        NewsIndexEntry overview;
        overview.MSGID = "<id@x>";
        overview.SUBJECT = "overview subject";
        overview.REFERENCES = "<a@x> <b@x>";
        overview.NEWSGROUPS = "alt.test,comp.mail";
        const std::uint8_t kind =
            ParseHeaderBlock(body, e.queue, q, mode == 2 ? &overview : nullptr, linesCount, counter, next, 0);
        if (kind < 1 || kind > 3 || counter > 1002 + q.size()) __builtin_trap();
    }
    if (next > q.size() || body.encodedFrom > q.size()) __builtin_trap();
    return 0;
}
