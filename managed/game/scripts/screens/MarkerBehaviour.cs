// Tags objects in scenes; it does nothing.
using QortaEngine;

public class MarkerBehaviour : MonoBehaviour
{
}
