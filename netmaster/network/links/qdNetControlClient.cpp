/*
 * Sets the client's name, detail and address all from its address.
 */
#include "netmaster/network/links/qdNetControlClient.h"

qdNetControlClient::qdNetControlClient(const QString& address, QObject* parent)
    : QObject(parent), m_Name(address), m_Detail(address), m_Address(address)
{ }
