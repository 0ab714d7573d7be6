// Adds 100,000 message-header records in transactions of 400 and walks them by two keys and in
// file order, through the keyed driver as the import writer and the browses use it. Then stores
// 100,000 mails into the library's own tables as the import's storing phase does: a person and a
// thread looked up (and added when new), a walk over the mails of the same date and time for a
// duplicate, the mail with its seven keys and its text with a 2 KB memo, committed every 400
// changes; once keeping every key up, once deferring the keys it never reads; and reads the texts
// back by number. Last it commits small transactions over three files (a keyed file, an encrypted
// keyed file in another directory, a fixed-record file), which commit as one, and over one file.

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "library/tables/tables.h"
#include "runtime/core/str.h"
#include "runtime/core/thread.h"
#include "runtime/file/file.h"

namespace {

#pragma pack(push, 1)
struct MsgRec {
    std::uint32_t MSGNUMBER;
    std::uint32_t SECSYSID;
    std::uint32_t REFNUMBER;
    std::uint32_t THREADNUMBER;
    rt::Str<10> THREADALPHA;
    std::uint32_t FROMID;
    rt::Str<10> FROMALPHA;
    std::uint32_t TOID;
    rt::Str<10> TOALPHA;
    std::int32_t DATE;
    std::uint8_t DUMMY;
};

thread_local MsgRec t_msg;

#pragma pack(pop)

constexpr std::uint32_t kMails = 100'000;

// A small deterministic generator, so that every run stores the same mails.
struct Random {
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    std::uint32_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<std::uint32_t>(state >> 16);
    }
    std::uint32_t below(std::uint32_t n) { return next() % n; }
};

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

bool failed(const char* what, rt::File& f, std::uint32_t i) {
    if (!rt::errorCode()) return false;
    std::fprintf(stderr, "%s failed at %u: %d %s\n", what, i, rt::errorCode(), f.fileErrorText().c_str());
    return true;
}

// The process's CPU time outside the kernel: what the record layer's own code costs, which varies
// less between runs on a busy machine than the elapsed time does.
double userSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec) + static_cast<double>(u.ru_utime.tv_usec) / 1e6;
}

// Stores kMails mails; returns messages per second, or -1 after a failure. Sets the user CPU time
// per mail, and the texts read by number a second afterwards, as a duplicate test reads them.
// With `defer`, the keys that the storing never reads are built at its end.
double storeMails(const std::string& dir, bool defer, double& cpuMicrosPerMail, double& textReadsPerSecond) {
    rt::File& persons = Person;
    rt::File& threads = Threads;
    rt::File& mails = Mail;
    rt::File& texts = MsgText;
    const std::pair<rt::File*, const char*> files[] = {
        {&persons, "PERSON.TPS"}, {&threads, "THREADS.TPS"}, {&mails, "MAIL.TPS"}, {&texts, "MSGTEXT.TPS"}};
    for (auto [f, name] : files) {
        f->setName(dir + "/" + name);
        f->create();
        f->open();
        if (failed("open", *f, 0)) return -1;
    }
    // What the storing reads, and the keys in ascending positions (cheap to keep up).
    const std::pair<rt::File*, std::vector<std::size_t>> kept[] = {
        {&persons, {PersonBuffer::PersonKey, PersonBuffer::StringKey}},
        {&mails, {MailBuffer::IdKey, MailBuffer::DateKey}},
        {&texts, {MsgTextBuffer::IdKey}}};
    // Words for subjects and texts; a text is a run of them up to its generated length.
    static const char* const kWords[] = {"the",     "meeting",  "report",   "budget",   "tomorrow",
                                         "please",  "review",   "attached", "thanks",   "regards",
                                         "project", "schedule", "update",   "question", "about",
                                         "release", "and",      "for",      "with",     "draft"};
    // Texts are cut from one run of words, so that making them costs next to nothing.
    Random rnd;
    std::string words;
    while (words.size() < 16384) {
        words += kWords[rnd.below(20)];
        words += words.size() % 70 < 8 ? "\r\n" : " ";
    }
    constexpr std::uint32_t kPersons = 3000;
    std::uint32_t personCount = 0, threadCount = 0, duplicates = 0;
    int changes = 0;
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = userSeconds();
    for (const auto& [f, keys] : kept) {
        if (!defer) break;
        f->deferKeys(keys);
        if (failed("deferKeys", *f, 0)) return -1;
    }
    rt::LOGOUT(5, {&persons, &threads, &mails, &texts});
    for (std::uint32_t i = 1; i <= kMails; ++i) {
        if (changes >= 400) {
            rt::COMMIT();
            if (failed("commit", mails, i)) return -1;
            rt::LOGOUT(5, {&persons, &threads, &mails, &texts});
            changes = 0;
        }
        // The sender: a few persons write most mails.
        const std::uint32_t who = rnd.below(kPersons) % (1 + rnd.below(kPersons));
        char name[100];
        std::snprintf(name, sizeof name, "Person %u <person%u@example.com>", who, who);
        PER.PERSONSTRING = name;
        persons.get(PersonBuffer::StringKey);
        if (rt::errorCode() == rt::err::kNotFound) {
            PER = PersonBuffer{++personCount, name, "Person", std::to_string(who), name, 0, 0, 0, 0};
            persons.add();
            if (failed("person add", persons, i)) return -1;
            ++changes;
        } else if (failed("person get", persons, i)) {
            return -1;
        }
        const std::uint32_t from = PER.PERSONID;
        // 40% replies to an earlier thread.
        const bool reply = i > 10 && rnd.below(10) < 4;
        const std::uint32_t topic = reply ? 1 + rnd.below(threadCount) : threadCount + 1;
        // The thread's heading is the subject without "Re: ", its first ten characters its key.
        char heading[50];
        std::snprintf(heading, sizeof heading, "%u %s %s", topic, kWords[topic % 20],
                      kWords[topic / 20 % 20]);
        const std::string subject = std::string(reply ? "Re: " : "") + heading;
        THR = ThreadsBuffer{};
        THR.HEADING = heading;
        threads.get(ThreadsBuffer::SecKey);
        if (rt::errorCode() == rt::err::kNotFound) {
            THR = ThreadsBuffer{};
            THR.THREADNUMBER = ++threadCount;
            THR.HEADING = heading;
            THR.MSGCOUNT = 1;
            threads.add();
            if (failed("thread add", threads, i)) return -1;
            ++changes;
        } else if (failed("thread get", threads, i)) {
            return -1;
        }
        // Mails over five years, the time cut to the minute.
        const std::int32_t date = 72687 + static_cast<std::int32_t>(rnd.below(1826));
        const std::int32_t time = static_cast<std::int32_t>(rnd.below(1440)) * 6000 + 1;
        MAI.DATE = date;
        MAI.TIME = time;
        MAI.MAILID = 0xFFFFFFFFu;  // descending: the first mail of this date and time
        mails.setFromBuffer(MailBuffer::DateKey);
        for (mails.next(); rt::errorCode() == 0; mails.next()) {
            if (MAI.DATE != date || MAI.TIME != time) break;
            if (MAI.SUBJECT == std::string_view(subject) && MAI.FROMID == from) ++duplicates;
        }
        if (rt::errorCode() && rt::errorCode() != rt::err::kNotAvailable && failed("walk", mails, i))
            return -1;
        MAI = MailBuffer{date, time, subject, i, from, "Person", 1, "Owner", from, name, "TO", 0, 0, 0};
        mails.add();
        if (failed("mail add", mails, i)) return -1;
        // A text of 2 KB median length, 200 bytes to 8 KB.
        const std::size_t length =
            200 + rnd.below(1800) + (rnd.below(4) == 0 ? rnd.below(6000) : rnd.below(1800));
        TXT.MSGNUMBER = i;
        TXT.DATE = date;
        TXT.TIME = time;
        TXT.MsgText = std::string_view(words).substr(rnd.below(4096), length);
        texts.add();
        if (failed("text add", texts, i)) return -1;
        changes += 2;
    }
    rt::COMMIT();
    if (failed("commit", mails, kMails)) return -1;
    for (const auto& [f, keys] : kept) {
        if (!defer) break;
        f->build();
        if (failed("build", *f, kMails)) return -1;
    }
    const double s = seconds(t0);
    cpuMicrosPerMail = 1e6 * (userSeconds() - cpu0) / kMails;
    std::printf(
        "store %u mails%s (%u persons, %u threads, %u duplicates seen): %.2f s (%.0f msg/s), %.1f us user "
        "CPU a mail\n",
        kMails, defer ? " deferring the unread keys" : "", personCount, threadCount, duplicates, s,
        kMails / s, cpuMicrosPerMail);
    if (mails.records() != static_cast<long>(kMails) || texts.records() != static_cast<long>(kMails) ||
        persons.records() != static_cast<long>(personCount)) {
        std::fprintf(stderr, "record counts are wrong\n");
        return -1;
    }
    const auto r0 = std::chrono::steady_clock::now();
    for (std::uint32_t i = 1; i <= kMails; ++i) {
        TXT.MSGNUMBER = (i * 7919u) % kMails + 1;
        texts.get(MsgTextBuffer::IdKey);
        if (failed("text get", texts, i)) return -1;
    }
    textReadsPerSecond = kMails / seconds(r0);
    std::printf("read %u texts by number: %.0f texts/s\n", kMails, textReadsPerSecond);
    for (auto [f, name] : files) f->close();
    return kMails / s;
}

}  // namespace

int main(int argc, char** argv) {
    rt::RuntimeLockGuard lock;  // the tables are used as a procedure would use them
    const std::string dir = argc > 1 ? argv[1] : "/tmp";
    double cpu = 0, deferredCpu = 0, reads = 0;
    const std::string_view phase = argc > 2 ? argv[2] : "";
    if (phase == "store" || phase == "deferred") {  // the storing phases alone, or the second
        const double store = phase == "store" ? storeMails(dir, false, cpu, reads) : 0;
        const double deferred = store < 0 ? -1 : storeMails(dir, true, deferredCpu, reads);
        if (deferred < 0) return 1;
        std::printf(
            "RESULT record_file_bench store_mail_msg_per_s=%.0f store_user_cpu_us_per_mail=%.1f "
            "store_mail_deferred_msg_per_s=%.0f store_deferred_user_cpu_us_per_mail=%.1f "
            "read_text_per_s=%.0f\n",
            store, cpu, deferred, deferredCpu, reads);
        return 0;
    }
    rt::RecordDef def("MSG", sizeof(MsgRec));
    QY_FIELD(def, MsgRec, MSGNUMBER, rt::FieldType::ULong);
    QY_FIELD(def, MsgRec, SECSYSID, rt::FieldType::ULong);
    QY_FIELD(def, MsgRec, REFNUMBER, rt::FieldType::ULong);
    QY_FIELD(def, MsgRec, THREADNUMBER, rt::FieldType::ULong);
    QY_FIELD(def, MsgRec, THREADALPHA, rt::FieldType::String);
    QY_FIELD(def, MsgRec, FROMID, rt::FieldType::ULong);
    QY_FIELD(def, MsgRec, FROMALPHA, rt::FieldType::String);
    QY_FIELD(def, MsgRec, TOID, rt::FieldType::ULong);
    QY_FIELD(def, MsgRec, TOALPHA, rt::FieldType::String);
    QY_FIELD(def, MsgRec, DATE, rt::FieldType::Long);
    QY_FIELD(def, MsgRec, DUMMY, rt::FieldType::Byte);
    const std::size_t idKey = def.addKey("IdKey", {"MSGNUMBER"});
    const std::size_t threadKey =
        def.addKey("Threadkey", {"THREADALPHA", "THREADNUMBER", "MSGNUMBER"}, false, true);
    def.addKey("DateKey", {"-DATE", "MSGNUMBER"}, false);
    def.addKey("FromKey", {"FROMALPHA", "FROMID", "-DATE"}, false, true);

    rt::File file(def, rt::DriverKind::Keyed, [] { return static_cast<void*>(&t_msg); });
    file.setName(dir + "/IDX003.TPS");
    file.create();
    file.open();
    if (rt::errorCode()) {
        std::fprintf(stderr, "open failed: %s %s\n", rt::errorText().c_str(), file.fileErrorText().c_str());
        return 1;
    }
    constexpr std::uint32_t kRecords = 100'000;
    auto t0 = std::chrono::steady_clock::now();
    for (std::uint32_t i = 0; i < kRecords; ++i) {
        if (i % 400 == 0) {
            if (i) rt::COMMIT();
            rt::LOGOUT(5, {&file});
        }
        const std::uint32_t n = (i * 7919u) % kRecords + 1;  // not in key order
        char thread[11], person[11];
        std::snprintf(thread, sizeof thread, "T%u", n / 20 % 997);
        std::snprintf(person, sizeof person, "P%u", n % 313);
        t_msg = MsgRec{n,       1,      0, n / 20,  thread,
                       n % 313, person, 7, "OWNER", static_cast<std::int32_t>(72687 + n % 3000),
                       0};
        file.add();
        if (rt::errorCode()) {
            std::fprintf(stderr, "add failed at %u: %s\n", i, file.fileErrorText().c_str());
            return 1;
        }
    }
    rt::COMMIT();
    const double add = seconds(t0);

    constexpr std::size_t kFileOrder = ~std::size_t{0};
    auto walk = [&](std::size_t key) {
        auto t = std::chrono::steady_clock::now();
        long n = 0;
        key == kFileOrder ? file.set() : file.set(key);
        for (file.next(); rt::errorCode() == 0; file.next()) ++n;
        return std::make_pair(n, seconds(t));
    };
    const auto byId = walk(idKey);
    const auto byThread = walk(threadKey);
    const auto byFile = walk(kFileOrder);
    std::printf("add %u records in transactions of 400: %.2f s (%.0f records/s)\n", kRecords, add,
                kRecords / add);
    std::printf("walk by IdKey: %ld records in %.2f s\n", byId.first, byId.second);
    std::printf("walk by Threadkey: %ld records in %.2f s\n", byThread.first, byThread.second);
    std::printf("walk in file order: %ld records in %.2f s\n", byFile.first, byFile.second);
    file.close();
    const double store = storeMails(dir, false, cpu, reads);
    const double deferred = store < 0 ? -1 : storeMails(dir, true, deferredCpu, reads);
    if (deferred < 0) return 1;

    // One record into each file per transaction, as a store writes a message, its text and a count.
    rt::File text(def, rt::DriverKind::Keyed, [] { return static_cast<void*>(&t_msg); });
    rt::File counts(def, rt::DriverKind::Fixed, [] { return static_cast<void*>(&t_msg); });
    std::filesystem::create_directories(dir + "/CFG");
    file.setName(dir + "/IDX004.TPS");
    text.setName(dir + "/CFG/TEXTS.TPS");
    text.setOwner("bench owner");
    counts.setName(dir + "/IDX005.DAT");
    for (rt::File* f : {&file, &text, &counts}) {
        f->create();
        f->open();
        if (rt::errorCode()) {
            std::fprintf(stderr, "open failed: %s\n", f->fileErrorText().c_str());
            return 1;
        }
    }
    constexpr int kTransactions = 2000;
    auto commits = [&](const std::vector<rt::File*>& files, std::uint32_t first) {
        double committing = 0;
        for (int i = 0; i < kTransactions; ++i) {
            rt::LOGOUT(5, files);
            t_msg.MSGNUMBER = first + static_cast<std::uint32_t>(i);
            for (rt::File* f : files) f->add();
            const auto t = std::chrono::steady_clock::now();
            rt::COMMIT();
            committing += seconds(t);
            if (rt::errorCode()) {
                std::fprintf(stderr, "commit failed: %s\n", rt::errorText().c_str());
                return -1.0;
            }
        }
        return committing / kTransactions * 1e6;
    };
    const double three = commits({&file, &text, &counts}, 1);
    const double one = commits({&file}, 1'000'000);
    for (rt::File* f : {&file, &text, &counts}) f->close();
    std::printf("commit of a transaction over 3 files: %.0f us; over 1 file: %.0f us\n", three, one);
    std::printf(
        "RESULT record_file_bench add_records_per_s=%.0f walk_idkey_s=%.2f walk_threadkey_s=%.2f "
        "walk_file_order_s=%.2f store_mail_msg_per_s=%.0f store_user_cpu_us_per_mail=%.1f "
        "store_mail_deferred_msg_per_s=%.0f store_deferred_user_cpu_us_per_mail=%.1f read_text_per_s=%.0f "
        "commit_3_files_us=%.0f commit_1_file_us=%.0f\n",
        kRecords / add, byId.second, byThread.second, byFile.second, store, cpu, deferred, deferredCpu, reads,
        three, one);
    return three < 0 || one < 0;
}
