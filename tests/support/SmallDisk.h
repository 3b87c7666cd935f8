#pragma once

#include <QString>
#include <QTemporaryDir>

// A small tmpfs mounted on a temporary folder for one test, so that writes can run out of
// space; unmounted when destroyed. Mounting needs root (CAP_SYS_ADMIN).
class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    QString error() const { return error_; }
    QString path() const { return folder_.path(); }
    qint64 freeBytes() const;
    // Takes the space with one file until only bytes are left; false when it cannot.
    bool fillLeaving(qint64 bytes);
    void freeSpace(); // removes the filling

private:
    QString filler() const { return path() + "/.filler"; }

    QTemporaryDir folder_;
    bool mounted_ = false;
    QString error_;
};
