#pragma once
// Where the message browses stand, published for the windows that work beside them (the standard
// search, the thread tree, topic attachment, the message-set window, the person list). One
// process-wide copy per kind of browse: Context for the forum and newsgroup browse, MailContext
// for the mail browse. A browse stores its working copy on every change of its current row; the
// others fetch it, and the person list and the thread tree store a changed one before they post
// EVENT::GoToContext to the browse.
//
// Both stores start empty (numbers 0, texts blank) and live as long as the library. Any thread may
// call them with the runtime lock held; each call copies the whole group at once.

#include <cstddef>
#include <cstdint>

#include "runtime/core/str.h"

#pragma pack(push, 1)

// The forum and newsgroup browse's context.
struct MsgBrowseContext {
    std::uint8_t SORTORDER = 0;   // 1 number, 2 thread, 3 section, 4 sender, 5 receiver, 6 date,
                                  // 7 key word, 8 topic, 9 search result
    std::uint32_t MAXNUMBER = 0;  // the count in the browse's title
    std::uint32_t XMSGID = 0;     // the current message, MSG.MSGNUMBER
    rt::Str<10> XTHREADALPHA;
    std::uint32_t XTHREADNUMBER = 0;
    std::uint32_t XSECSYSID = 0;
    std::uint32_t XSENDID = 0;
    rt::Str<10> XSENDERALPHA;
    std::uint32_t XRECEIVEID = 0;
    rt::Str<10> XRECEIVERALPHA;
    std::uint32_t XSINDEXID = 0;  // the word of the key-word tab, WOR.WORDID
    std::uint32_t XTOPICSID = 0;  // the topic of the topic tab, COD.ID
};
static_assert(sizeof(MsgBrowseContext) == 63);
static_assert(offsetof(MsgBrowseContext, MAXNUMBER) == 1 && offsetof(MsgBrowseContext, XMSGID) == 5 &&
              offsetof(MsgBrowseContext, XTHREADALPHA) == 9 &&
              offsetof(MsgBrowseContext, XTHREADNUMBER) == 19 &&
              offsetof(MsgBrowseContext, XSECSYSID) == 23 && offsetof(MsgBrowseContext, XSENDID) == 27 &&
              offsetof(MsgBrowseContext, XSENDERALPHA) == 31 &&
              offsetof(MsgBrowseContext, XRECEIVEID) == 41 &&
              offsetof(MsgBrowseContext, XRECEIVERALPHA) == 45 &&
              offsetof(MsgBrowseContext, XSINDEXID) == 55 && offsetof(MsgBrowseContext, XTOPICSID) == 59);

// The mail browse's context.
struct MailBrowseContext {
    std::uint8_t SORTORDER = 0;  // 1 date, 2 subject, 3 partner, 4 sender, 5 receiver, 6 key word,
                                 // 7 topic, 8 search result
    std::uint32_t MAXNUMBER = 0;
    std::uint32_t XMAILID = 0;  // the current mail, MAI.MAILID
    rt::Str<25> XPAIRALPHA;
    std::uint32_t XPAIRID = 0;
    std::uint32_t XSENDID = 0;
    rt::Str<10> XSENDERALPHA;
    std::uint32_t XRECEIVEID = 0;
    rt::Str<10> XRECEIVERALPHA;
    std::uint32_t XSINDEXID = 0;
    std::uint32_t XTOPICSID = 0;
};
static_assert(sizeof(MailBrowseContext) == 74);
static_assert(offsetof(MailBrowseContext, MAXNUMBER) == 1 && offsetof(MailBrowseContext, XMAILID) == 5 &&
              offsetof(MailBrowseContext, XPAIRALPHA) == 9 && offsetof(MailBrowseContext, XPAIRID) == 34 &&
              offsetof(MailBrowseContext, XSENDID) == 38 && offsetof(MailBrowseContext, XSENDERALPHA) == 42 &&
              offsetof(MailBrowseContext, XRECEIVEID) == 52 &&
              offsetof(MailBrowseContext, XRECEIVERALPHA) == 56 &&
              offsetof(MailBrowseContext, XSINDEXID) == 66 && offsetof(MailBrowseContext, XTOPICSID) == 70);

#pragma pack(pop)

// Operation 2 stores the caller's group of `length` bytes (its first 63 or 74; a shorter group is
// padded with blanks); operation 3 copies the store into it, cut or padded with blanks to
// `length`. Any other operation does nothing.
void Context(std::uint8_t operation, std::size_t length, void* group);
void MailContext(std::uint8_t operation, std::size_t length, void* group);

inline void Context(std::uint8_t operation, MsgBrowseContext& group) {
    Context(operation, sizeof group, &group);
}
inline void MailContext(std::uint8_t operation, MailBrowseContext& group) {
    MailContext(operation, sizeof group, &group);
}
