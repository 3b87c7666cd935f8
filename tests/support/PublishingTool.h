#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The real tarvel-package over a demo server's data folder, as a studio publishes it: a key pair
// of its own, kept outside the served folder; every template folder packed into its archive; the
// package lists, the template archives and the magazine issues signed.
class PublishingTool {
public:
    PublishingTool(); // makes the key pair

    QString publicKey() const { return publicKey_; } // the build setting packageKey; empty when keygen failed
    // Publishes dataFolder in place, again after a change: the tool's complaints, empty when all went well.
    QString publish(const QString& dataFolder) const;
    // A published copy of the sample data, kept as long as this tool; empty when publishing failed.
    QString publishedSample();

private:
    // One run of the tool: its exit code and stderr.
    static std::pair<int, QString> run(const QStringList& args);

    QTemporaryDir keys_;
    QTemporaryDir sample_;
    QString publicKey_;
};
