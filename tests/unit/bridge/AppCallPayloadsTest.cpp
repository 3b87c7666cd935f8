/*
 * Sends payloads both straight to the decoder and through a page's navigation, and checks that the
 * two agree on whether the command runs. A toast handler of the test's own collects the messages
 * of commands that ran, while a local HTTP server collects the reports of those refused. The table
 * pairs each spoiled payload with a piece of the reason its reports must give.
 */
#include "BridgeFixture.h"
#include "CannedHttpServer.h"

#include "bridge/AppCallCommands.h"
#include "bridge/AppCallDecoder.h"
#include "templates/HTMLManager.h"

namespace {

// Payloads are standard base64 exactly as the pages' btoa writes it, of UTF-8 JSON: anything
// else is refused whole, never decoded around the fault into a command that then runs.
class AppCallPayloads : public BridgeFixture {
protected:
    void SetUp() override
    {
        platform.useServer(server.origin());
        AppCallCommands::instance().add("toast", [this](const Json& c) { toasts.append(JsonText::string(c, "message")); });
        web = shown(page({{"data", "home"}}), HTMLManager::instance().getPath("home"));
    }

    // The message is joined in as raw bytes without escaping, so a case can plant bytes that are
    // not UTF-8; a quote or backslash in it would change the JSON itself.
    static QByteArray toast(const QByteArray& message) { return R"({"action":"toast","message":")" + message + "\"}"; }
    static QString b64(const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); }

    // Whether the payload's command ran; a refused one must also be reported with its reason.
    bool runs(const QString& payload, const char* reason)
    {
        toasts.clear();
        const size_t reports = server.receivedTo("applogs.json").size();
        const bool decoded = AppCallDecoder::decode(WebViewManager::APPCALL + payload).has_value();
        web->navigate(WebViewManager::APPCALL + payload);
        if (reason) {
            // A refused payload is reported twice, once for the direct decode and once for the
            // navigation. Waiting for both also keeps a late report from being counted against the
            // next case.
            EXPECT_TRUE(spinUntil([&] { return server.receivedTo("applogs.json").size() >= reports + 2; }));
            const auto sent = server.receivedTo("applogs.json");
            for (size_t i = reports; i < sent.size(); ++i)
                EXPECT_NE(sent[i].form.at("stacktrace").find(reason), std::string::npos) << sent[i].form.at("stacktrace");
        }
        EXPECT_EQ(decoded, !toasts.isEmpty());
        return !toasts.isEmpty();
    }

    CannedHttpServer server;
    FakeWebView* web = nullptr;
    QStringList toasts;
};

TEST_F(AppCallPayloads, OnlyStrictStandardBase64OfUtf8JsonRuns)
{
    const QString plain = b64(toast("hiya"));       // one "=" of padding
    const QString slashed = b64(toast("?" "?" "?>>>")); // both "/" and "+" in the text
    ASSERT_TRUE(plain.endsWith('=') && !plain.endsWith("=="));
    ASSERT_TRUE(slashed.contains('/') && slashed.contains('+'));
    QString url = slashed;
    url.replace('+', '-').replace('/', '_');
    QString nonCanonical = plain;
    // The 35 bytes end in a group of two, whose third character carries two unused zero bits. Here
    // "In0=" becomes "In1=", which a lenient decoder reads as the same bytes.
    nonCanonical[nonCanonical.size() - 2] = QChar(nonCanonical.at(nonCanonical.size() - 2).unicode() + 1);
    ASSERT_EQ(QByteArray::fromBase64(nonCanonical.toLatin1()), toast("hiya")) << "the same bytes, stray low bits";
    struct Case {
        const char* name;
        QString payload;
        const char* refusal; // nullptr: the command runs
    };
    const Case cases[] = {
        {"as the pages write it", plain, nullptr},
        {"with '+' and '/'", slashed, nullptr},
        {"a space inside", plain.left(8) + ' ' + plain.mid(8), "not base64"},
        {"a line break at the end", plain + '\n', "not base64"},
        {"a character outside the alphabet", plain.left(8) + '!' + plain.mid(8), "not base64"},
        {"the URL-safe alphabet", url, "not base64"},
        {"padding left off", plain.chopped(1), "not base64"},
        {"padding doubled", plain + '=', "not base64"},
        {"stray bits before the padding", nonCanonical, "not base64"},
        {"a second payload after the padding", plain + b64("x"), "not base64"},
        {"percent-encoded", QString(plain).replace("=", "%3D"), "not base64"},
        {"a byte that is no UTF-8 inside a text", b64(toast("\xff")), "not UTF-8"},
        {"an overlong form of 'A'", b64(toast("\xc1\x81")), "not UTF-8"},
        {"a UTF-16 surrogate in UTF-8", b64(toast("\xed\xa0\x80")), "not UTF-8"},
        {"a cut UTF-8 sequence", b64(toast("\xe2\x82")), "not UTF-8"},
        {"UTF-8 that is not JSON", b64("{\"action\":\"toast\""), "not JSON"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runs(c.payload, c.refusal), c.refusal == nullptr) << c.name << ": " << c.payload.toStdString();
}

TEST_F(AppCallPayloads, TextOutsideAsciiRunsWithExactlyItsLetters)
{
    // Holds UTF-8 sequences of two, three and four bytes. The literal is split before "e" because
    // that letter is a hex digit and would be read as part of the escape.
    const QByteArray text = "Gr\xc3\xbc\xc3\x9f" "e \xe6\x9d\xb1 \xf0\x9f\x8e\xae";
    ASSERT_TRUE(runs(b64(toast(text)), nullptr));
    EXPECT_EQ(toasts, QStringList{QString::fromUtf8(text)});
}

}
