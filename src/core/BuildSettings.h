#pragma once

#include <QString>

// The settings a build ships with ("settings.json" of the install folder).
class BuildSettings {
public:
    struct CloudMessaging {
        QString senderId;
        QString projectNumber;
        QString projectId;
        QString apiKey;
    };

    QString server;  // data server, ends in "/"
    QString package; // template package server, ends in "/"
    QString forum;   // forum server, ends in "/"
    QString credentialPrefix; // stripped once from download addresses
    QString thumbnailHost;
    CloudMessaging cloudMessaging;
    QString packageKey; // base64 Ed25519 public key that downloaded template code is signed with

    static BuildSettings& instance();

    // Reads and checks the file; on failure error says which file and what is wrong.
    static bool load(const QString& path, BuildSettings& settings, QString& error);
    static bool parse(const QByteArray& text, BuildSettings& settings, QString& error);
};
