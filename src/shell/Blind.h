#pragma once

#include <QObject>

// The blank view: a view without content, and without data.
class Blind : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
};
