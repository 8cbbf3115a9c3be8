/*
 * Keeps the installed prompter in an atomic pointer, so Current and Install need no lock. Whenever
 * nothing is installed, a default prompter is used, built on first use.
 */
#include "common/helpers/Prompter.h"

#include "common/helpers/DefaultPrompter.h"
#include <atomic>

namespace {
std::atomic<Prompter*> g_pInstalled{nullptr};

Prompter& Fallback()
{
    static DefaultPrompter prompter;
    return prompter;
}
} // namespace

Prompter::~Prompter() = default;

bool Prompter::AskYesNo(const QString& strText, const QString& strTitle, QWidget* pOwner)
{
    return MessageBox(strText, strTitle, Icon::Question, Buttons::YesNo, true, pOwner) == Answer::Yes;
}

Prompter& Prompter::Current()
{
    Prompter* p = g_pInstalled.load();
    return p ? *p : Fallback();
}

Prompter* Prompter::Install(Prompter* pPrompter)
{
    // Returns the default instead of nullptr, so handing the result back to Install restores what
    // was in use before.
    Prompter* pOld = g_pInstalled.exchange(pPrompter);
    return pOld ? pOld : &Fallback();
}
