// The calling protocol of the operations: Handled false, the caller's
// implementation first (when there is one), the library's own only while
// Handled is still false; the result of the last one called. A member of the
// caller's implementation that throws is caught here, reported and taken as
// a failure that ends the command (the library's own is not asked then):
// nothing thrown by a host ever travels back into the host through us.
#pragma once

#include "database/operations/iDBCallback.h"

#include <QString>
#include <exception>
#include <functional>

class DbCallProtocol
{
public:
    DbCallProtocol(iDBCallback* pCaller, iDBCallback* pLibrary) : m_pCaller(pCaller), m_pLibrary(pLibrary) { }

    // Runs one member; fnCall calls it on the implementation it is given.
    // bFailed tells (when given) that a member threw.
    template <typename R, typename F> R Run(const char* szMember, R failed, F&& fnCall, bool* pbFailed = nullptr)
    {
        bool Handled = false;
        R result = failed;
        if (pbFailed)
            *pbFailed = false;
        for (iDBCallback* p : {m_pCaller, m_pLibrary}) {
            if (!p || Handled)
                continue;
            if (!Guard(szMember, [&] { result = fnCall(*p, Handled); })) {
                if (pbFailed)
                    *pbFailed = true;
                return failed;
            }
        }
        return result;
    }

    // Sends a notification to the caller's implementation and, when
    // bLibraryToo, to the library's own.
    template <typename F> void Notify(const char* szMember, F&& fnCall, bool bLibraryToo = true)
    {
        if (m_pCaller)
            Guard(szMember, [&] { fnCall(*m_pCaller); });
        if (bLibraryToo && m_pLibrary)
            Guard(szMember, [&] { fnCall(*m_pLibrary); });
    }

    iDBCallback* Caller() const { return m_pCaller; }
    iDBCallback* Library() const { return m_pLibrary; }

private:
    // Runs fn; false (after the report) when it threw.
    static bool Guard(const char* szMember, const std::function<void()>& fn);

    iDBCallback* m_pCaller;
    iDBCallback* m_pLibrary;
};
