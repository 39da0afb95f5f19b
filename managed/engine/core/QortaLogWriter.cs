// Routes everything scripts write to the class library's console into the
// engine's console output. The bridge installs it once, right after loading
// the engine assembly; the other TextWriter members reach the two overrides.
using System.IO;
using System.Runtime.CompilerServices;
using System.Text;

namespace QortaEngine
{
    public sealed class QortaLogWriter : TextWriter
    {
        public static void Init()
        {
            System.Console.SetOut(new QortaLogWriter());
        }

        public override Encoding Encoding
        {
            get { return Encoding.UTF8; }
        }

        public override void Write(char value)
        {
            WriteStringToQortaLog(value.ToString());
        }

        public override void Write(string text)
        {
            WriteStringToQortaLog(text);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void WriteStringToQortaLog(string text);
    }
}
