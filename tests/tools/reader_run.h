// Runs the bzdecode program as a separate process for the reader's
// end-to-end tests (POSIX hosts), catching its exit status and output.
#ifndef BZDECODE_TESTS_TOOLS_READER_RUN_H
#define BZDECODE_TESTS_TOOLS_READER_RUN_H

#if defined(BZDECODE_READER_PATH) && !defined(_WIN32)

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "reader_test_files.h"

extern char** environ;

namespace readertest {

struct ProgramRun {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

// Runs the program with args, no shell involved; stdout and stderr are
// caught in files of dir.
// stdinPath, when not empty, is the file the program reads as standard input.
inline ProgramRun RunReader(const ScratchDirectory& dir, const std::vector<std::string>& args,
                            const std::string& stdinPath = "") {
    ProgramRun run;
    const std::string outPath = dir.File("stdout"), errPath = dir.File("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!stdinPath.empty()) posix_spawn_file_actions_addopen(&actions, 0, stdinPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    std::string program = BZDECODE_READER_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copies(args);
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << "cannot start " << program;
    if (spawned != 0) return run;
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
    run.out = readertest::ReadBytes(outPath);
    run.err = readertest::ReadBytes(errPath);
    return run;
}

}  // namespace readertest

#endif

#endif
