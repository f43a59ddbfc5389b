// The simulator's logic without I/O: the command cutter, the frame decoder,
// the reply encoders and the pod's reactions, driven with a simulated clock.

#include "PodCommand.h"
#include "PodFrameCutter.h"
#include "PodFrames.h"
#include "PodReplyEncoder.h"
#include "PodSimulator.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

// Pieces as "S:hex;L:hex;B:hex;G:hex" for compact table rows.
QString render(const QList<PodFrameCutter::Piece> &pieces)
{
    QStringList parts;
    for (const PodFrameCutter::Piece &piece : pieces) {
        // Stays in the output if a kind is not handled below, so the row fails visibly.
        const char *tag = "?";
        switch (piece.kind) {
        case PodFrameCutter::Piece::ShortFrame: tag = "S"; break;
        case PodFrameCutter::Piece::LongFrame: tag = "L"; break;
        case PodFrameCutter::Piece::BadChecksum: tag = "B"; break;
        case PodFrameCutter::Piece::Garbage: tag = "G"; break;
        }
        parts << QString::fromLatin1(tag) + QLatin1Char(':') + QString::fromLatin1(piece.bytes.toHex().toUpper());
    }
    return parts.join(QLatin1Char(';'));
}

QByteArray shortFrame(quint8 command, quint8 function, int d1 = 0, int d2 = 0)
{
    // The helper supplies FF, address 01 and the checksum, which is the sum of the bytes after FF,
    // modulo 256. Command 00, function 04, D1 20 gives 01 + 04 + 20 = 25 (hex).
    return PodFrames::shortFrame(command, function, d1, d2);
}

// The sample state used by the encoder rows; every field differs from its default.
PodState sampleState()
{
    PodState state;
    state.laserDistance = 123.4;
    state.roll = -1.5;
    state.pitch = -90.0;
    state.yaw = 45.0;
    state.zoomStep = 3;
    state.tracking = true;
    state.targetLatitude = 10.0;
    state.targetLongitude = -10.0;
    state.targetAltitude = 1.9;
    state.zoomFactor = 4.0;
    state.recording = true;
    state.workMode = 2;
    state.planeLatitude = 22.5;
    state.planeLongitude = 113.95;
    state.planeAltitude = 170.0;
    state.planeYaw = -30.0;
    return state;
}

} // namespace

// Lets QTest carry the type in a data column and QFETCH read it back. The macro has to stand at
// global scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(PodState)
Q_DECLARE_METATYPE(PodReplyEncoder::TelemetryLayout)

class TestPodsimLogic : public QObject
{
    Q_OBJECT

private slots:
    // A slot ending in _data fills the table for the slot of the same name, which then runs once
    // per row.
    void cutter_data();
    void cutter();
    void decodeAndDescribe_data();
    void decodeAndDescribe();
    void telemetryEncoding_data();
    void telemetryEncoding();
    void configurationReplies();
    void modelTable();

    // From here on each test builds a fresh PodSimulator, and simulated time passes only through
    // advance(), so the results do not depend on how fast the machine is.
    void movesFollowSpeedUntilStopped();
    void yawWrapsAndPitchIsClamped();
    void zoomRunsUntilStoppedWithinItsSteps();
    void stateCommands_data();
    void stateCommands();
    void slewsToAnglesAndPoints();
    void laserAndTargetFollowTheLineOfSight();
    void queriesAnswerWithWhatWasSet();
    void rateAndLayoutChangeOnlyForValidValues();
    void splitCommandsAreJoinedPerSender();
};

void TestPodsimLogic::cutter_data()
{
    // Chunks are separated by "|" and fed one after the other.
    QTest::addColumn<QString>("chunks");
    // Flush applies to the last chunk only; it tells the cutter that nothing more will follow.
    QTest::addColumn<bool>("flush");
    QTest::addColumn<QString>("pieces");
    // What must still sit in the buffer after the last chunk, waiting for more bytes.
    QTest::addColumn<QByteArray>("pending");

    QTest::newRow("one short frame") << "FF010004200025" << false << "S:FF010004200025" << QByteArray();
    QTest::newRow("two in one read") << "FF010000000001FF011200000013" << false
                                     << "S:FF010000000001;S:FF011200000013" << QByteArray();
    QTest::newRow("short split over reads") << "FF0100|04|200025" << false << "S:FF010004200025" << QByteArray();
    // The third byte of a long frame is its whole length, 0A = 10 here, so the cutter can tell
    // that five bytes are still to come. The checksum covers all bytes before it, including EE.
    QTest::newRow("long split over reads") << "EE830A1805|110D2D1E01" << false << "L:EE830A1805110D2D1E01" << QByteArray();
    QTest::newRow("long then short in one read") << "EE84087CFCC201B5FF010060000061" << false
                                                 << "L:EE84087CFCC201B5;S:FF010060000061" << QByteArray();
    // Once the header is accepted, the length decides where the frame ends. An FF in the payload
    // must not start a short frame.
    QTest::newRow("FF inside a long payload") << "EE8408FFFF000078" << false << "L:EE8408FFFF000078" << QByteArray();
    QTest::newRow("garbage before a frame") << "0102ABFF010000000001" << false << "G:0102AB;S:FF010000000001" << QByteArray();
    // The bytes before the checksum sum to 25, not 99. The whole seven-byte candidate is reported
    // as one bad piece, and cutting resumes right behind it.
    QTest::newRow("bad short checksum, next frame kept") << "FF010004200099FF010000000001" << false
                                                         << "B:FF010004200099;S:FF010000000001" << QByteArray();
    QTest::newRow("bad long checksum, next frame kept") << "EE84087CFCC201B6FF010000000001" << false
                                                        << "B:EE84087CFCC201B6;S:FF010000000001" << QByteArray();
    // The byte after the first FF is not the address 01, so only that FF is dropped and the second
    // one gets its chance as a header.
    QTest::newRow("stray FF before a frame") << "FFFF010004200025" << false << "G:FF;S:FF010004200025" << QByteArray();
    // Neighbouring garbage bytes are gathered into one piece rather than reported one by one.
    QTest::newRow("FF with another address") << "FF020000000002FF010000000001" << false
                                             << "G:FF020000000002;S:FF010000000001" << QByteArray();
    // 0A is a telemetry type, not a command type. If its length 31 (49 bytes) were believed, the
    // cutter would wait for the rest and swallow the real command behind it.
    QTest::newRow("telemetry-like header is noise") << "EE0A31FF010000000001" << false
                                                    << "G:EE0A31;S:FF010000000001" << QByteArray();
    // Type 84 has a fixed length of 8, so a 9 rules the header out at once, without waiting for
    // the missing bytes.
    QTest::newRow("known type, wrong length") << "EE8409FF010000000001" << false
                                              << "G:EE8409;S:FF010000000001" << QByteArray();
    QTest::newRow("incomplete tail kept") << "0102FF0100" << false << "G:0102" << QByteArray::fromHex("FF0100");
    QTest::newRow("lone header kept") << "EE" << false << "" << QByteArray::fromHex("EE");
    // Type 82 with length 1C promises 28 bytes and only 10 are here. The short frame inside could
    // still be payload, so nothing is released yet.
    QTest::newRow("long candidate holds short frames back") << "EE821CFF010000000001" << false << ""
                                                            << QByteArray::fromHex("EE821CFF010000000001");
    // With no more bytes coming, the long header is a false start. It becomes garbage and the rest
    // is scanned again, which brings out the short frame.
    QTest::newRow("flush frees them") << "EE821CFF010000000001" << true << "G:EE821C;S:FF010000000001" << QByteArray();
    QTest::newRow("flush drops a partial frame") << "FF0100" << true << "G:FF0100" << QByteArray();
    QTest::newRow("empty") << "" << false << "" << QByteArray();
}

void TestPodsimLogic::cutter()
{
    QFETCH(QString, chunks);
    QFETCH(bool, flush);
    QFETCH(QString, pieces);
    QFETCH(QByteArray, pending);

    // One buffer lives through all chunks of a row, because it carries the unfinished bytes from
    // one feed to the next.
    QByteArray buffer;
    QList<PodFrameCutter::Piece> all;
    const QStringList parts = chunks.split(QLatin1Char('|'));
    for (int i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        // Flushing earlier would turn the first half of a split frame into garbage.
        all += PodFrameCutter::feed(buffer, QByteArray::fromHex(parts.at(i).toLatin1()), flush && last);
    }
    QCOMPARE(render(all), pieces);
    // Checking the leftover as well as the pieces also catches bytes that vanish without being
    // reported.
    QCOMPARE(buffer.toHex().toUpper(), pending.toHex().toUpper());
}

void TestPodsimLogic::decodeAndDescribe_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("text");

    // A short frame is FF, address, command, function, D1, D2 and checksum. Horizontal speed
    // travels in D1 and vertical speed in D2, so left reads 20 hex = 32 and up, in the next row,
    // reads 80 hex = 128.
    QTest::newRow("moveLeft: speed in D1") << QByteArray::fromHex("FF010004200025") << "moveLeft speed=32";
    QTest::newRow("moveUp: speed in D2") << QByteArray::fromHex("FF010008008089") << "moveUp speed=128";
    QTest::newRow("moveLeftUp") << QByteArray::fromHex("FF01000C20103D") << "moveLeftUp xspeed=32 yspeed=16";
    QTest::newRow("moveRightDown") << QByteArray::fromHex("FF01001205061E") << "moveRightDown xspeed=5 yspeed=6";
    QTest::newRow("zoomIn is 0x40") << QByteArray::fromHex("FF010040040045") << "zoomIn speed=4";
    QTest::newRow("zoomOut is 0x20") << QByteArray::fromHex("FF010020020023") << "zoomOut speed=2";
    QTest::newRow("zoomStop is 0x60") << QByteArray::fromHex("FF010060000061") << "zoomStop";
    QTest::newRow("stopMove") << QByteArray::fromHex("FF010000000001") << "stopMove";
    QTest::newRow("pointtrack") << QByteArray::fromHex("FF0111008040D2") << "pointtrack x=128 y=64";
    QTest::newRow("clearFrogOpen") << QByteArray::fromHex("FF011C05030025") << "clearFrogOpen";
    // D1 selects the direction, 1 for right and 3 for down, while D2 carries the size.
    QTest::newRow("adjust_right: direction in D1") << QByteArray::fromHex("FF01270001012A") << "adjust_right size=1";
    QTest::newRow("adjust_down") << QByteArray::fromHex("FF01270003002B") << "adjust_down size=0";
    QTest::newRow("continuousDistanceOpen is 0x01") << QByteArray::fromHex("FF011601000018") << "continuousDistanceOpen";
    QTest::newRow("queryVersion") << QByteArray::fromHex("FF011E02000021") << "queryVersion";
    QTest::newRow("setFrequency") << QByteArray::fromHex("FF0120000A002B") << "setFrequency value=10";
    QTest::newRow("setProtocl") << QByteArray::fromHex("FF012001010023") << "setProtocl type=1";
    QTest::newRow("bootloader entry") << QByteArray::fromHex("FF012800000029") << "enterBootloader";
    // The payload is six plain binary bytes with the year counted from 2000: 18 05 11 0D 2D 1E is
    // 24, 5, 17, 13, 45, 30.
    QTest::newRow("setTime") << QByteArray::fromHex("EE830A1805110D2D1E01") << "setTime 2024-05-17 13:45:30";
    QTest::newRow("setTime year 2000") << PodFrames::longFrame(0x83, QByteArray::fromHex("000101000000"))
                                       << "setTime 2000-01-01 00:00:00";
    // Angles are signed 16-bit tenths of a degree, low byte first, with pitch before yaw: 7C FC is
    // FC7C = -900, so -90.0, and C2 01 is 01C2 = 450, so 45.0.
    QTest::newRow("gimbalSetToPitchYaw") << QByteArray::fromHex("EE84087CFCC201B5") << "gimbalSetToPitchYaw pitch=-90.0 yaw=45.0";
    // Eleven payload bytes: four for the address, one each for bitrate, resolution and encoding,
    // then four for the gateway.
    QTest::newRow("setKVN") << QByteArray::fromHex("EE870F0A0000640203010A00000103")
                            << "setKVN ip=10.0.0.100 bitrate=2 resolution=3 encode=1 gateway=10.0.0.1";
    QTest::newRow("setSbus") << QByteArray::fromHex("EE821C1817161514131211100F0E0D0C0B0A090807060504030201B8")
                             << "setSbus 24,23,22,21,20,19,18,17,16,15,14,13,12,11,10,9,8,7,6,5,4,3,2,1";
    // The checksum is right, so the frame passes the cutter and it is the decoder that has to
    // recognise the command as unknown. The raw bytes go into the text to keep the log useful.
    QTest::newRow("unknown command") << QByteArray::fromHex("FF013000000031") << "unknown frame FF 01 30 00 00 00 31";
    QTest::newRow("adjust with unknown direction") << QByteArray::fromHex("FF01270004002C") << "unknown frame FF 01 27 00 04 00 2C";
}

void TestPodsimLogic::decodeAndDescribe()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, text);
    // One text comparison covers both the choice of command and the parameters taken from the
    // frame.
    QCOMPARE(PodCommand::decode(frame).describe(), text);
}

void TestPodsimLogic::telemetryEncoding_data()
{
    QTest::addColumn<PodState>("state");
    QTest::addColumn<PodReplyEncoder::TelemetryLayout>("layout");
    QTest::addColumn<QByteArray>("bytes");

    // Numbers go out low byte first. Distance, angles, altitude and zoom factor are in tenths:
    // 123.4 is 1234 = 04D2, sent as D2 04. Latitude and longitude are scaled by ten million: 10.0
    // is 05F5E100, sent as 00 E1 F5 05.
    QTest::newRow("type 01, 29 bytes") << sampleState() << PodReplyEncoder::TelemetryLayout::Type01
        << QByteArray::fromHex("EE011DD204F1FF7CFCC201030100E1F505001F0AFA130028000100024D");
    // The fields match type 01, followed by eight zero bytes ahead of the checksum.
    QTest::newRow("type 03, 37 bytes") << sampleState() << PodReplyEncoder::TelemetryLayout::Type03
        << QByteArray::fromHex("EE0325D204F1FF7CFCC201030100E1F505001F0AFA13002800010002000000000000000057");
    // After the eight zeros come the aircraft's latitude, longitude, altitude and yaw, 4 + 4 + 2 +
    // 2 bytes: 170.0 is 1700 = 06A4, and -30.0 is -300 = FED4.
    QTest::newRow("type 0A, 49 bytes with aircraft") << sampleState() << PodReplyEncoder::TelemetryLayout::Type0A
        << QByteArray::fromHex("EE0A31D204F1FF7CFCC201030100E1F505001F0AFA13002800010002"
                               "0000000000000000403A690DE063EB43A406D4FE47");

    // Out-of-range values saturate instead of wrapping into nonsense.
    PodState extreme;
    // Distance is unsigned, so 70000 tenths stop at FFFF. Roll is signed, so -40000 stops at 8000
    // = -32768. The latitude stops at 7FFFFFFF, and the negative zoom factor becomes 0.
    extreme.laserDistance = 7000.0;
    extreme.roll = -4000.0;
    extreme.zoomFactor = -1.0;
    extreme.targetLatitude = 300.0;
    QTest::newRow("saturated fields") << extreme << PodReplyEncoder::TelemetryLayout::Type01
        << QByteArray::fromHex("EE011DFFFF0080000000000000FFFFFF7F000000000000000000000006");
}

void TestPodsimLogic::telemetryEncoding()
{
    QFETCH(PodState, state);
    QFETCH(PodReplyEncoder::TelemetryLayout, layout);
    QFETCH(QByteArray, bytes);
    const QByteArray frame = PodReplyEncoder::telemetry(state, layout);
    QCOMPARE(frame.toHex().toUpper(), bytes.toHex().toUpper());
    // Tests the checksum by the shared rule as well, so a mistyped expected row cannot hide a bad
    // sum.
    QVERIFY(PodFrames::longChecksumValid(frame));
}

void TestPodsimLogic::configurationReplies()
{
    QCOMPARE(PodReplyEncoder::versionReply(0, 46, {{1, 2, 3, 4, 5}}).toHex().toUpper(), QByteArray("EE060B002E01020304053C"));
    // The version numbers are sent as plain binary, so 16 appears as 10 hex.
    QCOMPARE(PodReplyEncoder::versionReply(1, 45, {{16, 0, 0, 0, 1}}).toHex().toUpper(), QByteArray("EE060B012D10000000013E"));

    QByteArray channels;
    for (int i = 1; i <= 13; ++i)
        channels.append(char(i));
    // Fewer than 24 values: the rest go out as 0.
    QCOMPARE(PodReplyEncoder::sbusReply(channels).toHex().toUpper(),
             QByteArray("EE041C0102030405060708090A0B0C0D000000000000000000000069"));

    // Address, three settings and gateway are passed through unchanged; the encoder adds only the
    // three header bytes and the checksum, 15 = 0F in all.
    const QByteArray kvn = QByteArray::fromHex("C0A80105010302C0A80101");
    QCOMPARE(PodReplyEncoder::kvnReply(kvn).toHex().toUpper(), QByteArray("EE090FC0A80105010302C0A80101E4"));
}

void TestPodsimLogic::modelTable()
{
    QCOMPARE(PodReplyEncoder::modelCode(QStringLiteral("KV32")), 46);
    // The lookup ignores case.
    QCOMPARE(PodReplyEncoder::modelCode(QStringLiteral("kvn")), 45);
    QCOMPARE(PodReplyEncoder::modelCode(QStringLiteral("KV01")), 1);
    QCOMPARE(PodReplyEncoder::modelCode(QStringLiteral("KV41")), 44);
    // 0 stands for a name that the table does not know; in the other direction an unknown code
    // gives an empty name.
    QCOMPARE(PodReplyEncoder::modelCode(QStringLiteral("KV99")), 0);
    QCOMPARE(PodReplyEncoder::modelName(14), QStringLiteral("KV38"));
    QCOMPARE(PodReplyEncoder::modelName(47), QString());
}

void TestPodsimLogic::movesFollowSpeedUntilStopped()
{
    PodSimulator pod;
    // The turn rate is half the speed byte, in degrees per second.
    pod.handleBytes(shortFrame(0x00, 0x02, 64)); // moveRight 64: 32 deg/s
    pod.advance(1.0);
    QCOMPARE(pod.state().yaw, 32.0);
    pod.handleBytes(shortFrame(0x00, 0x00)); // stopMove
    pod.advance(5.0);
    QCOMPARE(pod.state().yaw, 32.0);

    // Function 0C joins the bits for up (08) and left (04). Each axis has its own speed: in half a
    // second yaw goes from 32 to 27 and pitch from 0 to 10.
    pod.handleBytes(shortFrame(0x00, 0x0C, 20, 40)); // moveLeftUp: yaw -10 deg/s, pitch +20 deg/s
    pod.advance(0.5);
    QCOMPARE(pod.state().yaw, 27.0);
    QCOMPARE(pod.state().pitch, 10.0);

    // A faster move turns faster.
    pod.handleBytes(shortFrame(0x00, 0x10, 0, 128)); // moveDown 128: -64 deg/s
    pod.advance(0.5);
    QCOMPARE(pod.state().pitch, -22.0);
    // The new move replaces the old one on both axes. If the earlier leftward turn went on, yaw
    // would be 22 by now.
    QCOMPARE(pod.state().yaw, 27.0);
}

void TestPodsimLogic::yawWrapsAndPitchIsClamped()
{
    PodSimulator pod;
    pod.handleBytes(PodFrames::longFrame(0x84, PodFrames::angleBytes(0) + PodFrames::angleBytes(170)));
    // A commanded angle is approached at 90 degrees per second, so 170 degrees take about 1.9
    // seconds.
    pod.advance(2.0);
    QCOMPARE(pod.state().yaw, 170.0);
    pod.handleBytes(shortFrame(0x00, 0x02, 40)); // moveRight 40: 20 deg/s
    pod.advance(1.0);
    // 170 + 20 = 190 has to come out as -170.
    QVERIFY2(qAbs(pod.state().yaw - -170.0) < 1e-9, qPrintable(QString::number(pod.state().yaw)));

    pod.handleBytes(shortFrame(0x00, 0x10, 0, 255)); // moveDown at full speed
    // Speed 255 means 127.5 degrees per second, so three seconds ask for 382.5 degrees. That is
    // far more than the whole range from -120 to 30, so both moves end at a limit.
    pod.advance(3.0);
    QCOMPARE(pod.state().pitch, -120.0);
    pod.handleBytes(shortFrame(0x00, 0x08, 0, 255)); // moveUp at full speed
    pod.advance(3.0);
    QCOMPARE(pod.state().pitch, 30.0);

    // The telemetry carries the wrapped yaw: -170.0 = -1700 = 0xF95C.
    const QByteArray frame = pod.telemetryFrame();
    // Yaw sits at offset 9, behind the three header bytes and the distance, roll and pitch fields
    // of two bytes each. The low byte comes first.
    QCOMPARE(frame.mid(9, 2).toHex(), QByteArray("5cf9"));
}

void TestPodsimLogic::zoomRunsUntilStoppedWithinItsSteps()
{
    PodSimulator pod;
    QCOMPARE(pod.state().zoomStep, 0);
    QCOMPARE(pod.state().zoomFactor, 1.0);

    // The zoom runs at speed plus one steps per second, and the factor is the step plus one, so
    // one second leads to step 5 and factor 6.
    pod.handleBytes(shortFrame(0x00, 0x40, 4)); // zoomIn 4: 5 steps/s
    pod.advance(1.0);
    QCOMPARE(pod.state().zoomStep, 5);
    QCOMPARE(pod.state().zoomFactor, 6.0);
    pod.handleBytes(shortFrame(0x00, 0x60)); // zoomStop
    pod.advance(2.0);
    QCOMPARE(pod.state().zoomStep, 5);

    pod.handleBytes(shortFrame(0x00, 0x40, 9)); // zoomIn 9: 10 steps/s, to the end
    // The remaining steps need less than three seconds. The surplus time shows that the zoom stops
    // at step 29 instead of running on.
    pod.advance(10.0);
    QCOMPARE(pod.state().zoomStep, PodSimulator::MaxZoomStep);
    QCOMPARE(pod.state().zoomFactor, 30.0);

    pod.handleBytes(shortFrame(0x00, 0x20, 9)); // zoomOut 9
    pod.advance(1.0);
    // 29 minus ten steps in one second.
    QCOMPARE(pod.state().zoomStep, 19);
    pod.advance(10.0);
    QCOMPARE(pod.state().zoomStep, 0);
    QCOMPARE(pod.state().zoomFactor, 1.0);

    pod.handleBytes(shortFrame(0x1F, 0x00, 12)); // setKjgZoomTo 12 stops the zoom and jumps
    QCOMPARE(pod.state().zoomStep, 12);
    QCOMPARE(pod.state().zoomFactor, 13.0);
    // The last zoomOut was not ended by zoomStop. Were it still active, this second would pull the
    // step back down from 12.
    pod.advance(1.0);
    QCOMPARE(pod.state().zoomStep, 12);
    // A target beyond the last step is limited to it, not refused.
    pod.handleBytes(shortFrame(0x1F, 0x00, 200));
    QCOMPARE(pod.state().zoomStep, PodSimulator::MaxZoomStep);
}

void TestPodsimLogic::stateCommands_data()
{
    QTest::addColumn<QByteArray>("frames");
    QTest::addColumn<bool>("recording");
    QTest::addColumn<int>("workMode");
    QTest::addColumn<bool>("tracking");
    // The pitch reached after three simulated seconds, not at the moment of the command.
    QTest::addColumn<double>("pitch");

    QTest::newRow("defaults") << QByteArray() << false << 0 << false << 0.0;
    QTest::newRow("startRecord") << QByteArray::fromHex("FF011201000014") << true << 0 << false << 0.0;
    QTest::newRow("startRecord, stopRecord") << QByteArray::fromHex("FF011201000014FF011202000015") << false << 0 << false << 0.0;
    QTest::newRow("modeYawLock") << QByteArray::fromHex("FF011301000015") << false << 1 << false << 0.0;
    QTest::newRow("modeYawLock, modeYawFollow") << QByteArray::fromHex("FF011301000015FF011300000014") << false << 0 << false << 0.0;
    // Mode 2 also tilts the gimbal to -90. The next row reaches the same mode and angle through
    // another function code.
    QTest::newRow("oneKeyDown looks down") << QByteArray::fromHex("FF011302000016") << false << 2 << false << -90.0;
    QTest::newRow("modeDownward looks down") << QByteArray::fromHex("FF01130800001C") << false << 2 << false << -90.0;
    QTest::newRow("oneKeyDown, oneKeyCenter") << QByteArray::fromHex("FF011302000016FF011303000017") << false << 0 << false << 0.0;
    QTest::newRow("modeFPV") << QByteArray::fromHex("FF01130600001A") << false << 3 << false << 0.0;
    QTest::newRow("modeUpward") << QByteArray::fromHex("FF01130700001B") << false << 4 << false << 30.0;
    QTest::newRow("pointtrack") << QByteArray::fromHex("FF0111007F7F10") << false << 0 << true << 0.0;
    QTest::newRow("pointtrack, pointtrackstop") << QByteArray::fromHex("FF0111007F7F10FF011101000013") << false << 0 << false << 0.0;
    // The mode is still recorded as 4 while the gimbal is off, but the tilt to 30 that belongs to
    // it does not happen.
    QTest::newRow("gimbal off ignores moves") << QByteArray::fromHex("FF012201000024FF01130700001B") << false << 4 << false << 0.0;
    // The reboot puts mode and pitch back to their defaults, but a running recording goes on.
    QTest::newRow("reboot resets") << QByteArray::fromHex("FF011201000014FF01130700001BFF012202000025") << true << 0 << false << 0.0;
}

void TestPodsimLogic::stateCommands()
{
    QFETCH(QByteArray, frames);
    QFETCH(bool, recording);
    QFETCH(int, workMode);
    QFETCH(bool, tracking);
    QFETCH(double, pitch);

    PodSimulator pod;
    // Must be attached before the frames are handled, or their log lines would be missed.
    QSignalSpy log(&pod, &PodSimulator::logLine);
    pod.handleBytes(frames);
    // Even the longest tilt in the table, 90 degrees, needs only one second.
    pod.advance(3.0);
    const PodState state = pod.state();
    QCOMPARE(state.recording, recording);
    QCOMPARE(state.workMode, workMode);
    QCOMPARE(state.tracking, tracking);
    QVERIFY2(qAbs(state.pitch - pitch) < 0.2, qPrintable(QString::number(state.pitch)));
    // A frame the decoder does not know would leave the state alone and could pass a row that
    // expects defaults, so the log is checked too.
    for (const QList<QVariant> &line : log)
        QVERIFY2(!line.at(0).toString().contains(QLatin1String("unknown")), qPrintable(line.at(0).toString()));

    // The telemetry layout carries them at their offsets.
    const QByteArray frame = pod.telemetryFrame();
    // Offset 12 follows the zoom step. Recording at 25 and mode at 27 are the fourth and second
    // bytes from the end of the 29-byte frame.
    QCOMPARE(int(quint8(frame.at(12))), tracking ? 1 : 0);
    QCOMPARE(int(quint8(frame.at(25))), recording ? 1 : 0);
    QCOMPARE(int(quint8(frame.at(27))), workMode);
}

void TestPodsimLogic::slewsToAnglesAndPoints()
{
    PodSimulator pod;
    pod.handleBytes(QByteArray::fromHex("EE84087CFCC201B5")); // gimbalSetToPitchYaw -90, 45
    pod.advance(0.5); // 45 degrees at 90 deg/s: yaw there, pitch half-way
    QCOMPARE(pod.state().yaw, 45.0);
    // Both axes turn at the same rate and independently: 0.5 seconds cover 45 degrees, which is
    // all of the yaw but only half of the pitch.
    QCOMPARE(pod.state().pitch, -45.0);
    pod.advance(1.0);
    QCOMPARE(pod.state().pitch, -90.0);

    // Yaw takes the short way: from 170 to -170 is 20 degrees, not 340.
    pod.handleBytes(QByteArray::fromHex("EE84080000A40624")); // 0, 170
    pod.advance(3.0);
    pod.handleBytes(PodFrames::longFrame(0x84, PodFrames::angleBytes(0) + PodFrames::angleBytes(-170)));
    // Nine degrees in 0.1 seconds, from 170 up to 179. The other 11 lead across the 180 seam and
    // take about 0.12 seconds, so the next step is long enough.
    pod.advance(0.1);
    QVERIFY2(qAbs(pod.state().yaw - 179.0) < 1e-6, qPrintable(QString::number(pod.state().yaw)));
    pod.advance(0.2);
    QCOMPARE(pod.state().yaw, -170.0);

    // The right edge of the picture at zoom 1 is half the 60-degree field off-centre.
    pod.handleBytes(PodFrames::longFrame(0x84, PodFrames::angleBytes(0) + PodFrames::angleBytes(0)));
    pod.advance(3.0);
    pod.handleBytes(shortFrame(0x10, 0x00, 255, 128)); // pointmoveto right edge, centre row
    pod.advance(2.0);
    QVERIFY2(qAbs(pod.state().yaw - 30.0) < 1e-6, qPrintable(QString::number(pod.state().yaw)));
    // Row 128 lies just beside 127.5, the middle of 0 to 255, so the pitch only has to be close to
    // zero.
    QVERIFY(qAbs(pod.state().pitch) < 0.1);
    // A move cancels the slew.
    pod.handleBytes(PodFrames::longFrame(0x84, PodFrames::angleBytes(0) + PodFrames::angleBytes(-90)));
    // From 30 towards -90, a tenth of a second covers nine degrees and leaves yaw at 21, where
    // stopMove must hold it.
    pod.advance(0.1);
    pod.handleBytes(shortFrame(0x00, 0x00)); // stopMove
    pod.advance(2.0);
    QVERIFY2(qAbs(pod.state().yaw - 21.0) < 1e-6, qPrintable(QString::number(pod.state().yaw)));
}

void TestPodsimLogic::laserAndTargetFollowTheLineOfSight()
{
    PodSimulator pod;
    pod.handleBytes(QByteArray::fromHex("EE8408D4FE00004C")); // pitch -30, yaw 0
    pod.advance(1.0);
    QCOMPARE(pod.state().laserDistance, 0.0); // ranging is off
    pod.handleBytes(QByteArray::fromHex("FF011601000018")); // continuousDistanceOpen
    // 120 m above ground at 30 degrees down: 240 m slant, 207.8 m ahead (north).
    QVERIFY2(qAbs(pod.state().laserDistance - 240.0) < 1e-6, qPrintable(QString::number(pod.state().laserDistance)));
    // Turns degrees of latitude into metres at 111320 per degree. The expected value is 240 times
    // the cosine of 30 degrees.
    const double north = (pod.state().targetLatitude - PodSimulator::HomeLatitude) * 111320.0;
    QVERIFY2(qAbs(north - 207.846) < 0.01, qPrintable(QString::number(north)));
    QVERIFY(qAbs(pod.state().targetLongitude - PodSimulator::HomeLongitude) < 1e-9);
    QCOMPARE(pod.state().targetAltitude, PodSimulator::GroundAltitude);
    // Telemetry: 240.0 m as 2400 = 0x0960.
    QCOMPARE(pod.telemetryFrame().mid(3, 2).toHex(), QByteArray("6009"));

    // Turned east, the target moves east.
    pod.handleBytes(PodFrames::longFrame(0x84, PodFrames::angleBytes(-30) + PodFrames::angleBytes(90)));
    pod.advance(2.0);
    QVERIFY(pod.state().targetLongitude > PodSimulator::HomeLongitude);
    // Due east the northward share is zero, so the latitude must stay at home apart from rounding.
    QVERIFY(qAbs(pod.state().targetLatitude - PodSimulator::HomeLatitude) < 1e-9);

    // Looking at the horizon there is no echo.
    pod.handleBytes(PodFrames::longFrame(0x84, PodFrames::angleBytes(10) + PodFrames::angleBytes(90)));
    pod.advance(2.0);
    QCOMPARE(pod.state().laserDistance, 0.0);
    // Brings the echo back first; otherwise the distance would already be 0 and closing would
    // prove nothing.
    pod.handleBytes(PodFrames::longFrame(0x84, PodFrames::angleBytes(-30) + PodFrames::angleBytes(90)));
    pod.advance(2.0);
    pod.handleBytes(QByteArray::fromHex("FF011602000019")); // continuousDistanceClose
    QCOMPARE(pod.state().laserDistance, 0.0);
}

void TestPodsimLogic::queriesAnswerWithWhatWasSet()
{
    PodSimulator pod;
    pod.setModel(PodReplyEncoder::modelCode(QStringLiteral("KVN")));
    QList<QByteArray> replies = pod.handleBytes(QByteArray::fromHex("FF011E02000021")); // queryVersion
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies.at(0).toHex().toUpper(), QByteArray("EE060B002D01020304053B"));

    replies = pod.handleBytes(QByteArray::fromHex("FF011E0000001F")); // querySbusData, defaults 1..13
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies.at(0).toHex().toUpper(), QByteArray("EE041C0102030405060708090A0B0C0D000000000000000000000069"));

    // Both commands arrive in one read and are handled in order, so the query already sees the new
    // channels. The set itself has no answer, which leaves one reply.
    replies = pod.handleBytes(QByteArray::fromHex("EE821C1817161514131211100F0E0D0C0B0A090807060504030201B8"
                                                  "FF011E0000001F")); // setSbus 24..1, querySbusData
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies.at(0).mid(3, 24).toHex().toUpper(), QByteArray("1817161514131211100F0E0D0C0B0A090807060504030201"));
    QVERIFY(PodFrames::longChecksumValid(replies.at(0)));

    replies = pod.handleBytes(QByteArray::fromHex("FF012101000023")); // queryKVN, defaults
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies.at(0).toHex().toUpper(), QByteArray("EE090FC0A8010A010101C0A80101E6"));
    replies = pod.handleBytes(QByteArray::fromHex("EE870F0A0000640203010A00000103FF012101000023"));
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies.at(0).mid(3, 11).toHex().toUpper(), QByteArray("0A0000640203010A000001"));

    // Commands without an answer return nothing; so do bad frames.
    QVERIFY(pod.handleBytes(QByteArray::fromHex("FF012001010023FF011E02000022")).isEmpty());
}

void TestPodsimLogic::rateAndLayoutChangeOnlyForValidValues()
{
    PodSimulator pod;
    // The spies count changes over the whole test, which shows below that refused values emit
    // nothing.
    QSignalSpy rate(&pod, &PodSimulator::telemetryRateChanged);
    QSignalSpy layout(&pod, &PodSimulator::telemetryLayoutChanged);
    QCOMPARE(pod.telemetryRate(), 5);
    QCOMPARE(pod.telemetryFrame().size(), 29);
    QCOMPARE(pod.telemetryFrame().left(3).toHex(), QByteArray("ee011d"));

    pod.handleBytes(QByteArray::fromHex("FF0120000A002B")); // setFrequency 10
    QCOMPARE(pod.telemetryRate(), 10);
    pod.handleBytes(QByteArray::fromHex("FF012000000021FF0120000B002C")); // 0 and 11 are refused
    QCOMPARE(pod.telemetryRate(), 10);
    // Only the change to 10 was announced, not the two refused values.
    QCOMPARE(rate.size(), 1);

    // Values 0, 1 and 2 select the frame types 01, 03 and 0A.
    pod.handleBytes(QByteArray::fromHex("FF012001010023")); // setProtocl 1
    QCOMPARE(pod.telemetryFrame().size(), 37);
    QCOMPARE(pod.telemetryFrame().left(3).toHex(), QByteArray("ee0325"));
    pod.handleBytes(QByteArray::fromHex("FF012001020024")); // setProtocl 2
    QCOMPARE(pod.telemetryFrame().size(), 49);
    QCOMPARE(pod.telemetryFrame().left(3).toHex(), QByteArray("ee0a31"));
    pod.handleBytes(QByteArray::fromHex("FF012001030025")); // setProtocl 3 is refused
    // The refused value leaves the last valid layout in force rather than falling back to the
    // default.
    QCOMPARE(pod.telemetryFrame().size(), 49);
    pod.handleBytes(QByteArray::fromHex("FF012001000022")); // setProtocl 0
    QCOMPARE(pod.telemetryFrame().size(), 29);
    // One signal for each of the accepted values 1, 2 and 0, none for 3.
    QCOMPARE(layout.size(), 3);
    QVERIFY(PodFrames::longChecksumValid(pod.telemetryFrame()));
}

void TestPodsimLogic::splitCommandsAreJoinedPerSender()
{
    PodSimulator pod;
    QSignalSpy log(&pod, &PodSimulator::logLine);
    // The caller owns one buffer per sender, and handleBytes() keeps that sender's unfinished
    // bytes in it. With a shared buffer the two halves would mix and neither frame would be found.
    QByteArray first;
    QByteArray second;
    // Two senders each send half of a different frame; neither disturbs the other.
    QVERIFY(pod.handleBytes(first, QByteArray::fromHex("FF011E")).isEmpty());
    QVERIFY(pod.handleBytes(second, QByteArray::fromHex("FF0112")).isEmpty());
    const QList<QByteArray> replies = pod.handleBytes(first, QByteArray::fromHex("02000021"));
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies.at(0).left(3).toHex(), QByteArray("ee060b"));
    pod.handleBytes(second, QByteArray::fromHex("01000014"));
    QVERIFY(pod.state().recording);
    // One line per completed command; the waiting halves were not logged.
    QCOMPARE(log.size(), 2);
    QCOMPARE(log.at(0).at(0).toString(), QStringLiteral("queryVersion"));
    QCOMPARE(log.at(1).at(0).toString(), QStringLiteral("startRecord"));

    // A stale partial frame is dropped and logged when flushed.
    pod.handleBytes(first, QByteArray::fromHex("FF01"));
    // Flushing returns replies just as handling bytes does, but a partial frame gives none.
    QVERIFY(pod.flushPending(first).isEmpty());
    QVERIFY(first.isEmpty());
    QCOMPARE(log.size(), 3);
    QVERIFY(log.at(2).at(0).toString().startsWith(QLatin1String("garbage")));
}

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestPodsimLogic)
#include "tst_podsimlogic.moc"
