#pragma once

#include <QObject>
#include <QString>

#include <deque>

// Unpacks issue archives one after the other, each into the folder that holds it, then turns
// that temporary folder ("<id>_tmp") into the issue folder ("<id>").
class FileExtractor : public QObject {
    Q_OBJECT
public:
    static constexpr const char* START_EXTRACTION = "startZipExtraction";

    FileExtractor();
    static FileExtractor& instance();

    // Queues an archive; ignored when none is given or the file does not exist.
    void add(const QString& archive);
    bool busy() const { return !current_.isEmpty(); }

signals:
    void startZipExtraction(const QString& archive);
    // folder: the issue folder now in place.
    void completed(const QString& archive, const QString& folder);
    // The temporary folder has been removed.
    void failed(const QString& archive, const QString& error);

private:
    void next();
    void onFinished(int ticket, bool ok, const QString& error);
    bool putInPlace(const QString& folder, const QString& target);

    std::deque<QString> queue_;
    QString current_;
    QString target_;
    int ticket_ = -1;
};
