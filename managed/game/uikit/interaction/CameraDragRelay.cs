// Passes the presses, drags and wheel turns a touchable widget receives on to
// a draggable camera.
using QortaEngine;

public class CameraDragRelay : MonoBehaviour
{
    public DraggableCamera relayCamera;

    void Start()
    {
        if (relayCamera == null)
            relayCamera = UiTools.ComponentUpward<DraggableCamera>(gameObject);
    }

    bool Serving() { return enabled && UiTools.GameObjectIsActive(gameObject) && relayCamera; }

    void OnUiPress(bool pressed) { if (Serving()) relayCamera.ApplyPress(pressed); }
    void OnUiDrag(Vector2 delta) { if (Serving()) relayCamera.ApplyDrag(delta); }
    void OnUiScroll(float delta) { if (Serving()) relayCamera.ApplyScroll(delta); }
}
