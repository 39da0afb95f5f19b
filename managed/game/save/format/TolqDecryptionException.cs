// Raised for an encrypted entry whose payload does not decode: the password
// is not the one it was written with, or its bytes are damaged. Neither
// encryption stores a check of its own, so every way the decoding can fail
// (the cipher's padding, a payload that does not hold exactly one value of
// the entry's type) ends in this one error. It is a cryptographic error, as
// the cipher's bare padding error was before it.
using System;
using System.Security.Cryptography;

public class TolqDecryptionException : CryptographicException
{
    const string kMessage = "Tolq: an encrypted entry could not be read: the password is wrong or the save is damaged.";

    public TolqDecryptionException() : base(kMessage) {}

    public TolqDecryptionException(Exception cause) : base(kMessage, cause) {}
}
