// Managed bodies of the player-record benchmark: the record with 20 rated
// versions saved as SaveDataController.Save saves it (XML through the save
// helper and the save kit, encrypted, into a preference entry), and the same
// work done directly: the cached XmlSerializer, the save kit's AES, base64
// and PlayerPrefs.SetStringOrThrow.
using System;
using System.IO;
using System.Text;
using System.Xml.Serialization;
using BrenwickSecurity;
using QortaEngine;

namespace Fixtures
{
    public static class SaveHelperBench
    {
        const string kPassword = "bench-save-password-25chr";
        const string kHelperKey = "bench-player-record";
        const string kRawKey = "bench-player-record-raw";

        static PlayerSaveData s_Record;
        static XmlSerializer s_Serializer;
        static XmlSerializerNamespaces s_Namespaces;

        public static int Prepare()
        {
            Tolq.initialised = true;
            if (TolqTypeRegistry.types == null)
                SaveTypeRegistration.RegisterSaveTypes();
            SaveHelper.encrypt = true;
            SaveHelper.password = kPassword;
            SaveHelper.ApplySettings();
            SaveHelper.settings.saveLocation = TolqLocation.PlayerPrefs;
            s_Record = new PlayerSaveData { stage = 7, points = 123, bonusPoints = 4 };
            for (int i = 0; i < 20; ++i)
                s_Record.ratedVersions.Add("1." + i + ".0");
            s_Serializer = new XmlSerializer(typeof(PlayerSaveData));
            s_Namespaces = new XmlSerializerNamespaces();
            s_Namespaces.Add("", "");
            PlayerPrefs.DeleteKey(kHelperKey);
            HelperSave();
            RawSave();
            PlayerSaveData back = SaveHelper.LoadXml<PlayerSaveData>(kHelperKey);
            return back != null && back.ratedVersions.Count == 20 && PlayerPrefs.HasKey(kRawKey) ? 1 : 0;
        }

        public static int HelperSave()
        {
            SaveDataController.SaveRecord(kHelperKey, s_Record);
            return 1;
        }

        public static int RawSave()
        {
            string xml;
            using (StringWriter writer = new StringWriter())
            {
                s_Serializer.Serialize(writer, s_Record, s_Namespaces);
                xml = writer.ToString();
            }
            byte[] encrypted = new AesCipher(kPassword, AesKeyLength.Key128).EncryptBytes(Encoding.UTF8.GetBytes(xml));
            PlayerPrefs.SetStringOrThrow(kRawKey, Convert.ToBase64String(encrypted));
            return 1;
        }
    }
}
