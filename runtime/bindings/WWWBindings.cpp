// Internal calls of the managed WWW class. The managed object holds one
// reference of its native download in its only field; every instance call
// but DestroyWWW reads that field first and raises when it is empty.
#include "runtime/bindings/WWWBindings.h"

#include "runtime/bindings/AsyncOperationBindings.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/OwnedRecordSet.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/log/Log.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/TextureGlobalSettings.h"
#include "runtime/player/AssetBundleLoading.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/player/WWWCached.h"
#include "runtime/scripting/BuiltinScriptingClasses.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/serialize/AssetBundle.h"
#include "runtime/serialize/WWW.h"

#include <climits>
#include <string>

#include <mono/metadata/object.h>

namespace
{
const char* const kDisposedMessage = "WWW class has already been disposed.";
// Raised by the calls that would hand out or use downloaded content directly: the bytes, GetURL
// and LoadQortaWeb. The texture calls do not raise it but lock the pixels instead.
const char* const kNoPolicyMessage = "No valid crossdomain policy available to allow access";

// The scripts' byte counts are ints: a download past 2 GiB reads as the
// largest, never as a negative count.
int ScriptByteCount(size_t size) { return size > (size_t)INT_MAX ? INT_MAX : (int)size; }

// Stands in for a download when no network back end is installed: finished
// at once with an error, so that scripts see a failed request rather than
// one that never ends.
class UnavailableWWW : public WWW
{
public:
    // Keeps its own copy of the URL, because the caller's text is a local that is gone once the
    // request has been made. A null URL becomes an empty text, as std::string must not be built
    // from null.
    explicit UnavailableWWW(const char* url) : WWW(false, 0, 0), m_UrlText(url != nullptr ? url : "")
    {
        SetUrl(m_UrlText);
        SetError("No network back end is installed for web requests.");
    }

    // The null data goes with the size of 0 below; a reader has to take the two together.
    const uint8_t* GetData() override { return nullptr; }
    uint8_t* GetPartialData() override { return nullptr; }
    size_t GetSize() override { return 0; }
    size_t GetPartialSize() override { return 0; }
    double GetETA() override { return 0.0; }
    // There are no partial bytes to guard, but the pair still has to be callable, since
    // WWW_Get_Custom_PropBytesDownloaded locks whatever download it is given.
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override {}
    // Full progress agrees with IsDone, so a script that loops until progress reaches 1 ends as
    // well.
    float GetProgress() override { return 1.0f; }
    float GetUploadProgress() override { return 1.0f; }
    const char* GetUrl() override { return m_UrlText.c_str(); }
    bool IsDone() override { return true; }
    bool WaitForCompletion() override { return false; }
    // Reports the network kind so that IsCachedDownload lets it through: scripts then see the
    // error text set above and not the message about cached data.
    int GetKind() override { return kKindNetwork; }
    bool IsDownloadingDone() override { return true; }

private:
    // Backs the pointer that GetUrl returns, which is therefore valid only as long as this object
    // lives.
    std::string m_UrlText;
};

// The first field of a managed object lies directly after its MonoObject header, so the download
// pointer is found by skipping the header's size; the managed class must keep this field first. A
// reference is returned so that callers can assign or exchange the field itself. Self is not
// tested here and must not be null.
WWW*& DownloadField(MonoObject* self)
{
    return *reinterpret_cast<WWW**>(reinterpret_cast<char*>(self) + sizeof(MonoObject));
}

// The downloads managed WWWs hold a reference of (made by their init, let go
// by their dispose): the field is a plain field a script can overwrite, so an
// address is taken only when it is one of them. Kept to the end of the
// process: finalizers may dispose late.
OwnedRecordSet& HeldDownloads()
{
    // Allocated once and not deleted, so no static destructor can take the set away while a late
    // dispose still uses it. The language makes the first initialisation happen once even when
    // threads race for it.
    static OwnedRecordSet* held = new OwnedRecordSet();
    return *held;
}

// Gives null for a null object, an empty field and an address that is not in the set alike. The
// pointer is only looked up here and not followed, so a stray value from a script is not read
// through.
WWW* HeldDownloadOf(MonoObject* self)
{
    WWW* download = self != nullptr ? DownloadField(self) : nullptr;
    return HeldDownloads().Contains(download) ? download : nullptr;
}

// The instance calls start here. On null the exception has been raised and the caller must return
// at once without touching the download; the value it returns then does not matter.
WWW* DownloadOrRaise(MonoObject* self)
{
    WWW* download = HeldDownloadOf(self);
    if (download == nullptr)
        (void)ThrowNullReferenceException("%s", kDisposedMessage);
    return download;
}

// Refuses by logging an error, not by raising, so the script goes on with a null result. It logs
// each time it refuses, so call it once per request, and only after the null test, since it takes
// a reference.
bool IsCachedDownload(WWW& download)
{
    if (download.GetKind() != WWW::kKindCached)
        return false;
    LogString(kLogModeError, kWWWCachedDataAccessError);
    return true;
}

// The options that a script's request and GetURL share: no bundle caching.
WWW* NewDownload(const char* url, const void* postData, int postLength, const WWWHeaders& headers)
{
    if (WWW* download = WWW::NewForUrl(url, postData, postLength, headers, false, 0, 0))
        return download;
    return new UnavailableWWW(url);
}

// Keeps null as null and does not turn it into an empty string, so a script can compare the error
// with null to see whether there was one.
MonoString* NewStringOrNull(const char* text) { return text != nullptr ? ScriptStringNewUTF8(text) : nullptr; }

// Dispose may race with itself on two threads (or with a script thread):
// the field is taken in one exchange so that only one caller drops the
// object's reference.
void WWW_CUSTOM_DestroyWWW(MonoObject* self, MonoBoolean cancel)
{
    // The exchange empties the field and yields the old value in one step. Of two callers the
    // later one gets null and returns below, and so does any further dispose of the same object.
    WWW* download = self != nullptr ? __atomic_exchange_n(&DownloadField(self), nullptr, __ATOMIC_ACQ_REL) : nullptr;
    // A forged or copied field drops no reference that is not its own.
    if (download == nullptr || !HeldDownloads().Release(download))
        return;
    // Cancel has to come before the reference is dropped, because that may be the last one and end
    // the download. The address has already left the held set by now, so it is not listed there
    // once its memory can be reused.
    if (cancel)
        download->Cancel();
    download->DropReference();
}

void WWW_CUSTOM_InitWWW(MonoObject* self, MonoString* url, MonoArray* postData, MonoArray* headerArray)
{
    WWWHeaders headers;
    // A missing header array counts as 0, so the loop does not run and the request goes out with
    // empty headers.
    const int count = headerArray != nullptr ? ScriptArrayLength(headerArray) : 0;
    // An unpaired last name is left out.
    for (int i = 0; i + 1 < count; i += 2)
    {
        // Names and values alternate in the array. With 5 entries the loop runs for 0 and 2 and
        // stops at 4, because 4 + 1 is not below 5.
        EngineString name = ScriptStringToUTF8String(ScriptArrayGetString(headerArray, i));
        EngineString value = ScriptStringToUTF8String(ScriptArrayGetString(headerArray, i + 1));
        // Copied by pointer and size, so the text is not cut at an embedded zero byte. A name that
        // occurs twice keeps the later value.
        headers[std::string(name.c_str(), name.size())] = std::string(value.c_str(), value.size());
    }
    const void* post = nullptr;
    // A null pointer with length -1 stands for no post data, as in WWW_CUSTOM_GetURL. An array of
    // length 0 is something else: it is sent on as a non-null pointer with length 0.
    int postLength = -1;
    if (postData != nullptr)
    {
        postLength = ScriptArrayLength(postData);
        // An empty array has no element 0 to take the address of, so a literal supplies the
        // non-null pointer. The last argument is the element size, one byte.
        post = postLength > 0 ? ScriptArrayElementAddress(postData, 0, 1) : "";
    }
    EngineString urlText = ScriptStringToUTF8String(url);
    // The reference that came with the new download now belongs to the managed object, and
    // adopting it puts it in the set that the other calls check. Without that step the object
    // would read as disposed. WWW_CUSTOM_DestroyWWW later undoes both. The old field value is
    // overwritten unread, so this is for an object that has no download yet.
    DownloadField(self) = HeldDownloads().Adopt(NewDownload(urlText.c_str(), post, postLength, headers));
}

// The download served through the bundle cache: only its bundle is ever read.
void WWW_CUSTOM_ctor(MonoObject* self, MonoString* url, int version, uint32_t crc)
{
    EngineString urlText = ScriptStringToUTF8String(url);
    // Converted to the base type first, so that the address put in the set is the one that the
    // field holds and that later lookups compare.
    DownloadField(self) = HeldDownloads().Adopt(static_cast<WWW*>(new WWWCached(urlText.c_str(), version, crc)));
}

// Tells scripts that no web security restrictions are enforced. The policy tests in the calls here
// do not consult it and run regardless.
MonoBoolean WWW_CUSTOM_enforceWebSecurityRestrictions() { return 0; }

MonoString* WWW_Get_Custom_PropResponseHeadersString(MonoObject* self)
{
    WWW* download = DownloadOrRaise(self);
    if (download == nullptr)
        return nullptr;
    // Does not wait for the download to finish: the headers known at the time of the call are
    // returned.
    return ScriptStringNewFromString(EngineString(download->GetResponseHeaders().c_str()));
}

MonoArray* WWW_Get_Custom_PropBytes(MonoObject* self)
{
    WWW* download = DownloadOrRaise(self);
    if (download == nullptr || IsCachedDownload(*download))
        return nullptr;
    // Tested before the finished state, so a download without an allowing policy raises even while
    // it is still running and does not pass for an empty one.
    if (!download->HasCrossDomainPolicy())
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowSecurityException("%s", kNoPolicyMessage), nullptr);
    // An unfinished download gives an empty array, not null; null is left for the refused cases
    // above.
    if (!download->DownloadFinished())
        return ScriptByteArrayNew(nullptr, 0);
    return ScriptByteArrayNew(download->GetData(), download->GetSize());
}

int WWW_Get_Custom_PropSize(MonoObject* self)
{
    WWW* download = DownloadOrRaise(self);
    // Neither the policy nor the cached kind matters here, as only a count is given. Until the
    // download has finished the count is 0; WWW_Get_Custom_PropBytesDownloaded is the one that
    // follows progress.
    if (download == nullptr || !download->DownloadFinished())
        return 0;
    return ScriptByteCount(download->GetSize());
}

MonoString* WWW_Get_Custom_PropError(MonoObject* self)
{
    WWW* download = DownloadOrRaise(self);
    return download != nullptr ? NewStringOrNull(download->GetError()) : nullptr;
}

MonoBoolean WWW_Get_Custom_PropIsDone(MonoObject* self)
{
    WWW* download = DownloadOrRaise(self);
    return download != nullptr && download->DownloadFinished() ? 1 : 0;
}

// Only what is already there: the download is not waited for.
MonoString* WWW_CUSTOM_GetURL(MonoString* url)
{
    EngineString urlText = ScriptStringToUTF8String(url);
    // No managed object stands behind this download, so it is not added to the held set and this
    // function has to drop its only reference itself.
    WWW* download = NewDownload(urlText.c_str(), nullptr, -1, WWWHeaders());
    const bool allowed = download->HasCrossDomainPolicy();
    MonoString* result = nullptr;
    if (allowed)
    {
        // An unfinished or empty download gives an empty string, so the data pointer is read only
        // when there are bytes behind it.
        const bool done = download->DownloadFinished() && download->GetSize() > 0;
        result = done ? ScriptStringNewUTF8Len(reinterpret_cast<const char*>(download->GetData()), (int)download->GetSize())
                      : ScriptStringNewUTF8("");
    }
    // Comes after the string has been made, since the bytes belong to the download, and before the
    // raise below, which leaves the function and would otherwise skip it. That is why the policy's
    // answer was put in a local first.
    download->DropReference();
    if (!allowed)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowSecurityException("%s", kNoPolicyMessage), nullptr);
    return result;
}

float WWW_Get_Custom_PropProgress(MonoObject* self)
{
    WWW* download = DownloadOrRaise(self);
    return download != nullptr ? download->GetProgress() : 0.0f;
}

float WWW_Get_Custom_PropUploadProgress(MonoObject* self)
{
    WWW* download = DownloadOrRaise(self);
    return download != nullptr ? download->GetUploadProgress() : 0.0f;
}

int WWW_Get_Custom_PropBytesDownloaded(MonoObject* self)
{
    WWW* download = DownloadOrRaise(self);
    if (download == nullptr)
        return 0;
    // Locked only while the size is read, because the download may still be growing; the
    // conversion for scripts needs no lock.
    download->LockPartialData();
    size_t size = download->GetPartialSize();
    download->UnlockPartialData();
    return ScriptByteCount(size);
}

void WWW_CUSTOM_LoadQortaWeb(MonoObject* self)
{
    WWW* download = DownloadOrRaise(self);
    if (download == nullptr || !download->DownloadFinished())
        return;
    // Only a finished download gets this far, so a script that calls too early sees neither the
    // exception nor the log line.
    if (!download->HasCrossDomainPolicy())
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowSecurityException("%s", kNoPolicyMessage));
    const char* url = download->GetUrl();
    // Logging is all that happens: nothing is loaded. A null URL is replaced because "%s" needs a
    // real string.
    LogStringFormat(kLogModeMessage, 0, "Requested loading qorta web file %s. This will only be loaded in the web player.",
                    url != nullptr ? url : "");
}

MonoString* WWW_Get_Custom_PropUrl(MonoObject* self)
{
    WWW* download = DownloadOrRaise(self);
    return download != nullptr ? NewStringOrNull(download->GetUrl()) : nullptr;
}

int WWW_Get_Custom_PropThreadPriority(MonoObject* self)
{
    WWW* download = DownloadOrRaise(self);
    return download != nullptr ? download->GetThreadPriority() : 0;
}

void WWW_Set_Custom_PropThreadPriority(MonoObject* self, int priority)
{
    if (WWW* download = DownloadOrRaise(self))
        download->SetThreadPriority(priority);
}

// The download's image decoded into the texture (PNG or JPEG; other bytes
// leave the 8 x 8 placeholder). A download without an allowing policy keeps
// its pixels from scripts.
void DecodeDownloadInto(WWW& download, Texture2D& texture, bool compress, bool markNonReadable)
{
    texture.LoadImageFromMemory(download.GetData(), download.GetSize(), compress, markNonReadable);
    if (!download.HasCrossDomainPolicy())
    {
        // The image is decoded and can be drawn; only reading it back is barred. Screen reads are
        // barred too, as a drawn texture could otherwise be read from there. That switch is not
        // tied to this texture, and none of the calls here sets it back.
        texture.SetReadAllowed(false);
        SetScreenReadAllowed(false);
    }
}

MonoObject* WWW_CUSTOM_GetTexture(MonoObject* self, MonoBoolean markNonReadable)
{
    WWW* download = DownloadOrRaise(self);
    if (download == nullptr || IsCachedDownload(*download))
        return nullptr;
    Texture2D* texture = NewTexture2D(kMemTexture, kCreateObjectDefault);
    if (texture == nullptr)
        return nullptr;
    // A finished download is decoded without compression. An unfinished one is given no bytes, so
    // the script still gets a texture, the placeholder, and markNonReadable is ignored for it.
    if (download->DownloadFinished())
        DecodeDownloadInto(*download, *texture, false, markNonReadable != 0);
    else
        texture->LoadImageFromMemory(nullptr, 0, false, false);
    return GetOrCreateManagedWrapper(texture);
}

// Formats 10 to 12 (the compressed ones) keep the image compressed.
void WWW_CUSTOM_LoadImageIntoTexture(MonoObject* self, MonoObject* textureObject)
{
    WWW* download = DownloadOrRaise(self);
    if (download == nullptr || IsCachedDownload(*download) || !download->DownloadFinished())
        return;
    // Looked up last, so a dead texture raises only when there is a finished image to put into it.
    Texture2D* texture = ScriptingObjectToChecked<Texture2D>(textureObject, kClassTexture2D);
    if (texture == nullptr)
        return;
    // Read before decoding, as loading may replace the texture's contents. The format it has now
    // decides: 10, 11 and 12 ask for compression, 9 and 13 do not.
    const int format = (int)texture->GetTextureFormat();
    DecodeDownloadInto(*download, *texture, format >= 10 && format <= 12, false);
}

MonoObject* WWW_CUSTOM_GetAudioClipInternal(MonoObject* self, MonoBoolean threeD, MonoBoolean stream, MonoBoolean compressed,
                                            int audioType)
{
    // The audio module is looked for first, so without one even a disposed WWW gives null and does
    // not raise.
    IAudio* audio = IAudioInstance();
    if (audio == nullptr)
        return nullptr;
    // The finished state is not tested here, unlike in WWW_Get_Custom_PropOggVorbis, so a clip can
    // be asked for while the download is still running.
    WWW* download = DownloadOrRaise(self);
    if (download == nullptr || IsCachedDownload(*download))
        return nullptr;
    return GetOrCreateManagedWrapper(
        audio->CreateAudioClipFromWWW(download, threeD != 0, stream != 0, compressed != 0, audioType));
}

// Streaming Ogg Vorbis is supported on this platform.
MonoObject* WWW_Get_Custom_PropOggVorbis(MonoObject* self)
{
    IAudio* audio = IAudioInstance();
    if (audio == nullptr)
        return nullptr;
    WWW* download = DownloadOrRaise(self);
    if (download == nullptr || IsCachedDownload(*download) || !download->DownloadFinished())
        return nullptr;
    return GetOrCreateManagedWrapper(audio->CreateOggVorbisClipFromWWW(download));
}

// The one content call that accepts a cached download, so IsCachedDownload is left out on purpose:
// adding it would cut off what WWW_CUSTOM_ctor creates. The finished state is not tested either
// and is left to AssetBundleFromDownload.
MonoObject* WWW_Get_Custom_PropAssetBundle(MonoObject* self)
{
    WWW* download = DownloadOrRaise(self);
    if (download == nullptr)
        return nullptr;
    return GetOrCreateManagedWrapper(AssetBundleFromDownload(*download));
}

// Two rows start a download: InitWWW for a plain request and .ctor for one through the bundle
// cache. Both fill the same field, so the other rows work on either kind.
const InternalCallRow kRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.WWW::DestroyWWW", &WWW_CUSTOM_DestroyWWW),
    INTERNAL_CALL_ROW("QortaEngine.WWW::InitWWW", &WWW_CUSTOM_InitWWW),
    INTERNAL_CALL_ROW("QortaEngine.WWW::enforceWebSecurityRestrictions", &WWW_CUSTOM_enforceWebSecurityRestrictions),
    INTERNAL_CALL_ROW("QortaEngine.WWW::get_responseHeadersString", &WWW_Get_Custom_PropResponseHeadersString),
    INTERNAL_CALL_ROW("QortaEngine.WWW::get_bytes", &WWW_Get_Custom_PropBytes),
    INTERNAL_CALL_ROW("QortaEngine.WWW::get_size", &WWW_Get_Custom_PropSize),
    INTERNAL_CALL_ROW("QortaEngine.WWW::get_error", &WWW_Get_Custom_PropError),
    INTERNAL_CALL_ROW("QortaEngine.WWW::get_isDone", &WWW_Get_Custom_PropIsDone),
    INTERNAL_CALL_ROW("QortaEngine.WWW::GetURL", &WWW_CUSTOM_GetURL),
    INTERNAL_CALL_ROW("QortaEngine.WWW::get_progress", &WWW_Get_Custom_PropProgress),
    INTERNAL_CALL_ROW("QortaEngine.WWW::get_uploadProgress", &WWW_Get_Custom_PropUploadProgress),
    INTERNAL_CALL_ROW("QortaEngine.WWW::get_bytesDownloaded", &WWW_Get_Custom_PropBytesDownloaded),
    INTERNAL_CALL_ROW("QortaEngine.WWW::LoadQortaWeb", &WWW_CUSTOM_LoadQortaWeb),
    INTERNAL_CALL_ROW("QortaEngine.WWW::get_url", &WWW_Get_Custom_PropUrl),
    INTERNAL_CALL_ROW("QortaEngine.WWW::get_threadPriority", &WWW_Get_Custom_PropThreadPriority),
    INTERNAL_CALL_ROW("QortaEngine.WWW::set_threadPriority", &WWW_Set_Custom_PropThreadPriority),
    INTERNAL_CALL_ROW("QortaEngine.WWW::.ctor", &WWW_CUSTOM_ctor),
    INTERNAL_CALL_ROW("QortaEngine.WWW::GetTexture", &WWW_CUSTOM_GetTexture),
    INTERNAL_CALL_ROW("QortaEngine.WWW::LoadImageIntoTexture", &WWW_CUSTOM_LoadImageIntoTexture),
    INTERNAL_CALL_ROW("QortaEngine.WWW::GetAudioClipInternal", &WWW_CUSTOM_GetAudioClipInternal),
    INTERNAL_CALL_ROW("QortaEngine.WWW::get_oggVorbis", &WWW_Get_Custom_PropOggVorbis),
    INTERNAL_CALL_ROW("QortaEngine.WWW::get_assetBundle", &WWW_Get_Custom_PropAssetBundle),
};

// Recognises a WWW that a coroutine yielded. The request is written only when the answer is true,
// and it may then still be null: a disposed WWW is a WWW all the same, but has no download to wait
// for.
bool IsWWWRequest(MonoObject* yielded, void** request)
{
    MonoManager* manager = MonoManagerPointer();
    MonoClass* klass = manager != nullptr ? manager->GetBuiltins().Class(kBuiltinWWW) : nullptr;
    if (yielded == nullptr || klass == nullptr || mono_object_get_class(yielded) != klass)
        return false;
    *request = HeldDownloadOf(yielded);
    return true;
}

void WaitForWWW(void* request, DelayedCallback callback, Object* owner, void* userData, DelayedCallCleanup cleanup)
{
    // The cast undoes the one in IsWWWRequest, which stored a WWW pointer as void*; a pointer to
    // any other type must not be passed.
    WWW::CallWhenDone(static_cast<WWW*>(request), callback, owner, userData, cleanup);
}

// Filled by position, so the order has to follow the members of CoroutineYieldSlots: recognise,
// wait, the two functions of WWW, then the lookup for async operations.
const CoroutineYieldSlots kEngineYieldSlots = {IsWWWRequest, WaitForWWW, WWW::DonePoll, WWW::DoneUserData,
                                                    AsyncOperationOfScriptObject};
} // namespace

// Returns a reference to a constant that lives as long as the program, so the caller may keep it.
const CoroutineYieldSlots& EngineCoroutineYieldSlots() { return kEngineYieldSlots; }

InternalCallGroup WWWBindingRows() { return MakeInternalCallGroup(kRows); }
