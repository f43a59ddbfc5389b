#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

class InterfaceLanguage;
class QQmlEngine;
class QQuickItem;

// The C++ side of the interface tests: publishes a controller double as
// `cMain` before any document loads, runs every test in a fresh working
// directory (so device_config.ini starts absent) and gives the tests a few
// file helpers as `testSupport`, including saving a window's picture for a
// person to look at.
// Threading: GUI thread only.
class QmlTestSupport : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString screenshotDir READ screenshotDir CONSTANT)

public:
    QmlTestSupport();

    QString screenshotDir() const;

    // Files in the working directory (device_config.ini and the like).
    Q_INVOKABLE bool fileExists(const QString &name) const;
    Q_INVOKABLE QString readFile(const QString &name) const;
    Q_INVOKABLE bool writeFile(const QString &name, const QString &text) const;
    Q_INVOKABLE bool removeFile(const QString &name) const;
    // The absolute path of `name` there.
    Q_INVOKABLE QString filePath(const QString &name) const { return m_workDir.filePath(name); }
    // A key of an INI file read back the way the program's settings read it;
    // undefined when absent.
    Q_INVOKABLE QVariant iniValue(const QString &name, const QString &key) const;
    // Saves what `item`'s window shows as screenshotDir/<name>.png and
    // returns the path ("" on failure).
    Q_INVOKABLE QString saveWindow(QQuickItem *item, const QString &name) const;
    // A settings service on the working directory's device_config.ini, read
    // now (each window of a test gets its own).
    Q_INVOKABLE QObject *newDeviceConfig() const;
    // The interface's languages (InterfaceLanguage) of this test file.
    Q_INVOKABLE QObject *languages() const;
    // The controller's capability table for `model`, for the double.
    Q_INVOKABLE QVariantMap capabilitiesOf(const QString &model) const;

public slots:
    void qmlEngineAvailable(QQmlEngine *engine);

private:
    QTemporaryDir m_workDir;
    QPointer<InterfaceLanguage> m_language;
};
