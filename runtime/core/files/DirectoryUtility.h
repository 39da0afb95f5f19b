// Existence tests, directory listing that skips housekeeping files, recursive
// creation and deletion, and the test for files locked by another process.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

#include <cstddef>
#include <functional>
#include <set>
#include <string_view>

typedef std::set<EngineString, std::less<>, StlAllocator<EngineString, kMemString>> EnginePathSet;

bool IsExistingFile(std::string_view path);
bool IsExistingDirectory(std::string_view path);
// False when a regular file has the path; true when the directory exists or was made.
bool CreateDirectoryIfMissing(std::string_view path);
bool CreateDirectoryRecursive(std::string_view path);

// Hidden files, "cvs" folders, editor backups ("~") and temporary files (".tmp").
bool IsIgnoredFileName(const char* name, size_t length);
// Inserts JoinPath (path as passed, name) for every entry that is not ignored.
bool ListDirectoryEntries(std::string_view path, EnginePathSet& entries);
// The same with the ignored names too: everything but "." and "..".
bool ListAllDirectoryEntries(std::string_view path, EnginePathSet& entries);
// As ListDirectoryEntries, without the entries IsExistingDirectory would
// accept (a link to a folder among them); most need no look-up of their own.
bool ListDirectoryEntriesButFolders(std::string_view path, EnginePathSet& entries);

// Whether another process holds an exclusive lock on the file, or on any file
// below the directory. A file that cannot be opened counts as locked; links
// below the directory are not followed.
bool IsPathLockedRecursive(std::string_view path);

// Deletes the file, symbolic link or directory tree at the path as passed
// (links are removed, never followed); 0 on success, else the failing call's result.
int DeleteTreeAtPath(std::string_view path);
bool DeleteAbsolutePath(std::string_view path);
bool RenamePath(std::string_view from, std::string_view to);
// Makes the directory's entries (files created, renamed or removed in it)
// durable: a rename is only safe across a crash once both folders are synced.
bool SyncDirectory(std::string_view path);
