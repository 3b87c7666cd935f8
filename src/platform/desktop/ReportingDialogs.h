#pragma once

#include "platform/Dialogs.h"

#include <memory>

// Dialogs that are shown by another Dialogs and reported on stdout as the headless stand-in
// reports them, with the button the user chose: a scripted window run reads like a headless one.
class ReportingDialogs : public Dialogs {
    Q_OBJECT
public:
    explicit ReportingDialogs(std::unique_ptr<Dialogs> shown);
    Dialogs& shown() const { return *shown_; }

    void showAlert(const Alert& alert) override;
    void showSheet(const QString& message, const QStringList& buttons) override;
    void showProgress(int id, const QString& title, const QString& message, ProgressStyle style) override;
    void updateProgress(int id, double fraction) override;
    void dismiss(int id) override;
    void dismissAll() override;
    void toast(const QString& message, bool longDuration = false) override;

private:
    std::unique_ptr<Dialogs> shown_;
};
