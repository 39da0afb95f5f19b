// How an encrypted entry's payload is transformed: the password-based AES
// cipher, or the password xor that serves both directions.
public enum TolqEncryptionType
{
    Cipher = 0,
    Obfuscate = 1
}
