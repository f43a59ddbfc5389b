#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Chooses how Qt Quick draws, once, before the first window exists. Where
// OpenGL is drawn by a software rasterizer (no GPU, e.g. llvmpipe under
// Xvfb), the scene graph's software adaptation costs the CPU several times
// less per video picture than OpenGL emulated on it, so it is chosen and
// said so in one log line. A QT_QUICK_BACKEND set by the user always wins.
// A repaint is also asked for without Qt's update-request idle wait (5 ms
// by default, about 7 ms of every picture's way to the screen), unless the
// user set QT_QPA_UPDATE_IDLE_TIME.
// Threading: GUI thread, after the QGuiApplication is made and before any
// QQuickWindow.
namespace QuickBackend {

// The OpenGL renderer string names a software rasterizer. Pure.
bool isSoftwareRenderer(const QByteArray &renderer);

// Probes the OpenGL renderer and picks the software adaptation when it is
// software; does nothing when QT_QUICK_BACKEND is set. The probe runs in a
// child process (this program started with kProbeArgument), so the GL
// driver it loads (Mesa's software rasterizer pulls in libLLVM, about
// 50 MiB and a dozen threads) is never loaded into the program itself.
void chooseBeforeFirstWindow();

// The argument that makes the program print its OpenGL renderer and end.
inline constexpr char kProbeArgument[] = "--podscope-gl-probe";
// Whether this run is the probe: main() then returns runProbe() at once.
bool isProbeRun(int argc, char **argv);
int runProbe(int argc, char **argv);
// The renderer string `program` prints when started with `arguments`
// (default: kProbeArgument); empty when it fails or takes longer than
// timeoutMs.
QByteArray probeInChild(const QString &program, const QStringList &arguments = {},
                        int timeoutMs = 5000);

// The update-request idle wait chooseBeforeFirstWindow() sets, milliseconds.
constexpr int kUpdateIdleMs = 0;
// Sets it alone, unless the user set QT_QPA_UPDATE_IDLE_TIME (for a caller
// that picks the adaptation itself, as the video bench does).
void askRepaintsWithoutIdleWait();

} // namespace QuickBackend
