#pragma once

#include "platform/Dialogs.h"

#include <QTextStream>

// Every dialog as one JSON line on stdout, answered at once (on the next event-loop pass)
// with the positive button, or the cancel button when answerYes is false.
class HeadlessDialogs : public Dialogs {
    Q_OBJECT
public:
    explicit HeadlessDialogs(bool answerYes);

    void showAlert(const Alert& alert) override;
    void showSheet(const QString& message, const QStringList& buttons) override;
    void showProgress(int id, const QString& title, const QString& message, ProgressStyle style) override;
    void updateProgress(int id, double fraction) override;
    void dismiss(int id) override;
    void dismissAll() override;
    void toast(const QString& message, bool longDuration = false) override;

private:
    int answerFor(int buttonCount) const;
    bool answerYes_;
};
