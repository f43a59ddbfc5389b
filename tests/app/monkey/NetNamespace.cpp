/*
 * Moves the calling process into a new network namespace and then brings up its loopback
 * interface, which the kernel creates down. The two steps run in that order, and the second is
 * skipped when the first fails. The error text comes from whichever step failed.
 */
#include "NetNamespace.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace NetNamespace {

namespace {

bool writeFile(const char *path, const QByteArray &text)
{
    QFile f(QString::fromLatin1(path));
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

bool unshareNetwork(QString &error)
{
    if (::unshare(CLONE_NEWNET) == 0)
        return true;
    // Read before the second unshare: inside the new user namespace, until a map is written, both
    // calls would return the overflow id.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
        error = QStringLiteral("unshare: ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // The kernel refuses an unprivileged gid_map until setgroups is denied, so that write comes
    // first.
    if (!writeFile("/proc/self/setgroups", "deny")
        || !writeFile("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1")
        || !writeFile("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1")) {
        error = QStringLiteral("cannot map the user into the namespace");
        return false;
    }
    return true;
}

bool loopbackUp(QString &error)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq ifr;
    std::memset(&ifr, 0, sizeof ifr);
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    // The current flags are read first so that setting IFF_UP keeps the others.
    bool ok = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &ifr) == 0;
    ifr.ifr_flags |= IFF_UP | IFF_RUNNING;
    ok = ok && ::ioctl(fd, SIOCSIFFLAGS, &ifr) == 0;
    if (!ok)
        error = QStringLiteral("loopback: ") + QString::fromLocal8Bit(std::strerror(errno));
    if (fd >= 0)
        ::close(fd);
    return ok;
}

} // namespace

bool enterLoopbackOnly(QString &error)
{
    return unshareNetwork(error) && loopbackUp(error);
}

} // namespace NetNamespace
