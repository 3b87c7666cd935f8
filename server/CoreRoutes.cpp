#include "DemoServer.h"
#include "Routes.h"

// The connectivity beacon and the error log.
void registerCoreRoutes(DemoServer& server)
{
    server.route("GET", R"(/data/live/[^/]+/beacon\.json)", [](const httplib::Request&, httplib::Response& res) {
        DemoServer::sendJson(res, {{"status", true}});
    });
}
