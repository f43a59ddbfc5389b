#pragma once

#include <QObject>

class CMain : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY connectionChanged)
    Q_PROPERTY(QString connectionType READ connectionType NOTIFY connectionTypeChanged)

public:
    explicit CMain(QObject *parent = nullptr) : QObject(parent) {}
    bool isConnected() const { return false; }
    QString connectionType() const { return QStringLiteral("Serial"); }

signals:
    void connectionChanged(bool connected);
    void connectionTypeChanged(const QString &type);
};
