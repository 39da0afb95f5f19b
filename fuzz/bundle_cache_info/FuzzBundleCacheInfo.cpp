// The bundle cache's "__info" records, as a damaged disk or another build may
// leave them. A record read as valid must only name files that can live in
// the entry folder, and writing what was read must read back the same; the
// cache record reader must never fault. Anything else aborts.
#include "fuzz/FuzzProcess.h"

#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/serialize/BundleCache.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
[[noreturn]] void Fault(const char* what)
{
    fprintf(stderr, "bundle cache record fault: %s\n", what);
    abort();
}

const std::string& EntryFolder()
{
    static const std::string folder = [] {
        std::string made = ScratchFolder() + "/entry";
        CreateDirectoryRecursive(made);
        atexit([] { DeleteTreeAtPath(ScratchFolder() + "/entry"); });
        return made;
    }();
    return folder;
}
} // namespace

void WriteFuzzSeeds()
{
    FuzzSeeds::Add("two-files", "-1\n1700000000\n2\nCAB-main\nCAB-main.resource\n");
    FuzzSeeds::Add("one-file", "-1\n0\n1\nCustomAssetBundle-1\n");
    FuzzSeeds::Add("cache-record", "1712960000\n1\n1700000000\n");
    FuzzSeeds::Add("with-sizes", "-1\n1700000000\n2\nCAB-main\nCAB-main.resource\n4096\n0\n");
    FuzzSeeds::Add("cut-short", "-1\n1700000000\n1\nCAB-ma");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& folder = EntryFolder();
    WriteScratchFile("entry/__info", data, size);
    int time = 0;
    std::vector<std::string> names;
    std::vector<uint32_t> sizes;
    if (BundleCache::ReadInfoFile(folder, &time, &names, &sizes))
    {
        for (const std::string& name : names)
            if (!BundleCache::IsAcceptableEntryFileName(name))
                Fault("a valid record names a file that cannot live in the entry folder");
        if (!names.empty())
        {
            if (!sizes.empty() && sizes.size() != names.size())
                Fault("a valid record's sizes do not match its names");
            if (BundleCache::WriteInfoFile(folder, names, time, sizes) == 0)
                Fault("a record could not be written back");
            int timeAgain = 0;
            std::vector<std::string> namesAgain;
            std::vector<uint32_t> sizesAgain;
            if (!BundleCache::ReadInfoFile(folder, &timeAgain, &namesAgain, &sizesAgain) || timeAgain != time ||
                namesAgain != names || sizesAgain != sizes)
                Fault("a written record reads back differently");
        }
    }
    BundleCache cache;
    cache.Load("entry", false);
    cache.ExpirationTime();
    return 0;
}
