// Fuzzes the serial update's answer handling: once the batch has started,
// whatever the bootloader sends is fed in chunks whose sizes come from a
// generator seeded by the input, and the steps taken are checked against
// the same bytes fed in one piece; the read buffer stays bounded.

#include "FuzzChecks.h"
#include "SerialUpdateMachine.h"

#include <cstdint>

namespace {

using Machine = SerialUpdateMachine;
using Output = SerialUpdateMachine::Output;

using FuzzChecks::check;
using FuzzChecks::nextSize;

Machine::Outputs run(const QByteArray &input, quint32 seed, bool chunked)
{
    Machine m;
    QByteArray image(3000, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i);
    Machine::Outputs all = m.start(QStringLiteral("fw.bin"), image, QByteArrayLiteral("answer"));
    all += m.received("NEWBOOT");
    all += m.received("ok");
    all += m.received("C");
    for (int at = 0; at < input.size();) {
        const int size = chunked ? nextSize(seed, int(input.size()) - at) : int(input.size()) - at;
        all += m.received(input.mid(at, size));
        at += size;
    }
    all += m.timeout();
    Machine::Outputs steps;
    for (const Output &o : all) {
        if (o.kind == Output::Received)
            check(o.text.size() < 6 * 4096 + 64, "read buffer bounded");
        else
            steps.append(o);
    }
    return steps;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    quint32 seed = 0;
    for (const char c : input)
        seed = seed * 31u + quint8(c);
    check(run(input, seed, true) == run(input, 0, false), "same steps however the answers are split");
    return 0;
}
