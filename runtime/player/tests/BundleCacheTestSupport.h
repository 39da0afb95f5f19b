// Test support for the bundle cache: a Library folder of the test's own, locks
// held by util-linux flock in another process, SHA-1 names from sha1sum, and
// entries written as the download write-through leaves them.
#pragma once

#include "platform/ios/DeviceContainer.h"
#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/player/tests/AssetBundleTestSupport.h"
#include "runtime/serialize/BundleCache.h"
#include "runtime/serialize/SharedBundleCache.h"
#include "testing/FileTestSupport.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// An exclusive flock on the file, held by `flock` in a child process until
// Release (or destruction).
class ExternalFileLock
{
public:
    explicit ExternalFileLock(const std::string& path)
    {
        int toChild[2], fromChild[2];
        // Close-on-exec: a later lock's child must not keep this one's input open.
        if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)
            return;
        m_Child = fork();
        if (m_Child == 0)
        {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            close(toChild[1]);
            close(fromChild[0]);
            // Says "L" once the lock is held, then holds it until its input closes.
            execlp("flock", "flock", "-x", path.c_str(), "-c", "echo L; read unused", (char*)nullptr);
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        m_Input = toChild[1];
        char byte = 0;
        m_Held = read(fromChild[0], &byte, 1) == 1 && byte == 'L';
        close(fromChild[0]);
    }
    ~ExternalFileLock() { Release(); }
    ExternalFileLock(const ExternalFileLock&) = delete;
    ExternalFileLock& operator=(const ExternalFileLock&) = delete;

    bool IsHeld() const { return m_Held; }
    void Release()
    {
        if (m_Input >= 0)
            close(m_Input);
        m_Input = -1;
        if (m_Child > 0)
            waitpid(m_Child, nullptr, 0);
        m_Child = -1;
        m_Held = false;
    }

private:
    pid_t m_Child = -1;
    int m_Input = -1;
    bool m_Held = false;
};

// The SHA-1 of the text as sha1sum prints it.
inline std::string Sha1Sum(const std::string& text)
{
    char pattern[] = "/tmp/qorta-sha1-XXXXXX";
    int descriptor = mkstemp(pattern);
    if (descriptor < 0)
        return "";
    bool written = write(descriptor, text.data(), text.size()) == ssize_t(text.size());
    close(descriptor);
    if (!written)
    {
        unlink(pattern);
        return "";
    }
    std::string command = std::string("sha1sum ") + pattern;
    FILE* output = popen(command.c_str(), "r");
    char digest[41] = {};
    size_t got = output != nullptr ? fread(digest, 1, 40, output) : 0;
    if (output != nullptr)
        pclose(output);
    unlink(pattern);
    return got == 40 ? std::string(digest, 40) : "";
}

// A well-formed entry folder name for fixtures that need many.
inline std::string NumberedEntryName(int number)
{
    char name[41];
    snprintf(name, sizeof(name), "%040x", number);
    return name;
}

// Each test gets a device root of its own, so its Library folder and the
// shared cache in it start empty.
class BundleCacheFolderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedRoot = DeviceContainer::Root();
        DeviceContainer::SetRoot(m_Root.Path());
        DestroySharedBundleCache();
    }
    void TearDown() override
    {
        DestroySharedBundleCache();
        DeviceContainer::SetRoot(m_SavedRoot);
    }

    std::string CacheRoot() const { return m_Root / "Library/QortaCache"; }
    std::string CacheFolder(const std::string& name = "Shared") const { return CacheRoot() + "/" + name; }

    // An entry folder with files of the given sizes and a record of the time.
    std::string WriteEntry(const std::string& cacheFolder, const std::string& name, int time,
                           const std::vector<size_t>& fileSizes = {100})
    {
        std::string folder = cacheFolder + "/" + name;
        CreateDirectoryRecursive(folder);
        std::vector<std::string> names;
        for (size_t i = 0; i < fileSizes.size(); ++i)
        {
            names.push_back("CAB-file" + std::to_string(i));
            WriteText(folder + "/" + names.back(), std::string(fileSizes[i], 'x'));
        }
        BundleCache::WriteInfoFile(folder, names, time);
        return folder;
    }

    static void WriteText(const std::string& path, const std::string& text)
    {
        FILE* file = fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        fwrite(text.data(), 1, text.size(), file);
        fclose(file);
    }
    static std::string ReadText(const std::string& path)
    {
        std::string text;
        FILE* file = fopen(path.c_str(), "rb");
        if (file == nullptr)
            return text;
        char buffer[4096];
        size_t got = 0;
        while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
            text.append(buffer, got);
        fclose(file);
        return text;
    }
    static std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size())
        {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            if (end > start)
                lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }

    TemporaryFolder m_Root;
    std::string m_SavedRoot;
};

// Bundle tests over the run's shared cache, made fresh under the test's own
// device folder (its start-up scan done) and dropped afterwards.
class SharedCacheBundleTest : public AssetBundleTest
{
protected:
    void SetUp() override
    {
        AssetBundleTest::SetUp();
        m_SavedRoot = DeviceContainer::Root();
        DeviceContainer::SetRoot(m_Folder / "device");
        DestroySharedBundleCache();
        SharedBundleCacheInstance().Current().WaitForScan();
    }
    void TearDown() override
    {
        DestroySharedBundleCache();
        DeviceContainer::SetRoot(m_SavedRoot);
        AssetBundleTest::TearDown();
    }

private:
    std::string m_SavedRoot;
};
