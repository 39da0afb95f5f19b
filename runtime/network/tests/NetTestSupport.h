// What the networking tests share: the log they record, an injected clock,
// interface entries and a fresh network manager.
#pragma once

#include "runtime/network/LocalAddresses.h"
#include "runtime/network/NetworkManager.h"
#include "runtime/scene/object/Object.h"

#include <arpa/inet.h>

#include <string>
#include <vector>

namespace nettest
{
inline std::vector<std::string>& RecordedLog()
{
    static std::vector<std::string> log;
    return log;
}

inline void RecordLog(const char* fullText, int, const char*, int, int, int, int)
{
    RecordedLog().emplace_back(fullText);
}

// Lines of the recorded log holding `part`.
inline int LogCount(const std::string& part)
{
    int count = 0;
    for (const std::string& line : RecordedLog())
        count += line.find(part) != std::string::npos ? 1 : 0;
    return count;
}

inline bool Logged(const std::string& part)
{
    return LogCount(part) > 0;
}

// Seconds of the injected network clock.
inline double& FakeNow()
{
    static double now = 1000;
    return now;
}

inline double FakeClock()
{
    return FakeNow();
}

inline LocalInterface Interface(const char* name, const char* address, bool up = true)
{
    LocalInterface entry;
    entry.name = name;
    entry.up = up;
    entry.hasIPv4 = true;
    inet_pton(AF_INET, address, &entry.address);
    return entry;
}
// A network manager outside the global slots (the caller destroys it).
inline NetworkManager* CreateNetworkManager()
{
    if (Object::FindClassRecord(kClassNetworkManager) == nullptr)
        NetworkManager::RegisterClass();
    return static_cast<NetworkManager*>(
        Object::CreateByClassID(kClassNetworkManager, 0, kMemBaseObject, kCreateObjectDefault));
}
} // namespace nettest
