// Modules with global state register an initialize and a clean-up function
// from their static initializers; the player runs them at start-up and, in
// reverse order, at shut-down.
#pragma once

typedef void (*StartupShutdownFunction)();

// The fixed table behind the hooks. Registrations happen during static
// initialization, so the table needs no constructor to run first.
class StartupShutdownHookTable
{
public:
    static constexpr int kCapacity = 40;

    // Returns the tag unchanged; a registration beyond the capacity is logged
    // and refused.
    void* Add(void* tag, StartupShutdownFunction initialize, StartupShutdownFunction cleanup, int order);
    // Sorts by ascending order, then initializes; entries that an initialize
    // function appends also run, after the sorted ones.
    void RunStartup();
    void RunShutdown();
    int Count() const { return m_Count; }

private:
    struct Entry
    {
        int order;
        StartupShutdownFunction initialize;
        StartupShutdownFunction cleanup;
    };

    Entry m_Entries[kCapacity] = {};
    int m_Count = 0;
};

void* AddStartupShutdownHook(void* tag, StartupShutdownFunction initialize, StartupShutdownFunction cleanup, int order);
void RunStartupHooks();
void RunShutdownHooks();
