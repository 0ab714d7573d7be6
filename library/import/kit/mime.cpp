// MIME part selection and the message-text builder.

#include <algorithm>

#include "library/import/kit/ascii.h"
#include "library/import/kit/kit_mime.h"

namespace {

using qy::kit::kTextSize;
using qy::kit::MimeBody;
using qy::kit::MimeLine;
using qy::kit::TransferEncoding;

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

bool isBlankLine(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

bool isMarked(std::string_view s) { return startsWith(s, qy::kit::kRemoveMarker); }

void mark(MimeLine& l) {
    l.text.replace(0, std::min(l.text.size(), qy::kit::kRemoveMarker.size()), qy::kit::kRemoveMarker);
}

// The media type of a Content-Type line: the upper-cased text behind the colon and its blanks.
std::string_view typeOf(std::string_view up) {
    std::size_t i = up.find(':');
    if (i == std::string_view::npos) return {};
    ++i;
    while (i < up.size() && (up[i] == ' ' || up[i] == '\t')) ++i;
    return up.substr(i);
}

// Raw text joined before decoding may be up to three times the stored size (QP escapes).
constexpr std::size_t kRawLimit = 3 * qy::kit::kTextSize + 1000;

void cutText(std::string& text) {
    if (text.size() > qy::kit::kTextSize) {
        text.resize(qy::kit::kTextSize - 2);
        text += "\r\n";
    }
}

std::string lfToCrLf(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\n' && (i == 0 || in[i - 1] != '\r')) out += '\r';
        out += in[i];
    }
    return out;
}

}  // namespace

namespace qy::kit {

TransferEncoding ParseTransferEncoding(std::string_view line) {
    const std::string up = qy::kit::upperAscii(line, 100);
    if (!startsWith(up, "CONTENT-TRANSFER-ENCODING:")) return TransferEncoding::None;
    const std::string_view value = typeOf(up);
    if (startsWith(value, "QUOTED-PRINTABLE")) return TransferEncoding::QuotedPrintable;
    if (startsWith(value, "BASE64")) return TransferEncoding::Base64;
    return TransferEncoding::None;
}

}  // namespace qy::kit

bool GetMimeBoundary(std::size_t start, std::string_view line, std::string& boundary) {
    if (start < 1 || line.size() < 10 || start > line.size() - 9) return true;
    const std::string up = qy::kit::upperAscii(line, line.size());
    const std::size_t at = up.find("BOUNDARY=", start - 1);
    if (at == std::string::npos) return true;
    std::string_view b = line.substr(at + 9);
    if (!b.empty() && b.front() == '"') {
        b.remove_prefix(1);
        b = b.substr(0, b.find('"'));
    } else {
        b = b.substr(0, b.find_first_of("; \t\r\n"));
    }
    b = b.substr(0, qy::kit::kBoundarySize);
    if (b.empty()) return true;
    boundary.assign(b);
    return false;
}

MimeBody MarkMimeParts(std::vector<MimeLine>& lines, std::size_t first, std::string_view boundary) {
    MimeBody body;
    body.encodedFrom = lines.size();
    std::string bnd(boundary);
    bool inHeader = false, dropping = false, allDropped = false, plainSeen = false, htmlSeen = false;
    bool nestedSearch = false, partHasType = false;
    TransferEncoding partEncoding = TransferEncoding::None;
    for (std::size_t i = first; i < lines.size(); ++i) {
        MimeLine& l = lines[i];
        const std::string_view text = l.text;
        if (allDropped) {
            mark(l);
            continue;
        }
        if (inHeader) {
            if (isBlankLine(text)) {
                inHeader = false;
                nestedSearch = false;
                if (!partHasType) {
                    plainSeen = true;
                    dropping = false;
                }
                if (!dropping) {
                    body.encoding = partEncoding;
                    body.encodedFrom = i + 1;
                }
            } else {
                const std::string up = qy::kit::upperAscii(text, 100);
                if (startsWith(up, "CONTENT-TYPE")) {
                    partHasType = true;
                    // The type starts near the line's start (characters 13 to 35); a name further on
                    // is a parameter or a comment.
                    auto typeAt = [&](std::string_view name) {
                        const std::size_t at = up.find(name, 12);
                        return at <= 34 ? at : std::string::npos;
                    };
                    std::size_t at = std::string::npos;
                    if (typeAt("TEXT/PLAIN") != std::string::npos) {
                        plainSeen = true;
                        dropping = false;
                    } else if (typeAt("TEXT/HTML") != std::string::npos) {
                        htmlSeen = true;
                        dropping = false;
                    } else if ((at = typeAt("MULTIPART/ALTERNATIVE")) != std::string::npos ||
                               (at = typeAt("MULTIPART/RELATED")) != std::string::npos) {
                        const std::size_t behind = at + (up[at + 10] == 'A' ? 21 : 17);
                        std::string nested;
                        nestedSearch = GetMimeBoundary(behind + 1, text, nested);
                        if (!nestedSearch) bnd = nested;
                    }
                } else if (startsWith(up, "CONTENT-TRANSFER-ENCODING:")) {
                    partEncoding = qy::kit::ParseTransferEncoding(text);
                } else if (nestedSearch && text.size() > 9) {
                    std::string nested;
                    nestedSearch = GetMimeBoundary(1, text, nested);
                    if (!nestedSearch) bnd = nested;
                }
            }
            mark(l);
            continue;
        }
        // A boundary line begins with "--" and the boundary; a line that only holds a (short) boundary
        // somewhere is text.
        if (text.size() >= bnd.size() + 2 && startsWith(text, "--") && startsWith(text.substr(2), bnd)) {
            if (plainSeen || htmlSeen) {
                allDropped = true;
            } else {
                inHeader = true;
                dropping = true;
                partHasType = false;
                partEncoding = TransferEncoding::None;
            }
            mark(l);
            continue;
        }
        if (dropping) mark(l);
    }
    body.kind = htmlSeen ? 1 : 0;
    if (!plainSeen && !htmlSeen) body.encodedFrom = lines.size();
    return body;
}

MimeBody FilterMimeBody(std::vector<MimeLine>& lines, std::size_t& first) {
    MimeBody body;
    std::string boundary;
    bool searching = false, found = false;
    std::size_t i = first;
    for (; i < lines.size(); ++i) {
        const std::string_view text = lines[i].text;
        if (isBlankLine(text) || text.front() == '\r' || text.front() == '\n') break;
        const std::string up = qy::kit::upperAscii(text, 100);
        if (startsWith(up, "CONTENT-TYPE:")) {
            const std::string_view type = typeOf(up);
            if (startsWith(type, "TEXT/HTML")) body.kind = 1;
            if (startsWith(type, "MULTIPART")) searching = true;
        } else if (startsWith(up, "CONTENT-TRANSFER-ENCODING:")) {
            body.encoding = qy::kit::ParseTransferEncoding(text);
        }
        if (searching && !found && text.size() > 9) found = !GetMimeBoundary(1, text, boundary);
    }
    while (i < lines.size() && isBlankLine(lines[i].text)) ++i;
    first = i;
    if (found) return MarkMimeParts(lines, first, boundary);
    body.encodedFrom = first;
    return body;
}

bool IsHeaderText(std::string_view text) {
    const std::string up = qy::kit::upperAscii(text, 15);
    for (std::string_view h : {"SENDER:", "RECEIVED:", "MESSAGE-ID:", "FROM:", "DATE:", "SUBJECT:", "TO:"}) {
        if (startsWith(up, h)) return true;
    }
    return false;
}

std::string BuildMessageText(unsigned char kind, std::span<const MimeLine> lines, std::size_t first,
                             std::size_t end, const MimeBody& body) {
    end = std::min(end, lines.size());
    std::string text;
    std::size_t encodedAt = std::string::npos;  // where the kept part's encoded lines begin in `text`
    bool joinNext = false;
    for (std::size_t i = first; i < end && text.size() < kRawLimit; ++i) {
        const MimeLine& l = lines[i];
        if (isMarked(l.text)) continue;
        if (text.empty() && !joinNext && isBlankLine(l.text)) continue;
        if (i >= body.encodedFrom && encodedAt == std::string::npos) encodedAt = text.size();
        text.append(l.text, 0, std::min(l.text.size(), kRawLimit - text.size()));
        joinNext = l.split;
        if (!l.split) text += "\r\n";
    }
    if (joinNext) text += "\r\n";
    if (encodedAt != std::string::npos && body.encoding != TransferEncoding::None) {
        const std::string_view encoded = std::string_view(text).substr(encodedAt);
        std::string decoded = body.encoding == TransferEncoding::Base64
                                  ? lfToCrLf(DecodeBase64(encoded, '1', kTextSize + 1))
                                  : qy::kit::DecodeQuotedPrintable(encoded, kTextSize + 1);
        text.resize(encodedAt);
        text += decoded;
    }
    cutText(text);
    if (kind == 1 || (kind == 0 && qy::kit::BeginsWithTag(text))) {
        HtmlToText(kTextSize, text);
    } else if (kind == 2) {
        EnrichedToText(kTextSize, text);
    }
    return text;
}

std::string NormalizeSubject(std::string_view subject) {
    auto leftJustify = [](std::string_view s) {
        const std::size_t i = s.find_first_not_of(' ');
        return i == std::string_view::npos ? std::string_view{} : s.substr(i);
    };
    std::string_view s = leftJustify(subject);
    if (qy::kit::upperAscii(s, 3) == "RE:") s = leftJustify(s.substr(3));
    return std::string(s);
}
