#include "core/HttpClient.h"

#include <gtest/gtest.h>

TEST(HttpClient, EncodesFormFieldsLikeABrowser)
{
    EXPECT_EQ(HttpClient::encodeForm({{"email", "a+b@x.org"}, {"password", "p&w=d ü"}}),
        QByteArray("email=a%2Bb%40x.org&password=p%26w%3Dd%20%C3%BC"));
    EXPECT_EQ(HttpClient::encodeForm({}), QByteArray());
}
