// The crash reports the device saved, read once per run into a list sorted
// oldest first; reports the reporter writes later in the run are not seen. A
// name that is not a plain file name of the report folder reads nothing and
// removes nothing, and a report whose data cannot be read is left out.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public sealed class CrashReport
    {
        static readonly DateTime Epoch = new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc);
        static readonly object reportsLock;
        static List<CrashReport> cachedReports;

        readonly string reportId;
        public readonly string reportText;
        public readonly DateTime reportTime;

        static CrashReport() { reportsLock = new object(); }

        CrashReport(string id, DateTime time, string text)
        {
            reportId = id;
            reportTime = time;
            reportText = text;
        }

        static int CompareByTime(CrashReport a, CrashReport b)
        {
            long left = a.reportTime.Ticks;
            long right = b.reportTime.Ticks;
            return left > right ? 1 : left < right ? -1 : 0;
        }

        // Filled entirely under the lock, so two threads asking at once read the
        // folder once.
        static void FillCachedReports()
        {
            lock (reportsLock)
            {
                if (cachedReports != null)
                    return;
                string[] ids = GetReports();
                var reports = new List<CrashReport>(ids.Length);
                foreach (string id in ids)
                {
                    double seconds = 0;
                    string text = null;
                    GetReportData(id, out seconds, out text);
                    if (text != null)
                        reports.Add(new CrashReport(id, Epoch.AddSeconds(seconds), text));
                }
                reports.Sort(CompareByTime);
                cachedReports = reports;
            }
        }

        public static CrashReport[] allReports
        {
            get
            {
                FillCachedReports();
                lock (reportsLock)
                    return cachedReports.ToArray();
            }
        }

        public static CrashReport newestReport
        {
            get
            {
                FillCachedReports();
                lock (reportsLock)
                    return cachedReports.Count > 0 ? cachedReports[cachedReports.Count - 1] : null;
            }
        }

        public static void RemoveAllReports()
        {
            foreach (CrashReport report in allReports)
                report.RemoveThisReport();
        }

        // A report the device could not remove stays listed.
        public void RemoveThisReport()
        {
            if (!RemoveReport(reportId))
                return;
            lock (reportsLock)
            {
                if (cachedReports != null)
                    cachedReports.Remove(this);
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string[] GetReports();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetReportData(string id, out double secondsSinceUnixEpoch, out string text);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool RemoveReport(string id);
    }
}
