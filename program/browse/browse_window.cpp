// The window of both message browses: the tabs of the twin over a page-loaded list, the current
// message's text below a splitter, the filter caption and entry of the tab, and the page and hit
// buttons.

#include "program/browse/browse_window.h"

#include "program/browse/browse_navigation.h"
#include "runtime/core/keys.h"
#include "runtime/ui/list.h"

namespace qy::browse {

namespace {

// Each column marked * takes five fields from the queue, its value and then four colours, so these
// five columns need 25 fields in exactly this order. A column added or moved here must be added or
// moved in mailList too.
constexpr const char* kMailFormat =
    "40L(2)|M*~Date~C(0)@D17@20L(2)|M*~Time~C(0)@T7@115L(2)|M*~Subject~C(0)@s50@180L(2)|M*~Sender~C(0)@s95@"
    "180L(2)|M*~Receiver~C(0)@s95@";
constexpr const char* kForumFormat =
    "120L(2)|M*~Thread~C(0)@s50@120L(2)|M*~Sender~C(0)@s50@120L(2)|M*~Receiver~C(0)@s50@"
    "100L(2)|*~Section~@s30@";
// The forum columns without the section, so msgList binds 15 fields for it instead of 20.
constexpr const char* kNewsgroupFormat =
    "120L(2)|M*~Thread~C(0)@s50@120L(2)|M*~Sender~C(0)@s50@120L(2)|M*~Receiver~C(0)@s50@";

rt::ControlDesc mailList(rt::Queue<MailBrowseRow>& rows, rt::Rect at) {
    using R = MailBrowseRow;
    return rt::build::list(kList, at, kMailFormat)
        .from(rows, rt::fields(&R::DATE, &R::DATE_NFG, &R::DATE_NBG, &R::DATE_SFG, &R::DATE_SBG, &R::TIME,
                               &R::TIME_NFG, &R::TIME_NBG, &R::TIME_SFG, &R::TIME_SBG, &R::SUBJECT,
                               &R::SUBJECT_NFG, &R::SUBJECT_NBG, &R::SUBJECT_SFG, &R::SUBJECT_SBG,
                               &R::FROMSTRING, &R::FROMSTRING_NFG, &R::FROMSTRING_NBG, &R::FROMSTRING_SFG,
                               &R::FROMSTRING_SBG, &R::TOSTRING, &R::TOSTRING_NFG, &R::TOSTRING_NBG,
                               &R::TOSTRING_SFG, &R::TOSTRING_SBG));
}

// The format and the field list have to be chosen together: with the forum format over the
// newsgroup's fields, the section column would have nothing bound to it.
rt::ControlDesc msgList(rt::Queue<MsgBrowseRow>& rows, rt::Rect at, bool newsgroup) {
    using R = MsgBrowseRow;
    if (newsgroup)
        return rt::build::list(kList, at, kNewsgroupFormat)
            .from(rows, rt::fields(&R::HEADER, &R::HEADER_NFG, &R::HEADER_NBG, &R::HEADER_SFG, &R::HEADER_SBG,
                                   &R::FROMSTRING, &R::FROMSTRING_NFG, &R::FROMSTRING_NBG, &R::FROMSTRING_SFG,
                                   &R::FROMSTRING_SBG, &R::TOSTRING, &R::TOSTRING_NFG, &R::TOSTRING_NBG,
                                   &R::TOSTRING_SFG, &R::TOSTRING_SBG));
    return rt::build::list(kList, at, kForumFormat)
        .from(rows, rt::fields(&R::HEADER, &R::HEADER_NFG, &R::HEADER_NBG, &R::HEADER_SFG, &R::HEADER_SBG,
                               &R::FROMSTRING, &R::FROMSTRING_NFG, &R::FROMSTRING_NBG, &R::FROMSTRING_SFG,
                               &R::FROMSTRING_SBG, &R::TOSTRING, &R::TOSTRING_NFG, &R::TOSTRING_NBG,
                               &R::TOSTRING_SFG, &R::TOSTRING_SBG, &R::SECDESC, &R::SECDESC_NFG,
                               &R::SECDESC_NBG, &R::SECDESC_SFG, &R::SECDESC_SBG));
}

// Ties an entry to the filter value it edits. The date entry has no case of its own and takes the
// default, so a new entry without a case would edit XMSGDATE as well.
rt::UseVar entryVariable(int entry, FilterValues& v) {
    switch (entry) {
        case kPairEntry:
            return v.XPAIRALPHA;
        case kSenderEntry:
            return v.XSENDERLN;
        case kReceiverEntry:
            return v.XRECEIVERLN;
        case kKeyWordEntry:
            return v.XKEYWORD;
        case kTopicEntry:
            return v.XTOPIC;
        case kThreadEntry:
            return v.XTHRHEADER;
        case kSectionEntry:
            return v.XSECTION;
        case kMsgNoEntry:
            return v.XMSGNUMBER;
        default:
            return v.XMSGDATE;
    }
}

// The forum browse's message fields, left to right: prompt, field, label, tip and both widths.
struct MessageField {
    int prompt, field;
    const char* label;
    const char* tip;
    int promptWidth, fieldWidth;
};

// With the gaps of 2 and 8 from eachMessageField the prompts start at 6, 86 and 150: 6 + 20 + 2 +
// 50 + 8 = 86, then 86 + 18 + 2 + 36 + 8 = 150. The last field ends at 218.
constexpr MessageField kMessageFields[] = {
    {kMsgDatePrompt, kMsgDateField, "Date:", "Message date", 20, 50},
    {kMsgNumberPrompt, kMsgNumberField, "Msg:", "Message number", 18, 36},
    {kRefMsgPrompt, kRefMsgField, "Ref.Msg:", "Reply to this message number", 30, 36},
};

// The one walk over the fields, used both to create and to move them, so the two cannot disagree
// about which controls make up the row.
template <class F>
void eachMessageField(F&& f) {
    int x = 6;
    for (const MessageField& m : kMessageFields) {
        f(m, x);
        x += m.promptWidth + 2 + m.fieldWidth + 8;
    }
}

void addMessageFields(rt::WindowDesc& desc, FilterValues& v, int top) {
    using namespace rt::build;
    eachMessageField([&](const MessageField& m, int x) {
        desc.add(prompt(m.prompt, m.label, {x, top + 1, m.promptWidth, 10}));
        rt::ControlDesc field = entry(m.field, {x + m.promptWidth + 2, top, m.fieldWidth, 10},
                                      m.field == kMsgDateField ? "@D17" : "@s7")
                                    .readOnly()
                                    .tip(m.tip);
        // XDATE is the current message's date, held as a number for the date picture; XMSGDATE is
        // the one typed as a filter. The two numbers are shown as text of seven characters, the
        // size of their variables.
        if (m.field == kMsgDateField)
            field.use(v.XDATE);
        else
            field.use(m.field == kMsgNumberField ? v.XMESSAGE : v.XREFMSG);
        desc.add(std::move(field));
    });
}

}  // namespace

// Moves the fields vertically only; the x positions stay as created. The prompts keep the one-unit
// offset that addMessageFields gives them.
void placeMessageFields(rt::Window& win, int top) {
    eachMessageField([&](const MessageField& m, int) {
        win.setProp(m.prompt, rt::prop::Ypos, top + 1);
        win.setProp(m.field, rt::prop::Ypos, top);
    });
}

// The description is bound to the caller's queues, page, filter values and hit count, so these
// must outlive the window made from it. Both queues are passed, but only the one of the twin's
// kind is shown.
rt::WindowDesc BrowseWindow(const Twin& twin, bool newsgroup, rt::Queue<MailBrowseRow>& mailRows,
                            rt::Queue<MsgBrowseRow>& msgRows, rt::Str<24000>& page, FilterValues& values,
                            long& hitCount) {
    using namespace rt::build;
    const int w = twin.mail ? 420 : 380, h = 250;
    const Geometry g;
    // From here down the layout follows from the default geometry. Mail: the list ends at 108, the
    // splitter at 112, and the text runs from 112 for 104 units to 216. The forum's field row
    // takes 12 of these, so its text starts at 124 and is 92 high. The entry row is at 220 and the
    // page buttons at 234 in both.
    const int fieldsTop = kListTop + g.listHeight + kSplitterHeight;
    const int textTop = fieldsTop + aboveText(twin);
    const int textHeight = h - kBelowText - textTop;
    const int row = h - kBelowText + 4;  // the caption and the entry
    const int buttons = h - 16;

    rt::ControlDesc sheetDesc = sheet(kSheet, {2, 2, w - 4, h - 4});
    for (std::size_t i = 0; i < twin.tabs.size(); ++i) {
        const TabDef& t = twin.tabs[i];
        // The index is zero-based here, so the first tab is control 2. The ids have to stay below
        // kList, which is 20.
        rt::ControlDesc tabDesc = tab(kFirstTab + static_cast<int>(i), t.text).tip(t.tip);
        if (t.entry) {
            const bool date = t.entry == kDateEntry;
            // The entries of all tabs share one place, since each lies on its own tab. The picture
            // has to suit the variable that entryVariable returns: a number for the date, text for
            // the rest.
            tabDesc.add(entry(t.entry, {70, row, 150, 10}, date ? "@D17" : "@s40")
                            .use(entryVariable(t.entry, values))
                            .tip(t.entryTip));
            addLookupButton(tabDesc, t.entry, row);
        }
        sheetDesc.add(std::move(tabDesc));
    }

    rt::WindowDesc desc = window(twin.windowTitle, {0, 0, w, h})
                              .child()
                              .system()
                              .resizable()
                              .maxBox()
                              .minSize(twin.minWidth, twin.minHeight)
                              .help(newsgroup ? "~Browsing_Usenet_Newsgroup_Messages" : twin.help);
    desc.add(std::move(sheetDesc));
    const rt::Rect listAt{6, kListTop, w - 12, g.listHeight};
    rt::ControlDesc listDesc = twin.mail ? mailList(mailRows, listAt) : msgList(msgRows, listAt, newsgroup);
    // The alerted keys reach the accept loop as events instead of being handled by the list
    // itself.
    desc.add(listDesc.imm()
                 .vscroll()
                 .dropId("NS")
                 .alert(rt::key::kDelete)
                 .alert(rt::key::shift(rt::key::letter('D')))
                 .alert(rt::key::shift(rt::key::letter('K')))
                 .alert(rt::key::shift(rt::key::letter('N')))
                 .alert(rt::key::kSpace));
    // The drag id matches the drop id of the list and of the text box, so the splitter can be
    // dropped on either: upwards onto the list or downwards onto the text.
    desc.add(splitter(kSplitter, {8, kListTop + g.listHeight, w - 16, kSplitterHeight})
                 .dragId("NS")
                 .cursor("~SPLTNS.CUR"));
    desc.add(textBox(kText, {6, textTop, w - 12, textHeight})
                 .use(page)
                 .vscroll()
                 .readOnly()
                 .keepSelection()
                 .dropId("NS"));
    if (!twin.mail) addMessageFields(desc, values, fieldsTop);
    desc.add(prompt(kCaption, "", {6, row, 60, 10}));
    // The page and hit controls start hidden and have to be unhidden when there is something to
    // step through.
    desc.add(button(kPrevPage, "Previous page", {6, buttons, 54, 12}).hide());
    desc.add(button(kNextPage, "Next page", {62, buttons, 46, 12}).hide());
    desc.add(button(kPrevHit, "Previous hit", {114, buttons, 50, 12})
                 .tip("Locate previous search hit instance")
                 .hide());
    desc.add(
        button(kNextHit, "Next hit", {166, buttons, 40, 12}).tip("Locate next search hit instance").hide());
    desc.add(string(kHitCount, "", {210, buttons + 2, 30, 10}).use(hitCount).picture("@s6").hide());
    desc.add(button(kClose, "Close", {w - 46, buttons, 40, 12}));
    // Added to the window and not to a tab, so the bookmark button stays in view whichever tab is
    // selected.
    addNavigationControls(desc, row);
    return desc;
}

}  // namespace qy::browse
