// Fuzzes the serial update's machine from its start: the input chooses the
// image's size and file name, then is a script of bootloader bytes with
// escapes for the time-out, an outside abort and the texts the states wait
// for ("NEWBOOT", a handshake reply, "C"), so every state is reached by
// cheap inputs. Each script runs twice, the second time with the bytes
// between two escapes cut into pieces; the steps must be the same, and they
// must keep the machine's promises (one end, nothing written after it,
// progress never going back, the read buffer bounded).

#include "FuzzChecks.h"
#include "SerialUpdateMachine.h"
#include "YModem.h"

#include <cstdint>

namespace {

using Machine = SerialUpdateMachine;
using Output = SerialUpdateMachine::Output;

using FuzzChecks::check;
using FuzzChecks::nextSize;

struct Script
{
    QString name;
    QByteArray image;
    QByteArray steps;
};

// Two bytes of size (at most 3 blocks, so a run stays cheap), a name length and the name.
bool readScript(const QByteArray &input, Script &out)
{
    if (input.size() < 3)
        return false;
    const int size = (quint8(input.at(0)) << 8 | quint8(input.at(1))) % 3200;
    const int nameLength = quint8(input.at(2)) % 40;
    out.name = QString::fromUtf8(input.mid(3, nameLength));
    out.image = QByteArray(size, 'x');
    out.steps = input.mid(3 + nameLength);
    return true;
}

Machine::Outputs run(const Script &script, quint32 seed, bool chunked)
{
    Machine m;
    Machine::Outputs all = m.start(script.name, script.image, QByteArrayLiteral("answer"));
    QByteArray pending;
    const auto feed = [&] {
        for (int at = 0; at < pending.size();) {
            const int size = chunked ? nextSize(seed, int(pending.size()) - at) : int(pending.size()) - at;
            all += m.received(pending.mid(at, size));
            at += size;
        }
        pending.clear();
    };
    for (int i = 0; i < script.steps.size(); ++i) {
        const char c = script.steps.at(i);
        if (c != '\0' || i + 1 == script.steps.size()) {
            pending.append(c);
            continue;
        }
        switch (script.steps.at(++i)) {
        case 1: feed(); all += m.timeout(); break;
        case 2: feed(); all += m.abort(UpdateText(UpdateText::PortLost, {QStringLiteral("lost")})); break;
        case 3: pending.append("NEWBOOT\r\n"); break;
        case 4: pending.append("ok\r\n"); break;
        case 5: pending.append(YModem::CrcRequest); break;
        case 6: pending.append(YModem::ACK); break;
        case 7: pending.append(SerialUpdateMachine::SuccessLine); break;
        default: pending.append('\0'); break;
        }
    }
    feed();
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

void checkPromises(const Machine::Outputs &steps)
{
    bool ended = false;
    int progress = -1;
    for (const Output &o : steps) {
        // (the success's 100 comes right behind its end; the caller reports it first)
        if (ended)
            check(o.kind != Output::Write && o.kind != Output::Finished && o.kind != Output::StartTimer,
                  "a step after the end");
        if (o.kind == Output::Finished)
            ended = true;
        if (o.kind == Output::Progress) {
            check(o.value >= progress && o.value <= 100, "progress went back or past 100");
            progress = o.value;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0; // longer scripts only repeat what shorter ones reach
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    Script script;
    if (!readScript(input, script))
        return 0;
    // An image the caller would refuse is never started.
    if (!SerialUpdateMachine::refusal(script.name, script.image).isEmpty())
        return 0;
    quint32 seed = 0;
    for (const char c : input)
        seed = seed * 31u + quint8(c);
    const Machine::Outputs whole = run(script, 0, false);
    check(run(script, seed, true) == whole, "same steps however the answers are split");
    checkPromises(whole);
    return 0;
}
