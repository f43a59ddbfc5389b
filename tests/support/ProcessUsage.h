#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

// What this process holds, read from /proc/self: its threads, open file
// descriptors and resident memory, for the tests that repeat an operator's
// action and require nothing to stay behind.
// Threading: any thread; reads only /proc.
struct ProcessUsage
{
    int threads = 0;
    int fds = 0;
    qint64 rssKiB = 0;

    static ProcessUsage now()
    {
        ProcessUsage u;
        u.threads = int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
        u.fds = int(QDir(QStringLiteral("/proc/self/fd"))
                        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                        .size());
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (statm.open(QIODevice::ReadOnly))
            u.rssKiB = statm.readAll().split(' ').value(1).toLongLong() * 4;
        return u;
    }

    // "threads a -> b, fds a -> b, RSS a -> b KiB", for the test's output.
    static QByteArray change(const ProcessUsage &before, const ProcessUsage &after)
    {
        return QStringLiteral("threads %1 -> %2, fds %3 -> %4, RSS %5 -> %6 KiB (%7)")
            .arg(before.threads).arg(after.threads).arg(before.fds).arg(after.fds)
            .arg(before.rssKiB).arg(after.rssKiB).arg(after.rssKiB - before.rssKiB)
            .toUtf8();
    }

    // Nothing stayed behind: the same threads, no more descriptors, and
    // resident memory grown by less than `rssBoundKiB` (allocator slack).
    static bool flat(const ProcessUsage &before, const ProcessUsage &after, qint64 rssBoundKiB)
    {
        return after.threads == before.threads && after.fds <= before.fds
            && after.rssKiB - before.rssKiB < rssBoundKiB;
    }
};
