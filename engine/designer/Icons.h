// The designer's toolbar icons, drawn in code (no image files to ship or to lose).
#pragma once

#include <QIcon>
#include <QString>

namespace tiberlan::engine::designer {

// The icon named after an action ("New", "Memo", "AlignLeft", ...); null for unknown names.
QIcon icon(const QString& name);

}  // namespace tiberlan::engine::designer
