#include "DemoServer.h"
#include "Routes.h"

#include <fstream>
#include <sstream>

namespace {

// A JSON file of the data folder with "{origin}" replaced by this server's origin, so the
// addresses in it point back here whatever port the server got.
void sendWithOrigin(const DemoServer& server, httplib::Response& res, const std::filesystem::path& relative)
{
    const std::filesystem::path path = server.resolve(relative);
    std::ifstream in(path, std::ios::binary);
    if (path.empty() || !in) {
        DemoServer::sendJson(res, {{"error", "not found"}}, 404);
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string body = text.str();
    const std::string placeholder = "{origin}";
    for (size_t at = body.find(placeholder); at != std::string::npos; at = body.find(placeholder, at))
        body.replace(at, placeholder.size(), server.origin());
    res.set_content(body, "application/json");
}

}

// The newsstand, issue details, issue archives (their ".sig" beside them as published) and covers,
// and the downloadable items.
void registerMagazineRoutes(DemoServer& server)
{
    server.route("GET", R"(/data/leafdeck/api/newsstands/[^/]+\.json)", [&server](const httplib::Request&, httplib::Response& res) {
        sendWithOrigin(server, res, "magazines/newsstand.json");
    });
    server.route("GET", R"(/data/leafdeck/api/issues/([^/]+)\.json)", [&server](const httplib::Request& req, httplib::Response& res) {
        sendWithOrigin(server, res, std::filesystem::path("magazines/issues") / req.matches[1].str() / "details.json");
    });
    server.route("GET", R"(/data/magazines/issues/(.+))", [&server](const httplib::Request& req, httplib::Response& res) {
        server.sendFile(res, std::filesystem::path("magazines/issues") / req.matches[1].str());
    });
    server.route("GET", R"(/data/items/(.+))", [&server](const httplib::Request& req, httplib::Response& res) {
        server.sendFile(res, std::filesystem::path("items") / req.matches[1].str());
    });
}
