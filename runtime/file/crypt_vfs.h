#pragma once
// Owner-password encryption of keyed files: an SQLite VFS of our own over the default one. Private to
// runtime/file; the keyed driver opens its encrypted files with cryptOpen() and its plain ones through
// the default VFS, which this layer never touches.
//
// What lands on disk for an encrypted file:
// - Database pages carry AES-256-GCM ciphertext of the page minus its last 28 bytes, followed by the
//   page's 12-byte nonce (fresh and random at every write) and 16-byte tag. SQLite reserves 32 bytes
//   at the end of every page for this (set as the file is created), so it never stores data there.
//   The associated data binds the file kind and the page number, so pages cannot be swapped or moved.
// - Page 1 starts with the file's random 16-byte salt in place of the "SQLite format 3" magic, which
//   is restored on read. Bytes 16..23 (page size, format versions, reserved-space size, payload
//   fractions) stay plain: SQLite reads them before it knows the page size, and so do we to find the
//   tag. They, and the salt, are part of page 1's associated data, so changing them fails the check.
// - The write-ahead log keeps SQLite's 32-byte header and 24-byte frame headers plain (page numbers,
//   salts, checksums over the plain page); every frame's page is sealed as a database page is, with
//   the frame header's page number and commit size and the log header's salts (which change with
//   every restart of the log) as associated data, so a frame cannot move to another page or
//   come back from an earlier generation of the log.
// - The -shm index holds no record data and stays plain. No rollback journal is ever written: the
//   file is kept in WAL mode.
// - SQLite's temporary files (statement journals, sorter spills, temp databases, the copy VACUUM
//   builds) opened through this VFS go to SQLite's temporary directory, deleted on close, as
//   AES-256-CTR ciphertext under a random key of their own that never leaves the process. They are
//   not sealed: nothing reads them but the connection that wrote them. They keep memory bounded
//   however large the file is.
// - The key is PBKDF2-HMAC-SHA256(owner password, salt) at kCryptIterations. The password is used
//   only while the file opens and never stored; the key lives in the connection's cipher contexts
//   and is wiped when the connection closes.
//
// Frames of the log that fail their check while SQLite scans the log (after a crash) are shown to it
// as invalid, so the log ends there exactly as SQLite ends it at any damaged frame. Every other read
// that fails its check is an error.

#include <string>
#include <string_view>

struct sqlite3;

namespace rt::detail {

// PBKDF2 work factor: the whole open of an encrypted file took 14 to 28 ms on the development
// machine (a shared x86-64 VM with SHA extensions, the spread being its load), so it stays under
// 50 ms with room to spare. The derivation is nearly all of it; a plain open takes 0.5 ms.
constexpr int kCryptIterations = 60'000;

// Name of the encryption VFS, registered (not as the default) on the first call; thread-safe.
// nullptr when SQLite has no default VFS to stand on.
const char* cryptVfsName();

// Opens the encrypted database at `path` under the owner password: `flags` as for sqlite3_open_v2
// (SQLITE_OPEN_CREATE makes an empty or missing file a new encrypted one with a fresh salt). The
// password must not be empty. On success *db is a connection in WAL mode with no busy handler; the caller
// sets its other pragmas (synchronous, busy timeout, cache size), never a journal mode other than WAL, and
// closes it with sqlite3_close_v2(). The key is checked against page 1 here, so a wrong password fails the
// open. On failure *db is nullptr, the return is SQLite's error code and `error` says why ("wrong owner
// password or damaged file", "file is not encrypted, but an owner password was given", "damaged file: ...";
// for a missing file without SQLITE_OPEN_CREATE, SQLite's SQLITE_CANTOPEN "unable to open database file").
// `newPageSize` (a power of two, 512 to 65536; 0 for SQLite's default) is the page size of a file
// that has no page yet; a file that has one keeps its own.
int cryptOpen(const std::string& path, std::string_view ownerPassword, int flags, sqlite3** db,
              std::string& error, int newPageSize = 0);

// Why the encryption layer failed the last failing call on `db` (a connection from cryptOpen), in
// words for the user ("damaged file: page 7 fails its check"); empty when that failure was not the
// layer's, and then sqlite3_errmsg() tells. Ask right after the failing call (sqlite3_step, or
// sqlite3_exec/sqlite3_reset/sqlite3_finalize that reported it), before another call on `db`; the
// text is given once.
std::string cryptLastError(sqlite3* db);

// True when the file at `path` has the shape of an encrypted file (no SQLite magic, plausible page
// geometry): lets a plain open that SQLite refused say that an owner password is needed.
bool cryptLooksEncrypted(const std::string& path);

}  // namespace rt::detail
