/*
 * Answers game service requests from one process-wide state. A request with a completion handler
 * is queued to a single worker thread, which checks whether that operation is scripted to fail,
 * reads or changes the state under its mutex, and calls the handler once the mutex is released.
 * Getters, setters and the screen log skip the queue and lock the state directly. A test loads a
 * fixture, makes requests, waits for the queue to drain and then reads what was recorded.
 */
#include "platform/ios/DeviceGameKit.h"

#include "platform/ios/DeviceFrameworks.h"
#include "platform/ios/DeviceValueJSON.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace
{
struct GameKitLeaderboard
{
    std::string category;
    std::string title;
    // 0 means no size was given; LoadScores then reports the number of scores on the board.
    uint32_t maxRange = 0;
};

// All the service's data, read and written under gStateMutex. A default-constructed one is the
// empty service that Reset goes back to.
struct GameKitState
{
    bool authenticated = false;
    bool signsIn = true;
    // Filled by the fixture even before sign-in; the getters hide it until authenticated is true.
    DeviceGameKitPlayer localPlayer;
    bool underage = false;
    std::vector<DeviceGameKitPlayer> players;
    // Player IDs, not aliases: LoadPlayers compares them with playerID to set isFriend.
    std::vector<std::string> friends;
    std::vector<DeviceGameKitAchievementDescription> descriptions;
    std::vector<DeviceGameKitAchievement> achievements;
    std::vector<DeviceGameKitScore> scores;
    std::vector<GameKitLeaderboard> leaderboards;
    // Operation names as passed to FailureOf, such as "photo". An entry is not used up by a
    // failure: the operation keeps failing until the next fixture or Reset.
    std::set<std::string> failures;
    std::map<std::string, std::vector<uint8_t>> photos;
    std::map<std::string, std::vector<uint8_t>> achievementImages;
    // A log that only grows: dismissing a screen adds a line and removes none.
    std::vector<std::string> presented;
    std::vector<std::string> reports;
};

// Not recursive, and FailureOf locks it too, so a request must call FailureOf before taking it. It
// is also released before a completion handler runs, which lets the handler call the getters here
// without deadlocking.
std::mutex gStateMutex;
GameKitState gState;

// The service's thread: handlers run one after another, in the order started.
class HandlerThread
{
public:
    ~HandlerThread() { Stop(); }

    // The thread is started by the first piece of work, and again by the first one after Stop. A
    // new thread blocks on m_Mutex in Run until this call has queued its work and returned.
    void Post(std::function<void()> work)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_Thread.joinable())
            m_Thread = std::thread([this] { Run(); });
        m_Work.push_back(std::move(work));
        m_Wake.notify_all();
    }

    void WaitUntilIdle()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // A handler waiting here would wait for itself, because m_Running stays true until it
        // returns.
        if (m_Thread.get_id() == std::this_thread::get_id())
            return;
        // An empty queue is not enough: the last handler has already left the queue while it is
        // still running, so m_Running is tested as well.
        m_Idle.wait(lock, [this] { return m_Work.empty() && !m_Running; });
    }

    // Lets the handler in progress finish, drops the work still queued, and leaves the object
    // ready for another Post.
    void Stop()
    {
        {
            // This lock must end before the join below, because Run needs m_Mutex to wake up and
            // leave its loop.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stopping = true;
            m_Wake.notify_all();
        }
        if (m_Thread.joinable() && m_Thread.get_id() != std::this_thread::get_id())
            m_Thread.join();
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Work.clear();
        // Without this, a thread started by a later Post would quit before running anything.
        m_Stopping = false;
        m_Thread = std::thread();
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            m_Wake.wait(lock, [this] { return m_Stopping || !m_Work.empty(); });
            if (m_Stopping)
                break;
            // The work is taken out of the queue while locked and run unlocked, so a handler can
            // post further requests, which land behind those already waiting.
            std::function<void()> work = std::move(m_Work.front());
            m_Work.pop_front();
            m_Running = true;
            lock.unlock();
            work();
            lock.lock();
            m_Running = false;
            if (m_Work.empty())
                m_Idle.notify_all();
        }
        m_Running = false;
        m_Idle.notify_all();
    }

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Idle;
    std::deque<std::function<void()>> m_Work;
    std::thread m_Thread;
    bool m_Running = false;
    bool m_Stopping = false;
};

// Declared after gState and gStateMutex, so it is destroyed before them: the destructor joins the
// thread while the state its handlers use still exists.
HandlerThread gHandlers;

// The scripted error for an operation, or nothing when it should succeed. With "photo" among the
// failures, FailureOf("photo") gives code -1 and a text ending in "photo".
DeviceGameKitFailure FailureOf(const char* operation)
{
    std::lock_guard<std::mutex> lock(gStateMutex);
    if (gState.failures.count(operation) == 0)
        return std::nullopt;
    return DeviceGameKitError{-1, std::string("The requested operation could not be completed: ") + operation};
}

std::string TextOf(const DeviceValue& object, const char* key)
{
    const DeviceValue* value = object.Find(key);
    return value != nullptr && value->Is(DeviceValue::kString) ? value->Text() : std::string();
}

// Gives the fallback when the key is absent or its value is not a number. Reals lose their
// fraction toward zero: 2.9 becomes 2 and -2.9 becomes -2.
int64_t IntegerOf(const DeviceValue& object, const char* key, int64_t fallback = 0)
{
    const DeviceValue* value = object.Find(key);
    if (value == nullptr || !value->Is(DeviceValue::kNumber))
        return fallback;
    if (value->GetNumber().IsInteger())
        return value->GetNumber().integer;
    // A real past 64 bits has no whole value: the nearest end of the range.
    const double real = value->GetNumber().real;
    // Written as a negation so that NaN, for which every ordered comparison is false, also ends
    // here instead of reaching the cast.
    if (!(real > -9223372036854775808.0))
        return std::numeric_limits<int64_t>::min();
    // The bound is 2 to the power 63, one more than the largest int64_t. Equality must be caught
    // too, since casting that value would be undefined behaviour.
    if (real >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    return int64_t(real);
}

double RealOf(const DeviceValue& object, const char* key)
{
    const DeviceValue* value = object.Find(key);
    if (value == nullptr || !value->Is(DeviceValue::kNumber))
        return 0.0;
    return value->GetNumber().IsInteger() ? double(value->GetNumber().integer) : value->GetNumber().real;
}

bool FlagOf(const DeviceValue& object, const char* key, bool fallback = false) { return IntegerOf(object, key, fallback) != 0; }

// A missing key or a value of another type reads as an empty list, so fixtures may leave sections
// out.
const std::vector<DeviceValue>& ListOf(const DeviceValue& object, const char* key)
{
    // Static because the function returns a reference, which must stay valid after the call.
    static const std::vector<DeviceValue> kNone;
    const DeviceValue* value = object.Find(key);
    return value != nullptr && value->Is(DeviceValue::kArray) ? value->Elements() : kNone;
}
} // namespace

bool DeviceGameKit::IsAvailable() { return DeviceFrameworks::IsPresent("GameKit"); }

bool DeviceGameKit::IsAuthenticated()
{
    std::lock_guard<std::mutex> lock(gStateMutex);
    return gState.authenticated;
}

std::string DeviceGameKit::LocalAlias()
{
    std::lock_guard<std::mutex> lock(gStateMutex);
    // Empty until sign-in, even when the fixture has already named the local player.
    return gState.authenticated ? gState.localPlayer.alias : std::string();
}

std::string DeviceGameKit::LocalPlayerID()
{
    std::lock_guard<std::mutex> lock(gStateMutex);
    return gState.authenticated ? gState.localPlayer.playerID : std::string();
}

bool DeviceGameKit::IsUnderage()
{
    std::lock_guard<std::mutex> lock(gStateMutex);
    return gState.authenticated && gState.underage;
}

// A scripted failure does not sign anybody out: authenticated keeps the value it had. The handler
// is called without a check, here and in the other requests, so it must not be empty.
void DeviceGameKit::Authenticate(std::function<void(DeviceGameKitFailure)> handler)
{
    gHandlers.Post([handler] {
        DeviceGameKitFailure failure = FailureOf("authenticate");
        {
            std::lock_guard<std::mutex> lock(gStateMutex);
            if (!failure)
                gState.authenticated = true;
        }
        handler(failure);
    });
}

// The photo is looked up when the queued work runs, not when it is requested, so a SetPhoto made
// in between is seen.
void DeviceGameKit::LoadPhoto(const std::string& playerID, std::function<void(std::vector<uint8_t>, DeviceGameKitFailure)> handler)
{
    gHandlers.Post([playerID, handler] {
        DeviceGameKitFailure failure = FailureOf("photo");
        std::vector<uint8_t> bytes;
        if (!failure)
        {
            std::lock_guard<std::mutex> lock(gStateMutex);
            auto found = gState.photos.find(playerID);
            if (found != gState.photos.end())
                bytes = found->second;
        }
        handler(std::move(bytes), failure);
    });
}

void DeviceGameKit::LoadFriends(std::function<void(std::vector<std::string>, DeviceGameKitFailure)> handler)
{
    gHandlers.Post([handler] {
        DeviceGameKitFailure failure = FailureOf("friends");
        std::vector<std::string> friends;
        if (!failure)
        {
            std::lock_guard<std::mutex> lock(gStateMutex);
            friends = gState.friends;
        }
        handler(std::move(friends), failure);
    });
}

// Answers in the order of the requested IDs. Unknown IDs are skipped, so the result can be shorter
// than the request and must be matched by playerID, not by index; an ID asked for twice comes back
// twice.
void DeviceGameKit::LoadPlayers(const std::vector<std::string>& playerIDs,
                                std::function<void(std::vector<DeviceGameKitPlayer>, DeviceGameKitFailure)> handler)
{
    gHandlers.Post([playerIDs, handler] {
        DeviceGameKitFailure failure = FailureOf("players");
        std::vector<DeviceGameKitPlayer> players;
        if (!failure)
        {
            std::lock_guard<std::mutex> lock(gStateMutex);
            for (const std::string& id : playerIDs)
                for (const DeviceGameKitPlayer& player : gState.players)
                    if (player.playerID == id)
                    {
                        DeviceGameKitPlayer found = player;
                        // Friendship is worked out on the copy for each load; the stored players
                        // keep isFriend false.
                        found.isFriend = std::find(gState.friends.begin(), gState.friends.end(), id) != gState.friends.end();
                        players.push_back(found);
                        break;
                    }
        }
        handler(std::move(players), failure);
    });
}

void DeviceGameKit::LoadAchievementDescriptions(std::function<void(std::vector<DeviceGameKitAchievementDescription>, DeviceGameKitFailure)> handler)
{
    gHandlers.Post([handler] {
        DeviceGameKitFailure failure = FailureOf("achievementDescriptions");
        std::vector<DeviceGameKitAchievementDescription> descriptions;
        if (!failure)
        {
            std::lock_guard<std::mutex> lock(gStateMutex);
            descriptions = gState.descriptions;
        }
        handler(std::move(descriptions), failure);
    });
}

void DeviceGameKit::LoadAchievementImage(const std::string& identifier, std::function<void(std::vector<uint8_t>, DeviceGameKitFailure)> handler)
{
    gHandlers.Post([identifier, handler] {
        DeviceGameKitFailure failure = FailureOf("achievementImage");
        std::vector<uint8_t> bytes;
        if (!failure)
        {
            std::lock_guard<std::mutex> lock(gStateMutex);
            auto found = gState.achievementImages.find(identifier);
            if (found != gState.achievementImages.end())
                bytes = found->second;
        }
        handler(std::move(bytes), failure);
    });
}

void DeviceGameKit::LoadAchievements(std::function<void(std::vector<DeviceGameKitAchievement>, DeviceGameKitFailure)> handler)
{
    gHandlers.Post([handler] {
        DeviceGameKitFailure failure = FailureOf("achievements");
        std::vector<DeviceGameKitAchievement> achievements;
        if (!failure)
        {
            std::lock_guard<std::mutex> lock(gStateMutex);
            achievements = gState.achievements;
        }
        handler(std::move(achievements), failure);
    });
}

// Keeps one entry per identifier. A repeated report replaces the whole entry, so a lower
// percentage overwrites a higher one.
void DeviceGameKit::ReportAchievement(const DeviceGameKitAchievement& achievement, std::function<void(DeviceGameKitFailure)> handler)
{
    gHandlers.Post([achievement, handler] {
        DeviceGameKitFailure failure = FailureOf("reportAchievement");
        if (!failure)
        {
            std::lock_guard<std::mutex> lock(gStateMutex);
            auto found = std::find_if(gState.achievements.begin(), gState.achievements.end(),
                                      [&](const DeviceGameKitAchievement& a) { return a.identifier == achievement.identifier; });
            if (found != gState.achievements.end())
                *found = achievement;
            else
                gState.achievements.push_back(achievement);
            char percent[32];
            // %g drops trailing zeros and keeps six significant digits: 50.0 is logged as "50" and
            // 33.333333 as "33.3333".
            snprintf(percent, sizeof(percent), "%g", achievement.percentComplete);
            gState.reports.push_back("achievement " + achievement.identifier + " " + percent + " " +
                                     (achievement.showsCompletionBanner ? "banner" : "no-banner"));
        }
        handler(failure);
    });
}

void DeviceGameKit::ResetAchievements(std::function<void(DeviceGameKitFailure)> handler)
{
    gHandlers.Post([handler] {
        DeviceGameKitFailure failure = FailureOf("reset");
        if (!failure)
        {
            std::lock_guard<std::mutex> lock(gStateMutex);
            gState.achievements.clear();
            gState.reports.push_back("reset");
        }
        handler(failure);
    });
}

// Adds an entry for each report, even when the player already has a better score in that category.
void DeviceGameKit::ReportScore(const DeviceGameKitScore& score, std::function<void(DeviceGameKitFailure)> handler)
{
    gHandlers.Post([score, handler] {
        DeviceGameKitFailure failure = FailureOf("reportScore");
        if (!failure)
        {
            std::lock_guard<std::mutex> lock(gStateMutex);
            DeviceGameKitScore stored = score;
            // The owner and the text are set here whatever the caller passed: a value of 1500 is
            // stored for the local player with the text "1500".
            stored.playerID = gState.localPlayer.playerID;
            stored.formattedValue = std::to_string(score.value);
            gState.scores.push_back(stored);
            gState.reports.push_back("score " + score.category + " " + std::to_string(score.value));
        }
        handler(failure);
    });
}

// Builds the board anew for each query: filters by category, sorts, ranks, then picks the scores
// asked for. Ranks stored with the scores are overwritten in the copies. An empty category puts
// all scores on one board.
void DeviceGameKit::LoadScores(const DeviceGameKitLeaderboardQuery& query,
                               std::function<void(DeviceGameKitLeaderboardResult, DeviceGameKitFailure)> handler)
{
    gHandlers.Post([query, handler] {
        DeviceGameKitFailure failure = FailureOf("scores");
        DeviceGameKitLeaderboardResult result;
        if (!failure)
        {
            std::lock_guard<std::mutex> lock(gStateMutex);
            std::vector<DeviceGameKitScore> board;
            for (const DeviceGameKitScore& score : gState.scores)
                if (query.category.empty() || score.category == query.category)
                    board.push_back(score);
            // Highest value first. The stable sort leaves equal values in stored order, and they
            // still get different ranks: 90, 70, 70 rank 1, 2, 3.
            std::stable_sort(board.begin(), board.end(), [](const DeviceGameKitScore& a, const DeviceGameKitScore& b) { return a.value > b.value; });
            for (size_t i = 0; i < board.size(); ++i)
                board[i].rank = int(i) + 1;
            for (const DeviceGameKitScore& score : board)
            {
                // The board is sorted, so the first match is the local player's best score. It is
                // given even when it falls outside the range or the named players.
                if (score.playerID == gState.localPlayer.playerID && !result.localPlayerScore)
                    result.localPlayerScore = score;
                const bool named = std::find(query.playerIDs.begin(), query.playerIDs.end(), score.playerID) != query.playerIDs.end();
                // Ranks start at 1 and the end is exclusive: location 1 with length 10 takes ranks
                // 1 to 10. The sum is made in 64 bits, so a large location plus length cannot
                // overflow an int.
                const bool inRange = int64_t(score.rank) >= query.rangeLocation &&
                                     int64_t(score.rank) < int64_t(query.rangeLocation) + query.rangeLength;
                // Named players replace the range: when IDs are given, their scores are returned
                // at whatever rank they hold.
                if (query.playerIDs.empty() ? inRange : named)
                    result.scores.push_back(score);
            }
            result.maxRange = uint32_t(board.size());
            for (const GameKitLeaderboard& leaderboard : gState.leaderboards)
                if (leaderboard.category == query.category)
                {
                    result.title = leaderboard.title;
                    if (leaderboard.maxRange != 0)
                        result.maxRange = leaderboard.maxRange;
                }
        }
        handler(std::move(result), failure);
    });
}

void DeviceGameKit::PresentAchievementsView()
{
    std::lock_guard<std::mutex> lock(gStateMutex);
    gState.presented.push_back("achievements");
}

void DeviceGameKit::PresentLeaderboardView(const std::optional<std::string>& category, int timeScope)
{
    std::lock_guard<std::mutex> lock(gStateMutex);
    // With category "points" and scope 2 the line is "leaderboard points 2"; without a category
    // the time scope is left out.
    gState.presented.push_back(category ? "leaderboard " + *category + " " + std::to_string(timeScope) : "leaderboard");
}

void DeviceGameKit::DismissView()
{
    std::lock_guard<std::mutex> lock(gStateMutex);
    gState.presented.push_back("dismissed");
}

std::vector<std::string> DeviceGameKit::PresentedViews()
{
    std::lock_guard<std::mutex> lock(gStateMutex);
    return gState.presented;
}

// Parses into a separate state and installs it only at the end, so a rejected fixture leaves the
// current one untouched.
bool DeviceGameKit::LoadFixture(const std::string& json, std::string* reason)
{
    DeviceValue fixture;
    if (!ParseDeviceValueJSON(json, fixture, reason))
        return false;
    if (!fixture.Is(DeviceValue::kDictionary))
    {
        if (reason != nullptr)
            *reason = "the fixture is not an object";
        return false;
    }
    GameKitState state;
    state.authenticated = FlagOf(fixture, "authenticated");
    if (const DeviceValue* local = fixture.Find("localPlayer"))
    {
        state.localPlayer.alias = TextOf(*local, "alias");
        state.localPlayer.playerID = TextOf(*local, "playerID");
        state.underage = FlagOf(*local, "underage");
    }
    // The braced values here and below fill the structs by position, so they must follow the order
    // of the fields in the header.
    for (const DeviceValue& entry : ListOf(fixture, "players"))
        state.players.push_back({TextOf(entry, "alias"), TextOf(entry, "playerID"), false});
    for (const DeviceValue& entry : ListOf(fixture, "friends"))
        if (entry.Is(DeviceValue::kString))
            state.friends.push_back(entry.Text());
    for (const DeviceValue& entry : ListOf(fixture, "achievementDescriptions"))
        state.descriptions.push_back({TextOf(entry, "identifier"), TextOf(entry, "title"), TextOf(entry, "achievedDescription"),
                                      TextOf(entry, "unachievedDescription"), FlagOf(entry, "hidden"), int(IntegerOf(entry, "maximumPoints"))});
    for (const DeviceValue& entry : ListOf(fixture, "achievements"))
        state.achievements.push_back({TextOf(entry, "identifier"), RealOf(entry, "percentComplete"), FlagOf(entry, "hidden"),
                                      IntegerOf(entry, "lastReportedDate"), false});
    for (const DeviceValue& entry : ListOf(fixture, "scores"))
        state.scores.push_back({TextOf(entry, "category"), IntegerOf(entry, "value"), IntegerOf(entry, "date"),
                                TextOf(entry, "formattedValue"), TextOf(entry, "playerID"), int(IntegerOf(entry, "rank"))});
    for (const DeviceValue& entry : ListOf(fixture, "leaderboards"))
        state.leaderboards.push_back({TextOf(entry, "category"), TextOf(entry, "title"), uint32_t(IntegerOf(entry, "maxRange"))});
    for (const DeviceValue& entry : ListOf(fixture, "failures"))
        if (entry.Is(DeviceValue::kString))
            state.failures.insert(entry.Text());
    // Requests made earlier finish against the old state. This must come before the lock: handlers
    // take gStateMutex, and waiting for them while holding it would deadlock.
    gHandlers.WaitUntilIdle();
    std::lock_guard<std::mutex> lock(gStateMutex);
    // Images do not come from the JSON, so those already set are carried over. The logs of screens
    // and reports start empty again.
    state.photos = std::move(gState.photos);
    state.achievementImages = std::move(gState.achievementImages);
    gState = std::move(state);
    return true;
}

// Takes effect at once, without queueing. Storing empty bytes looks the same to LoadPhoto as
// having no photo.
void DeviceGameKit::SetPhoto(const std::string& playerID, std::vector<uint8_t> png)
{
    std::lock_guard<std::mutex> lock(gStateMutex);
    gState.photos[playerID] = std::move(png);
}

void DeviceGameKit::SetAchievementImage(const std::string& identifier, std::vector<uint8_t> png)
{
    std::lock_guard<std::mutex> lock(gStateMutex);
    gState.achievementImages[identifier] = std::move(png);
}

void DeviceGameKit::WaitUntilIdle() { gHandlers.WaitUntilIdle(); }

std::vector<std::string> DeviceGameKit::Reports()
{
    std::lock_guard<std::mutex> lock(gStateMutex);
    return gState.reports;
}

void DeviceGameKit::Reset()
{
    // Stopped before locking, because a running handler may need gStateMutex to finish. Once the
    // thread has ended, no old request can write into the fresh state.
    gHandlers.Stop();
    std::lock_guard<std::mutex> lock(gStateMutex);
    gState = GameKitState();
}
