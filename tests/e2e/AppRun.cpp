/*
 * Runs the app as a child process and returns its exit code and stdout, which the Outcome methods
 * parse anew on each call. toEnd() and withArguments() choose the arguments, time limit and stderr
 * handling, and run() does the work. It blocks until the process has ended or been killed.
 */
#include "AppRun.h"

std::vector<Json> AppRun::Outcome::lines() const
{
    std::vector<Json> out;
    for (const QByteArray& line : output.split('\n'))
        if (auto json = JsonText::parse(line))
            out.push_back(std::move(*json));
    return out;
}

bool AppRun::Outcome::printed(const std::string& dialog, const std::string& title) const
{
    // value() throws on JSON that is not an object, such as a bare number, so is_object() is
    // tested first.
    for (const Json& line : lines())
        if (line.is_object() && line.value("dialog", "") == dialog && line.value("title", "") == title)
            return true;
    return false;
}

QStringList AppRun::Outcome::steps() const
{
    QStringList names;
    for (const Json& line : lines())
        if (line.is_object() && line.value("event", "") == "step")
            names << JsonText::qt(line["name"]);
    return names;
}

AppRun::Outcome AppRun::toEnd(const AppStorage& storage, double runFor,
    const std::function<void(const QProcess&)>& meanwhile)
{
    // The run gets a minute of slack: 3 seconds give 3 * 1000 + 60000 = 63000 ms.
    return run(storage.arguments(runFor), int(runFor * 1000) + 60000, nullptr, meanwhile);
}

AppRun::Outcome AppRun::withArguments(const QStringList& arguments, QByteArray* errors)
{
    return run(QStringList{"--headless"} + arguments, 60000, errors, {});
}

AppRun::Outcome AppRun::run(const QStringList& arguments, int timeoutMs, QByteArray* errors,
    const std::function<void(const QProcess&)>& meanwhile)
{
    QProcess app;
    app.setProcessChannelMode(errors ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    app.start(TARVEL_APP, arguments);
    // The time limit starts counting only after meanwhile has returned.
    if (meanwhile)
        meanwhile(app);
    Outcome outcome;
    if (!app.waitForFinished(timeoutMs)) {
        app.kill();
        app.waitForFinished();
        return outcome;
    }
    outcome.exitCode = app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1;
    outcome.output = app.readAllStandardOutput();
    if (errors)
        *errors = app.readAllStandardError();
    return outcome;
}
