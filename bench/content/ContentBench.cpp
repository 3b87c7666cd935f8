// The content store at three sizes in the core alone (no QML, no web engine; the start-up bench
// times the real app against curl): the first data run of a process against the demo server, the
// process's peak memory, the bytes written to the page files, and the store file's save and load
// against writing and reading the same bytes as one file. It guards the core's own growth with
// the articles (time and memory an article) and the store's format. Every run is a process of its
// own (this program started again with --one-run), so each peak and each first run start from
// nothing. Prints one JSON row
// per figure (see scripts/bench.sh); BENCH_RUNS (default 3) sets the runs of each set.
#include "ProcessMemory.h"
#include "DemoServerProcess.h"
#include "TestPlatform.h"

#include "content/ArticleManager.h"
#include "core/AtomicFile.h"
#include "core/Configuration.h"
#include "downloads/ContentDownloadManager.h"
#include "platform/desktop/QtScheduler.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

namespace {

// Three images an article; galleries and videos grow with the articles (one gallery of five
// images and 1.5 videos per ten articles), so every set asks for about 3.7 files an article.
// Feed items stay at 100: the store keeps no more.
constexpr int Sets[] = {100, 2000, 20000}; // articles
constexpr int Reference = 2000; // the set the goals are set for
constexpr int StoreRepetitions = 5;
// Two runs of one set differ by up to 20 % on a shared machine: growth an article within 1.3×
// counts as linear, a quadratic step (10× the articles) would show as several times.
constexpr double LinearTolerance = 1.3;

QStringList generatorArguments(int articles, const QString& folder)
{
    return {"--generate-content", "--out", folder, "--articles", QString::number(articles), "--images", "3",
        "--galleries", QString::number(articles / 10), "--videos", QString::number(articles * 3 / 20), "--feeditems",
        "100"};
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[(values.size() - 1) / 2];
}

double medianOf(const std::function<double()>& measure)
{
    std::vector<double> values;
    for (int i = 0; i < StoreRepetitions; ++i)
        values.push_back(measure());
    return median(values);
}

double msOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// ---- one run, in a process of its own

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
    bool firstRun(int timeoutMs)
    {
        ArticleManager& manager = ArticleManager::instance();
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        QObject::connect(&manager, &ArticleManager::datarunFinished, &loop,
            [&] { listsSeconds = double(clock.nsecsElapsed()) / 1e9; });
        bool queueDone = false, final = false;
        QObject::connect(&ContentDownloadManager::instance(), &ContentDownloadManager::queueCompleted, &loop,
            [&] { queueDone = true; });
        QObject::connect(&manager, &ArticleManager::pageFilesWritten, &loop, [&] {
            ++pageWrites;
            for (const char* name : {"/articles.json", "/social.json"})
                pageBytes += double(QFileInfo(manager.contentFolder() + name).size());
            if (queueDone) {
                final = true;
                loop.quit();
            }
        });
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        manager.init();
        loop.exec();
        seconds = double(clock.nsecsElapsed()) / 1e9;
        return final;
    }

    TestPlatform platform;
    double seconds = 0;
    double listsSeconds = 0; // until the four lists are merged and stored
    double pageBytes = 0;
    int pageWrites = 0;
};

int filesUnder(const QString& folder)
{
    int n = 0;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++n;
    return n;
}

Json storeFigures(ArticleManager& manager)
{
    const QByteArray bytes = AtomicFile::read(manager.local()).value_or(QByteArray());
    const QString plain = manager.local() + ".baseline";
    Json out;
    out["storeBytes"] = bytes.size();
    out["saveMs"] = medianOf([&] { return msOf([&] { manager.save(); }); });
    // The same bytes written as one file, forced to disk like the store.
    out["saveBaseMs"] = medianOf([&] {
        return msOf([&] {
            QSaveFile file(plain);
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
            file.commit();
        });
    });
    out["loadMs"] = medianOf([&] {
        return msOf([&] {
            ArticleManager reader;
            reader.restore(AtomicFile::read(manager.local()).value_or(QByteArray()));
        });
    });
    out["loadBaseMs"] = medianOf([&] { return msOf([&] { AtomicFile::read(plain); }); });
    QFile::remove(plain);
    return out;
}

int oneRun(const QString& dataFolder)
{
    DemoServerProcess server(dataFolder);
    if (!server.started())
        return 1;
    App app(server.origin());
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5"); // the peak starts again from the current size
    clear.close();
    if (!app.firstRun(900000))
        return 1;
    Json out{{"appS", app.seconds}, {"listsS", app.listsSeconds}, {"peakMB", double(ProcessMemory::kilobytes("VmHWM")) / 1024},
        {"pageBytes", app.pageBytes}, {"pageWrites", app.pageWrites},
        {"files", filesUnder(ArticleManager::instance().contentFolder() + "/images")}};
    const Json requests = server.requests().value("requests", Json::array());
    out["requests"] = int(std::count_if(requests.begin(), requests.end(), [](const Json& r) { return r["method"] == "GET"; }));
    out.update(storeFigures(ArticleManager::instance()));
    std::printf("%s\n", out.dump().c_str());
    return 0;
}

// ---- the sets, each run started as a process of its own

struct Runs {
    std::vector<Json> results;
    double medianOf(const char* key) const
    {
        std::vector<double> values;
        for (const Json& r : results)
            values.push_back(r[key].get<double>());
        return median(values);
    }
};

Runs runSet(int articles, int runs)
{
    QTemporaryDir data;
    QProcess generate;
    generate.start(TARVEL_DEMO_SERVER, generatorArguments(articles, data.path()));
    generate.waitForFinished(300000);
    Runs out;
    for (int i = 0; i < runs; ++i) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(QCoreApplication::applicationFilePath(), {"--one-run", data.path()});
        run.waitForFinished(1800000);
        const auto line = JsonText::parse(run.readAllStandardOutput().trimmed());
        if (run.exitCode() == 0 && line && line->is_object())
            out.results.push_back(*line);
        else
            std::fprintf(stderr, "bench-content: a run of %d articles did not end\n", articles);
    }
    return out;
}

void row(Json r)
{
    r["bench"] = "content";
    Json ordered;
    for (const char* key : {"bench", "figure", "median", "unit", "runs", "baseline", "baselineMedian", "ratio", "goal",
             "met", "note"})
        if (r.contains(key))
            ordered[key] = r[key];
    std::printf("%s\n", ordered.dump().c_str());
    std::fflush(stdout);
}

QString label(int articles) { return QLocale(QLocale::English).toString(articles); }

void rowsOf(int articles, const Runs& runs)
{
    const int n = int(runs.results.size());
    const std::string name = label(articles).toStdString() + " articles";
    const bool reference = articles == Reference;
    const Json& first = runs.results.front();
    const double app = runs.medianOf("appS") * 1e3;
    row({{"figure", "first data run in the core alone, " + name}, {"median", app}, {"unit", "ms"}, {"runs", n},
        {"note", QString("%1 requests, %2 files, lists merged and stored after %3 ms")
                     .arg(first["requests"].get<int>())
                     .arg(first["files"].get<int>())
                     .arg(runs.medianOf("listsS") * 1e3, 0, 'f', 0)
                     .toStdString()}});
    row({{"figure", "peak memory of the run in the core alone, " + name}, {"median", runs.medianOf("peakMB")},
        {"unit", "MB"}, {"runs", n}, {"note", "the process's VmHWM, Qt and the test platform included"}});
    row({{"figure", "bytes written to the page files, " + name}, {"median", runs.medianOf("pageBytes") / 1e6},
        {"unit", "MB"}, {"runs", n},
        {"note", QString("%1 writes of articles.json and social.json").arg(runs.medianOf("pageWrites")).toStdString()}});
    for (const auto& [what, key, base, baseLabel] :
        {std::tuple{"save", "saveMs", "saveBaseMs", "the same bytes as one file (QSaveFile)"},
            std::tuple{"load", "loadMs", "loadBaseMs", "the same bytes read as one file"}}) {
        const double ms = runs.medianOf(key), baseMs = runs.medianOf(base);
        Json r{{"figure", std::string(what) + " data.tvk, " + name}, {"median", ms}, {"unit", "ms"},
            {"runs", n * StoreRepetitions}, {"baseline", baseLabel}, {"baselineMedian", baseMs},
            {"ratio", ms / baseMs},
            {"note", QString("%1 MB").arg(first["storeBytes"].get<double>() / 1e6, 0, 'f', 1).toStdString()}};
        if (reference)
            r.update(Json{{"goal", "< 100 ms"}, {"met", ms < 100}});
        row(r);
    }
}

// Time and memory an article at the largest set against the reference set.
void growthRows(const std::map<int, Runs>& sets)
{
    const int large = *std::prev(std::end(Sets));
    if (!sets.count(large) || !sets.count(Reference))
        return;
    const auto perArticle = [&](int articles, const char* key) { return sets.at(articles).medianOf(key) / articles; };
    const double time = perArticle(large, "appS") / perArticle(Reference, "appS");
    const std::string sizes = label(large).toStdString() + " vs " + label(Reference).toStdString() + " articles";
    row({{"figure", "first data run in the core alone, time an article, " + sizes}, {"median", time}, {"unit", "×"},
        {"runs", int(sets.at(large).results.size())}, {"goal", "≤ 1.3× (close to linear)"},
        {"met", time <= LinearTolerance}});
    // Memory above what the smallest set needs, so the fixed start-up share does not count.
    const auto above = [&](int articles) { return sets.at(articles).medianOf("peakMB") - sets.begin()->second.medianOf("peakMB"); };
    const double memory = (above(large) / large) / (above(Reference) / Reference);
    row({{"figure", "peak memory in the core alone an article, " + sizes}, {"median", memory}, {"unit", "×"},
        {"runs", int(sets.at(large).results.size())}, {"goal", "≤ 1.3× (close to linear)"},
        {"met", memory <= LinearTolerance}, {"note", "above the 100-article run's peak"}});
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == "--one-run")
        return oneRun(args[2]);
    const int runs = std::max(1, qEnvironmentVariableIntValue("BENCH_RUNS") ?: 3);
    std::map<int, Runs> sets;
    for (const int articles : Sets) {
        Runs result = runSet(articles, runs);
        if (result.results.empty())
            return 1;
        rowsOf(articles, result);
        sets.emplace(articles, std::move(result));
    }
    growthRows(sets);
    return 0;
}
