// The person model's shared writes: re-pointing a person's messages to another person, renaming
// their sort names, recounting a person and moving or dropping its alias strings.

#include <limits>
#include <string>

#include "library/import/import.h"
#include "library/tables/record_io.h"
#include "library/tables/tables.h"
#include "program/maintenance/maintenance.h"
#include "runtime/core/error.h"
#include "runtime/core/str.h"

namespace qy::maintenance {

namespace {

// The one type whose messages are in Mail; every other type is handled through MsgNmbr.
constexpr std::uint8_t kMail = 2;

// The sort name as the keys compare it: cut to the field, without case.
template <std::size_t N>
std::string folded(std::string_view text) {
    // The cut comes before the comparison: a name longer than the field would otherwise never
    // equal its own stored, shortened copy.
    return rt::UPPER(rt::Str<N>(text).clipped());
}

void highest(MsgNmbrBuffer& m) { m.MSGNUMBER = std::numeric_limits<std::uint32_t>::max(); }
void highest(MailBuffer& m) {
    m.DATE = std::numeric_limits<std::int32_t>::max();
    m.TIME = std::numeric_limits<std::int32_t>::max();
    m.MAILID = std::numeric_limits<std::uint32_t>::max();
}

// Walks `key` over the rows of person `id` from (sort name, id, highest) on and lets `rewrite`
// change each row, which is then written. `rewrite` may move the row within the key walked.
template <class Buffer, std::size_t N, class Rewrite>
bool walk(rt::File& table, Buffer& buffer, std::size_t key, rt::Str<N> Buffer::*alpha,
          std::uint32_t Buffer::*idField, std::uint32_t id, std::string_view last, SortNameMatch match,
          std::uint8_t reportMode, long& written, Rewrite rewrite) {
    // `last` must not be a view into `buffer`, which is cleared before `last` is copied into it.
    const std::string sortName = folded<N>(last);
    buffer = Buffer{};
    buffer.*alpha = last;
    buffer.*idField = id;
    highest(buffer);
    // This only sets the position; the first row is read by next() in the loop.
    table.setFromBuffer(key);
    for (table.next(); rt::errorCode() == 0; table.next()) {
        // The test is on the row as just read, before `rewrite` changes the id, so a row already
        // re-pointed does not end the walk.
        if (buffer.*idField != id) break;
        // With Required, rows of the same id under another sort name are left alone and end the
        // walk; with Ignored the id alone decides.
        if (match == SortNameMatch::Required && rt::UPPER((buffer.*alpha).clipped()) != sortName) break;
        rewrite(buffer);
        // A failed write stops at once. Rows written before it stay counted in `written`, and the
        // false result keeps the callers from starting their next walk.
        if (!UppDat(table, 2, reportMode)) return false;
        ++written;
    }
    // Finding no row at all is a success too.
    return true;
}

}  // namespace

bool RepointMessages(std::uint8_t databaseType, std::uint32_t from, std::string_view fromLast,
                     std::uint32_t to, std::string_view toLast, SortNameMatch match, std::uint8_t reportMode,
                     long& written) {
    // Each side has its own walk, so a message from the person to themselves is written twice and
    // adds 2 to `written`.
    if (databaseType != kMail) {
        return walk(MsgNmbr, MSG, MsgNmbrBuffer::ToKey, &MsgNmbrBuffer::TOALPHA, &MsgNmbrBuffer::TOID, from,
                    fromLast, match, reportMode, written,
                    [&](MsgNmbrBuffer& m) {
                        m.TOID = to;
                        m.TOALPHA = toLast;
                    }) &&
               walk(MsgNmbr, MSG, MsgNmbrBuffer::FromKey, &MsgNmbrBuffer::FROMALPHA, &MsgNmbrBuffer::FROMID,
                    from, fromLast, match, reportMode, written, [&](MsgNmbrBuffer& m) {
                        m.FROMID = to;
                        m.FROMALPHA = toLast;
                    });
    }
    // The partner walk first; a mail where the person is sender or receiver but not the partner
    // (the owner's own mails, a mail to oneself) is found by the sender and receiver walks after.
    auto pair = [&](MailBuffer& m) {
        // The partner may be somebody else when the sender or receiver walk calls this; such a
        // partner is kept.
        if (m.PAIRID != from) return;
        m.PAIRID = to;
        m.PAIRALPHA = toLast;
    };
    return walk(Mail, MAI, MailBuffer::PairKey, &MailBuffer::PAIRALPHA, &MailBuffer::PAIRID, from, fromLast,
                match, reportMode, written,
                [&](MailBuffer& m) {
                    pair(m);
                    // Only one side changes here. For a mail to oneself with partner, receiver and
                    // sender all 5, moving to 9 sets partner and receiver now; the row still has
                    // sender 5, so the sender walk finds it and sets the rest, for 2 writes.
                    if (m.TOID == from) {
                        m.TOID = to;
                        m.TOALPHA = toLast;
                    } else if (m.FROMID == from) {
                        m.FROMID = to;
                        m.FROMALPHA = toLast;
                    }
                }) &&
           walk(Mail, MAI, MailBuffer::FromKey, &MailBuffer::FROMALPHA, &MailBuffer::FROMID, from, fromLast,
                match, reportMode, written,
                [&](MailBuffer& m) {
                    pair(m);
                    m.FROMID = to;
                    m.FROMALPHA = toLast;
                }) &&
           walk(Mail, MAI, MailBuffer::ToKey, &MailBuffer::TOALPHA, &MailBuffer::TOID, from, fromLast, match,
                reportMode, written, [&](MailBuffer& m) {
                    pair(m);
                    m.TOID = to;
                    m.TOALPHA = toLast;
                });
}

bool RenameSortNames(std::uint8_t databaseType, std::uint32_t id, std::string_view oldLast,
                     std::string_view newLast, std::uint8_t reportMode, long& written) {
    // A rename keeps the id, so the stored spelling of the old name need not match for a row to be
    // changed.
    constexpr SortNameMatch kAny = SortNameMatch::Ignored;
    if (databaseType != kMail) {
        return walk(MsgNmbr, MSG, MsgNmbrBuffer::FromKey, &MsgNmbrBuffer::FROMALPHA, &MsgNmbrBuffer::FROMID,
                    id, oldLast, kAny, reportMode, written,
                    [&](MsgNmbrBuffer& m) { m.FROMALPHA = newLast; }) &&
               walk(MsgNmbr, MSG, MsgNmbrBuffer::ToKey, &MsgNmbrBuffer::TOALPHA, &MsgNmbrBuffer::TOID, id,
                    oldLast, kAny, reportMode, written, [&](MsgNmbrBuffer& m) { m.TOALPHA = newLast; });
    }
    return walk(Mail, MAI, MailBuffer::FromKey, &MailBuffer::FROMALPHA, &MailBuffer::FROMID, id, oldLast,
                kAny, reportMode, written,
                [&](MailBuffer& m) {
                    m.FROMALPHA = newLast;
                    // PAIRALPHA repeats the name of whichever side is the partner, so it has to
                    // change in the same write or the partner key would keep the old name.
                    if (m.PAIRID == m.FROMID) m.PAIRALPHA = newLast;
                }) &&
           walk(Mail, MAI, MailBuffer::ToKey, &MailBuffer::TOALPHA, &MailBuffer::TOID, id, oldLast, kAny,
                reportMode, written, [&](MailBuffer& m) {
                    m.TOALPHA = newLast;
                    if (m.PAIRID == m.TOID) m.PAIRALPHA = newLast;
                });
}

std::uint8_t RecountPerson(std::uint8_t databaseType, bool owner) {
    // No id is passed. For mail the counts are cleared in the current PER record, so PER must
    // already hold the person to recount.
    if (databaseType != kMail) return CountPersMsg();
    PER.FROMCOUNT = 0;
    PER.TOCOUNT = 0;
    return CFromToMail(owner ? 1 : 0);
}

bool DeleteAliases(std::uint32_t id, std::uint8_t reportMode, long& deleted) {
    // Clearing PLI first keeps values of an earlier row out of the start position.
    PLI = PLINKBuffer{};
    PLI.PERSONID = id;
    PLINK.setFromBuffer(PLINKBuffer::PersonKey);
    // The error code is tested before the id, because PLI holds a row of interest only after a
    // successful read.
    for (PLINK.next(); rt::errorCode() == 0 && PLI.PERSONID == id; PLINK.next()) {
        if (!UppDat(PLINK, 3, reportMode)) return false;
        ++deleted;
    }
    return true;
}

bool MoveAliases(std::uint32_t from, std::uint32_t to, std::string_view fromString, std::uint8_t reportMode,
                 long& written) {
    // `fromString` must not be a view into PLI, which is cleared here and again below before the
    // string is used.
    PLI = PLINKBuffer{};
    PLI.PERSONID = from;
    PLINK.setFromBuffer(PLINKBuffer::PersonKey);
    for (PLINK.next(); rt::errorCode() == 0 && PLI.PERSONID == from; PLINK.next()) {
        // The id is what the walked key is positioned by, so the changed row leaves the range of
        // `from` and the loop ends at the first row with another id.
        PLI.PERSONID = to;
        if (!UppDat(PLINK, 2, reportMode)) return false;
        ++written;
    }
    // The old person's own string must stay known as an alias. If it is already in the table,
    // under whatever id, nothing is added: three moved rows give 3 writes then, and 4 when the
    // string is new.
    PLI = PLINKBuffer{};
    PLI.PERSONSTRING = fromString;
    PLINK.get(PLINKBuffer::StringKey);
    if (rt::errorCode() == 0) return true;
    // The buffer is built afresh after the failed lookup, so the added row has only the string and
    // the new id set.
    PLI = PLINKBuffer{};
    PLI.PERSONSTRING = fromString;
    PLI.PERSONID = to;
    if (!UppDat(PLINK, 1, reportMode)) return false;
    ++written;
    return true;
}

}  // namespace qy::maintenance
