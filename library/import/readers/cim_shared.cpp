// What the service's binary readers (message files and the filing cabinet) share: their dates,
// times, name clean-ups, text repair and the staging of a mail for its recipients.

#include <array>

#include "library/import/readers/raw_fields.h"
#include "library/import/readers/staging.h"
#include "library/tables/import_request.h"
#include "library/tables/record_io.h"
#include "runtime/core/date.h"
#include "runtime/core/str.h"

namespace qy::import {

namespace {

// Turns the raw values of the binary readers into what the tables take, and stores mails through
// the global records NHR and CCT. StageDatabase has to run before a record is stored, as it leaves
// the database id in NHR.INTERNAL. StageCimMail comes last and expects the rest of NHR to be
// filled, MAILTYPE and both numbers included.
constexpr std::array<const char*, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

std::string unquoted(std::string_view name) {
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    return std::string(name);
}

// A sent mail's receiver: without enclosing quotes, no name that only repeats the address.
void cleanReceiver(const CimRecipient& r) {
    std::string name = unquoted(qy::kit::clip(r.name));
    if (rt::Str<40>(name).view() == rt::Str<40>(r.address).view()) name.clear();
    NHR.R_NAME = name;
    NHR.R_CISADRESS = CleanAddress(r.address);
}

void toOwner() {
    NHR.R_NAME = rt::Str<40>(Owner().name);
    NHR.R_CISADRESS = Owner().address;
}

}  // namespace

bool StageDatabase(ImportDbQueue& queue, std::uint8_t kind) {
    // A forum message that names no forum has no database to go to.
    if (kind != 2 && NHR.FOR_DESCRIPTION.blank()) return false;
    std::uint32_t id = 0;
    std::uint8_t allowed = 0;
    const bool found = FindOrAddForum(5, NHR.FOR_DESCRIPTION.clipped(), queue, id, kind, allowed) != 0;
    NHR.INTERNAL = id;
    // The lookup has run by now, so with ImpNoMessages at 2 the database is still found or added
    // and only the message is refused.
    return found && allowed != 0 && ImpNoMessages != 2;
}

long CimDate(unsigned day, unsigned month, unsigned year) {
    if (month < 1 || month > 12) return 0;
    return ParseDate(static_cast<long>(day), static_cast<long>(year), kMonths[month - 1]);
}

// Hundredths of a second since midnight plus 1, so that midnight is 1 and 0 is left for an
// impossible time: 13:45:30 gives 4680000 + 270000 + 3000 + 1 = 4953001.
std::int32_t CimTime(unsigned hour, unsigned minute, unsigned second) {
    if (hour > 23 || minute > 59 || second > 59) return 0;
    return static_cast<std::int32_t>(hour * 360000 + minute * 6000 + second * 100 + 1);
}

std::string WithoutCisPrefix(std::string_view name) {
    if (name.size() >= 4 && rt::UPPER(name.substr(0, 4)) == "CIS:") name.remove_prefix(4);
    return std::string(name);
}

std::string WithoutCopyOf(std::string_view subject) {
    if (subject.starts_with("Copy of:")) return std::string(qy::kit::from(subject.substr(0, 50), 10));
    return std::string(subject);
}

// A leading "@l" is removed and only decides which conversion is tried first; the other one runs
// when the first returns false.
void RepairCimText(std::string& text, std::uint8_t mode) {
    std::size_t length = 0;
    if (text.starts_with("@l")) {
        text.erase(0, 2);
        if (!LfToCrLf(mode, qy::kit::kTextSize, text, length))
            AtCodesToCrLf(mode, qy::kit::kTextSize, text, length);
    } else if (!AtCodesToCrLf(mode, qy::kit::kTextSize, text, length)) {
        LfToCrLf(mode, qy::kit::kTextSize, text, length);
    }
}

bool StageCimMail(const std::vector<CimRecipient>& recipients, std::uint32_t& counter,
                  std::string_view copyType, std::string_view recordType) {
    const bool received = NHR.MAILTYPE != 2;
    if (recipients.empty()) {
        if (!received) return false;
        toOwner();
        NHR.RECIPTYPE = "NN";
        return UppDat(NewHR, 4, 7) == 1;
    }
    // A received mail becomes one record for the owner, with a CCT row for each recipient when
    // there are several. A sent mail becomes one record per recipient.
    if (received) {
        if (recipients.size() > 1) {
            for (const CimRecipient& r : recipients) {
                CCT = CCTBuffer{};
                CCT.MAILID = NHR.REFNUMBER;
                CCT.R_NAME = r.name;
                CCT.R_CISADRESS = r.address;
                CCT.RECIPTYPE = copyType.empty() ? std::string_view(r.type) : copyType;
                UppDat(CCTFile, 4, 7);
            }
        }
        toOwner();
        NHR.RECIPTYPE = recipients.size() > 1 && !recordType.empty() ? recordType : recipients.front().type;
        return UppDat(NewHR, 4, 7) == 1;
    }
    bool stored = false;
    for (std::size_t k = 0; k < recipients.size(); ++k) {
        // The first record keeps the number the caller gave it: a mail numbered 12 with the
        // counter at 13 and three recipients is stored as 12, 13 and 14 and leaves the counter at
        // 15.
        if (k > 0) {
            NHR.MSGNUMBER = counter;
            NHR.REFNUMBER = counter;
            ++counter;
        }
        cleanReceiver(recipients[k]);
        NHR.RECIPTYPE = recipients[k].type;
        // UppDat stands left of the || so that it runs for each recipient; the other way round,
        // the first success would keep the rest from being stored.
        stored = UppDat(NewHR, 4, 7) == 1 || stored;
    }
    return stored;
}

}  // namespace qy::import
