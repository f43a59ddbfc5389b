#include "UpdateSettings.h"

UpdateSettings UpdateSettings::from(const DeviceConfig &config)
{
    UpdateSettings s;
    s.serverAddress = config.textValue(QStringLiteral("Update/serverAddress"));
    s.serverPort = quint16(config.intValue(QStringLiteral("Update/serverPort")));
    s.handshakeAnswer = config.textValue(QStringLiteral("Update/handshakeAnswer"));
    s.bootloaderPort = config.textValue(QStringLiteral("Update/bootloaderPort"));
    return s;
}

UpdateSettings UpdateSettings::load(const QString &fileName)
{
    return from(DeviceConfig(fileName));
}
