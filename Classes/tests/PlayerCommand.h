// Running the player as a child process from a test: the command line (its
// environment and arguments) goes to the shell, and everything the player
// prints comes back as its console.
#pragma once

#include <cstdio>
#include <string>

// Runs the command and gathers its output; status is pclose's (0 for a clean
// exit), -1 when the command could not be started.
inline std::string RunPlayerCommand(const std::string& command, int& status)
{
    std::string console;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        status = -1;
        return console;
    }
    char buffer[4096];
    for (size_t read; (read = fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
        console.append(buffer, read);
    status = pclose(pipe);
    return console;
}
