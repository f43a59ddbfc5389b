#include "InterfaceLanguage.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QQmlEngine>
#include <QTranslator>

namespace {
bool isSourceLanguage(const QString &language)
{
    return language.isEmpty() || language.startsWith(QLatin1String("zh"));
}
} // namespace

InterfaceLanguage::InterfaceLanguage(QQmlEngine *engine)
    : QObject(engine)
    , m_engine(engine)
    , m_translator(new QTranslator(this))
    , m_folders{QStringLiteral(":/i18n")}
{
    connect(engine, &QQmlEngine::uiLanguageChanged, this, &InterfaceLanguage::follow);
}

void InterfaceLanguage::addFolder(const QString &folder)
{
    m_folders.append(folder);
}

QString InterfaceLanguage::loadedFile() const
{
    return m_loaded;
}

void InterfaceLanguage::follow()
{
    const QString language = m_engine->uiLanguage();
    if (!m_loaded.isEmpty())
        QCoreApplication::removeTranslator(m_translator);
    m_loaded.clear();
    if (!isSourceLanguage(language)) {
        for (const QString &folder : std::as_const(m_folders)) {
            const QString file = folder + QStringLiteral("/podscope_") + language + QStringLiteral(".qm");
            if (QFileInfo::exists(file) && m_translator->load(file)) {
                QCoreApplication::installTranslator(m_translator);
                m_loaded = file;
                break;
            }
        }
    }
    m_engine->retranslate();
}
