/*
 * Runs the packaging tool as a child process: the constructor makes the key pair that publish()
 * signs with. publish() packs the templates before it signs, so the signing step finds the new
 * archives, and it collects complaints from failing steps instead of stopping at the first.
 * publishedSample() does the same to a copy of the sample data.
 */
#include "PublishingTool.h"

#include "TestFiles.h"

#include <QDir>
#include <QProcess>

std::pair<int, QString> PublishingTool::run(const QStringList& args)
{
    QProcess tool;
    tool.start(TARVEL_PACKAGE_TOOL, args);
    if (!tool.waitForFinished(30000))
        return {-1, "tarvel-package " + args.join(' ') + ": did not finish"};
    // After a crash exitCode() means nothing, so -1 stands in and the step counts as failed.
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1, QString::fromUtf8(tool.readAllStandardError())};
}

PublishingTool::PublishingTool()
{
    QProcess tool;
    tool.start(TARVEL_PACKAGE_TOOL, {"keygen", keys_.path()});
    if (tool.waitForFinished(30000) && tool.exitCode() == 0)
        publicKey_ = QString::fromLatin1(tool.readAllStandardOutput().trimmed());
}

QString PublishingTool::publish(const QString& dataFolder) const
{
    QString complaints;
    const auto step = [&](const QStringList& args) {
        const auto [code, err] = run(args);
        if (code != 0)
            complaints += "tarvel-package " + args.join(' ') + ": " + err;
    };
    const QString templates = dataFolder + "/app/templates", issues = dataFolder + "/magazines/issues";
    for (const QString& name : QDir(templates).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        step({"pack", templates + '/' + name, templates + '/' + name + ".zip"});
    const QString pem = keys_.path() + "/package-key.pem";
    QStringList sign = {"sign", "--key", pem};
    for (const QString& folder : {templates, issues})
        if (QDir(folder).exists())
            sign << "--archives" << folder;
    if (TestFiles::exists(dataFolder + "/package/package.json"))
        sign << dataFolder + "/package";
    // The first three entries are the command, --key and the key's path; a longer list means that
    // at least one folder was found to sign.
    if (sign.size() > 3)
        step(sign);
    if (TestFiles::exists(dataFolder + "/package/debug/package.json"))
        step({"sign", "--key", pem, dataFolder + "/package/debug"});
    return complaints;
}

QString PublishingTool::publishedSample()
{
    TestFiles::copyTree(TestFiles::sourcePath("server/data"), sample_.path());
    return publish(sample_.path()).isEmpty() ? sample_.path() : QString();
}
