#include <string>

#include "library/tables/globals.h"
#include "library/tables/persons.h"
#include "library/tables/record_io.h"
#include "library/tables/settings.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "runtime/core/str.h"
#include "runtime/file/file.h"
#include "runtime/ui/dialogs.h"

namespace {

// A new Person row for the pair; 0 when it was added, 1 after a rollback.
std::uint8_t addPerson(const std::string& personString, const std::string& address, const std::string& name) {
    PER = PersonBuffer{};
    PER.PERSONID = NextNr();
    if (PER.PERSONID == 0) {
        if (!Unattended()) {
            rt::MESSAGE("A new person ID could not be generated \r\nThe last transaction is rolled back.",
                        rt::CLIP(Person.name()), rt::icon::Asterisk);
        }
        rt::ROLLBACK();
        return 1;
    }
    PER.PERSONSTRING = personString;
    PER.ADDRESS = address;
    ParseName(name, PER.LASTNAME, PER.FIRSTNAME);
    return UppDat(Person, 1, 8) ? 0 : 1;
}

}  // namespace

std::uint8_t AddPers(std::string_view addressIn, std::string_view nameIn) {
    const std::string address(addressIn);
    const std::string name(nameIn);
    const std::string personString = rt::UPPER(rt::CLIP(name) + " " + address);

    PER = PersonBuffer{};
    PER.PERSONSTRING = personString;
    Person.get(PersonBuffer::StringKey);
    if (rt::errorCode() == 0) return 0;

    PLI = PLINKBuffer{};
    PLI.PERSONSTRING = personString;
    PLINK.get(PLINKBuffer::StringKey);
    if (rt::errorCode() != 0) return addPerson(personString, address, name);

    PER = PersonBuffer{};
    PER.PERSONID = PLI.PERSONID;
    Person.get(PersonBuffer::PersonKey);
    if (rt::errorCode() == 0) return 0;

    // The alias names a person that is gone: the pair becomes a person of its own and the stale
    // alias goes. A failed addition has rolled the transaction back, and a delete outside it could
    // not be undone with the rest, so the alias then stays for the next run.
    const std::uint8_t result = addPerson(personString, address, name);
    if (result != 0 || !rt::inTransaction()) return result;
    const PersonBuffer person = PER;
    if (!UppDat(PLINK, 3, 8)) return 1;
    PER = person;
    return 0;
}
