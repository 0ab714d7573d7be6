// Adding and walking 100,000 mail records through File in an encrypted and in a plain keyed table,
// in transactions of 400 as the import writes them. The goal: encrypted within 1.5x plain. Then
// the memory that PACK of each table takes (its peak resident size above the resident size before
// it), which must not grow with the table.
//
// Each figure is the best of three runs, plain and encrypted alternating so that the machine's
// load changes hit both alike; the tables made in the directory are removed afterwards.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/core/str.h"
#include "runtime/core/thread.h"
#include "runtime/file/file.h"

namespace {

constexpr std::uint32_t kRecords = 100'000;
constexpr std::uint32_t kPerTransaction = 400;
constexpr int kRuns = 3;
constexpr char kPassword[] = "KRW nuf";

#pragma pack(push, 1)
struct MailRec {
    std::uint32_t MAILID;
    std::int32_t DATE;
    std::int32_t TIME;
    rt::Str<80> SUBJECT;
    rt::Str<60> SENDER;
    rt::Str<300> TEXT;  // memo
};
#pragma pack(pop)

thread_local MailRec t_mail;

const rt::RecordDef& mailDef() {
    static const rt::RecordDef def = [] {
        rt::RecordDef d("MAI", offsetof(MailRec, TEXT));
        QY_FIELD(d, MailRec, MAILID, rt::FieldType::ULong);
        QY_FIELD(d, MailRec, DATE, rt::FieldType::Date);
        QY_FIELD(d, MailRec, TIME, rt::FieldType::Time);
        QY_FIELD(d, MailRec, SUBJECT, rt::FieldType::String);
        QY_FIELD(d, MailRec, SENDER, rt::FieldType::String);
        d.addKey("IdKey", {"MAILID"});
        d.addKey("DateKey", {"-DATE", "-TIME"}, false);
        d.addKey("SubjectKey", {"SUBJECT"}, false, true);
        QY_MEMO(d, MailRec, TEXT);
        return d;
    }();
    return def;
}

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

[[noreturn]] void die(const rt::File& file, const char* what) {
    std::fprintf(stderr, "%s: error %d %s %s\n", what, rt::errorCode(), rt::errorText().c_str(),
                 file.fileErrorText().c_str());
    std::exit(1);
}

void fill(std::uint32_t i) {
    const std::uint32_t n = i * 7919u % kRecords + 1;  // not in key order
    t_mail.MAILID = n;
    t_mail.DATE = static_cast<std::int32_t>(72687 + n * 31 % 9000);
    t_mail.TIME = static_cast<std::int32_t>(n % 8'640'000 + 1);
    t_mail.SUBJECT = "Statement " + std::to_string(n);
    t_mail.SENDER = "accounts" + std::to_string(n % 97) + "@example.org";
    std::string text = "Message " + std::to_string(n) + ": ";
    while (text.size() < 280) text += "the quick brown fox jumps over the lazy dog; ";
    t_mail.TEXT = text;
}

double add(rt::File& file) {
    const auto start = Clock::now();
    for (std::uint32_t i = 0; i < kRecords; ++i) {
        if (i % kPerTransaction == 0) {
            if (i) rt::COMMIT();
            rt::LOGOUT(5, {&file});
            if (rt::errorCode()) die(file, "logout");
        }
        fill(i);
        file.add();
        if (rt::errorCode()) die(file, "add");
    }
    rt::COMMIT();
    if (rt::errorCode()) die(file, "commit");
    return msSince(start);
}

// A walk in file order (key < 0) or by a key.
double walk(rt::File& file, int key) {
    const auto start = Clock::now();
    key < 0 ? file.set() : file.set(static_cast<std::size_t>(key));
    std::uint32_t n = 0;
    for (file.next(); rt::errorCode() == 0; file.next()) ++n;
    if (rt::errorCode() != rt::err::kNotAvailable || n != kRecords) die(file, "walk");
    return msSince(start);
}

struct Figures {
    double add = 1e12, open = 1e12, fileOrder = 1e12, idKey = 1e12, dateKey = 1e12;
};

void removeTable(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}

// One run into `best`: adds the records to a new table, then walks them after a reopen.
void measure(const std::string& path, bool encrypted, Figures& best) {
    rt::File file(mailDef(), rt::DriverKind::Keyed, [] { return static_cast<void*>(&t_mail); });
    file.setName(path);
    file.setOwner(encrypted ? kPassword : "");
    file.create();
    if (rt::errorCode()) die(file, "create");
    file.open();
    if (rt::errorCode()) die(file, "open");
    best.add = std::min(best.add, add(file));
    file.close();

    const auto start = Clock::now();
    file.open();
    if (rt::errorCode()) die(file, "reopen");
    best.open = std::min(best.open, msSince(start));
    best.fileOrder = std::min(best.fileOrder, walk(file, -1));
    best.idKey = std::min(best.idKey, walk(file, 0));
    best.dateKey = std::min(best.dateKey, walk(file, 1));
    file.close();
    removeTable(path);
}

// The process's resident size (VmRSS) or its peak (VmHWM) in MiB.
double residentMiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::string(field).size() + 1)) / 1024;
    }
    return -1;
}

struct PackFigures {
    double tableMiB = 0, packMiB = 0;
};

// Adds the records, deletes every other one, and packs: the peak resident size that PACK adds.
PackFigures packMemory(const std::string& path, bool encrypted) {
    rt::File file(mailDef(), rt::DriverKind::Keyed, [] { return static_cast<void*>(&t_mail); });
    file.setName(path);
    file.setOwner(encrypted ? kPassword : "");
    file.create();
    file.open();
    if (rt::errorCode()) die(file, "open");
    add(file);
    file.set();
    std::uint32_t n = 0;
    for (file.next(); rt::errorCode() == 0; file.next()) {
        if (n++ % 2 == 0) file.erase();
    }
    file.close();
    PackFigures f;
    f.tableMiB = double(std::filesystem::file_size(path)) / (1024 * 1024);
    file.open();
    if (rt::errorCode()) die(file, "reopen");
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    const double before = residentMiB("VmRSS:");
    file.pack();
    if (rt::errorCode()) die(file, "pack");
    f.packMiB = residentMiB("VmHWM:") - before;
    file.close();
    removeTable(path);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    rt::RuntimeLockGuard lock;  // the tables are used as a procedure would use them
    if (argc != 2 || !std::filesystem::is_directory(argv[1])) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    Figures plain, encrypted;
    for (int run = 0; run < kRuns; ++run) {
        measure(dir + "/IDX013.TPS", false, plain);
        measure(dir + "/IDX014.TPS", true, encrypted);
    }
    std::printf("%u records through File, transactions of %u, best of %d runs (ms)\n", kRecords,
                kPerTransaction, kRuns);
    std::printf("%-24s %10s %10s %7s\n", "", "plain", "encrypted", "ratio");
    const auto row = [](const char* name, double p, double e) {
        std::printf("%-24s %10.1f %10.1f %6.2fx\n", name, p, e, e / p);
    };
    row("add", plain.add, encrypted.add);
    row("open", plain.open, encrypted.open);
    row("walk in file order", plain.fileOrder, encrypted.fileOrder);
    row("walk by IdKey", plain.idKey, encrypted.idKey);
    row("walk by DateKey", plain.dateKey, encrypted.dateKey);
    const double p = plain.add + plain.fileOrder + plain.idKey + plain.dateKey;
    const double e = encrypted.add + encrypted.fileOrder + encrypted.idKey + encrypted.dateKey;
    row("add and walks together", p, e);
    std::printf("goal: encrypted within 1.50x plain: %s\n", e <= 1.5 * p ? "met" : "NOT MET");

    const PackFigures plainPack = packMemory(dir + "/IDX013.TPS", false);
    const PackFigures encryptedPack = packMemory(dir + "/IDX014.TPS", true);
    std::printf("PACK of a table of %.1f MiB (plain) / %.1f MiB (encrypted), half its records deleted:\n",
                plainPack.tableMiB, encryptedPack.tableMiB);
    std::printf("%-24s %10.1f %10.1f\n", "peak memory added (MiB)", plainPack.packMiB, encryptedPack.packMiB);
    std::printf(
        "RESULT encrypted_table_bench add_plain_ms=%.1f add_encrypted_ms=%.1f all_plain_ms=%.1f "
        "all_encrypted_ms=%.1f ratio=%.2f pack_plain_mib=%.1f pack_encrypted_mib=%.1f\n",
        plain.add, encrypted.add, p, e, e / p, plainPack.packMiB, encryptedPack.packMiB);
    return 0;
}
