#pragma once

#include "core/Json.h"

#include <QObject>

class AppCallCommands;

// The page commands of the newsstand and the download pages: "downloadMagazine" and
// "deleteMagazine" behind a confirmation, "downloadItem" at once.
class MagazineCommands : public QObject {
    Q_OBJECT
public:
    MagazineCommands();
    static MagazineCommands& instance();
    static void install(AppCallCommands& table);

    void askDownload(const Json& command);
    void askDelete(const Json& command);
    // Starts the download of the request the user confirmed last.
    void initMagazineDownload();

private:
    void onAlertClosed(int id, int button);
    void deleteConfirmed();

    Json pendingDownload_; // a later request replaces an earlier one, also under an open dialog
    Json pendingDelete_;
};
