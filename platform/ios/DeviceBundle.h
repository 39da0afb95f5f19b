// The application bundle's information dictionary (its Info.plist keys, such
// as "CFBundleIdentifier"). Empty until the application or a test fills it;
// the headless player fills it from the bundle's information file, which the
// data builder writes beside the Data folder.
#pragma once

#include <string>
#include <string_view>

class DeviceBundle
{
public:
    // False when the key is absent.
    static bool InfoValue(const std::string& key, std::string& value);
    static void SetInfoValue(const std::string& key, const std::string& value);
    static void RemoveInfoValue(const std::string& key);

    // The bundle's information file: one "key=value" a line (the first "="
    // ends the key; "\r" before the line end is dropped). Lines without "="
    // or with an empty key are skipped.
    static const char* const kInfoFileName; // "BundleInfo.txt"
    // Sets every key the text holds; the number set.
    static int LoadInfoText(std::string_view text);
    // False when the file cannot be read (nothing is set then).
    static bool LoadInfoFile(const std::string& path);
};
