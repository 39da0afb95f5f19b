// Runs one test of the current test program in a fresh process, for
// behaviours that must survive a restart (what one run stores, the next one
// reads). The child's test is named DISABLED_..., so that it runs only when
// asked for here.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ChildTestResult
{
    int exitStatus = -1; // -1: the child could not be started or did not exit normally
    std::string output;  // standard output and error together
    bool Passed() const;  // exit status 0 and exactly the one test ran
};

// testName is "Suite.DISABLED_Name"; environment entries are added to (or
// replace those of) this process's environment.
ChildTestResult RunTestInChildProcess(const std::string& testName,
                                      const std::vector<std::pair<std::string, std::string>>& environment);
