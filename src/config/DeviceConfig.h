#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <QList>

#include <optional>

// The one owner of the settings file (device_config.ini): every key with its
// group, type, default and range sits in keys(); a value read from the file
// is used only when it passes its key's check, otherwise the default is (and
// the file keeps what it says). A value is written alone, and only when a
// caller sets one that differs from the value in use. A path that is not a
// regular file (a FIFO, a device, a directory) is never opened: the
// defaults are used, a warning is logged, and nothing is written there.
// Keys are named "group/key" as QSettings does ("TCP/devicePort"). The file
// may say [General] for the group Qt writes as [%General]; both are read.
// Threading: lives on the thread that made it (the GUI thread in the
// program); the file is read in the constructor and reload(), written in
// setValue(). No locks.
class DeviceConfig : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QString fileName READ fileName CONSTANT)
    Q_PROPERTY(QString rtspIp READ rtspIp WRITE setRtspIp NOTIFY changed)
    Q_PROPERTY(QString deviceIp READ deviceIp WRITE setDeviceIp NOTIFY changed)
    Q_PROPERTY(int devicePort READ devicePort WRITE setDevicePort NOTIFY changed)
    Q_PROPERTY(int baudRate READ baudRate WRITE setBaudRate NOTIFY changed)
    Q_PROPERTY(int languageIndex READ languageIndex WRITE setLanguageIndex NOTIFY changed)
    Q_PROPERTY(QString updateServerAddress READ updateServerAddress WRITE setUpdateServerAddress NOTIFY changed)
    Q_PROPERTY(int updateServerPort READ updateServerPort WRITE setUpdateServerPort NOTIFY changed)
    Q_PROPERTY(QString bootloaderPort READ bootloaderPort WRITE setBootloaderPort NOTIFY changed)
    Q_PROPERTY(QString recordFolder READ recordFolder NOTIFY changed)
    Q_PROPERTY(bool healthOverlay READ healthOverlay WRITE setHealthOverlay NOTIFY changed)
    Q_PROPERTY(bool crosshair READ crosshair WRITE setCrosshair NOTIFY changed)

public:
    enum class Type { Int, Text };

    // One row of the key table. Text keys use defaultText, Int keys
    // defaultNumber and [min, max].
    struct Key
    {
        const char *group;
        const char *name;
        Type type;
        const char *defaultText;
        qint64 defaultNumber;
        qint64 min;
        qint64 max;

        QString path() const;
        QVariant defaultValue() const;
    };

signals:
    // Any value in use changed (the properties' notify signal).
    void changed();
    void valueChanged(const QString &key);

public:
    explicit DeviceConfig(const QString &fileName = defaultFileName(), QObject *parent = nullptr);

    static QString defaultFileName() { return QStringLiteral("device_config.ini"); }
    static const QList<Key> &keys();
    static const Key *find(const QString &key);

    QString fileName() const { return m_fileName; }
    // Why the file was not read, or empty when it was read or is absent.
    QString problem() const { return m_problem; }

    // The value in use for "group/key"; an unknown key gives an invalid
    // QVariant (0 or an empty text from the typed forms) and a warning.
    Q_INVOKABLE QVariant value(const QString &key) const;
    Q_INVOKABLE int intValue(const QString &key) const;
    Q_INVOKABLE QString textValue(const QString &key) const;
    Q_INVOKABLE int minimum(const QString &key) const;
    Q_INVOKABLE int maximum(const QString &key) const;
    // Stores `value` for `key` when it passes the key's check (a blank
    // text only where blank is the default) and differs from the value in use; writes it to the file at
    // once. True when the value in use changed.
    Q_INVOKABLE bool setValue(const QString &key, const QVariant &value);
    // Reads the file again (values a person edited in the meantime).
    void reload();

    QString rtspIp() const { return textValue(QStringLiteral("RTSP/rtspIp")); }
    void setRtspIp(const QString &v) { setValue(QStringLiteral("RTSP/rtspIp"), v); }
    QString deviceIp() const { return textValue(QStringLiteral("TCP/deviceIp")); }
    void setDeviceIp(const QString &v) { setValue(QStringLiteral("TCP/deviceIp"), v); }
    int devicePort() const { return intValue(QStringLiteral("TCP/devicePort")); }
    void setDevicePort(int v) { setValue(QStringLiteral("TCP/devicePort"), v); }
    int baudRate() const { return intValue(QStringLiteral("COM/baudRate")); }
    void setBaudRate(int v) { setValue(QStringLiteral("COM/baudRate"), v); }
    int languageIndex() const { return intValue(QStringLiteral("General/languageIndex")); }
    void setLanguageIndex(int v) { setValue(QStringLiteral("General/languageIndex"), v); }
    QString updateServerAddress() const { return textValue(QStringLiteral("Update/serverAddress")); }
    void setUpdateServerAddress(const QString &v) { setValue(QStringLiteral("Update/serverAddress"), v); }
    int updateServerPort() const { return intValue(QStringLiteral("Update/serverPort")); }
    void setUpdateServerPort(int v) { setValue(QStringLiteral("Update/serverPort"), v); }
    QString bootloaderPort() const { return textValue(QStringLiteral("Update/bootloaderPort")); }
    void setBootloaderPort(const QString &v) { setValue(QStringLiteral("Update/bootloaderPort"), v); }

    // Where local recordings and snapshots go: Record/folder, or when that is
    // blank a "recordings" folder in the data directory (by default the
    // settings file's own folder).
    QString recordFolder() const;
    // The program's data directory (the start-up's choice, see ConfigLocation):
    // the user's data folder when the settings live in the user's config folder.
    void setDataDirectory(const QString &directory) { m_dataDirectory = directory; }
    bool healthOverlay() const { return intValue(QStringLiteral("Record/healthOverlay")) != 0; }
    void setHealthOverlay(bool on) { setValue(QStringLiteral("Record/healthOverlay"), on ? 1 : 0); }
    bool crosshair() const { return intValue(QStringLiteral("Display/crosshair")) != 0; }
    void setCrosshair(bool on) { setValue(QStringLiteral("Display/crosshair"), on ? 1 : 0); }

private:
    // Empty when `path` may be read and written (a regular file, or none).
    static QString pathProblem(const QString &path);
    static QVariant checked(const Key &key, const QVariant &raw);
    static std::optional<QVariant> accepted(const Key &key, const QVariant &value);
    void write(const Key &key, const QVariant &value);

    QString m_fileName;
    QString m_dataDirectory;
    QString m_problem;
    // The values in use, in the order of keys().
    QVariantList m_values;
};
