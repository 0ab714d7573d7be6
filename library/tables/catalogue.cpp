// The catalogue rows, in table-number order.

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
    {1, "Codes", "COD", K, DB, "IDX001.TPS", 59, None, &Codes},
    {2, "Forums", "FOR", K, CFG, "IDX002.TPS", 801, PwB, &Forums},
    {3, "MsgNmbr", "MSG", K, DB, "IDX003.TPS", 60, None, &MsgNmbr},
    {4, "MsgText", "TXT", K, DB, "IDX004.TPS", 12, None, &MsgText},
    {5, "Person", "PER", K, DB, "IDX005.TPS", 227, None, &Person},
    {6, "Sections", "SEC", K, DB, "IDX006.TPS", 40, None, &Sections},
    {7, "Threads", "THR", K, DB, "IDX007.TPS", 63, None, &Threads},
    {8, "Control", "CTL", K, CFG, "IDX008.TPS", 205, PwA, &Control},
    {9, "SIndex", "SIN", K, DB, "IDX009.TPS", 8, None, &SIndex},
    {10, "NewHR", "NHR", K, TMP, "IDX010.TPS", 503, PwA, &NewHR},
    {11, "HRE", "HRE", X, SRC, nullptr, 549, None, &HREFile},
    {12, "DOS", "DOS", B, SRC, nullptr, 10000, None, &DOSFile},
    {13, "Mail", "MAI", K, DB, "IDX013.TPS", 124, PwB, &Mail},
    {17, "CCR", "CCR", K, DB, "IDX017.TPS", 106, None, &CCRFile},
    {18, "SaveFile", "IMP", K, CFG, "IDX018.TPS", 8, None, &SaveFile},
    {19, "CCT", "CCT", K, TMP, "IDX019.TPS", 106, None, &CCTFile},
    {20, "CCO", "CCO", X, SRC, nullptr, 191, None, &CCOFile},
    {21, "CMA", "CMA", X, SRC, nullptr, 146, None, &CMAFile},
    {22, "DbRef", "REF", D, DB, "IDX022.DAT", 765, None, &DbRef},
    {23, "PLINK", "PLI", K, DB, "IDX023.TPS", 104, None, &PLINK},
    {24, "TempID", "TID", K, TMP, "IDX024.TPS", 64, None, &TempID},
    {25, "MsgString", "MST", K, DB, "IDX025.TPS", 64, None, &MsgString},
    {26, "Task", "TAS", K, CFG, "IDX026.TPS", 96, None, &Task},
    {27, "BatchFile", "FLI", K, CFG, "IDX027.TPS", 104, None, &BatchFile},
    {28, "WordList", "WOR", D, WI, "IDX028.DAT", 48, None, &WordList},
    {29, "MasIdx", "MAS", K, WI, "IDX029.TPS", 8, None, &MasIdx},
    {30, "StopWords", "STO", K, CFG, "IDX030.TPS", 40, None, &StopWords},
    {31, "TOC", "TOC", B, SRC, nullptr, 10000, None, &TOCFile},
    {32, "Search", "SEA", K, TMP, "IDX032.TPS", 4, None, &Search},
    {33, "Purge", "PUR", D, WI, "IDX033.DAT", 8, None, &Purge},
    {34, "Batch", "BAT", K, CFG, "IDX034.TPS", 177, None, &Batch},
    {35, "TaskBatch", "TIM", K, CFG, "IDX035.TPS", 13, None, &TaskBatch},
    {39, "WordSets", "WD", K, WI, "IDX039.TPS", 44, None, &WordSets},
    {40, "OUI", "OUI", X, SRC, nullptr, 369, None, &OUIFile},
    {41, "TaskLog", "TLO", K, CFG, "IDX041.TPS", 25, None, &TaskLog},
    {42, "TaskLogItem", "TLI", K, CFG, "IDX042.TPS", 29, None, &TaskLogItem},
    {43, "Neo", "NEO", K, CFG, "IDX043.TPS", 104, PwA, &Neo},
};

}  // namespace

const TableEntry* TableCatalogue(int number) {
    const auto* it = std::find_if(std::begin(kCatalogue), std::end(kCatalogue),
                                  [number](const TableEntry& e) { return e.number == number; });
    return it == std::end(kCatalogue) ? nullptr : it;
}
