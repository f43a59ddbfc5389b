/*
 * Keeps the settings in memory as a list of checked values that runs parallel to the key table: a
 * row's position in the table is the index of its value. reload() fills the list from the file,
 * and the getters answer from it without touching the file again. setValue() goes the other way:
 * it finds the key, checks and compares the value, stores it, writes that one key and then
 * signals. A bad value from the file is replaced by the default, while a bad value from a caller
 * is refused.
 */
#include "DeviceConfig.h"

#include "ConfigLog.h"
#include "ConfigValue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <limits>

#include <sys/stat.h>

namespace {

using Type = DeviceConfig::Type;
// The widest range a row can use, because checked() and accepted() narrow the number to int after
// the range check.
constexpr qint64 IntMin = std::numeric_limits<int>::min();
constexpr qint64 IntMax = std::numeric_limits<int>::max();

// The pod's address until the operator names another.
#define POD_ADDRESS "192.168.1.10"

} // namespace

// Every key of the settings file. A new key is one row here (and one in the
// README's settings table, which a test compares with this one).
const QList<DeviceConfig::Key> &DeviceConfig::keys()
{
    // Built on the first call and constant from then on, so the pointers find() hands out stay
    // valid and can be turned into an index. Text rows need a non-null default text, since
    // accepted() reads its first character.
    static const QList<Key> table = {
        // group     key                type        text default                         number  min   max
        {"RTSP",   "rtspIp",          Type::Text, "rtsp://" POD_ADDRESS ":554/live0", 0,      0,    0},
        {"TCP",    "deviceIp",        Type::Text, POD_ADDRESS,                        0,      0,    0},
        {"TCP",    "devicePort",      Type::Int,  nullptr,                            2000,   1,    65535},
        {"COM",    "baudRate",        Type::Int,  nullptr,                            115200, 9600, 921600},
        // 0 Chinese, anything else English.
        {"General", "languageIndex",  Type::Int,  nullptr,                            0,      IntMin, IntMax},
        // The crosshair at the picture's centre.
        {"Display", "crosshair",      Type::Int,  nullptr,                            1,      0,    1},
        {"Update", "serverAddress",   Type::Text, "",                                 0,      0,    0},
        {"Update", "serverPort",      Type::Int,  nullptr,                            7003,   1,    65535},
        // A secret of the pod's bootloader: no built-in value, never logged.
        {"Update", "handshakeAnswer", Type::Text, "",                                 0,      0,    0},
        {"Update", "bootloaderPort",  Type::Text, "",                                 0,      0,    0},
        // Blank: "recordings" in the data directory (recordFolder()).
        {"Record", "folder",          Type::Text, "",                                 0,      0,    0},
        // The stream-health overlay; the frozen-picture warning shows regardless.
        {"Record", "healthOverlay",   Type::Int,  nullptr,                            0,      0,    1},
        // The gamepad: axes X Y Z R U (0 none, 1 yaw, 2 pitch, 3 zoom, 4
        // focus; invert 0 or 1), dead-zone and expo in percent, and the
        // function of each button (0 none .. 15 speed down).
        {"Joystick", "axisXFunction", Type::Int,  nullptr,                            1,      0,    4},
        {"Joystick", "axisYFunction", Type::Int,  nullptr,                            2,      0,    4},
        {"Joystick", "axisZFunction", Type::Int,  nullptr,                            0,      0,    4},
        {"Joystick", "axisRFunction", Type::Int,  nullptr,                            3,      0,    4},
        {"Joystick", "axisUFunction", Type::Int,  nullptr,                            3,      0,    4},
        {"Joystick", "axisXInvert",   Type::Int,  nullptr,                            0,      0,    1},
        {"Joystick", "axisYInvert",   Type::Int,  nullptr,                            0,      0,    1},
        {"Joystick", "axisZInvert",   Type::Int,  nullptr,                            0,      0,    1},
        {"Joystick", "axisRInvert",   Type::Int,  nullptr,                            1,      0,    1},
        {"Joystick", "axisUInvert",   Type::Int,  nullptr,                            0,      0,    1},
        {"Joystick", "deadZone",      Type::Int,  nullptr,                            10,     0,    50},
        {"Joystick", "expo",          Type::Int,  nullptr,                            30,     0,    100},
        {"Joystick", "button1Function", Type::Int, nullptr,                           1,      0,    15},
        {"Joystick", "button2Function", Type::Int, nullptr,                           2,      0,    15},
        {"Joystick", "button3Function", Type::Int, nullptr,                           3,      0,    15},
        {"Joystick", "button4Function", Type::Int, nullptr,                           4,      0,    15},
        {"Joystick", "button5Function", Type::Int, nullptr,                           8,      0,    15},
        {"Joystick", "button6Function", Type::Int, nullptr,                           7,      0,    15},
        {"Joystick", "button7Function", Type::Int, nullptr,                           12,     0,    15},
        {"Joystick", "button8Function", Type::Int, nullptr,                           13,     0,    15},
        {"Joystick", "button9Function", Type::Int, nullptr,                           15,     0,    15},
        {"Joystick", "button10Function", Type::Int, nullptr,                          14,     0,    15},
    };
    return table;
}

QString DeviceConfig::recordFolder() const
{
    const QString folder = textValue(QStringLiteral("Record/folder"));
    if (!folder.isEmpty())
        return folder;
    // The settings file's name may be relative, as the default one is; absoluteDir() resolves it
    // against the working directory. With the file in /home/pod and no data directory set, the
    // result is /home/pod/recordings.
    const QDir data = m_dataDirectory.isEmpty() ? QFileInfo(m_fileName).absoluteDir() : QDir(m_dataDirectory);
    return data.filePath(QStringLiteral("recordings"));
}

QString DeviceConfig::Key::path() const
{
    return QLatin1String(group) + QLatin1Char('/') + QLatin1String(name);
}

// Gives an int rather than a qint64, as checked() and accepted() do, so a value in use has the
// same type whether it came from the table, the file or a caller.
QVariant DeviceConfig::Key::defaultValue() const
{
    if (type == Type::Int)
        return int(defaultNumber);
    return QString::fromUtf8(defaultText);
}

// Compares the full path, case included, row by row. The pointer leads into the static table, so
// the caller does not own it.
const DeviceConfig::Key *DeviceConfig::find(const QString &key)
{
    for (const Key &k : keys()) {
        if (k.path() == key)
            return &k;
    }
    return nullptr;
}

// Reads the file at once, so that the list has an entry for each key before a getter can run.
// Nobody can be connected yet to hear the changed() this emits.
DeviceConfig::DeviceConfig(const QString &fileName, QObject *parent)
    : QObject(parent), m_fileName(fileName)
{
    reload();
}

QString DeviceConfig::pathProblem(const QString &path)
{
    struct stat st = {};
    // stat() looks at the path without opening it, since opening a FIFO could block. It follows
    // symbolic links, so a link to a regular file passes.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString(); // absent: defaults now, created by the first write
    if (S_ISREG(st.st_mode))
        return QString();
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("is a directory");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("is a FIFO");
    return QStringLiteral("is not a regular file");
}

// The check for values from the file, which always yields something usable. For TCP/devicePort the
// text " 8080 " gives 8080, while "70000" is above 65535 and gives the default 2000. A blank text
// counts as missing and gives the default too.
QVariant DeviceConfig::checked(const Key &key, const QVariant &raw)
{
    if (key.type == Type::Int) {
        if (const auto n = ConfigValue::integer(raw, key.min, key.max))
            return int(*n);
    } else if (const auto s = ConfigValue::text(raw)) {
        return *s;
    }
    return key.defaultValue();
}

// The check for values from a caller: it gives nothing instead of the default, so a refused value
// leaves the one in use alone. ConfigValue::text() does not serve here because it rejects a blank,
// and clearing a setting such as Update/serverAddress must be possible.
std::optional<QVariant> DeviceConfig::accepted(const Key &key, const QVariant &value)
{
    if (key.type == Type::Int) {
        if (const auto n = ConfigValue::integer(value, key.min, key.max))
            return int(*n);
        return std::nullopt;
    }
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString s = value.toString().trimmed();
    // A blank text only where blank is the default ("not configured").
    if (s.isEmpty() && *key.defaultText != '\0')
        return std::nullopt;
    return s;
}

// Builds the new list aside and puts it in place whole, so changed() comes at most once, and not
// at all when the file brings nothing new. valueChanged() is not emitted here; whoever listens
// only to that signal does not learn of a reload.
void DeviceConfig::reload()
{
    const QList<Key> &table = keys();
    QVariantList values;
    values.reserve(table.size());
    m_problem = pathProblem(m_fileName);
    if (!m_problem.isEmpty()) {
        qCWarning(lcConfig).noquote() << "settings file" << m_fileName << m_problem
                                      << "- not read, defaults in use";
        for (const Key &k : table)
            values.append(k.defaultValue());
    } else {
        QSettings ini(m_fileName, QSettings::IniFormat);
        for (const Key &k : table) {
            // An absent key gives an invalid QVariant and a text with an unquoted comma gives a
            // list; checked() turns both into the default.
            QVariant raw = ini.value(k.path());
            // Qt writes the group General as [%General]; a [General] written
            // by hand holds the file's ungrouped keys.
            if (!ini.contains(k.path()) && qstrcmp(k.group, "General") == 0)
                raw = ini.value(QLatin1String(k.name));
            values.append(checked(k, raw));
        }
    }
    const bool differs = values != m_values;
    // Replaced before the signal, so that handlers reading a property get the new value.
    m_values = values;
    if (differs)
        emit changed();
}

QVariant DeviceConfig::value(const QString &key) const
{
    const Key *k = find(key);
    if (!k) {
        qCWarning(lcConfig).noquote() << "no settings key" << key;
        return QVariant();
    }
    // The distance from the start of the table is the row's index: TCP/devicePort is the third
    // row, so its value is at 2.
    return m_values.at(int(k - keys().constData()));
}

int DeviceConfig::intValue(const QString &key) const
{
    return value(key).toInt();
}

QString DeviceConfig::textValue(const QString &key) const
{
    return value(key).toString();
}

// Text rows hold 0 for both limits, the same answer an unknown key gets, so the result has a
// meaning for Int keys only. Unlike value(), this logs no warning for an unknown key.
int DeviceConfig::minimum(const QString &key) const
{
    const Key *k = find(key);
    return k ? int(k->min) : 0;
}

int DeviceConfig::maximum(const QString &key) const
{
    const Key *k = find(key);
    return k ? int(k->max) : 0;
}

bool DeviceConfig::setValue(const QString &key, const QVariant &value)
{
    const Key *k = find(key);
    if (!k) {
        qCWarning(lcConfig).noquote() << "no settings key" << key;
        return false;
    }
    const std::optional<QVariant> next = accepted(*k, value);
    if (!next) {
        qCWarning(lcConfig).noquote() << "refused a value for" << key;
        return false;
    }
    const int index = int(k - keys().constData());
    // Compared after the check has trimmed and converted the value, so the current address with
    // blanks around it counts as unchanged. The comparison is with the value in use, not with the
    // file's text: if the file says 70000 for the port and 2000 is in use, setting 2000 writes
    // nothing.
    if (*next == m_values.at(index))
        return false;
    // Stored before the write and the signals: handlers see the new value, and it stays in use for
    // this run even when the write fails.
    m_values[index] = *next;
    write(*k, *next);
    emit valueChanged(key);
    emit changed();
    return true;
}

// Changes one key and leaves the file's other entries, including those that failed their check. A
// failure is only logged; setValue() still returns true.
void DeviceConfig::write(const Key &key, const QVariant &value)
{
    // Checked again: the path may have been replaced since it was read.
    const QString problem = pathProblem(m_fileName);
    if (!problem.isEmpty()) {
        qCWarning(lcConfig).noquote() << "settings file" << m_fileName << problem << "- not written";
        return;
    }
    QSettings ini(m_fileName, QSettings::IniFormat);
    // For the group General this lands in [%General], which reload() tries before a hand-written
    // [General], so the new value wins at the next read.
    ini.setValue(key.path(), value);
    // Forces the write now, so that the status read next tells whether it worked.
    ini.sync();
    if (ini.status() != QSettings::NoError)
        qCWarning(lcConfig).noquote() << "could not write" << key.path() << "to" << m_fileName;
}
