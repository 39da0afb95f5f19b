// Creating bundles from containers in memory, uncompressed bundle files and
// finished downloads, and the compatibility check that every path ends with.
#include "runtime/player/AssetBundleLoading.h"

#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/core/files/File.h"
#include "runtime/core/files/WholeFile.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/utility/PathUtility.h"
#include "runtime/core/utility/StringUtility.h"
#include "runtime/device/ApplicationPaths.h"
#include "runtime/player/AssetBundleUnload.h"
#include "runtime/player/PreloadManager.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/serialize/AssetBundle.h"
#include "runtime/serialize/BuildSettings.h"
#include "runtime/serialize/FileStream.h"
#include "runtime/serialize/PersistentManager.h"
#include "runtime/serialize/UrlUserInfo.h"
#include "runtime/serialize/WWW.h"
#include "runtime/serialize/WebStream.h"
#include "runtime/serialize/WebStreamHeader.h"
#include "runtime/transfer/TransferFlags.h"

#include <algorithm>
#include <cstring>

// Builds an AssetBundle in three stages: read the container's directory, open its files as streams
// in the persistent manager, then find the bundle object in them and check it. Memory and download
// sources arrive as a WebStream and go through CreateBundleFromWebStream, while a raw file is
// parsed by CreateAssetBundleFromFile and brings a file table instead. Both end in
// FinishBundleFromFiles. Stream names are shared with everything else the manager has open, so
// names are checked before the first stream is opened. AssetBundleCreateRequest spreads the memory
// path over two threads: it waits for the stream on the loading thread and creates the bundle on
// the main thread.
const char* const kAssetBundleNotValidError = "The qorta3d file is not a valid asset bundle.";

namespace
{
const char kBuildPlayerPrefix[] = "BuildPlayer-";
const char kCustomAssetBundlePrefix[] = "CustomAssetBundle";
const char kCabPrefix[] = "CAB";
// Enough for the signature and the fixed words in front of the level table.
const size_t kUncompressedHeaderProbeSize = 43;

// A text shorter than the prefix gives a shorter substr, which compares unequal, so no length
// check is needed.
bool BeginsWith(std::string_view text, const char* prefix)
{
    return text.substr(0, strlen(prefix)) == prefix;
}

// Only the start of the name counts, and case matters: "CAB-1" passes, "cab-1" does not.
bool IsBundleFirstFileName(std::string_view name)
{
    return BeginsWith(name, kBuildPlayerPrefix) || BeginsWith(name, kCustomAssetBundlePrefix) ||
           BeginsWith(name, kCabPrefix);
}

void LogAlreadyLoaded(std::string_view name, bool fullStop)
{
    LogStringFormat(kLogModeError, 0,
                    "The asset bundle '%s' can't be loaded because another asset bundle with the same files are "
                    "already loaded%s",
                    UrlForLog(name).c_str(), fullStop ? "." : "");
}

void LogWrongVersion(std::string_view name)
{
    LogStringFormat(kLogModeError, 0,
                    "The asset bundle '%s' can't be loaded because it was not built with the right version or build "
                    "target.",
                    UrlForLog(name).c_str());
}

// Opens the files under the manager's lock, each through the given opener.
// A refused or failed attempt closes what it opened itself, so that the same
// bundle can be tried again.
template<class Open>
bool OpenBundleFiles(const std::vector<std::string>& names, std::string_view messageName, bool fullStop, Open open)
{
    // The lock is held from the name check to the last opening, so that no other thread working
    // under it can open one of the names in between. All names are checked before the first is
    // opened.
    PersistentManager& manager = PersistentManagerInstance();
    manager.EnterLock();
    for (const std::string& name : names)
    {
        if (manager.IsStreamLoaded(name))
        {
            // Nothing has been opened yet, so there is nothing to undo. Closing the names here
            // would take away the streams of whoever opened them first.
            manager.LeaveLock();
            LogAlreadyLoaded(messageName, fullStop);
            return false;
        }
    }
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (open(i))
            continue;
        // If the third of four files fails, i is 2: this loop closes files 0 and 1, the call after
        // it closes file 2, and file 3 was not reached.
        for (size_t opened = 0; opened < i; ++opened)
            manager.CloseStream(names[opened]);
        // A failed opening may leave a half-made stream under the name.
        manager.CloseStream(names[i]);
        manager.LeaveLock();
        LogWrongVersion(messageName);
        return false;
    }
    manager.LeaveLock();
    return true;
}

// The directory of an uncompressed bundle file: offsets become absolute, and
// every file lies inside the bundle file.
bool ParseFileTable(const std::vector<uint8_t>& directory, uint32_t headerSize, uint64_t fileSize,
                    AssetBundleFileTable& table)
{
    return ReadContainerDirectory(directory.data(), directory.size(),
                                  [&](std::string&& name, uint32_t offset, uint32_t size) {
                                      // The sum is made in 64 bits. In 32 bits an offset of
                                      // 0xFFFFFFF0 with a header of 0x40 bytes would wrap to 0x30
                                      // and seem to lie inside the file. With a header of 60, an
                                      // offset of 100 and a size of 40, the file must have at
                                      // least 200 bytes.
                                      uint64_t absolute = uint64_t(offset) + headerSize;
                                      if (absolute + size > fileSize)
                                          return false;
                                      AssetBundleFileEntry entry;
                                      entry.name = std::move(name);
                                      // The cast loses nothing: absolute is at most fileSize,
                                      // which the caller derives from a positive int.
                                      entry.offset = uint32_t(absolute);
                                      entry.size = size;
                                      table.push_back(std::move(entry));
                                      return true;
                                  });
}

// Returns the number of bytes read, which callers compare with the size they asked for. An empty
// buffer gives 0 without touching the file, so an empty read counts as complete. Callers keep the
// offset within the file's int-sized length, so that the cast to int32_t stays positive.
int ReadAt(File& file, uint32_t offset, std::vector<uint8_t>& bytes)
{
    return bytes.empty() ? 0 : file.Read(int32_t(offset), bytes.data(), bytes.size());
}
} // namespace

// One bad name refuses the whole set. An empty list passes, so callers test for that themselves.
bool AreBundleFileNamesAcceptable(const std::vector<std::string>& names)
{
    // Without a Data folder this set stays empty and the comparison with player files refuses
    // nothing.
    EnginePathSet dataFiles;
    EngineString dataFolder = DataPath();
    if (IsExistingDirectory(dataFolder))
        ListDirectoryEntries(dataFolder, dataFiles);
    for (size_t i = 0; i < names.size(); ++i)
    {
        const std::string& name = names[i];
        if (!IsAcceptableContainedName(name) || IsBuiltinResourceFileName(name))
            return false;
        // A repeated name would reopen, in memory replace, the stream of an
        // earlier file of the same bundle.
        for (size_t earlier = 0; earlier < i; ++earlier)
            if (EqualStringsIgnoreCase(names[earlier], name))
                return false;
        // A contained file named like a player file would stand in for it:
        // stream names match ignoring ASCII case.
        for (const EngineString& dataFile : dataFiles)
            if (EqualStringsIgnoreCase(LastPathComponent(dataFile), name))
                return false;
    }
    return true;
}

AssetBundle* CreateAssetBundleFromMemoryImmediate(const uint8_t* bytes, size_t length, bool checkCompatibility)
{
    if (bytes == nullptr || length == 0)
        return nullptr;
    WebStreamHeader header;
    // Only the header is parsed here, so that bad or cut-off data is reported before a stream is
    // created for it.
    int parsed = ParseWebStreamHeader(header, bytes, bytes + length);
    if (parsed == kWebStreamHeaderInvalid)
        LogString(kLogModeError, "Error parsing asset bundle");
    else if (parsed == kWebStreamHeaderNeedsMoreBytes)
        LogString(kLogModeError, "Asset bundle is incomplete");
    if (parsed != kWebStreamHeaderParsed)
        return nullptr;
    WebStream* stream = new WebStream(nullptr, 0, 0);
    // This reference keeps the stream alive until CreateBundleFromWebStream has returned; the
    // Release below gives back just this one.
    stream->AddReference();
    stream->GetThread().SetPriority(PreloadManagerInstance().BackgroundLoadingPriority());
    stream->AddData(bytes, length, 1);
    // Blocks until the stream has worked through the data. The bundle is made from the stream's
    // entries, so creating it earlier could find none.
    stream->WaitAndUpdate();
    AssetBundle* bundle = CreateBundleFromWebStream(stream, "<unknown>", checkCompatibility);
    stream->Release();
    return bundle;
}

// Reads the file in three steps, each giving the size of the next: a fixed probe with the
// signature and header size, the whole header with the directory size, then the directory. The
// contained files are not read here but opened in place at their offsets.
AssetBundle* CreateAssetBundleFromFile(std::string_view path)
{
    File file;
    if (!file.Open(path, kReadPermission, kSilentReturnOnOpenFail))
        return nullptr;
    std::vector<uint8_t> probe(kUncompressedHeaderProbeSize);
    // A file with fewer bytes than the probe is refused here, even if its signature is right.
    if (ReadAt(file, 0, probe) < int(kUncompressedHeaderProbeSize))
    {
        LogString(kLogModeError, "Error while reading asset bundle header!");
        file.Close();
        return nullptr;
    }
    BigEndianCursor cursor{probe.data(), probe.data() + probe.size()};
    std::string signature;
    if (!cursor.ReadString(signature))
    {
        file.Close();
        return nullptr;
    }
    if (signature != kWebStreamUncompressedSignature)
    {
        LogStringFormat(kLogModeError, 0,
                        "This asset bundle was not created with UncompressedAssetBundle flag, expected id "
                        "'QortaRaw', got '%s'",
                        signature.c_str());
        file.Close();
        return nullptr;
    }
    std::string playerVersion, engineVersion;
    uint32_t formatVersion = 0, unusedWord = 0, headerSize = 0, levelsBeforeStreaming = 0, levelCount = 0;
    // The reads follow the order of the fields in the file, and the first failure stops the chain.
    // Words that are not needed must still be read to move the cursor on.
    bool ok = cursor.ReadWord(formatVersion) && cursor.ReadString(playerVersion) && cursor.ReadString(engineVersion) &&
              cursor.ReadWord(unusedWord) && cursor.ReadWord(headerSize) && cursor.ReadWord(levelsBeforeStreaming) &&
              cursor.ReadWord(levelCount);
    // The cursor now stands behind the level count, so this distance is also the level table's
    // offset in the full header read below.
    size_t levelTableStart = cursor.position - probe.data();
    // The stored sizes are bounded by the file itself before anything is
    // allocated for them.
    int fileSizeResult = FileSizeOfPath(path);
    // A failed or zero size becomes 0. A header size above 0 is then refused at once, and one of 0
    // fails below because the level table would start beyond it.
    uint64_t fileSize = fileSizeResult > 0 ? uint64_t(fileSizeResult) : 0;
    uint32_t directorySize = 0;
    if (ok && headerSize <= fileSize)
    {
        std::vector<uint8_t> header(headerSize);
        ok = ReadAt(file, 0, header) == int(headerSize);
        // The stored header size may be smaller than the part already parsed. Clamping keeps the
        // pointer within the buffer, and the levelTableStart test below then refuses the file.
        BigEndianCursor headerCursor{header.data() + std::min<size_t>(levelTableStart, header.size()),
                                     header.data() + header.size()};
        // Each level takes 8 bytes, followed by 4 more before the directory size: with two levels
        // it lies 16 + 4 = 20 bytes behind levelTableStart. The product is 64-bit because
        // 0x20000000 levels would wrap to 0 in 32 bits.
        ok = ok && levelTableStart <= header.size() && headerCursor.Skip(uint64_t(levelCount) * 8) &&
             headerCursor.Skip(4) && headerCursor.ReadWord(directorySize);
    }
    else
    {
        ok = false;
    }
    if (!ok)
    {
        file.Close();
        return nullptr;
    }
    // A directory that would reach past the file is refused before anything
    // is allocated for it.
    bool directoryFits = uint64_t(headerSize) + directorySize <= fileSize;
    // A directory that does not fit leaves the vector empty, so the read returns 0 and the file is
    // still closed in one place before the error is reported.
    std::vector<uint8_t> directory(directoryFits ? directorySize : 0);
    int directoryRead = ReadAt(file, headerSize, directory);
    file.Close();
    std::unique_ptr<AssetBundleFileTable> table(new AssetBundleFileTable());
    // The order matters: the directory is parsed only once it is known to fit and to have been
    // read completely.
    if (!directoryFits || directoryRead != int(directory.size()) ||
        !ParseFileTable(directory, headerSize, fileSize, *table))
    {
        LogString(kLogModeError, "Failed to parsed asset bundle header");
        return nullptr;
    }
    std::vector<std::string> names;
    for (const AssetBundleFileEntry& entry : *table)
        names.push_back(entry.name);
    // The empty test must come first, since front() on an empty vector is undefined.
    if (names.empty() || !IsBundleFirstFileName(names.front()) || !AreBundleFileNamesAcceptable(names))
    {
        LogString(kLogModeError, kAssetBundleNotValidError);
        return nullptr;
    }
    PersistentManager& manager = PersistentManagerInstance();
    // The opener reads the offsets through the table, so it has to run before the table is moved
    // into FinishBundleFromFiles.
    bool opened = OpenBundleFiles(names, path, true, [&](size_t i) {
        return manager.LoadStreamAtOffset(names[i], path, kTransferFromSerializedFile, (*table)[i].offset);
    });
    if (!opened)
        return nullptr;
    std::string firstName = names.front();
    return FinishBundleFromFiles(path, firstName, std::move(table), nullptr, true);
}

AssetBundle* CreateBundleFromWebStream(WebStream* stream, std::string_view name, bool checkCompatibility)
{
    if (stream == nullptr || stream->GetFileStream() == nullptr || stream->HasError())
        return nullptr;
    FileStream& fileStream = *stream->GetFileStream();
    // The entries are copied under the mutex, so the rest of the function works on a fixed list
    // without holding it.
    std::vector<FileStreamEntry> entries;
    {
        Mutex::AutoLock lock(fileStream.EntriesMutex());
        entries = fileStream.Entries();
    }
    if (!entries.empty())
    {
        // A second call for the same stream returns the bundle made by the first, through the ID
        // that FinishBundleFromFiles stores. Without this it would find its own files open and
        // report them as already loaded. If no object has that ID any more, creation goes on as
        // usual.
        Object* earlier = Object::InstanceIDToObjectLocked(stream->GetBundleInstanceID());
        if (earlier != nullptr && Object::IsDerivedFromClassID(earlier->DynamicClassID(), kClassAssetBundle))
            return static_cast<AssetBundle*>(earlier);
    }
    std::vector<std::string> names;
    for (const FileStreamEntry& entry : entries)
        names.push_back(entry.name);
    // A player build's container may lead with another file.
    bool bundleNames = !names.empty() && (IsBundleFirstFileName(names[0]) ||
                                          (names.size() >= 2 && BeginsWith(names[1], kBuildPlayerPrefix)));
    if (!bundleNames || !AreBundleFileNamesAcceptable(names))
    {
        LogString(kLogModeError, kAssetBundleNotValidError);
        return nullptr;
    }
    PersistentManager& manager = PersistentManagerInstance();
    bool opened = OpenBundleFiles(names, name, false, [&](size_t i) {
        return manager.LoadStreamFromMemory(entries[i].name, entries[i].blocks, entries[i].start, entries[i].end);
    });
    if (!opened)
        return nullptr;
    return FinishBundleFromFiles(name, names.front(), nullptr, stream, checkCompatibility);
}

// Null covers both a download that is still running and one that yields no bundle.
AssetBundle* AssetBundleFromDownload(WWW& download)
{
    // Only a finished download is waited on: a device download moves on the
    // main run loop, so waiting there for one still running would never end.
    // Its progress is asked without IsDone, which logs a download's error.
    if (download.GetKind() == WWW::kKindCached)
        return download.DownloadFinished() ? download.CachedAssetBundle() : nullptr;
    if (!download.IsDone())
        return nullptr;
    WebStream* stream = download.GetWebStream();
    // A missing stream needs no handling of its own, because CreateBundleFromWebStream returns
    // null for it.
    if (stream != nullptr)
        stream->WaitAndUpdate();
    return CreateBundleFromWebStream(stream, download.GetUrlString(), true);
}

AssetBundle* FinishBundleFromFiles(std::string_view name, std::string_view firstFile,
                                   std::unique_ptr<AssetBundleFileTable> table, WebStream* stream,
                                   bool checkCompatibility)
{
    PersistentManager& manager = PersistentManagerInstance();
    AssetBundle* bundle = nullptr;
    // The bundle object is looked for under local ID 1, then 2. The first one of the right class
    // decides: if it cannot be resolved, the other ID is not tried.
    for (int localID : {1, 2})
    {
        if (manager.ClassIdOfFileObject(firstFile, localID) != kClassAssetBundle)
            continue;
        Object* object = PPtrResolve(manager.InstanceIdFor(firstFile, localID));
        if (object != nullptr && Object::IsDerivedFromClassID(object->DynamicClassID(), kClassAssetBundle))
            bundle = static_cast<AssetBundle*>(object);
        break;
    }
    // With no bundle object in the files an empty one stands in. Its runtime compatibility of 0
    // makes CheckAssetBundleCompatibility refuse it, so a caller receives it only with the check
    // turned off.
    if (bundle == nullptr)
    {
        bundle = static_cast<AssetBundle*>(Object::CreateByClassID(kClassAssetBundle, 0, kMemBaseObject, kCreateObjectDefault));
        bundle->ResetToDefaults();
        bundle->AwakeAfterLoad(4);
        // Set after the reset, so that the zero stands whatever default the reset gives.
        bundle->m_RuntimeCompatibility = 0;
    }
    if (table != nullptr)
        bundle->SetFileTable(std::move(table));
    if (stream != nullptr)
    {
        bundle->SetWebStream(stream);
        // The link back to the bundle is what lets a later CreateBundleFromWebStream call on this
        // stream find it.
        stream->SetBundleInstanceID(bundle->GetInstanceID());
    }
    std::string error;
    if (checkCompatibility && !CheckAssetBundleCompatibility(*bundle, name, error))
    {
        LogString(kLogModeError, error.c_str());
        // The bundle must not be used after this call; the caller gets only null and the logged
        // error.
        UnloadAssetBundle(*bundle, true);
        return nullptr;
    }
    return bundle;
}

// Runs three tests in order: scripts, classes, runtime. Within the first two, each mismatch is
// logged before the function returns, but a script mismatch ends the check before any class is
// compared.
bool CheckAssetBundleCompatibility(const AssetBundle& bundle, std::string_view name, std::string& error)
{
    error.clear();
    std::string shownName = StripUrlUserInfo(name);
    bool scriptsMatch = true;
    MonoManager* scripts = MonoManagerPointer();
    for (const AssetBundleScriptInfo& info : bundle.m_ScriptCompatibility)
    {
        MonoScript* script = scripts != nullptr ? scripts->FindScript(info.className.c_str(), info.nameSpace.c_str(),
                                                                      info.assemblyName.c_str())
                                                : nullptr;
        // A script the running program does not know is no mismatch, and without a MonoManager
        // that holds for all of them. Only a script that is found with a different hash counts.
        if (script == nullptr || script->GetPropertiesHash() == info.hash)
            continue;
        LogStringFormat(kLogModeWarning, 0,
                        "AssetBundle loading failed because the %s script serialization hash does not match. "
                        "Supported: %08x, loading: %08x\n",
                        script->GetScriptFullClassName().c_str(), script->GetPropertiesHash(), info.hash);
        scriptsMatch = false;
    }
    if (!scriptsMatch)
    {
        error = "The asset bundle '" + shownName +
                "' could not be loaded because it references scripts that are not compatible with the currently "
                "loaded ones. Rebuild the AssetBundle to fix this error.";
        return false;
    }
    bool classesMatch = true;
    BuildSettings* settings = BuildSettingsInstance();
    for (const std::pair<int32_t, uint32_t>& stored : bundle.m_ClassCompatibility)
    {
        uint32_t running = settings != nullptr ? settings->RuntimeClassHash(stored.first) : 0;
        // A running hash of 0 means there is nothing to compare with: stored 0x1B against running
        // 0 is skipped, against 0x1A it is a mismatch.
        if (running == 0 || running == stored.second)
            continue;
        const char* className = Object::ClassNameForID(stored.first);
        LogStringFormat(kLogModeWarning, 0,
                        "AssetBundle loading failed because the %s class serialization hash does not match. "
                        "Supported: %08x, loading: %08x\n",
                        className != nullptr ? className : "", running, stored.second);
        classesMatch = false;
    }
    if (!classesMatch)
    {
        error = "The asset bundle '" + shownName +
                "' could not be loaded because it contains run-time classes of incompatible version. Rebuild the "
                "AssetBundle to fix this error.";
        return false;
    }
    if (bundle.m_RuntimeCompatibility == 0)
    {
        error = "The asset bundle '" + shownName +
                "' could not be loaded because it is not compatible with this newer version of the Qorta runtime. "
                "Rebuild the AssetBundle to fix this error.";
        return false;
    }
    return true;
}

AssetBundleCreateRequest* AssetBundleCreateRequest::Create(const uint8_t* bytes, size_t length)
{
    AssetBundleCreateRequest* request = new AssetBundleCreateRequest();
    WebStreamHeader header;
    // Null bytes are treated like a cut-off container and get the "incomplete" message.
    int parsed = bytes != nullptr ? ParseWebStreamHeader(header, bytes, bytes + length) : kWebStreamHeaderNeedsMoreBytes;
    if (parsed != kWebStreamHeaderParsed)
    {
        LogString(kLogModeError, parsed == kWebStreamHeaderInvalid ? "Error parsing asset bundle"
                                                                   : "Asset bundle is incomplete");
        // The request is finished without a stream or a queue entry, so m_WebStream stays null and
        // BundleInstanceID stays 0.
        request->MarkDone(1.0f);
        return request;
    }
    request->m_WebStream = new WebStream(nullptr, 0, 0);
    request->m_WebStream->AddReference();
    request->m_WebStream->GetThread().SetPriority(PreloadManagerInstance().BackgroundLoadingPriority());
    request->m_WebStream->AddData(bytes, length, 1);
    // Queued last, because the loading thread may start on the request at once and needs the
    // stream with its data in place.
    PreloadManagerInstance().Enqueue(request);
    return request;
}

AssetBundleCreateRequest::~AssetBundleCreateRequest()
{
    // Gives back the reference taken in Create. A request whose header was rejected has no stream.
    if (m_WebStream != nullptr)
        m_WebStream->Release();
}

// While the request is running, each query also updates the stream and stores its progress.
// Without a stream or once done, the base class's value is used.
float AssetBundleCreateRequest::QueryProgress()
{
    if (m_WebStream == nullptr || QueryIsDone())
        return AsyncOperation::QueryProgress();
    m_WebStream->Update();
    float progress = m_WebStream->GetProgress();
    SetProgress(progress);
    return progress;
}

// Does the waiting here, so that the main thread is not held up by it; no bundle is created yet.
void AssetBundleCreateRequest::RunOnLoadingThread()
{
    if (m_WebStream != nullptr)
        m_WebStream->WaitAndUpdate();
}

void AssetBundleCreateRequest::FinishOnMainThread()
{
    // The compatibility flag is read only now, so DisableCompatibilityChecks works as long as it
    // is called before this step.
    AssetBundle* bundle = CreateBundleFromWebStream(m_WebStream, "<unknown>", m_CheckCompatibility);
    // Stored before MarkDone, so that the ID is in place when the request is marked done. The
    // release store pairs with the acquire load in BundleInstanceID, and 0 stands for a failed
    // creation.
    m_BundleInstanceID.store(bundle != nullptr ? bundle->GetInstanceID() : 0, std::memory_order_release);
    MarkDone(1.0f);
}
