// The message-set window's layout and the rules behind its choices: formats by database type, the
// date bounds, and the scopes the browse's tab allows.

#include <string>
#include <string_view>
#include <vector>

#include "library/tables/database_list_windows.h"
#include "program/maintenance/maintenance.h"
#include "program/maintenance/message_set_window.h"
#include "runtime/core/date.h"

namespace qy::msgset {

// Builds the message-set window for one request and holds the tables of rules its controls follow.
// The request picks the left block (10 export, 11 print, 12 topics, otherwise status), while the
// database type decides which scopes, prompts and formats appear. Controls are bound to the fields
// of the caller's MessageSetVars, so that object has to outlive the window. The format, date and
// scope functions keep no state of their own: they turn a type, code, date or sort order into an
// answer that the window code then applies.
rt::WindowDesc MessageSetWindowDesc(std::uint8_t request, std::uint8_t type,
                                    const std::vector<std::string>& formats, const char* title,
                                    const char* caption, const char* help, MessageSetVars& v) {
    using namespace rt::build;
    const bool mail = type == 2;
    const bool news = type == 3;
    const database_list_detail::DisplayFont font = database_list_detail::displayFont(35);
    const long readOnly = database_list_detail::displayColor(23);
    // Takes the control by value and hands back the changed copy. With no font face configured,
    // the control keeps the window's default font.
    const auto inFont = [&](rt::ControlDesc c) {
        if (!font.face.empty()) c.font(font.face, font.size);
        return c;
    };
    rt::WindowDesc w = window(title, {0, 0, 330, 190}).system().help(help).status({-1});

    // The left block of the request.
    rt::ControlDesc block = group(kBlockGroup, "", {4, 4, 150, 150});
    if (request == 10) {
        std::string rows;
        // Joins the names with "|", the separator of the list's rows: a mail database gives
        // "Eudora|OzWin II|TAPCIS|Unix RFC822".
        for (const std::string& f : formats) rows += (rows.empty() ? "" : "|") + f;
        block.add(
            option(kExportChoice, "", {8, 8, 142, 28})
                .use(v.exportChoice)
                .add(radio(kCopyNew, " Copy messages to new file ", {10, 10, 138, 10}).value("1"))
                .add(radio(kAppend, " Append messages to existing file ", {10, 22, 138, 10}).value("2")));
        block.add(group(kFormatGroup, " Output message format", {8, 38, 142, 24}).boxed());
        block.add(inFont(list(kFormatList, {14, 48, 130, 11}, "@s22").from(rows).drop(4).use(v.formatName)));
        block.add(group(kFileGroup, " Name of file in \\TEMP directory ", {8, 64, 142, 40}).boxed());
        block.add(prompt(kInboxPrompt, news || !mail ? "" : "Inbox:", {12, 76, 30, 10}));
        block.add(inFont(entry(kFileEntry, {44, 75, 100, 11}, "@s40").use(v.fileName)));
        rt::ControlDesc outbox = prompt(kOutboxPrompt, "Outbox:", {12, 89, 30, 10});
        rt::ControlDesc second = inFont(entry(kSecondEntry, {44, 88, 100, 11}, "@s40").use(v.secondName));
        // Hidden, not left out: the run code reads the Hide property of kSecondEntry to decide
        // whether the second file name counts.
        if (!mail) {
            outbox.hide();
            second.hide();
        }
        block.add(std::move(outbox)).add(std::move(second));
        block.add(group(kDosGroup, " DOS output mode ", {8, 106, 142, 40}).boxed());
        block.add(check(kHardCr, "Use hard CRs", {12, 116, 100, 10})
                      .use(v.hardReturns)
                      .values("1", "0")
                      .tip("Copy text lines with hard carriage returns"));
        rt::ControlDesc wrapPrompt = prompt(kWrapPrompt, "Text wrap ", {12, 130, 40, 10});
        rt::ControlDesc wrapSpin = spin(kWrapSpin, {54, 129, 30, 11}, "@n2", 10, 99)
                                       .use(v.wrapColumn)
                                       .tip("Copy text lines to specified text length");
        rt::ControlDesc wrapPrompt2 = prompt(kWrapPrompt2, "column", {88, 130, 40, 10});
        // Gives the wrap controls the state that fits the stored setting at opening; later changes
        // come from the handler of the kHardCr check box.
        if (v.hardReturns == 0) {
            wrapPrompt.disable();
            wrapSpin.disable();
            wrapPrompt2.disable();
        }
        block.add(std::move(wrapPrompt)).add(std::move(wrapSpin)).add(std::move(wrapPrompt2));
    } else if (request == 11) {
        block.add(image(kLogo, "QYLOGO6", {20, 30, 110, 80}));
    } else if (request == 12) {
        // The radio values continue one numbering across the requests: 1 and 2 export, 3 is print,
        // which has no radio, 4 and 5 handle topics, 6 to 8 set a status. One operation number is
        // therefore enough to tell a run what to do.
        block.add(option(kTopicChoice, "", {8, 8, 142, 28})
                      .use(v.topicChoice)
                      .add(radio(kAttach, " Attach topic ", {10, 10, 138, 10}).value("4"))
                      .add(radio(kRemove, " Remove topic ", {10, 22, 138, 10}).value("5")));
        block.add(group(kTopicGroup, " Topic ", {8, 40, 142, 26}).boxed());
        block.add(inFont(entry(kTopicEntry, {12, 51, 114, 11}, "@s40").use(v.topicName)));
        block.add(button(kTopicLookup, "...", {130, 50, 14, 13}).tip("Select a topic"));
    } else {
        block.add(option(kStatusChoice, "", {8, 8, 142, 40})
                      .use(v.statusChoice)
                      .add(radio(kStatus6, " Normal status ", {10, 10, 138, 10}).value("6"))
                      .add(radio(kStatus7, " Keep status ", {10, 22, 138, 10}).value("7"))
                      .add(radio(kStatus8, " Delete status ", {10, 34, 138, 10}).value("8")));
    }
    w.add(std::move(block));

    // The scopes: mail and newsgroup databases have no sections, the rows below move up.
    const bool sections = type == 1;
    const char* names[] = {" Message",      " Sender",
                           " Receiver",     mail ? " Mail Partner" : " Thread",
                           " Section",      mail ? " Mail database" : news ? " NewsGroup" : " Forum",
                           " KeyWord",      " Topic",
                           " Search result"};
    // Runs parallel to names: index i belongs to scope i + 1. The first and last scopes have no
    // value field, so their places stay empty; a new scope has to be entered in both arrays at the
    // same index.
    rt::UseVar shown[] = {{},        v.sender, v.receiver, v.threadName, v.section, v.database,
                          v.keyWord, v.topic,  {}};
    rt::ControlDesc scopes = option(kScopeGroup, caption, {158, 4, 168, 126}).use(v.scope).boxed();
    int y = 16;
    // Rows are 12 units apart. With sections, Section stands at y = 64 and the database at 76;
    // without them the hidden Section row does not advance y, so the database takes 64 and the
    // rows after it move up too.
    for (int i = 0; i < 9; ++i) {
        rt::ControlDesc choice = radio(kScope1 + i, names[i], {162, y, 62, 10}).value(std::to_string(i + 1));
        if (i == 4 && !sections) choice.hide();
        scopes.add(std::move(choice));
        if (i >= 1 && i <= 7) {
            // Counts on consecutive control numbers: i = 1 gives kScopeValue2 and i = 7 gives
            // kScopeValue2 + 6. The radio numbers above run on from kScope1 in the same way.
            rt::ControlDesc value =
                inFont(entry(kScopeValue2 + i - 1, {226, y, 96, 10}, "@s40").use(shown[i]).readOnly());
            if (readOnly > 0) value.color(readOnly);
            if (i == 4 && !sections) value.hide();
            scopes.add(std::move(value));
        }
        if (i != 4 || sections) y += 12;
    }
    w.add(std::move(scopes));

    w.add(group(kRangeGroup, " Date range filter ", {158, 132, 168, 36})
              .boxed()
              .add(check(kRangeCheck, " Process messages in date range only", {162, 142, 160, 10})
                       .use(v.useRange)
                       .values("1", "0"))
              .add(prompt(kFromPrompt, "From: ", {162, 155, 20, 10}).disable())
              .add(inFont(entry(kFromDate, {184, 154, 54, 11}, "@D17").use(v.fromDate)).disable())
              .add(prompt(kToPrompt, "To: ", {244, 155, 16, 10}).disable())
              .add(inFont(entry(kToDate, {262, 154, 54, 11}, "@D17").use(v.toDate)).disable()));
    w.add(button(kStart, "&Start", {100, 160, 50, 14}).defaultButton());
    // Shares its place with Start; the run code shows one and hides the other.
    w.add(button(kAbort, "Abort", {100, 160, 50, 14}).hide());
    return w;
}

}  // namespace qy::msgset

namespace {

// The forum proposal takes the database name into a file name: characters a file name cannot
// hold become "_".
std::string ozWinName(std::string_view database) {
    // Cuts to eight characters first and trims afterwards, because the cut itself can end on a
    // blank: "Science fiction" becomes "Science " and then "Science.SAV". "A/B test forum" becomes
    // "A_B test.SAV".
    std::string name(database.substr(0, std::min<std::size_t>(8, database.size())));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    for (char& c : name) {
        // Where char is signed, bytes above 127 are negative and would count as control
        // characters; the cast keeps them as letters.
        const auto b = static_cast<unsigned char>(c);
        if (c == '\\' || c == '/' || b < 32 || b == 127 || c == ':' || c == '*' || c == '?' || c == '"' ||
            c == '<' || c == '>' || c == '|')
            c = '_';
    }
    return name + ".SAV";
}

}  // namespace

// The position in a list is not the format code: for mail, Eudora comes first but has code 2. The
// first name is also the fallback when a code does not fit the type, so no list may be empty.
std::vector<std::string> MessageSetFormatNames(std::uint8_t type) {
    if (type == 2) return {"Eudora", "OzWin II", "TAPCIS", "Unix RFC822"};
    if (type == 3) return {"Unix RFC822"};
    return {"OzWin II", "TAPCIS"};
}

bool MessageSetFormatOf(std::uint8_t type, std::uint32_t code, std::string_view databaseName,
                        MessageSetFormat& out) {
    // Cleared before any check, so a false result leaves no old data in out. A code has meaning
    // only together with the type: 3 is Unix RFC822 for mail and news but is refused for a forum.
    out = {};
    if (type == 3) {
        if (code != 3) return false;
        out = {"Unix RFC822", "SaveMsg.TXT", "", true, false};
        return true;
    }
    if (type == 2) {
        switch (code) {
            case 1:
                out = {"TAPCIS", "SaveMail.Txt", "", false, false};
                return true;
            case 2:
                out = {"Eudora", "InBox.MBX", "OutBox.MBX", false, true};
                return true;
            case 3:
                out = {"Unix RFC822", "InBox.MBX", "OutBox.MBX", false, true};
                return true;
            case 4:
                out = {"OzWin II", "CISMAIL.IN", "CISMAIL.OUT", false, true};
                return true;
            default:
                return false;
        }
    }
    if (code == 1) {
        out = {"TAPCIS", "SaveMsg.Txt", "", false, false};
        return true;
    }
    if (code == 4) {
        out = {"OzWin II", ozWinName(databaseName), "", true, false};
        return true;
    }
    return false;
}

// Returns 1 for a bad from date, 2 for a bad to date, 3 for a reversed range and 0 when all is
// well. The bounds themselves are refused, so 2 January 1965 is the first valid day and 31
// December 2098 the last. Equal dates pass, and callers use that to test a single date by passing
// it twice.
int MessageSetDateError(long fromDate, long toDate) {
    const long low = rt::DATE(1, 1, 1965);
    const long high = rt::DATE(1, 1, 2099);
    if (fromDate <= low || fromDate >= high) return 1;
    if (toDate <= low || toDate >= high) return 2;
    if (toDate < fromDate) return 3;
    return 0;
}

MessageSetScopes MessageSetScopesFor(std::uint8_t type, std::uint8_t sortOrder, std::uint8_t scope) {
    // Keyword, topic and search result are sort orders 7, 8 and 9, but 6, 7 and 8 for mail. Order
    // 7 thus means keyword in a forum and topic in a mail database.
    const std::uint8_t shift = type == 2 ? 1 : 0;  // the mail browse's tabs count one fewer
    MessageSetScopes s;
    s.keyWord = sortOrder == 7 - shift;
    s.topic = sortOrder == 8 - shift;
    s.search = sortOrder == 9 - shift;
    s.scope = scope;
    // A scope whose tab is not current falls back to 1, the single message: scope 8 with forum
    // order 7 becomes 1, while scope 7 stays.
    if ((scope == 7 && !s.keyWord) || (scope == 8 && !s.topic) || (scope == 9 && !s.search)) s.scope = 1;
    return s;
}
