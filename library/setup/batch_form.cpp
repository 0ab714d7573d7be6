// UpdateBatch, the procedure form: one stored import request (a Batch row with its BatchFile rows)
// that scheduled tasks run unattended.

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "library/setup/mail_topic.h"
#include "library/setup/record_list.h"
#include "library/setup/setup.h"
#include "library/setup/task_windows.h"
#include "library/tables/database_list.h"
#include "library/tables/database_list_windows.h"
#include "library/tables/globals.h"
#include "library/tables/import_files.h"
#include "library/tables/import_request.h"
#include "library/tables/record_io.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/window_pos.h"
#include "library/tables/window_services.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "runtime/ui/events.h"
#include "runtime/ui/ui.h"

namespace qy::setup {

namespace {

bool in(std::uint32_t code, std::initializer_list<std::uint32_t> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

BatchTypeRules RulesOf(std::uint32_t code) {
    BatchTypeRules r;
    r.known = code >= 1 && code <= 31;
    r.fixedMethod = in(code, {1, 2, 3, 7, 10, 11, 12, 15, 19, 31});
    if (FixedTargetType(code)) {
        r = {true, true, false, false, true, true, false, true, true};
    } else if (in(code, {4, 5, 17, 13, 14, 25})) {
        r.filter = r.methodPage = r.mailLine = r.forumLine = true;
    } else if (in(code, {3, 10, 11})) {
        r.filter = r.mailLine = r.forumLine = true;
    } else if (in(code, {6, 8, 20, 22, 23, 26, 27, 30})) {
        r.methodPage = r.mailLine = true;
    } else if (in(code, {9, 18, 21, 24, 28, 29})) {
        r.filter = r.methodPage = r.newsLine = true;
        r.mailEntry = false;
    } else if (code == 16) {
        r.filter = r.methodPage = r.mailLine = r.forumLine = r.newsLine = true;
    } else if (code == 31) {
        r.filter = r.methodPage = r.mailLine = r.newsLine = true;
    }
    return r;
}

void ApplyBatchDefaults(BatchBuffer& b, bool isNew) {
    const std::uint32_t code = b.FILETYPE;
    const auto set = [&](int mail, int forum, int news, int method) {
        if (!isNew) return;
        if (mail >= 0) b.MAILMSG = static_cast<std::uint8_t>(mail);
        if (forum >= 0) b.FORUMMSG = static_cast<std::uint8_t>(forum);
        if (news >= 0) b.NEWSGROUPMSG = static_cast<std::uint8_t>(news);
        if (method >= 0) b.SELMETHOD = static_cast<std::uint8_t>(method);
    };
    if (FixedTargetType(code)) {
        b.NEWSGROUPMSG = 0;
        b.SELMETHOD = 2;
        set(0, 1, -1, -1);
    } else if (in(code, {4, 5, 17})) {
        b.NEWSGROUPMSG = 0;
        b.DATABASE = 0;
        set(1, 1, -1, 0);
    } else if (in(code, {3, 10, 11, 13, 14, 25})) {
        b.NEWSGROUPMSG = 0;
        b.DATABASE = 0;
        set(1, 1, -1, 2);
    } else if (in(code, {6, 8, 20, 22, 23, 26, 27, 30})) {
        b.FORUMMSG = 0;
        b.NEWSGROUPMSG = 0;
        b.DATABASE = 0;
        set(1, -1, -1, 2);
    } else if (in(code, {9, 18, 21, 24, 28, 29})) {
        b.MAILMSG = 0;
        b.FORUMMSG = 0;
        b.DATABASE = 0;
        set(-1, -1, 1, 2);
    } else if (code == 16) {
        b.DATABASE = 0;
        set(1, 1, 1, 0);
    } else if (code == 31) {
        b.DATABASE = 0;
        set(1, 0, 1, 2);
    }
    if (RulesOf(code).fixedMethod) b.SELMETHOD = 2;
}

}  // namespace qy::setup

namespace {

using namespace qy::setup;
namespace dl = database_list_detail;

constexpr std::uint8_t kSlot = 16;
constexpr std::uint8_t kDefaultFileTypeItem = 12, kDefaultImportPathItem = 14, kDefaultMailItem = 19;
constexpr int kWaitSeconds = 5;

bool isMailType(std::uint32_t code) { return in(code, {6, 8, 20, 22, 23, 26, 27, 30}); }

bool readDatabase(std::uint32_t id, rt::Str<100>& name) {
    name = "";
    if (id == 0) return false;
    FOR = ForumsBuffer{};
    FOR.ID = id;
    Forums.get(ForumsBuffer::ForumKey);
    if (rt::errorCode() != 0) return false;
    name = FOR.DESCRIPTION;
    return true;
}

bool anyMailDatabase() {
    FOR = ForumsBuffer{};
    FOR.TYPE = 2;
    Forums.setFromBuffer(ForumsBuffer::TypeKey);
    Forums.next();
    return rt::errorCode() == 0 && FOR.TYPE == 2;
}

class BatchForm {
  public:
    void run();

  private:
    void prepare();
    void setUpType();
    void fileSpecPage();
    void resolveMail();
    void kindsEnabled();
    void topicEnabled();
    void clearTopic();
    void dropTopic();
    void attachChanged();
    void topicLookup();
    void typeChosen();
    void mailChanged();
    void forumChanged();
    void lookup(bool mail);
    void directoryLookup();
    void tabChanged();
    void ok();
    void complete();
    bool insert();
    bool change();
    bool remove();
    bool deleteFileRows();
    bool writeFileRows();
    void stay(int feq) {
        rt::SELECT(feq);
        rt::DISPLAY();
    }
    void box(std::uint32_t text, std::uint32_t title) {
        rt::MESSAGE(CallNeo(text).clipped(), CallNeo(title).clipped(), rt::icon::Exclamation);
    }

    BatchFormVars v_;
    rt::Queue<BatchBuffer> saved_;
    std::string position_;
    std::uint8_t request_ = 0;
    bool noMailDatabase_ = false;
    bool choiceMade_ = false;
    rt::Window* win_ = nullptr;
};

void BatchForm::prepare() {
    request_ = GlobalRequest;
    if (request_ == 1) {
        BAT = BatchBuffer{};
        BAT.SELMETHOD = 2;
    }
    position_ = SaveRec(&BAT, sizeof BAT, saved_, 1, request_, Batch, {});
    GlobalRequest = 0;
    GlobalResponse = 0;
    ImpMasks = "";
    ImpFileNames = "";
    if (request_ != 1) {
        if (BAT.SELMETHOD <= 1) {
            if (!LoadFileList(BAT.SELMETHOD, BAT.ID)) SetDefaultMasks(BAT.FILETYPE);
            v_.masks = std::string(ImpMasks.clipped().substr(0, 100));
        } else if (LoadFileList(2, BAT.ID)) {
            QueueImportFiles(v_.files, &BatchFileRow::FILENAME, &BatchFileRow::SIZE, BAT.IMPPATH.clipped());
            v_.files.sort(rt::asc(&BatchFileRow::FILENAME));
        }
        if (!BAT.IMPPATH.blank()) v_.dir = BAT.IMPPATH;
    }
    std::uint32_t code = BAT.FILETYPE;
    if (code == 0) {
        std::int32_t value = 0;
        Konfig(3, kDefaultFileTypeItem, value);
        code = value >= 1 && value <= 31 ? static_cast<std::uint32_t>(value) : 17;
    }
    FillFileTypes(code, v_.typeName, v_.types);
    v_.types.sort(rt::asc(&FileTypeRow::TYPESTRING));
    BAT.FILETYPE = static_cast<std::uint8_t>(code);
    ApplyBatchDefaults(BAT, request_ == 1);
    if (BAT.IMPPATH.blank()) {
        std::int32_t value = 0;
        rt::Str<100> path;
        Konfig(3, kDefaultImportPathItem, value, path);
        BAT.IMPPATH = path;
    }
    if (BAT.MAILTOPIC != 0 && BAT.MAILMSG != 0 && BAT.MAILBOX != 0 &&
        MailTopicName(BAT.MAILBOX, BAT.MAILTOPIC, v_.topicName)) {
        v_.attachTopic = 1;
    } else {
        clearTopic();
    }
    v_.instructions = GetMenuText(20);
    BAT.TYPE = 1;
    if (!readDatabase(BAT.DATABASE, v_.forumName)) BAT.DATABASE = 0;
    resolveMail();
}

void BatchForm::resolveMail() {
    if (BAT.MAILBOX == 0) {
        std::int32_t id = 0;
        Konfig(3, kDefaultMailItem, id);
        BAT.MAILBOX = static_cast<std::uint32_t>(id);
    }
    if (!readDatabase(BAT.MAILBOX, v_.mailName) && BAT.MAILBOX != 0) {
        BAT.MAILBOX = 0;
        std::int32_t none = 0;
        Konfig(2, kDefaultMailItem, none);
    }
    noMailDatabase_ = BAT.MAILBOX == 0 && !anyMailDatabase();
}

void BatchForm::kindsEnabled() {
    const BatchTypeRules r = RulesOf(BAT.FILETYPE);
    const auto enabled = [](bool on, int first, int last) {
        on ? rt::ENABLE(first, last) : rt::DISABLE(first, last);
    };
    enabled(r.mailLine, kBfMailCheck, kBfMailCheck);
    enabled(r.forumLine, kBfForumCheck, kBfForumCheck);
    enabled(r.newsLine, kBfNewsCheck, kBfNewsCheck);
    enabled(r.mailLine && BAT.MAILMSG != 0, kBfMailName, kBfMailLookup);
    enabled(r.forumTarget && BAT.FORUMMSG != 0, kBfForumName, kBfForumLookup);
    enabled(r.filter, kBfFilter, kBfNoMsg);
    r.mailEntry ? rt::UNHIDE(kBfMailName, kBfMailLookup) : rt::HIDE(kBfMailName, kBfMailLookup);
    r.forumTarget ? rt::UNHIDE(kBfForumName, kBfForumLookup) : rt::HIDE(kBfForumName, kBfForumLookup);
    rt::setProp(kBfForumCheck, rt::prop::Text,
                r.forumTarget ? " Forum message import to:" : " Forum message import");
    r.methodPage ? rt::UNHIDE(kBfMethod) : rt::HIDE(kBfMethod);
    enabled(!r.fixedMethod, kBfMethodOption, kBfFile);
    topicEnabled();
}

void BatchForm::topicEnabled() {
    if (v_.attachTopic == 1) {
        rt::ENABLE(kBfAttach, kBfTopicLookup);
    } else {
        BAT.MAILMSG != 0 ? rt::ENABLE(kBfAttach) : rt::DISABLE(kBfAttach);
        rt::DISABLE(kBfTopicGroup, kBfTopicLookup);
    }
    rt::DISPLAY();
}

void BatchForm::clearTopic() {
    v_.attachTopic = 0;
    BAT.MAILTOPIC = 0;
    v_.topicName = "";
}

void BatchForm::dropTopic() {
    clearTopic();
    topicEnabled();
}

void BatchForm::attachChanged() {
    if (v_.attachTopic != 1) clearTopic();
    topicEnabled();
}

// The topic is one of the procedure's mail database, looked up there.
void BatchForm::topicLookup() {
    if (BAT.MAILMSG == 0 || BAT.MAILBOX == 0) return;
    std::uint32_t topic = BAT.MAILTOPIC;
    if (LookupMailTopic(BAT.MAILBOX, topic, v_.topicName, rt::FIELD() == kBfTopicLookup)) {
        BAT.MAILTOPIC = topic;
        v_.attachTopic = 1;
        topicEnabled();
    } else {
        dropTopic();
        rt::SELECT(kBfAttach);
    }
}

void BatchForm::fileSpecPage() {
    const std::string name(v_.typeName.clipped());
    if (BAT.SELMETHOD <= 1) {
        rt::setProp(kBfDirGroup, rt::prop::Text,
                    BAT.SELMETHOD == 0 ? "Top directory for import files: " : "Directory for import files: ");
        rt::setProp(kBfMasksGroup, rt::prop::Text, " Import " + name + " file(s) with extensions: ");
        rt::setProp(
            kBfLookup, rt::prop::Tip,
            BAT.SELMETHOD == 0 ? "Select top directory for import files" : "Select import file(s) directory");
        rt::setProp(kBfMasksShown, rt::prop::Tip, "Import file extensions");
        rt::UNHIDE(kBfMasksGroup, kBfMasksShown);
        rt::HIDE(kBfListGroup, kBfList);
    } else {
        rt::setProp(kBfDirGroup, rt::prop::Text, "Directory for import files: ");
        rt::setProp(kBfLookup, rt::prop::Tip, "Select import file(s)");
        rt::HIDE(kBfMasksGroup, kBfMasksShown);
        rt::UNHIDE(kBfListGroup, kBfList);
    }
}

void BatchForm::setUpType() {
    kindsEnabled();
    fileSpecPage();
}

void BatchForm::typeChosen() {
    v_.types.buf.TYPESTRING = v_.typeName;
    if (!v_.types.get(rt::asc(&FileTypeRow::TYPESTRING))) return stay(kBfType);
    const std::uint32_t code = v_.types.buf.TYPENUMBER;
    if (isMailType(code) && noMailDatabase_) {
        box(31, 32);
        // The type stays as it was.
        std::uint32_t kept = BAT.FILETYPE;
        FillFileTypes(kept, v_.typeName, v_.types);
        v_.types.sort(rt::asc(&FileTypeRow::TYPESTRING));
        return stay(kBfType);
    }
    if (code == BAT.FILETYPE) return;
    const BatchBuffer old = BAT;
    BAT = BatchBuffer{};
    BAT.ID = old.ID;
    BAT.TYPE = old.TYPE;
    BAT.DESCRIPTION = old.DESCRIPTION;
    BAT.FILETYPE = static_cast<std::uint8_t>(code);
    v_.dir = "";
    v_.masks = "";
    v_.files.free();
    ImpFileNames = "";
    ImpMasks = "";
    choiceMade_ = false;
    v_.forumName = "";
    resolveMail();
    ApplyBatchDefaults(BAT, true);
    clearTopic();
    setUpType();
}

void BatchForm::mailChanged() {
    if (FixedTargetType(BAT.FILETYPE)) BAT.FORUMMSG = static_cast<std::uint8_t>(1 - BAT.MAILMSG);
    if (BAT.MAILMSG == 0) clearTopic();
    kindsEnabled();
}

void BatchForm::forumChanged() {
    if (FixedTargetType(BAT.FILETYPE)) BAT.MAILMSG = static_cast<std::uint8_t>(1 - BAT.FORUMMSG);
    // The mail kind cleared with it takes the topic along.
    if (BAT.MAILMSG == 0) clearTopic();
    kindsEnabled();
}

void BatchForm::lookup(bool mail) {
    std::uint8_t kind = mail ? 2 : 1;
    std::uint32_t& id = mail ? BAT.MAILBOX : BAT.DATABASE;
    rt::Str<100>& name = mail ? v_.mailName : v_.forumName;
    const int button = mail ? kBfMailLookup : kBfForumLookup;
    const int field = rt::FIELD();
    const std::uint32_t before = id;
    if (!ForumLup(id, name, 1, field == button, kind) || id == 0 || name.blank()) {
        name = "";
        if (!mail) BAT.DATABASE = 0;
        rt::SELECT(mail ? kBfMailName : kBfForumName);
    }
    if (mail && id != before) dropTopic();
    rt::DISPLAY();
}

void BatchForm::directoryLookup() {
    SetDefaultMasks(BAT.FILETYPE);
    rt::Str<254> masks = std::string(ImpMasks.clipped().substr(0, 100));
    rt::Str<254> dir = BAT.IMPPATH;
    if (dir.blank()) {
        std::int32_t value = 0;
        rt::Str<100> path;
        Konfig(3, kDefaultImportPathItem, value, path);
        dir = path;
    }
    const std::uint8_t mode = RulesOf(BAT.FILETYPE).fixedMethod ? 2 : BAT.SELMETHOD;
    if (DirSelect(mode, dir, masks, 0, std::string(v_.typeName.clipped()) + " format file(s)")) {
        std::string path(dir.clipped());
        if (mode <= 1) {
            v_.masks = masks;
            ImpMasks = masks;
            v_.files.free();
            ImpFileNames = "";
        } else {
            QueueImportFiles(v_.files, &BatchFileRow::FILENAME, &BatchFileRow::SIZE, path);
            v_.files.sort(rt::asc(&BatchFileRow::FILENAME));
            while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
        }
        // A cut directory would name another one when the procedure runs.
        if (path.size() > BAT.IMPPATH.size()) {
            rt::MESSAGE("The directory of the import files is longer than 100 characters.",
                        " File selection error!", rt::icon::Exclamation);
            path.clear();
        }
        BAT.IMPPATH = path;
        v_.dir = path;
        choiceMade_ = !path.empty();
    } else {
        choiceMade_ = false;
        v_.dir = "";
        v_.masks = "";
        BAT.IMPPATH = "";
        v_.files.free();
        ImpFileNames = "";
    }
    rt::DISPLAY();
}

void BatchForm::tabChanged() {
    PaintCurrentTab(*win_, kBfSheet, {kBfGeneral, kBfKinds, kBfMethod, kBfFiles, kBfOptions});
    static constexpr std::uint8_t kPages[] = {20, 21, 22, 0, 24};
    const long tab = std::clamp(rt::CHOICE(kBfSheet), 1L, 5L);
    std::uint8_t page = kPages[tab - 1];
    if (page == 0) page = BAT.SELMETHOD == 2 ? 23 : BAT.SELMETHOD == 1 ? 25 : 27;
    v_.instructions = GetMenuText(page);
    rt::DISPLAY(kBfInstr);
}

void BatchForm::ok() {
    if (request_ == 3) return complete();
    ImpMailMsg = BAT.MAILMSG;
    ImpForumMsg = BAT.FORUMMSG;
    ImpNewsMsg = BAT.NEWSGROUPMSG;
    const bool valid = CheckImportRequest(BAT.FILETYPE, BAT.MAILBOX, BAT.DATABASE) != 0;
    ImpMailMsg = ImpForumMsg = ImpNewsMsg = 0;
    if (!valid) return stay(kBfOk);
    complete();
}

bool BatchForm::deleteFileRows() {
    for (;;) {
        FLI = BatchFileBuffer{};
        FLI.ID = BAT.ID;
        BatchFile.setFromBuffer(BatchFileBuffer::IDKEY);
        BatchFile.next();
        if (rt::errorCode() != 0 || FLI.ID != BAT.ID) return true;
        if (!UppDat(BatchFile, 3, 8)) return false;
    }
}

bool BatchForm::writeFileRows() {
    std::vector<std::string> entries;
    if (BAT.SELMETHOD <= 1) {
        entries = import_files_detail::SplitFromEnd(ImpMasks.clipped(), 1);
    } else {
        for (std::size_t i = 1; i <= v_.files.records(); ++i)
            entries.emplace_back(v_.files[i].FILENAME.clipped());
    }
    for (const std::string& entry : entries) {
        FLI = BatchFileBuffer{};
        FLI.ID = BAT.ID;
        FLI.FILESPEC = entry;
        BatchFile.get(BatchFileBuffer::IDKEY);
        if (rt::errorCode() == 0) continue;  // named twice: one row
        FLI = BatchFileBuffer{};
        FLI.ID = BAT.ID;
        FLI.FILESPEC = entry;
        if (!UppDat(BatchFile, 1, 8)) return false;
    }
    return true;
}

bool BatchForm::insert() {
    OP_CLOSE(1, TABLE::Control);
    BAT.ID = NextNr();
    OP_CLOSE(0, TABLE::Control);
    if (BAT.ID == 0 || !UppDat(Batch, 1, 7)) return false;
    if (BAT.SELMETHOD == 2) {
        std::string names;
        for (std::size_t i = 1; i <= v_.files.records(); ++i) {
            if (!names.empty()) names.push_back(';');
            names.append(v_.files[i].FILENAME.clipped());
        }
        ImpFileNames = names;
    }
    if (SaveFileList(BAT.SELMETHOD, BAT.ID)) return true;
    // Without its file list the procedure would fail every run: it goes again, so that a second
    // OK adds no second one.
    const BatchBuffer added = BAT;
    Batch.get(BatchBuffer::IDKEY);
    if (rt::errorCode() == 0) UppDat(Batch, 3, 7);
    BAT = added;
    BAT.ID = 0;
    return false;
}

// The stored row is checked first; the row, its file list and its task rows change together.
bool BatchForm::change() {
    const BatchBuffer edited = BAT;
    if (SaveRec(&BAT, sizeof BAT, saved_, 0, 0, Batch, position_) != "OK") return false;
    BAT = edited;
    rt::LOGOUT(kWaitSeconds, {&Batch, &BatchFile});
    if (CheckTransaction()) return false;
    if (!HoldRec(Batch, BatchBuffer::IDKEY, 1, {})) {
        rt::ROLLBACK();
        return false;
    }
    BAT = edited;
    if (!UppDat(Batch, 2, 8)) return false;
    if (choiceMade_ && (!deleteFileRows() || !writeFileRows())) return false;
    rt::COMMIT();
    return true;
}

bool BatchForm::remove() {
    const BatchBuffer edited = BAT;
    if (SaveRec(&BAT, sizeof BAT, saved_, 0, 0, Batch, position_) != "OK") return false;
    BAT = edited;
    rt::LOGOUT(kWaitSeconds, {&Batch, &BatchFile, &TaskBatch});
    if (CheckTransaction()) return false;
    if (!deleteFileRows()) return false;
    for (;;) {
        TIM = TaskBatchBuffer{};
        TIM.BATCHID = BAT.ID;
        TaskBatch.setFromBuffer(TaskBatchBuffer::BATCHKEY);
        TaskBatch.next();
        if (rt::errorCode() != 0 || TIM.BATCHID != BAT.ID) break;
        if (!UppDat(TaskBatch, 3, 8)) return false;
    }
    BAT = edited;
    if (!HoldRec(Batch, BatchBuffer::IDKEY, 1, {})) {
        rt::ROLLBACK();
        return false;
    }
    if (!UppDat(Batch, 3, 8)) return false;
    rt::COMMIT();
    return true;
}

void BatchForm::complete() {
    if (request_ == 1 && !choiceMade_) {
        rt::MESSAGE(std::string(CallNeo(44).clipped()), CallNeo(45).clipped(), rt::icon::Exclamation);
        rt::SELECT(kBfFiles);
        return stay(kBfLookup);
    }
    if (request_ != 3 && BAT.SELMETHOD == 2 && v_.files.records() == 0) {
        rt::MESSAGE("When using the file selection method \r\nyou must select which file(s) to import!",
                    " File selection error!", rt::icon::Exclamation);
        rt::SELECT(kBfFiles);
        return stay(kBfLookup);
    }
    const bool done = request_ == 1 ? insert() : request_ == 2 ? change() : remove();
    if (!done) {
        rt::SELECT(kBfGeneral);
        return stay(kBfDesc);
    }
    GlobalResponse = 1;
    rt::post(rt::event::CloseWindow);
}

void BatchForm::run() {
    prepare();
    rt::Window win(UpdateBatchWindow(v_));
    win_ = &win;
    win.open();
    qy::tables::fetchWindowPlace(win, 2, kSlot, false);
    static constexpr const char* kTitles[][2] = {
        {" Add New Import definition", " Accept new Import definition"},
        {" Update Import definition", " Accept update of Import definition"},
        {" Delete Import definition", " Confirm deletion of Import definition"}};
    if (request_ >= 1 && request_ <= 3) {
        win.setProp(0, rt::prop::Text, kTitles[request_ - 1][0]);
        win.setProp(kBfOk, rt::prop::Tip, kTitles[request_ - 1][1]);
    }
    const dl::DisplayFont entryFont = dl::displayFont(35), listFont = dl::displayFont(33);
    if (!entryFont.face.empty())
        for (int feq : {kBfDesc, kBfType, kBfMailName, kBfForumName, kBfDirShown, kBfMasksShown, kBfTopic}) {
            win.setProp(feq, rt::prop::FontName, entryFont.face);
            win.setProp(feq, rt::prop::FontSize, entryFont.size);
        }
    if (!listFont.face.empty()) {
        win.setProp(kBfList, rt::prop::FontName, listFont.face);
        win.setProp(kBfList, rt::prop::FontSize, listFont.size);
    }
    if (const long readOnly = dl::displayColor(23); readOnly > 0)
        win.setProp(kBfInstr, rt::prop::Color, readOnly);
    win.setProp(kBfType, rt::prop::Drop, static_cast<long>(v_.types.records()));
    setUpType();
    PaintCurrentTab(win, kBfSheet, {kBfGeneral, kBfKinds, kBfMethod, kBfFiles, kBfOptions});
    if (request_ == 3) rt::DISABLE(kBfSheet);
    rt::SELECT(request_ == 3 ? kBfOk : kBfDesc);

    while (win.accept()) {
        const int field = rt::FIELD();
        switch (rt::EVENT()) {
            case rt::event::Accepted:
                switch (field) {
                    case kBfType:
                        typeChosen();
                        break;
                    case kBfMailCheck:
                        mailChanged();
                        break;
                    case kBfForumCheck:
                        forumChanged();
                        break;
                    case kBfMailName:
                    case kBfMailLookup:
                        lookup(true);
                        break;
                    case kBfForumName:
                    case kBfForumLookup:
                        lookup(false);
                        break;
                    case kBfAttach:
                        attachChanged();
                        break;
                    case kBfTopic:
                    case kBfTopicLookup:
                        topicLookup();
                        break;
                    case kBfMethodOption:
                        fileSpecPage();
                        break;
                    case kBfLookup:
                        directoryLookup();
                        break;
                    case kBfOk:
                        ok();
                        break;
                }
                break;
            case rt::event::NewSelection:
                if (field == kBfSheet) tabChanged();
                break;
            case rt::event::CloseWindow:
                qy::tables::storeWindowPlace(win, 2, kSlot);
                win.close();
                break;
            default:
                break;
        }
    }
    ImpMasks = "";
    ImpFileNames = "";
    if (GlobalResponse != 1) GlobalResponse = 2;
}

}  // namespace

void UpdateBatch() {
    BatchForm form;
    form.run();
}
