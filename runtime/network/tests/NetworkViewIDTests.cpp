// View identifiers' compact form and text, and the batch allocator.
#include "runtime/network/NetworkViewID.h"
#include "runtime/network/NetworkViewIDAllocator.h"

#include <gtest/gtest.h>

TEST(NetworkViewID, CompactFormSizesAndRoundTrips)
{
    struct Case
    {
        NetworkViewID id;
        uint32_t bits;
    };
    // The fields are level prefix, number and kind. The cases sit on both sides of each size
    // limit. An allocated number fits 16 bits up to 16383 (14 bits) and 32 bits up to 2^29 - 1. A
    // scene identifier fits 16 bits with a prefix up to 15 and a number up to 1023, and 32 bits up
    // to 32767 and 16383.
    const Case cases[] = {
        {NetworkViewID{0, 1, 0}, 16},        {NetworkViewID{0, 16383, 0}, 16},
        {NetworkViewID{0, 16384, 0}, 32},    {NetworkViewID{0, (1u << 29) - 1, 0}, 32},
        {NetworkViewID{15, 1023, 1}, 16},    {NetworkViewID{0, 1024, 1}, 32},
        {NetworkViewID{16, 5, 1}, 32},       {NetworkViewID{32767, 16383, 1}, 32},
        {NetworkViewID{0, 0, 0}, 16},
    };
    for (const Case& c : cases)
    {
        qnet::BitStream s;
        ASSERT_TRUE(c.id.Write(s)) << c.id.GetString();
        s.Write<uint8_t>(0xA5); // what follows stays aligned with the reader
        // The extra 8 bits are the marker byte, so a 16-bit identifier gives 24 in total.
        EXPECT_EQ(s.GetNumberOfBitsUsed(), c.bits + 8) << c.id.GetString();
        // Starting from nines makes a field that Read leaves untouched show up in the comparison.
        NetworkViewID back{9, 9, 9};
        ASSERT_TRUE(back.Read(s));
        EXPECT_EQ(back, c.id);
        uint8_t after = 0;
        ASSERT_TRUE(s.Read(after));
        EXPECT_EQ(after, 0xA5);
    }
    // Kind 2 is a scene identifier: it reads back as kind 1.
    qnet::BitStream s;
    NetworkViewID{3, 7, 2}.Write(s);
    NetworkViewID back;
    ASSERT_TRUE(back.Read(s));
    EXPECT_EQ(back, (NetworkViewID{3, 7, 1}));

    // No compact form: written as the unassigned identifier, refused.
    for (NetworkViewID bad : {NetworkViewID{0, 1u << 29, 0}, NetworkViewID{0, 16384, 1}, NetworkViewID{32768, 1, 1}})
    {
        // Each of the three is one past a limit of the 32-bit form: the allocated number, the
        // scene number, then the prefix. Write reports failure yet still puts a readable
        // identifier in the stream, so a reader does not lose its place.
        qnet::BitStream out;
        EXPECT_FALSE(bad.Write(out));
        NetworkViewID read{1, 1, 1};
        ASSERT_TRUE(read.Read(out));
        EXPECT_EQ(read, NetworkViewID::Unassigned());
    }
}

TEST(NetworkViewID, ShortAndUnknownFormsReadFalse)
{
    // One bit short of the smallest form. The failed read also resets the identifier, so the
    // caller is not left with its old value.
    qnet::BitStream fifteen;
    for (int i = 0; i < 15; ++i)
        fifteen.Write0();
    NetworkViewID id{1, 2, 1};
    EXPECT_FALSE(id.Read(fifteen));
    EXPECT_EQ(id, NetworkViewID::Unassigned());

    qnet::BitStream longButShort; // 1, 0, then only 29 bits
    longButShort.Write1();
    for (int i = 0; i < 30; ++i)
        longButShort.Write0();
    EXPECT_FALSE(id.Read(longButShort));

    qnet::BitStream widest; // 1, 1: the 64-bit form
    widest.Write1();
    widest.Write1();
    // With the two leading bits this makes 64, so the refusal is due to the form and not to
    // missing data.
    for (int i = 0; i < 62; ++i)
        widest.Write1();
    EXPECT_FALSE(id.Read(widest));
    EXPECT_EQ(id, NetworkViewID::Unassigned());
}

TEST(NetworkViewID, TextForms)
{
    EXPECT_EQ((NetworkViewID{3, 7, 1}).GetString(), "SceneID: 7 Level Prefix: 3");
    EXPECT_EQ((NetworkViewID{0, 12, 0}).GetString(), "AllocatedID: 12");
    // A kind other than 1 takes the allocated wording here, and its prefix of 5 is left out.
    EXPECT_EQ((NetworkViewID{5, 12, 4}).GetString(), "AllocatedID: 12");
}

TEST(NetworkViewIDAllocator, RequestsEnoughBatches)
{
    struct Case
    {
        uint32_t available;
        int requested;
    };
    // With batches of 50 and 100 wanted in stock, having 0 needs two batches, having 60 is 40
    // short and needs one, and having 100 needs none.
    for (Case c : {Case{0, 2}, Case{60, 1}, Case{100, 0}})
    {
        NetworkViewIDAllocator a;
        a.Initialize(50, 100, 0, 1);
        if (c.available > 0)
            a.FeedReceivedBatch(1); // 50
        if (c.available > 50)
            a.FeedReceivedBatch(2);
        // Stock arrives in whole batches, so 60 is reached by feeding 100 and using up 40.
        for (uint32_t used = (c.available > 50 ? 100 : c.available); used > c.available; --used)
            a.AllocateViewID();
        EXPECT_EQ(a.BatchesToRequest(), c.requested) << c.available;
    }
    NetworkViewIDAllocator outstanding;
    outstanding.Initialize(50, 101, 0, 1);
    outstanding.AddOutstandingBatchRequests(2);
    // Reaching 101 takes three batches of 50, and the two already under way are subtracted.
    EXPECT_EQ(outstanding.BatchesToRequest(), 1);
    // A hostile batch size of 0 is taken as 1, never a division by zero.
    NetworkViewIDAllocator zero;
    zero.Initialize(0, 3, 0, 1);
    EXPECT_EQ(zero.BatchesToRequest(), 3);
    EXPECT_EQ(zero.FindOwner(NetworkViewID::MakeAllocatedID(7)), -1);
}

TEST(NetworkViewIDAllocator, ServerAndClientBatches)
{
    NetworkViewIDAllocator server;
    server.Initialize(50, 100, 0, -1);
    // AllocateBatch records who owns a batch and returns its index; FeedOwnBatch makes its numbers
    // available to this allocator. Batch 2 below goes to player 2 and is not fed.
    server.FeedOwnBatch(server.AllocateBatch(0));
    server.FeedOwnBatch(server.AllocateBatch(0));
    EXPECT_EQ(server.AllocateBatch(2), 2u);
    // Batches 0 and 1 cover 0 to 99, but number 0 is not handed out, which leaves 99 identifiers.
    for (uint32_t expected = 1; expected < 100; ++expected)
        EXPECT_EQ(server.AllocateViewID(), NetworkViewID::MakeAllocatedID(expected));
    EXPECT_EQ(server.AllocateViewID(), NetworkViewID::Unassigned());
    // 120 / 50 is batch 2, held by player 2, while 150 falls in batch 3, which nobody has been
    // given.
    EXPECT_EQ(server.FindOwner(NetworkViewID::MakeAllocatedID(120)), 2);
    EXPECT_EQ(server.FindOwner(NetworkViewID::MakeAllocatedID(150)), -1);
    // A scene identifier belongs to player 0 whatever its number.
    EXPECT_EQ(server.FindOwner(NetworkViewID{9, 5000, 1}), 0);

    NetworkViewIDAllocator client;
    client.Initialize(50, 100, 0, 4);
    // Batch 3 is 150 to 199 and batch 7 is 350 to 399. The numbers tested are the ends of both
    // ranges and their outer neighbours, which a client puts down to player 0.
    client.FeedReceivedBatch(3);
    client.FeedReceivedBatch(7);
    for (uint32_t n : {150u, 199u, 350u, 399u})
        EXPECT_EQ(client.FindOwner(NetworkViewID::MakeAllocatedID(n)), 4) << n;
    for (uint32_t n : {149u, 200u, 349u, 400u, 0u})
        EXPECT_EQ(client.FindOwner(NetworkViewID::MakeAllocatedID(n)), 0) << n;
    // This uses up 150 to 199, so the next number has to jump the gap to the second range.
    for (int i = 0; i < 50; ++i)
        client.AllocateViewID();
    EXPECT_EQ(client.AllocateViewID(), NetworkViewID::MakeAllocatedID(350)) << "the next range starts";
}
