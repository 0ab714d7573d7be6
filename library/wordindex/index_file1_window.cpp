// The window of INDEXFILE1, the indexer's progress.

#include <string>

#include "library/wordindex/index_windows.h"

namespace qy::wordindex {

// Trailing blanks of the description are dropped so that the bracket closes right after the name:
// "Letters  " unscheduled gives " PRO Word Indexing [Letters]".
std::string IndexingTitle(std::string_view description, bool scheduled) {
    std::string name(description);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return std::string(scheduled ? " Scheduled PRO Word Indexing [" : " PRO Word Indexing [") + name + "]";
}

// The timer raises the events on which INDEXFILE1 calls step(). The bar's 0 to 100 matches the
// percentage IndexRun reports, and the caption stays hidden until caption(true) shows it.
rt::WindowDesc IndexingWindow(std::string_view title) {
    using namespace rt::build;
    return window(title, {0, 0, 200, 84})
        .system()
        .help("~Professional_Word_Indexing")
        .timer(1)
        .add(string(kIdxCaption, "Word delete cleanup process", {10, 6, 180, 10}).hide())
        .add(string(kIdxRead, "0", {10, 18, 60, 10}))
        .add(string(kIdxOutOf, "Out of ", {75, 18, 28, 10}))
        .add(string(kIdxRange, "0", {105, 18, 60, 10}))
        .add(progress(kIdxProgress, {10, 32, 180, 12}, 0, 100))
        .add(string(kIdxStatus, "", {10, 50, 180, 10}))
        .add(button(kIdxBreak, "Break", {75, 64, 50, 14}).tip("Stop indexing"));
}

}  // namespace qy::wordindex
