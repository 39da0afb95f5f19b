// The key and IV bytes of a password and a salt, as one stream: PBKDF1 over
// SHA-1 with 100 iterations gives the first 20-byte block, and each later block
// k is SHA-1 of k's decimal digits followed by the 99-times hashed base. Stored
// data depends on every byte of it, so it is derived here rather than by the
// class library, whose extension of PBKDF1 is not documented.
using System;
using System.Globalization;
using System.Security.Cryptography;
using System.Text;

namespace Durvan
{
    sealed class PasswordKeyStream
    {
        const int kBaseApplications = 99;
        const int kLastBlock = 999;
        const string kTooLong = "Durvan: a password derivation may give at most 1000 blocks.";

        readonly byte[] m_Base;
        byte[] m_Block;
        int m_BlockIndex = -1;
        int m_Used;

        public PasswordKeyStream(string password, byte[] salt)
        {
            if (password == null)
                throw new ArgumentNullException("password");
            if (salt == null)
                throw new ArgumentNullException("salt");
            byte[] passwordBytes = Encoding.UTF8.GetBytes(password);
            byte[] first = new byte[passwordBytes.Length + salt.Length];
            Buffer.BlockCopy(passwordBytes, 0, first, 0, passwordBytes.Length);
            Buffer.BlockCopy(salt, 0, first, passwordBytes.Length, salt.Length);
            using (SHA1 sha = SHA1.Create())
            {
                byte[] hashed = sha.ComputeHash(first);
                for (int i = 1; i < kBaseApplications; ++i)
                    hashed = sha.ComputeHash(hashed);
                m_Base = hashed;
            }
        }

        // The next count bytes, going on where the previous request stopped.
        public byte[] GetBytes(int count)
        {
            byte[] result = new byte[count];
            int filled = 0;
            while (filled < count)
            {
                if (m_Block == null || m_Used == m_Block.Length)
                    NextBlock();
                int take = Math.Min(count - filled, m_Block.Length - m_Used);
                Buffer.BlockCopy(m_Block, m_Used, result, filled, take);
                m_Used += take;
                filled += take;
            }
            return result;
        }

        void NextBlock()
        {
            int index = m_BlockIndex + 1;
            if (index > kLastBlock)
                throw new CryptographicException(kTooLong);
            byte[] input;
            if (index == 0)
            {
                input = m_Base;
            }
            else
            {
                byte[] digits = Encoding.ASCII.GetBytes(index.ToString(CultureInfo.InvariantCulture));
                input = new byte[digits.Length + m_Base.Length];
                Buffer.BlockCopy(digits, 0, input, 0, digits.Length);
                Buffer.BlockCopy(m_Base, 0, input, digits.Length, m_Base.Length);
            }
            using (SHA1 sha = SHA1.Create())
                m_Block = sha.ComputeHash(input);
            m_BlockIndex = index;
            m_Used = 0;
        }
    }
}
