// Local and remote notifications through the managed API: payloads read as
// records, user infos converted both ways (and refused), copies handed out,
// the schedule, fire dates, zones and calendars, and the registrations.
using System;
using System.Collections;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class NotificationApiTests
    {
        const string kInvalid = "Invalid key/value type.";
        static readonly long kReferenceTicks = new DateTime(2001, 1, 1, 0, 0, 0, DateTimeKind.Utc).Ticks;

        [SetUp]
        public void Reset() { NotificationTestCalls.ResetNotifications(); }

        [TearDown]
        public void Unregister()
        {
            Application.RegisterLogCallback(null);
            NotificationTestCalls.ResetNotifications();
        }

        [TestCase("{\"aps\":{\"alert\":\"Hi\"}}", "Hi", true, 0, "", 0)]
        [TestCase("{\"aps\":{\"alert\":{\"show-view\":false}},\"id\":1}", "", false, 0, "", 1)]
        [TestCase("{\"aps\":{\"alert\":{\"body\":\"B\"},\"badge\":3,\"sound\":\"s.caf\"}}", "B", true, 3, "s.caf", 0)]
        [TestCase("{\"aps\":{}}", "", true, 0, "", 0)]
        [TestCase("{\"aps\":{\"alert\":7,\"badge\":\"3\",\"sound\":[1]},\"x\":\"y\"}", "", true, 0, "", 1)]
        public void APayloadReadsAsItsRecord(string json, string body, bool hasAction, int badge, string sound, int extra)
        {
            Assert.IsTrue(NotificationTestCalls.ReceiveRemotePayload(json));
            RemoteNotification notification = NotificationServices.GetRemoteNotification(0);
            Assert.AreEqual(body, notification.alertBody);
            Assert.AreEqual(hasAction, notification.hasAction);
            Assert.AreEqual(badge, notification.applicationIconBadgeNumber);
            Assert.AreEqual(sound, notification.soundName);
            Assert.IsInstanceOf<Hashtable>(notification.userInfo);
            Assert.AreEqual(extra, notification.userInfo.Count);
        }

        [Test]
        public void EveryDeviceKindBecomesItsManagedValue()
        {
            NotificationTestCalls.ReceiveEveryKindOfValue();
            IDictionary info = NotificationServices.GetRemoteNotification(0).userInfo;
            Assert.AreEqual("caf\u00e9", info["text"]);
            CollectionAssert.AreEqual(new object[] { (byte)1, (byte)2, (byte)255 }, (ArrayList)info["data"]);
            DateTime date = (DateTime)info["date"];
            Assert.AreEqual(kReferenceTicks + 105000000L, date.Ticks);
            Assert.AreEqual(DateTimeKind.Unspecified, date.Kind);
            Assert.AreEqual(true, info["bool"]);
            Assert.AreEqual(-5, info["int"]);
            Assert.AreEqual(1L << 40, info["long"]);
            Assert.AreEqual(0.5f, info["float"]);
            Assert.AreEqual(2.25, info["double"]);
            Assert.IsFalse(info.Contains("short"), "a number of another type code is dropped");
            ArrayList list = (ArrayList)info["list"];
            Assert.AreEqual(2, list.Count);
            Assert.AreEqual("x", list[0]);
            CollectionAssert.IsEmpty((ArrayList)list[1]);
            Assert.AreEqual("v", ((IDictionary)((IDictionary)info["nested"])["inner"])["leaf"]);
        }

        [TestCase(0, false)]
        [TestCase(32, false)]
        [TestCase(33, true)]
        [TestCase(200, true)]
        public void NestingPastThirtyTwoLevelsOrANumberKeyIsRefused(int levels, bool refused)
        {
            if (levels == 0)
                NotificationTestCalls.ReceiveNumberKeyedPayload();
            else
                NotificationTestCalls.ReceiveNestedPayload(levels);
            RemoteNotification notification = NotificationServices.GetRemoteNotification(0);
            if (levels == 0 || refused)
                Assert.AreEqual(kInvalid, Assert.Throws<QortaException>(() => { object info = notification.userInfo; }).Message);
            else
                Assert.AreEqual(1, notification.userInfo.Count);
        }

        // Each value alone under "k", as the device stores it.
        [Test]
        public void ManagedValuesAreStoredAsTheirDeviceKind()
        {
            object[][] table = {
                new object[] { 5, "ni5" },
                new object[] { 5L, "nq5" },
                new object[] { 0.5f, "nf0.5" },
                new object[] { 2.25, "nd2.25" },
                new object[] { true, "nc1" },
                new object[] { "x", "s\"x\"" },
                new object[] { new byte[] { 1, 255 }, "x01ff" },
                new object[] { new List<byte> { 7 }, "x07" },
                new object[] { new ArrayList(), "a[]" },
                new object[] { new byte[0], "a[]" },
                new object[] { new ArrayList { 1, null, "a" }, "a[ni1,s\"a\"]" },
                new object[] { new DateTime(2001, 1, 1, 0, 0, 10, DateTimeKind.Utc), "t10.000" },
                new object[] { new Dictionary<string, object> { { "i", 1 } }, "d{s\"i\"=ni1}" },
            };
            LocalNotification notification = new LocalNotification();
            foreach (object[] row in table)
            {
                notification.userInfo = new Hashtable { { "k", row[0] } };
                Assert.AreEqual("d{s\"k\"=" + row[1] + "}", NotificationTestCalls.StoredUserInfo(notification), row[0].GetType().Name);
            }
            notification.userInfo = null;
            Assert.AreEqual("none", NotificationTestCalls.StoredUserInfo(notification));
            Assert.AreEqual(0, notification.userInfo.Count, "no user info reads as an empty table");
        }

        [Test]
        public void AUserInfoRoundTripsWithDataAsBytesAndDatesAsUtc()
        {
            DateTime local = new DateTime(2020, 6, 1, 12, 0, 0, DateTimeKind.Local);
            Hashtable inner = new Hashtable { { "list", new ArrayList { 1, "two", new Hashtable { { "deep", 2.5 } } } } };
            LocalNotification notification = new LocalNotification();
            notification.userInfo = new Hashtable { { "inner", inner }, { "bytes", new byte[] { 9, 8 } }, { "when", local } };
            IDictionary back = notification.userInfo;
            Assert.IsInstanceOf<Hashtable>(back);
            ArrayList list = (ArrayList)((IDictionary)back["inner"])["list"];
            Assert.AreEqual(1, list[0]);
            Assert.AreEqual("two", list[1]);
            Assert.AreEqual(2.5, ((IDictionary)list[2])["deep"]);
            CollectionAssert.AreEqual(new object[] { (byte)9, (byte)8 }, (ArrayList)back["bytes"]);
            DateTime when = (DateTime)back["when"];
            Assert.AreEqual(local.ToUniversalTime().Ticks, when.Ticks);
            Assert.AreEqual(DateTimeKind.Unspecified, when.Kind);
            Assert.AreNotSame(back, notification.userInfo, "each read is a new table");
        }

        [Test]
        public void AManagedValueTheDeviceCannotHoldIsRefusedAndNothingIsStored()
        {
            Hashtable cycle = new Hashtable();
            cycle["self"] = cycle;
            object[] refused = {
                new Hashtable { { 1, "number key" } },
                new Hashtable { { "k", new ArrayList { (byte)1, 2 } } },
                new Hashtable { { "k", new object() } },
                new Hashtable { { "k", (short)3 } },
                cycle,
            };
            LocalNotification notification = new LocalNotification();
            notification.userInfo = new Hashtable { { "kept", 1 } };
            foreach (object value in refused)
            {
                IDictionary dictionary = (IDictionary)value;
                QortaException thrown = Assert.Throws<QortaException>(() => notification.userInfo = dictionary);
                Assert.AreEqual(kInvalid, thrown.Message);
                Assert.AreEqual("d{s\"kept\"=ni1}", NotificationTestCalls.StoredUserInfo(notification));
            }
        }

        [Test]
        public void ReceivedNotificationsAreHandedOutAsIndependentCopies()
        {
            Assert.AreEqual(0, NotificationServices.localNotifications.Length);
            Assert.AreEqual(0, NotificationServices.remoteNotifications.Length);
            LocalNotification sent = new LocalNotification();
            sent.alertBody = "a";
            NotificationTestCalls.ReceiveLocalNotification(sent);
            NotificationTestCalls.ReceiveRemotePayload("{\"aps\":{\"alert\":\"r\"},\"k\":1}");
            LocalNotification first = NotificationServices.GetLocalNotification(0);
            LocalNotification second = NotificationServices.localNotifications[0];
            first.alertBody = "changed";
            Assert.AreEqual("a", second.alertBody);
            RemoteNotification remote = NotificationServices.GetRemoteNotification(0);
            remote.userInfo["k"] = 2;
            NotificationServices.ClearLocalNotifications();
            NotificationServices.ClearRemoteNotifications();
            Assert.AreEqual(0, NotificationServices.localNotificationCount);
            Assert.AreEqual(0, NotificationServices.remoteNotificationCount);
            Assert.AreEqual("changed", first.alertBody);
            Assert.AreEqual("r", remote.alertBody);
            Assert.AreEqual(1, remote.userInfo["k"]);
        }

        [Test]
        public void AnIndexOutsideTheListsIsOutOfBounds()
        {
            NotificationTestCalls.ReceiveLocalNotification(new LocalNotification());
            NotificationTestCalls.ReceiveRemotePayload("{\"aps\":{}}");
            foreach (int index in new[] { -1, 1 })
            {
                Assert.AreEqual("Index out of bounds.", Assert.Throws<QortaException>(() => NotificationServices.GetLocalNotification(index)).Message);
                Assert.AreEqual("Index out of bounds.", Assert.Throws<QortaException>(() => NotificationServices.GetRemoteNotification(index)).Message);
            }
            Assert.IsNotNull(NotificationServices.GetLocalNotification(0));
        }

        [Test]
        public void TheScheduleListsCopiesAndCancelsByValue()
        {
            Assert.AreEqual(0, NotificationServices.scheduledLocalNotifications.Length);
            LocalNotification a = new LocalNotification(), b = new LocalNotification();
            a.alertBody = "a";
            b.alertBody = "b";
            b.applicationIconBadgeNumber = 4;
            NotificationServices.ScheduleLocalNotification(a);
            NotificationServices.ScheduleLocalNotification(b);
            LocalNotification[] scheduled = NotificationServices.scheduledLocalNotifications;
            Assert.AreEqual(2, scheduled.Length);
            Assert.AreEqual("b", scheduled[1].alertBody);
            Assert.AreEqual(4, scheduled[1].applicationIconBadgeNumber);
            NotificationServices.CancelLocalNotification(scheduled[0]);
            Assert.AreEqual("b", NotificationServices.scheduledLocalNotifications[0].alertBody);
            NotificationServices.CancelAllLocalNotifications();
            Assert.AreEqual(0, NotificationServices.scheduledLocalNotifications.Length);
            Assert.Throws<NullReferenceException>(() => NotificationServices.ScheduleLocalNotification(null));
            Assert.Throws<NullReferenceException>(() => NotificationServices.PresentLocalNotificationNow(null));
            Assert.Throws<NullReferenceException>(() => NotificationServices.CancelLocalNotification(null));
        }

        [Test]
        public void FireDatesCrossAsSecondsAfter2001AndReadBackAsUtc()
        {
            LocalNotification notification = new LocalNotification();
            Assert.AreEqual(kReferenceTicks, notification.fireDate.Ticks, "unset reads as the reference date");
            DateTime utc = new DateTime(2001, 1, 1, 0, 0, 10, DateTimeKind.Utc);
            notification.fireDate = utc;
            Assert.AreEqual(utc.Ticks, notification.fireDate.Ticks);
            Assert.AreEqual(DateTimeKind.Unspecified, notification.fireDate.Kind);
            DateTime local = new DateTime(2030, 3, 4, 5, 6, 7, DateTimeKind.Local);
            notification.fireDate = local;
            Assert.AreEqual(local.ToUniversalTime().Ticks, notification.fireDate.Ticks);
        }

        [Test]
        public void TimeZonesAndCalendarsKeepOnlyWhatTheDeviceKnows()
        {
            LocalNotification notification = new LocalNotification();
            Assert.IsNull(notification.timeZone);
            Assert.AreEqual(CalendarKind.GregorianCalendar, notification.repeatCalendar, "unset: the current calendar");
            notification.timeZone = "Europe/Paris";
            notification.repeatCalendar = CalendarKind.HebrewCalendar;
            Assert.AreEqual("Europe/Paris", notification.timeZone);
            Assert.AreEqual(CalendarKind.HebrewCalendar, notification.repeatCalendar);
            Assert.AreEqual("hebrew|Europe/Paris", NotificationTestCalls.StoredCalendarAndZone(notification));
            notification.repeatCalendar = (CalendarKind)11;
            Assert.AreEqual(CalendarKind.HebrewCalendar, notification.repeatCalendar, "11 is past the table");
            foreach (string unknown in new[] { "No/Such_Zone", "../../../etc/passwd", "Europe", "", "UTC\0/../../etc/passwd" })
            {
                notification.timeZone = "UTC";
                notification.timeZone = unknown;
                Assert.IsNull(notification.timeZone, unknown);
            }
            notification.timeZone = "UTC";
            notification.timeZone = null;
            Assert.IsNull(notification.timeZone);
            notification.repeatInterval = CalendarRepeatUnit.Day | CalendarRepeatUnit.Week;
            Assert.AreEqual(CalendarRepeatUnit.Day | CalendarRepeatUnit.Week, notification.repeatInterval);
            Assert.AreEqual("UILocalNotificationDefaultSoundName", LocalNotification.defaultSoundName);
        }

        [Test]
        public void TheTokenIsNullFromARegistrationUntilTheAnswer()
        {
            Assert.IsNull(NotificationServices.deviceToken);
            NotificationServices.RegisterForRemoteNotificationTypes(RemoteNotificationKinds.Alert);
            Assert.IsNull(NotificationServices.deviceToken);
            Assert.IsNull(NotificationServices.registrationError);
            NotificationTestCalls.AnswerRemoteRegistration(new byte[] { 1, 2, 3 });
            CollectionAssert.AreEqual(new byte[] { 1, 2, 3 }, NotificationServices.deviceToken);
            NotificationServices.RegisterForRemoteNotificationTypes(RemoteNotificationKinds.Alert);
            Assert.IsNull(NotificationServices.deviceToken);
        }

        // Local types after remote ones: a warning only from iOS 8 on, when
        // the types differ.
        [TestCase(true, 7, 7, false)]
        [TestCase(true, 7, 3, true)]
        [TestCase(false, 7, 3, false)]
        public void MismatchedRegistrationsWarnFromIOS8On(bool ios8, int remote, int local, bool warns)
        {
            NotificationTestCalls.UseIOS8Registrations(ios8);
            List<string> heard = new List<string>();
            Application.RegisterLogCallback((message, stack, type) => heard.Add(message));
            NotificationServices.RegisterForRemoteNotificationTypes((RemoteNotificationKinds)remote);
            NotificationServices.RegisterForLocalNotificationTypes((LocalNotificationKinds)local);
            Assert.AreEqual(warns, heard.Exists(m => m.StartsWith("Warning: NotificationServices.RegisterForLocalNotificationTypes()")));
        }
    }
}
