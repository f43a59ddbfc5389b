// upgradesim: plays the upgrade server of the online firmware update on
// loopback, answering a device UID with UUID, signature and image.

#include "UpgradeServer.h"
#include "ToolOutput.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>

namespace {

// Makes repeatable filler bytes, each 7 above the last and wrapped to 8 bits: seed 1 gives 1, 8,
// 15 and so on, and index 37 gives 260 & 0xFF = 4. Different seeds keep the default UUID and
// signature from starting alike.
QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed) & 0xFF);
    return bytes;
}

using ToolOutput::fail;
using ToolOutput::printLine;

} // namespace

// Checks all options before the server is built, because the server takes them in its constructor.
// A bad value ends the program through fail(), whose result becomes the exit code; otherwise the
// event loop runs the server.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("upgradesim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Upgrade server simulator (NetPacket over TCP)."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("TCP port (default 7003; 0 picks a free one)."),
                                        QStringLiteral("port"), QStringLiteral("7003"));
    const QCommandLineOption listenOption(QStringLiteral("listen"), QStringLiteral("Address to listen on (default 127.0.0.1)."),
                                          QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption imageOption(QStringLiteral("image"), QStringLiteral("Firmware image file (required)."), QStringLiteral("file"));
    const QCommandLineOption uuidOption(QStringLiteral("uuid"), QStringLiteral("16-byte UUID in hex (default a pattern)."), QStringLiteral("hex"));
    const QCommandLineOption signatureOption(QStringLiteral("signature"), QStringLiteral("64-byte signature in hex (default a pattern)."),
                                             QStringLiteral("hex"));
    // The names listed here must match the table in parseMode(), which decides what is accepted.
    const QCommandLineOption modeOption(QStringLiteral("mode"),
                                        QStringLiteral("normal, error, wrong-header, oversized, negative-length, short-answer, "
                                                       "garbage, close-mid, silent or unknown-code (default normal)."),
                                        QStringLiteral("mode"), QStringLiteral("normal"));
    const QCommandLineOption delayOption(QStringLiteral("delay"), QStringLiteral("Milliseconds before the answer (default 0)."),
                                         QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption piecesOption(QStringLiteral("pieces"), QStringLiteral("Send the answer in pieces of this many bytes."),
                                          QStringLiteral("n"), QStringLiteral("0"));
    parser.addOptions({portOption, listenOption, imageOption, uuidOption, signatureOption, modeOption, delayOption, piecesOption});
    // Prints the help or an error and exits by itself on --help or an unknown option, so the code
    // below sees parsed options.
    parser.process(app);

    UpgradeServer::Options options;
    if (!UpgradeServer::parseMode(parser.value(modeOption), options.mode))
        return fail(QStringLiteral("unknown --mode %1").arg(parser.value(modeOption)));
    QFile image(parser.value(imageOption));
    // The option has no default, so a missing --image is refused here along with a file that can't
    // be opened. An empty file passes and gives an answer without image bytes.
    if (!parser.isSet(imageOption) || !image.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("--image must name a readable file"));
    // The image is read once into memory; later changes to the file don't reach the answers.
    options.image = image.readAll();
    options.uuid = parser.isSet(uuidOption) ? QByteArray::fromHex(parser.value(uuidOption).toLatin1()) : pattern(16, 1);
    options.signature = parser.isSet(signatureOption) ? QByteArray::fromHex(parser.value(signatureOption).toLatin1()) : pattern(64, 2);
    // Sizes are checked after decoding, since fromHex() skips characters that aren't hex digits: a
    // UUID written with dashes still gives 16 bytes.
    if (options.uuid.size() != 16 || options.signature.size() != 64)
        return fail(QStringLiteral("--uuid takes 16 bytes and --signature 64 bytes"));
    // Text that isn't a number becomes 0 and negative values are raised to 0, so -5 means no delay
    // here and an answer sent at once below.
    options.delayMs = qMax(0, parser.value(delayOption).toInt());
    options.pieceSize = qMax(0, parser.value(piecesOption).toInt());

    bool ok = false;
    const int port = parser.value(portOption).toInt(&ok);
    const QHostAddress address(parser.value(listenOption));
    // The range check makes the later cast to quint16 lossless. A host name such as localhost
    // leaves the address null and is refused, as the text is parsed and not looked up.
    if (!ok || port < 0 || port > 65535 || address.isNull())
        return fail(QStringLiteral("--port takes 0..65535 and --listen an IP address"));
    UpgradeServer server(options);
    // Connected before listen() so that no line about a client is missed.
    QObject::connect(&server, &UpgradeServer::logLine, [](const QString &line) { printLine(stdout, line); });
    if (!server.listen(address, quint16(port)))
        return fail(QStringLiteral("cannot listen on %1:%2: %3").arg(address.toString()).arg(port).arg(server.errorString()));
    // Prints the port the server really has, which differs from the option when --port is 0.
    printLine(stdout, QStringLiteral("upgradesim listening on %1:%2").arg(address.toString()).arg(server.port()));
    return app.exec();
}
