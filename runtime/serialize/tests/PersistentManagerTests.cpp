// The persistent manager on the main thread: path keys, path remapping,
// reserved ID ranges, references between files in both directions, external
// file indexes, named streams, detaching and files that fail to open.
#include "runtime/serialize/PathNamePersistentManager.h"
#include "runtime/serialize/SerializedFile.h"
#include "runtime/serialize/tests/PersistentTestSupport.h"
#include "tools/writers/SerializedFileWriter.h"

#include <gtest/gtest.h>

// Covers how a path becomes a file index and back. The first creating call gives the next index
// and keeps the spelling it was given. Later calls find that index in any mix of ASCII capitals.
// The table's last two rows show the limit of this folding: "Ä/x" is created as index 2, yet "ä/x"
// is not found.
TEST_F(PersistentManagerTest, PathsIgnoreLetterCaseAndKeepTheirFirstSpelling)
{
    // The rows run in order against one manager, so each depends on what the earlier ones created.
    // "other" gives -1 while nothing has made it, "Other" then creates index 1, and the same
    // "other" now finds 1. Moving or removing a row changes the expected indexes after it.
    struct Case { const char* path; int create; int expected; } cases[] = {
        {"Assets/Level0", 1, 0}, {"assets/LEVEL0", 1, 0}, {"ASSETS/level0", 0, 0}, {"other", 0, -1},
        {"Other", 1, 1}, {"other", 0, 1}, {"Ä/x", 1, 2}, {"ä/x", 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_Manager->IndexForPath(c.path, c.create), c.expected) << c.path;
    EXPECT_EQ(m_Manager->PathForIndex(0), "Assets/Level0");
    EXPECT_EQ(m_Manager->PathForIndex(1), "Other");
    // The table created indexes 0 to 2 only, so 7 is out of range, and the manager answers with an
    // empty path instead of failing.
    EXPECT_EQ(m_Manager->PathForIndex(7), "");
    // The characters are picked at the borders of the folded range: '@' is the code just before
    // 'A' and '[' the one just after 'Z'. The byte 0xC4 stands for what lies outside ASCII and
    // must pass through unchanged.
    EXPECT_EQ(ToLowerAsciiCopy("AbZ09[@]\xC4"), "abz09[@]\xC4");
}

// New file objects get rising even IDs, so local IDs 1 to 20 receive 2 to 40. After the
// reservation the next new ID is 10002, then 10004, while mappings made before it are kept.
// Runtime objects count downwards, and the reservation moves them as well, to -10002 or below.
TEST_F(PersistentManagerTest, ReservedRangesMoveLaterIDsAboveTenThousand)
{
    // The lookup itself hands out an ID for an object it has not met. No file named mainData is
    // written, so the IDs do not depend on the object existing.
    for (int local = 1; local <= 20; ++local)
        m_Manager->InstanceIdFor("mainData", local);
    // Asking again for a known object returns its ID and uses up no new one, otherwise this would
    // give 42.
    EXPECT_EQ(m_Manager->InstanceIdFor("mainData", 20), 40);
    m_Manager->ReserveInstanceIDRanges();
    EXPECT_EQ(m_Manager->InstanceIdFor("level0", 1), 10002);
    EXPECT_EQ(m_Manager->InstanceIdFor("level0", 2), 10004);
    EXPECT_EQ(m_Manager->InstanceIdFor("mainData", 3), 6) << "earlier IDs stay";
    // Instance ID 0 leaves the choice of ID to the registry, which is what lets the test see where
    // runtime IDs now start.
    Object* runtimeObject = Object::CreateByClassID(kClassTestAsset, 0, kMemBaseObject, kCreateObjectDefault);
    EXPECT_LE(runtimeObject->GetInstanceID(), -10002);
}

// Two files refer to each other, so loading one object pulls in the other, whose own reference
// leads back to the first. The test shows that the circle ends: the second resolves to the object
// already loaded, and neither is awakened twice.
TEST_F(PersistentManagerTest, ReferencesAcrossTwoFilesResolveBothWays)
{
    // Both paths are needed before either file is written, because each file stores the other's
    // path in its list of external files.
    std::string first = m_Folder / "first.assets";
    std::string second = m_Folder / "second.assets";
    SerializedFileWriter firstFile;
    // AddExternalFile returns the file ID by which the entry's reference names that external file,
    // so the path and the reference cannot drift apart.
    AddStoredEntry(firstFile, 1, kClassTestAsset, 11, firstFile.AddExternalFile(second), 2);
    WriteFixture("first.assets", firstFile);
    SerializedFileWriter secondFile;
    AddStoredEntry(secondFile, 2, kClassTestComponent, 22, secondFile.AddExternalFile(first), 1);
    WriteFixture("second.assets", secondFile);

    int firstID = m_Manager->InstanceIdFor(first, 1);
    StoredTestObject* a = dynamic_cast<StoredTestObject*>(PPtrResolve(firstID));
    ASSERT_NE(a, nullptr);
    // Awakening the first resolved its reference and so loaded the second.
    StoredTestObject* b = dynamic_cast<StoredTestObject*>(Object::InstanceIDToObjectNoLock(a->m_Reference.GetInstanceID()));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->m_Value, 11);
    EXPECT_EQ(b->m_Value, 22);
    EXPECT_EQ(b->GetClassID(), kClassTestComponent);
    // The ID that the reference received while the first object was read must be the one a lookup
    // by path and local ID gives, or the same stored object could be loaded under two IDs.
    EXPECT_EQ(b->GetInstanceID(), m_Manager->InstanceIdFor(second, 2));
    EXPECT_EQ(b->m_Reference.Resolve(), a);
    EXPECT_TRUE(a->IsPersistent());
    // The first object logs itself before it resolves its reference, so its ID comes first
    // although the second is awakened inside that call.
    EXPECT_EQ(StoredLog().awakened, (std::vector<int>{firstID, b->GetInstanceID()}));
    EXPECT_EQ(StoredLog().awakeModes, (std::vector<int>{kDidLoadFromDisk, kDidLoadFromDisk}));
}

// A stored reference names its file by number: 0 is the file itself, and 1 and up count through
// the external list. With two external files, 3 and -1 name nothing and become instance ID 0. A
// path ID of 0 also gives 0, even with a valid file ID.
TEST_F(PersistentManagerTest, ExternalFileIndexesTranslateStoredFileIDs)
{
    // These two files are not written. Translating a reference needs a path and a local ID, not an
    // object that can be loaded, so the six referring objects still load while their targets do
    // not.
    std::string names[] = {m_Folder / "a", m_Folder / "b"};
    SerializedFileWriter file;
    file.AddExternalFile(names[0]);
    file.AddExternalFile(names[1]);
    struct Case { int32_t fileID; int32_t pathID; std::string target; } cases[] = {
        {0, 3, "self"}, {1, 4, names[0]}, {2, 4, names[1]}, {3, 4, ""}, {-1, 4, ""}, {1, 0, ""},
    };
    // Local IDs 10 to 15 keep the entries clear of the path IDs 3 and 4 that they refer to, so no
    // reference lands on one of the test's own objects.
    for (int i = 0; i < 6; ++i)
        AddStoredEntry(file, 10 + i, kClassTestAsset, i, cases[i].fileID, cases[i].pathID);
    std::string self = WriteFixture("self", file);
    for (int i = 0; i < 6; ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "m_FileID " << c.fileID << " m_PathID " << c.pathID);
        StoredTestObject* object = dynamic_cast<StoredTestObject*>(PPtrResolve(m_Manager->InstanceIdFor(self, 10 + i)));
        ASSERT_NE(object, nullptr);
        int expected = c.target.empty() ? 0 : m_Manager->InstanceIdFor(c.target == "self" ? self : c.target, c.pathID);
        EXPECT_EQ(object->m_Reference.GetInstanceID(), expected);
    }
}

TEST_F(PersistentManagerTest, PathRemapKeepsTheFirstMappingUntilRemoved)
{
    SerializedFileWriter file;
    AddStoredEntry(file, 1, kClassTestAsset, 5);
    std::string real = WriteFixture("real.assets", file);
    m_Manager->SetPathRemap("virtual/name", real);
    // The same name in other capitals, pointing at a file that does not exist. Had this call
    // replaced the first mapping, the lookup below would find no file to open.
    m_Manager->SetPathRemap("Virtual/NAME", m_Folder / "missing");
    EXPECT_NE(m_Manager->StreamForPath("virtual/name"), nullptr) << "the first mapping stays, whatever its spelling";
    // Closes the open stream first, so that the next lookup has to go through the mapping again
    // instead of finding the stream still there.
    m_Manager->CloseStream("virtual/name");
    m_Manager->SetPathRemap("VIRTUAL/name", "");
    EXPECT_EQ(m_Manager->StreamForPath("virtual/name"), nullptr) << "without the mapping the relative path names nothing";
}

// The file's first spelling is what the manager resolves; the mapping and the
// builtin-file rule must find it in any capitals, as the path keys do.
TEST_F(PersistentManagerTest, PathRemapAndBuiltinNamesIgnoreTheSpellingOfTheFile)
{
    SerializedFileWriter file;
    // BuiltinResourceFilesSkipTheVersionCheck shows that this version is refused under an ordinary
    // name. Opening without a message therefore proves that the builtin rule applied, not that the
    // version happened to be accepted.
    file.SetEngineVersion("3.5.7f6");
    AddStoredEntry(file, 7, kClassTestAsset, 5);
    std::string real = WriteFixture("qorta default resources", file);
    m_Manager->SetPathRemap("library/qorta default resources", real);
    // This first mention fixes the spelling with a capital L, which differs from the key of the
    // mapping. The assertion below guards that precondition, since with equal spellings the test
    // would prove nothing.
    int instanceID = m_Manager->InstanceIdFor("Library/qorta default resources", 7);
    ASSERT_EQ(m_Manager->PathForIndex(0), "Library/qorta default resources");
    std::string logged = LoggedDuring([&] {
        AssetFileStream* stream = m_Manager->StreamForPath("LIBRARY/Qorta Default Resources");
        // Inside a lambda, ASSERT_NE leaves the lambda and not the test, so the checks after
        // LoggedDuring still run when this one fails.
        ASSERT_NE(stream, nullptr);
        EXPECT_NE(stream->GetFlags() & 0x1000000u, 0u);
    });
    EXPECT_EQ(logged, "") << "a builtin file skips the version check";
    StoredTestObject* object = dynamic_cast<StoredTestObject*>(PPtrResolve(instanceID));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_Value, 5);
    // The stored body holds a value and a reference but no hide flags, so these come from the
    // manager's treatment of builtin files.
    EXPECT_EQ(object->GetHideFlags(), 0xF);
}

// Both names are mapped to the same file on disk, so the contents cannot explain the different
// results. What decides is the name by which the file is asked for: one is treated as builtin and
// opens, the other is refused with the version message.
TEST_F(PersistentManagerTest, BuiltinResourceFilesSkipTheVersionCheck)
{
    SerializedFileWriter file;
    file.SetEngineVersion("3.5.7f6");
    AddStoredEntry(file, 1, kClassTestAsset, 5);
    std::string real = WriteFixture("builtin", file);
    const struct { const char* name; bool opens; } cases[] = {
        {"library/qorta default resources", true}, {"library/other resources", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Manager->SetPathRemap(c.name, real);
        std::string logged = LoggedDuring([&] {
            AssetFileStream* stream = m_Manager->StreamForPath(c.name);
            EXPECT_EQ(stream != nullptr, c.opens);
            if (stream != nullptr)
            {
                EXPECT_NE(stream->GetFlags() & 0x1000000u, 0u);
            }
        });
        // A name that opens must log no version message and a refused one must log it, so one
        // comparison covers both rows.
        EXPECT_EQ(logged.find("Invalid serialized file version") == std::string::npos, c.opens);
    }
    Object* object = PPtrResolve(m_Manager->InstanceIdFor("library/qorta default resources", 1));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetHideFlags(), 0xF);
}

// Opening a serialized file also looks for companion files beside it, named by adding a suffix to
// its path. They have to exist before StreamForPath is called, as that call attaches them to the
// stream.
TEST_F(PersistentManagerTest, ResourceCompanionsBecomeImages)
{
    SerializedFileWriter file;
    AddStoredEntry(file, 1, kClassTestAsset, 5);
    std::string path = WriteFixture("level0", file);
    m_Folder.WriteFile("level0.resS", "streamed");
    m_Folder.WriteFile("level0.res", "held");
    AssetFileStream* stream = m_Manager->StreamForPath(path);
    ASSERT_NE(stream, nullptr);
    ResourceImage* streamed = stream->GetResourceImage(kStreamedResourceImage);
    ASSERT_NE(streamed, nullptr);
    EXPECT_EQ(streamed->Data(), nullptr) << "a streamed image keeps only its path";
    EXPECT_EQ(std::string(streamed->Path().c_str()), path + ".resS");
    ASSERT_NE(stream->GetResourceImage(kResourceImage), nullptr);
    // The held image has its contents in memory: 4 bytes for "held", where the streamed image
    // above reports no data.
    EXPECT_EQ(stream->GetResourceImage(kResourceImage)->Size(), 4u);
    EXPECT_EQ(stream->GetResourceImage(kGPUResourceImage), nullptr);
}

// Follows a stream opened under a name of its own next to one opened by path, both over the same
// file. The sweep closes the one opened by path and keeps the named one, which goes away when it
// is closed explicitly.
TEST_F(PersistentManagerTest, NamedStreamsAndTheSweepOfUnusedOnes)
{
    SerializedFileWriter file;
    AddStoredEntry(file, 1, kClassTestAsset, 5);
    std::string path = WriteFixture("bundle", file);
    m_Folder.WriteFile("broken", "not a serialized file at all");

    EXPECT_TRUE(m_Manager->LoadStreamFromFile("CAB-1", path));
    EXPECT_TRUE(m_Manager->IsStreamNameLoaded("CAB-1"));
    // Kept to compare with later, so the failed second opening can be shown to leave this very
    // stream in place and not an equal replacement.
    AssetFileStream* first = m_Manager->StreamForPath("cab-1");
    std::string logged = LoggedDuring([&] { EXPECT_FALSE(m_Manager->LoadStreamFromFile("CAB-1", m_Folder / "broken")); });
    EXPECT_NE(logged.find("Tryng to load a stream which is already loaded."), std::string::npos);
    EXPECT_EQ(m_Manager->StreamForPath("CAB-1"), first) << "a failed second opening keeps the working stream";
    EXPECT_FALSE(m_Manager->LoadStreamAtOffset("CAB-1", path, 0x100, 0)) << "only into an empty slot";

    // Opens the file a second time, now under its path. Two streams are loaded at this point, so
    // the sweep reports 1 unloaded and 1 still loaded, which is CAB-1.
    EXPECT_NE(m_Manager->StreamForPath(path), nullptr);
    logged = LoggedDuring([&] { m_Manager->UnloadUnusedStreams(); });
    EXPECT_NE(logged.find("Unloading 1 Unused Serialized files (Serialized files now loaded: 1 / Dirty serialized files: 0)"),
              std::string::npos) << logged;
    EXPECT_TRUE(m_Manager->IsStreamLoaded("CAB-1")) << "named streams are kept";
    EXPECT_FALSE(m_Manager->IsStreamLoaded(path));
    EXPECT_NE(PPtrResolve(m_Manager->InstanceIdFor(path, 1)), nullptr) << "a later reference reopens the file";

    m_Manager->CloseStream("CAB-1");
    EXPECT_FALSE(m_Manager->IsStreamLoaded("CAB-1"));
    EXPECT_FALSE(m_Manager->IsStreamNameLoaded("CAB-1"));
}

// Detaching cuts an object's tie to its file. With mark 1 the file entry is forgotten too, so the
// object cannot be loaded again; with mark 0 the entry stays. Three cases follow: a runtime
// object, a destroyed one and one that lives on.
TEST_F(PersistentManagerTest, DetachingForgetsTheFileEntry)
{
    SerializedFileWriter file;
    AddStoredEntry(file, 1, kClassTestAsset, 5);
    AddStoredEntry(file, 2, kClassTestAsset, 6);
    std::string path = WriteFixture("level1", file);
    int firstID = m_Manager->InstanceIdFor(path, 1);
    int secondID = m_Manager->InstanceIdFor(path, 2);

    Object* runtimeObject = Object::CreateByClassID(kClassTestAsset, 0, kMemBaseObject, kCreateObjectDefault);
    m_Manager->DetachObjectFromFile(runtimeObject->GetInstanceID(), 1);
    EXPECT_EQ(m_Manager->InstanceIdFor(path, 1), firstID) << "an object that is not persistent changes nothing";

    Object* first = PPtrResolve(firstID);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(m_Manager->IsLoadableInstanceID(secondID));
    DestroyObjectNoChecks(first); // detaches with the mark
    EXPECT_FALSE(m_Manager->StreamForPath(path)->ObjectExists(1));
    // This lookup hands out a fresh ID for local ID 1. Resolving that new ID below still gives
    // nothing, because the stream no longer has the entry, whatever ID is used to ask for it.
    EXPECT_NE(m_Manager->InstanceIdFor(path, 1), firstID) << "the ID's mapping is gone";
    EXPECT_EQ(PPtrResolve(m_Manager->InstanceIdFor(path, 1)), nullptr) << "never loaded again this run";

    // Loading the second object after the first was destroyed shows that just the one entry was
    // forgotten and the stream still serves the others.
    Object* second = PPtrResolve(secondID);
    ASSERT_NE(second, nullptr);
    m_Manager->DetachObjectFromFile(secondID, 0);
    EXPECT_FALSE(second->IsPersistent());
    EXPECT_TRUE(m_Manager->StreamForPath(path)->ObjectExists(2)) << "mark 0 leaves the file entry";
}

// Object 2 has a known but abstract class and object 3 a class that is not registered: both report
// their stored class ID but cannot be loaded. Object 4 is written with a final argument of 1 and
// is answered like object 9, which the file does not contain.
TEST_F(PersistentManagerTest, ClassQueriesAndLoadability)
{
    SerializedFileWriter file;
    AddStoredEntry(file, 1, kClassTestComponent, 5);
    AddStoredEntry(file, 2, kClassTestAbstract, 5);
    AddStoredEntry(file, 3, 7, 5); // no such class
    file.AddObjectBytes(4, kClassTestAsset, StoredTestBody(1, 0, 0), 1);
    std::string path = WriteFixture("level2", file);
    const struct { int local; int classID; bool loadable; } cases[] = {
        {1, kClassTestComponent, true}, {2, kClassTestAbstract, false}, {3, 7, false}, {4, -1, false}, {9, -1, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.local);
        EXPECT_EQ(m_Manager->ClassIdOfFileObject(path, c.local), c.classID);
        EXPECT_EQ(m_Manager->IsLoadableInstanceID(m_Manager->InstanceIdFor(path, c.local)), c.loadable);
    }
    EXPECT_EQ(m_Manager->ClassIdOfFileObject(m_Folder / "missing", 1), -1);

    // The loop above gave IDs to all five local IDs but loaded no object. After this one load the
    // live set holds a single ID, so an ID alone does not count as live.
    Object* loaded = PPtrResolve(m_Manager->InstanceIdFor(path, 1));
    std::set<int> live;
    m_Manager->CollectLiveInstanceIDsOfFile(path, live);
    EXPECT_EQ(live, (std::set<int>{loaded->GetInstanceID()}));
    // Forgetting drops the mapping from file entry to ID while the loaded object keeps its old ID.
    // The next lookup therefore hands out a different one.
    m_Manager->ForgetFileInstanceIDs(path);
    EXPECT_NE(m_Manager->InstanceIdFor(path, 1), loaded->GetInstanceID());
}

// Rereading writes the stored state into the existing object, so pointers to it stay valid: the
// value goes 5, 99 and back to 5 through the same pointer. A runtime object has no file to read
// from, which gives false and a message.
TEST_F(PersistentManagerTest, RereadRestoresStoredState)
{
    SerializedFileWriter file;
    AddStoredEntry(file, 1, kClassTestAsset, 5);
    std::string path = WriteFixture("level3", file);
    StoredTestObject* object = dynamic_cast<StoredTestObject*>(PPtrResolve(m_Manager->InstanceIdFor(path, 1)));
    ASSERT_NE(object, nullptr);
    object->m_Value = 99;
    EXPECT_TRUE(m_Manager->RereadObjectFromFile(object));
    EXPECT_EQ(object->m_Value, 5);

    Object* runtimeObject = Object::CreateByClassID(kClassTestAsset, 0, kMemBaseObject, kCreateObjectDefault);
    std::string logged = LoggedDuring([&] { EXPECT_FALSE(m_Manager->RereadObjectFromFile(runtimeObject)); });
    EXPECT_NE(logged.find("Trying to reload asset from disk that is not stored on disk"), std::string::npos);
}

// A file that cannot be opened yields null or false at each call and does not stop the test. The
// log must name it once, however often it is asked for, so the failure has to be remembered.
TEST_F(PersistentManagerTest, FilesThatFailToOpenLoadNothingAndAreNamedOnce)
{
    SerializedFileWriter file;
    AddStoredEntry(file, 1, kClassTestAsset, 5);
    // The table below keeps pointers into this string, so it has to stay alive and unchanged until
    // the loop is done.
    std::string good = file.Build();
    // The line that names the file: its text before and after the path.
    struct Line { const char* before; const char* after; };
    const Line corrupted = {"Failed to read file '", "' because it is corrupted."};
    const Line missing = {"Could not open file ", " for read"};
    // The columns bytes and size together choose the fixture. Bytes set means the first size bytes
    // of them, null with a size means that many 0xFF bytes, and null with size 0 means that no
    // file is written at all.
    const struct { const char* name; const char* bytes; size_t size; Line line; } cases[] = {
        {"empty", "", 0, corrupted},
        {"truncated header", good.data(), 19, corrupted},
        {"truncated metadata", good.data(), 40, corrupted},
        {"truncated objects", good.data(), good.size() - 4, corrupted},
        {"garbage", nullptr, 200, corrupted},
        {"does not exist", nullptr, 0, missing},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = m_Folder / c.name;
        // The length is passed along because the built file is binary: a string made from the
        // pointer alone would end at the first zero byte.
        if (c.bytes != nullptr)
            m_Folder.WriteFile(c.name, std::string(c.bytes, c.size));
        else if (c.size != 0)
            m_Folder.WriteFile(c.name, std::string(c.size, '\xFF'));
        std::string logged = LoggedDuring([&] {
            int instanceID = m_Manager->InstanceIdFor(path, 1);
            EXPECT_EQ(PPtrResolve(instanceID), nullptr);
            EXPECT_FALSE(m_Manager->IsLoadableInstanceID(instanceID));
            EXPECT_EQ(m_Manager->StreamForPath(path), nullptr);
            EXPECT_EQ(m_Manager->StreamForPath(path), nullptr);
        });
        // Asked for again and again, the file is named in one line.
        const std::string line = c.line.before + path + c.line.after;
        // Counts how often the path occurs in the log. With exactly one occurrence, and the
        // complete line found as well, that single mention must be the expected message.
        size_t named = 0;
        for (size_t at = logged.find(path); at != std::string::npos; at = logged.find(path, at + 1))
            ++named;
        EXPECT_EQ(named, 1u) << logged;
        EXPECT_NE(logged.find(line), std::string::npos) << logged;
    }
}
