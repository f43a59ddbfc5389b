/*
 * Checks, row by row, how the address from a file dialog or typed by hand becomes a local path:
 * prefix, drive letters, percent escapes and plain paths.
 */
#include "FirmwareFile.h"

#include <QTest>

// The local path of the firmware file dialog's address.
class TestFirmwareFile : public QObject
{
    Q_OBJECT

private slots:
    void pathFromUrl_data();
    void pathFromUrl();
};

void TestFirmwareFile::pathFromUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("path");
    QTest::newRow("drive letter") << "file:///C:/firmware/fw.bin" << "C:/firmware/fw.bin";
    QTest::newRow("lower drive") << "file:///d:/fw.bin" << "d:/fw.bin";
    QTest::newRow("posix path keeps its slash") << "file:///home/op/fw.bin" << "/home/op/fw.bin";
    QTest::newRow("escaped characters") << "file:///home/op/fw%20v2%E5%9B%BA.bin" << "/home/op/fw v2固.bin";
    QTest::newRow("typed path") << "/opt/fw.bin" << "/opt/fw.bin";
    QTest::newRow("typed drive path") << "C:/fw.bin" << "C:/fw.bin";
    // "%.b" is no pair of hex digits, so there is nothing to decode.
    QTest::newRow("broken escape stays") << "file:///tmp/100%.bin" << "/tmp/100%.bin";
    // Here the escape is well formed, but the byte FF never occurs in UTF-8, so the text is kept
    // as written.
    QTest::newRow("escape that is no UTF-8 stays") << "file:///tmp/%FF.bin" << "/tmp/%FF.bin";
    QTest::newRow("a letter outside ASCII is no drive") << "file:///é:/fw.bin" << "/é:/fw.bin";
    // The space comes unescaped while "#" comes as %23; both must end up right.
    QTest::newRow("as the file chooser's folder model gives it") << "file:///tmp/chooser fw%231.bin"
                                                                 << "/tmp/chooser fw#1.bin";
    QTest::newRow("empty") << "" << "";
}

void TestFirmwareFile::pathFromUrl()
{
    QFETCH(QString, url);
    QTEST(FirmwareFile::pathFromUrl(url), "path");
}

QTEST_GUILESS_MAIN(TestFirmwareFile)
#include "tst_firmwarefile.moc"
