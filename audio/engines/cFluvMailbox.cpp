/*
 * Implements the mailbox that carries device notices to its engine through Qt's event queue. Post
 * wraps a notice and the current opening counter in a custom event addressed to the mailbox. When
 * the event loop delivers it, event hands it to fnWindowProc, but only if that counter still
 * matches. BeginOpening increments the counter, so every notice posted before that call is ignored
 * on arrival.
 */
#include "audio/engines/cFluvMailbox.h"

#include "audio/base/Fluvane3_FN.h"

#include <QCoreApplication>
#include <QEvent>

namespace {
// The event type is registered once, when this file's statics are initialised, so every mailbox
// uses the same type.
const QEvent::Type kNoticeEvent = QEvent::Type(QEvent::registerEventType());

class NoticeEvent : public QEvent
{
public:
    // Opening records the counter that was current at Post time. The other three fields are the
    // notice handed on to fnWindowProc.
    NoticeEvent(uint32_t uOpening, int32_t lMessage, intptr_t wParam, intptr_t lParam)
        : QEvent(kNoticeEvent), Opening(uOpening), Message(lMessage), WParam(wParam), LParam(lParam)
    { }
    uint32_t Opening;
    int32_t Message;
    intptr_t WParam;
    intptr_t LParam;
};
} // namespace

cFluvMailbox::cFluvMailbox(const QString& strTag, QObject* pParent) : QObject(pParent), m_strTag(strTag) { }

cFluvMailbox::~cFluvMailbox() = default;

// A pre-increment, so the first opening is 1 and the counter can never match the initial 0 again.
uint32_t cFluvMailbox::BeginOpening()
{
    return ++m_uOpening;
}

void cFluvMailbox::Post(int32_t lMessage, intptr_t wParam, intptr_t lParam)
{
    // postEvent takes ownership of the event. Delivery happens later on the mailbox's thread,
    // after the posting code has returned.
    QCoreApplication::postEvent(this, new NoticeEvent(m_uOpening, lMessage, wParam, lParam));
}

bool cFluvMailbox::event(QEvent* pEvent)
{
    if (pEvent->type() != kNoticeEvent)
        return QObject::event(pEvent);
    const auto* notice = static_cast<const NoticeEvent*>(pEvent);
    // A stale notice from an earlier opening is accepted as handled and dropped.
    if (notice->Opening != m_uOpening)
        return true;
    try {
        fnWindowProc(notice->Message, notice->WParam, notice->LParam);
    } catch (...) {
        // An engine's failure inside a notice is not passed on to the event loop.
    }
    return true;
}

void cFluvMailbox::Load()
{
    Log(QStringLiteral("Start Form_Load"), 1);
    Log(QStringLiteral("Finish Form_Load"), 2);
}

// ClearHandler runs inside the query-unload step. The "Clear Handler Reference" line is logged
// only when a handler was still set.
void cFluvMailbox::Unload()
{
    Log(QStringLiteral("Start Form_QueryUnload"), 1);
    if (ClearHandler())
        Log(QStringLiteral("Clear Handler Reference"), 0);
    Log(QStringLiteral("Finish Form_QueryUnload"), 2);
    Log(QStringLiteral("Start Form_Unload"), 1);
    Log(QStringLiteral("Finish Form_Unload"), 2);
}

void cFluvMailbox::Log(const QString& strText, int32_t lIndent) const
{
    EngineLog(m_strTag, 0, strText, 5, lIndent);
}
