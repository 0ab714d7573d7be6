#pragma once
// The description of a fixed-record (".DAT") file as the keyword scan reads it byte by byte:
// where its records start, how long one is, how many there are and where its string fields lie.
// The word finder reads the word list this way instead of through the record driver.
//
// Every value of the header is checked against the bytes present before anything uses it, so a
// damaged or hostile file gives the "Error Reading Header" box, never a read outside the file or
// outside a record.

#include <cstdint>
#include <string>

#include "runtime/core/queue.h"
#include "runtime/core/str.h"
#include "runtime/file/file.h"

struct DatFileDesc {
    std::string CSEARCHFILE;  // the operating-system name of the file
    std::int32_t DATAOFFSET = 0;
    std::uint16_t RECLEN = 0;
    std::int32_t HASMEMO = 0;
    std::string CMEMOFILE;
    std::uint32_t NUMRECS = 0;  // live records, as the header counts them
    std::int32_t RECBUFFADDR = 0;
    rt::Str<14> FILEPRE;
    std::int16_t ISOEM = 0;
    std::int16_t ASSELECT = 0;
    std::uint32_t MAXRECS = 0;
    std::uint32_t MAXBUFFERSIZE = 0;
};

// One string field of the record.
struct DatFieldQRow {
    rt::Str<16> FLDNAME;
    rt::Str<28> DIMSTR;
    std::uint8_t FLDTYPE = 0;
    std::uint16_t FOFFSET = 0;  // 1-based position in the whole record, its 5-byte header included
    std::uint16_t FLDLEN = 0;   // length minus 1
    std::uint16_t ARRAYNUM = 0;
};

struct DatArrayQRow {
    std::uint16_t ARRAYNUM = 0;
    std::uint16_t DIMNUM = 0;
    std::uint16_t MAXDIM = 0;
    std::uint16_t DIMLEN = 0;
};

namespace qy::wordindex {
constexpr std::uint32_t kScanBlockBytes = 655350;
}

// Reads the header of the table's current file into `desc` and appends its string fields to
// `fields` (and the array dimensions to `arrays` when given). 1 when read, else 0 after a box.
// A field of an array gives one row per element, DIMSTR naming it ("[3]").
std::uint8_t ReadDatHeader(rt::File& table, rt::Queue<DatFieldQRow>& fields, DatFileDesc& desc,
                           rt::Queue<DatArrayQRow>* arrays = nullptr);

// Takes the table's current file name and the header's record count again (after a database
// switch). The layout kept from the first read must still fit the file: a different record
// length or data offset answers 0, as a missing or unreadable file does.
std::uint8_t RefreshDatHeader(rt::File& table, DatFileDesc& desc);
