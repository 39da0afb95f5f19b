// The common type of the kit's interactive controls (buttons, toggles, value
// bars, lists, layouts); it adds nothing to a script component.
using QortaEngine;

public class InteractiveControlBase : MonoBehaviour
{
}
