#include "UpdateText.h"

namespace {

struct Wording
{
    UpdateText::Reason reason;
    const char *english;
    const char *source; // the interface's source language, translated when shown
};

// One row per reason, in the enum's order. The English is the log's text
// as it always was; the English translation of each source equals it.
const Wording Wordings[] = {
    {UpdateText::None, "", ""},
    {UpdateText::Verbatim, "%1", "%1"},
    {UpdateText::Translated, "", ""}, // its own context and source
    {UpdateText::Success, "Transfer complete successfully!", QT_TRANSLATE_NOOP("UpdateText", "传输成功完成！")},
    {UpdateText::Busy, "Transfer already in progress", QT_TRANSLATE_NOOP("UpdateText", "传输正在进行中")},
    {UpdateText::NoFile, "Please select firmware file first!", QT_TRANSLATE_NOOP("UpdateText", "请先选择固件文件！")},
    {UpdateText::NoHandshake,
     "No bootloader handshake answer configured: set handshakeAnswer in group [Update] of device_config.ini",
     QT_TRANSLATE_NOOP("UpdateText",
                       "未配置引导程序握手应答：请在 device_config.ini 的 [Update] 组中设置 handshakeAnswer")},
    {UpdateText::PortOpenFailed, "Failed to open serial port! %1: %2",
     QT_TRANSLATE_NOOP("UpdateText", "无法打开串口！%1: %2")},
    {UpdateText::Cancelled, "Cancelled", QT_TRANSLATE_NOOP("UpdateText", "已取消")},
    {UpdateText::PortLost, "Serial port disconnected: %1", QT_TRANSLATE_NOOP("UpdateText", "串口已断开: %1")},
    {UpdateText::TimeoutNewBoot, "Timeout: waiting for 'NEWBOOT'",
     QT_TRANSLATE_NOOP("UpdateText", "超时：等待 'NEWBOOT'")},
    {UpdateText::TimeoutBootAnswer, "Timeout: waiting for the handshake reply",
     QT_TRANSLATE_NOOP("UpdateText", "超时：等待握手应答")},
    {UpdateText::TimeoutCrcRequest, "Timeout: waiting for 'C' after 'put'",
     QT_TRANSLATE_NOOP("UpdateText", "超时：发送 'put' 后等待 'C'")},
    {UpdateText::TimeoutDataStart, "Timeout: waiting for 'C' after the header",
     QT_TRANSLATE_NOOP("UpdateText", "超时：文件头之后等待 'C'")},
    {UpdateText::TimeoutEotNak, "Timeout: waiting for 'NAK'", QT_TRANSLATE_NOOP("UpdateText", "超时：等待 'NAK'")},
    {UpdateText::TimeoutEotAck, "Timeout: waiting for 'ACK'", QT_TRANSLATE_NOOP("UpdateText", "超时：等待 'ACK'")},
    {UpdateText::TimeoutNullHeaderRequest, "Timeout: waiting for 'C'",
     QT_TRANSLATE_NOOP("UpdateText", "超时：等待 'C'")},
    {UpdateText::TimeoutNullHeaderAck, "Timeout: waiting for second 'ACK'",
     QT_TRANSLATE_NOOP("UpdateText", "超时：等待第二个 'ACK'")},
    {UpdateText::TimeoutSuccess, "Timeout: waiting for 'success'",
     QT_TRANSLATE_NOOP("UpdateText", "超时：等待 'success'")},
    {UpdateText::RetryLimit, "Retry limit reached", QT_TRANSLATE_NOOP("UpdateText", "已达重试次数上限")},
    {UpdateText::UnexpectedResponse, "Unexpected response: %1", QT_TRANSLATE_NOOP("UpdateText", "意外应答: %1")},
    {UpdateText::FileEmpty, "File is empty", QT_TRANSLATE_NOOP("UpdateText", "文件为空")},
    {UpdateText::FileTooLarge, "File is too large (%1 bytes, at most %2)",
     QT_TRANSLATE_NOOP("UpdateText", "文件过大（%1 字节，最多 %2）")},
    {UpdateText::FileTooLong, "File is too large (more than %1 bytes)",
     QT_TRANSLATE_NOOP("UpdateText", "文件过大（超过 %1 字节）")},
    {UpdateText::NameDoesNotFit, "File name and size do not fit the YModem header: %1",
     QT_TRANSLATE_NOOP("UpdateText", "文件名与大小超出 YModem 文件头: %1")},
    {UpdateText::CannotOpen, "Cannot open firmware file %1: %2",
     QT_TRANSLATE_NOOP("UpdateText", "无法打开固件文件 %1: %2")},
    {UpdateText::CannotRead, "Cannot read firmware file %1: %2",
     QT_TRANSLATE_NOOP("UpdateText", "无法读取固件文件 %1: %2")},
    {UpdateText::NotRegularDirectory, "Not a regular file (a directory): %1",
     QT_TRANSLATE_NOOP("UpdateText", "不是普通文件（目录）: %1")},
    {UpdateText::NotRegularFifo, "Not a regular file (a FIFO): %1",
     QT_TRANSLATE_NOOP("UpdateText", "不是普通文件（管道）: %1")},
    {UpdateText::NotRegularDevice, "Not a regular file (a device): %1",
     QT_TRANSLATE_NOOP("UpdateText", "不是普通文件（设备）: %1")},
    {UpdateText::NotRegularSocket, "Not a regular file (a socket): %1",
     QT_TRANSLATE_NOOP("UpdateText", "不是普通文件（套接字）: %1")},
    {UpdateText::NotRegularOther, "Not a regular file (not a regular file): %1",
     QT_TRANSLATE_NOOP("UpdateText", "不是普通文件: %1")},
};
static_assert(sizeof(Wordings) / sizeof(Wordings[0]) == UpdateText::ReasonCount, "a wording for every reason");

const char *const AbortEnglish = "Transfer Abort: %1";
const char *const AbortSource = QT_TRANSLATE_NOOP("UpdateText", "传输中止: %1");

} // namespace

UpdateText UpdateText::translated(const char *context, const char *source, const QStringList &values)
{
    UpdateText text(Translated, values);
    text.m_context = context;
    text.m_source = source;
    return text;
}

UpdateText UpdateText::translated(const char *context, const char *source, const UpdateText &inner,
                                  const QStringList &values)
{
    UpdateText text = translated(context, source, values);
    text.m_inner = std::make_shared<const UpdateText>(inner);
    return text;
}

bool UpdateText::operator==(const UpdateText &other) const
{
    return m_reason == other.m_reason && m_abort == other.m_abort && m_args == other.m_args
           && qstrcmp(m_context, other.m_context) == 0 && qstrcmp(m_source, other.m_source) == 0
           && (m_inner == other.m_inner || (m_inner && other.m_inner && *m_inner == *other.m_inner));
}

UpdateText UpdateText::asAbort() const
{
    UpdateText abort = *this;
    abort.m_abort = true;
    return abort;
}

// The values go in in one pass: a "%1" inside a file name stays as it is.
// An inner text comes first.
QString UpdateText::fill(const QString &format, const QString &inner) const
{
    const QStringList values = m_inner ? QStringList{inner} + m_args : m_args;
    switch (values.size()) {
    case 0:
        return format;
    case 1:
        return format.arg(values.at(0));
    case 2:
        return format.arg(values.at(0), values.at(1));
    default:
        return format.arg(values.at(0), values.at(1), values.at(2));
    }
}

QString UpdateText::translatedText(bool english) const
{
    if (!m_source)
        return QString();
    const QString inner = !m_inner ? QString() : english ? m_inner->english() : m_inner->text();
    return fill(english ? QString::fromUtf8(m_source) : QCoreApplication::translate(m_context, m_source), inner);
}

QString UpdateText::english() const
{
    const QString text =
        m_reason == Translated ? translatedText(true) : fill(QString::fromUtf8(Wordings[m_reason].english));
    return m_abort ? QString::fromLatin1(AbortEnglish).arg(text) : text;
}

QString UpdateText::text() const
{
    if (m_reason == None || m_reason == Verbatim)
        return fill(QString::fromUtf8(Wordings[m_reason].english));
    const QString text = m_reason == Translated ? translatedText(false) : fill(tr(Wordings[m_reason].source));
    return m_abort ? tr(AbortSource).arg(text) : text;
}
