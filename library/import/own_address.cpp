#include <cstring>
#include <string>

#include "library/import/engine_state.h"
#include "library/import/import.h"
#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"

namespace {

qy::import::OwnerSet owner;

void assign(std::size_t length, char* text, std::string_view value) {
    const std::size_t n = value.size() < length ? value.size() : length;
    std::memmove(text, value.data(), n);
    std::memset(text + n, ' ', length - n);
}

// A blank address is nobody's: an owner's empty alternative slots must not claim every mail
// without a sender address.
bool isOwners(std::string_view lowered) {
    if (rt::CLIP(lowered).empty()) return false;
    if (rt::comparePadded(lowered, owner.mainAddress.view()) == 0) return true;
    for (const auto& alt : owner.altAddress) {
        if (rt::comparePadded(lowered, alt.view()) == 0) return true;
    }
    return false;
}

void load(std::uint32_t id) {
    owner = qy::import::OwnerSet{};
    qy::import::ClearOwnerCache();
    Mem.PersonID = 0;
    OP_CLOSE(1, TABLE::Forums);
    FOR = ForumsBuffer{};
    FOR.ID = id;
    Forums.get(ForumsBuffer::ForumKey);
    if (rt::errorCode() == 0) {
        owner.mainAddress = rt::LOWER(FOR.MAILADDRESS.view());
        for (int i = 0; i < 10; ++i) owner.altAddress[i] = rt::LOWER(FOR.ALTADDRESS[i].view());
        owner.name = FOR.DESCRIPTION;
        owner.address = FOR.MAILADDRESS;
        Mem.PersonID = FOR.PERSONID;
    }
    OP_CLOSE(0, TABLE::Forums);
}

}  // namespace

const qy::import::OwnerSet& qy::import::Owner() { return owner; }
void qy::import::ResetOwner() {
    owner = qy::import::OwnerSet{};
    qy::import::ClearOwnerCache();
}

void OwnAddress(std::uint8_t mode, std::uint32_t id, std::uint8_t& result, std::size_t aLength, char* a,
                std::size_t bLength, char* b) {
    switch (mode) {
        case 2:
            load(id);
            break;
        case 3: {
            const std::string sender = rt::LOWER(std::string_view(b, bLength));
            if (!isOwners(sender)) {
                result = 1;
                assign(aLength, a, owner.mainAddress.view());
                assign(bLength, b, sender);
            } else {
                result = 2;
                assign(aLength, a, rt::LOWER(std::string_view(a, aLength)));
                assign(bLength, b, owner.mainAddress.view());
            }
            break;
        }
        case 1:
            result = isOwners(rt::LOWER(std::string_view(a, aLength))) ? 0 : 1;
            break;
        default:
            break;
    }
}
