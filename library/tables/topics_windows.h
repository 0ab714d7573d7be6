#pragma once
// The windows of the topic and key-word services: the select list and the topic form. Private to
// library/tables.

#include <cstdint>
#include <string_view>

#include "runtime/core/queue.h"
#include "runtime/core/str.h"
#include "runtime/ui/builder.h"

namespace topics_detail {

// Numbers of their own: the caller's window on the same thread may have a list of its own.
enum SelectCodeControl { kCodeCaption = 721, kCodeList, kCodeInsert };

struct CodeRow {
    rt::Str<40> NAME;
    std::uint32_t COUNT = 0;
    rt::Str<3> CHARCASE;
    rt::Str<3> WORDONLY;
    std::int32_t DATE = 0;
    std::uint8_t TYPE = 0;
    std::uint32_t ID = 0;
    rt::Str<255> POSITION;
};

// `keyWords` picks the list format; `datePicture` is the "Updated" column's picture.
rt::WindowDesc SelectCodeWindow(bool keyWords, std::string_view datePicture, rt::Queue<CodeRow>& rows);

enum UpdateTopicControl { kTopicPrompt = 741, kTopicName, kTopicOk, kTopicCancel };

rt::WindowDesc UpdateTopicWindow(std::uint8_t request, rt::Str<40>& name);

}  // namespace topics_detail
