#pragma once
// QYFIL32, the shared library of tables, shared services, import, word index and set-up.
// Its subsystems add their own headers below library/; this one ties the deliverable together and
// is the index of its headers. A public header is a contract for the program and the other
// subsystems; a private one serves only the code of its own folder.
//
// library/tables/ (subsystem 1):
//   tables.h           public   every record layout, its keys, buffers and File objects
//   catalogue.h        public   the table catalogue by number, the TABLE:: numbers
//   table_manager.h    public   OP_CLOSE, TableFileName, OpenTableChecked, the reference counts
//   globals.h          public   the shared globals: directories, active database, run mode, requests
//   import_request.h   public   the import request the Import Wizard hands to the import
//   events.h           public   every event of the system by name
//   record_io.h        public   record input and output with the system's failure reports
//   settings.h         public   the settings store, identifiers, speeds, shipped texts, word characters
//   window_pos.h       public   window positions and list columns, an open window's place in them
//   window_services.h  public   stopwatches, type-ahead, display formats, instruction pages
//   sema_fore.h        public   the procedure dispatcher
//   task_engine.h      public   the engine of a scheduled run
//   file_utils.h       public   file sizes, directory tests and creation, removal, free space
//   import_files.h     public   the import's file lists
//   text_search.h      public   exact and approximate search, the near-duplicate test
//   export.h           public   message export to other readers' files and the clipboard, its
//                               header lines, person, date and time forms, the export name check
//   halt_box.h         public   the box before a halt
//   database_list.h    public   the database list: lookup, selection, adding, removal, self-description
//   persons.h          public   persons found or added by their sender or receiver text, name parts
//   browse_context.h   public   where the message browses stand (Context, MailContext)
//   topics.h           public   topics and key words: the lookup, the select list, the topic form
//   file_search.h      private  the directory search behind the file services
//   database_list_windows.h private the descriptions and controls of the database list windows;
//                               its font, colour and position helpers serve library/setup too
//   layout_store.h     private  the Control record pairs of the window stores
//   owner_passwords.h  private  the owner passwords of the encrypted tables
//   settings_group.h   private  what the settings groups share
//   stored_records.h   private  the record count of a file whose layout differs
//   table_defs.h       private  shorthands for the record definitions
//   table_fields.h     private  a table's fields made known to text filters
//   task_state.h       private  the run state of a scheduled run
//   topics_windows.h   private  the controls and descriptions of the topic windows
//
// library/import/ (subsystem 2):
//   import.h           public   the import's target databases, identifier lock, staging set-up,
//                               counts, threads, message ids and person recounts, the reader
//                               contract and the import window
//   import_run.h       private  the import process as a step machine, the file-type table
//   import_it_window.h private  the import window's description and controls
//   engine_state.h     private  the engine's module state: the private identifier counter, resets
//   person_counts.h    private  the key walk the person recounts share
//
// library/import/kit/ (the parsing kit of subsystem 2):
//   kit.h              public   the kit's contract; includes the headers of its halves
//   kit_headers.h      public   header lines, addresses, dates, text clean-up
//   kit_mime.h         public   MIME parts, quoted-printable, base64, encoded words, HTML, enriched
//   ascii.h            private  the ASCII upper-casing of the MIME half
//   padded_text.h      private  1-based reads of blank-padded texts
//
// library/setup/ (subsystem 5):
//   setup.h            public   the file-type table, procedure file lists, the Import Wizard and
//                               the directory selection dialog
//   setup_windows.h    private  the wizard's and the dialog's controls and descriptions
//
// library/wordindex/ (subsystem 4):
//   wordindex.h        public   the indexer, the advice check and the indexing window
//   lexer.h            public   the lexer, the acceptance test and the viewers' hit positions
//   index_run.h        private  the indexer as a step machine
//   text_rules.h       private  the footer, header and content-type rules of the indexed text
//   index_windows.h    private  the descriptions and controls of the word index's windows
//
// Module globals are process-wide and cleared when the library is loaded: each is defined empty
// or zero (blank texts), as ResetLibraryGlobals leaves them.

// True once the library is loaded and its module globals are cleared.
bool QyFil32Loaded();

// Clears the shared globals to the state loading the library leaves them in: those of globals.h,
// the import request (import_request.h), the text files' names (tables.h), the task
// postponement (task_engine.h) and the import engine's module state (import.h). Tables, their
// counts and buffers, the settings groups and the run state of the task engine keep theirs.
// Call it with no procedure thread running (tests between cases).
void ResetLibraryGlobals();
