// Cache files of generated textures (one folder per material in the asset
// bundle cache) and the preset text of a material's input values.
#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/core/files/File.h"
#include "runtime/core/files/WholeFile.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/device/ApplicationFolders.h"
#include "runtime/gfx/ImageSize.h"
#include "runtime/serialize/SharedBundleCache.h"
#include "runtime/shaders/procedural/ProceduralCache.h"
#include "runtime/shaders/procedural/SubstanceSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// The name is both the file on disk and the entry in the folder's info list, so lookups and
// removals must build it here. It is the package UID in decimal: UID 305 gives "305.cache". The
// longest result is 10 digits plus 6 characters, well inside the 32-byte buffer.
std::string CacheFileName(const ProceduralTexture& texture)
{
    char name[32];
    snprintf(name, sizeof(name), "%u.cache", texture.GetPackageUID());
    return name;
}

std::string CacheFilePath(const std::string& folder, const ProceduralTexture& texture)
{
    return folder + "/" + CacheFileName(texture);
}

// The bytes are written one at a time, low byte first, so the file has the same layout whatever
// the byte order of the host.
void PutU16(uint8_t* at, uint16_t v) { at[0] = (uint8_t)v, at[1] = (uint8_t)(v >> 8); }
void PutU32(uint8_t* at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = (uint8_t)(v >> (8 * i));
}
uint16_t GetU16(const uint8_t* at) { return (uint16_t)(at[0] | (at[1] << 8)); }
// The top byte is widened to unsigned before its shift, because as an int a value of 0x80 or more
// would be moved into the sign bit.
uint32_t GetU32(const uint8_t* at) { return at[0] | (at[1] << 8) | (at[2] << 16) | ((uint32_t)at[3] << 24); }

// Erases every entry equal to the name and does nothing if there is none.
void RemoveName(std::vector<std::string>& names, const std::string& name)
{
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
}
} // namespace

// Clearing the head first gives bytes 0-3 and 11, which no later line writes, a fixed value. A 256
// by 128 record with 131072 pixel bytes stores 00 01 80 00 at offset 4 and 00 00 02 00 at offset
// 12.
void EncodeProceduralCacheHeader(const ProceduralKitTextureRecord& record, uint32_t size, uint8_t header[16])
{
    memset(header, 0, 16);
    PutU16(header + 4, record.width);
    PutU16(header + 6, record.height);
    header[8] = record.pixelFormat;
    header[9] = record.channelOrder;
    header[10] = record.mipCount;
    PutU32(header + 12, size);
}

// Both out parameters are overwritten even when the result is false, so a caller must test the
// result before using them. The pixels are not part of the head; ReadProceduralCacheFile attaches
// them afterwards.
bool DecodeProceduralCacheHeader(const uint8_t header[16], int deviceFormat, ProceduralKitTextureRecord& record,
                                 uint32_t& size)
{
    record = ProceduralKitTextureRecord{};
    record.width = GetU16(header + 4);
    record.height = GetU16(header + 6);
    record.pixelFormat = header[8];
    record.channelOrder = header[9];
    record.mipCount = header[10];
    size = GetU32(header + 12);
    if (record.width == 0 || record.height == 0)
        return false;
    const int fullChain = MipChainLength(record.width, record.height, 1);
    // A stored count of 0 stands for the full chain. WriteProceduralCacheFile sizes its pixels by
    // the same rule, and the two must stay in step or freshly written files would be refused.
    const int mips = record.mipCount == 0 ? fullChain : record.mipCount;
    if (mips > fullChain)
        return false;
    // The upload reads this many bytes from the record's pixels.
    const int needed = MipLevelByteOffset(record.width, record.height, (TextureFormat)deviceFormat, mips);
    // The sign is tested before the cast, since a computed size of 0 would otherwise pass with any
    // stored size.
    return needed > 0 && (uint32_t)needed <= size;
}

// The numbers are not padded: the bytes 10, 0 and 255 in a row add "100255", and the whole name
// has 16 to 48 characters. Changing this form would leave existing folders unreachable, because
// the name is how a material finds its folder.
EngineString ProceduralCacheFolderName(const uint8_t hash[16])
{
    std::string name;
    for (int i = 0; i < 16; ++i)
        name += std::to_string((unsigned)hash[i]);
    return EngineString(name.c_str());
}

// An empty result means there is no current bundle cache. Load, save and the availability test all
// take it as "no caching" and stop.
EngineString ProceduralMaterial::CacheFolderPath() const
{
    SharedBundleCache& shared = SharedBundleCacheInstance();
    if (!shared.HasCurrent())
        return EngineString();
    const EngineString name = ProceduralCacheFolderName(m_Hash.bytes);
    return shared.Current().PathInCache(std::string_view(name.data(), name.size()), true);
}

// With checkOnly the head and the file length are verified and outputs stays untouched. Otherwise
// a success leaves an entry under the texture whose pixel block belongs to the holder of the map,
// who must free it or pass it on.
bool ReadProceduralCacheFile(const std::string& folder, ProceduralTexture& texture,
                             ProceduralMaterial::Outputs& outputs, bool checkOnly)
{
    if (folder.empty())
        return false;
    const std::string path = CacheFilePath(folder, texture);
    File file;
    if (!file.Open(path, kReadPermission, kSilentReturnOnOpenFail))
        return false;
    uint8_t header[16];
    bool ok = file.Read(0, header, 16) == 16;
    const int fileSize = FileSizeOfPath(path);
    ProceduralKitTextureRecord record;
    uint32_t size = 0;
    // The tests run left to right: a short read is not decoded, and the length is known to be at
    // least 16 before 16 is subtracted. The match is exact, so a file declaring 1024 pixel bytes
    // must be 1040 bytes long; a truncated or longer one is refused.
    ok = ok && DecodeProceduralCacheHeader(header, texture.m_DeviceFormat, record, size) &&
         fileSize >= 16 && (uint32_t)fileSize - 16 == size;
    if (ok && !checkOnly)
    {
        // The block comes from OnMalloc and is released in this file with QORTA_FREE under
        // kMemSubstance; change the two together.
        record.pixels = SubstanceSystem::OnMalloc(nullptr, size, 16);
        ok = record.pixels != nullptr && file.Read(16, record.pixels, size) == (int)size;
        ProceduralKitTextureRecord& kept = outputs[&texture];
        // An entry from an earlier read of the same texture gives up its block before it is
        // overwritten, or that block would leak.
        if (kept.pixels != nullptr)
            QORTA_FREE(kMemSubstance, kept.pixels);
        kept = record;
        // After a failed pixel read the block is freed and the entry erased, so the map does not
        // offer half-read pixels. The reference kept is invalid after the erase and must not be
        // used below it.
        if (!ok && kept.pixels != nullptr)
        {
            QORTA_FREE(kMemSubstance, kept.pixels);
            outputs.erase(&texture);
        }
    }
    file.Close();
    return ok;
}

// True means that a file for this texture is in place, whether written now or kept from before.
// After a failure a partial file may remain, which SaveToCache deletes.
bool WriteProceduralCacheFile(const std::string& folder, ProceduralTexture& texture,
                              const ProceduralKitTextureRecord& record)
{
    if (folder.empty() || record.pixels == nullptr)
        return false;
    const std::string path = CacheFilePath(folder, texture);
    // A non-empty file is kept without comparing its contents when the texture is baked or
    // generated. Reporting success keeps its name in the folder's list.
    if (FileSizeOfPath(path) > 0 && (texture.m_State == ProceduralTexture::kStateBaked ||
                                     texture.m_State == ProceduralTexture::kStateGenerated))
        return true;
    const int mips = record.mipCount != 0 ? record.mipCount : MipChainLength(record.width, record.height, 1);
    // The size follows from the texture's device format rather than the record's pixel format,
    // which is also how the decoder computes the bytes it needs.
    const int size = MipLevelByteOffset(record.width, record.height, (TextureFormat)texture.m_DeviceFormat, mips);
    if (size <= 0)
        return false;
    SharedBundleCache& shared = SharedBundleCacheInstance();
    // The reservation covers pixels plus the 16-byte head, added in 64 bits so the sum cannot
    // overflow an int. Every return above this point happens before anything is reserved; from
    // here on the same amount must be released.
    if (!shared.HasCurrent() || !shared.Current().ReserveSpace((int64_t)size + 16))
        return false;
    uint8_t header[16];
    EncodeProceduralCacheHeader(record, (uint32_t)size, header);
    File file;
    bool ok = file.Open(path, kWritePermission, kSilentReturnOnOpenFail);
    if (ok)
    {
        // The two header writes of 12 and 4 bytes form the 16-byte head that is read back in one
        // piece. All the writes are attempted and Close stands first in the final condition, so
        // the file is closed even if one of them failed.
        const bool wroteHeader = file.Write(header, 12);
        const bool wroteSize = file.Write(header + 12, 4);
        const bool wrotePixels = file.Write(record.pixels, (size_t)size);
        ok = file.Close() && wroteHeader && wroteSize && wrotePixels;
        ExcludePathFromBackup(path);
    }
    shared.Current().ReleaseReservation((int64_t)size + 16);
    return ok;
}

// True only if each non-null texture was read. After a partial hit the result is false, but loaded
// still names the textures that succeeded, and StartComputation leaves those out of the outputs it
// requests.
bool ProceduralMaterial::LoadFromCache(std::set<uint32_t>& loaded)
{
    if ((m_LoadingBehavior != 4 && m_LoadingBehavior != 5) || (m_Flags & kCacheStale))
        return false;
    const EngineString folderPath = CacheFolderPath();
    if (folderPath.empty())
        return false;
    const std::string folder(folderPath.c_str());
    std::vector<std::string> names;
    if (!BundleCache::ReadInfoFile(folder, nullptr, &names) || names.empty())
        return false;
    bool all = true;
    Outputs outputs;
    for (ProceduralTexture* texture : m_TexturePointers)
    {
        if (texture == nullptr)
            continue;
        if (ReadProceduralCacheFile(folder, *texture, outputs, false))
            loaded.insert(texture->GetPackageUID());
        else
        {
            // A file that cannot be read back is deleted and struck from the list together, so
            // that the info file written below does not name it.
            DeleteAbsolutePath(CacheFilePath(folder, *texture));
            RemoveName(names, CacheFileName(*texture));
            all = false;
        }
    }
    if (SubstanceSystem* system = SubstanceSystemInstance())
        system->TakeCachedOutputs(outputs);
    // Pixel blocks still in the map after the system had its turn are freed here. Code that keeps
    // a block must therefore take it out of the map or null its pointer, or it would be left with
    // freed memory.
    for (auto& output : outputs)
        if (output.second.pixels != nullptr)
            QORTA_FREE(kMemSubstance, output.second.pixels);
    if (names.empty())
    {
        DeleteAbsolutePath(folder);
        return false;
    }
    BundleCache::WriteInfoNow(folder, names);
    SharedBundleCache& shared = SharedBundleCacheInstance();
    if (shared.HasCurrent())
        shared.Current().UpdateEntryTime(folder, BundleCache::Now());
    return all;
}

// kCacheWritten makes this a one-time step for the object, and kCacheStale blocks it once an input
// has changed. Textures in loaded are skipped because their pixels came from the cache files
// themselves.
void ProceduralMaterial::SaveToCache(const Outputs& outputs, const std::set<uint32_t>& loaded)
{
    if ((m_LoadingBehavior != 4 && m_LoadingBehavior != 5) || (m_Flags & (kCacheWritten | kCacheStale)))
        return;
    const EngineString folderPath = CacheFolderPath();
    // No folder means no cache: nothing is written or deleted anywhere else.
    if (folderPath.empty())
        return;
    const std::string folder(folderPath.c_str());
    std::vector<std::string> names;
    // The result is not needed: without an info file the list simply starts out empty. Names
    // already listed are kept, so textures that are skipped below stay registered.
    BundleCache::ReadInfoFile(folder, nullptr, &names);
    for (const auto& output : outputs)
    {
        ProceduralTexture& texture = *output.first;
        if (loaded.count(texture.GetPackageUID()) != 0)
            continue;
        const std::string name = CacheFileName(texture);
        if (WriteProceduralCacheFile(folder, texture, output.second))
        {
            // A rewritten file is usually listed already, so the name is added only if it is
            // absent.
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        }
        else
        {
            DeleteAbsolutePath(CacheFilePath(folder, texture));
            RemoveName(names, name);
        }
    }
    // With nothing listed the folder is removed, and kCacheWritten stays clear, so a later
    // generation can try again.
    if (names.empty())
    {
        DeleteAbsolutePath(folder);
        return;
    }
    BundleCache::WriteInfoNow(folder, names);
    m_Flags |= kCacheWritten;
}

// Reads heads and file lengths, not pixels, so the map passed along stays empty. A null texture
// counts as unavailable here, whereas LoadFromCache passes over it.
bool ProceduralMaterial::GetIsCachedDataAvailable()
{
    const EngineString folderPath = CacheFolderPath();
    if (folderPath.empty())
        return false;
    const std::string folder(folderPath.c_str());
    std::vector<std::string> names;
    if (!BundleCache::ReadInfoFile(folder, nullptr, &names) || names.empty())
        return false;
    Outputs none;
    for (ProceduralTexture* texture : m_TexturePointers)
        if (texture == nullptr || !ReadProceduralCacheFile(folder, *texture, none, true))
            return false;
    return true;
}

// --- presets

std::vector<std::string> ParsePresetAttribute(const std::string& line, const std::string& name)
{
    // Returns the comma-separated parts of name="...", so value="0.5,1" gives "0.5" and "1". An
    // empty result means that the attribute is absent, malformed or empty.
    std::vector<std::string> values;
    const size_t at = line.find(name);
    if (at == std::string::npos)
        return values;
    size_t position = at + name.size();
    // The subtraction cannot wrap because the match ends inside the line. Three characters are the
    // least that can hold the equals sign, the opening quote and something after them.
    if (line.size() - position < 3 || line[position] != '=' || line[position + 1] != '"')
        return values;
    position += 2;
    size_t end = line.find('"', position);
    // Without a closing quote the value runs to the end of the line.
    if (end == std::string::npos)
        end = line.size();
    const std::string text = line.substr(position, end - position);
    size_t start = 0;
    // An empty part between two commas is kept and one after the last comma is dropped: "1,,2"
    // gives three parts, "1,2," gives two.
    for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        values.push_back(text.substr(start, comma - start));
    if (start < text.size())
        values.push_back(text.substr(start));
    return values;
}

// SetPreset reads this text line by line, so the version must stay on the first line and each
// input must stay on a line of its own.
EngineString ProceduralMaterial::GetPreset() const
{
    std::string text = "<sbspresets formatversion=\"1.0\" count=\"1\">\n";
    text += " <sbspreset pkgurl=\"\" description=\"\" label=\"\">\n";
    // Large enough for the longest pieces printed into it: the largest negative float under %f
    // takes 47 characters, and the uid and type piece at most 46.
    char number[64];
    for (const SubstanceInput& input : m_Inputs)
    {
        text += " <presetinput identifier=\"";
        text += input.name.c_str();
        snprintf(number, sizeof(number), "\" uid=\"%d\" type=\"%d\" value=\"", (int)input.internalIdentifier,
                 input.internalType);
        text += number;
        const int n = SubstanceKindComponents(input.internalType);
        const bool integer = SubstanceKindIsInteger(input.internalType);
        for (int i = 0; i < n; ++i)
        {
            // Integer kinds are printed without a fraction. %f keeps six decimals, so 0.1234567 is
            // written as 0.123457 and comes back as that.
            if (integer)
                snprintf(number, sizeof(number), "%d", (int)SubstanceValueToInteger(input.value.scalar[i]));
            else
                snprintf(number, sizeof(number), "%f", input.value.scalar[i]);
            if (i != 0)
                text += ",";
            text += number;
        }
        text += "\"/>\n";
    }
    text += " </sbspreset>\n";
    text += "</sbspresets>\n";
    return EngineString(text.c_str());
}

// False only if the first line lacks the expected version, in which case nothing is changed. Lines
// that do not fit the material are skipped one by one and the rest still apply.
bool ProceduralMaterial::SetPreset(const EngineString& presetText)
{
    const std::string text(presetText.c_str(), presetText.size());
    size_t lineEnd = text.find('\n');
    std::string line = text.substr(0, lineEnd);
    if (line.find("formatversion=\"1.0\"") == std::string::npos)
        return false;
    size_t position = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
    // The search text matches the closing tag of a single preset as well as that of the whole
    // list, so reading ends after the first preset.
    while (position < text.size() && line.find("/sbspreset") == std::string::npos)
    {
        lineEnd = text.find('\n', position);
        line = text.substr(position, lineEnd == std::string::npos ? std::string::npos : lineEnd - position);
        position = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
        if (line.find("presetinput") == std::string::npos)
            continue;
        const std::vector<std::string> identifier = ParsePresetAttribute(line, "identifier");
        // These two inputs keep the material's own values whatever the preset says.
        if (identifier.size() != 1 || identifier[0] == "$normalformat" || identifier[0] == "$outputsize")
            continue;
        const EngineString name(identifier[0].c_str());
        int kind;
        {
            // The lock covers the lookup and the copy of the kind. The input pointer is not used
            // outside it, and SetInputValue takes the lock again for itself.
            Mutex::AutoLock lock(ProceduralInputMutex());
            const SubstanceInput* input = FindInput(name);
            if (input == nullptr)
                continue;
            kind = input->internalType;
        }
        const std::vector<std::string> type = ParsePresetAttribute(line, "type");
        // The stored type must equal the input's kind. Images are refused because the text carries
        // numbers, not a texture reference.
        if (type.size() != 1 || atoi(type[0].c_str()) != kind || kind == kProceduralKitImage)
            continue;
        const std::vector<std::string> values = ParsePresetAttribute(line, "value");
        const int n = SubstanceKindComponents(kind);
        // A wrong number of values drops the whole line: "0.5,1" does not partly set an input of
        // three components.
        if ((int)values.size() != n)
            continue;
        SubstanceValue value;
        for (int i = 0; i < n; ++i)
            value.scalar[i] = (float)atof(values[i].c_str());
        SetInputValue(name, value);
    }
    // One rebuild after the loop covers all the values set above, instead of one per input.
    RebuildTextures();
    return true;
}
