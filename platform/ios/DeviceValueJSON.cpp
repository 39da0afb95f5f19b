// A small strict JSON reader into DeviceValue, with a depth limit.
#include "platform/ios/DeviceValueJSON.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace
{
// Parses by recursive descent over a string view, with a cursor that only moves forward.
// ReadDocument starts ReadValue, which picks a reader from the next character; objects and arrays
// call back into it one level deeper. A failed read is passed up at once, so a cursor left inside
// a token is not used again. Containers are built in locals and moved out when complete, and
// ParseDeviceValueJSON does the same for the whole document.
class JsonReader
{
public:
    explicit JsonReader(std::string_view text) : m_Text(text) {}

    // The root may be of any accepted kind, a bare number included. Works once per reader, since
    // neither the cursor nor the reason is reset.
    bool ReadDocument(DeviceValue& value)
    {
        if (!ReadValue(value, 1))
            return false;
        SkipSpace();
        return m_At == m_Text.size() || Fail("text after the document");
    }
    const std::string& Reason() const { return m_Reason; }

private:
    // The first reason wins: the innermost reader fails first and knows most, so a broken escape
    // inside a key is not reported as "object key is not a string".
    bool Fail(const char* reason)
    {
        if (m_Reason.empty())
            m_Reason = reason;
        return false;
    }
    void SkipSpace()
    {
        while (m_At < m_Text.size() && (m_Text[m_At] == ' ' || m_Text[m_At] == '\t' || m_Text[m_At] == '\n' ||
                                        m_Text[m_At] == '\r'))
            ++m_At;
    }
    // Skips space even when the character does not match, which is harmless because callers use it
    // only between tokens.
    bool Take(char c)
    {
        SkipSpace();
        if (m_At < m_Text.size() && m_Text[m_At] == c)
        {
            ++m_At;
            return true;
        }
        return false;
    }
    // Compares without skipping space, and moves the cursor only on a full match. A text shorter
    // than the word gives a shorter substring and so no match. What follows the word is left to
    // the caller: "truex" fails at the "x".
    bool Word(std::string_view word)
    {
        if (m_Text.substr(m_At, word.size()) != word)
            return false;
        m_At += word.size();
        return true;
    }

    // The root has depth 1, so 32 nested containers pass and the 33rd is refused before its reader
    // recurses. This bounds the stack used on hostile nesting. A number inside the 32nd container
    // arrives with depth 33 and is still accepted.
    bool ReadValue(DeviceValue& value, int depth)
    {
        SkipSpace();
        if (m_At >= m_Text.size())
            return Fail("unexpected end");
        const char c = m_Text[m_At];
        // Only containers nest: the limit counts objects and arrays.
        if ((c == '{' || c == '[') && depth > kMaxDeviceValueDepth)
            return Fail("nested too deep");
        if (c == '{')
            return ReadObject(value, depth);
        if (c == '[')
            return ReadArray(value, depth);
        if (c == '"')
        {
            std::string text;
            if (!ReadString(text))
                return false;
            value = DeviceValue::String(std::move(text));
            return true;
        }
        if (Word("true"))
            return value = DeviceValue::Number(DeviceNumber::Bool(true)), true;
        if (Word("false"))
            return value = DeviceValue::Number(DeviceNumber::Bool(false)), true;
        if (Word("null"))
            return Fail("null has no device value");
        // Anything not recognised above ends here, so a stray letter or bracket is reported as
        // "not a value".
        return ReadNumber(value);
    }

    bool ReadObject(DeviceValue& value, int depth)
    {
        ++m_At;
        DeviceValue object = DeviceValue::Dictionary();
        if (!Take('}'))
        {
            // A comma commits to another member, so {"a":1,} fails on the closing brace, which is
            // no key.
            do
            {
                SkipSpace();
                std::string key;
                if (m_At >= m_Text.size() || m_Text[m_At] != '"' || !ReadString(key))
                    return Fail("object key is not a string");
                if (!Take(':'))
                    return Fail("missing colon");
                DeviceValue member;
                if (!ReadValue(member, depth + 1))
                    return false;
                // Set makes a repeated key keep its first position and take its last value:
                // {"a":1,"b":2,"a":3} gives a=3, b=2.
                object.Set(DeviceValue::String(std::move(key)), std::move(member));
            } while (Take(','));
            if (!Take('}'))
                return Fail("unterminated object");
        }
        value = std::move(object);
        return true;
    }

    bool ReadArray(DeviceValue& value, int depth)
    {
        ++m_At;
        std::vector<DeviceValue> elements;
        if (!Take(']'))
        {
            // As in objects, a comma must be followed by an element: [1,] reaches ReadValue at the
            // bracket and fails.
            do
            {
                DeviceValue element;
                if (!ReadValue(element, depth + 1))
                    return false;
                elements.push_back(std::move(element));
            } while (Take(','));
            if (!Take(']'))
                return Fail("unterminated array");
        }
        value = DeviceValue::Array(std::move(elements));
        return true;
    }

    // Expects a code point that is no surrogate, which the caller has ruled out. Each range adds
    // one byte of six payload bits: 0xE9 becomes C3 A9, from 0xC0 | 3 and 0x80 | 0x29.
    static void AppendUtf8(std::string& out, uint32_t code)
    {
        if (code < 0x80)
            out += (char)code;
        else if (code < 0x800)
            out += (char)(0xC0 | (code >> 6)), out += (char)(0x80 | (code & 0x3F));
        else if (code < 0x10000)
            out += (char)(0xE0 | (code >> 12)), out += (char)(0x80 | ((code >> 6) & 0x3F)),
                out += (char)(0x80 | (code & 0x3F));
        else
            out += (char)(0xF0 | (code >> 18)), out += (char)(0x80 | ((code >> 12) & 0x3F)),
                out += (char)(0x80 | ((code >> 6) & 0x3F)), out += (char)(0x80 | (code & 0x3F));
    }

    bool ReadHex4(uint32_t& code)
    {
        if (m_At + 4 > m_Text.size())
            return Fail("short escape");
        code = 0;
        for (int i = 0; i < 4; ++i)
        {
            const char h = m_Text[m_At++];
            code <<= 4;
            if (h >= '0' && h <= '9')
                code |= (uint32_t)(h - '0');
            else if (h >= 'a' && h <= 'f')
                code |= (uint32_t)(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                code |= (uint32_t)(h - 'A' + 10);
            else
                return Fail("bad escape");
        }
        return true;
    }

    // A string's raw bytes must be well-formed UTF-8 (no overlong forms, no
    // surrogates, nothing past U+10FFFF), as the system's decoder demands;
    // the lead byte is already taken.
    bool TakeUtf8Sequence(unsigned char lead, std::string& out)
    {
        // The length counts continuation bytes only. Leads C0 and C1 could only begin overlong
        // forms, and F5 upwards only codes past the limit, so they are refused here.
        size_t length = 0;
        uint32_t code = 0, smallest = 0;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 1, code = lead & 0x1F, smallest = 0x80;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 2, code = lead & 0x0F, smallest = 0x800;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 3, code = lead & 0x07, smallest = 0x10000;
        else
            return Fail("damaged UTF-8 in a string");
        if (m_At + length > m_Text.size())
            return Fail("damaged UTF-8 in a string");
        for (size_t i = 0; i < length; ++i)
        {
            const unsigned char c = (unsigned char)m_Text[m_At + i];
            if ((c & 0xC0) != 0x80)
                return Fail("damaged UTF-8 in a string");
            code = (code << 6) | (c & 0x3F);
        }
        // The lead byte alone does not rule out every bad form: E0 80 80 decodes to 0, below
        // 0x800, ED A0 80 to the surrogate 0xD800, and F4 90 80 80 to 0x110000.
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
            return Fail("damaged UTF-8 in a string");
        out += (char)lead;
        out.append(m_Text.substr(m_At, length));
        m_At += length;
        return true;
    }

    // The cursor must be on the opening quote, which is skipped unchecked. Text is appended to
    // out, and a failure can leave part of it there.
    bool ReadString(std::string& out)
    {
        ++m_At; // the opening quote
        while (m_At < m_Text.size())
        {
            const unsigned char c = (unsigned char)m_Text[m_At++];
            if (c == '"')
                return true;
            if (c < 0x20)
                return Fail("control character in a string");
            if (c >= 0x80)
            {
                if (!TakeUtf8Sequence(c, out))
                    return false;
                continue;
            }
            if (c != '\\')
            {
                out += (char)c;
                continue;
            }
            // A backslash as the last character leaves the loop and is reported as an unterminated
            // string.
            if (m_At >= m_Text.size())
                break;
            const char e = m_Text[m_At++];
            switch (e)
            {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u':
            {
                uint32_t code = 0;
                if (!ReadHex4(code))
                    return false;
                // A high surrogate is half a character and must be followed directly by an escaped
                // low one. D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                if (code >= 0xD800 && code < 0xDC00)
                {
                    uint32_t low = 0;
                    if (!Word("\\u") || !ReadHex4(low) || low < 0xDC00 || low >= 0xE000)
                        return Fail("unpaired surrogate");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                else if (code >= 0xDC00 && code < 0xE000)
                    return Fail("unpaired surrogate");
                AppendUtf8(out, code);
                break;
            }
            default: return Fail("bad escape");
            }
        }
        return Fail("unterminated string");
    }

    // Finds the extent of the number first and converts it afterwards, so the C functions see only
    // characters accepted here, not forms such as "inf" or hexadecimal.
    bool ReadNumber(DeviceValue& value)
    {
        const size_t start = m_At;
        if (m_At < m_Text.size() && m_Text[m_At] == '-')
            ++m_At;
        const size_t digits = m_At;
        while (m_At < m_Text.size() && m_Text[m_At] >= '0' && m_Text[m_At] <= '9')
            ++m_At;
        if (m_At == digits)
            return Fail("not a value");
        // The spelling decides the type, not the value: 1 is stored as 'q', while 1.0 and 1e0 are
        // stored as 'd'.
        bool integral = true;
        if (m_At < m_Text.size() && m_Text[m_At] == '.')
        {
            integral = false;
            const size_t fraction = ++m_At;
            while (m_At < m_Text.size() && m_Text[m_At] >= '0' && m_Text[m_At] <= '9')
                ++m_At;
            if (m_At == fraction)
                return Fail("bad number");
        }
        if (m_At < m_Text.size() && (m_Text[m_At] == 'e' || m_Text[m_At] == 'E'))
        {
            integral = false;
            ++m_At;
            if (m_At < m_Text.size() && (m_Text[m_At] == '+' || m_Text[m_At] == '-'))
                ++m_At;
            const size_t exponent = m_At;
            while (m_At < m_Text.size() && m_Text[m_At] >= '0' && m_Text[m_At] <= '9')
                ++m_At;
            if (m_At == exponent)
                return Fail("bad number");
        }
        // The view need not end in a zero byte, which strtoll and strtod require, hence the copy.
        const std::string number(m_Text.substr(start, m_At - start));
        // strtoll reports overflow through errno but does not clear it on success, so an older
        // error would look like an overflow. 9223372036854775808 is one too large and goes on to
        // strtod.
        errno = 0;
        if (integral)
        {
            const long long parsed = strtoll(number.c_str(), nullptr, 10);
            if (errno == 0)
            {
                value = DeviceValue::Number(DeviceNumber::Integer('q', parsed));
                return true;
            }
        }
        // Integers past 64 bits are read as doubles, as the system does.
        errno = 0;
        const double real = strtod(number.c_str(), nullptr);
        // An overflow such as 1e400 becomes infinity and is refused; a number too small for a
        // double is not an error.
        if (!std::isfinite(real))
            return Fail("number out of range");
        value = DeviceValue::Number(DeviceNumber::Double(real));
        return true;
    }

    std::string_view m_Text;
    size_t m_At = 0;
    std::string m_Reason;
};
} // namespace

// Parses into a local, so a refusal late in the text cannot leave the caller with half a document.
// The reason is written only on failure; on success it keeps its old content.
bool ParseDeviceValueJSON(std::string_view text, DeviceValue& value, std::string* reason)
{
    JsonReader reader(text);
    DeviceValue parsed;
    if (!reader.ReadDocument(parsed))
    {
        if (reason != nullptr)
            *reason = reader.Reason();
        return false;
    }
    value = std::move(parsed);
    return true;
}
