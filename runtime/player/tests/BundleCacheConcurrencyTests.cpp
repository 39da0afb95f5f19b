// The start-up scan runs while the main thread registers, touches and evicts
// entries: every entry is counted exactly once either way.
#include "runtime/player/tests/BundleCacheTestSupport.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

class BundleCacheConcurrency : public BundleCacheFolderTest
{
};

TEST_F(BundleCacheConcurrency, TheScanAndTheMainThreadShareTheAccount)
{
    const int kScanned = 150;
    const int kAdded = 40;
    int now = int(time(nullptr));
    int64_t scannedBytes = 0;
    for (int i = 0; i < kScanned; ++i)
    {
        std::string folder = WriteEntry(CacheFolder(), NumberedEntryName(i), now - 1000 + i, { 10 });
        scannedBytes += 10 + int64_t(ReadText(folder + "/__info").size());
    }
    std::vector<std::string> added;
    for (int i = 0; i < kAdded; ++i)
        added.push_back(WriteEntry(CacheFolder(), NumberedEntryName(1000 + i), now - 1, { 10 }));
    // Made after the scan's listing could see them: rename them in once it runs.
    std::string staging = m_Root / "staging";
    CreateDirectoryRecursive(staging);
    for (std::string& folder : added)
    {
        std::string moved = staging + "/" + folder.substr(folder.rfind('/') + 1);
        rename(folder.c_str(), moved.c_str());
        folder = moved;
    }

    BundleCache& cache = SharedBundleCacheInstance().Current();
    for (int i = 0; i < kAdded; ++i)
    {
        std::string target = CacheFolder() + added[i].substr(added[i].rfind('/'));
        rename(added[i].c_str(), target.c_str());
        cache.AddEntry(target, 100);
        cache.UpdateEntryTime(target, now);
        EXPECT_TRUE(cache.MakeRoom(0));
        cache.SetExpirationDelay(kMaxBundleCacheExpirationDelay);
        EXPECT_GE(cache.BytesUsed(), 100);
    }
    cache.WaitForScan();
    EXPECT_TRUE(cache.IsReady());
    std::vector<BundleCacheEntry> entries = cache.EntriesSnapshot();
    EXPECT_EQ(entries.size(), size_t(kScanned + kAdded));
    // A folder the scan met after the main thread registered it replaced that
    // entry with its measured size; either way it counts once.
    int64_t total = 0;
    for (const BundleCacheEntry& entry : entries)
        total += entry.size;
    EXPECT_EQ(cache.BytesUsed(), total);
    EXPECT_GE(total, scannedBytes + kAdded * 10);
}

// Scripts may clean a named cache on a thread of their own while the index is
// read: the deletion drops the list and its caches under the reader.
TEST_F(BundleCacheConcurrency, TheIndexOutlivesADeletionOnAnotherThread)
{
    for (const char* name : { "One", "Two", "Three" })
        CreateDirectoryRecursive(CacheFolder(name));
    std::atomic<bool> stop{false};
    std::thread cleaner([&] {
        while (!stop.load())
            BundleCache::DeleteCacheFolder("Missing");
    });
    for (int i = 0; i < 300; ++i)
    {
        std::vector<CacheIndexRecord> records = CacheIndexList::Get();
        ASSERT_EQ(records.size(), 3u);
        // Read long enough for a deletion to land while the records are in use.
        for (int pass = 0; pass < 200; ++pass)
            for (const CacheIndexRecord& record : records)
                EXPECT_EQ(record.name.size(), record.name == "Three" ? 5u : 3u);
    }
    stop.store(true);
    cleaner.join();
}

// Scripts may clean the cache from two threads while its scan still runs:
// both stop the same scan thread, which is joined once.
TEST_F(BundleCacheConcurrency, TwoCleansStopTheScanOnce)
{
    BundleCache& cache = SharedBundleCacheInstance().Current();
    int now = int(time(nullptr));
    for (int round = 0; round < 5; ++round)
    {
        for (int i = 0; i < 20; ++i)
            WriteEntry(CacheFolder(), NumberedEntryName(i), now, { 10 });
        cache.WaitForScan();
        std::atomic<int> cleaned{0};
        std::vector<std::thread> cleaners;
        {
            // The scan blocks at its first entry, so both cleans find it running.
            Mutex::AutoLock hold(cache.GetMutex());
            cache.Load(kSharedBundleCacheName, true);
            ASSERT_FALSE(cache.IsReady());
            for (int t = 0; t < 2; ++t)
                cleaners.emplace_back([&] { cleaned += cache.Clean() ? 1 : 0; });
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        for (std::thread& cleaner : cleaners)
            cleaner.join();
        EXPECT_GE(cleaned.load(), 1);
        EXPECT_FALSE(IsExistingDirectory(CacheFolder()));
    }
}

// A cached load touches its entry's record while other threads ask whether
// the entry is cached: the record is replaced whole, so no reader ever finds
// it short or missing.
TEST_F(BundleCacheConcurrency, TouchingAnEntryNeverShowsItShort)
{
    std::string folder = WriteEntry(CacheFolder(), NumberedEntryName(7), int(time(nullptr)) - 100, { 10, 20 });
    SharedBundleCache& shared = SharedBundleCacheInstance();
    shared.Current().WaitForScan();
    std::atomic<bool> touching{true};
    std::atomic<int> touches{0};
    std::thread toucher([&] {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
        std::vector<std::string> names;
        while (std::chrono::steady_clock::now() < end)
        {
            EXPECT_TRUE(shared.MarkEntryUsed(folder, names));
            ++touches;
        }
        touching = false;
    });
    int reads = 0;
    int invalid = 0;
    while (touching.load())
    {
        std::vector<std::string> names;
        int time = 0;
        if (!BundleCache::ReadInfoFile(folder, &time, &names) || names.size() != 2)
            ++invalid;
        ++reads;
    }
    toucher.join();
    EXPECT_GT(touches.load(), 0);
    EXPECT_EQ(invalid, 0) << "of " << reads << " reads during " << touches.load() << " touches";
    // No temporary is left beside the record.
    EnginePathSet files;
    ListAllDirectoryEntries(folder, files);
    EXPECT_EQ(files.size(), 3u);
}
