#include "DemoServer.h"
#include "PackageSigner.h"
#include "Routes.h"

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::optional<std::string> readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Every entry that names a file the server has gets the digest of that file's bytes.
void addDigests(Json& entries, const fs::path& files, const std::string& customFolder, const DemoServer& server)
{
    if (!entries.is_array())
        return;
    for (Json& entry : entries) {
        if (!entry.is_object() || !entry.value("path", Json()).is_string() || !entry.value("name", Json()).is_string())
            continue;
        const std::string relative = customFolder + entry["path"].get<std::string>() + entry["name"].get<std::string>();
        const fs::path file = server.resolve(files / fs::path(relative).relative_path());
        if (auto bytes = file.empty() ? std::nullopt : readFile(file))
            entry["sha256"] = PackageSigner::sha256Hex(*bytes);
    }
}

// A signature that tarvel-package wrote beside the stored list.
std::optional<std::string> storedSignature(const DemoServer& server, const std::string& folder)
{
    const fs::path file = server.resolve(fs::path("package") / folder / "package.json.sig");
    return file.empty() ? std::nullopt : readFile(file);
}

// The package list as served: as stored when it was published signed (its bytes are what the
// signature covers); else the stored list with the files' digests (so a list that this server
// signs also vouches for every file), or the stored bytes as they are when they are not JSON.
std::optional<std::string> packageList(const DemoServer& server, const std::string& folder)
{
    const fs::path listFile = server.resolve(fs::path("package") / folder / "package.json");
    auto text = listFile.empty() ? std::nullopt : readFile(listFile);
    if (!text || storedSignature(server, folder))
        return text;
    Json list = Json::parse(*text, nullptr, false);
    if (list.is_discarded() || !list.is_object())
        return text;
    const fs::path files = fs::path("package") / folder / "files";
    addDigests(list["files"], files, "", server);
    if (list.contains("custom") && list["custom"].is_object())
        for (auto& [appid, entries] : list["custom"].items())
            addDigests(entries, files, "custom/" + appid.substr(appid.rfind('.') + 1), server);
    return list.dump(2);
}

}

void registerPackageRoutes(DemoServer& server, const std::optional<PackageSigner>& signer)
{
    // "" for the builds, "debug/" for the development build.
    const std::string prefix = R"(/package/((?:debug/)?))";
    server.route("GET", prefix + R"(package\.json)", [&server](const httplib::Request& req, httplib::Response& res) {
        if (auto list = packageList(server, req.matches[1]))
            res.set_content(*list, "application/json");
        else
            DemoServer::sendJson(res, {{"error", "not found"}}, 404);
    });
    server.route("GET", prefix + R"(package\.json\.sig)", [&server, signer](const httplib::Request& req, httplib::Response& res) {
        if (auto stored = storedSignature(server, req.matches[1]))
            return res.set_content(*stored, "text/plain");
        auto list = packageList(server, req.matches[1]);
        if (!signer || !list)
            return DemoServer::sendJson(res, {{"error", "not signed"}}, 404);
        res.set_content(signer->sign(*list), "text/plain");
    });
    server.route("GET", prefix + R"(files/(.+))", [&server](const httplib::Request& req, httplib::Response& res) {
        server.sendFile(res, fs::path("package") / std::string(req.matches[1]) / "files" / std::string(req.matches[2]));
    });
}
