#include "ControlLog.h"

#include "RepeatFolder.h"

#include <QCoreApplication>
#include <QTimer>

Q_LOGGING_CATEGORY(lcControl, "podscope.control")
Q_LOGGING_CATEGORY(lcControlReplies, "podscope.control.replies", QtInfoMsg)

namespace ControlLog {

namespace {

const QString UnparsedKey = QStringLiteral("收到未知数据:");
constexpr int UnparsedFirstFew = 3;
bool flushArmed = false;

void writeClosed()
{
    for (const RepeatFolder::Folded &f : unparsedFolder().takeClosed())
        qCDebug(lcControl).noquote() << f.text();
}

// The count of a window is written once it has closed, also when nothing
// follows the noise.
void armFlush()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (flushArmed || !app)
        return;
    flushArmed = true;
    QTimer::singleShot(unparsedFolder().windowMs(), app, [] {
        flushArmed = false;
        writeClosed();
        if (unparsedFolder().hasPending())
            armFlush();
    });
}

} // namespace

RepeatFolder &unparsedFolder()
{
    static RepeatFolder folder(UnparsedFirstFew);
    return folder;
}

void unparsed(const QByteArray &bytes)
{
    qCDebug(lcControlReplies).noquote() << UnparsedKey << QString::fromLatin1(bytes.toHex(' ').toUpper());
    writeClosed();
    if (unparsedFolder().admit(UnparsedKey, QtDebugMsg, bytes.size()))
        qCDebug(lcControl).noquote() << UnparsedKey << bytes.size() << "字节";
    else
        armFlush();
}

} // namespace ControlLog
