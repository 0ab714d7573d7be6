#pragma once
// The import request: what the Import Wizard (or a scheduled run's procedure) hands to the import
// process and its readers. One request at a time, process-wide and without a lock of its own: the
// wizard writes all of it before it starts the import thread, and only one import runs at a time.
// Loading the library clears it; each request overwrites the last.
//
// Texts are blank padded; the import compares them without their trailing blanks.

#include <cstdint>

#include "runtime/core/str.h"

// The name of the file type as the file-type table writes it ("WinCIM", "NavCIS 1.7x-"); the
// import chooses its reader by this name, case-sensitively.
extern rt::Str<22> ImpFileType;
// How the input files are chosen: 0 every file that a mask matches in ImpPath and every directory
// below it, 1 those of ImpPath alone, 2 the files named in ImpFileNames, all in ImpPath.
extern std::uint8_t ImpSelMethod;
// The directory of the input files (the top one for method 0); the import overwrites it with each
// directory in turn.
extern rt::Str<254> ImpPath;
// File masks separated by ";" (methods 0 and 1), "*.MSG;*.OLD".
extern rt::Str<254> ImpMasks;
// File names without directory, separated by ";" (method 2); for methods 0 and 1 ListDirFiles
// fills it for each directory.
extern rt::Str<64000> ImpFileNames;
// 1 when mail, forum or newsgroup messages are imported; 0 makes the readers skip that kind.
extern std::uint8_t ImpMailMsg;
extern std::uint8_t ImpForumMsg;
extern std::uint8_t ImpNewsMsg;
// 2: create the target databases only, store no message.
extern std::uint8_t ImpNoMessages;
// 1: forum messages imported before are stored again.
extern std::uint8_t ImpReimport;
// The topic (COD.ID) linked to every imported mail; 0 for none.
extern std::uint32_t ImpMailTopic;
// The target database of the formats whose files do not name their forum or mailbox, and its
// kind: 1 forum database, 2 mail database.
extern rt::Str<100> ImpTargetName;
extern std::uint8_t ImpTargetKind;
// The wizard's "Save this session for use in the Task Manager" box.
extern std::uint8_t ImpSaveSession;
