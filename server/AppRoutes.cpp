/*
 * Serves the application's JSON documents, assets, packshots and template archives from the data
 * folder. JSON documents are read anew for each request and have their origin placeholder filled
 * in, while other files mostly go through sendFile. The template check and the template download
 * both rely on templateArchive, so the time compared in one is the time sent by the other. The
 * handlers hold the server by reference, so it must outlive them.
 */
#include "AppAuth.h"
#include "DemoServer.h"
#include "Routes.h"
#include "TemplateArchive.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, so callers test for the file first or let
// the JSON parser reject the empty text. Binary mode keeps archive bytes unchanged.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not replaced again: "a" to "aa" turns "ba" into "baa" and ends. The searched text
    // must not be empty, or the loop would not finish.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A JSON document of the data folder with "{{origin}}" made this server's origin.
void sendDocument(const DemoServer& server, httplib::Response& res, const fs::path& relative)
{
    const fs::path path = server.resolve(relative);
    std::error_code ec;
    // An empty path from resolve() counts as not found. The error_code overload makes a file
    // system error read as false instead of throwing.
    if (path.empty() || !fs::is_regular_file(path, ec)) {
        DemoServer::sendJson(res, {{"error", "not found"}}, 404);
        return;
    }
    res.set_content(replaceAll(readFile(path), "{{origin}}", server.origin()), "application/json");
}

// The packshot's server asks for the Basic credentials the application data names.
bool packshotAuthorised(const DemoServer& server, const httplib::Request& req)
{
    const Json app = Json::parse(readFile(server.data() / "app/applications/com.tarvel.mobile.demo.json"), nullptr, false);
    if (app.is_discarded())
        return false;
    // The const operator[] does not create missing members, so the document has to contain data
    // and, in it, product.
    const Json& product = app["data"]["product"];
    const std::string expected = "Basic "
        + AppAuth::base64(product.value("auth_username", std::string()) + ":" + product.value("auth_password", std::string()));
    return req.get_header_value("Authorization") == expected;
}

// A template archive with the time that marks its version: the zip's own file time, or the newest
// file time of a packed folder.
struct ServedArchive {
    std::string bytes;
    long long modified = 0; // seconds since the epoch
};

long long seconds(fs::file_time_type time)
{
    // The file clock may count from another epoch, so the time is converted to the system clock
    // before it is compared with a device's value. Whole seconds are enough, as an HTTP date
    // carries nothing finer.
    const auto system = std::chrono::file_clock::to_sys(time);
    return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

// An HTTP date (RFC 9110's IMF-fixdate) of seconds since the epoch.
std::string httpDate(long long seconds)
{
    // gmtime_r fills a local struct, so concurrent requests do not share a buffer. The names are
    // spelled out because a header needs English ones whatever the locale. 0 gives "Thu, 01 Jan
    // 1970 00:00:00 GMT", whose 29 characters fit the buffer.
    const std::time_t time = std::time_t(seconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[32];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[utc.tm_wday], utc.tm_mday,
        months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

// "<name>.zip" of the templates folder as it was published, or else the folder "<name>/" packed
// as tarvel-package packs it: an unsigned build's tests and page runs serve the sample folder.
std::optional<ServedArchive> templateArchive(const DemoServer& server, const std::string& name)
{
    std::error_code ec;
    const fs::path file = server.resolve(fs::path("app/templates") / (name + ".zip"));
    if (!file.empty() && fs::is_regular_file(file, ec))
        return ServedArchive{readFile(file), seconds(fs::last_write_time(file, ec))};
    const fs::path folder = server.resolve(fs::path("app/templates") / name);
    if (folder.empty() || !fs::is_directory(folder, ec))
        return std::nullopt;
    auto bytes = TemplateArchive::pack(folder);
    if (!bytes)
        return std::nullopt;
    ServedArchive result{std::move(*bytes)};
    // The newest file decides: times 100 and 250 give 250, so editing one file makes the whole
    // archive newer. Directories do not count, and a folder without files keeps 0.
    for (const auto& item : fs::recursive_directory_iterator(folder, ec))
        if (item.is_regular_file(ec))
            result.modified = std::max(result.modified, seconds(item.last_write_time(ec)));
    return result;
}

}

// The application data, its assets and packshot, the template check and archive, the downloads list.
void registerAppRoutes(DemoServer& server)
{
    server.route("GET", R"(/data/live/[^/]+/api/applications/([^/]+)\.json)",
        [&server](const httplib::Request& req, httplib::Response& res) {
            sendDocument(server, res, fs::path("app/applications") / (req.matches[1].str() + ".json"));
        });
    server.route("GET", R"(/data/live/[^/]+/api/downloads/([^/]+)\.json)",
        [&server](const httplib::Request& req, httplib::Response& res) {
            sendDocument(server, res, fs::path("app/downloads") / (req.matches[1].str() + ".json"));
        });
    // Here (.+) also matches slashes, so assets may lie in subfolders; the document routes above
    // accept a single path segment.
    server.route("GET", R"(/data/live/[^/]+/app/(.+))", [&server](const httplib::Request& req, httplib::Response& res) {
        server.sendFile(res, fs::path("app/assets") / req.matches[1].str());
    });
    server.route("GET", R"(/data/packshots/(.+))", [&server](const httplib::Request& req, httplib::Response& res) {
        // Checked before the path is looked at, so a request without credentials gets the same 401
        // whether or not the packshot exists.
        if (!packshotAuthorised(server, req)) {
            res.set_header("WWW-Authenticate", "Basic realm=\"press\"");
            DemoServer::sendJson(res, {{"error", "credentials required"}}, 401);
            return;
        }
        server.sendFile(res, fs::path("app/packshots") / req.matches[1].str());
    });
    server.route("GET", R"(/data/live/([^/]+)/api/templates/([^/]+)\.json)",
        [&server](const httplib::Request& req, httplib::Response& res) {
            const std::string version = req.matches[1], name = req.matches[2];
            // A device without a copy can leave the parameter out; the empty text then reads as 0,
            // which is older than an archive dated after 1970.
            const long long modified = std::atoll(req.get_param_value("modified").c_str());
            const auto archive = templateArchive(server, name);
            // Stays empty unless the archive is strictly newer. With an archive time of 1000, a
            // device sending 999 gets the zip address and one sending 1000 gets {}. An unknown
            // template gives {} as well, not a 404.
            Json response = Json::object();
            if (archive && archive->modified > modified)
                response["zip"] = server.origin() + "/data/live/" + version + "/templates/" + name + ".zip";
            DemoServer::sendJson(res, {{"response", response}});
        });
    server.route("GET", R"(/data/live/[^/]+/templates/([^/]+)\.zip)", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto archive = templateArchive(server, req.matches[1]);
        if (!archive) {
            DemoServer::sendJson(res, {{"error", "not found"}}, 404);
            return;
        }
        // The device's unpacked folder takes this time and sends it with its next check: one clock.
        res.set_header("Last-Modified", httpDate(archive->modified));
        res.set_content(archive->bytes, "application/zip");
    });
    // The capture includes ".zip.sig", so the signature is looked up under its full file name
    // beside the published zip.
    server.route("GET", R"(/data/live/[^/]+/templates/([^/]+\.zip\.sig))", [&server](const httplib::Request& req, httplib::Response& res) {
        server.sendFile(res, fs::path("app/templates") / req.matches[1].str());
    });
}
