// MailStatusPopup and MsgStatusPopup: Normal, Keep or Delete for a message or one of the levels
// above it. Each choice changes one record; the browses combine the levels when they colour rows.

#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/tables.h"
#include "program/browse/browse.h"

namespace {

// Holds the record whose key the caller put in the buffer, writes its status field, and tells
// whether that worked.
template <class Buffer>
bool writeStatus(rt::File& table, std::size_t key, Buffer& buffer, std::uint8_t Buffer::*field,
                 std::uint8_t status) {
    if (!HoldRec(table, key, 1, {})) return false;
    buffer.*field = status;
    return UppDat(table, 2, 7) == 1;
}

bool writeDatabase(std::uint8_t status) {
    FOR = ForumsBuffer{};
    FOR.ID = Mem.ForumNumber;
    if (!writeStatus(Forums, ForumsBuffer::ForumKey, FOR, &ForumsBuffer::DUMMY, status)) return false;
    Mem.ForumCheck = status;
    return true;
}

}  // namespace

std::uint8_t MailStatusPopup(std::uint8_t choice, std::uint32_t mailId, std::uint32_t personId,
                             std::uint8_t& status) {
    if (choice < 1 || choice > 9) return 0;
    status = static_cast<std::uint8_t>((choice - 1) % 3);
    bool written = false;
    if (choice <= 3) {
        MAI = MailBuffer{};
        MAI.MAILID = mailId;
        written = writeStatus(Mail, MailBuffer::IdKey, MAI, &MailBuffer::DUMMY, status);
    } else if (choice <= 6) {
        PER = PersonBuffer{};
        PER.PERSONID = personId;
        written = writeStatus(Person, PersonBuffer::PersonKey, PER, &PersonBuffer::DUMMY, status);
    } else {
        written = writeDatabase(status);
    }
    return written ? choice : 0;
}

std::uint8_t MsgStatusPopup(std::uint8_t choice, std::uint32_t msgNumber, std::uint32_t threadNumber,
                            std::uint32_t secSysId, std::uint8_t& status) {
    if (choice < 1 || choice > 12) return 0;
    status = static_cast<std::uint8_t>((choice - 1) % 3);
    bool written = false;
    if (choice <= 3) {
        MSG = MsgNmbrBuffer{};
        MSG.MSGNUMBER = msgNumber;
        written = writeStatus(MsgNmbr, MsgNmbrBuffer::IdKey, MSG, &MsgNmbrBuffer::DUMMY, status);
    } else if (choice <= 6) {
        THR = ThreadsBuffer{};
        THR.THREADNUMBER = threadNumber;
        written = writeStatus(Threads, ThreadsBuffer::ThreadKey, THR, &ThreadsBuffer::DUMMY, status);
    } else if (choice <= 9) {
        SEC = SectionsBuffer{};
        SEC.SECSYSID = secSysId;
        written = writeStatus(Sections, SectionsBuffer::SysIdKey, SEC, &SectionsBuffer::DUMMY, status);
    } else {
        written = writeDatabase(status);
    }
    return written ? choice : 0;
}
