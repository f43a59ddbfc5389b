#pragma once

#include <QByteArray>
#include <QString>

#include "UpdateText.h"

// The firmware file the operator chose: the local path of the file dialog's
// address, and the file's bytes. Only a regular file is read (a FIFO or a
// device such as /dev/zero is refused before anything is read from it, and
// opening never waits for a writer); the size limit is counted while
// reading, not taken from what the file system reports.
// Threading: free functions without state; read() blocks on the file and
// belongs on a worker thread.
namespace FirmwareFile {

struct Loaded
{
    QByteArray data;
    UpdateText error; // empty when `data` is the whole file
};

// The whole file at `path`, or why not, at most `limit` bytes.
Loaded read(const QString &path, qint64 limit);

// The local path of a file address: "file://" goes and percent escapes are
// decoded (left as they are when they do not decode to UTF-8 text); the
// slash before a drive letter goes ("/C:/..." is "C:/..."). Anything else
// is returned as it is.
QString pathFromUrl(const QString &url);

} // namespace FirmwareFile
