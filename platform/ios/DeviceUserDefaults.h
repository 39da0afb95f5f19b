// The user defaults: a persistent key-value store, kept in one file under the
// container's Library/Preferences. As on the device, changes stay in memory
// until Synchronize; it rewrites the file atomically (a temporary file,
// synced, renamed over the old one), so a crash or a full disk leaves either
// the old or the new defaults, never a torn file. Pending changes belong to
// the container they were made in: choosing another container root drops
// them, as the end of a run would.
//
// Reads search the application's domain, then the read-only global domain
// (the user's languages as "AppleLanguages"); changes and removals act on
// the application's domain only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A stored number and the type code it was made with, as NSNumber's objCType:
// one of the integer codes "cCiIsSlLqQ" ('c' is also what a boolean stores),
// or "f" / "d" for floats and doubles.
struct DeviceNumber
{
    static const char* const kIntegerTypes;

    char objCType = 'i';
    int64_t integer = 0; // integer codes; unsigned values keep their bits
    double real = 0.0;   // 'f' and 'd'

    static DeviceNumber Integer(char objCType, int64_t value);
    static DeviceNumber Bool(bool value);
    static DeviceNumber Float(float value);
    static DeviceNumber Double(double value);

    bool IsInteger() const;
    int IntValue() const;
    float FloatValue() const;
};

class DeviceUserDefaults
{
public:
    static const char* const kFileName;
    // Where a file that is no defaults file is kept: its name + this.
    static const char* const kUnreadableSuffix;
    static const char* const kLanguagesKey; // "AppleLanguages", in the global domain

    static std::string FilePath();

    // False when the key is missing or holds another kind of value.
    static bool GetString(const std::string& key, std::string& value);
    static bool GetNumber(const std::string& key, DeviceNumber& number);
    // True for a value of any kind, in either domain.
    static bool HasValue(const std::string& key);

    static void SetString(const std::string& key, const std::string& value);
    static void SetNumber(const std::string& key, const DeviceNumber& number);
    static void Remove(const std::string& key);

    // Every key that reads a value, both domains, sorted, each once.
    static std::vector<std::string> Keys();

    // Writes the application's domain out when it changed since the last
    // write; false when the file could not be rewritten (the values still
    // read back in this run, and the next Synchronize tries again).
    static bool Synchronize();
    // The same, giving the step that failed and the system's reason.
    static bool Synchronize(std::string& failure);

    // The global domain's languages: by default from the process locale
    // ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"; "en" when none names one).
    // An empty list goes back to the default.
    static std::vector<std::string> Languages();
    static void SetLanguages(const std::vector<std::string>& languages);
};
