// The file types of an import and the reader that serves each.

#include <array>
#include <string>

#include "library/import/import_run.h"
#include "library/tables/import_request.h"
#include "runtime/core/str.h"

namespace qy::import {

namespace {

using F = ReaderForm;
using D = DriverGroup;
using P = ProgressBasis;

// Codes run from 1 to 31 without a gap and in row order, because code - 1 is used as the index
// into the parallel reader table: "Gravity", code 29, has its reader in slot 28. A new row has to
// keep that order, and the array size has to grow with it.
constexpr std::array<FileType, 31> kTypes{{
    {1, "AUTOSIG", F::Capture, D::Text, P::None},
    {2, "CISCOMM", F::Record, D::DBase, P::Records},
    {3, "CompuServe 3.x", F::Raw, D::Raw, P::FileSize},
    {4, "CSNav", F::OneMessage, D::Raw, P::AllFiles},
    {5, "DOSCIM", F::OneMessage, D::Raw, P::AllFiles},
    {6, "Eudora", F::Raw, D::Raw, P::AllFiles},
    {7, "GoldenCompass", F::Raw, D::Raw, P::FileSize},
    {8, "IE Mail", F::Raw, D::Raw, P::AllFiles},
    {9, "IE News", F::Raw, D::Raw, P::AllFiles},
    {10, "NavCIS 1.6x", F::Record, D::DBase, P::Records},
    {11, "NavCIS 1.7x-", F::Record, D::DBase, P::Records},
    {12, "OzCIS", F::Capture, D::Text, P::None},
    {13, "OzWin I", F::Capture, D::Text, P::None},
    {14, "OzWin II", F::Capture, D::Text, P::None},
    {15, "TAPCIS 5.x", F::Capture, D::Text, P::None},
    {16, "VirtualAccess", F::Raw, D::Raw, P::AllFiles},
    {17, "WinCIM", F::OneMessage, D::Raw, P::AllFiles},
    {18, "Agent News", F::Raw, D::Raw, P::AllFiles},
    {19, "TAPCIS 6.x", F::Capture, D::Text, P::None},
    {20, "Pegasus", F::Raw, D::Raw, P::AllFiles},
    {21, "Netscape News", F::Raw, D::Raw, P::AllFiles},
    {22, "Netscape Mail", F::Raw, D::Raw, P::AllFiles},
    {23, "Outlook Express Mail", F::Raw, D::Raw, P::AllFiles},
    {24, "Outlook Express News", F::Raw, D::Raw, P::AllFiles},
    {25, "NavCIS Save format", F::Capture, D::Text, P::None},
    {26, "Unix Mail", F::Raw, D::Raw, P::AllFiles},
    {27, "Becky Mail", F::Raw, D::Raw, P::AllFiles},
    {28, "Unix News", F::Raw, D::Raw, P::AllFiles},
    {29, "Gravity", F::Raw, D::Raw, P::AllFiles},
    {30, "Agent Mail", F::Raw, D::Raw, P::AllFiles},
    {31, "OUI", F::Record, D::DBase, P::Records},
}};

// The readers that have landed, by the type's code; a reader's entry goes in its type's row.
std::array<ReaderEntry, kTypes.size()> landedReaders() {
    // Value-initialised entries hold empty functions, which present() takes as no reader. The
    // assignments below fill a slot for each of the 31 codes.
    std::array<ReaderEntry, kTypes.size()> readers{};
    for (int code : {26, 27, 30}) readers[static_cast<std::size_t>(code - 1)].raw = ImpUnixMail;
    readers[2 - 1].record = ImpCISCOMM;
    // Codes 10 and 11 share one reader. The lambda fixes its version argument, since the record
    // form has no place for it.
    readers[10 - 1].record = [](ImportDbQueue& q, std::uint32_t& c) { ImpNavCIS(62, q, c); };
    readers[11 - 1].record = [](ImportDbQueue& q, std::uint32_t& c) { ImpNavCIS(76, q, c); };
    readers[31 - 1].record = ImpOUI;
    for (int code : {1, 12, 13, 14, 15, 19}) {
        ReaderEntry& e = readers[static_cast<std::size_t>(code - 1)];
        e.capture = ImpCapture;
        // ImpFileType is read when the test is called, not when the table is built, so this one
        // lambda serves all six types.
        e.captureType = [] { return ImpCaptureType(ImpFileType.view()); };
    }
    for (int code : {16, 18, 28}) readers[static_cast<std::size_t>(code - 1)].raw = ImpNewsFile;
    for (int code : {9, 24}) readers[static_cast<std::size_t>(code - 1)].raw = ImpIENews;
    readers[6 - 1].raw = ImpEudora;
    readers[3 - 1].raw = ImpCS3;
    readers[7 - 1].rawWithKind = ImpGoldenCompass;
    for (int code : {4, 5, 17})
        readers[static_cast<std::size_t>(code - 1)].oneMessage = [](ImportDbQueue& q, std::uint32_t& c) {
            // The bool from ImpCimFile is dropped, because the oneMessage form returns nothing.
            ImpCimFile(q, c);
        };
    readers[25 - 1].capture = ImpNavSave;
    readers[25 - 1].captureType = NavSaveType;
    for (int code : {8, 22, 23}) readers[static_cast<std::size_t>(code - 1)].raw = ImpMailbox;
    readers[20 - 1].raw = ImpPegasus;
    readers[21 - 1].raw = ImpNetscapeNews;
    readers[29 - 1].raw = ImpGravity;
    return readers;
}

std::array<ReaderEntry, kTypes.size()>& readers() {
    // Built on the first call and then kept for the life of the process, so what PlugReader
    // changes stays changed for later lookups.
    static std::array<ReaderEntry, kTypes.size()> table = landedReaders();
    return table;
}

// captureType is left out on purpose of the test: it only tells a file's kind, so an entry holding
// nothing else does not count as a reader.
bool present(const ReaderEntry& e) { return e.raw || e.rawWithKind || e.capture || e.oneMessage || e.record; }

}  // namespace

std::span<const FileType> FileTypes() { return kTypes; }

// The result points into the constant table and so stays valid; an unknown name gives nullptr,
// which callers test before using the code as an index.
const FileType* FindFileType(std::string_view name) {
    const std::string clipped = rt::CLIP(name);
    for (const FileType& t : kTypes) {
        if (t.name == clipped) return &t;
    }
    return nullptr;
}

// The pointer leads into the changeable table, not to a copy: a later PlugReader for the same type
// changes what the holder sees.
const ReaderEntry* Reader(std::string_view fileType) {
    const FileType* t = FindFileType(fileType);
    if (t == nullptr) return nullptr;
    const ReaderEntry& e = readers()[static_cast<std::size_t>(t->code - 1)];
    return present(e) ? &e : nullptr;
}

bool ReaderLanded(std::string_view fileType) { return Reader(fileType) != nullptr; }

// Passing the returned entry back in restores the earlier reader. For an unknown type nothing is
// stored and an empty entry comes back.
ReaderEntry PlugReader(std::string_view fileType, ReaderEntry entry) {
    const FileType* t = FindFileType(fileType);
    if (t == nullptr) return {};
    ReaderEntry& slot = readers()[static_cast<std::size_t>(t->code - 1)];
    // The old entry is moved out before the slot is overwritten, otherwise there would be nothing
    // left to return.
    ReaderEntry before = std::move(slot);
    slot = std::move(entry);
    return before;
}

}  // namespace qy::import
