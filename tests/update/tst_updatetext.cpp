/*
 * Checks how UpdateText renders its two kinds of text: fixed reasons with values, and translated
 * source texts. The data functions build the rows, and each test renders one row with no
 * translator, then with m_english installed, then without it again. The translator is shared by
 * all rows, so it has to be removed after use or later rows would render in English.
 */
#include "UpdateText.h"

#include <QRegularExpression>
#include <QTest>
#include <QTranslator>

// Every reason of the firmware update's texts: its English is the log line
// it always was, the operator sees it in Chinese, and with the English
// translation loaded exactly the English again. A text kept as its own
// source (the online update's) renders in the language loaded when shown.
class TestUpdateText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void renderings_data();
    void renderings();
    void translatedForm_data();
    void translatedForm();

private:
    // Loaded once and installed only around the checks that need it. It is a member because
    // QCoreApplication keeps just a pointer to an installed translator.
    QTranslator m_english;
};


void TestUpdateText::initTestCase()
{
    // If this fails, Qt Test runs none of the test functions, so a missing resource does not show
    // up as many wrong texts.
    QVERIFY(m_english.load(QStringLiteral(":/i18n/podscope_en.qm")));
}

void TestUpdateText::renderings_data()
{
    // The reason travels as an int and is cast back in renderings(), so the enum needs no metatype
    // of its own for the table.
    QTest::addColumn<int>("reason");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("abort");
    QTest::addColumn<QString>("english");
    // `abort` says whether the row goes through asAbort(); `english` must then include the prefix,
    // as it is compared whole.
    const auto row = [](const char *tag, UpdateText::Reason reason, const QStringList &args, bool abort,
                        const char *english) {
        QTest::newRow(tag) << int(reason) << args << abort << QString::fromUtf8(english);
    };
    const QString fw = QStringLiteral("/tmp/fw.bin");
    row("success", UpdateText::Success, {}, false, "Transfer complete successfully!");
    row("busy", UpdateText::Busy, {}, false, "Transfer already in progress");
    row("no file", UpdateText::NoFile, {}, false, "Please select firmware file first!");
    row("no handshake", UpdateText::NoHandshake, {}, false,
        "No bootloader handshake answer configured: set handshakeAnswer in group [Update] of device_config.ini");
    row("port open", UpdateText::PortOpenFailed, {"/dev/ttyUSB0", "Permission denied"}, false,
        "Failed to open serial port! /dev/ttyUSB0: Permission denied");
    row("cancelled", UpdateText::Cancelled, {}, true, "Transfer Abort: Cancelled");
    row("port lost", UpdateText::PortLost, {"Input/output error"}, true,
        "Transfer Abort: Serial port disconnected: Input/output error");
    row("newboot", UpdateText::TimeoutNewBoot, {}, true, "Transfer Abort: Timeout: waiting for 'NEWBOOT'");
    row("handshake", UpdateText::TimeoutBootAnswer, {}, true, "Transfer Abort: Timeout: waiting for the handshake reply");
    row("put", UpdateText::TimeoutCrcRequest, {}, true, "Transfer Abort: Timeout: waiting for 'C' after 'put'");
    row("header", UpdateText::TimeoutDataStart, {}, true, "Transfer Abort: Timeout: waiting for 'C' after the header");
    row("nak", UpdateText::TimeoutEotNak, {}, true, "Transfer Abort: Timeout: waiting for 'NAK'");
    row("ack", UpdateText::TimeoutEotAck, {}, true, "Transfer Abort: Timeout: waiting for 'ACK'");
    row("null header", UpdateText::TimeoutNullHeaderRequest, {}, true, "Transfer Abort: Timeout: waiting for 'C'");
    row("second ack", UpdateText::TimeoutNullHeaderAck, {}, true, "Transfer Abort: Timeout: waiting for second 'ACK'");
    row("success line", UpdateText::TimeoutSuccess, {}, true, "Transfer Abort: Timeout: waiting for 'success'");
    row("retries", UpdateText::RetryLimit, {}, true, "Transfer Abort: Retry limit reached");
    row("unexpected", UpdateText::UnexpectedResponse, {"0x3f"}, true, "Transfer Abort: Unexpected response: 0x3f");
    row("empty", UpdateText::FileEmpty, {}, true, "Transfer Abort: File is empty");
    // The limit 67108864 is 64 * 1024 * 1024. This text takes the size and the limit, the next one
    // only the limit, so the number of values has to match the reason.
    row("too large", UpdateText::FileTooLarge, {"70000000", "67108864"}, true,
        "Transfer Abort: File is too large (70000000 bytes, at most 67108864)");
    row("too long", UpdateText::FileTooLong, {"67108864"}, true,
        "Transfer Abort: File is too large (more than 67108864 bytes)");
    row("name", UpdateText::NameDoesNotFit, {"xxxx"}, true,
        "Transfer Abort: File name and size do not fit the YModem header: xxxx");
    row("cannot open", UpdateText::CannotOpen, {fw, "No such file or directory"}, true,
        "Transfer Abort: Cannot open firmware file /tmp/fw.bin: No such file or directory");
    row("cannot read", UpdateText::CannotRead, {fw, "Input/output error"}, true,
        "Transfer Abort: Cannot read firmware file /tmp/fw.bin: Input/output error");
    row("directory", UpdateText::NotRegularDirectory, {"/tmp"}, true, "Transfer Abort: Not a regular file (a directory): /tmp");
    row("fifo", UpdateText::NotRegularFifo, {fw}, true, "Transfer Abort: Not a regular file (a FIFO): /tmp/fw.bin");
    row("device", UpdateText::NotRegularDevice, {"/dev/zero"}, true,
        "Transfer Abort: Not a regular file (a device): /dev/zero");
    row("socket", UpdateText::NotRegularSocket, {fw}, true, "Transfer Abort: Not a regular file (a socket): /tmp/fw.bin");
    row("other", UpdateText::NotRegularOther, {fw}, true,
        "Transfer Abort: Not a regular file (not a regular file): /tmp/fw.bin");
    // The same reason as the row "empty", but without the prefix: that comes from asAbort() and
    // not from the reason.
    row("refusal without the abort", UpdateText::FileEmpty, {}, false, "File is empty");
    // Values go in as they are, even ones that look like a place holder.
    row("place holders in a value", UpdateText::CannotOpen, {"/tmp/%2%1.bin", "%1"}, true,
        "Transfer Abort: Cannot open firmware file /tmp/%2%1.bin: %1");
}

void TestUpdateText::renderings()
{
    QFETCH(int, reason);
    QFETCH(QStringList, args);
    QFETCH(bool, abort);
    QFETCH(QString, english);
    UpdateText text(UpdateText::Reason(reason), args);
    // asAbort() returns the changed text, so the result must be assigned.
    if (abort)
        text = text.asAbort();
    QCOMPARE(text.english(), english);

    // No translator is installed here, so this is the text in its source language.
    const QString chinese = text.text();
    // One character from U+4E00 to U+9FFF is enough. It catches a reason that has no Chinese text
    // and shows its English instead.
    QVERIFY2(chinese.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))), qPrintable(chinese));
    // Values must appear unchanged in the Chinese too; rows without values skip the loop. as_const
    // keeps the range-for from detaching the list.
    for (const QString &arg : std::as_const(args))
        QVERIFY2(chinese.contains(arg), qPrintable(chinese));
    // Compared with the flag, so it works both ways: an abort must have the prefix and a plain
    // refusal must not.
    QCOMPARE(chinese.startsWith(QStringLiteral("传输中止")), abort);

    QVERIFY(QCoreApplication::installTranslator(&m_english));
    // Rendered into a local and compared only after the translator is gone: a failing QCOMPARE
    // returns at once and would otherwise leave it installed for the next rows.
    const QString translated = text.text();
    QVERIFY(QCoreApplication::removeTranslator(&m_english));
    QCOMPARE(translated, english);
    // The same object gives Chinese again, so text() must not hold on to an earlier rendering.
    QCOMPARE(text.text(), chinese);
}

void TestUpdateText::translatedForm_data()
{
    // Holds the UpdateText itself and not a string: the object is made here, before any translator
    // is installed, and rendered later in either language.
    QTest::addColumn<UpdateText>("text");
    QTest::addColumn<QString>("chinese");
    QTest::addColumn<QString>("english");
    // The translation context. A .qm lookup goes by context and source text together, so both must
    // match the entry in the translation.
    const char *const Machine = "OnlineRelayMachine";
    QTest::newRow("no values") << UpdateText::translated(Machine, "应答超时") << QStringLiteral("应答超时")
                               << "No answer in time";
    // Three values in one pass: a place holder inside the port name stays.
    QTest::newRow("port and chunks")
        << UpdateText::translated(Machine, "串口 %1 发送固件 %2-%3", {"/dev/pts/%2", "7", "9"})
        << QStringLiteral("串口 /dev/pts/%2 发送固件 7-9") << "Serial port /dev/pts/%2: sending firmware 7-9";
    // The value is itself a translatable text, with a context of its own. It has to stay one until
    // rendering; turned into a string here, it would leave a Chinese tail in the English line.
    QTest::newRow("inner text")
        << UpdateText::translated(Machine, "报文错误: %1",
                                  UpdateText::translated("NetPacketCutter", "报文头无效: %1", {"33aa55fc"}))
        << QStringLiteral("报文错误: 报文头无效: 33aa55fc") << "Bad packet: Invalid packet header: 33aa55fc";
    QTest::newRow("value at the end") << UpdateText::translated("OnlineUpdateControl", "使用端口:%1", {"/dev/ttyACM0"})
                                      << QStringLiteral("使用端口:/dev/ttyACM0") << "Using port: /dev/ttyACM0";
    // With no entry in the translation, the source is used and its values are still filled in, so
    // both columns hold the same text.
    QTest::newRow("not in the translation") << UpdateText::translated(Machine, "未知 %1", {"x"})
                                            << QStringLiteral("未知 x") << QStringLiteral("未知 x");
}

// The log and podflash keep the source; the screen follows the translation
// loaded at the time it renders.
void TestUpdateText::translatedForm()
{
    QFETCH(UpdateText, text);
    QFETCH(QString, chinese);
    QFETCH(QString, english);
    QCOMPARE(text.reason(), UpdateText::Translated);
    // In the port row, filling in one value at a time would go wrong: after "/dev/pts/%2" is in
    // place, the 7 would replace both %2 and give /dev/pts/7.
    QCOMPARE(text.text(), chinese);
    QVERIFY(QCoreApplication::installTranslator(&m_english));
    QCOMPARE(text.text(), english);
    // Asked while the English translation is installed: for this kind of text english() still
    // returns the source, here Chinese, whatever is loaded.
    QCOMPARE(text.english(), chinese);
    QVERIFY(QCoreApplication::removeTranslator(&m_english));
    QCOMPARE(text.text(), chinese);
    QVERIFY(text == UpdateText(text));
    // Both show the same characters at this point, yet they differ: equality must look beyond the
    // rendered text, since a verbatim text would not follow the language.
    QVERIFY(text != UpdateText::verbatim(chinese));
}

// Installing translators needs an application object; a QCoreApplication is enough, so the test
// runs without a display.
QTEST_GUILESS_MAIN(TestUpdateText)
#include "tst_updatetext.moc"
