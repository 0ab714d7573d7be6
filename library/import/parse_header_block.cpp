// The header block of a news, forum or mixed file into the staged record, and the sender and
// receiver texts of those files.

#include <array>
#include <cstdlib>
#include <string>

#include "library/import/import.h"
#include "library/import/kit/kit.h"
#include "library/import/kit/padded_text.h"
#include "library/tables/import_files.h"
#include "library/tables/import_request.h"
#include "library/tables/record_io.h"
#include "library/tables/tables.h"
#include "runtime/core/str.h"

using qy::kit::from;
using qy::kit::justify;
using qy::kit::startsWith;

namespace {

constexpr std::size_t kReferenceSize = 800;

// The file types whose sender and receiver texts are plain Internet addresses.
bool newsFileType() {
    static constexpr std::array<std::string_view, 5> kTypes = {
        "Agent News", "IE News", "Outlook Express News", "Unix News", "Gravity"};
    const std::string type = rt::CLIP(ImpFileType.view());
    for (std::string_view t : kTypes)
        if (type == t) return true;
    return false;
}

// Gives `id` the next number of the import in a new TempID row; returns the number.
std::uint32_t numberId(std::string_view id, std::uint32_t& counter) {
    TID = TempIDBuffer{};
    TID.IDSTRING = id;
    TID.MSGNUMBER = counter;
    UppDat(TempID, 4, 7);
    return counter++;
}

// The last blank-separated word of a reference text, or its first 60 characters without a blank.
std::string_view lastWord(std::string_view refs) {
    refs = justify(refs);
    const std::size_t blank = refs.find_last_of(" \t");
    return blank == std::string_view::npos ? refs.substr(0, 60) : justify(refs.substr(blank + 1));
}

// The newsgroup a Newsgroups text names: the first group already queued for the import, else the
// first group.
rt::Str<100> newsgroup(ImportDbQueue& queue, std::string_view groups) {
    groups = justify(groups);
    return FindAddressPart(
        static_cast<std::int32_t>(groups.size()),
        [&queue](std::string_view name) {
            std::uint32_t id = 0;
            std::uint8_t kind = 3, allowed = 0;
            return FindOrAddForum(6, name, queue, id, kind, allowed) == 1;
        },
        groups);
}

// Whether the from text names the owner as the sending program writes it: "You" as a whole word.
bool sentByOwner(std::string_view from) {
    from = justify(from);
    if (!startsWith(from, "You")) return false;
    const char behind = qy::kit::charAt(from, 4);
    return !((behind >= 'A' && behind <= 'Z') || (behind >= 'a' && behind <= 'z') ||
             (behind >= '0' && behind <= '9'));
}

std::string_view withoutTrailingX(std::string_view to) {
    to = justify(to);
    if (to.ends_with("(X)")) to = justify(to.substr(0, to.size() - 3));
    return to;
}

struct BlockTexts {
    std::string from, to, date, subject;
    bool fromSeen = false, toSeen = false, dateSeen = false, subjectSeen = false;
};

// What the header lines lacked of a newsgroup article, from its overview record.
void FinishNewsHeader(ImportDbQueue& queue, const NewsIndexEntry& overview, BlockTexts& t,
                      std::uint32_t& counter) {
    if (NHR.MSGNUMBER == 0 && !overview.MSGID.blank())
        NHR.MSGNUMBER = numberId(overview.MSGID.clipped(), counter);
    if (NHR.REFNUMBER == 0 && !overview.REFERENCES.blank())
        NHR.REFNUMBER = numberId(lastWord(overview.REFERENCES.clipped()), counter);
    if (NHR.FOR_DESCRIPTION.blank() && !overview.NEWSGROUPS.blank())
        NHR.FOR_DESCRIPTION = newsgroup(queue, overview.NEWSGROUPS.clipped());
    if (justify(t.subject).empty()) t.subject = overview.SUBJECT.clipped();
    if (justify(t.from).empty()) t.from = overview.SENDER.clipped();
}

}  // namespace

std::uint8_t ParseHeaderBlock(qy::kit::MimeBody& body, ImportDbQueue& queue, LineQueue& lines,
                              const NewsIndexEntry* overview, std::uint32_t& linesCount,
                              std::uint32_t& counter, std::size_t& next, std::size_t first) {
    NewsIndexEntry record;
    if (overview != nullptr) record = *overview;
    std::uint8_t kind = overview != nullptr ? 3 : 2;
    BlockTexts t;
    std::string boundary;
    bool multipart = false;
    unsigned char contentKind = 0;
    body = qy::kit::MimeBody{};
    linesCount = 0;
    NHR.MSGNUMBER = 0;
    NHR.REFNUMBER = 0;

    std::size_t i = first;
    for (; i < lines.size(); ++i) {
        const std::string_view line = qy::kit::clip(lines[i].text);
        const std::string upper = rt::UPPER(line.substr(0, 100));
        const std::string_view u = upper;
        bool boundaryAsked = false;
        if (line.empty()) {
            if (kind == 3 || (t.fromSeen && t.dateSeen && t.subjectSeen) || t.toSeen) break;
            continue;
        }
        if (startsWith(u, "NEWSGROUPS:")) {
            NHR.FOR_DESCRIPTION = newsgroup(queue, from(line, 13));
            kind = 3;
        } else if (startsWith(u, "MESSAGE-ID:")) {
            const std::string_view id = justify(from(line, 12)).substr(0, 60);
            NHR.MSGNUMBER = numberId(id, counter);
            if (!record.MSGID.blank() && record.MSGID != id) record = NewsIndexEntry{};
        } else if (startsWith(u, "REFERENCES:") || startsWith(u, "IN-REPLY-TO:")) {
            // The parent is the last id, which may stand in a later entry of a long line or on a
            // folded continuation line.
            std::string refs(line);
            while (i + 1 < lines.size() && (lines[i].split || lines[i + 1].text.starts_with(' ') ||
                                            lines[i + 1].text.starts_with('\t'))) {
                if (!lines[i].split) refs += ' ';
                ++i;
                refs += qy::kit::clip(lines[i].text);
                if (refs.size() > kReferenceSize) refs.erase(0, refs.size() - kReferenceSize);
            }
            NHR.REFNUMBER = numberId(lastWord(refs), counter);
        } else if (startsWith(u, "CONTENT-TYPE: TEXT/HTML")) {
            contentKind = 1;
        } else if (startsWith(u, "CONTENT-TYPE: MULTIPART") &&
                   !startsWith(u, "CONTENT-TYPE: MULTIPART/DIGEST")) {
            multipart = true;
            if (line.size() > 32 && boundary.empty()) {
                GetMimeBoundary(24, line, boundary);
                boundaryAsked = true;
            }
        } else if (startsWith(u, "LINES:")) {
            if (line.size() > 8)
                linesCount =
                    static_cast<std::uint32_t>(std::strtoul(std::string(from(line, 8)).c_str(), nullptr, 10));
        } else if (startsWith(u, "FROM:")) {
            t.from = from(line, 6);
            t.fromSeen = true;
        } else if (startsWith(u, "DATE:")) {
            t.date = from(line, 6);
            t.dateSeen = true;
        } else if (startsWith(u, "SUBJ:")) {
            t.subject = from(line, 6);
            t.subjectSeen = true;
        } else if (startsWith(u, "SUBJECT:")) {
            t.subject = from(line, 9);
            t.subjectSeen = true;
            if (i == first) kind = 1;
        } else if (startsWith(u, "SUBJE")) {
            t.subjectSeen = true;
        } else if (startsWith(u, "REPLY TO:")) {
            if (kind != 3) t.subject = from(line, 10);
        } else if (startsWith(u, "TO:")) {
            t.to = from(line, 4);
            t.toSeen = true;
        } else if (startsWith(u, "FM:") && kind == 1) {
            t.from = from(line, 4);
            t.fromSeen = true;
        }
        if (multipart && boundary.empty() && !boundaryAsked && line.size() > 9)
            GetMimeBoundary(1, line, boundary);
    }
    if (kind == 3) FinishNewsHeader(queue, record, t, counter);
    while (i < lines.size() && justify(lines[i].text).empty()) ++i;
    next = i;

    if (!t.date.empty()) {
        const qy::kit::DateTime when = ParseHeaderDate(t.date);
        NHR.DATE = static_cast<std::int32_t>(when.date);
        NHR.TIME = static_cast<std::int32_t>(when.time);
    }
    NHR.HEADING = NormalizeSubject(qy::import::DecodedField(justify(t.subject), NHR.HEADING.size()));

    const bool news = newsFileType();
    if (sentByOwner(t.from)) {
        NHR.MAILTYPE = 2;
        NHR.S_CISADRESS = qy::import::Owner().mainAddress;
        NHR.S_NAME = qy::import::Owner().name;
    } else if (news || kind == 3) {
        const qy::kit::AddressParts sender = SplitAddress(justify(t.from));
        NHR.S_CISADRESS = sender.address;
        NHR.S_NAME = sender.name;
    } else {
        ParseAddressLine(2, kind, t.from);
    }

    if (kind == 3) {
        NHR.R_CISADRESS = "";
        NHR.R_NAME = NHR.REFNUMBER != 0 ? "Unknown" : "All";
    } else if (!t.toSeen) {
        NHR.R_CISADRESS = qy::import::Owner().mainAddress;
        NHR.R_NAME = qy::import::Owner().name;
    } else if (news) {
        const qy::kit::AddressParts receiver = SplitAddress(withoutTrailingX(t.to));
        NHR.R_CISADRESS = receiver.address;
        NHR.R_NAME = receiver.name;
    } else {
        ParseAddressLine(1, kind, withoutTrailingX(t.to));
    }

    if (!boundary.empty()) {
        body = MarkMimeParts(lines, next, boundary);
    } else {
        body.kind = contentKind;
        body.encodedFrom = next;
    }
    return kind;
}

void ParseAddressLine(std::uint8_t mode, std::uint8_t kind, std::string_view text) {
    const qy::kit::AddressParts parts = ParseAddressLine(kind, text);
    const bool noAt = text.find('@') == std::string_view::npos;
    if (mode == 2 && (kind == 2 || noAt)) {
        NHR.S_CISADRESS = parts.address;
        std::uint8_t type = 0;
        OwnAddress(3, 0, type, NHR.R_CISADRESS, NHR.S_CISADRESS);
        NHR.MAILTYPE = type;
        NHR.S_NAME =
            type == 2 ? std::string_view(qy::import::Owner().name.view()) : std::string_view(parts.name);
    } else if (mode == 1 && kind == 2) {
        if (NHR.MAILTYPE != 2) {
            NHR.R_CISADRESS = qy::import::Owner().mainAddress;
            NHR.R_NAME = qy::import::Owner().name;
        } else {
            NHR.R_CISADRESS = rt::LOWER(parts.address);
            NHR.R_NAME = parts.name;
        }
    } else if (mode == 1) {
        NHR.R_CISADRESS = rt::LOWER(parts.address);
        NHR.R_NAME = parts.name;
    } else if (mode == 2) {
        NHR.S_CISADRESS = rt::LOWER(parts.address);
        NHR.S_NAME = parts.name;
    }
}
