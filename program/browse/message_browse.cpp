// The message browse, one design for BrowseMail and BrowseMsgNmbr: the twin's tabs over a
// page-loaded list of the message table (or of the key-word, topic and search tables that point
// into it), rows coloured by every status level, the status keys, the count in the title, the
// current message's text below a splitter, and the context published for the windows beside it.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "library/tables/browse_context.h"
#include "library/tables/catalogue.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/topics.h"
#include "library/tables/window_pos.h"
#include "library/tables/window_services.h"
#include "program/browse/browse.h"
#include "program/browse/browse_navigation.h"
#include "program/browse/browse_window.h"
#include "program/browse/lookups.h"
#include "program/browse/message_text.h"
#include "program/browse/standard_search.h"
#include "program/browse/thread_tree.h"
#include "program/frame/frame_controls.h"
#include "runtime/core/error.h"
#include "runtime/core/keys.h"
#include "runtime/core/thread.h"
#include "runtime/ui/input.h"
#include "runtime/ui/page_browse.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"
#include "program/browse/word_search_tab.h"

namespace qy::browse {

namespace {

// The frame's navigation buttons, which the browse switches and the frame forwards to it.
constexpr int kPrevFilterButton = frame::kPrevFilter;
constexpr int kFilterByRowButton = frame::kFilterByRow;
constexpr int kNextFilterButton = frame::kNextFilter;
// Upper end of the button range that navigationButtons switches as one block from
// kPrevFilterButton on.
constexpr int kLastNavigationButton = frame::kLastForwarded;

// The Mem.ForumType value that turns the forum browse into a newsgroup browse: another title, tab
// 3 hidden, and tab 3 refused as the opening tab.
constexpr std::uint8_t kNewsgroup = 3;

// The state of one open browse, passed to nearly every function here. It lives on the stack of
// MessageBrowse and refers to locals declared there before it, so it owns neither the window, the
// row queues nor the text display.
struct Browse {
    Browse(const Twin& t, rt::Window& w, TextDisplay& d) : twin(t), win(w), text(d) {}

    const Twin& twin;
    rt::Window& win;
    bool newsgroup = false;
    // Both queues are set right after construction and before open(b), but fill loads just the one
    // that belongs to the twin.
    rt::Queue<MailBrowseRow>* mailRows = nullptr;
    rt::Queue<MsgBrowseRow>* msgRows = nullptr;
    FilterValues* values = nullptr;
    // Points at the variable the window was built with; showText writes it and then redisplays the
    // control.
    long* hitCount = nullptr;
    // Both contexts exist in each browse. The accessors below pick the twin's own, so the shared
    // code need not ask which one it is.
    MailBrowseContext mailContext;
    MsgBrowseContext msgContext;
    TextDisplay& text;  // its page is the text box's variable
    SearchMarking marking;
    FindPause findPause;
    bool treeOpen = false;
    rt::BrowseRange range;
    // Asks for the hits of the standard search to be marked. showCurrentText uses it for one
    // showing and clears it.
    bool foundMode = false;
    bool seekCurrent = false;  // the next page makes the current message's row current
    std::int32_t tabColour = rt::color::None, normalTabColour = rt::color::None;
    std::int32_t keepColour = rt::color::None, deleteColour = rt::color::None;
    // Set at the end of open(b). Until then layout and followVisibleRows do not fill the list,
    // because it has not been set up yet.
    bool activated = false;
    Geometry geometry;
    // The window size that layout last worked for, so that a repeated size event costs nothing.
    int laidOutWidth = 0, laidOutHeight = 0;
    // Null until MessageBrowse has built the navigation; publish tests for that.
    Navigation* navigation = nullptr;
    WordSearch wordSearch;  // the word-index search, kept for the browse's life

    // These accessors return references: callers assign through them as well as read, as in
    // `b.sortOrder() = 1`.
    std::uint8_t& sortOrder() { return twin.mail ? mailContext.SORTORDER : msgContext.SORTORDER; }
    std::uint32_t& maxNumber() { return twin.mail ? mailContext.MAXNUMBER : msgContext.MAXNUMBER; }
    std::uint32_t& currentId() { return twin.mail ? mailContext.XMAILID : msgContext.XMSGID; }
    std::uint32_t& sendId() { return twin.mail ? mailContext.XSENDID : msgContext.XSENDID; }
    rt::Str<10>& senderAlpha() { return twin.mail ? mailContext.XSENDERALPHA : msgContext.XSENDERALPHA; }
    std::uint32_t& receiveId() { return twin.mail ? mailContext.XRECEIVEID : msgContext.XRECEIVEID; }
    rt::Str<10>& receiverAlpha() {
        return twin.mail ? mailContext.XRECEIVERALPHA : msgContext.XRECEIVERALPHA;
    }
    std::uint32_t& sindexId() { return twin.mail ? mailContext.XSINDEXID : msgContext.XSINDEXID; }
    std::uint32_t& topicsId() { return twin.mail ? mailContext.XTOPICSID : msgContext.XTOPICSID; }

    // SORTORDER counts from 1: 3 picks tabs[2]. A 0 or a number beyond the last tab falls back to
    // tabs[0], so the result is valid as long as the twin has a tab.
    const TabDef& tab() const {
        const std::uint8_t n = twin.mail ? mailContext.SORTORDER : msgContext.SORTORDER;
        return twin.tabs[n >= 1 && n <= twin.tabs.size() ? n - 1 : 0];
    }
    rt::File& messages() const { return twin.mail ? Mail : MsgNmbr; }
    std::size_t rows() const { return twin.mail ? mailRows->records() : msgRows->records(); }
};

// The value starts at 0, so a setting that Konfig leaves untouched reads as 0.
std::int32_t displayItem(std::uint8_t item) {
    std::int32_t value = 0;
    Konfig(8, item, value);
    return value;
}

// Cuts blanks at the end and no others; a text of blanks alone becomes empty.
std::string clipped(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

// ---------------------------------------------------------------------------------------------
// Records by identifier. A record that cannot be read reads as an empty one.

bool readMessage(const Browse& b, std::uint32_t id) {
    // The buffer is cleared before the key is set and again when the read fails. A caller that
    // ignores the result therefore sees empty fields and not those of the message read before.
    if (b.twin.mail) {
        MAI = MailBuffer{};
        MAI.MAILID = id;
        Mail.get(MailBuffer::IdKey);
        if (rt::errorCode() == 0) return true;
        MAI = MailBuffer{};
    } else {
        MSG = MsgNmbrBuffer{};
        MSG.MSGNUMBER = id;
        MsgNmbr.get(MsgNmbrBuffer::IdKey);
        if (rt::errorCode() == 0) return true;
        MSG = MsgNmbrBuffer{};
    }
    return false;
}

bool readPerson(std::uint32_t id) {
    PER = PersonBuffer{};
    PER.PERSONID = id;
    Person.get(PersonBuffer::PersonKey);
    // Identifier 0 means nobody, even if the table should hold such a record. The other readers
    // here make no such test.
    if (id != 0 && rt::errorCode() == 0) return true;
    PER = PersonBuffer{};
    return false;
}

bool readThread(std::uint32_t number) {
    THR = ThreadsBuffer{};
    THR.THREADNUMBER = number;
    Threads.get(ThreadsBuffer::ThreadKey);
    if (rt::errorCode() == 0) return true;
    THR = ThreadsBuffer{};
    return false;
}

bool readSection(std::uint32_t sysId) {
    SEC = SectionsBuffer{};
    SEC.SECSYSID = sysId;
    Sections.get(SectionsBuffer::SysIdKey);
    if (rt::errorCode() == 0) return true;
    SEC = SectionsBuffer{};
    return false;
}

// ---------------------------------------------------------------------------------------------
// Rows.

// What the rows of one page read, each record once a page: the owner of a mail database stands
// in nearly every mail, and a forum's few sections in many messages. Each read leaves the record
// in the thread's buffer, as a read of the table does.
struct PageReads {
    // Keeps whether the record was found next to its copy, so a missing record is looked for just
    // once a page as well.
    template <class Buffer>
    using Cache = std::unordered_map<std::uint32_t, std::pair<bool, Buffer>>;
    Cache<PersonBuffer> persons;
    Cache<ThreadsBuffer> threads;
    Cache<SectionsBuffer> sections;

    // `buffer` must be the very buffer that `reader` fills, as PER is for readPerson: its content
    // is copied into the cache straight after the read.
    template <class Buffer>
    static bool read(Cache<Buffer>& cache, std::uint32_t id, Buffer& buffer, bool (*reader)(std::uint32_t)) {
        auto it = cache.find(id);
        if (it == cache.end()) {
            const bool found = reader(id);
            it = cache.emplace(id, std::pair<bool, Buffer>{found, buffer}).first;
        }
        // Needed when the record comes from the cache, since the buffer then still holds whatever
        // was read last.
        buffer = it->second.second;
        return it->second.first;
    }
    bool person(std::uint32_t id) { return read(persons, id, PER, readPerson); }
    bool thread(std::uint32_t number) { return read(threads, number, THR, readThread); }
    bool section(std::uint32_t sysId) { return read(sections, sysId, SEC, readSection); }
};

// The mail browse's sender and receiver text.
std::string mailName(const PersonBuffer& p) {
    // With last name A, first name B and address C the text is "A,B C"; without the first name it
    // is "A C"; without the last name it is C alone, even if a first name is there.
    const std::string last = clipped(p.LASTNAME), first = clipped(p.FIRSTNAME), address = clipped(p.ADDRESS);
    if (last.empty()) return address;
    if (first.empty()) return last + " " + address;
    return last + "," + first + " " + address;
}

// The forum browse's: all three parts whatever they hold; a person that is not there, blank.
std::string forumName(bool found, const PersonBuffer& p) {
    // A person who is found but has three blank parts still gives ", ", which tells that row from
    // one whose person is missing.
    if (!found) return "";
    return clipped(p.LASTNAME) + "," + clipped(p.FIRSTNAME) + " " + clipped(p.ADDRESS);
}

// The same "nn description" form that the section lookup compares typed text with: section 7 gives
// "07", a blank and the description.
std::string sectionText(bool found, const SectionsBuffer& s) {
    if (!found) return "";
    char number[8];
    std::snprintf(number, sizeof number, "%02u", static_cast<unsigned>(s.SECTIONNUMBER));
    return std::string(number) + " " + clipped(s.DESCRIPTION);
}

}  // namespace

// A keep (1) of a level protects against a delete (2) of every wider level: levels run from the
// message out to the database.
long RowColour(std::span<const std::uint8_t> levels, long keepColour, long deleteColour) {
    // Levels {1, 2, 0} give the keep colour, because the keep at the message comes before the
    // delete further out. {0, 2, 1} give the delete colour, because the delete is met first. With
    // neither mark the result is None.
    bool keptBelow = false;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (levels[i] == 2 && !keptBelow) return deleteColour;
        if (levels[i] == 1) keptBelow = true;
    }
    return keptBelow ? keepColour : rt::color::None;
}

namespace {

// The colour goes to the normal foreground and the selected background of a column.
void paint(long colour, long& fg, long& bg, long& sfg, long& sbg) {
    fg = sbg = colour;
    bg = sfg = rt::color::None;
}

void colourMail(const Browse& b, MailBrowseRow& r) {
    // The order matters to RowColour: message, mail partner, database. Mem.ForumCheck is read in
    // open(b) before the first page is filled.
    const std::uint8_t levels[] = {r.MAILCHECK, r.PAIRCHECK, Mem.ForumCheck};
    const long c = RowColour(levels, b.keepColour, b.deleteColour);
    paint(c, r.DATE_NFG, r.DATE_NBG, r.DATE_SFG, r.DATE_SBG);
    paint(c, r.TIME_NFG, r.TIME_NBG, r.TIME_SFG, r.TIME_SBG);
    paint(c, r.SUBJECT_NFG, r.SUBJECT_NBG, r.SUBJECT_SFG, r.SUBJECT_SBG);
    paint(c, r.FROMSTRING_NFG, r.FROMSTRING_NBG, r.FROMSTRING_SFG, r.FROMSTRING_SBG);
    paint(c, r.TOSTRING_NFG, r.TOSTRING_NBG, r.TOSTRING_SFG, r.TOSTRING_SBG);
}

void colourMsg(const Browse& b, MsgBrowseRow& r) {
    // One level more than for mail: message, thread, section, database, from the narrowest to the
    // widest.
    const std::uint8_t levels[] = {r.MSGCHECK, r.THREADCHECK, r.SECTIONCHECK, Mem.ForumCheck};
    const long c = RowColour(levels, b.keepColour, b.deleteColour);
    paint(c, r.HEADER_NFG, r.HEADER_NBG, r.HEADER_SFG, r.HEADER_SBG);
    paint(c, r.FROMSTRING_NFG, r.FROMSTRING_NBG, r.FROMSTRING_SFG, r.FROMSTRING_SBG);
    paint(c, r.TOSTRING_NFG, r.TOSTRING_NBG, r.TOSTRING_SFG, r.TOSTRING_SBG);
    paint(c, r.SECDESC_NFG, r.SECDESC_NBG, r.SECDESC_SFG, r.SECDESC_SBG);
}

// The row of the message in MAI.
MailBrowseRow mailRow(const Browse& b, const std::string& position, PageReads& reads) {
    MailBrowseRow r{};
    // The row is built from a copy, which goes back into MAI at the end, so the caller finds the
    // buffer as it was.
    const MailBuffer m = MAI;
    r.DATE = m.DATE;
    r.TIME = m.TIME;
    r.SUBJECT = m.SUBJECT;
    r.PAIRID = m.PAIRID;
    r.MAILID = m.MAILID;
    r.FROMID = m.FROMID;
    r.TOID = m.TOID;
    r.RECIPTYPE = m.RECIPTYPE;
    r.MAILCHECK = m.DUMMY;
    r.CCRCHECK = m.CCR;
    // The three person reads share PER, so what a row needs from one must be taken before the next
    // read replaces it.
    reads.person(m.PAIRID);
    r.PAIRCHECK = PER.DUMMY;
    reads.person(m.FROMID);
    r.FROMSTRING = mailName(PER);
    reads.person(m.TOID);
    r.TOSTRING = mailName(PER);
    r.POSITION = position;
    colourMail(b, r);
    MAI = m;
    return r;
}

// The row of the message in MSG.
MsgBrowseRow msgRow(const Browse& b, const std::string& position, PageReads& reads) {
    MsgBrowseRow r{};
    const MsgNmbrBuffer m = MSG;
    r.DATE = m.DATE;
    r.FROMID = m.FROMID;
    r.TOID = m.TOID;
    r.SECSYSID = m.SECSYSID;
    r.THREADNUMBER = m.THREADNUMBER;
    r.MSGNUMBER = m.MSGNUMBER;
    r.REFNUMBER = m.REFNUMBER;
    r.MSGCHECK = m.DUMMY;
    reads.thread(m.THREADNUMBER);
    r.HEADER = THR.HEADING;
    r.THREADCHECK = THR.DUMMY;
    // `found` has to be taken anew for each read: forumName and sectionText leave the text blank
    // for a missing record, which the buffer alone would not show.
    bool found = reads.person(m.FROMID);
    r.FROMSTRING = forumName(found, PER);
    found = reads.person(m.TOID);
    r.TOSTRING = forumName(found, PER);
    found = reads.section(m.SECSYSID);
    r.SECDESC = sectionText(found, SEC);
    r.SECTIONCHECK = SEC.DUMMY;
    r.POSITION = position;
    colourMsg(b, r);
    MSG = m;
    return r;
}

// ---------------------------------------------------------------------------------------------
// The view of a tab: its table, range, row filter and count.

rt::File& tableOf(const TabDef& t) {
    switch (t.table) {
        case TABLE::Mail:
            return Mail;
        case TABLE::MasIdx:
            return MasIdx;
        case TABLE::SIndex:
            return SIndex;
        case TABLE::Search:
            return Search;
        default:
            return MsgNmbr;
    }
}

// Must stay in step with tableOf: fill hands the table and this buffer to the list in one call,
// and the list leaves each offered record here for `wanted`.
void* bufferOf(const TabDef& t) {
    switch (t.table) {
        case TABLE::Mail:
            return &MAI;
        case TABLE::MasIdx:
            return &MAS;
        case TABLE::SIndex:
            return &SIN;
        case TABLE::Search:
            return &SEA;
        default:
            return &MSG;
    }
}

// The range of the tab's key; false for a tab whose view is the whole table.
bool rangeOf(Browse& b, rt::BrowseRange& r) {
    // Builds the range from an empty record in which the leading fields of the tab's key are
    // filled in. The last argument of keyRange is the number of those fields: 2 for a name with
    // its identifier, 1 for an identifier alone.
    const TabDef& t = b.tab();
    switch (t.filter) {
        case Filter::Pair: {
            // No partner chosen: the tab runs over the whole table, and viewCount then takes the
            // table's record count to match.
            if (!b.mailContext.XPAIRID) return false;
            MailBuffer m{};
            m.PAIRALPHA = b.mailContext.XPAIRALPHA;
            m.PAIRID = b.mailContext.XPAIRID;
            r = rt::keyRange(Mail.def(), t.key, &m, 2);
            return true;
        }
        case Filter::Sender:
        case Filter::Receiver: {
            // Sender and receiver differ just in the fields they fill, so one branch serves both,
            // for either table.
            const bool sender = t.filter == Filter::Sender;
            const std::uint32_t id = sender ? b.sendId() : b.receiveId();
            if (!id) return false;
            const rt::Str<10> alpha = sender ? b.senderAlpha() : b.receiverAlpha();
            if (b.twin.mail) {
                MailBuffer m{};
                (sender ? m.FROMALPHA : m.TOALPHA) = alpha;
                (sender ? m.FROMID : m.TOID) = id;
                r = rt::keyRange(Mail.def(), t.key, &m, 2);
            } else {
                MsgNmbrBuffer m{};
                (sender ? m.FROMALPHA : m.TOALPHA) = alpha;
                (sender ? m.FROMID : m.TOID) = id;
                r = rt::keyRange(MsgNmbr.def(), t.key, &m, 2);
            }
            return true;
        }
        case Filter::Thread: {
            if (!b.msgContext.XTHREADNUMBER) return false;
            MsgNmbrBuffer m{};
            m.THREADALPHA = b.msgContext.XTHREADALPHA;
            m.THREADNUMBER = b.msgContext.XTHREADNUMBER;
            r = rt::keyRange(MsgNmbr.def(), t.key, &m, 2);
            return true;
        }
        // Unlike the cases above, this one has no test for identifier 0: the tab is ranged
        // whatever the section.
        case Filter::Section: {
            MsgNmbrBuffer m{};
            m.SECSYSID = b.msgContext.XSECSYSID;
            r = rt::keyRange(MsgNmbr.def(), t.key, &m, 1);
            return true;
        }
        // Without a word the range is that of word 0, and `wanted` refuses its rows. The view
        // comes up empty, and that is what leads fill to lookupOnEmptyTab.
        case Filter::KeyWord: {
            MasIdxBuffer m{};
            m.WORDID = b.sindexId();
            r = rt::keyRange(MasIdx.def(), t.key, &m, 1);
            return true;
        }
        // Handled like the key word: topic 0 gives an empty view, and so the question for a topic.
        case Filter::Topic: {
            SIndexBuffer m{};
            m.ID = b.topicsId();
            r = rt::keyRange(SIndex.def(), t.key, &m, 1);
            return true;
        }
        default:
            return false;
    }
}

// Whether the record the list offers belongs in the view; the key-word, topic and search rows
// also read their message, which must exist.
bool wanted(Browse& b) {
    // Judges the record the list has just put into the table's buffer. Where an identifier is set
    // it is compared again here, in addition to the range.
    const TabDef& t = b.tab();
    switch (t.filter) {
        case Filter::Pair:
            return !b.mailContext.XPAIRID || MAI.PAIRID == b.mailContext.XPAIRID;
        case Filter::Sender:
            if (!b.sendId()) return true;
            return b.twin.mail ? MAI.FROMID == b.sendId() : MSG.FROMID == b.sendId();
        case Filter::Receiver:
            if (!b.receiveId()) return true;
            return b.twin.mail ? MAI.TOID == b.receiveId() : MSG.TOID == b.receiveId();
        case Filter::Thread:
            return !b.msgContext.XTHREADNUMBER || MSG.THREADNUMBER == b.msgContext.XTHREADNUMBER;
        case Filter::Section:
            return !b.msgContext.XSECSYSID || MSG.SECSYSID == b.msgContext.XSECSYSID;
        case Filter::KeyWord:
            // The order of the tests matters. The message is read last, when the index entry is
            // known to fit, and that read leaves it in MAI or MSG, from where mailRow or msgRow
            // then builds the row.
            return b.sindexId() && MAS.WORDID == b.sindexId() && readMessage(b, MAS.SYSID);
        case Filter::Topic:
            return b.topicsId() && SIN.ID == b.topicsId() && readMessage(b, SIN.MSGNUMBER);
        // The search table holds identifiers of messages; an entry whose message cannot be read
        // gets no row.
        case Filter::Search:
            return readMessage(b, SEA.ID);
        default:
            return true;
    }
}

// A negative count becomes 0 before the cast; -1 would otherwise turn into 4294967295.
std::uint32_t records(rt::File& f) { return static_cast<std::uint32_t>(std::max(0L, f.records())); }

// The count of the current view, from the tables' record counts and the stored counters.
std::uint32_t viewCount(Browse& b) {
    // The numbers are not counted row by row. An index or search entry that `wanted` refuses
    // because its message is gone is therefore still part of the count.
    const FilterValues& v = *b.values;
    switch (b.tab().filter) {
        case Filter::Pair:
            return b.mailContext.XPAIRID ? v.XPAIRCOUNT : records(Mail);
        case Filter::Sender:
            return b.sendId() ? v.XSENDCOUNT : records(b.messages());
        case Filter::Receiver:
            return b.receiveId() ? v.XRECEIVECOUNT : records(b.messages());
        case Filter::Thread:
            return b.msgContext.XTHREADNUMBER ? v.XTHREADCOUNT : records(MsgNmbr);
        case Filter::Section:
            return v.XSECTIONCOUNT;
        case Filter::KeyWord:
            return b.sindexId() ? v.XKEYWORDCOUNT : 0;
        case Filter::Topic:
            return b.topicsId() ? v.XTOPICCOUNT : 0;
        case Filter::Search:
            return records(Search);
        default:
            return records(b.messages());
    }
}

// Besides the title this sets the count in the context, so it has to run before publish if the
// other windows are to get the new number.
void retitle(Browse& b) {
    b.values->XMSGCOUNT = viewCount(b);
    b.maxNumber() = b.values->XMSGCOUNT;
    const std::string count = std::to_string(b.values->XMSGCOUNT);
    const std::string name = clipped(Mem.Description.view());
    std::string title;
    if (b.twin.mail)
        title = " Mail database: " + name + " [" + count + "]";
    else
        title = std::string(b.newsgroup ? " Newsgroup database: " : " Forum database: ") + name +
                " Messages [" + count + "]";
    b.win.setProp(0, rt::prop::Text, title);
}

// The filters whose value can be taken from a message, which filterFromMessage does. Key word,
// topic and search are not among them, so on those tabs the previous and next filter buttons are
// disabled.
bool hasFilterValues(Filter f) {
    return f == Filter::Pair || f == Filter::Sender || f == Filter::Receiver || f == Filter::Thread ||
           f == Filter::Section;
}

// ---------------------------------------------------------------------------------------------
// The current message.

void publish(Browse& b) {
    if (b.twin.mail)
        MailContext(2, b.mailContext);
    else
        Context(2, b.msgContext);
    // Posted to this browse's own loop, which answers it with FollowInThreadTree; without an open
    // tree there is nobody to follow.
    if (b.treeOpen) rt::post(EVENT::ThreadChanged);
    if (b.navigation) b.navigation->published();
}

// What the text box, its buttons and the hit count show.
void showText(Browse& b) {
    const TextDisplay& d = b.text;
    // The new page is displayed before the selection is set, so that the selection applies to the
    // text now in the box.
    rt::DISPLAY(kText);
    b.win.setProp(kText, rt::prop::SelStart, d.selStart);
    b.win.setProp(kText, rt::prop::SelEnd, d.selEnd);
    b.win.setProp(kPrevPage, rt::prop::Hide, d.pageButtonsShown ? 0 : 1);
    b.win.setProp(kNextPage, rt::prop::Hide, d.pageButtonsShown ? 0 : 1);
    b.win.setProp(kPrevPage, rt::prop::Disable, d.prevPageEnabled ? 0 : 1);
    b.win.setProp(kNextPage, rt::prop::Disable, d.nextPageEnabled ? 0 : 1);
    for (int c : {kPrevHit, kNextHit, kHitCount}) b.win.setProp(c, rt::prop::Hide, d.hitButtonsShown ? 0 : 1);
    b.win.setProp(kPrevHit, rt::prop::Disable, d.prevHitEnabled ? 0 : 1);
    b.win.setProp(kNextHit, rt::prop::Disable, d.nextHitEnabled ? 0 : 1);
    *b.hitCount = static_cast<long>(d.hits.records());
    rt::DISPLAY(kHitCount);
}

// The text box takes the page's selection from the user before a hit step.
void readSelection(Browse& b) {
    b.text.selStart = b.win.prop(kText, rt::prop::SelStart).num();
    b.text.selEnd = b.win.prop(kText, rt::prop::SelEnd).num();
}

// Rows count from 1, and 0 means no current row. A row number beyond the queue also gives 0, so a
// result other than 0 can be used as an index into the queue.
std::size_t currentRow(const Browse& b) {
    const int row = rt::TC_PROP_BRW(kList, rt::brw::CurrentRow);
    return row >= 1 && static_cast<std::size_t>(row) <= b.rows() ? static_cast<std::size_t>(row) : 0;
}

// `row` must lie between 1 and rows(); callers test for 0 before they come here.
std::uint32_t rowId(const Browse& b, std::size_t row) {
    return b.twin.mail ? (*b.mailRows)[row].MAILID : (*b.msgRows)[row].MSGNUMBER;
}

void showCurrentText(Browse& b) {
    const std::size_t row = currentRow(b);
    if (!row) {
        b.text.clear();
        showText(b);
        return;
    }
    // Decides which hits get marked. A message that the standard search found takes precedence
    // over the tab's own key word or search result.
    HitSource source = HitSource::None;
    if (b.foundMode)
        source = HitSource::Found;
    else if (b.tab().filter == Filter::KeyWord && !b.values->XKEYWORD.blank())
        source = HitSource::KeyWord;
    else if (b.tab().filter == Filter::Search)
        source = HitSource::Search;
    const std::string subject =
        b.twin.mail ? b.mailRows->operator[](row).SUBJECT.str() : b.msgRows->operator[](row).HEADER.str();
    b.text.show(rowId(b, row), subject, source, b.marking);
    // Cleared after one showing, so moving to the next row does not mark the hits of a search that
    // is over.
    b.foundMode = false;
    showText(b);
}

// The forum browse's fields above the text: the current row's message, or blank without rows.
void showMessageFields(Browse& b, std::size_t row) {
    // The mail browse has no such fields above its text.
    if (b.twin.mail) return;
    FilterValues& v = *b.values;
    if (row) {
        const MsgBrowseRow& r = (*b.msgRows)[row];
        v.XMESSAGE = std::to_string(r.MSGNUMBER);
        v.XREFMSG = std::to_string(r.REFNUMBER);
        v.XDATE = r.DATE;
    } else {
        v.XMESSAGE = "";
        v.XREFMSG = "";
        v.XDATE = 0;
    }
    rt::DISPLAY(kMsgDateField, kRefMsgField);
}

void navigationButtons(Browse& b, bool rows) {
    // An empty list leaves the buttons nothing to work from, so the whole block goes off.
    if (!rows) {
        rt::DISABLE(kPrevFilterButton, kLastNavigationButton);
        return;
    }
    // The block goes on as a whole first, then the filter steps go off again on tabs without
    // filter values. In the other order the block would undo that.
    rt::ENABLE(kPrevFilterButton, kLastNavigationButton);
    if (!hasFilterValues(b.tab().filter)) rt::DISABLE(kPrevFilterButton, kNextFilterButton);
}

// Declared ahead because fill calls it and it calls fill.
void lookupOnEmptyTab(Browse& b);

// One pass of the page-loaded list for the event given (0: what the properties asked for).
void fill(Browse& b, int event = 0, int field = 0) {
    const TabDef& t = b.tab();
    // The range is kept in the Browse and not in a local, and the call below takes its address. It
    // is worked out afresh on each pass, since the tab or its filter value may have changed.
    const bool ranged = rangeOf(b, b.range);
    rt::BrowseCall call{&tableOf(t),
                        t.key,
                        bufferOf(t),
                        ranged ? &b.range : nullptr,
                        b.twin.mail ? rt::BrowseRows::of(*b.mailRows) : rt::BrowseRows::of(*b.msgRows),
                        {}};
    // Sets the list up if it has no state yet. If that fails, the pass ends before rows, text or
    // buttons are touched.
    if (!rt::TC_PROP_BRW(kList, rt::brw::Bound) && !rt::TC_INITBROWSE(kList)) return;
    if (b.twin.mail && b.sortOrder() == 1) rt::TC_PROP_BRW(kList, rt::brw::Prop4, 1);
    // The cache lives for one pass, so a status or name changed since the last page is read again
    // for the next one.
    PageReads reads;
    int action = 0;
    for (;;) {
        // The list and this loop take turns: TC_BROWSE puts a candidate into the tab's buffer and
        // returns Record, the loop answers with a new row or a refusal, and another call follows
        // until some other action comes back.
        action = rt::TC_BROWSE(kList, call, event, field);
        if (action != rt::brw::Record) break;
        if (!wanted(b)) {
            // The list has to be told that the offered record got no row.
            rt::TC_PROP_BRW(kList, rt::brw::Reject, 1);
            continue;
        }
        if (b.twin.mail) {
            b.mailRows->buf = mailRow(b, call.position, reads);
            b.mailRows->add();
        } else {
            b.msgRows->buf = msgRow(b, call.position, reads);
            b.msgRows->add();
        }
    }
    if (b.seekCurrent) {
        // The page opened at the current message, or ends with it near the end of the view.
        b.seekCurrent = false;
        // If the current message is not among the rows, the list's own choice of row stands.
        for (std::size_t r = 1; r <= b.rows(); ++r)
            if (rowId(b, r) == b.currentId()) rt::TC_PROP_BRW(kList, rt::brw::SetRow, static_cast<int>(r));
    }
    rt::DISPLAY(kList);
    const std::size_t row = currentRow(b);
    b.win.setProp(kList, rt::prop::Selected, static_cast<long>(row));
    if (row) {
        const std::uint32_t id = rowId(b, row);
        // Text and context are renewed only when the row's message is not the one shown or not the
        // one in the text buffer. Refreshing the same row therefore does not reload the text or
        // send the thread tree another change.
        if (b.text.shownText != id || TXT.MSGNUMBER != id) {
            b.currentId() = id;
            publish(b);
            showCurrentText(b);
        }
        showMessageFields(b, row);
        navigationButtons(b, true);
        rt::post(EVENT::BrowseHasRows, 0, 1);
    } else {
        b.text.clear();
        showText(b);
        showMessageFields(b, 0);
        navigationButtons(b, false);
        rt::post(EVENT::BrowseEmpty, 0, 1);
        // Comes last because it may put up a lookup, set another filter or tab and call fill again
        // for the new view.
        lookupOnEmptyTab(b);
    }
}

// ---------------------------------------------------------------------------------------------
// Tabs.

int tabControl(std::uint8_t n) { return kFirstTab + n - 1; }

// `from` is the tab being left, 0 when there is none. The sort order must already hold the new
// tab, because the highlight goes there.
void paintTabs(Browse& b, std::uint8_t from) {
    if (from) b.win.setProp(tabControl(from), rt::prop::FontColor, b.normalTabColour);
    b.win.setProp(tabControl(b.sortOrder()), rt::prop::FontColor, b.tabColour);
}

// The tooltips and status texts of the frame's filter buttons on a tab with filter values.
void filterButtonTips(const Browse& b) {
    // Tabs without filter values leave through the default case, and the buttons keep the texts
    // they had.
    const char* what = nullptr;
    switch (b.tab().filter) {
        case Filter::Pair:
            what = "Mail Partner";
            break;
        case Filter::Sender:
            what = "Sender";
            break;
        case Filter::Receiver:
            what = "Receiver";
            break;
        case Filter::Thread:
            what = "Thread";
            break;
        // On this tab the previous and next buttons step through the threads of the section and
        // not from section to section, so the general wording below would mislead.
        case Filter::Section: {
            const std::pair<int, const char*> tips[] = {{kPrevFilterButton, "Previous Thread within Section"},
                                                        {kNextFilterButton, "Next Thread within Section"}};
            for (const auto& [button, tip] : tips) {
                rt::setProp(button, rt::prop::Tip, tip);
                rt::setProp(button, rt::prop::Msg, tip);
            }
            rt::setProp(kFilterByRowButton, rt::prop::Tip, "Filter Section");
            rt::setProp(kFilterByRowButton, rt::prop::Msg, "Filter Thread");
            return;
        }
        default:
            return;
    }
    const std::string w(what);
    const std::pair<int, std::string> tips[] = {{kPrevFilterButton, "Previous " + w},
                                                {kFilterByRowButton, "Filter " + w},
                                                {kNextFilterButton, "Next " + w}};
    for (const auto& [button, tip] : tips) {
        // The buttons belong to the frame and not to this window, hence rt::setProp and not the
        // window's own.
        rt::setProp(button, rt::prop::Tip, tip);
        rt::setProp(button, rt::prop::Msg, tip);
    }
}

// The tab's filter value from the message in the buffer (MAI or MSG).
void filterFromMessage(Browse& b) {
    // The caller must have read the message successfully. Each case sets the value shown in the
    // entry, a SAVE copy of it, the identifier in the context, and the stored counter that
    // viewCount later returns.
    FilterValues& v = *b.values;
    const TabDef& t = b.tab();
    const bool mail = b.twin.mail;
    switch (t.filter) {
        case Filter::Pair:
            readPerson(MAI.PAIRID);
            v.XPAIRALPHA = PER.LASTNAME;
            b.mailContext.XPAIRID = MAI.PAIRID;
            // Mail with a partner runs both ways, so the count is the sum: 12 sent and 5 received
            // make 17.
            v.XPAIRCOUNT = PER.FROMCOUNT + PER.TOCOUNT;
            b.mailContext.XPAIRALPHA = v.XPAIRALPHA;
            v.SAVEPAIRALPHA = v.XPAIRALPHA;
            break;
        case Filter::Sender:
            b.sendId() = mail ? MAI.FROMID : MSG.FROMID;
            readPerson(b.sendId());
            v.XSENDERFN = PER.FIRSTNAME;
            v.XSENDERLN = v.SAVESLN = PER.LASTNAME;
            v.XSENDCOUNT = PER.FROMCOUNT;
            // The first 10 characters of the last name go into the context because rangeOf needs
            // them beside the identifier to form the key.
            b.senderAlpha() = PER.LASTNAME.view().substr(0, 10);
            break;
        case Filter::Receiver:
            b.receiveId() = mail ? MAI.TOID : MSG.TOID;
            readPerson(b.receiveId());
            v.XRECEIVERFN = PER.FIRSTNAME;
            v.XRECEIVERLN = v.SAVERLN = PER.LASTNAME;
            v.XRECEIVECOUNT = PER.TOCOUNT;
            b.receiverAlpha() = PER.LASTNAME.view().substr(0, 10);
            break;
        case Filter::Thread:
            readThread(MSG.THREADNUMBER);
            v.XTHRHEADER = v.SAVETHRHEADER = THR.HEADING;
            b.msgContext.XTHREADNUMBER = MSG.THREADNUMBER;
            v.XTHREADCOUNT = THR.MSGCOUNT;
            // As with the names, rangeOf combines these 10 characters with the thread number.
            b.msgContext.XTHREADALPHA = THR.HEADING.view().substr(0, 10);
            break;
        case Filter::Section:
            readSection(MSG.SECSYSID);
            v.XSECTION = v.SAVESECTION = sectionText(true, SEC);
            b.msgContext.XSECSYSID = MSG.SECSYSID;
            v.XSECTIONCOUNT = SEC.MSGCOUNT;
            break;
        default:
            break;
    }
}

// Puts the current message into the buffer of the tab's table, so that its view opens there.
void positionAtCurrent(Browse& b) {
    const std::uint32_t id = b.currentId();
    switch (b.tab().filter) {
        // An index entry is found by its word and its message together, so both are set; the
        // message itself is not read here.
        case Filter::KeyWord:
            MAS = MasIdxBuffer{};
            MAS.WORDID = b.sindexId();
            MAS.SYSID = id;
            break;
        case Filter::Topic:
            SIN = SIndexBuffer{};
            SIN.ID = b.topicsId();
            SIN.MSGNUMBER = id;
            break;
        case Filter::Search:
            SEA.ID = id;
            break;
        default:
            readMessage(b, id);
            break;
    }
}

// Opening on tab 6 of the forum browse gives a caption of its own; coming to that tab later gives
// the caption from the tab's definition.
void setCaption(Browse& b, bool atOpen = false) {
    const bool forumDate = !b.twin.mail && b.sortOrder() == 6;
    b.win.setProp(kCaption, rt::prop::Text, atOpen && forumDate ? " Search Date " : b.tab().caption);
}

// The set-up of the current tab: its caption, the filter value of the current row, and a page
// that opens at the current message.
void setUpTab(Browse& b) {
    // Noted before the set-up. Without rows there is no current row either, and showCurrentText at
    // the end then clears the text box.
    const bool showAfresh = b.rows() == 0;
    setCaption(b);
    if (hasFilterValues(b.tab().filter)) {
        // The filter follows the message the user was on: changing to the Sender tab shows the
        // messages of that message's sender. If the message cannot be read, the former filter
        // values stay.
        if (readMessage(b, b.currentId())) filterFromMessage(b);
        filterButtonTips(b);
    }
    rt::DISPLAY(kDateEntry, kSectionEntry);
    rt::TC_PROP_BRW(kList, rt::brw::RowsPerPage, static_cast<int>(b.win.prop(kList, rt::prop::Items).num()));
    rt::TC_PROP_BRW(kList, rt::brw::Action, 0);
    // The buffer must hold the current message before the list is told to reposition. This
    // function prepares the page but does not load it: that takes a fill afterwards.
    positionAtCurrent(b);
    rt::TC_PROP_BRW(kList, rt::brw::Reposition, 1);
    b.seekCurrent = true;
    if (showAfresh) showCurrentText(b);
}

void changeTab(Browse& b) {
    rt::SELECT(kList);
    const long chosen = rt::CHOICE(kSheet);
    if (chosen < 1 || static_cast<std::size_t>(chosen) > b.twin.tabs.size()) return;
    const std::uint8_t from = b.sortOrder();
    // Code that selects a tab itself sets the sort order before the sheet, so a selection event
    // from that ends here.
    if (chosen == from) return;
    // Goes first because the steps after it work from tab(). The count then goes into the context
    // before publish sends it, and the page is filled last.
    b.sortOrder() = static_cast<std::uint8_t>(chosen);
    setUpTab(b);
    paintTabs(b, from);
    retitle(b);
    publish(b);
    fill(b);
}

// A KeyWord or Topic tab without its word or topic asks for one: a choice opens the view at its
// first message, no choice returns to tab 1.
void lookupOnEmptyTab(Browse& b) {
    const Filter f = b.tab().filter;
    // Goes on only for a key-word tab without a word or a topic tab without a topic. This also
    // ends the mutual calls with fill: once a choice is made the identifier is set, and an empty
    // view returns here at once.
    if ((f != Filter::KeyWord || b.sindexId()) && (f != Filter::Topic || b.topicsId())) return;
    FilterValues& v = *b.values;
    std::uint32_t id = 0;
    const bool chosen = f == Filter::KeyWord ? WordLookup(id, v.XKEYWORD, v.XKEYWORDCOUNT, 1) == 1
                                             : Lkup1(id, 0, 2, v.XTOPICCOUNT, 1, v.XTOPIC) == 1;
    rt::TC_PROP_BRW(kList, rt::brw::Action, 0);
    // Both tests are needed: the word lookup can leave a proposed record in `id` although its list
    // was cancelled.
    if (chosen && id) {
        if (f == Filter::KeyWord) {
            b.sindexId() = id;
            v.SAVEKW = v.XKEYWORD;
            // With the word set and the message identifier left cleared, the view opens at the
            // word's first entry.
            MAS = MasIdxBuffer{};
            MAS.WORDID = id;
        } else {
            b.topicsId() = id;
            v.SAVETOPIC = v.XTOPIC;
            SIN = SIndexBuffer{};
            SIN.ID = id;
            SIN.MSGNUMBER = 0xFFFF'FFFFu;  // the key runs down the message numbers
        }
    } else {
        (f == Filter::KeyWord ? v.XKEYWORD : v.XTOPIC) = "";
        const std::uint8_t from = b.sortOrder();
        // Set before the sheet is switched, so that changeTab finds this tab already current and
        // does nothing.
        b.sortOrder() = 1;
        b.win.setProp(kSheet, rt::prop::Selected, 1);
        paintTabs(b, from);
        setCaption(b);
        // Puts the message that was current back into the buffer, so that tab 1 opens there and
        // not at its beginning.
        readMessage(b, b.currentId());
        rt::SELECT(kList);
    }
    rt::DISPLAY(kDateEntry, kSectionEntry);
    rt::TC_PROP_BRW(kList, rt::brw::RowsPerPage, static_cast<int>(b.win.prop(kList, rt::prop::Items).num()));
    rt::TC_PROP_BRW(kList, rt::brw::Reposition, 1);
    retitle(b);
    // The order of sort order, title, page and context matters here too: publish comes last and
    // sends the identifier of the row that fill has made current.
    fill(b);
    publish(b);
}

// ---------------------------------------------------------------------------------------------
// Status keys.

void statusKey(Browse& b, std::uint8_t choice) {
    const std::size_t row = currentRow(b);
    if (!row) return;
    std::uint8_t status = 0;
    if (b.twin.mail) {
        // A copy of the row supplies the identifiers for the popup; the queue's own buffer is
        // loaded later.
        const MailBrowseRow r = (*b.mailRows)[row];
        if (!MailStatusPopup(choice, r.MAILID, r.PAIRID, status)) return;
        // Loads the row into the queue's buffer, which after a fill holds the last row added;
        // `put` without this would write to the wrong row. The message's own level is replaced,
        // while the wider levels stay as read with the page.
        b.mailRows->get(row);
        b.mailRows->buf.MAILCHECK = status;
        colourMail(b, b.mailRows->buf);
        b.mailRows->put();
    } else {
        const MsgBrowseRow r = (*b.msgRows)[row];
        if (!MsgStatusPopup(choice, r.MSGNUMBER, r.THREADNUMBER, r.SECSYSID, status)) return;
        b.msgRows->get(row);
        b.msgRows->buf.MSGCHECK = status;
        colourMsg(b, b.msgRows->buf);
        b.msgRows->put();
    }
    rt::DISPLAY(kList);
}

void keyOnList(Browse& b) {
    // The numbers passed on are choices for the popup and not stored levels: delete is 3 here but
    // 2 in RowColour. The level to show is therefore taken from `status`, which the popup fills
    // in.
    switch (rt::KEYCODE()) {
        case rt::key::kDelete:
        case rt::key::shift(rt::key::letter('D')):
            statusKey(b, 3);
            break;
        case rt::key::shift(rt::key::letter('K')):
            statusKey(b, 2);
            break;
        case rt::key::shift(rt::key::letter('N')):
            statusKey(b, 1);
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Geometry.

// Places the list, the splitter and the text box for the list's height and the window's size.
void placePanes(Browse& b) {
    // From top to bottom the window holds the list, the splitter, the message fields if the twin
    // has them, the text box and the strip of entries and buttons. The list's height is given, and
    // the text box gets what remains.
    const int width = static_cast<int>(b.win.prop(0, rt::prop::Width).num());
    const int height = static_cast<int>(b.win.prop(0, rt::prop::Height).num());
    Geometry& g = b.geometry;
    const int fields = aboveText(b.twin);
    int textTop = kListTop + g.listHeight + kSplitterHeight + fields;
    int textHeight = height - kBelowText - textTop;
    // When the text box would get too little, it is set to its minimum and the list gives up the
    // difference.
    if (textHeight < kMinText) {
        textHeight = kMinText;
        g.listHeight = height - kBelowText - kMinText - fields - kSplitterHeight - kListTop;
        // The list has a minimum as well. In a very low window both keep their minimum, and the
        // text box then reaches into the strip below.
        if (g.listHeight <= kMinList - 1) g.listHeight = kMinList;
        textTop = kListTop + g.listHeight + kSplitterHeight + fields;
        textHeight = std::max(kMinText, height - kBelowText - textTop);
    }
    g.splitterTop = kListTop + g.listHeight;
    g.textTop = textTop;
    g.textHeight = textHeight;
    g.bottom = height - kBelowText;
    b.win.setProp(kSheet, rt::prop::Width, width - 4);
    b.win.setProp(kSheet, rt::prop::Height, height - 4);
    b.win.setProp(kList, rt::prop::Width, width - 12);
    b.win.setProp(kList, rt::prop::Height, g.listHeight);
    b.win.setProp(kSplitter, rt::prop::Width, width - 16);
    b.win.setProp(kSplitter, rt::prop::Ypos, g.splitterTop);
    b.win.setProp(kText, rt::prop::Width, width - 12);
    b.win.setProp(kText, rt::prop::Ypos, g.textTop);
    b.win.setProp(kText, rt::prop::Height, g.textHeight);
    if (fields) placeMessageFields(b.win, g.textTop - fields);
    // In a window 300 high the buttons stand at 284 and the hit count at 286; in one 400 wide the
    // close button starts at 354.
    const int row = height - kBelowText + 4, buttons = height - 16;
    b.win.setProp(kCaption, rt::prop::Ypos, row);
    for (const TabDef& t : b.twin.tabs)
        if (t.entry) b.win.setProp(t.entry, rt::prop::Ypos, row);
    for (int c : {kPrevPage, kNextPage, kPrevHit, kNextHit, kClose})
        b.win.setProp(c, rt::prop::Ypos, buttons);
    b.win.setProp(kHitCount, rt::prop::Ypos, buttons + 2);
    b.win.setProp(kClose, rt::prop::Xpos, width - 46);
    placeNavigationControls(b.win, b.twin, row);
}

void layout(Browse& b) {
    const int width = static_cast<int>(b.win.prop(0, rt::prop::Width).num());
    const int height = static_cast<int>(b.win.prop(0, rt::prop::Height).num());
    // Compares with the size last laid out, so that a size event without a change does not reload
    // the page.
    if (width == b.laidOutWidth && height == b.laidOutHeight) return;
    b.laidOutWidth = width;
    b.laidOutHeight = height;
    placePanes(b);
    // restoreGeometry comes through here while the window is being opened, before the list is set
    // up; the controls are placed then, but no page is loaded.
    if (b.activated) {
        rt::TC_PROP_BRW(kList, rt::brw::RowsPerPage,
                        static_cast<int>(b.win.prop(kList, rt::prop::Items).num()));
        rt::TC_PROP_BRW(kList, rt::brw::StartAt, 3);
        fill(b);
    }
}

// The splitter was dropped at `y`: the list reaches down to it, the text box takes the rest.
void dropSplitter(Browse& b, int y) {
    const int height = static_cast<int>(b.win.prop(0, rt::prop::Height).num());
    // The distance from the list's top to the drop point becomes its height; a drop above the
    // smallest height beeps and gives that height.
    int list = y - kListTop;
    if (list < kMinList) {
        rt::BEEP();
        list = kMinList;
    }
    const int fields = aboveText(b.twin);
    // A drop too low beeps as well, and the list gets the greatest height that leaves the text box
    // its minimum.
    if (height - kBelowText - (kListTop + list + kSplitterHeight + fields) < kMinText) {
        rt::BEEP();
        list = height - kBelowText - kMinText - fields - kSplitterHeight - kListTop;
    }
    // In a low window the limit above can come out below the list's own minimum, which wins here.
    b.geometry.listHeight = std::max(kMinList, list);
    placePanes(b);
    rt::post(EVENT::PageSizeChanged);
}

// The backend tells how many rows the list shows only once it has laid the list out, which may be
// after the last resize the window heard of: the page follows whenever the number changed.
void followVisibleRows(Browse& b) {
    const int visible = static_cast<int>(b.win.prop(kList, rt::prop::Items).num());
    // Runs after each event, so it has to be cheap: while the number of visible rows agrees with
    // the list's page size, nothing happens. A count of 0 or less is not taken as an answer yet.
    if (!b.activated || visible <= 0 || visible == rt::TC_PROP_BRW(kList, rt::brw::RowsPerPage)) return;
    rt::TC_PROP_BRW(kList, rt::brw::StartAt, 3);
    fill(b);
}

// Window places are kept apart for two screen settings, so one does not overwrite the other.
std::uint8_t windowSlot(const Browse& b) {
    return Mem.ScrRes == 1 ? b.twin.windowSlotLarge : b.twin.windowSlotSmall;
}

void restoreGeometry(Browse& b) {
    ColumnWidths widths;
    ListCol(3, b.twin.listSlot, kList, widths, b.twin.listColumns);
    ColumnWidths stored;
    // The pane sizes are stored in the same form as column widths, in a slot of their own: five
    // numbers, of which the first is the list's height. A value below the minimum, such as 0,
    // leaves the default height in force.
    ListCol(3, b.twin.geometrySlot, kList, stored, 5);
    if (stored.width[0] >= kMinList) b.geometry.listHeight = stored.width[0];
    // The window takes its place before the layout, because layout works from the window's size.
    qy::tables::fetchWindowPlace(b.win, 1, windowSlot(b), true);
    layout(b);
}

void saveGeometry(Browse& b) {
    // An iconized window would give sizes that are no use at the next opening, so what was stored
    // before is kept.
    if (b.win.prop(0, rt::prop::Iconize).on()) return;
    qy::tables::storeWindowPlace(b.win, 1, windowSlot(b));
    ColumnWidths widths;
    ListCol(2, b.twin.listSlot, kList, widths, b.twin.listColumns);
    const Geometry& g = b.geometry;
    ColumnWidths geometry;
    // The order is part of the stored form: restoreGeometry takes the list's height from the first
    // place.
    const int values[] = {g.listHeight, g.splitterTop, g.textHeight, g.textTop, g.bottom};
    for (int i = 0; i < 5; ++i) geometry.width[i] = static_cast<std::int16_t>(values[i]);
    ListCol(2, b.twin.geometrySlot, kList, geometry, 5);
}

// ---------------------------------------------------------------------------------------------
// Opening and closing.

const int* tablesOf(const Twin& twin, std::size_t& n) {
    // The arrays are static, so the returned pointer stays valid after the function ends. Opening
    // and closing both take their tables from here, which keeps the two in balance.
    static constexpr int kMail[] = {TABLE::Mail, TABLE::MsgText, TABLE::Person, TABLE::Forums,
                                    TABLE::CCR,  TABLE::Codes,   TABLE::SIndex};
    static constexpr int kForum[] = {TABLE::MsgNmbr, TABLE::MsgText, TABLE::Sections, TABLE::Codes,
                                     TABLE::SIndex,  TABLE::Threads, TABLE::Person,   TABLE::Forums};
    n = twin.mail ? std::size(kMail) : std::size(kForum);
    return twin.mail ? kMail : kForum;
}

void openTables(const Twin& twin) {
    std::size_t n = 0;
    const int* tables = tablesOf(twin, n);
    OP_CLOSE(1, std::span<const int>(tables, n));
    // The result of an earlier browse's search goes.
    OP_CLOSE(6, TABLE::Search);
    OP_CLOSE(1, TABLE::MasIdx, TABLE::WordList, TABLE::Search);
}

void closeTables(const Twin& twin) {
    std::size_t n = 0;
    const int* tables = tablesOf(twin, n);
    OP_CLOSE(0, std::span<const int>(tables, n));
    OP_CLOSE(0, TABLE::MasIdx, TABLE::WordList, TABLE::Search);
}

// A stored number outside 1 to the twin's limit opens tab 1, and so does tab 3 in a newsgroup,
// where that tab is hidden.
std::uint8_t openingTab(const Browse& b) {
    const std::int32_t item = displayItem(b.twin.openingTabItem);
    if (item < 1 || item > b.twin.openingTabLimit) return 1;
    if (b.newsgroup && item == 3) return 1;
    return static_cast<std::uint8_t>(item);
}

// The date and time pictures of the settings in the list's columns and the date entry.
void displayPictures(Browse& b) {
    rt::Str<30> label;
    rt::Str<20> date, time;
    SetDate(label, date);
    SetTime(label, time);
    // Without a date picture the function ends here, and the window keeps the pictures it was
    // built with, the time column included.
    if (date.blank()) return;
    b.win.setProp(kDateEntry, rt::prop::Picture, date);
    if (!b.twin.mail) {
        b.win.setProp(kMsgDateField, rt::prop::Picture, date);
        return;
    }
    b.win.setProp(kList, rt::prop::ColumnPicture, date, 1);
    if (!time.blank()) b.win.setProp(kList, rt::prop::ColumnPicture, time, 2);
}

// A font of the display settings (a face and a size) for a control.
void font(Browse& b, std::uint8_t item, int control) {
    rt::Str<30> face;
    std::int32_t size = 0;
    Konfig(8, item, size, face);
    // A blank face or a size of 0 leaves the control's own font as it is.
    if (!face.blank()) b.win.setProp(control, rt::prop::FontName, face);
    if (size > 0) b.win.setProp(control, rt::prop::FontSize, size);
}

void fonts(Browse& b) {
    // Item 33 is the list's font, 34 the text box's and 35 that of the entries. In the mail browse
    // the key-word and topic entries are left out.
    font(b, 33, kList);
    font(b, 34, kText);
    for (const TabDef& t : b.twin.tabs)
        if (t.entry && (!b.twin.mail || (t.entry != kKeyWordEntry && t.entry != kTopicEntry)))
            font(b, 35, t.entry);
    if (!b.twin.mail)
        for (int field : {kMsgDateField, kMsgNumberField, kRefMsgField}) font(b, 35, field);
}

void open(Browse& b) {
    displayPictures(b);
    if (b.newsgroup) b.win.setProp(tabControl(3), rt::prop::Hide, 1);
    restoreGeometry(b);
    // Depends on b.newsgroup, and has to come before the caption, the sheet and the title, which
    // all work from the current tab.
    b.sortOrder() = openingTab(b);
    setCaption(b, true);
    b.win.setProp(kSheet, rt::prop::Selected, b.sortOrder());
    b.values->XMAILBOXCOUNT = b.twin.mail ? records(Mail) : 0;
    retitle(b);
    rt::TC_INITBROWSE(kList);
    rt::TC_PROP_BRW(kList, rt::brw::Action, 0);
    rt::TC_PROP_BRW(kList, rt::brw::SetRow, 1);
    rt::TC_PROP_BRW(kList, rt::brw::Redisplay, 1);
    // The database's own status has to be known before the first page, because it is the widest
    // level in each row's colour. MessageBrowse also tests it when the window opens. A missing
    // record counts as unmarked.
    FOR = ForumsBuffer{};
    FOR.ID = Mem.ForumNumber;
    Forums.get(ForumsBuffer::ForumKey);
    Mem.ForumCheck = rt::errorCode() == 0 ? FOR.DUMMY : 0;
    // Read from tab 1 before paintTabs colours a tab; later this is what a tab gets back when it
    // is left.
    b.normalTabColour = static_cast<std::int32_t>(b.win.prop(tabControl(1), rt::prop::FontColor).num());
    b.tabColour = displayItem(22);
    b.keepColour = displayItem(24);
    b.deleteColour = displayItem(25);
    if (!b.twin.mail) {
        const std::int32_t readOnly = displayItem(23);
        for (int field : {kMsgDateField, kMsgNumberField, kRefMsgField})
            b.win.setProp(field, rt::prop::Color, readOnly);
    }
    paintTabs(b, 0);
    fonts(b);
    fill(b);  // posts what fits the page it filled
    rt::SETCURSOR();
    // From here on a change of size or of the visible rows reloads the page.
    b.activated = true;
}

// A database marked for deletion: deleted only when the user says so.
bool askToDelete() {
    OP_CLOSE(1, TABLE::Neo);  // opened once for the three texts
    const std::string text = clipped(CallNeo(51).view()) + "\r\n" + clipped(CallNeo(52).view());
    const std::string title = clipped(CallNeo(53).view());
    OP_CLOSE(0, TABLE::Neo);
    return rt::MESSAGE(text, title, rt::icon::Question, rt::button::Yes | rt::button::No, rt::button::No) ==
           rt::button::Yes;
}

// The frame's buttons that move the list, as the list's own events.
int navigationEvent(int button) {
    // Returns 0 for a control that does not move the list, so the loop can use the result as its
    // test.
    switch (button) {
        case frame::kLastPage:
            return rt::event::ScrollBottom;
        case frame::kFirstPage:
            return rt::event::ScrollTop;
        case frame::kNextPage:
            return rt::event::PageDown;
        case frame::kPriorPage:
            return rt::event::PageUp;
        case frame::kNextRecord:
            return rt::event::ScrollDown;
        case frame::kPriorRecord:
            return rt::event::ScrollUp;
        default:
            return 0;
    }
}

// The word-index search: its result narrowed to the current view and shown on the Search tab.
void proSearch(Browse& b) {
    // The filter and the tab are noted at the start: the sort order changes further down, while
    // paintTabs still needs to know which tab was left.
    const Filter f = b.tab().filter;
    const std::uint8_t from = b.sortOrder();
    // Decides whether results are limited to the current view. Tabs without a filter, mail tabs 1
    // and 2 and forum tabs 1 and 6 start as no. For Pair, Sender, Receiver and Thread the lines
    // below replace that answer: there it depends on whether an identifier is set.
    bool narrow = f != Filter::None && !(b.twin.mail ? from <= 2 : (from == 1 || from == 6));
    if (f == Filter::Pair) narrow = b.mailContext.XPAIRID != 0;
    if (f == Filter::Sender) narrow = b.sendId() != 0;
    if (f == Filter::Receiver) narrow = b.receiveId() != 0;
    if (f == Filter::Thread) narrow = b.msgContext.XTHREADNUMBER != 0;
    std::function<bool(std::uint32_t)> keep;
    if (narrow)
        keep = [&b, f](std::uint32_t id) {
            // A message that cannot be read is dropped. The read also puts the message into MAI or
            // MSG, which `wanted` compares in the last branch.
            if (!readMessage(b, id)) return false;
            // On the index and search tabs the question is whether an entry exists for this
            // message, so it is looked up by key. `wanted` would judge the entry already in the
            // buffer, which need not belong to this message.
            if (f == Filter::KeyWord) {
                MAS.SYSID = id;
                MAS.WORDID = b.sindexId();
                MasIdx.get(MasIdxBuffer::by_SysID);
            } else if (f == Filter::Topic) {
                SIN.ID = b.topicsId();
                SIN.MSGNUMBER = id;
                SIndex.get(SIndexBuffer::IdKey);
            } else if (f == Filter::Search) {
                SEA.ID = id;
                Search.get(SearchBuffer::IdKey);
            } else {
                return wanted(b);
            }
            const bool found = rt::errorCode() == 0;
            // A miss is an ordinary answer here, so the error is noted in `found` and then
            // cleared.
            rt::clearError();
            return found;
        };
    const WordSearchEnd end =
        RunWordSearch(b.wordSearch, b.twin.mail ? 2 : 1, keep, f == Filter::Search, b.marking);
    // Nothing has been changed up to this point, so the browse stays as it was.
    if (end == WordSearchEnd::NoIndex) return;
    const std::uint8_t searchTab = b.twin.mail ? 8 : 9;
    const bool found = end == WordSearchEnd::Found;
    b.win.setProp(tabControl(searchTab), rt::prop::Hide, found ? 0 : 1);
    b.win.setProp(tabControl(searchTab), rt::prop::Disable, found ? 0 : 1);
    if (!found) {
        // On another tab an empty result leaves the view in place and just refreshes it. On the
        // Search tab the view has lost its rows, so the user gets a message and the browse goes to
        // tab 1.
        if (f != Filter::Search) {
            rt::post(EVENT::Refocus);
            return;
        }
        OP_CLOSE(1, TABLE::Neo);
        const std::string text = clipped(CallNeo(49).view()) + "\r\n" + clipped(CallNeo(50).view());
        OP_CLOSE(0, TABLE::Neo);
        rt::MESSAGE(text, "", rt::icon::Asterisk);
    }
    ClearWorkingContext(b.mailContext, b.msgContext, *b.values);
    // The sort order is part of the context cleared just above, so it must be set after the
    // clearing.
    b.sortOrder() = found ? searchTab : 1;
    b.win.setProp(kSheet, rt::prop::Selected, b.sortOrder());
    setUpTab(b);
    paintTabs(b, from);
    retitle(b);
    publish(b);
    // Filled as a scroll to the top, so that the page begins with the first message of the new
    // view.
    fill(b, rt::event::ScrollTop, kList);
    // Called in addition, because fill shows a text afresh only when the message changes, while
    // this search may have brought new hits for the same message.
    showCurrentText(b);
}

bool findGroupRuns() {
    rt::Queue<TmQueueRow> rows;
    const bool any = TmQuery(rows, "", "", "FindGroup") != 0;
    rows.free();
    return any;
}

// Going to the message that the standard search found (its hits marked) or that another window
// chose: the page opens at it within the tab's filter.
void goToFound(Browse& b, bool mark) {
    // Set first, since setUpTab takes from it the filter value and the position of the page.
    b.currentId() = Find.MsgId;
    if (mark) b.foundMode = true;
    // On a tab with filter values this sets the filter to the found message's own value, so the
    // message lies within the view that opens.
    setUpTab(b);
    retitle(b);
    // If fill has to show another message, it uses up foundMode on the way. The flag is still set
    // afterwards when the message was already on show.
    fill(b);
    // The message was shown already, without its hits.
    if (b.foundMode) {
        Find.Restart = 0;
        showCurrentText(b);
        b.foundMode = false;
    }
    qy::tables::bringToFront(b.win);
    b.findPause.end(b.win);
    showText(b);
    b.win.setProp(kSheet, rt::prop::Selected, b.sortOrder());
    if (!b.twin.mail) {
        b.values->XMSGNUMBER = std::to_string(Find.MsgId);
        rt::DISPLAY(kMsgNoEntry);
    }
    rt::SELECT(kList);
}

}  // namespace

void MessageBrowse(const Twin& twin) {
    GlobalRequest = 0;
    GlobalResponse = 0;
    // The queues, the values and the hit count are declared before the window and the Browse,
    // which refer to them, so they are destroyed after them.
    rt::Queue<MailBrowseRow> mailRows;
    rt::Queue<MsgBrowseRow> msgRows;
    FilterValues values;
    long hitCount = 0;
    const bool newsgroup = !twin.mail && Mem.ForumType == kNewsgroup;
    openTables(twin);
    auto text = std::make_unique<TextDisplay>();
    rt::Window win(BrowseWindow(twin, newsgroup, mailRows, msgRows, text->page, values, hitCount));
    win.open();
    Browse b(twin, win, *text);
    b.newsgroup = newsgroup;
    b.mailRows = &mailRows;
    b.msgRows = &msgRows;
    b.values = &values;
    b.hitCount = &hitCount;
    // The navigation gets references to the shared state and callbacks into the functions above,
    // so both work on one set of filter values and contexts.
    Navigation navigation({twin, win, b.mailContext, b.msgContext, values, mailRows, msgRows, b.foundMode,
                           [&] { fill(b); }, [&] { setUpTab(b); }, [&] { retitle(b); }, [&] { publish(b); },
                           [&](std::uint8_t from) { paintTabs(b, from); },
                           [&] { fill(b, rt::event::ScrollTop, kList); },
                           [&](bool mark) { goToFound(b, mark); },
                           [&](std::uint32_t id) { return readMessage(b, id); }, readPerson, readThread});
    // Must be set before open(b): the first fill publishes, and publish then notifies the
    // navigation.
    b.navigation = &navigation;
    open(b);
    bool focused = false;
    bool closing = false;
    while (win.accept()) {
        const int field = rt::FIELD();
        // The navigation sees each event first, and what it handles does not reach the switch. The
        // window may have been closed meanwhile, hence the test before its rows are looked at.
        if (navigation.handle(rt::EVENT(), field)) {
            if (win.isOpen()) followVisibleRows(b);
            continue;
        }
        switch (rt::EVENT()) {
            case rt::event::OpenWindow:
                TmCreate(rt::THREAD(), static_cast<long>(win.id()), twin.name, "", "NotToolsGroup");
                if (Mem.ForumCheck == 2) rt::post(EVENT::DeleteDatabase);
                rt::SELECT(kList);
                if (!twin.mail && displayItem(40) == 0) rt::post(EVENT::ShowThreadTree);
                break;
            case EVENT::ShowThreadTree:
                if (twin.mail) break;
                b.treeOpen = true;
                StartThreadTree();
                break;
            case EVENT::ThreadTreeClosed:
                b.treeOpen = false;
                break;
            case EVENT::ThreadChanged:
                FollowInThreadTree();
                break;
            case EVENT::TreeSelect:
                goToFound(b, false);
                break;
            case EVENT::FocusList:
                rt::input::activate(win.id());
                rt::SELECT(kList);
                break;
            case rt::event::GainFocus:
                // The first focus comes with the opening, when the page has just been filled; a
                // reload is asked for from the second time on.
                if (focused) rt::post(EVENT::Refocus);
                focused = true;
                break;
            case EVENT::Refocus:
                // Loads the page again with the same row selected, so that changes made in other
                // windows show.
                rt::TC_PROP_BRW(kList, rt::brw::Action, 0);
                rt::TC_PROP_BRW(kList, rt::brw::SetRow,
                                static_cast<int>(win.prop(kList, rt::prop::Selected).num()));
                rt::TC_PROP_BRW(kList, rt::brw::Redisplay, 1);
                fill(b);
                break;
            case EVENT::BringToFront:
                qy::tables::bringToFront(win);
                break;
            case EVENT::DeleteDatabase:
                // The browse does not delete the database itself: after a yes it passes the event
                // on and asks for its own closing.
                if (askToDelete()) {
                    rt::post(EVENT::DeleteDatabase, 0, 1);
                    rt::post(EVENT::MenuAction, kClose);
                }
                break;
            case EVENT::StartStandardSearch:
                StartStandardSearch(twin.mail);
                break;
            case EVENT::StartProSearch:
                proSearch(b);
                break;
            case EVENT::FindStarted:
                b.findPause.begin(win);
                break;
            case EVENT::FoundInSubject:
            case EVENT::FoundInText:
                goToFound(b, true);
                break;
            case EVENT::FindEnded:
                b.findPause.end(win);
                showText(b);
                break;
            case EVENT::PageSizeChanged:
                rt::TC_PROP_BRW(kList, rt::brw::RowsPerPage,
                                static_cast<int>(win.prop(kList, rt::prop::Items).num()));
                rt::post(rt::event::ListReload, kList);
                // The reload posted above is handled in a later turn of the loop, so the position
                // set here is ready by then.
                setUpTab(b);
                break;
            case rt::event::ListReload:
                if (field == kList) fill(b, rt::event::ListReload, field);
                break;
            case rt::event::Sized:
                layout(b);
                break;
            case rt::event::CloseWindow:
            case rt::event::CloseDown:
                // The window's close events and the close button take the same way, through
                // MenuAction, so the clean-up stands in one place.
                rt::post(EVENT::MenuAction, kClose);
                break;
            case EVENT::MenuAction:
                if (field != kClose) break;
                // The windows working beside the browse go first; the request comes back until
                // the registry knows none of them.
                if (findGroupRuns()) {
                    TmDestroyGroup("FindGroup");
                    // The accepted button turns into a MenuAction again, so the check for helper
                    // windows is repeated in a later turn of the loop without blocking it.
                    rt::post(rt::event::Accepted, kClose);
                } else if (!closing) {
                    // Several close requests may be waiting in the queue; the flag lets the first
                    // one do the work, so the tables are not closed twice.
                    closing = true;
                    TmDestroy(rt::THREAD());
                    closeTables(twin);
                    // The geometry is read from the window's controls, so it must be saved before
                    // the window closes.
                    saveGeometry(b);
                    win.close();
                }
                break;
            case rt::event::NewSelection:
                if (field == kSheet) changeTab(b);
                if (field == kList) fill(b, rt::event::NewSelection, field);
                break;
            case rt::event::AlertKey:
                if (field == kList) keyOnList(b);
                break;
            case rt::event::ScrollUp:
            case rt::event::ScrollDown:
            case rt::event::PageUp:
            case rt::event::PageDown:
            case rt::event::ScrollTop:
            case rt::event::ScrollBottom:
                if (field == kList) fill(b, rt::EVENT(), field);
                break;
            case rt::event::Drop:
                if (rt::DROPID() == "NS" || rt::DROPID() == "ns") dropSplitter(b, rt::MOUSEY());
                break;
            case rt::event::Accepted:
                // The frame's navigation buttons arrive as accepted controls. They are turned into
                // scroll events for the list, whose control number takes the place of the
                // button's.
                if (const int scroll = navigationEvent(field)) {
                    fill(b, scroll, kList);
                    break;
                }
                switch (field) {
                    case kClose:
                        rt::post(EVENT::MenuAction, kClose);
                        break;
                    case kNextPage:
                        b.text.nextPage();
                        showText(b);
                        break;
                    case kPrevPage:
                        b.text.previousPage();
                        showText(b);
                        break;
                    case kNextHit:
                        // The user may have moved the selection in the text box, so it is fetched
                        // before the step to the next hit.
                        readSelection(b);
                        b.text.nextHit();
                        showText(b);
                        rt::SELECT(kList);
                        break;
                    case kPrevHit:
                        readSelection(b);
                        b.text.previousHit();
                        showText(b);
                        rt::SELECT(kList);
                        break;
                }
                break;
        }
        // Closing may have been part of the event just handled, and then the list can no longer be
        // asked for its rows.
        if (win.isOpen()) followVisibleRows(b);
    }
    // The list's state is kept by the runtime per thread and not in the Browse, so it is released
    // separately here.
    rt::releaseBrowses(rt::THREAD());
    mailRows.free();
    msgRows.free();
    rt::post(EVENT::BrowseEmpty, 0, 1);
}

}  // namespace qy::browse
