/*
 * Serves a game's content straight from JSON files that are read again for each request, so an
 * edited file shows up at the next call. registerContentRoutes() sets up one list() route per
 * file. Its handler checks the caller, loads the file through readJson(), narrows it by article id
 * or by time of change, and hands it to sendLargeJson(). The image routes read no files: they
 * build a PNG from the size and name in the URL.
 */
#include "DemoServer.h"
#include "PngImage.h"
#include "Routes.h"

#include <openssl/evp.h>

#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>

// The four content lists of a game (social feed, galleries, articles, videos), the article
// reload by id, generated images and the video platform's thumbnails. The lists live in
// content/<application id>/ of the data folder; "{origin}" in them becomes this server's origin.
namespace {

namespace fs = std::filesystem;

std::string base64(const std::string& text)
{
    // Base64 turns every started group of 3 bytes into 4 characters: 4 bytes of text give 4 * ((4
    // + 2) / 3) = 8. EVP_EncodeBlock also writes a closing NUL after them, which lands on the
    // string's own terminator.
    std::string out(4 * ((text.size() + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
        reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    out.resize(size_t(n));
    return out;
}

// Gives nullopt alike for a path outside the data folder, a file that cannot be opened and text
// that is not JSON, so callers have a single failure to handle.
std::optional<Json> readJson(const DemoServer& server, const fs::path& relative)
{
    const fs::path path = server.resolve(relative);
    std::ifstream in(path, std::ios::binary);
    if (path.empty() || !in)
        return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    const std::string stored = text.str();
    // Built in one pass: replacing in place moves the rest of the text at every address.
    const std::string origin = server.origin();
    std::string body;
    body.reserve(stored.size());
    size_t from = 0;
    for (size_t at = stored.find("{origin}"); at != std::string::npos; at = stored.find("{origin}", from)) {
        body.append(stored, from, at - from).append(origin);
        // 8 is the length of "{origin}". The search goes on behind the marker in the stored text,
        // so the inserted origin is never scanned itself.
        from = at + 8;
    }
    body.append(stored, from);
    // With exceptions turned off, a syntax error comes back as a discarded value, which the next
    // check catches.
    Json json = Json::parse(body, nullptr, false);
    if (json.is_discarded())
        return std::nullopt;
    return json;
}

// The app identifies itself with Basic base64(application id ":" identifier).
bool authorised(const DemoServer& server, const httplib::Request& req, const std::string& app)
{
    const auto game = readJson(server, fs::path("content") / app / "content.json");
    if (!game || !game->contains("identifier"))
        return false;
    // For application 2 with identifier "abc" this is "Basic MjphYmM=", the encoding of "2:abc".
    // The header must match it character for character.
    const std::string expected = "Basic " + base64(app + ":" + (*game)["identifier"].get<std::string>());
    return req.get_header_value("Authorization") == expected;
}

// Accepts a number stored as a JSON number or as a string, so 12 and "12" are equal. A missing
// member, another type or text without a leading number counts as 0.
double number(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end())
        return 0;
    if (it->is_number())
        return it->get<double>();
    if (it->is_string())
        return std::atof(it->get<std::string>().c_str());
    return 0;
}

// Seconds since the epoch at which an entry last changed.
using ChangedAt = std::function<double(const Json&)>;

// Keeps entries that changed strictly after since; one that changed exactly then is dropped, as is
// one without a time, which counts as 0. A since of 0 or less leaves the list whole.
void keepChangedSince(Json& list, const char* member, double since, const ChangedAt& changedAt)
{
    if (since <= 0 || !list.contains(member) || !list[member].is_array())
        return;
    Json kept = Json::array();
    for (const Json& entry : list[member])
        if (changedAt(entry) > since)
            kept.push_back(entry);
    list[member] = std::move(kept);
}

// The scale applies only to the fallback member. With a scale of 1000, a date of 1700000000000
// milliseconds becomes 1700000000 seconds, while "modified" is taken as seconds already.
double modifiedOr(const Json& entry, const char* key, double scale)
{
    return entry.contains("modified") ? number(entry, "modified") : number(entry, key) / scale;
}

// The handler outlives this call, so it copies file and changedAt. Of member it copies only the
// pointer, which therefore has to be a string literal or something else that lasts as long as the
// server.
void list(DemoServer& server, const std::string& path, const std::string& file, const char* member,
    const ChangedAt& changedAt)
{
    server.route("GET", R"(/data/live/[^/]+/api/)" + path + R"(/(\d+)\.json)",
        [&server, file, member, changedAt](const httplib::Request& req, httplib::Response& res) {
            const std::string app = req.matches[1];
            // Only the article list can be asked for by id; on the other lists the parameter is
            // ignored.
            const bool reload = file == "articles.json" && req.has_param("id");
            if (!reload && !authorised(server, req, app)) {
                DemoServer::sendJson(res, {{"error", "authorization required"}}, 401);
                return;
            }
            auto body = readJson(server, fs::path("content") / app / file);
            if (!body) {
                DemoServer::sendJson(res, {{"error", "not found"}}, 404);
                return;
            }
            if (reload) {
                // "id=15,12,15" becomes the set {12, 15}, so an article comes back once, in the
                // order of the file. Ids without an article are skipped, and the answer may be an
                // empty list with status 200.
                std::set<std::string> ids;
                std::stringstream wanted(req.get_param_value("id"));
                for (std::string id; std::getline(wanted, id, ',');)
                    ids.insert(id);
                Json kept = Json::array();
                for (const Json& article : (*body)["articles"])
                    if (ids.count(std::to_string(int64_t(number(article, "id")))))
                        kept.push_back(article);
                DemoServer::sendLargeJson(req, res, Json{{"articles", kept}, {"activesources", (*body)["activesources"]}});
                return;
            }
            // An empty changedAt marks a list that is always sent whole, whatever since says.
            if (changedAt && req.has_param("since"))
                keepChangedSince(*body, member, std::atof(req.get_param_value("since").c_str()), changedAt);
            DemoServer::sendLargeJson(req, res, *body);
        });
}

// Each side must be from 1 to 2048, which bounds the memory and time one request can take. width
// and height are set even when the result is false.
bool dimensions(const std::string& w, const std::string& h, int& width, int& height)
{
    width = std::atoi(w.c_str());
    height = std::atoi(h.c_str());
    return width > 0 && height > 0 && width <= 2048 && height <= 2048;
}

void sendPng(httplib::Response& res, int width, int height, const std::string& name)
{
    // The name's hash, cut to 32 bits, goes to the generator along with the size, so a repeated
    // request passes the same values while the server runs.
    res.set_content(PngImage::make(width, height, uint32_t(std::hash<std::string>{}(name))), "image/png");
}

}

void registerContentRoutes(DemoServer& server)
{
    list(server, "feeds", "social.json", "feeditems", nullptr); // the app always asks for the whole feed
    list(server, "galleries", "galleries.json", "galleries",
        [](const Json& gallery) { return number(gallery, "modified"); });
    list(server, "articles", "articles.json", "articles",
        [](const Json& article) { return modifiedOr(article, "date", 1); });
    list(server, "videos", "videos.json", "videos",
        [](const Json& video) { return modifiedOr(video, "date", 1000); });

    // Any size of image: /data/live/2/images/generated/320x240/some-name.png
    server.route("GET", R"(/data/live/[^/]+/images/generated/(\d+)x(\d+)/(.+))",
        [](const httplib::Request& req, httplib::Response& res) {
            int width, height;
            if (!dimensions(req.matches[1], req.matches[2], width, height)) {
                DemoServer::sendJson(res, {{"error", "bad size"}}, 400);
                return;
            }
            sendPng(res, width, height, req.matches[3]);
        });

    // The video platform's thumbnails; videos whose id begins "nomaxres" have no large one.
    server.route("GET", R"(/thumbs/vi/([^/]+)/(maxresdefault|mqdefault)\.jpg)",
        [](const httplib::Request& req, httplib::Response& res) {
            const std::string id = req.matches[1];
            const bool large = req.matches[2] == "maxresdefault";
            // Finding the prefix at position 0 means "starts with": "nomaxres1" gets a 404 for
            // maxresdefault but still a picture for mqdefault.
            if (large && id.rfind("nomaxres", 0) == 0) {
                DemoServer::sendJson(res, {{"error", "not found"}}, 404);
                return;
            }
            // Both sizes are 16:9 and pass the same id, hence the same hash. The body is a PNG,
            // and its content type says so, although the URL ends in .jpg.
            sendPng(res, large ? 320 : 160, large ? 180 : 90, id);
        });
}
