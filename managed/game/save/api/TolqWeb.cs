// Moves save data between the device and a server script over HTTP: values
// serialized as for a local save and posted as a form, downloaded bytes read
// back with the normal reader. Each request is a coroutine; the fields tell
// its outcome once it finished. The identifier's query parameters may hold
// the encryption or web password, so no request carries them in its address;
// only https addresses are used (http to loopback, for local servers). The
// password travels as its MD5 digest, which the server script checks: that
// stops casual readers only.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Text;
using BrenwickSecurity;
using QortaEngine;

public class TolqWeb
{
    // Form field names, action values and type values.
    const string kFileField = TolqFilenameData.kWebFilenameKey;
    const string kTagField = TolqFilenameData.kTagKey;
    const string kUserField = "webusername";
    const string kPasswordField = TolqFilenameData.kPasswordKey;
    const string kActionField = "acti";
    const string kDataField = "data";
    const string kTypeField = "type";
    public const string UploadAction = "upload";
    public const string DownloadAction = "download";
    public const string DeleteAction = "delete";
    public const string ListAction = "filenames";
    const string kDigestSeparator = "-";

    // The transport code and the five server codes with their messages.
    public const string TransportErrorCode = "00";
    const string kTransportPrefix = "TolqWeb: the request failed: ";
    public const string NotFoundCode = "01";
    public static readonly string[] ServerCodes = { NotFoundCode, "02", "03", "04", "05" };
    static readonly string[] s_ServerMessages =
    {
        "TolqWeb: the server holds no data of that name.",
        "TolqWeb: the server refused the user name or password.",
        "TolqWeb: the server could not store the data.",
        "TolqWeb: the server could not delete the data.",
        "TolqWeb: the server did not understand the request.",
    };
    const string kRefusedAddress = "TolqWeb: the server address is not https; nothing was sent.";
    const string kNotDone = "TolqWeb: the previous request of this object has not finished.";
    const string kEmptyBody = "TolqWeb: the downloaded data is empty.";

    public string errorMessage = "";
    public string errorCode = "";
    public TolqSettings settings;
    public WWW request;
    public bool isDone;
    public bool isError;
    public bool sendPasswordAsIs;

    public TolqWeb(string identifier) : this(identifier, new TolqSettings(identifier)) {}

    public TolqWeb(string identifier, TolqSettings settings)
    {
        this.settings = settings.Clone(identifier);
    }

    // ---- requests

    public IEnumerator Upload<T>(T value) { return Typed(w => w.Write(settings.tag, value)); }
    public IEnumerator UploadArray<T>(T[] value) { return Typed(w => w.WriteArray(settings.tag, value)); }
    public IEnumerator UploadMultiArray<T>(T[,] value) { return Typed(w => w.Write2DArray(settings.tag, value)); }
    public IEnumerator UploadDictionary<TKey, TValue>(Dictionary<TKey, TValue> value) { return Typed(w => w.WriteDictionary(settings.tag, value)); }
    public IEnumerator UploadList<T>(List<T> value) { return Typed(w => w.WriteList(settings.tag, value)); }
    public IEnumerator UploadHashSet<T>(HashSet<T> value) { return Typed(w => w.WriteHashSet(settings.tag, value)); }
    public IEnumerator UploadQueue<T>(Queue<T> value) { return Typed(w => w.WriteQueue(settings.tag, value)); }
    public IEnumerator UploadStack<T>(Stack<T> value) { return Typed(w => w.WriteStack(settings.tag, value)); }
    public IEnumerator UploadRaw(byte[] bytes) { return Send(UploadForm(bytes), null); }
    public IEnumerator UploadRaw(string text) { return Send(UploadForm(new UTF8Encoding(false).GetBytes(text ?? "")), null); }
    public IEnumerator UploadImage(Texture2D texture) { return Send(UploadForm(texture.EncodeToPNG()), null); }
    public IEnumerator Download() { return Send(TypedForm(DownloadAction), null); }
    public IEnumerator Delete() { return Send(TypedForm(DeleteAction), null); }
    public IEnumerator DownloadFilenames()
    {
        WebForm form = BaseForm();
        form.AddTextField(kActionField, ListAction);
        return Send(form, null);
    }

    IEnumerator Typed(Action<TolqWriter> write)
    {
        TolqSettings memory = settings.Clone();
        memory.saveLocation = TolqLocation.Memory;
        TolqWriter writer = TolqWriter.Create(memory);
        try
        {
            write(writer);
            writer.Save();
            IEnumerator send = Send(UploadForm(writer.stream.ReadAll()), null);
            while (send.MoveNext())
                yield return send.Current;
        }
        finally
        {
            writer.Dispose();
        }
    }

    // The address every request goes to: the identifier without its query
    // parameters, and only https (or http to loopback).
    public string Address()
    {
        string text = settings.filenameData.identifier ?? "";
        int query = text.IndexOf('?');
        string bare = query >= 0 ? text.Substring(0, query) : text;
        Uri uri;
        if (!Uri.TryCreate(bare, UriKind.Absolute, out uri))
            return null;
        if (uri.Scheme == Uri.UriSchemeHttps || (uri.Scheme == Uri.UriSchemeHttp && uri.IsLoopback))
            return bare;
        return null;
    }

    IEnumerator Send(WebForm form, object unused)
    {
        if (request != null && !request.isDone)
            Debug.LogLevel2(kNotDone);
        string address = Address();
        if (address == null)
        {
            isError = true;
            errorCode = TransportErrorCode;
            errorMessage = kRefusedAddress;
            isDone = true;
            yield break;
        }
        // A finished request being replaced gives its connection back now
        // rather than at collection; a running one is left to finish.
        if (request != null && request.isDone)
            request.Dispose();
        request = new WWW(address, form);
        yield return request;
        Evaluate();
        isDone = true;
    }

    void Evaluate()
    {
        isError = false;
        errorMessage = "";
        errorCode = "";
        if (request.error != null)
        {
            isError = true;
            errorMessage = kTransportPrefix + request.error;
            errorCode = TransportErrorCode;
            return;
        }
        string text = request.text;
        if (text == null || text.Length != 2)
            return;
        int code = Array.IndexOf(ServerCodes, text);
        if (code < 0)
            return;
        isError = true;
        errorCode = text;
        errorMessage = s_ServerMessages[code];
    }

    // ---- forms

    WebForm BaseForm()
    {
        WebForm form = new WebForm();
        form.AddTextField(kFileField, settings.webFilename ?? "");
        form.AddTextField(kTagField, settings.tag ?? "");
        form.AddTextField(kUserField, settings.webUsername ?? "");
        form.AddTextField(kPasswordField, PasswordText());
        return form;
    }

    public string PasswordText()
    {
        string password = settings.webPassword ?? "";
        if (sendPasswordAsIs)
            return password;
        return Md5Hash.GetHashString(password).Replace(kDigestSeparator, "").ToLowerInvariant();
    }

    WebForm UploadForm(byte[] bytes)
    {
        WebForm form = BaseForm();
        form.AddTextField(kActionField, UploadAction);
        form.AddBinaryData(kDataField, bytes ?? new byte[0]);
        return form;
    }

    WebForm TypedForm(string action)
    {
        WebForm form = BaseForm();
        form.AddTextField(kActionField, action);
        form.AddTextField(kTypeField, string.IsNullOrEmpty(settings.tag) ? TolqFilenameData.kFileLocationValue : TolqFilenameData.kTagKey);
        return form;
    }

    // ---- results

    public byte[] bytes { get { return request != null ? request.bytes : null; } }
    public string text { get { return request != null ? request.text : null; } }

    public string[] GetFilenames()
    {
        string body = text ?? "";
        return body.Split(new[] { '\n' }, StringSplitOptions.RemoveEmptyEntries);
    }

    bool Check()
    {
        if (request != null && !request.isDone)
            Debug.LogLevel2(kNotDone);
        byte[] body = bytes;
        if (body == null || body.Length == 0)
            Debug.LogLevel2(kEmptyBody);
        return true;
    }

    public Texture2D LoadImage() { Check(); return Tolq.LoadImage(bytes); }
    public byte[] LoadRaw() { Check(); return bytes; }

    T Read<T>(Func<TolqReader, T> read)
    {
        Check();
        using (TolqReader reader = new TolqReader(bytes ?? new byte[0], settings))
            return read(reader);
    }

    public T Load<T>(string tag) { return Read(r => r.Read<T>(tag)); }
    public void LoadInto<T>(string tag, T existing) { Read(r => { r.ReadInto(tag, existing); return 0; }); }
    public T[] LoadArray<T>(string tag) { return Read(r => r.ReadArray<T>(tag)); }
    public void LoadArrayInto<T>(string tag, T[] existing) { Read(r => { r.ReadArrayInto(tag, existing); return 0; }); }
    public T[,] Load2DArray<T>(string tag) { return Read(r => r.Read2DArray<T>(tag)); }
    public Dictionary<TKey, TValue> LoadDictionary<TKey, TValue>(string tag) { return Read(r => r.ReadDictionary<TKey, TValue>(tag)); }
    public List<T> LoadList<T>(string tag) { return Read(r => r.ReadList<T>(tag)); }
    public HashSet<T> LoadHashSet<T>(string tag) { return Read(r => r.ReadHashSet<T>(tag)); }
    public Queue<T> LoadQueue<T>(string tag) { return Read(r => r.ReadQueue<T>(tag)); }
    public Stack<T> LoadStack<T>(string tag) { return Read(r => r.ReadStack<T>(tag)); }

    // A local copy of the downloaded bytes as the whole file.
    public void SaveToFile(string identifier)
    {
        Tolq.Delete(identifier, new TolqSettings(identifier));
        Tolq.SaveRaw(bytes, identifier, new TolqSettings(identifier));
    }

    public void SaveToFile(string identifier, TolqSettings localSettings)
    {
        Tolq.Delete(identifier, localSettings.Clone());
        Tolq.SaveRaw(bytes, identifier, localSettings.Clone());
    }
}
