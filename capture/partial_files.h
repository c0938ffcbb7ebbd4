// Files the capture writes under a temporary name beside their final one,
// so that a final name only ever holds a complete file. Every partial file
// still registered is removed when the process exits, however it exits
// short of a signal that kills it.
#pragma once

#include <string>

// Creates (exclusively) and registers the temporary twin of finalPath in the
// same folder, after removing the twins of earlier captures whose process
// no longer runs. False with errno set when the folder cannot take it.
bool CreatePartialFile(const std::string& finalPath, std::string* partialPath);
// Gives a partial file its final name; without replace an existing file
// there is kept and the call fails with errno EEXIST.
bool CommitPartialFile(const std::string& partialPath, const std::string& finalPath, bool replace);
// Removes every registered partial file (also run at exit).
void RemovePartialFiles();
