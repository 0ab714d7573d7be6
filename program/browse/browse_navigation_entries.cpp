// The filter entries of the browse's tabs and their lookup buttons: typed text (or a choice from
// the lookup's list) becomes the tab's filter, and the view opens at its first message. Locate
// puts the current row's value into the entry and resolves it as if typed.

#include <cstdio>
#include <string_view>

#include "library/tables/tables.h"
#include "library/tables/topics.h"
#include "program/browse/browse_navigation.h"
#include "program/browse/lookups.h"
#include "runtime/core/error.h"
#include "runtime/ui/page_browse.h"
#include "runtime/ui/ui.h"

namespace qy::browse {

namespace {

// Turns what stands in a filter entry into a record id in the browse's context, plus the counts
// and texts that go with it. An accepted entry and its lookup button both come through filterEntry
// to resolve, which differs for them only in the mode handed to the lookup. Each text has a SAVE
// copy from its last resolution; while the two agree, the id in the context is kept, otherwise it
// is zeroed before the lookup. locateRow relies on this by setting text, copy and id together
// before it calls resolve.
constexpr std::uint8_t kTopics = 2;  // the Codes rows of topics

// Gives 0 for a control that is no lookup button; filterEntry tests the result as a condition, so
// 0 must stay free of meaning as an entry.
int entryOfLookup(int button) {
    switch (button) {
        case kPairLookup:
            return kPairEntry;
        case kSenderLookup:
            return kSenderEntry;
        case kReceiverLookup:
            return kReceiverEntry;
        case kKeyWordLookup:
            return kKeyWordEntry;
        case kTopicLookup:
            return kTopicEntry;
        case kThreadLookup:
            return kThreadEntry;
        case kSectionLookup:
            return kSectionEntry;
        default:
            return 0;
    }
}

}  // namespace

bool Navigation::filterEntry(int control) {
    if (const int entry = entryOfLookup(control)) {
        // The button acts on the text of another control, so that entry is brought up to date
        // first: resolve compares the stored values, not the screen.
        rt::UPDATE(entry);
        resolve(entry, true);
        return true;
    }
    switch (control) {
        case kPairEntry:
        case kSenderEntry:
        case kReceiverEntry:
        case kKeyWordEntry:
        case kTopicEntry:
        case kThreadEntry:
        case kSectionEntry:
            resolve(control, false);
            return true;
        default:
            return false;
    }
}

// Works in a fixed order: drop a blanked filter, zero an id whose text changed, look up, handle a
// failed lookup, save the text, then show the view. The ids are references into the mail or
// message context, so one body serves both twins and every assignment lands directly in the shared
// context.
void Navigation::resolve(int entry, bool listMode) {
    FilterValues& v = p_.values;
    MailBrowseContext& mc = p_.mailContext;
    MsgBrowseContext& fc = p_.msgContext;
    const bool mail = p_.twin.mail;
    std::uint32_t& sendId = mail ? mc.XSENDID : fc.XSENDID;
    std::uint32_t& receiveId = mail ? mc.XRECEIVEID : fc.XRECEIVEID;
    std::uint32_t& sindexId = mail ? mc.XSINDEXID : fc.XSINDEXID;
    std::uint32_t& topicsId = mail ? mc.XTOPICSID : fc.XTOPICSID;

    // A partner or thread entry that starts with a blank drops the filter.
    const bool pair = entry == kPairEntry;
    if ((pair || entry == kThreadEntry) &&
        (pair ? v.XPAIRALPHA.view() : v.XTHRHEADER.view()).starts_with(' ')) {
        if (pair) {
            v.XPAIRALPHA = v.SAVEPAIRALPHA = "";
            mc.XPAIRID = 0;
        } else {
            v.XTHRHEADER = v.SAVETHRHEADER = "";
            fc.XTHREADNUMBER = 0;
        }
        rt::DISPLAY(entry);
        p_.retitle();
        // The fill works from the list's properties, so the starting place has to be set before it
        // runs.
        rt::TC_PROP_BRW(kList, rt::brw::StartAt, 2);
        p_.fill();
        return;
    }

    // A changed text is resolved afresh; so is a blank person.
    switch (entry) {
        case kPairEntry:
            // With "Smith" saved and "Smithson" typed, the id becomes 0 and the lookup has only
            // the text to go by; with "Smith" left as it was, the id goes along.
            if (v.XPAIRALPHA != v.SAVEPAIRALPHA) mc.XPAIRID = 0;
            break;
        case kSenderEntry:
            // The blank test is needed besides the comparison: a blank text with a blank copy
            // counts as unchanged and would otherwise keep the id.
            if (v.XSENDERLN != v.SAVESLN || v.XSENDERLN.blank()) sendId = 0;
            break;
        case kReceiverEntry:
            if (v.XRECEIVERLN != v.SAVERLN || v.XRECEIVERLN.blank()) receiveId = 0;
            break;
        case kKeyWordEntry:
            if (v.XKEYWORD != v.SAVEKW) sindexId = 0;
            break;
        case kTopicEntry:
            if (v.XTOPIC != v.SAVETOPIC) topicsId = 0;
            break;
        case kThreadEntry:
            if (v.XTHRHEADER != v.SAVETHRHEADER) fc.XTHREADNUMBER = 0;
            break;
        case kSectionEntry:
            if (v.XSECTION != v.SAVESECTION) fc.XSECSYSID = 0;
            break;
        default:
            // Any other control leaves before a lookup is made, so the default branches further
            // down stand for the topic entry alone.
            return;
    }

    const std::uint8_t mode = listMode ? 1 : 0;
    // Filled by the person lookups only. With 12 sent and 5 received, the pair count is 17, the
    // sender count 12 and the receiver count 5.
    std::uint32_t sent = 0, received = 0;
    std::uint8_t found = 0;
    switch (entry) {
        case kPairEntry: {
            // The filter values hold no first name for the pair, so it is read from the person
            // record; it stays empty when the id was zeroed above.
            rt::Str<25> first;
            if (mc.XPAIRID && p_.readPerson(mc.XPAIRID)) first = PER.FIRSTNAME;
            found = PersonLookup(mc.XPAIRID, v.XPAIRALPHA, first, sent, received, mode);
            v.XPAIRCOUNT = sent + received;
            // A failed person or thread lookup does not return: id and texts are emptied, and the
            // code below still saves them and opens the view, now without that filter.
            if (!found) {
                v.XPAIRALPHA = "";
                mc.XPAIRALPHA = "";
                mc.XPAIRID = 0;
            }
            break;
        }
        case kSenderEntry:
            found = PersonLookup(sendId, v.XSENDERLN, v.XSENDERFN, sent, received, mode);
            v.XSENDCOUNT = sent;
            if (!found) {
                v.XSENDERLN = v.XSENDERFN = "";
                (mail ? mc.XSENDERALPHA : fc.XSENDERALPHA) = "";
                sendId = 0;
            }
            break;
        case kReceiverEntry:
            found = PersonLookup(receiveId, v.XRECEIVERLN, v.XRECEIVERFN, sent, received, mode);
            v.XRECEIVECOUNT = received;
            if (!found) {
                v.XRECEIVERLN = v.XRECEIVERFN = "";
                (mail ? mc.XRECEIVERALPHA : fc.XRECEIVERALPHA) = "";
                receiveId = 0;
            }
            break;
        case kThreadEntry:
            found = ThreadLookup(fc.XTHREADNUMBER, v.XTHRHEADER, v.XTHREADCOUNT, mode);
            if (!found) {
                v.XTHRHEADER = "";
                fc.XTHREADALPHA = "";
                fc.XTHREADNUMBER = 0;
            }
            break;
        case kSectionEntry:
            found = SectionLookup(fc.XSECSYSID, v.XSECTION, v.XSECTIONCOUNT, mode);
            // The section never stays empty for want of a choice; the text set there is saved
            // below like a chosen one.
            if (!found) firstSection();
            break;
        case kKeyWordEntry:
            found = WordLookup(sindexId, v.XKEYWORD, v.XKEYWORDCOUNT, mode);
            break;
        default:
            found = Lkup1(topicsId, 0, kTopics, v.XTOPICCOUNT, mode, v.XTOPIC);
            break;
    }
    // These two tabs are left when nothing was found. The SAVE copies are emptied here as well
    // because the return skips the switch that normally sets them.
    if (!found && (entry == kKeyWordEntry || entry == kTopicEntry)) {
        if (entry == kKeyWordEntry) {
            v.XKEYWORD = v.SAVEKW = "";
            sindexId = 0;
        } else {
            v.XTOPIC = v.SAVETOPIC = "";
            topicsId = 0;
        }
        rt::DISPLAY(entry);
        returnToFirstTab();
        return;
    }

    // The view of the value resolved, from its first message.
    switch (entry) {
        case kPairEntry:
            // Copied after the lookup, so the copy matches whatever text the lookup left and the
            // next unchanged entry keeps its id.
            v.SAVEPAIRALPHA = v.XPAIRALPHA;
            mc.XPAIRALPHA = v.XPAIRALPHA;
            break;
        case kSenderEntry:
            v.SAVESLN = v.XSENDERLN;
            (mail ? mc.XSENDERALPHA : fc.XSENDERALPHA) = v.XSENDERLN.view().substr(0, 10);
            break;
        case kReceiverEntry:
            v.SAVERLN = v.XRECEIVERLN;
            (mail ? mc.XRECEIVERALPHA : fc.XRECEIVERALPHA) = v.XRECEIVERLN.view().substr(0, 10);
            break;
        case kThreadEntry:
            v.SAVETHRHEADER = v.XTHRHEADER;
            fc.XTHREADALPHA = v.XTHRHEADER.view().substr(0, 10);
            break;
        case kSectionEntry:
            v.SAVESECTION = v.XSECTION;
            break;
        case kKeyWordEntry:
            v.SAVEKW = v.XKEYWORD;
            break;
        default:
            v.SAVETOPIC = v.XTOPIC;
            break;
    }
    rt::DISPLAY(entry);
    p_.retitle();
    rt::TC_PROP_BRW(kList, rt::brw::Action, 0);
    p_.firstMessage();
}

// A section lookup that chose nothing: the first section by number.
void Navigation::firstSection() {
    SEC = SectionsBuffer{};
    Sections.set(SectionsBuffer::SectionKey);
    Sections.next();
    // With no section to read, the cleared record makes the id and the count 0 and leaves the text
    // empty.
    if (rt::errorCode() != 0) SEC = SectionsBuffer{};
    p_.msgContext.XSECSYSID = SEC.SECSYSID;
    p_.values.XSECTIONCOUNT = SEC.MSGCOUNT;
    char text[48] = "";
    // Section 3 named "General" becomes "03 General"; a text too long for the buffer is cut, not
    // overrun.
    if (SEC.SECSYSID)
        std::snprintf(text, sizeof text, "%02u %s", static_cast<unsigned>(SEC.SECTIONNUMBER),
                      SEC.DESCRIPTION.str().c_str());
    p_.values.XSECTION = text;
}

// Locate on the person and thread tabs: the current row's value, resolved as if typed.
void Navigation::locateRow() {
    const std::size_t row = currentRow();
    // Row 0 means there is no current row, and the queues must not be indexed with it.
    if (!row) return;
    FilterValues& v = p_.values;
    const bool mail = p_.twin.mail;
    switch (filter()) {
        case Filter::Pair: {
            const std::uint32_t id = p_.mailRows[row].PAIRID;
            p_.readPerson(id);
            // Text and copy are set alike so that resolve sees no change and keeps the id set
            // next. Were only the text set, the id would be zeroed and the lookup left with a last
            // name that two people, say 7 and 31, may share.
            v.XPAIRALPHA = v.SAVEPAIRALPHA = PER.LASTNAME;
            p_.mailContext.XPAIRID = id;
            resolve(kPairEntry, false);
            break;
        }
        case Filter::Sender:
        case Filter::Receiver: {
            // Both person tabs share this branch; the flag picks the row's id, the texts and the
            // context field, which must all belong to the same side.
            const bool sender = filter() == Filter::Sender;
            const std::uint32_t id = mail ? (sender ? p_.mailRows[row].FROMID : p_.mailRows[row].TOID)
                                          : (sender ? p_.msgRows[row].FROMID : p_.msgRows[row].TOID);
            p_.readPerson(id);
            (sender ? v.XSENDERLN : v.XRECEIVERLN) = PER.LASTNAME;
            (sender ? v.SAVESLN : v.SAVERLN) = PER.LASTNAME;
            (sender ? v.XSENDERFN : v.XRECEIVERFN) = PER.FIRSTNAME;
            if (mail)
                (sender ? p_.mailContext.XSENDID : p_.mailContext.XRECEIVEID) = id;
            else
                (sender ? p_.msgContext.XSENDID : p_.msgContext.XRECEIVEID) = id;
            resolve(sender ? kSenderEntry : kReceiverEntry, false);
            break;
        }
        case Filter::Thread: {
            const std::uint32_t number = p_.msgRows[row].THREADNUMBER;
            p_.readThread(number);
            // As with the persons, equal text and copy let the row's thread number survive into
            // the lookup, even if several threads carry the same heading.
            v.XTHRHEADER = v.SAVETHRHEADER = THR.HEADING;
            p_.msgContext.XTHREADNUMBER = number;
            resolve(kThreadEntry, false);
            break;
        }
        default:
            break;
    }
}

}  // namespace qy::browse
