#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Stands in for the desktop when a test lets QDesktopServices open addresses: it only notes them.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};
