// The controller and the simulator together: CMain on one end of a real
// link, the podsim program on the other.

#include "CMain.h"
#include "PodsimProcess.h"
#include "SocatPair.h"

#include <QSignalSpy>
#include <QTest>

// Drives a CMain against a live podsim, over loopback TCP in two tests and over a socat
// pseudo-terminal pair in the third. Commands go out through CMain, and their effect is read back
// from its getters and signals or from the text podsim prints. The QTRY macros poll while running
// the event loop, so replies can come in between checks. The tests share no state: each builds its
// peer first and its CMain second, so the controller is destroyed while the peer still exists.
class TestPodsimController : public QObject
{
    Q_OBJECT

private slots:
    void overTcp();
    void configurationRoundTrips();
    void overSerial();
};

void TestPodsimController::overTcp()
{
    PodsimProcess pod;
    QVERIFY2(pod.start({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--rate"), QStringLiteral("10")}),
             qPrintable(pod.output()));
    CMain main;
    QVERIFY(main.connectTCP(QStringLiteral("127.0.0.1"), pod.port()));
    QTRY_VERIFY(main.isConnected());
    QVERIFY(main.isConnected());

    QSignalSpy version(&main, &CMain::versionChanged);
    main.queryVersion();
    QTRY_COMPARE(version.size(), 1);
    QCOMPARE(main.versionno(), QStringLiteral("T-KV32-0102030405"));
    QCOMPARE(main.versionno().split(QLatin1Char('-')).at(1), QStringLiteral("KV32"));

    // Steady telemetry of a still pod announces nothing after the first frame.
    QSignalSpy attitude(&main, &CMain::attitudeChanged);
    // Silence cannot be awaited, so a fixed time has to pass; checked at once, the zero count
    // would prove nothing.
    QTest::qWait(500);
    QCOMPARE(main.yaw(), 0.0);
    QCOMPARE(attitude.size(), 0);

    main.moveRight(64);
    QTRY_VERIFY(main.yaw() > 5.0);
    QVERIFY(attitude.size() >= 1);
    main.stopMove();
    QVERIFY(pod.waitForOutput(QStringLiteral("stopMove")));
    // The printed stopMove shows that the command arrived; this wait lets telemetry still under
    // way come in, so the yaw sampled next is the resting one.
    QTest::qWait(300);
    const double stopped = main.yaw();
    // Drops the emissions of the turn itself, so the zero below covers only the time after the
    // stop.
    attitude.clear();
    QTest::qWait(500);
    QCOMPARE(main.yaw(), stopped);
    QCOMPARE(attitude.size(), 0);

    main.gimbalSetToPitchYaw(-90, 45);
    QTRY_COMPARE(main.pitch(), -90.0);
    QTRY_COMPARE(main.yaw(), 45.0);

    QSignalSpy status(&main, &CMain::statusChanged);
    main.startRecord();
    main.modeYawLock();
    QTRY_VERIFY(main.recording());
    QTRY_COMPARE(main.workMode(), QStringLiteral("Lock"));

    main.zoomIn(4);
    QTRY_VERIFY(main.zoomint() >= 2.0);
    main.zoomStop();
    // Both sides are read again on each poll: a zoomint() of 2.0 needs a zoom() of 3.0.
    QTRY_COMPARE(main.zoom(), main.zoomint() + 1.0);

    main.continuousDistanceOpen();
    // 120 m up, looking straight down.
    QTRY_COMPARE(main.laserdistance(), 120.0);
    QCOMPARE(main.targetAltitude(), 50);
    // 0.001 degrees of latitude is roughly 111 m on the ground.
    QVERIFY(qAbs(main.targetLatitude() - 22.543) < 0.001);
}

void TestPodsimController::configurationRoundTrips()
{
    PodsimProcess pod;
    QVERIFY2(pod.start({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--model"), QStringLiteral("KVN")}),
             qPrintable(pod.output()));
    CMain main;
    QVERIFY(main.connectTCP(QStringLiteral("127.0.0.1"), pod.port()));
    QTRY_VERIFY(main.isConnected());

    QSignalSpy version(&main, &CMain::versionChanged);
    main.queryVersion();
    QTRY_COMPARE(version.size(), 1);
    QCOMPARE(main.versionno(), QStringLiteral("T-KVN-0102030405"));

    QSignalSpy sbus(&main, &CMain::sbusPitchIndexChanged);
    QVariantList channels;
    // Distinct falling values expose a swapped channel: position 0 holds 13, the pitch index
    // expected below, and position 12 holds 1, the OSD index.
    for (int i = 0; i < 13; ++i)
        channels << (13 - i);
    // Zeros fill the list up to 24 entries.
    for (int i = 0; i < 11; ++i)
        channels << 0;
    main.setSbus(channels);
    main.querySbusData();
    QTRY_COMPARE(sbus.size(), 1);
    QCOMPARE(main.sbusPitchIndex(), 13);
    QCOMPARE(main.sbusOsdIndex(), 1);

    QSignalSpy kvn(&main, &CMain::kvnIPAddressChanged);
    main.queryKVN();
    QTRY_COMPARE(kvn.size(), 1);
    QCOMPARE(main.kvnIPAddress(), QStringLiteral("192.168.01.10"));
    QCOMPARE(main.kvnGateWay(), QStringLiteral("192.168.01.01"));
    QCOMPARE(main.kvnBitRateIndex(), 0);

    // The first four numbers return as the address and the last four as the gateway, padded to two
    // digits; 2, 3, 1 return as indexes 1, 2, 0, one lower each.
    main.setKVN({10, 0, 0, 100, 2, 3, 1, 10, 0, 0, 1});
    main.queryKVN();
    // The spy is not cleared, so the count continues from the first query's 1.
    QTRY_COMPARE(kvn.size(), 2);
    QCOMPARE(main.kvnIPAddress(), QStringLiteral("10.00.00.100"));
    QCOMPARE(main.kvnBitRateIndex(), 1);
    QCOMPARE(main.kvnResolutionIndex(), 2);
    QCOMPARE(main.kvnEncodeTypeIndex(), 0);
    QCOMPARE(main.kvnGateWay(), QStringLiteral("10.00.00.01"));

    main.setTime();
    QVERIFY(pod.waitForOutput(QStringLiteral("setTime 20")));
}

void TestPodsimController::overSerial()
{
    SocatPair pair;
    QVERIFY2(pair.start(), qPrintable(pair.errorString()));
    PodsimProcess pod;
    // The ready text is passed because the one-argument start() waits for the TCP line.
    QVERIFY2(pod.start({QStringLiteral("--serial"), pair.endA()}, QStringLiteral("podsim serial on ")),
             qPrintable(pod.output() + pod.errorOutput()));
    CMain main;
    QVERIFY(main.connectSerial(pair.endB(), 115200));
    QTRY_VERIFY(main.isConnected());

    QSignalSpy version(&main, &CMain::versionChanged);
    // One question, one answer, although the line also carries telemetry.
    main.queryVersion();
    QTRY_COMPARE_WITH_TIMEOUT(version.size(), 1, 5000);
    QCOMPARE(main.versionno(), QStringLiteral("T-KV32-0102030405"));

    main.moveLeft(64);
    QTRY_VERIFY(main.yaw() < -5.0);
    main.stopMove();
}

QTEST_GUILESS_MAIN(TestPodsimController)
#include "tst_podsimcontroller.moc"
