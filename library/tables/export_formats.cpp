// The header lines of exported messages, and the person, date and time forms in them. Other
// readers parse these lines by column and keyword, so every blank is deliberate.

#include <cstdio>
#include <string>
#include <string_view>

#include "library/tables/export.h"
#include "runtime/core/date.h"

namespace qy::tables {
namespace {

// Indexed by the day number modulo 7, so Sunday has to stay first.
constexpr std::string_view kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr char kOemVerticalLine = '\xB3';  // byte 179 of code page 437, written as that byte

// A value as it is placed: CR and LF would start header lines of their own, so they become
// blanks; trailing blanks are cut.
std::string value(std::string_view s) {
    // Breaks are replaced before the end is trimmed, so a closing CR LF disappears completely.
    // Inside a value each of the two bytes becomes a blank: "Hi\r\nBcc: x" turns into "Hi  Bcc: x"
    // on one line.
    std::string out(s);
    for (char& c : out) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Widening the argument also makes the 8-bit section number come out as digits, not as a
// character.
std::string number(unsigned long n) { return std::to_string(n); }

// Pads but never shortens: 3 gives "03", 123 stays "123". A caller that wants two digits of a year
// has to reduce it first.
std::string twoDigits(long n) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02ld", n);
    return buf;
}

std::string fourDigits(long n) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%04ld", n);
    return buf;
}

// Builds a header line by line, each ended by CR LF.
struct Lines {
    std::string text;
    // Parts are appended from left to right and must be text already; numbers go through the digit
    // helpers first.
    template <class... Parts>
    void add(const Parts&... parts) {
        (text.append(parts), ...);
        text += "\r\n";
    }
};

// Tells an Internet address from an identifier of the online service, which has no "@".
bool hasAt(std::string_view address) { return address.find('@') != std::string_view::npos; }

// "Last blank: A; First blank: Last, middle, A; else First, " ", Last, middle, A".
std::string named(const std::string& first, const std::string& last, std::string_view middle,
                  const std::string& tail, std::string_view whenNoLast) {
    // Without a last name the first name is dropped as well, even when it is filled.
    if (last.empty()) return std::string(whenNoLast) + tail;
    if (first.empty()) return last + std::string(middle) + tail;
    return first + " " + last + std::string(middle) + tail;
}

}  // namespace

// The test for a positive date also keeps a negative remainder from indexing in front of the
// table.
std::string WeekdayName(long date) { return date > 0 ? std::string(kWeekdays[date % 7]) : "???"; }

std::string MonthName(long date) {
    const long m = date > 0 ? rt::MONTH(date) : 0;
    return m >= 1 && m <= 12 ? std::string(kMonths[m - 1]) : "???";
}

std::string DayPadded(long date) {
    const long d = date > 0 ? rt::DAY(date) : 0;
    char buf[24];
    std::snprintf(buf, sizeof buf, "%2ld", d);
    return buf;
}

std::string ShortDate(long date) {
    const long d = date > 0 ? rt::DAY(date) : 0;
    const long y = date > 0 ? rt::YEAR(date) : 0;
    return twoDigits(d) + "-" + MonthName(date) + "-" + twoDigits(y % 100);
}

std::string LongDate(long date) {
    const long y = date > 0 ? rt::YEAR(date) : 0;
    return DayPadded(date) + "-" + MonthName(date) + "-" + fourDigits(y);
}

std::string TimeText(long time, bool padded) {
    // Times count hundredths of a second from 1 at midnight, hence the 1 taken off. 3270001
    // becomes 32700 seconds, which is 9 hours, 5 minutes and 0 seconds. A time of 0 reads as
    // midnight too.
    const long seconds = time > 0 ? (time - 1) / 100 : 0;
    char buf[48];
    std::snprintf(buf, sizeof buf, padded ? "%2ld:%02ld:%02ld" : "%02ld:%02ld:%02ld", seconds / 3600,
                  seconds / 60 % 60, seconds % 60);
    return buf;
}

std::string PersonText(PersonForm form, const HeaderPerson& person, bool sent) {
    // The parts are cleaned before any test, so a name made of blanks counts as empty in every
    // form.
    const std::string first = value(person.first);
    const std::string last = value(person.last);
    std::string address = value(person.address);
    const bool at = hasAt(address);
    const std::string bar(1, kOemVerticalLine);
    switch (form) {
        case PersonForm::Forum:
            return named(first, last, " ", address, "");
        case PersonForm::Mailbox:
            if (!at) {
                // The first comma of a service identifier becomes a dot, since the identifier
                // turns into the local part of a mail address: "100,200" becomes "100.200". An
                // address with "@" is left alone.
                if (const auto comma = address.find(','); comma != std::string::npos) address[comma] = '.';
            }
            // Mailbox and News share the bracketed address; only the comma step above sets them
            // apart.
            [[fallthrough]];
        case PersonForm::News: {
            const std::string bracketed =
                "<" + address + (at ? "" : "@" + std::string(kServiceMailDomain)) + ">";
            return named(first, last, " ", bracketed, "");
        }
        case PersonForm::Capture:
            if (at) return named(first, last, " > ", "INTERNET:" + address, "");
            return named(first, last, " ", address, "");
        case PersonForm::ReaderSender:
            if (sent) return {};
            // The bar stands between name and address and stays in front of the address when there
            // is no last name, so a reader still finds the address behind it.
            return named(first, last, bar, (at ? ">INTERNET:" : "") + address, bar);
        case PersonForm::ReaderReceiver:
            // For received mail this is the bare address, without name or prefix, because it is
            // placed behind "ToID: ".
            if (!sent) return address;
            if (at) return named(first, last, " ", ">INTERNET:" + address, "");
            return named(first, last, " ", address, "");
    }
    return {};
}

std::string MailHeader(int format, bool sent, const HeaderValues& v) {
    const std::string subject = value(v.subject);
    Lines h;
    switch (format) {
        case 2: {
            const std::string from = PersonText(PersonForm::Mailbox, v.sender);
            const std::string to = PersonText(PersonForm::Mailbox, v.receiver);
            const std::string time = TimeText(v.time, true);
            const std::string year = fourDigits(v.date > 0 ? rt::YEAR(v.date) : 0);
            // The day is padded with a zero in sent mail and with a blank in received mail: "03"
            // against " 3".
            const std::string day = sent ? twoDigits(v.date > 0 ? rt::DAY(v.date) : 0) : DayPadded(v.date);
            // The line that opens a message in a mailbox file; it has no colon after "From",
            // unlike the sender line further down.
            h.add("From ???@??? ", WeekdayName(v.date), " ", MonthName(v.date), " ", day, " ", time, " ",
                  year);
            if (sent) {
                h.add("To: ", to);
                h.add("From: ", from);
            } else {
                h.add("Date: ", WeekdayName(v.date), ", ", DayPadded(v.date), " ", MonthName(v.date), " ",
                      year, " ", time);
                h.add("From: ", from);
                h.add("To: ", to);
            }
            h.add("Subject: ", subject);
            break;
        }
        // Same person form as format 2, but without the opening mailbox line and with one order of
        // lines for sent and received mail.
        case 3:
            h.add("From: ", PersonText(PersonForm::Mailbox, v.sender));
            h.add("Date: ", WeekdayName(v.date), ", ", DayPadded(v.date), " ", MonthName(v.date), " ",
                  fourDigits(v.date > 0 ? rt::YEAR(v.date) : 0), " ", TimeText(v.time, true));
            h.add("Subject: ", subject);
            h.add("To: ", PersonText(PersonForm::Mailbox, v.receiver));
            break;
        case 4:
            if (sent) {
                // Sent mail gets no "From:" line here; the sender form is empty for the owner's
                // own mail.
                h.add("Date:  ", ShortDate(v.date), " ", TimeText(v.time, false), "  MsgID: OUTBOX");
                h.add("MgTo:  ", PersonText(PersonForm::ReaderReceiver, v.receiver, true));
                h.add("Subj:  ", subject);
            } else {
                h.add("Date:  ", ShortDate(v.date), " ", TimeText(v.time, false),
                      "  MsgID:             ToID: ", PersonText(PersonForm::ReaderReceiver, v.receiver));
                h.add("From:  ", PersonText(PersonForm::ReaderSender, v.sender));
                h.add("Subj:  ", subject);
                h.add("Chrg:          Imp:        Sens:        Receipt:       Parts:");
            }
            break;
        default:
            h.add("#: ", number(v.number), " S0/CompuServe Mail  [MAIL]");
            h.add("    ", ShortDate(v.date), "  ", TimeText(v.time, false));
            h.add("Sb: ", subject);
            h.add("Fm: ", PersonText(PersonForm::Capture, v.sender));
            h.add("To: ", PersonText(PersonForm::Capture, v.receiver));
            break;
    }
    return h.text;
}

std::string ForumHeader(int format, const HeaderValues& v) {
    const std::string subject = value(v.subject);
    const std::string section = " S" + number(v.sectionNumber) + "/" + value(v.sectionName);
    Lines h;
    if (format == 4) {
        h.add("#: ", number(v.number), section, "  (CIS:", value(v.database), ")");
    } else {
        h.add("#: ", number(v.number), section, "  [", value(v.database), "]");
    }
    // Forum messages carry no time of their own, so the field is filled with zeros.
    h.add("    ", ShortDate(v.date), " 00:00:00 ");
    // A reply names its parent in front of the subject, as in "Sb: #120-Hello". Format 4 keeps the
    // subject plain and gives the parent in "Par:" below.
    if (format != 4 && v.parent != 0) {
        h.add("Sb: #", number(v.parent), "-", subject);
    } else {
        h.add("Sb: ", subject);
    }
    h.add("Fm: ", PersonText(PersonForm::Forum, v.sender));
    h.add("To: ", PersonText(PersonForm::Forum, v.receiver));
    if (format == 4) {
        std::string parent = v.parent != 0 ? number(v.parent) : std::string();
        // Filling up to 11 characters keeps "Chd:" in its column whether or not there is a parent.
        // A 32-bit number has at most 10 digits, so none is cut off.
        parent.resize(11, ' ');
        h.add("Replies:      TID:           Par:", parent, "Chd:           Sib:");
    }
    return h.text;
}

std::string ForumClipboardHeader(const HeaderValues& v) {
    Lines h;
    h.add("Subject: ", value(v.subject));
    h.add("From: ", PersonText(PersonForm::Forum, v.sender));
    h.add("To: ", PersonText(PersonForm::Forum, v.receiver));
    h.add("Date: ", ShortDate(v.date));
    // The section number has at least two digits here, "/03", where the file header writes " S3/".
    h.add("Forum: ", value(v.database), "/", twoDigits(v.sectionNumber), " ", value(v.sectionName));
    if (v.parent != 0) {
        h.add("MsgNo: ", number(v.number), " (reply to ", number(v.parent), ")");
    } else {
        h.add("MsgNo: ", number(v.number));
    }
    return h.text;
}

std::string NewsHeader(bool clipboard, const HeaderValues& v) {
    // On the clipboard each line starts with a blank and the opening mailbox line is left out.
    const std::string_view lead = clipboard ? " " : "";
    Lines h;
    if (!clipboard) {
        h.add("From ???@??? ", WeekdayName(v.date), " ", MonthName(v.date), " ", DayPadded(v.date),
              " 00:00:00 ", fourDigits(v.date > 0 ? rt::YEAR(v.date) : 0));
    }
    h.add(lead, "From: ", PersonText(PersonForm::News, v.sender));
    h.add(lead, "Newsgroups: ", value(v.database));
    h.add(lead, "Date: ", LongDate(v.date), " 00:00:00 ");
    h.add(lead, "Subject: ", value(v.subject));
    h.add(lead, "Message-ID: ", value(v.messageId));
    // The parent's number decides about this line, while its text is the parent's identifier
    // string.
    if (v.parent != 0) h.add(lead, "References: ", value(v.parentId));
    return h.text;
}

}  // namespace qy::tables
