// CopyAddress: the persons of the active database as another reader's address book.

#include <string>

#include "library/tables/address_book.h"
#include "library/tables/catalogue.h"
#include "library/tables/export.h"
#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "runtime/core/error.h"
#include "runtime/core/str.h"
#include "runtime/file/file.h"
#include "runtime/file/record.h"
#include "runtime/ui/ui.h"

namespace qy::tables {

namespace {

// Blank parts leave no stray space: the separator goes in only between two names, and the result
// is empty if both are missing. The fields are clipped first because their padding would defeat
// the empty tests.
std::string nameField(const PersonBuffer& p) {
    const std::string first = rt::CLIP(p.FIRSTNAME.view());
    const std::string last = rt::CLIP(p.LASTNAME.view());
    if (first.empty()) return last;
    if (last.empty()) return first;
    return first + " " + last;
}

// An address with an @ gets the prefix "INTERNET:", and a service identifier such as "12345,678"
// stays as it is. A blank address stays empty, which the callers test for.
std::string shortAddress(const PersonBuffer& p) {
    const std::string address = rt::CLIP(p.ADDRESS.view());
    return address.find('@') == std::string::npos ? address : "INTERNET:" + address;
}

// Without a last name the address stands alone, even if there is a first name. A last name alone
// goes before it unquoted; both names together are quoted, as in "Anna Berg" followed by the
// address.
std::string mailboxAddress(const PersonBuffer& p) {
    std::string address = rt::CLIP(p.ADDRESS.view());
    if (address.find('@') == std::string::npos) {
        // A service identifier "12345,678" is the mailbox 12345.678 there; the row keeps its comma.
        if (const auto comma = address.find(','); comma != std::string::npos) address[comma] = '.';
        address += "@";
        address += kServiceMailDomain;
    }
    const std::string first = rt::CLIP(p.FIRSTNAME.view());
    const std::string last = rt::CLIP(p.LASTNAME.view());
    if (last.empty()) return address;
    if (first.empty()) return last + " " + address;
    return "\"" + first + " " + last + "\" " + address;
}

}  // namespace

// An empty result means there is nothing to write for this person: the address is blank or the
// format is unknown. CopyAddress still counts such a person.
std::string AddressEntry(std::int32_t format, const PersonBuffer& person) {
    switch (format) {
        case 1: {
            const std::string address = shortAddress(person);
            if (address.empty()) return {};
            std::string entry = nameField(person) + " " + address + "|\r\n";
            AnsiToOem(entry);
            return entry;
        }
        case 2:
        case 3:
            // A blank address would be the service's domain alone: nobody's.
            if (rt::CLIP(person.ADDRESS.view()).empty()) return {};
            return (format == 2 ? "alias " : "") + mailboxAddress(person) + "\r\n";
        case 4: {
            const std::string address = shortAddress(person);
            if (address.empty()) return {};
            const std::string name = nameField(person);
            std::string entry;
            // Each text is preceded by its length in one byte, so neither may exceed 255
            // characters. "Anna Berg" with "12345,678" takes 1 + 9 + 1 + 9 + 2 = 22 bytes.
            entry += static_cast<char>(name.size());
            entry += name;
            entry += static_cast<char>(address.size());
            entry += address;
            entry.append(2, '\0');
            return entry;
        }
        default:
            return {};
    }
}

}  // namespace qy::tables

namespace {

#pragma pack(push, 1)
struct AddressBlockBuffer {
    rt::Str<qy::tables::AddressBlocks::kBlock> CHAR;
};
#pragma pack(pop)

thread_local AddressBlockBuffer ADB;

const rt::RecordDef& addressBlockDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("ADB", sizeof(AddressBlockBuffer));
        QY_FIELD(d, AddressBlockBuffer, CHAR, rt::FieldType::String);
        return d;
    }();
    return def;
}

enum ProgressControl : int { kCounter = 1, kAbort = 2 };

// Call it straight after the failing operation: it shows the runtime's current error text, which a
// later call may replace. An unattended run gets no message.
void fileBox(const std::string& path) {
    if (!Unattended())
        rt::MESSAGE("The address book " + path + " could not be written.|" + rt::errorText(), "Address Book",
                    rt::icon::Exclamation);
}

}  // namespace

// The timer drives the copy: CopyAddress reads one row per tick, which lets Abort and close
// requests in between rows.
rt::WindowDesc qy::tables::AddressProgressWindow() {
    using namespace rt::build;
    return window(" Copying ..", {0, 0, 120, 44})
        .system()
        .help("~Export_Address_Book")
        .timer(1)
        .add(string(kCounter, "0 msg", {8, 8, 104, 10}))
        .add(button(kAbort, "Abort", {38, 24, 44, 14}));
}

void CopyAddress(std::int32_t format, rt::Str<40> fileName) {
    using qy::tables::AddressBlocks;
    std::string name = rt::CLIP(fileName.view());
    if (name.empty()) name = "Address.Txt";
    if (!qy::tables::CheckExportName(name)) return;
    // Each way out below has to match this with OP_CLOSE(0), also the early returns.
    OP_CLOSE(1, TABLE::Person);
    const long rows = Person.records();
    if (rows == 0) {
        OP_CLOSE(0, TABLE::Person);
        return;
    }
    const std::string path = rt::CLIP(Mem.TempDir.view()) + "\\" + name;
    rt::File out(addressBlockDef(), rt::DriverKind::RawBlock, [] { return static_cast<void*>(&ADB); });
    out.setName(path);
    out.create();
    if (rt::errorCode() == 0) out.open(rt::access::kReadWriteDenyWrite);
    // One test serves both steps: the open is skipped after a failed create, so that error is
    // still there.
    if (rt::errorCode() != 0) {
        fileBox(path);
        OP_CLOSE(0, TABLE::Person);
        return;
    }

    AddressBlocks blocks;
    bool failed = false;
    // Serves append and finish alike. After a failed write, the flag keeps finish from trying the
    // last block and showing a second message.
    const auto write = [&](std::string_view block) {
        ADB.CHAR = block;
        out.add();
        if (rt::errorCode() == 0) return true;
        fileBox(path);
        failed = true;
        return false;
    };
    // An empty record and NameKey start the read at the first name.
    PER = PersonBuffer{};
    Person.set(PersonBuffer::NameKey);
    long count = 0;
    long passed = 0;
    rt::Window win(qy::tables::AddressProgressWindow());
    win.open();
    const auto finish = [&] {
        // The persons read so far are whole entries: the last block goes out, padded with blanks.
        if (!failed) write(blocks.block());
        win.close();
    };
    while (win.accept()) {
        switch (rt::EVENT()) {
            case rt::event::Timer:
                Person.next();
                // The && counts just the undecodable rows. With 10 rows in the table, the 11th
                // such failure falls through to the branch below, which finishes the run as at the
                // end of the table.
                if (rt::errorCode() == rt::err::kDriverError && ++passed <= rows) {
                    // A row that cannot be decoded is left out and the next tick reads on after it.
                    // More of them than the table held rows means the reads no longer move: the
                    // run ends rather than read the same row for ever.
                    break;
                }
                if (rt::errorCode() != 0) {
                    finish();
                    break;
                }
                ++count;
                win.setProp(kCounter, rt::prop::Text, std::to_string(count) + " msg");
                if (!blocks.append(qy::tables::AddressEntry(format, PER), write)) win.close();
                break;
            case rt::event::Accepted:
                if (rt::FIELD() == kAbort) finish();
                break;
            case rt::event::CloseWindow:
            case rt::event::CloseDown:
                finish();
                break;
        }
    }
    out.close();
    OP_CLOSE(0, TABLE::Person);
}
