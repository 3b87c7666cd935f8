#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Whole-file reads and writes. A write lands completely or not at all: a crash or a full
// disk never leaves a half-written file behind.
class AtomicFile {
public:
    // Creates missing parent folders. False when anything failed; the old file is then intact.
    static bool write(const QString& path, const QByteArray& bytes);
    static std::optional<QByteArray> read(const QString& path);
    // Streams from into to the same way: the old file stays until the copy is whole.
    static bool copy(const QString& from, const QString& to);
};
