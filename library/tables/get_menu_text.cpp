// The instruction pages of the wizards, the task and procedure forms, the preferences, the
// indexing window, the mail database form and the rebuild utility. Each page is the text its
// window shows in its read-only instructions box; CR LF separate the paragraphs and count as two
// characters, as the box counts them.

#include <cstdint>
#include <string_view>

#include "library/tables/window_services.h"

namespace {

// One row of the page table. The rows are initialised by position, so the number must stay in
// front of the text. The literals that make up a text are joined by the compiler with nothing
// between them, so each piece has to bring its own blank at the end or its own CR LF; a forgotten
// blank runs two words together on the page.
struct InstructionPage {
    // The key by which the page is asked for, not its place in the table. The two differ after the
    // first gap: page 8 is the eighth row, at index 7, page 15 is at index 13, and page 41, the
    // last, is at index 37. Indexing the table with the number would therefore give wrong pages
    // from 7 on and run past the end for 38 and above.
    std::uint8_t number;
    // Only a view of the string literal, which lives as long as the program, so the row owns
    // nothing and needs no cleanup. The length is taken from the literal up to its first null
    // character, so a text must not contain one. Every page has to fit the 2500 characters of the
    // string that GetMenuText returns, with each line break counted as two; keep this in mind when
    // lengthening one of the long pages.
    std::string_view text;
};

// A number without a row here (7, 14, 39, 40, above 41) has a blank page.
constexpr InstructionPage kPages[] = {
    {0,
     "With this Wizard you can easily import messages to the Quillery databases from the files of "
     "your mail program, your newsreader or your CompuServe offline reader. The Wizard takes you "
     "through a few short steps:\r\n"
     "\r\n"
     "1. Choose the type of the message files you want to import.\r\n"
     "2. Choose which kinds of messages to import (mail, forum or newsgroup messages) and the "
     "databases they go to.\r\n"
     "3. Choose how the files are selected: single files, all files of one directory, or all files "
     "of a directory tree.\r\n"
     "4. Select the directory or the files.\r\n"
     "5. Set the import options and press Start.\r\n"
     "\r\n"
     "The Wizard starts with the defaults of the User Preferences. Forum and newsgroup databases are "
     "created automatically when the files name their forum or newsgroup. Messages that have been "
     "imported before are recognised and skipped, so you may import the same files again without "
     "getting duplicates.\r\n"
     "\r\n"
     "Tick the box below to save your choices as a predefined import procedure, which the Task "
     "Manager can run later. Press Next to begin."},
    {1,
     "Choose the kind of message file(s) that you want to import from the list below and press Next "
     "to go on."},
    {2,
     "Quillery can import three types of messages: mail messages, CompuServe forum messages and "
     "newsgroup messages. The files of the type you have chosen do not tell which forum or mailbox "
     "their messages come from, so you must tell Quillery where to store them. All messages of one "
     "import go to one database, either a mail database or a forum database.\r\n"
     "\r\n"
     "To import mail messages, tick \"Mail import to:\" and enter the name of the mail database, or "
     "press the lookup button next to the entry to choose it from the list of your mail databases. "
     "It is enough to type the first letters of the name; when they fit more than one database, the "
     "list is shown. The mail database decides which mails were received and which were sent: its "
     "default address and alternative addresses are compared with the addresses of every mail.\r\n"
     "\r\n"
     "To import forum messages, tick \"Forum message import to:\" and enter the name of the CompuServe "
     "forum, or press the lookup button to choose the forum database from the list. Only one of the "
     "two boxes can be ticked at a time: ticking one clears the other, together with the database "
     "chosen for it.\r\n"
     "\r\n"
     "Newsgroup messages cannot be imported from files of this type, and all messages of the files "
     "are imported. If you need to import the same files into another database, run the Wizard again "
     "and choose the other database.\r\n"
     "\r\n"
     "Take care to choose the database that the files really belong to: Quillery cannot tell from "
     "the files themselves, and messages stored in the wrong database have to be marked for deletion "
     "and purged. Press Next when the target database is chosen."},
    {3,
     "You can import selected message files or all message files of a directory. Directory selection "
     "imports every file of one directory that has an extension of the file type; directory tree "
     "selection searches the directories below it too. With file selection you pick the files "
     "yourself."},
    {4,
     "Push the Select button to choose the Message and Mail files that you want to import, then "
     "press Next to go to the last step."},
    {5,
     "Push the Select button to choose a directory from which all files with the extensions shown "
     "below will be imported, then press Next to go on."},
    {6,
     "Normally already imported Newsgroup and Forum messages are not reimported. Quillery keeps a "
     "list of the forum messages it has imported into each database and skips them the next time. "
     "Tick \"Allow reimport\" to store such messages again, for example when a message was changed "
     "after the first import.\r\n"
     "\r\n"
     "Mail messages can be linked to a topic of the mail database as they are imported: tick \"Attach "
     "a topic to all imported mail messages\" and enter the topic, or choose it with the lookup "
     "button.\r\n"
     "\r\n"
     "Press Start to begin the import. A progress window shows how far the import has come."},
    {8,
     "This procedure merges one Mail database with another, one Newsgroup database with another or "
     "one Forum database with another. It is meant for the case where the messages of one mailbox, "
     "one newsgroup or one forum have been imported into several databases.\r\n"
     "\r\n"
     "Enter the database to merge from in the upper field and the database to merge into in the "
     "lower field, or choose them with the lookup buttons. Both databases must be of the same kind. "
     "Press Start to copy every message of the first database into the second. Sections, threads and "
     "persons are merged along with the messages.\r\n"
     "\r\n"
     "When two forum messages have the same message number, only one of them remains in the target "
     "database. Both databases remain after the merge: check the result, and then remove the "
     "database you merged from in the database list if you no longer need it."},
    {9,
     "Quillery can handle any number of mail databases so you can keep the mail of each mailbox or "
     "each person in a database of its own. Every mail database has an owner, the person whose mail "
     "it holds, and a default mail address that belongs to this owner.\r\n"
     "\r\n"
     "When mail is imported, the addresses in every mail are compared with the default address and "
     "the alternative addresses of the database. A mail from one of these addresses was sent by the "
     "owner, a mail to one of them was received by the owner. Enter as alternative addresses all "
     "other addresses that the owner has used, in the files you import from, so that the owner is "
     "recognised in all of them. Once a mail is stored, only the default address stands for the "
     "owner.\r\n"
     "\r\n"
     "Enter CompuServe user ids as the id number alone, such as 71234,567, without the mail domain "
     "of the service.\r\n"
     "\r\n"
     "Give each mail database a name that tells you whose mail it holds, such as the owner's name or "
     "the mailbox. The owner becomes the first person of the new database. Press OK to create the "
     "database."},
    {10,
     "With this utility you can both rebuild the database list and check the counter that gives new "
     "records their identifiers. Use it when the database list has been lost or damaged, or when "
     "databases have disappeared from the list.\r\n"
     "\r\n"
     "Rebuild checks that the directory for database files, the directory for Lexiscan index files "
     "and the directory for temporary files exist. It then tests every database of the list: its "
     "directory must exist and its files must be those of a mail, forum or newsgroup database. A "
     "database whose directory is missing is removed from the list after you have confirmed it. "
     "Database directories that are not in the list are found and added to it again, with the name "
     "and type stored in the directory itself. At the end the counter is raised above every "
     "identifier in use.\r\n"
     "\r\n"
     "Next ID only checks the identifiers in use and raises the counter above the highest of them. "
     "The databases and the list are left as they are.\r\n"
     "\r\n"
     "Both procedures write a report of what they found to the file TestDB.Txt in the CFG directory "
     "below the program directory. Read it when a database could not be recognised: it tells which "
     "files do not belong in the database's directory.\r\n"
     "\r\n"
     "All other windows of Quillery must be closed while the utility runs, and it may take a while "
     "with many databases. It is wise to make a backup copy of the program directory and of your "
     "database files before you rebuild."},
    {11,
     "The size of the temporary files built during import will be about the size of the message "
     "files you import, and they are deleted when the import is done. Place the temporary directory "
     "on a drive with enough free space; by default it is the directory TEMP below the program "
     "directory."},
    {12,
     "The increase in size of your database files will be somewhat larger than the size of the "
     "message files you import, since Quillery keeps keys for fast sorting and lookup besides the "
     "messages. Each database is kept in a directory of its own below the top directory for database "
     "files. Choose a drive with room to grow for it; an import checks the free space before it "
     "writes. When you change this directory, move the existing database directories there as well, "
     "or Quillery will not find them."},
    {13,
     "The size of your Lexiscan index files will depend on the number of different words in your "
     "messages and on how many messages each word occurs in; a full index may grow to the size of "
     "the database it indexes, while a stop list of common words keeps it smaller. Every database "
     "that is indexed gets a directory of its own below the top directory for Lexiscan index files. "
     "By default the index files are placed below the directory for database files, but you may put "
     "them on another drive. When you change this directory, move the existing index directories "
     "there as well, or index the databases again."},
    {15,
     "The professional Search and Index Engine indexes all words in the messages of the active "
     "database, so that the Professional Search can find messages by their words in a moment, "
     "combined with AND, OR and NOT.\r\n"
     "\r\n"
     "Partial indexing indexes only the messages that have been added since the database was last "
     "indexed, and removes the words that are marked for deletion. This is the quickest way to keep "
     "the index up to date after an import.\r\n"
     "\r\n"
     "Full indexing deletes the existing index and indexes every message of the database again. It "
     "is needed the first time, and after the rules for forming words have been changed.\r\n"
     "\r\n"
     "Recount checks how far the database has been indexed and corrects the point from which a "
     "partial indexing goes on. Use it when the index seems out of step.\r\n"
     "\r\n"
     "The advice shown in this window tells what is recommended for this database. Indexing a large "
     "database may take a long time; you cannot leave Quillery until it is done."},
    {16,
     "The Task Manager allows you to set up scheduled tasks, which run one or more predefined import "
     "procedures unattended at the date and time you choose, and then clean up the databases that "
     "the import has changed.\r\n"
     "\r\n"
     "Give the task a description and enter the date and time of its next run. A task without a next "
     "run date and time can only run once, when \"Run task when exiting the Task Manager\" is ticked. "
     "\"Deactivate this task\" keeps the task from running; \"Deactivate all tasks\" switches the whole "
     "Task Manager off. The last run date and time are filled in by Quillery."},
    {17,
     "You can repeat the task at certain weekdays or certain days of the month, at the time of its "
     "next run. Tick the weekdays, or enter up to five days of the month; you cannot choose both. A "
     "task without a repeat runs only once, at its next run date and time, and is then deactivated."},
    {18,
     "A task is a scheduled event that runs one or more predefined import procedures, one after the "
     "other, without asking you anything. A predefined import procedure holds everything the Import "
     "Wizard would ask: the file type, the kinds of messages and the target databases, the selection "
     "method, the directory, file extensions or files, and the import options.\r\n"
     "\r\n"
     "The list shows the procedures that this task runs, in the order in which they were created. "
     "Press Insert to define a new procedure, or Update to change the highlighted one. Press Select "
     "to open the list of predefined import procedures, and drag a procedure from that list onto "
     "this one to include it in the task. Remove takes the highlighted procedure out of this task; "
     "the procedure itself is kept and can still be used by other tasks. Procedures can also be "
     "created in the Import Wizard, by ticking \"Save this session for use in the Task Manager\".\r\n"
     "\r\n"
     "While a task runs, no other work can be done in Quillery, and all open windows are closed. A "
     "countdown window gives you a minute before a task starts, to run it at once, postpone it, skip "
     "it this time or deactivate it.\r\n"
     "\r\n"
     "Every run and every procedure of a run is entered into the task log, with its start, its end "
     "and its result. Open the Task Log from the menu to see whether your tasks ran without errors."},
    {19,
     "After the import procedures have run the task manager can clean up every database that "
     "received new messages. Tick the procedures to run on each of them: merge duplicate persons, "
     "purge deleted messages, count messages and persons, and index the words of the new messages. "
     "Purging counts the messages as well, so counting is only done when purging is not chosen. Word "
     "indexing is done only for the databases that are indexed for the Professional Search. The "
     "result of every step is written to the task log."},
    {20,
     "When using the ImportWizard to import, you must make a number of choices every time: the file "
     "type, the kinds of messages and their databases, the files and the options. A predefined "
     "import procedure stores all these choices under a description, so that the Task Manager can "
     "run the import for you, unattended, as often as you like.\r\n"
     "\r\n"
     "Give the procedure a description that tells you what it imports, and choose the type of the "
     "message files. The other pages of this form ask the same questions as the Import Wizard; the "
     "Instructions box below explains each page.\r\n"
     "\r\n"
     "When you choose another file type, the choices of the other pages go back to the defaults of "
     "the new type, and the directory and files must be selected again. Press OK to save the "
     "procedure."},
    {21,
     "Quillery can import three types of messages: mail messages, CompuServe forum messages and "
     "newsgroup messages. Tick each kind of message that you want to import from the files of the "
     "type you have chosen; the boxes that do not fit the file type are disabled.\r\n"
     "\r\n"
     "Mail messages are stored in the mail database you choose here. Enter its name, or press the "
     "lookup button to choose it from the list of your mail databases; it is enough to type the "
     "first letters of the name. The default address and the alternative addresses of the mail "
     "database decide which mails were received and which were sent.\r\n"
     "\r\n"
     "Forum and newsgroup messages are stored by the name of their forum or newsgroup, which the "
     "files tell; you do not choose a database for them. Quillery looks for a database of that name "
     "and creates a new database when there is none, so each forum and each newsgroup gets a "
     "database of its own.\r\n"
     "\r\n"
     "Choose \"Import no messages (database creation only)\" to create the databases of the forums and "
     "newsgroups found in the files without storing any message. You can then look at the list of "
     "new databases before the messages are imported, and import them with a second run of the "
     "Wizard.\r\n"
     "\r\n"
     "Messages that are already in a database are skipped, so you may import the same files again "
     "without getting duplicates. Forum messages are grouped by section and thread, newsgroup "
     "messages by thread. Press Next when you have made your choices."},
    {22,
     "You must tell Quillery which message files you want to import. There are three ways to do it.\r\n"
     "\r\n"
     "Directory Tree selection imports every file with the extensions of the file type from a top "
     "directory and from all directories below it. This suits readers that keep their message files "
     "in several directories.\r\n"
     "\r\n"
     "Directory selection imports every file with the extensions of the file type from one "
     "directory.\r\n"
     "\r\n"
     "File selection imports only the files you pick. Some file types can only be imported this way.\r\n"
     "\r\n"
     "With the first two methods, files added to the directory later are imported by the next run as "
     "well, so they are the best choice for scheduled tasks."},
    {23,
     "You must tell Quillery which message files you want to import. Press the lookup button, go to "
     "the directory and pick the files; the files chosen are listed below."},
    {24,
     "You can also set some additional import options. Checking Allow reimport makes Quillery store "
     "forum and newsgroup messages again that it has imported before; normally they are skipped, "
     "which keeps your databases free of duplicates and makes the import faster. Use it only when "
     "messages have been changed since they were first imported.\r\n"
     "\r\n"
     "Checking \"Attach a topic to all imported mail messages\" links every imported mail to the topic "
     "you enter, or choose with the lookup button, among the topics of the mail database that the "
     "procedure imports into. Attaching a topic lets you find the mails of one import again, for "
     "example all mails of a project.\r\n"
     "\r\n"
     "Press OK to save the procedure. It can then be included in a task of the Task Manager."},
    {25,
     "You must tell Quillery which message files you want to import. Press the lookup button to "
     "choose the directory; every file in it with one of the extensions shown is imported each time "
     "the procedure runs, new files included."},
    {26,
     "Push the Select button to choose the top directory in which to search for import files; files "
     "with the extensions below are imported from it and from all its subdirectories."},
    {27,
     "You must tell Quillery which message files you want to import. Press the lookup button to "
     "choose the top directory; every file with one of the extensions shown, in that directory or "
     "below it, is imported each time the procedure runs, new files included."},
    {28,
     "This Wizard is shown only when you start Quillery for the first time. It helps you set the "
     "type and the directory of the message files you will import most often, and it creates your "
     "first mail database. At the end it opens the Import Wizard, so that you can import your first "
     "messages at once. All these settings can be changed later in the User Preferences. Press Next "
     "to begin, or Cancel to leave the Wizard."},
    {29,
     "Quillery can import messages from a large number of mail programs, newsreaders and CompuServe "
     "offline readers. Choose from the list the program whose files you will import most often; the "
     "Import Wizard will offer this file type first.\r\n"
     "\r\n"
     "Then choose the directory in which that program keeps its message files, with the button next "
     "to the entry. The Import Wizard starts in this directory when you select files to import.\r\n"
     "\r\n"
     "Both are only defaults: you can choose another file type and another directory every time you "
     "import, and change the defaults later in the User Preferences. Press Next to go on."},
    {30,
     "There are two independant search and indexing engines built into Quillery.\r\n"
     "\r\n"
     "The standard search finds the next message, in the order of the message browse, whose subject "
     "or text contains the text you are looking for. It needs no preparation and always sees the "
     "newest messages, but it reads one message after the other, so it takes longer the larger the "
     "database is.\r\n"
     "\r\n"
     "The professional Search and Index Engine, Lexiscan, builds a word index for each database: a "
     "list of all words with the messages they occur in. With the index a search takes a moment even "
     "in very large databases. You can combine words with AND, OR and NOT, search for phrases, and "
     "find words by their beginning, by their sound (Soundex), by approximate spelling or with "
     "wildcards.\r\n"
     "\r\n"
     "The word index must be built before the Professional Search can be used, and brought up to "
     "date after new messages have been imported. This can be done by hand or by a scheduled task."},
    {31,
     "Now you are all set to make your first import. Press Start to open the Import Wizard. It "
     "offers the file type and the directory you have chosen, and the mail database you have just "
     "created. Follow its steps to select the files and start the import. You can run the Import "
     "Wizard again at any time with the Import button of the toolbar, and the messages you import "
     "appear in the message browse."},
    {32,
     "This wizard will help you define how words are indexed by the professional Search and Index "
     "Engine. Each page sets one group of options:\r\n"
     "\r\n"
     "- whether numbers are indexed,\r\n"
     "- whether the footers of forum and newsgroup messages are indexed,\r\n"
     "- which characters form words,\r\n"
     "- which databases add very common words to the list of words that are not indexed,\r\n"
     "- how many records the Professional Search reads before it pauses.\r\n"
     "\r\n"
     "The number above tells how many databases are indexed now. Changing the rules for forming "
     "words makes their indexes invalid, so they must be indexed again. Press Finish on the last "
     "page to save your settings."},
    {33,
     "By default both words and numbers are indexed. While indexing numbers lets you find messages "
     "by a year or another short number of up to four characters, such as 1999 or 3.14, numbers are "
     "frequent in many messages and make the index grow.\r\n"
     "\r\n"
     "Uncheck \"Index Numbers\" to leave out the words that begin with a digit and save disk space. "
     "Words that begin with a letter, such as A1G, are indexed in either case; times such as 10:30 "
     "never are.\r\n"
     "\r\n"
     "The new setting applies to the messages that are indexed from now on. To apply it to the "
     "messages indexed before, run a full indexing of each database."},
    {34,
     "Internet mail headers (if present) are never indexed, and you can choose not to index the "
     "signature blocks and footers of forum and newsgroup messages, which would otherwise fill the "
     "index with the same names and addresses."},
    {35,
     "These settings determine how messages are broken into words by the professional Search and "
     "Index Engine. The list shows every character with three rules: whether it may start a word, "
     "whether it may stand inside a word, and whether it may end a word. A character that may not "
     "start a word is skipped in front of one; a character that may not stand inside a word ends it; "
     "a character that may not end a word is cut from the end.\r\n"
     "\r\n"
     "Click a cell of the list to switch the rule between indexed and not indexed. A character that "
     "may not stand inside a word cannot end one either.\r\n"
     "\r\n"
     "The saved sets of rules are listed in the second list; choose one to see its rules, or "
     "\"Current Selection\" for the rules in use.\r\n"
     "\r\n"
     "Press \"Save & Reindex\" to take the rules shown as your word definition. The word indexes of "
     "all databases are deleted then, because their words were formed by the old rules, and every "
     "database must be indexed in full again before the Professional Search can be used. This may "
     "take hours, so change the rules only when you need to."},
    {36,
     "A search for common English words like 'the', 'and', or 'with' finds almost every message, and "
     "such words fill a large part of the index without helping any search. Quillery therefore keeps "
     "a list of words that are never indexed, the stop list, which you can edit in the Ignore List.\r\n"
     "\r\n"
     "Quillery can also build the stop list for you while it indexes. When more than 10,000 messages "
     "of a database are indexed, every word that occurs in more than a quarter of them is moved to "
     "the stop list, and its entries are removed from the index. Tick the kinds of databases for "
     "which this should be done.\r\n"
     "\r\n"
     "The stop list is shared by all databases, so a word moved there by one database is no longer "
     "indexed in the others either. A word on the stop list cannot be searched for, but the rest of "
     "a phrase still can. Unticking the boxes keeps all words in the index, at the cost of a larger "
     "index."},
    {37,
     "Here you can define how many indexed words will be read by the Professional Search before it "
     "pauses and asks whether to go on. A smaller number gives you the first results sooner, a "
     "larger one fewer questions; the lowest value is 1,000."},
    {38,
     "There is a Task Monitoring background process in Quillery that checks every 15 seconds whether "
     "a scheduled task is due, and starts it after a countdown of one minute. A task opens and "
     "writes the database files. If you run a backup program at fixed times, enter its time as the "
     "task start restriction, so that no task is started during that period. You can also deactivate "
     "all tasks here, or let Quillery end when a task has finished, for example when a task runs at "
     "night and the computer is to be left alone."},
    {41,
     "To be able to convert mail messages you must specify a mail database to hold them. Enter a "
     "name for your first mail database and press the button next to it, then enter your own mail "
     "address in the form that opens."},
};

}  // namespace

// Looks the number up in the table and returns the page as a string of its own, so the caller may
// change the result without touching the table. The function keeps no state and depends on nothing
// but the number, and asking for the same page again gives the same text. A new page needs only a
// new row, because the table takes its size from its rows and the loop follows it.
rt::Str<2500> GetMenuText(std::uint8_t number) {
    // A plain search from the first row, so the order of the rows does not matter for the result;
    // they are in rising order only for the reader. If two rows had the same number, the first
    // would be returned and the second never seen. Page 0 is an ordinary page with a row of its
    // own and does not mean that no page is wanted.
    for (const InstructionPage& page : kPages)
        if (page.number == number) return rt::Str<2500>(page.text);
    // Reached when no row has the number, for example for 7, which lies in a gap, or for 200,
    // which lies above the last row. The caller gets an empty string and no error, so a wrong
    // number is noticed only by its blank instructions.
    return {};
}
