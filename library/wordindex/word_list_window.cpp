// The window of WordList.

#include "library/wordindex/stop_list_windows.h"
#include "library/wordindex/word_list_windows.h"
#include "runtime/core/keys.h"

namespace qy::wordindex {

// Builds the window's description and returns it, reading no table itself: a two-tab sheet, a list
// tied to the caller's queue and a delete button. The list is given the queue by reference, so the
// queue has to outlive the window built from this.
rt::WindowDesc WordListWindow(rt::Queue<WordRow>& rows) {
    using namespace rt::build;
    using R = WordRow;
    // The field order follows the format string: word, its four colours, count, its four colours.
    // Change one and the other must change too, or colours land in the wrong column.
    rt::ControlDesc words =
        list(kWordListBox, {6, 18, 260, 118}, "80L(2)|M*~ Indexed Word~@s40@36R(2)|M*~ Count~@n8@")
            .from(rows, rt::fields(&R::THEWORD, &R::W_NORMALFG, &R::W_NORMALBG, &R::W_SELECTEDFG,
                                   &R::W_SELECTEDBG, &R::WORDCOUNT, &R::C_NORMALFG, &R::C_NORMALBG,
                                   &R::C_SELECTEDFG, &R::C_SELECTEDBG));
    words.vscroll().imm().tip("List of indexed words");
    const ListFont font = DisplayFontOf(33);
    // An empty face leaves the list in the window's own font.
    if (!font.face.empty()) words.font(font.face, font.size);
    return window(" List of indexed words ", {0, 0, 272, 167})
        .system()
        .resizable()
        .minSize(189, 66)
        .alert(rt::key::kEsc)
        .help("~Indexed_and_non_indexed_words")
        .add(sheet(kWordSheet, {2, 2, 268, 161})
                 .add(tab(kWordByCount, "By &Count").tip("Sort by number of related messages"))
                 .add(tab(kWordByWord, "By &Word").tip("Sort alphabetically by word")))
        .add(std::move(words))
        .add(button(kWordDelete, "&Delete", {219, 146, 46, 15}).tip("Mark highlighted word for deletion"));
}

}  // namespace qy::wordindex
