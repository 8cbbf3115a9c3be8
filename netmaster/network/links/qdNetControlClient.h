#pragma once
// One client of the control server, as its events and CurrentClient show it.
//
// Owned by the control server. An object handed to an event stays valid until
// that event's handlers have returned; CurrentClient stays valid while that
// client holds control. Keep the texts, not the object.

#include <QObject>
#include <QString>

class uNetControlServer;

class qdNetControlClient : public QObject
{
    Q_OBJECT
public:
    // The client computer's name as its "+CLIENT" line gave it; its address
    // until then, or when it gave none.
    QString ClientName() const { return m_Name; }
    // The detail text of its "+CLIENT" line; its address until then, or when
    // it gave none.
    QString ClientDetail() const { return m_Detail; }
    // Its numeric network address (IPv4-mapped written as IPv4).
    QString ClientAddress() const { return m_Address; }

private:
    friend class uNetControlServer;
    explicit qdNetControlClient(const QString& address, QObject* parent);

    QString m_Name;
    QString m_Detail;
    QString m_Address;
};
