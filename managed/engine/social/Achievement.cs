// The local player's progress on one achievement; reports go to the back end
// current when they are made.
using System;

namespace QortaEngine.SocialPlatforms.Impl
{
    public class Achievement : IAchievement
    {
        bool m_Completed;
        bool m_Hidden;
        DateTime m_LastReportedDate;

        public Achievement(string id, double percentCompleted, bool completed, bool hidden, DateTime lastReportedDate)
        {
            this.id = id;
            this.percentCompleted = percentCompleted;
            m_Completed = completed;
            m_Hidden = hidden;
            m_LastReportedDate = lastReportedDate;
        }

        public Achievement(string id, double percent)
            : this(id, percent, false, false, DateTime.MinValue) {}

        public Achievement() : this("unknown", 0.0) {}

        public override string ToString()
        {
            return id + " - " + percentCompleted + " - " + completed + " - " + hidden + " - " + lastReportedDate;
        }

        public void ReportProgress(Action<bool> callback) { ActivePlatform.Instance.ReportProgress(id, percentCompleted, callback); }

        // A progress that is no number means nothing to a service: refused with a false answer.
        internal static bool RefusesProgress(double progress, Action<bool> callback)
        {
            if (!double.IsNaN(progress) && !double.IsInfinity(progress))
                return false;
            Debug.LogLevel2("Achievement progress must be a finite number");
            if (callback != null)
                callback(false);
            return true;
        }

        public void SetCompleted(bool value) { m_Completed = value; }
        public void SetHidden(bool value) { m_Hidden = value; }
        public void SetLastReportedDate(DateTime date) { m_LastReportedDate = date; }

        public string id { get; set; }
        public double percentCompleted { get; set; }
        public bool completed { get { return m_Completed; } }
        public bool hidden { get { return m_Hidden; } }
        public DateTime lastReportedDate { get { return m_LastReportedDate; } }
    }
}
