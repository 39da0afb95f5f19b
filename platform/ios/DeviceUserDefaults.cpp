// User defaults file: one header line, then one line per entry holding its
// kind, key and value separated by tabs, with "\\", tab, line feed and
// carriage return escaped. Kind 's' is a string; kind 'n' a number, its value
// the type code followed by the number's text ("i42", "f2.5"). Kinds this
// build does not know are kept as read.
#include "platform/ios/DeviceUserDefaults.h"

#include "platform/ios/DeviceContainer.h"
#include "platform/ios/DeviceLog.h"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

// Keeps the defaults in one in-memory map, loaded from the file on first access and again whenever
// the container's path changes. Setters alter only the map and mark it changed; Synchronize writes
// the whole map to a new file and renames it over the old one. Numbers are stored as text carrying
// their type code and parsed at each read. The language list is held apart from the entries, comes
// from the environment unless set, and is never written by Synchronize. One mutex guards all of
// this, so the helpers below expect their caller to hold it.
const char* const DeviceNumber::kIntegerTypes = "cCiIsSlLqQ";
const char* const DeviceUserDefaults::kFileName = "UserDefaults";
const char* const DeviceUserDefaults::kUnreadableSuffix = ".unreadable";
const char* const DeviceUserDefaults::kLanguagesKey = "AppleLanguages";

namespace
{
    // Load compares the first line with this text exactly, so changing it makes every existing
    // file count as unreadable.
    const char kHeader[] = "QortaUserDefaults 1";
    const char kStringKind = 's';
    const char kNumberKind = 'n';
    // Must stay a subset of kIntegerTypes: IsInteger looks only there, while NumberText,
    // ParseNumber and FloatValue use this list to choose the unsigned reading.
    const char kUnsignedIntegerTypes[] = "CISLQ";
    const char kDefaultLanguage[] = "en";

    // The value is held unescaped. For a number it is still the text with its type code, so an
    // entry that does not parse is written back as it was read.
    struct Entry
    {
        char kind;
        std::string value;
    };

    // Not recursive: a public method that holds it must not call another one that locks.
    std::mutex s_Mutex;
    std::map<std::string, Entry> s_Entries;
    std::string s_LoadedPath;
    bool s_Changed = false;
    std::vector<std::string> s_Languages; // empty: from the locale

    // After this no raw tab or line feed is left in a key or value, so Load can split on those
    // bytes alone.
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
            // A backslash that ends the text has nothing to escape and stays as it is.
            if (text[i] != '\\' || i + 1 == text.size())
            {
                out += text[i];
                continue;
            }
            char c = text[++i];
            // Any other escaped character stands for itself, which covers the doubled backslash.
            out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        }
        return out;
    }

    // Only a plain file (or a link to one) is read: a named pipe there would
    // block the first access and a device could be read without end.
    bool ReadFile(const std::string& path, std::string& contents)
    {
        int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            return false;
        struct stat status;
        // Asked of the open descriptor rather than the path, so the file checked is the file read.
        // O_NONBLOCK lets the open of a pipe return so that this test can refuse it.
        bool ok = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
        char buffer[4096];
        while (ok)
        {
            ssize_t count = read(descriptor, buffer, sizeof(buffer));
            if (count > 0)
                contents.append(buffer, (size_t)count);
            else if (count == 0)
                break;
            else if (errno != EINTR)
                ok = false;
        }
        close(descriptor);
        return ok;
    }

    // A file that is there but is no defaults file (its header damaged) is
    // moved aside before the next write could replace it: its entries are
    // not read, but its bytes are never lost.
    void KeepUnreadable(const std::string& path)
    {
        const std::string aside = path + DeviceUserDefaults::kUnreadableSuffix;
        if (rename(path.c_str(), aside.c_str()) == 0)
            DeviceLog("The user defaults file %s cannot be read (its first line is not \"%s\"): it is kept under %s "
                      "and the defaults start empty",
                      path.c_str(), kHeader, aside.c_str());
        else
            DeviceLog("The user defaults file %s cannot be read (its first line is not \"%s\") nor kept aside (%s): "
                      "the defaults start empty",
                      path.c_str(), kHeader, strerror(errno));
    }

    // A missing or unreadable file is empty defaults, as on a fresh install.
    void Load(const std::string& path)
    {
        s_Entries.clear();
        // Set before the read, so a missing file counts as loaded and is not looked for again on
        // each access.
        s_LoadedPath = path;
        s_Changed = false;
        std::string contents;
        if (!ReadFile(path, contents))
            return;

        size_t start = 0;
        bool header = true, carriageReturns = false;
        // A file of zero length never enters the loop: it is empty defaults and is not moved
        // aside.
        while (start < contents.size())
        {
            size_t end = contents.find('\n', start);
            if (end == std::string::npos)
                end = contents.size();
            std::string line = contents.substr(start, end - start);
            start = end + 1;
            // The writer escapes every carriage return of a key or value, so
            // one that ends a line came from a copy that changed the line
            // ends (a transfer in text mode, a restored backup).
            if (!line.empty() && line.back() == '\r')
            {
                line.pop_back();
                carriageReturns = true;
            }

            if (header)
            {
                if (line != kHeader)
                {
                    KeepUnreadable(path);
                    return;
                }
                header = false;
                continue;
            }
            // The search starts behind the kind and its tab: in "s", tab, "name", tab, "Anna" it
            // finds index 6, so the key is the 4 characters from 2 and the value starts at 7. A
            // line that is too short gives npos and is skipped; of two lines with the same key the
            // later one wins.
            size_t keyEnd = line.find('\t', 2);
            if (line.size() < 2 || line[1] != '\t' || keyEnd == std::string::npos)
                continue;
            s_Entries[Unescape(line.substr(2, keyEnd - 2))] = Entry{ line[0], Unescape(line.substr(keyEnd + 1)) };
        }
        if (carriageReturns)
            DeviceLog("The user defaults file %s has CR LF line ends: it is read as if they were LF, and the next "
                      "write stores LF",
                      path.c_str());
    }

    // Comes first in every access to the entries. A new path replaces them with that file's, so
    // changes meant for the old path have to be synchronized before the path moves.
    void LoadIfNeeded()
    {
        std::string path = DeviceUserDefaults::FilePath();
        if (path != s_LoadedPath)
            Load(path);
    }

    bool WriteAll(int descriptor, const std::string& data)
    {
        // One write may take only part of the data; the loop goes on from where it stopped.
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

    // The path needs a slash, which FilePath always puts before the file name.
    bool SyncFolderOf(const std::string& path)
    {
        int folder = open(path.substr(0, path.rfind('/')).c_str(), O_RDONLY | O_DIRECTORY);
        if (folder < 0)
            return false;
        bool ok = fsync(folder) == 0;
        close(folder);
        return ok;
    }

    // What stopped the rewrite, with the system's reason.
    bool Failed(std::string& failure, const char* step, const std::string& path)
    {
        failure = std::string(step) + " " + path + ": " + strerror(errno);
        return false;
    }

    // Writes the entries in key order, as the map holds them. The file at s_LoadedPath stays
    // untouched until the complete new one has been written, synced and closed.
    bool Write(std::string& failure)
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

        // In the same folder, so the rename stays within one file system and replaces the old file
        // in one step. mkstemp fills in the X's, after which this string is the real name.
        std::string temporary = s_LoadedPath + ".XXXXXX";
        int descriptor = mkstemp(temporary.data());
        if (descriptor < 0)
            return Failed(failure, "cannot create a new file beside", s_LoadedPath);
        // The first failure is the one reported. Its errno is saved because close and unlink can
        // overwrite it before Failed turns it into text.
        const char* step = nullptr;
        int error = 0;
        if (!WriteAll(descriptor, data) || fsync(descriptor) != 0)
            step = "cannot write", error = errno;
        if (close(descriptor) != 0 && step == nullptr)
            step = "cannot write", error = errno;
        if (step == nullptr && rename(temporary.c_str(), s_LoadedPath.c_str()) != 0)
            step = "cannot rename", error = errno;
        if (step != nullptr)
        {
            unlink(temporary.c_str());
            errno = error;
            return Failed(failure, step, temporary);
        }
        // The rename is only durable once the folder's entry is on disk.
        if (!SyncFolderOf(s_LoadedPath))
            return Failed(failure, "cannot sync the folder of", s_LoadedPath);
        return true;
    }

    // 9 and 17 significant digits are enough to read back the same float and double: 0.1f becomes
    // "f0.100000001". Unsigned types print the same 64 bits as unsigned, so 'Q' holding -1 becomes
    // "Q18446744073709551615", and ParseNumber turns that into -1 again.
    std::string NumberText(const DeviceNumber& number)
    {
        char text[64];
        if (number.objCType == 'f')
            snprintf(text, sizeof(text), "f%.9g", number.real);
        else if (number.objCType == 'd')
            snprintf(text, sizeof(text), "d%.17g", number.real);
        else if (strchr(kUnsignedIntegerTypes, number.objCType))
            snprintf(text, sizeof(text), "%c%" PRIu64, number.objCType, (uint64_t)number.integer);
        else
            snprintf(text, sizeof(text), "%c%" PRId64, number.objCType, number.integer);
        return text;
    }

    // False for text that is no number of a known type (a damaged or foreign
    // entry reads as no number at all).
    bool ParseNumber(const std::string& text, DeviceNumber& number)
    {
        // strchr also finds a string's closing zero, so a '\0' type would otherwise pass as an
        // integer type.
        if (text.size() < 2 || text[0] == '\0')
            return false;
        char type = text[0];
        const char* digits = text.c_str() + 1;
        char* end = nullptr;
        // The strto functions set errno on failure but do not clear it on success.
        errno = 0;
        if (type == 'f' || type == 'd')
        {
            number = type == 'f' ? DeviceNumber::Float(strtof(digits, &end)) : DeviceNumber::Double(strtod(digits, &end));
            // Underflow also reports a range error, yet the result (a subnormal
            // or zero) is the value: only overflow makes the text no number.
            if (errno == ERANGE && !std::isinf(number.real))
                errno = 0;
        }
        else if (strchr(kUnsignedIntegerTypes, type))
            number = DeviceNumber::Integer(type, (int64_t)strtoull(digits, &end, 10));
        else if (strchr(DeviceNumber::kIntegerTypes, type))
            number = DeviceNumber::Integer(type, strtoll(digits, &end, 10));
        else
            return false;
        // Refuses out-of-range values, text without digits and trailing characters: "f1e39"
        // overflows a float and "i42x" stops at the x, while "finf" sets no error and is kept. The
        // number may already be overwritten when this returns false.
        return errno == 0 && end != digits && *end == '\0';
    }

    // "en_US.UTF-8@euro" → "en-US", the form the device lists; "C" and
    // "POSIX" name no language.
    std::string LanguageFromLocale(std::string locale)
    {
        // Cut before the comparison, so "C.UTF-8" is also taken as "C".
        locale = locale.substr(0, locale.find_first_of(".@"));
        if (locale == "C" || locale == "POSIX")
            return std::string();
        for (char& c : locale)
        {
            if (c == '_')
                c = '-';
        }
        return locale;
    }

    std::vector<std::string> LocaleLanguages()
    {
        std::vector<std::string> languages;
        const char* list = getenv("LANGUAGE");
        if (list && *list)
        {
            std::string text = list;
            // "de_DE:en" gives "de-DE" and "en". Reaching start == size means the list ended in a
            // colon; that empty piece is dropped like any other.
            for (size_t start = 0; start <= text.size();)
            {
                size_t end = text.find(':', start);
                if (end == std::string::npos)
                    end = text.size();
                std::string language = LanguageFromLocale(text.substr(start, end - start));
                if (!language.empty())
                    languages.push_back(language);
                start = end + 1;
            }
        }
        if (languages.empty())
        {
            for (const char* variable : { "LC_ALL", "LC_MESSAGES", "LANG" })
            {
                const char* locale = getenv(variable);
                if (!locale || !*locale)
                    continue;
                std::string language = LanguageFromLocale(locale);
                if (!language.empty())
                    languages.push_back(language);
                // The first variable that is set decides, even when it names no language: LC_ALL=C
                // with LANG=de_DE gives the default "en".
                break;
            }
        }
        if (languages.empty())
            languages.push_back(kDefaultLanguage);
        return languages;
    }

    // The pointer leads into s_Entries, so callers take what they need from it before they release
    // the lock.
    const Entry* FindInApplicationDomain(const std::string& key)
    {
        LoadIfNeeded();
        auto found = s_Entries.find(key);
        return found == s_Entries.end() ? nullptr : &found->second;
    }
}

DeviceNumber DeviceNumber::Integer(char objCType, int64_t value)
{
    DeviceNumber number;
    number.objCType = objCType;
    number.integer = value;
    return number;
}

DeviceNumber DeviceNumber::Bool(bool value)
{
    return Integer('c', value ? 1 : 0);
}

DeviceNumber DeviceNumber::Float(float value)
{
    DeviceNumber number;
    number.objCType = 'f';
    number.real = value;
    return number;
}

DeviceNumber DeviceNumber::Double(double value)
{
    DeviceNumber number;
    number.objCType = 'd';
    number.real = value;
    return number;
}

bool DeviceNumber::IsInteger() const
{
    // The test for '\0' is needed because strchr would match the list's closing zero.
    return objCType != '\0' && strchr(kIntegerTypes, objCType) != nullptr;
}

int DeviceNumber::IntValue() const
{
    if (IsInteger())
        return (int)integer; // the low 32 bits, as intValue keeps them
    // Out-of-range reals saturate instead of being undefined.
    if (std::isnan(real))
        return 0;
    if (real >= 2147483647.0)
        return INT32_MAX;
    if (real <= -2147483648.0)
        return INT32_MIN;
    return (int)real;
}

float DeviceNumber::FloatValue() const
{
    if (!IsInteger())
        return (float)real;
    // An unsigned value above the int64_t range is stored as negative; without the cast back, 'Q'
    // holding 2^64 - 1 would read as -1.
    return strchr(kUnsignedIntegerTypes, objCType) ? (float)(uint64_t)integer : (float)integer;
}

std::string DeviceUserDefaults::FilePath()
{
    return DeviceContainer::PreferencesPath() + "/" + kFileName;
}

// A number is not converted to a string: it gives false and leaves value as it was.
bool DeviceUserDefaults::GetString(const std::string& key, std::string& value)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    const Entry* entry = FindInApplicationDomain(key);
    // The global domain holds no strings.
    if (!entry || entry->kind != kStringKind)
        return false;
    value = entry->value;
    return true;
}

bool DeviceUserDefaults::GetNumber(const std::string& key, DeviceNumber& number)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    const Entry* entry = FindInApplicationDomain(key);
    return entry && entry->kind == kNumberKind && ParseNumber(entry->value, number);
}

bool DeviceUserDefaults::HasValue(const std::string& key)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    // The language key always counts as present, since Languages has an answer even without an
    // entry.
    return FindInApplicationDomain(key) || key == kLanguagesKey;
}

void DeviceUserDefaults::SetString(const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    LoadIfNeeded();
    // Replaces an entry of either kind, and reaches the file only with the next Synchronize.
    s_Entries[key] = Entry{ kStringKind, value };
    s_Changed = true;
}

void DeviceUserDefaults::SetNumber(const std::string& key, const DeviceNumber& number)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    LoadIfNeeded();
    s_Entries[key] = Entry{ kNumberKind, NumberText(number) };
    s_Changed = true;
}

void DeviceUserDefaults::Remove(const std::string& key)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    LoadIfNeeded();
    // Removing a key that is not there leaves nothing to write.
    if (s_Entries.erase(key) > 0)
        s_Changed = true;
}

std::vector<std::string> DeviceUserDefaults::Keys()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    LoadIfNeeded();
    std::set<std::string> keys;
    for (const auto& entry : s_Entries)
        keys.insert(entry.first);
    // The set keeps the language key single when an entry of that name is stored too, and gives
    // the keys in sorted order.
    keys.insert(kLanguagesKey);
    return std::vector<std::string>(keys.begin(), keys.end());
}

bool DeviceUserDefaults::Synchronize()
{
    std::string failure;
    // Takes no lock here, since the overload locks the same mutex.
    return Synchronize(failure);
}

bool DeviceUserDefaults::Synchronize(std::string& failure)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    LoadIfNeeded();
    // With nothing changed the file is not touched, nor created when it is missing.
    if (!s_Changed)
        return true;
    if (!Write(failure))
        return false;
    // Cleared only after a complete write, so a failed one is tried again by the next call. That
    // includes a failed folder sync, when the new file is already in place.
    s_Changed = false;
    return true;
}

std::vector<std::string> DeviceUserDefaults::Languages()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    // The environment is read anew at each call until a list is set; setting an empty list returns
    // to it.
    return s_Languages.empty() ? LocaleLanguages() : s_Languages;
}

void DeviceUserDefaults::SetLanguages(const std::vector<std::string>& languages)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Languages = languages;
}
