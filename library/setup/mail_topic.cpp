// The topic lookups of the import windows in the Codes table of the target mail database.

#include "library/setup/mail_topic.h"

#include <string>

#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/topics.h"
#include "runtime/core/error.h"
#include "runtime/ui/ui.h"

namespace qy::setup {

namespace {

// Opens the Codes table of the mail database `mailId` and keeps it open (count plus 1) until the
// object goes. The table manager names a file from the active-database globals at its first open
// only, so they point at the mail database just for that open and are put back at once; the
// database's name stays in Mem.Description while the object lives, for the titles of the topic
// windows.
class MailCodes {
  public:
    explicit MailCodes(std::uint32_t mailId)
        : dir_(Mem.Dirnamn), number_(Mem.ForumNumber), description_(Mem.Description) {
        if (mailId == 0) return;
        OP_CLOSE(1, TABLE::Forums);
        FOR = ForumsBuffer{};
        FOR.ID = mailId;
        Forums.get(ForumsBuffer::ForumKey);
        const bool found = rt::errorCode() == 0;
        OP_CLOSE(0, TABLE::Forums);
        if (!found) return;
        Mem.Dirnamn = "F" + std::to_string(FOR.DIRNUMBER);
        Mem.ForumNumber = FOR.ID;
        Mem.Description = FOR.DESCRIPTION;
        // An open Codes table belongs to the database another window shows: its topics are not
        // the mail database's.
        if (TableReferenceCount(TABLE::Codes) > 0 &&
            rt::CLIP(Codes.name()) != rt::CLIP(TableFileName(TABLE::Codes).view())) {
            restore();
            rt::MESSAGE(
                "The topics of the mail database cannot be looked up while another database's "
                "topics are open here.\r\nClose its windows and try again.",
                " Topic lookup", rt::icon::Exclamation);
            return;
        }
        OP_CLOSE(1, TABLE::Codes);
        open_ = true;
        Mem.Dirnamn = dir_;
        Mem.ForumNumber = number_;
    }
    ~MailCodes() {
        if (open_) OP_CLOSE(0, TABLE::Codes);
        restore();
    }
    MailCodes(const MailCodes&) = delete;
    MailCodes& operator=(const MailCodes&) = delete;
    bool open() const { return open_; }

  private:
    void restore() {
        Mem.Dirnamn = dir_;
        Mem.ForumNumber = number_;
        Mem.Description = description_;
    }

    const rt::Str<254> dir_;
    const std::uint32_t number_;
    const rt::Str<100> description_;
    bool open_ = false;
};

constexpr std::uint8_t kTopic = 2;

}  // namespace

std::uint8_t LookupMailTopic(std::uint32_t mailId, std::uint32_t& topic, rt::Str<40>& name,
                             std::uint8_t alwaysList) {
    const MailCodes codes(mailId);
    if (!codes.open()) return 0;
    std::uint32_t id = topic, count = 0;
    rt::Str<40> text = name;
    if (Lkup1(id, 0, kTopic, count, alwaysList, text) != 1 || id == 0 || text.blank()) return 0;
    topic = id;
    name = text;
    return 1;
}

bool MailTopicName(std::uint32_t mailId, std::uint32_t topic, rt::Str<40>& name) {
    if (topic == 0) return false;
    const MailCodes codes(mailId);
    if (!codes.open()) return false;
    COD = CodesBuffer{};
    COD.TYPE = kTopic;
    Codes.setFromBuffer(CodesBuffer::ClassKey);
    for (Codes.next(); rt::errorCode() == 0 && COD.TYPE == kTopic; Codes.next()) {
        if (COD.ID == topic) {
            name = COD.INDEX;
            COD = CodesBuffer{};
            return true;
        }
    }
    COD = CodesBuffer{};
    return false;
}

}  // namespace qy::setup
