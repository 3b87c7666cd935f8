#pragma once

#include "platform/ZipExtractor.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A stand-in for the app's extractor: Info-ZIP's unzip in a child process, reporting back on the
// UI thread like the real one. It keeps the bytes of every archive it was given, and fails
// those the test names, as a damaged archive would.
class UnzipExtractor : public ZipExtractor {
public:
    int extract(const QString& archive, const QString& folder) override;

    QList<QByteArray> archives; // the bytes of each archive, in the order given
    QStringList damaged;        // file names reported as damaged
    int running = 0;
    int mostAtOnce = 0;

private:
    int next_ = 1;
};
