#pragma once

#include <QCoreApplication>
#include <QMetaType>
#include <QStringList>

// What a firmware update tells: a reason and its values (a file name, a
// byte, a size) rather than a sentence. english() is the log's line (and
// podflash's), text() the same in the interface's language; a text kept
// as a reason is rendered again when the language changes. A text that
// comes already rendered (the online update's) is kept as it is.
// Threading: a plain value.
class UpdateText
{
    Q_DECLARE_TR_FUNCTIONS(UpdateText)

public:
    enum Reason {
        None,     // nothing (an update started, nothing said yet)
        Verbatim, // args[0], already in the interface's language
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

    // The same reason as the end of a transfer ("Transfer Abort: …").
    UpdateText asAbort() const;

    Reason reason() const { return m_reason; }
    const QStringList &args() const { return m_args; }
    bool isAbort() const { return m_abort; }
    bool isEmpty() const { return m_reason == None; }

    QString english() const;
    QString text() const;

    bool operator==(const UpdateText &other) const
    {
        return m_reason == other.m_reason && m_abort == other.m_abort && m_args == other.m_args;
    }
    bool operator!=(const UpdateText &other) const { return !(*this == other); }

private:
    QString fill(const QString &format) const;

    Reason m_reason = None;
    bool m_abort = false;
    QStringList m_args;
};

Q_DECLARE_METATYPE(UpdateText)
