#pragma once

#include <QCoreApplication>
#include <QMetaType>
#include <QStringList>

#include <memory>

// What a firmware update tells: a reason and its values (a file name, a
// byte, a size) rather than a sentence. english() is the log's line (and
// podflash's), text() the same in the interface's language; a text kept
// as a reason is rendered again when the language changes. The online
// update's texts are kept as their own source (context, Chinese source,
// values): text() translates them when shown, english() is the source
// with its values, as their log and podflash always had them.
// Threading: a plain value.
class UpdateText
{
    Q_DECLARE_TR_FUNCTIONS(UpdateText)

public:
    enum Reason {
        None,     // nothing (an update started, nothing said yet)
        Verbatim, // args[0], already in the interface's language
        Translated, // context, source and args: see translated()
        Success,
        Busy,
        NoFile,
        NoHandshake,
        PortOpenFailed,   // port, system text
        Cancelled,
        PortLost,         // system text
        TimeoutNewBoot,
        TimeoutBootAnswer,
        TimeoutCrcRequest,
        TimeoutDataStart,
        TimeoutEotNak,
        TimeoutEotAck,
        TimeoutNullHeaderRequest,
        TimeoutNullHeaderAck,
        TimeoutSuccess,
        RetryLimit,
        UnexpectedResponse, // the byte as "0x3f"
        FileEmpty,
        FileTooLarge,       // size, limit
        FileTooLong,        // limit (counted while reading)
        NameDoesNotFit,     // file name
        CannotOpen,         // path, system text
        CannotRead,         // path, system text
        NotRegularDirectory, // path (for each kind of file that is not regular)
        NotRegularFifo,
        NotRegularDevice,
        NotRegularSocket,
        NotRegularOther,
        ReasonCount
    };

    UpdateText() = default;
    UpdateText(Reason reason, const QStringList &args = {}) : m_reason(reason), m_args(args) {}
    static UpdateText verbatim(const QString &text) { return UpdateText(Verbatim, {text}); }
    // `source` (a QT_TRANSLATE_NOOP literal of `context`, which both must
    // outlive the text) with up to three values for %1, %2, %3.
    static UpdateText translated(const char *context, const char *source, const QStringList &values = {});
    // The same with `inner`'s text, in the same language, as %1 and the
    // values after it.
    static UpdateText translated(const char *context, const char *source, const UpdateText &inner,
                                 const QStringList &values = {});

    // The same reason as the end of a transfer ("Transfer Abort: …").
    UpdateText asAbort() const;

    Reason reason() const { return m_reason; }
    const QStringList &args() const { return m_args; }
    bool isAbort() const { return m_abort; }
    bool isEmpty() const { return m_reason == None; }

    QString english() const;
    QString text() const;

    bool operator==(const UpdateText &other) const;
    bool operator!=(const UpdateText &other) const { return !(*this == other); }

private:
    QString fill(const QString &format, const QString &inner = QString()) const;
    QString translatedText(bool english) const;

    Reason m_reason = None;
    bool m_abort = false;
    QStringList m_args;
    const char *m_context = nullptr; // Translated only
    const char *m_source = nullptr;
    std::shared_ptr<const UpdateText> m_inner;
};

Q_DECLARE_METATYPE(UpdateText)
