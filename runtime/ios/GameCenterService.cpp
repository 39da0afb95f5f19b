/*
 * Connects the scripts' Game Center platform class with the device's GameKit layer. A request
 * remembers the script domain, starts a device call and leaves a handler behind; the handler
 * writes the results into managed records, calls the scripts with them and usually queues a
 * closing callback. DrainCallbackQueue later runs those closing callbacks, one per call and in the
 * order they were queued. The queue, the service state and the achievement cache have a lock each,
 * and where two are held together the cache lock is taken before the state lock. Leaderboard
 * queries keep their own state, shared with their handlers.
 */
#include "runtime/ios/GameCenterService.h"

#include "platform/ios/DeviceGameKit.h"
#include "platform/ios/DeviceSystem.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/threads/ThreadID.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/player/PlayerRegistrations.h"
#include "runtime/scripting/BuiltinScriptingClasses.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/scripting/ScriptingThreadAttach.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

namespace
{
// Marks a queued callback that takes no argument. The arguments queued in this code are 0 or 1, so
// the marker can't be mistaken for one of them.
const int kCallWithoutArgument = -1000;
// Side of the square texture that takes the place of a missing photo, and the size a texture is
// put back to when its image can't be decoded.
const int kPlaceholderSide = 76;

// A value-type record of the managed side, written field by field at the
// offsets the runtime gives. It lives on the stack, where the collector sees
// the strings and textures it holds until the call.
class ManagedRecord
{
public:
    explicit ManagedRecord(MonoClass* klass) : m_Class(klass)
    {
        const int size = klass != nullptr ? mono_class_value_size(klass, nullptr) : 0;
        // A missing class, or a record larger than the 128-byte buffer, leaves the size at 0. The
        // record is then invalid and Set writes nothing, so the buffer can't be overrun.
        m_Size = size > 0 && size_t(size) <= sizeof(m_Bytes) ? size_t(size) : 0;
    }

    bool IsValid() const { return m_Size != 0; }
    void* Data() { return m_Bytes; }
    size_t Size() const { return m_Size; }

    // Copies sizeof(T) bytes, so the type of the argument must match the managed field's width.
    // That is why callers cast flags to int32_t: a plain bool would write a single byte. A field
    // name the class doesn't have is skipped and its bytes stay zero.
    template<class T>
    void Set(const char* field, T value)
    {
        MonoClassField* found = m_Size != 0 ? mono_class_get_field_from_name(m_Class, field) : nullptr;
        if (found == nullptr)
            return;
        // Mono counts a value type's field offsets from the start of the boxed object, header
        // included, but this buffer holds the bare value. A field reported at sizeof(MonoObject) +
        // 8 therefore goes to byte 8.
        const size_t offset = size_t(mono_field_get_offset(found)) - sizeof(MonoObject);
        // The whole field must fit, not just its start: in a 40-byte record an 8-byte value at 32
        // is written, one at 36 is not.
        if (offset + sizeof(T) <= m_Size)
            std::memcpy(m_Bytes + offset, &value, sizeof(T));
    }

private:
    MonoClass* m_Class;
    size_t m_Size = 0;
    // Zeroed, so a field that is never set reaches the scripts as 0 or null. The alignment lets
    // pointers and doubles lie at the offsets the runtime chose.
    alignas(8) uint8_t m_Bytes[128] = {};
};

struct QueuedCallback
{
    // The pointer is kept, not the text, so the name must outlive the queue entry. Every caller
    // here passes a string literal.
    const char* method;
    int argument;
};

// Recursive: a callback run by the drain may start another request that queues
// on the same thread.
std::recursive_mutex gQueueMutex;
std::deque<QueuedCallback> gQueue;

struct ServiceState
{
    MonoDomain* domain = nullptr;
    // A garbage collector handle that keeps the local user's image alive; 0 means that no image is
    // stored.
    uint32_t userImageHandle = 0;
    bool showCompletionBanner = false;
};
std::mutex gStateMutex;
ServiceState gService;

// The achievement cache: handlers and the progress report share it, under one lock.
std::mutex gCacheMutex;
// No value means the achievements were never loaded, which makes a progress report load them
// first. An empty map is different: the load succeeded and there were none.
std::optional<std::map<std::string, DeviceGameKitAchievement>> gAchievementCache;
// Progress reports waiting for the achievements' load. While one waits, a
// later report waits behind it too: answers are matched to the scripts'
// callbacks in the order the reports were made, so none may overtake another.
int gReportsAwaitingLoad = 0;

// Callable from any thread. Handlers use it for the closing callbacks, so these run on the thread
// that drains the queue and not on the handler's own.
void QueueCallback(const char* method, int argument = kCallWithoutArgument)
{
    std::lock_guard<std::recursive_mutex> lock(gQueueMutex);
    gQueue.push_back({method, argument});
}

// The system version as major * 100 + minor ("4.1" is 401).
int SystemVersionNumber()
{
    // Both parts start at 0, so a version without a minor part still works: "8" gives 800, and
    // text that doesn't parse gives 0, which fails every version check here.
    int major = 0, minor = 0;
    std::sscanf(DeviceSystem::SystemVersion().c_str(), "%d.%d", &major, &minor);
    return major * 100 + minor;
}

bool HasPhotoLoading() { return SystemVersionNumber() >= 500; }

// Called at the start of requests, while the calling thread still has a script domain; handler
// threads attach to the remembered one later. The first domain found is kept, and a null answer
// leaves it to the next request.
void RememberDomain()
{
    std::lock_guard<std::mutex> lock(gStateMutex);
    if (gService.domain == nullptr)
        gService.domain = ScriptCurrentDomain();
}

MonoDomain* ServiceDomain()
{
    // The lock is released on return, before the domain is used. A caller must not hold the state
    // lock itself, because the mutex isn't recursive; so WithScripts must not be called under that
    // lock either.
    std::lock_guard<std::mutex> lock(gStateMutex);
    return gService.domain != nullptr ? gService.domain : mono_get_root_domain();
}

// Null until the script manager exists. ManagedRecord, NewRecordArray and the platform calls each
// test for that null, so callers can pass the answer straight on.
MonoClass* PlatformClass(BuiltinClass entry)
{
    MonoManager* manager = MonoManagerPointer();
    return manager != nullptr ? manager->GetBuiltins().Class(entry) : nullptr;
}

// Runs a call of managed code from any thread: a handler thread is attached for the call.
template<class Call>
void WithScripts(Call call)
{
    if (CurrentThreadIsMainThread())
    {
        call();
        return;
    }
    ScriptingThreadAttachScope attach(ServiceDomain());
    // When the attached thread can't call scripts, the call is dropped without a word. Code that
    // must run in any case, such as counting down photos, has to stay outside the call.
    if (attach.CanCallScripts())
        call();
}

// Takes arguments the way mono_runtime_invoke does: the address of a value type, but the object
// pointer itself for strings, arrays and other references. It must run inside WithScripts, which
// sees to the thread's attachment.
void CallPlatformWithArguments(const char* method, void** arguments)
{
    MonoClass* klass = PlatformClass(kBuiltinGameCenterPlatform);
    if (klass == nullptr)
    {
        LogStringFormat(kLogModeError, 0, "Couldn't call method %s in class %s because it wasn't found.", method, "GameCenterPlatform");
        return;
    }
    CallStaticMethodOfClass(klass, method, arguments);
}

void CallPlatformNow(const char* method)
{
    WithScripts([&] { CallPlatformWithArguments(method, nullptr); });
}

void CallPlatformNow(const char* method, int argument)
{
    WithScripts([&] {
        // The address of the parameter is enough, since WithScripts runs the call before this
        // function returns.
        void* arguments[] = {&argument};
        CallPlatformWithArguments(method, arguments);
    });
}

MonoArray* NewRecordArray(BuiltinClass entry, size_t count)
{
    MonoClass* klass = PlatformClass(entry);
    if (klass == nullptr)
        return nullptr;
    // The element size comes from the same class query that sizes a ManagedRecord, so a record
    // copied in by StoreRecord fills exactly one element.
    return ScriptArrayNew(klass, mono_class_value_size(klass, nullptr), int(count));
}

void StoreRecord(MonoArray* array, int index, ManagedRecord& record)
{
    std::memcpy(ScriptArrayElementAddress(array, index, int(record.Size())), record.Data(), record.Size());
}

MonoString* StringOrNull(const std::string& text) { return ScriptStringNewUTF8Len(text.data(), int(text.size())); }

int32_t ServiceDate(int64_t seconds) { return int32_t(seconds); }

// --- images

MonoObject* NewSizedTexture(int width, int height)
{
    Texture2D* texture = NewTexture2D(kMemTexture, kCreateObjectDefault);
    if (texture == nullptr)
        return nullptr;
    texture->ResetFormatAndSize(width, height, kTexFormatARGB32, 0, 1, 0);
    return GetOrCreateManagedWrapper(texture);
}

MonoObject* PlaceholderUserImage() { return NewSizedTexture(kPlaceholderSide, kPlaceholderSide); }

MonoObject* ImageToManagedTexture(const std::vector<uint8_t>& png)
{
    Texture2D* texture = GameCenterImageTexture(png.data(), png.size());
    return texture != nullptr ? GetOrCreateManagedWrapper(texture) : nullptr;
}

MonoObject* PhotoOrPlaceholder(const std::vector<uint8_t>& photo, const DeviceGameKitFailure& failure)
{
    // A failure that still brought bytes goes on to the decoder. An empty photo without a failure
    // does too, where the size check turns it down and the texture ends up with the placeholder's
    // size.
    if (failure && photo.empty())
        return PlaceholderUserImage();
    return ImageToManagedTexture(photo);
}

void StoreUserImage(MonoObject* image)
{
    std::lock_guard<std::mutex> lock(gStateMutex);
    // The old handle is freed before the new one replaces it, otherwise the former image could
    // never be collected. Null just clears the slot. The function takes the state lock itself, so
    // it must not be called with that lock held.
    if (gService.userImageHandle != 0)
        mono_gchandle_free(gService.userImageHandle);
    gService.userImageHandle = image != nullptr ? mono_gchandle_new(image, false) : 0;
}

// --- users and friends

void TriggerUsersCallback(bool friends)
{
    // The friends callback carries a success flag, here 1, while the users callback has no
    // argument and so can't tell a failure from an empty result.
    if (friends)
        QueueCallback("TriggerFriendsCallbackWrapper", 1);
    else
        QueueCallback("TriggerUsersCallbackWrapper");
}

// One load's photo counter, shared only by that load's photo handlers.
struct PhotoCount
{
    // The total must equal the number of photo requests that get started. If one were left out,
    // the count would never reach its end and the scripts would wait for their callback.
    explicit PhotoCount(size_t total) : remaining(total) {}
    std::atomic<size_t> remaining;
};

void ProcessUsers(const std::vector<DeviceGameKitPlayer>& players, bool friends)
{
    const int count = int(players.size());
    // The count goes to the scripts before any record, and the indices that follow run from 0 to
    // count - 1. It is sent for 0 as well, so an empty answer also replaces an earlier list.
    CallPlatformNow(friends ? "ClearFriends" : "ClearUsers", count);
    if (count == 0)
    {
        TriggerUsersCallback(friends);
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        WithScripts([&] {
            ManagedRecord record(PlatformClass(kBuiltinGcUserProfileData));
            // Leaves only the lambda: the loop goes on with the next player, and the photo
            // requests and the closing callback still take place.
            if (!record.IsValid())
                return;
            record.Set("userName", StringOrNull(players[i].alias));
            record.Set("userID", StringOrNull(players[i].playerID));
            record.Set("isFriend", int32_t(players[i].isFriend ? 1 : 0));
            void* arguments[] = {record.Data(), &i};
            CallPlatformWithArguments(friends ? "SetFriends" : "SetUser", arguments);
        });
    }
    if (!HasPhotoLoading())
    {
        TriggerUsersCallback(friends);
        return;
    }
    // Set to the full number before the first request, because a handler may answer while the loop
    // is still starting others. The shared pointer keeps the counter alive until the last handler
    // is gone.
    auto counter = std::make_shared<PhotoCount>(players.size());
    for (int i = 0; i < count; ++i)
    {
        // The handler captures the index by value and nothing of the players vector, which may be
        // gone by the time the photo arrives.
        DeviceGameKit::LoadPhoto(players[i].playerID, [counter, i, friends](std::vector<uint8_t> photo, DeviceGameKitFailure failure) {
            WithScripts([&] {
                MonoObject* image = PhotoOrPlaceholder(photo, failure);
                // The captured index is const inside the handler, and the argument array takes
                // plain void pointers, so a local copy is passed.
                int index = i;
                void* arguments[] = {image, &index};
                CallPlatformWithArguments(friends ? "SetFriendImage" : "SetUserImage", arguments);
            });
            // fetch_sub returns the value before the subtraction. With three photos the handlers
            // see 3, 2 and 1 in whatever order they finish, and just the one that sees 1 queues
            // the callback. It is done outside WithScripts, so a photo that couldn't be delivered
            // still counts.
            if (counter->remaining.fetch_sub(1) == 1)
                TriggerUsersCallback(friends);
        });
    }
}

void LoadUsersWithCondition(const std::vector<std::string>& playerIDs, bool friends)
{
    // With nobody to ask for, the device isn't called and the callback is queued at once; for
    // friends that reports success.
    if (playerIDs.empty())
    {
        TriggerUsersCallback(friends);
        return;
    }
    DeviceGameKit::LoadPlayers(playerIDs, [friends](std::vector<DeviceGameKitPlayer> players, DeviceGameKitFailure failure) {
        if (failure)
        {
            // A failed friends load reports failure, not an empty success.
            if (friends)
                QueueCallback("TriggerFriendsCallbackWrapper", 0);
            else
                QueueCallback("TriggerUsersCallbackWrapper");
            return;
        }
        ProcessUsers(players, friends);
    });
}

// --- achievements

void FillAchievementRecord(ManagedRecord& record, const DeviceGameKitAchievement& achievement)
{
    record.Set("identifier", StringOrNull(achievement.identifier));
    record.Set("percentCompleted", achievement.percentComplete);
    record.Set("completed", int32_t(achievement.IsCompleted() ? 1 : 0));
    record.Set("hidden", int32_t(achievement.hidden ? 1 : 0));
    record.Set("lastReportedDate", ServiceDate(achievement.lastReportedDate));
}

void ReportAchievement(const DeviceGameKitAchievement& achievement)
{
    DeviceGameKit::ReportAchievement(achievement, [](DeviceGameKitFailure failure) {
        QueueCallback("ProgressCallbackWrapper", failure ? 0 : 1);
    });
}

// Updates the cached achievement and sends it to the device if the report raises it. Each call
// leads to one ProgressCallbackWrapper answer, from the device's handler or queued directly, which
// keeps the answers in step with the scripts' callbacks.
void ReportProgressWithCache(const std::string& identifier, double progress)
{
    std::optional<DeviceGameKitAchievement> toReport;
    {
        std::lock_guard<std::mutex> lock(gCacheMutex);
        if (!gAchievementCache)
            gAchievementCache.emplace();
        // With 40 percent cached, a report of 30 or 40 changes nothing and is answered with 0,
        // while 60 is stored and sent. At 100 or more the entry takes no further change.
        auto found = gAchievementCache->find(identifier);
        if (found != gAchievementCache->end())
        {
            // Progress never goes back, and a completed achievement stays as it is.
            if (!(found->second.percentComplete >= 100.0 || found->second.percentComplete >= progress))
            {
                found->second.percentComplete = progress;
                // A copy is taken so that the device call can be made after the cache lock is
                // released.
                toReport = found->second;
            }
        }
        else
        {
            DeviceGameKitAchievement created;
            created.identifier = identifier;
            created.percentComplete = progress;
            {
                // Nested inside the cache lock, so no code may take the two in the opposite order.
                // The banner flag is read only when an entry is created: changing the setting
                // later doesn't touch entries already in the cache.
                std::lock_guard<std::mutex> stateLock(gStateMutex);
                created.showsCompletionBanner = gService.showCompletionBanner;
            }
            (*gAchievementCache)[identifier] = created;
            toReport = created;
        }
    }
    if (toReport)
        ReportAchievement(*toReport);
    else
        QueueCallback("ProgressCallbackWrapper", 0);
}

// --- scores

void FillScoreRecord(ManagedRecord& record, const DeviceGameKitScore& score)
{
    // The 64-bit score crosses as two 32-bit halves, split on the unsigned value so that the shift
    // is well defined for negative scores. A score of 5000000000 becomes high 1 and low 705032704;
    // -1 becomes -1 in both halves.
    const uint64_t bits = uint64_t(score.value);
    record.Set("category", StringOrNull(score.category));
    record.Set("valueLow", int32_t(uint32_t(bits & 0xffffffffu)));
    record.Set("valueHigh", int32_t(uint32_t(bits >> 32)));
    record.Set("date", ServiceDate(score.date));
    record.Set("formattedValue", StringOrNull(score.formattedValue));
    record.Set("playerID", StringOrNull(score.playerID));
    record.Set("rank", int32_t(score.rank));
}

MonoArray* ScoreArray(const std::vector<DeviceGameKitScore>& scores)
{
    MonoArray* array = NewRecordArray(kBuiltinGcScoreData, scores.size());
    // Null when the record class can't be found. LoadScores of a leaderboard handle tests for it
    // and then skips SetScores.
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < scores.size(); ++i)
    {
        ManagedRecord record(PlatformClass(kBuiltinGcScoreData));
        FillScoreRecord(record, scores[i]);
        StoreRecord(array, int(i), record);
    }
    return array;
}

void CallInstanceMethod(MonoObject* owner, const char* method, void** arguments)
{
    ScriptingMethod found = ScriptClassFindMethodByName(mono_object_get_class(owner), method, -1);
    if (found.IsNull())
    {
        LogStringFormat(kLogModeError, 0, "Couldn't call method %s in class %s because it wasn't found.", method,
                        mono_class_get_name(mono_object_get_class(owner)));
        return;
    }
    // With a place given for the exception, mono_runtime_invoke hands a script's exception back
    // instead of raising it, so the calls that follow for the same result still run.
    MonoObject* exception = nullptr;
    mono_runtime_invoke(found.method, owner, arguments, &exception);
}
} // namespace

// Reads the size from the PNG header alone, so an oversized image is turned down before memory is
// set aside for its pixels. Width and height are written only on success, and either pointer may
// be null.
bool GameCenterImageSizeAcceptable(const uint8_t* bytes, size_t size, int* width, int* height)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Signature, then the header chunk: length, "IHDR", width, height.
    if (bytes == nullptr || size < 24 || std::memcmp(bytes, kSignature, 8) != 0 || std::memcmp(bytes + 12, "IHDR", 4) != 0)
        return false;
    // PNG stores its numbers with the highest byte first: 00 00 01 2C reads as 300. Unsigned
    // arithmetic keeps a set top bit from giving a negative size that would slip under the
    // maximum.
    const auto bigEndian = [&](size_t at) {
        return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) | uint32_t(bytes[at + 3]);
    };
    const uint32_t w = bigEndian(16), h = bigEndian(20);
    if (w == 0 || h == 0 || w > uint32_t(kGameCenterMaxImageSide) || h > uint32_t(kGameCenterMaxImageSide))
        return false;
    if (width != nullptr)
        *width = int(w);
    if (height != nullptr)
        *height = int(h);
    return true;
}

// Null only when no texture object could be made. Bytes that are refused or can't be decoded still
// give a texture, put back to the placeholder's size, so callers needn't handle a bad image
// themselves.
Texture2D* GameCenterImageTexture(const uint8_t* bytes, size_t size)
{
    Texture2D* texture = NewTexture2D(kMemTexture, kCreateObjectDefault);
    if (texture == nullptr)
        return nullptr;
    int width = 0, height = 0;
    // The decoder answers undecodable bytes with an image of another size: that is a failure too.
    const bool decoded = GameCenterImageSizeAcceptable(bytes, size, &width, &height) &&
                         texture->ResetFormatAndSize(width, height, kTexFormatARGB32, 0, 1, 0) &&
                         texture->LoadImageFromMemory(bytes, size, false, false) && texture->GetRawImageData() != nullptr &&
                         texture->ReadDataWidth() == width && texture->ReadDataHeight() == height;
    if (!decoded)
        texture->ResetFormatAndSize(kPlaceholderSide, kPlaceholderSide, kTexFormatARGB32, 0, 1, 0);
    return texture;
}

namespace GameCenterService
{
bool IsAvailable() { return DeviceGameKit::IsAvailable() && SystemVersionNumber() >= 401; }

// Answers that are known at once go straight to the scripts on the calling thread; those that need
// the device come through the queue. Where photos can be loaded, the local user's photo is fetched
// before success is reported.
void Authenticate()
{
    RememberDomain();
    if (!IsAvailable())
    {
        CallPlatformNow("AuthenticateCallbackWrapper", 0);
        return;
    }
    if (DeviceGameKit::IsAuthenticated())
    {
        CallPlatformNow("AuthenticateCallbackWrapper", 1);
        return;
    }
    DeviceGameKit::Authenticate([](DeviceGameKitFailure) {
        // The outcome is read from the player's state and not from the failure handed over, which
        // is ignored.
        if (!DeviceGameKit::IsAuthenticated())
        {
            QueueCallback("AuthenticateCallbackWrapper", 0);
            return;
        }
        if (!HasPhotoLoading())
        {
            QueueCallback("AuthenticateCallbackWrapper", 1);
            return;
        }
        DeviceGameKit::LoadPhoto(DeviceGameKit::LocalPlayerID(), [](std::vector<uint8_t> photo, DeviceGameKitFailure failure) {
            // The image is stored before the callback is queued, so a script that asks for the
            // user image on hearing of the success finds it. A missing photo doesn't turn the
            // success into a failure.
            WithScripts([&] { StoreUserImage(PhotoOrPlaceholder(photo, failure)); });
            QueueCallback("AuthenticateCallbackWrapper", 1);
        });
    });
}

bool IsAuthenticated() { return IsAvailable() && DeviceGameKit::IsAuthenticated(); }
std::string GetUserName() { return IsAvailable() ? DeviceGameKit::LocalAlias() : std::string(); }
std::string GetUserID() { return IsAvailable() ? DeviceGameKit::LocalPlayerID() : std::string(); }
bool IsUnderage() { return IsAvailable() && DeviceGameKit::IsUnderage(); }

// Returns the stored image while the player is signed in and one is there; otherwise it makes a
// placeholder and stores that, which replaces any image held before.
MonoObject* GetUserImage()
{
    RememberDomain();
    {
        std::lock_guard<std::mutex> lock(gStateMutex);
        if (IsAuthenticated() && gService.userImageHandle != 0)
            return mono_gchandle_get_target(gService.userImageHandle);
    }
    MonoObject* placeholder = PlaceholderUserImage();
    StoreUserImage(placeholder);
    return placeholder;
}

void LoadFriends()
{
    RememberDomain();
    if (!IsAuthenticated())
    {
        CallPlatformNow("FriendsCallbackWrapper", 0);
        return;
    }
    // Three device calls follow one another: the friends' identifiers, then their player records,
    // then their photos. A failure in either of the first two ends the chain with a single
    // callback of 0.
    DeviceGameKit::LoadFriends([](std::vector<std::string> friends, DeviceGameKitFailure failure) {
        if (failure)
        {
            QueueCallback("TriggerFriendsCallbackWrapper", 0);
            return;
        }
        LoadUsersWithCondition(friends, true);
    });
}

void LoadUsers(const std::vector<std::string>& playerIDs)
{
    RememberDomain();
    if (!IsAvailable())
    {
        TriggerUsersCallback(false);
        return;
    }
    LoadUsersWithCondition(playerIDs, false);
}

void LoadAchievementDescriptions()
{
    RememberDomain();
    if (!IsAvailable())
        return;
    DeviceGameKit::LoadAchievementDescriptions([](std::vector<DeviceGameKitAchievementDescription> descriptions, DeviceGameKitFailure failure) {
        if (failure)
        {
            std::fprintf(stderr, "Failed to load achievement descriptions %s\n", failure->localizedDescription.c_str());
            // Queued together in this order, so the scripts' list is emptied before they hear that
            // the load is over.
            QueueCallback("ClearAchievementDescriptions", 0);
            QueueCallback("TriggerAchievementDescriptionCallback");
            return;
        }
        const int count = int(descriptions.size());
        CallPlatformNow("ClearAchievementDescriptions", count);
        if (count == 0)
        {
            QueueCallback("TriggerAchievementDescriptionCallback");
            return;
        }
        auto counter = std::make_shared<PhotoCount>(descriptions.size());
        for (int i = 0; i < count; ++i)
        {
            const DeviceGameKitAchievementDescription& d = descriptions[i];
            WithScripts([&] {
                ManagedRecord record(PlatformClass(kBuiltinGcAchievementDescriptionData));
                // Leaves only the lambda: the image request below is still made, so the counter
                // comes down to its end even without a record.
                if (!record.IsValid())
                    return;
                record.Set("identifier", StringOrNull(d.identifier));
                record.Set("title", StringOrNull(d.title));
                record.Set("achievedDescription", StringOrNull(d.achievedDescription));
                record.Set("unachievedDescription", StringOrNull(d.unachievedDescription));
                record.Set("hidden", int32_t(d.hidden ? 1 : 0));
                record.Set("points", int32_t(d.maximumPoints));
                int index = i;
                void* arguments[] = {record.Data(), &index};
                CallPlatformWithArguments("SetAchievementDescription", arguments);
            });
            // Started after the record with the same index has been handed over, so the image has
            // a description to go to.
            DeviceGameKit::LoadAchievementImage(d.identifier, [counter, i](std::vector<uint8_t> image, DeviceGameKitFailure imageFailure) {
                if (!imageFailure)
                    WithScripts([&] {
                        MonoObject* texture = ImageToManagedTexture(image);
                        int index = i;
                        void* arguments[] = {texture, &index};
                        CallPlatformWithArguments("SetAchievementDescriptionImage", arguments);
                    });
                // A failed image is counted too; it merely leaves its description without a
                // picture. Counting only the successes would hold back the callback after a single
                // failure.
                if (counter->remaining.fetch_sub(1) == 1)
                    QueueCallback("TriggerAchievementDescriptionCallback");
            });
        }
    });
}

void LoadAchievements()
{
    RememberDomain();
    if (!IsAvailable())
        return;
    DeviceGameKit::LoadAchievements([](std::vector<DeviceGameKitAchievement> achievements, DeviceGameKitFailure failure) {
        if (failure)
        {
            std::fprintf(stderr, "Failed to load achievements %s\n", failure->localizedDescription.c_str());
            // The scripts get an empty array after a failure, so their callback still runs. The
            // cache is left as it was.
            achievements.clear();
        }
        else
        {
            // A successful load replaces the whole cache. The lock ends with this branch, before
            // the scripts are called, because their callback may report progress, which takes the
            // same lock.
            std::lock_guard<std::mutex> lock(gCacheMutex);
            gAchievementCache.emplace();
            for (const DeviceGameKitAchievement& achievement : achievements)
                (*gAchievementCache)[achievement.identifier] = achievement;
        }
        WithScripts([&] {
            MonoArray* array = NewRecordArray(kBuiltinGcAchievementData, achievements.size());
            if (array == nullptr)
                return;
            for (size_t i = 0; i < achievements.size(); ++i)
            {
                ManagedRecord record(PlatformClass(kBuiltinGcAchievementData));
                FillAchievementRecord(record, achievements[i]);
                StoreRecord(array, int(i), record);
            }
            void* arguments[] = {array};
            CallPlatformWithArguments("AchievementCallbackWrapper", arguments);
        });
    });
}

void ReportProgress(const std::string& identifier, double progress)
{
    RememberDomain();
    if (!IsAvailable())
        return;
    // NaN fails every comparison, so it would pass for an advance over any cached progress, be
    // stored, and let every later report through. Infinity would count as completed. Both are
    // answered with 0 before they get near the cache.
    if (!std::isfinite(progress))
    {
        QueueCallback("ProgressCallbackWrapper", 0);
        return;
    }
    bool cached;
    {
        std::lock_guard<std::mutex> lock(gCacheMutex);
        // The test and the count share one lock, so two reports can't both judge from an old
        // state. If A is waiting for its load when B arrives, B loads as well and the count is 2.
        // A's answer fills the cache and lowers it to 1, and a report C made then still waits,
        // though the cache exists, because B hasn't been sent.
        cached = gAchievementCache.has_value() && gReportsAwaitingLoad == 0;
        if (!cached)
            ++gReportsAwaitingLoad;
    }
    if (cached)
    {
        ReportProgressWithCache(identifier, progress);
        return;
    }
    DeviceGameKit::LoadAchievements([identifier, progress](std::vector<DeviceGameKitAchievement> achievements, DeviceGameKitFailure failure) {
        if (failure)
        {
            // The report never started: the script still hears that it failed.
            QueueCallback("ProgressCallbackWrapper", 0);
        }
        else
        {
            {
                std::lock_guard<std::mutex> lock(gCacheMutex);
                // Only the first answer fills the cache. A second waiting report must not
                // overwrite the progress the first has already recorded there.
                if (!gAchievementCache)
                {
                    gAchievementCache.emplace();
                    for (const DeviceGameKitAchievement& achievement : achievements)
                        (*gAchievementCache)[achievement.identifier] = achievement;
                }
            }
            // Called after the inner block has released the cache lock, which this function takes
            // itself.
            ReportProgressWithCache(identifier, progress);
        }
        std::lock_guard<std::mutex> lock(gCacheMutex);
        // Lowered only after the report was passed on, so a new report can't slip ahead of it. The
        // test for more than 0 is for Reset, which sets the count to 0 while loads may be under
        // way: a negative count would send every later report through a load.
        if (gReportsAwaitingLoad > 0)
            --gReportsAwaitingLoad;
    });
}

void ReportScore(int64_t score, const std::string& category)
{
    RememberDomain();
    if (!IsAvailable())
        return;
    DeviceGameKitScore reported;
    reported.category = category;
    reported.value = score;
    DeviceGameKit::ReportScore(reported, [](DeviceGameKitFailure failure) { QueueCallback("ScoreCallbackWrapper", failure ? 0 : 1); });
}

void LoadScores(const std::string& category)
{
    RememberDomain();
    if (!IsAvailable())
        return;
    // The plain score load asks for the board's best score of all time.
    DeviceGameKitLeaderboardQuery query;
    query.category = category;
    query.timeScope = 2;
    query.rangeLocation = 1;
    query.rangeLength = 1;
    DeviceGameKit::LoadScores(query, [](DeviceGameKitLeaderboardResult result, DeviceGameKitFailure failure) {
        if (failure)
        {
            std::fprintf(stderr, "Failed to load scores %s\n", failure->localizedDescription.c_str());
            // As with the achievements, a failure gives the scripts an empty array and not
            // silence.
            result.scores.clear();
        }
        WithScripts([&] {
            MonoArray* array = ScoreArray(result.scores);
            void* arguments[] = {array};
            CallPlatformWithArguments("ScoreLoaderCallbackWrapper", arguments);
        });
    });
}

void ResetAllAchievements()
{
    RememberDomain();
    if (!IsAvailable())
        return;
    DeviceGameKit::ResetAchievements([](DeviceGameKitFailure failure) { QueueCallback("TriggerResetAchievementCallback", failure ? 0 : 1); });
}

void SetShowDefaultAchievementBanner(bool show)
{
    std::lock_guard<std::mutex> lock(gStateMutex);
    // The wish to show the banner is dropped on systems before 5.0, where the flag stays false
    // whatever the scripts ask for.
    gService.showCompletionBanner = show && SystemVersionNumber() >= 500;
}

void ShowAchievementsUI()
{
    if (IsAvailable())
        DeviceGameKit::PresentAchievementsView();
}

void ShowLeaderboardUI()
{
    // No category is passed, so no particular board is asked for; the variant below names one.
    if (IsAvailable())
        DeviceGameKit::PresentLeaderboardView(std::nullopt, 0);
}

void ShowSpecificLeaderboardUI(const std::string& category, int timeScope)
{
    if (IsAvailable())
        DeviceGameKit::PresentLeaderboardView(category, timeScope);
}

void AchievementViewControllerDidFinish() { DeviceGameKit::DismissView(); }
void LeaderboardViewControllerDidFinish() { DeviceGameKit::DismissView(); }

// Runs at most one callback per call, so several waiting entries need as many calls. An empty
// queue returns at once.
void DrainCallbackQueue()
{
    QueuedCallback entry{};
    {
        std::lock_guard<std::recursive_mutex> lock(gQueueMutex);
        if (gQueue.empty())
            return;
        // The entry is copied out and removed before it runs, so a callback that drains again gets
        // the next entry and not the same one.
        entry = gQueue.front();
        gQueue.pop_front();
    }
    // Called without the lock: the handler threads keep queueing meanwhile, and
    // a callback that clears the queue or waits for the service cannot trip us.
    if (entry.method == nullptr)
        return;
    if (entry.argument == kCallWithoutArgument)
        CallPlatformNow(entry.method);
    else
        CallPlatformNow(entry.method, entry.argument);
}

size_t QueuedCallbackCount()
{
    std::lock_guard<std::recursive_mutex> lock(gQueueMutex);
    return gQueue.size();
}

// Clears the queue, the cache, the stored image and the banner flag, each under its own lock and
// one after another. Handlers of requests still under way aren't cancelled and may queue callbacks
// afterwards.
void Reset()
{
    {
        std::lock_guard<std::recursive_mutex> lock(gQueueMutex);
        gQueue.clear();
    }
    {
        std::lock_guard<std::mutex> lock(gCacheMutex);
        gAchievementCache.reset();
        gReportsAwaitingLoad = 0;
    }
    // Must come before the lock on the next line, since it takes the same mutex.
    StoreUserImage(nullptr);
    std::lock_guard<std::mutex> lock(gStateMutex);
    gService.showCompletionBanner = false;
}
} // namespace GameCenterService

// --- leaderboards

struct GcLeaderboardHandle::Shared
{
    // Guards the fields below, which the managed query's calls and the device's handler both use,
    // possibly on different threads.
    std::mutex mutex;
    uint32_t ownerHandle = 0;
    bool created = false;
    bool loading = false;
    std::vector<std::string> playerIDs;
};

// Must come before the other calls: creating, setting the owner and loading use the shared state
// without a test. IsLoading and Release do test, and can be called on a handle that was never set
// up.
void GcLeaderboardHandle::Init() { m_Shared = std::make_shared<Shared>(); }

void GcLeaderboardHandle::Create()
{
    std::lock_guard<std::mutex> lock(m_Shared->mutex);
    m_Shared->created = true;
}

void GcLeaderboardHandle::CreateWithUsers(std::vector<std::string> playerIDs)
{
    std::lock_guard<std::mutex> lock(m_Shared->mutex);
    m_Shared->created = true;
    m_Shared->playerIDs = std::move(playerIDs);
}

void GcLeaderboardHandle::SetOwner(MonoObject* owner)
{
    std::lock_guard<std::mutex> lock(m_Shared->mutex);
    // The handle of an earlier owner is freed first, so setting the owner again doesn't leak one.
    // A null owner leaves 0, and the load handler then delivers nothing to a query object.
    if (m_Shared->ownerHandle != 0)
        mono_gchandle_free(m_Shared->ownerHandle);
    // Weak: the managed list keeps the query while it loads, and its finalizer must still run.
    m_Shared->ownerHandle = owner != nullptr ? mono_gchandle_new_weakref(owner, false) : 0;
}

void GcLeaderboardHandle::LoadScores(const std::string& category, int from, int count, int playerScope, int timeScope)
{
    RememberDomain();
    DeviceGameKitLeaderboardQuery query;
    query.category = category;
    query.timeScope = timeScope;
    query.playerScope = playerScope;
    query.rangeLocation = from;
    query.rangeLength = count;
    {
        std::lock_guard<std::mutex> lock(m_Shared->mutex);
        // Copied under the lock, so the query has its own list and a later CreateWithUsers doesn't
        // change a load already started.
        query.playerIDs = m_Shared->playerIDs;
        if (!GameCenterService::IsAvailable())
            return;
        // Set only once it is certain that a load will start. Set before the availability test, it
        // would stay true with no handler to clear it.
        m_Shared->loading = true;
    }
    std::shared_ptr<Shared> shared = m_Shared;
    // The handler holds the shared state and not the handle, so it can finish after the managed
    // query has been finalized and the handle is gone.
    DeviceGameKit::LoadScores(query, [shared](DeviceGameKitLeaderboardResult result, DeviceGameKitFailure failure) {
        if (failure)
            std::fprintf(stderr, "Failed to load scores %s\n", failure->localizedDescription.c_str());
        else
            WithScripts([&] {
                std::lock_guard<std::mutex> lock(shared->mutex);
                // A weak handle gives null once its target has been collected, and Release leaves
                // 0. In both cases the results are dropped, while the loading flag and the queued
                // callback below are still dealt with.
                MonoObject* owner = shared->ownerHandle != 0 ? mono_gchandle_get_target(shared->ownerHandle) : nullptr;
                if (owner == nullptr)
                    return;
                if (MonoArray* scores = ScoreArray(result.scores))
                {
                    void* arguments[] = {scores};
                    CallInstanceMethod(owner, "SetScores", arguments);
                }
                // The local player's score comes apart from the list and may be missing;
                // SetLocalScore is then not called.
                if (result.localPlayerScore)
                {
                    ManagedRecord record(PlatformClass(kBuiltinGcScoreData));
                    FillScoreRecord(record, *result.localPlayerScore);
                    void* arguments[] = {record.Data()};
                    CallInstanceMethod(owner, "SetLocalScore", arguments);
                }
                uint32_t maxRange = result.maxRange;
                // The range is a value type and goes by address, while the title and the score
                // array are passed as the object pointers themselves.
                void* rangeArguments[] = {&maxRange};
                CallInstanceMethod(owner, "SetMaxRange", rangeArguments);
                MonoString* title = StringOrNull(result.title);
                void* titleArguments[] = {title};
                CallInstanceMethod(owner, "SetTitle", titleArguments);
            });
        {
            // Cleared after a failure too, and before the callback is queued, so a script that
            // checks the query from that callback no longer finds it loading.
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->loading = false;
        }
        QueueCallback("LeaderboardCallbackWrapper", failure ? 0 : 1);
    });
}

bool GcLeaderboardHandle::IsLoading() const
{
    if (!m_Shared)
        return false;
    std::lock_guard<std::mutex> lock(m_Shared->mutex);
    return m_Shared->loading;
}

// Lets go of the owner but keeps the shared state, which a running load may still need. The handle
// is set to 0 after it is freed, so a second call frees nothing and a late handler finds no owner.
void GcLeaderboardHandle::Release()
{
    if (!m_Shared)
        return;
    std::lock_guard<std::mutex> lock(m_Shared->mutex);
    if (m_Shared->ownerHandle != 0)
        mono_gchandle_free(m_Shared->ownerHandle);
    m_Shared->ownerHandle = 0;
    m_Shared->created = false;
}

void InstallGameCenterService()
{
    GameCenterSlots& slots = Registered<GameCenterSlots>();
    // A drain that is already in the slot is kept, so installing twice changes nothing.
    if (slots.DrainGameCenterCallbackQueue == nullptr)
        slots.DrainGameCenterCallbackQueue = GameCenterService::DrainCallbackQueue;
}
