// The engine's side of the device identity: the shell's answers as the
// script API and engine services read them, and what follows from them (the
// operating-system text, system-version ranges, whether this is an iPhone).
// Texts are the shell's (valid for the run), null while it gives none.
#pragma once

const char* DeviceIdentifierEntry();
const char* DeviceNameEntry();
const char* SystemNameEntry();
const char* SystemVersionEntry();
const char* DeviceModelString();
// The script API's device-generation code; 0 while unknown.
int DeviceGenerationQuery();

// "<system name> <system version>"; a missing part is empty. The text stays
// valid until the next call on the same thread.
const char* OperatingSystemString();
// Whether the system version, compared number by number, is at least low
// and below high ("7.1.2" is in ["7.0", "8.0"), "8.0" is not).
bool IsSystemVersionInRange(const char* low, const char* high);
// Compares two version texts number by number (missing numbers are 0):
// negative, 0 or positive.
int CompareVersionNumbers(const char* a, const char* b);
// Whether the hardware model begins "iPhone"; decided at the first call.
bool IsIPhone();
