// Questions about the device and the system that the script API, the
// hardware report and engine services ask: the clock, processors, memory,
// the user's language, network reachability, the idle timer and vibration.
// Every query answers something; a failed one gives a neutral value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Monotonic seconds, 0 at the first call; callable from any thread (the
// first call is made on the main thread during start-up).
double MonotonicSeconds();
// The same clock in raw ticks, for sums taken every frame (no conversion per read).
uint64_t MonotonicTicks();
// A stamp for timing a short span (a draw call) at less cost than
// MonotonicTicks, and the span between two stamps in MonotonicTicks' ticks.
uint64_t IntervalStamp();
uint64_t IntervalTicks(uint64_t startStamp, uint64_t endStamp);
// Ticks of that clock to nanoseconds through the system timebase, fetched
// once (the timing lines of unloading and level loading).
uint64_t MachTicksToNanoseconds(uint64_t ticks);
int ProcessorCount();
// The architecture's name, "UNKNOWN" when the device does not tell.
std::string ProcessorTypeString();

// Physical memory in megabytes (rounded down), cached once it is not 0. When
// the physical memory query fails, the free, active, inactive and wired
// pages of the virtual-memory statistics stand in for it.
int SystemMemoryMB();
// The arithmetic of the fallback: the pages times the page size, in megabytes.
int MemoryMBFromPages(uint32_t freeCount, uint32_t activeCount, uint32_t inactiveCount, uint32_t wireCount,
                      uint32_t pageSize);

// The script API's system-language index of the user's first preferred
// language ("AppleLanguages" of the global user defaults), computed once;
// 40 when the table does not know it or there is none.
int SystemLanguage();
const int kSystemLanguageUnknown = 40;
// The first table row whose two-letter code matches the first two
// characters of the code ("pt-BR" is Portuguese); 40 when none does.
int SystemLanguageFromCode(const char* code);
// The rule behind SystemLanguage, for a list of preferred languages.
int SystemLanguageFromPreferredLanguages(const std::vector<std::string>& languages);

// 0 not reachable, 1 over the carrier's data network, 2 over the local area
// network; asked anew on every call.
enum InternetReachabilityKind
{
    kNotReachable = 0,
    kReachableViaCarrierDataNetwork = 1,
    kReachableViaLocalAreaNetwork = 2,
};
int InternetReachability();

// Whether the screen may dim and lock while the game runs (the idle timer).
bool ScreenCanDarken();
void SetScreenCanDarken(bool canDarken);

// The vibration system sound.
void Vibrate();
