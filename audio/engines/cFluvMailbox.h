// The per-engine mailbox that takes device notices and hands them to the
// engine later, from the owning thread's event loop, one at a time, after the
// code that posted them has returned. It stands where a hidden message window
// would stand: it has no window, only a place in its thread's event queue.
//
// Notices are dropped, without a trace, when:
//  - the mailbox is gone (Qt discards events posted to a deleted object);
//  - the mailbox's handler has been cleared (the engine is ending);
//  - they were posted for an earlier opening of the device: every notice
//    carries the opening counter current when it was posted, and
//    BeginOpening starts a new one.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

class cFluvMailbox : public QObject
{
    Q_OBJECT
public:
    // strTag: the engine-log tag of the mailbox's own lines ("FVP3", "FVR3").
    explicit cFluvMailbox(const QString& strTag, QObject* pParent = nullptr);
    ~cFluvMailbox() override;

    // Starts a new opening of the device; answers its number.
    uint32_t BeginOpening();
    uint32_t Opening() const { return m_uOpening; }

    // Queues a notice for the current opening on this mailbox's thread.
    void Post(int32_t lMessage, intptr_t wParam, intptr_t lParam);

    // Handles one notice now (what the event loop calls when a posted notice
    // arrives). Answers 0.
    virtual int32_t fnWindowProc(int32_t lMessage, intptr_t wParam, intptr_t lParam) = 0;

    // The load and unload steps of an engine's mailbox, with their log lines.
    void Load();
    void Unload();

protected:
    bool event(QEvent* pEvent) override;
    // Clears the handler (the query-unload step); answers whether one was set.
    virtual bool ClearHandler() = 0;
    void Log(const QString& strText, int32_t lIndent) const;

private:
    QString m_strTag;
    uint32_t m_uOpening = 0;
};
