#pragma once

#include "core/Json.h"

#include <QObject>
#include <QString>

// One advertisement of the application data's "fullpage" list, with its files resolved in the
// content folder "images/adverts".
class AdItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(QString image READ image NOTIFY imageChanged)
    Q_PROPERTY(QString video READ video CONSTANT)
    Q_PROPERTY(QString target READ target CONSTANT)
    Q_PROPERTY(quint32 time READ time CONSTANT)
public:
    static constexpr const char* IMAGE = "adimage";
    static constexpr const char* VIDEO = "advideo";

    explicit AdItem(const Json& entry, QObject* parent = nullptr);

    QString type() const { return type_; }
    // Local paths; empty when the entry names no file, or a name that is not a plain file name.
    QString image() const { return image_; }
    QString video() const { return video_; }
    QString target() const { return target_; }
    quint32 time() const { return time_; }
    // An in-app destination ({action, id}) instead of target; null when there is none.
    const Json& data() const { return data_; }

signals:
    void imageChanged();

private:
    QString type_;
    QString image_;
    QString video_;
    QString target_;
    quint32 time_ = 0;
    Json data_;
};
