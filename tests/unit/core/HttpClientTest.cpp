#include "LocalHttpServer.h"
#include "TestPlatform.h"

#include "core/HttpClient.h"

#include <gtest/gtest.h>

TEST(HttpClient, EncodesFormFieldsLikeABrowser)
{
    EXPECT_EQ(HttpClient::encodeForm({{"email", "a+b@x.org"}, {"password", "p&w=d ü"}}),
        QByteArray("email=a%2Bb%40x.org&password=p%26w%3Dd%20%C3%BC"));
    EXPECT_EQ(HttpClient::encodeForm({}), QByteArray());
}

TEST(HttpClient, TakesALargeAnswerThatInflatesFarBeyondQtsDefaultLimit)
{
    // 20 MB of one character, deflated about a thousand times: Qt alone stops at 10 MiB.
    const QByteArray text(20 << 20, '[');
    LocalHttpServer server;
    server.get("/list", [&](const httplib::Request&, httplib::Response& res) {
        const QByteArray deflated = qCompress(text, 9).mid(4); // a zlib stream without Qt's length
        res.set_content(deflated.toStdString(), "application/octet-stream");
        res.set_header("Content-Encoding", "deflate");
    });
    server.start();
    TestPlatform platform;
    std::optional<HttpResponse> response;
    HttpClient::instance().send(HttpRequest::get(QUrl(server.origin() + "/list")).limits(HttpRequest::ListBytes),
        [&](const HttpResponse& r) { response = r; });
    ASSERT_TRUE(spinUntil([&] { return response.has_value(); }, 20000));
    EXPECT_TRUE(response->ok) << response->errorText.toStdString();
    EXPECT_EQ(response->body.size(), text.size());
}
