// WSIndexFixup: how far a database is indexed, its resume point checked against its message texts
// and postings, and what indexing is due.

#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/record_io.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/wordindex/wordindex.h"
#include "runtime/core/error.h"

namespace {

// Finds out how far a database is indexed and which indexing is due. WSIndexFixup settles the
// cases without texts or postings first, then probes the given resume point, and turns to recount,
// which walks the postings backwards, when that point cannot be used. The result goes to the
// caller's references, the FOR buffer and, if it can be held, the Forums record.
constexpr int kLockWait = 1;

bool purgePending(bool& purgeOpened) {
    OP_CLOSE(1, TABLE::Purge);
    // Tells WSIndexFixup to close Purge at its end; the table is opened only when no unindexed
    // text was found.
    purgeOpened = true;
    return Purge.records() > 0;
}

// The resume point found again from the newest posting of a message text that still exists.
std::uint8_t recount(std::uint32_t& position, std::uint32_t& count, long texts, bool& purgeOpened) {
    position = 0;
    count = 0;
    MasIdx.lock(kLockWait);
    MsgText.lock(kLockWait);
    MasIdx.set();
    std::uint32_t examined = 0;
    bool any = false;
    for (MasIdx.previous(); rt::errorCode() == 0; MasIdx.previous()) {
        // Neighbouring postings of one message share its number, so its text is looked up once.
        if (any && MAS.SYSID == examined) continue;
        examined = MAS.SYSID;
        any = true;
        const MasIdxBuffer posting = MAS;
        TXT.MSGNUMBER = posting.SYSID;
        MsgText.get(MsgTextBuffer::IdKey);
        if (rt::errorCode() == 0) {
            position = static_cast<std::uint32_t>(MsgText.currentPosition());
            break;
        }
        MAS = posting;
    }
    MasIdx.unlock();
    MsgText.unlock();
    // No posting leads to an existing text, so nothing can be resumed and a full run is due.
    if (position == 0) return 1;

    MsgText.lock(kLockWait);
    long after = 0;
    MsgText.setFrom(static_cast<rt::RecordPosition>(position) + 1);
    for (MsgText.next(); rt::errorCode() == 0; MsgText.next()) ++after;
    MsgText.unlock();
    // With 1000 texts and 40 behind the position found, 960 count as covered and a partial run (0)
    // is due.
    count = static_cast<std::uint32_t>(texts - after);
    if (after > 0) return 0;
    return purgePending(purgeOpened) ? 2 : 99;
}

}  // namespace

void WSIndexFixup(std::uint8_t& advice, std::uint32_t& lastMsgId, std::uint32_t& recsLastTime,
                  std::uint8_t adviseOnly, std::uint8_t forceRecount) {
    // An advise-only call overrides a wish to recount.
    const bool forced = adviseOnly == 0 && forceRecount != 0;
    OP_CLOSE(1, TABLE::Forums, TABLE::MsgText, TABLE::MasIdx);
    bool purgeOpened = false;
    const long texts = MsgText.records();

    if (texts <= 0) {
        lastMsgId = 0;
        recsLastTime = 0;
        advice = 99;
    } else if (MasIdx.records() <= 0) {
        advice = 1;
        lastMsgId = 0;
        recsLastTime = 0;
    } else {
        bool readable = false;
        if (lastMsgId != 0) {
            MsgText.get(static_cast<rt::RecordPosition>(lastMsgId));
            readable = rt::errorCode() == 0;
        }
        // An exact half counts as enough.
        if (!readable || static_cast<long>(recsLastTime) * 2 < texts || forced) {
            // With 1001 texts a count of 500 is recounted (1000 < 1001), one of 501 is kept.
            advice = recount(lastMsgId, recsLastTime, texts, purgeOpened);
        } else {
            MsgText.setFrom(static_cast<rt::RecordPosition>(lastMsgId) + 1);
            MsgText.next();
            if (rt::errorCode() == 0) {
                advice = 0;
            } else {
                advice = purgePending(purgeOpened) ? 2 : 99;
            }
        }
    }

    // The caller's row, with the resume point as it stands now, is written back.
    OP_CLOSE(0, TABLE::MsgText, TABLE::MasIdx);
    if (purgeOpened) OP_CLOSE(0, TABLE::Purge);
    // Copied before HoldRec, so that the caller's values are written whatever the hold leaves in
    // FOR.
    ForumsBuffer row = FOR;
    row.LASTMSGID = lastMsgId;
    row.RECSLASTTIME = recsLastTime;
    if (HoldRec(Forums, ForumsBuffer::ForumKey, 1, {})) {
        FOR = row;
        UppDat(Forums, 2, 7);
    }
    FOR = row;
    OP_CLOSE(0, TABLE::Forums);
}
