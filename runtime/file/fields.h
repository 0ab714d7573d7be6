#pragma once
// Fields by name, for filters given as text ("MSG:DATE >= 72687 AND NOT MSG:DUMMY = 2"). The table
// manager registers a table's fields when it first opens the table; a filter then reads them from
// the calling thread's record buffers.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/file/record.h"

namespace rt {

using BufferFn = std::function<void*()>;  // the calling thread's buffer of a table

// Registers every field of the definition as PREFIX:NAME (arrays as PREFIX:NAME[i], 1-based).
// Registering a prefix again replaces its fields.
void registerFields(const RecordDef& def, BufferFn buffer);
bool fieldRegistered(std::string_view fullName);

// A compiled filter: comparisons (= <> < > <= >=) between fields, numbers and quoted texts
// ('it''s'), joined by AND, OR and NOT with parentheses; a lone field or number is true when not
// zero or blank. Texts compare padded with blanks, as the runtime compares strings; a text
// compared with a number compares as a number.
class Filter {
  public:
    // std::nullopt and a message in `error` when the text is not a valid expression or names an
    // unregistered field.
    static std::optional<Filter> compile(std::string_view expression, std::string* error = nullptr);
    bool matches() const;

    struct Node;

  private:
    std::shared_ptr<const Node> root_;
};

}  // namespace rt
