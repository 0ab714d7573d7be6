// The navigation's controls in the message browse's window: the lookup button beside each filter
// entry that has one, the bookmark button, and the keys the window alerts.

#include "program/browse/browse_navigation.h"
#include "runtime/core/keys.h"

namespace qy::browse {

namespace {

struct LookupButton {
    int entry;
    int button;
    const char* tip;
};

constexpr LookupButton kLookupButtons[] = {
    {kPairEntry, kPairLookup, "Look up mail partner"},     {kSenderEntry, kSenderLookup, "Look up sender"},
    {kReceiverEntry, kReceiverLookup, "Look up receiver"}, {kKeyWordEntry, kKeyWordLookup, "Look up keyword"},
    {kTopicEntry, kTopicLookup, "Look up topic"},          {kThreadEntry, kThreadLookup, "Look up thread"},
    {kSectionEntry, kSectionLookup, "Look up section"},
};

// Two units past the filter entry, which starts at 70 and is 150 wide: 70 + 150 + 2 = 222.
constexpr int kLookupLeft = 222;
constexpr int kBookmarkLeft = 240;

}  // namespace

// An entry without a row in the table, such as the date or message number entry, gets no button,
// so callers need not test for it.
void addLookupButton(rt::ControlDesc& tab, int entry, int row) {
    for (const LookupButton& b : kLookupButtons)
        if (b.entry == entry)
            tab.add(rt::build::button(b.button, "...", {kLookupLeft, row, 12, 10}).tip(b.tip));
}

void addNavigationControls(rt::WindowDesc& desc, int row) {
    desc.add(rt::build::button(kBookmark, "", {kBookmarkLeft, row - 1, 14, 12})
                 .icon("~ALERTNO.ICO")
                 .tip("Set BookMark"));
    desc.alert(rt::key::kCtrlUp).alert(rt::key::kCtrlDown).alert(rt::key::ctrl(rt::key::letter('F')));
}

// Walks the twin's tabs, not the whole table, because a lookup button exists in the window only if
// one of those tabs has its entry.
void placeNavigationControls(rt::Window& win, const Twin& twin, int row) {
    for (const TabDef& t : twin.tabs)
        for (const LookupButton& b : kLookupButtons)
            if (b.entry == t.entry) win.setProp(b.button, rt::prop::Ypos, row);
    // Keeps the one-unit lift given at creation: the button is 12 high beside entries 10 high, so
    // this centres it on their row.
    win.setProp(kBookmark, rt::prop::Ypos, row - 1);
}

}  // namespace qy::browse
