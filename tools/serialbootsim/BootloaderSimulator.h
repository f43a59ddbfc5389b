#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

// Plays the pod's serial bootloader for the firmware update: on the
// bootloader command it announces "NEWBOOT", checks the handshake answer,
// takes "put", receives one YMODEM batch (checking every block number and
// CRC), writes the received file and sends the success line. Switches make
// it misbehave: a desktop receiver's habits, answers joined into one write,
// a NAK or garbage for a block, silence at any stage.
// It sees bytes through feed() and answers through the send signal, so the
// program can put it on a serial port and a test on anything.
// Threading: one thread (the one it lives on); timers fire there.
class BootloaderSimulator : public QObject
{
    Q_OBJECT

signals:
    void send(const QByteArray &bytes);
    // One line of what it did, for a person or a test reading its output.
    void event(const QString &line);

public:
    struct Options
    {
        QByteArray answer;        // the handshake answer it accepts
        QString outputPath;       // where the received file goes
        bool desktop = false;     // ACK+C in one write, ACK the first EOT after 1 s, purge before "C"
        bool joined = false;      // ACK and the next request (or the success line) in one write
        int nakBlock = -1;        // NAK this block (0 = header) the first time it arrives
        int garbageBlock = -1;    // answer this block with garbage
        QString silentAt;         // boot, answer, put, header, data-start, block:N, eot, eot2, null-request, null, success
        int gapMs = 20;           // between ACK and the next request when not joined
        int successDelayMs = 100; // "writing flash" before the success line
    };

    explicit BootloaderSimulator(const Options &options, QObject *parent = nullptr);

    void feed(const QByteArray &bytes);

private:
    enum class Stage { WaitCommand, WaitAnswer, WaitPut, WaitHeader, WaitBlock, WaitSecondEot, WaitNullHeader, Purging };

    bool stepText();
    bool stepBlocks();
    void handleBlock(const QByteArray &wire);
    void handleHeader(const QByteArray &payload, int number);
    void handleData(const QByteArray &payload, int number);
    void handleNullHeader();
    void handleEot();
    void acceptEnd();
    void finishFile();

    bool silent(const QString &stage) const { return m_options.silentAt == stage; }
    void answer(const QByteArray &bytes);
    void answerThen(const QByteArray &first, const QByteArray &second, int delayMs);
    void report(const QString &line) { emit event(line); }

    Options m_options;
    Stage m_stage = Stage::WaitCommand;
    QByteArray m_buffer;
    QString m_fileName;
    qint64 m_fileSize = 0;
    QByteArray m_file;
    int m_expected = 1;
    bool m_nakDone = false;
    QTimer m_eotSilence; // desktop mode: the second EOT it waits for in vain
    QElapsedTimer m_sinceEot;
};
