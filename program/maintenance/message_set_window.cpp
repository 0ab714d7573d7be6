// ProcessMessages: the message-set window. It collects the choices of its request, then drives the
// engine of the operation (CopyMsg, PrintMessages, ClassifyMessages) one call per timer tick.

#include "program/maintenance/message_set_window.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "library/tables/browse_context.h"
#include "library/tables/database_list_windows.h"
#include "library/tables/events.h"
#include "library/tables/export.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "library/tables/topics.h"
#include "library/tables/window_pos.h"
#include "library/tables/window_services.h"
#include "program/maintenance/maintenance.h"
#include "runtime/core/date.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/events.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"

// Runs the message-set window and the operation it starts. ProcessMessages keeps everything in one
// MessageSetWindow: refresh() shows the data of the browse's current row, start() checks the
// choices, and beginRun() copies the main ones and switches the timer on. Each timer tick then
// makes one step through phases 1 (begin), 2 (continue) and 3 (end), so the event loop can take an
// Abort or a close between engine calls. endRun() switches back to choosing and tells the other
// windows. finishCalls counts the phase 3 calls made to an engine.
std::atomic<int> qy::msgset::detail::finishCalls{0};

namespace {

using namespace qy::msgset;

constexpr std::uint8_t kForum = 1;
constexpr std::uint8_t kMail = 2;
constexpr std::uint8_t kNews = 3;
constexpr std::uint8_t kWindowSlot = 23;
constexpr int kForumTables[] = {TABLE::MsgNmbr, TABLE::MsgText,  TABLE::Forums, TABLE::Person,
                                TABLE::Threads, TABLE::SIndex,   TABLE::Codes,  TABLE::Sections,
                                TABLE::MasIdx,  TABLE::WordList, TABLE::Search};
constexpr int kMailTables[] = {TABLE::Mail,   TABLE::MsgText, TABLE::SIndex, TABLE::Codes,    TABLE::CCR,
                               TABLE::Forums, TABLE::Person,  TABLE::MasIdx, TABLE::WordList, TABLE::Search};

struct Request {
    const char* thread;
    const char* title;
    const char* caption;
    const char* help;
};
// Indexed by request - 10, so the order must stay export, print, topics, status.
constexpr Request kRequests[] = {
    {"ExportProc", "Export messages", " Export all messages related to the current:", "~Export_Messages"},
    {"PrintProc", "Print Messages", " Print all messages related to the current:", "~Print_Messages"},
    {"ClassifyProc", "Classify Messages",
     " Classify all messages related to the current:", "~Classify_Message_Sets"},
    {"StatusProc", "Set Message Status",
     " Recode all messages related to the current:", "~Changing_Message_Status"},
};

// Fixed-length fields are padded with blanks, so texts are clipped before they are compared or
// joined. The result points into the caller's text and is valid only as long as that text is.
std::string_view clip(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

const char* progressText(std::uint8_t op) {
    switch (op) {
        case 1:
        case 2:
            return "Exporting messages ... please wait!";
        case 3:
            return "Printing messages ... please wait!";
        case 4:
            return "Attaching topics ... please wait!";
        case 5:
            return "Removing topics ... please wait!";
        default:
            return "Recoding message status ... please wait!";
    }
}

const char* doneText(std::uint8_t op) {
    switch (op) {
        case 1:
        case 2:
            return "Messages exported!";
        case 3:
            return "Messages printed!";
        case 4:
            return "Topics attached!";
        case 5:
            return "Topics removed!";
        default:
            return "Message status recoded!";
    }
}

void box(std::string_view text, std::string_view title) { rt::MESSAGE(text, title, rt::icon::Asterisk); }

// All state of one window, shared by the event loop and the run. The run fields are copies made by
// beginRun(), apart from the choices bound to the controls in v.
struct MessageSetWindow {
    std::uint8_t request = 10;
    std::uint8_t type = kForum;
    MessageSetVars v;
    std::uint8_t operation = 1;
    // 0 means that no topic is chosen, and start() refuses a topic run in that state.
    std::uint32_t topicId = 0;
    // False makes the next refresh() reload the display even if the context has not changed.
    bool lastSeenSet = false;
    MsgBrowseContext context{}, lastContext{};
    MailBrowseContext mailContext{}, lastMailContext{};
    long thread = 0;
    // The run.
    std::uint8_t phase = 0;
    // The last answer of the engine: 0 means there is more to do, 1 that it has finished. It
    // starts at 1 because no run is open.
    std::uint8_t result = 1;
    bool abort = false;
    std::uint8_t runOperation = 0, runScope = 0, runRange = 0;
    long runFrom = 0, runTo = 0;
    std::uint32_t runId = 0;
    PrintRun print;
    ClassifyRun classify;
    long normalColour = 26;  // red 26, green 0, blue 0
    long keepColour = 0, deleteColour = 0;

    // Set after the window is built, since the layout needs v first. Methods that touch controls
    // must not run before that.
    rt::Window* win = nullptr;

    bool mail() const { return type == kMail; }
    std::uint32_t currentId() const { return mail() ? mailContext.XMAILID : context.XMSGID; }

    void applyFormat(std::uint32_t code) {
        MessageSetFormat f;
        // A code that does not fit the type changes nothing but the shown name, which becomes the
        // first format of the type; the stored code and the file names stay as they are.
        if (!MessageSetFormatOf(type, code, Mem.Description.view(), f)) {
            v.formatName = MessageSetFormatNames(type).front();
            return;
        }
        v.formatName = f.name;
        v.formatCode = code;
        v.fileName = f.file;
        // Some formats leave the second name alone, so that a name entered earlier is not lost by
        // the switch.
        if (!f.keepSecond) v.secondName = f.secondFile;
        // The prompts and the second entry exist only in the export layout, and for newsgroups the
        // second entry stays hidden as built.
        if (request != 10 || type == kNews) return;
        win->setProp(kInboxPrompt, rt::prop::Hide, f.showSecond || type == kNews ? 0 : 1);
        win->setProp(kOutboxPrompt, rt::prop::Hide, f.showSecond ? 0 : 1);
        win->setProp(kSecondEntry, rt::prop::Hide, f.showSecond ? 0 : 1);
    }

    // Turns the name shown in the list back into its code by trying 1 to 4; "Eudora" in a mail
    // database gives 2. The database name can stay empty, as only the format's name is compared.
    // Returns 0 if nothing matches.
    std::uint32_t codeOfName() const {
        for (std::uint32_t code = 1; code <= 4; ++code) {
            MessageSetFormat f;
            if (MessageSetFormatOf(type, code, {}, f) && f.name == clip(v.formatName.view())) return code;
        }
        return 0;
    }

    void colourChoice(int control, std::uint8_t status) {
        // Status 0, 1 and 2 give the normal, keep and delete colour. Any other status ends as -2,
        // which leaves the control's colour alone.
        const long c = status == 0   ? normalColour
                       : status == 1 ? keepColour
                       : status == 2 ? deleteColour
                                     : -2;
        if (c != -2) win->setProp(control, rt::prop::FontColor, c);
    }

    // Reads through the shared buffer PER, so whatever person was there before is replaced. An
    // unknown id gives an empty text; a person without a first name gives the last name alone,
    // with no leading blank.
    static std::string personName(std::uint32_t id) {
        PER = PersonBuffer{};
        PER.PERSONID = id;
        Person.get(PersonBuffer::PersonKey);
        if (rt::errorCode() != 0) return {};
        const std::string_view first = clip(PER.FIRSTNAME.view());
        return first.empty() ? std::string(clip(PER.LASTNAME.view()))
                             : std::string(first) + " " + std::string(clip(PER.LASTNAME.view()));
    }

    void refresh() {
        if (mail()) {
            // The context is compared as a block with the one last shown, so an event for an
            // unchanged row costs no table reads and does not redraw the window.
            MailContext(3, mailContext);
            if (lastSeenSet && std::memcmp(&mailContext, &lastMailContext, sizeof mailContext) == 0) return;
            lastMailContext = mailContext;
        } else {
            Context(3, context);
            if (lastSeenSet && std::memcmp(&context, &lastContext, sizeof context) == 0) return;
            lastContext = context;
        }
        lastSeenSet = true;
        // Emptied first, because a failed read below skips its assignment and would otherwise
        // leave the previous row's text standing.
        v.sender = v.receiver = v.threadName = v.section = v.keyWord = v.topic = "";
        v.database = Mem.Description;
        if (mail()) {
            MAI.MAILID = mailContext.XMAILID;
            Mail.get(MailBuffer::IdKey);
            const bool found = rt::errorCode() == 0;
            colourChoice(kScope1, found ? MAI.DUMMY : 0);
            if (found) {
                const MailBuffer m = MAI;
                v.sender = personName(m.FROMID);
                v.receiver = personName(m.TOID);
                v.threadName = personName(m.PAIRID);
                // Reads the partner once more for the status in PER.DUMMY, as personName() returns
                // just the text. If the person is missing, the scope keeps its colour.
                PER.PERSONID = m.PAIRID;
                Person.get(PersonBuffer::PersonKey);
                if (rt::errorCode() == 0) colourChoice(kScope4, PER.DUMMY);
            }
        } else {
            MSG.MSGNUMBER = context.XMSGID;
            MsgNmbr.get(MsgNmbrBuffer::IdKey);
            const bool found = rt::errorCode() == 0;
            colourChoice(kScope1, found ? MSG.DUMMY : 0);
            if (found) {
                const MsgNmbrBuffer m = MSG;
                v.sender = personName(m.FROMID);
                v.receiver = personName(m.TOID);
                THR.THREADNUMBER = m.THREADNUMBER;
                Threads.get(ThreadsBuffer::ThreadKey);
                if (rt::errorCode() == 0) {
                    v.threadName = clip(THR.HEADING.view());
                    colourChoice(kScope4, THR.DUMMY);
                    // The section is reached through the thread, so it stays empty when the thread
                    // is missing; newsgroups have no sections to look up.
                    if (type == kForum) {
                        SEC.SECSYSID = THR.SECSYSID;
                        Sections.get(SectionsBuffer::SysIdKey);
                        if (rt::errorCode() == 0) {
                            v.section = clip(SEC.DESCRIPTION.view());
                            colourChoice(kScope5, SEC.DUMMY);
                        }
                    }
                }
            }
        }
        if (thread != 0) scopesByTab();
        rt::DISPLAY();
    }

    void scopesByTab() {
        const std::uint8_t order = mail() ? mailContext.SORTORDER : context.SORTORDER;
        // Can move the chosen scope back to 1 when the browse has left the tab that the scope
        // depends on. Must therefore run again whenever the sort order may have changed.
        const MessageSetScopes s = MessageSetScopesFor(type, order, v.scope);
        v.scope = s.scope;
        win->setProp(kScope7, rt::prop::Disable, s.keyWord ? 0 : 1);
        win->setProp(kScopeValue7, rt::prop::Disable, s.keyWord ? 0 : 1);
        win->setProp(kScope8, rt::prop::Disable, s.topic ? 0 : 1);
        win->setProp(kScopeValue8, rt::prop::Disable, s.topic ? 0 : 1);
        win->setProp(kScope9, rt::prop::Disable, s.search ? 0 : 1);
        if (s.keyWord) {
            WOR.WORDID = mail() ? mailContext.XSINDEXID : context.XSINDEXID;
            WordList.get(WordListBuffer::by_WordId);
            if (rt::errorCode() == 0) v.keyWord = clip(WOR.THEWORD.view());
        }
        if (s.topic) {
            const std::uint32_t id = mail() ? mailContext.XTOPICSID : context.XTOPICSID;
            // Starts at the first code of TYPE 2 and reads on until the id matches, the type
            // changes or the table ends. The cleared buffer keeps old key fields from moving the
            // start further down. Without a match, v.topic stays empty.
            COD = CodesBuffer{};
            COD.TYPE = 2;
            Codes.setFromBuffer(CodesBuffer::ClassKey);
            while (Codes.next(), rt::errorCode() == 0 && COD.TYPE == 2) {
                if (COD.ID == id) {
                    v.topic = clip(COD.INDEX.view());
                    break;
                }
            }
        }
    }

    void lookupTopic(std::uint8_t mode) {
        // Changed text no longer belongs to the old id, so the id is dropped before the lookup.
        // Mode 0 comes from typed text or from Start, mode 1 from the lookup button.
        if (clip(v.topicName.view()) != clip(v.lastTopicName.view())) topicId = 0;
        std::uint32_t count = 0;
        rt::Str<40> name = v.topicName;
        // A lookup without a result clears name and id together; otherwise the window would show a
        // topic that the run does not have.
        if (Lkup1(topicId, 1, 2, count, mode, name) != 1 || topicId == 0) {
            v.topicName = "";
            topicId = 0;
        } else {
            v.topicName = name;
        }
        // Marks the shown name as looked up. The handlers and start() compare against it to decide
        // whether another lookup is needed.
        v.lastTopicName = v.topicName;
        rt::DISPLAY(kTopicEntry);
        const char* browse = mail() ? "BrowseMail" : "BrowseMsgNmbr";
        if (const long b = TmGetId(browse, "", "NotToolsGroup"))
            rt::post(EVENT::FocusList, 0, static_cast<int>(b));
    }

    // The dates are tested only when the range is switched on; unused dates are 0 and would fail.
    bool datesOk() { return v.useRange == 0 || dateBox(MessageSetDateError(v.fromDate, v.toDate)); }

    // Shows the box of a date error (0 none); false when there was one.
    bool dateBox(int error) {
        switch (error) {
            case 1:
                box("A valid From-date must be entered to apply a date range filter.",
                    "Date range filter error");
                rt::SELECT(kFromDate);
                return false;
            case 2:
                box("A valid To-date must be entered to apply a date range filter.",
                    "Date range filter error");
                rt::SELECT(kToDate);
                return false;
            case 3:
                box("A negative date range cannot be allowed.", "Date range filter error");
                rt::SELECT(kToDate);
                return false;
            default:
                return true;
        }
    }

    // Start's checks; true when the run is to begin.
    bool start() {
        // A name typed but not yet looked up (its lookup is still queued) is looked up first, so
        // the run never takes an earlier topic than the one shown.
        if (request == 12 && clip(v.topicName.view()) != clip(v.lastTopicName.view())) lookupTopic(0);
        // Still 0 when the lookup above found nothing or was given up, so this check has to follow
        // it.
        if (request == 12 && topicId == 0) {
            box("No topic selected!", "Selection error");
            return false;
        }
        if (!datesOk()) return false;
        if (request == 10) {
            // A blank name takes the writer's default of the type and format.
            if (!v.fileName.blank() && !qy::tables::CheckExportName(v.fileName.view())) return false;
            // A hidden second name is not checked, and callEngine() does not pass it on either.
            if (!win->prop(kSecondEntry, rt::prop::Hide).num() && !v.secondName.blank() &&
                !qy::tables::CheckExportName(v.secondName.view()))
                return false;
            // The writer takes the format the window shows.
            const std::uint32_t code = codeOfName();
            if (code != 0) {
                // Stored under the entry that ProcessMessages reads at opening: 61 for mail, 63
                // for news, 62 for a forum.
                std::int32_t c = static_cast<std::int32_t>(code);
                Konfig(24, type == kMail ? 61 : type == kNews ? 63 : 62, c);
            }
        }
        // Comes after all other checks, so the printer dialog appears only for a run that can
        // begin. Cancelling it leaves Start in place.
        if (request == 11 && !rt::PRINTERDIALOG("Print Messages")) return false;
        win->setProp(kStart, rt::prop::Hide, 1);
        win->setProp(kAbort, rt::prop::Hide, 0);
        abort = false;
        // The run begins from the event loop, once the handler of the button has returned.
        rt::post(EVENT::MsgSetStartRun);
        return true;
    }

    void enableGroups(bool on) {
        // Abort lies outside these three groups, so it can still be pressed while they are
        // disabled.
        for (int c : {kBlockGroup, kScopeGroup, kRangeGroup}) win->setProp(c, rt::prop::Disable, on ? 0 : 1);
    }

    void beginRun() {
        // Read again here, so that the run takes the row current at this moment and not the one
        // last displayed.
        if (mail()) {
            MailContext(3, mailContext);
        } else {
            Context(3, context);
        }
        // From here on the run uses these copies, so a row change in the browse cannot change its
        // scope, dates or starting message midway.
        runOperation = operation;
        runScope = v.scope;
        runRange = v.useRange;
        runFrom = v.fromDate;
        runTo = v.toDate;
        runId = currentId();
        phase = 1;
        result = 0;
        enableGroups(false);
        win->setProp(0, rt::prop::Timer, 1);
    }

    // Sends phase p to the engine of the running operation: 1 and 2 to CopyMsg, 3 to
    // PrintMessages, the rest to ClassifyMessages. All three take the same phases and answer with
    // the same kind of result, so tick() need not know which one is at work.
    std::uint8_t callEngine(std::uint8_t p) {
        if (p == 3) ++detail::finishCalls;
        if (runOperation <= 2) {
            CopyMsgRequest r;
            r.operation = runOperation;
            r.scope = runScope;
            r.phase = p;
            r.messageId = runId;
            r.fileName = v.fileName;
            // Without a visible second entry the request keeps its initial second name, so a
            // leftover text in v.secondName does not reach the writer.
            if (!win->prop(kSecondEntry, rt::prop::Hide).num()) r.secondFileName = v.secondName;
            r.useDateRange = runRange;
            r.fromDate = runFrom;
            r.toDate = runTo;
            return CopyMsg(r);
        }
        if (runOperation == 3) return PrintMessages(print, 3, runScope, p, runId, runFrom, runTo, runRange);
        return ClassifyMessages(classify, runOperation, runScope, p, runId, runFrom, runTo, runRange,
                                topicId);
    }

    void tick() {
        switch (phase) {
            case 1:
                win->setProp(0, rt::prop::StatusText, progressText(runOperation));
                result = callEngine(1);
                // An engine that is done after its first call, or an abort during it, skips phase
                // 2. Phase 3 is then handled by the next tick.
                phase = result == 1 || abort ? 3 : 2;
                return;
            case 2:
                result = callEngine(2);
                if (result == 1 || abort) phase = 3;
                return;
            case 3:
                endRun();
                return;
            default:
                return;
        }
    }

    void endRun() {
        // An engine that answered 1 has already ended by itself. Only a run cut short with result
        // 0 gets the closing call.
        if (result == 0) callEngine(3);
        // Together with phase 0 this marks the run as over: a timer event still under way then
        // does nothing in tick().
        result = 1;
        phase = 0;
        win->setProp(0, rt::prop::Timer, 0);
        if (mail()) {
            MailContext(2, mailContext);
        } else {
            Context(2, context);
        }
        // Forces the reload, since the run may have changed the very record that is shown while
        // its context stayed equal.
        lastSeenSet = false;
        refresh();
        win->setProp(kAbort, rt::prop::Hide, 1);
        win->setProp(kStart, rt::prop::Hide, 0);
        if (abort) {
            win->setProp(0, rt::prop::StatusText, "Process aborted!");
        } else {
            win->setProp(0, rt::prop::StatusText, doneText(runOperation));
            enableGroups(true);
        }
        // Topic runs post to this window's own loop, which passes the news on; status runs go
        // straight to the browse.
        if (runOperation == 4 || runOperation == 5) rt::post(EVENT::TopicSetDone);
        if (runOperation >= 6) toBrowse(EVENT::StatusChanged);
    }

    // Does nothing when the matching browse is not registered, because TmGetId then gives 0.
    void toBrowse(int event) const {
        const char* browse = mail() ? "BrowseMail" : "BrowseMsgNmbr";
        if (const long b = TmGetId(browse, "", "NotToolsGroup")) rt::post(event, 0, static_cast<int>(b));
    }
};

}  // namespace

void ProcessMessages() {
    NextTask(12);
    MessageSetWindow w;
    // Any value outside 10 to 13 is treated as export. This also keeps the index into kRequests
    // between 0 and 3.
    w.request = GlobalRequest >= 10 && GlobalRequest <= 13 ? GlobalRequest : 10;
    GlobalRequest = 0;
    GlobalResponse = 0;
    w.type = Mem.ForumType == kMail ? kMail : Mem.ForumType == kNews ? kNews : kForum;
    // The same list serves opening and closing, so it is chosen once and kept, whatever
    // Mem.ForumType becomes meanwhile.
    const std::span<const int> tables =
        w.mail() ? std::span<const int>(kMailTables) : std::span<const int>(kForumTables);
    OP_CLOSE(1, tables);
    std::int32_t code = 0;
    Konfig(25, w.type == kMail ? 61 : w.type == kNews ? 63 : 62, code);
    // With nothing stored, news takes 3, its sole valid code, and the other types take 1, which is
    // TAPCIS for both.
    if (code == 0) code = w.type == kNews ? 3 : 1;
    std::int32_t hard = 0, width = 0;
    Konfig(8, 60, hard);
    Konfig(8, 58, width);
    w.v.hardReturns = hard;
    w.v.wrapColumn = width == 0 ? 78 : width;
    const Request& r = kRequests[w.request - 10];
    // Matches the operation to the initially selected radio, as no Accepted event has come yet.
    // Print has no choice and is fixed at 3.
    w.operation = w.request == 10   ? w.v.exportChoice
                  : w.request == 11 ? 3
                  : w.request == 12 ? w.v.topicChoice
                                    : w.v.statusChoice;
    w.keepColour = database_list_detail::displayColor(24);
    w.deleteColour = database_list_detail::displayColor(25);
    rt::Window win(MessageSetWindowDesc(w.request, w.type, MessageSetFormatNames(w.type), r.title, r.caption,
                                        r.help, w.v));
    w.win = &win;
    win.open();
    w.thread = rt::THREAD();
    TmCreate(w.thread, static_cast<long>(win.id()), r.thread, "", "FindGroup");
    qy::tables::fetchWindowPlace(win, 2, kWindowSlot, false);
    // Needs the open window, since it shows or hides controls according to the format.
    w.applyFormat(static_cast<std::uint32_t>(code));
    rt::Str<30> label;
    rt::Str<20> picture;
    // A date picture from the settings replaces the layout's own; a blank one leaves it in place.
    SetDate(label, picture);
    if (!picture.blank())
        for (int c : {static_cast<int>(kFromDate), static_cast<int>(kToDate)})
            win.setProp(c, rt::prop::Picture, picture);
    win.setProp(kStatus6, rt::prop::FontColor, w.normalColour);
    if (w.keepColour > 0) win.setProp(kStatus7, rt::prop::FontColor, w.keepColour);
    if (w.deleteColour > 0) win.setProp(kStatus8, rt::prop::FontColor, w.deleteColour);
    w.refresh();
    rt::DISPLAY();

    bool focused = false;
    bool closing = false;
    while (win.accept()) {
        switch (rt::EVENT()) {
            case rt::event::CloseWindow:
            case rt::event::CloseDown:
                // Both close events can arrive, and win.close() may lead to another, so the steps
                // below run once.
                if (closing) break;
                closing = true;
                // A run in progress finishes first: no half report, open file or held lock stays.
                if (w.phase != 0) w.endRun();
                qy::tables::storeWindowPlace(win, 2, kWindowSlot);
                w.toBrowse(EVENT::MsgSetEnded);
                TmDestroy(w.thread);
                win.close();
                break;
            case EVENT::BringToFront:
                qy::tables::bringToFront(win);
                break;
            case rt::event::GainFocus:
                // The first focus belongs to the opening, where everything has just been drawn;
                // later ones ask for a redraw.
                if (focused) rt::post(EVENT::Refocus);
                focused = true;
                break;
            case EVENT::Refocus:
                rt::DISPLAY();
                break;
            case EVENT::MsgSetRowChanged:
                w.refresh();
                break;
            // The posted field number carries the lookup mode: 0 for typed text, 1 for the button,
            // which opens a lookup even if the name is unchanged.
            case EVENT::MsgSetLookupTopic:
                // A typed name that Start has looked up meanwhile needs no second lookup.
                if (rt::FIELD() == 1 || clip(w.v.topicName.view()) != clip(w.v.lastTopicName.view()))
                    w.lookupTopic(static_cast<std::uint8_t>(rt::FIELD()));
                break;
            case EVENT::ThreadTreeClosed:
                rt::post(rt::event::CloseDown);
                break;
            case EVENT::MsgSetStartRun:
                w.beginRun();
                break;
            case EVENT::TopicSetDone:
                for (const auto& [name, group] :
                     {std::pair{"BrowseTopics", "NotToolsGroup"}, {"Classify", "FindGroup"}})
                    if (const long t = TmGetId(name, "", group))
                        rt::post(EVENT::TopicsChanged, 0, static_cast<int>(t));
                break;
            case rt::event::Timer:
                w.tick();
                break;
            case rt::event::Accepted:
                switch (rt::FIELD()) {
                    case kExportChoice:
                        w.operation = w.v.exportChoice;
                        break;
                    case kTopicChoice:
                        w.operation = w.v.topicChoice;
                        break;
                    case kStatusChoice:
                        w.operation = w.v.statusChoice;
                        break;
                    case kFormatList: {
                        const std::uint32_t picked = w.codeOfName();
                        w.applyFormat(picked);
                        // Newsgroups have a single format, so a pick there is not worth storing; 0
                        // means that the name matched no format.
                        if (w.type != kNews && picked != 0) {
                            std::int32_t c = static_cast<std::int32_t>(picked);
                            Konfig(24, w.type == kMail ? 61 : 62, c);
                        }
                        rt::DISPLAY();
                        break;
                    }
                    case kFileEntry:
                    case kSecondEntry: {
                        auto& name = rt::FIELD() == kFileEntry ? w.v.fileName : w.v.secondName;
                        if (!name.blank() && !qy::tables::CheckExportName(name.view())) {
                            name = "";
                            rt::DISPLAY(rt::FIELD());
                        }
                        break;
                    }
                    case kHardCr: {
                        std::int32_t h = w.v.hardReturns;
                        Konfig(7, 60, h);
                        for (int c : {kWrapSpin, kWrapPrompt, kWrapPrompt2})
                            win.setProp(c, rt::prop::Disable, w.v.hardReturns ? 0 : 1);
                        break;
                    }
                    case kWrapSpin: {
                        std::int32_t c = w.v.wrapColumn;
                        Konfig(7, 58, c);
                        break;
                    }
                    case kTopicEntry:
                        if (clip(w.v.topicName.view()) != clip(w.v.lastTopicName.view()))
                            rt::post(EVENT::MsgSetLookupTopic, 0);
                        break;
                    case kTopicLookup:
                        rt::post(EVENT::MsgSetLookupTopic, 1);
                        break;
                    case kRangeCheck:
                        // Switching the filter off also clears the dates, so old ones do not
                        // return when it is switched on again.
                        if (w.v.useRange == 0) {
                            w.v.fromDate = 0;
                            w.v.toDate = 0;
                        }
                        for (int c : {kFromPrompt, kFromDate, kToPrompt, kToDate})
                            win.setProp(c, rt::prop::Disable, w.v.useRange ? 0 : 1);
                        rt::DISPLAY();
                        break;
                    // The from date is passed twice, so that just its bounds are tested and an
                    // empty to date causes no complaint yet.
                    case kFromDate:
                        // A valid from date moves on to the to date.
                        if (MessageSetDateError(w.v.fromDate, w.v.fromDate) == 1) {
                            box("A valid From-date must be entered to apply a date range filter.",
                                "Date range filter error");
                            rt::SELECT(kFromDate);
                        } else {
                            rt::SELECT(kToDate);
                        }
                        break;
                    case kToDate: {
                        const long to = w.v.toDate;
                        // The to date is tested against the bounds first, and a failure is
                        // reported as error 2 although the check itself returns 1 for the doubled
                        // date. Only a valid to date is compared with the from date: 5 May after a
                        // from date of 10 May gives 3.
                        w.dateBox(MessageSetDateError(to, to) != 0 ? 2 : to < w.v.fromDate ? 3 : 0);
                        break;
                    }
                    case kStart:
                        // Delete status (8) on the whole database (scope 6) without a date range
                        // means the database itself. It asks first, with Cancel as the default,
                        // and never reaches start(): OK posts the deletion and closes this window.
                        if (w.request == 13 && w.operation == 8 && w.v.scope == 6 && w.v.useRange == 0) {
                            const int answer = rt::MESSAGE(
                                "Do you really want to delete all messages in this database? If you do, the "
                                "entire database directory will be removed.",
                                " Database marked for deletion!", rt::icon::Asterisk,
                                rt::button::Ok | rt::button::Cancel, rt::button::Cancel);
                            if (answer == rt::button::Ok) {
                                rt::post(EVENT::DeleteDatabase, 0, 1);
                                rt::post(rt::event::CloseWindow);
                            }
                            break;
                        }
                        w.start();
                        break;
                    case kAbort:
                        // Sets a flag and nothing more; the engine call in progress is not
                        // interrupted, and tick() looks at the flag after its next call.
                        w.abort = true;
                        break;
                }
                break;
        }
    }
    OP_CLOSE(0, tables);
    NextTask(14);
}
