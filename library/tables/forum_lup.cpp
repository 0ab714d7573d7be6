/*
 * Completes a typed database name. The text positions the Forums table by name, and the record
 * found there is compared with the text without regard to case. A single match is taken at once;
 * several matches, or none, open the selection list at the nearest record. The record buffer FOR
 * carries the current record between the steps, so each proposal must be made while the right
 * record is in it.
 */
#include <cstring>
#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/database_list.h"
#include "library/tables/database_list_windows.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "runtime/core/str.h"

namespace {

// Walks the Forums records in the order set before, skipping the kinds not asked for. It holds
// copies of the filter and the kind, so a later change to the caller's kind does not affect the
// walk.
struct Lookup {
    std::uint8_t kindFilter;
    std::uint8_t kind;

    // Only the filter value 1 restricts the kind; with any other value every record is wanted.
    bool wanted() const { return kindFilter != 1 || FOR.TYPE == kind; }
    // The next or previous record of the wanted kind; false at the end.
    bool step(bool forward) const {
        // Unwanted records are read and passed over until a wanted one is in FOR or a read reports
        // an error. After false, FOR must not be taken for a match, which is why the callers clear
        // it or read a known record again.
        for (;;) {
            forward ? Forums.next() : Forums.previous();
            if (rt::errorCode() != 0) return false;
            if (wanted()) return true;
        }
    }
};

// The second argument must already be in upper case. A name shorter than the typed text is
// compared whole and so fails, while an empty text would match every name.
bool startsWith(std::string_view name, const std::string& typedUpper) {
    return rt::UPPER(name.substr(0, typedUpper.size())) == typedUpper;
}

}  // namespace

// Returns 1 when the entry stands without the list, otherwise what SelectForum returns. With the
// names "News A", "News B" and "Zeta" and no kind filter, "zet" is completed to "Zeta", "news"
// opens the list at "News A", and "p" opens it at "News B", the name before the gap.
std::uint8_t ForumLup(std::uint32_t& id, std::size_t length, char* name, std::uint8_t kindFilter,
                      std::uint8_t alwaysList, std::uint8_t& kind) {
    const std::string typed = rt::CLIP(std::string_view(name, length));
    const std::string typedUpper = rt::UPPER(typed);
    const Lookup lookup{kindFilter, kind};
    // Writes the record now in FOR to the caller's id and name. The kind is written only when it
    // does not serve as the filter, since it is then the caller's condition and not a result.
    const auto propose = [&] {
        id = FOR.ID;
        database_list_detail::putText(FOR.DESCRIPTION.view(), length, name);
        if (kindFilter != 1) kind = FOR.TYPE;
    };
    // The arguments are read when the list is called, not here, so a proposal made before the call
    // reaches SelectForum as the starting entry. Without a kind filter it gets 0 for the kind.
    const auto list = [&] { return SelectForum(kindFilter == 1 ? kind : 0, length, name, id, kind); };

    OP_CLOSE(1, TABLE::Forums, TABLE::Control);
    std::uint8_t result = 0;
    // Cleared first, so that no field left from an earlier record takes part in the positioning.
    FOR = ForumsBuffer{};
    FOR.DESCRIPTION = typed;
    Forums.setFromBuffer(ForumsBuffer::AlphaKey);
    std::string first;
    // The first wanted record at or after the typed text. Its position is kept because the test
    // for a second match moves on from it; an empty position means that there was no such record.
    if (lookup.step(true)) {
        first = Forums.position();
    } else {
        FOR = ForumsBuffer{};
    }

    // An empty entry is accepted as it is, with id, name and kind unchanged, unless the caller
    // wants the list in any case.
    if (typed.empty()) {
        result = alwaysList ? list() : 1;
    } else if (first.empty() || !startsWith(FOR.DESCRIPTION.view(), typedUpper)) {
        // Nothing starts with the text: the list opens at the database before it.
        FOR = ForumsBuffer{};
        // The earlier step has moved on in the table, so the position is set again from the typed
        // text before stepping backwards.
        FOR.DESCRIPTION = typed;
        Forums.setFromBuffer(ForumsBuffer::AlphaKey);
        if (lookup.step(false)) {
            propose();
        } else {
            // With no record before the text either, nothing is proposed and the list starts from
            // the values the caller passed in.
            FOR = ForumsBuffer{};
        }
        result = list();
    } else {
        // One more step is enough to tell: in name order the matches stand together, so the text
        // is unique if the next wanted record is missing or begins differently.
        const bool unique = !lookup.step(true) || !startsWith(FOR.DESCRIPTION.view(), typedUpper);
        // The test above has left the following record, or none, in FOR. Without reading the first
        // match again, the proposal would name the wrong database.
        Forums.reget(first);
        propose();
        // The match has been proposed in both cases, so the list opens at it when the text is
        // ambiguous or the list is wanted anyway.
        result = unique && !alwaysList ? 1 : list();
    }
    OP_CLOSE(0, TABLE::Forums, TABLE::Control);
    return result;
}
