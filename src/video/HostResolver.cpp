#include "HostResolver.h"

#include <QDeadlineTimer>
#include <QHostAddress>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <netdb.h>
#include <sys/socket.h>

namespace HostResolver {

namespace {

struct Lookup
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    Result result;
};

Result lookUp(const QByteArray &host)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    const int rc = getaddrinfo(host.constData(), nullptr, &hints, &list);
    if (rc != 0 || !list)
        return {QString(), QString::fromLocal8Bit(gai_strerror(rc))};
    const QHostAddress address(list->ai_addr);
    freeaddrinfo(list);
    return {address.toString(), QString()};
}

} // namespace

Result resolve(const QString &host, const std::function<bool()> &cancelled, int timeoutMs)
{
    const QHostAddress numeric(host);
    if (!numeric.isNull())
        return {numeric.toString(), QString()};
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, name = host.toUtf8()] {
        Result r = lookUp(name);
        std::lock_guard<std::mutex> lock(lookup->mutex);
        lookup->result = std::move(r);
        lookup->finished = true;
        lookup->done.notify_all();
    }).detach();
    const QDeadlineTimer deadline(timeoutMs);
    std::unique_lock<std::mutex> lock(lookup->mutex);
    while (!lookup->finished) {
        if (cancelled())
            return {QString(), QStringLiteral("cancelled")};
        if (deadline.hasExpired())
            return {QString(), QStringLiteral("timed out")};
        lookup->done.wait_for(lock, std::chrono::milliseconds(20));
    }
    return lookup->result;
}

} // namespace HostResolver
