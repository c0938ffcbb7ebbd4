// Temporary names beside the output, and their removal on every way out.
#include "capture/partial_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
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

// The process id in "." + name + ".<pid>.part", or 0 when the entry is no
// partial file of that name.
pid_t PartialFileOwner(const char* entry, const std::string& name) {
    const size_t length = std::strlen(entry), prefix = name.size() + 2, suffix = 5;
    if (length <= prefix + suffix || entry[0] != '.' ||
        name.compare(0, name.size(), entry + 1, name.size()) != 0 || entry[name.size() + 1] != '.' ||
        std::strcmp(entry + length - suffix, ".part") != 0) {
        return 0;
    }
    long pid = 0;
    for (size_t i = prefix; i < length - suffix; ++i) {
        if (entry[i] < '0' || entry[i] > '9' || pid > 99999999) return 0;
        pid = pid * 10 + (entry[i] - '0');
    }
    return (pid_t)pid;
}

// A capture killed outright (SIGKILL, a power cut) left its partial file:
// those of this final name whose process no longer runs go.
void RemoveStalePartialFiles(const std::string& folder, const std::string& name) {
    DIR* listing = opendir(folder.empty() ? "." : folder.c_str());
    if (!listing) return;
    while (const dirent* entry = readdir(listing)) {
        const pid_t owner = PartialFileOwner(entry->d_name, name);
        if (owner > 0 && owner != getpid() && kill(owner, 0) != 0 && errno == ESRCH) {
            unlink((folder + entry->d_name).c_str());
        }
    }
    closedir(listing);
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
    const size_t slash = finalPath.rfind('/');
    RemoveStalePartialFiles(slash == std::string::npos ? "" : finalPath.substr(0, slash + 1),
                            slash == std::string::npos ? finalPath : finalPath.substr(slash + 1));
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
