// A mailbox message's header block into the staged record.

#include <algorithm>
#include <string>

#include "library/import/import.h"
#include "library/import/kit/kit.h"
#include "library/import/kit/padded_text.h"
#include "library/tables/import_request.h"
#include "library/tables/record_io.h"
#include "library/tables/tables.h"
#include "runtime/core/str.h"

using qy::kit::justify;
using qy::kit::MimeBody;
using qy::kit::TransferEncoding;

namespace {

std::string boundaryOf(std::size_t start, std::string_view, std::string_view raw) {
    std::string boundary;
    GetMimeBoundary(start, raw, boundary);
    return boundary;
}

// The addresses of a recipient list ("a@x, Bob <b@y>"). A comma separates only behind an address:
// one inside quotes or brackets, or in a name ("Doe, John <j@x>"), does not.
std::vector<std::string_view> recipients(std::string_view text) {
    std::vector<std::string_view> out;
    bool quoted = false, address = false;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ',';
        if (c == '"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == '<' || c == '(') {
            ++depth;
        } else if ((c == '>' || c == ')') && depth > 0) {
            --depth;
        } else if (c == '@') {
            address = true;
        } else if (c == ',' && ((depth == 0 && address) || i == text.size())) {
            const std::string_view piece = justify(text.substr(start, i - start));
            if (!piece.empty()) out.push_back(piece);
            start = i + 1;
            address = false;
        }
    }
    if (start < text.size() && quoted) out.push_back(justify(text.substr(start)));
    return out;
}

// The value of the header lines named `upperName` in [first, end), as written.
std::vector<std::string_view> headerValues(const LineQueue& lines, std::size_t first, std::size_t end,
                                           std::string_view upperName) {
    std::vector<std::string_view> out;
    for (std::size_t i = first; i < end && i < lines.size(); ++i) {
        const std::string_view line = lines[i].text;
        if (rt::UPPER(line.substr(0, upperName.size())) == upperName)
            out.push_back(line.substr(upperName.size()));
    }
    return out;
}

// A single-part message's transfer encoding applies only to a text: an attachment sent as the
// whole message stays as written rather than be decoded into bytes no text holds.
TransferEncoding singlePartEncoding(const LineQueue& lines, std::size_t first, std::size_t end) {
    TransferEncoding encoding = TransferEncoding::None;
    for (std::size_t i = first; i < end && i < lines.size(); ++i) {
        const std::string_view line = lines[i].text;
        if (const TransferEncoding e = qy::kit::ParseTransferEncoding(line); e != TransferEncoding::None)
            encoding = e;
    }
    for (std::string_view type : headerValues(lines, first, end, "CONTENT-TYPE:"))
        if (rt::UPPER(justify(type).substr(0, 5)) != "TEXT/") return TransferEncoding::None;
    return encoding;
}

}  // namespace

std::string qy::import::DecodedField(std::string_view text, std::size_t size) {
    std::string field(text);
    DecodeEncodedWord(size, field);
    return field;
}

bool ParseMailHeaders(MimeBody& body, LineQueue& lines, std::size_t first, std::size_t& next,
                      std::vector<FurtherRecipient>* further) {
    body = MimeBody{};
    std::vector<std::string_view> views;
    views.reserve(lines.size());
    for (const qy::kit::MimeLine& l : lines) views.push_back(l.text);
    const qy::kit::MailHeaderFields f =
        ParseMailHeaders(std::span<const std::string_view>(views), first + 1, boundaryOf);
    next = f.nextLine == 0 ? first : f.nextLine - 1;
    if (!f.ok) return false;

    const qy::kit::DateTime when = f.date.empty()
                                       ? qy::kit::DateTime{}
                                       : ParseMailDate(f.date, rt::CLIP(ImpFileType.view()) == "Pegasus");
    NHR.DATE = static_cast<std::int32_t>(when.date);
    NHR.TIME = static_cast<std::int32_t>(when.time);
    NHR.HEADING = NormalizeSubject(qy::import::DecodedField(justify(f.subject), NHR.HEADING.size()));
    if (f.fromSeen) {
        const qy::kit::AddressParts sender = SplitAddress(justify(f.from));
        NHR.S_CISADRESS = sender.address;
        NHR.S_NAME = qy::import::DecodedField(sender.name, NHR.S_NAME.size());
    }
    std::vector<std::pair<std::string_view, std::string_view>> candidates;  // text, type
    if (f.toSeen) {
        std::string_view to = justify(f.to);
        if (to.ends_with("(X)")) to = justify(to.substr(0, to.size() - 3));
        if (to.empty()) {
            NHR.R_CISADRESS = "";
            NHR.R_NAME = "";
        } else {
            // The first address is the receiver: the whole list would run several into one field.
            const std::vector<std::string_view> all = recipients(to);
            const qy::kit::AddressParts receiver = SplitAddress(all.empty() ? to : all.front());
            NHR.R_CISADRESS = receiver.address;
            NHR.R_NAME = qy::import::DecodedField(receiver.name, NHR.R_NAME.size());
            for (std::string_view r : all) candidates.emplace_back(r, "TO");
        }
    }
    std::uint8_t type = 0;
    OwnAddress(3, 0, type, NHR.R_CISADRESS, NHR.S_CISADRESS);
    NHR.MAILTYPE = type;
    if (type == 2)
        NHR.S_NAME = qy::import::Owner().name;
    else
        NHR.R_NAME = qy::import::Owner().name;

    if (further != nullptr) {
        further->clear();
        for (std::string_view cc : headerValues(lines, first, next, "CC:"))
            for (std::string_view r : recipients(justify(cc))) candidates.emplace_back(r, "CC");
        for (const auto& [text, kind] : candidates) {
            const qy::kit::AddressParts parts = SplitAddress(text);
            if (parts.address.empty() || NHR.R_CISADRESS == parts.address) continue;
            rt::Str<60> address(parts.address), unused;
            std::uint8_t notOwners = 1;
            OwnAddress(1, 0, notOwners, address, unused);
            if (notOwners == 0) continue;
            const bool seen = std::any_of(further->begin(), further->end(), [&](const FurtherRecipient& r) {
                return r.address == parts.address;
            });
            if (!seen)
                further->push_back(
                    {parts.address, qy::import::DecodedField(parts.name, CCT.R_NAME.size()), kind});
        }
    }

    if (!f.boundary.empty()) {
        body = MarkMimeParts(lines, next, f.boundary);
    } else {
        body.kind = f.contentKind;
        body.encoding = singlePartEncoding(lines, first, next);
        body.encodedFrom = next;
    }
    return true;
}

void AppendFurtherRecipients(std::uint32_t mailId, const std::vector<FurtherRecipient>& further) {
    for (const FurtherRecipient& r : further) {
        CCT = CCTBuffer{};
        CCT.MAILID = mailId;
        CCT.R_NAME = r.name;
        CCT.R_CISADRESS = r.address;
        CCT.RECIPTYPE = r.type;
        UppDat(CCTFile, 4, 7);
    }
}
