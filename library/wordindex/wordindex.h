#pragma once
// The word index (subsystem 4): per database an inverted index of the words of its messages
// (WordList, MasIdx, Purge in the word-index directory; the one StopWords list in CFG), built and
// extended by the timer-driven indexer that resumes where its last run stopped, the indexing
// window with its advice, and the lexer that the indexer, the searches and the viewers share
// (lexer.h).
//
// Threads: INDEXFILE1 runs on its caller's thread (the indexing window's, "AutoIndex"), opens its
// tables exclusively for the run and force-closes them at its end; IndexingInProgress is set
// around it so that the frame neither exits nor closes thread groups meanwhile. WSIndexFixup runs
// on its caller's thread.
//
// The resume point of a database is its Forums row: FOR.LASTMSGID, the MsgText record position of
// the last message text covered (0 for none; positions only grow), and FOR.RECSLASTTIME, the
// number of texts covered up to it.

#include <cstdint>

#include "library/wordindex/lexer.h"

// Builds or extends the word index of the active database with its own progress window, on the
// calling thread. mode: 1 full (the index is built anew from every text), 2 only the pending word
// deletions, any other partial (from the resume point on). slice: messages read per tick (the
// indexing speed, 1 to 7). The resume point and the key flag (FOR.WORDLISTINDEXNEEDSUPDATE) are
// updated through their references; saving the Forums row is the caller's. Returns 1 when the run
// ended without a file error and WOR.by_WordCount was rebuilt, else 2. Before it returns it posts
// a close request to its own thread, which closes the calling window.
std::uint8_t INDEXFILE1(std::uint8_t mode, std::int32_t slice, std::uint32_t& lastMsgId,
                        std::uint32_t database, std::uint8_t databaseType, std::int32_t& keyFlag,
                        std::uint32_t& recsLastTime);

// The advice check of the database whose Forums row is in FOR: validates the resume point against
// its texts and postings, recounts it when it is unusable (or when `forceRecount` and not
// `adviseOnly`), writes the whole row back and says what is due: 0 partial, 1 full, 2 only pending
// word deletions, 99 nothing.
void WSIndexFixup(std::uint8_t& advice, std::uint32_t& lastMsgId, std::uint32_t& recsLastTime,
                  std::uint8_t adviseOnly, std::uint8_t forceRecount);

// The indexing window (SemaFore 218, action 30): advice, Partial, Full, Recount; in a scheduled run
// hidden, following its advice and reporting the step to the task engine.
void AutoIndex();

// The Ignore list (SemaFore 211): adds, changes and deletes the stop words.
void StopList();

namespace qy::wordindex::window {
// The indexed-word list (SemaFore 217): the active database's words by count or by word, marks
// for deletion written to Purge as it closes. In a namespace of its own because the table it
// shows is the global File WordList, which code under qy::wordindex names unqualified.
void WordList();
}  // namespace qy::wordindex::window

// The word-index set-up wizard (SemaFore 219): numbers, footers, word rules, automatic stop list
// and search pause. Posts EVENT::ToolClosed to the frame and leaves Mem.ForumNumber 0.
void SearchWz();
