// Context and MailContext: the two stores of where the message browses stand.

#include "library/tables/browse_context.h"

#include <cstring>

namespace {

// Copies as texts are assigned: cut to the target, the rest padded with blanks.
void copyPadded(void* to, std::size_t toLength, const void* from, std::size_t fromLength) {
    const std::size_t n = fromLength < toLength ? fromLength : toLength;
    std::memmove(to, from, n);
    std::memset(static_cast<char*>(to) + n, ' ', toLength - n);
}

template <class Group>
void serve(Group& store, std::uint8_t operation, std::size_t length, void* group) {
    if (!group) return;
    if (operation == 2) copyPadded(&store, sizeof store, group, length);
    if (operation == 3) copyPadded(group, length, &store, sizeof store);
}

// Cleared when the library loads, so a fetch before any store sees an empty context.
MsgBrowseContext forumStore;
MailBrowseContext mailStore;

}  // namespace

void Context(std::uint8_t operation, std::size_t length, void* group) {
    serve(forumStore, operation, length, group);
}

void MailContext(std::uint8_t operation, std::size_t length, void* group) {
    serve(mailStore, operation, length, group);
}
