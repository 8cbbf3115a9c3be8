#pragma once
// Reports a link that fails to open. The report has the common form
// ("There was a problem " and the step's context, with the error's
// description) and always goes to the debug log; the warning box is shown
// through the prompter without waiting (the opening runs inside socket and
// timer handlers, where a modal box would let them re-enter), and only when
// the step did not already fail the same way at its previous try, so a link
// that keeps failing warns once. A step that opens again re-arms its warning.

#include <QString>
#include <cstdint>
#include <map>

class OpeningWarnings
{
public:
    // A step failed with an error number and the link's own description.
    // Returns the report's text.
    QString Failed(const QString& context, int32_t number, const QString& description);
    // A step opened: its next failure warns again.
    void Succeeded(const QString& context);
    // A failure that is only logged (a retry of a link that already warned).
    static void LogOnly(const QString& context, int32_t number, const QString& description);

private:
    std::map<QString, int32_t> m_Warned; // context -> error number last warned
};
