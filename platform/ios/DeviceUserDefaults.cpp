// User defaults file: one header line, then one line per entry holding its
// kind, key and value separated by tabs, with "\\", tab, line feed and
// carriage return escaped. Kinds other than strings are kept as read.
#include "platform/ios/DeviceUserDefaults.h"

#include "platform/ios/DeviceContainer.h"

#include <cstdio>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <unistd.h>

const char* const DeviceUserDefaults::kFileName = "UserDefaults";

namespace
{
    const char kHeader[] = "QortaUserDefaults 1";
    const char kStringKind = 's';

    struct Entry
    {
        char kind;
        std::string value;
    };

    std::mutex s_Mutex;
    std::map<std::string, Entry> s_Entries;
    std::string s_LoadedPath;

    void AppendEscaped(std::string& out, const std::string& text)
    {
        for (char c : text)
        {
            switch (c)
            {
                case '\\': out += "\\\\"; break;
                case '\t': out += "\\t"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                default: out += c;
            }
        }
    }

    std::string Unescape(const std::string& text)
    {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i)
        {
            if (text[i] != '\\' || i + 1 == text.size())
            {
                out += text[i];
                continue;
            }
            char c = text[++i];
            out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        }
        return out;
    }

    bool ReadFile(const std::string& path, std::string& contents)
    {
        FILE* file = fopen(path.c_str(), "rb");
        if (!file)
            return false;
        char buffer[4096];
        size_t count;
        while ((count = fread(buffer, 1, sizeof(buffer), file)) > 0)
            contents.append(buffer, count);
        bool ok = !ferror(file);
        fclose(file);
        return ok;
    }

    // A missing or unreadable file is empty defaults, as on a fresh install.
    void Load(const std::string& path)
    {
        s_Entries.clear();
        s_LoadedPath = path;
        std::string contents;
        if (!ReadFile(path, contents))
            return;

        size_t start = 0;
        bool header = true;
        while (start < contents.size())
        {
            size_t end = contents.find('\n', start);
            if (end == std::string::npos)
                end = contents.size();
            std::string line = contents.substr(start, end - start);
            start = end + 1;

            if (header)
            {
                if (line != kHeader)
                    return;
                header = false;
                continue;
            }
            size_t keyEnd = line.find('\t', 2);
            if (line.size() < 2 || line[1] != '\t' || keyEnd == std::string::npos)
                continue;
            s_Entries[Unescape(line.substr(2, keyEnd - 2))] = Entry{ line[0], Unescape(line.substr(keyEnd + 1)) };
        }
    }

    void LoadIfNeeded()
    {
        std::string path = DeviceUserDefaults::FilePath();
        if (path != s_LoadedPath)
            Load(path);
    }

    bool WriteAll(int descriptor, const std::string& data)
    {
        size_t done = 0;
        while (done < data.size())
        {
            ssize_t count = write(descriptor, data.data() + done, data.size() - done);
            if (count < 0)
                return false;
            done += (size_t)count;
        }
        return true;
    }

    bool SyncFolderOf(const std::string& path)
    {
        int folder = open(path.substr(0, path.rfind('/')).c_str(), O_RDONLY | O_DIRECTORY);
        if (folder < 0)
            return false;
        bool ok = fsync(folder) == 0;
        close(folder);
        return ok;
    }

    bool Save()
    {
        std::string data = kHeader;
        data += '\n';
        for (const auto& [key, entry] : s_Entries)
        {
            data += entry.kind;
            data += '\t';
            AppendEscaped(data, key);
            data += '\t';
            AppendEscaped(data, entry.value);
            data += '\n';
        }

        std::string temporary = s_LoadedPath + ".XXXXXX";
        int descriptor = mkstemp(temporary.data());
        if (descriptor < 0)
            return false;
        bool ok = WriteAll(descriptor, data) && fsync(descriptor) == 0;
        ok = close(descriptor) == 0 && ok;
        ok = ok && rename(temporary.c_str(), s_LoadedPath.c_str()) == 0;
        if (!ok)
        {
            unlink(temporary.c_str());
            return false;
        }
        // The rename is only durable once the folder's entry is on disk.
        return SyncFolderOf(s_LoadedPath);
    }
}

std::string DeviceUserDefaults::FilePath()
{
    return DeviceContainer::PreferencesPath() + "/" + kFileName;
}

bool DeviceUserDefaults::GetString(const std::string& key, std::string& value)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    LoadIfNeeded();
    auto found = s_Entries.find(key);
    if (found == s_Entries.end() || found->second.kind != kStringKind)
        return false;
    value = found->second.value;
    return true;
}

bool DeviceUserDefaults::SetString(const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    LoadIfNeeded();
    s_Entries[key] = Entry{ kStringKind, value };
    return Save();
}
