/*
 * Pins down, for each pod model, which controls PodCapabilities shows, its yaw limit and its
 * largest visible zoom. The table rows are the specification: models() builds one PodCapabilities
 * per row from the model text, collects the controls it shows in the order controls() gives them,
 * and then checks that toVariantMap() agrees. A last case covers a control name outside that list.
 */
#include "PodCapabilities.h"

#include <QTest>

// Every pod model's controls, yaw limit and zoom range.
class TestPodCapabilities : public QObject
{
    Q_OBJECT

private slots:
    void models_data();
    void models();
    void ungatedControlsAlwaysShow();
};

namespace {

void row(const char *model, int yawLimit, int visibleZoomMax, const char *shown)
{
    QTest::newRow(*model ? model : "no model")
        << QString::fromLatin1(model) << yawLimit << visibleZoomMax
        << QString::fromLatin1(shown).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

void TestPodCapabilities::models_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("yawLimit");
    QTest::addColumn<int>("visibleZoomMax");
    // Names must follow the order of PodCapabilities::controls(), because models() compares whole
    // lists.
    QTest::addColumn<QStringList>("shown");

    // model, yaw limit, largest visible zoom, the model-dependent controls shown
    row("", 180, 10, "");
    // The text "NULL" is a model name here, not a null pointer. It gets the same eight controls,
    // yaw limit and zoom as KV01, whereas an empty model shows none of them.
    row("NULL", 180, 10, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize rcxZoom thermalMix");
    row("KV01", 180, 10, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize rcxZoom thermalMix");
    // KV02 adds continuousDistance, placed before clearFrog, and is the only row with a zoom of
    // 33.
    row("KV02", 180, 33, "manualFocus targetCheck trackAutoZoom continuousDistance clearFrog laserLight frameSize rcxZoom thermalMix");
    row("KV03", 180, 10, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize rcxZoom thermalMix");
    row("KV34", 180, 10, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize rcxZoom thermalMix");
    row("KV36", 180, 10, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize rcxZoom thermalMix");
    row("KV04", 180, 10, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize rcxZoom thermalMix");
    row("KV05", 180, 10, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize rcxZoom thermalMix");
    // KV22 and KV23 further down match this row, with electronicZoom and a zoom of 40. KV24
    // matches KV07, which has continuousDistance as well.
    row("KV06", 180, 40, "manualFocus targetCheck trackAutoZoom clearFrog electronicZoom laserLight frameSize rcxZoom thermalMix");
    row("KV07", 180, 40, "manualFocus targetCheck trackAutoZoom continuousDistance clearFrog electronicZoom laserLight frameSize rcxZoom thermalMix");
    row("KV08", 180, 10, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize rcxZoom thermalMix");
    row("KV09", 180, 10, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize rcxZoom thermalMix");
    row("KV37", 180, 10, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize rcxZoom thermalMix");
    row("KV10", 180, 10, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize rcxZoom thermalMix");
    row("KV38", 180, 10, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize rcxZoom thermalMix");
    row("KV11", 180, 10, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize rcxZoom thermalMix");
    row("KV12", 180, 10, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize rcxZoom thermalMix");
    row("KV13", 180, 10, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize rcxZoom thermalMix");
    row("KV39", 180, 10, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize rcxZoom thermalMix");
    row("KV14", 180, 10, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize rcxZoom thermalMix");
    row("KV42", 180, 10, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize rcxZoom thermalMix");
    row("KV43", 180, 10, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize rcxZoom thermalMix");
    row("KV15", 180, 10, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize rcxZoom thermalMix");
    row("KV16", 180, 30, "manualFocus targetCheck trackAutoZoom continuousDistance clearFrog laserLight frameSize rcxZoom thermalMix");
    row("KV44", 180, 10, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize rcxZoom thermalMix");
    row("KV17", 180, 30, "manualFocus targetCheck trackAutoZoom continuousDistance clearFrog laserLight frameSize rcxZoom thermalMix");
    row("KV18", 180, 30, "manualFocus targetCheck trackAutoZoom continuousDistance clearFrog laserLight frameSize rcxZoom thermalMix");
    row("KV19", 180, 10, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize rcxZoom thermalMix");
    row("KV20", 180, 10, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize rcxZoom thermalMix");
    row("KV45", 180, 10, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize rcxZoom thermalMix");
    row("KV21", 180, 10, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize rcxZoom thermalMix");
    row("KV22", 180, 40, "manualFocus targetCheck trackAutoZoom clearFrog electronicZoom laserLight frameSize rcxZoom thermalMix");
    row("KV23", 180, 40, "manualFocus targetCheck trackAutoZoom clearFrog electronicZoom laserLight frameSize rcxZoom thermalMix");
    row("KV24", 180, 40, "manualFocus targetCheck trackAutoZoom continuousDistance clearFrog electronicZoom laserLight frameSize rcxZoom thermalMix");
    row("KV46", 180, 10, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize rcxZoom thermalMix");
    row("KV47", 180, 10, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize rcxZoom thermalMix");
    // Zoom 30 like KV16 to KV18, but without continuousDistance, rcxZoom and thermalMix, so the
    // controls can't be derived from the zoom range.
    row("KV25", 180, 30, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize");
    row("KV48", 180, 10, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize rcxZoom thermalMix");
    row("KV26", 180, 10, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize rcxZoom thermalMix");
    row("KV27", 180, 10, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize rcxZoom thermalMix");
    row("KV28", 180, 10, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize rcxZoom thermalMix");
    row("KV29", 180, 10, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize rcxZoom thermalMix");
    row("KV30", 180, 10, "manualFocus targetCheck trackAutoZoom clearFrog laserLight frameSize rcxZoom thermalMix");
    // The yaw limit drops to 160 here and for KV41, and both lack clearFrog and laserLight. The
    // two differ in zoom, 176 against 20, and in kvnNetwork, which KV31 does not have.
    row("KV31", 160, 176, "manualFocus targetCheck trackAutoZoom continuousDistance electronicZoom frameSize rcxZoom thermalMix");
    row("KV41", 160, 20, "manualFocus targetCheck trackAutoZoom continuousDistance electronicZoom frameSize rcxZoom kvnNetwork thermalMix");
    // KVN has none of the eight controls that KV01 shows. Its uprightMode and invertedMode appear
    // in no other row, and its yaw limit of 144 is the tightest.
    row("KVN", 144, 24, "uprightMode invertedMode kvnNetwork");
    row("KV32", 180, 40, "manualFocus targetCheck clearFrog laserLight frameSize");
    // The version text's case does not matter.
    row("kv41", 160, 20, "manualFocus targetCheck trackAutoZoom continuousDistance electronicZoom frameSize rcxZoom kvnNetwork thermalMix");
}

void TestPodCapabilities::models()
{
    QFETCH(QString, model);
    QFETCH(QStringList, shown);
    const PodCapabilities caps(model);
    QTEST(caps.yawLimit(), "yawLimit");
    QTEST(caps.visibleZoomMax(), "visibleZoomMax");
    QStringList actual;
    // Asks about each listed control in turn, so a name in a row that controls() does not know
    // makes the comparison fail too, as it is never collected.
    for (const QString &control : PodCapabilities::controls()) {
        if (caps.shows(control))
            actual.append(control);
    }
    QCOMPARE(actual, shown);

    // The map form must agree with the object. toBool() on an absent key is false, so a hidden
    // control may be stored as false or left out, but a shown one has to be there as true.
    const QVariantMap map = caps.toVariantMap();
    for (const QString &control : PodCapabilities::controls())
        QCOMPARE(map.value(control).toBool(), shown.contains(control));
    QCOMPARE(map.value(QStringLiteral("yawLimit")).toInt(), caps.yawLimit());
    QCOMPARE(map.value(QStringLiteral("visibleZoomMax")).toInt(), caps.visibleZoomMax());
    // These limits are the same for every row, so they are written out here and not carried in the
    // table.
    QCOMPARE(map.value(QStringLiteral("thermalZoomMax")).toInt(), 8);
    QCOMPARE(map.value(QStringLiteral("pitchMin")).toInt(), -120);
    QCOMPARE(map.value(QStringLiteral("pitchMax")).toInt(), 30);
    QCOMPARE(map.value(QStringLiteral("model")).toString(), model.toUpper());
}

void TestPodCapabilities::ungatedControlsAlwaysShow()
{
    // takePhoto can't be in controls(), or models() would find it shown where no row lists it. A
    // name outside that list counts as shown, even with no model set and for KVN, which has the
    // shortest non-empty list.
    QVERIFY(PodCapabilities().shows(QStringLiteral("takePhoto")));
    QVERIFY(PodCapabilities(QStringLiteral("KVN")).shows(QStringLiteral("takePhoto")));
}

QTEST_GUILESS_MAIN(TestPodCapabilities)
#include "tst_podcapabilities.moc"
