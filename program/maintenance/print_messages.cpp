// PrintMessages: a message set on the printer or in a PDF file, a header band and the text lines
// of each message.

#include <string>
#include <string_view>

#include "library/tables/export.h"
#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/window_services.h"
#include "program/maintenance/maintenance.h"
#include "runtime/core/error.h"
#include "runtime/core/picture.h"
#include "runtime/ui/props.h"

namespace {

using qy::tables::MessageSetWalk;

// Types other than mail and news get the forum layout.
constexpr std::uint8_t kMail = 2;
constexpr std::uint8_t kNews = 3;
// Applied both when the text is read and in PrintLines, which can also be called with longer text.
constexpr std::size_t kTextLimit = 33000;
constexpr std::size_t kLineWidth = 99;

// These ids tie describe() to print(): a band printed by number must have been added to the
// description under the same number.
enum Band { kForumHeader = 1, kNewsHeader, kMailHeader, kTextLine };

// The result is a view into the caller's text and is valid only as long as that text. Only blanks
// are removed, not tabs or line ends.
std::string_view clip(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Shorter text is returned as it is, without padding.
std::string cut(std::string s, std::size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
}

// Millimetres in the report's thousandths of an inch.
constexpr int mm(double v) { return static_cast<int>(v * 1000.0 / 25.4 + 0.5); }

// One segment of a text into lines of at most 99 characters.
void breakSegment(std::string_view rest, std::vector<std::string>& lines) {
    // Trailing blanks go first, so they cannot push a segment over the width and cause an extra
    // line.
    rest = clip(rest);
    while (rest.size() > kLineWidth) {
        bool atBlank = true;
        // A blank in the 99th place ends a line of 98 characters and is itself dropped.
        if (rest[kLineWidth - 1] == ' ') {
            lines.emplace_back(rest.substr(0, kLineWidth - 1));
            rest.remove_prefix(kLineWidth);
        } else if (const std::size_t b = rest.substr(0, kLineWidth - 1).rfind(' ');
                   b != std::string_view::npos) {
            // Breaks at the last blank among the first 98 characters: with it at index 90, the
            // line gets 90 characters and the rest starts at index 91. If the only blank is at
            // index 0, an empty line comes out, but the text still gets shorter, so the loop ends.
            lines.emplace_back(rest.substr(0, b));
            rest.remove_prefix(b + 1);
        } else {
            // Without a blank the word is split after 97 characters: 250 unbroken characters
            // become lines of 97, 97 and 56.
            lines.emplace_back(rest.substr(0, kLineWidth - 2));
            rest.remove_prefix(kLineWidth - 2);
            atBlank = false;
        }
        // Of two blanks at a break, one was dropped by the break and the other goes here. With
        // three, two are left and stay as indentation. After a split word nothing is dropped.
        if (atBlank && rest.size() >= 2 && rest[0] == ' ' && rest[1] != ' ') rest.remove_prefix(1);
    }
    // An empty segment also gets its line, which keeps the blank lines of the message.
    lines.emplace_back(rest);
}

using qy::tables::HeaderPerson;

// Overwrites the shared PER buffer. An id that is not found gives three empty strings, which the
// person formatters accept.
HeaderPerson personOf(std::uint32_t id) {
    PER = PersonBuffer{};
    PER.PERSONID = id;
    Person.get(PersonBuffer::PersonKey);
    if (rt::errorCode() != 0) return {};
    return {PER.FIRSTNAME.str(), PER.LASTNAME.str(), PER.ADDRESS.str()};
}

// The two separating blanks are written even when a part is empty, unlike in the mail and news
// forms.
std::string forumPerson(const HeaderPerson& p) {
    return std::string(clip(p.first)) + " " + std::string(clip(p.last)) + " " + std::string(clip(p.address));
}

std::string heading(std::uint32_t thread) {
    THR = ThreadsBuffer{};
    THR.THREADNUMBER = thread;
    Threads.get(ThreadsBuffer::ThreadKey);
    return rt::errorCode() == 0 ? std::string(clip(THR.HEADING.view())) : std::string();
}

// Needs MsgString open, which firstPhase arranges for news only; other types do not call this.
std::string idString(std::uint32_t number) {
    MST = MsgStringBuffer{};
    MST.MSGNUMBER = number;
    MsgString.get(MsgStringBuffer::IDKey);
    return rt::errorCode() == 0 ? std::string(clip(MST.IDSTRING.view())) : std::string();
}

// The error code decides, since TXT is not cleared beforehand and may still hold the previous
// message's text.
std::string messageText(std::uint32_t id) {
    TXT.MSGNUMBER = id;
    MsgText.get(MsgTextBuffer::IdKey);
    if (rt::errorCode() != 0) return {};
    return std::string(TXT.MsgText.view().substr(0, std::min(kTextLimit, TXT.MsgText.view().size())));
}

// The fields are given members of `run`, which printMessage fills before it prints a band. The
// member and the field that shows it must be changed together.
rt::ReportDesc describe(PrintRun& run) {
    using namespace rt::build;
    const long bold = rt::font::Bold;
    rt::ReportDesc desc = report("QUIL024$REPORT");
    // A4; the page form above the page area is its page header.
    desc.page(mm(210), mm(297)).margins(mm(10), mm(5), 0, mm(297 - 250)).font("Arial", 10);
    desc.add(pageHeader(mm(15))
                 .add(reportLine({0, mm(3), mm(174), 0}))
                 .add(reportField({mm(7), mm(5), mm(167), mm(5)}, run.title))
                 .add(reportLine({0, mm(11), mm(174), 0})));
    // The height has to fit the rows: they start at 3 mm, take 5 mm each, and the closing rule is
    // 1 mm below them. Six rows put the rule at 34 in a band of 36, so the height is 5 times the
    // rows plus 6.
    const auto header = [&](int id, int height, int valueAt,
                            std::vector<std::pair<const char*, rt::UseVar>> rows) {
        rt::ReportBand band = detailBand(id, mm(height));
        band.add(reportLine({0, mm(2), mm(175), 0}));
        int y = 3;
        for (const auto& [label, var] : rows) {
            band.add(reportText({mm(7), mm(y), mm(valueAt - 7), mm(6)}, label).font({}, 0, bold));
            // The value column always ends at 180 mm, so a larger `valueAt` makes the values
            // narrower.
            band.add(reportField({mm(valueAt), mm(y), mm(180 - valueAt), mm(6)}, var));
            y += 5;
        }
        band.add(reportLine({0, mm(y + 1), mm(175), 0}));
        desc.add(std::move(band));
    };
    header(kForumHeader, 36, 32,
           {{"Subject:", run.subject},
            {"From:", run.from},
            {"To:", run.to},
            {"Date:", run.date},
            {"Forum:", run.where},
            {"MsgNo:", run.number}});
    header(kNewsHeader, 41, 32,
           {{"From:", run.from},
            {"To:", run.to},
            {"Newsgroups:", run.where},
            {"Date:", run.date},
            {"Subject:", run.subject},
            {"Message-Id:", run.messageId},
            {"References:", run.parentId}});
    header(kMailHeader, 26, 30,
           {{"From:", run.from}, {"Date:", run.date}, {"Subject:", run.subject}, {"To:", run.to}});
    desc.add(detailBand(kTextLine, mm(4))
                 .add(reportField({mm(4), 0, mm(167), mm(4)}, run.line).font("Times New Roman", 10)));
    return desc;
}

std::string datePicture() {
    rt::Str<20> label;
    rt::Str<10> picture;
    SetDate(label, picture);
    return std::string(clip(picture.view()));
}

// Expects the walk to have left the current row in MAI or MSG. A message outside the date range
// prints nothing and is not counted.
void printMessage(PrintRun& run) {
    const bool mail = run.walk.type() == kMail;
    if (!qy::tables::InMessageSetRange(run.useRange, mail ? MAI.DATE : MSG.DATE, run.fromDate, run.toDate))
        return;
    const std::string picture = datePicture();
    const auto dateText = [&](long d) {
        // Without a picture the date is printed as its plain number.
        return picture.empty() ? std::to_string(d) : rt::FORMAT(d, picture);
    };
    int band = kForumHeader;
    std::uint32_t id = 0;
    if (mail) {
        id = MAI.MAILID;
        const long date = MAI.DATE;
        run.subject = clip(MAI.SUBJECT.view());
        const HeaderPerson from = personOf(MAI.FROMID);
        const HeaderPerson to = personOf(MAI.TOID);
        run.from = MailPrintPerson(from.first, from.last, from.address);
        run.to = MailPrintPerson(to.first, to.last, to.address);
        run.date = dateText(date);
        band = kMailHeader;
    } else {
        // A copy is kept because the lookups below read other tables through shared buffers.
        const MsgNmbrBuffer m = MSG;
        id = m.MSGNUMBER;
        run.subject = cut(heading(m.THREADNUMBER), 50);
        const HeaderPerson from = personOf(m.FROMID);
        const HeaderPerson to = personOf(m.TOID);
        run.date = dateText(m.DATE);
        if (run.walk.type() == kNews) {
            run.from = NewsPrintPerson(from.first, from.last, from.address);
            run.to = NewsPrintPerson(to.first, to.last, to.address);
            run.where = clip(Mem.Description.view());
            run.messageId = cut(idString(m.MSGNUMBER), 60);
            // A REFNUMBER of 0 means there is no message referred to, and the line stays empty.
            run.parentId = m.REFNUMBER != 0 ? cut(idString(m.REFNUMBER), 60) : std::string();
            band = kNewsHeader;
        } else {
            run.from = cut(forumPerson(from), 60);
            run.to = cut(forumPerson(to), 60);
            // The section of the message's thread.
            THR = ThreadsBuffer{};
            // heading() has read this thread already, but the person lookups have since replaced
            // the error code, so the row is read again to know whether it exists.
            THR.THREADNUMBER = m.THREADNUMBER;
            Threads.get(ThreadsBuffer::ThreadKey);
            // These values stand when the thread or section is not found; the place then ends in
            // "/00 ".
            std::uint8_t sectionNumber = 0;
            std::string sectionName;
            if (rt::errorCode() == 0) {
                SEC = SectionsBuffer{};
                SEC.SECSYSID = THR.SECSYSID;
                Sections.get(SectionsBuffer::SysIdKey);
                if (rt::errorCode() == 0) {
                    sectionNumber = SEC.SECTIONNUMBER;
                    sectionName = clip(SEC.DESCRIPTION.view());
                }
            }
            // Section 7 named "Tips" in the forum "Club" gives "Club/07 Tips".
            run.where = cut(std::string(clip(Mem.Description.view())) + "/" +
                                rt::FORMAT(sectionNumber, "@N02") + " " + sectionName,
                            80);
            // Message 1234 answering 1200 prints as "1234  (reply to 1200)".
            std::string number = std::to_string(m.MSGNUMBER);
            if (m.REFNUMBER != 0) number += "  (reply to " + std::to_string(m.REFNUMBER) + ")";
            run.number = cut(number, 50);
        }
    }
    // The header is printed only after the fields of its layout are set, or it would show values
    // of the message before.
    run.report->print(band);
    // PrintLines returns at least one empty line, so a message without text still gets a blank
    // line under its header.
    for (const std::string& line : PrintLines(messageText(id))) {
        run.line = line;
        run.report->print(kTextLine);
    }
    ++run.messages;
}

// Ends the run and returns 1, the code for finished. The report is closed first, because its
// document is what goes to the printer; resetting it keeps a second call from printing again.
std::uint8_t finish(PrintRun& run) {
    if (run.report) {
        run.document = run.report->close();
        run.report.reset();
        if (run.toPrinter) run.printed = rt::printReport(run.document, run.pdfFile);
    }
    // Closed only if this run asked for it to be opened.
    if (run.msgStringOpen) OP_CLOSE(0, TABLE::MsgString);
    run.msgStringOpen = false;
    run.active = false;
    return 1;
}

std::uint8_t firstPhase(PrintRun& run, std::uint8_t scope, std::uint32_t id, long from, long to,
                        std::uint8_t useRange) {
    // A run still in progress is finished before its state is overwritten, which closes its report
    // and its MsgString use.
    if (run.active) finish(run);
    run.useRange = useRange != 0;
    run.fromDate = from;
    run.toDate = to;
    run.messages = 0;
    run.printed = false;
    run.document = {};
    run.active = true;
    const std::uint8_t type = Mem.ForumType;
    if (type == kNews) {
        // Comes before the first message is printed, since the news header looks up id strings.
        OP_CLOSE(1, TABLE::MsgString);
        run.msgStringOpen = true;
    }
    run.title = type == kMail ? "Mail from the Quillery Message Archiver Database"
                              : "Messages from the Quillery Message Archiver Database";
    run.report = std::make_unique<rt::Report>(describe(run));
    if (!run.walk.readCurrent(type, id)) {
        // Nothing to print: the report is closed without going to the printer.
        run.document = run.report->close();
        run.report.reset();
        return finish(run);
    }
    // Scope 1 is the single message just read: it is printed without a walk and the run ends in
    // this call. The date range still applies to it.
    if (scope == 1) {
        printMessage(run);
        return finish(run);
    }
    // From here a result of 0 asks the caller to go on with phase 2; the first message of the walk
    // is printed there, not here.
    if (!run.walk.start(scope)) return finish(run);
    return 0;
}

// Handles one row per call, so the caller has control between messages.
std::uint8_t nextStep(PrintRun& run) {
    switch (run.walk.next()) {
        case MessageSetWalk::Step::End:
            return finish(run);
        case MessageSetWalk::Step::Gone:
            // The row gives nothing to print, but the walk is not over.
            return 0;
        case MessageSetWalk::Step::Message:
            printMessage(run);
            return 0;
    }
    return 0;
}

}  // namespace

// The result starts with an empty line that sets the text off from the header. "a\r\n\r\nb" gives
// four lines: empty, "a", empty, "b".
std::vector<std::string> PrintLines(std::string_view text) {
    std::vector<std::string> lines{std::string()};
    text = clip(text.substr(0, std::min(text.size(), kTextLimit)));
    if (text.empty()) return lines;
    std::size_t at = 0;
    for (;;) {
        // Only the pair CR LF ends a line here; single ones stay in the segment and count towards
        // its width.
        const std::size_t pair = text.find("\r\n", at);
        if (pair == std::string_view::npos) break;
        breakSegment(text.substr(at, pair - at), lines);
        at = pair + 2;
    }
    // Text that ends with a line end has nothing left here, so "a\r\n" gets no extra empty line.
    if (at < text.size()) breakSegment(text.substr(at), lines);
    // A lone CR or LF would move the printer's pen: it prints as a blank. A line's trailing
    // blanks print as nothing.
    for (std::string& line : lines) {
        for (char& c : line) {
            if (c == '\r' || c == '\n') c = ' ';
        }
        // Trimming follows the replacement, so a lone CR at the end of a line disappears as well.
        line.resize(clip(line).size());
    }
    return lines;
}

// A first name is used only together with a last name; without one, the address stands alone. The
// cut to 60 is made on the joined text, so the address is what gets shortened.
std::string MailPrintPerson(std::string_view first, std::string_view last, std::string_view address) {
    first = clip(first);
    last = clip(last);
    address = clip(address);
    std::string s;
    if (!last.empty()) {
        if (!first.empty()) s.append(first).append(" ");
        s.append(last).append(" ");
    }
    s.append(address);
    return cut(s, 60);
}

// As in the mail form, a first name without a last name is left out.
std::string NewsPrintPerson(std::string_view first, std::string_view last, std::string_view address) {
    first = clip(first);
    last = clip(last);
    address = clip(address);
    std::string name;
    if (!last.empty()) {
        if (!first.empty()) name.append(first).append(" ");
        name.append(last);
    }
    std::string mailbox;
    // An address with no @ is taken as a member's address at the service and gets its mail domain;
    // an empty one gives no mailbox, not even the brackets.
    if (address.find('@') != std::string_view::npos) {
        mailbox = "<" + std::string(address) + ">";
    } else if (!address.empty()) {
        mailbox = "<" + std::string(address) + "@" + std::string(qy::tables::kServiceMailDomain) + ">";
    }
    // The blank is put in only when both name and mailbox exist.
    const std::string s = name.empty() ? mailbox : mailbox.empty() ? name : name + " " + mailbox;
    return cut(s, 60);
}

// Phase 1 starts a run, phase 2 is repeated while the result is 0, and any other phase ends the
// run early. A result of 1 means there is nothing more to do, which is also the answer to an
// operation other than 3.
std::uint8_t PrintMessages(PrintRun& run, std::uint8_t operation, std::uint8_t scope, std::uint8_t phase,
                           std::uint32_t messageId, long fromDate, long toDate, std::uint8_t useRange) {
    if (operation != 3) return 1;
    switch (phase) {
        case 1:
            return firstPhase(run, scope, messageId, fromDate, toDate, useRange);
        case 2:
            // A call after the run has finished changes nothing and reports the end again.
            return run.active ? nextStep(run) : 1;
        default:
            return run.active ? finish(run) : 1;
    }
}
