/*
 * Runs the app with a script of steps and collects what it prints. Steps builds the JSON array and
 * hands out indexes; run() writes the array to a temporary file, starts the app and gathers its
 * output into an Outcome. failure() and between() then find their place by the "scriptStep" lines,
 * whose index matches the one an adder returned.
 */
#include "WindowScript.h"

#include "TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

std::string WindowScript::Outcome::failure() const
{
    for (const Json& line : lines)
        if (line.value("event", "") == "scriptStep" && !line.value("ok", true))
            return "step " + line["index"].dump() + ": " + line.value("why", "");
    return exitCode == 0 ? std::string() : "the run ended with " + std::to_string(exitCode);
}

std::vector<Json> WindowScript::Outcome::between(int from, int to) const
{
    std::vector<Json> out;
    // The order of the tests below leaves out the lines of both end steps: between(2, 4) holds
    // what follows step 2's line, step 3's line included, up to step 4's. If `from` never reports,
    // the result is empty; if `to` never does, it runs to the last line.
    bool inside = from < 0;
    for (const Json& line : lines) {
        const bool step = line.value("event", "") == "scriptStep";
        if (step && line.value("index", -2) == to)
            break;
        if (inside)
            out.push_back(line);
        if (step && line.value("index", -2) == from)
            inside = true;
    }
    return out;
}

void WindowScript::Outcome::save(const QString& file) const
{
    QByteArray text;
    for (const Json& line : lines)
        text += JsonText::dump(line) + '\n';
    TestFiles::write(file, text + "--- stderr\n" + errors);
}

QString WindowScript::screenshotFolder(const QString& test)
{
    const QString folder = QCoreApplication::applicationDirPath() + "/window-screenshots/" + test;
    // Cleared first, so a picture from an earlier run can't pass for one of this run.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

WindowScript::Outcome WindowScript::run(const AppStorage& storage, const Json& steps, const QStringList& extra,
    const std::function<void(const Json&)>& onLine)
{
    QTemporaryDir folder;
    const QString script = folder.path() + "/script.json";
    TestFiles::write(script, JsonText::dump(steps, 1));

    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    app.setProcessEnvironment(env);
    app.start(TARVEL_APP, QStringList{"--script", script} + storage.windowArguments() + extra);
    Outcome outcome;
    QByteArray pending;
    QElapsedTimer clock;
    clock.start();
    // Output arrives in arbitrary pieces, so pending keeps an unfinished line until its newline
    // comes. Lines that aren't JSON are dropped.
    const auto read = [&] {
        pending += app.readAllStandardOutput();
        outcome.errors += app.readAllStandardError();
        for (int end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
            if (auto json = JsonText::parse(pending.left(end))) {
                outcome.lines.push_back(*json);
                if (onLine)
                    onLine(*json);
            }
        }
    };
    while (app.state() != QProcess::NotRunning && clock.elapsed() < LIMIT_MS) {
        // Waits at most 200 ms, so a silent app still gets its deadline checked.
        app.waitForReadyRead(200);
        read();
    }
    // Past the deadline exitCode keeps its -1.
    if (app.state() != QProcess::NotRunning) {
        app.kill();
        app.waitForFinished();
        read();
        return outcome;
    }
    // Picks up what was printed between the last read and the exit.
    read();
    outcome.exitCode = app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1;
    return outcome;
}

int Steps::add(Json step)
{
    steps_.push_back(std::move(step));
    return int(steps_.size()) - 1;
}

int Steps::waitFor(Json pattern, double timeoutSeconds)
{
    Json step{{"waitFor", std::move(pattern)}};
    // The timeout sits beside "waitFor", not inside the pattern; zero or less leaves it out.
    if (timeoutSeconds > 0)
        step["timeout"] = timeoutSeconds;
    return add(std::move(step));
}

int Steps::tapPage(const std::string& selector, double timeoutSeconds)
{
    Json step{{"tapPage", selector}};
    if (timeoutSeconds > 0)
        step["timeout"] = timeoutSeconds;
    return add(std::move(step));
}

int Steps::typePage(const std::string& selector, const std::string& text)
{
    return add({{"typePage", {{"selector", selector}, {"text", text}}}});
}
