#include "PodCapabilities.h"

namespace {

// A control's rule: shown only for `models` (only = true) or for every
// model but them.
struct Gate
{
    const char *control;
    bool only;
    QStringList models;
};

// Models without a thermal picture to mix or zoom.
const QStringList NoThermal = {"KVN", "KV32", "KV25"};

const QList<Gate> &gates()
{
    static const QList<Gate> table = {
        {"uprightMode", true, {"KVN"}},
        {"invertedMode", true, {"KVN"}},
        {"manualFocus", false, {"KVN"}},
        {"targetCheck", false, {"KVN"}},
        {"trackAutoZoom", false, {"KVN", "KV32"}},
        {"continuousDistance", true, {"KV41", "KV31", "KV24", "KV02", "KV18", "KV16", "KV17", "KV07"}},
        {"clearFrog", false, {"KVN", "KV41", "KV31"}},
        {"electronicZoom", true, {"KV41", "KV31", "KV22", "KV24", "KV06", "KV23", "KV07"}},
        {"laserLight", false, {"KVN", "KV41", "KV31"}},
        {"frameSize", false, {"KVN"}},
        {"rcxZoom", false, NoThermal},
        {"kvnNetwork", true, {"KV41", "KVN"}},
        // The tool strip's picture-in-picture and palette buttons.
        {"thermalMix", false, NoThermal},
    };
    return table;
}

// The largest visible zoom factor by model; 10 for any model not listed.
struct ZoomRow
{
    int largest;
    QStringList models;
};

const QList<ZoomRow> &visibleZoom()
{
    static const QList<ZoomRow> table = {
        {20, {"KV41"}},
        {24, {"KVN"}},
        {30, {"KV25", "KV18", "KV16", "KV17"}},
        {33, {"KV02"}},
        {40, {"KV32", "KV06", "KV23", "KV22", "KV24", "KV07"}},
        {176, {"KV31"}},
    };
    return table;
}

} // namespace

PodCapabilities::PodCapabilities(const QString &model) : m_model(model.toUpper()) {}

QStringList PodCapabilities::controls()
{
    QStringList names;
    for (const Gate &g : gates())
        names.append(QLatin1String(g.control));
    return names;
}

bool PodCapabilities::shows(const QString &control) const
{
    for (const Gate &g : gates()) {
        if (control != QLatin1String(g.control))
            continue;
        if (m_model.isEmpty())
            return false;
        return g.models.contains(m_model) == g.only;
    }
    return true;
}

int PodCapabilities::yawLimit() const
{
    if (m_model == QLatin1String("KVN"))
        return 144;
    if (m_model == QLatin1String("KV41") || m_model == QLatin1String("KV31"))
        return 160;
    return 180;
}

int PodCapabilities::visibleZoomMax() const
{
    for (const ZoomRow &row : visibleZoom()) {
        if (row.models.contains(m_model))
            return row.largest;
    }
    return 10;
}

QVariantMap PodCapabilities::toVariantMap() const
{
    QVariantMap map;
    for (const Gate &g : gates())
        map.insert(QLatin1String(g.control), shows(QLatin1String(g.control)));
    map.insert(QStringLiteral("model"), m_model);
    map.insert(QStringLiteral("yawLimit"), yawLimit());
    map.insert(QStringLiteral("pitchMin"), pitchMin);
    map.insert(QStringLiteral("pitchMax"), pitchMax);
    map.insert(QStringLiteral("visibleZoomMax"), visibleZoomMax());
    map.insert(QStringLiteral("thermalZoomMax"), thermalZoomMax);
    return map;
}
