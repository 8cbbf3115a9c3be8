#include "netmaster/network/serial/MonitorStatusLine.h"

#include "common/helpers/cqdGeneralFunctions.h"

namespace {
constexpr int32_t kSerialMasterMode = 3;
}

QString MonitorStatusLine(int32_t masterMode, const QString& serialRemoteAddress)
{
    QString host;
    QString port;
    if (masterMode == kSerialMasterMode) {
        const qsizetype colon = serialRemoteAddress.indexOf(QLatin1Char(':'));
        host = colon < 0 ? serialRemoteAddress : serialRemoteAddress.left(colon);
        port = colon < 0 ? QString() : serialRemoteAddress.mid(colon + 1);
    }
    QString line = QStringLiteral("<Slave");
    line = qdGeneralFunctions.AddParameterValue(line, QStringLiteral("status"), QStringLiteral("OK"));
    line = qdGeneralFunctions.AddParameterValue(line, QStringLiteral("host"), host);
    line = qdGeneralFunctions.AddParameterValue(line, QStringLiteral("port"), port);
    return line + QStringLiteral(" />");
}
