#pragma once
// The address book writer: every person of the active database written as the address book of
// another reader, in the export formats of the message export (1 TAPCIS, 2 Eudora, 3 Unix RFC822,
// 4 OzWin II).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "library/tables/tables.h"
#include "runtime/core/str.h"
#include "runtime/ui/builder.h"

// Writes the file `fileName` (blank: "Address.Txt") in the temporary directory, one person a
// timer tick of its progress window " Copying ..", in blocks of 10,000 bytes (the last one padded
// with blanks). No persons: no file and no window. A refused name, or a file that cannot be
// created or opened, gives a box naming the file and the error. Abort ends the run after the
// persons read so far: the file still ends after a whole entry. A row that cannot be decoded is
// left out and the run goes on; any other failure to read ends it. Opens and closes Person itself.
void CopyAddress(std::int32_t format, rt::Str<40> fileName);

namespace qy::tables {

// The progress window " Copying ..".
rt::WindowDesc AddressProgressWindow();

// One person's entry in `format`; empty for a person the format leaves out (a blank address)
// and for an unknown format. Format 1's entry is already in the
// OEM code page.
std::string AddressEntry(std::int32_t format, const PersonBuffer& person);

// The address book's block buffer: entries are appended across 10,000-byte blocks, each full
// block handed to `write`.
class AddressBlocks {
  public:
    static constexpr std::size_t kBlock = 10'000;
    template <class Write>
    bool append(std::string_view entry, Write&& write) {
        while (!entry.empty()) {
            const std::size_t room = kBlock - fill_;
            const std::size_t n = entry.size() < room ? entry.size() : room;
            block_.replace(fill_, n, entry.substr(0, n));
            fill_ += n;
            entry.remove_prefix(n);
            if (fill_ == kBlock) {
                if (!write(std::string_view(block_))) return false;
                clear();
            }
        }
        return true;
    }
    // The block as it stands, the rest blank.
    std::string_view block() const { return block_; }
    std::size_t fill() const { return fill_; }
    void clear() {
        block_.assign(kBlock, ' ');
        fill_ = 0;
    }

  private:
    std::string block_ = std::string(kBlock, ' ');
    std::size_t fill_ = 0;
};

}  // namespace qy::tables
