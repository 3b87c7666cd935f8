#pragma once

#include <QObject>
#include <QString>

#include <exception>

// The application root: turns the system's first events into the start-up chain, and runs
// the activation, deactivation and uncaught-error handlers.
class Main : public QObject {
    Q_OBJECT
public:
    Main(); // listens for deactivation from the start
    static Main& instance();

    // The window is there: the side menu takes 70 % of its width.
    void addedToStageHandler(double windowWidth);
    // Before any view exists: native services, disk check, one-time start. False when the app exits.
    bool preinitializeHandler();
    // The root's views exist: activation handling and the connectivity beacon start.
    void applicationCompleteHandler();
    void applicationActivated();
    void deactivateHandler();
    // An error that escaped an event handler: reported with source 0, never ends the app.
    void uncaughtHandler(std::exception_ptr error);

    // More than MINUMUM_SPACE megabytes free, then the one-time start; else the disk-full alert.
    void diskCheck();
    bool preinitDone() const { return preinitDone_; }

signals:
    // Each link of the chain as it is reached (the headless host prints them).
    void step(const QString& name);
    // An activation after start-up: a content data run starts at once.
    void datarunRequested();

private:
    // The parts of the application data and the first content completion go to their owners.
    void connectHandOuts();
    void preinit();
    // The advertisements from the application data; the first content on the device shows one.
    void connectAdvertisement();
    // The push service at the native services' start and its topics; the account and notification commands.
    void connectAccountsAndPush();
    void packageCompleted();
    // The launch's time on the network: the chain goes on with what it holds when it runs out.
    void connectLaunchBudget();
    // The start tab's page made under the advertisement, loaded once this launch's page files are written.
    void connectStartPage();

    bool preinitDone_ = false;
    bool packageConnected_ = false;
    bool activationAttached_ = false;
    bool diskAlertOpen_ = false;
    bool diskAlertListened_ = false;
    bool contentCompleted_ = false;
    bool startFilesWritten_ = false;
};
