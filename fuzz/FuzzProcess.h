// What every fuzz target shares: the player's process start with the engine's
// classes registered, a quiet log, a scratch folder for the files a target
// opens, the clean-up after each input, and the --write-seeds mode in which a
// target writes its seed corpus with the project's own writers and exits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Defined by each target: writes its seeds through FuzzSeeds::Add.
void WriteFuzzSeeds();

// Registers the classes a target needs beyond the engine's own list (the
// script manager of a target that hosts scripts); by default none.
void RegisterFuzzTargetClasses();

namespace FuzzSeeds
{
// Stores one seed file under the folder given to --write-seeds.
void Add(const std::string& name, const std::string& bytes);
} // namespace FuzzSeeds

// Writes the bytes to a file of that name in this process's scratch folder
// and returns its absolute path.
std::string WriteScratchFile(const std::string& name, const void* data, size_t size);
const std::string& ScratchFolder();

class Object;
// A seed for targets that read one stored object after a selector byte: the
// byte, then the object as its write pass stores it with the transfer flags.
std::string StoredObjectSeed(Object& object, uint8_t selector, uint32_t transferFlags);

// Destroys every live object as the engine would: hierarchies from their
// roots through the destroy rules, then whatever is left.
void DestroyAllObjects();
// Only the game object hierarchies, from their roots: the other objects
// (a target's script manager) stay.
void DestroyAllGameObjects();

// Reads an input front to back; past its end every value is 0.
class FuzzInput
{
public:
    FuzzInput(const uint8_t* data, size_t size) : m_Data(data), m_Size(size), m_Position(0) {}

    template<class T>
    T Take()
    {
        T value{};
        size_t n = sizeof(T) < Remaining() ? sizeof(T) : Remaining();
        if (n > 0)
            memcpy(&value, m_Data + m_Position, n);
        m_Position += n;
        return value;
    }
    // Up to n bytes from the current position.
    std::string TakeBytes(size_t n)
    {
        n = n < Remaining() ? n : Remaining();
        std::string bytes(reinterpret_cast<const char*>(m_Data + m_Position), n);
        m_Position += n;
        return bytes;
    }
    std::string TakeRest() { return TakeBytes(Remaining()); }
    size_t Remaining() const { return m_Size - m_Position; }
    bool Empty() const { return m_Position >= m_Size; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position;
};
