// Internal calls of GameCenterPlatform and GcLeaderboard. They only start the
// Game Center service's operations and read the local player; every result
// comes back later through the service's named calls of the managed side.
// A GcLeaderboard's first field holds its native query handle, or 0.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/OwnedRecordSet.h"
#include "runtime/ios/GameCenterService.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <string>
#include <vector>

#include <mono/metadata/object.h>

namespace
{
// A null managed string becomes an empty one, so the service calls below receive a valid string
// even when a script passes null.
std::string Utf8(MonoString* text)
{
    if (text == nullptr)
        return std::string();
    const EngineString value = ScriptStringToUTF8String(text);
    // Copies by length, not up to a terminator, so embedded zero characters survive and the result
    // does not depend on the local EngineString.
    return std::string(value.data(), value.size());
}

// The length given is in UTF-8 bytes, not characters: é counts as 2.
MonoString* ScriptText(const std::string& text) { return ScriptStringNewLen(text.data(), int(text.size())); }

// A null array gives an empty list. A null entry becomes an empty string instead of being skipped,
// so positions are kept: "a", null, "b" gives three entries.
std::vector<std::string> PlayerIDs(MonoArray* ids)
{
    std::vector<std::string> result;
    const int count = ids != nullptr ? ScriptArrayLength(ids) : 0;
    for (int i = 0; i < count; ++i)
        result.push_back(Utf8(ScriptArrayGetString(ids, i)));
    return result;
}

// Yields the field itself, not a copy, by stepping over the object header: two pointers, or 16
// bytes on a 64-bit device. This holds only while the handle is the first field of the managed
// class, and self must not be null.
GcLeaderboardHandle*& LeaderboardHandleField(MonoObject* self)
{
    return *reinterpret_cast<GcLeaderboardHandle**>(reinterpret_cast<char*>(self) + sizeof(MonoObject));
}

// The finalizer thread may dispose while the main thread starts a load: one exchange.
GcLeaderboardHandle* TakeLeaderboardHandle(MonoObject* self)
{
    // If two threads get here together, one receives the handle and the other null, so they cannot
    // both go on to free it. The acquire-release order makes what one thread wrote before its
    // exchange visible to the other.
    return __atomic_exchange_n(&LeaderboardHandleField(self), nullptr, __ATOMIC_ACQ_REL);
}

// The handles leaderboards own. The field is a plain field a script can
// overwrite (or copy into another leaderboard), so an address is taken only
// when it is one of them. Kept to the end of the process: finalizers may
// dispose late.
OwnedRecordSet& OwnedLeaderboardHandles()
{
    // Allocated and never deleted, so no destructor runs at exit and the set stays usable for a
    // late finalizer.
    static OwnedRecordSet* handles = new OwnedRecordSet();
    return *handles;
}

// Only looks: the field and the set stay unchanged and the leaderboard keeps its handle. A null
// object, an empty field and an address that is not in the set all give null.
GcLeaderboardHandle* OwnedLeaderboardHandleOf(MonoObject* self)
{
    GcLeaderboardHandle* handle = self != nullptr ? LeaderboardHandleField(self) : nullptr;
    return OwnedLeaderboardHandles().Contains(handle) ? handle : nullptr;
}

// Frees only a handle the engine made and nobody freed yet.
void ReleaseLeaderboardHandle(GcLeaderboardHandle* handle)
{
    // Taking the address out of the set is also the test. If a script copied one handle into two
    // leaderboards, the first disposal frees it and the second finds it gone and returns. Null
    // also arrives here, from an empty field, and has to be turned away before the calls below.
    if (!OwnedLeaderboardHandles().Release(handle))
        return;
    // The handle lets go of what it holds while its memory is still valid; the delete must come
    // after.
    handle->Release();
    delete handle;
}

// A new handle in the object's field; a load on an object that already has one releases the earlier first.
GcLeaderboardHandle* NewLeaderboardHandle(MonoObject* self)
{
    // Emptying the field first means no other thread can pick up the old handle from it while that
    // handle is being freed.
    ReleaseLeaderboardHandle(TakeLeaderboardHandle(self));
    auto* handle = new GcLeaderboardHandle();
    handle->Init();
    // The address is published only after Init, so a disposal that reads the field does not meet a
    // half-made handle. Adopt enters it in the set; without that, Loading would report false and
    // Dispose would not free it.
    LeaderboardHandleField(self) = OwnedLeaderboardHandles().Adopt(handle);
    return handle;
}

// Only starts the sign-in; whether it succeeded is read separately through Internal_Authenticated.
void GameCenterPlatform_Internal_Authenticate() { GameCenterService::Authenticate(); }
MonoBoolean GameCenterPlatform_Internal_Authenticated() { return GameCenterService::IsAuthenticated(); }
MonoString* GameCenterPlatform_Internal_UserName() { return ScriptText(GameCenterService::GetUserName()); }
MonoString* GameCenterPlatform_Internal_UserID() { return ScriptText(GameCenterService::GetUserID()); }
MonoBoolean GameCenterPlatform_Internal_Underage() { return GameCenterService::IsUnderage(); }
// Passed on as the managed object the service gives, with no conversion here, unlike the name and
// ID above.
MonoObject* GameCenterPlatform_Internal_UserImage() { return GameCenterService::GetUserImage(); }
void GameCenterPlatform_Internal_LoadFriends() { GameCenterService::LoadFriends(); }
void GameCenterPlatform_Internal_LoadAchievementDescriptions() { GameCenterService::LoadAchievementDescriptions(); }
void GameCenterPlatform_Internal_LoadAchievements() { GameCenterService::LoadAchievements(); }
void GameCenterPlatform_Internal_ReportProgress(MonoString* id, double progress) { GameCenterService::ReportProgress(Utf8(id), progress); }
void GameCenterPlatform_Internal_ReportScore(int64_t score, MonoString* category) { GameCenterService::ReportScore(score, Utf8(category)); }
void GameCenterPlatform_Internal_LoadScores(MonoString* category) { GameCenterService::LoadScores(Utf8(category)); }
void GameCenterPlatform_Internal_ShowAchievementsUI() { GameCenterService::ShowAchievementsUI(); }
void GameCenterPlatform_Internal_ShowLeaderboardUI() { GameCenterService::ShowLeaderboardUI(); }
// The IDs are copied into native strings before the service is called, so the request does not
// hold on to the managed array.
void GameCenterPlatform_Internal_LoadUsers(MonoArray* ids) { GameCenterService::LoadUsers(PlayerIDs(ids)); }
void GameCenterPlatform_Internal_ResetAllAchievements() { GameCenterService::ResetAllAchievements(); }
void GameCenterPlatform_Internal_ShowDefaultAchievementBanner(MonoBoolean value) { GameCenterService::SetShowDefaultAchievementBanner(value != 0); }
void GameCenterPlatform_Internal_ShowSpecificLeaderboardUI(MonoString* id, int timeScope)
{
    GameCenterService::ShowSpecificLeaderboardUI(Utf8(id), timeScope);
}

void GcLeaderboard_Internal_LoadScores(MonoObject* self, MonoString* category, int from, int count, int playerScope, int timeScope)
{
    // Each load begins with a fresh handle, so nothing of an earlier load on the same leaderboard
    // carries over.
    GcLeaderboardHandle* handle = NewLeaderboardHandle(self);
    handle->Create();
    // The owner is set before the load starts, so the handle already knows its leaderboard when
    // results can arrive.
    handle->SetOwner(self);
    handle->LoadScores(Utf8(category), from, count, playerScope, timeScope);
}

// A leaderboard of named players always asks for the first ten, over all players.
void GcLeaderboard_Internal_LoadScoresWithUsers(MonoObject* self, MonoString* category, int timeScope, MonoArray* ids)
{
    GcLeaderboardHandle* handle = NewLeaderboardHandle(self);
    // The players are fixed when the query is created, which is why this path replaces Create and
    // not the load call. A null array arrives as an empty list.
    handle->CreateWithUsers(PlayerIDs(ids));
    handle->SetOwner(self);
    // From 1, count 10 and player scope 0 are fixed here; only category and time scope come from
    // the script.
    handle->LoadScores(Utf8(category), 1, 10, 0, timeScope);
}

MonoBoolean GcLeaderboard_Loading(MonoObject* self)
{
    // Goes through the set before touching the handle, so a leaderboard that never loaded or is
    // already disposed reports false, as does one whose field was overwritten with a foreign
    // address.
    GcLeaderboardHandle* handle = OwnedLeaderboardHandleOf(self);
    return handle != nullptr && handle->IsLoading();
}

void GcLeaderboard_Dispose(MonoObject* self)
{
    // The exchange leaves the field null, so a repeated Dispose finds nothing to free, and a later
    // load can put a new handle in the same object. The null test comes first because the field is
    // reached by an offset from self.
    if (self != nullptr)
        ReleaseLeaderboardHandle(TakeLeaderboardHandle(self));
}

// Each row pairs a full managed name with its function by hand, with no macro deriving one from
// the other. A misspelt name or a wrong pairing still compiles and shows only when managed code
// makes the call.
const InternalCallRow kGameCenterRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticate", &GameCenterPlatform_Internal_Authenticate),
    INTERNAL_CALL_ROW("QortaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticated", &GameCenterPlatform_Internal_Authenticated),
    INTERNAL_CALL_ROW("QortaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserName", &GameCenterPlatform_Internal_UserName),
    INTERNAL_CALL_ROW("QortaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserID", &GameCenterPlatform_Internal_UserID),
    INTERNAL_CALL_ROW("QortaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Underage", &GameCenterPlatform_Internal_Underage),
    INTERNAL_CALL_ROW("QortaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserImage", &GameCenterPlatform_Internal_UserImage),
    INTERNAL_CALL_ROW("QortaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadFriends", &GameCenterPlatform_Internal_LoadFriends),
    INTERNAL_CALL_ROW("QortaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievementDescriptions", &GameCenterPlatform_Internal_LoadAchievementDescriptions),
    INTERNAL_CALL_ROW("QortaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievements", &GameCenterPlatform_Internal_LoadAchievements),
    INTERNAL_CALL_ROW("QortaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportProgress", &GameCenterPlatform_Internal_ReportProgress),
    INTERNAL_CALL_ROW("QortaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportScore", &GameCenterPlatform_Internal_ReportScore),
    INTERNAL_CALL_ROW("QortaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadScores", &GameCenterPlatform_Internal_LoadScores),
    INTERNAL_CALL_ROW("QortaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowAchievementsUI", &GameCenterPlatform_Internal_ShowAchievementsUI),
    INTERNAL_CALL_ROW("QortaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowLeaderboardUI", &GameCenterPlatform_Internal_ShowLeaderboardUI),
    INTERNAL_CALL_ROW("QortaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadUsers", &GameCenterPlatform_Internal_LoadUsers),
    INTERNAL_CALL_ROW("QortaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ResetAllAchievements", &GameCenterPlatform_Internal_ResetAllAchievements),
    INTERNAL_CALL_ROW("QortaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowDefaultAchievementBanner", &GameCenterPlatform_Internal_ShowDefaultAchievementBanner),
    INTERNAL_CALL_ROW("QortaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowSpecificLeaderboardUI", &GameCenterPlatform_Internal_ShowSpecificLeaderboardUI),
    INTERNAL_CALL_ROW("QortaEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScores", &GcLeaderboard_Internal_LoadScores),
    INTERNAL_CALL_ROW("QortaEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScoresWithUsers", &GcLeaderboard_Internal_LoadScoresWithUsers),
    INTERNAL_CALL_ROW("QortaEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading", &GcLeaderboard_Loading),
    INTERNAL_CALL_ROW("QortaEngine.SocialPlatforms.GameCenter.GcLeaderboard::Dispose", &GcLeaderboard_Dispose),
};
} // namespace

InternalCallGroup GameCenterBindingRows() { return MakeInternalCallGroup(kGameCenterRows); }
