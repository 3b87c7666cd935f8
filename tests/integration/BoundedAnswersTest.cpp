/*
 * Checks that the HTTP client gives up on answers that are too large or too slow, both when the
 * body is held in memory and when it is written to a file. Each BoundCase pairs a path and a
 * server fault with a size cap and a deadline, and both parameterised tests run with each case. A
 * last test sends a slow answer that keeps within its limits, to show that slowness alone doesn't
 * end a request.
 */
#include "DemoServerProcess.h"
#include "TestPlatform.h"

#include "core/HttpClient.h"
#include "downloads/FileTransfer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Answers without end, through the app's own client and the demo server's faults: each ends
// at its request's size cap or total deadline, reported as over its limit, nothing kept.
namespace {

const QString BEACON = "/data/live/2/beacon.json";
const QString IMAGE = "/data/live/2/images/generated/400x300/a.png"; // a few kilobytes

struct BoundCase {
    const char* name;
    QString path;
    Json fault; // null: the route's own answer
    qint64 maxBytes;
    int deadlineMs;
};

class BoundedAnswers : public ::testing::TestWithParam<BoundCase> {
protected:
    DemoServerProcess server; // outlives the app's open connections
    TestPlatform platform;

    HttpRequest request(const BoundCase& c) const
    {
        return HttpRequest::get(QUrl(server.origin() + c.path)).limits(c.maxBytes, c.deadlineMs);
    }

    void arm(const BoundCase& c) const
    {
        if (!c.fault.is_null()) {
            // The case is shared and const, so the path is added to a copy of its fault.
            Json fault = c.fault;
            fault["path"] = c.path.toStdString();
            server.addFault(fault);
        }
    }

    // Breaking off an endless answer is what the server sees of the cap.
    bool brokenOff() const
    {
        // Polled because the server is a process of its own and may count the broken connection
        // later than the app reports its answer.
        return spinUntil([&] {
            const Json faults = JsonText::parse(server.call("GET", "/admin/faults").second).value_or(Json());
            for (const Json& f : faults.value("faults", Json::array()))
                if (f.value("abandoned", 0) > 0)
                    return true;
            return false;
        });
    }
};

}

TEST_P(BoundedAnswers, AnAnswerHeldInMemoryEndsAtItsLimit)
{
    const BoundCase& c = GetParam();
    ASSERT_TRUE(server.started());
    arm(c);
    QElapsedTimer clock;
    clock.start();
    // Stays empty until the callback runs, which keeps "no answer yet" apart from an answer that
    // failed.
    std::optional<HttpResponse> response;
    HttpClient::instance().send(request(c), [&](const HttpResponse& r) { response = r; });
    ASSERT_TRUE(spinUntil([&] { return response.has_value(); }, 20000)) << "never ended";
    EXPECT_FALSE(response->ok);
    // ok is false for a plain network error too; overLimit shows that the limit was what ended the
    // request.
    EXPECT_TRUE(response->overLimit) << response->errorText.toStdString();
    EXPECT_TRUE(response->body.isEmpty()) << "a part of an answer is no answer";
    // The five seconds are slack for a busy machine: the Trickled case, with its 400 ms deadline,
    // has to end within 5.4 s.
    EXPECT_LT(clock.elapsed(), c.deadlineMs + 5000);
    if (!c.fault.is_null())
        EXPECT_TRUE(brokenOff());
}

TEST_P(BoundedAnswers, AFileEndsAtItsLimitAndNothingOfItIsKept)
{
    const BoundCase& c = GetParam();
    ASSERT_TRUE(server.started());
    arm(c);
    QTemporaryDir dir;
    const QString target = dir.path() + "/images/articles/a.png";
    FileTransfer transfer(request(c), target);
    // The spy is attached before start(), so even a signal sent from within start() would be
    // counted.
    QSignalSpy finished(&transfer, &FileTransfer::finished);
    transfer.start(HttpClient::instance());
    ASSERT_TRUE(spinUntil([&] { return finished.size() == 1; }, 20000)) << "never ended";
    EXPECT_FALSE(finished[0][0].toBool());
    EXPECT_FALSE(finished[0][1].toBool());
    EXPECT_FALSE(QFileInfo::exists(target));
    // Hidden files are listed as well, so a temporary file with a leading dot can't go unnoticed.
    EXPECT_TRUE(QDir(dir.path() + "/images/articles").entryList(QDir::Files | QDir::Hidden).isEmpty())
        << "no partial file beside it";
}

// Each case can end in one way only. Endless data reaches 1 MiB (1 << 20 bytes) well before 20 s;
// a byte every 50 ms makes about 8 bytes in 400 ms, so there the deadline comes first; the image
// of a few kilobytes exceeds its 100 bytes without a fault.
INSTANTIATE_TEST_SUITE_P(Answers, BoundedAnswers,
    ::testing::Values(BoundCase{"Endless", BEACON, {{"endless", true}}, 1 << 20, 20000},
        // A byte every 50 ms never meets the 30 s silence limit; the deadline ends it.
        BoundCase{"Trickled", BEACON, {{"endless", true}, {"trickleMs", 50}}, 1 << 20, 400},
        BoundCase{"AnnouncedTooLarge", IMAGE, nullptr, 100, 20000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoundedAnswersWithin, AnAnswerWithinItsLimitsArrivesWhole)
{
    DemoServerProcess server;
    TestPlatform platform;
    ASSERT_TRUE(server.started());
    // At a byte every 20 ms, the 10 s deadline leaves room for about 500 bytes.
    server.addFault({{"path", BEACON.toStdString()}, {"trickleMs", 20}});
    std::optional<HttpResponse> response;
    HttpClient::instance().send(HttpRequest::get(QUrl(server.origin() + BEACON)).limits(1 << 20, 10000),
        [&](const HttpResponse& r) { response = r; });
    ASSERT_TRUE(spinUntil([&] { return response.has_value(); }, 20000));
    EXPECT_TRUE(response->ok) << response->errorText.toStdString();
    EXPECT_FALSE(response->overLimit);
    EXPECT_TRUE(JsonText::parse(response->body).has_value()) << "a slow answer inside its deadline is kept";
}
