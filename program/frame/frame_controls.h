#pragma once
// The control numbers of the application frame's menus and toolbar. Other windows switch the
// navigation buttons by these numbers as if they were their own (see runtime/ui/window.h).

namespace frame {

enum Control : int {
    // File
    kChangeDatabase = -1,
    kImportWizard = -2,
    kPreferences = -3,
    kMergeDatabases = -4,
    kRebuildUtility = -5,
    kMailDatabaseSetup = -6,
    kTaskManager = -7,  // submenu
    kDefineImportProcedures = -8,
    kScheduleTasks = -9,
    kShowTaskLog = -10,
    kWordIndexWizard = -11,
    kPrintSetup = -12,
    kExit = -13,
    // Persons (texts by database type)
    kPersonsMenu = -14,
    kBrowsePersons = -15,
    kMergePersons = -16,
    kExportAddressBook = -17,
    // Messages
    kMessagesMenu = -18,
    kBrowseMessages = -19,
    kCountMessages = -20,
    kPurgeMessages = -21,
    kStandardSearch = -22,
    kProfessionalSearch = -23,
    kClassifyMenu = -24,  // submenu
    kTopics = -25,
    kAttachTopics = -26,
    kClassifySets = -27,
    kMessageStatus = -28,
    kExportMessages = -29,
    kPrintMessages = -30,
    kCopyToClipboard = -31,
    kThreadTree = -32,
    // Indexing
    kIndexingMenu = -33,
    kIndexedWords = -34,
    kNonIndexedWords = -35,
    kBuildWordIndex = -36,
    kWordIndexStatus = -37,
    // Help
    kHelpContents = -38,
    kHelpSearch = -39,
    kHelpOnHelp = -40,
    kWhatIsNew = -41,
    kSupport = -43,
    kAbout = -44,
    kTaskRetry = -45,  // hidden: the retry target of a scheduled step
    // Toolbar
    kImportButton = -46,
    kDatabaseButton = -47,
    kPreferencesButton = -48,
    kTasksButton = -49,
    kPersonsButton = -50,
    kMergePersonsButton = -51,
    kAddressBookButton = -52,
    kCountButton = -53,
    kPurgeButton = -54,
    kClassifyButton = -55,
    kExportButton = -56,
    kPrintButton = -57,
    kCopyButton = -58,
    kIndexedWordsButton = -59,
    kBuildIndexButton = -60,
    kSearchButton = -61,
    kProSearchButton = -62,
    kExitButton = -63,
    // Menus without numbers of their own in the system; kept clear of the ranges switched above.
    kFileMenu = -70,
    kWindowMenu = -71,
    kHelpMenu = -72,
    kToolbar = -73,
    // Navigation buttons of the message browse, forwarded to the active window.
    kPrevFilter = 2000,
    kFilterByRow = 2001,
    kNextFilter = 2002,
    kLastPage = 2004,
    kFirstPage = 2005,
    kNextPage = 2006,
    kPriorPage = 2007,
    kNextRecord = 2008,
    kPriorRecord = 2009,
    kFirstForwarded = 2000,
    kLastForwarded = 2012,
};

// The status-bar zones.
constexpr int kZoneMessage = 1;
constexpr int kZoneDate = 3;
constexpr int kZoneTime = 4;

}  // namespace frame
