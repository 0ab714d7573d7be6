// CopyMsg: the message export writer and the clipboard copy, one message per call.

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "library/tables/browse_context.h"
#include "library/tables/catalogue.h"
#include "library/tables/export.h"
#include "library/tables/globals.h"
#include "library/tables/message_set_walk.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "runtime/file/file.h"
#include "runtime/ui/dialogs.h"

namespace {

using namespace qy::tables;

// The OEM values of bytes 128 to 255 in format 1.
constexpr unsigned char kOemTable[128] = {
    14,  14,  44,  159, 34,  249, 197, 197, 94,  14,  83,  60,  157, 32,  32,  32,   // 128
    32,  247, 247, 34,  34,  250, 240, 240, 34,  14,  115, 62,  155, 32,  32,  152,  // 144
    32,  173, 189, 156, 207, 190, 221, 245, 249, 184, 166, 174, 170, 240, 169, 238,  // 160
    248, 241, 253, 252, 239, 230, 244, 250, 44,  251, 167, 175, 172, 171, 243, 168,  // 176
    183, 181, 182, 199, 142, 143, 146, 128, 212, 144, 210, 211, 222, 214, 215, 216,  // 192
    209, 165, 227, 224, 226, 229, 153, 158, 157, 235, 233, 234, 154, 237, 232, 225,  // 208
    133, 160, 131, 198, 132, 134, 145, 135, 138, 130, 136, 137, 141, 161, 140, 139,  // 224
    208, 164, 149, 162, 147, 228, 148, 246, 155, 151, 163, 150, 129, 236, 231, 152,  // 240
};

constexpr std::string_view kDashes = "----------------------------------------------------------------";
constexpr std::string_view kForumTitle = "         Message retrieved by Quillery Message Archiver         ";
constexpr std::string_view kMailTitle = "         Mail retrieved by Quillery Message Archiver            ";
constexpr std::string_view kEndOfQuote = "                            End Of Quote                        ";
static_assert(kDashes.size() == 64 && kForumTitle.size() == 64 && kMailTitle.size() == 64 &&
              kEndOfQuote.size() == 64);

constexpr std::uint8_t kForum = 1;
constexpr std::uint8_t kMail = 2;
constexpr std::uint8_t kNews = 3;

std::string_view clip(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

void box(const std::string& text, std::string_view title) {
    if (!Unattended()) rt::MESSAGE(text, title, rt::icon::Exclamation);
}

// One run of the calling thread, from its phase 1 to its end.
struct Run {
    bool active = false;
    std::uint8_t operation = 0;
    std::uint8_t scope = 0;
    std::uint8_t type = 0;  // the database type at phase 1
    int format = 1;
    bool wrap = false;
    int width = 78;
    rt::Str<40> mainName;
    rt::Str<40> secondName;
    bool useDateRange = false;
    long fromDate = 0;
    long toDate = 0;
    long written = 0;
    MessageSetWalk walk;
    bool msgStringOpen = false;
    bool mainOpen = false;
    bool secondOpen = false;
    // The persons, thread headings and sections read so far in this run: a set names the same
    // few again and again.
    std::unordered_map<std::uint32_t, HeaderPerson> persons;
    std::unordered_map<std::uint32_t, std::string> headings;
    std::unordered_map<std::uint32_t, std::pair<std::uint8_t, std::string>> sections;
};

// Per thread: a clipboard copy on the browse's thread must not reset an export running on the
// message-set window's thread. Key positions are per thread in the runtime already.
thread_local Run run;

// Ends the run: its files and MsgString are closed, whichever way it ends.
std::uint8_t finish() {
    if (run.mainOpen) ASCFile.close();
    if (run.secondOpen) EXPFile.close();
    if (run.msgStringOpen) OP_CLOSE(0, TABLE::MsgString);
    run.mainOpen = run.secondOpen = run.msgStringOpen = false;
    run.active = false;
    return 1;
}

int formatOf(std::uint8_t type) {
    const std::uint8_t item = type == kMail ? 61 : type == kNews ? 63 : 62;
    const int byDefault = type == kNews ? 3 : 1;
    std::int32_t code = 0;
    Konfig(25, item, code);
    if (code < 1 || code > 4) code = byDefault;
    // The export window offers forum databases TAPCIS and OzWin II only.
    if (type == kForum && code != 4) code = 1;
    return code;
}

// Whether the current mail (MAI) goes out as the owner's own.
bool sentMail() { return run.format != 1 && MAI.FROMID == Mem.PersonID; }

const HeaderPerson& person(std::uint32_t id) {
    if (const auto it = run.persons.find(id); it != run.persons.end()) return it->second;
    PER = PersonBuffer{};
    PER.PERSONID = id;
    Person.get(PersonBuffer::PersonKey);
    HeaderPerson found;
    if (rt::errorCode() == 0) found = {PER.FIRSTNAME.str(), PER.LASTNAME.str(), PER.ADDRESS.str()};
    return run.persons.emplace(id, std::move(found)).first->second;
}

const std::string& heading(std::uint32_t thread) {
    if (const auto it = run.headings.find(thread); it != run.headings.end()) return it->second;
    THR = ThreadsBuffer{};
    THR.THREADNUMBER = thread;
    Threads.get(ThreadsBuffer::ThreadKey);
    return run.headings.emplace(thread, rt::errorCode() == 0 ? THR.HEADING.str() : std::string())
        .first->second;
}

const std::pair<std::uint8_t, std::string>& section(std::uint32_t id) {
    if (const auto it = run.sections.find(id); it != run.sections.end()) return it->second;
    SEC = SectionsBuffer{};
    SEC.SECSYSID = id;
    Sections.get(SectionsBuffer::SysIdKey);
    std::pair<std::uint8_t, std::string> found;
    if (rt::errorCode() == 0) found = {SEC.SECTIONNUMBER, SEC.DESCRIPTION.str()};
    return run.sections.emplace(id, std::move(found)).first->second;
}

std::string idString(std::uint32_t number) {
    MST = MsgStringBuffer{};
    MST.MSGNUMBER = number;
    MsgString.get(MsgStringBuffer::IDKey);
    return rt::errorCode() == 0 ? MST.IDSTRING.str() : std::string();
}

// The header of the current message (MSG or MAI) in its file or clipboard form.
std::string header(bool clipboard) {
    HeaderValues v;
    if (run.type == kMail) {
        v.number = MAI.MAILID;
        v.date = MAI.DATE;
        v.time = MAI.TIME;
        v.subject = MAI.SUBJECT.str();
        v.sender = person(MAI.FROMID);
        v.receiver = person(MAI.TOID);
        return MailHeader(run.format, sentMail(), v);
    }
    v.number = MSG.MSGNUMBER;
    v.parent = MSG.REFNUMBER;
    v.date = MSG.DATE;
    v.subject = heading(MSG.THREADNUMBER);
    v.sender = person(MSG.FROMID);
    v.database = Mem.Description.str();
    if (run.type == kNews) {
        v.messageId = idString(MSG.MSGNUMBER);
        if (MSG.REFNUMBER != 0) v.parentId = idString(MSG.REFNUMBER);
        return NewsHeader(clipboard, v);
    }
    v.receiver = person(MSG.TOID);
    const auto& [number, name] = section(MSG.SECSYSID);
    v.sectionNumber = number;
    v.sectionName = name;
    return clipboard ? ForumClipboardHeader(v) : ForumHeader(run.format, v);
}

// The current message's text, blank when it has none.
std::string_view messageText(std::uint32_t id) {
    TXT.MSGNUMBER = id;
    MsgText.get(MsgTextBuffer::IdKey);
    if (rt::errorCode() != 0) return {};
    return TXT.MsgText.view().substr(0, rt::unpaddedLength(TXT.MsgText.view()));
}

std::string fullPath(const rt::Str<40>& name) {
    return std::string(clip(Mem.TempDir.view())) + "\\" + std::string(clip(name.view()));
}

bool fileFailed(const std::string& path) {
    box("The export file " + path + " could not be written.|" + rt::errorText(), "Export Error");
    return false;
}

// Operation 1 empties the file, 2 keeps it and creates it only when missing.
bool openOutput(rt::File& file, rt::Str<254>& nameVariable, const rt::Str<40>& name) {
    const std::string path = fullPath(name);
    nameVariable = path;
    file.close();
    file.setName(path);
    if (run.operation != 2) {
        file.create();
        if (rt::errorCode() != 0) return fileFailed(path);
    }
    file.open(rt::access::kReadWriteDenyWrite);
    if (rt::errorCode() == rt::err::kFileNotFound && run.operation == 2) {
        file.create();
        if (rt::errorCode() != 0) return fileFailed(path);
        file.open(rt::access::kReadWriteDenyWrite);
    }
    if (rt::errorCode() != 0) return fileFailed(path);
    return true;
}

// The lines of one message on their way to a file. They go out joined by CR LF in records of up
// to 64,000 bytes: the bytes of one record a line (each without its trailing blanks, as the
// driver writes a record), without a 64,000-byte record to fill for every line.
class Block {
  public:
    explicit Block(bool second) : second_(second) {}

    bool add(std::string_view line) {
        line = clip(line);
        if (any_ && text_.size() + 2 + line.size() > ASC.LINE.size() && !flush()) return false;
        if (any_) text_ += "\r\n";
        text_.append(line);
        any_ = true;
        return true;
    }

    bool flush() {
        if (!any_) return true;
        rt::File& file = second_ ? EXPFile : ASCFile;
        if (run.format == 1 && !second_) AnsiToOem(text_);
        if (second_) {
            EXP.LINE = text_;
        } else {
            ASC.LINE = text_;
        }
        file.add();
        text_.clear();
        any_ = false;
        if (rt::errorCode() != 0) return fileFailed(file.name());
        return true;
    }

  private:
    bool second_;
    bool any_ = false;
    std::string text_;
};

// The per-message steps on the current message: false when the run must end.
bool writeMessage(std::uint32_t id, long date) {
    if (run.useDateRange && (date < run.fromDate || date > run.toDate)) return true;
    const std::string head = header(false);
    if (run.written == 0) {
        if (!openOutput(ASCFile, ASCFileName, run.mainName)) return false;
        run.mainOpen = true;
        if (!run.secondName.blank()) {
            if (!openOutput(EXPFile, EXPFileName, run.secondName)) return false;
            run.secondOpen = true;
        }
    }
    Block block(run.type == kMail && sentMail() && run.secondOpen);
    for (std::size_t at = 0; at < head.size();) {
        const std::size_t end = head.find("\r\n", at);
        if (!block.add(std::string_view(head).substr(at, end - at))) return false;
        at = end + 2;
    }
    if (!block.add({})) return false;
    // Readers that split at "From " lines would see a text line starting so as a new message.
    const bool fromSeparated = run.type == kNews || (run.type == kMail && run.format == 2);
    for (const std::string& line : ExportTextLines(messageText(id), run.wrap, run.width)) {
        const bool escape = fromSeparated && line.starts_with("From ");
        if (!block.add(escape ? ">" + line : line)) return false;
    }
    if (!block.add({}) || !block.flush()) return false;
    ++run.written;
    return true;
}

void copyToClipboard(std::uint32_t id) {
    std::string clip;
    const auto add = [&clip](std::string_view line) {
        clip.append(line);
        clip += "\r\n";
    };
    add(kDashes);
    add(run.type == kMail ? kMailTitle : kForumTitle);
    add(kDashes);
    clip += header(true);
    add(kDashes);
    const std::string_view text = messageText(id);
    if (run.wrap) {
        for (const std::string& line : ExportTextLines(text, true, run.width)) add(line);
    } else if (!text.empty()) {
        clip.append(text);
        // The closing block starts a line of its own.
        if (!text.ends_with("\r\n")) clip += "\r\n";
    }
    add(kDashes);
    add(kEndOfQuote);
    add(kDashes);
    add("");
    rt::SETCLIPBOARD(clip);
}

// One step of scopes 2 to 9: 0 while more follows, 1 when the run is over.
std::uint8_t nextStep() {
    switch (run.walk.next()) {
        case MessageSetWalk::Step::End:
            return finish();
        case MessageSetWalk::Step::Gone:
            return 0;  // a message that is gone is passed over
        case MessageSetWalk::Step::Message:
            break;
    }
    const bool mail = run.type == kMail;
    if (!writeMessage(mail ? MAI.MAILID : MSG.MSGNUMBER, mail ? MAI.DATE : MSG.DATE)) return finish();
    return 0;
}

std::uint8_t firstPhase(const CopyMsgRequest& r) {
    if (run.active) finish();  // a run left unfinished on this thread lets go of its files
    run = Run{};
    run.operation = r.operation;
    run.scope = r.scope;
    run.type = Mem.ForumType;
    run.mainName = clip(r.fileName.view());
    run.secondName = clip(r.secondFileName.view());
    run.useDateRange = r.useDateRange != 0;
    run.fromDate = r.fromDate;
    run.toDate = r.toDate;
    std::int32_t width = 0;
    std::int32_t wrap = 0;
    Konfig(8, 58, width);
    Konfig(8, 60, wrap);
    // A width of 2 or less could never shorten a line.
    run.width = width < 3 ? 78 : width;
    run.wrap = wrap == 1;
    run.format = formatOf(run.type);
    if (run.type != kMail) {
        if (run.mainName.blank()) run.mainName = "SaveMsg.Txt";
        run.secondName = "";
    } else if (run.format == 1) {
        if (run.mainName.blank()) run.mainName = "SaveMail.Txt";
        run.secondName = "";
    } else {
        if (run.mainName.blank()) run.mainName = "InBox.Mbx";
        if (run.secondName.blank()) run.secondName = "OutBox.Mbx";
    }
    if (run.scope != 0) {
        if (!CheckExportName(run.mainName.view())) return 1;
        if (!run.secondName.blank() && !CheckExportName(run.secondName.view())) return 1;
        // Names resolve without regard to case, so names equal but for case are one file too.
        if (!run.secondName.blank() && SameNoCase(run.mainName.view(), run.secondName.view())) {
            box(std::string(CallNeo(36).clipped()), CallNeo(35).clipped());
            return 1;
        }
    }
    run.active = true;
    if (run.type == kNews) {
        OP_CLOSE(1, TABLE::MsgString);
        run.msgStringOpen = true;
    }
    if (!run.walk.readCurrent(run.type, r.messageId)) return finish();
    if (run.scope == 0) {
        copyToClipboard(r.messageId);
        return finish();
    }
    if (run.scope == 1) {
        writeMessage(r.messageId, run.type == kMail ? MAI.DATE : MSG.DATE);
        return finish();
    }
    if (!run.walk.start(run.scope)) return finish();
    return 0;
}

}  // namespace

std::uint8_t CopyMsg(const CopyMsgRequest& request) {
    switch (request.phase) {
        case 1:
            return firstPhase(request);
        case 2:
            return run.active ? nextStep() : 1;
        default:
            return run.active ? finish() : 1;
    }
}

void AnsiToOem(std::string& text) {
    for (char& c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 128) c = static_cast<char>(kOemTable[b - 128]);
    }
}

namespace qy::tables {

bool CheckExportName(std::string_view name) {
    name = clip(name);
    bool ok = !name.empty() && name != "." && name != "..";
    std::string shown(name);
    for (char& c : shown) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '\\' || c == '/' || b < 32 || b == 127) ok = false;
        if (b < 32 || b == 127) c = '?';
    }
    if (!ok) {
        box("The name \"" + shown + "\" cannot be used for an export file.|A file name holds no \\, / or " +
                "control characters and is not . or ..; the file lies in the temporary directory.",
            "Export File Name");
    }
    return ok;
}

std::vector<std::string> ExportTextLines(std::string_view text, bool wrap, int width) {
    const std::size_t w = width < 3 ? 78 : static_cast<std::size_t>(width);
    text = clip(text);
    std::vector<std::string> lines;
    const auto addPart = [&](std::string_view part) {
        if (!wrap) {
            lines.emplace_back(part);
            return;
        }
        std::string_view rest = part;
        for (;;) {
            const std::string_view r = clip(rest);
            if (r.size() <= w) {
                lines.emplace_back(r);
                return;
            }
            bool afterBlank = true;
            if (r[w - 1] == ' ') {
                lines.emplace_back(r.substr(0, w - 1));
                rest = r.substr(w);
            } else if (const std::size_t blank = r.rfind(' ', w - 2); blank != std::string_view::npos) {
                lines.emplace_back(r.substr(0, blank));
                rest = r.substr(blank + 1);
            } else {
                // A word longer than the line is cut, no letter lost.
                lines.emplace_back(r.substr(0, w - 2));
                rest = r.substr(w - 2);
                afterBlank = false;
            }
            if (afterBlank && rest.size() >= 2 && rest[0] == ' ' && rest[1] != ' ') rest.remove_prefix(1);
        }
    };
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t lf = text.find('\n', at);
        if (lf == std::string_view::npos) {
            addPart(text.substr(at));
            break;
        }
        std::size_t end = lf;
        if (end > at && text[end - 1] == '\r') --end;
        addPart(text.substr(at, end - at));
        at = lf + 1;
    }
    return lines;
}

}  // namespace qy::tables
