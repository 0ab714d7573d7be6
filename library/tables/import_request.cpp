#include "library/tables/import_request.h"

rt::Str<22> ImpFileType;
std::uint8_t ImpSelMethod = 0;
rt::Str<254> ImpPath;
rt::Str<254> ImpMasks;
rt::Str<64000> ImpFileNames;
std::uint8_t ImpMailMsg = 0;
std::uint8_t ImpForumMsg = 0;
std::uint8_t ImpNewsMsg = 0;
std::uint8_t ImpNoMessages = 0;
std::uint8_t ImpReimport = 0;
std::uint32_t ImpMailTopic = 0;
rt::Str<100> ImpTargetName;
std::uint8_t ImpTargetKind = 0;
std::uint8_t ImpSaveSession = 0;
