#pragma once
// The page-loaded list of a table with "&Insert", "&Update" and "&Delete" under it, as the task
// list and the procedure list show theirs: the paging loop, the form called for each button, the
// buttons that need a row, and the layout on a resize. Private to library/setup.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "runtime/file/file.h"
#include "runtime/ui/page_browse.h"
#include "runtime/ui/window.h"

namespace qy::setup {

struct RecordListParts {
    int list = 0, insert = 0, update = 0, remove = 0;
    rt::File* file = nullptr;
    std::size_t key = 0;
    void* buffer = nullptr;
    // The record in the buffer becomes a row (its position given).
    std::function<void(const std::string& position)> addRow;
    // The rows of the page and the position of the record of row n.
    std::function<std::size_t()> rows;
    std::function<std::string(std::size_t row)> positionOf;
    // Clears the buffer for an insert.
    std::function<void()> clear;
    // The form with GlobalRequest set and the record in the buffer; its GlobalResponse.
    std::function<void()> form;
    // The title, recounted after a save.
    std::function<void()> retitle;
};

class RecordList {
  public:
    RecordList(rt::Window& win, RecordListParts parts, rt::BrowseRows rows);

    // Binds the list and shows the first page.
    void start();
    // One pass of the paging loop for the event given (0: a reload the properties asked for).
    void fill(int event = 0, int field = 0);
    void reload();
    void layout();
    // The events of the list and its buttons; true when the event was the list's.
    bool handle(int event, int field);

  private:
    void callForm(std::uint8_t request);

    rt::Window& win_;
    RecordListParts parts_;
    rt::BrowseCall call_;
    bool filled_ = false;
};

// Draws the caption of the sheet's current tab in the current-tab colour (display item 22) and
// every other tab's in the default colour.
void PaintCurrentTab(rt::Window& win, int sheet, std::initializer_list<int> tabs);

}  // namespace qy::setup
