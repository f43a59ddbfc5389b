/*
 * Decides which settings file this process uses and where its recordings and logs go. current()
 * gathers the facts from the disk and the standard paths, choose() turns them into a Place without
 * touching the disk, and current() then makes the user's directory if needed and logs the result.
 */
#include "ConfigLocation.h"

#include "AppLog.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

const QString ConfigLocation::FileName = QStringLiteral("device_config.ini");

ConfigLocation::Place ConfigLocation::choose(const Inputs &inputs)
{
    const QDir work(inputs.workingDirectory);
    Place place;
    // The order of the branches is the precedence: a named file wins even when the working
    // directory holds one too.
    if (!inputs.namedFile.isEmpty()) {
        place.source = Source::Named;
        // A relative name is taken from the working directory, an absolute one stays as it is.
        // From /srv/gs, conf/pod.ini becomes /srv/gs/conf/pod.ini, with /srv/gs/conf for the data.
        place.configFile = QDir::cleanPath(work.absoluteFilePath(inputs.namedFile));
        place.dataDirectory = QFileInfo(place.configFile).absolutePath();
    } else if (inputs.workingDirectoryHasFile) {
        place.source = Source::WorkingDirectory;
        place.configFile = QDir::cleanPath(work.absoluteFilePath(FileName));
        place.dataDirectory = QDir::cleanPath(work.absolutePath());
    } else {
        place.source = Source::UserDirectory;
        place.configFile = QDir::cleanPath(QDir(inputs.userConfigDirectory).absoluteFilePath(FileName));
        // Only here do settings and data live in separate directories.
        place.dataDirectory = QDir::cleanPath(inputs.userDataDirectory);
    }
    return place;
}

ConfigLocation::Place ConfigLocation::current(const QString &namedFile)
{
    Inputs inputs;
    inputs.namedFile = namedFile;
    inputs.workingDirectory = QDir::currentPath();
    // Anything of that name counts, even what is no regular file: the
    // settings reader then says why it cannot use it, instead of the program
    // quietly taking another file.
    inputs.workingDirectoryHasFile = QFileInfo::exists(QDir::current().filePath(FileName));
    inputs.userConfigDirectory = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    inputs.userDataDirectory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const Place place = choose(inputs);
    // The user's directory may not exist yet; the settings are written there.
    if (place.source == Source::UserDirectory)
        QDir().mkpath(inputs.userConfigDirectory);
    qCInfo(lcApp).noquote() << "settings file" << place.configFile << "(" + describe(place.source) + ")";
    // Checked after the mkpath() above, so for the user's directory this means it could not be
    // made. A named file's folder is never created here, so a mistyped --config path shows up in
    // this warning.
    if (!QFileInfo(QFileInfo(place.configFile).absolutePath()).isDir())
        qCWarning(lcApp).noquote() << "the settings file's folder does not exist; choices made now are not kept:"
                                   << QFileInfo(place.configFile).absolutePath();
    return place;
}

QString ConfigLocation::describe(Source source)
{
    switch (source) {
    case Source::Named:
        return QStringLiteral("--config");
    case Source::WorkingDirectory:
        return QStringLiteral("working directory");
    case Source::UserDirectory:
        break;
    }
    return QStringLiteral("user directory");
}
