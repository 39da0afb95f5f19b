// The URL connection's readers of a server's header bytes, kept apart from
// the transfer so they can be driven directly (the fuzz target does).
#pragma once

#include "platform/ios/DeviceURLConnection.h"

#include <string>
#include <vector>

// What the header lines of the responses so far have shown.
struct DeviceResponseHeaderLines
{
    // The latest response's lines, wire order; a folded line joins the one before.
    DeviceHeaderFields lines;
    bool sawRedirect = false;
    bool becameGet = false; // a 301/302/303 that turns the request into a GET
};

// One header line as libcurl hands it over (its line end included); a status
// line starts a new response.
void ReadDeviceResponseHeaderLine(const std::string& rawLine, const std::string& method,
                                  DeviceResponseHeaderLines& seen);

// The response's fields from its lines (a repeated name joined at its first
// place) and the expected length from Content-Length, when it is a number.
void FillDeviceResponseHeaderFields(const DeviceHeaderFields& lines, DeviceURLResponse& response);

// The first Basic or Digest challenge among the WWW-Authenticate values: its
// authentication method and realm; false when there is none.
bool ParseDeviceAuthenticationChallenge(const std::vector<std::string>& values, DeviceURLProtectionSpace& space);
