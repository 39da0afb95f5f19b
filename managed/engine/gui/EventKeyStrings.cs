// Key events from short key-combination texts (menu shortcuts such as "^s"
// or "#f5"), and events as values: hash, equality and a readable text.
using System;
using System.Collections.Generic;

namespace QortaEngine
{
    public sealed partial class Event
    {
        // How a key name sets an event: the character (-1 leaves it), the key
        // code and the function-key bit (1 sets, -1 clears, 0 leaves it).
        struct KeyNameRow
        {
            internal int character;
            internal KeyCode keyCode;
            internal int functionKey;

            public KeyNameRow(int character, KeyCode keyCode, int functionKey)
            {
                this.character = character;
                this.keyCode = keyCode;
                this.functionKey = functionKey;
            }
        }

        static Dictionary<string, KeyNameRow> s_KeyNames;

        static Dictionary<string, KeyNameRow> KeyNames()
        {
            if (s_KeyNames != null)
                return s_KeyNames;
            var names = new Dictionary<string, KeyNameRow>(49);
            for (int digit = 0; digit <= 9; ++digit)
                names.Add("[" + digit + "]", new KeyNameRow('0' + digit, KeyCode.KeypadDigit0 + digit, 0));
            names.Add("[.]", new KeyNameRow('.', KeyCode.KeypadFullStop, 0));
            names.Add("[/]", new KeyNameRow('/', KeyCode.KeypadSolidus, 0));
            names.Add("[-]", new KeyNameRow('-', KeyCode.KeypadHyphenMinus, 0));
            names.Add("[+]", new KeyNameRow('+', KeyCode.KeypadPlusSign, 0));
            names.Add("[=]", new KeyNameRow('=', KeyCode.Equals, 0));
            names.Add("[equals]", new KeyNameRow('=', KeyCode.Equals, 0));
            names.Add("[enter]", new KeyNameRow('\n', KeyCode.Enter, 0));
            names.Add("up", new KeyNameRow(-1, KeyCode.Up, 1));
            names.Add("down", new KeyNameRow(-1, KeyCode.Down, 1));
            names.Add("left", new KeyNameRow(-1, KeyCode.Left, 1));
            names.Add("right", new KeyNameRow(-1, KeyCode.Right, 1));
            names.Add("insert", new KeyNameRow(-1, KeyCode.Insert, 1));
            names.Add("home", new KeyNameRow(-1, KeyCode.Home, 1));
            names.Add("end", new KeyNameRow(-1, KeyCode.End, 1));
            names.Add("pgdown", new KeyNameRow(-1, KeyCode.PageDown, 1));
            names.Add("page up", new KeyNameRow(-1, KeyCode.PageUp, 1));
            names.Add("pgup", new KeyNameRow(-1, KeyCode.PageUp, 1));
            names.Add("page down", new KeyNameRow(-1, KeyCode.PageDown, 1));
            names.Add("backspace", new KeyNameRow(-1, KeyCode.Backspace, 1));
            names.Add("delete", new KeyNameRow(-1, KeyCode.Delete, 1));
            names.Add("tab", new KeyNameRow(-1, KeyCode.Tab, 0));
            for (int f = 1; f <= 15; ++f)
                names.Add("f" + f, new KeyNameRow(-1, KeyCode.F1 + (f - 1), 1));
            names.Add("escape", new KeyNameRow(-1, KeyCode.Escape, 0));
            names.Add("return", new KeyNameRow('\n', KeyCode.Return, -1));
            names.Add("space", new KeyNameRow(' ', KeyCode.Space, -1));
            s_KeyNames = names;
            return names;
        }

        static int ModifierOf(char prefix)
        {
            switch (prefix)
            {
                case '&': return (int)EventModifierBits.Alt;
                case '^': return (int)EventModifierBits.Control;
                case '%': return (int)EventModifierBits.Command;
                case '#': return (int)EventModifierBits.Shift;
                default: return 0;
            }
        }

        // A key-down event for a text such as "^a", "#up" or "&%f5": the prefix
        // characters set modifiers, the rest names the key.
        public static Event FromKeyString(string key)
        {
            Event evt = new Event();
            evt.type = GUIEventKind.KeyPress;
            if (string.IsNullOrEmpty(key))
                return evt;
            int start = 0;
            int modifiers = 0;
            while (start < key.Length && ModifierOf(key[start]) != 0)
                modifiers |= ModifierOf(key[start++]);
            evt.modifiers |= modifiers;
            string rest = key.Substring(start).ToLower();
            KeyNameRow row;
            if (KeyNames().TryGetValue(rest, out row))
            {
                if (row.character >= 0)
                    evt.character = (char)row.character;
                evt.keyCode = (int)row.keyCode;
                if (row.functionKey > 0)
                    evt.modifiers |= (int)EventModifierBits.FunctionKey;
                else if (row.functionKey < 0)
                    evt.modifiers &= ~(int)EventModifierBits.FunctionKey;
                return evt;
            }
            if (rest.Length == 1)
            {
                evt.character = rest[0];
                evt.keyCode = evt.character;
                if (evt.modifiers != 0)
                    evt.character = '\0';
                return evt;
            }
            KeyCode code;
            if (TryParseKeyCodeName(rest, out code))
                evt.keyCode = (int)code;
            else
                Debug.LogLevel2(string.Format("Unable to find key name that matches '{0}'", rest));
            return evt;
        }

        // Member names only: numbers are no key names.
        static bool TryParseKeyCodeName(string name, out KeyCode code)
        {
            code = KeyCode.None;
            if (name.Length == 0 || char.IsDigit(name[0]) || name[0] == '-' || name[0] == '+')
                return false;
            try
            {
                code = (KeyCode)Enum.Parse(typeof(KeyCode), name, true);
                return true;
            }
            catch (ArgumentException)
            {
                return false;
            }
        }

        bool IsKeyEvent { get { int t = (int)rawType; return t == 4 || t == 5; } }
        bool IsMouseEvent { get { int t = (int)rawType; return t >= 0 && t <= 3; } }

        public override int GetHashCode()
        {
            int hash = 1;
            if (IsKeyEvent)
                hash = keyCode & 0xFFFF;
            if (IsMouseEvent)
                hash = mousePosition.GetHashCode();
            return (hash * 37) | modifiers;
        }

        public override bool Equals(object other)
        {
            if (other == null)
                return false;
            if (ReferenceEquals(this, other))
                return true;
            if (other.GetType() != GetType())
                return false;
            Event that = (Event)other;
            if (rawType != that.rawType || modifiers != that.modifiers)
                return false;
            if (IsKeyEvent)
                return keyCode == that.keyCode && modifiers == that.modifiers;
            if (IsMouseEvent)
                return mousePosition == that.mousePosition;
            return false;
        }

        public override string ToString()
        {
            GUIEventKind kind = rawType;
            EventModifierBits mods = (EventModifierBits)modifiers;
            KeyCode code = (KeyCode)keyCode;
            if (IsKeyEvent)
            {
                if (character == '\0')
                    return string.Format("Event:{0}   Character:\\0   Modifiers:{1}   KeyCode:{2}", kind, mods, code);
                return "Event:" + kind + "   Character:" + character + "   Modifiers:" + mods + "   KeyCode:" + code;
            }
            if (IsMouseEvent)
                return string.Format("Event: {0}   Position: {1} Modifiers: {2}", kind, mousePosition, mods);
            if (kind == GUIEventKind.CommandQuery || kind == GUIEventKind.CommandRun)
                return string.Format("Event: {0}  \"{1}\"", kind, commandName);
            return kind.ToString();
        }
    }
}
