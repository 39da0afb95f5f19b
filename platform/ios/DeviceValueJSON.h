// The JSON text of a remote notification, as the system decodes it into a
// DeviceValue: objects become dictionaries, integers 'q' numbers, other
// numbers 'd', true and false 'c'. The text comes from the network: documents
// nested deeper than kMaxDeviceValueDepth, with null, with strings that are
// not well-formed UTF-8, or that are not whole JSON are refused.
#pragma once

#include "platform/ios/DeviceValue.h"

#include <string>
#include <string_view>

const int kMaxDeviceValueDepth = 32;

// False (and the reason) when the text is refused; the value is then unchanged.
bool ParseDeviceValueJSON(std::string_view text, DeviceValue& value, std::string* reason = nullptr);
