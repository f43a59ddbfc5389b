#pragma once

#include <QString>

// Where the program keeps its settings file, and its recordings and logs.
// A device_config.ini in the working directory wins, as it always has (set-ups
// started from a folder of their own rely on it); without one the file lives
// in the user's configuration directory, which is where a program started
// from the menu (working directory: home) finds it; --config names a file
// outright. Recordings and logs sit beside a working-directory or named file,
// else in the user's data directory.
// Threading: plain values; choose() is pure, current() reads the disk and the
// standard paths on the calling thread.
class ConfigLocation
{
public:
    enum class Source { Named, WorkingDirectory, UserDirectory };

    // What choose() goes by.
    struct Inputs
    {
        QString namedFile;          // --config, "" when not given
        QString workingDirectory;
        bool workingDirectoryHasFile = false; // a device_config.ini stands there
        QString userConfigDirectory; // e.g. ~/.config/podscope
        QString userDataDirectory;   // e.g. ~/.local/share/podscope
    };

    struct Place
    {
        QString configFile;    // absolute
        QString dataDirectory; // absolute, for recordings and logs
        Source source = Source::UserDirectory;
    };

    static const QString FileName; // "device_config.ini"

    static Place choose(const Inputs &inputs);
    // The place for this process: the working directory, the disk and
    // QStandardPaths (the application name must be set before). Makes the
    // user's configuration directory when that is the place, and logs it.
    static Place current(const QString &namedFile);
    // The source as a word for the start-up log line.
    static QString describe(Source source);
};
