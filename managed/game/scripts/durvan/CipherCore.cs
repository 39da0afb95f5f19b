// One pass of a block cipher over a whole byte array, in cipher-block chaining
// with PKCS #7 padding. No header, IV or length is stored with the result.
using System.IO;
using System.Security.Cryptography;

namespace Durvan
{
    static class CipherCore
    {
        const string kBadLength = "Durvan: the encrypted data is not whole cipher blocks.";

        public static byte[] Run(SymmetricAlgorithm cipher, byte[] data, byte[] key, byte[] iv, bool encrypt)
        {
            if (data == null)
                throw new System.ArgumentNullException("data");
            // The class library would fail on a partial block with an error of its own kind.
            if (!encrypt && (data.Length == 0 || data.Length % (cipher.BlockSize / 8) != 0))
                throw new CryptographicException(kBadLength);
            using (MemoryStream buffer = new MemoryStream())
            using (cipher)
            {
                cipher.Mode = CipherMode.CBC;
                cipher.Padding = PaddingMode.PKCS7;
                cipher.Key = key;
                cipher.IV = iv;
                using (ICryptoTransform transform = encrypt ? cipher.CreateEncryptor() : cipher.CreateDecryptor())
                {
                    CryptoStream stream = new CryptoStream(buffer, transform, CryptoStreamMode.Write);
                    stream.Write(data, 0, data.Length);
                    stream.FlushFinalBlock();
                    return buffer.ToArray();
                }
            }
        }
    }
}
