/*
 * Bridges a device's poll descriptors into the Qt event loop. Attach turns each descriptor into
 * read and/or write socket notifiers, and SetPending switches them all on or off together. On a
 * wake, Activated asks the device to handle readiness. A failure code turns the watch off and goes
 * to fnError, while a ready device with work pending goes to fnReady.
 */
#include "audio/device/AudioDeviceWatcher.h"

#include "audio/device/AudioDevice.h"

AudioDeviceWatcher::AudioDeviceWatcher(AudioDevice* pDevice, std::function<void()> fnReady,
                                       std::function<void(int32_t)> fnError, QObject* pParent)
    : QObject(pParent), m_pDevice(pDevice), m_fnReady(std::move(fnReady)), m_fnError(std::move(fnError))
{ }

AudioDeviceWatcher::~AudioDeviceWatcher()
{
    Detach();
}

void AudioDeviceWatcher::Attach()
{
    // Detaching first keeps a repeated Attach, after a reopen for example, from leaving duplicate
    // notifiers.
    Detach();
    for (const pollfd& pfd : m_pDevice->PollDescriptors()) {
        // A descriptor asking for both POLLIN and POLLOUT gets two notifiers.
        if (pfd.events & POLLIN)
            m_notifiers.push_back(std::make_unique<QSocketNotifier>(pfd.fd, QSocketNotifier::Read));
        if (pfd.events & POLLOUT)
            m_notifiers.push_back(std::make_unique<QSocketNotifier>(pfd.fd, QSocketNotifier::Write));
    }
    for (auto& notifier : m_notifiers) {
        // Notifiers made while nothing is pending start disabled, so the device cannot wake the
        // loop until SetPending(true).
        notifier->setEnabled(m_bPending);
        connect(notifier.get(), &QSocketNotifier::activated, this, &AudioDeviceWatcher::Activated);
    }
}

void AudioDeviceWatcher::Detach()
{
    for (auto& notifier : m_notifiers)
        notifier->setEnabled(false);
    m_notifiers.clear();
}

void AudioDeviceWatcher::SetPending(bool bPending)
{
    m_bPending = bPending;
    for (auto& notifier : m_notifiers)
        notifier->setEnabled(bPending);
}

void AudioDeviceWatcher::Activated()
{
    bool ready = false;
    // The device handles readiness first, which clears its wake source, and only then is the
    // pending state checked.
    const int32_t rc = m_pDevice->HandleReadiness(&ready);
    try {
        if (rc != 0) {
            // A device stuck in a failure would wake the loop without end;
            // the owner enables the watch again once it has dealt with it.
            SetPending(false);
            if (m_fnError)
                m_fnError(rc);
            return;
        }
        // A wake still queued after the owner cleared pending reaches neither the handler nor the
        // count.
        if (ready && m_bPending) {
            ++m_lReadyCount;
            if (m_fnReady)
                m_fnReady();
        }
    } catch (...) {
        // Nothing thrown by an engine crosses the event loop.
    }
}
