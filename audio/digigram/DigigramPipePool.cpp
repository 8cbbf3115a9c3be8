/*
 * Shares the card's pipes among the Digigram engines of one thread, with all state in a
 * thread_local PoolState that nothing locks. AllocateDigigramPipe registers with the driver when
 * no records exist, after removing registrations under the same name whose owner process has died.
 * It then sets up a pipe per output on that output's first use (levels, feature flags, clock,
 * start) and hands out stream slots. Each failed set-up step goes through FailAllocation.
 * ReleaseDigigramPipe counts uses down, releases a pipe at zero, and ends the registration once no
 * pipe is in use.
 */
#include "audio/digigram/DigigramPipePool.h"

#include "audio/digigram/DigigramDriver.h"

#include "audio/base/Fluvane3_FN.h"
#include "audio/base/FluvaneModule.h"
#include "common/helpers/Prompter.h"

#include <QString>
#include <unistd.h>
#include <vector>
#include <cerrno>
#include <csignal>

namespace {
struct PoolState
{
    // Registration happens only when Pipes is empty, and GiveUpIfUnused clears Pipes and
    // unregisters together.
    std::vector<DigigramPipe> Pipes; // index 0 = output 1; empty = no storage
    bool Registered = false;
};
// Each thread gets its own instance, so records and registration are never seen by another
// thread's engines.
thread_local PoolState t_pool;

void Warn(const QString& strText)
{
    // Non-modal: engines initialise from event-loop handlers too.
    Prompter::Current().MessageBox(strText, FluvaneAppTitle(), Prompter::Icon::Warning, Prompter::Buttons::Ok, false);
}

void ExitLog(const char* szTag, int16_t iOutput, const QString& strText)
{
    EngineLog(QString::fromLatin1(szTag), iOutput, strText, 5, 2);
}

// True when the process that owns a registration is gone.
bool OwnerGone(int32_t lPid)
{
    if (lPid <= 0)
        return false; // an owner the driver does not name is left alone
    // Signal 0 only checks that the process exists. Only ESRCH counts as gone; EPERM (alive, owned
    // by another user) keeps the registration.
    return kill(pid_t(lPid), 0) != 0 && errno == ESRCH;
}

// Removes registrations under the library's name whose owner has gone away.
// A registration whose owner still runs (another program, or another thread
// of this one, with a pool of its own) is left alone.
void ClearStaleRegistrations(DigigramDriver& driver)
{
    constexpr int kRoom = 10;
    constexpr int kChars = 150;
    // count is in/out: in, the room of ids and owners; out, the number of names the driver
    // reports.
    int16_t count = kRoom;
    char names[kChars + 1];
    // The buffer is spaces with one NUL at the end, so a driver that writes nothing leaves a name
    // with no NUL that the loop stops on.
    std::fill(std::begin(names), std::end(names), ' ');
    names[kChars] = '\0';
    int32_t ids[kRoom] = {};
    int32_t owners[kRoom] = {};
    if (driver.TOOLGetApplicationList(count, names, kChars, ids, owners) == 0)
        return;
    // Re-terminated in case the driver wrote up to the last byte.
    names[kChars] = '\0';
    if (names[0] == '\0')
        return; // the first name is empty: nobody is registered
    // Split at the NULs; never past the buffer, the room of the arrays or the
    // last name the buffer holds, whatever count the driver gave.
    int pos = 0;
    // E.g. "Fluvane3\0Other\0": pos 0 gives len 8 and pos becomes 9; then len 5 and pos becomes
    // 15.
    for (int i = 0; i < count && i < kRoom && pos < kChars; ++i) {
        const char* name = names + pos;
        const int len = int(strnlen(name, size_t(kChars - pos)));
        // strnlen found no NUL in the rest of the buffer, so len reached kChars - pos.
        if (pos + len >= kChars)
            break; // no NUL: the name was cut
        // Two NULs in a row end the list.
        if (len == 0)
            break;
        if (QByteArray(name, len) == kDigigramApplicationName && OwnerGone(owners[i]))
            driver.TOOLKillPublicApplication(QString::fromLatin1(name, len), ids[i]);
        pos += len + 1;
    }
}

// When no pipe is in use any more: drops the records and ends the
// registration.
void GiveUpIfUnused(PoolState& pool, DigigramDriver& driver)
{
    for (const DigigramPipe& rec : pool.Pipes)
        if (rec.UseCount > 0)
            return;
    // With the records cleared, the next allocation goes through registration again.
    pool.Pipes.clear();
    if (pool.Registered) {
        driver.TOOLUnregister();
        pool.Registered = false;
    }
}

// A set-up step failed: gives back what this allocation took (the pipe, and
// the registration when nothing else uses it). Answers 0.
uint32_t FailAllocation(PoolState& pool, DigigramDriver& driver, DigigramPipe& rRecord)
{
    if (rRecord.PipeHandle != 0)
        driver.TOOLReleasePipe(rRecord.PipeHandle, 0);
    // Resetting the record leaves UseCount 0 and the slots free, so GiveUpIfUnused can unregister
    // when no other pipe is in use.
    rRecord = DigigramPipe{};
    GiveUpIfUnused(pool, driver);
    return 0;
}
} // namespace

uint32_t AllocateDigigramPipe(int16_t iOutputNumber, int16_t& iStreamNumber)
{
    PoolState& pool = t_pool;
    DigigramDriver& driver = CurrentDigigramDriver();
    // Output 0 or below would index before element 0.
    if (iOutputNumber < 1)
        return 0; // no such output; nothing to index
    if (pool.Pipes.empty()) {
        if (!pool.Registered) {
            ClearStaleRegistrations(driver);
            if (driver.TOOLRegister(0, QString::fromLatin1(kDigigramApplicationName), 0, 0) == 0) {
                Warn(QStringLiteral("Fluvane could not register with the Digigram driver!"));
                ExitLog("DHToolRegister", iOutputNumber, QStringLiteral("Digigram TOOLRegister failed"));
                return 0;
            }
            pool.Registered = true;
        }
        // E.g. first use of output 3 makes three records, and its record is at index 2. Lower
        // outputs then fit, and higher ones grow the vector.
        pool.Pipes.assign(size_t(iOutputNumber), DigigramPipe{});
    } else if (size_t(iOutputNumber) > pool.Pipes.size()) {
        pool.Pipes.resize(size_t(iOutputNumber));
    }

    DigigramPipe& rec = pool.Pipes[size_t(iOutputNumber - 1)];
    // Set-up runs only for an unused pipe; later users share its handle and feature flags.
    if (rec.UseCount <= 0) {
        // The driver may write the output back, so a copy is passed and iOutputNumber stays as the
        // caller gave it.
        int16_t output = iOutputNumber;
        if (driver.TOOLAllocatePipe(2, output, 8, 0, 256, 1536000, rec.PipeHandle) == 0) {
            Warn(QStringLiteral("Fluvane could not allocate the Digigram pipe"));
            const int16_t code = driver.TOOLGetLastError(-1, 0);
            ExitLog("HDToolAllocatePipe", iOutputNumber,
                    QStringLiteral("Digigram TOOLAllocatePipe failed. (%1) Error Code: (%2)")
                        .arg(rec.PipeHandle)
                        .arg(code));
            // Zeroed so FailAllocation does not release a handle that was never allocated.
            rec.PipeHandle = 0;
            return FailAllocation(pool, driver, rec);
        }

        int32_t lMin = 0, lMax = 0, lStep = 0, lFlags = 0;
        const FluvaneEngineSettings& settings = EngineSettings();
        // The analog level is set only when the output reports it settable, and then its failure
        // aborts. The digital level below is set whatever its result.
        if (driver.TOOLGetLevelFeatures(iOutputNumber, 0, 0, lMin, lMax, lStep, lFlags) != 0) {
            if (driver.TOOLPipeSetLevel(rec.PipeHandle, 0, 0, settings.DigigramAnalogPipeLevel,
                                        settings.DigigramAnalogPipeLevel) == 0) {
                Warn(QStringLiteral("Fluvane could not set the volume of the Digigram pipe!"));
                ExitLog("DHTOOLPipeSetLevel", iOutputNumber, QStringLiteral("Digigram TOOLPipeSetLevel failed"));
                return FailAllocation(pool, driver, rec);
            }
        }
        driver.TOOLPipeSetLevel(rec.PipeHandle, 0, 1, settings.DigigramDigitalPipeLevel,
                                settings.DigigramDigitalPipeLevel);

        int32_t info[9] = {};
        // When this call fails, the feature flags keep their earlier values. E.g. word 5 sets
        // SpeedSupported and StretchSupported but not FeatureBit2.
        if (driver.TOOLGetBoardFeaturesInfo(iOutputNumber, 0, info) != 0) {
            const int32_t word = info[4];
            rec.SpeedSupported = (word & 4) != 0;
            rec.FeatureBit2 = (word & 2) != 0;
            rec.StretchSupported = (word & 1) != 0;
        }

        const int32_t rate = settings.SampleRate;
        if (driver.TOOLPipeSetClock(rec.PipeHandle, 0, rate) == 0) {
            Warn(QStringLiteral("Fluvane failed to set the clock speed of the Digigram pipe"));
            ExitLog("TOOLPipeSetClock", iOutputNumber, QStringLiteral("Digigram TOOLPipeSetClock failed"));
            return FailAllocation(pool, driver, rec);
        }
        int16_t source = 0;
        int32_t clockFlags = 0, clock = 0;
        if (driver.TOOLPipeGetClock(rec.PipeHandle, 0, source, clockFlags, clock) == 0) {
            Warn(QStringLiteral("Fluvane failed to read back the clock speed of the Digigram pipe"));
            ExitLog("TOOLPipeGetClock", iOutputNumber, QStringLiteral("Digigram TOOLPipeGetClock failed"));
            return FailAllocation(pool, driver, rec);
        }
        // The read-back must equal the request exactly. E.g. asking 48000 and reading 44100 fails
        // the allocation.
        if (clock != rate) {
            Warn(QStringLiteral("Fluvane failed to change the Digigram pipe Clock Speed to %1").arg(rate));
            ExitLog("TOOLPipeGetClock/SetClock", iOutputNumber, QStringLiteral("Digigram TOOLPipeGetClock failed"));
            return FailAllocation(pool, driver, rec);
        }
        if (driver.TOOLPipeStart(rec.PipeHandle, 0) == 0) {
            Warn(QStringLiteral("Fluvane failed to start the Digigram pipe"));
            ExitLog("TOOLPipeStart", iOutputNumber, QStringLiteral("Digigram Failed to set Pipe Clock correctly"));
            return FailAllocation(pool, driver, rec);
        }
    }

    // The use is counted even when all eight slots are taken, so the caller still owes a release.
    ++rec.UseCount;
    // Takes the lowest free slot. E.g. with slots 1 and 2 taken, slot 3 is handed out.
    for (int16_t s = 1; s <= 8; ++s) {
        if (!rec.StreamInUse[size_t(s)]) {
            rec.StreamInUse[size_t(s)] = true;
            iStreamNumber = s;
            break;
        }
    }
    return rec.PipeHandle;
}

void ReleaseDigigramPipe(int16_t iOutputNumber, int16_t iStreamNumber)
{
    PoolState& pool = t_pool;
    // Nothing was allocated on this thread, so there is nothing to give back.
    if (pool.Pipes.empty())
        return;
    DigigramDriver& driver = CurrentDigigramDriver();
    if (iOutputNumber >= 1 && size_t(iOutputNumber) <= pool.Pipes.size()) {
        DigigramPipe& rec = pool.Pipes[size_t(iOutputNumber - 1)];
        // A release with no use outstanding changes nothing, so extra releases cannot drive the
        // count negative.
        if (rec.UseCount > 0) {
            --rec.UseCount;
            if (iStreamNumber >= 1 && iStreamNumber <= 8)
                rec.StreamInUse[size_t(iStreamNumber)] = false;
            // The reset record makes the next allocation on this output set the pipe up afresh.
            if (rec.UseCount == 0) {
                driver.TOOLReleasePipe(rec.PipeHandle, 0);
                rec = DigigramPipe{};
            }
        }
    }
    // Runs even for an out-of-range output, so it can still clear the records and unregister.
    GiveUpIfUnused(pool, driver);
}

DigigramPipe GetDigigramPipeInfo(uint32_t uPipeHandle)
{
    // The first match, in output order, is returned as a copy.
    for (const DigigramPipe& rec : t_pool.Pipes)
        if (rec.PipeHandle == uPipeHandle)
            return rec;
    return DigigramPipe{};
}

int32_t DigigramPoolSize()
{
    return int32_t(t_pool.Pipes.size());
}

DigigramPipe DigigramPoolRecord(int16_t iOutputNumber)
{
    // An output outside 1 to the pool size answers an empty record.
    if (iOutputNumber < 1 || size_t(iOutputNumber) > t_pool.Pipes.size())
        return DigigramPipe{};
    return t_pool.Pipes[size_t(iOutputNumber - 1)];
}

bool DigigramPoolRegistered()
{
    return t_pool.Registered;
}
