// The title scene's touch cube: a press on it through the scripts' mouse
// messages (a 3D collider under the pointer) turns it red.
using QortaEngine;

public class DemoTouchCube : MonoBehaviour
{
    void OnMouseDown()
    {
        FindComponentTyped<Renderer>().material.fixedNameColor = new Color(1f, 0f, 0f, 1f);
        Debug.LogMessage("DemoTouchCube turned red");
    }
}
