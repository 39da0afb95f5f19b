// Device and system information over the device layer.
#include "runtime/device/DeviceInfo.h"

#include "platform/ios/DeviceApplication.h"
#include "platform/ios/DeviceHardware.h"
#include "platform/ios/DeviceReachability.h"
#include "platform/ios/DeviceSystemSound.h"
#include "platform/ios/DeviceUserDefaults.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace
{
    // Answers questions about time, processor, memory, language, network and screen by asking the
    // device layer and converting its replies to the engine's units and codes. The clock's origin
    // and tick length are set once, by the first request for seconds, and later requests measure
    // from there. Memory size and language are computed on demand and cached in atomics, while
    // reachability and the idle timer are asked afresh on each call.
    struct MonotonicClock
    {
        uint64_t start;
        double secondsPerTick;
    };

    // Guards both fields of s_Clock: call_once makes other threads wait until the scale and the
    // start are written, so later reads need no lock.
    std::once_flag s_ClockOnce;
    MonotonicClock s_Clock;

    const char kUnknownProcessorType[] = "UNKNOWN";
    const int kBytesPerMegabyteShift = 20;

    // Atomic because the answers may be asked from a worker thread too; two
    // first calls both compute, and both get the same answer.
    std::atomic<int> s_SystemMemoryMB{ 0 };
    // Negative means not decided yet, since the table's codes start at 0.
    std::atomic<int> s_SystemLanguage{ -1 };

    struct LanguageCode
    {
        // Two letters and the terminator.
        const char code[3];
        int language;
    };

    // Searched in this order: the first matching row wins. Serbian and
    // Croatian share an index, as do the old and new codes of Hebrew,
    // Indonesian and Norwegian.
    const LanguageCode kLanguageCodes[] = {
        { "af", 0 },  { "ar", 1 },  { "eu", 2 },  { "be", 3 },  { "bg", 4 },  { "ca", 5 },  { "zh", 6 },
        { "hr", 31 }, { "cs", 7 },  { "da", 8 },  { "nl", 9 },  { "en", 10 }, { "et", 11 }, { "fo", 12 },
        { "fi", 13 }, { "fr", 14 }, { "de", 15 }, { "el", 16 }, { "he", 17 }, { "iw", 17 }, { "hu", 18 },
        { "is", 19 }, { "id", 20 }, { "in", 20 }, { "it", 21 }, { "ja", 22 }, { "ko", 23 }, { "lv", 24 },
        { "lt", 25 }, { "no", 26 }, { "nb", 26 }, { "pl", 27 }, { "pt", 28 }, { "ro", 29 }, { "ru", 30 },
        { "sr", 31 }, { "sk", 32 }, { "sl", 33 }, { "es", 34 }, { "sv", 35 }, { "th", 36 }, { "tr", 37 },
        { "uk", 38 }, { "vi", 39 },
    };
}

double MonotonicSeconds()
{
    // Local to the call, so just the caller that ran the setup sees true and gets exactly 0; the
    // others compute a difference.
    bool first = false;
    std::call_once(s_ClockOnce, [&first] {
        DeviceHardware::Timebase timebase = DeviceHardware::GetTimebase();
        // The timebase is nanoseconds per tick as a fraction: with 125/3 a tick is about 41.67 ns,
        // and 24,000,000 ticks make one second.
        s_Clock.secondsPerTick = timebase.numerator * 1e-9 / timebase.denominator;
        s_Clock.start = DeviceHardware::AbsoluteTime();
        first = true;
    });
    if (first)
        return 0.0;
    return (double)(DeviceHardware::AbsoluteTime() - s_Clock.start) * s_Clock.secondsPerTick;
}

uint64_t MonotonicTicks() { return DeviceHardware::AbsoluteTime(); }

uint64_t IntervalStamp() { return DeviceHardware::IntervalStamp(); }

uint64_t IntervalTicks(uint64_t startStamp, uint64_t endStamp)
{
    return DeviceHardware::IntervalTicks(startStamp, endStamp);
}

uint64_t MachTicksToNanoseconds(uint64_t ticks)
{
    static const DeviceHardware::Timebase timebase = DeviceHardware::GetTimebase();
    if (timebase.denominator == 0)
        return ticks;
    // Multiplying before dividing keeps the fraction's precision: 10 ticks at 125/3 give 416,
    // where dividing first would give 410.
    return ticks * timebase.numerator / timebase.denominator;
}

int ProcessorCount()
{
    return DeviceHardware::ProcessorCount();
}

std::string ProcessorTypeString()
{
    std::string name = DeviceHardware::ArchitectureName();
    return name.empty() ? std::string(kUnknownProcessorType) : name;
}

int MemoryMBFromPages(uint32_t freeCount, uint32_t activeCount, uint32_t inactiveCount, uint32_t wireCount,
                      uint32_t pageSize)
{
    // In 64 bits: the product passes 4 GB on today's devices.
    uint64_t pages = (uint64_t)freeCount + activeCount + inactiveCount + wireCount;
    // The shift drops a partial megabyte: 65536 pages of 16384 bytes are 2^30 bytes, which gives
    // 1024.
    return (int)((pages * pageSize) >> kBytesPerMegabyteShift);
}

int SystemMemoryMB()
{
    // A result of 0 (less than a megabyte, or nothing known) is asked again next time.
    const int cached = s_SystemMemoryMB.load(std::memory_order_relaxed);
    if (cached != 0)
        return cached;
    int megabytes = 0;
    uint64_t bytes = 0;
    if (DeviceHardware::PhysicalMemory(bytes))
    {
        megabytes = (int)(bytes >> kBytesPerMegabyteShift);
    }
    else
    {
        // Page counts are the fallback for when the total cannot be read; they sum the free,
        // active, inactive and wired pages, so the figure can be lower than the installed memory.
        DeviceHardware::PageStatistics pages{};
        if (DeviceHardware::GetPageStatistics(pages))
            megabytes = MemoryMBFromPages(pages.freeCount, pages.activeCount, pages.inactiveCount, pages.wireCount,
                                          DeviceHardware::PageSize());
    }
    if (megabytes != 0)
        s_SystemMemoryMB.store(megabytes, std::memory_order_relaxed);
    return megabytes;
}

int SystemLanguageFromCode(const char* code)
{
    if (code == nullptr)
        return kSystemLanguageUnknown;
    for (const LanguageCode& row : kLanguageCodes)
    {
        // Comparing two characters lets a region or script suffix pass: "en-US" matches "en" and
        // gives 10. The match is case-sensitive, and a one-letter code fails at its terminator.
        if (strncmp(code, row.code, 2) == 0)
            return row.language;
    }
    return kSystemLanguageUnknown;
}

int SystemLanguageFromPreferredLanguages(const std::vector<std::string>& languages)
{
    // The list's first entry alone decides; when its code is not in the table, later entries are
    // not tried.
    return languages.empty() ? kSystemLanguageUnknown : SystemLanguageFromCode(languages.front().c_str());
}

int SystemLanguage()
{
    int language = s_SystemLanguage.load(std::memory_order_relaxed);
    if (language < 0)
    {
        // Once a code of 0 or more is stored, a later change to the preferred languages is not
        // seen during this run.
        language = SystemLanguageFromPreferredLanguages(DeviceUserDefaults::Languages());
        s_SystemLanguage.store(language, std::memory_order_relaxed);
    }
    return language;
}

int InternetReachability()
{
    uint32_t flags = 0;
    if (!DeviceReachability::GetFlags(flags) || (flags & DeviceReachability::kReachable) == 0)
        return kNotReachable;
    // Tested after the reachable flag, so a carrier flag on its own does not count as a
    // connection.
    const bool viaCarrier = (flags & DeviceReachability::kIsWWAN) != 0;
    // A connection that must first be set up counts only on the carrier's network.
    if ((flags & DeviceReachability::kConnectionRequired) != 0 && !viaCarrier)
        return kNotReachable;
    return viaCarrier ? kReachableViaCarrierDataNetwork : kReachableViaLocalAreaNetwork;
}

bool ScreenCanDarken()
{
    // The device flag has the opposite sense, so both the getter and the setter negate it; change
    // them together.
    return !DeviceApplication::IsIdleTimerDisabled();
}

void SetScreenCanDarken(bool canDarken)
{
    DeviceApplication::SetIdleTimerDisabled(!canDarken);
}

void Vibrate()
{
    DeviceSystemSound::Play(DeviceSystemSound::kVibrate);
}
