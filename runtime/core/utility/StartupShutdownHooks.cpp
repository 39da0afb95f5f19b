// The process-wide start-up and shut-down hook table.
#include "runtime/core/utility/StartupShutdownHooks.h"

#include "runtime/core/log/Log.h"

#include <algorithm>

// Constant-initialized: other modules register before any dynamic
// initialization of this file could run.
constinit static StartupShutdownHookTable gHooks;

void* StartupShutdownHookTable::Add(void* tag, StartupShutdownFunction initialize, StartupShutdownFunction cleanup,
                                    int order)
{
    if (m_Count >= kCapacity)
    {
        LogStringFormat(kLogModeFatal, 0, "Too many start-up and shut-down hooks (at most %d)", kCapacity);
        return tag;
    }
    m_Entries[m_Count++] = Entry{order, initialize, cleanup};
    return tag;
}

void StartupShutdownHookTable::RunStartup()
{
    if (m_Count == 0)
        return;
    std::stable_sort(m_Entries, m_Entries + m_Count,
                     [](const Entry& a, const Entry& b) { return a.order < b.order; });
    // The count is read again after each call: an initialize function may
    // register more hooks.
    for (int i = 0; i < m_Count; ++i)
    {
        if (m_Entries[i].initialize != nullptr)
            m_Entries[i].initialize();
    }
}

void StartupShutdownHookTable::RunShutdown()
{
    for (int i = m_Count - 1; i >= 0; --i)
    {
        if (m_Entries[i].cleanup != nullptr)
            m_Entries[i].cleanup();
    }
}

void* AddStartupShutdownHook(void* tag, StartupShutdownFunction initialize, StartupShutdownFunction cleanup, int order)
{
    return gHooks.Add(tag, initialize, cleanup, order);
}

void RunStartupHooks()
{
    gHooks.RunStartup();
}

void RunShutdownHooks()
{
    gHooks.RunShutdown();
}
