/*
 * Turns the control that starts a drag into a text payload and back into a PlanDragSource on the
 * receiving side. The payload is three UTF-8 fields joined by newlines: kind number, object name
 * and the control's address in decimal. Reading prefers this payload and otherwise classifies the
 * event's source object.
 */
#include "planviews/qt_plan_drag.h"

#include "planviews/qt_selection_window.h"

#include <QMimeData>
#include <QObject>
#include <QStringList>

namespace korva {

namespace {

// Object names are tested before classes, so a control named "vbox1" counts as UnitList whatever
// its type. Only a null object gives None.
PlanDragSourceKind kindOfObject(const QObject* object)
{
    if (!object)
        return PlanDragSourceKind::None;
    const QString name = object->objectName();
    if (name == "StapelListBox" || name == "vbox1" || name == "DringendLB")
        return PlanDragSourceKind::UnitList;
    if (object->inherits("korva::tstundenplan"))
        return PlanDragSourceKind::PlanGrid;
    if (object->inherits("korva::TAuswahl"))
        return PlanDragSourceKind::SelectionGrid;
    if (object->property("planSourcePanel").toBool())
        return PlanDragSourceKind::Panel;
    return PlanDragSourceKind::Other;
}

} // namespace

QMimeData* MakePlanDragData(const QObject* sender, PlanDragSourceKind kind)
{
    auto* data = new QMimeData;
    const QString name = sender ? sender->objectName() : QString();
    // A drag from "vbox1" as UnitList starts with "4", so reordering the enum changes the payload.
    const QStringList fields{QString::number(static_cast<int>(kind)), name,
                             QString::number(static_cast<qulonglong>(reinterpret_cast<std::uintptr_t>(sender)))};
    data->setData(kPlanDragMimeType, fields.join('\n').toUtf8());
    return data;
}

bool HasPlanDragData(const QMimeData* data)
{
    return data && data->hasFormat(kPlanDragMimeType);
}

PlanDragSource ReadPlanDragData(const QMimeData* data, const QObject* eventSource)
{
    PlanDragSource source;
    if (HasPlanDragData(data)) {
        const QStringList fields = QString::fromUtf8(data->data(kPlanDragMimeType)).split('\n');
        if (fields.size() == 3) {
            const int kind = fields[0].toInt();
            // An out-of-range number such as 7 leaves the kind None, yet name and sender are still
            // taken.
            if (kind >= 0 && kind <= static_cast<int>(PlanDragSourceKind::Other))
                source.kind = static_cast<PlanDragSourceKind>(kind);
            source.name = fields[1];
            // The address serves only for comparison in isFrom; unparsable text gives 0, which
            // matches no object.
            source.sender = static_cast<std::uintptr_t>(fields[2].toULongLong());
            return source;
        }
    }
    source.kind = kindOfObject(eventSource);
    // The input window drags its units with a payload of its own.
    if (source.kind == PlanDragSourceKind::None && data && data->hasFormat(QString::fromLatin1(PlacingSourceMimeType)))
        source.kind = PlanDragSourceKind::SelectionGrid;
    if (eventSource) {
        source.name = eventSource->objectName();
        source.sender = reinterpret_cast<std::uintptr_t>(eventSource);
    }
    return source;
}

} // namespace korva
