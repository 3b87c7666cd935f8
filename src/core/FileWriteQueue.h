#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>

// Writes files whole (AtomicFile::write, forced to disk) on a thread of its own, one after
// another in the order asked, so the last bytes asked for a path are the ones it keeps. A large
// store written on the UI thread held it for tens of milliseconds of page-cache work while the
// start page loaded. The destructor waits for what is still being written.
class FileWriteQueue : public QObject {
    Q_OBJECT
public:
    explicit FileWriteQueue(QObject* parent = nullptr);
    ~FileWriteQueue() override;

    // done, on this object's thread, is told whether the write landed; it is not called once
    // this object is gone.
    void write(const QString& path, QByteArray bytes, std::function<void(bool)> done = {});
    // Returns once every write asked for so far has ended (their done calls still to come).
    void waitForDone();

private:
    QThreadPool pool_;
};
