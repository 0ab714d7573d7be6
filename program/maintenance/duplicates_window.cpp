// The window of Duplicates, duplicate merging.

#include <iterator>

#include "library/tables/events.h"
#include "library/tables/settings.h"
#include "library/tables/window_pos.h"
#include "program/maintenance/person_windows.h"
#include "runtime/core/thread.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"

namespace qy::maintenance {

// The word sets are static constants, so the returned reference stays valid for as long as the
// program runs. Every type other than 2 and 3, 0 included, falls to the forum set through the
// default case.
const PersonWords& personWords(std::uint8_t databaseType) {
    static constexpr PersonWords kForum{"~ForumMembers",
                                        "Merge Duplicate Forum Members",
                                        "Existing Forum Members in database:",
                                        "Obsolete Forum Members removed:",
                                        "Duplicate Forum Members merged:",
                                        "Remaining Forum Members:"};
    static constexpr PersonWords kMail{"~Mail_Partners",
                                       "Merge Duplicate Mail Partners",
                                       "Existing Mail Partners in database:",
                                       "Obsolete Mail Partners removed:",
                                       "Duplicate Mail Partners merged:",
                                       "Remaining Mail Partners:"};
    static constexpr PersonWords kNews{"~Newsgroup_Participants",
                                       "Merge Duplicate Newsgroup Participants",
                                       "Existing Newsgroup Participants in database:",
                                       "Obsolete Newsgroup Participants removed:",
                                       "Duplicate Newsgroup Participants merged:",
                                       "Remaining Newsgroup Participants:"};
    switch (databaseType) {
        case 2:
            return kMail;
        case 3:
            return kNews;
        default:
            return kForum;
    }
}

// For types 2 and 3 the topic comes from the word table. All others get a topic spelled with an
// underscore, which differs from the help entry of the forum word set, so the two can't be swapped
// for each other. The test repeats the cases of personWords: a type added there alone would still
// get the forum topic here.
const char* personHelp(std::uint8_t databaseType) {
    return databaseType == 2 || databaseType == 3 ? personWords(databaseType).help : "~Forum_Members";
}

void applyFont(rt::Window& win, std::uint8_t item, std::initializer_list<int> controls) {
    rt::Str<40> face;
    std::int32_t size = 0;
    Konfig(8, item, size, face);
    for (int feq : controls) {
        // Face and size are judged separately: a blank face or a size of zero or less leaves that
        // property of the control as it was.
        if (!face.blank()) win.setProp(feq, rt::prop::FontName, face.clipped());
        if (size > 0) win.setProp(feq, rt::prop::FontSize, size);
    }
}

// Handles the events that person windows have in common. True means the event is dealt with; on
// false the caller's own loop has to treat it.
bool personWindowEvent(rt::Window& win, const char* name, const std::function<void()>& close) {
    switch (rt::EVENT()) {
        case rt::event::OpenWindow:
            TmCreate(rt::THREAD(), static_cast<long>(win.id()), name, "", "NotToolsGroup");
            return true;
        case rt::event::GainFocus:
            // An iconized window gets no redraw on focus, yet the event still counts as handled.
            if (!win.prop(0, rt::prop::Iconize).on()) rt::DISPLAY();
            return true;
        case EVENT::BringToFront:
            qy::tables::bringToFront(win);
            return true;
        case rt::event::CloseWindow:
        case rt::event::CloseDown:
            // Both ways of closing end in the same callback, which must not be empty, since
            // calling an empty std::function throws.
            close();
            return true;
        default:
            return false;
    }
}

// Fits the controls to the window's current size. The tops of group and list are read and kept;
// only their widths and heights change.
void followSize(rt::Window& win, int group, int list, std::initializer_list<int> buttons) {
    const long width = win.prop(0, rt::prop::Width).num();
    const long height = win.prop(0, rt::prop::Height).num();
    const long groupTop = win.prop(group, rt::prop::Ypos).num();
    const long listTop = win.prop(list, rt::prop::Ypos).num();
    win.setProp(group, rt::prop::Width, width - 8);
    // Subtracting the top fixes the bottom edge: the group ends 26 units above the window's lower
    // edge and the list 30, so the list stays 4 units inside the group.
    win.setProp(group, rt::prop::Height, height - 26 - groupTop);
    win.setProp(list, rt::prop::Width, width - 20);
    win.setProp(list, rt::prop::Height, height - 30 - listTop);
    long x = width - 5;
    // Buttons are placed from the right, so the last one listed ends up rightmost. With a width of
    // 400 and two buttons 50 wide, x goes from 395 to 345 for the last, then over the gap of 5 to
    // 340 and to 290 for the first.
    for (auto it = std::rbegin(buttons); it != std::rend(buttons); ++it) {
        x -= win.prop(*it, rt::prop::Width).num();
        win.setProp(*it, rt::prop::Xpos, x);
        win.setProp(*it, rt::prop::Ypos, height - 18);
        x -= 5;
    }
}

rt::WindowDesc DuplicatesWindow() {
    using namespace rt::build;
    // A counter shares its row with a prompt, so the y given here must equal that prompt's y.
    const auto counter = [](int feq, int y, const char* tip) {
        return string(feq, "0", {300, y, 60, 10}).tip(tip);
    };
    // The group title starts with the forum wording and the prompts start empty. Start and Abort
    // occupy the same rectangle with Abort hidden, so showing one calls for hiding the other. The
    // progress bar starts hidden too.
    return window(" Duplicate Merging", {0, 0, 400, 186})
        .system()
        .help("~ForumMembers")
        .add(image(kDupLogo, "QYLOGO6", {8, 8, 64, 64}))
        .add(group(kDupGroup, "Merge Duplicate Forum Members", {80, 6, 312, 96}).boxed())
        .add(prompt(kDupExistingPrompt, "", {88, 22, 200, 10}))
        .add(counter(kDupExisting, 22, "Number of persons before duplicate elimination"))
        .add(prompt(kDupRemovedPrompt, "", {88, 40, 200, 10}))
        .add(counter(kDupRemoved, 40, "Number of persons without related messages"))
        .add(prompt(kDupMergedPrompt, "", {88, 58, 200, 10}))
        .add(counter(kDupMerged, 58, "Number of duplicate persons"))
        .add(prompt(kDupRemainingPrompt, "", {88, 76, 200, 10}))
        .add(counter(kDupRemaining, 76, "Number of remaining persons"))
        .add(string(kDupCaption, "", {80, 150, 312, 10}))
        .add(button(kDupStart, "S&tart", {300, 112, 50, 14}).tip("Start the duplicate elimination process"))
        .add(button(kDupAbort, "Abort", {300, 112, 50, 14}).tip("End this session").hide())
        .add(progress(kDupProgress, {164, 167, 221, 7}).hide());
}

}  // namespace qy::maintenance
