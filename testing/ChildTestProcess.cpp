// The child is this very program (/proc/self/exe) started with a filter that
// selects the one test, its output read through a pipe.
#include "testing/ChildTestProcess.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

bool ChildTestResult::Passed() const
{
    // A filter that matches nothing passes too, so the summary must count one test.
    return exitStatus == 0 && output.find("[  PASSED  ] 1 test.") != std::string::npos;
}

ChildTestResult RunTestInChildProcess(const std::string& testName,
                                      const std::vector<std::pair<std::string, std::string>>& environment)
{
    ChildTestResult result;

    // Owns the text of the child's environment; the pointer array built later only points into
    // these strings.
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry)
    {
        // The parent's run settings (sharding, output file, repeats) are not the child's.
        if (strncmp(*entry, "GTEST_", 6) == 0)
            continue;
        bool replaced = false;
        // The '=' test makes the whole name match: an entry for PATH replaces "PATH=..." but
        // leaves "PATHS=..." alone. The index is in range because strncmp has already matched that
        // many characters.
        for (const auto& [name, value] : environment)
            replaced = replaced || (strncmp(*entry, name.c_str(), name.size()) == 0 && (*entry)[name.size()] == '=');
        if (!replaced)
            variables.push_back(*entry);
    }
    for (const auto& [name, value] : environment)
        variables.push_back(name + "=" + value);
    // Pointers are collected only once the list is complete, since a growing vector would move its
    // strings and leave earlier pointers dangling.
    std::vector<char*> environmentPointers;
    for (std::string& variable : variables)
        environmentPointers.push_back(variable.data());
    // posix_spawn finds the end of the environment by this null, as it does for the arguments.
    environmentPointers.push_back(nullptr);

    std::string program = "/proc/self/exe";
    std::string filter = "--gtest_filter=" + testName;
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* arguments[] = { program.data(), filter.data(), disabled.data(), nullptr };

    int output[2];
    if (pipe(output) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both streams share one pipe, so the captured text holds them in the order the child wrote
    // them.
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    pid_t child = -1;
    int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed before reading: while it stays open, read would wait
    // for more instead of reporting the end with 0.
    close(output[1]);
    if (spawned != 0)
    {
        close(output[0]);
        return result;
    }

    char buffer[4096];
    ssize_t count;
    // The pipe is drained before waitpid. A child that fills the pipe blocks in its write and
    // would never exit if the parent waited first.
    while ((count = read(output[0], buffer, sizeof(buffer))) != 0)
    {
        if (count > 0)
            result.output.append(buffer, (size_t)count);
        else if (errno != EINTR)
            break;
    }
    close(output[0]);

    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    // A child ended by a signal has no exit status, so the result keeps -1 while its output up to
    // then is still returned.
    if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    return result;
}
