#pragma once
// The staged records of a reader test, read back from NewHR once the staging is closed by
// ImportLock 2.

#include <cstdint>
#include <string>
#include <vector>

#include "library/tables/tables.h"
#include "runtime/core/error.h"

namespace importtest {

struct Staged {
    std::string forum, section, heading, sender, senderName, receiver, receiverName, recipType, text;
    std::uint32_t internal = 0, number = 0, ref = 0;
    int sectionNumber = 0, dummy = 0, mailType = 0;
    std::int32_t date = 0, time = 0;
};

// Every staged record in NewHR's order.
inline std::vector<Staged> StagedRecords() {
    std::vector<Staged> all;
    NewHR.set();
    for (NewHR.next(); rt::errorCode() == 0; NewHR.next()) {
        Staged s;
        s.forum = NHR.FOR_DESCRIPTION.str();
        s.section = NHR.SEC_DESCRIPTION.str();
        s.heading = NHR.HEADING.str();
        s.sender = NHR.S_CISADRESS.str();
        s.senderName = NHR.S_NAME.str();
        s.receiver = NHR.R_CISADRESS.str();
        s.receiverName = NHR.R_NAME.str();
        s.recipType = NHR.RECIPTYPE.str();
        s.text = NHR.MSGTEXT.str();
        s.internal = NHR.INTERNAL;
        s.number = NHR.MSGNUMBER;
        s.ref = NHR.REFNUMBER;
        s.sectionNumber = NHR.SECTIONNUMBER;
        s.dummy = NHR.DUMMY;
        s.mailType = NHR.MAILTYPE;
        s.date = NHR.DATE;
        s.time = NHR.TIME;
        all.push_back(s);
    }
    return all;
}

}  // namespace importtest
