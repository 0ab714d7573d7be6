// The windows of StopList and UpdateStopWord.

#include "library/tables/settings.h"
#include "library/wordindex/stop_list_windows.h"
#include "runtime/core/keys.h"

namespace qy::wordindex {

// size and face start as zero and blank, so if Konfig leaves them untouched the result has an
// empty face. The callers test for that before they set a font.
ListFont DisplayFontOf(std::uint8_t item) {
    std::int32_t size = 0;
    rt::Str<40> face;
    Konfig(8, item, size, face);
    return {face.str(), size};
}

rt::WindowDesc StopListWindow(rt::Queue<StopRow>& rows) {
    using namespace rt::build;
    // The starting size only. After opening, fit in stop_list.cpp lays the list and buttons out
    // again with the same margins.
    constexpr int kWidth = 200, kHeight = 160;
    // The list shows the caller's queue directly, so the queue must outlive the window. Only
    // THEWORD is bound to a column; POSITION stays out of sight for finding the record again.
    rt::ControlDesc words =
        list(kStopList, {5, 5, kWidth - 10, kHeight - 30}, "80L(2)|M~ Non Index Words~@s40@")
            .from(rows, rt::fields(&StopRow::THEWORD));
    words.vscroll().imm().tip("List of non index words");
    const ListFont font = DisplayFontOf(33);
    if (!font.face.empty()) words.font(font.face, font.size);
    return window(" Ignore List", {0, 0, kWidth, kHeight})
        .system()
        .resizable()
        .alert(rt::key::kEsc)
        .help("~Indexed_and_non_indexed_words")
        .add(std::move(words))
        .add(button(kStopInsert, "&Insert", {kWidth - 146, kHeight - 21, 45, 14})
                 .tip("Add a new non index word"))
        .add(button(kStopChange, "&Change", {kWidth - 100, kHeight - 21, 45, 14})
                 .tip("Update highlighted non index word"))
        .add(button(kStopDelete, "&Delete", {kWidth - 54, kHeight - 21, 45, 14})
                 .tip("Delete highlighted non index word"));
}

rt::WindowDesc UpdateStopWordWindow(std::uint8_t request, rt::Str<40>& word) {
    using namespace rt::build;
    // Requests 1 and 2 are tested by name, and any other number gets the deletion texts, here and
    // in the tip below.
    const char* title = request == 1   ? " Add New Non Index Word"
                        : request == 2 ? " Update Non Index Word"
                                       : " Delete Non Index Word";
    const char* okTip = request == 1   ? " Accept New Non Index Word"
                        : request == 2 ? " Accept update of Non Index Word"
                                       : " Confirm deletion of Non Index Word";
    // The entry is tied to the caller's variable, which therefore has to live as long as the
    // window.
    rt::ControlDesc wordEntry = entry(kStopWord, {12, 16, 166, 11}, "@s40").use(word).tip("Non Index Word");
    const ListFont font = DisplayFontOf(35);
    if (!font.face.empty()) wordEntry.font(font.face, font.size);
    // For a deletion the word is shown only so that the user can confirm it; typing another word
    // here must not be possible, as the record to delete is already chosen.
    if (request == 3) wordEntry.disable();
    return window(title, {0, 0, 190, 62})
        .system()
        .modal()
        .alert(rt::key::kEsc)
        .help("~Indexed_and_non_indexed_words")
        .add(group(kStopFormGroup, " Non Index Word ", {5, 4, 180, 32}).boxed())
        .add(std::move(wordEntry))
        .add(button(kStopOk, "OK", {135, 42, 50, 14}).defaultButton().tip(okTip));
}

}  // namespace qy::wordindex
