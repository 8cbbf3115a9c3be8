/*
 * Drives a queued device by hand through an eventfd. Opened and Closing create and close the
 * descriptor, and Advance moves the queue and then signals it. HandleReadiness clears the signal,
 * gives out a failure a test asked for, and otherwise reports whether enough frames are free or
 * queued.
 */
#include "audio/device/ManualAudioDevice.h"

#include <cerrno>
#include <sys/eventfd.h>
#include <unistd.h>

ManualAudioDevice::ManualAudioDevice(enAudioDirection direction) : QueuedAudioDevice(direction) { }

ManualAudioDevice::~ManualAudioDevice()
{
    Close();
}

void ManualAudioDevice::Opened()
{
    // A non-blocking counter starting at 0; it reads as ready while the counter is non-zero.
    m_lEventFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

void ManualAudioDevice::Closing()
{
    if (m_lEventFd >= 0)
        ::close(m_lEventFd);
    m_lEventFd = -1;
}

void ManualAudioDevice::Advance(int64_t lFrames)
{
    QueuedAudioDevice::Advance(lFrames);
    if (m_lEventFd >= 0) {
        const uint64_t one = 1;
        // Each write adds 1 to the counter, retrying when interrupted by a signal.
        while (::write(m_lEventFd, &one, sizeof one) < 0 && errno == EINTR) { }
    }
}

std::vector<pollfd> ManualAudioDevice::PollDescriptors() const
{
    if (m_lEventFd < 0)
        return {};
    return {pollfd{m_lEventFd, POLLIN, 0}};
}

int32_t ManualAudioDevice::HandleReadiness(bool* pbReady)
{
    if (pbReady)
        *pbReady = false;
    if (!IsOpen())
        return -1;
    uint64_t count = 0;
    // An eventfd read returns the counter and resets it to 0, so several Advance calls between
    // wakes end in one wake.
    while (::read(m_lEventFd, &count, sizeof count) < 0 && errno == EINTR) { }
    int32_t code = 0;
    // The failure is taken only after clearing the counter, so the descriptor does not stay
    // readable.
    if (TakeFailure(&code))
        return code;
    if (pbReady)
        *pbReady = ReadyNow();
    return 0;
}
