// The networking bindings: every call registered once, with the count each
// managed class declares.
#include "runtime/bindings/InternalCallTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

TEST(NetworkBindings, EveryNetworkingCallIsRegisteredOnce)
{
    std::set<std::string> names;
    std::map<std::string, int> perClass;
    for (const InternalCallRow& row : GeneratedInternalCallRows())
    {
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        const std::string name = row.name;
        for (const char* kind :
             {"NetworkPlayer", "NetworkViewID", "NetworkView", "Network", "BitStream", "NetworkMessageInfo", "Ping",
              "MasterServer"})
            if (name.rfind(std::string("QortaEngine.") + kind + "::", 0) == 0)
                ++perClass[kind];
    }
    const std::map<std::string, int> expected = {{"NetworkPlayer", 9}, {"NetworkViewID", 5}, {"NetworkView", 12},
                                                 {"Network", 58},      {"BitStream", 11},    {"NetworkMessageInfo", 1},
                                                 {"Ping", 5},          {"MasterServer", 13}};
    EXPECT_EQ(perClass, expected);
}
