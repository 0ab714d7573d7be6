/*
 * Walks a raw file through the shared input window so that a work call stages a limited number of
 * messages and the next call goes on where it stopped. StartFile sets up the cursor and the quota;
 * WorkCall then runs the reader's callback, which can fill the queue with readLine, pick a
 * database with toNewsgroup or toOwnerMail and write the record with appendStaged. A Cursor holds
 * two places counted from 1, one in the window and one in the file, and both must move together.
 * The staged record is the global NHR, so its fields are set before appendStaged writes it.
 */
#include "library/import/readers/slice_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "library/import/kit/kit.h"
#include "library/tables/import_request.h"
#include "library/tables/record_io.h"
#include "library/tables/settings.h"
#include "library/tables/tables.h"

namespace qy::import::slice {

namespace {
constexpr std::size_t kEntry = 400;
constexpr std::size_t kWindow = 20000;
constexpr std::size_t kRecord = 10000;
}  // namespace

bool Cursor::start() {
    ended = !StartInWindow(windowPos, inputPos);
    return !ended;
}

std::string_view Cursor::peek(std::size_t max) const {
    if (ended) return {};
    const std::size_t inFile = InFileSize - static_cast<std::uint32_t>(inputPos) + 1;
    const std::size_t inWindow = kWindow - windowPos + 1;
    return {InWindow.data() + windowPos - 1, std::min({max, inFile, inWindow})};
}

bool Cursor::advance(std::size_t n) {
    while (n > 0 && !ended) {
        const std::size_t after = InFileSize - static_cast<std::uint32_t>(inputPos);
        // The cursor ends standing on the last byte, not behind it, so the positions alone do not
        // show the end and readers must test `ended`.
        if (after == 0) {
            ended = true;
            break;
        }
        // From position 9,998 with n = 5 this branch moves 2 bytes to 10,000; the next byte then
        // goes through NextByte.
        if (windowPos < kRecord) {
            // Within the earlier record no record is read: the positions move at once.
            const std::size_t k = std::min({n, kRecord - windowPos, after});
            windowPos = static_cast<std::uint16_t>(windowPos + k);
            inputPos += static_cast<std::int32_t>(k);
            n -= k;
        } else if (NextByte(windowPos, inputPos)) {
            --n;
        } else {
            ended = true;
        }
    }
    return !ended;
}

void Quota::reset() {
    calls = 0;
    // At least 1: with a limit of 0 WorkCall would never call `next` and the file would never
    // finish.
    limit = static_cast<std::uint32_t>(std::max<std::int32_t>(1, SpeedVal(3, 31)));
}

std::uint32_t Quota::nextCall() {
    // The count stops growing at the limit, so that no call of a long file stages nothing.
    if (calls < limit) ++calls;
    return calls;
}

bool StartFile(Cursor& c, Quota& quota, double& position) {
    // An unreadable file is no error here: the cursor stays ended, and the first WorkCall calls
    // `next` once and reports the end.
    c.start();
    quota.reset();
    position = c.inputPos;
    return true;
}

bool WorkCall(Cursor& c, Quota& quota, LineQueue& q, std::uint8_t& subState, double& position,
              const std::function<Next()>& next) {
    const std::uint32_t want = quota.nextCall();
    std::uint32_t staged = 0;
    bool finished = false;
    while (staged < want && !finished) {
        q.clear();
        const Next n = next();
        // Passed messages do not count, so one call may read through a long run of them before it
        // returns.
        if (n == Next::Staged) ++staged;
        finished = n == Next::None || c.ended;
    }
    q.clear();
    subState = 99;
    position = c.inputPos;
    return finished;
}

void pushLine(LineQueue& q, std::string_view line) {
    // The body runs at least once, so an empty line still gives one empty entry. A line of 900
    // bytes gives 400, 400 and 100, the first two marked split.
    do {
        const std::string_view piece = line.substr(0, kEntry);
        line.remove_prefix(piece.size());
        if (q.size() < kMaxEntries) q.push_back({std::string(piece), !line.empty()});
    } while (!line.empty());
}

bool readLine(Cursor& c, LineQueue& q, LineEnds ends) {
    std::string line;
    while (!c.ended) {
        const std::string_view v = c.peek(kRecord);
        const void* lf = std::memchr(v.data(), '\n', v.size());
        if (lf == nullptr) {
            line.append(v);
            c.advance(v.size());
            continue;
        }
        const std::size_t n = static_cast<std::size_t>(static_cast<const char*>(lf) - v.data());
        line.append(v.substr(0, n));
        // The joined line is tested, not the slice, so a CR at the end of one peek and the LF
        // opening the next still form one line end.
        if (ends == LineEnds::CrLf && line.ends_with('\r')) line.pop_back();
        pushLine(q, line);
        c.advance(n + 1);
        return true;
    }
    if (!line.empty()) pushLine(q, line);
    return false;
}

void takeTransferEncoding(qy::kit::MimeBody& body, const LineQueue& q, std::size_t first, std::size_t next) {
    if (body.encoding != qy::kit::TransferEncoding::None || body.encodedFrom != next) return;
    for (std::size_t i = first; i < next && i < q.size(); ++i) {
        const qy::kit::TransferEncoding e = qy::kit::ParseTransferEncoding(q[i].text);
        // The loop does not stop at a match: the last line that names an encoding wins.
        if (e != qy::kit::TransferEncoding::None) body.encoding = e;
    }
}

std::uint64_t LeadingNumber(std::string_view text, bool* digitsOnly) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t start = i;
    std::uint64_t n = 0;
    // Up to the bound n * 10 + 9 still fits; once saturated, n stays above it and further digits
    // change nothing.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        n = n > (UINT64_MAX - 9) / 10 ? UINT64_MAX : n * 10 + static_cast<std::uint64_t>(text[i] - '0');
    if (digitsOnly != nullptr) *digitsOnly = i > start && i == text.size();
    return n;
}

bool skip() {
    ++ImportCounters.skipped;
    return false;
}

bool toNewsgroup(ImportDbQueue& queue) {
    if (ImpNewsMsg == 0 || NHR.FOR_DESCRIPTION.blank()) return skip();
    const std::string group = NHR.FOR_DESCRIPTION.str();
    std::uint32_t id = 0;
    std::uint8_t kind = 3, allowed = 0;
    // The database is looked up or added before the other two tests, so it can come into being
    // even when its message is then skipped.
    if (FindOrAddForum(5, group, queue, id, kind, allowed) == 0 || allowed == 0 || ImpNoMessages == 2)
        return skip();
    NHR.INTERNAL = id;
    NHR.SECTIONNUMBER = 1;
    NHR.SEC_DESCRIPTION = std::string_view(group).substr(0, 30);
    return true;
}

bool toOwnerMail(ImportDbQueue& queue, std::uint32_t& counter) {
    NHR.FOR_DESCRIPTION = qy::import::Owner().name.clipped().substr(0, 40);
    std::uint32_t id = 0;
    std::uint8_t kind = 2, allowed = 0;
    if (FindOrAddForum(5, NHR.FOR_DESCRIPTION.clipped(), queue, id, kind, allowed) == 0 || allowed == 0 ||
        ImpNoMessages == 2)
        return skip();
    NHR.INTERNAL = id;
    NHR.RECIPTYPE = "TO";
    // storeMail later takes REFNUMBER as the mail's id. The counter moves only here, so a skipped
    // mail uses up no number.
    NHR.MSGNUMBER = counter;
    NHR.REFNUMBER = counter;
    ++counter;
    return true;
}

void clearStaged() {
    static const NewHRBuffer blank{};
    // Relies on MSGTEXT lying behind the fields to clear: one placed after it would keep the
    // previous message's value.
    std::memcpy(static_cast<void*>(&NHR), &blank, offsetof(NewHRBuffer, MSGTEXT));
}

bool appendStaged(const qy::kit::MimeBody& body, const LineQueue& q, std::size_t first) {
    std::string text;
    if (first < q.size()) text = BuildMessageText(body.kind, q, first, q.size(), body);
    StripChar(1, qy::kit::kTextSize, text);
    NHR.MSGTEXT = text;
    UppDat(NewHR, 4, 7);
    return !text.empty();
}

}  // namespace qy::import::slice
