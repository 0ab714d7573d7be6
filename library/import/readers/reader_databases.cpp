// The readers of the offline programs that keep their messages in dBase/FoxPro tables: CISCOMM's
// forum and mail tables, NavCIS's message table (versions 1.6x and 1.7x), and OUI's. The import
// process reads one record into the table's buffer before each call; each call stages at most
// that one message.

#include <algorithm>
#include <string>

#include "library/import/import.h"
#include "library/import/kit/kit.h"
#include "library/import/readers/service_fields.h"
#include "library/tables/import_request.h"
#include "library/tables/record_io.h"
#include "library/tables/tables.h"

using namespace qy::import::service;

namespace {

constexpr std::uint32_t kFirstTooHigh = 9'000'000;

bool imported(std::uint8_t kind) { return (kind == 2 ? ImpMailMsg : ImpForumMsg) != 0; }

// A forum message number outside 1 to 8,999,999, or one imported before: not staged.
bool forumNumberRefused(std::uint32_t number) {
    if (number == 0 || number >= kFirstTooHigh) return true;
    return ImpReimport == 0 && InSaveFile(NHR.INTERNAL, number);
}

// The owner goes to the side of a mail that OwnAddress 3 gives it, with the mail database's name.
void ownerSide() {
    std::uint8_t type = 0;
    OwnAddress(3, 0, type, NHR.R_CISADRESS, NHR.S_CISADRESS);
    NHR.MAILTYPE = type;
    if (type == 2)
        NHR.S_NAME = qy::import::Owner().name;
    else
        NHR.R_NAME = qy::import::Owner().name;
}

void append(std::uint8_t kind, std::string text) {
    StripChar(kind, qy::kit::kTextSize, text);
    NHR.MSGTEXT = text;
    UppDat(NewHR, 4, 7);
}

void skip() { ++ImportCounters.skipped; }

// The header lines say the body is a quoted-printable text.
bool quotedPrintable(const LineQueue& lines) {
    bool qp = false, text = true;
    for (const qy::kit::MimeLine& l : lines) {
        const std::string_view line = l.text;
        if (const auto e = qy::kit::ParseTransferEncoding(line); e != qy::kit::TransferEncoding::None)
            qp = e == qy::kit::TransferEncoding::QuotedPrintable;
        if (rt::UPPER(line.substr(0, 13)) == "CONTENT-TYPE:")
            text = rt::UPPER(qy::kit::justify(line.substr(13)).substr(0, 5)) == "TEXT/";
    }
    return qp && text;
}

// The first line of a memo, at most `size` characters.
template <std::size_t N>
std::string_view memoLine(const rt::Str<N>& memo, std::size_t size) {
    std::string_view t = memo.clipped().substr(0, size);
    return t.substr(0, t.find_first_of("\r\n"));
}

}  // namespace

void ImpCISCOMM(ImportDbQueue& queue, std::uint32_t& counter) {
    NHR = NewHRBuffer{};
    NHR.FOR_DESCRIPTION = ImpTargetName;
    const bool mail = ImpTargetKind == 2;
    std::uint8_t kind = mail ? 2 : 1;
    if (!imported(kind)) return skip();
    std::uint8_t allowed = 0;
    if (!findDatabase(ImpTargetName.clipped(), queue, kind, allowed)) return;
    if (allowed == 0 || ImpNoMessages == 2) return skip();
    std::string text;
    if (!mail) {
        NHR.MSGNUMBER = numberOr0(CCO.MSG_NUMBER);
        NHR.REFNUMBER = numberOr0(CCO.MSG_PARENT);
        if (forumNumberRefused(NHR.MSGNUMBER)) return skip();
        NHR.SECTIONNUMBER = static_cast<std::uint8_t>(numberOr0(CCO.MSG_SECTNO));
        NHR.SEC_DESCRIPTION = CCO.MSG_SECT.clipped();
        NHR.HEADING = CCO.MSG_SUBJEC.clipped();
        NHR.S_CISADRESS = CCO.MSG_SENDID.clipped();
        NHR.S_NAME = oemText(CCO.MSG_SENDER);
        NHR.R_CISADRESS = CCO.MSG_RECVID.clipped();
        NHR.R_NAME = oemText(CCO.MSG_RECVR);
        dropInternetPrefix(NHR.S_CISADRESS, true);
        dropInternetPrefix(NHR.R_CISADRESS, true);
        NHR.DATE = CCO.MSG_DATE;
        text = oemText(CCO.MSG_TEXT);
    } else {
        NHR.MSGNUMBER = NHR.REFNUMBER = counter++;
        NHR.TIME = hoursMinutes(CMA.MSG_TIME.view());
        NHR.RECIPTYPE = "TO";
        NHR.HEADING = CMA.MSG_SUBJEC.clipped();
        NHR.S_CISADRESS = memoLine(CMA.MSG_SENDID, 60);
        NHR.S_NAME = oemText(CMA.MSG_SENDER);
        NHR.R_CISADRESS = memoLine(CMA.MSG_RECVID, 60);
        NHR.R_NAME = oemText(CMA.MSG_RECVR);
        dropInternetPrefix(NHR.S_CISADRESS);
        dropInternetPrefix(NHR.R_CISADRESS);
        NHR.DATE = CMA.MSG_DATE;
        ownerSide();
        text = oemText(CMA.MSG_TEXT);
    }
    append(kind, std::move(text));
}

std::string TrimCrLf(std::string_view text) {
    std::string_view t = qy::kit::clip(text.substr(0, 60));
    if (t.ends_with("\r\n")) t.remove_suffix(2);
    return std::string(qy::kit::clip(t));
}

void ImpNavCIS(std::int32_t version, ImportDbQueue& queue, std::uint32_t& counter) {
    NHR = NewHRBuffer{};
    const double internal = HRE.INTERNAL;
    std::uint8_t kind = internal == 0 ? 2 : 1;
    if (!imported(kind)) return skip();
    if (kind == 1)
        NHR.FOR_DESCRIPTION = rt::UPPER(HRE.FORUM_NAME.clipped());
    else
        NHR.FOR_DESCRIPTION = qy::import::Owner().name;
    const bool mail = kind == 2;
    std::uint8_t allowed = 0;
    if (!findDatabase(NHR.FOR_DESCRIPTION.clipped(), queue, kind, allowed)) return;
    if (allowed == 0 || ImpNoMessages == 2) return skip();
    if (mail) {
        NHR.MSGNUMBER = NHR.REFNUMBER = counter++;
        NHR.TIME = hoursMinutes(TrimCrLf(HRE.MSG_TIME.view()));
        NHR.RECIPTYPE = "TO";
    } else {
        // Whole numbers of the table; a negative or fractional one is no message number.
        const double number = HRE.MSG_NUMBER, parent = HRE.MSG_PARENT;
        NHR.MSGNUMBER = number >= 1 && number < kFirstTooHigh ? static_cast<std::uint32_t>(number) : 0;
        NHR.REFNUMBER = parent >= 1 && parent < 4e9 ? static_cast<std::uint32_t>(parent) : 0;
        if (forumNumberRefused(NHR.MSGNUMBER)) return skip();
    }
    const double section = HRE.SEC_NUMBER;
    NHR.SECTIONNUMBER = section >= 0 && section <= 255 ? static_cast<std::uint8_t>(section) : 0;
    NHR.SEC_DESCRIPTION = TrimCrLf(HRE.SEC_NAME.view());
    NHR.HEADING = TrimCrLf(HRE.SUBJECT.view());
    NHR.S_CISADRESS = TrimCrLf(HRE.SEND_ID.view());
    NHR.S_NAME = TrimCrLf(HRE.SEND_NAME.view());
    NHR.R_CISADRESS = TrimCrLf(HRE.RECV_ID.view());
    NHR.R_NAME = TrimCrLf(HRE.RECV_NAME.view());
    NHR.DUMMY = HRE.IS_DELETE == "T" ? 2 : HRE.KEEP == "T" ? 1 : 0;
    const std::string_view date = HRE.MSG_DATE.view();
    NHR.DATE = static_cast<std::int32_t>(
        ParseDate(numberOr0(date.substr(0, 2)), numberOr0(date.substr(7, 2)), date.substr(3, 3)));
    dropInternetPrefix(NHR.S_CISADRESS);
    dropInternetPrefix(NHR.R_CISADRESS);
    if (mail) ownerSide();
    std::string text(HRE.MSG_TEXT.clipped());
    if (version == 62)
        MakeCrLf(qy::kit::kTextSize, text, '\0');
    else if (mail)
        MakeCrLf(qy::kit::kTextSize, text, '\n');
    append(kind, std::move(text));
}

void ImpOUI(ImportDbQueue& queue, std::uint32_t& counter) {
    // The Internet header lines: LF ends a line until the first CR, CR LF from there on. What
    // follows the last line end is no header line; a final LF ends its line.
    LineQueue lines;
    const std::string_view extra = OUI.MSG_EXTRA.clipped();
    const auto add = [&](std::size_t from, std::size_t to) {
        lines.push_back({std::string(extra.substr(from, std::min<std::size_t>(to - from, 400))), false});
    };
    bool crSeen = false;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < extra.size(); ++i) {
        const char c = extra[i];
        crSeen = crSeen || c == '\r';
        if (!crSeen && c == '\n') {
            add(lineStart, i);
            lineStart = i + 1;
        } else if (crSeen && c == '\r' && i + 1 < extra.size() && extra[i + 1] == '\n') {
            add(lineStart, i);
            lineStart = i + 2;
            ++i;
        }
    }
    if (lines.empty()) return skip();

    NHR = NewHRBuffer{};
    qy::kit::MimeBody body;
    std::uint32_t linesCount = 0;
    std::size_t next = 0;
    std::uint8_t kind = ParseHeaderBlock(body, queue, lines, nullptr, linesCount, counter, next, 0);
    if (kind == 2) {
        if (ImpMailMsg == 0) return skip();
        NHR.FOR_DESCRIPTION = qy::import::Owner().name;
    } else if (kind == 3) {
        if (ImpNewsMsg == 0) return skip();
    } else {
        // A forum message has no place in this format's imports.
        return skip();
    }
    std::uint8_t allowed = 0;
    if (!findDatabase(NHR.FOR_DESCRIPTION.clipped(), queue, kind, allowed)) return;
    if (allowed == 0 || ImpNoMessages == 2) return skip();
    if (kind == 2) {
        NHR.MSGNUMBER = NHR.REFNUMBER = counter++;
        NHR.RECIPTYPE = "TO";
    }
    NHR.SECTIONNUMBER = 1;
    NHR.SEC_DESCRIPTION = NHR.FOR_DESCRIPTION.clipped().substr(0, NHR.SEC_DESCRIPTION.size());
    std::string text(OUI.MSG_BODY.clipped());
    if (quotedPrintable(lines)) text = qy::kit::DecodeQuotedPrintable(text);
    if (body.kind == 1) HtmlToText(qy::kit::kTextSize, text);
    if (text.size() > qy::kit::kTextSize) text.resize(qy::kit::kTextSize);
    NHR.MSGTEXT = text;
    UppDat(NewHR, 4, 7);
}
