#pragma once
// The preferences as the preferences window edits them: every item of the general and display
// settings, the directories and the word-index top directory in their display form, loaded from
// and stored into the settings store. Private to library/setup and its tests.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "library/setup/setup.h"
#include "runtime/core/queue.h"
#include "runtime/core/str.h"

namespace qy::setup {

// The controls of the preferences window.
enum PanelControl {
    kUpSheet = 1,
    kUpOk,
    kUpTabDefaults = 10,
    kUpDefaultDb,
    kUpDefaultDbLookup,
    kUpMessageTab,
    kUpMailDb,
    kUpMailTab,
    kUpFileType,
    kUpImportPath,
    kUpImportPathButton,
    kUpTabDirectories = 30,
    kUpTempDir,
    kUpTempDirButton,
    kUpTempText,
    kUpFileDir,
    kUpFileDirButton,
    kUpFileText,
    kUpIndexDir,
    kUpIndexDirButton,
    kUpIndexText,
    kUpTabColors = 50,
    kUpTabColorButton,
    kUpReadOnlySample,
    kUpReadOnlyButton,
    kUpNormalLine,
    kUpKeepLine,
    kUpKeepButton,
    kUpDeleteLine,
    kUpDeleteButton,
    kUpSampleSheet,
    kUpSampleTab1,
    kUpSampleTab2,
    kUpSampleTab3,
    kUpSampleTab4,
    kUpSampleSheetText,
    kUpTabFonts = 70,
    kUpListSample,
    kUpListFontButton,
    kUpTreeFontButton,
    kUpEntrySample,
    kUpEntryFontButton,
    kUpTextSample,
    kUpTextFontButton,
    kUpTreeSample,
    kUpTabTree = 90,
    kUpTreeFormat,
    kUpTreeStrategy,
    kUpTreeSeparate,
    kUpTreeWithBrowse,
    kUpFloating,
    kUpTabTasks = 110,
    kUpExitAfterTask,
    kUpTaskFrom,
    kUpTaskTo,
    kUpTasksOff,
    kUpTasksText,
    kUpTabOptimize = 130,
    kUpSpeedFirst,  // five option groups of seven radios follow
    kUpShowTime = kUpSpeedFirst + 45,
    kUpTabMisc = 190,
    kUpDelay,
    kUpShowTips,
    kUpDate,
    kUpTime,
    kUpOpenMaximized,
    kUpResetDefaults,
};

// A drop list's text and the number the settings store keeps for it.
struct ListChoice {
    std::string_view text;
    std::int32_t number;
};
std::span<const ListChoice> MessageTabChoices();  // display 38
std::span<const ListChoice> MailTabChoices();     // display 39
std::span<const ListChoice> TreeFormatChoices();  // general 16
std::span<const ListChoice> DateChoices();        // general 10
std::span<const ListChoice> TimeChoices();        // general 13
// The number of `text` in `choices`, or `otherwise` when it is not there.
std::int32_t ChoiceNumber(std::span<const ListChoice> choices, std::string_view text, std::int32_t otherwise);
std::string_view ChoiceText(std::span<const ListChoice> choices, std::int32_t number);
// A drop list's fixed rows ("A|B|C"): the choices' texts, or the names of the file types in order.
std::string DropRows(std::span<const ListChoice> choices);
std::string DropRows(FileTypeQueue& types);

struct PrefFont {
    rt::Str<20> face;
    std::int32_t size = 0;
};

struct Preferences {
    // Defaults
    std::uint32_t defaultDb = 0;  // general 6
    rt::Str<100> defaultDbName;
    std::uint32_t mailDb = 0;  // general 19
    rt::Str<100> mailDbName;
    rt::Str<20> messageTab;  // display 38
    rt::Str<20> mailTab;     // display 39
    std::int32_t messageTabNumber = 1, mailTabNumber = 1;
    rt::Str<22> typeName;  // general 12
    std::uint32_t typeCode = 17;
    FileTypeQueue types;
    rt::Str<254> importPath;  // general 14
    // Directories
    rt::Str<254> tempDir, fileDir, indexDir;  // AutoPath 17, 18, WSVars 44
    // Colors (Windows RGB values)
    std::int32_t tabColor = 0, readOnlyColor = 0, keepColor = 0, deleteColor = 0;  // 22, 23, 24, 25
    // Fonts
    PrefFont listFont, treeFont, entryFont, textFont;  // 33, 36, 35, 34
    // Thread Tree
    rt::Str<40> treeFormat;  // general 16
    std::int32_t treeFormatNumber = 2;
    std::int32_t treeSeparate = 0;  // display 40
    std::uint8_t floating = 0;      // 37
    // Tasks
    std::uint8_t exitAfterTask = 0;         // 57
    std::int32_t taskFrom = 0, taskTo = 0;  // 46, 47
    std::uint8_t tasksOff = 0;              // 48
    // Optimize
    std::int32_t speeds[5] = {4, 4, 4, 4, 4};  // 26 to 30
    std::int32_t showTime = 0;                 // 32
    // Miscellaneous
    double delay = 1.5;         // general 3, in seconds
    std::uint8_t showTips = 1;  // general 2: 1 ticked
    rt::Str<20> dateText;       // general 10
    rt::Str<20> timeText;       // general 13
    std::int32_t dateNumber = 17, timeNumber = 7;
    std::uint8_t openMaximized = 1;  // display 42 = 1 - the box
};

// Every item as the settings store holds it now, with the directories in use.
void LoadPreferences(Preferences& p);

// Stores every item and saves the groups. The directories are tested first: an empty or relative
// one, or one longer than the store holds, is refused, and a changed one is made when missing;
// then nothing is stored and `why` says what is wrong. True when stored.
bool StorePreferences(Preferences& p, std::string& why);

// To may follow From: no From, or To not earlier.
bool TaskPeriodAccepted(std::int32_t from, std::int32_t to);

// The display picture of a time format (general 13), as SetTime gives it for the stored item;
// here for a choice not yet stored.
std::string TimePicture(std::int32_t timeFormat);

// A row of the sample thread tree. ICON 1 is "~File.ico" (the top row), 2 "~Folder.ico".
struct SampleTreeRow {
    rt::Str<60> TEXT;
    std::int32_t ICON = 0;
    std::int32_t LEVEL = 0;
};
// The sample tree as a thread tree of format `treeFormat` (general 16) shows it, its dates in
// date format `dateFormat` (general 10) with a two-digit day and month as the thread tree writes
// them: an empty top row, then four senders, each a level deeper than the one before.
void BuildSampleTree(rt::Queue<SampleTreeRow>& tree, std::int32_t treeFormat, std::int32_t dateFormat);

}  // namespace qy::setup
