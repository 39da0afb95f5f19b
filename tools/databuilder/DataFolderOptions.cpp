// What the builder's options write: the save defaults' stored fields, the
// app configuration, the game data and the bundle's information.
#include "tools/databuilder/DataFolderParts.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include "tools/writers/UiKitShaderText.h"

#include <string>
#include <utility>

using namespace DataFolderParts;

// Turns the builder's options into the bytes and XML text they are stored as. Two functions pack
// save defaults through ScriptFieldBytes, which writes values one after another with no field
// names, so the order of the calls is the format. The app configuration goes through a key
// structure: SetAppConfigKey fills it by name, and AppConfigXml later writes it out, escaping each
// value on the way. The game data is a fixed document built from literals. Nothing here touches a
// file or keeps state between calls; results are returned as strings, or written into the caller's
// keys.
std::string SaveDefaultsStoredFields(const DataFolderOptions::SaveDefaults& defaults)
{
    // Swapping two calls of the same kind keeps the size but gives each field the other's value.
    // The bool still takes four bytes, so the numbers after it stay aligned. Bytes() refers into
    // the temporary builder, which is fine only because the function returns a copy by value.
    return ScriptFieldBytes()
        .Text(defaults.firstPlatformFolder)
        .Text(defaults.secondPlatformFolder)
        .Text(defaults.encryptionPassword)
        .Text(defaults.webUsername)
        .Text(defaults.webPassword)
        .Int(defaults.streamToFile)
        .Bool(defaults.encrypt)
        .Int(defaults.encryptionType)
        .Int(defaults.bufferSize)
        .Bytes();
}

namespace
{
// XML text with the five characters it must escape escaped.
std::string XmlEscaped(const std::string& text)
{
    std::string escaped;
    for (char c : text)
    {
        // Each input character is looked at once and the output is never rescanned, so the
        // ampersand of an inserted entity isn't escaped again: a<b&c becomes a&lt;b&amp;c. The
        // bytes of multi-byte UTF-8 characters match no case and pass through unchanged.
        switch (c)
        {
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '&': escaped += "&amp;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&apos;"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}
} // namespace

std::string AppConfigXml(const DataFolderOptions::AppConfigKeys& keys)
{
    // Holds pointers into keys, so no value is copied before it is escaped. The rows' order is the
    // order of the elements in the file.
    const std::pair<const char*, const std::string*> kFields[] = {
        {"identifier", &keys.identifier},
        {"version", &keys.version},
        {"storeAppId", &keys.storeAppId},
        {"ownUrlScheme", &keys.ownUrlScheme},
        {"mediationPublisherId", &keys.mediationPublisherId},
        {"analyticsKey", &keys.analyticsKey},
        {"interstitialAppId", &keys.interstitialAppId},
        {"interstitialAppSignature", &keys.interstitialAppSignature},
        {"backendAppId", &keys.backendAppId},
        {"backendApiKey", &keys.backendApiKey},
        {"webPageUrl", &keys.webPageUrl},
        {"videoAdAppId", &keys.videoAdAppId},
        {"videoAdVideoZone", &keys.videoAdVideoZone},
        {"videoAdRewardedZone", &keys.videoAdRewardedZone},
        {"saveWebUrl", &keys.saveWebUrl},
        {"saveWebUsername", &keys.saveWebUsername},
        {"saveWebPassword", &keys.saveWebPassword},
        {"name", &keys.name},
    };
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<AppConfig>\n";
    // An empty value still gets its opening and closing tags, so the document has the same
    // elements whatever was set. Only the value is escaped; the element names are literals that
    // need none.
    for (const auto& field : kFields)
        xml += std::string("  <") + field.first + ">" + XmlEscaped(*field.second) + "</" + field.first + ">\n";
    return xml + "</AppConfig>\n";
}

// Finds the field by an exact, case-sensitive match. An unknown name returns false and leaves keys
// untouched, so the caller can report it.
bool SetAppConfigKey(DataFolderOptions::AppConfigKeys& keys, const std::string& name, const std::string& value)
{
    // Pointers to members let one table serve whichever keys object is passed in. The names are
    // the same eighteen that AppConfigXml writes. A new key needs a row in both: without one here
    // it is refused, without one there it is accepted but never written.
    const std::pair<const char*, std::string DataFolderOptions::AppConfigKeys::*> kKeys[] = {
        {"name", &DataFolderOptions::AppConfigKeys::name},
        {"identifier", &DataFolderOptions::AppConfigKeys::identifier},
        {"version", &DataFolderOptions::AppConfigKeys::version},
        {"storeAppId", &DataFolderOptions::AppConfigKeys::storeAppId},
        {"ownUrlScheme", &DataFolderOptions::AppConfigKeys::ownUrlScheme},
        {"mediationPublisherId", &DataFolderOptions::AppConfigKeys::mediationPublisherId},
        {"analyticsKey", &DataFolderOptions::AppConfigKeys::analyticsKey},
        {"interstitialAppId", &DataFolderOptions::AppConfigKeys::interstitialAppId},
        {"interstitialAppSignature", &DataFolderOptions::AppConfigKeys::interstitialAppSignature},
        {"backendAppId", &DataFolderOptions::AppConfigKeys::backendAppId},
        {"backendApiKey", &DataFolderOptions::AppConfigKeys::backendApiKey},
        {"webPageUrl", &DataFolderOptions::AppConfigKeys::webPageUrl},
        {"videoAdAppId", &DataFolderOptions::AppConfigKeys::videoAdAppId},
        {"videoAdVideoZone", &DataFolderOptions::AppConfigKeys::videoAdVideoZone},
        {"videoAdRewardedZone", &DataFolderOptions::AppConfigKeys::videoAdRewardedZone},
        {"saveWebUrl", &DataFolderOptions::AppConfigKeys::saveWebUrl},
        {"saveWebUsername", &DataFolderOptions::AppConfigKeys::saveWebUsername},
        {"saveWebPassword", &DataFolderOptions::AppConfigKeys::saveWebPassword},
    };
    for (const auto& key : kKeys)
    {
        if (name == key.first)
        {
            // The member pointer is read from the row first, then applied to keys. The value is
            // stored raw, since AppConfigXml does the escaping; setting a name twice keeps the
            // last value.
            keys.*key.second = value;
            return true;
        }
    }
    return false;
}

std::string DefaultGameDataXml()
{
    // One promoted application of every placement: the paged one in the
    // one-application tab (layout 0), the others in the grid tab (layout 1).
    // The addresses never resolve, so a panel that opens fetches nothing.
    std::string units;
    // The units appear in the XML in this order.
    for (const char* type : {"Featured", "Listed", "Paged", "Spotlight"})
    {
        const std::string name = std::string("promo") + type;
        const std::string address = "https://promo.qorta.invalid/" + name;
        // The category key has to equal the key of one of the QVCategoryProfile entries below. The
        // type is wrapped in a std::string so that == compares the text and not two pointers. The
        // pieces go in unescaped, which holds while none of them contains a character XML
        // reserves.
        units += std::string("      <QVUnitData><categoryKey>") + (std::string(type) == "Paged" ? "games" : "apps") +
                 "</categoryKey><urlScheme>" + name + "://</urlScheme><storeUrl>" + address +
                 "</storeUrl><iconUrl>" + address + ".png</iconUrl><largeIconUrl>" + address +
                 "@2x.png</largeIconUrl><type>" + type + "</type></QVUnitData>\n";
    }
    // Adjacent literals are joined at compile time, so only the units are spliced in at run time,
    // between the opening and closing units tags.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<GameData>\n"
           "  <adSettings>\n"
           "    <networkWeights>\n"
           "      <AdNetworkWeight><network>InterstitialNetwork</network><weight>1</weight></AdNetworkWeight>\n"
           "      <AdNetworkWeight><network>MediationNetwork</network><weight>1</weight></AdNetworkWeight>\n"
           "    </networkWeights>\n"
           "    <interstitialInterval>-1</interstitialInterval>\n"
           "    <videoInterval>-1</videoInterval>\n"
           "    <rewardedInterval>-1</rewardedInterval>\n"
           "  </adSettings>\n"
           "  <settings />\n"
           "  <promotion>\n"
           "    <units>\n" +
           units +
           "    </units>\n"
           "    <categories>\n"
           "      <QVCategoryProfile><key>games</key><spriteName>tab_games</spriteName><order>0</order><layout>0</layout></QVCategoryProfile>\n"
           "      <QVCategoryProfile><key>apps</key><spriteName>tab_apps</spriteName><order>1</order><layout>1</layout></QVCategoryProfile>\n"
           "    </categories>\n"
           "  </promotion>\n"
           "  <version>1</version>\n"
           "  <adKind>-1</adKind>\n"
           "</GameData>\n";
}

// Only the password varies. This layout isn't the one SaveDefaultsStoredFields writes: the
// password is the second text, and a float follows the first number. That float takes four bytes
// like an int, so writing it with Int would keep the size but change the stored bits. As an
// example of a text, "brwold" takes 12 bytes: four for the length 6, six characters and two of
// padding.
std::string LegacySaveDefaultsStoredFields(const std::string& password)
{
    // The other fields keep the values the class gives them.
    return ScriptFieldBytes()
        .Text("brwold")
        .Text(password)
        .Text("brenwick-legacy")
        .Text("")
        .Text("")
        .Int(4098)
        .Float(10.0f)
        .Int(0)
        .Int(0)
        .Int(0)
        .Bytes();
}
