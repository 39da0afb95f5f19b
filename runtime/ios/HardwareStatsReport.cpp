// The hardware report's values, its signed form body and the one post.
#include "runtime/ios/HardwareStatsReport.h"

#include "platform/ios/DeviceBundle.h"
#include "runtime/core/utility/CommandLine.h"
#include "runtime/core/utility/StringUtility.h"
#include "runtime/device/BooleanPreferences.h"
#include "runtime/device/DeviceIdentityForwarders.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/ScreenManager.h"
#include "runtime/player/PlayerRegistrations.h"
#include "runtime/serialize/BuildSettings.h"
#include "runtime/serialize/WWW.h"
#include "runtime/settings/PlayerSettings.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

const char kHardwareStatsServerKey[] = "QortaHardwareStatsServer";
const char kHardwareStatsTextKey[] = "QortaHardwareStatsText";

namespace
{
const char kStatsDonePreference[] = "StatsDone";
const char kReportPath[] = "HWStats.cgi";
const size_t kSigningTextLength = kHardwareStatsTextLength;
const char kEngineVersion[] = "4.6.3f1";
const char kNoBuildVersion[] = "0.0.0";
const char kFormSpecials[] = "@&;:<>=?\"'/\\!#%+";

WWW* gReportRequest = nullptr;

EngineString Decimal(int value)
{
    char text[16];
    snprintf(text, sizeof(text), "%i", value);
    return text;
}

// https, or plain http to this machine (the tests' peer): the report carries
// the per-install identifier and must not cross a network in the clear.
// The whole host part is checked: "http://localhost:80@elsewhere/" names
// another host behind a user name.
bool IsAcceptedServer(const std::string& server)
{
    if (server.rfind("https://", 0) == 0)
        return server.size() > 8;
    const std::string_view kHttp = "http://";
    if (server.rfind(kHttp, 0) != 0)
        return false;
    std::string_view authority(server);
    authority.remove_prefix(kHttp.size());
    authority = authority.substr(0, authority.find_first_of("/?#"));
    const std::string_view host = authority.substr(0, authority.find(':'));
    if (host != "127.0.0.1" && host != "localhost")
        return false;
    for (char c : authority.substr(host.size() < authority.size() ? host.size() + 1 : authority.size()))
        if (c < '0' || c > '9')
            return false;
    return true;
}
} // namespace

EngineString UrlEncodeFormValue(std::string_view text)
{
    static const char kHex[] = "0123456789abcdef";
    EngineString out;
    for (unsigned char c : text)
    {
        if (c == ' ')
            out += '+';
        else if (c < 0x20 || c > 0x7E || strchr(kFormSpecials, c) != nullptr)
        {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
        else
            out += (char)c;
    }
    return out;
}

int ComputeMD5(const void* bytes, size_t length, uint8_t digest[16])
{
    unsigned int digestLength = 0;
    EVP_Digest(bytes, length, digest, &digestLength, EVP_md5(), nullptr);
    return 1;
}

EngineString VersionWithoutDriver(const EngineString& version, const EngineString& driver)
{
    if (driver.empty())
        return version;
    const size_t at = version.find(driver);
    if (at == EngineString::npos || at < 2)
        return version;
    EngineString trimmed = version;
    trimmed.erase(at - 1, driver.size() + 1);
    return trimmed;
}

EngineString HardwareStatsBody(const HardwareStatsValues& v, std::string_view signingText)
{
    EngineString signedText(signingText);
    signedText += v.uuid;
    signedText += v.os;
    signedText += v.cpu;
    signedText += v.gfxName;
    signedText += v.gfxVendor;
    signedText += v.gfxVersion;
    uint8_t digest[16];
    ComputeMD5(signedText.data(), signedText.size(), digest);
    const EngineString hash = BytesToHexString(digest, sizeof(digest));

    EngineString body;
    body += "os=" + UrlEncodeFormValue(v.os);
    body += "&cpu=" + UrlEncodeFormValue(v.cpu);
    body += "&gfxname=" + UrlEncodeFormValue(v.gfxName);
    body += "&gfxvendor=" + UrlEncodeFormValue(v.gfxVendor);
    body += "&gfxversion=" + UrlEncodeFormValue(v.gfxVersion);
    body += "&gfxdriver=" + UrlEncodeFormValue(v.gfxDriver);
    body += "&cpucount=" + Decimal(v.cpuCount);
    body += "&ram=" + Decimal(v.ram);
    body += "&vram=" + Decimal(v.vram);
    body += "&screen=" + UrlEncodeFormValue(v.screen);
    body += "&platform=" + Decimal(v.platform);
    body += "&flags=" + Decimal(v.flags);
    body += "&hash=" + hash;
    body += "&appId=" + UrlEncodeFormValue(v.appId);
    body += "&uuid=" + v.uuid;
    body += "&model=" + v.model;
    body += "&qorta=";
    body += kEngineVersion;
    body += "&build=" + v.build;
    return body;
}

HardwareStatsValues CollectHardwareStats()
{
    HardwareStatsValues v;
    const char* os = OperatingSystemString();
    v.os = os != nullptr ? os : "";
    v.cpu = ProcessorTypeString().c_str();
    v.cpuCount = ProcessorCount();
    v.ram = SystemMemoryMB();
    const GfxCaps& caps = GetGfxCaps();
    v.gfxName = caps.rendererName.c_str();
    v.gfxVendor = caps.vendorName.c_str();
    v.gfxDriver = caps.driverVersion.c_str();
    v.gfxVersion = VersionWithoutDriver(EngineString(caps.versionText.c_str()), v.gfxDriver);
    v.vram = (int)caps.graphicsMemoryMB;
    if (const PlayerSettings* settings = PlayerSettingsPointer())
        v.appId = settings->m_IPhoneBundleIdentifier;
    char screen[32] = "0 x 0";
    if (const ScreenManager* manager = ScreenManagerPointer())
        snprintf(screen, sizeof(screen), "%u x %u", (unsigned)manager->GetWidth(), (unsigned)manager->GetHeight());
    v.screen = screen;
    const char* uuid = DeviceIdentifierEntry();
    v.uuid = uuid != nullptr ? uuid : "";
    const char* model = DeviceModelString();
    v.model = model != nullptr ? model : "";
    const BuildSettings* build = BuildSettingsInstance();
    v.build = build != nullptr ? build->GetVersion() : EngineString(kNoBuildVersion);
    v.platform = 8;
    v.flags = 0x40 | 0x80 | 0x800;
    if (build != nullptr)
        v.flags |= 2;
    if (caps.hasDepthTextures)
        v.flags |= 0x1000000;
    if (caps.hasShadowSamplers)
        v.flags |= 0x2000000;
    return v;
}

void StartHardwareStatsReport()
{
    const PlayerSettings* settings = PlayerSettingsPointer();
    const bool enabled = settings == nullptr || settings->m_EnableHWStatistics;
    if (!IsInteractiveMode() || !enabled || GetBoolPreference(kStatsDonePreference, 0))
        return;
    std::string server, signingText;
    if (!DeviceBundle::InfoValue(kHardwareStatsServerKey, server) || !IsAcceptedServer(server) ||
        !DeviceBundle::InfoValue(kHardwareStatsTextKey, signingText) || signingText.size() != kSigningTextLength)
        return;
    // Stored first: a report that fails is not tried again.
    SetBoolPreference(kStatsDonePreference, true);
    const EngineString body = HardwareStatsBody(CollectHardwareStats(), signingText);
    std::string url = server;
    if (url.back() != '/')
        url += '/';
    url += kReportPath;
    WWWHeaders headers;
    headers["Content-Type"] = "application/x-www-form-urlencoded";
    ReleaseHardwareStatsReport();
    gReportRequest = WWW::NewForUrl(url.c_str(), body.data(), (int)body.size(), headers, false, 0, 0);
}

void ReleaseHardwareStatsReport()
{
    if (gReportRequest == nullptr)
        return;
    gReportRequest->DropReference();
    gReportRequest = nullptr;
}

WWW* HardwareStatsRequest() { return gReportRequest; }

void InstallHardwareStatsReport()
{
    HardwareStatsSlots& slots = Registered<HardwareStatsSlots>();
    if (slots.StartReport == nullptr)
        slots.StartReport = StartHardwareStatsReport;
    if (slots.ReleaseReport == nullptr)
        slots.ReleaseReport = ReleaseHardwareStatsReport;
}
