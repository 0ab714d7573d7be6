#include <string>

#include "library/import/import.h"
#include "library/tables/import_request.h"
#include "library/tables/record_io.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"

namespace {

enum class Found { Yes, No, Failed };

// A read that finds nothing is an answer; any other failure is not.
Found read(rt::File& table, std::size_t key) {
    table.get(key);
    if (rt::errorCode() == 0) return Found::Yes;
    return rt::errorCode() == rt::err::kNotFound ? Found::No : Found::Failed;
}

constexpr std::uint8_t kFailed = 2;

// Registers the id of TID under `number`; a failed add was reported and rolled back.
bool registerId(std::uint32_t number) {
    MST = MsgStringBuffer{};
    MST.IDSTRING = TID.IDSTRING;
    MST.MSGNUMBER = number;
    return UppDat(MsgString, 1, 8) == 1;
}

}  // namespace

std::uint8_t MsgIdLup(std::uint8_t mode, std::uint32_t& number, std::uint8_t& flag, std::uint32_t& thread,
                      rt::Str<60>& address, rt::Str<60>& name, rt::Str<10>& sortName) {
    flag = 1;
    if (mode == 2) {
        thread = 0;
        sortName = "";
    }
    TID = TempIDBuffer{};
    TID.MSGNUMBER = number;
    switch (read(TempID, TempIDBuffer::IDKEY)) {
        case Found::Yes:
            break;
        case Found::No:
            if (mode == 2) number = 0;
            return 0;
        case Found::Failed:
            return kFailed;
    }
    MST = MsgStringBuffer{};
    MST.IDSTRING = TID.IDSTRING;
    switch (read(MsgString, MsgStringBuffer::IDStringKey)) {
        case Found::Yes:
            break;
        case Found::No:
            // A parent still to come takes the number its reply refers to.
            return registerId(number) ? 1 : kFailed;
        case Found::Failed:
            return kFailed;
    }
    number = MST.MSGNUMBER;
    MSG = MsgNmbrBuffer{};
    MSG.MSGNUMBER = number;
    switch (read(MsgNmbr, MsgNmbrBuffer::IdKey)) {
        case Found::Yes:
            break;
        case Found::No:
            return 1;  // a placeholder: the message is not stored yet
        case Found::Failed:
            return kFailed;
    }
    flag = 0;
    if (mode == 1) return ImpReimport ? 1 : 0;

    thread = MSG.THREADNUMBER;
    sortName = MSG.THREADALPHA;
    PER = PersonBuffer{};
    PER.PERSONID = MSG.FROMID;
    switch (read(Person, PersonBuffer::PersonKey)) {
        case Found::Yes:
            name = rt::CLIP(PER.FIRSTNAME.view()) + " " + rt::CLIP(PER.LASTNAME.view());
            address = PER.ADDRESS;
            break;
        case Found::No:
            break;
        case Found::Failed:
            return kFailed;
    }
    return 1;
}

std::uint8_t MsgIdLup(std::uint8_t mode, std::uint32_t& number, std::uint8_t& flag) {
    std::uint32_t thread = 0;
    rt::Str<60> address;
    rt::Str<60> name;
    rt::Str<10> sortName;
    return MsgIdLup(mode, number, flag, thread, address, name, sortName);
}
