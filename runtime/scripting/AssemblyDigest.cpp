// Assembly digests: SHA-1 text beside each assembly, and the folder check.
#include "runtime/scripting/AssemblyDigest.h"

#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/core/files/WholeFile.h"
#include "runtime/core/utility/PathUtility.h"
#include "runtime/serialize/StreamHashes.h"

namespace
{
// Writes and checks the digest text stored beside an assembly, and sorts a folder's files by
// whether their digests vouch for them. AssemblyDigestText produces exactly the form that
// AssemblyMatchesDigest accepts, so the two must change together. One folder search starts from
// the digests and finds assemblies whose bytes disagree; the other starts from the assemblies and
// finds those with no digest. Both return bare file names, and an empty list when the folder
// cannot be listed.
const size_t kDigestDigits = 40;
// sizeof counts the terminating null, so ".digest" gives 8 - 1 = 7.
const size_t kSuffixLength = sizeof(kAssemblyDigestSuffix) - 1;

bool EndsWith(const EngineString& text, std::string_view suffix)
{
    // The strict comparison keeps the subtraction from wrapping below zero and means that a match
    // has something in front of the suffix.
    return text.size() > suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}
} // namespace

EngineString AssemblyDigestText(const void* bytes, size_t size)
{
    const std::string hex = Sha1Hex(bytes, size);
    return EngineString(hex.data(), hex.size()) + "\n";
}

bool AssemblyMatchesDigest(std::string_view digestText, const void* bytes, size_t size)
{
    // 40 digits and the line break make 41 characters. The size is tested first because back()
    // must not be called on an empty view.
    if (digestText.size() != kDigestDigits + 1 || digestText.back() != '\n')
        return false;
    return digestText.substr(0, kDigestDigits) == Sha1Hex(bytes, size);
}

std::vector<EngineString> FindDamagedAssemblies(std::string_view folder)
{
    std::vector<EngineString> damaged;
    EnginePathSet entries;
    if (!ListAllDirectoryEntries(folder, entries))
        return damaged;
    for (const EngineString& entry : entries)
    {
        if (!EndsWith(entry, kAssemblyDigestSuffix))
            continue;
        // "Game.dll.digest" has 15 characters; dropping 7 leaves "Game.dll".
        const EngineString assemblyPath = entry.substr(0, entry.size() - kSuffixLength);
        // An assembly that is gone cannot reach the runtime: what its absence
        // means is the loader's to say.
        if (!IsExistingFile(assemblyPath))
            continue;
        EngineString digest;
        EngineString assembly;
        // A digest that cannot be read vouches for nothing.
        if (!ReadWholeFileToString(entry, digest) || !ReadWholeFileToString(assemblyPath, assembly) ||
            !AssemblyMatchesDigest(std::string_view(digest.data(), digest.size()), assembly.data(), assembly.size()))
            damaged.push_back(LastPathComponent(assemblyPath));
    }
    return damaged;
}

std::vector<EngineString> FindUndigestedAssemblies(std::string_view folder)
{
    std::vector<EngineString> undigested;
    EnginePathSet entries;
    if (!ListAllDirectoryEntries(folder, entries))
        return undigested;
    // The whole set is scanned before anything is reported, since one digest anywhere makes every
    // ".dll" without its own count as undigested.
    bool anyDigest = false;
    for (const EngineString& entry : entries)
        anyDigest = anyDigest || EndsWith(entry, kAssemblyDigestSuffix);
    if (!anyDigest)
        return undigested;
    for (const EngineString& entry : entries)
        if (EndsWith(entry, kAssemblySuffix) && entries.count(entry + kAssemblyDigestSuffix) == 0 &&
            IsExistingFile(entry))
            undigested.push_back(LastPathComponent(entry));
    return undigested;
}
