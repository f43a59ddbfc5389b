/*
 * Turns the signals of FirmwareUpdates into terminal output and one exit code. Progress and
 * messages share stdout, so m_barShown tracks whether a bar occupies the current line and must be
 * erased before text. A finish, a refusal and an interruption all lead to end(), where the first
 * call decides the code and later ones are ignored. The last non-blank message doubles as the
 * failure reason.
 */
#include "Flasher.h"

#include <QCoreApplication>

Flasher::Flasher(bool terminal, QObject *parent) : QObject(parent), m_terminal(terminal)
{
    connect(&m_updates, &FirmwareUpdates::progress, this, &Flasher::onProgress);
    // The log's English, whatever language the interface speaks.
    connect(&m_updates, &FirmwareUpdates::message, this,
            [this](const UpdateText &text) { onMessage(text.english()); });
    connect(&m_updates, &FirmwareUpdates::finished, this, &Flasher::onFinished);
    // A file refused after it was read ends the update without a finish:
    // the finish, when there is one, comes right after.
    connect(&m_updates, &FirmwareUpdates::runningChanged, this, [this](FirmwareUpdates::Kind running) {
        // Queued, so a finish emitted right after this signal reaches end() first and its result
        // stands.
        if (running == FirmwareUpdates::None)
            QMetaObject::invokeMethod(this, [this] { end(Failed, m_lastMessage); }, Qt::QueuedConnection);
    });
}

void Flasher::start(const Job &job)
{
    if (job.online) {
        UpdateSettings settings = job.settings;
        if (!job.port.isEmpty())
            settings.bootloaderPort = job.port;
        m_updates.beginOnline(settings);
    } else {
        m_updates.startSerial(job.port, job.baud, job.file, job.settings);
    }
    // A refusal before anything started leaves nothing running.
    if (m_updates.running() == FirmwareUpdates::None && !m_ended)
        end(Failed, m_lastMessage);
}

void Flasher::interrupt(int signal)
{
    // Comes before the cancel so that 128 + signal (130 for SIGINT) is kept over any failure the
    // cancel reports.
    end(128 + signal, QStringLiteral("interrupted"));
    m_updates.cancel();
}

QString Flasher::bar(int percent, int width)
{
    // At width 40, 50 percent fills 20 cells; the division rounds down, so 99 fills 39.
    const int shown = qBound(0, percent, 100);
    const int filled = shown * width / 100;
    return QStringLiteral("[%1%2] %3%").arg(QString(filled, QLatin1Char('#')), QString(width - filled, QLatin1Char(' ')))
        .arg(shown, 3);
}

void Flasher::onProgress(int percent)
{
    const int shown = qBound(0, percent, 100);
    // m_percent starts at -1, so a first report of 0 is still shown.
    if (shown == m_percent)
        return;
    m_percent = shown;
    if (!m_terminal) {
        printLine(stdout, QStringLiteral("progress %1%").arg(shown));
        return;
    }
    std::fputs(("\r" + bar(shown)).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
    m_barShown = true;
}

void Flasher::onMessage(const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    m_lastMessage = text;
    printLine(stdout, text);
    // printLine() has erased the bar, so it is drawn again below the text.
    if (m_barShown && m_percent >= 0) {
        std::fputs(bar(m_percent).toLocal8Bit().constData(), stdout);
        std::fflush(stdout);
    }
}

void Flasher::onFinished(FirmwareUpdates::Kind kind, bool success)
{
    if (kind == FirmwareUpdates::Online)
        m_updates.completeOnline();
    end(success ? Done : Failed, m_lastMessage);
}

void Flasher::end(int code, const QString &reason)
{
    if (m_ended)
        return;
    m_ended = true;
    m_exitCode = code;
    if (m_barShown)
        std::fputc('\n', stdout);
    // Cleared before printLine(), which would otherwise send its erase sequence after the newline.
    m_barShown = false;
    if (code == Done)
        printLine(stdout, QStringLiteral("done"));
    else
        printLine(stderr, QStringLiteral("podflash: failed: %1").arg(reason.isEmpty() ? QStringLiteral("unknown") : reason));
    // When interrupt() runs after the event loop has returned, this stops nothing and exitCode()
    // carries the result.
    QCoreApplication::exit(code);
}

void Flasher::printLine(FILE *stream, const QString &text)
{
    if (m_barShown) {
        std::fputs("\r\033[K", stdout); // the bar's line gives way to the text
        // The text may go to stderr, so the erase must leave stdout's buffer first.
        std::fflush(stdout);
    }
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}
