#include "DemoServer.h"
#include "Routes.h"

namespace fs = std::filesystem;

// The package list, its signature and its files, byte for byte as tarvel-package published them.
void registerPackageRoutes(DemoServer& server)
{
    // "" for the builds, "debug/" for the development build.
    const std::string prefix = R"(/package/((?:debug/)?))";
    server.route("GET", prefix + R"((package\.json(?:\.sig)?))", [&server](const httplib::Request& req, httplib::Response& res) {
        server.sendFile(res, fs::path("package") / std::string(req.matches[1]) / std::string(req.matches[2]));
    });
    server.route("GET", prefix + R"(files/(.+))", [&server](const httplib::Request& req, httplib::Response& res) {
        server.sendFile(res, fs::path("package") / std::string(req.matches[1]) / "files" / std::string(req.matches[2]));
    });
}
