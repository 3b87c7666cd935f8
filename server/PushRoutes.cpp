/*
 * Connects HTTP routes to one CloudMessaging object, which holds the devices, their topics and the
 * queued notifications. A client registers for a token, subscribes it to topics and polls with it;
 * a push posted to the admin route is queued there until a poll takes it. The handlers only check
 * the input and shape the JSON answers.
 */
#include "CloudMessaging.h"
#include "DemoServer.h"
#include "Routes.h"

#include <memory>

namespace {
// The answer of the topic-list query, shaped as the cloud-messaging service's own.
Json topicList(CloudMessaging& cloud, const std::string& token)
{
    // No value means that the token was not accepted, which differs from a known token with an
    // empty topic list.
    const auto topics = cloud.topics(token);
    if (!topics)
        return {{"status", false}, {"googleResponse", {{"error", "InvalidToken"}}}};
    // Started as an object so that a device without topics answers {} and not null.
    Json named = Json::object();
    for (const std::string& t : *topics)
        named[t] = {{"addDate", "2026-12-23"}};
    return {{"status", true}, {"googleResponse", {{"applicationVersion", "1"}, {"rel", {{"topics", named}}}}}};
}
}

// The cloud-messaging stand-in under /fcm/ (register, subscribe, unsubscribe, poll), the
// subscribed-topics query of the data server's proxy, and /admin/push for tests and demos.
void registerPushRoutes(DemoServer& server)
{
    // The handlers outlive this function, so each holds a share of the object.
    auto cloud = std::make_shared<CloudMessaging>();
    server.route("POST", R"(/fcm/register)", [cloud](const httplib::Request& req, httplib::Response& res) {
        if (req.get_param_value("senderId").empty()) {
            DemoServer::sendJson(res, {{"error", "senderId missing"}}, 400);
            return;
        }
        DemoServer::sendJson(res, {{"token", cloud->registerDevice(req.get_param_value("token"))}});
    });
    // Registers the two routes with one handler body; each handler keeps its own copy of "on".
    for (const bool on : {true, false}) {
        server.route("POST", on ? "/fcm/subscribe" : "/fcm/unsubscribe",
            [cloud, on](const httplib::Request& req, httplib::Response& res) {
                const std::string token = req.get_param_value("token"), topic = req.get_param_value("topic");
                const bool known = on ? cloud->subscribe(token, topic) : cloud->unsubscribe(token, topic);
                DemoServer::sendJson(res, {{"ok", known}}, known ? 200 : 404);
            });
    }
    server.route("GET", R"(/fcm/poll)", [cloud](const httplib::Request& req, httplib::Response& res) {
        DemoServer::sendJson(res, {{"notifications", cloud->take(req.get_param_value("token"))}});
    });
    server.route("GET", R"(/data/live/[^/]+/proxy/topiclistfordevicetoken/(.*)\.json)",
        [cloud](const httplib::Request& req, httplib::Response& res) {
            DemoServer::sendJson(res, topicList(*cloud, req.matches[1].str()));
        });
    server.route("POST", R"(/admin/push)", [cloud](const httplib::Request& req, httplib::Response& res) {
        // With exceptions off, malformed JSON becomes a discarded value, which is not an object
        // and so ends in the 400 below.
        const Json body = Json::parse(req.body, nullptr, false);
        if (!body.is_object() || !body.contains("payload")) {
            DemoServer::sendJson(res, {{"error", "needs {\"payload\": ..., \"token\": optional}"}}, 400);
            return;
        }
        const Json& payload = body["payload"];
        // A string payload goes out as it is, without added quotes; any other JSON value is sent
        // as its serialized text.
        const std::string text = payload.is_string() ? payload.get<std::string>() : payload.dump();
        DemoServer::sendJson(res, {{"queued", cloud->send(body.value("token", ""), text)}});
    });
    server.route("GET", R"(/admin/push)",
        [cloud](const httplib::Request&, httplib::Response& res) { DemoServer::sendJson(res, {{"devices", cloud->state()}}); });
}
