// ImportMeny, the Import Wizard: it collects an import request page by page (or takes it from the
// scheduled run's procedure), can keep it as a predefined import procedure, and starts ImportIt.

#include <string>
#include <string_view>

#include "library/import/import.h"
#include "library/setup/mail_topic.h"
#include "library/setup/setup.h"
#include "library/setup/setup_windows.h"
#include "library/tables/database_list.h"
#include "library/tables/database_list_windows.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/import_request.h"
#include "library/tables/record_io.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "library/tables/window_pos.h"
#include "library/tables/window_services.h"
#include "runtime/core/date.h"
#include "runtime/core/error.h"
#include "runtime/core/picture.h"
#include "runtime/core/str.h"
#include "runtime/core/thread.h"
#include "runtime/ui/ui.h"

namespace qy::setup {
// Runs the window loop in which run() passes field events to pageEvent, whose steps move between
// the pages and switch controls on and off. Choices collect in two places: the shared Imp
// variables, and v_, which holds names, ids and texts for the window. The import procedure takes
// no arguments, so the request must stand in the shared variables before startImport starts it in
// a thread. A WorkerDone event then brings the wizard back to page 1 or, when Mem.DoTask is 6,
// ends it. A Mem.DoTask of 2 fills the request from a stored procedure instead of the pages.
void (*ImportProcedure)() = ImportIt;
}  // namespace qy::setup

namespace {

using namespace qy::setup;
namespace dl = database_list_detail;

constexpr std::uint8_t kSlot = 17;
constexpr std::size_t kImportStack = 50'000;
// Item numbers under which Konfig keeps the defaults for the file type, the path and the mail
// database.
constexpr std::uint8_t kDefaultFileTypeItem = 12, kDefaultImportPathItem = 14, kDefaultMailItem = 19;

// The Forums row of `id` into the buffer; false when there is none.
bool readDatabase(std::uint32_t id) {
    // Id 0 stands for no database and returns before FOR is touched.
    if (id == 0) return false;
    // A cleared buffer keeps fields of the row read before from passing for this one's.
    FOR = ForumsBuffer{};
    FOR.ID = id;
    Forums.get(ForumsBuffer::ForumKey);
    return rt::errorCode() == 0;
}

void loadOwner(std::uint32_t id) {
    std::uint8_t result = 0;
    rt::Str<60> a, b;
    OwnAddress(2, id, result, a, b);
}

rt::Str<254> defaultImportPath() {
    std::int32_t value = 0;
    rt::Str<100> path;
    Konfig(3, kDefaultImportPathItem, value, path);
    return path;
}

// Both arguments are text numbers that CallNeo turns into strings.
void box(std::uint32_t text, std::uint32_t title) {
    rt::MESSAGE(CallNeo(text).clipped(), CallNeo(title).clipped(), rt::icon::Exclamation);
}

// One run of the wizard. The controls write straight into v_ and the Imp variables, so a handler
// finds the new value already in place and deals with what follows from it.
class Wizard {
  public:
    void run();

  private:
    // Steps of the page flow.
    void openStep();
    void fillTypes();
    void instructions(std::uint8_t page) { v_.instructions = GetMenuText(page); }
    void instructionsHeight(int group, int text) {
        rt::setProp(kInstrGroup, rt::prop::Height, group);
        rt::setProp(kInstr, rt::prop::Height, text);
    }
    void goTo(int page) {
        rt::SELECT(page);
        rt::DISPLAY();
    }
    void disableFiles() { rt::DISABLE(kNext5); }
    void applyTypePresets();
    void ruleD();
    void ruleE();
    void ruleM();
    void ruleT();
    void topicLookup();
    void leavePage3();
    void methodFiles();
    void selectFiles();
    void mailLookup();
    void forumLookup();
    void pageEvent(int field);
    void start();
    void saveWizardBatch();
    void unattended();
    void abandon();
    void startImport();
    void workerDone();
    // The name is padded with blanks, which must go before it is put into a sentence.
    std::string typeName() const { return std::string(v_.typeName.clipped()); }
    std::uint8_t instructionPage() const { return FixedTargetType(v_.typeCode) ? 2 : 21; }

    // The window is built with references to these fields, so they must outlive it.
    WizardVars v_;
    // Points to a local of run() and is valid only while run() is on the stack.
    rt::Window* win_ = nullptr;
    // Set at the first close request; it makes a second one do nothing and turns CloseDown into
    // another try at closing.
    bool closing_ = false;
};

// The order counts: FillFileTypes may turn code 0 into 17, and the masks must be those of the
// final code. The sort uses the same key by which the kTypeList step searches.
void Wizard::fillTypes() {
    FillFileTypes(v_.typeCode, v_.typeName, v_.types);
    v_.types.sort(rt::asc(&FileTypeRow::TYPESTRING));
    SetDefaultMasks(v_.typeCode);
    ImpFileNames = "";
    v_.forumName = "";
}

// Puts page 3 into the state the type calls for. It runs when a type is picked and again on the
// way from page 2 to page 3, so ticks made there earlier give way to the preset. A code without a
// preset changes nothing.
void Wizard::applyTypePresets() {
    TypePreset p;
    if (!PresetOf(v_.typeCode, p)) return;
    ImpMailMsg = p.mail;
    ImpForumMsg = p.forum;
    ImpNewsMsg = p.news;
    ImpSelMethod = p.method;
    rt::setProp(kForumCheck, rt::prop::Text,
                p.fixedTarget ? "Forum message import to:" : "Forum message import");
    // The pairs name a run of control numbers: kMailName to kMailLookup covers the entry and its
    // button, so those numbers must stay together and in order.
    const auto shown = [](bool on, int first, int last) {
        on ? rt::UNHIDE(first, last) : rt::HIDE(first, last);
    };
    const auto enabled = [](bool on, int first, int last) {
        on ? rt::ENABLE(first, last) : rt::DISABLE(first, last);
    };
    shown(p.entriesShown, kMailName, kMailLookup);
    shown(p.fixedTarget, kForumName, kForumLookup);
    enabled(p.mailLine, kMailCheck, kMailLookup);
    enabled(p.forumLine, kForumCheck, kForumLookup);
    enabled(p.newsLine, kNewsCheck, kNewsCheck);
    enabled(p.optionEnabled, kNoMsgOption, kNoMsgRadio);
    // The mailLine call has just enabled the whole mail row. These types begin with the forum as
    // target, so the mail name and its lookup are closed again until the mail box is ticked.
    if (p.fixedTarget) {
        rt::DISABLE(kMailName, kMailLookup);
    } else {
        v_.forumName = "";
        v_.forumId = 0;
    }
    rt::DISPLAY();
}

// Offers the stored default mail database. It is read afresh on the way to page 3, so a database
// picked before is replaced.
void Wizard::ruleD() {
    v_.mailName = "";
    std::int32_t id = 0;
    Konfig(3, kDefaultMailItem, id);
    v_.mailId = static_cast<std::uint32_t>(id);
    if (readDatabase(v_.mailId)) {
        v_.mailName = FOR.DESCRIPTION;
        ImpTargetName = FOR.DESCRIPTION;
        loadOwner(v_.mailId);
    } else {
        // The default is 0 or its database cannot be read. The stored default is set to 0 as well,
        // so the same dead id does not come back next time.
        v_.mailId = 0;
        std::int32_t none = 0;
        Konfig(2, kDefaultMailItem, none);
    }
}

// For types with one target: the name fields of mail or forum are open while those of the other
// are closed. With neither ticked both are closed.
void Wizard::ruleE() {
    if (ImpMailMsg == 1) {
        rt::ENABLE(kMailName, kMailLookup);
        rt::DISABLE(kForumName, kForumLookup);
    } else if (ImpForumMsg == 1) {
        rt::ENABLE(kForumName, kForumLookup);
        rt::DISABLE(kMailName, kMailLookup);
    } else {
        rt::DISABLE(kMailName, kMailLookup);
        rt::DISABLE(kForumName, kForumLookup);
    }
}

// Without mail there is nothing to attach a topic to, so the tick is removed first and ruleT then
// clears the topic itself.
void Wizard::ruleM() {
    if (ImpMailMsg == 1) {
        rt::ENABLE(kMailName, kMailLookup);
    } else {
        rt::DISABLE(kMailName, kMailLookup);
        v_.attachTopic = 0;
        ruleT();
    }
}

// Brings the topic fields in line with attachTopic. Clearing the tick and calling this is how
// other methods drop a topic: its number and name go together. An empty tick box can be used only
// while mail is imported.
void Wizard::ruleT() {
    if (v_.attachTopic == 1) {
        rt::ENABLE(kAttach);
        rt::ENABLE(kTopicName, kTopicLookup);
    } else {
        ImpMailTopic = 0;
        v_.topicName = "";
        ImpMailMsg == 1 ? rt::ENABLE(kAttach) : rt::DISABLE(kAttach);
        rt::DISABLE(kTopicName, kTopicLookup);
    }
    rt::DISPLAY(kAttach);
    rt::DISPLAY(kTopicName);
}

// The topic is one of the target mail database's, looked up there.
void Wizard::topicLookup() {
    if (ImpMailMsg == 1 && readDatabase(v_.mailId)) {
        // A copy goes into the lookup: the shared topic takes its value on success and becomes 0
        // otherwise.
        std::uint32_t topic = ImpMailTopic;
        // The fourth argument is true when the button was pressed and false when a name was typed
        // into the entry.
        if (LookupMailTopic(v_.mailId, topic, v_.topicName, rt::FIELD() == kTopicLookup)) {
            ImpMailTopic = topic;
            v_.attachTopic = 1;
        } else {
            v_.attachTopic = 0;
            ImpMailTopic = 0;
            rt::SELECT(kAttach);
        }
    }
    ruleT();
}

// Builds the texts for the next step and picks the page. Types in FixedFileType skip the choice of
// method on page 4, as their preset has already set ImpSelMethod to 2; the others go there.
void Wizard::leavePage3() {
    const std::string name = typeName();
    rt::setProp(kInstrGroup, rt::prop::Text, " Instructions for import from " + name + " files ");
    rt::setProp(kFilesGroup, rt::prop::Text, " Import messages from " + name + " file(s): ");
    if (FixedFileType(v_.typeCode)) {
        instructions(4);
        ImpFileNames = "";
        rt::UNHIDE(kFilesGroup, kFilesShown);
        // Back to the heights the window was built with, since page 3 had shrunk the two to 53 and
        // 38.
        instructionsHeight(68, 53);
        // Next opens again when selectFiles succeeds, and Start when that Next is accepted.
        rt::DISABLE(kNext5);
        rt::DISABLE(kStart);
        goTo(kPage5);
        rt::SELECT(kSelect);
    } else {
        instructions(3);
        goTo(kPage4);
        rt::SELECT(kNext4);
    }
}

// Fits page 5 to the method chosen on page 4. The rows stand in the order of the radio values: 0
// is the directory tree, 1 a single directory, 2 files by name.
void Wizard::methodFiles() {
    const std::string name = typeName();
    struct Row {
        std::uint8_t page;
        const char* dir;
        std::string files;
        const char* selectTip;
        const char* filesTip;
    };
    const Row rows[] = {
        {26, "Top directory for import files: ", " Import " + name + " file(s) with extensions: ",
         "Select top directory for import files", "Import file extensions"},
        {5, "Directory for import files: ", " Import " + name + " file(s) with extensions: ",
         "Select import file(s) directory", "Import file extensions"},
        {4, "Directory for import files: ", " Import " + name + " file(s): ", "Select import file(s)",
         "Selected message file names"},
    };
    // A value above 2 falls back to the last row instead of reading past the array.
    const Row& r = rows[ImpSelMethod <= 2 ? ImpSelMethod : 2];
    instructions(r.page);
    rt::setProp(kDirGroup, rt::prop::Text, r.dir);
    rt::setProp(kFilesGroup, rt::prop::Text, r.files);
    rt::setProp(kSelect, rt::prop::Tip, r.selectTip);
    rt::setProp(kFilesShown, rt::prop::Tip, r.filesTip);
}

void Wizard::selectFiles() {
    // Set before the dialog and taken back if it ends without a choice; the kNext5 step goes by
    // this flag.
    v_.filesChosen = 1;
    const std::uint8_t mode = FixedFileType(v_.typeCode) ? 2 : ImpSelMethod;
    if (DirSelect(mode, ImpPath, ImpMasks, 0, typeName() + " format file(s)")) {
        v_.dirShown = ImpPath;
        // For files by name the first 100 characters of the list are shown, while ImpFileNames
        // keeps the whole. The other modes show the masks, such as "*.THD;*.MSG;*.PLX" for WinCIM.
        v_.filesShown =
            mode == 2 ? std::string(ImpFileNames.view().substr(0, 100)) : std::string(ImpMasks.view());
        rt::ENABLE(kNext5);
        rt::DISPLAY();
        rt::SELECT(kNext5);
    } else {
        v_.filesChosen = 0;
        v_.dirShown = "";
        v_.filesShown = "";
        // Path and masks were both handed to the dialog, so they are put back to their defaults
        // whatever it left in them.
        ImpPath = defaultImportPath();
        SetDefaultMasks(v_.typeCode);
        rt::DISPLAY();
    }
}

void Wizard::mailLookup() {
    // Kind 2 is a mail database and kind 1 a forum, here and in the request.
    ImpTargetKind = 2;
    const std::uint32_t before = v_.mailId;
    std::uint8_t kind = 2;
    // A hit needs three things: a yes from the lookup, an id and a name. Otherwise id, name and
    // owner are cleared together, so that no half target remains.
    if (ForumLup(v_.mailId, v_.mailName, 1, rt::FIELD() == kMailLookup, kind) && v_.mailId != 0 &&
        !v_.mailName.blank()) {
        loadOwner(v_.mailId);
    } else {
        v_.mailName = "";
        v_.mailId = 0;
        loadOwner(0);
        Mem.PersonID = 0;
        rt::SELECT(kMailName);
    }
    ImpTargetName = v_.mailName;
    // A topic belongs to one mail database.
    if (v_.mailId != before) {
        v_.attachTopic = 0;
        ruleT();
    }
    rt::DISPLAY();
}

// Works like mailLookup, without owner or topic, and moves on to Next after a hit.
void Wizard::forumLookup() {
    ImpTargetKind = 1;
    std::uint8_t kind = 1;
    if (ForumLup(v_.forumId, v_.forumName, 1, rt::FIELD() == kForumLookup, kind) && v_.forumId != 0 &&
        !v_.forumName.blank()) {
        rt::SELECT(kNext3);
    } else {
        v_.forumName = "";
        v_.forumId = 0;
        rt::SELECT(kForumName);
    }
    ImpTargetName = v_.forumName;
    rt::DISPLAY();
}

// Handles one accepted control: the first switch deals with its effect on page 5, the second with
// the control itself.
void Wizard::pageEvent(int field) {
    // Page 5's files must be chosen again after a change of the targets or the method.
    switch (field) {
        case kMailCheck:
        case kMailName:
        case kMailLookup:
        case kForumCheck:
        case kForumName:
        case kForumLookup:
        case kBack3:
        case kNext3:
        case kBack4:
        case kNext4:
            disableFiles();
            break;
        default:
            break;
    }
    const bool fixedTarget = FixedTargetType(v_.typeCode);
    switch (field) {
        case kNext1:
            instructions(1);
            rt::setProp(kInstrGroup, rt::prop::Text, "Instructions for import");
            rt::UNHIDE(kInstrGroup, kInstr);
            goTo(kPage2);
            rt::SELECT(kNext2);
            break;
        case kTypeList: {
            // The queue is searched by name because the list control stores the name, not the
            // code. A name that is not found leaves the old code in force.
            v_.types.buf.TYPESTRING = v_.typeName;
            if (!v_.types.get(rt::asc(&FileTypeRow::TYPESTRING))) {
                rt::SELECT(kTypeList);
                break;
            }
            v_.typeCode = v_.types.buf.TYPENUMBER;
            SetDefaultMasks(v_.typeCode);
            applyTypePresets();
            // The preset may have switched mail off, so the topic rules run after it.
            ruleM();
            ruleT();
            rt::SELECT(kNext2);
            break;
        }
        case kBack2:
            rt::HIDE(kInstrGroup, kInstr);
            goTo(kPage1);
            break;
        case kNext2:
            // A type without a reader stops here, before page 3 is set up for it.
            if (!qy::import::ReaderLanded(v_.typeName.clipped())) {
                rt::MESSAGE(typeName() + " files cannot be imported yet.", "Import Wizard",
                            rt::icon::Exclamation);
                break;
            }
            ruleD();
            instructions(instructionPage());
            goTo(kPage3);
            rt::setProp(kInstrGroup, rt::prop::Text,
                        " Instructions for import from " + typeName() + " files ");
            applyTypePresets();
            ruleT();
            // Page 3 takes 15 units off the instruction box and its text; kBack3 gives them back.
            instructionsHeight(53, 38);
            rt::DISPLAY();
            break;
        case kMailCheck:
            if (fixedTarget) {
                v_.forumId = 0;
                v_.forumName = "";
                ImpTargetKind = 2;
                // One target has to be on: mail ticked gives forum 1 - 1 = 0, mail cleared gives 1
                // - 0 = 1.
                ImpForumMsg = 1 - (ImpMailMsg & 1);
                ruleE();
            }
            if (ImpMailMsg == 0) {
                v_.mailId = 0;
                v_.mailName = "";
            }
            ruleM();
            ruleT();
            rt::DISPLAY();
            break;
        case kMailName:
        case kMailLookup:
            mailLookup();
            break;
        case kForumCheck:
            // The mirror of kMailCheck: ticking the forum turns mail off, and ruleM below then
            // drops the topic with it.
            if (fixedTarget) {
                v_.mailId = 0;
                v_.mailName = "";
                ImpTargetKind = 1;
                ImpMailMsg = 1 - (ImpForumMsg & 1);
                ruleE();
            }
            if (ImpForumMsg == 0) {
                v_.forumId = 0;
                v_.forumName = "";
            }
            ruleM();
            rt::DISPLAY();
            break;
        case kForumName:
        case kForumLookup:
            forumLookup();
            break;
        case kBack3:
            instructionsHeight(68, 53);
            instructions(1);
            rt::setProp(kInstrGroup, rt::prop::Text, "Instructions for import");
            goTo(kPage2);
            break;
        case kNext3:
            // The default mail database is filled in by ruleD even when the preset leaves mail
            // off. Ids of unticked targets are cleared here, or they would travel on into a saved
            // procedure.
            if (ImpMailMsg == 0) {
                v_.mailId = 0;
                v_.mailName = "";
            }
            if (ImpForumMsg == 0) {
                v_.forumId = 0;
                v_.forumName = "";
            }
            rt::DISPLAY();
            if (CheckImportRequest(v_.typeCode, v_.mailId, v_.forumId)) leavePage3();
            break;
        case kBack4:
            instructions(instructionPage());
            rt::setProp(kInstrGroup, rt::prop::Text, "Instructions for import");
            goTo(kPage3);
            break;
        case kNext4:
            // Names listed on an earlier visit may not fit the method chosen now.
            ImpFileNames = "";
            rt::DISABLE(kNext5);
            rt::DISABLE(kStart);
            methodFiles();
            rt::UNHIDE(kDirGroup, kFilesShown);
            goTo(kPage5);
            rt::SELECT(kSelect);
            break;
        case kSelect:
            selectFiles();
            break;
        case kBack5:
            rt::HIDE(kFilesGroup, kFilesShown);
            v_.dirShown = "";
            v_.filesShown = "";
            // Back retraces the way in: the fixed file types came straight from page 3.
            if (FixedFileType(v_.typeCode)) {
                instructions(instructionPage());
                rt::setProp(kInstrGroup, rt::prop::Text, "Instructions for import");
                goTo(kPage3);
            } else {
                instructions(3);
                goTo(kPage4);
            }
            break;
        case kNext5:
            // Next may still be enabled from an earlier selection when a later one was cancelled;
            // the flag then sends the user back to Select.
            if (v_.filesChosen) {
                goTo(kPage6);
                rt::ENABLE(kStart);
                instructions(6);
                rt::DISPLAY(kInstr);
            } else {
                rt::SELECT(kSelect);
            }
            break;
        case kAttach:
            ruleT();
            break;
        case kTopicName:
        case kTopicLookup:
            topicLookup();
            break;
        case kBack6:
            // The same numbers as in the rows of methodFiles, with which they must be kept in
            // step.
            instructions(ImpSelMethod == 0 ? 26 : ImpSelMethod == 1 ? 5 : 4);
            goTo(kPage5);
            rt::SELECT(kNext5);
            break;
        case kStart:
            start();
            break;
        case kCancel:
            rt::post(rt::event::CloseWindow);
            break;
        default:
            break;
    }
}

// The request is complete: the wizard gives way to the import until it ends.
void Wizard::startImport() {
    rt::SETCURSOR(rt::cursor::Wait);
    if (ImpFileType == "NavCIS 1.7x-") GlobalRequest = 76;
    if (ImpFileType == "NavCIS 1.6x") GlobalRequest = 62;
    // The controls are closed and the window hidden before the thread starts, so that the request
    // is not edited under a running import; workerDone undoes both.
    rt::DISABLE(kLogo, kStart);
    win_->setProp(0, rt::prop::Hide, 1);
    rt::start(ImportProcedure, kImportStack);
}

void Wizard::start() {
    if (!CheckImportRequest(v_.typeCode, v_.mailId, v_.forumId)) return;
    // A running import keeps its request: nothing of this one is stored or set.
    if (const long running = TmGetId("ImportIt")) {
        rt::post(EVENT::BringToFront, 0, static_cast<int>(running));
        return;
    }
    // The comparisons in startImport read this name, so it is set first.
    ImpFileType = v_.typeName;
    // On page 3 the kind follows the last box clicked, even one that was unticked. Here ImpMailMsg
    // decides: 1 makes the mail database the target, otherwise it is the forum.
    if (FixedTargetType(v_.typeCode)) {
        if (ImpMailMsg == 1) {
            ImpTargetKind = 2;
            ImpTargetName = v_.mailName;
        } else {
            ImpTargetKind = 1;
            ImpTargetName = v_.forumName;
        }
    }
    // A failed save clears ImpSaveSession, so the flag is settled before the import starts.
    saveWizardBatch();
    loadOwner(v_.mailId);
    startImport();
}

// Stores the request as a Batch row together with its file list. A failure clears ImpSaveSession
// and lets the import go on.
void Wizard::saveWizardBatch() {
    if (ImpSaveSession != 1) return;
    // A path of 100 characters passes and one of 101 does not; trailing blanks are not counted.
    if (ImpPath.clipped().size() > BAT.IMPPATH.size()) {
        // A cut directory would name another one when the procedure runs.
        ImpSaveSession = 0;
        rt::MESSAGE(
            "The directory of the import files is longer than 100 characters: this session cannot be "
            "saved for the Task Manager.|The import goes on.",
            "Import Wizard", rt::icon::Exclamation);
        return;
    }
    OP_CLOSE(1, TABLE::Control, TABLE::Batch, TABLE::BatchFile);
    BAT = BatchBuffer{};
    // Control is open just long enough to draw the new number; 0 means that none was given.
    BAT.ID = NextNr();
    OP_CLOSE(0, TABLE::Control);
    BAT.TYPE = 1;
    const std::string when = rt::FORMAT(rt::TODAY(), "@D17") + " " + rt::FORMAT(rt::CLOCK(), "@T7");
    BAT.DESCRIPTION = "Saved from ImportWizard  " + when;
    // DATABASE takes the forum and MAILBOX the mail database; unattended reads them back with the
    // same meaning.
    BAT.DATABASE = v_.forumId;
    BAT.FILETYPE = static_cast<std::uint8_t>(v_.typeCode);
    BAT.IMPPATH = ImpPath;
    BAT.SELMETHOD = ImpSelMethod;
    BAT.MAILBOX = v_.mailId;
    BAT.MAILMSG = ImpMailMsg;
    BAT.FORUMMSG = ImpForumMsg;
    BAT.NEWSGROUPMSG = ImpNewsMsg;
    BAT.MSGFILTER = ImpNoMessages;
    BAT.ALLOWREIMP = ImpReimport;
    BAT.MAILTOPIC = ImpMailTopic;
    // BAT is a shared buffer that the calls below may refill, and the undo needs this row's ID for
    // its key read.
    const BatchBuffer procedure = BAT;
    // Tested in this order, no row is written without a number and no file list is saved without a
    // row.
    if (BAT.ID == 0 || !UppDat(Batch, 1, 7)) {
        ImpSaveSession = 0;
    } else if (!SaveFileList(BAT.SELMETHOD, BAT.ID)) {
        // A procedure without its file list would abandon every run: it goes again.
        ImpSaveSession = 0;
        BAT = procedure;
        // The row is read back by its key before it is deleted; if it is not found, there is
        // nothing to delete.
        Batch.get(BatchBuffer::IDKEY);
        if (rt::errorCode() == 0) UppDat(Batch, 3, 7);
    }
    OP_CLOSE(0, TABLE::Batch, TABLE::BatchFile);
}

void Wizard::abandon() {
    // The log says the procedure failed, not that it did not run.
    FailBatch();
    // With 6, closeNow posts TaskCleanUpDone after the window is gone.
    Mem.DoTask = 6;
    rt::post(rt::event::CloseWindow);
}

// The scheduled counterpart of the pages: it copies the request from the stored procedure, makes
// its own checks, and leaves through abandon when one of them fails.
void Wizard::unattended() {
    win_->setProp(0, rt::prop::Hide, 1);
    BatchBuffer batch{};
    NextTask(18, batch);
    ImpPath = batch.IMPPATH;
    ImpMailMsg = batch.MAILMSG;
    ImpForumMsg = batch.FORUMMSG;
    ImpNewsMsg = batch.NEWSGROUPMSG;
    ImpNoMessages = batch.MSGFILTER;
    ImpSelMethod = batch.SELMETHOD;
    ImpReimport = batch.ALLOWREIMP;
    ImpMailTopic = batch.MAILTOPIC;
    // The database may have gone since the procedure was saved, so a nonzero mail value demands
    // that it can still be read.
    if (batch.MAILMSG != 0 && !readDatabase(batch.MAILBOX)) return abandon();
    // The last successful read leaves the target's row in FOR, from which the target name is taken
    // below.
    if (FixedTargetType(batch.FILETYPE)) {
        if (batch.MAILMSG == 1) {
            if (!readDatabase(batch.MAILBOX)) return abandon();
            ImpTargetKind = 2;
        } else {
            if (!readDatabase(batch.DATABASE)) return abandon();
            ImpTargetKind = 1;
        }
        ImpTargetName = FOR.DESCRIPTION;
    }
    loadOwner(batch.MAILBOX);
    v_.typeCode = batch.FILETYPE;
    FillFileTypes(v_.typeCode, v_.typeName, v_.types);
    // FillFileTypes gives a blank name for a code without a usable row, such as 33.
    if (v_.typeName.blank() || !qy::import::ReaderLanded(v_.typeName.clipped())) return abandon();
    if (!LoadFileList(batch.SELMETHOD, batch.ID)) return abandon();
    ImpFileType = v_.typeName;
    if (const long running = TmGetId("ImportIt")) {
        rt::post(EVENT::BringToFront, 0, static_cast<int>(running));
        return;
    }
    startImport();
}

// Reached through the WorkerDone event. With Mem.DoTask at 6 the window goes on to close;
// otherwise what startImport shut is opened again and the wizard begins anew with the same type
// still chosen.
void Wizard::workerDone() {
    if (Mem.DoTask == 6) {
        rt::post(EVENT::MenuAction);
        return;
    }
    rt::ENABLE(kLogo, kStart);
    // This also empties the file names and the forum name of the finished request.
    fillTypes();
    rt::HIDE(kInstrGroup, kInstr);
    rt::HIDE(kFilesGroup, kFilesShown);
    win_->setProp(0, rt::prop::Hide, 0);
    goTo(kPage1);
    rt::SELECT(kNext1);
    rt::SETCURSOR();
}

void Wizard::openStep() {
    NextTask(12);
    // The Imp variables are shared and may still hold the request of an earlier wizard.
    ImpMailMsg = ImpForumMsg = ImpNewsMsg = ImpSelMethod = ImpNoMessages = ImpReimport = ImpSaveSession = 0;
    ImpMailTopic = 0;
    GlobalRequest = GlobalResponse = 0;
    std::int32_t code = 0;
    Konfig(3, kDefaultFileTypeItem, code);
    // A default of 0 becomes 17, WinCIM, in fillTypes.
    v_.typeCode = static_cast<std::uint32_t>(code);
    ImpPath = defaultImportPath();
    v_.attachTopic = 0;
    fillTypes();
    v_.welcome = GetMenuText(0);
    v_.forumId = 0;
}

void Wizard::run() {
    openStep();
    rt::WindowDesc desc = ImportMenyWindow(v_);
    // A scheduled run never shows the wizard.
    if (Mem.DoTask == 2) desc.hide();
    rt::Window win(std::move(desc));
    win_ = &win;
    win.open();
    qy::tables::fetchWindowPlace(win, 1, kSlot, false);
    const long readOnly = dl::displayColor(23);
    const dl::DisplayFont entryFont = dl::displayFont(35);
    for (int feq : {kWelcomeText, kInstr, kDirShown, kFilesShown})
        if (readOnly > 0) win.setProp(feq, rt::prop::Color, readOnly);
    for (int feq : {kDirShown, kFilesShown, kForumName}) {
        // Without a font name the controls keep the font they have, just as the loop above needs a
        // positive color.
        if (entryFont.face.empty()) continue;
        win.setProp(feq, rt::prop::FontName, entryFont.face);
        win.setProp(feq, rt::prop::FontSize, entryFont.size);
    }
    // The list drops as far as it has rows; this replaces the 31 given in the window's
    // description.
    win.setProp(kTypeList, rt::prop::Drop, static_cast<long>(v_.types.records()));
    // Closes the topic entry and lookup at the start, as attachTopic is 0.
    ruleT();
    rt::SELECT(kNext1);
    // Forums stays open for the life of the window because readDatabase reads it; closeNow closes
    // it.
    OP_CLOSE(1, TABLE::Forums);

    // Both ways of closing in the loop end here. The window's place is stored first, while the
    // window still exists.
    const auto closeNow = [&] {
        qy::tables::storeWindowPlace(win, 1, kSlot);
        TmDestroy(rt::THREAD());
        NextTask(14);
        OP_CLOSE(0, TABLE::Forums);
        win.close();
        // Posted once the wizard and the import are gone, so that the frame's re-check of the
        // active database finds no import in the way of the browse.
        if (Mem.DoTask == 0) rt::post(EVENT::CloseDatabase, 0, 1);
        if (Mem.DoTask == 6) rt::post(EVENT::TaskCleanUpDone, 0, 1);
    };
    while (win.accept()) {
        switch (rt::EVENT()) {
            case rt::event::OpenWindow:
                TmCreate(rt::THREAD(), static_cast<long>(win.id()), "ImportMeny", "", "NotToolsGroup");
                // The unattended run waits for this event because it works on the open window and
                // may ask it to close.
                if (Mem.DoTask == 2) unattended();
                break;
            case rt::event::Accepted:
                pageEvent(rt::FIELD());
                break;
            case rt::event::NewSelection:
                // Picking a type counts at once, without leaving the list. If Accepted follows,
                // the step runs again with the same result.
                if (rt::FIELD() == kTypeList) pageEvent(kTypeList);
                break;
            case rt::event::CloseWindow:
                if (closing_) break;
                closing_ = true;
                rt::post(EVENT::MenuAction);
                break;
            // Closing waits for the import. While ImportGroup has members they are told to go and
            // CloseDown is posted, which leads back here when closing_ is set; once the count is
            // 0, closeNow runs.
            case EVENT::MenuAction: {
                rt::Queue<TmQueueRow> rows;
                if (TmQuery(rows, "", "", "ImportGroup") != 0) {
                    TmDestroyGroup("ImportGroup");
                    rt::post(rt::event::CloseDown);
                    break;
                }
                closeNow();
                break;
            }
            case rt::event::CloseDown:
                // When no close request came first, the window closes at once.
                if (closing_) {
                    rt::post(EVENT::MenuAction);
                } else {
                    closeNow();
                }
                break;
            case EVENT::WorkerDone:
                workerDone();
                break;
            case EVENT::BringToFront:
                win.setProp(0, rt::prop::Iconize, 0);
                break;
            case rt::event::Rejected:
                rt::BEEP();
                rt::SELECT(rt::FIELD());
                break;
            case rt::event::GainFocus:
                // The redraw gets an event of its own, handled after this one; a minimized window
                // is skipped there.
                rt::post(EVENT::Refocus);
                break;
            case EVENT::Refocus:
                if (!win.prop(0, rt::prop::Iconize).on()) rt::DISPLAY();
                break;
            default:
                break;
        }
    }
}

}  // namespace

// Returns 1 for a complete request; otherwise it shows the first thing lacking and returns 0. It
// is called before page 3 is left and again on Start.
std::uint8_t CheckImportRequest(std::uint32_t code, std::uint32_t mailId, std::uint32_t forumId) {
    if (ImpMailMsg != 1 && ImpForumMsg != 1 && ImpNewsMsg != 1) {
        box(29, 30);
        return 0;
    }
    if (ImpMailMsg == 1 && mailId == 0) {
        box(31, 32);
        return 0;
    }
    // Only the fixed target types need a named forum: code 12 with the forum ticked and id 0 fails
    // here, while code 17 in the same state passes.
    if (FixedTargetType(code) && ImpForumMsg == 1 && forumId == 0) {
        box(33, 34);
        return 0;
    }
    return 1;
}

void ImportMeny() {
    Wizard wizard;
    wizard.run();
}
