#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <memory>

class QTemporaryFile;

// A file made again part by part, never whole in memory: each part is compared with the file in
// place, and only from the first difference on is the new file written, beside the old one and
// renamed over it at the end, as AtomicFile::replace does (not forced to disk). A file that comes
// out the same is left alone.
class FileReplacement {
public:
    explicit FileReplacement(const QString& path);
    ~FileReplacement();

    void append(QByteArrayView part);
    // True only when the file was written: false when it held these bytes already, or when
    // anything failed (the old file is then intact).
    bool finish();

private:
    bool matches(QByteArrayView part);
    void diverge();

    QString path_;
    QFile old_;
    qint64 matched_ = 0; // bytes of the old file that the parts so far repeat
    QByteArray compared_;
    std::unique_ptr<QTemporaryFile> new_;
    bool failed_ = false;
};
