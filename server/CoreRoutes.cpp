#include "DemoServer.h"
#include "Routes.h"

// The connectivity beacon and the error log. Error reports are kept in the request log, where
// the admin API shows their form fields.
void registerCoreRoutes(DemoServer& server)
{
    server.route("GET", R"(/data/live/[^/]+/beacon\.json)", [](const httplib::Request&, httplib::Response& res) {
        DemoServer::sendJson(res, {{"status", true}});
    });
    server.route("POST", R"(/data/live/[^/]+/api/applogs\.json)", [](const httplib::Request&, httplib::Response& res) {
        DemoServer::sendJson(res, {{"status", true}});
    });
}
