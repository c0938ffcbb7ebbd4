// Temporary names beside the output, and their removal on every way out.
#include "capture/partial_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

struct PartialFilesState {
    std::vector<std::string> paths;  // made and not yet committed or removed
    bool removalArmed = false;       // RemovePartialFiles runs at exit
};
PartialFilesState partialFiles;

// "dir/name" -> "dir/.name.<pid>.part": hidden, unique to this process, and
// on the same file system as the final name so the rename is atomic.
std::string PartialNameFor(const std::string& finalPath) {
    const size_t slash = finalPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : finalPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
    return folder + "." + name + "." + std::to_string(getpid()) + ".part";
}

void Forget(const std::string& partialPath) {
    partialFiles.paths.erase(std::remove(partialFiles.paths.begin(), partialFiles.paths.end(), partialPath),
                             partialFiles.paths.end());
}

}  // namespace

bool CreatePartialFile(const std::string& finalPath, std::string* partialPath) {
    if (!partialFiles.removalArmed) {
        partialFiles.removalArmed = true;
        std::atexit(RemovePartialFiles);
    }
    *partialPath = PartialNameFor(finalPath);
    const int fd = open(partialPath->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    close(fd);
    partialFiles.paths.push_back(*partialPath);
    return true;
}

bool CommitPartialFile(const std::string& partialPath, const std::string& finalPath, bool replace) {
    if (replace) {
        if (rename(partialPath.c_str(), finalPath.c_str()) != 0) return false;
        Forget(partialPath);
        return true;
    }
    // A hard link fails when the name is taken, so a file that appeared
    // while the capture ran is never overwritten.
    if (link(partialPath.c_str(), finalPath.c_str()) == 0) {
        unlink(partialPath.c_str());
        Forget(partialPath);
        return true;
    }
    if (errno == EEXIST) return false;
    // File systems without hard links: look, then rename.
    if (access(finalPath.c_str(), F_OK) == 0) {
        errno = EEXIST;
        return false;
    }
    if (rename(partialPath.c_str(), finalPath.c_str()) != 0) return false;
    Forget(partialPath);
    return true;
}

void RemovePartialFiles() {
    for (const std::string& path : partialFiles.paths) unlink(path.c_str());
    partialFiles.paths.clear();
}
