// Fuzzes what the firmware updates take from the operator and the disk:
// the firmware page's file address rule, the [Update] group of the settings
// file, the firmware file's reading and the serial update's name and size
// check. The first byte chooses which; the rest is the input.

#include "FirmwareFile.h"
#include "FuzzChecks.h"
#include "SerialUpdateMachine.h"
#include "UpdateSettings.h"
#include "YModem.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

using FuzzChecks::check;

// The static directory is made on the first call and shared by all later inputs in the process, so
// each run writes over the same few files instead of creating a directory of its own.
QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Truncation drops what a longer earlier input left in the file. The QFile closes on return, so
// the bytes are on disk before the caller has them read back.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

void fileAddress(const QByteArray &input)
{
    const QString url = QString::fromUtf8(input);
    const QString path = FirmwareFile::pathFromUrl(url);
    // The second form is a slash, one character and a colon, as in "/C:/fw.bin", where the leading
    // slash may go.
    if (!url.startsWith(QLatin1String("file://")) && !(url.size() >= 3 && url.at(0) == QLatin1Char('/')
                                                       && url.at(2) == QLatin1Char(':')))
        check(path == url, "an address without file:// or a drive changed");
    // Dropping a prefix or decoding an escape only shortens: "%41" is three characters and becomes
    // one.
    check(path.size() <= url.size(), "the path grew");
    // Escapes that decode are decoded: encoding the path again and reading it back gives it.
    const QString again = FirmwareFile::pathFromUrl(QStringLiteral("file://")
                                                    + QString::fromUtf8(path.toUtf8().toPercentEncoding("/:")));
    // The slash and colon stay unescaped so that they reach pathFromUrl as they stand in an
    // address. Paths with a colon in second place, such as "C:/fw.bin", are excused.
    check(again == path || (path.size() >= 3 && path.at(1) == QLatin1Char(':')), "decoding does not round-trip");
}

void updateGroup(const QByteArray &input)
{
    const QString path = workDir().filePath(QStringLiteral("device_config.ini"));
    check(writeFile(path, "[Update]\n" + input), "settings file written");
    const UpdateSettings s = UpdateSettings::load(path);
    // The input may leave the port out or give it as 0 or as text; load must still come back with
    // at least 1.
    check(s.serverPort >= 1, "server port 0");
    check(s.serverAddress == s.serverAddress.trimmed() && s.bootloaderPort == s.bootloaderPort.trimmed(),
          "settings text not trimmed");
}

void firmwareFile(const QByteArray &input)
{
    // The limit runs from 0 to 1020 in steps of 4. With a first byte of 2 it is 8: eight bytes of
    // content must come back whole, nine must give an error and no data. Empty input means limit 0
    // and an empty file, which must read without error.
    const qint64 limit = input.isEmpty() ? 0 : quint8(input.at(0)) * 4;
    const QByteArray content = input.mid(1);
    const QString path = workDir().filePath(QStringLiteral("fw.bin"));
    check(writeFile(path, content), "firmware file written");
    const FirmwareFile::Loaded loaded = FirmwareFile::read(path, limit);
    if (content.size() <= limit)
        check(loaded.error.isEmpty() && loaded.data == content, "a file within the limit not read whole");
    else
        check(!loaded.error.isEmpty() && loaded.data.isEmpty(), "a file over the limit read");
}

void nameAndSize(const QByteArray &input)
{
    const qint64 size = input.size() < 4 ? 1 : qint64(quint32(input.at(0)) << 16 | quint8(input.at(1))) + 1;
    const QString name = QString::fromUtf8(input.mid(2));
    // The cap keeps the array small, and the header below gets the same capped size.
    const UpdateText reason = SerialUpdateMachine::refusal(name, QByteArray(int(qMin<qint64>(size, 70000)), 'x'));
    if (!reason.isEmpty())
        return;
    const QByteArray header = YModem::headerBlock(name, int(qMin<qint64>(size, 70000)));
    // A block is 3 bytes of lead, 128 or 1024 of data and 2 of CRC, hence 133 or 1029; parseHeader
    // gets only the data.
    check(header.size() == 133 || header.size() == 1029, "a header that is no block");
    const YModem::HeaderInfo info = YModem::parseHeader(header.mid(3, header.size() - 5));
    check(info.ok && !info.isNull && info.fileName == name, "the header does not read back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Size 0 has to leave here, as data[0] is read below.
    if (size < 1 || size > 4096)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    switch (data[0] % 4) {
    case 0: fileAddress(input); break;
    case 1: updateGroup(input); break;
    case 2: firmwareFile(input); break;
    case 3: nameAndSize(input); break;
    }
    return 0;
}
