// Turning the files of a streamed web container into a loaded AssetBundle:
// from a container in memory (at once or through a creation request), from an
// uncompressed bundle file opened in place, and from a finished download.
// Every path checks the contained names, refuses files that another bundle
// already opened, opens the files in the persistent manager and checks that
// the bundle's stored layouts match the running program.
#pragma once

#include "runtime/player/PreloadManagerOperation.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class AssetBundle;
class WebStream;
class WWW;
struct AssetBundleFileEntry;
typedef std::vector<AssetBundleFileEntry> AssetBundleFileTable;

extern const char* const kAssetBundleNotValidError; // "The qorta3d file is not a valid asset bundle."

// Whether the contained names may become stream names: each passes the
// container's name rule, none is a built-in resource file, none names a file
// of the Data folder (compared ignoring ASCII case, as the path keys are).
bool AreBundleFileNamesAcceptable(const std::vector<std::string>& names);

AssetBundle* CreateAssetBundleFromMemoryImmediate(const uint8_t* bytes, size_t length, bool checkCompatibility);
// An uncompressed bundle file; null without a message when it cannot be opened.
AssetBundle* CreateAssetBundleFromFile(std::string_view path);
// The name is used in messages; a URL loses its user information there.
AssetBundle* CreateBundleFromWebStream(WebStream* stream, std::string_view name, bool checkCompatibility);
AssetBundle* AssetBundleFromDownload(WWW& download);
AssetBundle* FinishBundleFromFiles(std::string_view name, std::string_view firstFile,
                                   std::unique_ptr<AssetBundleFileTable> table, WebStream* stream,
                                   bool checkCompatibility);
// Logs a warning per mismatching script or class; the error text names the
// first kind of mismatch found (scripts, classes, runtime).
bool CheckAssetBundleCompatibility(const AssetBundle& bundle, std::string_view name, std::string& error);

// The script API's asynchronous creation from memory.
class AssetBundleCreateRequest : public PreloadManagerOperation
{
public:
    // Queued on the loading thread unless the header is rejected, in which
    // case it is born done without a bundle. The caller holds one reference.
    static AssetBundleCreateRequest* Create(const uint8_t* bytes, size_t length);

    float QueryProgress() override;
    void RunOnLoadingThread() override;
    void FinishOnMainThread() override;
    bool NeedsMainThreadFinish() override { return true; }

    int BundleInstanceID() const { return m_BundleInstanceID.load(std::memory_order_acquire); }
    void DisableCompatibilityChecks() { m_CheckCompatibility = false; }

private:
    AssetBundleCreateRequest() = default;
    ~AssetBundleCreateRequest() override;

    WebStream* m_WebStream = nullptr;
    std::atomic<int> m_BundleInstanceID{0};
    bool m_CheckCompatibility = true;
};
