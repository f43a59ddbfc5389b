/*
 * Plays scripts of timed log lines into a RepeatFolder and compares what would be written with the
 * expected list. Time is a plain variable set from each step, so windows of 1000 ms pass without
 * waiting.
 */
#include "RepeatFolder.h"

#include <QtTest>

// Folding of repeated log lines against a clock the test sets. Each row is a
// script: "T key [amount]" offers a line of `key` at T ms, "T take" takes the
// closed windows' counts; the result is every line that would be written.
class TestRepeatFolder : public QObject
{
    Q_OBJECT

private slots:
    void folding_data();
    void folding();
};

void TestRepeatFolder::folding_data()
{
    QTest::addColumn<int>("firstFew");
    QTest::addColumn<int>("linesPerWindow");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("written");

    // The lines at 3 and 4 ms are folded, which makes the 2. The window opened at 0, so the take
    // at 999 yields nothing and the one at 1000 yields the count.
    QTest::newRow("one key: first few, then one count after the window")
        << 3 << 100 << QStringList{"0 a", "1 a", "2 a", "3 a", "4 a", "999 take", "1000 take"}
        << QStringList{"a", "a", "a", "a (last message repeated 2 times)"};
    QTest::newRow("the count is handed out once, then the key writes again")
        << 1 << 100 << QStringList{"0 a", "5 a", "1000 take", "1001 take", "1002 a"}
        << QStringList{"a", "a (last message repeated 1 times)", "a"};
    QTest::newRow("nothing folded, no count")
        << 3 << 100 << QStringList{"0 a", "1 a", "2000 take"} << QStringList{"a", "a"};
    // Only folded lines count: 20 + 30 = 50, without the 10 of the line that was written.
    QTest::newRow("amounts add up over the folded lines")
        << 1 << 100 << QStringList{"0 a 10", "1 a 20", "2 a 30", "1500 take"}
        << QStringList{"a", "a (last message repeated 2 times, 50 bytes)"};
    QTest::newRow("keys fold apart")
        << 1 << 100 << QStringList{"0 a", "0 b", "1 a", "2 b", "3 b", "1000 take"}
        << QStringList{"a", "b", "a (last message repeated 1 times)", "b (last message repeated 2 times)"};
    // The window of b runs from 600 to 1600, so the take at 1000 closes only a, and the b at 1100
    // is still folded.
    QTest::newRow("a window is the key's own")
        << 1 << 100 << QStringList{"0 a", "600 b", "700 a", "1000 take", "1100 b", "1600 take"}
        << QStringList{"a", "b", "a (last message repeated 1 times)", "b (last message repeated 1 times)"};
    // The cap of 3 is used up by a, b and c. Lines d and e share one count instead of getting one
    // each.
    QTest::newRow("ever different lines meet the cap across keys")
        << 1 << 3 << QStringList{"0 a", "1 b", "2 c", "3 d", "4 e", "1004 take", "1005 f"}
        << QStringList{"a", "b", "c", "2 more log lines not written", "f"};
}

void TestRepeatFolder::folding()
{
    QFETCH(int, firstFew);
    QFETCH(int, linesPerWindow);
    QFETCH(QStringList, script);
    QFETCH(QStringList, written);

    qint64 now = 0;
    // The clock reads now by reference, so each step must set it before calling the folder.
    RepeatFolder folder(firstFew, linesPerWindow, 1000, [&now] { return now; });
    QStringList got;
    for (const QString &step : script) {
        // A step without an amount has no third part; value(2) is then an empty string, which
        // converts to 0.
        const QStringList parts = step.split(QLatin1Char(' '));
        now = parts.at(0).toLongLong();
        if (parts.at(1) == QLatin1String("take")) {
            QStringList closed;
            for (const RepeatFolder::Folded &f : folder.takeClosed())
                closed << f.text();
            closed.sort(); // the table's order is not the lines' order
            got << closed;
        } else if (folder.admit(parts.at(1), 0, parts.value(2).toLongLong())) {
            got << parts.at(1);
        }
    }
    QCOMPARE(got, written);
    // Each script must end with its counts taken; a fold left untold would show here.
    QVERIFY(!folder.hasPending());
}

QTEST_APPLESS_MAIN(TestRepeatFolder)
#include "tst_repeatfolder.moc"
