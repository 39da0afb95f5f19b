// The crash-report folder: listing, reading through the device's crash
// reporter, and deleting, for plain report names only.
#include "runtime/ios/CrashReports.h"

#include "platform/ios/DeviceCrashReporter.h"
#include "runtime/core/files/WholeFile.h"
#include "runtime/core/log/Log.h"
#include "runtime/device/ApplicationFolders.h"

#include <cmath>
#include <filesystem>
#include <system_error>

// Lists, reads and deletes the files of one folder under the caches path. Reading and deleting
// take a bare name, pass it through the plain-name check and only then join it to the folder, so a
// name cannot lead elsewhere. Nothing is cached: each call goes back to the file system.
const char* const kCrashReportFolderName = "CrashReports";

EngineString CrashReportFolder()
{
    EngineString folder = CachesFolderPath();
    // Emptiness is tested first because back() on an empty string is undefined.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + kCrashReportFolderName;
}

bool IsPlainCrashReportName(const EngineString& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // The explicit length 3 keeps the NUL in the set; without it the literal would end at the
    // backslash.
    return name.find_first_of(EngineString("/\\\0", 3)) == EngineString::npos;
}

std::vector<EngineString> CrashReportList()
{
    std::vector<EngineString> names;
    std::error_code error;
    std::filesystem::directory_iterator entries(CrashReportFolder().c_str(), error);
    // A missing or unreadable folder arrives here as an error code, not an exception, and gives an
    // empty list.
    if (error)
        return names;
    for (const std::filesystem::directory_entry& entry : entries)
        names.push_back(EngineString(entry.path().filename().string().c_str()));
    return names;
}

bool CrashReportGetData(const EngineString& name, double& time, EngineString& text)
{
    EngineString bytes;
    std::optional<DeviceCrashReport> report;
    if (IsPlainCrashReportName(name) && ReadWholeFileToString(CrashReportFolder() + "/" + name, bytes))
        report = DeviceCrashReporter::Parse(std::string(bytes.data(), bytes.size()));
    if (!report)
    {
        PrintConsole("CrashReporter: failed to init crash report\n");
        return false;
    }
    const std::string rendered = DeviceCrashReporter::RenderText(*report);
    text.assign(rendered.data(), rendered.size());
    // Drops the fraction: 12.9 becomes 12.0.
    time = report->hasTimestamp ? std::trunc(report->timestamp) : 0.0;
    return true;
}

bool CrashReportRemove(const EngineString& name)
{
    if (!IsPlainCrashReportName(name))
        return false;
    const EngineString path = CrashReportFolder() + "/" + name;
    std::error_code error;
    // Without this test remove() would also delete an empty directory.
    if (!std::filesystem::is_regular_file(path.c_str(), error))
        return false;
    return std::filesystem::remove(path.c_str(), error);
}
