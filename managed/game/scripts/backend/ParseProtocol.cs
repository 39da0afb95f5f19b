// The fixed texts of the back end's REST protocol: paths, field names and
// header names.
static class ParseProtocol
{
    public const string UsersPath = "/users";
    public const string ClassPrefix = "/classes/";
    public const string UsersClassName = "_User";
    public const string LogInPath = "/login?";
    public const string UserNameParameter = "username=";
    public const string PasswordParameter = "password=";
    public const string ParameterSeparator = "&";
    public const string WhereFormat = "{0}?where={1}";

    public const string ObjectId = "objectId";
    public const string CreatedAt = "createdAt";
    public const string UpdatedAt = "updatedAt";
    public const string SessionToken = "sessionToken";
    public const string Error = "error";
    public const string Results = "results";
    public const string TypeMarker = "__type";
    public const string PointerMarker = "Pointer";
    public const string ClassName = "className";

    public const string ApplicationIdHeader = "X-Parse-Application-Id";
    public const string ApiKeyHeader = "X-Parse-REST-API-Key";
    public const string SessionHeader = "X-Parse-Session-Token";
    public const string ContentTypeHeader = "Content-Type";
    public const string ContentType = "application/json; charset=us-ascii";
    public const string LocationHeader = "Location";
}
