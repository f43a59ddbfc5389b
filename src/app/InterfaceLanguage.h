#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QQmlEngine;
class QTranslator;

// The interface's language: follows the engine's uiLanguage (which the main
// document sets from the settings file's language index), loads the translation of that
// language from the translations built into the program (":/i18n/
// podscope_<language>.qm") or from an added folder, and retranslates every
// qsTr() binding at once. Chinese, the interface's source language, needs no
// translation file. A new language needs only its .ts file: `languages` lists
// Chinese, English and then every other translation found, `names` each in
// its own words (the translation of "中文" in the context InterfaceLanguage).
// Threading: GUI thread, owned by the engine it serves.
class InterfaceLanguage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList languages READ languages NOTIFY languagesChanged)
    Q_PROPERTY(QStringList names READ names NOTIFY languagesChanged)

signals:
    void languagesChanged();

public:
    explicit InterfaceLanguage(QQmlEngine *engine);

    // Another folder searched (after the built-in translations) for
    // podscope_<language>.qm; the tests' pseudo-translation lives there.
    void addFolder(const QString &folder);
    // The translation file in use, "" for the source language.
    QString loadedFile() const;
    // Language codes in the order of the language list: "zh_CN", "en", the rest sorted.
    QStringList languages() const;
    QStringList names() const;

private:
    void follow();
    // The file of `language`'s translation, "" when there is none.
    QString fileOf(const QString &language) const;

    QQmlEngine *m_engine;
    QTranslator *m_translator;
    QStringList m_folders;
    QString m_loaded;
};
