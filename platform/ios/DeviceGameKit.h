// The headless device's game service: the local player, other players and
// their photos, achievements, scores and leaderboards, and the service's two
// screens. It is there only when DeviceFrameworks has "GameKit". Every
// completion handler runs on the service's own thread, one after another, as
// the real service answers on threads of its choosing. Tests script it from a
// JSON fixture (players, scores, achievements, failures) and photo bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct DeviceGameKitError
{
    int code = 0;
    std::string localizedDescription;
};

struct DeviceGameKitPlayer
{
    std::string alias;
    std::string playerID;
    bool isFriend = false;
};

struct DeviceGameKitAchievementDescription
{
    std::string identifier;
    std::string title;
    std::string achievedDescription;
    std::string unachievedDescription;
    bool hidden = false;
    int maximumPoints = 0;
};

struct DeviceGameKitAchievement
{
    std::string identifier;
    double percentComplete = 0.0;
    bool hidden = false;
    int64_t lastReportedDate = 0; // seconds since 1970
    bool showsCompletionBanner = false;
    bool IsCompleted() const { return percentComplete >= 100.0; }
};

struct DeviceGameKitScore
{
    std::string category;
    int64_t value = 0;
    int64_t date = 0; // seconds since 1970
    std::string formattedValue;
    std::string playerID;
    int rank = 0;
};

// What a leaderboard load asks for.
struct DeviceGameKitLeaderboardQuery
{
    std::string category;
    int timeScope = 2;
    int playerScope = 0;
    int rangeLocation = 1;
    int rangeLength = 10;
    std::vector<std::string> playerIDs; // set: only these players
};

struct DeviceGameKitLeaderboardResult
{
    std::vector<DeviceGameKitScore> scores;
    std::optional<DeviceGameKitScore> localPlayerScore;
    uint32_t maxRange = 0;
    std::string title;
};

typedef std::optional<DeviceGameKitError> DeviceGameKitFailure;

class DeviceGameKit
{
public:
    // The bundle lookup: present only when the device has the framework.
    static bool IsAvailable();

    // The local player.
    static bool IsAuthenticated();
    static std::string LocalAlias();
    static std::string LocalPlayerID();
    static bool IsUnderage();
    static void Authenticate(std::function<void(DeviceGameKitFailure)> handler);

    // Photos: PNG bytes, or a failure; empty bytes with no failure when the player has none.
    static void LoadPhoto(const std::string& playerID, std::function<void(std::vector<uint8_t>, DeviceGameKitFailure)> handler);

    static void LoadFriends(std::function<void(std::vector<std::string>, DeviceGameKitFailure)> handler);
    static void LoadPlayers(const std::vector<std::string>& playerIDs,
                            std::function<void(std::vector<DeviceGameKitPlayer>, DeviceGameKitFailure)> handler);

    static void LoadAchievementDescriptions(std::function<void(std::vector<DeviceGameKitAchievementDescription>, DeviceGameKitFailure)> handler);
    static void LoadAchievementImage(const std::string& identifier, std::function<void(std::vector<uint8_t>, DeviceGameKitFailure)> handler);
    static void LoadAchievements(std::function<void(std::vector<DeviceGameKitAchievement>, DeviceGameKitFailure)> handler);
    static void ReportAchievement(const DeviceGameKitAchievement& achievement, std::function<void(DeviceGameKitFailure)> handler);
    static void ResetAchievements(std::function<void(DeviceGameKitFailure)> handler);

    static void ReportScore(const DeviceGameKitScore& score, std::function<void(DeviceGameKitFailure)> handler);
    static void LoadScores(const DeviceGameKitLeaderboardQuery& query,
                           std::function<void(DeviceGameKitLeaderboardResult, DeviceGameKitFailure)> handler);

    // The service's screens, recorded as "achievements" or "leaderboard <category> <time scope>" lines.
    static void PresentAchievementsView();
    static void PresentLeaderboardView(const std::optional<std::string>& category, int timeScope);
    static void DismissView();
    static std::vector<std::string> PresentedViews();

    // --- tests
    // Replaces the service's state by the fixture's; false (and the reason) when it is not one.
    static bool LoadFixture(const std::string& json, std::string* reason = nullptr);
    static void SetPhoto(const std::string& playerID, std::vector<uint8_t> png);
    static void SetAchievementImage(const std::string& identifier, std::vector<uint8_t> png);
    // Blocks until every handler started so far has run.
    static void WaitUntilIdle();
    // What was reported: "achievement <id> <percent> <banner>", "score <category> <value>", "reset".
    static std::vector<std::string> Reports();
    // Ends the service's thread and forgets everything.
    static void Reset();
};
