// The growable array: doubling growth and storage it does not own.
#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/core/memory/DynamicArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(DynamicArray, GrowthDoublesStartingAtOne)
{
    DynamicArray<int> array(kMemUtility);
    // Capacity after each push_back: the third element takes it from 2 to 4, the fifth to 8 and
    // the ninth to 16.
    size_t expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (int i = 0; i < 9; ++i)
    {
        array.push_back(i);
        EXPECT_EQ(expected[i], array.capacity()) << "after element " << i;
    }
    // The array's memory has to come from the allocator that serves the label given to the
    // constructor.
    EXPECT_EQ(AllocatorRouterInstance()->AllocatorForLabel(kMemUtility), AllocatorRouterInstance()->FindAllocatorOwningPointer(array.data()));
    array.push_back(array[0]); // an element of the array itself, while growing
    EXPECT_EQ(0, array.back());
}

TEST(DynamicArray, ExternalStorageIsCopiedNeverFreedOrGrownInPlace)
{
    int external[3] = {1, 2, 3};
    {
        // The inner scope ends the array's life before external[0] is checked, so the destructor
        // is covered too.
        DynamicArray<int> array;
        array.assign_external(external, 3);
        EXPECT_FALSE(array.owns_data());
        // Capacity equals the count passed in, so the next push_back has no room and must move to
        // storage of its own.
        EXPECT_EQ(3u, array.capacity());
        EXPECT_EQ(external, array.data());

        array.push_back(4);
        EXPECT_TRUE(array.owns_data());
        EXPECT_NE(external, array.data());
        EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), std::vector<int>(array.begin(), array.end()));
        // If the two still shared memory, this 9 would show up in external[0].
        array[0] = 9;
    }
    EXPECT_EQ(1, external[0]) << "the external memory was left alone";
}

TEST(DynamicArray, HoldsNonTrivialElements)
{
    DynamicArray<std::string> array;
    // Forty characters are more than common string implementations store inline, so the elements
    // own heap memory and must be properly moved and destroyed. They run from 'a' to 't'.
    for (int i = 0; i < 20; ++i)
        array.emplace_back(std::string(40, char('a' + i)));
    array.erase(array.begin());
    EXPECT_EQ(19u, array.size());
    EXPECT_EQ(std::string(40, 'b'), array[0]);
    DynamicArray<std::string> copy(array);
    // Releasing the original shows that the copy has its own strings.
    array.clear_dealloc();
    EXPECT_EQ(0u, array.capacity());
    EXPECT_EQ(std::string(40, 't'), copy.back());
}

TEST(DynamicArray, StorageThatCannotBeHadLeavesTheArrayAsItWas)
{
    // Label 86 has no allocator, so every request fails (after its report);
    // a count too large for the address space fails before any request.
    DynamicArray<int> unbacked(kMemNoLabel);
    EXPECT_FALSE(unbacked.reserve(4));
    unbacked.resize(10);
    unbacked.resize(10, 7);
    const int values[] = {1, 2, 3};
    unbacked.assign(values, values + 3);
    EXPECT_EQ(unbacked.size(), 0u);
    EXPECT_EQ(unbacked.data(), nullptr);

    // volatile keeps the compiler from working with the constant. With 64 bits, the reserve below
    // asks for (2^62 - 1) * 8 bytes, which does not fit in size_t and would wrap without a check.
    volatile size_t hugeCount = SIZE_MAX / 2; // as if read from a file
    DynamicArray<double> huge;
    huge.push_back(1.5);
    EXPECT_FALSE(huge.reserve(hugeCount / 2));
    huge.resize(hugeCount);
    ASSERT_EQ(huge.size(), 1u);
    EXPECT_EQ(huge[0], 1.5);
}

TEST(DynamicArray, InsertAndRangeErase)
{
    DynamicArray<int> array;
    const int start[] = {10, 20, 30};
    array.assign(start, start + 3);
    // The steps give {5, 10, 20, 30}, then {5, 10, 15, 20, 30}, then a 5 at the end. insert
    // returns null only when storage fails.
    ASSERT_NE(array.insert(array.begin(), 5), nullptr);
    ASSERT_NE(array.insert(array.begin() + 2, 15), nullptr);
    ASSERT_NE(array.insert(array.end(), array[0]), nullptr); // a value from the array itself, while it grows
    EXPECT_EQ(std::vector<int>(array.begin(), array.end()), (std::vector<int>{5, 10, 15, 20, 30, 5}));

    // The range is half open: indexes 1 to 3 (10, 15, 20) go, and the result points at the element
    // that moved into index 1.
    EXPECT_EQ(array.erase(array.begin() + 1, array.begin() + 4), array.begin() + 1);
    EXPECT_EQ(std::vector<int>(array.begin(), array.end()), (std::vector<int>{5, 30, 5}));
    array.erase(array.begin(), array.end());
    EXPECT_TRUE(array.empty());

    DynamicArray<int> unbacked(kMemNoLabel);
    EXPECT_EQ(unbacked.insert(unbacked.begin(), 1), nullptr);
    EXPECT_TRUE(unbacked.empty());
}
