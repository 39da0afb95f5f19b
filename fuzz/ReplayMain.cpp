// The entry of a fuzz target built without libFuzzer: it runs the target once
// over every file named on the command line (a folder stands for the files in
// it, in name order), as libFuzzer does when it is handed files. The sanitizer
// build that runs the tests links the targets with this, so replaying the kept
// inputs needs no second, instrumented build of the engine.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace
{
bool IsFolder(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The regular files of a folder, sorted so that every run takes them in the
// same order.
bool ListFolder(const std::string& folder, std::vector<std::string>& files)
{
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr)
        return false;
    std::vector<std::string> names;
    while (dirent* entry = readdir(directory))
    {
        std::string path = folder + "/" + entry->d_name;
        if (entry->d_name[0] != '.' && !IsFolder(path))
            names.push_back(path);
    }
    closedir(directory);
    std::sort(names.begin(), names.end());
    files.insert(files.end(), names.begin(), names.end());
    return true;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    bytes.clear();
    uint8_t block[65536];
    size_t got;
    while ((got = fread(block, 1, sizeof(block), file)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    bool ok = ferror(file) == 0;
    fclose(file);
    return ok;
}

double Milliseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}
} // namespace

int main(int argc, char** argv)
{
    // The target's start-up may take its own options (--write-seeds) and exit.
    LLVMFuzzerInitialize(&argc, &argv);

    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i)
    {
        std::string argument = argv[i];
        if (argument.rfind("-", 0) == 0)
        {
            fprintf(stderr, "%s: '%s': this build only replays files (libFuzzer's options need the fuzzing build)\n",
                    argv[0], argv[i]);
            return 2;
        }
        if (!IsFolder(argument))
            inputs.push_back(argument);
        else if (!ListFolder(argument, inputs))
        {
            fprintf(stderr, "%s: cannot read the folder '%s'\n", argv[0], argv[i]);
            return 1;
        }
    }

    std::vector<uint8_t> bytes;
    for (const std::string& path : inputs)
    {
        if (!ReadWholeFile(path, bytes))
        {
            fprintf(stderr, "%s: cannot read '%s'\n", argv[0], path.c_str());
            return 1;
        }
        fprintf(stderr, "Running: %s\n", path.c_str());
        // An exact-size copy, so that a read one past the input's end is
        // caught as it would be under libFuzzer.
        std::unique_ptr<uint8_t[]> data(new uint8_t[bytes.size()]);
        if (!bytes.empty())
            memcpy(data.get(), bytes.data(), bytes.size());
        double started = Milliseconds();
        LLVMFuzzerTestOneInput(data.get(), bytes.size());
        fprintf(stderr, "Executed %s in %.0f ms\n", path.c_str(), Milliseconds() - started);
    }
    fprintf(stderr, "%s: %zu inputs replayed\n", argv[0], inputs.size());
    return 0;
}
