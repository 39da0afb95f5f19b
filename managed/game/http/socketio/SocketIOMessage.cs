// One Socket.IO (revision 1) message and its text form
// type:id[+]:endpoint:data.
using System;
using System.Collections;
using System.Globalization;
using System.Text;

namespace HTTP.SocketIO
{
    public class SocketIOMessage
    {
        public const int kDisconnect = 0;
        public const int kConnect = 1;
        public const int kHeartbeat = 2;
        public const int kMessage = 3;
        public const int kJson = 4;
        public const int kEvent = 5;
        public const int kAck = 6;
        public const int kError = 7;
        public const int kNoop = 8;

        public SocketIOConnection connection;
        public string endpoint;
        public string data;
        public string name;
        public object[] args;
        public int type;
        public int? id;
        public bool ack;

        public static SocketIOMessage Parse(string text)
        {
            SocketIOMessage message = new SocketIOMessage();
            string[] fields = (text ?? "").Split(new[] { ':' }, 4);
            string typeField = fields[0];
            string idField = fields.Length > 1 ? fields[1] : "";
            string endpointField = fields.Length > 2 ? fields[2] : "";
            int type;
            message.type = int.TryParse(typeField, NumberStyles.Integer, CultureInfo.InvariantCulture, out type) ? type : 0;
            if (idField.Length > 0)
            {
                if (idField.EndsWith("+", StringComparison.Ordinal))
                {
                    message.ack = true;
                    idField = idField.Substring(0, idField.Length - 1);
                }
                int id;
                if (int.TryParse(idField, NumberStyles.Integer, CultureInfo.InvariantCulture, out id))
                    message.id = id;
            }
            message.endpoint = endpointField.Length > 0 ? endpointField : null;
            message.data = fields.Length > 3 ? fields[3] : null;
            if (message.type == kEvent && message.data != null)
            {
                Hashtable members = HttpJson.Decode(message.data) as Hashtable;
                if (members != null)
                {
                    message.name = members["name"] as string;
                    IList args = members["args"] as IList;
                    if (args != null)
                    {
                        message.args = new object[args.Count];
                        args.CopyTo(message.args, 0);
                    }
                }
            }
            return message;
        }

        public override string ToString()
        {
            StringBuilder text = new StringBuilder();
            text.Append(type.ToString(CultureInfo.InvariantCulture)).Append(':');
            if (id.HasValue)
                text.Append(id.Value.ToString(CultureInfo.InvariantCulture));
            if (ack)
                text.Append('+');
            text.Append(':').Append(endpoint).Append(':').Append(data);
            return text.ToString();
        }
    }
}
