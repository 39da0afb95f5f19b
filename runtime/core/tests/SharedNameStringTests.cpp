// Shared name handles: constant-table hits, heap copies shared by count, release
// at zero, the saturating count, and copies made and dropped on several threads.
#include "runtime/core/utility/SharedNameString.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // The start-up hooks normally build the table; a test program whose hook
    // runner did not gets one here, and frees only what it built.
    class SharedNameStringTableEnvironment : public testing::Environment
    {
    public:
        void SetUp() override
        {
            m_Built = SharedNameStringTable::Get() == nullptr;
            SharedNameStringTable::Create();
        }
        void TearDown() override
        {
            if (m_Built)
                SharedNameStringTable::Destroy();
        }

    private:
        bool m_Built = false;
    };

    testing::Environment* const s_TableEnvironment = testing::AddGlobalTestEnvironment(new SharedNameStringTableEnvironment);

    const char* TableString(const char* text)
    {
        return SharedNameStringTable::Get()->Find(text);
    }
}

TEST(SharedNameString, TableNamesPointIntoTheTableWithoutAllocating)
{
    const char* const names[] = { "", "TextMesh" };
    for (const char* name : names)
    {
        SCOPED_TRACE(std::string("name \"") + name + "\"");
        ASSERT_NE(TableString(name), nullptr);
        SharedNameString first, second;
        first.Assign(name, kMemBaseObject);
        second.Assign(name, kMemString);
        EXPECT_FALSE(first.IsHeapCopy());
        EXPECT_EQ(first.c_str(), TableString(name));
        EXPECT_EQ(second.c_str(), first.c_str());
        EXPECT_EQ(first.GetReferenceCount(), 0u);
        EXPECT_EQ(first.GetMemoryLabel(), kMemNoLabel);
    }
}

// Objects may keep their names past the shut-down hooks (and a table built
// again later): a handle that points into the table must still read its text.
TEST(SharedNameString, TableNamesOutliveTheTable)
{
    const char* const names[] = { "", "TextMesh" };
    std::vector<SharedNameString> handles(std::size(names));
    for (size_t i = 0; i < std::size(names); ++i)
        handles[i].Assign(names[i], kMemBaseObject);
    SharedNameString empty;
    empty.SetEmpty();

    SharedNameStringTable::Destroy();
    ASSERT_EQ(SharedNameStringTable::Get(), nullptr);
    for (size_t i = 0; i < std::size(names); ++i)
        EXPECT_STREQ(handles[i].c_str(), names[i]);
    SharedNameString emptyWithoutTable;
    emptyWithoutTable.SetEmpty();
    EXPECT_EQ(emptyWithoutTable.c_str(), empty.c_str()) << "one empty string with and without the table";

    SharedNameStringTable::Create();
    for (size_t i = 0; i < std::size(names); ++i)
    {
        SCOPED_TRACE(std::string("name \"") + names[i] + "\"");
        EXPECT_EQ(handles[i].c_str(), TableString(names[i])) << "a new table hands out the same strings";
    }
}

TEST(SharedNameString, OtherNamesBecomeHeapCopiesUnderTheirLabel)
{
    struct Case { const char* text; MemoryLabel label; MemoryLabel recorded; };
    const Case cases[] = {
        { "Textmesh", kMemBaseObject, kMemBaseObject },   // the table match is byte for byte
        { "TextMesh ", kMemString, kMemString },
        { "Main Camera", kMemManager, kMemManager },
        { "Too wide", 0x10000, kMemString },                // would not fit: the string label
        { "Negative", -1, kMemString },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        SharedNameString name;
        name.Assign(c.text, c.label);
        EXPECT_TRUE(name.IsHeapCopy());
        EXPECT_STREQ(name.c_str(), c.text);
        EXPECT_NE(name.c_str(), c.text);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(name.c_str()) & 1, 0u) << "readers clear bit 0 only";
        EXPECT_EQ(name.GetReferenceCount(), 1u);
        EXPECT_EQ(name.GetMemoryLabel(), c.recorded);
    }
}

TEST(SharedNameString, CopiesShareOneBlockAndTheLastReleaseFreesIt)
{
    SharedNameString first;
    first.Assign("Player", kMemBaseObject);
    SharedNameString second;
    second.AssignShared(first);
    SharedNameString third(second);
    EXPECT_EQ(second.c_str(), first.c_str());
    EXPECT_EQ(third.c_str(), first.c_str());
    EXPECT_EQ(first.GetReferenceCount(), 3u);

    first.Release();
    third.Release();
    EXPECT_EQ(second.GetReferenceCount(), 1u);
    EXPECT_STREQ(second.c_str(), "Player") << "the block outlives all but the last holder";

    second.Release();   // frees the block (a double or missing free shows under the sanitizers)
    EXPECT_FALSE(second.IsHeapCopy());
    EXPECT_STREQ(second.c_str(), "");
}

TEST(SharedNameString, AssigningWithinOneCopyKeepsItAlive)
{
    SharedNameString name;
    name.Assign("Enemy", kMemBaseObject);
    SharedNameString& alias = name;
    name = alias;
    EXPECT_EQ(name.GetReferenceCount(), 1u);
    EXPECT_STREQ(name.c_str(), "Enemy");

    SharedNameString holder(name);
    name.CopyFrom(holder);
    EXPECT_EQ(name.GetReferenceCount(), 2u);

    // Its own characters as the new text: copied before the old value goes.
    name.Release();
    holder.Assign(holder.c_str(), kMemBaseObject);
    EXPECT_STREQ(holder.c_str(), "Enemy");
    EXPECT_EQ(holder.GetReferenceCount(), 1u);
}

TEST(SharedNameString, ReleasingTableOrReleasedHandlesChangesOnlyTheHandle)
{
    SharedNameString table, other;
    table.Assign("TextMesh", kMemBaseObject);
    other.Assign("TextMesh", kMemBaseObject);
    table.Release();
    table.Release();
    EXPECT_EQ(table.c_str()[0], '\0');
    EXPECT_EQ(other.c_str(), TableString("TextMesh"));
    EXPECT_STREQ(TableString("TextMesh"), "TextMesh");

    SharedNameString never;
    never.Release();
    EXPECT_STREQ(never.c_str(), "");
}

TEST(SharedNameString, SetEmptyDropsTheCopyAndPointsAtTheTableEmptyString)
{
    SharedNameString name, holder;
    name.Assign("Light", kMemBaseObject);
    holder.AssignShared(name);
    name.SetEmpty();
    EXPECT_FALSE(name.IsHeapCopy());
    EXPECT_EQ(name.c_str(), SharedNameStringTable::Get()->GetEmptyString());
    EXPECT_EQ(holder.GetReferenceCount(), 1u);

    SharedNameString fromNull;
    fromNull.Assign(nullptr, kMemBaseObject);
    EXPECT_EQ(fromNull.c_str(), SharedNameStringTable::Get()->GetEmptyString());
}

TEST(SharedNameString, CountSaturatesInsteadOfWrappingAndTheCopyIsKept)
{
    // One holder more than the 16-bit count can hold: a wrapping count would
    // reach 0 with holders left and free the name under them.
    const size_t holders = SharedNameString::kSaturatedReferenceCount + 1;
    std::unique_ptr<SharedNameString[]> names(new SharedNameString[holders]);
    names[0].Assign("Crowd", kMemBaseObject);
    for (size_t i = 1; i < holders; ++i)
        names[i].AssignShared(names[0]);
    EXPECT_EQ(names[0].GetReferenceCount(), SharedNameString::kSaturatedReferenceCount);
    EXPECT_EQ(names[0].GetMemoryLabel(), kMemBaseObject) << "the count never carries into the label";

    // A saturated copy is never freed; keep it reachable so the leak checker
    // sees it as held on purpose.
    static const char* s_SaturatedName;
    s_SaturatedName = names[0].c_str();
    for (size_t i = 1; i < holders; ++i)
        names[i].Release();
    EXPECT_EQ(names[0].GetReferenceCount(), SharedNameString::kSaturatedReferenceCount);
    EXPECT_STREQ(names[0].c_str(), "Crowd");
    names[0].Release();
    EXPECT_STREQ(s_SaturatedName, "Crowd");
}

TEST(SharedNameStringConcurrency, CopiesMadeAndDroppedOnSeveralThreadsKeepTheCount)
{
    SharedNameString source;
    source.Assign("Loaded Object", kMemBaseObject);
    const int threadCount = 4, rounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
    {
        threads.emplace_back([&source] {
            SharedNameString a, b;
            for (int i = 0; i < rounds; ++i)
            {
                a.AssignShared(source);
                b.CopyFrom(a);
                a.Release();
                b.SetEmpty();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(source.GetReferenceCount(), 1u);
    EXPECT_STREQ(source.c_str(), "Loaded Object");
}

TEST(SharedNameStringConcurrency, ExactlyOneThreadFreesOnTheLastRelease)
{
    const int threadCount = 8;
    for (int round = 0; round < 200; ++round)
    {
        std::vector<SharedNameString> holders(threadCount);
        {
            SharedNameString original;
            original.Assign("Shared Mesh", kMemBaseObject);
            for (SharedNameString& holder : holders)
                holder.AssignShared(original);
        }
        ASSERT_EQ(holders[0].GetReferenceCount(), unsigned(threadCount));
        // Each thread drops its own handle; the sanitizers see any double free.
        std::vector<std::thread> threads;
        for (SharedNameString& holder : holders)
            threads.emplace_back([&holder] { holder.Release(); });
        for (std::thread& thread : threads)
            thread.join();
    }
}
