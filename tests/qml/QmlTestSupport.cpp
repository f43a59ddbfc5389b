#include "QmlTestSupport.h"

#include "DeviceConfig.h"
#include "InterfaceLanguage.h"
#include "PodCapabilities.h"
#include "QmlTypes.h"
#include "ScreenshotDir.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>

QmlTestSupport::QmlTestSupport()
{
    QDir::setCurrent(m_workDir.path());
}

QString QmlTestSupport::screenshotDir() const
{
    return ::screenshotDir();
}

bool QmlTestSupport::fileExists(const QString &name) const
{
    return QFile::exists(m_workDir.filePath(name));
}

// An empty string means either an empty file or one that could not be opened; fileExists() tells a
// missing file apart.
QString QmlTestSupport::readFile(const QString &name) const
{
    QFile f(m_workDir.filePath(name));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

bool QmlTestSupport::writeFile(const QString &name, const QString &text) const
{
    QFile f(m_workDir.filePath(name));
    // write() returns -1 on error, so empty text, which writes 0 bytes, still counts as success.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

bool QmlTestSupport::removeFile(const QString &name) const
{
    const QString path = m_workDir.filePath(name);
    // A file that is already absent counts as removed, so a test can clean up without checking
    // first.
    return !QFile::exists(path) || QFile::remove(path);
}

QVariant QmlTestSupport::iniValue(const QString &name, const QString &key) const
{
    QSettings ini(m_workDir.filePath(name), QSettings::IniFormat);
    return ini.value(key);
}

QString QmlTestSupport::saveWindow(QQuickItem *item, const QString &name) const
{
    if (!item || !item->window())
        return QString();
    const QImage image = item->window()->grabWindow();
    const QString path = screenshotDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    return image.save(path) ? path : QString();
}

QObject *QmlTestSupport::newDeviceConfig() const
{
    // No parent: the script that asked owns it.
    return new DeviceConfig(DeviceConfig::defaultFileName());
}

QObject *QmlTestSupport::languages() const
{
    return m_language;
}

QVariantMap QmlTestSupport::capabilitiesOf(const QString &model) const
{
    return PodCapabilities(model).toVariantMap();
}

void QmlTestSupport::qmlEngineAvailable(QQmlEngine *engine)
{
    registerQmlTypes();
    // The built-in translations, and the pseudo-translation ("xx") that
    // shows which visible texts do not follow the language. Translators are
    // the application's: the previous test file's goes with its engine's
    // language, so each file starts in Chinese.
    delete m_language;
    // m_language is a QPointer: if the old object was already destroyed it reads null, and the
    // delete before this does nothing.
    m_language = new InterfaceLanguage(engine);
    m_language->addFolder(QStringLiteral(PODSCOPE_PSEUDO_QM_DIR));
    engine->rootContext()->setContextProperty(QStringLiteral("testSupport"), this);
    QQmlComponent double_(engine, QUrl::fromLocalFile(QStringLiteral(PODSCOPE_QML_TEST_DIR "/CMainDouble.qml")));
    QObject *cMain = double_.create();
    // create() gives null when the document cannot be loaded or built. Returning here leaves
    // testGamepad unpublished as well.
    if (!cMain) {
        qWarning().noquote() << double_.errorString();
        return;
    }
    // create() hands ownership to the caller; parenting the double to the engine ties its life to
    // the engine's.
    cMain->setParent(engine);
    engine->rootContext()->setContextProperty(QStringLiteral("cMain"), cMain);
    QQmlComponent gamepadDouble(engine, QUrl::fromLocalFile(QStringLiteral(PODSCOPE_QML_TEST_DIR "/GamepadDouble.qml")));
    QObject *gamepad = gamepadDouble.create();
    if (!gamepad) {
        qWarning().noquote() << gamepadDouble.errorString();
        return;
    }
    gamepad->setParent(engine);
    engine->rootContext()->setContextProperty(QStringLiteral("testGamepad"), gamepad);
}
