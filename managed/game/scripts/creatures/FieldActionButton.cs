// A scene button that clears the field or starts the player's progress over.
using QortaEngine;

public class FieldActionButton : MonoBehaviour
{
    public CreatureSpawnController spawner;
    public FieldAction action;

    // The kit's tap on the button.
    void OnUiClick() { OnTapped(); }

    public void OnTapped()
    {
        switch (action)
        {
        case FieldAction.ClearField:
            if (spawner != null)
                spawner.ReturnAll();
            break;
        case FieldAction.ResetProgress:
            GameDirector director = GameDirector.Instance;
            if (director != null)
                director.ResetProgress();
            break;
        }
    }
}
