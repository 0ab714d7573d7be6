#pragma once
// What the two message browses share (message_browse.cpp): their controls, list rows, the twin
// tables that set them apart (browse_mail.cpp, browse_msg_nmbr.cpp) and the window description
// (browse_window.cpp). All of it serves the browse's own thread.

#include <cstdint>
#include <span>

#include "runtime/core/queue.h"
#include "runtime/core/str.h"
#include "runtime/ui/builder.h"
#include "runtime/ui/window.h"

namespace qy::browse {

enum BrowseControl : int {
    kSheet = 1,
    kFirstTab = 2,  // tab n of the twin's table is kFirstTab + n - 1 (up to 9 tabs)
    kList = 20,
    kSplitter = 21,
    kText = 22,
    kCaption = 23,
    kPrevPage = 24,
    kNextPage = 25,
    kPrevHit = 26,
    kNextHit = 27,
    kHitCount = 28,
    kClose = 29,
    // The filter entries, each on its tab.
    kDateEntry = 30,
    kPairEntry = 31,
    kSenderEntry = 32,
    kReceiverEntry = 33,
    kKeyWordEntry = 34,
    kTopicEntry = 35,
    kMsgNoEntry = 36,
    kThreadEntry = 37,
    kSectionEntry = 38,
    // Forum: the current message's date, number and the number it replies to, above the text.
    kMsgDateField = 40,
    kMsgNumberField = 41,
    kRefMsgField = 42,
    kMsgDatePrompt = 43,
    kMsgNumberPrompt = 44,
    kRefMsgPrompt = 45,
    // The bookmark and the lookup buttons beside the entries.
    kBookmark = 60,
    kPairLookup = 61,
    kSenderLookup = 62,
    kReceiverLookup = 63,
    kKeyWordLookup = 64,
    kTopicLookup = 65,
    kThreadLookup = 66,
    kSectionLookup = 67,
};

// What a tab filters by; it decides the range, the row filter, the count and which filter value
// the tab set-up takes from the current row.
enum class Filter { None, Pair, Sender, Receiver, Thread, Section, KeyWord, Topic, Search };

struct TabDef {
    const char* text;
    const char* tip;
    int table;  // TABLE::...
    std::size_t key;
    Filter filter;
    const char* caption;  // the filter caption
    int entry;            // its filter entry; 0 none
    const char* entryTip;
};

// Where the twins differ, as data.
struct Twin {
    const char* name;  // procedure and registry name
    bool mail;
    const char* windowTitle;
    const char* help;
    int minWidth, minHeight;
    std::span<const TabDef> tabs;
    std::uint8_t openingTabItem;  // display item of the tab it opens on
    std::uint8_t openingTabLimit;
    std::uint8_t windowSlotLarge, windowSlotSmall;  // set A, by Mem.ScrRes 1 / 0
    std::uint8_t listSlot, listColumns, geometrySlot;
};

extern const Twin kMailTwin;
extern const Twin kForumTwin;

struct MailBrowseRow {
    std::int32_t DATE;
    long DATE_NFG, DATE_NBG, DATE_SFG, DATE_SBG;
    std::int32_t TIME;
    long TIME_NFG, TIME_NBG, TIME_SFG, TIME_SBG;
    rt::Str<50> SUBJECT;
    long SUBJECT_NFG, SUBJECT_NBG, SUBJECT_SFG, SUBJECT_SBG;
    rt::Str<95> FROMSTRING;
    long FROMSTRING_NFG, FROMSTRING_NBG, FROMSTRING_SFG, FROMSTRING_SBG;
    rt::Str<95> TOSTRING;
    long TOSTRING_NFG, TOSTRING_NBG, TOSTRING_SFG, TOSTRING_SBG;
    rt::Str<2> RECIPTYPE;
    std::uint32_t MAILID, FROMID, TOID, PAIRID;
    rt::Str<25> PAIRALPHA;
    std::uint8_t MAILCHECK, PAIRCHECK, CCRCHECK;
    rt::Str<255> POSITION;
};

struct MsgBrowseRow {
    rt::Str<50> HEADER;
    long HEADER_NFG, HEADER_NBG, HEADER_SFG, HEADER_SBG;
    rt::Str<50> FROMSTRING;
    long FROMSTRING_NFG, FROMSTRING_NBG, FROMSTRING_SFG, FROMSTRING_SBG;
    rt::Str<50> TOSTRING;
    long TOSTRING_NFG, TOSTRING_NBG, TOSTRING_SFG, TOSTRING_SBG;
    rt::Str<30> SECDESC;
    long SECDESC_NFG, SECDESC_NBG, SECDESC_SFG, SECDESC_SBG;
    std::int32_t DATE;
    std::uint32_t FROMID, TOID, SECSYSID, THREADNUMBER, MSGNUMBER, REFNUMBER;
    std::uint8_t MSGCHECK, THREADCHECK, SECTIONCHECK;
    rt::Str<255> POSITION;
};

// The filter values behind the entries and the counts of the views.
struct FilterValues {
    std::int32_t XMSGDATE = 0;  // typed on the Date tab (the mail browse's XMAILDATE)
    rt::Str<25> XPAIRALPHA, SAVEPAIRALPHA;
    rt::Str<25> XSENDERLN, SAVESLN, XSENDERFN;
    rt::Str<25> XRECEIVERLN, SAVERLN, XRECEIVERFN;
    rt::Str<40> XKEYWORD, SAVEKW, XTOPIC, SAVETOPIC;
    rt::Str<35> XSECTION, SAVESECTION;
    rt::Str<50> XTHRHEADER, SAVETHRHEADER;
    rt::Str<7> XMSGNUMBER;
    // Forum: the current message as the fields above the text show it.
    rt::Str<7> XMESSAGE, XREFMSG;
    std::int32_t XDATE = 0;
    std::uint32_t XMSGCOUNT = 0, XPAIRCOUNT = 0, XSENDCOUNT = 0, XRECEIVECOUNT = 0, XMAILBOXCOUNT = 0;
    std::uint32_t XKEYWORDCOUNT = 0, XTOPICCOUNT = 0, XSECTIONCOUNT = 0, XTHREADCOUNT = 0;
};

// The window's geometry in dialog units: the list's height, the splitter's top, the text box's
// height and top, and the top of the controls below it; kept in the twin's geometry slot.
struct Geometry {
    int listHeight = 90;
    int splitterTop = 0;
    int textHeight = 0;
    int textTop = 0;
    int bottom = 0;
};

// The list's top, the splitter's height and the room below the text box.
constexpr int kListTop = 18;
constexpr int kSplitterHeight = 4;
constexpr int kBelowText = 34;
constexpr int kMinList = 33;
constexpr int kMinText = 30;
// The forum browse's row of message fields between the splitter and the text box.
constexpr int kMessageFieldsHeight = 12;
inline int aboveText(const Twin& twin) { return twin.mail ? 0 : kMessageFieldsHeight; }

// Puts the forum browse's message fields in the row that starts at `top`.
void placeMessageFields(rt::Window& win, int top);

// The colour of a row from its status levels, the message's first and the database's last.
long RowColour(std::span<const std::uint8_t> levels, long keepColour, long deleteColour);

// The one design of both browses, run on the browse's thread.
void MessageBrowse(const Twin& twin);

rt::WindowDesc BrowseWindow(const Twin& twin, bool newsgroup, rt::Queue<MailBrowseRow>& mailRows,
                            rt::Queue<MsgBrowseRow>& msgRows, rt::Str<24000>& page, FilterValues& values,
                            long& hitCount);

}  // namespace qy::browse
