// The bundle cache on disk: entry and download names, the "__info" records,
// expiry, the start-up scan, eviction around locks, cleaning and the index.
#include "runtime/player/tests/BundleCacheTestSupport.h"

#include "platform/ios/DeviceBackup.h"
#include "runtime/core/utility/PathUtility.h"

#include <algorithm>
#include <ctime>
#include <sys/stat.h>

namespace
{
std::vector<std::string> FolderNames(const std::string& folder)
{
    EnginePathSet entries;
    ListDirectoryEntries(folder, entries);
    std::vector<std::string> names;
    for (const EngineString& entry : entries)
        names.push_back(std::string(LastPathComponent(entry)));
    return names;
}
} // namespace

TEST_F(BundleCacheFolderTest, EntryNamesHashTheLastFileNameAndTheVersion)
{
    struct Case { const char* url; int version; const char* hashed; };
    const Case cases[] = {
        { "http://host/a/level1.pack?v=2", 3, "level1.pack@3" },
        { "http://host/a/level1.pack?v=2", 0, "level1.pack" },
        { "https://other.host/b/c/level1.pack", 0, "level1.pack" },
        // The last "/" decides, even inside the query.
        { "level1.pack?x/y", 0, "y" },
        { "http://host/a/level1.pack", -4, "level1.pack@-4" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.url) + " @" + std::to_string(c.version));
        std::string name(BundleCache::EntryName(c.url, c.version));
        EXPECT_EQ(name, Sha1Sum(c.hashed));
        EXPECT_TRUE(BundleCache::IsEntryFolderName(name));
        EXPECT_EQ(std::string(SharedBundleCacheInstance().EntryFolder(c.url, c.version)), CacheFolder() + "/" + name);
    }
}

TEST_F(BundleCacheFolderTest, EntryFolderNamesAreOnlyTheHash)
{
    struct Case { const char* name; bool accepted; };
    const Case cases[] = {
        { "da39a3ee5e6b4b0d3255bfef95601890afd80709", true },
        { "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709", false },
        { "da39a3ee5e6b4b0d3255bfef95601890afd8070", false },
        { "da39a3ee5e6b4b0d3255bfef95601890afd807090", false },
        { "level1.pack@3", false },
        { "../../../../../../../../../../../../../x", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(BundleCache::IsEntryFolderName(c.name), c.accepted) << c.name;
}

TEST_F(BundleCacheFolderTest, DownloadFoldersAreNewHexNamesUnderTemp)
{
    std::string first(BundleCache::NewTempFolder());
    std::string second(BundleCache::CreateTempFolder());
    for (const std::string& folder : {first, second})
    {
        ASSERT_EQ(folder.substr(0, CacheRoot().size() + 6), CacheRoot() + "/Temp/");
        std::string name = folder.substr(CacheRoot().size() + 6);
        EXPECT_EQ(name.size(), 32u);
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos) << name;
        EXPECT_TRUE(IsExistingDirectory(folder));
    }
    EXPECT_NE(first, second);
}

TEST_F(BundleCacheFolderTest, EntryRecordsAreValidOnlyWhenComplete)
{
    struct Case { const char* what; const char* text; bool valid; int time; std::vector<std::string> names; };
    const Case cases[] = {
        { "two files", "-1\n100\n2\nCAB-a\nCAB-b\n", true, 100, { "CAB-a", "CAB-b" } },
        { "empty lines skipped", "\n-1\n\n7\n1\nCAB-a\n\n", true, 7, { "CAB-a" } },
        { "count 2, one name", "-1\n100\n2\nCAB-a\n", false, 100, {} },
        { "count 0, no fourth line", "-1\n100\n0\n", false, 100, {} },
        { "no count", "-1\n100\n", false, 100, {} },
        { "first line 0", "0\n100\n1\nCAB-a\n", false, 0, {} },
        { "first line positive (a cache record)", "1700000000\n1\n0\n", false, 0, {} },
        { "name with a folder", "-1\n100\n1\n../CAB-a\n", false, 100, {} },
        { "name __info", "-1\n100\n1\n__info\n", false, 100, {} },
        { "name __lock", "-1\n100\n2\nCAB-a\n__lock\n", false, 100, {} },
        { "name ..", "-1\n100\n1\n..\n", false, 100, {} },
        { "empty file", "", false, 0, {} },
    };
    std::string folder = m_Root / "entry";
    CreateDirectoryRecursive(folder);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteText(folder + "/__info", c.text);
        int time = 0;
        std::vector<std::string> names;
        EXPECT_EQ(BundleCache::ReadInfoFile(folder, &time, &names), c.valid);
        EXPECT_EQ(time, c.time);
        if (c.valid)
        {
            EXPECT_EQ(names, c.names);
        }
    }
    EXPECT_FALSE(BundleCache::ReadInfoFile(m_Root / "missing", nullptr, nullptr));
    EXPECT_FALSE(BundleCache::ReadInfoFile("", nullptr, nullptr));
    // The time alone needs no names.
    WriteText(folder + "/__info", "-1\n55\n0\n");
    int time = 0;
    EXPECT_TRUE(BundleCache::ReadInfoFile(folder, &time, nullptr));
    EXPECT_EQ(time, 55);
}

TEST_F(BundleCacheFolderTest, RecordsThatAreNotPlainFilesAreNotRead)
{
    std::string folder = CacheFolder() + "/" + Sha1Sum("odd");
    ASSERT_TRUE(CreateDirectoryRecursive(folder));
    for (const char* what : {"pipe", "folder", "too large"})
    {
        SCOPED_TRACE(what);
        DeleteTreeAtPath(folder + "/__info");
        if (what == std::string("pipe"))
            ASSERT_EQ(mkfifo((folder + "/__info").c_str(), 0600), 0);
        else if (what == std::string("folder"))
            ASSERT_TRUE(CreateDirectoryRecursive(folder + "/__info"));
        else
        {
            // A valid start, then more than any record holds (sparse: no disk used).
            WriteText(folder + "/__info", "-1\n5\n1\nCAB-a\n");
            ASSERT_EQ(truncate((folder + "/__info").c_str(), off_t(1) << 30), 0);
        }
        int time = -7;
        std::vector<std::string> names;
        EXPECT_FALSE(BundleCache::ReadInfoFile(folder, &time, &names));
        EXPECT_EQ(time, -7);
        // The scan goes past it: never used, evicted first.
        DestroySharedBundleCache();
        BundleCache& cache = SharedBundleCacheInstance().Current();
        cache.WaitForScan();
        ASSERT_EQ(cache.EntriesSnapshot().size(), 1u);
        EXPECT_EQ(cache.EntriesSnapshot()[0].time, 0);
    }
}

TEST_F(BundleCacheFolderTest, WrittenEntryRecordsReadBack)
{
    std::string folder = m_Root / "entry";
    CreateDirectoryRecursive(folder);
    std::vector<std::string> written = { "CAB-one", "CAB-two.resource" };
    size_t length = BundleCache::WriteInfoFile(folder, written, 1234);
    EXPECT_EQ(ReadText(folder + "/__info"), "-1\n1234\n2\nCAB-one\nCAB-two.resource\n");
    EXPECT_EQ(length, ReadText(folder + "/__info").size());
    int time = 0;
    std::vector<std::string> names;
    EXPECT_TRUE(BundleCache::ReadInfoFile(folder, &time, &names));
    EXPECT_EQ(time, 1234);
    EXPECT_EQ(names, written);
    EXPECT_EQ(BundleCache::WriteInfoFile(m_Root / "no/such/folder", written, 1), 0u);
}

TEST_F(BundleCacheFolderTest, ExpirationDelayIsCappedAt150Days)
{
    BundleCache& cache = SharedBundleCacheInstance().Current();
    cache.WaitForScan();
    CreateDirectoryRecursive(CacheFolder());
    struct Case { int asked; int stored; bool logged; };
    const Case cases[] = { { 20000000, 12960000, true }, { 1000, 1000, false }, { 12960000, 12960000, false } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.asked);
        ConsoleCapture capture;
        int before = int(time(nullptr));
        cache.SetExpirationDelay(c.asked);
        std::string logged = capture.Finish();
        EXPECT_EQ(logged.find("Cache expiration may not be higher then 12960000") != std::string::npos, c.logged)
            << logged;
        EXPECT_EQ(cache.ExpirationDelay(), c.stored);
        std::vector<std::string> record = Lines(ReadText(CacheFolder() + "/__info"));
        ASSERT_EQ(record.size(), 3u);
        long long expiration = atoll(record[0].c_str());
        EXPECT_GE(expiration, before + c.stored);
        EXPECT_LE(expiration, int(time(nullptr)) + c.stored);
        EXPECT_EQ(record[1], "1");
    }
}

TEST_F(BundleCacheFolderTest, TheScanCountsLiveEntriesAndDropsExpiredOnes)
{
    int now = int(time(nullptr));
    std::string shared = CacheFolder();
    std::string fresh = WriteEntry(shared, Sha1Sum("fresh"), now - 10, { 100, 50 });
    // Names a container may give its files; a link adds nothing of its target.
    WriteText(fresh + "/.hidden", std::string(20, 'h'));
    WriteText(fresh + "/level.tmp", std::string(5, 't'));
    ASSERT_EQ(symlink((fresh + "/CAB-file0").c_str(), (fresh + "/link").c_str()), 0);
    std::string expired = WriteEntry(shared, Sha1Sum("expired"), now - kMaxBundleCacheExpirationDelay - 100);
    std::string unreadable = WriteEntry(shared, Sha1Sum("unreadable"), 0, { 30 });
    WriteText(unreadable + "/__info", "garbage");
    std::string foreign = WriteEntry(shared, "not-an-entry", now - kMaxBundleCacheExpirationDelay - 100);

    BundleCache& cache = SharedBundleCacheInstance().Current();
    cache.WaitForScan();
    EXPECT_TRUE(cache.IsReady());
    EXPECT_FALSE(IsExistingDirectory(expired));
    EXPECT_TRUE(IsExistingDirectory(fresh));
    EXPECT_TRUE(IsExistingDirectory(foreign)) << "only hash-named folders belong to the cache";
    std::vector<BundleCacheEntry> entries = cache.EntriesSnapshot();
    ASSERT_EQ(entries.size(), 2u);
    // An unreadable record counts as never used: it goes first.
    EXPECT_EQ(std::string(entries[0].path), unreadable);
    EXPECT_EQ(entries[0].time, 0);
    EXPECT_EQ(std::string(entries[1].path), fresh);
    EXPECT_EQ(entries[1].time, now - 10);
    size_t freshSize = 150 + 20 + 5 + ReadText(fresh + "/__info").size();
    EXPECT_EQ(entries[1].size, freshSize);
    EXPECT_EQ(cache.BytesUsed(), int64_t(freshSize + 30 + 7));
    // The cache record names the oldest entry's time.
    std::vector<std::string> record = Lines(ReadText(shared + "/__info"));
    ASSERT_EQ(record.size(), 3u);
    EXPECT_EQ(record[1], "1");
    EXPECT_EQ(record[2], "0");
}

TEST_F(BundleCacheFolderTest, RegisteringAFolderAgainReplacesItsEntry)
{
    BundleCache& cache = SharedBundleCacheInstance().Current();
    cache.WaitForScan();
    int now = int(time(nullptr));
    std::string folder = WriteEntry(CacheFolder(), Sha1Sum("x"), now);
    cache.AddEntry(folder, 500);
    cache.AddEntry(folder, 300);
    EXPECT_EQ(cache.BytesUsed(), 300);
    EXPECT_EQ(cache.EntriesSnapshot().size(), 1u);
    // An expired record deletes the folder instead.
    std::string old = WriteEntry(CacheFolder(), Sha1Sum("old"), now - kMaxBundleCacheExpirationDelay - 1);
    cache.AddEntry(old, 100);
    EXPECT_FALSE(IsExistingDirectory(old));
    EXPECT_EQ(cache.BytesUsed(), 300);
}

TEST_F(BundleCacheFolderTest, MakingRoomEvictsTheOldestUnlockedEntries)
{
    struct Case
    {
        const char* what;
        int64_t maximum;
        int64_t needed;
        std::vector<bool> locked; // oldest first
        bool removeOldestFirst;   // its folder vanished behind the cache's back
        bool fits;
        std::vector<bool> remaining;
    };
    const Case cases[] = {
        { "oldest locked", 300, 100, { true, false, false }, false, true, { true, false, true } },
        { "all locked", 300, 100, { true, true, true }, false, false, { true, true, true } },
        { "fits already", 400, 100, { false, false, false }, false, true, { true, true, true } },
        { "limit below the bytes used", 100, 0, { false, false, false }, false, true, { false, false, true } },
        { "negative free space with all locked", 100, 0, { true, true, true }, false, false, { true, true, true } },
        { "vanished folder counts as freed", 300, 100, { false, false, false }, true, true, { false, true, true } },
        { "more than the maximum", 300, 301, { false, false, false }, false, false, { false, false, false } },
        // The lowest limit scripts can set: less the bytes used it must not wrap into room.
        { "the lowest limit", INT64_MIN, 0, { true, false, false }, false, false, { true, false, false } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        DestroySharedBundleCache();
        DeleteTreeAtPath(CacheRoot());
        BundleCache& cache = SharedBundleCacheInstance().Current();
        cache.WaitForScan();
        int now = int(time(nullptr));
        std::vector<std::string> folders;
        for (int i = 0; i < 3; ++i)
        {
            folders.push_back(WriteEntry(CacheFolder(), NumberedEntryName(i), now - 30 + i));
            cache.AddEntry(folders.back(), 100);
        }
        cache.SetMaximumSpace(c.maximum);
        std::vector<std::unique_ptr<ExternalFileLock>> locks;
        for (int i = 0; i < 3; ++i)
        {
            if (!c.locked[i])
                continue;
            locks.emplace_back(new ExternalFileLock(folders[i] + "/CAB-file0"));
            ASSERT_TRUE(locks.back()->IsHeld());
        }
        if (c.removeOldestFirst)
            DeleteTreeAtPath(folders[0]);
        EXPECT_EQ(cache.MakeRoom(c.needed), c.fits);
        int64_t expectedUsed = 0;
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(IsExistingDirectory(folders[i]), c.remaining[i]) << "entry " << i;
            expectedUsed += c.remaining[i] ? 100 : 0;
        }
        EXPECT_EQ(cache.BytesUsed(), expectedUsed);
        EXPECT_EQ(cache.SpaceFree(), c.maximum == INT64_MIN ? INT64_MIN : c.maximum - expectedUsed);
        EXPECT_EQ(cache.FreeSpace(c.needed), c.fits);
    }
}

TEST_F(BundleCacheFolderTest, MarkingAsUsedMovesTheEntryToTheNewestEnd)
{
    BundleCache& cache = SharedBundleCacheInstance().Current();
    cache.WaitForScan();
    SharedBundleCache& shared = SharedBundleCacheInstance();
    const char* url = "http://host/bundles/one.pack";
    int now = int(time(nullptr));
    std::string used = WriteEntry(CacheFolder(), std::string(BundleCache::EntryName(url, 2)), now - 100);
    std::string other = WriteEntry(CacheFolder(), Sha1Sum("other"), now - 50);
    cache.AddEntry(used, 100);
    cache.AddEntry(other, 100);

    EXPECT_TRUE(shared.IsVersionCached(url, 2));
    EXPECT_FALSE(shared.IsVersionCached(url, 3));
    EXPECT_FALSE(shared.MarkAsUsed(url, 3));
    EXPECT_TRUE(shared.MarkAsUsed(url, 2));
    int time = 0;
    std::vector<std::string> names;
    ASSERT_TRUE(BundleCache::ReadInfoFile(used, &time, &names));
    EXPECT_GE(time, now);
    EXPECT_EQ(names, std::vector<std::string>{ "CAB-file0" });
    std::vector<BundleCacheEntry> entries = cache.EntriesSnapshot();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(std::string(entries[1].path), used);
    EXPECT_EQ(entries[1].time, time);
}

TEST_F(BundleCacheFolderTest, CleaningKeepsACacheThatHoldsALock)
{
    BundleCache& cache = SharedBundleCacheInstance().Current();
    cache.WaitForScan();
    std::string folder = WriteEntry(CacheFolder(), Sha1Sum("held"), int(time(nullptr)));
    cache.AddEntry(folder, 100);
    {
        ExternalFileLock lock(folder + "/CAB-file0");
        ASSERT_TRUE(lock.IsHeld());
        EXPECT_FALSE(cache.Clean());
        EXPECT_TRUE(IsExistingDirectory(folder));
        EXPECT_EQ(cache.BytesUsed(), 100);
    }
    EXPECT_TRUE(cache.Clean());
    EXPECT_FALSE(IsExistingDirectory(CacheFolder()));
    EXPECT_EQ(cache.BytesUsed(), 0);
    EXPECT_TRUE(cache.EntriesSnapshot().empty());
}

TEST_F(BundleCacheFolderTest, OnlyAcceptableNamesDeleteACacheFolder)
{
    CreateDirectoryRecursive(CacheFolder("Shared"));
    CreateDirectoryRecursive(CacheFolder("Temp"));
    CreateDirectoryRecursive(m_Root / "Library/Keep");
    CreateDirectoryRecursive(m_Root / "Documents/Keep");
    struct Case { const char* name; bool deleted; };
    const Case cases[] = {
        { "../Keep", false }, { "../../Documents", false }, { "..", false }, { ".", false }, { "", false },
        { "Temp", false },    { "a/b", false },            { "a\\b", false }, { "Missing", false }, { "Shared", true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(BundleCache::DeleteCacheFolder(c.name), c.deleted) << c.name;
    EXPECT_TRUE(IsExistingDirectory(m_Root / "Library/Keep"));
    EXPECT_TRUE(IsExistingDirectory(m_Root / "Documents/Keep"));
    EXPECT_TRUE(IsExistingDirectory(CacheFolder("Temp")));
    EXPECT_FALSE(IsExistingDirectory(CacheFolder("Shared")));
}

TEST_F(BundleCacheFolderTest, TheIndexListsLiveCachesAndDropsExpiredOnes)
{
    int now = int(time(nullptr));
    for (const char* name : { "Live", "Expired", "Temp" })
        CreateDirectoryRecursive(CacheFolder(name));
    WriteText(CacheFolder("Live") + "/__info", std::to_string(now + 1000) + "\n1\n0\n");
    WriteText(CacheFolder("Expired") + "/__info", std::to_string(now - 1000) + "\n1\n0\n");
    WriteEntry(CacheFolder("Live"), Sha1Sum("a"), now, { 64 });

    CacheIndexList::Get();
    CacheIndexList::WaitForScans();
    std::vector<CacheIndexRecord> list = CacheIndexList::Get();
    std::vector<std::string> names;
    for (const CacheIndexRecord& record : list)
        names.push_back(std::string(record.name));
    EXPECT_EQ(names, std::vector<std::string>{ "Live" });
    EXPECT_EQ(list[0].expires, now + 1000);
    EXPECT_GT(list[0].bytesUsed, 64);
    EXPECT_FALSE(IsExistingDirectory(CacheFolder("Expired")));
    // Built once: a folder made since shows only after a deletion drops the list.
    CreateDirectoryRecursive(CacheFolder("Later"));
    EXPECT_EQ(CacheIndexList::Get().size(), 1u);
    EXPECT_TRUE(BundleCache::DeleteCacheFolder("Live"));
    list = CacheIndexList::Get();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(std::string(list[0].name), "Later");
}

TEST_F(BundleCacheFolderTest, SettingUpCleansDownloadsNoWriterHolds)
{
    std::string temp = CacheRoot() + "/Temp";
    for (const char* name : { "held", "unheld", "nolock" })
        CreateDirectoryRecursive(temp + "/" + name);
    WriteText(temp + "/held/__lock", "");
    WriteText(temp + "/unheld/__lock", "");
    WriteText(temp + "/nolock/CAB-a", "data");
    ExternalFileLock lock(temp + "/held/__lock");
    ASSERT_TRUE(lock.IsHeld());
    SharedBundleCacheInstance();
    EXPECT_EQ(FolderNames(temp), std::vector<std::string>{ "held" });
    EXPECT_TRUE(SharedBundleCacheInstance().IsEnabled());
    EXPECT_EQ(SharedBundleCacheInstance().MaximumAvailableDiskSpace(), kUnlimitedBundleCacheSpace);
}

TEST_F(BundleCacheFolderTest, BackupFlagsFollowTheRecordedFiles)
{
    SharedBundleCache& shared = SharedBundleCacheInstance();
    const char* url = "http://host/bundles/one.pack";
    std::string folder = WriteEntry(CacheFolder(), std::string(BundleCache::EntryName(url, 1)), int(time(nullptr)),
                                    { 10, 20 });
    // Records and cached files are written excluded from the backup.
    EXPECT_TRUE(DeviceBackup::IsExcluded(folder + "/__info"));
    WriteText(folder + "/unlisted", "x");
    shared.ResetNoBackupFlag(url, 1);
    EXPECT_FALSE(DeviceBackup::IsExcluded(folder + "/CAB-file0"));
    EXPECT_FALSE(DeviceBackup::IsExcluded(folder + "/CAB-file1"));
    shared.SetNoBackupFlag(url, 1);
    EXPECT_TRUE(DeviceBackup::IsExcluded(folder + "/CAB-file0"));
    EXPECT_TRUE(DeviceBackup::IsExcluded(folder + "/CAB-file1"));
    EXPECT_FALSE(DeviceBackup::IsExcluded(folder + "/unlisted"));
    // Another version has no record: nothing changes.
    shared.ResetNoBackupFlag(url, 2);
    EXPECT_TRUE(DeviceBackup::IsExcluded(folder + "/CAB-file0"));
}
