#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// A video source address as the program accepts it, typed or read from the
// settings file: an rtsp:// or udp:// URL with a host and a port in range
// (udp needs one, rtsp defaults to 554), at most kMaxLength characters, no
// blanks. parse() is pure; the QML interface asks through the invokables of
// the registered singleton (one instance per engine).
// Threading: parse() and the static helpers may run on any thread; an
// instance lives on the thread of its QML engine and has no state.
class StreamAddress : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxLength = 2048;

    enum class Refusal { None, Empty, TooLong, Blank, NotAUrl, Scheme, NoHost, Port };
    Q_ENUM(Refusal)

    struct Parsed
    {
        Refusal refusal = Refusal::Empty;
        QString scheme; // "rtsp" or "udp", lower case
        QString host;   // without brackets
        int port = -1;  // -1: none given
        bool ok() const { return refusal == Refusal::None; }
    };

    explicit StreamAddress(QObject *parent = nullptr);

    static Parsed parse(const QString &text);
    // Why an address is refused, for people; empty for an accepted one.
    static QString refusalText(Refusal refusal, bool english);
    // The same in the interface's language, as it is now.
    static QString shownRefusalText(Refusal refusal);
    // The protocols FFmpeg may use for a source: what its scheme needs and
    // nothing else (no local files, no other protocols).
    static QByteArray protocolWhitelist(const QString &url);
    // The address with its host replaced by `numericHost` (a resolved IP).
    static QString withHost(const QString &url, const QString &numericHost);

    Q_INVOKABLE bool isValid(const QString &text) const { return parse(text).ok(); }
    // Empty for an accepted address, else the reason in the chosen language.
    Q_INVOKABLE QString refusal(const QString &text, bool english = false) const;
};
