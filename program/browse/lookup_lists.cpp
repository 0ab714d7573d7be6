// The selection lists of the lookups: one design over a page-loaded list of the lookup's table,
// told once here and set apart per table by a few hooks.

#include "program/browse/lookup_lists.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/tables.h"
#include "library/tables/window_pos.h"
#include "library/tables/window_services.h"
#include "program/browse/browse.h"
#include "program/browse/lookups.h"
#include "runtime/core/error.h"
#include "runtime/core/keys.h"
#include "runtime/core/str.h"
#include "runtime/ui/page_browse.h"
#include "runtime/ui/ui.h"

namespace qy::browse::lookup {

// Fills exactly `length` characters and writes no terminator: longer text is cut, shorter text is
// padded with blanks. With a length of 5, "ab" becomes "ab" and three blanks. memmove allows `out`
// to overlap the source.
void putText(std::string_view text, std::size_t length, char* out) {
    const std::size_t n = std::min(length, text.size());
    if (n > 0) std::memmove(out, text.data(), n);
    std::memset(out + n, ' ', length - n);
}

}  // namespace qy::browse::lookup

using namespace qy::browse::lookup;

namespace {

constexpr std::uint8_t kMail = 2;
constexpr std::uint8_t kNewsgroup = 3;

// The value starts at 0, so that is the result if Konfig leaves it alone.
std::int32_t displayItem(std::uint8_t item) {
    std::int32_t value = 0;
    Konfig(8, item, value);
    return value;
}

// The colour of a status goes to the normal foreground and the selected background.
void paint(long colour, long& fg, long& bg, long& sfg, long& sbg) {
    fg = sbg = colour;
    bg = sfg = rt::color::None;
}

// Status 2 is what Delete and Shift+D set, 1 is Shift+K and 0 is Shift+N. A status other than 1 or
// 2 has no colour, which is how Shift+N takes a mark's colour away.
long statusColour(std::uint8_t status) {
    if (status == 2) return displayItem(25);
    if (status == 1) return displayItem(24);
    return rt::color::None;
}

// A section's or thread's row: its text and count in the colour of its status.
template <class Row>
void markStatus(Row& r, std::uint8_t status) {
    r.STATUS = status;
    const long c = statusColour(status);
    paint(c, r.TEXT_NFG, r.TEXT_NBG, r.TEXT_SFG, r.TEXT_SBG);
    paint(c, r.MSGCOUNT_NFG, r.MSGCOUNT_NBG, r.MSGCOUNT_SFG, r.MSGCOUNT_SBG);
}

// What one list is made of.
template <class Row>
struct ListHooks {
    rt::File* file = nullptr;
    void* buffer = nullptr;
    std::size_t key = 0;
    std::uint8_t windowSlot = 0, listSlot = 0, columns = 2;
    // Characters the type-ahead gathers. It must not exceed 40, the size of SelectList's `typed`,
    // which serves as the buffer.
    std::size_t typeAhead = 10;
    // What fit() takes off the window's width and height to size the list and the panel around it.
    int widthLess = 10, heightLess = 10, panelHeightLess = 4;
    std::function<void(Row&, const std::string& position)> fill;
    std::function<std::uint32_t(const Row&)> id;
    // The record at the row's position was read: copy it to the caller's outputs.
    std::function<void()> take;
    // Status keys: 0 none here; else the status procedure's result for the row's record.
    std::function<std::uint8_t(const Row&, std::uint8_t status)> setStatus;
    std::function<void(Row&, std::uint8_t status)> recolour;
    // The type-ahead text into the key field; the row that stands at or after it.
    std::function<void(const std::string& typed)> putKey;
    std::function<bool(const Row&, const std::string& typedUpper)> atOrAfter;
};

// The state of one running list. It refers to the window, rows and hooks of the caller, and a want
// set by wantId holds `this`, so the object must stay where it is while the list runs.
template <class Row>
struct SelectList {
    rt::Window& win;
    rt::Queue<Row>& rows;
    ListHooks<Row>& hooks;
    rt::BrowseCall call;
    rt::Str<40> typed;
    std::uint8_t result = 0;
    // A one-time request for the row to stand on after the next page load; markCurrent clears it
    // whether or not a row matched.
    std::function<bool(const Row&)> want;

    // Rows count from 1. Null when the list is empty or the current row lies outside the loaded
    // page.
    const Row* current() {
        const int row = rt::TC_PROP_BRW(kLookList, rt::brw::CurrentRow);
        if (row < 1 || static_cast<std::size_t>(row) > rows.records()) return nullptr;
        return &rows[static_cast<std::size_t>(row)];
    }

    void wantId(std::uint32_t id) {
        want = [this, id](const Row& r) { return hooks.id(r) == id; };
    }

    // Takes the first loaded row that satisfies the request. With the words apple, mail and zebra
    // loaded and "m" typed, "APPLE" sorts before "M" and "MAIL" does not, so row 2 is set. If no
    // row matches, the list's own current row is kept.
    void markCurrent() {
        if (want) {
            for (std::size_t i = 1; i <= rows.records(); ++i) {
                if (want(rows[i])) {
                    rt::TC_PROP_BRW(kLookList, rt::brw::SetRow, static_cast<int>(i));
                    break;
                }
            }
            want = nullptr;
        }
        win.setProp(kLookList, rt::prop::Selected, rt::TC_PROP_BRW(kLookList, rt::brw::CurrentRow));
    }

    // The current row, re-read by its position, into the outputs.
    bool choose() {
        const Row* row = current();
        if (!row) return false;
        // The table's buffer may hold another record, such as the last one paged in, so the row's
        // record has to be read again before take() copies from it. The position is clipped
        // because the row stores it padded with blanks.
        hooks.file->reget(rt::CLIP(row->POSITION.view()));
        // If the record can't be read, the outputs stay untouched and the list stays open.
        if (rt::errorCode() != 0) return false;
        hooks.take();
        result = 1;
        return true;
    }

    void status(std::uint8_t value) {
        if (!hooks.setStatus) return;
        const int row = rt::TC_PROP_BRW(kLookList, rt::brw::CurrentRow);
        if (row < 1 || static_cast<std::size_t>(row) > rows.records()) return;
        // The row changes colour only after the status procedure has reported success, so the list
        // does not show a mark that was not set.
        if (!hooks.setStatus(rows[static_cast<std::size_t>(row)], value)) return;
        // The row goes through the queue's buffer: get loads it, recolour changes it there and put
        // writes it back. Without the get, put would write whatever the buffer last held.
        rows.get(static_cast<std::size_t>(row));
        hooks.recolour(rows.buf, value);
        rows.put();
        rt::DISPLAY(kLookList);
    }

    void fit() {
        const int width = static_cast<int>(win.prop(0, rt::prop::Width).num());
        const int height = static_cast<int>(win.prop(0, rt::prop::Height).num());
        win.setProp(kLookList, rt::prop::Width, width - hooks.widthLess);
        win.setProp(kLookList, rt::prop::Height, height - hooks.heightLess);
        win.setProp(kLookPanel, rt::prop::Width, width - 4);
        win.setProp(kLookPanel, rt::prop::Height, height - hooks.panelHeightLess);
        // Has to follow the resizing, because the number of visible items depends on the list's
        // new height.
        rt::TC_PROP_BRW(kLookList, rt::brw::RowsPerPage,
                        static_cast<int>(win.prop(kLookList, rt::prop::Items).num()));
    }

    // The paging loop for the current event. True when a row was chosen.
    bool page() {
        for (int guard = 0; guard < 10'000; ++guard) {
            switch (rt::TC_BROWSE(kLookList, call)) {
                case rt::brw::Record:
                    // Cleared first because fill may leave fields alone: a person without a last
                    // name would otherwise show the previous row's name.
                    rows.buf = Row{};
                    hooks.fill(rows.buf, call.position);
                    rows.add();
                    break;
                case rt::brw::Chosen:
                    // Enter and a double click in selection mode: the current row is the choice.
                    return choose();
                case rt::brw::PageComplete:
                default:
                    markCurrent();
                    return false;
            }
        }
        return false;
    }
};

// Runs a list over the record in the table's buffer; `title` and `help` as the window shows them.
// `onEvent` sees every event first and returns true when it handled it.
template <class Row>
std::uint8_t runList(rt::Window& win, rt::Queue<Row>& rows, ListHooks<Row>& hooks, const std::string& title,
                     const std::string& help, std::uint32_t startId,
                     const std::function<bool(SelectList<Row>&)>& onEvent = nullptr) {
    GlobalRequest = 0;
    GlobalResponse = 0;
    win.open();
    SelectList<Row> l{win, rows, hooks, {}, {}, 0, nullptr};
    // The place and the column widths are fetched after the window is open, since both are applied
    // to the live window and its list.
    qy::tables::fetchWindowPlace(win, 1, hooks.windowSlot, true);
    ColumnWidths widths;
    ListCol(3, hooks.listSlot, kLookList, widths, hooks.columns);
    win.setProp(0, rt::prop::Text, title);
    win.setProp(0, rt::prop::Help, help);
    rt::Str<40> face;
    std::int32_t size = 0;
    Konfig(8, 33, size, face);
    // A blank font name or a size of 0 keeps the font the window was designed with.
    if (!face.blank()) win.setProp(kLookList, rt::prop::FontName, face);
    if (size > 0) win.setProp(kLookList, rt::prop::FontSize, size);
    rt::TC_INITBROWSE(kLookList);
    // Selection mode is what makes Enter and a double click come back from the paging as Chosen.
    rt::TC_PROP_BRW(kLookList, rt::brw::Selection, 1);
    l.fit();
    // The request is kept in `l` and reused for every event, so an event handler can change the
    // sort order by setting its key.
    l.call = rt::BrowseCall{hooks.file, hooks.key, hooks.buffer, nullptr, rt::BrowseRows::of(rows), {}};
    // The list opens on the record the caller left in the buffer, if its id is among the rows
    // loaded.
    l.wantId(startId);
    rt::TC_PROP_BRW(kLookList, rt::brw::Reposition, 1);

    const auto closeWindow = [&] {
        // An iconized window's column widths are not stored, so the last good ones are kept.
        // Otherwise they are read while the window and its list still exist, hence before the
        // close.
        if (!win.prop(0, rt::prop::Iconize).on()) {
            ColumnWidths stored;
            ListCol(2, hooks.listSlot, kLookList, stored, hooks.columns);
        }
        qy::tables::storeWindowPlace(win, 1, hooks.windowSlot);
        win.close();
    };
    while (win.accept()) {
        // An event handled by the hook skips the switch below but still goes through the paging,
        // which carries out any reposition the hook asked for.
        if (onEvent && onEvent(l)) {
            if (l.page()) closeWindow();
            continue;
        }
        switch (rt::EVENT()) {
            case rt::event::AlertKey:
                if (rt::KEYCODE() == rt::key::kEsc) {
                    closeWindow();
                    // Leaves out the paging: the window is closed, and the list must not be
                    // touched any more.
                    continue;
                }
                // The status keys count only while the list has the focus; this leaves the outer
                // switch, so the paging still runs.
                if (rt::FIELD() != kLookList) break;
                switch (rt::KEYCODE()) {
                    case rt::key::kDelete:
                    case rt::key::shift(rt::key::letter('D')):
                        l.status(2);
                        break;
                    case rt::key::shift(rt::key::letter('K')):
                        l.status(1);
                        break;
                    case rt::key::shift(rt::key::letter('N')):
                        l.status(0);
                        break;
                }
                break;
            case rt::event::Locate:
                if (rt::FIELD() == kLookList &&
                    IncrementStep(hooks.typeAhead, l.typed.data(), rt::KEYCODE())) {
                    // putKey gets the text as typed, to place the table's buffer. The row test
                    // gets it in upper case, because the atOrAfter hooks that compare text raise
                    // the row's text before comparing.
                    const std::string text = rt::CLIP(l.typed.view().substr(0, hooks.typeAhead));
                    hooks.putKey(text);
                    const std::string upper = rt::UPPER(text);
                    l.want = [&hooks, upper](const Row& r) { return hooks.atOrAfter(r, upper); };
                    // Asks for a new page around the key just put in the buffer; the page() call
                    // after the switch loads it and moves to the wanted row.
                    rt::TC_PROP_BRW(kLookList, rt::brw::Reposition, 1);
                }
                break;
            case rt::event::Sized:
                l.fit();
                rt::TC_PROP_BRW(kLookList, rt::brw::StartAt, 3);
                break;
            case rt::event::CloseWindow:
                closeWindow();
                continue;
            default:
                break;
        }
        if (l.page()) closeWindow();
    }
    rows.free();
    // Callers that look at GlobalResponse see 1 for a choice and 2 for none, while the return
    // value says 1 or 0.
    GlobalResponse = l.result == 1 ? 1 : 2;
    return l.result;
}

// The leading blank sets the description off from the edge of the title bar.
std::string description() { return " " + rt::CLIP(Mem.Description.view()); }

// Closes the bracket that the titles open, as in "Sections [12]". A negative record count is shown
// as 0.
std::string countOf(rt::File& f) { return std::to_string(std::max(0L, f.records())) + "]"; }

}  // namespace

// `text` must have room for `length` characters, which putText fills completely. Without a choice
// id, text and count keep their values.
std::uint8_t SelectSection(std::uint32_t& id, std::size_t length, char* text, std::uint32_t& count) {
    rt::Queue<SectionRow> rows;
    ListHooks<SectionRow> h;
    h.file = &Sections;
    h.buffer = &SEC;
    h.key = SectionsBuffer::SectionKey;
    h.windowSlot = h.listSlot = 16;
    h.fill = [](SectionRow& r, const std::string& position) {
        r.TEXT = sectionText(SEC);
        r.MSGCOUNT = SEC.MSGCOUNT;
        r.SECSYSID = SEC.SECSYSID;
        r.POSITION = position;
        markStatus(r, SEC.DUMMY);
    };
    h.id = [](const SectionRow& r) { return r.SECSYSID; };
    h.take = [&] {
        id = SEC.SECSYSID;
        count = SEC.MSGCOUNT;
        putText(sectionText(SEC), length, text);
    };
    h.setStatus = [](const SectionRow& r, std::uint8_t status) {
        std::uint8_t now = 0;
        // The procedure's codes for a section are 7, 8 and 9 for status 0, 1 and 2, so Shift+K
        // sends 8. Threads use 4 to 6 in the same way.
        return MsgStatusPopup(static_cast<std::uint8_t>(7 + status), 0, 0, r.SECSYSID, now);
    };
    h.recolour = markStatus<SectionRow>;
    h.putKey = [](const std::string& typed) {
        SEC = SectionsBuffer{};
        SEC.SECTIONNUMBER = static_cast<std::uint8_t>(typedSectionNumber(typed));
    };
    h.atOrAfter = [](const SectionRow& r, const std::string& typed) {
        // Compares the number at the start of the row's text as a number: as text, "9" would sort
        // after "10" and the search would stop too early.
        return rt::toLong(r.TEXT.view().substr(0, 2)) >= typedSectionNumber(typed);
    };
    const std::uint32_t start = SEC.SECSYSID;
    rt::Window win(SelectSectionWindow(rows));
    return runList(win, rows, h, description() + " Sections [" + countOf(Sections),
                   "~Browsing_CompuServe_Forum_messages", start);
}

std::uint8_t SelectThread(std::uint32_t& id, std::size_t length, char* text, std::uint32_t& count) {
    rt::Queue<ThreadRow> rows;
    ListHooks<ThreadRow> h;
    h.file = &Threads;
    h.buffer = &THR;
    h.key = ThreadsBuffer::AlphaKey;
    h.windowSlot = h.listSlot = 15;
    h.fill = [](ThreadRow& r, const std::string& position) {
        r.TEXT = THR.HEADING;
        r.MSGCOUNT = THR.MSGCOUNT;
        r.THREADNUMBER = THR.THREADNUMBER;
        r.POSITION = position;
        markStatus(r, THR.DUMMY);
    };
    h.id = [](const ThreadRow& r) { return r.THREADNUMBER; };
    h.take = [&] {
        id = THR.THREADNUMBER;
        count = THR.MSGCOUNT;
        putText(THR.HEADING.view(), length, text);
    };
    h.setStatus = [](const ThreadRow& r, std::uint8_t status) {
        std::uint8_t now = 0;
        return MsgStatusPopup(static_cast<std::uint8_t>(4 + status), 0, r.THREADNUMBER, 0, now);
    };
    h.recolour = markStatus<ThreadRow>;
    h.putKey = [](const std::string& typed) {
        THR = ThreadsBuffer{};
        // ALPHA is the field behind the list's sort key, while the rows show HEADING.
        THR.ALPHA = typed;
    };
    h.atOrAfter = [](const ThreadRow& r, const std::string& typed) {
        // Only the first ten characters of the heading are compared, as many as the type-ahead
        // gathers for this list.
        return rt::UPPER(rt::CLIP(r.TEXT.view().substr(0, 10))) >= typed;
    };
    const std::uint32_t start = THR.THREADNUMBER;
    rt::Window win(SelectThreadWindow(rows));
    return runList(win, rows, h, description() + " Threads [" + countOf(Threads),
                   Mem.ForumType == kNewsgroup ? "~Browsing_Usenet_Newsgroup_Messages"
                                               : "~Browsing_CompuServe_Forum_Messages",
                   start);
}

std::uint8_t SelectIndexedWord(std::uint32_t& id, std::size_t length, char* text, std::uint32_t& count) {
    rt::Queue<WordRow> rows;
    ListHooks<WordRow> h;
    h.file = &WordList;
    h.buffer = &WOR;
    h.key = WordListBuffer::by_theWord;
    // The slot is the key-word list's too: only this list's two widths are stored.
    h.windowSlot = h.listSlot = 9;
    h.columns = 2;
    // Words can be typed in full, and `typed` has room for no more than these 40 characters.
    h.typeAhead = 40;
    h.heightLess = 11;
    h.fill = [](WordRow& r, const std::string& position) {
        r.WORD = WOR.THEWORD;
        r.COUNT = static_cast<std::uint32_t>(WOR.WORDCOUNT);
        r.WORDID = static_cast<std::uint32_t>(WOR.WORDID);
        r.POSITION = position;
    };
    h.id = [](const WordRow& r) { return r.WORDID; };
    h.take = [&] {
        id = static_cast<std::uint32_t>(WOR.WORDID);
        count = static_cast<std::uint32_t>(WOR.WORDCOUNT);
        putText(WOR.THEWORD.view(), length, text);
    };
    // This list sets no setStatus hook, so the status keys do nothing and its rows carry no
    // colours.
    h.putKey = [](const std::string& typed) {
        WOR = WordListBuffer{};
        WOR.THEWORD = typed;
    };
    h.atOrAfter = [](const WordRow& r, const std::string& typed) { return rt::UPPER(r.WORD.str()) >= typed; };
    const std::uint32_t start = static_cast<std::uint32_t>(WOR.WORDID);
    rt::Window win(SelectIndexedWordWindow(rows));
    return runList(win, rows, h, description() + " Indexed Words [" + countOf(WordList), "~Word_Indexing",
                   start);
}

namespace {

void paintPerson(PersonRow& r) {
    const long c = statusColour(r.STATUS);
    paint(c, r.NAME_NFG, r.NAME_NBG, r.NAME_SFG, r.NAME_SBG);
    paint(c, r.ADDRESS_NFG, r.ADDRESS_NBG, r.ADDRESS_SFG, r.ADDRESS_SBG);
    paint(c, r.SENT_NFG, r.SENT_NBG, r.SENT_SFG, r.SENT_SBG);
    paint(c, r.RECEIVED_NFG, r.RECEIVED_NBG, r.RECEIVED_SFG, r.RECEIVED_SBG);
}

}  // namespace

std::uint8_t SelectPerson(std::uint32_t& id, rt::Str<25>& lastName, rt::Str<25>& firstName,
                          std::uint32_t& sent, std::uint32_t& received) {
    // Puts the list on the person the caller names. If that person is not found, the buffer is
    // cleared and the list starts without one; with an id of 0 the buffer is used as the caller
    // left it.
    if (id != 0) {
        PER = PersonBuffer{};
        PER.PERSONID = id;
        Person.get(PersonBuffer::PersonKey);
        if (rt::errorCode() != 0) PER = PersonBuffer{};
    }
    rt::Queue<PersonRow> rows;
    ListHooks<PersonRow> h;
    h.file = &Person;
    h.buffer = &PER;
    h.key = PersonBuffer::NameKey;
    h.windowSlot = h.listSlot = 8;
    h.columns = 4;
    h.widthLess = 16;
    h.heightLess = 30;
    h.panelHeightLess = 6;
    h.fill = [](PersonRow& r, const std::string& position) {
        // The comma is left out along with the name when there is no last name, so such a row
        // shows only its address.
        if (!PER.LASTNAME.blank())
            r.NAME = rt::CLIP(PER.LASTNAME.view()) + "," + rt::CLIP(PER.FIRSTNAME.view());
        r.ADDRESS = PER.ADDRESS;
        r.SENT = PER.FROMCOUNT;
        r.RECEIVED = PER.TOCOUNT;
        r.PERSONID = PER.PERSONID;
        r.STATUS = PER.DUMMY;
        r.POSITION = position;
        paintPerson(r);
    };
    h.id = [](const PersonRow& r) { return r.PERSONID; };
    h.take = [&] {
        lastName = PER.LASTNAME;
        firstName = PER.FIRSTNAME;
        id = PER.PERSONID;
        sent = PER.FROMCOUNT;
        received = PER.TOCOUNT;
    };
    // Persons are marked only in a mail database: there a person is a mail partner.
    if (Mem.ForumType == kMail) {
        h.setStatus = [](const PersonRow& r, std::uint8_t status) {
            std::uint8_t now = 0;
            return MailStatusPopup(static_cast<std::uint8_t>(4 + status), 0, r.PERSONID, now);
        };
        h.recolour = [](PersonRow& r, std::uint8_t status) {
            r.STATUS = status;
            paintPerson(r);
        };
    }
    // Shared by reference between putKey, atOrAfter and onEvent, so a change of tab also changes
    // which field the type-ahead fills and compares. It must agree with the key in the list's
    // call.
    bool byAddress = false;
    h.putKey = [&byAddress](const std::string& typed) {
        PER = PersonBuffer{};
        if (byAddress)
            PER.ADDRESS = typed;
        else
            PER.LASTNAME = typed;
    };
    h.atOrAfter = [&byAddress](const PersonRow& r, const std::string& typed) {
        // The name column starts with the last name, so the text typed for LASTNAME can be
        // compared with the whole column.
        return rt::UPPER(byAddress ? r.ADDRESS.str() : r.NAME.str()) >= typed;
    };
    const std::uint32_t start = PER.PERSONID;
    const char* kind = Mem.ForumType == kMail        ? " Mail Partners ["
                       : Mem.ForumType == kNewsgroup ? " Newsgroup Participants ["
                                                     : " Forum Members [";
    const char* help = Mem.ForumType == kMail        ? "Mail_Partners"
                       : Mem.ForumType == kNewsgroup ? "Newsgroup_Participants"
                                                     : "Forum_Members";
    rt::Str<1> order = "1";
    rt::Window win(SelectPersonWindow(rows, order));
    const long tabColour = displayItem(22);
    long normalColour = rt::color::None;
    // The tab colours are set at the first event, because the handler is called only once the
    // window is open and its properties can be read. The normal colour is taken from the address
    // tab, which is not the selected one at the start.
    bool painted = false;
    const auto onEvent = [&](SelectList<PersonRow>& l) {
        if (!painted) {
            normalColour = win.prop(kLookByAddress, rt::prop::FontColor).num();
            win.setProp(kLookByName, rt::prop::FontColor, tabColour);
            painted = true;
        }
        // False passes the event on to the list's normal handling.
        if (rt::EVENT() != rt::event::NewSelection || rt::FIELD() != kLookSort) return false;
        // Brings the sheet's new choice into `order`, which would otherwise still hold the
        // previous tab.
        rt::UPDATE(kLookSort);
        const bool address = order == "2";
        // The tab was already selected: the event counts as handled, but the list is not reloaded.
        if (address == byAddress) return true;
        byAddress = address;
        rt::SELECT(kLookList);
        win.setProp(address ? kLookByAddress : kLookByName, rt::prop::FontColor, tabColour);
        win.setProp(address ? kLookByName : kLookByAddress, rt::prop::FontColor, normalColour);
        // The person of the current row stays in view.
        if (const PersonRow* row = l.current()) {
            // Loads the person's record into the buffer so that the reposition under the new key
            // starts from it, while wantId finds the same person's row again in the new order.
            Person.reget(rt::CLIP(row->POSITION.view()));
            l.wantId(row->PERSONID);
        }
        // Must be changed before the paging that follows this handler, which reads the key from
        // the call.
        l.call.key = address ? PersonBuffer::AddressKey : PersonBuffer::NameKey;
        rt::TC_PROP_BRW(kLookList, rt::brw::RowsPerPage,
                        static_cast<int>(win.prop(kLookList, rt::prop::Items).num()));
        rt::TC_PROP_BRW(kLookList, rt::brw::Reposition, 1);
        return true;
    };
    return runList<PersonRow>(win, rows, h, description() + kind + countOf(Person), help, start, onEvent);
}
