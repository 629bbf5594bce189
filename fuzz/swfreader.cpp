// Reading a SWF from arbitrary bytes, as --inspect does: one clear error
// line, or one line of valid JSON with its keys in order that says what was read.

#include "fuzzcheck.h"

#include "output/inspection.h"
#include "swf/error.h"
#include "swf/reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct Key {
    int depth;
    // The bytes between the quotes as they stand in the JSON, with escapes left undecoded.
    QByteArray name;
};

// The object keys of JSON text in the order they stand, with the depth of
// their object ({ and [ both count), so that the order can be checked.
std::vector<Key> keysInOrder(const QByteArray &json)
{
    std::vector<Key> keys;
    int depth = 0;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '{' || c == '[') {
            // In {"buttons": [{"url": null}]} the key buttons has depth 1 and url has depth 3,
            // because the array between them counts as well.
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == '"') {
            const qsizetype start = i + 1;
            // Walking over the whole string keeps brackets inside it from changing the depth. The
            // loop has no end test of its own, so the text must already have parsed as valid JSON.
            for (++i; json[i] != '"'; ++i) {
                // The character after a backslash is skipped, so an escaped quote does not end the
                // string.
                if (json[i] == '\\')
                    ++i;
            }
            // Here i is on the closing quote. A key is told from a string value by the colon and
            // space after it, so this depends on the writer's spacing: without the space no keys
            // would be found.
            if (json.sliced(i + 1).startsWith(": "))
                keys.push_back({depth, json.sliced(start, i - start)});
        }
    }
    return keys;
}

bool sameText(const QJsonValue &value, const swf::ActionText &text)
{
    // An unset text must be null and a set one a string, even an empty one; the two may not stand
    // for each other.
    return text ? value.isString() && value.toString() == *text : value.isNull();
}

// The JSON entries say what was read.
void checkLinks(const QJsonArray &entries, const std::vector<swf::ButtonLink> &links)
{
    // Equal sizes are checked first because the loop uses the same index for both lists.
    FUZZ_CHECK(std::size_t(entries.size()) == links.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonObject entry = entries[i].toObject();
        const swf::ButtonLink &link = links[std::size_t(i)];
        FUZZ_CHECK(entry.value(QLatin1String("condition")).toString() == link.condition);
        FUZZ_CHECK(sameText(entry.value(QLatin1String("url")), link.url));
        FUZZ_CHECK(sameText(entry.value(QLatin1String("window")), link.window));
        const QString method = entry.value(QLatin1String("method")).toString();
        // A missing or non-string method reads as an empty string, and so fails here.
        FUZZ_CHECK(method == QLatin1String("GET") || method == QLatin1String("POST") || method == QLatin1String("NONE"));
        const QJsonValue kind = entry.value(QLatin1String("kind"));
        // Null stands for Unknown and for nothing else; the next check limits the other kinds to
        // three words.
        FUZZ_CHECK(kind.isNull() == (link.kind == swf::LinkKind::Unknown));
        FUZZ_CHECK(kind.isNull() || kind.toString() == QLatin1String("link") ||
                   kind.toString() == QLatin1String("loadVariables") || kind.toString() == QLatin1String("loadMovie"));
        const QJsonArray fields = entry.value(QLatin1String("fields")).toArray();
        FUZZ_CHECK(std::size_t(fields.size()) == link.fields.size());
        for (qsizetype f = 0; f < fields.size(); ++f) {
            const QJsonArray pair = fields[f].toArray();
            FUZZ_CHECK(pair.size() == 2);
            FUZZ_CHECK(sameText(pair[0], link.fields[std::size_t(f)].first));
            FUZZ_CHECK(sameText(pair[1], link.fields[std::size_t(f)].second));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // The quotes in the name make the JSON writer escape it, while the error message must show it
    // as it is.
    const QString name = QStringLiteral("/shop/in \"quoted\".swf");
    swf::MovieInfo movie;
    try {
        // Only swf::Error is an accepted refusal; any other exception leaves the target and ends
        // the run.
        movie = swf::readMovie(bytes, name);
    } catch (const swf::Error &error) {
        const QString message = error.message();
        FUZZ_CHECK(message.startsWith(QStringLiteral("Could not read /shop/in \"quoted\".swf: ")));
        FUZZ_CHECK(!message.contains(QLatin1Char('\n')) && !message.contains(QLatin1Char('\r')));
        FUZZ_CHECK(!error.reason().isEmpty());
        return 0;
    }
    FUZZ_CHECK(bytes.startsWith("FWS") || bytes.startsWith("CWS") || bytes.startsWith("ZWS"));
    // FWS is the plain form; CWS and ZWS both mark a compressed body.
    FUZZ_CHECK(movie.compressed == !bytes.startsWith("FWS"));
    FUZZ_CHECK(movie.avm == 1 || movie.avm == 2);
    // The cast matters where char is signed: version byte 200 would otherwise compare as -56.
    FUZZ_CHECK(movie.version == static_cast<unsigned char>(bytes[3]));

    const QByteArray json = tollendar::inspectionJson(movie, name);
    // The only newline is the last byte, so a line break inside any text has to be written as an
    // escape.
    FUZZ_CHECK(json.endsWith('\n') && json.count('\n') == 1);
    QJsonParseError problem{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &problem);
    // Parsing comes before keysInOrder, which needs well-formed text.
    FUZZ_CHECK(problem.error == QJsonParseError::NoError && document.isObject());

    // Keys in order: the movie's at depth 1, each button's and frame link's at depth 3.
    static const QByteArray movieKeys[] = {"file", "version", "compressed", "width", "height", "background", "buttons",
                                           "avm", "frameLinks"};
    static const QByteArray buttonKeys[] = {"condition", "url", "window", "method", "fields", "kind"};
    std::size_t movieKey = 0, buttonKey = 0;
    for (const Key &key : keysInOrder(json)) {
        // Depth 2 is the inside of the two link arrays, and the field pairs are arrays too, so no
        // key may stand at those depths.
        FUZZ_CHECK(key.depth == 1 || key.depth == 3);
        if (key.depth == 1) {
            // The bound is tested before the array is read, and an extra key fails there.
            // FUZZ_CHECK evaluates its condition once, so the counter moves by one for each key.
            FUZZ_CHECK(movieKey < std::size(movieKeys) && key.name == movieKeys[movieKey++]);
        } else {
            // The counter runs on over all entries and the remainder picks the name: the seventh
            // key has index 6, 6 % 6 is 0, and condition is expected again.
            FUZZ_CHECK(key.name == buttonKeys[buttonKey++ % std::size(buttonKeys)]);
        }
    }
    FUZZ_CHECK(movieKey == std::size(movieKeys));
    // Each entry must have all six keys: two buttons and one frame link make 18. This catches a
    // last entry that stops short, which the order check alone would let pass.
    FUZZ_CHECK(buttonKey == std::size(buttonKeys) * (movie.buttons.size() + movie.frameLinks.size()));

    // What the JSON says is what was read: every text survives its escaping.
    const QJsonObject object = document.object();
    FUZZ_CHECK(object.value(QLatin1String("file")).toString() == name);
    FUZZ_CHECK(object.value(QLatin1String("version")).toInt() == movie.version);
    // Widening to double before subtracting keeps extreme coordinates from overflowing. Twips
    // become pixels, so 11000 gives 550, and the small tolerance allows for rounding in the
    // decimal text.
    const double width = (double(movie.stage.xMax.value) - movie.stage.xMin.value) / 20;
    FUZZ_CHECK(std::abs(object.value(QLatin1String("width")).toDouble() - width) < 1e-6);
    const QString background = object.value(QLatin1String("background")).toString();
    FUZZ_CHECK(background.size() == 7 && background.startsWith(QLatin1Char('#')));
    FUZZ_CHECK(object.value(QLatin1String("avm")).toInt() == movie.avm);
    checkLinks(object.value(QLatin1String("buttons")).toArray(), movie.buttons);
    checkLinks(object.value(QLatin1String("frameLinks")).toArray(), movie.frameLinks);
    return 0;
}
