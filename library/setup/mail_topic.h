#pragma once
// The topics of a mail database other than the active one: the import windows attach a topic of
// the target mail database to every imported mail message.

#include <cstdint>

#include "runtime/core/str.h"

namespace qy::setup {

// Looks up the typed topic `name` among the topics of the mail database `mailId` (its Forums row)
// with the topic lookup and list; `alwaysList` opens the list even for a unique prefix. Returns 1
// with `topic` and `name` filled when a topic was taken, 0 when none was. The active-database
// globals are as they were afterwards.
std::uint8_t LookupMailTopic(std::uint32_t mailId, std::uint32_t& topic, rt::Str<40>& name,
                             std::uint8_t alwaysList);

// The name of topic `topic` of the mail database `mailId`; false when the database or the topic is
// gone. The active-database globals are as they were afterwards.
bool MailTopicName(std::uint32_t mailId, std::uint32_t topic, rt::Str<40>& name);

}  // namespace qy::setup
