#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

// What the interface offers for one pod model: which model-dependent
// controls exist, the yaw limit of "go to angles", the zoom ranges, and
// whether the pod mixes a thermal picture. The model is the upper-case
// model name of the pod's version reply; an empty model (no link, or no
// version reply yet) shows no model-dependent control at all, also none
// whose rule only names the models it is hidden for.
// Threading: a plain value; the table is constant.
class PodCapabilities
{
public:
    explicit PodCapabilities(const QString &model = QString());

    // The controls with a model rule, in table order.
    static QStringList controls();

    QString model() const { return m_model; }
    // Whether `control` is offered; a control without a rule always is.
    bool shows(const QString &control) const;
    // "Go to angles" holds yaw to -yawLimit..yawLimit, pitch to
    // pitchMin..pitchMax.
    int yawLimit() const;
    static constexpr int pitchMin = -120;
    static constexpr int pitchMax = 30;
    // The largest factor of the visible and the thermal zoom lists (1..n).
    int visibleZoomMax() const;
    static constexpr int thermalZoomMax = 8;

    // Every control's flag by name, plus "yawLimit", "pitchMin",
    // "pitchMax", "visibleZoomMax", "thermalZoomMax" and "model", for
    // the interface's bindings.
    QVariantMap toVariantMap() const;

private:
    QString m_model;
};
