/*
 * Keeps the installed translation in step with the QML engine's uiLanguage. Each change of that
 * property runs follow(), which swaps the translator and has the engine evaluate its texts again.
 * The choices on offer come from the podscope_*.qm files in the known folders; Chinese is the
 * language of the source texts and needs no file.
 */
#include "InterfaceLanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QQmlEngine>
#include <QTranslator>

namespace {
// A translation names its language by translating this.
const char *const kOwnName = QT_TRANSLATE_NOOP("InterfaceLanguage", "中文");

// An empty language counts as Chinese, and so does any code starting with zh; follow() loads no
// file for these.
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
    // Folders are searched in order, so a file in the built-in :/i18n wins over one of the same
    // name added here.
    m_folders.append(folder);
    emit languagesChanged();
}

QStringList InterfaceLanguage::languages() const
{
    QStringList found;
    for (const QString &folder : std::as_const(m_folders)) {
        const QStringList files = QDir(folder).entryList({QStringLiteral("podscope_*.qm")}, QDir::Files);
        // Cuts 9 characters of "podscope_" and 3 of ".qm": podscope_de.qm has 14, so 2 remain,
        // "de".
        for (const QString &file : files)
            found.append(file.mid(9, file.size() - 12));
    }
    found.removeDuplicates();
    // English has its fixed second place below, whether or not a file was found.
    found.removeAll(QStringLiteral("en"));
    found.sort();
    return QStringList{QStringLiteral("zh_CN"), QStringLiteral("en")} + found;
}

QStringList InterfaceLanguage::names() const
{
    QStringList names;
    // Follows the order of languages(), so an index means the same in both lists. A local
    // translator reads each file, leaving the installed one alone; without a name in the file, the
    // language code is shown.
    for (const QString &language : languages()) {
        QTranslator translator;
        const QString file = fileOf(language);
        const QString name = !file.isEmpty() && translator.load(file)
                                 ? translator.translate("InterfaceLanguage", kOwnName)
                                 : QString();
        names.append(name.isEmpty() ? (isSourceLanguage(language) ? QString::fromUtf8(kOwnName) : language) : name);
    }
    return names;
}

QString InterfaceLanguage::fileOf(const QString &language) const
{
    for (const QString &folder : std::as_const(m_folders)) {
        const QString file = folder + QStringLiteral("/podscope_") + language + QStringLiteral(".qm");
        if (QFileInfo::exists(file))
            return file;
    }
    return QString();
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
    // m_loaded is non-empty exactly while the translator is installed. If loading fails it stays
    // empty and the Chinese source texts show.
    m_loaded.clear();
    const QString file = isSourceLanguage(language) ? QString() : fileOf(language);
    if (!file.isEmpty() && m_translator->load(file)) {
        QCoreApplication::installTranslator(m_translator);
        m_loaded = file;
    }
    // Needed without a new file too: going back to Chinese must also refresh the texts.
    m_engine->retranslate();
}
