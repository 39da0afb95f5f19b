// One input of a procedural material as the engine describes it: names, the
// value kind, its range and step, and the texts of its enum options and
// components. The engine fills the fields in this order.
namespace QortaEngine
{
    public sealed class ProceduralPropertyDescription
    {
        public string name;
        public string label;
        public string group;
        public int type;
        public bool hasRange;
        public float minimum;
        public float maximum;
        public float step;
        public string[] enumOptions;
        public string[] componentLabels;
    }
}
