// The once-per-installation report of the device's hardware to the
// statistics server: one signed form post, sent at graphics start while the
// preference "StatsDone" is unset. The server's address and the 28-character
// text that signs the report are deployment data of the bundle (its
// information keys below), never in the code: without them nothing is sent.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The bundle's keys: the server's base URL (https, or http on the loopback
// host), to which "HWStats.cgi" is appended, and the signing text.
extern const char kHardwareStatsServerKey[]; // "QortaHardwareStatsServer"
extern const char kHardwareStatsTextKey[];   // "QortaHardwareStatsText"
// The signing text's length; a text of another length sends nothing.
constexpr size_t kHardwareStatsTextLength = 28;

struct HardwareStatsValues
{
    EngineString os, cpu, gfxName, gfxVendor, gfxVersion, gfxDriver;
    int cpuCount = 0, ram = 0, vram = 0;
    EngineString screen;
    int platform = 8;
    int flags = 0;
    EngineString appId, uuid, model, build;
};

// Space to "+"; control bytes, bytes above 0x7E and the form's special
// characters to "%" and two lowercase hex digits.
EngineString UrlEncodeFormValue(std::string_view text);
// Writes the 16-byte MD5 digest; returns 1.
int ComputeMD5(const void* bytes, size_t length, uint8_t digest[16]);
// The version text without the driver text (and the character before it) when
// the driver text occurs in it at position 2 or later.
EngineString VersionWithoutDriver(const EngineString& version, const EngineString& driver);
// The form body, signed with the text.
EngineString HardwareStatsBody(const HardwareStatsValues& values, std::string_view signingText);
// The values of this device, graphics device and build.
HardwareStatsValues CollectHardwareStats();

// Graphics start: sends the report when the session is interactive, the
// player setting allows it, "StatsDone" is unset and the bundle names a usable
// server and text. Quit: drops the request.
void StartHardwareStatsReport();
void ReleaseHardwareStatsReport();
// The request in flight; null when none was sent. For tests.
class WWW;
WWW* HardwareStatsRequest();

// Fills the player's report slots (a slot already filled stays).
void InstallHardwareStatsReport();
