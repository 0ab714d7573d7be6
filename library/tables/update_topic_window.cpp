// The window of UpdateTopic.

#include "library/tables/database_list_windows.h"
#include "library/tables/topics_windows.h"
#include "runtime/core/keys.h"

namespace topics_detail {

// Builds the topic form; any request other than 1 or 2 gets the wording of a delete. The entry is
// bound to the caller's `name`, which must outlive the window. This binding lets UpdateTopic show
// a row changed elsewhere by assigning `name` and calling DISPLAY.
rt::WindowDesc UpdateTopicWindow(std::uint8_t request, rt::Str<40>& name) {
    using namespace rt::build;
    const char* title = request == 1 ? " Add New Topic" : request == 2 ? " Update Topic" : " Delete Topic";
    const char* okTip = request == 1   ? " Accept new Topic"
                        : request == 2 ? " Accept updated Topic"
                                       : " Confirm deletion of Topic";
    const database_list_detail::DisplayFont entryFont = database_list_detail::displayFont(35);
    rt::ControlDesc nameEntry = entry(kTopicName, {6, 18, 170, 11}, "@s40").use(name).tip("Topic");
    if (!entryFont.face.empty()) nameEntry.font(entryFont.face, entryFont.size);
    // A delete only asks for confirmation, so the name can be read but not edited.
    if (request == 3) nameEntry.disable();
    return window(title, {0, 0, 182, 75})
        .system()
        .modal()
        .alert(rt::key::kEsc)
        .help("Message_classification")
        .add(prompt(kTopicPrompt, "Topic", {6, 6, 170, 10}))
        .add(std::move(nameEntry))
        .add(button(kTopicOk, "OK", {70, 50, 50, 14}).defaultButton().tip(okTip))
        .add(button(kTopicCancel, "Cancel", {126, 50, 50, 14}));
}

}  // namespace topics_detail
