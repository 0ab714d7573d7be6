// The preferences loaded from and stored into the settings store.

#include "library/setup/user_panel.h"

#include <filesystem>
#include <system_error>

#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/picture.h"
#include "runtime/core/str.h"
#include "runtime/sys/path.h"
#include "runtime/ui/ui.h"

namespace qy::setup {

namespace {

// In all these tables the number goes into the settings store and the text is what the user picks.
// The number is not the row's position: "yyyy-mm-dd" is the third date but is stored as 10.
constexpr ListChoice kMessageTabs[] = {{"By MsgNmbr", 1}, {"By Thread", 2},   {"By Section", 3},
                                       {"By Sender", 4},  {"By Receiver", 5}, {"By MsgDate", 6}};
constexpr ListChoice kMailTabs[] = {
    {"By Date", 1}, {"By Subject", 2}, {"By MailPartner", 3}, {"By Sender", 4}, {"By Receiver", 5}};
constexpr ListChoice kTreeFormats[] = {{"SenderName", 1},
                                       {"SenderName MsgNumber", 2},
                                       {"SenderName MsgDate", 3},
                                       {"SenderName MsgNumber MsgDate", 4},
                                       {"SenderName MsgDate MsgNumber", 5}};
constexpr ListChoice kDates[] = {
    {"mm-dd-yyyy", 2}, {"dd-mm-yyyy", 6}, {"yyyy-mm-dd", 10}, {"Windows setting", 17}};
constexpr ListChoice kTimes[] = {{"hh:mm", 1}, {"hh:mmXM", 3}, {"Windows setting", 7}};

// What the settings store holds of a directory.
constexpr std::size_t kStoredPath = 100;

// `Konfig` takes an action first: 3 reads and 2 writes a general item, 8 reads and 7 writes a
// display item. The value starts at 0, so that is the result if the call leaves it untouched.
std::int32_t general(std::uint8_t item) {
    std::int32_t v = 0;
    Konfig(3, item, v);
    return v;
}
std::int32_t display(std::uint8_t item) {
    std::int32_t v = 0;
    Konfig(8, item, v);
    return v;
}
void setGeneral(std::uint8_t item, std::int32_t v) { Konfig(2, item, v); }
void setDisplay(std::uint8_t item, std::int32_t v) { Konfig(7, item, v); }
// A font's size and face share one item, so they are read and written together.
void loadFont(std::uint8_t item, PrefFont& f) { Konfig(8, item, f.size, f.face); }
void storeFont(std::uint8_t item, PrefFont& f) { Konfig(7, item, f.size, f.face); }

// The refusal of a directory entry, or "" when it may be stored.
std::string refusal(std::string_view label, std::string_view value, bool mayBeEmpty) {
    const std::string dir = rt::CLIP(value);
    if (dir.empty()) return mayBeEmpty ? "" : std::string(label) + ": a directory must be given.";
    if (!rt::sys::isAbsolute(dir)) return std::string(label) + ": " + dir + " is not a full path.";
    // The entry fields hold 254 characters, more than the store does. A path of exactly 100 passes
    // and one of 101 is refused, so a path is never cut when stored.
    if (dir.size() > kStoredPath)
        return std::string(label) + ": the directory is longer than " + std::to_string(kStoredPath) +
               " characters.";
    return "";
}

// A changed directory made when it is missing; false with `why` when it cannot be.
bool ensure(std::string_view value, std::string_view inUse, std::string& why) {
    const std::string dir = rt::CLIP(value);
    // The directory already in use is accepted without looking at the disk, and a change of case
    // alone does not count as a change.
    if (rt::UPPER(dir) == rt::UPPER(rt::CLIP(inUse))) return true;
    std::error_code ec;
    const std::string os = rt::sys::osPath(dir);
    if (std::filesystem::is_directory(os, ec)) return true;
    // Missing parent directories are made too. The `error_code` overloads report failure without
    // throwing, and the second `is_directory` test settles whether the directory is really there.
    std::filesystem::create_directories(os, ec);
    if (!ec && std::filesystem::is_directory(os, ec)) return true;
    why = "The directory " + dir + " could not be created.";
    return false;
}

}  // namespace

std::span<const ListChoice> MessageTabChoices() { return kMessageTabs; }
std::span<const ListChoice> MailTabChoices() { return kMailTabs; }
std::span<const ListChoice> TreeFormatChoices() { return kTreeFormats; }
std::span<const ListChoice> DateChoices() { return kDates; }
std::span<const ListChoice> TimeChoices() { return kTimes; }

// The match is exact, including case, once trailing blanks are clipped. Callers pass the loaded
// number as `otherwise`, so a stored number missing from the table survives: a date format of 3
// shows as blank text, and storing that blank text writes 3 back.
std::int32_t ChoiceNumber(std::span<const ListChoice> choices, std::string_view text,
                          std::int32_t otherwise) {
    const std::string t = rt::CLIP(text);
    for (const ListChoice& c : choices)
        if (c.text == t) return c.number;
    return otherwise;
}

std::string_view ChoiceText(std::span<const ListChoice> choices, std::int32_t number) {
    for (const ListChoice& c : choices)
        if (c.number == number) return c.text;
    return {};
}

// The separator goes only between texts, so the time choices give "hh:mm|hh:mmXM|Windows setting".
std::string DropRows(std::span<const ListChoice> choices) {
    std::string all;
    for (const ListChoice& c : choices) all += (all.empty() ? "" : "|") + std::string(c.text);
    return all;
}

std::string DropRows(FileTypeQueue& types) {
    std::string all;
    for (std::size_t i = 1; i <= types.records(); ++i) {
        // Queue rows count from 1, and `get` copies each into `types.buf`, which is left holding
        // the last row.
        types.get(i);
        all += (all.empty() ? "" : "|") + rt::CLIP(types.buf.TYPESTRING.view());
    }
    return all;
}

// Equal times pass. With no From any To passes, but a From of 900 with To left at 0 is refused.
bool TaskPeriodAccepted(std::int32_t from, std::int32_t to) { return from == 0 || to >= from; }

std::string TimePicture(std::int32_t timeFormat) { return "@T" + std::to_string(timeFormat); }

void BuildSampleTree(rt::Queue<SampleTreeRow>& tree, std::int32_t treeFormat, std::int32_t dateFormat) {
    struct Sender {
        const char* name;
        long number;
        long day;
    };
    static constexpr Sender kSenders[] = {{"Mr White", 123456, 71200},
                                          {"Mr Blue", 123457, 71201},
                                          {"Mr Brown", 123458, 71201},
                                          {"Mr Black", 123459, 71203}};
    // Format 1 shows the name alone, 2 adds the number and 3 the date. Formats 4 and 5 show both
    // and differ only in their order.
    const bool number = treeFormat == 2 || treeFormat == 4 || treeFormat == 5;
    const bool date = treeFormat >= 3 && treeFormat <= 5;
    const bool dateFirst = treeFormat == 5;
    // The desktop's short date brings its own separator; the others fill the first part with a zero.
    const std::string picture = dateFormat == 17 ? "@D17" : "@D0" + std::to_string(dateFormat) + "-";
    tree.free();
    // The buffer is cleared so that the top row has no text left from an earlier build.
    tree.buf = SampleTreeRow{};
    tree.buf.ICON = 1;
    tree.buf.LEVEL = 1;
    tree.add();
    std::int32_t level = 1;
    for (const Sender& s : kSenders) {
        const std::string n = number ? " " + std::to_string(s.number) : "";
        const std::string d = date ? " " + rt::CLIP(rt::FORMAT(s.day, picture)) : "";
        // Each part brings its own leading space, so a part left out leaves no gap. Format 2 gives
        // "Mr White 123456".
        tree.buf.TEXT = std::string(s.name) + (dateFirst ? d + n : n + d);
        tree.buf.ICON = 2;
        // Raised before use: the top row is level 1, so the four senders get levels 2 to 5.
        tree.buf.LEVEL = ++level;
        tree.add();
    }
}

void LoadPreferences(Preferences& p) {
    // Only a stored 1 means ticked. `StorePreferences` writes 2, not 0, for an unticked box.
    p.showTips = general(2) == 1 ? 1 : 0;
    // Kept in tenths of a second: a stored 15 becomes 1.5.
    p.delay = general(3) / 10.0;
    p.defaultDb = static_cast<std::uint32_t>(general(6));
    p.defaultDbName = "";
    OP_CLOSE(1, TABLE::Forums);
    if (p.defaultDb != 0) {
        // Looking up the name overwrites the global `FOR` record. If the database is not found,
        // the name stays blank but `defaultDb` keeps its number.
        FOR = ForumsBuffer{};
        FOR.ID = p.defaultDb;
        Forums.get(ForumsBuffer::ForumKey);
        if (rt::errorCode() == 0) p.defaultDbName = FOR.DESCRIPTION;
    }
    p.mailDb = static_cast<std::uint32_t>(general(19));
    p.mailDbName = "";
    if (p.mailDb != 0) {
        FOR = ForumsBuffer{};
        FOR.ID = p.mailDb;
        Forums.get(ForumsBuffer::ForumKey);
        // The name is shown only for a database of type 2. Otherwise it stays blank, while
        // `mailDb` keeps the number and is stored again as it is.
        if (rt::errorCode() == 0 && FOR.TYPE == 2) p.mailDbName = FOR.DESCRIPTION;
    }
    OP_CLOSE(0, TABLE::Forums);
    p.dateNumber = general(10);
    p.timeNumber = general(13);
    p.dateText = ChoiceText(kDates, p.dateNumber);
    p.timeText = ChoiceText(kTimes, p.timeNumber);
    p.typeCode = static_cast<std::uint32_t>(general(12));
    FillFileTypes(p.typeCode, p.typeName, p.types);
    // Only the name falls back here, not `typeCode`. On storing, the name is looked up in `types`,
    // so if it is listed there, its number replaces the loaded code.
    if (p.typeName.blank()) p.typeName = "WinCIM";
    p.types.sort(rt::asc(&FileTypeRow::TYPESTRING));
    p.messageTabNumber = display(38);
    p.mailTabNumber = display(39);
    p.messageTab = ChoiceText(kMessageTabs, p.messageTabNumber);
    p.mailTab = ChoiceText(kMailTabs, p.mailTabNumber);
    p.treeSeparate = display(40);
    p.taskFrom = display(46);
    p.taskTo = display(47);
    p.tasksOff = display(48) != 0 ? 1 : 0;
    // The store keeps the opposite of the box: 0 is ticked, and any other value is not.
    p.openMaximized = display(42) == 0 ? 1 : 0;
    // Item 14 is a text item; its numeric part is not used.
    std::int32_t unused = 0;
    Konfig(3, 14, unused, p.importPath);
    p.treeFormatNumber = general(16);
    p.treeFormat = ChoiceText(kTreeFormats, p.treeFormatNumber);
    p.floating = display(37) != 0 ? 1 : 0;
    p.exitAfterTask = display(57) != 0 ? 1 : 0;
    loadFont(33, p.listFont);
    loadFont(35, p.entryFont);
    loadFont(34, p.textFont);
    loadFont(36, p.treeFont);
    // These two come from the values in use, not from the store. The index directory is read from
    // the store and falls back to the one in use when blank.
    p.tempDir = Mem.TempDir;
    p.fileDir = Mem.FileDir;
    WSVars(3, 44, p.indexDir);
    if (p.indexDir.blank()) p.indexDir = MasIdxPath;
    p.readOnlyColor = display(23);
    p.keepColor = display(24);
    p.deleteColor = display(25);
    p.tabColor = display(22);
    for (int i = 0; i < 5; ++i) p.speeds[i] = display(static_cast<std::uint8_t>(26 + i));
    p.showTime = display(32);
}

bool StorePreferences(Preferences& p, std::string& why) {
    // Nothing is stored unless every directory may be.
    struct Dir {
        std::string_view label;
        const rt::Str<254>& value;
        std::string inUse;
        bool mayBeEmpty;
    };
    const rt::Str<254> indexInUse = MasIdxPath;
    // The import path is given as its own `inUse` value, so `ensure` accepts it at once: its form
    // is tested, but it is never created. The other three are compared with the directories now in
    // use.
    const Dir dirs[] = {
        {"Default path to import files", p.importPath, rt::CLIP(p.importPath.view()), true},
        {"Directory for temporary import files", p.tempDir, Mem.TempDir.str(), false},
        {"Top directory for database files", p.fileDir, Mem.FileDir.str(), false},
        {"Top directory for Lexiscan index files", p.indexDir, indexInUse.str(), false},
    };
    // All entries are tested before any directory is made, so a bad last entry does not leave new
    // directories behind for the earlier ones.
    for (const Dir& d : dirs) {
        why = refusal(d.label, d.value.view(), d.mayBeEmpty);
        if (!why.empty()) return false;
    }
    for (const Dir& d : dirs) {
        // Only the import path can be blank here, as the first loop has refused the others.
        if (d.value.blank()) continue;
        if (!ensure(d.value.view(), d.inUse, why)) return false;
    }

    setGeneral(2, p.showTips ? 1 : 2);
    // Applies the choice to the running program at once, besides storing it.
    rt::setProp(rt::kSystem, 0, rt::prop::Tips, p.showTips ? 1 : 0);
    // Adding 0.5 rounds to the nearest tenth, since the cast alone would cut off a product falling
    // just below a whole number: 1.5 gives 15.5, stored as 15.
    setGeneral(3, static_cast<std::int32_t>(p.delay * 10 + 0.5));
    setGeneral(6, static_cast<std::int32_t>(p.defaultDb));
    setGeneral(10, ChoiceNumber(kDates, p.dateText.view(), p.dateNumber));
    setGeneral(13, ChoiceNumber(kTimes, p.timeText.view(), p.timeNumber));
    // Starts from the loaded code, which is kept when the name matches no row.
    std::int32_t type = static_cast<std::int32_t>(p.typeCode);
    for (std::size_t i = 1; i <= p.types.records(); ++i) {
        p.types.get(i);
        if (rt::CLIP(p.types.buf.TYPESTRING.view()) == rt::CLIP(p.typeName.view()))
            type = p.types.buf.TYPENUMBER;
    }
    setGeneral(12, type);
    setDisplay(38, ChoiceNumber(kMessageTabs, p.messageTab.view(), p.messageTabNumber));
    setDisplay(39, ChoiceNumber(kMailTabs, p.mailTab.view(), p.mailTabNumber));
    std::int32_t unused = 0;
    Konfig(2, 14, unused, p.importPath);
    setGeneral(19, static_cast<std::int32_t>(p.mailDb));

    // The store's copy goes through a 100-character field, which `refusal` has made sure is long
    // enough. The value in use is set from the full field right after, so that the running program
    // and the store agree.
    rt::Str<100> stored = p.tempDir.view();
    AutoPath(2, 17, stored);
    Mem.TempDir = p.tempDir;
    stored = p.fileDir.view();
    AutoPath(2, 18, stored);
    Mem.FileDir = p.fileDir;
    stored = p.indexDir.view();
    WSVars(2, 44, stored);
    MasIdxPath = p.indexDir;

    setDisplay(37, p.floating);
    setDisplay(40, p.treeSeparate);
    setDisplay(46, p.taskFrom);
    setDisplay(47, p.taskTo);
    setDisplay(48, p.tasksOff);
    setDisplay(42, 1 - p.openMaximized);
    setDisplay(57, p.exitAfterTask);
    storeFont(33, p.listFont);
    storeFont(35, p.entryFont);
    storeFont(34, p.textFont);
    storeFont(36, p.treeFont);
    setDisplay(23, p.readOnlyColor);
    setDisplay(24, p.keepColor);
    setDisplay(25, p.deleteColor);
    setDisplay(22, p.tabColor);
    // The five speeds take items 26 to 30, in the same order as they are loaded.
    for (int i = 0; i < 5; ++i) setDisplay(static_cast<std::uint8_t>(26 + i), p.speeds[i]);
    setDisplay(32, p.showTime);
    SpeedVal(2);
    setGeneral(16, ChoiceNumber(kTreeFormats, p.treeFormat.view(), p.treeFormatNumber));

    // These calls save the groups, so they must follow every item set above; an item set after
    // them would miss this save.
    Konfig(4);
    Konfig(9);
    AutoPath(4);
    WSVars(4);
    why.clear();
    return true;
}

}  // namespace qy::setup
