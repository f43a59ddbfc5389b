/*
 * Defines the online update's logging categories and a local-time stamp such as [09:05:07.042] for
 * log lines.
 */
#include "OnlineUpdateLog.h"

#include <QTime>

Q_LOGGING_CATEGORY(lcOnlineUpdate, "podscope.update")
Q_LOGGING_CATEGORY(lcOnlineUpdateFrames, "podscope.update.frames", QtWarningMsg)

namespace OnlineUpdateLog {

QString stamp()
{
    return QLatin1Char('[') + QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")) + QLatin1Char(']');
}

} // namespace OnlineUpdateLog
