// The answer to a query of a back-end class.
public class ParseQueryResult
{
    public ParseClassRef backendClass;
    public string error;
    public ParseInstance[] results = new ParseInstance[0];
    public string responseText;
    public bool done = true;
    public int status = -1;

    public ParseQueryResult(ParseClassRef backendClass) { this.backendClass = backendClass; }
}
