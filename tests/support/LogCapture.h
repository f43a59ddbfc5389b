#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>

// Collects every Qt log line (from any thread) so a test can assert what the
// classes under test reported, while still printing them.
// Threading: the handler runs on whichever thread logs; s_mutex guards s_lines.
class LogCapture
{
public:
    LogCapture() { s_previous = qInstallMessageHandler(&LogCapture::handler); }
    ~LogCapture() { qInstallMessageHandler(s_previous); }

    static void clear()
    {
        QMutexLocker locker(&s_mutex);
        s_lines.clear();
    }
    static QStringList lines()
    {
        QMutexLocker locker(&s_mutex);
        return s_lines;
    }
    static int count(const QString &fragment)
    {
        QMutexLocker locker(&s_mutex);
        int n = 0;
        for (const QString &l : s_lines)
            n += l.contains(fragment) ? 1 : 0;
        return n;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &msg)
    {
        {
            QMutexLocker locker(&s_mutex);
            s_lines.append(msg);
        }
        if (s_previous)
            s_previous(type, context, msg);
        else
            fprintf(stderr, "%s\n", qPrintable(msg));
    }

    static inline QMutex s_mutex;
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};
