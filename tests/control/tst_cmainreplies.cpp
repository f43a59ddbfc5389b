/*
 * Hands raw bytes to CMain and checks what a caller can observe: notify signals, properties, map
 * data and log lines. Replies come from telemetry() and withSum() or are spelled out in hex, and
 * each case starts with a fresh CMain, so a table row depends only on its own columns. Two cases
 * need time to pass: one for a reply start that is given up, one for repeated noise that is summed
 * up later. The noise folder outlives a CMain, so that case first waits out what earlier ones left
 * there.
 */
#include "CMain.h"
#include "ControlLog.h"
#include "Invoke.h"
#include "LogCapture.h"
#include "RepeatFolder.h"
#include "ReplyBytes.h"

#include <QJsonObject>
#include <QtTest>

// Decoding of the pod's replies into the controller's properties. Each row
// feeds optional earlier bytes, then the reply under test, as the link
// would hand them over, and checks which notify signals fire, in order,
// and the properties afterwards.
class TestCMainReplies : public QObject
{
    Q_OBJECT

private slots:
    void replies_data();
    void replies();
    void staleReplyStartIsGivenUp_data();
    void staleReplyStartIsGivenUp();
    void mapData();
    void noiseIsFolded();
};

namespace {

using Notify = void (CMain::*)();
// The names double as the expected entries in the emitted column. A signal missing from this table
// is not connected, so a row would not notice it firing.
const std::pair<const char *, Notify> Notifies[] = {
    {"attitudeChanged", &CMain::attitudeChanged},
    {"statusChanged", &CMain::statusChanged},
    {"zoomChanged", &CMain::zoomChanged},
    {"trackingChanged", &CMain::trackingChanged},
    {"targetChanged", &CMain::targetChanged},
    {"planeChanged", &CMain::planeChanged},
    {"versionChanged", &CMain::versionChanged},
    {"kvnIPAddressChanged", &CMain::kvnIPAddressChanged},
    {"sbusPitchIndexChanged", &CMain::sbusPitchIndexChanged},
};

// The slot is reached through its name, so renaming it shows up as a test failure here and not as
// a compile error. QVERIFY returns from this helper only, so the caller carries on after a
// failure.
void feed(CMain &main, const QByteArray &bytes)
{
    QVERIFY(invokeByName(&main, "handleDataReceived", {bytes}));
}

// Every line the controller logs while it is alive, instead of the output.
Tele base() { return Tele(); }
// Starts from a default Tele and changes only what the row is about. The rows rely on those
// defaults decoding to what a fresh CMain already holds, so an untouched field raises no signal.
Tele with(const std::function<void(Tele &)> &f)
{
    Tele t;
    f(t);
    return t;
}

// Looks only at the keys in expect, so a property that a row leaves out goes unchecked. A name
// that is not a property comes back invalid and fails.
void checkProperties(const CMain &main, const QVariantMap &expect)
{
    for (auto it = expect.cbegin(); it != expect.cend(); ++it) {
        const QVariant actual = main.property(it.key().toLatin1().constData());
        QVERIFY2(actual.isValid(), qPrintable(it.key()));
        // Doubles need a tolerance because raw integers are scaled, as in 123 to 12.3. The type is
        // checked first, so an int property can't pass as a double. qFuzzyCompare is relative, so
        // an expected 0.0 matches only an exact zero.
        if (it.value().typeId() == QMetaType::Double) {
            QCOMPARE(actual.typeId(), int(QMetaType::Double));
            QVERIFY2(qFuzzyCompare(actual.toDouble(), it.value().toDouble()),
                     qPrintable(QStringLiteral("%1: %2 != %3").arg(it.key()).arg(actual.toDouble())
                                    .arg(it.value().toDouble())));
        } else {
            QCOMPARE(actual, it.value());
        }
    }
}

} // namespace

void TestCMainReplies::replies_data()
{
    QTest::addColumn<QByteArray>("prior");
    QTest::addColumn<bool>("isEE0A");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<QVariantMap>("expect");
    QTest::addColumn<QString>("log"); // a debug line the reply must produce

    const QByteArray none;
    const QStringList quiet;

    // --- telemetry type 0x01
    QTest::newRow("01 literal: yaw 90, lat 10, lon -10, alt -1, Down")
        << none << false
        << QByteArray::fromHex("EE011D6400000000008403010000E1F505001F0AFAF1FF0A00000002F2")
        << QStringList{"attitudeChanged", "statusChanged", "targetChanged"}
        << QVariantMap{{"yaw", 90.0}, {"pitch", 0.0}, {"roll", 0.0}, {"laserdistance", 10.0},
                       {"targetLatitude", 10.0}, {"targetLongitude", -10.0}, {"targetAltitude", -1},
                       {"workMode", "Down"}, {"recording", false}, {"zoom", 1.0}, {"zoomint", 1.0}}
        << QString();
    QTest::newRow("01 yaw -900, pitch, roll")
        << none << false << telemetry(0x01, with([](Tele &t) { t.yaw = -900; t.pitch = 123; t.roll = -5; }))
        << QStringList{"attitudeChanged"}
        << QVariantMap{{"yaw", -90.0}, {"pitch", 12.3}, {"roll", -0.5}} << QString();
    // Altitude arrives in tenths but ends up in an int property, cut toward zero: 19 gives 1, and
    // the -15 in the literal row gives -1.
    QTest::newRow("01 altitude 19 truncates to 1")
        << none << false << telemetry(0x01, with([](Tele &t) { t.alt = 19; }))
        << QStringList{"targetChanged"} << QVariantMap{{"targetAltitude", 1}} << QString();
    // 5 is cut to 0, the value already held, so a change is judged on the decoded value and not on
    // the raw one.
    QTest::newRow("01 altitude 5 truncates to 0: nothing changes")
        << none << false << telemetry(0x01, with([](Tele &t) { t.alt = 5; }))
        << quiet << QVariantMap{{"targetAltitude", 0}} << QString();
    // Latitude and longitude are in units of 1e-7 degree, so 300000000 is 30.0. Yaw, zoom factor
    // and laser distance are in tenths, so 1234 is 123.4, while the step goes to zoomint unscaled.
    const QByteArray busy = telemetry(0x01, with([](Tele &t) {
        t.yaw = 100; t.step = 4; t.zoom = 25; t.track = 1; t.lat = 300000000; t.lon = 1200000000;
        t.alt = 500; t.laser = 1234; t.rec = 1; t.mode = 1; }));
    QTest::newRow("01 all groups, in order")
        << none << false << busy
        << QStringList{"attitudeChanged", "statusChanged", "zoomChanged", "trackingChanged", "targetChanged"}
        << QVariantMap{{"zoom", 2.5}, {"zoomint", 4.0}, {"tracking", true}, {"recording", true},
                       {"workMode", "Lock"}, {"targetLatitude", 30.0}, {"targetLongitude", 120.0},
                       {"targetAltitude", 50}, {"laserdistance", 123.4}}
        << QString();
    // Telemetry signals mark a change, so the same frame a second time stays silent; the version,
    // SBUS and KVN replies further down signal again when repeated.
    QTest::newRow("01 repeated: nothing") << busy << false << busy << quiet << QVariantMap{} << QString();
    // Same frame as busy except for the laser, 1000 in place of 1234. The distance has no signal
    // of its own and is announced with the target group.
    QTest::newRow("01 only the laser distance")
        << busy << false
        << telemetry(0x01, with([](Tele &t) {
               t.yaw = 100; t.step = 4; t.zoom = 25; t.track = 1; t.lat = 300000000; t.lon = 1200000000;
               t.alt = 500; t.laser = 1000; t.rec = 1; t.mode = 1; }))
        << QStringList{"targetChanged"}
        << QVariantMap{{"laserdistance", 100.0}, {"targetLatitude", 30.0}, {"targetAltitude", 50}}
        << QString();
    QTest::newRow("01 zoom step 0, factor unchanged")
        << none << false << telemetry(0x01, with([](Tele &t) { t.step = 0; }))
        << QStringList{"zoomChanged"} << QVariantMap{{"zoomint", 0.0}, {"zoom", 1.0}} << QString();
    // Codes 0, 1 and 2 map to Follow, Lock and Down. 3 gives Unknown, which is also the starting
    // value, so nothing fires.
    QTest::newRow("01 work mode 3 is Unknown: nothing")
        << none << false << telemetry(0x01, with([](Tele &t) { t.mode = 3; }))
        << quiet << QVariantMap{{"workMode", "Unknown"}} << QString();
    QTest::newRow("01 work mode 0 Follow")
        << none << false << telemetry(0x01, with([](Tele &t) { t.mode = 0; }))
        << QStringList{"statusChanged"} << QVariantMap{{"workMode", "Follow"}} << QString();
    QTest::newRow("01 tracking byte 2 is false")
        << none << false << telemetry(0x01, with([](Tele &t) { t.track = 2; }))
        << quiet << QVariantMap{{"tracking", false}} << QString();
    QTest::newRow("01 recording byte 2 is false")
        << none << false << telemetry(0x01, with([](Tele &t) { t.rec = 2; }))
        << quiet << QVariantMap{{"recording", false}} << QString();
    QTest::newRow("01 back to 0.0 is a change")
        << telemetry(0x01, with([](Tele &t) { t.yaw = 1; })) << false << telemetry(0x01, base())
        << QStringList{"attitudeChanged"} << QVariantMap{{"yaw", 0.0}} << QString();

    // --- telemetry type 0x03
    const QByteArray zoomed = telemetry(0x01, with([](Tele &t) { t.zoom = 20; t.rec = 1; t.mode = 1; }));
    // The frame carries zoom 50, not recording and mode 0, yet the values set by the earlier 0x01
    // frame must survive: 2.0, true and Lock.
    QTest::newRow("03 leaves zoom, recording and work mode alone")
        << zoomed << false
        << telemetry(0x03, with([](Tele &t) { t.zoom = 50; t.rec = 0; t.mode = 0; }))
        << quiet << QVariantMap{{"zoom", 2.0}, {"recording", true}, {"workMode", "Lock"}} << QString();
    QTest::newRow("03 zoom step, attitude, tracking, target")
        << zoomed << false
        << telemetry(0x03, with([](Tele &t) { t.step = 7; t.roll = 10; t.track = 1; t.lat = -1; }))
        << QStringList{"attitudeChanged", "zoomChanged", "trackingChanged", "targetChanged"}
        << QVariantMap{{"zoomint", 7.0}, {"zoom", 2.0}, {"roll", 1.0}, {"tracking", true},
                       {"targetLatitude", -0.0000001}}
        << QString();

    // --- telemetry type 0x0A
    const QByteArray flying = telemetry(0x0A, with([](Tele &t) {
        // Zoom, recording and mode get values that would show if a 0x0A reply could change them.
        // The plane fields scale like the pod's own: altitude -25 is cut to -2 and yaw 3500 is
        // 350.0.
        t.yaw = 300; t.zoom = 50; t.rec = 1; t.mode = 0;
        t.planeLat = 225000000; t.planeLon = -1135000000; t.planeAlt = -25; t.planeYaw = 3500; }));
    // The flag, not the frame, decides whether the aircraft block is used: here the same bytes
    // move only the yaw, and the plane properties keep their zeros.
    QTest::newRow("0A without isEE0A: no aircraft block")
        << none << false << flying << QStringList{"attitudeChanged"}
        << QVariantMap{{"yaw", 30.0}, {"planeLatitude", 0.0}, {"planeYaw", 0.0}, {"zoom", 1.0},
                       {"recording", false}, {"workMode", "Unknown"}}
        << QString();
    QTest::newRow("0A with isEE0A: aircraft block")
        << none << true << flying << QStringList{"attitudeChanged", "planeChanged"}
        << QVariantMap{{"planeLatitude", 22.5}, {"planeLongitude", -113.5}, {"planeAltitude", -2},
                       {"planeYaw", 350.0}, {"zoom", 1.0}}
        << QString();
    QTest::newRow("0A repeated with isEE0A: nothing") << flying << true << flying << quiet << QVariantMap{}
                                                      << QString();

    // --- several replies in one read, each decoded in order
    QTest::newRow("two telemetry replies in one read")
        << none << false
        << telemetry(0x01, with([](Tele &t) { t.yaw = 100; })) + telemetry(0x01, with([](Tele &t) { t.yaw = 200; }))
        << QStringList{"attitudeChanged", "attitudeChanged"} << QVariantMap{{"yaw", 20.0}} << QString();

    // --- version
    QTest::newRow("version T-KV32") << none << false << withSum("EE060B002E0102030405")
                                    << QStringList{"versionChanged"}
                                    << QVariantMap{{"versionno", "T-KV32-0102030405"}} << QString();
    // The letter byte gives T for 0, F for 1 and C for the other values tried here. The numbers
    // are printed in decimal with at least two digits: 10 hex becomes 16, 00 stays 00.
    QTest::newRow("version F-KVN") << none << false << withSum("EE060B012D1000000001")
                                   << QStringList{"versionChanged"}
                                   << QVariantMap{{"versionno", "F-KVN-1600000001"}} << QString();
    QTest::newRow("version letter 2") << none << false << withSum("EE060B02010102030405")
                                      << QStringList{"versionChanged"}
                                      << QVariantMap{{"versionno", "C-KV01-0102030405"}} << QString();
    QTest::newRow("version letter 255") << none << false << withSum("EE060BFF0C0102030405")
                                        << QStringList{"versionChanged"}
                                        << QVariantMap{{"versionno", "C-KV37-0102030405"}} << QString();
    // Model codes outside the known list print null. 0 and 47 lie just beyond its two ends, as 1
    // is KV01 and 46 is KV32.
    QTest::newRow("version model 0") << none << false << withSum("EE060B00000102030405")
                                     << QStringList{"versionChanged"}
                                     << QVariantMap{{"versionno", "T-null-0102030405"}} << QString();
    QTest::newRow("version model 47") << none << false << withSum("EE060B002F0102030405")
                                      << QStringList{"versionChanged"}
                                      << QVariantMap{{"versionno", "T-null-0102030405"}} << QString();
    QTest::newRow("version model C8") << none << false << withSum("EE060B00C80102030405")
                                      << QStringList{"versionChanged"}
                                      << QVariantMap{{"versionno", "T-null-0102030405"}} << QString();
    // Number bytes are signed and simply joined: 123, -1, 00, 10 and 99 run together as
    // 123-1001099, where the hyphen is the minus sign of -1.
    QTest::newRow("version numbers 123 and -1") << none << false << withSum("EE060B00297BFF000A63")
                                                << QStringList{"versionChanged"}
                                                << QVariantMap{{"versionno", "T-KV29-123-1001099"}} << QString();
    QTest::newRow("version repeated emits again")
        << withSum("EE060B002E0102030405") << false << withSum("EE060B002E0102030405")
        << QStringList{"versionChanged"} << QVariantMap{{"versionno", "T-KV32-0102030405"}} << QString();

    // --- SBUS channel map
    QTest::newRow("sbus 1..13")
        << none << false << withSum("EE041C" "0102030405060708090A0B0C0D" "C8000000000000000000FF")
        << QStringList{"sbusPitchIndexChanged"}
        << QVariantMap{{"sbusPitchIndex", 1}, {"sbusYawIndex", 2}, {"sbusKjgIndex", 3},
                       {"sbusManualFocusIndex", 4}, {"sbusDownIndex", 5}, {"sbusHomeIndex", 6},
                       {"sbusPhotoIndex", 7}, {"sbusTargetIndex", 8}, {"sbusHzhWcIndex", 9},
                       {"sbusRcxZoomIndex", 10}, {"sbusLaserDistanceIndex", 11},
                       {"sbusLaserLightIndex", 12}, {"sbusOsdIndex", 13}}
        << QString();
    // Indexes are stored as they come, with no upper limit of 16. C8 is kept as 200, so the byte
    // is read as unsigned here, unlike the version numbers.
    QTest::newRow("sbus above 16 stored, repeated emits again")
        << withSum("EE041C" "C8000000000000000000000000" "0000000000000000000000") << false
        << withSum("EE041C" "C8000000000000000000000000" "0000000000000000000000")
        << QStringList{"sbusPitchIndexChanged"} << QVariantMap{{"sbusPitchIndex", 200}, {"sbusOsdIndex", 0}}
        << QString();

    // --- KVN network settings
    QTest::newRow("kvn settings")
        << none << false << withSum("EE090FC0A80105010302C0A80101")
        << QStringList{"kvnIPAddressChanged"}
        << QVariantMap{{"kvnIPAddress", "192.168.01.05"}, {"kvnBitRateIndex", 0}, {"kvnResolutionIndex", 2},
                       {"kvnEncodeTypeIndex", 1}, {"kvnGateWay", "192.168.01.01"}}
        << QString();
    QTest::newRow("kvn address only keeps the rest")
        << withSum("EE090FC0A80105010302C0A80101") << false << withSum("EE08080A000064")
        << QStringList{"kvnIPAddressChanged"}
        << QVariantMap{{"kvnIPAddress", "10.00.00.100"}, {"kvnBitRateIndex", 0}, {"kvnResolutionIndex", 2},
                       {"kvnEncodeTypeIndex", 1}, {"kvnGateWay", "192.168.01.01"}}
        << QString();
    // Each code is a signed byte and the stored index is one less: 00 gives -1, 80 is -128 and
    // gives -129, 0A gives 9.
    QTest::newRow("kvn codes 0 and 0x80")
        << none << false << withSum("EE090F0A00000100800AC0A80101")
        << QStringList{"kvnIPAddressChanged"}
        << QVariantMap{{"kvnIPAddress", "10.00.00.01"}, {"kvnBitRateIndex", -1}, {"kvnResolutionIndex", -129}, {"kvnEncodeTypeIndex", 9}}
        << QString();
    QTest::newRow("kvn repeated emits again")
        << withSum("EE08080A000064") << false << withSum("EE08080A000064")
        << QStringList{"kvnIPAddressChanged"} << QVariantMap{{"kvnIPAddress", "10.00.00.100"}} << QString();

    // --- not replies
    QTest::newRow("short frame is unknown data") << none << false << QByteArray::fromHex("FF011200000013") << quiet
                                                 << QVariantMap{} << QStringLiteral("收到未知数据: 7 字节");
    // Byte 28 is the last of the 29 and holds the checksum. Flipping one bit there leaves the yaw
    // of 100 intact, so only the checksum can be the reason the frame is dropped.
    QByteArray bad = telemetry(0x01, with([](Tele &t) { t.yaw = 100; }));
    bad[28] = char(bad[28] ^ 0x01);
    QTest::newRow("telemetry with a bad checksum is dropped")
        << none << false << bad << quiet << QVariantMap{{"yaw", 0.0}}
        << QStringLiteral("收到未知数据: 29 字节");
    QTest::newRow("EE 01 alone waits silently") << none << false << QByteArray::fromHex("EE01") << quiet
                                                << QVariantMap{} << QString();
}

void TestCMainReplies::replies()
{
    QFETCH(QByteArray, prior);
    QFETCH(bool, isEE0A);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, emitted);
    QFETCH(QVariantMap, expect);
    QFETCH(QString, log);

    CMain main;
    main.setIsEE0A(isEE0A);
    // The earlier bytes only set up state: they go in before the signals are connected and the log
    // is captured, so nothing they cause is counted.
    if (!prior.isEmpty())
        feed(main, prior);

    QStringList got;
    for (const auto &[name, signal] : Notifies) {
        const char *n = name;
        connect(&main, signal, this, [&got, n]() { got << QString::fromLatin1(n); });
    }
    QStringList logged;
    {
        const LogCapture capture;
        LogCapture::clear();
        feed(main, reply);
        logged = LogCapture::lines();
    }
    // Exactly the expected line, or nothing at all.
    QCOMPARE(logged, log.isEmpty() ? QStringList() : QStringList{log});
    QCOMPARE(got, emitted);
    checkProperties(main, expect);
}

void TestCMainReplies::staleReplyStartIsGivenUp_data()
{
    QTest::addColumn<QByteArray>("stale");
    const QByteArray tag = QByteArray::fromHex("EE011D");
    QTest::newRow("telemetry tag") << tag;
    QTest::newRow("longest tag") << QByteArray::fromHex("EE0A31");
    QTest::newRow("two stale tags") << tag + tag;
}

// A stray tag that looks like a reply start, then a whole reply, then
// silence: the tag is given up and the reply behind it decoded.
void TestCMainReplies::staleReplyStartIsGivenUp()
{
    QFETCH(QByteArray, stale);
    const QByteArray version = withSum("EE060B002E0102030405");
    CMain main;
    QSignalSpy versions(&main, &CMain::versionChanged);
    // Even with two telemetry tags only 17 bytes are in, short of the 29 that a telemetry reply
    // has, so the decoder can't rule one out yet.
    feed(main, stale + version);
    QCOMPARE(versions.count(), 0); // it might still be the telemetry's start
    QTRY_COMPARE_WITH_TIMEOUT(versions.count(), 1, 2000);
    QCOMPARE(main.versionno(), QStringLiteral("T-KV32-0102030405"));
    QCOMPARE(main.yaw(), 0.0);

    // Bytes that keep coming keep a reply start waiting for its end.
    QSignalSpy attitude(&main, &CMain::attitudeChanged);
    const QByteArray t = telemetry(0x01, with([](Tele &t) { t.yaw = 100; }));
    // 29 bytes in fours make eight feeds, the last a single byte. qWait runs the event loop
    // between them, so a give-up that fell due would really happen and lose the reply.
    for (int i = 0; i < t.size(); i += 4) {
        feed(main, t.mid(i, 4));
        QTest::qWait(30);
    }
    QCOMPARE(attitude.count(), 1);
    QCOMPARE(main.yaw(), 10.0);
}

void TestCMainReplies::mapData()
{
    CMain main;
    const QJsonObject initial = main.getMapData();
    QCOMPARE(initial.keys().size(), 9);
    // The -1 default tells a missing or non-numeric key from a real zero.
    for (const char *key : {"defaultLat", "defaultLon", "sharedLat", "sharedLon", "dotLat", "dotLon",
                               "airplaneHeading", "sectorHeading"})
        QCOMPARE(initial.value(QLatin1String(key)).toDouble(-1), 0.0);
    QCOMPARE(initial.value("sectorAngle").toInt(), 45);

    // Without the aircraft block the sector follows the pod's yaw alone.
    feed(main, telemetry(0x01, with([](Tele &t) { t.yaw = 300; t.lat = 100000000; t.lon = -200000000; })));
    QCOMPARE(main.getMapData().value("sectorHeading").toDouble(), 30.0);

    // With the aircraft block the sector heading becomes plane yaw plus pod yaw, 350.0 + 30.0. The
    // target position feeds both the default and the dot keys, the aircraft position the shared
    // keys.
    main.setIsEE0A(true);
    feed(main, telemetry(0x0A, with([](Tele &t) {
        t.yaw = 300; t.lat = 100000000; t.lon = -200000000;
        t.planeLat = 225000000; t.planeLon = 1135000000; t.planeYaw = 3500; })));
    const QJsonObject map = main.getMapData();
    QCOMPARE(map.value("defaultLat").toDouble(), 10.0);
    QCOMPARE(map.value("dotLat").toDouble(), 10.0);
    QCOMPARE(map.value("defaultLon").toDouble(), -20.0);
    QCOMPARE(map.value("dotLon").toDouble(), -20.0);
    QCOMPARE(map.value("sharedLat").toDouble(), 22.5);
    QCOMPARE(map.value("sharedLon").toDouble(), 113.5);
    QCOMPARE(map.value("airplaneHeading").toDouble(), 350.0);
    QCOMPARE(map.value("sectorHeading").toDouble(), 380.0); // not wrapped
    QCOMPARE(map.value("sectorAngle").toInt(), 45);
}

// A line full of noise: the default log says how much came, a few times a
// second and then once with the count of the rest, also when the noise has
// stopped; the bytes themselves only go to the sub-category.
void TestCMainReplies::noiseIsFolded()
{
    // The folder is shared between cases. Waiting a little past its window lets counts begun by
    // earlier rows close, and takeClosed() removes them, so they can't turn up among the lines
    // counted here.
    const qint64 window = ControlLog::unparsedFolder().windowMs();
    QTest::qWait(int(window) + 50); // earlier rows' windows close
    ControlLog::unparsedFolder().takeClosed();
    CMain main;
    const LogCapture capture;
    LogCapture::clear();
    QLoggingCategory::setFilterRules(QStringLiteral("podscope.control.replies.debug=true"));
    // Each chunk repeats one value, 1 to 50, which is 01 to 32 hex. None is EE, so no chunk can
    // pass for the start of a reply.
    constexpr int Chunks = 50;
    for (int i = 0; i < Chunks; ++i)
        feed(main, QByteArray(10, char(i + 1)));
    QLoggingCategory::setFilterRules(QString());

    // Reads of equal size count as repeats even though their bytes differ. With a firstFew() of 3,
    // say, 47 would be folded and the count line would give 470 bytes.
    const int shown = ControlLog::unparsedFolder().firstFew();
    QCOMPARE(LogCapture::count(QStringLiteral("收到未知数据: 10 字节")), shown);
    QCOMPARE(LogCapture::count(QStringLiteral("收到未知数据: 01 01 01 01 01 01 01 01 01 01")), 1);
    QCOMPARE(LogCapture::count(QStringLiteral("收到未知数据: 32 32 32")), 1);
    const QString count = QStringLiteral("收到未知数据: (last message repeated %1 times, %2 bytes)")
                              .arg(Chunks - shown)
                              .arg((Chunks - shown) * 10);
    // Holds only while the window is still open, so the 50 feeds have to finish within it. Nothing
    // more is fed afterwards, so the count line must come without new data.
    QCOMPARE(LogCapture::count(count), 0);
    QTRY_COMPARE_WITH_TIMEOUT(LogCapture::count(count), 1, int(3 * window));
    // One hex line for each of the 50 chunks, the first few size lines and the single count line;
    // anything else logged would break the sum.
    QCOMPARE(LogCapture::lines().size(), Chunks + shown + 1);
}

// The .moc include below is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestCMainReplies)
#include "tst_cmainreplies.moc"
