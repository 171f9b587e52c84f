// Other tests print as the same user at the same time, so a job may wait for the print lock and
// say so, on the host's side or the print program's. Those notices are the lines such a job may
// rightly write on stderr; checks for a quiet run drop them first.
#pragma once

#include <QRegularExpression>
#include <QString>

inline QString withoutLockWaits(QString err) {
    static const QRegularExpression notice(
        QStringLiteral("^(waiting for the print lock:|TiberlanPrint: (The job waits|"
                       "\u0417\u0430\u0434\u0430\u043d\u0438\u0435 \u0436\u0434\u0451\u0442):)[^\\n]*\\n"),
        QRegularExpression::MultilineOption);
    return err.remove(notice);
}
