#include "library/tables/owner_passwords.h"

namespace {

// Password A: twelve characters, two words (Control, NewHR, Neo).
constexpr std::string_view kPasswordA = "Vesper Tolka";
// Password B: seven characters, three capitals, a blank and three small letters (Forums, Mail).
constexpr std::string_view kPasswordB = "KRW nuf";

static_assert(kPasswordA.size() == 12);
static_assert(kPasswordB.size() == 7);

}  // namespace

std::string_view OwnerPasswordOf(OwnerPassword which) {
    switch (which) {
        case OwnerPassword::A:
            return kPasswordA;
        case OwnerPassword::B:
            return kPasswordB;
        case OwnerPassword::None:
            break;
    }
    return {};
}
