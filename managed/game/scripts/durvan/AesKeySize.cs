// The AES key lengths of AesPasswordCipher: 16, 24 or 32 bytes.
namespace Durvan
{
    public enum AesKeySize
    {
        Key128 = 0,
        Key192 = 1,
        Key256 = 2
    }
}
