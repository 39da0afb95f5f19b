// The "__Internal" symbol table under plug-ins that register from several
// threads while imports are being bound.
#include "runtime/scripting/PInvokeSymbols.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace
{
const int kLookupThreads = 4;
const int kSymbolsPerThread = 200;
const char kSharedSymbol[] = "concurrency_shared_entry";

char gAddresses[kLookupThreads][kSymbolsPerThread];

std::string SymbolName(int thread, int index)
{
    // Long names as well as short ones: a plug-in's entry points can be long.
    return "concurrency_" + std::to_string(thread) + "_" + std::to_string(index) + std::string((size_t)index * 4, 'x');
}
} // namespace

TEST(PInvokeSymbolsConcurrency, RegistrationsAndLookupsFromManyThreadsKeepEveryEntry)
{
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kLookupThreads; ++thread)
        threads.emplace_back([thread] {
            for (int index = 0; index < kSymbolsPerThread; ++index)
            {
                RegisterPInvokeSymbol(SymbolName(thread, index).c_str(), &gAddresses[thread][index]);
                RegisterPInvokeSymbol(kSharedSymbol, &gAddresses[thread][index]);
                // Another thread's entry is either not there yet or complete.
                const void* other = FindPInvokeSymbol(SymbolName((thread + 1) % kLookupThreads, index).c_str());
                EXPECT_TRUE(other == nullptr || other == &gAddresses[(thread + 1) % kLookupThreads][index]);
            }
        });
    for (std::thread& thread : threads)
        thread.join();

    const std::vector<std::string> names = RegisteredPInvokeSymbolNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), kSharedSymbol), 1);
    for (int thread = 0; thread < kLookupThreads; ++thread)
        for (int index = 0; index < kSymbolsPerThread; ++index)
        {
            const std::string name = SymbolName(thread, index);
            ASSERT_EQ(FindPInvokeSymbol(name.c_str()), &gAddresses[thread][index]) << name;
            ASSERT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
        }
}
