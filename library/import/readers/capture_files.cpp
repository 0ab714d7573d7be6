// The capture-file readers: forum messages and mail that the offline programs OzWin, OzCIS, TAPCIS
// and AUTOSIG save as text, each message a block of header lines at fixed columns followed by its
// text. Lines come through the text-line driver; a slice queues up to 2,500 rows and then reads on
// to the next message start, which it keeps as the carry-over line, so that the queue always ends
// at a message boundary or at the file's end.
//
// Columns are 1-based character positions within a queued row (400 characters of a line).

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "library/import/import.h"
#include "library/import/kit/kit.h"
#include "library/import/readers/service_fields.h"
#include "library/tables/import_request.h"
#include "library/tables/record_io.h"
#include "library/tables/settings.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "runtime/core/str.h"

using namespace qy::import::service;
using qy::kit::charAt;
using qy::kit::clip;
using qy::kit::from;
using qy::kit::justify;
using qy::kit::MimeLine;
using qy::kit::startsWith;

namespace {

constexpr std::size_t kQueueRows = 2500;
// Rows of one message beyond the slice's 2,500 that are kept; a text holds 64,000 characters, so
// more rows cannot change it.
constexpr std::size_t kMessageRows = 70'000;
constexpr std::size_t kLineSize = 1200;
constexpr std::uint32_t kFirstTooHigh = 9'000'000;
constexpr std::uint8_t kReaderSlice = 31;

enum class Type { OzWinI, OzWinII, OzCIS, Tapcis5, Tapcis6, Autosig, NavSave, Unknown };

Type typeOf(std::string_view name) {
    name = clip(name);
    if (name == "OzWin I") return Type::OzWinI;
    if (name == "OzWin II") return Type::OzWinII;
    if (name == "OzCIS") return Type::OzCIS;
    if (name == "TAPCIS 5.x") return Type::Tapcis5;
    if (name == "TAPCIS 6.x") return Type::Tapcis6;
    if (name == "AUTOSIG") return Type::Autosig;
    if (name == "NavCIS Save format") return Type::NavSave;
    return Type::Unknown;
}

bool ozType(Type t) { return t == Type::OzWinI || t == Type::OzWinII || t == Type::OzCIS; }

// The next line of the open text file; false at its end.
bool readLine(std::string& line) {
    ASCFile.next();
    if (rt::errorCode() != 0) return false;
    // Only the first 1,200 characters count: the blanks padding the rest of the record need no search.
    const std::string_view head = ASC.LINE.view().substr(0, kLineSize);
    line.assign(head.substr(0, rt::unpaddedLength(head)));
    return true;
}

// ---------------------------------------------------------------------------------------------
// The module state: the line queue and the carry-over line, kept from slice to slice.

struct CaptureState {
    LineQueue rows;
    std::string carry;
};
CaptureState cap;

void queueLine(std::string_view line) {
    const qy::kit::LinePieces p = qy::kit::SplitLine(line);
    for (std::size_t i = 0; i < p.count; ++i) cap.rows.push_back({std::string(p.text[i]), p.split[i]});
}

bool startsMessage(Type type, std::uint8_t kind, std::string_view line) {
    if (kind == 1 || type == Type::Tapcis5 || type == Type::Tapcis6 || type == Type::Autosig)
        return startsWith(line, "#:");
    return startsWith(line, "Date:  ");
}

// ---------------------------------------------------------------------------------------------
// Senders and receivers

// The text without a trailing "@b", the line mark of TAPCIS 5.x.
std::string_view withoutAtB(std::string_view s) {
    s = clip(s);
    if (s.ends_with("@b")) s = clip(s.substr(0, s.size() - 2));
    return s;
}

qy::kit::AddressParts forumParts(std::string_view text) {
    text = clip(text);
    if (text.ends_with("(X)")) text = clip(text.substr(0, text.size() - 3));
    return FindCISAdress(1, text, 100, 100);
}

// "Name INTERNET:user@host": the address behind the word, the name before it without its
// trailing marks and quotes. False when the text has no such word.
bool internetParts(std::string_view text, qy::kit::AddressParts& parts) {
    const std::size_t p = text.find("INTERNET");
    if (p == std::string_view::npos) return false;
    std::string_view address = text.substr(p + 8);
    if (address.starts_with(':')) address.remove_prefix(1);
    std::string_view name = text.substr(0, p);
    while (!name.empty() && (name.back() == '>' || name.back() == ' ' || name.back() == '\xB3'))
        name.remove_suffix(1);
    name = justify(name);
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    parts.address = std::string(justify(address).substr(0, 100));
    parts.name = std::string(justify(name).substr(0, 100));
    return true;
}

qy::kit::AddressParts mailParts(std::string_view text) {
    text = justify(text);
    qy::kit::AddressParts parts;
    if (!internetParts(text, parts)) {
        parts = FindCISAdress(2, text, 100, 100);
        if (parts.name.empty()) {
            qy::kit::AddressParts again;
            if (internetParts(parts.address, again)) parts = again;
        }
    }
    return parts;
}

void setSender(const qy::kit::AddressParts& p) {
    NHR.S_CISADRESS = p.address;
    NHR.S_NAME = p.name;
}
void setReceiver(const qy::kit::AddressParts& p) {
    NHR.R_CISADRESS = p.address;
    NHR.R_NAME = p.name;
}
void ownerSends() {
    NHR.S_CISADRESS = qy::import::Owner().mainAddress;
    NHR.S_NAME = qy::import::Owner().name;
}
void ownerReceives() {
    NHR.R_CISADRESS = qy::import::Owner().mainAddress;
    NHR.R_NAME = qy::import::Owner().name;
}

// ---------------------------------------------------------------------------------------------
// Header blocks. Each reads the rows from `h` on and gives the first text row, or false when the
// message is skipped.

struct Walk {
    Type type;
    std::uint8_t kind;
    ImportDbQueue& queue;
    std::uint32_t& counter;

    std::string_view row(std::size_t i) const {
        return i < cap.rows.size() ? std::string_view(cap.rows[i].text) : std::string_view{};
    }

    // Day (characters 1-2), month name (4-6) and year (8-9) of a date text.
    static std::int32_t dateOf(std::string_view d) {
        const std::string u = rt::UPPER(d);
        const std::string_view t = u;
        return static_cast<std::int32_t>(ParseDate(
            numberOr0(t.substr(0, 2)), numberOr0(from(t, 8).substr(0, 2)), from(t, 4).substr(0, 3)));
    }

    // The date of TAPCIS 5.x, from column 5 or, after a blank there, 6, a one-digit day allowed;
    // `end` becomes the last column it took.
    static std::int32_t movableDate(std::string_view line, std::size_t& end) {
        std::size_t start = charAt(line, 5) == ' ' ? 6 : 5;
        end = start - 1;
        if (charAt(line, start) == ' ') return 0;
        std::string d(from(line, start).substr(0, 9));
        if (charAt(d, 2) == '-') {
            d = "0" + d.substr(0, 8);
            end = start + 7;
        } else {
            end = start + 8;
        }
        return dateOf(d);
    }

    bool databaseOf(std::string_view name, std::uint8_t k) {
        NHR.FOR_DESCRIPTION = name;
        std::uint8_t allowed = 0;
        return findDatabase(NHR.FOR_DESCRIPTION.clipped(), queue, k, allowed) && allowed != 0 &&
               ImpNoMessages != 2;
    }

    void numberMail() {
        NHR.MSGNUMBER = NHR.REFNUMBER = counter++;
        NHR.RECIPTYPE = "TO";
    }

    bool forumHeader(std::size_t h, std::size_t& textStart) {
        NHR = NewHRBuffer{};
        const std::string_view line = clip(row(h));
        std::size_t numberEnd = 4;  // the column after the number
        while (numberEnd < 16 && charAt(line, numberEnd) != ' ') ++numberEnd;
        const std::string_view numberText = from(line, 4).substr(0, numberEnd - 4);
        const auto number = numberOf(numberText);
        if (!number || *number == 0 || *number >= kFirstTooHigh) return false;
        NHR.MSGNUMBER = *number;

        std::string name(ImpTargetName.clipped());
        std::size_t paren = 0;  // the column of the "(" that named the database
        if (ozType(type)) {
            const std::size_t open = line.rfind('(');
            if (open != std::string_view::npos && open >= 2) {
                const std::size_t close = line.find(')', open);
                if (close != std::string_view::npos) {
                    std::string_view inside = line.substr(open + 1, close - open - 1);
                    if (rt::UPPER(inside.substr(0, 4)) == "CIS:") inside.remove_prefix(4);
                    if (!justify(inside).empty()) {
                        name = justify(inside);
                        paren = open + 1;
                    }
                }
            }
        }
        if (!databaseOf(name, 1)) return false;
        if (ImpReimport == 0 && InSaveFile(NHR.INTERNAL, NHR.MSGNUMBER)) return false;

        std::string_view section = paren != 0 ? line.substr(0, paren - 1) : line;
        section = from(section, numberEnd);
        if (type == Type::Tapcis5 && paren == 0) section = withoutAtB(section);
        section = justify(section);
        if (charAt(section, 1) == '(' && charAt(section, 3) == ')') section = justify(from(section, 5));
        const std::size_t slash = section.substr(0, 29).find('/');
        if (slash == std::string_view::npos) {
            NHR.SEC_DESCRIPTION = section;
        } else {
            const std::uint32_t n = slash < 2 ? 0 : numberOr0(section.substr(1, slash - 1));
            NHR.SECTIONNUMBER = static_cast<std::uint8_t>(n <= 255 ? n : 0);
            NHR.SEC_DESCRIPTION = justify(section.substr(slash + 1));
        }

        bool parentLine = false;
        if (type == Type::OzWinII) {
            const std::size_t par = row(h + 5).substr(0, 40).find("Par:");
            if (par != std::string_view::npos) {
                NHR.REFNUMBER = numberOr0(row(h + 5).substr(par + 4, 8));
                parentLine = true;
            }
        }

        std::size_t dateEnd = 0;
        NHR.DATE = type == Type::Tapcis5 ? movableDate(row(h + 1), dateEnd)
                                         : dateOf(from(row(h + 1), 5).substr(0, 9));

        const std::string_view sb = clip(row(h + 2));
        if (!startsWith(sb, "Sb:")) return false;
        std::string_view subject = from(sb, 5);
        if (!parentLine) subject = parentReference(sb, numberText.size(), subject);
        if (subject.starts_with('#')) subject.remove_prefix(1);
        if (type == Type::Tapcis5) subject = withoutAtB(subject);
        NHR.HEADING = justify(subject);

        const std::string_view fm = row(h + 3), to = row(h + 4);
        if (!startsWith(fm, "Fm:") || !startsWith(to, "To:")) return false;
        const auto text = [&](std::string_view l) {
            return type == Type::Tapcis5 ? withoutAtB(from(l, 5)) : from(l, 5);
        };
        setSender(forumParts(text(fm)));
        setReceiver(forumParts(text(to)));
        textStart = h + 6;
        return true;
    }

    // A parent's number opening the subject ("#12340-Re: budget", "12340 Re: budget"), as long as
    // the message number at most: it becomes the reference when it lies up to 30,000 below the
    // message, and the subject is what follows it.
    std::string_view parentReference(std::string_view sb, std::size_t digits, std::string_view subject) {
        const char c5 = charAt(sb, 5);
        if (c5 != '#' && (c5 < '0' || c5 > '9')) return subject;
        const std::size_t start = c5 == '#' ? 6 : 5;
        std::size_t sep = start;
        while (sep <= sb.size() && sep - start < digits && charAt(sb, sep) != ' ' && charAt(sb, sep) != '-')
            ++sep;
        if (sep <= sb.size() && charAt(sb, sep) != ' ' && charAt(sb, sep) != '-') return subject;
        const auto ref = numberOf(from(sb, start).substr(0, sep - start));
        if (!ref || *ref == 0 || *ref > NHR.MSGNUMBER || *ref + 30'000 < NHR.MSGNUMBER) return subject;
        NHR.REFNUMBER = *ref;
        return from(sb, sep + 1);
    }

    bool tapcis5Mail(std::size_t h, std::size_t& textStart) {
        NHR = NewHRBuffer{};
        if (!databaseOf(qy::import::Owner().name.clipped(), 2)) return false;
        const bool sent = row(h).find("/Outbox") != std::string_view::npos;
        NHR.MAILTYPE = sent ? 2 : 1;
        const std::string_view dateLine = row(h + 1);
        std::size_t dateEnd = 0;
        NHR.DATE = movableDate(dateLine, dateEnd);
        std::size_t t = dateEnd + 1;
        SkipBlanks(dateLine, t, dateEnd + 5);
        if (t <= dateEnd + 5 && charAt(dateLine, t) != ' ') {
            std::string_view time = from(dateLine, t);
            NHR.TIME = hoursMinutes(time.substr(0, time.find(' ')));
        }
        const std::string_view sb = row(h + 2);
        if (!startsWith(sb, "Sb:")) return false;
        NHR.HEADING = justify(from(sb, 5));
        if (!sent) {
            ownerReceives();
            if (!startsWith(row(h + 3), "Fm:")) return false;
            setSender(mailParts(from(row(h + 3), 5)));
            textStart = h + 5;
        } else {
            ownerSends();
            if (!startsWith(row(h + 4), "To:")) return false;
            setReceiver(mailParts(from(row(h + 4), 5)));
            textStart = h + 6;
        }
        numberMail();
        return true;
    }

    bool tapcis6Mail(std::size_t h, std::size_t& textStart) {
        NHR = NewHRBuffer{};
        if (!databaseOf(qy::import::Owner().name.clipped(), 2)) return false;
        const std::string_view dateLine = row(h + 1);
        NHR.DATE = dateOf(from(dateLine, 5).substr(0, 10));
        NHR.TIME = charAt(dateLine, 21) == ' ' ? clockOf(std::string(from(dateLine, 16).substr(0, 5)) + ":00")
                                               : clockOf(from(dateLine, 16).substr(0, 8));
        const std::string_view sb = row(h + 2);
        if (!startsWith(sb, "Sb:")) return false;
        NHR.HEADING = justify(from(sb, 5));
        if (!startsWith(row(h + 3), "Fm:")) return false;
        const qy::kit::AddressParts sender = mailParts(from(row(h + 3), 5));
        NHR.S_CISADRESS = sender.address;
        std::uint8_t direction = 0;
        OwnAddress(3, 0, direction, NHR.R_CISADRESS, NHR.S_CISADRESS);
        NHR.MAILTYPE = direction;
        NHR.S_NAME = direction == 2 ? std::string_view(qy::import::Owner().name.clipped())
                                    : std::string_view(sender.name);
        if (!startsWith(row(h + 4), "To:")) return false;
        const qy::kit::AddressParts receiver = mailParts(from(row(h + 4), 5));
        if (direction == 2)
            setReceiver(receiver);
        else
            ownerReceives();
        textStart = h + 6;
        numberMail();
        return true;
    }

    bool ozMail(std::size_t h, std::size_t& textStart) {
        NHR = NewHRBuffer{};
        const std::string_view dateLine = row(h);
        NHR.DATE = dateOf(from(dateLine, 8).substr(0, 9));
        NHR.TIME = charAt(dateLine, 23) == ':'
                       ? clockOf(from(dateLine, 18).substr(0, 8))
                       : clockOf(std::string(from(dateLine, 18).substr(0, 5)) + ":00");
        if (!databaseOf(qy::import::Owner().name.clipped(), 2)) return false;
        const std::string_view who = row(h + 1);
        bool sent = false;
        if (startsWith(who, "MgTo:"))
            sent = true;
        else if (!startsWith(who, "From:"))
            return false;
        const qy::kit::AddressParts parts = mailParts(from(who, 8));
        if (sent) {
            ownerSends();
            setReceiver(parts);
        } else {
            ownerReceives();
            setSender(parts);
        }
        NHR.MAILTYPE = sent ? 2 : 1;
        const std::string_view subj = row(h + 2);
        if (!startsWith(subj, "Subj:")) return false;
        NHR.HEADING = justify(from(subj, 8));
        textStart = h + (!sent && type == Type::OzWinII ? 5 : 4);
        numberMail();
        return true;
    }

    bool header(std::size_t h, std::size_t& textStart) {
        if (kind == 1) return forumHeader(h, textStart);
        if (type == Type::Tapcis5) return tapcis5Mail(h, textStart);
        if (type == Type::Tapcis6 || type == Type::Autosig) return tapcis6Mail(h, textStart);
        return ozMail(h, textStart);
    }

    // Stages the message whose text is in the rows [first, end).
    void stage(std::size_t first, std::size_t end) {
        end = std::min(end, cap.rows.size());
        while (first < end && justify(cap.rows[first].text).empty()) ++first;
        std::string text;
        if (first < end) {
            if (kind == 2 && IsHeaderText(cap.rows[first].text)) {
                // The MIME walk marks rows up to the queue's end: it gets this message's alone.
                LineQueue rows(cap.rows.begin() + static_cast<std::ptrdiff_t>(first),
                               cap.rows.begin() + static_cast<std::ptrdiff_t>(end));
                std::size_t at = 0;
                const qy::kit::MimeBody body = FilterMimeBody(rows, at);
                text = BuildMessageText(body.kind, rows, at, rows.size(), body);
            } else {
                text = BuildMessageText(0, cap.rows, first, end);
            }
        }
        // The text's own last line end goes, as every reader drops it.
        StripChar(1, qy::kit::kTextSize, text);
        NHR.MSGTEXT = text;
        UppDat(NewHR, 4, 7);
    }
};

bool kindImported(std::uint8_t kind) { return (kind == 1 ? ImpForumMsg : ImpMailMsg) != 0; }

}  // namespace

std::uint8_t ImpCaptureType(std::string_view typeName) {
    const Type type = typeOf(typeName);
    ASCFile.set();
    std::string line;
    if (ozType(type)) {
        while (readLine(line)) {
            if (startsWith(line, "#:")) {
                std::string second;
                const bool read = readLine(second) && readLine(second);
                return read && startsWith(second, "Sb:") ? 1 : 0;
            }
            if (startsWith(line, "Date:  ")) {
                std::string next;
                return readLine(next) && (startsWith(next, "MgTo:") || startsWith(next, "From:")) ? 2 : 0;
            }
        }
        return 0;
    }
    if (type == Type::Tapcis5 || type == Type::Tapcis6 || type == Type::Autosig) {
        while (readLine(line))
            if (startsWith(line, "#:")) return ImpTargetKind == 2 ? 2 : 1;
        return 0;
    }
    if (type == Type::NavSave) {
        // Four lines in a row: the subject, sender and receiver lines, then the date of a mail or
        // the forum of a forum message.
        static constexpr std::string_view kLead[3] = {"Subject:  ", "   From:  ", "     To:  "};
        std::size_t matched = 0;
        while (readLine(line)) {
            if (matched == 3) {
                if (startsWith(line, "   Date:  ")) return 2;
                if (startsWith(line, "  Forum: ")) return 1;
                matched = 0;
            }
            if (startsWith(line, kLead[matched]))
                ++matched;
            else
                matched = startsWith(line, kLead[0]) ? 1 : 0;
        }
    }
    return 0;
}

bool ImpCapture(std::uint8_t& subState, ImportDbQueue& queue, std::uint32_t& counter, std::uint8_t kind) {
    if (subState == 199) {
        cap = CaptureState{};
        return true;
    }
    const Type type = typeOf(ImpFileType.view());
    const std::size_t kept = cap.rows.size();
    bool ended = false;
    if (!justify(cap.carry).empty()) queueLine(cap.carry);
    cap.carry.clear();
    std::string line;
    while (cap.rows.size() < kQueueRows) {
        if (!readLine(line)) {
            ended = true;
            break;
        }
        queueLine(line);
    }
    while (!ended) {
        if (!readLine(line)) {
            ended = true;
        } else if (startsMessage(type, kind, line)) {
            cap.carry = line;
            break;
        } else if (cap.rows.size() < kQueueRows + kMessageRows) {
            queueLine(line);
        }
    }
    // Rows kept from the last slice were converted then.
    if (type == Type::OzCIS || type == Type::Tapcis5 || type == Type::Tapcis6 || type == Type::Autosig) {
        for (std::size_t i = kept; i < cap.rows.size(); ++i)
            OemConvert(cap.rows[i].text, cap.rows[i].text.size());
    }

    Walk w{type, kind, queue, counter};
    const std::size_t n = cap.rows.size();
    const std::size_t slice = static_cast<std::size_t>(std::max(SpeedVal(3, kReaderSlice), 1));
    std::uint8_t state = 99;
    std::size_t header = 0, textStart = 0, staged = 0, stop = 0;
    for (std::size_t i = 0; i < n && state != 2; ++i) {
        const bool start = (i == 0 || !cap.rows[i - 1].split) && startsMessage(type, kind, cap.rows[i].text);
        if (state == 0) {
            if (i < textStart) continue;
            if (!start) {
                if (i + 1 == n) {
                    w.stage(textStart, n);
                    state = 99;
                }
                continue;
            }
            w.stage(textStart, i);
            if (++staged >= slice && !ended) {
                state = 2;
                stop = i;
                break;
            }
            state = 99;
        }
        if (state == 99 && start) {
            if (!kindImported(kind)) {
                ++ImportCounters.skipped;
                continue;
            }
            header = i;
            if (w.header(i, textStart)) {
                state = 0;
            } else {
                ++ImportCounters.skipped;
            }
        }
    }
    const auto eraseTo = [](std::size_t end) {
        cap.rows.erase(cap.rows.begin(), cap.rows.begin() + static_cast<std::ptrdiff_t>(end));
    };
    if (state == 0 && ended) {
        // A message whose header ends the file is staged without a text, as it is inside a file.
        w.stage(textStart, n);
        cap.rows.clear();
    } else if (state == 0) {
        eraseTo(header);
    } else if (state == 2) {
        eraseTo(stop);
    } else {
        cap.rows.clear();
    }
    subState = 99;
    return ended && cap.rows.empty();
}
