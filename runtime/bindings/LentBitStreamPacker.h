// The packers lent to managed BitStreams while "OnSerializeNetworkView" runs.
// A stream's pointer field is a plain field a script can overwrite, so its
// rows take only a packer lent now.
#pragma once

class BitstreamPacker;

// Lends the packer for the object's lifetime (main thread; lends may nest).
class LentBitStreamPacker
{
public:
    explicit LentBitStreamPacker(const BitstreamPacker& packer);
    ~LentBitStreamPacker();
    LentBitStreamPacker(const LentBitStreamPacker&) = delete;
    LentBitStreamPacker& operator=(const LentBitStreamPacker&) = delete;

    static bool IsLent(const BitstreamPacker* packer);

private:
    const BitstreamPacker* m_Packer;
};
