// The staging of one message for the readers of mail and news client files.

#include "library/import/readers/client_reader_kit.h"

#include <string>
#include <vector>

#include "library/tables/import_request.h"
#include "library/tables/record_io.h"
#include "library/tables/tables.h"
#include "runtime/core/str.h"

namespace qy::import::client {

namespace {

using qy::kit::TransferEncoding;

// The transfer encoding a single-part article's header block names for its text. The news header
// parser leaves it to the reader, so that a quoted-printable article is decoded like a mail.
TransferEncoding articleEncoding(const LineQueue& lines, std::size_t headerEnd) {
    TransferEncoding encoding = TransferEncoding::None;
    for (std::size_t i = 0; i < headerEnd && i < lines.size(); ++i) {
        const std::string_view line = lines[i].text;
        const std::string upper = rt::UPPER(line.substr(0, 40));
        if (upper.starts_with("CONTENT-TYPE:")) {
            const std::size_t value = upper.find_first_not_of(" \t", 13);
            if (value == std::string::npos || upper.compare(value, 5, "TEXT/") != 0)
                return TransferEncoding::None;
        }
        if (const TransferEncoding e = qy::kit::ParseTransferEncoding(line); e != TransferEncoding::None)
            encoding = e;
    }
    return encoding;
}

std::string messageText(const qy::kit::MimeBody& body, const LineQueue& lines, std::size_t first) {
    std::string text;
    if (first < lines.size()) text = BuildMessageText(body.kind, lines, first, lines.size(), body);
    StripChar(1, qy::kit::kTextSize, text);
    return text;
}

// The spare strings; one reader reads at a time.
std::vector<std::string> g_spare;
constexpr std::size_t kSpareTexts = 4096;

}  // namespace

std::string SpareText() {
    if (g_spare.empty()) return {};
    std::string text = std::move(g_spare.back());
    g_spare.pop_back();
    return text;
}

void Recycle(LineQueue& q) {
    for (qy::kit::MimeLine& l : q) {
        if (g_spare.size() >= kSpareTexts) break;
        l.text.clear();
        g_spare.push_back(std::move(l.text));
    }
    q.clear();
}

void StageMail(ImportDbQueue& queue, std::uint32_t& counter, LineQueue& lines) {
    NHR = NewHRBuffer{};
    qy::kit::MimeBody body;
    std::size_t next = 0;
    std::vector<FurtherRecipient> further;
    if (ImpMailMsg != 0 && ParseMailHeaders(body, lines, 0, next, &further)) {
        NHR.FOR_DESCRIPTION = Owner().name;
        std::uint32_t id = 0;
        std::uint8_t kind = 2, allowed = 0;
        // A mail that finds no mail database is dropped uncounted, as the contract has it.
        if (FindOrAddForum(5, NHR.FOR_DESCRIPTION.clipped(), queue, id, kind, allowed) == 0) return;
        NHR.INTERNAL = id;
        if (allowed != 0 && ImpNoMessages != 2) {
            NHR.RECIPTYPE = "TO";
            NHR.MSGNUMBER = counter;
            NHR.REFNUMBER = counter;
            ++counter;
            NHR.MSGTEXT = messageText(body, lines, next);
            if (UppDat(NewHR, 4, 7) == 1) AppendFurtherRecipients(NHR.MSGNUMBER, further);
            return;
        }
    }
    ++ImportCounters.skipped;
}

bool StageNewsArticle(ImportDbQueue& queue, std::uint32_t& counter, LineQueue& lines,
                      const NewsIndexEntry* overview) {
    NHR = NewHRBuffer{};
    qy::kit::MimeBody body;
    std::uint32_t linesCount = 0;
    std::size_t next = 0;
    ParseHeaderBlock(body, queue, lines, overview, linesCount, counter, next, 0);
    // A blank group would make a database without a name.
    const std::string group(NHR.FOR_DESCRIPTION.clipped());
    if (ImpNewsMsg == 0 || group.empty()) {
        ++ImportCounters.skipped;
        return false;
    }
    std::uint32_t id = 0;
    std::uint8_t kind = 3, allowed = 0;
    if (FindOrAddForum(5, group, queue, id, kind, allowed) == 0) return false;
    NHR.INTERNAL = id;
    if (allowed == 0 || ImpNoMessages == 2) {
        ++ImportCounters.skipped;
        return false;
    }
    NHR.SECTIONNUMBER = 1;
    NHR.SEC_DESCRIPTION = group.substr(0, 30);
    if (body.encoding == TransferEncoding::None && body.encodedFrom == next) {
        body.encoding = articleEncoding(lines, next);
    }
    NHR.MSGTEXT = messageText(body, lines, next);
    UppDat(NewHR, 4, 7);
    return true;
}

}  // namespace qy::import::client
