#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

// One running instance per user. The first start listens on a local socket that only its user
// can reach; a later start asks it to come forward and then ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // serverPath is the socket's full path; it must lie in a folder only this user can write.
    explicit SingleInstance(QString serverPath, QObject* parent = nullptr);

    // True when this is the first instance, which now listens. False when a running instance was
    // found and asked to come forward. A socket left behind by a crashed instance answers no one
    // and is taken over.
    bool claim();

    // The per-user socket path for the given instance name, in the user's private runtime folder.
    static QString serverPathFor(const QString& instanceName);

signals:
    void activationRequested();

private:
    bool askRunningInstance() const;
    void onNewConnection();

    QString m_serverPath;
    QLocalServer m_server;
};
