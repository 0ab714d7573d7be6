#pragma once
// The message browses and what they are made of: the text pager, the status marking, the phrase
// positions, and the two browse windows (BrowseMail for mail databases, BrowseMsgNmbr for forum
// and newsgroup databases). Every procedure here runs on the calling thread, the runtime lock
// held; the pager's state is per thread (a browse's thread serves one browse), beside the
// thread's TXT.MsgText memo that the hit builders read.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/core/queue.h"
#include "runtime/core/str.h"

// A hit: one stretch of the loaded text, 1-based and inclusive, in ascending order of STARTPOS.
struct WordPosRow {
    std::int32_t STARTPOS;
    std::int32_t ENDPOS;
};
using WordPosQueue = rt::Queue<WordPosRow>;

// One word of a phrase, in phrase order, upper case as the word index stores words.
struct PhraseWordRow {
    rt::Str<40> WSWORD;
    std::int16_t FILTERED;
};
using PhraseWordQueue = rt::Queue<PhraseWordRow>;

// ---------------------------------------------------------------------------------------------
// The text pager. A stored text holds up to 64,000 characters and the browse's text box 24,000,
// so a long text is shown in pages: the first ends with " ..........<MORE>>", the later ones begin
// with "<CONTINUED>> " CR LF (15 characters). The window values say which stretch of the loaded
// text a page shows: position p of the text stands at p - pageOffset on the page.
//
// Mode 1 reads text `textNumber` (MsgText must be open), puts "Subject: " and the subject with an
// empty line in front of it when the subject is not blank, and delivers the one page (result 0,
// pageCount untouched) or page 1 (result 1, pageCount 2 or 3). The thread's TXT.MsgText holds the
// loaded text afterwards, subject line included. Mode 2 delivers page 1 of the last load again,
// mode 3 page 2 (when pageCount is 2 or 3), mode 4 page 3 (when the last load has a third page);
// otherwise they change nothing and return 0.
//
// A text is paged in three whenever its second page would not fit the box: every character of it
// is on exactly one page, except the blank (or the character) at each cut.
std::uint8_t ShowMsgText(std::uint8_t mode, std::uint32_t textNumber, std::uint8_t& pageCount, char* pageText,
                         std::size_t pageLength, std::int32_t& pageEnd, std::int32_t& pageStart,
                         std::int32_t& pageOffset, std::string_view subject);
template <std::size_t N>
std::uint8_t ShowMsgText(std::uint8_t mode, std::uint32_t textNumber, std::uint8_t& pageCount,
                         rt::Str<N>& pageText, std::int32_t& pageEnd, std::int32_t& pageStart,
                         std::int32_t& pageOffset, std::string_view subject) {
    return ShowMsgText(mode, textNumber, pageCount, pageText.data(), N, pageEnd, pageStart, pageOffset,
                       subject);
}

// The characters the box of a browse holds.
constexpr std::size_t kPageChars = 24'000;

// ---------------------------------------------------------------------------------------------
// Status marking: choice 1-3 the mail (message), 4-6 the person (thread), 7-9 the mail database
// (section), and for MsgStatusPopup 10-12 the forum or newsgroup database; within each group
// status 0 Normal, 1 Keep, 2 Delete. `status` receives the new status. Only the chosen target's
// identifier is used; its record is held (one second) and written with the system's reports.
// Returns the choice when written, 0 when not (Mem.ForumCheck then keeps its value). The tables of
// the targets must be open (Forums for the database).
std::uint8_t MailStatusPopup(std::uint8_t choice, std::uint32_t mailId, std::uint32_t personId,
                             std::uint8_t& status);
std::uint8_t MsgStatusPopup(std::uint8_t choice, std::uint32_t msgNumber, std::uint32_t threadNumber,
                            std::uint32_t secSysId, std::uint8_t& status);

// ---------------------------------------------------------------------------------------------
// Phrase positions: empties `hits` and adds one row per occurrence of the phrase's words one after
// the other in `text` (only its first `length` characters without trailing blanks count), cut into
// words with the word index's character tables (StartWordHash, InWordHash, EndWordHash). A word
// that breaks a partial match is tried again as the phrase's first word.
void PhraseSearch(WordPosQueue& hits, const char* text, std::size_t length, const PhraseWordQueue& phrase);

// ---------------------------------------------------------------------------------------------
// The message browses, thread procedures without arguments that the frame's action 7 starts once
// for the active database: BrowseMail for a mail database, BrowseMsgNmbr for a forum or
// newsgroup database. Each registers under its name in "NotToolsGroup", lists the database's
// messages in page-loaded lists by the tab chosen (mail 8 tabs, forum and newsgroup 9, the
// Section tab hidden in a newsgroup database), colours rows by every status level, marks statuses
// with Delete, Shift+D, Shift+K and Shift+N, shows the count in its title and the current
// message's text below a splitter, and publishes where it stands (browse_context.h). Opened on a
// database marked for deletion it asks whether to delete it; Yes hands it to the frame. It posts
// EVENT::BrowseHasRows or EVENT::BrowseEmpty to the frame as its list fills or empties, and
// EVENT::BrowseEmpty when it closes.
void BrowseMail();
void BrowseMsgNmbr();

// The frame's navigation button that a list key stands for in the windows beside a browse (the
// thread tree, the topic tree): Up, Down, Page Up, Page Down, Ctrl+Page Up, Ctrl+Page Down; 0 for
// any other key.
int NavigationButton(int key);
