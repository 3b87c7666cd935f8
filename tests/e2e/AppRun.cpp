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
    for (const Json& line : lines())
        if (line.is_object() && line.value("dialog", "") == dialog && line.value("title", "") == title)
            return true;
    return false;
}

AppRun::Outcome AppRun::toEnd(const AppStorage& storage, double runFor,
    const std::function<void(const QProcess&)>& meanwhile)
{
    QProcess app;
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(TARVEL_APP, storage.arguments(runFor));
    if (meanwhile)
        meanwhile(app);
    Outcome outcome;
    if (!app.waitForFinished(int(runFor * 1000) + 60000)) {
        app.kill();
        app.waitForFinished();
        return outcome;
    }
    outcome.exitCode = app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1;
    outcome.output = app.readAllStandardOutput();
    return outcome;
}
