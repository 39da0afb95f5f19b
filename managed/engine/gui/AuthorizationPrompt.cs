// The window the engine places when a script asks for a capture device: an
// icon, a text for the kind of request and three buttons that answer it,
// laid out automatically in a skin made here from the built-in GUI textures.
using System;

namespace QortaEngine
{
    public class AuthorizationPrompt : MonoBehaviour
    {
        internal const int kWidth = 385, kHeight = 155;
        internal const string kTooSmall = "The screen is too small to ask for the user's authorization: the request is denied.";
        internal const string kTitle = "Authorization";
        internal const string kDeny = "Deny", kAllowAlways = "Always allow", kAllow = "Allow";
        static readonly string[] kTexts =
        {
            "This application asks to use your camera.",
            "This application asks to use your microphone.",
            "This application asks to use your camera and microphone.",
        };

        Texture m_Icon;
        Rect m_WindowRect;
        GUISkin m_Skin;

        internal Rect windowRect { get { return m_WindowRect; } }

        void Start()
        {
            m_Icon = Resources.GetBuiltinResource(typeof(Texture2D), "GameSkin/box.png") as Texture;
            int width = Screen.width, height = Screen.height;
            if (width < kWidth || height < kHeight)
            {
                Debug.LogLevel2(kTooSmall);
                Application.ReplyToUserAuthorizationRequest(false);
            }
            m_WindowRect = new Rect(width / 2 - 192, height / 2 - 77, kWidth, kHeight);
        }

        static Texture2D Background(string name)
        {
            Object found = Resources.GetBuiltinResource(typeof(Texture2D), name);
            return (Texture2D)found;
        }

        static void Dress(GUIStyle style, Texture2D background, int border, RectOffset padding)
        {
            style.normal.background = background;
            style.normal.textColor = new Color(0.9f, 0.9f, 0.9f, 1f);
            style.border = new RectOffset(border, border, border, border);
            style.margin = new RectOffset(4, 4, 4, 4);
            style.padding = padding;
        }

        GUISkin MakeSkin()
        {
            GUISkin skin = ScriptableObject.CreateInstance<GUISkin>();
            Dress(skin.ButtonStyle, Background("GameSkin/button.png"), 6, new RectOffset(6, 6, 4, 4));
            skin.ButtonStyle.active.background = Background("GameSkin/button active.png");
            skin.ButtonStyle.active.textColor = Color.white;
            Dress(skin.LabelStyle, null, 6, new RectOffset(8, 8, 4, 4));
            skin.LabelStyle.alignment = (int)TextAnchorPoint.UpperLeft;
            skin.LabelStyle.wordWrap = true;
            Dress(skin.BoxStyle, Background("GameSkin/box.png"), 6, new RectOffset(8, 8, 4, 4));
            Dress(skin.WindowStyle, Background("GameSkin/window.png"), 6, new RectOffset(8, 8, 20, 5));
            skin.WindowStyle.border = new RectOffset(8, 8, 18, 8);
            skin.WindowStyle.alignment = (int)TextAnchorPoint.UpperCentre;
            skin.WindowStyle.contentOffset = new Vector2(0f, -18f);
            return skin;
        }

        void OnGUI()
        {
            GUISkin kept = GUI.skin;
            // The window pass draws after every GUI method of the event: the
            // skin of the event before goes only now.
            if (m_Skin != null)
                Object.DestroyNoDelay(m_Skin);
            m_Skin = MakeSkin();
            GUI.skin = m_Skin;
            m_WindowRect = GUI.WindowText(0, m_WindowRect, DrawContents, kTitle);
            GUI.skin = kept;
        }

        void OnDestroy()
        {
            if (m_Skin != null)
                Object.DestroyNoDelay(m_Skin);
        }

        void DrawContents(int id)
        {
            int mode = Application.userAuthorizationMode;
            GUI.backgroundColor = new Color(0.9f, 0.9f, 0.9f, 0.7f);
            GUILayoutControls.FlexibleSpace();
            GUILayoutControls.BeginHorizontal("box");
            GUILayoutControls.LabelFromImage(m_Icon);
            if (mode == 3 || mode == 1 || mode == 2)
                GUILayoutControls.LabelFromText(kTexts[mode == 1 ? 0 : mode == 2 ? 1 : 2]);
            else
            {
                GUILayoutControls.EndHorizontal();
                return;
            }
            GUILayoutControls.EndHorizontal();
            GUI.backgroundColor = Color.white;
            GUILayoutControls.BeginHorizontal();
            if (GUILayoutControls.ButtonFromText(kDeny))
                Application.ReplyToUserAuthorizationRequest(false);
            GUILayoutControls.Space(5f);
            if (GUILayoutControls.ButtonFromText(kAllowAlways))
                Application.ReplyToUserAuthorizationRequest(true, true);
            if (GUILayoutControls.ButtonFromText(kAllow))
                Application.ReplyToUserAuthorizationRequest(true);
            GUILayoutControls.FlexibleSpace();
            GUILayoutControls.EndHorizontal();
        }
    }
}
