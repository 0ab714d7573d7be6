#pragma once
// The walk over a message set: the messages that share a scope's property with the browse's
// current message (sender, receiver, thread or mail partner, section, database), or the entries of
// the browse's key word, its topic, or the last search result. The export writer, the print engine
// and the topic and status engine all walk with it, one message per call.
//
// Scopes: 1 the current message alone, 2 its sender's, 3 its receiver's, 4 its thread's (mail:
// its partner's), 5 its section's (not in mail databases), 6 the whole database, 7 the word of the
// browse's key-word tab, 8 its topic, 9 the Search table. Orders: forum and newsgroup scopes 2, 3
// and 8 newest first, 4 and 5 lowest number first, 6 oldest first; every mail scope oldest first;
// 7 in posting order; 9 highest id first.
//
// The walk works on the calling thread's buffers and key positions, and needs the message tables
// of the active database open (MsgNmbr or Mail, Threads for scope 5, MasIdx, SIndex, Search).

#include <cstdint>
#include <string_view>

#include "library/tables/browse_context.h"
#include "runtime/core/str.h"

namespace qy::tables {

// Sort names and file names compare without regard to case and trailing blanks.
bool SameNoCase(std::string_view a, std::string_view b);

// Whether `date` lies in from..to, both ends included; always true without a range.
inline bool InMessageSetRange(bool useRange, long date, long from, long to) {
    return !useRange || (date >= from && date <= to);
}

class MessageSetWalk {
  public:
    // How scope 4 of a forum or newsgroup database tells the thread: by its number alone (export,
    // printing) or by sort name and number (topics and statuses).
    enum class ThreadMatch { Number, AlphaAndNumber };

    enum class Step {
        Message,  // the next message of the set is in MSG or MAI
        Gone,     // an entry of scope 7, 8 or 9 whose message is gone: call again
        End,      // the set is done
    };

    // Fetches the browse context of the database type (1 forum, 2 mail, 3 newsgroup) and reads the
    // current message into MSG or MAI; false when it cannot be read.
    bool readCurrent(std::uint8_t type, std::uint32_t id);

    // Takes the key values from the current message (just read) and positions the scope's key;
    // false for a scope the type does not have (1, 5 of mail, or out of range).
    bool start(std::uint8_t scope, ThreadMatch match = ThreadMatch::Number);

    Step next();

    std::uint8_t type() const { return type_; }
    std::uint8_t scope() const { return scope_; }
    // The current message's section (scope 5 read it; 0 when its thread is gone).
    std::uint32_t group() const { return group_; }
    const MsgBrowseContext& context() const { return context_; }
    const MailBrowseContext& mailContext() const { return mailContext_; }

  private:
    bool readById(std::uint32_t id);

    std::uint8_t type_ = 0;
    std::uint8_t scope_ = 0;
    ThreadMatch match_ = ThreadMatch::Number;
    MsgBrowseContext context_{};
    MailBrowseContext mailContext_{};
    rt::Str<25> alpha_;
    std::uint32_t group_ = 0;
};

}  // namespace qy::tables
