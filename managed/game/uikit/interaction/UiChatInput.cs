// The example chat box: submitted text of the entry on this object moves into
// a scrolling text list, without its codes; the entry is cleared and let go.
using QortaEngine;

public class UiChatInput : MonoBehaviour
{
    public UIScrollingTextLog messageList;
    public bool fillSample = false;
    [System.NonSerialized] public UITextEntry inputField;

    void Start()
    {
        inputField = FindComponentTyped<UITextEntry>();
        if (inputField != null)
        {
            if (inputField.textLabel != null)
                inputField.textLabel.lineLimit = 1;
            EventHandlerRef.AddCallback(inputField.submitHandlers, OnSubmitted);
        }
        if (fillSample && messageList)
            for (int i = 0; i < 30; ++i)
                messageList.Append((i % 2 == 0 ? UiLiterals.ChatSampleEven : UiLiterals.ChatSampleOdd) + UiLiterals.ChatSampleSentence +
                                   i + UiLiterals.ChatSampleSuffix);
    }

    public void OnSubmitted()
    {
        if (!messageList || inputField == null)
            return;
        string text = UiTools.StripCodes(inputField.value);
        if (string.IsNullOrEmpty(text))
            return;
        messageList.Append(text);
        inputField.value = "";
        inputField.DropFocus();
    }
}
