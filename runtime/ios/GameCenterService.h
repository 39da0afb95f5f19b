// The engine's Game Center service over the device's game service: it starts
// the scripts' requests and answers through named static methods of the
// managed GameCenterPlatform. Data deliveries are called at once from the
// service's handler threads (attached to the scripting runtime for the
// call); completions go to a queue that the player loop drains, one entry a
// frame, on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _MonoObject MonoObject;
class Texture2D;

namespace GameCenterService
{
// The device has the game service and its system version is at least 4.1.
bool IsAvailable();
void Authenticate();
bool IsAuthenticated();
std::string GetUserName();
std::string GetUserID();
bool IsUnderage();
// The stored photo when signed in and one is stored; otherwise a new placeholder, which is then stored.
MonoObject* GetUserImage();
void LoadFriends();
void LoadUsers(const std::vector<std::string>& playerIDs);
void LoadAchievementDescriptions();
void LoadAchievements();
void ReportProgress(const std::string& identifier, double progress);
void ReportScore(int64_t score, const std::string& category);
void LoadScores(const std::string& category);
void ResetAllAchievements();
void SetShowDefaultAchievementBanner(bool show);
void ShowAchievementsUI();
void ShowLeaderboardUI();
void ShowSpecificLeaderboardUI(const std::string& category, int timeScope);
// The device's answer to the screens closing.
void AchievementViewControllerDidFinish();
void LeaderboardViewControllerDidFinish();

// Delivers at most one queued completion; the main thread, once a frame.
void DrainCallbackQueue();
size_t QueuedCallbackCount();
// Tests: forgets the queue, the caches and the local player's image.
void Reset();
} // namespace GameCenterService

// The native side of one managed GcLeaderboard query: the device leaderboard
// it asks and the managed object that receives the results.
class GcLeaderboardHandle
{
public:
    void Init();
    void Create();
    void CreateWithUsers(std::vector<std::string> playerIDs);
    void SetOwner(MonoObject* owner);
    void LoadScores(const std::string& category, int from, int count, int playerScope, int timeScope);
    bool IsLoading() const;
    void Release();

private:
    struct Shared;
    std::shared_ptr<Shared> m_Shared;
};

// Photos and images from the service are decoded only within these sides.
const int kGameCenterMaxImageSide = 4096;
// True for PNG bytes whose header gives a size of 1..4096 on each side.
bool GameCenterImageSizeAcceptable(const uint8_t* bytes, size_t size, int* width = nullptr, int* height = nullptr);

// A texture of the service's image bytes, or the 76 x 76 placeholder when they
// are no PNG within the limits or do not decode.
Texture2D* GameCenterImageTexture(const uint8_t* bytes, size_t size);

// Fills the player loop's Game Center slot.
void InstallGameCenterService();
