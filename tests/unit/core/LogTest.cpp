#include "core/HttpClient.h"
#include "core/Log.h"

#include <gtest/gtest.h>

// Log lines carry addresses and answers only in these forms, which keep secrets out.
TEST(Log, AddressesLoseWhatCanCarryASecret)
{
    const struct {
        const char* address;
        const char* logged;
    } cases[] = {
        {"http://user:secret@h.example/live/2/beacon.json", "http://h.example/live/2/beacon.json"},
        {"http://h.example/fcm/poll?token=abc123", "http://h.example/fcm/poll"},
        {"https://h.example/twitteroauth.php?oauth_token=t#secret", "https://h.example/twitteroauth.php"},
        {"file:///data/html/index.html?eyJ2aWV3IjoidXNlciJ9", "file:///data/html/index.html"},
        {"http://h.example:8080/package/package.json", "http://h.example:8080/package/package.json"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Log::address(c.address), c.logged) << c.address;
}

TEST(Log, AnAnswerIsItsStatusOrItsNetworkError)
{
    HttpResponse notFound;
    notFound.status = 404;
    notFound.errorText = "Error transferring http://h.example/x?token=abc - server replied: Not Found";
    EXPECT_EQ(Log::outcome(notFound), "status 404");
    HttpResponse refused;
    refused.error = QNetworkReply::ConnectionRefusedError;
    refused.errorText = "Connection refused for http://h.example/x?token=abc";
    EXPECT_EQ(Log::outcome(refused), "network error ConnectionRefusedError");
}
