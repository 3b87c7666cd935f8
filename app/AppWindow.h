#pragma once

#include <QObject>
#include <QQmlApplicationEngine>
#include <QString>

class HostOptions;
class QQuickWindow;

// The window of the app: loads Main.qml, reports the end of
// start-up and writes the screenshots the command line asks for.
class AppWindow : public QObject {
    Q_OBJECT
public:
    explicit AppWindow(const HostOptions& options);
    ~AppWindow() override;
    bool load(QString& error);
    QQuickWindow* window() const { return window_; }

private:
    void followSize();
    void watchStartup();
    void reportStartupMoments();
    void grabLater(const QString& file, int delayMs);
    void grab(const QString& file);
    void grabStartTab();
    bool startTabPictures() const;

    const HostOptions& options_;
    QQmlApplicationEngine engine_;
    QQuickWindow* window_ = nullptr;
    bool homeShown_ = false;
    bool startTabGrabbed_ = false;
};
