#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

#include <optional>

// Whole-file reads and writes. A write lands completely or not at all: a crash or a full
// disk never leaves a half-written file behind.
class AtomicFile {
public:
    // Creates missing parent folders. False when anything failed; the old file is then intact.
    static bool write(const QString& path, const QByteArray& bytes);
    static std::optional<QByteArray> read(const QString& path);
    // As write, but not forced to disk (that costs milliseconds per file) and skipped when the
    // file already holds these bytes: for files that the app makes again at every launch, such
    // as the working copy of the templates. FileReplacement does the same for a file made in parts.
    static bool replace(const QString& path, const QByteArray& bytes);
    // Streams from into a temporary file beside to and renames it over to: the old file stays
    // until the copy is whole. Like replace: not forced to disk, skipped when to already holds
    // the same bytes. For copies of files that the install folder keeps.
    static bool copy(const QString& from, const QString& to);
    // The rest of from into to, as copy streams it: false at a read error or a short write.
    static bool stream(QIODevice& from, QIODevice& to);

    // The call that forces a file to disk (fsync(2)). A test puts its own in to see that write
    // makes it and heeds its failure; returns the call it replaced.
    using SyncCall = int (*)(int fd);
    static SyncCall setSyncCall(SyncCall call);

private:
    friend class FileReplacement;
    enum Durability { ToDisk, InPageCache }; // forced to disk before the rename, or not
    static bool writeWhole(const QString& path, const QByteArray& bytes, Durability durability);
    static bool commit(class QTemporaryFile& file, const QString& path, Durability durability);
    static bool holds(const QString& path, const QByteArray& bytes);
};
