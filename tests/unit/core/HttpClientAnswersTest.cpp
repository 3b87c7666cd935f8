#include "LocalHttpServer.h"
#include "TestPlatform.h"

#include "core/HttpClient.h"

#include <gtest/gtest.h>

namespace {

HttpResponse answerOf(const HttpRequest& request)
{
    std::optional<HttpResponse> response;
    HttpClient::instance().send(request, [&](const HttpResponse& r) { response = r; });
    EXPECT_TRUE(spinUntil([&] { return response.has_value(); }));
    return response.value_or(HttpResponse());
}

}

// Only a whole 2xx answer counts: the body of any other is an error page, never data to store.
TEST(HttpClientAnswers, OnlyA2xxStatusIsOk)
{
    LocalHttpServer server;
    server.get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        res.status = std::stoi(req.matches[1]);
        res.set_content("{\"body\":true}", "application/json");
    });
    server.start();
    TestPlatform platform;
    const std::pair<int, bool> cases[] = {{200, true}, {201, true}, {204, true}, {299, true}, {300, false},
        {304, false}, {399, false}, {400, false}, {404, false}, {500, false}, {503, false}};
    for (const auto& [status, ok] : cases) {
        const HttpResponse r = answerOf(HttpRequest::get(QUrl(server.origin() + "/status/" + QString::number(status))));
        EXPECT_EQ(r.status, status);
        EXPECT_EQ(r.ok, ok) << status;
    }
}

TEST(HttpClientAnswers, SendsTheHeadersAndTheFormAsGiven)
{
    LocalHttpServer server;
    std::string seen;
    server.post("/form", [&](const httplib::Request& req, httplib::Response& res) {
        seen = req.get_header_value("Authorization") + "|" + req.get_header_value("X-Tarvel") + "|"
            + req.get_header_value("Content-Type") + "|" + req.get_param_value("email") + "|"
            + req.get_param_value("password") + "|" + std::to_string(req.params.size());
        res.set_content("ok", "text/plain");
    });
    server.start();
    TestPlatform platform;
    HttpRequest request = HttpRequest::post(QUrl(server.origin() + "/form"), {{"email", "a+b@x.org"}, {"password", "p&w=d ü"}});
    request.header("Authorization", "Basic YTpi").header("X-Tarvel", "1");
    ASSERT_TRUE(answerOf(request).ok);
    EXPECT_EQ(seen, "Basic YTpi|1|application/x-www-form-urlencoded|a+b@x.org|p&w=d \xc3\xbc|2");
}

TEST(HttpClientAnswers, AStalledAnswerEndsAtTheRequestsTimeLimit)
{
    LocalHttpServer server;
    server.get("/stall", [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(100, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return sink.is_writable();
        });
    });
    server.start();
    TestPlatform platform;
    HttpRequest request = HttpRequest::get(QUrl(server.origin() + "/stall"));
    request.timeoutMs = 300;
    std::optional<HttpResponse> response;
    HttpClient::instance().send(request, [&](const HttpResponse& r) { response = r; });
    ASSERT_TRUE(spinUntil([&] { return response.has_value(); }, 5000)) << "no end within five seconds";
    EXPECT_FALSE(response->ok);
    EXPECT_EQ(response->error, QNetworkReply::OperationCanceledError);
}
