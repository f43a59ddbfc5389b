/*
 * Loads a file into memory up to a size limit and turns file URLs into local paths. read() opens
 * first and then examines the open descriptor, refusing whatever is not a regular file before
 * readAll() collects the bytes. Failures come back as an UpdateText in the result, with no data
 * beside it.
 */
#include "FirmwareFile.h"

#include <QFile>
#include <QStringDecoder>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

UpdateText::Reason kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return UpdateText::NotRegularDirectory;
    if (S_ISFIFO(mode))
        return UpdateText::NotRegularFifo;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return UpdateText::NotRegularDevice;
    if (S_ISSOCK(mode))
        return UpdateText::NotRegularSocket;
    return UpdateText::NotRegularOther;
}

// Reads `fd` to its end, at most `limit` bytes; false with `error` set otherwise.
bool readAll(int fd, qint64 limit, QByteArray &data, QString &error)
{
    constexpr qint64 Step = 256 * 1024;
    for (;;) {
        // One byte beyond the limit is asked for, to tell a full file from one too long. With
        // limit 1000, a file of 1000 bytes fills up and the next read of 1 byte returns 0, the
        // end; a longer one reaches 1001 and is refused. The room stays above zero, so a result of
        // 0 does mean the end.
        const qint64 room = qMin(Step, limit + 1 - qint64(data.size()));
        const qsizetype at = data.size();
        data.resize(at + room);
        const ssize_t got = ::read(fd, data.data() + at, size_t(room));
        // A signal interrupted the read before any data came; the unused room is taken back and
        // the read repeated.
        if (got < 0 && errno == EINTR) {
            data.resize(at);
            continue;
        }
        data.resize(at + qMax<ssize_t>(got, 0));
        if (got < 0) {
            error = systemText(errno);
            return false;
        }
        if (got == 0)
            return true;
        // `error` stays empty here, which is how read() tells a file that is too long from a
        // failed read.
        if (data.size() > limit)
            return false;
    }
}

} // namespace

namespace FirmwareFile {

Loaded read(const QString &path, qint64 limit)
{
    Loaded out;
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        out.error = UpdateText(UpdateText::CannotOpen, {path, systemText(errno)});
        return out;
    }
    struct stat info {};
    // Checking the descriptor rather than the path means the file examined is the one read, even
    // if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        out.error = UpdateText(kindOf(info.st_mode), {path});
        ::close(fd);
        return out;
    }
    QString readError;
    if (!readAll(fd, limit, out.data, readError)) {
        out.error = readError.isEmpty() ? UpdateText(UpdateText::FileTooLong, {QString::number(limit)})
                                        : UpdateText(UpdateText::CannotRead, {path, readError});
        out.data.clear();
    }
    ::close(fd);
    return out;
}

QString pathFromUrl(const QString &url)
{
    QString text = url;
    if (text.startsWith(QLatin1String("file://"))) {
        text = text.mid(7);
        const QByteArray raw = text.toUtf8();
        bool escapesOk = true;
        // One malformed escape leaves the whole text undecoded: in "/tmp/50%.bin" the "%" is
        // followed by ".b", so it is taken as part of the name. "/tmp/a%20b.bin" becomes "/tmp/a
        // b.bin".
        for (qsizetype i = raw.indexOf('%'); i >= 0 && escapesOk; i = raw.indexOf('%', i + 1)) {
            escapesOk = i + 2 < raw.size() && std::isxdigit(uchar(raw.at(i + 1)))
                        && std::isxdigit(uchar(raw.at(i + 2)));
        }
        if (escapesOk) {
            // Stateless makes a sequence cut off at the end count as an error instead of waiting
            // for more input. Bytes that are not UTF-8, such as "%FF", thus keep their escaped
            // form.
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString decoded = utf8(QByteArray::fromPercentEncoding(raw));
            if (!utf8.hasError())
                text = decoded;
        }
    }
    if (text.size() >= 3 && text.at(0) == QLatin1Char('/') && text.at(1).isLetter() && text.at(1).unicode() < 128
        && text.at(2) == QLatin1Char(':'))
        text.remove(0, 1);
    return text;
}

} // namespace FirmwareFile
