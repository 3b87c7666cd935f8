#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>

class QNetworkReply;

// Music tracks, ringtones and images offered by the download pages: fetched once into
// "downloads", music and ringtones copied where the device's player and settings find them.
// Items asked for while one is being fetched wait their turn.
class ItemDownloadManager : public QObject {
    Q_OBJECT
public:
    // Sounds and wallpapers are held in memory until written: far below 64 MiB.
    static constexpr qint64 ItemBytes = 64LL << 20;
    static constexpr int ItemDeadlineMs = 15 * 60 * 1000;

    ItemDownloadManager();
    static ItemDownloadManager& instance();

    void downloadItem(const QString& address);
    static QString folder();
    // The language key of the closing alert's text for a stored file name; empty for none.
    static QString messageKey(const QString& fileName);
    // The shared documents sub-folder a file goes to ("Music", "Ringtones"), or empty.
    static QString sharedFolder(const QString& fileName);

private:
    void next();
    void fetch(const QString& address, const QString& file);
    void onFinished();
    void finish(const QString& file);
    void fail(const QString& message);

    std::deque<QString> waiting_;
    QString file_; // the item being fetched; empty when idle
    QPointer<QNetworkReply> reply_;
};
