// The capture's partial files: a new capture clears the partial files of
// the same final name left by captures that no longer run, and nothing else.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "capture/partial_files.h"

namespace {

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

void Touch(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr) << path;
    std::fclose(file);
}

// The id of a process that has ended and been reaped.
pid_t EndedProcess() {
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

TEST(PartialFiles, StaleTwinsOfTheSameNameGo) {
    const std::string folder = testing::TempDir() + "ambrelune_partial." + std::to_string(getpid()) + "/";
    mkdir(folder.c_str(), 0700);
    const std::string dead = std::to_string(EndedProcess()), alive = std::to_string(getppid());
    struct Case {
        std::string name;
        bool kept;
    };
    // clang-format off
    const Case cases[] = {
        {".show.mp4." + dead + ".part",   false},  // its capture was killed
        {".show.mp4." + alive + ".part",  true},   // its capture runs
        {".other.mp4." + dead + ".part",  true},   // another final name
        {".show.mp4." + dead + "x.part",  true},   // no process id
        {".show.mp4..part",               true},
        {"show.mp4." + dead + ".part",    true},   // not hidden: not the capture's
        {"show.mp4",                      true},
    };
    // clang-format on
    for (const Case& c : cases) Touch(folder + c.name);
    std::string partial;
    ASSERT_TRUE(CreatePartialFile(folder + "show.mp4", &partial));
    for (const Case& c : cases) EXPECT_EQ(Exists(folder + c.name), c.kept) << c.name;
    EXPECT_TRUE(Exists(partial));
    RemovePartialFiles();
    EXPECT_FALSE(Exists(partial));
    for (const Case& c : cases) std::remove((folder + c.name).c_str());
    rmdir(folder.c_str());
}

}  // namespace
