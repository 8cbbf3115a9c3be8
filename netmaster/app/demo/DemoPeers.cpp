// Test-only helper for the screenshot script: plays a few split services, one
// slave network master and an on-air playout on loopback against a running
// network master. Each peer connects from its own loopback address, shakes
// hands with "+Connected", answers the keep-alive and the first questions,
// and reports a break list for whatever range it is asked for. The slave
// network master also reports the splits behind it ("SET SPLITS COUNTALL"),
// as a slave network master does, so the status bar's counts show both kinds
// of peer. Not part of the product.
//
// Usage: netmaster_demo_peers <split port> <control port> [seconds]

#include <QCoreApplication>
#include <QDateTime>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <QUuid>

namespace {
struct DemoSplit
{
    const char* Address;
    const char* Names; // the split names it reports, comma-separated
    int Groups;        // cart groups it holds
    int PlayingGroup;  // 0: none playing
    bool SlaveMaster;  // a slave network master with the named splits behind it
};

const DemoSplit Splits[] = {
    {"127.0.0.2", "Coast FM", 12, 0, false},
    {"127.0.0.3", "City Radio", 9, 7, false},
    {"127.0.0.4", "Valley Sound", 12, 0, false},
    {"127.0.0.5", "Harbour 104,Harbour Gold", 6, 0, true},
};

void SendLine(QTcpSocket* pSocket, const QString& strLine)
{
    pSocket->write(strLine.toUtf8() + "\r\n");
}

// Breaks every quarter hour from the start to the end of the range asked for.
QString BreakList(const QString& strStart, const QString& strEnd, int lSeed)
{
    QDateTime dtStart = QDateTime::fromString(strStart.left(19), Qt::ISODate);
    const QDateTime dtEnd = QDateTime::fromString(strEnd.left(19), Qt::ISODate);
    if (!dtStart.isValid() || !dtEnd.isValid())
        return QStringLiteral("SET LOG BLSR,");
    const int lMinute = dtStart.time().minute();
    dtStart = dtStart.addSecs(((15 - lMinute % 15) % 15) * 60 - dtStart.time().second());
    QStringList items;
    int i = 0;
    for (QDateTime dt = dtStart; dt <= dtEnd; dt = dt.addSecs(900), ++i) {
        const int lLongest = 90 + ((i * 37 + lSeed * 53) % 120);
        items << QStringLiteral("%1|%2|%3")
                     .arg(dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")))
                     .arg(lLongest - 20)
                     .arg(lLongest);
    }
    return QStringLiteral("SET LOG BLSR,") + items.join(QLatin1Char(','));
}

void StartSplit(const DemoSplit& split, int lSeed, quint16 port)
{
    auto* pSocket = new QTcpSocket(QCoreApplication::instance());
    pSocket->bind(QHostAddress(QString::fromLatin1(split.Address)));
    auto* pBuffer = new QByteArray;
    QObject::connect(pSocket, &QTcpSocket::connected, pSocket, [pSocket, split]() {
        const QString strApp = split.SlaveMaster ? QStringLiteral("VelmarNetMaster3") : QStringLiteral("VelmarNet3");
        SendLine(pSocket,
                 QStringLiteral("+Connected AppName=") + strApp + QStringLiteral(" Version=3.6.0 GUID=") +
                     QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
        if (split.SlaveMaster)
            SendLine(pSocket,
                     QStringLiteral("SET SPLITS COUNTALL,%1,0")
                         .arg(QString::fromLatin1(split.Names).split(QLatin1Char(',')).size()));
        if (split.PlayingGroup > 0)
            SendLine(pSocket, QStringLiteral("SET CG STATUS,1,5,%1,0,0,0").arg(split.PlayingGroup));
    });
    QObject::connect(pSocket, &QTcpSocket::readyRead, pSocket, [pSocket, pBuffer, split, lSeed]() {
        pBuffer->append(pSocket->readAll());
        int lEnd;
        while ((lEnd = pBuffer->indexOf('\n')) >= 0) {
            const QString strLine = QString::fromUtf8(pBuffer->left(lEnd)).trimmed();
            pBuffer->remove(0, lEnd + 1);
            if (strLine == QLatin1String("?")) {
                SendLine(pSocket, QStringLiteral("*"));
            } else if (strLine.startsWith(QLatin1String("GET SPLITS NAMES"))) {
                SendLine(pSocket, QStringLiteral("SET SPLITS NAMES,") + QString::fromLatin1(split.Names));
            } else if (strLine.startsWith(QLatin1String("GET LOG BLSR,"))) {
                const QStringList parts = strLine.mid(13).split(QLatin1Char(','));
                if (parts.size() >= 2)
                    SendLine(pSocket, BreakList(parts[0], parts[1], lSeed));
            } else if (strLine.startsWith(QLatin1String("GET CG INS"))) {
                QStringList items;
                for (int g = 1; g <= split.Groups; ++g)
                    items << QStringLiteral("%1|%2|%3|Group %1").arg(g).arg(20 + g).arg(30 + g);
                SendLine(pSocket, QStringLiteral("SET CG INS,") + items.join(QLatin1Char(',')));
            }
        }
    });
    pSocket->connectToHost(QHostAddress::LocalHost, port);
}

void StartOnAir(quint16 port)
{
    auto* pSocket = new QTcpSocket(QCoreApplication::instance());
    QObject::connect(pSocket, &QTcpSocket::connected, pSocket, [pSocket]() {
        SendLine(pSocket, QStringLiteral("+CLIENT Name=\"OnAir-Studio1\" Detail=\"Studio 1 playout\""));
    });
    pSocket->connectToHost(QHostAddress::LocalHost, port);
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const quint16 splitPort = quint16(args[1].toUInt());
    const quint16 controlPort = quint16(args[2].toUInt());
    const int lSeconds = args.size() > 3 ? args[3].toInt() : 60;
    StartOnAir(controlPort);
    int lSeed = 0;
    for (const DemoSplit& split : Splits)
        StartSplit(split, ++lSeed, splitPort);
    QTimer::singleShot(lSeconds * 1000, &app, &QCoreApplication::quit);
    return app.exec();
}
