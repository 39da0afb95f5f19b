// What every back-end operation does with its answer first: a failed request,
// a body that is no JSON, JSON that is no object, or a failed status whose
// object names no error each become an error text, so that the operation
// always ends with done set and never takes a refusal for success.
using System.Collections;
using HTTP;

static class ParseResponse
{
    const string kNotAnObject = "the back end answered with JSON that is no object";
    const string kNoJson = "the back end answered with no JSON";
    const string kNoResponse = "the back end did not answer";
    const string kFailedStatus = "the back end refused with status ";

    // The decoded body, or null with error set; status is -1 without an answer.
    public static Hashtable Read(Request request, out int status, out string text, out string error)
    {
        status = -1;
        text = null;
        error = null;
        if (request.exception != null || request.response == null)
        {
            error = request.exception != null ? request.exception.Message : kNoResponse;
            return null;
        }
        status = request.response.status;
        byte[] bytes = request.response.Bytes;
        text = bytes != null ? HttpWire.encoding.GetString(bytes) : "";
        bool success;
        object value = Json.Decode(text, out success);
        if (!success || value == null)
        {
            error = kNoJson + " (status " + status + ")";
            return null;
        }
        Hashtable map = value as Hashtable;
        if (map == null)
        {
            error = kNotAnObject;
            return null;
        }
        if (map.ContainsKey(ParseProtocol.Error))
            error = map[ParseProtocol.Error] != null ? map[ParseProtocol.Error].ToString() : "";
        else if (status < 200 || status > 299)
            error = kFailedStatus + status;
        return map;
    }
}
