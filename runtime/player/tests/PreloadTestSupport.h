// Operations that record what the loading thread and the main thread do with
// them, for the loading-thread tests and the benchmark's neighbours.
#pragma once

#include "runtime/core/threads/Thread.h"
#include "runtime/player/PreloadManagerOperation.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

// "run <name>" (loading thread), "finish <name>", "complete <name>" and
// "cleanup <name>" (main thread), in order.
class OperationLog
{
public:
    void Add(const std::string& entry)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Entries.push_back(entry);
    }
    std::vector<std::string> Entries()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Entries;
    }
    // The entries that start with the prefix, without it.
    std::vector<std::string> With(const std::string& prefix)
    {
        std::vector<std::string> found;
        for (const std::string& entry : Entries())
            if (entry.compare(0, prefix.size(), prefix) == 0)
                found.push_back(entry.substr(prefix.size()));
        return found;
    }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Entries.clear();
    }

private:
    std::mutex m_Mutex;
    std::vector<std::string> m_Entries;
};

class RecordingOperation : public PreloadManagerOperation
{
public:
    RecordingOperation(OperationLog& log, const char* name) : m_Log(log), m_Name(name) {}

    void RunOnLoadingThread() override
    {
        m_Running = true;
        while (m_Held)
            Thread::SleepSeconds(0.001);
        m_Log.Add("run " + m_Name);
        SetProgress(needsFinish ? 0.9f : 1.0f);
        if (!needsFinish)
            MarkDone(1.0f);
    }
    void FinishOnMainThread() override
    {
        m_Log.Add("finish " + m_Name);
        MarkDone(1.0f);
    }
    bool NeedsMainThreadFinish() override { return needsFinish; }
    bool MustFinishThisFrame() override { return mustFinish; }
    bool QueryAllowSceneActivation() override { return allowActivation; }
    void AssignAllowSceneActivation(bool allow) override { allowActivation = allow; }

    // Keeps the loading thread inside RunOnLoadingThread until released.
    void Hold() { m_Held = true; }
    void Release() { m_Held = false; }
    bool IsRunning() const { return m_Running; }

    bool needsFinish = false;
    bool mustFinish = false;
    std::atomic<bool> allowActivation{true};

private:
    ~RecordingOperation() override = default;

    OperationLog& m_Log;
    std::string m_Name;
    std::atomic<bool> m_Held{false};
    std::atomic<bool> m_Running{false};
};
