// The UTF-8 checks of the device's text: header bytes and scripted typing.
#include "platform/ios/DeviceUTF8Text.h"

// Checks UTF-8 one character at a time: the lead byte gives the length, the second byte is held to
// that lead's range, and IsWellFormedUTF8 advances by each length until the end or the first 0.
size_t UTF8SequenceLength(const std::string& text, size_t i)
{
    const unsigned char lead = (unsigned char)text[i];
    if (lead < 0x80)
        return 1;
    size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    // Tested before any further byte is read: E2 as the last byte asks for 3 bytes and gives 0.
    if (length == 0 || i + length > text.size())
        return 0;
    const unsigned char second = (unsigned char)text[i + 1];
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second > 0x8F))
        return 0;
    for (size_t k = 1; k < length; ++k)
        if (((unsigned char)text[i + k] & 0xC0) != 0x80)
            return 0;
    return length;
}

bool IsWellFormedUTF8(const std::string& text)
{
    for (size_t i = 0; i < text.size();)
    {
        const size_t length = UTF8SequenceLength(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}
