// The crash reports the device saved, by file name; a name that is not a
// plain file name of the report folder reads nothing and removes nothing.
using System;
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class CrashReport
    {
        static readonly DateTime Epoch = new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc);

        readonly string id;
        public readonly DateTime time;
        public readonly string text;

        CrashReport(string id, DateTime time, string text)
        {
            this.id = id;
            this.time = time;
            this.text = text;
        }

        // Every report that can be read, in the folder's order.
        public static CrashReport[] reports
        {
            get
            {
                string[] names = GetReports();
                var found = new System.Collections.Generic.List<CrashReport>();
                foreach (string name in names)
                {
                    double seconds = 0;
                    string text = null;
                    GetReportData(name, out seconds, out text);
                    if (text != null)
                        found.Add(new CrashReport(name, Epoch.AddSeconds(seconds), text));
                }
                return found.ToArray();
            }
        }

        public static CrashReport lastReport
        {
            get
            {
                CrashReport[] all = reports;
                CrashReport last = null;
                foreach (CrashReport report in all)
                    if (last == null || report.time >= last.time)
                        last = report;
                return last;
            }
        }

        public static void RemoveAll()
        {
            foreach (string name in GetReports())
                RemoveReport(name);
        }

        public void Remove() { RemoveReport(id); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string[] GetReports();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetReportData(string id, out double secondsSinceUnixEpoch, out string text);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool RemoveReport(string id);
    }
}
