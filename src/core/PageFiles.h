#pragma once

#include <QObject>
#include <QString>

// Where the writers of the files that pages read say that one was rewritten or removed, so the
// page on screen can show it without being left (the web view host listens).
class PageFiles : public QObject {
    Q_OBJECT
public:
    static PageFiles& instance();

    // path: the file's absolute path.
    void changed(const QString& path) { emit fileChanged(path); }

signals:
    void fileChanged(const QString& path);
};
