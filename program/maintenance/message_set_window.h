/*
 * Declares what one window works with: the ids of its controls, the variables behind its entries
 * and the function that returns its description. The caller owns the MessageSetVars and passes it
 * by non-const reference, together with the format names and the texts to show. The count of
 * finishing calls is atomic because it is shared by all windows.
 */
#pragma once
// The message-set window's controls, its variables and its description.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/str.h"
#include "runtime/ui/builder.h"

namespace qy::msgset {

// Ids count up from 1, so an entry put in the middle renumbers those after it. kScope1 to kScope9
// run from 29 to 37; the value controls exist for scopes 2 to 8 only and run from 38 to 44.
enum Control : int {
    kBlockGroup = 1,
    kExportChoice,
    kCopyNew,
    kAppend,
    kFormatGroup,
    kFormatList,
    kFileGroup,
    kInboxPrompt,
    kFileEntry,
    kOutboxPrompt,
    kSecondEntry,
    kDosGroup,
    kHardCr,
    kWrapPrompt,
    kWrapSpin,
    kWrapPrompt2,
    kTopicChoice,
    kAttach,
    kRemove,
    kTopicGroup,
    kTopicEntry,
    kTopicLookup,
    kStatusChoice,
    kStatus6,
    kStatus7,
    kStatus8,
    kLogo,
    kScopeGroup,
    kScope1,
    kScope2,
    kScope3,
    kScope4,
    kScope5,
    kScope6,
    kScope7,
    kScope8,
    kScope9,
    kScopeValue2,
    kScopeValue3,
    kScopeValue4,
    kScopeValue5,
    kScopeValue6,
    kScopeValue7,
    kScopeValue8,
    kRangeGroup,
    kRangeCheck,
    kFromPrompt,
    kFromDate,
    kToPrompt,
    kToDate,
    kStart,
    kAbort,
};

// The initializers are the starting state until a caller overwrites them.
struct MessageSetVars {
    std::uint8_t exportChoice = 1;
    std::uint8_t topicChoice = 4;
    std::uint8_t statusChoice = 6;
    std::uint8_t scope = 1;
    rt::Str<22> formatName;
    std::uint32_t formatCode = 0;
    rt::Str<40> fileName;
    rt::Str<40> secondName;
    std::int32_t hardReturns = 0;
    std::int32_t wrapColumn = 78;
    rt::Str<40> topicName;
    rt::Str<40> lastTopicName;
    std::uint8_t useRange = 0;
    std::int32_t fromDate = 0;
    std::int32_t toDate = 0;
    rt::Str<40> sender, receiver;
    rt::Str<50> threadName;
    rt::Str<30> section;
    rt::Str<100> database;
    rt::Str<40> keyWord, topic;
};

rt::WindowDesc MessageSetWindowDesc(std::uint8_t request, std::uint8_t type,
                                    const std::vector<std::string>& formats, const char* title,
                                    const char* caption, const char* help, MessageSetVars& v);

namespace detail {
// Engine calls with the finishing phase, over all windows; tests count them.
extern std::atomic<int> finishCalls;
}  // namespace detail

}  // namespace qy::msgset
