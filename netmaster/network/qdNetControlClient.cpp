/*
 * Builds a client whose name, detail and address all begin as the address.
 */
#include "qdNetControlClient.h"

qdNetControlClient::qdNetControlClient(const QString &address, QObject *parent)
    : QObject(parent)
    , mName(address)
    , mDetail(address)
    , mAddress(address)
{
}
