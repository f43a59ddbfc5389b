/*
 * Defines the two logging categories and the local-time prefix; a filter rule can switch on the
 * frame messages.
 */
#include "UpdateLog.h"

#include <QTime>

Q_LOGGING_CATEGORY(lcUpdate, "podscope.update")
Q_LOGGING_CATEGORY(lcUpdateFrames, "podscope.update.frames", QtWarningMsg)

namespace UpdateLog {

QString stamp()
{
    return QLatin1Char('[') + QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")) + QLatin1Char(']');
}

} // namespace UpdateLog
