#include "StreamAddress.h"

#include <QCoreApplication>
#include <QUrl>

StreamAddress::StreamAddress(QObject *parent)
    : QObject(parent)
{
}

StreamAddress::Parsed StreamAddress::parse(const QString &text)
{
    Parsed p;
    if (text.isEmpty())
        return p;
    p.refusal = Refusal::TooLong;
    if (text.size() > kMaxLength)
        return p;
    p.refusal = Refusal::Blank;
    for (QChar c : text) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return p;
    }
    const QUrl url(text, QUrl::StrictMode);
    p.refusal = Refusal::NotAUrl;
    if (!url.isValid() || !text.contains(QLatin1String("://")))
        return p;
    p.scheme = url.scheme().toLower();
    p.refusal = Refusal::Scheme;
    if (p.scheme != QLatin1String("rtsp") && p.scheme != QLatin1String("udp"))
        return p;
    p.host = url.host();
    p.refusal = Refusal::NoHost;
    if (p.host.isEmpty())
        return p;
    p.port = url.port(-1);
    // QUrl takes any port up to 65535 and reads port 0 as given.
    const QString authority = url.authority(QUrl::FullyEncoded);
    const bool portWritten = authority.contains(QLatin1Char(':'))
                             && !authority.endsWith(QLatin1Char(']'));
    p.refusal = Refusal::Port;
    if ((portWritten && p.port < 1) || (p.scheme == QLatin1String("udp") && p.port < 1))
        return p;
    p.refusal = Refusal::None;
    return p;
}

namespace {

struct RefusalTexts
{
    const char *chinese; // the source of the interface's translations
    const char *english;
};

RefusalTexts refusalTexts(StreamAddress::Refusal refusal)
{
    using R = StreamAddress::Refusal;
    switch (refusal) {
    case R::None:
        break;
    case R::Empty:
        return {QT_TRANSLATE_NOOP("StreamAddress", "未填写视频地址"), "No video address"};
    case R::TooLong:
        return {QT_TRANSLATE_NOOP("StreamAddress", "视频地址超过%1个字符"),
                "Video address longer than %1 characters"};
    case R::Blank:
        return {QT_TRANSLATE_NOOP("StreamAddress", "视频地址含有空白或控制字符"),
                "Video address contains blanks or control characters"};
    case R::NotAUrl:
        return {QT_TRANSLATE_NOOP("StreamAddress", "视频地址不是有效的URL"), "Video address is not a valid URL"};
    case R::Scheme:
        return {QT_TRANSLATE_NOOP("StreamAddress", "视频地址必须以 rtsp:// 或 udp:// 开头"),
                "Video address must start with rtsp:// or udp://"};
    case R::NoHost:
        return {QT_TRANSLATE_NOOP("StreamAddress", "视频地址缺少主机"), "Video address has no host"};
    case R::Port:
        return {QT_TRANSLATE_NOOP("StreamAddress", "视频地址的端口须在1到65535之间"),
                "Video address needs a port from 1 to 65535"};
    }
    return {nullptr, nullptr};
}

QString withLength(QString text, StreamAddress::Refusal refusal)
{
    return refusal == StreamAddress::Refusal::TooLong ? text.arg(StreamAddress::kMaxLength) : text;
}

} // namespace

QString StreamAddress::refusalText(Refusal refusal, bool english)
{
    const RefusalTexts t = refusalTexts(refusal);
    if (!t.chinese)
        return QString();
    return withLength(english ? QString::fromUtf8(t.english) : QString::fromUtf8(t.chinese), refusal);
}

QString StreamAddress::shownRefusalText(Refusal refusal)
{
    const RefusalTexts t = refusalTexts(refusal);
    if (!t.chinese)
        return QString();
    return withLength(QCoreApplication::translate("StreamAddress", t.chinese), refusal);
}

QString StreamAddress::refusal(const QString &text, bool english) const
{
    return refusalText(parse(text).refusal, english);
}

QByteArray StreamAddress::protocolWhitelist(const QString &url)
{
    const int sep = url.indexOf(QLatin1String("://"));
    const QString scheme = sep > 0 ? url.left(sep).toLower() : QString();
    if (scheme == QLatin1String("rtsp"))
        return QByteArrayLiteral("rtsp,rtp,udp,tcp");
    if (scheme == QLatin1String("udp"))
        return QByteArrayLiteral("udp");
    // Not a stream address (tools and tests open files): that one protocol.
    return scheme.isEmpty() ? QByteArrayLiteral("file") : scheme.toLatin1();
}

QString StreamAddress::withHost(const QString &url, const QString &numericHost)
{
    QUrl u(url, QUrl::StrictMode);
    if (!u.isValid())
        return url;
    u.setHost(numericHost);
    return u.toString(QUrl::FullyEncoded);
}
