/*
 * Looks up a typed name among the Codes rows of one kind, ignoring case, and either settles on the
 * one row that begins with it or lets SelectCode offer the list. COD carries the row from step to
 * step, so each path puts the wanted row there before it proposes or lists. Codes is opened on
 * entry and closed on the single way out.
 */
#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/database_list_windows.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/topics.h"
#include "runtime/core/error.h"
#include "runtime/core/str.h"

namespace {

// The next or previous row of `kind`; false at the end. The key orders by kind first, so the
// first row of another kind ends the walk.
bool step(std::uint8_t kind, bool forward) {
    forward ? Codes.next() : Codes.previous();
    return rt::errorCode() == 0 && COD.TYPE == kind;
}

bool startsWith(std::string_view name, const std::string& typedUpper) {
    return rt::UPPER(name.substr(0, typedUpper.size())) == typedUpper;
}

}  // namespace

std::uint8_t Lkup1(std::uint32_t& id, std::uint8_t insertAllowed, std::uint8_t kind, std::size_t length,
                   std::uint32_t& count, std::uint8_t alwaysList, char* text) {
    const std::string typed = rt::CLIP(std::string_view(text, length));
    const std::string typedUpper = rt::UPPER(typed);
    const auto propose = [&] {
        id = COD.ID;
        count = COD.COUNT;
        database_list_detail::putText(COD.INDEX.view(), length, text);
    };
    const auto list = [&] { return SelectCode(id, kind, length, text, count, insertAllowed); };

    OP_CLOSE(1, TABLE::Codes);
    COD = CodesBuffer{};
    COD.TYPE = kind;
    COD.INDEX = typed;
    Codes.setFromBuffer(CodesBuffer::ClassKey);
    std::string first;
    if (step(kind, true)) {
        first = Codes.position();
    } else {
        COD = CodesBuffer{};
        COD.TYPE = kind;
    }

    std::uint8_t result = 0;
    if (typed.empty()) {
        // Without alwaysList an empty text is accepted as it is: the caller's id, count and text
        // stay untouched.
        result = alwaysList ? list() : 1;
    } else if (first.empty() || !startsWith(COD.INDEX.view(), typedUpper)) {
        // Nothing begins with the text: the list opens at the name before it.
        COD = CodesBuffer{};
        COD.TYPE = kind;
        COD.INDEX = typed;
        Codes.setFromBuffer(CodesBuffer::ClassKey);
        if (!step(kind, false)) {
            // The step back left the kind, so a blank row of the right kind is proposed instead of
            // a foreign one.
            COD = CodesBuffer{};
            COD.TYPE = kind;
        }
        propose();
        result = list();
    } else {
        // Reads one row ahead. With "Print" and "Printer" stored, "pri" matches both and opens the
        // list; "printe" matches one and returns 1 unless alwaysList is set.
        const bool unique = !step(kind, true) || !startsWith(COD.INDEX.view(), typedUpper);
        // The look-ahead has overwritten COD; without this, propose() would hand out the following
        // row.
        Codes.reget(first);
        propose();
        result = unique && !alwaysList ? 1 : list();
    }
    OP_CLOSE(0, TABLE::Codes);
    return result;
}
