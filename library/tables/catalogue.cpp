// The table catalogue: one row per table number.

#include "library/tables/catalogue.h"

#include <algorithm>
#include <iterator>

#include "library/tables/tables.h"

namespace {

using rt::DriverKind;
constexpr DriverKind K = DriverKind::Keyed, D = DriverKind::Fixed, X = DriverKind::DBase,
                     B = DriverKind::RawBlock;
constexpr TableDir CFG = TableDir::Cfg, DB = TableDir::Db, TMP = TableDir::Tmp, WI = TableDir::Wi,
                   SRC = TableDir::Src;
constexpr OwnerPassword None = OwnerPassword::None, PwA = OwnerPassword::A, PwB = OwnerPassword::B;

// Record sizes are the fixed parts; memos come on top.
const TableEntry kCatalogue[] = {
    {TABLE::Codes, "Codes", "COD", K, DB, "IDX001.TPS", 59, None, &Codes},
    {TABLE::Forums, "Forums", "FOR", K, CFG, "IDX002.TPS", 801, PwB, &Forums},
    {TABLE::MsgNmbr, "MsgNmbr", "MSG", K, DB, "IDX003.TPS", 60, None, &MsgNmbr},
    {TABLE::MsgText, "MsgText", "TXT", K, DB, "IDX004.TPS", 12, None, &MsgText},
    {TABLE::Person, "Person", "PER", K, DB, "IDX005.TPS", 227, None, &Person},
    {TABLE::Sections, "Sections", "SEC", K, DB, "IDX006.TPS", 40, None, &Sections},
    {TABLE::Threads, "Threads", "THR", K, DB, "IDX007.TPS", 63, None, &Threads},
    {TABLE::Control, "Control", "CTL", K, CFG, "IDX008.TPS", 205, PwA, &Control},
    {TABLE::SIndex, "SIndex", "SIN", K, DB, "IDX009.TPS", 8, None, &SIndex},
    {TABLE::NewHR, "NewHR", "NHR", K, TMP, "IDX010.TPS", 503, PwA, &NewHR},
    {TABLE::HRE, "HRE", "HRE", X, SRC, nullptr, 549, None, &HREFile},
    {TABLE::DOS, "DOS", "DOS", B, SRC, nullptr, 10000, None, &DOSFile},
    {TABLE::Mail, "Mail", "MAI", K, DB, "IDX013.TPS", 124, PwB, &Mail},
    {TABLE::CCR, "CCR", "CCR", K, DB, "IDX017.TPS", 106, None, &CCRFile},
    {TABLE::SaveFile, "SaveFile", "IMP", K, CFG, "IDX018.TPS", 8, None, &SaveFile},
    {TABLE::CCT, "CCT", "CCT", K, TMP, "IDX019.TPS", 106, None, &CCTFile},
    {TABLE::CCO, "CCO", "CCO", X, SRC, nullptr, 191, None, &CCOFile},
    {TABLE::CMA, "CMA", "CMA", X, SRC, nullptr, 146, None, &CMAFile},
    {TABLE::DbRef, "DbRef", "REF", D, DB, "IDX022.DAT", 765, None, &DbRef},
    {TABLE::PLINK, "PLINK", "PLI", K, DB, "IDX023.TPS", 104, None, &PLINK},
    {TABLE::TempID, "TempID", "TID", K, TMP, "IDX024.TPS", 64, None, &TempID},
    {TABLE::MsgString, "MsgString", "MST", K, DB, "IDX025.TPS", 64, None, &MsgString},
    {TABLE::Task, "Task", "TAS", K, CFG, "IDX026.TPS", 96, None, &Task},
    {TABLE::BatchFile, "BatchFile", "FLI", K, CFG, "IDX027.TPS", 104, None, &BatchFile},
    {TABLE::WordList, "WordList", "WOR", D, WI, "IDX028.DAT", 48, None, &WordList},
    {TABLE::MasIdx, "MasIdx", "MAS", K, WI, "IDX029.TPS", 8, None, &MasIdx},
    {TABLE::StopWords, "StopWords", "STO", K, CFG, "IDX030.TPS", 40, None, &StopWords},
    {TABLE::TOC, "TOC", "TOC", B, SRC, nullptr, 10000, None, &TOCFile},
    {TABLE::Search, "Search", "SEA", K, TMP, "IDX032.TPS", 4, None, &Search},
    {TABLE::Purge, "Purge", "PUR", D, WI, "IDX033.DAT", 8, None, &Purge},
    {TABLE::Batch, "Batch", "BAT", K, CFG, "IDX034.TPS", 177, None, &Batch},
    {TABLE::TaskBatch, "TaskBatch", "TIM", K, CFG, "IDX035.TPS", 13, None, &TaskBatch},
    {TABLE::WordSets, "WordSets", "WD", K, WI, "IDX039.TPS", 44, None, &WordSets},
    {TABLE::OUI, "OUI", "OUI", X, SRC, nullptr, 369, None, &OUIFile},
    {TABLE::TaskLog, "TaskLog", "TLO", K, CFG, "IDX041.TPS", 25, None, &TaskLog},
    {TABLE::TaskLogItem, "TaskLogItem", "TLI", K, CFG, "IDX042.TPS", 29, None, &TaskLogItem},
    {TABLE::Neo, "Neo", "NEO", K, CFG, "IDX043.TPS", 104, PwA, &Neo},
};

}  // namespace

std::span<const TableEntry> TableCatalogue() { return kCatalogue; }

const TableEntry* TableCatalogue(int number) {
    const auto* it = std::find_if(std::begin(kCatalogue), std::end(kCatalogue),
                                  [number](const TableEntry& e) { return e.number == number; });
    return it == std::end(kCatalogue) ? nullptr : it;
}
