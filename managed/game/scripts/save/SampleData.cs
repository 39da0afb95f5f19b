// Only carries data for the scenes that hold it.
using QortaEngine;

public class SampleData : MonoBehaviour
{
    public int[] values = { 1, 2, 3, 4, 5 };
    public string sampleName = "sample01";
}
