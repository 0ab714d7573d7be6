#pragma once
// How the user moves a message browse (message_browse.cpp): the date and number entries, typing on
// the list, the previous and next filter value, the bookmark, a stored context to go to, the
// frame's navigation buttons, the clipboard copy, and the windows the browse starts beside itself
// and hears from. All of it runs on the browse's thread.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "library/tables/browse_context.h"
#include "program/browse/browse_window.h"
#include "runtime/ui/window.h"

namespace qy::browse {

// The procedures of the windows the browse starts beside itself; null while this program does not
// hold the window, and then the command that would start it does nothing.
struct AuxiliaryProcedures {
    void (*classify)() = nullptr;         // the topic window of the current message
    void (*processMessages)() = nullptr;  // the message-set window; GlobalRequest 10 to 13 says what for
};
AuxiliaryProcedures& auxiliaryProcedures();

// What the navigation reaches of its browse: the state it shares and the browse's own steps.
struct BrowseParts {
    const Twin& twin;
    rt::Window& win;
    MailBrowseContext& mailContext;
    MsgBrowseContext& msgContext;
    FilterValues& values;
    rt::Queue<MailBrowseRow>& mailRows;
    rt::Queue<MsgBrowseRow>& msgRows;
    bool& foundMode;
    std::function<void()> fill;      // one page fill, on what the list's properties ask for
    std::function<void()> setUpTab;  // caption, filter value of the current message, page there
    std::function<void()> retitle;
    std::function<void()> publish;
    std::function<void(std::uint8_t)> paintTabs;  // from the tab left (0: none) to the current one
    std::function<void()> firstMessage;           // the page at the first message of the view
    std::function<void(bool)> goToFound;          // to Find.MsgId in the current tab; true: marked
    std::function<bool(std::uint32_t)> readMessage;
    bool (*readPerson)(std::uint32_t);
    bool (*readThread)(std::uint32_t);
};

class Navigation {
  public:
    explicit Navigation(BrowseParts parts);
    // Takes the event first; true when it was the navigation's alone.
    bool handle(int event, int field);
    // The context was stored: the windows beside the browse that follow its row are told.
    void published();
    // After a lookup on the KeyWord or Topic tab that chose nothing: the browse goes to tab 1.
    void returnToFirstTab();

  private:
    struct Bookmark {
        MailBrowseContext mailContext;
        MsgBrowseContext msgContext;
        FilterValues values;
    };

    std::uint8_t& sortOrder();
    std::uint32_t& currentId();
    std::size_t currentRow() const;
    Filter filter() const;
    void startAtRecordRead();
    void frameButton(int button);
    void copyToClipboard();
    void dateEntered();
    void numberEntered();
    void typed();
    void locate();
    void step(bool next);
    bool stepPerson(bool next);
    bool stepThread(bool next, bool withinSection);
    void setBookmark();
    void pressBookmark();
    void goToContext();
    void goToMessage(std::uint32_t id, std::uint8_t from);
    void startClassify();
    void startMessageSet(int event);
    void entryFocused(int entry);
    bool filterEntry(int control);
    void resolve(int entry, bool listMode);
    void firstSection();
    void locateRow();

    BrowseParts p_;
    bool bookmarked_ = false;
    Bookmark bookmark_{};
    bool topicWindowOpen_ = false;
    bool messageSetOpen_ = false;
    rt::Str<10> typeAhead_;
};

// The navigation's controls in the browse's window: a tab's lookup button beside its entry, the
// bookmark button, the keys the window alerts; and their places when the entries' row moved.
void addLookupButton(rt::ControlDesc& tab, int entry, int row);
void addNavigationControls(rt::WindowDesc& desc, int row);
void placeNavigationControls(rt::Window& win, const Twin& twin, int row);

}  // namespace qy::browse
