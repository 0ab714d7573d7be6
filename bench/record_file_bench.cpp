// Adds 100,000 message-header records in transactions of 400 and walks them by two keys, through
// the keyed driver as the import writer and the browses use it; then commits small transactions
// over three files (a keyed file, an encrypted keyed file in another directory, a fixed-record
// file), which commit as one, and over one file.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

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
#pragma pack(pop)

thread_local MsgRec t_msg;

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
    rt::RuntimeLockGuard lock;  // the tables are used as a procedure would use them
    const std::string dir = argc > 1 ? argv[1] : "/tmp";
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

    auto walk = [&](std::size_t key) {
        auto t = std::chrono::steady_clock::now();
        long n = 0;
        file.set(key);
        for (file.next(); rt::errorCode() == 0; file.next()) ++n;
        return std::make_pair(n, seconds(t));
    };
    const auto byId = walk(idKey);
    const auto byThread = walk(threadKey);
    std::printf("add %u records in transactions of 400: %.2f s (%.0f records/s)\n", kRecords, add,
                kRecords / add);
    std::printf("walk by IdKey: %ld records in %.2f s\n", byId.first, byId.second);
    std::printf("walk by Threadkey: %ld records in %.2f s\n", byThread.first, byThread.second);
    file.close();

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
        "commit_3_files_us=%.0f commit_1_file_us=%.0f\n",
        kRecords / add, byId.second, byThread.second, three, one);
    return three < 0 || one < 0;
}
