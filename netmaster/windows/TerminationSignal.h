#pragma once
// Turns SIGTERM (and SIGINT) into a Qt signal on the user-interface thread:
// the handler only writes one byte to a pipe, whose read end a
// QSocketNotifier watches, so the orderly shut-down runs in the event loop.

#include <QObject>

class QSocketNotifier;

class TerminationSignal : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignal(QObject* pParent = nullptr);
    ~TerminationSignal() override;
    // False when the pipe or the handlers could not be set up (logged).
    bool IsInstalled() const { return m_pNotifier != nullptr; }

signals:
    void Terminate();

private:
    void OnReadable();
    QSocketNotifier* m_pNotifier = nullptr;
};
