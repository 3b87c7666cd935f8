// The content store at full size: the first data run of a large content set against the demo
// server, side by side with curl fetching the same files ten at a time, and the store file's
// save and load.
#include "DemoServerProcess.h"
#include "TestPlatform.h"

#include "content/ArticleManager.h"
#include "core/AtomicFile.h"
#include "core/Configuration.h"
#include "downloads/ContentDownloadManager.h"
#include "platform/desktop/QtScheduler.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

namespace {

struct ContentSet {
    int articles = 2000, images = 3, galleries = 200, videos = 300, feeditems = 100;
};

// A generated content set served by a demo server of its own.
class BenchServer {
public:
    explicit BenchServer(const ContentSet& set)
    {
        QProcess generate;
        generate.start(TARVEL_DEMO_SERVER,
            {"--generate-content", "--out", data_.path(), "--articles", QString::number(set.articles), "--images",
                QString::number(set.images), "--galleries", QString::number(set.galleries), "--videos",
                QString::number(set.videos), "--feeditems", QString::number(set.feeditems)});
        generate.waitForFinished(60000);
        server_ = std::make_unique<DemoServerProcess>(data_.path());
    }
    DemoServerProcess& server() { return *server_; }

private:
    QTemporaryDir data_;
    std::unique_ptr<DemoServerProcess> server_;
};

// The app's content store on real timers, as in production.
struct App {
    explicit App(const QString& origin)
    {
        platform.context.provide<Scheduler>(std::make_unique<QtScheduler>());
        platform.useServer(origin);
        Configuration::instance().setId(7);
        Configuration::instance().setIdentifier("com.tarvel.mobile.demo");
    }

    // From init until the page files are written after the content queue has completed.
    bool firstRun(int timeoutMs = 300000)
    {
        ArticleManager& manager = ArticleManager::instance();
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        QObject::connect(&manager, &ArticleManager::datarunFinished, &loop, [&] { listsSeconds = double(clock.nsecsElapsed()) / 1e9; });
        bool queueDone = false, final = false;
        QObject::connect(&ContentDownloadManager::instance(), &ContentDownloadManager::queueCompleted, &loop,
            [&] { queueDone = true; });
        QObject::connect(&manager, &ArticleManager::pageFilesWritten, &loop, [&] {
            if (queueDone) {
                final = true;
                loop.quit();
            }
        });
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        manager.init();
        loop.exec();
        return final;
    }

    TestPlatform platform;
    double listsSeconds = 0; // until the four lists are merged and stored
};

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Every GET the app sent to the server, as a curl configuration fetching the same ten at a time.
QString curlConfig(const DemoServerProcess& server, const QString& folder)
{
    QString config;
    int n = 0;
    const Json log = server.requests();
    for (const Json& request : log.value("requests", Json::array())) {
        if (request["method"] != "GET")
            continue;
        QString url = server.origin() + QString::fromStdString(request["path"].get<std::string>());
        const std::string query = request["query"].get<std::string>();
        if (!query.empty())
            url += "?" + QString::fromStdString(query);
        config += "url = \"" + url + "\"\noutput = \"" + folder + "/" + QString::number(n++) + "\"\n";
        if (request["headers"].contains("Authorization"))
            config += "header = \"Authorization: "
                + QString::fromStdString(request["headers"]["Authorization"].get<std::string>()) + "\"\n";
    }
    return config;
}

double curlSeconds(const DemoServerProcess& server, int& transfers)
{
    QTemporaryDir out;
    const QString config = curlConfig(server, out.path());
    transfers = int(config.count("url = "));
    AtomicFile::write(out.path() + "/curl.cfg", config.toUtf8());
    QElapsedTimer timer;
    timer.start();
    QProcess curl;
    curl.start("curl", {"-s", "--compressed", "--parallel", "--parallel-immediate", "--parallel-max", "10", "-K", out.path() + "/curl.cfg"});
    curl.waitForFinished(300000);
    return double(timer.nsecsElapsed()) / 1e9;
}

int filesUnder(const QString& folder)
{
    int n = 0;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++n;
    return n;
}

void FirstDataRun(benchmark::State& state)
{
    ContentSet set;
    set.articles = int(state.range(0));
    BenchServer bench(set);
    for (auto _ : state) {
        App app(bench.server().origin());
        bench.server().clearRequests();
        QElapsedTimer timer;
        timer.start();
        if (!app.firstRun()) {
            state.SkipWithError("the first data run did not end");
            return;
        }
        const double appSeconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(appSeconds);
        int transfers = 0;
        const double curl = curlSeconds(bench.server(), transfers);
        state.counters["files"] = filesUnder(ArticleManager::instance().contentFolder() + "/images");
        state.counters["requests"] = transfers;
        state.counters["curl_s"] = curl;
        state.counters["lists_s"] = app.listsSeconds;
        state.counters["app_vs_curl"] = appSeconds / curl;
        state.counters["peak_MB"] = peakMegabytes();
    }
}
BENCHMARK(FirstDataRun)->Arg(2000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A store of the full content set, made once by a first data run.
App& storeApp()
{
    static BenchServer bench{ContentSet{}};
    static App app(bench.server().origin());
    static const bool ran = app.firstRun();
    Q_UNUSED(ran);
    return app;
}

void SaveStore(benchmark::State& state)
{
    ArticleManager& manager = (storeApp(), ArticleManager::instance());
    for (auto _ : state)
        benchmark::DoNotOptimize(manager.save());
    state.counters["bytes"] = double(AtomicFile::read(manager.local()).value_or(QByteArray()).size());
    state.counters["articles"] = double(manager.articles().size());
}
BENCHMARK(SaveStore)->Unit(benchmark::kMillisecond);

void LoadStore(benchmark::State& state)
{
    ArticleManager& manager = (storeApp(), ArticleManager::instance());
    for (auto _ : state) {
        ArticleManager reader;
        reader.restore(AtomicFile::read(manager.local()).value_or(QByteArray()));
        benchmark::DoNotOptimize(reader.articles().size());
    }
}
BENCHMARK(LoadStore)->Unit(benchmark::kMillisecond);

// Baselines: the store file's bytes written and read as one plain file.
void SaveStore_Baseline(benchmark::State& state)
{
    ArticleManager& manager = (storeApp(), ArticleManager::instance());
    const QByteArray bytes = AtomicFile::read(manager.local()).value_or(QByteArray());
    const QString path = manager.local() + ".baseline";
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        file.close();
    }
    QFile::remove(path);
    state.SetLabel("one file written");
}
BENCHMARK(SaveStore_Baseline)->Unit(benchmark::kMillisecond);

void LoadStore_Baseline(benchmark::State& state)
{
    ArticleManager& manager = (storeApp(), ArticleManager::instance());
    for (auto _ : state) {
        QFile file(manager.local());
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll().size());
    }
    state.SetLabel("one file read");
}
BENCHMARK(LoadStore_Baseline)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
